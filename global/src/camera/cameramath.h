// Small vector and angle helpers the cameras share.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/math/vector.h"

namespace CameraMath {

inline tzVector3 Add(const tzVector3& a, const tzVector3& b) { return {{{a.x + b.x, a.y + b.y, a.z + b.z}}}; }
inline tzVector3 Sub(const tzVector3& a, const tzVector3& b) { return {{{a.x - b.x, a.y - b.y, a.z - b.z}}}; }
inline tzVector3 Scale(const tzVector3& v, f32 s) { return {{{v.x * s, v.y * s, v.z * s}}}; }
// a + (b - a) * t.
inline tzVector3 Lerp(const tzVector3& a, const tzVector3& b, f32 t) {
  return {{{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}}};
}
inline f32 LengthSquared(const tzVector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
inline f32 Length(const tzVector3& v) { return tzSqrt(LengthSquared(v), /*precise=*/true); }

// Camera angles are truncated with tzTruncateToIntOrZero: they come from
// frame times and tuning values, which a damaged file or a stalled frame can
// push out of range or make not a number.

// Degrees as a binary angle: degrees x 65536 / 360 in single precision,
// truncated, low 16 bits.
inline u16 DegreesToAngle(f32 degrees) {
  return static_cast<u16>(static_cast<u32>(tzTruncateToIntOrZero(degrees * 65536.0f / 360.0f)));
}

// The look-at view from eye to target with the up vector, taken only when it
// comes out finite: an eye straight along the up vector from the target (or on
// the target) has no sideways axis, and view then keeps what it held, so the
// camera goes on showing its previous view.  True when the view was taken.
inline bool LookAt(tzMatrix4& view, const tzVector3& eye, const tzVector3& target, const tzVector3& up) {
  tzMatrix4 built;
  glMatrixLookAt(built, eye, target, up);
  for (const f32 e : built.e) {
    if (!std::isfinite(e)) return false;
  }
  view = built;
  return true;
}

}  // namespace CameraMath
