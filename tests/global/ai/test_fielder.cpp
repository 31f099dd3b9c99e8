// The field player's own update: the frozen step, the timers and their ends,
// the shot meter's step, the action dispatch (the clip's end, the pick-up, the
// hit reactions' rumble, the idle turn, a state outside the table), the
// clean-up of every action, head tracking, the fall table, the slide and
// in-air questions and the running sound.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "global/src/ai/headtracking.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/db/gameinfo.h"
#include "global/src/pad/rumbleactions.h"
#include "global/src/gamerender/npcmanager.h"
#include "tests/support/npcfixture.h"
#include "global/src/world/stadium.h"
#include "tests/global/ai/match_test.h"
#include "tests/global/ai/trigger_recorder.h"

namespace matchcoretest {

using triggertest::Heard;
using triggertest::TriggerSoundRecorder;

// Puts the match into play with every rumble slot empty, so that a case can step one fielder alone
// and read any rumble as its own. The slots are global and are emptied again afterwards.
class FielderTest : public MatchTest {
protected:
  // The base set-up has to run first, as the game object written on the next line is expected to
  // exist by then. TearDown goes the other way round and leaves the base until last.
  void SetUp() override {
    MatchTest::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    for (RumbleActionState& r : rumbleActionState) r = RumbleActionState{};
  }
  void TearDown() override {
    for (RumbleActionState& r : rumbleActionState) r = RumbleActionState{};
    MatchTest::TearDown();
  }
  // One step of the field player alone.
  static void Step(cFielder* f) {
    // PreUpdate clears the fielder's updated flag and Update sets it again, so the two belong
    // together in this order for every step.
    f->PreUpdate(kTick);
    f->Update(kTick);
  }
  GameTweaks& Tweaks() { return *g_pGame->m_pGameTweaks; }
  // A ball's place that far along the player's facing, on the ground.
  static tzVector3 Ahead(const cFielder* f, f32 d) {
    // Facing is kept in whole angle units, 65536 to the turn, and has to be turned into radians
    // before the sine and cosine. A facing of 0x4000 puts the ball straight along plus y.
    const f32 a = static_cast<f32>(f->m_aActualFacingDirection) * CHARACTER_ANGLE_TO_RADIANS;
    return V(f->m_v3Position.x + d * std::cos(a), f->m_v3Position.y + d * std::sin(a), BALL_RADIUS);
  }
};

// ---- the frozen step and the timers ---------------------------------------------------------

TEST_F(FielderTest, AFrozenFielderStaysWhereItWasRunsNoAIYetCountsItsTimers) {
  cFielder* f = m_Fielders[0][1];
  const tzVector3 before = V(-3.0f, 2.0f, 0.0f);
  Place(f, before);
  // The body carried it on since: the step puts it back.
  f->m_v3Position = V(-2.5f, 2.0f, 0.0f);
  // One second is far longer than a step, so the player stays frozen throughout the first Step.
  // The clip, the speed and the pass set next are there to show that none of them moves on
  // meanwhile.
  f->m_tFrozenTimer.SetSeconds(1.0f);
  f->m_eActionState = ACTION_PASS;
  m_Clips.Play(f, ANIM_PASS_1200, 0.5f, 0.48f);
  f->m_fDesiredSpeed = 3.0f;
  // A desire with time left: nothing new is chosen.
  f->m_eFielderDesireState = FIELDERDESIRE_FINISH_ACTION;
  f->m_DesireCommonVars.tMiscTimer.SetSeconds(1.0f);
  f->m_tDesireDuration.SetSeconds(1.0f);
  f->mtKickOffWaitTimer.SetSeconds(1.0f);
  f->m_ePowerup = POWER_UP_MUSHROOM;
  f->m_tPowerupEffectTime.SetSeconds(1.0f);
  // This timer counts upwards, so its start is noted here and compared with start plus one step
  // below.
  const u32 unPossession = f->m_tBallUnPossessionTimer.m_uPackedTime;
  Step(f);
  g_pGame->ResetPowerups(true);
  EXPECT_EQ(f->m_v3Position.x, before.x) << "held at its previous place";
  EXPECT_EQ(f->m_v3PrevPosition.x, before.x);
  EXPECT_EQ(f->m_eActionState, ACTION_PASS) << "no desire and no dispatch";
  EXPECT_FLOAT_EQ(f->m_pCurrentAnimController->m_fTime, 0.5f) << "no animation";
  EXPECT_FLOAT_EQ(f->m_fDesiredSpeed, 3.0f) << "no steering";
  // Every timer counted its step, the player's own too.
  const u32 tick = static_cast<u32>(kTick * 1024.0f + 0.5f);
  for (const Timer* t : {&f->m_tFrozenTimer, &f->m_DesireCommonVars.tMiscTimer, &f->m_tDesireDuration,
                         &f->mtKickOffWaitTimer, &f->m_tPowerupEffectTime})
    EXPECT_EQ(t->m_uPackedTime, 1024u - tick);
  EXPECT_EQ(f->m_DesireCommonVars.tAge.m_uPackedTime, tick);
  EXPECT_EQ(f->m_tBallUnPossessionTimer.m_uPackedTime, unPossession + tick);
  EXPECT_TRUE(f->m_bHasBeenUpdated);
  f->PreUpdate(kTick);
  EXPECT_FALSE(f->m_bHasBeenUpdated);
  // The thaw comes as the timer runs out; then the AI takes over again.
  TriggerSoundRecorder heard;
  // Exactly one step is left, so the freeze ends inside the next Update. The thaw's sound is
  // expected once, and the clip already moves on in that same step.
  f->m_tFrozenTimer.SetSeconds(kTick);
  Step(f);
  EXPECT_FALSE(f->IsFrozen());
  EXPECT_EQ(heard.Count(Heard::CHAR_PLAY, Audio::CHARSFX_SHELL_FREEZE_END, f), 1);
  EXPECT_GT(f->m_pCurrentAnimController->m_fTime, 0.5f) << "the clip plays again";
  f->m_tFrozenTimer.SetSeconds(1.0f);
  // The ball is put within reach, so only the freeze can be the reason for the refusal. Once the
  // timer is zeroed, the same ball may be taken.
  PlaceBall(Ahead(f, 0.1f));
  EXPECT_FALSE(f->CanPickupBall(m_Ball)) << "a frozen player cannot take the ball";
  f->m_tFrozenTimer.m_uPackedTime = 0;
  EXPECT_TRUE(f->CanPickupBall(m_Ball));
}

TEST_F(FielderTest, TheKickOffWaitPassesToTheBestTargetAndPutsTheMatchIntoPlay) {
  // The fixture starts in open play, so the kick-off state is set by hand before the captain takes
  // the ball.
  g_pGame->m_eGameState = GS_KICKOFF;
  cFielder* captain = m_Fielders[0][0];
  Place(captain, V(-0.5f, 0.0f, 0.0f));
  PlaceBall(V(-0.5f, 0.0f, BALL_RADIUS));
  captain->PickupBall(m_Ball);
  captain->m_eActionState = ACTION_RUNNING_WB;
  captain->mbCanKickoff = true;
  // Three steps' worth of whole 1/1024-s units.
  captain->mtKickOffWaitTimer.m_uPackedTime = 3 * 20;
  // The target is asked for before any step runs, so that the pass made later can be compared with
  // the choice from the starting positions.
  cPlayer* best = captain->DoFindBestPassTarget(false, false);
  ASSERT_NE(best, nullptr);
  TakeEvents();
  std::vector<u32> raised;
  for (int step = 0; step < 3; ++step) {
    // The list still holds the events of the step before, so these checks cover the first two
    // steps. The third step's events are looked at after the loop.
    EXPECT_FALSE(Has(raised, GE_FIELDER_TIMED_ACTION)) << step;
    Step(captain);
    raised = Dispatch();
  }
  EXPECT_TRUE(Has(raised, GE_FIELDER_TIMED_ACTION));
  EXPECT_EQ(g_pGame->m_eGameState, GS_GAMEPLAY) << "the kick-off is taken";
  EXPECT_FALSE(captain->mbCanKickoff);
  EXPECT_EQ(captain->m_eActionState, ACTION_PASS);
  EXPECT_EQ(captain->mActionPassingVars.pPassTarget, best);
  EXPECT_FALSE(captain->mActionPassingVars.bVolleyPass);
  EXPECT_FALSE(captain->mActionPassingVars.bAllowLeadPass) << "to the feet";
  EXPECT_EQ(captain->m_eFielderDesireState, FIELDERDESIRE_FINISH_ACTION);
}

TEST_F(FielderTest, OnlyTheStarAndTheMushroomEndWithTheirTime) {
  cFielder* f = m_Fielders[0][2];
  struct Case {
    ePowerUpType kind;
    bool ends;
    u32 stopped;   // the sound its end stops
  } cases[] = {
      {POWER_UP_STAR, true, Audio::CHARSFX_PWRUP_STAR_IN_EFFECT},
      {POWER_UP_MUSHROOM, true, Audio::CHARSFX_PWRUP_MUSH_IN_EFFECT},
      {POWER_UP_GREEN_SHELL, false, 0},
      {POWER_UP_BLASTIK, false, 0},
  };
  // The effect time is one step, so a single update brings it to zero. The star and the mushroom
  // then lose their kind, their count and their sound; the shell and the Blastik keep both kind
  // and count although their timer ran out too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    f->m_ePowerup = c.kind;
    f->mnNumPowerups = 2;
    f->m_tPowerupEffectTime.SetSeconds(kTick);
    TriggerSoundRecorder heard;
    f->UpdateTimers(kTick);
    EXPECT_EQ(f->m_tPowerupEffectTime.m_uPackedTime, 0u);
    EXPECT_EQ(f->m_ePowerup, c.ends ? POWER_UP_NONE : c.kind);
    EXPECT_EQ(f->mnNumPowerups, c.ends ? 0 : 2);
    EXPECT_EQ(heard.Count(Heard::CHAR_STOP, c.stopped, f), c.ends ? 1 : 0);
  }
  // A timer already at zero ends nothing.
  f->m_ePowerup = POWER_UP_STAR;
  // The end belongs to the update in which the time reaches zero. The timer has stood at zero
  // since the loop, so the star given by hand stays.
  f->UpdateTimers(kTick);
  EXPECT_EQ(f->m_ePowerup, POWER_UP_STAR);
  f->m_ePowerup = POWER_UP_NONE;
}

TEST_F(FielderTest, ClearingTheTimersFiresNoneOfTheirEnds) {
  cFielder* f = m_Fielders[0][2];
  f->m_ePowerup = POWER_UP_STAR;
  for (Timer* t : {&f->m_tPowerupEffectTime, &f->mtBombImpactTime, &f->m_tFrozenTimer}) t->SetSeconds(0.5f);
  f->mtKickOffWaitTimer.SetSeconds(0.5f);
  TriggerSoundRecorder heard;
  // Zeroing the timers this way skips everything that happens when they run out in UpdateTimers:
  // no power-up is taken away and no sound is played. A caller that wants the thaw heard has to
  // ask for it separately, as is done below.
  f->ClearTimers();
  for (const Timer* t : {&f->m_tPowerupEffectTime, &f->mtBombImpactTime, &f->m_tFrozenTimer})
    EXPECT_EQ(t->m_uPackedTime, 0u);
  EXPECT_NE(f->mtKickOffWaitTimer.m_uPackedTime, 0u) << "the kick-off wait is not one of them";
  // An update after the clearing must not catch up on the skipped ends either, since the timers
  // are already at zero.
  f->UpdateTimers(kTick);
  EXPECT_EQ(f->m_ePowerup, POWER_UP_STAR);
  EXPECT_TRUE(heard.log.empty());
  // The transitions give the thaw themselves.
  f->EmitUnfreezeEffect();
  EXPECT_EQ(heard.Count(Heard::CHAR_PLAY, Audio::CHARSFX_SHELL_FREEZE_END, f), 1);
  f->m_ePowerup = POWER_UP_NONE;
}

// ---- the shot meter -----------------------------------------------------------------------

class FielderMeterTest : public FielderTest {
protected:
  // Fixes the two wind-up times the cases reckon with: 0.75 s for the ordinary shot and 0.5 s more
  // for the super shot. The game info has to be created before its options are set. The skill
  // values are global, so the old ones are kept for TearDown.
  void SetUp() override {
    FielderTest::SetUp();
    GameInfoManager::CreateInstance();
    Info().SetMode(GM_FRIENDLY);  // the match record that holds the sides' teams
    Info().mUserInfo.mGameplayOptions.Shoot2Score = 1;
    Tweaks().fShotWindupTime = 0.75f;
    for (int side = 0; side < 2; ++side) {
      m_SavedSkill[side] = g_sSkillTweaks[side].fSTSWindupTime;
      g_sSkillTweaks[side].fSTSWindupTime = 0.5f;
    }
  }
  void TearDown() override {
    for (int side = 0; side < 2; ++side) g_sSkillTweaks[side].fSTSWindupTime = m_SavedSkill[side];
    // The pointer may refer to a team of this fixture, so it is cleared before the base class
    // takes the match down.
    g_pCurrentlyUpdatingTeam = nullptr;
    GameInfoManager::DestroyInstance();
    FielderTest::TearDown();
  }
  static GameInfoManager& Info() { return *GameInfoManager::s_pInstance; }
  // The fielder holds the ball at x with its meter in that state and time.
  void Charge(cFielder* f, f32 x, eShotMeterState state, f32 time) {
    Place(f, V(x, 0.0f, 0.0f));
    // Cases change carriers, so an earlier owner gives the ball up before it is placed and taken
    // again. The meter is written last, so that whatever picking up the ball does to it is
    // overridden.
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    PlaceBall(V(x, 0.0f, BALL_RADIUS));
    f->PickupBall(m_Ball);
    f->m_pShotMeter->m_eShotMeterState = state;
    f->m_pShotMeter->m_fTime = time;
  }
  f32 m_SavedSkill[2] = {};
};

TEST_F(FielderMeterTest, AnActiveMeterTurnsIntoTheSuperShotForTheRightCarrierElseItIsReleased) {
  struct Case {
    const char* what;
    int id;           // 0 the captain
    f32 x;            // the home side attacks +x
    bool option, cheat, derivev;
    eShotMeterState after;
  } cases[] = {
      {"captain in the attacked half", 0, 5.0f, true, false, false, SHOT_METER_STS_TRANSISTION},
      {"sidekick", 2, 5.0f, true, false, false, SHOT_METER_RELEASED},
      {"sidekick with the cheat", 2, 5.0f, true, true, false, SHOT_METER_STS_TRANSISTION},
      {"sidekick of the super team", 2, 5.0f, true, false, true, SHOT_METER_STS_TRANSISTION},
      {"captain in its own half", 0, -5.0f, true, false, false, SHOT_METER_RELEASED},
      {"captain on the half-way line", 0, 0.0f, true, false, false, SHOT_METER_RELEASED},
      {"captain, super shots off", 0, 5.0f, false, true, true, SHOT_METER_RELEASED},
  };
  // The super shot needs the option on, a place beyond the half-way line in the attacked half, and
  // a carrier who is the captain, has the cheat or plays for the super team. x = 0 does not count
  // as attacked, and neither cheat nor team helps when the option is off.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cFielder* f = m_Fielders[0][c.id];
    Info().mUserInfo.mGameplayOptions.Shoot2Score = c.option;
    Info().mUserInfo.mCheatOptions.mCheatTBD2Enabled = c.cheat;
    Info().SetTeam(0, c.derivev ? TEAM_DERIVEV : TEAM_VANTOR);
    // Not yet at the wind-up time: nothing changes.
    Charge(f, c.x, SHOT_METER_ACTIVE, 0.7f);
    // 0.7 + 0.04 = 0.74 is still short of the 0.75 wind-up. The plain step that follows passes it,
    // and only then is the choice between super shot and release made.
    f->UpdateShotMeter(0.04f);
    EXPECT_EQ(f->m_pShotMeter->m_eShotMeterState, SHOT_METER_ACTIVE);
    EXPECT_FLOAT_EQ(f->m_pShotMeter->m_fTime, 0.74f);
    f->UpdateShotMeter(kTick);
    EXPECT_EQ(f->m_pShotMeter->m_eShotMeterState, c.after);
  }
}

TEST_F(FielderMeterTest, TheMeterStandsStillInADekeASlideAndTheTurbosLooseStride) {
  cFielder* f = m_Fielders[0][0];
  struct Case {
    const char* what;
    eFielderActionState action;
    f32 clipTime;
    bool held;
  } cases[] = {
      {"running", ACTION_RUNNING_WB, 0.5f, false},
      {"deke", ACTION_DEKE, 0.5f, true},
      {"slide", ACTION_SLIDE_ATTACK, 0.5f, true},
      {"turbo, ball away", ACTION_RUNNING_WB_TURBO, 0.5f, true},
      {"turbo, ball just away", ACTION_RUNNING_WB_TURBO, 0.21f, true},
      {"turbo, stride starts", ACTION_RUNNING_WB_TURBO, 0.2f, false},
      {"turbo, stride ends", ACTION_RUNNING_WB_TURBO, 0.975f, false},
      {"turbo, ball at the feet", ACTION_RUNNING_WB_TURBO, 0.1f, false},
  };
  // In the turbo run the meter is held while the clip's time lies strictly between 0.2 and 0.975;
  // at either limit it counts on. Deke and slide hold it here in mid-clip as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (eShotMeterState state : {SHOT_METER_ACTIVE, SHOT_METER_STS_ACTIVE}) {
      // The carrier stands in its own half with the meter at 0.3, well below both wind-up times,
      // so no change of state can hide whether the time moved.
      Charge(f, -5.0f, state, 0.3f);
      f->m_eActionState = c.action;
      m_Clips.Play(f, ANIM_RUN_WB_TURBO, c.clipTime, c.clipTime);
      f->UpdateShotMeter(kTick);
      EXPECT_FLOAT_EQ(f->m_pShotMeter->m_fTime, c.held ? 0.3f : 0.3f + kTick) << state;
    }
  }
  // Held at its time, a sidekick's meter waits; a captain's turns all the same.
  Charge(f, 5.0f, SHOT_METER_ACTIVE, 0.75f);
  f->m_eActionState = ACTION_DEKE;
  // The turn into the super shot is decided even while the meter is held, and a time equal to the
  // wind-up is enough: 0.75 against 0.75. The release is not decided while held, which is why the
  // sidekick below stays active.
  f->UpdateShotMeter(kTick);
  EXPECT_EQ(f->m_pShotMeter->m_eShotMeterState, SHOT_METER_STS_TRANSISTION);
  cFielder* sidekick = m_Fielders[0][1];
  Charge(sidekick, 5.0f, SHOT_METER_ACTIVE, 0.75f);
  sidekick->m_eActionState = ACTION_DEKE;
  sidekick->UpdateShotMeter(kTick);
  EXPECT_EQ(sidekick->m_pShotMeter->m_eShotMeterState, SHOT_METER_ACTIVE);
}

TEST_F(FielderMeterTest, TheSuperShotMeterRunsItsWindUpThenEveryEndStateGoesInactive) {
  cFielder* f = m_Fielders[0][0];
  // The super-shot wind-up is looked up through this pointer, so it is set before the first update
  // that needs it.
  g_pCurrentlyUpdatingTeam = &m_Teams[0];
  struct Case {
    eShotMeterState from;
    f32 time;
    eFielderActionState action;
    eShotMeterState to;
  } cases[] = {
      {SHOT_METER_STS_TRANSISTION, 0.8f, ACTION_RUNNING_WB, SHOT_METER_STS_ACTIVE},
      // The wind-up plus the side's super-shot wind-up: 0.75 + 0.5.
      {SHOT_METER_STS_ACTIVE, 1.2f, ACTION_RUNNING_WB, SHOT_METER_STS_ACTIVE},
      {SHOT_METER_STS_ACTIVE, 1.24f, ACTION_RUNNING_WB, SHOT_METER_STS_RELEASED},
      {SHOT_METER_STS_ACTIVE, 1.3f, ACTION_DEKE, SHOT_METER_STS_ACTIVE},
      {SHOT_METER_STS_RELEASED, 0.0f, ACTION_RUNNING_WB, SHOT_METER_INACTIVE},
      {SHOT_METER_RELEASED, 0.0f, ACTION_RUNNING_WB, SHOT_METER_INACTIVE},
      {SHOT_METER_INACTIVE, 0.0f, ACTION_RUNNING_WB, SHOT_METER_INACTIVE},
  };
  // Each case is a single update, so the states advance one at a time. The limit is 0.75 + 0.5 =
  // 1.25: from 1.2 one step stays below it, from 1.24 it goes past. At 1.3 the deke still holds
  // the meter, so nothing is released until the deke is over.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " at " << c.time);
    Charge(f, 5.0f, c.from, c.time);
    f->m_eActionState = c.action;
    f->UpdateShotMeter(kTick);
    EXPECT_EQ(f->m_pShotMeter->m_eShotMeterState, c.to);
  }
  // The side being updated gives the super-shot wind-up.
  g_sSkillTweaks[1].fSTSWindupTime = 0.0f;
  // The fielder belongs to side 0, yet side 1's wind-up of zero is used. The limit falls to 0.75,
  // and a meter at 0.8 is released at once; with side 0's value it would have run on to 1.25.
  g_pCurrentlyUpdatingTeam = &m_Teams[1];
  Charge(f, 5.0f, SHOT_METER_STS_ACTIVE, 0.8f);
  f->m_eActionState = ACTION_RUNNING_WB;
  f->UpdateShotMeter(kTick);
  EXPECT_EQ(f->m_pShotMeter->m_eShotMeterState, SHOT_METER_STS_RELEASED);
}

// ---- the dispatch -------------------------------------------------------------------------

TEST_F(FielderTest, AClipIsOverWhenNoMoreIsLeftThanHalfTheBlendIntoRunning) {
  cFielder* f = m_Fielders[0][1];
  struct Case {
    int keys;
    f32 time;
    bool done;
  } cases[] = {
      {20, 0.9f, false}, {20, 0.9003f, true}, {20, 1.0f, true}, {30, 0.93f, false},
      {30, 0.934f, true}, {2, 0.0f, false},   {1, 0.0f, true},
  };
  // A clip is over when fewer than two keys remain. With 20 keys, 0.9 leaves two and goes on,
  // while 0.9003 leaves 0.0997 * 20 = 1.994 and ends. A two-key clip at its start has exactly two
  // left and runs on; a one-key clip is over at once.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys << " keys at " << c.time);
    m_Clips.SetKeys(ANIM_HIT_1200, c.keys);
    f->m_eActionState = ACTION_HIT;
    m_Clips.Play(f, ANIM_HIT_1200, c.time, c.time);
    f->UpdateActionState(kTick);
    EXPECT_EQ(f->m_eActionState, c.done ? ACTION_NEED_ACTION : ACTION_HIT);
  }
}

TEST_F(FielderTest, ARunnerThatMayTakeTheBallRunsWithItInTheSameDispatch) {
  cFielder* f = m_Fielders[0][1];
  Place(f, V(2.0f, 3.0f, 0.0f));
  f->m_eActionState = ACTION_RUNNING;
  f->mActionRunningVars.eLastStrafeDirection = STRAFE_LEFT;
  f->mActionRunningWBVars.bWaitForAnimToFinish = true;
  // Facing and movement differ on purpose, so that the later check can tell that the pick-up
  // copies the facing into the movement. The strafe and the wait flag above are likewise set to
  // values the change of action has to clear.
  f->m_aActualFacingDirection = 0x3000;
  f->m_aActualMovementDirection = 0x7000;
  // Out of reach: it runs on without.
  PlaceBall(V(3.0f, 3.0f, BALL_RADIUS));
  f->UpdateActionState(kTick);
  EXPECT_EQ(f->m_eActionState, ACTION_RUNNING);
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  PlaceBall(Ahead(f, 0.1f));
  f->UpdateActionState(kTick);
  EXPECT_EQ(m_Ball->GetOwner(), f);
  EXPECT_EQ(f->m_eActionState, ACTION_RUNNING_WB);
  EXPECT_EQ(f->mActionRunningVars.eLastStrafeDirection, STRAFE_IDLE);
  EXPECT_FALSE(f->mActionRunningWBVars.bWaitForAnimToFinish);
  EXPECT_EQ(f->m_aActualMovementDirection, 0x3000) << "moving along its facing";
  // Running with the ball ends when the ball is gone.
  f->ReleaseBall();
  // The pad action is left set to show that losing the ball passes through the running action's
  // clean-up and does not merely change the state.
  f->m_eLastPadAction = PAD_PASS;
  f->UpdateActionState(kTick);
  EXPECT_EQ(f->m_eActionState, ACTION_NEED_ACTION);
  EXPECT_EQ(f->m_eLastPadAction, PAD_NONE);
}

TEST_F(FielderTest, TheHitReactionRumblesOnceAsItsClipPassesKeyThreeAndTheSuperShotsEveryTimeAtKeyFour) {
  cFielder* f = m_Fielders[0][1];
  // The pad given here is the one whose rumble lands in slot 2, the slot read throughout this
  // case.
  f->SetAIPad(Pad(2));
  // Through a 30-key clip a key at a time, then round again.
  auto rumbles = [&](eFielderActionState action, int anim, bool frameLock) {
    std::vector<int> keys;
    f->m_eActionState = action;
    // The flag is set once for both passes, not for each key. The hit reaction spends it at key 3
    // of the first pass, so the second pass stays quiet.
    f->mActionHitReactActionVars.bDoFrameLock = frameLock;
    for (int pass = 0; pass < 2; ++pass) {
      for (int key = 1; key <= 6; ++key) {
        // The clip's time and its previous time are set one key apart, as if it had just played
        // that far: for key 3, 3/30 after 2/30. The action and the slot are set afresh for every
        // key, so a rumble found after the update was started by that key.
        m_Clips.Play(f, anim, static_cast<f32>(key) / 30.0f, static_cast<f32>(key - 1) / 30.0f);
        f->m_eActionState = action;
        rumbleActionState[2].active = 0;
        f->UpdateActionState(kTick);
        if (rumbleActionState[2].active != 0) keys.push_back(key);
      }
    }
    return keys;
  };
  EXPECT_EQ(rumbles(ACTION_HIT_REACT, ANIM_HIT_REACT_1200, true), std::vector<int>{3});
  EXPECT_FALSE(f->mActionHitReactActionVars.bDoFrameLock);
  EXPECT_TRUE(rumbles(ACTION_HIT_REACT, ANIM_HIT_REACT_1200, false).empty()) << "no frame lock asked";
  // The super shot's reaction does not look at the flag: it rumbles with the flag off, and in both
  // passes.
  EXPECT_EQ(rumbles(ACTION_STS_HIT_REACT, ANIM_STS_HIT_REACT, false), (std::vector<int>{4, 4}));
  // The solid contact.
  m_Clips.Play(f, ANIM_HIT_REACT_1200, 0.1f, 0.09f);
  f->m_eActionState = ACTION_HIT_REACT;
  f->mActionHitReactActionVars.bDoFrameLock = true;
  f->UpdateActionState(kTick);
  // The same rumble is started on another pad, so that the two slots' programs can be compared.
  // Slot 3 is emptied afterwards because the last check expects every slot to be still.
  BeginRumbleAction(eRP_SOLID_CONTACT, &m_Pads[3]);
  EXPECT_NE(rumbleActionState[2].active, 0);
  EXPECT_EQ(rumbleActionState[2].program, rumbleActionState[3].program);
  rumbleActionState[3].active = 0;
  // Without a pad nothing rumbles, and the flag is spent all the same.
  f->SetAIPad(nullptr);
  rumbleActionState[2].active = 0;
  m_Clips.Play(f, ANIM_HIT_REACT_1200, 0.1f, 0.09f);
  f->m_eActionState = ACTION_HIT_REACT;
  f->mActionHitReactActionVars.bDoFrameLock = true;
  f->UpdateActionState(kTick);
  for (const RumbleActionState& r : rumbleActionState) EXPECT_EQ(r.active, 0);
  EXPECT_FALSE(f->mActionHitReactActionVars.bDoFrameLock);
}

TEST_F(FielderTest, AnIdleTurnEndsWithinADegreeOrWhenItsTurnClipHolds) {
  cFielder* f = m_Fielders[0][1];
  struct Case {
    const char* what;
    int anim;
    f32 time;
    u16 desired, actual;
    bool done;
  } cases[] = {
      {"idle, 181 short", ANIM_IDLE, 0.5f, 1000, 1181, true},
      {"idle, 182 short", ANIM_IDLE, 0.5f, 1000, 1182, false},
      {"idle, 181 past the wrap", ANIM_IDLE, 0.5f, 0xFFF0, 0x00A5, true},
      {"idle, half a turn", ANIM_IDLE, 0.5f, 0, 0x8000, false},
      {"turn clip held at its end", ANIM_IDLE_TURN_300, 1.0f, 0, 0x4000, true},
      {"turn clip nearly at its end", ANIM_IDLE_TURN_300, 0.99f, 0, 0x4000, false},
      {"a cyclic clip at its end", ANIM_RUN, 1.0f, 0, 0x4000, false},
  };
  // A degree is 65536 / 360, cut to 182 units, and the difference has to be smaller: 181 ends the
  // turn, 182 does not. The difference is taken round the circle, so 0xFFF0 to 0x00A5 is 16 + 165
  // = 181. Half a turn is the awkward one, as 0x8000 has no positive value in a signed 16-bit
  // number.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_Clips.Play(f, c.anim, c.time, c.time);
    f->m_eActionState = ACTION_IDLE_TURN;
    f->m_aDesiredFacingDirection = c.desired;
    f->m_aActualFacingDirection = c.actual;
    f->UpdateActionState(kTick);
    EXPECT_EQ(f->m_eActionState, c.done ? ACTION_NEED_ACTION : ACTION_IDLE_TURN);
  }
  // The whistle's and the waits' actions are the desire machine's to end.
  for (eFielderActionState s : {ACTION_POST_WHISTLE, ACTION_WAIT}) {
    // The clip is put at its very end, where another action would be over, to show that these two
    // states stay as they are.
    f->m_eActionState = s;
    m_Clips.Play(f, ANIM_IDLE, 1.0f, 0.99f);
    f->UpdateActionState(kTick);
    EXPECT_EQ(f->m_eActionState, s);
  }
}

TEST_F(FielderTest, AStateOutsideTheTableRunsNoBranch) {
  cFielder* f = m_Fielders[0][1];
#if TZ_RELEASE
  // In a release build a value outside the table falls through: the state is kept as it is, and
  // head tracking has to accept such a value too.
  for (s32 s : {-2, 28, 1000}) {
    f->m_eActionState = static_cast<eFielderActionState>(s);
    f->UpdateActionState(kTick);
    EXPECT_EQ(f->m_eActionState, s);
    f->UpdateHeadTracking(kTick);
  }
#else
  // In the other builds the dispatch stops the program instead. EXPECT_DEATH runs the call in a
  // child process, so this fielder and the test itself carry on. The state that asks for a new
  // action is refused in the same way, so an action must be chosen before the dispatch.
  f->m_eActionState = static_cast<eFielderActionState>(NUM_FIELDER_ACTIONS);
  EXPECT_DEATH(f->UpdateActionState(kTick), "0");
  f->m_eActionState = ACTION_NEED_ACTION;
  EXPECT_DEATH(f->UpdateActionState(kTick), "0") << "the desire machine starts an action first";
#endif
  // The fielder is left in the plain no-action state, not an invalid one, before the fixture is
  // taken down.
  f->m_eActionState = ACTION_NEED_ACTION;
}

// ---- the clean-up -----------------------------------------------------------------------------

TEST_F(FielderTest, EachActionCleansUpWhatItUsed) {
  cFielder* f = m_Fielders[0][1];
  cFielder* other = m_Fielders[0][2];
  // One bit for each thing an action may leave behind. A case names the bits its action has to
  // clear, and every check runs for every action, so clearing something that belongs to another
  // action fails as well.
  enum Check : unsigned {
    SPEED_SCALE = 1u << 0,
    HEIGHT = 1u << 1,
    NO_PICKUP = 1u << 2,
    LOOSE_VOLLEY = 1u << 3,
    LOOSE_CHIP = 1u << 4,
    SHOT_CHIP = 1u << 5,
    PASS = 1u << 6,
    STRAFE = 1u << 7,
    PAD_ACTION = 1u << 8,
  };
  struct Case {
    eFielderActionState action;
    unsigned cleaned;
    bool crowdStopped, slideStopped;
  } cases[] = {
      {ACTION_DEKE, SPEED_SCALE, false, false},
      {ACTION_ELECTROCUTION, HEIGHT, false, false},
      {ACTION_HIT, 0, true, false},
      {ACTION_LOOSE_BALL_PASS, NO_PICKUP | LOOSE_VOLLEY, false, false},
      {ACTION_LOOSE_BALL_SHOT, NO_PICKUP | LOOSE_CHIP, false, false},
      {ACTION_ONETIMER, SHOT_CHIP, false, false},
      {ACTION_PASS, PASS, false, false},
      {ACTION_RUNNING, STRAFE, false, false},
      {ACTION_RUNNING_WB, PAD_ACTION, false, false},
      {ACTION_RUNNING_WB_TURBO, PAD_ACTION, false, false},
      {ACTION_SHOT, SHOT_CHIP, false, false},
      {ACTION_SLIDE_ATTACK, 0, true, true},
      {ACTION_SQUISH_REACT, 0, false, false},
      {ACTION_RUNNING_WB_TURBO_TURN, 0, false, false},
      {ACTION_HIT_REACT, 0, false, false},
      {ACTION_NEED_ACTION, 0, false, false},
  };
  // Everything is made dirty anew before each clean-up, including what the action never uses.
  // Without that, a field cleared by the case before would look as if this one had cleared it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    m_Clips.Play(f, ANIM_DEKE_300, 0.5f, 0.5f);
    f->m_pCurrentAnimController->m_fPlaybackSpeedScale = 2.0f;
    f->m_v3Position.z = 0.4f;
    f->m_v3Velocity.z = 1.0f;
    f->m_tNoPickupTimer.SetSeconds(1.0f);
    f->mActionLooseBallPassVars.bVolleyPass = true;
    f->mActionLooseBallShotVars.bIsChipShot = true;
    f->mActionShotVars.bIsChipShot = true;
    // The three values are the pass target, the volley flag and the lead flag. Only the first two
    // are reset by the pass's clean-up.
    f->mActionPassingVars = {other, true, true};
    f->mActionRunningVars.eLastStrafeDirection = STRAFE_BACK;
    f->m_eLastPadAction = PAD_DEKE;
    f->m_eActionState = c.action;
    TriggerSoundRecorder heard;
    f->CleanUpAction();
    EXPECT_EQ(f->m_eActionState, ACTION_NEED_ACTION);
    const unsigned k = c.cleaned;
    EXPECT_FLOAT_EQ(f->m_pCurrentAnimController->m_fPlaybackSpeedScale, k & SPEED_SCALE ? 1.0f : 2.0f);
    // Only the electrocution puts the player back on the ground, and it clears the upward speed
    // together with the height. Other actions leave a raised player where it is.
    EXPECT_FLOAT_EQ(f->m_v3Position.z, k & HEIGHT ? 0.0f : 0.4f);
    EXPECT_FLOAT_EQ(f->m_v3Velocity.z, k & HEIGHT ? 0.0f : 1.0f);
    EXPECT_EQ(f->m_tNoPickupTimer.m_uPackedTime == 0, (k & NO_PICKUP) != 0);
    EXPECT_EQ(f->mActionLooseBallPassVars.bVolleyPass == 0, (k & LOOSE_VOLLEY) != 0);
    EXPECT_EQ(f->mActionLooseBallShotVars.bIsChipShot == 0, (k & LOOSE_CHIP) != 0);
    EXPECT_EQ(f->mActionShotVars.bIsChipShot == 0, (k & SHOT_CHIP) != 0);
    EXPECT_EQ(f->mActionPassingVars.pPassTarget == nullptr, (k & PASS) != 0);
    EXPECT_EQ(f->mActionPassingVars.bVolleyPass == 0, (k & PASS) != 0);
    EXPECT_TRUE(f->mActionPassingVars.bAllowLeadPass) << "the lead flag is the next pass's";
    EXPECT_EQ(f->mActionRunningVars.eLastStrafeDirection, k & STRAFE ? STRAFE_IDLE : STRAFE_BACK);
    EXPECT_EQ(f->m_eLastPadAction, k & PAD_ACTION ? PAD_NONE : PAD_DEKE);
    EXPECT_EQ(heard.Count(Heard::WORLD_STOP, Audio::CROWDSFX_EVENT_ANT_SMALL), c.crowdStopped ? 1 : 0);
    EXPECT_EQ(heard.Count(Heard::CHAR_STOP, Audio::CHARSFX_SLIDE, f), c.slideStopped ? 1 : 0);
  }
}

// ---- head tracking ------------------------------------------------------------------------------

TEST_F(FielderTest, TheHeadLooksWhereTheActionSays) {
  cFielder* f = m_Fielders[0][1];
  f->m_pHeadTrack = new cHeadTrack();
  BasicStadium stadium("Grumbo_Stadium");
  stadium.mpNPCManager = npcfixture::MakeBareNPCManager();
  Grindel& biter = *stadium.mpNPCManager->mpGrindel;
  biter.mv3Position = V(7.0f, 7.0f, 0.0f);
  PlaceBall(V(1.0f, 2.0f, BALL_RADIUS));
  cFielder* scorer = m_Fielders[1][3];
  Place(scorer, V(-4.0f, -4.0f, 0.0f));
  enum Look { OFF, BALL, BITER, SCORER };
  struct Case {
    eFielderActionState action;
    bool biterOut, scored;
    Look look;
  } cases[] = {
      {ACTION_RUNNING, true, false, BITER},      {ACTION_RUNNING, false, false, BALL},
      {ACTION_RUNNING_WB, true, false, BITER},   {ACTION_RUNNING_WB, false, false, OFF},
      {ACTION_POST_WHISTLE, false, true, SCORER}, {ACTION_POST_WHISTLE, true, false, BALL},
      {ACTION_WAIT, true, false, BALL},          {ACTION_PASS, true, true, OFF},
      {ACTION_NEED_ACTION, true, true, OFF},
  };
  // The biter goes before the ball for a runner, and a carrier looks at nothing but the biter.
  // After the whistle the scorer goes before the ball and the biter is ignored. Waiting follows
  // the ball even with the biter out.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << " biter " << c.biterOut << " scorer " << c.scored);
    biter.meGrindelState = c.biterOut ? CHAIN_STATE_CHASE : CHAIN_STATE_HIDDEN;
    g_pGame->m_pScorer = c.scored ? scorer : nullptr;
    // The flag starts as the opposite of what is expected, so both switching on and switching off
    // must really be written by the update. The point starts at the origin, which is none of the
    // three targets.
    f->m_pHeadTrack->m_bTrackOOI = c.look == OFF;
    f->m_pHeadTrack->m_v3OOI = V(0, 0, 0);
    f->m_eActionState = c.action;
    f->UpdateHeadTracking(kTick);
    EXPECT_EQ(f->m_pHeadTrack->m_bTrackOOI != 0, c.look != OFF);
    const tzVector3 at = c.look == BITER ? biter.mv3Position : c.look == SCORER ? scorer->m_v3Position : m_Ball->m_v3Position;
    if (c.look != OFF) {
      EXPECT_EQ(f->m_pHeadTrack->m_v3OOI.x, at.x);
      EXPECT_EQ(f->m_pHeadTrack->m_v3OOI.y, at.y);
    }
  }
  // The scorer is a pointer in the shared game object and is cleared here so that it does not
  // outlast the case.
  g_pGame->m_pScorer = nullptr;
}

// ---- state queries ----------------------------------------------------------------------------

TEST_F(FielderTest, AFallCountsUntilItsGetUpFrameWhenThatLiesBeyondTheAskedFrame) {
  cFielder* f = m_Fielders[0][1];
  // Long enough for every get-up frame but the electrocution's own.
  constexpr int kKeys = 120;
  struct Case {
    int anim;
    f32 getUp;
  } cases[] = {
      {ANIM_SQUASH, 108},          {ANIM_SATTACK_UP_FAIL, 20},    {ANIM_SATTACK_REACT_1200, 42},
      {ANIM_SATTACK_REACT_300, 43}, {ANIM_SATTACK_REACT_900, 43}, {ANIM_SATTACK_REACT_600, 46},
      {ANIM_BANANA_REACT_1200, 46}, {ANIM_BANANA_REACT_600, 42},  {ANIM_BOMB_REACT_1200, 67},
      {ANIM_BOMB_REACT_600, 64},    {ANIM_HIT_REACT_1200, 34},    {ANIM_HIT_REACT_0300, 37},
      {ANIM_HIT_REACT_0900, 37},    {ANIM_HIT_REACT_0600, 32},    {ANIM_STS_HIT_REACT, 61},
      {ANIM_ELECTROCUTION_1200, kKeys}, {ANIM_ELECTROCUTION_FALL_1200, kKeys}, {ANIM_ELECTROCUTION_LAND_1200, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GLOBALAnimProperties[c.anim].enumName);
    m_Clips.SetKeys(c.anim, kKeys);
    // The time is a fraction of the clip, so a frame is divided by the key count. For the squash,
    // half a frame early is 107.5 / 120 and still down; 108 / 120 is up. Most clips are stretched
    // beyond their get-up frame; two electrocution clips have it at their very end.
    const f32 before = (c.getUp - 0.5f) / static_cast<f32>(kKeys);
    const f32 at = c.getUp / static_cast<f32>(kKeys);
    m_Clips.Play(f, c.anim, before, before);
    EXPECT_TRUE(f->IsFallenDown(0.0f));
    // The asked frame is compared with the get-up frame and not with the clip's present time. For
    // a get-up at 34, asking 33 counts as fallen and asking 34 does not, though the clip has not
    // moved.
    EXPECT_TRUE(f->IsFallenDown(c.getUp - 1.0f));
    EXPECT_FALSE(f->IsFallenDown(c.getUp)) << "only get-up frames beyond the one asked count";
    m_Clips.Play(f, c.anim, at, at);
    EXPECT_FALSE(f->IsFallenDown(0.0f)) << "up at the get-up frame";
  }
  // A clip that is no fall never counts.
  m_Clips.Play(f, ANIM_RUN, 0.0f, 0.0f);
  // Even a frame below zero, which any get-up frame would exceed, must not turn an ordinary run
  // into a fall.
  EXPECT_FALSE(f->IsFallenDown(-5.0f));
  // The failed slide's fall of the default clips: too short for the scripts'
  // 25, down until key 20 for the match code.
  m_Clips.SetKeys(ANIM_SATTACK_UP_FAIL, 30);
  // With 30 keys the get-up frame is still 20, so asking for 25 fails at every time. Asking for 0
  // holds up to 0.66, which is frame 19.8, and ends at 20/30.
  for (f32 time : {0.0f, 0.5f, 0.66f}) {
    m_Clips.Play(f, ANIM_SATTACK_UP_FAIL, time, time);
    EXPECT_FALSE(f->IsFallenDown(25.0f)) << time;
    EXPECT_TRUE(f->IsFallenDown(0.0f)) << time;
  }
  m_Clips.Play(f, ANIM_SATTACK_UP_FAIL, 20.0f / 30.0f, 0.6f);
  EXPECT_FALSE(f->IsFallenDown(0.0f));
}

TEST_F(FielderTest, OnlyAnUnfrozenSliderInEitherPartOfItsSlideIsSlideTackling) {
  cFielder* f = m_Fielders[0][1];
  struct Case {
    eFielderActionState action;
    eSlideAttackState part;
    bool frozen;
    bool sliding;
  } cases[] = {
      {ACTION_SLIDE_ATTACK, SLIDE_ATTACK_DOWN, false, true},
      {ACTION_SLIDE_ATTACK, SLIDE_ATTACK_DECELERATE, false, true},
      {ACTION_SLIDE_ATTACK, static_cast<eSlideAttackState>(2), false, false},
      {ACTION_SLIDE_ATTACK, SLIDE_ATTACK_DOWN, true, false},
      {ACTION_SLIDE_ATTACK_REACT, SLIDE_ATTACK_DOWN, false, false},
  };
  // Three things must hold together: the slide action, one of its two parts and no freeze. The
  // value 2 is the first outside those parts. The reaction to a slide does not count, even with
  // the part still set from before.
  for (const Case& c : cases) {
    f->m_eActionState = c.action;
    f->mActionSlideAttackVars.eSlideAttackState = c.part;
    f->m_tFrozenTimer.SetSeconds(c.frozen ? 1.0f : 0.0f);
    EXPECT_EQ(f->IsSlideTackling(), c.sliding) << c.action << " " << c.part << " " << c.frozen;
  }
  f->m_tFrozenTimer.m_uPackedTime = 0;
}

TEST_F(FielderTest, APlayerIsInTheAirWhenBothFeetAndTheHeadAreAboveOne) {
  cFielder* f = m_Fielders[0][1];
  // The question may be asked before any pose exists, and the answer is then no.
  EXPECT_FALSE(f->IsCharacterInAir()) << "no pose";
  m_Clips.GivePose(f);
  struct Case {
    f32 height;
    bool air;
  } cases[] = {{0.0f, false}, {1.0f, false}, {1.01f, true}, {2.5f, true}};
  // The limit itself is not in the air: 1.0 is still down and 1.01 is up.
  for (const Case& c : cases) {
    fielderclips::FielderClips::PoseAt(f, V(3.0f, 1.0f, c.height));
    EXPECT_EQ(f->IsCharacterInAir(), c.air) << c.height;
  }
  // A joint the skeleton lacks: never in the air.
  f->m_nRightFootJointIndex = -1;
  // The pose is still the high one from the loop, so this no can only come from the missing joint.
  EXPECT_FALSE(f->IsCharacterInAir());
}

TEST_F(FielderTest, PlacingAFielderMovesItsTargetToo) {
  cFielder* f = m_Fielders[0][1];
  f->m_fDistanceToDesiredPosition = 5.0f;
  f->m_v3DesiredPosition = V(9.0f, 9.0f, 0.0f);
  // If the old target at 9, 9 were kept, the player would still have somewhere to run after being
  // placed. Position, previous position and target therefore all move, and the distance left
  // becomes zero.
  f->SetPosition(V(1.0f, -2.0f, 0.0f));
  for (const tzVector3* p : {&f->m_v3Position, &f->m_v3PrevPosition, &f->m_v3DesiredPosition}) {
    EXPECT_EQ(p->x, 1.0f);
    EXPECT_EQ(p->y, -2.0f);
  }
  EXPECT_EQ(f->m_fDistanceToDesiredPosition, 0.0f);
}

// ---- the running sound --------------------------------------------------------------------------

// A sound player whose loop always starts (the handle is a token, no voice:
// the loop never counts as playing).
class FielderLoopSFX : public Audio::cCharacterSFX {
public:
  Audio::SFXHandle Play(Audio::SoundAttributes&) override {
    ++m_nStarts;
    return reinterpret_cast<Audio::SFXHandle>(&m_Token);
  }
  int m_Token = 0;
  int m_nStarts = 0;
};

TEST_F(FielderTest, TheRunningSoundPlaysFromHalfAMetreASecondInTheThreeWithBallActions) {
  cFielder* f = m_Fielders[0][1];
  auto* sfx = new FielderLoopSFX;
  f->m_pCharacterSFX = sfx;
  struct Case {
    eFielderActionState action;
    f32 speed;
    bool on;
  } cases[] = {
      {ACTION_RUNNING_WB, 0.5f, true},          {ACTION_RUNNING_WB, 0.49f, false},
      {ACTION_RUNNING_WB_TURBO, 6.0f, true},    {ACTION_RUNNING_WB_TURBO_TURN, 0.5f, true},
      {ACTION_RUNNING_WB_TURBO_TURN, 0.0f, false}, {ACTION_RUNNING, 6.0f, false},
      {ACTION_PASS, 6.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << " at " << c.speed);
    // Each case runs from a stopped and from a started loop, so the update has to bring about the
    // right state and not merely leave it. The speed limit is inclusive: 0.5 plays and 0.49 stops.
    for (bool startedBefore : {false, true}) {
      if (startedBefore)
        sfx->StartMovementLoop();
      else
        sfx->StopMovementLoop();
      // The count is cleared after the loop has been prepared, since starting it there counts as a
      // start too. What remains is the number of starts made by the update itself.
      sfx->m_nStarts = 0;
      f->m_eActionState = c.action;
      f->m_fActualSpeed = c.speed;
      f->UpdateMovementLoopSound();
      EXPECT_EQ(sfx->IsMovementLoopStarted(), c.on) << startedBefore;
      // Started but not playing: it starts again.
      EXPECT_EQ(sfx->m_nStarts, c.on ? 1 : 0) << startedBefore;
    }
  }
}

}  // namespace matchcoretest
