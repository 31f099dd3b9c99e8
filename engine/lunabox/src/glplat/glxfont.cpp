// The debug font's texture: a linear table of 16-bit texels tiled into the
// graphics processor's layout and registered like any other texture.
#include "engine/lunabox/src/glplat/glxfont.h"

#include <cstring>

#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/os/os.h"

bool glplatCreateFont(u32 width, u32 height, const u16* pixels, u32 handle) {
  if (pixels == nullptr || width == 0 || height == 0 || width > 0xFFFFu || height > 0xFFFFu) {
    OSReport("glplatCreateFont: refused a %ux%u font texture from %p\n", width, height,
             static_cast<const void*>(pixels));
    return false;
  }
  PlatTexture* texture = glx_CreatePlatTexture();
  texture->Create(static_cast<u16>(width), static_cast<u16>(height), ZKTex_RGB5A3, 1, /*keepLinear=*/true,
                  /*mainHeap=*/false);
  // Create has said why when it refused the shape.
  if (texture->m_pLinear == nullptr || texture->m_pTiled == nullptr) return false;
  std::memcpy(texture->m_pLinear, pixels, static_cast<size_t>(width) * height * sizeof(u16));
  texture->Swizzle(/*freeLinear=*/true);
  texture->Prepare();
  return glx_AddTex(handle, texture);
}
