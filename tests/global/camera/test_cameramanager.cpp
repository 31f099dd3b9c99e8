// The camera manager: the ring, timed transitions and their callbacks, the
// frame's view and field of view, up vectors, the stick remap, the occlusion
// test, shakes, and the developer's camera switch.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/math/quaternion.h"
#include "engine/global/src/math/scalar.h"
#include "global/src/ai/game.h"
#include "global/src/camera/animcamera.h"
#include "global/src/camera/gameplaycamera.h"
#include "global/src/camera/rumblefilter.h"
#include "global/src/main/fixedupdate.h"
#include "global/src/render/drawableobject.h"
#include "tests/global/camera/camera_fixture.h"

namespace {

using cameratest::CameraTest;
using cameratest::ExpectMatricesNear;
using cameratest::ExpectNear;
using cameratest::Reported;
using cameratest::StillCamera;

// Drives the static camera manager with still cameras whose views are known, and compares the
// view, field of view, callbacks and events that come out. Cameras enter by push and leave by pop
// or removal; Update then takes the top camera, blends it with the previous view while a
// transition runs, and derives the stick remap from the result. The ring, the transition and the
// up vectors are static state, so the order of pushes, updates and pops inside a case matters.
// Cameras are mostly locals of the case, and loops that make new ones empty the ring at each turn.
std::vector<eCameraMessage> g_Messages;
// Keeps the messages in order of arrival, so a case can check both how many came and which was
// last.
void RecordMessage(eCameraMessage message) { g_Messages.push_back(message); }

class CameraManagerTest : public CameraTest {
protected:
  // The message list is global and would otherwise still hold what an earlier case recorded.
  void SetUp() override {
    CameraTest::SetUp();
    g_Messages.clear();
  }
};

// ---- transitions ------------------------------------------------------------------

TEST_F(CameraManagerTest, APushDuringATransitionStartsFromTheMirroredProgress) {
  StillCamera a, b;
  cCameraManager::PushCamera(&a);
  cCameraManager::m_transition = eCT_EASE_IN;
  // Sets a running transition by hand at progress 0.3. The next push starts at 1 - 0.3 = 0.7, and
  // the old callback hears of the abort before the new one takes its place.
  cCameraManager::m_fTransitionTime = 0.3f;
  cCameraManager::m_pCallback = &RecordMessage;
  cCameraManager::PushCameraWithTransition(&b, 1.0f, eCT_EASE_IN, &RecordMessage);
  EXPECT_FLOAT_EQ(cCameraManager::m_fTransitionTime, 0.7f);
  EXPECT_EQ(g_Messages, std::vector<eCameraMessage>{eCM_ABORTED_BY_PUSH});
  EXPECT_EQ(cCameraManager::m_pCallback, &RecordMessage);
}

// The progress moves by the fixed tick whatever the frame time, and a finished
// transition leaves it at 1 so the next one starts at 0.
class FixedTickTransitionTest : public CameraManagerTest, public testing::WithParamInterface<float> {};

TEST_P(FixedTickTransitionTest, HalfASecondIsTwentyFiveFramesAtAnyFrameRate) {
  StillCamera from(eCameraType_Gameplay, 30.0f), to(eCameraType_Replay, 60.0f);
  to.LookFrom({{{20.0f, 5.0f, 3.0f}}}, {{{0.0f, 0.0f, 1.0f}}});
  cCameraManager::PushCamera(&from);
  cCameraManager::Update(GetParam());
  cCameraManager::PushCameraWithTransition(&to, 0.5f, eCT_EASE_IN, &RecordMessage);
  // Progress starts at 1 minus its old value, and the old value at rest is 1.
  EXPECT_EQ(cCameraManager::m_fTransitionTime, 0.0f);
  int completedOn = 0;
  // The bound of 30 ends the loop even if the transition does not complete; completedOn ends it as
  // soon as it does.
  for (int frame = 1; frame <= 30 && completedOn == 0; ++frame) {
    const f32 before = cCameraManager::m_fTransitionTime;
    cCameraManager::Update(GetParam());
    if (cCameraManager::m_transition == eCT_NONE) {
      completedOn = frame;
    } else {
      // One tick is 0.02 seconds, and 0.02 / 0.5 is 0.04 of the way, so 25 frames reach 1.
      EXPECT_NEAR(cCameraManager::m_fTransitionTime - before, 0.04f, 1e-6f) << "frame " << frame;
      EXPECT_GE(cCameraManager::m_fFOV, 30.0f);
      // The blend stays short of the new camera's 60 degrees until the transition is over.
      EXPECT_LT(cCameraManager::m_fFOV, 60.0f);
    }
  }
  EXPECT_EQ(completedOn, 25);
  EXPECT_EQ(g_Messages, std::vector<eCameraMessage>{eCM_COMPLETE});
  // The callback is dropped once it has been told of completion, so later updates cannot call it
  // again.
  EXPECT_EQ(cCameraManager::m_pCallback, nullptr);
  EXPECT_EQ(cCameraManager::m_fTransitionTime, 1.0f);
  cCameraManager::Update(GetParam());
  ExpectMatricesNear(cCameraManager::m_matView, to.m_View, 1e-6f, "after the transition");

  cCameraManager::PopCameraWithTransition(0.5f, eCT_EASE_IN, nullptr);
  EXPECT_EQ(cCameraManager::m_fTransitionTime, 0.0f) << "the next transition starts at 0";
}

// None of these frame times equals the 0.02 tick, so progress that followed the frame time would
// miss frame 25.
INSTANTIATE_TEST_SUITE_P(FrameTimes, FixedTickTransitionTest, testing::Values(1.0f / 60.0f, 0.1f, 0.001f));

TEST_F(CameraManagerTest, TheBlendEasesBetweenTheTwoViews) {
  StillCamera from, to;
  from.LookFrom({{{0.0f, -20.0f, 10.0f}}}, {{{0.0f, 0.0f, 0.0f}}});
  to.LookFrom({{{20.0f, 0.0f, 10.0f}}}, {{{0.0f, 0.0f, 0.0f}}});
  cCameraManager::PushCamera(&from);
  cCameraManager::PushCameraWithTransition(&to, 1.0f, eCT_EASE_IN, nullptr);
  // The first frame is still the previous view; the half-way frame (t 0.5)
  // is half-way by the quintic ease too.
  cCameraManager::Update(0.02f);
  ExpectMatricesNear(cCameraManager::m_matView, from.m_View, 1e-5f, "first frame");
  // With the update above, these 24 make 25 ticks of 0.02, so progress stands at 0.5. An update
  // draws with the progress it finds and then advances it, so it takes the following update to
  // show the half-way view.
  for (int frame = 1; frame < 25; ++frame) cCameraManager::Update(0.02f);
  ASSERT_NEAR(cCameraManager::m_fTransitionTime, 0.5f, 1e-5f);
  cCameraManager::Update(0.02f);
  tzQuaternion q0, q1, half;
  tzMatrixToQuat(q0, from.m_View);
  tzMatrixToQuat(q1, to.m_View);
  // The rotation is blended as a quaternion and the translation of the view matrix, elements 12 to
  // 14, in a straight line. It is the view's translation that is halved, not the camera's position
  // in the world.
  tzQuatSlerp(half, q0, q1, 0.5f);
  tzMatrix4 expected;
  tzQuatToMatrix(expected, half);
  for (int i = 0; i < 3; ++i)
    expected.e[12 + i] = 0.5f * from.m_View.e[12 + i] + 0.5f * to.m_View.e[12 + i];
  ExpectMatricesNear(cCameraManager::m_matView, expected, 1e-4f, "half-way");
}

TEST_F(CameraManagerTest, ATransitionOfNoLengthShowsTheNewViewAndCompletesAtTheNextUpdate) {
  // Zero would divide by nothing and a negative length would run the progress backward, so both
  // have to complete in a single update.
  for (float duration : {0.0f, -1.0f}) {
    StillCamera from, to;
    to.LookFrom({{{5.0f, 5.0f, 5.0f}}}, {{{0.0f, 0.0f, 0.0f}}});
    cCameraManager::PushCamera(&from);
    cCameraManager::PushCameraWithTransition(&to, duration, eCT_EASE_IN, &RecordMessage);
    cCameraManager::Update(0.02f);
    EXPECT_EQ(cCameraManager::m_transition, eCT_NONE) << duration;
    EXPECT_EQ(g_Messages, std::vector<eCameraMessage>{eCM_COMPLETE}) << duration;
    ExpectMatricesNear(cCameraManager::m_matView, to.m_View, 1e-5f, "no-length transition");
    // The two cameras end with this turn of the loop, so the ring must let go of them first; the
    // messages are cleared so the next length is judged alone.
    ResetManager();
    g_Messages.clear();
  }
}

TEST_F(CameraManagerTest, PopsAbortTheCallbackButTheTransitionGoesOn) {
  StillCamera a, b, c;
  cCameraManager::PushCamera(&a);
  cCameraManager::PushCamera(&b);
  cCameraManager::PushCamera(&c);
  StillCamera added;
  cCameraManager::PushCameraWithTransition(&added, 1.0f, eCT_EASE_IN, &RecordMessage);
  // The pop reports the abort and reactivates c, the camera now on top, but leaves the transition
  // running.
  EXPECT_EQ(cCameraManager::PopCamera(), &added);
  EXPECT_EQ(g_Messages, std::vector<eCameraMessage>{eCM_ABORTED_BY_POP});
  EXPECT_EQ(cCameraManager::m_transition, eCT_EASE_IN);
  EXPECT_EQ(c.m_nReactivations, 1);
  // Pops c while that transition is still under way, which brings a second abort message. The
  // camera uncovered this time is b.
  cCameraManager::PopCameraWithTransition(1.0f, eCT_EASE_IN, &RecordMessage);
  EXPECT_EQ(g_Messages, (std::vector<eCameraMessage>{eCM_ABORTED_BY_POP, eCM_ABORTED_BY_POP}));
  // Sixty ticks of 0.02 are 1.2 seconds, more than the one-second transition can need.
  for (int frame = 0; frame < 60; ++frame) cCameraManager::Update(0.02f);
  EXPECT_EQ(g_Messages.back(), eCM_COMPLETE);
  EXPECT_EQ(b.m_nReactivations, 1);
}

TEST_F(CameraManagerTest, APlainPushEndsTheTransition) {
  StillCamera a, b, c;
  cCameraManager::PushCamera(&a);
  cCameraManager::PushCameraWithTransition(&b, 1.0f, eCT_EASE_IN, &RecordMessage);
  cCameraManager::Update(0.02f);
  // Unlike a pop, a push without a transition cancels the running one, so the next update shows c
  // exactly, with no blending.
  cCameraManager::PushCamera(&c);
  EXPECT_EQ(g_Messages, std::vector<eCameraMessage>{eCM_ABORTED_BY_PUSH});
  EXPECT_EQ(cCameraManager::m_transition, eCT_NONE);
  cCameraManager::Update(0.02f);
  ExpectMatricesNear(cCameraManager::m_matView, c.m_View, 0.0f, "after the push");
}

TEST_F(CameraManagerTest, AnUnknownTransitionLeavesTheViewAsItWas) {
  StillCamera a;
  a.LookFrom({{{3.0f, -9.0f, 4.0f}}}, {{{0.0f, 0.0f, 0.0f}}});
  cCameraManager::PushCamera(&a);
  // A value outside the known transitions, as a bad cast could produce.
  cCameraManager::m_transition = static_cast<eCameraTransition>(7);
  const tzMatrix4 before = cCameraManager::m_matView;
  cCameraManager::Update(0.02f);
  ExpectMatricesNear(cCameraManager::m_matView, before, 0.0f, "unknown transition");
  // The camera itself is still updated; just the manager's view is left alone.
  EXPECT_EQ(a.m_nUpdates, 1);
}

// ---- the ring ---------------------------------------------------------------------

TEST_F(CameraManagerTest, PoppingTheOnlyCameraEmptiesTheRingAndTheViewStays) {
  StillCamera a;
  a.LookFrom({{{1.0f, -15.0f, 6.0f}}}, {{{0.0f, 0.0f, 0.0f}}});
  cCameraManager::PushCamera(&a);
  cCameraManager::Update(0.02f);
  // Kept to show that the manager goes on presenting the last view once no camera is left.
  const tzMatrix4 shown = cCameraManager::m_matView;
  EXPECT_EQ(cCameraManager::PopCamera(), &a);
  EXPECT_EQ(cCameraManager::m_cameraStack, nullptr);
  // Reactivation is for a camera uncovered by a pop, and here there is none. A further pop returns
  // null rather than failing.
  EXPECT_EQ(a.m_nReactivations, 0);
  EXPECT_EQ(cCameraManager::PopCamera(), nullptr);
  cCameraManager::Update(0.02f);
  // The count stays at the one update made before the pop, so a popped camera is no longer driven.
  EXPECT_EQ(a.m_nUpdates, 1);
  ExpectMatricesNear(cCameraManager::m_matView, shown, 0.0f, "empty ring");
}

TEST_F(CameraManagerTest, RemovingReactivatesTheTopAndFindsCamerasFromTheTop) {
  StillCamera base(eCameraType_Gameplay), r1(eCameraType_Replay), mid(eCameraType_Debug), r2(eCameraType_Replay);
  // Pushed in this order, r2 ends on top and base at the bottom. A lookup by type therefore meets
  // r2 before r1.
  for (StillCamera* c : {&base, &r1, &mid, &r2}) cCameraManager::PushCamera(c);
  EXPECT_EQ(cCameraManager::GetCamera<StillCamera>(eCameraType_Replay), &r2);
  EXPECT_EQ(cCameraManager::GetCamera<StillCamera>(eCameraType_Goal), nullptr);
  cCameraManager::Remove(eCameraType_Replay);
  EXPECT_FALSE(cCameraManager::HasCamera(&r1));
  EXPECT_FALSE(cCameraManager::HasCamera(&r2));
  EXPECT_TRUE(cCameraManager::HasCamera(&mid));
  // Removing by type takes out both replay cameras in one call, yet the camera left on top is
  // reactivated once, not once for each camera removed.
  EXPECT_EQ(mid.m_nReactivations, 1);
  cCameraManager::Remove(eCameraType_Replay);
  // r1 has already left the ring, so removing it again changes nothing, just like the type that no
  // longer matches.
  cCameraManager::Remove(r1);
  EXPECT_EQ(mid.m_nReactivations, 1) << "a removal that changes nothing reactivates nothing";
  cCameraManager::Remove(mid);
  EXPECT_EQ(base.m_nReactivations, 1);
  EXPECT_EQ(cCameraManager::m_cameraStack, &base);
}

TEST_F(CameraManagerTest, TheFieldOfViewNeverDropsBelowOneDegree) {
  StillCamera narrow(eCameraType_Gameplay, 0.25f), wide(eCameraType_Debug, 0.5f);
  cCameraManager::PushCamera(&narrow);
  cCameraManager::Update(0.02f);
  EXPECT_EQ(cCameraManager::m_fFOV, 1.0f);
  cCameraManager::PushCameraWithTransition(&wide, 1.0f, eCT_EASE_IN, nullptr);
  cCameraManager::Update(0.02f);
  // The floor holds during a blend too: both cameras ask for less than one degree, so no mix of
  // them could reach it.
  EXPECT_EQ(cCameraManager::m_fFOV, 1.0f);
}

TEST_F(CameraManagerTest, TheStickRemapAndViewVectorFollowTheView) {
  struct Case {
    tzVector3 camera;
    u16 remap;
  };
  // Looking along +y, +x, -y and -x.
  const Case cases[] = {{{{{0.0f, -20.0f, 10.0f}}}, 0x4000},
                        {{{{-20.0f, 0.0f, 10.0f}}}, 0x0000},
                        {{{{0.0f, 20.0f, 10.0f}}}, 0xC000},
                        {{{{20.0f, 0.0f, 10.0f}}}, 0x8000}};
  for (const Case& c : cases) {
    StillCamera camera;
    camera.LookFrom(c.camera, {{{0.0f, 0.0f, 0.0f}}});
    cCameraManager::PushCamera(&camera);
    cCameraManager::Update(0.02f);
    // The difference is cut to 16 signed bits so that it wraps: 0xFFFE against 0 counts as -2, not
    // 65534. The allowance of 40 units is about 0.22 degrees.
    EXPECT_NEAR(static_cast<int>(static_cast<s16>(cCameraManager::m_aJoystickRemap - c.remap)), 0, 40)
        << c.camera.x << ", " << c.camera.y;
    tzVector3 view;
    cCameraManager::GetViewVector(view);
    // The aim is the origin, so the view vector is the camera's position negated and divided by
    // its length. For (0, -20, 10) the length is about 22.36, which is also the distance to the
    // origin checked below.
    const float length = std::sqrt(c.camera.x * c.camera.x + c.camera.y * c.camera.y + c.camera.z * c.camera.z);
    ExpectNear(view, -c.camera.x / length, -c.camera.y / length, -c.camera.z / length, 1e-5f, "view vector");
    EXPECT_NEAR(cCameraManager::GetDistanceFromCameraToObject({{{0.0f, 0.0f, 0.0f}}}), length, 1e-4f);
    cCameraManager::PopCamera();
  }
}

// ---- up vectors -------------------------------------------------------------------

TEST_F(CameraManagerTest, UpVectorsStayOnTheirTwoEntries) {
  cCameraManager::PushUpVector();
  // The value is 0 while the first entry is in use, so 1 already means the second and last one.
  EXPECT_EQ(cCameraManager::m_UpVectorStackSize, 1);
  // A push beyond the second entry is reported and leaves the current entry in place, so one pop
  // is enough to get back to the first.
  const std::string report = Reported([] { cCameraManager::PushUpVector(); });
  EXPECT_EQ(cCameraManager::m_UpVectorStackSize, 1);
  EXPECT_NE(report.find("stays"), std::string::npos) << report;
  cCameraManager::PopUpVector();
  EXPECT_EQ(cCameraManager::m_UpVectorStackSize, 0);
}

TEST_F(CameraManagerTest, TheTiltSetsTheCurrentUpVectorAndTheTopCameraGetsIt) {
  struct Case {
    float a, b;
    tzVector3 up;
  };
  // Sine and cosine of 45 degrees, about 0.7071.
  const float r = 1.0f / std::sqrt(2.0f);
  // Angles are in degrees: the first tips the up vector from +z toward +y, the second toward +x. A
  // negative first angle tips it toward -y, as the last row shows.
  const Case cases[] = {{0.0f, 0.0f, {{{0.0f, 0.0f, 1.0f}}}},
                        {90.0f, 0.0f, {{{0.0f, 1.0f, 0.0f}}}},
                        {0.0f, 90.0f, {{{1.0f, 0.0f, 0.0f}}}},
                        {45.0f, 0.0f, {{{0.0f, r, r}}}},
                        {-45.0f, 0.0f, {{{0.0f, -r, r}}}}};
  StillCamera camera;
  cCameraManager::PushCamera(&camera);
  for (const Case& c : cases) {
    cCameraManager::SetUpVectorTilt(c.a, c.b);
    cCameraManager::Update(0.02f);
    // The camera reads the up vector during its own update, so the Update above has to come after
    // the tilt.
    ExpectNear(camera.m_UpSeen, c.up.x, c.up.y, c.up.z, 1e-4f, "tilted up vector");
  }
  // A replay keeps the tilt of its start: the second entry is tilted alone.
  cCameraManager::SetUpVectorTilt(0.0f, 0.0f);
  cCameraManager::PushUpVector();
  cCameraManager::SetUpVectorTilt(90.0f, 0.0f);
  cCameraManager::PopUpVector();
  cCameraManager::Update(0.02f);
  ExpectNear(camera.m_UpSeen, 0.0f, 0.0f, 1.0f, 1e-6f, "first entry after the pop");
}

// ---- occlusion ----------------------------------------------------------------------

class TestDrawable : public DrawableObject {
public:
  // Only the translation is set, so the object stands for a point in the world.
  explicit TestDrawable(const tzVector3& at) { m_worldMatrix.SetTranslation(at); }
  void Draw() override {}
};

TEST_F(CameraManagerTest, ObjectsBetweenACameraOffTheFieldAndTheFieldOcclude) {
  // The positive goal line and side line; the opposite side is reached by negating, as in -sy.
  const f32 gx = cField::GetGoalLineX(1u);
  const f32 sy = cField::GetSidelineY(1u);
  struct Case {
    const char* what;
    tzVector3 camera;
    tzVector3 object;
    bool occludes;
  };
  // An object occludes when the camera is outside a line and the object lies between the two. With
  // the camera at -sy - 8, an object at -sy - 4 is in between, one at 0 is past the line and one
  // at -sy - 30 is behind the camera. A camera exactly on the line does not count as outside.
  const Case cases[] = {
      {"above the side line, object between it and the line", {{{0.0f, -sy - 8.0f, 10.0f}}},
       {{{0.0f, -sy - 4.0f, 5.0f}}}, true},
      {"above the side line, object beyond the line", {{{0.0f, -sy - 8.0f, 10.0f}}}, {{{0.0f, 0.0f, 0.0f}}}, false},
      {"above the side line, object behind the camera", {{{0.0f, -sy - 8.0f, 10.0f}}},
       {{{0.0f, -sy - 30.0f, 10.0f}}}, false},
      {"behind a goal line", {{{gx + 6.0f, 2.0f, 4.0f}}}, {{{gx + 3.0f, 2.0f, 2.0f}}}, true},
      {"beyond a corner", {{{gx + 5.0f, sy + 5.0f, 4.0f}}}, {{{gx + 2.0f, sy + 2.0f, 2.0f}}}, true},
      {"over the field", {{{0.0f, 0.0f, 20.0f}}}, {{{0.0f, 0.0f, 19.0f}}}, false},
      {"exactly on the side line", {{{0.0f, -sy, 10.0f}}}, {{{0.0f, -sy, 9.0f}}}, false},
  };
  for (const Case& c : cases) {
    StillCamera camera;
    camera.LookFrom(c.camera, {{{0.0f, 0.0f, 0.0f}}});
    cCameraManager::PushCamera(&camera);
    TestDrawable object(c.object);
    EXPECT_EQ(cCameraManager::IsObjectOccludingField(&object), c.occludes) << c.what;
    cCameraManager::PopCamera();
  }
  TestDrawable anywhere(tzVector3{{{0.0f, -20.0f, 5.0f}}});
  // With an empty ring there is no position to test from, so the answer is false even for an
  // object well off the centre.
  EXPECT_FALSE(cCameraManager::IsObjectOccludingField(&anywhere)) << "no camera";
}

// ---- shakes -----------------------------------------------------------------------

TEST_F(CameraManagerTest, TheTopCamerasShakeMovesTheViewAndAPushStopsItsSound) {
  cRumbleFilter filter;
  StillCamera shaken, next, last;
  // The filter hangs on one camera, so whether a push stops a sound depends on which camera it
  // covers.
  shaken.m_pFilter = &filter;
  cCameraManager::PushCamera(&shaken);
  // Goes to the filter of the camera on top, and the start event is posted straight away, before
  // any update.
  cCameraManager::FireCameraRumbleFilter(0.3f, -0.2f);
  EXPECT_EQ(CountOf(TakeEvents(), GE_CAMERA_RUMBLE_START), 1);
  // The step is zero, so the shake is seen exactly as fired: it is added to the view's x and y
  // translation, and z stays as it was.
  cCameraManager::Update(0.0f);
  EXPECT_NEAR(cCameraManager::m_matView.m41 - shaken.m_View.m41, 0.3f, 1e-6f);
  EXPECT_NEAR(cCameraManager::m_matView.m42 - shaken.m_View.m42, -0.2f, 1e-6f);
  EXPECT_EQ(cCameraManager::m_matView.m43, shaken.m_View.m43);

  cCameraManager::PushCamera(&next);
  EXPECT_EQ(CountOf(TakeEvents(), GE_CAMERA_RUMBLE_STOP), 1) << "pushed while shaking";
  // This covers next, which has no filter, so no second stop is posted even though the filter
  // further down belongs to a camera still in the ring.
  cCameraManager::PushCamera(&last);
  EXPECT_EQ(CountOf(TakeEvents(), GE_CAMERA_RUMBLE_STOP), 0) << "the top camera has no filter";
  cCameraManager::PopCamera();
  // The second pop uncovers the shaken camera, and its reactivation clears the filter.
  cCameraManager::PopCamera();
  EXPECT_FALSE(filter.IsShaking()) << "the camera on top again starts at rest";
  EXPECT_GE(CountOf(TakeEvents(), GE_CAMERA_RUMBLE_STOP), 1);
  // A shake with no strength leaves the filter at rest, so the push that follows has no sound to
  // stop.
  cCameraManager::FireCameraRumbleFilter(0.0f, 0.0f);
  cCameraManager::PushCamera(&next);
  EXPECT_EQ(CountOf(TakeEvents(), GE_CAMERA_RUMBLE_STOP), 0) << "a filter at rest is not shaking";
}

TEST_F(CameraManagerTest, ATransitionStartsFromTheShakenView) {
  cRumbleFilter filter;
  StillCamera shaken, next;
  shaken.m_pFilter = &filter;
  cCameraManager::PushCamera(&shaken);
  // Shakes the filter directly, before the push, because the push is the moment at which the
  // starting view is taken.
  filter.Rumble(0.5f, 0.25f);
  cCameraManager::PushCameraWithTransition(&next, 1.0f, eCT_EASE_IN, nullptr);
  // The first frame of a transition shows this stored view, so without the shake in it the picture
  // would jump by (0.5, 0.25) when the transition begins.
  EXPECT_NEAR(cCameraManager::m_matPrevView.m41 - shaken.m_View.m41, 0.5f, 1e-6f);
  EXPECT_NEAR(cCameraManager::m_matPrevView.m42 - shaken.m_View.m42, 0.25f, 1e-6f);
}

// ---- the developer's switch -------------------------------------------------------

#if !TZ_RELEASE
TEST_F(CameraManagerTest, TheSwitchMakesEachClassTheBaseCameraAndIgnoresTypesWithoutOne) {
  cRumbleFilter filter;
  // The base comes from the heap because the switch replaces it, while the top camera is a local
  // that stays in place throughout.
  cBaseCamera* base = new GameplayCamera();
  // Gives the old base a filter, so a replacement that copied it across would be noticed.
  base->m_pFilter = &filter;
  StillCamera top;
  cCameraManager::PushCamera(base);
  cCameraManager::PushCamera(&top);
  // Set explicitly, since the option decides whether types above the gameplay camera's are made as
  // asked or replaced.
  Config::Global().Set("nocameratweakcrash", false);

  // The twelve classes, each once.
  const eCameraType classes[] = {
      eCameraType_Debug,        eCameraType_FollowCharacter, eCameraType_FollowBall, eCameraType_Replay,
      eCameraType_Animated,     eCameraType_KickOff,         eCameraType_TopDown,    eCameraType_Gameplay,
      eCameraType_Goal,         eCameraType_ShootToScore,    eCameraType_AnimViewer, eCameraType_FaceCloseup,
  };
  cBaseCamera* previous = base;
  for (eCameraType type : classes) {
    SCOPED_TRACE(type);
    // Writing this global is the whole request; the next Update acts on it.
    g_eCurrentCameraType = type;
    cCameraManager::Update(0.02f);
    // m_cameraStack points at the end of the ring, which is the base camera, and the ring's start,
    // found through next, is the top one.
    cBaseCamera* switched = cCameraManager::m_cameraStack;
    ASSERT_NE(switched, previous);
    EXPECT_EQ(switched->GetType(), type);
    EXPECT_EQ(g_eCurrentCameraType, type);
    EXPECT_EQ(switched->m_pFilter, nullptr) << "the new base camera has no rumble filter";
    EXPECT_EQ(tzDLRingGetStart(cCameraManager::m_cameraStack), &top) << "the top camera stays";
    EXPECT_EQ(switched->next, &top) << "two cameras";
    // The request still names the same type, so a second update must keep the camera rather than
    // build another.
    cCameraManager::Update(0.02f);
    EXPECT_EQ(cCameraManager::m_cameraStack, switched) << "made once";
    previous = switched;
  }

  cBaseCamera* kept = cCameraManager::m_cameraStack;
  // One known type without a camera class, followed by values outside the classes on both sides,
  // including a negative one.
  for (s32 type : {static_cast<s32>(eCameraType_MatrixEffect), 13, 100, -1}) {
    SCOPED_TRACE(type);
    g_eCurrentCameraType = static_cast<eCameraType>(type);
    // Two updates run inside one capture, so a message repeated each frame would appear twice and
    // the first and last match would differ.
    const std::string report = Reported([] {
      cCameraManager::Update(0.02f);
      cCameraManager::Update(0.02f);
    });
    EXPECT_EQ(cCameraManager::m_cameraStack, kept);
    EXPECT_NE(report.find("ignored"), std::string::npos);
    EXPECT_EQ(report.find("ignored"), report.rfind("ignored")) << "reported once: " << report;
  }

  // "nocameratweakcrash": every type above the gameplay camera's is the gameplay camera.
  Config::Global().Set("nocameratweakcrash", true);
  // Types up to the gameplay camera's are made as asked, and those above it become the gameplay
  // camera. The value 13, ignored earlier, is now replaced as well.
  const struct {
    s32 asked;
    eCameraType made;
  } substitutions[] = {
      {eCameraType_TopDown, eCameraType_TopDown},           {eCameraType_FaceCloseup, eCameraType_Gameplay},
      {eCameraType_Debug, eCameraType_Debug},               {eCameraType_MatrixEffect, eCameraType_Gameplay},
      {eCameraType_KickOff, eCameraType_KickOff},           {eCameraType_AnimViewer, eCameraType_Gameplay},
      {eCameraType_Gameplay, eCameraType_Gameplay},         {13, eCameraType_Gameplay},
      {eCameraType_Replay, eCameraType_Replay},             {eCameraType_Goal, eCameraType_Gameplay},
  };
  for (const auto& c : substitutions) {
    SCOPED_TRACE(c.asked);
    g_eCurrentCameraType = static_cast<eCameraType>(c.asked);
    cCameraManager::Update(0.02f);
    EXPECT_EQ(cCameraManager::m_cameraStack->GetType(), c.made);
    // The request is rewritten to the type actually made. If it still said face close-up while the
    // base was a gameplay camera, the two would disagree and each frame would build a new one.
    EXPECT_EQ(g_eCurrentCameraType, c.made);
    cBaseCamera* made = cCameraManager::m_cameraStack;
    cCameraManager::Update(0.02f);
    EXPECT_EQ(cCameraManager::m_cameraStack, made) << "made once, not every frame";
  }
  // The configuration is global, so the option is switched off again for the cases that follow.
  Config::Global().Set("nocameratweakcrash", false);

  // The first pop takes off the top camera, a local that must not be deleted; the second returns
  // the base the switch made last, which came from the heap.
  cCameraManager::PopCamera();
  delete cCameraManager::PopCamera();
}
#endif

}  // namespace
