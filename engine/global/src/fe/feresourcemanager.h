// The front-end resource manager: the frame task that makes a scene's
// textures and fonts available before the scene is updated or drawn.
//
// It keeps a permanent bundle of textures loaded for as long as the front end
// or the match lasts, reads further textures one at a time from an on-demand
// bundle as packages ask for them, takes fonts from the font manager, and
// brackets each scene's graphics memory between a mark taken when the
// scene's loading starts and a release when the scene is unloaded.  Loaded
// textures are shared: a texture already in memory is not read again.
//
// Scenes queue their scene handle first, then their package's resources; a
// scene becomes valid once the queue has emptied after its handles, or when
// the next scene's handle comes up.  Graphics memory is given back in marks,
// so scenes are unloaded in the reverse order of their loading.  A texture
// that no bundle holds is reported and its handle completed without a
// texture, so the queue moves on.  Main thread only; the asynchronous texture
// read completes through the file service once a frame, and the queue moves
// on in the next Update.
#pragma once

#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fepackage.h"

// ---- constants -----------------------------------------------------------------------

// At most this many handles wait at a time.
constexpr u32 FE_MAX_PENDING_RESOURCES = 128;
// At most this many textures are loaded at a time.
constexpr u32 FE_MAX_LOADED_RESOURCES = 256;
// Bundle names are kept in this many characters with their terminator.
constexpr u32 FE_BUNDLE_NAME_LENGTH = 32;
// The name whose lower-case hash the permanent bundle's scene resource has.
constexpr const char* FE_PERMANENT_CONTEXT_NAME = "PermanentContext";

// ---- the manager -----------------------------------------------------------------------

class FEResourceManager : public tzTask, public tzSingleton<FEResourceManager> {
public:
  // No bundles, nothing queued or loaded.
  FEResourceManager();
  // Cleanup.
  ~FEResourceManager();
  FEResourceManager(const FEResourceManager&) = delete;
  FEResourceManager& operator=(const FEResourceManager&) = delete;

  // the task
  void Run(float dt) override { Update(dt); }
  const char* GetName() override { return "FEResource Manager"; }
  void Initialize() {}

  // bundles

  // Loads every texture of the bundle at once, under a graphics memory mark
  // of its own, and keeps them until UnloadPermanentResourceBundle.
  void LoadPermanentResourceBundle(const char* name);
  // Gives the permanent textures and their memory back.
  void UnloadPermanentResourceBundle();
  // Opens the bundle that further textures are read from; false when it
  // cannot be opened (reported).
  bool OpenOnDemandResourceBundle(const char* name);

  // handles

  // Appends a handle to the queue; a full queue refuses it (reported).
  void QueueResourceLoad(FEResourceHandle* h);
  // Releases what the handle holds: a texture's entry in the loaded list
  // (when the handle loaded it itself), a scene's graphics memory.  A handle
  // still queued leaves the queue; a read in flight for it is dropped.
  void UnloadResource(FEResourceHandle* h);
  // Advances the queue as far as it can go within this call: completes
  // fonts, scene marks and textures already in memory at once, and starts the
  // read of the next texture that must be read.
  void Update(float dt);

  // The completion of a texture read: makes the texture of the handle given
  // in userData (FETextureResource*).
  static void TextureResourceLoadComplete(void* buffer, unsigned long size, unsigned long userData);
  // Closes the on-demand bundle and reports every texture still loaded.
  void Cleanup();

  // state for tests and tools

  // Handles waiting now, and textures loaded now.
  u32 GetPendingCount() const;
  u32 GetLoadedCount() const;
  // The handle that loaded the texture of this hash, or null.
  FEResourceHandle* FindLoaded(u32 hash) const;

  char m_szPermanentBundleFileName[FE_BUNDLE_NAME_LENGTH];
  char m_szOnDemandBundleFileName[FE_BUNDLE_NAME_LENGTH];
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
