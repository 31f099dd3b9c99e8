// The match's presentation: the replay manager, the replay choreography, the
// cut-scene player and the presentation script, each a singleton whose event
// handler hears every group.
//
// Interim: no replay is recorded, no script or cut-scene runs; the calls keep
// their places in the frame and the transitions.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/render/drawableball.h"
#include "global/src/render/drawablecharacter.h"

class Event;

// Characters a frame records: the match's ten, by character index (0 to 3
// the home field players, 4 to 7 the away field players, 8 and 9 the home and
// away goalkeepers).
constexpr int RENDER_SNAPSHOT_NUM_CHARACTERS = 10;

// One recorded frame of the match as drawn.
class RenderSnapshot {
public:
  // The drawn objects a camera may pick: the ten characters by index, then
  // the ball.
  int NumDrawableObjects() const { return RENDER_SNAPSHOT_NUM_CHARACTERS + 1; }
  // The object's recorded position; the origin for an index out of range.
  tzVector3 GetPositionForDrawableObject(int i) const {
    if (i >= 0 && i < RENDER_SNAPSHOT_NUM_CHARACTERS) return mCharacters[i].mPosition;
    if (i == RENDER_SNAPSHOT_NUM_CHARACTERS) return mBall.mPosition;
    return tzVector3{};
  }

  DrawableBall mBall;
  DrawableCharacter mCharacters[RENDER_SNAPSHOT_NUM_CHARACTERS];
};

class ReplayManager {
public:
  static ReplayManager* Instance();
  static void EventHandler(Event* event, void* param);

  void Initialize() {}
  void Uninitialize() {}
  void InitializeSnapshots() {}
  void ResetSnapshots() {}
  void PrepareForRecording() {}
  // One snapshot per fixed sub-step.
  void GrabSnapshot() { ++m_nSnapshotsGrabbed; }
  // Draws the frame between the last two snapshots (nothing is recorded, so
  // nothing is drawn); counts the calls.
  void RenderSnapshotAt(float dt) { ++m_nSnapshotsRendered; }
  // Seconds into the replay being played back.
  f32 GetPlaybackTime() const { return m_fPlaybackTime; }

  u32 m_nSnapshotsRendered = 0;
  f32 m_fPlaybackTime = 0.0f;

  u32 m_nSnapshotsGrabbed = 0;
  // The replay frame being drawn, or null.
  RenderSnapshot* mRender = nullptr;
};

class ReplayChoreo {
public:
  static ReplayChoreo* Instance();
  static void EventHandler(Event* event, void* param);
};

// ---- cut-scenes and presentation -------------------------------------------------

class NisPlayer {
public:
  static NisPlayer* Instance();
  static void EventHandler(Event* event, void* param);
  void Update(float dt) {}
  void Reset() {}
  // The side that won, for the end-of-game cut-scenes.
  s32 mWinnerSide = 0;
};

class Presentation {
public:
  static Presentation* Instance();
  // Interim: a goal asks for the kick-off at the next update.
  static void EventHandler(Event* event, void* param);
  void Reset() { mbKickOffPending = false; }
  // The script's timers, once a frame (paused too); the time is kept.
  // Interim: a kick-off asked for starts here unless the game has ended.
  void Update(float dt);
  // Calls the presentation script's function with its argument.  Interim:
  // no script runs; "GameBegin" asks for the kick-off, as with
  // "no_presentation", and the calls are counted by name.
  void CallScriptFunction(const char* name, const char* argument);
  f32 m_fTimeUpdated = 0.0f;
  u32 m_nGameBeginCalls = 0;
  u32 m_nEndOfGameCalls = 0;
  bool mbKickOffPending = false;
  // The letterbox of replays and cut-scenes.
  bool mLetterBoxEnabled = false;
  float mDisplayLetterBox = 0.0f;
};

// Enters the kick-off unless the game has ended.  Defined with the match
// (ai/match.cpp).
void PresentationStartKickOff();
