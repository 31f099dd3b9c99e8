// The front end: its state machine, its input, the scene and resource
// managers that every transition rebuilds, and the scenes the game frame names.
//
// Interim: nothing is loaded or drawn.  Managers exist and answer "ready";
// scenes pushed are recorded only, so a state transition can build and tear
// the front end down in the order the game expects.
#pragma once

#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/feresourcemanager.h"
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

// The base of every scene and overlay.
class BaseSceneHandler {
public:
  explicit BaseSceneHandler(SceneList scene) : m_eScene(scene) {}
  // True once the scene's package has loaded.
  bool IsPackageValid() const { return true; }
  // Shows or hides the scene.
  void SetVisible(bool visible) { m_bVisible = visible; }
  // The loading scene's purpose (SCENE_SUPER_LOADING only).
  void SetTransitionType(TransitionType type) { m_eTransitionType = type; }
  // The save scene saves without asking (SCENE_SAVE only).
  void SetAutoSave(bool autoSave) { m_bAutoSave = autoSave; }

  SceneList m_eScene;
  bool m_bVisible = true;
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

class FEInput {
public:
  // Once at start-up.
  static void Initialize();
  // When the front end is left: forgets held buttons.
  static void Reset();
  // Once a frame (the front-end task).
  static void Update(float dt);
};

// Menus repeat a held direction.
void EnableAutoPressed();

// ---- names ------------------------------------------------------------------------------

// A captain team's lower-case name ("fennet" ... "derivev"), the word that
// begins its camera animation and effect names; null for no team.
const char* GetTeamName(eTeamID team);

// ---- managers rebuilt on every transition ---------------------------------------------

class FESceneManager : public tzSingleton<FESceneManager> {
public:
  void Update(float dt) {}
  // True once every queued scene's package has loaded.
  bool AreAllScenesValid() const { return true; }
  void RenderActiveScenes() {}

  u32 m_uDefaultRenderView = 0;
};

// A stack of scenes: the front end's (GameSceneManager) and the match's overlays.
class SceneStack {
public:
  // Pushes the scene and returns it (null when the stack is full).
  BaseSceneHandler* Push(SceneList scene, ScreenMovement movement, bool flag);
  // Pops every scene.
  void PopEntireStack();
  // The top scene, or null.
  BaseSceneHandler* GetTopScene();
  // Scenes on the stack.
  int GetCount() const { return m_nCount; }

  static constexpr int MAX_SCENES = 16;
  BaseSceneHandler* m_apScenes[MAX_SCENES] = {};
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
