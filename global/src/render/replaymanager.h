// The replay manager: the one object between the match and what is drawn of
// it.  Every fixed step it grabs a render snapshot of the match and records it
// into a replay held in one block of virtual memory; every rendered frame it
// draws the match from snapshots: in live play the blend of the two latest
// grabs, in an automatic replay or while a user replay is viewed the blend of
// two snapshots read back from the recording at the playback time.  Some game
// events become event bits stored with the recorded frames, by which the
// replay choreography finds a goal, shot, pass, reception or save.
//
// Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/render/rendersnapshot.h"

class Event;
class Replay;
class cFollowCamera;

// ---- constants ------------------------------------------------------------------

// The recording's block of virtual memory, and its largest frame.
constexpr u32 REPLAY_MANAGER_MEMORY_SIZE = 1048576u;
constexpr u32 REPLAY_MANAGER_MAX_FRAME_SIZE = 24576u;
// The snapshots: two alternate as current and previous, the third takes blends.
constexpr int REPLAY_MANAGER_NUM_SNAPSHOTS = 3;
constexpr int REPLAY_MANAGER_BLEND_SNAPSHOT = 2;
// A scrubbing step at full trigger pressure (seconds of recording a frame).
constexpr f32 REPLAY_MANAGER_SCRUB_STEP = 0.02f;
#if TZ_RELEASE
// The slowest an automatic replay plays.
constexpr f32 REPLAY_MANAGER_MIN_SPEED = 0.1f;
#else
constexpr f32 REPLAY_MANAGER_MIN_SPEED = 0.0f;
#endif

// The event bits stored with recorded frames.
enum ReplayEvent : u32 {
  REPLAY_EVENT_BALL_IN_NET = 1,
  REPLAY_EVENT_SHOT_AT_GOAL = 2,
  REPLAY_EVENT_RECEIVE_BALL = 4,
  REPLAY_EVENT_PASS_BALL = 8,
  REPLAY_EVENT_GOALIE_SAVE = 22,
};

// ---- the manager ------------------------------------------------------------------

class ReplayManager {
public:
  // The one manager, made on the first call.
  static ReplayManager* Instance();
  // The event dispatch's handler (every group): gathers event bits.
  static void EventHandler(Event* event, void* param);

  ReplayManager();
  ~ReplayManager();
  ReplayManager(const ReplayManager&) = delete;
  ReplayManager& operator=(const ReplayManager&) = delete;

  // A new match, before its loaders are queued: the block and the recording.
  void Initialize();
  // After the loaders are queued: each snapshot's nets, fragment handles and
  // visibility records for this match's side-line objects.
  void InitializeSnapshots();
  // The match destroyed: the block, the snapshots' parts and the recording.
  void Uninitialize();
  // The end of each fixed sub-step: grab, and in match play record.
  void GrabSnapshot();
  // Entering match play with a new match: every snapshot invalid, then a grab.
  void ResetSnapshots();
  // A game begins: an empty recording, every snapshot invalid, then a grab.
  void Flush();
  // Entering match play from any state but paused: live drawing readied
  // after a replay, cut-scene or load.
  void PrepareForRecording();
  // Gathers the event bits of one game event.
  void HandleEvent(u32 eventId);
  // Every frame outside the front end: chooses, loads, blends and draws the
  // snapshot of this frame.
  void RenderSnapshotAt(float dt);

  // ---- fields, in order

  RenderSnapshot mSnapshots[REPLAY_MANAGER_NUM_SNAPSHOTS];
  RenderSnapshot* mCurrent;
  RenderSnapshot* mPrevious;
  // The snapshot drawn last; null until the first frame after a preparation.
  RenderSnapshot* mRender = nullptr;
  // The follow camera of the selectable objects (owned), pushed while a user
  // replay is viewed.
  cFollowCamera* mDebugCamera = nullptr;
  u32 mEvents = 0;
  // Automatic-replay speed (replay seconds per second) and its change per second.
  f32 mSpeed = 1.0f;
  f32 mSpeedUp = 0.0f;
  // Playback time advanced this frame (live play: the fixed-step accumulator).
  f32 mDeltaTime = 0.0f;
  // Playback time, in the recording's time base.
  f32 mTime = 0.0f;
  f32 mBlend[REPLAY_NUM_INTERVALS] = {};
  // Owned.
  Replay* mReplay = nullptr;
  char* mMemory = nullptr;

private:
  // Every snapshot invalid.
  void InvalidateAll();
  // Whether the development replay viewing may run (its switch read once).
  bool ViewingAllowed();
};
