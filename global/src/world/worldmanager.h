// The world manager: the one world of a match, created by file name from the
// stadium table, loaded by the world loader while a match is built, updated
// and drawn every frame, destroyed when the match ends; and the pitch surfaces
// (terrains), one per stadium.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/loader/loadingmanager.h"
#include "global/src/db/gameinfo.h"

class World;

// ---- enums -----------------------------------------------------------------------

// The pitch surfaces; T_Num also stands for no terrain.
enum eTerrain : s32 {
  T_Grass = 0,
  T_BlueGrass = 1,
  T_Concrete = 2,
  T_BlueConcrete = 3,
  T_Wood = 4,
  T_Metal = 5,
  T_Rubber = 6,
  T_Num = 7
};

// ---- tables ----------------------------------------------------------------------

// The stadiums' world file names by eStadiumID are g_szStadiumName (gameinfo.h).
// The terrains' names, and their tzStringHash (TerrainInitialize fills them).
extern const char* const g_TerrainNames[T_Num];
extern u32 g_TerrainTypeHashes[T_Num];
// Each stadium's terrain; its stadium's tuning file sets it when it loads.
extern eTerrain g_StadiumTerrain[STAD_NUM];

// ---- the manager ---------------------------------------------------------------------

class WorldManager {
public:
  // A new stadium of that name becomes the current world; its Load's result.
  static bool LoadWorld(const char* name, bool frontEnd);
  // Deletes the current world, if any.
  static void DestroyWorld();
  // Every frame (0 while paused in the menus): nothing at 0; the world's
  // Update outside the replays, then its UpdateInReplay in every state.
  static void UpdateWorld(float dt);
  // The world's Render.
  static void RenderWorld();
  // True while a world is loaded.
  static bool IsWorldLoaded() { return s_World != nullptr; }

  // The current world, or null outside a match.
  static World* s_World;
};

// ---- the loader ---------------------------------------------------------------------

class WorldLoader : public Loader {
public:
  // Loads the match's stadium at once; a stadium outside the table (reported)
  // or a failed load stops the program.
  bool StartLoad(LoadingManager* manager) override;
  const char* GetName() override { return "WorldLoader"; }

  // The stadium's world file name; null, reported, for a stadium outside 0 to 6.
  static const char* GetStadiumFilename(eStadiumID stadium);
  // The first terrain whose name equals name exactly, else T_Num.
  static void SetStadiumTerrain(eStadiumID stadium, const char* name);
  static eTerrain GetStadiumTerrain(eStadiumID stadium);

  // Loading for the front end rather than for a match (the match keeps it clear).
  bool mTEMP_FOR_FE = false;
};

extern WorldLoader TheWorldLoader;

// ---- terrains -----------------------------------------------------------------------

// The terrain's name; "" for T_Num and values outside the table.
const char* GetTerrainName(eTerrain terrain);
// Fills g_TerrainTypeHashes (when a match is built).
void TerrainInitialize();
