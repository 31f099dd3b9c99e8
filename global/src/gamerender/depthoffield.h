// Depth of field: during cut-scenes a blurred copy of the frame is drawn over
// the whole screen at the depth of the focus distance, so that only what lies
// behind it is softened.  The graphics platform layer copies the frame at
// half size into "target/dof" and derives "dof/depth" from the range this
// manager publishes.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"

// The blurred copy and the shader constants.
constexpr const char* DOF_TEXTURE = "target/dof";
constexpr const char* DOF_RANGE_CONSTANT = "dof/range";
constexpr const char* DOF_DEPTH_CONSTANT = "dof/depth";

class DepthOfFieldManager {
public:
  // At start-up: nothing to do.
  static void Initialize();
  // The begin-frame task turns the effect on in every frame of a cut-scene
  // and off in every other.
  static void TurnOn();
  static void TurnOff();
  // Every frame from the match render task, after the world and the
  // overlays: publishes the range, then draws the copy while on.
  static void Update();

  static DepthOfFieldManager instance;

  bool m_bOn = false;
  // Development: a tinted plain sheet instead of the blurred copy.
  bool m_bDebugView = false;
  // The focus distance, world units; the cut-scenes' camera writes it.
  f32 m_fDistanceFromCamera = 16.0f;
  // The copy's opacity, 0 to 1.
  f32 m_fIntensity = 1.0f;
};
