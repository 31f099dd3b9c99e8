// The choose-sides scene: every connected controller picks the home side,
// the away side or neither before a match, or changes sides during a paused
// match.  One handler serves five contexts (friendly, cup, super cup,
// tournament, pause); the context fixes the package, the pictures, the side a
// cup lets controllers join, and the scenes confirmation and "back" lead to.
// The controller icons, their movement and the ready marks are the
// choose-side component's (choosesidecomponent.h); this scene binds it, shows
// the two captains and writes the chosen sides to the game information.
//
// The binding of the component, the pads' colours and the ready condition
// are shared with the friendly set-up's captain scene.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/fe/choosesidecomponent.h"
#include "global/src/fe/scenelist.h"

class AsyncImage;
class FEPresentation;
class FEScrollText;

// ---- constants -------------------------------------------------------------------

// Each pad's colour (red, green, blue; alpha 255 where used).
extern const u8 PAD_COLOURS[CHOOSE_SIDE_PADS][3];
// The captains' pictures: the left captain's portrait, outline and flash,
// then the right captain's.
constexpr int CHOOSE_SIDES_IMAGES = 6;
// Tickers run this much wider than the screen.
constexpr int CHOOSE_SIDES_TICKER_EXTRA = 50;
constexpr u32 LOC_CHOOSE_SIDES_TICKER = 0xACCB0957u;
constexpr u32 LOC_CHOOSE_SIDES_PAUSE_TICKER = 0x53B23764u;

// ---- shared with the captain scene ---------------------------------------------------

// Binds the component to "Layer" / "CHOOSE_SIDE" of the presentation's active
// slide (icons, ready marks hidden, arrows, pad labels in their colours, the
// three destinations, "Layer" / "continue"), then resets and places the icons.
void BindChooseSideComponent(IChooseSide& chooser, FEPresentation* presentation);
// At least one pad is ready and every pad is ready or neutral.
bool ChooseSideReadyCondition(const IChooseSide& chooser);
// The four pads' sides into the game information.
void WriteChosenSides(const IChooseSide& chooser);
// A ticker over "Layer" / "TickerText" of the active slide (or null without
// one), from the left edge, the screen's width and 50 more.
FEScrollText* CreateSceneTicker(FEPresentation* presentation);
// Plays a front-end sound by name.
void PlaySceneSound(const char* name);

// ---- the scene -----------------------------------------------------------------------

enum eCSContext : s32 { FRIENDLY = 0, CUP = 1, SUPERCUP = 2, TOURNAMENT = 3, PAUSE = 4 };

class SHChooseSides2 : public BaseSceneHandler {
public:
  explicit SHChooseSides2(eCSContext context);
  ~SHChooseSides2() override;

  void Update(float dt) override;
  void SceneCreated() override;

  void BindChooseSideInstances();
  void UpdateChooseSideComponent(float dt);
  // The side a cup does not let controllers join: the side away from the
  // user's cup team; -1 outside a cup or super cup.
  int BlockedSide() const;

  eCSContext mContext;
  FEScrollText* m_pTicker = nullptr;
  SceneList mNextScene = SCENE_INVALID;
  SceneList mBackScene = SCENE_INVALID;
  AsyncImage* mAsyncImage[CHOOSE_SIDES_IMAGES] = {};
  IChooseSide mChooseSide;
#if TZ_RELEASE
  // Seconds to the captains' slide-in calls, half of "RIGHT_CAPT"'s slide.
  f32 mSlideInCountdown = 0.0f;
  bool mSlideInPlayed = false;
#endif

private:
  void LoadCaptainPictures();
  void LoadCaptainIcons();
  void SetCaptainNames();
  void PointCupArrows();
  void ExitPause();
};
