// 3x3 and 4x4 float matrices: builders, products, inversion and vector
// transforms.
//
// Vectors are rows and multiply a matrix from the left (v' = v x M), so the
// product A x B applies A first and then B.  A 4x4 transform keeps rotation and
// scale in the upper-left 3x3 block and its translation in row 4 (m41, m42,
// m43), column 4 normally (0, 0, 0, 1).  Points take the translation,
// directions do not; nothing divides by w.
//
// Rotations given in radians become binary angles (tzRadiansToAngle) before
// tzSinCos, so they are exact to one 65536th of a turn.  Every function here
// accepts an output that is the same object as an input.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

// ---- structs ---------------------------------------------------------------------
// Elements row by row: the first digit is the row, the second the column; also
// reachable as the flat e[] and as e2[row][column], both counted from 0.

struct tzMatrix3 {
  union {
    struct {
      f32 m11, m12, m13;
      f32 m21, m22, m23;
      f32 m31, m32, m33;
    };
    f32 e[9];
    f32 e2[3][3];
  };

  // Makes the matrix the identity.
  void SetIdentity();
};

struct tzMatrix4 {
  union {
    struct {
      f32 m11, m12, m13, m14;
      f32 m21, m22, m23, m24;
      f32 m31, m32, m33, m34;
      f32 m41, m42, m43, m44;
    };
    f32 e[16];
    f32 e2[4][4];
  };

  // Makes the matrix the identity.
  void SetIdentity();

  // Sets the first three elements of column c + 1 (m11, m21, m31 for c = 0)
  // to v; row 4 is untouched.  c outside 0..3 is refused with a report.
  void SetColumn(int c, const tzVector3& v);

  // Row 4, the translation, viewed as a vector that aliases m41..m43.
  tzVector3& GetTranslation() { return *reinterpret_cast<tzVector3*>(&m41); }
  const tzVector3& GetTranslation() const { return *reinterpret_cast<const tzVector3*>(&m41); }

  // m41..m43 = v and m44 = 1; the rest is untouched.
  void SetTranslation(const tzVector3& v);
};

static_assert(sizeof(tzMatrix3) == 36 && sizeof(tzMatrix4) == 64, "matrices are packed floats");

// ---- builders --------------------------------------------------------------------
// Each writes every element of out.

// Diagonal (sx, sy, sz, 1), zero elsewhere.
void tzMakeScaleMatrix(tzMatrix4& out, f32 sx, f32 sy, f32 sz);

// Rotation about x: the identity except m22 = c, m23 = s, m32 = -s, m33 = c.
void tzMakeRotationMatrixX(tzMatrix4& out, f32 radians);

// Rotation about y: the identity except m11 = c, m13 = -s, m31 = s, m33 = c.
void tzMakeRotationMatrixY(tzMatrix4& out, f32 radians);

// Rotation about z: the identity except m11 = c, m12 = s, m21 = -s, m22 = c.
void tzMakeRotationMatrixZ(tzMatrix4& out, f32 radians);
void tzMakeRotationMatrixZ(tzMatrix3& out, f32 radians);

// The product of the x, y and z rotations in that order (x applied first),
// written out directly rather than multiplied.
void tzMakeRotationMatrixEulerAngles(tzMatrix4& out, f32 x, f32 y, f32 z);

// ---- products and inverses -------------------------------------------------------

// out = a x b: a applied first.
void tzMultMatrices(tzMatrix4& out, const tzMatrix4& a, const tzMatrix4& b);

// out = the transpose of m.
void tzTransposeMatrix(tzMatrix4& out, const tzMatrix4& m);

// The general inverse by Gauss-Jordan elimination with partial pivoting.  A
// singular matrix (a zero pivot) is refused with a report: out becomes the
// identity and the result is false.
bool tzInvertMatrix(tzMatrix4& out, const tzMatrix4& m);

// The inverse of a rotation-and-translation transform: the 3x3 block
// transposed, column 4 (0, 0, 0, 1), row 4 = -(t x R^T).  m's column 4 is
// taken to be (0, 0, 0, 1) and is not read.
void tzInvertRotTransMatrix(tzMatrix4& out, const tzMatrix4& m);

// ---- vector transforms -----------------------------------------------------------

// A point: v x the 3x3 block + row 4.
void tzMultPosVectorMatrix(tzVector3& out, const tzVector3& v, const tzMatrix4& m);

// A direction: v x the 3x3 block.
void tzMultDirVectorMatrix(tzVector3& out, const tzVector3& v, const tzMatrix4& m);

// A 2-D point through a 3x3 transform whose row 3 is the translation.
void tzMultVectorMatrix(tzVector2& out, const tzVector2& v, const tzMatrix3& m);
