// The camera manager: the cameras of the match and the view they give.
//
// Interim: one still camera (identity view, 45 degrees); no camera is loaded.
#pragma once

#include "engine/global/src/loader/loadingmanager.h"
#include "engine/global/src/math/matrix.h"

class cCameraManager {
public:
  // Once a frame (the begin-frame task).
  static void Update(float dt);
  // A replay keeps the up vector current when it starts.
  static void PushUpVector();
  static void PopUpVector();
  // When the match is destroyed.
  static void Shutdown();

  // Vertical field of view, degrees.
  static float m_fFOV;
  static tzMatrix4 m_matView;
  static int m_nUpVectorDepth;
};

class CameraLoader : public Loader {
public:
  bool StartLoad(LoadingManager* manager) override { return true; }
  const char* GetName() override { return "CameraLoader"; }
};

extern CameraLoader TheCameraLoader;
