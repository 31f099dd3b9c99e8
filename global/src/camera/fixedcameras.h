// Three small cameras: the kick-off camera (a fixed view of the centre of the
// pitch), the super-shot camera type's fixed camera, and the face camera,
// which looks into a character's face.  All use the base field of view.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"
#include "global/src/camera/basecamera.h"

class cCharacter;

// ---- constants -------------------------------------------------------------------

// The kick-off camera looks from high behind the near touch line at the centre spot.
constexpr tzVector3 vecCameraDefault = {{{0.0f, -18.0f, 8.0f}}};
constexpr tzVector3 vecTargetDefault = {{{0.0f, 0.0f, 0.0f}}};
// The super-shot camera type's fixed view: from the centre spot along +x.
constexpr tzVector3 SHOOT_TO_SCORE_CAMERA_POSITION = {{{0.0f, 0.0f, 0.0f}}};
constexpr tzVector3 SHOOT_TO_SCORE_CAMERA_TARGET = {{{1.0f, 0.0f, 0.0f}}};
// The face camera the developer's switch makes stands this far from the head, metres.
constexpr f32 FACE_CAMERA_SWITCH_DISTANCE = 2.0f;

// ---- a camera at a point, looking at another -----------------------------------------------

// The kick-off and super-shot cameras: the view from the camera to the target
// with the camera's up vector, whoever places the two points.
class cLookAtCamera : public cBaseCamera {
public:
  cLookAtCamera(const tzVector3& camera, const tzVector3& target);

  // The view from the camera to the target with the camera's up vector.
  void Update(float dt) override;
  const tzMatrix4& GetViewMatrix() const override { return m_matView; }
  const tzVector3& GetTargetPosition() const override { return m_v3Target; }
  const tzVector3& GetCameraPosition() const override { return m_v3Camera; }

  tzMatrix4 m_matView;
  tzVector3 m_v3Camera;
  tzVector3 m_v3Target;
};

// ---- the kick-off camera -------------------------------------------------------------

class cKickOffCamera : public cLookAtCamera {
public:
  cKickOffCamera();

  eCameraType GetType() const override { return eCameraType_KickOff; }
};

// ---- the super-shot camera -------------------------------------------------------------

class cShootToScoreCamera : public cLookAtCamera {
public:
  // Updates once, so the view is there at once.
  cShootToScoreCamera();

  eCameraType GetType() const override { return eCameraType_ShootToScore; }
};

// ---- the face camera ---------------------------------------------------------------------

class FaceCam : public cBaseCamera {
public:
  explicit FaceCam(float distance);

  eCameraType GetType() const override { return eCameraType_FaceCloseup; }
  // Looks at the character's head (controller 0's player while none is set)
  // from the distance in front of it, at the head's height.  With no
  // character, or a head whose forward axis stands upright, the view stays.
  void Update(float dt) override;
  const tzMatrix4& GetViewMatrix() const override { return mViewMatrix; }
  const tzVector3& GetTargetPosition() const override { return mTargetPosition; }
  const tzVector3& GetCameraPosition() const override { return mCameraPosition; }

  const cCharacter* mpCharacter;   // not owned
  f32 mDistance;                   // metres from the head
  tzVector3 mTargetPosition;
  tzVector3 mCameraPosition;
  tzMatrix4 mViewMatrix;
};
