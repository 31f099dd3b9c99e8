// FESceneManager: the stack of live scenes, each a scene handler (the scene's
// logic, a BaseSceneHandler subclass) with its loaded package (FEScene).
//
// Pushes and pops are never applied when asked for: they wait as messages
// and are applied in order at the start of the manager's next Update (or at
// once through ForceImmediateStackProcessing), so a scene may push or pop
// scenes, itself included, from inside its own update.  The manager updates
// the scenes whose resources are all in, giving input only to the scene with
// the focus (FEInput), and submits them for drawing top first: the front-end
// view draws in reverse order of submission, so upper scenes cover lower
// ones.  Both game-level scene managers push onto this one stack.
//
// A package that cannot be loaded stops the development program in the
// debugger.  The release program keeps the handler stacked with its scene
// marked failed: never updated or drawn, popped as usual, and counted as
// settled by AreAllScenesValid so that nothing waits on it forever.
//
// Main thread only.
#pragma once

#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/types.h"

class FEPresentation;
class FEScene;
class TLInstance;

// ---- constants -----------------------------------------------------------------------

// Handlers on the stack, and push and pop messages waiting, at most.
constexpr u32 FE_MAX_SCENE_HANDLERS = 20;
constexpr u32 FE_MAX_PUSH_POP_MESSAGES = 20;
// A push message keeps its package's file name in this many characters.
constexpr u32 FE_SCENE_FILE_NAME_LENGTH = 64;
// The render view before the game frame sets one.
constexpr u32 FE_NO_RENDER_VIEW = 0xFFFFFFFFu;

// ---- handlers ------------------------------------------------------------------------

// A sub-screen handler inside a scene.
class BaseScreenHandler {
public:
  virtual ~BaseScreenHandler() = default;
  // The scene made this screen the active one.
  virtual void OnActivate() {}

  BaseScreenHandler* next = nullptr;
  BaseScreenHandler* prev = nullptr;
  TLInstance* m_pTLInstance = nullptr;
  FEScene* m_pFEScene = nullptr;
};

// The base of every scene and overlay.  A handler is made by its game-level
// scene manager, queued, then stacked and given its scene when the push is
// processed; it updates once its scene's resources are in, and is deleted
// with its scene when its pop is processed.
class BaseSceneHandler {
public:
  BaseSceneHandler() = default;
  virtual ~BaseSceneHandler() = default;
  BaseSceneHandler(const BaseSceneHandler&) = delete;
  BaseSceneHandler& operator=(const BaseSceneHandler&) = delete;

  // Once a frame while the scene is valid: advances the scene's
  // presentation.  Subclasses call it from their own Update.
  virtual void Update(float dt);
  // After SceneCreated: nothing here.
  virtual void InitializeSubHandlers() {}
  // Gives the screen handler this scene and appends it to the list.
  virtual void AddScreenHandler(BaseScreenHandler* screen);
  virtual void RemoveScreenHandler(BaseScreenHandler*) {}
  // The package's presentation, given when the push is processed.
  virtual void SetPresentation(FEPresentation* presentation) { m_pFEPresentation = presentation; }
  // Forwards to the active screen handler, when there is one.
  virtual void OnActivate();
  // The scene is loaded (its resources still arriving): subclasses look up
  // their instances and build their state here.
  virtual void SceneCreated() {}
  // Drawn only while visible.
  virtual void SetVisible(bool visible) { m_bVisible = visible; }

  // Lower-case hash of the package file name, set when the push is queued.
  u32 m_uHashID = 0;
  bool m_bVisible = true;
  BaseScreenHandler* m_pScreenHandlerList = nullptr;   // ring: the last element
  BaseScreenHandler* m_pActiveScreenHandler = nullptr;
  FEPresentation* m_pFEPresentation = nullptr;
  FEScene* m_pFEScene = nullptr;
};

// ---- the queue -----------------------------------------------------------------------

// A push (with its handler and package) or a pop (with the handler it pops,
// chosen when the pop was queued).
struct PackagePushPopMessage {
  bool m_bPush;
  BaseSceneHandler* m_pSceneHandler;
  char m_szFilename[FE_SCENE_FILE_NAME_LENGTH];
};

// ---- the manager -----------------------------------------------------------------------

class FESceneManager : public tzSingleton<FESceneManager> {
public:
  // An empty stack, no render view; makes the renderer's matrix stack.
  FESceneManager();
  // Processes what is queued, then frees the renderer's matrix stack and the
  // stack's entries.  Handlers still stacked are reported (they should have
  // been popped).
  ~FESceneManager();
  FESceneManager(const FESceneManager&) = delete;
  FESceneManager& operator=(const FESceneManager&) = delete;

  // pushes and pops

  // Queues the push of the handler with its package; the handler's hash is
  // set at once.  The manager owns the handler from here on.  False, with a
  // report, when FE_MAX_PUSH_POP_MESSAGES wait already (the handler then
  // stays the caller's) or the file name is too long for a message.
  bool QueueScenePush(BaseSceneHandler* h, const char* fileName);
  // Queues the pop of the top-most handler not already the target of a
  // queued pop.  When every stacked handler has one (or the stack is empty)
  // the pop is reported and dropped.
  void QueueScenePop();
  // Applies every queued message, oldest first, including those queued
  // while applying.
  void ProcessPushPopQueue();
  void ForceImmediateStackProcessing() { ProcessPushPopQueue(); }

  // per frame

  // Applies the queue, then updates the valid scenes from the top down, each
  // after setting the input gate for it.
  void Update(float dt);
  // Draws the valid, visible scenes from the top down, except those a
  // queued pop will remove.
  void RenderActiveScenes();

  // queries

  // The first handler from the top with the hash, or null.
  BaseSceneHandler* GetSceneHandler(unsigned long hash);
  // True when no message waits and every stacked scene is valid (or failed
  // to load, in the release program).
  bool AreAllScenesValid() const;
  // Handlers stacked now.
  u32 GetStackCount() const { return m_nStackCount; }

  // The stack; its start is the top.
  tzDLListSlotPool<BaseSceneHandler*> m_sceneHandlerStack;
  u32 m_nStackCount = 0;
  // The graphics view every new scene draws into.
  u32 m_uDefaultRenderView = FE_NO_RENDER_VIEW;

private:
  void ProcessPush(PackagePushPopMessage& message);
  void ProcessPop(PackagePushPopMessage& message);
};

// Messages waiting now (for tests and tools).
u32 FEGetQueuedPushPopCount();
// True when a queued pop targets the handler.
bool FEIsPopQueuedFor(const BaseSceneHandler* h);
