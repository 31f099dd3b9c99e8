// The turbo run with the ball: three clips of rising speed steered only
// gently, a turn clip when the wanted direction swings too far, and no turn
// or action while the ball is away from the feet (presses made meanwhile are
// played once the move allows).
#include <cmath>
#include <cstdlib>

#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

f32 g_fNoInputStartWindow = 0.1f;
f32 g_fNoInputEndWindow = 0.975f;
u16 g_aAngleToleranceToEnterTurboTurn = 8192;

namespace {

// Every turbo clip blends in over this time.
constexpr f32 kTurboClipBlend = 0.067f;
// The turbo counts as held above the with-ball run speed by these margins.
constexpr f32 kTurboByClipMargin = 0.15f;
constexpr f32 kTurboAgainMargin = 0.1f;
constexpr f32 kTurboLetGoMargin = 0.1f;

// The turn clips by quadrant of the wanted direction from the facing.
constexpr int kTurboTurnClips[4] = {ANIM_RUN_WB_TURBO_TURN_600, ANIM_RUN_WB_TURBO_TURN_900,
                                    ANIM_RUN_WB_TURBO_TURN_600, ANIM_RUN_WB_TURBO_TURN_300};

const FielderTweaks* TurboTweaks(const cFielder* f) { return static_cast<const FielderTweaks*>(f->m_pTweaks); }

f32 TurboClipTime(const cFielder* f) {
  return f->m_pCurrentAnimController != nullptr ? f->m_pCurrentAnimController->m_fTime : 0.0f;
}

// The clip's own turn of the root over its whole length.
u16 TurboClipTurn(const cFielder* f, int anim) {
  if (f->m_pAnimInventory == nullptr || anim < 0 || anim >= f->m_pAnimInventory->m_nNumProperties) return 0;
  cSAnim* clip = f->m_pAnimInventory->GetAnim(anim);
  if (clip == nullptr) return 0;
  const AnimProperties& row = f->m_pAnimInventory->m_pAnimProperties[anim];
  const AnimRetarget* retarget =
      f->m_pAnimRetargetList != nullptr ? f->m_pAnimRetargetList->GetAnimRetargetWithSignature(*clip) : nullptr;
  cPN_SAnimController probe(clip, retarget, row.playMode, nullptr, 0, row.mirror != 0);
  probe.m_fPrevTime = 0.0f;
  probe.m_fTime = 1.0f;
  u16 turn = 0;
  probe.GetRootRot(turn);
  return turn;
}

// The current clip has no more left than half the blend into running.
bool TurboClipDone(const cFielder* f) {
  const cPN_SAnimController* clip = f->m_pCurrentAnimController;
  const f32 time = clip != nullptr ? clip->m_fTime : 1.0f;
  const f32 keys = clip != nullptr && clip->m_pSAnim != nullptr ? static_cast<f32>(clip->m_pSAnim->GetNumKeys()) : 0.0f;
  const AnimProperties* rows = f->m_pAnimInventory != nullptr && f->m_pAnimInventory->m_pAnimProperties != nullptr
                                   ? f->m_pAnimInventory->m_pAnimProperties
                                   : GLOBALAnimProperties;
  return (1.0f - time) * keys / FIELDER_KEYS_PER_SECOND <= g_fCrossBlendPercent * rows[ANIM_RUN].blendAmount;
}

// The speed a pad asks for in the turbo: the first level while the turbo
// is held with the stick pushed and no shot charging, else the with-ball run.
f32 TurboPadSpeed(cFielder* f, cGlobalPad* pad, const FielderTweaks* t) {
  const f32 s = (pad->polarAnalogLeft.r - g_fMovementDeadZone) / (1.0f - g_fMovementDeadZone);
  const eShotMeterState meter = f->m_pShotMeter != nullptr ? f->m_pShotMeter->m_eShotMeterState : SHOT_METER_INACTIVE;
  const bool charging =
      meter == SHOT_METER_ACTIVE || meter == SHOT_METER_STS_ACTIVE || meter == SHOT_METER_STS_TRANSISTION;
  const bool turbo = pad->GetPressure(PAD_TURBO, true) > g_fTurboButtonPressure && s > 0.001f && !charging;
  return turbo ? t->fRunningWBTurboSpeedLevel1 : t->fRunningWBSpeed;
}

// The turbo's speed by the clip playing.
f32 TurboLevelSpeed(const cFielder* f, const FielderTweaks* t) {
  if (f->m_eAnimID == ANIM_RUN_WB_TURBO_2) return t->fRunningWBTurboSpeedLevel2;
  if (f->m_eAnimID == ANIM_RUN_WB_TURBO_3) return t->fRunningWBTurboSpeedLevel3;
  return t->fRunningWBTurboSpeedLevel1;
}

// The most the facing may turn in this update: the seek speed far from the
// wanted facing, easing as it closes in (nothing at no difference).
s32 TurboTurnLimit(s32 absDelta, f32 dt, f32 S, f32 F) {
  if (absDelta == 0) return 0;
  const f32 d = static_cast<f32>(absDelta);
  if (d >= F) return static_cast<s32>(dt * S);
  if (!(S > 0.0f)) return 0;
  const f32 ease = F * F / S;
  return static_cast<s32>(d - ease / (dt + ease / d));
}

}  // namespace

// ---- the turbo run ---------------------------------------------------------------------------

void cFielder::StartTurboClip(int nAnim, bool bSwapMirror) {
  if (m_pAnimInventory == nullptr || m_pAILayer == nullptr) {
    SetAnimID(nAnim);
  } else {
    cPN_SAnimController* controller = NewAnimController(nAnim, false, bSwapMirror, nullptr, 0);
    InsertAILayerNode(controller, kTurboClipBlend);
    m_pCurrentAnimController = controller;
    SetAnimID(nAnim);
  }
  m_eMovementState = MOVEMENT_RUNNING_NO_TURN;
  if (const FielderTweaks* t = TurboTweaks(this)) {
    m_fAccel = t->fRunningWBTurboAccel;
    m_fDecel = t->fRunningWBTurboDecel;
  }
}

void cFielder::InitActionRunningWBTurbo() {
  EmitTurbo(this, "footy_burst");
  // The other foot leads in the middle of the run's stride.
  const f32 stride = TurboClipTime(this);
  const bool swapMirror = m_eAnimID == ANIM_RUN_WB && stride > 0.25f && stride < 0.75f;
  CleanUpAction();
  m_eActionState = ACTION_RUNNING_WB_TURBO;
  StartTurboClip(ANIM_RUN_WB_TURBO, swapMirror);
}

void cFielder::ActionRunningWBTurbo(float fDeltaT) {
  const FielderTweaks* t = TurboTweaks(this);
  if (t == nullptr) {
    IsActionAnimDone();
    return;
  }
  const f32 time = TurboClipTime(this);
  cGlobalPad* pad = GetGlobalPad();
  if (pad != nullptr && m_pBall != nullptr) m_fDesiredSpeed = TurboPadSpeed(this, pad, t);
  if (m_fDesiredSpeed > t->fRunningWBSpeed + kTurboByClipMargin) m_fDesiredSpeed = TurboLevelSpeed(this, t);

  const bool inWindow = time >= g_fNoInputStartWindow && time <= g_fNoInputEndWindow;
  if (m_pBall == nullptr) {
    IsActionAnimDone();
  } else if (!inWindow) {
    // A gentle turn toward the wanted facing.
    const s32 delta = static_cast<s16>(static_cast<u16>(m_aDesiredFacingDirection - m_aActualFacingDirection));
    const s32 absDelta = std::abs(delta);
    const s32 limit = TurboTurnLimit(absDelta, fDeltaT, t->fRunningWBTurboDirectionSeekSpeed,
                                     t->fRunningWBTurboDirectionSeekFalloff);
    m_aPrevFacingDirection = m_aActualFacingDirection;
    if (absDelta < limit)
      m_aActualFacingDirection = m_aDesiredFacingDirection;
    else
      m_aActualFacingDirection = static_cast<u16>(m_aActualFacingDirection + (delta < 0 ? -limit : limit));
    if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetFacingDirection(m_aActualFacingDirection);
    m_aActualMovementDirection = m_aActualFacingDirection;

    if (TestQueuedActions()) {
      m_eLastPadAction = PAD_NONE;
      return;
    }
    if (m_fDesiredSpeed < t->fRunningWBTurboSpeedLevel1 - kTurboLetGoMargin) {
      // The turbo was let go.
      CleanUpAction();
      m_eActionState = ACTION_RUNNING_WB;
      mActionRunningWBVars.bWaitForAnimToFinish = false;
      mActionRunningVars.eLastStrafeDirection = STRAFE_IDLE;
      m_aActualMovementDirection = m_aActualFacingDirection;
    } else if (time > g_fNoInputEndWindow) {
      const s32 left = std::abs(static_cast<s32>(
          static_cast<s16>(static_cast<u16>(m_aDesiredFacingDirection - m_aActualFacingDirection))));
      if (left > static_cast<s32>(g_aAngleToleranceToEnterTurboTurn)) {
        InitActionRunningWBTurboTurn();
      } else if (m_eAnimID == ANIM_RUN_WB_TURBO) {
        StartTurboClip(ANIM_RUN_WB_TURBO_2, false);
      } else if (m_eAnimID == ANIM_RUN_WB_TURBO_2) {
        StartTurboClip(ANIM_RUN_WB_TURBO_3, false);
      } else if (m_eAnimID != ANIM_RUN_WB_TURBO_3) {
        StartTurboClip(ANIM_RUN_WB_TURBO, false);
      }
    }
  }
  m_fDesiredSpeed = TurboLevelSpeed(this, t);
}

// ---- the turbo turn ---------------------------------------------------------------------------

void cFielder::InitActionRunningWBTurboTurn() {
  const FielderTweaks* t = TurboTweaks(this);
  CleanUpAction();
  m_eActionState = ACTION_RUNNING_WB_TURBO_TURN;
  if (t != nullptr) m_fDesiredSpeed = t->fRunningWBTurboTurnSpeed;
  const u16 wanted = static_cast<u16>(m_aDesiredFacingDirection - m_aActualFacingDirection);
  const int clip = kTurboTurnClips[(static_cast<u16>(wanted + 0x2000) >> 14) & 3];
  StartActionAnim(clip);
  // The clip's own turn, made up so that it ends on the wanted facing.
  const u16 turn = TurboClipTurn(this, clip);
  m_eMovementState = MOVEMENT_FROM_ANIM;
  m_nAnimTurnAdjust = static_cast<s16>(static_cast<u16>(m_aDesiredFacingDirection - (m_aActualFacingDirection + turn)));
  m_v3AnimMoveAdjust = tzVector3{};
  m_fAnimAdjustBeginTime = TurboClipTime(this);
  m_fAnimAdjustEndTime = 1.0f;
  m_bFromAnimBlended = false;
  EmitDust(this, "stop");
}

void cFielder::ActionRunningWBTurboTurn(float fDeltaT) {
  if (m_pBall == nullptr) {
    IsActionAnimDone();
    return;
  }
  const FielderTweaks* t = TurboTweaks(this);
  cGlobalPad* pad = GetGlobalPad();
  if (pad != nullptr) {
    if (t != nullptr) m_fDesiredSpeed = TurboPadSpeed(this, pad, t);
    QueueNextPadAction(pad);
  }
  if (!TurboClipDone(this)) return;
  if (TestQueuedActions()) {
    m_eLastPadAction = PAD_NONE;
    return;
  }
  m_aDesiredMovementDirection = m_aActualMovementDirection = m_aActualFacingDirection;
  if (t != nullptr && m_fDesiredSpeed > t->fRunningWBSpeed + kTurboAgainMargin) {
    InitActionRunningWBTurbo();
    return;
  }
  CleanUpAction();
  m_eActionState = ACTION_RUNNING_WB;
  mActionRunningWBVars.bWaitForAnimToFinish = false;
  mActionRunningVars.eLastStrafeDirection = STRAFE_IDLE;
  if (t != nullptr) {
    SetMovementState(MOVEMENT_RUNNING, t->fRunningDirectionSeekSpeed, t->fRunningDirectionSeekFalloff);
    m_fAccel = t->fRunningAccel;
    m_fDecel = t->fRunningDecel;
  } else {
    m_eMovementState = MOVEMENT_RUNNING;
  }
}
