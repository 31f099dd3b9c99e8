// The goal effect camera.
#include "global/src/camera/matrixeffectcam.h"

#include <algorithm>
#include <cmath>

#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/math/scalar.h"
#include "global/src/camera/cameramath.h"
#if TZ_RELEASE
#include "global/src/main/gameclock.h"
#include "global/src/render/presentation.h"
#endif

namespace {

// GetCameraPosition hands out a reference to this one vector.
tzVector3 s_CameraPosition;

}  // namespace

MatrixEffectCam::MatrixEffectCam()
    :
#if TZ_RELEASE
      mfSpinDuration(MATRIX_CAM_DEFAULT_DURATION),
      mfPauseAfterSpin(0.0f),
#else
      mfDuration(MATRIX_CAM_DEFAULT_DURATION),
#endif
      mfZoomTime(0.0f),
      mfDesiredDistanceFromTarget(MATRIX_CAM_DEFAULT_DISTANCE),
      mfDesiredHeightAboveTarget(MATRIX_CAM_DEFAULT_HEIGHT),
      mfSpinRate(MATRIX_CAM_DEFAULT_SPIN_RATE),
      mFinalTarget{},
      mBeginTarget{},
      mTargetPosition{},
      mfFOV(CAMERA_BASE_FOV),
      mCurrentPolarFromTarget{0, 0.0f},
      mfCurrentCameraHeightAboveTarget(0.0f),
      mfElapsedTime(0.0f),
      mFinishedCallback(nullptr)
#if TZ_RELEASE
      ,
      mbZoomingIn(0),
      mbFollowBall(0),
      mbUseGameplayTransparencyFlags(0),
      mTargetFilterData{},
      mCurrentFilterDataIndex(0),
      mFilteredTargetPosition{}
#endif
{
  mViewMatrix.SetIdentity();
}

const tzVector3& MatrixEffectCam::GetTargetPosition() const {
#if TZ_RELEASE
  if (mbFollowBall) {
    mTargetPosition = mFilteredTargetPosition;
    return mTargetPosition;
  }
  const f32 duration = mfSpinDuration;
#else
  const f32 duration = mfDuration;
#endif
  // Held on the final aim once the effect is over, so nobody asking after the
  // end (or of an effect with no length) gets an aim beyond the ball.
  const f32 progress = duration > 0.0f ? std::clamp(mfElapsedTime / duration, 0.0f, 1.0f) : 1.0f;
  mTargetPosition = CameraMath::Lerp(mBeginTarget, mFinalTarget, progress);
  return mTargetPosition;
}

const tzVector3& MatrixEffectCam::GetCameraPosition() const {
  const tzVector3& target = GetTargetPosition();
  tzVector3 offset = {{{0.0f, 0.0f, mfCurrentCameraHeightAboveTarget}}};
  tzPolarToCartesian(offset, mCurrentPolarFromTarget);
  s_CameraPosition = CameraMath::Add(offset, target);
  return s_CameraPosition;
}

void MatrixEffectCam::Reset(const tzVector3& cameraPosition, const tzVector3& beginTarget,
                            const tzVector3& finalTarget) {
  mBeginTarget = beginTarget;
  mTargetPosition = beginTarget;
  mFinalTarget = finalTarget;
  // The clock goes back first, so that a camera used again measures its start
  // from the new begin aim rather than from where its last effect ended.
  mfElapsedTime = 0.0f;
#if TZ_RELEASE
  for (tzVector3& sample : mTargetFilterData) sample = mbFollowBall ? DrawnBallPosition() : beginTarget;
  mCurrentFilterDataIndex = 0;
  mFilteredTargetPosition = mTargetFilterData[0];
#endif
  const tzVector3& target = GetTargetPosition();
  const tzVector3 fromTarget = CameraMath::Sub(cameraPosition, target);
  tzCartesianToPolar(mCurrentPolarFromTarget, fromTarget);
  mfCurrentCameraHeightAboveTarget = cameraPosition.z - target.z;
#if TZ_RELEASE
  mbZoomingIn = mCurrentPolarFromTarget.r > mfDesiredDistanceFromTarget ? 1 : 0;
#endif
}

f32 MatrixEffectCam::ZoomToward(f32 value, f32 goal, float dt) const {
  if (mfElapsedTime >= mfZoomTime) return goal;
  const f32 moved = value - (value - goal) / (mfZoomTime - mfElapsedTime) * dt;
  // A last step shorter than the frame (the clock sums frame times, so it
  // rarely lands on the zoom time) would carry the camera past its goal.
  const bool passed = value > goal ? !(moved > goal) : !(moved < goal);
  return passed ? goal : moved;
}

void MatrixEffectCam::RebuildView() {
  // The camera position first: it refreshes the aim that the view looks at.
  const tzVector3 camera = GetCameraPosition();
  glMatrixLookAt(mViewMatrix, camera, GetTargetPosition(), mUpVector);
}

#if !TZ_RELEASE

void MatrixEffectCam::Update(float dt) {
  mfElapsedTime += dt;
  if (mfElapsedTime > mfDuration) {
    // The view holds until the effect is popped.
    if (mFinishedCallback != nullptr) mFinishedCallback();
    return;
  }
  mCurrentPolarFromTarget.a =
      static_cast<u16>(mCurrentPolarFromTarget.a + tzTruncateToIntOrZero(dt * mfSpinRate * 65536.0f / 360.0f));
  if (mCurrentPolarFromTarget.r > mfDesiredDistanceFromTarget)
    mCurrentPolarFromTarget.r = ZoomToward(mCurrentPolarFromTarget.r, mfDesiredDistanceFromTarget, dt);
  if (std::fabs(mfCurrentCameraHeightAboveTarget - mfDesiredHeightAboveTarget) > MATRIX_CAM_HEIGHT_TOLERANCE)
    mfCurrentCameraHeightAboveTarget = ZoomToward(mfCurrentCameraHeightAboveTarget, mfDesiredHeightAboveTarget, dt);
  RebuildView();
}

#else

void MatrixEffectCam::SetInitialAngle(float radians) {
  mCurrentPolarFromTarget.a = tzRadiansToAngle(radians);
}

void MatrixEffectCam::SetInitialDistance(float distance) {
  mCurrentPolarFromTarget.r = distance;
  mbZoomingIn = distance > mfDesiredDistanceFromTarget ? 1 : 0;
}

tzVector3 MatrixEffectCam::DrawnBallPosition() const {
  const RenderSnapshot* frame = ReplayManager::Instance()->mRender;
  return frame != nullptr ? frame->mBall.mPosition : mFinalTarget;
}

void MatrixEffectCam::SampleDrawnBall() {
  mTargetFilterData[mCurrentFilterDataIndex] = DrawnBallPosition();
  mCurrentFilterDataIndex = (mCurrentFilterDataIndex + 1) % MATRIX_CAM_TARGET_FILTER_SIZE;
  tzVector3 sum = {};
  for (const tzVector3& sample : mTargetFilterData) sum = CameraMath::Add(sum, sample);
  mFilteredTargetPosition = CameraMath::Scale(sum, 1.0f / static_cast<f32>(MATRIX_CAM_TARGET_FILTER_SIZE));
}

void MatrixEffectCam::Update(float dt) {
  if (CurrentGameState() == GAMESTATE_PAUSED) {
    RebuildView();
    return;
  }
  mfElapsedTime += dt;
  // The owner is told at every update after the end; the camera keeps going.
  if (mfElapsedTime > mfSpinDuration + mfPauseAfterSpin && mFinishedCallback != nullptr) mFinishedCallback(this);
  if (mfElapsedTime <= mfSpinDuration)
    mCurrentPolarFromTarget.a =
        static_cast<u16>(mCurrentPolarFromTarget.a + tzTruncateToIntOrZero(dt * mfSpinRate * 65536.0f / 360.0f));
  const f32 r = mCurrentPolarFromTarget.r;
  if (mbZoomingIn ? r > mfDesiredDistanceFromTarget : r < mfDesiredDistanceFromTarget)
    mCurrentPolarFromTarget.r = ZoomToward(r, mfDesiredDistanceFromTarget, dt);
  if (std::fabs(mfCurrentCameraHeightAboveTarget - mfDesiredHeightAboveTarget) > MATRIX_CAM_HEIGHT_TOLERANCE)
    mfCurrentCameraHeightAboveTarget = ZoomToward(mfCurrentCameraHeightAboveTarget, mfDesiredHeightAboveTarget, dt);
  if (mbFollowBall) SampleDrawnBall();
  RebuildView();
}

#endif
