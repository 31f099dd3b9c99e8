// The custom tournament: the cup each choice builds, a choice that names none,
// and the fixed-size save form with the cup's data inside it.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "global/src/db/customtournament.h"

namespace {

#if TZ_RELEASE
// The full save slot in bytes, a seven-byte header plus room for the largest cup form: 2359 leaves
// 2352 for the cup, and the 2352 of the other build leaves 2345.
constexpr int kSaveSize = 2359;
#else
constexpr int kSaveSize = 2352;
#endif

// Sets the three choice fields and nothing else, so a cup exists after ConstructCup and not
// before. The order here is teams, then games, while the case tables below list games first.
void Choose(CustomTournament& t, eTournamentMode mode, int teams, int games) {
  t.m_tournMode = mode;
  t.m_numTeams = static_cast<u8>(teams);
  t.m_numGamesPerTeam = static_cast<u8>(games);
}

// The second template argument follows from the choice: an even field needs teams - 1 rounds and
// an odd one needs as many rounds as teams, times the games per team. Five teams meeting twice
// give 5 * 2 = 10, hence Cup<5, 10>; six give 5 * 2 = 10 as well.
TEST(CustomTournament, EachChoiceBuildsItsCup) {
  const struct {
    eTournamentMode mode;
    int games, teams;
    const std::type_info& form;
  } cases[] = {
      {TM_LEAGUE, 1, 3, typeid(Cup<3, 3>)},   {TM_LEAGUE, 1, 4, typeid(Cup<4, 3>)},
      {TM_LEAGUE, 1, 5, typeid(Cup<5, 5>)},   {TM_LEAGUE, 1, 6, typeid(Cup<6, 5>)},
      {TM_LEAGUE, 1, 7, typeid(Cup<7, 7>)},   {TM_LEAGUE, 1, 8, typeid(Cup<8, 7>)},
      {TM_LEAGUE, 2, 3, typeid(Cup<3, 6>)},   {TM_LEAGUE, 2, 4, typeid(Cup<4, 6>)},
      {TM_LEAGUE, 2, 5, typeid(Cup<5, 10>)},  {TM_LEAGUE, 2, 6, typeid(Cup<6, 10>)},
      {TM_LEAGUE, 2, 7, typeid(Cup<7, 14>)},  {TM_LEAGUE, 2, 8, typeid(Cup<8, 14>)},
      // A knockout ignores games per team, left from an earlier league.
      {TM_KNOCKOUT, 2, 4, typeid(Knockout<4>)}, {TM_KNOCKOUT, 1, 8, typeid(Knockout<8>)},
      {TM_KNOCKOUT, 0, 4, typeid(Knockout<4>)},
  };
  // One tournament serves every row, so each ConstructCup must also replace the cup of the row
  // before.
  CustomTournament t;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form.name());
    Choose(t, c.mode, c.teams, c.games);
    t.ConstructCup();
    ASSERT_NE(t.m_cup, nullptr);
    // Dereferencing inside typeid yields the dynamic type, which tells the cup forms apart behind
    // the base pointer.
    EXPECT_EQ(typeid(*t.m_cup), c.form);
    EXPECT_TRUE(t.m_cupConstructed);
    EXPECT_EQ(t.m_cup->GetNumTeams(), c.teams);
  }
}

TEST(CustomTournament, AChoiceThatNamesNoCupLeavesNoCupAndSavesUnconstructed) {
  const struct {
    eTournamentMode mode;
    int games, teams;
  } cases[] = {{TM_LEAGUE, 1, 9}, {TM_LEAGUE, 3, 4}, {TM_LEAGUE, 0, 4}, {TM_KNOCKOUT, 1, 6},
               {TM_INVALID, 1, 4}, {static_cast<eTournamentMode>(7), 1, 4}, {TM_LEAGUE, 1, 2}};
  // The rows step outside the accepted choices one at a time: nine teams, three games, no games, a
  // knockout of six, two modes that name no form, and two teams.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.teams << " " << c.games);
    CustomTournament t;
    // A valid league is built first, so the null pointer below shows that a failed choice drops an
    // existing cup.
    Choose(t, TM_LEAGUE, 4, 1);
    t.ConstructCup();
    ASSERT_NE(t.m_cup, nullptr);
    Choose(t, c.mode, c.teams, c.games);
    t.ConstructCup();
    EXPECT_EQ(t.m_cup, nullptr) << "the released cup is not kept";
    EXPECT_FALSE(t.m_cupConstructed);
    // The 0xAA fill makes a zero at byte 6 proof that the flag was written.
    std::vector<u8> bytes(kSaveSize, 0xAA);
    EXPECT_EQ(t.SerializeData(bytes.data()) - bytes.data(), 7);
    EXPECT_EQ(bytes[6], 0) << "not saved as constructed";
  }
}

TEST(CustomTournament, ANewTournamentSavesSevenBytesAndLeavesTheRestAlone) {
  CustomTournament t;
  EXPECT_EQ(t.GetSaveDataSize(), kSaveSize);
  EXPECT_EQ(t.m_largestCupSize, kSaveSize - 7) << "the largest cup form's";
  std::vector<u8> bytes(kSaveSize, 0xAA);
  EXPECT_EQ(t.SerializeData(bytes.data()) - bytes.data(), 7);
  // Header layout: four bytes of mode, all ones for the invalid mode, then teams, games per team
  // and the constructed flag.
  EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.begin() + 7), (std::vector<u8>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}));
  for (int i = 7; i < kSaveSize; ++i) ASSERT_EQ(bytes[i], 0xAA) << "byte " << i << " is the save flow's";
}

TEST(CustomTournament, ALeagueOfEightMeetingTwiceFillsItsWholeSave) {
  CustomTournament t;
  Choose(t, TM_LEAGUE, 8, 2);
  t.ConstructCup();
  std::vector<u8> bytes(kSaveSize, 0xAA);
  // The header is followed by the 2345 bytes of Cup<8, 14>.
  EXPECT_EQ(t.SerializeData(bytes.data()) - bytes.data(), 7 + 2345);
  EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.begin() + 7), (std::vector<u8>{0, 0, 0, 0, 8, 2, 1}));
}

TEST(CustomTournament, ASavedLeagueOfFiveReloadsAsAnEqualCup) {
  CustomTournament saved;
  Choose(saved, TM_LEAGUE, 5, 1);
  saved.ConstructCup();
  BaseCup& cup = *saved.m_cup;
  cup.mRoundNumber = 3;
  cup.mGameNumber = 1;
  cup.mUserSelectedTeam = TEAM_SKELVIN;
  cup.mCupStarted = true;
  for (int i = 0; i < 5; ++i) {
    // Each row gets its own team and points, (2, 10) up to (6, 6), so rows restored in the wrong
    // order would show.
    cup.GetTeamStats(i)->mTeamIndex = static_cast<eTeamID>(i + 2);
    cup.GetTeamStats(i)->mNumPoints = static_cast<u16>(10 - i);
  }
  cup.GetGameInfo(4, 1)->mStadiumIndex = STAD_FORBIDDEN_DOME;
  std::vector<u8> bytes(kSaveSize, 0);
  saved.SerializeData(bytes.data());

  CustomTournament loaded;
  // The target already holds a cup of another form, so loading must replace it with the one the
  // saved header names.
  Choose(loaded, TM_KNOCKOUT, 8, 0);
  loaded.ConstructCup();
  loaded.DeserializeData(bytes.data());
  ASSERT_NE(loaded.m_cup, nullptr);
  EXPECT_EQ(typeid(*loaded.m_cup), typeid(Cup<5, 5>));
  EXPECT_EQ(loaded.m_tournMode, TM_LEAGUE);
  EXPECT_EQ(loaded.m_numTeams, 5);
  EXPECT_EQ(loaded.m_numGamesPerTeam, 1);
  EXPECT_TRUE(loaded.m_cupConstructed);
  EXPECT_EQ(loaded.m_cup->mRoundNumber, 3);
  EXPECT_EQ(loaded.m_cup->mGameNumber, 1);
  EXPECT_EQ(loaded.m_cup->mUserSelectedTeam, TEAM_SKELVIN);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(loaded.m_cup->GetTeamStats(i)->mTeamIndex, i + 2);
    EXPECT_EQ(loaded.m_cup->GetTeamStats(i)->mNumPoints, 10 - i);
  }
  EXPECT_EQ(loaded.m_cup->GetGameInfo(4, 1)->mStadiumIndex, STAD_FORBIDDEN_DOME);
  // A cup of five does not fill the slot. Both buffers start as zeros, so the unwritten tails
  // match and whole vectors can be compared.
  std::vector<u8> again(kSaveSize, 0);
  loaded.SerializeData(again.data());
  EXPECT_EQ(again, bytes);

  // An unconstructed save takes the choice back and saves unconstructed again.
  CustomTournament blank;
  std::vector<u8> empty(kSaveSize, 0);
  blank.SerializeData(empty.data());
  // The flag in this save is 0, so loading must also clear the constructed state left by the
  // league of five.
  loaded.DeserializeData(empty.data());
  EXPECT_EQ(loaded.m_tournMode, TM_INVALID);
  EXPECT_EQ(loaded.m_numTeams, 0);
  EXPECT_FALSE(loaded.m_cupConstructed);
  std::vector<u8> resaved(kSaveSize, 0);
  EXPECT_EQ(loaded.SerializeData(resaved.data()) - resaved.data(), 7);
  EXPECT_EQ(resaved, empty);
}

}  // namespace
