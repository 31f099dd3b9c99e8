// The field player (interim: the small play of fielder.h; the actions and
// desires the match core starts are noted).
#include "global/src/ai/fielder.h"

#include <cmath>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/math/polar.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/avoidcontroller.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/formation.h"
#include "global/src/ai/game.h"
#include "global/src/ai/net.h"
#include "global/src/ai/powerup.h"
#include "global/src/ai/shotmeter.h"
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
constexpr f32 kFielderReceiveDuration = 3.0f;
// A shot aims this far inside the posts and below the bar (besides the
// ball's radius).
constexpr f32 kFielderShotMouthMargin = 0.1f;

bool FielderTimerRunning(const Timer& t) { return t.m_uPackedTime != 0; }

f32 FielderDistXY(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

f32 FielderLerp(f32 a, f32 b, f32 t) { return a + (b - a) * t; }

const FielderTweaks* FielderTweaksOf(const cFielder* f) { return static_cast<const FielderTweaks*>(f->m_pTweaks); }

}  // namespace

cFielder::cFielder(int id, int nTeamID, eCharacterClass cc, const u32* nModelID, const cSHierarchy* pHierarchy,
                   cAnimInventory* pAnimInventory, const CharacterPhysicsData* pPhysicsData, PlayerTweaks* pTweaks,
                   const AnimRetargetList* pAnimRetargetList)
    : cPlayer(id, cc, nModelID, pHierarchy, pAnimInventory, pPhysicsData, pTweaks, pAnimRetargetList, FIELDER) {
  // Standing: the facing seeks the desired one with the running turn tuning,
  // the speed stays 0.
  SetMovementState(MOVEMENT_NONE, pTweaks->fRunningDirectionSeekSpeed, pTweaks->fRunningDirectionSeekFalloff);
  m_pAvoidance = new AvoidController(this);
}

cFielder::cFielder() {
  m_eClassType = FIELDER;
  m_pAvoidance = new AvoidController(this);
}

cFielder::~cFielder() { delete m_pAvoidance; }

void cFielder::PreUpdate(float dt) {
  cPlayer::PreUpdate(dt);
  mbWasHitByPowerupThisFrame = false;
}

void cFielder::Update(float dt) {
  m_fDistanceToDesiredPosition = FIELDER_DISTANCE_NOT_COMPUTED;
  cPlayer::Update(dt);
  m_tFrozenTimer.Countdown(dt, 0.0f);
  m_Interim.tKnockedDown.Countdown(dt, 0.0f);
  // The mushroom and the star wear off when their time runs out.
  if ((m_ePowerup == POWER_UP_MUSHROOM || m_ePowerup == POWER_UP_STAR) && m_tPowerupEffectTime.m_uPackedTime != 0 &&
      m_tPowerupEffectTime.Countdown(dt, 0.0f))
    m_ePowerup = POWER_UP_NONE;
  // The throw moment of a power-up taken up in an earlier update.
  if (m_Interim.eHeldPowerup != POWER_UP_NONE) ThrowPowerup();
  m_tDesireDuration.Countdown(dt, 0.0f);
  UpdateKickOff(dt);
  // A run to a place that a desire gives comes before the pad and the
  // interim play.
  if (!UpdateRunToLocation(dt)) {
    if (GetGlobalPad() != nullptr)
      UpdateController(dt);
    else
      UpdateInterimAI(dt);
  }
  if (m_pAvoidance != nullptr) m_pAvoidance->Update(dt);
  cCharacter::Update(dt);
}

// ---- the interim play --------------------------------------------------------------------------

bool cFielder::InPlay() {
  return g_pGame != nullptr && (g_pGame->m_eGameState == GS_GAMEPLAY || g_pGame->m_eGameState == GS_OVERTIME);
}

void cFielder::UpdateKickOff(float dt) {
  if (!FielderTimerRunning(mtKickOffWaitTimer)) return;
  if (mtKickOffWaitTimer.Countdown(dt, 0.0f)) TakeKickOff(DoFindBestPassTarget(false, false));
}

void cFielder::TakeKickOff(cPlayer* pTarget) {
  if (m_pBall != nullptr && pTarget != nullptr && pTarget != this && pTarget->IsFielderType())
    InitActionPass(pTarget, false, true);
  ++m_Interim.nKickOffs;
  GameEvents::Raise(GE_FIELDER_TIMED_ACTION);
  mtKickOffWaitTimer.m_uPackedTime = 0;
  mbCanKickoff = false;
}

void cFielder::UpdateController(float dt) {
  cGlobalPad* pad = GetGlobalPad();
  if (!InPlay()) {
    // At the kick-off its human passes when it likes.
    if (mbCanKickoff && m_pBall != nullptr && pad->JustPressed(PAD_PASS, true))
      TakeKickOff(DoFindBestPassTarget(false, false));
    Stand(m_aActualFacingDirection);
    return;
  }
  // The use control takes up the side's current power-up, unless a throw is
  // under way or the captain's super shot runs; a player on the ground may
  // still throw.
  if (!IsFrozen() && pad->JustPressed(PAD_USE, true) && m_nPowerupAnimID < 0 && !g_pGame->mbCaptainShotToScoreOn)
    UseTeamPowerup(nullptr);
  if (IsFrozen() || IsFallenDown(0.0f)) {
    Stand(m_aActualFacingDirection);
    return;
  }
  if (UpdateKick(dt)) return;
  const FielderTweaks* tweaks = FielderTweaksOf(this);
  if (tweaks == nullptr) return;
  const f32 s = (pad->polarAnalogLeft.r - g_fMovementDeadZone) / (1.0f - g_fMovementDeadZone);
  if (s > 0.0f) {
    const f32 t = s < 1.0f ? s : 1.0f;
    const u16 facing = static_cast<u16>(pad->polarAnalogLeft.a + cCameraManager::m_aJoystickRemap - 0x4000);
    Run(facing, FielderLerp(tweaks->fJoggingSpeed, m_pBall != nullptr ? tweaks->fRunningWBSpeed : tweaks->fRunningSpeed, t));
  } else {
    Run(m_aActualFacingDirection, 0.0f);
  }
  if (m_pBall == nullptr) {
    TryPickupBall();
  } else if (pad->JustPressed(PAD_SHOOT, true)) {
    InitActionShot(true);
  } else if (pad->JustPressed(PAD_PASS, true)) {
    InitActionPass(DoFindBestPassTarget(false, false), false, false);
  }
}

void cFielder::UpdateInterimAI(float dt) {
  cBall* ball = g_pBall;
  if (!InPlay() || ball == nullptr || m_pTeam == nullptr) {
    Stand(ball != nullptr ? FacingToward(ball->m_v3Position) : m_aActualFacingDirection);
    return;
  }
  if (IsFrozen() || IsFallenDown(0.0f)) {
    Stand(m_aActualFacingDirection);
    return;
  }
  if (UpdateKick(dt)) return;
  // A reception whose pass has ended is over.
  const bool receiving = m_eFielderDesireState == FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE ||
                         m_eFielderDesireState == FIELDERDESIRE_RECEIVE_PASS_FROM_RUN;
  if (receiving && ball->m_pPassTarget != this) InitDesire(FIELDERDESIRE_NEED_DESIRE, 0.0f, 0.0f);

  if (m_pBall == nullptr && TryPickupBall()) return;

  if (m_pBall != nullptr) {
    const cNet* net = m_pTeam->GetOtherNet();
    const f32 lineX = net != nullptr ? net->m_v3NetLocation.x : (GetSide() == 0 ? FIELD_GOAL_LINE_X : -FIELD_GOAL_LINE_X);
    if (std::fabs(lineX - m_v3Position.x) <= FIELDER_SHOOTING_DISTANCE) {
      InitActionShot(false);
      return;
    }
    const cPlayer* opponent = GetClosestOpponentFielder();
    if (opponent != nullptr && FielderDistXY(opponent->m_v3Position, m_v3Position) <= FIELDER_PRESSURE_DISTANCE) {
      cPlayer* target = DoFindBestPassTarget(false, false);
      if (target != nullptr && target != this && target->IsFielderType()) {
        InitActionPass(target, false, false);
        return;
      }
    }
    const tzVector3 goal = {{{lineX, 0.0f, 0.0f}}};
    const FielderTweaks* tweaks = FielderTweaksOf(this);
    Run(FacingToward(goal), tweaks != nullptr ? tweaks->fRunningWBSpeed : 0.0f);
    return;
  }

  // The head of the intercept order and a pass's target go for the ball,
  // unless a teammate holds it; the rest take their formation places.
  const cPlayer* owner = ball->GetOwner();
  const bool teammateHasIt = owner != nullptr && owner->IsOnSameTeam(this);
  if (!teammateHasIt && (m_pTeam->m_pBallInterceptOrderedFielders[0] == this || ball->m_pPassTarget == this)) {
    const FielderTweaks* tweaks = FielderTweaksOf(this);
    m_v3DesiredPosition = ball->m_v3Position;
    m_v3DesiredPosition.z = 0.0f;
    m_fDistanceToDesiredPosition = FielderDistXY(m_v3DesiredPosition, m_v3Position);
    Run(FacingToward(ball->m_v3Position), tweaks != nullptr ? tweaks->fRunningSpeed : 0.0f);
    return;
  }
  tzVector3 place = m_v3Position;
  if (m_pTeam->m_pFormationManager != nullptr)
    m_pTeam->m_pFormationManager->CalculateFielderPosition(place, this, false, 1.0f);
  RunTo(place);
}

bool cFielder::UpdateRunToLocation(float dt) {
  // A queued desire waits for the present one to end, and for the player to be
  // up and done with its kick.
  if (m_sQueuedDesireParams.eDesireType != FIELDERDESIRE_NEED_DESIRE) {
    const bool desireOver = m_eFielderDesireState == FIELDERDESIRE_NEED_DESIRE || !FielderTimerRunning(m_tDesireDuration);
    if (desireOver && !IsFrozen() && !IsFallenDown(0.0f)) {
      if (UpdateKick(dt)) return true;
      const sDesireParams queued = m_sQueuedDesireParams;
      m_sQueuedDesireParams = sDesireParams();
      InitDesire(queued.eDesireType, 0.5f, queued.fDuration, queued.opt1, queued.opt2);
    }
  }
  if (m_eFielderDesireState != FIELDERDESIRE_RUN_TO_LOCATION) return false;
  if (!FielderTimerRunning(m_tDesireDuration)) {
    InitDesire(FIELDERDESIRE_NEED_DESIRE, 0.0f, 0.0f);
    return false;
  }
  // Down or frozen, the player's own play keeps it standing.
  if (IsFrozen() || IsFallenDown(0.0f)) return false;
  // The run moves only the steering target: the formation's in-position flag
  // stays as it was.
  const u8 inFormationPlace = m_DesireCommonVars.bInPosition;
  RunTo(m_DesireCommonVars.v3DesiredPosition);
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

bool cFielder::UpdateKick(float dt) {
  if (!FielderTimerRunning(m_Interim.tKick)) return false;
  if (!m_Interim.tKick.Countdown(dt, 0.0f)) {
    Run(m_aActualFacingDirection, 0.0f);
    return true;
  }
  m_eActionState = ACTION_NEED_ACTION;
  return false;
}

bool cFielder::TryPickupBall() {
  cBall* ball = g_pBall;
  if (ball == nullptr || m_pBall != nullptr || !CanPickupBall(ball)) return false;
  PickupBall(ball);
  InitDesire(FIELDERDESIRE_NEED_DESIRE, 0.0f, 0.0f);
  CleanUpAction();
  m_eActionState = ACTION_RUNNING_WB;
  mActionRunningVars = {};
  mActionRunningWBVars = {};
  return true;
}

void cFielder::ShootAtNet() {
  cBall* ball = m_pBall;
  const FielderTweaks* tweaks = FielderTweaksOf(this);
  if (ball == nullptr || tweaks == nullptr) return;
  const cNet* net = m_pTeam != nullptr ? m_pTeam->GetOtherNet() : nullptr;
  const f32 lineX = net != nullptr ? net->m_v3NetLocation.x : (GetSide() == 0 ? FIELD_GOAL_LINE_X : -FIELD_GOAL_LINE_X);
  // A random point of the mouth, inside the posts and below the bar.
  f32 halfWidth = 0.5f * cNet::GetNetWidth() - BALL_RADIUS - kFielderShotMouthMargin;
  if (halfWidth < 0.0f) halfWidth = 0.0f;
  f32 height = cNet::GetNetHeight() - 2.0f * BALL_RADIUS - kFielderShotMouthMargin;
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

void cFielder::Run(u16 aFacing, f32 fSpeed) {
  const FielderTweaks* tweaks = FielderTweaksOf(this);
  if (tweaks == nullptr) return;
  const bool withBall = m_pBall != nullptr;
  const bool kicking = FielderTimerRunning(m_Interim.tKick);
  if (!kicking) m_eActionState = withBall ? ACTION_RUNNING_WB : ACTION_RUNNING;
  if (withBall) {
    SetMovementState(MOVEMENT_RUNNING, tweaks->fRunningWBDirectionSeekSpeed, tweaks->fRunningWBDirectionSeekFalloff);
    m_fAccel = tweaks->fRunningWBAccel;
    m_fDecel = fSpeed > 0.0f ? tweaks->fRunningWBDecel : tweaks->fRunningWBStopDecel;
  } else {
    SetMovementState(MOVEMENT_RUNNING, tweaks->fRunningDirectionSeekSpeed, tweaks->fRunningDirectionSeekFalloff);
    m_fAccel = tweaks->fRunningAccel;
    m_fDecel = fSpeed > 0.0f ? tweaks->fRunningDecel : tweaks->fRunningStopDecel;
  }
  m_aDesiredFacingDirection = aFacing;
  m_aDesiredMovementDirection = aFacing;
  m_fDesiredSpeed = fSpeed;
  if (kicking) return;
  const bool moving = fSpeed > 0.0f || m_fActualSpeed >= g_fMinimumSpeedForActivity;
  PlayAnim(moving ? (withBall ? ANIM_RUN_WB : ANIM_RUN) : (withBall ? ANIM_IDLE_WB : ANIM_IDLE));
}

void cFielder::RunTo(const tzVector3& v3Target) {
  const FielderTweaks* tweaks = FielderTweaksOf(this);
  m_v3DesiredPosition = v3Target;
  m_v3DesiredPosition.z = 0.0f;
  const f32 d = FielderDistXY(v3Target, m_v3Position);
  m_fDistanceToDesiredPosition = d;
  m_DesireCommonVars.bInPosition = d <= FIELDER_ARRIVAL_DISTANCE;
  if (tweaks == nullptr) return;
  if (d <= FIELDER_ARRIVAL_DISTANCE) {
    const u16 facing = g_pBall != nullptr ? FacingToward(g_pBall->m_v3Position) : m_aActualFacingDirection;
    if (m_fActualSpeed < g_fMinimumSpeedForActivity)
      Stand(facing);
    else
      Run(m_aActualFacingDirection, 0.0f);
    return;
  }
  const f32 speed = d < FIELDER_SLOW_DOWN_DISTANCE
                        ? FielderLerp(tweaks->fJoggingSpeed, tweaks->fRunningSpeed, d / FIELDER_SLOW_DOWN_DISTANCE)
                        : tweaks->fRunningSpeed;
  Run(FacingToward(v3Target), speed);
}

void cFielder::Stand(u16 aFacing) {
  const FielderTweaks* tweaks = FielderTweaksOf(this);
  if (tweaks == nullptr) return;
  SetMovementState(MOVEMENT_NONE, tweaks->fRunningDirectionSeekSpeed, tweaks->fRunningDirectionSeekFalloff);
  m_aDesiredFacingDirection = aFacing;
  m_aDesiredMovementDirection = aFacing;
  m_fDesiredSpeed = 0.0f;
  PlayAnim(m_pBall != nullptr ? ANIM_IDLE_WB : ANIM_IDLE);
}

void cFielder::PlayAnim(int nAnimID) {
  if (m_pAnimInventory == nullptr || m_pAILayer == nullptr || nAnimID >= m_pAnimInventory->m_nNumProperties) return;
  if (m_eAnimID == nAnimID && m_pCurrentAnimController != nullptr) return;
  cPN_SAnimController* controller = NewAnimController(nAnimID);
  InsertAILayerNode(controller, m_pAnimInventory->m_pAnimProperties[nAnimID].blendAmount);
  m_pCurrentAnimController = controller;
  SetAnimID(nAnimID);
}

u16 cFielder::FacingToward(const tzVector3& v3Target) const {
  const f32 dx = v3Target.x - m_v3Position.x, dy = v3Target.y - m_v3Position.y;
  if (dx * dx + dy * dy <= 1e-6f) return m_aActualFacingDirection;
  tzPolar polar;
  tzCartesianToPolar(polar, dx, dy);
  return polar.a;
}

// ---- power-ups --------------------------------------------------------------------------------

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
bool FielderTakesItemHit(const cFielder* f) { return f->m_ePowerup != POWER_UP_STAR && !f->IsInvincible(); }

}  // namespace

bool cFielder::CollideWithShellCallback(ePowerupSize eSize, const tzVector3& v3CollisionLocation,
                                        const tzVector3& v3CollisionVelocity) {
  if (!FielderTakesItemHit(this)) return false;
  ++m_Interim.nItemHits;
  m_Interim.tKnockedDown.SetSeconds(FIELDER_KNOCKED_DOWN_TIME);
  return true;
}

bool cFielder::CollideWithFreezeCallback() {
  if (!FielderTakesItemHit(this)) return false;
  ++m_Interim.nItemHits;
  const GameTweaks* tweaks = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  m_tFrozenTimer.SetSeconds(tweaks != nullptr ? tweaks->fFreezeShellFrozenTime : 0.0f);
  return true;
}

bool cFielder::CollideWithBananaCallback(const tzVector3& v3CollisionLocation) {
  if (!FielderTakesItemHit(this)) return false;
  ++m_Interim.nItemHits;
  m_Interim.tKnockedDown.SetSeconds(FIELDER_KNOCKED_DOWN_TIME);
  return true;
}

void cFielder::SetBombImpactTime(const tzVector3& v3CollisionLocation, f32 fBombRadius) {
  if (!FielderTakesItemHit(this)) return;
  ++m_Interim.nItemHits;
  m_Interim.tKnockedDown.SetSeconds(FIELDER_KNOCKED_DOWN_TIME);
}

// The interim player's reactions to the stadium characters' and the
// fragments' hits: the pass to it ends and it lies down for a moment (no
// reaction clips, no sounds, no fouls yet).

namespace {

// A pass flying to the player ends.
void FielderEndPassTo(const cFielder* f) {
  if (g_pBall != nullptr && g_pBall->m_pPassTarget == f) g_pBall->ClearPassTarget();
}

}  // namespace

void cFielder::CollideWithChainCallback(Grindel* pChain) {
  ++m_Interim.nChainHits;
  m_Interim.pLastChain = pChain;
  FielderEndPassTo(this);
  m_Interim.tKnockedDown.SetSeconds(FIELDER_KNOCKED_DOWN_TIME);
}

void cFielder::CollideWithGorathCallback(Gorath* pGorath) {
  ++m_Interim.nGorathHits;
  m_Interim.pLastGorath = pGorath;
  FielderEndPassTo(this);
  // The boss takes no ball along: a carrier lets go of it.
  if (m_pBall != nullptr) ReleaseBall();
  if (!IsFallenDown(0.0f)) m_Interim.tKnockedDown.SetSeconds(FIELDER_KNOCKED_DOWN_TIME);
}

void cFielder::CollideWithSidelineFragmentCallback(const tzVector3& v3CollisionLocation,
                                                   const tzVector3& v3CollisionVelocity) {
  if (IsFallenDown(0.0f) || m_eActionState == ACTION_POST_WHISTLE || IsInvincible()) return;
  ++m_Interim.nFragmentHits;
  m_Interim.v3FragmentLocation = v3CollisionLocation;
  m_Interim.v3FragmentVelocity = v3CollisionVelocity;
  FielderEndPassTo(this);
  m_Interim.tKnockedDown.SetSeconds(FIELDER_KNOCKED_DOWN_TIME);
}

// ---- actions and desires (interim: noted) ---------------------------------------------------

void cFielder::CleanUpAction() {
  ++m_Interim.nCleanUps;
  m_eActionState = ACTION_NEED_ACTION;
  m_Interim.tKick.m_uPackedTime = 0;
}

void cFielder::InitActionRunning() {
  CleanUpAction();
  m_eActionState = ACTION_RUNNING;
}

void cFielder::InitActionShot(bool bFromUser) {
  CleanUpAction();
  ++m_Interim.nShots;
  m_Interim.bShotFromUser = bFromUser;
  m_eActionState = ACTION_SHOT;
  if (m_pBall == nullptr) return;
  ShootAtNet();
  m_Interim.tKick.SetSeconds(FIELDER_KICK_TIME);
  PlayAnim(ANIM_WINDUP_WB_KICK);
}

void cFielder::InitActionPass(cPlayer* pPlayer, bool bVolleyPass, bool bIsKickoffPass) {
  if (pPlayer == nullptr || pPlayer == this || !pPlayer->IsFielderType() || m_pBall == nullptr) return;
  CleanUpAction();
  ++m_Interim.nPasses;
  m_Interim.pPassTarget = pPlayer;
  m_eActionState = ACTION_PASS;
  DoRegularPassing(pPlayer, bVolleyPass, !bIsKickoffPass);
  m_Interim.tKick.SetSeconds(FIELDER_KICK_TIME);
  PlayAnim(ANIM_PASS_1200);
}

void cFielder::InitActionHitReact(cPlayer* pHitter, u16 aHitDirection, bool bDoFrameLock) {
  CleanUpAction();
  m_Interim.pHitter = pHitter;
  m_Interim.aHitDirection = aHitDirection;
  m_eActionState = ACTION_HIT_REACT;
}

void cFielder::InitActionSlideAttackReact(cPlayer* pAttacker, bool bFromFront) {
  CleanUpAction();
  m_Interim.pSlideAttacker = pAttacker;
  m_eActionState = ACTION_SLIDE_ATTACK_REACT;
}

void cFielder::ShootBallDueToContact(const tzVector3& v3Velocity) {
  ++m_Interim.nBallKnocks;
  m_Interim.v3BallKnockVelocity = v3Velocity;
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

void cFielder::InitDesire(eFielderDesireState eDesire, f32 fConfidence, f32 fDuration, FuzzyVariant vOpt1,
                          FuzzyVariant vOpt2) {
  m_ePrevFielderDesireState = m_eFielderDesireState;
  m_eFielderDesireState = eDesire;
  m_Interim.fDesireConfidence = fConfidence;
  m_tDesireDuration.SetSeconds(fDuration);
  m_DesireCommonVars.v3DesiredPosition = m_v3Position;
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

// ---- passing questions (interim answers) -------------------------------------------------------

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
  InitDesire(FIELDERDESIRE_RECEIVE_PASS_FROM_RUN, 1.0f, kFielderReceiveDuration);
  m_DesireReceivePassSharedVars.bVolleyPassReceive = bVolley;
  if (g_pBall != nullptr) {
    g_pBall->m_pPassTarget = this;
    g_pBall->m_v3PassIntercept = v3Aim;
    g_pBall->m_tPassTargetTimer.SetSeconds(kFielderReceiveDuration);
  }
}

void cFielder::InitDesireReceivePassFromIdle(const LooseBallContactAnimInfo* pInfo, u16 aFacing, bool bVolley) {
  ++m_Interim.nReceives;
  m_Interim.pReceiveInfo = pInfo;
  m_Interim.aReceiveFacing = aFacing;
  m_Interim.bReceiveVolley = bVolley;
  InitDesire(FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE, 1.0f, kFielderReceiveDuration);
  m_DesireReceivePassSharedVars.bVolleyPassReceive = bVolley;
  if (g_pBall != nullptr) {
    g_pBall->m_pPassTarget = this;
    g_pBall->m_v3PassIntercept = m_v3Position;
    g_pBall->m_tPassTargetTimer.SetSeconds(kFielderReceiveDuration);
  }
}

bool cFielder::CanReceivePass() const { return !IsFrozen() && !IsFallenDown(0.0f); }

bool cFielder::ShouldILeadPass() const { return m_eActionState == ACTION_RUNNING; }

bool cFielder::DoCalcCanDoPerfectPass(cPlayer* pReceiver) {
  ++m_Interim.nPerfectPassQuestions;
  return false;
}
