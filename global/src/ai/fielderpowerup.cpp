// The field player's side of the power-ups: taking the team's current one,
// the throw clip on the power-up layer and the items' release at its tag,
// the mushroom's and the star's effect, invincibility and what an invincible
// player does to an ordinary one it touches, the speed boost a clip asks for,
// and the awards that feed the team's meter.
#include <cmath>
#include <cstdio>
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/math/random.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/powerup.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/team.h"
#include "global/src/db/statstracker.h"
#include "global/src/gamerender/motionblur.h"
#include "global/src/gamerender/gorath.h"
#include "global/src/gamerender/grindel.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"
#include "global/src/world/stadium.h"

// A power shot's wind-up worth the whole of its award range.
f32 gfWindupTimeNeededForMaxPowerupJuice = 0.9f;
// The speed a clip's boost tag gives.
f32 gfTurboBoostSpeed = 12.0f;
// The mushroom's streak along the spine.
f32 g_fSpineBlurWidth = 0.5f;
f32 g_fSpineBlurLength = 0.75f;

namespace {

// Applied in ThrowPowerup to two character classes only: a tweak time of 8 seconds becomes 10 for
// them.
constexpr f32 kMushroomLongerFactor = 1.25f;
constexpr f32 kOldBlurFadeSeconds = 0.15f;
constexpr f32 kStarHitVolume = 100.0f;
constexpr int kStreakNameChars = 64;

// Null while there is no game. Callers then fall back to zero effect times and zero award amounts.
const GameTweaks* PowerupTweaks() { return g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr; }

// The two kinds that work on the player himself and need ending through EndSpeedPowerup, unlike
// the thrown kinds.
bool IsEffectKind(ePowerUpType t) { return t == POWER_UP_STAR || t == POWER_UP_MUSHROOM; }

// The throw clip by quadrant of the target's direction off the facing.
constexpr s32 kThrowClipByQuadrant[4] = {ANIM_THROW_POWERUP_LEFT, ANIM_THROW_POWERUP_RIGHT_BACK,
                                         ANIM_THROW_POWERUP_LEFT_BACK, ANIM_THROW_POWERUP_RIGHT};

Grindel* StadiumGrindel() {
  BasicStadium* stadium = BasicStadium::GetCurrentStadium();
  if (stadium == nullptr || stadium->mpNPCManager == nullptr) return nullptr;
  return stadium->mpNPCManager->mpGrindel;
}

}  // namespace

// ---- taking and using ------------------------------------------------------------------------------

bool cFielder::UseTeamPowerup(cFielder* pTarget) {
  // A star holder is refused until his star ends. A mushroom holder may go on, since SetPowerup
  // ends the running mushroom first.
  if (m_pTeam == nullptr || m_ePowerup == POWER_UP_STAR) return false;
  tPowerupSlot* slots = m_pTeam->m_ePowerupList;
  // A player on the ground cannot start the mushroom or the star.
  if (IsFallenDown(0.0f) && IsEffectKind(slots[0].type)) return false;
  if (slots[0].type == POWER_UP_NONE) {
    if (slots[1].type == POWER_UP_NONE) return false;
    // The first slot is empty, so the second moves up. This swaps the team's own list, so that the
    // slot read below is always the first.
    const tPowerupSlot second = slots[1];
    slots[1] = slots[0];
    slots[0] = second;
  }
  // Type and count are read from the slot here, so this has to come before the team's current
  // power-up is cleared.
  SetPowerup(slots[0].type, slots[0].count, pTarget);
  m_pTeam->ClearCurrentPowerUp();
  return true;
}

// Puts the power-up in hand and starts the throw clip; the effect or the item itself comes later,
// from ThrowPowerup. The old effect must end first, because its clean-up goes by the old
// m_ePowerup and also zeroes the type, count and timer that are set below.
void cFielder::SetPowerup(ePowerUpType eNewPowerup, int nNumOfPowerups, cFielder* pTarget) {
  if (IsEffectKind(m_ePowerup)) CleanUpPowerupEffect();
  // The range test relies on the enum's order: the kinds that need a target must stay between the
  // green shell and Grindel.
  if (eNewPowerup >= POWER_UP_GREEN_SHELL && eNewPowerup <= POWER_UP_GRINDEL) {
    if (pTarget == nullptr) pTarget = FindPowerupTarget(this, nullptr);
  } else {
    // Other kinds drop even a target the caller gave, so they use quadrant 0 and its clip.
    pTarget = nullptr;
  }
  m_ePowerup = eNewPowerup;
  mnNumPowerups = nNumOfPowerups;
  m_pPowerupTarget = pTarget;

  int quadrant = 0;
  if (pTarget != nullptr) {
    const f32 dx = pTarget->m_v3Position.x - m_v3Position.x, dy = pTarget->m_v3Position.y - m_v3Position.y;
    const f32 radians = std::atan2(dy, dx);
    // Radians become a 16-bit angle where 65536 is a full turn. Negative angles wrap: minus a
    // quarter turn is -16384, which becomes 0xC000.
    const u16 toward = static_cast<u16>(static_cast<s32>(std::lround(radians * 65536.0f / (2.0f * 3.14159265358979f))));
    // The cast wraps the difference into one turn and the shift keeps its top two bits. With the
    // target at 0x2000 and the facing at 0x4000 the difference is 0xE000, which gives quadrant 3.
    quadrant = static_cast<u16>(toward - m_aActualFacingDirection) >> 14;
  }
  const s32 clip = kThrowClipByQuadrant[quadrant];
  // A fielder without its clips (a bare test fielder) only notes the clip.
  if (m_pAnimInventory != nullptr && clip < m_pAnimInventory->m_nNumProperties &&
      m_pAnimInventory->GetAnim(clip) != nullptr)
    SetPowerupAnimState(clip);
  m_nPowerupAnimID = clip;
}

// Carries out what SetPowerup put in hand. m_ePowerup is not reset here: the star's invincibility
// and the later clean-up of both effects depend on it.
void cFielder::ThrowPowerup() {
  const GameTweaks* t = PowerupTweaks();
  switch (m_ePowerup) {
    case POWER_UP_STAR:
      m_tPowerupEffectTime.SetSeconds(t != nullptr ? t->fStarEffectTime : 0.0f);
      EmitStar(this);
      break;
    case POWER_UP_MUSHROOM: {
      f32 seconds = t != nullptr ? t->fMushroomEffectTime : 0.0f;
      if (m_eCharacterClass == BELMO || m_eCharacterClass == VANTOR) seconds *= kMushroomLongerFactor;
      m_tPowerupEffectTime.SetSeconds(seconds);
      EmitMushroom(this);
      StartMushroomStreak();
      break;
    }
    case POWER_UP_GREEN_SHELL:
    case POWER_UP_RED_SHELL:
    case POWER_UP_QUILLO_SHELL:
    case POWER_UP_FREEZE_SHELL:
    case POWER_UP_BANANA:
    case POWER_UP_BLASTIK: {
      // The target is sought afresh at the release, replacing the one found when the clip began,
      // as players have moved since.
      m_pPowerupTarget = FindPowerupTarget(this, nullptr);
      const bool thrown = PowerupCreateAndThrow(this, m_ePowerup, mnNumPowerups, nullptr);
      TZ_ASSERT(thrown);
      (void)thrown;
      break;
    }
    case POWER_UP_GRINDEL:
      // Grindel falls on the target stored by SetPowerup, with no new search. A stadium without
      // him drops nothing, yet the use is still counted below.
      if (Grindel* grindel = StadiumGrindel()) grindel->Fall(this, m_pPowerupTarget);
      break;
    default: break;
  }
  StatsTracker::Track(STATS_POWERUPS_USED, GetSide(), m_ID, 0, 0, 0);
  m_pPowerupTarget = nullptr;
}

void cFielder::StartMushroomStreak() {
  // The player holds one handler only, so the old streak is handed back to fade before the pointer
  // is overwritten.
  if (m_pBlurHandler != nullptr) {
    BlurManager::DestroyHandler(m_pBlurHandler, kOldBlurFadeSeconds);
    m_pBlurHandler = nullptr;
  }
  char texture[kStreakNameChars + 1] = "global/mushroomstreak";
  if (m_szEffectsName != nullptr) {
    char own[kStreakNameChars + 1];
    std::snprintf(own, sizeof own, "global/mushroomstreak_%s", m_szEffectsName);
    // The character's own streak replaces the common one only if its texture loads; otherwise the
    // default name stands.
    if (glTextureLoad(glGetTexture(own))) std::snprintf(texture, sizeof texture, "%s", own);
  }
  m_pBlurHandler = BlurManager::GetNewHandler(texture, g_fSpineBlurWidth, g_fSpineBlurLength, true);
}

void cFielder::CleanUpPowerupEffect() {
  // EndSpeedPowerup resets whatever kind is held, so without this test a shell in hand would be
  // lost.
  if (!IsEffectKind(m_ePowerup)) return;
  EndSpeedPowerup();
}

void cFielder::DoSpeedBoost() {
  const eShotMeterState s = m_pShotMeter != nullptr ? m_pShotMeter->m_eShotMeterState : SHOT_METER_INACTIVE;
  // No boost while the shot meter is in one of these states; a player without a meter counts as
  // inactive. The boost replaces the present speed rather than adding to it.
  if (s == SHOT_METER_ACTIVE || s == SHOT_METER_STS_ACTIVE || s == SHOT_METER_STS_TRANSISTION) return;
  m_fActualSpeed = gfTurboBoostSpeed;
}

// ---- invincibility --------------------------------------------------------------------------------

bool cFielder::IsInvincible() const {
  // The star counts from the moment SetPowerup stores it, before ThrowPowerup starts its timer.
  return m_ePowerup == POWER_UP_STAR || mActionShootToScoreVars.isCurrentlyInvincible;
}

void cFielder::TestCollisionForInvicibility(cFielder* pOpponent) {
  if (pOpponent == nullptr || pOpponent->IsOnSameTeam(this)) return;
  const bool mine = IsInvincible(), theirs = pOpponent->IsInvincible();
  // Equal flags mean both are invincible or neither is, and then nobody falls.
  if (mine == theirs) return;
  cFielder* victim = mine ? pOpponent : this;
  cFielder* invincible = mine ? this : pOpponent;
  // The reaction would itself ignore a fallen victim, but the sound and the statistic below would
  // repeat with each further touch.
  if (victim->IsFallenDown(0.0f)) return;
  // The invincible player is passed as the attacker, so his velocity knocks the ball loose and his
  // position picks the clip.
  victim->InitActionSlideAttackReact(invincible, true);
  if (m_pPhysicsCharacter != nullptr)
    PowerupBase::PlayPowerupSound(POWER_UP_STAR, PowerupBase::PWRUP_SOUND_HIT, m_pPhysicsCharacter, kStarHitVolume);
  else
    PowerupBase::PlayPowerupSound(POWER_UP_STAR, PowerupBase::PWRUP_SOUND_HIT, m_v3Position, kStarHitVolume);
  // The hit is recorded under the victim's side and number, not the invincible player's.
  StatsTracker::Track(STATS_POWERUPS_HIT, victim->GetSide(), victim->m_ID, 0, 0, 0);
}

// ---- awards -------------------------------------------------------------------------------------

void cFielder::DoAwardPowerupStuff(eAwardPowerupType eType, f32 fAmountOfAward) {
  const GameTweaks* t = PowerupTweaks();
  // Without tweaks, or for an unlisted award, both stay zero and the event is still raised with a
  // worth of 0.
  f32 lo = 0.0f, hi = 0.0f;
  if (t != nullptr) {
    switch (eType) {
      case AWARD_POWERUP_POWER_SHOT: {
        // The clamp keeps the share between 0 and 1. A wind-up of 0.45 is half of 0.9, so amounts
        // of 0.2 and 0.6 give 0.4. As lo equals hi, the random draw below changes nothing.
        const f32 w = tzClamp(fAmountOfAward, 0.0f, gfWindupTimeNeededForMaxPowerupJuice);
        lo = hi = t->fPowerupPowerShotMinAmount + (w / gfWindupTimeNeededForMaxPowerupJuice) *
                                                      (t->fPowerupPowerShotMaxAmount - t->fPowerupPowerShotMinAmount);
        break;
      }
      case AWARD_POWERUP_INTERCEPT_PASS:
        lo = t->fPowerupInterceptPassMinAmount, hi = t->fPowerupInterceptPassMaxAmount;
        break;
      case AWARD_POWERUP_PERFECT_PASS: lo = t->fPowerupPerfectPassMinAmount, hi = t->fPowerupPerfectPassMaxAmount; break;
      case AWARD_POWERUP_CONTEXT_DEKE: lo = t->fPowerupContextDekeMinAmount, hi = t->fPowerupContextDekeMaxAmount; break;
      default: break;
    }
  }
  // With lo 0.1 and hi 0.3, a draw of 0.5 gives 0.2. The clamp holds the worth to 0 to 1 whatever
  // the tweaks say.
  const f32 worth = tzClamp(lo + tzRandomf(1.0f, &tzDefaultSeed) * (hi - lo), 0.0f, 1.0f);
  // The award travels only in this event; if Raise gives no data to fill, it is dropped.
  if (PowerupData* d = GameEvents::Raise<PowerupData>(GE_POWERUP_AWARDED)) {
    d->pAwarder = this;
    d->fAwardWorth = worth;
  }
}
