// Matrix members, builders, products, inverses and vector transforms.
#include <string>

#include "tests/support/math_test_util.h"

namespace {

using mathtest::Filled;
using mathtest::Identity;
using mathtest::MatrixNear;

// Fills outputs before a call. It differs from the 0 and 1 that builders write into fixed places,
// so an element the code forgot to write shows up in the comparison.
constexpr f32 kGarbage = 7.0f;
// Inverse times matrix must give the identity to this, for well-conditioned
// matrices of moderate scale.
constexpr f32 kInverseTolerance = 1e-5f;

using mathtest::V;

// With a tolerance of 0 this demands equal components; several tests use that where the arithmetic
// is exact in f32.
void ExpectVector(const tzVector3& expected, const tzVector3& actual, f32 tolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Works on a copy, so the caller's matrix is unchanged. It replaces the translation already in the
// matrix and does not add to it.
tzMatrix4 Translated(tzMatrix4 m, f32 x, f32 y, f32 z) {
  m.SetTranslation(V(x, y, z));
  return m;
}

// Returns by value so that products can be nested. Vectors are rows here, so a acts before b.
tzMatrix4 Product(const tzMatrix4& a, const tzMatrix4& b) {
  tzMatrix4 out;
  tzMultMatrices(out, a, b);
  return out;
}

// Rotation and translation without scale, which is the form tzInvertRotTransMatrix requires. The
// matrix starts uninitialised and relies on the Euler builder writing all sixteen elements, which
// the Euler test checks by starting from kGarbage.
tzMatrix4 RigidTransform() {
  tzMatrix4 m;
  tzMakeRotationMatrixEulerAngles(m, 0.3f, -1.1f, 2.4f);
  return Translated(m, 4.0f, -2.5f, 9.0f);
}

// ---- members ---------------------------------------------------------------------

TEST(Matrix4, ElementNamesArraysAgree) {
  // Names count rows and columns from 1 and the arrays from 0, row by row: m23 is e[(2 - 1) * 4 +
  // (3 - 1)] = e[6] and also e2[1][2].
  tzMatrix4 m = Filled(0.0f);
  m.m23 = 5.0f;
  m.m41 = 9.0f;
  EXPECT_EQ(5.0f, m.e[6]);
  EXPECT_EQ(5.0f, m.e2[1][2]);
  EXPECT_EQ(9.0f, m.e2[3][0]);
}

TEST(Matrix4, SetColumnWritesTheFirstThreeRowsOfTheColumn) {
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    tzMatrix4 m = Filled(kGarbage);
    m.SetColumn(c, V(1.0f, 2.0f, 3.0f));
    for (int r = 0; r < 4; ++r) {
      for (int k = 0; k < 4; ++k) {
        // For c = 1 the expected column 1 reads 1, 2, 3, 7 from the top: the fourth row keeps its
        // fill, as do the other three columns.
        const f32 expected = (k == c && r < 3) ? static_cast<f32>(r + 1) : kGarbage;
        EXPECT_EQ(expected, m.e2[r][k]) << "row " << r << " column " << k;
      }
    }
  }
}

TEST(Matrix4, SetColumnOutsideTheMatrixIsRefused) {
  tzMatrix4 m = Filled(kGarbage);
  // Column 4 is the first index out of range. The call must leave all sixteen elements as they
  // were and name itself in the report.
  const std::string report = mathtest::CaptureReport([&] { m.SetColumn(4, V(1.0f, 2.0f, 3.0f)); });
  EXPECT_TRUE(MatrixNear(Filled(kGarbage), m, 0.0f));
  EXPECT_NE(std::string::npos, report.find("SetColumn")) << report;
}

TEST(Matrix4, TranslationIsRowFour) {
  tzMatrix4 m = Filled(kGarbage);
  m.SetTranslation(V(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(1.0f, m.m41);
  EXPECT_EQ(3.0f, m.m43);
  // SetTranslation writes the corner element as well: it held 7 before the call and is 1 after it.
  EXPECT_EQ(1.0f, m.m44);
  EXPECT_EQ(kGarbage, m.m14);   // column 4 above row 4 is not touched
  m.GetTranslation().y = 20.0f;  // the reference aliases the matrix
  EXPECT_EQ(20.0f, m.m42);
  EXPECT_EQ(&m.m41, &m.GetTranslation().x);
}

// ---- builders --------------------------------------------------------------------

TEST(MatrixBuilders, ScaleWritesEveryElement) {
  tzMatrix4 m = Filled(kGarbage);
  tzMakeScaleMatrix(m, 2.0f, 3.0f, 4.0f);
  tzMatrix4 expected = Filled(0.0f);
  expected.m11 = 2.0f;
  expected.m22 = 3.0f;
  expected.m33 = 4.0f;
  expected.m44 = 1.0f;
  EXPECT_TRUE(MatrixNear(expected, m, 0.0f));
}

TEST(MatrixBuilders, RotationsPlaceTheBinaryAngleSinCos) {
  const f32 radians = 0.9f;
  f32 s, c;
  // The expected sine and cosine come from the engine's own binary-angle function and not from
  // std::sin. The builders round the angle the same way, so the comparison below can use a
  // tolerance of 0.
  tzSinCos(&s, &c, tzRadiansToAngle(radians));
  struct Case {
    const char* name;
    // The parameter type also selects the overload: tzMakeRotationMatrixZ exists for tzMatrix3
    // too, and this pointer picks the 4x4 version.
    void (*make)(tzMatrix4&, f32);
    // For Z the indices 0, 1, 4, 5 put (c, s) in row 1 and (-s, c) in row 2, so the row vector (1,
    // 0, 0) turns into (c, s, 0). For Y the sine sits at e[8] and its negative at e[2], the other
    // way round from X and Z.
    int cosA, sinA, minusSin, cosB;   // flat indices of c, s, -s, c
  };
  const Case cases[] = {
      {"X", tzMakeRotationMatrixX, 5, 6, 9, 10},
      {"Y", tzMakeRotationMatrixY, 0, 8, 2, 10},
      {"Z", tzMakeRotationMatrixZ, 0, 1, 4, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    tzMatrix4 m = Filled(kGarbage);
    k.make(m, radians);
    tzMatrix4 expected = Identity();
    expected.e[k.cosA] = c;
    expected.e[k.sinA] = s;
    expected.e[k.minusSin] = -s;
    expected.e[k.cosB] = c;
    EXPECT_TRUE(MatrixNear(expected, m, 0.0f));
  }
}

TEST(MatrixBuilders, RotationZQuarterTurnTurnsXIntoY) {
  tzMatrix4 m;
  tzMakeRotationMatrixZ(m, TZ_HALF_PI);
  tzVector3 out;
  tzMultDirVectorMatrix(out, V(1.0f, 0.0f, 0.0f), m);
  ExpectVector(V(0.0f, 1.0f, 0.0f), out, 1e-6f);

  tzMatrix3 m3;
  // The 3x3 builder gets the same treatment as the 4x4 one: a nonzero fill shows that the third
  // row and column are really written.
  for (f32& x : m3.e) x = kGarbage;
  tzMakeRotationMatrixZ(m3, TZ_HALF_PI);
  EXPECT_EQ(0.0f, m3.m13);
  EXPECT_EQ(1.0f, m3.m33);
  EXPECT_EQ(0.0f, m3.m31);
  tzVector2 p2;
  tzMultVectorMatrix(p2, tzVector2{{{1.0f, 0.0f}}}, m3);
  EXPECT_NEAR(0.0f, p2.x, 1e-6f);
  EXPECT_NEAR(1.0f, p2.y, 1e-6f);
}

TEST(MatrixBuilders, EulerAnglesMatchTheProductOfTheAxisRotations) {
  struct Case { f32 x, y, z; f32 tolerance; };
  const Case cases[] = {
      {0.7f, 0.0f, 0.0f, 1e-6f},   // cosine of angle 0 is 0.9999998
      {0.0f, -1.3f, 0.0f, 1e-6f},
      {0.4f, 1.2f, -2.9f, 1e-6f},
      {-3.0f, 0.25f, 5.5f, 1e-6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
    tzMatrix4 euler = Filled(kGarbage);
    tzMakeRotationMatrixEulerAngles(euler, c.x, c.y, c.z);
    tzMatrix4 rx, ry, rz;
    tzMakeRotationMatrixX(rx, c.x);
    tzMakeRotationMatrixY(ry, c.y);
    tzMakeRotationMatrixZ(rz, c.z);
    // The order is x, then y, then z, since the left factor acts first. Swapping factors would
    // still pass the cases with a single nonzero angle, so the two cases with three angles are the
    // ones that fix the order.
    EXPECT_TRUE(MatrixNear(Product(Product(rx, ry), rz), euler, c.tolerance));
    // Only the first case gets here. With y and z at 0 the result must be close to the x rotation
    // alone, which checks the builder without going through tzMultMatrices.
    if (c.y == 0.0f && c.z == 0.0f) {
      EXPECT_TRUE(MatrixNear(rx, euler, c.tolerance));
    }
  }
}

// ---- products --------------------------------------------------------------------

TEST(MatrixProduct, AppliesTheLeftMatrixFirst) {
  // Translate, then turn a quarter about z: (1, 0, 0) -> (3, 0, 0) -> (0, 3, 0).
  const tzMatrix4 move = Translated(Identity(), 2.0f, 0.0f, 0.0f);
  tzMatrix4 turn;
  tzMakeRotationMatrixZ(turn, TZ_HALF_PI);
  tzVector3 out;
  // The factors in the other order would turn first and then move, giving (1, 0, 0) -> (0, 1, 0)
  // -> (2, 1, 0), so the expected (0, 3, 0) tells the two orders apart.
  tzMultPosVectorMatrix(out, V(1.0f, 0.0f, 0.0f), Product(move, turn));
  ExpectVector(V(0.0f, 3.0f, 0.0f), out, 1e-5f);
}

TEST(MatrixProduct, OutputMayBeEitherInput) {
  const tzMatrix4 a = RigidTransform();
  tzMatrix4 b;
  tzMakeScaleMatrix(b, 2.0f, -1.0f, 0.5f);
  // Makes column 4 of the product depend on column 1 of a: each element is a[r][1] * 0.25 +
  // a[r][4]. An in-place product that overwrote column 1 before reading it would then give a wrong
  // column 4.
  b.m14 = 0.25f;
  const tzMatrix4 expected = Product(a, b);

  tzMatrix4 left = a;
  tzMultMatrices(left, left, b);
  EXPECT_TRUE(MatrixNear(expected, left, 0.0f));
  tzMatrix4 right = b;
  // Aliasing the right input is a separate hazard: every output row needs whole columns of b, so
  // writing the first row straight into it would spoil the rows that follow.
  tzMultMatrices(right, a, right);
  EXPECT_TRUE(MatrixNear(expected, right, 0.0f));
}

TEST(MatrixProduct, TransposeInPlace) {
  tzMatrix4 m;
  for (int i = 0; i < 16; ++i) m.e[i] = static_cast<f32>(i);
  tzTransposeMatrix(m, m);
  for (int r = 0; r < 4; ++r) {
    // Element e2[1][2] held 6 before the call and must hold 2 * 4 + 1 = 9 afterwards. Source and
    // destination are the same matrix, so each pair has to be swapped and not copied over.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(static_cast<f32>(c * 4 + r), m.e2[r][c]);
  }
}

// ---- inverses --------------------------------------------------------------------

TEST(MatrixInverse, InverseTimesMatrixIsTheIdentity) {
  tzMatrix4 scaled;
  tzMakeScaleMatrix(scaled, 2.0f, 0.5f, -4.0f);
  tzMatrix4 permutation = Filled(0.0f);   // zero diagonal: needs row exchanges
  permutation.m12 = 1.0f;
  permutation.m23 = 3.0f;
  permutation.m31 = -2.0f;
  permutation.m44 = 1.0f;
  tzMatrix4 general;
  // The fourth column is 0.5, 2, -1, 5 and not 0, 0, 0, 1, so an inverse that assumed an affine
  // matrix would fail here.
  const f32 values[16] = {4, -2, 1, 0.5f, 3, 6, -4, 2, 2, 1, 8, -1, 1, 3, -2, 5};
  for (int i = 0; i < 16; ++i) general.e[i] = values[i];
  struct Case { const char* name; tzMatrix4 m; };
  const Case cases[] = {
      {"identity", Identity()},
      {"scale and translation", Translated(Product(scaled, RigidTransform()), 1.0f, 2.0f, 3.0f)},
      {"rigid", RigidTransform()},
      {"permutation", permutation},
      {"general with column 4", general},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tzMatrix4 inverse = Filled(kGarbage);
    ASSERT_TRUE(tzInvertMatrix(inverse, c.m));
    // The inverse is checked on both sides of the matrix, and the tolerance is absolute, so the
    // cases have to stay moderate in scale.
    EXPECT_TRUE(MatrixNear(Identity(), Product(inverse, c.m), kInverseTolerance));
    EXPECT_TRUE(MatrixNear(Identity(), Product(c.m, inverse), kInverseTolerance));
    tzMatrix4 inPlace = c.m;
    ASSERT_TRUE(tzInvertMatrix(inPlace, inPlace));
    // The in-place call must give the same values as the call with a separate output, not merely
    // values close to them.
    EXPECT_TRUE(MatrixNear(inverse, inPlace, 0.0f));
  }
}

TEST(MatrixInverse, SingularMatrixIsRefused) {
  // A zero column stays exactly zero through the elimination, so its pivot is
  // an exact zero whatever the rounding elsewhere.
  tzMatrix4 noYColumn = RigidTransform();
  for (int r = 0; r < 4; ++r) noYColumn.e2[r][1] = 0.0f;
  tzMatrix4 flat;
  tzMakeScaleMatrix(flat, 1.0f, 0.0f, 1.0f);
  struct Case { const char* name; tzMatrix4 m; };
  const Case cases[] = {{"zero", Filled(0.0f)}, {"flat scale", flat}, {"zero column", noYColumn}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tzMatrix4 out = Filled(kGarbage);
    // Starts as true so that the false below can only have come from the call.
    bool ok = true;
    const std::string report = mathtest::CaptureReport([&] { ok = tzInvertMatrix(out, c.m); });
    EXPECT_FALSE(ok);
    // A refused inversion still writes its output: the caller gets the identity and not the old
    // contents, so only the return value or the report tells it apart from a real inverse.
    EXPECT_TRUE(MatrixNear(Identity(), out, 0.0f));
    EXPECT_NE(std::string::npos, report.find("tzInvertMatrix")) << report;
  }
}

TEST(MatrixInverse, RotTransMatchesTheGeneralInverse) {
  tzMatrix4 m = RigidTransform();
  tzMatrix4 general;
  // Computed before the garbage goes into column 4, because the general inverse does read that
  // column and would give a different answer.
  ASSERT_TRUE(tzInvertMatrix(general, m));
  m.m14 = kGarbage;   // column 4 is taken to be (0, 0, 0, 1) and not read
  m.m24 = kGarbage;
  m.m34 = kGarbage;
  tzMatrix4 rigid = Filled(kGarbage);
  tzInvertRotTransMatrix(rigid, m);
  EXPECT_TRUE(MatrixNear(general, rigid, kInverseTolerance));
  // Compared exactly: the output's column 4 is set to constants and not calculated from the input.
  EXPECT_EQ(0.0f, rigid.m14);
  EXPECT_EQ(0.0f, rigid.m24);
  EXPECT_EQ(0.0f, rigid.m34);
  EXPECT_EQ(1.0f, rigid.m44);

  // This copy carries the garbage in column 4, so the in-place call must also overwrite those
  // three elements with 0.
  tzMatrix4 inPlace = m;
  tzInvertRotTransMatrix(inPlace, inPlace);
  EXPECT_TRUE(MatrixNear(rigid, inPlace, 0.0f));
}

// ---- vector transforms -----------------------------------------------------------

TEST(VectorTransforms, PointsTakeTheTranslationDirectionsDoNot) {
  const tzMatrix4 m = Translated(Identity(), 10.0f, 20.0f, 30.0f);
  tzVector3 point, direction;
  tzMultPosVectorMatrix(point, V(1.0f, 2.0f, 3.0f), m);
  tzMultDirVectorMatrix(direction, V(1.0f, 2.0f, 3.0f), m);
  ExpectVector(V(11.0f, 22.0f, 33.0f), point, 0.0f);
  ExpectVector(V(1.0f, 2.0f, 3.0f), direction, 0.0f);
}

TEST(VectorTransforms, RowVectorTimesMatrixInPlace) {
  tzMatrix4 m;
  // Column 4 becomes 4, 8, 12, 16, so a homogeneous w would be 4 - 8 + 24 + 16 = 36. The expected
  // results are undivided, which shows that the transform does not divide by w.
  for (int i = 0; i < 16; ++i) m.e[i] = static_cast<f32>(i + 1);
  tzVector3 v = V(1.0f, -1.0f, 2.0f);
  tzMultPosVectorMatrix(v, v, m);
  // x = 1*1 - 5 + 2*9 + 13, y = 2 - 6 + 20 + 14, z = 3 - 7 + 22 + 15
  ExpectVector(V(27.0f, 30.0f, 33.0f), v, 0.0f);
  // The first call wrote its result over v, so the input is set again. Without row 4 the sums are
  // 1 - 5 + 18 = 14, 2 - 6 + 20 = 16 and 3 - 7 + 22 = 18.
  v = V(1.0f, -1.0f, 2.0f);
  tzMultDirVectorMatrix(v, v, m);
  ExpectVector(V(14.0f, 16.0f, 18.0f), v, 0.0f);
}

TEST(VectorTransforms, TwoDimensionalPointThroughThreeByThree) {
  tzMatrix3 m;
  for (int i = 0; i < 9; ++i) m.e[i] = static_cast<f32>(i + 1);
  tzVector2 v{{{2.0f, 3.0f}}};
  tzMultVectorMatrix(v, v, m);
  // The point counts as (2, 3, 1), so row 3 is added once: x = 2 + 12 + 7 = 21 and y = 4 + 15 + 8
  // = 27. Using v for both input and output means x must not be replaced before y is worked out.
  EXPECT_EQ(2.0f * 1 + 3.0f * 4 + 7, v.x);
  EXPECT_EQ(2.0f * 2 + 3.0f * 5 + 8, v.y);
}

TEST(VectorAdd, Componentwise) {
  tzVector3 a = V(1.0f, 2.0f, 3.0f);
  tzVecAdd(a, a, V(0.5f, -2.0f, 10.0f));
  ExpectVector(V(1.5f, 0.0f, 13.0f), a, 0.0f);
  a.Set(4.0f, 5.0f, 6.0f);
  // The array view and the named components share storage, so e[1] reads the y that Set has just
  // stored.
  EXPECT_EQ(5.0f, a.e[1]);
}

}  // namespace
