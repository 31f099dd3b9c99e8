// The release program's goal nets: the net texture's lowest detail level cut.
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/physics/netmesh.h"

namespace {
// The texture last cut and the levels it was left with: a texture named
// again by the other net or another packet is not cut twice, while a new
// texture (the stadium loaded again) is cut afresh.
const PlatTexture* s_pCutTexture = nullptr;
u16 s_CutLevels = 0;
}  // namespace

void NetMesh::SetTexture(u32 handle) {
  sNetTextureHandle = handle;
  if (!sbDontUseLowestNetTextureLOD) return;
  PlatTexture* texture = glx_GetTex(handle, false, false);
  if (texture == nullptr || texture->m_Levels < 2) return;
  if (texture == s_pCutTexture && texture->m_Levels == s_CutLevels) return;
  --texture->m_Levels;
  texture->Prepare();
  s_pCutTexture = texture;
  s_CutLevels = texture->m_Levels;
}
