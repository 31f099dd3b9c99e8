// Drawable objects: the models the stadium world places, with the transform
// and the flags the world, the cameras, the ball and the power-ups read and
// write.
//
// Interim: the base only; its kinds (models, skinned, transform-animated and
// shadow models) and their drawing come with the match rendering.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/quaternion.h"
#include "engine/global/src/math/vector.h"

class World;
class DrawableModel;

// ---- constants -------------------------------------------------------------------

// Object flags (m_uObjectFlags).
constexpr u32 DRAWABLE_FLAG_VISIBLE = 0x1u;

// ---- the base ------------------------------------------------------------------------

class DrawableObject {
public:
  // The box around the model: corners and their difference.
  struct AABBDimensions {
    tzVector3 mMin;
    tzVector3 mMax;
    tzVector3 mDim;
  };

  // Identity transform, opaque, visible; the matrix counts as up to date and is
  // the creator's to supply (or it sets the transform and clears the flag).
  DrawableObject();
  virtual ~DrawableObject() = default;

  // A new object of the same kind sharing the model, or null.
  virtual DrawableObject* Clone() const { return nullptr; }
  virtual void Draw() = 0;
  virtual bool IsDrawableModel() const { return false; }
  virtual DrawableModel* AsDrawableModel() { return nullptr; }
  // All zero for an object without a model.
  virtual void GetAABBDimensions(AABBDimensions& out) const;

  // The world transform, rebuilt from scale, orientation and translation when
  // it is stale.
  const tzMatrix4& GetWorldMatrix() const;

  // A cache of the transform below: rebuilt by readers, so kept mutable.
  mutable tzMatrix4 m_worldMatrix;
  mutable u8 m_worldMatrixUpToDate;
  tzQuaternion m_orientation;
  tzVector3 m_translation;
  f32 m_scale;
  f32 m_translucency;            // 0 invisible to 1 opaque
  u32 m_uHashID = 0;
  u32 m_uRenderLayer = 0;
  u32 m_uObjectCreationFlags;
  tzVector3 m_v3Offset = {};
  World* m_pWorldContext;
  u32 m_uObjectFlags;
  f32 m_fBoundingRadius = 0.0f;
};
