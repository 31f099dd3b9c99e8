// The field player (interim: it stands idle).
#include "global/src/ai/fielder.h"

#include "global/src/ai/charactertweaks.h"

cFielder::cFielder(int id, int nTeamID, eCharacterClass cc, const u32* nModelID, const cSHierarchy* pHierarchy,
                   cAnimInventory* pAnimInventory, const CharacterPhysicsData* pPhysicsData, PlayerTweaks* pTweaks,
                   const AnimRetargetList* pAnimRetargetList)
    : cPlayer(id, cc, nModelID, pHierarchy, pAnimInventory, pPhysicsData, pTweaks, pAnimRetargetList, FIELDER) {
  // Standing: the facing seeks the desired one with the running turn tuning,
  // the speed stays 0.
  SetMovementState(MOVEMENT_NONE, pTweaks->fRunningDirectionSeekSpeed, pTweaks->fRunningDirectionSeekFalloff);
}
