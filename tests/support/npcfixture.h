// An NPC manager for the match tests: built over whatever world is current
// (no helpers: no side-line characters) and, where the templates are not on
// hand, given a bodiless chained biter and boss that hold only their state.
#pragma once

#include "global/src/gamerender/npcmanager.h"

namespace npcfixture {

inline NPCManager* MakeBareNPCManager() {
  NPCManager* manager = new NPCManager();
  if (manager->mpGrindel == nullptr) manager->mpGrindel = new Grindel();
  if (manager->mpGorath == nullptr) manager->mpGorath = new Gorath();
  return manager;
}

}  // namespace npcfixture
