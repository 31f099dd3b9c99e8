// Pose nodes: controller time, play modes, triggers and synchronisation; the
// blender's hand-over; the single-axis split; the feather's table and fades;
// root motion with wraps and mirroring; retargets; and replay records.
#include <gtest/gtest.h>

#include <cstring>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "tests/support/sanim_test_files.h"

namespace {

using sanimtest::kEps;
using sanimtest::LoadedFile;
namespace ts = tools::sanim;

// The tests rely on its numbering: node 1 is the pelvis, nodes 3 and 4 are arms that mirror each
// other, and node 2's parents are node 1 and then node 0.
ts::Skeleton TestSkeleton() { return sanimtest::MirroredArmsSkeleton(); }

// An animation of `keys` keys whose node i holds the constant translation
// (x, 10 i, 0); node 4's x is x + 1 so that mirroring shows.  Two root keys:
// heading 0 to 0x1000 and position (0, 0, 0) to (3, 0, 0).
ts::Animation ConstantAnim(const char* name, u32 keys, f32 x) {
  ts::Animation a;
  a.name = name;
  a.numKeys = keys;
  a.hierarchySignature = 0x5EED;
  for (int i = 0; i < 5; ++i) {
    ts::NodeChannels n;
    n.properties = ts::kPropTransConstant;
    // Every channel names its source: x tells the animation and y the node. A posed y of 40 can
    // only have come from node 4, which is how the mirroring test knows which joint was read.
    n.trans = {i == 4 ? x + 1.0f : x, 10.0f * f32(i), 0.0f};
    a.nodes.push_back(n);
  }
  // The root track has its own key count, so two keys serve an animation of any length. A time of
  // 0.5 lies halfway between them: heading 0x800 and x 1.5.
  a.rootRot = {0, 0x1000};
  a.rootTrans = {0, 0, 0, 3, 0, 0};
  a.morphs = {{0xA, {255}}};
  return a;
}

class PoseNodeTest : public testing::Test {
protected:
  // All animations go into one builder, and the loop below picks them out by position. A test's
  // index into m_Anims is therefore the order of the WriteAnimation calls, so a new animation
  // belongs at the end.
  void SetUp() override {
    m_SkeletonFile = std::make_unique<LoadedFile>(sanimtest::SkeletonBytes(TestSkeleton()));
    m_Skeleton.reset(cSHierarchy::Initialize(m_SkeletonFile->TopChunk(0)));
    ASSERT_NE(m_Skeleton, nullptr);
    ts::ChunkBuilder out;
    std::vector<std::string> errors;
    // 0: one second at x 0; 1: one second at x 4; 2: two seconds at x 8; 3: x 2.
    ts::WriteAnimation(out, ConstantAnim("A", 30, 0.0f), &errors);
    ts::WriteAnimation(out, ConstantAnim("B", 30, 4.0f), &errors);
    // Sixty keys at 30 a second last two seconds, so half a second of playing moves the normalised
    // time by 0.25, not 0.5.
    ts::WriteAnimation(out, ConstantAnim("C", 60, 8.0f), &errors);
    ts::WriteAnimation(out, ConstantAnim("D", 30, 2.0f), &errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    m_AnimFile = std::make_unique<LoadedFile>(out.Bytes());
    for (int i = 0; i < 4; ++i) {
      m_Anims[i].reset(cSAnim::Initialize(m_AnimFile->TopChunk(i)));
      ASSERT_NE(m_Anims[i], nullptr);
    }
    m_Identity.SetIdentity();
  }

  // The caller owns the returned node until it hands it to a parent through a constructor or
  // SetChild. From then on deleting the root is enough, and a second owner would free the node
  // twice.
  cPN_SAnimController* Controller(int anim, ePlayMode mode = PM_CYCLIC, bool mirror = false) {
    return new cPN_SAnimController(m_Anims[anim].get(), nullptr, mode, nullptr, 0, mirror);
  }
  // Poses `root` and returns node `node`'s translation x.
  f32 PosedX(const cPoseNode* root, int node = 1) {
    cPoseAccumulator accum(m_Skeleton.get(), false, true);
    accum.Pose(root, m_Identity);
    return accum.GetTransAccum(node).t.x;
  }

  // Members are destroyed in reverse order, so the files, declared first, outlive the skeleton and
  // animations that were initialized from their chunks.
  std::unique_ptr<LoadedFile> m_SkeletonFile, m_AnimFile;
  std::unique_ptr<cSHierarchy> m_Skeleton;
  std::array<std::unique_ptr<cSAnim>, 4> m_Anims;
  tzMatrix4 m_Identity;
};

// ---- controller time -----------------------------------------------------------------

TEST_F(PoseNodeTest, ControllerTimeFollowsThePlayMode) {
  // Times are normalised, 0 to 1 over the whole animation. The step is dt times speed over the
  // duration, and animation 0 lasts one second, so at speed 1 the step equals dt.
  struct Case {
    const char* name;
    ePlayMode mode;
    f32 start, dt, speed, expected;
  };
  const Case cases[] = {
      {"advances by dt over the duration", PM_CYCLIC, 0.0f, 0.25f, 1.0f, 0.25f},
      {"speed scales the rate", PM_CYCLIC, 0.0f, 0.25f, 2.0f, 0.5f},
      {"cyclic keeps exactly 1.0", PM_CYCLIC, 0.75f, 0.25f, 1.0f, 1.0f},
      {"cyclic wraps past 1.0", PM_CYCLIC, 0.75f, 0.5f, 1.0f, 0.25f},
      {"cyclic wraps several cycles", PM_CYCLIC, 0.0f, 2.5f, 1.0f, 0.5f},
      {"cyclic wraps below 0", PM_CYCLIC, 0.25f, -0.5f, 1.0f, 0.75f},
      {"hold clamps to 1", PM_HOLD, 0.75f, 0.5f, 1.0f, 1.0f},
      {"hold clamps to 0", PM_HOLD, 0.25f, -0.5f, 1.0f, 0.0f},
  };
  // The wrap takes off or adds whole cycles. From 0 a step of 2.5 gives 2.5, less two cycles 0.5;
  // from 0.25 a step of -0.5 gives -0.25, plus one cycle 0.75. Exactly 1.0 is left alone, so the
  // last key can be reached.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<cPN_SAnimController> ctl(Controller(0, c.mode));
    ctl->SetTime(c.start);
    ctl->m_fPlaybackSpeedScale = c.speed;
    // Update returns the node that is to stand in this place of the tree from now on. A controller
    // always returns itself; a blender may return its child instead.
    EXPECT_EQ(ctl->Update(c.dt), ctl.get());
    EXPECT_NEAR(ctl->m_fTime, c.expected, kEps);
    // The previous time is kept as it was before the step, not wrapped or clamped. Triggers and
    // root motion both work on the span between it and the new time.
    EXPECT_FLOAT_EQ(ctl->m_fPrevTime, c.start);
  }
}

// With no animation there is no duration to divide by, so the time goes straight to 1. It also
// stays there on the second update, although the mode is cyclic.
TEST_F(PoseNodeTest, AControllerWithoutKeysJumpsToTheEnd) {
  cPN_SAnimController ctl(nullptr, nullptr, PM_CYCLIC, nullptr, 0, false);
  ctl.Update(0.01f);
  EXPECT_EQ(ctl.m_fTime, 1.0f);
  ctl.Update(0.01f);
  EXPECT_EQ(ctl.m_fTime, 1.0f);
}

// The parameter is an integer that carries the address of the test's counter, so the plain
// function needs no global state.
void HalveSpeed(std::uintptr_t param, cPN_SAnimController* ctl) {
  ++*reinterpret_cast<int*>(param);
  ctl->m_fPlaybackSpeedScale = 0.5f;
}

TEST_F(PoseNodeTest, ThePlaybackSpeedCallbackRunsBeforeTheTimeMoves) {
  int calls = 0;
  cPN_SAnimController ctl(m_Anims[0].get(), nullptr, PM_CYCLIC, HalveSpeed, reinterpret_cast<std::uintptr_t>(&calls),
                          false);
  ctl.Update(0.5f);
  // One call after one update also shows that the constructor does not run the callback, unlike
  // the single-axis blender's constructor.
  EXPECT_EQ(calls, 1);
  // Half a second at the halved speed is 0.25. Had the callback run after the move, the time would
  // be 0.5 and the new speed would count only from the next update.
  EXPECT_NEAR(ctl.m_fTime, 0.25f, kEps);
}

// ---- triggers ----------------------------------------------------------------------------

void Count(std::uintptr_t param) { ++*reinterpret_cast<int*>(param); }

TEST_F(PoseNodeTest, CallbacksFireOnceAtTheirTimeAndAtTheStartOfEachCycle) {
  int atStart = 0, atHalf = 0;
  // Callbacks belong to the animation, not to the controller, so any controller that plays this
  // animation would fire them.
  cSAnim* anim = m_Anims[0].get();
  anim->CreateCallback(0.0f, reinterpret_cast<std::uintptr_t>(&atStart), Count);
  anim->CreateCallback(0.5f, reinterpret_cast<std::uintptr_t>(&atHalf), Count);
  std::unique_ptr<cPN_SAnimController> ctl(Controller(0));
  ctl->Update(0.3f);   // 0 -> 0.3: the start
  EXPECT_EQ(atStart, 1);
  EXPECT_EQ(atHalf, 0);
  ctl->Update(0.3f);   // -> 0.6
  EXPECT_EQ(atHalf, 1);
  ctl->Update(0.6f);   // wraps -> 0.2: the start again, not the half
  EXPECT_EQ(atStart, 2);
  EXPECT_EQ(atHalf, 1);
  ctl->Update(-0.1f);  // backwards: nothing fires
  // The step went from 0.2 back to 0.1. The sum is still 2 + 1, so neither counter has moved.
  EXPECT_EQ(atStart + atHalf, 3);
  // The flag silences only the firing inside Update. The time still runs from 0.1 to 0.6, which is
  // why the direct test for 0.5 below is true.
  ctl->m_bIgnoreTriggers = 1;
  ctl->Update(0.5f);   // across the half, suppressed
  EXPECT_EQ(atHalf, 1);
  EXPECT_TRUE(ctl->TestTrigger(0.5f));   // the test itself still answers
  // The callback entries hold the addresses of the two local counters, so the list is emptied
  // before those go out of scope.
  anim->Destroy();
}

TEST_F(PoseNodeTest, TriggerTestsAnswerForTheLastUpdate) {
  std::unique_ptr<cPN_SAnimController> ctl(Controller(0));
  ctl->Update(0.25f);
  // The span's start is normally left out, since the step before it ended there. Zero is the
  // exception: a controller that starts at 0 has no earlier step to answer for it.
  EXPECT_TRUE(ctl->TestTrigger(0.0f));
  EXPECT_TRUE(ctl->TestTrigger(0.25f));
  EXPECT_FALSE(ctl->TestTrigger(0.3f));
  // A frame is divided by the full key count, so key 3 of 30 is 0.1. Sampling spreads the keys
  // over count - 1 gaps instead, so a trigger frame and a sampled key of the same number lie at
  // slightly different times.
  EXPECT_TRUE(ctl->TestFrameTrigger(3));    // 0.1
  EXPECT_FALSE(ctl->TestFrameTrigger(9));   // 0.3
  // A key may be a fraction: 1.825 is 0.0608, 7.6 is 0.2533.
  EXPECT_TRUE(ctl->TestFrameTrigger(1.825f));
  EXPECT_FALSE(ctl->TestFrameTrigger(7.6f));
  ctl->Update(0.25f);
  // The span is now 0.25 to 0.5, so the answers turn round: 0 and 0.0608 lie behind it, while
  // 0.2533 and 0.3 fall inside. Each time is reported for one step only.
  EXPECT_FALSE(ctl->TestTrigger(0.0f));
  EXPECT_TRUE(ctl->TestFrameTrigger(9));
  EXPECT_TRUE(ctl->TestFrameTrigger(7.6f));
  EXPECT_FALSE(ctl->TestFrameTrigger(1.825f));
}

// ---- synchronisation ------------------------------------------------------------------

TEST_F(PoseNodeTest, ALeaderBendsItsCycleToTheFollowerAndDrivesItsPhase) {
  int followerCalls = 0;
  m_Anims[2]->CreateCallback(0.1f, reinterpret_cast<std::uintptr_t>(&followerCalls), Count);
  std::unique_ptr<cPN_SAnimController> leader(Controller(0));      // 1 s
  std::unique_ptr<cPN_SAnimController> follower(Controller(2));    // 2 s
  // The link has two halves. This flag stops the follower's own Update from moving it, and the
  // leader's pointer lets the leader set its time. Without the flag the follower would advance
  // twice in a tree that updates both. The test still owns both nodes.
  follower->m_bIsSynchronized = 1;
  leader->m_pSynchronizedController = follower.get();

  // Weight 1: the leader's cycle takes the follower's 2 s.
  leader->Update(0.5f);
  EXPECT_NEAR(leader->m_fTime, 0.25f, kEps);
  EXPECT_FLOAT_EQ(follower->m_fTime, leader->m_fTime);
  EXPECT_EQ(followerCalls, 1);
  // A follower does not move by itself.
  follower->Update(0.5f);
  EXPECT_FLOAT_EQ(follower->m_fTime, leader->m_fTime);
  // Weight 0.5: halfway between 1 s and 2 s, a rate of 0.75.
  leader->m_fSynchronizedWeight = 0.5f;
  leader->Update(0.2f);
  // The weight mixes rates, not lengths: halfway between 1 and 0.5 cycles a second is 0.75, and
  // 0.2 s of that is 0.15. Averaging the lengths to 1.5 s would give a step of only 0.133.
  EXPECT_NEAR(leader->m_fTime, 0.25f + 0.15f, kEps);
  // Backwards the leader fires nothing of its own, but its follower's
  // callbacks fire through UpdateSynchronized: 0.4 -> 0.25 reads as a wrap
  // that covers 0.1.
  leader->Update(-0.2f);
  EXPECT_NEAR(follower->m_fTime, 0.25f, kEps);
  EXPECT_EQ(followerCalls, 2);
  // The callback points at the local counter, so it is removed before the test ends.
  m_Anims[2]->Destroy();
}

// ---- the blender ---------------------------------------------------------------------

TEST_F(PoseNodeTest, ABlenderEasesAndHandsOverOnlyPastOne) {
  // Blenders live in a slot pool, so its free count shows from outside when one is created and
  // when it is released.
  const u32 freeBefore = cPN_Blender::m_BlenderSlotPool.CountFreeSlots();
  cPN_SAnimController* to = Controller(1);
  cPoseNode* root = new cPN_Blender(Controller(0), to, 1.0f);
  EXPECT_EQ(cPN_Blender::m_BlenderSlotPool.CountFreeSlots(), freeBefore - 1);
  // The result must be assigned back. Once the blend is over the blender is gone, and the old
  // pointer would dangle.
  root = root->Update(0.25f);
  ASSERT_EQ(root->GetType(), POSE_NODE_BLENDER);
  // smoothstep(0.25) = 0.15625 of x 4.
  EXPECT_NEAR(PosedX(root), 0.625f, kEps);
  root = root->Update(0.75f);   // exactly 1.0: still blending, all of child 1
  ASSERT_EQ(root->GetType(), POSE_NODE_BLENDER);
  EXPECT_NEAR(PosedX(root), 4.0f, kEps);
  root = root->Update(0.01f);
  // The blend time has passed 1, so the blender returned its second child and gave up its own
  // slot. The child survives its parent and belongs to the test again, which is why it is deleted
  // here.
  EXPECT_EQ(root, to);
  EXPECT_EQ(cPN_Blender::m_BlenderSlotPool.CountFreeSlots(), freeBefore);
  delete root;
}

TEST_F(PoseNodeTest, ABlenderWithoutDurationHandsOverAtOnce) {
  cPN_SAnimController* to = Controller(1);
  cPoseNode* root = new cPN_Blender(Controller(0), to, 0.0f);
  // Even an update of no time must hand over: without a duration there is nothing to divide by, so
  // the end cannot depend on the blend time creeping past 1.
  root = root->Update(0.0f);
  EXPECT_EQ(root, to);
  delete root;
}

// ---- the single-axis blender -------------------------------------------------------------

TEST_F(PoseNodeTest, TheSingleAxisBlenderSplitsBetweenNeighbours) {
  // The weight runs from 0 to 1 over the gaps between the children. With three children 0.75 is
  // 1.5 gaps, halfway between x 4 and x 8, so 6; 0.125 is a quarter of the first gap, so 1. The
  // split is linear, without the blender's easing.
  struct Case {
    const char* name;
    std::vector<int> anims;   // children by animation (x 0, 4, 8)
    f32 weight;
    f32 expected;
  };
  const Case cases[] = {
      {"at the first", {0, 1, 2}, 0.0f, 0.0f},
      {"between the second and third", {0, 1, 2}, 0.75f, 6.0f},
      {"a quarter into the first pair", {0, 1, 2}, 0.125f, 1.0f},
      {"exactly 1 takes the last alone", {0, 1, 2}, 1.0f, 8.0f},
      {"above 1 takes the last alone", {0, 1, 2}, 1.5f, 8.0f},
      {"one child below 1", {1}, 0.5f, 4.0f},
      {"below the axis stands at the first", {1, 2}, -2.0f, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<cPN_SingleAxisBlender> blender(
        new cPN_SingleAxisBlender(int(c.anims.size()), nullptr, 0, 0.5f));
    for (size_t i = 0; i < c.anims.size(); ++i) blender->SetChild(int(i), Controller(c.anims[i]));
    // The smoothed weight is what the pose is made from. It is set directly and no Update runs, so
    // the seek toward the desired weight cannot change it before the check.
    blender->m_fSmoothedWeight = c.weight;
    EXPECT_NEAR(PosedX(blender.get()), c.expected, 1e-4f);
  }
}

// The callback names only the target. How fast the smoothed weight gets there is the blender's own
// affair.
void WantOne(std::uintptr_t, cPN_SingleAxisBlender* blender) { blender->m_fDesiredWeight = 1.0f; }

TEST_F(PoseNodeTest, TheSmoothedWeightSeeksTheDesiredOne) {
  // With a callback given, the constructor asks it at once and starts on the answer, so a new
  // blender does not drift in from 0. This one has no children and is only looked at, not updated.
  std::unique_ptr<cPN_SingleAxisBlender> jumps(new cPN_SingleAxisBlender(2, WantOne, 0, 0.25f));
  EXPECT_FLOAT_EQ(jumps->m_fSmoothedWeight, 1.0f);   // the callback at construction
  std::unique_ptr<cPN_SingleAxisBlender> seeks(new cPN_SingleAxisBlender(2, nullptr, 0, 0.25f));
  seeks->SetChild(0, Controller(0));
  seeks->SetChild(1, Controller(1));
  EXPECT_FLOAT_EQ(seeks->m_fSmoothedWeight, 0.0f);
  // The callback is attached after construction, so the smoothed weight starts at 0 and the seek
  // can be seen.
  seeks->m_fWeightCallback = WantOne;
  EXPECT_EQ(seeks->Update(0.1f), seeks.get());
  // Each update covers a quarter of what is left: 0 + 0.25 × 1 is 0.25, then 0.25 + 0.25 × 0.75 is
  // 0.4375.
  EXPECT_FLOAT_EQ(seeks->m_fSmoothedWeight, 0.25f);
  seeks->Update(0.0f);   // once per update, whatever dt is
  EXPECT_FLOAT_EQ(seeks->m_fSmoothedWeight, 0.4375f);
  // The blender passes its dt on to its children: 0.1 s from the first update and nothing from the
  // second.
  EXPECT_NEAR(static_cast<cPN_SAnimController*>(seeks->GetChild(0))->m_fTime, 0.1f, kEps);
}

// ---- the feather -------------------------------------------------------------------------

TEST_F(PoseNodeTest, TheFeatherBlendsPerNodeByItsTable) {
  // Child 0 is the base and child 1 the overlay. A node's table entry is the overlay's share: 0
  // shows the base alone, 1 the overlay alone.
  std::unique_ptr<cPN_Feather> feather(new cPN_Feather(m_Skeleton.get(), nullptr, 0));
  feather->SetChild(0, Controller(0));
  feather->SetChild(1, Controller(1));
  // Without a fall-off argument only the named node changes. Node 4 keeps weight 0 and shows the
  // base, and node 3 keeps its 1 when node 2 is set afterwards.
  feather->SetNodeWeight(3, 1.0f);
  feather->SetNodeWeight(2, 0.5f);
  // At a blend time of 1 the table counts in full, so node 2 gets 0.5 × 4 = 2.
  feather->m_fBlendTime = 1.0f;
  cPoseAccumulator accum(m_Skeleton.get(), false, true);
  accum.Pose(feather.get(), m_Identity);
  EXPECT_NEAR(accum.GetTransAccum(1).t.x, 0.0f, kEps);
  EXPECT_NEAR(accum.GetTransAccum(2).t.x, 2.0f, kEps);
  EXPECT_NEAR(accum.GetTransAccum(4).t.x, 1.0f, kEps);   // base's node-4 x + 1
  // Node 3 preserves nothing here; it takes the overlay.
  EXPECT_NEAR(accum.GetTransAccum(3).t.x, 4.0f, kEps);
  // While fading in, the table is eased by smoothstep of the blend time.
  feather->BeginBlendIn(1.0f);
  // BeginBlendIn restarts the blend time at 0, although it stood at 1. Half of a one-second fade
  // gives smoothstep(0.5) = 0.5, so node 3 drops from 4 to 2.
  EXPECT_EQ(feather->Update(0.5f), feather.get());
  accum.Pose(feather.get(), m_Identity);
  EXPECT_NEAR(accum.GetTransAccum(3).t.x, 2.0f, kEps);
  feather->Update(0.75f);
  // 0.5 + 0.75 would be 1.25; the fade stops at 1.
  EXPECT_FLOAT_EQ(feather->m_fBlendTime, 1.0f);
}

TEST_F(PoseNodeTest, AFeatherDeletesItsOverlayOnceBlendedOut) {
  const u32 freeBefore = cPN_SAnimController::m_SAnimControllerSlotPool.CountFreeSlots();
  std::unique_ptr<cPN_Feather> feather(new cPN_Feather(m_Skeleton.get(), nullptr, 0));
  feather->SetChild(0, Controller(2));
  feather->SetChild(1, Controller(1));
  feather->SetNodeWeight(1, 1.0f);
  feather->BeginBlendOut(1.0f);
  feather->Update(0.5f);
  ASSERT_NE(feather->GetChild(1), nullptr);
  // The overlay goes as soon as the blend time reaches 0. A blender, in contrast, waits until its
  // own time has passed 1.
  feather->Update(0.5f);   // exactly 0
  EXPECT_EQ(feather->GetChild(1), nullptr);
  // Two controllers were created and one slot has come back, so the overlay was really freed and
  // not merely unhooked.
  EXPECT_EQ(cPN_SAnimController::m_SAnimControllerSlotPool.CountFreeSlots(), freeBefore - 1);
  // With only the base left, its pose passes unchanged.
  EXPECT_NEAR(PosedX(feather.get()), 8.0f, kEps);
}

TEST_F(PoseNodeTest, FeatherWeightsFallOffTowardTheRoot) {
  cPN_Feather feather(m_Skeleton.get(), nullptr, 0);
  // With a fall-off the weight also spreads. The nodes below take the full 0.8, and each step up
  // toward the root multiplies by 0.5: 0.4 on node 1, 0.2 on node 0.
  feather.SetNodeWeight(2, 0.8f, 0.5f);
  const f32 expected[] = {0.2f, 0.4f, 0.8f, 0.8f, 0.8f};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(feather.m_pFeatherWeights[i], expected[i]) << i;
  // Cleared first, or the 0.4 and 0.2 of the first call would still stand in the entries expected
  // to be 0.
  feather.ClearNodeWeights();
  // The walk stops once the value is no longer above 0.001.
  feather.SetNodeWeight(2, 0.002f, 0.5f);
  EXPECT_FLOAT_EQ(feather.m_pFeatherWeights[2], 0.002f);
  // Half of 0.002 is 0.001, the limit itself and not above it, so the walk ends before it writes
  // to the parent.
  EXPECT_FLOAT_EQ(feather.m_pFeatherWeights[1], 0.0f);
  EXPECT_FLOAT_EQ(feather.m_pFeatherWeights[0], 0.0f);
}

// ---- evaluation details ------------------------------------------------------------------

TEST_F(PoseNodeTest, AMirroredControllerSamplesThePartnerJoint) {
  std::unique_ptr<cPN_SAnimController> ctl(Controller(1, PM_CYCLIC, /*mirror=*/true));
  cPoseAccumulator accum(m_Skeleton.get(), false, true);
  accum.Pose(ctl.get(), m_Identity);
  // Left arm (3) takes node 4's x + 1 = 5 with y = 40; a limb mirrors z.
  EXPECT_NEAR(accum.GetTransAccum(3).t.x, 5.0f, kEps);
  EXPECT_NEAR(accum.GetTransAccum(3).t.y, 40.0f, kEps);
  // The swap works both ways: the right arm takes node 3's plain x of 4, without the extra 1.
  EXPECT_NEAR(accum.GetTransAccum(4).t.x, 4.0f, kEps);
  // The pelvis keeps its own joint, its y negated.
  EXPECT_NEAR(accum.GetTransAccum(1).t.y, -10.0f, kEps);
  // The controller remembers the weight it was last evaluated with. As the root of the tree it
  // gets all of it.
  EXPECT_FLOAT_EQ(ctl->m_fWeight, 1.0f);
  EXPECT_NEAR(accum.GetMorphWeight(0), 1.0f, kEps);
}

TEST_F(PoseNodeTest, ARetargetEntryOfMinusOneGivesTheRestPose) {
  // Map: node i -> i, except the left arm, which the source lacks.
  const u8 map[] = {0, 0, 0, 1, 0, 2, 0xFF, 0xFF, 0, 4};
  AnimRetarget retarget;
  retarget.m_NumBones = 5;
  // The retarget only points at the local array, so the map must live as long as any controller
  // that uses it.
  retarget.m_pMap = map;
  std::unique_ptr<cPN_SAnimController> ctl(
      new cPN_SAnimController(m_Anims[1].get(), &retarget, PM_CYCLIC, nullptr, 0, false));
  cPoseAccumulator accum(m_Skeleton.get(), false, true);
  accum.InitAccumulators();
  // Fills the arm with a value at full weight first. The rest pose must replace it: averaging the
  // two would give 4.75 instead of 0.5.
  accum.BlendTrans(3, tzVector3{{{9, 9, 9}}}, 1.0f, false);
  ctl->Evaluate(1.0f, accum);
  const TransAccum& arm = accum.GetTransAccum(3);
  EXPECT_FLOAT_EQ(arm.t.x, 0.5f);
  EXPECT_FLOAT_EQ(arm.t.y, 0.0f);
  EXPECT_FLOAT_EQ(arm.fAccumulatedWeight, 1.0f);   // weight and flag as they were
  EXPECT_EQ(arm.bIdentity, 0);
  EXPECT_EQ(accum.GetRotAccum(3).bIdentity, 1);
  EXPECT_FLOAT_EQ(accum.GetRotAccum(3).quatAccumulatedWeight, 1.0f);
  EXPECT_NEAR(accum.GetTransAccum(4).t.x, 5.0f, kEps);
}

// A controller too light for the accumulator reads no keys, yet leaves
// every channel, morph weight and set translation as the full evaluation
// would, bit for bit.
TEST_F(PoseNodeTest, AControllerTooLightToBlendLeavesThePoseAsTheFullEvaluationWould) {
  const u8 map[] = {0, 0, 0, 1, 0, 2, 0xFF, 0xFF, 0, 4};
  AnimRetarget retarget;
  retarget.m_NumBones = 5;
  retarget.m_pMap = map;
  const AnimRetarget* retargets[2] = {nullptr, &retarget};
  for (const AnimRetarget* r : retargets) {
    for (const bool mirror : {false, true}) {
      // All four weights are smaller than 0.001 in size. The negative one shows that the size
      // counts, not the sign, and 0.00099 lies just under the limit.
      for (const f32 w : {0.0f, 0.0005f, -0.0009f, 0.00099f}) {
        SCOPED_TRACE(testing::Message() << (r != nullptr) << " " << mirror << " " << w);
        std::unique_ptr<cPN_SAnimController> ctl(
            new cPN_SAnimController(m_Anims[1].get(), r, PM_CYCLIC, nullptr, 0, mirror));
        ctl->m_fTime = 0.3f;
        cPoseAccumulator light(m_Skeleton.get(), false, true), full(m_Skeleton.get(), false, true);
        for (cPoseAccumulator* a : {&light, &full}) {
          a->InitAccumulators();
          // One translation and one rotation are filled beforehand, so the comparison covers
          // channels that already hold a value as well as empty ones.
          a->BlendTrans(3, tzVector3{{{9, 9, 9}}}, 1.0f, false);
          a->BlendRot(2, tzQuaternion{{{0.0f, 0.6f, 0.0f, 0.8f}}}, 1.0f, false);
        }
        ctl->Evaluate(w, light);
        // The overload that takes a node evaluates that node alone and serves as the reference.
        // The overload without one handles the whole skeleton and is where the short way is taken.
        for (int node = 0; node < m_Skeleton->GetNumNodes(); ++node) ctl->Evaluate(node, w, full);
        EXPECT_FLOAT_EQ(ctl->m_fWeight, w);
        for (int node = 0; node < m_Skeleton->GetNumNodes(); ++node) {
          SCOPED_TRACE(node);
          // Comparing bytes also catches a changed flag or a zero of the other sign, which a
          // comparison of floats would let through.
          EXPECT_EQ(std::memcmp(&light.GetTransAccum(node), &full.GetTransAccum(node), sizeof(TransAccum)), 0);
          EXPECT_EQ(std::memcmp(&light.GetRotAccum(node), &full.GetRotAccum(node), sizeof(RotAccum)), 0);
          EXPECT_EQ(std::memcmp(&light.GetScaleAccum(node), &full.GetScaleAccum(node), sizeof(ScaleAccum)), 0);
        }
        const f32 morphs[2] = {light.GetMorphWeight(0), full.GetMorphWeight(0)};
        EXPECT_EQ(std::memcmp(&morphs[0], &morphs[1], sizeof(f32)), 0);
      }
    }
  }
}

// ---- root motion -------------------------------------------------------------------------

TEST_F(PoseNodeTest, RootMotionCoversTheLastUpdateIncludingWraps) {
  struct Case {
    const char* name;
    f32 from, to;
    bool mirror;
    s32 rot;          // heading change, 16-bit
    f32 x, y;         // displacement in the heading at `from`
  };
  // Heading 0x1000 t, position (3t, 0, 0).
  const Case cases[] = {
      {"forward", 0.25f, 0.5f, false, 0x0400, 0.75f, 0.0f},
      {"wrapped: both ends of the cycle", 0.75f, 0.25f, false, 0x0800, 1.5f, 0.0f},
      {"mirrored: heading negated", 0.0f, 0.5f, true, -0x0800, 1.5f, 0.0f},
      {"mirrored from a heading: sideways negated", 0.25f, 0.5f, true, -0x0400, 0.75f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<cPN_SAnimController> ctl(Controller(0, PM_CYCLIC, c.mirror));
    // Two calls are needed: the first puts the time at the start, the second makes that the
    // previous time. A second time below the first reads as a wrap, so 0.75 to 0.25 covers two
    // quarters of the cycle: heading 0x400 + 0x400 and distance 0.75 + 0.75.
    ctl->SetTime(c.from);
    ctl->SetTime(c.to);
    u16 rot = 0;
    ctl->GetRootRot(rot);
    // Headings are 16 bits and wrap, so a change of -0x0800 is read back as 0xF800.
    EXPECT_EQ(rot, u16(c.rot));
    tzVector3 trans = {{{0, 0, 0}}};
    ctl->GetRootTrans(trans, 0);
    // Turned into the heading at `from` (0x1000 from): x cos a + ..., y negative.
    const f32 a = -f32(u16(0x1000 * c.from)) * 6.2831853f / 65536.0f;
    const f32 ex = c.x * std::cos(a), ey = c.x * std::sin(a) * (c.mirror ? -1.0f : 1.0f);
    EXPECT_NEAR(trans.x, ex, 2e-3f);
    EXPECT_NEAR(trans.y, ey, 2e-3f);
  }
}

TEST_F(PoseNodeTest, BlendedRootMotionIsTheWeightedMean) {
  // Two controllers at the same time, one mirrored: headings +0x400 and
  // -0x400 at equal weight meet at 0.
  cPoseNode* root = new cPN_Blender(Controller(0), Controller(0, PM_CYCLIC, true), 1.0f);
  // smoothstep(0.5) is 0.5, so both children weigh the same.
  static_cast<cPN_Blender*>(root)->m_fBlendTime = 0.5f;
  for (int i = 0; i < 2; ++i) {
    auto* ctl = static_cast<cPN_SAnimController*>(root->GetChild(i));
    // The times are set on the children directly, because updating the root would also move the
    // blend time off 0.5.
    ctl->SetTime(0.25f);
    ctl->SetTime(0.5f);
  }
  u16 rot = 0xFFFF;
  root->GetRootRot(rot);
  EXPECT_EQ(rot, 0);
  tzVector3 trans = {{{0, 0, 7}}};
  root->GetRootTrans(trans, 0x4000);   // facing a quarter turn: x goes to y
  EXPECT_NEAR(trans.x, 0.0f, 2e-3f);
  // Each child's step is turned by 0x400, a 64th of a full turn, to opposite sides. The sideways
  // parts cancel and 0.75 × cos(5.625°) is left, about 0.746.
  EXPECT_NEAR(trans.y, 0.75f * std::cos(6.2831853f / 64.0f), 2e-3f);
  EXPECT_FLOAT_EQ(trans.z, 7.0f);   // only x and y are written
  delete root;
}

// ---- replay records ----------------------------------------------------------------------

TEST_F(PoseNodeTest, ATreeSurvivesAReplayRecord) {
  cPN_SAnimController* mirrored = Controller(1, PM_CYCLIC, true);
  mirrored->SetTime(0.3f);
  AnimRetarget retarget;
  mirrored->m_pAnimRetarget = &retarget;
  cPN_SingleAxisBlender* axis = new cPN_SingleAxisBlender(2, nullptr, 0, 0.5f);
  axis->SetChild(0, Controller(0));
  axis->SetChild(1, mirrored);
  axis->m_fSmoothedWeight = 0.7f;
  cPN_Feather* feather = new cPN_Feather(m_Skeleton.get(), nullptr, 0);
  feather->SetChild(0, axis);
  // An empty overlay must come back as an empty second child, not as a feather with one child.
  feather->SetChild(1, nullptr);
  feather->m_fBlendTime = 0.5f;
  cPN_Blender* blender = new cPN_Blender(Controller(2), feather, 1.0f);
  blender->m_fBlendTime = 0.6f;
  cPoseNode* written = blender;

  std::vector<u8> bytes(1024);
  SaveFrame save(1, bytes.data(), u32(bytes.size()));
  ReplayablePolymorphic<1>(save, written);
  ASSERT_FALSE(save.mStream.Overflowed());

  cPoseNode* read = nullptr;
  // The reader is given just the bytes that were written, so reading past the record would show as
  // an overflow.
  LoadFrame load(1, bytes.data(), u32(save.mStream.mStorage - bytes.data()), REPLAY_NON_BLENDABLES, 0.0f);
  ReplayablePolymorphic<1>(load, read);
  ASSERT_FALSE(load.mStream.mOverflowed);
  // Both sides end at the same byte, which proves that loading consumes exactly what saving
  // produced. Fields read in another order or size would usually break this first.
  EXPECT_EQ(load.mStream.mStorage, save.mStream.mStorage);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetType(), POSE_NODE_BLENDER);
  EXPECT_NEAR(static_cast<cPN_Blender*>(read)->m_fBlendTime, 0.6f, 1.0f / 128.0f);
  ASSERT_EQ(read->GetNumChildren(), 2);
  EXPECT_EQ(read->GetChild(0)->GetType(), POSE_NODE_SANIM_CONTROLLER);
  auto* readFeather = static_cast<cPN_Feather*>(read->GetChild(1));
  ASSERT_EQ(readFeather->GetType(), POSE_NODE_FEATHER);
  // The blend time of 0.5 and the weight table are not restored. The pose still agrees, because a
  // feather without an overlay passes its base through.
  EXPECT_EQ(readFeather->m_fBlendTime, 0.0f);
  EXPECT_EQ(readFeather->m_pFeatherWeights, nullptr);
  ASSERT_EQ(readFeather->GetNumChildren(), 2);
  EXPECT_EQ(readFeather->GetChild(1), nullptr);
  auto* readAxis = static_cast<cPN_SingleAxisBlender*>(readFeather->GetChild(0));
  ASSERT_EQ(readAxis->GetType(), POSE_NODE_SINGLE_AXIS_BLENDER);
  EXPECT_NEAR(readAxis->m_fSmoothedWeight, 0.7f, 1.0f / 128.0f);
  auto* readMirrored = static_cast<cPN_SAnimController*>(readAxis->GetChild(1));
  EXPECT_EQ(readMirrored->m_pSAnim, m_Anims[1].get());
  EXPECT_EQ(readMirrored->m_bMirror, 1);
  EXPECT_EQ(readMirrored->m_pAnimRetarget, &retarget);
  EXPECT_NEAR(readMirrored->m_fTime, 0.3f, 1.0f / 32768.0f);
  EXPECT_EQ(static_cast<cPN_SAnimController*>(readAxis->GetChild(0))->m_bMirror, 0);
  // The rebuilt tree evaluates as the recorded one does, within the record's precision.
  mirrored->m_pAnimRetarget = nullptr;
  readMirrored->m_pAnimRetarget = nullptr;
  // The recorded tree gives about 4.63: smoothstep(0.6) = 0.648 of the axis value 0.7 × 4 = 2.8,
  // and 0.352 of 8.
  EXPECT_NEAR(PosedX(read), PosedX(written), 0.1f);

  // Another interval neither writes nor reads the root.
  SaveFrame other(2, bytes.data(), u32(bytes.size()));
  ReplayablePolymorphic<1>(other, written);
  EXPECT_EQ(other.mStream.mStorage, bytes.data());
  cPoseNode* untouched = read;
  LoadFrame otherLoad(2, bytes.data(), u32(bytes.size()), REPLAY_NON_BLENDABLES, 0.0f);
  ReplayablePolymorphic<1>(otherLoad, untouched);
  EXPECT_EQ(untouched, read);

  // The rebuilt tree has nodes of its own, so each root is deleted separately.
  delete read;
  delete written;
}

TEST_F(PoseNodeTest, AnAbsentRecordReadsAsNull) {
  const u8 bytes[] = {0};
  // A pointer that is not null but must not be followed: loading has to overwrite the old value
  // without touching what it points to.
  cPoseNode* node = reinterpret_cast<cPoseNode*>(std::uintptr_t(8));
  LoadFrame load(1, bytes, 1, REPLAY_NON_BLENDABLES, 0.0f);
  ReplayablePolymorphic<0>(load, node);
  EXPECT_EQ(node, nullptr);
}

// ---- the test character ------------------------------------------------------------

TEST(PoseTreeTestCharacterTest, IdleBlendsIntoARunThatTravelsAtItsSpeed) {
  const ts::Skeleton skeleton = ts::TestSkeleton("vantor");
  std::vector<std::string> errors;
  const std::vector<ts::Animation> anims = ts::TestAnimations(skeleton, &errors);
  ASSERT_TRUE(errors.empty());
  LoadedFile skeletonFile(sanimtest::SkeletonBytes(skeleton));
  std::unique_ptr<cSHierarchy> s(cSHierarchy::Initialize(skeletonFile.TopChunk(0)));
  ASSERT_NE(s, nullptr);
  ts::ChunkBuilder out;
  for (const ts::Animation& a : anims) ts::WriteAnimation(out, a, &errors);
  ASSERT_TRUE(errors.empty());
  LoadedFile animFile(out.Bytes());
  std::unique_ptr<cSAnim> idle(cSAnim::Initialize(animFile.TopChunk(0)));
  std::unique_ptr<cSAnim> run(cSAnim::Initialize(animFile.TopChunk(1)));
  ASSERT_NE(idle, nullptr);
  ASSERT_NE(run, nullptr);

  for (bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "mirrored run" : "run");
    cPoseNode* root = new cPN_Blender(new cPN_SAnimController(idle.get(), nullptr, PM_CYCLIC, nullptr, 0, false),
                                      new cPN_SAnimController(run.get(), nullptr, PM_CYCLIC, nullptr, 0, mirror),
                                      0.25f);
    cPoseAccumulator accum(s.get(), false, true);
    tzMatrix4 world;
    world.SetIdentity();
    const f32 dt = 1.0f / 60.0f;
    f32 travelled = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
      root = root->Update(dt);
      tzVector3 step = {{{0, 0, 0}}};
      root->GetRootTrans(step, 0);
      // Only frames 60 to 119 count. They make one second, so the distance equals the speed, and
      // the quarter-second blend is over by then.
      if (frame >= 60) travelled += std::sqrt(step.x * step.x + step.y * step.y);
      accum.Pose(root, world);
      for (int n = 0; n < accum.GetNumNodes(); ++n) {
        for (f32 e : accum.GetNodeMatrix(n).e) ASSERT_TRUE(std::isfinite(e)) << "frame " << frame << " node " << n;
      }
    }
    // The blender has long handed over; the second second covers the run's
    // speed across its loop wraps.
    EXPECT_EQ(root->GetType(), POSE_NODE_SANIM_CONTROLLER);
    EXPECT_NEAR(travelled, run->GetLinearSpeed(), 0.05f);
    const tzMatrix4* head = accum.GetNodeMatrixByHashID(tzStringLowerHash("bip01 head"));
    // The lookup must land on a real joint, not on the matrix that follows the last node's.
    EXPECT_NE(head, &accum.GetNodeMatrix(accum.GetNumNodes()));
    delete root;
  }
}

}  // namespace
