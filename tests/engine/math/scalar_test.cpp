// Binary angles, trigonometry, square roots and Bezier curves.
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/lunabox/src/platmath/platmath.h"
#include "tests/support/math_test_util.h"

namespace {

using mathtest::Bits;

constexpr f64 kTwoPi = 6.283185307179586;
constexpr f32 kInf = std::numeric_limits<f32>::infinity();
constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

// ---- angle conversion ------------------------------------------------------------

TEST(AngleConversion, QuarterTurnsToRadiansAreExact) {
  struct Case { u16 angle; f32 radians; };
  const Case cases[] = {
      {0x0000, 0.0f}, {0x4000, TZ_HALF_PI}, {0x8000, TZ_PI}, {0xC000, TZ_THREE_HALF_PI},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    EXPECT_SAME_FLOAT(c.radians, tzAngleToRadians(c.angle));
  }
}

TEST(AngleConversion, RadiansToAngleTruncatesTowardZeroAndWraps) {
  struct Case { f32 radians; u16 angle; };
  const Case cases[] = {
      {0.0f, 0x0000},
      {TZ_HALF_PI, 0x4000},
      {TZ_PI, 0x8000},
      {TZ_THREE_HALF_PI, 0xC000},
      {TZ_TWO_PI, 0x0000},              // the full turn wraps
      {-TZ_HALF_PI, 0xC000},            // negative radians wrap to the same direction
      {-TZ_PI, 0x8000},
      {1.9f / TZ_RADIANS_TO_ANGLE, 1},  // 1.9 units truncate to 1
      {-1.9f / TZ_RADIANS_TO_ANGLE, 0xFFFF},
      {3.0f * TZ_TWO_PI, 0x0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radians);
    EXPECT_EQ(c.angle, tzRadiansToAngle(c.radians));
  }
}

TEST(AngleConversion, OutOfRangeProductsSaturateLikeTheConsole) {
  EXPECT_EQ(0xFFFF, tzRadiansToAngle(1e30f));   // 0x7FFFFFFF
  EXPECT_EQ(0x0000, tzRadiansToAngle(-1e30f));  // 0x80000000
  EXPECT_EQ(0x0000, tzRadiansToAngle(kNaN));
  EXPECT_EQ(0xFFFF, tzRadiansToAngle(kInf));
}

TEST(AngleConversion, DegreesToAngleIsWideAndTruncatesTowardZero) {
  struct Case { f32 degrees; u16 angle; };
  const Case cases[] = {
      {0.0f, 0x0000},
      {90.0f, 0x4000},
      {-90.0f, 0xC000},
      {359.999f, 0xFFFF},
      {0.005f, 0x0000},                 // 0.91 units truncate to none
      {-0.006f, 0xFFFF},                // -1.09 units truncate to -1
      {3600045.0f, 0x2000},             // ten thousand turns and 45 degrees
      {kNaN, 0x0000},
      {1e30f, 0x0000},
      {-kInf, 0x0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(c.angle, tzDegreesToAngle(c.degrees));
  }
}

TEST(AngleConversion, DegreesToRadiansTwoRoundingsApart) {
  EXPECT_SAME_FLOAT(TZ_PI, tzDegreesToRadians(180.0f));
  EXPECT_SAME_FLOAT(-TZ_HALF_PI, tzDegreesToRadians(-90.0f));
  EXPECT_EQ(0x3C8EFA35u, Bits(TZ_DEGREES_TO_RADIANS));
  // pi x 5 / 180 and 5 x (pi / 180) land on neighbouring floats: the effects
  // use the one, the camera's field of view the other.
  EXPECT_EQ(Bits(tzDegreesToRadians(5.0f)), Bits(5.0f * TZ_DEGREES_TO_RADIANS) + 1);
  EXPECT_SAME_FLOAT(180.0f, TZ_PI * TZ_RADIANS_TO_DEGREES);
}

// ---- truncation to an integer -----------------------------------------------------

TEST(Truncation, TowardZeroSaturatingAndNotANumberAsTheConsole) {
  struct Case { f64 value; s32 truncated; s32 orZero; };
  const Case cases[] = {
      {3.9, 3, 3},
      {-3.9, -3, -3},
      {-0.0, 0, 0},
      {2147483520.0, 2147483520, 2147483520},     // the largest float below 2^31
      {2147483647.5, INT32_MAX, INT32_MAX},
      {2147483648.0, INT32_MAX, INT32_MAX},
      {1e20, INT32_MAX, INT32_MAX},
      {-2147483648.0, INT32_MIN, INT32_MIN},
      {-2147483648.9, INT32_MIN, INT32_MIN},
      {-1e20, INT32_MIN, INT32_MIN},
      {kInf, INT32_MAX, INT32_MAX},
      {-kInf, INT32_MIN, INT32_MIN},
      {kNaN, INT32_MIN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.truncated, tzTruncateToInt(c.value));
    EXPECT_EQ(c.orZero, tzTruncateToIntOrZero(c.value));
    const f32 single = static_cast<f32>(c.value);
    if (static_cast<f64>(single) == c.value) {
      EXPECT_EQ(c.truncated, tzTruncateToInt(single));
      EXPECT_EQ(c.orZero, tzTruncateToIntOrZero(single));
    }
  }
  static_assert(tzTruncateToInt(-7.5) == -7, "usable in constant expressions");
}

// ---- sine and cosine -------------------------------------------------------------

TEST(Sin, QuarterTurns) {
  struct Case { u16 angle; f32 sine; };
  const Case cases[] = {
      {0x0000, 0.0f}, {0x4000, 1.0000036f}, {0x8000, -0.0f}, {0xC000, -1.0000036f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    EXPECT_SAME_FLOAT(c.sine, tzSin(c.angle));
  }
}

TEST(Sin, CosineIsTheSineAQuarterTurnOnWrapping) {
  for (u32 a : {0x0000u, 0x1234u, 0xBFFFu, 0xC000u, 0xFFFFu}) {
    SCOPED_TRACE(a);
    EXPECT_SAME_FLOAT(tzSin(static_cast<u16>(a + 0x4000u)), tzCos(static_cast<u16>(a)));
  }
}

TEST(Sin, WholeTurnWithinThePolynomialsError) {
  // The Taylor polynomial through x^9 is off by 3.6e-6 at the ends of its range.
  for (u32 a = 0; a < TZ_ANGLE_FULL_TURN; ++a) {
    const f64 r = a * (kTwoPi / TZ_ANGLE_FULL_TURN);
    ASSERT_NEAR(std::sin(r), tzSin(static_cast<u16>(a)), 4e-6) << "angle " << a;
  }
}

TEST(SinCos, Edges) {
  struct Case { u16 angle; f32 sine; f32 cosine; };
  const Case cases[] = {
      {0x0000, 0.0f, 0.9999998f},
      {0x2000, 0.70710665f, 0.70710665f},   // octant 1 with r = 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    f32 s = 99.0f, co = 99.0f;
    tzSinCos(&s, &co, c.angle);
    EXPECT_SAME_FLOAT(c.sine, s);
    EXPECT_SAME_FLOAT(c.cosine, co);
  }
}

TEST(SinCos, EveryOctantWholeTurn) {
  for (u32 a = 0; a < TZ_ANGLE_FULL_TURN; ++a) {
    const f64 r = a * (kTwoPi / TZ_ANGLE_FULL_TURN);
    f32 s, c;
    tzSinCos(&s, &c, static_cast<u16>(a));
    ASSERT_NEAR(std::sin(r), s, 7e-7) << "angle " << a;
    ASSERT_NEAR(std::cos(r), c, 7e-7) << "angle " << a;
  }
}

// ---- tangent, arc cosine, arc tangent ----------------------------------------------

TEST(Tan, IsTheLibraryTangentOfTheFloatRadians) {
  EXPECT_SAME_FLOAT(0.0f, tzTan(0));
  EXPECT_SAME_FLOAT(1.0f, tzTan(0x2000));
  for (u32 a : {0x0100u, 0x1555u, 0x3000u, 0x9000u, 0xF000u}) {
    SCOPED_TRACE(a);
    const f32 r = static_cast<f32>(a) * TZ_ANGLE_TO_RADIANS;
    EXPECT_SAME_FLOAT(static_cast<f32>(std::tan(static_cast<f64>(r))), tzTan(static_cast<u16>(a)));
  }
}

TEST(ACos, CoarseFitValues) {
  struct Case { f32 x; u16 angle; };
  const Case cases[] = {
      {1.0f, 65513},    // 23 units below zero, wrapped
      {0.0f, 16465},
      {-1.0f, 32791},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(c.angle, tzACos(c.x));
  }
}

TEST(ACos, FollowsTheArcCosineAcrossTheRange) {
  // The fit is coarsest next to +-1; elsewhere it keeps within a few dozen units.
  for (int i = -95; i <= 95; ++i) {
    const f32 x = static_cast<f32>(i) / 100.0f;
    const f64 expected = std::acos(static_cast<f64>(x)) * (TZ_ANGLE_FULL_TURN / kTwoPi);
    EXPECT_NEAR(expected, tzACos(x), 90.0) << "x " << x;
  }
}

TEST(ATan2f, Edges) {
  struct Case { f32 y, x, radians; };
  const Case cases[] = {
      {1.0f, 0.0f, TZ_HALF_PI},
      {-1.0f, 0.0f, TZ_THREE_HALF_PI},
      {0.0f, 0.0f, TZ_THREE_HALF_PI},
      {1.0f, 1e-05f, TZ_HALF_PI},            // |x| at the threshold still counts as vertical
      {0.0f, 1.0f, 0.0f},
      {0.0f, -1.0f, TZ_PI},
      {1.0f, 1.0f, 0.7859168f},
      {-1.0f, 1.0f, 5.4972687f},
      {1.0f, -1.0f, TZ_PI - 0.7859168f},     // second quadrant: pi - a
      {-1.0f, -1.0f, TZ_PI + 0.7859168f},    // third quadrant: pi + a
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(y " << c.y << ", x " << c.x << ")");
    EXPECT_SAME_FLOAT(c.radians, tzATan2f(c.y, c.x));
  }
}

TEST(ATan2f, SteepAndShallowPiecesAgreeWithTheTrueAngle) {
  // The eight linear pieces keep within 0.001 radians all round the circle.
  for (u32 a = 0; a < TZ_ANGLE_FULL_TURN; a += 13) {
    const f64 r = a * (kTwoPi / TZ_ANGLE_FULL_TURN);
    const f32 y = static_cast<f32>(std::sin(r)), x = static_cast<f32>(std::cos(r));
    if (std::fabs(x) <= 1e-05f) continue;
    f64 diff = std::fabs(tzATan2f(y, x) - r);
    if (diff > kTwoPi / 2) diff = kTwoPi - diff;
    ASSERT_LT(diff, 0.001) << "angle " << a;
  }
}

TEST(ATan2f, EveryPieceFollowsItsLine) {
  // The eight pieces, digit for digit: the arc tangent of t in [i/8, (i+1)/8) is B[i] + t M[i].
  const f32 intercept[8] = {0.0f, 0.004072621f, 0.017899968f, 0.044740546f,
                            0.08447378f, 0.13470893f, 0.1921033f, 0.2533715f};
  const f32 slope[8] = {0.9974133f, 0.96498936f, 0.9103361f, 0.8390155f,
                        0.75961363f, 0.67921436f, 0.60263115f, 0.5325453f};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const f32 t = (static_cast<f32>(i) + 0.5f) / 8.0f;   // exact in float, so y / x = t
    EXPECT_SAME_FLOAT(intercept[i] + t * slope[i], tzATan2f(t, 1.0f));
  }
  // Steeper than 45 degrees the line of 1/t is mirrored about pi/4; powers of
  // two keep 1 / (1 / t) exact.
  for (const f32 t : {0.0625f, 0.25f, 0.5f}) {
    SCOPED_TRACE(t);
    const int i = static_cast<int>(8.0f * t);
    EXPECT_SAME_FLOAT(TZ_HALF_PI - (intercept[i] + t * slope[i]), tzATan2f(1.0f, t));
  }
}

TEST(ATan2f, NotANumberStaysInsideTheTable) {
  EXPECT_TRUE(std::isnan(tzATan2f(kNaN, 1.0f)));
  EXPECT_TRUE(std::isnan(tzATan2f(kInf, kInf)));
}

// ---- square roots ----------------------------------------------------------------

TEST(Sqrt, PartEdges) {
  EXPECT_NEAR(2.0f, tzSqrt(4.0f, /*precise=*/false), 2.0f * 0.002f);
  EXPECT_FLOAT_EQ(2.0f, tzSqrt(4.0f, /*precise=*/true));
  EXPECT_EQ(0x7FFFFFFFu, Bits(tzSqrt(-1.0f, true)));
  EXPECT_EQ(0x7FFFFFFFu, Bits(tzSqrt(-1.0f, false)));
  EXPECT_TRUE(std::isnan(tzSqrt(kNaN, true)));
  EXPECT_SAME_FLOAT(0.0f, tzSqrt(0.0f, true));
  EXPECT_SAME_FLOAT(-0.0f, tzSqrt(-0.0f, true));   // zero of either sign is returned as it is
  EXPECT_EQ(kInf, tzSqrt(kInf, true));
}

TEST(Sqrt, AccurateOverTheFloatRange) {
  for (f32 x = 1e-40f; x < 1e38f; x *= 1.03f) {
    const f64 exact = std::sqrt(static_cast<f64>(x));
    ASSERT_NEAR(1.0, tzSqrt(x, false) / exact, 2e-7) << "x " << x;
    ASSERT_NEAR(1.0, tzSqrt(x, true) / exact, 1.2e-7) << "x " << x;
  }
}

TEST(RecipSqrt, Edges) {
  EXPECT_EQ(kInf, tzRecipSqrt(0.0f));
  EXPECT_EQ(kInf, tzRecipSqrt(-0.0f));
  EXPECT_TRUE(std::isnan(tzRecipSqrt(-1.0f)));
  EXPECT_TRUE(std::isnan(tzRecipSqrt(kNaN)));
  EXPECT_SAME_FLOAT(0.0f, tzRecipSqrt(kInf));
  EXPECT_FLOAT_EQ(0.5f, tzRecipSqrt(4.0f));
  EXPECT_SAME_FLOAT(tzRecipSqrt(2.0f, false), tzRecipSqrt(2.0f, true));   // the flag changes nothing
}

TEST(RecipSqrt, AccurateDownToTheSmallestDenormal) {
  // The single-precision steps must not overflow on y^2 for tiny inputs.
  for (f32 x : {1.4e-45f, 1e-44f, 1e-40f, 1e-30f, 1.0f, 3.0f, 1e20f, 3e38f}) {
    const f64 exact = 1.0 / std::sqrt(static_cast<f64>(x));
    EXPECT_NEAR(1.0, tzRecipSqrt(x) / exact, 2e-7) << "x " << x;
  }
}

TEST(RecipSqrtEstimate, WithinTheRequiredErrorAndRepeatable) {
  // Any estimate within 1/32 is allowed; ours keeps 12 fraction bits.
  for (f32 x = 1e-44f; x < 1e38f; x *= 1.7f) {
    const f64 exact = 1.0 / std::sqrt(static_cast<f64>(x));
    const f32 estimate = tzRecipSqrtEstimate(x);
    ASSERT_LE(std::fabs(estimate - exact) / exact, 1.0 / 4096.0) << "x " << x;
    ASSERT_EQ(0u, Bits(estimate) & 0x7FFu) << "x " << x;
  }
  EXPECT_EQ(0x3F350000u, Bits(tzRecipSqrtEstimate(2.0f)));
}

// The estimate is defined as 1/sqrt(x) rounded once in double and once to
// float, cut to its kept bits; it must give exactly those bits for every
// mantissa of both exponent parities and, scaled, at every exponent, the
// denormals included.
TEST(RecipSqrtEstimate, GivesTheDefinitionsBitsForEveryMantissa) {
  const auto definition = [](f32 x) {
    return Bits(static_cast<f32>(1.0 / std::sqrt(static_cast<f64>(x)))) & ~0x7FFu;
  };
  size_t wrong = 0;
  for (u32 parity = 0; parity < 2; ++parity) {
    for (u32 mantissa = 0; mantissa < (1u << 23); ++mantissa) {
      const f32 x = std::bit_cast<f32>(((127u + parity) << 23) | mantissa);
      if (Bits(tzRecipSqrtEstimate(x)) != definition(x) && ++wrong < 5)
        ADD_FAILURE() << "x " << std::hexfloat << x;
    }
  }
  EXPECT_EQ(wrong, 0u);
  // Every exponent, normal and denormal, over a spread of mantissas.
  for (u32 biased = 0; biased < 255; ++biased) {
    for (u32 m = 0; m < (1u << 23); m += 4099u) {
      const u32 bits = (biased << 23) | m;
      if (bits == 0) continue;
      const f32 x = std::bit_cast<f32>(bits);
      ASSERT_EQ(Bits(tzRecipSqrtEstimate(x)), definition(x)) << "x " << std::hexfloat << x;
    }
    const f32 last = std::bit_cast<f32>((biased << 23) | 0x7FFFFFu);
    ASSERT_EQ(Bits(tzRecipSqrtEstimate(last)), definition(last)) << "x " << std::hexfloat << last;
  }
}

// ---- Bezier ----------------------------------------------------------------------

TEST(Bezier, Values) {
  const f32 cubic[] = {0.0f, 1.0f, 2.0f, 3.0f};
  const f32 line[] = {2.0f, 6.0f};
  const f32 single[] = {7.0f};
  struct Case { const f32* p; int n; f32 t; f32 value; };
  const Case cases[] = {
      {cubic, 3, 0.5f, 1.5f},
      {cubic, 3, 1.0f, 3.0f},   // the curve's end, taken directly
      {cubic, 3, 0.0f, 0.0f},
      {line, 1, 0.25f, 3.0f},
      {single, 0, 0.3f, 7.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << ", t " << c.t);
    EXPECT_FLOAT_EQ(c.value, tzBezier(c.p, c.n, c.t));
  }
}

TEST(Bezier, HighDegreeKeepsItsBinomials) {
  // The Bernstein weights sum to 1; degree 20 would overflow 32-bit factorials.
  const std::vector<f32> ones(21, 1.0f);
  EXPECT_NEAR(1.0f, tzBezier(ones.data(), 20, 0.3f), 1e-5f);
}

TEST(Bezier, NegativeDegreeIsRefused) {
  const f32 p[] = {5.0f};
  f32 value = 1.0f;
  const std::string report = mathtest::CaptureReport([&] { value = tzBezier(p, -1, 0.5f); });
  EXPECT_EQ(0.0f, value);
  EXPECT_NE(std::string::npos, report.find("tzBezier")) << report;
}

}  // namespace
