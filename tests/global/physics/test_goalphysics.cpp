// The goals: their walls, the choice of net, the swept frame test and its
// event, and the frame as bodies when the swept test is off.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/global/src/physics/physicsshapes.h"
#include "global/src/physics/physicsaiball.h"
#include "tests/global/physics/stadium_shapes.h"
#include "tests/support/matchworld.h"

namespace {

using namespace matchworld;
using namespace physicstest;

// Fixture for the goal tests. StartLoad runs on top of the base set-up, so the tests find both
// static goals in place, and a ball body is made only for tests that call BallMoving.
class GoalTest : public MatchPhysicsTest {
protected:
  void SetUp() override {
    MatchPhysicsTest::SetUp();
    ThePhysicsLoader.StartLoad(nullptr);
  }
  void TearDown() override {
    // The match ball lets go of the body before it is deleted, and both happen before the base
    // fixture takes its own state down. In a test that never called BallMoving, m_Body is still
    // null and the delete does nothing.
    m_Ball.m_pPhysicsBall = nullptr;
    delete m_Body;
    MatchPhysicsTest::TearDown();
  }
  // The match ball's body moving at v.
  void BallMoving(const tzVector3& v) {
    // Made on first use and then kept, so a test can call this once per case with a new velocity.
    // TearDown deletes the one body.
    if (m_Body == nullptr) m_Body = new PhysicsAIBall(0.18f);
    m_Body->SetLinearVelocity(v);
    m_Ball.m_pPhysicsBall = m_Body;
  }
  PhysicsAIBall* m_Body = nullptr;
};

// ODE stores a rotation as three rows of four values, so elements 2, 6 and 10 are the third
// column: the plane's local z axis in world coordinates, which is its normal.
tzVector3 Normal(const PhysicsFinitePlane& plane) {
  const dReal* R = dGeomGetRotation(plane.m_Geom);
  return V(R[2], R[6], R[10]);
}

TEST_F(GoalTest, TheWallsLineTheInsideOfEachNet) {
  // The walls overlap by e at the back corners. A side wall starts at the goal line and runs D + e
  // deep, so its centre lies (D + e) / 2 beyond the line; the back wall stands at depth D and
  // reaches e past each side of the mouth.
  const f32 e = 1.0f, D = kNetDepth, W = kMouthWidth, H = kMouthHeight;
  for (int end = 0; end < 2; ++end) {
    const PhysicsNet* goal = end == 0 ? PhysicsNet::spPhysNetPositiveX : PhysicsNet::spPhysNetNegativeX;
    const f32 s = end == 0 ? 1.0f : -1.0f;
    SCOPED_TRACE(s);
    EXPECT_EQ(goal->GetObjectType(), 27u);
    EXPECT_FLOAT_EQ(goal->errorCorrectionDepth, e) << "the ball's top speed over one tick";
    struct Wall {
      const PhysicsFinitePlane* plane;
      tzVector3 centre, normal;
      // Comparing the product leaves open which of the plane's two axes runs along the wall and
      // which runs up it.
      f32 area;   // product of the half extents
    };
    const Wall walls[3] = {
        {goal->mpSideWall1, V(s * (kGoalLine + (D + e) / 2), W / 2, H / 2), V(0, -1, 0), (D + e) / 2 * H / 2},
        {goal->mpSideWall2, V(s * (kGoalLine + (D + e) / 2), -W / 2, H / 2), V(0, 1, 0), (D + e) / 2 * H / 2},
        {goal->mpBackWall, V(s * (kGoalLine + D), 0, H / 2), V(-s, 0, 0), (W / 2 + e) * H / 2}};
    for (const Wall& w : walls) {
      ASSERT_NE(w.plane, nullptr);
      const dReal* at = dGeomGetPosition(w.plane->m_Geom);
      EXPECT_NEAR(at[0], w.centre.x, 1e-4f);
      EXPECT_NEAR(at[1], w.centre.y, 1e-4f);
      EXPECT_NEAR(at[2], w.centre.z, 1e-4f);
      const tzVector3 n = Normal(*w.plane);
      // x and y are enough: the expected normals are horizontal and of unit length, so a unit
      // normal that matches in both has no z left.
      EXPECT_NEAR(n.x, w.normal.x, 1e-5f);
      EXPECT_NEAR(n.y, w.normal.y, 1e-5f);
      EXPECT_NEAR(w.plane->xMax * w.plane->yMax, w.area, 1e-4f);
      EXPECT_FLOAT_EQ(w.plane->mErrorCorrectionDepth, e);
      EXPECT_EQ(dGeomGetCategoryBits(w.plane->m_Geom), 0x200u);
      EXPECT_EQ(dGeomGetCollideBits(w.plane->m_Geom), 0x20u);
    }
    EXPECT_EQ(goal->mpSideGoalPost1, nullptr) << "the frame lives in the swept test";
    EXPECT_EQ(goal->mpTopGoalPost, nullptr);
  }
}

TEST_F(GoalTest, AGoalTakesTheNetThatFacesItsEnd) {
  // Team 0's net facing +x belongs to the positive goal.
  m_Nets[0]->m_fDirection = 1.0f;
  // Both directions are set before the two goals are constructed, because each goal's net is
  // checked straight after its constructor, with no later call that could choose it.
  m_Nets[1]->m_fDirection = -1.0f;
  PhysicsNet positive(g_CollisionSpace, true), negative(g_CollisionSpace, false);
  EXPECT_EQ(positive.mpNet, m_Nets[0]);
  EXPECT_EQ(negative.mpNet, m_Nets[1]);
}

TEST_F(GoalTest, TheSweptTestFindsThePostsAndCrossbarButNotTheMouth) {
  const PhysicsNet& goal = *PhysicsNet::spPhysNetPositiveX;
  // The distance between the ball's centre and a post's axis when they touch: 0.18 + 0.1 = 0.28.
  // The near misses follow from it: a ball centre at height 2.5 passes 0.5 above a bar at height 2
  // and clears it.
  const f32 r = 0.18f, reach = r + kPostRadius;
  // Post 0 stands at y = -2, x = L - 0.1 (the post's radius inside the line).
  const f32 px = kGoalLine - kPostRadius;
  struct Case {
    const char* name;
    tzVector3 start, end;
    bool hit;
    // Points from the frame toward the ball, so against its motion: a ball flying toward +x gets
    // (-1, 0, 0), one rising into the bar (0, 0, -1). Left empty for misses, where it is not read.
    tzVector3 normal;
  };
  const Case cases[] = {
      {"through the mouth", V(px - 1, 0, 0.5f), V(px + 0.5f, 0, 0.5f), false, {}},
      {"short of the line", V(px - 3, -2, 0.5f), V(px - 1, -2, 0.5f), false, {}},
      {"post 0 head on", V(px - 1, -2, 0.5f), V(px + 0.5f, -2, 0.5f), true, V(-1, 0, 0)},
      {"post 1 head on", V(px - 1, 2, 0.5f), V(px + 0.5f, 2, 0.5f), true, V(-1, 0, 0)},
      {"grazes post 0 at the step's end", V(px - reach - 1, -2, 0.5f), V(px - reach + 0.001f, -2, 0.5f), true,
       V(-1, 0, 0)},
      {"the crossbar from below", V(px, 0.5f, 1.0f), V(px, 0.5f, 2.5f), true, V(0, 0, -1)},
      {"over the crossbar", V(px - 1, 0, 2.5f), V(px + 1, 0, 2.5f), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tzVector3 at = {}, normal = {};
    PhysicsObject* object = nullptr;
    const bool hit = goal.SweepTestForBallContact(c.start, c.end, V(0, 0, 0), r, at, normal, &object);
    ASSERT_EQ(hit, c.hit);
    if (!hit) continue;
    EXPECT_NEAR(normal.x, c.normal.x, 1e-4f);
    EXPECT_NEAR(normal.y, c.normal.y, 1e-4f);
    EXPECT_NEAR(normal.z, c.normal.z, 1e-4f);
    EXPECT_EQ(object, nullptr) << "not used";
  }

  // Just past the step's end: not this step, but the next.
  tzVector3 at, normal;
  PhysicsObject* object = nullptr;
  // Two steps in a row that share the point b, 0.01 short of touching. The first must miss and the
  // second must hit, so a contact near the boundary belongs to one step only.
  const tzVector3 a = V(px - reach - 1.01f, -2, 0.5f), b = V(px - reach - 0.01f, -2, 0.5f);
  EXPECT_FALSE(goal.SweepTestForBallContact(a, b, V(0, 0, 0), r, at, normal, &object));
  EXPECT_TRUE(goal.SweepTestForBallContact(b, V(b.x + 1, -2, 0.5f), V(0, 0, 0), r, at, normal, &object));
  // The position returned is the ball's centre at first touch, px - 0.28, not the point on the
  // post's surface, which would be px - 0.1.
  EXPECT_NEAR(at.x, px - reach, 1e-4f) << "touching";
}

TEST_F(GoalTest, AFastHitRaisesThePostEventAndEveryHitEndsTheBallsDamage) {
  const PhysicsNet& goal = *PhysicsNet::spPhysNetPositiveX;
  const f32 px = kGoalLine - kPostRadius;
  struct Case {
    f32 speed;
    f32 recordedX;
    int events;
    u32 team;
  };
  // The speeds 4.9 and 5.1 bracket the limit above which the event is raised. The team follows the
  // ball's recorded x and not the goal that was hit: all three cases strike the positive goal, yet
  // x = 10 gives team 1 and x = -1 gives team 0.
  const Case cases[] = {{4.9f, 10.0f, 0, 0}, {5.1f, 10.0f, 1, 1}, {20.0f, -1.0f, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    BallMoving(V(c.speed, 0, 0));
    m_Ball.m_v3Position.x = c.recordedX;
    m_Ball.mbCanDamage = true;
    cPlayer target;
    // Set afresh for each case, so that the clearing is visible even at 4.9, where no event is
    // raised.
    m_Ball.mpDamageTarget = &target;
    tzVector3 at, normal;
    PhysicsObject* object = nullptr;
    ASSERT_TRUE(goal.SweepTestForBallContact(V(px - 1, -2, 0.5f), V(px + 0.5f, -2, 0.5f), V(0, 0, 0), 0.18f, at,
                                             normal, &object));
    EXPECT_FALSE(m_Ball.mbCanDamage);
    EXPECT_EQ(m_Ball.mpDamageTarget, nullptr);
    // Each case must see its own events only: the last two each expect exactly one.
    const std::vector<Raised> events = TakeEvents();
    ASSERT_EQ(CountOf(events, GE_BALL_GOALPOST_COLLISION), c.events);
    if (c.events == 0) continue;
    for (const Raised& e : events) {
      if (e.number != GE_BALL_GOALPOST_COLLISION) continue;
      EXPECT_EQ(e.post.uTeamIndex, c.team);
      // The swept segment is the same in every case, so the speed in the event can't come from it;
      // it matches the velocity given to the body.
      EXPECT_NEAR(e.post.v3CollisionVelocity.x, c.speed, 1e-4f);
      EXPECT_NEAR(e.post.v3CollisionPosition.x, at.x, 1e-5f);
    }
  }
}

TEST_F(GoalTest, TheTestSwitchesAddAMiddlePostAndLowerTheCrossbar) {
  const PhysicsNet& goal = *PhysicsNet::spPhysNetPositiveX;
  const f32 px = kGoalLine - kPostRadius;
  tzVector3 at, normal;
  PhysicsObject* object = nullptr;
  // Midway between the posts and well under the bar, this path hits nothing until the middle post
  // is switched on.
  const tzVector3 a = V(px - 1, 0, 1.0f), b = V(px + 0.5f, 0, 1.0f);
  EXPECT_FALSE(goal.SweepTestForBallContact(a, b, V(0, 0, 0), 0.18f, at, normal, &object));
  PhysicsNet::sbTestMiddlePost = true;
  EXPECT_TRUE(goal.SweepTestForBallContact(a, b, V(0, 0, 0), 0.18f, at, normal, &object));
  // The switches are static and outlive the test, so each is turned off after use. The checks
  // between are EXPECT, which carry on after a failure and so still reach the reset.
  PhysicsNet::sbTestMiddlePost = false;
  PhysicsNet::sbTestLowerHorizontalGoalpost = true;
  // The ball's centre rises to 1.5 only, 0.5 short of the bar at its usual height of 2, so a hit
  // here can come only from the lowered bar.
  EXPECT_TRUE(goal.SweepTestForBallContact(V(px, 0.5f, 0.2f), V(px, 0.5f, 1.5f), V(0, 0, 0), 0.18f, at, normal,
                                           &object));
  EXPECT_NEAR(at.z, 1.0f - 0.28f, 1e-4f) << "below the bar at half height";
  PhysicsNet::sbTestLowerHorizontalGoalpost = false;
}

TEST_F(GoalTest, WithoutTheSweptTestTheFrameIsThreeStaticCapsules) {
  // Must be off before a goal is constructed, since the frame bodies are looked for right after
  // the constructor.
  PhysicsNet::sbSweepTestEnabled = false;
  for (bool positive : {true, false}) {
    SCOPED_TRACE(positive);
    const f32 s = positive ? 1.0f : -1.0f;
    PhysicsNet goal(g_CollisionSpace, positive);
    struct Post {
      const PhysicsCapsule* capsule;
      tzVector3 centre;
      f32 length;
      tzVector3 axis;
    };
    // The capsules are centred on the goal line itself, whereas the swept test's posts stand a
    // post radius inside it. Side post 1 is the one at positive y.
    const Post posts[3] = {{goal.mpSideGoalPost1, V(s * kGoalLine, 2, 1), kMouthHeight, V(0, 0, 1)},
                           {goal.mpSideGoalPost2, V(s * kGoalLine, -2, 1), kMouthHeight, V(0, 0, 1)},
                           {goal.mpTopGoalPost, V(s * kGoalLine, 0, 2), kMouthWidth, V(0, 1, 0)}};
    for (const Post& p : posts) {
      ASSERT_NE(p.capsule, nullptr);
      EXPECT_EQ(p.capsule->m_Body, nullptr);
      EXPECT_EQ(dGeomGetCategoryBits(p.capsule->m_Geom), PHYSICS_CATEGORY_DEFAULT);
      dReal radius = 0, length = 0;
      dGeomCapsuleGetParams(p.capsule->m_Geom, &radius, &length);
      EXPECT_FLOAT_EQ(radius, kPostRadius + 0.2f);
      // ODE's capsule length leaves out the round caps, so the straight part alone spans the
      // mouth.
      EXPECT_FLOAT_EQ(length, p.length);
      const dReal* at = dGeomGetPosition(p.capsule->m_Geom);
      EXPECT_NEAR(at[0], p.centre.x, 1e-4f);
      EXPECT_NEAR(at[1], p.centre.y, 1e-4f);
      EXPECT_NEAR(at[2], p.centre.z, 1e-4f);
      const dReal* R = dGeomGetRotation(p.capsule->m_Geom);
      // The third column of the rotation is the capsule's length axis. A capsule is the same from
      // either end, so the sign of the dot product is dropped and 1 means parallel.
      EXPECT_NEAR(std::fabs(R[2] * p.axis.x + R[6] * p.axis.y + R[10] * p.axis.z), 1.0f, 1e-5f) << "its length axis";
    }
  }
}

TEST_F(GoalTest, WallsAndPostsAreToldApart) {
  PhysicsNet::sbSweepTestEnabled = false;
  PhysicsNet framed(g_CollisionSpace, true);
  PhysicsNet* const saved = PhysicsNet::spPhysNetPositiveX;
  // IsAGoalPost and IsAGoalWall get only the object, so the framed goal has to stand in as the
  // positive goal for its parts to be recognised. The negative goal was built during SetUp, before
  // the swept test was switched off, and has walls but no frame.
  PhysicsNet::spPhysNetPositiveX = &framed;
  const PhysicsNet& other = *PhysicsNet::spPhysNetNegativeX;
  for (const PhysicsObject* wall : {static_cast<const PhysicsObject*>(framed.mpBackWall),
                                    static_cast<const PhysicsObject*>(framed.mpSideWall1),
                                    static_cast<const PhysicsObject*>(other.mpSideWall2),
                                    static_cast<const PhysicsObject*>(other.mpBackWall)}) {
    ASSERT_NE(wall, nullptr);
    EXPECT_TRUE(PhysicsNet::IsAGoalWall(wall));
    EXPECT_FALSE(PhysicsNet::IsAGoalPost(wall));
  }
  for (const PhysicsObject* post : {static_cast<const PhysicsObject*>(framed.mpSideGoalPost1),
                                    static_cast<const PhysicsObject*>(framed.mpSideGoalPost2),
                                    static_cast<const PhysicsObject*>(framed.mpTopGoalPost)}) {
    ASSERT_NE(post, nullptr);
    EXPECT_TRUE(PhysicsNet::IsAGoalPost(post));
    EXPECT_FALSE(PhysicsNet::IsAGoalWall(post));
  }
  // The other goal has no frame bodies: "no body" is neither.
  ASSERT_EQ(other.mpSideGoalPost1, nullptr);
  // The other goal's post pointers are null, so a bare comparison of pointers would take null for
  // one of its posts.
  EXPECT_FALSE(PhysicsNet::IsAGoalPost(nullptr));
  EXPECT_FALSE(PhysicsNet::IsAGoalWall(nullptr));
  // Put back before framed goes out of scope, or the static pointer would be left on a destroyed
  // goal.
  PhysicsNet::spPhysNetPositiveX = saved;
}

TEST_F(GoalTest, TheTwoGoalsAreMadeAndDeletedTogether) {
  PhysicsNet::StaticDestroy();
  EXPECT_EQ(PhysicsNet::spPhysNetPositiveX, nullptr);
  EXPECT_EQ(PhysicsNet::spPhysNetNegativeX, nullptr);
  // Making the goals again also leaves the static pointers set, as SetUp had them, for the
  // tear-down.
  PhysicsNet::StaticInit(g_CollisionSpace);
  ASSERT_NE(PhysicsNet::spPhysNetPositiveX, nullptr);
  ASSERT_NE(PhysicsNet::spPhysNetNegativeX, nullptr);
  // The sign of the back wall's x shows that each pointer holds the goal of its own end.
  EXPECT_GT(dGeomGetPosition(PhysicsNet::spPhysNetPositiveX->mpBackWall->m_Geom)[0], 0.0f);
  EXPECT_LT(dGeomGetPosition(PhysicsNet::spPhysNetNegativeX->mpBackWall->m_Geom)[0], 0.0f);
}

}  // namespace
