// The match's textures made at run time.
#include "global/src/gamerender/runtimetexture.h"

#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/os/os.h"

bool CreateClearedTexture(u32 handle, u16 width, u16 height, u16 levels) {
  PlatTexture* texture = glx_CreatePlatTexture();
  if (texture == nullptr) {
    OSReport("CreateClearedTexture: no resource memory for texture 0x%08X\n", handle);
    return false;
  }
  // The tiled image comes zeroed: every block of the compressed format then
  // draws black until a bundle's texels replace it.
  texture->Create(width, height, ZKTex_CMPR, levels, /*keepLinear=*/false, /*mainHeap=*/false);
  if (texture->m_pTiled == nullptr) {
    OSReport("CreateClearedTexture: no image for texture 0x%08X (%ux%u, %u levels)\n", handle, width, height, levels);
    return false;
  }
  texture->Prepare();
  return glx_AddTex(handle, texture);
}

bool IsTextureRegistered(u32 handle) {
  return glx_GetTex(handle, /*reportMissing=*/false, /*allowGrid=*/false) != nullptr;
}
