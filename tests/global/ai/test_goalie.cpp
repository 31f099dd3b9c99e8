// The goalkeeper's construction, state table and clean-ups, the return to
// positioning, the reactions to goals, kick-offs and the end of a game, the
// offplay clips, fatigue and the development switches.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/global/src/core/config.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/fielder.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/physicscharacter.h"
#include "tests/global/ai/goalie_fixture.h"

namespace goalietest {

namespace {

// Puts goalkeepers into a state by writing their fields directly, lets one step run (a
// constructor, a clean-up, an event dispatch or some ticks) and reads the fields back. Events take
// two calls: Raise queues one and Dispatch hands it to Goalie::EventHandler, which SetUp
// registers, so a test may still change keepers in between. Much of what is checked lives outside
// a single keeper: the measured distances and the switches are globals, and the net checks and
// pCurGoalie are static members. Tests therefore set these before relying on them.
class GoalieTest : public KeeperMatch {
protected:
  void SetUp() override {
    KeeperMatch::SetUp();
    m_Events->AddEventHandler(Goalie::EventHandler, nullptr, GE_HANDLER_MATCH_LOGIC);
  }
  // The side is the one that scored, so the other side's keeper has conceded. The data is filled
  // in after Raise returns, which works because the handler reads it no earlier than Dispatch. On
  // failure ASSERT_NE leaves just this helper, not the calling test.
  void RaiseGoal(u8 side) {
    GoalScoredData* d = GameEvents::Raise<GoalScoredData>(GE_GOAL_SCORED);
    ASSERT_NE(d, nullptr);
    d->uTeamIndex = side;
    d->uNumGoalsScored = 1;
  }
};

// ---- the state table and construction ----------------------------------------------------

TEST(GoalieTables, EveryStateHasItsRowInOrderAndTheTableEnds) {
  for (int i = 0; i < NUM_GOALIE_ACTIONS; ++i) {
    // State number and row index must agree because rows are looked up by plain indexing, as the
    // clean-up test below does for its trace.
    EXPECT_EQ(gStateInfo[i].state, i);
    ASSERT_NE(gStateInfo[i].name, nullptr) << i;
    EXPECT_GT(std::strlen(gStateInfo[i].name), 0u) << i;
  }
  EXPECT_EQ(gStateInfo[NUM_GOALIE_ACTIONS].state, -1);
  EXPECT_STREQ(gStateInfo[NUM_GOALIE_ACTIONS].name, "END");
  struct Case {
    int state;
    const char* name;
  };
  // The index check above cannot notice names that sit in the wrong rows, so a few are compared by
  // text.
  for (const Case c : {Case{GOALIEACTION_MOVE, "MOVE"}, Case{GOALIEACTION_SAVE_REPOSITION, "SAVE REPOS"},
                       Case{GOALIEACTION_STS_ATTACK_SETUP, "STS ATK SETUP"}, Case{GOALIEACTION_PRE_CROUCH, "CROUCH"},
                       Case{GOALIEACTION_LOOSEBALL_PURSUE_BOUNCING, "LOOSEBALL BOUNCE"},
                       Case{GOALIEACTION_OFFPLAY, "OFFPLAY"}, Case{GOALIEACTION_SNAP_BALL, "SNAP BALL"}})
    EXPECT_STREQ(gStateInfo[c.state].name, c.name);
  EXPECT_STREQ(substatenames[GOALIEMOVE_DEFAULT], "DEFAULT");
  EXPECT_STREQ(substatenames[GOALIEMOVE_STRAFE], "STRAFE");
  EXPECT_STREQ(substatenames[GOALIEMOVE_FINISH], "FINISH");
}

// The thresholds come from the default disc's step and strafe clips, once:
// the second keeper keeps what the first measured (and a tweak since).
TEST_F(GoalieTest, TheFirstDiscKeeperMeasuresTheThresholdsAndStartsIdleAndRested) {
  // Clearing the flag makes the next keeper measure again, and -1 cannot pass for a measured
  // distance, so results left by an earlier test cannot satisfy the checks.
  gbGoalieActionDataSetup = false;
  gfGoalieStepDist = gfGoalieStrafeDist = gfGoalieRunDist = -1.0f;
  Goalie* g = DiscKeeper(0);
  ASSERT_NE(g->m_pAnimInventory, nullptr);
  tzVector3 step, strafe;
  g->GetJointPositionFuture(step, GANIM_STEP_RIGHT, -1, 1.0f, true, true, false);
  g->GetJointPositionFuture(strafe, GANIM_STRAFE_RIGHT, -1, 1.0f, true, true, false);
  EXPECT_TRUE(gbGoalieActionDataSetup);
  // The thresholds are multiples of the clips' travel along y, with the sign removed: 0.6 of the
  // step, 0.6 of the strafe and 1.8 of the strafe. The run distance is thus three times the strafe
  // distance, and the order step, strafe, run holds as long as the step clip travels less than the
  // strafe clip.
  EXPECT_FLOAT_EQ(gfGoalieStepDist, std::fabs(0.6f * step.y));
  EXPECT_FLOAT_EQ(gfGoalieStrafeDist, std::fabs(0.6f * strafe.y));
  EXPECT_FLOAT_EQ(gfGoalieRunDist, std::fabs(1.8f * strafe.y));
  EXPECT_GT(gfGoalieStepDist, 0.0f);
  EXPECT_LT(gfGoalieStepDist, gfGoalieStrafeDist);
  EXPECT_LT(gfGoalieStrafeDist, gfGoalieRunDist);
  EXPECT_NEAR(gfGoalieStepDist, kDiscStepDist, 0.01f);
  EXPECT_NEAR(gfGoalieStrafeDist, kDiscStrafeDist, 0.01f);
  EXPECT_NEAR(gfGoalieRunDist, kDiscRunDist, 0.02f);

  EXPECT_EQ(g->m_ID, 4);
  EXPECT_EQ(g->GetClassType(), GOALIE);
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE);
  EXPECT_EQ(g->mnSubstate, GOALIEMOVE_IDLE);
  EXPECT_EQ(g->m_eAnimID, GANIM_IDLE);
  EXPECT_EQ(g->m_eMovementState, MOVEMENT_FROM_ANIM);
  EXPECT_FLOAT_EQ(g->mFatigue.mfEnergyLevel, 100.0f);
  EXPECT_FLOAT_EQ(g->mFatigue.mfRecoverRate, g->GetGoalieTweaks()->fFatigueRecoverRate);
  EXPECT_EQ(g->muSaveType, 0xFFFFu);
  EXPECT_FLOAT_EQ(g->mfSpeedScale, 1.0f);
  EXPECT_EQ(g->mUrgency, URGENCY_LOW);
  EXPECT_EQ(g->mnOffplayPending, GOALIE_OFFPLAY_NONE);
  EXPECT_TRUE(g->mbDoHeadTrack);
  ASSERT_NE(g->GetPhysicsGoalie(), nullptr);
  EXPECT_EQ(g->GetPhysicsGoalie()->m_CanCollideWithBall, 1u);
  EXPECT_EQ(g->GetPhysicsGoalie()->m_CanCollidedWithGoalLine, 1u);

  // The second keeper reads the switches again from the configuration.
  gfGoalieStepDist = 0.4f;
  const bool noSaves = Config::Global().Get<bool>("no_saves", false);
  // The inverted value shows that the switch is read anew. It has to be in the store before the
  // keeper is made, and the old value goes back at once because the store outlives the test; the
  // flag keeps what was read.
  Config::Global().Set("no_saves", !noSaves);
  DiscKeeper(1);
  Config::Global().Set("no_saves", noSaves);
  EXPECT_FLOAT_EQ(gfGoalieStepDist, 0.4f) << "measured once, for both keepers";
  EXPECT_FLOAT_EQ(gfGoalieStrafeDist, std::fabs(0.6f * strafe.y));
  EXPECT_EQ(gbNoSaves, !noSaves);
}

TEST(GoalieSwitches, EachKeyIsReadWithItsDefaultWhichAMissingKeyStores) {
  struct Case {
    const char* key;
    bool* flag;
    bool fallback;
  };
  const Case cases[] = {{"goalie_move_ball", &gbMoveBall, false},    {"show_goalie_state", &gbShowGoalieState, false},
                        {"goalie_no_loose_ball", &gbNoLooseBall, false}, {"goalie_no_attack", &gbNoAttackCarrier, false},
                        {"goalie_ball_spot", &gbGoalieThrowSpot, false}, {"save_debug", &gbGoalieFreeze, false},
                        {"goalie_reposition", &gbCanReposition, true},   {"no_saves", &gbNoSaves, false}};
  // The flags are globals that other tests also see, so their values are put back at the end.
  bool saved[8];
  for (int i = 0; i < 8; ++i) saved[i] = *cases[i].flag;
  {
    Config store;
    for (const Case& c : cases) *c.flag = !c.fallback;
    ReadGoalieSwitches(store);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key);
      EXPECT_EQ(*c.flag, c.fallback);
      ASSERT_TRUE(store.Exists(c.key)) << "a missing key is written with its default";
      // The opposite is passed as the fallback, so the expected answer can come just from the
      // stored key.
      EXPECT_EQ(store.Get<bool>(c.key, !c.fallback), c.fallback);
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Config store;
    store.Set(c.key, !c.fallback);
    ReadGoalieSwitches(store);
    EXPECT_EQ(*c.flag, !c.fallback);
  }
  for (int i = 0; i < 8; ++i) *cases[i].flag = saved[i];
}

// ---- state changes -------------------------------------------------------------------------

// Leaving a state cleans up what it owned and nothing else.
TEST_F(GoalieTest, LeavingAStateCleansUpWhatItOwned) {
  Goalie* g = m_Goalies[0];
  SaveData recovering, plain;
  // The recover clip in the save data decides whether leaving GOALIEACTION_SAVE keeps it:
  // recovering survives that and is dropped on leaving GOALIEACTION_DIVE_RECOVER, while plain is
  // dropped straight away.
  recovering.mnRecoverAnimID = GANIM_RECOVER_L;
  cFielder* shooter = m_Fielders[1][0];
  struct Case {
    eGoalieActionState state;
    SaveData* save;
    SaveData* saveAfter;
    // Expected values after the clean-up. In most columns true means untouched, because the loop
    // sets the fields to true or non-null first; pendingCleared is the other way round. Leaving
    // SAVE_REPOSITION stops navigation, STS switches off both net checks, STS_ATTACK and
    // PRE_CROUCH forget the shooter, the pounce and the pickup end the play-miss, and PASS leaves
    // everything as it was.
    bool navigateAfter, netChecksAfter, shooterKept, playMissAfter, shouldMissAfter, pendingCleared;
    u32 saveTypeAfter;
  };
  const Case cases[] = {
      {GOALIEACTION_SAVE_REPOSITION, &plain, &plain, false, true, true, true, true, false, 0x3u},
      {GOALIEACTION_SAVE, &recovering, &recovering, true, true, true, true, false, false, 0xFFFFu},
      {GOALIEACTION_SAVE, &plain, nullptr, true, true, true, true, false, false, 0xFFFFu},
      {GOALIEACTION_DIVE_RECOVER, &recovering, nullptr, true, true, true, true, true, false, 0x3u},
      {GOALIEACTION_STS, &plain, &plain, true, false, true, true, true, false, 0x3u},
      {GOALIEACTION_STS_RECOVER, &plain, nullptr, true, true, true, true, true, false, 0x3u},
      {GOALIEACTION_STS_ATTACK, &plain, &plain, true, true, false, true, true, false, 0x3u},
      {GOALIEACTION_PRE_CROUCH, &plain, &plain, true, true, false, true, true, false, 0x3u},
      {GOALIEACTION_PURSUE_BALL_POUNCE, &plain, &plain, true, true, true, false, true, false, 0x3u},
      {GOALIEACTION_LOOSEBALL_PICKUP, &plain, &plain, true, true, true, false, true, false, 0x3u},
      {GOALIEACTION_OFFPLAY, &plain, &plain, true, true, true, true, true, true, 0x3u},
      {GOALIEACTION_PASS, &plain, &plain, true, true, true, true, true, false, 0x3u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(gStateInfo[c.state].name);
    // The state is written straight into the field, so no entry or exit code runs before the
    // clean-up itself. The fields are refilled on each round because the previous row may have
    // cleared them.
    g->mGoalieActionState = c.state;
    g->mpSaveData = c.save;
    g->mbDoNavigate = true;
    Goalie::mbPosGoalieNetCheck = Goalie::mbNegGoalieNetCheck = true;
    g->mpShooter = shooter;
    g->mbPlayMiss = true;
    g->mbShouldMiss = true;
    g->mnOffplayPending = GOALIE_OFFPLAY_GOAL_FOR;
    g->muSaveType = 0x3u;
    g->CleanGoalieAction();
    EXPECT_EQ(g->mpSaveData, c.saveAfter);
    EXPECT_EQ(g->mbDoNavigate != 0, c.navigateAfter);
    EXPECT_EQ(Goalie::mbPosGoalieNetCheck, c.netChecksAfter);
    EXPECT_EQ(Goalie::mbNegGoalieNetCheck, c.netChecksAfter);
    EXPECT_EQ(g->mpShooter, c.shooterKept ? shooter : nullptr);
    EXPECT_EQ(g->mbPlayMiss != 0, c.playMissAfter);
    EXPECT_EQ(g->mbShouldMiss != 0, c.shouldMissAfter);
    EXPECT_EQ(g->mnOffplayPending, c.pendingCleared ? GOALIE_OFFPLAY_NONE : GOALIE_OFFPLAY_GOAL_FOR);
    EXPECT_EQ(g->muSaveType, c.saveTypeAfter);
  }
  // Both SaveData objects are locals of this test, and the keeper lives on until the fixture is
  // taken down.
  g->mpSaveData = nullptr;
}

// The return to positioning starts over whatever the keeper was doing.
TEST_F(GoalieTest, BackToPositioningResetsTheStateTheUrgencyAndTheStrafeSpeed) {
  Goalie* g = m_Goalies[1];
  g->mGoalieActionState = GOALIEACTION_PURSUE_BALL_POUNCE;
  g->mnSubstate = 3;
  g->mUrgency = URGENCY_HIGH;
  g->mfSpeedScale = 1.7f;
  g->mbDoHeadTrack = false;
  g->mbShouldMiss = true;
  g->mbDoNavigate = true;
  g->mbPlayMiss = true;
  g->mpShooter = m_Fielders[0][1];
  Goalie::mbPosGoalieNetCheck = Goalie::mbNegGoalieNetCheck = true;
  // Leaving the pounce clears just the play-miss, as the table above shows. The shooter, the miss
  // flag, navigation and the net checks must therefore be reset by InitActionMove itself.
  g->InitActionMove();
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE);
  EXPECT_EQ(g->mPrevGoalieActionState, GOALIEACTION_PURSUE_BALL_POUNCE);
  EXPECT_EQ(g->mnSubstate, GOALIEMOVE_IDLE);
  EXPECT_EQ(g->m_eAnimID, GANIM_IDLE);
  EXPECT_EQ(g->m_eMovementState, MOVEMENT_FROM_ANIM);
  EXPECT_EQ(g->mUrgency, URGENCY_LOW);
  EXPECT_FLOAT_EQ(g->mfSpeedScale, 1.0f);
  EXPECT_TRUE(g->mbDoHeadTrack);
  EXPECT_FALSE(g->mbShouldMiss);
  EXPECT_FALSE(g->mbDoNavigate);
  EXPECT_FALSE(g->mbPlayMiss) << "the pounce's clean-up";
  EXPECT_EQ(g->mpShooter, nullptr);
  EXPECT_FALSE(Goalie::mbPosGoalieNetCheck);
  EXPECT_FALSE(Goalie::mbNegGoalieNetCheck);
}

// The keeper that acted last is forgotten with it: the next match must not
// find it.
TEST_F(GoalieTest, AKeeperDestroyedIsNoLongerTheOneThatActedLast) {
  // The destructor must clear the static pointer when it names the keeper being destroyed and at
  // no other time. Clearing it regardless would fail the first half, and leaving it would hand
  // later code a dangling pointer.
  Goalie* other = new Goalie();
  Goalie::pCurGoalie = m_Goalies[0];
  delete other;
  EXPECT_EQ(Goalie::pCurGoalie, m_Goalies[0]) << "another keeper's end leaves it";
  Goalie* last = new Goalie();
  Goalie::pCurGoalie = last;
  delete last;
  EXPECT_EQ(Goalie::pCurGoalie, nullptr);
}

// ---- match moments ------------------------------------------------------------------------

// A goal: the conceding keeper hangs its head at its next positioning
// update; the scorer's keeper keeps its reaction pending without a clip until
// the kick-off; both are rested.
TEST_F(GoalieTest, AGoalDejectsTheConcedingKeeperAndTheKickOffEndsBothReactions) {
  g_pGame->m_eGameState = GS_POST_GOAL;
  // Different starting energies, and a hot streak on one side, show that both keepers are rested
  // whichever side conceded.
  m_Goalies[0]->mFatigue.mfEnergyLevel = 40.0f;
  m_Goalies[0]->mFatigue.mfHotStreakTimer = 2.0f;
  m_Goalies[1]->mFatigue.mfEnergyLevel = 70.0f;
  RaiseGoal(1);
  Dispatch();
  EXPECT_EQ(m_Goalies[0]->mnOffplayPending, GOALIE_OFFPLAY_GOAL_AGAINST);
  EXPECT_EQ(m_Goalies[1]->mnOffplayPending, GOALIE_OFFPLAY_GOAL_FOR);
  for (Goalie* g : m_Goalies) {
    EXPECT_FLOAT_EQ(g->mFatigue.mfEnergyLevel, 100.0f);
    EXPECT_FLOAT_EQ(g->mFatigue.mfHotStreakTimer, 0.0f);
  }
  Play(kTick);
  EXPECT_EQ(m_Goalies[0]->mGoalieActionState, GOALIEACTION_OFFPLAY);
  EXPECT_GE(m_Goalies[0]->m_eAnimID, GANIM_DEJECTED1);
  EXPECT_LE(m_Goalies[0]->m_eAnimID, GANIM_DEJECTED5);
  EXPECT_FALSE(m_Goalies[0]->mbDoHeadTrack);
  EXPECT_EQ(m_Goalies[0]->mnOffplayPending, GOALIE_OFFPLAY_GOAL_AGAINST) << "until the offplay state is left";
  Play(1.0f);
  EXPECT_EQ(m_Goalies[1]->mGoalieActionState, GOALIEACTION_MOVE);
  EXPECT_EQ(m_Goalies[1]->mnOffplayPending, GOALIE_OFFPLAY_GOAL_FOR);
  EXPECT_NE(m_Goalies[1]->m_eAnimID, GANIM_DEJECTED1);
  EXPECT_FALSE(m_Goalies[1]->m_eAnimID >= GANIM_DEJECTED1 && m_Goalies[1]->m_eAnimID <= GANIM_DEJECTED5);

  GameEvents::Raise(GE_KICKOFF);
  Dispatch();
  for (Goalie* g : m_Goalies) {
    EXPECT_EQ(g->mnOffplayPending, GOALIE_OFFPLAY_NONE);
    EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE);
    EXPECT_EQ(g->mnSubstate, GOALIEMOVE_IDLE);
  }
  EXPECT_EQ(m_Goalies[0]->mPrevGoalieActionState, GOALIEACTION_OFFPLAY);
}

// The dejected clips follow each other at random, but a keeper getting up
// dejected to its right keeps looping that clip.
TEST_F(GoalieTest, OffplayLoopsARightSideRecoverAndDrawsTheDejectedClipsOtherwise) {
  Goalie* g = DiscKeeper(0);
  g->mGoalieActionState = GOALIEACTION_OFFPLAY;
  g->StartGoalieAnim(GANIM_RECOVER_DEJECTED_R);
  std::set<s32> played;
  for (int step = 0; step < 400; ++step) {
    g->UpdateActionState(kTick);
    // Update may hand back another node to play from now on, so its result has to be stored in the
    // layer again.
    if (g->m_pAILayer != nullptr && *g->m_pAILayer != nullptr) *g->m_pAILayer = (*g->m_pAILayer)->Update(kTick);
    played.insert(g->m_eAnimID);
  }
  // The exact set is expected: the recover clip has to reach its loop within the 400 steps, and no
  // dejected clip may be drawn in between.
  EXPECT_EQ(played, (std::set<s32>{GANIM_RECOVER_DEJECTED_R, GANIM_RECOVER_DEJECTED_LOOP_R}));
  // Ending any other clip draws one of the five.
  g->StartGoalieAnim(GANIM_IDLE);
  played.clear();
  for (int step = 0; step < 2000; ++step) {
    g->UpdateActionState(kTick);
    if (g->m_pAILayer != nullptr && *g->m_pAILayer != nullptr) *g->m_pAILayer = (*g->m_pAILayer)->Update(kTick);
    played.insert(g->m_eAnimID);
  }
  // Idle was recorded until it ended and is not a draw. At least three different clips are asked
  // for, since random drawing need not show all five.
  played.erase(GANIM_IDLE);
  EXPECT_GE(played.size(), 3u);
  for (s32 clip : played) {
    EXPECT_GE(clip, GANIM_DEJECTED1);
    EXPECT_LE(clip, GANIM_DEJECTED5);
  }
}

// The end of a game takes the ball from whoever holds it (a field player is
// left with no action), lets nobody take it for 3 s, and sends both keepers
// back to positioning.
TEST_F(GoalieTest, TheEndOfAGameTakesTheBallAndSendsBothKeepersBackToPositioning) {
  cFielder* holder = m_Fielders[1][2];
  PlaceBall(holder->m_v3Position);
  holder->PickupBall(m_Ball);
  holder->m_eActionState = ACTION_RUNNING_WB;
  holder->m_tDesireDuration.SetSeconds(5.0f);
  m_Goalies[0]->mGoalieActionState = GOALIEACTION_OFFPLAY;
  m_Goalies[1]->mGoalieActionState = GOALIEACTION_PURSUE_BALL_CARRIER;
  GameEvents::Raise(GE_PRESENTATION_FINISHED);
  Dispatch();
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  EXPECT_EQ(holder->GetBall(), nullptr);
  EXPECT_EQ(holder->m_eActionState, ACTION_NEED_ACTION);
  EXPECT_EQ(holder->m_tDesireDuration.m_uPackedTime, 0u);
  EXPECT_NEAR(m_Ball->m_tNoPickupTimer.GetSeconds(), 3.0f, 1e-3f);
  for (Goalie* g : m_Goalies) {
    EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE);
    EXPECT_EQ(g->mnSubstate, GOALIEMOVE_IDLE);
  }
  // A keeper holding the ball lets go of it too.
  PlaceBall(m_Goalies[0]->m_v3Position);
  m_Goalies[0]->PickupBall(m_Ball);
  // Second pass with a keeper as the owner. It starts in GOALIEACTION_MOVE_WB, so ending in
  // GOALIEACTION_MOVE shows that its state was reset as well.
  m_Goalies[0]->mGoalieActionState = GOALIEACTION_MOVE_WB;
  GameEvents::Raise(GE_PRESENTATION_FINISHED);
  Dispatch();
  EXPECT_EQ(m_Goalies[0]->GetBall(), nullptr);
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  EXPECT_EQ(m_Goalies[0]->mGoalieActionState, GOALIEACTION_MOVE);
}

// A goal event without its payload, or with another's, is ignored.
TEST_F(GoalieTest, AGoalWithoutItsPayloadIsIgnored) {
  GameEvents::Raise(GE_GOAL_SCORED);
  PassBallData* wrong = GameEvents::Raise<PassBallData>(GE_GOAL_SCORED);
  ASSERT_NE(wrong, nullptr);
  // Set after both events are raised and before they are delivered. If either were taken for a
  // goal, 50 would become 100 and a reaction would be pending, so the handler has to check the
  // payload's type before using it.
  m_Goalies[0]->mFatigue.mfEnergyLevel = 50.0f;
  Dispatch();
  for (Goalie* g : m_Goalies) EXPECT_EQ(g->mnOffplayPending, GOALIE_OFFPLAY_NONE);
  EXPECT_FLOAT_EQ(m_Goalies[0]->mFatigue.mfEnergyLevel, 50.0f);
}

// ---- fatigue --------------------------------------------------------------------------------

// Below full energy the keeper regains its rate each step, and may pass 100
// by that one step; the hot streak's end rests it at once.
TEST_F(GoalieTest, EnergyRegainsItsRateAndMayPassFullByOneStep) {
  Goalie* g = m_Goalies[0];
  g->mFatigue.mfRecoverRate = 2.0f;
  struct Case {
    f32 energy, hotStreak;
    f32 energyAfter, hotStreakAfter;
  };
  // At a rate of 2 per second a step of 0.02 s adds 0.04. Full energy is tested before adding and
  // the sum is not cut: 99.99 becomes 100.03, and 100.03 stays. A running streak does not hold up
  // the recovery, as 30 becomes 30.04 while 0.5 drops to 0.48. When the timer passes zero, 0.01 -
  // 0.02 = -0.01, energy goes to 100 in that same step.
  const Case cases[] = {
      {50.0f, 0.0f, 50.04f, 0.0f},     {99.99f, 0.0f, 100.03f, 0.0f}, {100.03f, 0.0f, 100.03f, 0.0f},
      {100.0f, 0.0f, 100.0f, 0.0f},    {30.0f, 0.5f, 30.04f, 0.48f},  {30.0f, 0.01f, 100.0f, -0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.energy);
    g->mFatigue.mfEnergyLevel = c.energy;
    g->mFatigue.mfHotStreakTimer = c.hotStreak;
    g->Update(kTick);
    EXPECT_NEAR(g->mFatigue.mfEnergyLevel, c.energyAfter, 1e-4f);
    EXPECT_NEAR(g->mFatigue.mfHotStreakTimer, c.hotStreakAfter, 1e-5f);
  }
}

}  // namespace

}  // namespace goalietest
