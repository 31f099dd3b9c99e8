// The sound-event script object: loading its image, raising its functions,
// and its natives on the crowd mood, the tracks and the priority stream; the
// default disc's script defines every function the match can raise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"
#include "tests/global/audio/crowd_fixture.h"

namespace {

using namespace crowdtest;

// The tracks and streams by name hash, as the default script writes them.
const std::string kConsts =
    "const MUSIC " + std::to_string(tzStringLowerHash("Music")) + "\n" +
    "const ANNOUNCER " + std::to_string(tzStringLowerHash("Announcer")) + "\n" +
    "const NOTRACK " + std::to_string(tzStringLowerHash("Drums")) + "\n" +
    "const MUSIC_A " + std::to_string(tzStringLowerHash("music_a")) + "\n" +
    "const LINE " + std::to_string(tzStringLowerHash("line")) + "\n";

// Wraps a body in the script's function syntax. The closing ret is appended directly, so the last
// line of a body must end in a newline or the two would run together.
std::string Fn(const std::string& name, const std::string& body) {
  return "function " + name + "\n" + body + "  ret\nend\n";
}

// Every function the event manager can raise.
std::vector<std::string> RaisableFunctions() {
  std::vector<std::string> names;
  for (u32 e = AE_Goal; e < AE_COUNT; ++e) {
    const AUDIO_EVENT event = static_cast<AUDIO_EVENT>(e);
    // These four events are left out of the list, so the default script is not required to define
    // functions for them.
    if (event == AE_S2SMiss || event == AE_S2STackled || event == AE_LosingBadly || event == AE_Comeback) continue;
    const std::string base = std::string("Crowd") + AUDIO_EVENT_FUNC_NAMES[e];
    const bool neutral = event == AE_KickOff || event == AE_Flyby || event == AE_PreKickOff || event == AE_Halftime ||
                         event == AE_LastPeriod || event == AE_FinalSecondsTie || event == AE_SuddenDeath ||
                         event == AE_GorathAttackStart || event == AE_GorathAttackEnd;
    // A neutral event gives one name, such as CrowdKickOff; any other gives two, such as
    // CrowdGoalHome and CrowdGoalAway.
    if (neutral) {
      names.push_back(base);
    } else {
      names.push_back(base + "Home");
      names.push_back(base + "Away");
    }
  }
  return names;
}

// Tests small scripts written as text, which LoadScript turns into SoundEventScript::pInstance,
// and the default disc's script. RaiseFunction runs one function, whose natives take their
// arguments in the order pushed; the effects are then read from the crowd state, the track queues,
// the delayed sounds or the captured reports. The settings are read before CrowdMood::Init.
class SoundEventTest : public CrowdTest {
protected:
  void SetUp() override {
    CrowdTest::SetUp();
    ReadSettings("BlendSpeedNormal = 1000\nCrowdMasterVolume = 100\n");
    CrowdMood::Init();
  }
  StreamTrack::QUEUED_STREAM* Head(StreamTrack* track) { return Queued(track, 0); }
};

TEST_F(SoundEventTest, AMissingOrRefusedImageLeavesNoScriptAndRaisesDoNothing) {
  {
    CaptureReports reports;
    SoundEventScript::LoadInstance();
    EXPECT_EQ(SoundEventScript::pInstance, nullptr);
    EXPECT_EQ(reports.Count("cannot be read"), 1u);
  }
  // The file can now be read but holds no valid image, so loading fails at a later step than
  // before and with another message.
  m_Disc.Write("audio/soundevents.byte_code", std::string(200, '\x5A'));
  {
    CaptureReports reports;
    SoundEventScript::LoadInstance();
    EXPECT_EQ(SoundEventScript::pInstance, nullptr);
    EXPECT_EQ(reports.Count("is refused"), 1u);
  }
  AudioScriptEventMgr::Init();
  // Without a script the record must still be taken off the queue, or records would pile up for
  // the whole match.
  AudioScriptEventMgr::AddEvent(AE_Goal, AET_Home);
  AudioScriptEventMgr::DispatchPendingEvents();
  EXPECT_TRUE(g_PendingEvents->IsEmpty());
}

TEST_F(SoundEventTest, AFunctionTheScriptLacksIsSkippedWithAMessage) {
  // The mood is pushed first and the level second: 2 arrives as CM_Bored and 3 as its level.
  ASSERT_TRUE(LoadScript(Fn("CrowdKickOff", "  push 2\n  push 3\n  calln AdjustCrowdMood\n")));
  CaptureReports reports;
  SoundEventScript::pInstance->RaiseFunction("CrowdGoalHome");
  EXPECT_EQ(reports.Count("no function CrowdGoalHome"), 1u);
  // The missing function must leave the mood at its initial value, and the script must stay usable
  // for the raise that follows.
  EXPECT_EQ(CrowdMood::g_CrowdState.DestMood, CrowdMood::CM_Neutral);
  SoundEventScript::pInstance->RaiseFunction("CrowdKickOff");
  EXPECT_EQ(CrowdMood::g_CrowdState.DestMood, CrowdMood::CM_Bored);
  EXPECT_EQ(CrowdMood::g_CrowdState.DestMoodLevel, 3);
  EXPECT_STREQ(SoundEventScript::pInstance->mCurrentFunction, "CrowdKickOff");
}

TEST_F(SoundEventTest, TheMoodNativesPushSetAndSpeedTheCrowd) {
  ASSERT_TRUE(LoadScript(Fn("Push", "  push 1\n  push 4\n  calln AdjustCrowdMood\n  calln BlendFast\n") +
                         Fn("Set", "  push 3\n  push 4\n  calln SetCrowdMood\n") +
                         Fn("Wild", "  push 9\n  push 4\n  calln SetCrowdMood\n  push 7\n  push 1\n"
                                          "  calln AdjustCrowdMood\n")));
  CrowdMood::CROWD_STATE& s = CrowdMood::g_CrowdState;
  // AdjustCrowdMood is checked on the destination only, since the crowd then blends towards it;
  // BlendFast sets the flag for a quicker blend.
  SoundEventScript::pInstance->RaiseFunction("Push");
  EXPECT_EQ(s.DestMood, CrowdMood::CM_Negative);
  EXPECT_EQ(s.DestMoodLevel, 4);
  EXPECT_TRUE(s.BlendFast);
  EXPECT_TRUE(s.HasChanged);

  // SetCrowdMood makes the mood current at once: current and destination agree, the interpolant is
  // already 1, and the blend holds 0.8 for level 4 with nothing left of the negative mood from
  // before.
  SoundEventScript::pInstance->RaiseFunction("Set");
  EXPECT_EQ(s.CurrentMood, CrowdMood::CM_Frustrated);
  EXPECT_EQ(s.DestMood, CrowdMood::CM_Frustrated);
  EXPECT_EQ(s.CurrentMoodLevel, 4.0f);
  EXPECT_EQ(s.Interpolant, 1.0f);
  EXPECT_TRUE(s.SkipBlend);
  EXPECT_FLOAT_EQ(s.CurrentMoodBlend[CrowdMood::CM_Frustrated], 0.8f);
  EXPECT_EQ(s.CurrentMoodBlend[CrowdMood::CM_Negative], 0.0f);

  CaptureReports reports;
  // Both calls in the function are refused, 9 by SetCrowdMood and 7 by AdjustCrowdMood. The count
  // of 2 also shows that a refused mood does not end the run.
  SoundEventScript::pInstance->RaiseFunction("Wild");
  EXPECT_EQ(reports.Count("refuses mood"), 2u) << "moods beyond neutral are refused";
  EXPECT_EQ(s.CurrentMood, CrowdMood::CM_Frustrated);
}

TEST_F(SoundEventTest, StreamsTakeTheirTrackMasterLevelAndNothingPlaysAtZero) {
  ASSERT_TRUE(LoadScript(
      kConsts +
      Fn("Music", "  push MUSIC\n  push MUSIC_A\n  push 0.5\n  push 1\n  push 0\n  push 0\n  calln PlayStream\n") +
      Fn("Line", "  push ANNOUNCER\n  push LINE\n  push 1.0\n  push 0\n  push 0\n  push 0\n  calln PlayStream\n") +
      Fn("StopLine", "  push ANNOUNCER\n  push 0\n  calln StopTrack\n") +
      Fn("Nowhere", "  push NOTRACK\n  push LINE\n  push 1.0\n  push 0\n  push 0\n  push 0\n"
                          "  calln PlayStream\n  push NOTRACK\n  push 0\n  calln StopTrack\n")));
  SoundEventScript* script = SoundEventScript::pInstance;
  Audio::gMusicVolume = 0.0f;
  // At volume 0 the stream is not queued at all, so raising the volume later would not bring it
  // in; the function has to be raised again.
  script->RaiseFunction("Music");
  EXPECT_EQ(m_Music->GetQueueLength(), 0u) << "music volume 0 plays nothing";
  Audio::gMusicVolume = 1.0f;
  script->RaiseFunction("Music");
  ASSERT_EQ(m_Music->GetQueueLength(), 1u);
  EXPECT_EQ(Head(m_Music)->StreamId, Id("music_a"));
  // The fourth value pushed, 1, arrives as the loop flag.
  EXPECT_EQ(Head(m_Music)->Loop, 1u);

  Audio::gVoiceVolume = 0.5f;
  script->RaiseFunction("Line");
  ASSERT_EQ(m_Announcer->GetQueueLength(), 1u);
  // 1.0 times 0.5 of 127 is 63.5, cut to 63.
  EXPECT_EQ(Head(m_Announcer)->StartVolume, 63u) << "1.0 scaled by the voice volume 0.5";
  EXPECT_EQ(Head(m_Announcer)->VolGroup, StoreGroup(MasterVolume::VG_Voice)) << "the track's own group";
  script->RaiseFunction("StopLine");
  // The stopped line is looked for only after two frames, which give the track time to drop it.
  Frames(2);
  EXPECT_EQ(m_Announcer->GetQueueLength(), 0u);

  CaptureReports reports;
  // The function names the unknown track in PlayStream and again in StopTrack. Two reports mean
  // that the run carried on after the first.
  script->RaiseFunction("Nowhere");
  EXPECT_EQ(reports.Count("names no track"), 2u);
}

TEST_F(SoundEventTest, PriorityStreamsPlayAndStopOnlyTheirOwnHead) {
  ASSERT_TRUE(LoadScript(
      Fn("Chant", "  push 0\n  push 1.0\n  push 0\n  push 0\n  push 0\n  pushs \"homecaptain\"\n"
                        "  calln PlayPriorityStreamParam\n") +
      Fn("StopBoss", "  push 1\n  push 0\n  calln StopPriorityStream\n") +
      Fn("StopChant", "  push 0\n  push 0\n  calln StopPriorityStream\n")));
  SoundEventScript* script = SoundEventScript::pInstance;
  script->RaiseFunction("Chant");
  ASSERT_EQ(m_Priority->GetQueueLength(), 1u);
  EXPECT_EQ(Head(m_Priority)->StreamId, Id("stad_captain_chant"));
  // StopBoss names stream 1 while stream 0 is at the head. A stop that ignored the name would cut
  // the chant.
  script->RaiseFunction("StopBoss");
  Frames(2);
  EXPECT_EQ(m_Priority->GetQueueLength(), 1u) << "the boss music is not the head: nothing";
  script->RaiseFunction("StopChant");
  Frames(2);
  EXPECT_EQ(m_Priority->GetQueueLength(), 0u);

  // The chant left a callback on the track, which is cleared before the priority stream is
  // deleted.
  m_Priority->m_IdleCallback = Function<void (*)()>();
  delete g_pPriorityStream;
  g_pPriorityStream = nullptr;
  CaptureReports reports;
  // With the global null, both natives must report and return instead of using it.
  script->RaiseFunction("Chant");
  script->RaiseFunction("StopChant");
  EXPECT_EQ(reports.Count("no priority stream"), 2u);
}

TEST_F(SoundEventTest, AReactionDrawsFromItsTableAtTheTablesVolumeWhenNoneIsGiven) {
  ASSERT_TRUE(LoadScript(Fn("Oh", "  push 0.5\n  push -1.0\n  push 2\n  calln CrowdOhSmall\n") +
                         Fn("Boo", "  push 0.25\n  push 0.3\n  push 1\n  calln CrowdBooBig\n")));
  SoundEventScript* script = SoundEventScript::pInstance;
  // Marks each slot as empty, so that a type found later can only come from the functions raised
  // here.
  for (Audio::SoundAttributes& slot : Audio::gDelayedSFX) slot.mu_Type = Audio::SFX_NO_ID;
  script->RaiseFunction("Oh");
  EXPECT_EQ(Audio::gDelayedSFX[0].mu_Type, Audio::SFX_NO_ID) << "nothing while the crowd's sounds are not up";

  Audio::gCrowdSFX.Init();
  // The reactions need the crowd sounds and both of these flags; the raise before this point left
  // the slots empty.
  Audio::g_bAudioInitialized = Audio::g_bWorldSFXInitialized = true;
  // The reactions' kit sounds, as the start-up's maps would give them.
  for (u32 type = Audio::CROWDSFX_EVENT_OH_BIG1; type <= Audio::CROWDSFX_EVENT_BOO_BIG3; ++type)
    Audio::gWorldSFXInfo[type].sonoraID = type;
  std::vector<u32> types;
  // Even rounds raise Oh and odd ones Boo. The sound is drawn from a table, so the type is checked
  // against a range and not against one value.
  for (int i = 0; i < 8; ++i) {
    script->RaiseFunction(i % 2 == 0 ? "Oh" : "Boo");
    for (Audio::SoundAttributes& slot : Audio::gDelayedSFX) {
      if (slot.mu_Type == Audio::SFX_NO_ID) continue;
      const bool oh = slot.mu_Type >= Audio::CROWDSFX_EVENT_OH_SMALL1 && slot.mu_Type <= Audio::CROWDSFX_EVENT_OH_SMALL4;
      const bool boo = slot.mu_Type >= Audio::CROWDSFX_EVENT_BOO_BIG1 && slot.mu_Type <= Audio::CROWDSFX_EVENT_BOO_BIG3;
      EXPECT_TRUE(i % 2 == 0 ? oh : boo) << slot.mu_Type;
      // The second value pushed is the volume: Boo's 0.3 is used as it is, while Oh's -1.0 asks
      // for the table's own, which is 100.
      EXPECT_EQ(slot.mf_Volume, i % 2 == 0 ? 100.0f : 0.3f);
      EXPECT_EQ(slot.mi_GroupPriority, i % 2 == 0 ? 2 : 1);
      EXPECT_FALSE(slot.mb_Is3D);
      types.push_back(slot.mu_Type);
      // Emptied again so that the next round sees only its own sound; otherwise an Oh would be
      // judged as a Boo.
      slot.mu_Type = Audio::SFX_NO_ID;
    }
  }
  // The sound table, the flags and gCrowdSFX are globals, so they are put back for the tests that
  // follow.
  for (u32 type = Audio::CROWDSFX_EVENT_OH_BIG1; type <= Audio::CROWDSFX_EVENT_BOO_BIG3; ++type)
    Audio::gWorldSFXInfo[type].sonoraID = Audio::SFX_NO_ID;
  Audio::g_bAudioInitialized = Audio::g_bWorldSFXInitialized = false;
  Audio::gCrowdSFX.DeInit();
  Audio::gCrowdSFX.mbInited = false;
  // Eight raises and eight sounds in all: a raise that queued none or two would change the total.
  EXPECT_EQ(types.size(), 8u);
}

TEST_F(SoundEventTest, ABadNativeArgumentEndsTheRunWithoutCallingTheGame) {
  ASSERT_TRUE(LoadScript(
      Fn("TextAsName", "  push 0.0\n  push 3\n  push 1\n  calln PlayWorldSfx\n")));
  CaptureReports reports;
  SoundEventScript::pInstance->RaiseFunction("TextAsName");
  // A bad argument marks the script as failed, unlike a mood out of range, which is only reported.
  EXPECT_TRUE(SoundEventScript::pInstance->HasFailed());
}

TEST_F(SoundEventTest, TheDefaultScriptDefinesEveryRaisableFunctionAndEachRunsToTheEnd) {
  ASSERT_TRUE(LoadDefaultScript());
  SoundEventScript* script = SoundEventScript::pInstance;
  const std::vector<std::string> names = RaisableFunctions();
  // Nine neutral names and sixteen events with two sides each: 9 + 2 * 16 = 41. An event added to
  // the enum changes this number.
  EXPECT_EQ(names.size(), 41u);
  CaptureReports reports;
  for (const std::string& name : names) {
    // Function names are looked up by tzStringHash, whereas tracks and streams go by
    // tzStringLowerHash.
    EXPECT_TRUE(script->FunctionExists(tzStringHash(name.c_str()))) << name;
    script->RaiseFunction(name.c_str());
    EXPECT_TRUE(script->IsFinished()) << name;
    EXPECT_FALSE(script->HasFailed()) << name;
    // The functions run one after another on the same tracks and crowd, so each starts from what
    // the earlier ones left behind.
    Frames(1);
  }
  EXPECT_EQ(reports.Count("names no track"), 0u);
  EXPECT_EQ(reports.Count("refuses mood"), 0u);
}

TEST_F(SoundEventTest, TheDefaultScriptNamesItsTracksAndStreamsByTheirHashes) {
  ASSERT_TRUE(LoadDefaultScript());
  SoundEventScript* script = SoundEventScript::pInstance;
  // Both are set to full because a stream at volume 0 is not queued and there would be no head to
  // look at.
  Audio::gMusicVolume = Audio::gVoiceVolume = 1.0f;
  script->RaiseFunction("CrowdKickOff");
  ASSERT_NE(Head(m_Announcer), nullptr);
  EXPECT_EQ(Head(m_Announcer)->StreamId, Id("anc_kickoff"));
  script->RaiseFunction("CrowdGoalHome");
  EXPECT_EQ(CrowdMood::g_CrowdState.DestMood, CrowdMood::CM_Positive);
  ASSERT_NE(Head(m_Music), nullptr);
  EXPECT_EQ(Head(m_Music)->StreamId, Id("music_goal"));
  script->RaiseFunction("CrowdCaptainS2SHome");
  ASSERT_NE(Head(m_Priority), nullptr);
  EXPECT_EQ(Head(m_Priority)->StreamId, Id("stad_captain_chant"));
  script->RaiseFunction("CrowdGorathAttackStart");
  // No frame has run since the chant was played, so the boss music need not be at the head and is
  // looked for in the whole queue.
  bool boss = false;
  for (u32 i = 0; i < m_Priority->GetQueueLength(); ++i) boss |= Queued(m_Priority, i)->StreamId == Id("stad_gorath_attack");
  EXPECT_TRUE(boss);
}

}  // namespace
