// The camera operators' head tracking.
#include "global/src/gamerender/cameraguy.h"

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "global/src/ai/headtracking.h"
#include "global/src/render/presentation.h"

// Turns a camera operator's head towards the ball. Init() hooks the head node of the pose
// accumulator, and Update() hands the tracker the ball's position from the replay frame. When the
// node matrices are built, the hook advances the tracker and rewrites the head's matrix. The hook
// holds a raw pointer to this object, so the object must outlive any pose building that uses it.
CameraGuy::CameraGuy(const cSHierarchy& hierarchy, u32 modelID, cHeadTrack* headTrack)
    : SkinAnimatedNPC(hierarchy, modelID), mpHeadTrack(headTrack) {}

CameraGuy::~CameraGuy() {
  delete mpHeadTrack;
  mpHeadTrack = nullptr;
}

void CameraGuy::Init() {
  // Node 1 needs a skeleton of at least two nodes; a smaller one gets no hook.
  if (mpPoseAccumulator == nullptr || mpPoseAccumulator->GetNumNodes() <= CAMERA_GUY_HEAD_NODE) return;
  mpPoseAccumulator->SetBuildNodeMatrixCallback(CAMERA_GUY_HEAD_NODE, CameraGuyHeadTrackUpdateCallback,
                                                reinterpret_cast<std::uintptr_t>(this), 0);
}

void CameraGuy::Update(float dt) {
  SkinAnimatedNPC::Update(dt);
  if (mpHeadTrack == nullptr) return;
  mpHeadTrack->m_bTrackOOI = 1;
  const RenderSnapshot* frame = ReplayManager::Instance()->mRender;
  if (frame != nullptr) mpHeadTrack->m_v3OOI = frame->mBall.mPosition;
}

void CameraGuy::Render() { SkinAnimatedNPC::Render(); }

void CameraGuyHeadTrackUpdateCallback(std::uintptr_t guy, std::uintptr_t, cPoseAccumulator* accumulator,
                                      unsigned nodeIndex, int) {
  CameraGuy* self = reinterpret_cast<CameraGuy*>(guy);
  if (self == nullptr || self->mpHeadTrack == nullptr || accumulator == nullptr) return;
  const int node = static_cast<int>(nodeIndex);
  const f32 dt = tzTaskManager::m_pInstance != nullptr ? tzTaskManager::m_pInstance->m_fCurrentTimeDelta : 0.0f;
  cHeadTrack& head = *self->mpHeadTrack;
  head.Update(accumulator->GetNodeMatrix(node), dt, g_aCameraOOIConstraint, g_nCameraSpinMax, CAMERA_GUY_HEAD_RATE);
  // Whole 16-bit angles, as the tracker's answers are read everywhere.
  const f32 spin = static_cast<f32>(static_cast<s16>(static_cast<s32>(head.m_fHeadSpin)));
  // The fraction is dropped and the value wraps to 16 bits: 40000.7 becomes 40000 and then -25536,
  // the same direction on a circle of 65536 units.
  const f32 tilt = static_cast<f32>(static_cast<s16>(static_cast<s32>(head.m_fHeadTilt)));
  CalcHeadTrackMatrix(spin, tilt, *accumulator, node);
}
