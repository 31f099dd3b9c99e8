// The goalkeeper (interim: it keeps to its line at the ball's y and makes no
// saves).
#include "global/src/ai/goalie.h"

#include <cmath>

#include "engine/global/src/math/polar.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/field.h"
#include "global/src/ai/net.h"
#include "global/src/ai/team.h"

namespace {

u16 GoalieAngleOf(f32 x, f32 y, u16 fallback) {
  if (x * x + y * y <= 1e-6f) return fallback;
  tzPolar polar;
  tzCartesianToPolar(polar, x, y);
  return polar.a;
}

}  // namespace

Goalie::Goalie(eCharacterClass cc, const u32* nModelID, const cSHierarchy* pHierarchy, cAnimInventory* pAnimInventory,
               const CharacterPhysicsData* pPhysicsData, PlayerTweaks* pCharTweaks,
               const AnimRetargetList* pAnimRetargetList)
    : cPlayer(g_nNumPlayersPerTeam - 1, cc, nModelID, pHierarchy, pAnimInventory, pPhysicsData, pCharTweaks,
              pAnimRetargetList, GOALIE) {
  SetMovementState(MOVEMENT_NONE, pCharTweaks->fRunningDirectionSeekSpeed, pCharTweaks->fRunningDirectionSeekFalloff);
}

void Goalie::Update(float dt) {
  cPlayer::Update(dt);
  UpdatePositioning(dt);
  cCharacter::Update(dt);
}

tzVector3 Goalie::GetLinePosition() const {
  const cNet* net = m_pTeam != nullptr ? m_pTeam->m_pNet : nullptr;
  if (net == nullptr) return m_v3Position;
  tzVector3 place = {{{net->m_v3NetLocation.x - net->m_fDirection * GOALIE_LINE_OFFSET, 0.0f, 0.0f}}};
  f32 half = 0.5f * cNet::GetNetWidth() - (m_pTweaks != nullptr ? m_pTweaks->fPhysCapsuleRadius : 0.0f);
  if (half < 0.0f) half = 0.0f;
  const f32 y = g_pBall != nullptr ? g_pBall->m_v3Position.y : 0.0f;
  place.y = y < -half ? -half : (y > half ? half : y);
  return place;
}

void Goalie::UpdatePositioning(float dt) {
  if (m_pTweaks == nullptr) return;
  const tzVector3 ball = g_pBall != nullptr ? g_pBall->m_v3Position : m_v3Position;
  m_aDesiredFacingDirection = GoalieAngleOf(ball.x - m_v3Position.x, ball.y - m_v3Position.y, m_aActualFacingDirection);
  const bool inPlay =
      g_pGame != nullptr && (g_pGame->m_eGameState == GS_GAMEPLAY || g_pGame->m_eGameState == GS_OVERTIME);
  if (!inPlay) {
    SetMovementState(MOVEMENT_NONE, m_pTweaks->fRunningDirectionSeekSpeed, m_pTweaks->fRunningDirectionSeekFalloff);
    m_fDesiredSpeed = 0.0f;
    PlayAnim(GANIM_IDLE);
    return;
  }
  const tzVector3 place = GetLinePosition();
  const f32 dx = place.x - m_v3Position.x, dy = place.y - m_v3Position.y;
  const f32 distance = std::sqrt(dx * dx + dy * dy);
  // As fast as it can still stop at its place with half its deceleration (so
  // that the speed, seeking this, keeps up with it step by step).
  f32 speed = std::sqrt(GOALIE_ACCEL * distance);
  if (speed > m_pTweaks->fRunningSpeed) speed = m_pTweaks->fRunningSpeed;
  SetMovementState(MOVEMENT_STRAFING, GOALIE_TURN_SPEED, m_pTweaks->fRunningDirectionSeekFalloff);
  // A place behind its motion: it stops first, then turns back.
  const u16 toPlace = GoalieAngleOf(dx, dy, m_aActualMovementDirection);
  const s16 apart = static_cast<s16>(static_cast<u16>(toPlace - m_aActualMovementDirection));
  const bool reversing = m_fActualSpeed > GOALIE_STAND_SPEED && (apart > 0x4000 || apart < -0x4000);
  m_aDesiredMovementDirection = reversing ? m_aActualMovementDirection : toPlace;
  m_fDesiredSpeed = reversing ? 0.0f : speed;
  m_fAccel = GOALIE_ACCEL;
  m_fDecel = GOALIE_ACCEL;
  if (m_fActualSpeed < GOALIE_STAND_SPEED && speed < GOALIE_STAND_SPEED) {
    PlayAnim(GANIM_IDLE);
    return;
  }
  // Strafing to its left or right as it faces.
  const s16 side = static_cast<s16>(static_cast<u16>(m_aDesiredMovementDirection - m_aActualFacingDirection));
  PlayAnim(side >= 0 ? GANIM_STRAFE_LEFT : GANIM_STRAFE_RIGHT);
}

void Goalie::PlayAnim(int nAnimID) {
  if (m_pAnimInventory == nullptr || m_pAILayer == nullptr || nAnimID >= m_pAnimInventory->m_nNumProperties) return;
  if (m_eAnimID == nAnimID && m_pCurrentAnimController != nullptr) return;
  cPN_SAnimController* controller = NewAnimController(nAnimID);
  InsertAILayerNode(controller, m_pAnimInventory->m_pAnimProperties[nAnimID].blendAmount);
  m_pCurrentAnimController = controller;
  SetAnimID(nAnimID);
}

void Goalie::EventHandler(Event*, void*) {}
