// Quaternion products, normalising, inverse, axis-angle and matrix conversion
// (the normalised blend is inline in the header).  Dot, scale and slerp are
// the platform's: engine/lunabox/src/platmath/platquat.cpp.
#include "engine/global/src/math/quaternion.h"

#include "engine/global/src/math/scalar.h"
#include "sdk/os/os.h"

namespace {

// out = q / |q|.  A zero quaternion has no direction to keep: the caller gets
// the identity rotation rather than the not-a-number of 0 x infinity.
void NormalizeOrIdentity(tzQuaternion& out, const tzQuaternion& q, const char* caller) {
  const f32 lengthSquared = tzQuatDot(q, q);
  if (lengthSquared == 0.0f) {
    tzQuatZeroBlendRefused(out, caller);
    return;
  }
  tzQuatScale(out, q, tzRecipSqrt(lengthSquared));
}

// next(i) of the matrix-to-quaternion walk over x, y, z.
constexpr int kNextAxis[3] = {1, 2, 0};

}  // namespace

void tzMultQuat(tzQuaternion& out, const tzQuaternion& a, const tzQuaternion& b) {
  const f32 w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
  const f32 x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
  const f32 y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
  const f32 z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
  out.x = x;
  out.y = y;
  out.z = z;
  out.w = w;
}

void tzQuatNormalize(tzQuaternion& out, const tzQuaternion& q) { NormalizeOrIdentity(out, q, "tzQuatNormalize"); }

void tzQuatInverse(tzQuaternion& out, const tzQuaternion& q) {
  const tzQuaternion conjugate{-q.x, -q.y, -q.z, q.w};
  const f32 lengthSquared = tzQuatDot(q, q);
  if (lengthSquared == 0.0f) {
    OSReport("tzQuatInverse: zero quaternion refused; result is the identity\n");
    out = tzQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
    return;
  }
  tzQuatScale(out, conjugate, tzRecipSqrt(lengthSquared));
}

void tzMakeQuat(tzQuaternion& out, const tzVector3& axis, f32 radians) {
  const u16 half = tzRadiansToAngle(radians * 0.5f);
  const f32 s = tzSin(half);
  out.w = tzSin(static_cast<u16>(half + TZ_ANGLE_QUARTER_TURN));
  out.x = axis.x * s;
  out.y = axis.y * s;
  out.z = axis.z * s;
}

void tzQuatToMatrix(tzMatrix4& out, const tzQuaternion& q) {
  // Every element written once (every pose makes one per node and step).
  const f32 x = q.x, y = q.y, z = q.z, w = q.w;
  out.m11 = 1.0f - 2.0f * y * y - 2.0f * z * z;
  out.m12 = 2.0f * x * y + 2.0f * w * z;
  out.m13 = 2.0f * x * z - 2.0f * w * y;
  out.m14 = 0.0f;
  out.m21 = 2.0f * x * y - 2.0f * w * z;
  out.m22 = 1.0f - 2.0f * x * x - 2.0f * z * z;
  out.m23 = 2.0f * y * z + 2.0f * w * x;
  out.m24 = 0.0f;
  out.m31 = 2.0f * x * z + 2.0f * w * y;
  out.m32 = 2.0f * y * z - 2.0f * w * x;
  out.m33 = 1.0f - 2.0f * x * x - 2.0f * y * y;
  out.m34 = 0.0f;
  out.m41 = 0.0f;
  out.m42 = 0.0f;
  out.m43 = 0.0f;
  out.m44 = 1.0f;
}

void tzMatrixToQuat(tzQuaternion& out, const tzMatrix4& m) {
  const f32 trace = m.m11 + m.m22 + m.m33;
  if (trace > 0.0f) {
    const f32 s = tzSqrt(trace + 1.0f, /*precise=*/true);
    const f32 k = 0.5f / s;
    out.w = 0.5f * s;
    out.x = k * (m.m23 - m.m32);
    out.y = k * (m.m31 - m.m13);
    out.z = k * (m.m12 - m.m21);
    return;
  }

  // The largest diagonal element decides which component is found first, so
  // that the square root is taken of the largest possible value.
  int i = 0;
  if (m.m22 > m.m11) i = 1;
  if (m.m33 > m.e2[i][i]) i = 2;
  const int j = kNextAxis[i];
  const int k = kNextAxis[j];
  const f32 s = tzSqrt(m.e2[i][i] - (m.e2[j][j] + m.e2[k][k]) + 1.0f, /*precise=*/true);
  const f32 f = (s == 0.0f) ? 0.0f : 0.5f / s;
  f32 q[3];
  q[i] = 0.5f * s;
  q[j] = f * (m.e2[i][j] + m.e2[j][i]);
  q[k] = f * (m.e2[i][k] + m.e2[k][i]);
  out.w = f * (m.e2[j][k] - m.e2[k][j]);
  out.x = q[0];
  out.y = q[1];
  out.z = q[2];
}

void tzQuatZeroBlendRefused(tzQuaternion& out, const char* caller) {
  OSReport("%s: zero quaternion refused; result is the identity\n", caller);
  out = tzQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
}
