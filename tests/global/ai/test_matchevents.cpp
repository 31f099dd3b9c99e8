// The AI event handler's other events: the clock held through super shots,
// the end of the game's presentation, the presentation's directions, the
// kick-off's pass, receptions and the power-up meters.
#include <gtest/gtest.h>

#include <vector>

#include "global/src/audio/CharacterAudio.h"
#include "tests/global/ai/match_test.h"

namespace matchcoretest {

// Each raise is followed by a Dispatch before the clock is read. The cases run in order, each
// starting from the clock state the one before left.
TEST_F(MatchTest, TheClockHoldsThroughASuperShotAndStaysStoppedAfterAGoal) {
  g_pGame->InitGameState(GS_GAMEPLAY);
  ASSERT_TRUE(ClockRunning());
  GameEvents::Raise(GE_SUPER_SHOT_START);
  Dispatch();
  EXPECT_FALSE(ClockRunning());
  GameEvents::Raise(GE_SUPER_SHOT_END);
  Dispatch();
  EXPECT_TRUE(ClockRunning()) << "the shot ended in play";
  // A received pass stops the clock again, so the post-goal part below starts from a stopped
  // clock.
  GameEvents::Raise(GE_RECEIVE_PASS);
  Dispatch();
  EXPECT_FALSE(ClockRunning());
  // The super shot scores: the pass ends in the post-goal state.
  g_pGame->InitGameState(GS_POST_GOAL);
  // In play GE_SUPER_SHOT_END has just restarted the clock; after a goal neither it nor
  // GE_PASS_TARGET_CLEARED may. The event number is added to the message to tell the two rounds
  // apart.
  for (u32 end : {GE_SUPER_SHOT_END, GE_PASS_TARGET_CLEARED}) {
    GameEvents::Raise(end);
    Dispatch();
    EXPECT_FALSE(ClockRunning()) << end;
  }
#if !TZ_RELEASE
  // With "No_Clock" the clock stays stopped in play too.
  g_pGame->m_eGameState = GS_GAMEPLAY;
  // The flag is a global, so it is put back straight after the Dispatch and before the check. The
  // state is written directly instead of through InitGameState, which leaves the clock stopped as
  // the loop above left it.
  g_bNoEndGame = true;
  GameEvents::Raise(GE_SUPER_SHOT_END);
  Dispatch();
  g_bNoEndGame = false;
  EXPECT_FALSE(ClockRunning());
#endif
}

// A sound player whose every sound plays (the handle is a token, no voice).
class LoopingSFX : public Audio::cCharacterSFX {
public:
  // The address of a member is never null and differs from object to object. It serves only as a
  // value to compare and must not be used as a real voice.
  Audio::SFXHandle Play(Audio::SoundAttributes&) override { return reinterpret_cast<Audio::SFXHandle>(&m_Token); }
  int m_Token = 0;
};

TEST_F(MatchTest, TheEndOfTheGamesPresentationStopsTheFieldPlayersRunningSounds) {
  std::vector<cPlayer*> players;
  for (int side = 0; side < 2; ++side) {
    for (cFielder* f : m_Fielders[side]) players.push_back(f);
    players.push_back(m_Goalies[side]);
  }
  // The assertion proves each loop really runs before the event. Without it, a field player whose
  // loop had never started would pass the check below.
  for (cPlayer* p : players) {
    p->m_pCharacterSFX = new LoopingSFX;
    p->m_pCharacterSFX->StartMovementLoop();
    ASSERT_TRUE(p->m_pCharacterSFX->IsMovementLoopStarted());
  }
  GameEvents::Raise(GE_PRESENTATION_FINISHED);
  Dispatch();
  // The expected value is the player's own type: a goalkeeper's loop must still be running, a
  // fielder's must have stopped.
  for (cPlayer* p : players)
    EXPECT_EQ(p->m_pCharacterSFX->IsMovementLoopStarted(), p->IsGoalieType())
        << "side " << p->GetSide() << " player " << p->m_ID;
  // The test allocated these sound objects, so it deletes them and clears the pointers, leaving no
  // player with a dangling one.
  for (cPlayer* p : players) {
    delete p->m_pCharacterSFX;
    p->m_pCharacterSFX = nullptr;
  }
}

TEST_F(MatchTest, TheDirectionsSendEveryFieldPlayerToItsPlaceAtOnceWhileItRunsElseAfterItsAction) {
  g_pGame->m_eGameState = GS_POST_GOAL;
  // The four running actions start at once; the neighbours of that range and
  // the other actions wait.
  const eFielderActionState actions[2][g_nNumFieldersPerTeam] = {
      {ACTION_RUNNING, ACTION_RECEIVE_PASS, ACTION_RUNNING_WB_TURBO_TURN, ACTION_NEED_ACTION},
      {ACTION_SHOT, ACTION_RUNNING_WB, ACTION_HIT_REACT, ACTION_RUNNING_WB_TURBO}};
  // Each side gets two running and two other actions. On side 1, for example, player 1
  // (ACTION_RUNNING_WB) must leave at once while player 0 (ACTION_SHOT) must have the run queued.
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) m_Fielders[side][i]->m_eActionState = actions[side][i];
  const Directions places = SomePlaces();
  // A missing payload and one of another kind send nobody.
  GameEvents::Raise(GE_CHARACTER_DIRECTION);
  // This payload holds a real fielder but is not a set of directions, so the handler has to check
  // the kind of payload before it reads places from it.
  GameEvents::Raise<CollisionChainPlayerData>(GE_CHARACTER_DIRECTION)->pFielder = m_Fielders[0][0];
  Dispatch();
  // Both the current and the queued desire must be untouched, which also gives the valid
  // directions below a clean start.
  for (int side = 0; side < 2; ++side) {
    for (cFielder* f : m_Fielders[side]) {
      EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_NEED_DESIRE);
      EXPECT_EQ(f->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_NEED_DESIRE);
    }
  }

  RaiseDirections(places);
  Dispatch();
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      SCOPED_TRACE(testing::Message() << "side " << side << " player " << i);
      const cFielder* f = m_Fielders[side][i];
      const tzVector3& place = side == 0 ? places.home[i] : places.away[i];
      // The range test relies on the four running actions being consecutive in the enum. An action
      // inserted between them would count as running here.
      const bool running = actions[side][i] >= ACTION_RUNNING && actions[side][i] <= ACTION_RUNNING_WB_TURBO_TURN;
      if (running) {
        EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_RUN_TO_LOCATION);
        EXPECT_FLOAT_EQ(f->m_fDesireConfidence, 0.5f);
        // The desire's shared spread is drawn from a generator the cases before share.
        EXPECT_NEAR(f->m_tDesireDuration.GetSeconds(), 1000000.0f, 0.5f * g_fDesireDurationRandomRange + 0.07f);
        EXPECT_EQ(f->m_DesireCommonVars.v3DesiredPosition.x, place.x);
        EXPECT_EQ(f->m_DesireCommonVars.v3DesiredPosition.y, place.y);
        // A desire that started at once must not be queued as well, or the player would be sent a
        // second time.
        EXPECT_EQ(f->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_NEED_DESIRE);
      } else {
        // A busy player keeps its current desire. The run waits in the queue with the place as its
        // first option and no second option.
        EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_NEED_DESIRE);
        const sDesireParams& q = f->m_sQueuedDesireParams;
        EXPECT_EQ(q.eDesireType, FIELDERDESIRE_RUN_TO_LOCATION);
        EXPECT_FLOAT_EQ(q.fDuration, 1000000.0f);
        // The type is asserted first because the next two checks read the vector member of the
        // option's data.
        ASSERT_EQ(q.opt1.mType, FT_VECTOR);
        EXPECT_EQ(q.opt1.mData.vector.x, place.x);
        EXPECT_EQ(q.opt1.mData.vector.y, place.y);
        EXPECT_EQ(q.opt1.Confidence, 0.0f);
        EXPECT_EQ(q.opt1.SelectionChance, 1.0f);
        EXPECT_EQ(q.opt2.mType, FT_UNSPECIFIED);
      }
    }
  }
}

// The same GE_POST_RESET event drives all three cases; only the ball's holder and his pad differ.
// The state is set back to GS_KICKOFF before each, since a pass or an unheld ball moves it to
// GS_GAMEPLAY.
TEST_F(MatchTest, TheKickOffPassesAtOnceForTheAIAndWaitsForAHuman) {
  g_pGame->m_eGameState = GS_KICKOFF;
  // Nobody holds the ball: play at once.
  GameEvents::Raise(GE_POST_RESET);
  std::vector<u32> raised = Dispatch();
  EXPECT_TRUE(Has(raised, GE_FIELDER_TIMED_ACTION));
  EXPECT_EQ(g_pGame->m_eGameState, GS_GAMEPLAY);

  // An AI captain passes to a sidekick and play starts.
  g_pGame->m_eGameState = GS_KICKOFF;
  cFielder* captain = m_Fielders[0][0];
  captain->PickupBall(m_Ball);
  // Taking the events here keeps whatever the pickup raised out of the list that is checked after
  // the reset.
  TakeEvents();
  GameEvents::Raise(GE_POST_RESET);
  raised = Dispatch();
  EXPECT_TRUE(Has(raised, GE_PASS));
  EXPECT_TRUE(Has(raised, GE_FIELDER_TIMED_ACTION));
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  cPlayer* target = m_Ball->GetPassTarget();
  // Any of the three team mates will do; the test does not fix which one the captain picks.
  EXPECT_TRUE(target == m_Fielders[0][1] || target == m_Fielders[0][2] || target == m_Fielders[0][3]);
  EXPECT_FALSE(captain->mbCanKickoff);
  EXPECT_EQ(g_pGame->m_eGameState, GS_GAMEPLAY);

  // A human captain gets the wait and no pass.
  g_pGame->m_eGameState = GS_KICKOFF;
  // The AI's pass left a target on the ball. It is cleared so that the human case starts without a
  // pass under way.
  m_Ball->ClearPassTarget();
  captain->PickupBall(m_Ball);
  captain->SetAIPad(Pad(0));
  TakeEvents();
  GameEvents::Raise(GE_POST_RESET);
  raised = Dispatch();
  EXPECT_FALSE(Has(raised, GE_PASS));
  EXPECT_FALSE(Has(raised, GE_FIELDER_TIMED_ACTION));
  EXPECT_EQ(m_Ball->GetOwner(), captain);
  EXPECT_TRUE(captain->mbCanKickoff);
  EXPECT_FLOAT_EQ(captain->mtKickOffWaitTimer.GetSeconds(), 2.0f);
  EXPECT_EQ(g_pGame->m_eGameState, GS_KICKOFF);

  // A goal takes the pads back.
  GameEvents::Raise<GoalScoredData>(GE_GOAL_SCORED);
  Dispatch();
  EXPECT_EQ(captain->GetGlobalPad(), nullptr);
}

TEST_F(MatchTest, AReceptionByTheOtherSideResetsBothTeamsMarkAndRoleTimers) {
  cFielder* passer = m_Fielders[0][0];
  struct Case {
    cFielder* receiver;
    bool resets;
  };
  for (const Case c : {Case{m_Fielders[0][1], false}, Case{m_Fielders[1][1], true}}) {
    for (cTeam& t : m_Teams) {
      // The timers start above zero, so a packed time of zero afterwards can only come from a
      // reset.
      t.mtMarkTimer.SetSeconds(0.3f);
      t.mtRoleTimer.SetSeconds(0.3f);
    }
    // The previous owner is the home captain in both rounds. A receiver on side 0 is therefore a
    // team mate and changes nothing, while one on side 1 is a change of possession.
    m_Ball->m_pPrevOwner = passer;
    ReceiveBallData* d = GameEvents::Raise<ReceiveBallData>(GE_BALL_RECEIVED);
    d->pReceiver = c.receiver;
    Dispatch();
    for (const cTeam& t : m_Teams) {
      EXPECT_EQ(t.mtMarkTimer.m_uPackedTime == 0, c.resets);
      EXPECT_EQ(t.mtRoleTimer.m_uPackedTime == 0, c.resets);
    }
  }
}

TEST_F(MatchTest, FoulsAndAwardsFillTheRightTeamsMeter) {
  struct Case {
    u32 event;
    f32 worth;
    f32 home, away;
  };
  // The acting player is always on the home side. An award of 0.25 goes to his own meter, a foul
  // worth 0.5 goes to the away meter, and a worth of -1 leaves both at 0 instead of taking one
  // below it.
  for (const Case c : {Case{GE_POWERUP_AWARDED, 0.25f, 0.25f, 0.0f}, Case{GE_POWERUP_AWARDED, 0.0f, 0.0f, 0.0f},
                       Case{GE_FOUL, 0.5f, 0.0f, 0.5f}, Case{GE_FOUL_HIT_NO_BALL, -1.0f, 0.0f, 0.0f}}) {
    // Both meters are emptied for each case, so that an earlier award does not add to the next
    // result.
    for (cTeam& t : m_Teams) t.mfPowerupMeter = 0.0f;
    if (c.event == GE_POWERUP_AWARDED) {
      PowerupData* d = GameEvents::Raise<PowerupData>(c.event);
      d->pAwarder = m_Fielders[0][1];
      d->fAwardWorth = c.worth;
    } else {
      PenaltyData* d = GameEvents::Raise<PenaltyData>(c.event);
      d->pFouler = m_Fielders[0][1];
      d->pFoulee = m_Fielders[1][2];
      d->fPenaltyWorth = c.worth;
    }
    Dispatch();
    EXPECT_FLOAT_EQ(m_Teams[0].mfPowerupMeter, c.home) << c.event << " " << c.worth;
    EXPECT_FLOAT_EQ(m_Teams[1].mfPowerupMeter, c.away) << c.event << " " << c.worth;
  }
}

}  // namespace matchcoretest
