// The release program's planar shadow of a model copy, with the co-planar
// reference quad laid under each object's shadow.
//
// There is no second co-planar view among the 33: the shadows asked for in
// it are drawn in GLV_CoPlanar, their reference quads at the second plane's
// height.
#include <cfloat>

#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "global/src/render/drawableobject.h"
#include "global/src/render/planarshadow.h"
#include "global/src/render/planarshadow_internal.h"
#include "global/src/render/renderunit.h"

bool g_bCoPlanarPerObject = true;
bool g_bCoPlanarIgnoreIdentity = false;
bool g_bCoPlanarReferenceVis = false;
f32 sfCoPlanar0Z = 0.0416667f;

namespace {

constexpr u8 kReferenceGrey = 170;
// Objects whose boxes are kept; beyond them a box is measured each time.
constexpr int kKeptBoxes = 64;

struct KeptBox {
  const void* id;
  u32 modelID;
  DrawableObject::AABBDimensions box;
};
KeptBox s_Boxes[kKeptBoxes];
int s_NumBoxes = 0;

// The model's box, measured once per drawing object (and model).
DrawableObject::AABBDimensions BoxOf(const glModel* model, const void* id) {
  for (int i = 0; i < s_NumBoxes; ++i)
    if (s_Boxes[i].id == id && s_Boxes[i].modelID == model->id) return s_Boxes[i].box;
  DrawableObject::AABBDimensions box;
  GetModelAABBDimensions(model, box);
  if (s_NumBoxes < kKeptBoxes) s_Boxes[s_NumBoxes++] = KeptBox{id, model->id, box};
  return box;
}

// The quad under the box's corners as the shadow matrix throws them, at the
// height, invisible unless the reference is to be seen.
void DrawReference(const DrawableObject::AABBDimensions& box, const tzMatrix4& shadow, f32 height, eGLView view) {
  f32 minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
  for (int corner = 0; corner < 8; ++corner) {
    const tzVector3 p{(corner & 1) != 0 ? box.mMax.x : box.mMin.x, (corner & 2) != 0 ? box.mMax.y : box.mMin.y,
                      (corner & 4) != 0 ? box.mMax.z : box.mMin.z};
    tzVector3 q;
    tzMultPosVectorMatrix(q, p, shadow);
    if (q.x < minX) minX = q.x;
    if (q.y < minY) minY = q.y;
    if (q.x > maxX) maxX = q.x;
    if (q.y > maxY) maxY = q.y;
  }
  glStateBundle saved;
  glStateSave(saved);
  glSetDefaultState(true);
  glSetRasterState(GLS_DepthTest, 0);
  glSetRasterState(GLS_DepthWrite, 0);
  glSetRasterState(GLS_Culling, g_bCoPlanarReferenceVis ? GLC_Back : GLC_All);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetCurrentTexture(WhiteTexture, GLTT_Diffuse);
  glQuad3 quad;
  quad.pos[0] = tzVector3{minX, minY, height};
  quad.pos[1] = tzVector3{maxX, minY, height};
  quad.pos[2] = tzVector3{maxX, maxY, height};
  quad.pos[3] = tzVector3{minX, maxY, height};
  for (tzVector2& uv : quad.uv) uv = tzVector2{0.0f, 0.0f};
  quad.SetColour(kReferenceGrey, kReferenceGrey, kReferenceGrey, 255);
  quad.Attach(view, 0, /*defaultProgram=*/true);
  glStateRestore(saved);
}

}  // namespace

void DrawableModel::DrawPlanarShadow(glModel* model, const tzMatrix4& matrix, float opacity, bool absolute,
                                     bool packetsOnly, bool coPlanar0, const void* id) {
  if (!g_bDrawPlanarShadows || model == nullptr) return;
  tzMatrix4 projection;
  if (!planarshadow::ShadowProjection(projection)) return;
  const eGLView view = GLV_CoPlanar;
  if (g_bCoPlanarPerObject && model->numPackets > 0) {
    const tzVector3& at = matrix.GetTranslation();
    if (g_bCoPlanarIgnoreIdentity && at.x == 0.0f && at.y == 0.0f && at.z == 0.0f) return;
    tzMatrix4 base = matrix;
    if (!absolute) tzMultMatrices(base, matrix, planarshadow::OwnMatrix(model->packets[0]));
    DrawReference(BoxOf(model, id), planarshadow::ShadowMatrix(base, projection), coPlanar0 ? sfCoPlanar0Z : sfCoPlanarZ,
                  view);
  }
  void* block = planarshadow::OpacityBlock(opacity);
  for (u32 i = 0; i < model->numPackets; ++i) {
    glModelPacket& packet = model->packets[i];
    tzMatrix4 base = matrix;
    if (!absolute) {
      if (packetsOnly)
        base = planarshadow::OwnMatrix(packet);
      else
        tzMultMatrices(base, matrix, planarshadow::OwnMatrix(packet));
    }
    planarshadow::PreparePacket(packet, planarshadow::ShadowMatrix(base, projection), block);
  }
  glViewAttachModel(view, model);
}
