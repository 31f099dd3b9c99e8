// The goalkeeper (interim: it stands idle and makes no saves).
#include "global/src/ai/goalie.h"

#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/team.h"

Goalie::Goalie(eCharacterClass cc, const u32* nModelID, const cSHierarchy* pHierarchy, cAnimInventory* pAnimInventory,
               const CharacterPhysicsData* pPhysicsData, PlayerTweaks* pCharTweaks,
               const AnimRetargetList* pAnimRetargetList)
    : cPlayer(g_nNumPlayersPerTeam - 1, cc, nModelID, pHierarchy, pAnimInventory, pPhysicsData, pCharTweaks,
              pAnimRetargetList, GOALIE) {
  SetMovementState(MOVEMENT_NONE, pCharTweaks->fRunningDirectionSeekSpeed, pCharTweaks->fRunningDirectionSeekFalloff);
}

void Goalie::Update(float dt) {
  cPlayer::Update(dt);
  cCharacter::Update(dt);
}

void Goalie::EventHandler(Event*, void*) {}
