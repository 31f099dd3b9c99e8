// The render snapshot: everything drawn of a match at one fixed step (the
// ball, the ten characters, the thrown items, the flying fragments of the
// side-line objects, the chained biter and the boss, both goal nets, the
// side-line objects' visibility, the goal light, the camera's up vector and
// the match clock).  The match's moving objects are always drawn from a
// snapshot: grabbed from the live match every fixed step, blended between two
// snapshots every frame, and written into and read back from replay frames.
//
// Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/quaternion.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/replay/replayframe.h"
#include "global/src/render/drawableball.h"
#include "global/src/render/drawablecharacter.h"
#include "global/src/render/drawablenetmesh.h"

class PhysicsObject;

// ---- constants ------------------------------------------------------------------

// Characters a snapshot records: the match's ten, by character index (0 to 3
// the home field players, 4 to 7 the away field players, 8 and 9 the home and
// away goalkeepers).
constexpr int RENDER_SNAPSHOT_NUM_CHARACTERS = 10;
// Thrown items, by the number in their model's name.
constexpr int RENDER_SNAPSHOT_NUM_POWERUPS = 150;
// Flying fragments, by handle.
constexpr int RENDER_SNAPSHOT_NUM_FRAGMENTS = 20;
// The interval of the item and fragment records (and the effects): every third tick.
constexpr int REPLAY_INTERVAL_DRAWABLE_ITEMS = 3;
// The pooled item models' names: this prefix and the item's number.
constexpr const char* RENDER_SNAPSHOT_POWERUP_PREFIX = "powerup_generated_";
// The goal light's two-frame texture animation.
constexpr const char* RENDER_SNAPSHOT_GOAL_LIGHT_ANIM = "grumbo_stadium/goallight.ifl";
// The effects-texturing entry of a record without one, as stored.
constexpr u32 RENDER_SNAPSHOT_NO_TEXTURING = 0xFFFFFFFFu;

// ---- drawables ------------------------------------------------------------------

// A thrown power-up item as drawn.
struct DrawablePowerup : NotReplayablePod {
  s8 mType = 0;
  f32 mScale = 0.0f;
  f32 mRadius = 0.0f;
  bool mVisible = false;
  tzVector3 mPosition = {};
  u16 mOrientation = 0;

  // The record: the visible flag, and the rest only while visible.
  template <typename Frame>
  void Replay(Frame& frame) {
    constexpr int N = REPLAY_INTERVAL_DRAWABLE_ITEMS;
    if (!ReplayDetail::FrameTakes<N>(frame.mInterval)) return;
    Replayable<N>(frame, mVisible);
    if (!mVisible) return;
    Replayable<N>(frame, mType);
    Replayable<N>(frame, mOrientation);
    Replayable<N>(frame, mPosition);
    Replayable<N>(frame, mScale);
    Replayable<N>(frame, mRadius);
  }
};

// A flying fragment of an exploded side-line object as drawn.
struct DrawableExplosionFragment : NotReplayablePod {
  u16 mID = 0;
  bool mVisible = false;
  f32 mOpacity = 1.0f;
  tzVector3 mPosition = {};
  tzQuaternion mOrientation = {{{0.0f, 0.0f, 0.0f, 1.0f}}};
  u32 mFragmentModelHash = 0;
  PhysicsObject* mpPhysicsObject = nullptr;

  // The record: the visible flag, and the rest only while visible.
  template <typename Frame>
  void Replay(Frame& frame) {
    constexpr int N = REPLAY_INTERVAL_DRAWABLE_ITEMS;
    if (!ReplayDetail::FrameTakes<N>(frame.mInterval)) return;
    Replayable<N>(frame, mVisible);
    if (!mVisible) return;
    Replayable<N>(frame, mFragmentModelHash);
    Replayable<N>(frame, mPosition);
    Replayable<N>(frame, mOrientation);
    Replayable<N>(frame, mOpacity);
  }
};

// ---- the snapshot ------------------------------------------------------------------

class RenderSnapshot : public NotReplayablePod {
public:
  // Invalid; the ball record names this snapshot and is visible.
  RenderSnapshot();
  // The character records delete their accumulators; Free releases the rest.
  ~RenderSnapshot() = default;
  RenderSnapshot(const RenderSnapshot&) = delete;
  RenderSnapshot& operator=(const RenderSnapshot&) = delete;

  // Fills the snapshot from the live match and marks it valid.
  void Grab();
  // This snapshot becomes the blend of a (earlier) and b (later), one
  // fraction per replay interval.
  void Blend(const float* blend, const RenderSnapshot& a, const RenderSnapshot& b);
  // Draws the snapshot; nothing when it is not valid.
  void Render(float dt);
  // Releases the pose accumulators, the net records and the visibility records.
  void Free();

  // The objects a selecting camera cycles through: the ball, the ten
  // characters, the visible biter and boss, the visible items.
  int NumDrawableObjects() const;
  // The position of one of them, in that order; the origin past the last.
  tzVector3 GetPositionForDrawableObject(int index) const;

  // The snapshot's replay record (SaveFrame or LoadFrame); the snapshot is
  // valid afterwards.
  template <typename Frame>
  void Replay(Frame& frame);

  // Marks the snapshot valid for a caller that writes into it.
  RenderSnapshot* GetMutable() {
    mValid = true;
    return this;
  }

  // ---- fields, in order

  u32 mEvents = 0;
  bool mValid = false;
  bool mGoalLight = false;
  DrawableBall mBall;
  DrawableCharacter mCharacters[RENDER_SNAPSHOT_NUM_CHARACTERS];
  DrawablePowerup mPowerups[RENDER_SNAPSHOT_NUM_POWERUPS];
  DrawableExplosionFragment mExplosionFragments[RENDER_SNAPSHOT_NUM_FRAGMENTS];
  DrawableCharacter mGrindel;
  DrawableCharacter mGorath;
  // Owned.
  DrawableNetMesh* mpNetMeshPositiveX = nullptr;
  DrawableNetMesh* mpNetMeshNegativeX = nullptr;
  bool mDoGoalieNetTestPosX = false;
  bool mDoGoalieNetTestNegX = false;
  // One flag per side-line explodable (sNumExplodableVisibilityRecords); owned.
  bool* mpExplodableVisibilityRecords = nullptr;
  tzVector3 mCameraUp = {{{0.0f, 0.0f, 1.0f}}};
  f32 mFrameBlendPercent = 0.0f;
#if !TZ_RELEASE
  f32 mGameTime = 0.0f;
#endif

  // The entries of every snapshot's visibility records: the side-line
  // explodables of the match being played (-1 before the first).
  static int sNumExplodableVisibilityRecords;

private:
  // The goal nets' reading of an interval-1 frame: the re-simulation step
  // and the jolts.
  void LoadNets(LoadFrame& frame);
};

#if TZ_RELEASE
// While above 0 the render calls draw nothing and run it down by their frame
// times (the front end sets it on leaving the winner screen).
extern f32 g_AllActorsHidden;
#endif

// ---- steps the tests read ---------------------------------------------------------------

namespace rendersnapshot {

// The stored index of an effects-texturing entry (RENDER_SNAPSHOT_NO_TEXTURING
// for none or an address outside the table), and the entry of an index.
u32 TexturingIndex(const EffectsTexturing* texturing);
EffectsTexturing* TexturingOfIndex(u32 index);
// The reader's goal-net statics back to their start.
void ResetNetReplayState();

}  // namespace rendersnapshot
