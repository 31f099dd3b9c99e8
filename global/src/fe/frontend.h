// The front end: its state machine, the game-level scene stacks that every
// transition rebuilds, and the scenes the game frame names.  The scene
// manager, the renderer and the input are the runtime's
// (engine/global/src/fe).
//
// Interim: the game-level stacks record their scenes only (GameSceneHandler);
// nothing is pushed onto the scene manager yet, so nothing is loaded or drawn,
// and a state transition can build and tear the front end down in the order
// the game expects.
#pragma once

#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/feresourcemanager.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/global/src/loader/loadingmanager.h"
#include "global/src/db/gameinfo.h"

class Event;

// ---- enums -----------------------------------------------------------------------

// Every scene and overlay (the ones the game frame pushes).
enum SceneList : s32 {
  SCENE_INVALID = -1,
  SCENE_LEGAL = 0,
  SCENE_TITLE,
  SCENE_MAIN_MENU,
  SCENE_CHOOSE_CAPTAINS,
  SCENE_TOURNAMENT_STANDINGS_ANIM,
  SCENE_SAVE,
  SCENE_SUPER_LOADING,
  OVERLAY_TEXT,
  OVERLAY_HUD,
  OVERLAY_LESSON_TICKER,
  OVERLAY_GOAL,
  OVERLAY_DEMO,
  // the release program's boot prompts
  SCENE_PROGRESSIVE_SCAN,
  SCENE_60HZ,
  SCENE_HEALTH_WARNING,
  SCENE_NUM
};

// How the screen moves when a scene is pushed.
enum ScreenMovement : s32 {
  SCREEN_NOTHING = 0
};

// The loading scene's purpose.
enum TransitionType : s32 {
  TRANSITION_INVALID = 0,    // leaving the front end: requests match play when shown
  TRANSITION_TO_UNPAUSE = 1  // building a match: stays up while the loaders run
};

// The front end's own states (the ones the game frame compares against).
enum eFEState : s32 {
  eFE_INVALID = -1,
  eFE_START_SCREEN = 0
};

// ---- scenes ------------------------------------------------------------------------

// Interim: a scene the game-level stacks record, with the members the game
// frame sets on the scenes it pushes.
class GameSceneHandler : public BaseSceneHandler {
public:
  explicit GameSceneHandler(SceneList scene) : m_eScene(scene) {}
  // True once the scene's package has loaded (recorded scenes load nothing).
  bool IsPackageValid() const { return true; }
  // The loading scene's purpose (SCENE_SUPER_LOADING only).
  void SetTransitionType(TransitionType type) { m_eTransitionType = type; }
  // The save scene saves without asking (SCENE_SAVE only).
  void SetAutoSave(bool autoSave) { m_bAutoSave = autoSave; }

  SceneList m_eScene;
  bool m_bAutoSave = false;
  TransitionType m_eTransitionType = TRANSITION_INVALID;
};

class SaveLoadScene {
public:
  // False while saving is switched off or "DisableMemCard" is set.
  static bool IsIOEnabled();
};

// ---- the front end's state machine --------------------------------------------------

class FrontEnd {
public:
  // The front end's game-event handler (destination mask 2).
  static void FEEventHandler(Event* event, void* param);
  // Once a frame outside the front-end state: the in-game front end.
  static void Update(float dt);
  // When the match is destroyed: the in-game front end goes.
  static void Destroy();
  // The match's last loader: the front end shows its start screen.
  static void EnterStartScreen(bool fromPause);

  static eFEState m_feStateCurrent;
};

// The file system's disc-trouble callbacks (drive status; 0 once clear).
void DisplayDVDMessageBrevanne(int status);
void DVDAllClearBrevanne(int status);
// The front end's audio handler of game events (destination mask 2).
void FEAudioEventHandler(Event* event, void* param);

// ---- front-end input ------------------------------------------------------------------

// Menus repeat a held direction.
void EnableAutoPressed();

// ---- names ------------------------------------------------------------------------------

// A captain team's lower-case name ("fennet" ... "derivev"), the word that
// begins its camera animation and effect names; null for no team.
const char* GetTeamName(eTeamID team);

// ---- managers rebuilt on every transition ---------------------------------------------

// A stack of scenes: the front end's (GameSceneManager) and the match's overlays.
class SceneStack {
public:
  // Pushes the scene and returns it (null when the stack is full).
  GameSceneHandler* Push(SceneList scene, ScreenMovement movement, bool flag);
  // Pops every scene.
  void PopEntireStack();
  // The top scene, or null.
  GameSceneHandler* GetTopScene();
  // Scenes on the stack.
  int GetCount() const { return m_nCount; }

  static constexpr int MAX_SCENES = 16;
  GameSceneHandler* m_apScenes[MAX_SCENES] = {};
  int m_nCount = 0;
};

class GameSceneManager : public SceneStack, public tzSingleton<GameSceneManager> {
public:
  ~GameSceneManager() { PopEntireStack(); }
  // The scene's package file name; null for a value that names no scene.
  static const char* GetFileName(SceneList scene);
};

class FEAnimModelManager : public tzSingleton<FEAnimModelManager> {
public:
  void Initialize() {}
  void Update(float dt) {}
};

// ---- the front end's loader of a match -------------------------------------------------

class FELoader : public Loader {
public:
  bool StartLoad(LoadingManager* manager) override { return true; }
  const char* GetName() override { return "FELoader"; }
};

extern FELoader TheFELoader;

#if TZ_RELEASE
// ---- the release program's loading indicator -------------------------------------------

class LoadingIndicator {
public:
  // Shown by the post-retrace callback while a load runs.
  static void TurnOn();
  static bool s_bOn;
};
#endif
