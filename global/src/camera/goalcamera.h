// The goalkeeper shot-test camera, a development camera for testing
// goalkeepers.  It watches the positive-x goal from behind the attacker
// (camera 0), from behind the ball (camera 1) or from a free orbit around the
// goal mouth (camera 2).  With "Shot Debug" (the configuration key "goalcam",
// or the tweaker's "Game" / "Goalies" / "Goal Cam") controller 0 places the
// ball and a target in the goal mouth, sets spin and fires shots at the
// target, and a marker shows which cell of the goalkeeper's save grid the
// target falls in.
//
// Controller 0, raw buttons:
//   main stick            moves the ball (L trigger below 0.5), or with the L
//                         trigger at 0.5 or more moves the target by the
//                         second stick (y by its x, z by its y)
//   R trigger past 0.7    shoots at the target (once, until it falls below 0.5)
//   X held + second stick turns the free orbit (direction and tilt)
//   Y held + second stick changes the orbit distance
//   X and Y held together store the ball's position as the reset position
//   Z pressed             drops the ball and puts it back at the reset position
//   d-pad left held       views from the side
// With "Spin Debug" and the L trigger past 0.5:
//   d-pad down / up       lower / raise the spin rate by 0.05 (0 to 5)
//   second stick          turns the spin axis
//
// The release program keeps only the three views (and the side view): no
// shot test, marker, spin tools, tweaks or configuration switch.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"
#include "global/src/camera/basecamera.h"

class cGlobalPad;

// ---- constants -------------------------------------------------------------------

// The views ("Cam Number").
constexpr s32 GOAL_CAMERA_BEHIND_ATTACKER = 0;
constexpr s32 GOAL_CAMERA_BEHIND_BALL = 1;
constexpr s32 GOAL_CAMERA_FREE_ORBIT = 2;

// Controller 0's buttons (raw masks, see above).
constexpr u32 GOAL_CAMERA_BUTTON_ORBIT = 0x0400;        // X
constexpr u32 GOAL_CAMERA_BUTTON_ORBIT_DISTANCE = 0x0800;   // Y
constexpr u32 GOAL_CAMERA_BUTTON_RESET_BALL = 0x0010;   // Z
constexpr u32 GOAL_CAMERA_BUTTON_SIDE_VIEW = 0x0001;    // d-pad left
constexpr u32 GOAL_CAMERA_BUTTON_SPIN_DOWN = 0x0004;    // d-pad down
constexpr u32 GOAL_CAMERA_BUTTON_SPIN_UP = 0x0008;      // d-pad up
constexpr u32 GOAL_CAMERA_TRIGGER_TARGET = 0x0040;      // L
constexpr u32 GOAL_CAMERA_TRIGGER_SHOOT = 0x0020;       // R

// The marker's colours by the parity of the save-grid cell (even, odd).
constexpr tzColour GOAL_CAMERA_MARKER_EVEN = {{255, 50, 50, 255}};
constexpr tzColour GOAL_CAMERA_MARKER_ODD = {{50, 50, 255, 255}};

// ---- tweakables --------------------------------------------------------------------

extern bool gbShotDebug;    // "Shot Debug"
extern bool gbCamFreeze;    // "Freeze Cam"
extern s32 gnCamType;       // "Cam Number", 0 to 2
extern f32 gfMaxVel;        // "Ball Max Vel": metres per second of a test shot
extern f32 gfSpinMult;      // "Ball Spin Mult"
extern f32 gfDistance;      // "Goal Cam Distance"
extern f32 gfHeight;        // "Goal Cam Height"
extern f32 gfSideMult;      // "Cam Side Mult"
extern f32 gfSideBias;      // "Cam Side Bias"
extern bool gbSpinDebug;    // "Spin Debug"

// ---- the camera ----------------------------------------------------------------------

class GoalCamera : public cBaseCamera {
public:
  // Resets the shot target and the ball's reset position, reads "goalcam"
  // into "Shot Debug" and updates once.
  GoalCamera();

  eCameraType GetType() const override { return eCameraType_Goal; }
  void Update(float dt) override;
  const tzMatrix4& GetViewMatrix() const override { return m_matView; }
  const tzVector3& GetCameraPosition() const override { return m_vecCamera; }
  const tzVector3& GetTargetPosition() const override { return m_vecTarget; }

#if !TZ_RELEASE
  // The marker's colour for a target: by the parity of the save-grid cell it
  // falls in, seen from the goal on the target's side.
  static tzColour MarkerColour(const tzVector3& target);
#endif

  tzMatrix4 m_matView;
  tzVector3 m_vecCamera = {};
  tzVector3 m_vecTarget = {};

  // ---- the test's class-wide state

  static tzVector3 gTarget;             // where test shots go
  static tzVector3 gBallResetPosition;
  static f32 gfSpinSpeed;
  static tzVector3 gv3SpinAxis;
  static f32 gfCamDir;                  // the free orbit's direction, radians
  static f32 gfCamTilt;                 // and tilt, radians
  static f32 gfCamDist;                 // and distance
  static bool gbShotLatch;              // set while a shot trigger is held

private:
#if !TZ_RELEASE
  // The shot test's controls (with "Shot Debug").
  static void UpdateShotTest(cGlobalPad& pad);
  // One test shot at the target; false (reported) when none can be fired.
  static bool FireShot();
  // The marker and the spin display.
  static void DrawMarker();
#endif
  // The view towards the camera and target goals of this update.
  void UpdateView(cGlobalPad* pad);
  // The look-at view; a degenerate one keeps the last.
  void BuildView();
};
