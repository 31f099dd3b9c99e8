// The render unit's shared handles: the named programs and textures that the
// drawables and the packet hooks use.  Handles are name hashes, so they hold
// from program start, before anything is loaded.
#pragma once

#include "engine/global/src/core/types.h"

// ---- the shared handles ---------------------------------------------------------------

// The program "3d unlit".
extern const u32 UnlitProgram;
// The texture "global/black".
extern const u32 BlackTexture;
