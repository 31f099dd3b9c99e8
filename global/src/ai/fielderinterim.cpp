// Interim stand-ins of the field player: what the desire machine, the play
// scripts, the running clips, the shots, the reception, the reactions, the
// power-ups and the developer tools will do once they come.  Each part is
// marked with the work that replaces it; until then a small play of its own
// decides for the field player:
//  - in match play the head of its team's intercept order (or the target of a
//    pass) runs at the ball, the others run to their formation places; the
//    carrier runs at the other goal, shoots at a random point of the mouth
//    within FIELDER_SHOOTING_DISTANCE of its line, and passes to its best pass
//    target when an opponent field player comes within
//    FIELDER_PRESSURE_DISTANCE; each steers through the running action;
//  - a field player holding a pad is steered by it instead (stick, shoot,
//    pass, and the use control takes up its side's power-up);
//  - outside play the players stand, and a human kick-off taker passes when
//    it likes (else its wait runs out);
//  - it decides only while it runs or has no action, and it always leaves an
//    action for the dispatch; once the action played out, a desire to finish
//    it is over, and so is a reception once the pass went elsewhere.
#include <cmath>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/math/polar.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/aisandbox.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/formation.h"
#include "global/src/ai/game.h"
#include "global/src/ai/net.h"
#include "global/src/ai/powerup.h"
#include "global/src/ai/scripts/aiplay.h"
#include "global/src/ai/team.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/render/screeneffects.h"
#include "global/src/triggers/charactertriggers.h"
#include "global/src/world/stadium.h"

namespace {

// How long a pass reception lasts (the desire, and the receiver's wait).
constexpr f32 kInterimReceiveDuration = 3.0f;
// A shot aims this far inside the posts and below the bar (besides the
// ball's radius).
constexpr f32 kInterimShotMouthMargin = 0.1f;

bool InterimTimerRunning(const Timer& t) { return t.m_uPackedTime != 0; }

f32 InterimDistXY(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

f32 InterimLerp(f32 a, f32 b, f32 t) { return a + (b - a) * t; }

const FielderTweaks* InterimTweaksOf(const cFielder* f) { return static_cast<const FielderTweaks*>(f->m_pTweaks); }

// A teammate the interim play may pass to.
bool InterimPassable(const cFielder* passer, const cPlayer* target) {
  return target != nullptr && target != passer && target->IsFielderType();
}

}  // namespace

// ---- the desire machine (interim, W3-03) ---------------------------------------------------------

// Interim (W3-03, the desire machine's six rules): the interim play decides
// in UpdateDesireState instead.
void cFielder::CalculateNewDesire() {}

// Interim (W3-03, the desire update; the play's decisions move to the play
// scripts with W3-15 to W3-22): the interim play, while the fielder runs or
// has no action.
void cFielder::UpdateDesireState(float dt) {
  const bool free =
      m_eActionState == ACTION_NEED_ACTION || m_eActionState == ACTION_RUNNING || m_eActionState == ACTION_RUNNING_WB;
  if (free) {
    // The action it waited for has played out, or the pass it waited for went
    // elsewhere.
    const bool receiving = m_eFielderDesireState == FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE ||
                           m_eFielderDesireState == FIELDERDESIRE_RECEIVE_PASS_FROM_RUN;
    if (m_eFielderDesireState == FIELDERDESIRE_FINISH_ACTION ||
        (receiving && (g_pBall == nullptr || g_pBall->m_pPassTarget != this)))
      InitDesire(FIELDERDESIRE_NEED_DESIRE, 0.0f, 0.0f);
  }
  if (free && !UpdateRunToLocation(dt)) {
    if (GetGlobalPad() != nullptr)
      UpdateInterimPad(dt);
    else
      UpdateInterimAI(dt);
  }
  // The dispatch runs an action in every step.
  if (m_eActionState == ACTION_NEED_ACTION) RunAlong(m_aActualFacingDirection, 0.0f);
}

// Interim (W3-03, the controller step; the throw moment with W3-08): a
// power-up taken up in an earlier update is thrown, and a pad's use control
// takes up its side's power-up, unless a throw is under way or the captain's
// super shot runs; a player on the ground may still throw.
void cFielder::UpdateController(float dt) {
  if (m_Interim.eHeldPowerup != POWER_UP_NONE) ThrowPowerup();
  cGlobalPad* pad = GetGlobalPad();
  if (pad == nullptr || !InPlay() || IsFrozen()) return;
  if (pad->JustPressed(PAD_USE, true) && m_nPowerupAnimID < 0 && !g_pGame->mbCaptainShotToScoreOn)
    UseTeamPowerup(nullptr);
}

// Interim (W3-03, then W3-09): the meter's release is the shot's own.
void cFielder::DoHandleActiveShotMeter() {}

// Interim (W3-03): a desire is noted, and a queued one waits for the interim
// play to start it.
void cFielder::InitDesire(eFielderDesireState eDesire, f32 fConfidence, f32 fDuration, FuzzyVariant vOpt1,
                          FuzzyVariant vOpt2) {
  m_ePrevFielderDesireState = m_eFielderDesireState;
  m_eFielderDesireState = eDesire;
  m_fDesireConfidence = fConfidence;
  m_tDesireDuration.SetSeconds(fDuration);
  m_DesireCommonVars.v3DesiredPosition = m_v3Position;
  // Interim (W3-05): a run to a place keeps only its place.
  if (eDesire == FIELDERDESIRE_RUN_TO_LOCATION && vOpt1.mType == FT_VECTOR)
    m_DesireCommonVars.v3DesiredPosition = vOpt1.mData.vector;
}

void cFielder::QueueDesire(eFielderDesireState eDesire, f32 fDuration, FuzzyVariant vOpt1, FuzzyVariant vOpt2) {
  m_sQueuedDesireParams = sDesireParams();
  m_sQueuedDesireParams.fDuration = fDuration;
  m_sQueuedDesireParams.eDesireType = eDesire;
  m_sQueuedDesireParams.opt1 = vOpt1;
  m_sQueuedDesireParams.opt2 = vOpt2;
}

// ---- the interim play (W3-03, W3-05, then the play scripts) ------------------------------------

bool cFielder::InPlay() {
  return g_pGame != nullptr && (g_pGame->m_eGameState == GS_GAMEPLAY || g_pGame->m_eGameState == GS_OVERTIME);
}

void cFielder::TakeKickOff(cPlayer* pTarget) {
  if (m_pBall != nullptr && InterimPassable(this, pTarget)) InitActionPass(pTarget, false, true);
  GameEvents::Raise(GE_FIELDER_TIMED_ACTION);
  mtKickOffWaitTimer.m_uPackedTime = 0;
  mbCanKickoff = false;
}

// Interim (W3-03, the pad tests and the user-controlled desire).
void cFielder::UpdateInterimPad(float dt) {
  cGlobalPad* pad = GetGlobalPad();
  if (!InPlay()) {
    // At the kick-off its human passes when it likes.
    if (mbCanKickoff && m_pBall != nullptr && pad->JustPressed(PAD_PASS, true)) {
      TakeKickOff(DoFindBestPassTarget(false, false));
      if (m_eActionState == ACTION_PASS) return;
    }
    RunAlong(m_aActualFacingDirection, 0.0f);
    return;
  }
  const FielderTweaks* tweaks = InterimTweaksOf(this);
  if (tweaks == nullptr) {
    RunAlong(m_aActualFacingDirection, 0.0f);
    return;
  }
  const f32 s = (pad->polarAnalogLeft.r - g_fMovementDeadZone) / (1.0f - g_fMovementDeadZone);
  if (s > 0.0f) {
    const f32 t = s < 1.0f ? s : 1.0f;
    const u16 facing = static_cast<u16>(pad->polarAnalogLeft.a + cCameraManager::m_aJoystickRemap - 0x4000);
    RunAlong(facing,
             InterimLerp(tweaks->fJoggingSpeed, m_pBall != nullptr ? tweaks->fRunningWBSpeed : tweaks->fRunningSpeed, t));
  } else {
    RunAlong(m_aActualFacingDirection, 0.0f);
  }
  if (m_pBall == nullptr) ShouldIStrafe();
  if (m_pBall == nullptr) return;
  if (pad->JustPressed(PAD_SHOOT, true)) {
    InitActionShot(true);
  } else if (pad->JustPressed(PAD_PASS, true)) {
    cPlayer* target = DoFindBestPassTarget(false, false);
    if (InterimPassable(this, target)) InitActionPass(target, false, false);
  }
}

// Interim (from W3-03 it answers for AIPlay::CalculateNewDesire; W3-20 and
// W3-21 take over for their plays, W3-22 removes what is left).
void cFielder::UpdateInterimAI(float dt) {
  cBall* ball = g_pBall;
  if (!InPlay() || ball == nullptr || m_pTeam == nullptr) {
    RunAlong(ball != nullptr ? FacingToward(ball->m_v3Position) : m_aActualFacingDirection, 0.0f);
    return;
  }
  if (m_pBall != nullptr) {
    const cNet* net = m_pTeam->GetOtherNet();
    const f32 lineX = net != nullptr ? net->m_v3NetLocation.x : (GetSide() == 0 ? FIELD_GOAL_LINE_X : -FIELD_GOAL_LINE_X);
    if (std::fabs(lineX - m_v3Position.x) <= FIELDER_SHOOTING_DISTANCE) {
      InitActionShot(false);
      return;
    }
    const cPlayer* opponent = GetClosestOpponentFielder();
    if (opponent != nullptr && InterimDistXY(opponent->m_v3Position, m_v3Position) <= FIELDER_PRESSURE_DISTANCE) {
      cPlayer* target = DoFindBestPassTarget(false, false);
      if (InterimPassable(this, target)) {
        InitActionPass(target, false, false);
        return;
      }
    }
    // A point ahead on the way to the other goal.
    const tzVector3 goal = {{{lineX, 0.0f, 0.0f}}};
    const u16 toGoal = FacingToward(goal);
    const tzVector3 ahead = {{{m_v3Position.x + FIELDER_CARRIER_LEAD_DISTANCE * tzCos(toGoal),
                               m_v3Position.y + FIELDER_CARRIER_LEAD_DISTANCE * tzSin(toGoal), 0.0f}}};
    SetDesiredSpeedAndDirectionToPosition(dt, ahead, TR_FAR_DISTANCE, 1.0f, 1.0f);
    return;
  }

  // The head of the intercept order and a pass's target go for the ball,
  // unless a teammate holds it; the rest take their formation places.  The
  // dispatch's running takes the ball up when it comes within reach.
  const cPlayer* owner = ball->GetOwner();
  const bool teammateHasIt = owner != nullptr && owner->IsOnSameTeam(this);
  if (!teammateHasIt && (m_pTeam->m_pBallInterceptOrderedFielders[0] == this || ball->m_pPassTarget == this)) {
    SetDesiredSpeedAndDirectionToPosition(dt, ball->m_v3Position, TR_MOVING_TARGET, 1.0f, 1.0f);
    return;
  }
  tzVector3 place = m_v3Position;
  if (m_pTeam->m_pFormationManager != nullptr)
    m_pTeam->m_pFormationManager->CalculateFielderPosition(place, this, false, 1.0f);
  RunTo(dt, place);
}

bool cFielder::UpdateRunToLocation(float dt) {
  // A queued desire waits for the present one to end.
  if (m_sQueuedDesireParams.eDesireType != FIELDERDESIRE_NEED_DESIRE) {
    const bool desireOver = m_eFielderDesireState == FIELDERDESIRE_NEED_DESIRE || !InterimTimerRunning(m_tDesireDuration);
    if (desireOver) {
      const sDesireParams queued = m_sQueuedDesireParams;
      m_sQueuedDesireParams = sDesireParams();
      InitDesire(queued.eDesireType, 0.5f, queued.fDuration, queued.opt1, queued.opt2);
    }
  }
  if (m_eFielderDesireState != FIELDERDESIRE_RUN_TO_LOCATION) return false;
  if (!InterimTimerRunning(m_tDesireDuration)) {
    InitDesire(FIELDERDESIRE_NEED_DESIRE, 0.0f, 0.0f);
    return false;
  }
  // The run moves only the steering target: the formation's in-position flag
  // stays as it was.
  const u8 inFormationPlace = m_DesireCommonVars.bInPosition;
  RunTo(dt, m_DesireCommonVars.v3DesiredPosition);
  m_DesireCommonVars.bInPosition = inFormationPlace;
  if (m_fDistanceToDesiredPosition < FIELDER_RUN_TO_LOCATION_DONE_DISTANCE) {
    m_tDesireDuration.m_uPackedTime = 0;
    // The first of the match's characters tells the presentation that the
    // characters it sent to their places after a goal or the game are there.
    const bool directed = g_pGame != nullptr &&
                          (g_pGame->m_eGameState == GS_POST_GOAL || g_pGame->m_eGameState == GS_END_GAME);
    if (directed && g_pCharacters[0] == this) GameEvents::Raise(GE_PLAYER_IN_POSITION);
  }
  return true;
}

// ---- steering the interim play ---------------------------------------------------------------

// Interim (W3-06): turbo with the ball is not there yet; the fielder keeps
// running with the ball.
void cFielder::InitActionRunningWBTurbo() { ++m_Interim.nTurboWBRequests; }

void cFielder::RunAlong(u16 aFacing, f32 fSpeed) {
  StartRunning();
  m_aDesiredFacingDirection = aFacing;
  m_aDesiredMovementDirection = aFacing;
  m_fDesiredSpeed = fSpeed;
}

void cFielder::RunTo(float dt, const tzVector3& v3Target) {
  tzVector3 place = v3Target;
  place.z = 0.0f;
  SetDesiredSpeedAndDirectionToPosition(dt, place, TR_FAR_DISTANCE, 1.0f, 1.0f);
  m_fDistanceToDesiredPosition = InterimDistXY(m_v3DesiredPosition, m_v3Position);
  m_DesireCommonVars.bInPosition = m_fDistanceToDesiredPosition <= FIELDER_ARRIVAL_DISTANCE;
  if (m_pBall == nullptr) ShouldIStrafe();
}

u16 cFielder::FacingToward(const tzVector3& v3Target) const {
  const f32 dx = v3Target.x - m_v3Position.x, dy = v3Target.y - m_v3Position.y;
  if (dx * dx + dy * dy <= 1e-6f) return m_aActualFacingDirection;
  tzPolar polar;
  tzCartesianToPolar(polar, dx, dy);
  return polar.a;
}

// ---- shots (interim, W3-04) ------------------------------------------------------------------------

// Interim (W3-04): the kick clip plays and a carrier's shot leaves at once.
void cFielder::InitActionShot(bool bFromUser) {
  CleanUpAction();
  ++m_Interim.nShots;
  m_Interim.bShotFromUser = bFromUser;
  m_eActionState = ACTION_SHOT;
  StartActionAnim(ANIM_WINDUP_WB_KICK);
  if (m_pBall != nullptr) ShootAtNet();
}

void cFielder::ShootAtNet() {
  cBall* ball = m_pBall;
  const FielderTweaks* tweaks = InterimTweaksOf(this);
  if (ball == nullptr || tweaks == nullptr) return;
  const cNet* net = m_pTeam != nullptr ? m_pTeam->GetOtherNet() : nullptr;
  const f32 lineX = net != nullptr ? net->m_v3NetLocation.x : (GetSide() == 0 ? FIELD_GOAL_LINE_X : -FIELD_GOAL_LINE_X);
  // A random point of the mouth, inside the posts and below the bar.
  f32 halfWidth = 0.5f * cNet::GetNetWidth() - BALL_RADIUS - kInterimShotMouthMargin;
  if (halfWidth < 0.0f) halfWidth = 0.0f;
  f32 height = cNet::GetNetHeight() - 2.0f * BALL_RADIUS - kInterimShotMouthMargin;
  if (height < 0.0f) height = 0.0f;
  tzVector3 target;
  target.x = lineX;
  target.y = -halfWidth + tzRandomf(2.0f * halfWidth, &tzDefaultSeed);
  target.z = BALL_RADIUS + tzRandomf(height, &tzDefaultSeed);
  const f32 range = tweaks->fShotMaxSpeed - tweaks->fShotMinSpeed;
  const f32 speed = tweaks->fShotMinSpeed + (range > 0.0f ? tzRandomf(range, &tzDefaultSeed) : 0.0f);

  ReleaseBall();
  if (ball->m_pPhysicsBall != nullptr) ball->m_pPhysicsBall->m_bUseMagnusEffect = false;
  const f32 dx = target.x - ball->m_v3Position.x, dy = target.y - ball->m_v3Position.y,
            dz = target.z - ball->m_v3Position.z;
  const f32 distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  tzVector3 velocity = {{{tzCos(m_aActualFacingDirection) * speed, tzSin(m_aActualFacingDirection) * speed, 0.0f}}};
  if (speed > 0.0f) ball->ShootAtFast(velocity, target, distance / speed);
  ball->m_v3ShotTarget = target;
  const tzVector3 noSpin = {};
  ball->Shoot(velocity, noSpin, SPINTYPE_NONE, false, false, false);
  ball->m_pShooter = this;
  ball->m_v3ShotTarget = target;
  ball->m_uGoalType = BALL_GOAL_TYPE_SHOT;
  // The shooter lets the ball through for a moment.
  if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->m_CanCollideWithBall = 0;
  m_tNoPickupTimer.SetSeconds(g_fPassNoPickupTime);
  ++m_Interim.nShotsAtNet;
  m_Interim.v3ShotTarget = target;
  EmitBallShot(this, BALL_EFFECT_REGULAR_SHOT, nullptr, false);
  if (ShotAtGoalData* d = GameEvents::Raise<ShotAtGoalData>(GE_SHOT)) d->pShooter = this;
  DoAwardPowerupStuff(AWARD_POWERUP_POWER_SHOT, 0.0f);
}

// Interim (W3-04): noted.
void cFielder::ShootBallDueToContact(const tzVector3& v3Velocity) {
  ++m_Interim.nBallKnocks;
  m_Interim.v3BallKnockVelocity = v3Velocity;
}

// ---- the actions of later work: over when their clip is nearly over -------------------------------

// Interim (W3-07).
void cFielder::ActionDeke(float dt) { IsActionAnimDone(); }
void cFielder::ActionElectrocution(float dt) { IsActionAnimDone(); }
void cFielder::ActionSlideAttack(float dt) { IsActionAnimDone(); }
// Interim (W3-04).
void cFielder::ActionLooseBallPass(float dt) { IsActionAnimDone(); }
void cFielder::ActionLooseBallShot(float dt) { IsActionAnimDone(); }
void cFielder::ActionOneTimer(float dt) { IsActionAnimDone(); }
void cFielder::ActionShot(float dt) { IsActionAnimDone(); }
// Interim (W3-06).
void cFielder::ActionRunningWBTurbo(float dt) { IsActionAnimDone(); }
void cFielder::ActionRunningWBTurboTurn(float dt) { IsActionAnimDone(); }
// Interim (W3-09).
void cFielder::ActionShootToScore(float dt) { IsActionAnimDone(); }

// ---- reactions (interim, W3-07) ----------------------------------------------------------------

void cFielder::InterimKnockDown(eFielderActionState eReaction, int nAnim) {
  InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f, fvNotSet, fvNotSet);
  CleanUpAction();
  m_eActionState = eReaction;
  StartActionAnim(nAnim);
  // The fall moves the body.
  m_eMovementState = MOVEMENT_FROM_ANIM;
  m_nAnimTurnAdjust = 0;
  m_v3AnimMoveAdjust = tzVector3{};
  m_fAnimAdjustBeginTime = m_pCurrentAnimController != nullptr ? m_pCurrentAnimController->m_fTime : 0.0f;
  m_fAnimAdjustEndTime = 0.0f;
  m_bFromAnimBlended = false;
}

void cFielder::InitActionHitReact(cPlayer* pHitter, u16 aHitDirection, bool bDoFrameLock) {
  m_Interim.pHitter = pHitter;
  m_Interim.aHitDirection = aHitDirection;
  InterimKnockDown(ACTION_HIT_REACT, ANIM_HIT_REACT_1200);
  mActionHitReactActionVars.bDoFrameLock = bDoFrameLock;
}

void cFielder::InitActionSlideAttackReact(cPlayer* pAttacker, bool bFromFront) {
  m_Interim.pSlideAttacker = pAttacker;
  InterimKnockDown(ACTION_SLIDE_ATTACK_REACT, ANIM_SATTACK_REACT_1200);
}

// ---- power-ups and the stadium's hits (interim, W3-08) ------------------------------------------

void cFielder::SetPowerup(ePowerUpType eType, int nCount, cFielder* pTarget) {
  const GameTweaks* tweaks = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  switch (eType) {
    case POWER_UP_GREEN_SHELL:
    case POWER_UP_RED_SHELL:
    case POWER_UP_QUILLO_SHELL:
    case POWER_UP_FREEZE_SHELL:
    case POWER_UP_BANANA:
    case POWER_UP_BLASTIK:
      m_pPowerupTarget = pTarget != nullptr ? pTarget : FindPowerupTarget(this, nullptr);
      m_Interim.eHeldPowerup = eType;
      m_Interim.nHeldPowerupCount = nCount;
      m_nPowerupAnimID = ANIM_THROW_POWERUP_RIGHT;
      break;
    case POWER_UP_GRINDEL: {
      m_pPowerupTarget = pTarget != nullptr ? pTarget : FindPowerupTarget(this, nullptr);
      BasicStadium* stadium = BasicStadium::GetCurrentStadium();
      if (stadium != nullptr && stadium->mpNPCManager != nullptr && stadium->mpNPCManager->mpGrindel != nullptr)
        stadium->mpNPCManager->mpGrindel->Fall(this, m_pPowerupTarget);
      break;
    }
    case POWER_UP_MUSHROOM:
    case POWER_UP_STAR:
      m_ePowerup = eType;
      m_tPowerupEffectTime.SetSeconds(tweaks == nullptr ? 0.0f
                                      : eType == POWER_UP_MUSHROOM ? tweaks->fMushroomEffectTime
                                                                   : tweaks->fStarEffectTime);
      break;
    default: break;
  }
}

void cFielder::ThrowPowerup() {
  const ePowerUpType eType = m_Interim.eHeldPowerup;
  const s32 nCount = m_Interim.nHeldPowerupCount;
  m_Interim.eHeldPowerup = POWER_UP_NONE;
  m_Interim.nHeldPowerupCount = 0;
  if (eType < POWER_UP_GREEN_SHELL || eType > POWER_UP_BLASTIK) return;
  m_pPowerupTarget = FindPowerupTarget(this, nullptr);
  const bool thrown = PowerupCreateAndThrow(this, eType, nCount, nullptr);
  TZ_ASSERT(thrown);
  (void)thrown;
  ++m_Interim.nThrows;
  m_nPowerupAnimID = -1;
}

bool cFielder::UseTeamPowerup(cFielder* pTarget) {
  if (m_pTeam == nullptr || m_ePowerup == POWER_UP_STAR) return false;
  tPowerupSlot* slots = m_pTeam->m_ePowerupList;
  // A player on the ground cannot start the mushroom or the star.
  if (IsFallenDown(0.0f) && (slots[0].type == POWER_UP_STAR || slots[0].type == POWER_UP_MUSHROOM)) return false;
  if (slots[0].type == POWER_UP_NONE) {
    if (slots[1].type == POWER_UP_NONE) return false;
    const tPowerupSlot second = slots[1];
    slots[1] = slots[0];
    slots[0] = second;
  }
  SetPowerup(slots[0].type, slots[0].count, pTarget);
  m_pTeam->ClearCurrentPowerUp();
  return true;
}

namespace {

// Whether an item's hit takes on the player.
bool InterimTakesItemHit(const cFielder* f) { return f->m_ePowerup != POWER_UP_STAR && !f->IsInvincible(); }

// A pass flying to the player ends.
void InterimEndPassTo(const cFielder* f) {
  if (g_pBall != nullptr && g_pBall->m_pPassTarget == f) g_pBall->ClearPassTarget();
}

}  // namespace

bool cFielder::CollideWithShellCallback(ePowerupSize eSize, const tzVector3& v3CollisionLocation,
                                        const tzVector3& v3CollisionVelocity) {
  if (!InterimTakesItemHit(this)) return false;
  ++m_Interim.nItemHits;
  InterimKnockDown(ACTION_SHELL_REACT, ANIM_SATTACK_REACT_1200);
  return true;
}

bool cFielder::CollideWithFreezeCallback() {
  if (!InterimTakesItemHit(this)) return false;
  ++m_Interim.nItemHits;
  const GameTweaks* tweaks = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  m_tFrozenTimer.SetSeconds(tweaks != nullptr ? tweaks->fFreezeShellFrozenTime : 0.0f);
  return true;
}

bool cFielder::CollideWithBananaCallback(const tzVector3& v3CollisionLocation) {
  if (!InterimTakesItemHit(this)) return false;
  ++m_Interim.nItemHits;
  InterimKnockDown(ACTION_BANANA_REACT, ANIM_BANANA_REACT_1200);
  return true;
}

// Interim (W3-07): the blast knocks the player down at once; no blast is left
// pending.
void cFielder::SetBombImpactTime(const tzVector3& v3CollisionLocation, f32 fBombRadius) {
  if (!InterimTakesItemHit(this)) return;
  ++m_Interim.nItemHits;
  InterimKnockDown(ACTION_BOMB_REACT, ANIM_BOMB_REACT_1200);
}

void cFielder::CollideWithBlastikCallback(const tzVector3& v3Location, f32 fRadius) {}

void cFielder::CollideWithChainCallback(Grindel* pChain) {
  ++m_Interim.nChainHits;
  m_Interim.pLastChain = pChain;
  InterimEndPassTo(this);
  InterimKnockDown(ACTION_SQUISH_REACT, ANIM_SQUASH);
}

void cFielder::CollideWithGorathCallback(Gorath* pGorath) {
  ++m_Interim.nGorathHits;
  m_Interim.pLastGorath = pGorath;
  InterimEndPassTo(this);
  // The boss takes no ball along: a carrier lets go of it.
  if (m_pBall != nullptr) ReleaseBall();
  if (!IsFallenDown(0.0f)) {
    InterimKnockDown(ACTION_HIT_REACT, ANIM_HIT_REACT_1200);
    mActionHitReactActionVars.bDoFrameLock = false;
  }
}

void cFielder::CollideWithSidelineFragmentCallback(const tzVector3& v3CollisionLocation,
                                                   const tzVector3& v3CollisionVelocity) {
  if (IsFallenDown(0.0f) || m_eActionState == ACTION_POST_WHISTLE || IsInvincible()) return;
  ++m_Interim.nFragmentHits;
  m_Interim.v3FragmentLocation = v3CollisionLocation;
  m_Interim.v3FragmentVelocity = v3CollisionVelocity;
  InterimEndPassTo(this);
  InterimKnockDown(ACTION_SHELL_REACT, ANIM_SATTACK_REACT_1200);
}

void cFielder::DoAwardPowerupStuff(eAwardPowerupType eType, f32 fValue) {
  ++m_Interim.nAwards;
  m_Interim.eAward = eType;
  const GameTweaks* tweaks = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  f32 lo = 0.0f, hi = 0.0f;
  if (tweaks != nullptr) {
    switch (eType) {
      case AWARD_POWERUP_POWER_SHOT: lo = hi = tweaks->fPowerupPowerShotMinAmount; break;
      case AWARD_POWERUP_INTERCEPT_PASS:
        lo = tweaks->fPowerupInterceptPassMinAmount;
        hi = tweaks->fPowerupInterceptPassMaxAmount;
        break;
      case AWARD_POWERUP_PERFECT_PASS:
        lo = tweaks->fPowerupPerfectPassMinAmount;
        hi = tweaks->fPowerupPerfectPassMaxAmount;
        break;
      case AWARD_POWERUP_CONTEXT_DEKE:
        lo = tweaks->fPowerupContextDekeMinAmount;
        hi = tweaks->fPowerupContextDekeMaxAmount;
        break;
      default: break;
    }
  }
  f32 worth = lo + tzRandomf(1.0f, &tzDefaultSeed) * (hi - lo);
  worth = worth < 0.0f ? 0.0f : (worth > 1.0f ? 1.0f : worth);
  if (PowerupData* d = GameEvents::Raise<PowerupData>(GE_POWERUP_AWARDED)) {
    d->pAwarder = this;
    d->fAwardWorth = worth;
  }
}

void cFielder::DoPenaltyCardBooking(cFielder* pVictim, ePenaltyType eType) {
  ++m_Interim.nBookings;
  m_Interim.pBookedVictim = pVictim;
  m_Interim.ePenalty = eType;
}

void cFielder::TestCollisionForInvicibility(cFielder* pOther) { m_Interim.pInvincibilityTest = pOther; }

// ---- the reception (interim, W3-06) ------------------------------------------------------------

const LooseBallContactAnimInfo* cFielder::GetReceivePassBallContactAnimInfo(cBall* pBall, const tzVector3& v3Aim,
                                                                            u16 aFacing, bool bLead, bool bVolley) {
  s32 anim = ANIM_PASS_RECEIVE_GROUND_IDLE_1200;
  if (bLead)
    anim = bVolley ? ANIM_PASS_RECEIVE_VOLLEY_RUN_1200 : ANIM_PASS_RECEIVE_GROUND_RUN_1200;
  else if (bVolley)
    anim = ANIM_PASS_RECEIVE_VOLLEY_IDLE_1200;
  if (m_pAnimInventory == nullptr || anim >= m_pAnimInventory->m_nNumProperties) return nullptr;
  const cSAnim* clip = m_pAnimInventory->GetAnim(anim);
  if (clip == nullptr) return nullptr;
  m_ReceiveContactInfo.nAnimID = anim;
  m_ReceiveContactInfo.fAnimContactFrame = 0.5f * static_cast<f32>(clip->GetNumKeys());
  m_ReceiveContactInfo.aIncomingAngleMin = 0x0000;
  m_ReceiveContactInfo.aIncomingAngleMax = 0xFFFF;
  return &m_ReceiveContactInfo;
}

void cFielder::InitDesireReceivePassFromRun(const LooseBallContactAnimInfo* pInfo, const tzVector3& v3Lead,
                                            bool bVolley, const tzVector3& v3Aim) {
  ++m_Interim.nReceives;
  m_Interim.pReceiveInfo = pInfo;
  m_Interim.v3ReceiveLead = v3Lead;
  m_Interim.v3ReceiveAim = v3Aim;
  m_Interim.bReceiveVolley = bVolley;
  InitDesire(FIELDERDESIRE_RECEIVE_PASS_FROM_RUN, 1.0f, kInterimReceiveDuration);
  m_DesireReceivePassSharedVars.bVolleyPassReceive = bVolley;
  if (g_pBall != nullptr) {
    g_pBall->m_pPassTarget = this;
    g_pBall->m_v3PassIntercept = v3Aim;
    g_pBall->m_tPassTargetTimer.SetSeconds(kInterimReceiveDuration);
  }
}

void cFielder::InitDesireReceivePassFromIdle(const LooseBallContactAnimInfo* pInfo, u16 aFacing, bool bVolley) {
  ++m_Interim.nReceives;
  m_Interim.pReceiveInfo = pInfo;
  m_Interim.aReceiveFacing = aFacing;
  m_Interim.bReceiveVolley = bVolley;
  InitDesire(FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE, 1.0f, kInterimReceiveDuration);
  m_DesireReceivePassSharedVars.bVolleyPassReceive = bVolley;
  if (g_pBall != nullptr) {
    g_pBall->m_pPassTarget = this;
    g_pBall->m_v3PassIntercept = m_v3Position;
    g_pBall->m_tPassTargetTimer.SetSeconds(kInterimReceiveDuration);
  }
}

// ---- the release program's state queries (interim, W4-14) ------------------------------------------

bool cFielder::CanReceivePass() const { return !IsFrozen() && !IsFallenDown(0.0f); }

bool cFielder::ShouldILeadPass() const { return m_eActionState == ACTION_RUNNING; }

// ---- the debug display (interim, W3-14) -------------------------------------------------------------

int cFielder::GetDebugValue() { return cCharacter::GetDebugValue(); }

void cFielder::ReplayDebugDraw(int nIndex, const DrawableCharacter& drawable) {}

// ---- the play and the developer tools (interim) --------------------------------------------------------

// Interim (W3-15): no play runs yet.
void AIPlay::Update(float dt) {}

#if !TZ_RELEASE
// Interim (W4-05, the AI sandbox): no test drives a field player.
bool AISandbox::UpdateFielder(float dt, cFielder* pFielder) { return false; }
#endif
