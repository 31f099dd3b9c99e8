// Cup results: the winner of a match and its standings, the cup award and
// what a match must achieve, the next cup's qualification, the screens after
// a cup match, the placement and history, the simulated matches, the
// simulation table and the statistics files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global/src/db/simulator.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/scenehandlers.h"
#include <memory>
#include "tests/global/db/cupfixture.h"

namespace {


// The game scene stack without the front end's scene manager: each push
// records its level and the handler the scene list makes for it.
class RecordedScenes : public GameSceneManager {
public:
  // Writes the scene and its handler at the same index of the two parallel arrays and raises the
  // depth last, so both describe the same level. The movement and the flag are ignored.
  BaseSceneHandler* Push(SceneList scene, ScreenMovement, bool) override {
    BaseSceneHandler* h = CreateSceneHandler(scene);
    // m_Owned keeps the handler until this object is destroyed; the stack array holds a plain
    // pointer to it.
    m_Owned.emplace_back(h);
    m_sceneStack[mCurrentStackDepth] = scene;
    mBaseSceneHandlerStack[mCurrentStackDepth] = h;
    ++mCurrentStackDepth;
    return h;
  }
  // Zeroing the depth leaves the base destructor an empty stack. The handlers are freed by
  // m_Owned, which is destroyed after this body and before the base.
  ~RecordedScenes() override { mCurrentStackDepth = 0; }
  std::vector<std::unique_ptr<BaseSceneHandler>> m_Owned;
};

class CupResultTest : public CupTest {
protected:
  // The Mushroom cup in its last round with the given points; the current
  // match is the user's (W) against X, bound to the tracker.
  void LastMushroomRound(int w, int x, int y, int z) {
    // Tests call this in loops, so the store is made anew: trophies, unlocks and the requirement
    // of one case must not reach the next. The tracker is kept and gets its new match from
    // BindUserMatch.
    GameInfoManager::DestroyInstance();
    GameInfoManager::CreateInstance();
    StartLeague(GM_MUSHROOM_CUP, {W, X, Y, Z});
    // Four teams meet one another in three rounds, numbered 0 to 2.
    Info().mCurrentCup->mRoundNumber = 2;
    const int points[4] = {w, x, y, z};
    // Points are given by index, which relies on the standings still being in lineup order: 0 is
    // W, 1 is X, 2 is Y, 3 is Z.
    for (int k = 0; k < 4; ++k) Info().mMushroomCupSeries.mTeamStats[k].mNumPoints = static_cast<u16>(points[k]);
    BindUserMatch(X);
  }
  // Makes the current match the user's against the opponent and binds it.
  void BindUserMatch(eTeamID opponent) {
    BasicGameInfo& game = m_Match;
    // The record is a member used again by later matches of the same test, so the old scores have
    // to be cleared.
    game = BasicGameInfo();
    game.mTeamIndex[0] = Info().GetUserSelectedCupTeam();
    game.mTeamIndex[1] = opponent;
    // Store and tracker must point at the same record. The store's slot is chosen by the current
    // mode, so the mode has to be set before this method is called.
    Info().mGameInfo[Info().mCurrentMode] = &game;
    Stats().SetBasicGameInfoPointer(&game, true);
  }

  BasicGameInfo m_Match;
};

// ---- the winner -------------------------------------------------------------------------------

TEST_F(CupResultTest, ARegulationWinGivesThreePointsAndTheLoserALoss) {
  StartLeague(GM_MUSHROOM_CUP, {W, X, Y, Z});
  BindUserMatch(X);
  EndMatch(3, 1);
  EXPECT_EQ(m_Match.mFinalScore[0], 3);
  EXPECT_EQ(m_Match.mFinalScore[1], 1);
  const TeamStats& home = Stats().mCurrentTeamStats[0];
  const TeamStats& away = Stats().mCurrentTeamStats[1];
  EXPECT_EQ(home.mNumWins, 1);
  EXPECT_EQ(home.mNumPoints, 3);
  EXPECT_EQ(away.mNumLosses, 1);
  EXPECT_EQ(away.mNumPoints, 0);
  EXPECT_EQ(*Info().mCurrentCup->GetRoundResults(0), 0) << "the user won round 0";
  // The per-side win count belongs to matches outside a cup and stays at 0 here; the friendly case
  // below shows it rising.
  EXPECT_EQ(Stats().mNumGamesWon[0], 0);
  // The opening round cannot decide the cup, so no requirement is in force and the win awards
  // nothing.
  EXPECT_EQ(Info().mCupMatchRequirement, RESULT_INVALID);
  EXPECT_FALSE(Stats().mIsUserCupWinner);
}

TEST_F(CupResultTest, AnOvertimeGoalForTheAwaySideGivesTheHomeSideAPoint) {
  StartLeague(GM_MUSHROOM_CUP, {W, X, Y, Z});
  BindUserMatch(X);
  EndMatch(2, 3, true);
  EXPECT_EQ(Stats().mCurrentTeamStats[1].mNumWins, 1);
  EXPECT_EQ(Stats().mCurrentTeamStats[1].mNumPoints, 3);
  // A loss in overtime has its own counter and is worth one point; the regulation loss counter
  // must stay untouched.
  EXPECT_EQ(Stats().mCurrentTeamStats[0].mNumOTLosses, 1);
  EXPECT_EQ(Stats().mCurrentTeamStats[0].mNumLosses, 0);
  EXPECT_EQ(Stats().mCurrentTeamStats[0].mNumPoints, 1);
  EXPECT_EQ(*Info().mCurrentCup->GetRoundResults(0), 2) << "lost in overtime";
#if !TZ_RELEASE
  // The release program compiles the match with its result.
  Stats().CompileEndOfGameStats();
#endif
  // The results above are still the tracker's. They reach the standings only through the
  // compilation, after which both programs must show the same entries.
  EXPECT_EQ(Entry(W)->mNumOTLosses, 1);
  EXPECT_EQ(Entry(W)->mNumPoints, 1);
  EXPECT_EQ(Entry(X)->mNumPoints, 3);
  EXPECT_EQ(Entry(X)->mPlayerTotalStats.mNumGamesPlayed, 1);
}

TEST_F(CupResultTest, AFriendlyWinRaisesOnlyTheSidesWins) {
  Info().SetMode(GM_FRIENDLY);
  Stats().SetBasicGameInfoPointer(Info().mGameInfo[GM_FRIENDLY], true);
  EndMatch(1, 0);
  EXPECT_EQ(Stats().mNumGamesWon[0], 1);
  EXPECT_EQ(Stats().mNumGamesWon[1], 0);
  EXPECT_EQ(Stats().mCurrentTeamStats[0].mNumWins, 0);
  // Outside a cup the score is not copied to the record, which keeps its 0 although the home team
  // ended with one goal.
  EXPECT_EQ(Info().mGameInfo[GM_FRIENDLY]->mFinalScore[0], 0);
}

TEST_F(CupResultTest, AHomeForfeitIsAGoalForTheAwaySideAndAGameAndALossForTheHomeSide) {
  StartLeague(GM_MUSHROOM_CUP, {W, X, Y, Z});
  BindUserMatch(X);
  // One shot for the home side and one goal for the away side are tracked before the forfeit. The
  // first must be dropped from the standings, the second kept.
  Stats().TrackStat(STATS_SHOTS_ON_GOAL, 0, 0, 0, 0, 0);
  Stats().TrackStat(STATS_GOALS_FOR, 1, 0, -1, 0, 1);
#if TZ_RELEASE
  // The home side leads 2 to 1 when it forfeits, so the 3 to 0 result can come only from the side
  // passed to TrackWinner and not from the scores.
  m_Teams[0].m_nScore = 2;
  m_Teams[1].m_nScore = 1;
  Stats().TrackWinner(0);
  // The winner is raised to three goals, the two missing ones its captain's.
  EXPECT_EQ(m_Match.mFinalScore[1], 3);
  EXPECT_EQ(m_Teams[1].m_nScore, 3);
  // One goal tracked in play and two added by the forfeit make three.
  EXPECT_EQ(Stats().mCurrentPlayerStats[1][0].mNumGoalsFor, 3);
  // Compiled at once, and once only.
  Stats().TrackWinner(0);
  EXPECT_EQ(Entry(X)->mPlayerTotalStats.mNumGoalsFor, 4);
  // A second compilation would make this 2.
  EXPECT_EQ(Entry(X)->mNumWins, 1);
#else
  Stats().TrackStat(STATS_WIN, 1, 0, GAMEINFO_FORFEIT_SCORE, 1, 0);
  // Until the compilation the home score holds the forfeit marker; afterwards it reads 0, which is
  // checked below for both programs.
  EXPECT_EQ(m_Match.mFinalScore[0], GAMEINFO_FORFEIT_SCORE);
  EXPECT_EQ(m_Match.mFinalScore[1], 1);
  Stats().CompileEndOfGameStats();
  // The goal tracked in play and the one given by the forfeit.
  EXPECT_EQ(Entry(X)->mPlayerTotalStats.mNumGoalsFor, 2);
  EXPECT_EQ(Entry(X)->mNumWins, 1);
  EXPECT_EQ(Entry(X)->mNumPoints, 3);
#endif
  EXPECT_EQ(m_Match.mFinalScore[0], 0);
  const TeamStats* w = Entry(W);
  // The forfeiting side still gets the game and the loss, only its play statistics are left out.
  EXPECT_EQ(w->mPlayerTotalStats.mNumGamesPlayed, 1);
  EXPECT_EQ(w->mNumLosses, 1);
  EXPECT_EQ(w->mNumPoints, 0);
  EXPECT_EQ(w->mPlayerTotalStats.mNumShotsOnGoal, 0) << "the forfeiting side's numbers are not added";
  EXPECT_EQ(w->mPlayerTotalStats.mNumGoalsAgainst, 0);
  EXPECT_EQ(Info().mUserInfo.mNumGamesPlayed, 1) << "the user's game counts for the milestone";
}

TEST_F(CupResultTest, TheCompilationAddsEveryCounterButGamesAndTheControllers) {
  StartLeague(GM_FLOWER_CUP, {W, X, Y, Z, TEAM_GRUMBO, TEAM_POKKO});
  BindUserMatch(TEAM_POKKO);
  Stats().mCurrentTeamStats[1].mPlayerTotalStats.mNumPassesMade = 7;
  Stats().mCurrentTeamStats[1].mPlayerTotalStats.mBallPossessionTime = 1234;
  Stats().mCurrentTeamStats[1].mPlayerTotalStats.mNumButtonPresses = 55;
  // This 9 must not be added: the entry counts one game for each compilation, so two of them give
  // 2 and not 18.
  Stats().mCurrentTeamStats[1].mPlayerTotalStats.mNumGamesPlayed = 9;
  Stats().mCurrentUserStats[2].mNumSteals = 4;
  Stats().CompileEndOfGameStats();
  // The current statistics are not cleared between the two calls, so the counters arrive twice: 7
  // passes become 14 and 1234 of possession time becomes 2468.
  Stats().CompileEndOfGameStats();
  const TeamStats* p = Entry(TEAM_POKKO);
  EXPECT_EQ(p->mPlayerTotalStats.mNumPassesMade, 14);
  EXPECT_EQ(p->mPlayerTotalStats.mBallPossessionTime, 2468u);
  EXPECT_EQ(p->mPlayerTotalStats.mNumButtonPresses, 110u);
  EXPECT_EQ(p->mPlayerTotalStats.mNumGamesPlayed, 2);
  EXPECT_EQ(Info().mUserStats[2].mNumSteals, 8);
  // The type is a tag and not a counter, so it has to come through both additions unchanged.
  EXPECT_EQ(Info().mUserStats[2].mType, PlayerStats::TYPE_USER);
}

// ---- what a match must achieve ------------------------------------------------------------------

TEST_F(CupResultTest, TheLastRoundsRequirementFollowsThePoints) {
  struct Case {
    int user, leader, opponent;
    eUserGameResult want;
  };
  // The leader is Y; the opponent X.
  const Case cases[] = {
      {6, 6, 3, RESULT_CUP_WIN},      {4, 6, 4, RESULT_USER_OT_WINS}, {3, 6, 6, RESULT_USER_WINS},
      {0, 6, 0, RESULT_USER_LOSES},   {5, 6, 2, RESULT_USER_OT_LOSES},
  };
  // A win is worth 3, an overtime loss 1, the leader's 6 is taken as it stands and drawing level
  // is enough. From 5 an overtime loss reaches 6; from 4 any win gives 7; from 0 even a win gives
  // only 3. From 3 a win gives 6, but the opponent on 6 would get 7 from an overtime loss, so it
  // must come in regulation.
  for (const Case& c : cases) {
    // The order changes here: the case lists the leader before the opponent, while the helper
    // takes X, the opponent, before Y, the leader.
    LastMushroomRound(c.user, c.opponent, c.leader, 0);
    Info().OnPreCupGameState();
    EXPECT_EQ(Info().mCupMatchRequirement, c.want) << c.user << "/" << c.leader << "/" << c.opponent;
    // This holds for the last round as such, also in the case where the user can no longer win the
    // cup.
    EXPECT_EQ(Info().IsPossibleCupMatch(), true);
  }
  // The same points as the first case, which gave RESULT_CUP_WIN, so only the earlier round can
  // change the answer.
  LastMushroomRound(6, 3, 6, 0);
  Info().mCurrentCup->mRoundNumber = 1;
  Info().OnPreCupGameState();
  EXPECT_EQ(Info().mCupMatchRequirement, RESULT_INVALID) << "an earlier round decides nothing";
  EXPECT_FALSE(Info().IsPossibleCupMatch());
}

TEST_F(CupResultTest, OnlyTheGorathGamesThatEndTheCupCanDecideIt) {
  struct Case {
    eGameModes mode;
    short round;
    bool superTeam;
    eUserGameResult want;
  };
  const Case cases[] = {
      {GM_GORATH_CUP, GAMEINFO_ROUND_SUPER_TEAM, false, RESULT_USER_OT_WINS},
      {GM_GORATH_CUP, GAMEINFO_ROUND_FINAL, false, RESULT_INVALID},
      {GM_GORATH_CUP, GAMEINFO_ROUND_FINAL, true, RESULT_USER_OT_WINS},
      {GM_SUPER_GORATH_CUP, GAMEINFO_ROUND_FINAL, false, RESULT_USER_OT_WINS},
      {GM_GORATH_CUP, 6, false, RESULT_INVALID},
      {GM_SUPER_GORATH_CUP, GAMEINFO_ROUND_SEMI_FINAL, false, RESULT_INVALID},
  };
  for (const Case& c : cases) {
    GameInfoManager::DestroyInstance();
    GameInfoManager::CreateInstance();
    // The trophy decides which game ends the Gorath cup. Without it the super-team game still
    // follows the final, so the final settles nothing; with it the final is the last game.
    if (c.superTeam) Info().SetTrophy(TROPHY_GORATH_CUP);
    Info().SetMode(c.mode);
    Info().mCurrentCup->mRoundNumber = c.round;
    Info().OnPreCupGameState();
    EXPECT_EQ(Info().mCupMatchRequirement, c.want) << c.mode << " " << c.round;
  }
}

TEST_F(CupResultTest, TheCupIsAwardedByTheRequirement) {
  struct Case {
    eUserGameResult requirement;
    bool userWins, overtime;
    bool awarded;
  };
  // An overtime loss meets RESULT_USER_OT_LOSES but a regulation loss does not, and an overtime
  // win is too little for RESULT_USER_WINS. RESULT_CUP_WIN holds even after a defeat, while
  // RESULT_USER_LOSES gives no cup even after a win.
  const Case cases[] = {
      {RESULT_USER_OT_LOSES, false, true, true}, {RESULT_USER_OT_LOSES, false, false, false},
      {RESULT_USER_WINS, true, true, false},     {RESULT_USER_WINS, true, false, true},
      {RESULT_CUP_WIN, false, false, true},      {RESULT_USER_OT_WINS, true, true, true},
      {RESULT_USER_LOSES, true, false, false},
  };
  for (const Case& c : cases) {
    LastMushroomRound(0, 0, 0, 0);
    // Written over directly, so the award depends on the requirement and the match result and not
    // on the points.
    Info().mCupMatchRequirement = c.requirement;
    if (c.userWins)
      EndMatch(2, 1, c.overtime);
    else
      EndMatch(1, 2, c.overtime);
    EXPECT_EQ(Info().HasTrophy(TROPHY_MUSHROOM_CUP), c.awarded) << c.requirement;
    // The tracker outlives the stores of this loop, so a false after an awarded case also shows
    // that the flag is reset for the next match.
    EXPECT_EQ(Stats().mIsUserCupWinner, c.awarded) << c.requirement;
    EXPECT_EQ(Info().GetResultsOfLastUserGame() == RESULT_CUP_WIN, c.awarded) << c.requirement;
    // The profile is new in each case, so one award takes the count from 0 to 1.
    EXPECT_EQ(Info().mUserInfo.mTrophies[0], c.awarded ? 1 : 0);
  }
}

TEST_F(CupResultTest, ATournamentKnockoutIsWonOnlyInItsFinal) {
  Info().mCustomTournamentInfo.m_tournMode = TM_KNOCKOUT;
  Info().mCustomTournamentInfo.m_numTeams = 4;
  // The kind and the number of teams must be set before the cup is constructed, and the cup must
  // exist before its mode is selected and mCurrentCup is used.
  Info().mCustomTournamentInfo.ConstructCup();
  Info().SetMode(GM_TOURNAMENT);
  Info().SetUserSelectedCupTeam(W);
  // Four teams start a knockout in the semi-final, so that round is entered before the schedule is
  // laid out.
  Info().mCurrentCup->mRoundNumber = GAMEINFO_ROUND_SEMI_FINAL;
  eTeamID lineup[4] = {W, X, Y, Z};
  eSidekickID sidekicks[4] = {SK_NIBBET, SK_NIBBET, SK_NIBBET, SK_NIBBET};
  Info().SetupTournamentKnockout(lineup, sidekicks);
  BindUserMatch(X);
  EndMatch(1, 0);
  // The cup goes on after a won semi-final, so there is no cup result yet.
  EXPECT_EQ(Info().GetResultsOfLastUserGame(), RESULT_INVALID);
  Info().mCurrentCup->mRoundNumber = GAMEINFO_ROUND_FINAL;
  BindUserMatch(Y);
  EndMatch(1, 0);
  EXPECT_EQ(Info().GetResultsOfLastUserGame(), RESULT_CUP_WIN);
  // The results are numbered from the semi-final as 0, which makes the final 1; the value 0 stands
  // for a win, as in the league.
  EXPECT_EQ(*Info().mCurrentCup->GetRoundResults(1), 0);
}

// ---- after a cup match --------------------------------------------------------------------------

TEST_F(CupResultTest, ThirdInTheMushroomCupOpensTheFlowerCupFourthDoesNot) {
  for (int place : {3, 4}) {
    // The user's points put it third or fourth.
    const int user = place == 3 ? 4 : 1;
    // The others hold 9, 6 and 3, so 4 points are third and 1 point is fourth.
    LastMushroomRound(user, 9, 6, 3);
    Info().OnPreCupGameState();
    // No match is ended in between, so the points given above place the user. Leaving the last
    // round finishes the cup for both places; only the unlock differs.
    Info().OnPostCupGameState();
    EXPECT_EQ(Info().mUserInfo.mIsFlowerCupUnlocked, place == 3) << place;
    EXPECT_EQ(Info().GetCurrentRoundNumber(), GAMEINFO_ROUND_FINISHED);
    // The whole word is compared, so an unlock of anything besides the Flower cup would fail too.
    EXPECT_EQ(Info().mUnlockedTriggers, place == 3 ? UNLOCK_FLOWER_CUP : 0u) << place;
  }
}

TEST_F(CupResultTest, TheMilestoneScenesComeFirstThenTheStandingsWithTheSaveOnTop) {
  RecordedScenes scenes;
  // The store shows its screens through this pointer. The recorder is a local object, so the
  // pointer is cleared again at the end of the test, before the object goes.
  GameSceneManager::s_pInstance = &scenes;
  LastMushroomRound(0, 0, 0, 0);
  // Round 1 leaves a round to play, so the standings follow the match and not the end of the cup.
  Info().mCurrentCup->mRoundNumber = 1;
  Info().OnPreCupGameState();
  Info().mUserInfo.mNumGoalsScored = 299;   // the Sniper trophy goes up a level
  Info().mUserInfo.mNumHits = 1999;          // and so does the Paramedic one
  Info().OnPostCupGameState();
  ASSERT_EQ(scenes.GetTopScene(), SCENE_MILESTONE_TROPHY);
  const auto* sniper = static_cast<MilestoneTrophyScene*>(scenes.GetTopHandler());
  EXPECT_EQ(sniper->mTrophy, TROPHY_SNIPER_CUP);
  EXPECT_EQ(sniper->mButtonState, 1);
  EXPECT_TRUE(sniper->mIsNew);
  EXPECT_EQ(scenes.mCurrentStackDepth, 1u);
  // Each milestone scene asks again when it closes.
  Info().DetermineNextCupScreen();
  EXPECT_EQ(static_cast<MilestoneTrophyScene*>(scenes.GetTopHandler())->mTrophy, TROPHY_PARAMEDIC_CUP);
  Info().DetermineNextCupScreen();
  // The two milestone scenes lie at 0 and 1 and the standings at 2 in both programs. Only the
  // development program has a further level, the save.
  EXPECT_EQ(scenes.m_sceneStack[2], SCENE_CUP_STANDINGS_ANIM);
#if TZ_RELEASE
  // The release hub pushes its save itself, once its captain picture is in.
  ASSERT_EQ(scenes.GetTopScene(), SCENE_CUP_STANDINGS_ANIM);
  // Here the request to save is a flag on the hub and not a scene on the stack.
  EXPECT_TRUE(static_cast<CupHubScene*>(scenes.GetTopHandler())->mDoAutoSave);
#else
  ASSERT_EQ(scenes.GetTopScene(), SCENE_SAVE);
  EXPECT_TRUE(static_cast<SaveLoadScene*>(scenes.GetTopHandler())->mIsAutoSaving);
#endif
  EXPECT_FALSE(Info().mDisplayTrophy[0]) << "the cup goes on";

  // The super-team scene gets no save over it; without card access no save comes.
  scenes.PopEntireStack();
  Info().SetMode(GM_GORATH_CUP);
  Info().mCurrentCup->mRoundNumber = GAMEINFO_ROUND_SUPER_TEAM;
  Info().DetermineNextCupScreen();
  EXPECT_EQ(scenes.GetTopScene(), SCENE_CUP_SUPER_TEAM);
  scenes.PopEntireStack();
  Info().SetMode(GM_SUPER_FLOWER_CUP);
  // The option is global and TearDown does not restore it, so it is set back right after the one
  // call that should see it.
  Config::Global().Set("DisableMemCard", true);
  Info().DetermineNextCupScreen();
  Config::Global().Set("DisableMemCard", false);
  EXPECT_EQ(scenes.GetTopScene(), SCENE_SUPER_CUP_STANDINGS_ANIM);
  GameSceneManager::s_pInstance = nullptr;
}

// ---- the end of a cup -----------------------------------------------------------------------------

TEST_F(CupResultTest, AFinishedCupIsDatedIntoItsHistory) {
  // W's 6 points stand behind X's 9, which makes the user second.
  LastMushroomRound(6, 9, 3, 0);
  Info().mMushroomCupSeries.mTeamStats[0].mNumWins = 2;
  Info().mMushroomCupSeries.mTeamStats[0].mNumLosses = 1;
  Info().mMushroomCupSeries.mTeamStats[0].mNumOTLosses = 1;
  Info().mCurrentCup->mRoundNumber = GAMEINFO_ROUND_FINISHED;
  // Asking for the next screen of a finished cup also writes the run into the history; all that is
  // read below comes from this one call.
  Info().DetermineNextCupScreen();
  const Spoil& spoil = Info().mUserInfo.mSpoils[0];
  ASSERT_EQ(spoil.mNumRecords, 1);
  const CupRecord& record = spoil.mCupHistory[0];
  // Places count from 0, so second is 1.
  EXPECT_EQ(record.mPlace, 1);
  EXPECT_EQ(record.mTeam, W);
  OSCalendarTime now;
  // The clock is fixed by the fixture, so converting the same ticks must give the stamped date.
  OSTicksToCalendarTime(kClock, &now);
  EXPECT_EQ(record.mDate.year, now.year);
  EXPECT_EQ(record.mDate.yday, now.yday);
  EXPECT_EQ(record.mDate.min, now.min);
  EXPECT_EQ(spoil.mNumWins, 2);
  // The history has no separate overtime count: one regulation loss and one overtime loss make 2.
  EXPECT_EQ(spoil.mNumLosses, 2);
  EXPECT_EQ(spoil.mCurrentChamp, X);
  EXPECT_TRUE(spoil.mIsCPUChamp);
  // X finished first, so the champion is the computer's and the user's cup wins do not rise.
  EXPECT_EQ(spoil.mNumCupWins, 0);
  EXPECT_TRUE(Info().mDisplayTrophy[0]);
}

TEST_F(CupResultTest, AnEleventhRunDropsTheOldestAndTheCountersStopAt999) {
  LastMushroomRound(9, 0, 0, 0);
  Info().mMushroomCupSeries.mTeamStats[0].mNumWins = 3;
  Info().mCurrentCup->mRoundNumber = GAMEINFO_ROUND_FINISHED;
  Spoil& spoil = Info().mUserInfo.mSpoils[0];
  // The 3 wins of a run would take 998 to 1001, past the limit in a single step, while the cup
  // wins begin at the limit already.
  spoil.mNumWins = 998;
  spoil.mNumCupWins = 999;
  // The runs are a minute apart, so the minute tells the records apart. Newest comes first: run 10
  // ends at index 0, run 1 at index 9, and run 0 is dropped.
  for (int run = 0; run < 11; ++run) {
    OSSetFixedTime(true, kClock + OSTime(run) * 60 * OS_TIMER_CLOCK);
    Info().TimeStampCupEnd();
  }
  EXPECT_EQ(spoil.mNumRecords, SPOIL_MAX_RECORDS);
  OSCalendarTime newest, oldest;
  OSTicksToCalendarTime(kClock + OSTime(10) * 60 * OS_TIMER_CLOCK, &newest);
  OSTicksToCalendarTime(kClock + OSTime(1) * 60 * OS_TIMER_CLOCK, &oldest);
  EXPECT_EQ(spoil.mCupHistory[0].mDate.min, newest.min);
  EXPECT_EQ(spoil.mCupHistory[9].mDate.min, oldest.min) << "the first run fell off";
  EXPECT_EQ(spoil.mNumWins, SPOIL_MAX_COUNT);
  EXPECT_EQ(spoil.mNumCupWins, SPOIL_MAX_COUNT);
  EXPECT_FALSE(spoil.mIsCPUChamp);
  EXPECT_EQ(spoil.mCupHistory[0].mPlace, 0);
}

TEST_F(CupResultTest, AGorathCupWonInTheSuperTeamGameIsFirstAndALostFinalIsKnockedOut) {
  // The user's team is the first of the lineup, here TEAM_GRUMBO. Eight teams play seven league
  // rounds, 0 to 6.
  StartLeague(GM_GORATH_CUP, {TEAM_GRUMBO, W, X, Y, Z, TEAM_POKKO, TEAM_SKELVIN, TEAM_QUERRA});
  Info().mCurrentCup->mRoundNumber = 6;
  // 20 points put the user at the top before the league's last round is left; that step reads the
  // standings and sets the playoff result checked next.
  Entry(TEAM_GRUMBO)->mNumPoints = 20;
  Info().IncreaseRoundNumber();
  ASSERT_EQ(Info().GetResultsOfLastUserGame(), RESULT_USER_PLAYOFF_QUALIFIES);
  // A super-team game won.
  Info().mCurrentCup->mRoundNumber = GAMEINFO_ROUND_SUPER_TEAM;
  // The schedule's own record is bound here instead of m_Match, so the changed score further down
  // is the one the store finds.
  BasicGameInfo* game = Info().GetMatchupInfo(GAMEINFO_ROUND_SUPER_TEAM, 0);
  game->mTeamIndex[0] = TEAM_DERIVEV;
  // The user is the away side in this game, so the 1 to 2 below is a win.
  game->mTeamIndex[1] = TEAM_GRUMBO;
  Info().mGameInfo[GM_GORATH_CUP] = game;
  Stats().SetBasicGameInfoPointer(game, true);
  // Has to run before the match ends, because the award follows the requirement it sets.
  Info().OnPreCupGameState();
  EndMatch(1, 2);
  EXPECT_EQ(Info().GetResultsOfLastUserGame(), RESULT_CUP_WIN);
  EXPECT_TRUE(Info().HasTrophy(TROPHY_GORATH_CUP));
  Info().OnPostCupGameState();
  ASSERT_EQ(Info().GetCurrentRoundNumber(), GAMEINFO_ROUND_FINISHED);
  // The Gorath cup's history lies at its mode value less one.
  const Spoil& spoil = Info().mUserInfo.mSpoils[GM_GORATH_CUP - 1];
  EXPECT_EQ(spoil.mCupHistory[0].mPlace, 0);
  EXPECT_EQ(spoil.mCurrentChamp, TEAM_GRUMBO);
  EXPECT_EQ(spoil.mNumCupWins, 1);

  // A final lost.
  Info().SetResultsOfLastUserGame(RESULT_USER_PLAYOFF_QUALIFIES);
  // With 3 to 2 the same record becomes a defeat for the user, and the winner found is the other
  // team.
  game->mFinalScore[0] = 3;
  EXPECT_EQ(Info().DetermineUserPlacement(nullptr), CUP_PLACE_KNOCKED_OUT);
  EXPECT_EQ(Info().FindWinningTeam(), TEAM_DERIVEV);
  // A user who did not qualify is placed by the league table, where the 20 points are still first.
  Info().SetResultsOfLastUserGame(RESULT_USER_DOES_NOT_PLAYOFF_QUALIFY);
  EXPECT_EQ(Info().DetermineUserPlacement(nullptr), 0) << "the league's first";
}

// ---- simulated matches -----------------------------------------------------------------------------

TEST_F(CupResultTest, TheSameSeedWordGivesTheSameResults) {
  auto run = [this](u32 seed) {
    // The word is set at the start of a run and the league is then set up again, so a repeated run
    // begins from the same state.
    tzDefaultSeed = seed;
    StartLeague(GM_STAR_CUP, {W, X, Y, Z, TEAM_GRUMBO, TEAM_POKKO, TEAM_SKELVIN, TEAM_QUERRA});
    std::vector<int> scores;
    // Eight teams give seven rounds of four games; with two scores a game a run yields 56 numbers.
    // The user's own games are left out of the simulation and stay at 0 to 0.
    for (int r = 0; r < 7; ++r) {
      Stats().SimulateRemainingGames();
      for (int g = 0; g < 4; ++g) {
        scores.push_back(Info().GetMatchupInfo(r, g)->mFinalScore[0]);
        scores.push_back(Info().GetMatchupInfo(r, g)->mFinalScore[1]);
      }
      Info().IncreaseRoundNumber();
    }
    return scores;
  };
  const std::vector<int> first = run(77);
  EXPECT_EQ(run(77), first);
  // Without this, a simulation that ignored the word would pass as well.
  EXPECT_NE(run(78), first);
}

TEST_F(CupResultTest, ALevelSimulatedMatchEndsWithOneOvertimeGoal) {
  // Seed words whose fifteen regulation draws bring no goal.
  int found = 0;
  // Takes the first six suitable words; the upper bound ends the search if there are too few, and
  // the count after the loop then fails.
  for (u32 seed = 1; found < 6 && seed < 2000000; ++seed) {
    // The draws are tried on a copy, so the word itself is still unused when the simulation gets
    // it. A draw under 40 out of 100 is a goal.
    u32 probe = seed;
    bool goal = false;
    for (int d = 0; d < 15 && !goal; ++d) goal = tzRandom(100, &probe) < 40;
    if (goal) continue;
    ++found;
    BasicGameInfo game;
    Info().SetMode(GM_FRIENDLY);
    Stats().SetBasicGameInfoPointer(&game, true);
    // Set last, directly before the simulation, so the draws counted below begin exactly at this
    // word.
    tzDefaultSeed = seed;
    Stats().SimulateGame();
    EXPECT_EQ(game.mFinalScore[0] + game.mFinalScore[1], 1) << seed;
    const int winner = game.mFinalScore[0] == 1 ? 0 : 1;
    EXPECT_EQ(Stats().mCurrentTeamStats[winner].mNumWins, 1);
    EXPECT_EQ(Stats().mCurrentTeamStats[1 - winner].mNumOTLosses, 1);
    EXPECT_EQ(Stats().mCurrentTeamStats[winner].mPlayerTotalStats.mNumGoalsFor, 1);
    EXPECT_EQ(Stats().mCurrentPlayerStats[winner][0].mNumGoalsFor, 1) << "the captain's goal";
    // Fifteen regulation draws without a goal and one more for overtime. They are repeated on a
    // copy, and both words must end equal; an extra or missing draw would shift the results that
    // follow.
    EXPECT_EQ(tzDefaultSeed, [seed] {
      u32 s = seed;
      for (int d = 0; d < 16; ++d) tzRandom(100, &s);
      return s;
    }()) << "sixteen draws";
  }
  EXPECT_EQ(found, 6);
}

TEST_F(CupResultTest, TheRoundsSimulationSparesTheUsersGameAndTheSuperTeamGame) {
  StartLeague(GM_MUSHROOM_CUP, {W, X, Y, Z});
  Stats().SimulateRemainingGames();
  // In round 0 the first game is the user's, W against X, and the second is Y against Z.
  const BasicGameInfo* mine = Info().GetMatchupInfo(0, 0);
  const BasicGameInfo* other = Info().GetMatchupInfo(0, 1);
  EXPECT_EQ(mine->mFinalScore[0] + mine->mFinalScore[1], 0);
  // A simulated match does not end level, so different scores show that it was played.
  EXPECT_NE(other->mFinalScore[0], other->mFinalScore[1]);
  EXPECT_EQ(Entry(W)->mPlayerTotalStats.mNumGamesPlayed, 0);
  EXPECT_EQ(Entry(Y)->mPlayerTotalStats.mNumGamesPlayed, 1);
  // Round 1: Z-X, then Y-W with the user away.
  Info().IncreaseRoundNumber();
  Stats().SimulateRemainingGames();
  const BasicGameInfo* away = Info().GetMatchupInfo(1, 1);
  ASSERT_EQ(away->mTeamIndex[1], W);
  EXPECT_EQ(away->mFinalScore[0] + away->mFinalScore[1], 0);
  EXPECT_EQ(Entry(W)->mPlayerTotalStats.mNumGamesPlayed, 0);
  // X missed round 0 because its opponent was the user, so its one game is the one against Z.
  EXPECT_EQ(Entry(X)->mPlayerTotalStats.mNumGamesPlayed, 1);

  Info().SetMode(GM_GORATH_CUP);
  Info().mCurrentCup->mRoundNumber = GAMEINFO_ROUND_SUPER_TEAM;
  const u32 seed = tzDefaultSeed;
  Stats().SimulateRemainingGames();
  EXPECT_EQ(tzDefaultSeed, seed) << "nothing drawn in the super-team game";
}

// ---- the simulation table ------------------------------------------------------------------------------

TEST_F(CupResultTest, TheTableIsReadFromTheLinesOfTheSkillAndLength) {
  // A reference to the tracker's own table, so assigning a new Simulator to it clears the table in
  // place.
  Simulator& table = *Stats().m_pSimulator;
  std::string text = "# the table\n";
  text += "1 120 Average,4.5,1.2\n";
  // The fields hold their own positions, so the value read names the column: 16 for perfect passes
  // is the sixteenth field.
  text += "2 300 Average,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\n";
  text += "2 300 StdDev,0.5\n";
  text += "3 120 StdDev,9.25\n";
  // The host folder holds its files under their lower-case names.
  m_Host.Write("simmerstats.ini", text);
  struct Case {
    eSkillLevel level;
    s32 time;
    ePlayerStats stat;
    bool deviation;
    float want;
  };
  // A line's key is the skill, the length and the word for mean or deviation; 1 is read for
  // ROOKIE, 2 for PROFESSIONAL and 3 for TRAINING. Lengths not listed use a longer line: 90 takes
  // the one for 120, and 200 the one for 300.
  const Case cases[] = {
      {ROOKIE, 120, STATS_SHOTS_ON_GOAL, false, 4.5f},
      {ROOKIE, 90, STATS_GOALS_FOR, false, 1.2f},
      {PROFESSIONAL, 300, STATS_PERFECT_PASSES, false, 16.0f},
      {PROFESSIONAL, 200, STATS_POSSESION_TIME, false, 11.0f},
      {PROFESSIONAL, 300, STATS_SHOTS_ON_GOAL, true, 0.5f},
      {TRAINING, 120, STATS_SHOTS_ON_GOAL, true, 9.25f},
  };
  // Makes the store answer with the match's own options, the ones changed by the loop.
  Info().mUseCurGameSettings = true;
  for (const Case& c : cases) {
    // Cleared so that a value left by the case before cannot satisfy this one.
    table = Simulator();
    Info().mCurGameGameplayOptions.SkillLevel = c.level;
    Info().mCurGameGameplayOptions.GameTime = c.time;
    table.InitializeStats();
    const StatsPair& e = table.mStatistics[c.stat];
    EXPECT_FLOAT_EQ(c.deviation ? e.mStandardDeviation : e.mMean, c.want) << c.level << " " << c.time;
  }
  // The rookie line sets shots and goals alone.
  table = Simulator();
  Info().mCurGameGameplayOptions.SkillLevel = ROOKIE;
  Info().mCurGameGameplayOptions.GameTime = 120;
  table.InitializeStats();
  for (int s = 0; s < NUM_STATS; ++s)
    if (s != STATS_SHOTS_ON_GOAL && s != STATS_GOALS_FOR) {
      EXPECT_EQ(table.mStatistics[s].mMean, 0.0f) << s;
    }
  EXPECT_EQ(table.mStatistics[STATS_GOALS_AGAINST].mMean, 0.0f);
  // Without the file, or without its lines, the table stays.
  Info().mCurGameGameplayOptions.SkillLevel = SUPERSTAR;
  // The file has no line for this skill, so the 4.5 read for ROOKIE must remain.
  table.InitializeStats();
  EXPECT_FLOAT_EQ(table.mStatistics[STATS_SHOTS_ON_GOAL].mMean, 4.5f);
  std::filesystem::remove(m_Host / "simmerstats.ini");
  Info().mCurGameGameplayOptions.SkillLevel = ROOKIE;
  // 8.0 is not in the file, where this field is 4.5, so the value also tells whether the table was
  // read again.
  table.mStatistics[STATS_SHOTS_ON_GOAL].mMean = 8.0f;
  table.InitializeStats();
  EXPECT_FLOAT_EQ(table.mStatistics[STATS_SHOTS_ON_GOAL].mMean, 8.0f);
}

TEST_F(CupResultTest, ALineLongerThanTheReaderTakesIsReadInPieces) {
  Simulator table;
  // The key's line is cut after 255 characters: its fields beyond stay unread,
  // and the rest of it is no line of the key.
  std::string line = "1 120 Average,7";
  while (line.size() < 250) line += ",0000";
  line += ",5\n";
  // The buffer and both keys are passed directly, so neither a file nor the store's options play a
  // part.
  table.ReadStats(line.data(), line.size(), "1 120 Average", "1 120 StdDev");
  EXPECT_FLOAT_EQ(table.mStatistics[STATS_SHOTS_ON_GOAL].mMean, 7.0f);
  // The key follows 300 other characters. A cut after 255 leaves 45 of them in front of it, so
  // neither piece begins with the key.
  std::string text = std::string(300, 'x') + "1 120 StdDev,3\n";
  table.ReadStats(text.data(), text.size(), "1 120 Average", "1 120 StdDev");
  EXPECT_FLOAT_EQ(table.mStatistics[STATS_SHOTS_ON_GOAL].mStandardDeviation, 0.0f)
      << "the key stood past the line's start";
}

// ---- the statistics files ----------------------------------------------------------------------------------

#if !TZ_RELEASE
TEST_F(CupResultTest, TheFirstStatisticsDumpWritesTheHeaderAndEachALine) {
  Info().SetMode(GM_FRIENDLY);
  Stats().SetBasicGameInfoPointer(Info().mGameInfo[GM_FRIENDLY], true);
  Info().SetPlayingSide(0, 1);
  Stats().mCurrentTeamStats[1].mPlayerTotalStats.mBallPossessionTime = 4567;
  Stats().mCurrentTeamStats[1].mPlayerTotalStats.mNumGoalsFor = 2;
  Stats().WriteStats(120.0f, -1.0f, nullptr);
  const std::string once = m_Host.Read("statsfile.csv");
  ASSERT_FALSE(once.empty());
  // Searching backwards from position 0 can match only at the start, so this tests how the text
  // begins.
  EXPECT_EQ(once.rfind("H Captain, H Sidekick, A Captain, A Sidekick, Stadium, Game Time, Actual Time, H Num Players, ",
                       0),
            0u);
  EXPECT_NE(once.find("A Goals One Timers, \n"), std::string::npos);
  Stats().WriteStats(120.0f, 95.5f, nullptr);
  const std::string twice = m_Host.Read("statsfile.csv");
  ASSERT_GT(twice.size(), once.size());
  // The second dump is appended, so cutting off the length of the first leaves just the new line,
  // which must not repeat the header.
  const std::string second = twice.substr(once.size());
  EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 1);
  EXPECT_EQ(second.find("H Captain"), std::string::npos);
  // Each side: 1 + 7 + 8 fields; the away side's possession time in seconds.
  EXPECT_EQ(std::count(second.begin(), second.end(), ','), 7 + 15 + 1 + 15);
  EXPECT_NE(second.find(",1,"), std::string::npos);
  // 4567 is written as 45: divided by a hundred, the fraction dropped.
  EXPECT_NE(second.find(",45,"), std::string::npos);
  Stats().WriteCurrentlyPlaying();
  const std::string lineup = m_Host.Read("currently_playing.txt");
  EXPECT_EQ(lineup.rfind("Home: ", 0), 0u);
  EXPECT_NE(lineup.find("\nStadium: "), std::string::npos);
}
#endif

}  // namespace
