// The camera manager: the ring of cameras that can drive the view, the view
// matrix and field of view of each frame (blended from the previous view
// during a timed transition and shaken by the top camera's rumble filter), the
// up vectors that let the boss tilt the field, and the angle that turns stick
// input into camera-relative directions.
//
// The camera loader starts it while a match loads; the begin-frame task
// updates it every frame; the match's destruction shuts it down.  Main thread
// only; callbacks are called from inside the push, pop and update operations.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/loader/loadingmanager.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"
#include "global/src/camera/basecamera.h"

class DrawableObject;
class cRumbleFilter;

// ---- constants -------------------------------------------------------------------

// The field of view before any camera has driven the view, degrees.
constexpr f32 CAMERA_MANAGER_INITIAL_FOV = 50.0f;
// The view's field of view never drops below this, degrees.
constexpr f32 CAMERA_MANAGER_MIN_FOV = 1.0f;
// Up-vector entries: the field's normal up and the one a replay keeps.
constexpr int CAMERA_UP_VECTOR_ENTRIES = 2;
// The frame time of the update that ends the start-up, seconds.
constexpr f32 CAMERA_STARTUP_FRAME_TIME = 0.017f;

// ---- enums -----------------------------------------------------------------------

enum eCameraTransition : s32 {
  eCT_NONE = 0,
  eCT_EASE_IN = 1,
};

// What a transition's callback is told.
enum eCameraMessage : s32 {
  eCM_ABORTED_BY_POP = 0,
  eCM_ABORTED_BY_PUSH = 1,
  eCM_COMPLETE = 2,
};

typedef void (*CameraTransitionCallback)(eCameraMessage message);

// ---- the manager -------------------------------------------------------------------

class cCameraManager {
public:
  // life

  // Makes the base camera ("goalcam", "debugcam" or the gameplay camera) with
  // the rumble filter, loads the camera animations and updates once.
  static void Startup();
  // Destroys every camera in the ring, the animations and the rumble filter.
  static void Shutdown();
  // Once a frame: updates the top camera and takes the frame's view from it.
  // Does nothing while the ring is empty.
  static void Update(float dt);

  // the ring: the first camera is the top one, the last the base camera

  // The camera goes on top at once; a running transition is aborted.
  static void PushCamera(cBaseCamera* camera);
  // Takes the top camera off at once and returns it (null for an empty ring).
  static cBaseCamera* PopCamera();
  // The same with a timed blend from the present view.
  static void PushCameraWithTransition(cBaseCamera* camera, float duration, eCameraTransition type,
                                       CameraTransitionCallback callback);
  static cBaseCamera* PopCameraWithTransition(float duration, eCameraTransition type,
                                              CameraTransitionCallback callback);
  // Take every camera of the type, or the one camera, out of the ring; the
  // caller owns what was removed.  When the ring changed, the top camera's
  // filter is reset and it is told to reactivate.
  static void Remove(eCameraType type);
  static void Remove(const cBaseCamera& camera);
  static bool HasCamera(cBaseCamera* camera);
  // The first camera from the top of that type, as its class, or null.
  template <class T>
  static T* GetCamera(eCameraType type);

  // queries

  // The view direction in the world (the negated third column of the view).
  static void GetViewVector(tzVector3& out);
  // From the top camera to the point; 0 with no camera.
  static float GetDistanceFromCameraToObject(const tzVector3& point);
  // True when the object stands between a camera outside the field and the
  // nearest point of the field; the world fades such objects.
  static bool IsObjectOccludingField(const DrawableObject* object);

  // up vectors

  // Moves to the second entry (a replay keeps the tilt of its start); on the
  // second it stays, reported.
  static void PushUpVector();
  // Back to the first entry.
  static void PopUpVector();
  // The current up vector tilted by a and b degrees (the boss).
  static void SetUpVectorTilt(float a, float b);

  // Kicks the top camera's rumble filter, when it has one.
  static void FireCameraRumbleFilter(float x, float y);

  static cBaseCamera* m_cameraStack;   // the ring's head: the base camera
  static tzMatrix4 m_matView;
  static tzMatrix4 m_matPrevView;
  static f32 m_fFOV;
  static f32 m_fPrevFOV;
  static eCameraTransition m_transition;
  static f32 m_fTransitionTime;        // progress, 0 to 1
  static f32 m_fTransitionSpeed;       // progress per second of fixed time
  static CameraTransitionCallback m_pCallback;
  static tzVector3 m_UpVectorStack[CAMERA_UP_VECTOR_ENTRIES];
  static s32 m_UpVectorStackSize;      // index of the current up vector
  static u16 m_aJoystickRemap;

private:
  // The top camera's view, through its filter when it has one.
  static void FilteredView(const cBaseCamera& camera, tzMatrix4& out);
  // Starts a transition from the top camera's present view.
  static void BeginTransition(float duration, eCameraTransition type, CameraTransitionCallback callback,
                              eCameraMessage abortMessage);
  // Raises GE_CAMERA_RUMBLE_STOP when the top camera is still shaking.
  static void StopTopCameraShake();
  // After the ring changed: the new top camera starts afresh.
  static void ReactivateTop();
  static void UpdateTransitionView(const cBaseCamera& top);
  static void UpdateJoystickRemap();
#if !TZ_RELEASE
  // Follows the developer's "Current Camera" switch.
  static void FollowCameraTypeSwitch();
#endif
};

template <class T>
T* cCameraManager::GetCamera(eCameraType type) {
  if (m_cameraStack == nullptr) return nullptr;
  cBaseCamera* camera = m_cameraStack->next;
  for (;;) {
    if (camera->GetType() == type) return static_cast<T*>(camera);
    if (camera == m_cameraStack) return nullptr;
    camera = camera->next;
  }
}

// ---- the base camera's type and the cameras by type ----------------------------------

// The base camera's type (the developer switch "Current Camera").
extern eCameraType g_eCurrentCameraType;
// The shake filter given to the base camera at start-up.
extern cRumbleFilter* pRumbleFilter;

// A new camera of the type (the face camera at 2 m), or null for a type that
// has no camera class (eCameraType_MatrixEffect and values out of range).
cBaseCamera* CreateCameraOfType(eCameraType type);

// ---- the loader ----------------------------------------------------------------------

class CameraLoader : public Loader {
public:
  // Starts the camera manager and is finished at once.
  bool StartLoad(LoadingManager* manager) override;
  const char* GetName() override { return "CameraLoader"; }
};

extern CameraLoader TheCameraLoader;
