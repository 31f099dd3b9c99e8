// The interim chained biter and boss: bodies made, kept hidden.
#include "global/src/gamerender/npcinterim.h"

Grindel::Grindel(cSHierarchy& hierarchy, int modelID, PhysicsNPC& sphere, cInventory<cSAnim>*)
    : SkinAnimatedMovableNPC(hierarchy, static_cast<u32>(modelID), sphere) {
  Hide();
  mbIsVisible = false;
}

Gorath::Gorath(cSHierarchy& hierarchy, int modelID, PhysicsNPC& sphere, cInventory<cSAnim>*)
    : SkinAnimatedMovableNPC(hierarchy, static_cast<u32>(modelID), sphere) {
  mbIsVisible = false;
  ActionHide();
}

float Gorath::sfTilt = 0.0f;
