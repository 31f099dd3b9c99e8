// The front end over a running match: its state machine (the START watch,
// pulled pads, the menus over the paused match, the events that begin and
// end a match, the demonstration's way out) and the loader that readies it
// when a match loads.  FrontEnd has no instances: all of it is static.
//
// The scene list, the game scene managers and the scene classes have their
// own headers, included here for the game frame.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/loader/loadingmanager.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/femodelmanager.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/scenehandlers.h"
#include "global/src/fe/scenelist.h"

class Event;
class cAnimCamera;

// The front end's own states.
enum eFEState : s32 {
  eFE_INVALID = -1,
  eFE_START_SCREEN = 0,
  eFE_PAUSE = 1,
  eFE_SHOW_WINNER = 2,
  eFE_PRE_GAME_START = 3,
  eFE_INGAME = 4,
  eFE_END_GAME = 5,
  eFE_WAIT_FOR_LOAD = 6,
  eFE_WAIT_USER_END_GAME_INPUT = 7,
  eFE_PROCESS_MENU_INPUT = 8
};

class FrontEnd {
public:
  enum MenuEnterType : s32 { MET_INVALID = -1, MET_PAUSE = 0, MET_CHOOSESIDES = 1, MET_END = 2 };

  // Once a frame in every game state but the front end.
  static void Update(float dt);
  // The pause watch: START, and a playing pad pulled out.
  static void UpdateForGame(float dt);
  // Opens a menu over the paused match.
  static void EnterMenuState(MenuEnterType type);
  // Closes it again once every scene is loaded and nothing is queued;
  // otherwise does nothing (the caller tries again).
  static void ExitMenuState();
  // Starts the match: the start-screen loader of the match's loading.
  static void EnterStartScreen(bool unused);
  // When a match is torn down.
  static void Destroy();
  // The front end's game-event handler (front-end group).
  static void FEEventHandler(Event* event, void* param);

  static eFEState m_feStateCurrent;
  static eFEState m_feStatePending;
  static eFEState m_feStatePrevious;
  static u32 m_lastTaskState;
  static eFEINPUT_PAD m_hitStartPad;
  static MenuEnterType m_menuType;
  static u8 m_bGameOver;
  static u8 m_bInPauseMenuState;
  static f32 m_fDemoTimeElapsed;
  static u8 m_ctrlConnectedState[4];
  static cAnimCamera* m_pPauseMenuCamera;
#if TZ_RELEASE
  // Seconds before START may pause again.
  static f32 m_pauseDelay;
#endif
};

// Readies the front end when a match loads: the front end's texture bundle
// and a clean state.
class FELoader : public Loader {
public:
  bool StartLoad(LoadingManager* manager) override;
};

extern FELoader TheFELoader;

// The demonstration's time-out (key "be_demo_mode_time_out", default 60 s).
f32 DemoModeTimeOut();

// The developer's front-end tweaks.
extern f32 g_fMenuScrollTextSpeed;
extern bool g_hudVisible;
// The statistics gatherer's stadium reload (development program): the front
// end leaves the front-end state for match play at once and starts the match
// without its lead-in.  The developer tools' statistics gatherer sets it.
extern bool g_bStatsGathererReloadStadium;

// The file system's disc-trouble callbacks.
#include "global/src/fe/discmessages.h"
// The front end's sound handler of game events.
#include "global/src/fe/feaudiohandler.h"
