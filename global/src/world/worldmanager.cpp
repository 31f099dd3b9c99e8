// The world manager, the world loader and the terrains.
#include "global/src/world/worldmanager.h"

#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "sdk/os/os.h"
#include "global/src/main/gameclock.h"
#include "global/src/world/stadium.h"
#include "global/src/world/world.h"

// Keeps one current world and the terrain tables that go with the stadiums. The loader turns the
// match's stadium id into a file name and hands it to LoadWorld, which replaces whatever world was
// there; the per-frame calls then act on s_World and do nothing while it is null. Terrains are
// looked up by the same stadium id, with T_Num standing for none, and their hashes stay 0 until
// TerrainInitialize has run.
World* WorldManager::s_World = nullptr;
WorldLoader TheWorldLoader;

// The position in this list is the eTerrain value, so both must keep the same order.
const char* const g_TerrainNames[T_Num] = {"grass", "bluegrass", "concrete", "blueconcrete", "wood", "metal", "rubber"};
u32 g_TerrainTypeHashes[T_Num] = {};
eTerrain g_StadiumTerrain[STAD_NUM] = {T_Grass, T_Grass, T_Wood, T_Concrete, T_BlueGrass, T_Metal, T_Metal};

namespace {

bool IsStadium(eStadiumID stadium) { return stadium >= 0 && stadium < STAD_NUM; }

}  // namespace

// ---- the manager ---------------------------------------------------------------------

bool WorldManager::LoadWorld(const char* name, bool frontEnd) {
  DestroyWorld();
  BasicStadium* stadium = new BasicStadium(name);
  // Set before Load runs, so s_World already names this stadium during its own loading, and it
  // stays set whatever Load returns.
  s_World = stadium;
  return stadium->Load(frontEnd);
}

void WorldManager::DestroyWorld() {
  // Deleting null does nothing, so this may be called with no world, as LoadWorld does for the
  // first one.
  delete s_World;
  s_World = nullptr;
}

void WorldManager::UpdateWorld(float dt) {
  if (dt == 0.0f || s_World == nullptr) return;
  const u32 state = tzTaskManager::m_pInstance != nullptr ? tzTaskManager::m_pInstance->m_CurrState : 0;
  if (state != GAMESTATE_AUTO_REPLAY && state != GAMESTATE_USER_REPLAY) s_World->Update(dt);
  s_World->UpdateInReplay(dt);
}

void WorldManager::RenderWorld() {
  if (s_World != nullptr) s_World->Render();
}

// ---- the loader ---------------------------------------------------------------------

bool WorldLoader::StartLoad(LoadingManager* manager) {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  const eStadiumID stadium = info != nullptr ? info->GetStadium() : STAD_VANTOR_STADIUM;
  const char* name = GetStadiumFilename(stadium);
  // A null name ends the test before LoadWorld is called, so the current world is not destroyed
  // for a stadium outside the table.
  if (name == nullptr || !WorldManager::LoadWorld(name, mTEMP_FOR_FE != 0)) {
    OSReport("Failed to load the game world.\n");
    tzBreak("the game world did not load");
  }
  return true;
}

const char* WorldLoader::GetStadiumFilename(eStadiumID stadium) {
  if (!IsStadium(stadium)) {
    OSReport("WorldLoader: stadium %d is outside 0 to %d; it has no world\n",
             static_cast<int>(stadium), STAD_NUM - 1);
    return nullptr;
  }
  return g_szStadiumName[stadium];
}

void WorldLoader::SetStadiumTerrain(eStadiumID stadium, const char* name) {
  if (!IsStadium(stadium)) {
    OSReport("WorldLoader: stadium %d is outside 0 to %d; its terrain is not set\n",
             static_cast<int>(stadium), STAD_NUM - 1);
    return;
  }
  eTerrain terrain = T_Num;
  // A null name skips the loop and an unknown one runs through it; both store T_Num. "wood" stops
  // at t = 4, which is T_Wood.
  for (s32 t = 0; t < T_Num && name != nullptr; ++t) {
    if (std::strcmp(g_TerrainNames[t], name) == 0) {
      terrain = static_cast<eTerrain>(t);
      break;
    }
  }
  g_StadiumTerrain[stadium] = terrain;
}

eTerrain WorldLoader::GetStadiumTerrain(eStadiumID stadium) {
  return IsStadium(stadium) ? g_StadiumTerrain[stadium] : T_Num;
}

// ---- terrains -----------------------------------------------------------------------

const char* GetTerrainName(eTerrain terrain) {
  return terrain >= 0 && terrain < T_Num ? g_TerrainNames[terrain] : "";
}

void TerrainInitialize() {
  for (s32 t = 0; t < T_Num; ++t) g_TerrainTypeHashes[t] = tzStringHash(g_TerrainNames[t]);
}
