// The pre-match loading scene: the two captains' portraits, the stadium's
// name and, in league play, each side's place and points while a match loads.
//
// It is pushed twice per match.  In the front end (TT_IN) it plays its
// "appear" slide and then switches the music to the loading loop and asks for
// match play.  Once the match is set up the game-state transition pushes it
// onto the overlay manager (TT_OUT), where it plays "disappear" over the
// starting match and pops itself.  The pusher sets the type right after the
// push, before the package is loaded.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/db/gameinfo.h"

class TLImageInstance;

// The loading scene's direction: into a match from the front end, or out of
// it over the starting match.
enum TransitionType : s32 { TT_INVALID = -1, TT_IN = 0, TT_OUT = 1 };

// The portraits: home portrait and outline, away portrait and outline.
constexpr int LOADING_PORTRAITS = 4;
// The place and points lines: home place, home points, away place, away points.
constexpr int LOADING_STATS_LINES = 4;
constexpr int LOADING_STATS_LENGTH = 64;
// The portraits' bundle.
constexpr const char* LOADING_PORTRAIT_BUNDLE = "art/fe/LoadingScreensUI.Res";
// A texture handle not yet loaded.
constexpr u32 LOADING_NO_TEXTURE = 0xFFFFFFFFu;

// The string ids of the stadiums' names; "NOT_YET_DEFINED" for any other value.
u32 StadiumNameStringId(eStadiumID stadium);

class SuperLoadingScene : public BaseSceneHandler {
public:
  SuperLoadingScene();
  ~SuperLoadingScene() override;

  void Update(float dt) override;
  void SceneCreated() override;

  void SetTransitionType(TransitionType type) { mType = type; }
  // Reads the four portraits from the bundle and registers each as a texture
  // under its name's hash; a portrait the bundle lacks keeps its handle at
  // LOADING_NO_TEXTURE (reported), so its image keeps the package's picture.
  void BuildAndLoadPortraits(eTeamID home, eTeamID away);
  // Fills the place and points lines in a league stage, else hides them.
  void DisplayCupInfo();

  TransitionType mType = TT_INVALID;
  f32 mElapsedTime = 0.0f;
  bool mAlreadySwappedTextures = false;
  unsigned short mStatsBuffers[LOADING_STATS_LINES][LOADING_STATS_LENGTH] = {};
  // "leftimage", "leftimage2", "rightimage", "rightimage2".
  TLImageInstance* mImageInstances[LOADING_PORTRAITS] = {};
  u32 mTextureHandles[LOADING_PORTRAITS] = {LOADING_NO_TEXTURE, LOADING_NO_TEXTURE, LOADING_NO_TEXTURE,
                                            LOADING_NO_TEXTURE};
  // The front-end instance has asked for the match.
  bool mRequestedMatch = false;

private:
  bool ActiveSlideFinished() const;
};
