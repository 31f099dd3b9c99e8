// The scene stack: queued pushes and pops, the scenes' updates with their
// input focus, and their drawing.
#include "engine/global/src/fe/fescenemanager.h"

#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/ferender.h"
#include "engine/global/src/fe/fescene.h"
#include "sdk/os/os.h"

namespace {

// The messages and the first-in first-out list they wait in: both fixed,
// shared by every manager of the run (there is one at a time).
tzStaticArrayAllocator<PackagePushPopMessage, FE_MAX_PUSH_POP_MESSAGES> s_MessagePool;
tzDLListStaticArray<PackagePushPopMessage*, FE_MAX_PUSH_POP_MESSAGES> s_MessageQueue;
// Kept in step with s_MessageQueue: Enqueue raises it, and ProcessPushPopQueue lowers it as a
// message is taken off, before that message is applied.
u32 s_nQueued = 0;

PackagePushPopMessage* NewMessage(bool push, BaseSceneHandler* h) {
  PackagePushPopMessage* message = s_MessagePool.Allocate();
  // Null means that every pool slot is taken. A slot stays taken until its message has been
  // applied, not merely removed from the queue.
  if (message == nullptr) return nullptr;
  message->m_bPush = push;
  message->m_pSceneHandler = h;
  message->m_szFilename[0] = '\0';
  return message;
}

bool Enqueue(PackagePushPopMessage* message) {
  if (s_MessageQueue.AddEnd(message) == nullptr) {
    // A message that could not be queued returns to the pool here, so after a false result the
    // caller must neither free nor use it.
    s_MessagePool.Free(message);
    return false;
  }
  ++s_nQueued;
  return true;
}

bool SceneIsValid(const BaseSceneHandler* h) {
  const FEScene* scene = h->m_pFEScene;
  // A built package is not enough: m_bValid must be set as well. Update and RenderActiveScenes
  // both rely on this test to skip scenes that are still loading or have failed.
  return scene != nullptr && scene->m_bValid && !scene->m_bLoadFailed;
}

}  // namespace

u32 FEGetQueuedPushPopCount() { return s_nQueued; }

bool FEIsPopQueuedFor(const BaseSceneHandler* h) {
  for (auto it = s_MessageQueue.GetIterator(); !it.Done(); it.Next()) {
    const PackagePushPopMessage* message = it.Value();
    if (!message->m_bPush && message->m_pSceneHandler == h) return true;
  }
  return false;
}

// ---- handlers ------------------------------------------------------------------------

void BaseSceneHandler::Update(float dt) {
  if (m_pFEScene != nullptr && m_pFEScene->m_pFEPackage != nullptr) m_pFEScene->Update(dt);
}

void BaseSceneHandler::AddScreenHandler(BaseScreenHandler* screen) {
  // The scene pointer is copied once, at this moment. It is null until ProcessPush has made the
  // scene, so screens belong in SceneCreated or later, not in the handler's constructor.
  screen->m_pFEScene = m_pFEScene;
  tzDLRingAddEnd(&m_pScreenHandlerList, screen);
}

void BaseSceneHandler::OnActivate() {
  if (m_pActiveScreenHandler != nullptr) m_pActiveScreenHandler->OnActivate();
}

// ---- the manager -----------------------------------------------------------------------

FESceneManager::FESceneManager() : m_sceneHandlerStack(FE_MAX_SCENE_HANDLERS, 0) { FERender::Initialize(); }

FESceneManager::~FESceneManager() {
  // The queue is static and outlives the manager, so messages left in it would be applied by the
  // next one. It is emptied while the renderer's matrix stack still exists.
  ProcessPushPopQueue();
  FERender::Cleanup();
  if (m_nStackCount != 0) {
    OSReport("FESceneManager: destroyed with %u scene(s) still stacked; they are left as they are\n", m_nStackCount);
  }
}

bool FESceneManager::QueueScenePush(BaseSceneHandler* h, const char* fileName) {
  if (h == nullptr || fileName == nullptr) {
    OSReport("FESceneManager: push refused: no handler or no file name\n");
    return false;
  }
  // The terminator needs a place too: with a length of 64, a name of 63 characters passes and one
  // of 64 is refused.
  if (tzStrLen(fileName) >= FE_SCENE_FILE_NAME_LENGTH) {
    OSReport("FESceneManager: push of \"%s\" refused: the name is longer than %u characters\n", fileName,
             FE_SCENE_FILE_NAME_LENGTH - 1);
    return false;
  }
  // The hash is set even if the push is refused further down. GetSceneHandler still cannot find
  // the handler until ProcessPush has stacked it.
  h->m_uHashID = tzStringLowerHash(fileName);
  PackagePushPopMessage* message = NewMessage(/*push=*/true, h);
  if (message != nullptr) {
    tzStrNCpy(message->m_szFilename, fileName, FE_SCENE_FILE_NAME_LENGTH);
    if (Enqueue(message)) return true;
  }
  OSReport("FESceneManager: push of \"%s\" refused: %u messages wait already\n", fileName, FE_MAX_PUSH_POP_MESSAGES);
  return false;
}

void FESceneManager::QueueScenePop() {
  // The top-most handler that no queued pop targets yet; pushes still queued
  // are not on the stack, so they are never chosen.
  BaseSceneHandler* target = nullptr;
  // The walk starts at the top. With three scenes stacked, two calls before the next Update target
  // the first and then the second. Without the check both would name the top one, and the second
  // pop would find nothing to remove.
  for (auto it = m_sceneHandlerStack.GetIterator(); !it.Done(); it.Next()) {
    if (!FEIsPopQueuedFor(it.Value())) {
      target = it.Value();
      break;
    }
  }
  if (target == nullptr) {
    OSReport("FESceneManager: pop dropped: no stacked scene is left without a pop queued\n");
    return;
  }
  PackagePushPopMessage* message = NewMessage(/*push=*/false, target);
  if (message == nullptr || !Enqueue(message)) {
    OSReport("FESceneManager: pop refused: %u messages wait already\n", FE_MAX_PUSH_POP_MESSAGES);
  }
}

void FESceneManager::ProcessPushPopQueue() {
  // The queue is tested afresh each round, so a push made from SceneCreated is applied within this
  // same call.
  while (!s_MessageQueue.IsEmpty()) {
    PackagePushPopMessage* message = s_MessageQueue.RemoveStart();
    --s_nQueued;
    if (message->m_bPush) {
      ProcessPush(*message);
    } else {
      ProcessPop(*message);
    }
    // The slot is released only now because ProcessPush reads the file name out of the message.
    // While one message is being applied, at most 19 of the 20 slots are free for new ones.
    s_MessagePool.Free(message);
  }
}

void FESceneManager::ProcessPush(PackagePushPopMessage& message) {
  BaseSceneHandler* h = message.m_pSceneHandler;
  if (m_nStackCount >= FE_MAX_SCENE_HANDLERS || m_sceneHandlerStack.AddStart(h) == nullptr) {
    OSReport("FESceneManager: push of \"%s\" refused: %u scenes are stacked already; its handler is deleted\n",
             message.m_szFilename, FE_MAX_SCENE_HANDLERS);
    // The manager has owned the handler since it was queued, so a refused push has to delete it. A
    // pointer kept by whoever queued it is dead after this.
    delete h;
    return;
  }
  ++m_nStackCount;

  FEScene* scene = new FEScene();
  scene->m_uHashID = tzStringLowerHash(message.m_szFilename);
  const bool loaded = scene->LoadPackage(message.m_szFilename);
  scene->m_uRenderView = m_uDefaultRenderView;
  // The handler gets its scene even when the load failed, so that ProcessPop can find the scene
  // and delete it.
  h->m_pFEScene = scene;
  if (!loaded) {
    OSReport("Error: failed to load package!\n");
#if !TZ_RELEASE
    tzBreak();
#else
    // Kept on the stack with nothing in it: never updated or drawn, popped
    // as usual, and settled for those who wait on the stack.
    scene->m_bLoadFailed = true;
    return;
#endif
  }
  // The scene and its presentation must be in place before SceneCreated, where subclasses look up
  // their instances. Resources have only been queued at this point, so the scene need not be valid
  // yet.
  h->SetPresentation(scene->m_pFEPackage->GetPresentation());
  h->SceneCreated();
  h->InitializeSubHandlers();
}

void FESceneManager::ProcessPop(PackagePushPopMessage& message) {
  BaseSceneHandler* h = message.m_pSceneHandler;
  // Remove decides whether the pop counts. When the handler is not on the stack, nothing is
  // deleted and the count stays as it was.
  if (h == nullptr || !m_sceneHandlerStack.Remove(h)) {
    OSReport("FESceneManager: pop ignored: its scene is not stacked\n");
    return;
  }
  --m_nStackCount;
  FEScene* scene = h->m_pFEScene;
  // Unloading walks the resource ring inside the package, so it must come before the scene is
  // deleted. The handler goes before the scene, which keeps m_pFEScene usable in the handler's
  // destructor.
  if (scene != nullptr) scene->UnloadPackage();
  delete h;
  delete scene;
}

void FESceneManager::Update(float dt) {
  // Applying the queue before the walk keeps the stack unchanged during it, as long as handlers
  // only queue their pushes and pops.
  ProcessPushPopQueue();
  for (auto it = m_sceneHandlerStack.GetIterator(); !it.Done(); it.Next()) {
    BaseSceneHandler* h = it.Value();
    if (!SceneIsValid(h)) continue;
    // The gate is set again for each handler just before its update, so input read inside
    // h->Update follows that handler's focus and not that of the one above it.
    if (g_pFEInput != nullptr) g_pFEInput->EnableInputIfSceneHasFocus(h);
    h->Update(dt);
  }
}

void FESceneManager::RenderActiveScenes() {
  for (auto it = m_sceneHandlerStack.GetIterator(); !it.Done(); it.Next()) {
    BaseSceneHandler* h = it.Value();
    // A pop queued during this frame's Update leaves its handler stacked until the next one.
    // Skipping it here makes the scene disappear at once.
    if (FEIsPopQueuedFor(h)) continue;
    if (SceneIsValid(h) && h->m_bVisible) FERender::RenderScene(h->m_pFEScene);
  }
}

BaseSceneHandler* FESceneManager::GetSceneHandler(unsigned long hash) {
  for (auto it = m_sceneHandlerStack.GetIterator(); !it.Done(); it.Next()) {
    // If the same package is stacked twice, the upper handler is returned. Handlers still waiting
    // in the queue are not found.
    if (it.Value()->m_uHashID == hash) return it.Value();
  }
  return nullptr;
}

bool FESceneManager::AreAllScenesValid() const {
  // A queued push is not on the stack yet, so the walk below would miss it. With no message
  // waiting, an empty stack counts as settled.
  if (s_nQueued != 0) return false;
  for (auto it = m_sceneHandlerStack.GetIterator(); !it.Done(); it.Next()) {
    const FEScene* scene = it.Value()->m_pFEScene;
    if (scene == nullptr || !(scene->m_bValid || scene->m_bLoadFailed)) return false;
  }
  return true;
}
