// The front-end resource manager: the permanent and on-demand bundles, the
// queue of resource handles and the list of loaded textures.
#include "engine/global/src/fe/feresourcemanager.h"

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fescene.h"
#include "engine/global/src/font/fontmanager.h"
#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/loader/bundle.h"
#include "sdk/os/os.h"

namespace {

// Texture read buffers come from the top of the heap, gone once the texture
// exists.
constexpr u32 kReadAlignment = 32;

typedef tzAVLTreeSlotPool<u32, FEResourceHandle*> LoadedResourceMap;

// The fixed pools, made with the manager: the loaded textures by hash, the
// queue and the permanent bundle's texture handles, which the manager made
// itself.
struct ManagerLists {
  LoadedResourceMap loaded{FE_MAX_LOADED_RESOURCES, 0};
  tzDLListSlotPool<FEResourceHandle*> pending{FE_MAX_PENDING_RESOURCES, 0};
  tzListContainer<FETextureResource*> permanent;
};
ManagerLists* s_pLists = nullptr;

// The manager's state is module-wide: there is one manager at a time, and
// the texture completion reaches it without an instance.
LoadedResourceMap* s_loadedResourceList = nullptr;
u32 s_loadedCount = 0;
tzDLListSlotPool<FEResourceHandle*>* pendingResourceQueue = nullptr;
u32 s_pendingCount = 0;
tzListContainer<FETextureResource*>* s_pPermanentTextures = nullptr;
FEResourceHandle* s_pCurrentResourceBeingLoaded = nullptr;
FESceneResource* s_pCurrentFESceneResourceContext = nullptr;
FESceneResource* s_pPermanentBundleSceneResource = nullptr;
BundleFile* s_pOnDemandBundle = nullptr;
// The read in flight: its buffer, size and handle (null once the handle was
// unloaded: the read is then dropped when it completes).
void* s_pResourceLoadBuffer = nullptr;
u32 s_uResourceLoadSize = 0;
FETextureResource* s_pResourceBeingRead = nullptr;

// Adds a loaded texture's handle under its hash; false (reported) when the
// list is full or holds the hash already.
bool AddLoaded(FEResourceHandle* handle) {
  if (s_loadedCount >= FE_MAX_LOADED_RESOURCES) {
    OSReport("FEResourceManager: texture 0x%08x not listed: %u textures are loaded already\n", handle->m_hashID,
             FE_MAX_LOADED_RESOURCES);
    return false;
  }
  if (!s_loadedResourceList->Add(handle->m_hashID, handle)) {
    OSReport("FEResourceManager: texture 0x%08x is loaded already\n", handle->m_hashID);
    return false;
  }
  ++s_loadedCount;
  return true;
}

// A texture handle done without a texture: its images draw nothing, and the
// queue goes past it.
void CompleteWithoutTexture(FETextureResource* handle) {
  handle->m_glTextureHandle = 0;
  handle->m_bValid = 1;
}

// Marks the current context's scene valid and forgets the context; with
// callBack, the scene hears that its loading is over.
void FinishCurrentScene(bool callBack) {
  FESceneResource* context = s_pCurrentFESceneResourceContext;
  s_pCurrentFESceneResourceContext = nullptr;
  if (context == nullptr || context->m_pFESceneContext == nullptr) return;
  context->m_pFESceneContext->m_bValid = true;
  if (callBack) context->m_pFESceneContext->AllResourcesLoadedCallback();
}

// Makes the handle the context its textures load under: the scene before it
// is done, and its graphics memory mark is taken.
void BeginSceneContext(FESceneResource* handle) {
  FESceneResource* context = s_pCurrentFESceneResourceContext;
  if (context != nullptr && context != handle && context != s_pPermanentBundleSceneResource) {
    FinishCurrentScene(/*callBack=*/true);
  }
  handle->m_glResourceMarker = glResourceMark();
  handle->m_bValid = 1;
  s_pCurrentFESceneResourceContext = handle;
}

// Takes up the head handle; true when it is done at once, false while its
// texture is being read.
bool StartHandle(FEResourceHandle* handle) {
  switch (handle->type) {
    case FERT_TEXTURE: {
      auto* texture = static_cast<FETextureResource*>(handle);
      FEResourceHandle** found = nullptr;
      if (s_loadedResourceList->Find(handle->m_hashID, &found) && (*found)->type == handle->type) {
        texture->m_glTextureHandle = static_cast<FETextureResource*>(*found)->m_glTextureHandle;
        texture->m_bValid = (*found)->m_bValid;
        return true;
      }
      BundleFileDirectoryEntry entry = {};
      if (s_pOnDemandBundle == nullptr ||
          !s_pOnDemandBundle->GetFileInfo(static_cast<unsigned long>(handle->m_hashID), &entry, false)) {
        OSReport("FEResourceManager: texture 0x%08x is in no bundle; its images draw nothing\n", handle->m_hashID);
        CompleteWithoutTexture(texture);
        return true;
      }
      if (s_loadedCount >= FE_MAX_LOADED_RESOURCES) {
        OSReport("FEResourceManager: texture 0x%08x refused: %u textures are loaded already\n", handle->m_hashID,
                 FE_MAX_LOADED_RESOURCES);
        CompleteWithoutTexture(texture);
        return true;
      }
      s_pResourceLoadBuffer = TZ_MALLOC(entry.nSize > 0 ? entry.nSize : 1, kReadAlignment, true, "FrontEnd/Texture");
      s_uResourceLoadSize = entry.nSize;
      s_pResourceBeingRead = texture;
      if (!s_pOnDemandBundle->ReadFileAsync(static_cast<unsigned long>(handle->m_hashID), s_pResourceLoadBuffer,
                                            entry.nSize, &FEResourceManager::TextureResourceLoadComplete,
                                            reinterpret_cast<unsigned long>(texture))) {
        OSReport("FEResourceManager: the read of texture 0x%08x did not start; its images draw nothing\n",
                 handle->m_hashID);
        tzFree(s_pResourceLoadBuffer);
        s_pResourceLoadBuffer = nullptr;
        s_pResourceBeingRead = nullptr;
        CompleteWithoutTexture(texture);
        return true;
      }
      return false;
    }
    case FERT_FONT: {
      FontManager* fonts = FontManager::s_pInstance;
      tzFont* font = fonts != nullptr ? fonts->GetFontByHashID(handle->m_hashID) : nullptr;
      if (fonts == nullptr) OSReport("FEResourceManager: no font manager for font 0x%08x\n", handle->m_hashID);
      static_cast<FEFontResource*>(handle)->SetFontReference(font);
      handle->m_bValid = 1;
      return true;
    }
    case FERT_SCENE:
      BeginSceneContext(static_cast<FESceneResource*>(handle));
      return true;
  }
  OSReport("FEResourceManager: resource 0x%08x of unknown type %u passed over\n", handle->m_hashID, u32(handle->type));
  handle->m_bValid = 1;
  return true;
}

}  // namespace

// ---- life --------------------------------------------------------------------------------

FEResourceManager::FEResourceManager() : m_szPermanentBundleFileName{}, m_szOnDemandBundleFileName{} {
  s_pLists = new ManagerLists();
  s_loadedResourceList = &s_pLists->loaded;
  s_loadedCount = 0;
  pendingResourceQueue = &s_pLists->pending;
  s_pendingCount = 0;
  s_pPermanentTextures = &s_pLists->permanent;
  s_pCurrentResourceBeingLoaded = nullptr;
  s_pCurrentFESceneResourceContext = nullptr;
  s_pPermanentBundleSceneResource = nullptr;
  s_pOnDemandBundle = nullptr;
  s_pResourceLoadBuffer = nullptr;
  s_pResourceBeingRead = nullptr;
}

FEResourceManager::~FEResourceManager() {
  Cleanup();
  delete s_pLists;
  s_pLists = nullptr;
  s_pPermanentTextures = nullptr;
  pendingResourceQueue = nullptr;
  s_loadedResourceList = nullptr;
}

void FEResourceManager::Cleanup() {
  if (s_pOnDemandBundle != nullptr) {
    // A read still in flight completes here, and its texture is made.
    s_pOnDemandBundle->Close();
    delete s_pOnDemandBundle;
    s_pOnDemandBundle = nullptr;
  }
  if (s_loadedResourceList != nullptr && !s_loadedResourceList->IsEmpty()) {
    OSReport("FEResourceManager: Warning! Manager being destroyed while resources are still loaded!\n");
    OSReport("                   Did all the scenes get popped before destroying the FEResourceManager?\n");
    tzAVLTreeIterator<u32, FEResourceHandle*>* it = s_loadedResourceList->AllocateIterator();
    for (; !it->Done(); it->Next()) {
      OSReport("                   Outstanding resource 0x%08x ( type = 0x%08x ) for load\n", it->Key(),
               u32(it->Value()->type));
    }
    delete it;
    s_loadedResourceList->Clear();
    s_loadedCount = 0;
  }
  // What the manager made itself goes with it; the graphics memory under the
  // permanent mark is the game frame's to release.
  if (s_pPermanentTextures != nullptr) {
    while (!s_pPermanentTextures->IsEmpty()) delete s_pPermanentTextures->RemoveStart();
  }
  delete s_pPermanentBundleSceneResource;
  s_pPermanentBundleSceneResource = nullptr;
  if (pendingResourceQueue != nullptr) {
    while (!pendingResourceQueue->IsEmpty()) pendingResourceQueue->RemoveStart();
  }
  s_pendingCount = 0;
  tzFree(s_pResourceLoadBuffer);
  s_pResourceLoadBuffer = nullptr;
  s_pResourceBeingRead = nullptr;
  s_pCurrentResourceBeingLoaded = nullptr;
  s_pCurrentFESceneResourceContext = nullptr;
}

// ---- bundles --------------------------------------------------------------------------------

void FEResourceManager::LoadPermanentResourceBundle(const char* name) {
  if (s_pPermanentBundleSceneResource != nullptr) {
    OSReport("FEResourceManager: permanent bundle \"%s\" refused: \"%s\" is loaded\n", name,
             m_szPermanentBundleFileName);
    return;
  }
  if (tzStrLen(name) >= FE_BUNDLE_NAME_LENGTH) {
    OSReport("FEResourceManager: the permanent bundle's name \"%s\" is kept as its first %u characters\n", name,
             FE_BUNDLE_NAME_LENGTH - 1);
  }
  tzStrNCpy(m_szPermanentBundleFileName, name, FE_BUNDLE_NAME_LENGTH);

  s_pPermanentBundleSceneResource = new FESceneResource();
  s_pPermanentBundleSceneResource->m_hashID = tzStringLowerHash(FE_PERMANENT_CONTEXT_NAME);
  BeginSceneContext(s_pPermanentBundleSceneResource);

  BundleFile bundle;
  if (!bundle.Open(name)) {
    OSReport("FEResourceManager: cannot open the permanent bundle \"%s\"\n", name);
    return;
  }
  const u32 files = bundle.m_pHeader->nNumFiles;
  for (u32 i = 0; i < files; ++i) {
    BundleFileDirectoryEntry entry = {};
    if (!bundle.GetFileInfoByIndex(i, &entry)) {
      OSReport("FEResourceManager Error: Failed to get file information in permanent bundle!\n");
      continue;
    }
    if (s_loadedCount >= FE_MAX_LOADED_RESOURCES) {
      OSReport("FEResourceManager: texture 0x%08x of \"%s\" refused: %u textures are loaded already\n", entry.nHash,
               name, FE_MAX_LOADED_RESOURCES);
      continue;
    }
    void* buffer = TZ_MALLOC(entry.nSize > 0 ? entry.nSize : 1, kReadAlignment, true, "FrontEnd/Permanent Texture");
    const bool made = bundle.ReadFileByIndex(i, buffer, entry.nSize) && glTextureAdd(entry.nHash, buffer, entry.nSize);
    tzFree(buffer);
    if (!made) {
      OSReport("FEResourceManager: texture 0x%08x of \"%s\" could not be made\n", entry.nHash, name);
      continue;
    }
    auto* texture = new FETextureResource();
    texture->m_hashID = entry.nHash;
    texture->m_glTextureHandle = entry.nHash;
    texture->m_bValid = 1;
    if (!AddLoaded(texture)) {
      delete texture;
      continue;
    }
    s_pPermanentTextures->AddEnd(texture);
  }
  bundle.Close();
}

void FEResourceManager::UnloadPermanentResourceBundle() {
  FESceneResource* permanent = s_pPermanentBundleSceneResource;
  if (permanent == nullptr) return;
  glResourceRelease(permanent->m_glResourceMarker);
  while (!s_pPermanentTextures->IsEmpty()) {
    FETextureResource* texture = s_pPermanentTextures->RemoveStart();
    FEResourceHandle** found = nullptr;
    if (s_loadedResourceList->Find(texture->m_hashID, &found) && *found == texture) {
      s_loadedResourceList->Remove(texture->m_hashID);
      --s_loadedCount;
    }
    delete texture;
  }
  if (s_pCurrentFESceneResourceContext == permanent) s_pCurrentFESceneResourceContext = nullptr;
  delete permanent;
  s_pPermanentBundleSceneResource = nullptr;
}

bool FEResourceManager::OpenOnDemandResourceBundle(const char* name) {
  if (tzStrLen(name) >= FE_BUNDLE_NAME_LENGTH) {
    OSReport("FEResourceManager: the on-demand bundle's name \"%s\" is kept as its first %u characters\n", name,
             FE_BUNDLE_NAME_LENGTH - 1);
  }
  tzStrNCpy(m_szOnDemandBundleFileName, name, FE_BUNDLE_NAME_LENGTH);
  if (s_pOnDemandBundle != nullptr) {
    s_pOnDemandBundle->Close();
    delete s_pOnDemandBundle;
    s_pOnDemandBundle = nullptr;
  }
  s_pOnDemandBundle = new BundleFile();
  if (!s_pOnDemandBundle->Open(name)) {
    OSReport("FEResourceManager: cannot open the on-demand bundle \"%s\"\n", name);
    delete s_pOnDemandBundle;
    s_pOnDemandBundle = nullptr;
    return false;
  }
  return true;
}

// ---- handles ----------------------------------------------------------------------------------

void FEResourceManager::QueueResourceLoad(FEResourceHandle* h) {
  if (s_pendingCount >= FE_MAX_PENDING_RESOURCES) {
    OSReport("FEResourceManager: resource 0x%08x refused: %u handles are already waiting\n", h->m_hashID,
             FE_MAX_PENDING_RESOURCES);
    return;
  }
  if (pendingResourceQueue->AddEnd(h) != nullptr) ++s_pendingCount;
}

void FEResourceManager::UnloadResource(FEResourceHandle* h) {
  // A handle still waiting leaves the queue; its read, if one is in flight,
  // is dropped when it completes.
  if (pendingResourceQueue->Remove(h)) --s_pendingCount;
  if (s_pCurrentResourceBeingLoaded == h) s_pCurrentResourceBeingLoaded = nullptr;
  if (s_pResourceBeingRead == h) s_pResourceBeingRead = nullptr;

  switch (h->type) {
    case FERT_TEXTURE: {
      FEResourceHandle** found = nullptr;
      if (s_loadedResourceList->Find(h->m_hashID, &found) && *found == h) {
        s_loadedResourceList->Remove(h->m_hashID);
        --s_loadedCount;
      }
      // Its memory goes with the graphics memory mark of the scene that loaded it.
      static_cast<FETextureResource*>(h)->m_glTextureHandle = 0;
      break;
    }
    case FERT_FONT: break;
    case FERT_SCENE: {
      auto* scene = static_cast<FESceneResource*>(h);
      if (s_pCurrentFESceneResourceContext == scene) s_pCurrentFESceneResourceContext = nullptr;
      if (scene->m_bValid) glResourceRelease(scene->m_glResourceMarker);
      break;
    }
  }
  h->m_bValid = 0;
}

void FEResourceManager::Update(float dt) {
  for (;;) {
    if (s_pCurrentResourceBeingLoaded != nullptr) {
      if (!s_pCurrentResourceBeingLoaded->m_bValid) return;
      pendingResourceQueue->RemoveStart();
      --s_pendingCount;
      s_pCurrentResourceBeingLoaded = nullptr;
      if (pendingResourceQueue->IsEmpty()) FinishCurrentScene(/*callBack=*/false);
    }
    if (pendingResourceQueue->IsEmpty()) return;
    s_pCurrentResourceBeingLoaded = pendingResourceQueue->GetIterator().Value();
    if (!StartHandle(s_pCurrentResourceBeingLoaded)) return;
  }
}

void FEResourceManager::TextureResourceLoadComplete(void* buffer, unsigned long size, unsigned long userData) {
  auto* handle = reinterpret_cast<FETextureResource*>(userData);
  void* data = s_pResourceLoadBuffer;
  const u32 bytes = s_uResourceLoadSize;
  s_pResourceLoadBuffer = nullptr;
  if (handle == nullptr || handle != s_pResourceBeingRead) {
    // Its scene was unloaded while the read was in flight.
    tzFree(data);
    return;
  }
  s_pResourceBeingRead = nullptr;
  const bool made = data != nullptr && glTextureAdd(handle->m_hashID, data, bytes);
  tzFree(data);
  if (!made) {
    OSReport("FEResourceManager: texture 0x%08x could not be made; its images draw nothing\n", handle->m_hashID);
    CompleteWithoutTexture(handle);
    return;
  }
  handle->m_glTextureHandle = handle->m_hashID;
  AddLoaded(handle);
  handle->m_bValid = 1;
}

// ---- state --------------------------------------------------------------------------------------

u32 FEResourceManager::GetPendingCount() const { return s_pendingCount; }

u32 FEResourceManager::GetLoadedCount() const { return s_loadedCount; }

FEResourceHandle* FEResourceManager::FindLoaded(u32 hash) const {
  FEResourceHandle** found = nullptr;
  return s_loadedResourceList->Find(hash, &found) ? *found : nullptr;
}
