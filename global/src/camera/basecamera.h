// The base of every camera of the match and the front end, and the camera
// types by which the camera manager makes its base camera.
//
// Cameras live on the camera manager's ring (cameramanager.h), which updates
// the top one every frame and reads its view, field of view, position and aim.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

class cRumbleFilter;

// ---- constants -------------------------------------------------------------------

// The field of view of a camera that does not choose its own, degrees.
constexpr f32 CAMERA_BASE_FOV = 27.0f;

// ---- enums -----------------------------------------------------------------------

// Fixed width: the developer's switch edits the value as a 32-bit integer and
// may hold any number.
enum eCameraType : s32 {
  eCameraType_Debug = 0,
  eCameraType_FollowCharacter = 1,
  eCameraType_FollowBall = 2,
  eCameraType_Replay = 3,
  eCameraType_Animated = 4,
  eCameraType_KickOff = 5,
  eCameraType_TopDown = 6,
  eCameraType_Gameplay = 7,
  eCameraType_MatrixEffect = 8,
  eCameraType_Goal = 9,
  eCameraType_ShootToScore = 10,
  eCameraType_AnimViewer = 11,
  eCameraType_FaceCloseup = 12,
  NUM_CAMERA_TYPES = 13
};

// ---- the base ----------------------------------------------------------------------

class cBaseCamera {
public:
  cBaseCamera() = default;
  virtual ~cBaseCamera() = default;
  cBaseCamera(const cBaseCamera&) = delete;
  cBaseCamera& operator=(const cBaseCamera&) = delete;

  virtual eCameraType GetType() const = 0;
  // Once a frame while the camera is on top of the ring.
  virtual void Update(float dt) = 0;
  virtual const tzMatrix4& GetViewMatrix() const = 0;
  // Degrees.
  virtual float GetFOV() const { return CAMERA_BASE_FOV; }
  // The camera is on top of the ring again after the one above it went.
  virtual void Reactivate() {}
  virtual const tzVector3& GetTargetPosition() const = 0;
  virtual const tzVector3& GetCameraPosition() const = 0;

  // links of the camera manager's ring
  cBaseCamera* next = nullptr;
  cBaseCamera* prev = nullptr;
  // The shake applied to this camera's view, or null.
  cRumbleFilter* m_pFilter = nullptr;
  // Up for the view; the camera manager tilts it for the boss.
  tzVector3 mUpVector = {{{0.0f, 0.0f, 1.0f}}};
};
