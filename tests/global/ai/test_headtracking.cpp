// Head tracking: the targets toward the object (followed within the
// constraint or above the always-look height, limited to the spin limit,
// kept on their side while the object passes behind), the spring, and the
// head matrix the drawing applies.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/global/src/math/scalar.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "global/src/ai/headtracking.h"
#include "tests/support/sanim_test_files.h"

namespace {

tzVector3 HeadVec(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }

constexpr u16 kConstraint = 0x3000;   // looked at within this spin
constexpr s32 kSpinMax = 0x2000;      // the head's limit; margin 3 * 0x1000 / 4 = 0xC00
constexpr f32 kSmooth = 0.25f;
constexpr f32 kHeadTick = 0.02f;

class HeadTrackTest : public testing::Test {
protected:
  // The head at `at`, unturned.
  static tzMatrix4 Head(const tzVector3& at) {
    tzMatrix4 m;
    m.SetIdentity();
    m.SetTranslation(at);
    return m;
  }
  void Look(const tzVector3& ooi, const tzVector3& head, f32 dt = kHeadTick) {
    track.m_v3OOI = ooi;
    track.Update(Head(head), dt, kConstraint, kSpinMax, kSmooth);
  }
  cHeadTrack track;
};

TEST_F(HeadTrackTest, StartsTrackingAtRest) {
  EXPECT_TRUE(track.m_bTrackOOI);
  EXPECT_EQ(track.m_fHeadSpin, 0.0f);
  EXPECT_EQ(track.m_fDesiredHeadSpin, 0.0f);
  EXPECT_EQ(track.m_m4HeadMatrix.m11, 1.0f);
  EXPECT_EQ(track.m_m4HeadMatrix.m41, 0.0f);
}

TEST_F(HeadTrackTest, TargetsFollowTheObjectWithinTheConstraint) {
  // Spin is the angle from the head's y toward its z; tilt takes half of
  // 0x4000 - acos(-x).
  const tzVector3 head = HeadVec(2.0f, 3.0f, 1.7f);
  Look(HeadVec(2.0f, 3.0f + 5.0f, 1.7f + 1.0f), head);
  const s32 spin = static_cast<s16>(tzRadiansToAngle(std::atan2(1.0f, 5.0f)));
  EXPECT_NEAR(track.m_fDesiredHeadSpin, static_cast<f32>(spin), 1.0f);
  EXPECT_EQ(track.m_fDesiredHeadTilt, 0.0f);
  Look(HeadVec(2.0f + 1.0f, 3.0f + 1.0f, 1.7f), head);
  EXPECT_EQ(track.m_fDesiredHeadSpin, 0.0f);
  EXPECT_NEAR(track.m_fDesiredHeadTilt, -0x1000, 1.0f);
  // Beyond the limit but within the constraint: the limit.
  Look(HeadVec(2.0f, 3.0f + 1.0f, 1.7f + 1.5f), head);
  EXPECT_EQ(track.m_fDesiredHeadSpin, static_cast<f32>(kSpinMax));
  track.m_bTrackOOI = false;
  Look(HeadVec(2.0f, 3.0f + 1.0f, 1.7f + 1.5f), head);
  EXPECT_EQ(track.m_fDesiredHeadSpin, 0.0f);
}

TEST_F(HeadTrackTest, BehindAtGroundHeightTheHeadTurnsBackAboveThreeItFollowsToTheLimit) {
  const tzVector3 head = HeadVec(0.0f, 0.0f, 1.7f);
  Look(HeadVec(0.0f, 5.0f, 2.5f), head);   // in front, turned 0x0A00 or so
  ASSERT_GT(track.m_fDesiredHeadSpin, 0.0f);
  for (int i = 0; i < 50; ++i) Look(HeadVec(0.0f, 5.0f, 2.5f), head);
  const f32 turned = track.m_fHeadSpin;
  ASSERT_GT(turned, 100.0f);

  Look(HeadVec(0.5f, -5.0f, 0.0f), head);   // behind, on the ground
  EXPECT_EQ(track.m_fDesiredHeadSpin, 0.0f);
  EXPECT_EQ(track.m_fDesiredHeadTilt, 0.0f);
  for (int i = 0; i < 200; ++i) Look(HeadVec(0.5f, -5.0f, 0.0f), head);
  EXPECT_LT(std::fabs(track.m_fHeadSpin), 1.0f);

  Look(HeadVec(0.5f, -5.0f, 3.2f), head);   // the same, above 3
  EXPECT_EQ(track.m_fDesiredHeadSpin, static_cast<f32>(kSpinMax));
}

TEST_F(HeadTrackTest, PassingBehindKeepsItsSideToLimitPlusMargin) {
  // The head above the objects, so that all of them are above 3 and followed.
  const tzVector3 head = HeadVec(0.0f, 0.0f, 5.0f);
  Look(HeadVec(0.0f, 5.0f, 3.5f), head);
  EXPECT_GT(track.m_fDesiredHeadSpin, -kSpinMax);
  EXPECT_LT(track.m_fDesiredHeadSpin, 0.0f);
  Look(HeadVec(0.0f, -5.0f, 3.5f), head);   // behind, low side
  EXPECT_EQ(track.m_fDesiredHeadSpin, -kSpinMax);
  Look(HeadVec(0.0f, -5.0f, 6.5f), head);   // round behind to the high side, far beyond the margin
  EXPECT_EQ(track.m_fDesiredHeadSpin, -kSpinMax);
  // Just beyond limit + margin (0x2C00) on the new side: still held.
  const f32 beyond = 0x2C80 * 9.5873799e-05f;
  Look(HeadVec(0.0f, std::cos(beyond), 5.0f + std::sin(beyond)), head);
  EXPECT_EQ(track.m_fDesiredHeadSpin, -kSpinMax);
  // Within it: the head swings to the new side's limit.
  const f32 within = 0x2B00 * 9.5873799e-05f;
  Look(HeadVec(0.0f, std::cos(within), 5.0f + std::sin(within)), head);
  EXPECT_EQ(track.m_fDesiredHeadSpin, kSpinMax);
}

TEST_F(HeadTrackTest, TheSpringEasesCriticallyAndStandsStillWithoutTime) {
  const tzVector3 head = HeadVec(0.0f, 0.0f, 1.7f);
  Look(HeadVec(0.0f, 5.0f, 2.5f), head, 0.0f);
  EXPECT_GT(track.m_fDesiredHeadSpin, 0.0f);
  EXPECT_EQ(track.m_fHeadSpin, 0.0f);
  EXPECT_EQ(track.m_fHeadSpinSeekVel, 0.0f);

  const f32 target = track.m_fDesiredHeadSpin;
  Look(HeadVec(0.0f, 5.0f, 2.5f), head);
  const f32 omega = 2.0f / kSmooth, x = omega * kHeadTick;
  const f32 e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  EXPECT_NEAR(track.m_fHeadSpin, target * (1.0f - (1.0f + x) * e), 1e-3f);
  EXPECT_NEAR(track.m_fHeadSpinSeekVel, omega * target * x * e, 1e-3f);
  // It closes in without passing the target.
  f32 last = track.m_fHeadSpin;
  for (int i = 0; i < 100; ++i) {
    Look(HeadVec(0.0f, 5.0f, 2.5f), head);
    EXPECT_GE(track.m_fHeadSpin, last);
    EXPECT_LE(track.m_fHeadSpin, target + 1e-3f);
    last = track.m_fHeadSpin;
  }
  EXPECT_NEAR(track.m_fHeadSpin, target, 1.0f);
}

TEST(HeadTrackMatrixTest, TiltAboutZAfterSpinAboutXBeforeTheNode) {
  sanimtest::LoadedFile file(sanimtest::SkeletonBytes(sanimtest::MakeSkeleton({{"bip01", ""}, {"bip01 head", "bip01"}})));
  std::unique_ptr<cSHierarchy> skeleton(cSHierarchy::Initialize(file.TopChunk(0)));
  ASSERT_NE(skeleton, nullptr);
  cPoseAccumulator pose(skeleton.get(), false, true);
  tzMatrix4& node = pose.GetNodeMatrix(1);
  node.SetIdentity();
  node.SetTranslation(HeadVec(1.0f, 2.0f, 3.0f));
  CalcHeadTrackMatrix(0x4000, 0x4000, pose, 1);
  // rotZ(90) x rotX(90): x -> y -> z, y -> -x, z -> -y... rows of the product.
  tzMatrix4 z, x, expected;
  tzMakeRotationMatrixZ(z, 0x4000 * 9.5873799e-05f);
  tzMakeRotationMatrixX(x, 0x4000 * 9.5873799e-05f);
  tzMultMatrices(expected, z, x);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(node.e[i], expected.e[i], 1e-5f) << i;
  EXPECT_NEAR(node.m41, 1.0f, 1e-6f);
  EXPECT_NEAR(node.m42, 2.0f, 1e-6f);
  EXPECT_NEAR(node.m43, 3.0f, 1e-6f);
  // The other order gives another matrix.
  tzMatrix4 other;
  tzMultMatrices(other, x, z);
  bool differs = false;
  for (int i = 0; i < 12; ++i) differs |= std::fabs(other.e[i] - expected.e[i]) > 0.5f;
  EXPECT_TRUE(differs);
}

}  // namespace
