// The match's textures made at run time, whose texels the crowd's picture
// strips and the big screen's clips replace in place.
#pragma once

#include "engine/global/src/core/types.h"

// ---- the textures ------------------------------------------------------------------------

// A compressed (CMPR) texture of the size and levels, its texels zero, in the
// graphics resource memory of the current level and registered there under
// the handle.  False, reported, when it cannot be made or registered.
bool CreateClearedTexture(u32 handle, u16 width, u16 height, u16 levels);

// Whether a texture of the handle is registered (the match that made it has
// not been torn down).
bool IsTextureRegistered(u32 handle);
