// The game-information store: its construction, the modes and their cups,
// the match records, the user's cup choices, the options in force, and the
// match set-up (the configured teams, sidekicks and stadium, each side's AI
// difficulty, the stadium draw of a scheduled match).
#include <gtest/gtest.h>

#include <set>

#include "engine/global/src/core/config.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/fehelpers.h"

namespace {

// The profile's trophies as one bit set (bit t: trophy t).
void SetTrophyBits(GameInfoManager& info, u32 bits) {
  // Trophies 0 to 7 go in the first byte and 8 to 15 in the second: bit 9 becomes bit 1 of
  // mTrophies[1]. Both bytes are overwritten, so passing 0 clears earlier trophies.
  info.mUserInfo.mTrophies[0] = static_cast<u8>(bits);
  info.mUserInfo.mTrophies[1] = static_cast<u8>(bits >> 8);
}

// A pad whose controller is plugged in or not.
class PluggedPad : public cGlobalPad {
public:
  explicit PluggedPad(bool connected) : mConnected(connected) {}
  // Connection is the one answer that varies; the other overrides report an idle pad.
  bool IsConnected() override { return mConnected; }
  bool IsPressed(int, bool) override { return false; }
  float GetPressure(int, bool) override { return 0.0f; }
  bool PlatJustPressed(int, bool) override { return false; }
  bool PlatJustReleased(int, bool) override { return false; }

  bool mConnected;
};

// The store, the pad array and the configuration are process-wide, so the fixture resets what its
// cases change on both sides of each test. Keys other than the two front-end ones stay as a case
// leaves them.
class GameInfoTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (cGlobalPad*& pad : cPadManager::m_aPads) pad = nullptr;
    Config::Global().Set("skipfe", false);
  }
  void TearDown() override {
    GameInfoManager::DestroyInstance();
    // The pads a case installs are locals of its body, so their addresses must not remain in the
    // shared array for the next case.
    for (cGlobalPad*& pad : cPadManager::m_aPads) pad = nullptr;
    Config::Global().Set("skipfe", false);
    Config::Global().Set("dont_set_sides_when_skipfe", false);
  }
  // Rebuilds the store, so that the constructor reads the configuration and pads as they stand
  // now. A reference from an earlier call is dead after the next one.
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
    // A side of -1 means the pad plays for neither team, and such pads are not counted by
    // GetNumPlayers.
    for (unsigned short pad = 0; pad < GAMEINFO_MAX_PADS; ++pad) EXPECT_EQ(info.GetPlayingSide(pad), -1);
    EXPECT_EQ(info.GetNumPlayers(), 0);
  }
  // A mode without a record answers "none".
  info.SetMode(GM_INVALID);
  EXPECT_EQ(info.GetTeam(0), TEAM_INVALID);
  EXPECT_EQ(info.GetSidekick(1), SK_INVALID);
  EXPECT_EQ(info.GetStadium(), STAD_INVALID);
  // With no record to write to, the setter changes nothing and the getter still answers -1.
  info.SetPlayingSide(0, 1);
  EXPECT_EQ(info.GetPlayingSide(0), -1);
  // Each mode keeps its own record.
  info.SetMode(GM_DEMO);
  // The demo record is changed, then read again after a visit to the friendly: Belmo there and
  // Pokko here show that SetMode switches records without copying or resetting them.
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
  // This key must be set before Make, because the mode, stadium and sides are already chosen when
  // the constructor returns.
  Config::Global().Set("skipfe", true);
  GameInfoManager& info = Make();
  EXPECT_EQ(info.mCurrentMode, GM_FRIENDLY);
  EXPECT_EQ(info.GetTeam(0), TEAM_VANTOR);
  EXPECT_EQ(info.GetTeam(1), TEAM_BELMO);
  EXPECT_EQ(info.GetStadium(), STAD_QUERRA_NIBBET_STADIUM);
  // Pad 0 goes home, pads 1 and 3 go away, and the unplugged pad 2 stays at -1, which makes three
  // players.
  EXPECT_EQ(info.GetPlayingSide(0), 0);
  EXPECT_EQ(info.GetPlayingSide(1), 1);
  EXPECT_EQ(info.GetPlayingSide(2), -1);
  EXPECT_EQ(info.GetPlayingSide(3), 1);
  EXPECT_EQ(info.GetNumPlayers(), 3);

  // This second key suppresses the side assignment alone; the stadium is still the one chosen for
  // skipping the front end.
  Config::Global().Set("dont_set_sides_when_skipfe", true);
  GameInfoManager& unsided = Make();
  EXPECT_EQ(unsided.GetStadium(), STAD_QUERRA_NIBBET_STADIUM);
  EXPECT_EQ(unsided.GetNumPlayers(), 0);

  // Without "skipfe" no mode is selected, and the friendly's stadium is the record's own.
  Config::Global().Set("skipfe", false);
  GameInfoManager& plain = Make();
  EXPECT_EQ(plain.mCurrentMode, GM_INVALID);
  EXPECT_EQ(plain.GetStadium(), STAD_INVALID);
  plain.SetMode(GM_FRIENDLY);
  EXPECT_EQ(plain.GetStadium(), STAD_VANTOR_STADIUM);
}

TEST_F(GameInfoTest, NamesOfTeamsAndSidekicksIgnoreLetterCase) {
  const struct {
    const char* name;
    eTeamID team;
  } teams[] = {{"fennet", TEAM_FENNET}, {"HULGAR", TEAM_HULGAR}, {"Belmo", TEAM_BELMO}, {"vantor", TEAM_VANTOR},
               {"querra", TEAM_QUERRA}, {"skelvin", TEAM_SKELVIN}, {"grumbo", TEAM_GRUMBO}, {"POKKO", TEAM_POKKO},
               {"derivev", TEAM_DERIVEV}, {"superteam", TEAM_INVALID}, {"", TEAM_INVALID}, {nullptr, TEAM_INVALID}};
  // Matching is by the exact name apart from case. A null or empty pointer and an unknown name all
  // give the invalid team, so callers can pass a missing setting straight through.
  for (const auto& c : teams) EXPECT_EQ(ConvertToTeamID(c.name), c.team) << (c.name ? c.name : "(null)");
  const struct {
    const char* name;
    eSidekickID sidekick;
  } sidekicks[] = {{"nibbet", SK_NIBBET}, {"Drubble", SK_DRUBBLE}, {"CLANGO", SK_CLANGOS}, {"snouta", SK_SNOUTA},
                   {"clangos", SK_INVALID}, {"vantor", SK_INVALID}};
  // The accepted spelling is the singular "clango", although the enumerator is plural; "clangos"
  // is refused. A team name is no sidekick name either.
  for (const auto& c : sidekicks) EXPECT_EQ(ConvertToSidekickID(c.name), c.sidekick) << c.name;
}

TEST_F(GameInfoTest, OptionsStartAtTheirDefaults) {
  const GameInfoManager& info = Make();
  const GameplaySettings& gameplay = info.GetGameplayOptions();
  EXPECT_EQ(gameplay.GameTime, 300);
  // The default skill level depends on the build: Rookie in a release build and Professional
  // otherwise.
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

TEST_F(GameInfoTest, ANewStoreHasItsCupsUnstartedNoModeAndAFreshIdentity) {
  tzDefaultSeed = 0x13579BDFu;
  // The expected identity is drawn from a local copy of the seed, and the shared seed is then set
  // back. The constructor must therefore make the same draw, and the second check shows that it
  // leaves the shared seed exactly one such draw further on.
  u32 seed = tzDefaultSeed;
  const u32 expectedID = tzRandom(0xFFFFFFFFu, &seed);
  tzDefaultSeed = 0x13579BDFu;
  GameInfoManager& info = Make();
  EXPECT_EQ(info.mUserInfo.mSaveID, expectedID) << "drawn from the shared seed";
  EXPECT_EQ(tzDefaultSeed, seed) << "the draw moved the shared seed on";
  EXPECT_EQ(info.mCurrentMode, GM_INVALID);
  EXPECT_EQ(info.mCurrentCup, nullptr);
  EXPECT_EQ(info.mPreviousCup, nullptr);
  EXPECT_TRUE(info.mDemoEnabled);
  EXPECT_FALSE(info.mUseCurGameSettings || info.mGoToChooseCaptains || info.mIsInScorza101Mode);
  EXPECT_EQ(info.mLastHumanStadium, STAD_INVALID);
  EXPECT_EQ(info.mCupMatchRequirement, RESULT_INVALID);
  const BaseCup* leagues[] = {&info.mMushroomCupSeries,      &info.mFlowerCupSeries,      &info.mStarCupSeries,
                              &info.mGorathCupSeries,        &info.mSuperMushroomCupSeries, &info.mSuperFlowerCupSeries,
                              &info.mSuperStarCupSeries,     &info.mSuperGorathCupSeries};
  for (const BaseCup* league : leagues) {
    // A league that has not begun stands at round -6, while a fresh knockout stands at 0. SetMode
    // reads these round numbers to pick a stage, so the starting values matter beyond this case.
    EXPECT_EQ(league->mRoundNumber, -6);
    EXPECT_EQ(league->mUserSelectedTeam, TEAM_INVALID);
    EXPECT_FALSE(league->mCupStarted);
  }
  EXPECT_EQ(info.mGorathCupKnockout.mRoundNumber, 0) << "the knockouts wait for their leagues";
  EXPECT_EQ(info.mSuperGorathCupKnockout.mRoundNumber, 0);
  // The cup and tournament modes own no match record at this point, so their slots are null; the
  // friendly and the demo have one each.
  for (int mode = GM_MUSHROOM_CUP; mode <= GM_TOURNAMENT; ++mode) EXPECT_EQ(info.mGameInfo[mode], nullptr) << mode;
  ASSERT_NE(info.mGameInfo[GM_FRIENDLY], nullptr);
  ASSERT_NE(info.mGameInfo[GM_DEMO], nullptr);
  EXPECT_NE(info.mGameInfo[GM_FRIENDLY], info.mGameInfo[GM_DEMO]);
  for (int pad = 0; pad < GAMEINFO_MAX_USERS; ++pad) {
    EXPECT_EQ(info.mUserStats[pad].mType, PlayerStats::TYPE_USER);
    // Each user's statistics are tied to a controller by index, so entry n must carry controller
    // n.
    EXPECT_EQ(info.mUserStats[pad].mRecordType.mControllerID, pad);
  }
  for (const Spoil& spoil : info.mUserInfo.mSpoils) {
    EXPECT_EQ(spoil.mNumRecords, 0);
    EXPECT_EQ(spoil.mCurrentChamp, TEAM_INVALID);
  }
  // The bitwise OR is zero just when both trophy bytes are zero.
  EXPECT_EQ(info.mUserInfo.mTrophies[0] | info.mUserInfo.mTrophies[1], 0);
  EXPECT_EQ(info.mCustomTournamentInfo.m_cup, nullptr);
}

TEST_F(GameInfoTest, EachModeSelectsItsCupAndAnswersItsModeTests) {
  GameInfoManager& info = Make();
  const struct {
    eGameModes mode;
    const BaseCup* cup;
    // The flags are the expected answers of the mode tests in this order. IsInCupMode and
    // IsInCupOrTournamentMode have no column, as they are derived from these below.
    bool friendly, regular, super, tournament, demo;
  } cases[] = {
      {GM_FRIENDLY, nullptr, true, false, false, false, false},
      {GM_MUSHROOM_CUP, &info.mMushroomCupSeries, false, true, false, false, false},
      {GM_FLOWER_CUP, &info.mFlowerCupSeries, false, true, false, false, false},
      {GM_STAR_CUP, &info.mStarCupSeries, false, true, false, false, false},
      {GM_GORATH_CUP, &info.mGorathCupSeries, false, true, false, false, false},
      {GM_SUPER_MUSHROOM_CUP, &info.mSuperMushroomCupSeries, false, false, true, false, false},
      {GM_SUPER_FLOWER_CUP, &info.mSuperFlowerCupSeries, false, false, true, false, false},
      {GM_SUPER_STAR_CUP, &info.mSuperStarCupSeries, false, false, true, false, false},
      {GM_SUPER_GORATH_CUP, &info.mSuperGorathCupSeries, false, false, true, false, false},
      {GM_TOURNAMENT, nullptr, false, false, false, true, false},
      {GM_DEMO, nullptr, false, false, false, false, true},
      {GM_INVALID, nullptr, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Stale values are planted before each switch, so that the checks after it prove SetMode
    // clears them and not that they were never set.
    info.mIsInScorza101Mode = true;
    info.mDidRoundJustEnd = true;
    info.mCupMatchRequirement = RESULT_USER_WINS;
    info.SetMode(c.mode);
    EXPECT_EQ(info.mCurrentMode, c.mode);
    EXPECT_EQ(info.mCurrentCup, c.cup);
    EXPECT_EQ(info.GetCup(c.mode), c.cup);
    EXPECT_FALSE(info.mIsInScorza101Mode);
    EXPECT_FALSE(info.mDidRoundJustEnd);
    EXPECT_EQ(info.mCupMatchRequirement, RESULT_INVALID);
    EXPECT_EQ(info.IsInFriendlyMode(), c.friendly);
    EXPECT_EQ(info.IsInRegularCupMode(), c.regular);
    EXPECT_EQ(info.IsInSuperCupMode(), c.super);
    EXPECT_EQ(info.IsInCupMode(), c.regular || c.super);
    EXPECT_EQ(info.IsInTournamentMode(), c.tournament);
    EXPECT_EQ(info.IsInCupOrTournamentMode(), c.regular || c.super || c.tournament);
    EXPECT_EQ(info.IsInDemoMode(), c.demo);
    // Just the cup modes are checked here, where each league is still at its starting round and no
    // knockout can have been entered.
    if (c.regular || c.super) {
      EXPECT_FALSE(info.mDoingKnockout);
    }
  }
  // The count of modes is one past the last valid mode and must give null.
  EXPECT_EQ(info.GetCup(GM_NUM_MODES), nullptr);
}

TEST_F(GameInfoTest, AGorathCupLeftBetweenItsStagesResumesInItsKnockout) {
  GameInfoManager& info = Make();
  const struct {
    eGameModes mode;
    BaseCup* league;
    BaseCup* knockout;
  } cups[] = {{GM_GORATH_CUP, &info.mGorathCupSeries, &info.mGorathCupKnockout},
              {GM_SUPER_GORATH_CUP, &info.mSuperGorathCupSeries, &info.mSuperGorathCupKnockout}};
  for (const auto& c : cups) {
    SCOPED_TRACE(c.mode);
    const struct {
      s16 league, knockout;
      bool inKnockout;
    } rounds[] = {{-5, -3, true}, {-5, -2, true}, {-5, 0, true}, {-5, -5, false}, {3, -3, false}, {-6, -5, false}};
    for (const auto& r : rounds) {
      SCOPED_TRACE(testing::Message() << r.league << " " << r.knockout);
      c.league->mRoundNumber = r.league;
      c.knockout->mRoundNumber = r.knockout;
      // Cleared before each switch, so a league found here afterwards was put there by SetMode. It
      // is recorded as the previous cup when the knockout is entered and left null otherwise.
      info.mPreviousCup = nullptr;
      info.SetMode(c.mode);
      EXPECT_EQ(info.mCurrentCup, r.inKnockout ? c.knockout : c.league);
      // GetCup applies the same stage rule, so its answer for one mode changes with the round
      // numbers.
      EXPECT_EQ(info.GetCup(c.mode), info.mCurrentCup);
      EXPECT_EQ(info.mDoingKnockout, r.inKnockout);
      EXPECT_EQ(info.mPreviousCup, r.inKnockout ? c.league : nullptr);
    }
  }
}

TEST_F(GameInfoTest, TheTournamentModeTakesTheTournamentsCup) {
  GameInfoManager& info = Make();
  // No cup has been constructed, so the mode can be selected while both the cup and the match
  // record are absent. Getters and setters must cope with that.
  info.SetMode(GM_TOURNAMENT);
  EXPECT_EQ(info.mCurrentCup, nullptr) << "none until one is built";
  EXPECT_EQ(info.GetTeam(0), TEAM_INVALID);
  info.SetTeam(0, TEAM_POKKO);   // no record: nothing changes
  EXPECT_EQ(info.GetGameplayOptions().GameTime, info.mUserInfo.mGameplayOptions.GameTime) << "the profile's";

  CustomTournament& t = info.mCustomTournamentInfo;
  // The games per team are left alone, since a knockout does not use them.
  t.m_tournMode = TM_KNOCKOUT;
  t.m_numTeams = 8;
  t.ConstructCup();
  t.m_cup->mUserSelectedTeam = TEAM_HULGAR;
  // The mode is selected again after each build, because SetMode is where the store takes up the
  // tournament's cup and works out mDoingKnockout.
  info.SetMode(GM_TOURNAMENT);
  EXPECT_EQ(info.mCurrentCup, t.m_cup);
  EXPECT_TRUE(info.mDoingKnockout);
  EXPECT_EQ(t.m_cup->mUserSelectedTeam, TEAM_INVALID) << "an unstarted cup forgets the user's team";
  t.m_cup->mUserSelectedTeam = TEAM_HULGAR;
  // A started cup keeps its user's team through the same SetMode that wiped it a moment ago.
  t.m_cup->mCupStarted = true;
  info.SetMode(GM_TOURNAMENT);
  EXPECT_EQ(t.m_cup->mUserSelectedTeam, TEAM_HULGAR);
  // The team count is still 8, so this builds a league of eight that meets once.
  t.m_tournMode = TM_LEAGUE;
  t.m_numGamesPerTeam = 1;
  t.ConstructCup();
  info.SetMode(GM_TOURNAMENT);
  EXPECT_FALSE(info.mDoingKnockout);
}

TEST_F(GameInfoTest, TheUsersCupTeamIsTheOneHumanTeam) {
  GameInfoManager& info = Make();
  info.SetMode(GM_FLOWER_CUP);
  // Nine bits are set beforehand, so the check for a single bit shows that the choice replaces the
  // mask instead of adding to it.
  info.mFlowerCupSeries.mHumanTeams = 0x1FF;
  info.SetUserSelectedCupTeam(TEAM_POKKO);
  EXPECT_EQ(info.GetUserSelectedCupTeam(), TEAM_POKKO);
  EXPECT_EQ(info.mFlowerCupSeries.mUserSelectedTeam, TEAM_POKKO);
  EXPECT_EQ(info.mFlowerCupSeries.mHumanTeams, 1u << 7) << "exactly bit 7";
  // A human team is counted when its bit is in the mask and it also holds a row in the standings.
  // The bit alone gives 0; writing Pokko into row 4 makes it 1.
  EXPECT_EQ(info.GetNumHumanTeams(), 0) << "Pokko is not in the standings yet";
  info.mFlowerCupSeries.mTeamStats[4].mTeamIndex = TEAM_POKKO;
  EXPECT_EQ(info.GetNumHumanTeams(), 1);
  // Withdrawing the choice clears the selected team but keeps the mask, so the two can disagree
  // afterwards.
  info.SetUserSelectedCupTeam(TEAM_INVALID);
  EXPECT_EQ(info.GetUserSelectedCupTeam(), TEAM_INVALID);
  EXPECT_EQ(info.mFlowerCupSeries.mHumanTeams, 1u << 7) << "no team leaves the mask";
  info.SetUserSelectedCupSidekick(SK_SNOUTA);
  EXPECT_EQ(info.mFlowerCupSeries.mUserSelectedSidekick, SK_SNOUTA);

  // A Gorath cup counts its league's eight, in the knockout too.
  info.mGorathCupSeries.mRoundNumber = -5;
  info.mGorathCupKnockout.mRoundNumber = -3;
  info.SetMode(GM_GORATH_CUP);
  ASSERT_EQ(info.mCurrentCup, &info.mGorathCupKnockout);
  // Both stages get the same mask, so the count does not depend on which mask is read. The team is
  // then put in the last two of the league's eight rows; rows are counted, not distinct teams,
  // which gives 2.
  info.mGorathCupKnockout.mHumanTeams = 1u << TEAM_GRUMBO;
  info.mGorathCupSeries.mHumanTeams = 1u << TEAM_GRUMBO;
  info.mGorathCupSeries.mTeamStats[6].mTeamIndex = TEAM_GRUMBO;
  info.mGorathCupSeries.mTeamStats[7].mTeamIndex = TEAM_GRUMBO;
  EXPECT_EQ(info.GetNumHumanTeams(), 2);

  // Outside a cup there is no choice.
  info.SetMode(GM_FRIENDLY);
  // A friendly has no cup to hold the choice, so the call has no visible effect.
  info.SetUserSelectedCupTeam(TEAM_BELMO);
  EXPECT_EQ(info.GetUserSelectedCupTeam(), TEAM_INVALID);
  EXPECT_EQ(info.GetNumHumanTeams(), 0);
}

TEST_F(GameInfoTest, ResultsAndGameplayOptionsAreTheCurrentModes) {
  GameInfoManager& info = Make();
  info.SetMode(GM_STAR_CUP);
  // Results are kept per mode: the tournament's result written next must not disturb this one,
  // which is read back after returning to the Star cup.
  info.SetResultsOfLastUserGame(RESULT_CUP_START);
  info.SetMode(GM_TOURNAMENT);
  info.SetResultsOfLastUserGame(RESULT_HOME_FORFEITS);
  EXPECT_EQ(info.mUserLastResults[GM_TOURNAMENT], RESULT_HOME_FORFEITS);
  info.SetMode(GM_STAR_CUP);
  EXPECT_EQ(info.GetResultsOfLastUserGame(), RESULT_CUP_START);
  info.SetMode(GM_INVALID);
  EXPECT_EQ(info.GetResultsOfLastUserGame(), RESULT_INVALID);

  info.mUserInfo.mGameplayOptions.GameTime = 600;
  // Three different sources are set up for GameTime. A prepared match answers from its own copy, a
  // cup mode from the cup's settings, and no mode, friendly or demo from the profile.
  info.mStarCupSeries.mCupSettings.GameTime = 900;
  info.mStarCupSeries.mCupSettings.SkillLevel = LEGEND;
  EXPECT_EQ(info.GetGameplayOptions().GameTime, 600) << "no mode: the profile's";
  info.SetMode(GM_STAR_CUP);
  EXPECT_EQ(info.GetGameplayOptions().GameTime, 900) << "the cup's own";
  info.OnPreGameState();
  EXPECT_EQ(info.mCurGameGameplayOptions.GameTime, 900);
  // Side 0 has no pad, so it gets the AI difficulty for the cup's Legend level and not one from
  // the profile.
  EXPECT_EQ(info.mCurrentDifficulty[0], DIFF_VERYHARD) << "the cup's skill level";
  // The cup drops to 120 while the match is prepared: the answer stays 900 until OnPostGameState
  // lets go of the copy, then becomes 120.
  info.mStarCupSeries.mCupSettings.GameTime = 120;
  EXPECT_EQ(info.GetGameplayOptions().GameTime, 900) << "the match's copy";
  info.OnPostGameState();
  EXPECT_EQ(info.GetGameplayOptions().GameTime, 120);
  info.SetMode(GM_DEMO);
  EXPECT_EQ(info.GetGameplayOptions().GameTime, 600);
}

TEST_F(GameInfoTest, TheStadiumOfAScheduledMatchFollowsTheCupAndTheUnlocks) {
  GameInfoManager& info = Make();
  // A fixed seed makes the sequence of draws, and so the counts below, the same on each run.
  tzDefaultSeed = 0x2468ACE1u;
  const int kDraws = 300;
  // Collects kDraws picks so that the count of each stadium can be checked. It captures the store
  // by reference and thus draws for whatever mode is selected when it is called.
  const auto draws = [&](bool final, eStadiumID previous) {
    std::multiset<s32> seen;
    for (int i = 0; i < kDraws; ++i) seen.insert(info.PickStadium(final, previous));
    return seen;
  };
  // Finals are in each cup's final stadium; the friendly and the demo have none.
  const struct {
    eGameModes mode;
    eStadiumID final;
  } finals[] = {{GM_MUSHROOM_CUP, STAD_QUERRA_NIBBET_STADIUM}, {GM_FLOWER_CUP, STAD_VANTOR_STADIUM},
                {GM_STAR_CUP, STAD_GRUMBO_STADIUM},          {GM_GORATH_CUP, STAD_SUPER_STADIUM},
                {GM_SUPER_MUSHROOM_CUP, STAD_POKKO_STADIUM}, {GM_SUPER_FLOWER_CUP, STAD_HG_FENNET},
                {GM_SUPER_STAR_CUP, STAD_FORBIDDEN_DOME},    {GM_SUPER_GORATH_CUP, STAD_SUPER_STADIUM},
                {GM_FRIENDLY, STAD_INVALID},                 {GM_DEMO, STAD_INVALID}};
  for (const auto& f : finals) {
    info.SetMode(f.mode);
    // The previous stadium does not restrict a final: the Flower cup still answers Vantor's
    // stadium although that was the one just played in.
    EXPECT_EQ(info.PickStadium(true, STAD_VANTOR_STADIUM), f.final) << f.mode;
  }

  // Nothing unlocked: the Star cup's other matches never in its final stadium.
  info.SetMode(GM_STAR_CUP);
  // An invalid previous stadium excludes nothing, so the cup's own final stadium is the one
  // missing from the draw.
  std::multiset<s32> star = draws(false, STAD_INVALID);
  EXPECT_EQ(star.count(STAD_GRUMBO_STADIUM), 0u);
  EXPECT_GT(star.count(STAD_VANTOR_STADIUM), 0u);
  EXPECT_GT(star.count(STAD_QUERRA_NIBBET_STADIUM), 0u);
  // The two counts add up to all the draws, which rules out any third stadium.
  EXPECT_EQ(star.size(), star.count(STAD_VANTOR_STADIUM) + star.count(STAD_QUERRA_NIBBET_STADIUM));

  // Mushroom cup, previous Vantor: only Grumbo is left.
  info.SetMode(GM_MUSHROOM_CUP);
  // Without trophies three stadiums are open. The cup's final takes out the Querra and Nibbet one
  // and the previous match takes out Vantor's, so all 300 draws must land on Grumbo's.
  EXPECT_EQ(draws(false, STAD_VANTOR_STADIUM).count(STAD_GRUMBO_STADIUM), static_cast<size_t>(kDraws));

  // A trophy opens its stadium.
  const struct {
    eTrophyType trophy;
    eStadiumID stadium;
  } opens[] = {{TROPHY_MUSHROOM_CUP, STAD_HG_FENNET}, {TROPHY_FLOWER_CUP, STAD_POKKO_STADIUM},
               {TROPHY_STAR_CUP, STAD_FORBIDDEN_DOME}, {TROPHY_GORATH_CUP, STAD_SUPER_STADIUM}};
  // The friendly has no final stadium, so none of the newly opened ones can be held back for that
  // reason.
  info.SetMode(GM_FRIENDLY);
  for (const auto& o : opens) {
    SCOPED_TRACE(o.trophy);
    // Trophies are cleared for each row, so a stadium that appears was opened by this row's trophy
    // and not by an earlier one.
    SetTrophyBits(info, 0);
    EXPECT_EQ(draws(false, STAD_INVALID).count(o.stadium), 0u);
    info.SetTrophy(o.trophy);
    EXPECT_GT(draws(false, STAD_INVALID).count(o.stadium), 0u);
  }

  // The tournament has no final stadium: a final draws like any match.
  SetTrophyBits(info, 0);
  info.SetMode(GM_TOURNAMENT);
  // Although a final is asked for, the ordinary rules apply, including the one against playing
  // twice running in the same stadium.
  const std::multiset<s32> tournament = draws(true, STAD_QUERRA_NIBBET_STADIUM);
  EXPECT_EQ(tournament.count(STAD_QUERRA_NIBBET_STADIUM), 0u);
  EXPECT_GT(tournament.count(STAD_GRUMBO_STADIUM), 0u) << "no cup's final stadium is refused";
  EXPECT_GT(tournament.count(STAD_VANTOR_STADIUM), 0u);
}

TEST_F(GameInfoTest, TheDifficultiesFollowThePadsAndTheSkillLevel) {
  GameInfoManager& info = Make();
  info.SetMode(GM_FRIENDLY);
  info.mUserInfo.mGameplayOptions.SkillLevel = ROOKIE;
  // Pad 0 joins side 1, so that side is human and side 0 gets the AI level for Rookie, which is
  // Easy.
  info.SetPlayingSide(0, 1);
  info.OnPreGameState();
  EXPECT_EQ(info.mCurrentDifficulty[0], DIFF_EASY);
  EXPECT_EQ(info.mCurrentDifficulty[1], DIFF_HUMAN);
  info.SetPlayingSide(2, 0);
  // The difficulties are worked out again from the current sides, without preparing the match a
  // second time.
  info.ApplyDifficultySettings();
  EXPECT_EQ(info.mCurrentDifficulty[0], DIFF_HUMAN) << "a second pad at home";
  // Ends the match, so that the profile's settings are in force again for the changes below.
  info.OnPostGameState();
  // A lesson plays on Training whatever the profile says.
  info.ResetPlayingSides();
  info.mUserInfo.mGameplayOptions.SkillLevel = LEGEND;
  // Lesson mode outranks the Legend level just set; once the flag is off, the same call gives Very
  // hard again.
  info.mIsInScorza101Mode = true;
  info.ApplyDifficultySettings();
  EXPECT_EQ(info.mCurrentDifficulty[0], DIFF_BRAINDEAD);
  EXPECT_EQ(info.mCurrentDifficulty[1], DIFF_BRAINDEAD);
  info.mIsInScorza101Mode = false;
  info.ApplyDifficultySettings();
  EXPECT_EQ(info.mCurrentDifficulty[1], DIFF_VERYHARD);
}

// The configuration keys are set once for the whole process (the global store
// keeps them), so this case runs after those that read the records' own teams.
TEST_F(GameInfoTest, APreparedMatchTakesItsSettingsTheConfiguredSidesAndItsDifficulties) {
  // TearDown does not reset the team, sidekick and stadium keys set here. Test cases run in the
  // order they are defined by default, so a new case that prepares a match with the records' own
  // teams belongs above this one.
  GameInfoManager& info = Make();
  info.SetMode(GM_FRIENDLY);
  info.mUserInfo.mGameplayOptions.SkillLevel = ROOKIE;
  info.mUserInfo.mGameplayOptions.GameTime = 600;
  info.SetPlayingSide(0, 1);
  // Keys count sides from 1 and the store counts them from 0: "team1" is side 0 and "sidekick2" is
  // side 1.
  Config::Global().Set("team1", "Pokko");
  Config::Global().Set("sidekick2", "snouta");
  // An unknown name is not ignored: it overwrites the record's Belmo with the invalid team. The
  // first sidekick has no key set and keeps the record's Nibbet.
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
  // Side choices stay live during the match, unlike the copied settings: pad 1 at home turns side
  // 0 from Easy to human.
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
  // One pad at home keeps side 0 human on every row, while side 1 walks through the AI difficulty
  // of each skill level.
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
  // The profile is set to the highest level, so Professional and 120 seconds must come from the
  // demo's own settings.
  info.mUserInfo.mGameplayOptions.SkillLevel = LEGEND;
  info.OnPreGameState();
  EXPECT_EQ(info.GetGameplayOptions().SkillLevel, PROFESSIONAL);
  EXPECT_EQ(info.GetGameplayOptions().GameTime, 120);
  EXPECT_EQ(info.mCurrentDifficulty[0], DIFF_MEDIUM);
  EXPECT_EQ(info.mCurrentDifficulty[1], DIFF_MEDIUM);
  info.OnPostGameState();
  // Settings already fixed for the match (by the side choice) stay.
  info.mCurGameGameplayOptions.GameTime = 77;
  // With this flag up, OnPreGameState keeps the 77 already in the copy instead of filling it from
  // the profile. The flag also has to outlast the SetMode that follows.
  info.mUseCurGameSettings = true;
  info.SetMode(GM_FRIENDLY);
  info.OnPreGameState();
  EXPECT_EQ(info.GetGameplayOptions().GameTime, 77);
  info.OnPostGameState();
  // Set after the mode is selected, because SetMode clears it. The next preparation replaces the
  // 77 with the lesson's own time.
  info.mIsInScorza101Mode = true;
  info.OnPreGameState();
  EXPECT_EQ(info.GetGameplayOptions().GameTime, 59940);
  EXPECT_EQ(info.mCurrentDifficulty[1], DIFF_BRAINDEAD);
  info.OnPostGameState();
  info.mIsInScorza101Mode = false;

  // "team1" in any case; "stadium" by world name in any case, -1 for none.
  const struct {
    const char* team;
    const char* stadium;
    eTeamID home;
    // The names are world names and need not resemble the enumerators: "the_palace" is the Querra
    // and Nibbet stadium.
    eStadiumID at;
  } keys[] = {{"POKKO", "super_stadium", TEAM_POKKO, STAD_SUPER_STADIUM},
              {"grumbo", "THE_PALACE", TEAM_GRUMBO, STAD_QUERRA_NIBBET_STADIUM},
              {"Skelvin", "nowhere", TEAM_SKELVIN, STAD_INVALID}};
  for (const auto& k : keys) {
    Config::Global().Set("team1", k.team);
    Config::Global().Set("stadium", k.stadium);
    // The keys are read at each preparation, so new values take hold without rebuilding the store.
    // An unknown stadium replaces the earlier one with the invalid value instead of keeping it.
    info.OnPreGameState();
    EXPECT_EQ(info.GetTeam(0), k.home) << k.team;
    EXPECT_EQ(info.GetStadium(), k.at) << k.stadium;
    info.OnPostGameState();
  }
}

}  // namespace
