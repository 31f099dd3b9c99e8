// The goal net's cloth, as far as the replay needs it: its current jolt and the
// jolt that shakes it again when a replay restores one.
//
// Interim: the physics replaces this with the full net (particles, springs,
// collision with the ball); until then nothing simulates or draws the net.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

class NetMesh {
public:
  // Call to shake the net: stores the jolt as the current one, lifts every
  // particle by it and makes the next simulation step start afresh.
  void JoltNet(f32 jolt);

  f32 mJolt = 0.0f;                      // the net's current jolt
  tzVector3* m_v3Position = nullptr;     // current particle positions
  int m_NumParticles = 0;
  bool mbIsActive = false;               // the net is being simulated
  bool mbFirstUpdate = false;            // the next step is a first step

  // The fixed update's step of the net against the ball (interim: nothing
  // moves); goalieBeyondGoalLine lets a goalkeeper through the net.
  void Update(f32 tick, const tzVector3& ballPosition, const tzVector3& ballPrevPosition,
              bool goalieBeyondGoalLine, void* ballBody) {}
  // The net at one end of the pitch (0: positive x, 1: negative x), or null.
  static NetMesh* GetNet(int side);
  // The nets are simulated.
  static bool s_bAnimatedNetMeshEnabled;
  // The net texture keeps its lowest level out of use (release stadium set-up).
  static void SetDontUseLowestNetTextureLOD(bool flag) { sbDontUseLowestNetTextureLOD = flag; }
  static bool sbDontUseLowestNetTextureLOD;
};
