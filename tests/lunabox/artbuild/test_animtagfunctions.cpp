// The animation-tag dispatcher: each of the six natives takes the word above
// its arguments and then the arguments, and makes the matching Audio call with
// the values it adds itself.
//
// This file defines the four Audio calls itself, recording them, and the
// character trigger handler, which hears nothing here; the linker then takes
// these instead of md_audio's and md_chartriggers'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "global/src/audio/audio.h"
#include "global/src/triggers/animtagscriptinterpreter.h"
#include "global/src/triggers/charactertriggers.h"
#include "tools/bcasm/bcasm.h"

namespace {

enum class Call { PlayChar, PlayWorld, StopChar, StopWorld };

struct AudioCall {
  Call call;
  std::string name;
  s32 character;
  f32 volume;
  f32 delay;
  bool positional;
  bool position;   // non-null
  bool velocity;
  u32 depth;       // stack words in use during the call
  u32 savedDepth;  // stack words when the native began

  bool operator==(const AudioCall&) const = default;
};

std::vector<AudioCall> g_Calls;
const InterpreterCore* g_Interpreter = nullptr;

void Record(Call call, const char* name, s32 character, f32 volume, f32 delay, bool positional,
            const tzVector3* position, const tzVector3* velocity) {
  g_Calls.push_back(AudioCall{call, name, character, volume, delay, positional, position != nullptr,
                              velocity != nullptr, g_Interpreter->StackDepth(), g_Interpreter->SavedStackDepth()});
}

}   // namespace

namespace Audio {

SFXHandle PlayCharSFXbyStr(const char* name, NisCharacterClass character, f32 volume, f32 delay, bool positional,
                           const tzVector3* position, const tzVector3* velocity) {
  Record(Call::PlayChar, name, character, volume, delay, positional, position, velocity);
  return 1234;
}

SFXHandle PlayWorldSFXbyStr(const char* name, f32 volume, f32 delay, bool positional, const tzVector3* position,
                            const tzVector3* velocity) {
  Record(Call::PlayWorld, name, NIS_CHAR_CLASS_INVALID, volume, delay, positional, position, velocity);
  return SFX_NO_HANDLE;
}

void StopCharSFXbyStr(const char* name, NisCharacterClass character) {
  Record(Call::StopChar, name, character, 0.0f, 0.0f, false, nullptr, nullptr);
}

void StopWorldSFXbyStr(const char* name) {
  Record(Call::StopWorld, name, NIS_CHAR_CLASS_INVALID, 0.0f, 0.0f, false, nullptr, nullptr);
}

}   // namespace Audio

void CharacterTriggerHandler(const AnimTriggerCallbackInfo* info) {}

namespace {

class AnimTagFunctions : public testing::Test {
protected:
  void SetUp() override {
    g_Calls.clear();
    g_Interpreter = &m_VM;
  }

  // Assembles source against the dispatcher's native table and loads it.
  void Load(const std::string& source) {
    bcasm::NativeTable natives;
    std::vector<std::string> messages;
    ASSERT_TRUE(bcasm::LoadNativeTable(MD_ANIMTAG_NATIVES, natives, messages));
    const bcasm::Result result = bcasm::Assemble(source, "animtag.bcs", natives);
    for (const std::string& m : result.messages) ADD_FAILURE() << m;
    ASSERT_TRUE(result.ok);
    m_Image = result.image;
    ASSERT_TRUE(m_VM.LoadByteCode(m_Image.data(), static_cast<u32>(m_Image.size()), "animtag.byte_code"));
  }

  std::vector<u8> m_Image;
  BrevanneAnimTagScriptInterpreter m_VM{BC_GAME_STACK_WORDS};
};

TEST_F(AnimTagFunctions, EachNativeMakesItsAudioCall) {
  struct Case {
    const char* calls;   // the script lines before the native's extra word
    const char* native;
    AudioCall expected;
  };
  // Every native starts with the bottom word plus its arguments and the extra
  // word on the stack, and has taken them all when it calls the audio layer.
  const Case cases[] = {
      {"pushs \"sfx_kick\"\n push 6", "PlayCharSound",
       {Call::PlayChar, "sfx_kick", NIS_CHAR_CLASS_VANTOR, 100.0f, -1.0f, false, false, false, 1, 4}},
      {"pushs \"sfx_grunt\"\n push 13\n pushd 50.0", "PlayCharSoundAtVolume",
       {Call::PlayChar, "sfx_grunt", NIS_CHAR_CLASS_HOME_GOALIE, 50.0f, -1.0f, false, false, false, 1, 5}},
      {"pushs \"crowd_oh\"", "PlayWorldSound",
       {Call::PlayWorld, "crowd_oh", NIS_CHAR_CLASS_INVALID, 100.0f, -1.0f, false, false, false, 1, 3}},
      {"pushs \"crowd_yeah\"\n pushd 25.5", "PlayWorldSoundAtVolume",
       {Call::PlayWorld, "crowd_yeah", NIS_CHAR_CLASS_INVALID, 25.5f, -1.0f, false, false, false, 1, 4}},
      {"pushs \"sfx_slide\"\n push 0", "StopCharSound",
       {Call::StopChar, "sfx_slide", NIS_CHAR_CLASS_SNOUTA, 0.0f, 0.0f, false, false, false, 1, 4}},
      {"pushs \"sfx_loop\"", "StopWorldSound",
       {Call::StopWorld, "sfx_loop", NIS_CHAR_CLASS_INVALID, 0.0f, 0.0f, false, false, false, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.native);
    g_Calls.clear();
    Load(std::string("function Tag\n ") + c.calls + "\n pushd 0xDEADBEEF\n calln " + c.native + "\n ret\nend\n");
    m_VM.CallFunction(tzStringHash("Tag"));
    EXPECT_TRUE(m_VM.IsFinished());
    EXPECT_FALSE(m_VM.HasFailed());
    ASSERT_EQ(g_Calls.size(), 1u);
    EXPECT_EQ(g_Calls[0], c.expected);
  }
}

TEST_F(AnimTagFunctions, NumberThreeLeavesTheStackThreeWordsLower) {
  Load("function Tag\n pushs \"sfx\"\n pushd 70.0\n push 0\n calln PlayWorldSoundAtVolume\n ret\nend\n");
  // Step by hand from the loaded state: no bottom word, only the three pushes.
  for (int i = 0; i < 3; ++i) m_VM.Step();
  ASSERT_EQ(m_VM.StackDepth(), 3u);
  m_VM.Step();
  EXPECT_EQ(m_VM.StackDepth(), 0u);
  ASSERT_EQ(g_Calls.size(), 1u);
  EXPECT_EQ(g_Calls[0].volume, 70.0f);
  EXPECT_FALSE(m_VM.HasFailed());
}

TEST_F(AnimTagFunctions, SeveralTagsInOneFunctionRunInOrder) {
  Load(R"(
    function Footsteps
      pushs "step_l"
      push 2
      push 0
      calln PlayCharSound
      pushs "step_r"
      push 2
      push 0
      calln PlayCharSound
      pushs "whoosh"
      push 0
      calln StopWorldSound
      ret
    end)");
  m_VM.CallFunction(tzStringHash("Footsteps"));
  ASSERT_EQ(g_Calls.size(), 3u);
  EXPECT_EQ(g_Calls[0].name, "step_l");
  EXPECT_EQ(g_Calls[1].name, "step_r");
  EXPECT_EQ(g_Calls[2].call, Call::StopWorld);
  EXPECT_EQ(m_VM.StackDepth(), 0u);
}

TEST_F(AnimTagFunctions, ANameThatIsNotATextStopsTheScriptAndPlaysNothing) {
  // A table that lies about the argument: the class where the name should be.
  bcasm::NativeTable natives;
  std::vector<std::string> messages;
  ASSERT_TRUE(bcasm::ParseNativeTable("native Play 2 2\n", "lie.natives", natives, messages));
  const bcasm::Result result =
      bcasm::Assemble("function Tag\n push 7\n push 0\n calln Play\n ret\nend\n", "lie.bcs", natives);
  ASSERT_TRUE(result.ok);
  ASSERT_TRUE(m_VM.LoadByteCode(result.image.data(), static_cast<u32>(result.image.size()), "lie.byte_code"));
  testing::internal::CaptureStderr();
  m_VM.CallFunction(tzStringHash("Tag"));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(m_VM.HasFailed());
  EXPECT_TRUE(g_Calls.empty());
  EXPECT_NE(report.find("not in the string segment"), std::string::npos) << report;
}

TEST_F(AnimTagFunctions, TooFewWordsStopTheScriptAndPlayNothing) {
  // Natives 1 takes four words; a function started by the game with two pushed
  // reaches the stack's start.
  bcasm::NativeTable natives;
  std::vector<std::string> messages;
  ASSERT_TRUE(bcasm::ParseNativeTable("native Play 1 2\n", "short.natives", natives, messages));
  const bcasm::Result result =
      bcasm::Assemble("function Tag\n pushs \"x\"\n push 0\n calln Play\n ret\nend\n", "short.bcs", natives);
  ASSERT_TRUE(result.ok);
  ASSERT_TRUE(m_VM.LoadByteCode(result.image.data(), static_cast<u32>(result.image.size()), "short.byte_code"));
  testing::internal::CaptureStderr();
  m_VM.CallFunction(tzStringHash("Tag"));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(m_VM.HasFailed());
  EXPECT_TRUE(g_Calls.empty());
  EXPECT_NE(report.find("stack underflow"), std::string::npos) << report;
}

using AnimTagFunctionsDeathTest = AnimTagFunctions;

TEST_F(AnimTagFunctionsDeathTest, AnyOtherNumberIsAProgramError) {
  bcasm::NativeTable natives;
  std::vector<std::string> messages;
  ASSERT_TRUE(bcasm::ParseNativeTable("native Seventh 6 0\n", "more.natives", natives, messages));
  const bcasm::Result result = bcasm::Assemble("function Tag\n calln Seventh\n ret\nend\n", "more.bcs", natives);
  ASSERT_TRUE(result.ok);
  ASSERT_TRUE(m_VM.LoadByteCode(result.image.data(), static_cast<u32>(result.image.size()), "more.byte_code"));
  EXPECT_DEATH(m_VM.CallFunction(tzStringHash("Tag")), "native function 6 is not one of this interpreter's");
}

}   // namespace
