// Match events to sound-event script calls: each game event's record and
// side, the milestones of the match time, good positions of a ball carrier,
// the raising of records as script functions and "no_crowd".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/global/src/eventman/eventman.h"
#include "global/src/ai/fielder.h"
#include "global/src/audio/audio.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "tests/global/audio/crowd_fixture.h"

namespace {

using namespace crowdtest;

// Checks the path from a match event to a script function. GameEvents::Raise files an event,
// DispatchEvents hands it to the audio handler, the handler appends records to g_PendingEvents,
// and raising a record runs a function of the default script. Milestones and good positions have
// no event: they come from AudioScriptEventMgr::Poll, which looks at the clock, the score and the
// ball's owner. The event manager, teams and ball are in place before AudioScriptEventMgr::Init,
// and Purge runs before they are taken away.
class ScriptEventTest : public CrowdTest {
protected:
  void SetUp() override {
    CrowdTest::SetUp();
    m_Events = EventManager::Create(EVENT_POOL_COUNT, EVENT_CONSOLE_RECORD_SIZE);
    g_pEventManager = m_Events;
    for (int side = 0; side < 2; ++side) {
      m_Teams[side].m_nSide = side;
      g_pTeams[side] = &m_Teams[side];
      for (int id = 0; id < 2; ++id) {
        // Index 0 stands for the captain and 1 for a sidekick: the same super-shot event gives
        // CrowdCaptainS2S for the first and CrowdShootToScore for the second.
        m_Fielders[side][id].m_ID = id;
        m_Fielders[side][id].m_pTeam = &m_Teams[side];
      }
      m_Goalies[side].m_ID = 4;
      m_Goalies[side].m_pTeam = &m_Teams[side];
    }
    g_pBall = &m_Ball;
    // With a match of 100 s, a percentage passed to PollAt is also the time in seconds.
    SetDuration(100.0f);
    ReadSettings("");
    CrowdMood::Init();
    AudioScriptEventMgr::Init();
    ASSERT_TRUE(LoadDefaultScript());
  }
  void TearDown() override {
    AudioScriptEventMgr::Purge();
    g_pBall = nullptr;
    g_pTeams[0] = g_pTeams[1] = nullptr;
    g_pEventManager = nullptr;
    delete m_Events;
    CrowdTest::TearDown();
  }

  // The functions the pending records call, in order; the list is emptied.
  std::vector<std::string> Raised() {
    std::vector<std::string> names;
    while (!g_PendingEvents->IsEmpty()) {
      const AUDIO_EVENT_RECORD record = g_PendingEvents->RemoveStart();
      // Cleared before each raise, so a record that runs no function shows up as an empty name and
      // not as the name of the one before it.
      SoundEventScript::pInstance->mCurrentFunction[0] = '\0';
      _AudioEventRaiser::RaiseEvent(record);
      names.push_back(SoundEventScript::pInstance->mCurrentFunction);
    }
    return names;
  }
  // Dispatches the frame's events to the handler.
  std::vector<std::string> Dispatch() {
    // Raised empties the queue as well, so nothing is carried over to the next Dispatch. A test
    // that needs the records to stay pending must call DispatchEvents itself.
    m_Events->DispatchEvents();
    return Raised();
  }
  void SetDuration(f32 seconds) {
    // The game and its tweaks each hold a duration; both are set, so the result does not depend on
    // which of them is read.
    m_Game->m_fGameDuration = seconds;
    m_Game->m_pGameTweaks->fGameDuration = seconds;
  }
  // A poll at a share of the match time.
  void PollAt(f32 percent) {
    // The clock counts 50 updates a second, and adding 0.5 rounds to the nearest one: 50.2 percent
    // of 100 s is 50.2 s, or update 2510.
    ClockAt(static_cast<u32>(percent * m_Game->m_fGameDuration / 100.0f * 50.0f + 0.5f));
    AudioScriptEventMgr::Poll();
  }

  EventManager* m_Events = nullptr;
  cTeam m_Teams[2];
  cFielder m_Fielders[2][2];
  cPlayer m_Goalies[2];
  cBall m_Ball{BALL_BARE};
};

TEST_F(ScriptEventTest, EachGameEventAddsItsRecordForTheRightSide) {
  cFielder* homeCaptain = &m_Fielders[0][0];
  cFielder* homeSidekick = &m_Fielders[0][1];
  cFielder* awaySidekick = &m_Fielders[1][1];
  cFielder* awayCaptain = &m_Fielders[1][0];
  // One row: raise files the events of a single frame, and calls lists the functions expected from
  // them in order. An empty list means that the event must add no record.
  struct Case {
    const char* what;
    std::function<void()> raise;
    std::vector<std::string> calls;
  };
  // Team 0 is Home and team 1 Away, but the side in the name is not always that of the player in
  // the payload: a save by the home keeper is CrowdSaveAway, while a shot takes the shooter's
  // side.
  const std::vector<Case> cases = {
      {"an away goal", [] { GameEvents::Raise<GoalScoredData>(GE_GOAL_SCORED)->uTeamIndex = 1; }, {"CrowdGoalAway"}},
      {"a home goal", [] { GameEvents::Raise<GoalScoredData>(GE_GOAL_SCORED)->uTeamIndex = 0; }, {"CrowdGoalHome"}},
      {"the kick-off pass", [] { GameEvents::Raise(GE_FIELDER_TIMED_ACTION); }, {"CrowdKickOff"}},
      {"the kick-off itself", [] { GameEvents::Raise(GE_KICKOFF); }, {}},
      {"a home keeper's save", [&] { GameEvents::Raise<GoalieSaveData>(GE_GOALIE_SAVE)->pGoalie = &m_Goalies[0]; },
       {"CrowdSaveAway"}},
      {"an away shot", [&] { GameEvents::Raise<ShotAtGoalData>(GE_SHOT)->pShooter = awaySidekick; }, {"CrowdShotAway"}},
      {"a home wind-up", [&] { GameEvents::Raise<ShotAtGoalData>(GE_SHOT_WINDUP)->pShooter = homeSidekick; },
       {"CrowdWindUpHome"}},
      {"a hit on a player",
       [&] {
         // The start of a hit is named for the attacker's side; with the two players on different
         // teams a mix-up would show.
         PlayerAttackData* a = GameEvents::Raise<PlayerAttackData>(GE_HIT_START);
         a->pAttacker = homeSidekick;
         a->pTarget = awaySidekick;
       },
       {"CrowdAttackHome"}},
      {"a slide at nobody", [&] { GameEvents::Raise<PlayerAttackData>(GE_SLIDE_START)->pAttacker = homeSidekick; }, {}},
      {"a slide's contact",
       [&] {
         // The same two players as in the hit, yet here the target's side gives the name, hence
         // Away.
         PlayerAttackData* a = GameEvents::Raise<PlayerAttackData>(GE_SLIDE_CONTACT);
         a->pAttacker = homeSidekick;
         a->pTarget = awaySidekick;
       },
       {"CrowdHitAway"}},
      {"a shot off the wall at x > 0",
       [] {
         // The wall event carries no team, so the sign of x picks the side: 3 gives Home and -3
         // gives Away. Without bIsShot no record is added at all.
         CollisionBallWallData* w = GameEvents::Raise<CollisionBallWallData>(GE_BALL_WALL_COLLISION);
         w->bIsShot = true;
         w->position.x = 3.0f;
       },
       {"CrowdMissHome"}},
      {"a shot off the wall at x < 0",
       [] {
         CollisionBallWallData* w = GameEvents::Raise<CollisionBallWallData>(GE_BALL_WALL_COLLISION);
         w->bIsShot = true;
         w->position.x = -3.0f;
       },
       {"CrowdMissAway"}},
      {"a wall contact that is no shot",
       [] { GameEvents::Raise<CollisionBallWallData>(GE_BALL_WALL_COLLISION)->position.x = 3.0f; }, {}},
      {"the away post", [] { GameEvents::Raise<CollisionBallGoalpostData>(GE_BALL_GOALPOST_COLLISION)->uTeamIndex = 1; },
       {"CrowdPostAway"}},
      {"the chained biter", [&] { GameEvents::Raise<ShotAtGoalData>(GE_GRINDEL_SHOT)->pShooter = awaySidekick; },
       {"CrowdGrindelAway"}},
      {"a captain's super shot", [&] { GameEvents::Raise<ShotAtGoalData>(GE_SUPER_SHOT_START)->pShooter = homeCaptain; },
       {"CrowdCaptainS2SHome"}},
      {"a sidekick's super shot",
       [&] { GameEvents::Raise<ShotAtGoalData>(GE_SUPER_SHOT_START)->pShooter = awaySidekick; },
       {"CrowdShootToScoreAway"}},
      {"a pass", [&] { GameEvents::Raise<PassBallData>(GE_PASS_RELEASED)->pPasser = awayCaptain; },
       {"CrowdPerfectPassAway"}},
      {"a cut-scene of any case", [] { GameEvents::Raise<NISData>(GE_NIS)->Type = "enterstadiumAWAY"; },
       {"CrowdIntroAway"}},
      {"the flyby", [] { GameEvents::Raise<NISData>(GE_NIS)->Type = "Flyby"; }, {"CrowdOpeningFlyby"}},
      {"an unknown cut-scene", [] { GameEvents::Raise<NISData>(GE_NIS)->Type = "Celebrate"; }, {}},
      {"a goal read without its payload", [] { GameEvents::Raise(GE_GOAL_SCORED); }, {}},
      {"a shot without a shooter", [] { GameEvents::Raise<ShotAtGoalData>(GE_SHOT); }, {}},
      {"a win by the home side",
       [&] {
         m_Teams[0].m_nScore = 2;
         m_Teams[1].m_nScore = 1;
         GameEvents::Raise(GE_PRESENTATION_FINISHED);
       },
       {"CrowdWinHome"}},
      {"level scores at the end",
       [&] {
         // Home needs strictly more goals: 2 to 1 gives CrowdWinHome, while 1 to 1 falls to Away.
         m_Teams[0].m_nScore = m_Teams[1].m_nScore = 1;
         GameEvents::Raise(GE_PRESENTATION_FINISHED);
       },
       {"CrowdWinAway"}},
      {"two events of one frame, in order",
       [&] {
         // Both events wait for the same dispatch, and their records must keep the order in which
         // they were raised.
         GameEvents::Raise<ShotAtGoalData>(GE_SHOT)->pShooter = homeSidekick;
         GameEvents::Raise<GoalScoredData>(GE_GOAL_SCORED)->uTeamIndex = 0;
       },
       {"CrowdShotHome", "CrowdGoalHome"}},
  };
  for (const Case& c : cases) {
    CaptureReports reports;   // the refused payloads' messages
    c.raise();
    EXPECT_EQ(Dispatch(), c.calls) << c.what;
  }
}

TEST_F(ScriptEventTest, BossAttacksCountOnlyInPlayButTheirEndAlways) {
  struct Case {
    eGameState state;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {GS_NONE, {"CrowdGorathAttackEnd"}},
      {GS_PRE_GAME, {"CrowdGorathAttackEnd"}},
      {GS_KICKOFF, {"CrowdGorathAttackEnd"}},
      {GS_POST_GOAL, {"CrowdGorathAttackEnd"}},
      {GS_END_GAME, {"CrowdGorathAttackEnd"}},
      {GS_GAMEPLAY, {"CrowdGorathAttackStart", "CrowdGorathAttackEnd"}},
      {GS_OVERTIME, {"CrowdGorathAttackStart", "CrowdGorathAttackEnd"}},
  };
  for (const Case& c : cases) {
    // The start is accepted only in GS_GAMEPLAY and GS_OVERTIME. The end is accepted in each state
    // listed, so an attack begun in play can still be closed after a goal has changed the state.
    m_Game->m_eGameState = c.state;
    GameEvents::Raise(GE_GORATH_APPEARS);
    GameEvents::Raise(GE_GORATH_HIDES);
    EXPECT_EQ(Dispatch(), c.calls) << "match state " << c.state;
  }
}

TEST_F(ScriptEventTest, NothingIsAddedWhileNoMatchBallExists) {
  // The same event gives CrowdKickOff when a ball exists, so the empty result comes from the
  // missing ball alone.
  g_pBall = nullptr;
  GameEvents::Raise(GE_FIELDER_TIMED_ACTION);
  EXPECT_TRUE(Dispatch().empty());
}

TEST_F(ScriptEventTest, EachMilestoneOfTheMatchTimeIsAddedOnceOnTheFirstPollThatReachesIt) {
  // Twenty polls inside one milestone must give one record. The score is still level, which
  // selects the close-score call.
  for (int i = 0; i < 20; ++i) PollAt(93.2f);
  EXPECT_EQ(Raised(), std::vector<std::string>{"CrowdFinalSecondsCloseScore"});
  // A poll off the milestone arms it again. Without this one, the polls at 93.5 and 93.6 would
  // count as more of the first visit and stay silent.
  PollAt(94.0f);
  m_Teams[1].m_nScore = 1;
  PollAt(93.5f);
  PollAt(93.6f);
  EXPECT_EQ(Raised(), std::vector<std::string>{"CrowdFinalSecondsLeadingAway"});
  // 49 and 60 are the polls between milestones: 50.2 is heard, 50.5 is a repeat, and 60 frees the
  // way for 75.1.
  PollAt(49.0f);
  PollAt(50.2f);
  PollAt(50.5f);
  PollAt(60.0f);
  PollAt(75.1f);
  EXPECT_EQ(Raised(), (std::vector<std::string>{"CrowdHalfTime", "CrowdLastPeriod"}));
  PollAt(75.2f);
  // 100.3 comes directly after 75.2 with no poll between milestones, so it is passed over. Going
  // back to 99 first makes the same time heard.
  PollAt(100.3f);
  EXPECT_TRUE(Raised().empty()) << "one milestone straight after another is not heard";
  PollAt(99.0f);
  PollAt(100.3f);
  EXPECT_EQ(Raised(), std::vector<std::string>{"CrowdSuddenDeath"});
  // The poll at 99 arms the milestone here as before, so the silence is due to the match state and
  // not to a repeat.
  m_Game->m_eGameState = GS_END_GAME;
  PollAt(99.0f);
  PollAt(100.2f);
  EXPECT_TRUE(Raised().empty()) << "the game is over";
  m_Game->m_eGameState = GS_OVERTIME;
  PollAt(99.0f);
  PollAt(100.4f);
  EXPECT_EQ(Raised(), std::vector<std::string>{"CrowdSuddenDeath"}) << "level at full time";
  SetDuration(0.0f);
  // The clock is set directly because PollAt multiplies by the duration and would land on update
  // 0. 2510 is the half-time update of the 100 s match.
  ClockAt(2510);
  AudioScriptEventMgr::Poll();
  EXPECT_TRUE(Raised().empty()) << "a match of no length has no milestones";
}

TEST_F(ScriptEventTest, ACarrierInAGoodPositionIsCalledAtOnceForANewTeamThenEveryFiveSeconds) {
  Config::Global().Set("GoodToShoot", 0.0f);   // every carrier is in a good position
  // Each change of a threshold in this test is followed by Init before the next poll.
  AudioScriptEventMgr::Init();
  u32 updates = 1000;
  ClockAt(updates);
  m_Ball.m_pOwner = &m_Fielders[0][1];
  AudioScriptEventMgr::Poll();
  EXPECT_EQ(Raised(), std::vector<std::string>{"CrowdGoodPositionHome"});
  // Polls each update from 1001 to 1249, all inside the 250 updates that make up 5 s; the next
  // call is expected at 1251.
  for (u32 t = 1001; t < 1000 + 5 * 50; ++t) {
    ClockAt(t);
    AudioScriptEventMgr::Poll();
  }
  EXPECT_TRUE(Raised().empty()) << "the same team waits 5 s";
  updates = 1000 + 5 * 50 + 1;
  ClockAt(updates);
  AudioScriptEventMgr::Poll();
  EXPECT_EQ(Raised(), std::vector<std::string>{"CrowdGoodPositionHome"});
  m_Ball.m_pOwner = &m_Fielders[1][0];
  // The clock has not moved since the home call, so only the change of team can let this one
  // through.
  AudioScriptEventMgr::Poll();
  EXPECT_EQ(Raised(), std::vector<std::string>{"CrowdGoodPositionAway"}) << "a team that won the ball: at once";
  m_Ball.m_pOwner = &m_Goalies[0];
  // Ten seconds on, the wait is over, so the silence must come from the owner being a goalkeeper.
  updates += 10 * 50;
  ClockAt(updates);
  AudioScriptEventMgr::Poll();
  EXPECT_TRUE(Raised().empty()) << "a goalkeeper holding the ball is no field player";

  // Not good to shoot (the interim answer is 0), but through on goal: no
  // opponent near the carrier nor in its way.
  Config::Global().Set("GoodToShoot", 0.5f);
  AudioScriptEventMgr::Init();
  m_Ball.m_pOwner = &m_Fielders[0][1];
  updates += 10 * 50;
  ClockAt(updates);
  AudioScriptEventMgr::Poll();
  EXPECT_EQ(Raised(), std::vector<std::string>{"CrowdGoodPositionHome"}) << "on a breakaway";
  // A breakaway beyond any answer: neither question calls it.
  Config::Global().Set("OnBreakaway", 1.5f);
  AudioScriptEventMgr::Init();
  // Again past the wait, which leaves the threshold of 1.5 as the only reason for silence.
  updates += 10 * 50;
  ClockAt(updates);
  AudioScriptEventMgr::Poll();
  EXPECT_TRUE(Raised().empty());
  Config::Global().Set("OnBreakaway", 0.5f);
  AudioScriptEventMgr::Init();
}

TEST_F(ScriptEventTest, TheAudioUpdateRaisesRecordsUnlessNoCrowdKeepsThemPending) {
  Audio::g_bAudioInitialized = true;
  GameEvents::Raise(GE_FIELDER_TIMED_ACTION);
  // Not Dispatch, which would take the record out before Audio::Update can be seen to leave it
  // there.
  m_Events->DispatchEvents();
  Config::Global().Set("no_crowd", true);
  Audio::Update(kTick);
  EXPECT_FALSE(g_PendingEvents->IsEmpty()) << "neither raised nor removed";
  Config::Global().Set("no_crowd", false);
  Audio::Update(kTick);
  // Put back before the checks, since a failing ASSERT returns at once and would leave the flag
  // set for later tests.
  Audio::g_bAudioInitialized = false;
  EXPECT_TRUE(g_PendingEvents->IsEmpty());
  EXPECT_STREQ(SoundEventScript::pInstance->mCurrentFunction, "CrowdKickOff");
  ASSERT_NE(Queued(m_Announcer, 0), nullptr);
  EXPECT_EQ(Queued(m_Announcer, 0)->StreamId, Id("anc_kickoff"));
}

TEST_F(ScriptEventTest, PurgeDropsThePendingRecordsAndTheHandler) {
  AudioScriptEventMgr::AddEvent(AE_Goal, AET_Home);
  // TearDown calls Purge once more, so a second call with nothing left has to be harmless.
  AudioScriptEventMgr::Purge();
  EXPECT_EQ(g_PendingEvents, nullptr);
  EXPECT_EQ(g_pAudioEventHandler, nullptr);
  // The rest passes by returning: the dispatch, AddEvent and DispatchPendingEvents all have to
  // cope with the handler and the queue being gone.
  GameEvents::Raise(GE_FIELDER_TIMED_ACTION);
  m_Events->DispatchEvents();
  AudioScriptEventMgr::AddEvent(AE_Goal, AET_Home);   // nothing outside a match
  AudioScriptEventMgr::DispatchPendingEvents();
}

}  // namespace
