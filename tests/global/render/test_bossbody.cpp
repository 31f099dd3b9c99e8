// The boss's and the chained biter's bodies on the default disc's rigs
// (content/npcs), made by the NPC manager over a scratch disc: the rigs'
// joints and clip lengths the behaviour needs, the sound cues the boss's
// clips raise as they play, the throwing arm's layer, the head joint the
// drawing keeps, a hidden boss that draws nothing, and the biter's landing.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/physics/physicsstartup.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/player.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/gamerender/sidelineexplodable.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/physicsitems.h"
#include "global/src/physics/physicsworld.h"
#include "sdk/dvd/dvd.h"
#include "tests/global/render/render_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tools/common/toolio.h"
#include "tools/npcset/npcset.h"

namespace {

// Returns the rig's whole text. A file that can't be opened gives an empty string and no error, so
// SetUp's check of BuildNPC is the first place where it can show.
std::string ReadRig(const char* kind) {
  std::ifstream in(std::string(MD_CONTENT_DIR) + "/npcs/" + kind + ".rig");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One heard event. The frame is not part of the event itself: Hear copies it from m_Frame, so two
// events of one step carry exactly the same value.
struct Heard {
  u32 event;
  f32 frame;  // the playing clip's key at the step that raised it
};

// Each test starts from a new manager over freshly built rig files. The events the boss raises
// wait in m_Events until DispatchEvents hands them to Hear, which stores them in m_Heard beside
// the clip's key; FramesOf then picks out one kind. A test that wants only a clip's cues starts
// the action, clears m_Heard and then calls PlayBoss.
class BossBodyTest : public rendertest::RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    glInventory.Create();
    PhysicsStartup();
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(m_Disc.Path().c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    for (const char* kind : {"gorath", "grindel"}) {
      std::map<std::string, std::vector<std::uint8_t>> files;
      std::vector<std::string> errors;
      ASSERT_TRUE(tools::npcset::BuildNPC(kind, ReadRig(kind), &files, &errors)) << (errors.empty() ? "" : errors[0]);
      for (const auto& [path, bytes] : files) {
        std::string lower = path;
        // The cast matters: std::tolower is undefined for a negative char, which a byte above 127
        // can be. On a host that tells case apart, only the lower-case spelling finds the file
        // afterwards.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ASSERT_TRUE(tools::WriteWholeFile(std::filesystem::path(m_Disc.Path()) / lower, bytes, &errors));
      }
    }
    m_Events = EventManager::Create(EVENT_POOL_COUNT, EVENT_RECORD_SIZE);
    m_Events->AddEventHandler(&BossBodyTest::Hear, this, 0xFFFFFFFFu);
    m_Manager = new NPCManager();
    ASSERT_NE(m_Manager->mpGorath, nullptr);
    ASSERT_NE(m_Manager->mpGrindel, nullptr);
  }
  void TearDown() override {
    // The manager goes first, while the events, physics and inventory it was made over still
    // exist. TearDown also runs after an ASSERT has failed in SetUp; the pointers may then still
    // be null, and deleting null does nothing.
    delete m_Manager;
    m_Manager = nullptr;
    delete m_Events;
    g_pEventManager = nullptr;
    SidelineExplodableManager::CleanUp();
    PhysicsLoader::DestroyPhysics();
    glx_SetLoadCallback(nullptr);
    glInventory.Delete();
    RenderTest::TearDown();
  }

  static void Hear(Event* event, void* self) {
    BossBodyTest& t = *static_cast<BossBodyTest*>(self);
    t.m_Heard.push_back(Heard{event->m_uEventID, t.m_Frame});
  }
  // Steps the boss until its body clip has ended (or n steps), hearing each step's events.
  void PlayBoss(int n) {
    Gorath& boss = *m_Manager->mpGorath;
    // A different controller pointer marks the end of this clip. After the change the old pointer
    // is only compared, not read, as its controller may be gone.
    cPN_SAnimController* clip = boss.mpAnimController;
    for (int i = 0; i < n; ++i) {
      boss.Update(kStep);
      // Leaves before dispatching, so events raised in the step that changed the clip stay queued
      // and are not heard by this call.
      if (boss.mpAnimController != clip) break;
      // Set before the dispatch, because Hear copies it. m_fTime runs from 0 to 1 over the clip:
      // at 0.5 in a clip of 40 keys the frame is 20.
      m_Frame = clip->m_fTime * static_cast<f32>(clip->m_pSAnim->GetNumKeys());
      m_Events->DispatchEvents();
    }
  }
  // Keeps the order of hearing and the repeats, so that a cue raised twice in one step shows as
  // two equal frames.
  std::vector<f32> FramesOf(u32 event) const {
    std::vector<f32> frames;
    for (const Heard& h : m_Heard)
      if (h.event == event) frames.push_back(h.frame);
    return frames;
  }

  static constexpr f32 kStep = 0.02f;
  // The keys one step moves a clip on.
  static constexpr f32 kKeysPerStep = kStep * SANIM_KEYS_PER_SECOND;

  ScratchFolder m_Disc;
  NPCManager* m_Manager = nullptr;
  EventManager* m_Events = nullptr;
  std::vector<Heard> m_Heard;
  f32 m_Frame = 0.0f;
};

// ---- the rigs ---------------------------------------------------------------------------------

TEST_F(BossBodyTest, TheBossRigHasItsHeadItsThrowingArmAndClipsLongEnoughForTheirCues) {
  const Gorath& boss = *m_Manager->mpGorath;
  const cSHierarchy& skeleton = *m_Manager->mNPCTemplate[NPC_TEMPLATE_GORATH].hierarchy;
  EXPECT_EQ(boss.mnHeadJointIndex, skeleton.GetNodeIndexByID(tzStringLowerHash("bip01 head")));
  // Without this, two failed lookups that gave the same negative index would pass as equal.
  EXPECT_GE(boss.mnHeadJointIndex, 0);
  ASSERT_GT(skeleton.GetNumNodes(), GORATH_THROW_ARM_NODE);
  EXPECT_EQ(skeleton.GetNodeID(GORATH_THROW_ARM_NODE), tzStringLowerHash("bip01 r upperarm"));
  struct Clip {
    int anim;
    // The least number of keys, not the exact one. Keys count from 0, so the landing's cue at 25.0
    // asks for 26.
    u32 keys;
  } const clips[] = {{GORATH_ANIM_IDLE, 1},  {GORATH_ANIM_LAND, 26}, {GORATH_ANIM_WALK, 26}, {GORATH_ANIM_JUMP, 17},
                     {GORATH_ANIM_ROAR, 14}, {GORATH_ANIM_ROLL, 33}, {GORATH_ANIM_THROW, 40}};
  for (const Clip& c : clips) {
    SCOPED_TRACE(g_szGorathAnimNames[c.anim]);
    ASSERT_NE(boss.mpAnim[c.anim], nullptr);
    EXPECT_GE(boss.mpAnim[c.anim]->GetNumKeys(), c.keys);
  }
  // Walking and rolling carry the boss forward (its facing is the clip's x).
  for (int anim : {GORATH_ANIM_WALK, GORATH_ANIM_ROLL}) {
    SCOPED_TRACE(g_szGorathAnimNames[anim]);
    tzVector3 start, end;
    boss.mpAnim[anim]->GetRootTrans(0.0f, start);
    boss.mpAnim[anim]->GetRootTrans(1.0f, end);
    EXPECT_GT(end.x - start.x, 1.0f);
    EXPECT_EQ(end.y - start.y, 0.0f);
  }
  const Grindel& biter = *m_Manager->mpGrindel;
  EXPECT_NE(biter.mpIdleAnim, nullptr);
  EXPECT_NE(biter.mpRecoverAnim, nullptr);
  EXPECT_NE(biter.mpDropAnim, nullptr);
}

TEST_F(BossBodyTest, TheBitersNodeTwoIsAtTheMiddleOfItsBody) {
  Grindel& biter = *m_Manager->mpGrindel;
  // One step first, so that the accumulator holds a pose of the biter's clip. With the identity
  // world matrix below, each node's z is its height in the biter's own space.
  biter.Update(kStep);
  tzMatrix4 world;
  world.SetIdentity();
  biter.mpPoseAccumulator->BuildNodeMatrices(world);
  f32 lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < biter.mpPoseAccumulator->GetNumNodes(); ++i) {
    const f32 z = biter.mpPoseAccumulator->GetNodeMatrix(i).GetTranslation().z;
    lo = std::fmin(lo, z);
    hi = std::fmax(hi, z);
  }
  const f32 z2 = biter.mpPoseAccumulator->GetNodeMatrix(GRINDEL_BODY_NODE).GetTranslation().z;
  // The band is the middle half of the body: with nodes from 0 to 2, this one may lie between 0.5
  // and 1.5.
  EXPECT_NEAR(z2, 0.5f * (lo + hi), 0.25f * (hi - lo));
}

// ---- the cues ---------------------------------------------------------------------------------

TEST_F(BossBodyTest, TheLandingRaisesItsCuesAtTheirFramesAndTwoStepsTogether) {
  Gorath& boss = *m_Manager->mpGorath;
  boss.ActionFall();
  m_Events->DispatchEvents();
  ASSERT_EQ(FramesOf(GE_GORATH_FALL).size(), 1u) << "the arrival sound";
  m_Heard.clear();
  ASSERT_EQ(boss.mAnimID, GORATH_ANIM_LAND);
  PlayBoss(200);
  struct Cue {
    u32 event;
    std::vector<f32> frames;
  } const cues[] = {{GE_GORATH_SOUND_CUE_72, {8.2f}},
                    {GE_GORATH_SOUND_CUE_77, {18.3f, 18.3f}},
                    {GE_GORATH_SOUND_CUE_78, {25.0f}}};
  for (const Cue& c : cues) {
    SCOPED_TRACE(c.event);
    const std::vector<f32> heard = FramesOf(c.event);
    ASSERT_EQ(heard.size(), c.frames.size());
    for (size_t i = 0; i < heard.size(); ++i) {
      // A cue is raised by the first step that reaches its frame, so it is heard less than one
      // step's keys late. If a step moved 0.5 keys, the cue at 8.2 would have to be heard between
      // 8.2 and 8.7; the extra 0.001 allows for rounding.
      EXPECT_GE(heard[i], c.frames[i]);
      EXPECT_LT(heard[i], c.frames[i] + kKeysPerStep + 1e-3f);
    }
  }
}

TEST_F(BossBodyTest, TheRollRaisesTwoFootstepsTogetherAtFrameTwentyTwoPointSeven) {
  Gorath& boss = *m_Manager->mpGorath;
  boss.ActionRoll();
  m_Heard.clear();
  ASSERT_EQ(boss.mAnimID, GORATH_ANIM_ROLL);
  PlayBoss(200);
  std::vector<f32> steps = FramesOf(GE_GORATH_SOUND_CUE_77);
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0], steps[1]) << "the pair at 22.7";
  EXPECT_GE(steps[0], 22.7f);
  EXPECT_LT(steps[0], 22.7f + kKeysPerStep + 1e-3f);
  EXPECT_EQ(FramesOf(GE_GORATH_SOUND_CUE_73).size(), 1u);
  EXPECT_EQ(FramesOf(GE_GORATH_SOUND_CUE_75).size(), 1u);
}

TEST_F(BossBodyTest, TheThrowLayerWeighsTheThrowingArmFullyAndItsAncestorsLess) {
  Gorath& boss = *m_Manager->mpGorath;
  boss.ActionThrow();
  ASSERT_NE(boss.mpFeatherController, nullptr);
  ASSERT_EQ(boss.mpFeatherBlender->GetChild(1), boss.mpFeatherController);
  const cSHierarchy& skeleton = *m_Manager->mNPCTemplate[NPC_TEMPLATE_GORATH].hierarchy;
  const f32* w = boss.mpFeatherBlender->m_pFeatherWeights;
  EXPECT_EQ(w[GORATH_THROW_ARM_NODE], 1.0f);
  const int forearm = skeleton.GetNodeIndexByID(tzStringLowerHash("bip01 r forearm"));
  EXPECT_EQ(w[forearm], 1.0f);
  const int clavicle = skeleton.GetParent(GORATH_THROW_ARM_NODE);
  EXPECT_NEAR(w[clavicle], 0.2f, 1e-6f);
  // Each step up from the arm keeps a fifth of the weight below it: 1, 0.2, then 0.2 x 0.2 = 0.04.
  // The forearm under the arm keeps 1, and the left thigh, off this chain, gets 0.
  EXPECT_NEAR(w[skeleton.GetParent(clavicle)], 0.04f, 1e-6f);
  EXPECT_EQ(w[skeleton.GetNodeIndexByID(tzStringLowerHash("bip01 l thigh"))], 0.0f);
  // Hiding takes the layer away at once.
  boss.ActionHide();
  // No Update comes between, so both pointers have to be cleared by ActionHide itself.
  EXPECT_EQ(boss.mpFeatherBlender->GetChild(1), nullptr);
  EXPECT_EQ(boss.mpFeatherController, nullptr);
}

// ---- drawing ----------------------------------------------------------------------------------

TEST_F(BossBodyTest, AHiddenBossDrawsNothingAndADrawnOneKeepsItsHeadMatrix) {
  Gorath& boss = *m_Manager->mpGorath;
  boss.Update(kStep);
  tzMatrix4 world;
  world.SetIdentity();
  // Off the origin, so that a head matrix left at identity would not match the head's x.
  world.SetTranslation(tzVector3{{{3.0f, 1.0f, 0.0f}}});
  boss.mpPoseAccumulator->BuildNodeMatrices(world);
  ASSERT_FALSE(boss.mbIsVisible);
#if TZ_RELEASE
  boss.RenderFromReplay(*boss.mpPoseAccumulator, world);
#else
  boss.RenderFromReplay(*boss.mpPoseAccumulator);
#endif
  EXPECT_EQ(boss.mpLastModel, nullptr) << "no body, so no shadow";
  const tzVector3 head = boss.mpPoseAccumulator->GetNodeMatrix(boss.mnHeadJointIndex).GetTranslation();
  EXPECT_FLOAT_EQ(boss.mLastHeadMatrix.GetTranslation().x, head.x) << "kept while hidden too";
  boss.mbIsVisible = true;
#if TZ_RELEASE
  boss.RenderFromReplay(*boss.mpPoseAccumulator, world);
#else
  boss.RenderFromReplay(*boss.mpPoseAccumulator);
#endif
  EXPECT_NE(boss.mpLastModel, nullptr);
  boss.mbIsVisible = false;
}

#if !TZ_RELEASE
TEST_F(BossBodyTest, DoGorathPlaysTheBossWithTheComputerPlayersOffAndShowsItsLabels) {
  delete m_Manager;
  gbOverrideAI = gbShowGorathState = gbNoGorath = false;
  Config::Global().Set("do_gorath", true);
  m_Manager = new NPCManager();
  // The configuration is shared by the whole program. The constructor has read the switch by now,
  // and a manager made by a later test must not find it on.
  Config::Global().Set("do_gorath", false);
  EXPECT_TRUE(gbOverrideAI);
  EXPECT_TRUE(gbShowGorathState);
  EXPECT_FALSE(gbNoGorath) << "a missing no_gorath is off";
  Gorath& boss = *m_Manager->mpGorath;
  const bool savedNoAI = gbNoAIPlay;
  gbNoAIPlay = true;
  boss.ActionRoll();
  boss.Update(kStep);
  EXPECT_TRUE(boss.mbIsVisible) << "the roll goes on with the computer players off";
  gbOverrideAI = false;
  // Hidden again first, as the roll before left the boss visible and the last check would
  // otherwise see that old state.
  boss.ActionHide();
  boss.ActionRoll();
  boss.Update(kStep);
  EXPECT_FALSE(boss.mbIsVisible) << "without the switch the boss waits with them";
  gbNoAIPlay = savedNoAI;
  gbShowGorathState = false;
}
#endif

// ---- the biter's landing ----------------------------------------------------------------------

TEST_F(BossBodyTest, TheLandingBiterSitsOnItsTargetThenChasesWithAProjectedShadow) {
  Grindel& biter = *m_Manager->mpGrindel;
  cFielder target;
  target.m_v3Position = tzVector3{{{2.0f, 1.0f, 0.0f}}};
  biter.Fall(nullptr, &target);
  EXPECT_FALSE(gbGrindelProjectedShadow);
  // Without a match the fall time is 0: it lands at once.
  biter.Update(kStep);
  ASSERT_EQ(biter.meGrindelState, CHAIN_STATE_RECOVER);
  bool followedEarly = true, leftLate = false;
  for (int i = 0; i < 400 && biter.meGrindelState == CHAIN_STATE_RECOVER; ++i) {
    // Moving the target each step tells following from resting: once the biter stays behind it is
    // at least 0.01 off, far over the 0.00001 allowed.
    target.m_v3Position.x += 0.01f;
    // Read before the Update, because the step moves the time on and may put another controller in
    // place when the landing ends.
    const f32 t = biter.mpAnimController->m_fTime;
    biter.Update(kStep);
    if (t < 0.625f && std::fabs(biter.mv3Position.x - target.m_v3Position.x) > 1e-5f) followedEarly = false;
    if (t >= 0.625f && std::fabs(biter.mv3Position.x - target.m_v3Position.x) > 1e-5f) leftLate = true;
  }
  EXPECT_TRUE(followedEarly) << "it sits on its target until 0.625 of the landing";
  EXPECT_TRUE(leftLate) << "then it stays where it is";
  EXPECT_EQ(biter.meGrindelState, CHAIN_STATE_CHASE);
  EXPECT_TRUE(gbGrindelProjectedShadow);
  EXPECT_EQ(biter.mpAnimController->m_ePlayMode, PM_CYCLIC);
  EXPECT_EQ(biter.mpAnimController->m_pSAnim, biter.mpIdleAnim);
  // The target is a local and dies before TearDown deletes the manager, so the biter is put away
  // while the target still exists.
  biter.Hide();
}

}  // namespace
