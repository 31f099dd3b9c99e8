// The replay camera: its places and their limits, the cut, the easing of aim
// and position, the focus on the replay frame shown, the zoom, and (in the
// development program) the tweak mode and "Save Current" into the host's
// "common.ini".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/rings.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/replaycamera.h"
#include "global/src/render/presentation.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "tests/global/camera/camera_fixture.h"

namespace {

using cameratest::ExpectNear;
using cameratest::Reported;
using cameratest::StillCamera;

// The vector type needs three levels of braces. This keeps the tables below readable.
inline tzVector3 At(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }

// The stadium's limits with the default keys.
constexpr f32 kPitchGoalLineX = 20.60211f;
constexpr f32 kPitchSideLineY = 12.0825f;
// The x limit comes to 22.60211 and the y limit to 14.0825, each 2 m outside its line.
constexpr f32 kMaxX = kPitchGoalLineX + 2.0f;
constexpr f32 kMaxY = kPitchSideLineY + 2.0f;

// Every key a case may change goes back to its default afterwards.
struct KeyDefault {
  const char* key;
  f32 value;
};
// The store is shared by the whole process, so a value left behind would move the places in later
// tests. A test that sets a further key must add it here with its default.
const KeyDefault kKeyDefaults[] = {
    {"replay/camera_inside_net_x", 7.0f},     {"replay/camera_inside_net_y", 8.0f},
    {"replay/camera_inside_net_z", 2.0f},     {"replay/camera_inside_net_fov", 50.0f},
    {"replay/camera_high_up_x", -6.0f},       {"replay/camera_high_up_y", 0.0f},
    {"replay/camera_high_up_z", 8.0f},        {"replay/camera_high_up_fov", 50.0f},
    {"replay/camera_generic_3_x", 0.0f},      {"replay/camera_generic_3_y", 0.0f},
    {"replay/camera_generic_3_z", 0.0f},      {"replay/camera_generic_3_fov", 50.0f},
    {"replay/camera_generic_16_x", 0.0f},     {"replay/camera_generic_16_y", 0.0f},
    {"replay/camera_generic_16_z", 0.0f},     {"replay/camera_generic_16_fov", 50.0f},
};

class ReplayCameraTest : public cameratest::CameraTest {
protected:
  void SetUp() override {
    CameraTest::SetUp();
    // The camera reads the ball and the characters from the replay frame being shown, so pointing
    // the manager at m_Frame lets a test place them by plain assignment.
    ReplayManager::Instance()->mRender = &m_Frame;
  }
  void TearDown() override {
    // m_Frame goes away with the fixture, so the shared manager has to let go of it first.
    ReplayManager::Instance()->mRender = nullptr;
    for (const KeyDefault& k : kKeyDefaults) Config::Global().Set(k.key, k.value);
#if !TZ_RELEASE
    // The tweak settings are globals as well. They go back to disabled and side 0, which the tweak
    // test relies on as its starting state.
    g_nReplayCameraTweakMode = REPLAY_CAMERA_TWEAK_DISABLED;
    g_nReplayCameraTweakPosition = REPLAY_CAMERA_POSITION_INSIDE_NET;
    g_nReplayCameraTweakFocus = REPLAY_CAMERA_TWEAK_FOCUS_CURRENT_OR_PREV_OWNER;
    g_nReplayCameraTweakSide = 0;
#endif
    CameraTest::TearDown();
  }

  // This is the frame shown in each test unless the test clears the pointer. Changes to it take
  // effect at the camera's next call, with no further step.
  RenderSnapshot m_Frame;
};

// ---- places ------------------------------------------------------------------------------

TEST_F(ReplayCameraTest, AMissingKeyIsStoredWithItsDefaultWhenFirstRead) {
  // Generic place 7 is read by no other case.
  const char* keys[] = {"replay/camera_generic_7_x", "replay/camera_generic_7_y", "replay/camera_generic_7_z",
                        "replay/camera_generic_7_fov"};
  // Reading a key stores it, so an earlier read anywhere in the process would spoil this test. The
  // check makes that visible at once.
  for (const char* key : keys) ASSERT_FALSE(Config::Global().Exists(key)) << key;
  ReplayCamera camera;
  const ReplayCameraPosition generic7 = static_cast<ReplayCameraPosition>(REPLAY_CAMERA_POSITION_GENERIC_0 + 7);
  // Asking for the position reads the three coordinates and the stadium limits. The field of view
  // has its own key and is read only by GetFov.
  camera.GetPosition(generic7, 1.0f);
  EXPECT_FLOAT_EQ(camera.GetFov(generic7), 50.0f);
  const f32 expected[] = {0.0f, 0.0f, 0.0f, 50.0f};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Config::Global().Exists(keys[i])) << keys[i];
    // The fallback of -1 differs from every expected default, so a match shows the stored value
    // and not the fallback.
    EXPECT_FLOAT_EQ(Config::Global().Get<f32>(keys[i], -1.0f), expected[i]) << keys[i];
  }
  // The limits are keys too, stored while the position was being clamped.
  EXPECT_FLOAT_EQ(Config::Global().Get<f32>("replay/camera_min_height", -1.0f), 0.5f);
  EXPECT_FLOAT_EQ(Config::Global().Get<f32>("replay/camera_max_behind_goal_line", -1.0f), 2.0f);
}

// Several places are computed and not just read. The sideline place stands at 80 % of the ball's
// x, so a ball at 10 gives 8. The off-axis case puts the aim at x 50.60211: the ball is 31.2 and
// 9.1 from it, a distance of 32.5, and 16 m back along that line is 15.36 and 4.48.
TEST_F(ReplayCameraTest, PlacesStandWhereTheirKeysAndTheBallPutThemWithinTheStadium) {
  const ReplayCameraPosition generic3 = static_cast<ReplayCameraPosition>(REPLAY_CAMERA_POSITION_GENERIC_0 + 3);
  const struct {
    const char* what;
    ReplayCameraPosition place;
    float side;            // the argument
    int sideOfInterest;    // mirrors the high-up and generic places
    tzVector3 ball;        // in the frame shown
    // Only the high-up place looks at the aim. From an aim at 0 its x of -6 is too near and
    // becomes -8, while from an aim at 10 it is already 16 m off and stays.
    f32 lookAtX;
    tzVector3 expected;
  } cases[] = {
      // 7 m behind the goal line is beyond the 2 m the stadium allows.
      {"inside net, positive goal", REPLAY_CAMERA_POSITION_INSIDE_NET, 1.0f, 1, At(0, 0, 0), 0.0f, At(kMaxX, 8.0f, 2.0f)},
      {"inside net, negative goal", REPLAY_CAMERA_POSITION_INSIDE_NET, -1.0f, 1, At(0, 0, 0), 0.0f,
       At(-kMaxX, 8.0f, 2.0f)},
      {"sideline", REPLAY_CAMERA_POSITION_SIDELINE, 1.0f, 0, At(10, -3, 0.18f), 0.0f,
       At(8.0f, kPitchSideLineY - 5.0f, 2.0f)},
      // 16 m behind the ball on the line from the aim 30 m beyond the goal
      // line, raised to 3 m.
      {"ball to goal, on the axis", REPLAY_CAMERA_POSITION_BALL_TO_GOAL, 1.0f, 0, At(0, 0, 0), 0.0f,
       At(-16.0f, 0.0f, 3.0f)},
      // The aim is 24 : -7 away from the ball, so the camera stands 15.36 and
      // 4.48 the other way.
      {"ball to goal, off the axis", REPLAY_CAMERA_POSITION_BALL_TO_GOAL, 1.0f, 0, At(19.40211f, 9.1f, 0.0f), 0.0f,
       At(4.04211f, 13.58f, 3.0f)},
      {"ball to goal, negative goal", REPLAY_CAMERA_POSITION_BALL_TO_GOAL, -1.0f, 0, At(5, 0, 0), 0.0f,
       At(21.0f, 0.0f, 3.0f)},
      // -6 m mirrored by the side, then kept 8 m from the aim's x.
      {"high up, positive side, aim at the centre", REPLAY_CAMERA_POSITION_HIGH_UP, 1.0f, 1, At(0, 0, 0), 0.0f,
       At(-8.0f, 0.0f, 8.0f)},
      {"high up, negative side, aim at the centre", REPLAY_CAMERA_POSITION_HIGH_UP, -1.0f, 0, At(0, 0, 0), 0.0f,
       At(8.0f, 0.0f, 8.0f)},
      {"high up, far from the aim", REPLAY_CAMERA_POSITION_HIGH_UP, 1.0f, 1, At(0, 0, 0), 10.0f, At(-6.0f, 0.0f, 8.0f)},
      {"generic of zeros", generic3, 1.0f, 1, At(0, 0, 0), 0.0f, At(0.0f, 0.0f, 0.5f)},
  };
  // Each case gets a camera of its own, so neither the side nor the aim carries over from the row
  // before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReplayCamera camera;
    camera.SetSideOfInterest(c.sideOfInterest);
    // The aim is written straight into the camera because GetPosition uses the current one and no
    // update has run to set it.
    camera.mLookAt = At(c.lookAtX, 0, 1);
    m_Frame.mBall.mPosition = c.ball;
    ExpectNear(camera.GetPosition(c.place, c.side), c.expected.x, c.expected.y, c.expected.z, 1e-4f, c.what);
  }
}

// In the second row side 0 turns x from 30 to -30, which is then held at -22.60211. In the third
// row the mirrored -4 becomes 4 while y stays 3, so only x is mirrored.
TEST_F(ReplayCameraTest, EveryPlaceIsClampedIntoTheStadium) {
  const ReplayCameraPosition generic16 = REPLAY_CAMERA_POSITION_GENERIC_LAST;
  const struct {
    f32 x, y, z;
    int side;
    tzVector3 expected;
  } cases[] = {
      {30.0f, -20.0f, 25.0f, 1, At(kMaxX, -kMaxY, 20.0f)},
      {30.0f, 20.0f, -3.0f, 0, At(-kMaxX, kMaxY, 0.5f)},
      {-4.0f, 3.0f, 6.0f, 0, At(4.0f, 3.0f, 6.0f)},
  };
  for (const auto& c : cases) {
    // The keys are written before GetPosition is called, which reads them afresh, so one place can
    // serve all the rows.
    Config::Global().Set("replay/camera_generic_16_x", c.x);
    Config::Global().Set("replay/camera_generic_16_y", c.y);
    Config::Global().Set("replay/camera_generic_16_z", c.z);
    ReplayCamera camera;
    camera.SetSideOfInterest(c.side);
    ExpectNear(camera.GetPosition(generic16, 1.0f), c.expected.x, c.expected.y, c.expected.z, 1e-4f, "generic 16");
  }
  // The sideline's x follows the ball but stops at the limit too.
  m_Frame.mBall.mPosition = At(40.0f, 0, 0);
  ReplayCamera camera;
  // Eighty per cent of 40 would be 32, well past the limit of 22.60211.
  EXPECT_NEAR(camera.GetPosition(REPLAY_CAMERA_POSITION_SIDELINE, 1.0f).x, kMaxX, 1e-4f);
}

// The inside-net, high-up and generic places take their field of view from keys. The sideline and
// ball-to-goal places have no such key here and answer 27.
TEST_F(ReplayCameraTest, FieldsOfView) {
  Config::Global().Set("replay/camera_inside_net_fov", 35.0f);
  Config::Global().Set("replay/camera_high_up_fov", 42.0f);
  Config::Global().Set("replay/camera_generic_3_fov", 61.0f);
  ReplayCamera camera;
  EXPECT_FLOAT_EQ(camera.GetFov(REPLAY_CAMERA_POSITION_INSIDE_NET), 35.0f);
  EXPECT_FLOAT_EQ(camera.GetFov(REPLAY_CAMERA_POSITION_HIGH_UP), 42.0f);
  EXPECT_FLOAT_EQ(camera.GetFov(static_cast<ReplayCameraPosition>(REPLAY_CAMERA_POSITION_GENERIC_0 + 3)), 61.0f);
  EXPECT_FLOAT_EQ(camera.GetFov(REPLAY_CAMERA_POSITION_SIDELINE), 27.0f);
  EXPECT_FLOAT_EQ(camera.GetFov(REPLAY_CAMERA_POSITION_BALL_TO_GOAL), 27.0f);
}

// ---- motion ------------------------------------------------------------------------------

TEST_F(ReplayCameraTest, ANewCameraIsAsItsTableSays) {
  ReplayCamera camera;
  EXPECT_EQ(camera.GetType(), eCameraType_Replay);
  // The camera starts at 50 degrees although its place is the sideline, whose own value is 27. The
  // place's field of view is taken over only by a cut.
  EXPECT_FLOAT_EQ(camera.GetFOV(), 50.0f);
  EXPECT_FLOAT_EQ(camera.mDeltaFov, 0.0f);
  EXPECT_EQ(camera.mSideOfInterest, 0);
  EXPECT_FALSE(camera.mNoDampenForOneUpdate);
  EXPECT_FALSE(camera.mFrozen);
  EXPECT_EQ(camera.mFocus, REPLAY_FOCUS_BALL);
  EXPECT_EQ(camera.mCamPos, REPLAY_CAMERA_POSITION_SIDELINE);
  ExpectNear(camera.GetCameraPosition(), 0, 0, 2, 0.0f, "position");
  ExpectNear(camera.GetTargetPosition(), 0, 0, 1, 0.0f, "look-at");
  // Update does nothing: the presentation drives the camera.
  camera.Update(1.0f);
  ExpectNear(camera.GetCameraPosition(), 0, 0, 2, 0.0f, "position after Update");
}

TEST_F(ReplayCameraTest, ACutShowsItsPlaceAtOnceThenAimAndPositionEase) {
  ReplayCamera camera;
  camera.SetSideOfInterest(1);
  m_Frame.mBall.mPosition = At(5, 0, 0);
  // The camera is frozen first to show that a cut releases it.
  camera.mFrozen = true;
  camera.CutTo(REPLAY_CAMERA_POSITION_SIDELINE);
  EXPECT_FALSE(camera.mFrozen);
  // The cut puts the position in place by itself, and the flag tells the next ManualUpdate to jump
  // the aim and position too. That update clears the flag, so easing starts with the one after.
  EXPECT_TRUE(camera.mNoDampenForOneUpdate);
  EXPECT_FLOAT_EQ(camera.GetFOV(), 27.0f);
  ExpectNear(camera.GetCameraPosition(), 4.0f, kPitchSideLineY - 5.0f, 2.0f, 1e-5f, "the cut's place");

  camera.ManualUpdate(0.02f);
  EXPECT_FALSE(camera.mNoDampenForOneUpdate);
  ExpectNear(camera.GetTargetPosition(), 5, 0, 0, 1e-5f, "jumped to the ball");
  ExpectNear(camera.GetCameraPosition(), 4.0f, kPitchSideLineY - 5.0f, 2.0f, 1e-5f, "jumped to the place");

  // The ball moves on: 15 % of the way for the aim, 10 % for the position, per call.
  m_Frame.mBall.mPosition = At(15, 0, 0);
  // The aim goes from 5 by 15 % of 10 to 6.5. The place for a ball at 15 is x 12, so the position
  // goes from 4 by 10 % of 8 to 4.8.
  camera.ManualUpdate(0.02f);
  ExpectNear(camera.GetTargetPosition(), 6.5f, 0, 0, 1e-4f, "aim eased");
  ExpectNear(camera.GetCameraPosition(), 4.8f, kPitchSideLineY - 5.0f, 2.0f, 1e-4f, "position eased");
  // Each step covers a share of what is left: 8.5 for the aim and 7.2 for the position. The gap
  // shrinks but is not closed at once.
  camera.ManualUpdate(0.02f);
  ExpectNear(camera.GetTargetPosition(), 6.5f + 0.15f * 8.5f, 0, 0, 1e-4f, "aim eased again");
  ExpectNear(camera.GetCameraPosition(), 4.8f + 0.1f * 7.2f, kPitchSideLineY - 5.0f, 2.0f, 1e-4f, "position eased again");

  // The cut uses the negative goal; the updates the side of interest.
  camera.CutTo(REPLAY_CAMERA_POSITION_INSIDE_NET);
  // With side of interest 1 the place shown right after the cut is at the opposite goal from the
  // one the next update uses. That update still jumps, so the camera does not drift across the
  // pitch.
  ExpectNear(camera.GetCameraPosition(), -kMaxX, 8.0f, 2.0f, 1e-4f, "the cut's inside-net place");
  camera.ManualUpdate(0.02f);
  ExpectNear(camera.GetCameraPosition(), kMaxX, 8.0f, 2.0f, 1e-4f, "the side of interest's net");
}

TEST_F(ReplayCameraTest, FrozenChangesNothingUntilACut) {
  ReplayCamera camera;
  camera.mDeltaFov = 10.0f;
  m_Frame.mBall.mPosition = At(8, 2, 0);
  // One update runs before the freeze, so the values to be held differ from those of a new camera.
  camera.ManualUpdate(0.1f);
  camera.mFrozen = true;
  const tzVector3 position = camera.GetCameraPosition();
  const tzVector3 lookAt = camera.GetTargetPosition();
  const f32 fov = camera.GetFOV();
  m_Frame.mBall.mPosition = At(-8, -2, 0);
  // Unfrozen, these five updates would ease toward the moved ball and take another 5 degrees off
  // the field of view.
  for (int i = 0; i < 5; ++i) camera.ManualUpdate(0.1f);
  ExpectNear(camera.GetCameraPosition(), position.x, position.y, position.z, 0.0f, "position");
  ExpectNear(camera.GetTargetPosition(), lookAt.x, lookAt.y, lookAt.z, 0.0f, "look-at");
  EXPECT_FLOAT_EQ(camera.GetFOV(), fov);
  // The cut lifts the freeze and lets the next update jump, which is why the aim lands exactly on
  // the ball and not 15 % of the way.
  camera.CutTo(REPLAY_CAMERA_POSITION_HIGH_UP);
  camera.ManualUpdate(0.1f);
  ExpectNear(camera.GetTargetPosition(), -8, -2, 0, 1e-5f, "moving again");
}

// In the first row 10 degrees a second for half a second takes 50 to 45. In the second the zoom
// would end far below zero and stops at 10. In the last there is no zoom at all, so the range is
// applied even to a rate of zero.
TEST_F(ReplayCameraTest, TheZoomStaysWithinTenAndOneHundredTwentyDegrees) {
  const struct {
    f32 fov, delta, dt, expected;
  } cases[] = {
      {50.0f, 10.0f, 0.5f, 45.0f},     // shrinks by the rate times the time
      {50.0f, 1000.0f, 60.0f, 10.0f},  // however long a zoom runs
      {50.0f, -1000.0f, 60.0f, 120.0f},
      {200.0f, 0.0f, 0.02f, 120.0f},   // set out of range by the choreography
  };
  for (const auto& c : cases) {
    ReplayCamera camera;
    // The field of view and rate are set directly, without a cut, since a cut would replace the
    // field of view with that of its place.
    camera.mFov = c.fov;
    camera.mDeltaFov = c.delta;
    camera.ManualUpdate(c.dt);
    EXPECT_FLOAT_EQ(camera.GetFOV(), c.expected) << c.fov << " " << c.delta << " " << c.dt;
  }
}

// The aim is the plain mean of the points chosen by the focus bits. With the ball at (4, 0, 0) and
// the previous holder's head at (2, 2, 1.8), it is (3, 1, 0.9).
TEST_F(ReplayCameraTest, TheAimIsTheAverageOfTheFocusedPointsEachCountedOnce) {
  m_Frame.mBall.mPosition = At(4, 0, 0);
  m_Frame.mCharacters[3].mPosition = At(2, 2, 0);
  // A character is aimed at by its head: its height is added to the z of its position.
  m_Frame.mCharacters[3].mHeight = 1.8f;
  m_Frame.mCharacters[5].mPosition = At(-6, 4, 0);
  m_Frame.mCharacters[5].mHeight = 2.0f;
  m_Frame.mCharacters[8].mPosition = At(-19, 1, 0);   // the home keeper
  m_Frame.mCharacters[8].mHeight = 2.0f;
  m_Frame.mCharacters[9].mPosition = At(19, -1, 0);   // the away keeper
  m_Frame.mCharacters[9].mHeight = 2.0f;
  // The match's keepers in their entries.
  Goalie home, away;
  // The match table only tells the camera that a keeper exists in that entry. Where the keeper
  // stands comes from the same entry of the replay frame.
  g_pCharacters[8] = &home;
  g_pCharacters[9] = &away;
  const struct {
    const char* what;
    // The focus is a set of bits, so the rows can combine several points or choose none.
    u32 focus;
    int side;
    // An index of -1 means nobody. The previous holder is used only when there is no current one.
    s32 owner, prevOwner;
    tzVector3 expected;
  } cases[] = {
      {"ball", REPLAY_FOCUS_BALL, 0, -1, -1, At(4, 0, 0)},
      {"nobody held it: the holder adds nothing", REPLAY_FOCUS_BALL | REPLAY_FOCUS_CURRENT_OR_PREV_OWNER, 0, -1, -1,
       At(4, 0, 0)},
      {"the previous holder at its head", REPLAY_FOCUS_BALL | REPLAY_FOCUS_CURRENT_OR_PREV_OWNER, 0, -1, 3,
       At(3, 1, 0.9f)},
      {"the holder, not the previous one", REPLAY_FOCUS_CURRENT_OR_PREV_OWNER, 0, 5, 3, At(-6, 4, 2)},
      {"the net of interest", REPLAY_FOCUS_BALL | REPLAY_FOCUS_NET, 1, -1, -1, At((4 + kPitchGoalLineX) / 2, 0, 0)},
      {"the other net", REPLAY_FOCUS_NET, 0, -1, -1, At(-kPitchGoalLineX, 0, 0)},
      {"the keeper of the negative goal", REPLAY_FOCUS_GOALIE, 0, -1, -1, At(-19, 1, 2)},
      {"the keeper of the positive goal", REPLAY_FOCUS_GOALIE, 1, -1, -1, At(19, -1, 2)},
      {"the keeper holding it counts once", REPLAY_FOCUS_CURRENT_OR_PREV_OWNER | REPLAY_FOCUS_GOALIE, 1, 9, -1,
       At(19, -1, 2)},
      {"the keeper holding it counts once beside the ball",
       REPLAY_FOCUS_BALL | REPLAY_FOCUS_CURRENT_OR_PREV_OWNER | REPLAY_FOCUS_GOALIE, 1, 9, -1, At(11.5f, -0.5f, 1)},
      {"nothing: the origin", 0, 0, 5, 3, At(0, 0, 0)},
      {"only a holder that is nobody: the origin", REPLAY_FOCUS_CURRENT_OR_PREV_OWNER, 0, -1, -1, At(0, 0, 0)},
  };
  // When the keeper is also the holder, the mean with the ball is 11.5 in x. Counting the keeper
  // twice would give 14, which is how the row beside the ball tells the two apart.
  for (const auto& c : cases) {
    ReplayCamera camera;
    camera.mFocus = c.focus;
    camera.SetSideOfInterest(c.side);
    m_Frame.mBall.mOwnerIndex = c.owner;
    m_Frame.mBall.mPrevOwnerIndex = c.prevOwner;
    // Without the cut the first update would move the aim only 15 % of the way. With it, one
    // update shows the whole average.
    camera.CutTo(REPLAY_CAMERA_POSITION_HIGH_UP);
    camera.ManualUpdate(0.02f);
    ExpectNear(camera.GetTargetPosition(), c.expected.x, c.expected.y, c.expected.z, 1e-4f, c.what);
  }
  // Without a keeper in the match the keeper adds nothing.
  g_pCharacters[9] = nullptr;
  ReplayCamera camera;
  camera.mFocus = REPLAY_FOCUS_BALL | REPLAY_FOCUS_GOALIE;
  camera.SetSideOfInterest(1);
  camera.CutTo(REPLAY_CAMERA_POSITION_HIGH_UP);
  camera.ManualUpdate(0.02f);
  ExpectNear(camera.GetTargetPosition(), 4, 0, 0, 1e-5f, "no keeper");
  // Both entries pointed at keepers local to this test, so they are cleared before those go out of
  // scope.
  g_pCharacters[8] = nullptr;
}

TEST_F(ReplayCameraTest, WithNoFrameShownTheBallIsAtTheCentre) {
  // The fixture set the frame, so it is taken away here. The holder and keeper bits stay on to
  // show that they too are handled without one.
  ReplayManager::Instance()->mRender = nullptr;
  ReplayCamera camera;
  camera.mFocus = REPLAY_FOCUS_BALL | REPLAY_FOCUS_CURRENT_OR_PREV_OWNER | REPLAY_FOCUS_GOALIE;
  camera.CutTo(REPLAY_CAMERA_POSITION_SIDELINE);
  camera.ManualUpdate(0.02f);
  ExpectNear(camera.GetTargetPosition(), 0, 0, 0, 0.0f, "look-at");
  // A ball taken to be at the centre gives the sideline place an x of 0. Its y and z do not depend
  // on the ball.
  ExpectNear(camera.GetCameraPosition(), 0, kPitchSideLineY - 5.0f, 2.0f, 1e-5f, "position");
}

TEST_F(ReplayCameraTest, TheViewLooksFromThePositionAtTheAimAndKeepsTheLastWhenItCannot) {
  ReplayCamera camera;
  camera.mPosition = At(0, -10, 5);
  camera.mLookAt = At(0, 0, 0);
  StillCamera reference;
  // A still camera placed the same way supplies the expected matrix.
  reference.LookFrom(At(0, -10, 5), At(0, 0, 0));
  cameratest::ExpectMatricesNear(camera.GetViewMatrix(), reference.m_View, 1e-5f, "view");
  // On its aim the camera has no direction.
  camera.mLookAt = camera.mPosition;
  cameratest::ExpectMatricesNear(camera.GetViewMatrix(), reference.m_View, 1e-5f, "kept view");
}

TEST_F(ReplayCameraTest, TheSwitchMakesAReplayCamera) {
  // The camera is created on the heap and belongs to the caller, which deletes it below through
  // the base class.
  cBaseCamera* camera = CreateCameraOfType(eCameraType_Replay);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetType(), eCameraType_Replay);
  delete camera;
}

// ---- the tweak mode ------------------------------------------------------------------------

#if !TZ_RELEASE

TEST_F(ReplayCameraTest, TheTweakModePutsItsCameraOnTheStackAsTheModeAsks) {
  // An ordinary camera lies at the bottom of the stack, so a check of the top can tell whether the
  // tweak mode pushed anything.
  StillCamera base;
  cCameraManager::PushCamera(&base);
  g_nReplayCameraTweakMode = REPLAY_CAMERA_TWEAK_DISABLED;
  Reported([] { ReplayCamera::UpdateTweakMode(); });
  EXPECT_EQ(tzDLRingGetStart(cCameraManager::m_cameraStack), &base) << "disabled: nothing pushed";
  // The first call makes the tweak camera even while the mode is disabled. Later calls must go on
  // using that same one.
  ASSERT_NE(g_pReplayTweakCamera, nullptr) << "made once";
  ReplayCamera* tweak = g_pReplayTweakCamera;

  m_Frame.mBall.mPosition = At(-3, 0, 0);
  g_nReplayCameraTweakMode = REPLAY_CAMERA_TWEAK_REPLAY_CAM;
  g_nReplayCameraTweakPosition = REPLAY_CAMERA_POSITION_HIGH_UP;
  g_nReplayCameraTweakFocus = REPLAY_CAMERA_TWEAK_FOCUS_NET;
  ReplayCamera::UpdateTweakMode();
  // The mode is updated repeatedly while it is on, so a second call must not push the camera again
  // and tie the ring to itself.
  ReplayCamera::UpdateTweakMode();
  EXPECT_EQ(g_pReplayTweakCamera, tweak);
  EXPECT_EQ(tzDLRingGetStart(cCameraManager::m_cameraStack), tweak);
  // The stack is a ring: with just two cameras in it, the one after the base is the top again.
  EXPECT_EQ(base.next, tweak) << "pushed once however often it runs";
  EXPECT_EQ(g_nReplayCameraTweakSide, 0) << "the ball is at negative x";
  // The update copies the chosen place, focus and side into the camera. The side is not chosen by
  // hand but follows the sign of the ball's x.
  EXPECT_EQ(tweak->mSideOfInterest, 0);
  EXPECT_EQ(tweak->mCamPos, REPLAY_CAMERA_POSITION_HIGH_UP);
  EXPECT_EQ(tweak->mFocus, REPLAY_FOCUS_NET);
  // Side 0 was also the starting value, so moving the ball to positive x is what shows that the
  // side is really worked out.
  m_Frame.mBall.mPosition = At(3, 0, 0);
  ReplayCamera::UpdateTweakMode();
  EXPECT_EQ(g_nReplayCameraTweakSide, 1);

  g_nReplayCameraTweakMode = REPLAY_CAMERA_TWEAK_FREE_CAM;
  Reported([] { ReplayCamera::UpdateTweakMode(); });
  EXPECT_FALSE(cCameraManager::HasCamera(tweak)) << "the tweak replay camera is off the stack";
  // A program may have no free camera to create. Both outcomes are accepted, but the tweak replay
  // camera must be off the stack in either.
  if (g_pReplayTweakFreeCamera != nullptr) {
    EXPECT_EQ(tzDLRingGetStart(cCameraManager::m_cameraStack), g_pReplayTweakFreeCamera);
    EXPECT_EQ(g_pReplayTweakFreeCamera->GetType(), eCameraType_Debug);
  } else {
    EXPECT_EQ(tzDLRingGetStart(cCameraManager::m_cameraStack), &base) << "no free camera in this program";
  }

  // The replay mode is switched on again so that the clean-up has a camera on the stack to remove,
  // and not only pointers to clear.
  g_nReplayCameraTweakMode = REPLAY_CAMERA_TWEAK_REPLAY_CAM;
  ReplayCamera::UpdateTweakMode();
  ReplayCamera::CleanUpReplayTweakerCameras();
  EXPECT_EQ(g_pReplayTweakCamera, nullptr);
  EXPECT_EQ(g_pReplayTweakFreeCamera, nullptr);
  EXPECT_EQ(tzDLRingGetStart(cCameraManager::m_cameraStack), &base) << "both tweak cameras off the stack";
  // The base camera is a local and has to leave the stack before the test returns.
  cCameraManager::PopCamera();
}

// "Save Current" in a host folder of its own, with the default disc's
// "common.ini".
class ReplaySaveTest : public ReplayCameraTest {
protected:
  // The process number in the folder name keeps test programs running at the same time apart, and
  // a leftover folder is removed first. The copy of "common.ini" is in place before the host root
  // is switched to the folder.
  void SetUp() override {
    ReplayCameraTest::SetUp();
    m_Root = std::filesystem::temp_directory_path() / ("md_replaysave_" + std::to_string(getpid()));
    std::filesystem::remove_all(m_Root);
    std::filesystem::create_directories(m_Root);
    std::filesystem::copy_file(MD_COMMON_INI, m_Root / "common.ini");
    // Without this root the saves would not land in the folder made above, so a refusal ends the
    // set-up.
    ASSERT_TRUE(HostIOSetRoot(m_Root.c_str()));
    tzInitFileSystem();
  }
  void TearDown() override {
    std::filesystem::remove_all(m_Root);
    ReplayCameraTest::TearDown();
  }
  // The file's value of a key, read into a store of its own.
  f32 Saved(const char* key) {
    // A separate store is loaded from disk on each call. The global store would not do, since it
    // could hold the new value without the file having been written.
    Config file;
    file.LoadFromFile("common.ini");
    EXPECT_TRUE(file.Exists(key)) << key;
    // The fallback of -1000 lies far outside the values in the tables, so a missing key cannot
    // pass for a saved one.
    return file.Get<f32>(key, -1000.0f);
  }

  std::filesystem::path m_Root;
};

// Saving undoes what GetPosition does. Inside the net x is stored as the distance beyond the goal
// line, so 21.5 becomes 0.89789 and -21.9 becomes 1.29789. For the other places side 0 is
// mirrored, so 15 is stored as -15.
TEST_F(ReplaySaveTest, SaveCurrentWritesAPlaceThatReadsBackOnEitherSide) {
  const ReplayCameraPosition generic3 = static_cast<ReplayCameraPosition>(REPLAY_CAMERA_POSITION_GENERIC_0 + 3);
  const struct {
    const char* what;
    ReplayCameraPosition place;
    int side;   // of interest while saving and reading back
    // Each position lies within the stadium limits, and the high-up ones are more than 8 m from an
    // aim at x 0. Otherwise the place read back would be moved and no longer match.
    tzVector3 at;
    f32 fov;
    const char* xKey;
    f32 savedX;
  } cases[] = {
      {"inside the positive net", REPLAY_CAMERA_POSITION_INSIDE_NET, 1, At(21.5f, -3.0f, 1.5f), 44.0f,
       "replay/camera_inside_net_x", 21.5f - kPitchGoalLineX},
      {"inside the negative net", REPLAY_CAMERA_POSITION_INSIDE_NET, 0, At(-21.9f, 4.0f, 3.0f), 38.0f,
       "replay/camera_inside_net_x", 21.9f - kPitchGoalLineX},
      {"high up at the positive end", REPLAY_CAMERA_POSITION_HIGH_UP, 1, At(-12.0f, 5.0f, 9.0f), 30.0f,
       "replay/camera_high_up_x", -12.0f},
      {"high up at the negative end", REPLAY_CAMERA_POSITION_HIGH_UP, 0, At(12.0f, -5.0f, 11.0f), 31.0f,
       "replay/camera_high_up_x", -12.0f},
      {"generic, positive side", generic3, 1, At(15.0f, -7.0f, 4.0f), 55.0f, "replay/camera_generic_3_x", 15.0f},
      {"generic, negative side", generic3, 0, At(15.0f, -7.0f, 4.0f), 56.0f, "replay/camera_generic_3_x", -15.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SaveCurrent takes the position and field of view from the camera on top of the stack, so a
    // still camera there stands for the view being saved.
    StillCamera top(eCameraType_Debug, c.fov);
    top.LookFrom(c.at, At(0, 0, 0));
    cCameraManager::PushCamera(&top);
    g_nReplayCameraTweakPosition = c.place;
    g_nReplayCameraTweakSide = c.side;
    EXPECT_TRUE(ReplayCamera::SaveCurrent());
    // The still camera ends with this pass of the loop, so it is popped before anything else is
    // checked.
    cCameraManager::PopCamera();
    EXPECT_NEAR(Saved(c.xKey), c.savedX, 1e-4f);

    ReplayCamera camera;
    // The place is read back for the side it was saved from. The inside-net place uses the
    // argument of GetPosition instead, which is why the side is given in both forms.
    camera.SetSideOfInterest(c.side);
    camera.mLookAt = At(0, 0, 1);
    ExpectNear(camera.GetPosition(c.place, c.side == 0 ? -1.0f : 1.0f), c.at.x, c.at.y, c.at.z, 1e-4f, "read back");
    EXPECT_FLOAT_EQ(camera.GetFov(c.place), c.fov);
  }
  // The rows share keys in pairs and the later row overwrites the earlier one, so these are the
  // values of the second row of each pair.
  EXPECT_NEAR(Saved("replay/camera_generic_3_y"), -7.0f, 1e-5f);
  EXPECT_NEAR(Saved("replay/camera_generic_3_fov"), 56.0f, 1e-5f);
  EXPECT_NEAR(Saved("replay/camera_high_up_z"), 11.0f, 1e-5f);
  EXPECT_NEAR(Saved("replay/camera_inside_net_y"), 4.0f, 1e-5f);
  // The rest of the file stays.
  EXPECT_EQ(Config::LoadFileAsString("common.ini").length() > 0, true);
  Config file;
  file.LoadFromFile("common.ini");
  // This key has nothing to do with the camera, so finding it with its value shows that saving did
  // not replace the whole file by the camera's keys.
  EXPECT_FLOAT_EQ(file.Get<f32>("timescale", -1.0f), 1.0f);
}

TEST_F(ReplaySaveTest, PlacesThatCannotBeSavedAreRefusedAndWriteNothing) {
  // The text is copied before the first attempt, so that the comparison at the end covers the
  // whole file and not just the camera's keys.
  const std::string before = Config::LoadFileAsString("common.ini").c_str();
  StillCamera top(eCameraType_Debug, 33.0f);
  top.LookFrom(At(1, 2, 3), At(0, 0, 0));
  cCameraManager::PushCamera(&top);
  // Both of these places are worked out from the ball, so a fixed position could not describe
  // them.
  for (ReplayCameraPosition place : {REPLAY_CAMERA_POSITION_SIDELINE, REPLAY_CAMERA_POSITION_BALL_TO_GOAL}) {
    g_nReplayCameraTweakPosition = place;
    // The result starts as true, so a false can only have come from the call.
    bool saved = true;
    const std::string report = Reported([&] { saved = ReplayCamera::SaveCurrent(); });
    EXPECT_FALSE(saved) << place;
    EXPECT_NE(report.find("cannot be saved"), std::string::npos) << report;
  }
  cCameraManager::PopCamera();
  // This place can be saved, which leaves the empty stack as the only reason for the refusal.
  g_nReplayCameraTweakPosition = REPLAY_CAMERA_POSITION_HIGH_UP;
  bool saved = true;
  Reported([&] { saved = ReplayCamera::SaveCurrent(); });
  EXPECT_FALSE(saved) << "no camera on the stack";
  EXPECT_EQ(std::string(Config::LoadFileAsString("common.ini").c_str()), before);
}

#endif  // !TZ_RELEASE

}  // namespace
