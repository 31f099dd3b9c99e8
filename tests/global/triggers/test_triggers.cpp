// The game's animation-tag interpreter: its triggers reach the character
// trigger handler at intensity 100 only while m_FireTriggers is set, its
// scripts play their sounds either way, and the default disc's trigger file
// sets up the test character's animations.
//
// This file defines the trigger handler and the four by-name sound calls
// itself, recording them; the linker then takes these instead of the game's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "global/src/audio/audio.h"
#include "global/src/triggers/animtagscriptinterpreter.h"
#include "global/src/triggers/charactertriggers.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/animtag_test_util.h"

namespace {

struct Heard {
  std::string what;   // "trigger" or the sound call
  u32 id;             // the trigger, or the character class
  f32 value;          // the intensity, or the volume
  std::string name;   // the sound
  bool operator==(const Heard&) const = default;
};

std::vector<Heard> g_Heard;

}  // namespace

void CharacterTriggerHandler(const AnimTriggerCallbackInfo* info) {
  g_Heard.push_back(Heard{"trigger", info->m_uTrigger, info->m_fIntensity, ""});
}

namespace Audio {

#if TZ_RELEASE
SFXHandle PlayCharSFXbyStr(const char* name, NisCharacterClass character, f32 volume, f32, bool, bool,
                           const tzVector3*, const tzVector3*) {
  g_Heard.push_back(Heard{"play char", static_cast<u32>(character), volume, name});
  return SFX_NO_HANDLE;
}
SFXHandle PlayWorldSFXbyStr(const char* name, f32 volume, f32, bool, bool, const tzVector3*, const tzVector3*) {
  g_Heard.push_back(Heard{"play world", 0, volume, name});
  return SFX_NO_HANDLE;
}
#else
SFXHandle PlayCharSFXbyStr(const char* name, NisCharacterClass character, f32 volume, f32, bool, const tzVector3*,
                           const tzVector3*) {
  g_Heard.push_back(Heard{"play char", static_cast<u32>(character), volume, name});
  return SFX_NO_HANDLE;
}
SFXHandle PlayWorldSFXbyStr(const char* name, f32 volume, f32, bool, const tzVector3*, const tzVector3*) {
  g_Heard.push_back(Heard{"play world", 0, volume, name});
  return SFX_NO_HANDLE;
}
#endif
void StopCharSFXbyStr(const char* name, NisCharacterClass character) {
  g_Heard.push_back(Heard{"stop char", static_cast<u32>(character), 0.0f, name});
}
void StopWorldSFXbyStr(const char* name) { g_Heard.push_back(Heard{"stop world", 0, 0.0f, name}); }

}   // namespace Audio

namespace {

using animtagtest::AnimSet;

class GameInterpreter : public testing::Test {
protected:
  void SetUp() override { g_Heard.clear(); }

  // A file for "kick" (30 keys): a footstep at frame 6 without a function, and
  // a trigger at frame 15 whose function plays a Vantor sound; latest first, as
  // the trigger-file writer stores them, so the callbacks run earliest first.
  bool LoadKick() {
    bcasm::NativeTable natives;
    std::vector<std::string> messages;
    EXPECT_TRUE(bcasm::LoadNativeTable(MD_ANIMTAG_NATIVES, natives, messages));
    const bcasm::Result program = bcasm::Assemble(
        "function Grunt\ngrunt:\n pushs \"CHARSFX_KICK_ATTEMPT\"\n push 6\n push 0\n calln PlayCharSound\n ret\nend\n",
        "kick.bcs", natives);
    EXPECT_TRUE(program.ok);
    EXPECT_EQ(program.labels.size(), 1u);
    if (!program.ok || program.labels.empty()) return false;
    const std::vector<u8> file = animtagtest::RawTrg(
        {{tzStringHash("kick"), {{15.0f, 0xEF7B7383u, program.labels[0].offset}, {6.0f, 0xC9F4F4B0u, TRG_NO_SCRIPT}}}},
        program.image);
    return m_VM.SetupAnimationTriggersFromMemory(file.data(), static_cast<u32>(file.size()), "kick.trg",
                                                 m_Anims.Inventory());
  }

  AnimSet m_Anims{{{"kick", 30}}};
  BrevanneAnimTagScriptInterpreter m_VM{BC_GAME_STACK_WORDS};
};

TEST_F(GameInterpreter, TriggersReachTheHandlerAtIntensityHundredWhenFiring) {
  m_VM.m_FireTriggers = 1;
  ASSERT_TRUE(LoadKick());
  m_Anims.Find("kick")->FireCrossedCallbacks(0.0f, 0.6f);
  const std::vector<Heard> expected = {
      {"trigger", 0xC9F4F4B0u, 100.0f, ""},
      {"play char", 6, 100.0f, "CHARSFX_KICK_ATTEMPT"},
      {"trigger", 0xEF7B7383u, 100.0f, ""},
  };
  EXPECT_EQ(g_Heard, expected);
}

TEST_F(GameInterpreter, WithoutFiringOnlyTheScriptsRun) {
  ASSERT_EQ(m_VM.m_FireTriggers, 0) << "the characters' creation sets it";
  ASSERT_TRUE(LoadKick());
  m_Anims.Find("kick")->FireCrossedCallbacks(0.0f, 0.6f);
  EXPECT_EQ(g_Heard, (std::vector<Heard>{{"play char", 6, 100.0f, "CHARSFX_KICK_ATTEMPT"}}));
}

// ---- the default disc -----------------------------------------------------------------------------

// The Vantor field player's animations as the game loads them: the file whole,
// each animation container turned into an animation of the inventory.
class DiscTriggers : public testing::Test {
protected:
  static void SetUpTestSuite() {
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
  }
  // The bundle whose animations the fixture loads.
  virtual const char* Bundle() const { return "art/animation/vantor.sanim"; }
  void SetUp() override {
    g_Heard.clear();
    unsigned long size = 0;
    void* data = tzLoadEntireFile(Bundle(), &size, 0, AllocateStart);
    ASSERT_NE(data, nullptr);
    m_Inventory.m_lMemList.AddEnd(data);
    u8* start = static_cast<u8*>(data);
    const u8* end = start + size;
    for (tzChunk* c = reinterpret_cast<tzChunk*>(start); reinterpret_cast<u8*>(c) != end; c = c->GetNext()) {
      ASSERT_TRUE(sanimChunkFits(c, end));
      cSAnim* anim = cSAnim::Initialize(c, Bundle());
      ASSERT_NE(anim, nullptr);
      m_Inventory.m_lItemList.AddEnd(anim);
    }
  }
  const cSAnim* Find(const char* name) {
    for (auto it = m_Inventory.m_lItemList.GetIterator(); !it.Done(); it.Next())
      if (it.Value()->GetHashID() == tzStringLowerHash(name)) return it.Value();
    return nullptr;
  }

  cInventory<cSAnim> m_Inventory;
};

TEST_F(DiscTriggers, TheFieldPlayerStepsOnTheRunAndCallsForTheBallOnIdle) {
  BrevanneAnimTagScriptInterpreter vm(BC_GAME_STACK_WORDS);
  vm.m_FireTriggers = 1;
  ASSERT_TRUE(vm.SetupAnimationTriggers("art/animation/vantor.trg", &m_Inventory));

  // The run's two footsteps, earliest first in the callback list.
  const cSAnim* run = Find("run_with_ball");
  ASSERT_NE(run, nullptr);
  std::vector<std::pair<f32, u32>> steps;
  for (const cSAnimCallback* cb : AnimSet::Callbacks(run)) {
    const AnimTagCBInfo* info = GetAnimTagCBInfo(cb);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_TagInfo.ScriptFuncOffset, TRG_NO_SCRIPT);
    steps.push_back({cb->m_fTime, info->m_TagInfo.Trigger});
  }
  const f32 keys = static_cast<f32>(run->GetNumKeys());
  EXPECT_EQ(steps, (std::vector<std::pair<f32, u32>>{{5.0f / keys, 0xC9F4F4B0u}, {15.0f / keys, 0x50DF765Du}}));
  run->FireCrossedCallbacks(0.9f, 0.8f);   // a whole loop, wrapping
  EXPECT_EQ(g_Heard, (std::vector<Heard>{{"trigger", 0xC9F4F4B0u, 100.0f, ""}, {"trigger", 0x50DF765Du, 100.0f, ""}}));

  // The idle's call for the ball plays the Vantor call, then is heard.
  g_Heard.clear();
  const cSAnim* idle = Find("idle");
  ASSERT_NE(idle, nullptr);
  idle->FireCrossedCallbacks(0.0f, 1.0f);
  const std::vector<Heard> call = {{"play char", NIS_CHAR_CLASS_VANTOR, 100.0f, "CHARSFX_CALL_HEY_01"},
                                   {"trigger", tzStringLowerHash("idle_call"), 100.0f, ""}};
  EXPECT_EQ(g_Heard, call);
  EXPECT_FALSE(vm.HasFailed());

  // A pass has no triggers.
  const cSAnim* pass = Find("pass_1200");
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(pass->GetCallbackList(), nullptr);
}

// A clip's triggers as (normalised time, identifier), earliest first.
std::vector<std::pair<f32, u32>> TriggersOf(const cSAnim* anim) {
  std::vector<std::pair<f32, u32>> out;
  for (const cSAnimCallback* cb : AnimSet::Callbacks(anim)) {
    const AnimTagCBInfo* info = GetAnimTagCBInfo(cb);
    if (info != nullptr) out.push_back({cb->m_fTime, info->m_TagInfo.Trigger});
  }
  return out;
}

TEST_F(DiscTriggers, TheSuperShotMarksWhereTheKeepersAttackIsAimedAndWhenItMayStillLand) {
  BrevanneAnimTagScriptInterpreter vm(BC_GAME_STACK_WORDS);
  ASSERT_TRUE(vm.SetupAnimationTriggers("art/animation/vantor.trg", &m_Inventory));
  const cSAnim* shot = Find("captain_shoot_to_score");
  ASSERT_NE(shot, nullptr);
  const f32 keys = static_cast<f32>(shot->GetNumKeys());
  EXPECT_EQ(TriggersOf(shot), (std::vector<std::pair<f32, u32>>{{67.0f / keys, 0x2C8DABFAu}, {103.0f / keys, 0x85181B83u}}));
}

// The goalkeeper's animations and triggers.
class DiscKeeperTriggers : public DiscTriggers {
protected:
  const char* Bundle() const override { return "art/animation/vantorgoalie.sanim"; }
};

TEST_F(DiscKeeperTriggers, SavesMarkTheirContactAndTheAttackMeetsTheShooterLate) {
  BrevanneAnimTagScriptInterpreter vm(BC_GAME_STACK_WORDS);
  ASSERT_TRUE(vm.SetupAnimationTriggers("art/animation/vantorgoalie.trg", &m_Inventory));
  constexpr u32 kContact = 0xCF84E7CDu;
  auto contactAt = [&](const char* clip) -> f32 {
    const cSAnim* anim = Find(clip);
    EXPECT_NE(anim, nullptr) << clip;
    if (anim == nullptr) return -1.0f;
    for (const auto& [time, id] : TriggersOf(anim))
      if (id == kContact) return time;
    return -1.0f;
  };
  for (const char* clip : {"catch_high", "catch_right_low", "catch_super_high_jump", "dive_catch_near_right_med",
                           "dive_catch_far_right_high", "dvng_defl_parry_far_right_low", "stand_defl_center_punch_high",
                           "stand_defl_right_parry_super_high_jump", "right_leg_low", "dive_catch_forward"}) {
    const f32 t = contactAt(clip);
    EXPECT_GT(t, 0.0f) << clip;
    EXPECT_LT(t, 1.0f) << clip;
  }
  // A jumping save crouches, takes off, meets the ball and lands, in that order.
  EXPECT_EQ(TriggersOf(Find("catch_high_jump")),
            (std::vector<std::pair<f32, u32>>{{2.0f / 30.0f, 0x56264BBEu}, {8.0f / 30.0f, 0x0F9524BAu},
                                              {14.0f / 30.0f, kContact}, {24.0f / 30.0f, 0x045424B9u}}));
  EXPECT_GT(contactAt("attack_s2s_high"), 0.306f);
  EXPECT_LT(contactAt("dive_miss_near_right_high"), 0.0f) << "a miss meets no ball";
  EXPECT_FALSE(vm.HasFailed());
}

}  // namespace
