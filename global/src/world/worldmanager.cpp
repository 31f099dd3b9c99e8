// The stadium world (interim: none loaded).
#include "global/src/world/worldmanager.h"

WorldLoader TheWorldLoader;
World* WorldManager::s_World = nullptr;

void WorldManager::UpdateWorld(float) {}
void WorldManager::DestroyWorld() {}
bool WorldManager::IsWorldLoaded() { return false; }
Stadium* WorldManager::GetCurrentStadium() { return nullptr; }
void TerrainInitialize() {}
