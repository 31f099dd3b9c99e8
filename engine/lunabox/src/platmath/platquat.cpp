// The quaternion primitives the console took from its paired-single library:
// the slerp (the dot and the scale are inline in quaternion.h).  The slerp's
// arc cosine and sines are the C library's single-precision functions, as
// they were on the console.
#include <cmath>

#include "engine/global/src/math/quaternion.h"

void tzQuatSlerp(tzQuaternion& out, const tzQuaternion& p, const tzQuaternion& q, f32 t) {
  f32 d = tzQuatDot(p, q);
  // The shorter way round: q and -q are the same rotation.
  tzQuaternion target = q;
  if (d < 0.0f) {
    d = -d;
    for (int i = 0; i < 4; ++i) target.e[i] = -q.e[i];
  }

  f32 a, b;
  if (d < TZ_SLERP_LINEAR_DOT) {
    const f32 theta = std::acos(d);
    const f32 sinTheta = std::sin(theta);
    a = std::sin((1.0f - t) * theta) / sinTheta;
    b = std::sin(t * theta) / sinTheta;
  } else {
    a = 1.0f - t;
    b = t;
  }

  const tzQuaternion start = p;
  for (int i = 0; i < 4; ++i) out.e[i] = a * start.e[i] + b * target.e[i];
}
