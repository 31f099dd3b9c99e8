// The field player (interim: it stands idle; the actions and desires the
// match core starts are noted).
#include "global/src/ai/fielder.h"

#include "engine/global/src/core/debug.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/avoidcontroller.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/game.h"
#include "global/src/ai/powerup.h"
#include "global/src/ai/team.h"
#include "global/src/render/screeneffects.h"
#include "global/src/world/stadium.h"

namespace {

// How long a pass reception lasts (the desire, and the receiver's wait).
constexpr f32 kFielderReceiveDuration = 3.0f;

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
  if (m_pAvoidance != nullptr) m_pAvoidance->Update(dt);
  cCharacter::Update(dt);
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

bool cFielder::UseTeamPowerup() {
  if (m_pTeam == nullptr) return false;
  const tPowerupSlot current =
      m_pTeam->GetPowerUpByIndex(m_pTeam->GetPowerUpByIndex(0).type != POWER_UP_NONE ? 0 : 1);
  if (current.type == POWER_UP_NONE) return false;
  m_pTeam->ClearCurrentPowerUp();
  SetPowerup(current.type, current.count, nullptr);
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

// ---- actions and desires (interim: noted) ---------------------------------------------------

void cFielder::CleanUpAction() {
  ++m_Interim.nCleanUps;
  m_eActionState = ACTION_NEED_ACTION;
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
}

void cFielder::DoPenaltyCardBooking(cFielder* pVictim, ePenaltyType eType) {
  ++m_Interim.nBookings;
  m_Interim.pBookedVictim = pVictim;
  m_Interim.ePenalty = eType;
}

void cFielder::TestCollisionForInvicibility(cFielder* pOther) { m_Interim.pInvincibilityTest = pOther; }

void cFielder::InitDesire(eFielderDesireState eDesire, f32 fConfidence, f32 fDuration) {
  m_ePrevFielderDesireState = m_eFielderDesireState;
  m_eFielderDesireState = eDesire;
  m_Interim.fDesireConfidence = fConfidence;
  m_tDesireDuration.SetSeconds(fDuration);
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
