// The goal effect camera: from where the camera was when a goal went in, it
// slides its aim onto the ball, orbits the aim at a constant spin rate and
// closes in to a set distance and height, then reports that it is done.
//
// The release program splits the effect into a spin and a pause, can follow
// the drawn ball through a short filter and lets the super shot place the
// camera before it starts.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/polar.h"
#include "engine/global/src/math/vector.h"
#include "global/src/camera/basecamera.h"

// ---- constants -------------------------------------------------------------------

constexpr f32 MATRIX_CAM_DEFAULT_DURATION = 3.0f;
constexpr f32 MATRIX_CAM_DEFAULT_DISTANCE = 1.0f;
constexpr f32 MATRIX_CAM_DEFAULT_HEIGHT = 0.0f;
// Degrees per second.
constexpr f32 MATRIX_CAM_DEFAULT_SPIN_RATE = 360.0f;
// The height is left alone once it is this close to its goal.
constexpr f32 MATRIX_CAM_HEIGHT_TOLERANCE = 0.01f;
#if TZ_RELEASE
// Samples of the drawn ball the aim is the mean of.
constexpr int MATRIX_CAM_TARGET_FILTER_SIZE = 10;
#endif

// ---- the camera ----------------------------------------------------------------------

class MatrixEffectCam : public cBaseCamera {
public:
#if TZ_RELEASE
  typedef void (*FinishedCallback)(MatrixEffectCam* camera);
#else
  typedef void (*FinishedCallback)();
#endif

  MatrixEffectCam();

  // Starts the effect from the camera at cameraPosition aiming at beginTarget;
  // the aim ends on finalTarget.
  void Reset(const tzVector3& cameraPosition, const tzVector3& beginTarget, const tzVector3& finalTarget);
  void Update(float dt) override;

  eCameraType GetType() const override { return eCameraType_MatrixEffect; }
  const tzMatrix4& GetViewMatrix() const override { return mViewMatrix; }
#if TZ_RELEASE
  float GetFOV() const override { return mfFOV; }
#endif
  // The aim and the camera at the present elapsed time, worked out on each call.
  const tzVector3& GetTargetPosition() const override;
  const tzVector3& GetCameraPosition() const override;

#if TZ_RELEASE
  // The super shot places the camera before it runs.
  void SetInitialHeightAboveTarget(float height) { mfCurrentCameraHeightAboveTarget = height; }
  void SetInitialAngle(float radians);
  // Also decides whether the camera closes in (farther than the desired
  // distance) or backs out.
  void SetInitialDistance(float distance);
#endif

#if TZ_RELEASE
  f32 mfSpinDuration;
  f32 mfPauseAfterSpin;
#else
  f32 mfDuration;
#endif
  f32 mfZoomTime;
  f32 mfDesiredDistanceFromTarget;
  f32 mfDesiredHeightAboveTarget;
  f32 mfSpinRate;                    // degrees per second; the sign gives the way round
  tzVector3 mFinalTarget;
  tzVector3 mBeginTarget;
  mutable tzVector3 mTargetPosition;
  tzMatrix4 mViewMatrix;
  // The field of view in use when the effect started.  The development program
  // keeps it and shows the base field of view.
  f32 mfFOV;
  tzPolar mCurrentPolarFromTarget;   // the camera about the aim, in the ground plane
  f32 mfCurrentCameraHeightAboveTarget;
  f32 mfElapsedTime;
  FinishedCallback mFinishedCallback;
#if TZ_RELEASE
  u8 mbZoomingIn;
  u8 mbFollowBall;
  u8 mbUseGameplayTransparencyFlags;
  tzVector3 mTargetFilterData[MATRIX_CAM_TARGET_FILTER_SIZE];
  s32 mCurrentFilterDataIndex;
  tzVector3 mFilteredTargetPosition;
#endif

private:
  // Moves value toward goal so that it arrives at the zoom time, never past it.
  f32 ZoomToward(f32 value, f32 goal, float dt) const;
  void RebuildView();
#if TZ_RELEASE
  // The drawn ball of the replay frame, or the final aim while none is drawn.
  tzVector3 DrawnBallPosition() const;
  void SampleDrawnBall();
#endif
};
