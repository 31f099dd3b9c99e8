// Colours: the 8-bit colour the drawing code hands to the graphics layer, the
// float colour the tools and effects compute in, and the conversion between them.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants ---------------------------------------------------------------------

// Channel indices, the same for both colour types.
enum eCOLOUR_CHANNEL {
  TZ_COLOUR_RED = 0,
  TZ_COLOUR_GREEN = 1,
  TZ_COLOUR_BLUE = 2,
  TZ_COLOUR_ALPHA = 3,
  TZ_COLOUR_NUM_CHANNELS = 4
};

// A float channel of 1.0 maps to this byte.
constexpr f32 TZ_COLOUR_FLOAT_SCALE = 255.0f;

// ---- colour types -------------------------------------------------------------------

// Four bytes: red, green, blue, alpha.
struct tzColour {
  u8 c[TZ_COLOUR_NUM_CHANNELS];

  // Stores the four channels.
  void Set(u8 r, u8 g, u8 b, u8 a) {
    c[TZ_COLOUR_RED] = r;
    c[TZ_COLOUR_GREEN] = g;
    c[TZ_COLOUR_BLUE] = b;
    c[TZ_COLOUR_ALPHA] = a;
  }
};
static_assert(sizeof(tzColour) == 4, "tzColour is four bytes, as the graphics layer reads it");

// Four floats: red, green, blue, alpha, nominally 0 to 1.
struct tzFloatColour {
  f32 c[TZ_COLOUR_NUM_CHANNELS];
};

// ---- conversion ---------------------------------------------------------------------

// Each channel of out = in's channel x 255, truncated toward zero, low 8 bits
// kept.  Not clamped: 1.0 gives 255, 0.5 gives 127, and values outside 0 to 1
// wrap modulo 256.
void ConvertColour(tzColour& out, const tzFloatColour& in);
