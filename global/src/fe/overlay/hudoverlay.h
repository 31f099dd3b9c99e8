// The heads-up display of a match ("art/fe/hud.fen"): the match clock, both
// scores, the team names and captain icons, each team's two power-up slots
// with their counts, and the sudden-death marker in overtime.  It reads the
// match every frame and never changes it.
//
// The package has the slides "IN" (slid in) and "OUT" (slid out), each with a
// layer "Layer" holding the same named instances; the HUD writes both copies
// so that a slide never shows stale values.  The overlay manager pushes it
// hidden at the start of every match and slides it by switching the slides.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/core/colour.h"
#include "global/src/audio/soundtypes.h"
#include "global/src/fe/overlay/baseoverlayhandler.h"

class AsyncImage;
class TLComponentInstance;
class TLImageInstance;
class TLTextInstance;
struct FETextureResource;

// ---- constants -------------------------------------------------------------------------

constexpr const char* HUD_LAYER_NAME = "Layer";
// The captain icons' pictures.
constexpr const char* HUD_CAPTAIN_ICONS_BUNDLE = "art/fe/CaptainIconsUI.res";

// Slots: team × 2 + slot; the slid-out copy of a slot's instance is 4 further on.
constexpr int HUD_NUM_SLOTS = 4;
constexpr int HUD_OUT_COPY = 4;
// Frames a new power-up flares before its icon shows, by slot.
constexpr s32 HUD_FLARE_FRAMES_SLOT0 = 20;
constexpr s32 HUD_FLARE_FRAMES_SLOT1 = 30;
// The clock turns to the warning colour at this many seconds left, and shows
// tenths below it.
constexpr f32 HUD_CLOCK_WARNING_SECONDS = 30.0f;
// The countdown ticks below this many whole seconds.
constexpr u32 HUD_CLOCK_TICK_SECONDS = 5;
// The overtime clock stops here.
constexpr f32 HUD_OVERTIME_LIMIT_SECONDS = 59999.0f;
// String ids known only by their hash: the clock's two formats, the mystery
// team's name and the name of a team without a captain class.
constexpr u32 HUD_CLOCK_TENTHS_STRING = 0xA1D5611Du;    // "{0}.{1}"
constexpr u32 HUD_CLOCK_MINUTES_STRING = 0x04E76F8Bu;   // "{0}:{1}"
constexpr u32 HUD_DERIVEV_NAME_STRING = 0xFA6F322Bu;
constexpr u32 HUD_UNKNOWN_TEAM_NAME_STRING = 0x094D126Fu;
constexpr int HUD_TEXT_LENGTH = 32;

// The warning colour of the clock.
constexpr tzColour HUD_CLOCK_WARNING_COLOUR = {{204, 51, 51, 255}};

// ---- where its sounds go ------------------------------------------------------------------

// The HUD's world sounds: the type, volume, delay in seconds, whether the
// sound is tracked, and the panning.  They go to the world sound player; a
// test program sets its own to hear them.
struct HUDSoundSink {
  void (*play)(Audio::eWorldSFX sound, f32 volume, f32 delay, bool track, f32 pan);
};
extern HUDSoundSink g_HUDSoundSink;

// ---- the overlay ------------------------------------------------------------------------

class HUDOverlay : public BaseOverlayHandler {
public:
  // At the top of the screen, shown in the paused and match-play states; the
  // first update writes the clock.
  HUDOverlay();
  // Deletes both captain-icon loaders.
  ~HUDOverlay() override;

  // Looks up the instances, hides the templates, the flares and the
  // sudden-death marker, starts the captain icons' loads, writes the team
  // names and makes "OUT" the active slide.
  void SceneCreated() override;
  // The icons' loads, the scores, the clock and the power-up slots.
  void Update(float dt) override;

  // The overlay manager's slides: "OUT" or "IN" becomes the active slide.
  void SetSlideOut();
  void SetSlideIn();

#if TZ_RELEASE
  // A team toggled its two power-ups: the slots swap their displays and
  // flares instead of flaring anew.
  void SwapPowerUps(int team);
  // The end of the match: both shown scores back to 0.
  void ResetScores();
  // A goal: the scores to show next are taken from the teams.
  void UpdateScore();
  // Play resumes after a goal: each changed score counts up, a step every
  // half second.
  void DisplayNewScore();
#endif

  // The captain icon's picture of a team on a side (0 left, 1 right) in the
  // captain icons' bundle; null for an id outside the teams.
  static const char* CaptainIconPicture(s32 team, int side);

  // internal steps
  void DisplayPowerUps();
  void LoadHUDTextures();
  void SetTeamIcons();

  TLImageInstance* m_pImagePowerUps[HUD_NUM_SLOTS * 2] = {};
  TLImageInstance* m_pImageFlares[HUD_NUM_SLOTS * 2] = {};
#if TZ_RELEASE
  TLComponentInstance* m_pComponentFlares[HUD_NUM_SLOTS] = {};
#endif
  TLComponentInstance* mSuddenDeath[2] = {};
  TLComponentInstance* m_pPowerupTextComponents[HUD_NUM_SLOTS * 2] = {};
  s32 mNumFlareCycles[HUD_NUM_SLOTS] = {-1, -1, -1, -1};
  u8 mNewPowerUp[HUD_NUM_SLOTS] = {};
  FETextureResource* m_pStar = nullptr;
  FETextureResource* m_pShellGreen = nullptr;
  FETextureResource* m_pShellRed = nullptr;
  FETextureResource* m_pBanana = nullptr;
  FETextureResource* m_pMushroom = nullptr;
  FETextureResource* m_pShellBlue = nullptr;
  FETextureResource* m_pBlastik = nullptr;
  FETextureResource* m_pShellSpike = nullptr;
  FETextureResource* m_pGrindel = nullptr;
  u32 mSeconds = 0xFFFFFFFFu;
  u32 mMinutes = 0;
  u32 mTenths = 0;
  TLTextInstance* m_pTextInstanceClock[2] = {};
  u16 mClockBuffer[HUD_TEXT_LENGTH] = {};
  u8 mClockColourChanged = 0;
#if TZ_RELEASE
  bool mOvertimeSFXPlayed = false;
#endif
  u8 mIsHUDSlideIn = 0;
#if TZ_RELEASE
  bool mStartScoreAnimation = false;
#endif
  tzColour mOriginalClockColour = {{255, 255, 255, 255}};
  s32 mScore[2] = {};
#if TZ_RELEASE
  s32 mNewScore[2] = {};
#endif
  u16 mScoreBuffer[2][HUD_TEXT_LENGTH] = {};
  TLTextInstance* m_pTextInstanceScore[4] = {};
  AsyncImage* mAsyncImage[2] = {};
#if TZ_RELEASE
  f32 mScoreUpdateDelay[2] = {};
#endif

private:
  // The clock's text is in its tenths form ("29.9") rather than minutes and
  // seconds: a change of form rewrites it even when the numbers are the same
  // (the first overtime frame after "0.0" reads "0:00").
  bool mClockInTenths = false;

  // The texture of a power-up type; null for none.
  FETextureResource* TextureOf(s32 type) const;
  void WriteScore(int team);
  void UpdateClock();
  void SetClockColour(const tzColour& colour);
};
