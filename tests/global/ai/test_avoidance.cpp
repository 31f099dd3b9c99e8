// Field players' avoidance: repulsion from players and keepers with its
// factors, the sidestep, the speed floor, the smoothing and decay, the side
// lines and corners, the turbo carrier's sharp turn, the star, and (release)
// the boss.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/global/src/math/scalar.h"
#include "global/src/ai/avoidcontroller.h"
#include "global/src/ai/field.h"
#include "global/src/ai/powerup.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/gamerender/npcmanager.h"
#include "tests/support/npcfixture.h"
#include "global/src/world/stadium.h"
#include "tests/global/ai/player_fixture.h"

namespace {

using playertest::kTick;
using playertest::PlayerMatch;
using playertest::V;

// The three speeds differ, so the desired speed after a step tells which of them was chosen.
constexpr f32 kJog = 3.0f;
constexpr f32 kRun = 6.0f;
constexpr f32 kRunWB = 5.0f;

// Headings are unsigned 16-bit angles with 0 along +x and growing to the left, so 0x8000 is
// straight back and larger values lie to the right.
u16 Deg(f32 degrees) { return tzDegreesToAngle(degrees); }
f32 CosOf(u16 a) { return std::cos(static_cast<f32>(a) * CHARACTER_ANGLE_TO_RADIANS); }
f32 SinOf(u16 a) { return std::sin(static_cast<f32>(a) * CHARACTER_ANGLE_TO_RADIANS); }
f32 Length(const tzVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Each case puts its few players by hand, runs the owner's controller and reads the owner's
// desired direction and speed. The players not involved stay parked out of reach.
class AvoidTest : public PlayerMatch {
protected:
  void SetUp() override {
    PlayerMatch::SetUp();
    cField::DeriveBoundaries();
    for (int side = 0; side < 2; ++side) {
      // The skill values are global, so they are kept here and put back in TearDown.
      m_SavedSkill[side] = g_sSkillTweaks[side].Off_Avoidance;
      // A carrier's repulsion is scaled by twice this value, so 0.5 makes holding the ball neutral
      // unless a case raises it.
      g_sSkillTweaks[side].Off_Avoidance = 0.5f;
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
        cFielder* f = m_Fielders[side][i];
        auto* t = static_cast<FielderTweaks*>(f->m_pTweaks);
        t->fJoggingSpeed = kJog;
        t->fRunningSpeed = kRun;
        t->fRunningWBSpeed = kRunWB;
        t->fRunningWBDirectionSeekSpeed = 40000.0f;
        t->fRunningWBDirectionSeekFalloff = 3000.0f;
        t->fRunningWBAccel = 8.0f;
        t->fRunningWBDecel = 9.0f;
        // The controller keeps its own pointer to the tweaks, so it is pointed at the values just
        // written.
        f->m_pAvoidance->m_pFTweaks = t;
        // Out of the way, along the far side line.
        Park(f);
      }
    }
    m_Owner = m_Fielders[0][0];
    m_Opponent = m_Fielders[1][0];
    m_Mate = m_Fielders[0][1];
  }
  void TearDown() override {
    for (int side = 0; side < 2; ++side) g_sSkillTweaks[side].Off_Avoidance = m_SavedSkill[side];
    // The cases set this pointer without telling the ball, so it is cleared before the base
    // fixture takes the match apart.
    m_Owner->m_pBall = nullptr;
    PlayerMatch::TearDown();
  }

  static void Park(cFielder* f) {
    // Each player gets a number of its own, so the places are 4 apart: number 0 stands at x = -14
    // and number 3 at x = -2. At y = -8 they are 8 or more from an owner on the centre line, well
    // beyond the players' reach of 2.5.
    const int n = f->GetSide() * g_nNumFieldersPerTeam + f->m_ID;
    Place(f, V(-14.0f + 4.0f * static_cast<f32>(n), -8.0f, 0.0f));
    f->m_v3Velocity = V(0, 0, 0);
  }

  // The owner at p running along dir at speed, its target dist ahead.
  void Aim(const tzVector3& p, u16 dir, f32 speed, f32 dist = 10.0f) {
    // Desired and actual direction, velocity and target are made to agree, so any change after a
    // step comes from avoidance. Cases that want no closing speed clear the velocity after this
    // call.
    Place(m_Owner, p);
    m_Owner->m_aDesiredMovementDirection = dir;
    m_Owner->m_aDesiredFacingDirection = dir;
    m_Owner->m_aActualMovementDirection = dir;
    m_Owner->m_fDesiredSpeed = speed;
    m_Owner->m_v3Velocity = V(CosOf(dir) * speed, SinOf(dir) * speed, 0.0f);
    m_Owner->m_v3DesiredPosition = V(p.x + CosOf(dir) * dist, p.y + SinOf(dir) * dist, 0.0f);
    // The marker makes the distance be measured again from the new target instead of reusing the
    // last one.
    m_Owner->m_fDistanceToDesiredPosition = FIELDER_DISTANCE_NOT_COMPUTED;
  }
  // One avoidance step of the owner, its distance cache renewed as the
  // field player's update does.
  void Step() {
    m_Owner->m_fDistanceToDesiredPosition = FIELDER_DISTANCE_NOT_COMPUTED;
    Avoid().Update(kTick);
  }
  // The controller is looked up on each call because Fresh replaces it. A reference kept across
  // Fresh would dangle.
  AvoidController& Avoid() { return *m_Owner->m_pAvoidance; }
  // A new controller for the owner: avoiding nothing, no history.
  void Fresh() {
    // What was set on the old controller goes with it, so a case must choose what to avoid after
    // this call.
    delete m_Owner->m_pAvoidance;
    m_Owner->m_pAvoidance = new AvoidController(m_Owner);
  }
  // The owner holds the ball, the ball at its feet.
  void GiveBall() {
    // Only the player's side of the possession is set, and the ball's owner stays as it was. Cases
    // therefore clear the pointer themselves.
    m_Owner->m_pBall = m_Ball;
    m_Ball->m_v3Position = m_Owner->m_v3Position;
  }

  cFielder* m_Owner = nullptr;
  cFielder* m_Opponent = nullptr;
  cFielder* m_Mate = nullptr;
  f32 m_SavedSkill[2] = {};
};

// ---- repulsion -----------------------------------------------------------------------------

TEST_F(AvoidTest, FielderRepulsionScalesWithItsFactorsAndIsCapped) {
  // An opponent 1.5 ahead on the left, standing: the base push, then each
  // factor as a share of it.
  struct Case {
    const char* what;
    int setup;  // 0 opponent, 1 teammate, 2 the marked player, 3 the ignored player, 4 minimum, 5 holding the ball
    f32 ratio;
  } cases[] = {
      {"opponent", 0, 1.0f},        {"teammate", 1, 1.0f},         {"marked player", 2, 0.4f},
      {"ignored player", 3, 0.3f},  {"minimum avoidance", 4, 0.3f}, {"holding the ball (skill 0.75)", 5, 1.5f},
  };
  // The carrier case expects twice this value, 2 × 0.75 = 1.5.
  g_sSkillTweaks[0].Off_Avoidance = 0.75f;
  Aim(V(0, 0, 0), 0, 3.0f);
  // With both players standing there is no closing speed, so the base push depends on the distance
  // alone.
  m_Owner->m_v3Velocity = V(0, 0, 0);
  Place(m_Opponent, V(1.5f, 0.5f, 0));
  tzVector3 base;
  ASSERT_TRUE(Avoid().CalcFielderRepulsionVector(base));
  // Gap 1.58 - 0.8: distance factor (0.78 - 2.5) / (0.5 - 2.5).
  const f32 df = (std::sqrt(1.5f * 1.5f + 0.25f) - 0.8f - 2.5f) / (0.5f - 2.5f);
  // The factor runs from 1 at a gap of 0.5 to 0 at 2.5. The gap of 0.78 gives -1.72 / -2 = 0.86.
  EXPECT_NEAR(Length(base), g_fAvoidPlayersDistanceCoeff * df, 1e-4f);
  EXPECT_LT(base.x, 0.0f) << "pushed away from the other";
  EXPECT_LT(base.y, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both are sent away first, so exactly one player is in reach in each case.
    Park(m_Opponent);
    Park(m_Mate);
    cFielder* other = c.setup == 1 ? m_Mate : m_Opponent;
    Place(other, V(1.5f, 0.5f, 0));
    // Each case sets all four switches, which also undoes those of the case before.
    m_Owner->m_pMark = c.setup == 2 ? m_Opponent : nullptr;
    Avoid().m_pIgnoreThisPlayer = c.setup == 3 ? m_Opponent : nullptr;
    Avoid().m_UseMinimumAvoidance = c.setup == 4;
    m_Owner->m_pBall = c.setup == 5 ? m_Ball : nullptr;
    tzVector3 v;
    ASSERT_TRUE(Avoid().CalcFielderRepulsionVector(v));
    EXPECT_NEAR(Length(v), c.ratio * Length(base), 1e-4f);
  }
  m_Owner->m_pMark = nullptr;
  m_Owner->m_pBall = nullptr;
  Avoid().m_pIgnoreThisPlayer = nullptr;
  Avoid().m_UseMinimumAvoidance = false;

  // Touching and closing fast: distance and closing factors both full, then
  // doubled by the ball and capped.
  Park(m_Opponent);
  // At 0.8 between centres the gap is 0, below the 0.5 where the distance factor is already full.
  Place(m_Opponent, V(0.8f, 0, 0));
  m_Owner->m_v3Velocity = V(4, 0, 0);
  tzVector3 v;
  ASSERT_TRUE(Avoid().CalcFielderRepulsionVector(v));
  // Closing at 4 adds the full closing share of 3 to the full distance share.
  EXPECT_NEAR(Length(v), g_fAvoidPlayersDistanceCoeff + 3.0f, 1e-4f);
  g_sSkillTweaks[0].Off_Avoidance = 1.0f;
  m_Owner->m_pBall = m_Ball;
  ASSERT_TRUE(Avoid().CalcFielderRepulsionVector(v));
  EXPECT_NEAR(Length(v), 10.0f, 1e-4f) << "capped at the players' maximum magnitude";
  m_Owner->m_pBall = nullptr;

  // Beyond 2.5 (centre to centre) nobody counts; nor does the owner itself.
  Place(m_Opponent, V(2.51f, 0, 0));
  // At 2.5 between centres the gap is 1.7 and the distance factor still 0.4, so the push ends with
  // a step at this limit and does not fade out.
  EXPECT_FALSE(Avoid().CalcFielderRepulsionVector(v));
  // The vector is written as zero even when nothing is found, so no value from an earlier call is
  // left in it.
  EXPECT_FLOAT_EQ(Length(v), 0.0f);
  // Two players at one point have no direction to part in.
  Place(m_Opponent, V(0, 0, 0));
  EXPECT_FALSE(Avoid().CalcFielderRepulsionVector(v));
}

TEST_F(AvoidTest, KeepersRepelOpponentsHarderAndFromFarther) {
  Aim(V(0, 0, 0), 0, 3.0f);
  m_Owner->m_v3Velocity = V(0, 0, 0);
  tzVector3 v;
  // 3.5 away: beyond the players' reach, within the keepers'.
  Place(m_Goalies[1], V(3.5f, 0, 0));
  ASSERT_TRUE(Avoid().CalcGoalieRepulsionVector(v));
  // Only 0.4 is taken off the distance here: (3.1 - 4) / (0.5 - 4) = 0.257. That makes a push of
  // 2.57 for the own keeper and 3.86 for an opposing one.
  const f32 df = (3.5f - 0.4f - 4.0f) / (0.5f - 4.0f);
  EXPECT_NEAR(v.x, -10.0f * df * 1.5f, 1e-4f) << "an opposing keeper counts 1.5 times";
  // The opposing keeper is moved out of reach so that the own keeper is the only one counted.
  Place(m_Goalies[1], V(19, 0, 0));
  Place(m_Goalies[0], V(3.5f, 0, 0));
  ASSERT_TRUE(Avoid().CalcGoalieRepulsionVector(v));
  EXPECT_NEAR(v.x, -10.0f * df, 1e-4f) << "the own keeper";
  Place(m_Goalies[0], V(4.01f, 0, 0));
  EXPECT_FALSE(Avoid().CalcGoalieRepulsionVector(v));
}

TEST_F(AvoidTest, ItemsRepelByDistanceAndMovingOnesByClosingSpeedToo) {
  struct Case {
    const char* what;
    tzVector3 at;
    tzVector3 velocity;
    bool ball;
    f32 dev;  // the magnitude in the development program
    f32 rel;  // and in the release program (the item's own radius, 0 for a bare item, in the gap)
  } cases[] = {
      {"lying still", V(3, 0, 0), V(0, 0, 0), false, 2.8f, 2.0f},
      {"rolling at the limit of lying still", V(3, 0, 0), V(-1, -1, 0), false, 2.8f, 2.0f},
      {"flying at the player", V(3, 0, 0), V(-5, 0, 0), false, 19.0f, 23.0f},
      {"flying away", V(3, 0, 0), V(5, 0, 0), false, 4.0f, 8.0f},
      {"flying at a carrier (skill 0.75)", V(3, 0, 0), V(-5, 0, 0), true, 28.5f, 30.0f},
      {"beyond 5", V(5.01f, 0, 0), V(-5, 0, 0), false, 0.0f, 0.0f},
  };
  // This makes the carrier's factor 1.5. Without TZ_RELEASE the push of 19 becomes 28.5. With it,
  // 23 would become 34.5 and is held at 30.
  g_sSkillTweaks[0].Off_Avoidance = 0.75f;
  PowerupBase item;
  // The global list holds a pointer to an item on this case's stack, so the slot is emptied at the
  // end.
  g_pPowerups[7] = &item;
  Aim(V(0, 0, 0), Deg(90.0f), 3.0f);
  m_Owner->m_v3Velocity = V(0, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The slow case moves at about 1.41 and yields the same push as the one at rest, so a small
    // drift is still treated as lying still.
    item.m_v3Position = c.at;
    item.m_v3Velocity = c.velocity;
    m_Owner->m_pBall = c.ball ? m_Ball : nullptr;
    tzVector3 v;
#if TZ_RELEASE
    const f32 expected = c.rel;
#else
    const f32 expected = c.dev;
#endif
    // The return value says whether anything repelled: it is false just beyond 5 even for an item
    // flying at the player.
    EXPECT_EQ(Avoid().CalcPowerupRepulsionVector(v), expected > 0.0f);
    EXPECT_NEAR(v.x, -expected, 1e-4f) << "away from the item";
    EXPECT_FLOAT_EQ(v.y, 0.0f);
  }
  m_Owner->m_pBall = nullptr;
  // Under the star items are no threat.
  item.m_v3Position = V(3, 0, 0);
  item.m_v3Velocity = V(-5, 0, 0);
  m_Owner->m_ePowerup = POWER_UP_STAR;
  tzVector3 v;
  EXPECT_FALSE(Avoid().CalcPowerupRepulsionVector(v));
  m_Owner->m_ePowerup = POWER_UP_NONE;
  // In the update: bent away, the kind noted.
  Avoid().m_ThingsToAvoid = AVOID_POWERUPS;
  // The star is gone again while the item still flies in from +x, so this step must react to it.
  Step();
  EXPECT_NE(Avoid().m_CurrentlyAvoiding & AVOID_POWERUPS, 0u);
  // The push is toward -x and the run toward +y, so turning away makes the angle grow past 90°.
  EXPECT_GT(m_Owner->m_aDesiredMovementDirection, Deg(90.0f));
  // The item goes out of scope here, and the list must not keep its address.
  g_pPowerups[7] = nullptr;
}

// ---- applying it ---------------------------------------------------------------------------

TEST_F(AvoidTest, NearItsTargetAPlayerIgnoresRepulsionAndNearerStillTheSideLines) {
  struct Case {
    f32 distance;
    bool repelled;
    bool steeredBySideLine;
  } cases[] = {{0.2f, false, false}, {0.25f, false, false}, {0.3f, false, true}, {0.5f, false, true}, {0.6f, true, true}};
  // The two limits differ: repulsion is ignored up to a distance of 0.5 and works at 0.6, while
  // the side line is ignored up to 0.25 and works at 0.3. Between them a player close to its
  // target can still be kept off the line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    // An opponent ahead on the left.
    Fresh();
    Avoid().m_ThingsToAvoid = AVOID_FIELDERS;
    Aim(V(0, 0, 0), 0, 3.0f, c.distance);
    Place(m_Opponent, V(1, 1, 0));
    Step();
    EXPECT_EQ(m_Owner->m_aDesiredMovementDirection != 0, c.repelled);
    EXPECT_EQ(m_Owner->m_fDesiredSpeed != 3.0f, c.repelled);
    Park(m_Opponent);

    // Toward the side line at a shallow angle.
    Fresh();
    Avoid().m_ThingsToAvoid = AVOID_SIDELINES;
    // The line less the capsule lies at 12.0825 - 0.4 = 11.6825, so the owner is about 0.38 short
    // of it. Steering turns the 60° heading to 0, along the line.
    Aim(V(0, 11.3f, 0), Deg(60.0f), 3.0f, c.distance);
    Step();
    EXPECT_EQ(m_Owner->m_aDesiredMovementDirection == 0, c.steeredBySideLine);
    EXPECT_EQ((Avoid().m_CurrentlyAvoiding & AVOID_SIDELINES) != 0, c.steeredBySideLine);
  }
}

TEST_F(AvoidTest, APushStraightBackBecomesASidestep) {
  struct Case {
    const char* what;
    tzVector3 other;
    tzVector3 otherVelocity;
    int expectedSide;  // -1 right, +1 left, 0 straight on (no sidestep)
  } cases[] = {
      {"head-on, the other a hair to the left", V(1.2f, 0.05f, 0), V(-5, 0, 0), -1},
      {"head-on, the other a hair to the right", V(1.2f, -0.05f, 0), V(-5, 0, 0), +1},
#if TZ_RELEASE
      {"pushed from straight behind", V(-1.2f, 0.05f, 0), V(0, 0, 0), -1},
#else
      {"pushed from straight behind", V(-1.2f, 0.05f, 0), V(0, 0, 0), 0},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Avoid().m_ThingsToAvoid = AVOID_FIELDERS;
    Aim(V(0, 0, 0), 0, 5.0f);
    Place(m_Opponent, c.other);
    m_Opponent->m_v3Velocity = c.otherVelocity;
    Step();
    const u16 dir = m_Owner->m_aDesiredMovementDirection;
    EXPECT_GT(CosOf(dir), 0.0f) << "still heading on, not turned back";
    if (c.expectedSide == 0) {
      EXPECT_NEAR(SinOf(dir), 0.0f, 0.05f);
    } else {
      // More than 0.5 in the sine means at least 30° off the old heading, on the expected side.
      EXPECT_GT(SinOf(dir) * static_cast<f32>(c.expectedSide), 0.5f);
    }
    // The facing turns with the movement here, as the player is not strafing.
    EXPECT_EQ(m_Owner->m_aDesiredFacingDirection, dir);
    EXPECT_FLOAT_EQ(m_Owner->m_fDesiredSpeed, kRun) << "raised to the run, nearer the new speed than the jog";
  }
}

TEST_F(AvoidTest, TheDesiredSpeedIsRaisedToAFloorButNeverLowered) {
  struct Case {
    const char* what;
    f32 speed;
    bool ball;
    bool strafing;
    f32 expected;
  } cases[] = {
      {"slow: the jog is nearer", 0.5f, false, false, kJog},
      {"carrier: the with-ball run", 0.5f, true, false, kRunWB},
      {"fast already: kept", 8.0f, false, false, 8.0f},
      {"strafing: the facing stays", 0.5f, false, true, kJog},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Avoid().m_ThingsToAvoid = AVOID_FIELDERS;
    Aim(V(0, 0, 0), 0, c.speed);
    // Without the velocity there is no closing share, which keeps the push small enough for the
    // jog to be the nearer floor.
    m_Owner->m_v3Velocity = V(0, 0, 0);
    m_Owner->m_eMovementState = c.strafing ? MOVEMENT_STRAFING : MOVEMENT_RUNNING;
    if (c.ball) GiveBall();
    // A teammate to the left, standing: a push to the right, across the run.
    Place(m_Mate, V(0, 2.2f, 0));
    // The teammate is 2.2 to the left, inside the reach of 2.5, so the push points to -y.
    Step();
    EXPECT_FLOAT_EQ(m_Owner->m_fDesiredSpeed, c.expected);
    EXPECT_GT(m_Owner->m_aDesiredMovementDirection, 0x8000) << "bent to the right";
    // While strafing only the movement bends and the player keeps facing 0. Otherwise the facing
    // follows.
    EXPECT_EQ(m_Owner->m_aDesiredFacingDirection == 0, c.strafing);
    m_Owner->m_pBall = nullptr;
  }
}

TEST_F(AvoidTest, RepulsionIsSmoothedWhileItLastsAndDecaysOnceNothingRepels) {
  Avoid().m_ThingsToAvoid = AVOID_FIELDERS;
  // Update 1: an opponent ahead on the left; update 2: ahead on the right.
  Aim(V(0, 0, 0), Deg(90.0f), 3.0f);
  m_Owner->m_v3Velocity = V(0, 0, 0);
  Place(m_Opponent, V(-1, 1, 0));
  Step();
  // This is the controller's first step with something to avoid, so there is no earlier push to
  // mix in.
  const tzVector3 v1 = Avoid().m_LastRepulsionVector;
  ASSERT_GT(Length(v1), 0.0f);
  // The first step has bent the desired direction, so the run is set up again before the second.
  Aim(V(0, 0, 0), Deg(90.0f), 3.0f);
  m_Owner->m_v3Velocity = V(0, 0, 0);
  Place(m_Opponent, V(1, 1, 0));
  Step();
  const tzVector3 v2 = Avoid().m_LastRepulsionVector;
  tzVector3 fresh;
  Avoid().CalcFielderRepulsionVector(fresh);
  // The history keeps the fresh push and not the mixed one, so a push affects only the step after
  // its own and does not build up over many updates.
  EXPECT_FLOAT_EQ(v2.x, fresh.x) << "the unsmoothed repulsion is kept";
  EXPECT_FLOAT_EQ(v2.y, fresh.y);
  const u16 smoothed = m_Owner->m_aDesiredMovementDirection;
  // What half of each gives.
  Aim(V(0, 0, 0), Deg(90.0f), 3.0f);
  // Applying the average of the two pushes by hand to the same run must give the same direction as
  // the step did.
  Avoid().ApplyRepulsionVector(V(0.5f * v2.x + 0.5f * v1.x, 0.5f * v2.y + 0.5f * v1.y, 0.5f * v2.z + 0.5f * v1.z));
  EXPECT_EQ(smoothed, m_Owner->m_aDesiredMovementDirection);

  // Nobody left: the last repulsion keeps bending the run while it decays.
  Park(m_Opponent);
  // The history is set directly so that the decay starts from a round number.
  Avoid().m_LastRepulsionVector = V(2, 0, 0);
  f32 expected = 2.0f;
  int bent = 0;
  for (int i = 0; i < 60; ++i) {
    // The run is reset each time, so the bend seen is the work of that one step and not a sum.
    Aim(V(0, 0, 0), Deg(90.0f), 3.0f);
    Step();
    const f32 w = expected * 0.95f;
    // The test is on the squared length. After 35 steps the push is 2 × 0.95^35 = 0.332, squared
    // 0.110. One more gives 0.316, squared 0.0996, and the push is dropped to zero.
    if (w * w > 0.1f) {
      expected = w;
      ++bent;
      EXPECT_FLOAT_EQ(Avoid().m_LastRepulsionVector.x, expected);
      EXPECT_NE(m_Owner->m_aDesiredMovementDirection, Deg(90.0f));
    } else {
      EXPECT_FLOAT_EQ(Avoid().m_LastRepulsionVector.x, 0.0f);
      EXPECT_EQ(m_Owner->m_aDesiredMovementDirection, Deg(90.0f));
      break;
    }
  }
  // 2 x 0.95^n squared stays above 0.1 for n up to 35.
  EXPECT_EQ(bent, 35);

  // Avoiding nothing: it is dropped at once.
  Avoid().m_ThingsToAvoid = AVOID_NOTHING;
  Avoid().m_LastRepulsionVector = V(2, 0, 0);
  Aim(V(0, 0, 0), Deg(90.0f), 3.0f);
  // With nothing to avoid, the old push is neither applied nor left to decay, so it cannot come
  // back when avoidance is turned on again.
  Step();
  EXPECT_FLOAT_EQ(Length(Avoid().m_LastRepulsionVector), 0.0f);
  EXPECT_EQ(m_Owner->m_aDesiredMovementDirection, Deg(90.0f));
}

TEST_F(AvoidTest, TheOneUpdateRequestsAreClearedAfterEachUpdate) {
  Avoid().m_ThingsToAvoid = AVOID_EVERYTHING;
  Avoid().m_UseMinimumAvoidance = true;
  Avoid().m_pIgnoreThisPlayer = m_Opponent;
  Aim(V(0, 0, 0), 0, 3.0f);
  Step();
  // Both requests hold for a single update, so whoever wants them must set them again before each
  // one.
  EXPECT_FALSE(Avoid().m_UseMinimumAvoidance);
  EXPECT_EQ(Avoid().m_pIgnoreThisPlayer, nullptr);
}

// ---- side lines and corners ----------------------------------------------------------------

TEST_F(AvoidTest, ACarrierHeadingStraightAtASideLineStopsAndAtAShallowAngleRunsAlongIt) {
  struct Case {
    f32 heading;
    // Whether the side line takes effect at all. The heading of -90° leads away from it and does
    // not count.
    bool applies;
    // The limit lies between 80° and 85°: steeper headings stop the player with its direction
    // kept, and shallower ones turn it along the line.
    bool stops;
    // The direction along the line that lies nearer the heading: 0 for 60°, and 0x8000 for 120°
    // and 170°.
    u16 along;
  } cases[] = {
      {90.0f, true, true, 0},      {85.0f, true, true, 0},       {80.0f, true, false, 0},
      {60.0f, true, false, 0},     {120.0f, true, false, 0x8000}, {-90.0f, false, false, 0},
      {170.0f, true, false, 0x8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    Fresh();
    Avoid().m_ThingsToAvoid = AVOID_SIDELINES;
    Aim(V(0, 11.3f, 0), Deg(c.heading), kRunWB);
    m_Owner->m_eActionState = ACTION_RUNNING_WB;
    // The ordinary running clip keeps these cases out of the turbo's special treatment.
    m_Owner->m_eAnimID = ANIM_RUN_WB;
    GiveBall();
    Step();
    EXPECT_EQ((Avoid().m_CurrentlyAvoiding & AVOID_SIDELINES) != 0, c.applies);
    if (!c.applies || c.stops) {
      EXPECT_EQ(m_Owner->m_aDesiredMovementDirection, Deg(c.heading)) << "the direction is kept";
      EXPECT_FLOAT_EQ(m_Owner->m_fDesiredSpeed, c.stops ? 0.0f : kRunWB);
    } else {
      EXPECT_EQ(m_Owner->m_aDesiredMovementDirection, c.along);
      EXPECT_EQ(m_Owner->m_aDesiredFacingDirection, c.along);
      EXPECT_FLOAT_EQ(m_Owner->m_fDesiredSpeed, kRunWB);
    }
    // Being close and the line's normal are noted in every case, also for the heading that leads
    // away and is not steered.
    EXPECT_TRUE(Avoid().m_VeryCloseToSideline);
    EXPECT_FLOAT_EQ(Avoid().m_SidelineNormal.y, -1.0f) << "the inward normal";
    // The pointer was set by hand and would make the owner a carrier in the next round too.
    m_Owner->m_pBall = nullptr;
  }
}

TEST_F(AvoidTest, TheLinesReachFartherOnceTheyAreBeingAvoided) {
  // 0.7 from the line less the capsule: beyond the inner reach, within the outer.
  Aim(V(0, 12.0825f - 0.4f - 0.7f, 0), Deg(60.0f), 3.0f);
  Avoid().m_ThingsToAvoid = AVOID_SIDELINES;
  // The function is called directly here, because a full step would also rewrite the flags the
  // case is about.
  EXPECT_FALSE(Avoid().AvoidSidelines());
  EXPECT_TRUE(Avoid().m_VeryCloseToSideline);
  // The flag stands for an update that already avoided the line. The wider reach then keeps a
  // player at the edge from switching in and out on alternate updates.
  Avoid().m_CurrentlyAvoiding = AVOID_SIDELINES;
  EXPECT_TRUE(Avoid().AvoidSidelines());
  // Near a goal line too, and a later line tried does not forget it.
  Fresh();
  // The position is 0.3 inside the goal line less the capsule. A heading of 60° has a part along
  // +x, away from that line, so nothing is steered but the closeness is still noted.
  Aim(V(-20.60211f + 0.4f + 0.3f, 0, 0), Deg(60.0f), 3.0f);
  EXPECT_FALSE(Avoid().AvoidSidelines()) << "heading away from it";
  EXPECT_TRUE(Avoid().m_VeryCloseToSideline);
  // The side lines lie far from this spot, so the normal kept has to be the goal line's, which
  // points inward along +x.
  EXPECT_FLOAT_EQ(Avoid().m_SidelineNormal.x, 1.0f);
}

TEST_F(AvoidTest, APushOutOverTheSideLineIsTurnedBackIn) {
  // Running along the line with a teammate on the inside: the push outward
  // is reflected about the line's direction.
  Avoid().m_ThingsToAvoid = AVOID_SIDELINES | AVOID_FIELDERS;
  // At y = 11 the owner is 0.68 from the line less the capsule, and it heads along the line rather
  // than at it.
  Aim(V(0, 11.0f, 0), 0, 3.0f);
  m_Owner->m_v3Velocity = V(0, 0, 0);
  Place(m_Mate, V(0, 9.5f, 0));
  // The teammate at 9.5 pushes toward +y. Reflecting that about the line's direction, x, turns it
  // toward -y and sends the player back past the teammate's side of the field.
  Step();
  EXPECT_TRUE(Avoid().m_VeryCloseToSideline);
  EXPECT_LT(SinOf(m_Owner->m_aDesiredMovementDirection), 0.0f) << "bent inward, not out over the line";
}

TEST_F(AvoidTest, TheRoundedCornersActAsSideLines) {
  const sCornerSegment& corner = cField::mCorners[0];
  // The sine and cosine of 45°: 2.4 times this on each axis puts the player exactly 2.4 from the
  // corner's centre, on its diagonal.
  const f32 c45 = std::sqrt(0.5f);
  struct Case {
    f32 heading;
    bool stops;
    // At that spot the arc runs along 135° and -45°. A heading of 45° points straight out and
    // stops, 90° turns to 135° and 0° turns to -45°, each to the nearer way along the arc.
    u16 along;
  } cases[] = {{45.0f, true, 0}, {90.0f, false, Deg(135.0f)}, {0.0f, false, Deg(-45.0f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    Fresh();
    Avoid().m_ThingsToAvoid = AVOID_SIDELINES;
    Aim(V(corner.vCenter.x + 2.4f * c45, corner.vCenter.y + 2.4f * c45, 0), Deg(c.heading), 3.0f);
    Step();
    ASSERT_NE(Avoid().m_CurrentlyAvoiding & AVOID_SIDELINES, 0u);
    if (c.stops) {
      EXPECT_FLOAT_EQ(m_Owner->m_fDesiredSpeed, 0.0f);
    } else {
      // Taking the difference through 16 signed bits handles the wrap, so 0xFFFF against 0 counts
      // as -1. Two units are allowed for rounding.
      EXPECT_NEAR(static_cast<s16>(static_cast<u16>(m_Owner->m_aDesiredMovementDirection - c.along)), 0, 2);
    }
  }
  // Deep inside the corner's circle, away from the arc: free.
  Fresh();
  Avoid().m_ThingsToAvoid = AVOID_SIDELINES;
  // This is about 1.41 from the centre instead of 2.4, with the same outward heading that stopped
  // the player at the arc.
  Aim(V(corner.vCenter.x + 1.0f, corner.vCenter.y + 1.0f, 0), Deg(45.0f), 3.0f);
  Step();
  EXPECT_EQ(Avoid().m_CurrentlyAvoiding & AVOID_SIDELINES, 0u);
}

TEST_F(AvoidTest, ATurboCarrierTurningSharplyLeavesItsTurbo) {
  struct Case {
    const char* what;
    eFielderActionState action;
    s32 anim;
    bool ball;
    // The sharpness of the turn is judged from where the player really moves: the same desired 60°
    // counts as no turn when the actual movement already runs along the line.
    f32 actualHeading;
    // The cases begin at a desired 9. A carrier in a turbo action that turns sharply is brought
    // down to the with-ball run of 5, even in the case that keeps its action.
    f32 speed;
    bool leavesTurbo;
  } cases[] = {
      {"turbo, sharp turn", ACTION_RUNNING_WB_TURBO, ANIM_RUN_WB_TURBO_2, true, 60.0f, kRunWB, true},
      {"turbo turn clip, sharp turn", ACTION_RUNNING_WB_TURBO_TURN, ANIM_RUN_WB_TURBO_TURN_600, true, 60.0f, kRunWB, true},
      {"turbo action, ordinary clip", ACTION_RUNNING_WB_TURBO, ANIM_RUN_WB, true, 60.0f, kRunWB, false},
      {"already along the line", ACTION_RUNNING_WB_TURBO, ANIM_RUN_WB_TURBO, true, 0.0f, 9.0f, false},
      {"without the ball", ACTION_RUNNING_WB_TURBO, ANIM_RUN_WB_TURBO, false, 60.0f, 9.0f, false},
      {"not running", ACTION_SHOT, ANIM_RUN_WB_TURBO, true, 60.0f, 9.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Avoid().m_ThingsToAvoid = AVOID_SIDELINES;
    Aim(V(0, 11.3f, 0), Deg(60.0f), 9.0f);
    m_Owner->m_aActualMovementDirection = Deg(c.actualHeading);
    // The facing differs from the movement of 60°, so the check for 50° below shows which of the
    // two was taken over.
    m_Owner->m_aActualFacingDirection = Deg(50.0f);
    m_Owner->m_eActionState = c.action;
    m_Owner->m_eAnimID = c.anim;
    // The strafe, the wait flag and the movement state are set to values that leaving the turbo
    // must replace, so that a missed reset is noticed.
    m_Owner->mActionRunningVars.eLastStrafeDirection = STRAFE_LEFT;
    m_Owner->mActionRunningWBVars.bWaitForAnimToFinish = true;
    m_Owner->SetMovementState(MOVEMENT_RUNNING_NO_TURN, 1.0f, 1.0f);
    if (c.ball) GiveBall();
    // The turbo's clean-up forgets the pad's last action.
    m_Owner->m_eLastPadAction = PAD_SHOOT;
    Step();
    EXPECT_EQ(m_Owner->m_aDesiredMovementDirection, 0) << "along the line";
    // Steering along the line happens in each of these cases. What differs is the speed and
    // whether the action changes.
    EXPECT_FLOAT_EQ(m_Owner->m_fDesiredSpeed, c.speed);
    if (c.leavesTurbo) {
      // The turbo's clean-up forgets the last pad action; the turbo turn's
      // has nothing to clean up.
      EXPECT_EQ(m_Owner->m_eLastPadAction, c.action == ACTION_RUNNING_WB_TURBO ? PAD_NONE : PAD_SHOOT);
      EXPECT_EQ(m_Owner->m_eActionState, ACTION_RUNNING_WB);
      EXPECT_EQ(m_Owner->mActionRunningVars.eLastStrafeDirection, STRAFE_IDLE);
      EXPECT_FALSE(m_Owner->mActionRunningWBVars.bWaitForAnimToFinish);
      EXPECT_EQ(m_Owner->m_aActualMovementDirection, Deg(50.0f)) << "moving along its facing";
      EXPECT_EQ(m_Owner->m_eMovementState, MOVEMENT_RUNNING);
      // The seek and acceleration values are those written to the tweaks in SetUp, so the movement
      // state was set anew for running with the ball.
      EXPECT_FLOAT_EQ(m_Owner->m_fDirectionSeekSpeed, 40000.0f);
      EXPECT_FLOAT_EQ(m_Owner->m_fDirectionSeekFalloff, 3000.0f);
      EXPECT_FLOAT_EQ(m_Owner->m_fAccel, 8.0f);
      EXPECT_FLOAT_EQ(m_Owner->m_fDecel, 9.0f);
    } else {
      EXPECT_EQ(m_Owner->m_eActionState, c.action);
      EXPECT_EQ(m_Owner->m_eLastPadAction, PAD_SHOOT) << "nothing cleaned up";
      // An action that is kept keeps its movement state too, although the heading has changed.
      EXPECT_EQ(m_Owner->m_eMovementState, MOVEMENT_RUNNING_NO_TURN);
    }
    m_Owner->m_pBall = nullptr;
  }
}

// ---- who counts ---------------------------------------------------------------------------------

TEST_F(AvoidTest, UnderTheStarOnlyKeepersAndSideLinesCountAndOutOfActionNothingDoes) {
  struct Case {
    const char* what;
    int state;  // 0 normal, 1 under the star, 2 invincible in its super shot, 3 frozen, 4 fallen down
    int near;   // 0 a field player, 1 a keeper, 2 the side line
    bool avoids;
  } cases[] = {
      {"field player", 0, 0, true},          {"field player, star", 1, 0, false},
      {"field player, super shot", 2, 0, false}, {"keeper, star", 1, 1, true},
      {"side line, star", 1, 2, true},        {"field player, frozen", 3, 0, false},
      {"keeper, frozen", 3, 1, false},        {"side line, frozen", 3, 2, false},
      {"side line, fallen", 4, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Avoid().m_ThingsToAvoid = AVOID_EVERYTHING;
    Park(m_Opponent);
    // The opposing keeper waits out of reach unless the case is about it.
    Place(m_Goalies[1], V(19, 0, 0));
    m_Owner->m_ePowerup = c.state == 1 ? POWER_UP_STAR : POWER_UP_NONE;
    m_Owner->mActionShootToScoreVars.isCurrentlyInvincible = c.state == 2;
    // Each state is either applied or undone in every round, so the order of the cases does not
    // matter.
    Freeze(m_Owner, c.state == 3);
    if (c.state == 4)
      KnockDown(m_Owner);
    else
      StandUp(m_Owner);
    // The side line needs a heading toward it, 60°, while the other cases run along 0. The result
    // is compared with the heading the case began with.
    const u16 heading = c.near == 2 ? Deg(60.0f) : 0;
    Aim(c.near == 2 ? V(0, 11.3f, 0) : V(0, 0, 0), heading, 3.0f);
    if (c.near == 0) Place(m_Opponent, V(1, 1, 0));
    if (c.near == 1) Place(m_Goalies[1], V(1.5f, 1.5f, 0));
    Step();
    // Frozen or fallen, not even the side line counts, whereas the star still leaves keepers and
    // side lines in force.
    EXPECT_EQ(m_Owner->m_aDesiredMovementDirection != heading, c.avoids);
  }
  m_Owner->m_ePowerup = POWER_UP_NONE;
  m_Owner->mActionShootToScoreVars.isCurrentlyInvincible = false;
  Freeze(m_Owner, false);
  StandUp(m_Owner);
}

TEST_F(AvoidTest, TheBossRepelsOnlyInTheReleaseProgram) {
  BasicStadium stadium("Grumbo_Stadium");
  stadium.mpNPCManager = npcfixture::MakeBareNPCManager();
  Gorath& boss = *stadium.mpNPCManager->mpGorath;
  // Any state other than hidden would do here; the hidden one is tried further down.
  boss.meGorathState = static_cast<eGorathState>(1);
  boss.mv3Position = V(5, 0, 0);
  Avoid().m_ThingsToAvoid = AVOID_GORATH;
  Aim(V(0, 0, 0), Deg(90.0f), 3.0f);
  m_Owner->m_v3Velocity = V(0, 0, 0);
  Step();
#if TZ_RELEASE
  EXPECT_NE(Avoid().m_CurrentlyAvoiding & AVOID_GORATH, 0u);
  // Gap 5 - 0.4 - the boss's radius.
  const f32 radius = g_pGame->m_pGameTweaks != nullptr ? g_pGame->m_pGameTweaks->fGorathRadius : 0.0f;
  // The factor runs from 1 at a gap of 2 to 0 at a gap of 7. With a radius of 0 the gap is 4.6,
  // the factor 0.48 and the push 4.8.
  const f32 df = (5.0f - 0.4f - radius - 7.0f) / (2.0f - 7.0f);
  // Both limits are asserted because a clamped factor would no longer show that the distance is
  // measured correctly.
  ASSERT_GT(df, 0.0f);
  ASSERT_LT(df, 1.0f);
  EXPECT_NEAR(Avoid().m_LastRepulsionVector.x, -10.0f * df, 1e-4f);
  EXPECT_GT(m_Owner->m_aDesiredMovementDirection, Deg(90.0f)) << "bent away from the boss";
  // Hidden, or beyond 7: nothing.
  struct Case {
    bool active;
    f32 x;
  } quiet[] = {{false, 3.0f}, {true, 7.01f}};
  for (const Case& c : quiet) {
    boss.meGorathState = c.active ? static_cast<eGorathState>(1) : GORATH_STATE_HIDDEN;
    // The hidden boss is put well inside its reach at 3, so the state alone rules it out. The
    // active one stands just past the limit of 7.
    boss.mv3Position = V(c.x, 0, 0);
    tzVector3 v;
    EXPECT_FALSE(Avoid().CalcGorathRepulsionVector(v));
  }
#else
  // The boss is as near and active as in the other build, yet neither the flags, the kept push nor
  // the direction may change.
  EXPECT_EQ(Avoid().m_CurrentlyAvoiding & AVOID_GORATH, 0u);
  EXPECT_FLOAT_EQ(Length(Avoid().m_LastRepulsionVector), 0.0f);
  EXPECT_EQ(m_Owner->m_aDesiredMovementDirection, Deg(90.0f));
#endif
}

// ---- the field player ------------------------------------------------------------------------------

TEST_F(AvoidTest, TheFieldPlayersUpdateSteersWithItsController) {
  Avoid().m_ThingsToAvoid = AVOID_FIELDERS;
  Aim(V(0, 0, 0), 0, 3.0f);
  // A distance of 0 would count as being at the target, where repulsion is ignored. The player
  // therefore avoids the opponent only if the update measures the distance again first.
  m_Owner->m_fDistanceToDesiredPosition = 0.0f;  // a stale value from the last update
  Place(m_Opponent, V(1, 1, 0));
  // The head of its team's intercept order runs at the ball, 10 ahead.
  PlaceBall(V(10, 0, 0));
  m_Owner->Update(kTick);
  EXPECT_FLOAT_EQ(m_Owner->m_fDistanceToDesiredPosition, 10.0f) << "computed afresh";
  // The path to the ball leads along 0, so any other direction must come from the controller run
  // within the update.
  EXPECT_NE(m_Owner->m_aDesiredMovementDirection, 0) << "avoided";
  EXPECT_NE(Avoid().m_CurrentlyAvoiding & AVOID_FIELDERS, 0u);
}

}  // namespace
