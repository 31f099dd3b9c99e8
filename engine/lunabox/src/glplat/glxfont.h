// The graphics platform's half of the GL debug font: the font texture made
// from a pixel table compiled into the program.  glplatCreateFont is a GL-core
// hook bound at link time (the platform seam, glplat.h).
#pragma once

#include "engine/global/src/core/types.h"

// Called by the GL debug font's start-up: a one-level RGB5A3 texture of
// width x height made from the table's 16-bit texels (rows top first), tiled,
// prepared and registered under the handle at the current level.  False,
// reported, when the size does not make a texture or the handle is taken.
bool glplatCreateFont(u32 width, u32 height, const u16* pixels, u32 handle);
