// Colour conversion.
#include "engine/global/src/core/colour.h"

#include "engine/global/src/math/scalar.h"

void ConvertColour(tzColour& out, const tzFloatColour& in) {
  for (int i = 0; i < TZ_COLOUR_NUM_CHANNELS; ++i) {
    // The unsigned cast and mask wrap negatives too: -1.0 scales to -255, stored as 1.
    out.c[i] = static_cast<u8>(static_cast<u32>(tzTruncateToInt(in.c[i] * TZ_COLOUR_FLOAT_SCALE)) & 0xFFu);
  }
}
