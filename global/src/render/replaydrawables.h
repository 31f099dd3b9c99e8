// The drawn state of power-ups and explosion fragments as the render snapshot
// records it, with the replay records of each (the goal nets' records are
// drawablenetmesh.h).
//
// Interim: the match rendering replaces these with its full drawables (which
// grab, blend and draw themselves); their Replay members keep this record
// format.  Nothing here draws anything yet.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/quaternion.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/replay/replayframe.h"
#include "global/src/render/drawablenetmesh.h"

// ---- constants ------------------------------------------------------------------

// The interval of the power-up and fragment records: every third tick.
constexpr int REPLAY_INTERVAL_DRAWABLE_ITEMS = 3;

// ---- helpers ----------------------------------------------------------------------

namespace ReplayDetail {
// A visible byte recorded as a bool: on loading, the byte takes what was read.
template <int N, typename Frame>
bool ReplayVisibleFlag(Frame& frame, u8& visible) {
  bool flag = visible != 0;
  Replayable<N>(frame, flag);
  if constexpr (kReplayLoading<Frame>) visible = flag ? 1 : 0;
  return flag;
}
}  // namespace ReplayDetail

// ---- drawables ----------------------------------------------------------------------

// A power-up item as drawn.
struct DrawablePowerup : NotReplayablePod {
  char mType = 0;
  f32 mScale = 0.0f;
  f32 mRadius = 0.0f;
  u8 mVisible = 0;
  tzVector3 mPosition = {};
  u16 mOrientation = 0;

  // The record: the visible flag, and the rest only while visible.
  template <typename Frame>
  void Replay(Frame& frame) {
    constexpr int N = REPLAY_INTERVAL_DRAWABLE_ITEMS;
    if (!ReplayDetail::ReplayVisibleFlag<N>(frame, mVisible)) return;
    Replayable<N>(frame, mType);
    Replayable<N>(frame, mOrientation);
    Replayable<N>(frame, mPosition);
    Replayable<N>(frame, mScale);
    Replayable<N>(frame, mRadius);
  }
};

// A flying fragment of an exploded side-line object as drawn.
struct DrawableExplosionFragment : NotReplayablePod {
  u8 mVisible = 0;
  f32 mOpacity = 0.0f;
  tzVector3 mPosition = {};
  tzQuaternion mOrientation = {};
  u32 mFragmentModelHash = 0;

  // The record: the visible flag, and the rest only while visible.
  template <typename Frame>
  void Replay(Frame& frame) {
    constexpr int N = REPLAY_INTERVAL_DRAWABLE_ITEMS;
    if (!ReplayDetail::ReplayVisibleFlag<N>(frame, mVisible)) return;
    Replayable<N>(frame, mFragmentModelHash);
    Replayable<N>(frame, mPosition);
    Replayable<N>(frame, mOrientation);
    Replayable<N>(frame, mOpacity);
  }
};
