// Scalar maths: pi, 16-bit binary angles, radians and degrees and the
// conversions between them, the trigonometry of binary angles, truncation of
// floats to integers, square roots from the processor's estimate, and the
// one-dimensional Bezier evaluator.
//
// Speed mattered more than the last bits: sine and cosine are polynomials, the
// arc tangent is piecewise linear and the arc cosine a fitted polynomial.  The
// game's facings and directions are built on these exact results, so every
// constant below is part of the behaviour, not a tuning value.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

// A binary angle is an unsigned 16-bit fraction of a turn.
constexpr u32 TZ_ANGLE_FULL_TURN    = 0x10000u;
constexpr u16 TZ_ANGLE_QUARTER_TURN = 0x4000u;
constexpr u16 TZ_ANGLE_HALF_TURN    = 0x8000u;

// The floats nearest to 2pi / 65536 (bits 0x38C90FDB) and 65536 / 2pi (bits 0x4622F983).
constexpr f32 TZ_ANGLE_TO_RADIANS = 9.58738e-05f;
constexpr f32 TZ_RADIANS_TO_ANGLE = 10430.378f;

constexpr f32 TZ_PI          = 3.1415927f;
constexpr f32 TZ_TWO_PI      = 6.2831855f;
constexpr f32 TZ_HALF_PI     = 1.5707964f;
constexpr f32 TZ_THREE_HALF_PI = 4.712389f;

// Degrees to radians and back as factors, each rounded once to float.
constexpr f32 TZ_DEGREES_TO_RADIANS = TZ_PI / 180.0f;
constexpr f32 TZ_RADIANS_TO_DEGREES = 180.0f / TZ_PI;

// ---- clamping ---------------------------------------------------------------------

// v held within [lo, hi]: lo when below it, hi when above it (a NaN passes
// through unchanged).
constexpr f32 tzClamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr f32 tzClamp01(f32 v) { return tzClamp(v, 0.0f, 1.0f); }

// ---- truncation to an integer ----------------------------------------------------

// The console's float-to-integer conversion: toward zero, beyond the 32-bit
// range the nearest bound, and not a number the most negative integer.  Takes
// f32 and f64 alike: every f32 is exactly an f64, and the bounds are exact in
// both, so a float gives what the single-precision conversion gave.  Inline,
// so that the core's colour conversion uses it without linking the maths.
constexpr s32 tzTruncateToInt(f64 value) {
  if (value != value) return INT32_MIN;
  if (value >= 2147483648.0) return INT32_MAX;
  if (value < -2147483648.0) return INT32_MIN;
  return static_cast<s32>(value);
}

// The same, except that not a number gives 0.  For numbers read from text,
// where not a number means that none was there (the effects files, the
// lexical casts), and for the counts, frames and table indices the effects
// compute from such numbers, where the most negative integer would point far
// outside a table.
constexpr s32 tzTruncateToIntOrZero(f64 value) { return value != value ? 0 : tzTruncateToInt(value); }

// ---- angle conversion ------------------------------------------------------------

// The angle in radians, 0 up to (not including) 2pi.
inline f32 tzAngleToRadians(u16 angle) { return static_cast<f32>(angle) * TZ_ANGLE_TO_RADIANS; }

// Every caller that turns radians into a binary angle does it this way: the
// product truncated toward zero (tzTruncateToInt), low 16 bits kept, so
// negative radians wrap to the equivalent angle and not a number gives angle 0.
u16 tzRadiansToAngle(f32 radians);

// Degrees as a binary angle: 65536 x degrees in double precision truncated,
// divided by 360 toward zero, low 16 bits kept.  Wide, so an effect's quad
// that has spun through many turns keeps turning; beyond +-9e18 (and for not a
// number) angle 0.
u16 tzDegreesToAngle(f32 degrees);

// Degrees in radians as pi x degrees / 180, rounded at each step: the effects'
// conversion, which can differ in the last bit from degrees x
// TZ_DEGREES_TO_RADIANS; each caller keeps the one its pictures were made with.
inline f32 tzDegreesToRadians(f32 degrees) { return TZ_PI * degrees / 180.0f; }

// ---- trigonometry of binary angles -----------------------------------------------

// Sine by the Taylor polynomial through x^9 on [-pi/2, pi/2): 1.0000036 at a
// quarter turn, negative zero at a half turn.
f32 tzSin(u16 angle);

// Cosine as the sine a quarter turn further on.
inline f32 tzCos(u16 angle) { return tzSin(static_cast<u16>(angle + TZ_ANGLE_QUARTER_TURN)); }

// Sine and cosine together by octant reduction.  Can differ from tzSin and
// tzCos in the last bits for the same angle; callers stay with the one they use.
void tzSinCos(f32* pSin, f32* pCos, u16 angle);

// Tangent, by the double-precision library tangent rounded to float.
f32 tzTan(u16 angle);

// Arc cosine as a binary angle, by a coarse fit meant for [-1, 1]: 65513 for 1
// (23 units below zero, wrapped), 16465 for 0 and 32791 for -1.
u16 tzACos(f32 x);

// The angle of the point (x, y) in radians, 0 up to 2pi, piecewise linear.
// For |x| <= 1e-5 it gives pi/2 when y > 0 and 3pi/2 otherwise, (0, 0) included.
f32 tzATan2f(f32 y, f32 x);

// ---- square roots ----------------------------------------------------------------

// Square root from the reciprocal-square-root estimate and one double-precision
// Newton step (three when precise).  Negative input and not-a-number give not a
// number; zero of either sign is returned as it is; +infinity gives +infinity.
f32 tzSqrt(f32 x, bool precise = false);

// 1/sqrt(x) from the estimate and three single-precision Newton steps; the flag
// is accepted and has no effect.  0 gives +infinity, negative input and
// not-a-number give not a number, +infinity gives 0.
f32 tzRecipSqrt(f32 x, bool flag = false);

// ---- curves ----------------------------------------------------------------------

// One-dimensional Bezier curve of degree n over the n + 1 values p[0..n] at t;
// t exactly 1 returns p[n].  A negative degree is refused with a report and 0.
f32 tzBezier(const f32* p, int n, f32 t);
