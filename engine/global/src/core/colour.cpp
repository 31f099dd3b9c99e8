// Colour conversion.
#include "engine/global/src/core/colour.h"

#include <cmath>

namespace {

// Float to 32-bit integer, truncating toward zero, the way the console's
// conversion instruction did it: out-of-range values saturate and a NaN gives
// the most negative value.  A plain cast would be undefined for those.
s32 TruncateToS32(f32 value) {
  if (std::isnan(value)) return INT32_MIN;
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value < -2147483648.0f) return INT32_MIN;
  return static_cast<s32>(value);
}

}  // namespace

void ConvertColour(tzColour& out, const tzFloatColour& in) {
  for (int i = 0; i < TZ_COLOUR_NUM_CHANNELS; ++i) {
    out.c[i] = static_cast<u8>(static_cast<u32>(TruncateToS32(in.c[i] * TZ_COLOUR_FLOAT_SCALE)) & 0xFFu);
  }
}
