// World animation: the manager's sets and the controllers' animation calls.
#include "global/src/world/worldanim.h"

#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/glu/glskinmesh.h"
#include "sdk/os/os.h"

// ---- the manager ---------------------------------------------------------------------

WorldAnimManager::WorldAnimManager() : m_pHierarchyInventory(new cInventory<cSHierarchy>) {}

WorldAnimManager::~WorldAnimManager() {
  // Each set's inventory destroys its animations with it.
  for (tzAVLTreeIterator<u32, AnimationSet*> it(m_AnimationSets.GetRoot(), m_AnimationSets.GetHeight()); !it.Done();
       it.Next())
    delete it.Value();
  // The loop above deletes the sets but leaves their pointers in the tree's nodes, so the tree is
  // emptied only after the walk is done.
  m_AnimationSets.Clear();
  delete m_pHierarchyInventory;
  m_pHierarchyInventory = nullptr;
}

// ---- controllers ----------------------------------------------------------------------

WorldAnimController::~WorldAnimController() { delete m_pPoseTree; }

void WorldAnimController::Update(float dt) {
  if (m_pPoseTree == nullptr) return;
  // Update hands back the node that is to be the root from now on, so the result must be stored.
  // The cast is unchecked: a root of another node type would break the controller's later reads of
  // m_fTime and m_pSAnim.
  cPoseNode* next = m_pPoseTree->Update(dt * m_fSpeed);
  m_pPoseTree = static_cast<cPN_SAnimController*>(next);
}

void WorldAnimController::SetAnimation(const char* name, ePlayMode mode) {
  const u32 hash = tzStringLowerHash(name);
  cSAnim* found = nullptr;
  if (m_pAnimationSet != nullptr) {
    for (tzListIterator<cSAnim*> it = m_pAnimationSet->m_Inventory.m_lItemList.GetIterator(); !it.Done(); it.Next()) {
      if (it.Value()->GetHashID() == hash) {
        found = it.Value();
        break;
      }
    }
  }
  // The old tree goes before the search result is looked at, so a failed lookup also stops
  // whatever was playing.
  delete m_pPoseTree;
  m_pPoseTree = nullptr;
  if (found == nullptr) {
    OSReport("WorldAnimController: no animation \"%s\" in the set; nothing plays\n",
             name != nullptr ? name : "");
    return;
  }
  m_pPoseTree = new cPN_SAnimController(found, nullptr, mode, nullptr, 0, false);
}

f32 WorldAnimController::GetAnimationTime() const { return m_pPoseTree != nullptr ? m_pPoseTree->m_fTime : 0.0f; }

void WorldAnimController::SetAnimationTime(f32 time) {
  if (m_pPoseTree == nullptr) return;
  // Must run before m_fTime is overwritten: moving from 0.5 to 0.8 leaves 0.5 as the previous
  // time.
  m_pPoseTree->m_fPrevTime = m_pPoseTree->m_fTime;
  m_pPoseTree->m_fTime = time;
}

f32 WorldAnimController::GetAnimationDuration() const {
  if (m_pPoseTree == nullptr || m_pPoseTree->m_pSAnim == nullptr) return 0.0f;
  // 45 keys give 45 / 30 = 1.5 seconds. m_fSpeed takes no part.
  return static_cast<f32>(m_pPoseTree->m_pSAnim->GetNumKeys()) / WORLD_ANIM_KEYS_PER_SECOND;
}

// ---- skinned controllers ------------------------------------------------------------------

glModel* SkinnedAnimController::GetSkinnedModel(u32 program, const void* lightData) {
  const u32 frame = glGetCurrentFrame();
  // Within a frame the first successful call decides: later calls get its model whatever program
  // or light data they pass.
  if (m_pCachedSkinnedModel != nullptr && m_uLastFrameUpdated == frame) return m_pCachedSkinnedModel;
  m_pCachedSkinnedModel = nullptr;
  if (m_bDisabled || m_pSkinMesh == nullptr) return nullptr;
  // The null test matters on frame 0, which equals the counter's initial value although nothing
  // has been posed yet.
  if (m_uLastFrameSkinMeshUpdated != frame || m_pSkinModel == nullptr) {
    if (m_pPoseAccumulator != nullptr) m_pSkinMesh->Pose(m_pPoseAccumulator);
    m_pSkinMesh->PrepareToRender(program, nullptr);
    m_pSkinModel = m_pSkinMesh->pModel;
    m_uLastFrameSkinMeshUpdated = frame;
  }
  if (m_pSkinModel == nullptr) return nullptr;
  glModel* posed = glModelDupNoStreams(m_pSkinModel, /*dupUserData=*/true, /*resource=*/false);
  if (posed == nullptr) return nullptr;
  if (lightData != nullptr)
    for (u32 i = 0; i < posed->numPackets; ++i) glUserAttach(lightData, &posed->packets[i], /*resource=*/false);
  // Recorded only on success, so a call that failed is tried again within the same frame.
  m_pCachedSkinnedModel = posed;
  m_uLastFrameUpdated = frame;
  return posed;
}
