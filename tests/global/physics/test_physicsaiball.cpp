// The match ball's body: the goal planes and the inside-net flag, the swept
// keeper and post tests, and its contact rules with bones, walls, goal
// planes and the stadium characters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/global/src/math/random.h"
#include "global/src/gamerender/motionblur.h"
#include "global/src/physics/physicsitems.h"
#include "tests/global/physics/bodies_fixture.h"

namespace {

using namespace bodiestest;

// Poses a ball body and checks what it does next. Most tests here build the body with MakeBall,
// set its place and speed, then call one method directly, such as PostUpdate, Contact or a sweep;
// a few run a whole PhysicsUpdate. Results are read back from the body, from the flags and
// counters on m_Ball, and from the events that TakePayloads drains, so a later count sees only
// newer events. The previous position in m_Ball is part of the input, because the sweeps and the
// goal-plane test work on the path from it to the body. Expectations that differ between the two
// programs branch on TZ_RELEASE.
class MatchBall : public BodiesTest {};

// ---- the goal planes ---------------------------------------------------------------------

TEST_F(MatchBall, TheGoalPlaneIsEnteredOnlyThroughTheMouth) {
  // Half the width bounds y on either side of zero, while the height bounds z from the ground up.
  // The edges themselves count as outside: a path exactly at W / 2, at H or at z = 0 does not
  // enter.
  const f32 W = kMouthWidth, H = kMouthHeight;
  struct Case {
    const char* what;
    tzVector3 prev, point;
    bool enters;
  } cases[] = {
      {"through the middle", V(20.5f, 0.0f, 1.0f), V(20.9f, 0.0f, 1.0f), true},
      {"at the other end", V(-20.5f, 0.0f, 1.0f), V(-20.9f, 0.0f, 1.0f), true},
      {"rising through, below the bar at the plane", V(20.0f, 0.0f, 0.5f), V(21.0f, 0.0f, 2.5f), true},
      {"along the ground", V(20.5f, 0.0f, 0.0f), V(20.9f, 0.0f, 0.0f), false},
      {"at the bar's height", V(20.5f, 0.0f, H), V(20.9f, 0.0f, H), false},
      {"above the bar", V(20.5f, 0.0f, H + 0.5f), V(20.9f, 0.0f, H + 0.5f), false},
      {"at the post's line", V(20.5f, W / 2, 1.0f), V(20.9f, W / 2, 1.0f), false},
      {"at the other post's line, other end", V(-20.5f, -W / 2, 1.0f), V(-20.9f, -W / 2, 1.0f), false},
      {"beside the goal", V(20.5f, W / 2 + 1.0f, 1.0f), V(20.9f, W / 2 + 1.0f, 1.0f), false},
      {"already beyond", V(kGoalPlane + 0.01f, 0.0f, 1.0f), V(20.9f, 0.0f, 1.0f), false},
      {"coming back out", V(20.9f, 0.0f, 1.0f), V(20.5f, 0.0f, 1.0f), false},
      {"still in front", V(20.0f, 0.0f, 1.0f), V(20.6f, 0.0f, 1.0f), false},
  };
  // The rising case fixes where the height is measured. Its path climbs from 0.5 to 2.5 over one
  // unit of x, so at the plane it is at 0.5 + 2 * (kGoalPlane - 20), and that height decides
  // rather than the one at the end of the step.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PhysicsAIBall::DidBallJustEnterNet(c.prev, c.point), c.enters);
  }
  // This test looks at the distance along x alone. The next line uses y = 5 and z = 9, far from
  // the mouth, and still gets "outside"; a ball exactly on the plane already counts as not
  // outside.
  EXPECT_TRUE(PhysicsAIBall::IsBallOutsideNet(V(kGoalPlane - 0.001f, 0.0f, 1.0f)));
  EXPECT_TRUE(PhysicsAIBall::IsBallOutsideNet(V(-(kGoalPlane - 0.001f), 5.0f, 9.0f)));
  EXPECT_FALSE(PhysicsAIBall::IsBallOutsideNet(V(kGoalPlane, 0.0f, 1.0f)));
  EXPECT_FALSE(PhysicsAIBall::IsBallOutsideNet(V(-kGoalPlane - 0.001f, 0.0f, 1.0f)));
}

// The ball's flag after each step of a path: the match ball's previous
// position trails by one step.
TEST_F(MatchBall, TheInsideNetFlagFollowsTheBallInAndOut) {
  // One entry of inside belongs to each point, and the loop indexes both lists with the same i, so
  // they must stay equally long.
  struct Path {
    const char* what;
    std::vector<tzVector3> points;
    std::vector<bool> inside;
  } paths[] = {
      {"in through the mouth, about, and out",
       {V(20.0f, 0.0f, 1.0f), V(20.5f, 0.0f, 1.0f), V(21.0f, 0.0f, 1.0f), V(21.5f, 1.5f, 1.0f), V(21.5f, 3.0f, 1.0f),
        V(20.0f, 3.0f, 1.0f)},
       {false, false, true, true, true, false}},
      {"in from beside the goal, then across behind it",
       {V(20.0f, 3.0f, 1.0f), V(20.5f, 3.0f, 1.0f), V(21.0f, 3.0f, 1.0f), V(21.0f, 1.0f, 1.0f), V(21.0f, 0.0f, 1.0f)},
       {false, false, false, false, false}},
      {"placed beyond the plane, then moving deeper",
       {V(21.0f, 0.0f, 1.0f), V(21.3f, 0.0f, 1.0f), V(21.5f, 0.0f, 1.0f)},
       {false, false, false}},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.what);
    PhysicsAIBall* ball = MakeBall(path.points[0], V(0.0f, 0.0f, 0.0f));
    for (size_t i = 0; i < path.points.size(); ++i) {
      // The body moves first, while m_Ball still holds older places. From step 2 on, its previous
      // position is points[i - 2]. In the first path, step 2 therefore tests 20.0 to 21.0, which
      // crosses the plane, and the flag turns on there.
      Place(path.points[i], V(0.0f, 0.0f, 0.0f));
      ball->PostUpdate();
      // Once set, the flag needs no new crossing: it holds at y = 3 behind the plane and drops
      // only when the ball is back in front. A ball that got behind the plane without crossing the
      // mouth never gains it, as the second and third paths show.
      EXPECT_EQ(ball->mbIsInsideNet, path.inside[i]) << "step " << i;
      // What the match ball copies after the step.
      m_Ball.m_v3PrevPosition = m_Ball.m_v3Position;
      // This has to follow the copy into the previous position. The other way round, both would
      // hold the same point and the tested path would be one step shorter.
      m_Ball.m_v3Position = path.points[i];
    }
  }
}

// A step that leaves the ball's numbers not finite puts it back where the
// step began, at rest, says so, and leaves the goal planes' flag alone.
TEST_F(MatchBall, AStepThatIsNotFiniteIsReportedAndPutsTheBallBackAtRest) {
  // Both kinds of bad number are tried, since a check written only for values that are not a
  // number would let an infinite one through.
  const f32 nan = std::nanf("");
  const f32 inf = INFINITY;
  const tzVector3 inFront = V(kGoalPlane - 0.5f, 0.5f, 1.0f);
  struct Case {
    const char* what;
    tzVector3 start;
    bool inside;
    tzVector3 velocity, spin;
    const tzVector3* prev;   // the match ball's previous place (none: the start)
  } const cases[] = {
      {"a velocity not a number, on the pitch", V(5.0f, 2.0f, 1.0f), false, V(nan, 0.0f, 0.0f), V(0, 0, 0), nullptr},
      {"a velocity not a number, in the net", V(kGoalPlane + 0.3f, 0.5f, 1.0f), true, V(0.0f, nan, 1.0f), V(0, 0, 0),
       nullptr},
      // The step never happened: it did not carry the ball into the goal.
      {"a velocity not a number, just past the mouth", V(kGoalPlane + 0.3f, 0.5f, 1.0f), false, V(nan, 0.0f, 0.0f),
       V(0, 0, 0), &inFront},
      {"an infinite fall beside the mouth", V(kGoalPlane - 0.1f, 0.0f, 1.0f), false, V(0.0f, 0.0f, -inf),
       V(0, 0, 0), nullptr},
      {"a spinning ball's velocity not a number", V(-3.0f, -4.0f, 0.5f), false, V(2.0f, nan, 0.0f),
       V(0.0f, 0.0f, 20.0f), nullptr},
  };
  // (A spin that is not a number the library's step repairs on its own.)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsAIBall* ball = MakeBall(c.start, V(0.0f, 0.0f, 0.0f));
    // Set after the body is made, so that the path to the start crosses the mouth. An ordinary
    // step ending there would turn the inside-net flag on; this one has to leave it off.
    if (c.prev != nullptr) m_Ball.m_v3PrevPosition = *c.prev;
    ball->mbIsInsideNet = c.inside;
    ball->SetLinearVelocity(c.velocity);
    ball->SetAngularVelocity(c.spin);
    // The report is looked for on stderr, so the capture has to open before the step and be read
    // straight after it. Only the words "not finite" are required, which leaves the rest of the
    // message free.
    testing::internal::CaptureStderr();
    PhysicsUpdate(g_PhysicsWorld, kTick);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("not finite"), std::string::npos) << report;
    const tzVector3 p = BallPosition(), v = BallVelocity();
    tzVector3 w;
    ball->GetAngularVelocity(w);
    tzMatrix4 r;
    ball->GetRotation(r);
    // The expected place is where the body stood before the step, not the match ball's previous
    // position. The third case tells the two apart, as its previous position lies in front of the
    // plane.
    EXPECT_FLOAT_EQ(p.x, c.start.x);
    EXPECT_FLOAT_EQ(p.y, c.start.y);
    EXPECT_FLOAT_EQ(p.z, c.start.z);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(w.x, 0.0f);
    EXPECT_EQ(w.z, 0.0f);
    // The rotation is checked as well, because one bad element there would spoil later steps even
    // with place and speed repaired.
    for (f32 e : r.e) EXPECT_TRUE(std::isfinite(e));
    EXPECT_EQ(ball->mbIsInsideNet, c.inside);
    // The infinite fall must not pass for a landing: a step that is undone raises no ground event.
    EXPECT_EQ(Count(TakePayloads(), GE_BALL_GROUND_COLLISION), 0);

    // The next step is an ordinary one: the ball falls, without a report.
    testing::internal::CaptureStderr();
    PhysicsUpdate(g_PhysicsWorld, kTick);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("not finite"), std::string::npos);
    // Starting from rest, one step of gravity is enough to make the vertical speed negative, which
    // shows that the body was not left frozen by the repair.
    EXPECT_LT(BallVelocity().z, 0.0f);
    EXPECT_TRUE(std::isfinite(BallPosition().z));
  }
}

// ---- the swept keeper test ---------------------------------------------------------------

class KeeperSweep : public BodiesTest {
protected:
  // Goes in the reverse order of SetUp: the keeper's body was made after the base was set up, so
  // it is released before the base is torn down.
  void TearDown() override {
    ReleaseBody(&keeper_);
    BodiesTest::TearDown();
  }
  // Puts a keeper into the second team and into slot 8 of the global characters, with his body at
  // x = 19, in front of the goal plane. The tests add only the bones they need, so each knows
  // exactly what the ball can hit.
  void SetUp() override {
    BodiesTest::SetUp();
    keeper_.m_pTeam = &m_Teams[1];
    g_pCharacters[8] = &keeper_;
    body_ = MakeBody<PhysicsGoalie>(&keeper_, V(19.0f, 0.0f, 0.0f));
  }
  // A shot from two steps ago at q to p now, at the velocity.
  void Shot(const tzVector3& q, const tzVector3& p, const tzVector3& v) {
    // An existing body is used again, so what it remembers, such as the steps since the last
    // keeper contact, carries over from shot to shot. A test that needs a fresh count must reset
    // m_BallBody first.
    if (m_BallBody == nullptr) MakeBall(p, v);
    Place(p, v);
    m_Ball.m_v3PrevPosition = q;
    // The sweep passes over a ball marked as slow. The mark is normally worked out at the end of a
    // step, which these tests do not run, so it is cleared by hand.
    m_BallBody->mbBallSpeedBelowSweepTestThreshold = false;
  }
  TestGoalie keeper_;
  PhysicsGoalie* body_ = nullptr;
};

// The path from x = 17 to x = 20 jumps clean over the bone at 19, so no single position at the end
// of a step would show a contact. Only a sweep along the path can find it.
TEST_F(KeeperSweep, AFastBallThroughTheBonesReboundsWithItsShare) {
  AddBone(body_, V(0.0f, 0.0f, 0.1f), 0.3f, PHYSBONE_GOALIE_STOMACH);   // centre (19, 0, 1)
  Shot(V(17.0f, 0.0f, 1.0f), V(20.0f, 0.0f, 1.0f), V(30.0f, 0.0f, 0.0f));
  // The curve and the trail are switched on beforehand so that the test can see the rebound end
  // them.
  m_BallBody->m_bUseMagnusEffect = true;
  m_Ball.m_pBlurHandler = BlurManager::GetNewHandler("global/shotstreak", 0.18f, 1.0f, false);
  m_BallBody->CheckIfBallWentThroughGoalie();

  // The rebound returns a small part of the 30 m/s: 5.25 in the release program and 4.5 in the
  // other.
  const f32 share = TZ_RELEASE ? 0.175f : 0.15f;
  const tzVector3 v = BallVelocity();
  EXPECT_NEAR(v.x, -30.0f * share, 1e-3f);
  EXPECT_NEAR(v.y, 0.0f, 1e-4f);
  EXPECT_NEAR(v.z, 0.0f, 1e-4f);
  // The ball is put back where it first touched the bone.
  EXPECT_NEAR(BallPosition().x, 19.0f - 0.48f, 1e-3f);
  // The keeper is asked once for the whole sweep and is given the normal that points from the bone
  // back toward the ball, here along -x.
  EXPECT_EQ(keeper_.asked, 1);
  EXPECT_NEAR(keeper_.lastNormal.x, -1.0f, 1e-4f);
  EXPECT_FALSE(m_BallBody->m_bUseMagnusEffect);
  // The count stands at 1 straight after the rebound. It is the same count that holds off further
  // swept rebounds for the next steps.
  EXPECT_EQ(m_BallBody->m_goalieContactFramesAgo, 1);
  EXPECT_EQ(m_Ball.m_pBlurHandler == nullptr, TZ_RELEASE != 0) << "the release program cuts the trail";
  // In the program that leaves the trail alone, the handler is still attached here, so the test
  // ends it itself.
  m_Ball.KillBlurHandler();
  const auto events = TakePayloads();
  ASSERT_EQ(Count(events, GE_PLAYER_BALL_COLLISION), 1);
  for (const Payload& p : events) {
    if (p.number != GE_PLAYER_BALL_COLLISION) continue;
    EXPECT_EQ(p.player, &keeper_);
    EXPECT_EQ(p.ball, &m_Ball);
    EXPECT_EQ(p.bone, 0);
  }
}

// Checks which kinds of save bend the rebound. Going by the name is not enough: the standing
// deflection behaves like a catch and sends the ball straight back, while the diving one, the
// punch and the leg save add a sideways and an upward part.
TEST_F(KeeperSweep, DeflectingSavesSendTheBallAwayByTheSavesPlace) {
  AddBone(body_, V(0.0f, 0.0f, 0.1f), 0.3f, PHYSBONE_GOALIE_STOMACH);
  const f32 share = TZ_RELEASE ? 0.175f : 0.15f;
  SaveData save;
  save.mv3SavePos = V(0.0f, 0.5f, 0.25f);
  keeper_.mpSaveData = &save;
  struct Case {
    u32 type;
    bool deflects;
  } cases[] = {{GOALIESAVE_STAND_CATCH, false}, {GOALIESAVE_STAND_DEFLECT, false}, {GOALIESAVE_DIVE_DEFLECT, true},
               {GOALIESAVE_PUNCH, true},        {GOALIESAVE_LEG, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    save.muSaveType = c.type;
    // Without a new body, the contact count of the previous case would still be running and the
    // sweep would refuse this shot.
    m_BallBody.reset();
    Shot(V(17.0f, 0.0f, 1.0f), V(20.0f, 0.0f, 1.0f), V(30.0f, 0.0f, 0.0f));
    // A copy of the default seed lets the test draw the same numbers as the sweep without using up
    // the shared sequence. It must be taken before the sweep, and the sideways number must be
    // drawn before the upward one.
    u32 seed = tzDefaultSeed;
    m_BallBody->CheckIfBallWentThroughGoalie();
    tzVector3 expected = V(-30.0f, 0.0f, 0.0f);
    if (c.deflects) {
      // Facing along +x: the keeper's frame is the world's.
      const f32 y = 0.2f + tzRandomf(0.1f, &seed), z = 0.15f + tzRandomf(0.05f, &seed);
      // The deflection is built at full speed and the share is applied to the sum. With a drawn y
      // of 0.2, the sideways part is 2.5 * 30 * 0.2 = 15, which becomes 2.625 at a share of 0.175.
      expected = V(-30.0f + 0.5f, (0.5f + 2.0f) * 30.0f * y, (0.5f + 0.25f) * 30.0f * z);
    }
    const tzVector3 v = BallVelocity();
    EXPECT_NEAR(v.x, expected.x * share, 1e-3f);
    EXPECT_NEAR(v.y, expected.y * share, 1e-3f);
    EXPECT_NEAR(v.z, expected.z * share, 1e-3f);
  }
  // The save data is local to this test, so the keeper must not go on pointing at it after the
  // test ends.
  keeper_.mpSaveData = nullptr;
}

TEST_F(KeeperSweep, ASlowBallMeetsTheBonesThroughOrdinaryContacts) {
  PhysicsBoneVolume* bone = AddBone(body_, V(0.0f, 0.0f, 0.1f), 0.3f, PHYSBONE_GOALIE_STOMACH);
  Shot(V(18.4f, 0.0f, 1.0f), V(18.5f, 0.0f, 1.0f), V(4.9f, 0.0f, 0.0f));
  // At the end of the last step the ball was below the sweep speed.
  m_BallBody->mbBallSpeedBelowSweepTestThreshold = true;
  m_BallBody->CheckIfBallWentThroughGoalie();
  EXPECT_FLOAT_EQ(BallVelocity().x, 4.9f);
  EXPECT_EQ(keeper_.asked, 0);
  // The two ways of meeting a keeper exclude each other. A slow ball is left to the solver's
  // contacts, and a fast one is refused them because the sweep answers for it; accepting both
  // would make one touch count twice.
  dContact c = Touch(m_BallBody.get(), V(-1.0f, 0.0f, 0.0f), V(18.7f, 0.0f, 1.0f));
  EXPECT_EQ(m_BallBody->Contact(bone->m_pObject, &c, 1), PHYSICS_CONTACT_PUSH_BOTH);
  // A fast one is refused them.
  m_BallBody->mbBallSpeedBelowSweepTestThreshold = false;
  EXPECT_EQ(m_BallBody->Contact(bone->m_pObject, &c, 1), PHYSICS_CONTACT_NONE);

  // The step's end decides the flag: just below 5, and 5 itself.
  Place(V(0.0f, 0.0f, 1.0f), V(4.99f, 0.0f, 0.0f));
  // The flag is worked out here from the speed after the step and used during the next one. The
  // limit is strict: 4.99 counts as slow and 5.0 as fast.
  m_BallBody->PostUpdate();
  EXPECT_TRUE(m_BallBody->mbBallSpeedBelowSweepTestThreshold);
  Place(V(0.0f, 0.0f, 1.0f), V(5.0f, 0.0f, 0.0f));
  m_BallBody->PostUpdate();
  EXPECT_FALSE(m_BallBody->mbBallSpeedBelowSweepTestThreshold);
}

// Each turn fires the same shot again at +30, so a negative speed afterwards can only come from a
// rebound in that turn. After the hit in step 0, steps 1, 2 and 3 are refused, and step 4 is the
// first to rebound again.
TEST_F(KeeperSweep, NoTwoSweptReboundsWithinThreeSteps) {
  AddBone(body_, V(0.0f, 0.0f, 0.1f), 0.3f, PHYSBONE_GOALIE_STOMACH);
  std::vector<int> hits;
  for (int step = 0; step < 6; ++step) {
    Shot(V(17.0f, 0.0f, 1.0f), V(20.0f, 0.0f, 1.0f), V(30.0f, 0.0f, 0.0f));
    m_BallBody->CheckIfBallWentThroughGoalie();
    if (BallVelocity().x < 0.0f) hits.push_back(step);
  }
  EXPECT_EQ(hits, (std::vector<int>{0, 4}));
}

TEST_F(KeeperSweep, AKeeperWhoTakesTheBallLeavesItAndTheCountAlone) {
  AddBone(body_, V(0.0f, 0.0f, 0.1f), 0.3f, PHYSBONE_GOALIE_STOMACH);
  // With rebound off, the keeper is still asked, but the sweep then changes nothing: the speed
  // stays, no event is raised and the contact count does not start.
  keeper_.rebound = false;
  Shot(V(17.0f, 0.0f, 1.0f), V(20.0f, 0.0f, 1.0f), V(30.0f, 0.0f, 0.0f));
  m_BallBody->CheckIfBallWentThroughGoalie();
  EXPECT_EQ(keeper_.asked, 1);
  EXPECT_FLOAT_EQ(BallVelocity().x, 30.0f);
  EXPECT_EQ(m_BallBody->m_goalieContactFramesAgo, BALL_GOALIE_CONTACT_NEVER);
  EXPECT_EQ(Count(TakePayloads(), GE_PLAYER_BALL_COLLISION), 0);

  // Holding the ball, or while he may not take it, the keeper is not swept.
  keeper_.rebound = true;
  m_Ball.m_pOwner = &keeper_;
  m_BallBody->CheckIfBallWentThroughGoalie();
  // Ownership is given back before the timer is set, so each of the two conditions has to stop the
  // sweep by itself. The count of questions stays at 1 through both.
  m_Ball.m_pOwner = nullptr;
  keeper_.m_tNoPickupTimer.SetSeconds(0.5f);
  m_BallBody->CheckIfBallWentThroughGoalie();
  EXPECT_EQ(keeper_.asked, 1);
  EXPECT_EQ(m_BallBody->m_goalieContactFramesAgo, BALL_GOALIE_CONTACT_NEVER);
}

TEST_F(KeeperSweep, BonesMetFromOppositeSidesSendTheBallStraightBack) {
  // Two bones closing on the ball's path from either side touch it at the
  // same moment: their directions cancel out.
  const tzVector3 prevA = V(19.0f, 1.0f, 1.0f), prevB = V(19.0f, -1.0f, 1.0f);
  // Each bone moves across y = 0 while the ball runs along it. Halfway, the ball is at x = 19 and
  // the bones are at y = 1 - 1.04 * 0.5 = 0.48 and -0.48. That is exactly the two radii, 0.3 +
  // 0.18, so both touch at the same moment with normals along -y and +y.
  AddBone(body_, V(0.0f, -0.04f, 0.1f), 0.3f, PHYSBONE_GOALIE_L_HAND, &prevA);
  AddBone(body_, V(0.0f, 0.04f, 0.1f), 0.3f, PHYSBONE_GOALIE_R_HAND, &prevB);
  tzVector3 normal, position;
  ASSERT_TRUE(body_->SweepTestEveryBone(kBallRadius, V(18.5f, 0.0f, 1.0f), V(19.5f, 0.0f, 1.0f), normal, position));
  EXPECT_LT(Length(normal), 0.001f) << "the average of two opposite directions";

  // A normal of almost no length gives no direction to rebound in. The ball is then sent back
  // against its own motion, and the keeper is told that direction, -1 along x, instead of the
  // empty average.
  Shot(V(18.5f, 0.0f, 1.0f), V(19.5f, 0.0f, 1.0f), V(25.0f, 0.0f, 0.0f));
  m_BallBody->CheckIfBallWentThroughGoalie();
  const f32 share = TZ_RELEASE ? 0.175f : 0.15f;
  const tzVector3 v = BallVelocity();
  EXPECT_NEAR(v.x, -25.0f * share, 1e-3f);
  EXPECT_NEAR(v.y, 0.0f, 1e-3f);
  EXPECT_NEAR(keeper_.lastNormal.x, -1.0f, 1e-4f);
}

TEST_F(KeeperSweep, ABoneTouchedAtTheStepsEndsIsNoHit) {
  // A still bone of radius 0.5 at the origin; a ball of radius 0.5.
  PhysicsGoalie* body = MakeBody<PhysicsGoalie>(&keeper_, V(0.0f, 0.0f, -kCentreOfMass));
  AddBone(body, V(0.0f, 0.0f, 0.0f), 0.5f, PHYSBONE_GOALIE_HEAD);
  struct Case {
    const char* what;
    tzVector3 start, end;
    bool hit;
  } cases[] = {
      {"touching at the start", V(1.0f, 0.0f, 0.0f), V(0.5f, 0.0f, 0.0f), false},
      {"touching at the end", V(3.0f, 0.0f, 0.0f), V(1.0f, 0.0f, 0.0f), false},
      {"halfway", V(2.0f, 0.0f, 0.0f), V(0.0f, 0.0f, 0.0f), true},
      {"passing beside", V(2.0f, 1.5f, 0.0f), V(-2.0f, 1.5f, 0.0f), false},
  };
  // The two radii make a reach of 1, so a touch happens when the centres are 1 apart. The hit must
  // fall strictly inside the step: moving from 2 to 0, the touch comes halfway and counts, while a
  // touch at the very start or end does not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The sevens are marks that no hit here would produce, so a miss that wrote to its outputs
    // would show.
    tzVector3 normal = V(7.0f, 7.0f, 7.0f), position = V(7.0f, 7.0f, 7.0f);
    EXPECT_EQ(body->SweepTestEveryBone(0.5f, c.start, c.end, normal, position), c.hit);
    if (c.hit) {
      // The position returned is the centre of the ball at the touch, x = 1, not the point on the
      // bone's surface at 0.5.
      EXPECT_NEAR(position.x, 1.0f, 1e-4f);
      EXPECT_NEAR(normal.x, 1.0f, 1e-4f);
    } else {
      EXPECT_FLOAT_EQ(normal.x, 7.0f) << "a miss leaves the outputs alone";
      EXPECT_FLOAT_EQ(position.x, 7.0f);
    }
  }
}

TEST_F(KeeperSweep, AFarBallFailsTheBoundingTest) {
  AddBone(body_, V(0.0f, 0.0f, 0.1f), 0.3f, PHYSBONE_GOALIE_STOMACH);
  tzVector3 normal, position;
  // Bounding sphere: radius 3.6 around (19, 0, 2.7); reach 0.18 + 1 + 3.6.
  const tzVector3 unused = V(0, 0, 0);
  // The quick test measures from the start of the path. From (12, 0, 1) the distance to the
  // sphere's centre is about 7.2, beyond the reach of 4.78; from x = 17 it is about 2.6, and the
  // bones are then swept.
  EXPECT_FALSE(body_->SweepTestForBallContact(V(12.0f, 0.0f, 1.0f), V(20.0f, 0.0f, 1.0f), unused, kBallRadius, normal,
                                              position))
      << "a start 7 away is out of reach even on a path through the keeper";
  EXPECT_TRUE(body_->SweepTestForBallContact(V(17.0f, 0.0f, 1.0f), V(20.0f, 0.0f, 1.0f), unused, kBallRadius, normal,
                                             position));
}

// ---- the swept post test -------------------------------------------------------------------

TEST_F(MatchBall, APostBounceKeepsItsShareAndNudgesASlowBallOut) {
  tzVector3 post;
  m_Nets[1]->GetPostLocation(post, 1, 0.0f);
  // The path runs from one unit in front of the post to 0.2 past its centre line, at the post's
  // own y, so it meets the post head on.
  const tzVector3 q = V(post.x - 1.0f, post.y, 0.5f), p = V(post.x + 0.2f, post.y, 0.5f);
  struct Case {
    f32 speed;
    f32 expectedX;
  } cases[] = {
      {10.0f, -0.35f * 10.0f},
      {0.5f, -0.35f * 0.5f - 0.3f},
  };
  // The bounce keeps 0.35 of the speed, and a slow ball gets 0.3 more away from the post. At 10
  // m/s the result is -3.5; at 0.5 it is -0.175 - 0.3 = -0.475, so a weak touch does not leave the
  // ball resting on the post.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    PhysicsAIBall* ball = MakeBall(p, V(c.speed, 0.0f, 0.0f));
    ball->SetAngularVelocity(V(0.0f, 10.0f, 0.0f));
    m_Ball.m_v3PrevPosition = q;
    // The counter lives on the match ball and not on the body, so it goes on from case to case and
    // has to be compared with its value just before the sweep.
    const u32 paths = m_Ball.m_bBallPathChangeCount;
    ball->CheckIfBallWentThroughGoalPost();
    EXPECT_NEAR(BallVelocity().x, c.expectedX, 1e-4f);
    tzVector3 w;
    ball->GetAngularVelocity(w);
    // A fifth of the spin is lost at the post, from 10 to 8.
    EXPECT_NEAR(w.y, 8.0f, 1e-4f);
    EXPECT_EQ(m_Ball.m_bBallPathChangeCount, paths + 1);
    EXPECT_LT(BallPosition().x, post.x - 0.28f + 0.001f) << "in front of the post";
  }

  // A held ball is not swept.
  PhysicsAIBall* ball = MakeBall(p, V(10.0f, 0.0f, 0.0f));
  cFielder holder;
  PhysicsCharacter* carrier = MakeBody<PhysicsCharacter>(&holder, V(0.0f, 0.0f, 0.0f));
  // Being contained by a character is what makes the ball held. The path is the one that bounced
  // above, so an unchanged counter shows that the sweep was skipped.
  carrier->ContainObject(ball);
  m_Ball.m_v3PrevPosition = q;
  const u32 paths = m_Ball.m_bBallPathChangeCount;
  ball->CheckIfBallWentThroughGoalPost();
  EXPECT_EQ(m_Ball.m_bBallPathChangeCount, paths);
  carrier->ReleaseObject();
}

// ---- walls, corners and the goal planes ------------------------------------------------------

PhysicsObject* SideWall() {
  // The ground comes first, then the walls in the pitch's side-line order.
  for (tzListIterator<PhysicsObject*> it = g_StaticPhysicsPrimitives.GetIterator(); !it.Done(); it.Next()) {
    PhysicsObject* o = it.Value();
    if (o->GetObjectType() != PHYSICS_OBJECT_WALL) continue;
    dVector4 plane;
    dGeomPlaneGetParams(o->m_Geom, plane);
    // A plane's first three parameters are its normal. The walls face the pitch, so a normal along
    // -y belongs to the wall on the +y side. When no wall matches, the result is null, which the
    // caller checks.
    if (plane[1] < -0.5f) return o;   // the wall at y = +side line
  }
  return nullptr;
}

TEST_F(MatchBall, ASideWallCutsAFastBallAndRaisesItsEvent) {
  PhysicsObject* wall = SideWall();
  ASSERT_NE(wall, nullptr);
  struct Case {
    tzVector3 v;
    f32 horizontalAfter;
    bool event;
  } cases[] = {
      {V(0.0f, 30.0f, 4.0f), 20.0f, true},
      {V(6.0f, 8.0f, 0.0f), 10.0f, true},
      {V(0.0f, 4.0f, 0.0f), 4.0f, false},
  };
  int trailsCut = 0;
  // The horizontal speed is capped at 20, so 30 drops to 20, while (6, 8) has a length of 10 and
  // stays. The event has its own, lower limit: 10 raises it and 4 does not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v.y);
    PhysicsAIBall* ball = MakeBall(V(0.0f, kSideLine - 0.2f, 1.0f), c.v);
    m_Ball.m_pBlurHandler = BlurManager::GetNewHandler("global/shotstreak", 0.18f, 1.0f, false);
    // Turning the coupling off through its setter clears the spin timer as well. The flag is then
    // set directly, which avoids the delay that the setter would start.
    ball->SetUseAngularVelocity(false);
    ball->m_bUseAngularVel = true;
    ball->SetAngularVelocity(V(10.0f, 0.0f, 0.0f));
    m_Ball.mbCanDamage = true;
    m_Ball.m_tShotTimer.SetSeconds(1.0f);
    dContact contact = Touch(ball, V(0.0f, -1.0f, 0.0f), V(0.0f, kSideLine, 1.0f));
    EXPECT_EQ(ball->Contact(wall, &contact, 1), PHYSICS_CONTACT_PUSH_BOTH);
    trailsCut += m_Ball.m_pBlurHandler == nullptr ? 1 : 0;
    m_Ball.KillBlurHandler();
    const tzVector3 v = BallVelocity();
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), c.horizontalAfter, 1e-3f);
    // Damage ends at any touch of the wall, even the slow one that raises no event.
    EXPECT_FALSE(m_Ball.mbCanDamage);
    tzVector3 w;
    ball->GetAngularVelocity(w);
    EXPECT_NEAR(w.x, c.event ? 9.0f : 10.0f, 1e-4f) << "the spin is cut with the event";
    const auto events = TakePayloads();
    EXPECT_EQ(Count(events, GE_BALL_WALL_COLLISION), c.event ? 1 : 0);
    for (const Payload& p : events) {
      if (p.number != GE_BALL_WALL_COLLISION) continue;
      EXPECT_NEAR(p.length, Length(c.v), 1e-3f) << "the full speed before the cut";
      EXPECT_TRUE(p.shot);
      EXPECT_FALSE(p.perfect);
      EXPECT_FLOAT_EQ(p.normal.y, -1.0f);
    }
    // Clears the running shot, which is what marked the event as a shot, before the next case or
    // test.
    m_Ball.m_tShotTimer.SetSeconds(0.0f);
  }
  EXPECT_EQ(trailsCut, TZ_RELEASE ? 2 : 0);
}

TEST_F(MatchBall, WallsLetTheBallIntoTheGoalAndTheNetHoldsItFromInside) {
  PhysicsObject* endWall = nullptr;
  for (tzListIterator<PhysicsObject*> it = g_StaticPhysicsPrimitives.GetIterator(); !it.Done(); it.Next()) {
    dVector4 plane;
    if (it.Value()->GetObjectType() != PHYSICS_OBJECT_WALL) continue;
    dGeomPlaneGetParams(it.Value()->m_Geom, plane);
    // The normal points back to the pitch along -x, so this is the wall behind the goal at the
    // positive end.
    if (plane[0] < -0.5f) endWall = it.Value();   // the wall at x = +goal line
  }
  ASSERT_NE(endWall, nullptr);
  PhysicsFinitePlane* back = PhysicsNet::spPhysNetPositiveX->mpBackWall;
  PhysicsFinitePlane* side = PhysicsNet::spPhysNetPositiveX->mpSideWall1;
  tzVector3 centre = V(0.0f, 0.0f, 5.0f), ax = V(1.0f, 0.0f, 0.0f), ay = V(0.0f, 1.0f, 0.0f);
  // A finite plane that belongs to no net. It obeys the same inside-only rule but keeps its own
  // contact softness, which is what separates the two kinds in the loop below.
  PhysicsFinitePlane stadium(nullptr, centre, ax, ay, true, 1.0f);

  PhysicsAIBall* ball = MakeBall(V(20.5f, 0.0f, 1.0f), V(10.0f, 0.0f, 0.0f));
  const tzVector3 n = V(-1.0f, 0.0f, 0.0f);
  dContact c = Touch(ball, n, V(kGoalLine, 0.0f, 1.0f));
  // The inside-net flag is still off here. The mouth lets the ball through because of where the
  // ball stands, or the wall would stop a shot before it could cross the plane.
  EXPECT_EQ(ball->Contact(endWall, &c, 1), PHYSICS_CONTACT_NONE) << "in the mouth";
  Place(V(20.5f, kMouthWidth / 2 + 0.5f, 1.0f), V(10.0f, 0.0f, 0.0f));
  EXPECT_EQ(ball->Contact(endWall, &c, 1), PHYSICS_CONTACT_PUSH_BOTH) << "beside the goal";
  m_Ball.m_tNoPickupTimer.SetSeconds(0.1f);
  EXPECT_EQ(ball->Contact(endWall, &c, 1), PHYSICS_CONTACT_NONE) << "just after a shot";
  m_Ball.m_tNoPickupTimer.SetSeconds(0.0f);

  for (PhysicsObject* plane : {static_cast<PhysicsObject*>(back), static_cast<PhysicsObject*>(side),
                               static_cast<PhysicsObject*>(&stadium)}) {
    ball->mbIsInsideNet = false;
    c = Touch(ball, n, V(22.0f, 0.0f, 1.0f));
    EXPECT_EQ(ball->Contact(plane, &c, 1), PHYSICS_CONTACT_NONE) << "from outside";
    ball->mbIsInsideNet = true;
    // A starting value unlike the net's 0.03 shows whether the contact was rewritten. The planes
    // of the net write their own softness, and the stadium plane leaves the 0.5 as it was.
    c.surface.soft_cfm = 0.5f;
    EXPECT_EQ(ball->Contact(plane, &c, 1), PHYSICS_CONTACT_PUSH_BOTH) << "from inside";
    EXPECT_FLOAT_EQ(c.surface.soft_cfm, plane == &stadium ? 0.5f : 0.03f);
    EXPECT_EQ(ball->Contact(endWall, &c, 1), PHYSICS_CONTACT_NONE) << "inside, the walls let it be";
  }
}

TEST_F(MatchBall, ALandingRaisesTheGroundEventAndEndsTheDamage) {
  // The centre starts at 0.1, below the radius of 0.18, and is falling, so PostUpdate itself
  // treats this as a landing without any contact from the solver.
  PhysicsAIBall* ball = MakeBall(V(0.0f, 0.0f, 0.1f), V(0.0f, 0.0f, -3.0f));
  m_Ball.mbCanDamage = true;
  ball->PostUpdate();
  EXPECT_FALSE(m_Ball.mbCanDamage);
  // Taken now but looked at again further down, where the length is checked: for a landing it is
  // the signed vertical speed, -3, not the size of the velocity.
  auto events = TakePayloads();
  ASSERT_EQ(Count(events, GE_BALL_GROUND_COLLISION), 1);
  for (const Payload& p : events) {
    if (p.number == GE_BALL_GROUND_COLLISION) {
      EXPECT_FALSE(p.shot);
    }
  }
  // A perfect shot's landing: the release program marks it a shot and ends
  // the ball's trail.
  m_Ball.m_tShotTimer.SetSeconds(1.0f);
  m_Ball.mbIsPerfectShot = true;
  m_Ball.m_pBlurHandler = BlurManager::GetNewHandler("global/greenshotstreak", 0.18f, 1.0f, true);
  Place(V(0.0f, 0.0f, 0.1f), V(0.0f, 0.0f, -3.0f));
  ball->PostUpdate();
  for (const Payload& p : TakePayloads()) {
    if (p.number == GE_BALL_GROUND_COLLISION) {
      EXPECT_EQ(p.shot, TZ_RELEASE != 0);
    }
  }
  EXPECT_EQ(m_Ball.m_pBlurHandler == nullptr, TZ_RELEASE != 0);
  m_Ball.KillBlurHandler();
  m_Ball.m_tShotTimer.SetSeconds(0.0f);
  for (const Payload& p : events) {
    if (p.number == GE_BALL_GROUND_COLLISION) {
      EXPECT_FLOAT_EQ(p.length, -3.0f);
    }
  }

  // A gentle one does not; nor does anything while the no-pickup timer runs.
  Place(V(0.0f, 0.0f, 0.1f), V(0.0f, 0.0f, -0.9f));
  // The gentle landing is not counted on its own. Its events, if there were any, would still be
  // waiting for the last count, so the zero there covers both this landing and the one under the
  // timer.
  ball->PostUpdate();
  m_Ball.m_tNoPickupTimer.SetSeconds(0.1f);
  m_Ball.mbCanDamage = true;
  Place(V(0.0f, 0.0f, 0.1f), V(0.0f, 0.0f, -3.0f));
  ball->PostUpdate();
  // While the no-pickup timer runs, a landing at full speed does not even end the damage, so a
  // ball that has just been kicked near the ground keeps it.
  EXPECT_TRUE(m_Ball.mbCanDamage);
  EXPECT_EQ(Count(TakePayloads(), GE_BALL_GROUND_COLLISION), 0);
}

TEST_F(MatchBall, ASuperShotPassesFieldPlayersAndInTheReleaseProgramTheStadiumCharacters) {
  cFielder fielder;
  PhysicsCharacter* body = MakeBody<PhysicsCharacter>(&fielder, V(5.0f, 0.0f, 0.0f));
  PhysicsBoneVolume* bone = AddBone(body, V(0.0f, 0.0f, 0.5f), 0.2f, PHYSBONE_FIELDER_HEAD);
  PhysicsNPC npc(0.5f);
  PhysicsAIBall* ball = MakeBall(V(4.7f, 0.0f, 1.4f), V(30.0f, 0.0f, 0.0f));
  dContact c = Touch(ball, V(-1.0f, 0.0f, 0.0f), V(4.8f, 0.0f, 1.4f));
  // The pass-through needs a shoot-to-score shot. Its flag is cleared below while the timer still
  // runs, and the contacts become ordinary again, so the timer alone is not enough.
  m_Ball.m_tShotTimer.SetSeconds(1.0f);
  m_Ball.mbIsShootToScoreShot = true;
  EXPECT_EQ(ball->Contact(bone->m_pObject, &c, 1), PHYSICS_CONTACT_NONE);
  fielder.m_tNoPickupTimer.SetSeconds(1.0f);
  EXPECT_EQ(ball->Contact(bone->m_pObject, &c, 1), PHYSICS_CONTACT_NONE);
  // Both contacts were let through, but only the first raised the event. The fielder's own
  // no-pickup timer silences the second one without making him solid.
  EXPECT_EQ(Count(TakePayloads(), GE_SUPER_SHOT_BALL_COLLISION), 1) << "not while he may not take the ball";
  EXPECT_EQ(ball->Contact(&npc, &c, 1), TZ_RELEASE ? PHYSICS_CONTACT_NONE : PHYSICS_CONTACT_PUSH_BOTH);
  m_Ball.mbIsShootToScoreShot = false;
  EXPECT_EQ(ball->Contact(bone->m_pObject, &c, 1), PHYSICS_CONTACT_PUSH_BOTH);
  EXPECT_EQ(ball->Contact(&npc, &c, 1), PHYSICS_CONTACT_PUSH_BOTH);
}

#if TZ_RELEASE
// ---- the release step's net collisions ---------------------------------------------------------

TEST_F(MatchBall, InsideANetTheReleaseStepMeetsTheStaticPrimitives) {
  // A stadium sphere just inside the goal, outside the space.
  CharacterPhysicsData data(1);
  data.pPhysicsElements[0] =
      Element(PHYSICS_ELEMENT_SPHERE, Frame(V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), V(21.5f, 0, 1)), 0, 0, 0, 0.3f);
  PhysicsLoader::ConstructStaticPhysicsPrimitives(&data);
  // Collision detection has to be on, as the step would otherwise find nothing to push the ball.
  sbDisableCollisionDetection = false;
  for (bool inside : {false, true}) {
    SCOPED_TRACE(inside);
    // Already overlapping the sphere (0.4 apart, radii 0.18 and 0.3).
    PhysicsAIBall* ball = MakeBall(V(21.1f, 0.0f, 1.0f), V(5.0f, 0.0f, 0.0f));
    // Without gravity, the sphere is the main thing left that can change the ball's speed.
    ball->m_Gravity = 0.0f;
    ball->mbIsInsideNet = inside;
    // Both steps see the ball inside (or not): the flag's own test needs the
    // match ball's trail through the mouth.
    m_Ball.m_v3PrevPosition = V(20.0f, 0.0f, 1.0f);
    // The flag set above is what the step's collisions go by. The goal-plane test may turn it on
    // in the case that starts outside, but only at the end of the step, too late for the sphere to
    // act.
    PhysicsUpdate(g_PhysicsWorld, kTick);
    const tzVector3 v = BallVelocity();
    if (inside)
      EXPECT_LT(v.x, 0.0f) << "the sphere pushed back";
    else
      EXPECT_GT(v.x, 4.9f) << "outside a net the sphere is not there";
  }
}
#endif

}  // namespace
