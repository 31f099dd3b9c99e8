// The goalkeeper shot-test camera: its three views and, in the development
// program, the shot test.
#include "global/src/camera/goalcamera.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/format.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goaliesave.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/cameramath.h"
#include "global/src/physics/physicsaiball.h"
#include "sdk/os/os.h"

bool gbShotDebug = false;
bool gbCamFreeze = false;
s32 gnCamType = GOAL_CAMERA_BEHIND_ATTACKER;
f32 gfMaxVel = 20.0f;
f32 gfSpinMult = 50.0f;
f32 gfDistance = 10.0f;
f32 gfHeight = 3.0f;
f32 gfSideMult = 2.0f;
f32 gfSideBias = 0.4f;
bool gbSpinDebug = false;

tzVector3 GoalCamera::gTarget = {};
tzVector3 GoalCamera::gBallResetPosition = {{{10.0f, 0.0f, 0.2f}}};
f32 GoalCamera::gfSpinSpeed = 1.0f;
tzVector3 GoalCamera::gv3SpinAxis = {{{0.0f, 1.0f, 0.0f}}};
f32 GoalCamera::gfCamDir = TZ_PI;
f32 GoalCamera::gfCamTilt = 0.1f;
f32 GoalCamera::gfCamDist = 14.0f;
bool GoalCamera::gbShotLatch = false;

namespace {

// The shot target starts this far in front of the positive goal line, 1 m up.
constexpr f32 kTargetInsideLine = 0.25f;
constexpr f32 kTargetStartHeight = 1.0f;
const tzVector3 kBallResetStart = {{{10.0f, 0.0f, 0.2f}}};

// Share of the way to its goal that a view moves per update.
constexpr f32 kEaseBehindAttacker = 0.1f;
constexpr f32 kEaseBehindBall = 0.2f;
constexpr f32 kEaseFreeOrbit = 0.1f;
// Behind the ball: the unit direction from the ball to the camera.
const tzVector3 kBehindBallDirection = {{{-0.894f, 0.0f, 0.447f}}};

// The free orbit's limits, radians.
constexpr f32 kOrbitDirMin = TZ_PI * 0.5f;
constexpr f32 kOrbitDirMax = TZ_PI * 1.5f;
constexpr f32 kOrbitTiltMin = 0.05f;
constexpr f32 kOrbitTiltMax = 1.41372f;

#if !TZ_RELEASE
// Stick and trigger thresholds of the shot test.
constexpr f32 kStickDeadZone = 0.2f;
constexpr f32 kTriggerHalf = 0.5f;
constexpr f32 kShotPressure = 0.7f;
// Per update and unit of deflection.
constexpr f32 kBallStep = 0.2f;
constexpr f32 kTargetStep = 0.05f;
constexpr f32 kSpinAxisStep = 0.05f;
constexpr f32 kOrbitAngleStep = 0.02f;
constexpr f32 kOrbitDistanceStep = 0.1f;
constexpr f32 kSpinSpeedStep = 0.05f;
constexpr f32 kSpinSpeedMax = 5.0f;
// The ball may go this far beyond either goal line.
constexpr f32 kBallBeyondGoalLine = 1.5f;
// The target's room around the goal mouth.
constexpr f32 kTargetSideRoom = 5.0f;
constexpr f32 kTargetHeightRoom = 4.0f;
constexpr f32 kMarkerRadius = 0.05f;
constexpr tzColour kSpinColour = {{255, 255, 0, 255}};
// The spin display: the axis drawn this long per unit of rate.
constexpr f32 kSpinAxisDrawLength = 0.5f;

const Tweakable kGoalCameraTweaks[] = {
    {TWEAK_Title, nullptr, "Goalies", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Title, nullptr, "Goal Cam", 2.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &gbShotDebug, "Shot Debug", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbCamFreeze, "Freeze Cam", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Int, &gnCamType, "Cam Number", 0.0f, 2.0f, 1.0f, nullptr},
    {TWEAK_Float, &gfMaxVel, "Ball Max Vel", 0.0f, 100.0f, 0.5f, nullptr},
    {TWEAK_Float, &gfSpinMult, "Ball Spin Mult", 0.0f, 200.0f, 1.0f, nullptr},
    {TWEAK_Float, &gfDistance, "Goal Cam Distance", 0.0f, 20.0f, 0.1f, nullptr},
    {TWEAK_Float, &gfHeight, "Goal Cam Height", 0.0f, 20.0f, 0.1f, nullptr},
    {TWEAK_Float, &gfSideMult, "Cam Side Mult", 0.0f, 10.0f, 0.1f, nullptr},
    {TWEAK_Float, &gfSideBias, "Cam Side Bias", 0.0f, 1.0f, 0.05f, nullptr},
    {TWEAK_Bool, &gbSpinDebug, "Spin Debug", 0.0f, 1.0f, 1.0f, nullptr},
};
const bool s_bGoalCameraTweaksRegistered =
    (TweakRegister("Game", kGoalCameraTweaks, static_cast<int>(std::size(kGoalCameraTweaks)), /*runtime=*/false),
     true);

// v turned by angle radians about the unit axis (Rodrigues).
tzVector3 Rotate(const tzVector3& v, const tzVector3& axis, f32 angle) {
  const f32 c = std::cos(angle);
  const f32 s = std::sin(angle);
  const f32 d = v.x * axis.x + v.y * axis.y + v.z * axis.z;
  const tzVector3 cross = {{{axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x}}};
  return {{{v.x * c + cross.x * s + axis.x * d * (1.0f - c), v.y * c + cross.y * s + axis.y * d * (1.0f - c),
            v.z * c + cross.z * s + axis.z * d * (1.0f - c)}}};
}
#endif

bool IsFiniteMatrix(const tzMatrix4& m) {
  for (f32 e : m.e)
    if (!std::isfinite(e)) return false;
  return true;
}

// The horizontal quarter turn (dy, -dx) of d, unit length; zero for a
// vertical or zero d.
tzVector3 SidewaysUnit(const tzVector3& d) {
  const tzVector3 side = {{{d.y, -d.x, 0.0f}}};
  const f32 length = CameraMath::Length(side);
  return length > 0.0f ? CameraMath::Scale(side, 1.0f / length) : tzVector3{};
}

}  // namespace

// ---- life ----------------------------------------------------------------------------

GoalCamera::GoalCamera() {
  m_pFilter = nullptr;
  mUpVector = {{{0.0f, 0.0f, 1.0f}}};
  m_matView.SetIdentity();
  gTarget = {{{cField::GetGoalLineX(1u) - kTargetInsideLine, 0.0f, kTargetStartHeight}}};
  gBallResetPosition = kBallResetStart;
#if !TZ_RELEASE
  gbShotDebug = Config::Global().Get<bool>("goalcam", false);
#endif
  Update(0.0f);
}

// ---- the shot test -----------------------------------------------------------------------

#if !TZ_RELEASE

tzColour GoalCamera::MarkerColour(const tzVector3& target) {
  // The keeper of the goal on the target's side faces into the pitch: its
  // lateral axis runs the other way from the world's y at the positive end.
  const f32 lateral = target.x > 0.0f ? -target.y : target.y;
  int col = 0;
  int row = 0;
  GoalieSave::Local2GridCoords(lateral, target.z, col, row);
  return ((row + col) & 1) == 0 ? GOAL_CAMERA_MARKER_EVEN : GOAL_CAMERA_MARKER_ODD;
}

namespace {

// The flight time of a test shot from where the ball is; false (reported)
// when it is not a positive time: no speed, or a ball already on the target,
// gives no flight to solve.
bool TestShotTime(const cBall& ball, f32& time) {
  const f32 distance = CameraMath::Length(CameraMath::Sub(GoalCamera::gTarget, ball.m_v3Position));
  time = distance / gfMaxVel;
  if (std::isfinite(time) && time > 0.0f) return true;
  OSReport("GoalCamera: no test shot: the flight time %f (distance %f at %f m/s) is not a positive time\n",
           static_cast<double>(time), static_cast<double>(distance), static_cast<double>(gfMaxVel));
  return false;
}

}  // namespace

bool GoalCamera::FireShot() {
  cBall* ball = g_pBall;
  f32 time = 0.0f;
  // Checked before anything changes, and again from where the hand-over left the ball.
  if (!TestShotTime(*ball, time)) return false;
  DropBall();
  // The home side attacks the positive-x goal: its first field player counts as the shooter.
  cTeam* team = g_pTeams[gTarget.x > 0.0f ? 0 : 1];
  cPlayer* shooter = team != nullptr ? team->m_pPlayers[0] : nullptr;
  if (shooter != nullptr && ball->GetOwner() == nullptr && shooter->GetBall() == nullptr) {
    shooter->PickupBall(ball);
    shooter->ReleaseBall();
  }
  if (!TestShotTime(*ball, time)) return false;
  tzVector3 spin = {};
  if (gbSpinDebug) {
    spin = CameraMath::Scale(gv3SpinAxis, gfSpinSpeed * gfSpinMult);
    if (ball->m_pPhysicsBall != nullptr) ball->m_pPhysicsBall->m_bUseMagnusEffect = true;
  }
  tzVector3 velocity = {};
  if (!ball->ShootAtFast(velocity, gTarget, time)) {
    OSReport("GoalCamera: no test shot: no launch reaches the target in %f s\n", static_cast<double>(time));
    return false;
  }
  ball->m_v3ShotTarget = gTarget;
  ball->Shoot(velocity, spin, SPINTYPE_PARAMETER, false, false, false);
  return true;
}

void GoalCamera::UpdateShotTest(cGlobalPad& pad) {
  cBall* ball = g_pBall;
  const f32 trigger = pad.GetPressure(GOAL_CAMERA_TRIGGER_TARGET, false);
  const bool spinTools = gbSpinDebug && trigger > kTriggerHalf;

  // The ball or the target.
  if (pad.polarAnalogLeft.r > kStickDeadZone) {
    if (trigger < kTriggerHalf) {
      if (ball != nullptr) {
        DropBall();
        const u16 angle =
            static_cast<u16>(pad.polarAnalogLeft.a + cCameraManager::m_aJoystickRemap - TZ_ANGLE_QUARTER_TURN);
        f32 s, c;
        tzSinCos(&s, &c, angle);
        const f32 step = kBallStep * pad.polarAnalogLeft.r;
        const f32 maxX = cField::GetGoalLineX(1u) + kBallBeyondGoalLine;
        const f32 maxY = cField::GetSidelineY(1u);
        tzVector3 at = ball->m_v3Position;
        at.x = std::clamp(at.x + c * step, -maxX, maxX);
        at.y = std::clamp(at.y + s * step, -maxY, maxY);
        ball->SetPosition(at);
        ball->SetVelocity(tzVector3{}, SPINTYPE_NONE, nullptr);
      }
    } else {
      const f32 maxY = kTargetSideRoom + cNet::GetNetWidth();
      const f32 maxZ = kTargetHeightRoom + cNet::GetNetHeight();
      gTarget.y = std::clamp(gTarget.y - kTargetStep * pad.AnalogRightX(), -maxY, maxY);
      gTarget.z = std::clamp(gTarget.z + kTargetStep * pad.AnalogRightY(), 0.0f, maxZ);
    }
  }

  // The spin rate.
  if (spinTools) {
    if (pad.JustPressed(GOAL_CAMERA_BUTTON_SPIN_DOWN, false)) gfSpinSpeed -= kSpinSpeedStep;
    if (pad.JustPressed(GOAL_CAMERA_BUTTON_SPIN_UP, false)) gfSpinSpeed += kSpinSpeedStep;
    gfSpinSpeed = std::clamp(gfSpinSpeed, 0.0f, kSpinSpeedMax);
  }

  // The spin axis or the free orbit.
  if (pad.polarAnalogRight.r > kStickDeadZone) {
    const f32 rx = pad.AnalogRightX();
    const f32 ry = pad.AnalogRightY();
    if (spinTools) {
      tzVector3 axis = Rotate(gv3SpinAxis, tzVector3{{{1.0f, 0.0f, 0.0f}}}, kSpinAxisStep * ry);
      axis = Rotate(axis, tzVector3{{{0.0f, 1.0f, 0.0f}}}, kSpinAxisStep * rx);
      axis.z = std::max(axis.z, 0.0f);
      const f32 length = CameraMath::Length(axis);
      // An axis straight down has nothing left to turn: the old one stays.
      if (length > 0.0f) gv3SpinAxis = CameraMath::Scale(axis, 1.0f / length);
    } else {
      if (pad.IsPressed(GOAL_CAMERA_BUTTON_ORBIT, false)) {
        gfCamDir += kOrbitAngleStep * rx;
        gfCamTilt += kOrbitAngleStep * ry;
      }
      if (pad.IsPressed(GOAL_CAMERA_BUTTON_ORBIT_DISTANCE, false)) gfCamDist -= kOrbitDistanceStep * ry;
    }
  }
  gfCamDir = std::clamp(gfCamDir, kOrbitDirMin, kOrbitDirMax);
  gfCamTilt = std::clamp(gfCamTilt, kOrbitTiltMin, kOrbitTiltMax);

  // The shot.
  const f32 pressure = pad.GetPressure(GOAL_CAMERA_TRIGGER_SHOOT, false);
  if (pressure < kTriggerHalf) gbShotLatch = false;
  if (pressure > kShotPressure && !gbShotLatch) {
    gbShotLatch = true;
    if (ball != nullptr) FireShot();
  }

  // The reset position.
  if (ball != nullptr) {
    if (pad.IsPressed(GOAL_CAMERA_BUTTON_ORBIT, false) && pad.IsPressed(GOAL_CAMERA_BUTTON_ORBIT_DISTANCE, false))
      gBallResetPosition = ball->m_v3Position;
    if (pad.JustPressed(GOAL_CAMERA_BUTTON_RESET_BALL, false)) {
      DropBall();
      ball->WarpTo(gBallResetPosition);
      ball->SetVelocity(tzVector3{}, SPINTYPE_NONE, nullptr);
    }
  }
}

void GoalCamera::DrawMarker() {
  tzMatrix4 at;
  at.SetIdentity();
  at.m41 = gTarget.x;
  at.m42 = gTarget.y;
  at.m43 = gTarget.z;
  g_ShapeRenderer.DrawSpherePrimitive(at, kMarkerRadius, MarkerColour(gTarget));
  if (gbSpinDebug && g_pBall != nullptr) {
    const tzVector3& ball = g_pBall->m_v3Position;
    g_ShapeRenderer.DrawLine3D(ball, CameraMath::Add(ball, CameraMath::Scale(gv3SpinAxis, kSpinAxisDrawLength * gfSpinSpeed)),
                               kSpinColour, /*depthTest=*/false);
    const BasicString<char> text = Format("Spin {0} x {1}", gfSpinSpeed, gfSpinMult);
    Draw2dText(20, 40, text.c_str());
  }
}

#endif  // !TZ_RELEASE

// ---- the views -----------------------------------------------------------------------------

void GoalCamera::Update(float dt) {
  cGlobalPad* pad = cPadManager::GetPad(0);
#if !TZ_RELEASE
  if (gbShotDebug && pad != nullptr) UpdateShotTest(*pad);
  if (gbShotDebug) DrawMarker();
#endif
  UpdateView(pad);
}

void GoalCamera::UpdateView(cGlobalPad* pad) {
  const cBall* ball = g_pBall;
  const s32 view = std::clamp<s32>(gnCamType, GOAL_CAMERA_BEHIND_ATTACKER, GOAL_CAMERA_FREE_ORBIT);
  if (gbCamFreeze) return;
  const bool shotInFlight = ball != nullptr && ball->m_tShotTimer.GetSeconds() > 0.0f;
  const bool keeperHolds = ball != nullptr && ball->GetOwner() != nullptr && ball->GetOwner()->IsGoalieType();
  if (view == GOAL_CAMERA_BEHIND_ATTACKER && (shotInFlight || keeperHolds)) return;

  // The tracked point: the ball, or whoever holds it unless that is a keeper.
  tzVector3 p = {};
  if (ball != nullptr) {
    p = ball->m_v3Position;
    if (ball->GetOwner() != nullptr && !ball->GetOwner()->IsGoalieType()) p = ball->GetOwner()->m_v3Position;
  }
  const f32 goalLine = cField::GetGoalLineX(1u);
  const bool sideView = pad != nullptr && pad->IsPressed(GOAL_CAMERA_BUTTON_SIDE_VIEW, false);

  tzVector3 target = {};
  tzVector3 camera = {};
  f32 ease = kEaseBehindAttacker;
  switch (view) {
    case GOAL_CAMERA_BEHIND_BALL: {
      target = p;
      camera = CameraMath::Add(p, CameraMath::Scale(kBehindBallDirection, gfDistance));
      camera.z = p.z + gfHeight;
      if (sideView) {
        const tzVector3 side = SidewaysUnit(CameraMath::Sub(target, camera));
        camera = CameraMath::Add(target, CameraMath::Scale(side, gfDistance));
        camera.z = target.z + gfHeight;
      }
      // The aim eases as well.
      m_vecTarget = CameraMath::Lerp(m_vecTarget, target, kEaseBehindBall);
      ease = kEaseBehindBall;
      break;
    }
    case GOAL_CAMERA_FREE_ORBIT:
    case GOAL_CAMERA_BEHIND_ATTACKER:
    default: {
      if (view == GOAL_CAMERA_FREE_ORBIT) {
        target = {{{goalLine, 0.0f, gfHeight}}};
        const f32 c = std::cos(gfCamTilt);
        camera = CameraMath::Add(target, CameraMath::Scale(tzVector3{{{std::cos(gfCamDir) * c, std::sin(gfCamDir) * c,
                                                                       std::sin(gfCamTilt)}}},
                                                           gfCamDist));
        ease = kEaseFreeOrbit;
      } else {
        target = {{{goalLine, 0.0f, 0.0f}}};
        const tzVector3 away = CameraMath::Sub(p, target);
        const f32 length = CameraMath::Length(away);
        const tzVector3 unit = length > 0.0f ? CameraMath::Scale(away, 1.0f / length) : tzVector3{};
        camera = CameraMath::Add(p, CameraMath::Scale(unit, gfDistance));
        camera.z = gfHeight;
      }
      if (sideView) {
        const tzVector3 d = CameraMath::Sub(target, p);
        const tzVector3 look = CameraMath::Lerp(target, p, gfSideBias);
        camera = CameraMath::Add(look, CameraMath::Scale(tzVector3{{{d.y, -d.x, 0.0f}}}, gfSideMult));
        camera.z = gfHeight;
        target = look;
      }
      m_vecTarget = target;
      break;
    }
  }
  m_vecCamera = CameraMath::Lerp(m_vecCamera, camera, ease);
  BuildView();
}

void GoalCamera::BuildView() {
  tzMatrix4 view;
  glMatrixLookAt(view, m_vecCamera, m_vecTarget, tzVector3{{{0.0f, 0.0f, 1.0f}}});
  // A camera on its aim or straight above it has no view: the last one stays.
  if (IsFiniteMatrix(view)) m_matView = view;
}
