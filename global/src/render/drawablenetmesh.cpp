// The goal nets' records: their arrays, grabbing, blending, the invisible
// planes and their release; the jolt of their replay records.
#include "global/src/render/drawablenetmesh.h"

#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/matrix.h"
#include "global/src/ai/field.h"
#include "global/src/ai/net.h"
#include "global/src/physics/netmesh.h"
#include "global/src/render/renderunit.h"

namespace ReplayDetail {

// This pair lets the header's Replay template work with only a forward declaration of NetMesh.
// Reading the member and calling JoltNet both need the full type, which is included here.
f32 NetMeshJolt(const NetMesh& net) { return net.mJolt; }

void JoltNetMesh(NetMesh& net, f32 jolt) { net.JoltNet(jolt); }

}  // namespace ReplayDetail

// These arrays are indexed by Net(), so the records of both snapshots of one net point at the same
// memory. FirstUseInitialise fills a slot once and Release empties it.
shortVector2* DrawableNetMesh::spTexcoord[DRAWABLE_NET_MESH_NUM_NETS] = {};
u16* DrawableNetMesh::spTriIndices[DRAWABLE_NET_MESH_NUM_NETS] = {};
u8* DrawableNetMesh::spColour[DRAWABLE_NET_MESH_NUM_NETS] = {};
#if !TZ_RELEASE
glModel* DrawableNetMesh::spModel[DRAWABLE_NET_MESH_NUM_NETS] = {};
bool DrawableNetMesh::sbUseMeshWriter = true;
#endif
bool DrawableNetMesh::sbStaticInitialized[DRAWABLE_NET_MESH_NUM_NETS] = {};
bool DrawableNetMesh::sbRenderAnimatedNetMesh = true;
bool DrawableNetMesh::sbUseCheckerTexture = false;
s32 DrawableNetMesh::siInvisiblePlaneAlpha = 0;

namespace {

template <typename T>
T* AllocArray(int count, const char* category) {
  // The count is tested while still signed: cast to u32, a count of -1 would ask for 4294967295
  // elements. Callers get null for an empty array.
  if (count <= 0) return nullptr;
  return static_cast<T*>(TZ_MALLOC(static_cast<u32>(count) * sizeof(T), alignof(T), false, category));
}

}  // namespace

DrawableNetMesh::DrawableNetMesh(int netIndex) : miNetIndex(netIndex) {}

DrawableNetMesh::~DrawableNetMesh() {
  if (mpPosition != nullptr) tzFree(mpPosition);
  mpPosition = nullptr;
}

void DrawableNetMesh::FirstUseInitialise(int numVertices, int numTriIndices) {
  mNumVertices = numVertices;
  mNumTriIndices = numTriIndices;
  mpPosition = AllocArray<tzVector3>(mNumVertices, "Rendering/NetMesh/Vertex Positions");
  const int net = Net();
  // Only the first record of a net allocates the shared arrays; later records find the flag set
  // and add just their own positions.
  if (!sbStaticInitialized[net]) {
    spTriIndices[net] = AllocArray<u16>(mNumTriIndices, "Rendering/NetMesh/Triangle Indices");
    spTexcoord[net] = AllocArray<shortVector2>(mNumVertices, "Rendering/NetMesh/Vertex Texture Coords");
    spColour[net] = AllocArray<u8>(mNumVertices * 4, "Rendering/NetMesh/Vertex Colours");
    // Four 0xFF bytes per vertex make opaque white. Grab never writes this array, so the fill is
    // what the permanent model draws with.
    if (spColour[net] != nullptr) std::memset(spColour[net], 0xFF, static_cast<std::size_t>(mNumVertices) * 4);
#if !TZ_RELEASE
    // Made after the shared arrays and mpPosition, because the model stores their addresses rather
    // than copies.
    spModel[net] = MakePermanentModel(spTriIndices[net], spTexcoord[net]);
#endif
    sbStaticInitialized[net] = true;
  }
  mbInitialized = true;
  mJolt = 0.0f;
}

void DrawableNetMesh::Grab(NetMesh* pNetMesh) {
  mpNetMesh = pNetMesh;
  // The pointer is kept even when the net is not ready, so Replay can already read and set its
  // jolt.
  if (pNetMesh == nullptr || !pNetMesh->mbInitialized) return;
  if (!mbInitialized) FirstUseInitialise(pNetMesh->m_NumParticles, pNetMesh->m_NumTriStripIndices);
  const int net = Net();
  // A net whose counts changed since this record took its arrays is copied
  // only as far as the arrays reach.
  const int indices = pNetMesh->m_NumTriStripIndices < mNumTriIndices ? pNetMesh->m_NumTriStripIndices : mNumTriIndices;
  // With arrays taken for 100 indices and a net that now has 120, the first 100 are copied. The
  // target is shared, so the other records of this net see the new strip too.
  if (spTriIndices[net] != nullptr && pNetMesh->m_TriStripIndices != nullptr && indices > 0)
    std::memcpy(spTriIndices[net], pNetMesh->m_TriStripIndices, static_cast<std::size_t>(indices) * sizeof(u16));
  const int particles = pNetMesh->m_NumParticles < mNumVertices ? pNetMesh->m_NumParticles : mNumVertices;
  for (int i = 0; i < particles; ++i) {
    mpPosition[i] = pNetMesh->m_v3Position[i];
    if (spTexcoord[net] != nullptr && pNetMesh->m_v2TextureCoords != nullptr)
      spTexcoord[net][i] = pNetMesh->m_v2TextureCoords[i];
  }
}

void DrawableNetMesh::Blend(f32 w, const DrawableNetMesh& a, const DrawableNetMesh& b) {
  if (!a.mbInitialized || !b.mbInitialized) return;
  if (!mbInitialized) FirstUseInitialise(a.mNumVertices, a.mNumTriIndices);
  // The smallest of the three counts bounds the loop, since each record sized its positions by the
  // counts it first saw. With 80, 100 and 90 vertices, 80 are blended.
  int n = mNumVertices;
  if (a.mNumVertices < n) n = a.mNumVertices;
  if (b.mNumVertices < n) n = b.mNumVertices;
  // With w = 0.25, an x of 2 in a and 6 in b gives 0.75 * 2 + 0.25 * 6 = 3. A weight of 0 gives a
  // and a weight of 1 gives b.
  const f32 v = 1.0f - w;
  for (int i = 0; i < n; ++i) {
    const tzVector3& p = a.mpPosition[i];
    const tzVector3& q = b.mpPosition[i];
    mpPosition[i].Set(v * p.x + w * q.x, v * p.y + w * q.y, v * p.z + w * q.z);
  }
}

void DrawableNetMesh::SetNetState(bool checker) {
  glSetDefaultState(true);
  // The net is a single sheet, so it must stay visible from both sides.
  glSetRasterState(GLS_Culling, GLC_None);
  glSetRasterState(GLS_AlphaBlend, GLB_Standard);
  glSetRasterState(GLS_AlphaTest, GLA_Greater);
  glSetRasterState(GLS_DepthTest, 1);
  // Depth is tested but not written: nearer geometry hides the net, while the net's transparent
  // holes leave no depth behind.
  glSetRasterState(GLS_DepthWrite, 0);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetCurrentTexture(checker ? CheckerTexture : NetMesh::sNetTextureHandle, GLTT_Diffuse);
  glSetCurrentProgram(UnlitProgram);
}

void DrawableNetMesh::RenderInvisiblePlanes() {
  const f32 x = cField::GetGoalLineX(1);
  const f32 h = cNet::m_fNetHeight;
  const f32 w = cNet::m_fNetWidth;
  glSetDefaultState(true);
  glSetRasterState(GLS_DepthWrite, 1);
  glSetRasterState(GLS_AlphaBlend, GLB_Standard);
  glSetRasterState(GLS_Culling, GLC_None);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetCurrentTexture(WhiteTexture, GLTT_Diffuse);
  glSetTextureState(GLTS_DiffuseWrap, GLTM_WrapWrap);
  glSetCurrentTextureState(glHandleizeTextureState());

  // With the goal line at x = 50 the centres are 49.95, 50.05, -50.05 and -49.95, one pair around
  // each goal line.
  const f32 centres[4] = {x - NET_INVISIBLE_PLANE_OFFSET, x + NET_INVISIBLE_PLANE_OFFSET,
                          -x - NET_INVISIBLE_PLANE_OFFSET, NET_INVISIBLE_PLANE_OFFSET - x};
  // Clamping comes before the narrowing cast; without it 300 would wrap to 44 and -1 to 255.
  const u8 alpha = static_cast<u8>(siInvisiblePlaneAlpha < 0 ? 0 : siInvisiblePlaneAlpha > 255 ? 255 : siInvisiblePlaneAlpha);
  for (f32 cx : centres) {
    tzMatrix4 placement;
    // A quarter turn in radians about Y stands the rectangle upright across the x axis. Its centre
    // is raised by half the net height, so it reaches from the ground to h.
    tzMakeRotationMatrixY(placement, 1.5708f);
    placement.SetTranslation(tzVector3{cx, 0.0f, h * 0.5f});
    glQuad3 quad;
    quad.SetupRotatedRectangle(h, w, placement, false, false);
    quad.SetColour(255, 255, 0, alpha);
    quad.Attach(GLV_InvisiblePlane, 0, /*defaultProgram=*/true);
  }
  glSetDefaultState(true);
}

void DrawableNetMesh::Release(DrawableNetMesh* record) {
  if (record == nullptr) return;
  if (record->mbInitialized && record->mpPosition != nullptr) {
    tzFree(record->mpPosition);
    // The pointer is cleared because the delete below runs the destructor, which would otherwise
    // free the positions a second time.
    record->mpPosition = nullptr;
  }
  const int net = record->Net();
  // The first record released frees the net's arrays and clears the flag; the next record of the
  // same net then skips this block.
  if (sbStaticInitialized[net]) {
    if (spTexcoord[net] != nullptr) tzFree(spTexcoord[net]);
    if (spTriIndices[net] != nullptr) tzFree(spTriIndices[net]);
    if (spColour[net] != nullptr) tzFree(spColour[net]);
    spTexcoord[net] = nullptr;
    spTriIndices[net] = nullptr;
    spColour[net] = nullptr;
#if !TZ_RELEASE
    // The permanent model lives in graphics resource memory.
    spModel[net] = nullptr;
#endif
    sbStaticInitialized[net] = false;
  }
  record->mbInitialized = false;
  delete record;
}
