// The camera manager: the ring, transitions, up vectors and the frame's view.
#include "global/src/camera/cameramanager.h"

#include <algorithm>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/format.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/math/quaternion.h"
#include "engine/global/src/math/scalar.h"
#include "global/src/ai/game.h"
#include "global/src/camera/animcamera.h"
#include "global/src/camera/cameramath.h"
#include "global/src/camera/debugcamera.h"
#include "global/src/camera/fixedcameras.h"
#include "global/src/camera/followcamera.h"
#include "global/src/camera/gameplaycamera.h"
#include "global/src/camera/goalcamera.h"
#include "global/src/camera/replaycamera.h"
#include "global/src/camera/rumblefilter.h"
#include "global/src/fe/frontend.h"
#include "global/src/gamerender/depthoffield.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/drawableobject.h"
#include "global/src/world/world.h"
#include "sdk/os/os.h"

namespace {

tzMatrix4 Identity() {
  tzMatrix4 m;
  m.SetIdentity();
  return m;
}

// A transition of no length is already at its end: the next update shows the
// new view and completes it.
constexpr f32 kInstantTransitionSpeed = 1.0f;

#if !TZ_RELEASE
// Indexed by eCameraType, so the strings must stay in the enum's order, and a new type needs its
// string at the same position. The tweak menu reads the same table.
const char* const kCameraTypeNames[NUM_CAMERA_TYPES] = {
    "Debug",    "Follow Character", "Follow Ball", "Replay",         "Animated",    "Kick Off",    "Top Down",
    "Gameplay", "Matrix Effect",    "Goal",        "Shoot To Score", "Anim Viewer", "Face Closeup",
};

// The developer's switch can hold any 32-bit number, so the type is checked against both ends
// before it indexes the table.
const char* CameraTypeName(s32 type) {
  return type >= 0 && type < NUM_CAMERA_TYPES ? kCameraTypeNames[type] : "(no such type)";
}
#endif

// The ring pointer holds the last camera, the base, and the top one is the start of the ring. With
// a single camera both are the same. Where the ring may be empty, callers test the result for
// null.
cBaseCamera* Top() { return tzDLRingGetStart(cCameraManager::m_cameraStack); }

#if !TZ_RELEASE
// The enum entry writes straight into g_eCurrentCameraType, from 0 to 12. Nothing happens at the
// edit itself; the next Update compares the value with the base camera's type and makes the
// change.
Tweakable s_CameraTweaks[] = {
    {TWEAK_Title, nullptr, "Camera", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Enum, &g_eCurrentCameraType, "Current Camera", 0.0f, static_cast<f32>(NUM_CAMERA_TYPES - 1), 1.0f,
     const_cast<const char**>(kCameraTypeNames)},
    {TWEAK_Float, &dofBehindTarget, "Dof Behind Target", 0.0f, 10.0f, 0.1f, nullptr},
    {TWEAK_Bool, &DepthOfFieldManager::instance.m_bDebugView, "Dof Debug", 0.0f, 0.0f, 0.0f, nullptr},
};

// The table is there before the tweaker builds its menus.
struct CameraTweakRegistration {
  CameraTweakRegistration() {
    TweakRegister("Camera", s_CameraTweaks, static_cast<int>(sizeof(s_CameraTweaks) / sizeof(s_CameraTweaks[0])),
                  /*runtime=*/false);
  }
} s_CameraTweakRegistration;

// The last type the switch could not make, so it is reported once.
s32 s_LastRefusedCameraType = -1;
#endif

}  // namespace

// ---- statics ---------------------------------------------------------------------

cBaseCamera* cCameraManager::m_cameraStack = nullptr;
tzMatrix4 cCameraManager::m_matView = Identity();
tzMatrix4 cCameraManager::m_matPrevView = Identity();
f32 cCameraManager::m_fFOV = CAMERA_MANAGER_INITIAL_FOV;
f32 cCameraManager::m_fPrevFOV = CAMERA_MANAGER_INITIAL_FOV;
eCameraTransition cCameraManager::m_transition = eCT_NONE;
// Progress rests at 1 between transitions, because BeginTransition starts a timed one at 1 minus
// this value, which then gives 0.
f32 cCameraManager::m_fTransitionTime = 1.0f;
f32 cCameraManager::m_fTransitionSpeed = kInstantTransitionSpeed;
CameraTransitionCallback cCameraManager::m_pCallback = nullptr;
tzVector3 cCameraManager::m_UpVectorStack[CAMERA_UP_VECTOR_ENTRIES] = {{{{0.0f, 0.0f, 1.0f}}},
                                                                       {{{0.0f, 0.0f, 1.0f}}}};
s32 cCameraManager::m_UpVectorStackSize = 0;
u16 cCameraManager::m_aJoystickRemap = 0;

eCameraType g_eCurrentCameraType = eCameraType_Gameplay;
cRumbleFilter* pRumbleFilter = nullptr;
CameraLoader TheCameraLoader;

// ---- cameras by type -------------------------------------------------------------

cBaseCamera* CreateCameraOfType(eCameraType type) {
  // Each camera is allocated here and belongs to the caller until it is put in the ring, whose
  // remaining cameras Shutdown deletes.
  switch (type) {
    case eCameraType_Debug: return new cDebugCamera();
    case eCameraType_FollowCharacter: return new cFollowCamera(cFollowCamera::FOLLOW_CHARACTER);
    case eCameraType_FollowBall: return new cFollowCamera(cFollowCamera::FOLLOW_BALL);
    case eCameraType_Replay: return new ReplayCamera();
    case eCameraType_Animated: return new cAnimCamera();
    case eCameraType_KickOff: return new cKickOffCamera();
    case eCameraType_TopDown: return new TopDownCamera();
    case eCameraType_Gameplay: return new GameplayCamera();
    case eCameraType_Goal: return new GoalCamera();
    case eCameraType_ShootToScore: return new cShootToScoreCamera();
    case eCameraType_AnimViewer: return new cAnimViewerCamera();
    case eCameraType_FaceCloseup: return new FaceCam(FACE_CAMERA_SWITCH_DISTANCE);
    // The effect camera is never a base camera.
    default: return nullptr;
  }
}

bool CameraLoader::StartLoad(LoadingManager*) {
  cCameraManager::Startup();
  return true;
}

// ---- life ------------------------------------------------------------------------

void cCameraManager::Startup() {
  // "goalcam" wins when both settings are on. The three possible results all have a case in
  // CreateCameraOfType, so the new base needs no null test.
  const bool goalCamera = Config::Global().Get<bool>("goalcam", false);
  const bool debugCamera = Config::Global().Get<bool>("debugcam", false);
  const eCameraType wanted = goalCamera ? eCameraType_Goal : debugCamera ? eCameraType_Debug : eCameraType_Gameplay;
  cBaseCamera* base = CreateCameraOfType(wanted);
  pRumbleFilter = new cRumbleFilter();
  base->m_pFilter = pRumbleFilter;
  PushCamera(base);
  // This must come before the Update below. With "goalcam" the base has type 9 while the switch
  // starts at 7, and a developer build would replace the new camera with a gameplay camera in its
  // first update.
  g_eCurrentCameraType = base->GetType();

  cAnimCamera::LoadCameraAnimation("art/cameras/startscreen.cam", "startscreen");
  cAnimCamera::LoadCameraAnimation("art/cameras/ShootToScoreCamera.cam", "ShootToScoreCamera");
  // One animation per team, with both strings built from the team's name: a team called "x" loads
  // art/cameras/x_shoottoscorecamera.cam under the name "x_ShootToScoreCamera".
  for (s32 team = 0; team < TEAM_NUM; ++team) {
    const char* teamName = GetTeamName(static_cast<eTeamID>(team));
    const BasicString<char> file = Format("art/cameras/{0}_shoottoscorecamera.cam", teamName);
    const BasicString<char> name = Format("{0}_ShootToScoreCamera", teamName);
    cAnimCamera::LoadCameraAnimation(file.c_str(), name.c_str());
  }
  cAnimCamera::LoadCameraAnimation("art/cameras/pause.cam", "pause");

  // Gives the view matrix, the field of view and the stick angle real values before the first
  // frame asks for them.
  Update(CAMERA_STARTUP_FRAME_TIME);
}

void cCameraManager::Shutdown() {
#if !TZ_RELEASE
  ReplayCamera::CleanUpReplayTweakerCameras();
#endif
  while (m_cameraStack != nullptr) delete tzDLRingRemoveStart(&m_cameraStack);
  cAnimCamera::FreeCameraAnimations();
  // Deleted after the cameras, since those in the ring may still point to it through m_pFilter.
  delete pRumbleFilter;
  pRumbleFilter = nullptr;
  // A transition left running belongs to the match that has gone.
  m_transition = eCT_NONE;
  // A callback still waiting is dropped without a message.
  m_pCallback = nullptr;
}

// ---- the ring --------------------------------------------------------------------

void cCameraManager::FilteredView(const cBaseCamera& camera, tzMatrix4& out) {
  // The view is copied first and shaken in place, so the camera's own matrix stays unshaken and no
  // shake builds up in it.
  out = camera.GetViewMatrix();
  if (camera.m_pFilter != nullptr) camera.m_pFilter->Filter(out, out);
}

void cCameraManager::StopTopCameraShake() {
  // Has to run before a new camera is added: the shaking camera must still be on top to be found,
  // and once covered its filter is no longer updated by Update.
  const cBaseCamera* top = Top();
  if (top != nullptr && top->m_pFilter != nullptr && top->m_pFilter->IsShaking())
    GameEvents::Raise(GE_CAMERA_RUMBLE_STOP);
}

void cCameraManager::ReactivateTop() {
  cBaseCamera* top = Top();
  if (top == nullptr) return;
  if (top->m_pFilter != nullptr) top->m_pFilter->Reset();
  top->Reactivate();
}

void cCameraManager::PushCamera(cBaseCamera* camera) {
  if (m_transition != eCT_NONE) {
    // The aborted transition counts as finished: the next one starts from 0.
    const CameraTransitionCallback callback = m_pCallback;
    // The state is cleared before the callback runs, so a callback that starts a transition of its
    // own does not have it wiped afterwards. The ring is still unchanged at that point, so a
    // camera pushed by the callback ends up below this one.
    m_transition = eCT_NONE;
    m_fTransitionTime = 1.0f;
    m_pCallback = nullptr;
    if (callback != nullptr) callback(eCM_ABORTED_BY_PUSH);
  }
  StopTopCameraShake();
  tzDLRingAddStart(&m_cameraStack, camera);
}

// The popped camera leaves the ring and is the caller's to delete or reuse. The callback stays
// set, so one transition can send eCM_ABORTED_BY_POP here and eCM_COMPLETE later; a callback must
// cope with both.
cBaseCamera* cCameraManager::PopCamera() {
  // The transition goes on toward the new top camera and completes later.
  if (m_transition != eCT_NONE && m_pCallback != nullptr) m_pCallback(eCM_ABORTED_BY_POP);
  if (m_cameraStack == nullptr) return nullptr;
  cBaseCamera* camera = tzDLRingRemoveStart(&m_cameraStack);
  ReactivateTop();
  return camera;
}

// Must be called before the ring changes, because the view it stores as the start of the blend is
// that of the camera on top now.
void cCameraManager::BeginTransition(float duration, eCameraTransition type, CameraTransitionCallback callback,
                                     eCameraMessage abortMessage) {
  if (m_transition != eCT_NONE && m_pCallback != nullptr) m_pCallback(abortMessage);
  const cBaseCamera* top = Top();
  if (top != nullptr) {
    FilteredView(*top, m_matPrevView);
    m_fPrevFOV = top->GetFOV();
  } else {
    // With no camera to ask, the blend starts from the last view shown.
    m_matPrevView = m_matView;
    m_fPrevFOV = m_fFOV;
  }
  m_transition = type;
  m_pCallback = callback;
  if (duration > 0.0f) {
    // A duration of 2 seconds gives a speed of 0.5, which is progress per second.
    m_fTransitionSpeed = 1.0f / duration;
    // An interrupted transition's blend is mirrored into the new one.
    m_fTransitionTime = 1.0f - m_fTransitionTime;
  } else {
    m_fTransitionSpeed = kInstantTransitionSpeed;
    m_fTransitionTime = 1.0f;
  }
}

void cCameraManager::PushCameraWithTransition(cBaseCamera* camera, float duration, eCameraTransition type,
                                              CameraTransitionCallback callback) {
  // Comes before the shake is stopped and the camera added, so the stored view is the old top
  // camera's, shake included.
  BeginTransition(duration, type, callback, eCM_ABORTED_BY_PUSH);
  StopTopCameraShake();
  tzDLRingAddStart(&m_cameraStack, camera);
}

cBaseCamera* cCameraManager::PopCameraWithTransition(float duration, eCameraTransition type,
                                                     CameraTransitionCallback callback) {
  // Runs while the leaving camera is still on top, so the blend starts from its view and ends at
  // the camera uncovered below.
  BeginTransition(duration, type, callback, eCM_ABORTED_BY_POP);
  if (m_cameraStack == nullptr) return nullptr;
  cBaseCamera* camera = tzDLRingRemoveStart(&m_cameraStack);
  ReactivateTop();
  return camera;
}

void cCameraManager::Remove(eCameraType type) {
  bool changed = false;
  // The search starts again from the top after each removal, so no link of a removed camera is
  // followed. The base camera is taken too if it has the type, which may leave the ring empty;
  // ReactivateTop allows for that.
  while (cBaseCamera* camera = GetCamera<cBaseCamera>(type)) {
    tzDLRingRemove(&m_cameraStack, camera);
    changed = true;
  }
  if (changed) ReactivateTop();
}

void cCameraManager::Remove(const cBaseCamera& camera) {
  if (tzDLRingRemoveSafely(&m_cameraStack, const_cast<cBaseCamera*>(&camera))) ReactivateTop();
}

bool cCameraManager::HasCamera(cBaseCamera* camera) { return tzDLRingValidateContainsElement(m_cameraStack, camera); }

// ---- the frame's view --------------------------------------------------------------

void cCameraManager::Update(float dt) {
  if (m_cameraStack == nullptr) return;
#if !TZ_RELEASE
  FollowCameraTypeSwitch();
#endif
  cBaseCamera* top = Top();
  // Set before the camera's update so that the view it builds can use this frame's tilt. It is
  // overwritten every frame, so a value written to the camera elsewhere does not last.
  top->mUpVector = m_UpVectorStack[m_UpVectorStackSize];
  top->Update(dt);
  // The camera's own update may have changed the ring (an animation's end).
  top = Top();
  if (top == nullptr) return;
  if (top->m_pFilter != nullptr) top->m_pFilter->Update(dt);

  if (m_transition == eCT_EASE_IN) {
    UpdateTransitionView(*top);
  } else if (m_transition == eCT_NONE) {
    FilteredView(*top, m_matView);
    m_fFOV = std::max(top->GetFOV(), CAMERA_MANAGER_MIN_FOV);
  }
  UpdateJoystickRemap();
}

void cCameraManager::UpdateTransitionView(const cBaseCamera& top) {
  // Progress is read before it is advanced below, so a transition starting at 0 shows the previous
  // view unchanged on its first update.
  const f32 t = m_fTransitionTime;
  const f32 t3 = t * t * t;
  // The curve 6t^5 - 15t^4 + 10t^3 starts and stops without a jerk: 0 gives 0, 0.25 about 0.10,
  // 0.5 gives 0.5 and 1 gives 1. It is symmetric, so mirrored progress suits an interrupted blend:
  // at 0.3 the new camera has weight 0.163, and popping it restarts at 0.7, where the old camera
  // has weight 0.837, so the picture does not jump.
  const f32 s = 6.0f * t3 * t * t - 15.0f * t3 * t + 10.0f * t3;

  tzMatrix4 view;
  FilteredView(top, view);
  tzQuaternion from, to, blend;
  tzMatrixToQuat(from, m_matPrevView);
  tzMatrixToQuat(to, view);
  tzQuatSlerp(blend, from, to, s);
  tzQuatToMatrix(m_matView, blend);
  // The quaternions carry only rotation, so the translation is blended apart, after the rotation
  // has been written. These are the view matrix's own translation terms, not the camera's position
  // in the world.
  m_matView.m41 = (1.0f - s) * m_matPrevView.m41 + s * view.m41;
  m_matView.m42 = (1.0f - s) * m_matPrevView.m42 + s * view.m42;
  m_matView.m43 = (1.0f - s) * m_matPrevView.m43 + s * view.m43;
  m_matView.m44 = 1.0f;
  m_fFOV = std::max(m_fPrevFOV + (top.GetFOV() - m_fPrevFOV) * s, CAMERA_MANAGER_MIN_FOV);

  // Fixed time, not frame time: a transition takes the same number of frames
  // at any frame rate.
  m_fTransitionTime += g_fSimulationTick * m_fTransitionSpeed;
  if (m_fTransitionTime > 1.0f) {
    // Finished at 1, so the next transition starts from 0.
    m_transition = eCT_NONE;
    m_fTransitionTime = 1.0f;
    // Kept in a local because the member is cleared first; the callback may then begin another
    // transition safely. Nothing after the call uses the top camera, which the callback may have
    // removed.
    const CameraTransitionCallback callback = m_pCallback;
    m_pCallback = nullptr;
    if (callback != nullptr) callback(eCM_COMPLETE);
  }
}

void cCameraManager::UpdateJoystickRemap() {
  // The view direction's angle on the ground, the back vector turned round.
  const u16 back = tzRadiansToAngle(tzATan2f(m_matView.m23, m_matView.m13));
  // The u16 wraps by itself. Looking along +x, the back vector points to -x, which is a half turn;
  // adding another half turn gives 0.
  m_aJoystickRemap = static_cast<u16>(back + TZ_ANGLE_HALF_TURN);
}

#if !TZ_RELEASE
void cCameraManager::FollowCameraTypeSwitch() {
  // Only the base camera is exchanged; cameras pushed above it keep their places. Update has
  // already returned if the ring is empty, so this is not null.
  cBaseCamera* base = m_cameraStack;
  if (base->GetType() == g_eCurrentCameraType) return;
  eCameraType wanted = g_eCurrentCameraType;
  // With this setting, types above 7 become the gameplay camera, so a choice of 9 is treated as 7.
  if (Config::Global().Get<bool>("nocameratweakcrash", false) && wanted > eCameraType_Gameplay)
    wanted = eCameraType_Gameplay;
  // The switch shows the type the base camera has, so a substituted type is
  // made once rather than again every frame.
  if (wanted == base->GetType()) {
    g_eCurrentCameraType = wanted;
    return;
  }
  // Made before the old camera is touched, so a type with no camera leaves the present one in
  // place.
  cBaseCamera* camera = CreateCameraOfType(wanted);
  if (camera == nullptr) {
    // The switch keeps the refused value, so this path is taken every frame until it changes; the
    // stored type limits the report to one.
    if (s_LastRefusedCameraType != wanted) {
      OSReport("cCameraManager: camera switch to %s (%d) ignored: no such camera here; the %s camera stays\n",
               CameraTypeName(wanted), static_cast<int>(wanted), CameraTypeName(base->GetType()));
      s_LastRefusedCameraType = wanted;
    }
    return;
  }
  s_LastRefusedCameraType = -1;
  if (WorldManager::s_World != nullptr) WorldManager::s_World->HandleCameraSwitch();
  base->m_pFilter = nullptr;
  tzDLRingRemove(&m_cameraStack, base);
  delete base;
  // Added at the end, where it becomes the ring's last camera and so the base again, below any
  // others.
  tzDLRingAddEnd(&m_cameraStack, camera);
  // Taken from the new camera itself, so the comparison at the top of this method matches on the
  // next frame.
  g_eCurrentCameraType = camera->GetType();
}
#endif

// ---- queries -----------------------------------------------------------------------

void cCameraManager::GetViewVector(tzVector3& out) { out = {{{-m_matView.m13, -m_matView.m23, -m_matView.m33}}}; }

float cCameraManager::GetDistanceFromCameraToObject(const tzVector3& point) {
  // Measured from the top camera's own position, which during a transition is not where the
  // blended view is seen from.
  const cBaseCamera* top = Top();
  if (top == nullptr) return 0.0f;
  return CameraMath::Length(CameraMath::Sub(point, top->GetCameraPosition()));
}

bool cCameraManager::IsObjectOccludingField(const DrawableObject* object) {
  const cBaseCamera* top = Top();
  if (object == nullptr || top == nullptr) return false;
  const tzVector3 camera = top->GetCameraPosition();
  const f32 gx = cField::GetGoalLineX(1u);
  const f32 sy = cField::GetSidelineY(1u);
  // A camera over the field, at whatever height, has nothing between it and the field.
  if (camera.x >= -gx && camera.x <= gx && camera.y >= -sy && camera.y <= sy) return false;
  // The nearest point of the field, on the ground.
  const tzVector3 field = {{{std::clamp(camera.x, -gx, gx), std::clamp(camera.y, -sy, sy), 0.0f}}};
  // Only distances from the camera are compared, squared to avoid roots, and the object counts by
  // its origin, not its size. With goal lines at 20 and sidelines at 10, a camera at (0, -30, 15)
  // has its nearest field point at (0, -10, 0), 25 away, so an object closer than 25 returns true.
  const tzVector3& position = object->GetWorldMatrix().GetTranslation();
  return CameraMath::LengthSquared(CameraMath::Sub(position, camera)) <
         CameraMath::LengthSquared(CameraMath::Sub(field, camera));
}

// ---- up vectors and shakes --------------------------------------------------------------

void cCameraManager::PushUpVector() {
  // With two entries, index 0 moves to 1, and at index 1 the test 1 + 1 >= 2 stops it before it
  // runs past the array.
  if (m_UpVectorStackSize + 1 >= CAMERA_UP_VECTOR_ENTRIES) {
    OSReport("cCameraManager: up vector pushed while on its last entry (%d): it stays there\n",
             static_cast<int>(m_UpVectorStackSize));
    return;
  }
  ++m_UpVectorStackSize;
}

// Sets the index outright, so calling it without a push before does no harm.
void cCameraManager::PopUpVector() { m_UpVectorStackSize = 0; }

void cCameraManager::SetUpVectorTilt(float a, float b) {
  // Degrees to binary angles as the boss's tilt always was: the product with
  // 65536 truncated, then divided by 360.
  const u16 angleA = static_cast<u16>(static_cast<u32>(tzTruncateToIntOrZero(a * 65536.0f) / 360));
  const u16 angleB = static_cast<u16>(static_cast<u32>(tzTruncateToIntOrZero(b * 65536.0f) / 360));
  f32 sa, ca, sb, cb;
  tzSinCos(&sa, &ca, angleA);
  tzSinCos(&sb, &cb, angleB);
  // Built from straight up each time, so repeated calls do not add up: a leans it along y, b along
  // x, and zero for both gives (0, 0, 1).
  const tzVector3 up = {{{sb, sa, ca * cb}}};
  // Tilting both ways makes the vector too long: 30 and 30 degrees give a squared length of 0.25 +
  // 0.25 + 0.5625 = 1.0625. The length cannot be zero, since when both sines are 0 the cosines are
  // 1 or -1. Cameras receive the result at the next Update.
  m_UpVectorStack[m_UpVectorStackSize] = CameraMath::Scale(up, 1.0f / CameraMath::Length(up));
}

void cCameraManager::FireCameraRumbleFilter(float x, float y) {
  cBaseCamera* top = Top();
  if (top != nullptr && top->m_pFilter != nullptr) top->m_pFilter->Rumble(x, y);
}
