// The friendly set-up's captain scene and its versus transition.
//
// A friendly match (and a Scorza 101 lesson) is set up in one scene on one
// package with two phases: first each side picks its captain and sidekick
// (the choose-captain component), then the controllers pick sides (the
// choose-side component, bound as the choose-sides scene binds it).  From the
// sides phase the set-up goes on to the stadium select, or in a lesson
// straight to the loading scene.  "Back" from the sides phase returns to the
// captains phase; from the captains phase, to the main menu.
//
// The versus transition is the short animation the stadium select pushes on
// confirmation: it holds the front end's input, and when it has played once
// it clears the set-up away and pushes the loading scene.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/fe/choosecaptaincomponent.h"
#include "global/src/fe/choosesidecomponent.h"

class FEScrollText;

constexpr u32 LOC_CHOOSE_CAPTAINS_TICKER = 0x4B67A61Fu;
constexpr u32 LOC_CHOOSE_CAPTAINS_SIDES_TICKER = 0x53B23764u;
// The ticker scrolls once the presentation's slide has reached this time.
constexpr f32 CHOOSE_CAPTAINS_TICKER_START = 1.875f;
// The portrait bundles of the captains and of the sidekicks.
constexpr const char* CHOOSE_CAPTAINS_CAPTAIN_BUNDLE = "art/fe/LoadingScreensUI.res";
constexpr const char* CHOOSE_CAPTAINS_SIDEKICK_BUNDLE = "art/fe/LoadingScreensSidekicksUI.res";

enum SceneType : s32 { ST_CHOOSE_CAPTAINS = 0, ST_CHOOSE_SIDES = 1 };

class ChooseCaptainsSceneV2 : public BaseSceneHandler {
public:
  explicit ChooseCaptainsSceneV2(SceneType type);
  ~ChooseCaptainsSceneV2() override;

  void Update(float dt) override;
  void SceneCreated() override;

  // Stores the phase and prepares it; other values only store.
  void ChangeSceneType(SceneType type);
  void ResetForCHOOSECAPTAINS();
  void ResetForCHOOSESIDES();
  void BindChooseSideInstances();
  void CreateTicker();

  IChooseCaptain mChooseCaptain;
  IChooseSide mChooseSide;
  SceneType mSceneType;
  SceneType mDesiredSceneType;
  FEScrollText* mTicker = nullptr;
#if TZ_RELEASE
  // Frames left before a confirmed sides phase leaves; -1 while none is.
  s32 mLeaveFrames = -1;
#endif

private:
  void UpdateCaptainsPhase(float dt);
  void UpdateSidesPhase(float dt);
  // Confirmed: the stadium select, or in a lesson (or the trade-show build) the loading scene.
  void Proceed();
  void RegisterPushedPlayer(eFEINPUT_PAD pad, s32 side);
};

class LoadingTransitionScene : public BaseSceneHandler {
public:
  // Its push takes the front end's input exclusively; the destructor lets it go.
  LoadingTransitionScene();
  ~LoadingTransitionScene() override;

  void Update(float dt) override;
  void SceneCreated() override;
};
