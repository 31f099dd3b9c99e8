// Controllers following a pose: systems bound to a joint play at it, climbing
// bindings move up the skeleton toward the root with the effect's age, and a
// joint the skeleton lacks plays at the controller's position.
#include <gtest/gtest.h>

#include <memory>

#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "tests/engine/effects/particletesthelpers.h"
#include "tests/support/sanim_test_files.h"

namespace {

using fxtest::GroupHolder;
using fxtest::MakeTemplate;
using fxtest::SpecFor;

constexpr int kPelvis = 1, kArm = 3;

// root > pelvis > spine > arm, posed by hand one unit apart: the root at the
// origin, pelvis and spine straight up, the arm one unit out along x.
class EmissionPoseTest : public fxtest::ParticleTest {
protected:
  void SetUp() override {
    ParticleTest::SetUp();
    tools::sanim::Skeleton s =
        sanimtest::MakeSkeleton({{"root", ""}, {"pelvis", "root"}, {"spine", "pelvis"}, {"arm", "spine"}});
    m_File = std::make_unique<sanimtest::LoadedFile>(sanimtest::SkeletonBytes(s));
    m_Skeleton.reset(cSHierarchy::Initialize(m_File->TopChunk(0)));
    ASSERT_NE(m_Skeleton, nullptr);
    m_Pose = std::make_unique<cPoseAccumulator>(m_Skeleton.get(), false, true);
    tzMatrix4 world;
    world.SetIdentity();
    m_Pose->Pose(nullptr, world);
    const tzVector3 at[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 2.0f}, {1.0f, 0.0f, 2.0f}};
    for (int i = 0; i < 4; ++i) m_Pose->GetNodeMatrix(i).GetTranslation() = at[i];
  }
  void TearDown() override {
    EmissionManager::Shutdown();
    m_Pose.reset();
    m_Skeleton.reset();
    ParticleTest::TearDown();
  }

  // A controller of one fountain bound to the joint, following the pose.
  EmissionController* Follow(GroupHolder& group) {
    EmissionController* c = EmissionManager::Create(&group.group, 0);
    c->SetPosition(tzVector3{7.0f, 8.0f, 9.0f});
    c->SetPoseAccumulator(m_Pose.get());
    return c;
  }
  EffectsSpec JointSpec(u32 joint, eJointBinding binding) {
    EffectsSpec spec = SpecFor(&m_Fountain);
    spec.m_eAttach = FXBind_Joint;
    spec.m_uJointID = joint;
    spec.m_eJointBinding = binding;
    spec.m_fJointVelocity = 1.0f;
    return spec;
  }

  EffectsTemplate m_Fountain = MakeTemplate(FX_FOUNTAIN_FOREVER_LIFE, 1.0f, 0.5f);
  std::unique_ptr<sanimtest::LoadedFile> m_File;
  std::unique_ptr<cSHierarchy> m_Skeleton;
  std::unique_ptr<cPoseAccumulator> m_Pose;
};

TEST_F(EmissionPoseTest, JointBindingPlaysAtTheJointAndAnOverrideReplacesIt) {
  GroupHolder group{{JointSpec(m_Skeleton->GetNodeID(kArm), JB_Normal)}};
  EmissionController* c = Follow(group);
  EmissionManager::Update(0.1f);
  const ParticleSystem* s = c->m_Systems.Head();
  EXPECT_EQ(s->m_vPosition.x, 1.0f);
  EXPECT_EQ(s->m_vPosition.z, 2.0f);
  c->m_uJointIDOverride = m_Skeleton->GetNodeID(kPelvis);
  EmissionManager::Update(0.1f);
  EXPECT_EQ(s->m_vPosition.x, 0.0f);
  EXPECT_EQ(s->m_vPosition.z, 1.0f);
}

TEST_F(EmissionPoseTest, AscendingBindingClimbsTowardTheRootWithTheAge) {
  GroupHolder group{{JointSpec(m_Skeleton->GetNodeID(kArm), JB_Ascend)}};
  EmissionController* c = Follow(group);
  c->SetVelocity(tzVector3{5.0f, 0.0f, 0.0f});
  struct Case {
    f32 step;
    tzVector3 expected;   // after the step, at the age reached
  };
  const Case cases[] = {
      {0.5f, {0.5f, 0.0f, 2.0f}},   // half way along the arm
      {1.0f, {0.0f, 0.0f, 1.5f}},   // past the spine, half way to the pelvis
      {2.0f, {0.0f, 0.0f, 0.0f}},   // beyond the root: stays at the root
  };
  for (const Case& k : cases) {
    EmissionManager::Update(k.step);
    const ParticleSystem* s = c->m_Systems.Head();
    EXPECT_NEAR(s->m_vPosition.x, k.expected.x, 1e-5f) << "age " << c->m_Age;
    EXPECT_NEAR(s->m_vPosition.z, k.expected.z, 1e-5f) << "age " << c->m_Age;
    EXPECT_EQ(s->m_vVelocity.x, 0.0f) << "a climbing effect inherits no velocity";
  }
}

TEST_F(EmissionPoseTest, JointTheSkeletonLacksPlaysAtTheControllersPosition) {
  GroupHolder group{{JointSpec(0xABCDEF01u, JB_Normal)}};
  EmissionController* c = Follow(group);
  EmissionManager::Update(0.1f);
  EXPECT_EQ(c->m_Systems.Head()->m_vPosition.x, 7.0f);
  EXPECT_EQ(c->m_Systems.Head()->m_vPosition.z, 9.0f);
}

}  // namespace
