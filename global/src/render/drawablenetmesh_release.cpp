// The goal nets drawn in the release program: always through the mesh
// writer, darkened with the world, and only the struck goal's net during
// the super shot.
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxmeshwriter.h"
#include "global/src/gamerender/shoottoscoremeter.h"
#include "global/src/physics/netmesh.h"
#include "global/src/render/drawablenetmesh.h"
#include "global/src/world/world.h"

// Expands the shared strip into a writer model using this record's positions, then adds the
// invisible planes. An early return, whether for a switch, the wrong net or a failed write, skips
// the planes as well. During the hyper strike only net 0 or net 1 passes, as the world's flag
// selects.
void DrawableNetMesh::Render() {
  if (!sbRenderAnimatedNetMesh || !mbInitialized || !NetMesh::s_bAnimatedNetMeshEnabled) return;
  if (World::sbIsHyperShootToScoreRenderingEnabled) {
    const int shown = World::sbShowPositiveXNetDuringHyperStrike ? 0 : 1;
    if (miNetIndex != shown) return;
  }
  const int net = Net();
  SetNetState(sbUseCheckerTexture);
  const eGLStream kinds[3] = {GLStream_Position, GLStream_Colour, GLStream_Diffuse};
  // A darkening of 0.25 gives 255 * 0.75 = 191.25, cut to 191. Alpha stays 255, so darkening never
  // makes the net more transparent.
  const u8 c = static_cast<u8>(255.0f * (1.0f - WorldDarkening::Instance()->mPos));
  tzColour colour;
  colour.Set(c, c, c, 255);
  GLMeshWriter writer;
  if (writer.Begin(mNumTriIndices, GLP_TriStrip, 3, kinds, /*resource=*/false)) {
    for (int i = 0; i < mNumTriIndices; ++i) {
      const u16 v = spTriIndices[net][i];
      writer.Texcoord(spTexcoord[net][v].x, spTexcoord[net][v].y);
      writer.Colour(colour);
      writer.Vertex(mpPosition[v]);
    }
  }
  const bool ended = writer.GetModel() != nullptr && writer.End();
  glSetDefaultState(true);
  if (!ended) return;
  glViewAttachModel(GLV_UnsortedPerspective, writer.GetModel());
  RenderInvisiblePlanes();
}
