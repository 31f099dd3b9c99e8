// Quaternion products, conversions and blends.
#include <cmath>
#include <string>

#include "tests/support/math_test_util.h"

namespace {

using mathtest::Identity;
using mathtest::MatrixNear;
using mathtest::QuatNear;

// The scalar part w comes last, both in the arguments and in the storage order.
tzQuaternion Q(f32 x, f32 y, f32 z, f32 w) { return tzQuaternion{{{x, y, z, w}}}; }
using mathtest::V;
// Negating all four components gives the same rotation with opposite signs, which the round-trip
// and blend tests use to check how signs are chosen.
tzQuaternion Negated(const tzQuaternion& q) { return Q(-q.x, -q.y, -q.z, -q.w); }
const tzQuaternion kIdentity = Q(0.0f, 0.0f, 0.0f, 1.0f);

tzQuaternion AxisAngle(const tzVector3& axis, f32 radians) {
  tzQuaternion q;
  tzMakeQuat(q, axis, radians);
  return q;
}

// A unit quaternion from a unit-length axis and an angle in exact double trigonometry.
tzQuaternion Exact(f64 ax, f64 ay, f64 az, f64 radians) {
  // Expected values are built without the engine's binary angles, whose rounding would be far
  // larger than the 2e-6 tolerances used below. The axis must already have length 1, since it is
  // not normalised here.
  const f64 s = std::sin(radians / 2), c = std::cos(radians / 2);
  return Q(static_cast<f32>(ax * s), static_cast<f32>(ay * s), static_cast<f32>(az * s), static_cast<f32>(c));
}

// ---- arithmetic ------------------------------------------------------------------

TEST(QuatArithmetic, DotAndScale) {
  EXPECT_EQ(1.0f * 5 + 2.0f * 6 + 3.0f * 7 + 4.0f * 8, tzQuatDot(Q(1, 2, 3, 4), Q(5, 6, 7, 8)));
  tzQuaternion q = Q(1, -2, 3, -4);
  tzQuatScale(q, q, 0.5f);
  EXPECT_TRUE(QuatNear(Q(0.5f, -1.0f, 1.5f, -2.0f), q, 0.0f));
}

TEST(QuatArithmetic, HamiltonProduct) {
  const tzQuaternion q = Q(0.1f, -0.7f, 0.3f, 0.6f);
  const tzQuaternion i = Q(1, 0, 0, 0), j = Q(0, 1, 0, 0), k = Q(0, 0, 1, 0);
  struct Case { const char* name; tzQuaternion a, b, product; };
  const Case cases[] = {
      {"identity x q", kIdentity, q, q},
      {"q x identity", q, kIdentity, q},
      {"i j = k", i, j, k},
      {"j i = -k", j, i, Negated(k)},
      {"j k = i", j, k, i},
      {"i i = -1", i, i, Q(0, 0, 0, -1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tzQuaternion out;
    tzMultQuat(out, c.a, c.b);
    EXPECT_TRUE(QuatNear(c.product, out, 0.0f));
  }
  tzQuaternion inPlace = j;
  // With the output aliasing the left factor, j k must still give i, so no component may be stored
  // before all four have been worked out.
  tzMultQuat(inPlace, inPlace, k);
  EXPECT_TRUE(QuatNear(i, inPlace, 0.0f));
}

TEST(QuatArithmetic, ProductTurnsByTheRightFactorFirst) {
  const tzQuaternion a = AxisAngle(V(1, 0, 0), 0.7f), b = AxisAngle(V(0, 0, 1), 0.4f);
  tzQuaternion ab;
  tzMultQuat(ab, a, b);
  tzMatrix4 ma, mb, mab, expected;
  tzQuatToMatrix(ma, a);
  tzQuatToMatrix(mb, b);
  tzQuatToMatrix(mab, ab);
  // Matrices apply the left factor first and quaternions the right one, so the match for a b is mb
  // times ma. Keeping the same order on both sides would fail, because these two turns do not
  // commute.
  tzMultMatrices(expected, mb, ma);
  EXPECT_TRUE(MatrixNear(expected, mab, 1e-5f));
}

TEST(QuatArithmetic, NormalizeAndInverse) {
  struct Case { tzQuaternion q, normalized, inverse; };
  const Case cases[] = {
      {Q(0, 0, 0, 2), Q(0, 0, 0, 1), Q(0, 0, 0, 1)},   // the conjugate over the length
      {Q(1, 1, 1, 1), Q(0.5f, 0.5f, 0.5f, 0.5f), Q(-0.5f, -0.5f, -0.5f, 0.5f)},
      {Q(0, -3, 0, 4), Q(0, -0.6f, 0, 0.8f), Q(0, 0.6f, 0, 0.8f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.q.x << " " << c.q.y << " " << c.q.z << " " << c.q.w);
    tzQuaternion n = c.q, inv = c.q;
    tzQuatNormalize(n, n);
    tzQuatInverse(inv, inv);
    EXPECT_TRUE(QuatNear(c.normalized, n, 1e-7f));
    EXPECT_TRUE(QuatNear(c.inverse, inv, 1e-7f));
  }
  // For a unit quaternion the length and its square are the same, so here the product with the
  // inverse must be the identity.
  const tzQuaternion unit = Exact(0.6, 0.0, 0.8, 1.9);
  tzQuaternion inv, product;
  tzQuatInverse(inv, unit);
  tzMultQuat(product, unit, inv);
  EXPECT_TRUE(QuatNear(kIdentity, product, 1e-6f));
}

TEST(QuatArithmetic, ZeroQuaternionIsRefused) {
  struct Case { const char* name; void (*op)(tzQuaternion&, const tzQuaternion&); };
  const Case cases[] = {{"tzQuatNormalize", tzQuatNormalize}, {"tzQuatInverse", tzQuatInverse}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled with nines so that the identity below is known to come from the refusal itself, in
    // addition to the report naming the function.
    tzQuaternion out = Q(9, 9, 9, 9);
    const std::string report = mathtest::CaptureReport([&] { c.op(out, Q(0, 0, 0, 0)); });
    EXPECT_TRUE(QuatNear(kIdentity, out, 0.0f));
    EXPECT_NE(std::string::npos, report.find(c.name)) << report;
  }
}

// ---- conversions -----------------------------------------------------------------

TEST(QuatConversion, MakeQuatUsesTheHalfAngleAndTheAxisAsGiven) {
  const tzQuaternion q = AxisAngle(V(0, 0, 2), TZ_HALF_PI);   // a non-unit axis scales x, y, z
  // 0x2000 is an eighth of a turn, half of the quarter turn asked for. The cosine of the same
  // angle is the sine a quarter turn further on, which is why w is compared with tzSin(0x6000).
  const f32 s = tzSin(0x2000);
  EXPECT_EQ(0.0f, q.x);
  EXPECT_EQ(2.0f * s, q.z);
  EXPECT_EQ(tzSin(0x6000), q.w);

  const tzQuaternion back = AxisAngle(V(0, 1, 0), -1.0f);
  // A negative angle wraps into the 16-bit range before the sine is taken. Half of -1 radian is
  // -0.5, so y is negative while w, its cosine, stays positive.
  EXPECT_EQ(tzSin(tzRadiansToAngle(-0.5f)), back.y);
  EXPECT_GT(back.w, 0.0f);
}

TEST(QuatConversion, MatrixOfAxisRotationsMatchesTheBuilders) {
  // The quaternion rounds the half angle to a binary angle, the builder the
  // whole angle, so they can differ by two units of the whole angle (1.9e-4
  // radians) besides rounding.
  constexpr f32 kTwoAngleUnits = 2e-4f;
  tzMatrix4 fromQuat, built;
  tzQuatToMatrix(fromQuat, AxisAngle(V(0, 0, 1), 1.2f));
  tzMakeRotationMatrixZ(built, 1.2f);
  EXPECT_TRUE(MatrixNear(built, fromQuat, kTwoAngleUnits));
  tzQuatToMatrix(fromQuat, AxisAngle(V(1, 0, 0), -0.5f));
  tzMakeRotationMatrixX(built, -0.5f);
  EXPECT_TRUE(MatrixNear(built, fromQuat, kTwoAngleUnits));
  // A quarter turn is exact in both.
  tzQuatToMatrix(fromQuat, AxisAngle(V(0, 0, 1), TZ_HALF_PI));
  tzMakeRotationMatrixZ(built, TZ_HALF_PI);
  // There is no angle rounding at a quarter turn, so the tolerance drops from 2e-4 to 2e-6, enough
  // for the float arithmetic alone.
  EXPECT_TRUE(MatrixNear(built, fromQuat, 2e-6f));

  // The fill shows that the conversion writes all sixteen elements, row and column 4 included.
  tzMatrix4 m = mathtest::Filled(7.0f);
  tzQuatToMatrix(m, kIdentity);
  EXPECT_TRUE(MatrixNear(Identity(), m, 0.0f));
}

TEST(QuatConversion, MatrixRoundTrip) {
  struct Case { const char* name; tzQuaternion q; };
  const Case cases[] = {
      {"identity", kIdentity},
      {"small turn", Exact(0.0, 0.6, 0.8, 0.3)},
      {"negative w, positive trace", Negated(Exact(0.48, 0.6, 0.64, 1.0))},
      {"half turn about x", Exact(1.0, 0.0, 0.0, 3.0)},   // trace <= 0, x largest
      {"half turn about y", Exact(0.0, 1.0, 0.0, -3.0)},
      {"half turn about z", Exact(0.0, 0.0, 1.0, 3.1)},
      {"exact half turn", Q(0.0f, 0.0f, 1.0f, 0.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tzMatrix4 m;
    tzQuatToMatrix(m, c.q);
    tzQuaternion back;
    tzMatrixToQuat(back, m);
    // For a unit quaternion the trace is 4 w^2 - 1, so it is positive when |w| is above 0.5. A
    // turn of 1 radian gives about 2.08 and one of 3 radians about -0.98, so the cases cover both
    // ways of extracting the quaternion.
    const f32 trace = m.m11 + m.m22 + m.m33;
    // q and -q are the same rotation; with a positive trace w comes out positive.
    const bool flip = (trace > 0.0f) ? (c.q.w < 0.0f) : (tzQuatDot(back, c.q) < 0.0f);
    EXPECT_TRUE(QuatNear(flip ? Negated(c.q) : c.q, back, 2e-6f));
    if (trace > 0.0f) {
      EXPECT_GT(back.w, 0.0f);
    }
  }
}

// ---- blends ----------------------------------------------------------------------

TEST(QuatBlend, SlerpAtTheEndsAndTheMiddle) {
  // Both turn about z, by 0.2 and 1.8 radians, so halfway is a turn of 1.0.
  const tzQuaternion p = Exact(0, 0, 1, 0.2), q = Exact(0, 0, 1, 1.8);
  struct Case { tzQuaternion target; f32 t; tzQuaternion expected; };
  const Case cases[] = {
      {q, 0.0f, p},
      {q, 0.5f, Exact(0, 0, 1, 1.0)},
      {q, 1.0f, q},
      {Negated(q), 0.5f, Exact(0, 0, 1, 1.0)},   // the shorter way round
      {Negated(p), 0.0f, p},                      // opposite quaternions: the same rotation
      {Negated(p), 0.5f, p},
      {Negated(p), 1.0f, p},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t " << c.t);
    tzQuaternion out;
    tzQuatSlerp(out, p, c.target, c.t);
    // Expected values carry the sign of p. For a negated target the dot product is negative, and
    // blending without flipping one side would travel the long way round or, for the exact
    // opposite of p, have no defined direction.
    EXPECT_TRUE(QuatNear(c.expected, out, 2e-6f));
  }
}

TEST(QuatBlend, SlerpFallsBackToTheLinearBlendNearlyParallel) {
  const f32 w = 0.999995f;
  const tzQuaternion q = Q(0.0f, 0.0f, std::sqrt(1.0f - w * w), w);
  // Guards the test itself: the dot product with the identity is just w, and if the threshold were
  // raised above 0.999995 the slerp would no longer take the linear path checked here.
  ASSERT_GE(tzQuatDot(kIdentity, q), TZ_SLERP_LINEAR_DOT);
  tzQuaternion out;
  tzQuatSlerp(out, kIdentity, q, 0.25f);
  // Written out as 0.75 times the identity plus 0.25 times q, since the comparison allows no
  // tolerance at all.
  const tzQuaternion linear = Q(0.25f * q.x, 0.25f * q.y, 0.25f * q.z, 0.75f * 1.0f + 0.25f * q.w);
  EXPECT_TRUE(QuatNear(linear, out, 0.0f));
}

TEST(QuatBlend, SlerpIsNotRenormalised) {
  const tzQuaternion p = Q(0, 0, 0, 2), q = Q(0, 0, 0, 2);
  tzQuaternion out;
  tzQuatSlerp(out, p, q, 0.5f);
  // The dot product of these inputs is 4, above the linear threshold, so the blend is 0.5 * 2 +
  // 0.5 * 2 = 2. A renormalised result would be 1. Callers who need unit length must pass unit
  // quaternions.
  EXPECT_EQ(2.0f, out.w);
}

TEST(QuatBlend, NLerpAtTheEndsAndTheMiddle) {
  const tzQuaternion p = Exact(0, 0, 1, 0.2), q = Exact(0, 0, 1, 1.8);
  // Only t = 0, 0.5 and 1 are used, because there the normalised linear blend and the slerp agree.
  // At other values of t the two turn at different rates.
  struct Case { tzQuaternion target; f32 t; tzQuaternion expected; };
  const Case cases[] = {
      {q, 0.0f, p},
      {q, 0.5f, Exact(0, 0, 1, 1.0)},   // symmetric: the same as the slerp
      {q, 1.0f, q},
      {Negated(q), 0.5f, Exact(0, 0, 1, 1.0)},
      {Negated(p), 0.5f, p},
      {Negated(p), 1.0f, p},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t " << c.t);
    tzQuaternion out;
    tzQuatNLerp(out, p, c.target, c.t);
    // Halfway between p and its negative an unflipped blend would sum to zero and be refused, so
    // the case that expects p also shows that the sign is flipped before blending.
    EXPECT_TRUE(QuatNear(c.expected, out, 2e-6f));
  }
}

TEST(QuatBlend, NLerpNormalisesAndRefusesZero) {
  tzQuaternion out;
  // The blend is 0.5 * 2 + 0.5 * 4 = 3 in w, and normalising brings it to 1.
  tzQuatNLerp(out, Q(0, 0, 0, 2), Q(0, 0, 0, 4), 0.5f);
  EXPECT_TRUE(QuatNear(kIdentity, out, 1e-7f));

  // The call above left the identity in out, which is also the result expected from the refusal,
  // so it is overwritten first.
  out = Q(9, 9, 9, 9);
  const std::string report = mathtest::CaptureReport([&] { tzQuatNLerp(out, Q(0, 0, 0, 0), Q(0, 0, 0, 0), 0.5f); });
  EXPECT_TRUE(QuatNear(kIdentity, out, 0.0f));
  EXPECT_NE(std::string::npos, report.find("tzQuatNLerp")) << report;
}

}  // namespace
