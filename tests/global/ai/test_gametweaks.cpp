// The game tuning table: defaults, typed reads, the match length, the clock
// switch, the user's power-up options, the keys each program reads, and the
// match object that owns the table.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/global/src/core/config.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/db/gameinfo.h"
#include "tests/global/ai/tuning_fixture.h"

namespace {

// Builds the tuning table from small ini texts and checks the fields it ends up with. Constructing
// GameTweaks reads the file, Init reads it again, and both also consult the user's options in
// GameInfoManager and the process-wide Config::Global(). The manager is made anew for each test,
// but the global store carries its keys from one test to the next, so a case that depends on a
// global key must set it or assert its absence. The last case follows the same path through the
// match object.
class GameTweaksTest : public TuningFolder {
protected:
  void SetUp() override {
    TuningFolder::SetUp();
    GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
  }
  // One case destroys the manager itself, so this also has to work when no instance is left.
  void TearDown() override { GameInfoManager::DestroyInstance(); }
};

TEST_F(GameTweaksTest, AMissingFileGivesTheInCodeDefaults) {
  const GameTweaks tweaks;
  EXPECT_STREQ(tweaks.mszFileName, "GameTweaks.ini");
  const struct {
    const char* what;
    double value;
    // The comparison is exact, in double. Inexact defaults are therefore written with an f suffix:
    // 0.4525f widens to the same double as the stored float, whereas 0.4525 would not match.
    // Integer fields carry a cast because brace initialisation refuses to turn an int variable
    // into a double.
    double expected;
  } cases[] = {
      {"Block Ball with LAttack under this Speed", tweaks.fBlockPassLightAttackSpeed, 5.0},
      {"GetInPosition KeyFielder Min Distance", tweaks.vGetInPositionKeyFielderDist.x, 2.0},
      {"GetInPosition KeyFielder Max Distance", tweaks.vGetInPositionKeyFielderDist.y, 12.0},
      {"At Target Remain At Position Max Radius", tweaks.vGetInPositionOutRadius.y, 4.5},
      {"Strafe To Backwards Angle", static_cast<double>(tweaks.nBackwardsToStrafeRunOutDirectionDelta), 25000.0},
      {"Red Shell Chance", static_cast<double>(tweaks.nChanceForRedShell), 0.0},
      {"Grindel Chance", static_cast<double>(tweaks.nChanceForGrindel), 0.0},
      {"Score Difference Maximum", static_cast<double>(tweaks.nScoreDifferenceMaximum), 1.0},
      {"Score Difference Minimum", static_cast<double>(tweaks.nScoreDifferenceMinimum), 5.0},
      {"Powerup Box Max Amount", static_cast<double>(tweaks.nPowerupBoxMaxActiveOnField), 2.0},
      {"Clear Ball Max Z Speed", tweaks.fClearBallMaxZSpeed, 0.0},
      {"Indicator Distance Above Head", tweaks.fIndicatorDistAboveHead, 0.4525f},
      {"Gorath Tilt Time", tweaks.fGorathTiltTime, 15.0},
      {"Gorath Gravity", tweaks.fGorathGravity, -20.0},
      {"Gorath Big Powerup Boost", tweaks.fGorathBigPowerupBoost, 0.4f},
#if TZ_RELEASE
      {"S2S Ball Blur Length", static_cast<double>(tweaks.fShootToScoreBallBlurLength), 30.0},
      {"Hit Carrier Bonus", tweaks.fHitCarrierWeighting, 1.0},
      {"Perfect Pass SFX Proximity Filter Dist Sq", tweaks.fPerfectPassSFXProximityFilterDistSq, 16.0},
      {"Chip Shot Offset From Post", tweaks.fShotChipPostOffset, 0.3f},
#else
      {"S2S Ball Blur Length", tweaks.fShootToScoreBallBlurLength, 2.0},
      {"Wave Opponents Distance", tweaks.fOpponentsWaveDistance, 1.5},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.what;
}

TEST_F(GameTweaksTest, ValuesAreConvertedToEachKeysType) {
  // A fraction is cut off for integer fields, 12000.9 to 12000 and 3.6 to 3, and a text that is no
  // number reads as 0. The Min and Max keys of one setting fill x and y of the same vector, so
  // setting Max to 9 must leave x at its default 2.
  WriteIni("GameTweaks.ini",
           "# comment\n"
           "Gorath Tilt Time = 15\n"
           "Run To Strafe Angle = 12000.9\n"
           "GetInPosition KeyFielder Max Distance = 9\n"
           "At Target Position Min Radius = 0.25\n"
           "Red Shell Chance = 7\n"
           "Star Chance = 3.6\n"
           "Green Shell Speed = fast\n"
           "S2S Ball Blur Length = 30\n");
  const GameTweaks tweaks;
  EXPECT_EQ(tweaks.fGorathTiltTime, 15.0f);
  EXPECT_EQ(tweaks.nStrafeToRunInDirectionDelta, 12000);
  EXPECT_EQ(tweaks.vGetInPositionKeyFielderDist.y, 9.0f);
  EXPECT_EQ(tweaks.vGetInPositionKeyFielderDist.x, 2.0f);
  EXPECT_EQ(tweaks.vGetInPositionInRadius.x, 0.25f);
  EXPECT_EQ(tweaks.nChanceForRedShell, 7);
  EXPECT_EQ(tweaks.nChanceForStar, 3);
  EXPECT_EQ(tweaks.fGreenShellSpeed, 0.0f);
  // The file sets 30 outright, which makes the check hold in both builds although their defaults
  // are 30 and 2.
  EXPECT_EQ(tweaks.fShootToScoreBallBlurLength, 30);
}

TEST_F(GameTweaksTest, TheMatchLengthIsTheGameTimeUnlessGameDurationIsConfigured) {
  // The global store keeps every key it is given, so this case runs before any
  // other that configures "Game Duration".
  Config& global = Config::Global();
  // Stops the test at once if the key is already there, since the expectations about the options
  // below could not hold.
  ASSERT_FALSE(global.Exists("Game Duration"));
  EXPECT_EQ(GameTweaks().fGameDuration, 300.0f);
  GameInfoManager::s_pInstance->mUserInfo.mGameplayOptions.GameTime = 120;
  EXPECT_EQ(GameTweaks().fGameDuration, 120.0f);
  // A match being prepared plays from its own copy of the options.
  GameInfoManager::s_pInstance->OnPreGameState();
  // Written to the live options after the copy was taken: 600 stays unseen until OnPostGameState
  // returns the table to them.
  GameInfoManager::s_pInstance->mUserInfo.mGameplayOptions.GameTime = 600;
  EXPECT_EQ(GameTweaks().fGameDuration, 120.0f);
  GameInfoManager::s_pInstance->OnPostGameState();
  EXPECT_EQ(GameTweaks().fGameDuration, 600.0f);
  // The file's key of that name is not the one read.
  WriteIni("GameTweaks.ini", "Game Duration = 45\n");
  EXPECT_EQ(GameTweaks().fGameDuration, 600.0f);
  GameInfoManager::DestroyInstance();
  EXPECT_EQ(GameTweaks().fGameDuration, 300.0f);

  // What counts is that the key exists, not its value, so even 0 replaces the 300 used a moment
  // ago. Text and integers are converted on reading.
  global.Set("Game Duration", 0.0f);
  EXPECT_EQ(GameTweaks().fGameDuration, 0.0f);
  global.Set("Game Duration", "95.5");
  EXPECT_EQ(GameTweaks().fGameDuration, 95.5f);
  global.Set("Game Duration", 180);
  EXPECT_EQ(GameTweaks().fGameDuration, 180.0f);
}

#if !TZ_RELEASE
TEST_F(GameTweaksTest, NoClockIsReadFromTheGlobalConfigurationAtEveryRead) {
  Config& global = Config::Global();
  global.Set("No_Clock", true);
  GameTweaks tweaks;
  EXPECT_TRUE(g_bNoEndGame);
  // Changing the store alone does nothing; the flag follows when a table is constructed or Init
  // runs.
  global.Set("No_Clock", false);
  EXPECT_TRUE(g_bNoEndGame);
  tweaks.Init();
  EXPECT_FALSE(g_bNoEndGame);
}
#endif

TEST_F(GameTweaksTest, KindsTheUsersOptionsSwitchOffWeighNothing) {
  WriteIni("GameTweaks.ini",
           "Red Shell Chance = 10\nGreen Shell Chance = 11\nQuillo Shell Chance = 12\nFreeze Shell Chance = 13\n"
           "Mushroom Chance = 14\nBanana Chance = 15\nStar Chance = 16\nBlastik Chance = 17\nGrindel Chance = 18\n");
  struct Case {
    u8 PowerupSettings::*option;
    std::function<s32(const GameTweaks&)> zeroed;   // the weight that becomes 0
  };
  // Eight options cover seven weights, as RedShells and Twister both lead to the red shell's.
  const Case cases[] = {
      {&PowerupSettings::RedShells, [](const GameTweaks& t) { return t.nChanceForRedShell; }},
      {&PowerupSettings::GreenShells, [](const GameTweaks& t) { return t.nChanceForGreenShell; }},
      {&PowerupSettings::BlueShells, [](const GameTweaks& t) { return t.nChanceForFreezeShell; }},
      {&PowerupSettings::QuilloShells, [](const GameTweaks& t) { return t.nChanceForQuilloShell; }},
      {&PowerupSettings::Glowkin, [](const GameTweaks& t) { return t.nChanceForStar; }},
      {&PowerupSettings::Twister, [](const GameTweaks& t) { return t.nChanceForRedShell; }},
      {&PowerupSettings::Blastiks, [](const GameTweaks& t) { return t.nChanceForBlastik; }},
      {&PowerupSettings::Bananas, [](const GameTweaks& t) { return t.nChanceForBanana; }},
  };
  PowerupSettings& options = GameInfoManager::s_pInstance->mUserInfo.mPowerupOptions;
  const GameTweaks all;
  auto total = [](const GameTweaks& t) {
    return t.nChanceForRedShell + t.nChanceForGreenShell + t.nChanceForQuilloShell + t.nChanceForFreezeShell +
           t.nChanceForMushroom + t.nChanceForBanana + t.nChanceForStar + t.nChanceForBlastik + t.nChanceForGrindel;
  };
  // The weights 10 to 18 add up to 126 and are all different, so the total shows which one went:
  // without bananas it must be 126 - 15 = 111, and zeroing a neighbour as well would miss that.
  ASSERT_EQ(total(all), 126);
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    options = PowerupSettings();
    options.*c.option = 0;
    const GameTweaks tweaks;
    // Only that kind goes; the mushroom and the chained biter have no switch.
    EXPECT_EQ(c.zeroed(tweaks), 0);
    EXPECT_EQ(total(tweaks), total(all) - c.zeroed(all));
  }
  // A reload of the table follows the options of the moment.
  options = PowerupSettings();
  options.Bananas = 0;
  GameTweaks reloaded;
  EXPECT_EQ(reloaded.nChanceForBanana, 0);
  options.Bananas = 1;
  // Init has to take the weight from the file again, because the table itself holds 0 by now.
  reloaded.Init();
  EXPECT_EQ(reloaded.nChanceForBanana, 15);
}

TEST_F(GameTweaksTest, EachProgramReadsItsOwnKeys) {
  // A private store keeps the recorded keys out of the global one and starts empty, which the
  // count of missing keys relies on.
  Config store;
  KeyRecorder recorder;
  TweakReader recording(store, &recorder);
  GameTweaks tweaks;
  tweaks.ReadKeys(recording);
  const char* const developmentOnly[] = {"S2S Yellow Max Chance To Score", "Get Open Wave Distance",
                                         "Wave Opponents Distance", "Shot Player Open Weight",
                                         "Chip Shot Player Open Weight"};
  const char* const releaseOnly[] = {"Hit Carrier Bonus",
                                     "Dialogue Pitch Min Pct",
                                     "Dialogue Pitch Max Pct",
                                     "Min Blastik Move SFX Activation Time",
                                     "Perfect Pass SFX Proximity Filter Dist Sq",
                                     "Small Powerup Volume Coefficient",
                                     "Medium Powerup Volume Coefficient",
                                     "Large Powerup Volume Coefficient",
                                     "Perfect Pass Trail SFX Fade Start Time",
                                     "Shot Player Distance Weight",
                                     "Chip Shot Goalie Out Weight",
                                     "Chip Shot Offset From Post"};
  for (const char* key : developmentOnly) EXPECT_EQ(recorder.Read(key), TZ_RELEASE == 0) << key;
  for (const char* key : releaseOnly) EXPECT_EQ(recorder.Read(key), TZ_RELEASE == 1) << key;
  // Both builds share 163 keys: 175 less the 12 release ones, 168 less the 5 development ones. A
  // key added to ReadKeys changes these totals and, if one build alone reads it, belongs in a list
  // above.
  EXPECT_EQ(recorder.keys.size(), TZ_RELEASE ? 175u : 168u);
  EXPECT_FALSE(recorder.Read("Game Duration"));
  EXPECT_FALSE(recorder.Read("No_Clock"));
  // The store held none of them and now records each with its default.
  EXPECT_EQ(recorder.missing.size(), recorder.keys.size());
  // The fallback passed here is 0, so 15 proves that the key was really stored.
  EXPECT_EQ(store.Get("Gorath Tilt Time", 0), 15);
}

TEST_F(GameTweaksTest, TheMatchReadsItsTableWhenMadeAndKeepsItsLength) {
  WriteIni("GameTweaks.ini", "Gorath End Time = 50\n");
  // Set here because an earlier case may have left another value under this key.
  Config::Global().Set("Game Duration", 240.0f);
  CreateGame();
  ASSERT_NE(g_pGame, nullptr);
  ASSERT_NE(g_pGame->m_pGameTweaks, nullptr);
  EXPECT_EQ(g_pGame->m_pGameTweaks->fGorathEndTime, 50.0f);
  EXPECT_EQ(g_pGame->m_fGameDuration, 240.0f);
#if !TZ_RELEASE
  WriteIni("GameTweaks.ini", "Gorath End Time = 40\n");
  Config::Global().Set("Game Duration", 100.0f);
  ReLoadGameTweaks();
  EXPECT_EQ(g_pGame->m_pGameTweaks->fGorathEndTime, 40.0f);
  EXPECT_EQ(g_pGame->m_pGameTweaks->fGameDuration, 100.0f);
  // The match took its length when it was made. The reload changes the table to 100 and leaves the
  // running match at 240.
  EXPECT_EQ(g_pGame->m_fGameDuration, 240.0f);
#endif
  DestroyGame();
  EXPECT_EQ(g_pGame, nullptr);
}

}  // namespace
