// The handler classes a push of each scene number creates, with the
// constructor arguments and the starting values the push gives them.
//
// Interim: most scenes and overlays themselves are not built yet (the HUD,
// goal, statistics, text, winner and demonstration overlays have their own
// headers in overlay/, the others' included here).  Each interim class
// stands here under its own name with its arguments, its starting members
// and the members the game frame and the front end's state machine use; it
// runs its package's time lines as any scene does and reads no input.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/fe/overlay/baseoverlayhandler.h"
#include "global/src/fe/overlay/demooverlay.h"
#include "global/src/fe/overlay/goaloverlay.h"
#include "global/src/fe/overlay/ingametextoverlay.h"
#include "global/src/fe/overlay/overlayslides.h"
#include "global/src/fe/overlay/summaryoverlay.h"
#include "global/src/fe/overlay/winneroverlay.h"
#include "global/src/fe/messenger.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/scenelist.h"

// ---- constructor arguments -----------------------------------------------------------

enum eCSContext : s32 { FRIENDLY = 0, CUP = 1, SUPERCUP = 2, TOURNAMENT = 3, PAUSE = 4 };
enum SceneType : s32 { ST_CHOOSE_CAPTAINS = 0, ST_CHOOSE_SIDES = 1 };
enum eSaveLoad : s32 { ST_SAVE = 0, ST_LOAD = 1, ST_ASK_SAVE = 5, ST_ASK_LOAD = 6 };
enum ScreenContext : s32 { SC_REGULAR_PAUSE = 0, SC_101_PAUSE = 1 };
enum Mode : s32 { MODE_AUDIO = 0, MODE_VISUAL = 1 };

// A time line's play mode as a background scene asks for it.
constexpr s32 PM_USE_SLIDE_DEFAULT = 3;

// The loading scene's direction: into a match from the front end, or out of
// it over the starting match.
enum eTransitionType : s32 { TT_IN = 0, TT_OUT = 1 };

// ---- the front end's scenes ----------------------------------------------------------------

class BackgroundScene : public BaseSceneHandler {
public:
  s32 mPlayMode = PM_USE_SLIDE_DEFAULT;
  s32 mDesiredPlayMode = PM_USE_SLIDE_DEFAULT;
};

class TitleScene : public BaseSceneHandler {
public:
  f32 m_fTimeElapsed = 0.0f;
};

class SHMainMenu : public BaseSceneHandler {};

class SHChooseSides2 : public BaseSceneHandler {
public:
  explicit SHChooseSides2(eCSContext context) : mContext(context) {}
  eCSContext mContext;
};

class ChooseCaptainsSceneV2 : public BaseSceneHandler {
public:
  explicit ChooseCaptainsSceneV2(SceneType type) : mSceneType(type) {}
  SceneType mSceneType;
};

class StadiumSelectSceneV2 : public BaseSceneHandler {};
class CupCheaterScene : public BaseSceneHandler {};

class ChooseCupSceneV2 : public BaseSceneHandler {
public:
  explicit ChooseCupSceneV2(bool isSuper) : mIsSuperCup(isSuper) {}
  bool mIsSuperCup;
};

class CupChooseCaptainSceneV2 : public BaseSceneHandler {
public:
  explicit CupChooseCaptainSceneV2(bool isSuper) : mIsSuperCup(isSuper) {}
  bool mIsSuperCup;
};

class CupHubScene : public BaseSceneHandler {
public:
  CupHubScene(bool doAnimations, bool allKnockoutAnimations)
      : mDoAnimations(doAnimations), mAllKnockoutAnimations(allKnockoutAnimations) {}
  bool mDoAnimations;
  bool mAllKnockoutAnimations;
};

class SuperTeamScene : public BaseSceneHandler {};
class SpoilsScene : public BaseSceneHandler {};

class SaveLoadScene : public BaseSceneHandler {
public:
  explicit SaveLoadScene(eSaveLoad type) : mType(type) {}
  // False while saving is switched off or "DisableMemCard" is set.
  static bool IsIOEnabled();

  eSaveLoad mType;
  SceneList mNextScene = SCENE_INVALID;
  // An automatic save: set by its pusher.
  bool mIsAutoSaving = false;
};

// Saving can be switched off by the developer tools.
extern bool gSaveLoadEnabled;

class TournSetParamsScene : public BaseSceneHandler {};
class TournTeamSetupSceneV2 : public BaseSceneHandler {};
class OptionsScene : public BaseSceneHandler {
public:
  // The scene's pages (the names are the messengers' states' too, so they
  // stand in the class).
  enum eMenuState : s32 { MS_INVALID = -1, MS_MAIN = 0, MS_AUDIO = 1, MS_VISUAL = 2, MS_GAMEPLAY = 3,
                          MS_CHEATS = 4, MS_SAVE_LOAD = 5, MS_NUMMENUSTATES = 6 };
  // The page shown (the pop-up that asks whether to undo its changes names it).
  eMenuState m_curMenuState = MS_INVALID;
};

class CrossFaderScene : public BaseSceneHandler {
public:
  enum FadeState : s32 { FS_INVALID = -1 };
  s32 mNumImages = 0;
  s32 mCurrentImage = 0;
  void* mImageInstances = nullptr;
  f32 mTimer = 0.0f;
  FadeState mFadeState = FS_INVALID;
};

class CupOptionsScene : public BaseSceneHandler {
public:
  CupOptionsScene(SceneList back, SceneList forward) : m_backScene(back), m_forwardScene(forward) {}
  void* m_gameplayMenu = nullptr;
  SceneList m_backScene;
  SceneList m_forwardScene;
};

class SuperLoadingScene : public BaseSceneHandler {
public:
  // Over a starting match (TT_OUT) the interim loading scene stays
  // invisible, so the match shows from its first frame.
  void SetTransitionType(eTransitionType type) {
    mType = type;
    if (type == TT_OUT) SetVisible(false);
  }
  eTransitionType mType = TT_IN;
};

class CupTrophyScene : public BaseSceneHandler {};
class MilestoneTrophyScene : public BaseSceneHandler {};
class BraggingRightsScene : public BaseSceneHandler {};

class BraggingRightsOverlay : public BaseSceneHandler {
public:
  bool mIsTournamentScene = false;
};

class MoviePlayerScene : public BaseSceneHandler {
public:
  SceneList mNextScene = SCENE_INVALID;
  bool mPushWithPop = true;
  bool mWithSound = false;
  bool mLoopMovie = false;
};

class QuickGameplayOptionsScene : public BaseSceneHandler {
public:
  void* m_gameplayMenu = nullptr;
};

class LoadingTransitionScene : public BaseSceneHandler {};

// ---- the in-game menus -----------------------------------------------------------------------

class PauseMenuScene : public BaseSceneHandler {
public:
  explicit PauseMenuScene(ScreenContext context) : mContext(context) {}
  ScreenContext mContext;
  // The pad (or every pad) whose input every pause menu reads.
  static eFEINPUT_PAD mControllingInput;
};

class PauseOptionsScene : public BaseSceneHandler {
public:
  explicit PauseOptionsScene(Mode mode) : mMode(mode) {}
  Mode mMode;
};

class PausePostGameScene : public BaseSceneHandler {};

class LessonScene : public BaseSceneHandler {
public:
  // The lesson ticker's tip: a lesson's (0 to 11) once, or random tips
  // (negative).
  static void SetTickerLesson(int lesson) { s_nTickerLesson = lesson; }
  static int s_nTickerLesson;
};

class LessonSelectScene : public BaseSceneHandler {
public:
  bool mDoSlideIn = true;
};

#if TZ_RELEASE
// ---- the release program's scenes -------------------------------------------------------------

class HealthWarningSceneV2 : public BaseSceneHandler {};
class CreditScene : public BaseSceneHandler {};

class ProgressiveScanScene : public BaseSceneHandler {
public:
  explicit ProgressiveScanScene(bool euroRgb60) : mIsEuroRGB60(euroRgb60) {}
  bool mIsEuroRGB60;
};

class TZGLogoMovieScene : public MoviePlayerScene {
public:
  TZGLogoMovieScene() { mNextScene = SCENE_CREDITS; mWithSound = true; }
};

class IntroMovieScene : public MoviePlayerScene {
public:
  IntroMovieScene() { mNextScene = SCENE_TITLE; mWithSound = true; }
};

class LessonMoviePlayerScene : public MoviePlayerScene {
public:
  LessonMoviePlayerScene() { mNextScene = IGSCENE_LESSON; mWithSound = true; }
};
#endif
