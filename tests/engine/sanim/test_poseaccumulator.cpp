// The pose accumulator: running weighted blends against hand-computed means,
// the dropped small weights, the mirror rules, the matrix build (identity
// nodes, z-angle merging, parent scale, hooks, previous matrices) and copies.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "tests/support/sanim_test_files.h"

namespace {

using sanimtest::kEps;
using sanimtest::LoadedFile;
namespace ts = tools::sanim;

// The mirrored-arms skeleton with the root resting at (0, 0, 1) and the left
// arm keeping its bone length.
ts::Skeleton RaisedSkeleton() {
  ts::Skeleton s = sanimtest::MirroredArmsSkeleton();
  s.joints[0].offset[2] = 1.0f;
  s.joints[3].preserveBoneLength = true;
  return s;
}

class PoseAccumulatorTest : public testing::Test {
protected:
  void SetUp() override {
    m_File = std::make_unique<LoadedFile>(sanimtest::SkeletonBytes(RaisedSkeleton()));
    m_Skeleton.reset(cSHierarchy::Initialize(m_File->TopChunk(0)));
    ASSERT_NE(m_Skeleton, nullptr);
    m_Identity.SetIdentity();
  }

  std::unique_ptr<LoadedFile> m_File;
  std::unique_ptr<cSHierarchy> m_Skeleton;
  tzMatrix4 m_Identity;
};

tzVector3 V(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }
tzQuaternion Q(f32 x, f32 y, f32 z, f32 w) { return tzQuaternion{{{x, y, z, w}}}; }

// ---- running weighted means -----------------------------------------------------------

struct VectorBlendCase {
  const char* name;
  std::vector<std::pair<f32, f32>> blends;   // (value, weight)
  f32 expected;
  f32 expectedWeight;
};

TEST_F(PoseAccumulatorTest, TranslationAndScaleEndAtTheWeightedMean) {
  const VectorBlendCase cases[] = {
      {"one value", {{3.0f, 1.0f}}, 3.0f, 1.0f},
      {"quarter and three quarters", {{2.0f, 0.25f}, {6.0f, 0.75f}}, 5.0f, 1.0f},
      {"unnormalised weights", {{1.0f, 1.0f}, {2.0f, 1.0f}, {6.0f, 2.0f}}, 3.75f, 4.0f},
      {"a weight below 0.001 is dropped", {{4.0f, 0.5f}, {100.0f, 0.0009f}}, 4.0f, 0.5f},
      {"a negative weight below 0.001 is dropped", {{4.0f, 0.5f}, {100.0f, -0.0009f}}, 4.0f, 0.5f},
      {"a weight of exactly 0.001 counts", {{0.0f, 0.999f}, {1000.0f, 0.001f}}, 1.0f, 1.0f},
  };
  for (const VectorBlendCase& c : cases) {
    SCOPED_TRACE(c.name);
    cPoseAccumulator accum(m_Skeleton.get(), false, true);
    accum.InitAccumulators();
    for (const auto& [value, weight] : c.blends) {
      accum.BlendTrans(1, V(value, 2.0f * value, 0.0f), weight, false);
      accum.BlendScale(1, V(value, value, value), weight, false);
    }
    EXPECT_NEAR(accum.GetTransAccum(1).t.x, c.expected, 1e-4f);
    EXPECT_NEAR(accum.GetTransAccum(1).t.y, 2.0f * c.expected, 2e-4f);
    EXPECT_NEAR(accum.GetTransAccum(1).fAccumulatedWeight, c.expectedWeight, kEps);
    EXPECT_NEAR(accum.GetScaleAccum(1).s.z, c.expected, 1e-4f);
    EXPECT_EQ(accum.GetTransAccum(1).bIdentity, 0);
  }
}

struct AngleBlendCase {
  const char* name;
  std::vector<std::pair<u16, f32>> blends;
  u16 expected;
};

TEST_F(PoseAccumulatorTest, AnglesAboutZBlendTheShortWayRound) {
  const AngleBlendCase cases[] = {
      {"halfway", {{0x1000, 1.0f}, {0x3000, 1.0f}}, 0x2000},
      {"across zero", {{0xF000, 1.0f}, {0x1000, 1.0f}}, 0x0000},
      {"three quarters", {{0x0100, 0.25f}, {0x0500, 0.75f}}, 0x0400},
      // 0x0001 + trunc(0x0002 * 1/3) = 0x0001: truncated toward zero.
      {"truncated", {{0x0001, 2.0f}, {0x0003, 1.0f}}, 0x0001},
      {"dropped", {{0x0200, 1.0f}, {0x8000, 0.0005f}}, 0x0200},
  };
  for (const AngleBlendCase& c : cases) {
    SCOPED_TRACE(c.name);
    cPoseAccumulator accum(m_Skeleton.get(), false, true);
    accum.InitAccumulators();
    for (const auto& [angle, weight] : c.blends) accum.BlendRotAroundZ(0, angle, weight);
    EXPECT_EQ(accum.GetRotAccum(0).rotAroundZ, c.expected);
    EXPECT_EQ(accum.GetRotAccum(0).bIdentity, 0);
  }
}

TEST_F(PoseAccumulatorTest, EqualQuaternionWeightsMeetHalfway) {
  for (bool nlerp : {true, false}) {
    SCOPED_TRACE(nlerp ? "nlerp" : "slerp");
    cPoseAccumulator accum(m_Skeleton.get(), false, nlerp);
    accum.InitAccumulators();
    const f32 h = std::sqrt(0.5f);
    accum.BlendRot(2, Q(0, 0, 0, 1), 1.0f, false);
    accum.BlendRot(2, Q(0, 0, h, h), 1.0f, false);   // a quarter turn about z
    const tzQuaternion& q = accum.GetRotAccum(2).q;
    EXPECT_NEAR(q.z, std::sin(3.14159265f / 8.0f), 1e-4f);
    EXPECT_NEAR(q.w, std::cos(3.14159265f / 8.0f), 1e-4f);
    EXPECT_FLOAT_EQ(accum.GetRotAccum(2).quatAccumulatedWeight, 2.0f);
  }
}

TEST_F(PoseAccumulatorTest, AFirstRotationRepeatedOverPosesEndsAsInAFreshAccumulator) {
  // One accumulator posed again and again: a node's first rotation of each
  // pose (repeated, changed, mirrored, zero, the identity, after an identity
  // blend) must leave it bit for bit where a new accumulator's would.
  struct Step {
    tzQuaternion q;
    f32 w;
    bool mirror;
    f32 identityFirst;   // an identity blend before it, of this weight (0: none)
  };
  const f32 h = std::sqrt(0.5f);
  const Step steps[] = {
      {Q(0.1f, 0.2f, 0.3f, 0.9f), 1.0f, false, 0.0f}, {Q(0.1f, 0.2f, 0.3f, 0.9f), 0.4f, false, 0.0f},
      {Q(0.1f, 0.2f, 0.3f, 0.9f), 1.0f, true, 0.0f},  {Q(0, 0, h, h), 1.0f, false, 0.0f},
      {Q(0, 0, 0, 0), 1.0f, false, 0.0f},              {Q(0, 0, 0, 0), 1.0f, false, 0.0f},
      {Q(0, 0, 0, 1), 1.0f, false, 0.0f},              {Q(0, 0, h, h), 1.0f, false, 0.0f},
      {Q(0, 0, h, h), 1.0f, false, 0.5f},              {Q(0, 0, -h, -h), 0.7f, false, 0.0f},
  };
  cPoseAccumulator kept(m_Skeleton.get(), false, true);
  testing::internal::CaptureStderr();
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const Step& step = steps[i];
    cPoseAccumulator fresh(m_Skeleton.get(), false, true);
    for (cPoseAccumulator* accum : {&kept, &fresh}) {
      accum->InitAccumulators();
      if (step.identityFirst != 0.0f) accum->BlendRotIdentity(1, step.identityFirst);
      accum->BlendRot(1, step.q, step.w, step.mirror);
    }
    const tzQuaternion& a = kept.GetRotAccum(1).q;
    const tzQuaternion& b = fresh.GetRotAccum(1).q;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(std::bit_cast<u32>(a.e[k]), std::bit_cast<u32>(b.e[k])) << k;
  }
  // Each zero rotation is refused with a report, in both accumulators.
  const std::string reports = testing::internal::GetCapturedStderr();
  size_t refusals = 0;
  for (size_t at = reports.find("zero quaternion refused"); at != std::string::npos;
       at = reports.find("zero quaternion refused", at + 1))
    ++refusals;
  EXPECT_EQ(refusals, 4u) << reports;
}

TEST_F(PoseAccumulatorTest, ARotationBuiltAgainGivesTheMatricesOfAFreshAccumulator) {
  // One accumulator built again and again with node 1 turned the same way,
  // then another, then back, then mirrored: every node matrix bit for bit as
  // a new accumulator builds it.
  const f32 h = std::sqrt(0.5f);
  const tzQuaternion turns[] = {Q(0.1f, 0.2f, 0.3f, 0.9f), Q(0.1f, 0.2f, 0.3f, 0.9f), Q(0, 0, h, h),
                                Q(0.1f, 0.2f, 0.3f, 0.9f), Q(0.1f, 0.2f, 0.3f, 0.9f)};
  cPoseAccumulator kept(m_Skeleton.get(), false, true);
  for (size_t i = 0; i < std::size(turns); ++i) {
    SCOPED_TRACE(i);
    cPoseAccumulator fresh(m_Skeleton.get(), false, true);
    for (cPoseAccumulator* accum : {&kept, &fresh}) {
      accum->InitAccumulators();
      accum->BlendRot(1, turns[i], 1.0f, i == 4);
      accum->BlendRot(2, turns[i], 0.5f, false);
      accum->BuildNodeMatrices(m_Identity);
    }
    for (int node = 0; node < kept.GetNumNodes(); ++node) {
      for (int k = 0; k < 16; ++k)
        EXPECT_EQ(std::bit_cast<u32>(kept.GetNodeMatrix(node).e[k]), std::bit_cast<u32>(fresh.GetNodeMatrix(node).e[k]))
            << "node " << node << " element " << k;
    }
  }
}

TEST_F(PoseAccumulatorTest, IdentityBlendsAddWeightAndPullTowardIdentity) {
  cPoseAccumulator accum(m_Skeleton.get(), false, true);
  accum.InitAccumulators();
  // Only identities: the weight grows, the flag stays and the value is the identity.
  accum.BlendTransIdentity(1, 0.5f);
  accum.BlendRotIdentity(1, 0.5f);
  accum.BlendScaleIdentity(1, 0.5f);
  EXPECT_EQ(accum.GetTransAccum(1).bIdentity, 1);
  EXPECT_EQ(accum.GetRotAccum(1).bIdentity, 1);
  EXPECT_FLOAT_EQ(accum.GetTransAccum(1).fAccumulatedWeight, 0.5f);
  EXPECT_FLOAT_EQ(accum.GetRotAccum(1).quatAccumulatedWeight, 0.5f);
  // A value, then an identity of equal weight: halfway back to it.
  accum.BlendTrans(2, V(4, 0, 0), 1.0f, false);
  accum.BlendTransIdentity(2, 1.0f);
  accum.BlendScale(2, V(3, 3, 3), 1.0f, false);
  accum.BlendScaleIdentity(2, 1.0f);
  EXPECT_FLOAT_EQ(accum.GetTransAccum(2).t.x, 2.0f);
  EXPECT_FLOAT_EQ(accum.GetScaleAccum(2).s.x, 2.0f);
}

// ---- mirroring --------------------------------------------------------------------------

TEST_F(PoseAccumulatorTest, MirroringFollowsThePelvisAndSpineRules) {
  struct Case {
    int node;
    tzVector3 trans;
    tzQuaternion rot;
  };
  // q = (-0.5, 0.5, -0.5, 0.5): every mirrored form keeps w > 0, so the
  // blend from the identity lands on it exactly.
  const Case cases[] = {
      {0, V(1, -2, 3), Q(0.5f, 0.5f, 0.5f, 0.5f)},     // below the pelvis: (-x, y, -z, w)
      {1, V(1, -2, 3), Q(-0.5f, -0.5f, 0.5f, 0.5f)},   // pelvis: (-w, z, y, -x)
      {2, V(1, -2, 3), Q(-0.5f, -0.5f, 0.5f, 0.5f)},   // spine: (-w, z, y, -x)
      {4, V(1, 2, -3), Q(0.5f, -0.5f, -0.5f, 0.5f)},   // a limb: (-x, -y, z, w), z of trans
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    cPoseAccumulator accum(m_Skeleton.get(), false, true);
    accum.InitAccumulators();
    accum.BlendTrans(c.node, V(1, 2, 3), 1.0f, true);
    accum.BlendRot(c.node, Q(-0.5f, 0.5f, -0.5f, 0.5f), 1.0f, true);
    accum.BlendScale(c.node, V(1, 2, 3), 1.0f, true);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(accum.GetTransAccum(c.node).t.e[k], c.trans.e[k]);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(accum.GetRotAccum(c.node).q.e[k], c.rot.e[k], kEps);
    EXPECT_FLOAT_EQ(accum.GetScaleAccum(c.node).s.y, 2.0f);   // scales are never mirrored
  }
}

// ---- construction and the rest offset -----------------------------------------------------

TEST_F(PoseAccumulatorTest, BoneLengthNodesKeepTheirRestOffset) {
  cPoseAccumulator accum(m_Skeleton.get(), false, true);
  EXPECT_EQ(accum.GetNumNodes(), 5);
  EXPECT_FLOAT_EQ(accum.GetTransAccum(3).t.x, 0.5f);
  EXPECT_FLOAT_EQ(accum.GetTransAccum(3).fAccumulatedWeight, 1.0f);
  EXPECT_EQ(accum.GetTransAccum(3).bIdentity, 0);
  accum.BlendTrans(1, V(9, 9, 9), 1.0f, false);
  accum.InitAccumulators();
  EXPECT_FLOAT_EQ(accum.GetTransAccum(3).t.x, 0.5f);
  EXPECT_EQ(accum.GetTransAccum(3).bIdentity, 0);
  EXPECT_EQ(accum.GetTransAccum(1).bIdentity, 1);
  EXPECT_FLOAT_EQ(accum.GetTransAccum(1).t.x, 0.0f);
  EXPECT_FLOAT_EQ(accum.GetScaleAccum(1).s.x, 1.0f);
}

TEST_F(PoseAccumulatorTest, MorphWeightsAddUpAndAChannelPastEightIsRefused) {
  cPoseAccumulator accum(m_Skeleton.get(), false, true);
  accum.AddMorphWeight(7, 0.25f);
  accum.AddMorphWeight(7, 0.5f);
  EXPECT_FLOAT_EQ(accum.GetMorphWeight(7), 0.75f);
  const std::string report = sanimtest::Reported([&] { accum.AddMorphWeight(8, 1.0f); });
  EXPECT_NE(report.find("morph channel 8 refused"), std::string::npos) << report;
  accum.InitAccumulators();
  EXPECT_FLOAT_EQ(accum.GetMorphWeight(7), 0.0f);
}

// ---- the matrix build -------------------------------------------------------------------

TEST_F(PoseAccumulatorTest, IdentityOnlyNodesBuildIdentityWithoutTranslation) {
  cPoseAccumulator accum(m_Skeleton.get(), false, true);
  accum.InitAccumulators();
  for (int i = 0; i < 5; ++i) {
    accum.BlendRotIdentity(i, 1.0f);
    // Animations never blend the translation of a bone-length joint (3).
    if (i != 3) accum.BlendTransIdentity(i, 1.0f);
  }
  accum.BuildNodeMatrices(m_Identity);
  for (int e = 0; e < 16; ++e) EXPECT_FLOAT_EQ(accum.GetNodeMatrix(1).e[e], m_Identity.e[e]) << e;
  // The bone-length joint still takes its rest offset.
  EXPECT_FLOAT_EQ(accum.GetNodeMatrix(3).m41, 0.5f);
}

TEST_F(PoseAccumulatorTest, ZAnglesStandAloneOrMergeWithTheQuaternion) {
  cPoseAccumulator accum(m_Skeleton.get(), false, true);
  accum.InitAccumulators();
  accum.BlendRotAroundZ(0, 0x4000, 1.0f);            // a quarter turn, no quaternion
  accum.BlendRot(1, Q(0, 0, 0, 1), 1.0f, false);     // no turn ...
  accum.BlendRotAroundZ(1, 0x4000, 1.0f);            // ... merged with a quarter turn
  accum.BuildNodeMatrices(m_Identity);
  const tzMatrix4& root = accum.GetNodeMatrix(0);
  EXPECT_NEAR(root.m11, 0.0f, kEps);
  EXPECT_NEAR(root.m12, 1.0f, kEps);
  EXPECT_NEAR(root.m21, -1.0f, kEps);
  // Pelvis: an eighth of a turn relative to the root, three eighths in all.
  const f32 c = std::cos(3.0f * 3.14159265f / 4.0f);
  EXPECT_NEAR(accum.GetNodeMatrix(1).m11, c, 1e-4f);
  const f32 h = std::sin(3.14159265f / 8.0f);
  EXPECT_NEAR(accum.GetRotAccum(1).q.z, h, 1e-4f);   // the merge is kept
}

TEST_F(PoseAccumulatorTest, ParentScaleReachesChildrenThroughTranslationsOnly) {
  cPoseAccumulator accum(m_Skeleton.get(), false, true);
  accum.InitAccumulators();
  accum.BlendTrans(0, V(1, 0, 0), 1.0f, false);
  accum.BlendScale(0, V(2, 2, 2), 1.0f, false);
  accum.BlendTrans(1, V(0, 1, 0), 1.0f, false);
  tzMatrix4 world;
  world.SetIdentity();
  world.m43 = 10.0f;
  accum.BuildNodeMatrices(world);
  const tzMatrix4& root = accum.GetNodeMatrix(0);
  EXPECT_FLOAT_EQ(root.m11, 2.0f);
  EXPECT_FLOAT_EQ(root.m41, 1.0f);
  EXPECT_FLOAT_EQ(root.m43, 10.0f);
  const tzMatrix4& pelvis = accum.GetNodeMatrix(1);
  EXPECT_FLOAT_EQ(pelvis.m11, 1.0f);   // not scaled itself
  EXPECT_FLOAT_EQ(pelvis.m41, 1.0f);
  EXPECT_FLOAT_EQ(pelvis.m42, 2.0f);   // its offset doubled by the root's scale
  EXPECT_FLOAT_EQ(pelvis.m43, 10.0f);
  // The arms hang from the spine, not from the pelvis's sibling chain.
  EXPECT_FLOAT_EQ(accum.GetNodeMatrix(4).m42, 2.0f);
}

struct HookCall {
  std::uintptr_t p1, p2;
  unsigned node;
  int parent;
};

std::vector<HookCall> g_HookCalls;

void RecordingHook(std::uintptr_t p1, std::uintptr_t p2, cPoseAccumulator* accum, unsigned node, int parent) {
  g_HookCalls.push_back({p1, p2, node, parent});
  accum->GetNodeMatrix(int(node)).m42 = 5.0f;
}

TEST_F(PoseAccumulatorTest, HooksRunWithTheirParentAndMayChangeTheMatrix) {
  cPoseAccumulator accum(m_Skeleton.get(), false, true);
  accum.InitAccumulators();
  g_HookCalls.clear();
  accum.SetBuildNodeMatrixCallback(0, RecordingHook, 1, 2);
  accum.SetBuildNodeMatrixCallback(2, RecordingHook, 3, 4);
  accum.SetBuildNodeMatrixCallback(4, RecordingHook, 5, 6);
  accum.SetBuildNodeMatrixCallback(4, nullptr, 0, 0);
  accum.BuildNodeMatrices(m_Identity);
  ASSERT_EQ(g_HookCalls.size(), 2u);
  EXPECT_EQ(g_HookCalls[0].node, 0u);
  EXPECT_EQ(g_HookCalls[0].parent, -1);
  EXPECT_EQ(g_HookCalls[0].p1, 1u);
  EXPECT_EQ(g_HookCalls[1].node, 2u);
  EXPECT_EQ(g_HookCalls[1].parent, 1);
  EXPECT_EQ(g_HookCalls[1].p2, 4u);
  // Node 1 was built on the changed root; node 3 on the changed spine.
  EXPECT_FLOAT_EQ(accum.GetNodeMatrix(1).m42, 5.0f);
  EXPECT_FLOAT_EQ(accum.GetNodeMatrix(3).m42, 5.0f);
}

TEST_F(PoseAccumulatorTest, PreviousMatricesHoldTheBuildBefore) {
  cPoseAccumulator keeping(m_Skeleton.get(), true, true);
  cPoseAccumulator plain(m_Skeleton.get(), false, true);
  for (f32 x : {1.0f, 2.0f}) {
    for (cPoseAccumulator* a : {&keeping, &plain}) {
      a->InitAccumulators();
      a->BlendTrans(0, V(x, 0, 0), 1.0f, false);
      a->BuildNodeMatrices(m_Identity);
    }
  }
  EXPECT_FLOAT_EQ(keeping.GetNodeMatrix(0).m41, 2.0f);
  ASSERT_EQ(keeping.GetPrevNodeMatrices().size(), 6);
  EXPECT_FLOAT_EQ(keeping.GetPrevNodeMatrices()[0].m41, 1.0f);
  EXPECT_TRUE(plain.GetPrevNodeMatrices().empty());
  EXPECT_FLOAT_EQ(plain.GetNodeMatrix(0).m41, 2.0f);
}

TEST_F(PoseAccumulatorTest, LookupsAndMultiplication) {
  cPoseAccumulator accum(m_Skeleton.get(), false, true);
  accum.InitAccumulators();
  accum.BlendTrans(2, V(0, 0, 3), 1.0f, false);
  accum.BuildNodeMatrices(m_Identity);
  EXPECT_EQ(accum.GetNodeMatrixByHashID(tzStringLowerHash("spine")), &accum.GetNodeMatrix(2));
  tzMatrix4* spare = accum.GetNodeMatrixByHashID(0xDEADBEEF);
  ASSERT_NE(spare, nullptr);
  EXPECT_EQ(spare, &accum.GetNodeMatrix(5));
  tzMatrix4 shift;
  shift.SetIdentity();
  shift.m41 = 7.0f;
  accum.MultNodeMatrices(shift);
  EXPECT_FLOAT_EQ(accum.GetNodeMatrix(2).m41, 7.0f);
  EXPECT_FLOAT_EQ(accum.GetNodeMatrix(2).m43, 3.0f);
  EXPECT_FLOAT_EQ(accum.GetNodeMatrix(4).m41, 7.0f);
}

TEST_F(PoseAccumulatorTest, CopiesAndAssignmentsCarryEveryChannel) {
  cPoseAccumulator source(m_Skeleton.get(), true, true);
  source.InitAccumulators();
  source.BlendTrans(1, V(4, 5, 6), 1.0f, false);
  source.AddMorphWeight(2, 0.5f);
  source.BuildNodeMatrices(m_Identity);

  cPoseAccumulator copy(source);
  EXPECT_FLOAT_EQ(copy.GetTransAccum(1).t.y, 5.0f);
  EXPECT_FLOAT_EQ(copy.GetMorphWeight(2), 0.5f);
  EXPECT_FLOAT_EQ(copy.GetNodeMatrix(1).m42, 5.0f);
  EXPECT_EQ(copy.GetPrevNodeMatrices().size(), 6);

  cPoseAccumulator assigned(m_Skeleton.get(), false, false);
  assigned = source;
  EXPECT_FLOAT_EQ(assigned.GetTransAccum(1).t.z, 6.0f);
  EXPECT_EQ(assigned.GetPrevNodeMatrices().size(), 6);
  // The assigned accumulator blends as the source does (normalised lerp).
  const f32 h = std::sqrt(0.5f);
  for (cPoseAccumulator* a : {&source, &assigned}) {
    a->InitAccumulators();
    a->BlendRot(0, Q(0, 0, 0, 1), 1.0f, false);
    a->BlendRot(0, Q(0, 0, h, h), 3.0f, false);
  }
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(assigned.GetRotAccum(0).q.e[k], source.GetRotAccum(0).q.e[k]);
}

TEST_F(PoseAccumulatorTest, AssignmentReusesALargerDestination) {
  LoadedFile smallFile(sanimtest::SkeletonBytes(sanimtest::MakeSkeleton({{"root", ""}, {"a", "root"}})));
  std::unique_ptr<cSHierarchy> small(cSHierarchy::Initialize(smallFile.TopChunk(0)));
  ASSERT_NE(small, nullptr);
  cPoseAccumulator source(small.get(), false, true);
  source.InitAccumulators();
  source.BlendTrans(1, V(0, 0, 2), 1.0f, false);
  source.BuildNodeMatrices(m_Identity);

  cPoseAccumulator large(m_Skeleton.get(), false, true);
  const tzMatrix4* storage = &large.GetNodeMatrix(0);
  large = source;
  EXPECT_EQ(&large.GetNodeMatrix(0), storage);   // the larger array is kept
  EXPECT_EQ(large.GetNumNodes(), 2);
  EXPECT_FLOAT_EQ(large.GetNodeMatrix(1).m43, 2.0f);
  // ... and its count is the source's: an unknown id finds the spare entry 2.
  EXPECT_EQ(large.GetNodeMatrixByHashID(0xDEADBEEF), &large.GetNodeMatrix(2));

  cPoseAccumulator grown(small.get(), false, true);
  grown = cPoseAccumulator(m_Skeleton.get(), true, true);
  EXPECT_EQ(grown.GetNumNodes(), 5);
  EXPECT_EQ(grown.GetPrevNodeMatrices().size(), 6);
  EXPECT_FLOAT_EQ(grown.GetTransAccum(3).t.x, 0.5f);
}

}  // namespace
