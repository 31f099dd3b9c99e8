// The goalkeeper's positioning rule, its stepping, strafing, running and
// turning, the strafe clips' speed, leaving the goal line, the box test,
// holding the ball (a human in its box, the computer walking out to
// distribute) and the hands' tracking of a target.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/shotmeter.h"
#include "tests/global/ai/goalie_fixture.h"

namespace goalietest {

namespace {

// A pad whose stick and one just-pressed control the case sets.
class KeeperPad : public playertest::ScriptedStickPad {
public:
  bool PlatJustPressed(int button, bool remap) override { return remap && button == m_nJustPressed; }
  int m_nJustPressed = PAD_NONE;
};

class GoalieMoveTest : public KeeperMatch {
protected:
  void SetUp() override {
    KeeperMatch::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
  }
  // The home keeper (goal at -x) at a point, standing, facing the pitch.
  Goalie* HomeKeeperAt(const tzVector3& at, u16 facing = 0) {
    Goalie* g = m_Goalies[0];
    Place(g, at);
    g->m_aActualFacingDirection = g->m_aDesiredFacingDirection = facing;
    g->m_v3Velocity = V(0, 0, 0);
    return g;
  }
  // One positioning update of the keeper alone (after its pre-update, as in
  // the match).
  static void Position(Goalie* g) {
    g->PreUpdate(kTick);
    g->UpdateActionState(kTick);
  }
};

// ---- the positioning rule ----------------------------------------------------------------------

// Straight out from the middle of the goal line, undamped: far out at a far
// ball, 2.5 m out at middle range, out again to meet a near ball, never
// nearer than 3 m to it and never less than 0.5 m out.  Both ends alike.
TEST_F(GoalieMoveTest, TheKeeperStandsOutByTheBallsDistanceFromTheGoalLine) {
  gfDampenPos = 0.0f;
  struct Case {
    f32 ballOut, keeperOut;
  };
  const Case cases[] = {{30.0f, 8.0f}, {21.0f, 5.25f}, {15.0f, 2.5f}, {9.5f, 3.25f}, {5.0f, 2.0f}, {3.0f, 0.5f},
                        {23.5f, 8.0f}, {19.0f, 2.5f},  {12.0f, 2.5f}, {7.0f, 4.0f},  {0.2f, 0.5f}};
  for (int side = 0; side < 2; ++side) {
    const f32 d = side == 0 ? -1.0f : 1.0f;
    Goalie* g = m_Goalies[side];
    Place(g, V(d * (GoalLineX() - 1.0f), 0.0f, 0.0f));
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "side " << side << ", ball " << c.ballOut << " m out");
      PlaceBall(V(d * (GoalLineX() - c.ballOut), 0.0f, BALL_RADIUS));
      tzVector3 target, facing, ball;
      u16 angle = 0;
      g->FindDesiredGoaliePosition(target, facing, ball, angle, nullptr);
      EXPECT_NEAR(target.x, d * (GoalLineX() - c.keeperOut), 1e-4f);
      EXPECT_NEAR(target.y, 0.0f, 1e-5f);
      EXPECT_EQ(angle, side == 0 ? 0 : 0x8000) << "facing out along the line";
      EXPECT_NEAR(ball.z, 0.0f, 1e-6f) << "the ball's reference on the ground";
      EXPECT_FLOAT_EQ(g->mDebugDesiredPos.x, target.x);
    }
  }
}

// The ball's reference point looks ahead by its velocity (or its holder's),
// is held off the corners, and a given point (its height kept) replaces it.
TEST_F(GoalieMoveTest, TheBallReferenceLooksAheadKeepsOffTheCornersAndMayBeGiven) {
  Goalie* g = HomeKeeperAt(V(-19.0f, 0.0f, 0.0f));
  tzVector3 target, facing, ball;
  u16 angle = 0;
  PlaceBall(V(-5.0f, 2.0f, 1.0f));
  m_Ball->m_v3Velocity = V(-10.0f, 5.0f, 3.0f);
  g->FindDesiredGoaliePosition(target, facing, ball, angle, nullptr);
  EXPECT_NEAR(ball.x, -5.0f - 0.18f * 10.0f, 1e-5f);
  EXPECT_NEAR(ball.y, 2.0f + 0.18f * 5.0f, 1e-5f);
  EXPECT_EQ(ball.z, 0.0f);
  // Held, the holder's velocity counts.
  cFielder* holder = m_Fielders[1][0];
  holder->m_v3Velocity = V(4.0f, 0.0f, 0.0f);
  m_Ball->m_pOwner = holder;
  g->FindDesiredGoaliePosition(target, facing, ball, angle, nullptr);
  m_Ball->m_pOwner = nullptr;
  EXPECT_NEAR(ball.x, -5.0f + 0.18f * 4.0f, 1e-5f);
  // In a corner: on the side-line the reference is held L - 3 out.
  m_Ball->m_v3Velocity = V(0, 0, 0);
  for (f32 y : {SideLineY(), -SideLineY()}) {
    PlaceBall(V(-20.0f, y, BALL_RADIUS));
    g->FindDesiredGoaliePosition(target, facing, ball, angle, nullptr);
    EXPECT_NEAR(ball.x, -(GoalLineX() - 3.0f), 1e-4f);
    EXPECT_NEAR(g->mDebugTargetPos.x, -(GoalLineX() - 3.0f), 1e-4f);
  }
  PlaceBall(V(-20.0f, 0.5f * SideLineY(), BALL_RADIUS));
  g->FindDesiredGoaliePosition(target, facing, ball, angle, nullptr);
  EXPECT_NEAR(ball.x, -(GoalLineX() - 1.5f), 1e-4f);
  // A given point replaces the ball, its height kept.
  const tzVector3 given = V(-10.0f, -3.0f, 1.2f);
  g->FindDesiredGoaliePosition(target, facing, ball, angle, &given);
  EXPECT_FLOAT_EQ(ball.x, -10.0f);
  EXPECT_FLOAT_EQ(ball.y, -3.0f);
  EXPECT_FLOAT_EQ(ball.z, 1.2f);
}

// The keeper is asked for a share of the way: standing still 1 m from its
// ideal point, 0.8 m of it.
TEST_F(GoalieMoveTest, TheTargetIsDampedTowardTheKeeper) {
  PlaceBall(V(-2.0f, 4.0f, BALL_RADIUS));
  gfDampenPos = 0.0f;
  Goalie* g = HomeKeeperAt(V(-17.0f, 0.0f, 0.0f));
  const tzVector3 ideal = TargetOf(g);
  for (const tzVector3 offset : {V(1.0f, 0.0f, 0.0f), V(0.0f, -1.0f, 0.0f), V(-0.6f, 0.8f, 0.0f)}) {
    Place(g, V(ideal.x + offset.x, ideal.y + offset.y, 0.0f));
    gfDampenPos = 0.0f;
    ASSERT_NEAR(TargetOf(g).x, ideal.x, 1e-4f) << "the ideal point does not depend on the keeper in front of its line";
    gfDampenPos = 0.2f;
    const tzVector3 asked = TargetOf(g);
    EXPECT_NEAR(std::hypot(asked.x - g->m_v3Position.x, asked.y - g->m_v3Position.y), 0.8f, 1e-4f);
    EXPECT_NEAR(asked.x, ideal.x + 0.2f * offset.x, 1e-4f);
    EXPECT_NEAR(asked.y, ideal.y + 0.2f * offset.y, 1e-4f);
  }
}

// Pushed behind its line, the keeper makes for the mouth 0.5 m in front of
// the line, within 1 m of the middle on the 4-m goal, and looks at that spot.
TEST_F(GoalieMoveTest, BehindItsLineTheKeeperMakesForTheMouthAndLooksAtIt) {
  gfDampenPos = 0.0f;
  struct Case {
    tzVector3 keeper, ball;
    f32 y;
  };
  const Case cases[] = {{V(-21.2f, 1.5f, 0.0f), V(-10.0f, 11.0f, BALL_RADIUS), 1.0f},
                        {V(-21.0f, 0.0f, 0.0f), V(-12.0f, -11.0f, BALL_RADIUS), -1.0f},
                        {V(-20.8f, 0.2f, 0.0f), V(5.0f, 0.4f, BALL_RADIUS), -10.0f}};
  for (const Case& c : cases) {
    Goalie* g = HomeKeeperAt(c.keeper);
    PlaceBall(c.ball);
    tzVector3 target, facing, ball;
    u16 angle = 0;
    g->FindDesiredGoaliePosition(target, facing, ball, angle, nullptr);
    EXPECT_NEAR(target.x, -(GoalLineX() - 0.5f), 1e-4f);
    EXPECT_LE(std::fabs(target.y), 1.0f + 1e-5f);
    if (c.y > -2.0f) {
      EXPECT_NEAR(target.y, c.y, 1e-4f);
    }
    const f32 want = std::atan2(target.y - c.keeper.y, target.x - c.keeper.x) * 65536.0f / 6.28318530718f;
    EXPECT_LE(AngleApart(angle, static_cast<u16>(static_cast<s32>(want))), 1) << "facing the spot";
    EXPECT_NEAR(facing.x, target.x - c.keeper.x, 1e-4f);
  }
}

// "no_saves" puts the keeper beside its goal, "save_debug" on the middle of
// its line, facing into the pitch (along the line when frozen sideways).
TEST_F(GoalieMoveTest, TheDevelopmentSwitchesPlaceTheKeeperOnItsLine) {
  PlaceBall(V(0.0f, 5.0f, BALL_RADIUS));
  struct Case {
    bool noSaves, freeze, sideways;
    f32 y;
    u16 homeFacing, awayFacing;
  };
  const Case cases[] = {{true, false, false, 0.6f * 4.0f, 0, 0x8000},
                        {false, true, false, 0.0f, 0, 0x8000},
                        {false, true, true, 0.0f, 0xC000, 0x4000}};
  for (const Case& c : cases) {
    gbNoSaves = c.noSaves;
    gbGoalieFreeze = c.freeze;
    gbGoalieFreezeSideways = c.sideways;
    for (int side = 0; side < 2; ++side) {
      Goalie* g = m_Goalies[side];
      Place(g, V(side == 0 ? -15.0f : 15.0f, -2.0f, 0.0f));
      g->m_aActualFacingDirection = 0x1234;
      TargetOf(g);
      EXPECT_FLOAT_EQ(g->m_v3Position.x, side == 0 ? -GoalLineX() : GoalLineX());
      EXPECT_FLOAT_EQ(g->m_v3Position.y, c.y);
      EXPECT_EQ(g->m_aActualFacingDirection, side == 0 ? c.homeFacing : c.awayFacing);
      EXPECT_EQ(g->m_aPrevFacingDirection, 0x1234) << "the facing before kept";
      // Its positioning keeps it there.
      Place(g, V(side == 0 ? -15.0f : 15.0f, -2.0f, 0.0f));
      g->m_aActualFacingDirection = 0x1234;
      Position(g);
      EXPECT_FLOAT_EQ(g->m_v3Position.x, side == 0 ? -GoalLineX() : GoalLineX());
      EXPECT_FLOAT_EQ(g->m_v3Position.y, c.y);
    }
  }
}

TEST_F(GoalieMoveTest, TheBoxTestReachesTheMarginAroundTheKeepersOwnBox) {
  const f32 L = GoalLineX(), X = cField::mfPenaltyBoxX, Y = cField::mfPenaltyBoxY;
  HomeKeeperAt(V(-19.0f, 0.0f, 0.0f));
  struct Case {
    tzVector3 point;
    f32 margin;
    bool in;
  };
  const Case cases[] = {
      {V(-(X + 0.1f), 0.0f, 0.0f), 0.0f, true},       {V(-(X - 0.1f), 0.0f, 0.0f), 0.0f, false},
      {V(-(X - 0.5f), 0.0f, 0.0f), 1.0f, true},       {V(X + 2.0f, 0.0f, 0.0f), 1.0f, false},
      {V(-(X + 1.0f), Y - 0.1f, 0.0f), 0.0f, true},   {V(-(X + 1.0f), Y + 0.5f, 0.0f), 1.0f, true},
      {V(-(X + 1.0f), Y + 1.1f, 0.0f), 1.0f, false},  {V(-(0.5f * (X + L) + 0.1f), Y + 0.5f, 0.0f), 1.0f, false},
      {V(-(0.5f * (X + L) - 0.1f), -Y - 0.5f, 0.0f), 1.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << " margin " << c.margin);
    EXPECT_EQ(m_Goalies[0]->IsInGoalieBox(c.point, c.margin), c.in);
  }
}

// ---- moving to the target -------------------------------------------------------------------

// High urgency runs for what low urgency steps or strafes; past the run
// threshold every keeper runs.
TEST_F(GoalieMoveTest, TheDistanceAndTheUrgencyChooseStepStrafeOrRun) {
  gfDampenPos = 0.0f;
  PlaceBall(V(-5.0f, 0.0f, BALL_RADIUS));
  Goalie* g = HomeKeeperAt(V(-19.0f, 0.0f, 0.0f));
  const tzVector3 ideal = TargetOf(g);
  struct Case {
    f32 away;
    eUrgency urgency;
    s32 substate;
  };
  const Case cases[] = {
      {0.3f, URGENCY_LOW, GOALIEMOVE_IDLE},    {0.3f, URGENCY_HIGH, GOALIEMOVE_IDLE},
      {1.0f, URGENCY_LOW, GOALIEMOVE_STEP},    {1.0f, URGENCY_MED, GOALIEMOVE_STRAFE},
      {1.0f, URGENCY_HIGH, GOALIEMOVE_RUN},    {1.5f, URGENCY_LOW, GOALIEMOVE_STRAFE},
      {3.0f, URGENCY_LOW, GOALIEMOVE_STRAFE},  {3.3f, URGENCY_LOW, GOALIEMOVE_RUN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.away << " m, urgency " << c.urgency);
    g->InitActionMove();
    g->mUrgency = c.urgency;
    HomeKeeperAt(V(ideal.x, ideal.y - c.away, 0.0f));
    Position(g);
    EXPECT_EQ(g->mnSubstate, c.substate);
    EXPECT_EQ(g->mUrgency, c.urgency) << "nothing lowers the urgency";
    if (c.substate == GOALIEMOVE_RUN) {
      EXPECT_EQ(g->m_eMovementState, MOVEMENT_FROM_ANIM_SEEK);
    }
  }
}

// A run picks its clip by the target's bearing and keeps running until it is
// within the step threshold plus 0.2; then the keeper turns on the spot
// toward the ball's line.
TEST_F(GoalieMoveTest, ARunEndsNearTheTargetAndTheKeeperThenTurnsInPlace) {
  gfDampenPos = 0.0f;
  PlaceBall(V(-5.0f, 0.0f, BALL_RADIUS));
  Goalie* g = HomeKeeperAt(V(-19.0f, 0.0f, 0.0f));
  const tzVector3 ideal = TargetOf(g);
  struct Case {
    f32 dx, dy;
    u16 facing;
    s32 clip;
  };
  // The target's bearing from the facing: ahead (run on), to the left or right
  // beyond 60 degrees (the position clips).
  const Case cases[] = {{0.0f, -4.0f, 0x4000, GANIM_RUN_FORWARD},
                        {0.0f, -4.0f, 0x3000, GANIM_RUN_FORWARD},
                        {0.0f, -4.0f, 0x8000, GANIM_RUN_POSITION_FACING_R},
                        {0.0f, 4.0f, 0x8000, GANIM_RUN_POSITION_FACING_L}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    g->InitActionMove();
    HomeKeeperAt(V(ideal.x + c.dx, ideal.y + c.dy, 0.0f), c.facing);
    Position(g);
    EXPECT_EQ(g->mnSubstate, GOALIEMOVE_RUN);
    EXPECT_EQ(g->m_eAnimID, c.clip);
    EXPECT_LE(AngleApart(g->m_aDesiredFacingDirection,
                         static_cast<u16>(static_cast<s32>(std::atan2(-c.dy, -c.dx) * 65536.0f / 6.28318530718f))),
              1);
  }
  // Running on in: still running beyond step + 0.2, idle within.
  const f32 end = gfGoalieStepDist + 0.2f;
  g->InitActionMove();
  HomeKeeperAt(V(ideal.x, ideal.y + 4.0f, 0.0f), 0xC000);
  Position(g);
  ASSERT_EQ(g->mnSubstate, GOALIEMOVE_RUN);
  HomeKeeperAt(V(ideal.x, ideal.y + end + 0.05f, 0.0f), 0xC000);
  Position(g);
  EXPECT_EQ(g->mnSubstate, GOALIEMOVE_RUN);
  HomeKeeperAt(V(ideal.x, ideal.y + gfGoalieStepDist - 0.05f, 0.0f), 0xC000);
  Position(g);
  EXPECT_EQ(g->mnSubstate, GOALIEMOVE_IDLE);
  EXPECT_EQ(g->m_eAnimID, GANIM_IDLE);
  EXPECT_EQ(g->m_eMovementState, MOVEMENT_FROM_ANIM);
  // Within the run's end but beyond the step threshold it steps on.
  g->mnSubstate = GOALIEMOVE_RUN;
  HomeKeeperAt(V(ideal.x, ideal.y + end - 0.05f, 0.0f), 0xC000);
  Position(g);
  EXPECT_EQ(g->mnSubstate, GOALIEMOVE_STEP);
  // Standing, the keeper turns toward the ball's line (facing 0 here) by the
  // running turn's step, never past it.
  const u16 before = g->m_aActualFacingDirection;
  HomeKeeperAt(V(ideal.x, ideal.y, 0.0f), before);
  Position(g);
  const s32 turned = AngleApart(g->m_aActualFacingDirection, before);
  EXPECT_GT(turned, 0);
  EXPECT_LT(AngleApart(g->m_aActualFacingDirection, 0), AngleApart(before, 0));
  EXPECT_EQ(g->m_aPrevFacingDirection, before);
  for (int i = 0; i < 200; ++i) Position(g);
  // The turn's last steps shrink below one unit: it comes to rest facing the
  // ball's line within half a degree.
  const u16 rest = g->m_aActualFacingDirection;
  EXPECT_LE(AngleApart(rest, 0), 100);
  Position(g);
  EXPECT_EQ(g->m_aActualFacingDirection, rest);
}

// Standing, the keeper turns toward the ball's line by the running turn: its
// full speed a step beyond the falloff, a shrinking step within it (truncated
// to whole units, so that the last fraction of a degree stays), and onto the
// line once a step would pass it.
TEST_F(GoalieMoveTest, TurningInPlaceStepsByTheRunningTurn) {
  gfDampenPos = 0.0f;
  PlaceBall(V(-5.0f, 0.0f, BALL_RADIUS));   // the ball's line: facing 0
  Goalie* g = HomeKeeperAt(V(-19.0f, 0.0f, 0.0f));
  const tzVector3 ideal = TargetOf(g);
  GoalieTweaks* t = g->GetGoalieTweaks();
  ASSERT_FLOAT_EQ(t->fRunningDirectionSeekSpeed, 105000.0f);
  ASSERT_FLOAT_EQ(t->fRunningDirectionSeekFalloff, 4000.0f);
  struct Case {
    u16 from;
    f32 falloff;
    u16 to;
  };
  // A step of dt x 105000 = 2100 from 4000 out; within, dt e^2 / (dt e + G^2 / S).
  const Case cases[] = {
      {0x4000, 4000.0f, 0x4000 - 2100}, {0xC000, 4000.0f, 0xC000 + 2100}, {4000, 4000.0f, 4000 - 2100},
      {2000, 4000.0f, 2000 - 415},      {0xF448, 4000.0f, 0xF448 + 847},  {50, 4000.0f, 50},
      {150, 100.0f, 0},                 {0x8000, 100.0f, 0x8000 - 2100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << ", falloff " << c.falloff);
    t->fRunningDirectionSeekFalloff = c.falloff;
    g->InitActionMove();
    HomeKeeperAt(ideal, c.from);
    Position(g);
    EXPECT_EQ(g->mnSubstate, GOALIEMOVE_IDLE);
    EXPECT_EQ(g->m_aActualFacingDirection, c.to);
    EXPECT_EQ(g->m_aPrevFacingDirection, c.from);
  }
}

// With the ball behind its way, a keeper that starts to run backs off facing
// the ball; one already running on keeps running forward.
TEST_F(GoalieMoveTest, ABallBehindTheWayMakesTheKeeperBackpedal) {
  gfDampenPos = 0.0f;
  PlaceBall(V(-5.0f, 0.0f, BALL_RADIUS));
  Goalie* g = HomeKeeperAt(V(-19.0f, 0.0f, 0.0f));
  const tzVector3 ideal = TargetOf(g);
  HomeKeeperAt(V(ideal.x + 4.0f, ideal.y, 0.0f), 0);
  Position(g);
  EXPECT_EQ(g->mnSubstate, GOALIEMOVE_RUN);
  EXPECT_EQ(g->m_eAnimID, GANIM_RUN_BACKWARD);
  EXPECT_LE(AngleApart(g->m_aDesiredFacingDirection, 0), 1) << "facing the ball, away from the way";
  Position(g);
  EXPECT_EQ(g->m_eAnimID, GANIM_RUN_BACKWARD) << "a backpedal goes on";
  // Running forward already, it does not turn round.
  g->InitActionMove();
  g->mnSubstate = GOALIEMOVE_RUN;
  g->SetAnimID(GANIM_RUN_FORWARD);
  Position(g);
  EXPECT_EQ(g->m_eAnimID, GANIM_RUN_FORWARD);
  EXPECT_LE(AngleApart(g->m_aDesiredFacingDirection, 0x8000), 1);
}

// The strafe clips play faster the farther the target, between 0.5 and 2.0,
// their speed rising at most 10 and falling at most 5 a second.
TEST_F(GoalieMoveTest, TheStrafeSpeedFollowsTheDistanceWithinItsRates) {
  gfDampenPos = 0.0f;
  PlaceBall(V(-5.0f, 0.0f, BALL_RADIUS));
  Goalie* g = HomeKeeperAt(V(-19.0f, 0.0f, 0.0f));
  const tzVector3 ideal = TargetOf(g);
  auto strafe = [&](f32 away, f32 scale) {
    g->mGoalieActionState = GOALIEACTION_MOVE;
    g->mnSubstate = GOALIEMOVE_STRAFE;
    g->mUrgency = URGENCY_MED;
    g->mfSpeedScale = scale;
    HomeKeeperAt(V(ideal.x, ideal.y - away, 0.0f));
    Position(g);
    EXPECT_EQ(g->mnSubstate, GOALIEMOVE_STRAFE);
    return g->mfSpeedScale;
  };
  const f32 step = gfGoalieStepDist, twice = 2.0f * gfGoalieStrafeDist;
  struct Case {
    f32 away, from, to;
  };
  const Case cases[] = {
      {3.0f, 1.0f, 1.2f},                                   // far: 2.0 wanted, +10 dt
      {3.0f, 1.9f, 2.0f},                                   // reached, not passed
      {0.7f, 2.0f, 1.9f},                                   // near: falls by 5 dt
      {0.7f, 0.55f, 0.5f + 1.5f * (0.7f - step) / (twice - step)},
      {0.5f * (step + twice), 1.25f, 1.25f},                // the ramp's middle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.away << " m from " << c.from);
    EXPECT_NEAR(strafe(c.away, c.from), c.to, 1e-4f);
  }
  // Thresholds tweaked so that the ramp has no length (twice the strafe
  // threshold equal to the step's): the clips keep their own speed.
  gfGoalieStepDist = 1.0f;
  gfGoalieStrafeDist = 0.5f;
  gfGoalieRunDist = 5.0f;
  EXPECT_FLOAT_EQ(strafe(2.0f, 1.0f), 1.0f);
  EXPECT_NEAR(strafe(2.0f, 1.5f), 1.4f, 1e-4f);
  EXPECT_TRUE(std::isfinite(g->mfSpeedScale));
}

// On the default disc the strafe's tree plays six clips in one group at the
// keeper's speed, the step's three a side free; both blend left to right by
// the target's side.
TEST_F(GoalieMoveTest, TheStepAndStrafeTreesBlendTheirClipsAndTheStrafeOnesRunTogether) {
  gfDampenPos = 0.0f;
  Goalie* g = DiscKeeper(0);
  PlaceBall(V(-5.0f, 0.0f, BALL_RADIUS));
  HomeKeeperAt(V(-19.0f, 0.0f, 0.0f));
  const tzVector3 ideal = TargetOf(g);
  for (const bool strafing : {false, true}) {
    SCOPED_TRACE(strafing ? "strafe" : "step");
    g->InitActionMove();
    g->mUrgency = strafing ? URGENCY_MED : URGENCY_LOW;
    HomeKeeperAt(V(ideal.x, ideal.y + 0.9f, 0.0f));   // the target to its right
    Position(g);
    ASSERT_EQ(g->mnSubstate, strafing ? GOALIEMOVE_STRAFE : GOALIEMOVE_STEP);
    EXPECT_EQ(g->m_eAnimID, strafing ? GANIM_STRAFE_RIGHT : GANIM_STEP_RIGHT);
    EXPECT_TRUE(g->m_bFromAnimBlended);
    EXPECT_EQ(g->m_eMovementState, MOVEMENT_FROM_ANIM);
    cPoseNode* top = *g->m_pAILayer;
    ASSERT_EQ(top->GetType(), POSE_NODE_BLENDER) << "blended in from the idle";
    cPoseNode* tree = top->GetChild(1);
    ASSERT_EQ(tree->GetType(), POSE_NODE_SINGLE_AXIS_BLENDER);
    EXPECT_FLOAT_EQ(static_cast<cPN_SingleAxisBlender*>(tree)->m_fDesiredWeight, 1.0f) << "the right tree";
    const s32* tables[2] = {strafing ? gStrafeLAnims : gStepLAnims, strafing ? gStrafeRAnims : gStepRAnims};
    cPN_SAnimController* previous = nullptr;
    for (int side = 0; side < 2; ++side) {
      cPoseNode* sideTree = tree->GetChild(side);
      ASSERT_EQ(sideTree->GetType(), POSE_NODE_SINGLE_AXIS_BLENDER);
      EXPECT_NEAR(static_cast<cPN_SingleAxisBlender*>(sideTree)->m_fDesiredWeight, 0.5f, 0.02f) << "sideways";
      for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(sideTree->GetChild(i)->GetType(), POSE_NODE_SANIM_CONTROLLER);
        cPN_SAnimController* c = static_cast<cPN_SAnimController*>(sideTree->GetChild(i));
        EXPECT_EQ(c->m_pSAnim, g->m_pAnimInventory->GetAnim(tables[side][i]));
        const bool leader = side == 0 && i == 0;
        EXPECT_EQ(c->m_bIsSynchronized != 0, strafing && !leader);
        if (previous != nullptr) {
          EXPECT_EQ(previous->m_pSynchronizedController, strafing ? c : nullptr);
        }
        if (leader && strafing) {
          EXPECT_EQ(c->m_funcSychronizedWeightCallback, &Goalie::StrafeSynchronizedSpeedCallback);
          EXPECT_FLOAT_EQ(c->m_fSynchronizedWeight, 0.0f);
        }
        previous = c;
      }
    }
    EXPECT_EQ(previous->m_pSynchronizedController, nullptr);
    // The strafe group plays at the keeper's strafe speed.
    if (strafing) {
      g->mfSpeedScale = 1.6f;
      cPN_SAnimController* leader = static_cast<cPN_SAnimController*>(tree->GetChild(0)->GetChild(0));
      Goalie::StrafeSynchronizedSpeedCallback(reinterpret_cast<std::uintptr_t>(g), leader);
      EXPECT_FLOAT_EQ(leader->m_fPlaybackSpeedScale, 1.6f);
    }
  }
}

// ---- leaving positioning --------------------------------------------------------------------

// A human's pad goes back to a field player as soon as the keeper positions
// without the ball.
TEST_F(GoalieMoveTest, APadOnThePositioningKeeperGoesBackToAFieldPlayer) {
  Goalie* g = HomeKeeperAt(V(-18.0f, 0.0f, 0.0f));
  PlaceBall(V(0.0f, 0.0f, BALL_RADIUS));
  g->SetAIPad(Pad(0));
  ASSERT_NE(g->GetGlobalPad(), nullptr);
  Position(g);
  EXPECT_EQ(g->GetGlobalPad(), nullptr);
  bool given = false;
  for (cFielder* f : m_Fielders[0]) given = given || f->GetGlobalPad() == &m_Pads[0];
  EXPECT_TRUE(given);
}

// A pass into the box to an opponent is watched: the keeper sets up against
// its receiving point.
TEST_F(GoalieMoveTest, APassToAnOpponentInTheBoxIsWatchedAndPositionedAgainst) {
  gfDampenPos = 0.0f;
  Goalie* g = HomeKeeperAt(V(-19.0f, 0.0f, 0.0f));
  PlaceBall(V(-5.0f, 8.0f, BALL_RADIUS));
  struct Case {
    cPlayer* receiver;
    tzVector3 intercept;
    bool watched;
  };
  const Case cases[] = {{m_Fielders[1][1], V(-16.0f, -2.0f, 0.5f), true},
                        {m_Fielders[0][1], V(-16.0f, -2.0f, 0.5f), false},
                        {m_Fielders[1][1], V(-8.0f, -2.0f, 0.5f), false},
                        {nullptr, V(-16.0f, -2.0f, 0.5f), false}};
  for (const Case& c : cases) {
    m_Ball->m_pPassTarget = c.receiver;
    m_Ball->m_v3PassIntercept = c.intercept;
    g->InitActionMove();
    Position(g);
    EXPECT_EQ(g->mpPassTarget, c.watched ? c.receiver : nullptr);
    EXPECT_EQ(g->mbDoIntercept != 0, c.watched);
    EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE) << "no interception yet";
    tzVector3 target, facing, ball;
    u16 angle = 0;
    g->FindDesiredGoaliePosition(target, facing, ball, angle, c.watched ? &c.intercept : nullptr);
    EXPECT_NEAR(g->mv3TargetPosition.x, target.x, 1e-4f);
    EXPECT_NEAR(g->mv3TargetPosition.y, target.y, 1e-4f);
  }
  m_Ball->m_pPassTarget = nullptr;
}

// ---- holding the ball ------------------------------------------------------------------------

class GoalieHoldTest : public GoalieMoveTest {
protected:
  void SetUp() override {
    GoalieMoveTest::SetUp();
    m_Pad.m_nPadNum = 0;
    AIPadManager::mAIPads[0].m_pGlobalPad = &m_Pad;
  }
  // The home keeper at a point holding the ball, a human's or the computer's.
  Goalie* Holding(const tzVector3& at, bool human) {
    Goalie* g = HomeKeeperAt(at);
    PlaceBall(at);
    g->InitActionMoveWB();
    if (human) g->SetAIPad(Pad(0));
    return g;
  }
  KeeperPad m_Pad;
};

TEST_F(GoalieHoldTest, TakingTheBallGivesTheHumanItsTimeToPlay) {
  Goalie* g = Holding(V(-19.0f, 1.0f, 0.0f), true);
  EXPECT_EQ(g->GetBall(), m_Ball);
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE_WB);
  EXPECT_EQ(g->mnSubstate, GOALIEMOVE_DEFAULT);
  EXPECT_EQ(g->m_eAnimID, GANIM_IDLE_WB);
  EXPECT_FLOAT_EQ(g->mfWaitTime, 5.0f);
  EXPECT_FLOAT_EQ(g->mfTargetTime, 0.0f);
}

// In its box a human moves the keeper freely; at the box's front wall a push
// straight out stops it, a diagonal one slides along the wall, and outside
// the box with no input it walks back by itself.
TEST_F(GoalieHoldTest, AHumanKeeperIsHeldInsideItsBox) {
  const f32 X = cField::mfPenaltyBoxX, Y = cField::mfPenaltyBoxY;
  const GoalieTweaks* t = m_Goalies[0]->GetGoalieTweaks();
  // Stick headings are world headings here: the camera's remap is a quarter.
  struct Case {
    const char* what;
    tzVector3 at;
    u16 heading;
    f32 stick;
    f32 speed;
    u16 facing;   // the desired facing (the keeper's own when stopped)
  };
  const Case cases[] = {
      {"free in the box", V(-18.0f, 0.0f, 0.0f), 0x2000, 1.0f, t->fRunningSpeed, 0x2000},
      {"straight out at the front", V(-(X + 0.3f), 0.0f, 0.0f), 0x0000, 1.0f, 0.0f, 0x8000},
      {"within 39.5 degrees of out", V(-(X + 0.3f), 0.0f, 0.0f), 0x1C00, 1.0f, 0.0f, 0x8000},
      {"diagonally out at the front", V(-(X + 0.3f), 0.0f, 0.0f), 0x2800, 1.0f, t->fRunningSpeed, 0x43E8},
      {"diagonally out, the other way", V(-(X + 0.3f), 0.0f, 0.0f), 0xD800, 1.0f, t->fRunningSpeed, 0xBC18},
      {"straight out at the side", V(-18.0f, Y - 0.2f, 0.0f), 0x4000, 1.0f, 0.0f, 0x8000},
      {"along the side wall", V(-18.0f, Y - 0.2f, 0.0f), 0x6800, 1.0f, t->fRunningSpeed, 0x83E8},
      {"outside, no input", V(-(X - 1.0f), 0.0f, 0.0f), 0x0000, 0.0f, t->fJoggingSpeed, 0x8000},
      {"outside at the side, no input", V(-18.0f, Y + 1.0f, 0.0f), 0x0000, 0.0f, t->fJoggingSpeed, 0xC000},
      {"outside at the corner, no input", V(-(X - 1.0f), -(Y + 1.0f), 0.0f), 0x0000, 0.0f, t->fJoggingSpeed, 0x6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Goalie* g = Holding(c.at, true);
    g->m_aActualFacingDirection = 0x8000;
    m_Pad.polarAnalogLeft = {static_cast<u16>(c.heading), c.stick};
    g->UpdateActionState(kTick);
    EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE_WB);
    EXPECT_NEAR(g->m_fDesiredSpeed, c.speed, 1e-4f);
    EXPECT_LE(AngleApart(g->m_aDesiredFacingDirection, c.facing), 1);
    EXPECT_EQ(g->m_eAnimID, c.speed > 0.01f ? GANIM_JOG_FORWARD_WB : GANIM_IDLE_WB);
    g->ReleaseBall();
  }
}

// A human's buttons start a kick or a throw at once; a human who stands still facing
// the pitch waves; a human who does nothing has the ball distributed by the
// computer after the keeper's ball time.
TEST_F(GoalieHoldTest, AHumanKeeperPassesWavesOrHasTheBallPlayedForIt) {
  for (int press : {PAD_SHOOT, PAD_PASS}) {
    Goalie* g = Holding(V(-18.0f, 0.0f, 0.0f), true);
    g->m_eLastPadAction = PAD_DEKE;
    m_Pad.m_nJustPressed = press;
    g->UpdateActionState(kTick);
    m_Pad.m_nJustPressed = PAD_NONE;
    // The distribution's clip starts; the ball leaves at its release.
    EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_PASS) << press;
    EXPECT_EQ(g->GetBall(), m_Ball) << press;
    if (press == PAD_SHOOT) {
      EXPECT_EQ(g->m_eAnimID, GANIM_KICK_LONG);
      EXPECT_EQ(g->mpPassTarget, nullptr);
    }
    EXPECT_EQ(g->m_eLastPadAction, PAD_NONE);
    g->DoPassRelease();
    EXPECT_EQ(g->GetBall(), nullptr) << press;
  }
  Goalie* g = Holding(V(-18.0f, 0.0f, 0.0f), true);
  g->m_aActualFacingDirection = 0x1000;
  m_Pad.polarAnalogLeft = {0, 0.0f};
  for (int i = 0; i < 51; ++i) g->UpdateActionState(kTick);
  EXPECT_EQ(g->m_eAnimID, GANIM_WAVE_HIGH_WB);
  EXPECT_LT(g->mfTargetTime, 0.05f) << "the wave starts the count again";
  // The human's time runs out: the computer walks out and distributes.
  for (int i = 0; i < 250 && g->mnSubstate == GOALIEMOVE_DEFAULT; ++i) g->UpdateActionState(kTick);
  EXPECT_FLOAT_EQ(g->mfWaitTime, 0.0f);
  EXPECT_EQ(g->mnSubstate, GOALIEMOVE_RUN);
  EXPECT_EQ(g->GetBall(), m_Ball);
}

// The computer jogs out to at least 3 m before its line, facing within 19
// degrees of the centre, before it passes.
TEST_F(GoalieHoldTest, TheComputerWalksOutFacingTheCentreThenPasses) {
  const f32 L = GoalLineX();
  struct Case {
    tzVector3 at;
    u16 facing;
    bool passes;
  };
  const Case cases[] = {{V(-(L - 3.0f), 0.0f, 0.0f), 0x0000, true},  {V(-(L - 3.0f), 0.0f, 0.0f), 0x0DA0, true},
                        {V(-(L - 3.0f), 0.0f, 0.0f), 0x0E00, false}, {V(-(L - 2.9f), 0.0f, 0.0f), 0x0000, false},
                        {V(-14.0f, 3.0f, 0.0f), 0xE900, false},      {V(-14.0f, 3.0f, 0.0f), 0xF000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y << " facing " << c.facing);
    Goalie* g = Holding(c.at, false);
    g->UpdateActionState(kTick);
    ASSERT_EQ(g->mnSubstate, GOALIEMOVE_RUN);
    g->m_aActualFacingDirection = c.facing;
    g->UpdateActionState(kTick);
    EXPECT_EQ(g->mnSubstate, c.passes ? GOALIEMOVE_FINISH : GOALIEMOVE_RUN);
    if (!c.passes) {
      EXPECT_EQ(g->m_eAnimID, GANIM_JOG_FORWARD_WB);
      EXPECT_FLOAT_EQ(g->m_fDesiredSpeed, g->GetGoalieTweaks()->fRunningSpeed);
      g->ReleaseBall();
      continue;
    }
    g->UpdateActionState(kTick);
    EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_PASS);
    g->DoPassRelease();
    EXPECT_EQ(g->GetBall(), nullptr);
    EXPECT_EQ(m_Ball->m_pPrevOwner, g);
  }
}

// ---- tracking a target ----------------------------------------------------------------------

// The keeper turns a share of the bearing between its hands' future place and
// the target, and shifts a share of the gap, at most 0.12 a side.
TEST_F(GoalieMoveTest, TrackingATargetTurnsAndShiftsAShareOfTheGap) {
  Goalie* g = HomeKeeperAt(V(-18.0f, 0.0f, 0.0f), 0);
  LooseBallInfo info;
  info.mfPickupTime = 0.5f;
  g->mpLooseBallInfo = &info;
  // A bare keeper's hands are at its feet: the bearing is the target's.
  g->TrackTarget(V(-17.0f, 1.0f, 0.0f), 0.5f);
  const s32 bearing = static_cast<s32>(std::atan2(1.0f, 1.0f) * 65536.0f / 6.28318530718f);
  EXPECT_NEAR(bearing, 0x2000, 1);
  EXPECT_EQ(g->m_aActualFacingDirection, static_cast<u16>(bearing * 512 / 1024));
  EXPECT_EQ(g->m_aDesiredFacingDirection, g->m_aActualFacingDirection);
  EXPECT_NEAR(g->m_v3Position.x, -18.0f + 0.12f, 1e-5f);
  EXPECT_NEAR(g->m_v3Position.y, 0.12f, 1e-5f);
  HomeKeeperAt(V(-18.0f, 0.0f, 0.0f), 0);
  g->TrackTarget(V(-18.1f, -0.2f, 0.0f), 0.25f);
  EXPECT_NEAR(g->m_v3Position.x, -18.0f - 0.025f, 1e-5f);
  EXPECT_NEAR(g->m_v3Position.y, -0.05f, 1e-5f);
  g->mpLooseBallInfo = nullptr;
}

}  // namespace

}  // namespace goalietest
