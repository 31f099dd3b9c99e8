// The graphics inventory's skin meshes, built by the platform's skin
// builder.  A topic of its own, so users of the inventory that never skin do
// not link the platform's skinning.
#include "engine/global/src/glu/glinventory.h"
#include "engine/lunabox/src/glplat/glxskin.h"
#include "sdk/os/os.h"

GLSkinMesh* GLInventory::MakeSkinMesh(u32 hash) const {
  tzChunk* skin = GetSkinData(hash);
  glModel* model = GetModel(hash);
  if (skin == nullptr || model == nullptr)
    OSReport("GLInventory: skin mesh %08x has no %s\n", hash, skin == nullptr ? "skin chunk" : "model");
  return glx_MakeSkinMesh(skin, model);
}
