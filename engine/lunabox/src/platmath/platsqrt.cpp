// Square roots from the reciprocal-square-root estimate and Newton steps.
#include <bit>
#include <cmath>
#include <limits>

#include "engine/global/src/math/scalar.h"
#include "engine/lunabox/src/platmath/platmath.h"

namespace {

constexpr u32 kNotANumberBits = 0x7FFFFFFFu;
constexpr u32 kEstimateDroppedBits = (1u << (23 - TZ_RSQRT_ESTIMATE_FRACTION_BITS)) - 1u;
constexpr int kPreciseExtraSteps = 2;
constexpr int kRecipSqrtSteps = 3;

f32 NotANumber() { return std::bit_cast<f32>(kNotANumberBits); }

// One Newton step towards 1/sqrt(x), in double or in float.  x y is formed
// before the second y so that tiny x cannot overflow y^2.
f64 NewtonStep(f64 x, f64 y) { return 0.5 * y * (3.0 - x * y * y); }
f32 NewtonStep(f32 x, f32 y) { return 0.5f * y * (3.0f - x * y * y); }

}  // namespace

f32 tzRecipSqrtEstimate(f32 x) {
  // The exact value in double is correctly rounded on every host, and 1/sqrt of
  // any positive float lies well inside the float range, denormals included.
  const f32 exact = static_cast<f32>(1.0 / std::sqrt(static_cast<f64>(x)));
  return std::bit_cast<f32>(std::bit_cast<u32>(exact) & ~kEstimateDroppedBits);
}

f32 tzSqrt(f32 x, bool precise) {
  if (std::isnan(x) || x < 0.0f) return NotANumber();
  if (x == 0.0f) return x;
  if (std::isinf(x)) return x;   // the estimate of infinity is 0, whose step would be 0 x inf

  const f64 xd = static_cast<f64>(x);
  f64 y = static_cast<f64>(tzRecipSqrtEstimate(x));
  y = NewtonStep(xd, y);
  if (precise) {
    for (int i = 0; i < kPreciseExtraSteps; ++i) y = NewtonStep(xd, y);
  }
  return static_cast<f32>(xd * y);
}

f32 tzRecipSqrt(f32 x, bool flag) {
  if (std::isnan(x) || x < 0.0f) return NotANumber();
  if (x == 0.0f) return std::numeric_limits<f32>::infinity();
  if (std::isinf(x)) return 0.0f;

  f32 y = tzRecipSqrtEstimate(x);
  for (int i = 0; i < kRecipSqrtSteps; ++i) y = NewtonStep(x, y);
  return y;
}
