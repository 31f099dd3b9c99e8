// The stadium characters: root motion, the sphere, the facing's matrix, what
// an invisible character draws, the camera operators' head, and the animated
// explodables' visibility and ownership.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "global/src/ai/headtracking.h"
#include "global/src/gamerender/cameraguy.h"
#include "global/src/gamerender/modelexplodables.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/physics/physicsitems.h"
#include "global/src/render/presentation.h"
#include "tests/support/matchworld.h"
#include "tests/support/sanim_test_files.h"

namespace {

// The tests run stadium characters on a three-joint skeleton without real clips or a drawn frame.
// A stub pose tree feeds a known root step and turn into the movement code, and a derived
// character counts its shadow draws to show whether drawing happened. The camera operator's test
// sets its head angles directly and compares the pose built through its callback with one turned
// by hand. The last test uses no character and checks the static template and helper tables.
constexpr f32 kEps = 1e-4f;

// A pose tree whose root moves by a fixed step and turns by a fixed angle.
class RootStep : public cPoseNode {
public:
  RootStep(const tzVector3& step, u16 turn) : m_Step(step), m_Turn(turn) {}
  void Evaluate(int, f32, cPoseAccumulator&) const override {}
  void Evaluate(f32, cPoseAccumulator&) const override {}
  // Returning itself keeps this node as the character's pose tree after an update.
  cPoseNode* Update(f32) override { return this; }
  ePoseNodeType GetType() const override { return POSE_NODE_BLENDER; }
  // Overwrites the result instead of blending by weight, which is enough for a tree of one node.
  // The weight is still added to the total, so that the caller sees that something contributed.
  void BlendRootTrans(tzVector3& trans, f32 weight, f32& total) const override {
    trans = m_Step;
    total += weight;
  }
  void BlendRootRot(u16& rot, f32 weight, f32& total) const override {
    rot = m_Turn;
    total += weight;
  }

private:
  tzVector3 m_Step;
  u16 m_Turn;
};

// A moving character with a body of its own.
class Mover : public SkinAnimatedMovableNPC {
public:
  Mover(const cSHierarchy& h, PhysicsNPC& sphere) : SkinAnimatedMovableNPC(h, 0, sphere) {}
  // How many times each drawing step ran.
  void DrawShadow(const cPoseAccumulator& acc
#if TZ_RELEASE
                  ,
                  const tzMatrix4&
#endif
                  ) override {
    // Counts instead of drawing, so a count of zero proves that this step was never reached.
    ++m_nShadows;
  }
  int m_nShadows = 0;
};

class NPCTest : public matchworld::MatchPhysicsTest {
protected:
  void SetUp() override {
    MatchPhysicsTest::SetUp();
    // The order fixes the node numbers: root 0, head 1, camera 2. The head must be node 1 to match
    // the node the camera operator turns.
    m_File = std::make_unique<sanimtest::LoadedFile>(sanimtest::SkeletonBytes(
        sanimtest::MakeSkeleton({{"bip01", ""}, {"bip01 head", "bip01"}, {"camera", "bip01 head"}})));
    m_Hierarchy = cSHierarchy::Initialize(m_File->TopChunk(0), "npc test");
    ASSERT_NE(m_Hierarchy, nullptr);
  }
  void TearDown() override {
    // The loaded file is a member and is released only with the fixture, so the bytes the
    // hierarchy was initialised from outlive it.
    delete m_Hierarchy;
    MatchPhysicsTest::TearDown();
  }

  std::unique_ptr<sanimtest::LoadedFile> m_File;
  cSHierarchy* m_Hierarchy = nullptr;
};

TEST_F(NPCTest, RootMotionMovesAlongTheOldFacingAndTurnsAfter) {
  struct Case {
    const char* what;
    u16 facing;
    u16 turn;
    bool vertical;
    tzVector3 step;
    tzVector3 position;
    u16 facingAfter;
  };
  // Angles are 16-bit with 0x10000 as a full turn, so 0x4000 is 90 degrees. In the wrapping case
  // 0xC000 + 0x8000 = 0x14000, which leaves 0x4000.
  const Case cases[] = {
      {"a quarter-turn clip moves along the old facing", 0, 0x4000, false, {{{1, 0, 0}}}, {{{1, 0, 0}}}, 0x4000},
      {"facing a quarter turn, x forward goes along +y", 0x4000, 0, false, {{{1, 0, 0}}}, {{{0, 1, 0}}}, 0x4000},
      {"the turn wraps", 0xC000, 0x8000, false, {{{0, 0, 0}}}, {{{0, 0, 0}}}, 0x4000},
      {"without the vertical flag a rising root keeps the height", 0, 0, false, {{{0, 0, 2}}}, {{{0, 0, 0}}}, 0},
      {"with it the height rises", 0, 0, true, {{{0, 0, 2}}}, {{{0, 0, 2}}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new sphere and character per case keep position, facing and velocity from carrying over.
    PhysicsNPC* sphere = new PhysicsNPC(0.5f);
    Mover npc(*m_Hierarchy, *sphere);
    npc.SetPosition(tzVector3{{{0, 0, 0}}});
    npc.maFacingDirection = c.facing;
    // Takes the place of the animation, so the step and turn are exactly those of the case.
    npc.mpPoseTree = new RootStep(c.step, c.turn);
    npc.AnimMove(0.5f, c.vertical);
    EXPECT_NEAR(npc.mv3Position.x, c.position.x, kEps);
    EXPECT_NEAR(npc.mv3Position.y, c.position.y, kEps);
    EXPECT_NEAR(npc.mv3Position.z, c.position.z, kEps);
    EXPECT_EQ(npc.maFacingDirection, c.facingAfter);
    // The velocity is the step over the time.
    EXPECT_NEAR(npc.mv3Velocity.x, c.position.x / 0.5f, kEps);
    // A rise of 2 in 0.5 s gives 4; without the vertical flag the height stays and the vertical
    // velocity is 0 as well.
    EXPECT_NEAR(npc.mv3Velocity.z, c.position.z / 0.5f, kEps);
    // The sphere sits one radius above the feet.
    const tzVector3 centre = sphere->GetPosition();
    EXPECT_NEAR(centre.x, c.position.x, kEps);
    // With the radius 0.5, a character risen to height 2 has its sphere's centre at 2.5.
    EXPECT_NEAR(centre.z, c.position.z + 0.5f, kEps);
    EXPECT_EQ(sphere->mpAINPC, &npc);
  }
}

TEST_F(NPCTest, TheFacingTurnsTheDrawnMatrixAndAnInvisibleCharacterDrawsNothing) {
  Mover npc(*m_Hierarchy, *new PhysicsNPC(0.3f));
  npc.SetPosition(tzVector3{{{2, 3, 0}}});
  npc.maFacingDirection = 0x4000;
  npc.mbIsVisible = false;
  // The world matrix is brought up to date even for a hidden character; only the drawing is
  // skipped.
  npc.Render();
  // Turned 90 degrees about z: x goes to y.
  EXPECT_NEAR(npc.mWorldMatrix.e2[0][0], 0.0f, kEps);
  // Rows are the images of the axes: row 0 is where x goes, (0, 1, 0), row 1 where y goes, (-1, 0,
  // 0), and row 3 holds the position.
  EXPECT_NEAR(npc.mWorldMatrix.e2[0][1], 1.0f, kEps);
  EXPECT_NEAR(npc.mWorldMatrix.e2[1][0], -1.0f, kEps);
  EXPECT_NEAR(npc.mWorldMatrix.e2[3][0], 2.0f, kEps);
  EXPECT_NEAR(npc.mWorldMatrix.e2[3][1], 3.0f, kEps);
  EXPECT_EQ(npc.m_nShadows, 0) << "live";
  // A copy of the pose stands for one taken from a replay, since that path draws from the pose it
  // is given.
  cPoseAccumulator recorded(*npc.mpPoseAccumulator);
#if TZ_RELEASE
  npc.RenderFromReplay(recorded, npc.mWorldMatrix);
#else
  npc.RenderFromReplay(recorded);
#endif
  EXPECT_EQ(npc.m_nShadows, 0) << "from a replay";
  EXPECT_EQ(npc.mpLastModel, nullptr);
}

TEST_F(NPCTest, TheCameraOperatorsHeadTurnsNodeOneTowardTheSnapshotBall) {
  CameraGuy guy(*m_Hierarchy, 0, new cHeadTrack());
  guy.Init();
  // A target unlike the ball's position below, so it is clear whether an update replaced it.
  guy.mpHeadTrack->m_v3OOI = tzVector3{{{5, 5, 1}}};
  // Without a frame being drawn the head keeps its object.
  ReplayManager::Instance()->mRender = nullptr;
  guy.Update(0.02f);
  EXPECT_NEAR(guy.mpHeadTrack->m_v3OOI.x, 5.0f, kEps);
  EXPECT_EQ(guy.mpHeadTrack->m_bTrackOOI, 1);
  RenderSnapshot frame;
  frame.mBall.mPosition = tzVector3{{{-3, 4, 0.5f}}};
  ReplayManager::Instance()->mRender = &frame;
  guy.Update(0.02f);
  // The snapshot is a local variable, so the manager must not keep pointing to it once the test
  // returns.
  ReplayManager::Instance()->mRender = nullptr;
  EXPECT_NEAR(guy.mpHeadTrack->m_v3OOI.x, -3.0f, kEps);
  EXPECT_NEAR(guy.mpHeadTrack->m_v3OOI.y, 4.0f, kEps);

  // Node 1 becomes Rz(tilt) Rx(spin) times its matrix, the angles whole.
  cPoseAccumulator& acc = *guy.mpPoseAccumulator;
  // Current and desired angles are set alike, so there is nothing left to turn toward. The spin
  // 0x2000 is 45 degrees and the tilt 0x1000 is 22.5.
  guy.mpHeadTrack->m_fHeadSpin = guy.mpHeadTrack->m_fDesiredHeadSpin = 0x2000;
  guy.mpHeadTrack->m_fHeadTilt = guy.mpHeadTrack->m_fDesiredHeadTilt = 0x1000;
  tzMatrix4 world;
  world.SetIdentity();
  acc.InitAccumulators();
  // The head's callback runs during this build, so the matrix read next already includes the turn.
  acc.BuildNodeMatrices(world);
  const tzMatrix4 head = acc.GetNodeMatrix(CAMERA_GUY_HEAD_NODE);
  const tzMatrix4 child = acc.GetNodeMatrix(2);
  // The fraction is dropped first and the result is then taken as a signed 16-bit angle: 0x2000
  // stays 8192, while 0x8000 would become -32768.
  const f32 spin = static_cast<s16>(static_cast<s32>(guy.mpHeadTrack->m_fHeadSpin));
  const f32 tilt = static_cast<s16>(static_cast<s32>(guy.mpHeadTrack->m_fHeadTilt));
  // Rebuild without the hook and turn by hand.
  acc.SetBuildNodeMatrixCallback(CAMERA_GUY_HEAD_NODE, nullptr, 0, 0);
  acc.BuildNodeMatrices(world);
  CalcHeadTrackMatrix(spin, tilt, acc, CAMERA_GUY_HEAD_NODE);
  const tzMatrix4 expected = acc.GetNodeMatrix(CAMERA_GUY_HEAD_NODE);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(head.e2[r][c], expected.e2[r][c], kEps) << r << "," << c;
  // Without this check, two unturned matrices would also agree and the comparison above would
  // prove nothing.
  EXPECT_GT(std::fabs(head.e2[1][1] - 1.0f) + std::fabs(head.e2[0][0] - 1.0f), 0.01f) << "the head turned";
  (void)child;
}

TEST_F(NPCTest, AnAnimatedExplodableHidesItsCharacterAndTheExplodableManagerFreesIt) {
  auto* npc = new SkinAnimatedNPC(*m_Hierarchy, 0);
  npc->mWorldMatrix.SetTranslation(tzVector3{{{7, -2, 0}}});
  auto* explodable = new AnimatedModelExplodable(EXPLODABLE_CAMERAGUY, npc);
  EXPECT_EQ(SidelineExplodableManager::GetNumExplodables(), 1);
  ASSERT_NE(AnimatedModelExplodable::sAnimatedModelExplodableList.head, nullptr);
  EXPECT_EQ(AnimatedModelExplodable::sAnimatedModelExplodableList.head->mpExplodable, explodable);
  // The explodable reports the place of its character and was given none of its own.
  EXPECT_NEAR(explodable->GetWorldMatrix().e2[3][0], 7.0f, kEps);
  explodable->SetUnexplodedModelVisibility(false);
  EXPECT_FALSE(npc->mbIsVisible);
  explodable->SetUnexplodedModelVisibility(true);
  EXPECT_TRUE(npc->mbIsVisible);
  // The character is the NPC manager's; the explodable the explodable manager's.
  SidelineExplodableManager::CleanUp();
  EXPECT_EQ(SidelineExplodableManager::GetNumExplodables(), 0);
  EXPECT_EQ(AnimatedModelExplodable::sAnimatedModelExplodableList.head, nullptr);
  // Both ends must be cleared, since a stale tail would leave the list pointing at a freed node.
  EXPECT_EQ(AnimatedModelExplodable::sAnimatedModelExplodableList.tail, nullptr);
  // The character must outlive its explodable, so it is read after the clean-up and deleted by the
  // test itself.
  EXPECT_TRUE(npc->mbIsVisible);
  delete npc;
}

TEST(NPCTemplates, EveryRowFollowsTheKindsFilePatternAndOnlyTheBossGoesToTheVirtualHeap) {
  // The order must follow the template ids, because the index is used both as the row and as the
  // expected id.
  const char* kinds[NUM_NPC_TEMPLATES] = {"cameraguy", "standupcamera", "medic", "securityguard",
                                          "tvtruck",   "blimp",         "grindel", "gorath"};
  for (int i = 0; i < NUM_NPC_TEMPLATES; ++i) {
    const NPCTemplateInfo& row = g_NPCTemplateInfo[i];
    const std::string k = kinds[i];
    SCOPED_TRACE(k);
    EXPECT_EQ(row.id, i);
    EXPECT_EQ(std::string(row.modelFilename), "characters/" + k + "/" + k + ".glg");
    EXPECT_EQ(std::string(row.textureFilename), "characters/" + k + "/" + k + ".glt");
    EXPECT_EQ(std::string(row.hierarchyFilename), "art/animation/" + k + ".shier");
    EXPECT_EQ(std::string(row.hierarchyName), k);
    EXPECT_EQ(std::string(row.animFilename), "art/animation/" + k + ".sanim");
    EXPECT_EQ(row.loadAnimsVirtual != 0, k == "gorath");
  }
  // The helper names in the order they are tried; the release program has no TV truck.
  bool truck = false;
  // The conversion to std::string makes this a comparison of text; two plain pointers would be
  // compared by address.
  for (int k = 0; k < g_nNumNPCHelperKinds; ++k) truck |= std::string(g_NPCHelperKinds[k].genericName) == "tvtruck";
  EXPECT_EQ(truck, !TZ_RELEASE);
  EXPECT_EQ(std::string(g_NPCHelperKinds[0].genericName), "cameraguy");
  EXPECT_EQ(std::string(g_NPCHelperKinds[1].genericName), "standupcamera");
  EXPECT_EQ(g_aCameraOOIConstraint, 0x8000);
  EXPECT_EQ(g_nCameraSpinMax, 0x71C7);
}

}  // namespace
