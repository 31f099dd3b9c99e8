// The animated camera: playing md_cam's animations (blends, mirror, offset,
// facing, ends, speeds, simulation time, focus), the list of animations by
// name, and the files the loader refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/global/src/gl/glmatrix.h"
#include "global/src/camera/animcamera.h"
#include "global/src/gamerender/depthoffield.h"
#include "global/src/main/fixedupdate.h"
#include "tests/global/camera/anim_test_files.h"
#include "tests/global/camera/camera_fixture.h"

namespace {

using cameratest::CamFile;
using cameratest::ExpectMatricesNear;
using cameratest::ExpectNear;
using cameratest::Floats;
using cameratest::Key;
using cameratest::Load;
using cameratest::RawCamFile;
using cameratest::Reported;
using cameratest::U32s;

// Builds camera files in memory, loads them into the list of named animations that cAnimCamera
// keeps for all cameras, and checks the view, aim, field of view and time a camera derives from
// them. SetUp loads the one-second "slide", which a new cAnimCamera picks up without a selection,
// so a case can construct a camera and step Update by hand. The animation list, the end counter,
// the focus offset and the simulation clock are global, so the fixture or the case itself puts
// them back. Damaged files are loaded while the error text is captured, which ties each refusal to
// its reason.
int g_EndCalls = 0;
// The end callback takes no argument, so a global count is what the cases read; those that build
// several cameras zero it before each.
void CountEnd() { ++g_EndCalls; }

class AnimCameraTest : public ::testing::Test {
protected:
  // Resets the globals that earlier cases may have changed, then loads "slide". Along it x is 10
  // times the time and the field of view is 30 plus 20 times the time, which gives the expected
  // numbers below.
  void SetUp() override {
    g_EndCalls = 0;
    dofBehindTarget = CAMERA_DOF_BEHIND_TARGET;
    // One second from (0, -10, 5) aiming at the origin to (10, -10, 5) aiming at (10, 0, 0).
    ASSERT_TRUE(Load(CamFile({Key(0.0, {0, -10, 5}, {0, 0, 0}, 30.0), Key(1.0, {10, -10, 5}, {10, 0, 0}, 50.0)}),
                     "slide"));
  }
  // Empties the shared list, so names and the "most recent" animation do not carry over into the
  // next case.
  void TearDown() override { cAnimCamera::FreeCameraAnimations(); }

  // Builds the expected view from a camera point and an aim point with z up, independently of the
  // rotations stored in the keys.
  static tzMatrix4 LookAt(const tzVector3& camera, const tzVector3& target) {
    tzMatrix4 m;
    glMatrixLookAt(m, camera, target, tzVector3{{{0.0f, 0.0f, 1.0f}}});
    return m;
  }
};

// ---- playing ----------------------------------------------------------------------

TEST_F(AnimCameraTest, ATwoKeyAnimationIsHalfWayAtHalfTimeAndLooksAsItsKeysLook) {
  cAnimCamera camera;
  camera.m_bCyclic = 0;
  ASSERT_NE(camera.m_pActiveCameraData, nullptr);
  // One second at 30 keys a second is 30 intervals, and the key at time 0 makes 31.
  EXPECT_EQ(camera.m_pActiveCameraData->m_uKeyCount, 31u) << "30 keys a second";
  const struct {
    float step, time, x, fov;
  } steps[] = {{0.0f, 0.0f, 0.0f, 30.0f}, {0.25f, 0.25f, 2.5f, 35.0f}, {0.25f, 0.5f, 5.0f, 40.0f},
               {0.5f, 1.0f, 10.0f, 50.0f}};
  for (const auto& s : steps) {
    camera.Update(s.step);
    EXPECT_NEAR(camera.m_fAnimationTime, s.time, 1e-6f);
    ExpectNear(camera.GetCameraPosition(), s.x, -10.0f, 5.0f, 1e-4f, "camera");
    ExpectNear(camera.GetTargetPosition(), s.x, 0.0f, 0.0f, 1e-4f, "aim");
    EXPECT_NEAR(camera.GetFOV(), s.fov, 1e-4f);
    ExpectMatricesNear(camera.GetViewMatrix(), LookAt(camera.GetCameraPosition(), camera.GetTargetPosition()), 1e-4f,
                       "the view is the key's look-at");
  }
}

TEST_F(AnimCameraTest, MirroringReflectsThePathAndTheRotation) {
  cAnimCamera camera;
  camera.m_Mirror = {{{-1.0f, 1.0f, 1.0f}}};
  // The order shows in x: at 0.3 the path is at 3, so offset and then mirror gives -(3 + 2) = -5,
  // while mirroring first would give -3 + 2 = -1.
  camera.m_OffsetPos = {{{2.0f, 1.0f, 0.0f}}};
  camera.Update(0.3f);
  // Offset first, then mirrored.
  ExpectNear(camera.GetCameraPosition(), -(3.0f + 2.0f), -9.0f, 5.0f, 1e-4f, "camera");
  ExpectNear(camera.GetTargetPosition(), -(3.0f + 2.0f), 1.0f, 0.0f, 1e-4f, "aim");
  // The expected matrix is an ordinary look-at through the mirrored points, so a view left with
  // flipped handedness by the mirror would not match.
  ExpectMatricesNear(camera.GetViewMatrix(), LookAt(camera.GetCameraPosition(), camera.GetTargetPosition()), 1e-4f,
                     "the mirrored view looks along the mirrored path");
}

TEST_F(AnimCameraTest, TheFacingTurnsTheCameraAboutTheVerticalThroughItsAim) {
  cAnimCamera camera;
  // Angles are 16-bit with 0x10000 as a full turn, so 0x4000 is 90 degrees.
  camera.mFacingAngle = 0x4000;
  camera.Update(0.0f);
  tzMatrix4 world;
  // The view maps world to camera; its inverse holds the camera's world position as its
  // translation.
  tzInvertRotTransMatrix(world, camera.GetViewMatrix());
  // (0, -10, 5) from the aim, a quarter turn anticlockwise, is (10, 0, 5).
  ExpectNear(world.GetTranslation(), 10.0f, 0.0f, 5.0f, 3e-3f, "turned camera");
  ExpectMatricesNear(camera.GetViewMatrix(), LookAt({{{10.0f, 0.0f, 5.0f}}}, {{{0.0f, 0.0f, 0.0f}}}), 3e-4f,
                     "turned view");
}

TEST_F(AnimCameraTest, TheEndCallsBackOnEveryUpdateOrLoops) {
  cAnimCamera once;
  once.m_bCyclic = 0;
  once.m_EndOfAnimationCallback = &CountEnd;
  once.Update(0.9f);
  EXPECT_EQ(g_EndCalls, 0);
  // 0.9 + 0.2 overshoots to 1.1 and is held at exactly 1.0, the length of the slide.
  once.Update(0.2f);
  EXPECT_EQ(once.m_fAnimationTime, 1.0f);
  EXPECT_EQ(g_EndCalls, 1);
  const tzMatrix4 last = once.GetViewMatrix();
  once.Update(0.1f);
  // Even a step of zero counts as an update at the end: one call from reaching it and two from
  // these updates make 3.
  once.Update(0.0f);
  EXPECT_EQ(g_EndCalls, 3) << "every update at the end";
  ExpectMatricesNear(once.GetViewMatrix(), last, 0.0f, "held on the last key");
  ExpectNear(once.GetCameraPosition(), 10.0f, -10.0f, 5.0f, 1e-4f, "last key");

  // The cyclic flag stays at its default here, which loops: 1.1 wraps to 0.1 with one callback,
  // and the next step to 0.3 adds none.
  cAnimCamera loop;
  loop.m_EndOfAnimationCallback = &CountEnd;
  g_EndCalls = 0;
  loop.Update(0.9f);
  loop.Update(0.2f);
  EXPECT_NEAR(loop.m_fAnimationTime, 0.1f, 1e-5f);
  EXPECT_EQ(g_EndCalls, 1);
  loop.Update(0.2f);
  EXPECT_EQ(g_EndCalls, 1);
}

TEST_F(AnimCameraTest, LongStepsAndBackwardSpeedsStayInsideTheAnimation) {
  struct Case {
    const char* what;
    u8 cyclic;
    float speed;
    float step;
    float time;
    int ends;
  };
  // Time moves by speed times step. Going forward, 3.7 wraps to 0.7 when looping or stops at 1.0,
  // with a single callback however many turns were passed. Going backward, -2 * 1.2 = -2.4 wraps
  // up to 0.6 and -0.25 stops at 0, both without a callback.
  const Case cases[] = {
      {"a loop stepped past three turns", 1, 1.0f, 3.7f, 0.7f, 1},
      {"a stop stepped past three turns", 0, 1.0f, 3.7f, 1.0f, 1},
      {"a loop played backwards", 1, -1.0f, 0.25f, 0.75f, 0},
      {"a stop played backwards", 0, -1.0f, 0.25f, 0.0f, 0},
      {"a loop played backwards past a turn", 1, -2.0f, 1.2f, 0.6f, 0},
  };
  for (const Case& c : cases) {
    cAnimCamera camera;
    camera.m_bCyclic = c.cyclic;
    camera.m_fAnimationSpeed = c.speed;
    camera.m_EndOfAnimationCallback = &CountEnd;
    g_EndCalls = 0;
    camera.Update(c.step);
    EXPECT_NEAR(camera.m_fAnimationTime, c.time, 1e-4f) << c.what;
    EXPECT_EQ(g_EndCalls, c.ends) << c.what;
    // The slide's x runs from 0 to 10, so a position outside that range would mean keys were read
    // or blended beyond the ends.
    EXPECT_GE(camera.GetCameraPosition().x, 0.0f) << c.what;
    EXPECT_LE(camera.GetCameraPosition().x, 10.0f) << c.what;
  }
}

TEST_F(AnimCameraTest, OneKeyJumpsToItsEndAtOnce) {
  ASSERT_TRUE(Load(CamFile({Key(0.0, {1, -8, 3}, {1, 0, 0})}), "still"));
  for (u8 cyclic : {0, 1}) {
    cAnimCamera camera;
    camera.SelectCameraAnimation("still");
    ASSERT_EQ(camera.m_pActiveCameraData->m_uKeyCount, 1u);
    camera.m_bCyclic = cyclic;
    camera.m_EndOfAnimationCallback = &CountEnd;
    g_EndCalls = 0;
    // One key spans no time, so even a millisecond reaches the end: a loop returns to 0, a stop
    // goes to 1, and both call back once.
    camera.Update(0.001f);
    EXPECT_EQ(camera.m_fAnimationTime, cyclic ? 0.0f : 1.0f);
    EXPECT_EQ(g_EndCalls, 1);
    ExpectNear(camera.GetCameraPosition(), 1.0f, -8.0f, 3.0f, 1e-5f, "the one key");
    // With no interval between keys, a division by the span would show up here as a value that is
    // not finite.
    EXPECT_TRUE(std::isfinite(camera.GetViewMatrix().m41));
  }
}

TEST_F(AnimCameraTest, SimulationTimeRestartsOnSelectionAndThenFollowsTheMatchClock) {
  cAnimCamera camera;
  camera.m_bUseSimulationTime = 1;
  camera.m_fAnimationSpeed = 0.5f;
  FixedUpdateTask::mSimulationTime = 100.0f;
  // The first update only notes the clock, so neither the 0.3 step nor the clock's value of 100
  // moves the animation.
  camera.Update(0.3f);
  EXPECT_EQ(camera.m_fAnimationTime, 0.0f) << "restarts at its first update";
  FixedUpdateTask::mSimulationTime = 100.5f;
  // The clock advanced 0.5 and the speed is 0.5, so the time is 0.25; the step of 5.0 would have
  // run past the end.
  camera.Update(5.0f);
  EXPECT_NEAR(camera.m_fAnimationTime, 0.25f, 1e-5f) << "the frame time plays no part";
  camera.SelectCameraAnimation("slide");
  FixedUpdateTask::mSimulationTime = 101.0f;
  // Selecting again arms the restart once more; without it the clock's further 0.5 would have
  // added another 0.25.
  camera.Update(0.0f);
  EXPECT_EQ(camera.m_fAnimationTime, 0.0f);
  // The clock is a global that the fixture does not reset, so the case does it.
  FixedUpdateTask::mSimulationTime = 0.0f;
}

TEST_F(AnimCameraTest, TheOwnerMayDriveTheCameraItself) {
  cAnimCamera camera;
  // With the flag at 0, Update leaves the time alone and ManualUpdate is what advances it.
  camera.m_LetManagerDoUpdate = 0;
  camera.Update(0.5f);
  EXPECT_EQ(camera.m_fAnimationTime, 0.0f);
  camera.ManualUpdate(0.5f);
  EXPECT_NEAR(camera.m_fAnimationTime, 0.5f, 1e-6f);
}

TEST_F(AnimCameraTest, TheFocusLiesBehindTheAim) {
  cAnimCamera camera;
  camera.Update(0.0f);
  // From (0, -10, 5) to the aim at the origin is about 11.18, so the focus lies near 13.18, and
  // near 16.18 once the offset is 5. The offset is read at each update, not just when the camera
  // is made.
  const float distance = std::sqrt(10.0f * 10.0f + 5.0f * 5.0f);
  EXPECT_NEAR(DepthOfFieldManager::instance.m_fDistanceFromCamera, distance + 2.0f, 1e-4f);
  dofBehindTarget = 5.0f;
  camera.Update(0.0f);
  EXPECT_NEAR(DepthOfFieldManager::instance.m_fDistanceFromCamera, distance + 5.0f, 1e-4f);
}

// ---- the list of animations ---------------------------------------------------------

TEST_F(AnimCameraTest, TwoLoadsOfOneNameKeepBothAndTheNewestIsSelectedAndFreed) {
  ASSERT_TRUE(Load(CamFile({Key(0.0, {0, -5, 2}, {0, 0, 0}), Key(2.0, {0, -6, 2}, {0, 0, 0})}), "pause"));
  // The names differ only in case, and the lengths tell the two apart: one second gives 31 keys,
  // two seconds give 61.
  ASSERT_TRUE(Load(CamFile({Key(0.0, {3, -5, 2}, {0, 0, 0}), Key(1.0, {3, -6, 2}, {0, 0, 0})}), "Pause"));
  cAnimCamera camera;
  camera.SelectCameraAnimation("PAUSE");
  ASSERT_NE(camera.m_pActiveCameraData, nullptr);
  EXPECT_EQ(camera.m_pActiveCameraData->m_uKeyCount, 31u) << "the newest";
  cAnimCamera::FreeCameraAnimation("pause");
  EXPECT_EQ(camera.m_pActiveCameraData, nullptr) << "a camera never keeps freed keys";
  // An update with no animation selected has to be tolerated, since freeing can leave a camera in
  // that state.
  camera.Update(0.1f);
  EXPECT_TRUE(cAnimCamera::CameraAnimationExists("pause"));
  camera.SelectCameraAnimation("pause");
  ASSERT_NE(camera.m_pActiveCameraData, nullptr);
  EXPECT_EQ(camera.m_pActiveCameraData->m_uKeyCount, 61u) << "the older one";
  cAnimCamera::FreeCameraAnimation("pause");
  EXPECT_FALSE(cAnimCamera::CameraAnimationExists("pause"));
  EXPECT_TRUE(cAnimCamera::CameraAnimationExists("slide"));
}

TEST_F(AnimCameraTest, AnUnknownNameRestartsTheCurrentAnimation) {
  cAnimCamera camera;
  camera.Update(0.6f);
  camera.SelectCameraAnimation("no such camera");
  EXPECT_EQ(camera.m_fAnimationTime, 0.0f);
  // The position is back at the first key without another Update, so the selection itself rebuilds
  // the view.
  ExpectNear(camera.GetCameraPosition(), 0.0f, -10.0f, 5.0f, 1e-4f, "rebuilt at once");
  camera.UnselectCameraAnimation();
  // With nothing selected there is no animation to fall back on, so the unknown name leaves the
  // pointer null.
  camera.SelectCameraAnimation("no such camera");
  camera.Update(0.1f);
  EXPECT_EQ(camera.m_pActiveCameraData, nullptr);
}

TEST_F(AnimCameraTest, ANewCameraPlaysTheMostRecentAnimation) {
  ASSERT_TRUE(Load(CamFile({Key(0.0, {7, -5, 2}, {0, 0, 0})}), "latest"));
  cAnimCamera camera;
  camera.Update(0.0f);
  ExpectNear(camera.GetCameraPosition(), 7.0f, -5.0f, 2.0f, 1e-5f, "latest");
}

// ---- refused files ------------------------------------------------------------------

TEST_F(AnimCameraTest, DamagedFilesAreRefusedWithNothingAdded) {
  using namespace tools::cam;
  const auto count = [](std::uint32_t n) { return cameratest::RawChunk{CAM_CHUNK_KEY_COUNT, U32s({n})}; };
  const auto floats = [](std::uint32_t id, std::size_t n) { return cameratest::RawChunk{id, Floats(n, 1.0f)}; };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    const char* reason;
  };
  // Dropping three bytes from the last chunk leaves its header claiming more data than the file
  // holds.
  std::vector<std::uint8_t> cut = RawCamFile({count(2), floats(CAM_CHUNK_FIELDS_OF_VIEW, 2)});
  cut.resize(cut.size() - 3);
  std::vector<std::uint8_t> header = RawCamFile({count(2)});
  header.insert(header.end(), {0, 1, 0x55});
  // Three stray bytes are too few for a chunk header. The outer size, at offset 4 and not counting
  // its own 8-byte header, is rewritten to cover them, so the loader meets them as the start of
  // another chunk.
  tools::chunk::SetU32(header, 4, static_cast<std::uint32_t>(header.size() - 8));
  // Two positions need 2 * 3 * 4 = 24 bytes and five floats give 20; three rotations need 48 and
  // eleven floats give 44. The count 0x40000000 times 4 is 2^32, which wraps to 0 in 32 bits, so a
  // size check done that way would let it through.
  const Case cases[] = {
      {"count 0", RawCamFile({count(0)}), "the key count is 0"},
      {"no count", RawCamFile({floats(0x1550A, 4)}), "no key count"},
      {"values before the count", RawCamFile({floats(CAM_CHUNK_FIELDS_OF_VIEW, 2), count(2)}), "before the key count"},
      {"a second count", RawCamFile({count(2), count(2)}), "a second key count"},
      {"positions short of the count", RawCamFile({count(2), floats(CAM_CHUNK_CAMERA_POSITIONS, 5)}),
       "camera positions hold 20 bytes"},
      {"rotations short of the count", RawCamFile({count(3), floats(CAM_CHUNK_ROTATIONS, 11)}), "rotations hold"},
      {"a count beyond the file", RawCamFile({count(0x40000000u)}), "more than the file can hold"},
      {"a cut-off count", RawCamFile({{CAM_CHUNK_KEY_COUNT, {0, 0}}}), "cut off"},
      {"a chunk past the end", cut, "its chunk claims"},
      {"a header cut off", header, "header is cut off"},
      {"four bytes", {0x80, 0x01, 0x55, 0x01}, "hold no chunk"},
  };
  for (const Case& c : cases) {
    // Starts true, so the expectation below can pass only through the value Load returns.
    bool loaded = true;
    const std::string report = Reported([&] { loaded = Load(c.file, "damaged"); });
    EXPECT_FALSE(loaded) << c.what;
    EXPECT_NE(report.find(c.reason), std::string::npos) << c.what << ": " << report;
    EXPECT_FALSE(cAnimCamera::CameraAnimationExists("damaged")) << c.what;
  }
}

TEST_F(AnimCameraTest, OtherChunksArePassedOverAndAlignmentBitsIgnored) {
  using namespace tools::cam;
  std::vector<std::uint8_t> rotation;
  for (float v : {0.0f, 0.0f, 0.0f, 1.0f}) tools::chunk::PutF32(rotation, v);
  // The chunks with other ids carry 9s or nothing, so a 9 in the result would mean one was taken
  // for key data. The field of view chunk has an extra high bit in its id, which must be masked
  // off before the ids are compared.
  const std::vector<std::uint8_t> file =
      RawCamFile({{0x1550Au, Floats(3, 9.0f)},
                  {CAM_CHUNK_KEY_COUNT, U32s({1})},
                  {0x1550Bu, Floats(1, 9.0f)},
                  {0x02000000u | CAM_CHUNK_FIELDS_OF_VIEW, Floats(1, 33.0f)},
                  {CAM_CHUNK_ROTATIONS, rotation},
                  {0x1550Du, {}},
                  {0x1550Eu, Floats(2, 9.0f)}});
  ASSERT_TRUE(Load(file, "sparse"));
  cAnimCamera camera;
  camera.SelectCameraAnimation("sparse");
  camera.Update(0.0f);
  EXPECT_EQ(camera.GetFOV(), 33.0f);
  ExpectNear(camera.GetCameraPosition(), 0.0f, 0.0f, 0.0f, 0.0f, "positions absent: zero");
}

TEST_F(AnimCameraTest, CutSceneChunksLoadFromTheirRun) {
  const std::vector<std::uint8_t> file = CamFile({Key(0.0, {4, -4, 4}, {0, 0, 0})});
  // tzChunk is laid over the bytes through a non-const pointer, so the case works on a writable
  // copy that outlives the load.
  std::vector<std::uint8_t> copy(file);
  tzChunk* outer = reinterpret_cast<tzChunk*>(copy.data());
  // The run is given as its first chunk and the end just past its last, here the children of the
  // outer chunk, with no outer header passed.
  ASSERT_TRUE(cAnimCamera::LoadCameraAnimation(outer->GetFirstChild(), outer->GetNext(), "nis"));
  cAnimCamera camera;
  camera.SelectCameraAnimation("nis");
  camera.Update(0.0f);
  ExpectNear(camera.GetCameraPosition(), 4.0f, -4.0f, 4.0f, 1e-5f, "from the run");
}

}  // namespace
