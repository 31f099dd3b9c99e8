// Binary angles and their trigonometry.
#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/global/src/math/scalar.h"

// Converts radians and degrees to 16-bit binary angles, 65536 units to the turn, and computes the
// trigonometric functions on them. Angles wrap simply by being narrowed to u16. tzTan uses the
// library; the other functions fold their input into a small range, evaluate a polynomial or a
// table there and undo the fold by sign or offset. The asserts pin the conversion constants to
// exact float bits, so an edit that shifts one fails to compile.
static_assert(std::bit_cast<u32>(TZ_ANGLE_TO_RADIANS) == 0x38C90FDBu);
static_assert(std::bit_cast<u32>(TZ_RADIANS_TO_ANGLE) == 0x4622F983u);
static_assert(std::bit_cast<u32>(TZ_PI) == 0x40490FDBu);
static_assert(std::bit_cast<u32>(TZ_TWO_PI) == 0x40C90FDBu);
static_assert(std::bit_cast<u32>(TZ_HALF_PI) == 0x3FC90FDBu);
static_assert(std::bit_cast<u32>(TZ_DEGREES_TO_RADIANS) == 0x3C8EFA35u);

namespace {

// Taylor coefficients of the sine, each rounded to float; the last is taken as
// a product so that tzSin stays free of division.
constexpr f32 kSinC3 = -1.0f / 6.0f;
constexpr f32 kSinC5 = 1.0f / 120.0f;
constexpr f32 kSinC7 = -1.0f / 5040.0f;
constexpr f32 kSinC9 = 1.0f / 362880.0f;

// Octant reduction of tzSinCos.
constexpr f32 kFourOverPi = 1.2732395f;
constexpr f32 kQuarterPi = 0.7853982f;
constexpr f32 kSinCosS3 = -0.16666657f;
constexpr f32 kSinCosS5 = 0.008332208f;
constexpr f32 kSinCosS7 = 0.00019516895f;
// Not quite 1, so tzSinCos gives 0.9999998 as the cosine of angle 0.
constexpr f32 kSinCosC0 = 0.9999998f;
constexpr f32 kSinCosC2 = -0.49999395f;
constexpr f32 kSinCosC4 = 0.04163633f;
constexpr f32 kSinCosC6 = 0.0013400711f;
constexpr f32 kHalfRoot2 = 0.70710677f;

// Fit of the arc cosine over t = 1 - |x|.
constexpr f32 kACosP1 = 2.0002916f;
constexpr f32 kACosP2 = 0.16391061f;
constexpr f32 kACosP3 = 0.047654245f;
constexpr f32 kACosP4 = 0.005516444f;
constexpr f32 kACosP5 = 0.015098966f;
constexpr f32 kACosP0 = 7.239284e-06f;
constexpr f32 kACosMinTwoT = 1e-05f;

// Arc tangent over [0, 1] in eight linear pieces: intercepts and slopes.
constexpr int kATanPieces = 8;
// Piece i covers u from i/8 to (i+1)/8: u = 0.3 picks piece 2 and gives 0.0179 + 0.3 * 0.9103 =
// 0.291.
constexpr f32 kATanIntercept[kATanPieces] = {
    0.0f,        0.004072621f, 0.017899968f, 0.044740546f,
    0.08447378f, 0.13470893f,  0.1921033f,   0.2533715f,
};
constexpr f32 kATanSlope[kATanPieces] = {
    0.9974133f,  0.96498936f, 0.9103361f,  0.8390155f,
    0.75961363f, 0.67921436f, 0.60263115f, 0.5325453f,
};
constexpr f32 kATanVerticalX = 1e-05f;

// The arc tangent's piece for u in [0, 1]; not a number falls into piece 0
// rather than off the table.
s32 ATanPiece(f32 u) { return std::clamp(tzTruncateToInt(8.0f * u), 0, kATanPieces - 1); }

}  // namespace

u16 tzRadiansToAngle(f32 radians) {
  // The narrowing is the wrap: -1 radian truncates to -10430 and becomes 65536 - 10430 = 55106.
  return static_cast<u16>(static_cast<u32>(tzTruncateToInt(radians * TZ_RADIANS_TO_ANGLE)));
}

u16 tzDegreesToAngle(f32 degrees) {
  const f64 scaled = 65536.0 * f64(degrees);
  // The comparison is negated so that not-a-number also returns 0; the bound keeps the cast to s64
  // in range.
  if (!(std::fabs(scaled) < 9.0e18)) return 0;
  return u16(u64(s64(scaled) / 360));
}

f32 tzSin(u16 angle) {
  f32 x = tzAngleToRadians(angle);
  f32 sign = 1.0f;
  if (x >= TZ_THREE_HALF_PI) {
    x = x - TZ_TWO_PI;
  } else if (x >= TZ_HALF_PI) {
    // sin(x) = -sin(x - pi) brings the middle half turn into -pi/2 to pi/2, where the short series
    // is still accurate.
    x = x - TZ_PI;
    sign = -1.0f;
  }
  const f32 x2 = x * x;
  const f32 poly = 1.0f + x2 * (kSinC3 + x2 * (kSinC5 + x2 * (kSinC7 + x2 * kSinC9)));
  return sign * x * poly;
}

void tzSinCos(f32* pSin, f32* pCos, u16 angle) {
  const f32 x = tzAngleToRadians(angle);
  const s32 k = static_cast<s32>(x * kFourOverPi);
  const s32 octant = k & 7;
  // r is the angle past the start of the octant. For 0x7000 (157.5 degrees) k is 3 and r is 22.5
  // degrees, so case 3 gives a sine of 0.7071 * (0.9239 - 0.3827) = 0.3827.
  const f32 r = x - static_cast<f32>(k) * kQuarterPi;
  const f32 r2 = r * r;
  const f32 s = r * (1.0f + r2 * (kSinCosS3 + r2 * (kSinCosS5 - kSinCosS7 * r2)));
  const f32 c = kSinCosC0 + r2 * (kSinCosC2 + r2 * (kSinCosC4 - kSinCosC6 * r2));
  f32 sine = 0.0f;
  f32 cosine = 0.0f;
  switch (octant) {
    case 0: sine = s;                        cosine = c;                         break;
    case 1: sine = kHalfRoot2 * (s + c);     cosine = kHalfRoot2 * (c - s);      break;
    case 2: sine = c;                        cosine = -s;                        break;
    case 3: sine = kHalfRoot2 * (c - s);     cosine = -(kHalfRoot2 * (c + s));   break;
    case 4: sine = -s;                       cosine = -c;                        break;
    case 5: sine = -(kHalfRoot2 * (s + c));  cosine = -(kHalfRoot2 * (c - s));   break;
    case 6: sine = -c;                       cosine = s;                         break;
    default: sine = kHalfRoot2 * (s - c);    cosine = kHalfRoot2 * (c + s);      break;
  }
  *pSin = sine;
  *pCos = cosine;
}

f32 tzTan(u16 angle) {
  return static_cast<f32>(std::tan(static_cast<f64>(tzAngleToRadians(angle))));
}

u16 tzACos(f32 x) {
  const f32 t = 1.0f - std::fabs(x);
  const f32 p = t * (kACosP1 + t * (kACosP2 + t * (kACosP3 + t * (kACosP4 + t * kACosP5)))) - kACosP0;
  const f32 twoT = 2.0f * t;
  // p is close to 2t, so dividing by the root of 2t leaves about sqrt(2t), the arc cosine near 1.
  // The floor avoids the reciprocal root of zero when |x| is 1. For x = 0.5, v is about 1.048, or
  // 60 degrees.
  f32 v = p * tzRecipSqrt(twoT > kACosMinTwoT ? twoT : kACosMinTwoT);
  if (x < 0.0f) v = TZ_PI - v;
  return tzRadiansToAngle(v);
}

f32 tzATan2f(f32 y, f32 x) {
  // Keeps a zero x out of the division below; y = 0 takes the second value here.
  if (std::fabs(x) <= kATanVerticalX) return y > 0.0f ? TZ_HALF_PI : TZ_THREE_HALF_PI;

  const f32 t = std::fabs(y / x);
  f32 a;
  if (t > 1.0f) {
    const f32 u = 1.0f / t;
    const s32 i = ATanPiece(u);
    // atan(t) = pi/2 - atan(1/t) keeps the table's argument within 0 to 1.
    a = TZ_HALF_PI - (kATanIntercept[i] + u * kATanSlope[i]);
  } else {
    const s32 i = ATanPiece(t);
    a = kATanIntercept[i] + t * kATanSlope[i];
  }

  if (y >= 0.0f) return x >= 0.0f ? a : TZ_PI - a;
  return x < 0.0f ? TZ_PI + a : TZ_TWO_PI - a;
}
