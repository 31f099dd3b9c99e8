// Fuzz target: the world object file reader over arbitrary files, then a
// frame of the world: light sets, frustum, culling and drawing of whatever
// the file made.  The input is copied to a 32-byte boundary (where a whole
// file read puts it).  The objects may name the one model made at start-up,
// "fuzz/box".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxmodel.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "fuzz/fuzz_graphics.h"
#include "global/src/world/world.h"
#include "engine/global/src/core/strings.h"
#include "engine/lunabox/src/glplat/glxmeshwriter.h"

namespace {

class FuzzWorld : public World {
public:
  FuzzWorld() : World("fuzz") {}
  eTerrain GetTerrainType(const tzVector3&) override { return T_Grass; }
  bool DoLoad() override { return true; }
  bool DoInitialize() override { return true; }
};

void SetUpOnce() {
  if (!fuzzgraphics::StartOnce(fuzzgraphics::Drawing::kMatricesAndViews)) return;
  glInventory.Create();
  // One triangle, in resource memory, filed under the name the objects use.
  glSetDefaultState(true);
  const eGLStream streams[] = {GLStream_Position};
  GLMeshWriter writer;
  if (!writer.Begin(3, GLP_TriList, 1, streams, /*resource=*/true)) std::abort();
  writer.Vertex(tzVector3{-1.0f, 0.0f, 0.0f});
  writer.Vertex(tzVector3{1.0f, 0.0f, 0.0f});
  writer.Vertex(tzVector3{0.0f, 0.0f, 1.0f});
  if (!writer.End()) std::abort();
  glModel* model = writer.GetModel();
  model->id = tzStringLowerHash("fuzz/box");
  if (glInventory.AddModel(model->id, model) != 1) std::abort();
  // A camera at the side of the pitch for the frustum.
  tzMatrix4 view, projection;
  glMatrixLookAt(view, tzVector3{0.0f, -20.0f, 10.0f}, tzVector3{0.0f, 0.0f, 0.0f}, tzVector3{0.0f, 0.0f, 1.0f});
  glMatrixPerspective(projection, 0.7f, 1.25f, 0.25f, 1024.0f);
  const u32 v = glAllocMatrix(), p = glAllocMatrix();
  glSetMatrix(v, view);
  glSetMatrix(p, projection);
  glViewSetViewMatrix(GLV_Unshadowed, v);
  glViewSetProjectionMatrix(GLV_Unshadowed, p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size > 0x100000u) return 0;
  // Exactly sized on a 32-byte boundary, so a read past the input is caught.
  void* block = std::aligned_alloc(32, (size + 31) / 32 * 32 + 32);
  if (block == nullptr) std::abort();
  if (size > 0) std::memcpy(block, data, size);
  // The world's permanent light set lives in resource memory, which the game
  // gives back when the match ends: so does every input here.
  const u64 mark = glResourceMark();
  {
    FuzzWorld world;
    if (world.LoadObjectDataFromMemory(block, static_cast<u32>(size), "fuzz.wld")) {
      world.Render();
      world.GetShadowLight(tzVector3{0.0f, 0.0f, 0.0f}, 1e10f);
      gl_ViewReset();
    }
  }
  glResourceRelease(mark);
  std::free(block);
  glplatFrameAllocNextFrame();
  glplatFrameAllocNextFrame();
  return 0;
}
