// The camera rumble filter: a damped spring between a fixed anchor and a
// moving point of unit mass.
#include "global/src/camera/rumblefilter.h"

#include <algorithm>

#include "engine/global/src/math/scalar.h"
#include "global/src/gevent/gameevents.h"

void cRumbleFilter::Rumble(float x, float y) {
  v2Pos0 = {};
  v2Pos1 = {{x, y}};
  v2Vel0 = {};
  v2Vel1 = {};
  GameEvents::Raise(GE_CAMERA_RUMBLE_START);
}

void cRumbleFilter::Reset() {
  v2Pos0 = {};
  v2Pos1 = {};
  v2Vel0 = {};
  v2Vel1 = {};
  v2Force0 = {};
  v2Force1 = {};
  GameEvents::Raise(GE_CAMERA_RUMBLE_STOP);
}

void cRumbleFilter::Update(float dt) {
  const f32 h = std::min(dt, RUMBLE_MAX_STEP);
  const f32 dx = v2Pos0.x - v2Pos1.x;
  const f32 dy = v2Pos0.y - v2Pos1.y;
  const f32 length = tzSqrt(dx * dx + dy * dy, /*precise=*/true);
  f32 nx = 0.0f, ny = 0.0f, spring = 0.0f, damping = 0.0f;
  if (length > 0.0f) {
    nx = dx / length;
    ny = dy / length;
    spring = Ks * length;
    // The anchor's velocity relative to the point, along the spring.
    const f32 along = (v2Vel0.x - v2Vel1.x) * dx + (v2Vel0.y - v2Vel1.y) * dy;
    damping = along * Kd / length;
    if (length < RUMBLE_SETTLED_OFFSET) GameEvents::Raise(GE_CAMERA_RUMBLE_STOP);
  }
  const f32 fx = -(spring + damping) * nx;
  const f32 fy = -(spring + damping) * ny;
  v2Force0 = {{fx, fy}};
  v2Force1 = {{-fx, -fy}};
  // The anchor has no inverse mass and stays put; the point's inverse mass is 1.
  v2Vel1.x += h * v2Force1.x;
  v2Vel1.y += h * v2Force1.y;
  v2Pos1.x += h * v2Vel1.x;
  v2Pos1.y += h * v2Vel1.y;
}

void cRumbleFilter::Filter(const tzMatrix4& in, tzMatrix4& out) {
  if (&out != &in) out = in;
  out.m41 += v2Pos1.x;
  out.m42 += v2Pos1.y;
}
