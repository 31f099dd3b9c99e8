// The game scene managers: a scene number becomes a live scene.  A push
// creates the number's handler class, queues it on the front-end scene
// manager with the number's package, records the pair on the manager's own
// stack and plays the screen-movement sound.  GameSceneManager holds the
// menus outside a match, the overlay manager everything over one; both push
// onto the one FESceneManager, so a pop on either removes whatever scene
// tops that stack.
//
// The managers do not own their handlers: the scene manager deletes each
// when its pop is processed.
#pragma once

#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/fe/scenelist.h"

constexpr u32 GAME_SCENE_STACK_DEPTH = 32;

class BaseGameSceneManager {
public:
  // Depth 0, every level SCENE_INVALID with no handler.
  BaseGameSceneManager();
  // Pops every level still recorded.
  virtual ~BaseGameSceneManager();
  BaseGameSceneManager(const BaseGameSceneManager&) = delete;
  BaseGameSceneManager& operator=(const BaseGameSceneManager&) = delete;

  // Creates the scene's handler and queues its push, after a pop of the top
  // level when `replace` is set; returns the handler.  A push of a marker or
  // a value outside the table, one beyond 32 levels, or one the scene
  // manager refuses is reported and returns null.
  virtual BaseSceneHandler* Push(SceneList scene, ScreenMovement movement, bool replace);
  // Queues a pop of the scene manager's top scene and lowers the depth; on
  // an empty manager it is reported and does nothing.
  virtual void Pop();
  void PopEntireStack();

  // The handler of the lowest level with the scene, or null.
  BaseSceneHandler* GetScene(SceneList scene) const;
  // The scene of the lowest level with the handler, or SCENE_INVALID.
  SceneList GetSceneType(const BaseSceneHandler* h) const;
  // A copy of the scene's package file name (empty for the markers).
  static BasicString<char> GetFileName(SceneList scene);
  // Whether any recorded level holds the scene.
  bool IsOnStack(SceneList scene) const { return GetScene(scene) != nullptr; }

  // The top level's handler and scene, or null and SCENE_INVALID.
  BaseSceneHandler* GetTopHandler() const;
  SceneList GetTopScene() const;

  u32 mCurrentStackDepth = 0;
  SceneList m_sceneStack[GAME_SCENE_STACK_DEPTH];
  BaseSceneHandler* mBaseSceneHandlerStack[GAME_SCENE_STACK_DEPTH];
};

class GameSceneManager : public BaseGameSceneManager, public tzSingleton<GameSceneManager> {
public:
  ~GameSceneManager() override;
  void Pop() override;
};

// The handler a push of the scene creates, with its arguments and starting
// values; null for the markers, SCENE_MAIN_BACKGROUND (pushed as the vantor
// background) and values outside the table.
BaseSceneHandler* CreateSceneHandler(SceneList scene);
