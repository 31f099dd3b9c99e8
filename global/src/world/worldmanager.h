// The stadium world: its loader, its update and the stadium's side-line
// characters.
//
// Interim: no world is loaded; the loader finishes at once.
#pragma once

#include "engine/global/src/loader/loadingmanager.h"

class NPCManager;

// The loaded stadium scene.
class World {
public:
  // The developer's camera switch changed the game camera: every drawable is
  // made opaque again.
  void HandleCameraSwitch() {}
};

// The stadium being played in.
class Stadium {
public:
  NPCManager* mpNPCManager = nullptr;
};

class WorldManager {
public:
  // Once a frame in the match's states.
  static void UpdateWorld(float dt);
  static void DestroyWorld();
  // True while a world is loaded.
  static bool IsWorldLoaded();
  // The current stadium, or null.
  static Stadium* GetCurrentStadium();

  // The loaded world, or null outside a match.
  static World* s_World;
};

class WorldLoader : public Loader {
public:
  bool StartLoad(LoadingManager* manager) override { return true; }
  const char* GetName() override { return "WorldLoader"; }
  // Loading for the front end rather than for a match.
  bool mTEMP_FOR_FE = false;
};

extern WorldLoader TheWorldLoader;

// When a match is built: the terrain types of the pitch.
void TerrainInitialize();
