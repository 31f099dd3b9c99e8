// The field player's shots and first-time strikes: the launch through the
// ball's drag, the keeper's curve and instructions, the aim and its error,
// the release of the kick, the one-timers, the free ball's strikes, the
// clearance and the ball knocked off its carrier.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/global/src/math/polar.h"
#include "engine/global/src/math/scalar.h"
#include "global/src/ai/field.h"
#include "global/src/ai/goaliesave.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/ai/charactertemplates.h"
#include "tests/global/ai/goalie_fixture.h"
#include "tests/global/ai/match_test.h"

namespace matchcoretest {

// Exercises the shooting side of a field player by setting up a ball, a shot meter and a keeper,
// calling one fielder method, and then reading back the ball's velocity, the keeper's orders and
// the raised events. The tests start either from a carried ball, through Carry, or from a loose
// one, through FreeBall; both first take the ball from its current owner, so cases can follow each
// other in a loop. Net size, tweaks, debug switches and the updating team are globals shared by
// the tests, so whatever a test changes there must be put back or set again. The last test uses
// another fixture and checks the contact and release keys against a disc character's real clips.
class ShootingTest : public MatchTest {
protected:
  // The base setup has to come first, because the game, the players and the ball used below come
  // from it. The net's three sizes are static, so they are saved before being overwritten with a
  // fixed 3.2 by 1.8 mouth that the expected aim points are computed from.
  void SetUp() override {
    MatchTest::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    m_SavedNet[0] = cNet::m_fNetWidth;
    m_SavedNet[1] = cNet::m_fNetHeight;
    m_SavedNet[2] = cNet::m_fNetPostRadius;
    cNet::m_fNetWidth = 3.2f;
    cNet::m_fNetHeight = 1.8f;
    cNet::m_fNetPostRadius = 0.05f;
    m_Shooter = m_Fielders[0][1];
    m_Keeper = m_Goalies[1];
    FakeBallWorld::Init(m_Ball);
    // A clearance's speeds (the tuning file's are the disc's).
    GameTweaks& gt = *g_pGame->m_pGameTweaks;
    gt.fClearBallGroundMinSpeed = 8.0f;
    gt.fClearBallGroundMaxSpeed = 16.0f;
    gt.fClearBallMinZSpeed = 2.0f;
    gt.fClearBallMaxZSpeed = 6.0f;
  }
  // Restores the static net sizes, which would otherwise carry over into later tests. The debug
  // switches exist only in builds without TZ_RELEASE, hence the guard, and clearing them here also
  // covers a test that left one on.
  void TearDown() override {
    cNet::m_fNetWidth = m_SavedNet[0];
    cNet::m_fNetHeight = m_SavedNet[1];
    cNet::m_fNetPostRadius = m_SavedNet[2];
#if !TZ_RELEASE
    g_bSaveEverything = g_bSaveNothing = g_bShootMiddle = gbDebugShooting = false;
#endif
    MatchTest::TearDown();
  }
  // The shooter holds the ball where it stands, facing that way.
  void Carry(cFielder* f, const tzVector3& at, u16 facing = 0) {
    Place(f, at);
    f->m_aActualFacingDirection = facing;
    // Whoever holds the ball gives it up before it is moved. In a looped test that is often the
    // same shooter from the case before.
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    m_Ball->SetPosition(V(at.x, at.y, BALL_RADIUS));
    PlaceBall(V(at.x, at.y, BALL_RADIUS));
    m_Ball->ClearPassTarget();
    m_Ball->ClearShotInProgress();
    // A shot leaves the shooter with a running no-pickup timer, so it is zeroed, and the old
    // action is cleaned up, before PickupBall. Without this a second case in the same test could
    // start with the shooter not holding the ball.
    f->m_tNoPickupTimer.m_uPackedTime = 0;
    f->CleanUpAction();
    f->PickupBall(m_Ball);
  }
  // The ball free at a point with a velocity, last touched by the player.
  void FreeBall(const tzVector3& at, const tzVector3& v, cPlayer* lastOwner) {
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    if (lastOwner != nullptr) {
      // Taking and at once dropping ownership leaves the ball free but with this player on record
      // as its last owner.
      m_Ball->SetOwner(lastOwner);
      m_Ball->ClearOwner();
    }
    m_Ball->ClearPassTarget();
    m_Ball->ClearShotInProgress();
    m_Ball->SetPosition(at);
    PlaceBall(at);
    m_Ball->SetVelocity(v, SPINTYPE_NONE, nullptr);
    // A damaging ball can be neither passed nor shot by a player reaching for it, so a flag left
    // from an earlier perfect shot would spoil the free ball cases.
    m_Ball->mbCanDamage = false;
  }
  static tzVector3 Target() { return FIELD_GOAL_LINE_X > 0 ? V(FIELD_GOAL_LINE_X, 0, 0) : V(0, 0, 0); }
  // The gap that aim points keep from a post and from the bar: the post's radius plus the tuned
  // offset.
  f32 Margin() const { return cNet::m_fNetPostRadius + g_pGame->m_pGameTweaks->fShotPostOffset; }
  // Largest sideways aim from the middle of the mouth. With the fixture's net this is 1.6 - 0.05 =
  // 1.55, less the tuned post offset.
  f32 HalfWidth() const { return 0.5f * cNet::m_fNetWidth - Margin(); }
  // The net the given side attacks, not the one it defends. For side 0 it lies along +x.
  const tzVector3& NetOf(int side) const { return m_Teams[side].GetOtherNet()->m_v3NetLocation; }
  static f32 Length(const tzVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

  cFielder* m_Shooter = nullptr;
  Goalie* m_Keeper = nullptr;
  // Holds width, height and post radius, in that order; SetUp and TearDown must agree on it.
  f32 m_SavedNet[3] = {};
};

// ---- the launch ------------------------------------------------------------------------------

TEST_F(ShootingTest, TheLaunchReachesItsTargetAtItsTimeUnderTheExactDragAndInThePhysicsWorld) {
  const f32 k = g_BallAirResistance * gfAirResist;
  const f32 g = gfGravity * m_Ball->m_pPhysicsBall->m_Gravity;
  // The closed form below divides by k, so a drag of zero has to stop the test here. The case
  // without drag has its own test.
  ASSERT_GT(k, 0.0f);
  const tzVector3 start = V(-6.0f, 2.0f, 0.4f);
  const tzVector3 target = V(5.0f, -3.0f, 1.4f);
  for (f32 t : {0.3f, 0.5f, 0.8f, 1.1f, 1.5f}) {
    SCOPED_TRACE(t);
    m_Ball->SetPosition(start);
    const tzVector3 v = m_Ball->SolveLaunchVelocity(target, t);
    // Linear drag k and constant g: x(t) = x0 + v0 (1 - e^-kt) / k, and z
    // drifts toward the terminal speed g / k.
    const f32 q = (1.0f - std::exp(-k * t)) / k;
    // q is the distance covered per unit of launch speed, and it approaches t as the drag goes to
    // zero. Vertically, g is a signed acceleration, so g / k is the speed the fall settles at, and
    // only the difference from it decays.
    EXPECT_NEAR(start.x + v.x * q, target.x, 1e-3f);
    EXPECT_NEAR(start.y + v.y * q, target.y, 1e-3f);
    EXPECT_NEAR(start.z + (v.z - g / k) * q + g / k * t, target.z, 1e-3f);

    // The body flown through the world's steps for that long.
    m_Ball->SetVelocity(v, SPINTYPE_NONE, nullptr);
    const f32 step = FixedUpdateClock::GetPhysicsUpdateTick();
    // Rounded rather than cut off, since a quotient a hair under a whole number would otherwise
    // lose one step of flight.
    const int steps = static_cast<int>(std::lround(t / step));
    for (int i = 0; i < steps; ++i) PhysicsUpdate(g_PhysicsWorld, step);
    tzVector3 at;
    m_Ball->m_pPhysicsBall->GetPosition(at);
    // The world advances in finite steps while the solver uses the exact curve, so the flown body
    // is only asked to come within one ball radius of the target.
    EXPECT_LT(Length(V(at.x - target.x, at.y - target.y, at.z - target.z)), BALL_RADIUS);
  }
}

TEST_F(ShootingTest, ALaunchWithoutFlightTimeOrDragStaysFinite) {
  m_Ball->SetPosition(V(1.0f, 1.0f, 0.5f));
  const f32 step = FixedUpdateClock::GetPhysicsUpdateTick();
  // The launch for exactly one physics step is the reference that each unusable flight time below
  // must reproduce.
  const tzVector3 oneStep = m_Ball->SolveLaunchVelocity(V(2.0f, 1.0f, 0.5f), step);
  // No time, a negative, an infinite or a missing one: one step.
  for (f32 t : {0.0f, -1.0f, 0.001f, INFINITY, NAN}) {
    SCOPED_TRACE(t);
    // Infinity is not below a minimum, and NaN fails every ordered comparison, so a simple floor
    // on the time would let both through. They are listed beside zero and the negative time for
    // that reason.
    const tzVector3 v = m_Ball->SolveLaunchVelocity(V(2.0f, 1.0f, 0.5f), t);
    EXPECT_FLOAT_EQ(v.x, oneStep.x);
    EXPECT_FLOAT_EQ(v.z, oneStep.z);
  }
  // A ball on its target.
  const tzVector3 still = m_Ball->SolveLaunchVelocity(V(1.0f, 1.0f, 0.5f), 0.0f);
  // Both the distance and the time are zero here, which would be 0 / 0 if the time were used as
  // given.
  EXPECT_TRUE(std::isfinite(still.x) && std::isfinite(still.y) && std::isfinite(still.z));
  // No drag: the parabola d/t - g t / 2.
  const f32 saved = gfAirResist;
  // The drag factor is a global, so it is zero only around the one call and is restored before the
  // results are checked.
  gfAirResist = 0.0f;
  const f32 g = gfGravity * m_Ball->m_pPhysicsBall->m_Gravity;
  const tzVector3 v = m_Ball->SolveLaunchVelocity(V(5.0f, -1.0f, 1.5f), 0.8f);
  gfAirResist = saved;
  // The ball still stands at (1, 1, 0.5), so the offsets to the target are 4, -2 and 1. Over 0.8 s
  // that gives 5 along x and -2.5 along y, while z also gets back half of what gravity takes
  // during the flight.
  EXPECT_FLOAT_EQ(v.x, 4.0f / 0.8f);
  EXPECT_FLOAT_EQ(v.y, -2.0f / 0.8f);
  EXPECT_FLOAT_EQ(v.z, 1.0f / 0.8f - 0.5f * g * 0.8f);
}

// ---- the keeper's decision ---------------------------------------------------------------------

TEST_F(ShootingTest, TheKeeperMissCurveRunsThroughItsBreakpoints) {
  SkillTweaks& st = g_sSkillTweaks[0];
  st.fShotValue1 = 0.25f, st.fShotValue2 = 0.5f, st.fShotValue3 = 0.75f;
  st.fShotChance0 = 2.0f, st.fShotChance1 = 8.0f, st.fShotChance2 = 20.0f, st.fShotChance3 = 35.0f,
  st.fShotChance4 = 55.0f;
  // The curve is expected to come from the side being updated, so that global is pointed at side 0
  // for the lookups and cleared again at the end.
  g_pCurrentlyUpdatingTeam = &m_Teams[0];
  // Between breakpoints the chance is linear. For 0.125, halfway to 0.25, it is 2 + 0.5 * (8 - 2)
  // = 5; for 0.6 it is 20 + (0.1 / 0.25) * (35 - 20) = 26. Inputs outside 0 to 1 take the end
  // values, as 1.5 and -1 show.
  const struct {
    f32 x, chance;
  } cases[] = {{0.0f, 2.0f},   {0.125f, 5.0f}, {0.25f, 8.0f}, {0.5f, 20.0f}, {0.6f, 26.0f},
               {0.75f, 35.0f}, {1.0f, 55.0f},  {1.5f, 55.0f}, {-1.0f, 2.0f}};
  for (const auto& c : cases) EXPECT_NEAR(m_Shooter->GetShotProbability(c.x, m_Keeper), c.chance, 1e-4f) << c.x;
  // The other side's curve is its own.
  g_sSkillTweaks[1].fShotChance4 = 99.0f;
  // The keeper argument is null here and the value is still side 0's 55, so this lookup does not
  // depend on having a keeper.
  EXPECT_NEAR(m_Shooter->GetShotProbability(1.0f, nullptr), 55.0f, 1e-4f);
  g_pCurrentlyUpdatingTeam = nullptr;
}

#if !TZ_RELEASE
TEST_F(ShootingTest, SaveEverythingNeverMissesAndClearsSaveNothingWhichAloneAlwaysMisses) {
  g_pCurrentlyUpdatingTeam = &m_Teams[0];
  SkillTweaks& st = g_sSkillTweaks[0];
  // Five equal chances flatten the curve, so the outcome no longer depends on the score of the
  // shot.
  st.fShotChance0 = st.fShotChance1 = st.fShotChance2 = st.fShotChance3 = st.fShotChance4 = 50.0f;
  Carry(m_Shooter, V(10.0f, 0.0f, 0.0f));
  tzVector3 v, target;
  for (int shot = 0; shot < 30; ++shot) {
    // Both switches are set anew in each round because the shot itself clears g_bSaveNothing when
    // g_bSaveEverything is on.
    g_bSaveEverything = true;
    g_bSaveNothing = true;
    m_Shooter->CalcRegularShot(v, target);
    EXPECT_FALSE(m_Keeper->mbShouldMiss);
    EXPECT_FALSE(g_bSaveNothing);
    g_bSaveEverything = false;
    g_bSaveNothing = true;
    m_Shooter->CalcRegularShot(v, target);
    EXPECT_TRUE(m_Keeper->mbShouldMiss);
  }
  // Between them the curve decides: some of each.
  g_bSaveNothing = false;
  int misses = 0;
  for (int shot = 0; shot < 40; ++shot) {
    m_Shooter->CalcRegularShot(v, target);
    misses += m_Keeper->mbShouldMiss ? 1 : 0;
  }
  // With a chance of 50 in a hundred, 40 shots give about 20 misses with a deviation near 3.2. The
  // accepted 6 to 34 lie more than four deviations out, so a chance failure is very unlikely.
  EXPECT_GT(misses, 5);
  EXPECT_LT(misses, 35);
  g_pCurrentlyUpdatingTeam = nullptr;
}
#endif

TEST_F(ShootingTest, TheKeeperMayCatchAChipOrATiredlessSlowShot) {
  // The keeper's tweaks, or the defaults without them.
  const GoalieTweaks* kt = static_cast<const GoalieTweaks*>(m_Keeper->m_pTweaks);
  // The fallbacks 60 and 0.5 have to match what the shooting code uses for a keeper without
  // tweaks, or the edge cases below test the wrong values.
  const f32 threshold = kt != nullptr ? kt->fFatigueCatchThreshold : 60.0f;
  const f32 slow = kt != nullptr ? kt->fCatchSaveMaxSpeed : 0.5f;
  // The cases sit on the edges of both conditions. Energy equal to the threshold still allows a
  // catch, but speed equal to the limit does not, and both conditions must hold. A chip allows the
  // catch even at zero energy and full speed.
  const struct {
    bool chip;
    f32 energy, speed;
    u32 saves;
  } cases[] = {
      {true, 0.0f, 1.0f, GOALIESAVE_ANY},
      {false, threshold, slow - 0.01f, GOALIESAVE_ANY},
      {false, threshold + 10.0f, 0.0f, GOALIESAVE_ANY},
      {false, threshold, slow, GOALIESAVE_ANY_NO_CATCH},
      {false, threshold - 0.1f, 0.0f, GOALIESAVE_ANY_NO_CATCH},
  };
  Carry(m_Shooter, V(8.0f, 2.0f, 0.0f));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chip << " " << c.energy << " " << c.speed);
    m_Shooter->mActionShotVars.bIsChipShot = c.chip;
    m_Keeper->mFatigue.mfEnergyLevel = c.energy;
    m_Shooter->m_pShotMeter->m_fSpeedValue = c.speed;
    tzVector3 v, target;
    m_Shooter->CalcRegularShot(v, target);
    EXPECT_EQ(m_Keeper->muSaveType, c.saves);
  }
}

// ---- the aim -----------------------------------------------------------------------------------

TEST_F(ShootingTest, TheStickAimsAtAPostAndATinyAimCountsAsNone) {
  const tzVector3 N = NetOf(0);
  // The keeper well off toward the P2 side: without aim the shot goes to P1.
  Place(m_Keeper, V(N.x - 1.0f, 3.0f, 0.0f));
  Carry(m_Shooter, V(N.x - 10.0f, 0.0f, 0.0f));
  // P1 is the post at -y and P2 the one at +y. An aim of 0.01 ends at -HalfWidth() just like 0
  // does; were its sign obeyed, it would go to the + side.
  const struct {
    f32 aim, y;
  } cases[] = {{1.0f, N.y + HalfWidth()}, {-1.0f, N.y - HalfWidth()}, {0.01f, N.y - HalfWidth()},
               {-0.01f, N.y - HalfWidth()}, {0.0f, N.y - HalfWidth()}};
  for (const auto& c : cases) {
    // Repeated because the choice of a target can involve a random draw; with the keeper this far
    // to one side, the answer must be the same on each try.
    for (int shot = 0; shot < 5; ++shot) {
      m_Shooter->m_pShotMeter->mfSShotAimValue = c.aim;
      tzVector3 target;
      f32 speed = 0.0f;
      m_Shooter->DoFindBestShotTarget(target, speed, false);
      EXPECT_FLOAT_EQ(target.y, c.y) << c.aim;
    }
  }
  m_Shooter->m_pShotMeter->mfSShotAimValue = 0.0f;
}

TEST_F(ShootingTest, BesideOrBehindTheKeeperTheShotGoesAcrossTheMouth) {
  const tzVector3 N = NetOf(0);
  Place(m_Keeper, V(N.x - 4.0f, 0.0f, 0.0f));
  const FielderTweaks& ft = *static_cast<const FielderTweaks*>(m_Shooter->m_pTweaks);
  // Both spots are closer to the goal line than the keeper, who stands 4 out. Only the shooter 1.5
  // out counts as point blank; the one 3 out does not.
  const struct {
    tzVector3 at;
    bool pointBlank;
  } cases[] = {{V(N.x - 1.5f, 1.0f, 0.0f), true}, {V(N.x - 3.0f, -2.6f, 0.0f), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.y);
    Carry(m_Shooter, c.at);
    m_Shooter->m_pShotMeter->m_fSpeedValue = 0.5f;
    // The shooter's y is limited to the mouth first. At -2.6 it is beyond half the net's width, so
    // it becomes -HalfWidth() and the target lies at nine tenths of that, on the shooter's own
    // side.
    const f32 y0 = std::fmax(-HalfWidth(), std::fmin(HalfWidth(), c.at.y));
    for (int shot = 0; shot < 10; ++shot) {
      tzVector3 target;
      f32 speed = 0.0f;
      m_Shooter->DoFindBestShotTarget(target, speed, false);
      // The factor puts the target slightly beyond the line, so the ball is still travelling when
      // it crosses.
      EXPECT_FLOAT_EQ(target.x, 1.005f * N.x);
      EXPECT_FLOAT_EQ(target.y, 0.9f * y0);
      EXPECT_GE(target.z, 0.18f);
      EXPECT_LE(target.z, 0.18f + 0.2f);
      // Point blank has a fixed speed of 10 whatever the meter says, while the other spot gets the
      // tuned minimum even though the meter stands at half.
      if (c.pointBlank)
        EXPECT_FLOAT_EQ(speed, 10.0f);
      else
        EXPECT_FLOAT_EQ(speed, ft.fShotMinSpeed) << "the shortest distance: the least speed";
    }
  }
}

TEST_F(ShootingTest, FarShotsGoJustUnderTheBarAndTheNearerPostIsAimedShortOfTheLine) {
  const tzVector3 N = NetOf(0);
  Place(m_Keeper, V(N.x - 1.0f, 0.0f, 0.0f));
  const f32 high = g_pGame->m_pGameTweaks->fShotHighDistance;
  // One unit beyond the high-shot distance, measured along x alone; the sideways 4 only adds to
  // it. That fixes the height of the aim for all shots in the loop.
  Carry(m_Shooter, V(N.x - high - 1.0f, 4.0f, 0.0f));
  int nearer = 0, farther = 0;
  // The post is picked at random for a keeper in the middle, so many shots are taken and each post
  // must turn up at least once.
  for (int shot = 0; shot < 30; ++shot) {
    tzVector3 target;
    f32 speed = 0.0f;
    m_Shooter->DoFindBestShotTarget(target, speed, false);
    EXPECT_FLOAT_EQ(target.z, cNet::m_fNetHeight - Margin());
    // P2 (at +y) is the nearer post from y = 4.
    if (target.y > 0.0f) {
      ++nearer;
      // The nearer post is aimed at a point 1.5 percent of N.x short of the line, the farther one
      // at a point half a percent past it.
      EXPECT_FLOAT_EQ(target.x, 0.985f * N.x);
    } else {
      ++farther;
      EXPECT_FLOAT_EQ(target.x, 1.005f * N.x);
    }
  }
  EXPECT_GT(nearer, 0);
  EXPECT_GT(farther, 0);
  // Within the high distance a shot spreads over the height of the mouth.
  Carry(m_Shooter, V(N.x - 8.0f, 4.0f, 0.0f));
  // Both start far outside any height in the mouth, so the first shot sets them.
  f32 low = 10.0f, top = -10.0f;
  for (int shot = 0; shot < 30; ++shot) {
    tzVector3 target;
    f32 speed = 0.0f;
    m_Shooter->DoFindBestShotTarget(target, speed, false);
    low = std::fmin(low, target.z);
    top = std::fmax(top, target.z);
  }
  EXPECT_GE(low, Margin());
  EXPECT_LE(top, cNet::m_fNetHeight - Margin());
  // Staying within the margins would also hold for a constant height, so the spread must in
  // addition cover more than half of the usable range.
  EXPECT_GT(top - low, 0.5f * (cNet::m_fNetHeight - 2.0f * Margin()));
}

#if !TZ_RELEASE
TEST_F(ShootingTest, TheErrorShrinksWithTheScoreGrowsForAChipAndOnlyLifts) {
  const tzVector3 N = NetOf(0);
  Place(m_Keeper, V(N.x - 1.0f, 0.0f, 0.0f));
  const f32 high = g_pGame->m_pGameTweaks->fShotHighDistance;
  // With the aim held at the middle, y = 0, the target's y is the sideways error itself and needs
  // nothing subtracted.
  g_bShootMiddle = true;
  const f32 wv = g_pGame->m_pGameTweaks->fShotWidthVariance, hv = g_pGame->m_pGameTweaks->fShotHeightVariance;
  // The expected scale is 1 - score + 0.1, with 0.2 more for a chip: a score of 0.5 gives 0.6, and
  // a perfect chip gives 0.1 + 0.2 = 0.3.
  const struct {
    f32 score;
    bool chip;
    f32 scale;
  } cases[] = {{1.0f, false, 0.1f}, {0.0f, false, 1.1f}, {0.5f, false, 0.6f}, {1.0f, true, 0.3f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.score << " " << c.chip);
    // Beyond the high-shot distance the aim height is constant, so two separate calls share it and
    // their difference in z is purely the error.
    Carry(m_Shooter, V(N.x - high - 1.0f, 0.0f, 0.0f));
    m_Shooter->mActionShotVars.bIsChipShot = c.chip;
    f32 widest = 0.0f, highest = 0.0f;
    for (int shot = 0; shot < 200; ++shot) {
      m_Shooter->m_pShotMeter->m_fScoreValue = c.score;
      m_Shooter->m_pShotMeter->m_fSpeedValue = 0.5f;
      tzVector3 aim, v;
      f32 speed = 0.0f;
      // This call gives the aim before the error and the speed the error is scaled by. It needs
      // the same meter values as CalcRegularShot below, which is why they are set just above.
      m_Shooter->DoFindBestShotTarget(aim, speed, false);
      const f32 e = c.scale * speed;
      tzVector3 target;
      m_Shooter->CalcRegularShot(v, target);
      const f32 dz = target.z - aim.z;
      // The sideways error is centred, so half the full width e * wv lies on each side. The height
      // error runs from zero up to e * hv.
      EXPECT_LE(std::fabs(target.y), 0.5f * e * wv + 1e-5f);
      EXPECT_GE(dz, -1e-5f) << "shots err only upward";
      EXPECT_LE(dz, e * hv + 1e-5f);
      widest = std::fmax(widest, std::fabs(target.y) / (0.5f * e * wv));
      highest = std::fmax(highest, dz / (e * hv));
    }
    // The upper bounds alone would pass with no error at all, so over 200 shots the largest one
    // must also come near its limit.
    EXPECT_GT(widest, 0.8f) << "the error reaches its size";
    EXPECT_GT(highest, 0.8f);
  }
}
#endif

// ---- the release -------------------------------------------------------------------------------

TEST_F(ShootingTest, TheKickIsChosenByTheWindUpAndTheChargeAndTurnsToTheGoal) {
  // With a wind-up running, its side decides the kick and the facing plays no part. A meter at
  // 0.99 already gives the super kick. Angles are 16 bits for a full circle, so 0x2000 is 45
  // degrees to the left.
  const struct {
    int windup;
    f32 speed;
    u16 facing;
    int clip;
  } cases[] = {
      {ANIM_WINDUP_WB_LEFT, 0.5f, 0, ANIM_WINDUP_WB_KICK_LEFT},
      {ANIM_WINDUP_WB_LEFT, 0.99f, 0, ANIM_WINDUP_WB_SUPER_KICK_LEFT},
      {ANIM_WINDUP_WB, 0.5f, 0, ANIM_WINDUP_WB_KICK},
      {ANIM_WINDUP_WB, 1.0f, 0, ANIM_WINDUP_WB_SUPER_KICK},
      // Otherwise by the goal's side: facing past it to the left, it lies right.
      {ANIM_RUN, 0.5f, 0x2000, ANIM_WINDUP_WB_KICK_LEFT},
      {ANIM_RUN, 0.5f, 0xE000, ANIM_WINDUP_WB_KICK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clip);
    Carry(m_Shooter, V(8.0f, 0.0f, 0.0f), c.facing);
    // The wind-up has to be the current clip when InitActionShot runs, since the kick is chosen
    // from it.
    m_Clips.Play(m_Shooter, c.windup, 0.5f, 0.4f);
    m_Shooter->m_pShotMeter->m_fSpeedValue = c.speed;
    m_Shooter->InitActionShot(false);
    EXPECT_EQ(m_Shooter->m_eActionState, ACTION_SHOT);
    EXPECT_EQ(m_Shooter->m_eAnimID, c.clip);
    EXPECT_EQ(m_Shooter->m_eFielderDesireState, FIELDERDESIRE_FINISH_ACTION);
    EXPECT_EQ(m_Shooter->m_eMovementState, MOVEMENT_NONE);
    EXPECT_FLOAT_EQ(m_Shooter->m_fDesiredSpeed, 0.0f);
    EXPECT_EQ(m_Shooter->m_aDesiredFacingDirection, 0) << "the goal straight ahead along +x";
  }
}

TEST_F(ShootingTest, TheBallLeavesOnceAtTheReleaseFrameOnlyWhileHeldAndClearsFromTheOwnHalf) {
  // Clip time runs from 0 to 1, so the release key is divided by the number of keys.
  const f32 frame = gfShotReleaseFrame / static_cast<f32>(fielderclips::FIELDERCLIPS_DEFAULT_KEYS);
  // The release is a crossing, not a match: the previous time must lie before the frame and the
  // present one past it. A tick from 0.02 before to 0.01 after fires, whereas a tick wholly on one
  // side does not, which also keeps the ball from being kicked twice.
  const struct {
    f32 x;
    f32 prev, now;
    bool held;
    bool leaves, shot;
  } cases[] = {
      {8.0f, frame - 0.02f, frame + 0.01f, true, true, true},    // across the frame
      {8.0f, frame + 0.01f, frame + 0.03f, true, false, false},  // after it
      {8.0f, frame - 0.03f, frame - 0.01f, true, false, false},  // before it
      {8.0f, frame - 0.02f, frame + 0.01f, false, false, false}, // the ball already lost
      {-3.0f, frame - 0.02f, frame + 0.01f, true, true, false},  // own half: a clearance
      {0.0f, frame - 0.02f, frame + 0.01f, true, true, false},   // on the line: a clearance
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.prev << " " << c.held);
    Carry(m_Shooter, V(c.x, 1.0f, 0.0f));
    m_Shooter->m_pShotMeter->m_fSpeedValue = 0.5f;
    m_Shooter->InitActionShot(false);
    if (!c.held) {
      m_Shooter->ReleaseBall();
      // A dropped ball may keep some speed, so it is stopped here; any speed found after the
      // update could then only come from a kick.
      m_Ball->SetVelocity(V(0, 0, 0), SPINTYPE_NONE, nullptr);
    }
    m_Clips.Play(m_Shooter, m_Shooter->m_eAnimID, c.now, c.prev);
    // Empties the queue of events raised by the setup, so that the list taken after the update
    // holds only what the kick raised.
    Dispatch();
    m_Shooter->UpdateActionState(kTick);
    const std::vector<u32> raised = Dispatch();
    EXPECT_EQ(m_Ball->GetOwner() == nullptr, c.leaves || !c.held);
    EXPECT_EQ(Length(m_Ball->m_v3Velocity) > 0.0f, c.leaves);
    EXPECT_EQ(Has(raised, GE_SHOT), c.shot);
    EXPECT_EQ(m_Ball->m_tShotTimer.m_uPackedTime != 0, c.shot);
    if (c.leaves) {
      EXPECT_EQ(m_Shooter->m_eMovementState, MOVEMENT_FROM_ANIM);
      EXPECT_FLOAT_EQ(m_Shooter->m_fAnimAdjustEndTime, 1.0f);
    }
    if (c.shot) {
      EXPECT_EQ(m_Ball->m_pShooter, m_Shooter);
      EXPECT_GT(m_Ball->m_v3Velocity.x, 0.0f);
    }
  }
}

TEST_F(ShootingTest, APerfectShotCurvesAndDamagesAChipHasNoSpinAndAOneTimerSpinsLess) {
  Carry(m_Shooter, V(8.0f, 1.0f, 0.0f));
  m_Shooter->m_eActionState = ACTION_SHOT;
  m_Shooter->m_pShotMeter->m_fSpeedValue = 1.0f;
  // A full second of possession keeps this an ordinary shot. A ball held for only 0.05 s is scored
  // as a one-timer even in ACTION_SHOT.
  m_Shooter->m_tBallPossessionTimer.SetSeconds(1.0f);
  m_Shooter->DoRegularShooting();
  EXPECT_TRUE(m_Ball->m_pPhysicsBall->m_bUseMagnusEffect);
  EXPECT_TRUE(m_Ball->mbCanDamage);
  EXPECT_TRUE(m_Ball->mbIsPerfectShot);
  EXPECT_EQ(m_Ball->m_uGoalType, BALL_GOAL_TYPE_SHOT);
  // For this time the shooter cannot pick up the ball it has just kicked, which still lies within
  // its reach.
  EXPECT_NEAR(m_Shooter->m_tNoPickupTimer.GetSeconds(), g_fShooterNoPickupTime, 1e-3f);

  Carry(m_Shooter, V(8.0f, 1.0f, 0.0f));
  m_Shooter->m_eActionState = ACTION_SHOT;
  m_Shooter->mActionShotVars.bIsChipShot = true;
  m_Shooter->m_pShotMeter->m_fSpeedValue = 0.5f;
  m_Shooter->DoRegularShooting();
  // A chip: no spin of its own, only the launch's back spin.
  tzVector3 w;
  m_Ball->m_pPhysicsBall->GetAngularVelocity(w);
  const tzVector3 v = m_Ball->m_v3Velocity;
  EXPECT_FLOAT_EQ(w.z, 0.0f);
  // The spin axis must be square to the direction of flight, so their dot product is zero. The
  // tolerance grows with both lengths because the rounding error does.
  EXPECT_NEAR(w.x * v.x + w.y * v.y, 0.0f, 1e-3f * Length(w) * Length(v));
  // A ball rolling along v turns about (-v.y, v.x). For flight along +x that is a positive w.y, so
  // a negative product means it turns the other way.
  EXPECT_LT(-w.x * v.y + w.y * v.x, 0.0f) << "back spin";
  EXPECT_TRUE(m_Ball->mbIsChipShot);
  EXPECT_FALSE(m_Ball->mbCanDamage);

  // The same draws from the same seed: a one-timer's spin is 0.4 of a shot's.
  tzVector3 spins[2];
  for (int oneTimer = 0; oneTimer < 2; ++oneTimer) {
    Carry(m_Shooter, V(8.0f, 1.0f, 0.0f), 0x1000);
    m_Shooter->m_eActionState = oneTimer ? ACTION_ONETIMER : ACTION_SHOT;
    m_Shooter->m_pShotMeter->m_fSpeedValue = 0.5f;
    m_Shooter->m_tBallPossessionTimer.SetSeconds(1.0f);
    // Reseeded right before each shot so both draw the same numbers. Any extra random draw in only
    // one of the two paths would break the comparison below.
    tzDefaultSeed = 777u;
    m_Shooter->DoRegularShooting();
    m_Ball->m_pPhysicsBall->GetAngularVelocity(spins[oneTimer]);
  }
  ASSERT_GT(Length(spins[0]), 0.0f);
  // Only the sizes are compared; the direction of the spin is left out.
  EXPECT_NEAR(std::fabs(spins[1].x), gfOneTimerSpinDampen * std::fabs(spins[0].x), 1e-4f);
  EXPECT_NEAR(std::fabs(spins[1].y), gfOneTimerSpinDampen * std::fabs(spins[0].y), 1e-4f);
  EXPECT_NEAR(std::fabs(spins[1].z), gfOneTimerSpinDampen * std::fabs(spins[0].z), 1e-4f);
  EXPECT_GE(std::fabs(spins[0].z), 10.0f) << "the z spin's size is 10 and up";
}

TEST_F(ShootingTest, AOneTimerScoresTypeOneWithTheTeammateBeforeAsAssister) {
  cFielder* passer = m_Fielders[0][2];
  // A one-timer comes either from the action or from a very short possession: 0.05 s qualifies,
  // 0.5 s does not. An assist also needs the previous player to be a teammate, so the opponent in
  // the fourth case leaves the assister null.
  const struct {
    eFielderActionState action;
    f32 possession;
    cPlayer* previous;
    u32 type;
    cPlayer* assister;
  } cases[] = {
      {ACTION_ONETIMER, 1.0f, passer, BALL_GOAL_TYPE_ONE_TIMER, passer},
      {ACTION_LATE_ONETIMER_FROM_VOLLEY, 1.0f, passer, BALL_GOAL_TYPE_ONE_TIMER, passer},
      {ACTION_SHOT, 0.05f, passer, BALL_GOAL_TYPE_ONE_TIMER, passer},
      {ACTION_SHOT, 0.05f, m_Fielders[1][0], BALL_GOAL_TYPE_ONE_TIMER, nullptr},
      {ACTION_SHOT, 0.5f, passer, BALL_GOAL_TYPE_SHOT, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    Carry(m_Shooter, V(8.0f, 1.0f, 0.0f));
    // The game's scorer holds the last player credited. A one-timer moves that player to assister
    // and puts the shooter in its place, so the value must be set before the shot.
    g_pGame->m_pScorer = c.previous;
    g_pGame->m_pAssister = nullptr;
    m_Shooter->m_eActionState = c.action;
    m_Shooter->m_tBallPossessionTimer.SetSeconds(c.possession);
    m_Shooter->DoRegularShooting();
    EXPECT_EQ(m_Ball->m_uGoalType, c.type);
    if (c.type == BALL_GOAL_TYPE_ONE_TIMER) {
      EXPECT_EQ(g_pGame->m_pAssister, c.assister);
      EXPECT_EQ(g_pGame->m_pScorer, m_Shooter);
      EXPECT_EQ(g_pGame->m_pTeamTouch[0], m_Shooter);
    }
  }
}

// ---- one-timers --------------------------------------------------------------------------------

TEST_F(ShootingTest, AOneTimerOnAPerfectPassSlowsTimeAndItsStrikeEndsThePass) {
  m_Clips.GivePose(m_Shooter);
  Place(m_Shooter, V(8.0f, 0.0f, 0.0f));
  FreeBall(V(6.0f, 0.0f, 0.3f), V(5.0f, 0.0f, 0.0f), m_Fielders[0][2]);
  m_Ball->m_pPassTarget = m_Shooter;
  m_Ball->mbIsPerfectPass = true;
  // Drops the events raised while setting up, so the pass reception found below belongs to the
  // one-timer.
  TakeEvents();
  m_Shooter->InitActionOneTimer(ANIM_ONETIMER_GROUND_IDLE_1200, V(8.5f, 0.2f, 0.0f), 0.25f, true);
  EXPECT_FLOAT_EQ(FixedUpdateTask::mTimeScale, g_pGame->m_pGameTweaks->fPerfectPassSlowMo);
  EXPECT_TRUE(Has(Dispatch(), GE_RECEIVE_PASS));
  EXPECT_EQ(m_Shooter->m_eActionState, ACTION_ONETIMER);
  EXPECT_TRUE(m_Shooter->mActionShotVars.bIsChipShot) << "a ground clip may chip";
  EXPECT_EQ(m_Shooter->m_eMovementState, MOVEMENT_FROM_ANIM);
  // The player stands at x = 8 and the contact spot is at 8.5, so the clip's own motion is
  // corrected by 0.5, spread up to the contact time of 0.25.
  EXPECT_NEAR(m_Shooter->m_v3AnimMoveAdjust.x, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(m_Shooter->m_fAnimAdjustEndTime, 0.25f);

  // The clip crosses the contact with the ball at the joint: the strike.
  m_Clips.Play(m_Shooter, ANIM_ONETIMER_GROUND_IDLE_1200, 0.26f, 0.24f);
  fielderclips::FielderClips::PoseAt(m_Shooter, V(6.0f, 0.0f, 0.3f));
  fielderclips::FielderClips::PoseAt(m_Shooter, V(6.0f, 0.0f, 0.3f));
  // The clip has just moved from 0.24 to 0.26, across the contact at 0.25, so this single update
  // has to deliver the strike.
  m_Shooter->UpdateActionState(kTick);
  const std::vector<u32> raised = Dispatch();
  EXPECT_TRUE(Has(raised, GE_PASS_TARGET_CLEARED));
  EXPECT_TRUE(Has(raised, GE_SHOT));
  // The strike has to undo the slow motion, or the whole game would go on at the reduced rate.
  EXPECT_FLOAT_EQ(FixedUpdateTask::mTimeScale, 1.0f);
  EXPECT_EQ(m_Ball->m_pPassTarget, nullptr);
  // The shooter becomes the previous owner although it did not hold the ball, so the strike is
  // credited to it.
  EXPECT_EQ(m_Ball->GetPrevOwner(), m_Shooter);
  EXPECT_EQ(m_Ball->m_uGoalType, BALL_GOAL_TYPE_ONE_TIMER);
  EXPECT_TRUE(m_Ball->mbIsChipShot);

  // The air clips never chip.
  for (int clip = ANIM_ONETIMER_AIR_IDLE_1200; clip <= ANIM_ONETIMER_AIR_RUN_0600; ++clip) {
    // Walks the clips by number and so relies on the air one-timers being consecutive in the
    // enumeration.
    m_Shooter->InitActionOneTimer(clip, m_Shooter->m_v3Position, 0.3f, true);
    EXPECT_FALSE(m_Shooter->mActionShotVars.bIsChipShot) << clip;
  }
}

TEST_F(ShootingTest, AOneTimerOnTheCentreLineClearsAndAMissedContactStrikesNothing) {
  m_Clips.GivePose(m_Shooter);
  for (bool atJoint : {true, false}) {
    SCOPED_TRACE(atJoint);
    // At x = 0 the player is not yet in the attacking half, so the strike takes the clearance path
    // and must raise no shot event and start no shot timer.
    Place(m_Shooter, V(0.0f, 0.0f, 0.0f));
    FreeBall(V(0.0f, 0.5f, 0.3f), V(0.0f, -3.0f, 0.0f), m_Fielders[0][2]);
    m_Shooter->InitActionOneTimer(ANIM_ONETIMER_GROUND_IDLE_1200, m_Shooter->m_v3Position, 0.25f, false);
    m_Clips.Play(m_Shooter, ANIM_ONETIMER_GROUND_IDLE_1200, 0.26f, 0.24f);
    // The joint is either exactly on the ball or almost 4 units away from it, far outside any
    // contact.
    const tzVector3 joint = atJoint ? V(0.0f, 0.5f, 0.3f) : V(3.0f, 3.0f, 0.3f);
    fielderclips::FielderClips::PoseAt(m_Shooter, joint);
    fielderclips::FielderClips::PoseAt(m_Shooter, joint);
    TakeEvents();
    m_Shooter->UpdateActionState(kTick);
    const std::vector<u32> raised = Dispatch();
    EXPECT_FALSE(Has(raised, GE_SHOT));
    EXPECT_EQ(m_Ball->m_tShotTimer.m_uPackedTime, 0u);
    if (atJoint) {
      EXPECT_GT(m_Ball->m_v3Velocity.x, 0.0f) << "cleared upfield";
      EXPECT_NEAR(m_Shooter->m_tNoPickupTimer.GetSeconds(), g_fClearBallNoPickupTime, 1e-3f);
    } else {
      // No physics step runs between FreeBall and this check, so an unchanged -3 shows that the
      // update left the ball alone.
      EXPECT_FLOAT_EQ(m_Ball->m_v3Velocity.y, -3.0f) << "untouched";
    }
  }
}

// ---- the free ball -----------------------------------------------------------------------------

TEST_F(ShootingTest, TheLooseBallRowIsTheLastThatServesTheHeadingAndTurnsTheBody) {
  m_Clips.GivePose(m_Shooter);
  // Targets whose heading is exact on the rows' edges: 45 degrees lies in
  // rows 1 and 4, 315 in rows 1 and 2.
  const struct {
    tzVector3 target;
    int clip;
    // Added to the heading to get the body's new facing, because each clip strikes in a different
    // direction relative to the body. For the target (5, 5), heading 0x2000 plus 0xC000 gives
    // 0xE000, 45 degrees to the right.
    u16 turn;
  } cases[] = {
      {V(5, 0, 0), ANIM_ONETIMER_GROUND_RUN_1200, 0x0000},   {V(5, 5, 0), ANIM_ONETIMER_GROUND_RUN_0900, 0xC000},
      {V(3, 5, 0), ANIM_ONETIMER_GROUND_RUN_0900, 0xC000},   {V(-3, 5, 0), ANIM_ONETIMER_GROUND_RUN_0900, 0xC000},
      {V(-5, 1, 0), ANIM_ONETIMER_GROUND_RUN_0600, 0x8000},  {V(-3, -5, 0), ANIM_ONETIMER_GROUND_RUN_0300, 0x4000},
      {V(5, -5, 0), ANIM_ONETIMER_GROUND_RUN_0300, 0x4000},  {V(5, -4.5f, 0), ANIM_ONETIMER_GROUND_RUN_1200, 0x0000},
      {V(5, 4.5f, 0), ANIM_ONETIMER_GROUND_RUN_1200, 0x0000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target.x << " " << c.target.y);
    Place(m_Shooter, V(0.0f, 0.0f, 0.0f));
    m_Shooter->m_aActualFacingDirection = 0;
    FreeBall(V(1.0f, 0.0f, BALL_RADIUS), V(0.0f, 0.0f, 0.0f), m_Fielders[1][0]);
    // The heading goes through the engine's own arctangent and angle conversion, so the facing can
    // be compared exactly instead of within a tolerance.
    const u16 heading = tzRadiansToAngle(tzATan2f(c.target.y, c.target.x));
    m_Shooter->DoCommonInitActionLooseBall(c.target);
    EXPECT_EQ(m_Shooter->m_eAnimID, c.clip);
    // The cast wraps the sum round the full circle. The target (-3, 5) has a heading of about 121
    // degrees, and adding 270 gives 391, that is 31.
    EXPECT_EQ(m_Shooter->m_aActualFacingDirection, static_cast<u16>(heading + c.turn));
    EXPECT_EQ(m_Shooter->m_aPrevFacingDirection, 0);
    EXPECT_FLOAT_EQ(m_Shooter->mActionOneTimerVars.fOneTimerAnimTime,
                    9.0f / static_cast<f32>(fielderclips::FIELDERCLIPS_DEFAULT_KEYS));
  }
}

TEST_F(ShootingTest, ALooseBallPredictionStopsAtTheWallAndPacesTheClipToIt) {
  m_Clips.GivePose(m_Shooter);
  const f32 tick = FixedUpdateClock::GetPhysicsUpdateTick();
  const f32 horizon = 0.6f * 9.0f / static_cast<f32>(fielderclips::FIELDERCLIPS_DEFAULT_KEYS);
  // The prediction ends 0.18 inside the pitch's edge, not on the edge itself.
  const f32 wall = cField::mv3FieldPosition.y - 0.18f;
  // The first ball stays in the open for the whole look-ahead. The second starts 0.05 from the
  // limit at a speed of 5 and passes it after about 0.01 s, so its prediction is cut short.
  const struct {
    f32 y, vy;
    bool stops;
  } cases[] = {{0.0f, 1.0f, false}, {wall - 0.05f, 5.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    Place(m_Shooter, V(2.0f, c.y - 1.0f, 0.0f));
    m_Shooter->m_aActualFacingDirection = 0x4000;
    FreeBall(V(2.0f, c.y, BALL_RADIUS), V(0.0f, c.vy, 0.0f), m_Fielders[1][0]);
    // The steps of the prediction until it leaves the pitch.
    FakeBallWorld::ResetBallIterator();
    // Repeats the prediction loop of the code under test. The time is added before the wall check,
    // so the step that leaves the pitch is counted too.
    f32 t = 0.0f;
    tzVector3 p;
    while (t < horizon) {
      FakeBallWorld::GetNextBallPosition(p);
      t += tick;
      if (std::fabs(p.y) > wall) break;
    }
    m_Shooter->DoCommonInitActionLooseBall(V(2.0f, c.y + 5.0f, 0.0f));
    const cPN_SAnimController* clip = m_Shooter->m_pCurrentAnimController;
    ASSERT_NE(clip, nullptr);
    // The clip is paced so that its contact, 0.3 in, falls when the ball arrives. A total of 0.15
    // s would play it at twice the speed, so a ball that soon meets the wall gets a faster strike.
    EXPECT_NEAR(clip->m_fPlaybackSpeedScale, (9.0f / 30.0f) / (t + tick), 1e-4f);
    if (c.stops) {
      EXPECT_LT(t, horizon - tick / 2) << "the wall came first";
    }
    EXPECT_FALSE(m_Shooter->m_pPhysicsCharacter != nullptr && m_Shooter->m_pPhysicsCharacter->m_CanCollideWithWall);
  }
}

TEST_F(ShootingTest, AFreeBallCanBeStruckWithinReachLowAndAheadOfTheOpponents) {
  const tzVector3 N = NetOf(0);
  cFielder* opponent = m_Fielders[1][0];
  // Pairs of cases bracket each limit: the front reach lies between 2.45 and 2.55, the reach
  // behind only between 1.2 and 1.3. The rolling ball starts out of reach at 3.5, but at speed -5
  // it is near 2.0 after 0.3 s. The close opponent is about 0.54 from the ball against the
  // shooter's 1.0.
  const struct {
    const char* what;
    tzVector3 ball, v;
    tzVector3 opponentAt;
    bool pass, shoot;
  } cases[] = {
      {"just inside the front reach", V(2.45f, 0, BALL_RADIUS), V(0, 0, 0), V(-10, 8, 0), true, true},
      {"just outside it", V(2.55f, 0, BALL_RADIUS), V(0, 0, 0), V(-10, 8, 0), false, false},
      {"just inside the reach behind", V(-1.2f, 0, BALL_RADIUS), V(0, 0, 0), V(-10, 8, 0), true, true},
      {"just outside it", V(-1.3f, 0, BALL_RADIUS), V(0, 0, 0), V(-10, 8, 0), false, false},
      {"rolling in, predicted 0.3 s on", V(3.5f, 0, BALL_RADIUS), V(-5, 0, 0), V(-10, 8, 0), true, true},
      {"rising", V(1.0f, 0, 0.3f), V(0, 0, 0.05f), V(-10, 8, 0), false, false},
      {"predicted too high", V(1.0f, 0, 1.0f), V(0, 0, 0), V(-10, 8, 0), false, false},
      {"an opponent nearer", V(1.0f, 0, BALL_RADIUS), V(0, 0, 0), V(1.5f, 0.2f, 0), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Place(m_Shooter, V(0.0f, 0.0f, 0.0f));
    m_Shooter->m_aActualFacingDirection = 0;
    Place(opponent, c.opponentAt);
    FreeBall(c.ball, c.v, opponent);
    m_Ball->SetVelocity(c.v, SPINTYPE_NONE, nullptr);
    EXPECT_EQ(m_Shooter->CanLooseBallPass(), c.pass);
    EXPECT_EQ(m_Shooter->CanLooseBallShoot(), c.shoot);
  }
  // Near the attacked mouth a nearer opponent does not stop a shot.
  Place(m_Shooter, V(N.x - 3.0f, 0.0f, 0.0f));
  m_Shooter->m_aActualFacingDirection = 0;
  // The opponent is 0.4 from the ball and the shooter 1.0, which would forbid the strike
  // elsewhere. Here it still forbids the pass, but not the shot.
  Place(opponent, V(N.x - 1.6f, 0.0f, 0.0f));
  FreeBall(V(N.x - 2.0f, 0.0f, BALL_RADIUS), V(0, 0, 0), opponent);
  EXPECT_FALSE(m_Shooter->CanLooseBallPass());
  EXPECT_TRUE(m_Shooter->CanLooseBallShoot());
  // A pass in flight forbids the shot; an owner, a shot or a damaging ball both.
  m_Ball->m_pPassTarget = m_Fielders[0][2];
  // With the opponent far away again, the pass target is the only thing left that can refuse the
  // shot.
  Place(opponent, V(-10, 8, 0));
  EXPECT_TRUE(m_Shooter->CanLooseBallPass());
  EXPECT_FALSE(m_Shooter->CanLooseBallShoot());
  m_Ball->m_pPassTarget = nullptr;
  // The pass target was cleared just before, so the refusal of both strikes comes from this flag
  // alone.
  m_Ball->mbCanDamage = true;
  EXPECT_FALSE(m_Shooter->CanLooseBallPass());
  EXPECT_FALSE(m_Shooter->CanLooseBallShoot());
}

// ---- the clearance and the knocked-loose ball --------------------------------------------------

TEST_F(ShootingTest, AClearanceGoesToTheSideNearerTheFacingAtTheMetersSpeed) {
  // Ground speed runs from 8 to 16 with the meter: 0.5 gives 8 + 0.5 * 8 = 12, while 1.5 and -1
  // are limited to the ends. Without the chip flag the upward speed stays at its minimum of 2 even
  // at half charge, where a blend would give 4.
  const struct {
    u16 facing;
    f32 aim, speed;
    bool chip;
    f32 ySign;
    f32 ground, up;
  } cases[] = {
      {0x1000, 0.0f, 0.5f, false, 1.0f, 12.0f, 2.0f},   // facing left: side A (+y)
      {0xF000, 0.0f, 0.5f, false, -1.0f, 12.0f, 2.0f},  // facing right: side B
      {0x0000, 0.0f, 1.5f, true, 1.0f, 16.0f, 6.0f},    // a tie takes A; the speed clamped
      {0xF000, 1.0f, -1.0f, false, 1.0f, 8.0f, 2.0f},   // the aim overrules the facing
      {0x1000, -1.0f, 0.0f, false, -1.0f, 8.0f, 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.facing << " " << c.aim);
    Carry(m_Shooter, V(-5.0f, 0.0f, 0.0f), c.facing);
    m_Shooter->m_pShotMeter->mfSShotAimValue = c.aim;
    m_Shooter->m_pShotMeter->m_fSpeedValue = c.speed;
    m_Shooter->mActionShotVars.bIsChipShot = c.chip;
    ASSERT_NE(m_Ball->m_pPhysicsBall, nullptr);
    // Gives the ball a visible turn about z. In a release build the launch must bring it back to
    // the identity, and without this step that check would pass on an untouched ball.
    m_Ball->m_pPhysicsBall->SetAxisAndAngle(0.0f, 0.0f, 1.0f, 1.0f);
    m_Shooter->DoClearBall();
#if TZ_RELEASE
    // The release program's one launch: the ball's turn starts again and it
    // may not be taken for a tenth of a second.
    tzMatrix4 r;
    m_Ball->m_pPhysicsBall->GetRotation(r);
    EXPECT_NEAR(r.m11, 1.0f, 1e-6f);
    EXPECT_NEAR(m_Ball->m_tNoPickupTimer.GetSeconds(), 0.1f, 1e-3f);
#endif
    const tzVector3 v = m_Ball->m_v3Velocity;
    EXPECT_EQ(m_Ball->GetOwner(), nullptr);
    EXPECT_GT(v.x, 0.0f) << "upfield";
    // Multiplying by the expected sign lets one check serve both sides of the pitch.
    EXPECT_GT(v.y * c.ySign, 0.0f);
    // The meter's speed is the horizontal one alone; the upward speed is separate and is not taken
    // out of it.
    EXPECT_NEAR(std::hypot(v.x, v.y), c.ground, 1e-3f);
    EXPECT_FLOAT_EQ(v.z, c.up);
    EXPECT_FALSE(m_Ball->mbIsChipShot);
    EXPECT_FALSE(m_Ball->mbCanDamage);
  }
  m_Shooter->m_pShotMeter->mfSShotAimValue = 0.0f;
}

TEST_F(ShootingTest, ABallKnockedOffItsCarrierRollsOnAlongThePushOrAhead) {
  // The direction is the push plus the carrier's own velocity, or the facing when both are zero. A
  // standing carrier gives a speed of 2 even for a push of 3. Running at (3, 0) with a push of (0,
  // 3) gives the diagonal at speed 3, about 2.12 on each axis. The upward 0.5 is the same in all
  // cases.
  const struct {
    const char* what;
    tzVector3 push, own;
    f32 actualSpeed;
    u16 facing;
    tzVector3 expected;
  } cases[] = {
      {"standing, no push", V(0, 0, 0), V(0, 0, 0), 0.0f, 0x4000, V(0.0f, 2.0f, 0.5f)},
      {"pushed", V(3, 0, 0), V(0, 0, 0), 0.0f, 0x4000, V(2.0f, 0.0f, 0.5f)},
      {"running and pushed", V(0, 3, 0), V(3, 0, 0), 1.0f, 0, V(3.0f / std::sqrt(2.0f), 3.0f / std::sqrt(2.0f), 0.5f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Carry(m_Shooter, V(-5.0f, 0.0f, 0.0f), c.facing);
    m_Shooter->m_v3Velocity = c.own;
    m_Shooter->m_fActualSpeed = c.actualSpeed;
    // Set beforehand so the check at the end shows the flag being cleared and not merely unset.
    m_Ball->mbIsChipShot = true;
    m_Shooter->ReleaseBall();
    m_Shooter->ShootBallDueToContact(c.push);
    EXPECT_NEAR(m_Ball->m_v3Velocity.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(m_Ball->m_v3Velocity.y, c.expected.y, 1e-4f);
    EXPECT_FLOAT_EQ(m_Ball->m_v3Velocity.z, c.expected.z);
    EXPECT_FALSE(m_Ball->mbIsChipShot);
  }
  // During a super shot the ball stops.
  Carry(m_Shooter, V(-5.0f, 0.0f, 0.0f));
  // The state is set after Carry, which cleans up the player's action and could otherwise undo it.
  m_Shooter->m_eActionState = ACTION_SHOOT_TO_SCORE;
  m_Shooter->ReleaseBall();
  m_Shooter->ShootBallDueToContact(V(3, 0, 0));
  EXPECT_FLOAT_EQ(Length(m_Ball->m_v3Velocity), 0.0f);
  m_Shooter->m_eActionState = ACTION_NEED_ACTION;
}

}  // namespace matchcoretest

namespace goalietest {

// ---- the disc's kick clips -------------------------------------------------------------------------

using DiscShotClipsTest = KeeperMatch;

// Every contact key of the four one-timer tables and the shot's release
// frame lie inside their clips of a disc field player, and the air
// one-timers hold the ball joint up where a volley arrives at their contact.
TEST_F(DiscShotClipsTest, TheContactKeysAndTheReleaseLieInsideTheirClipsAndTheAirClipsMeetTheBallUp) {
  DiscKeeper(1);
  cFielder* f = CreateCharacter(1, 0, VANTOR);
  ASSERT_NE(f, nullptr);
  // A negative index would mean the character has no ball joint, and the index is used below to
  // look up a position.
  ASSERT_GE(f->m_nBallJointIndex, 0);
  // Ground and volley tables alternate, so the odd positions are the air clips. The test on t
  // further down depends on this order.
  const LooseBallContactAnimInfo* tables[] = {gOneTimerIdleGroundContactAnims, gOneTimerIdleVolleyContactAnims,
                                              gOneTimerLeadGroundContactAnims, gOneTimerLeadVolleyContactAnims};
  for (int t = 0; t < 4; ++t) {
    for (int row = 0; row < 4; ++row) {
      const LooseBallContactAnimInfo& info = tables[t][row];
      SCOPED_TRACE(info.nAnimID);
      const cSAnim* clip = f->m_pAnimInventory->GetAnim(info.nAnimID);
      ASSERT_NE(clip, nullptr);
      EXPECT_GT(info.fAnimContactFrame, 0.0f);
      // Strictly below the number of keys, so the contact's share of the clip stays under 1 and
      // the clip can cross it before ending.
      EXPECT_LT(info.fAnimContactFrame, static_cast<f32>(clip->GetNumKeys()));
      if (t == 1 || t == 3) {
        tzVector3 joint;
        // Asks where the joint will be at the contact key, given as a share of the clip, without
        // having to play the clip.
        f->GetJointPositionFuture(joint, info.nAnimID, f->m_nBallJointIndex,
                                  info.fAnimContactFrame / static_cast<f32>(clip->GetNumKeys()), false, false, false);
        EXPECT_NEAR(joint.z, 0.9f, 0.02f) << "the ball joint at the volley's height";
        EXPECT_NEAR(joint.x, 0.5f, 0.02f) << "before the body";
      }
    }
  }
  // All four kicks share the one release frame, so the shortest of them sets the limit. A frame
  // past a clip's end would not be crossed, and the ball would stay at the foot.
  for (int kick : {ANIM_WINDUP_WB_KICK, ANIM_WINDUP_WB_KICK_LEFT, ANIM_WINDUP_WB_SUPER_KICK,
                   ANIM_WINDUP_WB_SUPER_KICK_LEFT}) {
    const cSAnim* clip = f->m_pAnimInventory->GetAnim(kick);
    ASSERT_NE(clip, nullptr) << kick;
    EXPECT_LT(gfShotReleaseFrame, static_cast<f32>(clip->GetNumKeys())) << kick;
  }
  // The character was created by this test alone, so it is deleted here.
  delete f;
}

}  // namespace goalietest
