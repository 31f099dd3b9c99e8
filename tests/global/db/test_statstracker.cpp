// The statistics tracker: binding a record and rematches, the game events it
// hears, what each statistic records for players, teams and controllers, the
// profile's milestones, and the standings and statistics sorts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/team.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/statstracker.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"

namespace {

// A pad with a number and nothing pressed.
class NumberedPad : public cGlobalPad {
public:
  // The number stands in for the controller's identity, so the tests can tell which controller
  // record a statistic was credited to. The overrides below report a connected pad with no input.
  explicit NumberedPad(int number) { m_nPadNum = number; }
  bool IsConnected() override { return true; }
  bool IsPressed(int, bool) override { return false; }
  float GetPressure(int, bool) override { return 0.0f; }
  bool PlatJustPressed(int, bool) override { return false; }
  bool PlatJustReleased(int, bool) override { return false; }
};

// The controllers of the fixture's players: side 0 slot 0 pad 0 and slot 1
// pad 2; side 1 slot 0 pad 1 and slot 3 pad 3; everyone else by the AI.
constexpr int kPadOf[2][STATS_NUM_SLOTS] = {{0, 2, -1, -1, -1}, {1, -1, -1, 3, -1}};

// Builds a friendly match around a fresh tracker: two teams of five fielders, four of whom hold a
// numbered pad. Tests either call the tracker directly or raise events and dispatch them by hand,
// then read its public records. The globals are set up and cleared around each test, so no counter
// runs over from one test to the next.
class StatsTrackerTest : public ::testing::Test {
protected:
  void SetUp() override {
    Config::Global().Set("skipfe", false);
    Config::Global().Set("givealltrophies", false);
    // Both singletons are dropped before being created, so a test starts from new objects even
    // when something earlier in the program had already made them.
    GameInfoManager::DestroyInstance();
    GameInfoManager::CreateInstance();
    StatsTracker::DestroyInstance();
    StatsTracker::CreateInstance();
    // The manager must exist before a test creates the tracker's event handler or raises anything,
    // since events wait in it until DispatchEvents is called.
    m_Events = EventManager::Create(EVENT_POOL_COUNT, EVENT_RECORD_SIZE);
    for (int pad = 0; pad < STATS_NUM_CONTROLLERS; ++pad) {
      m_Pads[pad] = new NumberedPad(pad);
      m_AIPads[pad].m_pGlobalPad = m_Pads[pad];
    }
    // The global team pointers and each fielder's back pointer lead to the fixture's own teams.
    // The tracker gets only a player pointer from many events, and finds side and slot by way of
    // the player's team and ID.
    for (int side = 0; side < 2; ++side) {
      m_Teams[side].m_nSide = side;
      g_pTeams[side] = &m_Teams[side];
      for (int slot = 0; slot < STATS_NUM_SLOTS; ++slot) {
        cFielder* f = new cFielder();
        f->m_ID = slot;
        f->m_pTeam = &m_Teams[side];
        // Only slots with a pad in kPadOf get a controller. The others let the tests show that a
        // statistic can reach a player and a team without reaching a controller record.
        if (kPadOf[side][slot] >= 0) f->m_pController = &m_AIPads[kPadOf[side][slot]];
        m_Teams[side].SetPlayer(f, slot);
      }
    }
    Info().SetMode(GM_FRIENDLY);
    // Binding with reset clears the records and names their owners from the friendly's record, so
    // this must follow the creation of both managers.
    Stats().SetBasicGameInfoPointer(Info().mGameInfo[GM_FRIENDLY], true);
  }
  // Undoes SetUp from the users of each object back to the object: the handler goes while the
  // event manager still exists, and the players go before the pads their controllers point to.
  void TearDown() override {
    Stats().DestroyEventHandler();
    for (int side = 0; side < 2; ++side) {
      for (int slot = 0; slot < STATS_NUM_SLOTS; ++slot) {
        delete m_Teams[side].m_pPlayers[slot];
        m_Teams[side].m_pPlayers[slot] = nullptr;
      }
      // The teams are members of the fixture and die with it, so the global pointers are cleared
      // here rather than left pointing at them.
      g_pTeams[side] = nullptr;
    }
    for (cGlobalPad*& pad : m_Pads) {
      delete pad;
      pad = nullptr;
    }
    delete m_Events;
    // Deleting through m_Events does not clear the global pointer by itself as far as this fixture
    // relies on it, so it is set to null by hand.
    g_pEventManager = nullptr;
    StatsTracker::DestroyInstance();
    GameInfoManager::DestroyInstance();
    Config::Global().Set("givealltrophies", false);
  }

  static GameInfoManager& Info() { return *GameInfoManager::s_pInstance; }
  static StatsTracker& Stats() { return *StatsTracker::s_pInstance; }
  cPlayer* Player(int side, int slot) { return m_Teams[side].m_pPlayers[slot]; }
  // The cast holds because SetUp fills every slot of both teams with a cFielder.
  cFielder* Fielder(int side, int slot) { return static_cast<cFielder*>(Player(side, slot)); }

  // A cup whose user team is side 1's.
  void EnterCupForSide1() {
    // The cup is given the same game record as the friendly, so the teams on the field stay the
    // same. Choosing side 1's team as the user's then makes side 1 the one whose statistics count
    // towards milestones. The final bind starts the records afresh.
    Info().SetMode(GM_MUSHROOM_CUP);
    Info().mGameInfo[GM_MUSHROOM_CUP] = Info().mGameInfo[GM_FRIENDLY];
    Info().SetUserSelectedCupTeam(Info().mGameInfo[GM_FRIENDLY]->mTeamIndex[1]);
    Stats().SetBasicGameInfoPointer(Info().mGameInfo[GM_FRIENDLY], true);
  }

  // Created in SetUp and deleted in TearDown; the fixture owns it through this raw pointer.
  EventManager* m_Events = nullptr;
  // Owned by the fixture. The entries of m_AIPads point to these and do not delete them here;
  // TearDown does.
  cGlobalPad* m_Pads[STATS_NUM_CONTROLLERS] = {};
  cAIPad m_AIPads[STATS_NUM_CONTROLLERS];
  cTeam m_Teams[2];
};

// ---- binding and rematches ---------------------------------------------------------------

TEST_F(StatsTrackerTest, AResetBindGivesEachRecordItsOwner) {
  // Uses teams and sidekicks set by hand, so the owners checked below have to come from this
  // record rather than from the friendly bound in SetUp.
  BasicGameInfo record;
  record.mTeamIndex[0] = TEAM_POKKO;
  record.mTeamIndex[1] = TEAM_FENNET;
  record.mSidekickIndex[0] = SK_DRUBBLE;
  record.mSidekickIndex[1] = SK_NIBBET;
  // Everything from here to the bind leaves a mark on purpose: team, player and controller
  // counters, both flags and the win count. The bind has to clear each of them.
  Stats().AddStat(STATS_SHOTS_ON_GOAL, 0, 0, 4);
  Stats().AddUserStatByPad(STATS_SHOTS_ON_GOAL, 1, 4);
  Stats().mIsOvertime = true;
  Stats().mIsUserCupWinner = true;
  Stats().mNumGamesWon[1] = 3;
  // This raises the count of consecutive games from 1 to 2, so the 1 expected after the bind shows
  // that a reset bind starts a new series.
  Stats().ResetCurrentStats();
  Stats().SetBasicGameInfoPointer(&record, true);
  EXPECT_EQ(Stats().mBasicGameInfo, &record);
  EXPECT_FALSE(Stats().mIsOvertime);
  EXPECT_FALSE(Stats().mIsUserCupWinner);
  EXPECT_EQ(Stats().mNumConsecutiveGamesPlayed, 1);
  EXPECT_EQ(Stats().mNumGamesWon[1], 0);
  for (int side = 0; side < 2; ++side) {
    // The current records cover one match and the cumulative ones the series. A reset bind has to
    // clear and name both.
    for (const TeamStats* team : {&Stats().mCurrentTeamStats[side], &Stats().mCumulativeTeamStats[side]}) {
      EXPECT_EQ(team->mTeamIndex, record.mTeamIndex[side]);
      EXPECT_EQ(team->mPlayerTotalStats.mType, PlayerStats::TYPE_TEAM);
      EXPECT_EQ(team->mPlayerTotalStats.mRecordType.mTeamID, record.mTeamIndex[side]);
      EXPECT_EQ(team->mPlayerTotalStats.mNumShotsOnGoal, 0);
    }
    for (int slot = 0; slot < STATS_NUM_SLOTS; ++slot) {
      const PlayerStats& p = Stats().mCurrentPlayerStats[side][slot];
      EXPECT_EQ(p.mType, PlayerStats::TYPE_CHARACTER);
      // Slot 0 is the captain, whose class comes from the team index; slots 1 to 4 are sidekicks
      // and share the class of the sidekick index.
      EXPECT_EQ(p.mRecordType.mCharacterClass, slot == 0 ? ConvertToCharacterClass(record.mTeamIndex[side])
                                                         : ConvertToCharacterClass(record.mSidekickIndex[side]))
          << side << " " << slot;
      EXPECT_EQ(p.mNumShotsOnGoal, 0);
    }
  }
  // Guards the loop above: if captain and sidekick had the same class, mixing up the slots would
  // go unnoticed.
  EXPECT_NE(Stats().mCurrentPlayerStats[0][0].mRecordType.mCharacterClass,
            Stats().mCurrentPlayerStats[0][1].mRecordType.mCharacterClass);
  for (int pad = 0; pad < STATS_NUM_CONTROLLERS; ++pad) {
    for (const PlayerStats* user : {&Stats().mCurrentUserStats[pad], &Stats().mCumulativeUserStats[pad]}) {
      EXPECT_EQ(user->mType, PlayerStats::TYPE_USER);
      EXPECT_EQ(user->mRecordType.mControllerID, pad);
      EXPECT_EQ(user->mNumShotsOnGoal, 0);
    }
  }
  // Without reset the records run on.
  Stats().AddStat(STATS_SHOTS_ON_GOAL, 1, 2, 5);
  // The same record is bound again without reset, so the five shots just added must still be
  // there.
  Stats().SetBasicGameInfoPointer(&record, false);
  EXPECT_EQ(Stats().mCurrentTeamStats[1].mPlayerTotalStats.mNumShotsOnGoal, 5);
  EXPECT_EQ(Stats().mCurrentPlayerStats[1][2].mNumShotsOnGoal, 5);
}

TEST_F(StatsTrackerTest, ARematchKeepsPlayersSeriesAndWinsAndCountsOneGameMore) {
  // For goals the arguments after the statistic are side, slot, the assister's slot or -1, the
  // goal type and the number of goals. This one goal also counts against side 0.
  Stats().TrackStat(STATS_GOALS_FOR, 1, 0, -1, 0, 1);
  Stats().TrackStat(STATS_OT_LOSS, 0, 0, 0, 0, 0);
  // The win count is set directly, because the test is about whether the rematch keeps it and not
  // about how it is earned.
  Stats().mNumGamesWon[1] = 1;
  Stats().mIsOvertime = true;
  Stats().ResetCurrentStats();
  EXPECT_FALSE(Stats().mIsOvertime);
  EXPECT_EQ(Stats().mNumConsecutiveGamesPlayed, 2);
  EXPECT_EQ(Stats().mNumGamesWon[1], 1);
  // The current team records lose their counts but must keep their team index and owner, otherwise
  // the next match would be recorded for nobody.
  for (int side = 0; side < 2; ++side) {
    const TeamStats& t = Stats().mCurrentTeamStats[side];
    EXPECT_EQ(t.mTeamIndex, Stats().mCumulativeTeamStats[side].mTeamIndex);
    EXPECT_EQ(t.mPlayerTotalStats.mRecordType.mTeamID, t.mTeamIndex);
    EXPECT_EQ(t.mNumPoints, 0);
    EXPECT_EQ(t.mNumOTLosses, 0);
    EXPECT_EQ(t.mPlayerTotalStats.mNumGoalsFor + t.mPlayerTotalStats.mNumGoalsAgainst, 0);
  }
  EXPECT_EQ(Stats().mCumulativeTeamStats[1].mPlayerTotalStats.mNumGoalsFor, 1);
  // The single point comes from the overtime loss tracked above. It survives in the series
  // although the match record is back to 0.
  EXPECT_EQ(Stats().mCumulativeTeamStats[0].mNumPoints, 1);
  EXPECT_EQ(Stats().mCurrentPlayerStats[1][0].mNumGoalsFor, 1) << "player records stay";
  // Controller records behave like team records here and not like player records: the current one
  // is cleared with its type and pad number kept, while the cumulative one runs on.
  EXPECT_EQ(Stats().mCurrentUserStats[1].mNumGoalsFor, 0);
  EXPECT_EQ(Stats().mCurrentUserStats[1].mType, PlayerStats::TYPE_USER);
  EXPECT_EQ(Stats().mCurrentUserStats[1].mRecordType.mControllerID, 1);
  EXPECT_EQ(Stats().mCumulativeUserStats[1].mNumGoalsFor, 1);
  Stats().ResetCurrentStats();
  EXPECT_EQ(Stats().mNumConsecutiveGamesPlayed, 3);
}

// ---- goals --------------------------------------------------------------------------------

TEST_F(StatsTrackerTest, ATwoGoalSuperShotWithAnAssistCountsForEveryoneConcerned) {
  // The handler is what connects dispatched events to the tracker; without it the goal below would
  // be dispatched and counted nowhere.
  Stats().CreateEventHandler();
  GoalScoredData* goal = GameEvents::Raise<GoalScoredData>(GE_GOAL_SCORED);
  ASSERT_NE(goal, nullptr);
  // Raise only queues the event and hands back its payload, so the fields can still be filled in.
  // They must be complete before DispatchEvents, when the tracker reads them.
  goal->uTeamIndex = 1;
  goal->uNumGoalsScored = 2;
  goal->uGoalType = 2;
  goal->pScorer = Player(1, 0);
  goal->pAssister = Player(1, 3);
  m_Events->DispatchEvents();

  // Goals and super shot goals grow by the event's two goals, but the assist counts once: 2, 2 and
  // 1. The match and the series take the same amounts.
  for (const TeamStats* team : {&Stats().mCurrentTeamStats[1], &Stats().mCumulativeTeamStats[1]}) {
    EXPECT_EQ(team->mPlayerTotalStats.mNumGoalsFor, 2);
    EXPECT_EQ(team->mPlayerTotalStats.mNumShootToScoreGoals, 2);
    EXPECT_EQ(team->mPlayerTotalStats.mNumAssists, 1);
    EXPECT_EQ(team->mPlayerTotalStats.mNumGoalsOneTimers, 0);
    EXPECT_EQ(team->mPlayerTotalStats.mNumGoalsAgainst, 0);
  }
  const PlayerStats& scorer = Stats().mCurrentPlayerStats[1][0];
  EXPECT_EQ(scorer.mNumGoalsFor, 2);
  EXPECT_EQ(scorer.mNumShootToScoreGoals, 2);
  EXPECT_EQ(scorer.mNumAssists, 0);
  EXPECT_EQ(Stats().mCurrentPlayerStats[1][3].mNumAssists, 1);
  EXPECT_EQ(Stats().mCurrentPlayerStats[1][3].mNumGoalsFor, 0);
  // The side that concedes is not named in the event; it is the one other than uTeamIndex.
  for (const TeamStats* team : {&Stats().mCurrentTeamStats[0], &Stats().mCumulativeTeamStats[0]}) {
    EXPECT_EQ(team->mPlayerTotalStats.mNumGoalsAgainst, 2) << "once for the side, not once per player";
    EXPECT_EQ(team->mPlayerTotalStats.mNumGoalsFor, 0);
  }
  for (int slot = 0; slot < STATS_NUM_SLOTS; ++slot) {
    EXPECT_EQ(Stats().mCurrentPlayerStats[0][slot].mNumGoalsAgainst, 2) << slot;
    EXPECT_EQ(Stats().mCurrentPlayerStats[1][slot].mNumGoalsAgainst, 0) << slot;
  }
  // The controllers: the scorer's pad 1, the assister's pad 3, side 0's pads 0 and 2.
  for (const PlayerStats* users : {Stats().mCurrentUserStats, Stats().mCumulativeUserStats}) {
    // Controllers follow their players: pad 1 belongs to side 1's slot 0 and pad 3 to its slot 3.
    // The cumulative records must match the current ones, hence the loop over both arrays.
    EXPECT_EQ(users[1].mNumGoalsFor, 2);
    EXPECT_EQ(users[1].mNumShootToScoreGoals, 2);
    EXPECT_EQ(users[3].mNumAssists, 1);
    EXPECT_EQ(users[3].mNumGoalsFor, 0);
    EXPECT_EQ(users[0].mNumGoalsAgainst, 2);
    EXPECT_EQ(users[2].mNumGoalsAgainst, 2);
    EXPECT_EQ(users[1].mNumGoalsAgainst + users[3].mNumGoalsAgainst, 0);
  }
}

TEST_F(StatsTrackerTest, TheGoalTypeDecidesSuperShotAndOneTimerGoals) {
  // Holds a goal type and how many super shot and one-timer goals a single goal of that type
  // should add.
  struct Case {
    int type;
    u16 sts;
    u16 oneTimers;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{2, 1, 0}, Case{3, 0, 0}, Case{6, 1, 0}}) {
    // Each case starts from cleared records, so the expected counts are exact and do not depend on
    // the cases before it.
    Stats().SetBasicGameInfoPointer(Info().mGameInfo[GM_FRIENDLY], true);
    Stats().TrackStat(STATS_GOALS_FOR, 0, 1, -1, c.type, 1);
    const PlayerStats& p = Stats().mCurrentPlayerStats[0][1];
    EXPECT_EQ(p.mNumGoalsFor, 1) << c.type;
    EXPECT_EQ(p.mNumShootToScoreGoals, c.sts) << c.type;
    EXPECT_EQ(p.mNumGoalsOneTimers, c.oneTimers) << c.type;
    EXPECT_EQ(Stats().mCurrentTeamStats[0].mPlayerTotalStats.mNumAssists, 0) << "no assister";
    // The scorer is side 0's slot 1, who plays with pad 2, so that controller's record takes the
    // same split.
    EXPECT_EQ(Stats().mCurrentUserStats[2].mNumGoalsOneTimers, c.oneTimers) << c.type;
    EXPECT_EQ(Stats().mCurrentUserStats[2].mNumShootToScoreGoals, c.sts) << c.type;
    EXPECT_EQ(Stats().mCurrentTeamStats[1].mPlayerTotalStats.mNumGoalsAgainst, 1);
  }
}

// ---- the other events ---------------------------------------------------------------------

TEST_F(StatsTrackerTest, EachMatchEventRecordsItsStatistic) {
  // One event and where it must be counted. The pointer to member lets a single loop check the
  // same counter in the player, team and controller records.
  struct Case {
    const char* what;
    // The event is raised inside the loop, after the records are cleared, and not while the table
    // is built; otherwise the first dispatch would deliver all of them at once.
    std::function<void()> raise;
    u16 PlayerStats::*counter;
    int slot;          // the player's, on side 0
    int controller;    // the controller credited, -1 for none
  };
  cPlayer* const p0 = Player(0, 0);   // pad 0
  cPlayer* const p1 = Player(0, 1);   // pad 2
  cPlayer* const p2 = Player(0, 2);   // no pad
  const Case cases[] = {
      {"a completed pass received",
       [&] {
         auto* d = GameEvents::Raise<ReceiveBallData>(GE_BALL_RECEIVED);
         d->pReceiver = p1;
         d->eResult = RECEIVEBALL_PASS_COMPLETE;
       },
       &PlayerStats::mNumPassesReceived, 1, 2},
      {"an interception",
       [&] {
         // The receiver has pad 0, yet no controller is expected below: an interception reaches
         // the player and the team only.
         auto* d = GameEvents::Raise<ReceiveBallData>(GE_BALL_RECEIVED);
         d->pReceiver = p0;
         d->eResult = RECEIVEBALL_PASS_INTERCEPT;
       },
       &PlayerStats::mNumPassesIntercepted, 0, -1},
      {"a pass, credited to the payload's controller",
       [&] {
         // The passer has no pad of his own, so the credit to controller 3 can only come from the
         // payload.
         auto* d = GameEvents::Raise<PassBallData>(GE_PASS);
         d->pPasser = p2;
         d->mPasserControllerID = 3;
       },
       &PlayerStats::mNumPassesMade, 2, 3},
      {"a shot",
       [&] { GameEvents::Raise<ShotAtGoalData>(GE_SHOT)->pShooter = p0; }, &PlayerStats::mNumShotsOnGoal, 0, 0},
      {"a steal",
       [&] {
         // The attacker plays with pad 2 but the payload says 1. The steal is expected at 1, so
         // the payload's pad wins over the player's current one.
         auto* d = GameEvents::Raise<PlayerAttackData>(GE_SLIDE_CONTACT);
         d->pAttacker = p1;
         d->nAttackerPadID = 1;
       },
       &PlayerStats::mNumSteals, 1, 1},
      {"a foul",
       [&] { GameEvents::Raise<PenaltyData>(GE_FOUL_HIT_NO_BALL)->pFouler = Fielder(0, 1); },
       &PlayerStats::mNumFouls, 1, 2},
      {"a super shot released",
       [&] { GameEvents::Raise<ShotAtGoalData>(GE_SUPER_SHOT_RELEASE)->pShooter = p2; },
       &PlayerStats::mNumSTSAttempts, 2, -1},
      {"a perfect pass",
       [&] {
         // The passer holds pad 0 while the payload names no controller. The pad of the player
         // must not be used in its place, so no controller record changes.
         auto* d = GameEvents::Raise<PassBallData>(GE_PASS_RELEASED);
         d->pPasser = p0;
         d->mPasserControllerID = -1;
       },
       &PlayerStats::mNumPerfectPasses, 0, -1},
      {"a power-up hit",
       [&] {
         auto* d = GameEvents::Raise<CollisionPowerupStatsData>(GE_POWERUP_HIT_STATS);
         d->pThrower = Fielder(0, 2);
         d->nThrowerPadID = 2;
       },
       &PlayerStats::mNumPowerupsHit, 2, 2},
  };
  // One handler serves all cases; binding the record again inside the loop clears the counters but
  // leaves the handler in place.
  Stats().CreateEventHandler();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stats().SetBasicGameInfoPointer(Info().mGameInfo[GM_FRIENDLY], true);
    c.raise();
    m_Events->DispatchEvents();
    // Player, match team and series team each gain exactly one, and the other side gains nothing,
    // which would reveal a statistic booked on the wrong side.
    EXPECT_EQ(Stats().mCurrentPlayerStats[0][c.slot].*c.counter, 1);
    EXPECT_EQ(Stats().mCurrentTeamStats[0].mPlayerTotalStats.*c.counter, 1);
    EXPECT_EQ(Stats().mCumulativeTeamStats[0].mPlayerTotalStats.*c.counter, 1);
    EXPECT_EQ(Stats().mCurrentTeamStats[1].mPlayerTotalStats.*c.counter, 0);
    for (int pad = 0; pad < STATS_NUM_CONTROLLERS; ++pad) {
      // Runs over all four pads, so a credit that also lands on a second controller fails the
      // test. With -1 as the expected controller every pad must stay at 0.
      EXPECT_EQ(Stats().mCurrentUserStats[pad].*c.counter, pad == c.controller ? 1 : 0) << pad;
      EXPECT_EQ(Stats().mCumulativeUserStats[pad].*c.counter, pad == c.controller ? 1 : 0) << pad;
    }
  }
}

TEST_F(StatsTrackerTest, EventsTheTrackerDoesNotCountOrCannotReadChangeNothing) {
  Stats().CreateEventHandler();
  // A ball received counts as a pass or an interception only by its result; a loose pickup is
  // neither.
  auto* pickup = GameEvents::Raise<ReceiveBallData>(GE_BALL_RECEIVED);
  pickup->pReceiver = Player(0, 0);
  pickup->eResult = RECEIVEBALL_LOOSE_PICKUP;
  // The foul counter is fed by GE_FOUL_HIT_NO_BALL, as the table in the test above shows. This
  // event carries the same payload class and must not count as well.
  GameEvents::Raise<PenaltyData>(GE_FOUL)->pFouler = Fielder(0, 0);
  // Payloads missing or of another class are refused.
  GameEvents::Raise(GE_SHOT);
  // The payload class does not fit the event, so reading it as goal data has to be refused instead
  // of taking a pass's bytes for a goal.
  GameEvents::Raise<PassBallData>(GE_GOAL_SCORED)->pPasser = Player(0, 0);
  // A player without a team has no side.
  cFielder loner;
  // The payload keeps only a pointer, so the fielder has to live until the dispatch below.
  GameEvents::Raise<ShotAtGoalData>(GE_SHOT)->pShooter = &loner;
  // Both streams are captured and joined, because the test cares that the messages appear and not
  // which stream carries them.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  m_Events->DispatchEvents();
  const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  // The first message belongs to the shot raised without a payload, the second to the goal with
  // pass data.
  EXPECT_NE(said.find("Error: Trying to get event data on event with none!"), std::string::npos) << said;
  EXPECT_NE(said.find("Error: GetData() failed! Data types do not match!"), std::string::npos) << said;
  for (int side = 0; side < 2; ++side) {
    const PlayerStats& t = Stats().mCurrentTeamStats[side].mPlayerTotalStats;
    // The counters are unsigned, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(t.mNumPassesReceived + t.mNumPassesIntercepted + t.mNumFouls + t.mNumShotsOnGoal + t.mNumGoalsFor +
                  t.mNumPassesMade,
              0)
        << side;
  }
  // Without the handler nothing is heard; the handler is held once.
  Stats().DestroyEventHandler();
  EXPECT_EQ(Stats().mEventHandler, nullptr);
  GameEvents::Raise<ShotAtGoalData>(GE_SHOT)->pShooter = Player(0, 0);
  // Dispatching with no handler uses the shot up. It must not be delivered later, when a handler
  // exists again.
  m_Events->DispatchEvents();
  EXPECT_EQ(Stats().mCurrentTeamStats[0].mPlayerTotalStats.mNumShotsOnGoal, 0);
  Stats().CreateEventHandler();
  // A second call must not add a second listener: the one shot below would then count twice
  // instead of once.
  Stats().CreateEventHandler();
  GameEvents::Raise<ShotAtGoalData>(GE_SHOT)->pShooter = Player(0, 0);
  m_Events->DispatchEvents();
  EXPECT_EQ(Stats().mCurrentTeamStats[0].mPlayerTotalStats.mNumShotsOnGoal, 1);
}

// ---- the records ------------------------------------------------------------------------

TEST_F(StatsTrackerTest, LossesAndOvertimeLossesInTheMatchAndTheSeries) {
  // The match record takes both the overtime loss and its point, while the series record takes
  // only the point.
  Stats().TrackStat(STATS_OT_LOSS, 0, 0, 0, 0, 0);
  EXPECT_EQ(Stats().mCurrentTeamStats[0].mNumOTLosses, 1);
  EXPECT_EQ(Stats().mCurrentTeamStats[0].mNumPoints, 1);
  EXPECT_EQ(Stats().mCumulativeTeamStats[0].mNumOTLosses, 0) << "the series takes the point alone";
  EXPECT_EQ(Stats().mCumulativeTeamStats[0].mNumPoints, 1);
  // A loss in normal time is counted in the match and in the series and is worth no points.
  Stats().TrackStat(STATS_LOSS, 1, 2, 0, 0, 0);
  for (const TeamStats* t : {&Stats().mCurrentTeamStats[1], &Stats().mCumulativeTeamStats[1]}) {
    EXPECT_EQ(t->mNumLosses, 1);
    EXPECT_EQ(t->mNumPoints, 0);
    EXPECT_EQ(t->mNumOTLosses, 0);
  }
  // Wins and losses reach no player or controller.
  for (int pad = 0; pad < STATS_NUM_CONTROLLERS; ++pad) EXPECT_EQ(Stats().mCurrentUserStats[pad].mNumGamesPlayed, 0);
  // A win is the end-of-match results' to record; AddStat alone gives three points.
  Stats().AddStat(STATS_WIN, 1, -1, 7);
  // An overtime win counts among the ordinary wins, so two calls give 2 wins and 2 x 3 = 6 points.
  // The value 7 passed with each call plays no part in the result.
  Stats().AddStat(STATS_OT_WIN, 1, -1, 7);
  EXPECT_EQ(Stats().mCurrentTeamStats[1].mNumWins, 2);
  EXPECT_EQ(Stats().mCurrentTeamStats[1].mNumPoints, 6);
  EXPECT_EQ(Stats().mCumulativeTeamStats[1].mNumPoints, 6);
}

TEST_F(StatsTrackerTest, ControllerRecordsTakeOnlyTheirOwnPad) {
  // Pads -1 and 4 lie just outside the valid range of 0 to 3 and are ignored; only pad 2 may gain
  // the 3 hits.
  for (int pad : {-1, 4, 2}) Stats().AddUserStatByPad(STATS_HITS_MADE, pad, 3);
  for (int pad = 0; pad < STATS_NUM_CONTROLLERS; ++pad) {
    EXPECT_EQ(Stats().mCurrentUserStats[pad].mNumHitsMade, pad == 2 ? 3 : 0) << pad;
    EXPECT_EQ(Stats().mCumulativeUserStats[pad].mNumHitsMade, pad == 2 ? 3 : 0) << pad;
  }
  // Adding by pad touches the controller records alone. Team totals grow through the other calls.
  for (int side = 0; side < 2; ++side) EXPECT_EQ(Stats().mCurrentTeamStats[side].mPlayerTotalStats.mNumHitsMade, 0);
  // A statistic without a controller counter, or none at all, adds nothing.
  Stats().AddUserStatByPad(STATS_GAMES_PLAYED, 1, 1);
  // NUM_STATS is not a statistic itself, so this checks that a value past the real ones is ignored
  // and not used to reach a counter.
  Stats().AddUserStatByPad(static_cast<ePlayerStats>(NUM_STATS), 1, 1);
  Stats().AddUserStatByPad(STATS_INVALID, 1, 1);
  EXPECT_EQ(Stats().mCurrentUserStats[1].mNumGamesPlayed, 0);
}

TEST_F(StatsTrackerTest, DirectReportsReachTheirRecords) {
  // Button presses: the team and the pad, no player.
  Stats().TrackStat(STATS_BUTTON_PRESSES, 1, 0, 3, 40, 0);
  // For this statistic the argument after the slot is the pad and the next one the count: 40
  // presses on pad 3. Slot 0 is passed too, but his record stays at 0.
  EXPECT_EQ(Stats().mCurrentTeamStats[1].mPlayerTotalStats.mNumButtonPresses, 40u);
  EXPECT_EQ(Stats().mCurrentPlayerStats[1][0].mNumButtonPresses, 0u);
  EXPECT_EQ(Stats().mCurrentUserStats[3].mNumButtonPresses, 40u);
  EXPECT_EQ(Stats().mCurrentUserStats[1].mNumButtonPresses, 0u) << "the payload's pad, not the player's";
  // Possession in hundredths: the player, the team and the player's controller.
  Stats().TrackStat(STATS_POSSESION_TIME, 0, 1, 70000, 0, 0);
  // 70000 + 5 = 70005 does not fit in 16 bits, so the exact sum shows that possession is kept in a
  // wider counter.
  Stats().TrackStat(STATS_POSSESION_TIME, 0, 1, 5, 0, 0);
  EXPECT_EQ(Stats().mCurrentPlayerStats[0][1].mBallPossessionTime, 70005u);
  EXPECT_EQ(Stats().mCurrentTeamStats[0].mPlayerTotalStats.mBallPossessionTime, 70005u);
  EXPECT_EQ(Stats().mCurrentUserStats[2].mBallPossessionTime, 70005u);
  // Hits and power-ups used: the player's controller.
  Stats().TrackStat(STATS_HITS_MADE, 1, 3, 0, 0, 0);
  Stats().TrackStat(STATS_POWERUPS_USED, 1, 3, 0, 0, 0);
  EXPECT_EQ(Stats().mCurrentUserStats[3].mNumHitsMade, 1);
  EXPECT_EQ(Stats().mCurrentUserStats[3].mNumPowerupsUsed, 1);
  // Counters wrap at their width.
  Stats().AddStat(STATS_FOULS, 0, 4, 65535);
  // The foul counter has 16 bits: 65535 + 2 = 65537, which leaves 1.
  Stats().AddStat(STATS_FOULS, 0, 4, 2);
  EXPECT_EQ(Stats().mCurrentPlayerStats[0][4].mNumFouls, 1);
  // Sides and slots outside the records change nothing.
  Stats().AddStat(STATS_FOULS, 2, 0, 1);
  Stats().AddStat(STATS_FOULS, -1, 0, 1);
  // Slot 9 is outside the five slots but side 1 is valid, so the shot is still counted for the
  // team. A bad side, in contrast, drops the statistic altogether.
  Stats().TrackStat(STATS_SHOTS_ON_GOAL, 1, 9, 0, 0, 0);
  EXPECT_EQ(Stats().mCurrentTeamStats[1].mPlayerTotalStats.mNumFouls, 0);
  EXPECT_EQ(Stats().mCurrentTeamStats[1].mPlayerTotalStats.mNumShotsOnGoal, 1) << "the team without a player";
}

// ---- milestones --------------------------------------------------------------------------

TEST_F(StatsTrackerTest, TheUsersCupGoalsRaiseTheSniperMilestone) {
  EnterCupForSide1();
  UserInfo& user = Info().mUserInfo;
  // One short of gold in the builds without TZ_RELEASE, where the limit is 200. With TZ_RELEASE it
  // is 300, so that branch climbs 199, 299, 300.
  user.mNumGoalsScored = 199;
  Stats().TrackStat(STATS_GOALS_FOR, 0, 0, -1, 0, 1);
  EXPECT_EQ(user.mNumGoalsScored, 199) << "the other team's goal";
#if TZ_RELEASE
  Stats().TrackStat(STATS_GOALS_FOR, 1, 0, -1, 0, 1);
  EXPECT_EQ(user.mNumGoalsScored, 199) << "the release program raises the milestones after the match";
  // With TZ_RELEASE, TrackStat leaves the profile alone, so the milestone is raised by calling the
  // function directly.
  StatsTracker::AddMilestoneUserStat(STATS_GOALS_FOR, 100);
  EXPECT_EQ(user.mNumGoalsScored, 299);
  EXPECT_FALSE(Info().HasTrophy(TROPHY_SNIPER_CUP));
  StatsTracker::AddMilestoneUserStat(STATS_GOALS_FOR, 1);
  EXPECT_TRUE(Info().HasTrophy(TROPHY_SNIPER_CUP)) << "gold at 300";
#else
  Stats().TrackStat(STATS_GOALS_FOR, 1, 0, -1, 0, 1);
  EXPECT_EQ(user.mNumGoalsScored, 200);
  EXPECT_TRUE(Info().HasTrophy(TROPHY_SNIPER_CUP));
  // Trophies are kept as bits, eight to a byte. The sniper trophy falls in byte 1, and comparing
  // the whole byte shows that no neighbouring trophy was set with it.
  EXPECT_EQ(user.mTrophies[1], 1u << (TROPHY_SNIPER_CUP % 8));
  // Goal type 2 is a super shot goal. It adds one goal to the profile but no super shot attempt,
  // which the zero sum further down confirms.
  Stats().TrackStat(STATS_GOALS_FOR, 1, 0, -1, 2, 1);
  EXPECT_EQ(user.mNumGoalsScored, 201);
  EXPECT_EQ(user.mTrophies[1], 1u << (TROPHY_SNIPER_CUP % 8)) << "set once; no other milestone";
  EXPECT_EQ(user.mTrophies[0], 0);
  // Goals against, assists and the like raise no milestone.
  EXPECT_EQ(user.mNumGamesPlayed + user.mNumSTSAttempts + user.mNumPerfectPasses + user.mNumHits, 0);
  // Slot 2 of side 1 has no controller, so these three milestones depend on the side being the
  // user's team and not on a pad.
  Stats().TrackStat(STATS_HITS_MADE, 1, 2, 0, 0, 0);
  Stats().TrackStat(STATS_STS_ATTEMPTS, 1, 2, 0, 0, 0);
  Stats().TrackStat(STATS_PERFECT_PASSES, 1, 2, -1, 0, 0);
  EXPECT_EQ(user.mNumHits, 1);
  EXPECT_EQ(user.mNumSTSAttempts, 1);
  EXPECT_EQ(user.mNumPerfectPasses, 1);
#endif
}

TEST_F(StatsTrackerTest, FriendliesAndTheTournamentRaiseNoMilestone) {
  UserInfo& user = Info().mUserInfo;
  Stats().TrackStat(STATS_GOALS_FOR, 0, 0, -1, 0, 2);
  Stats().TrackStat(STATS_HITS_MADE, 1, 0, 0, 0, 0);
  // No new bind follows the change of mode, and both sides have statistics tracked, so neither
  // side's play may reach the profile in either mode.
  Info().SetMode(GM_TOURNAMENT);
  Stats().TrackStat(STATS_GOALS_FOR, 1, 0, -1, 0, 2);
  Stats().TrackStat(STATS_STS_ATTEMPTS, 0, 0, 0, 0, 0);
  EXPECT_EQ(user.mNumGoalsScored + user.mNumHits + user.mNumSTSAttempts, 0);
}

TEST_F(StatsTrackerTest, MilestoneCountersStopAtTheLimit) {
  UserInfo& user = Info().mUserInfo;
  // One below the limit of 9999, so adding 3 would pass it. With TZ_RELEASE the sum is cut to
  // 9999. Otherwise only the old value is tested: 9998 is below the limit, so all 3 are added and
  // the counter ends at 10001.
  user.mNumHits = 9998;
  StatsTracker::AddMilestoneUserStat(STATS_HITS_MADE, 3);
#if TZ_RELEASE
  EXPECT_EQ(user.mNumHits, 9999);
#else
  EXPECT_EQ(user.mNumHits, 10001) << "the test comes before the sum";
#endif
  // Whichever value the build reached, it is at or above the limit, so a further hit must leave it
  // unchanged.
  const u16 reached = user.mNumHits;
  StatsTracker::AddMilestoneUserStat(STATS_HITS_MADE, 1);
  EXPECT_EQ(user.mNumHits, reached);
  EXPECT_TRUE(Info().HasTrophy(TROPHY_PARAMEDIC_CUP));
  // A counter at the limit itself stays.
  user.mNumGoalsScored = 9999;
  // Here both builds agree, since the counter already stands at the limit before the addition.
  StatsTracker::AddMilestoneUserStat(STATS_GOALS_FOR, 1);
  EXPECT_EQ(user.mNumGoalsScored, 9999);
  // Statistics without a milestone change nothing.
  const UserInfo before = user;
  StatsTracker::AddMilestoneUserStat(STATS_ASSISTS, 500);
  StatsTracker::AddMilestoneUserStat(STATS_INVALID, 500);
  // Compares the five milestone counters in one go, which relies on them lying next to each other
  // in UserInfo with mNumGamesPlayed first. A member placed between them would need this check
  // changed.
  EXPECT_EQ(std::memcmp(&before.mNumGamesPlayed, &user.mNumGamesPlayed, 5 * sizeof(u16)), 0);
}

TEST_F(StatsTrackerTest, EachMilestoneAwardsItsTrophyAtGold) {
  // Ties a statistic to its profile counter, the count at which gold is reached and the trophy
  // given for it.
  struct Case {
    ePlayerStats stat;
    u16 UserInfo::*counter;
    u16 gold;
    eTrophyType trophy;
  };
#if TZ_RELEASE
  // Three of the gold limits differ between the builds; games played and super shot attempts need
  // 100 in both.
  const u16 goals = 300, passes = 600, hits = 2000;
#else
  const u16 goals = 200, passes = 100, hits = 500;
#endif
  const Case cases[] = {
      {STATS_GAMES_PLAYED, &UserInfo::mNumGamesPlayed, 100, TROPHY_VETERAN_CUP},
      {STATS_GOALS_FOR, &UserInfo::mNumGoalsScored, goals, TROPHY_SNIPER_CUP},
      {STATS_STS_ATTEMPTS, &UserInfo::mNumSTSAttempts, 100, TROPHY_STRIKER_CUP},
      {STATS_PERFECT_PASSES, &UserInfo::mNumPerfectPasses, passes, TROPHY_TACTICIAN_CUP},
      {STATS_HITS_MADE, &UserInfo::mNumHits, hits, TROPHY_PARAMEDIC_CUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trophy);
    // A blank profile for each case, so a trophy won by an earlier one cannot satisfy the checks.
    Info().mUserInfo = UserInfo{};
    // Starting two short puts the first addition just below gold and the second exactly on it: for
    // a limit of 100, the counter goes 98, 99, 100.
    Info().mUserInfo.*c.counter = static_cast<u16>(c.gold - 2);
    StatsTracker::AddMilestoneUserStat(c.stat, 1);
    EXPECT_FALSE(Info().HasTrophy(c.trophy));
    StatsTracker::AddMilestoneUserStat(c.stat, 1);
    EXPECT_EQ(Info().mUserInfo.*c.counter, c.gold);
    EXPECT_TRUE(Info().HasTrophy(c.trophy));
    EXPECT_EQ(Info().mUserInfo.mTrophies[0], 0) << "no cup trophy";
  }
}

// ---- standings ---------------------------------------------------------------------------

// Team records with points (and, for the tie-breaks, goals and shots).
TeamStats Team(eTeamID id, u16 points) {
  // The totals come from TeamTotals so that they carry the team's identity, as the records in the
  // tracker do; the tests then fill in single counters.
  TeamStats t;
  t.mTeamIndex = id;
  t.mNumPoints = points;
  t.mPlayerTotalStats = TeamStats::TeamTotals(id);
  return t;
}

// Returns positions in the input, best team first, and not team ids. The output has one entry more
// than there are teams and starts as -7 throughout, so an entry the sort did not write is easy to
// recognise.
std::vector<int> SortedTeams(const std::vector<TeamStats>& teams, int wanted) {
  std::vector<int> out(teams.size() + 1, -7);
  StatsTracker::s_pInstance->GetSortedTeamStats(teams.data(), static_cast<int>(teams.size()), out.data(), wanted);
  return out;
}

TEST_F(StatsTrackerTest, StandingsSortByPointsAndKeepTheGivenOrderOfTies) {
  Info().SetMode(GM_STAR_CUP);
  const std::vector<TeamStats> teams = {Team(TEAM_VANTOR, 0), Team(TEAM_BELMO, 3), Team(TEAM_POKKO, 6),
                                        Team(TEAM_FENNET, 3)};
  // The points are 0, 3, 6 and 3, so index 2 leads and index 0 is last. Indices 1 and 3 are level
  // and stay in the order given.
  EXPECT_EQ(SortedTeams(teams, 4), (std::vector<int>{2, 1, 3, 0, -7}));
  EXPECT_EQ(SortedTeams(teams, 2), (std::vector<int>{2, 1, -7, -7, -7})) << "only the leading positions";
  // The input is left alone.
  EXPECT_EQ(teams[0].mNumPoints, 0);
}

TEST_F(StatsTrackerTest, AHumanTeamLevelWithAComputerTeamLeadsOnlyOncePointsAreScored) {
  Info().SetMode(GM_STAR_CUP);
  // The cup marks its human teams in a bit mask with one bit per team id.
  Info().mCurrentCup->mHumanTeams = static_cast<u16>(1u << TEAM_BELMO);
  for (u16 points : {u16(3), u16(0)}) {
    // Both input orders are tried, because with one alone the expected team could lead merely by
    // having been given first.
    for (bool humanFirst : {true, false}) {
      const TeamStats human = Team(TEAM_BELMO, points), computer = Team(TEAM_POKKO, points);
      const std::vector<TeamStats> teams = humanFirst ? std::vector<TeamStats>{human, computer}
                                                      : std::vector<TeamStats>{computer, human};
      const int humanAt = humanFirst ? 0 : 1;
      const std::vector<int> sorted = SortedTeams(teams, 2);
      // At 3 points each the human team leads from either position; at 0 points each the computer
      // team does.
      EXPECT_EQ(sorted[0], points != 0 ? humanAt : 1 - humanAt) << points << " " << humanFirst;
    }
  }
  // Without a current cup no team is human.
  Info().SetMode(GM_FRIENDLY);
  // The input is ordered with the team that was human above in second place. It stays there, so
  // the level teams simply keep their order.
  EXPECT_EQ(SortedTeams({Team(TEAM_POKKO, 3), Team(TEAM_BELMO, 3)}, 2)[0], 0);
}

TEST_F(StatsTrackerTest, TwoHumanTeamsLevelOnPointsGoByTheChainOfStatistics) {
  Info().SetMode(GM_STAR_CUP);
  // Both teams need their bit set, since the statistics are compared only between two human teams.
  Info().mCurrentCup->mHumanTeams = static_cast<u16>((1u << TEAM_BELMO) | (1u << TEAM_POKKO));
  // Each link of the chain decides when every earlier one is level.
  using Setter = void (*)(PlayerStats&, u32);
  // The order of this table is the order in which the tie-breaks are expected to apply. The loop
  // below depends on it.
  const std::pair<const char*, Setter> chain[] = {
      {"goals", [](PlayerStats& s, u32 v) { s.mNumGoalsFor = u16(v); }},
      {"shots", [](PlayerStats& s, u32 v) { s.mNumShotsOnGoal = u16(v); }},
      {"hits", [](PlayerStats& s, u32 v) { s.mNumHitsMade = u16(v); }},
      {"interceptions and steals", [](PlayerStats& s, u32 v) { s.mNumSteals = u16(v); }},
      {"power-ups used", [](PlayerStats& s, u32 v) { s.mNumPowerupsUsed = u16(v); }},
      {"perfect passes", [](PlayerStats& s, u32 v) { s.mNumPerfectPasses = u16(v); }},
      {"button presses", [](PlayerStats& s, u32 v) { s.mNumButtonPresses = v; }},
  };
  // For each link, the earlier ones are made level, this one favours B by a single unit and the
  // later ones favour A. B can then come out ahead only if this link decides.
  for (size_t link = 0; link < std::size(chain); ++link) {
    SCOPED_TRACE(chain[link].first);
    TeamStats a = Team(TEAM_BELMO, 3), b = Team(TEAM_POKKO, 3);
    for (size_t earlier = 0; earlier < link; ++earlier) {
      chain[earlier].second(a.mPlayerTotalStats, 5);
      chain[earlier].second(b.mPlayerTotalStats, 5);
    }
    // In the 16-bit counters 70000 is stored as 4464 and 69999 as 4463, so B still leads by one.
    // Button presses keep the full values.
    chain[link].second(b.mPlayerTotalStats, 70000);
    chain[link].second(a.mPlayerTotalStats, 69999);
    // Every later link favours A, and does not count.
    for (size_t later = link + 1; later < std::size(chain); ++later) chain[later].second(a.mPlayerTotalStats, 9);
    // True means that B belongs above A. Asking again with the teams swapped has to give the
    // opposite answer, or the sort would have no definite order.
    EXPECT_TRUE(StatsTracker::s_pInstance->MoveTeamBUp(a, b));
    EXPECT_FALSE(StatsTracker::s_pInstance->MoveTeamBUp(b, a));
    EXPECT_EQ(SortedTeams({a, b}, 2)[0], 1);
  }
  // Interceptions and steals count as one sum.
  TeamStats a = Team(TEAM_BELMO, 3), b = Team(TEAM_POKKO, 3);
  // A has 2 + 2 = 4 against B's 3, so B stays below. Two interceptions for B then make it 5
  // against 4 and B moves up.
  a.mPlayerTotalStats.mNumPassesIntercepted = 2;
  a.mPlayerTotalStats.mNumSteals = 2;
  b.mPlayerTotalStats.mNumSteals = 3;
  EXPECT_FALSE(StatsTracker::s_pInstance->MoveTeamBUp(a, b));
  b.mPlayerTotalStats.mNumPassesIntercepted = 2;
  EXPECT_TRUE(StatsTracker::s_pInstance->MoveTeamBUp(a, b));
  // Level on everything: the lower team id first.
  const TeamStats low = Team(TEAM_FENNET, 3), high = Team(TEAM_POKKO, 3);
  // The mask is replaced because TEAM_FENNET was not among the human teams before, and the team id
  // decides only at the end of the human teams' chain.
  Info().mCurrentCup->mHumanTeams = static_cast<u16>((1u << TEAM_FENNET) | (1u << TEAM_POKKO));
  EXPECT_TRUE(StatsTracker::s_pInstance->MoveTeamBUp(high, low));
  EXPECT_FALSE(StatsTracker::s_pInstance->MoveTeamBUp(low, high));
  // The lower id comes first from either input order, so this tie does not fall back on the order
  // given.
  EXPECT_EQ(SortedTeams({high, low}, 2), (std::vector<int>{1, 0, -7}));
  EXPECT_EQ(SortedTeams({low, high}, 2), (std::vector<int>{0, 1, -7}));
}

// ---- sorted statistics ---------------------------------------------------------------------

std::vector<int> SortedRecords(const std::vector<PlayerStats>& records, int wanted, ePlayerStats stat,
                               eSortOrder order) {
  // Works like SortedTeams: the result holds positions in the input, and -7 marks entries left
  // unwritten, including the extra one at the end.
  std::vector<int> out(records.size() + 1, -7);
  StatsTracker::GetSortedStats(records.data(), static_cast<int>(records.size()), out.data(), wanted, stat, order);
  return out;
}

TEST_F(StatsTrackerTest, RecordsSortByOneStatistic) {
  std::vector<PlayerStats> records(3);
  records[0].mNumGoalsFor = 2;
  records[1].mNumGoalsFor = 5;
  records[2].mNumGoalsFor = 2;
  EXPECT_EQ(SortedRecords(records, 3, STATS_GOALS_FOR, SORT_DESCENDING), (std::vector<int>{1, 0, 2, -7}));
  // Records 0 and 2 both have 2 goals and keep their given order in either direction; only record
  // 1 changes ends.
  EXPECT_EQ(SortedRecords(records, 3, STATS_GOALS_FOR, SORT_ASCENDING), (std::vector<int>{0, 2, 1, -7}));
  EXPECT_EQ(SortedRecords(records, 1, STATS_GOALS_FOR, SORT_DESCENDING), (std::vector<int>{1, -7, -7, -7}));
  EXPECT_EQ(SortedRecords(records, 3, STATS_GOALS_FOR, static_cast<eSortOrder>(5)), (std::vector<int>{0, 2, 1, -7}))
      << "any other order is ascending";
  // Possession and button presses are compared over 32 bits; games played by its counter.
  records[0].mBallPossessionTime = 0x10000;
  // Cut to 16 bits, 0x10000 and 0x20000 would both be 0 and this record's 0xFFFF would lead.
  // Compared in full it is the smallest and comes last.
  records[1].mBallPossessionTime = 0xFFFF;
  records[2].mBallPossessionTime = 0x20000;
  EXPECT_EQ(SortedRecords(records, 3, STATS_POSSESION_TIME, SORT_DESCENDING), (std::vector<int>{2, 0, 1, -7}));
  records[2].mNumGamesPlayed = 1;
  // Only record 2 has a game played. Records 0 and 1 are level at 0 and keep their order.
  EXPECT_EQ(SortedRecords(records, 3, STATS_GAMES_PLAYED, SORT_DESCENDING), (std::vector<int>{2, 0, 1, -7}));
  // Wins and losses have no counter here: the order stays.
  for (s32 s = STATS_WIN; s <= STATS_OT_LOSS; ++s)
    EXPECT_EQ(SortedRecords(records, 3, static_cast<ePlayerStats>(s), SORT_DESCENDING),
              (std::vector<int>{0, 1, 2, -7}))
        << s;
  EXPECT_EQ(SortedRecords(records, 3, STATS_INVALID, SORT_DESCENDING), (std::vector<int>{0, 1, 2, -7}));
}

TEST_F(StatsTrackerTest, SortsTakeAtMostTheirLimits) {
  std::vector<PlayerStats> records(70);
  // Each record's value equals its index, so an index in the result also tells which value was
  // placed there.
  for (int i = 0; i < 70; ++i) records[i].mNumSteals = static_cast<u16>(i);
  std::vector<int> out(70, -7);
  StatsTracker::GetSortedStats(records.data(), 70, out.data(), 70, STATS_STEALS, SORT_DESCENDING);
  // The limit applies to the input before sorting. Records 64 to 69 have the highest values but
  // are not looked at, so index 63 leads and index 0 takes the last of the 64 positions.
  EXPECT_EQ(out[0], STATS_MAX_SORTED_RECORDS - 1) << "the first 64 records";
  EXPECT_EQ(out[STATS_MAX_SORTED_RECORDS - 1], 0);
  EXPECT_EQ(out[STATS_MAX_SORTED_RECORDS], -7) << "no more positions than records sorted";
  std::vector<TeamStats> teams;
  for (int i = 0; i < 10; ++i) teams.push_back(Team(TEAM_VANTOR, static_cast<u16>(i)));
  const std::vector<int> sorted = SortedTeams(teams, 10);
  // The points rise with the index here too, so the best team within the limit is the last one the
  // sort takes in, and the position after the limit stays unwritten.
  EXPECT_EQ(sorted[0], STATS_MAX_SORTED_TEAMS - 1);
  EXPECT_EQ(sorted[STATS_MAX_SORTED_TEAMS], -7);
}

}  // namespace
