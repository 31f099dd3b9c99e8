// Drawable objects (interim: the base only).
#include "global/src/render/drawableobject.h"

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
