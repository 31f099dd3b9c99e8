// Interim stand-ins of the field player: what the play scripts, the actions
// of later work, the reception, the reactions, the power-ups and the
// developer tools will do once they come.  Each part is marked with the work
// that replaces it; until then a small play of its own answers for the play
// scripts when the desire machine is granted a thought, through the desires:
//  - in match play the head of its team's intercept order (or the target of a
//    pass) intercepts the ball, the others get in their formation places; the
//    carrier winds up a shot within FIELDER_SHOOTING_DISTANCE of the other
//    goal line, farther out passes to its best pass target when an opponent
//    field player comes within FIELDER_PRESSURE_DISTANCE, and otherwise runs
//    at the net; each desire takes its default duration.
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
#include "global/src/ai/goalie.h"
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
#include "global/src/gamerender/npcmanager.h"
#include "global/src/triggers/charactertriggers.h"
#include "global/src/world/stadium.h"

namespace {

f32 InterimDistXY(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// A teammate the interim play may pass to.
bool InterimPassable(const cFielder* passer, const cPlayer* target) {
  return target != nullptr && target != passer && target->IsFielderType();
}

}  // namespace

// ---- the play (interim: the field player's own play answers for the play scripts) -----------

bool cFielder::InPlay() {
  return g_pGame != nullptr && (g_pGame->m_eGameState == GS_GAMEPLAY || g_pGame->m_eGameState == GS_OVERTIME);
}

void cFielder::InterimDecide() {
  cBall* ball = g_pBall;
  if (!InPlay() || ball == nullptr || m_pTeam == nullptr) return;
  if (m_pBall != nullptr) {
    // Near the goal the carrier winds up a shot; farther out it passes when
    // an opponent field player presses it, else runs at the goal.
    const cNet* net = m_pTeam->GetOtherNet();
    const f32 lineX = net != nullptr ? net->m_v3NetLocation.x : (GetSide() == 0 ? FIELD_GOAL_LINE_X : -FIELD_GOAL_LINE_X);
    if (std::fabs(lineX - m_v3Position.x) <= FIELDER_SHOOTING_DISTANCE) {
      InitDesire(FIELDERDESIRE_WINDUP_SHOT, 1.0f, 0.0f);
      return;
    }
    const cPlayer* opponent = GetClosestOpponentFielder();
    if (opponent != nullptr && InterimDistXY(opponent->m_v3Position, m_v3Position) <= FIELDER_PRESSURE_DISTANCE) {
      cPlayer* target = DoFindBestPassTarget(false, false);
      if (InterimPassable(this, target)) {
        InitDesire(FIELDERDESIRE_PASS, 1.0f, 0.0f, FuzzyVariant(target), FuzzyVariant(false));
        return;
      }
    }
    InitDesire(FIELDERDESIRE_RUN_TO_NET, 1.0f, 0.0f);
    return;
  }

  // The head of the intercept order and a pass's target go for the ball,
  // unless a teammate holds it; the rest take their formation places.
  const cPlayer* owner = ball->GetOwner();
  const bool teammateHasIt = owner != nullptr && owner->IsOnSameTeam(this);
  if (!teammateHasIt && (m_pTeam->m_pBallInterceptOrderedFielders[0] == this || ball->m_pPassTarget == this)) {
    InitDesire(FIELDERDESIRE_INTERCEPT_BALL, 1.0f, 0.0f);
    return;
  }
  InitDesire(FIELDERDESIRE_GET_IN_POSITION, 1.0f, 0.0f);
}

// ---- what the desires need of later work (interim) --------------------------------------------------

// Interim (until the receptions come): no contact, unless a case set the plan.
bool cFielder::DoLooseBallContactFromRun(tzVector3& rootPosition, float& startTime, tzVector3& ballPosition,
                                         float& arrivalTime, const LooseBallContactAnimInfo* info) {
  if (!m_Interim.contactPlan.bSet || info == nullptr) return false;
  rootPosition = m_Interim.contactPlan.v3Root;
  startTime = m_Interim.contactPlan.fStartTime;
  ballPosition = m_Interim.contactPlan.v3Ball;
  arrivalTime = m_Interim.contactPlan.fArrivalTime;
  return true;
}

bool cFielder::DoLooseBallContactFromIdle(tzVector3& rootPosition, float& startTime, tzVector3& ballPosition,
                                          float& arrivalTime, unsigned short facing,
                                          const LooseBallContactAnimInfo* info) {
  return DoLooseBallContactFromRun(rootPosition, startTime, ballPosition, arrivalTime, info);
}

// ---- the reception's desires (interim until the receptions come) -------------------------------------------------------

void cFielder::DesireReceivePassFromIdle(float fDeltaT) {
  if (g_pBall == nullptr || g_pBall->m_pPassTarget != this) {
    m_tDesireDuration.m_uPackedTime = 0;
    return;
  }
  if (m_eActionState == ACTION_RUNNING || m_eActionState == ACTION_NEED_ACTION)
    SetDesiredSpeedAndDirectionToPosition(fDeltaT, g_pBall->m_v3PassIntercept, TR_FAR_DISTANCE, 1.0f, 1.0f);
}

void cFielder::DesireReceivePassFromRun(float fDeltaT) { DesireReceivePassFromIdle(fDeltaT); }

// ---- steering the interim play ---------------------------------------------------------------

// Interim (until the receptions come): turbo with the ball is not there yet; the fielder keeps
// running with the ball.
void cFielder::InitActionRunningWBTurbo() { ++m_Interim.nTurboWBRequests; }

u16 cFielder::FacingToward(const tzVector3& v3Target) const {
  const f32 dx = v3Target.x - m_v3Position.x, dy = v3Target.y - m_v3Position.y;
  if (dx * dx + dy * dy <= 1e-6f) return m_aActualFacingDirection;
  tzPolar polar;
  tzCartesianToPolar(polar, dx, dy);
  return polar.a;
}

// ---- the actions of later work: over when their clip is nearly over -------------------------------

// Interim (until the receptions come).
void cFielder::ActionRunningWBTurbo(float dt) { IsActionAnimDone(); }
void cFielder::ActionRunningWBTurboTurn(float dt) { IsActionAnimDone(); }

// ---- power-ups and the stadium's hits (interim until the power-ups' use comes) ------------------------------------------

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
      m_Interim.bTakenUpThisUpdate = true;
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
  InitActionShellReact(v3CollisionLocation, v3CollisionVelocity);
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
  InitActionBananaReact(v3CollisionLocation);
  return true;
}

// The shock wave arrives: the bomb reaction, not after the whistle.
void cFielder::CollideWithBlastikCallback(const tzVector3& v3Location, f32 fRadius) {
  if (m_eActionState == ACTION_POST_WHISTLE) return;
  ++m_Interim.nItemHits;
  InterimEndPassTo(this);
  InitActionBombReact(v3Location, fRadius);
}

void cFielder::CollideWithChainCallback(Grindel* pChain) {
  // The super shot's strike is not broken off.
  if (mActionShootToScoreVars.isInUnbreakablePart) return;
  ++m_Interim.nChainHits;
  m_Interim.pLastChain = pChain;
  InterimEndPassTo(this);
  InitActionSquishReact(pChain != nullptr ? pChain->mv3Velocity : m_v3Velocity);
}

void cFielder::CollideWithGorathCallback(Gorath* pGorath) {
  if (mActionShootToScoreVars.isInUnbreakablePart) return;
  ++m_Interim.nGorathHits;
  m_Interim.pLastGorath = pGorath;
  InterimEndPassTo(this);
  // The boss takes no ball along: a carrier lets go of it.
  if (m_pBall != nullptr) ReleaseBall();
  if (!IsFallenDown(0.0f)) InitActionBombHitReact(pGorath != nullptr ? pGorath->mv3Position : m_v3Position);
}

void cFielder::CollideWithSidelineFragmentCallback(const tzVector3& v3CollisionLocation,
                                                   const tzVector3& v3CollisionVelocity) {
  if (IsFallenDown(0.0f) || m_eActionState == ACTION_POST_WHISTLE || IsInvincible()) return;
  ++m_Interim.nFragmentHits;
  m_Interim.v3FragmentLocation = v3CollisionLocation;
  m_Interim.v3FragmentVelocity = v3CollisionVelocity;
  InterimEndPassTo(this);
  InitActionShellReact(v3CollisionLocation, v3CollisionVelocity);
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

// ---- the reception (interim until the receptions come) ------------------------------------------------------------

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
  m_tDesireDuration.SetSeconds(g_fDesireReceiveDuration);
  SetDesire(FIELDERDESIRE_RECEIVE_PASS_FROM_RUN, 1.0f);
  m_DesireReceivePassSharedVars.bVolleyPassReceive = bVolley;
  if (g_pBall != nullptr) {
    g_pBall->m_pPassTarget = this;
    g_pBall->m_v3PassIntercept = v3Aim;
    g_pBall->m_tPassTargetTimer.SetSeconds(g_fDesireReceiveDuration);
  }
}

void cFielder::InitDesireReceivePassFromIdle(const LooseBallContactAnimInfo* pInfo, u16 aFacing, bool bVolley) {
  ++m_Interim.nReceives;
  m_Interim.pReceiveInfo = pInfo;
  m_Interim.aReceiveFacing = aFacing;
  m_Interim.bReceiveVolley = bVolley;
  m_tDesireDuration.SetSeconds(g_fDesireReceiveDuration);
  SetDesire(FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE, 1.0f);
  m_DesireReceivePassSharedVars.bVolleyPassReceive = bVolley;
  if (g_pBall != nullptr) {
    g_pBall->m_pPassTarget = this;
    g_pBall->m_v3PassIntercept = m_v3Position;
    g_pBall->m_tPassTargetTimer.SetSeconds(g_fDesireReceiveDuration);
  }
}

// ---- the release program's state queries (interim until the release field player comes) ------------------------------------------

bool cFielder::CanReceivePass() const { return !IsFrozen() && !IsFallenDown(0.0f); }

bool cFielder::ShouldILeadPass() const { return m_eActionState == ACTION_RUNNING; }

// ---- the play and the developer tools (interim) --------------------------------------------------------

#if !TZ_RELEASE
// Interim (until the AI sandbox comes): no test drives a field player.
bool AISandbox::UpdateFielder(float dt, cFielder* pFielder) { return false; }
#endif
