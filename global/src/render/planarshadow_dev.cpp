// The development program's planar shadow of a model copy.
#include "engine/global/src/gl/glview.h"
#include "global/src/render/drawableobject.h"
#include "global/src/render/planarshadow.h"
#include "global/src/render/planarshadow_internal.h"

// Turns a copied model into its flat shadow: one projection and one opacity block serve the whole
// copy, and each packet gets its own shadow matrix before the copy goes to the co-planar view.
void DrawableModel::DrawPlanarShadow(glModel* model, const tzMatrix4& matrix, float opacity, bool absolute) {
  if (!g_bDrawPlanarShadows || model == nullptr) return;
  tzMatrix4 projection;
  if (!planarshadow::ShadowProjection(projection)) return;
  void* block = planarshadow::OpacityBlock(opacity);
  for (u32 i = 0; i < model->numPackets; ++i) {
    glModelPacket& packet = model->packets[i];
    tzMatrix4 base = matrix;
    // The packet's own matrix is read here, before PreparePacket replaces it.
    if (!absolute) tzMultMatrices(base, matrix, planarshadow::OwnMatrix(packet));
    planarshadow::PreparePacket(packet, planarshadow::ShadowMatrix(base, projection), block);
  }
  glViewAttachModel(GLV_CoPlanar, model);
}
