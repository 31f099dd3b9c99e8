// Polar coordinates, the quadratic solver and the moving-sphere sweep.
#include <cmath>

#include "tests/support/math_test_util.h"

namespace {

using mathtest::V;

// ---- polar coordinates -----------------------------------------------------------

TEST(Polar, CartesianToPolar) {
  // Angles are 16-bit binary fractions of a turn: 0x4000 is a quarter, 0x8000 a half and 0xC000
  // three quarters.
  struct Case { f32 x, y; u16 angle; f32 radius; };
  const Case cases[] = {
      {1.0f, 0.0f, 0x0000, 1.0f},
      {0.0f, 2.0f, 0x4000, 2.0f},
      {-3.0f, 0.0f, 0x8000, 3.0f},
      {0.0f, -1.0f, 0xC000, 1.0f},
      {3.0f, 4.0f, tzRadiansToAngle(tzATan2f(4.0f, 3.0f)), 5.0f},
      // Just below the +x axis the angle reaches a full turn and wraps to 0.
      {1e15f, -1e-31f, 0x0000, 1e15f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    // Begins with angle 1, which none of the cases expects, so a result of 0 has to have been
    // written by the call.
    tzPolar p{1, 1.0f};
    tzCartesianToPolar(p, c.x, c.y);
    EXPECT_EQ(c.angle, p.a);
    EXPECT_FLOAT_EQ(c.radius, p.r);
    tzPolar fromVector{1, 1.0f};
    tzCartesianToPolar(fromVector, V(c.x, c.y, 123.0f));   // z is ignored
    // The vector overload has to agree exactly with the two-number one, while the radius above is
    // allowed float rounding.
    EXPECT_EQ(p.a, fromVector.a);
    EXPECT_EQ(p.r, fromVector.r);
  }
}

TEST(Polar, PolarToCartesianUsesSinCosAndKeepsZ) {
  f32 s, c;
  tzSinCos(&s, &c, 0x2345);
  const tzPolar p{0x2345, 3.0f};
  tzVector3 v = V(9.0f, 9.0f, -4.0f);
  tzPolarToCartesian(v, p);
  // The same sine and cosine calls feed both sides, so the products are compared exactly. The z of
  // -4 was in v before the call and must survive it.
  EXPECT_EQ(3.0f * c, v.x);
  EXPECT_EQ(3.0f * s, v.y);
  EXPECT_EQ(-4.0f, v.z);

  f32 x = 0.0f, y = 0.0f;
  tzPolarToCartesian(x, y, 0x2345, 3.0f);
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);

  tzVector3 moved = V(1.0f, 2.0f, 5.0f);
  tzAddPolarToCartesian(moved, p);
  EXPECT_EQ(1.0f + 3.0f * c, moved.x);
  EXPECT_EQ(2.0f + 3.0f * s, moved.y);
  EXPECT_EQ(5.0f, moved.z);
}

TEST(Polar, RoundTripKeepsTheDirection) {
  // The arc tangent's linear pieces cost a few angle units at most.
  for (u32 a = 0; a < TZ_ANGLE_FULL_TURN; a += 97) {
    tzVector3 v = V(0.0f, 0.0f, 0.0f);
    tzPolarToCartesian(v, tzPolar{static_cast<u16>(a), 2.5f});
    tzPolar back;
    tzCartesianToPolar(back, v);
    // Differences are taken modulo a full turn and then read as signed. With a = 65534 and a
    // result of 2 the delta is 4, where plain subtraction would give -65532 and fail the test near
    // the +x axis.
    const s16 delta = static_cast<s16>(static_cast<u16>(back.a - a));
    ASSERT_LE(std::abs(delta), 8) << "angle " << a;
    ASSERT_NEAR(2.5f, back.r, 2e-5f) << "angle " << a;
  }
}

// ---- quadratic -------------------------------------------------------------------

TEST(SolveQuadratic, Roots) {
  // Marks the root slots that the solver must leave alone when it finds fewer than two roots.
  constexpr f32 kUnwritten = -999.0f;
  struct Case { f32 a, b, c; int count; f32 root1, root2; };
  const Case cases[] = {
      {1.0f, -3.0f, 2.0f, 2, 2.0f, 1.0f},    // q = 2: root 1 = q / a, root 2 = c / q
      {1.0f, 3.0f, 2.0f, 2, -2.0f, -1.0f},   // b > 0: q = -0.5 (b + r)
      {1.0f, -2.0f, 1.0f, 2, 1.0f, 1.0f},    // a double root twice
      {1.0f, 0.0f, 0.0f, 2, 0.0f, 0.0f},     // q = 0: the double root at 0, not 0 / 0
      {2.0f, 0.0f, -8.0f, 2, 2.0f, -2.0f},
      {0.0f, 2.0f, -4.0f, 1, 2.0f, kUnwritten},
      {0.0f, 0.0f, 5.0f, 0, kUnwritten, kUnwritten},
      {1.0f, 0.0f, 1.0f, 0, kUnwritten, kUnwritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " t^2 + " << c.b << " t + " << c.c);
    // Count and roots are reset for every case, so values left by an earlier equation cannot
    // satisfy a later one.
    int count = -1;
    f32 root1 = kUnwritten, root2 = kUnwritten;
    // For 2 t^2 - 8 the root of the discriminant is 8 and b = 0 takes the minus form: q = -0.5 (0
    // - 8) = 4, so root 1 = 4 / 2 = 2 and root 2 = -8 / 4 = -2. The order of the roots is part of
    // the contract.
    SolveQuadratic(c.a, c.b, c.c, count, root1, root2);
    EXPECT_EQ(c.count, count);
    EXPECT_FLOAT_EQ(c.root1, root1);
    EXPECT_FLOAT_EQ(c.root2, root2);
  }
}

// ---- sphere sweep ----------------------------------------------------------------

TEST(SweepSpheres, FirstContact) {
  const tzVector3 origin = V(0, 0, 0), ten = V(10, 0, 0);
  // Each sphere moves in a straight line from its 0 position to its 1 position, and fraction is
  // the share of that move at which they first touch.
  struct Case { const char* name; tzVector3 a0, a1, b0, b1; f32 fraction; };
  const Case cases[] = {
      {"head on", origin, ten, V(5, 0, 0), V(5, 0, 0), 0.3f},
      {"passes wide", origin, ten, V(5, 3, 0), V(5, 3, 0), CANT_COLLIDE},
      {"touching at the start", origin, ten, V(1, 0, 0), V(1, 0, 0), 0.0f},
      {"both still", origin, origin, V(5, 0, 0), V(5, 0, 0), CANT_COLLIDE},
      {"moving together", origin, ten, V(5, 0, 0), V(15, 0, 0), CANT_COLLIDE},
      {"after the move", origin, ten, V(15, 0, 0), V(15, 0, 0), 1.3f},
      {"separating", origin, ten, V(-5, 0, 0), V(-5, 0, 0), -0.7f},
      {"both moving", origin, ten, V(10, 0, 0), origin, 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both radii are 1, so contact means centres 2 apart. Head on, a covers 3 of its 10 units:
    // 0.3. Spheres that already overlap give 0. Otherwise the result is not clamped to the move:
    // 13 / 10 = 1.3 lies after it, and the separating pair gives the earlier of -0.7 and -0.3. A
    // caller interested in this move alone has to check the range itself.
    EXPECT_FLOAT_EQ(c.fraction, SweepSpheres(1.0f, c.a0, c.a1, 1.0f, c.b0, c.b1));
  }
}

// Being the largest finite float, it is greater than any real contact fraction, so a search for
// the smallest fraction needs no special case for a miss.
TEST(SweepSpheres, NoContactIsTheLargestFloat) { EXPECT_EQ(0x7F7FFFFFu, mathtest::Bits(CANT_COLLIDE)); }

}  // namespace
