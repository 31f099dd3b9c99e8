// The match core's script questions, answered from distances and angles
// (interim).
#include "global/src/ai/scripts/fuzzyquestions.h"

#include <cmath>

#include "global/src/ai/ball.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/net.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"

tzVector2 g_vNearGoalieConfidenceDistance = {{{12.0f, 1.0f}}};
tzVector2 g_vFarGoalieConfidenceDistance = {{{5.0f, 15.0f}}};
tzVector2 g_vCloseToSidelineDistanceConfidence = {{{2.0f, 0.5f}}};
tzVector2 g_vIdealDistanceForShooting = {{{10.0f, 6.5f}}};
tzVector2 g_vOpenRadius = {{{5.0f, 1.0f}}};
tzVector2 g_vWideOpenRadius = {{{10.0f, 1.0f}}};
f32 g_fFrontOfNetMidAngle = 55.0f;
f32 g_fFrontOfNetMaxAngle = 85.0f;
f32 g_fFrontOfNetMidScore = 0.75f;

namespace {

// Ramps of the interim answers: the distance of no confidence and of full
// confidence.
constexpr f32 kFuzzySwapFarDistance = 40.0f;     // from the ball
constexpr f32 kFuzzyScoreFarDistance = 25.0f;    // from the other goal
constexpr f32 kFuzzyScoreNearDistance = 5.0f;
constexpr f32 kFuzzyOpenNearDistance = 0.0f;     // from the nearest opponent
constexpr f32 kFuzzyOpenFarDistance = 5.0f;
constexpr f32 kFuzzyLaneNearDistance = 0.0f;     // from the lane
constexpr f32 kFuzzyLaneFarDistance = 2.0f;
constexpr f32 kFuzzyGoalieNearDistance = 0.0f;   // from the middle of its goal line
constexpr f32 kFuzzyGoalieFarDistance = 5.0f;
// 16-bit angle units of a degree.
constexpr f32 kFuzzyDegreesPerAngleUnit = 360.0f / 65536.0f;
constexpr f32 kFuzzyAngleUnitsPerRadian = 10430.378f;

f32 FuzzyDistXY(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x;
  const f32 dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

const cNet* FuzzyOtherNet(const cPlayer* p) {
  return p != nullptr && p->m_pTeam != nullptr ? p->m_pTeam->GetOtherNet() : nullptr;
}

// The ground-plane distance from a point to segment AB.
f32 FuzzyDistToSegment(const tzVector3& p, const tzVector3& a, const tzVector3& b) {
  const f32 abx = b.x - a.x, aby = b.y - a.y;
  const f32 len2 = abx * abx + aby * aby;
  f32 t = len2 > 0.0f ? ((p.x - a.x) * abx + (p.y - a.y) * aby) / len2 : 0.0f;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return FuzzyDistXY(p, tzVector3{a.x + t * abx, a.y + t * aby, 0.0f});
}

// A field player that can crowd nobody for now: frozen or on the ground.
bool FuzzyIncapacitated(const cPlayer* p) {
  if (!p->IsFielderType()) return false;
  const cFielder* f = static_cast<const cFielder*>(p);
  return f->IsFrozen() || f->IsFallenDown(0.0f);
}

f32 FuzzyClamp01(f32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

namespace Fuzzy {

FuzzyVariant GetPassDirection(cPlayer* pPasser, cPlayer* pTarget) {
  FuzzyVariant answer(static_cast<int>(DIR_UPFIELD));
  answer.Confidence = 1.0f;
  return answer;
}

FuzzyVariant GetSwapControllerScore(cPlayer* pPlayer) {
  f32 score = 0.0f;
  if (pPlayer != nullptr && g_pBall != nullptr)
    score = FuzzyRamp(FuzzyDistXY(pPlayer->m_v3Position, g_pBall->m_v3Position), kFuzzySwapFarDistance, 0.0f);
  FuzzyVariant answer(score);
  answer.Confidence = score;
  return answer;
}

FuzzyVariant ShouldIStrafeBall(cFielder* pFielder) {
  f32 score = 0.0f;
  const cPlayer* owner = g_pBall != nullptr ? g_pBall->GetOwner() : nullptr;
  if (pFielder != nullptr && owner != pFielder) {
    const bool keeperHolds = owner != nullptr && owner->IsGoalieType();
    const bool slowWithoutPad =
        pFielder->GetGlobalPad() == nullptr && pFielder->m_fDesiredSpeed < FUZZY_STRAFE_BALL_SLOW_SPEED;
    if (keeperHolds || slowWithoutPad) score = 1.0f;
  }
  FuzzyVariant answer(score);
  answer.Confidence = score;
  return answer;
}

FuzzyVariant ShouldIStrafeMark(cFielder* pFielder) {
  FuzzyVariant answer(0.0f);
  answer.Confidence = 0.0f;
  return answer;
}

}  // namespace Fuzzy

f32 LikelyToScoreFromPosition(const tzVector3& v3Position, const tzVector3& v3GoaliePosition, const cNet* pNet,
                              bool bChip) {
  if (pNet == nullptr) return 0.0f;
  return FuzzyRamp(FuzzyDistXY(v3Position, pNet->m_v3NetLocation), kFuzzyScoreFarDistance, kFuzzyScoreNearDistance);
}

f32 LikelyToScore(cFielder* pFielder) {
  if (pFielder == nullptr) return 0.0f;
  return LikelyToScoreFromPosition(pFielder->m_v3Position, tzVector3{}, FuzzyOtherNet(pFielder), false);
}

f32 PlayerShotDistance(cFielder* pFielder) { return LikelyToScore(pFielder); }

f32 Open(cFielder* pFielder) {
  if (pFielder == nullptr) return 0.0f;
  const cPlayer* nearest = pFielder->GetClosestOpponentFielder();
  if (nearest == nullptr) return 1.0f;
  return FuzzyRamp(FuzzyDistXY(pFielder->m_v3Position, nearest->m_v3Position), kFuzzyOpenNearDistance,
                   kFuzzyOpenFarDistance);
}

f32 OpenToPosition(const tzVector3& v3From, const tzVector3& v3To, const cTeam* pTeam, const cPlayer* pIgnore1,
                   const cPlayer* pIgnore2, bool bFlag) {
  f32 open = 1.0f;
  const cTeam* teams[2] = {pTeam, nullptr};
  if (pTeam == nullptr) {
    teams[0] = g_pTeams[0];
    teams[1] = g_pTeams[1];
  }
  for (const cTeam* team : teams) {
    if (team == nullptr) continue;
    for (const cPlayer* p : team->m_pPlayers) {
      if (p == nullptr || p == pIgnore1 || p == pIgnore2) continue;
      const f32 o = FuzzyRamp(FuzzyDistToSegment(p->m_v3Position, v3From, v3To), kFuzzyLaneNearDistance,
                              kFuzzyLaneFarDistance);
      if (o < open) open = o;
    }
  }
  return open;
}

f32 OpenPosition(const tzVector3& v3Position, const cTeam* pTeam, const cPlayer* pIgnore, const tzVector2* pRadii) {
  if (pTeam == nullptr) return 1.0f;
  const tzVector2& radii = pRadii != nullptr ? *pRadii : g_vOpenRadius;
  const cTeam* other = pTeam->GetOtherTeam();
  f32 sum = 0.0f;
  f32 weight = 1.0f;
  for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
    const cPlayer* candidates[2] = {pTeam->m_pPlayers[i], nullptr};
    if (pIgnore != nullptr && other != nullptr && i != pIgnore->m_ID) candidates[1] = other->m_pPlayers[i];
    for (const cPlayer* p : candidates) {
      if (p == nullptr || FuzzyIncapacitated(p)) continue;
      const f32 crowd = FuzzyRamp(FuzzyDistXY(v3Position, p->m_v3Position), radii.x, radii.y);
      if (crowd > 0.0f) {
        sum += weight * crowd;
        weight *= 0.5f;
      }
    }
  }
  return FuzzyClamp01(1.0f - sum);
}

f32 WideOpenPosition(const tzVector3& v3Position, const cTeam* pTeam, const cPlayer* pIgnore) {
  return OpenPosition(v3Position, pTeam, pIgnore, &g_vWideOpenRadius);
}

f32 PositionIsInFrontOfNet(const tzVector3& v3Position, const cNet* pNet) {
  if (pNet == nullptr) return 0.0f;
  // Out of the goal into the pitch is the direction opposite the net's own.
  const f32 vx = pNet->m_fDirection * (v3Position.x - pNet->m_v3NetLocation.x);
  const f32 vy = pNet->m_fDirection * (v3Position.y - pNet->m_v3NetLocation.y);
  const u16 polar = static_cast<u16>(static_cast<s32>(std::atan2(vy, vx) * kFuzzyAngleUnitsPerRadian));
  const u16 fromFront = static_cast<u16>(polar - 0x8000);
  f32 phi = static_cast<f32>(fromFront) * kFuzzyDegreesPerAngleUnit;
  if (phi > 180.0f) phi = 360.0f - phi;
  if (phi <= g_fFrontOfNetMidAngle)
    return 1.0f - (1.0f - g_fFrontOfNetMidScore) * phi / g_fFrontOfNetMidAngle;
  if (phi <= g_fFrontOfNetMaxAngle)
    return g_fFrontOfNetMidScore * (g_fFrontOfNetMaxAngle - phi) / (g_fFrontOfNetMaxAngle - g_fFrontOfNetMidAngle);
  return 0.0f;
}

f32 NearToSideline(const tzVector3& v3Position) {
  const f32 d = cField::mv3FieldPosition.y - std::fabs(v3Position.y);
  return FuzzyRamp(d, g_vCloseToSidelineDistanceConfidence.x, g_vCloseToSidelineDistanceConfidence.y);
}

f32 NearToGoaliePosition(const tzVector3& v3Position, const tzVector3& v3GoaliePosition) {
  return FuzzyRamp(FuzzyDistXY(v3Position, v3GoaliePosition), g_vNearGoalieConfidenceDistance.x,
                   g_vNearGoalieConfidenceDistance.y);
}

f32 GoalieOutOfPosition(cFielder* pFielder) {
  if (pFielder == nullptr || pFielder->m_pTeam == nullptr) return 0.0f;
  const cTeam* other = pFielder->m_pTeam->GetOtherTeam();
  const cPlayer* keeper = other != nullptr ? other->GetGoalie() : nullptr;
  if (keeper == nullptr || other->m_pNet == nullptr) return 0.0f;
  return FuzzyRamp(FuzzyDistXY(keeper->m_v3Position, other->m_pNet->m_v3NetLocation), kFuzzyGoalieNearDistance,
                   kFuzzyGoalieFarDistance);
}
