// The goalkeeper's positioning and movement: where it stands for the ball,
// how it gets there (turning in place, stepping, strafing, running,
// backpedalling), when it leaves positioning, and holding the ball (a human
// moves it in its box, the computer walks out and distributes).
#include <cmath>

#include "engine/global/src/math/scalar.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/filteredrandom.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/net.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/team.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/physics/physicscharacter.h"

// ---- tuning -------------------------------------------------------------------------------------

bool gEnableGoalieControl = false;
f32 gfDampenPos = 0.2f;
f32 gfPredict = 0.18f;
f32 gfPivotDist = 2.0f;
f32 gfOuterTargetDist = 23.0f;
f32 gfMidTargetDist = 19.0f;
f32 gfMid2TargetDist = 12.0f;
f32 gfInnerTargetDist = 7.0f;
f32 gfCloseTargetSeparation = 3.0f;
f32 gfOuterGoalieDist = 8.0f;
f32 gfMidGoalieDist = 2.5f;
f32 gfInnerGoalieDist = 4.0f;
f32 gfGoalieUrgentDist = 0.8f;
f32 gfAttackCarrierDist = 4.0f;

const s32 gStepLAnims[3] = {GANIM_STEP_FORWARD_L, GANIM_STEP_LEFT, GANIM_STEP_BACK_L};
const s32 gStepRAnims[3] = {GANIM_STEP_FORWARD_R, GANIM_STEP_RIGHT, GANIM_STEP_BACK_R};
const s32 gStrafeLAnims[3] = {GANIM_STRAFE_FORWARD_L, GANIM_STRAFE_LEFT, GANIM_STRAFE_BACK_L};
const s32 gStrafeRAnims[3] = {GANIM_STRAFE_FORWARD_R, GANIM_STRAFE_RIGHT, GANIM_STRAFE_BACK_R};

namespace {

// ---- constants ----------------------------------------------------------------------------------

constexpr f32 kTwoPi = 6.28318530718f;
// The corner cut: the ball's x is held this many metres inside the goal line
// per its share of the half-width out from the middle.
constexpr f32 kCornerCut = 3.0f;
// The keeper stands at least this far out from its goal line, and behind it
// aims this far in front of it, within this of the posts.
constexpr f32 kMinGoalieDist = 0.5f;
constexpr f32 kInFrontOfLine = 0.5f;
constexpr f32 kInsidePosts = 1.0f;
// The solo breakaway measure above which the keeper comes out, and its scale.
constexpr f32 kBreakawayThreshold = 0.8f;
constexpr f32 kBreakawayScale = 5.0f;
// Pad 0's control of the keeper: the stick's dead share and its reach.
constexpr f32 kControlDeadZone = 0.1f;
constexpr f32 kControlReach = 2.0f;
// A pass to an opponent counts when its intercept point lies this far around
// the keeper's box; the interception starts at once within one step.
constexpr f32 kPassBoxMargin = 1.0f;
constexpr f32 kInterceptAtOnce = 0.02f;
constexpr s32 kInterceptWaiting = 4;
// The tolerances of the crouch: a one-timer and a wind-up.
constexpr f32 kOneTimerPlaneTolerance = 1.5f;
constexpr f32 kWindupPlaneTolerance = 1.2f;
// A run ends this far past the step threshold; a position clip is kept
// until this share of it; a run straight on within this bearing.
constexpr f32 kRunEndMargin = 0.2f;
constexpr f32 kPositionClipKeep = 0.92f;
constexpr s32 kRunStraightBearing = 11000;
// The step and strafe blend trees: their weight seek, and the blend into them.
constexpr f32 kMoveTreeSeek = 0.1f;
constexpr f32 kMoveTreeBlend = 0.1f;
// The strafe clips' playback speed: from 0.5 at the step threshold to 2.0 at
// twice the strafe threshold, rising at most 10 and falling at most 5 a second.
constexpr f32 kStrafeScaleMin = 0.5f;
constexpr f32 kStrafeScaleSpan = 1.5f;
constexpr f32 kStrafeScaleRise = 10.0f;
constexpr f32 kStrafeScaleFall = 5.0f;
// The loose-ball chase distance the release program's tuning has no row for.
constexpr f32 kLooseBallChaseDistance = 4.0f;
// Holding the ball: the box's walls 0.5 inside its lines; headings within
// 39.5 degrees of straight out stop, within 95.5 slide along the wall.
constexpr f32 kBoxWallMargin = 0.5f;
constexpr s32 kWallStopBearing = 0x1C18;
constexpr s32 kWallSlideBearing = 0x43E8;
// A keeper standing still this long with the ball, facing within 60 degrees
// of the pitch's centre, waves; it walks when asked for more than this speed.
constexpr f32 kWaveAfter = 1.0f;
constexpr f32 kWaveFacingDot = 0.5f;
constexpr f32 kWalkSpeed = 0.01f;
constexpr f32 kStillSpeed = 0.001f;
// The computer walks out at least this far in front of its line, facing
// within 19 degrees of the centre, before it distributes.
constexpr f32 kDistributeOut = 3.0f;
constexpr s32 kDistributeBearing = 0xDAC;

// ---- helpers ------------------------------------------------------------------------------------

// The 16-bit angle of a vector: atan2 in radians scaled to a turn of 65536,
// truncated toward zero.
u16 AngleOf(f32 x, f32 y) { return static_cast<u16>(static_cast<s32>(std::atan2(y, x) * 65536.0f / kTwoPi)); }

s32 Apart(u16 a, u16 b) { return static_cast<s16>(static_cast<u16>(a - b)); }

s32 Abs(s32 v) { return v < 0 ? -v : v; }

f32 Length(const tzVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

tzVector3 Minus(const tzVector3& a, const tzVector3& b) { return tzVector3{{{a.x - b.x, a.y - b.y, a.z - b.z}}}; }

f32 Dot(const tzVector3& a, const tzVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A heading relative to `zero`, held off a wall that lies straight along
// `zero`: within the stop bearing it stops, within the slide bearing it is
// turned to slide along the wall.
u16 HoldOffWall(u16 heading, u16 zero, bool& stopped) {
  const s32 bearing = Apart(heading, zero);
  if (Abs(bearing) <= kWallStopBearing) {
    stopped = true;
    return heading;
  }
  if (Abs(bearing) < kWallSlideBearing) return static_cast<u16>(zero + (bearing < 0 ? -kWallSlideBearing : kWallSlideBearing));
  return heading;
}

}  // namespace

// ---- the positioning rule -------------------------------------------------------------------------

bool Goalie::IsInGoalieBox(const tzVector3& v3Point, f32 fMargin) const {
  const f32 boxX = cField::mfPenaltyBoxX, boxY = cField::mfPenaltyBoxY;
  const f32 L = cField::mv3FieldPosition.x;
  if (!(std::fabs(v3Point.x) > boxX - fMargin)) return false;
  if ((v3Point.x > 0.0f) != (m_v3Position.x > 0.0f)) return false;
  const f32 y = std::fabs(v3Point.y);
  return y < boxY || (y < boxY + fMargin && std::fabs(v3Point.x) < 0.5f * (boxX + L));
}

void Goalie::FindDesiredGoaliePosition(tzVector3& v3Target, tzVector3& v3Facing, tzVector3& v3BallPoint, u16& aFacing,
                                       const tzVector3* pv3BallPoint) {
  const f32 L = cField::mv3FieldPosition.x, W = cField::mv3FieldPosition.y;
  const cNet* net = m_pTeam != nullptr ? m_pTeam->m_pNet : nullptr;
  const f32 d = net != nullptr ? net->m_fDirection : (m_v3Position.x > 0.0f ? 1.0f : -1.0f);
  const tzVector3 pivot = {{{L * d + gfPivotDist * d, 0.0f, 0.0f}}};

  // The ball, or the point given, a little ahead.
  tzVector3 B = m_v3Position;
  if (pv3BallPoint != nullptr) {
    B = *pv3BallPoint;
  } else if (g_pBall != nullptr) {
    const cPlayer* owner = g_pBall->GetOwner();
    const tzVector3& v = owner != nullptr ? owner->m_v3Velocity : g_pBall->m_v3Velocity;
    B = tzVector3{{{g_pBall->m_v3Position.x + gfPredict * v.x, g_pBall->m_v3Position.y + gfPredict * v.y, 0.0f}}};
  }
  // Toward a corner the ball counts as nearer the middle.
  const f32 c = L - kCornerCut * std::fabs(B.y) / W;
  B.x = tzClamp(B.x, -c, c);

  const tzVector3 V = Minus(B, pivot);
  const f32 reach = Length(V);
  const f32 D = reach - gfPivotDist;
  f32 K;
  const f32 s = IsSoloBreakaway();
  if (s > kBreakawayThreshold) {
    mUrgency = URGENCY_MED;
    K = gfMidGoalieDist + kBreakawayScale * (s - kBreakawayThreshold) * (gfOuterGoalieDist - gfMidGoalieDist);
  } else if (D > gfOuterTargetDist) {
    K = gfOuterGoalieDist;
  } else if (D > gfMidTargetDist) {
    K = gfMidGoalieDist + (D - gfMidTargetDist) / (gfOuterTargetDist - gfMidTargetDist) *
                              (gfOuterGoalieDist - gfMidGoalieDist);
  } else if (D > gfMid2TargetDist) {
    K = gfMidGoalieDist;
  } else if (D > gfInnerTargetDist) {
    K = gfInnerGoalieDist + (D - gfInnerTargetDist) / (gfMid2TargetDist - gfInnerTargetDist) *
                                (gfMidGoalieDist - gfInnerGoalieDist);
  } else {
    K = D - gfCloseTargetSeparation;
  }
  if (K > D - gfCloseTargetSeparation) K = D - gfCloseTargetSeparation;
  if (K < kMinGoalieDist) K = kMinGoalieDist;

  // On the line from the pivot to the ball, K out from the goal line (a ball
  // on the pivot itself gives the pivot).
  const f32 along = reach > 0.0f ? (K + gfPivotDist) / reach : 0.0f;
  tzVector3 T = {{{pivot.x + V.x * along, pivot.y + V.y * along, pivot.z + V.z * along}}};
  tzVector3 F = V;
  if (std::fabs(m_v3Position.x) > L) {
    // Behind its line the keeper makes for the mouth and looks at that spot.
    const f32 half = 0.5f * cNet::GetNetWidth() - kInsidePosts;
    T.y = tzClamp(T.y, -half, half);
    T.x = (L - kInFrontOfLine) * d;
    F = Minus(T, m_v3Position);
  }
  aFacing = AngleOf(F.x, F.y);
  T.x = tzClamp(T.x, -(L - kInFrontOfLine), L - kInFrontOfLine);

  v3Target = tzVector3{{{(1.0f - gfDampenPos) * T.x + gfDampenPos * m_v3Position.x,
                         (1.0f - gfDampenPos) * T.y + gfDampenPos * m_v3Position.y,
                         (1.0f - gfDampenPos) * T.z + gfDampenPos * m_v3Position.z}}};
  v3Facing = F;
  v3BallPoint = B;

#if !TZ_RELEASE
  if (gEnableGoalieControl) {
    const cTeam* other = m_pTeam != nullptr ? g_pTeams[1 - m_pTeam->m_nSide] : nullptr;
    if (other != nullptr && other->m_pNet != nullptr) v3Facing = other->m_pNet->m_v3NetLocation;
    aFacing = AngleOf(v3Facing.x, v3Facing.y);
    v3Target = m_v3Position;
    const cGlobalPad* pad = cPadManager::GetPad(0);
    if (pad != nullptr && pad->polarAnalogLeft.r > kControlDeadZone) {
      const f32 a = static_cast<f32>(static_cast<u16>(pad->polarAnalogLeft.a + cCameraManager::m_aJoystickRemap - 0x4000)) *
                    CHARACTER_ANGLE_TO_RADIANS;
      v3Target.x += kControlReach * pad->polarAnalogLeft.r * std::cos(a);
      v3Target.y += kControlReach * pad->polarAnalogLeft.r * std::sin(a);
    }
  }
#endif
  mDebugDesiredPos = v3Target;
  mDebugTargetPos = B;

  if (gbGoalieFreeze || gbNoSaves) {
    const f32 side = v3Target.x > 0.0f ? 1.0f : -1.0f;
    const f32 y = gbGoalieFreeze ? 0.0f : 0.6f * cNet::GetNetWidth();
    SetPosition(tzVector3{{{side * L, y, 0.0f}}});
    u16 facing = side > 0.0f ? 0x8000 : 0;
    if (gbGoalieFreeze && gbGoalieFreezeSideways) facing = side > 0.0f ? 0x4000 : 0xC000;
    SnapFacing(facing);
  }
}

// ---- positioning -------------------------------------------------------------------------------

void Goalie::ActionMove(float dt) {
#if !TZ_RELEASE
  if (mnSubstate == GOALIEMOVE_DEFAULT)
    tzAssertFail("\"Illegal goalie move substate\" : mnSubstate != GOALIEMOVE_DEFAULT", __FILE__, __LINE__, true);
  if (GetBall() != nullptr) tzAssertFail("GetBall() == NULL", __FILE__, __LINE__, true);
#endif
  // A conceded goal: the keeper hangs its head.
  if (mnOffplayPending == GOALIE_OFFPLAY_GOAL_AGAINST || mnOffplayPending == GOALIE_OFFPLAY_ENDGAME_LOSE) {
    static FilteredRandomRange randgenDejected;
    const s32 clip = gOffplayDejected[randgenDejected.genrand(GOALIE_NUM_DEJECTED_ANIMS)];
    mbDoHeadTrack = false;
    EnterGoalieAction(GOALIEACTION_OFFPLAY);
    StartGoalieAnim(clip);
    SetMoveFromAnim();
    return;
  }
  // A human's pad goes back to the field players.
  if (g_pBall != nullptr && g_pBall->GetOwner() != this && GetGlobalPad() != nullptr) {
    const bool bSwapSuccess = SwapController();
#if !TZ_RELEASE
    if (!bSwapSuccess) tzAssertFail("bSwapSuccess", __FILE__, __LINE__, true);
#else
    (void)bSwapSuccess;
#endif
  }
  if (WatchPassIntoBox()) return;

  tzVector3 target, ballPoint;
  u16 facing = 0;
  if (FindPositioningTarget(target, ballPoint, facing)) return;
  const tzVector3 delta = Minus(target, m_v3Position);
  const f32 distance = Length(delta);

  const s32 before = mnSubstate;
  const bool run = mnSubstate == GOALIEMOVE_RUN || distance > gfGoalieRunDist ||
                   (mUrgency == URGENCY_HIGH && distance > gfGoalieUrgentDist);
  if (!run || !RunToTarget(delta, ballPoint, before)) {
    TurnInPlace(facing, dt);
    StepOrStrafe(delta, distance, dt);
  }
  LeavePositioning();
}

bool Goalie::PassToOpponentInBox() {
  cPlayer* receiver = g_pBall != nullptr ? g_pBall->m_pPassTarget : nullptr;
  const bool opponent = receiver != nullptr && receiver->GetTeam() != nullptr && receiver->GetTeam() != m_pTeam;
  mpPassTarget = opponent && IsInGoalieBox(g_pBall->m_v3PassIntercept, kPassBoxMargin) ? receiver : nullptr;
  return mpPassTarget != nullptr;
}

bool Goalie::WatchPassIntoBox() {
  if (!PassToOpponentInBox() || !CanInterceptPass()) return false;
  pCurGoalie = this;
  EnterGoalieAction(GOALIEACTION_PASS_INTERCEPT);
  if (mfWaitTime <= kInterceptAtOnce) {
    StartPassSave();
  } else {
    mnSubstate = kInterceptWaiting;
  }
  return true;
}

bool Goalie::FindPositioningTarget(tzVector3& v3Target, tzVector3& v3BallPoint, u16& aFacing) {
  tzVector3 facingVector;
  if (mpPassTarget != nullptr) {
    // A pass to an opponent in the box that the keeper cannot cut out: it
    // sets up against where the pass is received.
    const tzVector3 intercept = g_pBall->m_v3PassIntercept;
    FindDesiredGoaliePosition(v3Target, facingVector, v3BallPoint, aFacing, &intercept);
    v3BallPoint = intercept;
    const cFielder* receiver =
        mpPassTarget->IsFielderType() ? static_cast<const cFielder*>(mpPassTarget) : nullptr;
    if (receiver != nullptr && receiver->m_eFielderDesireState == FIELDERDESIRE_ONETIMER &&
        g_pBall->m_tPassTargetTimer.GetSeconds() < GoalieSave::mfCrouchDuration) {
      if (IsCloseToPlane(v3Target, m_v3Position, kOneTimerPlaneTolerance)) {
        mv3TargetPosition = v3Target;
        InitActionPreCrouch();
        return true;
      }
      mUrgency = URGENCY_HIGH;
    }
    mbDoIntercept = true;
  } else {
    mbDoIntercept = false;
    FindDesiredGoaliePosition(v3Target, facingVector, v3BallPoint, aFacing, nullptr);
    v3BallPoint = g_pBall != nullptr ? g_pBall->m_v3Position : v3BallPoint;
  }
  mv3TargetPosition = v3Target;
  return false;
}

bool Goalie::RunToTarget(const tzVector3& v3Delta, const tzVector3& v3BallPoint, s32 nSubstateBefore) {
  mnSubstate = GOALIEMOVE_RUN;
  m_aDesiredFacingDirection = AngleOf(v3Delta.x, v3Delta.y);
  maLocalAngle = static_cast<s16>(Apart(m_aDesiredFacingDirection, m_aActualFacingDirection));

  s32 clip = std::hypot(v3Delta.x, v3Delta.y) < gfGoalieStepDist + kRunEndMargin
                 ? GANIM_IDLE
                 : ChooseRunClip(m_aDesiredFacingDirection);
  // With the ball behind its way the keeper backs off facing it.
  if (clip != GANIM_IDLE && Dot(Minus(v3BallPoint, m_v3Position), v3Delta) < 0.0f &&
      (nSubstateBefore != GOALIEMOVE_RUN || m_eAnimID == GANIM_RUN_BACKWARD)) {
    m_aDesiredFacingDirection = static_cast<u16>(m_aDesiredFacingDirection + 0x8000);
    clip = GANIM_RUN_BACKWARD;
  }
  if (clip == GANIM_IDLE) {
    mnSubstate = GOALIEMOVE_IDLE;
    return false;
  }
  if (m_eAnimID != clip || m_pCurrentAnimController == nullptr || IsGoalieAnimDone()) StartGoalieAnim(clip);
  SetMovementState(MOVEMENT_FROM_ANIM_SEEK, m_pTweaks->fRunningDirectionSeekSpeed,
                   m_pTweaks->fRunningDirectionSeekFalloff);
  return true;
}

s32 Goalie::ChooseRunClip(u16 aHeading) {
  maLocalAngle = static_cast<s16>(Apart(aHeading, m_aActualFacingDirection));
  const bool positionClip = m_eAnimID == GANIM_RUN_POSITION_FACING_R || m_eAnimID == GANIM_RUN_POSITION_FACING_L;
  if (positionClip && m_pCurrentAnimController != nullptr && m_pCurrentAnimController->m_fTime < kPositionClipKeep)
    return m_eAnimID;
  if (Abs(maLocalAngle) <= kRunStraightBearing || m_eAnimID == GANIM_RUN_FORWARD) return GANIM_RUN_FORWARD;
  return maLocalAngle > 0 ? GANIM_RUN_POSITION_FACING_L : GANIM_RUN_POSITION_FACING_R;
}

void Goalie::KeepOrStartClip(s32 nAnimID) {
  if (m_eAnimID != nAnimID || m_pCurrentAnimController == nullptr || IsGoalieAnimDone()) StartGoalieAnim(nAnimID);
}

void Goalie::TurnInPlace(u16 aFacing, float dt) {
  TurnStep(aFacing, dt, m_pTweaks->fRunningDirectionSeekSpeed, m_pTweaks->fRunningDirectionSeekFalloff);
}

void Goalie::TurnStep(u16 aFacing, float dt, f32 fSeekSpeed, f32 fSeekFalloff) {
  const s32 e = Apart(aFacing, m_aActualFacingDirection);
  const f32 a = static_cast<f32>(Abs(e));
  const f32 S = fSeekSpeed, G = fSeekFalloff;
  const f32 turn = a < G ? dt * a * a / (dt * a + G * G / S) : dt * S;
  const s32 step = static_cast<s32>(turn);
  m_aPrevFacingDirection = m_aActualFacingDirection;
  if (Abs(e) < step)
    m_aActualFacingDirection = aFacing;
  else
    m_aActualFacingDirection = static_cast<u16>(m_aActualFacingDirection + (e < 0 ? -step : step));
  if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetFacingDirection(m_aActualFacingDirection);
}

void Goalie::StepOrStrafe(const tzVector3& v3Delta, f32 fDistance, float dt) {
  const f32 theta = static_cast<f32>(m_aActualFacingDirection) * CHARACTER_ANGLE_TO_RADIANS;
  const f32 c = std::cos(theta), s = std::sin(theta);
  mv3LocalContactPosition = tzVector3{{{c * v3Delta.x + s * v3Delta.y, c * v3Delta.y - s * v3Delta.x,
                                        mv3TargetPosition.z}}};
  const s32 before = mnSubstate;
  if (fDistance * fDistance < gfGoalieStepDist * gfGoalieStepDist) {
    mnSubstate = GOALIEMOVE_IDLE;
    if (before == GOALIEMOVE_IDLE && m_eAnimID == GANIM_IDLE) return;
    if (m_eAnimID != GANIM_IDLE || m_pCurrentAnimController == nullptr || IsGoalieAnimDone()) StartGoalieAnim(GANIM_IDLE);
    SetMoveFromAnim();
    return;
  }
  maLocalAngle = static_cast<s16>(AngleOf(mv3LocalContactPosition.x, mv3LocalContactPosition.y));
  const bool step = fDistance * fDistance < gfGoalieStrafeDist * gfGoalieStrafeDist && mUrgency == URGENCY_LOW;
  mnSubstate = step ? GOALIEMOVE_STEP : GOALIEMOVE_STRAFE;
  if (mnSubstate != before) BuildMoveTree(!step);
  if (mnSubstate == GOALIEMOVE_STRAFE) UpdateStrafeSpeed(fDistance, dt);
}

void Goalie::UpdateStrafeSpeed(f32 fDistance, float dt) {
  f32 lo = gfGoalieStepDist, hi = 2.0f * gfGoalieStrafeDist;
  if (lo > hi) {
    const f32 t = lo;
    lo = hi;
    hi = t;
  }
  const f32 d = tzClamp(fDistance, lo, hi);
  // Thresholds tweaked so that the ramp has no length leave the clips at
  // their own speed.
  const f32 span = 2.0f * gfGoalieStrafeDist - gfGoalieStepDist;
  const f32 wanted = span != 0.0f ? kStrafeScaleMin + kStrafeScaleSpan * (d - gfGoalieStepDist) / span : 1.0f;
  if (mfSpeedScale <= wanted) {
    const f32 next = mfSpeedScale + kStrafeScaleRise * dt;
    mfSpeedScale = next < wanted ? next : wanted;
  } else {
    const f32 next = mfSpeedScale - kStrafeScaleFall * dt;
    mfSpeedScale = next > wanted ? next : wanted;
  }
}

void Goalie::BuildMoveTree(bool bStrafe) {
  if (m_pAnimInventory == nullptr) return;
  const s32* tables[2] = {bStrafe ? gStrafeLAnims : gStepLAnims, bStrafe ? gStrafeRAnims : gStepRAnims};
  const std::uintptr_t self = reinterpret_cast<std::uintptr_t>(this);
  cPN_SingleAxisBlender* sides[2] = {};
  cPN_SAnimController* controllers[6] = {};
  for (int side = 0; side < 2; ++side) {
    sides[side] = new cPN_SingleAxisBlender(3, &Goalie::MoveWeightCB, self, kMoveTreeSeek);
    for (int i = 0; i < 3; ++i) {
      controllers[3 * side + i] = NewAnimController(tables[side][i], false, false, nullptr, 0);
      sides[side]->SetChild(i, controllers[3 * side + i]);
    }
    SetAnimID(tables[side][1]);
    m_pCurrentAnimController = controllers[3 * side + 1];
  }
  if (bStrafe) {
    // One group at the left forward clip's time and at the keeper's speed.
    controllers[0]->m_funcSychronizedWeightCallback = &Goalie::StrafeSynchronizedSpeedCallback;
    controllers[0]->m_nSynchronizedWeightCallbackParam = self;
    controllers[0]->m_fSynchronizedWeight = 0.0f;
    for (int i = 1; i < 6; ++i) {
      controllers[i]->m_bIsSynchronized = 1;
      controllers[i - 1]->m_pSynchronizedController = controllers[i];
    }
  }
  cPN_SingleAxisBlender* direction = new cPN_SingleAxisBlender(2, &Goalie::MoveDirectionCB, self, kMoveTreeSeek);
  direction->SetChild(0, sides[0]);
  direction->SetChild(1, sides[1]);
  MoveWeightCB(self, sides[0]);
  MoveWeightCB(self, sides[1]);
  direction->m_fDesiredWeight = mv3LocalContactPosition.y < 0.0f ? 1.0f : 0.0f;
  ForgetSaveDebugControllers(this);
  InsertAILayerNode(direction, kMoveTreeBlend);
  m_eMovementState = MOVEMENT_FROM_ANIM;
  m_nAnimTurnAdjust = 0;
  m_v3AnimMoveAdjust = tzVector3{};
  m_fAnimAdjustBeginTime = m_pCurrentAnimController->m_fTime;
  m_fAnimAdjustEndTime = 1.0f;
  m_bFromAnimBlended = true;
}

void Goalie::LeavePositioning() {
  if (CheckForSTSAttack()) return;
  if (CheckForLooseBallShotInProgress()) return;
  if (IsLooseBallClose(LooseBallChaseDistance())) {
    if (mpPassTarget == nullptr) InitActionLooseBallSetup();
    return;
  }
  if (!IsOpponentBallCarrierInRange(gfAttackCarrierDist)) return;
  const cPlayer* owner = g_pBall != nullptr ? g_pBall->GetOwner() : nullptr;
  const cFielder* carrier = owner != nullptr && owner->IsFielderType() ? static_cast<const cFielder*>(owner) : nullptr;
  const ShotMeter* meter = carrier != nullptr ? carrier->m_pShotMeter : nullptr;
  const bool windingUp = meter != nullptr && (meter->m_eShotMeterState == SHOT_METER_ACTIVE ||
                                              meter->m_eShotMeterState == SHOT_METER_STS_ACTIVE ||
                                              meter->m_eShotMeterState == SHOT_METER_STS_TRANSISTION);
  if (IsWithinPounceRange()) {
    SetupPursuit();
    InitActionPursueBallPounce();
  } else if (windingUp) {
    // On the line of the shot to come the keeper crouches for it.
    if (IsCloseToPlane(mv3TargetPosition, m_v3Position, kWindupPlaneTolerance))
      InitActionPreCrouch();
    else
      mUrgency = URGENCY_HIGH;
  } else if (!gbNoAttackCarrier) {
    SetupPursuit();
  }
}

f32 Goalie::LooseBallChaseDistance() const {
#if TZ_RELEASE
  return kLooseBallChaseDistance;
#else
  return GetGoalieTweaks()->fLooseBallChaseDistance;
#endif
}

void Goalie::SetupPursuit() {
  pCurGoalie = this;
  EnterGoalieAction(GOALIEACTION_PURSUE_BALL_CARRIER);
  mpLooseBallInfo = &LooseBallAnims::mTrapBallInfo;
  mbPlayMiss = tzRandomf(1.0f, &tzDefaultSeed) < GetGoalieTweaks()->fPounceDekeChance;
}

// ---- the pose-tree callbacks ---------------------------------------------------------------------

void Goalie::MoveWeightCB(std::uintptr_t nGoalie, cPN_SingleAxisBlender* pBlender) {
  const Goalie* g = reinterpret_cast<const Goalie*>(nGoalie);
  const s32 bearing = g->maLocalAngle;
  const f32 fWeight = static_cast<f32>(Abs(bearing)) / 32768.0f;
#if !TZ_RELEASE
  if (!(fWeight >= 0.0f)) tzAssertFail("fWeight >= 0.0f", __FILE__, __LINE__, true);
  if (!(fWeight <= 1.0f)) tzAssertFail("fWeight <= 1.0f", __FILE__, __LINE__, true);
#endif
  pBlender->m_fDesiredWeight = fWeight;
}

void Goalie::MoveDirectionCB(std::uintptr_t nGoalie, cPN_SingleAxisBlender* pBlender) {
  const Goalie* g = reinterpret_cast<const Goalie*>(nGoalie);
  pBlender->m_fDesiredWeight = g->mv3LocalContactPosition.y < 0.0f ? 1.0f : 0.0f;
}

void Goalie::StrafeSynchronizedSpeedCallback(std::uintptr_t nGoalie, cPN_SAnimController* pController) {
  pController->m_fPlaybackSpeedScale = reinterpret_cast<const Goalie*>(nGoalie)->mfSpeedScale;
}

// ---- holding the ball ------------------------------------------------------------------------------

void Goalie::InitActionMoveWB() {
  if (GetBall() == nullptr && g_pBall != nullptr) {
#if !TZ_RELEASE
    if (g_pBall->GetOwner() != nullptr) tzAssertFail("g_pBall->GetOwner() == NULL", __FILE__, __LINE__, true);
#endif
    PickupBall(g_pBall);
  }
  EnterGoalieAction(GOALIEACTION_MOVE_WB);
  StartGoalieAnim(GANIM_IDLE_WB);
  SetMoveFromAnim();
  mfWaitTime = GetGoalieTweaks()->fGoalieBallTime;
  mfTargetTime = 0.0f;
}

void Goalie::ActionMoveWB(float dt) {
  if (mnSubstate == GOALIEMOVE_SPECIAL) {
    if (!IsGoalieAnimDone()) return;
    mnSubstate = GOALIEMOVE_DEFAULT;
  }
  if (m_pController != nullptr && mfWaitTime > 0.0f) {
    MoveWBHuman(dt);
    return;
  }
  MoveWBComputer(dt);
}

void Goalie::MoveWBHuman(float dt) {
  if (GetBall() == nullptr) {
    InitActionMove();
    return;
  }
  mfWaitTime -= dt;
  cGlobalPad* pad = GetGlobalPad();
  const f32 boxX = cField::mfPenaltyBoxX, boxY = cField::mfPenaltyBoxY;
  const f32 n = pad != nullptr ? (pad->polarAnalogLeft.r - g_fMovementDeadZone) / (1.0f - g_fMovementDeadZone) : 0.0f;
  if (n > 0.0f) {
    mfTargetTime = 0.0f;
    u16 heading = static_cast<u16>(pad->polarAnalogLeft.a + cCameraManager::m_aJoystickRemap - 0x4000);
    m_fDesiredSpeed = m_pTweaks->fJoggingSpeed + n * (m_pTweaks->fRunningSpeed - m_pTweaks->fJoggingSpeed);
    // The box's walls.
    bool stopped = false;
    if (std::fabs(m_v3Position.x) < boxX + kBoxWallMargin)
      heading = HoldOffWall(heading, m_v3Position.x > 0.0f ? 0x8000 : 0, stopped);
    if (std::fabs(m_v3Position.y) > boxY - kBoxWallMargin)
      heading = HoldOffWall(heading, m_v3Position.y > 0.0f ? 0x4000 : 0xC000, stopped);
    if (stopped) {
      m_fDesiredSpeed = 0.0f;
      m_aDesiredFacingDirection = m_aActualFacingDirection;
    } else {
      m_aDesiredFacingDirection = heading;
    }
  } else {
    mfTargetTime += dt;
    m_fDesiredSpeed = 0.0f;
    m_aDesiredFacingDirection = m_aActualFacingDirection;
  }
  // Outside its box it walks back by itself.
  const bool beyondFront = std::fabs(m_v3Position.x) < boxX;
  const bool beyondSide = std::fabs(m_v3Position.y) > boxY;
  if (beyondFront) m_aDesiredFacingDirection = m_v3Position.x > 0.0f ? 0 : 0x8000;
  if (beyondSide) {
    const u16 middle = m_v3Position.y > 0.0f ? 0xC000 : 0x4000;
    m_aDesiredFacingDirection =
        beyondFront ? static_cast<u16>(m_aDesiredFacingDirection + Apart(middle, m_aDesiredFacingDirection) / 2)
                    : middle;
  }
  if ((beyondFront || beyondSide) && m_fDesiredSpeed < kStillSpeed) m_fDesiredSpeed = m_pTweaks->fJoggingSpeed;

  if (pad != nullptr && pad->JustPressed(PAD_SHOOT, true)) {
    m_eLastPadAction = PAD_NONE;
    InitActionPass(false);
    return;
  }
  if (pad != nullptr && pad->JustPressed(PAD_PASS, true)) {
    m_eLastPadAction = PAD_NONE;
    InitActionPass(true);
    return;
  }
  // Standing still a while facing the pitch, it waves the team up.
  const bool waving = m_eAnimID == GANIM_WAVE_HIGH_WB && !IsGoalieAnimDone();
  if (mfTargetTime > kWaveAfter) {
    const f32 facing = static_cast<f32>(m_aActualFacingDirection) * CHARACTER_ANGLE_TO_RADIANS;
    const f32 toCentre = std::hypot(m_v3Position.x, m_v3Position.y);
    const f32 dot = toCentre > 0.0f ? -(std::cos(facing) * m_v3Position.x + std::sin(facing) * m_v3Position.y) / toCentre
                                    : 1.0f;
    if (dot > kWaveFacingDot) {
      mfTargetTime = 0.0f;
      if (!waving) StartGoalieAnim(GANIM_WAVE_HIGH_WB);
      SetMoveFromAnim();
    }
  }
  if (m_fDesiredSpeed > kWalkSpeed) {
    if (m_eAnimID != GANIM_JOG_FORWARD_WB || m_pCurrentAnimController == nullptr || IsGoalieAnimDone())
      StartGoalieAnim(GANIM_JOG_FORWARD_WB);
    SetMovementState(MOVEMENT_FROM_ANIM_SEEK, m_pTweaks->fRunningDirectionSeekSpeed,
                     m_pTweaks->fRunningDirectionSeekFalloff);
  } else if (!(m_eAnimID == GANIM_WAVE_HIGH_WB && !IsGoalieAnimDone())) {
    if (m_eAnimID != GANIM_IDLE_WB || m_pCurrentAnimController == nullptr || IsGoalieAnimDone())
      StartGoalieAnim(GANIM_IDLE_WB);
    SetMoveFromAnim();
  }
}

void Goalie::MoveWBComputer(float dt) {
  mfWaitTime = 0.0f;
  const f32 L = cField::mv3FieldPosition.x;
  switch (mnSubstate) {
    case GOALIEMOVE_DEFAULT: mnSubstate = GOALIEMOVE_RUN; return;
    case GOALIEMOVE_AMBIENT:
      if (IsGoalieAnimDone()) mnSubstate = GOALIEMOVE_RUN;
      return;
    case GOALIEMOVE_RUN: {
      m_aDesiredFacingDirection = AngleOf(-m_v3Position.x, -m_v3Position.y);
      if (std::fabs(m_v3Position.x) <= L - kDistributeOut &&
          Abs(Apart(m_aDesiredFacingDirection, m_aActualFacingDirection)) <= kDistributeBearing) {
        mnSubstate = GOALIEMOVE_FINISH;
        return;
      }
      m_fDesiredSpeed = m_pTweaks->fRunningSpeed;
      if (m_eAnimID != GANIM_JOG_FORWARD_WB) StartGoalieAnim(GANIM_JOG_FORWARD_WB);
      SetMovementState(MOVEMENT_FROM_ANIM_SEEK, m_pTweaks->fRunningDirectionSeekSpeed,
                       m_pTweaks->fRunningDirectionSeekFalloff);
      return;
    }
    case GOALIEMOVE_FINISH: InitActionPass(true); return;
    default:
#if !TZ_RELEASE
      tzAssertFail("Illegal state in MoveWB", __FILE__, __LINE__, true);
#endif
      return;
  }
}

// ---- lining the hands up ----------------------------------------------------------------------------

void Goalie::TrackTarget(const tzVector3& v3Target, f32 fRatio) {
#if !TZ_RELEASE
  if (!(fRatio >= 0.0f)) tzAssertFail("fRatio >= 0.0f", __FILE__, __LINE__, true);
#endif
  if (mpLooseBallInfo == nullptr) return;
  tzVector3 hands, root;
  u16 rootFacing = 0;
  GetCurrentAnimFuture(m_nBallJointIndex, mpLooseBallInfo->mfPickupTime, hands, root, rootFacing);
  const u16 a = AngleOf(v3Target.x - m_v3Position.x, v3Target.y - m_v3Position.y);
  const u16 b = AngleOf(hands.x - m_v3Position.x, hands.y - m_v3Position.y);
  const s32 r = static_cast<s32>(fRatio * 1024.0f);
  SnapFacing(static_cast<u16>(m_aActualFacingDirection + Apart(a, b) * r / 1024));
  const f32 dx = tzClamp(fRatio * (v3Target.x - hands.x), -0.12f, 0.12f);
  const f32 dy = tzClamp(fRatio * (v3Target.y - hands.y), -0.12f, 0.12f);
  SetPosition(tzVector3{{{m_v3Position.x + dx, m_v3Position.y + dy, m_v3Position.z}}});
}
