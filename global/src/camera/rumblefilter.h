// Camera filters: what the camera manager runs a camera's view through.  The
// rumble filter shakes the picture: a kick puts a point on a stiff, lightly
// damped spring, and the point's offset moves the view sideways and up and
// down until the spring settles.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

// ---- constants -------------------------------------------------------------------

// The spring: stiffness and damping; the moving point has unit mass.
constexpr f32 RUMBLE_SPRING_STIFFNESS = 5000.0f;
constexpr f32 RUMBLE_SPRING_DAMPING = 10.0f;
// The longest step the spring takes in one update, seconds: a long frame
// slows the shake rather than letting the stiff spring blow up.
constexpr f32 RUMBLE_MAX_STEP = 0.02f;
// Below this offset the shake counts as over.
constexpr f32 RUMBLE_SETTLED_OFFSET = 0.01f;

// ---- filters -------------------------------------------------------------------------

class cCameraFilter {
public:
  virtual ~cCameraFilter() = default;
  // Once a frame after the camera's own update.
  virtual void Update(float dt) = 0;
  // out = in as the filter changes it; out may be in.
  virtual void Filter(const tzMatrix4& in, tzMatrix4& out) = 0;
  // Back to rest.
  virtual void Reset() = 0;
};

class cRumbleFilter : public cCameraFilter {
public:
  cRumbleFilter() = default;

  // Kicks the point to (x, y) from rest at the anchor (0, 0); raises
  // GE_CAMERA_RUMBLE_START.
  void Rumble(float x, float y);
  // One spring step of at most RUMBLE_MAX_STEP; raises GE_CAMERA_RUMBLE_STOP
  // on every update while the offset is above 0 and below RUMBLE_SETTLED_OFFSET.
  void Update(float dt) override;
  // Adds the point's offset to the x and y of the view's translation.
  void Filter(const tzMatrix4& in, tzMatrix4& out) override;
  // Everything to zero; raises GE_CAMERA_RUMBLE_STOP.
  void Reset() override;

  // True while the point is off the anchor.
  bool IsShaking() const { return v2Pos0.x != v2Pos1.x || v2Pos0.y != v2Pos1.y; }

  tzVector2 v2Pos0 = {};   // the anchor
  tzVector2 v2Pos1 = {};   // the moving point
  tzVector2 v2Vel0 = {};
  tzVector2 v2Vel1 = {};
  f32 Ks = RUMBLE_SPRING_STIFFNESS;
  f32 Kd = RUMBLE_SPRING_DAMPING;
  tzVector2 v2Force0 = {};
  tzVector2 v2Force1 = {};
};
