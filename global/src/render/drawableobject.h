// Drawable objects: the models the stadium world places, with the transform
// and the flags the world, the cameras, the ball and the power-ups read and
// write, and the four kinds the world makes (models, skinned models,
// transform-animated models, shadow-volume models).
//
// Interim: a model draws itself unlit (no light sets, specular, fog or Fresnel
// blocks, no planar shadow, no crowd or big-screen textures); skinned,
// transform-animated and shadow-volume models draw nothing, because no world
// object gets an animation controller and shadow volumes are off.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/quaternion.h"
#include "engine/global/src/math/vector.h"

class World;
class DrawableModel;
class GLShadowVolume;
class WorldAnimController;
class SkinnedAnimController;

// ---- constants -------------------------------------------------------------------

// Object flags (m_uObjectFlags).
constexpr u32 DRAWABLE_FLAG_VISIBLE = 0x1u;       // drawn by the world's render pass
constexpr u32 DRAWABLE_FLAG_DYNAMIC = 0x4u;       // skinned, texture-matrix, clones, geometry-file objects
constexpr u32 DRAWABLE_FLAG_CAMERA_SPACE = 0x8u;  // drawn in GLV_CameraSpace
constexpr u32 DRAWABLE_FLAG_NO_CULL = 0x10u;      // never culled by the frustum test
constexpr u32 DRAWABLE_FLAG_PARTICLES = 0x40u;    // drawn in GLV_Particles
constexpr u32 DRAWABLE_FLAG_NOT_DRAWN = 0x80u;    // passed over by the world's render pass

// Creation flags (m_uObjectCreationFlags), from the world object data.
constexpr u32 eOC_SHADOW_ONLY = 0x1u;
constexpr u32 eOC_SKINNED = 0x2u;
constexpr u32 eOC_UNSHADOWED = 0x4u;
constexpr u32 eOC_SHINY = 0x8u;
constexpr u32 eOC_ENV_SHINY = 0x10u;
constexpr u32 eOC_TM_ANIMATED = 0x20u;
constexpr u32 eOC_NO_LIGHT = 0x80u;
constexpr u32 eOC_SKYBOX = 0x100u;
constexpr u32 eOC_FADE_OCCLUDING = 0x1000u;
constexpr u32 eOC_HIDE_SIDE_CAMERA = 0x2000u;
constexpr u32 eOC_HIDE_END_CAMERA = 0x4000u;
constexpr u32 eOC_BIG_SCREEN = 0x4000u;
constexpr u32 eOC_CROWD = 0x8000u;
constexpr u32 eOC_NO_FOG = 0x80000u;
// Any of these makes the translucency count.
constexpr u32 eOC_TRANSLUCENCY_FLAGS = eOC_FADE_OCCLUDING | eOC_HIDE_SIDE_CAMERA | eOC_HIDE_END_CAMERA;

// The programs the models are drawn with.
constexpr const char* DRAWABLE_UNLIT_PROGRAM = "3d unlit";

// ---- switches ----------------------------------------------------------------------

// Development switches of the model drawing (tweak rows, all on).
extern bool g_bEnableDrawableModel;
extern bool g_bEnableDrawableTMModel;
extern bool g_bEnableDrawableSkinModel;
extern bool g_bDrawObjectsWithPlanarShadows;
// Shadow volumes are drawn (off).
extern bool g_bShadowVolumes;

// ---- the base ------------------------------------------------------------------------

class DrawableObject {
public:
  // The box around the model: corners and their difference.
  struct AABBDimensions {
    tzVector3 mMin;
    tzVector3 mMax;
    tzVector3 mDim;
  };

  // The draw hook: given the prepared model, the view and the layer (both of
  // which it may change), the model to draw or null to draw nothing.
  typedef glModel* (*DrawCallback)(glModel* model, eGLView& view, u32& layer);

  // Identity transform, opaque, visible; the matrix counts as up to date and is
  // the creator's to supply (or it sets the transform and clears the flag).
  DrawableObject();
  // Releases nothing: models, shadow volumes and controllers belong to the
  // graphics inventory and the world.
  virtual ~DrawableObject() = default;

  // A new object of the same kind sharing the model, or null.
  virtual DrawableObject* Clone() const { return nullptr; }
  virtual void Draw() = 0;
  virtual void DrawPlanarShadow() {}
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
  u8 m_bRenderPlanarShadow = 0;
  DrawCallback m_CB = nullptr;
};

// ---- the kinds -------------------------------------------------------------------------

// A static (or vertex-animated) model.
class DrawableModel : public DrawableObject {
public:
  DrawableModel(glModel* model, GLShadowVolume* shadowVolume, bool vertexAnimated);

  DrawableObject* Clone() const override;
  // The model at the world matrix.
  void Draw() override;
  bool IsDrawableModel() const override { return true; }
  DrawableModel* AsDrawableModel() override { return this; }
  // The model-space bounds over every drawn vertex of every packet.
  void GetAABBDimensions(AABBDimensions& out) const override;

  // Submits this frame's copy of the model at the matrix.
  void DrawModel(const tzMatrix4& world);
  // The view the object goes to by its flags (camera space, skybox, particles,
  // unshadowed or shadowed).
  eGLView ChooseView() const;

  glModel* m_pModel;
  GLShadowVolume* m_pShadowVolume;   // found by the world; not drawn here
  u8 m_bVertexAnimated;
};

// A model placed by a matrix of its animation controller's pose.
class DrawableTmModel : public DrawableModel {
public:
  DrawableTmModel(glModel* model, GLShadowVolume* shadowVolume, WorldAnimController* controller);

  DrawableObject* Clone() const override;
  // Marks the object dynamic; nothing is drawn without a controller.
  void Draw() override;

  WorldAnimController* m_pAnimController;
  u32 m_uAnimBoneIndex = 0;
};

// A skinned model posed by its controller.
class DrawableSkinModel : public DrawableObject {
public:
  DrawableSkinModel(glModel* model, GLShadowVolume* shadowVolume, SkinnedAnimController* controller);

  // Nothing is drawn without a controller.
  void Draw() override;

  glModel* m_pModel;
  GLShadowVolume* m_pShadowVolume;
  SkinnedAnimController* m_pAnimController;
};

// A shadow-volume model, drawn only while shadow volumes are on.
class DrawableShadow : public DrawableObject {
public:
  explicit DrawableShadow(glModel* model);

  void Draw() override;

  glModel* m_pModel;
};
