// The field player's running: steering to a point (the pitch clamp, seek
// states, speed ranges, turbo requests), the strafe classes and the strafe
// choice, turbo without the ball, the reach of a slide tackle, and the
// locomotion clips of both running actions with their blends.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/global/src/math/polar.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/field.h"
#include "global/src/ai/shotmeter.h"
#include "tests/global/ai/match_test.h"
#include "tests/global/ai/trigger_recorder.h"

namespace matchcoretest {

using triggertest::Heard;
using triggertest::TriggerSoundRecorder;

// The fixture puts the match into gameplay, gives both sides' fielders the same known speeds and
// parks the ball away. Runner and Carrier then hand out two fixed players of side 0, so a second
// call to either returns the same fielder. What the helper does not set, such as the strafe
// history, the desired speed or the swap-facing timer, carries over from the case before, and the
// tests write those fields themselves.
class FielderRunningTest : public MatchTest {
protected:
  void SetUp() override {
    // The base set-up comes first, because the lines after it use g_pGame, the fielders and the
    // ball.
    MatchTest::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    for (int side = 0; side < 2; ++side)
      for (cFielder* f : m_Fielders[side]) DefaultSpeeds(f);
    // Out of every runner's reach.
    PlaceBall(V(0.0f, 10.0f, BALL_RADIUS));
  }
  // The running speeds at their in-code defaults.
  static void DefaultSpeeds(cFielder* f) {
    // The cast is unchecked, so this may only be called for a player whose m_pTweaks really points
    // to a FielderTweaks. The speeds written here are the source of the numbers expected below:
    // 6.25 - 1.6 = 4.65 is the span from jog to run, and 6.25 to 7.5 the span from run to turbo.
    FielderTweaks* t = static_cast<FielderTweaks*>(f->m_pTweaks);
    t->fJoggingSpeed = 1.6f;
    t->fRunningSpeed = 6.25f;
    t->fRunningTurboSpeed = 7.5f;
    t->fRunningWBSpeed = 6.0f;
    t->fRunningWBTurboSpeedLevel1 = 6.5f;
    t->fPhysCapsuleRadius = 0.3f;
  }
  static const FielderTweaks& Tweaks(const cFielder* f) { return *static_cast<const FielderTweaks*>(f->m_pTweaks); }
  GameTweaks& Game() { return *g_pGame->m_pGameTweaks; }
  // A fielder running without the ball at `at`, facing `facing`, where the
  // last target was.
  cFielder* Runner(const tzVector3& at, u16 facing = 0) {
    // This is a different player from Carrier's, so one test can use both at once.
    cFielder* f = m_Fielders[0][1];
    Place(f, at);
    // With the last target on the spot where the fielder stands, a test that needs a moved target
    // has to write another one before it steers.
    f->m_v3DesiredPosition = at;
    f->m_aActualFacingDirection = f->m_aDesiredFacingDirection = facing;
    f->m_aActualMovementDirection = f->m_aDesiredMovementDirection = facing;
    f->m_eActionState = ACTION_RUNNING;
    f->m_ePositionSeekState = PSS_ARRIVED;
    return f;
  }
  // The carrier holds the ball where it stands.
  cFielder* Carrier(const tzVector3& at) {
    cFielder* f = m_Fielders[0][2];
    // The old owner lets go before the ball is moved and picked up again. In a table loop that
    // owner is this same fielder from the previous case.
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    Place(f, at);
    PlaceBall(V(at.x, at.y, BALL_RADIUS));
    // The timer is cleared before PickupBall, so time left on it from an earlier hold or release
    // cannot stand against this pickup.
    f->m_tNoPickupTimer.m_uPackedTime = 0;
    f->PickupBall(m_Ball);
    f->m_v3DesiredPosition = at;
    f->m_eActionState = ACTION_RUNNING_WB;
    // No facing is set here, unlike in Runner. A test whose result depends on the carrier's facing
    // has to set it after this call.
    f->m_ePositionSeekState = PSS_ARRIVED;
    return f;
  }
  // Headings are u16 with 65536 units to a full turn: 0 points to +x, 0x4000 to +y and 0xC000 to
  // -y. Sums and differences wrap, which is why the tests cast them back to u16, or to s16 for the
  // shorter way round.
  static u16 HeadingTo(const cPlayer* p, const tzVector3& to) {
    tzPolar polar;
    tzCartesianToPolar(polar, to.x - p->m_v3Position.x, to.y - p->m_v3Position.y);
    return polar.a;
  }
  // The action dispatch of one step.
  static void Dispatch(cFielder* f) { f->UpdateActionState(kTick); }
  // The two numbers are the clip time and a second time that the tests keep slightly behind it, as
  // in 0.99 and 0.98. Both are 0 for a clip that has just begun.
  void SetIdle(cFielder* f) { m_Clips.Play(f, ANIM_IDLE, 0.0f, 0.0f); }
  void StartIdleWB(cFielder* f) { m_Clips.Play(f, ANIM_IDLE_WB, 0.0f, 0.0f); }
};

// ---- steering -------------------------------------------------------------------------------------

TEST_F(FielderRunningTest, ATargetOffThePitchIsPulledInsideAndOnTheTargetTheFacingStays) {
  cFielder* f = Runner(V(0.0f, 0.0f, 0.0f), 0x1234);
  f->SetDesiredSpeedAndDirectionToPosition(kTick, V(30.0f, -20.0f, 0.7f), TR_FAR_DISTANCE, 1.0f, 1.0f);
  EXPECT_NEAR(f->m_v3DesiredPosition.x, 20.4021f, 1e-4f);
  EXPECT_NEAR(f->m_v3DesiredPosition.y, -11.8825f, 1e-4f);
  EXPECT_FLOAT_EQ(f->m_v3DesiredPosition.z, 0.7f) << "height kept";
  // Steering leaves the distance marked as not computed. ShouldITurboWithoutBall fills it in when
  // it needs it, so a new target must not keep the old target's distance.
  EXPECT_EQ(f->m_fDistanceToDesiredPosition, FIELDER_DISTANCE_NOT_COMPUTED);
  // The heading goes to the clamped point and not to the one asked for. From the origin, (20.40,
  // -11.88) lies about 30.2 degrees below the x axis, while (30, -20) lies about 33.7 below it, so
  // the check tells the two apart.
  EXPECT_EQ(f->m_aDesiredFacingDirection, HeadingTo(f, f->m_v3DesiredPosition));
  // Within 0.0001 squared of it: the directions stay as they were.
  f->m_aDesiredFacingDirection = f->m_aDesiredMovementDirection = 0x1234;
  // The two targets lie on either side of the limit: 0.009 squared is 0.000081, below 0.0001, and
  // 0.011 squared is 0.000121, above it. Without this dead zone a fielder on its target would turn
  // to a heading made of tiny leftovers.
  f->SetDesiredSpeedAndDirectionToPosition(kTick, V(0.009f, 0.0f, 0.0f), TR_FAR_DISTANCE, 1.0f, 1.0f);
  EXPECT_EQ(f->m_aDesiredFacingDirection, 0x1234);
  EXPECT_EQ(f->m_aDesiredMovementDirection, 0x1234);
  f->SetDesiredSpeedAndDirectionToPosition(kTick, V(0.011f, 0.0f, 0.0f), TR_FAR_DISTANCE, 1.0f, 1.0f);
  EXPECT_EQ(f->m_aDesiredFacingDirection, 0x0000);
}

TEST_F(FielderRunningTest, SeekStatesGiveTheSpeedRangesAndTurboRequestsShiftThem) {
  // The near ramp at distance 1.0 works on squared distances between the radii 0.45 and 2.0: (1 -
  // 0.2025) / (4 - 0.2025) = 0.7975 / 3.7975, about 0.21. Between jog and run that gives 1.6 +
  // 4.65 x 0.21, about 2.58.
  const f32 b = (1.0f - 0.2025f) / (4.0f - 0.2025f);
  struct Case {
    const char* what;
    bool ball;
    // The state before the call matters as much as the distance, since the limits for leaving a
    // state differ from those for entering it. At 1.6 a far seeker stays far, while a near seeker
    // has to pass 2.0 to become one.
    ePositionSeekState before;
    f32 distance;
    eTurboRequest turbo;
    bool moving;   // the target moved since the last call
    ePositionSeekState after;
    // A row that changes state can have a speed that the new state's own ramp would not give. The
    // arrived fielder at 0.9 gets 6.25, the top of the near range, although the near ramp at 0.9
    // would give about 2.34.
    f32 speed;
  } cases[] = {
      {"near, 1.0 away", false, PSS_NEAR_SEEKING, 1.0f, TR_FAR_DISTANCE, false, PSS_NEAR_SEEKING,
       1.6f + 4.65f * b},
      {"arrived stands", false, PSS_ARRIVED, 0.5f, TR_FAR_DISTANCE, false, PSS_ARRIVED, 0.0f},
      {"arrived, target beyond 0.85", false, PSS_ARRIVED, 0.9f, TR_FAR_DISTANCE, true, PSS_NEAR_SEEKING, 6.25f},
      {"near, within the arrival radius", false, PSS_NEAR_SEEKING, 0.44f, TR_FAR_DISTANCE, false, PSS_ARRIVED, 0.0f},
      {"near, beyond the near-out radius", false, PSS_NEAR_SEEKING, 2.1f, TR_FAR_DISTANCE, false, PSS_FAR_SEEKING,
       7.5f},
      {"far holds down to the near-in radius", false, PSS_FAR_SEEKING, 1.6f, TR_FAR_DISTANCE, false,
       PSS_FAR_SEEKING, 6.25f + 1.25f * (1.6f * 1.6f - 1.55f * 1.55f) / (4.0f - 1.55f * 1.55f)},
      // The blend is the far ramp's (0 inside the near-in radius), the range
      // the near one's.
      {"far, inside the near-in radius", false, PSS_FAR_SEEKING, 1.5f, TR_FAR_DISTANCE, false, PSS_NEAR_SEEKING,
       1.6f},
      {"forced on, near", false, PSS_NEAR_SEEKING, 1.0f, TR_FORCED_ON, false, PSS_NEAR_SEEKING,
       7.5f + b * (6.25f - 7.5f)},
      {"forced on, near, with the ball", true, PSS_NEAR_SEEKING, 1.0f, TR_FORCED_ON, false, PSS_NEAR_SEEKING,
       6.5f + b * (6.0f - 6.5f)},
      {"forced off, far", false, PSS_FAR_SEEKING, 5.0f, TR_FORCED_OFF, false, PSS_FAR_SEEKING, 6.25f},
      {"forced off, far, with the ball", true, PSS_FAR_SEEKING, 5.0f, TR_FORCED_OFF, false, PSS_FAR_SEEKING, 6.0f},
      {"far with the ball", true, PSS_FAR_SEEKING, 5.0f, TR_FAR_DISTANCE, false, PSS_FAR_SEEKING, 6.5f},
      {"moving target, still", false, PSS_NEAR_SEEKING, 1.0f, TR_MOVING_TARGET, false, PSS_NEAR_SEEKING,
       1.6f + 4.65f * b},
      {"moving target, moving", false, PSS_NEAR_SEEKING, 1.0f, TR_MOVING_TARGET, true, PSS_NEAR_SEEKING,
       7.5f + b * (6.25f - 7.5f)},
  };
  // Two more rows worked out: far at 1.6 blends (2.56 - 2.4025) / (4 - 2.4025), about 0.099, which
  // gives 6.25 + 1.25 x 0.099, about 6.37. Forced on at 1.0 runs the range from turbo down to run,
  // 7.5 - 1.25 x 0.21, about 7.24, so in this range the speed falls as the distance grows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cFielder* f = c.ball ? Carrier(V(0.0f, 0.0f, 0.0f)) : Runner(V(0.0f, 0.0f, 0.0f));
    const tzVector3 target = V(0.0f, c.distance, 0.0f);
    // The call replaces m_v3DesiredPosition with the new target, so the old one has to be written
    // first. Half a unit between them counts as a moved target, and equal points count as a still
    // one.
    f->m_v3DesiredPosition = c.moving ? V(0.0f, c.distance - 0.5f, 0.0f) : target;
    f->m_ePositionSeekState = c.before;
    f->SetDesiredSpeedAndDirectionToPosition(kTick, target, c.turbo, 1.0f, 1.0f);
    EXPECT_EQ(f->m_ePositionSeekState, c.after);
    EXPECT_NEAR(f->m_fDesiredSpeed, c.speed, 1e-4f);
    // The fielder was already in a running action, so steering must leave that action as it was,
    // with or without the ball.
    EXPECT_EQ(f->m_eActionState, c.ball ? ACTION_RUNNING_WB : ACTION_RUNNING);
  }
}

TEST_F(FielderRunningTest, TheScalesWidenTheRadiiAndEnteringRunningKeepsTheFacingForThatUpdate) {
  cFielder* f = Runner(V(0.0f, 0.0f, 0.0f));
  // Twice the out radii: 0.9 is inside the arrival-out radius.
  f->SetDesiredSpeedAndDirectionToPosition(kTick, V(0.9f, 0.0f, 0.0f), TR_FAR_DISTANCE, 1.0f, 2.0f);
  // With a scale of 1 the same 0.9 is enough to leave PSS_ARRIVED, because the limit is 0.85.
  // Doubled, the limit is 1.7 and the fielder stays.
  EXPECT_EQ(f->m_ePositionSeekState, PSS_ARRIVED);
  // From a pass, the first call enters running: the directions are the
  // facing's, the speed the target's.
  f->m_eActionState = ACTION_PASS;
  f->m_aActualFacingDirection = 0x2000;
  f->m_fActualSpeed = 3.0f;
  // Far seeking and a target 8 away put the speed at the top of the far range, which is the 7.5
  // expected below. The speed thus follows the target even in the update whose directions do not.
  f->m_ePositionSeekState = PSS_FAR_SEEKING;
  f->SetDesiredSpeedAndDirectionToPosition(kTick, V(0.0f, -8.0f, 0.0f), TR_FAR_DISTANCE, 1.0f, 1.0f);
  EXPECT_EQ(f->m_eActionState, ACTION_RUNNING);
  EXPECT_EQ(f->m_aDesiredFacingDirection, 0x2000);
  EXPECT_EQ(f->m_aDesiredMovementDirection, 0x2000);
  // The actual movement direction is set to the facing as well, so the run begins the way the body
  // points, whatever way the fielder was moving during the pass.
  EXPECT_EQ(f->m_aActualMovementDirection, 0x2000);
  EXPECT_FLOAT_EQ(f->m_fDesiredSpeed, 7.5f);
  f->SetDesiredSpeedAndDirectionToPosition(kTick, V(0.0f, -8.0f, 0.0f), TR_FAR_DISTANCE, 1.0f, 1.0f);
  EXPECT_EQ(f->m_aDesiredFacingDirection, 0xC000) << "already running: steered";
  // With the ball the action is the carrier's.
  cFielder* carrier = Carrier(V(3.0f, 3.0f, 0.0f));
  carrier->m_eActionState = ACTION_PASS;
  carrier->StartRunning();
  // StartRunning chooses the action by whether the fielder owns the ball. The carrier therefore
  // needs its pickup to have worked before this line means anything.
  EXPECT_EQ(carrier->m_eActionState, ACTION_RUNNING_WB);
  carrier->m_eActionState = ACTION_RUNNING_WB_TURBO_TURN;
  carrier->StartRunning();
  EXPECT_EQ(carrier->m_eActionState, ACTION_RUNNING_WB_TURBO_TURN) << "a running action stays";
}

// ---- strafing -------------------------------------------------------------------------------------

TEST_F(FielderRunningTest, TheStrafeClassHasItsHysteresisAndItsIdleAndTurboRules) {
  // From a forward run a strafe begins at 11500 units (about 63 degrees) and running back at 23000
  // (about 126). Once strafing, the limits move outward to 9000 (about 49 degrees) and 25000
  // (about 137), so a direction near a limit does not flip the class at every step.
  cFielder* f = Runner(V(0.0f, 0.0f, 0.0f));
  struct Case {
    eStrafeDirection last;
    s32 d;          // movement minus facing
    f32 speed;
    bool swapping;  // the swap-facing timer runs
    eStrafeDirection expected;
  } cases[] = {
      {STRAFE_FORWARD, 11500, 3.0f, false, STRAFE_RIGHT},    // d exactly A
      {STRAFE_FORWARD, -11500, 3.0f, false, STRAFE_RIGHT},   // d exactly -A
      {STRAFE_FORWARD, 11499, 3.0f, false, STRAFE_FORWARD},
      {STRAFE_FORWARD, -11499, 3.0f, false, STRAFE_FORWARD},
      {STRAFE_FORWARD, 11501, 3.0f, false, STRAFE_LEFT},
      {STRAFE_FORWARD, 22999, 3.0f, false, STRAFE_LEFT},
      {STRAFE_FORWARD, 23000, 3.0f, false, STRAFE_BACK},
      {STRAFE_FORWARD, -22999, 3.0f, false, STRAFE_RIGHT},
      {STRAFE_FORWARD, -23000, 3.0f, false, STRAFE_BACK},
      {STRAFE_FORWARD, 10000, 3.0f, false, STRAFE_FORWARD},
      // Once strafing: 9000 and 25000.
      {STRAFE_RIGHT, 10000, 3.0f, false, STRAFE_LEFT},
      {STRAFE_LEFT, -10000, 3.0f, false, STRAFE_RIGHT},
      {STRAFE_LEFT, 8999, 3.0f, false, STRAFE_FORWARD},
      {STRAFE_LEFT, 24000, 3.0f, false, STRAFE_LEFT},
      {STRAFE_LEFT, 25000, 3.0f, false, STRAFE_BACK},
      {STRAFE_BACK, 24000, 3.0f, false, STRAFE_BACK} /* back holds nothing */,
      // Idle at 0.1 or less.
      {STRAFE_FORWARD, 20000, 0.1f, false, STRAFE_IDLE},
      {STRAFE_FORWARD, 20000, 0.11f, false, STRAFE_LEFT},
      // Turbo: forward while the swap-facing timer reads 0.
      {STRAFE_FORWARD, 20000, 6.36f, false, STRAFE_FORWARD},
      {STRAFE_FORWARD, 20000, 6.36f, true, STRAFE_LEFT},
      {STRAFE_FORWARD, 20000, 6.35f, false, STRAFE_LEFT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "last " << c.last << " d " << c.d << " speed " << c.speed);
    // The last class selects which limits apply, so it is written anew for each row. A movement
    // 10000 off the facing is forward after forward, but a strafe after a strafe.
    f->mActionRunningVars.eLastStrafeDirection = c.last;
    f->m_fDesiredSpeed = c.speed;
    // The raw value matters here merely as zero or not zero, since the turbo rule asks whether the
    // timer reads 0.
    f->m_tSwapFacingTimer.m_uPackedTime = c.swapping ? 100u : 0u;
    // A facing other than 0 makes the sums wrap: 12288 - 22999 is -10711, stored as 54825. The
    // class must come from the signed difference of the two angles and not from comparing them as
    // plain numbers.
    const u16 facing = 0x3000;
    EXPECT_EQ(f->CalculateStrafeDirection(facing, static_cast<u16>(facing + c.d)), c.expected);
  }
  f->m_tSwapFacingTimer.m_uPackedTime = 0;
}

TEST_F(FielderRunningTest, StrafingLooksAtTheBallWhenTheScoreIsHighAndNeverDuringTurboClips) {
  cFielder* f = Runner(V(0.0f, 0.0f, 0.0f), 0x0000);
  PlaceBall(V(0.0f, 5.0f, BALL_RADIUS));   // to the left
  // A plain run clip is needed, because the turbo clips rule out strafing whatever the ball's
  // score is.
  m_Clips.Play(f, ANIM_RUN, 0.0f, 0.0f);
  // Slow and without a pad: the ball's score is 1.
  f->m_fDesiredSpeed = 1.0f;
  // ShouldIStrafe also writes the desired facing, so each answer is checked together with the
  // direction it leaves. The ball is a quarter turn away, 16384 units, well past the 11500 that a
  // strafe needs.
  EXPECT_TRUE(f->ShouldIStrafe());
  EXPECT_EQ(f->m_aDesiredFacingDirection, 0x4000);
  // Fast, with the free ball far away: no score, the facing is the movement.
  f->m_fDesiredSpeed = 3.0f;
  PlaceBall(V(0.0f, 25.0f, BALL_RADIUS));
  EXPECT_FALSE(f->ShouldIStrafe());
  EXPECT_EQ(f->m_aDesiredFacingDirection, 0x0000);
  // A look within the forward class is no strafe.
  f->m_fDesiredSpeed = 1.0f;
  PlaceBall(V(5.0f, 0.5f, BALL_RADIUS));
  // The ball at (5, 0.5) is about 5.7 degrees off the movement, some 1040 units, far below both
  // the 11500 and the 9000 limit. The facing goes back to the movement instead of keeping that
  // small look aside.
  EXPECT_FALSE(f->ShouldIStrafe());
  EXPECT_EQ(f->m_aDesiredFacingDirection, 0x0000);
  // A turbo clip: no strafing at all.
  PlaceBall(V(0.0f, 5.0f, BALL_RADIUS));
  m_Clips.Play(f, ANIM_RUN_LEFT_TURBO, 0.0f, 0.0f);
  EXPECT_FALSE(f->ShouldIStrafe());
  EXPECT_EQ(f->m_aDesiredFacingDirection, 0x0000);
  m_Clips.Play(f, ANIM_RUN_WB_TURBO, 0.0f, 0.0f);
  // The same slow speed and the same ball gave false under the turbo clip without the ball, so the
  // clip alone makes the difference.
  EXPECT_TRUE(f->ShouldIStrafe()) << "the with-ball turbo clips bind only a carrier";

  // A pad-held fielder: only when a keeper holds the ball, and toward it.
  m_Clips.Play(f, ANIM_RUN, 0.0f, 0.0f);
  playertest::ScriptedStickPad pad;
  pad.m_nPadNum = 0;
  // The pad manager's slot is static and outlives the test, while the pad is a local object. The
  // slot has to be in place before SetAIPad links the fielder to it.
  AIPadManager::mAIPads[0].m_pGlobalPad = &pad;
  f->SetAIPad(Pad(0));
  ASSERT_NE(f->GetGlobalPad(), nullptr);
  PlaceBall(V(0.0f, 25.0f, BALL_RADIUS));
  EXPECT_FALSE(f->ShouldIStrafe()) << "slow, but steered by the pad, and the free ball far away";
  Goalie* keeper = m_Goalies[1];
  Place(keeper, V(-3.0f, -3.0f, 0.0f));
  PlaceBall(V(-3.0f, -3.0f, BALL_RADIUS));
  keeper->PickupBall(m_Ball);
  ASSERT_EQ(m_Ball->GetOwner(), keeper);
  // At 5.0 the fielder is faster than in the free-ball cases above, and it is steered by a pad.
  // What remains to make it look is that a keeper owns the ball.
  f->m_fDesiredSpeed = 5.0f;
  EXPECT_TRUE(f->ShouldIStrafe());
  EXPECT_EQ(f->m_aDesiredFacingDirection, HeadingTo(f, m_Ball->m_v3Position));
  keeper->ReleaseBall();
  // The fielder gives up the pad first and the slot is emptied after it, before the local pad goes
  // out of scope.
  f->SetAIPad(nullptr);
  AIPadManager::mAIPads[0].m_pGlobalPad = nullptr;
  // The carrier does not look at its own ball.
  cFielder* carrier = Carrier(V(4.0f, 4.0f, 0.0f));
  // At 0.5 a fielder without the ball and without a pad would look at a ball this near. Owning it
  // is what turns the look off.
  carrier->m_fDesiredSpeed = 0.5f;
  EXPECT_FALSE(carrier->ShouldIStrafe());
}

// ---- turbo without the ball -----------------------------------------------------------------------

TEST_F(FielderRunningTest, ADefenderTurbosAfterAFastMarkOtherwiseBeyondTenOfItsTarget) {
  cFielder* f = Runner(V(-10.0f, 0.0f, 0.0f));
  cFielder* mark = m_Fielders[1][0];
  Place(mark, V(5.0f, 0.0f, 0.0f));   // far from the goal it attacks (the home net)
  f->m_pMark = mark;
  m_Teams[0].mpCurrentSituation = SITUATION_DEFENSE;
  // The target is the fielder's own position, so its distance is 0 and the rule of ten cannot
  // answer for the mark in the checks that follow.
  f->m_v3DesiredPosition = f->m_v3Position;
  f->m_fDistanceToDesiredPosition = FIELDER_DISTANCE_NOT_COMPUTED;
  mark->m_fDesiredSpeed = 6.3f;
  EXPECT_TRUE(f->ShouldITurboWithoutBall());
  // The limit itself does not count: a mark at exactly 6.25, the running speed, gives no turbo,
  // and 6.3 does.
  mark->m_fDesiredSpeed = 6.25f;
  EXPECT_FALSE(f->ShouldITurboWithoutBall());
  // The mark nearer its goal than the defender is to his.
  Place(mark, V(-14.0f, 0.0f, 0.0f));
  // The mark's speed is still 6.25, which was not enough a moment ago, so its place on the pitch
  // alone gives the turbo here.
  EXPECT_TRUE(f->ShouldITurboWithoutBall());
  // In offense the mark does not count.
  m_Teams[0].mpCurrentSituation = SITUATION_OFFENSE;
  // The mark is now both fast enough and near enough to its goal, so either rule would fire if
  // offense did not switch them off.
  mark->m_fDesiredSpeed = 7.0f;
  EXPECT_FALSE(f->ShouldITurboWithoutBall());
  // By the distance, computed once for the target.
  f->m_pMark = nullptr;
  for (const f32 d : {9.9f, 10.1f}) {
    SCOPED_TRACE(d);
    f->m_v3DesiredPosition = V(-10.0f + d, 0.0f, 0.0f);
    // The marker makes the function measure again for the new target. Without it the second pass
    // would still use 9.9 and answer false.
    f->m_fDistanceToDesiredPosition = FIELDER_DISTANCE_NOT_COMPUTED;
    EXPECT_EQ(f->ShouldITurboWithoutBall(), d > 10.0f);
    EXPECT_NEAR(f->m_fDistanceToDesiredPosition, d, 1e-4f);
  }
  // The true distance is still 10.1 from the last pass, which would give a turbo. The answer
  // follows the stored 3.0, so whoever moves the target has to reset this field.
  f->m_fDistanceToDesiredPosition = 3.0f;
  EXPECT_FALSE(f->ShouldITurboWithoutBall()) << "a distance already computed is used";
}

// ---- the reach of a slide tackle ------------------------------------------------------------------

TEST_F(FielderRunningTest, ASlideReachesAStillTargetAtItsSpeedWithinItsTimes) {
  // The time is the gap less the capsule radius over the closing speed: (2.14 - 0.3) / 7.5 is
  // about 0.245. The star multiplies the speed by 1.5 x 1.5 and brings it to about 0.109, the
  // mushroom by 1.25 x 1.5 and to about 0.131. A target moving away at 8 outruns the 7.5 and is
  // not reached.
  cFielder* f = Runner(V(0.0f, 0.0f, 0.0f));
  struct Case {
    const char* what;
    tzVector3 at;
    tzVector3 velocity;
    ePowerUpType powerup;
    bool reached;
    f32 time;
  } cases[] = {
      {"still, 2.14 away at 0.5", V(2.14f, 0.0f, 0.5f), V(0, 0, 0), POWER_UP_NONE, true, 1.84f / 7.5f},
      {"0.51 high", V(2.14f, 0.0f, 0.51f), V(0, 0, 0), POWER_UP_NONE, false, 0.0f},
      {"within the capsule", V(0.0f, 0.29f, 0.0f), V(0, 0, 0), POWER_UP_NONE, false, 0.0f},
      {"beyond the radius", V(2.15f, 0.0f, 0.0f), V(0, 0, 0), POWER_UP_NONE, false, 0.0f},
      {"under the star", V(2.14f, 0.0f, 0.0f), V(0, 0, 0), POWER_UP_STAR, true, 1.84f / (7.5f * 1.5f * 1.5f)},
      {"under the mushroom", V(2.14f, 0.0f, 0.0f), V(0, 0, 0), POWER_UP_MUSHROOM, true,
       1.84f / (7.5f * 1.25f * 1.5f)},
      {"running away too fast", V(2.0f, 0.0f, 0.0f), V(8.0f, 0.0f, 0.0f), POWER_UP_NONE, false, 0.0f},
      // Closing at 7.5 + 3: (2.0 - 0.3) / 10.5.
      {"coming closer", V(2.0f, 0.0f, 0.0f), V(-3.0f, 0.0f, 0.0f), POWER_UP_NONE, true, 1.7f / 10.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f->m_ePowerup = c.powerup;
    // No reach can take a negative time, so -5 shows whether the function wrote to its output.
    // Callers must not read the time after a false answer.
    f32 t = -5.0f;
    EXPECT_EQ(f->CanISlideAttack(c.at, c.velocity, &t), c.reached);
    if (c.reached)
      EXPECT_NEAR(t, c.time, 1e-5f);
    else
      EXPECT_FLOAT_EQ(t, -5.0f) << "the time is left alone";
  }
  f->m_ePowerup = POWER_UP_NONE;
  // A caller that just wants the yes or no may pass null for the time.
  EXPECT_TRUE(f->CanISlideAttack(V(2.14f, 0.0f, 0.0f), V(0, 0, 0), nullptr));
  f->m_eActionState = ACTION_SLIDE_ATTACK;
  EXPECT_FALSE(f->CanISlideAttack(V(2.14f, 0.0f, 0.0f), V(0, 0, 0), nullptr)) << "not while sliding";
  f->m_eActionState = ACTION_RUNNING;
}

// ---- the locomotion clips without the ball ------------------------------------------------------

TEST_F(FielderRunningTest, AStandingStartPlaysTheStartOfItsQuadrantOrTheRunningBlendWithin45Degrees) {
  // The clips are named like a clock face seen from the fielder: 1200 is ahead, 0900 to the left,
  // 0600 behind and 0300 to the right. The last two rows are one unit inside 45 degrees (0x2000)
  // on either side, 0xE001 being -0x1FFF, and get the running blend instead of a start.
  struct Case {
    u16 desired;
    s32 clip;
  } cases[] = {
      {0x8000, ANIM_RUN_START_1200_TURN_0600},
      {0x4000, ANIM_RUN_START_1200_TURN_0900},
      {0xC000, ANIM_RUN_START_1200_TURN_0300},
      {0x1FFF, ANIM_RUN},
      {0xE001, ANIM_RUN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desired);
    cFielder* f = Runner(V(0.0f, 0.0f, 0.0f), 0x0000);
    SetIdle(f);
    f->m_aDesiredFacingDirection = f->m_aDesiredMovementDirection = c.desired;
    f->m_fDesiredSpeed = 5.0f;
    f->m_fActualSpeed = 0.0f;
    Dispatch(f);
    EXPECT_EQ(f->m_eAnimID, c.clip);
    EXPECT_EQ(f->mActionRunningVars.eLastStrafeDirection, STRAFE_FORWARD);
    if (c.clip == ANIM_RUN) {
      EXPECT_EQ(f->m_eMovementState, MOVEMENT_RUNNING);
      ASSERT_NE(f->m_pCurrentAnimController, nullptr);
      EXPECT_EQ(f->m_pCurrentAnimController->m_pSAnim, m_Clips.m_Inventory.GetAnim(ANIM_RUN));
      continue;
    }
    // The still clips do not turn: the adjustment makes the whole turn.
    EXPECT_EQ(f->m_eMovementState, MOVEMENT_FROM_ANIM);
    // The sum is cut back to u16 because a right turn may be stored as a negative adjustment: 0 -
    // 0x4000 wraps to 0xC000, the direction asked for.
    EXPECT_EQ(static_cast<u16>(f->m_aActualFacingDirection + f->m_nAnimTurnAdjust), c.desired);
    EXPECT_FLOAT_EQ(f->m_fAnimAdjustEndTime, 1.0f);
    // Near its end it runs on at the running speed, or idles.
    m_Clips.Play(f, c.clip, 0.99f, 0.98f);
    Dispatch(f);
    EXPECT_EQ(f->m_eAnimID, ANIM_RUN);
    EXPECT_FLOAT_EQ(f->m_fActualSpeed, 6.25f);
    m_Clips.Play(f, c.clip, 0.99f, 0.98f);
    // The desired speed decides what follows the start clip. At 1.6, no more than the jogging
    // speed, the fielder idles, while the 5.0 before it led into the run.
    f->m_fDesiredSpeed = 1.6f;
    Dispatch(f);
    EXPECT_EQ(f->m_eAnimID, ANIM_IDLE);
  }
  // Already moving at the start speed: the running blend at once.
  cFielder* f = Runner(V(0.0f, 0.0f, 0.0f), 0x0000);
  SetIdle(f);
  f->m_aDesiredFacingDirection = f->m_aDesiredMovementDirection = 0x8000;
  f->m_fDesiredSpeed = 5.0f;
  // The direction asked for is straight behind, which gave a start clip at an actual speed of 0.
  // At 2.0 the fielder is no longer starting from a stand.
  f->m_fActualSpeed = 2.0f;
  Dispatch(f);
  EXPECT_EQ(f->m_eAnimID, ANIM_RUN);
}

TEST_F(FielderRunningTest, TheRunningBlendChainsTheJogAndTheThreeRunsAndBlendsFromTheOldTree) {
  cFielder* f = Runner(V(0.0f, 0.0f, 0.0f));
  SetIdle(f);
  // The old tree is kept before the call because it must become the first child of the new
  // blender. The pose then fades from it over the given 0.1 instead of jumping.
  cPoseNode* old = f->m_pPoseTree;
  f->SetRunningAnimState(0.1f);
  ASSERT_EQ(f->m_pPoseTree->GetType(), POSE_NODE_BLENDER);
  auto* blend = static_cast<cPN_Blender*>(f->m_pPoseTree);
  EXPECT_EQ(blend->GetChild(0), old);
  EXPECT_FLOAT_EQ(blend->m_fBlendDuration, 0.1f);
  ASSERT_EQ(blend->GetChild(1)->GetType(), POSE_NODE_SINGLE_AXIS_BLENDER);
  auto* jogRun = static_cast<cPN_SingleAxisBlender*>(blend->GetChild(1));
  EXPECT_FLOAT_EQ(jogRun->m_fWeightSeek, g_fJoggingSABSeek);
  ASSERT_EQ(jogRun->GetNumChildren(), 2);
  auto* jog = static_cast<cPN_SAnimController*>(jogRun->GetChild(0));
  auto* lean = static_cast<cPN_SingleAxisBlender*>(jogRun->GetChild(1));
  ASSERT_EQ(lean->GetNumChildren(), 3);
  EXPECT_FLOAT_EQ(lean->m_fWeightSeek, g_fRunningSABSeek);
  EXPECT_EQ(jog->m_pSAnim, m_Clips.m_Inventory.GetAnim(ANIM_JOG));
  const int runs[3] = {ANIM_RUN_RIGHT, ANIM_RUN, ANIM_RUN_LEFT};
  // The walk follows the synchronisation chain from jog to right, straight and left run, ending at
  // null. The jog is the head and is not marked synchronised, while the three runs are, so that
  // all four clips keep step while they are mixed.
  cPN_SAnimController* previous = jog;
  EXPECT_FALSE(jog->m_bIsSynchronized) << "the jog leads";
  EXPECT_EQ(jog->m_funcSychronizedWeightCallback, &cFielder::JogRunSynchronizedWeightCallback);
  // The callbacks are static functions, so the fielder travels to them as an integer parameter and
  // has to be cast back there.
  EXPECT_EQ(jog->m_nSynchronizedWeightCallbackParam, reinterpret_cast<std::uintptr_t>(f));
  for (int i = 0; i < 3; ++i) {
    auto* c = static_cast<cPN_SAnimController*>(lean->GetChild(i));
    EXPECT_EQ(c->m_pSAnim, m_Clips.m_Inventory.GetAnim(runs[i])) << i;
    EXPECT_TRUE(c->m_bIsSynchronized) << i;
    EXPECT_EQ(previous->m_pSynchronizedController, c) << i;
    previous = c;
  }
  EXPECT_EQ(previous->m_pSynchronizedController, nullptr);
  // The straight run in the middle stands for the whole blend: its controller is the current one
  // and its clip is the one reported in m_eAnimID.
  EXPECT_EQ(f->m_pCurrentAnimController, lean->GetChild(1));
  EXPECT_EQ(f->m_eAnimID, ANIM_RUN);
  // The turbo blend: three runs, no jog, no chain.
  f->SetRunningTurboAnimState();
  ASSERT_EQ(f->m_pPoseTree->GetType(), POSE_NODE_BLENDER);
  auto* turbo = static_cast<cPN_SingleAxisBlender*>(f->m_pPoseTree->GetChild(1));
  ASSERT_EQ(turbo->GetType(), POSE_NODE_SINGLE_AXIS_BLENDER);
  ASSERT_EQ(turbo->GetNumChildren(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(static_cast<cPN_SAnimController*>(turbo->GetChild(i))->m_bIsSynchronized);
  EXPECT_EQ(f->m_pCurrentAnimController, turbo->GetChild(1));
  EXPECT_EQ(f->m_eAnimID, ANIM_RUN_TURBO);
  EXPECT_TRUE(f->mActionRunningVars.bFirstCycleOfTurbo);
  EXPECT_FLOAT_EQ(f->m_fDirectionSeekSpeed, Tweaks(f).fRunningTurboDirectionSeekSpeed);
  // With the ball: the with-ball clips.
  f->SetRunningWBAnimState(0.1f);
  auto* wb = static_cast<cPN_SingleAxisBlender*>(f->m_pPoseTree->GetChild(1));
  EXPECT_EQ(static_cast<cPN_SAnimController*>(wb->GetChild(0))->m_pSAnim, m_Clips.m_Inventory.GetAnim(ANIM_JOG_WB));
  EXPECT_EQ(f->m_eAnimID, ANIM_RUN_WB);
  EXPECT_FLOAT_EQ(f->m_fDirectionSeekSpeed, Tweaks(f).fRunningWBDirectionSeekSpeed);
}

TEST_F(FielderRunningTest, TheBlendWeightsFollowLeanAndSpeedOnTheirRunsAndHoldOtherwise) {
  cFielder* f = Runner(V(0.0f, 0.0f, 0.0f));
  const std::uintptr_t self = reinterpret_cast<std::uintptr_t>(f);
  // This blender belongs to no pose tree. The callbacks are called by hand with the fielder as
  // their parameter, so the weights they ask for can be read without updating an animation.
  cPN_SingleAxisBlender blender(3, nullptr, 0, 0.1f);
  struct Case {
    s32 clip;
    bool mirror;
    f32 lean, speed;
    f32 run, jog;   // the desired weights
  } cases[] = {
      {ANIM_RUN, false, 0.4f, 3.0f, 0.7f, (3.0f - 1.6f) / (6.25f - 1.6f)},
      {ANIM_RUN, true, 0.4f, 3.0f, 0.3f, (3.0f - 1.6f) / (6.25f - 1.6f)},
      {ANIM_RUN_TURBO, false, -1.0f, 8.0f, 0.0f, 1.0f},
      {ANIM_RUN_WB, false, 0.0f, 5.0f, 0.5f, (5.0f - 1.6f) / (6.0f - 1.6f)},
      {ANIM_RUN_WB, false, 0.0f, 1.0f, 0.5f, 0.0f},
  };
  // The run weight maps a lean of -1 to 1 onto 0 to 1, so 0.4 gives (0.4 + 1) / 2 = 0.7, and a
  // mirrored clip swaps the sides to 0.3. The jog weight is the place of the speed between jog and
  // run, (3 - 1.6) / 4.65 or about 0.30, held within 0 and 1. With the ball the upper end is 6.0,
  // so 5.0 gives 3.4 / 4.4, about 0.77.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    m_Clips.Play(f, c.clip, 0.0f, 0.0f);
    f->m_pCurrentAnimController->m_bMirror = c.mirror;
    f->m_fLeanAmount = c.lean;
    f->m_fActualSpeed = c.speed;
    cFielder::RunningSABcallback(self, &blender);
    EXPECT_FLOAT_EQ(blender.m_fDesiredWeight, c.run);
    cFielder::JogRunSABcallback(self, &blender);
    EXPECT_FLOAT_EQ(blender.m_fDesiredWeight, c.jog);
  }
  // On another clip both hold the smoothed weight.
  m_Clips.Play(f, ANIM_RUN_STOP, 0.0f, 0.0f);
  blender.m_fSmoothedWeight = 0.37f;
  cFielder::RunningSABcallback(self, &blender);
  EXPECT_FLOAT_EQ(blender.m_fDesiredWeight, 0.37f);
  // The first callback has just left 0.37 here. Clearing it makes sure the second one writes the
  // value itself.
  blender.m_fDesiredWeight = 0.0f;
  cFielder::JogRunSABcallback(self, &blender);
  EXPECT_FLOAT_EQ(blender.m_fDesiredWeight, 0.37f);
  // The jog's synchronised weight is 1, but under the green shell's value.
  m_Clips.Play(f, ANIM_RUN, 0.0f, 0.0f);
  f->m_fActualSpeed = 3.0f;
  cPN_SAnimController* jog = f->m_pCurrentAnimController;
  for (const ePowerUpType p : {POWER_UP_NONE, POWER_UP_STAR, POWER_UP_GREEN_SHELL}) {
    SCOPED_TRACE(p);
    f->m_ePowerup = p;
    jog->m_fSynchronizedWeight = -1.0f;
    cFielder::JogRunSynchronizedWeightCallback(self, jog);
    EXPECT_FLOAT_EQ(jog->m_fSynchronizedWeight, p == POWER_UP_GREEN_SHELL ? (3.0f - 1.6f) / (6.25f - 1.6f) : 1.0f);
  }
  f->m_ePowerup = POWER_UP_NONE;
}

// A turn of 25500 units or more, about 140 degrees, counts as a reversal. What comes of it depends
// on the actual speed and the swap-facing timer: fast with the timer at 0 brakes hard, fast with
// the timer running keeps the run, and 2.25 is slow enough to go straight into a start clip.
TEST_F(FielderRunningTest, AReversalHardStopsOnceTheSwapTimerIsZeroOrRestartsWhenSlow) {
  struct Case {
    const char* what;
    u16 desired;
    f32 actual;
    bool swapping;
    s32 clip;
  } cases[] = {
      {"reversal, fast, swap timer running", 25500, 3.0f, true, ANIM_RUN},
      {"reversal, fast, swap timer 0", 25500, 3.0f, false, ANIM_HARD_STOP},
      {"reversal at 2.25", 25500, 2.25f, false, ANIM_RUN_START_1200_TURN_0600},
      {"a smaller turn keeps running", 25499, 3.0f, false, ANIM_RUN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cFielder* f = Runner(V(0.0f, 0.0f, 0.0f), 0x0000);
    m_Clips.Play(f, ANIM_RUN, 0.3f, 0.2f);
    f->m_aDesiredFacingDirection = f->m_aDesiredMovementDirection = c.desired;
    f->mActionRunningVars.eLastStrafeDirection = STRAFE_FORWARD;
    f->m_fDesiredSpeed = 6.0f;
    f->m_fActualSpeed = c.actual;
    f->m_tSwapFacingTimer.m_uPackedTime = c.swapping ? 100u : 0u;
    // Facing and movement agree: a forward run.
    Dispatch(f);
    EXPECT_EQ(f->m_eAnimID, c.clip);
    if (c.clip == ANIM_HARD_STOP) {
      EXPECT_EQ(f->m_eMovementState, MOVEMENT_FROM_ANIM);
      EXPECT_FLOAT_EQ(f->m_pCurrentAnimController->m_fPlaybackSpeedScale, gfHardStopImprovementSpeed);
      // Played out: a turn while still wanting to go, else the recovery.
      m_Clips.Play(f, ANIM_HARD_STOP, 1.0f, 0.95f);
      Dispatch(f);
      EXPECT_EQ(f->m_eAnimID, ANIM_HARD_STOP_TURN);
    }
    // The timer belongs to the fielder that Runner hands out again, so it is set back to 0 after
    // each row.
    f->m_tSwapFacingTimer.m_uPackedTime = 0;
  }
}

TEST_F(FielderRunningTest, ATurboRunCannotDropToARunInItsFirstCycle) {
  cFielder* f = Runner(V(0.0f, 0.0f, 0.0f), 0x0000);
  m_Clips.Play(f, ANIM_RUN, 0.3f, 0.2f);
  // The turbo run begins above 7.5 - 0.1 = 7.4, so 7.45 is enough without reaching the full turbo
  // speed.
  f->m_fDesiredSpeed = 7.45f;   // above turbo - 0.1
  f->m_fActualSpeed = 6.0f;
  Dispatch(f);
  ASSERT_EQ(f->m_eAnimID, ANIM_RUN_TURBO);
  ASSERT_TRUE(f->mActionRunningVars.bFirstCycleOfTurbo);
  f->m_fDesiredSpeed = 3.0f;
  Dispatch(f);
  EXPECT_EQ(f->m_eAnimID, ANIM_RUN_TURBO) << "still in its first cycle";
  // Near the end of its cycle the flag clears, then the run comes.
  m_Clips.Play(f, ANIM_RUN_TURBO, 0.999f, 0.99f);
  // It takes two dispatches to leave the turbo run. This one clears the flag at the end of the
  // cycle and keeps the clip, and the next finds the flag clear and drops to the run.
  Dispatch(f);
  EXPECT_FALSE(f->mActionRunningVars.bFirstCycleOfTurbo);
  EXPECT_EQ(f->m_eAnimID, ANIM_RUN_TURBO);
  Dispatch(f);
  EXPECT_EQ(f->m_eAnimID, ANIM_RUN);
  // A turn away from the turbo run's way stops it.
  f->SetRunningTurboAnimState();
  // SetRunningTurboAnimState has just set the first-cycle flag again, yet the turn still ends the
  // run. The flag holds back a change to the plain run and not this stop.
  f->m_aDesiredFacingDirection = f->m_aDesiredMovementDirection = 0x8000;
  Dispatch(f);
  EXPECT_EQ(f->m_eAnimID, ANIM_RUN_STOP);
  EXPECT_FLOAT_EQ(f->m_fDesiredSpeed, 0.0f);
}

TEST_F(FielderRunningTest, AClipWithoutARowBecomesIdleAndIsHandledAsIdleInThatUpdate) {
  cFielder* f = Runner(V(0.0f, 0.0f, 0.0f), 0x0000);
  // A pass clip can still be playing when the running action takes over. It is replaced by idle
  // within the same dispatch, and idle's rules then choose the next clip, so the fielder does not
  // lose an update.
  m_Clips.Play(f, ANIM_PASS_1200, 0.5f, 0.4f);
  f->m_fDesiredSpeed = 5.0f;
  f->m_fActualSpeed = 0.0f;
  Dispatch(f);
  EXPECT_EQ(f->m_eAnimID, ANIM_RUN) << "idle, then forward within 45 degrees";
  m_Clips.Play(f, ANIM_PASS_1200, 0.5f, 0.4f);
  // A speed of 0.05 is under the 0.1 idle limit, so idle stays and sets the desired speed to
  // exactly 0.
  f->m_fDesiredSpeed = 0.05f;
  Dispatch(f);
  EXPECT_EQ(f->m_eAnimID, ANIM_IDLE);
  EXPECT_FLOAT_EQ(f->m_fDesiredSpeed, 0.0f) << "idle's own rule ran";
}

TEST_F(FielderRunningTest, StrafesBackwardRunsAndTheirStopsFollowTheStrafeClass) {
  struct Case {
    const char* what;
    s32 clip;
    f32 time;
    // The facing is 0, so this is the angle between movement and facing itself. After a forward
    // class, 16000 (about 88 degrees) is a strafe to the left, -16000 one to the right, and 32000
    // (about 176 degrees) is past 23000 and means backwards.
    s32 movement;   // desired movement relative to the facing
    // Some rows differ in just one of these. A strafe that changes side plays its stop clip at an
    // actual speed of 3.0 and goes to idle at 2.0, while a run asked to go backwards stops at a
    // desired 1.5 and turns at 3.0.
    f32 speed, actual;
    s32 expected;
  } cases[] = {
      {"idle to strafe left", ANIM_IDLE, 0.0f, 16000, 3.0f, 0.0f, ANIM_RUN_STRAFE_LEFT},
      {"idle to strafe right", ANIM_IDLE, 0.0f, -16000, 3.0f, 0.0f, ANIM_RUN_STRAFE_RIGHT},
      {"idle to backwards", ANIM_IDLE, 0.0f, 32000, 3.0f, 0.0f, ANIM_RUN_BACKWARDS},
      {"run to strafe", ANIM_RUN, 0.0f, 16000, 3.0f, 3.0f, ANIM_RUN_STRAFE_LEFT},
      {"run backwards slowly: stop", ANIM_RUN, 0.0f, 32000, 1.5f, 3.0f, ANIM_RUN_STOP},
      {"run backwards fast: turn", ANIM_RUN, 0.0f, 32000, 3.0f, 3.0f, ANIM_RUN_FRONT_2_BACK},
      {"strafe left stops fast", ANIM_RUN_STRAFE_LEFT, 0.0f, -16000, 3.0f, 3.0f, ANIM_RUN_STRAFE_STOP_LEFT},
      {"strafe left stops slowly", ANIM_RUN_STRAFE_LEFT, 0.0f, -16000, 3.0f, 2.0f, ANIM_IDLE},
      {"strafe right to backwards", ANIM_RUN_STRAFE_RIGHT, 0.0f, 32000, 3.0f, 3.0f, ANIM_RUN_BACKWARDS},
      {"strafe ahead", ANIM_RUN_STRAFE_RIGHT, 0.0f, 0, 3.0f, 3.0f, ANIM_RUN},
      {"backwards stop", ANIM_RUN_BACKWARDS, 0.0f, 0, 0.05f, 3.0f, ANIM_RUN_STRAFE_BACK_STOP},
      {"front to back near its end", ANIM_RUN_FRONT_2_BACK, 0.99f, 32000, 3.0f, 3.0f, ANIM_RUN_BACKWARDS},
      {"front to back early", ANIM_RUN_FRONT_2_BACK, 0.2f, 32000, 3.0f, 3.0f, ANIM_RUN_FRONT_2_BACK},
      {"strafe stop right, idle", ANIM_RUN_STRAFE_STOP_RIGHT, 0.2f, 0, 0.05f, 0.0f, ANIM_RUN_STRAFE_STOP_IDLE_RIGHT},
      {"strafe stop left, left again", ANIM_RUN_STRAFE_STOP_LEFT, 0.99f, 16000, 3.0f, 0.0f, ANIM_IDLE},
      {"strafe stop idle", ANIM_RUN_STRAFE_STOP_IDLE_LEFT, 0.99f, 0, 0.05f, 0.0f, ANIM_IDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cFielder* f = Runner(V(0.0f, 0.0f, 0.0f), 0x0000);
    // The second time stays just behind the first and does not go below 0, as in a clip that has
    // been stepped normally.
    m_Clips.Play(f, c.clip, c.time, c.time > 0.0f ? c.time - 0.01f : 0.0f);
    // The history is reset because the limits depend on it, and the row before may have left the
    // fielder strafing.
    f->mActionRunningVars.eLastStrafeDirection = STRAFE_FORWARD;
    // The cast turns a negative angle into its u16 form: -16000 becomes 49536.
    f->m_aDesiredMovementDirection = static_cast<u16>(c.movement);
    f->m_aDesiredFacingDirection = 0x0000;
    f->m_fDesiredSpeed = c.speed;
    f->m_fActualSpeed = c.actual;
    Dispatch(f);
    EXPECT_EQ(f->m_eAnimID, c.expected);
  }
}

// ---- with the ball --------------------------------------------------------------------------------

TEST_F(FielderRunningTest, AnActiveMeterWindsUpOnceTurningToTheNetByAtMostItsStep) {
  for (const bool netToTheRight : {true, false}) {
    SCOPED_TRACE(netToTheRight);
    cFielder* f = Carrier(V(5.0f, 0.0f, 0.0f));
    // The home side attacks the net at +x: facing up the pitch's y, the net
    // lies to the right; facing down it, to the left.
    f->m_aActualFacingDirection = netToTheRight ? 0x4000 : 0xC000;
    StartIdleWB(f);
    f->m_pShotMeter->m_eShotMeterState = SHOT_METER_ACTIVE;
    f->m_fDesiredSpeed = 4.0f;
    // Events raised earlier are drained here, so the count at the end of the pass covers this
    // wind-up alone.
    TakeEvents();
    TriggerSoundRecorder heard;
    Dispatch(f);
    EXPECT_EQ(f->m_eAnimID, netToTheRight ? ANIM_WINDUP_WB_LEFT : ANIM_WINDUP_WB);
    EXPECT_FLOAT_EQ(f->m_fDesiredSpeed, 0.0f);
    EXPECT_EQ(f->m_eMovementState, MOVEMENT_RUNNING_NO_TURN);
    // With no acceleration and the desired speed at 0, the carrier slows by the wind-up's own
    // deceleration and is not driven on by the stick.
    EXPECT_FLOAT_EQ(f->m_fAccel, 0.0f);
    EXPECT_FLOAT_EQ(f->m_fDecel, Tweaks(f).fShotWindupDecel);
    EXPECT_EQ(heard.Count(Heard::CHAR_PLAY, Audio::CHARSFX_SHOT_WINDUP, f), 1);
    EXPECT_EQ(heard.Count(Heard::CHAR_PLAY, Audio::CHARSFX_EFFORTS_SHOT_WINDUP, f), 1);
    // The wind-up turns to the net a step at a time, at most trunc(dt x S).
    const u16 toNet = HeadingTo(f, f->m_pTeam->GetOtherNet()->m_v3NetLocation);
    // Going through s16 gives the shorter way round. With a heading of 0 and a facing of 0xC000,
    // the wrapped difference 0x4000 is a left turn of 16384 and not a right turn of 49152.
    s32 gap = std::abs(static_cast<s16>(static_cast<u16>(toNet - f->m_aActualFacingDirection)));
    const s32 most = static_cast<s32>(std::trunc(kTick * Tweaks(f).fShotWindupDirectionSeekSpeed));
    for (int step = 0; step < 30; ++step) {
      const u16 before = f->m_aActualFacingDirection;
      // The speed is asked for again before every step, so the 0 found after the dispatch has to
      // come from the wind-up and cannot be left over.
      f->m_fDesiredSpeed = 4.0f;
      Dispatch(f);
      const s32 turned = static_cast<s16>(static_cast<u16>(f->m_aActualFacingDirection - before));
      EXPECT_LE(std::abs(turned), most) << step;
      EXPECT_EQ(f->m_aPrevFacingDirection, before);
      EXPECT_FLOAT_EQ(f->m_fDesiredSpeed, 0.0f);
      const s32 now = std::abs(static_cast<s16>(static_cast<u16>(toNet - f->m_aActualFacingDirection)));
      // The gap must shrink at each step until it is 0, which rules out both turning the wrong way
      // and swinging past the net.
      EXPECT_TRUE(now < gap || now == 0) << step << ": toward the net";
      gap = now;
    }
    // Within the falloff the steps shrink as the gap closes.
    EXPECT_LT(gap, Tweaks(f).fShotWindupDirectionSeekFalloff);
    EXPECT_EQ(f->m_aDesiredFacingDirection, toNet);
    int windups = 0;
    for (const Raised& r : TakeEvents()) windups += r.number == GE_SHOT_WINDUP ? 1 : 0;
    EXPECT_EQ(windups, 1) << "the wind-up is announced once";
    // Carrier returns the same fielder in the second pass, so its meter must not still be active
    // then.
    f->m_pShotMeter->m_eShotMeterState = SHOT_METER_INACTIVE;
  }
}

TEST_F(FielderRunningTest, ACarrierFasterThanItsRunAfterFourTenthsOfPossessionAsksForTurbo) {
  struct Case {
    // The rows sit close to both limits, one between 6.14 and 6.16 for the desired speed and one
    // between 0.39 and 0.41 seconds for the time the ball is held. Both have to be passed: 6.5
    // after 0.39 seconds is not enough.
    f32 desired;
    f32 held;
    bool turbo;
  } cases[] = {{6.16f, 0.5f, true}, {6.14f, 0.5f, false}, {6.5f, 0.39f, false}, {6.5f, 0.41f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.desired << " after " << c.held);
    cFielder* f = Carrier(V(5.0f, 0.0f, 0.0f));
    f->m_aActualFacingDirection = f->m_aDesiredFacingDirection = f->m_aDesiredMovementDirection = 0;
    f->SetRunningWBAnimState(0.0f);
    // The time is written after Carrier has made the pickup, so the row's value is the one the
    // dispatch reads.
    f->m_tBallPossessionTimer.SetSeconds(c.held);
    f->m_fDesiredSpeed = c.desired;
    f->m_fActualSpeed = 6.0f;
    Dispatch(f);
    // The action and the clip change within the same dispatch, so the turbo action does not spend
    // an update on the plain run's clip.
    EXPECT_EQ(f->m_eActionState, c.turbo ? ACTION_RUNNING_WB_TURBO : ACTION_RUNNING_WB);
    EXPECT_EQ(f->m_eAnimID, c.turbo ? ANIM_RUN_WB_TURBO : ANIM_RUN_WB);
  }
}

// The desired speed tells whether the carrier wants to go, and the actual speed how it gets there.
// Slowing at 2.0 ends in idle, but at 3.0 in the stop clip. A reversal at 2.0 starts off the other
// way at once, and at 3.0 it brakes hard first.
TEST_F(FielderRunningTest, ACarrierStartsStopsAndHardStopsByItsSpeedAndTurn) {
  struct Case {
    const char* what;
    s32 clip;
    f32 time;
    u16 desiredFacing;
    f32 desired, actual;
    s32 expected;
  } cases[] = {
      {"idle, asked slowly: stands", ANIM_IDLE_WB, 0.0f, 0, 1.0f, 0.0f, ANIM_IDLE_WB},
      {"idle, slow but moving fast: stop", ANIM_IDLE_WB, 0.0f, 0, 1.0f, 3.0f, ANIM_RUN_WB_STOP},
      {"idle, asked to go behind", ANIM_IDLE_WB, 0.0f, 0x8000, 4.0f, 0.0f, ANIM_RUN_START_WB_600},
      {"idle, asked to go right", ANIM_IDLE_WB, 0.0f, 0xC000, 4.0f, 0.0f, ANIM_RUN_START_WB_300},
      {"idle, moving already", ANIM_IDLE_WB, 0.0f, 0x8000, 4.0f, 2.0f, ANIM_RUN_WB},
      {"run, slow to a stand", ANIM_RUN_WB, 0.0f, 0, 1.0f, 2.0f, ANIM_IDLE_WB},
      {"run, slowing fast", ANIM_RUN_WB, 0.0f, 0, 1.0f, 3.0f, ANIM_RUN_WB_STOP},
      {"run, reversing fast", ANIM_RUN_WB, 0.0f, 0x8000, 5.0f, 3.0f, ANIM_HARD_STOP_WB},
      {"run, reversing slowly", ANIM_RUN_WB, 0.0f, 0x8000, 5.0f, 2.0f, ANIM_RUN_START_WB_600},
      {"start near its end", ANIM_RUN_START_WB_900, 0.99f, 0, 4.0f, 0.0f, ANIM_RUN_WB},
      {"hard stop over, slow", ANIM_HARD_STOP_WB, 1.0f, 0, 1.0f, 0.0f, ANIM_HARD_STOP_RECOVER_WB},
      {"stop near its end", ANIM_RUN_WB_STOP, 0.99f, 0, 0.0f, 1.0f, ANIM_IDLE_WB},
      {"another clip", ANIM_PASS_1200, 0.5f, 0, 0.0f, 0.0f, ANIM_IDLE_WB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cFielder* f = Carrier(V(5.0f, 0.0f, 0.0f));
    f->m_aActualFacingDirection = 0;
    m_Clips.Play(f, c.clip, c.time, c.time > 0.0f ? c.time - 0.01f : 0.0f);
    f->m_aDesiredFacingDirection = f->m_aDesiredMovementDirection = c.desiredFacing;
    f->m_fDesiredSpeed = c.desired;
    f->m_fActualSpeed = c.actual;
    // With no possession time the turbo request, which needs about 0.4 seconds, cannot interfere
    // with the clip the row expects.
    f->m_tBallPossessionTimer.SetSeconds(0.0f);
    Dispatch(f);
    EXPECT_EQ(f->m_eAnimID, c.expected);
  }
  // A clip of a turbo action it waits for plays out first.
  cFielder* f = Carrier(V(5.0f, 0.0f, 0.0f));
  f->m_aActualFacingDirection = f->m_aDesiredFacingDirection = f->m_aDesiredMovementDirection = 0;
  m_Clips.Play(f, ANIM_RUN_WB_TURBO, 0.5f, 0.4f);
  f->mActionRunningWBVars.bWaitForAnimToFinish = true;
  // At 1.0, below the jogging speed of 1.6, the waiting clip is left to play on. The 1.7 that
  // follows is above it, so the wait ends early, with the clip still at its middle.
  f->m_fDesiredSpeed = 1.0f;
  Dispatch(f);
  EXPECT_EQ(f->m_eAnimID, ANIM_RUN_WB_TURBO);
  f->m_fDesiredSpeed = 1.7f;
  Dispatch(f);
  EXPECT_FALSE(f->mActionRunningWBVars.bWaitForAnimToFinish);
  EXPECT_EQ(f->m_eAnimID, ANIM_RUN_WB) << "idle, then a run straight ahead";
}

}  // namespace matchcoretest
