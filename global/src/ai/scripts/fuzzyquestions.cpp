// The match core's script questions, answered from distances (interim).
#include "global/src/ai/scripts/fuzzyquestions.h"

#include <cmath>

#include "global/src/ai/ball.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/net.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"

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

f32 FuzzyDistXY(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x;
  const f32 dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// 0 at distance x (no confidence), 1 at y (full), linear and clamped between.
f32 FuzzyRamp(f32 d, f32 x, f32 y) {
  if (x == y) return 1.0f;
  const f32 t = (d - x) / (y - x);
  return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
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

}  // namespace

namespace Fuzzy {

eFieldDirection GetPassDirection(cPlayer* pPasser, cPlayer* pTarget) { return DIR_UPFIELD; }

f32 GetSwapControllerScore(cPlayer* pPlayer) {
  if (pPlayer == nullptr || g_pBall == nullptr) return 0.0f;
  return FuzzyRamp(FuzzyDistXY(pPlayer->m_v3Position, g_pBall->m_v3Position), kFuzzySwapFarDistance, 0.0f);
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
  if (pTeam == nullptr) return 1.0f;
  f32 open = 1.0f;
  for (const cPlayer* p : pTeam->m_pPlayers) {
    if (p == nullptr || p == pIgnore1 || p == pIgnore2) continue;
    const f32 o = FuzzyRamp(FuzzyDistToSegment(p->m_v3Position, v3From, v3To), kFuzzyLaneNearDistance,
                            kFuzzyLaneFarDistance);
    if (o < open) open = o;
  }
  return open;
}

f32 GoalieOutOfPosition(cFielder* pFielder) {
  if (pFielder == nullptr || pFielder->m_pTeam == nullptr) return 0.0f;
  const cTeam* other = pFielder->m_pTeam->GetOtherTeam();
  const cPlayer* keeper = other != nullptr ? other->GetGoalie() : nullptr;
  if (keeper == nullptr || other->m_pNet == nullptr) return 0.0f;
  return FuzzyRamp(FuzzyDistXY(keeper->m_v3Position, other->m_pNet->m_v3NetLocation), kFuzzyGoalieNearDistance,
                   kFuzzyGoalieFarDistance);
}
