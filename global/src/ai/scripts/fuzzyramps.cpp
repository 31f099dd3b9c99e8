// The AI scripts' distance questions.
#include "engine/global/src/math/vector.h"
#include "global/src/ai/scripts/fuzzyramps.h"

#include <cmath>

#include "engine/global/src/core/debug.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/formation.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/net.h"
#include "global/src/ai/player.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzytweaks.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/ai/team.h"

#if !TZ_RELEASE
tzVector2 g_vCloseGoalieConfidenceDistance = {{{6.0f, 1.0f}}};
tzVector2 g_vReallyCloseToBallDistanceConfidence = {{{2.2f, 1.0f}}};
tzVector2 g_vNearToSidelineDistanceConfidence = {{{5.0f, 1.0f}}};
tzVector2 g_vFarFromSidelineDistanceConfidence = {{{3.0f, 8.0f}}};
tzVector2 g_vOutOfNetConfidenceDistance = {{{0.5f, 4.0f}}};
tzVector2 g_CloseToFormationPositionDistance = {{{4.0f, 0.2f}}};
tzVector2 g_NearToFormationPositionDistance = {{{7.5f, 0.5f}}};
tzVector2 g_FarToFormationPositionDistance = {{{4.0f, 10.0f}}};
#endif

namespace {

// The AI's assertion: the recorded trees go out first.
void RampCheck(bool condition, const char* text) {
#if !TZ_RELEASE
  if (condition) return;
  cFuzzyDebugger::WriteXML();
  cFuzzyDebugger::ClearAllTrees();
  tzAssertFail(text, __FILE__, __LINE__, true);
#else
  (void)condition;
  (void)text;
#endif
}

// The ramps a question reads, from the match's table, the module constants
// (development) or the table (release); without a match, a plain ramp from 0
// to 1 m.
const tzVector2 kNoRamp = {{{0.0f, 1.0f}}};

#if TZ_RELEASE
#define FUZZY_RAMP_CONSTANT(constant, member) (FuzzyTuning() != nullptr ? FuzzyTuning()->member : kNoRamp)
#else
#define FUZZY_RAMP_CONSTANT(constant, member) (constant)
#endif
#define FUZZY_RAMP_TABLE(member) (FuzzyTuning() != nullptr ? FuzzyTuning()->member : kNoRamp)

enum eRampKind : s32 { RAMP_CLOSE = 0, RAMP_NEAR = 1, RAMP_FAR = 2 };

tzVector2 BallRamp(eRampKind kind) {
  switch (kind) {
    case RAMP_CLOSE: return FUZZY_RAMP_TABLE(vCloseBallConfidenceDistance);
    case RAMP_NEAR: return FUZZY_RAMP_TABLE(vNearBallConfidenceDistance);
    default: return FUZZY_RAMP_TABLE(vFarBallConfidenceDistance);
  }
}
tzVector2 NetRamp(eRampKind kind) {
  switch (kind) {
    case RAMP_CLOSE: return FUZZY_RAMP_TABLE(vCloseNetConfidenceDistance);
    case RAMP_NEAR: return FUZZY_RAMP_TABLE(vNearNetConfidenceDistance);
    default: return FUZZY_RAMP_TABLE(vFarNetConfidenceDistance);
  }
}
tzVector2 BallNetRamp(eRampKind kind) {
  switch (kind) {
    case RAMP_CLOSE: return FUZZY_RAMP_TABLE(vCloseBallNetConfidenceDistance);
    case RAMP_NEAR: return FUZZY_RAMP_TABLE(vNearBallNetConfidenceDistance);
    default: return FUZZY_RAMP_TABLE(vFarBallNetConfidenceDistance);
  }
}
tzVector2 GoalieRamp(eRampKind kind) {
  switch (kind) {
    case RAMP_CLOSE: return FUZZY_RAMP_CONSTANT(g_vCloseGoalieConfidenceDistance, vCloseGoalieConfidenceDistance);
    case RAMP_NEAR: return FUZZY_RAMP_CONSTANT(g_vNearGoalieConfidenceDistance, vNearGoalieConfidenceDistance);
    default: return FUZZY_RAMP_CONSTANT(g_vFarGoalieConfidenceDistance, vFarGoalieConfidenceDistance);
  }
}
tzVector2 TeammateRamp(eRampKind kind) {
  switch (kind) {
    case RAMP_CLOSE: return FUZZY_RAMP_TABLE(vCloseTeammateConfidenceDistance);
    case RAMP_NEAR: return FUZZY_RAMP_TABLE(vNearTeammateConfidenceDistance);
    default: return FUZZY_RAMP_TABLE(vFarTeammateConfidenceDistance);
  }
}
tzVector2 OpponentRamp(eRampKind kind) {
  switch (kind) {
    case RAMP_CLOSE: return FUZZY_RAMP_TABLE(vCloseOpponentConfidenceDistance);
    case RAMP_NEAR: return FUZZY_RAMP_TABLE(vNearOpponentConfidenceDistance);
    default: return FUZZY_RAMP_TABLE(vFarOpponentConfidenceDistance);
  }
}
tzVector2 FormationRamp(eRampKind kind) {
  switch (kind) {
    case RAMP_CLOSE:
      return FUZZY_RAMP_CONSTANT(g_CloseToFormationPositionDistance, vCloseToFormationPositionDistance);
    case RAMP_NEAR: return FUZZY_RAMP_CONSTANT(g_NearToFormationPositionDistance, vNearToFormationPositionDistance);
    default: return FUZZY_RAMP_CONSTANT(g_FarToFormationPositionDistance, vFarToFormationPositionDistance);
  }
}
tzVector2 SidelineRamp(eRampKind kind) {
  switch (kind) {
    case RAMP_CLOSE:
      return FUZZY_RAMP_CONSTANT(g_vCloseToSidelineDistanceConfidence, vCloseToSidelineDistanceConfidence);
    case RAMP_NEAR:
      return FUZZY_RAMP_CONSTANT(g_vNearToSidelineDistanceConfidence, vNearToSidelineDistanceConfidence);
    default: return FUZZY_RAMP_CONSTANT(g_vFarFromSidelineDistanceConfidence, vFarFromSidelineDistanceConfidence);
  }
}

f32 PlayerToBall(const cPlayer* p, const tzVector2& ramp) {
  if (p == nullptr || g_pBall == nullptr) return 0.0f;
  return ConfidenceRamp(FuzzyGroundDistance(p->m_v3Position, g_pBall->m_v3Position), ramp);
}

f32 ToNet(const tzVector3& position, const cNet* net, const tzVector2& ramp) {
  if (net == nullptr) return 0.0f;
  return ConfidenceRamp(FuzzyGroundDistance(position, GoalMouthPoint(net, position)), ramp);
}

const cNet* MyNet(const cPlayer* p) { return p != nullptr && p->m_pTeam != nullptr ? p->m_pTeam->m_pNet : nullptr; }
const cNet* TheirNet(const cPlayer* p) {
  const cTeam* other = p != nullptr ? FuzzyOtherTeam(p->m_pTeam) : nullptr;
  return other != nullptr ? other->m_pNet : nullptr;
}

f32 BallToNet(const cBall* ball, bool mine, eRampKind kind) {
  if (ball == nullptr || g_pScriptCurrentFielder == nullptr) return 0.0f;
  const cNet* net = mine ? MyNet(g_pScriptCurrentFielder) : TheirNet(g_pScriptCurrentFielder);
  return ToNet(ball->m_v3Position, net, BallNetRamp(kind));
}

f32 ToTheirGoalie(const cPlayer* p, eRampKind kind) {
  const cTeam* other = p != nullptr ? FuzzyOtherTeam(p->m_pTeam) : nullptr;
  const cPlayer* keeper = other != nullptr ? other->GetGoalie() : nullptr;
  if (keeper == nullptr) return 0.0f;
  return ConfidenceRamp(FuzzyGroundDistance(p->m_v3Position, keeper->m_v3Position), GoalieRamp(kind));
}

f32 BetweenPlayers(const cPlayer* a, const cPlayer* b, eRampKind kind) {
  if (a == nullptr || b == nullptr) return 0.0f;
  RampCheck(a != b, "pPlayer1 != pPlayer2");
  const tzVector2 ramp = a->IsGoalieType() || b->IsGoalieType() ? GoalieRamp(kind)
                         : a->m_pTeam == b->m_pTeam            ? TeammateRamp(kind)
                                                               : OpponentRamp(kind);
  return ConfidenceRamp(FuzzyGroundDistance(a->m_v3Position, b->m_v3Position), ramp);
}

f32 ToFormationPosition(cFielder* f, eRampKind kind) {
  if (f == nullptr || f->m_pTeam == nullptr || f->m_pTeam->m_pFormationManager == nullptr) return 0.0f;
  tzVector3 target = f->m_v3Position;
  f->m_pTeam->m_pFormationManager->CalculateFielderPosition(target, f, f->m_DesireCommonVars.bInPosition != 0,
                                                            g_fBallPosFormationWeight);
  return ConfidenceRamp(FuzzyGroundDistance(f->m_v3Position, target), FormationRamp(kind));
}

// The ramp of the distance to each boundary line: the largest (nearest line
// for a falling ramp) or the smallest (for the rising one).
f32 ToBoundary(const cFielder* f, eRampKind kind) {
  if (f == nullptr) return 0.0f;
  const tzVector2 ramp = SidelineRamp(kind);
  f32 best = kind == RAMP_FAR ? 1.0f : 0.0f;
  for (const sSideLinePlane& line : cField::mSidelines) {
    const f32 d = line.vNormal.x != 0.0f ? std::fabs(f->m_v3Position.x - line.vNormal.x * line.fDistance)
                                         : std::fabs(f->m_v3Position.y - line.vNormal.y * line.fDistance);
    const f32 c = ConfidenceRamp(d, ramp);
    if (kind == RAMP_FAR ? c < best : c > best) best = c;
  }
  return best;
}

// The peak at the ideal distance, falling to 0 a spread away on each side.
f32 IdealPeak(f32 d, f32 ideal, f32 spread) {
  return d < ideal ? ConfidenceRamp(d, ideal - spread, ideal) : ConfidenceRamp(d, ideal + spread, ideal);
}

}  // namespace

const FuzzyTweaks* FuzzyTuning() { return g_pGame != nullptr ? g_pGame->m_pFuzzyTweaks : nullptr; }

f32 FuzzyGroundDistance(const tzVector3& a, const tzVector3& b) { return tzVecGroundDistance(a, b); }

tzVector3 GoalMouthPoint(const cNet* pNet, const tzVector3& v3Position) {
  const f32 half = cNet::m_fNetWidth * 0.5f;
  const f32 y = v3Position.y < -half ? -half : (v3Position.y > half ? half : v3Position.y);
  return tzVector3{pNet->m_v3NetLocation.x, y, pNet->m_v3NetLocation.z};
}

cTeam* FuzzyOtherTeam(const cTeam* pTeam) {
  if (pTeam == nullptr) return nullptr;
  return pTeam->m_nSide == 0 ? g_pTeams[1] : g_pTeams[0];
}

f32 CloseToBall(cPlayer* p) { return PlayerToBall(p, BallRamp(RAMP_CLOSE)); }
f32 NearToBall(cPlayer* p) { return PlayerToBall(p, BallRamp(RAMP_NEAR)); }
f32 FarToBall(cPlayer* p) { return PlayerToBall(p, BallRamp(RAMP_FAR)); }
f32 ReallyCloseToBall(cPlayer* p) {
  return PlayerToBall(p, FUZZY_RAMP_CONSTANT(g_vReallyCloseToBallDistanceConfidence,
                                             vReallyCloseToBallDistanceConfidence));
}

f32 CloseToMyNet(cPlayer* p) { return p != nullptr ? ToNet(p->m_v3Position, MyNet(p), NetRamp(RAMP_CLOSE)) : 0.0f; }
f32 NearToMyNet(cPlayer* p) { return p != nullptr ? ToNet(p->m_v3Position, MyNet(p), NetRamp(RAMP_NEAR)) : 0.0f; }
f32 FarToMyNet(cPlayer* p) { return p != nullptr ? ToNet(p->m_v3Position, MyNet(p), NetRamp(RAMP_FAR)) : 0.0f; }
f32 CloseToTheirNet(cPlayer* p) {
  return p != nullptr ? ToNet(p->m_v3Position, TheirNet(p), NetRamp(RAMP_CLOSE)) : 0.0f;
}
f32 NearToTheirNet(cPlayer* p) {
  return p != nullptr ? ToNet(p->m_v3Position, TheirNet(p), NetRamp(RAMP_NEAR)) : 0.0f;
}
f32 FarToTheirNet(cPlayer* p) { return p != nullptr ? ToNet(p->m_v3Position, TheirNet(p), NetRamp(RAMP_FAR)) : 0.0f; }

f32 CloseToMyNetB(cBall* b) { return BallToNet(b, true, RAMP_CLOSE); }
f32 NearToMyNetB(cBall* b) { return BallToNet(b, true, RAMP_NEAR); }
f32 FarToMyNetB(cBall* b) { return BallToNet(b, true, RAMP_FAR); }
f32 CloseToTheirNetB(cBall* b) { return BallToNet(b, false, RAMP_CLOSE); }
f32 NearToTheirNetB(cBall* b) { return BallToNet(b, false, RAMP_NEAR); }
f32 FarToTheirNetB(cBall* b) { return BallToNet(b, false, RAMP_FAR); }

f32 CloseToTheirGoalie(cPlayer* p) { return ToTheirGoalie(p, RAMP_CLOSE); }
f32 NearToTheirGoalie(cPlayer* p) { return ToTheirGoalie(p, RAMP_NEAR); }
f32 FarToTheirGoalie(cPlayer* p) { return ToTheirGoalie(p, RAMP_FAR); }

f32 CloseTo(const cPlayer* a, const cPlayer* b) { return BetweenPlayers(a, b, RAMP_CLOSE); }
f32 NearTo(const cPlayer* a, const cPlayer* b) { return BetweenPlayers(a, b, RAMP_NEAR); }
f32 FarTo(const cPlayer* a, const cPlayer* b) { return BetweenPlayers(a, b, RAMP_FAR); }

f32 CloseToMark(cFielder* f) { return BetweenPlayers(f, g_pScriptCurrentMark, RAMP_CLOSE); }
f32 NearToMark(cFielder* f) { return BetweenPlayers(f, g_pScriptCurrentMark, RAMP_NEAR); }
f32 FarToMark(cFielder* f) { return BetweenPlayers(f, g_pScriptCurrentMark, RAMP_FAR); }
f32 NearToMe(cPlayer* p) { return BetweenPlayers(p, g_pScriptCurrentFielder, RAMP_NEAR); }

f32 CloseToFormationPosition(cFielder* f) { return ToFormationPosition(f, RAMP_CLOSE); }
f32 NearToFormationPosition(cFielder* f) { return ToFormationPosition(f, RAMP_NEAR); }
f32 FarToFormationPosition(cFielder* f) { return ToFormationPosition(f, RAMP_FAR); }

f32 CloseToSideline(cFielder* f) { return ToBoundary(f, RAMP_CLOSE); }
f32 NearToSideline(cFielder* f) { return ToBoundary(f, RAMP_NEAR); }
f32 FarFromSideline(cFielder* f) { return ToBoundary(f, RAMP_FAR); }

f32 OutOfNet(Goalie* g) {
  if (g == nullptr) return 0.0f;
  return ToNet(g->m_v3Position, MyNet(g), FUZZY_RAMP_CONSTANT(g_vOutOfNetConfidenceDistance, vOutOfNetConfidenceDistance));
}

f32 InControlOfBall(cFielder* f) {
  if (f == nullptr || g_pBall == nullptr || g_pBall->m_pOwner != f) return 0.0f;
  return PlayerToBall(f, FUZZY_RAMP_TABLE(vControlConfidenceDistance));
}

f32 High(cBall* b) {
  return b != nullptr ? ConfidenceRamp(b->m_v3Position.z, FUZZY_RAMP_TABLE(vHighBallConfidenceDistance)) : 0.0f;
}
f32 ReallyHigh(cBall* b) {
  return b != nullptr ? ConfidenceRamp(b->m_v3Position.z, FUZZY_RAMP_TABLE(vReallyHighBallConfidenceDistance)) : 0.0f;
}

f32 AtIdealDistanceForShooting(cFielder* f) {
  const cNet* net = TheirNet(f);
  if (net == nullptr) return 0.0f;
  const tzVector2 ideal = FUZZY_RAMP_CONSTANT(g_vIdealDistanceForShooting, vIdealDistanceForShooting);
  return IdealPeak(FuzzyGroundDistance(f->m_v3Position, GoalMouthPoint(net, f->m_v3Position)), ideal.x, ideal.y);
}

#if TZ_RELEASE
f32 AtIdealDistanceForTackling(const cPlayer* a, const cPlayer* b) {
#else
f32 AtIdealDistanceForTackling(const cFielder* a, const cFielder* b) {
#endif
  if (a == nullptr || b == nullptr) return 0.0f;
  RampCheck(a != b, "pFielder1 != pFielder2");
  const tzVector2 ideal = FUZZY_RAMP_TABLE(vIdealTacklingDistance);
  return IdealPeak(FuzzyGroundDistance(a->m_v3Position, b->m_v3Position), ideal.x, ideal.y);
}
