// The match's physics as the game frame meets it: the world and its step, the
// physics loader and the goal nets.
//
// Interim: no world exists; the step and the nets do nothing.
#pragma once

#include "engine/global/src/loader/loadingmanager.h"
#include "engine/global/src/math/vector.h"
#include "global/src/physics/netmesh.h"

class PhysicsWorld;

// The match's rigid-body world, or null.
extern PhysicsWorld* g_PhysicsWorld;
// One fixed sub-step of the world.
void PhysicsUpdate(PhysicsWorld* world, float tick);
// Development switch "Disable Collision Detection": every step, the match's
// and the ball prediction's, skips its collision phase.
extern bool sbDisableCollisionDetection;

class PhysicsLoader : public Loader {
public:
  bool StartLoad(LoadingManager* manager) override { return true; }
  const char* GetName() override { return "PhysicsLoader"; }
  // When the match is destroyed.
  static void DestroyPhysics();
};

extern PhysicsLoader ThePhysicsLoader;

// ---- goal nets -----------------------------------------------------------------------

// The two nets in the order the fixed update steps them.
enum eNetSide : int {
  NET_POSITIVE_X = 0,
  NET_NEGATIVE_X = 1,
};
