// Matrix builders, rigid-transform inverse and vector transforms.  The general
// primitives (identity, scale, transpose, product, inverse) are the platform's:
// engine/lunabox/src/platmath/platmatrix.cpp.
#include "engine/global/src/math/matrix.h"

#include "engine/global/src/math/scalar.h"
#include "sdk/os/os.h"

namespace {

// Builds rotation matrices, inverts rigid transforms and carries vectors through matrices. The
// builders turn radians into sine and cosine through RotationSinCos, start from the identity and
// overwrite the elements the rotation changes. As tzSinCos gives 0.9999998 for the cosine of 0,
// even a zero rotation is not exactly the identity. The inverse and the transforms work from a
// copy or from locals, because the output may be the input.
constexpr int kColumns = 4;

// Sine and cosine of a rotation in radians, through its binary angle.
void RotationSinCos(f32 radians, f32& s, f32& c) { tzSinCos(&s, &c, tzRadiansToAngle(radians)); }

}  // namespace

void tzMatrix4::SetColumn(int c, const tzVector3& v) {
  // A column out of range would index past a row of e2, into other elements or beyond the matrix.
  if (c < 0 || c >= kColumns) {
    OSReport("tzMatrix4::SetColumn: column %d refused (0 to 3)\n", c);
    return;
  }
  e2[0][c] = v.x;
  e2[1][c] = v.y;
  e2[2][c] = v.z;
}

void tzMatrix4::SetTranslation(const tzVector3& v) {
  m41 = v.x;
  m42 = v.y;
  m43 = v.z;
  m44 = 1.0f;
}

void tzMakeRotationMatrixX(tzMatrix4& out, f32 radians) {
  f32 s, c;
  RotationSinCos(radians, s, c);
  out.SetIdentity();
  // Row 2 is the image of the y axis, (0, c, s), so a positive angle turns +y toward +z.
  out.m22 = c;
  out.m23 = s;
  out.m32 = -s;
  out.m33 = c;
}

void tzMakeRotationMatrixY(tzMatrix4& out, f32 radians) {
  f32 s, c;
  RotationSinCos(radians, s, c);
  out.SetIdentity();
  out.m11 = c;
  out.m13 = -s;
  out.m31 = s;
  out.m33 = c;
}

void tzMakeRotationMatrixZ(tzMatrix4& out, f32 radians) {
  f32 s, c;
  RotationSinCos(radians, s, c);
  out.SetIdentity();
  out.m11 = c;
  out.m12 = s;
  out.m21 = -s;
  out.m22 = c;
}

void tzMakeRotationMatrixZ(tzMatrix3& out, f32 radians) {
  f32 s, c;
  RotationSinCos(radians, s, c);
  out.SetIdentity();
  out.m11 = c;
  out.m12 = s;
  out.m21 = -s;
  out.m22 = c;
}

void tzMakeRotationMatrixEulerAngles(tzMatrix4& out, f32 x, f32 y, f32 z) {
  f32 sx, cx, sy, cy, sz, cz;
  RotationSinCos(x, sx, cx);
  RotationSinCos(y, sy, cy);
  RotationSinCos(z, sz, cz);
  out.SetIdentity();
  out.m11 = cy * cz;
  out.m12 = cy * sz;
  out.m13 = -sy;
  // Row 2 of the x rotation, (0, cx, sx), becomes (sx * sy, cx, sx * cy) through the y rotation;
  // the z rotation then gives these three elements.
  out.m21 = sx * sy * cz - cx * sz;
  out.m22 = sx * sy * sz + cx * cz;
  out.m23 = cy * sx;
  out.m31 = cx * sy * cz + sx * sz;
  out.m32 = cx * sy * sz - sx * cz;
  out.m33 = cy * cx;
}

void tzInvertRotTransMatrix(tzMatrix4& out, const tzMatrix4& m) {
  // When out is m, writing out.m12 would destroy the m12 that out.m21 still needs.
  const tzMatrix4 src = m;
  out.m11 = src.m11; out.m12 = src.m21; out.m13 = src.m31; out.m14 = 0.0f;
  out.m21 = src.m12; out.m22 = src.m22; out.m23 = src.m32; out.m24 = 0.0f;
  out.m31 = src.m13; out.m32 = src.m23; out.m33 = src.m33; out.m34 = 0.0f;
  // t x R^T: element j is t . (row j of the original block).
  out.m41 = -(src.m41 * src.m11 + src.m42 * src.m12 + src.m43 * src.m13);
  // For a quarter turn about z (m21 = -1) and translation (5, 0, 0) this is -(5 * -1) = 5.
  out.m42 = -(src.m41 * src.m21 + src.m42 * src.m22 + src.m43 * src.m23);
  out.m43 = -(src.m41 * src.m31 + src.m42 * src.m32 + src.m43 * src.m33);
  out.m44 = 1.0f;
}

void tzMultPosVectorMatrix(tzVector3& out, const tzVector3& v, const tzMatrix4& m) {
  const f32 x = v.x * m.m11 + v.y * m.m21 + v.z * m.m31 + m.m41;
  const f32 y = v.x * m.m12 + v.y * m.m22 + v.z * m.m32 + m.m42;
  const f32 z = v.x * m.m13 + v.y * m.m23 + v.z * m.m33 + m.m43;
  out.Set(x, y, z);
}

void tzMultDirVectorMatrix(tzVector3& out, const tzVector3& v, const tzMatrix4& m) {
  const f32 x = v.x * m.m11 + v.y * m.m21 + v.z * m.m31;
  const f32 y = v.x * m.m12 + v.y * m.m22 + v.z * m.m32;
  const f32 z = v.x * m.m13 + v.y * m.m23 + v.z * m.m33;
  out.Set(x, y, z);
}

void tzMultVectorMatrix(tzVector2& out, const tzVector2& v, const tzMatrix3& m) {
  // Column 3 is not read; it is taken to be (0, 0, 1).
  const f32 x = v.x * m.m11 + v.y * m.m21 + m.m31;
  const f32 y = v.x * m.m12 + v.y * m.m22 + m.m32;
  out.x = x;
  out.y = y;
}
