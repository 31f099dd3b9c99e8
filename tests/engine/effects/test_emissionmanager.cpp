// The emission manager and its controllers: lifecycle and callbacks,
// selection by user data, eviction and the lingering limit, terrain, ids,
// effect lights, the error log and replay records.
#include <gtest/gtest.h>

#include <string>

#include <vector>

#include "tests/engine/effects/particletesthelpers.h"

namespace {

using fxtest::GroupHolder;
using fxtest::MakeTemplate;
using fxtest::ParticleTest;
using fxtest::SpecFor;

// Kept at file scope because the callback is a plain function and cannot carry state of its own.
// SetUp resets it for each test.
int s_Finished = 0;
void CountFinished(EmissionController&) { ++s_Finished; }

class EmissionTest : public ParticleTest {
protected:
  void SetUp() override {
    ParticleTest::SetUp();
    s_Finished = 0;
  }
  // A fountain that never ends by itself.
  EffectsTemplate m_Fountain = MakeTemplate(FX_FOUNTAIN_FOREVER_LIFE, 1.0f, 0.5f);
  // Built from the address of m_Fountain, so it must stay declared after it: members are
  // constructed in declaration order and destroyed in reverse.
  GroupHolder m_Forever{{SpecFor(&m_Fountain)}};
  // Its controllers have no systems, so they must not be passed to Dying.
  GroupHolder m_Empty{{}};

  // Looks at the first system only, and needs a controller that has at least one.
  static bool Dying(const EmissionController* c) { return c->m_Systems.Head()->m_bAmDying; }
  static s32 Count() { return EmissionManager::GetContainer().Count(); }
};

// ---- lifecycle ----------------------------------------------------------------------------

TEST_F(EmissionTest, GroupWithoutEntriesIsOverOnItsFirstUpdateAndFiresFinishedOnce) {
  EmissionController* c = EmissionManager::Create(&m_Empty.group, 0);
  c->SetFinishedCallback(&CountFinished);
  // Creation does not judge whether there is anything to play; the first update does, and removes
  // the controller.
  EXPECT_TRUE(EmissionManager::IsStillAlive(c));
  EmissionManager::Update(0.1f);
  EXPECT_FALSE(EmissionManager::IsStillAlive(c));
  EXPECT_EQ(s_Finished, 1);
}

// The callback fires at the first of the two events, dying or destruction, and not again at the
// other. c has already fired on Die, so its destruction leaves the count at 1, while d never died
// and fires when destroyed.
TEST_F(EmissionTest, FinishedFiresOnceAcrossDieAndDestruction) {
  EmissionController* c = EmissionManager::Create(&m_Forever.group, 0);
  c->SetFinishedCallback(&CountFinished);
  c->Die();
  EXPECT_EQ(s_Finished, 1);
  // User data 0 is matched exactly, and a null group stands for any group.
  EmissionManager::Destroy(0, nullptr);
  EXPECT_EQ(s_Finished, 1);
  EmissionController* d = EmissionManager::Create(&m_Forever.group, 0);
  d->SetFinishedCallback(&CountFinished);
  EmissionManager::Destroy(0, &m_Forever.group);
  EXPECT_EQ(s_Finished, 2) << "destruction fires a callback still set";
}

TEST_F(EmissionTest, NullGroupGivesAControllerThatPlaysNothing) {
  EmissionController* c = EmissionManager::Create(nullptr, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->m_Systems.IsEmpty());
  // Moving and updating must both cope with the empty list of systems.
  c->SetPosition(tzVector3{1.0f, 2.0f, 3.0f});
  EmissionManager::Update(0.1f);
  EXPECT_FALSE(EmissionManager::IsStillAlive(c));
}

TEST_F(EmissionTest, UpdateCallbackRunsWhenSetAndEveryUpdate) {
  // Static, so that the lambda can reach it without a capture; a lambda with captures would not
  // convert to a plain function pointer.
  static int calls = 0;
  calls = 0;
  EmissionController* c = EmissionManager::Create(&m_Forever.group, 0);
  // The plus sign turns the lambda into a function pointer.
  c->SetUpdateCallback(+[](EmissionController& e) {
    ++calls;
    e.SetPosition(tzVector3{0.0f, 0.0f, 4.0f});
  });
  EXPECT_EQ(calls, 1) << "called once at once, to place the effect";
  EXPECT_EQ(c->GetPosition().z, 4.0f);
  EmissionManager::Update(0.1f);
  EXPECT_EQ(calls, 2);
  // The system takes its position from the controller during the update, so a move made in the
  // callback shows in the same update.
  EXPECT_EQ(c->m_Systems.Head()->m_vPosition.z, 4.0f);
}

TEST_F(EmissionTest, DisabledControllerKeepsItsAgeAndEmitsNothing) {
  EmissionController* c = EmissionManager::Create(&m_Forever.group, 0);
  EmissionManager::Update(0.5f);
  c->m_bDisabled = true;
  // Taken after disabling, so it includes the particles of the first update. The second update
  // must leave that number as it is.
  const s32 particles = fxNumParticlesActive();
  EmissionManager::Update(0.5f);
  EXPECT_FLOAT_EQ(c->m_Age, 0.5f);
  EXPECT_EQ(fxNumParticlesActive(), particles);
}

TEST_F(EmissionTest, JointEntryWithoutPosePlaysAtThePositionAndLogsOnce) {
  EffectsSpec spec = SpecFor(&m_Fountain);
  spec.m_eAttach = FXBind_Joint;
  // No pose is ever supplied for this joint, so the entry falls back to the controller's position.
  spec.m_uJointID = 0x55;
  spec.m_bGround = true;
  spec.m_fOffset = 0.5f;
  GroupHolder joint{{spec}};
  EmissionController* c = EmissionManager::Create(&joint.group, 0);
  c->SetPosition(tzVector3{3.0f, 4.0f, 9.0f});
  const s32 errors = EmissionManager::GetNumErrors();
  EmissionManager::Update(0.1f);
  EmissionManager::Update(0.1f);
  // Two updates meet the missing pose but just one error is added. The release program keeps no
  // log, so there the count does not move.
  EXPECT_EQ(EmissionManager::GetNumErrors(), errors + (TZ_RELEASE ? 0 : 1));
  const ParticleSystem* s = c->m_Systems.Head();
  EXPECT_EQ(s->m_vPosition.x, 3.0f);
  // The controller's height of 9 is not used: ground placement replaces z, and the offset of 0.5
  // is then added.
  EXPECT_FLOAT_EQ(s->m_vPosition.z, FX_DEFAULT_GROUND + 0.5f) << "ground height, then the offset";
}

TEST_F(EmissionTest, JointEntryWithoutJointGetsNoSystem) {
  EffectsSpec spec = SpecFor(&m_Fountain);
  spec.m_eAttach = FXBind_Joint;
  spec.m_uJointID = FX_NO_JOINT;
  // The second entry is an ordinary one, which shows that the entry without a joint is left out
  // without affecting its neighbours.
  GroupHolder joint{{spec, SpecFor(&m_Fountain)}};
  EmissionController* c = EmissionManager::Create(&joint.group, 0);
  EXPECT_EQ(c->m_Systems.Count(), 1);
}

TEST_F(EmissionTest, SystemSkippedForItsTerrainDoesNotKeepTheEffectAlive) {
  EffectsTemplate burst = MakeTemplate(0.0f, 1.0f, 0.1f);
  u32 grass = 0x600D;
  EffectsTerrainSpec terrains;
  terrains.m_pTerrainIDs = &grass;
  terrains.m_uNumTerrains = 1;
  EffectsSpec onGrass = SpecFor(&m_Fountain);
  onGrass.m_pTerrainSpec = &terrains;
  GroupHolder group{{onGrass, SpecFor(&burst)}};
  // Does not match the single listed terrain, so the fountain is skipped. It would never end by
  // itself, so counting it would keep the effect alive for good.
  fxSetTerrain(0xBAD);
  EmissionController* c = EmissionManager::Create(&group.group, 0);
  EmissionManager::Update(0.2f);
  EXPECT_FALSE(EmissionManager::IsStillAlive(c)) << "the burst ended; the skipped fountain does not count";
  // The terrain is global state, so it is set back for the tests that follow.
  fxSetTerrain(0);
  // The list is a local variable, so the pointer to it is cleared before the spec is destroyed.
  terrains.m_pTerrainIDs = nullptr;
}

// ---- selection ----------------------------------------------------------------------------

TEST_F(EmissionTest, KillSelectsUserDataExactlyAndIsPlayingTakesZeroAsAny) {
  EmissionController* zero = EmissionManager::Create(&m_Forever.group, 0);
  EmissionController* seven = EmissionManager::Create(&m_Forever.group, 0);
  seven->m_uUserData = 7;
  EmissionController* other = EmissionManager::Create(&m_Empty.group, 0);
  other->m_uUserData = 7;
  // Here 0 means exactly 0, so the controllers marked 7 are spared although the group is left
  // open.
  EmissionManager::Kill(0, nullptr);
  EXPECT_TRUE(Dying(zero));
  EXPECT_FALSE(Dying(seven));
  // The one controller of this group has user data 7, so this is true just because 0 matches any
  // user data in IsPlaying.
  EXPECT_TRUE(EmissionManager::IsPlaying(0, &m_Empty.group));
  EXPECT_TRUE(EmissionManager::IsPlaying(7, nullptr));
  EXPECT_FALSE(EmissionManager::IsPlaying(8, nullptr));
  // Both conditions must hold: the other controller also has user data 7 but plays a different
  // group, and so survives.
  EmissionManager::Destroy(7, &m_Forever.group);
  EXPECT_FALSE(EmissionManager::IsStillAlive(seven));
  EXPECT_TRUE(EmissionManager::IsStillAlive(other));
}

// ---- eviction and lingering ----------------------------------------------------------------------

TEST_F(EmissionTest, OneOverTheLimitMakesTheOldestNonExemptDieInTheNextUpdate) {
  std::vector<EmissionController*> all;
  // Going over the limit evicts nothing at creation time; the check below expects all of them
  // still running until the next update.
  for (int i = 0; i < FX_MAX_CONTROLLERS + 1; ++i) all.push_back(EmissionManager::Create(&m_Forever.group, 0));
  // Exempting the first two shows that eviction passes over them instead of giving up at the
  // oldest.
  all[0]->m_uUserData = FX_USERDATA_NO_EVICT;
  all[1]->m_uUserData = FX_USERDATA_NO_EVICT;
  for (EmissionController* c : all) EXPECT_FALSE(Dying(c));
  EmissionManager::Update(0.1f);
  EXPECT_FALSE(Dying(all[0]));
  EXPECT_FALSE(Dying(all[1]));
  EXPECT_TRUE(Dying(all[2])) << "the oldest one not exempt";
  for (size_t i = 3; i < all.size(); ++i) EXPECT_FALSE(Dying(all[i])) << i;
  EXPECT_EQ(Count(), FX_MAX_CONTROLLERS + 1) << "a dying controller stays until its particles are gone";
}

TEST_F(EmissionTest, KillOldestTakesStrictlyYoungerOnEachPassAndNeverAgeZero) {
  // In creation order, each pass takes the first controller younger than the
  // last one taken: 0.4, then 0.2 (not the second 0.4), then 0.1; the next
  // pass finds only age 0 and ends the eviction.
  struct Row {
    f32 age;
    bool dies;
  };
  const Row rows[] = {{0.4f, true}, {0.4f, false}, {0.2f, true}, {0.3f, false}, {0.1f, true}, {0.0f, false}};
  std::vector<EmissionController*> all;
  for (const Row& row : rows) {
    all.push_back(EmissionManager::Create(&m_Forever.group, 0));
    // Ages are set by hand, as all of these controllers would otherwise have age 0 and none could
    // be taken.
    all.back()->m_Age = row.age;
  }
  // Five are asked for but three can be taken, so the eviction ends for want of candidates and not
  // because the number was reached.
  EmissionManager::KillOldest(5, /*lingeringOnly=*/false);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(Dying(all[i]), rows[i].dies) << "controller " << i;
}

TEST_F(EmissionTest, ThirteenthLingeringEffectEndsTheOldestLingeringAtOnce) {
  EffectsSpec spec = SpecFor(&m_Fountain);
  // The lingering span starts at 0, so these controllers count as lingering from the beginning.
  spec.m_fLingerStart = 0.0f;
  spec.m_fLingerEnd = 1.0f;
  GroupHolder lingering{{spec}};
  EmissionController* plain = EmissionManager::Create(&m_Forever.group, 0);
  std::vector<EmissionController*> all;
  for (int i = 0; i < FX_MAX_LINGERING_CONTROLLERS; ++i) all.push_back(EmissionManager::Create(&lingering.group, 0));
  // Gives the controllers an age above 0. Without it the limit would find none to end, as the next
  // test shows.
  EmissionManager::Update(0.1f);
  for (EmissionController* c : all) EXPECT_FALSE(Dying(c));
  // The limit is enforced during creation, without waiting for an update as the general limit
  // does.
  EmissionController* thirteenth = EmissionManager::Create(&lingering.group, 0);
  EXPECT_TRUE(Dying(all[0])) << "the oldest lingering";
  EXPECT_FALSE(Dying(plain)) << "not lingering";
  EXPECT_FALSE(Dying(all[1]));
  EXPECT_FALSE(Dying(thirteenth));
  EXPECT_EQ(EmissionManager::GetLingeringCount(), 13) << "the dying one counts until destroyed";
  EmissionManager::Destroy(0, &lingering.group);
  // Destroying the controllers must also take them out of the lingering count.
  EXPECT_EQ(EmissionManager::GetLingeringCount(), 0);
}

TEST_F(EmissionTest, LingeringLimitSparesControllersNotYetUpdated) {
  EffectsSpec spec = SpecFor(&m_Fountain);
  spec.m_fLingerStart = 0.0f;
  spec.m_fLingerEnd = 1.0f;
  GroupHolder lingering{{spec}};
  std::vector<EmissionController*> all;
  // One over the limit, but all still at age 0, so none may be ended and the limit is exceeded for
  // now.
  for (int i = 0; i < FX_MAX_LINGERING_CONTROLLERS + 1; ++i) all.push_back(EmissionManager::Create(&lingering.group, 0));
  for (EmissionController* c : all) EXPECT_FALSE(Dying(c));
}

// ---- ids, lights, errors ---------------------------------------------------------------------------

TEST_F(EmissionTest, AutomaticIdsWrapToZeroAfter32278) {
  u16 last = 0;
  // The id counter carries on from earlier tests, so the start is unknown. Ids run from 0 to the
  // maximum, and this many steps cover a full round from any start.
  for (int i = 0; i < FX_MAX_AUTOMATIC_ID + 2; ++i) {
    EmissionController* c = EmissionManager::Create(&m_Empty.group, 0);
    last = c->m_Id;
    if (last == FX_MAX_AUTOMATIC_ID) {
      EmissionManager::Destroy(0, nullptr);
      EXPECT_EQ(EmissionManager::Create(&m_Empty.group, 0)->m_Id, 0);
      EXPECT_EQ(EmissionManager::Create(&m_Empty.group, 0)->m_Id, 1);
      return;
    }
    // Each controller is removed before the next is made, so the loop stays far from the
    // controller limit.
    EmissionManager::Destroy(0, nullptr);
  }
  FAIL() << "never reached id " << FX_MAX_AUTOMATIC_ID << ", last " << last;
}

TEST_F(EmissionTest, AtMostThreeEffectLightsAFrameAndRenderStartsAFreshFrame) {
  // The x position carries the index, so the check on light 2 shows that the first three were kept
  // and the later two dropped.
  for (int i = 0; i < 5; ++i) EmissionManager::AddEffectsLight(EffectsLight{{f32(i), 0.0f, 0.0f}, 1.0f, {}});
  EXPECT_EQ(EmissionManager::GetNumLights(), FX_MAX_EFFECT_LIGHTS);
  EXPECT_EQ(EmissionManager::GetLight(2)->m_v3Position.x, 2.0f);
  EXPECT_EQ(EmissionManager::GetLight(3), nullptr);
  EXPECT_EQ(EmissionManager::GetLight(-1), nullptr);
  EmissionManager::Render();
  EXPECT_EQ(EmissionManager::GetNumLights(), 0);
}

TEST_F(EmissionTest, ReaderErrorsReachTheLogThroughTheSinkExceptInTheReleaseProgram) {
  const s32 before = EmissionManager::GetNumErrors();
  testing::internal::CaptureStderr();
  // Goes in through the effects reader's error function and must land in the same log as the
  // direct call below.
  fxAddError("a %s problem", "reader");
  EmissionManager::AddError("the %d effect", 42);
  const std::string printed = testing::internal::GetCapturedStderr();
#if TZ_RELEASE
  EXPECT_EQ(EmissionManager::GetNumErrors(), before) << "the release program keeps no log";
  EXPECT_EQ(printed.find("the 42 effect"), std::string::npos) << "nor prints it";
#else
  EXPECT_EQ(EmissionManager::GetNumErrors(), before + 2);
  EXPECT_NE(printed.find("the 42 effect"), std::string::npos);
#endif
}

// ---- replay -------------------------------------------------------------------------------------------

TEST_F(EmissionTest, RecordedEffectsPlayBackByIdWithTheRecordedStep) {
  EmissionController* c = EmissionManager::Create(&m_Forever.group, 0);
  c->SetPosition(tzVector3{1.0f, 2.0f, 3.0f});
  c->m_uUserData = 99;
  c->SetFinishedCallback(&CountFinished);
  EmissionManager::Update(0.25f);
  const u16 id = c->m_Id;

  std::vector<u8> bytes(4096);
  EmissionManager* replay = EmissionManager::InstanceForReplayOnly();
  // Marks the save as part of a running recording. Saving while this is false counts as resuming
  // after playback and drops the replayed effects, as the end of this test checks.
  replay->mRecording = true;
  SaveFrame save(3, bytes.data(), u32(bytes.size()));
  replay->Replay(save);
  ASSERT_FALSE(save.mStream.Overflowed());
  // The stream's storage pointer moves forward as it writes, so the difference is the number of
  // bytes used, and just those are given to the loads.
  const u32 used = u32(save.mStream.mStorage - bytes.data());

  // With the original gone, the load has to build a new controller from the record alone.
  EmissionManager::Destroy(99, nullptr);   // fires the callback: 1
  EXPECT_EQ(s_Finished, 1);
  LoadFrame load(3, bytes.data(), used, REPLAY_NON_BLENDABLES, 0.05f);
  replay->Replay(load);
  EXPECT_FALSE(load.mStream.mOverflowed);
  ASSERT_EQ(Count(), 1);
  EmissionController* back = EmissionManager::GetContainer().Head();
  EXPECT_EQ(back->m_Id, id);
  EXPECT_EQ(back->m_uUserData, 99u);
  // The position is held to within 1/64 only; an exact match is not expected after the round trip.
  EXPECT_NEAR(back->m_vPosition.y, 2.0f, 1.0f / 64.0f);
  EXPECT_TRUE(back->m_Replaying);
  // The recorded age of 0.25 plus the frame's step of 0.05.
  EXPECT_FLOAT_EQ(back->m_Age, 0.30f);
  EXPECT_FLOAT_EQ(back->m_ReplayDeltaTime, 0.30f) << "a new controller starts from age 0";
  EXPECT_FALSE(replay->mRecording);

  // The same record again finds the controller by its id and keeps it.
  LoadFrame again(3, bytes.data(), used, REPLAY_NON_BLENDABLES, 0.1f);
  replay->Replay(again);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(EmissionManager::GetContainer().Head(), back);
  // The record gives 0.25 + 0.1 = 0.35 this time, and the controller already stands at 0.30, so
  // the step is the difference of 0.05.
  EXPECT_NEAR(back->m_ReplayDeltaTime, 0.05f, 1e-6f);
  EmissionManager::Update(0.5f);
  EXPECT_FLOAT_EQ(back->m_Age, 0.35f) << "a replayed effect does not age by itself";

  SaveFrame resume(3, bytes.data(), u32(bytes.size()));
  // The loads left recording off, so this save switches it back on and destroys the replayed
  // controller, which fires its restored callback.
  replay->Replay(resume);
  EXPECT_TRUE(replay->mRecording);
  EXPECT_EQ(Count(), 0) << "recording again drops the replayed effects";
  EXPECT_EQ(s_Finished, 2) << "the plain-function callback came back with the record";
}

}  // namespace
