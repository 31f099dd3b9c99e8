// Pose nodes: the tree that describes a character's pose.  Leaves play one
// skeletal animation each (cPN_SAnimController); inner nodes blend their
// children over a fixed time (cPN_Blender), by one smoothed weight along an
// axis (cPN_SingleAxisBlender) or per skeleton node (cPN_Feather).
//
// Once a frame the owner calls Update on the root and stores the node it
// returns in the root's place (a finished blender hands over to its target);
// a pose accumulator then evaluates the tree, and root motion is read from it
// through the same weights.  Every node class takes its objects from its own
// class-wide slot pool.  A node owns its children.  Main thread only.
#pragma once

#include <cstdint>

#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/replay/replayframe.h"
#include "engine/global/src/sanim/animretarget.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/global/src/sanim/shierarchy.h"

class cPoseAccumulator;
class cPN_SAnimController;
class cPN_SingleAxisBlender;
class cPN_Feather;

// ---- constants -------------------------------------------------------------------

// Slots in each pool's first block and in every later one.
constexpr u32 POSE_NODE_POOL_INITIAL = 16;
constexpr u32 POSE_NODE_POOL_GROWTH = 16;
// A feather's per-node weight walk toward the root stops at or below this.
constexpr f32 POSE_FEATHER_MIN_WEIGHT = 0.001f;
// A feather's fade before its first BeginBlendIn or BeginBlendOut, seconds.
constexpr f32 POSE_FEATHER_DEFAULT_DURATION = 0.25f;
// Children a replay record can count (one byte).
constexpr int POSE_NODE_MAX_RECORDED_CHILDREN = 255;

// ---- enums -----------------------------------------------------------------------

enum ePoseNodeType {
  POSE_NODE_BLENDER = 0,
  POSE_NODE_FEATHER = 1,
  POSE_NODE_SANIM_CONTROLLER = 2,
  POSE_NODE_SINGLE_AXIS_BLENDER = 3,
  POSE_NODE_TYPE_COUNT = 4,
};

enum ePlayMode {
  PM_CYCLIC = 0,   // loops
  PM_HOLD = 1,     // stops at the ends
};

enum eFeatherBlendMode {
  eFEATHER_BLEND_IN = 0,
  eFEATHER_BLEND_OUT = 1,
};

// ---- callbacks -------------------------------------------------------------------
// The first argument is the parameter stored with the callback; it is
// pointer-size so that owners can hand over their objects.

typedef void (*tPlaybackSpeedCallback)(std::uintptr_t param, cPN_SAnimController* controller);
typedef void (*tSynchronizedWeightCallback)(std::uintptr_t param, cPN_SAnimController* controller);
typedef void (*tSingleAxisWeightCallback)(std::uintptr_t param, cPN_SingleAxisBlender* blender);
typedef void (*tFeatherWeightTableCallback)(std::uintptr_t param, cPN_Feather* feather);

// Selects the constructors that rebuild a node from a replay record.
struct cPoseNodeReplayTag {};

// The smoothstep b * b * (3 - 2b) the blenders ease with.
f32 PoseNodeSmoothStep(f32 b);

// ---- the base --------------------------------------------------------------------

class cPoseNode {
public:
  // A node without children.
  cPoseNode();
  // A node with `numChildren` child slots, all null; the creator fills every one.
  explicit cPoseNode(int numChildren);
  // Deletes every non-null child and frees the child array.
  virtual ~cPoseNode();

  cPoseNode(const cPoseNode&) = delete;
  cPoseNode& operator=(const cPoseNode&) = delete;

  // ---- evaluation

  // Blends this subtree's values for skeleton node `node` with `weight`.
  virtual void Evaluate(int node, f32 weight, cPoseAccumulator& accum) const = 0;
  // Blends the whole pose of this subtree with `weight`.
  virtual void Evaluate(f32 weight, cPoseAccumulator& accum) const = 0;
  // Call once a frame with the elapsed seconds; returns the node that takes
  // this node's place in its parent (normally this node itself).
  virtual cPoseNode* Update(f32 dt) = 0;
  virtual ePoseNodeType GetType() const = 0;
  // Blend this subtree's root displacement over the last update into `trans`
  // (heading change into `rot`) as a running weighted mean; `totalWeight`
  // carries the weight blended so far.
  virtual void BlendRootTrans(tzVector3& trans, f32 weight, f32& totalWeight) const = 0;
  virtual void BlendRootRot(u16& rot, f32 weight, f32& totalWeight) const = 0;

  // ---- root motion

  // The tree's heading change over the last update.
  void GetRootRot(u16& out) const;
  // The tree's displacement over the last update turned by `facing`; only x
  // and y of `out` are written.
  void GetRootTrans(tzVector3& out, u16 facing) const;

  // ---- children (unchecked)

  void SetChild(int i, cPoseNode* child) { m_aChildren[i] = child; }
  cPoseNode* GetChild(int i) const { return m_aChildren[i]; }
  // The address of child slot i: owners keep it to swap the subtree later.
  cPoseNode** GetChildPtr(int i) { return &m_aChildren[i]; }
  int GetNumChildren() const { return m_nNumChildren; }

  // ---- replay records

  // The child count and every child's record (SaveFrame or LoadFrame).
  // Writing, a count beyond one byte is reported and cut; reading, a count of
  // 0 leaves the array null.
  template <typename Frame>
  void ReplayBase(Frame& frame);

protected:
  // Updates child slot i if it is set and stores the node it returns.
  void UpdateChild(int i, f32 dt);

  cPoseNode** m_aChildren;
  int m_nNumChildren;
};

// ---- the animation controller ----------------------------------------------------

class cPN_SAnimController : public cPoseNode {
public:
  TZ_SLOTPOOL_ALLOCATION(cPN_SAnimController, m_SAnimControllerSlotPool)

  // Plays `anim` (which must outlive the controller) from time 0 through
  // `retarget` (or null) in `mode`; `speedCallback` (or null) runs before
  // each update with `speedParam`.  Speed scale and synchronised weight 1,
  // triggers on, no synchronisation.
  cPN_SAnimController(cSAnim* anim, const AnimRetarget* retarget, ePlayMode mode,
                      tPlaybackSpeedCallback speedCallback, std::uintptr_t speedParam, bool mirror);
  // For a replay record: no animation, time 0.
  explicit cPN_SAnimController(cPoseNodeReplayTag);

  void Evaluate(int node, f32 weight, cPoseAccumulator& accum) const override;
  void Evaluate(f32 weight, cPoseAccumulator& accum) const override;
  cPoseNode* Update(f32 dt) override;
  ePoseNodeType GetType() const override { return POSE_NODE_SANIM_CONTROLLER; }
  void BlendRootTrans(tzVector3& trans, f32 weight, f32& totalWeight) const override;
  void BlendRootRot(u16& rot, f32 weight, f32& totalWeight) const override;

  // ---- time and triggers

  // Jumps to normalised time `time`; the time before becomes the previous time.
  void SetTime(f32 time);
  // True when the last time change crossed normalised time q (call after Update).
  bool TestTrigger(f32 q) const;
  // The same at key `frame` (frame / key count, a fraction of a key allowed);
  // false for an animation without keys.
  bool TestFrameTrigger(f32 frame) const;
  // Fires the animation's callbacks crossed by the last time change, unless
  // triggers are ignored.
  void ProcessCallbacks() const;
  // Call on a follower from its leader's update: takes time `time`, fires the
  // crossed callbacks (either direction) and passes the time on to its own
  // follower.
  void UpdateSynchronized(f32 time);

  // ---- replay records

  template <typename Frame>
  void Replay(Frame& frame);

  // fields, in the record's order; owners set the synchronisation ones directly
  cSAnim* m_pSAnim;
  f32 m_fTime;
  u8 m_bMirror;
  const AnimRetarget* m_pAnimRetarget;
  f32 m_fPrevTime;
  ePlayMode m_ePlayMode;
  mutable f32 m_fWeight;        // set by the whole-pose evaluation
  u8 m_bIgnoreTriggers;
  tPlaybackSpeedCallback m_funcPlaybackSpeedCallback;
  std::uintptr_t m_nPlaybackSpeedCallbackParam;
  f32 m_fPlaybackSpeedScale;
  u8 m_bIsSynchronized;
  cPN_SAnimController* m_pSynchronizedController;
  tSynchronizedWeightCallback m_funcSychronizedWeightCallback;
  std::uintptr_t m_nSynchronizedWeightCallbackParam;
  f32 m_fSynchronizedWeight;

private:
  // The displacement and heading change from previous time to time.
  tzVector3 RootTransDelta() const;
  u16 RootRotDelta() const;
};

// ---- the timed blender -----------------------------------------------------------

class cPN_Blender : public cPoseNode {
public:
  TZ_SLOTPOOL_ALLOCATION(cPN_Blender, m_BlenderSlotPool)

  // Blends from `from` (child 0) to `to` (child 1) over `duration` seconds,
  // eased by smoothstep; takes ownership of both.
  cPN_Blender(cPoseNode* from, cPoseNode* to, f32 duration);
  // For a replay record: no children, blend time 0.
  explicit cPN_Blender(cPoseNodeReplayTag);

  void Evaluate(int node, f32 weight, cPoseAccumulator& accum) const override;
  void Evaluate(f32 weight, cPoseAccumulator& accum) const override;
  // Once the blend time passes 1.0 the blender deletes itself (and child 0)
  // and returns child 1, which the owner stores in its place.
  cPoseNode* Update(f32 dt) override;
  ePoseNodeType GetType() const override { return POSE_NODE_BLENDER; }
  void BlendRootTrans(tzVector3& trans, f32 weight, f32& totalWeight) const override;
  void BlendRootRot(u16& rot, f32 weight, f32& totalWeight) const override;

  template <typename Frame>
  void Replay(Frame& frame);

  f32 m_fBlendTime;       // progress 0 to 1
  f32 m_fBlendDuration;   // seconds

private:
  // Calls f(child, share) for child 0 and child 1 (those present) with their
  // shares of `weight`.
  template <class F>
  void Split(f32 weight, F&& f) const;
};

// ---- the single-axis blender -----------------------------------------------------

class cPN_SingleAxisBlender : public cPoseNode {
public:
  TZ_SLOTPOOL_ALLOCATION(cPN_SingleAxisBlender, m_SingleAxisBlenderSlotPool)

  // `numChildren` null slots along one axis (the creator fills them); the
  // weight callback (or null) sets m_fDesiredWeight each update and the
  // smoothed weight closes `seek` of the gap per update.  With a callback,
  // it runs once now and the smoothed weight starts at its answer.
  cPN_SingleAxisBlender(int numChildren, tSingleAxisWeightCallback callback, std::uintptr_t param, f32 seek);
  // For a replay record: no children, weights 0, no callback.
  explicit cPN_SingleAxisBlender(cPoseNodeReplayTag);

  void Evaluate(int node, f32 weight, cPoseAccumulator& accum) const override;
  void Evaluate(f32 weight, cPoseAccumulator& accum) const override;
  cPoseNode* Update(f32 dt) override;
  ePoseNodeType GetType() const override { return POSE_NODE_SINGLE_AXIS_BLENDER; }
  void BlendRootTrans(tzVector3& trans, f32 weight, f32& totalWeight) const override;
  void BlendRootRot(u16& rot, f32 weight, f32& totalWeight) const override;

  template <typename Frame>
  void Replay(Frame& frame);

  f32 m_fSmoothedWeight;                       // 0 to 1 across the children
  tSingleAxisWeightCallback m_fWeightCallback;
  std::uintptr_t m_nCallbackParam1;
  f32 m_fDesiredWeight;
  f32 m_fWeightSeek;

private:
  // Calls f(child, share) for the (at most two) children that take `weight`.
  template <class F>
  void Split(f32 weight, F&& f) const;
};

// ---- the feather -----------------------------------------------------------------

class cPN_Feather : public cPoseNode {
public:
  TZ_SLOTPOOL_ALLOCATION(cPN_Feather, m_FeatherSlotPool)

  // Two null slots (0 the base pose, 1 the overlay) and a weight table of
  // `skeleton`'s node count, all 0; the table callback (or null) runs each
  // update.  Mode eFEATHER_BLEND_OUT, blend time 0.
  cPN_Feather(const cSHierarchy* skeleton, tFeatherWeightTableCallback callback, std::uintptr_t param);
  // For a replay record: no children, no table, blend time 0.
  explicit cPN_Feather(cPoseNodeReplayTag);
  ~cPN_Feather() override;

  void Evaluate(int node, f32 weight, cPoseAccumulator& accum) const override;
  void Evaluate(f32 weight, cPoseAccumulator& accum) const override;
  // Blends the overlay in or out; once blended out, deletes the overlay.
  cPoseNode* Update(f32 dt) override;
  ePoseNodeType GetType() const override { return POSE_NODE_FEATHER; }
  // A feather adds no root motion.
  void BlendRootTrans(tzVector3&, f32, f32&) const override {}
  void BlendRootRot(u16&, f32, f32&) const override {}

  // ---- the overlay fade

  // Fades the overlay in from nothing over `duration` seconds.
  void BeginBlendIn(f32 duration);
  // Fades the overlay out from full over `duration` seconds.
  void BeginBlendOut(f32 duration);

  // ---- the weight table (node indices unchecked)

  void SetNodeWeight(int node, f32 weight);
  // Gives `node`'s whole subtree `weight`, then walks toward the root storing
  // weight, weight * falloff, ... while the value stays above 0.001.
  void SetNodeWeight(int node, f32 weight, f32 falloff);
  // Gives every node below `node` (not `node` itself) `weight`.
  void SetChildFeatherWeight(int node, f32 weight);
  void ClearNodeWeights();

  template <typename Frame>
  void Replay(Frame& frame);

  f32* m_pFeatherWeights;                          // owned, one per skeleton node
  f32 m_fBlendTime;                                // overlay fade 0 to 1
  tFeatherWeightTableCallback m_fWeightTableCallback;
  std::uintptr_t m_nCallbackParam1;
  f32 m_fBlendDuration;                            // seconds
  const cSHierarchy* m_pBaseHierarchy;
  eFeatherBlendMode m_eFeatherBlendMode;

private:
  // Child 1's share at skeleton node `node` (both children present).
  f32 OverlayShare(int node) const;
};

// ---- replay records --------------------------------------------------------------

// The record of a node of type `type` (its presence and type bytes are the
// caller's): writes the class's record.  A type outside 0..3 is a program error.
void ReplayPoseNode(SaveFrame& frame, char type, cPoseNode*& node);
// Makes a node of type `type` from its class pool, reads its record into it
// and stores it in `node`.  A type outside 0..3 is a program error; the
// release program reports it and stores null.
void ReplayPoseNode(LoadFrame& frame, char type, cPoseNode*& node);

// Reached from ReplayablePolymorphic for pose-node pointers; the interval-N
// form reads and writes only frames of interval N (0: every frame).
template <int N>
void Replayable(SaveFrame& frame, char type, cPoseNode*& node) {
  if (ReplayDetail::FrameTakes<N>(frame.mInterval)) ReplayPoseNode(frame, type, node);
}
template <int N>
void Replayable(LoadFrame& frame, char type, cPoseNode*& node) {
  if (ReplayDetail::FrameTakes<N>(frame.mInterval)) ReplayPoseNode(frame, type, node);
}
