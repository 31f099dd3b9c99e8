// The camera manager (interim: one still camera).
#include "global/src/camera/cameramanager.h"

// The still camera's field of view.
constexpr float CAMERA_DEFAULT_FOV_DEGREES = 45.0f;

float cCameraManager::m_fFOV = CAMERA_DEFAULT_FOV_DEGREES;
tzMatrix4 cCameraManager::m_matView = [] {
  tzMatrix4 m;
  m.SetIdentity();
  return m;
}();
int cCameraManager::m_nUpVectorDepth = 0;
CameraLoader TheCameraLoader;

void cCameraManager::Update(float) {}
void cCameraManager::PushUpVector() { ++m_nUpVectorDepth; }
void cCameraManager::PopUpVector() {
  if (m_nUpVectorDepth > 0) --m_nUpVectorDepth;
}
void cCameraManager::Shutdown() {}
