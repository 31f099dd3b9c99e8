// How a field player reacts when something knocks him over: a body check or
// a damaging ball, a slide tackle, his own failed slide, a shell or fragment,
// a banana, a bomb's blast and its edge, a squash, a goalkeeper's swat of a
// super shot, and the still pose after the whistle.  A reaction lasts
// exactly as long as its clip: the dispatch ends it when the clip is nearly
// over, and until then the desire is to finish the action.
#include <cmath>
#include <cstdlib>

#include "engine/global/src/math/polar.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/team.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/db/statstracker.h"
#include "global/src/pad/rumbleactions.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

f32 gfDistToUseHitReact = 1.0f;
f32 gfShockWaveSpeed = 25.0f;

const HitReactInfo g_HitReactInfo[4] = {
    {ANIM_HIT_REACT_1200, 0x8000},
    {ANIM_HIT_REACT_0900, 0x4000},
    {ANIM_HIT_REACT_0600, 0x0000},
    {ANIM_HIT_REACT_0300, 0xC000},
};

namespace {

// The slide's and the shell's reaction clips by quarter of the attacker.
constexpr int kSlideAttackReactAnims[4] = {ANIM_SATTACK_REACT_1200, ANIM_SATTACK_REACT_900, ANIM_SATTACK_REACT_600,
                                           ANIM_SATTACK_REACT_300};
constexpr int kShellAttackReactAnims[4] = {ANIM_SATTACK_REACT_1200, ANIM_SATTACK_REACT_900, ANIM_SATTACK_REACT_600,
                                           ANIM_SATTACK_REACT_300};
// A genuine hit: the hitter's clip between these keys.
constexpr f32 kGenuineHitFromKey = 4.0f;
constexpr f32 kGenuineHitToKey = 14.0f;
// The camera's shake of a contact.
constexpr f32 kContactShakeX = 0.0f;
constexpr f32 kContactShakeY = 0.2f;
// The reaction sounds' volumes and the cry's.
constexpr f32 kShellReactVolume = 0.6f;
constexpr f32 kBombReactVolume = 0.8f;
constexpr f32 kBlastEdgeReactVolume = 0.75f;
constexpr f32 kSquishReactVolume = 0.75f;
constexpr f32 kCryVolume = 100.0f;
constexpr f32 kCryAtOnce = -1.0f;

u16 ReactHeadingOf(f32 x, f32 y) {
  tzPolar polar;
  tzCartesianToPolar(polar, x, y);
  return polar.a;
}

s32 ReactSigned(u16 a) { return static_cast<s16>(a); }

cFielder* ReactAsFielder(cPlayer* p) {
  return p != nullptr && p->IsFielderType() ? static_cast<cFielder*>(p) : nullptr;
}

// The hitter is a field player in the middle of his hit.
bool IsGenuineHitter(const cFielder* hitter) {
  if (hitter == nullptr || hitter->IsFrozen() || hitter->m_eActionState != ACTION_HIT) return false;
  const cPN_SAnimController* clip = hitter->m_pCurrentAnimController;
  if (clip == nullptr || clip->m_pSAnim == nullptr) return false;
  const f32 key = clip->m_fTime * static_cast<f32>(clip->m_pSAnim->GetNumKeys());
  return key >= kGenuineHitFromKey && key <= kGenuineHitToKey;
}

// The reaction sounds, when the player has a sound set.
void ReactSounds(cFielder* f, f32 volume) {
  if (f->m_pCharacterSFX != nullptr) f->PlayAttackReactionSounds(volume);
}

// The playing clip carries the body, from its present time.
void ReactCarryByClip(cFielder* f) {
  f->m_eMovementState = MOVEMENT_FROM_ANIM;
  f->m_nAnimTurnAdjust = 0;
  f->m_v3AnimMoveAdjust = tzVector3{};
  f->m_fAnimAdjustBeginTime = f->m_pCurrentAnimController != nullptr ? f->m_pCurrentAnimController->m_fTime : 0.0f;
  f->m_fAnimAdjustEndTime = 1.0f;
  f->m_bFromAnimBlended = false;
  f->m_fDesiredSpeed = 0.0f;
}

// The carrier's ball goes along the facing at the release speed plus his
// own, a little up, without spin or damage.
void LetBallGoAlongFacing(cFielder* f) {
  cBall* ball = g_pBall;
  if (ball == nullptr || ball->GetOwner() != f) return;
  f->ReleaseBall();
  tzVector3 v = {0.0f, 0.0f, gfReleaseBallSpeedZ};
  tzPolarToCartesian(v.x, v.y, f->m_aActualFacingDirection, gfReleaseBallSpeed + f->m_fActualSpeed);
  ball->SetVelocity(v, SPINTYPE_NONE, nullptr);
  if (ball->m_pPhysicsBall != nullptr) ball->m_pPhysicsBall->m_bUseMagnusEffect = false;
  ball->mbCanDamage = false;
  ball->mbIsChipShot = false;
  ball->mpDamageTarget = nullptr;
}

// The carrier is knocked off the ball by the push.
void KnockBallLoose(cFielder* f, const tzVector3& push) {
  if (g_pBall == nullptr || g_pBall->GetOwner() != f) return;
  f->ReleaseBall();
  f->ShootBallDueToContact(push);
}

}  // namespace

// ---- the common steps ---------------------------------------------------------------------

void cFielder::EndSpeedPowerup() {
  if (m_ePowerup == POWER_UP_STAR)
    KillStar(this);
  else if (m_ePowerup == POWER_UP_MUSHROOM)
    KillMushroom(this);
  m_ePowerup = POWER_UP_NONE;
  mnNumPowerups = 0;
  m_tPowerupEffectTime.m_uPackedTime = 0;
}

void cFielder::Unfreeze() {
  if (!IsFrozen()) return;
  m_tFrozenTimer.m_uPackedTime = 0;
  EmitUnFreeze(this);
}

void cFielder::EnterReaction(eFielderActionState eReaction) {
  InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f, fvNotSet, fvNotSet);
  CleanUpAction();
  m_eActionState = eReaction;
}

void cFielder::PlayReactionClip(int nAnim) {
  StartActionAnim(nAnim);
  ReactCarryByClip(this);
}

// ---- the hit reaction ---------------------------------------------------------------------

bool cFielder::InitActionHitReact(cPlayer* pHitter, u16 aHitDirection, bool bDoFrameLock) {
  EndSpeedPowerup();
  if (IsFallenDown(0.0f)) return false;
  Unfreeze();
  mActionHitReactActionVars.bDoFrameLock = bDoFrameLock;

  cFielder* hitter = ReactAsFielder(pHitter);
  if (IsGenuineHitter(hitter)) {
    ePenaltyType foul = PEN_TYPE_HIT_NO_BALL;
    if (m_pBall != nullptr) {
      ReleaseBall();
      ShootBallDueToContact(hitter->m_v3Velocity);
      if (!bDoFrameLock) cCameraManager::FireCameraRumbleFilter(kContactShakeX, kContactShakeY);
      foul = PEN_TYPE_HIT_WITH_BALL;
    }
    hitter->DoPenaltyCardBooking(this, foul);
  }
  if (!bDoFrameLock) BeginRumbleAction(eRP_SOLID_CONTACT, GetGlobalPad());

  EnterReaction(ACTION_HIT_REACT);
  const s32 back = ReactSigned(static_cast<u16>(aHitDirection - 0x8000 - m_aActualFacingDirection));
  const HitReactInfo& row = g_HitReactInfo[((back + 0x2000) >> 14) & 3];
  PlayReactionClip(row.nAnimID);
  // The fall lines up with the blow.
  m_aPrevFacingDirection = m_aActualFacingDirection;
  m_aActualFacingDirection = static_cast<u16>(aHitDirection + row.aFacingHitterDelta);
  if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetFacingDirection(m_aActualFacingDirection);
  if (pHitter != nullptr) StatsTracker::Track(STATS_HITS_MADE, pHitter->GetSide(), pHitter->m_ID, 0, 0, 0);
  return true;
}

// ---- the slide, its failure, the shell and the banana ----------------------------------------------------------

void cFielder::InitActionSlideAttackReact(cPlayer* pAttacker, bool bFromFront) {
  (void)bFromFront;
  EndSpeedPowerup();
  if (IsFallenDown(0.0f)) return;
  Unfreeze();
  if (pAttacker != nullptr) KnockBallLoose(this, pAttacker->m_v3Velocity);
  EnterReaction(ACTION_SLIDE_ATTACK_REACT);
  const tzVector3 from = pAttacker != nullptr ? pAttacker->m_v3Position : m_v3Position;
  PlayReactionClip(kSlideAttackReactAnims[ClockQuadrant(from)]);
}

void cFielder::InitActionSlideAttackFailReact() {
  EnterReaction(ACTION_SLIDE_FAIL_REACT);
  PlayReactionClip(ANIM_SATTACK_UP_FAIL);
}

void cFielder::InitActionShellReact(const tzVector3& v3Position, const tzVector3& v3Velocity) {
  EndSpeedPowerup();
  KnockBallLoose(this, v3Velocity);
  BeginRumbleAction(eRP_MEDIUM_CONTACT, GetGlobalPad());
  EnterReaction(ACTION_SHELL_REACT);
  PlayReactionClip(kShellAttackReactAnims[ClockQuadrant(v3Position)]);
  ReactSounds(this, kShellReactVolume);
}

void cFielder::InitActionBananaReact(const tzVector3& v3Position) {
  (void)v3Position;
  EndSpeedPowerup();
  const bool forward =
      std::abs(ReactSigned(static_cast<u16>(m_aActualFacingDirection - m_aActualMovementDirection))) < 0x4000;
  const int anim = forward ? ANIM_BANANA_REACT_1200 : ANIM_BANANA_REACT_600;
  StartActionAnim(anim);
  LetBallGoAlongFacing(this);
  BeginRumbleAction(eRP_MEDIUM_CONTACT, GetGlobalPad());
  InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f, fvNotSet, fvNotSet);
  // The clip already plays: the clean-up must not take it away.
  CleanUpAction();
  m_eActionState = ACTION_BANANA_REACT;
  ReactCarryByClip(this);
  PlayRandomCharDialogue(Audio::CHAR_DIALOGUE_HIT, VECTORS, kCryVolume, kCryAtOnce);
}

// ---- the bomb -----------------------------------------------------------------------------

void cFielder::SetBombImpactTime(const tzVector3& v3CollisionLocation, f32 fBombRadius) {
  const f32 dx = m_v3Position.x - v3CollisionLocation.x, dy = m_v3Position.y - v3CollisionLocation.y,
            dz = m_v3Position.z - v3CollisionLocation.z;
  mtBombImpactTime.SetSeconds(std::sqrt(dx * dx + dy * dy + dz * dz) / gfShockWaveSpeed);
  // A wave that would take no time still lands, on the next update: a
  // stopped timer would never fire.
  if (mtBombImpactTime.m_uPackedTime == 0) mtBombImpactTime.m_uPackedTime = 1;
  mv3BombImpactLocation = v3CollisionLocation;
  mfBombImpactRadius = fBombRadius;
}

void cFielder::InitActionBombReact(const tzVector3& v3Location, f32 fRadius) {
  EndSpeedPowerup();
  LetBallGoAlongFacing(this);
  BeginRumbleAction(eRP_MEDIUM_CONTACT, GetGlobalPad());
  const f32 dx = m_v3Position.x - v3Location.x, dy = m_v3Position.y - v3Location.y, dz = m_v3Position.z - v3Location.z;
  if (std::sqrt(dx * dx + dy * dy + dz * dz) - fRadius > gfDistToUseHitReact && !IsFallenDown(0.0f)) {
    InitActionBombHitReact(v3Location);
    return;
  }
  Unfreeze();
  EnterReaction(ACTION_BOMB_REACT);
  const u16 toBlast = ReactHeadingOf(v3Location.x - m_v3Position.x, v3Location.y - m_v3Position.y);
  const bool ahead = std::abs(ReactSigned(static_cast<u16>(toBlast - m_aActualFacingDirection))) < 0x4000;
  PlayReactionClip(ahead ? ANIM_BOMB_REACT_1200 : ANIM_BOMB_REACT_600);
  ReactSounds(this, kBombReactVolume);
}

void cFielder::InitActionBombHitReact(const tzVector3& v3Location) {
  EndSpeedPowerup();
  Unfreeze();
  mActionHitReactActionVars.bDoFrameLock = false;
  EnterReaction(ACTION_HIT_REACT);
  const f32 dx = v3Location.x - m_v3Position.x, dy = v3Location.y - m_v3Position.y;
  // Quarter turns counter-clockwise from straight ahead, without the
  // half-quarter offset of the clock quadrants.
  const HitReactInfo& row = g_HitReactInfo[static_cast<u16>(ReactHeadingOf(dx, dy) - m_aActualFacingDirection) >> 14];
  PlayReactionClip(row.nAnimID);
  m_aPrevFacingDirection = m_aActualFacingDirection;
  m_aActualFacingDirection = static_cast<u16>(ReactHeadingOf(-dx, -dy) + row.aFacingHitterDelta);
  if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetFacingDirection(m_aActualFacingDirection);
  ReactSounds(this, kBlastEdgeReactVolume);
}

// ---- the squash, the swat and the whistle ---------------------------------------------------------

void cFielder::InitActionSquishReact(const tzVector3& v3Direction) {
  EndSpeedPowerup();
  if (IsFallenDown(0.0f)) return;
  Unfreeze();
  KnockBallLoose(this, v3Direction);
  ReactSounds(this, kSquishReactVolume);
  EnterReaction(ACTION_SQUISH_REACT);
  PlayReactionClip(ANIM_SQUASH);
  const u16 heading = ReactHeadingOf(v3Direction.x, v3Direction.y);
  m_aPrevFacingDirection = heading;
  m_aActualFacingDirection = heading;
  m_aActualMovementDirection = heading;
  if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetFacingDirection(heading);
  EmitTackleImpact(this);
}

void cFielder::InitActionSTSHitReact(cPlayer* pGoalie) {
  (void)pGoalie;
  EndSpeedPowerup();
  EnterReaction(ACTION_STS_HIT_REACT);
  PlayReactionClip(ANIM_STS_HIT_REACT);
}

void cFielder::InitActionPostWhistle() {
  CleanUpAction();
  m_eActionState = ACTION_POST_WHISTLE;
  // The idle pose at once: no blend, the old pose goes.
  if (m_pAnimInventory != nullptr && m_pAILayer != nullptr) {
    cPN_SAnimController* controller = NewAnimController(ANIM_IDLE, false, false, nullptr, 0);
    InsertAILayerNode(controller, 0.0f);
    m_pCurrentAnimController = controller;
  }
  SetAnimID(ANIM_IDLE);
  m_eMovementState = MOVEMENT_NONE;
  m_fDirectionSeekSpeed = 0.0f;
  m_fDirectionSeekFalloff = 0.0f;
  m_aDesiredFacingDirection = m_aActualFacingDirection;
  m_fActualSpeed = 0.0f;
  m_v3Velocity = tzVector3{};
  if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetCharacterVelocityXY(m_v3Velocity);
  KillWindups(this);
  m_pShotMeter->m_eShotMeterState = SHOT_METER_INACTIVE;
  m_pShotMeter->m_fTime = 0.0f;
}
