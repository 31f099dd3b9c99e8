// The field player's attacking, positional and defensive desires: when each
// ends, run to the net's turbo, the wind-ups' releases, the computer's
// super-shot timing, the one-timer's rows, course and late starts, support's
// table, the runs' lengths, marking, the intercept's rethink, the slide
// tackle's aim, the user's nudge and the post-whistle desire.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/scripts/actionscripts.h"
#include "global/src/ai/scripts/markingscripts.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/physicscharacter.h"
#include "tests/global/ai/match_test.h"

namespace playdesiretest {

using matchcoretest::MatchTest;
using playertest::kTick;
using playertest::V;

// Drives each desire by hand: a case places the players and the ball, starts a desire or writes
// its variables directly, runs one update and then reads what is left. A desire has ended once its
// duration timer stands at zero, so most cases ask TimeLeft afterwards. The skill ratings are
// shared by everything that reads them, so SetUp copies the four that cases change and TearDown
// puts them back.
class PlayDesireTest : public MatchTest {
protected:
  // The base runs first, because the lines after it already use g_pGame and the teams. A new
  // setting that outlives a case needs both a save here and a restore in TearDown.
  void SetUp() override {
    MatchTest::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    // A global switch that stays on for the whole case. TearDown clears it, or it would still be
    // on for whichever suite runs next.
    g_bInitDesireDisableThoughtChecking = true;
    // Taken after the base's SetUp and put back before the base's TearDown, so the base finds the
    // value it left.
    m_fSavedSpread = g_fDesireDurationRandomRange;
    for (int side = 0; side < 2; ++side) {
      const SkillTweaks& k = Skills(side);
      // The values go in by position, so their order must match the fields of Saved: turbo,
      // firstPress, slide, marking.
      m_SavedSkills[side] = {k.Off_TurboChance, k.Shoot_CaptainS2SFirstButtonChance, k.Def_SlideAttackChance,
                             k.Def_Marking};
    }
    // With every slot empty, the cut-and-break case decides by its own write to slot 0 who is
    // first in the intercept order.
    for (cTeam& team : m_Teams)
      for (cFielder*& f : team.m_pBallInterceptOrderedFielders) f = nullptr;
  }
  // Undoes SetUp in reverse: the switch, the spread and the ratings first, the base last, while
  // everything the base set up can still be used.
  void TearDown() override {
    g_bInitDesireDisableThoughtChecking = false;
    g_fDesireDurationRandomRange = m_fSavedSpread;
    for (int side = 0; side < 2; ++side) {
      SkillTweaks& k = Skills(side);
      k.Off_TurboChance = m_SavedSkills[side].turbo;
      k.Shoot_CaptainS2SFirstButtonChance = m_SavedSkills[side].firstPress;
      k.Def_SlideAttackChance = m_SavedSkills[side].slide;
      k.Def_Marking = m_SavedSkills[side].marking;
    }
    MatchTest::TearDown();
  }
  // Reads the raw count rather than seconds, so the test for an ended desire is an exact zero
  // without any rounding.
  static bool TimeLeft(const cFielder* f) { return f->m_tDesireDuration.m_uPackedTime != 0; }
  // Timers hold whole 1/1024 s, so a duration read back can differ from the one set by about
  // 0.001. That is why the cases compare with a tolerance of 0.002.
  static f32 Seconds(const cFielder* f) { return f->m_tDesireDuration.GetSeconds(); }
  // Sets how long the desire has run without running updates, which could move the fielder or end
  // the desire before the rule under test is reached.
  static void Age(cFielder* f, f32 s) { f->m_DesireCommonVars.tAge.SetSeconds(s); }
  // Hands out the live ratings, not a copy. What a case writes here stays written until TearDown
  // restores it.
  static SkillTweaks& Skills(int side) { return SkillTweaks::GetSkillTweaks(side); }
  // The carrier holds the ball where it stands, running with it.
  void Carry(cFielder* f, const tzVector3& at) {
    Place(f, at);
    PlaceBall(V(at.x, at.y, BALL_RADIUS));
    // This also lets go when f itself is the owner, as in the second round of a loop, so each
    // round begins with a fresh pickup.
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    // A pass target left on the ball would turn this pickup into a completed or intercepted pass
    // instead of a plain one.
    m_Ball->ClearPassTarget();
    f->m_tNoPickupTimer.m_uPackedTime = 0;
    // Clears the action left by an earlier round before the pickup, so what a case reads later
    // comes from its own steps.
    f->CleanUpAction();
    f->PickupBall(m_Ball);
  }
  // A free ball rolls along the ground through the point, 10 a second along
  // (0.8, -0.6), there in a little more than `in` seconds; the prediction
  // follows it.
  void RollThrough(const tzVector3& through, f32 in) {
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    m_Ball->ClearPassTarget();
    // Steps back from the point against the velocity (8, -6) for `in` seconds. For the point (0,
    // 0) and 0.8 s the ball starts at (-6.4, 4.8), which is 8 units away at speed 10.
    const tzVector3 from = V(through.x - 8.0f * in, through.y + 6.0f * in, BALL_RADIUS);
    m_Ball->SetPosition(from);
    PlaceBall(from);
    m_Ball->SetVelocity(V(8.0f, -6.0f, 0.0f), SPINTYPE_NONE, nullptr);
    // Must come after both the position and the velocity are set. A prediction cached earlier
    // would still describe the previous path, and the one-timer's search would plan on it.
    FakeBallWorld::InvalidateBallCache();
  }
  // The carrier in a turbo knock-on at that share of its stride.
  static void TurboStride(cFielder* f, f32 t) {
    // Writes just the state and the clip's time and starts no action. The wind-up case uses 0.5
    // for a ball out in front and 0.99 for one back at the feet.
    f->m_eActionState = ACTION_RUNNING_WB_TURBO;
    f->m_pCurrentAnimController->m_fTime = t;
  }

  // The desire duration's random range as it was before the case.
  f32 m_fSavedSpread = 0.0f;
  // The ratings a case changes.
  struct Saved {
    // Filled by position in SetUp, so a new field has to be added there in the same place, and
    // restored in TearDown as well.
    f32 turbo, firstPress, slide, marking;
  };
  // Indexed by side, like Skills.
  Saved m_SavedSkills[2] = {};
};

// ---- cut and break -------------------------------------------------------------------------------------

TEST_F(PlayDesireTest, CutAndBreakFailsForACarrierAndEndsByItsPointTheInterceptOrderOrTheBall) {
  cFielder* f = m_Fielders[0][1];
  Carry(f, V(-5.0f, 0.0f, 0.0f));
  // Puts an entry in the queue first, so that the check below can tell a cleared queue from one
  // that was empty all along.
  f->QueueDesire(FIELDERDESIRE_CUT_AND_BREAK, 1.0f, fvNotSet, fvNotSet);
  EXPECT_FALSE(f->InitDesireCutAndBreak());
  // FIELDERDESIRE_NEED_DESIRE is what an empty queue entry reads. A refused start must leave that,
  // or the same impossible desire would stay queued.
  EXPECT_EQ(f->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_NEED_DESIRE) << "its queue entry is cleared";
  f->ReleaseBall();
  // The ball lies 15 along and 8 across from the fielder, about 17 away, so it is out of his reach
  // in the cases where he does not hold it.
  PlaceBall(V(10.0f, 8.0f, BALL_RADIUS));

  // fromPoint is the distance still to go to the desired point and age is the time already spent
  // in the desire. `first` puts the fielder at the head of the intercept order, and `holds` gives
  // him the ball after the desire has started.
  struct Case {
    const char* what;
    f32 fromPoint, age;
    bool first, holds, ends;
  };
  // Reaching the point and being first interceptor both need age as well: 0.4 s is too young and
  // 0.6 s is old enough, so the limit lies between. Taking the ball ends the desire even at 0.1 s.
  const Case cases[] = {
      {"at its point, young", 0.3f, 0.4f, false, false, false},
      {"at its point, old", 0.3f, 0.6f, false, false, true},
      {"far, first interceptor, young", 3.0f, 0.4f, true, false, false},
      {"far, first interceptor, old", 3.0f, 0.6f, true, false, true},
      {"far, young", 3.0f, 0.1f, false, false, false},
      {"far, taking the ball", 3.0f, 0.1f, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    Place(f, V(-5.0f, 0.0f, 0.0f));
    f->CleanUpAction();
    // From the second round on the fielder already has this desire, so either a true answer or the
    // state itself is accepted.
    ASSERT_TRUE(f->InitDesire(FIELDERDESIRE_CUT_AND_BREAK, 0.5f, 0.0f) ||
                f->m_eFielderDesireState == FIELDERDESIRE_CUT_AND_BREAK);
    ASSERT_NE(f->m_pSpaceSearch, nullptr) << "its search";
    // Replaces the point the search chose, so that the distance is exact. With 0.3 the point is
    // (-4.7, 0) for a fielder standing at (-5, 0).
    f->m_DesireCommonVars.v3DesiredPosition = V(-5.0f + c.fromPoint, 0.0f, 0.0f);
    // In the other cases the slot goes to a teammate instead of staying empty, so the rule has to
    // compare who is in it.
    m_Teams[0].m_pBallInterceptOrderedFielders[0] = c.first ? f : m_Fielders[0][0];
    // Has to follow the start of the desire, since starting it fails for a fielder who already has
    // the ball.
    if (c.holds) Carry(f, f->m_v3Position);
    Age(f, c.age);
    // The distance is kept once it has been measured. This marks it as unmeasured, so the update
    // works it out from the point written above and not from the one before.
    f->m_fDistanceToDesiredPosition = FIELDER_DISTANCE_NOT_COMPUTED;
    f->DesireCutAndBreak(kTick);
    EXPECT_EQ(!TimeLeft(f), c.ends);
  }
}

// ---- run to the net ---------------------------------------------------------------------------------

TEST_F(PlayDesireTest, RunToNetEndsAtOnceUnderPressureAndNearItsKeeperOnlyOnceOld) {
  cFielder* f = m_Fielders[0][1];
  cFielder* opponent = m_Fielders[1][0];
  cFielder* second = m_Fielders[1][1];
  // opponentAt is the distance of one opponent on either side, keeperAt that of the other side's
  // keeper straight ahead. The carrier stands at the origin, so both serve directly as
  // coordinates.
  struct Case {
    const char* what;
    f32 opponentAt, keeperAt, age;
    bool ends;
  };
  // Pressure ends the run at age 0, while a keeper 4 away ends it at 0.6 s but not at 0.2 s. The
  // row "free, old" shows that age alone ends nothing.
  const Case cases[] = {
      {"free, young", 12.0f, 15.0f, 0.0f, false},
      {"free, old", 12.0f, 15.0f, 0.6f, false},
      {"pressed, young", 1.5f, 15.0f, 0.0f, true},
      {"near the keeper, young", 12.0f, 4.0f, 0.2f, false},
      {"near the keeper, old", 12.0f, 4.0f, 0.6f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Carry(f, V(0.0f, 0.0f, 0.0f));
    // Pressed: two opponents close on both sides, running in at full speed.
    const bool pressed = c.opponentAt < 5.0f;
    Place(opponent, V(0.0f, c.opponentAt, 0.0f));
    Place(second, V(0.0f, -c.opponentAt, 0.0f));
    // The one at positive y runs down and the one at negative y runs up, so both close on the
    // carrier at 7. In the free rows they stand still, 12 away.
    opponent->m_v3Velocity = V(0.0f, pressed ? -7.0f : 0.0f, 0.0f);
    second->m_v3Velocity = V(0.0f, pressed ? 7.0f : 0.0f, 0.0f);
    Place(m_Goalies[1], V(c.keeperAt, 0.0f, 0.0f));
    ASSERT_TRUE(f->InitDesire(FIELDERDESIRE_RUN_TO_NET, 0.5f, 0.0f) ||
                f->m_eFielderDesireState == FIELDERDESIRE_RUN_TO_NET);
    // For this desire the field holds a direction and not a place on the pitch, hence the check
    // that its length is 1. Code that treats it as a point would aim next to the centre spot.
    const tzVector3 dir = f->m_DesireCommonVars.v3DesiredPosition;
    EXPECT_NEAR(dir.x * dir.x + dir.y * dir.y, 1.0f, 1e-4f) << "a unit direction";
    Age(f, c.age);
    f->m_fDistanceToDesiredPosition = FIELDER_DISTANCE_NOT_COMPUTED;
    f->DesireRunToNet(kTick);
    EXPECT_EQ(!TimeLeft(f), c.ends);
  }
}

TEST_F(PlayDesireTest, RunToNetTurbosOnlyWhenAlreadyRunningItsWayAndTheRollSucceeds) {
  cFielder* f = m_Fielders[0][1];
  // The keeper stands 21 from the carrier, so he plays no part in the choice of turbo.
  Place(m_Goalies[1], V(19.0f, 0.0f, 0.0f));
  Carry(f, V(-2.0f, 0.0f, 0.0f));
  ASSERT_TRUE(f->InitDesireRunToNet());
  // Read once from a first start. The velocities below are turned from this direction, and each
  // later start from the same place is expected to choose it again.
  const tzVector3 dir = f->m_DesireCommonVars.v3DesiredPosition;
  struct Case {
    const char* what;
    // An angle in 65536ths of a full turn. 0x0E38 is 3640, which is 3640 * 360 / 65536, or about
    // 20 degrees; 0x1555 is 5461, about 30 degrees.
    u16 turn;
    f32 chance;
    eTurboRequest turbo;
  };
  // A chance of 1 or 0 takes the luck out of the roll. With the roll made, 20 degrees off still
  // counts as running the right way and 30 does not, so the limit lies between them.
  const Case cases[] = {
      {"its way, the roll made", 0x0000, 1.0f, TR_FORCED_ON},
      {"its way, the roll missed", 0x0000, 0.0f, TR_FAR_DISTANCE},
      {"20 degrees off", 0x0E38, 1.0f, TR_FORCED_ON},
      {"30 degrees off", 0x1555, 1.0f, TR_FAR_DISTANCE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Skills(0).Off_TurboChance = c.chance;
    const f32 a = static_cast<f32>(c.turn) * (6.2831853f / 65536.0f);
    // Turns the unit direction by the angle and scales it to a speed of 5. At angle 0 the velocity
    // is five times the direction itself.
    f->m_v3Velocity = V(5.0f * (dir.x * std::cos(a) - dir.y * std::sin(a)),
                        5.0f * (dir.x * std::sin(a) + dir.y * std::cos(a)), 0.0f);
    // The turbo request is settled when the desire starts, so the start is repeated after each
    // change of velocity or chance.
    ASSERT_TRUE(f->InitDesireRunToNet());
    EXPECT_EQ(f->m_DesireCommonVars.turboRequest, c.turbo);
  }
}

// ---- the wind-up of a shot -----------------------------------------------------------------------

TEST_F(PlayDesireTest, AWindupShotChosenInAKnockOnWaitsForTheBallThenRunsItsMeterForItsTime) {
  cFielder* f = m_Fielders[0][1];
  Carry(f, V(-5.0f, 0.0f, 0.0f));
  TurboStride(f, 0.5f);
  f->InitDesire(FIELDERDESIRE_WINDUP_SHOT, 0.8f, 0.0f);
  EXPECT_TRUE(f->m_DesireWindupForShotVars.bIsBallAwayFromCarrier);
  // While the ball is away the duration is set to 999999 s, so the wind-up cannot time out before
  // it has begun. The 1 s taken off leaves room for rounding at that size.
  EXPECT_GT(Seconds(f), 999999.0f - 1.0f);
  EXPECT_EQ(f->m_pShotMeter->m_eShotMeterState, SHOT_METER_INACTIVE);
  f->DesireWindupShot(kTick);
  EXPECT_EQ(f->m_pShotMeter->m_eShotMeterState, SHOT_METER_INACTIVE) << "the ball is still ahead";
  // The ball is back at the feet.
  f->m_pCurrentAnimController->m_fTime = 0.99f;
  // This update finds the ball at the feet. It starts the meter and replaces the waiting duration
  // with the real wind-up time.
  f->DesireWindupShot(kTick);
  EXPECT_FALSE(f->m_DesireWindupForShotVars.bIsBallAwayFromCarrier);
  EXPECT_EQ(f->m_pShotMeter->m_eShotMeterState, SHOT_METER_ACTIVE);
  // The game's shot wind-up time, the side's own super-shot wind-up time and 0.2 s on top. No
  // random spread is added, so a single draw is enough to check it.
  const f32 expected = g_pGame->m_pGameTweaks->fShotWindupTime + Skills(0).fSTSWindupTime + 0.2f;
  EXPECT_NEAR(Seconds(f), expected, 0.002f) << "no spread";
  EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_WINDUP_SHOT);
}

TEST_F(PlayDesireTest, AWindupShotReleasesByItsMeterAStunnedKeeperOrItsLastMoment) {
  cFielder* f = m_Fielders[0][1];
  // `left` is the time remaining in the wind-up. `shoots` says whether one update turns the
  // wind-up into FIELDERDESIRE_SHOOT, and superShot which kind of shot comes out.
  struct Case {
    const char* what;
    eShotMeterState meter;
    bool stunned;
    f32 left;
    bool shoots, superShot;
  };
  // The first row is the control: the meter is charging, the keeper is moving and 1 s is left, so
  // nothing fires. Each other row changes one of these three, which shows that any one of them is
  // enough.
  const Case cases[] = {
      {"charging, nothing to go for", SHOT_METER_ACTIVE, false, 1.0f, false, false},
      {"released by the meter", SHOT_METER_RELEASED, false, 1.0f, true, false},
      {"a super shot released", SHOT_METER_STS_RELEASED, false, 1.0f, true, true},
      {"a stunned keeper", SHOT_METER_ACTIVE, true, 1.0f, true, false},
      {"under 0.1 s left", SHOT_METER_ACTIVE, false, 0.05f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Far from the other goal and its keeper, nobody near.
    Carry(f, V(-12.0f, 0.0f, 0.0f));
    // Written in both directions, so a stunned keeper does not carry over into the next row.
    m_Goalies[1]->mGoalieActionState = c.stunned ? GOALIEACTION_STS_RECOVER : GOALIEACTION_MOVE;
    f->InitDesire(FIELDERDESIRE_WINDUP_SHOT, 0.8f, 0.0f);
    // The meter and the remaining time are written after the start, because starting the desire
    // sets both itself.
    f->m_pShotMeter->m_eShotMeterState = c.meter;
    f->m_tDesireDuration.SetSeconds(c.left);
    f->DesireWindupShot(kTick);
    if (!c.shoots) {
      EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_WINDUP_SHOT);
      // While charging, the carrier may go no faster than the running speed with the ball, so the
      // wind-up cannot be used to sprint.
      EXPECT_LE(f->m_fDesiredSpeed, static_cast<const FielderTweaks*>(f->m_pTweaks)->fRunningWBSpeed);
      continue;
    }
    EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_SHOOT);
    EXPECT_FLOAT_EQ(f->m_fDesireConfidence, 0.8f) << "the wind-up's confidence";
    // A super shot comes out just for SHOT_METER_STS_RELEASED. A stunned keeper or the last moment
    // gives a regular one.
    EXPECT_EQ(f->mActionShotVars.bIsShootToScore != 0, c.superShot);
    EXPECT_EQ(f->m_pShotMeter->m_eShotMeterState, SHOT_METER_INACTIVE) << "the wind-up's meter is left";
  }
  m_Goalies[1]->mGoalieActionState = GOALIEACTION_MOVE;
}

// ---- the wind-up of a pass ------------------------------------------------------------------------

TEST_F(PlayDesireTest, AWindupPassGoesAtOnceWhenHighOrSlowAndLastsItsLongestWindupAndAFifth) {
  cFielder* f = m_Fielders[0][1];
  cFielder* receiver = m_Fielders[0][2];
  // The duration is drawn at random around 2.2 s, by up to 0.3 s either way. Twenty draws check
  // that it keeps within 1.9 to 2.5 s, with 0.002 allowed for rounding.
  for (int draw = 0; draw < 20; ++draw) {
    Carry(f, V(-12.0f, 0.0f, 0.0f));
    ASSERT_TRUE(f->InitDesireWindupPass(receiver, false));
    EXPECT_GE(Seconds(f), 2.2f - 0.3f - 0.002f);
    EXPECT_LE(Seconds(f), 2.2f + 0.3f + 0.002f);
  }
  struct Case {
    const char* what;
    bool high;
    f32 speed;
    bool passes;
  };
  // A high pass goes even at speed 5, and a low one goes once the carrier has slowed to 2. A low
  // pass at 5 keeps winding up, so the speed limit is at least 2 and below 5.
  const Case cases[] = {
      {"low, running", false, 5.0f, false},
      {"high", true, 5.0f, true},
      {"slowed to 2", false, 2.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Carry(f, V(-12.0f, 0.0f, 0.0f));
    // The receiver and the height travel as the desire's two parameters. The cast gives the
    // variant a cPlayer pointer instead of a cFielder one.
    f->InitDesire(FIELDERDESIRE_WINDUP_PASS, 0.7f, 0.0f, FuzzyVariant(static_cast<cPlayer*>(receiver)),
                  FuzzyVariant(c.high));
    ASSERT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_WINDUP_PASS);
    // Set after the start and before the update, because the update reads the desired speed to
    // decide whether the carrier has become too slow.
    f->m_fDesiredSpeed = c.speed;
    f->DesireWindupPass(kTick);
    EXPECT_EQ(f->m_eFielderDesireState, c.passes ? FIELDERDESIRE_PASS : FIELDERDESIRE_WINDUP_PASS);
    if (c.passes) {
      // The pass takes its receiver and its height from the wind-up; nothing chooses a new target
      // at the release.
      EXPECT_EQ(f->mActionPassingVars.pPassTarget, receiver);
      EXPECT_EQ(f->mActionPassingVars.bVolleyPass != 0, c.high);
    }
  }
  // Without the ball it fails and clears its queue entry.
  f->ReleaseBall();
  // Queued again so that there is an entry for the refused start to clear.
  f->QueueDesire(FIELDERDESIRE_WINDUP_PASS, 1.0f, fvNotSet, fvNotSet);
  EXPECT_FALSE(f->InitDesireWindupPass(receiver, false));
  EXPECT_EQ(f->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_NEED_DESIRE);
}

// ---- the computer's super shot -----------------------------------------------------------------------

TEST_F(PlayDesireTest, TheComputersFirstSuperShotPressIsPerfectAtItsChanceElseEarlyByTheErrorDraw) {
  cFielder* f = m_Fielders[0][1];
  const f32 perfect = g_pGame->m_pGameTweaks->fShootToScorePerfectFirstButtonTime;
  Carry(f, V(-5.0f, 0.0f, 0.0f));
  // At chance 1 each draw must give the perfect time, so any deviation in the ten draws is an
  // error and not bad luck.
  Skills(0).Shoot_CaptainS2SFirstButtonChance = 1.0f;
  for (int draw = 0; draw < 10; ++draw) {
    f->InitDesireShoot(true, false);
    // For this desire fMisc holds the planned time of the first button press.
    EXPECT_FLOAT_EQ(f->m_DesireCommonVars.fMisc, perfect);
    EXPECT_TRUE(f->mActionShotVars.bIsShootToScore);
    EXPECT_GT(Seconds(f), 4e6f) << "as long as the timer runs";
  }
  Skills(0).Shoot_CaptainS2SFirstButtonChance = 0.0f;
  // Start beyond any possible time, so the first draw sets both ends.
  f32 low = 1e9f, high = -1e9f;
  for (int draw = 0; draw < 60; ++draw) {
    f->InitDesireShoot(true, false);
    low = std::min(low, f->m_DesireCommonVars.fMisc);
    high = std::max(high, f->m_DesireCommonVars.fMisc);
  }
  // The error is 0.3 * (draw - 1.75) with a draw from 0 to 1. That puts the press between 0.525 s
  // and 0.225 s before the perfect time, so a miss is early and not late.
  EXPECT_GE(low, perfect + 0.3f * (0.0f - 1.75f) - 1e-4f);
  EXPECT_LE(high, perfect + 0.3f * (1.0f - 1.75f) + 1e-4f);
  // The possible range is 0.3 s wide, so sixty draws should cover well over a third of it. A fixed
  // error would pass the two limits above but fail here.
  EXPECT_GT(high - low, 0.1f) << "spread over the draw";
  // A regular shot keeps its chip flag and is no super shot.
  f->InitDesireShoot(false, true);
  EXPECT_FALSE(f->mActionShotVars.bIsShootToScore);
  EXPECT_TRUE(f->mActionShotVars.bIsChipShot);
}

// ---- the one-timer ----------------------------------------------------------------------------------

TEST_F(PlayDesireTest, TheOneTimersBoundaryAnglesTakeTheLaterRow) {
  struct Case {
    u16 angle;
    int row;
  };
  // Angles are in 65536ths of a turn, and the rows cover quarters centred on 0x0000, 0xC000,
  // 0x8000 and 0x4000. An angle exactly between two quarters takes the higher row: 0x2000, at 45
  // degrees, gives row 3 while 0x1FFF still gives row 0.
  const Case cases[] = {{0x0000, 0}, {0x2000, 3}, {0x4000, 3}, {0x6000, 3}, {0x8000, 2},
                        {0xA000, 2}, {0xC000, 1}, {0xE000, 1}, {0xE001, 0}, {0x1FFF, 0}};
  for (const LooseBallContactAnimInfo* table : {gOneTimerIdleGroundContactAnims, gOneTimerIdleVolleyContactAnims,
                                                 gOneTimerLeadGroundContactAnims, gOneTimerLeadVolleyContactAnims}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << c.angle);
      // Compares addresses, so the answer must point into the table that was passed in and not
      // merely hold equal values.
      EXPECT_EQ(OneTimerContactRow(table, c.angle), &table[c.row]);
    }
  }
}

TEST_F(PlayDesireTest, AOneTimerStartsOnTimeOrLateUpToHalfAgainFasterAndEndsWhenTheBallLeavesItsCourse) {
  FakeBallWorld::Init(m_Ball);
  cFielder* f = m_Fielders[0][1];
  // Facing the other goal: the ahead row, its contact 7 keys into 30
  // standing, 9 on the run.
  const f32 leadIdle = 7.0f / 30.0f, leadRun = 9.0f / 30.0f;
  // How soon the ball rolls through the meeting point (standing: his feet,
  // on the run: one ahead), and the start the search finds then: in time,
  // late by less than a third of the lead (the clip at most half again as
  // fast), later.
  enum Start { kInTime, kLittleLate, kTooLate };
  struct Case {
    const char* what;
    bool fromRun;
    f32 in;
    Start start;
  };
  // Standing needs 0.233 s from the start of the clip to the contact. A ball due in 0.16 s makes
  // the start about 0.07 s past, just inside a third of the lead (0.078 s). At 0.06 s it is about
  // 0.17 s past, and the one-timer is refused.
  const Case cases[] = {
      {"standing, in time", false, 0.8f, kInTime},
      {"standing, a little late", false, 0.16f, kLittleLate},
      {"standing, too late", false, 0.06f, kTooLate},
      {"running, in time", true, 0.8f, kInTime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    // Gives the fielder a known earlier desire. A refused start must leave it in place, and a
    // successful one keeps its confidence of 0.5.
    f->InitDesire(FIELDERDESIRE_WAIT, 0.5f, 1.0f);
    f->CleanUpAction();
    f->StartRunning();
    Place(f, V(0.0f, 0.0f, 0.0f));
    f->m_aActualFacingDirection = 0;
    f->m_v3Velocity = V(c.fromRun ? 6.0f : 0.0f, 0.0f, 0.0f);
    RollThrough(V(c.fromRun ? 1.0f : 0.0f, 0.0f, 0.0f), c.in);
    // What the search answers, asked as the one-timer asks it.
    const LooseBallContactAnimInfo* row =
        OneTimerContactRow(c.fromRun ? gOneTimerLeadGroundContactAnims : gOneTimerIdleGroundContactAnims, 0);
    tzVector3 root, at;
    f32 startIn = 0.0f, arrival = 0.0f;
    // Asks the same search beforehand, so each row first proves that its timing really is early,
    // slightly late or too late. Without this a changed clip or ball speed could quietly turn one
    // case into another.
    const bool met = c.fromRun ? f->DoLooseBallContactFromRun(root, startIn, at, arrival, row)
                               : f->DoLooseBallContactFromIdle(root, startIn, at, arrival, 0, row);
    ASSERT_TRUE(met);
    const f32 lead = c.fromRun ? leadRun : leadIdle;
    switch (c.start) {
      case kInTime: ASSERT_GT(startIn, 0.0f); break;
      case kLittleLate: ASSERT_TRUE(startIn < 0.0f && startIn > -lead / 3.0f) << startIn; break;
      case kTooLate: ASSERT_LT(startIn, -lead / 3.0f); break;
    }
    const bool started = c.fromRun ? f->InitDesireOneTimerFromRun(0, V(0.0f, 0.0f, 0.0f), false, false)
                                   : f->InitDesireOneTimerFromIdle(false, false);
    EXPECT_EQ(started, c.start != kTooLate);
    if (c.start == kTooLate) {
      EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_WAIT) << "nothing started";
      continue;
    }
    ASSERT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_ONETIMER);
    EXPECT_FLOAT_EQ(f->m_fDesireConfidence, 0.5f);
    // 0 while waiting for the start of the clip, 1 once the clip is playing.
    EXPECT_EQ(f->m_eDesireSubState, 0);
    EXPECT_NEAR(Seconds(f), 3.0f, 0.002f);
    // The body must not collide with the ball, or the ball would bounce off the fielder before the
    // strike. A fielder without a body passes as well.
    EXPECT_EQ(f->m_pPhysicsCharacter != nullptr ? f->m_pPhysicsCharacter->m_CanCollideWithBall : 0, 0);
    // The ball's pass timer is set to the moment of contact, which is the search's arrival time
    // and not the start of the clip.
    EXPECT_NEAR(m_Ball->m_tPassTargetTimer.GetSeconds(), arrival, 0.002f);
    EXPECT_NEAR(f->m_DesireOneTimerVars.fOneTimerAnimTime, (c.fromRun ? 9.0f : 7.0f) / 30.0f, 1e-5f);
    EXPECT_NEAR(f->m_DesireOneTimerVars.v3DesiredPosition.x, root.x, 1e-5f);
    if (c.fromRun) {
      EXPECT_EQ(f->m_eActionState, ACTION_RUNNING);
      // The fielder stands at the origin, so the length of root is the distance he has to run.
      const f32 d = std::sqrt(root.x * root.x + root.y * root.y);
      // The run is paced to arrive one step before the clip is due, so the divisor is the start
      // time less one simulation step.
      EXPECT_NEAR(f->m_fDesiredSpeed, d / (startIn - g_fSimulationTick), 1e-3f) << "there in time";
    } else {
      EXPECT_EQ(f->m_eActionState, ACTION_WAIT);
    }
    if (!c.fromRun && startIn < 0.0f) {
      // Due already: the next update starts the clip, faster by the lead.
      f->DesireOneTimer(kTick);
      EXPECT_EQ(f->m_eDesireSubState, 1);
      // The clip has to reach its contact in less time than it was made for. Were the start 0.07 s
      // past, 0.233 s of clip would have 0.233 - 0.07 - 0.02 = 0.143 s left and play about 1.63
      // times as fast.
      EXPECT_NEAR(f->m_pCurrentAnimController->m_fPlaybackSpeedScale, leadIdle / (leadIdle + startIn - kTick), 1e-3f);
    }
  }
  // A ball off its course before the strike ends the desire; on it, not.
  for (const f32 offCourse : {0.0f, 0.3f}) {
    SCOPED_TRACE(offCourse);
    f->InitDesire(FIELDERDESIRE_WAIT, 0.5f, 1.0f);
    f->CleanUpAction();
    Place(f, V(0.0f, 0.0f, 0.0f));
    RollThrough(V(0.0f, 0.0f, 0.0f), 0.8f);
    ASSERT_TRUE(f->InitDesireOneTimerFromIdle(false, false));
    // Turned by offCourse radians (cosine 1 or about 0.955).
    m_Ball->m_v3Velocity = V(8.0f * std::cos(offCourse) + 6.0f * std::sin(offCourse),
                             8.0f * std::sin(offCourse) - 6.0f * std::cos(offCourse), 0.0f);
    f->DesireOneTimer(kTick);
    EXPECT_EQ(!TimeLeft(f), offCourse > 0.0f);
  }
}

TEST_F(PlayDesireTest, AOneTimerDueWithinItsLastStepRunsAtAFiniteSpeed) {
  // The start is due soon after the ball passes a spot just ahead: the run is
  // paced to no less than one step, never divided by no time or a negative one.
  FakeBallWorld::Init(m_Ball);
  cFielder* f = m_Fielders[0][1];
  // The contact comes 0.3 s into the running clip. A ball due in 0.32 s leaves about one step of
  // 0.02 s for the run, and one due in 0.36 s about three.
  for (const f32 in : {0.32f, 0.36f}) {
    SCOPED_TRACE(in);
    f->InitDesire(FIELDERDESIRE_WAIT, 0.5f, 1.0f);
    f->CleanUpAction();
    Place(f, V(0.0f, 0.0f, 0.0f));
    f->m_aActualFacingDirection = 0;
    f->m_v3Velocity = V(6.0f, 0.0f, 0.0f);
    // Set around this one call and cleared right after it, so the start is planned as for a
    // fielder already updated in this step.
    f->m_bHasBeenUpdated = true;
    RollThrough(V(0.5f, 0.0f, 0.0f), in);
    const bool started = f->InitDesireOneTimerFromRun(0, V(0.0f, 0.0f, 0.0f), false, false);
    f->m_bHasBeenUpdated = false;
    ASSERT_TRUE(started);
    const DesireOneTimerVars& v = f->m_DesireOneTimerVars;
    EXPECT_EQ(f->m_eDesireSubState, 0) << "a run's start is never past";
    const f32 dx = v.v3DesiredPosition.x, dy = v.v3DesiredPosition.y;
    // The same floor as in the code under test: the time to run counts as at least one step. A
    // planned time of 0 or below would otherwise give an infinite or backward speed.
    const f32 time = v.fDesiredTime > g_fSimulationTick ? v.fDesiredTime : g_fSimulationTick;
    EXPECT_TRUE(std::isfinite(f->m_fDesiredSpeed));
    EXPECT_GT(f->m_fDesiredSpeed, 0.0f);
    EXPECT_NEAR(f->m_fDesiredSpeed, std::sqrt(dx * dx + dy * dy) / time, 1e-2f);
    // The start sets the real speed along with the desired one, since so short a run leaves no
    // time to speed up.
    EXPECT_NEAR(f->m_fActualSpeed, f->m_fDesiredSpeed, 1e-4f);
  }
}

// ---- support, the runs, marking ----------------------------------------------------------------------

TEST_F(PlayDesireTest, SupportOnATablePointUsesThatRowAloneAndAimsSevenTenthsAtIt) {
  struct Case {
    tzVector3 ball;
    bool defensive;
    tzVector3 support;
  };
  // Ball and support point are in pitch units. In defence the support stands 0.6 behind the ball,
  // so x 2 gives 1.4, and in attack 0.6 ahead, 2.6. At the defensive end, x 0, it stands at 0.6
  // instead. Turning the sign of y mirrors the point.
  const Case cases[] = {
      {V(0.0f, 1.0f, 0.0f), true, V(0.6f, 0.45f, 0.0f)},   {V(4.0f, -1.0f, 0.0f), true, V(3.4f, -0.45f, 0.0f)},
      {V(2.0f, 1.0f, 0.0f), true, V(1.4f, 0.4f, 0.0f)},    {V(2.0f, 1.0f, 0.0f), false, V(2.6f, 0.4f, 0.0f)},
      {V(2.0f, -1.0f, 0.0f), false, V(2.6f, -0.4f, 0.0f)},
  };
  for (const Case& c : cases) {
    const tzVector3 s = SupportBallPoint(c.ball, c.defensive);
    EXPECT_NEAR(s.x, c.support.x, 1e-5f);
    EXPECT_NEAR(s.y, c.support.y, 1e-5f);
  }
  // Between two rows the nearer weighs more.
  const tzVector3 between = SupportBallPoint(V(1.0f, 1.0f, 0.0f), true);
  EXPECT_GT(between.x, 0.4f);
  EXPECT_LT(between.x, 1.6f);
  // The world and pitch frames of both sides.
  for (int side = 0; side < 2; ++side) {
    const tzVector3 w = V(7.0f, -3.0f, 0.0f);
    // Going to the pitch frame and back must give the same place for both sides, or support points
    // would land at the wrong end for one of them.
    const tzVector3 back = WorldFromPitch(PitchFromWorld(w, side), side);
    EXPECT_NEAR(back.x, w.x, 1e-4f);
    EXPECT_NEAR(back.y, w.y, 1e-4f);
  }
  // Pitch x runs from 0 at a side's own end to 4 at the other, so one world place reads high for
  // side 0 and low for side 1.
  EXPECT_GT(PitchFromWorld(V(15.0f, 0.0f, 0.0f), 0).x, 3.0f) << "near the other end for side 0";
  EXPECT_LT(PitchFromWorld(V(15.0f, 0.0f, 0.0f), 1).x, 1.0f) << "near its own end for side 1";

  // The target: 0.7 of the support point, 0.3 of the fielder's place (no
  // formation: its own).
  cFielder* f = m_Fielders[0][1];
  Place(f, V(-4.0f, -2.0f, 0.0f));
  // Puts the ball exactly on a table row, so the support point is known to be (1.4, 0.4) and the
  // target can be worked out by hand.
  const tzVector3 ball = WorldFromPitch(V(2.0f, 1.0f, 0.0f), 0);
  PlaceBall(V(ball.x, ball.y, BALL_RADIUS));
  f->InitDesire(FIELDERDESIRE_SUPPORT_BALL_DEFENSIVE, 0.5f, 1.0f);
  f->DesireSupportBall(kTick, true);
  const tzVector3 s = WorldFromPitch(V(1.4f, 0.4f, 0.0f), 0);
  // The fielder's own place, (-4, -2), supplies the 0.3 share, so he is drawn toward the support
  // point without giving up his position.
  EXPECT_NEAR(f->m_v3DesiredPosition.x, 0.7f * s.x + 0.3f * -4.0f, 0.01f);
  EXPECT_NEAR(f->m_v3DesiredPosition.y, 0.7f * s.y + 0.3f * -2.0f, 0.01f);
}

TEST_F(PlayDesireTest, TheRunsUpAndDownTheFieldGoByTheirPitchPlaceAndArriveWithinTheirSquares) {
  cFielder* f = m_Fielders[0][1];
  // pitchX is the fielder's place between his own end (0) and the other (4), and length is how far
  // ahead of him the target is set.
  struct Case {
    const char* what;
    bool up;
    f32 pitchX;
    bool keeperHolds;
    f32 length;
    bool arrived;
  };
  // The upfield lengths fit 4.5 less the pitch place, held to 1 to 4: 3.4 gives 1.1, and 0.2 would
  // give 4.3 but is held at 4. The downfield ones fit the place plus 0.5. A run of 1.1 counts as
  // arrived going down but not going up, so the two limits differ.
  const Case cases[] = {
      {"up, deep", true, 0.2f, false, 4.0f, false},     {"up, far up", true, 3.8f, false, 1.0f, true},
      {"down, deep", false, 0.5f, false, 1.0f, true},   {"down, far up", false, 3.5f, false, 4.0f, false},
      {"down, keeper holds", false, 0.5f, true, 2.0f, false},
      {"up, 1.1 short", true, 3.4f, false, 1.1f, false}, {"down, 1.1 short", false, 0.6f, false, 1.1f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    PlaceBall(V(10.0f, 10.0f, BALL_RADIUS));
    // With the ball in the other keeper's hands, the run down from the same place grows from 1 to
    // 2 and no longer counts as arrived.
    if (c.keeperHolds) m_Goalies[1]->PickupBall(m_Ball);
    Place(f, V(0.0f, 0.0f, 0.0f));
    f->InitDesire(c.up ? FIELDERDESIRE_RUN_UPFIELD : FIELDERDESIRE_RUN_DOWNFIELD, 0.5f, 1.0f);
    // Cleared first, so a true value afterwards can come only from this update.
    f->m_DesireCommonVars.bInPosition = false;
    // Written by hand while the fielder stands at the world's origin. The length then depends on
    // this value alone, and the desired position shows it directly.
    f->m_v3AIPosition.x = c.pitchX;
    if (c.up)
      f->DesireRunUpField(kTick);
    else
      f->DesireRunDownField(kTick);
    // Side 0 attacks toward positive x, so upfield is positive and downfield negative.
    EXPECT_NEAR(f->m_v3DesiredPosition.x, c.up ? c.length : -c.length, 1e-3f);
    EXPECT_EQ(f->m_DesireCommonVars.bInPosition != 0, c.arrived);
  }
  if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
}

TEST_F(PlayDesireTest, AMarkStandingOnTheBallIsTackledOnlyWithASlideChanceAndTheGuardLineStaysMarkToNet) {
  cFielder* f = m_Fielders[0][1];
  cFielder* mark = m_Fielders[1][1];
  f->m_pMark = mark;
  for (const f32 chance : {0.0f, 0.4f}) {
    SCOPED_TRACE(chance);
    Skills(0).Def_SlideAttackChance = chance;
    Carry(mark, V(-6.0f, 4.0f, 0.0f));
    // Just over the 2.5 s for which a carrier may stand still before he is tackled. The lower
    // check uses 2.4 s for the other side of the limit.
    mark->m_tInactivityTimer.SetSeconds(2.6f);
    f->InitDesire(FIELDERDESIRE_MARK, 0.5f, 1.0f);
    f->DesireMark(kTick);
    // With a rating of 0 the marker must keep marking even though the carrier stands still. With
    // 0.4 the mark turns into a slide at that same opponent.
    EXPECT_EQ(f->m_eFielderDesireState, chance > 0.0f ? FIELDERDESIRE_SLIDE_ATTACK : FIELDERDESIRE_MARK);
    if (chance > 0.0f) {
      EXPECT_EQ(f->m_DesireSlideAttackVars.m_pSlideAttackTarget, mark);
    }
  }
  // Standing for no longer than 2.5 s brings none.
  Skills(0).Def_SlideAttackChance = 0.4f;
  mark->m_tInactivityTimer.SetSeconds(2.4f);
  f->InitDesire(FIELDERDESIRE_MARK, 0.5f, 1.0f);
  f->DesireMark(kTick);
  EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_MARK);

  // Another opponent carries the ball off the line: whatever the marking
  // skill, with the net-pass balance (0, 0) the guard point lies on the line
  // from the mark to the own net (full skill: the mark point alone, 2.5 out).
  mark->ReleaseBall();
  Carry(m_Fielders[1][2], V(-2.0f, -8.0f, 0.0f));
  Place(mark, V(-8.0f, 5.0f, 0.0f));
  mark->m_v3Velocity = V(0.0f, 0.0f, 0.0f);
  Skills(0).Def_Marking = 1.0f;
  f->InitDesire(FIELDERDESIRE_MARK, 0.5f, 1.0f);
  f->DesireMark(kTick);
  const tzVector3 net = m_Teams[0].m_pNet->m_v3NetLocation;
  // The unit vector from the mark at (-8, 5) toward the own net, of which 2.5 is taken. For a net
  // at (-20, 0) it would be (-12, -5) / 13, which puts the marker at about (-10.31, 4.04).
  const f32 gx = net.x - -8.0f, gy = net.y - 5.0f, gl = std::sqrt(gx * gx + gy * gy);
  EXPECT_NEAR(f->m_v3DesiredPosition.x, -8.0f + 2.5f * gx / gl, 0.01f);
  EXPECT_NEAR(f->m_v3DesiredPosition.y, 5.0f + 2.5f * gy / gl, 0.01f);
  // The pointer was set by hand, so it is also cleared by hand before the players are taken down.
  f->m_pMark = nullptr;
}

// ---- the intercept, the slide's aim, the nudge, after the whistle -----------------------------------------

TEST_F(PlayDesireTest, TheInterceptAsksForALooseBallActionAtOnceThenEveryFourTenths) {
  cFielder* f = m_Fielders[0][1];
  PlaceBall(V(0.0f, 0.0f, BALL_RADIUS));
  f->InitDesire(FIELDERDESIRE_INTERCEPT_BALL, 0.5f, 5.0f);
  // Zero means the question is due. The first update can then look for an action without waiting.
  EXPECT_EQ(f->m_DesireCommonVars.tMiscTimer.m_uPackedTime, 0u) << "asks at once";
  f->DesireInterceptBall(kTick);
  EXPECT_NEAR(f->m_DesireCommonVars.tMiscTimer.GetSeconds(), 0.4f, 0.002f) << "no action: again in 0.4 s";
  EXPECT_NE(f->m_eActionState, ACTION_NEED_ACTION) << "it steers at the ball";
  // An action was started: it asks no more.
  f->m_DesireCommonVars.tMiscTimer.SetSeconds(99999.9f);
  f->DesireInterceptBall(kTick);
  EXPECT_GT(f->m_DesireCommonVars.tMiscTimer.GetSeconds(), 99999.0f);
}

TEST_F(PlayDesireTest, ASlideAtABallItsReceiverReachesFirstAimsAtTheMeetingPointAtTimeZero) {
  cFielder* f = m_Fielders[1][1];
  cFielder* receiver = m_Fielders[0][2];
  // The tackler is 6 to the side of the ball and the receiver 5 ahead of it on its line, so the
  // ball rolls toward the receiver and away from the tackler.
  Place(f, V(0.0f, 6.0f, 0.0f));
  Place(receiver, V(5.0f, 0.0f, 0.0f));
  PlaceBall(V(0.0f, 0.0f, BALL_RADIUS));
  m_Ball->m_v3Velocity = V(4.0f, 0.0f, 0.0f);
  // No pass: at the ball, with the time to reach it.
  tzVector3 at, velocity;
  // Gives back the time and fills in the point to aim at and that point's velocity.
  const f32 t = f->DoFindBestSlideAttackTarget(at, velocity);
  const GameTweaks& game = *g_pGame->m_pGameTweaks;
  EXPECT_GT(t, 0.0f);
  // This sum is the time given when no meeting is found, so a different value shows that one was
  // really worked out.
  EXPECT_NE(t, game.fSlideAttackTimeToSlide + game.fSlideAttackTimeToDecelrate) << "a meeting was found";
  EXPECT_FLOAT_EQ(at.x, 0.0f);
  EXPECT_FLOAT_EQ(velocity.x, 4.0f);
  // A pass met 3 out: the ball is there before the tackler.
  m_Ball->m_pPassTarget = receiver;
  // The ball needs 3 / 4 = 0.75 s to this point, while the tackler has about 6.7 to cover. He aims
  // at the place itself, with a time of 0 and a velocity of 0, because the point does not move.
  m_Ball->m_v3PassIntercept = V(3.0f, 0.0f, BALL_RADIUS);
  EXPECT_FLOAT_EQ(f->DoFindBestSlideAttackTarget(at, velocity), 0.0f);
  EXPECT_FLOAT_EQ(at.x, 3.0f);
  EXPECT_FLOAT_EQ(velocity.x, 0.0f);
  // Met far off, the ball low: at the ball again.
  m_Ball->m_v3PassIntercept = V(60.0f, 0.0f, BALL_RADIUS);
  EXPECT_GT(f->DoFindBestSlideAttackTarget(at, velocity), 0.0f);
  EXPECT_FLOAT_EQ(at.x, 0.0f);
  // Takes back the target written by hand, so the ball does not go into the teardown still marked
  // as passed.
  m_Ball->m_pPassTarget = nullptr;
}

TEST_F(PlayDesireTest, TheUsersLooseBallNudgeTurnsAtMostSixtySevenAndAHalfDegrees) {
  cFielder* f = m_Fielders[0][1];
  struct Case {
    f32 degrees, distance;
    bool turns;
  };
  // 60 degrees turns to both sides and 80 does not, on either side of the limit of 67.5. At 30
  // degrees the angle would be fine, but a ball 2.5 away is out of range, where 1.5 is within it.
  const Case cases[] = {{60.0f, 1.5f, true}, {-60.0f, 1.5f, true}, {80.0f, 1.5f, false}, {30.0f, 2.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    Place(f, V(0.0f, 0.0f, 0.0f));
    f->m_fActualSpeed = 5.0f;
    // Both directions start along positive x, so what is read afterwards is exactly the turn that
    // was made.
    f->m_aDesiredFacingDirection = f->m_aDesiredMovementDirection = 0;
    const f32 a = c.degrees * 3.14159265f / 180.0f;
    PlaceBall(V(c.distance * std::cos(a), c.distance * std::sin(a), BALL_RADIUS));
    f->DoPositioningInterceptBall();
    // Read as signed, so a turn to the right comes out negative: -60 degrees is -10922 and not
    // 54614.
    const s32 facing = static_cast<s16>(f->m_aDesiredFacingDirection);
    if (c.turns) {
      // 60 degrees is 60 / 360 * 65536 = 10922 units. The tolerance of 16 units is less than a
      // tenth of a degree.
      EXPECT_NEAR(facing, static_cast<s32>(c.degrees / 360.0f * 65536.0f), 16);
      EXPECT_EQ(f->m_aDesiredMovementDirection, f->m_aDesiredFacingDirection);
    } else {
      EXPECT_EQ(facing, 0);
    }
  }
}

TEST_F(PlayDesireTest, ThePostWhistleActionStartsAfterTwoSecondsOrAtOnceWithoutAnActionAndEndsBackInPlay) {
  cFielder* f = m_Fielders[0][1];
  g_pGame->m_eGameState = GS_POST_GOAL;
  Carry(f, V(-3.0f, 0.0f, 0.0f));
  // Set after the pickup, so the ball let go below can be seen to roll on with the carrier's own
  // velocity.
  f->m_v3Velocity = V(2.0f, 1.0f, 0.0f);
  f->InitDesire(FIELDERDESIRE_POST_WHISTLE, 0.5f, 10.0f);
  EXPECT_EQ(m_Ball->GetOwner(), nullptr) << "the ball let go";
  EXPECT_FLOAT_EQ(m_Ball->m_v3Velocity.x, 2.0f);
  EXPECT_FLOAT_EQ(m_Ball->m_v3Velocity.y, 1.0f);
  EXPECT_NEAR(f->m_DesireCommonVars.tMiscTimer.GetSeconds(), 2.0f, 0.002f);
  f->StartRunning();
  f->DesirePostWhistle(kTick);
  EXPECT_EQ(f->m_eActionState, ACTION_RUNNING) << "running: it waits";
  // Ends the 2 s delay at once instead of running a hundred updates of 0.02 s.
  f->m_DesireCommonVars.tMiscTimer.m_uPackedTime = 0;
  f->DesirePostWhistle(kTick);
  EXPECT_EQ(f->m_eActionState, ACTION_POST_WHISTLE) << "after the delay";
  // Without an action: at once.
  f->InitDesire(FIELDERDESIRE_POST_WHISTLE, 0.5f, 10.0f);
  // Must follow the start of the desire. The delay is then still running, and the missing action
  // alone makes the post-whistle action begin.
  f->CleanUpAction();
  f->DesirePostWhistle(kTick);
  EXPECT_EQ(f->m_eActionState, ACTION_POST_WHISTLE);
  // Starting the action does not end the desire; it lasts until play resumes.
  EXPECT_TRUE(TimeLeft(f));
  g_pGame->m_eGameState = GS_GAMEPLAY;
  f->DesirePostWhistle(kTick);
  EXPECT_FALSE(TimeLeft(f)) << "back in play";
}

}  // namespace playdesiretest
