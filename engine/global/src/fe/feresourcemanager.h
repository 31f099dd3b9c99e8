// The front-end resource manager: makes a scene's textures and fonts
// available before the scene is updated or drawn.  Scenes queue their
// package's resource handles here, their own scene handle first, and become
// valid once every handle queued for them is complete.
//
// Interim: no bundle is read and no texture or font is loaded; each queued
// handle is completed in the next Update, in queue order, so scenes become
// valid as they would once everything is at hand.
#pragma once

#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fepackage.h"

// ---- constants -----------------------------------------------------------------------

// At most this many handles wait at a time.
constexpr u32 FE_MAX_PENDING_RESOURCES = 128;

// ---- the manager -----------------------------------------------------------------------

class FEResourceManager : public tzSingleton<FEResourceManager> {
public:
  void Initialize() {}
  // Textures kept while the front end or the match lasts.
  void LoadPermanentResourceBundle(const char* name) {}
  void UnloadPermanentResourceBundle() {}
  // The bundle further textures are read from as packages ask for them.
  bool OpenOnDemandResourceBundle(const char* name) { return true; }

  // Appends a handle to the queue; a full queue refuses it with a report.
  void QueueResourceLoad(FEResourceHandle* handle);
  // Releases what the handle loaded; a handle still waiting leaves the queue.
  void UnloadResource(FEResourceHandle* handle);
  // Advances the queue: completes the waiting handles in order.
  void Update(float dt);

private:
  // Marks the scene of the current context valid and forgets the context;
  // a scene finished by the next scene's handle also hears of it.
  void CompleteCurrentScene(bool callBack);

  FEResourceHandle* m_apPending[FE_MAX_PENDING_RESOURCES] = {};
  u32 m_uNumPending = 0;
  FESceneResource* m_pCurrentSceneContext = nullptr;
};

// Walks of a package's resource ring (tzWalkDLRing) that hand each handle to
// the manager.
struct QueueResourceLoadCallback {
  void Callback(FEResourceHandle* handle) { m_pManager->QueueResourceLoad(handle); }
  FEResourceManager* m_pManager;
};

struct UnloadResourceCallback {
  void Callback(FEResourceHandle* handle) { m_pManager->UnloadResource(handle); }
  FEResourceManager* m_pManager;
};
