// The player base: construction, destruction and the animation ID.
#include "global/src/ai/player.h"

#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/game.h"
#include "global/src/ai/team.h"

namespace {

int JointIndex(const cSHierarchy* hierarchy, const char* name) {
  return hierarchy != nullptr ? hierarchy->GetNodeIndexByID(tzStringLowerHash(name)) : -1;
}

}  // namespace

cPlayer::cPlayer(int id, eCharacterClass cc, const u32* params, const cSHierarchy* pHierarchy,
                 cAnimInventory* pAnimInventory, const CharacterPhysicsData* pPhysicsData, PlayerTweaks* pTweaks,
                 const AnimRetargetList* pAnimRetargetList, eClassTypes eClassType)
    : cCharacter(cc, params, pHierarchy, pAnimInventory, pPhysicsData, pTweaks->fPhysCapsuleHeight,
                 pTweaks->fPhysCapsuleRadius, pAnimRetargetList, eClassType),
      m_ID(id),
      m_pTweaks(pTweaks) {
  m_nBallJointIndex = JointIndex(pHierarchy, "ball");
  m_nRightFootJointIndex = JointIndex(pHierarchy, "bip01 r foot");
  m_nLeftFootJointIndex = JointIndex(pHierarchy, "bip01 l foot");
  m_nLeftHandJointIndex = JointIndex(pHierarchy, "bip01 l hand");
  m_nRightHandJointIndex = JointIndex(pHierarchy, "bip01 r hand");
  TZ_ASSERT(m_nBallJointIndex >= 0);
  TZ_ASSERT(m_nRightFootJointIndex >= 0);
  TZ_ASSERT(m_nLeftFootJointIndex >= 0);
  TZ_ASSERT(m_nRightHandJointIndex >= 0);
  TZ_ASSERT(m_nLeftHandJointIndex >= 0);

  // The pose tree: the power-up layer at the root, the receive-pass layer as
  // its base pose, the AI's layer as the receive-pass layer's base pose.
  m_pReceivePassLayer = new cPN_Feather(pHierarchy, nullptr, 0);
  const int nReceivePassStartNode = JointIndex(pHierarchy, "bip01 spine1");
  TZ_ASSERT(nReceivePassStartNode >= 0);
  if (nReceivePassStartNode >= 0) m_pReceivePassLayer->SetNodeWeight(nReceivePassStartNode, 1.0f, PLAYER_LAYER_FALLOFF);
  if (m_nBallJointIndex >= 0) m_pReceivePassLayer->SetNodeWeight(m_nBallJointIndex, 1.0f);
  m_pAILayer = m_pReceivePassLayer->GetChildPtr(0);
  m_pPowerupLayer = new cPN_Feather(pHierarchy, nullptr, 0);
  m_pPowerupLayer->SetChild(0, m_pReceivePassLayer);
  m_pPoseTree = m_pPowerupLayer;

  // Animation 0 in the AI layer, blended in from whatever it held.
  cPN_SAnimController* controller = NewAnimController(0);
  const f32 blend = pAnimInventory != nullptr && pAnimInventory->m_pAnimProperties != nullptr
                        ? pAnimInventory->m_pAnimProperties[0].blendAmount
                        : 0.0f;
  InsertAILayerNode(controller, blend);
  m_pCurrentAnimController = controller;
  SetAnimID(0);

  // Posed once where the character stands (the world matrix is still the
  // identity's turn at the origin).
  if (m_pPoseAccumulator != nullptr) m_pPoseAccumulator->Pose(m_pPoseTree, m_m4WorldMatrix);
  m_v3AIPosition = tzVector3{};
}

cPlayer::~cPlayer() {
  EndBlur();
  delete m_pTweaks;
  m_pTweaks = nullptr;
  // A held ball is let go (interim: the ball only forgets its owner).
  if (m_pBall != nullptr) {
    if (m_pBall->m_pOwner == this) m_pBall->m_pOwner = nullptr;
    m_pBall = nullptr;
  }
}

void cPlayer::SetAnimID(int nAnimID) {
  cCharacter::SetAnimID(nAnimID);
  if (m_pAnimInventory != nullptr && m_pAnimInventory->m_pAnimProperties != nullptr && nAnimID >= 0 &&
      nAnimID < m_pAnimInventory->m_nNumProperties) {
    m_eBallRotationMode = m_pAnimInventory->m_pAnimProperties[nAnimID].ballRotationMode;
  }
}

int cPlayer::GetUniqueID(int side) const {
  if (side == -1) side = m_pTeam != nullptr ? m_pTeam->m_nSide : 0;
  return side * g_nNumPlayersPerTeam + m_ID;
}
