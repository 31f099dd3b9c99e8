// Rotation quaternions: products, normalising, inverse, axis-angle, matrix
// conversion and the two blends.
//
// A quaternion is (x, y, z, w): the vector part, then the scalar part.  With
// the row vectors of matrix.h, tzQuatToMatrix(q) applies the rotation q.  Every
// function accepts an output that is the same object as an input.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/math/vector.h"

// ---- structs ---------------------------------------------------------------------

struct tzQuaternion {
  union {
    struct { f32 x, y, z, w; };
    f32 e[4];
  };
};

static_assert(sizeof(tzQuaternion) == 16, "quaternions are packed floats");

// ---- constants -------------------------------------------------------------------

// At or above this p.q tzQuatSlerp blends linearly: the arc is too short for
// its sine ratio to stay accurate.
constexpr f32 TZ_SLERP_LINEAR_DOT = 0.99999f;

// ---- arithmetic ------------------------------------------------------------------

// The four-component dot product, summed x, y, z, w.  Inline: every pose's
// blends take several per node and step.
inline f32 tzQuatDot(const tzQuaternion& p, const tzQuaternion& q) {
  return p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
}

// Every component of q times s.
inline void tzQuatScale(tzQuaternion& out, const tzQuaternion& q, f32 s) {
  out.x = q.x * s;
  out.y = q.y * s;
  out.z = q.z * s;
  out.w = q.w * s;
}

// The Hamilton product a x b: the rotation that turns by b first and then by
// a, so tzQuatToMatrix(a x b) is tzQuatToMatrix(b) x tzQuatToMatrix(a).
void tzMultQuat(tzQuaternion& out, const tzQuaternion& a, const tzQuaternion& b);

// q x tzRecipSqrt(q . q).  A zero quaternion is refused with a report and
// gives the identity (0, 0, 0, 1).
void tzQuatNormalize(tzQuaternion& out, const tzQuaternion& q);

// The conjugate divided by the length: (-x, -y, -z, w) x tzRecipSqrt(q . q),
// the inverse for unit quaternions ((0, 0, 0, 2) gives (0, 0, 0, 1)).  A zero
// quaternion is refused with a report and gives the identity.
void tzQuatInverse(tzQuaternion& out, const tzQuaternion& q);

// ---- conversions -----------------------------------------------------------------

// The rotation by radians about axis, the axis used as given (a unit axis
// gives a unit quaternion); the half angle goes through a binary angle.
void tzMakeQuat(tzQuaternion& out, const tzVector3& axis, f32 radians);

// The rotation matrix of q; column 4 and row 4 as the identity's.
void tzQuatToMatrix(tzMatrix4& out, const tzQuaternion& q);

// The quaternion of the rotation in m's 3x3 block; inverts tzQuatToMatrix for
// unit quaternions up to sign (w comes out non-negative when the trace is
// positive).
void tzMatrixToQuat(tzQuaternion& out, const tzMatrix4& m);

// ---- blends ----------------------------------------------------------------------

// Spherical blend from p (t = 0) to q (t = 1) the shorter way round; linear
// when p . q >= TZ_SLERP_LINEAR_DOT.  Not renormalised.
void tzQuatSlerp(tzQuaternion& out, const tzQuaternion& p, const tzQuaternion& q, f32 t);

// The identity for a blend that came out of zero length, with a report
// naming the caller.
void tzQuatZeroBlendRefused(tzQuaternion& out, const char* caller);

// Componentwise blend the shorter way round, then normalised as by
// tzQuatNormalize.  Inline: every pose blends one per node and step.
inline void tzQuatNLerp(tzQuaternion& out, const tzQuaternion& p, const tzQuaternion& q, f32 t) {
  tzQuaternion blend;
  if (tzQuatDot(p, q) > 0.0f) {
    for (int i = 0; i < 4; ++i) blend.e[i] = p.e[i] + t * (q.e[i] - p.e[i]);
  } else {
    for (int i = 0; i < 4; ++i) blend.e[i] = p.e[i] + t * (-q.e[i] - p.e[i]);
  }
  const f32 lengthSquared = tzQuatDot(blend, blend);
  if (lengthSquared == 0.0f) {
    tzQuatZeroBlendRefused(out, "tzQuatNLerp");
    return;
  }
  tzQuatScale(out, blend, tzRecipSqrt(lengthSquared));
}
