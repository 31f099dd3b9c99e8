// The release program's cheat and skill questions of the game-information
// store: the profile's cheats, none in the demonstration; the skill of the
// settings in force, TRAINING in a lesson.
#include <gtest/gtest.h>

#if TZ_RELEASE

#include "global/src/db/gameinfo.h"

namespace {

// Checks what the store answers about cheats and skill by writing fields of a fresh
// GameInfoManager and reading them back through its getters. SetUp replaces the instance before a
// case, so no profile value, mode or flag carries over, and TearDown destroys it. The cases share
// nothing but that singleton, reached through Info(). The mode has to be set before a getter is
// asked, because the answers depend on it.
class CheatsTest : public ::testing::Test {
protected:
  void SetUp() override {
    GameInfoManager::DestroyInstance();
    GameInfoManager::CreateInstance();
  }
  void TearDown() override { GameInfoManager::DestroyInstance(); }
  static GameInfoManager& Info() { return *GameInfoManager::s_pInstance; }
};

TEST_F(CheatsTest, TheProfilesCheatsAnswerEverywhereButTheDemonstration) {
  CheatSettings& cheats = Info().mUserInfo.mCheatOptions;
  cheats.mCustomPowerups = CheatSettings::CP_FREEZING;
  cheats.mStunnedGoalies = 1;
  cheats.mInfinitePowerups = 1;
  cheats.mCheatTBD1Enabled = 1;
  cheats.mCheatTBD2Enabled = 1;
  // The fields are written once and stay set through the loop, so only the mode can turn the
  // answers off.
  for (eGameModes mode : {GM_FRIENDLY, GM_MUSHROOM_CUP, GM_SUPER_STAR_CUP, GM_DEMO}) {
    Info().SetMode(mode);
    const bool on = mode != GM_DEMO;
    EXPECT_EQ(Info().GetCustomPowerups(), on ? CheatSettings::CP_FREEZING : CheatSettings::CP_OFF) << mode;
    EXPECT_EQ(Info().IsStunnedGoaliesOn(), on) << mode;
    EXPECT_EQ(Info().IsInfinitePowerupsOn(), on) << mode;
    EXPECT_EQ(Info().IsTiltingFieldOn(), on) << mode;
    EXPECT_EQ(Info().IsPerfectStrikesOn(), on) << mode;
  }
  // Each cheat answers for its own field.
  Info().SetMode(GM_FRIENDLY);
  // Clearing the whole record and raising a single flag would expose a getter that reads a
  // neighbour's field.
  cheats = CheatSettings();
  cheats.mCheatTBD2Enabled = 1;
  EXPECT_FALSE(Info().IsStunnedGoaliesOn());
  EXPECT_FALSE(Info().IsInfinitePowerupsOn());
  EXPECT_FALSE(Info().IsTiltingFieldOn());
  EXPECT_TRUE(Info().IsPerfectStrikesOn());
  EXPECT_EQ(Info().GetCustomPowerups(), CheatSettings::CP_OFF);
}

TEST_F(CheatsTest, TheSkillIsTheLessonsTheMatchsTheProfilesOrTheCups) {
  GameInfoManager& info = Info();
  // Three sources hold three different levels, none of them TRAINING, so the level returned tells
  // which source was asked.
  info.mUserInfo.mGameplayOptions.SkillLevel = SUPERSTAR;
  info.mCurGameGameplayOptions.SkillLevel = ROOKIE;
  info.mStarCupSeries.mCupSettings.SkillLevel = LEGEND;
  struct Case {
    eGameModes mode;
    bool lesson;
    bool matchSettings;
    eSkillLevel skill;
  };
  const Case cases[] = {
      {GM_FRIENDLY, true, true, TRAINING},   // a lesson, whatever the options
      {GM_STAR_CUP, true, false, TRAINING},
      {GM_STAR_CUP, false, true, ROOKIE},    // the match's own copy
      {GM_FRIENDLY, false, false, SUPERSTAR},
      {GM_DEMO, false, false, SUPERSTAR},
      {GM_STAR_CUP, false, false, LEGEND},   // the cup's settings
  };
  for (const Case& c : cases) {
    info.SetMode(c.mode);
    info.mIsInScorza101Mode = c.lesson;
    info.mUseCurGameSettings = c.matchSettings;
    EXPECT_EQ(info.GetSkillLevel(), c.skill) << c.mode << " " << c.lesson << " " << c.matchSettings;
  }
}

}  // namespace

#endif
