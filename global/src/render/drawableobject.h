// Drawable objects: the models the stadium world places, with the transform
// and the flags the world, the cameras, the ball and the power-ups read and
// write, and the four kinds the world makes (models, skinned models,
// transform-animated models, shadow-volume models).
//
// A model hands a copy of itself made for the frame (its vertex streams
// shared) to one view of the graphics layer, lit by the world's light sets or
// unlit, with its fog, translucency, specular, environment and Fresnel blocks;
// the ball model lays its blob shadow and glow first.  Planar shadows, the
// ball's blobs and their settings are in planarshadow.h.  Main thread only.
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
constexpr u32 eOC_ONE_PASS_FRESNEL = 0x100000u;   // the release program's one-pass Fresnel block
// Any of these makes the translucency count.
constexpr u32 eOC_TRANSLUCENCY_FLAGS = eOC_FADE_OCCLUDING | eOC_HIDE_SIDE_CAMERA | eOC_HIDE_END_CAMERA;

// The program the debug views draw with.
constexpr const char* DRAWABLE_UNLIT_PROGRAM = "3d unlit";

// Fresnel alpha: gloss levels are out of 63; above this share a packet keeps
// its alpha, and the exponent steps at the other two.
constexpr f32 FRESNEL_GLOSS_SCALE = 63.0f;
constexpr f32 FRESNEL_MAX_GLOSS = 0.85f;
constexpr f32 FRESNEL_EXPONENT_2_ABOVE = 0.5f;
constexpr f32 FRESNEL_EXPONENT_3_ABOVE = 0.25f;
// Normals are three signed bytes with 6 fractional bits.
constexpr f32 FRESNEL_NORMAL_SCALE = 1.0f / 64.0f;

// ---- switches ----------------------------------------------------------------------

// The model drawing's switches (development tweaks "Model", "TMModel" and
// "rSkinModel"), all on.
extern bool g_bEnableDrawableModel;
extern bool g_bModelTextureLighting;
extern bool g_bLightDynamicObjects;
extern bool g_bDrawLitObjects;
extern bool g_bDrawSpecularObjects;
extern bool g_bCalculateFresnel;
extern bool g_bDrawObjectsWithPlanarShadows;
extern bool g_bEnableDrawableTMModel;
extern bool g_bEnableDrawableSkinModel;
extern bool g_bSkinModelTextureLighting;
#if !TZ_RELEASE
// The ball model drawn plain white (for tuning its look).
extern bool g_bTweakingBall;
#endif
// Shadow volumes are drawn (off; nothing switches them on).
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

// The model-space box over every drawn vertex of every packet of the model
// (positions of floats, or of 16-bit values with 7 fractional bits); all zero
// for a model without a vertex.
void GetModelAABBDimensions(const glModel* model, DrawableObject::AABBDimensions& out);

// Fresnel alpha of one packet: for a packet of gloss level below 54 the
// alpha of each drawn vertex's colour becomes (1 - d)^k x 255.5, d the
// vertex normal's z in the view's space (0 when it faces away), rewritten in
// the packet's own colour stream.  A packet without a normal or a colour
// stream is left as it is.
void Fresnelify(glModelPacket* packet, eGLView view);

// ---- the kinds -------------------------------------------------------------------------

// A static (or vertex-animated) model.
class DrawableModel : public DrawableObject {
public:
  DrawableModel(glModel* model, GLShadowVolume* shadowVolume, bool vertexAnimated);

  DrawableObject* Clone() const override;
  // The model at the world matrix.
  void Draw() override;
  // A planar shadow of this frame's copy of the model at the world matrix,
  // at the planar-shadow opacity times the object's translucency.
  void DrawPlanarShadow() override;
  bool IsDrawableModel() const override { return true; }
  DrawableModel* AsDrawableModel() override { return this; }
  // The model-space bounds over every drawn vertex of every packet.
  void GetAABBDimensions(AABBDimensions& out) const override;

  // Submits this frame's copy of the model at the matrix.
  void DrawModel(const tzMatrix4& world);
  // The view the object goes to by its flags (camera space, skybox, particles,
  // unshadowed or shadowed).
  eGLView ChooseView() const;

#if TZ_RELEASE
  // The planar shadow of a frame copy of a model (its packets rewritten):
  // each packet at the matrix (absolute), at its own matrix (packetsOnly) or
  // at the matrix times its own, flattened along the shadow light onto the
  // ground at the opacity, with a reference quad under it kept per id.
  static void DrawPlanarShadow(glModel* model, const tzMatrix4& matrix, float opacity, bool absolute,
                               bool packetsOnly, bool coPlanar0, const void* id);
#else
  // The planar shadow of a frame copy of a model (its packets rewritten):
  // each packet at the matrix (absolute) or at the matrix times its own,
  // flattened along the shadow light onto the ground at the opacity.
  static void DrawPlanarShadow(glModel* model, const tzMatrix4& matrix, float opacity, bool absolute);
#endif

  // The ball's blob shadow and glow are not drawn (the ball's extra copies).
  static bool sbBallShadowDisabled;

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

  // The controller's animation (nothing, or 0, without one).
  void SetAnimation(char* name, u32 mode);
  void SetAnimationSpeed(float speed);
  float GetAnimationTime() const;
  void SetAnimationTime(float time);

  WorldAnimController* m_pAnimController;
  u32 m_uAnimBoneIndex = 0;
};

// A skinned model posed by its controller.
class DrawableSkinModel : public DrawableObject {
public:
  DrawableSkinModel(glModel* model, GLShadowVolume* shadowVolume, SkinnedAnimController* controller);

  // Nothing is drawn without a controller.
  void Draw() override;

  // The controller's animation (nothing, or 0, without one).
  void SetAnimation(char* name, u32 mode);
  void SetAnimationSpeed(float speed);
  float GetAnimationTime() const;
  void SetAnimationTime(float time);
  float GetAnimationDuration() const;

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

#if !TZ_RELEASE
// ---- development ------------------------------------------------------------------------

// The match ball takes the next alternative ball model's drawable, at its
// place, and its name is shown over it.
void CycleBallModel();
// The alternative ball's name over the ball.
void DrawBallModelName();
#endif
