// The match rendering's screen and stadium effects that the game frame starts,
// updates and tears down: wiper, depth of field, flares, motion blur, the
// electric fence, the side-line explodables and characters, the planar
// shadows' co-planar depth, the application's GL hooks and the match loaders
// of this subsystem.
//
// Interim: nothing is drawn or loaded.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/loader/loadingmanager.h"

// ---- screen effects ----------------------------------------------------------------

class Wiper {
public:
  static void Initialize();
};

class DepthOfFieldManager {
public:
  static void Initialize();
  static void TurnOn();
  static void TurnOff();
  static bool s_bOn;
  // The developer's view of the focus ("Dof Debug").
  static bool s_bDebug;

  static DepthOfFieldManager instance;
  // Focus distance of the pass, metres; the animated camera writes it.
  f32 m_fDistanceFromCamera = 0.0f;
};

class FlareHandler {
public:
  static void Initialize();
  static void Cleanup();
};

class BlurManager {
public:
  static void Shutdown();
};

// The application's hooks into the GL layer (start-up).
void glAppStartup();
// The depth of the planar shadows' plane.
float GetCoPlanarZ();

// ---- the electric fence ---------------------------------------------------------------

void InitializeElectricFence();
void FreeElectricFence();

// ---- the stadium's side-line objects and characters -----------------------------------

class SidelineExplodableManager {
public:
  static void Update(float dt);
  static void DestroyAllActiveFragments(bool all);
  static void CleanUp();
};

class NPCManager {
public:
  // Side-line characters, once per fixed sub-step.
  void UpdateAINPCs(float dt) {}
};

// ---- the loaders of a match ----------------------------------------------------------

class GraphicsLoader : public Loader {
public:
  bool StartLoad(LoadingManager* manager) override { return true; }
  const char* GetName() override { return "GraphicsLoader"; }
};

class NPCLoader : public Loader {
public:
  bool StartLoad(LoadingManager* manager) override { return true; }
  const char* GetName() override { return "NPCLoader"; }
};

extern GraphicsLoader TheGraphicsLoader;
extern NPCLoader TheNPCLoader;
