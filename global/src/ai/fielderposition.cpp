// The field player's positional and defensive desires: get open, take the
// formation place, support the carrier, run up or down the field, run to a
// point, shield the ball, mark, slide-tackle, chase the ball and stand aside
// after the whistle; the user's loose-ball nudge and the aim of a slide
// tackle.  Most steer to a blend of the formation place and a point of their
// own; the desire machine (fielderdesire.cpp) starts, times and leaves them.
#include <cmath>

#include "engine/global/src/math/vector.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/math/solvers.h"
#include "global/src/ai/avoidcontroller.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/formation.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/net.h"
#include "global/src/ai/scripts/actionscripts.h"
#include "global/src/ai/scripts/markingscripts.h"
#include "global/src/ai/scripts/teamscripts.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/spacesearch.h"
#include "global/src/ai/team.h"
#include "global/src/physics/physicsaiball.h"

// Turns positional and defensive desires into a target point that is handed, tick by tick, to the
// shared steering call. The Init methods prepare what a desire keeps between ticks (desired
// position, timers, sub-state, avoidance), and the Desire methods read it back. A desire ends by
// having its duration timer zeroed, either at once or only after a minimum age. The slide attack
// and the intercept also share a sub-state: 0 while approaching, 1 while sliding, 2 while waiting
// for the action to finish. Targets are often weighted blends with the formation place, so a
// change to one weight shifts the whole team shape.
f32 g_fGetOpenFormationBalance = 0.95f;
// Pitch x at which the run length stops changing: below 0.5 or above 3.5 the end values of
// g_vUpFieldMaxDistance apply.
tzVector2 g_vUpFieldRange = {{{0.5f, 3.5f}}};
tzVector2 g_vUpFieldMaxDistance = {{{4.0f, 1.0f}}};
f32 g_fSupportBallPredictAheadTime = 0.2f;
f32 g_fSupportBallFormationBalance = 0.7f;
f32 g_fMarkPredictAheadTime = 0.2f;
f32 g_fMarkAttackInactivityTime = 2.5f;
f32 g_fMarkInOutCoeff = 0.75f;
// This pair and the three below are read at the marking skill: x is the value at skill 0, y at
// skill 1.
tzVector2 g_vMarkBallOwner = {{{0.0f, 0.5f}}};
tzVector2 g_vMarkFormationBalance = {{{0.8f, 1.0f}}};
tzVector2 g_vMarkingNetPassBalance = {{{0.0f, 0.0f}}};
// A better marker stands closer to its man: 5 units off at skill 0, 3.75 at 0.5, 2.5 at 1.
tzVector2 g_vMarkDistance = {{{5.0f, 2.5f}}};
f32 g_fAttackPredictAheadTime = 0.25f;
f32 g_fLooseBallActionRethinkTime = 0.4f;
f32 g_fBlockWaitForBallDistance = 1.0f;
f32 g_fPostWhistleDelayToFinishAction = 2.0f;
f32 g_fBallSeekMaxDist = 2.0f;
// Angles count 65536 to a full turn, so 0x3000 is 67.5 degrees to either side.
s32 g_aBallSeekMaxDelta = 0x3000;
f32 gfDoNotAttackLooseBallHeight = 0.5f;
bool g_bDebugGetOpenSpaceSearch = false;

// Support points by ball point, in pitch coordinates {ball x, ball y,
// support x, support y}.
const tzVector4 g_vSupportBallDefensiveAILocations[SUPPORT_BALL_LOCATIONS] = {
    {{{0.0f, 1.0f, 0.6f, 0.45f}}},  {{{0.0f, -1.0f, 0.6f, -0.45f}}}, {{{4.0f, 1.0f, 3.4f, 0.45f}}},
    {{{4.0f, -1.0f, 3.4f, -0.45f}}}, {{{2.0f, 1.0f, 1.4f, 0.4f}}},   {{{2.0f, -1.0f, 1.4f, -0.4f}}},
};
// Only the two rows for a ball at x 2 differ from the defensive table: support stands ahead of the
// ball at x 2.6 instead of behind it at 1.4.
const tzVector4 g_vSupportBallOffensiveAILocations[SUPPORT_BALL_LOCATIONS] = {
    {{{0.0f, 1.0f, 0.6f, 0.45f}}},  {{{0.0f, -1.0f, 0.6f, -0.45f}}}, {{{4.0f, 1.0f, 3.4f, 0.45f}}},
    {{{4.0f, -1.0f, 3.4f, -0.45f}}}, {{{2.0f, 1.0f, 2.6f, 0.4f}}},   {{{2.0f, -1.0f, 2.6f, -0.4f}}},
};

namespace {

// Radius factors of each desire's steering.
constexpr f32 kGetOpenSteer = 0.85f;
constexpr f32 kRunFieldSteer = 0.8f;
constexpr f32 kInterceptInSteer = 0.3f;
constexpr f32 kInterceptOutSteer = 0.6f;
// The up-field and down-field runs have arrived within these squared
// distances; below this distance to their target they strafe.
constexpr f32 kUpFieldArrivedSq = 1.0f;
// Squared, so the down-field run arrives within about 1.22 units. The strafe distance below is a
// plain distance and must not be compared with these.
constexpr f32 kDownFieldArrivedSq = 1.5f;
constexpr f32 kRunFieldStrafeDistance = 1.5f;
// The intercept's look-ahead of the ball is at most this long; once a
// loose-ball action started it asks no more.
constexpr f32 kInterceptMaxLookAhead = 1.5f;
// Seconds put on the rethink timer. It stays running for longer than the desire can matter, which
// stops further action selection.
constexpr f32 kInterceptAskNoMore = 99999.9f;
// A slide tackle keeps its desire alive while it plays.
constexpr f32 kSlideAliveSeconds = 1000000.0f;
// The ball moves faster than this (3D speed), and gets away on a coin flip
// above this share.
constexpr f32 kSlideBallMoving = 0.05f;
// Compared with a fresh random roll on each tick the ball is pulling away, so the chance of giving
// up adds up over a slide.
constexpr f32 kSlideGiveUpChance = 0.5f;
// The mark's slide-attack confidence.
constexpr f32 kMarkSlideConfidence = 0.5f;
// The support rows' nearest distances start here.
constexpr f32 kSupportFar = 1000000000.0f;
// Half a turn, get open's search cone; 65536 / 2 pi.
constexpr u16 kGetOpenCone = 0x8000;

f32 PosDistSqXY(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}
f32 PosClamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }
// t is not clamped here: 0 gives range.x, 1 gives range.y, and a value outside 0 to 1
// extrapolates.
f32 PosLerp(const tzVector2& range, f32 t) { return range.x + (range.y - range.x) * t; }
tzVector3 PosVec(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }
// Height is dropped. A zero length gives the zero vector rather than a division by zero, so a
// caller that steps along the result simply stays at its starting point.
tzVector3 PosUnitXY(f32 x, f32 y) {
  const f32 len = std::sqrt(x * x + y * y);
  if (!(len > 0.0f)) return tzVector3{};
  return PosVec(x / len, y / len, 0.0f);
}
// A packed time of zero means stopped or run out. Zeroing the field is therefore how this code
// cancels a timer.
bool PosTimerRunning(const Timer& t) { return t.m_uPackedTime != 0; }

// Only the timer is cleared; control goes back to the caller, which must return itself if it
// should not steer any more this tick.
void PosEnd(cFielder* f) { f->m_tDesireDuration.m_uPackedTime = 0; }
// Over once older than the machine's minimum age.
void PosEndAfterMinimumAge(cFielder* f) {
  // The minimum age keeps a fielder from flipping between desires when the condition that ends one
  // changes from tick to tick.
  if (f->m_DesireCommonVars.tAge.GetSeconds() > g_fDesireMinAge) PosEnd(f);
}
bool PosFirstInterceptor(const cFielder* f) {
  return f->m_pTeam != nullptr && f->m_pTeam->m_pBallInterceptOrderedFielders[0] == f;
}
void PosAvoid(cFielder* f, s32 eThings) {
  if (f->m_pAvoidance != nullptr) f->m_pAvoidance->m_ThingsToAvoid = eThings;
}
void PosMinimumAvoidance(cFielder* f, cPlayer* pIgnore) {
  if (f->m_pAvoidance == nullptr) return;
  f->m_pAvoidance->m_UseMinimumAvoidance = true;
  f->m_pAvoidance->m_pIgnoreThisPlayer = pIgnore;
}
const SkillTweaks& PosSkills(const cFielder* f) { return SkillTweaks::GetSkillTweaks(f->GetSide() & 1); }
const cNet* PosOwnNet(const cFielder* f) { return f->m_pTeam != nullptr ? f->m_pTeam->m_pNet : nullptr; }
// Without a net the goal line stands in. Side 0 defends the negative x end and side 1 the positive
// one, and PosOtherNetLocation mirrors this.
tzVector3 PosOwnNetLocation(const cFielder* f) {
  const cNet* net = PosOwnNet(f);
  if (net != nullptr) return net->m_v3NetLocation;
  return PosVec(f->GetSide() == 0 ? -FIELD_GOAL_LINE_X : FIELD_GOAL_LINE_X, 0.0f, 0.0f);
}
tzVector3 PosOtherNetLocation(const cFielder* f) {
  const cNet* net = f->m_pTeam != nullptr ? f->m_pTeam->GetOtherNet() : nullptr;
  if (net != nullptr) return net->m_v3NetLocation;
  return PosVec(f->GetSide() == 0 ? FIELD_GOAL_LINE_X : -FIELD_GOAL_LINE_X, 0.0f, 0.0f);
}
bool PosOwnerIsGoalie() { return g_pBall != nullptr && g_pBall->GetOwner() != nullptr && g_pBall->GetOwner()->IsGoalieType(); }
// The type tag is checked before the player pointer is read, because the data may hold another
// kind of value, such as a float. Anything but a player yields null.
cPlayer* PosPlayer(const FuzzyVariant& v) { return v.mType == FT_PLAYER ? v.mData.pPlayer : nullptr; }

// The formation place of the fielder with the ball weight; the manager's
// verdict on being in position goes into the desire's flag, and a fielder in
// position keeps its own place.
tzVector3 PosFormationSpot(cFielder* f, f32 fBallWeight) {
  // Starting from the fielder's own position means that a missing team or formation manager makes
  // it hold its ground.
  tzVector3 spot = f->m_v3Position;
  FormationManager* manager = f->m_pTeam != nullptr ? f->m_pTeam->m_pFormationManager : nullptr;
  if (manager == nullptr) return spot;
  // The previous verdict goes in and the new one is stored for the next tick, so this should run
  // once per tick for a fielder; a second call would feed on the first one's answer.
  const bool inPosition =
      manager->CalculateFielderPosition(spot, f, f->m_DesireCommonVars.bInPosition != 0, fBallWeight);
  f->m_DesireCommonVars.bInPosition = inPosition;
  if (inPosition) spot = f->m_v3Position;
  spot.z = 0.0f;
  return spot;
}

// The same place, the verdict kept apart (the runs up and down the field).
tzVector3 PosFormationSpotApart(cFielder* f, f32 fBallWeight, bool& bInPositionOut) {
  // Unlike PosFormationSpot, this leaves the desire's flag alone, because the runs use that flag
  // for arrival at their own shifted target. It also hands back the manager's spot even when the
  // fielder is in position.
  tzVector3 spot = f->m_v3Position;
  bInPositionOut = false;
  FormationManager* manager = f->m_pTeam != nullptr ? f->m_pTeam->m_pFormationManager : nullptr;
  if (manager == nullptr) return spot;
  bInPositionOut = manager->CalculateFielderPosition(spot, f, f->m_DesireCommonVars.bInPosition != 0, fBallWeight);
  spot.z = 0.0f;
  return spot;
}

// The desire ends when its fielder owns the ball or is its team's first
// interceptor (after the minimum age); both runs up and down the field.
void DoRunField(cFielder* f, float fDeltaT, bool bUp) {
  bool inPosition = false;
  const tzVector3 spot = PosFormationSpotApart(f, g_fBallPosFormationWeight, inPosition);
  tzVector3 target = spot;
  // The fielder stops only when the formation agrees and the previous tick had arrived at the
  // shifted target. A goalie holding the ball keeps it running.
  if (inPosition && f->m_DesireCommonVars.bInPosition && !PosOwnerIsGoalie()) {
    target = f->m_v3Position;
  } else {
    // The run length depends on pitch x. Up-field it shrinks from 4 units at x 0.5 to 1 at x 3.5;
    // down-field it grows from 1 to 4. At x 2 t is 0.5 and both give 2.5.
    const f32 v = PosClamp(f->m_v3AIPosition.x, g_vUpFieldRange.x, g_vUpFieldRange.y);
    const f32 span = g_vUpFieldRange.y - g_vUpFieldRange.x;
    const f32 t = span > 0.0f ? (v - g_vUpFieldRange.x) / span : 0.0f;
    f32 length = bUp ? PosLerp(g_vUpFieldMaxDistance, t)
                     : g_vUpFieldMaxDistance.y + t * (g_vUpFieldMaxDistance.x - g_vUpFieldMaxDistance.y);
    // When a goalie has the ball, the down-field run goes twice as deep.
    if (!bUp && PosOwnerIsGoalie()) length *= 2.0f;
    const f32 netX = bUp ? PosOtherNetLocation(f).x : PosOwnNetLocation(f).x;
    // Only the sign of the net's x matters: the target is the formation place moved along the
    // pitch toward that goal, with y unchanged.
    target.x += netX >= 0.0f ? length : -length;
    f->m_DesireCommonVars.bInPosition =
        PosDistSqXY(f->m_v3Position, target) <= (bUp ? kUpFieldArrivedSq : kDownFieldArrivedSq);
  }
  f->SetDesiredSpeedAndDirectionToPosition(fDeltaT, target, TR_FAR_DISTANCE, kRunFieldSteer, kRunFieldSteer);
  // The steering may leave the distance at its not-computed mark, so it is filled in before being
  // compared with the strafe distance.
  if (f->m_fDistanceToDesiredPosition == FIELDER_DISTANCE_NOT_COMPUTED)
    f->m_fDistanceToDesiredPosition = tzVecGroundDistance(f->m_v3DesiredPosition, f->m_v3Position);
  if (f->m_fDistanceToDesiredPosition < kRunFieldStrafeDistance) f->ShouldIStrafe();
  if (bUp) f->ShouldIWave();
  if (f->m_pBall != nullptr || PosFirstInterceptor(f)) PosEndAfterMinimumAge(f);
}

// The sub-states of a slide tackle in progress (1) and its end (2), shared by
// the slide attack and the intercept.
void DoSlideInProgress(cFielder* f) {
  // The desire's duration is pushed far ahead on each tick of the slide, so that the machine does
  // not time it out halfway. The slide timer is what moves it on to sub-state 2.
  if (f->m_eDesireSubState == 1) {
    f->m_tDesireDuration.SetSeconds(DesireDurationWithSpread(kSlideAliveSeconds));
    if (!PosTimerRunning(f->m_tSlideAttackTimer)) {
      f->m_eDesireSubState = 2;
      return;
    }
    const cBall* ball = g_pBall;
    // Once the tackle has succeeded the give-up test is skipped, and the slide runs until its
    // timer ends.
    if (ball == nullptr || f->mActionSlideAttackVars.bAttackSucceeded) return;
    const tzVector3& bv = ball->m_v3Velocity;
    if (!(std::sqrt(bv.x * bv.x + bv.y * bv.y + bv.z * bv.z) > kSlideBallMoving)) return;
    // Measured from the left foot where that joint exists, otherwise from the body's position.
    const tzVector3 foot = f->m_nLeftFootJointIndex >= 0 ? f->GetJointPosition(f->m_nLeftFootJointIndex) : f->m_v3Position;
    const tzVector3 u = PosUnitXY(ball->m_v3Position.x - foot.x, ball->m_v3Position.y - foot.y);
    // Closing speed along the line from foot to ball: a fielder moving at 5 along it after a ball
    // moving at 7 gives 5 - 7 = -2, so the ball is getting away.
    const f32 closing = u.x * f->m_v3Velocity.x + u.y * f->m_v3Velocity.y - (u.x * bv.x + u.y * bv.y);
    if (closing < 0.0f && tzRandomf(1.0f, &tzDefaultSeed) > kSlideGiveUpChance) {
      // The ball is getting away.
      f->m_tSlideAttackTimer.m_uPackedTime = 0;
      // Moving to sub-state 2 does not end the desire; it waits there until the slide action has
      // finished.
      f->m_eDesireSubState = 2;
    }
    return;
  }
  if (f->m_eDesireSubState == 2) {
    // The desire ends only once the action machine asks for a new action, so no other desire takes
    // over during the rest of the slide.
    if (f->m_eActionState == ACTION_NEED_ACTION) PosEnd(f);
    return;
  }
#if !TZ_RELEASE
  tzAssertFail("0", __FILE__, __LINE__, true);
#endif
}

}  // namespace

// ---- pitch coordinates -------------------------------------------------------------------------

tzVector3 PitchFromWorld(const tzVector3& v3World, int nSide) {
  // Pitch coordinates run from 0 at the side's own goal line to 4 at the other, and from -1 to 1
  // across. Side 1 is turned half round by negating both axes, so one table serves both teams. The
  // pitch centre becomes (2, 0), and points outside the lines are clamped onto them.
  const f32 X = FIELD_GOAL_LINE_X, Y = FIELD_SIDE_LINE_Y;
  const f32 wx = nSide == 0 ? v3World.x : -v3World.x;
  const f32 wy = nSide == 0 ? v3World.y : -v3World.y;
  return PosVec(4.0f * PosClamp((wx + X) / (2.0f * X), 0.0f, 1.0f),
                2.0f * PosClamp((wy + Y) / (2.0f * Y), 0.0f, 1.0f) - 1.0f, 0.0f);
}

// Undoes PitchFromWorld for points on the pitch; height and anything beyond the lines are lost on
// the way. Both calls must use the same side.
tzVector3 WorldFromPitch(const tzVector3& v3Pitch, int nSide) {
  const f32 X = FIELD_GOAL_LINE_X, Y = FIELD_SIDE_LINE_Y;
  const f32 px = PosClamp(v3Pitch.x, 0.0f, 4.0f), py = PosClamp(v3Pitch.y, -1.0f, 1.0f);
  const f32 wx = px / 4.0f * (2.0f * X) - X;
  const f32 wy = (py + 1.0f) / 2.0f * (2.0f * Y) - Y;
  return nSide == 0 ? PosVec(wx, wy, 0.0f) : PosVec(-wx, -wy, 0.0f);
}

// Finds the two table rows whose ball points lie nearest to p and blends the support offsets they
// suggest. p and the result are in pitch coordinates.
tzVector3 SupportBallPoint(const tzVector3& p, bool bDefensive) {
  const tzVector4* rows = bDefensive ? g_vSupportBallDefensiveAILocations : g_vSupportBallOffensiveAILocations;
  f32 d0 = kSupportFar, d1 = kSupportFar;
  int r0 = 0, r1 = 0;
  for (int i = 0; i < SUPPORT_BALL_LOCATIONS; ++i) {
    const f32 dx = rows[i].x - p.x, dy = rows[i].y - p.y;
    const f32 d = std::sqrt(dx * dx + dy * dy);
    if (d < d0) {
      // The former nearest row drops to second place, so the two picks are different rows.
      d1 = d0;
      r1 = r0;
      d0 = d;
      r0 = i;
    } else if (d < d1) {
      d1 = d;
      r1 = i;
    }
  }
  tzVector3 c[2];
  const int picked[2] = {r0, r1};
  for (int k = 0; k < 2; ++k) {
    const tzVector4& r = rows[picked[k]];
    // The row gives an offset from its ball point, not a fixed place, so support moves along with
    // the ball. The clamp keeps it on the pitch.
    c[k] = PosVec(PosClamp(p.x + (r.z - r.x), 0.0f, 4.0f), PosClamp(p.y + (r.w - r.y), -1.0f, 1.0f), 0.0f);
  }
  const f32 sum = d0 + d1;
  // The nearer row weighs more; both on their points: the first alone.
  if (!(sum > 0.0f)) return c[0];
  // Each row is weighted by the other's distance. For a defensive p of (0.5, 1) the distances are
  // 0.5 and 1.5, so the weights are 0.75 and 0.25. The candidates (1.1, 0.45) and (0, 0.4), the
  // latter clamped from x -0.1, give (0.825, 0.4375).
  const f32 w0 = d1 / sum, w1 = d0 / sum;
  return PosVec(c[0].x * w0 + c[1].x * w1, c[0].y * w0 + c[1].y * w1, 0.0f);
}

// ---- get open ------------------------------------------------------------------------------------

bool cFielder::InitDesireGetOpen() {
  // The strategic ball carrier cannot get open for itself. A queued get-open request is cleared as
  // well, so that it does not come up again, and false reports that nothing started. pSBC must be
  // set before this call.
  if (m_DesireCommonVars.pSBC == this) {
    if (m_sQueuedDesireParams.eDesireType == FIELDERDESIRE_GET_OPEN) m_sQueuedDesireParams = sDesireParams();
    return false;
  }
  const tzVector3 spot = PosFormationSpot(this, g_fBallPosFormationWeight);
  cPlayer* passer = m_DesireCommonVars.pSBC;
  // The search looks from the carrier, or from the ball when there is none, or from the fielder
  // itself when there is no ball either.
  tzVector3 from = passer != nullptr ? passer->m_v3Position : (g_pBall != nullptr ? g_pBall->m_v3Position : m_v3Position);
  from.z = 0.0f;
  SSearchBestPass* search = new SSearchBestPass(passer, this);
  // The fielder owns its space search: the old one is freed before the pointer is replaced.
  delete m_pSpaceSearch;
  m_pSpaceSearch = search;
  search->m_bDebugOn = g_bDebugGetOpenSpaceSearch;
  tzVector3 best = spot;
  search->FindBestPosition(best, spot, DIR_TOWARD_TARGET, &from, g_fGetOpenSearchRadius, kGetOpenCone);
  // With a balance of 0.95, a best x of 10 and a formation x of 0 give 9.5. The point is fixed
  // here; DesireGetOpen runs to it without searching again.
  const f32 b = g_fGetOpenFormationBalance;
  m_DesireCommonVars.v3DesiredPosition =
      PosVec(b * best.x + (1.0f - b) * spot.x, b * best.y + (1.0f - b) * spot.y, b * best.z + (1.0f - b) * spot.z);
  PosAvoid(this, AVOID_EVERYTHING);
  return true;
}

void cFielder::DesireGetOpen(float fDeltaT) {
  if (m_pBall != nullptr) {
    PosEnd(this);
    return;
  }
  cPlayer* sbc = m_pTeam != nullptr ? PosPlayer(Fuzzy::GetStrategicBallCarrier(m_pTeam)) : nullptr;
  // The point was chosen for one particular carrier, so a new carrier, or none, makes it stale.
  // Until the minimum age has passed the fielder still runs to it.
  if (sbc == nullptr || sbc != m_DesireCommonVars.pSBC || PosFirstInterceptor(this)) PosEndAfterMinimumAge(this);
  SetDesiredSpeedAndDirectionToPosition(fDeltaT, m_DesireCommonVars.v3DesiredPosition, TR_FAR_DISTANCE, kGetOpenSteer,
                                        kGetOpenSteer);
  ShouldIStrafe();
  ShouldIWave();
}

// ---- the formation place and support -------------------------------------------------------------

void cFielder::DesireGetInPosition(float fDeltaT) {
  const tzVector3 spot = PosFormationSpot(this, g_fBallPosFormationWeight);
  SetDesiredSpeedAndDirectionToPosition(fDeltaT, spot, TR_FAR_DISTANCE, 1.0f, 1.0f);
  ShouldIStrafe();
  const cPlayer* owner = g_pBall != nullptr ? g_pBall->GetOwner() : nullptr;
  // The owner is compared with the one stored in the desire, so any change of possession,
  // including a loose ball, lets the fielder think again.
  if (owner != m_DesireCommonVars.pBallOwner || PosFirstInterceptor(this)) PosEndAfterMinimumAge(this);
}

void cFielder::DesireSupportBall(float fDeltaT, bool bDefensive) {
  const cBall* ball = g_pBall;
  if (ball == nullptr || ball->GetOwner() == this) {
    PosEnd(this);
    return;
  }
  const cPlayer* owner = ball->GetOwner();
  // A carried ball is led by its owner's velocity, a loose one by its own. At 5 units per second
  // the 0.2 s look-ahead moves the point by 1 unit.
  const tzVector3& v = owner != nullptr ? owner->m_v3Velocity : ball->m_v3Velocity;
  const tzVector3 predicted = PosVec(ball->m_v3Position.x + g_fSupportBallPredictAheadTime * v.x,
                                     ball->m_v3Position.y + g_fSupportBallPredictAheadTime * v.y, 0.0f);
  const int side = GetSide() & 1;
  const tzVector3 support = WorldFromPitch(SupportBallPoint(PitchFromWorld(predicted, side), bDefensive), side);
  // Ball weight 0 is passed, unlike in get open and get in position; the pull toward the ball
  // already comes from the support point. The blend is 70% support point and 30% formation place.
  const tzVector3 spot = PosFormationSpot(this, 0.0f);
  const f32 b = g_fSupportBallFormationBalance;
  const tzVector3 target = PosVec(b * support.x + (1.0f - b) * spot.x, b * support.y + (1.0f - b) * spot.y, 0.0f);
  SetDesiredSpeedAndDirectionToPosition(fDeltaT, target, TR_FAR_DISTANCE, 1.0f, 1.0f);
  ShouldIStrafe();
}

// ---- running up and down the field, to a point, shielding ---------------------------------------

void cFielder::DesireRunUpField(float fDeltaT) { DoRunField(this, fDeltaT, true); }
void cFielder::DesireRunDownField(float fDeltaT) { DoRunField(this, fDeltaT, false); }

void cFielder::InitDesireRunToLocation(const tzVector3& v3DesiredLoc, bool bTurbo) {
  // The ball is let go first, as this run is made without it.
  if (m_pBall != nullptr) ReleaseBall();
  m_DesireCommonVars.v3DesiredPosition = v3DesiredLoc;
  m_DesireCommonVars.turboRequest = bTurbo ? TR_FORCED_ON : TR_FAR_DISTANCE;
  PosAvoid(this, AVOID_EVERYTHING);
}

void cFielder::DesireProtectBall(float fDeltaT) {
  if (g_pBall == nullptr || g_pBall->GetOwner() != this) PosEndAfterMinimumAge(this);
  // Steering toward its own position makes the fielder stand still while it shields the ball.
  SetDesiredSpeedAndDirectionToPosition(fDeltaT, m_v3Position, TR_FAR_DISTANCE, 1.0f, 1.0f);
  ShouldIStrafe();
}

// ---- marking ---------------------------------------------------------------------------------------

void cFielder::DesireMark(float fDeltaT) {
  cFielder* mark = m_pMark;
  if (mark == nullptr || m_pBall != nullptr) {
    PosEnd(this);
    return;
  }
  const cPlayer* owner = g_pBall != nullptr ? g_pBall->GetOwner() : nullptr;
  // Marking loses its purpose once a teammate has the ball, or when this fielder should go for the
  // ball itself.
  if ((owner != nullptr && owner->IsOnSameTeam(this)) || PosFirstInterceptor(this)) PosEndAfterMinimumAge(this);

  const SkillTweaks& skills = PosSkills(this);
  const bool markHasBall = mark->m_pBall != nullptr;
  // The slide chance only has to be above 0 here; it is not rolled. InitDesire replaces the
  // running desire, so the method returns before steering for the mark.
  if (markHasBall && skills.Def_SlideAttackChance > 0.0f &&
      mark->m_tInactivityTimer.GetSeconds() > g_fMarkAttackInactivityTime) {
    InitDesire(FIELDERDESIRE_SLIDE_ATTACK, kMarkSlideConfidence, 0.0f, FuzzyVariant(mark), fvNotSet);
    return;
  }

  const f32 s = skills.Def_Marking;
  const f32 wCarrier = PosLerp(g_vMarkBallOwner, s);
  const f32 wMark = PosLerp(g_vMarkFormationBalance, s);
  const f32 turn = PosLerp(g_vMarkingNetPassBalance, s);
  const f32 distance = PosLerp(g_vMarkDistance, s);
  const tzVector3 net = PosOwnNetLocation(this);

  // The mark is led by 0.2 s of its velocity, and the fielder stands between that point and its
  // own net.
  const tzVector3 pm = PosVec(mark->m_v3Position.x + g_fMarkPredictAheadTime * mark->m_v3Velocity.x,
                              mark->m_v3Position.y + g_fMarkPredictAheadTime * mark->m_v3Velocity.y,
                              mark->m_v3Position.z + g_fMarkPredictAheadTime * mark->m_v3Velocity.z);
  tzVector3 g = PosUnitXY(net.x - pm.x, net.y - pm.y);
  f32 sumX = 0.0f, sumY = 0.0f, sumW = 0.0f;
  // When the mark has no ball, the other team's strategic carrier may pull the marker too, in
  // proportion to the script's answer q.
  if (!markHasBall) {
    cTeam* other = m_pTeam != nullptr ? m_pTeam->GetOtherTeam() : nullptr;
    cPlayer* carrier = other != nullptr ? PosPlayer(Fuzzy::GetStrategicBallCarrier(other)) : nullptr;
    if (carrier != nullptr && carrier != mark) {
      const tzVector3 pc = PosVec(carrier->m_v3Position.x + g_fMarkPredictAheadTime * carrier->m_v3Velocity.x,
                                  carrier->m_v3Position.y + g_fMarkPredictAheadTime * carrier->m_v3Velocity.y, 0.0f);
      const tzVector3 toCarrier = PosUnitXY(pc.x - pm.x, pc.y - pm.y);
      // The lean toward the carrier is allowed only when the carrier is not behind the net
      // direction. With both balance ends at 0 the turn is 0, and g stays the direction to the
      // net.
      if (toCarrier.x * g.x + toCarrier.y * g.y >= 0.0f)
        g = PosVec((1.0f - turn) * g.x + turn * toCarrier.x, (1.0f - turn) * g.y + turn * toCarrier.y, 0.0f);
      const FuzzyVariant answer = Fuzzy::ShouldIMarkBallOwner(this);
      const f32 q = answer.mType == FT_FLOAT ? answer.mData.f : 0.0f;
      if (q > 0.0f) {
        const tzVector3 cn = PosUnitXY(net.x - pc.x, net.y - pc.y);
        const f32 w = q * wCarrier;
        sumX += w * (pc.x + distance * cn.x);
        sumY += w * (pc.y + distance * cn.y);
        sumW += w;
      }
    }
  }
  sumX += wMark * (pm.x + distance * g.x);
  sumY += wMark * (pm.y + distance * g.y);
  sumW += wMark;
  const tzVector3 spot = PosFormationSpot(this, 0.0f);
  // The mark and the formation share a weight of 1, and the carrier adds its own on top. At skill
  // 0.5 and q 1 the weights are 0.9, 0.1 and 0.25, which over 1.25 become shares of 0.72, 0.08 and
  // 0.2.
  sumX += (1.0f - wMark) * spot.x;
  sumY += (1.0f - wMark) * spot.y;
  sumW += 1.0f - wMark;
  const tzVector3 target = sumW > 0.0f ? PosVec(sumX / sumW, sumY / sumW, 0.0f) : tzVector3{};
  SetDesiredSpeedAndDirectionToPosition(fDeltaT, target, TR_FAR_DISTANCE, g_fMarkInOutCoeff, g_fMarkInOutCoeff);
  ShouldIStrafe();
}

// ---- the slide attack -------------------------------------------------------------------------------

void cFielder::InitDesireSlideAttack(cFielder* pTarget) {
#if !TZ_RELEASE
  if (pTarget == nullptr) tzAssertFail("pTarget", __FILE__, __LINE__, true);
#endif
  m_DesireSlideAttackVars.m_pSlideAttackTarget = pTarget;
  m_eDesireSubState = 0;
  PosAvoid(this, AVOID_EVERYTHING);
}

void cFielder::DesireSlideAttack(float fDeltaT) {
  // Once the slide has begun, the checks on the target below no longer apply, so the target losing
  // the ball does not cut the slide short.
  if (m_eDesireSubState != 0) {
    DoSlideInProgress(this);
    return;
  }
  cFielder* target = m_DesireSlideAttackVars.m_pSlideAttackTarget;
  if (m_pMark == nullptr || target == nullptr || target->m_pBall == nullptr) {
    PosEnd(this);
    return;
  }
  f32 slideTime = 0.0f;
  // The reach test also fills in the slide time the action needs. Setting sub-state 1 right after
  // the start hands later ticks to DoSlideInProgress.
  if (CanISlideAttack(target->m_v3Position, target->m_v3Velocity, &slideTime)) {
    InitActionSlideAttack(target, slideTime);
    m_eDesireSubState = 1;
    return;
  }
  const tzVector3 aim = PosVec(target->m_v3Position.x + g_fAttackPredictAheadTime * target->m_v3Velocity.x,
                               target->m_v3Position.y + g_fAttackPredictAheadTime * target->m_v3Velocity.y, 0.0f);
  const eTurboRequest turbo = ShouldITurboWithoutBall() ? TR_MOVING_TARGET : TR_FAR_DISTANCE;
  SetDesiredSpeedAndDirectionToPosition(fDeltaT, aim, turbo, 1.0f, 1.0f);
  // The target is left out of avoidance; otherwise the fielder would steer around the very player
  // it means to tackle.
  PosMinimumAvoidance(this, target);
  ShouldIStrafe();
}

// ---- intercepting the ball ----------------------------------------------------------------------------

void cFielder::DesireInterceptBall(float fDeltaT) {
  if (m_eDesireSubState != 0) {
    DoSlideInProgress(this);
    return;
  }
  const cBall* ball = g_pBall;
  if (ball == nullptr) {
    PosEnd(this);
    return;
  }
  // The loose-ball choice is asked at most once every 0.4 s. When an action starts, the timer is
  // set so long that it is not asked again, and steering is skipped.
  if (!PosTimerRunning(m_DesireCommonVars.tMiscTimer)) {
    if (DoAILooseBallActionSelection()) {
      m_DesireCommonVars.tMiscTimer.SetSeconds(kInterceptAskNoMore);
      if (m_pBall != nullptr) PosEnd(this);
      return;
    }
    m_DesireCommonVars.tMiscTimer.SetSeconds(g_fLooseBallActionRethinkTime);
  }
  tzVector3 aim;
  const cPlayer* receiver = ball->m_pPassTarget;
  if (receiver != nullptr) {
    // The point of the pass's line nearest the fielder.
    const f32 lx = receiver->m_v3Position.x - ball->m_v3Position.x, ly = receiver->m_v3Position.y - ball->m_v3Position.y;
    // Projects the fielder onto the line from ball to receiver. With the ball at (0, 0), the
    // receiver at (10, 0) and the fielder at (4, 3), t is 40 / 100 = 0.4 and the aim is (4, 0). A
    // zero-length line leaves t at 0, the ball itself.
    const f32 lenSq = lx * lx + ly * ly;
    f32 t = 0.0f;
    if (lenSq > 0.0f)
      t = PosClamp(((m_v3Position.x - ball->m_v3Position.x) * lx + (m_v3Position.y - ball->m_v3Position.y) * ly) / lenSq,
                   0.0f, 1.0f);
    aim = PosVec(ball->m_v3Position.x + t * lx, ball->m_v3Position.y + t * ly, 0.0f);
  } else {
    f32 ahead = 0.0f;
    if (m_pTeam != nullptr) {
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i)
        if (m_pTeam->GetFielder(i) == this) ahead = m_pTeam->mfBallInterceptTimes[i];
    }
    // The team's intercept time for this fielder leads the ball, capped at 1.5 s: a ball at 10
    // units per second is led by 15 units at most. A fielder not found in the team aims at the
    // ball's present place.
    if (ahead > kInterceptMaxLookAhead) ahead = kInterceptMaxLookAhead;
    aim = PosVec(ball->m_v3Position.x + ahead * ball->m_v3Velocity.x, ball->m_v3Position.y + ahead * ball->m_v3Velocity.y,
                 0.0f);
  }
  const eTurboRequest turbo = tzVecGroundDistance(aim, m_v3Position) >= g_fBlockWaitForBallDistance ? TR_MOVING_TARGET : TR_FAR_DISTANCE;
  SetDesiredSpeedAndDirectionToPosition(fDeltaT, aim, turbo, kInterceptInSteer, kInterceptOutSteer);
  PosMinimumAvoidance(this, nullptr);
  if (m_pBall != nullptr) PosEnd(this);
}

// ---- after the whistle --------------------------------------------------------------------------------

void cFielder::InitDesirePostWhistle() {
  if (m_pBall != nullptr) {
    cBall* ball = g_pBall;
    ReleaseBall();
    if (ball != nullptr) {
      // The released ball takes over the fielder's velocity and rolls on without spin. Its damage
      // and chip-shot state is cleared so that nothing from play carries over past the whistle.
      ball->SetVelocity(m_v3Velocity, SPINTYPE_NONE, nullptr);
      if (ball->m_pPhysicsBall != nullptr) ball->m_pPhysicsBall->m_bUseMagnusEffect = false;
      ball->mbCanDamage = false;
      ball->mpDamageTarget = nullptr;
      ball->mbIsChipShot = false;
    }
  }
  m_DesireCommonVars.tMiscTimer.SetSeconds(g_fPostWhistleDelayToFinishAction);
  PosAvoid(this, AVOID_EVERYTHING);
}

void cFielder::DesirePostWhistle(float fDeltaT) {
  const eGameState state = g_pGame != nullptr ? g_pGame->m_eGameState : GS_NONE;
  // Play has resumed, so the desire ends at once without waiting for its minimum age.
  if (state == GS_GAMEPLAY || state == GS_OVERTIME) {
    PosEnd(this);
    return;
  }
  // The action is already running; starting it again on each tick would restart it.
  if (m_eActionState == ACTION_POST_WHISTLE) return;
  if (!PosTimerRunning(m_DesireCommonVars.tMiscTimer) || m_eActionState == ACTION_NEED_ACTION) {
    // Once; the steering would run it again.
    InitActionPostWhistle();
    return;
  }
  SetDesiredSpeedAndDirectionToPosition(fDeltaT, m_v3Position, TR_FAR_DISTANCE, 1.0f, 1.0f);
  ShouldIStrafe();
}

// ---- the user's loose-ball nudge -------------------------------------------------------------------

void cFielder::DoPositioningInterceptBall() {
  const cBall* ball = g_pBall;
  if (ball == nullptr) return;
  const f32 dx = ball->m_v3Position.x - m_v3Position.x, dy = ball->m_v3Position.y - m_v3Position.y;
  const f32 dd = dx * dx + dy * dy;
  // The nudge works only within 2 units of the ball; farther off, the user's direction stands.
  if (dd > g_fBallSeekMaxDist * g_fBallSeekMaxDist) return;
  const f32 vx = ball->m_v3Velocity.x, vy = ball->m_v3Velocity.y;
  f32 t = 0.0f;
  if (dd > 0.0f) {
    int count = 0;
    f32 r1 = 0.0f, r2 = 0.0f;
    // Solves for the time when the ball's distance equals the fielder's run, |d + v t| = speed t.
    // With the ball 2 ahead and moving away at 1, a fielder at speed 5 gets -24t² + 4t + 4 = 0, so
    // t is 0.5 and both reach 2.5. The smallest positive root is taken; without one nothing
    // changes.
    SolveQuadratic(vx * vx + vy * vy - m_fActualSpeed * m_fActualSpeed, 2.0f * (vx * dx + vy * dy), dd, count, r1, r2);
    bool found = false;
    if (count >= 1 && r1 > 0.0f) {
      t = r1;
      found = true;
    }
    if (count >= 2 && r2 > 0.0f && (!found || r2 < t)) {
      t = r2;
      found = true;
    }
    if (!found) return;
  }
  const f32 mx = dx + t * vx, my = dy + t * vy;
  const u16 angle = tzRadiansToAngle(tzATan2f(my, mx));
  // The 16-bit subtraction wraps, so the cast gives the shorter signed turn: from 0xF000 to 0x1000
  // is 0x2000, 45 degrees, which is within the limit. A direction pointing farther from the ball
  // is left as the user set it.
  const s32 apart = static_cast<s16>(static_cast<u16>(angle - m_aDesiredFacingDirection));
  if (apart <= g_aBallSeekMaxDelta && apart >= -g_aBallSeekMaxDelta) {
    m_aDesiredFacingDirection = angle;
    m_aDesiredMovementDirection = angle;
  }
}

// ---- where a slide tackle aims -------------------------------------------------------------------------

f32 cFielder::DoFindBestSlideAttackTarget(tzVector3& v3PositionOut, tzVector3& v3VelocityOut) {
  // Returns the time to contact and writes the position and velocity to aim at. The position is
  // where the target is now, so the caller has to apply the lead itself.
  const cBall* ball = g_pBall;
  if (ball == nullptr) {
    v3PositionOut = m_v3Position;
    v3VelocityOut = tzVector3{};
    return 0.0f;
  }
  tzVector3 p = ball->m_v3Position;
  tzVector3 v = ball->m_v3Velocity;
  const cPlayer* owner = ball->GetOwner();
  if (owner != nullptr && owner->IsFielderType()) {
    const cFielder* carrier = static_cast<const cFielder*>(owner);
    // During a deke or a shoot-to-score the ball's own movement says little about where the
    // carrier goes, so it is treated as still. For the shoot-to-score the aim is the body instead
    // of the ball.
    if (carrier->m_eActionState == ACTION_DEKE) {
      v = tzVector3{};
    } else if (carrier->m_eActionState == ACTION_SHOOT_TO_SCORE) {
      v = tzVector3{};
      p = carrier->m_v3Position;
    }
  }
  const FielderTweaks* tweaks = static_cast<const FielderTweaks*>(m_pTweaks);
  const GameTweaks* game = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  f32 speed = tweaks != nullptr ? tweaks->fRunningTurboSpeed : 0.0f;
  if (m_ePowerup == POWER_UP_STAR || m_ePowerup == POWER_UP_MUSHROOM) {
    if (game != nullptr) speed *= m_ePowerup == POWER_UP_STAR ? game->fStarSpeed : game->fMushroomSpeed;
    speed *= gfSpeedAdjust;
  }
  const f32 r = tweaks != nullptr ? tweaks->fPhysCapsuleRadius : 0.0f;

  const f32 dx = p.x - m_v3Position.x, dy = p.y - m_v3Position.y;
  const f32 dd = dx * dx + dy * dy;
  bool found = false;
  f32 t = 0.0f;
  // Already within the capsule radius: contact is immediate and t stays 0.
  if (dd <= r * r) {
    found = true;
  } else {
    int count = 0;
    f32 r1 = 0.0f, r2 = 0.0f;
    // Contact comes when the distance equals the radius plus the run, |d + v t| = r + speed t. For
    // a still ball 10 away, radius 2 and speed 8, -64t² - 32t + 96 = 0 gives t = 1, and 2 + 8 =
    // 10. The smaller positive root wins.
    SolveQuadratic(v.x * v.x + v.y * v.y - speed * speed, -2.0f * (r * speed - (v.x * dx + v.y * dy)), dd - r * r,
                   count, r1, r2);
    if (count >= 1 && r1 > 0.0f) {
      t = r1;
      found = true;
    }
    if (count >= 2 && r2 > 0.0f && (!found || r2 < t)) {
      t = r2;
      found = true;
    }
  }
  const cPlayer* receiver = ball->m_pPassTarget;
  // The target cannot be caught at this speed. The aim falls back to the receiver, or the ball, as
  // it moves now, with the length of a whole slide as the time.
  if (!found) {
    v3PositionOut = receiver != nullptr ? receiver->m_v3Position : ball->m_v3Position;
    v3VelocityOut = receiver != nullptr ? receiver->m_v3Velocity : ball->m_v3Velocity;
    return game != nullptr ? game->fSlideAttackTimeToSlide + game->fSlideAttackTimeToDecelrate : 0.0f;
  }
  if (receiver != nullptr) {
    const f32 toIntercept = tzVecGroundDistance(ball->m_v3Position, ball->m_v3PassIntercept);
    // Ground the ball covers before contact. At 10 units per second and t 1 that is 10, so a pass
    // intercept 6 away is reached first. A ball above 0.5 in height is also left for the meeting
    // point.
    const f32 covered = std::sqrt(ball->m_v3Velocity.x * ball->m_v3Velocity.x + ball->m_v3Velocity.y * ball->m_v3Velocity.y) * t;
    if (toIntercept < covered || ball->m_v3Position.z > gfDoNotAttackLooseBallHeight) {
      // The receiver gets there first: aim at the meeting point.
      v3PositionOut = ball->m_v3PassIntercept;
      v3VelocityOut = tzVector3{};
      return 0.0f;
    }
  }
  v3PositionOut = p;
  v3VelocityOut = v;
  return t;
}
