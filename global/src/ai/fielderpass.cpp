// The field player's common action steps (a clip started on the AI layer,
// the end-of-clip test, the clock quarter of a directional clip, the ball at
// the ball joint, the meter's restart) and its passing: the pass, the
// one-touch pass of a volley, the reception and the perfect-pass test.
#include <cmath>

#include "engine/global/src/math/vector.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/math/solvers.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/net.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/team.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/triggers/charactertriggers.h"

namespace {

// The directional clips by clock quarter: ahead, left, behind, right.
constexpr int kPassClips[4] = {ANIM_PASS_1200, ANIM_PASS_0900, ANIM_PASS_0600, ANIM_PASS_0300};
constexpr int kOneTouchVolleyClips[4] = {ANIM_LATE_ONETIMER_FROM_VOLLEY_1200, ANIM_LATE_ONETIMER_FROM_VOLLEY_0900,
                                         ANIM_LATE_ONETIMER_FROM_VOLLEY_0600, ANIM_LATE_ONETIMER_FROM_VOLLEY_0300};

f32 PassVolleyMinDistance() {
  return g_pGame != nullptr && g_pGame->m_pGameTweaks != nullptr ? g_pGame->m_pGameTweaks->fVolleyPassMinDistance : 0.0f;
}

// The point of the net's goal mouth nearest across the pitch to y.
tzVector3 PassGoalMouthPoint(const cNet* net, f32 y) {
  tzVector3 p = net->m_v3NetLocation;
  const f32 half = 0.5f * cNet::m_fNetWidth;
  p.y = y < -half ? -half : (y > half ? half : y);
  return p;
}

// The net the side's opponents defend, or none.
const cNet* PassOpponentsNet(const cTeam* team) {
  const cTeam* other = team != nullptr ? g_pTeams[team->m_nSide == 0 ? 1 : 0] : nullptr;
  return other != nullptr ? other->m_pNet : nullptr;
}

}  // namespace

// ---- common steps -------------------------------------------------------------------------

void cFielder::StartActionAnim(int nAnim) {
  // A bare field player has no clips to play: only the clip's ID is kept.
  if (m_pAnimInventory == nullptr || m_pAILayer == nullptr) {
    SetAnimID(nAnim);
    return;
  }
  cPN_SAnimController* controller = NewAnimController(nAnim, false, false, nullptr, 0);
  InsertAILayerNode(controller, m_pAnimInventory->m_pAnimProperties[nAnim].blendAmount);
  m_pCurrentAnimController = controller;
  SetAnimID(nAnim);
}

bool cFielder::IsActionAnimDone() {
  const cPN_SAnimController* clip = m_pCurrentAnimController;
  const f32 time = clip != nullptr ? clip->m_fTime : 1.0f;
  const f32 keys = clip != nullptr && clip->m_pSAnim != nullptr ? static_cast<f32>(clip->m_pSAnim->GetNumKeys()) : 0.0f;
  const AnimProperties* rows = m_pAnimInventory != nullptr && m_pAnimInventory->m_pAnimProperties != nullptr
                                   ? m_pAnimInventory->m_pAnimProperties
                                   : GLOBALAnimProperties;
  const f32 timeLeft = (1.0f - time) * keys / FIELDER_KEYS_PER_SECOND;
  // Over once no more of the clip is left than half the blend into running,
  // so that the next clip starts blending in on time.
  if (!(timeLeft <= g_fCrossBlendPercent * rows[ANIM_RUN].blendAmount)) return false;
  CleanUpAction();
  return true;
}

int cFielder::ClockQuadrant(const tzVector3& v3Point) const {
  const u16 heading = tzRadiansToAngle(tzATan2f(v3Point.y - m_v3Position.y, v3Point.x - m_v3Position.x));
  const s32 delta = static_cast<s16>(static_cast<u16>(heading - m_aActualFacingDirection));
  return ((delta + 0x2000) >> 14) & 3;
}

bool cFielder::IsBallAtBallJoint(f32 fRadius) const {
  const cBall* ball = g_pBall;
  if (ball == nullptr || ball->m_pOwner != nullptr) return false;
  if (m_pPoseAccumulator == nullptr || m_nBallJointIndex < 0) return false;
  const tzVector3 j0 = GetPrevJointPosition(m_nBallJointIndex);
  const tzVector3 j1 = GetJointPosition(m_nBallJointIndex);
  const f32 reach = fRadius + BALL_RADIUS;
  if (tzVecDistanceSq(ball->m_v3PrevPosition, j0) <= reach * reach) return true;
  if (tzVecDistanceSq(ball->m_v3Position, j1) <= reach * reach) return true;
  const f32 t = SweepSpheres(fRadius, j0, j1, BALL_RADIUS, ball->m_v3PrevPosition, ball->m_v3Position);
  return t >= 0.0f && t <= 1.0f;
}

void cFielder::RestartShotMeter() {
  m_pShotMeter->m_eShotMeterState = SHOT_METER_ACTIVE;
  m_pShotMeter->m_fTime = 0.0f;
  m_pShotMeter->m_fScoreValue = 0.0f;
  m_pShotMeter->m_fSpeedValue = 0.0f;
  m_pShotMeter->m_fSTSValue = 0.0f;
  m_pShotMeter->CalcOneTimerValue(this, g_pBall != nullptr && g_pBall->mbIsPerfectPass);
}

// ---- the pass -----------------------------------------------------------------------------

void cFielder::InitActionPass(cPlayer* pTarget, bool bVolley, bool bNoLead) {
  TZ_ASSERT(pTarget != nullptr);
  // Without a receiver there is no clip to choose: nothing starts.
  if (pTarget == nullptr) return;
  InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f, fvNotSet, fvNotSet);
  CleanUpAction();
  m_eActionState = ACTION_PASS;
  StartActionAnim(kPassClips[ClockQuadrant(pTarget->m_v3Position)]);
  m_eMovementState = MOVEMENT_COAST;
  const f32 volleyMin = PassVolleyMinDistance();
  if (bVolley && tzVecDistanceSq(pTarget->m_v3Position, m_v3Position) < volleyMin * volleyMin) bVolley = false;
  mActionPassingVars.pPassTarget = pTarget;
  mActionPassingVars.bVolleyPass = bVolley;
  mActionPassingVars.bAllowLeadPass = !bNoLead;
}

void cFielder::ActionPass(float dt) {
  cBall* ball = m_pBall;
  const cPN_SAnimController* clip = m_pCurrentAnimController;
  cPlayer* target = mActionPassingVars.pPassTarget;
  if (ball != nullptr && target != nullptr && clip != nullptr && clip->TestTrigger(g_fPassReleaseTime)) {
    cFielder* receiver = target->IsFielderType() ? static_cast<cFielder*>(target) : nullptr;
    if (receiver != nullptr && DoCalcCanDoPerfectPass(receiver)) {
      // A chain of perfect passes announces itself once.
      if (!ball->mbIsPerfectPass) {
        if (PassBallData* data = GameEvents::Raise<PassBallData>(GE_PASS_RELEASED)) {
          data->pPasser = ball->m_pOwner;
          // Holding the ball cleared its pass target: the receiver is the
          // pass's own.
          data->pTarget = target;
          const cGlobalPad* pad = GetGlobalPad();
          data->mPasserControllerID = pad != nullptr ? pad->m_nPadNum : -1;
        }
      }
      ball->mbIsPerfectPass = true;
      DoAwardPowerupStuff(AWARD_POWERUP_PERFECT_PASS, 0.0f);
      EmitBallShot(this, BALL_EFFECT_PERFECT_PASS, target, false);
    } else if (mActionPassingVars.bVolleyPass) {
      EmitBallShot(this, BALL_EFFECT_REGULAR_SHOT, nullptr, false);
    }
    DoRegularPassing(target, mActionPassingVars.bVolleyPass, mActionPassingVars.bAllowLeadPass);
  }
  IsActionAnimDone();
}

bool cFielder::DoCalcCanDoPerfectPass(cFielder* pTarget) {
  TZ_ASSERT(pTarget != nullptr);
  if (pTarget == nullptr) return false;
  const cNet* targetNet = PassOpponentsNet(pTarget->m_pTeam);
  const cNet* passerNet = PassOpponentsNet(m_pTeam);
  // A match without its nets has no goal to pass toward.
  if (targetNet == nullptr || passerNet == nullptr) return false;
  const tzVector3 gt = PassGoalMouthPoint(targetNet, pTarget->m_v3Position.y);
  const tzVector3 gp = PassGoalMouthPoint(passerNet, m_v3Position.y);
  const cTeam* targetOpponents = g_pTeams[pTarget->m_pTeam->m_nSide == 0 ? 1 : 0];
  const f32 lane = OpenToPosition(pTarget->m_v3Position, gt, targetOpponents, pTarget, nullptr, true);
  const f32 openness = Open(pTarget);
  const f32 score = (1.0f - gfPerfectPassOpenessWeighting) * lane + gfPerfectPassOpenessWeighting * openness;
  const f32 volleyMin = PassVolleyMinDistance();
  return score > gfPerfectPassScoreNeededMax && tzVecDistanceSq(m_v3Position, pTarget->m_v3Position) > volleyMin * volleyMin &&
         tzVecDistanceSq(pTarget->m_v3Position, gt) < gfPerfectPassMaxDistance * gfPerfectPassMaxDistance &&
         tzVecDistanceSq(m_v3Position, gp) < gfPerfectPassPasserMaxDistance * gfPerfectPassPasserMaxDistance;
}

// ---- the one-touch pass of a volley ---------------------------------------------------------

void cFielder::InitActionOneTouchPassFromVolley(cPlayer* pTarget) {
  TZ_ASSERT(pTarget != nullptr);
  if (pTarget == nullptr) return;
  InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f, fvNotSet, fvNotSet);
  CleanUpAction();
  m_eActionState = ACTION_ONETOUCH_PASS_FROM_VOLLEY;
  StartActionAnim(kOneTouchVolleyClips[ClockQuadrant(pTarget->m_v3Position)]);
  // The clip moves the body.
  m_eMovementState = MOVEMENT_FROM_ANIM;
  m_nAnimTurnAdjust = 0;
  m_v3AnimMoveAdjust = tzVector3{};
  m_fAnimAdjustBeginTime = m_pCurrentAnimController != nullptr ? m_pCurrentAnimController->m_fTime : 0.0f;
  m_fAnimAdjustEndTime = 0.0f;
  m_bFromAnimBlended = false;
  DoRegularPassing(pTarget, /*bVolley=*/false, /*bAllowLeadPass=*/true);
}

// ---- the reception --------------------------------------------------------------------------

void cFielder::ActionReceivePass(float dt) {
  cBall* ball = g_pBall;
  if (ball != nullptr && IsBallAtBallJoint()) {
    // The perfect pass carries on only into a first-time shot, and not from
    // the reception behind the body.
    const bool bKeepPerfect = ball->mbIsPerfectPass && m_DesireReceivePassSharedVars.iAttemptOneTouchShot != 0 &&
                              m_eAnimID != ANIM_PASS_RECEIVE_GROUND_RUN_0600;
    PickupBall(ball);
    if (bKeepPerfect) ball->mbIsPerfectPass = true;
  }
  IsActionAnimDone();
}
