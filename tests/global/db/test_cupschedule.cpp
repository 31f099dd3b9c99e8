// The cup schedules: the league tables, the round numbers, the Gorath
// knockout, the tournament's bracket and the walk through a round.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "global/src/db/roundrobin.h"
#include "tests/global/db/cupfixture.h"

namespace {


using Pairing = std::pair<eTeamID, eTeamID>;
// Home team first, away team second, so comparing two Pairings also checks which side each team
// plays on. The pointer is read unchecked, and GetMatchupInfo gives null for a round outside the
// cup, so pass only rounds that exist.
Pairing Teams(const BasicGameInfo* game) { return {game->mTeamIndex[0], game->mTeamIndex[1]}; }

// Both helpers write straight into the standings and the round number, so a test can stand at the
// end of the league without a match having been played. Games-played counts therefore stay
// untouched.
class CupScheduleTest : public CupTest {
protected:
  // Gives the teams of the Gorath league these points, the first the most.
  void RankGorathLeague(std::initializer_list<eTeamID> order) {
    // Points fall in steps of 3, so no two teams are level and the ranking is exact: with eight
    // teams the first has 30, the fourth 21, the fifth 18 and the last 9.
    int points = 30;
    for (eTeamID team : order) {
      // Entry gives null for a team that is not in the standings, so each team named here must be
      // in the lineup passed to StartLeague before.
      Entry(team)->mNumPoints = static_cast<u16>(points);
      points -= 3;
    }
  }
  // Moves the current cup to its last league round, as its earlier rounds were played.
  void ToLastLeagueRound() { Info().mCurrentCup->mRoundNumber = static_cast<s16>(Info().GetNumRounds() - 1); }
};

// ---- tables and leagues --------------------------------------------------------------------

TEST_F(CupScheduleTest, EveryTableMeetsEachPairOnceWithNoTeamTwiceInARound) {
  for (int teams = 3; teams <= 8; ++teams) {
    int rounds = 0, games = 0;
    const RoundRobinPair* table = GetRoundRobinTable(teams, rounds, games);
    ASSERT_NE(table, nullptr);
    // With an odd number of teams one rests in each round, which costs an extra round: 5 teams
    // need 5 rounds, and so do 6.
    EXPECT_EQ(rounds, teams % 2 == 0 ? teams - 1 : teams);
    std::set<std::pair<int, int>> met;
    for (int r = 0; r < rounds; ++r) {
      std::set<int> playing;
      for (int g = 0; g < games; ++g) {
        // The table is flat, one round after another. For 4 teams with 2 games a round, game 1 of
        // round 2 is at index 2 * 2 + 1 = 5.
        const RoundRobinPair& p = table[r * games + g];
        ASSERT_TRUE(p.home >= 0 && p.home < teams && p.away >= 0 && p.away < teams) << teams;
        // insert reports false in its second member when the value is already there, so a team
        // placed in two games of one round fails here.
        EXPECT_TRUE(playing.insert(p.home).second) << teams << " teams, round " << r;
        EXPECT_TRUE(playing.insert(p.away).second) << teams << " teams, round " << r;
        // The smaller index goes first, so 0-1 and 1-0 count as the same meeting and a return
        // match in the table would fail.
        EXPECT_TRUE(met.insert({std::min(p.home, p.away), std::max(p.home, p.away)}).second)
            << teams << " teams: " << int(p.home) << "-" << int(p.away) << " twice";
      }
    }
    // No pair was met twice, so the full count proves that each pair was met: 8 teams give 28
    // pairs, which is 7 rounds of 4 games.
    EXPECT_EQ(static_cast<int>(met.size()), teams * (teams - 1) / 2) << teams;
  }
  // Eight teams is the largest of the tables tried above; for nine the answer is null, so a caller
  // has to check before it indexes the table.
  int rounds = 0, games = 0;
  EXPECT_EQ(GetRoundRobinTable(9, rounds, games), nullptr);
}

TEST_F(CupScheduleTest, TheMushroomCupPlaysItsTableAndEndsAfterRoundTwo) {
  Info().SetMode(GM_MUSHROOM_CUP);
  eTeamID lineup[4] = {W, X, Y, Z};
  eSidekickID sidekicks[4] = {SK_NIBBET, SK_DRUBBLE, SK_CLANGOS, SK_SNOUTA};
  Info().SetUserSelectedCupTeam(W);
  // The third entry is dirtied on purpose; the check for 0 points further down holds only if the
  // setup clears the standings of an earlier run.
  Info().mMushroomCupSeries.mTeamStats[2].mNumPoints = 9;   // left over from a run before
  Info().SetupRoundRobinSchedule(lineup, sidekicks);
  EXPECT_EQ(Info().GetCurrentRoundNumber(), GAMEINFO_ROUND_NOT_STARTED);
  EXPECT_TRUE(Info().mMushroomCupSeries.mCupStarted);
  // The six games cover the six pairs of four teams once each. The order within a pair matters, as
  // the home team comes first.
  const Pairing want[3][2] = {{{W, X}, {Y, Z}}, {{Z, X}, {Y, W}}, {{W, Z}, {X, Y}}};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(*Info().mCurrentCup->GetRoundResults(r), 1) << r;
    for (int g = 0; g < 2; ++g) EXPECT_EQ(Teams(Info().GetMatchupInfo(r, g)), want[r][g]) << r << " " << g;
  }
  // Sidekicks go by the team's place in the lineup, not by its side in the match: Y is third and
  // brings SK_CLANGOS, W is first and brings SK_NIBBET.
  const BasicGameInfo* yw = Info().GetMatchupInfo(1, 1);
  EXPECT_EQ(yw->mSidekickIndex[0], SK_CLANGOS);
  EXPECT_EQ(yw->mSidekickIndex[1], SK_NIBBET);
  EXPECT_EQ(yw->mFinalScore[0], 0);
  // The setup leaves the pads unassigned at -1; a pad gets its side only when
  // DetermineNextMatchups stops on a human match.
  EXPECT_EQ(yw->mPadSides[0], -1);
  // The last round is played in the cup's final stadium, the others never.
  for (int g = 0; g < 2; ++g) EXPECT_EQ(Info().GetMatchupInfo(2, g)->mStadiumIndex, STAD_QUERRA_NIBBET_STADIUM);
  for (int r = 0; r < 2; ++r)
    for (int g = 0; g < 2; ++g) EXPECT_NE(Info().GetMatchupInfo(r, g)->mStadiumIndex, STAD_QUERRA_NIBBET_STADIUM);
  for (int k = 0; k < 4; ++k) {
    const TeamStats& e = Info().mMushroomCupSeries.mTeamStats[k];
    EXPECT_EQ(e.mTeamIndex, lineup[k]);
    EXPECT_EQ(e.mNumPoints, 0);
    EXPECT_EQ(e.mPlayerTotalStats.mRecordType.mTeamID, lineup[k]);
    EXPECT_EQ(e.mPlayerTotalStats.mType, PlayerStats::TYPE_TEAM);
  }

  // The first increase only leaves the not-started state and arrives at round 0, yet it already
  // sets mDidRoundJustEnd.
  Info().IncreaseRoundNumber();
  EXPECT_EQ(Info().GetCurrentRoundNumber(), 0);
  EXPECT_TRUE(Info().mDidRoundJustEnd);
  // Four teams play rounds 0 to 2, so nothing follows round 2. GAMEINFO_ROUND_CURRENT is replaced
  // by the cup's own round, here 0, which makes the next one 1.
  EXPECT_EQ(Info().GetNextRoundNumber(2), GAMEINFO_ROUND_FINISHED);
  EXPECT_EQ(Info().GetNextRoundNumber(GAMEINFO_ROUND_CURRENT), 1);
  EXPECT_EQ(Info().GetPreviousRoundNumber(GAMEINFO_ROUND_FINISHED), 2);
  EXPECT_EQ(Info().GetNumGamesPerRound(0), 2);
  EXPECT_EQ(Info().GetMatchupInfo(GAMEINFO_ROUND_FINISHED, 0), nullptr) << "no record outside the cup's rounds";
}

TEST_F(CupScheduleTest, TheSuperMushroomCupRepeatsItsTableWithHomeAndAwayExchanged) {
  StartLeague(GM_SUPER_MUSHROOM_CUP, {W, X, Y, Z});
  // Round 3 is round 0 again with the sides exchanged: W-X becomes X-W, and Y-Z becomes Z-Y.
  EXPECT_EQ(Teams(Info().GetMatchupInfo(3, 0)), Pairing(X, W));
  EXPECT_EQ(Teams(Info().GetMatchupInfo(3, 1)), Pairing(Z, Y));
  for (int r = 0; r < 3; ++r)
    for (int g = 0; g < 2; ++g) {
      const Pairing first = Teams(Info().GetMatchupInfo(r, g));
      EXPECT_EQ(Teams(Info().GetMatchupInfo(r + 3, g)), Pairing(first.second, first.first));
    }
  // The three-round table played twice gives rounds 0 to 5, so 5 is the last.
  EXPECT_EQ(Info().GetNextRoundNumber(4), 5);
  EXPECT_EQ(Info().GetNextRoundNumber(5), GAMEINFO_ROUND_FINISHED);
}

TEST_F(CupScheduleTest, AThreeTeamTournamentLeagueRestsEachTeamOnce) {
  // The mode, the team count and the games per team are filled in before ConstructCup, and the cup
  // it makes has to exist before the league starts.
  Info().mCustomTournamentInfo.m_tournMode = TM_LEAGUE;
  Info().mCustomTournamentInfo.m_numTeams = 3;
  Info().mCustomTournamentInfo.m_numGamesPerTeam = 1;
  Info().mCustomTournamentInfo.ConstructCup();
  ASSERT_NE(Info().mCustomTournamentInfo.m_cup, nullptr);
  StartLeague(GM_TOURNAMENT, {W, X, Y});
  ASSERT_EQ(Info().GetNumRounds(), 3);
  EXPECT_EQ(Info().GetNumGamesPerRound(0), 1);
  // A multiset keeps repeats, so a team resting twice would show up in the comparison, where a
  // plain set would hide it.
  std::multiset<eTeamID> resting;
  for (int r = 0; r < 3; ++r) {
    const Pairing p = Teams(Info().GetMatchupInfo(r, 0));
    for (eTeamID t : {W, X, Y})
      if (t != p.first && t != p.second) resting.insert(t);
  }
  EXPECT_EQ(resting, (std::multiset<eTeamID>{W, X, Y}));
  EXPECT_EQ(Info().GetFirstRoundNumber(), 0);
}

TEST_F(CupScheduleTest, ConsecutiveHumanMatchesOutsideTheLastRoundChangeStadium) {
  // Many seeds are tried because a single schedule could keep the rule by luck. The multiplier is
  // odd, so the 40 products stay distinct even though they wrap around.
  for (u32 seed = 1; seed <= 40; ++seed) {
    tzDefaultSeed = seed * 0x9E3779B9u;
    StartLeague(GM_SUPER_STAR_CUP, {TEAM_GRUMBO, W, X, Y, Z, TEAM_QUERRA, TEAM_SKELVIN, TEAM_POKKO});
    // Starting from STAD_INVALID also makes the first comparison useful: the user's first match
    // must have a real stadium.
    eStadiumID previous = STAD_INVALID;
    // The bound leaves out the last round, to which the rule does not apply.
    for (int r = 0; r + 1 < Info().GetNumRounds(); ++r) {
      for (int g = 0; g < 4; ++g) {
        const BasicGameInfo* game = Info().GetMatchupInfo(r, g);
        // Computer matches are skipped without touching previous, so each comparison is with the
        // user's own match of the round before.
        if (game->mTeamIndex[0] != TEAM_GRUMBO && game->mTeamIndex[1] != TEAM_GRUMBO) continue;
        EXPECT_NE(game->mStadiumIndex, previous) << "seed " << seed << " round " << r;
        previous = game->mStadiumIndex;
      }
    }
  }
}

// ---- round numbers --------------------------------------------------------------------------

TEST_F(CupScheduleTest, TheFinalLeadsToTheSuperTeamGameOnlyInTheGorathCupWhileTheTeamIsLocked) {
  Info().SetMode(GM_GORATH_CUP);
  EXPECT_EQ(Info().GetNextRoundNumber(GAMEINFO_ROUND_FINAL), GAMEINFO_ROUND_SUPER_TEAM);
  EXPECT_EQ(Info().GetNextRoundNumber(GAMEINFO_ROUND_SUPER_TEAM), GAMEINFO_ROUND_FINISHED);
  // Winning this trophy unlocks the super team, and from then on the final is followed by the end
  // of the cup.
  Info().SetTrophy(TROPHY_GORATH_CUP);
  EXPECT_EQ(Info().GetNextRoundNumber(GAMEINFO_ROUND_FINAL), GAMEINFO_ROUND_FINISHED);
  for (eGameModes mode : {GM_SUPER_GORATH_CUP, GM_MUSHROOM_CUP, GM_TOURNAMENT}) {
    // A fresh instance drops the trophy and the cup state of the pass before. GM_TOURNAMENT must
    // stay last in the list, because the checks after the loop use the instance its pass leaves
    // behind.
    GameInfoManager::DestroyInstance();
    GameInfoManager::CreateInstance();
    Info().mCustomTournamentInfo.m_tournMode = TM_KNOCKOUT;
    Info().mCustomTournamentInfo.m_numTeams = 8;
    Info().mCustomTournamentInfo.ConstructCup();
    Info().SetMode(mode);
    EXPECT_EQ(Info().GetNextRoundNumber(GAMEINFO_ROUND_FINAL), GAMEINFO_ROUND_FINISHED) << mode;
    // This holds for the knockout tournament too, although its first round is the quarter-final.
    // Its starting round therefore has to be set from GetFirstRoundNumber and not reached by an
    // increase from the not-started state.
    EXPECT_EQ(Info().GetNextRoundNumber(GAMEINFO_ROUND_NOT_STARTED), 0) << mode;
    EXPECT_EQ(Info().GetNextRoundNumber(GAMEINFO_ROUND_QUARTER_FINAL), GAMEINFO_ROUND_SEMI_FINAL) << mode;
  }
  // The tournament's knockout.
  EXPECT_TRUE(Info().mDoingKnockout);
  EXPECT_EQ(Info().GetFirstRoundNumber(), GAMEINFO_ROUND_QUARTER_FINAL);
  EXPECT_EQ(Info().GetPreviousRoundNumber(GAMEINFO_ROUND_FINISHED), GAMEINFO_ROUND_FINAL);
  EXPECT_EQ(Info().GetPreviousRoundNumber(GAMEINFO_ROUND_SEMI_FINAL), GAMEINFO_ROUND_QUARTER_FINAL);
  EXPECT_EQ(Info().GetNumGamesPerRound(GAMEINFO_ROUND_QUARTER_FINAL), 4);
  EXPECT_EQ(Info().GetNumGamesPerRound(GAMEINFO_ROUND_FINISHED), 1);
}

// ---- the Gorath cup ---------------------------------------------------------------------------

TEST_F(CupScheduleTest, TheGorathSemiFinalsMeetFirstAndFourthAndSecondAndThird) {
  // These four will lead the league from scattered lineup places 0, 5, 6 and 7, so a bracket built
  // by lineup order instead of by points would fail.
  const eTeamID P = TEAM_GRUMBO, Q = TEAM_POKKO, R = TEAM_SKELVIN, S = TEAM_QUERRA;
  StartLeague(GM_GORATH_CUP, {P, W, X, Y, Z, Q, R, S});
  EXPECT_EQ(Info().GetNumGamesPerRound(0), 4);
  RankGorathLeague({P, Q, R, S, W, X, Y, Z});
  ToLastLeagueRound();
  // Leaving the last league round does not count on to round 7: it makes the knockout the current
  // cup, keeps the league as the previous one and starts at the semi-final.
  Info().IncreaseRoundNumber();
  EXPECT_EQ(Info().mCurrentCup, &Info().mGorathCupKnockout);
  EXPECT_EQ(Info().mPreviousCup, &Info().mGorathCupSeries);
  EXPECT_TRUE(Info().mDoingKnockout);
  EXPECT_EQ(Info().GetCurrentRoundNumber(), GAMEINFO_ROUND_SEMI_FINAL);
  EXPECT_FALSE(Info().mGorathCupSeries.mCupStarted);
  EXPECT_TRUE(Info().mGorathCupKnockout.mCupStarted);
  EXPECT_EQ(Info().GetResultsOfLastUserGame(), RESULT_USER_PLAYOFF_QUALIFIES);
  EXPECT_EQ(Info().mGorathCupKnockout.mUserSelectedTeam, P);
  // mHumanTeams is a bit mask with one bit for each team ID, so a lone user gives exactly one set
  // bit.
  EXPECT_EQ(Info().mGorathCupKnockout.mHumanTeams, 1u << P);
  EXPECT_EQ(Teams(Info().GetMatchupInfo(GAMEINFO_ROUND_SEMI_FINAL, 0)), Pairing(P, S));
  EXPECT_EQ(Teams(Info().GetMatchupInfo(GAMEINFO_ROUND_SEMI_FINAL, 1)), Pairing(Q, R));
  for (int g = 0; g < 2; ++g)
    EXPECT_EQ(Info().GetMatchupInfo(GAMEINFO_ROUND_SEMI_FINAL, g)->mStadiumIndex, STAD_SUPER_STADIUM);
  // The league's sidekicks follow their teams.
  EXPECT_EQ(Info().GetMatchupInfo(GAMEINFO_ROUND_SEMI_FINAL, 1)->mSidekickIndex[0], SK_DRUBBLE);   // Q, lineup 5
  // Entry 1 belongs to S, the away side of the first semi-final, not to the second of the league:
  // 30 - 3 * 3 = 21.
  EXPECT_EQ(Info().mGorathCupKnockout.mTeamStats[1].mNumPoints, 21) << "the fourth keeps its points";
  // Going back crosses from the knockout into the league, whose seven rounds for eight teams end
  // with number 6.
  EXPECT_EQ(Info().GetPreviousRoundNumber(GAMEINFO_ROUND_SEMI_FINAL), 6);
  EXPECT_EQ(Info().GetNumPlayingTeams(), 8);
}

TEST_F(CupScheduleTest, AUserFifthInTheGorathLeagueSeesTheKnockoutPlayedOutAtOnce) {
  StartLeague(GM_GORATH_CUP, {TEAM_GRUMBO, W, X, Y, Z, TEAM_POKKO, TEAM_SKELVIN, TEAM_QUERRA});
  RankGorathLeague({W, X, Y, Z, TEAM_GRUMBO, TEAM_POKKO, TEAM_SKELVIN, TEAM_QUERRA});
  ToLastLeagueRound();
  // With the user out, this one call simulates both semi-finals and the final, and ends in the
  // finished state.
  Info().IncreaseRoundNumber();
  EXPECT_EQ(Info().GetResultsOfLastUserGame(), RESULT_USER_DOES_NOT_PLAYOFF_QUALIFY);
  EXPECT_EQ(Info().GetCurrentRoundNumber(), GAMEINFO_ROUND_FINISHED);
  EXPECT_TRUE(Info().mGorathCupKnockout.mCupStarted);
  for (int i = 0; i < 3; ++i) {
    const BasicGameInfo& game = Info().mGorathCupKnockout.mGameInfo[i];
    // An unplayed match would still stand at 0-0, so unequal scores show that it was simulated and
    // also that it had a winner.
    EXPECT_NE(game.mFinalScore[0], game.mFinalScore[1]) << "match " << i << " was not played";
  }
  const BasicGameInfo& final = Info().mGorathCupKnockout.mGameInfo[2];
  // The simulated result is not fixed, so the expected finalist is worked out from the score: the
  // first semi-final is W against Z, first against fourth, and its winner takes the home side of
  // the final.
  const eTeamID winner0 = Info().mGorathCupKnockout.mGameInfo[0].mFinalScore[0] >
                                  Info().mGorathCupKnockout.mGameInfo[0].mFinalScore[1]
                              ? W
                              : Z;
  EXPECT_EQ(final.mTeamIndex[0], winner0);
  // Each simulated match went into the league's standings.
  const TeamStats* w = Entry(W);
  // The league matches were never played, so W's count starts at 0: one game for the semi-final,
  // and a second only if W reached the final.
  EXPECT_EQ(w->mPlayerTotalStats.mNumGamesPlayed, final.mTeamIndex[0] == W || final.mTeamIndex[1] == W ? 2 : 1);
}

TEST_F(CupScheduleTest, AGorathFinalWonWithTheSuperTeamLockedLeadsToTheSuperTeamGame) {
  const eTeamID P = TEAM_GRUMBO;
  StartLeague(GM_GORATH_CUP, {P, W, X, Y, Z, TEAM_POKKO, TEAM_SKELVIN, TEAM_QUERRA});
  RankGorathLeague({P, W, X, Y, Z, TEAM_POKKO, TEAM_SKELVIN, TEAM_QUERRA});
  ToLastLeagueRound();
  Info().IncreaseRoundNumber();
  BasicGameInfo* semi0 = Info().GetMatchupInfo(GAMEINFO_ROUND_SEMI_FINAL, 0);   // P-Y
  BasicGameInfo* semi1 = Info().GetMatchupInfo(GAMEINFO_ROUND_SEMI_FINAL, 1);   // W-X
  semi0->mFinalScore[0] = 2;
  semi1->mFinalScore[0] = 1;
  semi1->mFinalScore[1] = 1;   // level: the away side goes through
  Info().IncreaseRoundNumber();
  ASSERT_EQ(Info().GetCurrentRoundNumber(), GAMEINFO_ROUND_FINAL);
  BasicGameInfo* final = Info().GetMatchupInfo(GAMEINFO_ROUND_FINAL, 0);
  ASSERT_EQ(Teams(final), Pairing(P, X));
  // The user has to win for the super-team game to follow; the next test shows that a lost final
  // ends the cup.
  final->mFinalScore[0] = 4;
  final->mFinalScore[1] = 3;
  Info().IncreaseRoundNumber();
  EXPECT_EQ(Info().GetCurrentRoundNumber(), GAMEINFO_ROUND_SUPER_TEAM);
  const BasicGameInfo* superGame = Info().GetMatchupInfo(GAMEINFO_ROUND_SUPER_TEAM, 0);
  EXPECT_EQ(Teams(superGame), Pairing(TEAM_DERIVEV, P));
  EXPECT_EQ(superGame->mSidekickIndex[0], SK_NIBBET);
  EXPECT_EQ(superGame->mSidekickIndex[1], SK_NIBBET);   // P's, lineup 0
  // The score starts afresh: the final's 4-3 is not carried into this match but kept in a separate
  // record, checked next.
  EXPECT_EQ(superGame->mFinalScore[0], 0);
  EXPECT_EQ(superGame->mStadiumIndex, STAD_SUPER_STADIUM);
#if TZ_RELEASE
  // The finished final is stored in a different member depending on the build, so the test has to
  // choose with the same switch.
  const BasicGameInfo& kept = Info().mUserInfo.mGorathCupFinalRound;
#else
  const BasicGameInfo& kept = Info().mGorathFinalRoundGame;
#endif
  EXPECT_EQ(Teams(&kept), Pairing(P, X));
  EXPECT_EQ(kept.mFinalScore[0], 4);
  // The beaten finalist X gives up its place in the standings to the super team, which starts with
  // no points.
  EXPECT_EQ(Entry(X), nullptr);
  ASSERT_NE(Entry(TEAM_DERIVEV), nullptr);
  EXPECT_EQ(Entry(TEAM_DERIVEV)->mNumPoints, 0);
  EXPECT_EQ(Info().GetNumGamesPerRound(GAMEINFO_ROUND_SUPER_TEAM), 1);

  // The super-team game ends the cup.
  Info().IncreaseRoundNumber();
  EXPECT_EQ(Info().GetCurrentRoundNumber(), GAMEINFO_ROUND_FINISHED);
  EXPECT_FALSE(Info().mGorathCupKnockout.mCupStarted);
}

TEST_F(CupScheduleTest, AGorathFinalLostOrInTheSuperGorathCupEndsTheCup) {
  for (eGameModes mode : {GM_GORATH_CUP, GM_SUPER_GORATH_CUP}) {
    GameInfoManager::DestroyInstance();
    GameInfoManager::CreateInstance();
    const eTeamID P = TEAM_GRUMBO;
    StartLeague(mode, {P, W, X, Y, Z, TEAM_POKKO, TEAM_SKELVIN, TEAM_QUERRA});
    RankGorathLeague({P, W, X, Y, Z, TEAM_POKKO, TEAM_SKELVIN, TEAM_QUERRA});
    ToLastLeagueRound();
    Info().IncreaseRoundNumber();
    // P wins 1-0. The other semi-final is left at 0-0, which sends its away side X through, so the
    // final is P-X in both modes.
    Info().GetMatchupInfo(GAMEINFO_ROUND_SEMI_FINAL, 0)->mFinalScore[0] = 1;
    Info().IncreaseRoundNumber();
    ASSERT_EQ(Info().GetCurrentRoundNumber(), GAMEINFO_ROUND_FINAL) << mode;
    // The user wins the Super Gorath final, and loses the Gorath one.
    Info().GetMatchupInfo(GAMEINFO_ROUND_FINAL, 0)->mFinalScore[mode == GM_GORATH_CUP ? 1 : 0] = 2;
    Info().IncreaseRoundNumber();
    EXPECT_EQ(Info().GetCurrentRoundNumber(), GAMEINFO_ROUND_FINISHED) << mode;
    EXPECT_NE(Entry(W), nullptr) << "no super team in the standings";
  }
}

// ---- the tournament -------------------------------------------------------------------------------

TEST_F(CupScheduleTest, ALostTournamentQuarterFinalPlaysOutTheRestAtOnce) {
  Info().mCustomTournamentInfo.m_tournMode = TM_KNOCKOUT;
  Info().mCustomTournamentInfo.m_numTeams = 8;
  Info().mCustomTournamentInfo.ConstructCup();
  Info().SetMode(GM_TOURNAMENT);
  Info().SetUserSelectedCupTeam(W);
  eTeamID lineup[8] = {W, X, Y, Z, TEAM_GRUMBO, TEAM_POKKO, TEAM_SKELVIN, TEAM_QUERRA};
  eSidekickID sidekicks[8] = {SK_NIBBET, SK_DRUBBLE, SK_CLANGOS, SK_SNOUTA, SK_NIBBET, SK_DRUBBLE, SK_CLANGOS, SK_SNOUTA};
  // The tournament's knockout is set up by hand here, so the starting round is written first; the
  // setup and the walk below then work from the quarter-final.
  Info().mCurrentCup->mRoundNumber = Info().GetFirstRoundNumber();
  Info().SetupTournamentKnockout(lineup, sidekicks);
  // Teams are paired in lineup order, so the fourth quarter-final takes places 6 and 7.
  EXPECT_EQ(Teams(Info().GetMatchupInfo(GAMEINFO_ROUND_QUARTER_FINAL, 3)), Pairing(TEAM_SKELVIN, TEAM_QUERRA));
  EXPECT_EQ(Info().GetMatchupInfo(GAMEINFO_ROUND_QUARTER_FINAL, 0)->mStadiumIndex == STAD_INVALID, false);
  // The user's quarter-final first: the walk stops on it.
  EXPECT_TRUE(Info().DetermineNextMatchups(0x1B));
  EXPECT_EQ(Info().mCurrentCup->mGameNumber, 0);
  // The mode's slot points at the cup's own record, not at a copy, so a score written through
  // either one is seen by both.
  EXPECT_EQ(Info().mGameInfo[GM_TOURNAMENT], Info().GetMatchupInfo(GAMEINFO_ROUND_QUARTER_FINAL, 0));
  EXPECT_EQ(Info().mGameInfo[GM_TOURNAMENT]->mPadSides[0], 0) << "the main pad on the user's side";
  EXPECT_FALSE(Info().HasHumanGameBeenPlayed());
  Info().GetMatchupInfo(GAMEINFO_ROUND_QUARTER_FINAL, 0)->mFinalScore[1] = 1;   // lost
  // Entering a score does not move the walk on; this step marks the human match as played and lets
  // the next walk begin at game 1.
  Info().IncreaseGameNumber(true);
  EXPECT_TRUE(Info().HasHumanGameBeenPlayed());
  // The other three are computer matches: simulated, and the round ends.
  EXPECT_FALSE(Info().DetermineNextMatchups(0x1B));
  // The game number has run past the last of the games 0 to 3, which is how a finished round
  // shows.
  EXPECT_EQ(Info().mCurrentCup->mGameNumber, 4);
  for (int g = 1; g < 4; ++g) {
    const BasicGameInfo* game = Info().GetMatchupInfo(GAMEINFO_ROUND_QUARTER_FINAL, g);
    EXPECT_NE(game->mFinalScore[0], game->mFinalScore[1]) << g;
  }
  Info().IncreaseRoundNumber();
  EXPECT_EQ(Info().GetResultsOfLastUserGame(), RESULT_USER_ELIMINATED_QUARTER);
  EXPECT_EQ(Info().GetCurrentRoundNumber(), GAMEINFO_ROUND_FINISHED);
  // W lost 0-1 and cannot reappear, yet the final has teams and a winner, so the later rounds were
  // filled in and simulated during the same increase.
  const BasicGameInfo* final = Info().GetMatchupInfo(GAMEINFO_ROUND_FINAL, 0);
  EXPECT_NE(final->mFinalScore[0], final->mFinalScore[1]);
  EXPECT_NE(final->mTeamIndex[0], W);
  EXPECT_NE(final->mTeamIndex[1], W);
  EXPECT_FALSE(Info().mCurrentCup->mCupStarted);
}

TEST_F(CupScheduleTest, AWalkOverComputerMatchesSimulatesThemAndAnswersFalse) {
  StartLeague(GM_STAR_CUP, {W, X, Y, Z, TEAM_GRUMBO, TEAM_POKKO, TEAM_SKELVIN, TEAM_QUERRA});
  // No human team: every match of the round is the computer's.
  Info().mCurrentCup->mHumanTeams = 0;
  EXPECT_FALSE(Info().DetermineNextMatchups(0x1B));
  EXPECT_EQ(Info().mCurrentCup->mGameNumber, 4);
  int points = 0, games = 0;
  for (int k = 0; k < 8; ++k) {
    points += Info().mStarCupSeries.mTeamStats[k].mNumPoints;
    games += Info().mStarCupSeries.mTeamStats[k].mPlayerTotalStats.mNumGamesPlayed;
  }
  // Four matches add one game to each of two teams, so the sum over the eight entries is 8.
  EXPECT_EQ(games, 8);
  // Only the total is bounded, since the results are not fixed: four matches hand out 12 to 16
  // points together, which is 3 to 4 a match.
  EXPECT_GE(points, 4 * 3);
  EXPECT_LE(points, 4 * 4);

  // With the user back, a walk that only finds (1) stays on the user's match.
  Info().SetUserSelectedCupTeam(W);
  // The walk above left the game number at 4, so it is put back to the start of a round before the
  // next walk.
  Info().mCurrentCup->mGameNumber = 0;
  Info().IncreaseRoundNumber();
  EXPECT_TRUE(Info().DetermineNextMatchups(3));
  const BasicGameInfo* mine = Info().mGameInfo[GM_STAR_CUP];
  EXPECT_TRUE(mine->mTeamIndex[0] == W || mine->mTeamIndex[1] == W);
  // Asking again without stepping on gives the same match, so a repeated call does not lose the
  // user's place.
  EXPECT_TRUE(Info().DetermineNextMatchups(1));
  EXPECT_EQ(Info().mGameInfo[GM_STAR_CUP], mine);
  // A walk that neither stops nor steps ends at once.
  EXPECT_FALSE(Info().DetermineNextMatchups(MATCHUP_SIMULATE));
}

}  // namespace
