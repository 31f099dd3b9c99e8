// The goal effect camera (both programs' variants) and the camera rumble
// filter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/math/polar.h"
#include "global/src/camera/matrixeffectcam.h"
#include "global/src/camera/rumblefilter.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/presentation.h"
#include "tests/global/camera/camera_fixture.h"

namespace {

using cameratest::ExpectMatricesNear;
using cameratest::ExpectNear;

// The callback is a plain function with nowhere to keep state, so its count lives at namespace
// scope and SetUp clears it for each test.
int g_Finished = 0;
#if TZ_RELEASE
// The release program hands the camera to its callback and the development program passes nothing.
// Both forms only count, so the tests read the same in either.
void Finished(MatrixEffectCam*) { ++g_Finished; }
#else
void Finished() { ++g_Finished; }
#endif

class MatrixEffectCamTest : public cameratest::CameraTest {
protected:
  // The task manager is one instance for the whole process. It is started here only if nothing has
  // started it yet.
  static void SetUpTestSuite() {
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_MATCH_PLAY);
  }
  // The state is put back to match play each time because the paused test leaves it at
  // GAMESTATE_PAUSED, in which the release camera does not advance.
  void SetUp() override {
    CameraTest::SetUp();
    g_Finished = 0;
    tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_MATCH_PLAY;
  }

  // As the goal check pushes it: 16 m away, 3 m up, in 1 s, over 1 s.
  static void SetUpAsForAGoal(MatrixEffectCam& camera, const tzVector3& from, const tzVector3& aim,
                              const tzVector3& ball, f32 spin) {
    // Reset takes the starting place, the starting aim and the ball. Distance, height and angle
    // are worked out from the first two, and the aim then travels to the third.
    camera.Reset(from, aim, ball);
    camera.mfFOV = 33.4f;
    camera.mfZoomTime = 1.0f;
    camera.mfDesiredDistanceFromTarget = 16.0f;
    camera.mfDesiredHeightAboveTarget = 3.0f;
#if TZ_RELEASE
    // Each program has its own field for the length of the effect. One second here is 50 steps of
    // Run.
    camera.mfSpinDuration = 1.0f;
#else
    camera.mfDuration = 1.0f;
#endif
    camera.mfSpinRate = spin;
    camera.mFinishedCallback = &Finished;
  }
  // Steps are fixed at 0.02 s, so 25 frames are half a second and 50 frames are the whole zoom and
  // spin.
  static void Run(MatrixEffectCam& camera, int frames) {
    for (int i = 0; i < frames; ++i) camera.Update(0.02f);
  }
};

TEST_F(MatrixEffectCamTest, FromAfarItClosesInToSixteenMetresAndThreeUpWhileItOrbits) {
  MatrixEffectCam camera;
  const tzVector3 ball = {{{18.0f, 2.0f, 0.5f}}};
  SetUpAsForAGoal(camera, {{{0.0f, -25.0f, 8.0f}}}, {{{0.0f, 0.0f, 0.0f}}}, ball, -25.0f);
  // The polar distance is measured on the ground only: from (0, -25, 8) to the origin it is 25,
  // and the 8 m of height is kept in a field of its own.
  EXPECT_FLOAT_EQ(camera.mCurrentPolarFromTarget.r, 25.0f);
  EXPECT_FLOAT_EQ(camera.mfCurrentCameraHeightAboveTarget, 8.0f);
  // The angle is an unsigned 16-bit value in which a full turn is 65536, so it may wrap.
  // Differences are therefore cast back to u16 before they are compared.
  const u16 startAngle = camera.mCurrentPolarFromTarget.a;
  Run(camera, 25);
  EXPECT_GT(camera.mCurrentPolarFromTarget.r, 16.0f);
  EXPECT_LT(camera.mCurrentPolarFromTarget.r, 25.0f);
  // The aim moves linearly over the zoom time: half of (18, 2, 0.5) is (9, 1, 0.25). The distance
  // is only bounded here, so its easing curve is left open.
  ExpectNear(camera.GetTargetPosition(), 9.0f, 1.0f, 0.25f, 1e-3f, "the aim half-way to the ball");
  Run(camera, 25);
  EXPECT_FLOAT_EQ(camera.mCurrentPolarFromTarget.r, 16.0f) << "arrives, never past";
  EXPECT_NEAR(camera.mfCurrentCameraHeightAboveTarget, 3.0f, MATRIX_CAM_HEIGHT_TOLERANCE);
  // -25 degrees a second in whole angle units a frame: -91 a frame.
  EXPECT_EQ(static_cast<u16>(camera.mCurrentPolarFromTarget.a - startAngle), static_cast<u16>(-91 * 50));
  const tzVector3 at = camera.GetCameraPosition();
  ExpectNear(camera.GetTargetPosition(), ball.x, ball.y, ball.z, 1e-4f, "the aim on the ball");
  // By now the aim has reached the ball, so the distance and height around the aim must also hold
  // in world coordinates around the ball.
  EXPECT_NEAR(std::hypot(at.x - ball.x, at.y - ball.y), 16.0f, 1e-3f);
  EXPECT_NEAR(at.z - ball.z, 3.0f, MATRIX_CAM_HEIGHT_TOLERANCE);
  // The expected view is built separately from the reported position and aim, with z up. This
  // catches a view left over from an earlier step.
  tzMatrix4 expected;
  glMatrixLookAt(expected, at, camera.GetTargetPosition(), tzVector3{{{0.0f, 0.0f, 1.0f}}});
  ExpectMatricesNear(camera.GetViewMatrix(), expected, 1e-5f, "the view looks at the aim");
}

TEST_F(MatrixEffectCamTest, FromNearerThanSixteenMetresItOnlyOrbitsAndRises) {
  MatrixEffectCam camera;
  // The start is 8 m from the aim on the ground and 1 m up, already inside the desired 16 m, so
  // the distance must stay and only the height may grow to 3 m.
  SetUpAsForAGoal(camera, {{{10.0f, -8.0f, 1.0f}}}, {{{10.0f, 0.0f, 0.0f}}}, {{{10.0f, 0.0f, 0.0f}}}, 25.0f);
  Run(camera, 50);
  EXPECT_FLOAT_EQ(camera.mCurrentPolarFromTarget.r, 8.0f);
  EXPECT_NEAR(camera.mfCurrentCameraHeightAboveTarget, 3.0f, MATRIX_CAM_HEIGHT_TOLERANCE);
}

TEST_F(MatrixEffectCamTest, AfterItsLengthTheOwnerIsToldOnEveryUpdate) {
  MatrixEffectCam camera;
  SetUpAsForAGoal(camera, {{{0.0f, -25.0f, 8.0f}}}, {{{0.0f, 0.0f, 0.0f}}}, {{{5.0f, 0.0f, 0.0f}}}, 25.0f);
  // Fifty steps use up exactly the one second. The end is noticed on the update after that, so the
  // count is still zero here and then grows by one per update.
  Run(camera, 50);
  EXPECT_EQ(g_Finished, 0);
  const tzMatrix4 last = camera.GetViewMatrix();
  const u16 angle = camera.mCurrentPolarFromTarget.a;
  Run(camera, 3);
  EXPECT_EQ(g_Finished, 3);
  EXPECT_EQ(camera.mCurrentPolarFromTarget.a, angle) << "the orbit has stopped";
#if !TZ_RELEASE
  // The development program must hold the view bit for bit, while the release program is allowed a
  // rounding difference.
  ExpectMatricesNear(camera.GetViewMatrix(), last, 0.0f, "the view holds");
#else
  ExpectMatricesNear(camera.GetViewMatrix(), last, 1e-5f, "the view holds");
#endif
  ExpectNear(camera.GetTargetPosition(), 5.0f, 0.0f, 0.0f, 1e-6f, "the aim stays on the ball");
}

TEST_F(MatrixEffectCamTest, ACameraUsedAgainStartsFromItsNewAim) {
  MatrixEffectCam camera;
  SetUpAsForAGoal(camera, {{{0.0f, -25.0f, 8.0f}}}, {{{0.0f, 0.0f, 0.0f}}}, {{{5.0f, 0.0f, 0.0f}}}, 25.0f);
  // Sixty frames run past the end, so elapsed time, aim and orbit are all used up before Reset has
  // to replace them.
  Run(camera, 60);
  camera.Reset({{{0.0f, -10.0f, 4.0f}}}, {{{0.0f, 0.0f, 0.0f}}}, {{{-5.0f, 0.0f, 0.0f}}});
  EXPECT_FLOAT_EQ(camera.mfElapsedTime, 0.0f);
  EXPECT_NEAR(camera.mCurrentPolarFromTarget.r, 10.0f, 1e-5f);
  EXPECT_FLOAT_EQ(camera.mfCurrentCameraHeightAboveTarget, 4.0f);
  ExpectNear(camera.GetCameraPosition(), 0.0f, -10.0f, 4.0f, 1e-3f, "where it was put");
}

TEST_F(MatrixEffectCamTest, ItsFieldOfViewIsTheBaseOneInTheDevelopmentProgram) {
  MatrixEffectCam camera;
  camera.mfFOV = 33.4f;
  EXPECT_EQ(camera.GetType(), eCameraType_MatrixEffect);
  // The development program ignores mfFOV and answers 27, whereas the release program returns what
  // was set.
  EXPECT_FLOAT_EQ(camera.GetFOV(), TZ_RELEASE ? 33.4f : 27.0f);
}

#if TZ_RELEASE
TEST_F(MatrixEffectCamTest, WhilePausedOnlyTheViewIsRebuilt) {
  MatrixEffectCam camera;
  SetUpAsForAGoal(camera, {{{0.0f, -25.0f, 8.0f}}}, {{{0.0f, 0.0f, 0.0f}}}, {{{5.0f, 0.0f, 0.0f}}}, 25.0f);
  // The pause comes after the set-up and before the first update, so any progress at all would
  // show as elapsed time or a distance other than 25.
  tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_PAUSED;
  Run(camera, 10);
  EXPECT_EQ(camera.mfElapsedTime, 0.0f);
  EXPECT_FLOAT_EQ(camera.mCurrentPolarFromTarget.r, 25.0f);
  tzMatrix4 expected;
  glMatrixLookAt(expected, camera.GetCameraPosition(), camera.GetTargetPosition(), tzVector3{{{0.0f, 0.0f, 1.0f}}});
  ExpectMatricesNear(camera.GetViewMatrix(), expected, 1e-5f, "rebuilt while paused");
}

TEST_F(MatrixEffectCamTest, TheReleaseCameraSpinsThenPausesThenKeepsTellingTheOwner) {
  MatrixEffectCam camera;
  SetUpAsForAGoal(camera, {{{0.0f, -25.0f, 8.0f}}}, {{{0.0f, 0.0f, 0.0f}}}, {{{5.0f, 0.0f, 0.0f}}}, 25.0f);
  // The spin takes 50 frames and the pause 25 more, so the callback is first due on frame 76. The
  // three frames after that give three calls.
  camera.mfPauseAfterSpin = 0.5f;
  Run(camera, 50);
  const u16 angle = camera.mCurrentPolarFromTarget.a;
  Run(camera, 25);
  EXPECT_EQ(camera.mCurrentPolarFromTarget.a, angle) << "no spin in the pause";
  EXPECT_EQ(g_Finished, 0);
  Run(camera, 3);
  EXPECT_EQ(g_Finished, 3);
  EXPECT_GT(camera.mfElapsedTime, 1.5f) << "the update goes on";
}

TEST_F(MatrixEffectCamTest, TheSuperShotPlacesTheCameraAndItBacksOutWhenNear) {
  MatrixEffectCam camera;
  // SetInitialDistance is checked against the desired distance, so that is set first: 16 against
  // 16 needs no zoom and 20 against 16 does.
  camera.mfDesiredDistanceFromTarget = 16.0f;
  camera.SetInitialDistance(16.0f);
  EXPECT_EQ(camera.mbZoomingIn, 0) << "at the desired distance";
  camera.SetInitialDistance(20.0f);
  EXPECT_EQ(camera.mbZoomingIn, 1);
  camera.SetInitialAngle(1.5707964f);
  // The angle is given in radians and stored in 65536ths of a turn: a quarter turn is 0x4000, give
  // or take one unit for rounding.
  EXPECT_NEAR(camera.mCurrentPolarFromTarget.a, 0x4000, 1);
  camera.SetInitialHeightAboveTarget(2.0f);
  EXPECT_EQ(camera.mfCurrentCameraHeightAboveTarget, 2.0f);

  camera.mfZoomTime = 1.0f;
  camera.mfSpinDuration = 2.0f;
  // Placed this way, a camera at 4 m does move out to 16 m, unlike the goal set-up, where a start
  // at 8 m keeps its distance.
  camera.SetInitialDistance(4.0f);
  Run(camera, 25);
  EXPECT_GT(camera.mCurrentPolarFromTarget.r, 4.0f) << "backs out";
  Run(camera, 25);
  EXPECT_FLOAT_EQ(camera.mCurrentPolarFromTarget.r, 16.0f);
}

TEST_F(MatrixEffectCamTest, FollowingTheBallAimsAtTheMeanOfItsLastTenDrawnPositions) {
  RenderSnapshot frame;
  frame.mBall.mPosition = {{{2.0f, 0.0f, 0.0f}}};
  ReplayManager::Instance()->mRender = &frame;
  MatrixEffectCam camera;
  camera.mbFollowBall = 1;
  // Reset fills all ten samples with the ball of the frame shown, so the mean starts at 2. The
  // ball passed as (9, 9, 9) has no effect while following.
  camera.Reset({{{0.0f, -10.0f, 5.0f}}}, {{{0.0f, 0.0f, 0.0f}}}, {{{9.0f, 9.0f, 9.0f}}});
  ExpectNear(camera.GetTargetPosition(), 2.0f, 0.0f, 0.0f, 1e-6f, "every sample on the ball");
  frame.mBall.mPosition = {{{12.0f, 0.0f, 0.0f}}};
  camera.Update(0.02f);
  // Nine samples at 2 and one at 12 make 30, and a tenth of that is 3. Nine more updates push out
  // the last old sample.
  ExpectNear(camera.GetTargetPosition(), 3.0f, 0.0f, 0.0f, 1e-5f, "one sample in ten moved");
  for (int i = 0; i < 9; ++i) camera.Update(0.02f);
  ExpectNear(camera.GetTargetPosition(), 12.0f, 0.0f, 0.0f, 1e-5f, "all ten moved");
  // The snapshot is a local of this test, so the shared manager must not keep pointing at it.
  ReplayManager::Instance()->mRender = nullptr;
}
#endif

// ---- the rumble filter ---------------------------------------------------------------

class RumbleFilterTest : public cameratest::CameraTest {};

TEST_F(RumbleFilterTest, AKickOfNothingOnlyRaisesTheStart) {
  cRumbleFilter filter;
  // A kick of zero still raises the start, but the point sits on its anchor. With no offset there
  // is nothing to settle, so no stop follows.
  filter.Rumble(0.0f, 0.0f);
  for (int i = 0; i < 10; ++i) filter.Update(0.02f);
  const std::vector<u32> events = TakeEvents();
  EXPECT_EQ(events, std::vector<u32>{GE_CAMERA_RUMBLE_START});
  EXPECT_FALSE(filter.IsShaking());
}

TEST_F(RumbleFilterTest, TheShakeSettlesAndTheStopIsRaisedWhileItIsBelowOneCentimetre) {
  cRumbleFilter filter;
  filter.Rumble(0.3f, 0.1f);
  // The start event is taken out first so that the loop counts only what the updates raise.
  TakeEvents();
  int settling = 0;
  bool settled = false;
  for (int frame = 0; frame < 250; ++frame) {
    // The offset is read before the update because the stop depends on where the point stood when
    // the frame began. A point exactly on its anchor raises none.
    const f32 offset = std::hypot(filter.v2Pos1.x, filter.v2Pos1.y);
    filter.Update(0.02f);
    const int stops = CountOf(TakeEvents(), GE_CAMERA_RUMBLE_STOP);
    EXPECT_EQ(stops, offset > 0.0f && offset < RUMBLE_SETTLED_OFFSET ? 1 : 0) << frame;
    settling += stops;
    // A swinging point can also pass close to the anchor early on, so only a small offset after
    // frame 150, about three seconds in, counts as settled.
    if (frame > 150 && offset < RUMBLE_SETTLED_OFFSET) settled = true;
  }
  EXPECT_TRUE(settled);
  EXPECT_GT(settling, 0);
  EXPECT_EQ(filter.v2Pos0.x, 0.0f) << "the anchor never moves";
  EXPECT_EQ(filter.v2Pos0.y, 0.0f);
}

TEST_F(RumbleFilterTest, ALongFrameStepsTheSpringByAtMostTwoHundredths) {
  cRumbleFilter a, b;
  a.Rumble(0.2f, -0.1f);
  b.Rumble(0.2f, -0.1f);
  a.Update(0.1f);
  b.Update(0.02f);
  // Both filters take the same 0.02 s step, so the results are compared exactly and not within a
  // tolerance.
  EXPECT_EQ(a.v2Pos1.x, b.v2Pos1.x);
  EXPECT_EQ(a.v2Vel1.y, b.v2Vel1.y);
  // The spring pulls the point toward the anchor.
  EXPECT_LT(a.v2Vel1.x, 0.0f);
  EXPECT_GT(a.v2Vel1.y, 0.0f);
  // The spring acts on its two ends with equal and opposite forces.
  EXPECT_FLOAT_EQ(a.v2Force1.x, -a.v2Force0.x);
}

TEST_F(RumbleFilterTest, TheFilterShiftsTheViewAndAResetStopsIt) {
  cRumbleFilter filter;
  filter.Rumble(0.25f, -0.5f);
  tzMatrix4 view;
  glMatrixLookAt(view, {{{0.0f, -20.0f, 10.0f}}}, {{{0.0f, 0.0f, 0.0f}}}, {{{0.0f, 0.0f, 1.0f}}});
  tzMatrix4 out;
  filter.Filter(view, out);
  EXPECT_EQ(out.m41, view.m41 + 0.25f);
  EXPECT_EQ(out.m42, view.m42 - 0.5f);
  EXPECT_EQ(out.m43, view.m43);
  // The first twelve elements hold the rotation, which must come through untouched: the kick is
  // added only to the sideways and upward translation.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(out.e[i], view.e[i]);
  TakeEvents();
  filter.Reset();
  EXPECT_FALSE(filter.IsShaking());
  EXPECT_EQ(TakeEvents(), std::vector<u32>{GE_CAMERA_RUMBLE_STOP});
  // The same matrix is passed as input and output here. After the reset the offset is zero, so it
  // must come back unchanged.
  filter.Filter(view, view);
  EXPECT_EQ(view.m41, out.m41 - 0.25f);
}

}  // namespace
