// Three development cameras the camera manager makes by type: the debug
// camera, a free orbit steered with controller 0; the top-down camera, a view
// straight down on the pitch or on the ball; and the animation viewer's
// camera, a follow camera bound to one player.
//
// The debug camera on controller 0 (buttons by their own bits): the right
// stick orbits, the left stick moves the target on the ground (up: away from
// the camera), the camera-up and camera-down actions raise and lower it (in a
// cut-scene the toggle-tweaker and enter-replay actions), X backs off, Y
// closes in, and X held with Y pressed (or Y held with X pressed) locks or
// unlocks the controls.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"
#include "global/src/camera/basecamera.h"
#include "global/src/camera/followcamera.h"

class cPlayer;

// ---- constants -------------------------------------------------------------------

constexpr f32 DEBUG_CAMERA_DEFAULT_RADIUS = 10.0f;
constexpr f32 DEBUG_CAMERA_DEFAULT_AZIMUTH = 215.0f;
constexpr f32 DEBUG_CAMERA_DEFAULT_THETA = 25.0f;
// The elevation stays within this many degrees of the horizontal.
constexpr f32 DEBUG_CAMERA_MAX_THETA = 89.0f;
// The distance never falls below this, metres.
constexpr f32 DEBUG_CAMERA_MIN_RADIUS = 0.001f;
// Per update and unit of stick or pressure, before the speed scale: degrees of
// orbit, metres of target motion, metres of height.  The distance changes by
// the pressure over DEBUG_CAMERA_RADIUS_DIVISOR.
constexpr f32 DEBUG_CAMERA_ORBIT_RATE = 2.0f;
constexpr f32 DEBUG_CAMERA_MOVE_RATE = 0.2f;
constexpr f32 DEBUG_CAMERA_HEIGHT_RATE = 0.1f;
constexpr f32 DEBUG_CAMERA_RADIUS_DIVISOR = 5.0f;
// The target marker's half-size, metres.
constexpr f32 DEBUG_CAMERA_MARKER_HALF_SIZE = 0.2f;
// Where the lock message is drawn: column and row of the debug text.
constexpr int DEBUG_CAMERA_LOCK_TEXT_COLUMN = 0;
constexpr int DEBUG_CAMERA_LOCK_TEXT_ROW = 38;
// "Point debug cam at net": the orbit it sets, and the point in front of the
// goal at +x it then looks at.
constexpr f32 DEBUG_CAMERA_NET_RADIUS = 10.0f;
constexpr f32 DEBUG_CAMERA_NET_AZIMUTH = 180.0f;
constexpr f32 DEBUG_CAMERA_NET_THETA = 25.0f;
constexpr f32 DEBUG_CAMERA_NET_HEIGHT = 1.5f;
constexpr tzVector3 DEBUG_CAMERA_NET_TARGET = {{{20.0f, 0.0f, 1.5f}}};

// The top-down camera starts one metre short of the centre spot, high above it.
constexpr tzVector3 TOP_DOWN_CAMERA_START_POSITION = {{{0.0f, -1.0f, 21.0f}}};
// The field of view every update sets, degrees.
constexpr f32 TOP_DOWN_CAMERA_FOV = 90.0f;
// The camera stands this far towards -y of its target.
constexpr f32 TOP_DOWN_CAMERA_BACK_OFFSET = 1.0f;

// ---- the debug camera ------------------------------------------------------------------

class cDebugCamera : public cBaseCamera {
public:
  // Updates once, so the view is there at once.
  cDebugCamera();

  eCameraType GetType() const override { return eCameraType_Debug; }
  // The pad's controls, then the orbit about the target; dt is not used.
  void Update(float dt) override;
  const tzMatrix4& GetViewMatrix() const override { return m_matView; }
  float GetFOV() const override { return m_Fov; }
  const tzVector3& GetTargetPosition() const override { return m_vecTarget; }
  const tzVector3& GetCameraPosition() const override { return m_vecCamera; }

  // The target marker: red lines through it along x, y and z, blue ones on
  // the ground below it.
  void RenderTarget() const;
  // Controller 0 changes the orbit, target and field of view; while locked
  // only the lock message is drawn.
  void UpdateCameraControls();

  tzMatrix4 m_matView;
  f32 m_Fov;          // degrees
  f32 m_fRadius;      // metres from the target
  f32 m_fAzimuth;     // degrees about z, from the target to the camera
  f32 m_fTheta;       // degrees of elevation above the target
  f32 m_fHeight;      // the target's height above the ground
  tzVector3 m_vecCamera;
  tzVector3 m_vecTarget;
  u8 m_bEnableControls;

  // Every debug camera's field of view (developer tweak "Debug Cam FOV").
  static f32 sfDebugCamFOV;
  // Draw the target marker (developer tweak "Render target in debug cam").
  static bool sbRenderTarget;
  // Scales every control rate.
  static f32 sfControlSpeedScale;
};

// "Point debug cam at net": a debug camera on top of the ring looks at the
// point in front of the goal at +x, its controls locked; under another camera
// nothing happens.
void PointAtNet();

// ---- the top-down camera ------------------------------------------------------------------

class TopDownCamera : public cBaseCamera {
public:
  TopDownCamera();

  eCameraType GetType() const override { return eCameraType_TopDown; }
  // Over the ball (with "Focus on Ball") or the centre spot, never beyond a
  // goal line; dt is not used.
  void Update(float dt) override;
  // Builds the view down on the target (screen up towards +y) and returns it.
  const tzMatrix4& GetViewMatrix() const override;
  float GetFOV() const override { return m_Fov; }
  const tzVector3& GetTargetPosition() const override { return m_Target; }
  const tzVector3& GetCameraPosition() const override { return m_Position; }

  mutable tzMatrix4 m_View;
  f32 m_Fov;          // degrees
  tzVector3 m_Position;
  tzVector3 m_Target;

  // Developer tweaks "Focus on Ball", "Camera Height" and "Field of View".
  static bool sbFocusOnBall;
  static f32 sfCameraHeight;
  static f32 sfFov;
};

// ---- the animation viewer's camera ------------------------------------------------------------

class cAnimViewerCamera : public cFollowCamera {
public:
  // A follow camera of the animation viewer's character, pitch unlimited and level.
  cAnimViewerCamera();
  ~cAnimViewerCamera() override;

  eCameraType GetType() const override { return eCameraType_AnimViewer; }
  // Follows the player when one is set; without one the aim stays.
  void Update(float dt) override;

  // The player looked at; not owned.  The animation viewer sets it.
  const cPlayer* m_pCurrentPlayer;
};
