// The slow-motion filter over everything that plays, its fades as the audio
// frame advances them, and the stadium reverb read from the options file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "global/src/ai/ball.h"
#include "global/src/main/fixedupdate.h"
#include "tests/global/audio/match_audio_fixture.h"

namespace {

using namespace matchaudiotest;

// Lays the filter over the match's sound sets, advances its fades by hand and reads back what each
// set, the crowd state or the mixed samples then hold. FadeFilter either applies its target at
// once or queues a fade in g_pFadeList, which moves only when a test calls UpdateFades. Filter
// state is read straight from the sets, while tests that listen must run mix blocks first, 5 ms
// each. The reverb tests write an options file, call InitializeReverb for a stadium and compare
// the global settings it filled. The fixture rebuilds sets, fades and match for each test, since
// nearly all of this state is global.
constexpr f32 kFrame = 0.02f;

class AudioFilterTest : public MatchAudioTest {
protected:
  // Every set's group filter switch, frequency and pitch are these.
  void ExpectGroups(bool on, u16 frequency, u16 pitch, const char* when) {
    // Covers the four world sets and ten player sets. It needs a match in place, because PlayerSet
    // dereferences the team's player slots, which EndMatch sets to null.
    for (cGameSFX* set : AllSets()) {
      EXPECT_EQ(set->mbGroupFilterOn, on) << when;
      EXPECT_EQ(set->muGroupFilterFreq, frequency) << when;
    }
    // Only the players' sets are checked for pitch: the bend is meant for character voices, and
    // 0x2000 stands for no bend.
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < g_nNumPlayersPerTeam; ++i) EXPECT_EQ(PlayerSet(side, i).muGroupPitch, pitch) << when;
    // The crowd state keeps its own copy of the switch and frequency beside those in gCrowdSFX, so
    // both have to follow the filter.
    EXPECT_EQ(CrowdMood::g_CrowdState.LPFFreq, frequency) << when;
    EXPECT_EQ(CrowdMood::g_CrowdState.LPFOn, on) << when;
  }
};

TEST_F(AudioFilterTest, LevelsBecomeFrequencyValuesAndVoicePitchesRoundingHalvesUp) {
  const struct {
    f32 level;
    u16 frequency, pitch;
  } cases[] = {{0.0f, 0, 0x2000}, {0.5f, 8192, 4096}, {1.0f, 0x3FFF, 0}, {0.25f, 4096, 6144}, {2.0f, 0x3FFF, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(FilterFreqOfLevel(c.level), c.frequency) << c.level;
    EXPECT_EQ(FilterPitchOfLevel(c.level), c.pitch) << c.level;
  }
}

TEST_F(AudioFilterTest, AFadeInRisesOverItsDurationBendingVoicesAndEndsExactlyAtFullWithVoicesStraight) {
  FadeFilter(0.0f, 1.0f, 0.3f, 0.0f);
  ASSERT_EQ(CountFades(), 1u);
  // Queuing a fade with a duration changes no set; the start level is not laid on until the first
  // UpdateFades.
  ExpectGroups(false, 0, 0x2000, "before the first frame");
  UpdateFades(kFrame);
  ExpectGroups(true, FilterFreqOfLevel(kFrame / 0.3f), FilterPitchOfLevel(kFrame / 0.3f), "after one frame");
  // The same step in plain numbers, so that a mistake in the conversion functions cannot hide:
  // 0.02 / 0.3 is level 0.0667, times 16383 is 1092, and 8192 times 0.9333 is 7646.
  EXPECT_EQ(gWorldSFX.muGroupFilterFreq, 1092);
  EXPECT_EQ(PlayerSet(1, 4).muGroupPitch, 7646);
  u16 lastFrequency = gWorldSFX.muGroupFilterFreq;
  u16 lastPitch = PlayerSet(0, 0).muGroupPitch;
  int frames = 1;
  // The limit of 100 turns a fade that never ends into a failed count instead of a hang.
  while (CountFades() > 0 && frames < 100) {
    // Skipped on the first pass, when the last values were sampled just above with no frame in
    // between and a strict comparison would fail.
    if (frames > 1) {
      EXPECT_GT(gWorldSFX.muGroupFilterFreq, lastFrequency) << frames;
      EXPECT_LT(PlayerSet(0, 0).muGroupPitch, lastPitch) << frames;
      lastFrequency = gWorldSFX.muGroupFilterFreq;
      lastPitch = PlayerSet(0, 0).muGroupPitch;
    }
    UpdateFades(kFrame);
    ++frames;
  }
  // 0.3 s of 20 ms frames, the last below 10 ms left ending it.
  EXPECT_EQ(frames, 15);
  // The pitch falls all through the fade and then returns to 0x2000 at its end, although the
  // filter itself stays on at full.
  ExpectGroups(true, 0x3FFF, 0x2000, "at the end");
}

TEST_F(AudioFilterTest, AFadeToZeroSwitchesTheFilterOffEverywhereAtItsEnd) {
  FadeFilter(0.0f, 0.6f, 0.0f, 0.0f);
  // A target applied at once leaves the voices straight; a bend is seen only while a fade is
  // running.
  ExpectGroups(true, FilterFreqOfLevel(0.6f), 0x2000, "at once");
  FadeFilter(0.6f, 0.0f, 0.2f, 0.0f);
  UpdateFades(kFrame);
  EXPECT_TRUE(gWorldSFX.mbGroupFilterOn);
  EXPECT_LT(gWorldSFX.muGroupFilterFreq, FilterFreqOfLevel(0.6f));
  // A 0.2 s fade needs about ten frames; the bound of 20 leaves room, and the count below catches
  // a fade that is still running.
  for (int i = 0; i < 20 && CountFades() > 0; ++i) UpdateFades(kFrame);
  EXPECT_EQ(CountFades(), 0u);
  ExpectGroups(false, 0, 0x2000, "at the end");
}

TEST_F(AudioFilterTest, NoDurationAndNoDelayAppliesTheTargetAtOnceWithoutAFade) {
  FadeFilter(0.9f, 0.5f, 0.0f, 0.0f);
  EXPECT_EQ(CountFades(), 0u);
  // The start level of 0.9 plays no part: the sets go straight to 0.5, which is 8192.
  ExpectGroups(true, 8192, 0x2000, "at once");
  // With a delay even no duration makes a fade, finished at its first frame.
  FadeFilter(0.5f, 0.25f, 0.0f, 0.1f);
  ASSERT_EQ(CountFades(), 1u);
  // One 20 ms frame is enough despite the 0.1 s delay, so a fade without duration does not wait
  // its delay out.
  UpdateFades(kFrame);
  EXPECT_EQ(CountFades(), 0u);
  EXPECT_EQ(gWorldSFX.muGroupFilterFreq, 4096);
}

TEST_F(AudioFilterTest, AFadeWaitsOutItsDelayBeforeItMoves) {
  FadeFilter(0.0f, 1.0f, 0.1f, 0.05f);
  // Two frames make 40 ms, still short of the 50 ms delay. The third reaches 60 ms, and the fade
  // already moves within that same frame.
  UpdateFades(kFrame);
  UpdateFades(kFrame);
  ExpectGroups(false, 0, 0x2000, "while waiting");
  UpdateFades(kFrame);
  EXPECT_TRUE(gWorldSFX.mbGroupFilterOn);
  EXPECT_GT(gWorldSFX.muGroupFilterFreq, 0);
}

TEST_F(AudioFilterTest, FadingFromTheCurrentLevelCancelsFadesAndStartsFromTheWorldSet) {
  // Already open: the running fades go and nothing starts.
  FadeFilter(0.0f, 1.0f, 0.3f, 0.2f);
  FadeFilter(0.0f, 1.0f, 0.3f, 0.4f);
  // Both fades are still waiting and have laid nothing on, so the world set's frequency is 0 and
  // counts as open.
  ASSERT_EQ(CountFades(), 2u);
  FadeFilterFromCurrentToZero();
  EXPECT_EQ(CountFades(), 0u);
  ExpectGroups(false, 0, 0x2000, "already open");

  // Half way: a fade from 0.5 down to the tuning's minimum over its fade-out time.
  FadeFilter(0.0f, 0.5f, 0.0f, 0.0f);
  // This second fade is never advanced. The level stays at the 0.5 applied above, and the call
  // below has to drop this fade and queue its own.
  FadeFilter(0.5f, 1.0f, 0.3f, 0.0f);
  FadeFilterFromCurrentToZero();
  ASSERT_EQ(CountFades(), 1u);
  const FadeAudioData& fade = *g_pFadeList;
  // The start level is read back from the rounded 14-bit value, so it is 8192 / 16383, slightly
  // above 0.5.
  EXPECT_EQ(fade.currentVol, 8192.0f / 16383.0f);
  EXPECT_EQ(fade.targetVol, m_Game->m_pGameTweaks->fFadeFilterFreqMin);
  EXPECT_EQ(fade.fadeDuration, m_Game->m_pGameTweaks->fFadeFilterSlowMoOutTime);
  EXPECT_TRUE(fade.bShutDownAfterDuration);
  // Twenty frames are 0.4 s, so the tuning's fade-out time has to fit within that, and its minimum
  // has to come out as frequency 0 for the last check to hold.
  for (int i = 0; i < 20 && CountFades() > 0; ++i) UpdateFades(kFrame);
  ExpectGroups(false, 0, 0x2000, "faded out");
}

TEST_F(AudioFilterTest, FullStrengthFollowsTheMatchTuning) {
  // The tuning is changed before the call that reads it. A maximum of 0.5 gives 8192, and 0.1 s
  // takes about five frames.
  m_Game->m_pGameTweaks->fFadeFilterFreqMax = 0.5f;
  m_Game->m_pGameTweaks->fFadeFilterSlowMoInTime = 0.1f;
  FadeFilterToFullStrength();
  for (int i = 0; i < 20 && CountFades() > 0; ++i) UpdateFades(kFrame);
  ExpectGroups(true, 8192, 0x2000, "at full strength");
}

TEST_F(AudioFilterTest, WithoutAMatchOnlyTheWorldSetsAndTheCrowdAreReached) {
  FadeFilter(0.0f, 1.0f, 0.0f, 0.0f);
  // Taken while the players exist, since EndMatch empties their slots. It proves that the filter
  // did reach them during the match.
  const u16 before = PlayerSet(0, 0).muGroupFilterFreq;
  ActivateFilterOnAllCurrentSFX(false);
  EndMatch();
  FadeFilter(0.0f, 0.5f, 0.0f, 0.0f);
  EXPECT_EQ(gStadGenSFX.muGroupFilterFreq, 8192);
  EXPECT_EQ(CrowdMood::g_CrowdState.LPFFreq, 8192u);
  EXPECT_EQ(before, 0x3FFF);
  StartMatch();
  // The players are new and their sets freshly initialised, so they hold neither the old 0x3FFF
  // nor the 8192 laid on while there was no match.
  EXPECT_EQ(PlayerSet(0, 0).muGroupFilterFreq, 0);
}

TEST_F(AudioFilterTest, PlayingSoundsAreMuffledAndNewOnesInheritTheFilter) {
  // The neutral crowd loop, playing; then the filter on at full strength.
  Mix(4);
  ASSERT_NE(gCrowdSFX.Play(CROWDSFX_LOOP_NEU, 1.0f, -1.0f, true, 100.0f), SFX_NO_HANDLE);
  Mix(4);
  const int open = PeakOf(Mix(20));
  // The later checks compare against fractions of this peak, so it must be loud enough for a
  // quarter of it to mean something.
  ASSERT_GT(open, 1000);
  FadeFilter(0.0f, 1.0f, 0.0f, 0.0f);
  // Four blocks (20 ms) are mixed and thrown away after each switch, so the measured 100 ms holds
  // only the new state.
  Mix(4);
  const int muffled = PeakOf(Mix(20));
  EXPECT_LT(muffled, open / 4);
  ActivateFilterOnAllCurrentSFX(false);
  Mix(4);
  EXPECT_GT(PeakOf(Mix(20)), open * 3 / 4);
  // A new loop started while the filter is on starts muffled.
  gCrowdSFX.StopPlayingAllTrackedSFX();
  FadeFilter(0.0f, 1.0f, 0.0f, 0.0f);
  ASSERT_NE(gCrowdSFX.Play(CROWDSFX_LOOP_NEU, 1.0f, -1.0f, true, 100.0f), SFX_NO_HANDLE);
  Mix(4);
  EXPECT_LT(PeakOf(Mix(20)), open / 4);
}

// The peak of the 30 ms after the first 10 ms of a player's sound, with the
// filter laid on at full strength 5 ms in when asked.
int PlayerSoundPeak(cCharacterSFX& set, u32 type, bool filtered) {
  SoundAttributes request;
  request.mu_Type = type;
  request.me_ClassType = CHAR;
  EXPECT_NE(set.Play(request), SFX_NO_HANDLE) << type;
  MatchAudioTest::Mix(1);
  if (filtered) FadeFilter(0.0f, 1.0f, 0.0f, 0.0f);
  MatchAudioTest::Mix(1);
  const int peak = MatchAudioTest::PeakOf(MatchAudioTest::Mix(6));
  // Leaves nothing behind for the next measurement: the sound stopped, the filter switched off,
  // its frequency back at 0, and 150 ms mixed to let remains die away.
  set.StopPlayingAllTrackedSFX();
  ActivateFilterOnAllCurrentSFX(false);
  SetFilterFreqOnAllCurrentSFX(0);
  MatchAudioTest::Mix(30);
  return peak;
}

TEST_F(AudioFilterTest, APositionedSoundsEmitterRecordsItsFilterSwitch) {
  SoundAttributes request;
  request.mu_Type = STADSFX_GEN_CAMERA_SHAKE;
  // The sound needs both the 3D flag and a position here, as the test reads the emitter that such
  // a sound gets.
  request.mb_Is3D = true;
  request.UseStationaryPosVector(tzVector3{2.0f, 0.0f, 0.0f});
  ASSERT_NE(gStadGenSFX.Play(request), SFX_NO_HANDLE);
  SFXPlaySet* shake = NewestTracked(gStadGenSFX, STADSFX_GEN_CAMERA_SHAKE);
  ASSERT_NE(shake, nullptr);
  ASSERT_NE(shake->emitter, nullptr);
  Mix(2);
  EXPECT_FALSE(shake->emitter->bIsFilterOn);
  FadeFilter(0.0f, 1.0f, 0.0f, 0.0f);
  // No block is mixed in between: the switch is recorded on the emitter by the filter call itself.
  EXPECT_TRUE(shake->emitter->bIsFilterOn);
  ActivateFilterOnAllCurrentSFX(false);
  EXPECT_FALSE(shake->emitter->bIsFilterOn);
}

TEST_F(AudioFilterTest, AVoiceLineKeepsItsFrequencyWhileTheCharactersEffectsAreMuffled) {
  cCharacterSFX& set = PlayerSet(0, 2);
  Mix(4);
  const int voice = PlayerSoundPeak(set, CHARSFX_EFFORTS_ATTACK_01, false);
  const int voiceFiltered = PlayerSoundPeak(set, CHARSFX_EFFORTS_ATTACK_01, true);
  const int effect = PlayerSoundPeak(set, CHARSFX_HIT_REACT, false);
  const int effectFiltered = PlayerSoundPeak(set, CHARSFX_HIT_REACT, true);
  // Floors for the two unfiltered peaks, without which the ratio checks below could pass on near
  // silence.
  ASSERT_GT(voice, 500);
  ASSERT_GT(effect, 500);
  EXPECT_GT(voiceFiltered, voice * 3 / 4);
  EXPECT_LT(effectFiltered, effect / 4);
}

TEST_F(AudioFilterTest, TheEndOfTheBallsSlowMotionFadesTheFilterOut) {
  cBall ball(BALL_BARE);
  FadeFilter(0.0f, 1.0f, 0.0f, 0.0f);
  // At normal time scale, clearing the shot must leave the filter alone, even though it is fully
  // on.
  ball.ClearShotInProgress();
  EXPECT_EQ(CountFades(), 0u) << "not in slow motion";
  FixedUpdateTask::mTimeScale = 0.5f;
  // With time slowed, the same call restores the scale to 1.0 and queues a fade from the current
  // full level.
  ball.ClearShotInProgress();
  EXPECT_EQ(FixedUpdateTask::mTimeScale, 1.0f);
  ASSERT_EQ(CountFades(), 1u);
  EXPECT_EQ(g_pFadeList->currentVol, 1.0f);
  EXPECT_EQ(g_pFadeList->targetVol, 0.0f);
}

// ---- reverb ----------------------------------------------------------------------------------

class ReverbTest : public AudioFilterTest {
protected:
  // The options file in the host folder and, for the release program, as the
  // disc (whose names are lower case).
  void WriteOptions(const std::string& text) {
    m_Host.Write("defaultaudiooptions.ini", text);
#if TZ_RELEASE
    ASSERT_TRUE(DVDSetRoot(m_Host.Path().c_str()));
#endif
  }
  void TearDown() override {
    // The effect is shut down before the base class releases the sound kit, and the disc root that
    // WriteOptions may have moved is put back.
    PlatAudio::ShutdownAuxEffects();
    DVDSetRoot(MD_DISC_DIR);
    AudioFilterTest::TearDown();
  }
};

TEST_F(ReverbTest, StadiumsAreNamedByTheirPlaceAndTheRestDefaultOrNotYetDefined) {
  const struct {
    s32 stadium;
    const char* name;
  } cases[] = {{STAD_INVALID, "DEFAULT"},        {STAD_VANTOR_STADIUM, "STAD_VANTOR"},
               {STAD_QUERRA_NIBBET_STADIUM, "STAD_QUERRA"}, {STAD_HG_FENNET, "STAD_HG"},
               {STAD_GRUMBO_STADIUM, "STAD_GRUMBO"}, {STAD_POKKO_STADIUM, "STAD_POKKO"},
               {STAD_SUPER_STADIUM, "STAD_SUPER"},   {STAD_FORBIDDEN_DOME, "STAD_DOME"},
               {STAD_NUM, "NOT_YET_DEFINED"},        {-2, "NOT_YET_DEFINED"}};
  for (const auto& c : cases) EXPECT_STREQ(ReverbStadiumName(c.stadium), c.name) << c.stadium;
}

TEST_F(ReverbTest, AStadiumWithoutKeysGetsTheHighQualityDefaultsClamped) {
  WriteOptions("Mode = STEREO\n");
  InitializeReverb(STAD_GRUMBO_STADIUM, 0);
  EXPECT_EQ(PlatAudio::gAuxAEffect, SONORA_EFFECT_REVERB_HI);
  EXPECT_EQ(PlatAudio::gAuxAEffectSettings, &gReverbHiSettings);
  // Pre delay and crosstalk land just inside the ends of their ranges, since defaults pass through
  // the same clamping as values from the file.
  EXPECT_FLOAT_EQ(gReverbHiSettings.coloration, 0.9f);
  EXPECT_FLOAT_EQ(gReverbHiSettings.mix, 0.3f);
  EXPECT_FLOAT_EQ(gReverbHiSettings.time, 3.5f);
  EXPECT_FLOAT_EQ(gReverbHiSettings.damping, 0.5f);
  EXPECT_FLOAT_EQ(gReverbHiSettings.preDelay, 0.0999f);
  EXPECT_FLOAT_EQ(gReverbHiSettings.crosstalk, 0.0001f);
  EXPECT_EQ(gReverbHiSettings.tempDisableFX, 0);
}

TEST_F(ReverbTest, KeysOfTheStadiumAreReadAndOutOfRangeValuesClamped) {
  WriteOptions(
      "STAD_VANTOR Reverb Time = 20\n"
      "STAD_VANTOR Reverb Mix = 0.55\n"
      "STAD_VANTOR Reverb Damping = -3\n"
      "STAD_VANTOR Reverb Crosstalk = 0.25\n"
      "STAD_POKKO Reverb Time = 0.001\n"
      "STAD_DOME Use High Quality Reverb = false\n"
      "STAD_DOME Reverb Coloration = 1.5\n"
      "STAD_DOME Reverb Crosstalk = 0.5\n");
  InitializeReverb(STAD_VANTOR_STADIUM, 0);
  // Out-of-range values stop just inside the limit: 20 becomes 9.9999 and -3 becomes 0.0001.
  EXPECT_FLOAT_EQ(gReverbHiSettings.time, 9.9999f);
  EXPECT_FLOAT_EQ(gReverbHiSettings.mix, 0.55f);
  EXPECT_FLOAT_EQ(gReverbHiSettings.damping, 0.0001f);
  EXPECT_FLOAT_EQ(gReverbHiSettings.crosstalk, 0.25f);
  EXPECT_FLOAT_EQ(gReverbHiSettings.coloration, 0.9f);

  InitializeReverb(STAD_POKKO_STADIUM, 0);
  EXPECT_FLOAT_EQ(gReverbHiSettings.time, 0.0101f);
  // The call before left 0.55 here, so 0.3 also shows that each call fills the settings anew.
  EXPECT_FLOAT_EQ(gReverbHiSettings.mix, 0.3f) << "another stadium's keys are not read";

  InitializeReverb(STAD_FORBIDDEN_DOME, 0);
  EXPECT_EQ(PlatAudio::gAuxAEffect, SONORA_EFFECT_REVERB);
  EXPECT_EQ(PlatAudio::gAuxAEffectSettings, &gReverbStdSettings);
  EXPECT_FLOAT_EQ(gReverbStdSettings.coloration, 0.9999f);
  EXPECT_FLOAT_EQ(gReverbStdSettings.time, 3.5f);
  EXPECT_FLOAT_EQ(gReverbStdSettings.preDelay, 0.0999f);
}

// The default disc's file: every stadium with keys reads within the limits,
// so none of its values is changed by clamping.
TEST_F(ReverbTest, TheDefaultOptionsFileHoldsStadiumReverbsWithinTheirLimits) {
  std::string text;
  {
    std::ifstream in(std::string(MD_DISC_DIR) + "/defaultaudiooptions.ini");
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Also catches a file that could not be opened, which would leave the text empty.
  ASSERT_NE(text.find("Mode = STEREO\n"), std::string::npos);
  WriteOptions(text);
  // A separate store gives the values as written, before any clamping, to compare with the
  // settings.
  Config store(ALLOCATE_HIGH);
  store.LoadFromFile(AUDIO_OPTIONS_FILE);
  InitializeReverb(STAD_VANTOR_STADIUM, 0);
  EXPECT_FLOAT_EQ(gReverbHiSettings.mix, store.Get<f32>("STAD_VANTOR Reverb Mix", -1.0f));
  int stadiumsWithKeys = 0;
  for (s32 stadium = STAD_VANTOR_STADIUM; stadium < STAD_NUM; ++stadium) {
    const std::string name = ReverbStadiumName(stadium);
    // The time key decides whether a stadium counts as having keys; one that has it must then have
    // all six.
    if (!store.Exists((name + " Reverb Time").c_str())) continue;
    ++stadiumsWithKeys;
    InitializeReverb(static_cast<eStadiumID>(stadium), 0);
    // Reads the high quality settings only, so the stadiums with keys must use that reverb.
    const SND_AUX_REVERBHI& r = gReverbHiSettings;
    const struct {
      const char* tag;
      f32 value;
    } keys[] = {{" Reverb Coloration", r.coloration}, {" Reverb Mix", r.mix},          {" Reverb Time", r.time},
                {" Reverb Damping", r.damping},       {" Reverb Pre Delay", r.preDelay}, {" Reverb Crosstalk", r.crosstalk}};
    for (const auto& key : keys)
      EXPECT_FLOAT_EQ(key.value, store.Get<f32>((name + key.tag).c_str(), -1.0f)) << name << key.tag;
  }
  // Keeps the loop from passing by skipping every stadium.
  EXPECT_GE(stadiumsWithKeys, 2);
}

TEST_F(ReverbTest, TheInstalledReverbSendsATailOfAPlayedSound) {
  WriteOptions("");
  InitializeReverb(STAD_VANTOR_STADIUM, 0);
  Mix(4);
  // A short hit with its table's send; after it ends the tail goes on.
  ASSERT_NE(gStadGenSFX.Play(STADSFX_BALL_HITS_POST, 1.0f, -1.0f, true, 100.0f), SFX_NO_HANDLE);
  Mix(60);
  // After 300 ms the hit is no longer tracked, so what is still heard is the reverb's tail.
  EXPECT_FALSE(gStadGenSFX.IsKeepingTrackOf(STADSFX_BALL_HITS_POST));
  EXPECT_GT(PeakOf(Mix(10)), 20);
  PlatAudio::ShutdownAuxEffects();
  Mix(4);
  // Exact silence once the effect is gone confirms that the tail came from it.
  EXPECT_EQ(PeakOf(Mix(10)), 0);
}

}  // namespace
