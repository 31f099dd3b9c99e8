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

// The estimate by its definition.  The exact value in double is correctly
// rounded on every host, and 1/sqrt of any positive float lies well inside the
// float range, denormals included.
f32 ExactEstimate(f32 x) {
  const f32 exact = static_cast<f32>(1.0 / std::sqrt(static_cast<f64>(x)));
  return std::bit_cast<f32>(std::bit_cast<u32>(exact) & ~kEstimateDroppedBits);
}

// The estimate of a normal float from a table, without the square root and
// the division (the quaternion blends of every pose ask for it per node and
// step).  Every rounding step of the definition commutes with a factor 4^k on
// x, which divides the result by 2^k, so the estimate depends only on the
// mantissa and the exponent's parity.  Over a cell of the mantissas that share
// their top kCellBits bits it falls by at most one step of its kept bits: a
// cell holds the estimate of its first mantissa, as the bits above the dropped
// ones less those of 0.5, and the first offset in the cell from which it is
// one step lower (kNoStep: none).  A cell that would need more is marked to
// use the definition.
constexpr int kMantissaBits = 23;
constexpr int kCellBits = TZ_RSQRT_ESTIMATE_FRACTION_BITS;
constexpr u32 kCellSize = 1u << (kMantissaBits - kCellBits);
constexpr u32 kKeptBase = 126u << TZ_RSQRT_ESTIMATE_FRACTION_BITS;   // 0.5's bits above the dropped ones
constexpr u16 kNoStep = static_cast<u16>(kCellSize);
constexpr u16 kUseDefinition = 0xFFFFu;

struct EstimateCell {
  u16 kept;
  u16 stepAt;
};

// x in [1, 4): the exponent's parity, the mantissa.
f32 CellInput(u32 parity, u32 mantissa) { return std::bit_cast<f32>(((127u + parity) << kMantissaBits) | mantissa); }
u32 KeptBits(f32 estimate) { return std::bit_cast<u32>(estimate) >> (kMantissaBits - TZ_RSQRT_ESTIMATE_FRACTION_BITS); }

// The cells, filled before main (and earlier still should a static
// initialiser elsewhere take a root first), so that no thread ever sees them
// being filled and a root costs no guard of a function-local static.
EstimateCell gEstimateCells[2u << kCellBits];
bool gEstimateCellsFilled = false;

[[gnu::noinline, gnu::cold]] void FillEstimateCells() {
  for (u32 parity = 0; parity < 2; ++parity) {
    for (u32 c = 0; c < (1u << kCellBits); ++c) {
      EstimateCell& cell = gEstimateCells[(parity << kCellBits) | c];
      const u32 first = c * kCellSize;
      const u32 high = KeptBits(ExactEstimate(CellInput(parity, first)));
      const u32 low = KeptBits(ExactEstimate(CellInput(parity, first + kCellSize - 1)));
      cell.kept = static_cast<u16>(high - kKeptBase);
      if (low == high) {
        cell.stepAt = kNoStep;
        continue;
      }
      if (low + 1 != high) {
        cell.stepAt = kUseDefinition;
        continue;
      }
      // The estimate falls with the mantissa: the first offset past the step.
      u32 below = 0, above = kCellSize - 1;
      while (above - below > 1) {
        const u32 mid = (below + above) / 2;
        if (KeptBits(ExactEstimate(CellInput(parity, first + mid))) == high) below = mid;
        else above = mid;
      }
      cell.stepAt = static_cast<u16>(above);
    }
  }
  gEstimateCellsFilled = true;
}

[[gnu::always_inline]] inline const EstimateCell* EstimateCells() {
  if (!gEstimateCellsFilled) [[unlikely]] FillEstimateCells();
  return gEstimateCells;
}

// Fills the cells during static initialisation, while only one thread runs.
const bool gEstimateCellsFilledEarly = (EstimateCells(), true);

// tzRecipSqrtEstimate, inlined where the roots are taken.
[[gnu::always_inline]] inline f32 Estimate(f32 x) {
  const u32 bits = std::bit_cast<u32>(x);
  const u32 biased = bits >> kMantissaBits;
  if (biased == 0) return ExactEstimate(x);   // denormals
  const u32 parity = (biased - 127u) & 1u;
  const u32 mantissa = bits & ((1u << kMantissaBits) - 1u);
  const EstimateCell cell = EstimateCells()[(parity << kCellBits) | (mantissa >> (kMantissaBits - kCellBits))];
  if (cell.stepAt == kUseDefinition) return ExactEstimate(x);
  const u32 kept = kKeptBase + cell.kept - ((mantissa & (kCellSize - 1u)) >= cell.stepAt ? 1u : 0u);
  // x = m 4^k with m in [1, 4): the estimate of m divided by 2^k.
  const s32 k = (static_cast<s32>(biased) - 127 - static_cast<s32>(parity)) / 2;
  const s32 scaled = static_cast<s32>(kept << (kMantissaBits - TZ_RSQRT_ESTIMATE_FRACTION_BITS)) - k * (1 << kMantissaBits);
  return std::bit_cast<f32>(static_cast<u32>(scaled));
}

// A positive, normal, finite float: its bits less those of the smallest
// normal lie below the span of the normal exponents (the sign bit of a
// negative number lifts it far above).
constexpr u32 kSmallestNormalBits = 1u << kMantissaBits;
constexpr u32 kNormalSpan = 0x7F800000u - kSmallestNormalBits;
bool IsPositiveNormal(f32 x) { return std::bit_cast<u32>(x) - kSmallestNormalBits < kNormalSpan; }

}  // namespace

f32 tzRecipSqrtEstimate(f32 x) { return Estimate(x); }

f32 tzSqrt(f32 x, bool precise) {
  if (std::isnan(x) || x < 0.0f) return NotANumber();
  if (x == 0.0f) return x;
  if (std::isinf(x)) return x;   // the estimate of infinity is 0, whose step would be 0 x inf

  const f64 xd = static_cast<f64>(x);
  f64 y = static_cast<f64>(Estimate(x));
  y = NewtonStep(xd, y);
  if (precise) {
    for (int i = 0; i < kPreciseExtraSteps; ++i) y = NewtonStep(xd, y);
  }
  return static_cast<f32>(xd * y);
}

f32 tzRecipSqrt(f32 x, bool flag) {
  // The quaternion blends of every pose take one per node and step: the
  // common case first, with the steps written out.
  static_assert(kRecipSqrtSteps == 3, "the fast path takes three steps");
  if (IsPositiveNormal(x)) [[likely]] {
    f32 y = Estimate(x);
    y = NewtonStep(x, y);
    y = NewtonStep(x, y);
    return NewtonStep(x, y);
  }
  if (std::isnan(x) || x < 0.0f) return NotANumber();
  if (x == 0.0f) return std::numeric_limits<f32>::infinity();
  if (std::isinf(x)) return 0.0f;

  f32 y = Estimate(x);
  for (int i = 0; i < kRecipSqrtSteps; ++i) y = NewtonStep(x, y);
  return y;
}
