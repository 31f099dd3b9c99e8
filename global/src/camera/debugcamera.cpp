// The debug, top-down and animation viewer's cameras.
#include "global/src/camera/debugcamera.h"

#include <algorithm>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/field.h"
#include "global/src/ai/player.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/cameramath.h"
#include "global/src/main/gameclock.h"

// Builds views for three development cameras. The debug camera's Update reads controller 0 first,
// then turns radius, azimuth, elevation and height into a camera position about the target. Its
// controls steer along the axes of the view matrix left by the previous update, so that matrix
// must hold something valid before the first one. The top-down camera only places its points in
// Update and builds the matrix when asked for it, while the animation viewer's camera feeds a
// player's position to the follow camera.
f32 cDebugCamera::sfDebugCamFOV = 60.0f;
bool cDebugCamera::sbRenderTarget = true;
f32 cDebugCamera::sfControlSpeedScale = 1.0f;

bool TopDownCamera::sbFocusOnBall = false;
f32 TopDownCamera::sfCameraHeight = 21.0f;
f32 TopDownCamera::sfFov = 90.0f;

namespace {

constexpr tzVector3 kDebugCameraUp = {{{0.0f, 0.0f, 1.0f}}};
// Screen up on the top-down view: towards the far touch line.
constexpr tzVector3 kTopDownCameraUp = {{{0.0f, 1.0f, 0.0f}}};

#if !TZ_RELEASE
const char* const kDebugCameraLockText = "LOCKED. Press X+Y to unlock controls.";

TweakCFunc s_PointAtNetRow = {0, &PointAtNet};

Tweakable s_DebugCameraTweaks[] = {
    {TWEAK_Title, nullptr, "Camera", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_PointAtNetRow, "Point debug cam at net", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &cDebugCamera::sbRenderTarget, "Render target in debug cam", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &cDebugCamera::sfDebugCamFOV, "Debug Cam FOV", 20.0f, 160.0f, 2.0f, nullptr},
};

Tweakable s_TopDownCameraTweaks[] = {
    {TWEAK_Title, nullptr, "TopDownCamera", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &TopDownCamera::sbFocusOnBall, "Focus on Ball", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &TopDownCamera::sfCameraHeight, "Camera Height", 1.0f, 40.0f, 1.0f, nullptr},
    {TWEAK_Float, &TopDownCamera::sfFov, "Field of View", 30.0f, 150.0f, 5.0f, nullptr},
};

// The tables are there before the tweaker builds its menus.
struct DebugCameraTweakRegistration {
  // Runs during static initialisation. The object stands below both tables in this file, so they
  // are initialised before it, and the row counts come from the array sizes, so an added row needs
  // no change here.
  DebugCameraTweakRegistration() {
    TweakRegister("Camera", s_DebugCameraTweaks,
                  static_cast<int>(sizeof(s_DebugCameraTweaks) / sizeof(s_DebugCameraTweaks[0])), /*runtime=*/false);
    TweakRegister("Camera", s_TopDownCameraTweaks,
                  static_cast<int>(sizeof(s_TopDownCameraTweaks) / sizeof(s_TopDownCameraTweaks[0])),
                  /*runtime=*/false);
  }
} s_DebugCameraTweakRegistration;
#endif

// Degrees as the debug camera's binary angle: through radians, truncated, low
// 16 bits.
u16 DebugCameraAngle(f32 degrees) {
  // The step through an unsigned value wraps negative angles: 25 degrees gives 4551, and -25 gives
  // -4551, which becomes 60985. Whole turns drop out as well, so the azimuth may grow past 360.
  return static_cast<u16>(static_cast<u32>(tzTruncateToIntOrZero(degrees * TZ_PI / 180.0f * 10430.4f)));
}

bool InCutScene() {
  return tzTaskManager::m_pInstance != nullptr && CurrentGameState() == GAMESTATE_CUTSCENE;
}

tzColour DebugCameraColour(u8 r, u8 g, u8 b, u8 a) {
  tzColour c;
  c.Set(r, g, b, a);
  return c;
}

tzVector3 DebugCameraVec(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }

}  // namespace

// ---- the debug camera ------------------------------------------------------------------

cDebugCamera::cDebugCamera()
    : m_Fov(CAMERA_BASE_FOV),
      m_fRadius(DEBUG_CAMERA_DEFAULT_RADIUS),
      m_fAzimuth(DEBUG_CAMERA_DEFAULT_AZIMUTH),
      m_fTheta(DEBUG_CAMERA_DEFAULT_THETA),
      m_fHeight(0.0f),
      m_vecCamera{},
      m_vecTarget{},
      m_bEnableControls(1) {
  // Needed before the Update below, whose controls read the right and backward axes from this
  // matrix before LookAt has filled it.
  m_matView.SetIdentity();
  Update(0.0f);
}

void cDebugCamera::Update(float) {
  UpdateCameraControls();
  const u16 theta = DebugCameraAngle(m_fTheta);
  const u16 azimuth = DebugCameraAngle(m_fAzimuth);
  // The radius split into its ground part and, through the sine, its height. At the default radius
  // 10, elevation 25 and azimuth 215 the ground part is about 9.06 and the offset about (-7.42,
  // -5.20, 4.23).
  const f32 level = m_fRadius * tzCos(theta);
  const tzVector3 offset = DebugCameraVec(level * tzCos(azimuth), level * tzSin(azimuth), m_fRadius * tzSin(theta));
  // The height is kept apart from the target and overwrites its z on each update, so a z written
  // straight into m_vecTarget does not last.
  m_vecTarget.z = m_fHeight;
  m_vecCamera = CameraMath::Add(m_vecTarget, offset);
  CameraMath::LookAt(m_matView, m_vecCamera, m_vecTarget, kDebugCameraUp);
  if (sbRenderTarget) RenderTarget();
}

void cDebugCamera::UpdateCameraControls() {
  cGlobalPad* pad = cPadManager::GetPad(0);
  if (pad == nullptr) return;
  const f32 xPressure = pad->GetPressure(static_cast<int>(PAD_BUTTON_X), false);
  const f32 yPressure = pad->GetPressure(static_cast<int>(PAD_BUTTON_Y), false);
  // One button must be held while the other is newly pressed, so holding both toggles the lock
  // once and not on every update. Both pressed in the same update still toggle once.
  if ((xPressure > 0.0f && pad->JustPressed(static_cast<int>(PAD_BUTTON_Y), false)) ||
      (yPressure > 0.0f && pad->JustPressed(static_cast<int>(PAD_BUTTON_X), false)))
    m_bEnableControls = m_bEnableControls ? 0 : 1;
  if (!m_bEnableControls) {
#if !TZ_RELEASE
    Draw2dText(DEBUG_CAMERA_LOCK_TEXT_COLUMN, DEBUG_CAMERA_LOCK_TEXT_ROW, kDebugCameraLockText);
#endif
    return;
  }

  const f32 speed = sfControlSpeedScale;
  m_fAzimuth += DEBUG_CAMERA_ORBIT_RATE * speed * pad->AnalogRightX();
  // Short of 90 degrees the camera never stands straight above or below the target, where the view
  // would have no sideways axis.
  m_fTheta = std::clamp(m_fTheta + DEBUG_CAMERA_ORBIT_RATE * speed * pad->AnalogRightY(), -DEBUG_CAMERA_MAX_THETA,
                        DEBUG_CAMERA_MAX_THETA);

  // On the ground, along the view's right axis and its backward axis (from
  // the target towards the camera).
  const f32 rx = m_matView.m11, ry = m_matView.m21;
  // The ground part of the backward axis is not brought back to unit length: it shrinks with the
  // cosine of the elevation. At 25 degrees a full stick moves the target about 0.18 metres per
  // update instead of 0.2, and near 89 degrees hardly at all.
  const f32 bx = m_matView.m13, by = m_matView.m23;
  const f32 sideways = DEBUG_CAMERA_MOVE_RATE * speed * pad->AnalogLeftX();
  m_vecTarget.x += sideways * rx;
  m_vecTarget.y += sideways * ry;
  const f32 backwards = DEBUG_CAMERA_MOVE_RATE * speed * -pad->AnalogLeftY();
  m_vecTarget.x += backwards * bx;
  m_vecTarget.y += backwards * by;

  const bool cutScene = InCutScene();
  const int lower = cutScene ? PAD_ENTER_REPLAY : PAD_CAMERA_DOWN;
  const int raise = cutScene ? PAD_TOGGLE_TWEAKER : PAD_CAMERA_UP;
  m_fHeight -= DEBUG_CAMERA_HEIGHT_RATE * speed * pad->GetPressure(lower, true);
  m_fHeight += DEBUG_CAMERA_HEIGHT_RATE * speed * pad->GetPressure(raise, true);
  if (m_fHeight < 0.0f) m_fHeight = 0.0f;

  m_fRadius += speed * xPressure / DEBUG_CAMERA_RADIUS_DIVISOR;
  m_fRadius -= speed * yPressure / DEBUG_CAMERA_RADIUS_DIVISOR;
  // Keeps the camera off the target itself, where there is no direction to look in.
  if (m_fRadius < DEBUG_CAMERA_MIN_RADIUS) m_fRadius = DEBUG_CAMERA_MIN_RADIUS;

  // Reached only with a pad present and the controls unlocked, so a tweak made while locked shows
  // after unlocking.
  m_Fov = sfDebugCamFOV;
}

void cDebugCamera::RenderTarget() const {
  const f32 h = DEBUG_CAMERA_MARKER_HALF_SIZE;
  const tzVector3& t = m_vecTarget;
  const tzColour red = DebugCameraColour(0xFF, 0x00, 0x00, 0xFF);
  const tzColour blue = DebugCameraColour(0x00, 0x00, 0xFF, 0xFF);
  g_ShapeRenderer.DrawLine3D(DebugCameraVec(t.x - h, t.y, t.z), DebugCameraVec(t.x + h, t.y, t.z), red, true);
  g_ShapeRenderer.DrawLine3D(DebugCameraVec(t.x, t.y - h, t.z), DebugCameraVec(t.x, t.y + h, t.z), red, true);
  g_ShapeRenderer.DrawLine3D(DebugCameraVec(t.x, t.y, t.z - h), DebugCameraVec(t.x, t.y, t.z + h), red, true);
  // The blue cross keeps the target's x and y but lies at z 0, which shows how far the target is
  // raised.
  g_ShapeRenderer.DrawLine3D(DebugCameraVec(t.x - h, t.y, 0.0f), DebugCameraVec(t.x + h, t.y, 0.0f), blue, true);
  g_ShapeRenderer.DrawLine3D(DebugCameraVec(t.x, t.y - h, 0.0f), DebugCameraVec(t.x, t.y + h, 0.0f), blue, true);
}

void PointAtNet() {
  cDebugCamera* camera = dynamic_cast<cDebugCamera*>(tzDLRingGetStart(cCameraManager::m_cameraStack));
  if (camera == nullptr || camera->GetType() != eCameraType_Debug) return;
  camera->m_fRadius = DEBUG_CAMERA_NET_RADIUS;
  camera->m_fAzimuth = DEBUG_CAMERA_NET_AZIMUTH;
  camera->m_fTheta = DEBUG_CAMERA_NET_THETA;
  camera->m_fHeight = DEBUG_CAMERA_NET_HEIGHT;
  camera->m_vecTarget = tzVector3{};
  camera->Update(0.0f);
  // Set after the Update, so the view just built is still about the origin. The next update orbits
  // this point and, with the controls untouched, puts the camera near (10.94, 0, 5.73).
  camera->m_vecTarget = DEBUG_CAMERA_NET_TARGET;
  // Cleared last, because the Update above reads the pad and may toggle the lock.
  camera->m_bEnableControls = 0;
}

// ---- the top-down camera ------------------------------------------------------------------

TopDownCamera::TopDownCamera() : m_Fov(sfFov), m_Position(TOP_DOWN_CAMERA_START_POSITION), m_Target{} {
  m_View.SetIdentity();
}

void TopDownCamera::Update(float) {
  m_Target = sbFocusOnBall && g_pBall != nullptr ? g_pBall->m_v3Position : tzVector3{};
  m_Fov = TOP_DOWN_CAMERA_FOV;
  const f32 goalLine = cField::GetGoalLineX(1u);
  // Only the camera's x is held between the goal lines; the target is not, so the view leans
  // towards a ball beyond them.
  m_Position = DebugCameraVec(std::clamp(m_Target.x, -goalLine, goalLine), m_Target.y - TOP_DOWN_CAMERA_BACK_OFFSET,
                              sfCameraHeight);
}

const tzMatrix4& TopDownCamera::GetViewMatrix() const {
  // Rebuilt on every call, which is why m_View is mutable. If the line of sight falls along +y,
  // LookAt fails and the previous matrix is returned.
  CameraMath::LookAt(m_View, m_Position, m_Target, kTopDownCameraUp);
  return m_View;
}

// ---- the animation viewer's camera ------------------------------------------------------------

cAnimViewerCamera::cAnimViewerCamera() : cFollowCamera(FOLLOW_ANIM_VIEWER_CHARACTER), m_pCurrentPlayer(nullptr) {
  // The limits must be off for a level pitch: the follow camera would otherwise clamp 0 up to its
  // minimum of 1209.
  m_bPitchLimits = 0;
  m_aPitch = 0;
}

cAnimViewerCamera::~cAnimViewerCamera() { m_pCurrentPlayer = nullptr; }

void cAnimViewerCamera::Update(float dt) {
  // Must come before the base Update, which for this follow target takes m_v3OOI as it finds it
  // and moves the damped aim towards it.
  if (m_pCurrentPlayer != nullptr) m_v3OOI = m_pCurrentPlayer->m_v3Position;
  cFollowCamera::Update(dt);
}
