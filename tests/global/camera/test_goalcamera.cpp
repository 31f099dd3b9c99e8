// The goalkeeper shot-test camera on scripted pads: its three views and their
// easing, the frozen and held views, the orbit's limits, and (development
// program) the shot test: the ball and the target under the sticks, the shot
// trigger's latch and flight time, the reset position and the marker's colour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/global/src/core/config.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/pad/platpad.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/goaliesave.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/team.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/cameramath.h"
#include "global/src/camera/goalcamera.h"
#include "sdk/pad/pad.h"
#include "tests/global/camera/camera_fixture.h"
#include "tests/support/matchworld.h"

namespace {

using cameratest::ExpectNear;
using cameratest::Reported;

inline tzVector3 V(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }

constexpr f32 kGoalLineX = 20.60211f;
constexpr f32 kSideLineY = 12.0825f;
constexpr f32 kNetWidth = 3.5f;
constexpr f32 kNetHeight = 2.0f;
constexpr f32 kTick = 0.02f;

// A match of bare players and a bare ball, scripted pads, and the tweakables
// at their defaults.
class GoalCameraTest : public cameratest::CameraTest {
protected:
  void SetUp() override {
    CameraTest::SetUp();
    Config::Global().Set("enable_pad_monkey", false);
    Config::Global().Set("goalcam", true);
    cPlatPad::m_bDisableRumble = true;
    g_bTweaking = false;
    cPadManager::m_Transitions = true;
    cNet::SetNetDimensions(kNetWidth, kNetHeight, 0.05f, 0.0f);
    // The stick turns by the camera's remap less a quarter turn: here none.
    cCameraManager::m_aJoystickRemap = TZ_ANGLE_QUARTER_TURN;

    m_Ball = matchworld::SeatBareMatch(m_Teams, [] { return new FielderTweaks("test_fielder.ini"); });
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i)
        m_Teams[side].m_pPlayers[i]->m_v3Position =
            V(side == 0 ? -10.0f : 10.0f, -6.0f + 4.0f * static_cast<f32>(i), 0.0f);
      m_Teams[side].m_pPlayers[g_nNumPlayersPerTeam - 1]->m_v3Position = V(side == 0 ? -19.0f : 19.0f, 0.0f, 0.0f);
    }
    PlaceBall(V(10, 0, 0));

    gbShotDebug = false;
    gbCamFreeze = false;
    gnCamType = GOAL_CAMERA_BEHIND_ATTACKER;
    gfMaxVel = 20.0f;
    gfSpinMult = 50.0f;
    gfDistance = 10.0f;
    gfHeight = 3.0f;
    gfSideMult = 2.0f;
    gfSideBias = 0.4f;
    gbSpinDebug = false;
    GoalCamera::gfSpinSpeed = 1.0f;
    GoalCamera::gv3SpinAxis = V(0, 1, 0);
    GoalCamera::gfCamDir = TZ_PI;
    GoalCamera::gfCamTilt = 0.1f;
    GoalCamera::gfCamDist = 14.0f;
    GoalCamera::gbShotLatch = false;
  }
  void TearDown() override {
    delete m_Camera;
    matchworld::UnseatBareMatch(m_Teams, m_Ball);
    PADClearScript();
    cNet::SetNetDimensions(NET_DEFAULT_WIDTH, NET_DEFAULT_HEIGHT, NET_DEFAULT_POST_RADIUS, NET_DEFAULT_POST_OFFSET);
    cCameraManager::m_aJoystickRemap = 0;
    Config::Global().Set("goalcam", false);
    cPlatPad::m_bDisableRumble = false;
    CameraTest::TearDown();
  }

  // Loads the pads' script, starts the pads and makes the camera.
  void Start(const char* script) {
    ASSERT_TRUE(PADLoadScriptText(script, "goal camera script"));
    InitPads();
    // The sticks' directions as read 0 gives them, as on a program's first frame.
    cPadManager::Update(0.0f);
    m_Camera = new GoalCamera();
  }
  // One frame: the controllers' sample, the pads' update, the camera's update.
  void Frame() {
#if TZ_RELEASE
    SamplePadsAtRetrace();
    UpdatePlatPadCopy(kTick, PADCOPY_DEFAULT);
#else
    UpdatePlatPad(kTick);
#endif
    cPadManager::Update(kTick);
    m_Camera->Update(kTick);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void PlaceBall(const tzVector3& at) {
    m_Ball->m_v3Position = at;
    m_Ball->m_v3PrevPosition = at;
    m_Ball->m_v3Velocity = V(0, 0, 0);
  }
  cPlayer* Player(int side, int slot) const { return m_Teams[side].m_pPlayers[slot]; }

  cTeam m_Teams[2];
  cBall* m_Ball = nullptr;
  GoalCamera* m_Camera = nullptr;
};

// ---- construction and the views --------------------------------------------------------

TEST_F(GoalCameraTest, ANewCameraResetsTheTestAndUpdatesOnce) {
  GoalCamera::gTarget = V(1, 2, 3);
  GoalCamera::gBallResetPosition = V(4, 5, 6);
  Start("0 0 -\n");
  EXPECT_EQ(m_Camera->GetType(), eCameraType_Goal);
  EXPECT_EQ(m_Camera->m_pFilter, nullptr);
  EXPECT_FLOAT_EQ(m_Camera->GetFOV(), CAMERA_BASE_FOV);
  ExpectNear(GoalCamera::gTarget, kGoalLineX - 0.25f, 0.0f, 1.0f, 1e-5f, "target");
  ExpectNear(GoalCamera::gBallResetPosition, 10.0f, 0.0f, 0.2f, 1e-6f, "reset position");
#if TZ_RELEASE
  EXPECT_FALSE(gbShotDebug) << "no configuration switch";
#else
  EXPECT_TRUE(gbShotDebug) << "from \"goalcam\"";
#endif
  // Behind the attacker: the ball at (10, 0, 0), the goal at the positive end:
  // the camera heads for (0, 0, 3) and has come 10 % of the way.
  ExpectNear(m_Camera->GetTargetPosition(), kGoalLineX, 0, 0, 1e-5f, "aim");
  ExpectNear(m_Camera->GetCameraPosition(), 0.0f, 0.0f, 0.3f, 1e-5f, "one update");
}

TEST_F(GoalCameraTest, EachViewEasesTowardsItsGoal) {
  const f32 c = std::cos(0.1f);
  const struct {
    s32 view;
    f32 ease;
    tzVector3 cameraGoal;
    tzVector3 targetGoal;
    bool targetEases;
  } cases[] = {
      {GOAL_CAMERA_BEHIND_ATTACKER, 0.1f, V(0.0f, 0.0f, 3.0f), V(kGoalLineX, 0, 0), false},
      {GOAL_CAMERA_BEHIND_BALL, 0.2f, V(10.0f - 8.94f, 0.0f, 3.0f), V(10, 0, 0), true},
      {GOAL_CAMERA_FREE_ORBIT, 0.1f, V(kGoalLineX - 14.0f * c, 0.0f, 3.0f + 14.0f * std::sin(0.1f)),
       V(kGoalLineX, 0, 3), false},
  };
  Start("0 0 -\n");
  for (const auto& k : cases) {
    SCOPED_TRACE(k.view);
    gnCamType = k.view;
    m_Camera->m_vecCamera = V(2, -4, 6);
    m_Camera->m_vecTarget = V(1, 1, 1);
    for (int i = 1; i <= 2; ++i) {
      const tzVector3 camera = m_Camera->m_vecCamera;
      const tzVector3 target = m_Camera->m_vecTarget;
      Frame();
      ExpectNear(m_Camera->GetCameraPosition(), camera.x + k.ease * (k.cameraGoal.x - camera.x),
                 camera.y + k.ease * (k.cameraGoal.y - camera.y), camera.z + k.ease * (k.cameraGoal.z - camera.z),
                 1e-4f, "camera");
      if (k.targetEases)
        ExpectNear(m_Camera->GetTargetPosition(), target.x + k.ease * (k.targetGoal.x - target.x),
                   target.y + k.ease * (k.targetGoal.y - target.y), target.z + k.ease * (k.targetGoal.z - target.z),
                   1e-4f, "target");
      else
        ExpectNear(m_Camera->GetTargetPosition(), k.targetGoal.x, k.targetGoal.y, k.targetGoal.z, 1e-5f, "target");
    }
    // The view looks from the camera at the target.
    cameratest::StillCamera reference;
    reference.LookFrom(m_Camera->GetCameraPosition(), m_Camera->GetTargetPosition());
    cameratest::ExpectMatricesNear(m_Camera->GetViewMatrix(), reference.m_View, 1e-5f, "view");
  }
}

TEST_F(GoalCameraTest, TheHolderIsTrackedUnlessHeIsAKeeper) {
  Start("0 0 -\n");
  gnCamType = GOAL_CAMERA_BEHIND_BALL;
  cPlayer* holder = Player(0, 1);
  holder->m_v3Position = V(5, 5, 0);
  holder->PickupBall(m_Ball);
  m_Camera->m_vecTarget = V(5, 5, 0);
  Frame();
  ExpectNear(m_Camera->GetTargetPosition(), 5, 5, 0, 1e-5f, "the field player");
  holder->ReleaseBall();
  PlaceBall(V(10, 0, 0));
  cPlayer* keeper = Player(1, g_nNumPlayersPerTeam - 1);
  keeper->PickupBall(m_Ball);
  PlaceBall(V(10, 0, 0));
  Frame();
  EXPECT_NEAR(m_Camera->GetTargetPosition().x, 5.0f + 0.2f * 5.0f, 1e-4f) << "the ball, not the keeper";
  keeper->ReleaseBall();
}

TEST_F(GoalCameraTest, TheViewHoldsWhenFrozenAndBehindTheAttackerDuringAShotOrAKeepersHold) {
  Start("0 0 -\n");
  const auto held = [&](const char* what) {
    const tzVector3 camera = m_Camera->m_vecCamera;
    PlaceBall(V(-5, 3, 0));
    Frames(3);
    ExpectNear(m_Camera->GetCameraPosition(), camera.x, camera.y, camera.z, 0.0f, what);
  };
  gbCamFreeze = true;
  gnCamType = GOAL_CAMERA_FREE_ORBIT;
  held("frozen");
  gbCamFreeze = false;

  gnCamType = GOAL_CAMERA_BEHIND_ATTACKER;
  m_Ball->m_tShotTimer.SetSeconds(1.0f);
  held("a shot in flight");
  m_Ball->m_tShotTimer.SetSeconds(0.0f);
  cPlayer* keeper = Player(0, g_nNumPlayersPerTeam - 1);
  keeper->PickupBall(m_Ball);
  held("a keeper holds the ball");
  keeper->ReleaseBall();

  // The other views go on during a shot.
  gnCamType = GOAL_CAMERA_FREE_ORBIT;
  m_Ball->m_tShotTimer.SetSeconds(1.0f);
  const tzVector3 before = m_Camera->m_vecCamera;
  Frame();
  EXPECT_NE(m_Camera->GetCameraPosition().x, before.x);
}

TEST_F(GoalCameraTest, TheSideViewLooksAcrossTheLineFromTheTrackedPointToTheGoal) {
  // d-pad left held.
  Start("0 0 left\n");
  gnCamType = GOAL_CAMERA_BEHIND_ATTACKER;
  m_Camera->m_vecCamera = V(0, 0, 0);
  Frame();
  // From the goal (20.6, 0, 0) 40 % of the way to the ball (10, 0, 0).
  const f32 lookX = kGoalLineX + 0.4f * (10.0f - kGoalLineX);
  ExpectNear(m_Camera->GetTargetPosition(), lookX, 0, 0, 1e-4f, "look-at");
  // Target minus ball is (10.6, 0): the eye 2 x (0, -10.6) from the look-at.
  ExpectNear(m_Camera->GetCameraPosition(), 0.1f * lookX, 0.1f * -2.0f * (kGoalLineX - 10.0f), 0.3f, 1e-4f, "eye");
}

TEST_F(GoalCameraTest, TheFreeOrbitStaysWithinItsLimits) {
  const struct {
    const char* script;
    f32 dir, tilt, dist;
  } cases[] = {
      // X held with the second stick: direction and tilt, 0.02 rad a frame.
      {"0 0 -\n1 0 x 0 0 1 1\n", 1.5f * TZ_PI, 1.41372f, 14.0f},
      {"0 0 -\n1 0 x 0 0 -1 -1\n", 0.5f * TZ_PI, 0.05f, 14.0f},
      // Y held: the distance, 0.1 a frame.
      {"0 0 -\n1 0 y 0 0 0 1\n", TZ_PI, 0.1f, 14.0f - 0.1f * 200.0f},
      // Neither held: nothing.
      {"0 0 -\n1 0 - 0 0 1 1\n", TZ_PI, 0.1f, 14.0f},
  };
#if TZ_RELEASE
  GTEST_SKIP() << "the release program's goal camera has no controls";
#endif
  gbShotDebug = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    GoalCamera::gfCamDir = TZ_PI;
    GoalCamera::gfCamTilt = 0.1f;
    GoalCamera::gfCamDist = 14.0f;
    delete m_Camera;
    Start(c.script);
    Frames(200);
    EXPECT_NEAR(GoalCamera::gfCamDir, c.dir, 1e-4f);
    EXPECT_NEAR(GoalCamera::gfCamTilt, c.tilt, 1e-4f);
    EXPECT_NEAR(GoalCamera::gfCamDist, c.dist, 1e-3f);
    PADClearScript();
  }
}

TEST_F(GoalCameraTest, TheSwitchMakesAGoalCamera) {
  cBaseCamera* camera = CreateCameraOfType(eCameraType_Goal);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetType(), eCameraType_Goal);
  delete camera;
}

// ---- the shot test ------------------------------------------------------------------------

#if TZ_RELEASE

TEST_F(GoalCameraTest, TheReleaseProgramHasNoShotTest) {
  gbShotDebug = true;
  Start("0 0 r+l 1 0 1 1 1 1\n5 0 z 1 0 1 1 1 1\n");
  const tzVector3 target = GoalCamera::gTarget;
  Frames(20);
  ExpectNear(m_Ball->m_v3Position, 10, 0, 0, 0.0f, "the ball stays");
  ExpectNear(m_Ball->m_v3Velocity, 0, 0, 0, 0.0f, "no shot");
  ExpectNear(GoalCamera::gTarget, target.x, target.y, target.z, 0.0f, "the target stays");
}

#else

TEST_F(GoalCameraTest, TheMainStickMovesTheBallWithinTheGoalLinesAndSideLines) {
  const struct {
    const char* script;
    tzVector3 start;
    int frames;
    tzVector3 expected;
  } cases[] = {
      // 0.2 x the deflection per update along the stick.
      {"0 0 -\n1 0 - 1 0\n", V(10, 0, 0.18f), 5, V(11.0f, 0, 0.18f)},
      {"0 0 -\n1 0 - 0.5 0\n", V(10, 0, 0.18f), 5, V(10.5f, 0, 0.18f)},
      {"0 0 -\n1 0 - 0 -1\n", V(10, 0, 0.18f), 5, V(10.0f, -1.0f, 0.18f)},
      // 1.5 m beyond either goal line, and the side lines.
      {"0 0 -\n1 0 - 1 0\n", V(21, 0, 0.18f), 30, V(kGoalLineX + 1.5f, 0, 0.18f)},
      {"0 0 -\n1 0 - -1 0\n", V(-21, 0, 0.18f), 30, V(-kGoalLineX - 1.5f, 0, 0.18f)},
      {"0 0 -\n1 0 - 0 1\n", V(0, 11, 0.18f), 30, V(0, kSideLineY, 0.18f)},
      // Within the dead zone nothing moves.
      {"0 0 -\n1 0 - 0.15 0\n", V(10, 0, 0.18f), 5, V(10, 0, 0.18f)},
      // With the L trigger at half or more the target moves instead.
      {"0 0 -\n1 0 - 1 0 0 0 0.6 0\n", V(10, 0, 0.18f), 5, V(10, 0, 0.18f)},
  };
  gbShotDebug = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    delete m_Camera;
    PlaceBall(c.start);
    Start(c.script);
    Frames(c.frames);
    ExpectNear(m_Ball->m_v3Position, c.expected.x, c.expected.y, c.expected.z, 1e-4f, "ball");
    ExpectNear(m_Ball->m_v3Velocity, 0, 0, 0, 0.0f, "at rest");
    EXPECT_EQ(m_Ball->GetOwner(), nullptr);
    PADClearScript();
  }
}

TEST_F(GoalCameraTest, TheStickDropsAHeldBall) {
  gbShotDebug = true;
  Start("0 0 - 1 0\n");
  cPlayer* holder = Player(0, 2);
  holder->PickupBall(m_Ball);
  Frame();
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  EXPECT_EQ(holder->GetBall(), nullptr);
}

TEST_F(GoalCameraTest, TheTargetMovesWithTheSecondStickWithinTheGoalMouth) {
  const struct {
    const char* script;
    int frames;
    f32 y, z;
  } cases[] = {
      // y by -0.05 x the second stick's x, z by +0.05 x its y.
      {"0 0 -\n1 0 - 1 0 0.5 0.25 1 0\n", 4, -0.1f, 1.05f},
      {"0 0 -\n1 0 - 1 0 1 1 1 0\n", 400, -(5.0f + kNetWidth), 4.0f + kNetHeight},
      {"0 0 -\n1 0 - 1 0 -1 -1 1 0\n", 400, 5.0f + kNetWidth, 0.0f},
      // Without the main stick deflected the target stays.
      {"0 0 -\n1 0 - 0 0 1 1 1 0\n", 20, 0.0f, 1.0f},
  };
  gbShotDebug = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    delete m_Camera;
    Start(c.script);
    Frames(c.frames);
    EXPECT_NEAR(GoalCamera::gTarget.x, kGoalLineX - 0.25f, 1e-5f);
    EXPECT_NEAR(GoalCamera::gTarget.y, c.y, 1e-4f);
    EXPECT_NEAR(GoalCamera::gTarget.z, c.z, 1e-4f);
    PADClearScript();
  }
}

TEST_F(GoalCameraTest, TheShotTriggerFiresOnceUntilItFallsBelowHalf) {
  gbShotDebug = true;
  // R pressure by frame: 0.8, 0.6 and 0.8 again (held: not below half), 0.4
  // (let go), 0.75, 0.72.
  Start("0 0 -\n2 0 - 0 0 0 0 0 0.8\n6 0 - 0 0 0 0 0 0.6\n8 0 - 0 0 0 0 0 0.8\n10 0 - 0 0 0 0 0 0.4\n"
        "14 0 - 0 0 0 0 0 0.75\n18 0 - 0 0 0 0 0 0.72\n");
  int shots = 0;
  tzVector3 firstVelocity = {};
  for (int frame = 0; frame < 24; ++frame) {
    Frame();
    if (CameraMath::LengthSquared(m_Ball->m_v3Velocity) > 0.0f) {
      if (shots == 0) firstVelocity = m_Ball->m_v3Velocity;
      ++shots;
      // Back at the start at rest, so the next shot shows.
      m_Ball->ClearShotInProgress();
      PlaceBall(V(10, 0, 0));
    }
  }
  EXPECT_EQ(shots, 2);

  // The shot: from (10, 0, 0) at the target in distance / 20 seconds.
  cBall reference(BALL_BARE);
  reference.m_v3Position = V(10, 0, 0);
  const tzVector3 target = GoalCamera::gTarget;
  const f32 time = CameraMath::Length(CameraMath::Sub(target, V(10, 0, 0))) / 20.0f;
  tzVector3 expected = {};
  ASSERT_TRUE(reference.ShootAtFast(expected, target, time));
  ExpectNear(firstVelocity, expected.x, expected.y, expected.z, 1e-4f, "launch velocity");
}

TEST_F(GoalCameraTest, AShotIsHandedToTheAttackingSidesFirstFieldPlayer) {
  gbShotDebug = true;
  Start("0 0 - 0 0 0 0 0 1\n");
  Frame();
  ASSERT_GT(CameraMath::LengthSquared(m_Ball->m_v3Velocity), 0.0f);
  EXPECT_EQ(m_Ball->GetPrevOwner(), Player(0, 0)) << "home attacks the positive goal";
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  EXPECT_GT(m_Ball->m_tShotTimer.GetSeconds(), 0.0f);
  ExpectNear(m_Ball->m_v3ShotTarget, GoalCamera::gTarget.x, GoalCamera::gTarget.y, GoalCamera::gTarget.z, 0.0f,
             "shot target");

  // A target at the negative end: the away side's.
  delete m_Camera;
  PADClearScript();
  m_Ball->ClearShotInProgress();
  PlaceBall(V(-10, 0, 0));
  Start("0 0 -\n1 0 - 0 0 0 0 0 1\n");
  GoalCamera::gTarget = V(-kGoalLineX + 0.25f, 0, 1);
  Frames(2);
  EXPECT_EQ(m_Ball->GetPrevOwner(), Player(1, 0));
}

TEST_F(GoalCameraTest, AFlightTimeThatIsNotAPositiveTimeFiresNothing) {
  const struct {
    const char* what;
    f32 maxVel;
    bool ballOnTarget;
  } cases[] = {
      {"no speed", 0.0f, false},
      {"the ball on the target", 20.0f, true},
      {"no speed and the ball on the target", 0.0f, true},
  };
  gbShotDebug = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    delete m_Camera;
    Start("0 0 -\n1 0 - 0 0 0 0 0 1\n");
    gfMaxVel = c.maxVel;
    const tzVector3 start = c.ballOnTarget ? GoalCamera::gTarget : V(10, 0, 0);
    PlaceBall(start);
    const std::string report = Reported([&] { Frames(3); });
    EXPECT_NE(report.find("no test shot"), std::string::npos) << report;
    EXPECT_EQ(report.find("no test shot"), report.rfind("no test shot")) << "once per pull: " << report;
    ExpectNear(m_Ball->m_v3Velocity, 0, 0, 0, 0.0f, "not launched");
    ExpectNear(m_Ball->m_v3Position, start.x, start.y, start.z, 0.0f, "not moved");
    EXPECT_EQ(m_Ball->m_tShotTimer.GetSeconds(), 0.0f);
    EXPECT_EQ(m_Ball->GetPrevOwner(), nullptr) << "nobody handed the ball";
    gfMaxVel = 20.0f;
    PADClearScript();
  }
}

TEST_F(GoalCameraTest, SpinDebugSpinsTheShotAndTurnsTheAxis) {
  gbShotDebug = true;
  gbSpinDebug = true;
  // L past half: d-pad up three times, then the second stick turns the axis.
  Start("0 0 - 0 0 0 0 0.6 0\n1 0 up 0 0 0 0 0.6 0\n2 0 - 0 0 0 0 0.6 0\n3 0 up 0 0 0 0 0.6 0\n"
        "4 0 - 0 0 0 0 0.6 0\n5 0 down 0 0 0 0 0.6 0\n6 0 - 0 0 0 0 0.6 0\n");
  Frames(7);
  EXPECT_NEAR(GoalCamera::gfSpinSpeed, 1.05f, 1e-5f);
  PADClearScript();
  delete m_Camera;
  // The second stick turns the axis 0.05 rad a frame about x by its y ...
  Start("0 0 - 0 0 0 1 0.6 0\n");
  Frames(10);
  ExpectNear(GoalCamera::gv3SpinAxis, 0.0f, std::cos(0.5f), std::sin(0.5f), 1e-4f, "axis tilted up");
  PADClearScript();
  delete m_Camera;
  // ... and tilting it down stops at the ground plane, the axis a unit.
  Start("0 0 - 0 0 0 -1 0.6 0\n");
  Frames(100);
  EXPECT_GE(GoalCamera::gv3SpinAxis.z, 0.0f);
  EXPECT_NEAR(CameraMath::Length(GoalCamera::gv3SpinAxis), 1.0f, 1e-4f);
  PADClearScript();
  delete m_Camera;
  GoalCamera::gv3SpinAxis = V(0, 1, 0);
  GoalCamera::gfSpinSpeed = 2.0f;
  Start("0 0 - 0 0 0 0 0 1\n");
  Frame();
  ASSERT_GT(CameraMath::LengthSquared(m_Ball->m_v3Velocity), 0.0f);
}

TEST_F(GoalCameraTest, TheResetPositionIsStoredAndRestored) {
  gbShotDebug = true;
  // X and Y together store; Z puts the ball back.
  Start("0 0 x+y\n2 0 -\n3 0 - 1 0\n8 0 -\n9 0 z\n");
  PlaceBall(V(3, 4, 0.18f));
  Frames(3);
  ExpectNear(GoalCamera::gBallResetPosition, 3, 4, 0.18f, 0.0f, "stored");
  Frames(5);
  EXPECT_NEAR(m_Ball->m_v3Position.x, 4.0f, 1e-4f) << "moved by the stick";
  Frame();
  ExpectNear(m_Ball->m_v3Position, 3, 4, 0.18f, 0.0f, "back");
  ExpectNear(m_Ball->m_v3PrevPosition, 3, 4, 0.18f, 0.0f, "no swept move");
  ExpectNear(m_Ball->m_v3Velocity, 0, 0, 0, 0.0f, "at rest");
}

TEST_F(GoalCameraTest, TheMarkerColourFollowsTheParityOfTheSaveGridCell) {
  // Columns 0.5 m wide across the 3.5 m mouth, rows 0.4 m high.
  const struct {
    tzVector3 target;
    int col, row;
  } cases[] = {
      {V(20.35f, 0.0f, 0.1f), 3, 0},     // the middle, on the ground: odd
      {V(20.35f, 0.0f, 0.5f), 3, 1},     // one row up: even
      {V(20.35f, 1.7f, 0.1f), 0, 0},     // the keeper's right at the positive goal
      {V(-20.35f, 1.7f, 0.1f), 6, 0},    // and his left at the negative one
      {V(20.35f, 1.2f, 1.9f), 1, 4},
      {V(20.35f, 9.0f, 9.0f), 0, 4},     // beyond the mouth: clamped into the grid
      {V(20.35f, -0.8f, 0.9f), 5, 2},
  };
  for (const auto& c : cases) {
    const f32 lateral = c.target.x > 0.0f ? -c.target.y : c.target.y;
    int col = -1, row = -1;
    GoalieSave::Local2GridCoords(lateral, c.target.z, col, row);
    EXPECT_EQ(col, c.col) << c.target.y << " " << c.target.z;
    EXPECT_EQ(row, c.row) << c.target.y << " " << c.target.z;
    const tzColour colour = GoalCamera::MarkerColour(c.target);
    const tzColour& expected = ((c.col + c.row) % 2 == 0) ? GOAL_CAMERA_MARKER_EVEN : GOAL_CAMERA_MARKER_ODD;
    for (int i = 0; i < TZ_COLOUR_NUM_CHANNELS; ++i)
      EXPECT_EQ(colour.c[i], expected.c[i]) << c.target.y << " " << c.target.z << " channel " << i;
  }
  // Red on even cells, blue on odd ones.
  EXPECT_EQ(GOAL_CAMERA_MARKER_EVEN.c[TZ_COLOUR_RED], 255);
  EXPECT_EQ(GOAL_CAMERA_MARKER_EVEN.c[TZ_COLOUR_BLUE], 50);
  EXPECT_EQ(GOAL_CAMERA_MARKER_ODD.c[TZ_COLOUR_RED], 50);
  EXPECT_EQ(GOAL_CAMERA_MARKER_ODD.c[TZ_COLOUR_BLUE], 255);
}

#endif  // TZ_RELEASE

TEST(SaveGrid, APointFallsInTheCellOfItsColumnAndRow) {
  cNet::SetNetDimensions(3.5f, 2.0f, 0.05f, 0.0f);
  const struct {
    f32 y, z;
    int col, row;
  } cases[] = {
      {-1.75f, 0.0f, 0, 0}, {1.75f, 2.0f, 6, 4},  {0.0f, 1.0f, 3, 2},   {-1.26f, 0.39f, 0, 0},
      {-1.24f, 0.41f, 1, 1}, {-5.0f, -1.0f, 0, 0}, {5.0f, 5.0f, 6, 4},  {std::nanf(""), std::nanf(""), 0, 0},
  };
  for (const auto& c : cases) {
    int col = -1, row = -1;
    GoalieSave::Local2GridCoords(c.y, c.z, col, row);
    EXPECT_EQ(col, c.col) << c.y;
    EXPECT_EQ(row, c.row) << c.z;
  }
  cNet::SetNetDimensions(NET_DEFAULT_WIDTH, NET_DEFAULT_HEIGHT, NET_DEFAULT_POST_RADIUS, NET_DEFAULT_POST_OFFSET);
}

}  // namespace
