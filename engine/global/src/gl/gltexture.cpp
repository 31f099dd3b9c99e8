// GL textures: the GL core's side, forwarded to the platform.
#include "engine/global/src/gl/gltexture.h"

#include "engine/lunabox/src/glplat/glxtexture.h"

// Each function hands its arguments unchanged to its platform counterpart and returns that answer;
// the size and bit-depth queries take no handle, so they describe whichever texture an earlier
// glTextureLoad made current.
bool glTextureLoad(u32 handle) { return glplatTextureLoad(handle); }

bool glTextureAdd(u32 handle, const void* data, u32 size) { return glplatTextureAdd(handle, data, size); }

bool glTextureReplace(u32 handle, const void* data, u32 size) { return glplatTextureReplace(handle, data, size); }

u32 glTextureGetWidth() { return glplatTextureGetWidth(); }

u32 glTextureGetHeight() { return glplatTextureGetHeight(); }

u32 glTextureGetNumBits(int channel) { return glplatTextureGetNumBits(channel); }
