// The player base: who may pick the ball up, the pads that come along with it
// and go with a pass, handing the pad on, the pass target choice, where a pass
// meets a running receiver, the pass's launch, the timers and the AI position,
// and the potential scorer.
#include <gtest/gtest.h>

#include <cmath>

#include "global/src/ai/player.h"
#include "global/src/ai/shotmeter.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/physics/physicsworld.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicsworld.h"
#include "global/src/ai/spacesearch.h"
#include "tests/global/ai/player_fixture.h"
#include "tests/global/ai/trigger_recorder.h"

namespace {

using playertest::kTick;
using playertest::PlayerMatch;
using playertest::V;
using triggertest::Heard;
using triggertest::TriggerSoundRecorder;

// Adds nothing to PlayerMatch, which supplies the two teams, the ball, the pads and the placing
// helpers. The cases set the players' and the ball's fields directly and call one method at a
// time, so the order of those writes is part of each case.
class PlayerTest : public PlayerMatch {};

// The ball's body in a world of its own and its predicted flight, over
// which a pass's reception is planned; both go with the case.
class Prediction {
public:
  // The globals point at this world and space before the ball's body is made, since the body is
  // given nothing but a radius and has to find its world through them. The prediction comes last
  // because it is built on the finished ball.
  explicit Prediction(cBall* ball) : mBall(ball) {
    mSavedWorld = g_PhysicsWorld;
    mSavedSpace = g_CollisionSpace;
    g_PhysicsWorld = &mWorld;
    g_CollisionSpace = &mSpace;
    ball->m_pPhysicsBall = new PhysicsAIBall(BALL_RADIUS);
    ball->m_pPhysicsBall->m_pAIBall = ball;
    FakeBallWorld::Init(ball);
  }
  // Takes things down in reverse: the prediction, the body, then the globals. The old world is
  // back in place before mSpace and mWorld are destroyed, so no global is left pointing at them.
  ~Prediction() {
    FakeBallWorld::Destroy();
    delete mBall->m_pPhysicsBall;
    // The ball outlives this object, so it must not keep a pointer to the deleted body.
    mBall->m_pPhysicsBall = nullptr;
    g_PhysicsWorld = mSavedWorld;
    g_CollisionSpace = mSavedSpace;
  }
  // A copy would delete the same body and restore the globals a second time.
  Prediction(const Prediction&) = delete;
  Prediction& operator=(const Prediction&) = delete;

private:
  cBall* mBall;
  // Declared before mSpace, which is built with its address. Members are destroyed in reverse
  // order, so the space goes while its world still exists.
  PhysicsWorld mWorld;
  SimpleCollisionSpace mSpace{&mWorld};
  // The world and space in use before, which may be null.
  PhysicsWorld* mSavedWorld = nullptr;
  SimpleCollisionSpace* mSavedSpace = nullptr;
};

// ---- picking up --------------------------------------------------------------------------

TEST_F(PlayerTest, OnlyThePassTargetTakesAFastBallAndTheOtherRulesRefuse) {
  cFielder* taker = m_Fielders[0][0];
  cFielder* other = m_Fielders[0][1];
  Place(taker, V(0, 0, 0));
  struct Case {
    const char* what;
    f32 speed;
    bool takerIsTarget;
    int setup;  // 0 none, 1 ball's no-pickup time, 2 own no-pickup time, 3 intercept wait, 4 hard stop, 5 kick-off
    bool expected;
  } cases[] = {
      {"slow ball, anyone", 9.0f, false, 0, true},
      {"fast ball, the pass target", 12.0f, true, 0, true},
      {"fast ball, not the target", 12.0f, false, 0, false},
      {"ball's no-pickup time runs", 0.0f, false, 1, false},
      {"own no-pickup time runs", 0.0f, false, 2, false},
      {"waiting after touching another's pass", 0.0f, false, 3, false},
      {"in a hard stop", 0.0f, false, 4, false},
      {"not in play", 0.0f, false, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Close to the feet and low, so reach plays no part in the refusals.
    PlaceBall(V(0.05f, 0.0f, 0.18f));
    m_Ball->m_v3Velocity = V(c.speed, 0, 0);
    // In the other rows the ball is meant for a teammate. A slow ball on its way to somebody else
    // can therefore still be picked up.
    m_Ball->m_pPassTarget = c.takerIsTarget ? taker : other;
    // Each round writes every condition, with zero for the ones it does not use. A timer or state
    // left from an earlier row would otherwise refuse the ball for the wrong reason.
    m_Ball->m_tNoPickupTimer.SetSeconds(c.setup == 1 ? 0.1f : 0.0f);
    taker->m_tNoPickupTimer.SetSeconds(c.setup == 2 ? 0.5f : 0.0f);
    taker->m_tNoPickupPassInterceptTimer.SetSeconds(c.setup == 3 ? 0.5f : 0.0f);
    taker->m_eAnimID = c.setup == 4 ? ANIM_HARD_STOP : 0;
    g_pGame->m_eGameState = c.setup == 5 ? GS_KICKOFF : GS_GAMEPLAY;
    EXPECT_EQ(taker->CanPickupBall(m_Ball), c.expected);
  }
}

TEST_F(PlayerTest, TheBallIsWithinReachAtTheEndsOrAcrossTheSweptStep) {
  cFielder* taker = m_Fielders[0][0];
  struct Case {
    const char* what;
    tzVector3 ballFrom, ballTo;
    // In the third row the ball is 2 away both before and after the step but passes 0.05 beside
    // the player in between, so testing the two ends alone would miss it. In the fourth it passes
    // 1.0 away and stays out of reach.
    bool expected;
  } cases[] = {
      {"at the player now", V(3, 0, 0.18f), V(0.1f, 0, 0.18f), true},
      {"at the player before", V(0.1f, 0, 0.18f), V(3, 0, 0.18f), true},
      {"through the player in one step", V(-2, 0.05f, 0.18f), V(2, 0.05f, 0.18f), true},
      {"beside the player all step", V(-2, 1.0f, 0.18f), V(2, 1.0f, 0.18f), false},
      {"over the player's head", V(0, 0, 1.5f), V(0, 0, 1.5f), false},
  };
  Place(taker, V(0, 0, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_Ball->m_v3PrevPosition = c.ballFrom;
    m_Ball->m_v3Position = c.ballTo;
    // No speed, so the rule for fast balls cannot refuse. The path is given by the two positions
    // alone.
    m_Ball->m_v3Velocity = V(0, 0, 0);
    EXPECT_EQ(taker->CanPickupBall(m_Ball), c.expected);
  }
}

TEST_F(PlayerTest, PickupTakesTheKeepersPadFirstElseTheNearestHoldersAndThePasserKeepsItsPad) {
  cFielder* receiver = m_Fielders[0][0];
  Place(receiver, V(0, 0, 0));
  Place(m_Fielders[0][1], V(2, 0, 0));    // nearest
  Place(m_Fielders[0][2], V(-2, 0, 0));   // as near: later in order
  Place(m_Fielders[0][3], V(8, 0, 0));    // far
  struct Case {
    const char* what;
    // The index is the player, with the keeper at 4, and the value is the number of his pad. {-1,
    // 0, -1, -1, 1} gives pad 0 to player 1 and pad 1 to the keeper.
    int holders[5];     // pad of players 0..4 (-1 none)
    cPlayer* passer;    // the ball's previous owner during a pass, or none
    int fromIndex;      // whose pad the receiver ends with
  } cases[] = {
      {"the keeper's first", {-1, 0, -1, -1, 1}, nullptr, 4},
      {"the nearest field player's", {-1, -1, -1, 0, -1}, nullptr, 3},
      {"of two as near, the earlier", {-1, 0, 1, -1, -1}, nullptr, 1},
      {"the passer keeps its pad while another holds one", {-1, 0, -1, 1, -1}, m_Fielders[0][1], 3},
      {"the passer's when nobody else holds one", {-1, 0, -1, -1, -1}, m_Fielders[0][1], 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Writes all five players, the ones without a pad as well, so the pad moved in the round
    // before does not stay with the receiver.
    for (int i = 0; i < g_nNumPlayersPerTeam; ++i)
      m_Teams[0].m_pPlayers[i]->SetAIPad(c.holders[i] >= 0 ? Pad(c.holders[i]) : nullptr);
    PlaceBall(V(0, 0, 0.2f));
    m_Ball->m_pPrevOwner = c.passer;
    // The previous owner counts as a passer while the ball has a pass target, so both are set
    // together.
    m_Ball->m_pPassTarget = c.passer != nullptr ? receiver : nullptr;
    receiver->PickupBall(m_Ball);
    EXPECT_EQ(receiver->m_pController, Pad(c.holders[c.fromIndex]));
    // The pad moves and is not shared: the player who gave it up has none afterwards.
    EXPECT_EQ(m_Teams[0].m_pPlayers[c.fromIndex]->m_pController, nullptr);
    EXPECT_EQ(m_Ball->m_pOwner, receiver);
    EXPECT_EQ(receiver->GetBall(), m_Ball);
    receiver->ReleaseBall();
    EXPECT_EQ(m_Ball->m_pOwner, nullptr);
    EXPECT_EQ(receiver->GetBall(), nullptr);
  }
}

TEST_F(PlayerTest, PickupReportsACompletedPassAnInterceptionOrALooseBall) {
  cFielder* taker = m_Fielders[0][0];
  struct Case {
    const char* what;
    cPlayer* target;
    eReceiveBallResult result;
  } cases[] = {
      {"the target", m_Fielders[0][0], RECEIVEBALL_PASS_COMPLETE},
      {"a pass to the other team", m_Fielders[1][2], RECEIVEBALL_PASS_INTERCEPT},
      {"a teammate's pass", m_Fielders[0][2], RECEIVEBALL_LOOSE_PICKUP},
      {"no pass", nullptr, RECEIVEBALL_LOOSE_PICKUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties what the setup or the round before has reported, so the count below belongs to this
    // pickup.
    TakeEvents();
    PlaceBall(V(0, 0, 0.2f));
    m_Ball->m_pPassTarget = c.target;
    // Set to a time other than zero, so the check below shows that a pickup starts the possession
    // time again.
    taker->m_tBallPossessionTimer.SetSeconds(3.0f);
    taker->PickupBall(m_Ball);
    EXPECT_EQ(taker->m_tBallPossessionTimer.m_uPackedTime, 0u);
    const auto events = TakeEvents();
    int found = 0;
    for (const auto& e : events) {
      if (e.number != GE_BALL_RECEIVED) continue;
      ++found;
      EXPECT_EQ(e.received.pReceiver, taker);
      EXPECT_EQ(e.received.eResult, c.result);
    }
    // Exactly one report for each pickup, so a listener that keeps count does not count it twice.
    EXPECT_EQ(found, 1);
    taker->ReleaseBall();
  }
}

TEST_F(PlayerTest, OnlyACompletedPassShowsTheTouchAndNotBeforeAOneTouchShot) {
  cFielder* taker = m_Fielders[0][0];
  struct Case {
    const char* what;
    cPlayer* target;
    eFielderDesireState desire;
    bool oneTouch;
    int touches;
  } cases[] = {
      {"a completed pass", m_Fielders[0][0], FIELDERDESIRE_NEED_DESIRE, false, 1},
      {"received from idle", m_Fielders[0][0], FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE, false, 1},
      {"one touch from idle", m_Fielders[0][0], FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE, true, 0},
      {"one touch from a run", m_Fielders[0][0], FIELDERDESIRE_RECEIVE_PASS_FROM_RUN, true, 0},
      {"one touch as a one-timer", m_Fielders[0][0], FIELDERDESIRE_ONETIMER, true, 0},
      {"one touch meant, but under the pad", m_Fielders[0][0], FIELDERDESIRE_USER_CONTROLLED, true, 1},
      {"an interception", m_Fielders[1][2], FIELDERDESIRE_NEED_DESIRE, false, 0},
      {"a teammate's pass", m_Fielders[0][2], FIELDERDESIRE_NEED_DESIRE, false, 0},
      {"a loose ball", nullptr, FIELDERDESIRE_NEED_DESIRE, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceBall(V(0, 0, 0.2f));
    m_Ball->m_pPassTarget = c.target;
    // Written directly rather than started, so nothing but the desire and the flag below can
    // affect the pickup.
    taker->m_eFielderDesireState = c.desire;
    taker->m_DesireReceivePassSharedVars.iAttemptOneTouchShot = c.oneTouch;
    // Made anew in each round, so it starts with an empty log.
    TriggerSoundRecorder heard;
    taker->PickupBall(m_Ball);
    EXPECT_EQ(heard.Count(Heard::WORLD_PLAY, Audio::BALLSFX_PASS_RECEIVE), c.touches);
    taker->ReleaseBall();
  }
}

TEST_F(PlayerTest, LettingGoStopsTheHoldersWindups) {
  cFielder* holder = m_Fielders[0][0];
  PlaceBall(V(0, 0, 0.2f));
  holder->PickupBall(m_Ball);
  // Set up after the pickup, so that its sounds stay out of the log and the list can be compared
  // in full.
  TriggerSoundRecorder heard;
  holder->ReleaseBall();
  // No wind-up is playing: only the super-shot wind-up's step stops its two
  // sounds, for the holder.
  EXPECT_EQ(heard.log, (std::vector<Heard>{{Heard::CHAR_STOP, holder, Audio::CHARSFX_SHOT_WINDUP},
                                           {Heard::CHAR_STOP, holder, Audio::CHARSFX_EFFORTS_SHOT_WINDUP}}));
}

TEST_F(PlayerTest, ATouchOfAnothersPassMakesThePlayerWaitAndAFreeBallRemembersIt) {
  cFielder* toucher = m_Fielders[1][0];
  // The pass is meant for the other side, so this touch counts as touching another's pass.
  m_Ball->m_pPassTarget = m_Fielders[0][1];
  toucher->CollideWithBallCallback(m_Ball);
  // For half a second the toucher may not take the ball, which keeps a deflected pass from being
  // collected at once by the player it hit.
  EXPECT_NEAR(toucher->m_tNoPickupPassInterceptTimer.GetSeconds(), 0.5f, 1e-3f);
  EXPECT_EQ(m_Ball->m_pLastTouch, toucher);

  // The target itself does not wait; a held ball keeps its last toucher.
  m_Fielders[0][1]->CollideWithBallCallback(m_Ball);
  EXPECT_EQ(m_Fielders[0][1]->m_tNoPickupPassInterceptTimer.m_uPackedTime, 0u);
  m_Ball->m_pPassTarget = nullptr;
  // Written directly to make the ball held. A touch then changes nothing, so the last toucher is
  // still the pass target from above.
  m_Ball->m_pOwner = m_Fielders[0][2];
  m_Fielders[0][3]->CollideWithBallCallback(m_Ball);
  EXPECT_EQ(m_Ball->m_pLastTouch, m_Fielders[0][1]);
  m_Ball->m_pOwner = nullptr;
}

// ---- the controller --------------------------------------------------------------------------

TEST_F(PlayerTest, APadCannotSwapBackWithinItsTimeButAnotherPadCan) {
  cFielder* a = m_Fielders[0][0];
  PlaceBall(V(0, 0, 0));
  Place(a, V(0.5f, 0, 0));                 // nearest the ball: the best score
  Place(m_Fielders[0][1], V(3, 0, 0));
  Place(m_Fielders[0][2], V(6, 0, 0));
  Place(m_Fielders[0][3], V(9, 0, 0));
  a->SetAIPad(Pad(0));
  // Opens a new update for the whole team. It has to run before each swap, since a player who got
  // his pad in the current update may not pass it on yet.
  for (int i = 0; i < g_nNumPlayersPerTeam; ++i) m_Teams[0].m_pPlayers[i]->PreUpdate(kTick);

  ASSERT_TRUE(a->SwapController());
  cPlayer* b = m_Fielders[0][1];
  EXPECT_EQ(b->m_pController, Pad(0));
  EXPECT_EQ(a->m_pController, nullptr);
  // The wait is kept by the player who gave the pad up, with one timer for each pad, so it bars
  // that pad and no other.
  EXPECT_NEAR(a->m_tSwapControllerTimer[0].GetSeconds(), 0.3f, 1e-3f);

  // The pad got by the swap is not handed on in the same update.
  EXPECT_FALSE(b->SwapController());
  EXPECT_EQ(b->m_pController, Pad(0));

  // Next update: a scores best but pad 0 may not go back to it yet.
  for (int i = 0; i < g_nNumPlayersPerTeam; ++i) m_Teams[0].m_pPlayers[i]->PreUpdate(kTick);
  // By the distance to the ball player a would be chosen, but he is barred for pad 0. The pad goes
  // on to the third player, so a barred candidate is skipped and the swap does not fail.
  ASSERT_TRUE(b->SwapController());
  EXPECT_EQ(a->m_pController, nullptr);
  EXPECT_EQ(m_Fielders[0][2]->m_pController, Pad(0));

  // Another pad may go to a at once.
  cFielder* c = m_Fielders[0][3];
  // He stands farthest off, at 9, and holds pad 1, for which player a has no waiting time.
  c->SetAIPad(Pad(1));
  c->PreUpdate(kTick);
  ASSERT_TRUE(c->SwapController());
  EXPECT_EQ(a->m_pController, Pad(1));

  // Once the time has run out pad 0 may go back.
  a->SetAIPad(nullptr);
  c->SetAIPad(nullptr);
  // Sixteen steps of 0.02 s make 0.32 s, just past the waiting time of 0.3 s.
  for (int step = 0; step < 16; ++step) a->Update(kTick);
  EXPECT_EQ(a->m_tSwapControllerTimer[0].m_uPackedTime, 0u);
  cPlayer* holder = m_Fielders[0][2];
  for (int i = 0; i < g_nNumPlayersPerTeam; ++i) m_Teams[0].m_pPlayers[i]->PreUpdate(kTick);
  ASSERT_TRUE(holder->SwapController());
  EXPECT_EQ(a->m_pController, Pad(0));
}

TEST_F(PlayerTest, NoSwapForThePassTargetOrWithoutACandidate) {
  cFielder* a = m_Fielders[0][0];
  a->SetAIPad(Pad(0));
  a->PreUpdate(kTick);
  // The pass target keeps his pad, because the ball is on its way to him.
  m_Ball->m_pPassTarget = a;
  EXPECT_FALSE(a->SwapController());
  m_Ball->m_pPassTarget = nullptr;
  // With a pad in the hands of every other fielder nobody is free to take one. The swap must fail
  // without touching the holder's pad.
  for (int i = 1; i < g_nNumFieldersPerTeam; ++i) m_Fielders[0][i]->SetAIPad(Pad(i));
  EXPECT_FALSE(a->SwapController());
  EXPECT_EQ(a->m_pController, Pad(0));
}

TEST_F(PlayerTest, ARunningPlayerHandsOnItsFacingDamping) {
  cFielder* a = m_Fielders[0][0];
  a->SetAIPad(Pad(0));
  a->PreUpdate(kTick);
  // Fast enough to count as running, which is the condition for handing on the damping.
  a->m_fActualSpeed = 4.0f;
  m_Fielders[0][1]->m_aDesiredMovementDirection = 0x1234;
  // Puts the ball at the teammate's feet, so he is the best candidate and the receiver of the pad
  // is known.
  PlaceBall(m_Fielders[0][1]->m_v3Position);
  ASSERT_TRUE(a->SwapController());
  // The new holder remembers the direction he was already moving in, and keeps it for the swap's
  // facing time. The change of control then does not jerk him round.
  EXPECT_EQ(m_Fielders[0][1]->m_aSwapFacingDirection, 0x1234);
  EXPECT_NEAR(m_Fielders[0][1]->m_tSwapFacingTimer.GetSeconds(), g_pGame->m_pGameTweaks->fSwapFacingTime, 1e-3f);
}

TEST_F(PlayerTest, LosingThePadWhileChargingFiresTheShot) {
  cFielder* f = m_Fielders[0][0];
  ShotMeter& meter = *f->m_pShotMeter;
  struct Case {
    eShotMeterState state;
    // The three charging states fire a shot when the pad goes. An inactive meter has nothing to
    // fire, and a released one has already fired.
    int shots;
  } cases[] = {{SHOT_METER_INACTIVE, 0}, {SHOT_METER_ACTIVE, 1}, {SHOT_METER_STS_ACTIVE, 1},
               {SHOT_METER_STS_TRANSISTION, 1}, {SHOT_METER_RELEASED, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    // Removes the shot of the round before, which would otherwise count as one for this state.
    f->CleanUpAction();
    f->SetAIPad(Pad(0));
    // Set between giving and taking the pad, so the charge is certain to be running at the moment
    // the pad is lost.
    meter.m_eShotMeterState = c.state;
    f->SetAIPad(nullptr);
    EXPECT_EQ(f->m_eActionState == ACTION_SHOT ? 1 : 0, c.shots);
    if (c.shots > 0) {
      EXPECT_FALSE(f->mActionShotVars.bIsChipShot);
      EXPECT_EQ(meter.m_eShotMeterState, SHOT_METER_RELEASED);
      EXPECT_EQ(f->m_eActionState, ACTION_SHOT);
    }
  }
}

TEST_F(PlayerTest, ThePadChangesEndTheDesireAtOnceWhereTheControlChanges) {
  cFielder* f = m_Fielders[0][0];
  struct Case {
    const char* what;
    eFielderDesireState desire;
    bool give;  // give a pad (else take it away)
    bool ended;
  } cases[] = {
      {"given to an AI desire", FIELDERDESIRE_MARK, true, true},
      {"given while already user controlled", FIELDERDESIRE_USER_CONTROLLED, true, false},
      {"taken from the user's desire", FIELDERDESIRE_USER_CONTROLLED, false, true},
      {"taken during a reception", FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the fielder in the opposite pad state first. The desire and its time are written
    // afterwards, because this change of pad could itself end the desire.
    f->SetAIPad(c.give ? nullptr : Pad(0));
    f->m_eFielderDesireState = c.desire;
    f->m_tDesireDuration.SetSeconds(2.0f);
    f->SetAIPad(c.give ? Pad(0) : nullptr);
    EXPECT_EQ(f->m_tDesireDuration.m_uPackedTime == 0, c.ended);
  }
}

// ---- choosing a pass target ----------------------------------------------------------------------

TEST_F(PlayerTest, ThePassTargetIsTheBestAimedAndNeverAFallenOrFrozenOneWhileAnotherQualifies) {
  cFielder* passer = m_Fielders[0][0];
  Place(passer, V(0, 0, 0));
  passer->m_aActualFacingDirection = 0;           // along +x
  Place(m_Fielders[0][1], V(5, 0.2f, 0));          // straight ahead
  Place(m_Fielders[0][2], V(0, 6, 0));             // a quarter turn off
  Place(m_Fielders[0][3], V(-6, 0, 0));            // behind
  // The teammate at (5, 0.2) is about 2 degrees off the facing, against 90 and 180 for the other
  // two.
  EXPECT_EQ(passer->DoFindBestPassTarget(false, false), m_Fielders[0][1]);

  Freeze(m_Fielders[0][1], true);
  // The frozen one is passed over although he is still the best aimed, and the next by angle is
  // taken: a quarter turn off rather than the one behind.
  EXPECT_EQ(passer->DoFindBestPassTarget(false, false), m_Fielders[0][2]);
  // Thawed before he is knocked down, so the second check rests on the fall alone.
  Freeze(m_Fielders[0][1], false);
  KnockDown(m_Fielders[0][1]);
  EXPECT_EQ(passer->DoFindBestPassTarget(false, false), m_Fielders[0][2]);
  StandUp(m_Fielders[0][1]);

  // A deflected stick aims instead of the facing (turned by the view).
  passer->SetAIPad(Pad(0));
  m_Pads[0].polarAnalogLeft = tzPolar{0x4000, 1.0f};   // up the screen: +y with the remap
  EXPECT_EQ(passer->DoFindBestPassTarget(false, false), m_Fielders[0][2]);
  // A stick held this lightly does not count, so the aim returns to the facing and with it to the
  // first teammate.
  m_Pads[0].polarAnalogLeft = tzPolar{0x4000, 0.3f};   // inside the dead zone
  EXPECT_EQ(passer->DoFindBestPassTarget(false, false), m_Fielders[0][1]);
}

TEST_F(PlayerTest, WithoutAQualifyingTargetTheDefenderOrMidfielderIsTaken) {
  cFielder* passer = m_Fielders[0][0];
  // Everyone fallen: each scores above the limit.
  for (int i = 1; i < g_nNumFieldersPerTeam; ++i) KnockDown(m_Fielders[0][i]);
  EXPECT_EQ(passer->DoFindBestPassTarget(false, false), m_Teams[0].GetDefence());
  // When the defender is the passer: the midfielder.
  cFielder* defence = m_Teams[0].GetDefence();
  // Stands the defender up and knocks all the others down, including the first passer.
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) SetDown(m_Fielders[0][i], m_Fielders[0][i] != defence);
  EXPECT_EQ(defence->DoFindBestPassTarget(false, false), m_Teams[0].GetMidfield());
}

TEST_F(PlayerTest, AVolleyPassIgnoresTeammatesBeyondItsRange) {
  cFielder* passer = m_Fielders[0][0];
  Place(passer, V(-15, 0, 0));
  passer->m_aActualFacingDirection = 0;
  // Straight ahead and therefore the best aimed, which makes him the answer for a ground pass. The
  // range alone can rule him out for a volley.
  Place(m_Fielders[0][1], V(10, 0, 0));   // 25 ahead: too far for a volley
  Place(m_Fielders[0][2], V(-15, 8, 0));  // 8 to the side
  Place(m_Fielders[0][3], V(-25, 0, 0));  // 10 behind
  EXPECT_EQ(passer->DoFindBestPassTarget(false, false), m_Fielders[0][1]);
  EXPECT_NE(passer->DoFindBestPassTarget(true, false), m_Fielders[0][1]);
}

// ---- passing --------------------------------------------------------------------------------------

TEST_F(PlayerTest, ThePassSpeedGrowsWithDistanceLessTheClosingSpeedWithinTheGroundRange) {
  cFielder* passer = m_Fielders[0][0];
  // Distances are measured from the ball, so with the ball at the origin the target's x is the
  // distance.
  PlaceBall(V(0, 0, 0));
  struct Case {
    const char* what;
    tzVector3 target, velocity;
    f32 expected;
  } cases[] = {
      {"at the near limit", V(1, 0, 0), V(0, 0, 0), 10.0f},
      {"half way", V(3, 0, 0), V(0, 0, 0), 15.0f},
      {"beyond the far limit", V(9, 0, 0), V(0, 0, 0), 16.0f},   // 20 clamped to the ground maximum
      {"running in", V(3, 0, 0), V(-4, 0, 0), 13.0f},            // half the closing speed off
      {"running away", V(3, 0, 0), V(4, 0, 0), 16.0f},           // 15 + 2, clamped
      {"inside the near limit", V(0.2f, 0, 0), V(0, 0, 0), 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(passer->DoCalculatePassSpeed(c.target, c.velocity, 10.0f, 20.0f, 1.0f, 5.0f), c.expected, 1e-4f);
  }
  // The distance range may be given the other way round.
  EXPECT_NEAR(passer->DoCalculatePassSpeed(V(3, 0, 0), V(0, 0, 0), 10.0f, 20.0f, 5.0f, 1.0f), 15.0f, 1e-4f);
}

TEST(PassInterceptTime, TheBallMeetsAMovingReceiverAtTheEarliestTimeAhead) {
  struct Case {
    const char* what;
    tzVector3 receiver, lead, ball;
    f32 expected;
  } cases[] = {
      {"standing", V(6, 0, 0), V(0, 0, 0), V(0, 0, 0), 0.6f},
      {"running away", V(6, 0, 0), V(4, 0, 0), V(0, 0, 0), 1.0f},            // 6 + 4t = 10t
      {"running in", V(6, 0, 0), V(-4, 0, 0), V(0, 0, 0), 6.0f / 14.0f},     // 6 - 4t = 10t
      {"running across", V(6, 0, 0), V(0, 8, 0), V(0, 0, 0), 1.0f},          // 36 + 64t^2 = 100t^2
      {"running in faster than the ball", V(6, 0, 0), V(-12, 0, 0), V(0, 0, 0), 6.0f / 22.0f},  // not t = 3
      {"running in as fast as the ball", V(6, 0, 0), V(-10, 0, 0), V(0, 0, 0), 0.3f},
      {"outrunning the ball", V(6, 0, 0), V(12, 0, 0), V(0, 0, 0), -1.0f},
      {"on the ball", V(2, 3, 0), V(4, 0, 0), V(2, 3, 0.4f), 0.0f},
      {"the ball's height does not count", V(7, 1, 0), V(0, 0, 0), V(1, 1, 0.5f), 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(PassInterceptTime(c.receiver, c.lead, c.ball, 10.0f), c.expected, 1e-5f);
  }
}

TEST_F(PlayerTest, AGroundPassFromAboveTheLimitHasNoUpwardSpeedAndFromBelowItLifts) {
  cFielder* passer = m_Fielders[0][0];
  cFielder* target = m_Fielders[0][1];
  Place(passer, V(0, 0, 0));
  Place(target, V(6, 0, 0));
  struct Case {
    f32 height;
    bool lifted;
  } cases[] = {{0.5f, false}, {0.37f, false}, {0.2f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    PlaceBall(V(0.3f, 0, c.height));
    // Sets the ball free directly. Going through ReleaseBall would also run the letting-go steps
    // of a holder.
    m_Ball->m_pOwner = nullptr;
    passer->PickupBall(m_Ball);
    passer->DoRegularPassing(target, false, false);
    EXPECT_EQ(m_Ball->m_pOwner, nullptr);
    EXPECT_GT(m_Ball->m_v3Velocity.x, 0.0f);
    if (c.lifted) {
      // The lift keeps within the two ground limits, so a low ball hops a little without turning
      // into a volley.
      EXPECT_GE(m_Ball->m_v3Velocity.z, g_fPassGroundZSpeedMin);
      EXPECT_LE(m_Ball->m_v3Velocity.z, g_fPassGroundZSpeedMax);
    } else {
      EXPECT_EQ(m_Ball->m_v3Velocity.z, 0.0f);
    }
  }
}

TEST_F(PlayerTest, APassStartsTheReceptionAndTheNoPickupTimesAndTakesThePadAlong) {
  // Needed because the lead pass plans its reception on the predicted flight. As a local it goes
  // at the end of the case, while the ball still exists.
  Prediction prediction(m_Ball);
  cFielder* passer = m_Fielders[0][0];
  cFielder* target = m_Fielders[0][1];
  Place(passer, V(0, 0, 0));
  Place(target, V(6, 0, 0));
  // Pad 2 rather than 0, so the number in the pass report below cannot be right by default.
  passer->SetAIPad(Pad(2));
  PlaceBall(V(0.3f, 0, 0.2f));
  passer->PickupBall(m_Ball);
  // Drops the report of the pickup, so what is read later begins with the pass.
  TakeEvents();
#if TZ_RELEASE
  ASSERT_NE(m_Ball->m_pPhysicsBall, nullptr);
  // Turns the ball by 1 radian first. The matrix's first entry would then be about 0.54, so
  // reading 1 after the pass shows that the turn was really reset.
  m_Ball->m_pPhysicsBall->SetAxisAndAngle(0.0f, 0.0f, 1.0f, 1.0f);
#endif
  passer->DoRegularPassing(target, false, true);
#if TZ_RELEASE
  // The release program's one launch starts the ball's turn again.
  tzMatrix4 turned;
  m_Ball->m_pPhysicsBall->GetRotation(turned);
  EXPECT_NEAR(turned.m11, 1.0f, 1e-6f);
#endif

  // Two separate waits: one on the ball, which holds for any player, and one on the passer, so he
  // does not pick his own pass up again.
  EXPECT_NEAR(m_Ball->m_tNoPickupTimer.GetSeconds(), gfPassNoPickupTime, 1e-3f);
  EXPECT_NEAR(passer->m_tNoPickupTimer.GetSeconds(), g_fPassNoPickupTime, 1e-3f);
  EXPECT_FALSE(m_Ball->mbIsVolleyPass);
  // A standing target receives at its feet, facing the ball.
  EXPECT_EQ(target->m_eFielderDesireState, FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE);
  // Half a turn: the pass comes along positive x, so the receiver looks back along negative x.
  EXPECT_EQ(target->m_DesireReceivePassSharedVars.aDesiredFacingDirection, 0x8000);
  EXPECT_EQ(m_Ball->m_pPassTarget, target);
  EXPECT_NEAR(g_v3PassIntercept.x, 6.0f, 1e-4f);
  // The pad goes with the pass.
  EXPECT_EQ(target->m_pController, Pad(2));
  EXPECT_EQ(passer->m_pController, nullptr);
  int passes = 0;
  for (const auto& e : TakeEvents()) {
    if (e.number != GE_PASS) continue;
    ++passes;
    EXPECT_EQ(e.pass.pPasser, passer);
    EXPECT_EQ(e.pass.pTarget, target);
    // The report names the passer's pad as it was at the kick, although the pad has already gone
    // to the target by the time it is read.
    EXPECT_EQ(e.pass.mPasserControllerID, 2);
  }
  EXPECT_EQ(passes, 1);
}

TEST_F(PlayerTest, EveryPasserButAKeeperShowsThePass) {
  cFielder* target = m_Fielders[0][1];
  Goalie* keeper = m_Goalies[0];
  // DoRegularPassing reads pass speeds from the passer's tweaks, so the keeper is given a
  // fielder's set for this case.
  keeper->m_pTweaks = playertest::MakeFielderTweaks();
  Place(target, V(6, 0, 0));
  struct Case {
    const char* what;
    cPlayer* passer;
    bool volley;
    bool fallenTarget;
    int passSounds;     // the kick of the pass at the passer
    int volleySounds;   // the volley's kick and its flight
  } cases[] = {
      {"a ground pass", m_Fielders[0][0], false, false, 1, 0},
      {"a volley pass", m_Fielders[0][0], true, false, 0, 2},
      {"a keeper's pass", keeper, false, false, 0, 0},
      // The release shows it only to a target who can take the pass.
      {"a pass to a fallen target", m_Fielders[0][0], false, true, TZ_RELEASE ? 0 : 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(c.passer, V(0, 0, 0));
    // Written in both directions, so the target is standing again whenever the row does not ask
    // for a fall.
    SetDown(target, c.fallenTarget);
    PlaceBall(V(0.3f, 0, 0.2f));
    m_Ball->m_pOwner = nullptr;
    c.passer->PickupBall(m_Ball);
    TriggerSoundRecorder heard;
    c.passer->DoRegularPassing(target, c.volley, false);
    EXPECT_EQ(heard.Count(Heard::WORLD_PLAY, Audio::BALLSFX_PASS), c.passSounds);
    EXPECT_EQ(heard.Count(Heard::WORLD_PLAY, Audio::BALLSFX_PASS_VOLLEY) +
                  heard.Count(Heard::WORLD_PLAY, Audio::BALLSFX_PASS_VOLLEY_FLY),
              c.volleySounds);
    // Clears the origin, so the next passer is alone there with the ball.
    Place(c.passer, V(-10, -6, 0));
  }
}

TEST(PassIntercept, TheMeetingTimeIsTheFirstPositiveRootAndARunnerThePassNeverCatchesHasNone) {
  struct Case {
    const char* what;
    tzVector3 receiver, lead;
    f32 speed;
    f32 want;  // < 0: none
  } cases[] = {
      {"standing, 10 away at 5", {10, 0, 0}, {0, 0, 0}, 5.0f, 2.0f},
      {"running across", {6, 0, 0}, {0, 8, 0}, 10.0f, 1.0f},
      {"on the ball", {0, 0, 0}, {3, 0, 0}, 5.0f, 0.0f},
      {"running away faster than the pass", {10, 0, 0}, {8, 0, 0}, 5.0f, -1.0f},
      {"running away faster, across the line", {10, 0, 0}, {6, 6, 0}, 5.0f, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const f32 t = PassInterceptTime(c.receiver, c.lead, tzVector3{0, 0, 0}, c.speed);
    // A negative value means no meeting, whatever its size, so just the sign is checked.
    if (c.want < 0.0f)
      EXPECT_LT(t, 0.0f);
    else
      EXPECT_NEAR(t, c.want, 1e-4f);
  }
}

TEST_F(PlayerTest, ALeadPassSuggestsTheSearchsBestSpotNearTheTargetAndKeepsTheSearch) {
  cFielder* passer = m_Fielders[0][0];
  cFielder* target = m_Fielders[0][1];
  Place(passer, V(-4, 0, 0));
  Place(target, V(4, 0, 0));
  // An opponent on the line to the target's feet.
  Place(m_Fielders[1][0], V(2.5f, 0, 0));
  tzVector3 spot{};
  const f32 score = passer->SuggestPassTargetPosition(spot, target);
  // The passer keeps the search object after the answer, so it can still be read there. Asking
  // again puts a new one in its place.
  ASSERT_NE(dynamic_cast<SSearchBestPass*>(passer->m_pSpaceSearch), nullptr) << "the search stays on the passer";
  EXPECT_GE(score, 0.0f);
  EXPECT_LE(score, 1.0f);
  const f32 dx = spot.x - target->m_v3Position.x, dy = spot.y - target->m_v3Position.y;
  EXPECT_LE(std::sqrt(dx * dx + dy * dy), g_fPassDirectionSearchRadius + 1e-3f) << "around the target";
  EXPECT_GT(std::fabs(spot.y), 0.1f) << "off the blocked line";
  // The same question again: the same answer, on a new search.
  tzVector3 again{};
  // Nothing has moved in between, so the same question must give the same spot and score. Any
  // chance in the search would show here.
  EXPECT_FLOAT_EQ(passer->SuggestPassTargetPosition(again, target), score);
  EXPECT_FLOAT_EQ(again.x, spot.x);
  EXPECT_FLOAT_EQ(again.y, spot.y);
  // Nobody to pass to: the passer's own place, no score.
  tzVector3 none{};
  // Without a target the position is still filled in, with the passer's own place. The caller
  // tells from the score of 0 that there is no pass.
  EXPECT_FLOAT_EQ(passer->SuggestPassTargetPosition(none, nullptr), 0.0f);
  EXPECT_FLOAT_EQ(none.x, -4.0f);
}

TEST_F(PlayerTest, ALeadPassForARunnerNearTheLineGoesToItsFeet) {
  Prediction prediction(m_Ball);
  cFielder* passer = m_Fielders[0][0];
  cFielder* target = m_Fielders[0][1];
  Place(passer, V(0, 0, 0));
  // Only 0.3 inside the side line and running outward at 6, he would be over it after 0.05 s. A
  // pass led into his run would go out, so it is played to his feet.
  Place(target, V(5, FIELD_SIDE_LINE_Y - 0.3f, 0));
  // Set by hand along with the velocity, so the target counts as a runner and would otherwise be
  // given a lead pass.
  target->m_eActionState = ACTION_RUNNING;
  target->m_aActualFacingDirection = 0x4000;   // running out over the side line
  target->m_v3Velocity = V(0, 6, 0);
  PlaceBall(V(0.3f, 0, 0.2f));
  passer->PickupBall(m_Ball);
  passer->DoRegularPassing(target, false, true);
  EXPECT_EQ(target->m_eFielderDesireState, FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE);
  EXPECT_NEAR(g_v3PassIntercept.x, 5.0f, 1e-4f);
  EXPECT_NEAR(g_v3PassIntercept.y, FIELD_SIDE_LINE_Y - 0.3f, 1e-4f);
}

TEST_F(PlayerTest, APassToATargetOnTheBallGoesAlongThePassersFacing) {
  cFielder* passer = m_Fielders[0][0];
  cFielder* target = m_Fielders[0][1];
  Place(passer, V(0, 0, 0));
  // The same place as the ball, so the line from the ball to the target has no length. Dividing by
  // that length would give a velocity that is not a number.
  Place(target, V(0.3f, 0, 0));
  passer->m_aActualFacingDirection = 0x4000;
  for (bool volley : {false, true}) {
    SCOPED_TRACE(volley);
    PlaceBall(V(0.3f, 0, 0.2f));
    // Frees the ball from the round before, so the second kind of pass starts the same way as the
    // first.
    m_Ball->m_pOwner = nullptr;
    passer->PickupBall(m_Ball);
    passer->DoRegularPassing(target, volley, false);
    const tzVector3 v = m_Ball->m_v3Velocity;
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    // The passer faces positive y, so all the speed must lie along y even though the target is at
    // positive x from him.
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_GE(v.y, passer->m_pTweaks->fPassGroundSpeedMin - 1e-3f);
  }
}

TEST_F(PlayerTest, NoReceptionStartsForAFallenOrFrozenTarget) {
  cFielder* passer = m_Fielders[0][0];
  cFielder* target = m_Fielders[0][1];
  Place(passer, V(0, 0, 0));
  Place(target, V(6, 0, 0));
  KnockDown(target);
  PlaceBall(V(0.3f, 0, 0.2f));
  passer->PickupBall(m_Ball);
  TakeEvents();
  passer->DoRegularPassing(target, false, false);
  EXPECT_NE(target->m_eFielderDesireState, FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE);
  EXPECT_NE(target->m_eFielderDesireState, FIELDERDESIRE_RECEIVE_PASS_FROM_RUN);
  // Such a pass is just a kick: the ball gets no target, so other players treat it as loose.
  EXPECT_EQ(m_Ball->m_pPassTarget, nullptr);
  // No pass report either, so a kick toward a fallen player does not count as a pass.
  for (const auto& e : TakeEvents()) EXPECT_NE(e.number, static_cast<u32>(GE_PASS));
}

// ---- opponents -----------------------------------------------------------------------------------------

TEST_F(PlayerTest, TheClosestOpponentIsTheNearestOfTheFirstCountPlayers) {
  cFielder* me = m_Fielders[0][0];
  Place(me, V(0, 0, 0));
  Place(m_Fielders[1][0], V(5, 0, 0));
  Place(m_Fielders[1][1], V(3, 0, 0));
  Place(m_Fielders[1][2], V(-3, 0, 0));   // as near: the earlier stays
  Place(m_Fielders[1][3], V(8, 0, 0));
  Place(m_Goalies[1], V(1, 0, 0));
  EXPECT_EQ(me->GetClosestOpponentFielder(), m_Fielders[1][1]);
  // The count runs over the other team's list, with the keeper in fifth place. 5 therefore
  // includes him at distance 1, 1 looks at the first fielder alone, and 0 finds nobody.
  EXPECT_EQ(me->GetClosestOpponent(5), m_Goalies[1]);
  EXPECT_EQ(me->GetClosestOpponent(1), m_Fielders[1][0]);
  EXPECT_EQ(me->GetClosestOpponent(0), nullptr);
  const tzVector3 from = V(8, 1, 0);
  // Measured from the given point and not from the player: the fourth opponent is 1 away from (8,
  // 1), the nearest of them.
  EXPECT_EQ(me->GetClosestOpponentFielder(&from), m_Fielders[1][3]);
}

// ---- timers and the AI position ----------------------------------------------------------------------------

TEST_F(PlayerTest, TheTimersCountAndTheAIPositionIsSeenFromEachSidesOwnEnd) {
  cFielder* home = m_Fielders[0][0];
  cFielder* away = m_Fielders[1][0];
  struct Case {
    tzVector3 at;
    tzVector3 homeAI, awayAI;
  } cases[] = {
      {V(-FIELD_GOAL_LINE_X, -FIELD_SIDE_LINE_Y, 0), V(0, -1, 0), V(4, 1, 0)},
      {V(0, 0, 0), V(2, 0, 0), V(2, 0, 0)},
      {V(FIELD_GOAL_LINE_X + 3, FIELD_SIDE_LINE_Y + 3, 0), V(4, 1, 0), V(0, -1, 0)},
  };
  for (const auto& c : cases) {
    Place(home, c.at);
    Place(away, c.at);
    home->Update(kTick);
    away->Update(kTick);
    EXPECT_NEAR(home->m_v3AIPosition.x, c.homeAI.x, 1e-5f);
    EXPECT_NEAR(home->m_v3AIPosition.y, c.homeAI.y, 1e-5f);
    EXPECT_NEAR(away->m_v3AIPosition.x, c.awayAI.x, 1e-5f);
    EXPECT_NEAR(away->m_v3AIPosition.y, c.awayAI.y, 1e-5f);
  }

  // Possession, pad-held time and inactivity.
  home->SetAIPad(Pad(0));
  // Slow enough to count as inactive; the speed of 2 set further down is not.
  home->m_fActualSpeed = 0.5f;
  // Worth about two steps, so during the five updates below it runs out and must then rest at zero
  // instead of wrapping below it.
  home->m_tSlideAttackTimer.SetSeconds(0.04f);
  for (int i = 0; i < 5; ++i) home->Update(kTick);
  EXPECT_NEAR(home->m_UserControlledTime, 0.1f, 1e-5f);
  // Eight steps of 20 timer units (a step rounds to whole 1/1024 s).
  EXPECT_FLOAT_EQ(home->m_tBallUnPossessionTimer.GetSeconds(), 8 * 20 / 1024.0f);
  EXPECT_FLOAT_EQ(home->m_tInactivityTimer.GetSeconds(), 8 * 20 / 1024.0f);
  EXPECT_EQ(home->m_tSlideAttackTimer.m_uPackedTime, 0u);
  // A single update at this speed clears the inactivity time completely, and likewise taking the
  // pad away clears the pad-held time.
  home->m_fActualSpeed = 2.0f;
  home->SetAIPad(nullptr);
  home->Update(kTick);
  EXPECT_EQ(home->m_UserControlledTime, 0.0f);
  EXPECT_EQ(home->m_tInactivityTimer.m_uPackedTime, 0u);
}

TEST_F(PlayerTest, AWallTurnsAHeldAnimatedBallToRollWithThePlayer) {
  cFielder* f = m_Fielders[0][0];
  f->m_eBallRotationMode = BRM_ANIMATED;
  // First without the ball: the mode must stay, because there is nothing in hand to turn.
  f->CollideWithWallCallback(nullptr);
  EXPECT_EQ(f->m_eBallRotationMode, BRM_ANIMATED);
  PlaceBall(f->m_v3Position);
  f->PickupBall(m_Ball);
  // Set again after the pickup, so the change read below can come only from the wall.
  f->m_eBallRotationMode = BRM_ANIMATED;
  f->CollideWithWallCallback(nullptr);
  EXPECT_EQ(f->m_eBallRotationMode, BRM_MATCH_VELOCITY);
}

// ---- identity and the potential scorer -------------------------------------------------------------------------

TEST_F(PlayerTest, IdentityAndTheGlobalPad) {
  // The number runs through both teams, five players each: side 1, player 2 is 1 * 5 + 2 = 7. With
  // side 0 given instead it is 2.
  EXPECT_EQ(m_Fielders[1][2]->GetUniqueID(), 7);
  EXPECT_EQ(m_Fielders[1][2]->GetUniqueID(0), 2);
  EXPECT_TRUE(m_Fielders[0][0]->IsCaptain());
  EXPECT_FALSE(m_Fielders[0][1]->IsCaptain());
  EXPECT_TRUE(m_Fielders[0][0]->IsOnSameTeam(m_Goalies[0]));
  EXPECT_FALSE(m_Fielders[0][0]->IsOnSameTeam(m_Fielders[1][0]));
  // No player is on nobody's team, so null answers false instead of being read.
  EXPECT_FALSE(m_Fielders[0][0]->IsOnSameTeam(nullptr));
  EXPECT_EQ(m_Fielders[0][0]->GetGlobalPad(), nullptr);
  m_Fielders[0][0]->SetAIPad(Pad(3));
  // The very entry in the pad array and not a copy, so fresh stick values can be seen through it.
  EXPECT_EQ(m_Fielders[0][0]->GetGlobalPad(), &m_Pads[3]);
}

TEST_F(PlayerTest, ThePotentialScorerRuleMakesTeammatesAssistersAndKeepsEachSidesLastTouch) {
  cFielder* a = m_Fielders[0][1];
  cFielder* b = m_Fielders[0][2];
  cFielder* opp = m_Fielders[1][0];
  // The first scorer has nobody before him, so there is no assister, but his side's last touch is
  // already kept.
  g_pGame->SetPotentialScorer(a);
  EXPECT_EQ(g_pGame->m_pScorer, a);
  EXPECT_EQ(g_pGame->m_pAssister, nullptr);
  EXPECT_EQ(g_pGame->m_pTeamTouch[0], a);
  // A teammate takes over, and the scorer before him becomes the assister.
  g_pGame->SetPotentialScorer(b);
  EXPECT_EQ(g_pGame->m_pScorer, b);
  EXPECT_EQ(g_pGame->m_pAssister, a);
  g_pGame->SetPotentialScorer(b);   // the same player again assists nobody
  EXPECT_EQ(g_pGame->m_pAssister, nullptr);
  // The ball changes sides, so the earlier scorer cannot assist. Each side's last touch is kept
  // apart, and side 0 still has its own.
  g_pGame->SetPotentialScorer(opp);
  EXPECT_EQ(g_pGame->m_pAssister, nullptr);
  EXPECT_EQ(g_pGame->m_pTeamTouch[1], opp);
  EXPECT_EQ(g_pGame->m_pTeamTouch[0], b);
  // A keeper becomes the scorer but not its side's last touch.
  g_pGame->SetPotentialScorer(m_Goalies[1]);
  EXPECT_EQ(g_pGame->m_pScorer, m_Goalies[1]);
  EXPECT_EQ(g_pGame->m_pAssister, opp);
  EXPECT_EQ(g_pGame->m_pTeamTouch[1], opp);
}

}  // namespace
