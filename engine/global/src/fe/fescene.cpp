// FEScene: loading and unloading one package.
#include "engine/global/src/fe/fescene.h"

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/fe/fepackagereader.h"
#include "engine/global/src/fe/feresourcemanager.h"
#include "engine/global/src/gl/glmatrix.h"
#include "sdk/os/os.h"

namespace {

// The camera every package is authored for.
constexpr tzVector3 kCameraEye = {0.0f, 0.0f, 600.0f};
constexpr tzVector3 kCameraTarget = {0.0f, 0.0f, 0.0f};
constexpr tzVector3 kCameraUp = {0.0f, 1.0f, 0.0f};

// Read buffers live only while a package loads: from the top of the heap, so
// that they leave no hole below the package's objects.
constexpr u32 FE_READ_ALIGNMENT = 32;

// The resource manager, which every scene loads under; null (reported) when
// there is none.
FEResourceManager* ResourceManager(const char* what) {
  FEResourceManager* manager = FEResourceManager::s_pInstance;
  if (manager == nullptr) OSReport("FEScene: no resource manager to %s\n", what);
  return manager;
}

}  // namespace

FEScene::FEScene() { glMatrixLookAt(m_matView, kCameraEye, kCameraTarget, kCameraUp); }

FEScene::~FEScene() {
  // Nothing here hands resources back to the resource manager. UnloadPackage does that and must
  // run before the scene is destroyed, while the package's resource ring still exists.
  FEFreePackage(m_pFEPackage);
  m_pFEPackage = nullptr;
  m_uHashID = 0;
}

bool FEScene::LoadPackage(const char* fileName) {
  // A scene takes one package in its lifetime. UnloadPackage leaves m_pFEPackage set, so a second
  // load is refused even after unloading.
  if (m_pFEPackage != nullptr) {
    OSReport("FEScene: \"%s\" refused: the scene already holds a package\n", fileName);
    return false;
  }
  tzFile* file = tzOpen(fileName);
  if (file == nullptr) {
    OSReport("FEScene: cannot open package \"%s\"\n", fileName);
    return false;
  }
  const unsigned fileSize = tzFileSize(file, nullptr);
  u8 headerBytes[FE_FILE_HEADER_SIZE] = {};
  // A file shorter than the header is not read at all. The check below then gets zeroed bytes
  // together with the true size.
  if (fileSize >= FE_FILE_HEADER_SIZE) tzRead(file, headerBytes, FE_FILE_HEADER_SIZE);
  FE_FILE_HEADER header = {};
  if (!FEReadPackageHeader(headerBytes, fileSize, fileName, &header)) {
    tzClose(file);
    return false;
  }
  // The file is read strictly in sequence, header, data, then pointer table, so these reads cannot
  // be reordered. A DataLength of 0 still asks for one byte.
  u8* data = static_cast<u8*>(TZ_MALLOC(header.DataLength > 0 ? header.DataLength : 1, FE_READ_ALIGNMENT, true,
                                        "FrontEnd/Loaded FE Data"));
  tzRead(file, data, header.DataLength);
  u8* table = nullptr;
  if (header.PointerTableLength > 0) {
    table = static_cast<u8*>(TZ_MALLOC(header.PointerTableLength, FE_READ_ALIGNMENT, true, "FrontEnd/FE Pointer Table"));
    tzRead(file, table, header.PointerTableLength);
  }
  tzClose(file);

  FEPackage* package = FEBuildPackage(data, header.DataLength, table, header.PointerTableLength, fileName);
  // Both buffers go before the result is tested, so a failed build releases them too. The package
  // must therefore hold no pointer into either one.
  tzFree(table);
  tzFree(data);
  if (package == nullptr) return false;
  m_pFEPackage = package;

  // The scene's own handle first: its textures load above its memory mark.
  m_feSceneResourceHandle.next = nullptr;
  m_feSceneResourceHandle.prev = nullptr;
  m_feSceneResourceHandle.type = FERT_SCENE;
  // The hash is copied here, so m_uHashID has to be set before LoadPackage is called.
  m_feSceneResourceHandle.m_hashID = m_uHashID;
  m_feSceneResourceHandle.m_pFESceneContext = this;
  FEResourceManager* manager = ResourceManager("load its resources");
  // Having no manager does not fail the load: the package stays built and owned, but none of its
  // resources are queued.
  if (manager == nullptr) return true;
  manager->QueueResourceLoad(&m_feSceneResourceHandle);
  QueueResourceLoadCallback queue{manager};
  tzWalkDLRing(package->m_pResourceList, &queue, &QueueResourceLoadCallback::Callback);
  return true;
}

void FEScene::UnloadPackage() {
  FEResourceManager* manager = ResourceManager("unload its resources");
  // A scene whose load failed has no package, and popping it still calls this, so a null package
  // simply ends the call.
  if (manager == nullptr || m_pFEPackage == nullptr) return;
  UnloadResourceCallback unload{manager};
  // The package's resources go back first and the scene's handle last, the reverse of the order in
  // which LoadPackage queued them.
  tzWalkDLRing(m_pFEPackage->m_pResourceList, &unload, &UnloadResourceCallback::Callback);
  manager->UnloadResource(&m_feSceneResourceHandle);
}

// The package is not checked here. Callers must know that one is loaded, as
// BaseSceneHandler::Update does by testing it first.
void FEScene::Update(float dt) { m_pFEPackage->Update(dt); }
