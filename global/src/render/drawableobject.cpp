// Drawable objects: the base, the transform rule, and the four kinds (interim:
// models draw unlit; the other kinds draw nothing).
#include "global/src/render/drawableobject.h"

#include <cstring>
#include <new>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/glu/glanim.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/lunabox/src/glplat/glxdisplaylist.h"

bool g_bEnableDrawableModel = true;
bool g_bEnableDrawableTMModel = true;
bool g_bEnableDrawableSkinModel = true;
bool g_bDrawObjectsWithPlanarShadows = true;
bool g_bShadowVolumes = false;

namespace {

// Bytes of a position stream of floats; any other stride holds three signed
// 16-bit values with 7 fractional bits.
constexpr u32 kFloatPositionStride = 12;
constexpr f32 kFixedPositionScale = 1.0f / 128.0f;

// The packet's stream of a kind, or null.
const glModelStream* FindStream(const glModelPacket& packet, u8 id) {
  for (u32 s = 0; s < packet.numStreams; ++s)
    if (packet.streams[s].id == id) return &packet.streams[s];
  return nullptr;
}

// Vertex v of a position stream.
tzVector3 ReadPosition(const glModelStream& stream, u32 v) {
  const u8* at = static_cast<const u8*>(stream.address) + std::size_t(v) * stream.stride;
  if (stream.stride == kFloatPositionStride) {
    f32 p[3];
    std::memcpy(p, at, sizeof p);
    return tzVector3{p[0], p[1], p[2]};
  }
  s16 p[3];
  std::memcpy(p, at, sizeof p);
  return tzVector3{p[0] * kFixedPositionScale, p[1] * kFixedPositionScale, p[2] * kFixedPositionScale};
}

void Extend(DrawableObject::AABBDimensions& box, const tzVector3& p, bool first) {
  if (first) {
    box.mMin = p;
    box.mMax = p;
    return;
  }
  if (p.x < box.mMin.x) box.mMin.x = p.x;
  if (p.y < box.mMin.y) box.mMin.y = p.y;
  if (p.z < box.mMin.z) box.mMin.z = p.z;
  if (p.x > box.mMax.x) box.mMax.x = p.x;
  if (p.y > box.mMax.y) box.mMax.y = p.y;
  if (p.z > box.mMax.z) box.mMax.z = p.z;
}

}  // namespace

// ---- the base ------------------------------------------------------------------------

DrawableObject::DrawableObject()
    : m_worldMatrixUpToDate(1),
      m_orientation{{{0.0f, 0.0f, 0.0f, 1.0f}}},
      m_translation{{{0.0f, 0.0f, 0.0f}}},
      m_scale(1.0f),
      m_translucency(1.0f),
      m_uObjectCreationFlags(0),
      m_pWorldContext(nullptr),
      m_uObjectFlags(DRAWABLE_FLAG_VISIBLE) {
  m_worldMatrix.SetIdentity();
}

void DrawableObject::GetAABBDimensions(AABBDimensions& out) const { out = AABBDimensions{}; }

const tzMatrix4& DrawableObject::GetWorldMatrix() const {
  if (!m_worldMatrixUpToDate) {
    // Row vectors: scale, then rotate, then translate.
    tzMatrix4 rotation;
    tzQuatToMatrix(rotation, m_orientation);
    rotation.SetTranslation(m_translation);
    tzMatrix4 scale;
    tzMakeScaleMatrix(scale, m_scale, m_scale, m_scale);
    tzMultMatrices(m_worldMatrix, scale, rotation);
    m_worldMatrixUpToDate = 1;
  }
  return m_worldMatrix;
}

// ---- models -----------------------------------------------------------------------------

DrawableModel::DrawableModel(glModel* model, GLShadowVolume* shadowVolume, bool vertexAnimated)
    : m_pModel(model), m_pShadowVolume(shadowVolume), m_bVertexAnimated(vertexAnimated ? 1 : 0) {}

DrawableObject* DrawableModel::Clone() const {
  void* block = TZ_MALLOC(sizeof(DrawableModel), alignof(DrawableModel), false, "Rendering/Drawable Model Clone");
  if (block == nullptr) return nullptr;
  DrawableModel* copy = new (block) DrawableModel(*this);
  copy->m_uObjectFlags |= DRAWABLE_FLAG_VISIBLE | DRAWABLE_FLAG_DYNAMIC;
  return copy;
}

void DrawableModel::Draw() { DrawModel(GetWorldMatrix()); }

eGLView DrawableModel::ChooseView() const {
  if ((m_uObjectFlags & DRAWABLE_FLAG_CAMERA_SPACE) != 0) return GLV_CameraSpace;
  eGLView view = GLV_Shadowed;
  if ((m_uObjectCreationFlags & eOC_UNSHADOWED) != 0) view = GLV_Unshadowed;
  if ((m_uObjectCreationFlags & eOC_SKYBOX) != 0) view = GLV_Skybox;
  if ((m_uObjectFlags & DRAWABLE_FLAG_PARTICLES) != 0) view = GLV_Particles;
  return view;
}

void DrawableModel::DrawModel(const tzMatrix4& world) {
  if (!g_bEnableDrawableModel || m_pModel == nullptr) return;
  if (m_bRenderPlanarShadow && !g_bDrawObjectsWithPlanarShadows) return;

  void* translucent = nullptr;
  if ((m_uObjectCreationFlags & eOC_TRANSLUCENCY_FLAGS) != 0) {
    if (m_translucency == 0.0f) return;
    if (m_translucency != 1.0f) {
      translucent = glUserAlloc(GLUD_Translucent, sizeof(f32), /*resource=*/false);
      if (translucent != nullptr) std::memcpy(glUserGetData(translucent), &m_translucency, sizeof(f32));
    }
  }
  eGLView view = ChooseView();

  glModel* model = nullptr;
  if (m_bVertexAnimated) {
    GLVertexAnim* anim = glInventory.GetVertexAnim(m_pModel->id);
    if (anim != nullptr) model = anim->GetModel(-1);
  } else {
    model = glModelDupNoStreams(m_pModel, /*dupUserData=*/false, /*resource=*/false);
  }
  if (model == nullptr) return;

  // One handle for every packet; a failed allocation is stored all the same.
  const u32 matrix = glAllocMatrix();
  if (matrix != GL_MATRIX_INVALID) glSetMatrix(matrix, world);
  static const u32 s_UnlitProgram = glGetProgram(DRAWABLE_UNLIT_PROGRAM);
  for (u32 i = 0; i < model->numPackets; ++i) {
    glModelPacket& packet = model->packets[i];
    packet.state.matrix = matrix;
    if (translucent != nullptr) glUserAttach(translucent, &packet, /*resource=*/false);
    packet.state.program = s_UnlitProgram;
  }
  u32 layer = m_uRenderLayer;
  if (m_CB != nullptr) {
    model = m_CB(model, view, layer);
    if (model == nullptr) return;
  }
  glViewAttachModel(view, layer, model);
  if (m_bRenderPlanarShadow) DrawPlanarShadow();
}

void DrawableModel::GetAABBDimensions(AABBDimensions& out) const {
  out = AABBDimensions{};
  if (m_pModel == nullptr) return;
  bool first = true;
  for (u32 i = 0; i < m_pModel->numPackets; ++i) {
    const glModelPacket& packet = m_pModel->packets[i];
    const glModelStream* positions = FindStream(packet, GLStream_Position);
    if (positions == nullptr && packet.numStreams > 0) positions = &packet.streams[0];
    if (positions == nullptr || positions->address == nullptr) continue;
    const u16* indices = dlGetIndices(packet.indexBuffer);
    for (u32 k = 0; k < packet.numVertices; ++k) {
      const u32 v = indices != nullptr ? indices[k] : k;
      Extend(out, ReadPosition(*positions, v), first);
      first = false;
    }
  }
  out.mDim = tzVector3{out.mMax.x - out.mMin.x, out.mMax.y - out.mMin.y, out.mMax.z - out.mMin.z};
}

// ---- transform-animated models --------------------------------------------------------------

DrawableTmModel::DrawableTmModel(glModel* model, GLShadowVolume* shadowVolume, WorldAnimController* controller)
    : DrawableModel(model, shadowVolume, false), m_pAnimController(controller) {}

DrawableObject* DrawableTmModel::Clone() const {
  void* block = TZ_MALLOC(sizeof(DrawableTmModel), alignof(DrawableTmModel), false, "Rendering/Drawable Model Clone");
  if (block == nullptr) return nullptr;
  DrawableTmModel* copy = new (block) DrawableTmModel(*this);
  copy->m_uObjectFlags |= DRAWABLE_FLAG_VISIBLE | DRAWABLE_FLAG_DYNAMIC;
  return copy;
}

void DrawableTmModel::Draw() {
  if (!g_bEnableDrawableTMModel) return;
  m_uObjectFlags |= DRAWABLE_FLAG_DYNAMIC;
  // No world object is given a controller, so the pose that would place the
  // model never exists.
  if (m_pAnimController == nullptr) return;
}

// ---- skinned models -----------------------------------------------------------------------

DrawableSkinModel::DrawableSkinModel(glModel* model, GLShadowVolume* shadowVolume, SkinnedAnimController* controller)
    : m_pModel(model), m_pShadowVolume(shadowVolume), m_pAnimController(controller) {}

void DrawableSkinModel::Draw() {
  if (!g_bEnableDrawableSkinModel || m_pAnimController == nullptr) return;
}

// ---- shadow-volume models ------------------------------------------------------------------

DrawableShadow::DrawableShadow(glModel* model) : m_pModel(model) {}

void DrawableShadow::Draw() {
  if (!g_bShadowVolumes) return;
}
