// The match's course and its update: the kick-off reset, the goal check and
// its credit, the end of time and overtime, the presentation's kick-offs, the
// cut scene's winner, the thought budget and the update order.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "global/src/audio/CrowdMood.h"
#include "global/src/audio/audio.h"
#include "global/src/camera/matrixeffectcam.h"
#include "global/src/render/presentation.h"
#include "tests/global/ai/match_test.h"

namespace matchcoretest {

// ---- kick-off, goals, the end of time ----------------------------------------------------------

TEST_F(MatchTest, AKickOffGivesEightThenNineAfterTwoSecondsThenPlay) {
  // The first argument marks a rematch. The second goes straight to the kick-off; with false the
  // game stays in GS_PRE_GAME until the presentation moves it on.
  g_pGame->BeginGame(false, true);
  std::vector<u32> raised = Dispatch();
  EXPECT_TRUE(Has(raised, GE_KICKOFF));
  EXPECT_EQ(g_pGame->m_eGameState, GS_KICKOFF);
  EXPECT_EQ(m_Ball->GetOwner(), m_Fielders[0][0]) << "the home captain kicks off first";
  EXPECT_EQ(m_Fielders[0][0]->m_eActionState, ACTION_RUNNING_WB);
  // Each captain is recorded as his team's toucher, although only the home captain holds the ball.
  EXPECT_EQ(g_pGame->m_pTeamTouch[0], m_Fielders[0][0]);
  EXPECT_EQ(g_pGame->m_pTeamTouch[1], m_Fielders[1][0]);
  // The two stretches add up to 2.02 s, so the reset event has to fall between 1.9 s and 2.02 s.
  Play(1.9f);
  EXPECT_FALSE(Has(Dispatch(), GE_POST_RESET));
  Play(0.12f);
  raised = Dispatch();
  EXPECT_TRUE(Has(raised, GE_POST_RESET));
  EXPECT_TRUE(Has(raised, GE_FIELDER_TIMED_ACTION));
  EXPECT_EQ(g_pGame->m_eGameState, GS_GAMEPLAY);
  EXPECT_TRUE(ClockRunning());
}

TEST_F(MatchTest, ABeginningResetsTheMatchAudioForANewGameOrKeepsItsFlagsForARematch) {
  struct Case {
    bool rematch;
    bool starting;   // the first whistle of the match resets the emitters
    f32 chantDelay;
  };
  for (const Case c : {Case{false, true, 0.0f}, Case{true, false, 5.0f}}) {
    // Each value is set to the opposite of what a new game should leave, so a flag that merely
    // kept its old value cannot pass for a reset. For a rematch the same values must survive: the
    // chant delay stays 5.0 and the home goal flag stays set. The crowd's mood is reset in both
    // cases.
    Audio::gbStartingGame = false;
    Audio::g_bHomeTeamHasJustScored = true;
    Audio::gChantDelayTimer = 5.0f;
    CrowdMood::g_CrowdState.CurrentMood = CrowdMood::CM_Negative;
    CrowdMood::g_CrowdState.CurrentMoodLevel = 2.0f;
    g_pGame->BeginGame(c.rematch, true);
    EXPECT_EQ(Audio::gbStartingGame, c.starting) << c.rematch;
    EXPECT_EQ(Audio::g_bHomeTeamHasJustScored, c.rematch) << c.rematch;
    EXPECT_EQ(Audio::gChantDelayTimer, c.chantDelay) << c.rematch;
    EXPECT_EQ(CrowdMood::g_CrowdState.CurrentMood, CrowdMood::CM_Neutral) << "the crowd starts neutral";
    EXPECT_EQ(CrowdMood::g_CrowdState.CurrentMoodLevel, 0.0f);
    EXPECT_TRUE(CrowdMood::g_Initd);
  }
  // The mood and audio flags are globals that outlive the fixture, so they are put back for the
  // tests that follow.
  CrowdMood::Purge();
  CrowdMood::g_Initd = false;
  Audio::gbStartingGame = true;
}

TEST_F(MatchTest, AGoalCountsOnceAndTheSideThatConcededKicksOff) {
  g_pGame->BeginGame(false, true);
  Dispatch();
  g_pGame->InitGameState(GS_GAMEPLAY);
  // The kick-off gave the ball to the home captain. Ball and player each point at the other, so
  // both ends of the link are cleared by hand.
  m_Ball->ClearOwner();
  m_Fielders[0][0]->m_pBall = nullptr;
  m_Ball->m_pLastTouch = m_Fielders[0][2];
  g_pGame->SetPotentialScorer(m_Fielders[0][2]);
  m_Ball->m_uGoalType = BALL_GOAL_TYPE_SHOT;
  BallInNet(1);
  // The first update scores and leaves play. Putting the state back to GS_GAMEPLAY removes that
  // obstacle, so only the memory that the ball is already in the net keeps the second update from
  // counting another goal.
  g_pGame->Update(kTick);
  g_pGame->m_eGameState = GS_GAMEPLAY;
  g_pGame->Update(kTick);
  EXPECT_EQ(m_Teams[0].m_nScore, 1) << "once per stay in the net";
  EXPECT_EQ(g_pGame->m_nLastTeamToScore, 0);
  EXPECT_EQ(m_Ball->m_uGoalType, BALL_GOAL_TYPE_NEUTRAL);
  ASSERT_NE(g_pGame->m_pGoalEffectCam, nullptr);
  EXPECT_TRUE(cCameraManager::HasCamera(g_pGame->m_pGoalEffectCam));
  std::vector<u32> raised = Dispatch();
  EXPECT_TRUE(Has(raised, GE_GOAL_SCORED));
  // The kick-off frees the goal's camera, and the away captain has the ball.
  m_Ball->m_pPhysicsBall->mbIsInsideNet = false;
  // The ball was taken out of the net first. The kick-off then clears m_bBallInNet, without which
  // the next goal would not count.
  g_pGame->InitGameState(GS_KICKOFF);
  EXPECT_EQ(g_pGame->m_pGoalEffectCam, nullptr);
  EXPECT_EQ(cCameraManager::GetCamera<MatrixEffectCam>(eCameraType_MatrixEffect), nullptr);
  EXPECT_EQ(m_Ball->GetOwner(), m_Fielders[1][0]);
  EXPECT_FALSE(g_pGame->m_bBallInNet);
}

// The scoring side is the one opposite the net: a ball in net 1 counts for side 0. The scorer, the
// last touch and the shot's type decide only how the goal is reported and how much it is worth.
TEST_F(MatchTest, TheGoalTypesDecideTheCreditAndTheCount) {
  struct Case {
    const char* what;
    int net;
    cPlayer* holder;       // a keeper carrying the ball in, or none
    cPlayer* lastTouch;
    cPlayer* scorer;
    u32 type;
    int scoringSide;
    u32 reportedType;
    int goals;
  };
  cFielder* home = m_Fielders[0][1];
  cFielder* away = m_Fielders[1][1];
  // With the home keeper carrying the ball into net 0, side 1 scores. After a plain shot by his
  // own side it is reported as an own goal, but a super shot by the away side keeps its type. The
  // double super shot is the one row worth 2.
  const Case cases[] = {
      {"a shot", 1, nullptr, home, home, BALL_GOAL_TYPE_SHOT, 0, BALL_GOAL_TYPE_SHOT, 1},
      {"a double super shot", 1, nullptr, home, home, BALL_GOAL_TYPE_SUPER_SHOT_DOUBLE, 0,
       BALL_GOAL_TYPE_SUPER_SHOT_DOUBLE, 2},
      {"a keeper carries it in", 0, m_Goalies[0], m_Goalies[0], home, BALL_GOAL_TYPE_SHOT, 1,
       BALL_GOAL_TYPE_OWN_GOAL, 1},
      {"a keeper carries a super shot in", 0, m_Goalies[0], m_Goalies[0], away, BALL_GOAL_TYPE_SUPER_SHOT, 1,
       BALL_GOAL_TYPE_SUPER_SHOT, 1},
      {"deflected in by an opponent", 1, nullptr, away, home, BALL_GOAL_TYPE_SHOT, 0, BALL_GOAL_TYPE_OWN_GOAL, 1},
      {"a new toucher in the other net", 1, nullptr, m_Fielders[0][3], home, BALL_GOAL_TYPE_SHOT, 0,
       BALL_GOAL_TYPE_NEW_TOUCHER, 1},
  };
  for (const Case& c : cases) {
    // Everything the previous goal left behind is reset. If m_bBallInNet stayed true, the next
    // case would be taken for the same stay in the net, and GS_POST_GOAL would not be play.
    for (cTeam& t : m_Teams) t.m_nScore = 0;
    g_pGame->m_bBallInNet = false;
    g_pGame->m_pScorer = c.scorer;
    g_pGame->m_pAssister = nullptr;
    g_pGame->m_eGameState = GS_GAMEPLAY;
    m_Ball->m_pLastTouch = c.lastTouch;
    m_Ball->m_uGoalType = c.type;
    if (c.holder != nullptr) c.holder->PickupBall(m_Ball);
    BallInNet(c.net);
    TakeEvents();
    g_pGame->CheckForGoal();
    // The keeper lets go before the checks, so that the next case does not begin with the ball
    // still in his hands.
    if (c.holder != nullptr) c.holder->ReleaseBall();
    // The list is emptied just before the events are taken, so its single entry must be the goal
    // that CheckForGoal raised. The size is asserted because the following lines index it.
    m_Goals.clear();
    TakeEvents();
    ASSERT_EQ(m_Goals.size(), 1u) << c.what;
    EXPECT_EQ(m_Goals[0].uTeamIndex, c.scoringSide) << c.what;
    EXPECT_EQ(m_Goals[0].uGoalType, c.reportedType) << c.what;
    EXPECT_EQ(m_Goals[0].uNumGoalsScored, c.goals) << c.what;
    EXPECT_EQ(m_Teams[c.scoringSide].m_nScore, c.goals) << c.what;
    EXPECT_EQ(m_Teams[1 - c.scoringSide].m_nScore, 0) << c.what;
    EXPECT_EQ(g_pGame->m_eGameState, GS_POST_GOAL) << c.what;
  }
}

// The counterpart of the keeper cases above: with a fielder as holder there is neither a score nor
// a change of state, even in the opponents' net.
TEST_F(MatchTest, AFielderHoldingTheBallInTheNetNeverScores) {
  g_pGame->m_eGameState = GS_GAMEPLAY;
  m_Fielders[0][1]->PickupBall(m_Ball);
  BallInNet(1);
  g_pGame->CheckForGoal();
  EXPECT_EQ(m_Teams[0].m_nScore, 0);
  EXPECT_EQ(g_pGame->m_eGameState, GS_GAMEPLAY);
  m_Fielders[0][1]->ReleaseBall();
}

TEST_F(MatchTest, TimeUpWaitsForTheShotThenGivesOvertimeOrTheEnd) {
  struct Case {
    s32 home, away;
    eGameState end;
  };
  for (const Case c : {Case{1, 1, GS_OVERTIME}, Case{2, 1, GS_END_GAME}}) {
    m_Teams[0].m_nScore = c.home;
    m_Teams[1].m_nScore = c.away;
    g_pGame->m_eGameState = GS_GAMEPLAY;
    g_pGame->m_pGameClock->m_fTimer = g_pGame->m_fGameDuration;
    // The clock is already at the full duration, so the running shot timer is all that holds the
    // end back. The first update must stay in play; the three after it give the 0.05 s time to run
    // out, without fixing which of them ends the game.
    m_Ball->m_tShotTimer.SetSeconds(0.05f);
    g_pGame->Update(kTick);
    EXPECT_EQ(g_pGame->m_eGameState, GS_GAMEPLAY) << "a shot in flight";
    g_pGame->Update(kTick);
    g_pGame->Update(kTick);
    g_pGame->Update(kTick);
    EXPECT_EQ(g_pGame->m_eGameState, c.end);
  }
  // Overtime: the first goal ends the game without a kick-off; "EndOfGame"
  // 1.4 s of match play later.
  m_Teams[0].m_nScore = m_Teams[1].m_nScore = 1;
  g_pGame->InitGameState(GS_OVERTIME);
  EXPECT_TRUE(ClockRunning()) << "the clock runs on past the duration";
  m_Ball->m_pLastTouch = m_Fielders[1][0];
  g_pGame->m_pScorer = m_Fielders[1][0];
  // Net 0 is the home side's, so the away score goes from 1 to 2 and the tie is broken.
  BallInNet(0);
  g_pGame->CheckForGoal();
  EXPECT_EQ(g_pGame->m_eGameState, GS_END_GAME);
  EXPECT_EQ(m_Teams[1].m_nScore, 2);
  EXPECT_FALSE(ClockRunning());
  EXPECT_EQ(g_pGame->m_pPostGameDoneClock->m_clockState, CLOCK_ON);
  // 1.42 s is just past the 1.4 s delay. The clock being off with its timer at zero shows that it
  // fired and was reset, not merely stopped.
  Play(1.42f);
  EXPECT_EQ(g_pGame->m_pPostGameDoneClock->m_clockState, CLOCK_OFF) << "done, and reset for the next game";
  EXPECT_FLOAT_EQ(g_pGame->m_pPostGameDoneClock->m_fTimer, 0.0f);
}

// The release program's time up: level scores mark the overtime as sudden
// death, and the end of time ends a slow motion; the development program
// does neither.
TEST_F(MatchTest, TimeUpMarksSuddenDeathAndEndsSlowMotionInTheReleaseProgram) {
  // The build switch becomes a value, so one table can hold the expectations of both programs.
  // After level scores, for instance, the time scale is 1.0 in the release program and stays 0.25
  // in the development one.
  const bool release = TZ_RELEASE != 0;
  struct Case {
    const char* what;
    s32 home, away;
    eGameState end;
    bool suddenDeath;
    f32 timeScaleAfter;
  } const cases[] = {
      {"level scores", 1, 1, GS_OVERTIME, release, release ? 1.0f : 0.25f},
      {"different scores", 2, 1, GS_END_GAME, false, release ? 1.0f : 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case begins a new game, which clears the sudden death mark that the level case may have
    // set.
    g_pGame->BeginGame(false, true);
    EXPECT_FALSE(g_pGame->mbSuddenDeath) << "a new game is not in sudden death";
    m_Teams[0].m_nScore = c.home;
    m_Teams[1].m_nScore = c.away;
    g_pGame->InitGameState(GS_GAMEPLAY);
    EXPECT_FALSE(g_pGame->mbSuddenDeath);
    FixedUpdateTask::mTimeScale = 0.25f;
    // Not yet time: the slow motion goes on.
    g_pGame->m_pGameClock->m_fTimer = g_pGame->m_fGameDuration - 1.0f;
    // One second before the end nothing may change. This rules out a time scale that is put back
    // on every update instead of at time up.
    g_pGame->Update(kTick);
    EXPECT_FLOAT_EQ(FixedUpdateTask::mTimeScale, 0.25f);
    EXPECT_EQ(g_pGame->m_eGameState, GS_GAMEPLAY);
    g_pGame->m_pGameClock->m_fTimer = g_pGame->m_fGameDuration;
    // The test starts no shot timer here, so a single update is enough to end the time.
    g_pGame->Update(kTick);
    EXPECT_EQ(g_pGame->m_eGameState, c.end);
    EXPECT_EQ(g_pGame->mbSuddenDeath != 0, c.suddenDeath);
    EXPECT_FLOAT_EQ(FixedUpdateTask::mTimeScale, c.timeScaleAfter);
    // The time scale is static and the development program leaves it at 0.25, so it is restored by
    // hand for the next case and for later tests.
    FixedUpdateTask::mTimeScale = 1.0f;
  }
  // A rematch after sudden death starts clear.
  g_pGame->BeginGame(true, true);
  EXPECT_FALSE(g_pGame->mbSuddenDeath);
  // The rematch's kick-off has handed the ball to a player again; he releases it before the
  // globals are put back.
  if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
  CrowdMood::Purge();
  CrowdMood::g_Initd = false;
  Audio::gbStartingGame = true;
}

TEST_F(MatchTest, ThePresentationStartsEachKickOffUntilTheGameHasEnded) {
  // The presentation learns of goals through its event handler, which is why each goal below is
  // dispatched before the presentation is updated.
  m_Events->AddEventHandler(Presentation::EventHandler, nullptr, EVENT_ALL_GROUPS);
  Presentation& presentation = *Presentation::Instance();
  // The presentation is a single shared instance, so it is reset before use and again at the end
  // of the test.
  presentation.Reset();
  g_pGame->BeginGame(false, false);
  EXPECT_EQ(g_pGame->m_eGameState, GS_PRE_GAME);
  presentation.Update(kTick);
  EXPECT_EQ(g_pGame->m_eGameState, GS_KICKOFF) << "\"GameBegin\" goes straight to the kick-off";
  // A goal in play: the next presentation update kicks off.
  g_pGame->InitGameState(GS_GAMEPLAY);
  m_Ball->ClearOwner();
  m_Fielders[0][0]->m_pBall = nullptr;
  m_Ball->m_pLastTouch = m_Fielders[0][1];
  BallInNet(1);
  g_pGame->CheckForGoal();
  Dispatch();
  EXPECT_EQ(g_pGame->m_eGameState, GS_POST_GOAL);
  m_Ball->m_pPhysicsBall->mbIsInsideNet = false;
  // A single update is enough: the goal event has been delivered, the game has not ended, and the
  // side that conceded gets the ball.
  presentation.Update(kTick);
  EXPECT_EQ(g_pGame->m_eGameState, GS_KICKOFF);
  EXPECT_EQ(m_Ball->GetOwner(), m_Fielders[1][0]);
  // The goal that ends overtime: no kick-off, and "EndOfGame" 1.4 s later.
  m_Ball->ClearOwner();
  m_Fielders[1][0]->m_pBall = nullptr;
  g_pGame->InitGameState(GS_OVERTIME);
  m_Ball->m_pLastTouch = m_Fielders[0][1];
  BallInNet(1);
  g_pGame->CheckForGoal();
  Dispatch();
  // The same steps as after the goal in play, but the game is over, so this update must leave the
  // state at GS_END_GAME.
  presentation.Update(kTick);
  EXPECT_EQ(g_pGame->m_eGameState, GS_END_GAME);
  // At 1.3 s the closing script must not have started yet; another 0.12 s brings the total to 1.42
  // s, past the 1.4 s delay.
  Play(1.3f);
  EXPECT_STREQ(presentation.mCurrentFunction, idleFun);
  Play(0.12f);
#if TZ_RELEASE
  EXPECT_STREQ(presentation.mCurrentFunction, "GameEndNoSuddenDeath");
#else
  EXPECT_STREQ(presentation.mCurrentFunction, "EndOfGame");
#endif
  presentation.Reset();
}

TEST_F(MatchTest, TheCutScenesWinnerIsTheSideWithMoreGoals) {
  struct Case {
    s32 home, away;
    s32 winner;
  };
  for (const Case c : {Case{1, 3, 1}, Case{2, 0, 0}}) {
    m_Teams[0].m_nScore = c.home;
    m_Teams[1].m_nScore = c.away;
#if TZ_RELEASE
    // The release program keeps a winner for each kind of cut scene and the development program a
    // single one. The reference lets the checks below serve both.
    int& winner = NisPlayer::Instance()->mWinnerSide[NIS_GAME_WINNER];
#else
    int& winner = NisPlayer::Instance()->mWinnerSide;
#endif
    // Side 0 is a valid winner, so the value starts at -1 to show that the game really wrote it.
    winner = -1;
    g_pGame->m_pGameClock->m_fTimer = g_pGame->m_fGameDuration;
    g_pGame->m_eGameState = GS_GAMEPLAY;
    // 1.44 s covers the update that notices time is up as well as the 1.4 s delay after it.
    Play(1.44f);
    EXPECT_EQ(g_pGame->m_eGameState, GS_END_GAME);
    EXPECT_EQ(winner, c.winner) << c.home << ":" << c.away;
    g_pGame->m_pGameClock->Reset(0.0f, GAME_CLOCK_END_TIME, 1.0f);
  }
}

// ---- the thought budget -----------------------------------------------------------------------------

TEST_F(MatchTest, TheThoughtBudgetGrantsOneAnUpdateFirstComeFirstServed) {
  // No update runs in this test; each assignment of 1 to the budget stands for a new one.
  g_pGame->mThoughtsAllowedThisUpdate = 1;
  EXPECT_TRUE(g_pGame->IsThoughtAllowed(11));
  // The refused callers are remembered in the order they asked: 22, then 33. Asking again does not
  // add 22 a second time.
  EXPECT_FALSE(g_pGame->IsThoughtAllowed(22)) << "one grant per update";
  EXPECT_FALSE(g_pGame->IsThoughtAllowed(33));
  EXPECT_FALSE(g_pGame->IsThoughtAllowed(22)) << "queued once";
  g_pGame->mThoughtsAllowedThisUpdate = 1;
  // The refusal of 33 must not use up the budget, since 22 at the head is still granted its
  // thought on the next line.
  EXPECT_FALSE(g_pGame->IsThoughtAllowed(33)) << "not at the head";
  EXPECT_TRUE(g_pGame->IsThoughtAllowed(22));
  g_pGame->mThoughtsAllowedThisUpdate = 1;
  // The queue holds only 33 when 11 returns, so 11 goes behind it, even though a thought is free.
  // Once 33 is served, 11 is the head.
  EXPECT_FALSE(g_pGame->IsThoughtAllowed(11)) << "a newcomer waits behind the queue";
  EXPECT_TRUE(g_pGame->IsThoughtAllowed(33));
  // A head never asked again blocks everyone until the kick-off reset.
  for (int update = 0; update < 5; ++update) {
    // The head is now 11, which does not ask again, so 44 is refused on each of the five updates
    // although a thought is free each time.
    g_pGame->mThoughtsAllowedThisUpdate = 1;
    EXPECT_FALSE(g_pGame->IsThoughtAllowed(44));
  }
  g_pGame->InitGameState(GS_KICKOFF);
  g_pGame->mThoughtsAllowedThisUpdate = 1;
  EXPECT_TRUE(g_pGame->IsThoughtAllowed(44));
#if TZ_RELEASE
  // A requester that gives up leaves the queue: the one behind it is next.
  g_pGame->mThoughtsAllowedThisUpdate = 0;
  // With a budget of 0 all three are refused and queue up as 55, 66, 77.
  EXPECT_FALSE(g_pGame->IsThoughtAllowed(55));
  EXPECT_FALSE(g_pGame->IsThoughtAllowed(66));
  EXPECT_FALSE(g_pGame->IsThoughtAllowed(77));
  // Removing 66 takes an entry from the middle and removing 55 takes the head, which leaves 77
  // next in line.
  g_pGame->AbortPendingThought(66);
  g_pGame->AbortPendingThought(55);
  g_pGame->mThoughtsAllowedThisUpdate = 1;
  EXPECT_TRUE(g_pGame->IsThoughtAllowed(77));
  g_pGame->AbortPendingThought(88);  // not queued: nothing happens
  g_pGame->mThoughtsAllowedThisUpdate = 1;
  EXPECT_TRUE(g_pGame->IsThoughtAllowed(99)) << "the queue is empty again";
#endif
}

TEST_F(MatchTest, TheUpdateOrderHoldsEveryPlayerOnce) {
  // Counting each player separately catches both faults of a bad shuffle: a player left out gives
  // 0, a repeated one gives 2.
  g_pGame->RandomizePlayerUpdateOrder();
  std::vector<cPlayer*> seen(g_pGame->m_pRandomPlayersArray, g_pGame->m_pRandomPlayersArray + GAME_NUM_CHARACTERS);
  for (cTeam& t : m_Teams)
    for (cPlayer* p : t.m_pPlayers) EXPECT_EQ(std::count(seen.begin(), seen.end(), p), 1);
}

}  // namespace matchcoretest
