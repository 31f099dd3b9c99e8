// The gameplay camera: the camera of normal play.  It looks across the pitch
// from the near touch line, follows the ball (or whoever has it) through knot
// tables that keep the view inside the pitch and lead towards the goal being
// attacked, smooths its aim with a critically damped spring, and zooms
// between a near and a far framing, by the user's zoom setting or so that the
// human players' field players stay on screen.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"
#include "global/src/camera/basecamera.h"

// ---- constants -------------------------------------------------------------------

// Knot tables: one neutral, one for each way of attack.
constexpr int CAMERA_KNOT_TABLE_NEUTRAL = 0;
constexpr int CAMERA_KNOT_TABLE_ATTACK_POSITIVE_X = 1;
constexpr int CAMERA_KNOT_TABLE_ATTACK_NEGATIVE_X = 2;
constexpr int CAMERA_NUM_KNOT_TABLES = 3;
// Changes of knot table still blending in, newest first.
constexpr int CAMERA_KNOT_BLEND_QUEUE_SIZE = 5;

// The framings: near and far, each for 4:3 and for wide-screen.
constexpr int CAMERA_FRAMING_NEAR = 0;
constexpr int CAMERA_FRAMING_FAR = 1;
constexpr int CAMERA_FRAMING_NEAR_WIDESCREEN = 2;
constexpr int CAMERA_FRAMING_FAR_WIDESCREEN = 3;
constexpr int CAMERA_NUM_FRAMINGS = 4;

// Zoom: the blend from the near to the far framing stays between these.
constexpr f32 GAMEPLAY_CAMERA_ZOOM_NEAREST = 0.2f;
constexpr f32 GAMEPLAY_CAMERA_ZOOM_FARTHEST = 0.7f;
// Smoothing time of the zoom, seconds.
constexpr f32 GAMEPLAY_CAMERA_ZOOM_SEEK_TIME = 0.75f;
// Dynamic zoom: a field player is well inside the picture within this much of
// the screen's half-size, and still in view within the second.
constexpr f32 DYNAMIC_ZOOM_INSIDE = 0.75f;
constexpr f32 DYNAMIC_ZOOM_MIDDLE = 0.85f;

// ---- globals ---------------------------------------------------------------------

// Smoothing time of the aim, seconds.
extern f32 g_fTargetSeekTime;
// Time a change of knot table takes to blend in, seconds.
extern f32 g_fKnotTableBlendDuration;

// ---- framings --------------------------------------------------------------------

// One framing: knot tables for the aim, and where the camera stands from it.
struct CameraData {
  s32 numKnotsX;
  s32 numKnotsY;
  // Per knot table: where the tracked point is (field knots) and where the
  // camera aims for it (target knots).
  const f32* targetKnotsX[CAMERA_NUM_KNOT_TABLES];
  const f32* fieldKnotsX[CAMERA_NUM_KNOT_TABLES];
  const f32* targetKnotsY[CAMERA_NUM_KNOT_TABLES];
  const f32* fieldKnotsY[CAMERA_NUM_KNOT_TABLES];
  f32 fov;           // degrees
  f32 distance;      // metres from the aim point
  f32 pitch;         // degrees above the horizontal
  f32 orientation;   // degrees: the direction from the aim to the camera on the ground
};

extern const CameraData gCameraData[CAMERA_NUM_FRAMINGS];

// The value for v of a piecewise linear table: v is clamped to the field
// knots (just short of the last, so the top knot uses the last segment).
f32 CameraKnotLookup(f32 v, const f32* fieldKnots, const f32* targetKnots, int numKnots);

// Moves x toward goal with velocity v as a critically damped spring of
// smoothing time T, over dt.
void CameraSmoothToward(f32& x, f32 goal, f32& v, f32 T, f32 dt);

// ---- zoom levels ------------------------------------------------------------------

struct KnotTableBlendEntry {
  s32 nKnotTable = CAMERA_KNOT_TABLE_NEUTRAL;
  f32 fBlendRiser = 1.0f;   // how far the entry has blended in
};

// The camera of one framing.
class GameplayCameraZoomLevel {
public:
  // Picks the knot table, blends it in, smooths the aim and places the camera.
  void Update(float dt, bool forceNeutral);
  // The aim the blended tables ask for.
  void CalcDesiredTarget();

  const CameraData* m_CameraData = nullptr;
  f32 m_fDesiredTargetX = 0.0f;
  f32 m_fDesiredTargetY = 0.0f;
  f32 m_fDampenedTargetX = 0.0f;
  f32 m_fDampenedTargetY = 0.0f;
  f32 m_fTargetSeekSpeedX = 0.0f;
  f32 m_fTargetSeekSpeedY = 0.0f;
  f32 m_fTargetSeekTime = g_fTargetSeekTime;
  KnotTableBlendEntry m_KnotTableBlendQueue[CAMERA_KNOT_BLEND_QUEUE_SIZE];
  tzVector3 m_v3Target = {};
  tzVector3 m_v3Camera = {};
};

// ---- the camera ----------------------------------------------------------------------

class GameplayCamera : public cBaseCamera {
public:
  GameplayCamera();

  eCameraType GetType() const override { return eCameraType_Gameplay; }
  // Reads the user's visual settings, updates both framings and blends them by
  // the zoom.
  void Update(float dt) override;
  const tzMatrix4& GetViewMatrix() const override { return m_matView; }
  float GetFOV() const override { return m_fFOV; }
  // The aim jumps to where the tables ask, so the camera does not swing in
  // after another camera.
  void Reactivate() override;
  const tzVector3& GetTargetPosition() const override { return m_v3Target; }
  const tzVector3& GetCameraPosition() const override { return m_v3Camera; }

  // The zoom that keeps the human players' field players on screen: 0 near to 1 far.
  f32 CalcDynamicZoom() const;

  GameplayCameraZoomLevel m_nearZoom;
  GameplayCameraZoomLevel m_farZoom;
  u8 m_bDynamicZoom;
  f32 m_fZoom;          // 0 near to 1 far
  f32 m_fDesiredZoom;
  f32 m_fZoomSeekSpeed;
  tzVector3 m_v3Target;
  tzVector3 m_v3Camera;
  f32 m_fFOV;
  tzMatrix4 m_matView;
  // Set by the match while it resets the players for a kick-off: neutral aim
  // at the near framing.
  u8 m_ForceNeutralAndNearZoom;
};
