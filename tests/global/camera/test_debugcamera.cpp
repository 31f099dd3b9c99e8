// The debug camera (its orbit, controls, lock, target marker and "Point debug
// cam at net"), the top-down camera and the animation viewer's camera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/math/scalar.h"
#include "global/src/camera/debugcamera.h"
#include "global/src/main/gameclock.h"
#include "tests/global/camera/camerapad_fixture.h"

namespace {

using cameratest::ExpectNear;
using cameratest::Vec;

// Checks three cameras by setting a fake pad, the ball or public fields, running Update in steps
// of 0.02 s, and comparing position, target, view matrix and field of view with values worked out
// by hand. Text and lines that a camera draws are read back from m_Draw. Much of the input is
// static: developer settings, the pad table, the task manager pointer and the camera stack outlive
// a camera, so the fixture puts the settings and the task manager back around each test. The
// cameras have a position before the first explicit Update, so some checks follow construction
// directly.
constexpr const char* kLockText = "LOCKED. Press X+Y to unlock controls.";
constexpr f32 kTopDownGoalLineX = 20.60211f;

// Adds to the steered pad fixture a known set of developer settings and a task manager of its own,
// which stays out of use until a test installs it.
class DebugCameraTest : public cameratest::SteeredCameraTest {
protected:
  void SetUp() override {
    SteeredCameraTest::SetUp();
    // Without an instance the cameras run with no game state; the former pointer is kept so that
    // TearDown can put it back.
    m_SavedTaskManager = tzTaskManager::m_pInstance;
    tzTaskManager::m_pInstance = nullptr;
    cDebugCamera::sfDebugCamFOV = 60.0f;
    cDebugCamera::sbRenderTarget = true;
    TopDownCamera::sbFocusOnBall = false;
    TopDownCamera::sfCameraHeight = 21.0f;
    TopDownCamera::sfFov = 90.0f;
  }
  void TearDown() override {
    tzTaskManager::m_pInstance = m_SavedTaskManager;
    // These are static, so a value changed by a test would otherwise reach later tests, also those
    // of other fixtures.
    cDebugCamera::sfDebugCamFOV = 60.0f;
    cDebugCamera::sbRenderTarget = true;
    TopDownCamera::sbFocusOnBall = false;
    TopDownCamera::sfCameraHeight = 21.0f;
    TopDownCamera::sfFov = 90.0f;
    SteeredCameraTest::TearDown();
  }
  // Locks (or unlocks) the controls: X held, Y pressed.
  void ToggleLock(cDebugCamera& camera) {
    m_Pad.Release();
    m_Pad.Press(PAD_BUTTON_X);
    // Ages the press of X into a hold, so that Y is the one fresh press when Update looks; the
    // lock needs this pair.
    m_Pad.NextSample();
    m_Pad.Press(PAD_BUTTON_Y);
    camera.Update(0.02f);
    m_Pad.Release();
  }

  tzTaskManager* m_SavedTaskManager = nullptr;
  tzTaskManager m_TaskManager{};
};

// ---- the orbit ------------------------------------------------------------------------

TEST_F(DebugCameraTest, StartsWithItsViewAndTheDeveloperFieldOfView) {
  cDebugCamera camera;
  EXPECT_EQ(camera.GetType(), eCameraType_Debug);
  // Radius 10, azimuth 215 and elevation 25 degrees about the centre spot.
  const double az = 215.0 * M_PI / 180.0, el = 25.0 * M_PI / 180.0;
  // About (-7.42, -5.20, 4.23): 10 * cos 25 is 9.06 on the ground, shared out by cos 215 = -0.819
  // and sin 215 = -0.574, and 10 * sin 25 is the height.
  ExpectNear(camera.GetCameraPosition(), f32(10.0 * std::cos(el) * std::cos(az)),
             f32(10.0 * std::cos(el) * std::sin(az)), f32(10.0 * std::sin(el)), 2e-3f, "camera");
  ExpectNear(camera.GetTargetPosition(), 0.0f, 0.0f, 0.0f, 0.0f, "target");
  const tzVector3 look = ViewDirection(camera.GetViewMatrix());
  const tzVector3& c = camera.GetCameraPosition();
  // The target is the origin and the radius 10, so the unit look vector is the negated position
  // over 10.
  ExpectNear(look, -c.x / 10.0f, -c.y / 10.0f, -c.z / 10.0f, 1e-4f, "looks at the target");
  EXPECT_FLOAT_EQ(camera.GetFOV(), 60.0f) << "the first update took the developer's field of view";

  // Without a controller 0 the controls are skipped and the base field of view stays.
  cPadManager::m_aPads[0] = nullptr;
  cDebugCamera unsteered;
  EXPECT_FLOAT_EQ(unsteered.GetFOV(), 27.0f);
  ExpectNear(unsteered.GetCameraPosition(), c.x, c.y, c.z, 0.0f, "same orbit");
}

TEST_F(DebugCameraTest, TheOrbitStaysInItsLimits) {
  const struct {
    const char* what;
    f32 rightY;
    f32 triggerL;   // camera down
    u32 held;
    f32 theta, radius, height;
  } cases[] = {
      {"up, closing in, lowering", 1.0f, 1.0f, PAD_BUTTON_Y, 89.0f, 0.001f, 0.0f},
      {"down, backing off", -1.0f, 0.0f, PAD_BUTTON_X, -89.0f, 10.0f + 300.0f * 0.2f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cDebugCamera camera;
    m_Pad.m_fRightY = c.rightY;
    m_Pad.m_fTriggerL = c.triggerL;
    m_Pad.m_Held = c.held;
    // Long enough to reach the limits and keep pushing against them, while backing off runs free:
    // 300 * 0.2 = 60 on top of the starting 10.
    for (int i = 0; i < 300; ++i) {
      camera.Update(0.02f);
      ASSERT_GE(camera.m_fTheta, -89.0f);
      ASSERT_LE(camera.m_fTheta, 89.0f);
      ASSERT_GE(camera.m_fRadius, 0.001f);
      ASSERT_GE(camera.m_fHeight, 0.0f);
      // A zero radius would leave no look direction and a 90 degree elevation no sideways axis;
      // stopping at 0.001 and 89 keeps the matrix finite.
      ASSERT_TRUE(IsFinite(camera.GetViewMatrix()));
    }
    EXPECT_FLOAT_EQ(camera.m_fTheta, c.theta);
    EXPECT_NEAR(camera.m_fRadius, c.radius, 1e-3f);
    EXPECT_FLOAT_EQ(camera.m_fHeight, c.height);
    m_Pad.Release();
    m_Pad.m_fTriggerL = 0.0f;
  }
}

TEST_F(DebugCameraTest, TheLeftStickMovesTheTargetOnTheGroundFromTheView) {
  const struct {
    const char* what;
    f32 leftX, leftY;
    f32 along;     // metres along the ground direction from the camera to the target
    f32 sideways;  // metres to the view's right
  } cases[] = {
      {"up: away from the camera", 0.0f, 1.0f, 0.2f, 0.0f},
      {"down: towards it", 0.0f, -0.5f, -0.1f, 0.0f},
      {"right", 1.0f, 0.0f, 0.0f, 0.2f},
      {"left", -1.0f, 0.0f, 0.0f, -0.2f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cDebugCamera camera;
    // A copy, not a reference: the move is measured along the axes as they stood before Update
    // changes the view.
    const tzMatrix4 view = camera.GetViewMatrix();
    // Backward and right axes on the ground.
    const f32 bLength = std::sqrt(view.m13 * view.m13 + view.m23 * view.m23);
    const f32 rLength = std::sqrt(view.m11 * view.m11 + view.m21 * view.m21);
    m_Pad.m_fLeftX = c.leftX;
    m_Pad.m_fLeftY = c.leftY;
    camera.Update(0.02f);
    const tzVector3& t = camera.GetTargetPosition();
    // The target moves along the unnormalised ground part of the axis. At 25 degrees of elevation
    // bLength is cos 25 = 0.906, so a full stick moves it 0.2 * 0.906 = 0.181 m, not 0.2.
    EXPECT_NEAR(-(t.x * view.m13 + t.y * view.m23) / bLength, c.along * bLength, 1e-5f);
    EXPECT_NEAR((t.x * view.m11 + t.y * view.m21) / rLength, c.sideways * rLength, 1e-5f);
    EXPECT_EQ(t.z, 0.0f);
    m_Pad.m_fLeftX = m_Pad.m_fLeftY = 0.0f;
  }
}

TEST_F(DebugCameraTest, TheTargetHeightButtonsDependOnTheCutScene) {
  tzTaskManager::m_pInstance = &m_TaskManager;
  const struct {
    const char* what;
    u32 state;
    u32 held;
    f32 triggerL, triggerR;
    // Change of height in one update; a full trigger or a held button gives 0.1, half a trigger
    // 0.05.
    f32 change;
  } cases[] = {
      {"play: camera up raises", GAMESTATE_MATCH_PLAY, 0, 0.0f, 0.5f, 0.05f},
      {"play: camera down lowers", GAMESTATE_MATCH_PLAY, 0, 1.0f, 0.0f, -0.1f},
      {"play: the cut-scene buttons do nothing", GAMESTATE_MATCH_PLAY, PAD_TRIGGER_Z | PAD_BUTTON_DOWN, 0.0f, 0.0f,
       0.0f},
      {"cut-scene: toggle-tweaker raises", GAMESTATE_CUTSCENE, PAD_TRIGGER_Z, 0.0f, 0.0f, 0.1f},
      {"cut-scene: enter-replay lowers", GAMESTATE_CUTSCENE, PAD_BUTTON_DOWN, 0.0f, 0.0f, -0.1f},
      {"cut-scene: the triggers do nothing", GAMESTATE_CUTSCENE, 0, 1.0f, 1.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_TaskManager.m_CurrState = c.state;
    cDebugCamera camera;
    // Starts above the ground, since at 0 the lower limit would hide a step down.
    camera.m_fHeight = 1.0f;
    m_Pad.m_Held = c.held;
    m_Pad.m_fTriggerL = c.triggerL;
    m_Pad.m_fTriggerR = c.triggerR;
    camera.Update(0.02f);
    EXPECT_NEAR(camera.m_fHeight, 1.0f + c.change, 1e-6f);
    EXPECT_NEAR(camera.GetTargetPosition().z, camera.m_fHeight, 0.0f) << "the target stands at the height";
    m_Pad.Release();
    m_Pad.m_fTriggerL = m_Pad.m_fTriggerR = 0.0f;
  }
}

// ---- the lock --------------------------------------------------------------------------

TEST_F(DebugCameraTest, LockedControlsChangeNothingAndShowOnlyTheLockText) {
  cDebugCamera camera;
  ToggleLock(camera);
  ASSERT_FALSE(camera.m_bEnableControls);

  const tzVector3 target = camera.GetTargetPosition();
  const tzMatrix4 view = camera.GetViewMatrix();
  const f32 radius = camera.m_fRadius, azimuth = camera.m_fAzimuth, theta = camera.m_fTheta;
  // The sticks, a trigger and a zoom button are all pushed together, so an input that gets past
  // the lock shows up in the comparisons below.
  m_Pad.m_fLeftX = m_Pad.m_fLeftY = m_Pad.m_fRightX = m_Pad.m_fRightY = 1.0f;
  m_Pad.m_fTriggerR = 1.0f;
  m_Pad.m_Held = PAD_BUTTON_X;   // held alone: no toggle
  cDebugCamera::sfDebugCamFOV = 100.0f;
  cDebugCamera::sbRenderTarget = false;
  m_Draw.Clear();
  camera.Update(0.02f);

#if !TZ_RELEASE
  ASSERT_EQ(Texts(), std::vector<std::string>{kLockText});
  EXPECT_EQ(m_Draw.Prints()[0].x, 0.0f);
  EXPECT_EQ(m_Draw.Prints()[0].y, 38.0f);
#else
  EXPECT_TRUE(Texts().empty());
#endif
  EXPECT_EQ(m_Draw.NumLines(), 0);
  EXPECT_EQ(camera.m_fRadius, radius);
  EXPECT_EQ(camera.m_fAzimuth, azimuth);
  EXPECT_EQ(camera.m_fTheta, theta);
  EXPECT_EQ(camera.m_fHeight, 0.0f);
  EXPECT_FLOAT_EQ(camera.GetFOV(), 60.0f) << "the field of view is not taken either";
  ExpectNear(camera.GetTargetPosition(), target.x, target.y, target.z, 0.0f, "target");
  cameratest::ExpectMatricesNear(camera.GetViewMatrix(), view, 0.0f, "the same view, recomputed");

  // Y held, X pressed: unlocked, and the pad steers again in that update.
  m_Pad.Release();
  m_Pad.Press(PAD_BUTTON_Y);
  m_Pad.NextSample();
  m_Pad.Press(PAD_BUTTON_X);
  m_Draw.Clear();
  camera.Update(0.02f);
  EXPECT_TRUE(camera.m_bEnableControls);
  EXPECT_TRUE(Texts().empty());
  // The setting changed during the lock is taken up by the same update that unlocks.
  EXPECT_FLOAT_EQ(camera.GetFOV(), 100.0f);
  // Release has left the right stick pushed, which is what turns the azimuth here.
  EXPECT_NE(camera.m_fAzimuth, azimuth);

  // X held, Y pressed: locked again, and unlocked again the same way.
  ToggleLock(camera);
  EXPECT_FALSE(camera.m_bEnableControls);
  ToggleLock(camera);
  EXPECT_TRUE(camera.m_bEnableControls);
}

// ---- the target marker -----------------------------------------------------------------

// The lines are read from the development program's record of the renderer's calls.
#if !TZ_RELEASE
TEST_F(DebugCameraTest, TheTargetMarkerIsThreeRedLinesAndTwoBlueOnTheGround) {
  cDebugCamera camera;
  // Update replaces the target's z with the height, so the red cross is expected at z = 3 and its
  // blue copy on the ground at z = 0. Arms reach 0.2 to either side: x from 0.8 to 1.2.
  camera.m_vecTarget = Vec(1.0f, 2.0f, 0.0f);
  camera.m_fHeight = 3.0f;
  m_Draw.Clear();
  camera.Update(0.02f);
  struct Line {
    tzVector3 from, to;
    u8 r, b;
  } const expected[] = {
      {Vec(0.8f, 2.0f, 3.0f), Vec(1.2f, 2.0f, 3.0f), 0xFF, 0x00},
      {Vec(1.0f, 1.8f, 3.0f), Vec(1.0f, 2.2f, 3.0f), 0xFF, 0x00},
      {Vec(1.0f, 2.0f, 2.8f), Vec(1.0f, 2.0f, 3.2f), 0xFF, 0x00},
      {Vec(0.8f, 2.0f, 0.0f), Vec(1.2f, 2.0f, 0.0f), 0x00, 0xFF},
      {Vec(1.0f, 1.8f, 0.0f), Vec(1.0f, 2.2f, 0.0f), 0x00, 0xFF},
  };
  ASSERT_EQ(m_Draw.NumLines(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const ShapeRenderLine& line = m_Draw.Lines()[i];
    ExpectNear(line.from, expected[i].from.x, expected[i].from.y, expected[i].from.z, 1e-6f, "from");
    ExpectNear(line.to, expected[i].to.x, expected[i].to.y, expected[i].to.z, 1e-6f, "to");
    EXPECT_EQ(line.colour.c[0], expected[i].r);
    EXPECT_EQ(line.colour.c[1], 0x00);
    EXPECT_EQ(line.colour.c[2], expected[i].b);
    EXPECT_EQ(line.colour.c[3], 0xFF);
  }

  cDebugCamera::sbRenderTarget = false;
  m_Draw.Clear();
  camera.Update(0.02f);
  EXPECT_EQ(m_Draw.NumLines(), 0);
}
#endif

// ---- "Point debug cam at net" ----------------------------------------------------------

TEST_F(DebugCameraTest, PointAtNetLooksAtTheGoalMouthLocked) {
  cDebugCamera* camera = new cDebugCamera();
  // Pushed first, because PointAtNet acts on the camera on top of the stack; further down, with
  // another camera over it, this one is left as it is.
  cCameraManager::PushCamera(camera);
  g_eCurrentCameraType = eCameraType_Debug;
  PointAtNet();
  EXPECT_FALSE(camera->m_bEnableControls);
  ExpectNear(camera->GetTargetPosition(), 20.0f, 0.0f, 1.5f, 0.0f, "target");
  m_Pad.m_fLeftY = m_Pad.m_fRightX = 1.0f;   // locked: no effect
  cCameraManager::Update(0.02f);
  // The orbit's radius of 10 at 25 degrees, seen from the -x side: 20 - 9.06 = 10.94 and 1.5 +
  // 4.23 = 5.73.
  ExpectNear(camera->GetCameraPosition(), 10.94f, 0.0f, 5.73f, 0.01f, "camera");
  ExpectNear(camera->GetTargetPosition(), 20.0f, 0.0f, 1.5f, 1e-6f, "target");
  const tzVector3 look = ViewDirection(cCameraManager::m_matView);
  EXPECT_GT(look.x, 0.9f);
  EXPECT_LT(look.z, 0.0f);

  // Under another camera nothing happens to it.
  camera->m_bEnableControls = 1;
  camera->m_vecTarget = Vec(-3.0f, 4.0f, 0.0f);
  cameratest::StillCamera top(eCameraType_Gameplay);
  cCameraManager::PushCamera(&top);
  PointAtNet();
  EXPECT_TRUE(camera->m_bEnableControls);
  ExpectNear(camera->GetTargetPosition(), -3.0f, 4.0f, 0.0f, 0.0f, "target kept");
  // A camera that says it is a debug camera but is not one is left alone too.
  cameratest::StillCamera impostor(eCameraType_Debug);
  cCameraManager::PushCamera(&impostor);
  PointAtNet();
  // The two cameras that are local variables have to come off before they go out of scope; they
  // are popped without delete, while the last pop returns the one made with new.
  cCameraManager::PopCamera();
  cCameraManager::PopCamera();
  delete cCameraManager::PopCamera();
}

// ---- the top-down camera -------------------------------------------------------------------

TEST_F(DebugCameraTest, TopDownStandsOverTheBallOrTheCentreButNeverBeyondAGoalLine) {
  const struct {
    const char* what;
    bool focus;
    tzVector3 ball;
    f32 cameraX;
  } cases[] = {
      {"centre spot", false, Vec(5.0f, 3.0f, 0.0f), 0.0f},
      {"over the ball", true, Vec(5.0f, 3.0f, 0.2f), 5.0f},
      {"ball beyond the away goal line", true, Vec(22.5f, -1.0f, 0.0f), kTopDownGoalLineX},
      {"ball beyond the home goal line", true, Vec(-25.0f, 2.0f, 0.0f), -kTopDownGoalLineX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TopDownCamera::sbFocusOnBall = c.focus;
    PlaceBall(c.ball);
    TopDownCamera camera;
    camera.Update(0.02f);
    const tzVector3 target = c.focus ? c.ball : Vec(0.0f, 0.0f, 0.0f);
    // The target is not held back with the camera: for a ball at 22.5 the camera stops at 20.60211
    // and looks outwards.
    ExpectNear(camera.GetTargetPosition(), target.x, target.y, target.z, 0.0f, "target");
    // Standing 1 m to the -y side keeps the look off the vertical, which gives the screen a
    // defined up.
    ExpectNear(camera.GetCameraPosition(), c.cameraX, target.y - 1.0f, 21.0f, 1e-5f, "camera");
    // The view looks down on the target, screen up towards +y.
    const tzMatrix4& view = camera.GetViewMatrix();
    const tzVector3 look = ViewDirection(view);
    const tzVector3 toTarget = cameratest::Vec(target.x - c.cameraX, 1.0f, target.z - 21.0f);
    const f32 length = std::sqrt(toTarget.x * toTarget.x + 1.0f + toTarget.z * toTarget.z);
    ExpectNear(look, toTarget.x / length, 1.0f / length, toTarget.z / length, 1e-5f, "looks at the target");
    EXPECT_GT(view.m22, 0.0f) << "screen up is +y";
  }
}

TEST_F(DebugCameraTest, TopDownFieldOfViewIsNinetyAfterItsFirstUpdateAndTheHeightIsTweaked) {
  TopDownCamera::sfFov = 45.0f;
  TopDownCamera::sfCameraHeight = 30.0f;
  TopDownCamera camera;
  EXPECT_EQ(camera.GetType(), eCameraType_TopDown);
  EXPECT_FLOAT_EQ(camera.GetFOV(), 45.0f);
  // The constructor uses 21 whatever the height setting says; the first Update brings in the 30.
  // The field of view goes the other way: 45 from the setting at first, then fixed at 90.
  ExpectNear(camera.GetCameraPosition(), 0.0f, -1.0f, 21.0f, 0.0f, "made high over the centre");
  camera.Update(0.02f);
  EXPECT_FLOAT_EQ(camera.GetFOV(), 90.0f);
  EXPECT_FLOAT_EQ(camera.GetCameraPosition().z, 30.0f);
}

// ---- the animation viewer's camera -------------------------------------------------------------

TEST_F(DebugCameraTest, TheViewerFollowsItsPlayerOrKeepsItsAim) {
  cAnimViewerCamera camera;
  EXPECT_EQ(camera.GetType(), eCameraType_AnimViewer);
  EXPECT_EQ(camera.m_FollowTarget, cFollowCamera::FOLLOW_ANIM_VIEWER_CHARACTER);
  EXPECT_FALSE(camera.m_bPitchLimits);
  EXPECT_EQ(camera.m_aPitch, 0);
  EXPECT_EQ(camera.m_pCurrentPlayer, nullptr);
  EXPECT_FLOAT_EQ(camera.GetFOV(), 27.0f);

  // No player: the aim stays where the owner put it.
  PlaceBall(Vec(9.0f, 9.0f, 0.0f));
  // Kept apart from the ball at (9, 9), so an aim that fell back to the ball would show.
  camera.m_v3OOI = Vec(3.0f, 4.0f, 0.0f);
  camera.Update(0.02f);
  ExpectNear(camera.m_v3OOI, 3.0f, 4.0f, 0.0f, 0.0f, "kept");
  // The damped aim starts at the origin and covers a tenth of the way in an update: 0.1 * 3 = 0.3.
  EXPECT_NEAR(camera.GetTargetPosition().x, 0.3f, 1e-6f) << "the damped aim goes there";

  cPlayer player;
  player.m_v3Position = Vec(-2.0f, 1.0f, 0.0f);
  camera.m_pCurrentPlayer = &player;
  camera.Update(0.02f);
  ExpectNear(camera.m_v3OOI, -2.0f, 1.0f, 0.0f, 0.0f, "the player");
}

TEST_F(DebugCameraTest, TheViewerPitchesWithoutLimitAndKeepsItsViewStraightOverTheAim) {
  cAnimViewerCamera camera;
  camera.m_v3OOI = Vec(1.0f, 1.0f, 0.0f);
  // Puts the damped aim on the aim, so that the pitch alone changes the view from here on.
  camera.m_v3OOIDampened = camera.m_v3OOI;
  // Angles are 0x10000 to a turn and a full stick pitches 400 an update, so two updates land
  // exactly on the quarter turn 0x4000.
  camera.m_aPitch = 0x4000 - 800;
  m_Pad.m_fRightY = 1.0f;
  camera.Update(0.02f);
  ASSERT_EQ(camera.m_aPitch, 0x4000 - 400);
  const tzMatrix4 before = camera.GetViewMatrix();
  ASSERT_TRUE(IsFinite(before));
  // A quarter turn: straight above the aim, where a look-at along the up
  // vector has no sideways axis.
  camera.Update(0.02f);
  ASSERT_EQ(camera.m_aPitch, 0x4000);
  EXPECT_TRUE(IsFinite(camera.GetViewMatrix()));
  cameratest::ExpectMatricesNear(camera.GetViewMatrix(), before, 0.0f, "the previous view stays");
  EXPECT_NEAR(camera.GetCameraPosition().z - camera.GetTargetPosition().z, 5.0f, 1e-4f) << "straight above";
  // On over the top.
  camera.Update(0.02f);
  EXPECT_EQ(camera.m_aPitch, 0x4000 + 400);
  EXPECT_TRUE(IsFinite(camera.GetViewMatrix()));
  EXPECT_FALSE(IsIdentity(camera.GetViewMatrix()));
}

}  // namespace
