// The follow camera (its objects of interest, damped aim, zoom lock, distance
// and pitch limits, swing and the selectable object), and the kick-off,
// super-shot and face cameras.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/global/src/math/scalar.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "global/src/camera/fixedcameras.h"
#include "global/src/camera/followcamera.h"
#include "tests/global/camera/camerapad_fixture.h"
#include "tests/support/sanim_test_files.h"

namespace {

using cameratest::ExpectNear;
using cameratest::Vec;

// Checks the follow camera and three simpler ones by setting a target, the pad and the camera's
// fields, running Update and comparing the result with worked numbers. Data goes from the followed
// object to the aim m_v3OOI, from there through damping to m_v3OOIDampened, and the camera then
// stands around that damped aim by facing, pitch and distance. Some tests therefore run a few
// updates first to settle, or compare with the damped aim instead of the object itself. The
// selected object, the tweaking and profiling flags and the replay manager's frame are shared
// globals, which the tests put back.
constexpr const char* kZoomLockText = "ZOOM LOCKED. Press X+Y to unlock left analog zoom.";

// Clears the static selection after a test, so that the next follow camera begins at object 0
// again.
class FollowCameraTest : public cameratest::SteeredCameraTest {
protected:
  void TearDown() override {
    cFollowCamera::s_nSelectedObject = 0;
    SteeredCameraTest::TearDown();
  }
  static void Run(cFollowCamera& camera, int updates, float dt = 0.02f) {
    for (int i = 0; i < updates; ++i) camera.Update(dt);
  }
};

// ---- what is followed --------------------------------------------------------------

TEST_F(FollowCameraTest, TypesFollowTheTarget) {
  EXPECT_EQ(cFollowCamera(cFollowCamera::FOLLOW_BALL).GetType(), eCameraType_FollowBall);
  for (auto target : {cFollowCamera::FOLLOW_CHARACTER, cFollowCamera::FOLLOW_SELECTABLE,
                      cFollowCamera::FOLLOW_ANIM_VIEWER_CHARACTER})
    EXPECT_EQ(cFollowCamera(target).GetType(), eCameraType_FollowCharacter) << target;
  cFollowCamera camera(cFollowCamera::FOLLOW_BALL);
  // 0x10000 units make a turn, so 0x1000 is 22.5 degrees.
  EXPECT_EQ(camera.m_aPitch, 0x1000);
  EXPECT_FLOAT_EQ(camera.m_fOOIDistance, 5.0f);
  EXPECT_TRUE(camera.m_bPitchLimits);
  EXPECT_FALSE(camera.m_bControlsLocked);
  EXPECT_FLOAT_EQ(camera.GetFOV(), 27.0f);
}

TEST_F(FollowCameraTest, WithoutControllerZeroOrItsPlayerTheViewIsTheIdentity) {
  cPlayer player;
  player.m_v3Position = Vec(3.0f, 2.0f, 0.0f);
  struct Case {
    const char* what;
    cFollowCamera::FollowTarget target;
    bool padThere;
    bool connected;
    bool playerControlled;
  } cases[] = {
      {"no pad 0", cFollowCamera::FOLLOW_BALL, false, true, true},
      {"pad 0 unplugged", cFollowCamera::FOLLOW_BALL, true, false, true},
      {"pad 0 unplugged, character", cFollowCamera::FOLLOW_CHARACTER, true, false, true},
      {"pad 0 controls nobody", cFollowCamera::FOLLOW_CHARACTER, true, true, false},
      {"no such target", static_cast<cFollowCamera::FollowTarget>(7), true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier case may have unplugged or removed the pad or taken the player's controller away,
    // so all are put back first.
    m_Pad.m_bConnected = true;
    cPadManager::m_aPads[0] = &m_Pad;
    ControlByPadZero(player, 1);
    PlaceBall(Vec(3.0f, 2.0f, 0.0f));
    // A real view first, from a target that can be followed.
    cFollowCamera camera(cFollowCamera::FOLLOW_CHARACTER);
    // A view left over from a good target makes the later identity a result of the failing case
    // and not a starting value.
    Run(camera, 3);
    ASSERT_FALSE(IsIdentity(camera.GetViewMatrix()));
    // Taken before the failing update: losing the target blanks the view but may not move the
    // damped aim.
    const tzVector3 aim = camera.m_v3OOIDampened;

    camera.m_FollowTarget = c.target;
    if (!c.padThere) cPadManager::m_aPads[0] = nullptr;
    m_Pad.m_bConnected = c.connected;
    if (!c.playerControlled) player.m_pController = nullptr;
    camera.Update(0.02f);
    EXPECT_TRUE(IsIdentity(camera.GetViewMatrix()));
    ExpectNear(camera.m_v3OOIDampened, aim.x, aim.y, aim.z, 0.0f, "nothing else moves");
  }
}

TEST_F(FollowCameraTest, FollowsTheHomePlayerOfPadZeroBeforeTheAwayOne) {
  cPlayer home, away;
  home.m_v3Position = Vec(-4.0f, 1.0f, 0.0f);
  away.m_v3Position = Vec(6.0f, -2.0f, 0.0f);
  // Side 1 is the away team and 0 the home team. Pad 0 later controls both players at once, and
  // the home one has to win.
  ControlByPadZero(away, 1);
  cFollowCamera camera(cFollowCamera::FOLLOW_CHARACTER);
  camera.Update(0.02f);
  ExpectNear(camera.m_v3OOI, 6.0f, -2.0f, 0.0f, 0.0f, "the away player");
  ControlByPadZero(home, 0);
  camera.Update(0.02f);
  ExpectNear(camera.m_v3OOI, -4.0f, 1.0f, 0.0f, 0.0f, "the home player first");
}

// ---- the aim -----------------------------------------------------------------------

TEST_F(FollowCameraTest, TheAimRisesWithTheDistanceAndIsDamped) {
  // Raise: 0.6 at the nearest distance to 3 at the farthest.
  const struct {
    // The raise is 0.6 + 2.4 * (distance - 2) / 38, over the zoom range of 2 to 40; at 21 that is
    // 0.6 + 2.4 * 0.5 = 1.8.
    f32 distance;
    f32 raise;
  } cases[] = {{2.0f, 0.6f}, {5.0f, 0.6f + 2.4f * 3.0f / 38.0f}, {21.0f, 1.8f}, {40.0f, 3.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    PlaceBall(Vec(10.0f, -6.0f, 1.0f));
    cFollowCamera camera(cFollowCamera::FOLLOW_BALL);
    camera.m_fOOIDistance = c.distance;
    // Away from the ball at (10, -6), so one update shows the damping: 2 + 0.1 * 8 = 2.8 and 2 -
    // 0.1 * 8 = 1.2, while z goes from 0 to 0.025 * 2.8 = 0.07 at a distance of 21.
    camera.m_v3OOIDampened = Vec(2.0f, 2.0f, 0.0f);
    camera.Update(0.02f);
    // 10 % of the way across the ground, 2.5 % in height, from where it was.
    ExpectNear(camera.m_v3OOIDampenedPrev, 2.0f, 2.0f, 0.0f, 0.0f, "previous aim");
    ExpectNear(camera.m_v3OOIDampened, 2.8f, 1.2f, 0.025f * (1.0f + c.raise), 1e-5f, "damped aim");
    // The height closes by 2.5 % an update, so it takes far longer to settle than the ground
    // position.
    Run(camera, 2000);
    ExpectNear(camera.GetTargetPosition(), 10.0f, -6.0f, 1.0f + c.raise, 1e-3f, "settled");
  }
  EXPECT_NEAR(0.6f + 2.4f * 3.0f / 38.0f, 0.79f, 0.005f);
}

TEST_F(FollowCameraTest, TheCameraOrbitsTheAimAtItsDistanceAndPitch) {
  PlaceBall(Vec(0.0f, 0.0f, 0.0f));
  cFollowCamera camera(cFollowCamera::FOLLOW_BALL);
  camera.m_aFacingDirection = 0x4000;   // the camera on the +y side of the aim
  camera.m_aPitch = 0x2000;             // 45 degrees
  camera.m_fOOIDistance = 8.0f;
  camera.Update(0.02f);
  // One update leaves the aim short of the raised ball, so the camera's place is checked relative
  // to the aim it really used.
  const tzVector3 aim = camera.GetTargetPosition();
  const f32 k = 8.0f * std::sqrt(0.5f);
  ExpectNear(camera.GetCameraPosition(), aim.x, aim.y + k, aim.z + k, 1e-4f, "camera");
  const tzVector3 look = ViewDirection(camera.GetViewMatrix());
  ExpectNear(look, 0.0f, -std::sqrt(0.5f), -std::sqrt(0.5f), 1e-4f, "looks at the aim");
}

// ---- the pad -------------------------------------------------------------------------

TEST_F(FollowCameraTest, DistanceAndPitchStayInTheirLimits) {
  PlaceBall(Vec(0.0f, 0.0f, 0.0f));
  const struct {
    const char* what;
    f32 leftY, rightY;
    f32 distance;
    u16 pitch;
  } cases[] = {
      {"zoom out, pitch up", -1.0f, 1.0f, 40.0f, 13653},
      {"zoom in, pitch down", 1.0f, -1.0f, 2.0f, 1209},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cFollowCamera camera(cFollowCamera::FOLLOW_BALL);
    m_Pad.m_fLeftY = c.leftY;
    m_Pad.m_fRightY = c.rightY;
    f32 lastDistance = camera.m_fOOIDistance;
    // More than the slowest limit needs: zooming out from 5 to 40 at 0.5 an update takes 70,
    // pitching from 4096 to 13653 at 400 takes 24.
    for (int i = 0; i < 200; ++i) {
      camera.Update(0.02f);
      EXPECT_GE(camera.m_fOOIDistance, 2.0f);
      EXPECT_LE(camera.m_fOOIDistance, 40.0f);
      EXPECT_GE(camera.m_aPitch, 1209);
      EXPECT_LE(camera.m_aPitch, 13653);
      // Checked on the first update, before a limit can cut the step; a stick pushed up brings the
      // camera closer, hence the minus.
      if (i == 0) {
        EXPECT_FLOAT_EQ(camera.m_fOOIDistance, lastDistance - 0.5f * c.leftY) << "0.5 per update";
      }
    }
    EXPECT_FLOAT_EQ(camera.m_fOOIDistance, c.distance);
    EXPECT_EQ(camera.m_aPitch, c.pitch);
  }
}

TEST_F(FollowCameraTest, TheRightStickTurnsByWholeAngleUnits) {
  PlaceBall(Vec(0.0f, 0.0f, 0.0f));
  cFollowCamera camera(cFollowCamera::FOLLOW_BALL);
  // A full stick turns 400 units an update, so half to the left gives -200, which wraps to 65336
  // in the unsigned angle.
  m_Pad.m_fRightX = -0.5f;
  m_Pad.m_fRightY = 0.0026f;   // 1.04 units: one
  camera.Update(0.02f);
  EXPECT_EQ(camera.m_aFacingDirection, static_cast<u16>(-200));
  EXPECT_EQ(camera.m_aPitch, 0x1001);
}

TEST_F(FollowCameraTest, XAndYLockTheZoomAndTheDeveloperDisplaysStopIt) {
  PlaceBall(Vec(0.0f, 0.0f, 0.0f));
  cFollowCamera camera(cFollowCamera::FOLLOW_BALL);
  m_Pad.m_fLeftY = -1.0f;
  m_Pad.m_fRightX = 1.0f;

  // X pressed alone, or Y alone, locks nothing.
  for (u32 button : {PAD_BUTTON_X, PAD_BUTTON_Y}) {
    m_Pad.Release();
    m_Pad.Press(button);
    camera.Update(0.02f);
    EXPECT_FALSE(camera.m_bControlsLocked);
  }
  m_Pad.Release();
  m_Draw.Clear();

  // X held, Y pressed: locked; the stick no longer zooms, the orbit still turns.
  m_Pad.Press(PAD_BUTTON_X);
  // Without this step X and Y would both be new presses, and the order of holding one and pressing
  // the other would be lost.
  m_Pad.NextSample();
  m_Pad.Press(PAD_BUTTON_Y);
  const f32 distance = camera.m_fOOIDistance;
  const u16 facing = camera.m_aFacingDirection;
  camera.Update(0.02f);
  EXPECT_TRUE(camera.m_bControlsLocked);
  EXPECT_FLOAT_EQ(camera.m_fOOIDistance, distance);
  EXPECT_NE(camera.m_aFacingDirection, facing);
#if !TZ_RELEASE
  ASSERT_EQ(Texts(), std::vector<std::string>{kZoomLockText});
  EXPECT_EQ(m_Draw.Prints()[0].x, 0.0f);
  EXPECT_EQ(m_Draw.Prints()[0].y, 38.0f);
#endif

  // Y held, X pressed: unlocked, zooming again.
  m_Pad.Release();
  m_Pad.Press(PAD_BUTTON_Y);
  m_Pad.NextSample();
  m_Pad.Press(PAD_BUTTON_X);
  m_Draw.Clear();
  camera.Update(0.02f);
  EXPECT_FALSE(camera.m_bControlsLocked);
  EXPECT_FLOAT_EQ(camera.m_fOOIDistance, distance + 0.5f);
  EXPECT_TRUE(Texts().empty());
  m_Pad.Release();

  // An open tweaker or profiler stops the zoom, not the orbit.
  for (bool* display : {&g_bTweaking, &g_bProfiling}) {
    *display = true;
    // The distance is 6.5 by now, well short of 40, so standing still here means that the zoom is
    // blocked and not that it has met its limit.
    const f32 before = camera.m_fOOIDistance;
    const u16 facingBefore = camera.m_aFacingDirection;
    camera.Update(0.02f);
    EXPECT_FLOAT_EQ(camera.m_fOOIDistance, before);
    EXPECT_NE(camera.m_aFacingDirection, facingBefore);
    *display = false;
  }
}

// ---- the swing ---------------------------------------------------------------------

TEST_F(FollowCameraTest, ABallRollingStraightAwayNeverSwingsTheCamera) {
  // Includes angles off the axes, where the sideways part of the motion is a rounded difference
  // and not a plain zero.
  for (u16 facing : {u16(0), u16(0x2000), u16(0x5555), u16(0xC000), u16(0xE123)}) {
    SCOPED_TRACE(facing);
    // The camera stands on the facing side of the aim, so the way off from it is the opposite of
    // the facing vector.
    const f32 awayX = -tzCos(facing), awayY = -tzSin(facing);
    PlaceBall(Vec(0.0f, 0.0f, 0.0f));
    cFollowCamera camera(cFollowCamera::FOLLOW_BALL);
    camera.m_aFacingDirection = facing;
    Run(camera, 5);
    for (int i = 1; i <= 300; ++i) {
      PlaceBall(Vec(awayX * 0.15f * static_cast<f32>(i), awayY * 0.15f * static_cast<f32>(i), 0.0f));
      camera.Update(0.02f);
      // Exact on each update: rounding errors may not build up to a single angle unit on the way
      // to 45 m.
      ASSERT_EQ(camera.m_aFacingDirection, facing) << "update " << i;
    }
  }
}

TEST_F(FollowCameraTest, ABallCrossingTheViewSwingsItRound) {
  // The camera on the +x side looks towards -x; the ball crosses to +y, the
  // camera's right, then to -y.
  for (f32 way : {1.0f, -1.0f}) {
    SCOPED_TRACE(way);
    PlaceBall(Vec(0.0f, 0.0f, 0.0f));
    cFollowCamera camera(cFollowCamera::FOLLOW_BALL);
    Run(camera, 5);
    ASSERT_EQ(camera.m_aFacingDirection, 0);
    // Damping passes on a tenth of the 0.1 m. 0.002 rad * 65536 / (2 pi) is 20.9 units, cut to 20,
    // with the sign against the way the ball went.
    PlaceBall(Vec(0.0f, 0.1f * way, 0.0f));
    camera.Update(0.02f);
    // The damped aim moved 0.01 across a view 5 m long: 0.002 rad, 20 units.
    EXPECT_EQ(camera.m_aFacingDirection, static_cast<u16>(-20 * static_cast<int>(way)));
    for (int i = 2; i <= 50; ++i) {
      PlaceBall(Vec(0.0f, 0.1f * way * static_cast<f32>(i), 0.0f));
      camera.Update(0.02f);
    }
    // The view has turned towards where the ball went.
    EXPECT_GT(ViewDirection(camera.GetViewMatrix()).y * way, 0.05f);
    EXPECT_NE(camera.m_aFacingDirection, 0);
  }
}

// ---- the selectable object -----------------------------------------------------------

TEST_F(FollowCameraTest, TheSelectableObjectStepsAndWraps) {
  RenderSnapshot frame;
  for (int i = 0; i < RENDER_SNAPSHOT_NUM_CHARACTERS; ++i) frame.mCharacters[i].mPosition = Vec(f32(i), 1.0f, 0.0f);
  frame.mBall.mPosition = Vec(0.0f, 0.0f, 0.5f);
  // No biter, boss or item in this frame: the ball and the ten characters.
  frame.mGrindel.mVisible = false;
  frame.mGorath.mVisible = false;
  // The replay manager keeps a bare pointer to this local frame, so it must be set back to null
  // before the test ends, which the last part does.
  ReplayManager::Instance()->mRender = &frame;
  // Computed from the frame, as hidden objects are not counted; the wrap steps below use count - 1
  // = 10 as the last index.
  const int count = frame.NumDrawableObjects();
  ASSERT_EQ(count, 11);

  cFollowCamera camera(cFollowCamera::FOLLOW_SELECTABLE);
  const struct {
    const char* what;
    u32 press;
    float dt;
    bool tweaking;
    int selected;
  } steps[] = {
      {"starts on the first", 0, 0.02f, false, 0},
      {"back from the first: the last", PAD_BUTTON_LEFT, 0.02f, false, count - 1},
      {"forward from the last: the first", PAD_BUTTON_RIGHT, 0.02f, false, 0},
      {"forward", PAD_BUTTON_RIGHT, 0.02f, false, 1},
      {"held, not pressed again", 0, 0.02f, false, 1},
      {"no step without time", PAD_BUTTON_RIGHT, 0.0f, false, 1},
      {"no step while tweaking", PAD_BUTTON_RIGHT, 0.02f, true, 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    m_Pad.Release();
    m_Pad.Press(s.press);
    // The steps without a press hold Right down instead, which shows that a hold alone does not
    // step.
    if (s.press == 0) m_Pad.m_Held = PAD_BUTTON_RIGHT;
    g_bTweaking = s.tweaking;
    camera.Update(s.dt);
    EXPECT_EQ(cFollowCamera::s_nSelectedObject, s.selected);
    const tzVector3& expected = frame.GetPositionForDrawableObject(s.selected);
    ExpectNear(camera.m_v3OOI, expected.x, expected.y, expected.z, 0.0f, "followed");
  }
  g_bTweaking = false;
  // The first object is the ball.
  cFollowCamera::s_nSelectedObject = 0;
  m_Pad.Release();
  camera.Update(0.02f);
  ExpectNear(camera.m_v3OOI, 0.0f, 0.0f, 0.5f, 0.0f, "the ball");

  // Without a replay frame on screen the aim stays.
  ReplayManager::Instance()->mRender = nullptr;
  // Matches neither the ball nor a character of the frame, so an aim still taken from it would be
  // noticed.
  camera.m_v3OOI = Vec(7.0f, 7.0f, 7.0f);
  camera.Update(0.02f);
  ExpectNear(camera.m_v3OOI, 7.0f, 7.0f, 7.0f, 0.0f, "kept");
  EXPECT_FALSE(IsIdentity(camera.GetViewMatrix()));
}

// ---- kick-off and super-shot cameras ---------------------------------------------------

TEST(FixedCameras, KickOffAndSuperShotCamerasHoldTheirViews) {
  cKickOffCamera kickOff;
  EXPECT_EQ(kickOff.GetType(), eCameraType_KickOff);
  kickOff.Update(0.02f);
  ExpectNear(kickOff.GetCameraPosition(), 0.0f, -18.0f, 8.0f, 0.0f, "kick-off camera");
  ExpectNear(kickOff.GetTargetPosition(), 0.0f, 0.0f, 0.0f, 0.0f, "kick-off target");
  const f32 length = std::sqrt(18.0f * 18.0f + 8.0f * 8.0f);
  // The third column of the view is its backward axis, so its negative is the look: (0, 18, -8) /
  // 19.70 = (0, 0.914, -0.406).
  ExpectNear(Vec(-kickOff.m_matView.m13, -kickOff.m_matView.m23, -kickOff.m_matView.m33), 0.0f, 18.0f / length,
             -8.0f / length, 1e-5f, "kick-off looks at the centre spot");
  EXPECT_FLOAT_EQ(kickOff.GetFOV(), 27.0f);

  // Made with its view.
  cShootToScoreCamera superShot;
  EXPECT_EQ(superShot.GetType(), eCameraType_ShootToScore);
  ExpectNear(superShot.GetCameraPosition(), 0.0f, 0.0f, 0.0f, 0.0f, "super-shot camera");
  ExpectNear(superShot.GetTargetPosition(), 1.0f, 0.0f, 0.0f, 0.0f, "super-shot target");
  ExpectNear(Vec(-superShot.m_matView.m13, -superShot.m_matView.m23, -superShot.m_matView.m33), 1.0f, 0.0f, 0.0f,
             1e-6f, "super-shot looks along +x");
  EXPECT_FLOAT_EQ(superShot.GetFOV(), 27.0f);
  EXPECT_EQ(FaceCam(2.0f).GetType(), eCameraType_FaceCloseup);
}

// ---- the face camera -------------------------------------------------------------------

class FaceCamTest : public cameratest::SteeredCameraTest {
protected:
  void SetUp() override {
    SteeredCameraTest::SetUp();
    m_File = std::make_unique<sanimtest::LoadedFile>(
        sanimtest::SkeletonBytes(sanimtest::MakeSkeleton({{"bip01", ""}, {"bip01 head", "bip01"}})));
    m_Skeleton.reset(cSHierarchy::Initialize(m_File->TopChunk(0)));
    ASSERT_NE(m_Skeleton, nullptr);
    m_Player.m_pPoseAccumulator = new cPoseAccumulator(m_Skeleton.get(), false, true);
    // The head is the second of the two bones listed above, and PoseHead writes to that same node
    // 1.
    m_Player.m_nHeadJointIndex = 1;
  }
  void TearDown() override {
    // The test owns this allocation, and frees it while the skeleton it was built from still
    // exists; the null keeps the player from holding a stale pointer.
    delete m_Player.m_pPoseAccumulator;
    m_Player.m_pPoseAccumulator = nullptr;
    SteeredCameraTest::TearDown();
  }
  // The head at `at`, its second axis along `forward`.
  void PoseHead(const tzVector3& at, const tzVector3& forward) {
    tzMatrix4& head = m_Player.m_pPoseAccumulator->GetNodeMatrix(1);
    head.SetIdentity();
    head.m21 = forward.x;
    head.m22 = forward.y;
    head.m23 = forward.z;
    head.SetTranslation(at);
  }

  // Declared before m_Skeleton, so it is destroyed after it, and the bytes outlive the hierarchy
  // made from them.
  std::unique_ptr<sanimtest::LoadedFile> m_File;
  std::unique_ptr<cSHierarchy> m_Skeleton;
  cPlayer m_Player;
};

TEST_F(FaceCamTest, StandsInFrontOfTheHeadAtItsHeight) {
  const struct {
    const char* what;
    tzVector3 forward;
    f32 distance;
    // Forward flattened to the ground and brought to length 1: (0.3, 0.4) / 0.5 = (0.6, 0.8). The
    // tilt and the length of the axis thus drop out.
    f32 gx, gy;   // the way the face looks on the ground
  } cases[] = {
      {"face along +y", Vec(0.0f, 1.0f, 0.0f), 2.0f, 0.0f, 1.0f},
      {"face along -x", Vec(-1.0f, 0.0f, 0.0f), 1.5f, -1.0f, 0.0f},
      {"head tilted down", Vec(0.3f, 0.4f, -0.866f), 2.0f, 0.6f, 0.8f},
      {"head tilted up, long axis", Vec(1.2f, -1.6f, 1.0f), 3.0f, 0.6f, -0.8f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FaceCam camera(c.distance);
    camera.mpCharacter = &m_Player;
    PoseHead(Vec(3.0f, -4.0f, 1.7f), c.forward);
    camera.Update(0.02f);
    ExpectNear(camera.GetTargetPosition(), 3.0f, -4.0f, 1.7f, 0.0f, "the head");
    ExpectNear(camera.GetCameraPosition(), 3.0f + c.gx * c.distance, -4.0f + c.gy * c.distance, 1.7f, 1e-5f,
               "in front of the face");
    ExpectNear(ViewDirection(camera.GetViewMatrix()), -c.gx, -c.gy, 0.0f, 1e-5f, "looks into the face");
  }
}

TEST_F(FaceCamTest, WithoutACharacterItTakesThePlayerOfPadZero) {
  FaceCam camera(2.0f);
  camera.Update(0.02f);
  EXPECT_TRUE(IsIdentity(camera.GetViewMatrix())) << "nobody to look at";
  ControlByPadZero(m_Player, 0);
  PoseHead(Vec(1.0f, 1.0f, 1.8f), Vec(1.0f, 0.0f, 0.0f));
  camera.Update(0.02f);
  // Had the player been stored, the camera would go on following him after pad 0 moved to another.
  EXPECT_EQ(camera.mpCharacter, nullptr) << "taken for the update only";
  ExpectNear(camera.GetCameraPosition(), 3.0f, 1.0f, 1.8f, 1e-6f, "in front of pad 0's player");
}

TEST_F(FaceCamTest, AnUprightHeadAxisKeepsThePreviousView) {
  FaceCam camera(2.0f);
  camera.mpCharacter = &m_Player;
  PoseHead(Vec(0.0f, 0.0f, 1.7f), Vec(0.0f, 1.0f, 0.0f));
  camera.Update(0.02f);
  const tzMatrix4 before = camera.GetViewMatrix();
  // Straight up, straight down and zero have no ground part, so no direction to stand in can be
  // worked out.
  for (const tzVector3& upright : {Vec(0.0f, 0.0f, 1.0f), Vec(0.0f, 0.0f, -1.0f), Vec(0.0f, 0.0f, 0.0f)}) {
    PoseHead(Vec(0.5f, 0.5f, 1.6f), upright);
    camera.Update(0.02f);
    ASSERT_TRUE(IsFinite(camera.GetViewMatrix()));
    cameratest::ExpectMatricesNear(camera.GetViewMatrix(), before, 0.0f, "the view stays");
    // Still the place from the first pose, 2 m along +y from (0, 0), although the head has moved
    // to (0.5, 0.5).
    ExpectNear(camera.GetCameraPosition(), 0.0f, 2.0f, 1.7f, 1e-6f, "and the camera's place");
  }
}

}  // namespace
