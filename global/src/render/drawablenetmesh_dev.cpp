// The goal nets drawn in the development program: through the mesh writer
// every frame, or through the net's permanent model with this record's
// positions patched into a frame copy.
#include <cstring>
#include <new>

#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "engine/lunabox/src/glplat/glxmeshwriter.h"
#include "global/src/physics/netmesh.h"
#include "global/src/render/drawablenetmesh.h"

namespace {

// The permanent model's pieces, laid out in one zeroed resource block.
struct PermanentNet {
  // Model, packet and streams share one allocation, so the pointers linking them stay valid
  // exactly as long as the block does.
  glModel model;
  glModelPacket packet;
  glModelStream streams[3];
};

}  // namespace

glModel* DrawableNetMesh::MakePermanentModel(const u16* triIndices, const shortVector2* texcoords) {
  void* memory = glResourceAlloc(sizeof(PermanentNet), GLM_Header);
  if (memory == nullptr) return nullptr;
  std::memset(memory, 0, sizeof(PermanentNet));
  PermanentNet* net = new (memory) PermanentNet{};
  // The last value is the stride in bytes: three floats for a position, four colour bytes, two
  // 16-bit texture coordinates. The position address belongs to the record that built the model,
  // which is why Render replaces it.
  net->streams[0] = {mpPosition, static_cast<u8>(GLStream_Position), 12};
  net->streams[1] = {spColour[Net()], static_cast<u8>(GLStream_Colour), 4};
  net->streams[2] = {const_cast<shortVector2*>(texcoords), static_cast<u8>(GLStream_Diffuse), 4};

  glModelPacket& packet = net->packet;
  packet.indexBuffer = reinterpret_cast<uintptr_t>(triIndices);
  // This counts strip indices, not distinct vertices: the strip is drawn by walking the index
  // list.
  packet.numVertices = static_cast<u16>(mNumTriIndices);
  packet.primType = GLP_TriStrip;
  packet.numStreams = 3;
  packet.streams = net->streams;
  // The state is made current only so that glStateSave can capture it in the packet; the defaults
  // are put back afterwards. The identity matrix fits because the positions are drawn as they
  // stand.
  SetNetState(/*checker=*/false);
  glStateSave(packet.state);
  packet.state.matrix = glGetIdentityMatrix();
  glSetDefaultState(true);

  net->model.numPackets = 1;
  net->model.id = 0xFFFFFFFFu;
  net->model.packets = &net->packet;
  return &net->model;
}

void DrawableNetMesh::Render() {
  if (!sbRenderAnimatedNetMesh || !mbInitialized || !NetMesh::s_bAnimatedNetMeshEnabled) return;
  const int net = Net();
  if (sbUseMeshWriter) {
    SetNetState(sbUseCheckerTexture);
    const eGLStream kinds[3] = {GLStream_Position, GLStream_Colour, GLStream_Diffuse};
    GLMeshWriter writer;
    if (writer.Begin(mNumTriIndices, GLP_TriStrip, 3, kinds, /*resource=*/false)) {
      tzColour white;
      white.Set(255, 255, 255, 255);
      for (int i = 0; i < mNumTriIndices; ++i) {
        // The strip is expanded: a vertex named by several indices is written once for each, so
        // the writer gets mNumTriIndices vertices and no index list.
        const u16 v = spTriIndices[net][i];
        writer.Texcoord(spTexcoord[net][v].x, spTexcoord[net][v].y);
        writer.Colour(white);
        writer.Vertex(mpPosition[v]);
      }
    }
    // End is called only when the writer has a model. The default state is restored before the
    // early return, so a failed write does not leave the net's state current.
    const bool ended = writer.GetModel() != nullptr && writer.End();
    glSetDefaultState(true);
    if (!ended) return;
    glViewAttachModel(GLV_UnsortedPerspective, writer.GetModel());
  } else {
    glModel* permanent = spModel[net];
    if (permanent == nullptr) return;
    glModelPacket& packet = permanent->packets[0];
    // The first draw turns the raw indices into a display list and stores it in the permanent
    // model, so later frames skip the conversion.
    if (!dlIsDisplayList(packet.indexBuffer)) packet.indexBuffer = dlMakeDisplayList(&packet, /*persistent=*/true);
    glModel* copy = glModelDup(permanent, /*dupUserData=*/false);
    if (copy == nullptr) return;
    // Only the frame copy is redirected to this record's positions, as the permanent model serves
    // every record of the net.
    for (u32 s = 0; s < copy->packets[0].numStreams; ++s) {
      if (copy->packets[0].streams[s].id == GLStream_Position) copy->packets[0].streams[s].address = mpPosition;
    }
    glViewAttachModel(GLV_Unshadowed, copy);
  }
  RenderInvisiblePlanes();
}
