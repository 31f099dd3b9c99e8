// The game information as the match core reads it: the friendly and
// demonstration records, a "skipfe" start, the configured teams and
// sidekicks, the option defaults and each side's AI difficulty.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "engine/global/src/core/config.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/db/gameinfo.h"

namespace {

// A pad whose controller is plugged in or not.
class PluggedPad : public cGlobalPad {
public:
  explicit PluggedPad(bool connected) : mConnected(connected) {}
  bool IsConnected() override { return mConnected; }
  bool IsPressed(int, bool) override { return false; }
  float GetPressure(int, bool) override { return 0.0f; }
  bool PlatJustPressed(int, bool) override { return false; }
  bool PlatJustReleased(int, bool) override { return false; }

  bool mConnected;
};

class GameInfoTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (cGlobalPad*& pad : cPadManager::m_aPads) pad = nullptr;
    Config::Global().Set("skipfe", false);
  }
  void TearDown() override {
    GameInfoManager::DestroyInstance();
    for (cGlobalPad*& pad : cPadManager::m_aPads) pad = nullptr;
    Config::Global().Set("skipfe", false);
    Config::Global().Set("dont_set_sides_when_skipfe", false);
  }
  static GameInfoManager& Make() {
    GameInfoManager::DestroyInstance();
    GameInfoManager::CreateInstance();
    return *GameInfoManager::s_pInstance;
  }
};

TEST_F(GameInfoTest, AFriendlyIsVantorAndNibbetAgainstBelmoAndDrubble) {
  GameInfoManager& info = Make();
  for (eGameModes mode : {GM_FRIENDLY, GM_DEMO}) {
    info.SetMode(mode);
    EXPECT_EQ(info.GetTeam(0), TEAM_VANTOR);
    EXPECT_EQ(info.GetTeam(1), TEAM_BELMO);
    EXPECT_EQ(info.GetSidekick(0), SK_NIBBET);
    EXPECT_EQ(info.GetSidekick(1), SK_DRUBBLE);
    EXPECT_EQ(info.GetStadium(), STAD_VANTOR_STADIUM);
    for (unsigned short pad = 0; pad < GAMEINFO_MAX_PADS; ++pad) EXPECT_EQ(info.GetPlayingSide(pad), -1);
    EXPECT_EQ(info.GetNumPlayers(), 0);
  }
  // A mode without a record answers "none".
  info.SetMode(GM_INVALID);
  EXPECT_EQ(info.GetTeam(0), TEAM_INVALID);
  EXPECT_EQ(info.GetSidekick(1), SK_INVALID);
  EXPECT_EQ(info.GetStadium(), STAD_INVALID);
  info.SetPlayingSide(0, 1);
  EXPECT_EQ(info.GetPlayingSide(0), -1);
  // Each mode keeps its own record.
  info.SetMode(GM_DEMO);
  info.SetTeam(1, TEAM_POKKO);
  info.SetPlayingSide(2, 0);
  info.SetMode(GM_FRIENDLY);
  EXPECT_EQ(info.GetTeam(1), TEAM_BELMO);
  EXPECT_EQ(info.GetPlayingSide(2), -1);
  info.SetMode(GM_DEMO);
  EXPECT_EQ(info.GetTeam(1), TEAM_POKKO);
  EXPECT_EQ(info.GetNumPlayers(), 1);
  info.ResetPlayingSides();
  EXPECT_EQ(info.GetNumPlayers(), 0);
}

TEST_F(GameInfoTest, SkipFrontEndPutsTheConnectedPadsOnTheSides) {
  PluggedPad pads[4] = {PluggedPad(true), PluggedPad(true), PluggedPad(false), PluggedPad(true)};
  for (int p = 0; p < 4; ++p) cPadManager::m_aPads[p] = &pads[p];
  Config::Global().Set("skipfe", true);
  GameInfoManager& info = Make();
  EXPECT_EQ(info.mCurrentMode, GM_FRIENDLY);
  EXPECT_EQ(info.GetTeam(0), TEAM_VANTOR);
  EXPECT_EQ(info.GetTeam(1), TEAM_BELMO);
  EXPECT_EQ(info.GetStadium(), STAD_QUERRA_NIBBET_STADIUM);
  EXPECT_EQ(info.GetPlayingSide(0), 0);
  EXPECT_EQ(info.GetPlayingSide(1), 1);
  EXPECT_EQ(info.GetPlayingSide(2), -1);
  EXPECT_EQ(info.GetPlayingSide(3), 1);
  EXPECT_EQ(info.GetNumPlayers(), 3);

  Config::Global().Set("dont_set_sides_when_skipfe", true);
  GameInfoManager& unsided = Make();
  EXPECT_EQ(unsided.GetStadium(), STAD_QUERRA_NIBBET_STADIUM);
  EXPECT_EQ(unsided.GetNumPlayers(), 0);

  // Without "skipfe" the stadium is the record's own.
  Config::Global().Set("skipfe", false);
  EXPECT_EQ(Make().GetStadium(), STAD_VANTOR_STADIUM);
}

TEST_F(GameInfoTest, NamesOfTeamsAndSidekicksIgnoreLetterCase) {
  const struct {
    const char* name;
    eTeamID team;
  } teams[] = {{"fennet", TEAM_FENNET}, {"HULGAR", TEAM_HULGAR}, {"Belmo", TEAM_BELMO}, {"vantor", TEAM_VANTOR},
               {"querra", TEAM_QUERRA}, {"skelvin", TEAM_SKELVIN}, {"grumbo", TEAM_GRUMBO}, {"POKKO", TEAM_POKKO},
               {"derivev", TEAM_DERIVEV}, {"superteam", TEAM_INVALID}, {"", TEAM_INVALID}, {nullptr, TEAM_INVALID}};
  for (const auto& c : teams) EXPECT_EQ(ConvertToTeamID(c.name), c.team) << (c.name ? c.name : "(null)");
  const struct {
    const char* name;
    eSidekickID sidekick;
  } sidekicks[] = {{"nibbet", SK_NIBBET}, {"Drubble", SK_DRUBBLE}, {"CLANGO", SK_CLANGOS}, {"snouta", SK_SNOUTA},
                   {"clangos", SK_INVALID}, {"vantor", SK_INVALID}};
  for (const auto& c : sidekicks) EXPECT_EQ(ConvertToSidekickID(c.name), c.sidekick) << c.name;
}

TEST_F(GameInfoTest, OptionsStartAtTheirDefaults) {
  const GameInfoManager& info = Make();
  const GameplaySettings& gameplay = info.GetGameplayOptions();
  EXPECT_EQ(gameplay.GameTime, 300);
  EXPECT_EQ(gameplay.SkillLevel, TZ_RELEASE ? ROOKIE : PROFESSIONAL);
  EXPECT_TRUE(gameplay.PowerUps && gameplay.Shoot2Score && gameplay.GorathAttackEnabled && gameplay.RumbleEnabled);
  const PowerupSettings& items = info.GetPowerupOptions();
  EXPECT_TRUE(items.RedShells && items.GreenShells && items.BlueShells && items.QuilloShells && items.Glowkin &&
              items.Twister && items.Blastiks && items.Bananas);
  const CheatSettings& cheats = info.GetCheatOptions();
  EXPECT_EQ(cheats.mCustomPowerups, CheatSettings::CP_OFF);
  EXPECT_FALSE(cheats.mStunnedGoalies || cheats.mInfinitePowerups || cheats.mCheatTBD1Enabled ||
               cheats.mCheatTBD2Enabled);
}

// The configuration keys are set once for the whole process (the global store
// keeps them), so this case runs after those that read the records' own teams.
TEST_F(GameInfoTest, APreparedMatchTakesItsSettingsTheConfiguredSidesAndItsDifficulties) {
  GameInfoManager& info = Make();
  info.SetMode(GM_FRIENDLY);
  info.mUserInfo.mGameplayOptions.SkillLevel = ROOKIE;
  info.mUserInfo.mGameplayOptions.GameTime = 600;
  info.SetPlayingSide(0, 1);
  Config::Global().Set("team1", "Pokko");
  Config::Global().Set("sidekick2", "snouta");
  Config::Global().Set("team2", "nobody");
  info.OnPreGameState();
  EXPECT_EQ(info.GetTeam(0), TEAM_POKKO);
  EXPECT_EQ(info.GetTeam(1), TEAM_INVALID);
  EXPECT_EQ(info.GetSidekick(0), SK_NIBBET);
  EXPECT_EQ(info.GetSidekick(1), SK_SNOUTA);
  EXPECT_EQ(info.mCurrentDifficulty[0], DIFF_EASY);
  EXPECT_EQ(info.mCurrentDifficulty[1], DIFF_HUMAN);
  // The match keeps its copy until the front end is entered again.
  info.mUserInfo.mGameplayOptions.GameTime = 120;
  EXPECT_EQ(info.GetGameplayOptions().GameTime, 600);
  info.SetPlayingSide(1, 0);
  info.ApplyDifficultySettings();
  EXPECT_EQ(info.mCurrentDifficulty[0], DIFF_HUMAN);
  info.OnPostGameState();
  EXPECT_EQ(info.GetGameplayOptions().GameTime, 120);

  const struct {
    eSkillLevel level;
    eDifficultyID withoutPad;
  } levels[] = {{TRAINING, DIFF_BRAINDEAD}, {ROOKIE, DIFF_EASY}, {PROFESSIONAL, DIFF_MEDIUM},
                {SUPERSTAR, DIFF_HARD},     {LEGEND, DIFF_VERYHARD}};
  info.ResetPlayingSides();
  info.SetPlayingSide(3, 0);
  for (const auto& c : levels) {
    info.mUserInfo.mGameplayOptions.SkillLevel = c.level;
    info.ApplyDifficultySettings();
    EXPECT_EQ(info.mCurrentDifficulty[0], DIFF_HUMAN) << c.level;
    EXPECT_EQ(info.mCurrentDifficulty[1], c.withoutPad) << c.level;
  }

  // The demonstration is always a Professional match of 120 seconds; a lesson
  // plays on Training for 59940 seconds.
  info.ResetPlayingSides();
  info.SetMode(GM_DEMO);
  info.mUserInfo.mGameplayOptions.SkillLevel = LEGEND;
  info.OnPreGameState();
  EXPECT_EQ(info.GetGameplayOptions().SkillLevel, PROFESSIONAL);
  EXPECT_EQ(info.GetGameplayOptions().GameTime, 120);
  EXPECT_EQ(info.mCurrentDifficulty[0], DIFF_MEDIUM);
  EXPECT_EQ(info.mCurrentDifficulty[1], DIFF_MEDIUM);
  info.OnPostGameState();
  // Settings already fixed for the match (by the side choice) stay.
  info.mCurGameGameplayOptions.GameTime = 77;
  info.mUseCurGameSettings = true;
  info.SetMode(GM_FRIENDLY);
  info.OnPreGameState();
  EXPECT_EQ(info.GetGameplayOptions().GameTime, 77);
  info.OnPostGameState();
  info.mIsInScorza101Mode = true;
  info.OnPreGameState();
  EXPECT_EQ(info.GetGameplayOptions().GameTime, 59940);
  EXPECT_EQ(info.mCurrentDifficulty[1], DIFF_BRAINDEAD);
}

}  // namespace

// The settings records hold no stray bytes: two records with the same
// settings are equal byte for byte, however they were made.
TEST_F(GameInfoTest, SettingsRecordsWithEqualSettingsHaveEqualBytes) {
  alignas(VisualSettings) unsigned char dirty[sizeof(VisualSettings)];
  std::memset(dirty, 0xAB, sizeof(dirty));
  VisualSettings* fromDirty = new (dirty) VisualSettings();
  VisualSettings plain;
  EXPECT_EQ(std::memcmp(fromDirty, &plain, sizeof(VisualSettings)), 0);
  fromDirty->~VisualSettings();

  alignas(UserInfo) unsigned char dirtyUser[sizeof(UserInfo)];
  std::memset(dirtyUser, 0xCD, sizeof(dirtyUser));
  UserInfo* user = new (dirtyUser) UserInfo();
  UserInfo other;
  EXPECT_EQ(std::memcmp(user, &other, sizeof(UserInfo)), 0);
  user->~UserInfo();

  const AudioSettings audio;
  EXPECT_EQ(audio.MusicVolume, 8);
  EXPECT_EQ(audio.SFXVolume, 8);
  EXPECT_EQ(audio.VoiceVolume, 8);
  EXPECT_EQ(audio.Mode, STEREO);
}

TEST_F(GameInfoTest, WidescreenStartsFromTheConfiguration) {
  Config::Global().Set("widescreen", true);
  EXPECT_EQ(VisualSettings().mIsWidescreen, 1);
  Config::Global().Set("widescreen", false);
  EXPECT_EQ(VisualSettings().mIsWidescreen, 0);
}

// Each unlock opens with its trophy, with "givealltrophies", or with the
// development override.
TEST_F(GameInfoTest, UnlocksFollowTheirTrophies) {
  GameInfoManager& info = Make();
  struct Row {
    bool (GameInfoManager::*test)() const;
    eTrophyType trophy;
  };
  const Row rows[] = {
      {&GameInfoManager::IsLegendSkillUnlocked, TROPHY_GORATH_CUP},
      {&GameInfoManager::IsSuperTeamUnlocked, TROPHY_GORATH_CUP},
      {&GameInfoManager::IsAllSTSCheatUnlocked, TROPHY_SUPER_MUSHROOM_CUP},
      {&GameInfoManager::IsTiltCheatUnlocked, TROPHY_SUPER_FLOWER_CUP},
      {&GameInfoManager::IsGlassJawGoalieUnlocked, TROPHY_SUPER_STAR_CUP},
      {&GameInfoManager::IsUnlimtedPowerupsUnlocked, TROPHY_SUPER_GORATH_CUP},
      {&GameInfoManager::IsCustomShellsUnlocked, TROPHY_VETERAN_CUP},
      {&GameInfoManager::IsCustomEnhanceUnlocked, TROPHY_SNIPER_CUP},
      {&GameInfoManager::IsCustomExplosiveUnlocked, TROPHY_STRIKER_CUP},
      {&GameInfoManager::IsCustomFreezingUnlocked, TROPHY_TACTICIAN_CUP},
      {&GameInfoManager::IsCustomGiantUnlocked, TROPHY_PARAMEDIC_CUP},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.trophy);
    info.mUserInfo.mTrophyMask = 0;
    EXPECT_FALSE((info.*row.test)());
    info.mUserInfo.mTrophyMask = ~(1u << row.trophy);
    EXPECT_FALSE((info.*row.test)()) << "every other trophy";
    info.mUserInfo.mTrophyMask = 1u << row.trophy;
    EXPECT_TRUE((info.*row.test)());
    info.mUserInfo.mTrophyMask = 0;
    info.mUnlockEverything = true;
    EXPECT_TRUE((info.*row.test)());
    info.mUnlockEverything = false;
    Config::Global().Set("givealltrophies", true);
    EXPECT_TRUE((info.*row.test)());
    Config::Global().Set("givealltrophies", false);
  }
  EXPECT_FALSE(info.HasTrophy(INVALID_TROPHY));
  EXPECT_FALSE(info.HasTrophy(static_cast<eTrophyType>(40)));
  info.mUserInfo.mTrophyMask = 0x7;
  EXPECT_FALSE(info.IsSuperCupModeUnlocked());
  info.mUserInfo.mTrophyMask = 0xF;
  EXPECT_TRUE(info.IsSuperCupModeUnlocked()) << "the four regular cups";
}
