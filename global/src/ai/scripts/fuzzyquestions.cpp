// The scripts' questions of facing, motion, openness, lanes and the goal.
#include "global/src/ai/scripts/fuzzyquestions.h"

#include <cmath>
#include <cstdlib>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/math/polar.h"
#include "engine/global/src/math/scalar.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/net.h"
#include "global/src/ai/player.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/fuzzytweaks.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/ai/team.h"

// Turns positions, headings and velocities into confidences from 0 to 1. A question typically
// measures a distance, an angle or a speed on the ground, then ramps it between two limits or
// clamps a sum of such shares. Forms that take a player look up his net or the opposing team and
// hand on to forms that take a position, so a spot nobody stands on can be rated too. FacingMe and
// OpenTo read the script's current fielder and other team, and the lane questions read the ball,
// so those globals must be set before asking.
tzVector2 g_vNearGoalieConfidenceDistance = {{{12.0f, 1.0f}}};
tzVector2 g_vFarGoalieConfidenceDistance = {{{5.0f, 15.0f}}};
tzVector2 g_vCloseToSidelineDistanceConfidence = {{{2.0f, 0.5f}}};
tzVector2 g_vIdealDistanceForShooting = {{{10.0f, 6.5f}}};

f32 g_fClosingSpeedMax = 7.0f;
f32 g_fSeparatingSpeedMax = 7.0f;
f32 g_fUpfieldMaxDistance = 5.0f;
f32 g_fDownfieldMaxDistance = 5.0f;
tzVector2 g_vInBetweenInterceptRange = {{{1.0f, 4.0f}}};
tzVector2 g_vInBetweenConeWidth = {{{2.0f, 15.0f}}};
// The outer radius comes first: an opponent 5 away starts to crowd the spot, and one at 1 or
// nearer crowds it fully.
tzVector2 g_vOpenRadius = {{{5.0f, 1.0f}}};
tzVector2 g_vWideOpenRadius = {{{10.0f, 1.0f}}};
tzVector2 g_vGetOpenPassLaneDist = {{{0.1f, 5.0f}}};
tzVector2 g_vGetOpenPassLaneOffset = {{{2.0f, 4.0f}}};
f32 g_fFrontOfNetMidAngle = 55.0f;
f32 g_fFrontOfNetMaxAngle = 85.0f;
f32 g_fFrontOfNetMidScore = 0.75f;
// The two weights add up to 1, so that a single opponent contributes at most 1 to the sum in
// Pressured. Change them together.
f32 g_fPressuredNearWeight = 0.45f;
f32 g_fPressuredClosingWeight = 0.55f;

namespace {

// 16-bit angle units of a degree and of a radian.
constexpr f32 kFuzzyDegreesPerAngleUnit = 360.0f / 65536.0f;
constexpr f32 kFuzzyAngleUnitsPerRadian = 32768.0f / 3.14159265358979f;
// The facing angles without a match's table.
constexpr s16 kFuzzyFacingFullAngle = 5000;
// In degrees the two limits are about 27.5 and 137.3.
constexpr s16 kFuzzyFacingNoAngle = 25000;
// The keeper's reach in LikelyToScoreFromPosition: a disc of this radius.
constexpr f32 kFuzzyKeeperRadius = 0.5f;
// The least share of an opponent's nearness at which it presses.
#if TZ_RELEASE
constexpr f32 kFuzzyPressuredNearLeast = 0.4f;
#else
constexpr f32 kFuzzyPressuredNearLeast = 0.5f;
#endif

// The AI's assertion: the recorded trees go out first.
void QuestionCheck(bool condition, const char* text) {
#if !TZ_RELEASE
  // Release builds drop the test and run on, so the code behind a check still has to cope with a
  // failed condition.
  if (condition) return;
  cFuzzyDebugger::WriteXML();
  cFuzzyDebugger::ClearAllTrees();
  tzAssertFail(text, __FILE__, __LINE__, true);
#else
  (void)condition;
  (void)text;
#endif
}

// A limit of the questions: the module's (development) or the match table's
// (release; without a match, the module's).
#if TZ_RELEASE
#define FUZZY_LIMIT(constant, member) (FuzzyTuning() != nullptr ? FuzzyTuning()->member : (constant))
#else
// The member name vanishes here, so a misspelt one is noticed only when a release build compiles
// it.
#define FUZZY_LIMIT(constant, member) (constant)
#endif

// Compares without tolerance. Callers use it to tell that the closest point on a segment is one of
// its ends, meaning the player stands beside no part of the segment.
bool SamePoint(const tzVector3& a, const tzVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The ground speed of a velocity.
f32 GroundSpeed(const tzVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The 16-bit angle of atan2(y, x), truncated.
u16 AngleOf(f32 y, f32 x) {
  // The step through s32 matters: converting a negative float straight to an unsigned type is
  // undefined, while s32 to u16 wraps. Minus 90 degrees becomes -16384 and then 49152.
  return static_cast<u16>(static_cast<s32>(tzATan2f(y, x) * kFuzzyAngleUnitsPerRadian));
}

const cNet* OwnNet(const cPlayer* p) { return p != nullptr && p->m_pTeam != nullptr ? p->m_pTeam->m_pNet : nullptr; }
const cTeam* OtherTeamOf(const cPlayer* p) { return p != nullptr ? FuzzyOtherTeam(p->m_pTeam) : nullptr; }
// A missing player or opposing team comes back as a null net, so callers need to test only the net
// before they read the player.
const cNet* AttackedNet(const cPlayer* p) {
  const cTeam* other = OtherTeamOf(p);
  return other != nullptr ? other->m_pNet : nullptr;
}

bool IsIncapacitated(const cPlayer* p) { return Incapacitated(const_cast<cPlayer*>(p)) > 0.0f; }

// The closing speed of a and b: how fast their ground distance shrinks; false
// for two players on one spot.
bool ClosingSpeed(const cPlayer* a, const cPlayer* b, f32& closing) {
  // Takes each velocity's share along the line from a to b and subtracts b's from a's. With a
  // running at 3 towards b and b at 2 towards a, the result is 3 - (-2) = 5; if b flees at 4 it is
  // 3 - 4 = -1.
  const f32 dx = b->m_v3Position.x - a->m_v3Position.x;
  const f32 dy = b->m_v3Position.y - a->m_v3Position.y;
  const f32 d2 = dx * dx + dy * dy;
  // Two players on one spot have no direction between them, and the division below would be by
  // zero.
  if (!(d2 > 0.0f)) return false;
  const f32 inv = 1.0f / std::sqrt(d2);
  const f32 ux = dx * inv, uy = dy * inv;
  closing = (a->m_v3Velocity.x * ux + a->m_v3Velocity.y * uy) - (b->m_v3Velocity.x * ux + b->m_v3Velocity.y * uy);
  return true;
}

// How well a defender running at its top speed reaches a ball travelling at
// the speed along the path from the ball to the target; a ball at rest can be
// reached.
f32 LaneReach(const cFielder* defender, const tzVector3& ball, const tzVector3& target, f32 speed, f32 laneWidth) {
  if (!(speed > 0.0f)) return 1.0f;
  const tzVector3 foot = GetClosestPointOnLineABFromPointC(ball, target, defender->m_v3Position);
  const PlayerTweaks* tweaks = defender->GetTweaks();
  const f32 running = tweaks != nullptr ? tweaks->fRunningSpeed : 0.0f;
  // The time the ball needs to the nearest point of its path, times the defender's top speed, is
  // how far he can run meanwhile. A point 10 away, a ball at 20 and a runner at 6 give 10 / 20 * 6
  // = 3: within 3 of the point he gets there in time, and the lane width is the margin over which
  // the confidence fades to 0.
  const f32 reach = FuzzyGroundDistance(ball, foot) / speed * running;
  return ConfidenceRamp(FuzzyGroundDistance(defender->m_v3Position, foot), reach + laneWidth, reach);
}

// An opponent in an attacking action: a keeper pursuing the carrier, a field
// player sliding or hitting.
bool IsAttacking(const cPlayer* p) {
  // The type tests must come before the casts, since keepers and field players keep their action
  // states in different classes.
  if (p->IsGoalieType()) {
    const eGoalieActionState s = static_cast<const Goalie*>(p)->mGoalieActionState;
    return s == GOALIEACTION_PURSUE_BALL_CARRIER || s == GOALIEACTION_PURSUE_BALL_POUNCE;
  }
  if (!p->IsFielderType()) return false;
  const eFielderActionState s = static_cast<const cFielder*>(p)->m_eActionState;
  return s == ACTION_SLIDE_ATTACK || s == ACTION_HIT;
}

}  // namespace

// ---- facing and motion --------------------------------------------------------

f32 Facing(const cPlayer* a, const cPlayer* b) {
  if (a == nullptr || b == nullptr) return 0.0f;
  QuestionCheck(a != b, "pCandidateFielder != pTargetFielder");
  tzPolar toB;
  tzCartesianToPolar(toB, b->m_v3Position.x - a->m_v3Position.x, b->m_v3Position.y - a->m_v3Position.y);
  // The narrowing to s16 picks the shorter way round the circle. Headings 65000 and 500 differ by
  // 64500, which wraps to -1036, so the turn is 1036. Widening to s32 before abs keeps -32768 from
  // overflowing.
  const s32 diff = std::abs(static_cast<s32>(static_cast<s16>(static_cast<u16>(a->m_aActualFacingDirection - toB.a))));
  const FuzzyTweaks* tuning = FuzzyTuning();
  const s32 full = tuning != nullptr ? tuning->nFacingFullConfidenceAngle : kFuzzyFacingFullAngle;
  const s32 none = tuning != nullptr ? tuning->nFacingNoConfidenceAngle : kFuzzyFacingNoAngle;
  if (diff < full) return 1.0f;
  if (diff > none) return 0.0f;
  // Falls linearly between the limits: with 5000 and 25000, a turn of 15000 gives 1 - 10000 /
  // 20000 = 0.5. The second limit has to lie above the first for the division.
  return 1.0f - static_cast<f32>(diff - full) / static_cast<f32>(none - full);
}

f32 FaceToFace(const cPlayer* a, const cPlayer* b) {
  if (a == nullptr || b == nullptr) return 0.0f;
  QuestionCheck(a != b, "pCandidateFielder != pTargetFielder");
  // The mean of both directions, so one player looking straight at another who has turned his back
  // still yields 0.5.
  return (Facing(a, b) + Facing(b, a)) * 0.5f;
}

f32 FacingMe(const cFielder* f) {
  if (f == nullptr || g_pScriptCurrentFielder == nullptr) return 0.0f;
  // Measures the heading of f alone. In development, asking this of the current fielder himself
  // trips the check in Facing.
  return Facing(f, g_pScriptCurrentFielder);
}

f32 ClosingTo(const cPlayer* a, const cPlayer* b) {
  if (a == nullptr || b == nullptr) return 0.0f;
  QuestionCheck(a != b, "pFielder1 != pFielder2");
  f32 closing = 0.0f;
  if (!ClosingSpeed(a, b, closing)) return 0.0f;
  // Swapping a and b changes nothing, as the closing speed belongs to the pair. Players drawing
  // apart have a negative speed and get 0.
  return ConfidenceRamp(closing, 0.0f, FUZZY_LIMIT(g_fClosingSpeedMax, fClosingSpeedMax));
}

f32 SeparatingFrom(const cPlayer* a, const cPlayer* b) {
  if (a == nullptr || b == nullptr) return 0.0f;
  QuestionCheck(a != b, "pFielder1 != pFielder2");
  f32 closing = 0.0f;
  if (!ClosingSpeed(a, b, closing)) return 0.0f;
  // Same speed as in ClosingTo, but ramped towards the negative limit, so for one pair at most one
  // of the two questions is above 0.
  return ConfidenceRamp(closing, 0.0f, -FUZZY_LIMIT(g_fSeparatingSpeedMax, fSeparatingSpeedMax));
}

namespace {

// +1 when the net the fielder attacks lies at +x (or it has none), else -1.
f32 UpfieldSign(const cFielder* f) {
  const cNet* net = AttackedNet(f);
  return net == nullptr || net->m_v3NetLocation.x >= 0.0f ? 1.0f : -1.0f;
}

}  // namespace

f32 UpfieldFrom(const cFielder* a, const cPlayer* from) {
  if (a == nullptr || from == nullptr) return 0.0f;
  QuestionCheck(a != from, "pUpfieldFielder != pFromFielder");
  // Upfield is judged by the goal a attacks, even when the other player is an opponent. If that
  // goal is at -x, with a at -10 and the other at -6, the difference -4 times -1 is 4, short of
  // the 5 that gives full confidence.
  return ConfidenceRamp((a->m_v3Position.x - from->m_v3Position.x) * UpfieldSign(a), 0.0f,
                        FUZZY_LIMIT(g_fUpfieldMaxDistance, fUpfieldMaxDistance));
}

f32 DownfieldFrom(const cFielder* a, const cFielder* from) {
  if (a == nullptr || from == nullptr) return 0.0f;
  QuestionCheck(a != from, "pDownfieldFielder != pFromFielder");
  return ConfidenceRamp((from->m_v3Position.x - a->m_v3Position.x) * UpfieldSign(a), 0.0f,
                        FUZZY_LIMIT(g_fDownfieldMaxDistance, fDownfieldMaxDistance));
}

// ---- between -----------------------------------------------------------------------

f32 InBetween(const tzVector3& P, const tzVector3& A, const tzVector3& B) {
  const tzVector3 foot = GetClosestPointOnLineABFromPointC(A, B, P);
  // A nearest point at either end means P lies before A or past B, hence not between them.
  if (SamePoint(foot, A) || SamePoint(foot, B)) return 0.0f;
  const tzVector2 range = FUZZY_LIMIT(g_vInBetweenInterceptRange, vInBetweenInterceptRange);
  const tzVector2 cone = FUZZY_LIMIT(g_vInBetweenConeWidth, vInBetweenConeWidth);
  const f32 a = tzClamp(FuzzyGroundDistance(A, foot), range.x, range.y);
  const f32 share = range.y != range.x ? (a - range.x) / (range.y - range.x) : 0.0f;
  // The permitted sideways offset grows with the distance from A, so swapping A and B changes the
  // answer. With the module's limits, a nearest point 2.5 from A gives a share of 0.5 and a width
  // of 2 + 0.5 * 13 = 8.5; standing 1.7 off the line then scores 1 - 1.7 / 8.5 = 0.8.
  const f32 w = cone.x + share * (cone.y - cone.x);
  if (!(w > 0.0f)) return 0.0f;
  const f32 e = tzClamp(FuzzyGroundDistance(foot, P), 0.0f, w);
  return 1.0f - e / w;
}

f32 InBetweenMyNetAnd(const cFielder* f, const cBall* ball) {
  const cNet* net = OwnNet(f);
  // This also catches a null f, for which OwnNet answers null, so it must stay ahead of the first
  // read of f.
  if (net == nullptr || ball == nullptr) return 0.0f;
  return InBetween(f->m_v3Position, ball->m_v3Position, net->m_v3NetLocation);
}

f32 InBetweenMyNetAnd(const cFielder* f, const cFielder* g) {
  const cNet* net = OwnNet(f);
  if (net == nullptr || g == nullptr) return 0.0f;
  QuestionCheck(f != g, "pFielder != pOtherFielder");
  return InBetween(f->m_v3Position, g->m_v3Position, net->m_v3NetLocation);
}

// ---- openness ------------------------------------------------------------------------

f32 OpenPosition(const tzVector3& v3Position, const cTeam* pTeam, const cPlayer* pPlayer, const tzVector2* pRadii) {
  if (pTeam == nullptr) return 1.0f;
  const tzVector2 radii = pRadii != nullptr ? *pRadii : FUZZY_LIMIT(g_vOpenRadius, vOpenRadius);
  const cTeam* other = FuzzyOtherTeam(pTeam);
  f32 sum = 0.0f;
  f32 weight = 1.0f;
  for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
    const cPlayer* candidates[2] = {pTeam->m_pPlayers[i], nullptr};
    // Teammates crowd the spot only when a player is passed; he himself is left out by using his
    // m_ID as the roster index.
    if (pPlayer != nullptr && other != nullptr && i != pPlayer->m_ID) candidates[1] = other->m_pPlayers[i];
    for (const cPlayer* p : candidates) {
      if (p == nullptr || IsIncapacitated(p)) continue;
      const f32 crowd = ConfidenceRamp(FuzzyGroundDistance(v3Position, p->m_v3Position), radii.x, radii.y);
      if (crowd > 0.0f) {
        sum += weight * crowd;
        // Each further crowding player counts half as much as the one before, in roster order and
        // not by nearness. Crowding of 0.4 and then 0.6 sums to 0.4 + 0.3 = 0.7 and leaves 0.3
        // open; the reverse order leaves 0.2.
        weight *= 0.5f;
      }
    }
  }
  return tzClamp01(1.0f - sum);
}

f32 WideOpenPosition(const tzVector3& v3Position, const cTeam* pTeam, const cPlayer* pPlayer) {
  const tzVector2 radii = FUZZY_LIMIT(g_vWideOpenRadius, vWideOpenRadius);
  return OpenPosition(v3Position, pTeam, pPlayer, &radii);
}

f32 Open(const cFielder* f) {
  if (f == nullptr) return 0.0f;
  // Passing no player leaves teammates out of the count, whereas WideOpen passes f and so counts
  // them as well.
  return OpenPosition(f->m_v3Position, OtherTeamOf(f), nullptr);
}

f32 WideOpen(const cFielder* f) {
  if (f == nullptr) return 0.0f;
  return WideOpenPosition(f->m_v3Position, OtherTeamOf(f), f);
}

// ---- lanes ------------------------------------------------------------------------------

f32 OpenToPosition(const tzVector3& v3From, const tzVector3& v3To, const cTeam* pTeam, const cPlayer* pExclude1,
                   const cPlayer* pExclude2, bool bFieldersOnly) {
  const tzVector2 offset = FUZZY_LIMIT(g_vGetOpenPassLaneOffset, vGetOpenPassLaneOffset);
  const tzVector2 dist = FUZZY_LIMIT(g_vGetOpenPassLaneDist, vGetOpenPassLaneDist);
  const f32 widthPerDistance = dist.y != dist.x ? (offset.y - offset.x) / (dist.y - dist.x) : 0.0f;
  f32 blocked = 0.0f;
  for (const cTeam* team : g_pTeams) {
    if (team == nullptr) continue;
    int start = 0;
    const int end = bFieldersOnly ? g_nNumFieldersPerTeam : g_nNumPlayersPerTeam;
    // A null pTeam lets both teams block in full.
    if (pTeam != nullptr && team != pTeam) {
      // Of any other team only the keeper blocks.
      start = g_nNumPlayersPerTeam - 1;
      if (start < end) {
        const cPlayer* keeper = team->m_pPlayers[start];
        QuestionCheck(keeper == nullptr || keeper->IsGoalieType(), "pTeam->GetPlayer(iStartIndex)->IsGoalieType()");
      }
    }
    for (int i = start; i < end; ++i) {
      const cPlayer* p = team->m_pPlayers[i];
      if (p == nullptr || p == pExclude1 || p == pExclude2) continue;
#if !TZ_RELEASE
      // Keepers still block while incapacitated, and release builds count incapacitated field
      // players too.
      if (p->IsFielderType() && IsIncapacitated(p)) continue;
#endif
      const tzVector3 foot = GetClosestPointOnLineABFromPointC(v3From, v3To, p->m_v3Position);
      const f32 e = FuzzyGroundDistance(p->m_v3Position, foot);
      // The lane is never wider than offset.y, so anyone farther off cannot block. A nearest point
      // at either end means he is behind the start or beyond the target.
      if (e > offset.y || SamePoint(foot, v3From) || SamePoint(foot, v3To)) continue;
      const f32 a = tzClamp(FuzzyGroundDistance(v3From, foot), dist.x, dist.y);
      const f32 w = offset.x + (a - dist.x) * widthPerDistance;
      const f32 b = w > 0.0f ? 1.0f - tzClamp01(e / w) : 0.0f;
      // Squaring makes a player at the lane's edge count little. With the module's limits, a
      // nearest point 2.55 along the lane makes it 2 + 2.45 * 2 / 4.9 = 3 wide; a player 1.5 off
      // has b = 0.5 and adds 0.25, so two like him leave the lane half open.
      if (b > 0.0f) blocked += b * b;
      // The sum can only grow, so the remaining players could not change the 0.
      if (blocked >= 1.0f) return 0.0f;
    }
  }
  return tzClamp01(1.0f - blocked);
}

f32 OpenTo(const cPlayer* a, const cPlayer* b) {
  if (a == nullptr || b == nullptr) return 0.0f;
  QuestionCheck(a != b, "pFromFielder != pToFielder");
  // The blocking side is the script's other team whatever team a belongs to, and the keepers of
  // both teams can block as well.
  return OpenToPosition(a->m_v3Position, b->m_v3Position, g_pScriptOtherTeam, a, b, false);
}

f32 OpenToMyNet(const cFielder* f) {
  const cNet* net = OwnNet(f);
  if (net == nullptr) return 0.0f;
  // Field players of both sides block here, teammates included, but no keeper does.
  return OpenToPosition(f->m_v3Position, GoalMouthPoint(net, f->m_v3Position), nullptr, f, nullptr, true);
}

f32 OpenToTheirNet(const cFielder* f) {
  const cNet* net = AttackedNet(f);
  if (net == nullptr) return 0.0f;
  // Naming the opposing team together with field players only leaves just the opposing field
  // players as blockers. The keeper is judged separately, in LikelyToScore.
  return OpenToPosition(f->m_v3Position, GoalMouthPoint(net, f->m_v3Position), OtherTeamOf(f), f, nullptr, true);
}

f32 InPassingLane(const cFielder* defender, const cPlayer* receiver, f32 fSpeed) {
  const cBall* ball = g_pBall;
  if (defender == nullptr || ball == nullptr || ball->m_pPrevOwner == nullptr || receiver == nullptr) return 0.0f;
  QuestionCheck(ball->m_pPrevOwner != nullptr, "pBallCarrier");
  // A speed of 0 or less means the ball's own speed now; a positive one lets the caller rate a
  // pass at a speed of his choosing. The previous owner is required but takes no part in the sum.
  const f32 speed = fSpeed > 0.0f ? fSpeed : GroundSpeed(ball->m_v3Velocity);
  const FuzzyTweaks* tuning = FuzzyTuning();
  const f32 lane = tuning != nullptr ? tuning->fPassLaneDistance : 0.0f;
  return LaneReach(defender, ball->m_v3Position, receiver->m_v3Position, speed, lane);
}

f32 InPassingLane(const cFielder* defender) {
  const cBall* ball = g_pBall;
  if (defender == nullptr || ball == nullptr) return 0.0f;
  const cPlayer* target = ball->m_pPassTarget;
  // Only opponents of the receiver can be in the lane; his teammates get 0.
  if (target == nullptr || target->m_pTeam == defender->m_pTeam) return 0.0f;
  return InPassingLane(defender, target, 0.0f);
}

f32 InShotLane(const cFielder* defender) {
  const cBall* ball = g_pBall;
  // A shot timer at 0 counts as no shot under way.
  if (defender == nullptr || ball == nullptr || ball->m_tShotTimer.m_uPackedTime == 0) return 0.0f;
  const cPlayer* shooter = ball->m_pPrevOwner;
  const cNet* net = AttackedNet(shooter);
  if (shooter == nullptr || net == nullptr) return 0.0f;
  // The aim is taken from where the shooter stands now, while the lane itself starts at the ball.
  const tzVector3 aim = GoalMouthPoint(net, shooter->m_v3Position);
  const FuzzyTweaks* tuning = FuzzyTuning();
  const f32 lane = tuning != nullptr ? tuning->fShotLaneDistance : 0.0f;
  return LaneReach(defender, ball->m_v3Position, aim, GroundSpeed(ball->m_v3Velocity), lane);
}

// ---- the goal -----------------------------------------------------------------------------

f32 PositionIsInFrontOfNet(const tzVector3& v3Position, const cNet* pNet) {
  if (pNet == nullptr) return 0.0f;
  // Straight out of the goal into the pitch is the direction opposite the
  // net's own.
  tzPolar v;
  // Multiplying by the net's direction turns both goals into one frame, in which the pitch lies at
  // half a circle; subtracting 0x8000 below moves straight ahead to 0.
  tzCartesianToPolar(v, pNet->m_fDirection * (v3Position.x - pNet->m_v3NetLocation.x),
                     pNet->m_fDirection * (v3Position.y - pNet->m_v3NetLocation.y));
  const u16 fromFront = static_cast<u16>(v.a - 0x8000);
  f32 phi = static_cast<f32>(fromFront) * kFuzzyDegreesPerAngleUnit;
  // Folds the two sides together: 330 degrees becomes 30.
  if (phi > 180.0f) phi = 360.0f - phi;
  const f32 mid = FUZZY_LIMIT(g_fFrontOfNetMidAngle, fFrontOfNetMidAngle);
  const f32 max = FUZZY_LIMIT(g_fFrontOfNetMaxAngle, fFrontOfNetMaxAngle);
  const f32 midScore = FUZZY_LIMIT(g_fFrontOfNetMidScore, fFrontOfNetMidScore);
  // Both pieces meet at the middle score. With 55, 85 and 0.75, an angle of 27.5 gives 1 - 0.25 *
  // 0.5 = 0.875, 55 gives 0.75 and 70 gives 0.75 * 15 / 30 = 0.375.
  if (phi <= mid) return 1.0f - (1.0f - midScore) * phi / mid;
  if (phi <= max) return midScore * (max - phi) / (max - mid);
  return 0.0f;
}

f32 InFrontOfTheirNet(const cFielder* f) {
  if (f == nullptr) return 0.0f;
  return PositionIsInFrontOfNet(f->m_v3Position, AttackedNet(f));
}

f32 LikelyToScoreFromPosition(const tzVector3& v3Position, const tzVector3& v3GoaliePosition, const cNet* pNet,
                              bool bChip) {
  (void)bChip;  // a chipped shot sees the same mouth
  if (pNet == nullptr) return 0.0f;
  const GameTweaks* game = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  const f32 openAngle = game != nullptr ? game->fShotMeterNetOpenAngle : 45.0f;
  // The gap that earns full confidence, in 16-bit units: 45 degrees are 8192.
  const s32 tolerance = static_cast<s32>(65536.0f * openAngle) / 360;
  if (tolerance <= 0) return 0.0f;
  const f32 dir = pNet->m_fDirection;
  const f32 goalLineX = dir > 0.0f ? cField::mv3FieldPosition.x : -cField::mv3FieldPosition.x;
  const f32 dx = (goalLineX - v3Position.x) * dir;
  const f32 half = cNet::m_fNetWidth * 0.5f;
  const u16 left = AngleOf(half - v3Position.y, dx);
  const u16 right = AngleOf(-half - v3Position.y, dx);
  // Unsigned wrapping keeps the width right when the mouth straddles angle 0: posts at 4000 and
  // 61536 are 8000 apart.
  const u16 span = static_cast<u16>(left - right);
  const f32 gx = (v3GoaliePosition.x - v3Position.x) * dir;
  const f32 gy = v3GoaliePosition.y - v3Position.y;
  const u16 keeper = AngleOf(gy, gx);
  const u16 halfWidth = AngleOf(kFuzzyKeeperRadius, std::sqrt(gx * gx + gy * gy));
  // Both edges of the keeper are measured from the right post. An edge to the right of that post
  // wraps to a large value and so fails the tests against span.
  const u16 lo = static_cast<u16>(keeper - halfWidth - right);
  const u16 hi = static_cast<u16>(keeper + halfWidth - right);
  s32 open = 0;
  if (lo < span && hi < span) {
    const s32 beside = static_cast<s32>(span) - hi;
    // Only the larger gap counts, not the sum of both. In a mouth of 8000 with edges at 3000 and
    // 5000, each side leaves 3000, which scores 3000 / 8192, about 0.37, at 45 degrees.
    open = lo > beside ? lo : beside;
  } else if (lo < span) {
    open = lo;
  } else if (hi < span) {
    open = static_cast<s32>(span) - hi;
  } else {
    // Either the keeper covers the whole mouth or stands outside it.
    open = lo > hi && hi > span ? 0 : span;
  }
  const s32 clamped = open < 0 ? 0 : (open > tolerance ? tolerance : open);
  return static_cast<f32>(clamped) / static_cast<f32>(tolerance);
}

f32 LikelyToScore(const cFielder* f) {
  const cTeam* other = OtherTeamOf(f);
  if (other == nullptr || other->m_pNet == nullptr) return 0.0f;
  const cPlayer* keeper = other->GetGoalie();
  // Without a keeper the net's own position stands in, so the mouth is still rated as if someone
  // guarded that point.
  const tzVector3 at = keeper != nullptr ? keeper->m_v3Position : other->m_pNet->m_v3NetLocation;
  const bool chip = f->mActionShotVars.bIsChipShot != 0 || f->mActionLooseBallShotVars.bIsChipShot != 0;
  return LikelyToScoreFromPosition(f->m_v3Position, at, other->m_pNet, chip);
}

// ---- compound -------------------------------------------------------------------------------

f32 OnBreakaway(const cFielder* f) {
  const cTeam* other = OtherTeamOf(f);
  if (other == nullptr) return 0.0f;
  f32 sum = 0.0f;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    const cFielder* o = other->GetFielder(i);
    const f32 up = UpfieldFrom(f, o);
    const f32 ib = InBetweenMyNetAnd(o, f);
    const f32 near = NearTo(f, o);
    const f32 m = near >= ib ? near : ib;
    // An opponent who is neither near nor in the way adds 1, and so does a near one whom f has
    // fully passed. One in the way is charged twice: with near 0.5, up 0 and ib 0.8 he adds 0.2 +
    // 0 - 0.8 = -0.6. The quarter below makes the sum a mean over four opponents.
    sum += (1.0f - m) + up * m - ib;
  }
  return tzClamp01(sum * 0.25f);
}

f32 Pressured(const cFielder* f) {
  const cTeam* other = OtherTeamOf(f);
  if (other == nullptr) return 0.0f;
#if TZ_RELEASE
  const f32 nearWeight = FuzzyTuning() != nullptr ? FuzzyTuning()->fPressuredNearWeight : g_fPressuredNearWeight;
  const f32 closingWeight = 1.0f - nearWeight;
#else
  const f32 nearWeight = g_fPressuredNearWeight;
  const f32 closingWeight = g_fPressuredClosingWeight;
#endif
  f32 sum = 0.0f;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    const cFielder* o = other->GetFielder(i);
    if (o == nullptr || IsIncapacitated(o)) continue;
    const f32 near = NearTo(f, o);
    // An opponent below the threshold adds nothing, however fast he closes in.
    if (near >= kFuzzyPressuredNearLeast) sum += nearWeight * near + closingWeight * ClosingTo(f, o);
  }
  // Halved, so it takes two opponents pressing fully to reach 1. One with near 0.8 and closing 0.5
  // gives 0.36 + 0.275 = 0.635 and thus about 0.32.
  return tzClamp01(sum * 0.5f);
}

f32 Attacked(const cFielder* f) {
  const cTeam* other = OtherTeamOf(f);
  if (other == nullptr) return 0.0f;
  f32 sum = 0.0f;
  for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
    const cPlayer* o = other->GetPlayer(i);
    if (o == nullptr || !IsAttacking(o)) continue;
#if TZ_RELEASE
    const f32 close = CloseTo(f, o);
    const f32 near = NearTo(f, o);
    const f32 closing = ClosingTo(f, o);
    const f32 nearAndClosing = near <= closing ? near : closing;
    // The smaller of near and closing acts as an and, the larger against close as an or. Close
    // 0.2, near 0.9 and closing 0.7 give 0.7; with the attacker facing f fully that is 0.56 + 0.2
    // = 0.76.
    sum += 0.8f * (close >= nearAndClosing ? close : nearAndClosing) + 0.2f * Facing(o, f);
#else
    sum += 0.5f * CloseTo(f, o) + 0.4f * ClosingTo(f, o) + 0.1f * Facing(o, f);
#endif
  }
  // Not averaged, unlike Pressured: one attacker can reach 1 alone, and the opposing keeper counts
  // too.
  return tzClamp01(sum);
}

// ---- the space searches' position questions -------------------------

f32 NearToSideline(const tzVector3& v3Position) {
  // The absolute value serves both sidelines; a spot beyond either one gives a negative distance.
  // The limits come from the module in release builds as well, so the match table has no effect
  // here.
  const f32 d = cField::mv3FieldPosition.y - std::fabs(v3Position.y);
  return FuzzyRamp(d, g_vCloseToSidelineDistanceConfidence.x, g_vCloseToSidelineDistanceConfidence.y);
}

f32 NearToGoaliePosition(const tzVector3& v3Position, const tzVector3& v3GoaliePosition) {
  // Uses the module's limits in both builds too, 12 and 1, with the nearer distance second.
  return FuzzyRamp(FuzzyGroundDistance(v3Position, v3GoaliePosition), g_vNearGoalieConfidenceDistance.x,
                   g_vNearGoalieConfidenceDistance.y);
}

