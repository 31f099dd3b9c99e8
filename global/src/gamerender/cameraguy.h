// The camera operators on the side-lines (shoulder camera or camera on a
// stand): side-line characters whose heads turn to follow the ball.  A head
// tracker rewrites skeleton node 1's matrix while the pose's node matrices
// are built.
#pragma once

#include <cstdint>

#include "engine/global/src/core/types.h"
#include "global/src/gamerender/skinanimatednpc.h"

class cHeadTrack;

// The tracked head's node.
inline constexpr int CAMERA_GUY_HEAD_NODE = 1;
// The head tracker's smoothing rate.
inline constexpr f32 CAMERA_GUY_HEAD_RATE = 0.1f;

// The largest spin at which the object is still looked at, and the largest
// spin the head takes (16-bit angle units).
extern u16 g_aCameraOOIConstraint;
extern s32 g_nCameraSpinMax;

class CameraGuy : public SkinAnimatedNPC {
public:
  // Takes the head tracker over.
  CameraGuy(const cSHierarchy& hierarchy, u32 modelID, cHeadTrack* headTrack);
  // The head tracker, then the base.
  ~CameraGuy() override;

  SkinAnimatedNPC_Type GetSkinAnimatedNPC_Type() const override { return SkinAnimatedNPC_CAMERA_GUY; }
  // The base's render: node 1 passes through the head tracking.
  void Render() override;
  // The base's update, then the head tracks the ball of the replay frame
  // being drawn (or keeps its last object without one).
  void Update(float dt) override;
  // The head tracking as node 1's build hook.
  virtual void Init();

  cHeadTrack* mpHeadTrack = nullptr;  // owned
};

// Node 1's build hook: the operator as the first parameter.
void CameraGuyHeadTrackUpdateCallback(std::uintptr_t guy, std::uintptr_t unused, cPoseAccumulator* accumulator,
                                      unsigned nodeIndex, int parentIndex);
