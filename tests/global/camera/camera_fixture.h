// What the camera tests share: a still camera with a fixed view, a manager
// emptied between cases, and the game events the cameras raise.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/gl/glmatrix.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gevent/gameevents.h"

namespace cameratest {

// A camera that shows what the case gives it and counts what is asked of it.
class StillCamera : public cBaseCamera {
public:
  explicit StillCamera(eCameraType type = eCameraType_Gameplay, f32 fov = 40.0f) : m_Type(type), m_Fov(fov) {
    LookFrom({{{0.0f, -20.0f, 10.0f}}}, {{{0.0f, 0.0f, 0.0f}}});
  }
  void LookFrom(const tzVector3& camera, const tzVector3& target) {
    m_Camera = camera;
    m_Target = target;
    glMatrixLookAt(m_View, camera, target, tzVector3{{{0.0f, 0.0f, 1.0f}}});
  }

  eCameraType GetType() const override { return m_Type; }
  void Update(float dt) override {
    ++m_nUpdates;
    m_UpSeen = mUpVector;
  }
  const tzMatrix4& GetViewMatrix() const override { return m_View; }
  float GetFOV() const override { return m_Fov; }
  void Reactivate() override { ++m_nReactivations; }
  const tzVector3& GetTargetPosition() const override { return m_Target; }
  const tzVector3& GetCameraPosition() const override { return m_Camera; }

  eCameraType m_Type;
  f32 m_Fov;
  tzMatrix4 m_View;
  tzVector3 m_Camera;
  tzVector3 m_Target;
  tzVector3 m_UpSeen = {};
  int m_nUpdates = 0;
  int m_nReactivations = 0;
};

// Every case starts with an empty ring, no transition, the first up vector
// upright, the developer's switch on the gameplay camera (the still camera's
// type, so the switch leaves a still base camera alone) and an event manager
// whose events the case can read.
class CameraTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetManager();
    m_Events = EventManager::Create(EVENT_POOL_COUNT, EVENT_CONSOLE_RECORD_SIZE);
    m_Events->AddEventHandler(&CameraTest::Record, this, EVENT_ALL_GROUPS);
  }
  void TearDown() override {
    ResetManager();
    delete m_Events;
    g_pEventManager = nullptr;
  }

  static void ResetManager() {
    // The cases own their cameras, which may be gone by now: forget them unread.
    cCameraManager::m_cameraStack = nullptr;
    cCameraManager::m_transition = eCT_NONE;
    cCameraManager::m_fTransitionTime = 1.0f;
    cCameraManager::m_pCallback = nullptr;
    cCameraManager::m_UpVectorStackSize = 0;
    for (tzVector3& up : cCameraManager::m_UpVectorStack) up = {{{0.0f, 0.0f, 1.0f}}};
    cCameraManager::m_matView.SetIdentity();
    cCameraManager::m_fFOV = CAMERA_MANAGER_INITIAL_FOV;
    g_eCurrentCameraType = eCameraType_Gameplay;
  }

  // The event numbers raised since the last call.
  std::vector<u32> TakeEvents() {
    m_Raised.clear();
    m_Events->DispatchEvents();
    return m_Raised;
  }
  int CountOf(const std::vector<u32>& events, u32 number) {
    return static_cast<int>(std::count(events.begin(), events.end(), number));
  }

  static void Record(Event* event, void* param) {
    static_cast<CameraTest*>(param)->m_Raised.push_back(event->m_uEventID);
  }

  EventManager* m_Events = nullptr;
  std::vector<u32> m_Raised;
};

// Runs f with the report channel captured and returns what it printed.
template <class F>
std::string Reported(F&& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

inline void ExpectNear(const tzVector3& v, float x, float y, float z, float tolerance, const char* what) {
  EXPECT_NEAR(v.x, x, tolerance) << what;
  EXPECT_NEAR(v.y, y, tolerance) << what;
  EXPECT_NEAR(v.z, z, tolerance) << what;
}

inline void ExpectMatricesNear(const tzMatrix4& a, const tzMatrix4& b, float tolerance, const std::string& what) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.e[i], b.e[i], tolerance) << what << " element " << i;
}

}  // namespace cameratest
