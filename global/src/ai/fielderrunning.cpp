// The field player's running: entering the running actions, steering to a
// point (seek state, speed range, turbo requests), when to turbo without the
// ball, strafing and its classes, the reach of a slide tackle; and the
// locomotion clips of both running actions, the state machines keyed by the
// clip that plays, with their setters and the running blends.
#include <cmath>

#include "engine/global/src/math/polar.h"
#include "engine/global/src/math/solvers.h"
#include "engine/global/src/sanim/animretarget.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/headtracking.h"
#include "global/src/ai/net.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/markingscripts.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/team.h"
#include "global/src/audio/soundtypes.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

// Steering and animation meet in a few fields of the fielder: desired and actual speed, facing,
// movement direction and the last strafe class. SetDesiredSpeedAndDirectionToPosition turns a
// target into a heading and a speed and makes sure a running action is on. ShouldIStrafe may then
// turn the facing away from that heading, so it needs the movement direction set first. asmRunning
// and asmRunningWB take the playing clip's id as their state and move on through the setters,
// which start a clip and choose how the fielder moves with it. Waits inside a state are measured
// on the clip's remaining time.
f32 g_fUseTurboFarDistance = 10.0f;
// The entry score is higher than the exit score so that strafing does not flicker: at 0.6 a strafe
// in progress goes on, but a new one does not begin.
f32 g_fStrafeScoreIn = 0.75f;
f32 g_fStrafeScoreOut = 0.5f;
f32 g_fSlideAttackMaxHeight = 0.5f;
// Used by the slide tackle's reach as a further factor on the speed of a fielder with a star or a
// mushroom.
f32 gfSpeedAdjust = 1.5f;
// At this actual speed or above a fielder goes straight into the running blend; below it he needs
// a start clip.
f32 g_fRunUseStartSpeed = 2.0f;
// Up to this actual speed a fielder may stop or turn without a stop clip. It lies a little above
// the start speed, so from 2.0 to 2.25 both shortcuts are open.
f32 g_fRunUseStopSpeed = 2.25f;
// In units of 65536 to the full turn this is about 140 degrees; a smaller turn is steered through
// without stopping.
s32 g_nRunToHardStopDirectionDelta = 25500;
// About 55 degrees. A backward runner with a smaller gap between facing and desired facing stops
// first; with a larger one he turns straight into a run.
s32 g_nRunToStrafeBackwardsRunDirectionDelta = 10000;
f32 gfMaxDesiredSpeedForIdleWB = 1.0f;
// Seconds on the ball before a run with it may become a turbo run.
f32 g_fMinBallPossessionForTurboRun = 0.4f;
f32 gfHardStopImprovementSpeed = 1.33f;
f32 gfRunBackToFrontSpeedUp = 1.25f;
f32 g_fRunningSABSeek = 0.1f;
f32 g_fJoggingSABSeek = 0.1f;

namespace {

// A target is pulled this far inside the pitch's lines.
constexpr f32 kRunPitchInset = 0.2f;
// A fielder within this (squared, ground plane) of its target keeps its
// facing, and a target that moved less than this a second stands still.
constexpr f32 kRunOnTargetDistSq = 0.0001f;
constexpr f32 kRunTargetStillSpeed = 0.0001f;
// Above the running speed by more than this a fielder runs at turbo; at or
// below this desired speed it idles.
constexpr f32 kRunTurboMargin = 0.1f;
constexpr f32 kRunIdleSpeed = 0.1f;
// With the ball: the margins over the with-ball run speed for turbo and
// under the jog speed for a stop, and over the jog speed for the end of a
// wait for a clip.
constexpr f32 kRunWBTurboMargin = 0.15f;
constexpr f32 kRunWBStopMargin = 0.15f;
constexpr f32 kRunWBWaitMargin = 0.1f;
// Blend time of the running blends entered from a state and of the turbo
// blend.
constexpr f32 kRunBlendTime = 0.1f;
// Start clips by clock quadrant (entry 0 never starts).
constexpr int kRunStartAnims[4] = {ANIM_RUN_START_1200_TURN_0900, ANIM_RUN_START_1200_TURN_0900,
                                   ANIM_RUN_START_1200_TURN_0600, ANIM_RUN_START_1200_TURN_0300};
constexpr int kRunWBStartAnims[4] = {ANIM_RUN_START_WB_900, ANIM_RUN_START_WB_900, ANIM_RUN_START_WB_600,
                                     ANIM_RUN_START_WB_300};

// The cast is unchecked, so a fielder's m_pTweaks must hold FielderTweaks whenever it is set. Null
// passes through and is tested by the callers.
const FielderTweaks* RunTweaks(const cFielder* f) { return static_cast<const FielderTweaks*>(f->m_pTweaks); }

const GameTweaks* RunGameTweaks() { return g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr; }

f32 RunClamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

f32 RunDistSqXY(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The heading from one point to another on the ground.
u16 RunHeading(const tzVector3& from, const tzVector3& to) {
  tzPolar polar;
  tzCartesianToPolar(polar, to.x - from.x, to.y - from.y);
  return polar.a;
}

// The 16-bit difference is read as signed, which gives the shorter way round: from 0xFF00 to
// 0x0100 is +512, not -65024. Positive is a turn to the left, and an exact half turn comes out as
// -32768.
s32 RunAngleDelta(u16 to, u16 from) { return static_cast<s16>(static_cast<u16>(to - from)); }

// The seek ramp from lo to hi at d2 (1 when both ends meet).
f32 RunRamp(f32 d2, f32 lo, f32 hi) { return hi == lo ? 1.0f : RunClamp((d2 - lo) / (hi - lo), 0.0f, 1.0f); }

// The ground distance from a point to the net's location, its y moved toward
// the point's within half the net's width.
f32 RunDistanceToNet(const tzVector3& p, const cNet* net) {
  // The goal is treated as a line and not as a point: with the net at y 0 and half a width of 2, a
  // fielder at y 5 is measured to y 2 and one at y 1 straight across.
  tzVector3 at = net->m_v3NetLocation;
  const f32 half = 0.5f * cNet::m_fNetWidth;
  at.y = RunClamp(p.y, at.y - half, at.y + half);
  return std::sqrt(RunDistSqXY(p, at));
}

bool RunTimerZero(const Timer& t) { return t.m_uPackedTime == 0; }

bool RunIsWBStartClip(s32 anim) {
  return anim == ANIM_RUN_START_WB_300 || anim == ANIM_RUN_START_WB_900 || anim == ANIM_RUN_START_WB_600;
}

// The clip the blends' callbacks lean and speed up: a run of one of the
// running blends.
bool RunIsBlendedRun(s32 anim) { return anim == ANIM_RUN || anim == ANIM_RUN_WB || anim == ANIM_RUN_TURBO; }

// The jog-to-run weight: the actual speed between jogging and the top speed
// of the current run.
f32 RunJogWeight(const cFielder* f) {
  // With a jog of 3 and a top speed of 7, an actual speed of 5 gives 0.5. The clip id decides
  // whether the top is the speed with or without the ball.
  const FielderTweaks* t = RunTweaks(f);
  if (t == nullptr) return 0.0f;
  const f32 top = f->m_eAnimID == ANIM_RUN_WB ? t->fRunningWBSpeed : t->fRunningSpeed;
  const f32 span = top - t->fJoggingSpeed;
  // Equal jog and top speeds would divide by zero, so the weight becomes a plain step at the top
  // speed.
  if (span == 0.0f) return f->m_fActualSpeed >= top ? 1.0f : 0.0f;
  return RunClamp((f->m_fActualSpeed - t->fJoggingSpeed) / span, 0.0f, 1.0f);
}

}  // namespace

// ---- entering running -----------------------------------------------------------------------------

void cFielder::StartRunning() {
  // Steering calls this on each request, so a fielder already running in one of these ways is left
  // alone and his action is not restarted.
  switch (m_eActionState) {
    case ACTION_RUNNING:
    case ACTION_RUNNING_WB:
    case ACTION_RUNNING_WB_TURBO:
    case ACTION_RUNNING_WB_TURBO_TURN: return;
    default: break;
  }
  if (m_pBall == nullptr) {
    InitActionRunning();
    return;
  }
  // No clip is started here. asmRunningWB goes on from the clip that is playing, and its default
  // branch takes in clips from other actions.
  CleanUpAction();
  m_eActionState = ACTION_RUNNING_WB;
  mActionRunningWBVars.bWaitForAnimToFinish = false;
  mActionRunningVars.eLastStrafeDirection = STRAFE_IDLE;
  m_aActualMovementDirection = m_aActualFacingDirection;
}

void cFielder::InitActionRunning() {
  if (m_pHeadTrack != nullptr) m_pHeadTrack->m_bTrackOOI = true;
  // Coming from another action, the desired values are taken from the actual ones, so he neither
  // turns nor changes speed until something steers him. Callers with a speed of their own must set
  // it after this call.
  if (m_eActionState != ACTION_RUNNING) {
    mActionRunningVars.eLastStrafeDirection = STRAFE_IDLE;
    m_aActualMovementDirection = m_aActualFacingDirection;
    m_aDesiredFacingDirection = m_aActualFacingDirection;
    m_aDesiredMovementDirection = m_aActualMovementDirection;
    m_fDesiredSpeed = m_fActualSpeed;
    mActionRunningVars.bFirstCycleOfTurbo = false;
  }
  CleanUpAction();
  m_eActionState = ACTION_RUNNING;
}

// ---- steering -------------------------------------------------------------------------------------

void cFielder::SetDesiredSpeedAndDirectionToPosition(float dt, const tzVector3& target, eTurboRequest turbo,
                                                     float inScale, float outScale) {
  const FielderTweaks* t = RunTweaks(this);
  const GameTweaks* g = RunGameTweaks();
  // A bare field player has no tuning to steer by.
  if (t == nullptr) return;
  // The field position vector serves as the pitch's half length and half width, so the limits lie
  // evenly around the centre.
  const f32 halfLength = cField::mv3FieldPosition.x - kRunPitchInset;
  const f32 halfWidth = cField::mv3FieldPosition.y - kRunPitchInset;
  tzVector3 T = target;
  T.x = RunClamp(T.x, -halfLength, halfLength);
  T.y = RunClamp(T.y, -halfWidth, halfWidth);

  const f32 d2 = RunDistSqXY(T, m_v3Position);
  f32 vT = 0.0f;
  // Almost on the target the heading would jump with tiny differences, so the old one is kept and
  // the target counts as still.
  if (d2 > kRunOnTargetDistSq) {
    // The target's speed is how far it moved since the last call, over dt. m_v3DesiredPosition
    // still holds the previous clamped target here, which is why it is overwritten only at the
    // end. With a dt of zero the speed is 0.
    const f32 mx = T.x - m_v3DesiredPosition.x, my = T.y - m_v3DesiredPosition.y, mz = T.z - m_v3DesiredPosition.z;
    vT = dt > 0.0f ? std::sqrt(mx * mx + my * my + mz * mz) / dt : 0.0f;
    const u16 heading = RunHeading(m_v3Position, T);
    m_aDesiredFacingDirection = heading;
    m_aDesiredMovementDirection = heading;
  }

  // The seek state with its hysteresis, and the blend across its speed range.
  const f32 ai = g != nullptr ? inScale * g->fArrivalInRadius : 0.0f;
  const f32 ao = g != nullptr ? outScale * g->fArrivalOutRadius : 0.0f;
  const f32 ni = g != nullptr ? inScale * g->fNearSeekInRadius : 0.0f;
  const f32 no = g != nullptr ? outScale * g->fNearSeekOutRadius : 0.0f;
  const f32 Ai = ai * ai, Ao = ao * ao, Ni = ni * ni, No = no * no;
  f32 b = 0.0f;
  // The blend weight comes from the state on entry, while the speed range below is chosen by the
  // state after the switch.
  switch (m_ePositionSeekState) {
    case PSS_ARRIVED:
      // From rest he must get beyond the outer arrival radius before he seeks again, so small
      // moves of the target do not set him off.
      b = RunRamp(d2, 0.0f, Ao);
      if (d2 >= No)
        m_ePositionSeekState = PSS_FAR_SEEKING;
      else if (d2 >= Ao)
        m_ePositionSeekState = PSS_NEAR_SEEKING;
      break;
    case PSS_NEAR_SEEKING:
      // The weight runs over squared distances: with the inner arrival radius 1 and the outer near
      // radius 3, a distance of 2 gives (4 - 1) / (9 - 1) = 0.375.
      b = RunRamp(d2, Ai, No);
      if (d2 >= No)
        m_ePositionSeekState = PSS_FAR_SEEKING;
      else if (d2 <= Ai)
        m_ePositionSeekState = PSS_ARRIVED;
      break;
    case PSS_FAR_SEEKING:
      b = RunRamp(d2, Ni, No);
      if (d2 < Ni)
        m_ePositionSeekState = PSS_NEAR_SEEKING;
      else if (d2 < Ai)
        m_ePositionSeekState = PSS_ARRIVED;
      break;
  }

  const bool withBall = m_pBall != nullptr;
  // Both ends stay 0 in the arrived state, so without a turbo request he comes to a stop. Near
  // seeking spans jog to run: 3 to 7 with a weight of 0.375 gives 4.5.
  f32 lo = 0.0f, hi = 0.0f;
  if (m_ePositionSeekState == PSS_NEAR_SEEKING) {
    lo = t->fJoggingSpeed;
    hi = withBall ? t->fRunningWBSpeed : t->fRunningSpeed;
  } else if (m_ePositionSeekState == PSS_FAR_SEEKING) {
    lo = withBall ? t->fRunningWBSpeed : t->fRunningSpeed;
    hi = withBall ? t->fRunningWBTurboSpeedLevel1 : t->fRunningTurboSpeed;
  }
  switch (turbo) {
    case TR_FORCED_OFF: {
      const f32 cap = withBall ? t->fRunningWBSpeed : t->fRunningSpeed;
      // Capping the upper end is enough: in far seeking the lower end already is the plain running
      // speed, so the range closes to that one speed.
      if (hi > cap) hi = cap;
      break;
    }
    case TR_MOVING_TARGET:
      // A target that stands still gets the ordinary speed range; a moving one is treated like a
      // forced turbo.
      if (!(vT > kRunTargetStillSpeed)) break;
      [[fallthrough]];
    case TR_FORCED_ON: lo = withBall ? t->fRunningWBTurboSpeedLevel1 : t->fRunningTurboSpeed; break;
    case TR_FAR_DISTANCE: break;
  }

  // This comes before the speed is stored, because entering the running action sets the desired
  // speed to the actual one.
  StartRunning();
  m_fDesiredSpeed = lo + b * (hi - lo);
  m_v3DesiredPosition = T;
  // The cached distance belonged to the old target. The mark makes ShouldITurboWithoutBall measure
  // again when it next needs it.
  m_fDistanceToDesiredPosition = FIELDER_DISTANCE_NOT_COMPUTED;
}

bool cFielder::ShouldITurboWithoutBall() {
  const FielderTweaks* t = RunTweaks(this);
  if (t == nullptr) return false;
  const cFielder* mark = m_pMark;
  // The mark matters only while the team is not attacking. He sprints when the mark wants more
  // than running speed, or when the mark is nearer the net he attacks than this fielder is to his
  // own.
  if (mark != nullptr && m_pTeam != nullptr && m_pTeam->mpCurrentSituation != SITUATION_OFFENSE) {
    if (mark->m_fDesiredSpeed > t->fRunningSpeed) return true;
    const cNet* attacked = mark->m_pTeam != nullptr ? mark->m_pTeam->GetOtherNet() : nullptr;
    const cNet* own = m_pTeam->m_pNet;
    if (attacked != nullptr && own != nullptr &&
        RunDistanceToNet(mark->m_v3Position, attacked) < RunDistanceToNet(m_v3Position, own))
      return true;
  }
  // The distance is measured once for each steering call and then reused, so this question also
  // writes to the fielder.
  if (m_fDistanceToDesiredPosition == FIELDER_DISTANCE_NOT_COMPUTED)
    m_fDistanceToDesiredPosition = std::sqrt(RunDistSqXY(m_v3DesiredPosition, m_v3Position));
  return m_fDistanceToDesiredPosition > g_fUseTurboFarDistance;
}

// ---- strafing -------------------------------------------------------------------------------------

bool cFielder::ShouldIStrafe() {
  // The facing starts as the movement direction and is written back whatever the answer, so the
  // call sets the desired facing even when it returns false.
  u16 F = m_aDesiredMovementDirection;
  const s32 clip = m_eAnimID;
  const bool turboClip =
      m_pBall != nullptr
          ? (clip == ANIM_RUN_WB_TURBO || clip == ANIM_RUN_WB_TURBO_2 || clip == ANIM_RUN_WB_TURBO_3 ||
             clip == ANIM_RUN_WB_TURBO_TURN_300 || clip == ANIM_RUN_WB_TURBO_TURN_900 ||
             clip == ANIM_RUN_WB_TURBO_TURN_600)
          : (clip == ANIM_RUN_TURBO || clip == ANIM_RUN_RIGHT_TURBO || clip == ANIM_RUN_LEFT_TURBO);
  // In a turbo clip he faces where he runs and the scores are not asked for.
  if (!turboClip) {
    f32 sB = Fuzzy::ShouldIStrafeBall(this).mData.f;
    f32 sM = Fuzzy::ShouldIStrafeMark(this).mData.f;
    const f32 s = sB + sM;
    // A player steered by a pad looks only at the ball.
    if (GetGlobalPad() != nullptr) {
      // The mark's score moves over to the ball, so it still counts toward the threshold but no
      // longer draws the look: 0.4 and 0.4 make 0.8, enough to begin strafing while facing the
      // ball alone.
      sB = s;
      sM = 0.0f;
    }
    const eStrafeDirection last = mActionRunningVars.eLastStrafeDirection;
    const bool strafing = last == STRAFE_RIGHT || last == STRAFE_LEFT || last == STRAFE_BACK;
    const f32 threshold = strafing ? g_fStrafeScoreOut : g_fStrafeScoreIn;
    if (s > threshold) {
      // The look point is the mean of ball and mark weighted by score: 0.6 and 0.2 give weights of
      // 0.75 and 0.25. The sum is above the threshold here, which with the set values also keeps
      // the division from zero.
      tzVector3 look = {};
      if (g_pBall != nullptr) {
        for (int k = 0; k < 3; ++k) look.e[k] += sB / s * g_pBall->m_v3Position.e[k];
      }
      if (m_pMark != nullptr) {
        for (int k = 0; k < 3; ++k) look.e[k] += sM / s * m_pMark->m_v3Position.e[k];
      }
      F = RunHeading(m_v3Position, look);
    }
    // If the look differs too little from the course to be a strafe, he faces straight ahead. At
    // idle speed the class is not forward, so a standing fielder keeps looking at the point.
    if (CalculateStrafeDirection(F, m_aDesiredMovementDirection) == STRAFE_FORWARD) F = m_aDesiredMovementDirection;
  }
  m_aDesiredFacingDirection = F;
  return F != m_aDesiredMovementDirection;
}

// The class comes from the signed angle of the movement against the facing, after speed has had
// its say. asmRunning stores the result, and the stored value chooses the limits for the next
// call.
eStrafeDirection cFielder::CalculateStrafeDirection(unsigned short facing, unsigned short movement) {
  const GameTweaks* g = RunGameTweaks();
  const FielderTweaks* t = RunTweaks(this);
  if (t == nullptr) return STRAFE_IDLE;
  const s32 d = RunAngleDelta(movement, facing);
  const eStrafeDirection last = mActionRunningVars.eLastStrafeDirection;
  // Only a sideways strafe uses the outgoing limits; running backward is judged by the incoming
  // ones.
  const bool holding = last == STRAFE_RIGHT || last == STRAFE_LEFT;
  s32 A = 0, B = 0;
  if (g != nullptr) {
    A = holding ? g->nStrafeToRunOutDirectionDelta : g->nStrafeToRunInDirectionDelta;
    B = holding ? g->nBackwardsToStrafeRunOutDirectionDelta : g->nBackwardsToStrafeRunInDirectionDelta;
  }
  if (m_fDesiredSpeed <= kRunIdleSpeed) return STRAFE_IDLE;
  // At turbo speed he runs forward whatever the angle, unless the swap-facing timer is still
  // running.
  if (m_fDesiredSpeed > t->fRunningSpeed + kRunTurboMargin && RunTimerZero(m_tSwapFacingTimer)) return STRAFE_FORWARD;
  if ((d < 0 ? -d : d) < A) return STRAFE_FORWARD;
  // Small angles are gone by now, so the sign picks the side. With A at 0x1000 and B at 0x5000,
  // -0x2000 is right, 0x2000 is left and 0x6000 is back.
  if (-B < d && d <= A) return STRAFE_RIGHT;
  if (A <= d && d < B) return STRAFE_LEFT;
  return STRAFE_BACK;
}

// ---- the reach of a slide tackle ------------------------------------------------------------------

bool cFielder::CanISlideAttack(const tzVector3& targetPosition, const tzVector3& targetVelocity, float* time) {
  // A slide in progress cannot start another, and a target above the height limit is out of a
  // sliding body's reach.
  if (m_eActionState == ACTION_SLIDE_ATTACK) return false;
  if (targetPosition.z > g_fSlideAttackMaxHeight) return false;
  const FielderTweaks* t = RunTweaks(this);
  const GameTweaks* g = RunGameTweaks();
  if (t == nullptr || g == nullptr) return false;
  // A negative reach means that no meeting time was found, as for a target outside the slide
  // radius.
  f32 reach = -1.0f;
  if (RunDistSqXY(targetPosition, m_v3Position) < g->fSlideAttackRadius * g->fSlideAttackRadius) {
    // The reach assumes full turbo speed from the start, raised by the power-up's own factor and
    // then by gfSpeedAdjust.
    f32 v = t->fRunningTurboSpeed;
    const bool star = m_ePowerup == POWER_UP_STAR, mushroom = m_ePowerup == POWER_UP_MUSHROOM;
    if (v >= 0.0f) {
      if (star)
        v *= g->fStarSpeed;
      else if (mushroom)
        v *= g->fMushroomSpeed;
    }
    if (star || mushroom) v *= gfSpeedAdjust;
    const f32 r = t->fPhysCapsuleRadius;
    const f32 dx = targetPosition.x - m_v3Position.x, dy = targetPosition.y - m_v3Position.y;
    const f32 vx = targetVelocity.x, vy = targetVelocity.y;
    const f32 dd = dx * dx + dy * dy;
    if (dd <= r * r) {
      reach = 0.0f;
    } else {
      int count = 0;
      f32 r1 = 0.0f, r2 = 0.0f;
      // Solves for the time at which the target's distance equals the capsule radius plus the
      // distance run, |D + V t| = r + v t, squared and gathered by powers of t. For a still target
      // 5 away with r = 1 and v = 4 the roots are 1 and -1.5, and indeed 1 + 4 * 1 = 5.
      SolveQuadratic(vx * vx + vy * vy - v * v, 2.0f * (dx * vx + dy * vy - r * v), dd - r * r, count, r1, r2);
      if (count >= 1 && r1 > 0.0f) reach = r1;
      // The earlier of the positive roots is the first meeting; negative ones lie in the past.
      if (count >= 2 && r2 > 0.0f && (reach < 0.0f || r2 < reach)) reach = r2;
    }
  }
  // The meeting has to fall within the sliding and slowing phases of the tackle. The time is
  // written only on success, and the caller may pass null.
  const bool reached = reach > 0.0f && reach <= g->fSlideAttackTimeToSlide + g->fSlideAttackTimeToDecelrate;
  if (reached && time != nullptr) *time = reach;
  return reached;
}

// ---- the common steps of the clip states ---------------------------------------------------------

namespace {

// The playing clip has no more time left than the blend into clip `next`
// needs.
bool RunClipNearEnd(const cFielder* f, int next) {
  // Seconds left are compared with a share of the next clip's blend time, so the moment of leaving
  // a state depends on where it leads: a blend of 0.2 s with a share of 0.5 lets go 0.1 s before
  // the end. No clip counts as ended.
  const cPN_SAnimController* c = f->m_pCurrentAnimController;
  if (c == nullptr || c->m_pSAnim == nullptr) return true;
  const AnimProperties* rows = f->m_pAnimInventory != nullptr && f->m_pAnimInventory->m_pAnimProperties != nullptr
                                   ? f->m_pAnimInventory->m_pAnimProperties
                                   : GLOBALAnimProperties;
  const f32 left = (1.0f - c->m_fTime) * static_cast<f32>(c->m_pSAnim->GetNumKeys()) / FIELDER_KEYS_PER_SECOND;
  return left <= g_fCrossBlendPercent * rows[next].blendAmount;
}

// The playing clip plays once and is over.
bool RunClipFinished(const cFielder* f) {
  const cPN_SAnimController* c = f->m_pCurrentAnimController;
  if (c == nullptr) return true;
  // Only a clip that holds its last pose can finish; a looping one never does, so states that wait
  // on this need a clip that plays once.
  return c->m_ePlayMode == PM_HOLD && c->m_fTime == 1.0f;
}

// The turn still to make from the actual facing to the desired one.
s32 RunFacingGap(const cFielder* f) {
  const s32 d = RunAngleDelta(f->m_aDesiredFacingDirection, f->m_aActualFacingDirection);
  return d < 0 ? -d : d;
}

bool RunSmallTurn(const cFielder* f) { return RunFacingGap(f) < g_nRunToHardStopDirectionDelta; }

// The clock quadrant of the desired facing from the actual one: 0 ahead, 1
// left, 2 behind, 3 right.
int RunFacingQuadrant(const cFielder* f) {
  // Adding an eighth of a turn centres each quadrant on its direction, and the shift divides by a
  // quarter turn. A turn of 0x4000 gives 0x6000 >> 14 = 1, and -0x4000 gives -1, which the mask
  // turns into 3.
  const s32 d = RunAngleDelta(f->m_aDesiredFacingDirection, f->m_aActualFacingDirection);
  return ((d + 0x2000) >> 14) & 3;
}

}  // namespace

namespace {

// The clip's root moves the player from its present time to its end.
void RunFromAnim(cFielder* f) {
  // Call this after the clip has started, as the begin time is read from the new controller. The
  // turn and move adjustments are cleared, so a caller that wants one sets it afterwards.
  f->m_eMovementState = MOVEMENT_FROM_ANIM;
  f->m_nAnimTurnAdjust = 0;
  f->m_v3AnimMoveAdjust = tzVector3{};
  f->m_fAnimAdjustBeginTime = f->m_pCurrentAnimController != nullptr ? f->m_pCurrentAnimController->m_fTime : 0.0f;
  f->m_fAnimAdjustEndTime = 1.0f;
  f->m_bFromAnimBlended = false;
}

enum eRunPreset { RUN_PRESET_RUN, RUN_PRESET_STRAFE, RUN_PRESET_TURBO, RUN_PRESET_WB };

// A preset joins the way of moving with its turn, acceleration and braking values. The setters of
// steered clips end with one, so values from the clip before do not linger. Without tuning nothing
// changes.
void RunPreset(cFielder* f, eRunPreset preset) {
  const FielderTweaks* t = RunTweaks(f);
  if (t == nullptr) return;
  switch (preset) {
    case RUN_PRESET_RUN:
      f->SetMovementState(MOVEMENT_RUNNING, t->fRunningDirectionSeekSpeed, t->fRunningDirectionSeekFalloff);
      f->m_fAccel = t->fRunningAccel;
      f->m_fDecel = t->fRunningDecel;
      break;
    case RUN_PRESET_STRAFE:
      f->SetMovementState(MOVEMENT_STRAFING, t->fRunningStrafeDirectionSeekSpeed,
                          t->fRunningStrafeDirectionSeekFalloff);
      f->m_fAccel = t->fRunningStrafeAccel;
      f->m_fDecel = t->fRunningStrafeDecel;
      break;
    case RUN_PRESET_TURBO:
      f->SetMovementState(MOVEMENT_RUNNING, t->fRunningTurboDirectionSeekSpeed, t->fRunningTurboDirectionSeekFalloff);
      f->m_fAccel = t->fRunningTurboAccel;
      f->m_fDecel = t->fRunningTurboDecel;
      break;
    case RUN_PRESET_WB:
      f->SetMovementState(MOVEMENT_RUNNING, t->fRunningWBDirectionSeekSpeed, t->fRunningWBDirectionSeekFalloff);
      f->m_fAccel = t->fRunningWBAccel;
      f->m_fDecel = t->fRunningWBDecel;
      break;
  }
}

void RunPlaybackScale(cFielder* f, f32 scale) {
  // The scale belongs to the present controller, so it has to be set after the clip is started and
  // does not carry over to the next one.
  if (f->m_pCurrentAnimController != nullptr) f->m_pCurrentAnimController->m_fPlaybackSpeedScale = scale;
}

void RunIdleWB(cFielder* f) {
  f->StartActionAnim(ANIM_IDLE_WB);
  RunPreset(f, RUN_PRESET_WB);
}

void RunStopWB(cFielder* f) {
  f->StartActionAnim(ANIM_RUN_WB_STOP);
  RunFromAnim(f);
}

// A clip whose root motion moves the player.
void RunFromAnimClip(cFielder* f, int anim) {
  f->StartActionAnim(anim);
  RunFromAnim(f);
}

}  // namespace

// ---- the clip setters -----------------------------------------------------------------------------

void cFielder::SetIdleAnimState() {
  StartActionAnim(ANIM_IDLE);
  RunPreset(this, RUN_PRESET_RUN);
}

// On top of the plain idle, this drops the speed to zero at once and takes over the wanted
// movement direction, so no sideways drift is left from the strafe.
void cFielder::SetIdleStrafeAnimState() {
  StartActionAnim(ANIM_IDLE);
  RunPreset(this, RUN_PRESET_RUN);
  m_fActualSpeed = 0.0f;
  m_aActualMovementDirection = m_aDesiredMovementDirection;
}

void cFielder::SetStrafeRightAnimState() {
  StartActionAnim(ANIM_RUN_STRAFE_RIGHT);
  RunPreset(this, RUN_PRESET_STRAFE);
  // The movement direction jumps to the wanted one. A strafe moves apart from the facing, so the
  // old course must not carry into the new clip.
  m_aActualMovementDirection = m_aDesiredMovementDirection;
}

void cFielder::SetStrafeLeftAnimState() {
  StartActionAnim(ANIM_RUN_STRAFE_LEFT);
  RunPreset(this, RUN_PRESET_STRAFE);
  m_aActualMovementDirection = m_aDesiredMovementDirection;
}

void cFielder::SetRunBackwardsAnimState() {
  StartActionAnim(ANIM_RUN_BACKWARDS);
  RunPreset(this, RUN_PRESET_STRAFE);
  m_aActualMovementDirection = m_aDesiredMovementDirection;
}

void cFielder::SetStopAnimState() {
  RunFromAnimClip(this, ANIM_RUN_STOP);
  // The zero holds only until the next steering call sets a speed again.
  m_fDesiredSpeed = 0.0f;
}

void cFielder::SetBackRunningStopAnimState() {
  RunFromAnimClip(this, ANIM_RUN_STRAFE_BACK_STOP);
  m_aActualMovementDirection = m_aDesiredMovementDirection;
}

void cFielder::SetBackRunningStopStartAnimState() {
  RunFromAnimClip(this, ANIM_RUN_STRAFE_BACK_2_FRONT_START);
  m_aActualMovementDirection = m_aDesiredMovementDirection;
}

void cFielder::SetBackRunningStopRecoverAnimState() {
  RunFromAnimClip(this, ANIM_RUN_STRAFE_BACK_2_FRONT_RECOVER);
  m_aActualMovementDirection = m_aDesiredMovementDirection;
}

void cFielder::SetBackRunningToRunAnimState() {
  RunFromAnimClip(this, ANIM_RUN_BACK_RUN_2_RUN);
  m_aActualMovementDirection = m_aDesiredMovementDirection;
  // The same speed-up serves both turns, from backward to forward and from forward to backward.
  RunPlaybackScale(this, gfRunBackToFrontSpeedUp);
}

void cFielder::SetRunToBackRunningAnimState() {
  RunFromAnimClip(this, ANIM_RUN_FRONT_2_BACK);
  m_aActualMovementDirection = m_aDesiredMovementDirection;
  RunPlaybackScale(this, gfRunBackToFrontSpeedUp);
}

void cFielder::SetHardStopAnimState() {
  // Having the ball at this moment picks the clip. asmRunning handles the clips without the ball
  // and asmRunningWB those with it, so the two sets must not be mixed.
  RunFromAnimClip(this, m_pBall != nullptr ? ANIM_HARD_STOP_WB : ANIM_HARD_STOP);
  EmitDust(this, "stop");
  // Set after the clip starts, so that it acts on the hard stop and not on the run being left.
  RunPlaybackScale(this, gfHardStopImprovementSpeed);
}

void cFielder::SetHardStopTurnAnimState() {
  RunFromAnimClip(this, m_pBall != nullptr ? ANIM_HARD_STOP_TURN_WB : ANIM_HARD_STOP_TURN);
  RunPlaybackScale(this, gfHardStopImprovementSpeed);
}

void cFielder::SetHardStopRecoverAnimState() {
  RunFromAnimClip(this, m_pBall != nullptr ? ANIM_HARD_STOP_RECOVER_WB : ANIM_HARD_STOP_RECOVER);
  RunPlaybackScale(this, gfHardStopImprovementSpeed);
}

// ---- the running blends ---------------------------------------------------------------------------

namespace {

// The running blend of a jog clip against three leaning runs (right, ahead,
// left), the runs played in step with the jog; returns the blend's root and
// the ahead run's controller through pRun.  A bare field player (no clips)
// builds none.
cPoseNode* RunBuildRunningBlend(cFielder* f, int jogAnim, const int (&runs)[3], cPN_SAnimController** pRun) {
  // The callbacks get the fielder as a plain number and cast it back, so he must outlive the tree.
  // The nodes are made with new, and the root goes to the caller to be put into the AI layer.
  const std::uintptr_t self = reinterpret_cast<std::uintptr_t>(f);
  cPN_SAnimController* jog = f->NewAnimController(jogAnim, false, false, nullptr, 0);
  jog->m_funcSychronizedWeightCallback = &cFielder::JogRunSynchronizedWeightCallback;
  jog->m_nSynchronizedWeightCallbackParam = self;
  cPN_SingleAxisBlender* lean = new cPN_SingleAxisBlender(3, &cFielder::RunningSABcallback, self, g_fRunningSABSeek);
  // The runs hang in a chain from the jog, each pointing to the next, so the steps stay together
  // while the weights shift. A break in the chain would leave the later clips out of step.
  cPN_SAnimController* previous = jog;
  for (int i = 0; i < 3; ++i) {
    cPN_SAnimController* c = f->NewAnimController(runs[i], false, false, nullptr, 0);
    lean->SetChild(i, c);
    c->m_bIsSynchronized = 1;
    previous->m_pSynchronizedController = c;
    previous = c;
    // The ahead run is handed out because the clip-time tests need one controller to stand for the
    // whole blend.
    if (i == 1) *pRun = c;
  }
  cPN_SingleAxisBlender* jogRun = new cPN_SingleAxisBlender(2, &cFielder::JogRunSABcallback, self, g_fJoggingSABSeek);
  // The order of the children fixes the meaning of the weight: RunJogWeight gives 0 at jogging
  // speed for the jog and 1 at full speed for the leaning runs.
  jogRun->SetChild(0, jog);
  jogRun->SetChild(1, lean);
  return jogRun;
}

}  // namespace

void cFielder::SetRunningAnimState(float blendTime) {
  if (m_pAnimInventory != nullptr && m_pAILayer != nullptr) {
    static constexpr int kRuns[3] = {ANIM_RUN_RIGHT, ANIM_RUN, ANIM_RUN_LEFT};
    cPN_SAnimController* run = nullptr;
    cPoseNode* tree = RunBuildRunningBlend(this, ANIM_JOG, kRuns, &run);
    // Several clips play, but the state machine sees one id. The same id also tells the blend
    // callbacks that they may go on changing weights.
    SetAnimID(ANIM_RUN);
    m_pCurrentAnimController = run;
    InsertAILayerNode(tree, blendTime);
  } else {
    // Without clips the id alone moves on, so the state machine still works for a fielder who has
    // nothing to animate.
    SetAnimID(ANIM_RUN);
  }
  RunPreset(this, RUN_PRESET_RUN);
}

void cFielder::SetRunningWBAnimState(float blendTime) {
  if (m_pAnimInventory != nullptr && m_pAILayer != nullptr) {
    static constexpr int kRuns[3] = {ANIM_RUN_RIGHT_WB, ANIM_RUN_WB, ANIM_RUN_LEFT_WB};
    cPN_SAnimController* run = nullptr;
    cPoseNode* tree = RunBuildRunningBlend(this, ANIM_JOG_WB, kRuns, &run);
    // The id with the ball also makes RunJogWeight measure against the with-ball running speed.
    SetAnimID(ANIM_RUN_WB);
    m_pCurrentAnimController = run;
    InsertAILayerNode(tree, blendTime);
  } else {
    SetAnimID(ANIM_RUN_WB);
  }
  RunPreset(this, RUN_PRESET_WB);
}

void cFielder::SetRunningTurboAnimState() {
  if (m_pAnimInventory != nullptr && m_pAILayer != nullptr) {
    const std::uintptr_t self = reinterpret_cast<std::uintptr_t>(this);
    static constexpr int kRuns[3] = {ANIM_RUN_RIGHT_TURBO, ANIM_RUN_TURBO, ANIM_RUN_LEFT_TURBO};
    // Turbo has no jog to blend from, so the lean blender is the root itself and its runs are not
    // linked to a leading clip.
    cPN_SingleAxisBlender* lean = new cPN_SingleAxisBlender(3, &cFielder::RunningSABcallback, self, g_fRunningSABSeek);
    cPN_SAnimController* run = nullptr;
    for (int i = 0; i < 3; ++i) {
      cPN_SAnimController* c = NewAnimController(kRuns[i], false, false, nullptr, 0);
      lean->SetChild(i, c);
      if (i == 1) run = c;
    }
    SetAnimID(ANIM_RUN_TURBO);
    m_pCurrentAnimController = run;
    InsertAILayerNode(lean, kRunBlendTime);
  } else {
    SetAnimID(ANIM_RUN_TURBO);
  }
  RunPreset(this, RUN_PRESET_TURBO);
  EmitTurbo(this, "footy_burst");
  // asmRunning will not drop back to the ordinary run until this is cleared near the end of the
  // clip, so a short burst still plays out.
  mActionRunningVars.bFirstCycleOfTurbo = true;
}

void cFielder::RunningSABcallback(std::uintptr_t nFielder, cPN_SingleAxisBlender* pBlender) {
  const cFielder* f = reinterpret_cast<const cFielder*>(nFielder);
  // Once another clip has taken over, this tree may still be fading out. Freezing the weight at
  // its smoothed value keeps the old pose from swaying meanwhile.
  if (!RunIsBlendedRun(f->m_eAnimID)) {
    pBlender->m_fDesiredWeight = pBlender->m_fSmoothedWeight;
    return;
  }
  // A lean from -1 to 1 becomes a weight from 0 to 1, with 0.5 on the ahead run in the middle. For
  // a mirrored clip left and right trade places, so 0.8 becomes 0.2.
  const f32 w = 0.5f + 0.5f * f->m_fLeanAmount;
  const bool mirrored = f->m_pCurrentAnimController != nullptr && f->m_pCurrentAnimController->m_bMirror;
  pBlender->m_fDesiredWeight = mirrored ? 1.0f - w : w;
}

void cFielder::JogRunSABcallback(std::uintptr_t nFielder, cPN_SingleAxisBlender* pBlender) {
  const cFielder* f = reinterpret_cast<const cFielder*>(nFielder);
  // The jog share is frozen in the same way, or the pose fading out would follow the speed of the
  // next clip.
  if (!RunIsBlendedRun(f->m_eAnimID)) {
    pBlender->m_fDesiredWeight = pBlender->m_fSmoothedWeight;
    return;
  }
  pBlender->m_fDesiredWeight = RunJogWeight(f);
}

void cFielder::JogRunSynchronizedWeightCallback(std::uintptr_t nFielder, cPN_SAnimController* pController) {
  const cFielder* f = reinterpret_cast<const cFielder*>(nFielder);
  // The jog leads its runs at full weight; only the green shell's value of the
  // power-up field hands the lead over by speed.
  pController->m_fSynchronizedWeight = f->m_ePowerup == POWER_UP_GREEN_SHELL ? RunJogWeight(f) : 1.0f;
}

// ---- starts and the wind-up -----------------------------------------------------------------------

namespace {

// The turn clip `anim` makes from its start to its end, through the
// character's retargeting when it has one.
u16 RunClipTurn(const cFielder* f, int anim) {
  // With no inventory or clip the turn counts as zero, and RunStartClip then has the whole turn to
  // make up by adjustment.
  if (f->m_pAnimInventory == nullptr) return 0;
  cSAnim* clip = f->m_pAnimInventory->GetAnim(anim);
  if (clip == nullptr) return 0;
  const AnimProperties& row = f->m_pAnimInventory->m_pAnimProperties[anim];
  const AnimRetarget* retarget =
      f->m_pAnimRetargetList != nullptr ? f->m_pAnimRetargetList->GetAnimRetargetWithSignature(*clip) : nullptr;
  // A throwaway controller reads the turn. Setting its times to 0 and 1 makes the root rotation
  // span the whole clip without touching the one that is playing.
  cPN_SAnimController probe(clip, retarget, row.playMode, nullptr, 0, row.mirror != 0);
  probe.m_fPrevTime = 0.0f;
  probe.m_fTime = 1.0f;
  u16 turn = 0;
  probe.GetRootRot(turn);
  return turn;
}

}  // namespace

namespace {

void RunStartClip(cFielder* f, int anim) {
  f->StartActionAnim(anim);
  const u16 turn = RunClipTurn(f, anim);
  RunFromAnim(f);
  // The clip turns by a fixed amount, and the rest is added as an adjustment: for a wanted turn of
  // 0x5000 a clip turning 0x4000 leaves 0x1000. This stands after RunFromAnim, which clears the
  // field.
  f->m_nAnimTurnAdjust =
      static_cast<s16>(static_cast<u16>(f->m_aDesiredFacingDirection - (f->m_aActualFacingDirection + turn)));
}

}  // namespace

void cFielder::SetStartAnimState(int quadrant) {
  // A caller passes -1 to have the quadrant worked out from the desired facing, or a quadrant it
  // already knows. Straight ahead needs no turning clip and goes into the running blend.
  if (quadrant == -1) quadrant = RunFacingQuadrant(this);
  if (quadrant == 0) {
    SetRunningAnimState(kRunBlendTime);
    return;
  }
  RunStartClip(this, kRunStartAnims[quadrant & 3]);
}

void cFielder::SetStartWBAnimState() {
  const int quadrant = RunFacingQuadrant(this);
  if (quadrant == 0) {
    SetRunningWBAnimState(kRunBlendTime);
    return;
  }
  RunStartClip(this, kRunWBStartAnims[quadrant]);
}

void cFielder::SetWindupWBAnimState() {
  const FielderTweaks* t = RunTweaks(this);
  const cNet* net = m_pTeam != nullptr ? m_pTeam->GetOtherNet() : nullptr;
  // Without a net to aim at, his own facing stands in; the difference is then zero and the plain
  // wind-up clip is taken.
  const u16 toNet = net != nullptr ? RunHeading(m_v3Position, net->m_v3NetLocation) : m_aActualFacingDirection;
  // A negative difference means the net lies to his right, and that side uses the clip named for
  // the left.
  StartActionAnim(RunAngleDelta(toNet, m_aActualFacingDirection) < 0 ? ANIM_WINDUP_WB_LEFT : ANIM_WINDUP_WB);
  m_fDesiredSpeed = 0.0f;
  // The mover does not turn him in this state; RunTurnToNet does it on each update. With no
  // acceleration he only slows down, at the wind-up's own rate.
  m_eMovementState = MOVEMENT_RUNNING_NO_TURN;
  m_fAccel = 0.0f;
  m_fDecel = t != nullptr ? t->fShotWindupDecel : 0.0f;
  // Raise may give back no event data, so the shooter is filled in only when it does.
  if (ShotAtGoalData* d = GameEvents::Raise<ShotAtGoalData>(GE_SHOT_WINDUP)) d->pShooter = this;
  g_pCharacterTriggerAudio->PlayChar(this, Audio::CHARSFX_SHOT_WINDUP, PHYSOBJ, nullptr);
  g_pCharacterTriggerAudio->PlayChar(this, Audio::CHARSFX_EFFORTS_SHOT_WINDUP, PHYSOBJ, nullptr);
}

namespace {

// The wind-up's turn toward the net it attacks.
void RunTurnToNet(cFielder* f, float dt) {
  const FielderTweaks* t = RunTweaks(f);
  const cNet* net = f->m_pTeam != nullptr ? f->m_pTeam->GetOtherNet() : nullptr;
  // Without tuning or a net he keeps his facing while the wind-up plays.
  if (t == nullptr || net == nullptr) return;
  f->m_aDesiredFacingDirection = RunHeading(f->m_v3Position, net->m_v3NetLocation);
  const s32 d = RunAngleDelta(f->m_aDesiredFacingDirection, f->m_aActualFacingDirection);
  const f32 S = t->fShotWindupDirectionSeekSpeed, F = t->fShotWindupDirectionSeekFalloff;
  // A turn speed of 0 (or less) does not turn.
  if (d == 0 || !(S > 0.0f)) return;
  const f32 ad = static_cast<f32>(d < 0 ? -d : d);
  f32 step = 0.0f;
  if (ad >= F) {
    // Outside the falloff the turn has a constant rate: a seek speed of 10000 and a dt of 0.02
    // give 200 angle units.
    step = std::trunc(dt * S);
  } else {
    // Inside the falloff the turn eases out. The gap left is k / (dt + k / ad), so it shrinks
    // without passing the target. With F = 100, S = 1000, a gap of 50 and a dt of 0.1, k is 10,
    // about 33 remain and the step is 16.
    const f32 k = F * F / S;
    step = std::trunc(ad - k / (dt + k / ad));
  }
  const u16 old = f->m_aActualFacingDirection;
  u16 next = f->m_aDesiredFacingDirection;
  // A step larger than the gap would overshoot, so he then takes the wanted facing exactly.
  if (ad >= step) {
    const s32 s = static_cast<s32>(step);
    next = static_cast<u16>(old + (d < 0 ? -s : s));
  }
  f->m_aPrevFacingDirection = old;
  f->m_aActualFacingDirection = next;
  if (f->m_pPhysicsCharacter != nullptr) f->m_pPhysicsCharacter->SetFacingDirection(next);
}

}  // namespace

// ---- the clip state machines ----------------------------------------------------------------------

void cFielder::asmRunning() {
  const FielderTweaks* t = RunTweaks(this);
  // A bare field player has no tuning to run by.
  if (t == nullptr) return;
  const eStrafeDirection S = CalculateStrafeDirection(m_aDesiredFacingDirection, m_aDesiredMovementDirection);
  // Stored on each update, this is what gives the next classification its wider or narrower
  // limits.
  mActionRunningVars.eLastStrafeDirection = S;
  const f32 jog = t->fJoggingSpeed, run = t->fRunningSpeed;

  // The forward turn of a run: turbo with a small turn, a start clip or a
  // hard stop with a large one.
  auto runForward = [&](bool allowTurbo) {
    // Only a large turn breaks the run. A slow fielder then uses a start clip; a fast one stops
    // hard, but not while the swap-facing timer runs, when he simply keeps running.
    if (RunSmallTurn(this)) {
      if (allowTurbo && m_fDesiredSpeed > t->fRunningTurboSpeed - kRunTurboMargin) SetRunningTurboAnimState();
    } else if (m_fActualSpeed <= g_fRunUseStopSpeed) {
      SetStartAnimState(-1);
    } else if (RunTimerZero(m_tSwapFacingTimer)) {
      SetHardStopAnimState();
    }
  };
  // The strafe stops' turn ahead: the running blend when fast, else a start.
  auto strafeStopForward = [&]() {
    // Nothing happens until the stop clip is close enough to its end to blend into a run.
    if (!RunClipNearEnd(this, ANIM_RUN)) return;
    if (m_fActualSpeed >= g_fRunUseStartSpeed)
      SetRunningAnimState(kRunBlendTime);
    else
      SetStartAnimState(-1);
  };
  // A strafe's turn ahead into the running blend.
  auto strafeForward = [&]() {
    SetRunningAnimState(kRunBlendTime);
    // Facing and course are joined at once. Left apart, the forward run would begin at the
    // strafe's angle.
    m_aDesiredFacingDirection = m_aDesiredMovementDirection;
    m_aActualFacingDirection = m_aDesiredFacingDirection;
  };

  // The second pass serves only a clip unknown to the switch: the default case sets idle and the
  // loop handles it as such. The other cases return.
  for (int pass = 0; pass < 2; ++pass) {
    const s32 clip = m_eAnimID;
    switch (clip) {
      case ANIM_IDLE:
        switch (S) {
          case STRAFE_LEFT: SetStrafeLeftAnimState(); break;
          case STRAFE_RIGHT: SetStrafeRightAnimState(); break;
          case STRAFE_BACK: SetRunBackwardsAnimState(); break;
          // Clearing the desired speed keeps a trickle below the idle limit from moving him while
          // the idle clip plays.
          case STRAFE_IDLE: m_fDesiredSpeed = 0.0f; break;
          case STRAFE_FORWARD:
            // He may still carry speed into idle; then the running blend fits at once, while from
            // a stand the start clip makes the turn.
            if (m_fActualSpeed >= g_fRunUseStartSpeed)
              SetRunningAnimState(kRunBlendTime);
            else
              SetStartAnimState(-1);
            break;
        }
        return;
      case ANIM_RUN_START_1200_TURN_0300:
      case ANIM_RUN_START_1200_TURN_0900:
      case ANIM_RUN_START_1200_TURN_0600:
        if (RunClipNearEnd(this, ANIM_IDLE)) {
          if (m_fDesiredSpeed > jog) {
            // The start clip's root motion has already carried him up to pace, so the blend takes
            // over at running speed and does not accelerate from the old value.
            m_fActualSpeed = run;
            SetRunningAnimState(kRunBlendTime);
          } else {
            SetIdleAnimState();
          }
        }
        return;
      case ANIM_RUN:
        switch (S) {
          case STRAFE_LEFT: SetStrafeLeftAnimState(); break;
          case STRAFE_RIGHT: SetStrafeRightAnimState(); break;
          case STRAFE_IDLE:
            // Only a fielder steered by a pad gets the stop clip, and only when fast enough; the
            // others go straight to idle.
            if (m_fActualSpeed >= g_fRunUseStopSpeed && GetGlobalPad() != nullptr)
              SetStopAnimState();
            else
              SetIdleAnimState();
            break;
          case STRAFE_BACK:
            // At jogging pace or below he stops first; faster, he swings round into the backward
            // run.
            if (m_fDesiredSpeed <= jog)
              SetStopAnimState();
            else
              SetRunToBackRunningAnimState();
            break;
          case STRAFE_FORWARD: runForward(true); break;
        }
        return;
      case ANIM_RUN_STOP:
        switch (S) {
          case STRAFE_LEFT:
            if (RunClipNearEnd(this, ANIM_RUN_STRAFE_LEFT)) SetStrafeLeftAnimState();
            break;
          case STRAFE_IDLE:
            if (RunClipNearEnd(this, ANIM_IDLE)) SetIdleAnimState();
            break;
          case STRAFE_RIGHT:
            if (RunClipNearEnd(this, ANIM_RUN_STRAFE_RIGHT)) SetStrafeRightAnimState();
            break;
          case STRAFE_BACK:
            if (RunClipNearEnd(this, ANIM_RUN_BACKWARDS)) {
              // The stop clip brought him to rest, so the backward run builds up from zero.
              m_fActualSpeed = 0.0f;
              SetRunBackwardsAnimState();
            }
            break;
          case STRAFE_FORWARD:
            // A large turn does not wait for the stop to play out: it goes to a start clip or a
            // hard stop right away. A small one waits for the end and then starts again.
            if (!RunSmallTurn(this))
              runForward(false);
            else if (RunClipNearEnd(this, ANIM_IDLE))
              SetStartAnimState(-1);
            break;
        }
        return;
      case ANIM_RUN_TURBO:
        if (S == STRAFE_FORWARD && RunSmallTurn(this)) {
          // He leaves turbo for the run only after its first cycle; a sharp turn or a strafe stops
          // him without that wait.
          if (m_fDesiredSpeed <= run && !mActionRunningVars.bFirstCycleOfTurbo) SetRunningAnimState(kRunBlendTime);
        } else {
          SetStopAnimState();
        }
        // Looked at after the transitions, so the first cycle is cleared for the following update
        // and not for this one.
        if (RunClipNearEnd(this, ANIM_RUN)) mActionRunningVars.bFirstCycleOfTurbo = false;
        return;
      case ANIM_HARD_STOP:
        if (RunClipFinished(this)) {
          // The hard stop has to finish before the choice: whoever still wants more than a jog
          // turns out of it, and the others straighten up.
          if (m_fDesiredSpeed > jog)
            SetHardStopTurnAnimState();
          else
            SetHardStopRecoverAnimState();
        }
        return;
      case ANIM_HARD_STOP_TURN:
        if (RunClipNearEnd(this, ANIM_IDLE)) {
          if (m_fDesiredSpeed < jog) {
            SetStopAnimState();
          } else {
            // As with the start clips, the turn's root motion ends at pace, so the blend starts at
            // running speed.
            m_fActualSpeed = run;
            SetRunningAnimState(kRunBlendTime);
          }
        }
        return;
      case ANIM_HARD_STOP_RECOVER:
        if (RunClipFinished(this)) SetIdleAnimState();
        return;
      case ANIM_RUN_BACKWARDS:
        switch (S) {
          case STRAFE_LEFT: SetStrafeLeftAnimState(); break;
          case STRAFE_RIGHT: SetStrafeRightAnimState(); break;
          // While the class holds, the clip sets the pace and overrides the speed the steering
          // asked for.
          case STRAFE_BACK: m_fDesiredSpeed = t->fRunningBackwardsSpeed; break;
          case STRAFE_IDLE:
          case STRAFE_FORWARD:
            // A slow backward runner can go straight to idle, even if he is about to run forward;
            // idle then picks the start clip on a later update.
            if (m_fActualSpeed <= g_fRunUseStopSpeed)
              SetIdleStrafeAnimState();
            else if (RunFacingGap(this) < g_nRunToStrafeBackwardsRunDirectionDelta)
              SetBackRunningStopAnimState();
            else
              SetBackRunningToRunAnimState();
            break;
        }
        return;
      case ANIM_RUN_STRAFE_LEFT:
      case ANIM_RUN_STRAFE_RIGHT: {
        const bool left = clip == ANIM_RUN_STRAFE_LEFT;
        const eStrafeDirection same = left ? STRAFE_LEFT : STRAFE_RIGHT;
        // The same side keeps the strafe's own speed. The opposite side falls through to the last
        // branch and is stopped first, so he never blends directly from one side to the other.
        if (S == same) {
          m_fDesiredSpeed = t->fRunningStrafeSpeed;
        } else if (S == STRAFE_FORWARD) {
          strafeForward();
        } else if (S == STRAFE_BACK) {
          SetRunBackwardsAnimState();
        } else {
          if (m_fActualSpeed <= g_fRunUseStopSpeed)
            SetIdleStrafeAnimState();
          else
            RunFromAnimClip(this, left ? ANIM_RUN_STRAFE_STOP_LEFT : ANIM_RUN_STRAFE_STOP_RIGHT);
          EmitDust(this, "stop");
        }
        return;
      }
      case ANIM_RUN_STRAFE_BACK_STOP:
        if (RunClipFinished(this)) {
          if (S == STRAFE_FORWARD) {
            const int q = RunFacingQuadrant(this);
            // Facing the right way already, he pushes off straight ahead. Otherwise the quadrant
            // just found goes to the start clip so that it is not worked out twice.
            if (q == 0)
              SetBackRunningStopStartAnimState();
            else
              SetStartAnimState(q);
          } else {
            SetBackRunningStopRecoverAnimState();
          }
        }
        return;
      case ANIM_RUN_STRAFE_BACK_2_FRONT_START:
        if (RunClipNearEnd(this, ANIM_RUN)) {
          // By the end of the push-off the wish may have changed: forward runs on, idle rests, and
          // a strafe class goes through the stop clip.
          if (S == STRAFE_FORWARD)
            SetRunningAnimState(kRunBlendTime);
          else if (S == STRAFE_IDLE)
            SetIdleStrafeAnimState();
          else
            SetStopAnimState();
        }
        return;
      case ANIM_RUN_STRAFE_BACK_2_FRONT_RECOVER:
        // The recovery has to play to its end before a class is acted on, since it begins from a
        // pose that is still off balance.
        if (RunClipFinished(this)) {
          switch (S) {
            case STRAFE_LEFT: SetStrafeLeftAnimState(); break;
            case STRAFE_RIGHT: SetStrafeRightAnimState(); break;
            case STRAFE_IDLE: SetIdleAnimState(); break;
            case STRAFE_BACK: SetRunBackwardsAnimState(); break;
            case STRAFE_FORWARD: SetStartAnimState(-1); break;
          }
        }
        return;
      case ANIM_RUN_FRONT_2_BACK:
        if (RunClipNearEnd(this, ANIM_RUN_BACKWARDS)) {
          // A change of mind during the swing is acted on only near its end: forward turns back
          // again, back settles into the backward run, and the rest stop.
          if (S == STRAFE_FORWARD)
            SetBackRunningToRunAnimState();
          else if (S == STRAFE_BACK)
            SetRunBackwardsAnimState();
          else
            SetBackRunningStopAnimState();
        }
        return;
      case ANIM_RUN_BACK_RUN_2_RUN:
        if (RunClipNearEnd(this, ANIM_RUN)) SetRunningAnimState(kRunBlendTime);
        return;
      case ANIM_RUN_STRAFE_STOP_RIGHT:
      case ANIM_RUN_STRAFE_STOP_LEFT: {
        // The two stops mirror each other. A wish for the other side goes on into that strafe,
        // while a wish for the same side passes through idle first.
        const bool right = clip == ANIM_RUN_STRAFE_STOP_RIGHT;
        switch (S) {
          case STRAFE_LEFT:
            if (right) {
              if (RunClipNearEnd(this, ANIM_RUN_STRAFE_LEFT)) SetStrafeLeftAnimState();
            } else if (RunClipNearEnd(this, ANIM_IDLE)) {
              SetIdleStrafeAnimState();
            }
            break;
          case STRAFE_RIGHT:
            if (right) {
              if (RunClipNearEnd(this, ANIM_IDLE)) SetIdleStrafeAnimState();
            } else if (RunClipNearEnd(this, ANIM_RUN_STRAFE_RIGHT)) {
              SetStrafeRightAnimState();
            }
            break;
          case STRAFE_IDLE:
            // With nothing more asked for, the settling clip starts at once and does not wait for
            // the stop to end.
            RunFromAnimClip(this, right ? ANIM_RUN_STRAFE_STOP_IDLE_RIGHT : ANIM_RUN_STRAFE_STOP_IDLE_LEFT);
            break;
          case STRAFE_BACK:
            if (RunClipNearEnd(this, ANIM_RUN_BACKWARDS)) SetRunBackwardsAnimState();
            break;
          case STRAFE_FORWARD: strafeStopForward(); break;
        }
        return;
      }
      case ANIM_RUN_STRAFE_STOP_IDLE_LEFT:
      case ANIM_RUN_STRAFE_STOP_IDLE_RIGHT:
        if (RunClipNearEnd(this, ANIM_IDLE)) SetIdleAnimState();
        return;
      default:
        // A clip without a row: idle, then handled as idle.
        SetIdleAnimState();
        break;
    }
  }
}

void cFielder::asmRunningWB(float dt) {
  const FielderTweaks* t = RunTweaks(this);
  if (t == nullptr) return;
  const f32 jog = t->fJoggingSpeed;
  // Without a meter the state counts as inactive, and the wind-up is never chosen.
  const eShotMeterState meter = m_pShotMeter != nullptr ? m_pShotMeter->m_eShotMeterState : SHOT_METER_INACTIVE;
  const bool W = meter == SHOT_METER_ACTIVE || meter == SHOT_METER_STS_ACTIVE || meter == SHOT_METER_STS_TRANSISTION;

  for (int pass = 0; pass < 2; ++pass) {
    const s32 clip = m_eAnimID;
    // Start clips are handled before the wind-up is looked at, so a charge begun during one shows
    // only after the clip has led into idle or running.
    if (RunIsWBStartClip(clip)) {
      if (RunClipNearEnd(this, ANIM_RUN_WB_STOP)) {
        if (m_fDesiredSpeed > jog) {
          m_fActualSpeed = t->fRunningSpeed;
          SetRunningWBAnimState(kRunBlendTime);
        } else {
          RunIdleWB(this);
        }
      }
      return;
    }
    switch (clip) {
      case ANIM_IDLE_WB:
        if (W) {
          SetWindupWBAnimState();
        } else if (m_fDesiredSpeed <= gfMaxDesiredSpeedForIdleWB) {
          // A low desired speed alone is not idle: a fielder still moving faster than the stop
          // speed plays the stop clip first.
          if (m_fActualSpeed <= g_fRunUseStopSpeed)
            m_fDesiredSpeed = 0.0f;
          else
            RunStopWB(this);
        } else if (m_fActualSpeed >= g_fRunUseStartSpeed) {
          SetRunningWBAnimState(kRunBlendTime);
        } else {
          SetStartWBAnimState();
        }
        return;
      case ANIM_RUN_WB:
        if (W) {
          SetWindupWBAnimState();
        } else if (m_fDesiredSpeed <= t->fRunningWBSpeed + kRunWBTurboMargin ||
                   m_tBallPossessionTimer.GetSeconds() <= g_fMinBallPossessionForTurboRun) {
          // This branch is the ordinary run: either the wanted speed is within 0.15 of the
          // with-ball running speed or he has had the ball for no more than 0.4 s. Past both
          // limits he goes on to the turbo action.
          if (RunSmallTurn(this)) {
            // The margin below the jog speed keeps a stick resting near jogging pace from
            // switching between running and stopping.
            if (m_fDesiredSpeed < jog - kRunWBStopMargin) {
              if (m_fActualSpeed <= g_fRunUseStopSpeed)
                RunIdleWB(this);
              else
                RunStopWB(this);
            }
          } else if (m_fActualSpeed <= g_fRunUseStopSpeed) {
            SetStartWBAnimState();
          } else {
            SetHardStopAnimState();
          }
        } else {
          InitActionRunningWBTurbo();
        }
        return;
      case ANIM_RUN_WB_STOP:
        if (W) {
          SetWindupWBAnimState();
        } else if (!RunClipNearEnd(this, ANIM_IDLE_WB)) {
          // While the stop plays he may set off again, but only at low speed. Between the start
          // and stop speeds, 2.0 to 2.25, none of these branches acts and the clip plays on.
          if (RunSmallTurn(this)) {
            if (m_fDesiredSpeed > jog && m_fActualSpeed < g_fRunUseStartSpeed) SetStartWBAnimState();
          } else if (m_fActualSpeed <= g_fRunUseStopSpeed && m_fActualSpeed < g_fRunUseStartSpeed) {
            SetStartWBAnimState();
          } else if (m_fActualSpeed > g_fRunUseStopSpeed) {
            SetHardStopAnimState();
          }
        } else {
          // Near the end of the stop he rests: the speed is dropped and the course lined up with
          // the facing, so the next start does not inherit an old direction.
          RunIdleWB(this);
          m_fActualSpeed = 0.0f;
          m_aActualMovementDirection = m_aActualFacingDirection;
        }
        return;
      case ANIM_HARD_STOP_WB:
        if (RunClipFinished(this)) {
          // The stop must finish first. Jogging speed exactly already counts as wanting to move on
          // here, while the case without the ball asks for more.
          if (m_fDesiredSpeed >= jog)
            SetHardStopTurnAnimState();
          else
            SetHardStopRecoverAnimState();
        }
        return;
      case ANIM_HARD_STOP_TURN_WB:
        if (RunClipNearEnd(this, ANIM_IDLE_WB)) {
          if (m_fDesiredSpeed < jog) {
            RunStopWB(this);
          } else {
            m_fActualSpeed = t->fRunningSpeed;
            SetRunningWBAnimState(kRunBlendTime);
          }
        }
        return;
      case ANIM_HARD_STOP_RECOVER_WB:
        if (RunClipFinished(this)) {
          RunIdleWB(this);
          m_fActualSpeed = 0.0f;
        }
        return;
      case ANIM_WINDUP_WB:
      case ANIM_WINDUP_WB_LEFT:
        // The wind-up turns and brakes only. Nothing in this switch leaves it, so its end has to
        // come from an action that starts another clip.
        RunTurnToNet(this, dt);
        m_fDesiredSpeed = 0.0f;
        return;
      default:
        // With the flag set, a clip taken over from another action may play out. It gives way when
        // it is over or when he wants to move at 0.1 above the jog speed; until then nothing else
        // is decided.
        if (mActionRunningWBVars.bWaitForAnimToFinish &&
            (RunClipFinished(this) || m_fDesiredSpeed >= jog + kRunWBWaitMargin))
          mActionRunningWBVars.bWaitForAnimToFinish = false;
        if (mActionRunningWBVars.bWaitForAnimToFinish) return;
        // The clip id is now one the switch knows, so the second pass handles the wind-up or the
        // idle in this same update.
        if (W)
          SetWindupWBAnimState();
        else
          RunIdleWB(this);
        break;
    }
  }
}
