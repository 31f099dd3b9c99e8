// The replay camera: films automatic and user replays.  The replay
// choreography cuts it between named camera places, tells it which goal is of
// interest and what to look at, and may zoom it; the presentation drives it
// every frame of a replay with ManualUpdate, which looks at the average of the
// focused objects as the replay frame being shown recorded them and eases
// position and aim towards the place of the current cut.
//
// The places come from the configuration store (keys "replay/camera_...",
// stored with their defaults when first read).  The development program adds
// a tweak mode ("ReplayCamera" in the tweaker) that flies a free camera or a
// tweak replay camera during play and saves a place into the host's
// "common.ini".
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"
#include "global/src/camera/basecamera.h"

// ---- constants -------------------------------------------------------------------

// Initial field of view, degrees, and the range a zoom stays within.
constexpr f32 REPLAY_CAMERA_DEFAULT_FOV = 50.0f;
constexpr f32 REPLAY_CAMERA_MIN_FOV = 10.0f;
constexpr f32 REPLAY_CAMERA_MAX_FOV = 120.0f;
// Share of the way to the goal that the aim and the position move per update.
constexpr f32 REPLAY_CAMERA_LOOK_AT_EASE = 0.15f;
constexpr f32 REPLAY_CAMERA_POSITION_EASE = 0.10f;

// What the camera looks at (mFocus bits).
constexpr u32 REPLAY_FOCUS_BALL = 1;
constexpr u32 REPLAY_FOCUS_CURRENT_OR_PREV_OWNER = 2;
constexpr u32 REPLAY_FOCUS_NET = 4;
constexpr u32 REPLAY_FOCUS_GOALIE = 8;

// ---- enums -----------------------------------------------------------------------

enum ReplayCameraPosition : s32 {
  REPLAY_CAMERA_POSITION_INSIDE_NET = 0,
  REPLAY_CAMERA_POSITION_SIDELINE = 1,
  REPLAY_CAMERA_POSITION_BALL_TO_GOAL = 2,
  REPLAY_CAMERA_POSITION_HIGH_UP = 3,
  REPLAY_CAMERA_POSITION_GENERIC_0 = 4,
  REPLAY_CAMERA_POSITION_GENERIC_15 = 19,
  REPLAY_CAMERA_POSITION_GENERIC_LAST = 20,
  REPLAY_CAMERA_POSITION_NUM_POSITIONS = 21
};

#if !TZ_RELEASE
// The tweak mode's "Mode".
enum eReplayCameraTweakMode : s32 {
  REPLAY_CAMERA_TWEAK_DISABLED = 0,
  REPLAY_CAMERA_TWEAK_REPLAY_CAM = 1,
  REPLAY_CAMERA_TWEAK_FREE_CAM = 2,
};
// The tweak mode's "Focus": the index of the focus bit.
enum eReplayCameraTweakFocus : s32 {
  REPLAY_CAMERA_TWEAK_FOCUS_BALL = 0,
  REPLAY_CAMERA_TWEAK_FOCUS_CURRENT_OR_PREV_OWNER = 1,
  REPLAY_CAMERA_TWEAK_FOCUS_NET = 2,
  REPLAY_CAMERA_TWEAK_FOCUS_GOALIE = 3,
};
#endif

// ---- the camera ----------------------------------------------------------------------

class ReplayCamera : public cBaseCamera {
public:
  ReplayCamera();

  eCameraType GetType() const override { return eCameraType_Replay; }
  float GetFOV() const override { return mFov; }
  const tzVector3& GetCameraPosition() const override { return mPosition; }
  const tzVector3& GetTargetPosition() const override { return mLookAt; }
  // Rebuilds the view from mPosition to mLookAt with the camera's up vector;
  // a view that cannot be built (the aim on the camera or along its up
  // vector) keeps the last one.
  const tzMatrix4& GetViewMatrix() const override;
  // Nothing: the presentation calls ManualUpdate instead.
  void Update(float dt) override {}

  // Every frame of a replay: the aim, the position and the zoom.
  void ManualUpdate(float dt);

  // 0: the goal at negative x; otherwise the goal at positive x.
  void SetSideOfInterest(int side) { mSideOfInterest = side; }
  // Shows the place at the next update without easing; unfreezes.
  void CutTo(ReplayCameraPosition p);

  // Where the place puts the camera, side giving the goal line by its sign
  // (see the source), clamped into the stadium.
  tzVector3 GetPosition(ReplayCameraPosition p, float side);
  // The place's field of view, degrees.
  float GetFov(ReplayCameraPosition p);

#if !TZ_RELEASE
  // Each presentation update: the tweak mode's cameras (made once) on the
  // camera stack as the mode asks, the tweak side of interest from the ball.
  static void UpdateTweakMode();
  // At the camera manager's shutdown: deletes both tweak cameras.
  static void CleanUpReplayTweakerCameras();
  // "Save Current": the place chosen in the tweaker takes the position and
  // field of view of the camera on top of the stack, written into the store
  // and the host's "common.ini".  False (reported) for a place that cannot be
  // saved, with no camera, or when the file could not be written.
  static bool SaveCurrent();
#endif

  // ---- fields, in declaration order

  f32 mDeltaFov = 0.0f;   // degrees per second the field of view shrinks
  f32 mFov = REPLAY_CAMERA_DEFAULT_FOV;
  s32 mSideOfInterest = 0;
  u8 mNoDampenForOneUpdate = false;
  u8 mFrozen = false;
  u32 mFocus = REPLAY_FOCUS_BALL;
  ReplayCameraPosition mCamPos = REPLAY_CAMERA_POSITION_SIDELINE;
  tzVector3 mPosition = {{{0.0f, 0.0f, 2.0f}}};
  tzVector3 mLookAt = {{{0.0f, 0.0f, 1.0f}}};
  mutable tzMatrix4 mViewMatrix;

private:
  // -1 for the goal at negative x, +1 for the other.
  f32 SideSign() const { return mSideOfInterest == 0 ? -1.0f : 1.0f; }
  // The average of the focused points of the replay frame shown; the origin
  // when there is none.
  tzVector3 FocusPoint() const;
};

#if !TZ_RELEASE
// The tweak mode's values (the tweaker's "ReplayCamera" table).
extern s32 g_nReplayCameraTweakMode;
extern s32 g_nReplayCameraTweakPosition;
extern s32 g_nReplayCameraTweakFocus;
extern s32 g_nReplayCameraTweakSide;
// The tweak cameras, or null before the tweak mode first ran.
extern cBaseCamera* g_pReplayTweakFreeCamera;
extern ReplayCamera* g_pReplayTweakCamera;
#endif
