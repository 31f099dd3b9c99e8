// The front-end resource manager (interim: handles complete at once).
#include "engine/global/src/fe/feresourcemanager.h"

#include "engine/global/src/fe/fescene.h"
#include "sdk/os/os.h"

void FEResourceManager::QueueResourceLoad(FEResourceHandle* handle) {
  if (m_uNumPending == FE_MAX_PENDING_RESOURCES) {
    OSReport("FEResourceManager: resource 0x%08X refused: %u handles are already waiting\n", handle->m_hashID,
             FE_MAX_PENDING_RESOURCES);
    return;
  }
  m_apPending[m_uNumPending++] = handle;
}

void FEResourceManager::UnloadResource(FEResourceHandle* handle) {
  u32 kept = 0;
  for (u32 i = 0; i < m_uNumPending; ++i) {
    if (m_apPending[i] != handle) m_apPending[kept++] = m_apPending[i];
  }
  m_uNumPending = kept;
  if (handle == m_pCurrentSceneContext) m_pCurrentSceneContext = nullptr;
  handle->m_bValid = 0;
}

void FEResourceManager::Update(float dt) {
  if (m_uNumPending == 0) return;
  for (u32 i = 0; i < m_uNumPending; ++i) {
    FEResourceHandle* handle = m_apPending[i];
    if (handle->type == FERT_SCENE) {
      // A scene's handle comes first in its queue: the scene before it is done.
      CompleteCurrentScene(/*callBack=*/true);
      m_pCurrentSceneContext = static_cast<FESceneResource*>(handle);
    } else if (handle->type == FERT_TEXTURE) {
      static_cast<FETextureResource*>(handle)->m_glTextureHandle = handle->m_hashID;
    }
    handle->m_bValid = 1;
  }
  m_uNumPending = 0;
  CompleteCurrentScene(/*callBack=*/false);
}

void FEResourceManager::CompleteCurrentScene(bool callBack) {
  if (m_pCurrentSceneContext == nullptr) return;
  FEScene* scene = m_pCurrentSceneContext->m_pFESceneContext;
  m_pCurrentSceneContext = nullptr;
  if (scene == nullptr) return;
  scene->m_bValid = true;
  if (callBack) scene->AllResourcesLoadedCallback();
}
