// The characters' tuning tables: defaults, the built-in movement values,
// conversions, the dearest save and the goalkeeper keys each program reads.
#include <gtest/gtest.h>

#include <string>

#include "global/src/ai/charactertweaks.h"
#include "tests/global/ai/tuning_fixture.h"

namespace {

using CharacterTweaksTest = TuningFolder;

// No ini file is written in this test, so the values checked are the ones left when Init finds
// nothing to read.
TEST_F(CharacterTweaksTest, AMissingFileLeavesEveryValueAtItsDefault) {
  FielderTweaks fielder("nosuchclass.ini");
  fielder.Init();
  EXPECT_EQ(fielder.fJoggingSpeed, 1.6f);
  EXPECT_EQ(fielder.fRunningSpeed, 6.25f);
  EXPECT_EQ(fielder.fPhysCapsuleRadius, 0.3f);
  EXPECT_EQ(fielder.fRunningWBTurboSpeedLevel3, 7.5f);
  // The four shot speeds have no playable default. They stay at 0, a value the next test expects
  // to be reported when a file gives it.
  EXPECT_EQ(fielder.fShotMinSpeed, 0.0f);
  EXPECT_EQ(fielder.fShotMaxSpeed, 0.0f);
  EXPECT_EQ(fielder.fShotChipMinSpeed, 0.0f);
  EXPECT_EQ(fielder.fShotChipMaxSpeed, 0.0f);
  EXPECT_EQ(fielder.fS2SKickFrame, 9.0f);
  EXPECT_EQ(fielder.nChanceForBlastik, 23);
  EXPECT_EQ(fielder.fChanceForMultiples, 23.0f);
  EXPECT_EQ(fielder.fDekeing, 0.5f);

  GoalieTweaks goalie;
  EXPECT_STREQ(goalie.mszFileName, "goalie.ini");
  goalie.Init();
  EXPECT_EQ(goalie.fKickAngleMax, 60.0f);
  EXPECT_EQ(goalie.fShotFatigueSTSStun, 20.0f);
  // This field is derived: it holds the largest save cost, so with no file it equals the 20 of the
  // STS stun cost checked just above.
  EXPECT_EQ(goalie.fShotFatigueMax, 20.0f);
  EXPECT_EQ(goalie.fPounceDekeChance, 0.5f);
#if TZ_RELEASE
  // The two programs have different recovery rates, 2 here and 1 in the other branch, so this
  // default has to be checked inside the conditional.
  EXPECT_EQ(goalie.fFatigueRecoverRate, 2.0f);
  EXPECT_EQ(goalie.fGetupEnergyHigh, 80.0f);
  EXPECT_EQ(goalie.fGetupEnergyLow, 20.0f);
  EXPECT_EQ(goalie.fGetupSpeedLow, 0.5f);
  EXPECT_EQ(goalie.fStrafeSpeedLow, 0.8f);
#else
  EXPECT_EQ(goalie.fFatigueRecoverRate, 1.0f);
  EXPECT_EQ(goalie.fLooseBallChaseDistance, 4.0f);
#endif
}

TEST_F(CharacterTweaksTest, AShotSpeedOfZeroOrLessIsReportedByFileAndKey) {
  WriteIni("vantor.ini", "Shot Min Speed = 18\nShot Max Speed = 0\nChip Shot Min Speed = -2\nChip Shot Max Speed = 9\n");
  // Capturing starts before Init because the complaint is written to stderr while the values load.
  // GetCapturedStderr also ends the capture, so the second half has to start its own.
  testing::internal::CaptureStderr();
  FielderTweaks fielder("vantor.ini");
  fielder.Init();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("\"vantor.ini\" gives \"Shot Max Speed\" = 0"), std::string::npos) << said;
  EXPECT_NE(said.find("\"Chip Shot Min Speed\" = -2"), std::string::npos) << said;
  // The opening quote matters. Without it the search would match inside "Chip Shot Min Speed",
  // which is rightly reported here.
  EXPECT_EQ(said.find("\"Shot Min Speed\""), std::string::npos) << said;
  EXPECT_EQ(said.find("\"Chip Shot Max Speed\""), std::string::npos) << said;
  // Every speed above 0: nothing to say.
  WriteIni("vantor.ini", "Shot Min Speed = 18\nShot Max Speed = 24\nChip Shot Min Speed = 9\nChip Shot Max Speed = 12\n");
  testing::internal::CaptureStderr();
  FielderTweaks good("vantor.ini");
  good.Init();
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("shot speed"), std::string::npos);
}

TEST_F(CharacterTweaksTest, MovementValuesComeFromTheBuiltInRecordWhateverTheFileSays) {
  // Running Accel is the telling key: the file says 99, yet 25 is expected below.
  WriteIni("vantor.ini", "Running Accel = 99\nRunning Turn Speed = 90000\n");
  FielderTweaks fielder("vantor.ini");
  fielder.Init();
  EXPECT_EQ(fielder.fRunningDirectionSeekSpeed, 90000.0f);
  const struct {
    f32 value;
    f32 expected;
  } copies[] = {
      {fielder.fRunningDirectionSeekFalloff, 4000.0f}, {fielder.fRunningAccel, 25.0f},
      {fielder.fRunningStopDecel, 9.5f},               {fielder.fRunningStrafeDecel, 17.5f},
      {fielder.fRunningTurboDirectionSeekFalloff, 2600.0f}, {fielder.fRunningWBDirectionSeekFalloff, 3200.0f},
      {fielder.fRunningWBStopDecel, 10.0f},            {fielder.fRunningWBTurboTurnSpeed, 5.5f},
      {fielder.fRunningWBTurboTurnDecel, 14.0f},       {fielder.fShotWindupDirectionSeekSpeed, 75000.0f},
      {fielder.fShotWindupDecel, 10.0f},
  };
  for (const auto& c : copies) EXPECT_EQ(c.value, c.expected);
  // This one is compared with the shared record itself instead of a number, so the two must agree
  // whatever the record holds.
  EXPECT_EQ(g_pTweaks->fRunningWBTurboTurnAccel, fielder.fRunningWBTurboTurnAccel);
}

TEST_F(CharacterTweaksTest, StoredValuesAreConvertedToEachFieldsType) {
  WriteIni("hg.ini",
           "Jog Speed = 2\n"
           "Red Shell Chance = 7.8\n"
           "Big Chance = 0.15\n"
           "Multiples Chance = 1\n"
           "Aggression = yes\n"
           "Shot Min Speed = fast\n"
           "Shot Max Speed = 27.5\n");
  FielderTweaks fielder("hg.ini");
  fielder.Init();
  EXPECT_EQ(fielder.fJoggingSpeed, 2.0f);
  // The fraction is dropped, not rounded: 7.8 becomes 7.
  EXPECT_EQ(fielder.nChanceForRedShell, 7);
  EXPECT_EQ(fielder.fChanceForBig, 0.15f);
  EXPECT_EQ(fielder.fChanceForMultiples, 1.0f);
  // A word meaning true is accepted for a float field and becomes 1.
  EXPECT_EQ(fielder.fAggression, 1.0f);
  // Text that is not a number gives 0, which is also this field's default.
  EXPECT_EQ(fielder.fShotMinSpeed, 0.0f);
  EXPECT_EQ(fielder.fShotMaxSpeed, 27.5f);
}

TEST_F(CharacterTweaksTest, TheDearestSaveIsTheLargestOfTheNineCosts) {
  const struct {
    const char* file;
    f32 expected;
  } cases[] = {
      {"", 20.0f},
      {"Shot Fatigue Stand Punch = 30\n", 30.0f},
      {"Shot Fatigue STS Stun = 3\nShot Fatigue STS Save = 4\nShot Fatigue Dive Catch = 12\n", 12.0f},
      {"Shot Fatigue STS Stun = 3\nShot Fatigue STS Save = 4\nShot Fatigue Dive Catch = 2\n"
       "Shot Fatigue Dive Deflection = 2\nShot Fatigue Default = 9\n",
       9.0f},
      {"Shot Fatigue Default = 25\nShot Fatigue Leg Save = 25.5\n", 25.5f},
  };
  // Each round rewrites the file and builds a new object, so no cost carries over. In the third
  // case the stun cost drops from its default 20 to 3, which lets the 12 of the dive catch win.
  // The fourth lowers that too, leaving the 9.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteIni("goalie.ini", c.file);
    GoalieTweaks goalie;
    goalie.Init();
    EXPECT_EQ(goalie.fShotFatigueMax, c.expected);
  }
}

TEST_F(CharacterTweaksTest, EachProgramReadsItsOwnGoalkeeperKeys) {
  Config store;
  KeyRecorder recorder;
  TweakReader reader(store, &recorder);
  GoalieTweaks goalie;
  goalie.ReadKeys(reader);
  // Gives a key's position in reading order, or -1 if the program never asked for it.
  auto at = [&recorder](const std::string& key) {
    for (size_t i = 0; i < recorder.keys.size(); ++i) {
      if (recorder.keys[i] == key) return static_cast<int>(i);
    }
    return -1;
  };
  // The shared keys come first.
  EXPECT_EQ(at("Jog Speed"), 0);
  // Index 9 is the tenth key read, the first after the nine that the totals below count apart.
  EXPECT_EQ(at("Throwing Turn Speed"), 9);
  const int catchSpeed = at("Catch Save Max Speed");
  // A hard stop, because the positions below are measured from this one and a -1 would make them
  // meaningless.
  ASSERT_GT(catchSpeed, 0);
#if TZ_RELEASE
  EXPECT_EQ(at("Loose Ball Chase Distance"), -1);
  const char* const getUp[] = {"High Getup Energy", "Low Getup Energy", "Low Getup Speed", "Low Strafe Speed"};
  // The four get-up keys must follow the catch speed directly and in this order.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(at(getUp[i]), catchSpeed + 1 + i) << getUp[i];
  EXPECT_EQ(recorder.keys.size(), 9u + 42u);
#else
  EXPECT_GT(at("Loose Ball Chase Distance"), catchSpeed);
  EXPECT_EQ(at("High Getup Energy"), -1);
  EXPECT_EQ(recorder.keys.size(), 9u + 39u);
#endif
  // The store is empty, so each key asked for must also be recorded as missing.
  EXPECT_EQ(recorder.missing.size(), recorder.keys.size());
}

}  // namespace
