// What knocks a field player over: the other players' shoves and slide
// tackles (with the fouls they book), the wall's electric fence, the boss,
// the chained biter, a blastik's blast, the power-up items and the side-line
// fragments.  Each contact decides whether it counts, ends a pass flying to
// the player and starts the matching reaction (fielderreact.cpp).
#include <cmath>
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/math/polar.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/net.h"
#include "global/src/ai/powerup.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/db/statstracker.h"
#include "global/src/gamerender/gorath.h"
#include "global/src/gamerender/grindel.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/pad/rumbleactions.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/physics/physicsitems.h"
#include "global/src/triggers/charactertriggers.h"

// A player that lost the ball this recently is still fouled as its carrier.
f32 g_fTimeAfterLosingBallWhereNoPenaltyOccurs = 0.33f;
// A shove harder than this freezes the carrier's reaction for a moment.
f32 gfHitIntensityNeedForLock = 0.4f;

namespace {

// The shove's lunge: the keys of the hit clip that push.
constexpr f32 kShoveFromKey = 4.0f;
// Both ends count as pushing. ClipFrame turns a time fraction into a key number, so 0.35 of a
// 30-key clip is 10.5 and pushes, while 0.5 is 15 and is past the lunge.
constexpr f32 kShoveToKey = 14.0f;
// Two shovers: the one whose clip is nearer this time wins.
constexpr f32 kShoveBestTime = 0.35f;
// Angles are 16-bit with 0x10000 for a full turn, so sums and differences wrap by themselves.
constexpr s32 kQuarterTurn = 0x4000;
// The boss's blow: the ball's lift and its random part.
constexpr f32 kGorathBallLift = 3.0f;
constexpr f32 kGorathBallLiftRandom = 4.0f;
constexpr f32 kGorathBallPush = 2.0f;
// A blast's dirt: the lasting part and the fresh part.
constexpr f32 kBlastMinDirtStep = 0.05f;
constexpr f32 kBlastMinDirtCap = 0.2f;
constexpr f32 kBlastDirtBase = 0.5f;
constexpr f32 kBlastDirtRandom = 0.4f;
constexpr f32 kImpactVolume = 100.0f;

// Null when no game is running, so callers supply a fallback, which is zero throughout this code.
const GameTweaks* CollisionTweaks() { return g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr; }

// Gives -1 for a null player and for one without a pad, so event data can be filled without checks
// at the call.
s32 PadOf(const cPlayer* p) {
  const cGlobalPad* pad = p != nullptr ? p->GetGlobalPad() : nullptr;
  return pad != nullptr ? pad->m_nPadNum : -1;
}

// A pass flying to the player ends.
void EndPassTo(const cFielder* f) {
  // A pass meant for somebody else stays in flight; only the target's own contact clears it.
  if (g_pBall != nullptr && g_pBall->m_pPassTarget == f) g_pBall->ClearPassTarget();
}

// The clip's time fraction, and its frame (time x key count).
f32 ClipTime(const cFielder* f) {
  const cPN_SAnimController* clip = f->m_pCurrentAnimController;
  return clip != nullptr ? clip->m_fTime : 0.0f;
}
f32 ClipFrame(const cFielder* f) {
  const cPN_SAnimController* clip = f->m_pCurrentAnimController;
  // Without a clip the frame is 0, which lies below kShoveFromKey, so such a player never counts
  // as shoving.
  if (clip == nullptr || clip->m_pSAnim == nullptr) return 0.0f;
  return clip->m_fTime * static_cast<f32>(clip->m_pSAnim->GetNumKeys());
}

bool IsShoving(const cFielder* f) {
  if (f->IsFrozen() || f->m_eActionState != ACTION_HIT) return false;
  const f32 frame = ClipFrame(f);
  return frame >= kShoveFromKey && frame <= kShoveToKey;
}

f32 ColumnRadius(const cFielder* f) {
  f32 r = 0.0f;
  if (f->m_pPhysicsCharacter != nullptr) f->m_pPhysicsCharacter->GetRadius(&r);
  return r;
}

// The bearing of `to` seen from `from`, relative to from's facing.
s16 RelativeBearing(const cFielder* from, const cFielder* to) {
  tzPolar polar;
  tzCartesianToPolar(polar, to->m_v3Position.x - from->m_v3Position.x, to->m_v3Position.y - from->m_v3Position.y);
  // The difference wraps in 16 bits and is then read as signed, which gives the short way round. A
  // bearing of 0x1000 against a facing of 0xF000 gives 0x2000, an eighth of a turn to one side,
  // not a huge negative angle.
  return static_cast<s16>(static_cast<u16>(polar.a - from->m_aActualFacingDirection));
}

// Widened before abs because -0x8000, straight behind, has no positive 16-bit counterpart. Exactly
// a quarter turn to the side is not in front.
bool InFrontHalf(s16 a) { return std::abs(static_cast<s32>(a)) < kQuarterTurn; }

void RaiseAttack(u32 event, cPlayer* attacker, cPlayer* target) {
  // Raise can yield null, so the data is filled only when there is a record to write to.
  if (PlayerAttackData* d = GameEvents::Raise<PlayerAttackData>(event)) {
    d->pAttacker = attacker;
    d->nAttackerPadID = PadOf(attacker);
    d->pTarget = target;
  }
}

void PlayHitSounds(cFielder* f, f32 volume) {
  if (f->m_pCharacterSFX != nullptr) f->PlayAttackReactionSounds(volume);
}

// The common guard of the items and fragments.
bool TakesItemHit(const cFielder* f) {
  return !f->IsFallenDown(0.0f) && f->m_eActionState != ACTION_POST_WHISTLE && !f->IsInvincible();
}

}  // namespace

// ---- other players ----------------------------------------------------------------------

void cFielder::CollideWithCharacterCallback(CollisionPlayerPlayerData* pData) {
  if (pData == nullptr || pData->pPlayer2 == nullptr || !pData->pPlayer2->IsFielderType()) return;
  cFielder* other = static_cast<cFielder*>(pData->pPlayer2);
  // Runs before the team and fallen checks, so it also sees contacts with teammates and contacts
  // made while this player is down.
  TestCollisionForInvicibility(other);
  if (other->IsOnSameTeam(this) || IsFallenDown(0.0f)) return;

  // A shove is settled before any slide. The callback judges what the other player does to this
  // one; this player's own shove matters only for deciding who wins.
  if (IsShoving(other)) {
    // With clips at 0.30 and 0.45 the distances from 0.35 are 0.05 and 0.10, so the player at 0.30
    // ignores the shove. An equal distance also spares this player.
    if (IsShoving(this) &&
        std::fabs(ClipTime(this) - kShoveBestTime) <= std::fabs(ClipTime(other) - kShoveBestTime))
      return;
    DoShoveReaction(other, pData->player1Vel);
    return;
  }

  // A slide reaches others only in its down and decelerate states, and a player in the middle of a
  // hit action is not taken down by it.
  if (other->IsFrozen() || other->m_eActionState != ACTION_SLIDE_ATTACK ||
      (other->mActionSlideAttackVars.eSlideAttackState != SLIDE_ATTACK_DOWN &&
       other->mActionSlideAttackVars.eSlideAttackState != SLIDE_ATTACK_DECELERATE) ||
      m_eActionState == ACTION_HIT)
    return;
  // Only a player ahead of the slide is reached by it.
  if (!InFrontHalf(RelativeBearing(other, this))) return;
  // True when the slider is in the rear half of this player's view. It rules out a counter-tackle
  // below and decides whether the slide may win the ball.
  const bool fromBehind = !InFrontHalf(RelativeBearing(this, other));

  cFielder* winner = other;
  cFielder* loser = this;
  // When both slide and this player faces the other, the faster one wins and a tie goes to this
  // player. From behind, the original slider remains the winner whatever the speeds.
  if (IsSlideTackling() && !fromBehind && m_fActualSpeed >= other->m_fActualSpeed) {
    winner = this;
    loser = other;
  }
  // The winner is the one booked, as fouler. The loser's ball is read here, before the reaction
  // starts, so that the foul is typed by what the loser held at contact.
  winner->DoPenaltyCardBooking(loser, loser->m_pBall != nullptr ? PEN_TYPE_SLIDE_WITH_BALL : PEN_TYPE_SLIDE_NO_BALL);
  loser->InitActionSlideAttackReact(winner, false);
  winner->mActionSlideAttackVars.bAttackSucceeded = true;
  // A slide from behind never collects the ball or raises the contact event. The slider goes into
  // the failed-tackle reaction unless already holding a ball.
  if (fromBehind) {
    if (winner->m_pBall == nullptr) winner->InitActionSlideAttackFailReact();
  } else if (g_pBall != nullptr && winner->CanPickupBall(g_pBall)) {
    winner->PickupBall(g_pBall);
    RaiseAttack(GE_SLIDE_CONTACT, winner, loser);
  }
  PlayHitSounds(this, 0.5f);
}

void cFielder::DoShoveReaction(cFielder* pShover, const tzVector3& v3Velocity) {
  // The push runs from a point ahead of the shover, where the two columns meet.
  const f32 reach = ColumnRadius(this) + ColumnRadius(pShover);
  tzVector3 hit = pShover->m_v3Position;
  f32 ax = 0.0f, ay = 0.0f;
  tzPolarToCartesian(ax, ay, pShover->m_aActualFacingDirection, reach);
  hit.x += ax;
  hit.y += ay;
  f32 dx = m_v3Position.x - hit.x, dy = m_v3Position.y - hit.y, dz = m_v3Position.z - hit.z;
  const f32 len = std::sqrt(dx * dx + dy * dy + dz * dz);
  // If the two points coincide the direction stays zero instead of dividing by zero; the speed
  // along it is then 0.
  if (len > 0.0f) dx /= len, dy /= len, dz /= len;
  const f32 along = v3Velocity.x * dx + v3Velocity.y * dy + v3Velocity.z * dz;
  const FielderTweaks* tweaks = static_cast<const FielderTweaks*>(m_pTweaks);
  const f32 run = tweaks != nullptr ? tweaks->fRunningSpeed : 0.0f;
  // The shove's speed along the push is measured against this player's running speed. With a
  // running speed of 8, a push of 2 gives 0.25 and one of 12 is clamped to 1. Missing tweaks or a
  // zero running speed count as a full-strength shove.
  const f32 intensity = run != 0.0f ? tzClamp01(along / run) : 1.0f;

  // Decided before the reaction starts, from the ball held at contact. An intensity of 0.5 locks a
  // carrier, 0.4 exactly does not, and a player without the ball is never locked.
  const bool lock = m_pBall != nullptr && intensity > gfHitIntensityNeedForLock;
  const bool reacted = InitActionHitReact(pShover, pShover->m_aActualFacingDirection, lock);
  BeginRumbleAction(eRP_SOLID_CONTACT, pShover->GetGlobalPad());
  // Only the sound depends on the reaction having started; the rumble and the event go out either
  // way. Volume runs from 0.5 to 1, so an intensity of 0.25 plays at 0.625.
  if (reacted) PlayHitSounds(this, 0.5f + 0.5f * intensity);
  RaiseAttack(GE_HIT_CONTACT, pShover, this);
}

// ---- fouls ---------------------------------------------------------------------------------

void cFielder::DoPenaltyCardBooking(cFielder* pFoulee, ePenaltyType eType) {
  // Called on the fouler. A victim whose ball timer reads 0.2 seconds is upgraded from a no-ball
  // foul to a with-ball one, which changes both the worth and the event chosen below. A null
  // victim leaves the type as given.
  if (pFoulee != nullptr && pFoulee->m_tBallUnPossessionTimer.GetSeconds() < g_fTimeAfterLosingBallWhereNoPenaltyOccurs) {
    if (eType == PEN_TYPE_HIT_NO_BALL) eType = PEN_TYPE_HIT_WITH_BALL;
    if (eType == PEN_TYPE_SLIDE_NO_BALL) eType = PEN_TYPE_SLIDE_WITH_BALL;
  }
  // Each booking moves the fouler one step: first yellow, second yellow, then red on the third.
  // Red stays red on further fouls.
  switch (m_ePenaltyCardStatus) {
    case PENALTY_CARD_NONE: m_ePenaltyCardStatus = PENALTY_CARD_YELLOW_1; break;
    case PENALTY_CARD_YELLOW_1: m_ePenaltyCardStatus = PENALTY_CARD_YELLOW_2; break;
    case PENALTY_CARD_YELLOW_2:
    case PENALTY_CARD_RED: m_ePenaltyCardStatus = PENALTY_CARD_RED; break;
    default: TZ_ASSERT(0); break;
  }
  const GameTweaks* t = CollisionTweaks();
  f32 lo = 0.0f, hi = 0.0f;
  if (t != nullptr) {
    switch (eType) {
      case PEN_TYPE_HIT_WITH_BALL: lo = t->fPowerupHitWithBallMinAmount, hi = t->fPowerupHitWithBallMaxAmount; break;
      case PEN_TYPE_HIT_NO_BALL: lo = t->fPowerupHitNoBallMinAmount, hi = t->fPowerupHitNoBallMaxAmount; break;
      case PEN_TYPE_SLIDE_WITH_BALL:
        lo = t->fPowerupSlideWithBallMinAmount, hi = t->fPowerupSlideWithBallMaxAmount;
        break;
      case PEN_TYPE_SLIDE_NO_BALL: lo = t->fPowerupSlideNoBallMinAmount, hi = t->fPowerupSlideNoBallMaxAmount; break;
      default: break;
    }
  }
  // Picks a point between the two tweak limits: with 0.2 and 0.6, a draw of 0.5 gives 0.4. Without
  // tweaks, or for a type not listed above, both limits are 0 and so is the worth.
  const f32 worth = tzClamp01(lo + tzRandomf(1.0f, &tzDefaultSeed) * (hi - lo));
  // Tests the type after the upgrade above, so a hit on someone who has just lost the ball is
  // raised as GE_FOUL.
  if (PenaltyData* d = GameEvents::Raise<PenaltyData>(eType == PEN_TYPE_HIT_NO_BALL ? GE_FOUL_HIT_NO_BALL : GE_FOUL)) {
    d->pFouler = this;
    d->pFoulee = pFoulee;
    d->fPenaltyWorth = worth;
  }
}

// ---- the wall -------------------------------------------------------------------------------

void cFielder::CollideWithWallCallback(const CollisionPlayerWallData* pData) {
  // The base class handles the contact first, and gets it even when the data is null.
  cPlayer::CollideWithWallCallback(pData);
  if (pData == nullptr) return;
  // Only a player already flung by a hit or blast reaction is shocked; one who merely runs into
  // the wall is not.
  const bool thrown =
      m_eActionState == ACTION_HIT_REACT || m_eActionState == ACTION_BOMB_REACT || m_eActionState == ACTION_STS_HIT_REACT;
  // The goal mouth has no fence.
  if (thrown && std::fabs(pData->position.y) > cNet::GetNetWidth() + 1.0f)
    InitActionElectrocution(pData->position, pData->normal);
}

// ---- the stadium's creatures ------------------------------------------------------------------

void cFielder::CollideWithGorathCallback(Gorath* pGorath) {
  // During this part of the shot the contact is dropped entirely: the ball, the pass and the
  // action are all left as they are.
  if (mActionShootToScoreVars.isInUnbreakablePart) return;
  EndPassTo(this);
  const tzVector3 from = pGorath != nullptr ? pGorath->mv3Position : m_v3Position;
  cBall* ball = g_pBall;
  // Both sides must agree on possession before the ball is knocked loose. This comes ahead of the
  // fallen check, so a player already down still loses the ball but starts no new reaction.
  if (m_pBall != nullptr && ball != nullptr && ball->GetOwner() == this) {
    ReleaseBall();
    // The push grows with the ball's distance from the creature: an offset of (1.5, -0.5) gives a
    // sideways velocity of (3, -1). The lift is set separately, so height difference plays no
    // part.
    tzVector3 v = {kGorathBallPush * (ball->m_v3Position.x - from.x), kGorathBallPush * (ball->m_v3Position.y - from.y),
                   0.0f};
    v.z = kGorathBallLift + tzRandomf(kGorathBallLiftRandom, &tzDefaultSeed);
    ball->SetVelocity(v, SPINTYPE_NONE, nullptr);
    if (ball->m_pPhysicsBall != nullptr) ball->m_pPhysicsBall->m_bUseMagnusEffect = false;
    // Clears the shot's leftover state, so the loose ball no longer counts as a damaging or
    // chipped one.
    ball->mbCanDamage = false;
    ball->mpDamageTarget = nullptr;
    ball->mbIsChipShot = false;
  }
  if (IsFallenDown(0.0f)) return;
  GameEvents::Raise(GE_GORATH_FIELDER_CONTACT);
  InitActionBombHitReact(from);
}

void cFielder::CollideWithChainCallback(Grindel* pChain) {
  if (mActionShootToScoreVars.isInUnbreakablePart) return;
  EndPassTo(this);
  // The sound is for a standing victim only, and is decided before the reactions below start. The
  // reactions themselves are also requested for a fallen player.
  if (!IsFallenDown(0.0f) && pChain != nullptr) {
    if (pChain->mpPhysObj != nullptr)
      PowerupBase::PlayPowerupSound(POWER_UP_GRINDEL, PowerupBase::PWRUP_SOUND_HIT, pChain->mpPhysObj, kImpactVolume);
    else
      PowerupBase::PlayPowerupSound(POWER_UP_GRINDEL, PowerupBase::PWRUP_SOUND_HIT, pChain->mv3Position,
                                    kImpactVolume);
  }
  // An airborne player is thrown from their own position with a zero radius; one on the ground is
  // squished along the chain's velocity, or their own when there is no chain.
  if (IsCharacterInAir()) {
    InitActionBombReact(m_v3Position, 0.0f);
    EmitTackleImpact(this);
  } else {
    InitActionSquishReact(pChain != nullptr ? pChain->mv3Velocity : m_v3Velocity);
    EmitChainBite(this);
  }
  // The hit is credited to the thrower only when the victim is on the other side; a missing
  // thrower credits nobody.
  if (pChain != nullptr && pChain->mpThrower != nullptr && !pChain->mpThrower->IsOnSameTeam(this))
    StatsTracker::Track(STATS_POWERUPS_HIT, pChain->mpThrower->GetSide(), pChain->mpThrower->m_ID,
                        pChain->mnThrowerPadID, 0, 0);
}

// ---- blasts and items -------------------------------------------------------------------------

void cFielder::CollideWithBlastikCallback(const tzVector3& v3CollisionLocation, f32 fBombRadius) {
  if (m_eActionState == ACTION_POST_WHISTLE) return;
  // The lasting dirt creeps up in small random steps and stops at 0.2, while the fresh dirt jumps
  // by at least 0.5 and stops at 1, so two blasts always fill it.
  m_MinDirt += tzRandomf(kBlastMinDirtStep, &tzDefaultSeed);
  if (m_MinDirt > kBlastMinDirtCap) m_MinDirt = kBlastMinDirtCap;
  m_Dirt += kBlastDirtBase + tzRandomf(kBlastDirtRandom, &tzDefaultSeed);
  if (m_Dirt > 1.0f) m_Dirt = 1.0f;
  EndPassTo(this);
  InitActionBombReact(v3CollisionLocation, fBombRadius);
}

// The result tells the caller whether the hit counted; on false nothing about the player or the
// pass has changed.
bool cFielder::CollideWithBananaCallback(const tzVector3& v3CollisionLocation) {
  if (!TakesItemHit(this)) return false;
  EndPassTo(this);
  InitActionBananaReact(v3CollisionLocation);
  return true;
}

bool cFielder::CollideWithFreezeCallback() {
  // A frozen player refuses a second freeze, so the timer is not restarted. Being fallen is no
  // protection here, unlike with the other items.
  if (IsInvincible() || IsFrozen()) return false;
  Freeze();
  EndPassTo(this);
  return true;
}

void cFielder::Freeze() {
  const GameTweaks* t = CollisionTweaks();
  m_tFrozenTimer.SetSeconds(t != nullptr ? t->fFreezeShellFrozenTime : 0.0f);
  m_v3Velocity = tzVector3{};
  // The physics body holds its own velocity, so it is stopped along with the player's fields;
  // otherwise it could carry the player on.
  if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetCharacterVelocityXY(tzVector3{});
  m_fDesiredSpeed = 0.0f;
  m_fActualSpeed = 0.0f;
  if (m_pBall != nullptr) {
    ReleaseBall();
    ShootBallDueToContact(m_v3Velocity);
    // These states belong to a player with the ball, so after the release they give way to plain
    // running. Any other action is left as it is.
    if (m_eActionState == ACTION_RUNNING_WB || m_eActionState == ACTION_RUNNING_WB_TURBO ||
        m_eActionState == ACTION_RUNNING_WB_TURBO_TURN || m_eActionState == ACTION_SHOOT_TO_SCORE)
      InitActionRunning();
    KillWindups(this);
    // Resets the meter so that no charge from the interrupted shot remains.
    if (m_pShotMeter != nullptr) {
      m_pShotMeter->m_eShotMeterState = SHOT_METER_INACTIVE;
      m_pShotMeter->m_fTime = 0.0f;
    }
  }
  KillDaze(this);
  EmitFreeze(this);
}

void cFielder::CollideWithSidelineFragmentCallback(const tzVector3& v3CollisionLocation,
                                                   const tzVector3& v3CollisionVelocity) {
  if (!TakesItemHit(this)) return;
  EndPassTo(this);
  InitActionShellReact(v3CollisionLocation, v3CollisionVelocity);
}

bool cFielder::CollideWithShellCallback(ePowerupSize eSize, const tzVector3& v3CollisionLocation,
                                        const tzVector3& v3CollisionVelocity) {
  if (!TakesItemHit(this)) return false;
  // A large shell flattens the player and passes on only its velocity; any other size knocks them
  // from the point of contact.
  if (eSize == POWERUPSIZE_LARGE)
    InitActionSquishReact(v3CollisionVelocity);
  else
    InitActionShellReact(v3CollisionLocation, v3CollisionVelocity);
  EndPassTo(this);
  return true;
}
