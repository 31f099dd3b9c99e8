// World animation: the skeletons and animation sets a world keeps, and the
// controllers through which a stadium object would play a skeletal animation.
//
// No world object is created with a controller (skinned and transform-animated
// objects are made without one), so a world's controller list and its sets
// stay empty; the controllers are what the drawables' animation calls forward
// to.  Main thread only.
#pragma once

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/loader/inventory.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/global/src/sanim/shierarchy.h"

class cPoseAccumulator;
class GLSkinMesh;
class World;

// ---- constants -------------------------------------------------------------------

// Animations run at 30 keys a second.
constexpr f32 WORLD_ANIM_KEYS_PER_SECOND = 30.0f;

// ---- animation sets ----------------------------------------------------------------

// The animations one kind of animated object draws from.
struct AnimationSet {
  cInventory<cSAnim> m_Inventory;
};

// ---- the manager ---------------------------------------------------------------------

class WorldAnimManager {
public:
  // No skeletons and no sets.
  WorldAnimManager();
  // Destroys every set with its animations, then the skeletons.
  ~WorldAnimManager();
  WorldAnimManager(const WorldAnimManager&) = delete;
  WorldAnimManager& operator=(const WorldAnimManager&) = delete;

  cInventory<cSHierarchy>* m_pHierarchyInventory;   // owned
  tzAVLTree<u32, AnimationSet*> m_AnimationSets;    // owned sets
};

// ---- controllers ----------------------------------------------------------------------

class WorldAnimController {
public:
  WorldAnimController() = default;
  // Deletes the pose tree.
  virtual ~WorldAnimController();
  WorldAnimController(const WorldAnimController&) = delete;
  WorldAnimController& operator=(const WorldAnimController&) = delete;

  // Advances the pose tree by the frame time scaled by the speed.
  virtual void Update(float dt);

  // Plays the set's animation of that name (found by its lower-case hash)
  // from its start, replacing the pose tree.  A name the set lacks is
  // reported and leaves the controller without a tree.
  void SetAnimation(const char* name, ePlayMode mode);
  // The player's current time; 0 without a tree.
  f32 GetAnimationTime() const;
  // The current time becomes the previous time, then the new time is set.
  void SetAnimationTime(f32 time);
  // Seconds: the animation's keys at 30 a second; 0 without a tree.
  f32 GetAnimationDuration() const;

  cPoseAccumulator* m_pPoseAccumulator = nullptr;
  cPN_SAnimController* m_pPoseTree = nullptr;   // owned
  f32 m_fSpeed = 1.0f;
  AnimationSet* m_pAnimationSet = nullptr;      // not owned
  u8 m_bIsGanged = 0;
};

// A skinned object's controller (declared for the drawables; the program
// makes none).
class SkinnedAnimController : public WorldAnimController {
public:
  // This frame's posed model, drawn with the program and the light data (none
  // for null): the skin mesh posed from the pose accumulator and prepared,
  // copied for the frame with the light data on every packet.  Asked again in
  // the same frame, the same model.  Null while disabled or without a skin
  // mesh's model (or the frame's memory runs out).
  glModel* GetSkinnedModel(u32 program, const void* lightData);

  GLSkinMesh* m_pSkinMesh = nullptr;
  glModel* m_pCachedSkinnedModel = nullptr;
  glModel* m_pSkinModel = nullptr;
  u32 m_uLastFrameUpdated = 0;
  u32 m_uLastFrameSkinMeshUpdated = 0;
  u8 m_bDisabled = 0;
};

// A transform-animated object's controller (declared; the program makes none).
class TMAnimController : public WorldAnimController {
public:
  glModel* m_pRootModel = nullptr;
  u32 m_uLastFrameUpdated = 0;
  World* m_pWorld = nullptr;
};
