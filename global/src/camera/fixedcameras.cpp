// The kick-off, super-shot and face cameras.
#include "global/src/camera/fixedcameras.h"

#include <cmath>

#include "engine/global/src/sanim/poseaccumulator.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/character.h"
#include "global/src/ai/player.h"
#include "global/src/camera/cameramath.h"

// ---- a camera at a point, looking at another, and the kick-off camera ----------------------

cLookAtCamera::cLookAtCamera(const tzVector3& camera, const tzVector3& target)
    : m_v3Camera(camera), m_v3Target(target) {
  m_matView.SetIdentity();
}

void cLookAtCamera::Update(float) { CameraMath::LookAt(m_matView, m_v3Camera, m_v3Target, mUpVector); }

cKickOffCamera::cKickOffCamera() : cLookAtCamera(vecCameraDefault, vecTargetDefault) {}

// ---- the super-shot camera -------------------------------------------------------------

cShootToScoreCamera::cShootToScoreCamera()
    : cLookAtCamera(SHOOT_TO_SCORE_CAMERA_POSITION, SHOOT_TO_SCORE_CAMERA_TARGET) {
  Update(0.0f);
}

// ---- the face camera ---------------------------------------------------------------------

FaceCam::FaceCam(float distance)
    : mpCharacter(nullptr), mDistance(distance), mTargetPosition{}, mCameraPosition{} {
  mViewMatrix.SetIdentity();
}

void FaceCam::Update(float) {
  const cCharacter* character = mpCharacter != nullptr ? mpCharacter : GetPlayerFromPadIndex(0);
  if (character == nullptr) return;
  const cPoseAccumulator* pose = character->m_pPoseAccumulator;
  const int head = character->m_nHeadJointIndex;
  if (pose == nullptr || head < 0 || head >= pose->GetNumNodes()) return;

  // The head bone's second axis on the ground is the way the face looks.
  const tzMatrix4& headMatrix = pose->GetNodeMatrix(head);
  const f32 ax = headMatrix.m21;
  const f32 ay = headMatrix.m22;
  const f32 length = std::sqrt(ax * ax + ay * ay);
  // A head looking straight up or down has no way on the ground: the camera
  // keeps its place and view.
  if (!(length > 0.0f) || !std::isfinite(length)) return;

  const tzVector3 target = headMatrix.GetTranslation();
  const f32 k = mDistance / length;
  const tzVector3 camera = {{{target.x + ax * k, target.y + ay * k, target.z}}};
  if (!CameraMath::LookAt(mViewMatrix, camera, target, mUpVector)) return;
  mTargetPosition = target;
  mCameraPosition = camera;
}
