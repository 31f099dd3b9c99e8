// The release program's team: the two power-up slots as the HUD shows them
// (award, current slot, new flags, swapping), the players' pre-update, and
// the sounds and effects stopped when match play is left.
#include "global/src/ai/team.h"

#include "engine/global/src/effects/emissionmanager.h"
#include "global/src/ai/player.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/fe/overlay/hudoverlay.h"
#include "global/src/fe/overlay/overlaymanager.h"

namespace {
// The two toggle sounds take turns over the whole run, up first.
bool s_bToggleDownNext = false;

// The match's sounds that outlast their moment unless stopped.
constexpr Audio::eWorldSFX kGameplaySounds[] = {
    Audio::WORLDSFX_FILTER_START,        Audio::BALLSFX_KICK_S2S_FLAME,      Audio::STADSFX_GEN_CAMERA_SHAKE,
    Audio::STADSFX_GEN_FIREWORKS_FLOOR,  Audio::BALLSFX_PASS_PERFECT,        Audio::BALLSFX_PASS_PERFECT_FLY,
    Audio::PWRUPSFX_SHELL_GEN_MOVE,      Audio::PWRUPSFX_SHELL_RED_MOVE,     Audio::PWRUPSFX_SHELL_GREEN_MOVE,
    Audio::PWRUPSFX_SHELL_FREEZE_MOVE,   Audio::PWRUPSFX_SHELL_QUILLO_MOVE,  Audio::PWRUPSFX_GRINDEL_MOVE,
    Audio::PWRUPSFX_BOMB_ACTIVATE,
};
}  // namespace

// Fills the first empty slot, slot 0 before slot 1, and does nothing when both are taken. Only an
// award landing in slot 1 is flagged new here.
void cTeam::SetCurrentPowerUp(ePowerUpType type, s32 count) {
  if (m_ePowerupList[0].type == POWER_UP_NONE) {
    m_ePowerupList[0].type = type;
    m_ePowerupList[0].count = count;
  } else if (m_ePowerupList[1].type == POWER_UP_NONE) {
    m_ePowerupList[1].type = type;
    m_ePowerupList[1].count = count;
    m_ePowerupList[1].bIsNew = true;
  }
}

// Returns a copy. Slot 0 wins when filled; with both slots empty the copy of slot 1 comes back, so
// callers must test its type for POWER_UP_NONE.
tPowerupSlot cTeam::GetCurrentPowerUp() const {
  return m_ePowerupList[0].type != POWER_UP_NONE ? m_ePowerupList[0] : m_ePowerupList[1];
}

void cTeam::SetIsPowerUpNew(int slot, bool bNew) {
  if (slot < 0 || slot >= TEAM_POWERUP_SLOTS) return;
  m_ePowerupList[slot].bIsNew = bNew;
}

// A slot counts as empty by its type alone; the new flags keep their values.
void cTeam::ClearAllPowerUps() {
  for (tPowerupSlot& slot : m_ePowerupList) {
    slot.type = POWER_UP_NONE;
    slot.count = 0;
  }
}

// Swaps whole slots, so count and new flag travel with the type. A quiet swap skips only the
// sound.
void cTeam::TogglePowerup(bool quiet) {
  const tPowerupSlot swap = m_ePowerupList[0];
  m_ePowerupList[0] = m_ePowerupList[1];
  m_ePowerupList[1] = swap;
  const bool any = m_ePowerupList[0].type != POWER_UP_NONE || m_ePowerupList[1].type != POWER_UP_NONE;
  if (!quiet && any) {
    // The up/down turn advances only when a sound is really played, so quiet or empty swaps do not
    // disturb the alternation.
    const Audio::eWorldSFX sound = s_bToggleDownNext ? Audio::WORLDSFX_HUD_TOGGLE_DOWN : Audio::WORLDSFX_HUD_TOGGLE_UP;
    if (g_pPowerupToggleSoundSink != nullptr)
      g_pPowerupToggleSoundSink(static_cast<u32>(sound), 100.0f, -1.0f, true, 100.0f);
    else
      Audio::gWorldSFX.Play(sound, 100.0f, -1.0f, true, 100.0f);
    s_bToggleDownNext = !s_bToggleDownNext;
  }
  // The HUD swaps even on a quiet or empty toggle, or its slots would no longer match the list.
  if (OverlayManager* overlays = OverlayManager::s_pInstance) {
    if (HUDOverlay* hud = static_cast<HUDOverlay*>(overlays->FindHUD())) hud->SwapPowerUps(m_nSide);
  }
  // Judged after the swap: {none, X} becoming {X, none} leaves the flag alone, while {X, none}
  // becoming {none, X} sets it.
  if (!(m_ePowerupList[1].type == POWER_UP_NONE && m_ePowerupList[0].type != POWER_UP_NONE)) mbHasToggledPowerup = true;
}

void cTeam::PreUpdate(float dt) {
  for (cPlayer* p : m_pPlayers)
    if (p != nullptr) p->PreUpdate(dt);
}

// Only the tracked sounds are this team's; the world sounds and emissions stopped below belong to
// the whole match.
void cTeam::StopGameplayEffectsAndSounds() {
  for (cPlayer* p : m_pPlayers)
    if (p != nullptr) p->StopPlayingAllTrackedSFX();
  for (Audio::eWorldSFX sound : kGameplaySounds) {
    if (cGameSFX* set = Audio::WorldSetOfType(static_cast<u32>(sound))) set->Stop(sound, cGameSFX::SFX_STOP_ALL);
  }
  EmissionManager::DestroyAll(false);
}
