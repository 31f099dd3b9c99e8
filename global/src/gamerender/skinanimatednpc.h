// The stadium's non-player characters: skinned, skeleton-animated models
// driven by their own pose trees.  SkinAnimatedNPC poses, draws and shadows
// one character at a fixed world matrix (the side-line characters);
// SkinAnimatedMovableNPC adds a ground position, a velocity, a facing, a
// physics sphere and movement driven by the animation's root motion (the
// chained biter and the boss).  Both draw either from their own pose (live)
// or from a pose accumulator the replay frame hands in.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

class DrawableCharacter;
class GLSkinMesh;
class PhysicsNPC;
class cPN_SAnimController;
class cPoseAccumulator;
class cPoseNode;
class cSHierarchy;

enum SkinAnimatedNPC_Type : s32 {
  SkinAnimatedNPC_BASE = 0,
  SkinAnimatedNPC_MOVABLE = 1,
  SkinAnimatedNPC_CAMERA_GUY = 2,
  SkinAnimatedNPC_GRINDEL = 3,
  SkinAnimatedNPC_GORATH = 4,
  NUM_SkinAnimatedNPC_TYPES = 5,
};

// The skinned programs the characters draw and shadow with.
inline constexpr const char* NPC_DRAW_PROGRAM = "3d pointlit";
inline constexpr const char* NPC_SHADOW_PROGRAM = "3d unlit";

class SkinAnimatedNPC {
public:
  // The skin mesh of the model, an accumulator for the skeleton, an identity
  // world matrix, no pose tree, visible.
  SkinAnimatedNPC(const cSHierarchy& hierarchy, u32 modelID);
  // Deletes the pose tree, the accumulator and the skin mesh.
  virtual ~SkinAnimatedNPC();
  SkinAnimatedNPC(const SkinAnimatedNPC&) = delete;
  SkinAnimatedNPC& operator=(const SkinAnimatedNPC&) = delete;

  virtual SkinAnimatedNPC_Type GetSkinAnimatedNPC_Type() const { return SkinAnimatedNPC_BASE; }
  // The node matrices from the world matrix, then the drawing from the
  // character's own accumulator.
  virtual void Render();
  // Draws the character posed by the accumulator, with its shadow; nothing
  // while invisible.  The release program draws the shadow at the matrix.
#if TZ_RELEASE
  virtual void RenderFromReplay(const cPoseAccumulator& accumulator, const tzMatrix4& world);
#else
  virtual void RenderFromReplay(const cPoseAccumulator& accumulator);
#endif
  // The pose tree moved on by dt (its result becomes the root) and evaluated
  // into the cleared accumulator.
  virtual void Update(float dt);
  // A copy of the model without streams drawn as a planar shadow at m.
  virtual void DrawShadow(const glModel* model, const tzMatrix4& m);
  // The skin mesh's planar shadow (the release program's at the matrix).
#if TZ_RELEASE
  virtual void DrawShadow(const cPoseAccumulator& accumulator, const tzMatrix4& world);
#else
  virtual void DrawShadow(const cPoseAccumulator& accumulator);
#endif

  // Starts a cyclic clip as the pose tree (no retargeting or callbacks); a
  // tree already there is blended into it.  A null clip leaves the
  // controller without an animation.
  void PlayIdle(class cSAnim* anim);

  tzMatrix4 mWorldMatrix;
  cPN_SAnimController* mpAnimController = nullptr;  // part of the pose tree
  cPoseAccumulator* mpPoseAccumulator = nullptr;    // owned
  GLSkinMesh* mpSkinMesh = nullptr;                 // owned (null when the model is unknown)
  cPoseNode* mpPoseTree = nullptr;                  // owned
  bool mbIsVisible = true;
  glModel* mpLastModel = nullptr;                   // this frame's drawn copy (frame memory)

protected:
  // Without a skeleton or a model: the bodiless boss and biter of the tests.
  SkinAnimatedNPC();
};

// Seconds over which a new idle clip takes over from a pose tree.
inline constexpr f32 NPC_IDLE_BLEND_TIME = 0.2f;

class SkinAnimatedMovableNPC : public SkinAnimatedNPC {
public:
  // The base, then the sphere taken over (its back pointer names the
  // character), placed at (0, 1, 0) with its collisions on.
  SkinAnimatedMovableNPC(const cSHierarchy& hierarchy, u32 modelID, PhysicsNPC& sphere);
  // Deletes the sphere, then the base.
  ~SkinAnimatedMovableNPC() override;

  SkinAnimatedNPC_Type GetSkinAnimatedNPC_Type() const override { return SkinAnimatedNPC_MOVABLE; }
  // The world matrix from the facing and position, then the base's render.
  void Render() override;
  void Update(float dt) override;

  // The head tracking's angles (16-bit units); the base looks straight ahead.
  virtual f32 GetHeadSpin() const { return 0.0f; }
  virtual f32 GetHeadTilt() const { return 0.0f; }
  // The feet at p, the sphere one radius above.
  virtual void SetPosition(const tzVector3& p);
  // The debug state a replay hands back to ReplayDebugDraw; -1 for none.
  virtual int GetDebugState() const { return -1; }
  virtual void ReplayDebugDraw(int state, const DrawableCharacter& drawable) {}
  // Each moving character's own movement.
  virtual void Move(float dt) {}
  // The step's root translation turned by the facing; z too when vertical.
  virtual void AnimTranslate(float dt, bool vertical);
  // AnimTranslate along the old facing, then the root rotation added.
  virtual void AnimMove(float dt, bool vertical);
  // The facing seeks the desired facing; the move runs along the old facing.
  virtual void AnimMoveSeek(float dt, float turnSpeed, float turnFalloff, bool vertical);

  tzVector3 mv3Position = {};
  tzVector3 mv3Velocity = {};
  u16 maFacingDirection = 0;
  u16 maDesiredFacingDirection = 0;
  f32 mfDesiredSpeed = 0.0f;
  PhysicsNPC* mpPhysObj = nullptr;  // owned

protected:
  SkinAnimatedMovableNPC() = default;
};

// 16-bit angle units to radians.
inline constexpr f32 NPC_ANGLE_TO_RADIANS = 6.28318530718f / 65536.0f;
