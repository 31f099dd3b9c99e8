// The crowd mood: the settings file, pushes of the destination, the glide and
// its bend through neutral, the match clock standing still (from a goal to
// the kick-off's play), the decay, the mix, the vocal timing and volume, the
// crowd volume and the loan of the chant stream.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "global/src/render/presentation.h"
#include "tests/global/audio/crowd_fixture.h"

namespace {

using namespace crowdtest;
using namespace CrowdMood;
using LBAudioStreaming::SS_Initd;
using LBAudioStreaming::SS_Playing;
using LBAudioStreaming::SS_Warm;

// Neutral alone chants: 50 % +- 10 %, every 2.5 s +- 0.5 s (a window of
// [2 s, 3 s] after the mix); nothing else sounds unless a test adds it.
constexpr const char* kChantingNeutral =
    "Neutral_NeutralVol = 70\n"
    "Neutral_ChantVolume = 50\n"
    "Neutral_ChantVolumeRange = 10\n"
    "Neutral_ChantDelay = 2500\n"
    "Neutral_ChantDelayRange = 500\n"
    "Positive_PositiveVol = 100\n"
    "Negative_NegativeVol = 100\n"
    "BlendSpeedNormal = 1000\n"
    "BlendSpeedFast = 200\n"
    "BlendStrictness = 50\n"
    "CrowdMasterVolume = 80\n"
    "MoodDecayDelay = 1000\n"
    "MoodDecayRate = 100\n"
    "RandomChant1 = crowd/chant_1.dsp\n"
    "RandomChant2 = crowd/chant_2.dsp\n"
    "RandomHeckle1 = crowd/heckle_1.dsp\n";

// Adds to the shared crowd fixture the start-up that most tests here go through. What a test
// starts stays in the CrowdMood state, which the tests both read and write directly to place the
// crowd in the middle of a situation.
class CrowdMoodTest : public CrowdTest {
protected:
  // The order matters: the settings are read first, and the volume comes last because it is scaled
  // by their CrowdMasterVolume. Full volume 127 with a master of 80 % gives 0.8, and with empty
  // settings it gives 0.
  void StartCrowd(const std::string& settings) {
    ReadSettings(settings);
    Init();
    SetCrowdVolume(127);
  }
};

// Percentages are stored as fractions (70 becomes 0.7) and milliseconds as seconds (2500 becomes
// 2.5). The decay rate alone is divided by 10000, so 25 becomes 0.0025 a mood update and the 100
// of kChantingNeutral becomes 0.01.
TEST_F(CrowdMoodTest, TheSettingsFileIsReadInItsUnitsAndAnEmptyOneSilencesTheCrowd) {
  // The text appended here repeats MoodDecayRate, and the later line wins over the one in
  // kChantingNeutral. Other tests override BlendStrictness and BlendSpeedNormal in the same way.
  ReadSettings(std::string(kChantingNeutral) + "Bored_HeckleDelayRange = 1500\nBored_SaturationSample = SFXCROWD_GEN_Whistle_Loop\n"
                                               "MoodDecayRate = 25\n");
  EXPECT_FLOAT_EQ(g_MoodDefs[CM_Neutral].NeutralVol, 0.7f);
  EXPECT_FLOAT_EQ(g_MoodDefs[CM_Neutral].Chant.Delay, 2.5f);
  EXPECT_FLOAT_EQ(g_MoodDefs[CM_Bored].Heckle.DelayRange, 1.5f);
  EXPECT_STREQ(g_Settings.SaturationSampleNames[CM_Bored], "SFXCROWD_GEN_Whistle_Loop");
  // A mood whose sample is not set holds the text "none" rather than an empty name.
  EXPECT_STREQ(g_Settings.SaturationSampleNames[CM_Positive], "none");
  EXPECT_FLOAT_EQ(g_Settings.MoodDecayRate, 0.0025f);
  EXPECT_FLOAT_EQ(g_Settings.BlendSpeedFast, 0.2f);
  EXPECT_FLOAT_EQ(g_Settings.CrowdMasterVolume, 0.8f);
  EXPECT_EQ(g_RandomChants.Count, 2u);
  EXPECT_EQ(g_RandomHeckles.Count, 1u);

  // Reading again replaces the earlier lists and does not add to them: the two chants from above
  // are gone.
  ReadSettings("");
  EXPECT_EQ(g_RandomChants.Count, 0u);
  StartCrowd("");
  MOOD_DEFINITION mix;
  MoodDefFromBlend(g_CrowdState.CurrentMoodBlend, mix);
  EXPECT_EQ(mix.NeutralVol + mix.PositiveVol + mix.NegativeVol + mix.SaturationVolume, 0.0f);
  EXPECT_EQ(g_CrowdState.CrowdVolume, 0.0f);
  // 300 frames of 0.02 s are 6 s, twice the longest wait that the chanting settings would allow,
  // so a chant that was going to be warmed would show by now.
  Frames(300);
  EXPECT_EQ(g_CrowdAudio.pChantStream->m_State, LBAudioStreaming::SS_New) << "no chant is ever warmed";
  EXPECT_EQ(g_CrowdAudio.pHeckleStream->m_State, LBAudioStreaming::SS_New);
}

// The lists are read by counting names up from 1. Reading ends at the first missing number, at a
// value that begins with "none", or when 32 files are held, so entries after a gap are not picked
// up.
TEST_F(CrowdMoodTest, ChantAndHeckleListsStopAtNoneAtAGapAndAt32) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "RandomChant" + std::to_string(i) + " = crowd/c" + std::to_string(i) + ".dsp\n";
  text += "RandomHeckle1 = crowd/h1.dsp\nRandomHeckle2 = none_of_these\nRandomHeckle3 = crowd/h3.dsp\n";
  ReadSettings(text);
  EXPECT_EQ(g_RandomChants.Count, 32u);
  // The names count from 1 and the array from 0, so the last slot, 31, holds chant 32.
  EXPECT_STREQ(g_RandomChants.Files[31], "crowd/c32.dsp");
  EXPECT_EQ(g_RandomHeckles.Count, 1u) << "a value beginning with none ends the list";
  ReadSettings("RandomChant1 = crowd/c1.dsp\nRandomChant3 = crowd/c3.dsp\n");
  EXPECT_EQ(g_RandomChants.Count, 1u);
}

// A push of the destination's own mood adds to its level. A push of another mood is first spent on
// lowering that level, and once the level reaches 0 the destination becomes the pushed mood with
// what is left: positive 3 pushed 5 towards negative gives negative 2. The level is a u8, so 255 +
// 2 = 257 is kept as 1.
TEST_F(CrowdMoodTest, PushesWearTheDestinationDownBeforeSwitchingIt) {
  struct Case {
    u8 destMood, level, pushMood;
    u32 amount;
    u8 wantMood, wantLevel;
  } const cases[] = {
      {CM_Positive, 4, CM_Positive, 2, CM_Positive, 6},    // more of the same: 6, limited when taken up
      {CM_Positive, 3, CM_Negative, 2, CM_Positive, 1},    // worn down
      {CM_Positive, 3, CM_Negative, 3, CM_Negative, 0},    // switched at 0
      {CM_Positive, 3, CM_Negative, 5, CM_Negative, 2},
      {CM_Negative, 2, CM_Neutral, 4, CM_Neutral, 0},      // neutral has no level
      {CM_Bored, 255, CM_Bored, 2, CM_Bored, 1},           // 8 bits, wrapping
  };
  StartCrowd(kChantingNeutral);
  for (const Case& c : cases) {
    g_CrowdState.DestMood = c.destMood;
    g_CrowdState.DestMoodLevel = c.level;
    // Set before each push, so that the check below shows the push itself starting a new glide.
    g_CrowdState.AtDestination = 1;
    PushMood(c.pushMood, c.amount);
    EXPECT_EQ(g_CrowdState.DestMood, c.wantMood) << int(c.level) << " by " << c.amount;
    EXPECT_EQ(g_CrowdState.DestMoodLevel, c.wantLevel) << int(c.level) << " by " << c.amount;
    EXPECT_TRUE(g_CrowdState.HasChanged);
    EXPECT_FALSE(g_CrowdState.AtDestination);
  }
  // A push does not limit the level; the next update does. 4 + 2 stays 6 until the frame runs,
  // then becomes 5, and the blend's target is the level divided by 5, here 1.0.
  g_CrowdState.DestMood = CM_Positive;
  g_CrowdState.DestMoodLevel = 4;
  PushMood(CM_Positive, 2);
  Frames(1);
  EXPECT_EQ(g_CrowdState.DestMoodLevel, 5) << "taken up as 5";
  EXPECT_FLOAT_EQ(g_CrowdState.DestinationMood[CM_Positive], 1.0f);
}

// AdjustMood lowers, switches and raises the destination by the same arithmetic as a push, but is
// ignored until Init has run. SetMood differs from both in writing the current blend as well as
// the destination.
TEST_F(CrowdMoodTest, TheScriptsSetAndAdjustTheMoodOnlyOnceTheCrowdIsUp) {
  // Before the crowd is set up an adjustment does nothing.
  g_CrowdState.DestMood = CM_Positive;
  g_CrowdState.DestMoodLevel = 3;
  AdjustMood(CM_Negative, 1);
  EXPECT_EQ(g_CrowdState.DestMoodLevel, 3);
  EXPECT_FALSE(g_CrowdState.HasChanged);

  StartCrowd(kChantingNeutral);
  struct Case {
    u8 destMood, level;
    CROWD_MOOD mood;
    u32 amount;
    u8 wantMood, wantLevel;
  } const cases[] = {
      {CM_Positive, 4, CM_Negative, 1, CM_Positive, 3},   // a smaller amount only lowers the level
      {CM_Positive, 2, CM_Negative, 5, CM_Negative, 3},   // a larger one starts the mood at the difference
      {CM_Positive, 2, CM_Neutral, 5, CM_Neutral, 0},     // neutral at 0
      {CM_Bored, 1, CM_Bored, 2, CM_Bored, 3},
  };
  for (const Case& c : cases) {
    g_CrowdState.DestMood = c.destMood;
    g_CrowdState.DestMoodLevel = c.level;
    g_CrowdState.AtDestination = 1;
    AdjustMood(c.mood, c.amount);
    EXPECT_EQ(g_CrowdState.DestMood, c.wantMood) << int(c.level) << " by " << c.amount;
    EXPECT_EQ(g_CrowdState.DestMoodLevel, c.wantLevel) << int(c.level) << " by " << c.amount;
    EXPECT_FALSE(g_CrowdState.AtDestination);
  }

  // A jump: the crowd at the mood at once, with no glide.
  SetMood(CM_Bored, 5);
  EXPECT_EQ(g_CrowdState.DestMood, CM_Bored);
  EXPECT_EQ(g_CrowdState.CurrentMood, CM_Bored);
  EXPECT_EQ(g_CrowdState.DestMoodLevel, 5);
  EXPECT_FLOAT_EQ(g_CrowdState.Interpolant, 1.0f);
  EXPECT_TRUE(g_CrowdState.SkipBlend);
  // The interpolant stands at 1 and not past it, so the arrival itself is still to come in a later
  // update.
  EXPECT_FALSE(g_CrowdState.AtDestination);
  for (u32 m = 0; m < CROWD_BLEND_MOODS; ++m)
    EXPECT_FLOAT_EQ(g_CrowdState.CurrentMoodBlend[m], m == CM_Bored ? 1.0f : 0.0f) << m;
  // A second jump replaces the first: bored falls from 1 straight to 0 and positive takes 2 / 5 =
  // 0.4.
  SetMood(CM_Positive, 2);
  EXPECT_FLOAT_EQ(g_CrowdState.CurrentMoodBlend[CM_Positive], 0.4f);
  EXPECT_FLOAT_EQ(g_CrowdState.CurrentMoodBlend[CM_Bored], 0.0f);

  // Cleared first, so that the flag can only have been raised by the call.
  g_CrowdState.BlendFast = 0;
  InitiateFastCrowdTransition();
  EXPECT_TRUE(g_CrowdState.BlendFast);
}

// EnableDecay(false) changes two things at once: the crowd's time comes from the frames instead of
// the match clock, and the level is held. Both are checked with the clock stopped, where the two
// sources of time differ.
TEST_F(CrowdMoodTest, WithDecayOffTheCrowdRunsOnFrameTimeAndNeverDecays) {
  StartCrowd(kChantingNeutral);
  CROWD_STATE& s = g_CrowdState;
  EnableDecay(false);
  PushMood(CM_Positive, 5);
  // The first update takes up the push with the interpolant at 0 and the second moves it, so the
  // glide is under way but far from its end.
  Frames(2);
  ASSERT_FALSE(s.AtDestination);
  const f32 glide = s.Interpolant;
  Frames(5, /*clockRunning=*/false);
  EXPECT_NEAR(s.Interpolant, glide + 5 * kTick / 1.0f, 1e-4f) << "the glide goes on by frame time with the clock stopped";
  // 60 frames are 1.2 s, more than the rest of the 1 s glide.
  Frames(60, false);
  ASSERT_TRUE(s.AtDestination);
  const f32 held = s.SinceMoodDest;
  // 2 s at the destination is twice the MoodDecayDelay of 1 s, so a decay would have begun if it
  // were on.
  Frames(100, false);
  EXPECT_NEAR(s.SinceMoodDest, held + 100 * kTick, 1e-3f);
  EXPECT_FLOAT_EQ(s.CurrentMoodLevel, 1.0f) << "no decay past the hold";
  EnableDecay(true);
  Frames(100, false);
  EXPECT_NEAR(s.SinceMoodDest, held + 100 * kTick, 1e-3f) << "back on the stopped match clock";
}

// A mood that is present at only one end of the glide is pulled to 0 at the midpoint. Going from
// full positive to full negative, both are 0 there, and a blend of all zeros is pure neutral.
TEST_F(CrowdMoodTest, AGlideBetweenTwoMoodsBendsThroughNeutralAndEndsExactlyAtTheDestination) {
  StartCrowd(std::string(kChantingNeutral) + "BlendStrictness = 0\n");
  CROWD_STATE& s = g_CrowdState;
  // The blend is written directly, so that the glide starts from full positive without first
  // having to run one that gets there.
  s.CurrentMoodBlend[CM_Positive] = 1.0f;
  s.DestMood = CM_Positive;
  s.DestMoodLevel = 5;
  PushMood(CM_Negative, 10);   // worn down by 5, then negative at 5
  ASSERT_EQ(s.DestMood, CM_Negative);
  ASSERT_EQ(s.DestMoodLevel, 5);
  // This update takes up the push and works out the midpoint. The clock stays stopped throughout
  // the test, so the interpolant stays wherever the test puts it.
  Frames(1, /*clockRunning=*/false);
  for (u32 m = 0; m < CROWD_BLEND_MOODS; ++m) EXPECT_EQ(s.MidpointMood[m], 0.0f) << "the bend is all zero";
  EXPECT_FLOAT_EQ(s.InterpolantMidpoint, 0.5f);

  // With no time passing, the update evaluates the blend exactly at the midpoint.
  s.Interpolant = s.InterpolantMidpoint;
  Frames(1, false);
  for (u32 m = 0; m < CROWD_BLEND_MOODS; ++m) EXPECT_EQ(s.CurrentMoodBlend[m], 0.0f);
  MOOD_DEFINITION mix;
  MoodDefFromBlend(s.CurrentMoodBlend, mix);
  const MOOD_DEFINITION& neutral = g_MoodDefs[CM_Neutral];
  EXPECT_FLOAT_EQ(mix.NeutralVol, neutral.NeutralVol);
  EXPECT_FLOAT_EQ(mix.PositiveVol, 0.0f);
  // Even pure neutral comes out of the mix as windows, given by their lower edge: volume 0.5 - 0.1
  // = 0.4 and delay 2.5 - 0.5 = 2 s.
  EXPECT_FLOAT_EQ(mix.Chant.Volume, neutral.Chant.Volume - neutral.Chant.VolumeRange);
  EXPECT_NEAR(mix.Chant.Delay, neutral.Chant.Delay - neutral.Chant.DelayRange, 1e-5f);

  s.Interpolant = 1.0f;
  Frames(1, false);
  EXPECT_EQ(s.CurrentMoodBlend[CM_Positive], 0.0f);
  EXPECT_EQ(s.CurrentMoodBlend[CM_Negative], 1.0f) << "exactly the destination";
  EXPECT_EQ(s.CurrentMood, CM_Negative);
  EXPECT_EQ(s.CurrentMoodLevel, 1.0f);
  EXPECT_FALSE(s.AtDestination) << "arrival comes once the interpolant passes 1";
}

// A mood present at both ends does not dip to neutral on the way: positive goes from 0.4 to level
// 5, which is 1.0, and passes (0.4 + 1.0) / 2 = 0.7. Bored is only at the start, so its midpoint
// is 0 and not the average 0.1.
TEST_F(CrowdMoodTest, AMoodAtBothEndsBendsAtThePlainAverage) {
  StartCrowd(std::string(kChantingNeutral) + "BlendStrictness = 0\n");
  CROWD_STATE& s = g_CrowdState;
  s.CurrentMoodBlend[CM_Positive] = 0.4f;
  s.CurrentMoodBlend[CM_Bored] = 0.2f;
  s.DestMood = CM_Positive;
  s.DestMoodLevel = 3;
  PushMood(CM_Positive, 2);
  Frames(1, false);
  EXPECT_FLOAT_EQ(s.MidpointMood[CM_Positive], 0.7f);
  EXPECT_EQ(s.MidpointMood[CM_Bored], 0.0f) << "a mood that is left is pulled to neutral";
}

TEST_F(CrowdMoodTest, TheGlideTakesItsBlendTimeOnTheMatchClockAndStandsStillWithIt) {
  StartCrowd(kChantingNeutral);
  CROWD_STATE& s = g_CrowdState;
  PushMood(CM_Positive, 5);
  // The frame that takes up the push does not advance the glide, so the interpolant is still
  // exactly 0 after it. The frame counts below start from there.
  Frames(1);
  Frames(100, /*clockRunning=*/false);
  EXPECT_EQ(s.Interpolant, 0.0f) << "the clock stopped after a goal";
  EXPECT_FALSE(s.AtDestination);
  Frames(49);
  EXPECT_FALSE(s.AtDestination) << "0.98 s of a 1 s glide";
  // The arrival needs the interpolant to pass 1, not just reach it, so a few frames beyond the
  // fiftieth are allowed.
  Frames(3);
  EXPECT_TRUE(s.AtDestination);
  EXPECT_FLOAT_EQ(s.CurrentMoodBlend[CM_Positive], 1.0f);

  // The fast glide: 0.2 s.
  PushMood(CM_Negative, 10);
  s.BlendFast = 1;
  // Each frame covers 0.02 / 0.2 = a tenth of the glide: one frame takes up the push, ten fill the
  // 0.2 s and one more passes the end.
  Frames(12);
  EXPECT_TRUE(s.AtDestination);
  EXPECT_FALSE(s.BlendFast) << "cleared on arrival";
}

TEST_F(CrowdMoodTest, FromAGoalToTheKickOffsPlayTheCrowdsTimeStandsWithTheMatchClock) {
  StartCrowd(kChantingNeutral);
  CROWD_STATE& s = g_CrowdState;
  StereoAudioStream* chant = g_CrowdAudio.pChantStream;
  Frames(25);
  PushMood(CM_Positive, 1);   // a fifth: the crowd still chants at its destination
  // One frame takes up the push and the other 19 move the 1 s glide to about 0.38, inside the
  // bounds asserted below. The chant has waited less than the 2 s at which its window opens, so
  // neither can finish before the goal.
  Frames(20);
  ASSERT_TRUE(s.ChantState.Ready) << "a chant warmed at the start waits for its window";
  const f32 clock = GameClockTime();
  const f32 glide = s.Interpolant;
  const f32 since = s.SinceMoodDest;
  const f32 chantWait = s.ChantState.SinceLast;
  ASSERT_NEAR(clock, 45 * kTick, 1e-4f);
  ASSERT_GT(glide, 0.0f);
  ASSERT_LT(glide, 0.5f);

  // The goal: the match leaves play as its goal check does.  Three seconds of
  // celebration, then the presentation starts the kick-off, which waits two
  // seconds for its pass: the clock stands all along, and the crowd with it.
  m_Game->InitGameState(GS_POST_GOAL);
  RunFrames(150);
  PresentationStartKickOff();
  ASSERT_EQ(m_Game->m_eGameState, GS_KICKOFF);
  RunFrames(100);
  // The values are compared exactly, because even one update's worth of time slipping through
  // would be wrong here.
  EXPECT_EQ(GameClockTime(), clock);
  EXPECT_EQ(s.Interpolant, glide) << "the glide stands";
  EXPECT_FALSE(s.AtDestination);
  EXPECT_EQ(s.SinceMoodDest, since);
  EXPECT_EQ(s.ChantState.SinceLast, chantWait) << "5 s later the chant still waits for its window";
  EXPECT_NE(chant->m_State, SS_Playing);

  // The kick-off's pass puts the match in play (the match logic's answer to
  // the taker's timed action): the clock and the crowd go on where they stood.
  m_Game->ChangeGameState(GS_GAMEPLAY);
  RunFrames(1);
  EXPECT_NEAR(GameClockTime(), clock + kTick, 1e-5f);
  EXPECT_NEAR(s.Interpolant, glide + kTick, 1e-5f) << "a 1 s glide";
  EXPECT_NEAR(s.ChantState.SinceLast, chantWait + kTick, 1e-5f);
  // Starts at 1 because one frame has already been run since play began. The limit of 100 keeps
  // the loop from running for ever if the glide does not end.
  u32 frames = 1;
  while (!s.AtDestination && frames < 100) {
    RunFrames(1);
    ++frames;
  }
  EXPECT_NEAR(glide + frames * kTick, 1.0f, 2.5f * kTick) << "the glide ends after the rest of its second";
  EXPECT_FLOAT_EQ(s.CurrentMoodBlend[CM_Positive], 0.2f);
  for (u32 f = 0; f < 100 && chant->m_State != SS_Playing; ++f) RunFrames(1);
  EXPECT_EQ(chant->m_State, SS_Playing) << "in play the chant's window comes";
  // The wait from before the goal counts towards the window: its 2 s less chantWait is the least
  // time of play still needed, with a little room for rounding.
  EXPECT_GT(GameClockTime() - clock, 2.0f - chantWait - 1e-4f);
}

// The wait before the decay and the decay itself keep different time. The hold stops with the
// match clock, but once the level has begun to fall it loses a fixed step at each update, even
// with the clock stopped.
TEST_F(CrowdMoodTest, TheHoldRunsOnTheClockButARunningDecayGoesOnPerUpdate) {
  StartCrowd(kChantingNeutral);
  CROWD_STATE& s = g_CrowdState;
  PushMood(CM_Positive, 5);
  Frames(60);
  ASSERT_TRUE(s.AtDestination);
  const f32 held = s.SinceMoodDest;
  Frames(200, /*clockRunning=*/false);
  EXPECT_EQ(s.SinceMoodDest, held) << "the hold does not run down while the clock stands";
  EXPECT_FLOAT_EQ(s.CurrentMoodLevel, 1.0f);
  u32 frames = 0;
  // The level is exactly 1 while held, so the loop ends at the first decay step.
  while (s.CurrentMoodLevel == 1.0f && frames < 200) {
    Frames(1);
    ++frames;
  }
  EXPECT_NEAR(held + frames * kTick, 1.0f, 0.03f) << "the decay starts after the 1 s hold";
  const f32 started = s.CurrentMoodLevel;
  Frames(10, /*clockRunning=*/false);
  EXPECT_NEAR(s.CurrentMoodLevel, started - 10 * 0.01f, 1e-5f) << "0.01 a update, clock or not";
  // The destination level follows the decay, cut down to a whole number: a level of 0.89 gives
  // 4.45, stored as 4. Later pushes therefore work on the worn level.
  EXPECT_EQ(s.DestMoodLevel, static_cast<u8>(s.CurrentMoodLevel * 5));
  EXPECT_FLOAT_EQ(s.CurrentMoodBlend[CM_Positive], s.CurrentMoodLevel);
  // 200 steps of 0.01 are more than twice what is left, so this would show a level running below
  // 0.
  Frames(200, false);
  EXPECT_EQ(s.CurrentMoodLevel, 0.0f) << "stops at 0";

  g_twDoDecay = false;
  PushMood(CM_Positive, 5);
  Frames(200);
  EXPECT_FLOAT_EQ(s.CurrentMoodLevel, 1.0f) << "decay switched off";
}

// A blend time of 0 must not be divided by. The first update takes up the push and the second
// completes the glide without needing any time; the checks for finite values would catch an
// infinity or a NaN left in the blend.
TEST_F(CrowdMoodTest, AGlideOfNoLengthEndsAtOnceEvenWithTheClockStopped) {
  StartCrowd(std::string(kChantingNeutral) + "BlendSpeedNormal = 0\n");
  CROWD_STATE& s = g_CrowdState;
  PushMood(CM_Negative, 3);
  Frames(1, false);
  Frames(1, false);
  EXPECT_TRUE(s.AtDestination);
  EXPECT_FLOAT_EQ(s.CurrentMoodBlend[CM_Negative], 0.6f);
  for (f32 v : s.CurrentMoodBlend) EXPECT_TRUE(std::isfinite(v));
  EXPECT_TRUE(std::isfinite(s.Interpolant));
}

TEST_F(CrowdMoodTest, TheMixWeighsTheMoodsAndCombinesVocalDelaysAsRates) {
  ReadSettings(
      "Positive_PositiveVol = 100\nPositive_ChantVolume = 80\nPositive_ChantDelay = 2000\n"
      "Negative_NegativeVol = 50\nNegative_ChantVolume = 40\nNegative_ChantDelay = 4000\n"
      "Neutral_NeutralVol = 60\n"
      "Bored_ChantDelay = 1000\n"   // no chant volume: barely slows the others
      "Negative_SaturationStart = 20\nNegative_SaturationVolume = 80\nNegative_SaturationSample = SFXCROWD_GEN_Boo_Loop\n");
  // The third weight is too small to count. If it did, neutral would take 0.24995 and its volume
  // would be 0.14997, which the comparison with 0.15 below would reject.
  const f32 blend[CROWD_BLEND_MOODS] = {0.25f, 0.5f, 0.00005f, 0.0f};
  MOOD_DEFINITION mix;
  MoodDefFromBlend(blend, mix);
  EXPECT_FLOAT_EQ(mix.PositiveVol, 0.25f);
  EXPECT_FLOAT_EQ(mix.NegativeVol, 0.25f);
  EXPECT_FLOAT_EQ(mix.NeutralVol, 0.25f * 0.6f) << "neutral takes 1 - 0.75";
  EXPECT_FLOAT_EQ(mix.Chant.Volume, 0.25f * 0.8f + 0.5f * 0.4f);
  // rates 0.25 / 2 + 0.5 / 4 + neutral's silent 0.000001
  EXPECT_NEAR(mix.Chant.Delay, 1.0f / (0.125f + 0.125f + 0.000001f), 1e-4f);
  // The saturation loop rises from nothing at its start weight to full at weight 1: (0.5 - 0.2) /
  // 0.8 = 0.375 of the way, times the volume 0.8, gives 0.3. Only the strongest mood is
  // considered, and neutral competes with its own share.
  EXPECT_NEAR(mix.SaturationVolume, (0.5f - 0.2f) / 0.8f * 0.8f, 1e-6f) << "the strongest mood is negative";
  EXPECT_STREQ(g_CrowdAudio.CurrentSaturationSampleName, "SFXCROWD_GEN_Boo_Loop");

  // With no weights neutral takes everything. Its silent rate of 0.000001 stands in for a division
  // by 0 and gives a delay of a million seconds.
  const f32 none[CROWD_BLEND_MOODS] = {};
  MoodDefFromBlend(none, mix);
  EXPECT_NEAR(mix.Chant.Delay, 1000000.0f, 1.0f) << "neutral has no chant: its rate is all but 0";

  const f32 weak[CROWD_BLEND_MOODS] = {0.0f, 0.1f, 0.0f, 0.0f};
  MoodDefFromBlend(weak, mix);
  EXPECT_EQ(mix.SaturationVolume, 0.0f) << "neutral is the strongest at 0.9";
  EXPECT_EQ(g_CrowdAudio.CurrentSaturationSampleName, nullptr);
}

// Each vocal becomes a window: the blended volume and delay less their
// blended ranges, the ranges doubled.  Half neutral, half positive.
TEST_F(CrowdMoodTest, TheMixTurnsEachVocalIntoAWindowTwiceItsBlendedRange) {
  ReadSettings(
      "Neutral_ChantVolume = 50\nNeutral_ChantVolumeRange = 10\nNeutral_ChantDelay = 2500\nNeutral_ChantDelayRange = 500\n"
      "Neutral_HeckleVolume = 30\nNeutral_HeckleVolumeRange = 20\nNeutral_HeckleDelay = 4000\n"
      "Neutral_HeckleDelayRange = 1000\n"
      "Positive_ChantVolume = 80\nPositive_ChantVolumeRange = 30\nPositive_ChantDelay = 2500\n"
      "Positive_ChantDelayRange = 1000\n");
  const f32 blend[CROWD_BLEND_MOODS] = {0.5f, 0.0f, 0.0f, 0.0f};
  MOOD_DEFINITION mix;
  MoodDefFromBlend(blend, mix);
  // chant: 0.65 +- 0.2 every 2.5 s +- 0.75 s
  EXPECT_NEAR(mix.Chant.Volume, 0.45f, 1e-5f);
  EXPECT_NEAR(mix.Chant.VolumeRange, 0.4f, 1e-5f);
  EXPECT_NEAR(mix.Chant.Delay, 1.75f, 1e-4f);
  EXPECT_NEAR(mix.Chant.DelayRange, 1.5f, 1e-5f);
  // heckle, neutral's alone at half weight: 0.15 +- 0.1; its delay barely
  // lengthened by the positive mood's silent rate
  EXPECT_NEAR(mix.Heckle.Volume, 0.05f, 1e-5f);
  EXPECT_NEAR(mix.Heckle.VolumeRange, 0.2f, 1e-5f);
  // Delays combine as rates, so half the weight means half as often: 0.5 / 4 s is 0.125 a second,
  // or one heckle in about 8 s instead of 4. The blended range of 0.5 s is then taken off for the
  // window's start.
  EXPECT_NEAR(mix.Heckle.Delay, 1.0f / (0.125f + 0.000001f) - 0.5f, 1e-3f);
  EXPECT_NEAR(mix.Heckle.DelayRange, 1.0f, 1e-5f);
}

// The moment within the window is drawn beforehand as NextAt, from 0 to 1, and the vocal is due
// once the wait exceeds Delay + NextAt * DelayRange. For chant at 0.5 that is 2.5 s, so 2.4 is too
// early and 2.6 is due; for wide it is 3 s. The comparison is strict: exactly 2.0 at 0 is not yet
// due.
TEST_F(CrowdMoodTest, AVocalIsDueOnlyWithinItsDelayWindow) {
  StartCrowd(kChantingNeutral);
  const CROWD_VOCAL_DEFINITION chant{0.4f, 0.2f, 2.0f, 1.0f};
  const CROWD_VOCAL_DEFINITION wide{0.4f, 0.2f, 2.0f, 2.0f};
  struct Case {
    const CROWD_VOCAL_DEFINITION& def;
    f32 sinceLast, nextAt;
    bool due;
  } const cases[] = {
      {chant, 2.0f, 0.0f, false}, {chant, 2.01f, 0.0f, true}, {chant, 2.4f, 0.5f, false}, {chant, 2.6f, 0.5f, true},
      {chant, 2.99f, 1.0f, false}, {chant, 3.01f, 1.0f, true}, {chant, 1.5f, 0.0f, false},
      {wide, 2.9f, 0.5f, false}, {wide, 3.1f, 0.5f, true}, {wide, 3.99f, 1.0f, false},
  };
  for (const Case& c : cases) {
    LBAudioStreaming::MonoAudioStream stream;
    ASSERT_TRUE(stream.Open("crowd/heckle_1.dsp"));
    VOCALIZATION_STATE state{c.sinceLast, c.nextAt, true};
    EXPECT_EQ(PlayVocal(c.def, state, &stream), c.due) << c.sinceLast << " at " << c.nextAt;
    if (c.due) {
      EXPECT_FALSE(state.Ready);
      // A played vocal has no wait running: -1 marks that, Ready is cleared and a new point in the
      // window is drawn for the next one.
      EXPECT_EQ(state.SinceLast, -1.0f);
      EXPECT_GE(state.NextAt, 0.0f);
      EXPECT_LE(state.NextAt, 1.0f);
      EXPECT_TRUE(stream.m_Flags & LBAudioStreaming::SF_CoolOnStop);
    }
    // Set on each row, whether or not the vocal was due, so that the stream can be stopped and
    // drained before it goes out of scope.
    stream.m_Flags |= LBAudioStreaming::SF_CoolOnStop;
    stream.Stop();
    Drain();
  }
  // A window of no width: due as soon as the delay has passed, no division.
  LBAudioStreaming::MonoAudioStream stream;
  ASSERT_TRUE(stream.Open("crowd/heckle_1.dsp"));
  VOCALIZATION_STATE state{2.001f, 0.7f, true};
  EXPECT_TRUE(PlayVocal(CROWD_VOCAL_DEFINITION{0.4f, 0.2f, 2.0f, 0.0f}, state, &stream));
  // A window starting at 0 volume is no vocal at all.
  VOCALIZATION_STATE quiet{10.0f, 0.0f, true};
  EXPECT_FALSE(PlayVocal(CROWD_VOCAL_DEFINITION{0.0f, 0.6f, 2.0f, 1.0f}, quiet, &stream));
  stream.m_Flags |= LBAudioStreaming::SF_CoolOnStop;
  stream.Stop();
  Drain();
}

TEST_F(CrowdMoodTest, AChantPlaysTwoToThreeSecondsAfterItsFileWasWarmedAtItsWindowsVolume) {
  StartCrowd(kChantingNeutral);
  StereoAudioStream* chant = g_CrowdAudio.pChantStream;
  u32 chants = 0;
  f32 warmedAt = -1.0f;
  // The limit is 2000 frames, or 40 s, ample for three chants that each wait at most about 3 s
  // after warming.
  for (u32 f = 0; f < 2000 && chants < 3; ++f) {
    // Both states are noted before the frame, so that the warming and the start of playing are
    // seen as changes within it.
    const bool wasReady = g_CrowdState.ChantState.Ready;
    const LBAudioStreaming::STREAM_STATE before = chant->m_State;
    Frames(1);
    // The warming is dated one tick back, to the start of the frame in which it was seen. The
    // upper bound below allows one tick more for the same reason.
    if (!wasReady && g_CrowdState.ChantState.Ready) warmedAt = Now() - kTick;
    if (before != SS_Playing && chant->m_State == SS_Playing) {
      ASSERT_GE(warmedAt, 0.0f);
      const f32 after = Now() - warmedAt;
      EXPECT_GT(after, 2.0f - 1e-4f) << "chant " << chants;
      EXPECT_LE(after, 3.0f + kTick + 1e-4f) << "chant " << chants;
      // 127 x 0.8 x [0.4, 0.6]
      EXPECT_GE(chant->m_Volume, 40u);
      EXPECT_LE(chant->m_Volume, 61u);
      ++chants;
    }
  }
  EXPECT_EQ(chants, 3u);
}

TEST_F(CrowdMoodTest, TheCrowdVolumeTakesTheMasterVolumeAndNoCrowdSilencesIt) {
  StartCrowd(kChantingNeutral);
  SetCrowdVolume(127);
  EXPECT_FLOAT_EQ(g_CrowdState.CrowdVolume, 0.8f);
  SetCrowdVolume(0);
  EXPECT_EQ(g_CrowdState.CrowdVolume, 0.0f);
  Config::Global().Set("no_crowd", true);
  SetCrowdVolume(127);
  EXPECT_EQ(g_CrowdState.CrowdVolume, 0.0f);
  PushMood(CM_Positive, 5);
  // 2 s would be twice enough for the 1 s glide if the crowd were being updated.
  Frames(100);
  EXPECT_FALSE(g_CrowdState.AtDestination) << "no update with no_crowd";
}

TEST_F(CrowdMoodTest, LendingTheStreamSilencesTheChantAtOnceAndGivesItsBuffersBack) {
  StartCrowd(kChantingNeutral);
  StereoAudioStream* chant = g_CrowdAudio.pChantStream;
  Frames(3);
  ASSERT_EQ(chant->m_State, SS_Warm) << "warmed and waiting";
  const u32 free = g_BufferMgr.FreeCount();
  EXPECT_EQ(LockStream(), chant);
  EXPECT_EQ(chant->m_State, SS_Initd);
  // Three buffers come back: two from the stereo chant and one from the heckle.
  EXPECT_EQ(g_BufferMgr.FreeCount(), free + 3) << "a waiting chant and heckle give their buffers back too";
  Frames(200);
  EXPECT_EQ(chant->m_State, SS_Initd) << "nothing is warmed or played while lent";
  UnlockStream();

  // The first loan took a waiting chant; this loop runs until one is really playing, to show that
  // a loan also cuts that short.
  for (u32 f = 0; f < 400 && chant->m_State != SS_Playing; ++f) Frames(1);
  ASSERT_EQ(chant->m_State, SS_Playing);
  LockStream();
  EXPECT_EQ(chant->m_State, SS_Initd) << "stopped at once";
  EXPECT_TRUE(g_CrowdState.StreamLocked);
  UnlockStream();
  EXPECT_FALSE(g_CrowdState.StreamLocked);
}

// The window's lower edge is 0.3 - 0.3 = 0, which counts as no vocal although the upper edge would
// be 0.6. The file is still warmed, since only the playing looks at the volume.
TEST_F(CrowdMoodTest, AChantVolumeEqualToItsRangeIsNoChant) {
  StartCrowd("Neutral_ChantVolume = 30\nNeutral_ChantVolumeRange = 30\nNeutral_ChantDelay = 100\n"
             "RandomChant1 = crowd/chant_1.dsp\n");
  MOOD_DEFINITION mix;
  MoodDefFromBlend(g_CrowdState.CurrentMoodBlend, mix);
  EXPECT_EQ(mix.Chant.Volume, 0.0f);
  // 6 s against a delay of only 0.1 s, so it is not the wait that keeps the chant from playing.
  Frames(300);
  EXPECT_NE(g_CrowdAudio.pChantStream->m_State, SS_Playing);
  EXPECT_TRUE(g_CrowdState.ChantState.Ready) << "warmed, never played";
}

TEST_F(CrowdMoodTest, TheLowPassReachesTheLoopsAndTheStreamsButNotALentStream) {
  StartCrowd(kChantingNeutral);
  StereoAudioStream* chant = g_CrowdAudio.pChantStream;
  // The streams must be warm first, because the filter is checked on the buffers they hold.
  Frames(3);
  ASSERT_EQ(chant->m_State, SS_Warm);
  ActivateLPF(true);
  EXPECT_TRUE(g_CrowdState.LPFOn);
  EXPECT_EQ(chant->m_LPFOn, 1);
  EXPECT_EQ(chant->m_Buffers[0]->m_bLPFOn, 1);
  EXPECT_EQ(chant->m_Buffers[1]->m_bLPFOn, 1);
  EXPECT_EQ(g_CrowdAudio.pHeckleStream->m_Buffers[0]->m_bLPFOn, 1);
  ActivateLPF(false);
  EXPECT_EQ(chant->m_Buffers[0]->m_bLPFOn, 0);
  LockStream();
  ActivateLPF(true);
  EXPECT_TRUE(g_CrowdState.LPFOn);
  // Lending has given the buffers back, so the stream's own flag is what is left to check. The
  // crowd still remembers the filter as on.
  EXPECT_EQ(chant->m_LPFOn, 0) << "the lent stream is left alone";
  UnlockStream();
}

TEST_F(CrowdMoodTest, TheDevelopmentAdjustmentPushesTheLargestAmount) {
#if !TZ_RELEASE
  StartCrowd(kChantingNeutral);
  twAdjustments[CM_Bored] = 2;
  twAdjustments[CM_Frustrated] = 3;
  // Set last here but still chosen over the equal amount for frustrated: the tie is settled by the
  // order of the moods, not by the order of setting.
  twAdjustments[CM_Negative] = 3;
  twCommitChanges();
  EXPECT_EQ(g_CrowdState.DestMood, CM_Negative) << "the first of the largest";
  EXPECT_EQ(g_CrowdState.DestMoodLevel, 3);
  // The amounts are used up by the commit, so committing again would not push the same adjustment
  // twice.
  for (u32 amount : twAdjustments) EXPECT_EQ(amount, 0u);
#else
  GTEST_SKIP() << "development only";
#endif
}

}  // namespace
