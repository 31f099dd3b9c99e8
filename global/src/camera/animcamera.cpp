// The animated camera: playing a loaded camera animation.
#include "global/src/camera/animcamera.h"

#include <cmath>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/math/scalar.h"
#include "global/src/camera/cameramath.h"
#include "global/src/gamerender/depthoffield.h"
#include "global/src/main/gameclock.h"

// Plays keyed camera paths. Each update moves a position between 0 and 1 through the active
// animation, wraps or holds it at the ends, runs the end callback, and then rebuilds the view from
// the two keys around that position. Offset, mirror and the turn about the aim are applied to the
// blended key, not to the stored keys, which all cameras share. Constructor and destructor keep a
// list of the existing cameras, which the freeing code walks to detach them from an animation. The
// focus distance is one shared value, so the camera that built its view last decides it.
f32 dofBehindTarget = CAMERA_DOF_BEHIND_TARGET;

cAnimCamera* cAnimCamera::s_pLiveCameras = nullptr;

namespace {

// Time past the end of a loop comes round again; time outside the animation
// of one that stops is held at its ends.
f32 Wrap(f32 time, bool cyclic) {
  if (cyclic) {
    const f32 wrapped = time - std::floor(time);
    // 1.25 becomes 0.25 and -0.25 becomes 0.75. A tiny negative time can round to exactly 1.0
    // after the subtraction, so anything outside [0, 1) becomes 0.
    return wrapped >= 0.0f && wrapped < 1.0f ? wrapped : 0.0f;
  }
  if (time >= 1.0f) return 1.0f;
  return time > 0.0f ? time : 0.0f;
}

}  // namespace

cAnimCamera::cAnimCamera()
    : m_bCyclic(1),
      m_bUseSimulationTime(0),
      m_LetManagerDoUpdate(1),
      m_vecCamera{},
      m_vecTarget{},
      m_fAnimationTime(0.0f),
      m_fAnimationSpeed(1.0f),
      m_fLastSimulationTime(-1.0f),
      m_pActiveCameraData(m_cameraDataList),
      m_OffsetPos{},
      m_Mirror{{{1.0f, 1.0f, 1.0f}}},
      mFacingAngle(0),
      m_Fov(CAMERA_BASE_FOV),
      m_EndOfAnimationCallback(nullptr) {
  m_matView.SetIdentity();
  m_pNextLiveCamera = s_pLiveCameras;
  s_pLiveCameras = this;
}

cAnimCamera::~cAnimCamera() {
  // Walks the links rather than the cameras, so the first camera is unlinked in the same way as a
  // later one.
  for (cAnimCamera** link = &s_pLiveCameras; *link != nullptr; link = &(*link)->m_pNextLiveCamera) {
    if (*link == this) {
      *link = m_pNextLiveCamera;
      break;
    }
  }
}

void cAnimCamera::SelectCameraAnimation(const char* name) {
  // Makes a simulation-time camera start from 0 at its next update. A frame-time camera that finds
  // the name carries its present position into the new animation.
  m_fLastSimulationTime = -1.0f;
  const u32 hash = tzStringLowerHash(name);
  for (cCameraData* data = m_cameraDataList; data != nullptr; data = data->next) {
    if (data->m_uHashID == hash) {
      m_pActiveCameraData = data;
      return;
    }
  }
  if (m_pActiveCameraData == nullptr) return;
  m_fAnimationTime = 0.0f;
  BuildView();
}

void cAnimCamera::Update(float dt) {
  if (m_LetManagerDoUpdate) ManualUpdate(dt);
}

void cAnimCamera::ManualUpdate(float dt) {
  const cCameraData* data = m_pActiveCameraData;
  if (data == nullptr) return;
  // Keys mark the ends of intervals, so 31 keys last one second and a single key lasts none. The
  // loader refuses a count of 0, which would wrap here.
  const f32 duration = static_cast<f32>(data->m_uKeyCount - 1) / CAMERA_ANIM_KEYS_PER_SECOND;

  bool advanced = true;
  f32 seconds = 0.0f;
  if (m_bUseSimulationTime) {
    const f32 now = FixedUpdateClock::mSimulationTime;
    // The first update after a selection only records the clock, so time that passed before it is
    // not counted.
    if (m_fLastSimulationTime < 0.0f) {
      m_fAnimationTime = 0.0f;
      advanced = false;
    } else {
      seconds = (now - m_fLastSimulationTime) * m_fAnimationSpeed;
    }
    m_fLastSimulationTime = now;
  } else {
    seconds = dt * m_fAnimationSpeed;
  }
  if (advanced) {
    // A single key has no length: any advance is the whole animation.
    if (duration > 0.0f)
      m_fAnimationTime += seconds / duration;
    else
      m_fAnimationTime = 1.0f;
  }

  // Taken before wrapping, which would turn a finished loop's 1.0 into 0 and hide the end.
  const bool reachedEnd = m_fAnimationTime >= 1.0f;
  m_fAnimationTime = Wrap(m_fAnimationTime, m_bCyclic != 0);
  // The callback may select, unselect or free animations. BuildView therefore reads the active
  // animation afresh, and the local data pointer must not be used after this call.
  if (reachedEnd && m_EndOfAnimationCallback != nullptr) m_EndOfAnimationCallback();
  BuildView();
}

void cAnimCamera::BuildView() {
  const cCameraData* data = m_pActiveCameraData;
  if (data == nullptr) return;
  const CameraKey* keys = data->m_pKey;
  const u32 last = data->m_uKeyCount - 1;

  tzVector3 camera, target;
  tzQuaternion rotation;
  f32 fov;
  const f32 time = m_fAnimationTime;
  if (time < 1.0f && last > 0) {
    // With 31 keys, time 0.51 gives f = 15.3: keys 15 and 16 blended at t = 0.3.
    f32 f = time * static_cast<f32>(last);
    if (!(f > 0.0f)) f = 0.0f;
    // Just below 1 the product can round up to last. The final pair is then used with t = 1, which
    // keeps keys[i + 1] inside the array.
    const u32 i = f < static_cast<f32>(last) ? static_cast<u32>(f) : last - 1;
    const f32 t = f - static_cast<f32>(i);
    const CameraKey& a = keys[i];
    const CameraKey& b = keys[i + 1];
    camera = CameraMath::Lerp(a.v3CameraPos, b.v3CameraPos, t);
    target = CameraMath::Lerp(a.v3TargetPos, b.v3TargetPos, t);
    tzQuatSlerp(rotation, a.cameraRot, b.cameraRot, t);
    fov = a.fFOV + (b.fFOV - a.fFOV) * t;
  } else {
    // A time below 1 gets here only when there is a single key.
    const CameraKey& key = keys[time < 1.0f ? 0 : last];
    camera = key.v3CameraPos;
    target = key.v3TargetPos;
    rotation = key.cameraRot;
    fov = key.fFOV;
  }

  for (int axis = 0; axis < 3; ++axis) {
    // The offset is added before mirroring and so is mirrored too: position 10, offset 2 and
    // factor -1 give -12.
    camera.e[axis] = (camera.e[axis] + m_OffsetPos.e[axis]) * m_Mirror.e[axis];
    target.e[axis] = (target.e[axis] + m_OffsetPos.e[axis]) * m_Mirror.e[axis];
  }
  // The test is needed: with all factors at 1 the lines below would negate x, y and z and so
  // reverse the rotation.
  if (m_Mirror.x != 1.0f || m_Mirror.y != 1.0f || m_Mirror.z != 1.0f) {
    // A reflected path turns the other way round about the reflected axes.
    rotation.x *= -m_Mirror.x;
    rotation.y *= -m_Mirror.y;
    rotation.z *= -m_Mirror.z;
  }

  tzMatrix4 world;
  tzQuatToMatrix(world, rotation);
  world.SetTranslation(camera);
  if (mFacingAngle != 0) {
    // Turned about the vertical through the aim.
    tzMatrix4 toTarget, turn, back;
    // Moves the aim to the origin, turns, and moves it back. The aim stays where it is and its
    // distance to the camera does not change, so the focus distance below still holds.
    toTarget.SetIdentity();
    toTarget.SetTranslation(CameraMath::Scale(target, -1.0f));
    tzMakeRotationMatrixZ(turn, tzAngleToRadians(mFacingAngle));
    back.SetIdentity();
    back.SetTranslation(target);
    tzMultMatrices(world, world, toTarget);
    tzMultMatrices(world, world, turn);
    tzMultMatrices(world, world, back);
  }
  // The world matrix is a rotation and a translation.
  tzInvertRotTransMatrix(m_matView, world);

  m_vecCamera = camera;
  m_vecTarget = target;
  m_Fov = fov;
  DepthOfFieldManager::instance.m_fDistanceFromCamera =
      CameraMath::Length(CameraMath::Sub(camera, target)) + dofBehindTarget;
}
