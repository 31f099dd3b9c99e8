// The ball's body: speed limit, height damping, ground clamp, rolling
// resistance and drag, curve, spin coupling, ground support, contact
// surfaces, deflections and the copy of another ball.
#include <gtest/gtest.h>

#include <cmath>

#include "global/src/physics/physicscharacterbase.h"
#include "tests/global/physics/ball_fixture.h"

namespace {

using namespace balltest;

// Checks the rules of a single ball body by setting its state by hand and then running one stage
// of a step. PreUpdate clamps the speed and gathers forces, Contact and SetContactInfo answer for
// touches, and PostUpdate corrects the result of the solver. Tests that read forces clear the
// accumulators first and look at them before the solver runs, while the others call SubStep and
// watch the motion. The counters, the damage state and the pass target live on the fixture's
// ball_, so tests on the body must set and restore them there.
f32 Length(const tzVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// One contact record of the ball against the other object: the ball named
// first, so the normal pushes the ball.
dContact ContactOn(const PhysicsBall& ball, f32 z, f32 normalZ) {
  dContact c = {};
  c.geom.g1 = ball.m_Geom;
  c.geom.pos[2] = z;
  // The x part fills the normal up to unit length, so a case can name only the vertical part. For
  // 0.9 it is about 0.436, and for 1 it is zero.
  c.geom.normal[0] = std::sqrt(1.0f - normalZ * normalZ);
  c.geom.normal[2] = normalZ;
  c.geom.depth = 0.01f;
  return c;
}

using BallBody = MatchPhysicsFixture;

TEST_F(BallBody, SpeedIsClampedToFiftyBeforeAndAfterTheSolver) {
  PhysicsBall* ball = MakeBall(V(0.0f, 0.0f, 5.0f), V(42.0f, 0.0f, 56.0f));   // 70 m/s
  // The speed going in is sqrt(42 * 42 + 56 * 56) = 70. Scaling by 50 / 70 gives (30, 0, 40), so
  // the ratio of x to z stays 0.75.
  ball->PreUpdate();
  tzVector3 v;
  ball->GetLinearVelocity(v);
  EXPECT_NEAR(Length(v), 50.0f, 1e-4f);
  EXPECT_NEAR(v.x / v.z, 0.75f, 1e-5f) << "the direction is kept";

  // What the solver leaves above the limit is clamped again.
  ball->SetLinearVelocity(V(0.0f, 60.0f, 0.0f));
  ball->PostUpdate();
  ball->GetLinearVelocity(v);
  EXPECT_NEAR(v.y, 50.0f, 1e-4f);

  // A whole step from 70 m/s ends at no more than 50.
  ball->SetLinearVelocity(V(70.0f, 0.0f, 0.0f));
  // Drag still acts after the first clamp. It takes about 0.1 * 50 * 0.02 = 0.1 m/s in one step,
  // which is why the lower bound is 49 and not 50.
  SubStep();
  ball->GetLinearVelocity(v);
  EXPECT_LE(Length(v), 50.0f + 1e-4f);
  EXPECT_GT(Length(v), 49.0f);
}

TEST_F(BallBody, ARisingBallAboveTwentyLosesATenthOfItsUpwardSpeedEachStep) {
  struct Case {
    f32 z, vz, expected;
  } cases[] = {
      {25.0f, 10.0f, 9.0f},     // above 20, rising
      {25.0f, -10.0f, -10.0f},  // above 20, falling
      {15.0f, 10.0f, 10.0f},    // below 20
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.z * 100 + k.vz);
    PhysicsBall* ball = MakeBall(V(0.0f, 0.0f, k.z), V(1.0f, 0.0f, k.vz));
    // Only PostUpdate runs, so neither gravity nor drag is mixed in, and the tenth shows exactly:
    // 10 becomes 9.
    ball->PostUpdate();
    tzVector3 v;
    ball->GetLinearVelocity(v);
    EXPECT_FLOAT_EQ(v.z, k.expected);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
  }
  // Stepped: every step above 20 takes a tenth after gravity and drag.
  PhysicsBall* ball = MakeBall(V(0.0f, 0.0f, 30.0f), V(0.0f, 0.0f, 20.0f));
  tzVector3 before, after;
  ball->GetLinearVelocity(before);
  SubStep();
  ball->GetLinearVelocity(after);
  // Gravity and drag come first: 20 + 0.02 * (-14 - 2) = 19.68. The damping then leaves 0.9 of
  // that, about 17.71. Taking the tenth first would give a different number.
  const f32 unDamped = before.z + kTick * (-14.0f - 0.1f * before.z);
  EXPECT_NEAR(after.z, 0.9f * unDamped, 1e-3f);
}

TEST_F(BallBody, ACentreBelowTheRadiusIsPutBackOnTheGroundAndBounces) {
  PhysicsBall* ball = MakeBall(V(3.0f, -2.0f, 0.1f), V(1.0f, 0.0f, -4.0f));
  // The flag must be off beforehand, so that finding it on below proves the clamp itself gave the
  // ball its ground support.
  ASSERT_FALSE(ball->m_bIsSupportedByGround);
  ball->PostUpdate();   // no contact was made
  tzVector3 p, v;
  ball->GetPosition(p);
  ball->GetLinearVelocity(v);
  EXPECT_FLOAT_EQ(p.z, kBallRadius);
  EXPECT_FLOAT_EQ(p.x, 3.0f);
  EXPECT_FLOAT_EQ(p.y, -2.0f);
  // The fall of 4 comes back as 1.5 upward, the same 0.375 that a ground contact would return. The
  // horizontal speed is not touched.
  EXPECT_FLOAT_EQ(v.z, 1.5f);
  EXPECT_FLOAT_EQ(v.x, 1.0f);
  EXPECT_TRUE(ball->m_bIsSupportedByGround);
}

TEST_F(BallBody, RollingResistanceAndDragAreTheForcesOfAFreeBall) {
  struct Case {
    f32 speed;
    bool supported, coupling;
    f32 expectedX;   // the force along the motion
  } cases[] = {
      {10.0f, true, false, -5.0f - 1.0f},    // rolling: 5 against the motion plus drag 0.1 v
      {0.02f, true, false, -5.0f - 0.002f},
      {0.01f, true, false, -0.001f},         // at 0.01 rolling no longer pushes
      {0.005f, true, false, -0.0005f},
      {10.0f, false, false, -1.0f},          // in the air: drag only
      {10.0f, true, true, -1.0f},            // coupling on: no rolling resistance
  };
  // The rolling part is a constant 5 against the motion, while drag grows with speed, so 10 m/s
  // gives -5 - 1 = -6. The limit is strict: 0.02 still gets the full 5, and 0.01 gets drag alone.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.speed * 1000 + k.supported * 10 + k.coupling);
    // High enough that the coupling does not act, so only the two forces show.
    PhysicsBall* ball = MakeBall(V(0.0f, 0.0f, 1.0f), V(k.speed, 0.0f, 0.0f));
    ball->m_bIsSupportedByGround = k.supported;
    ball->m_bUseAngularVel = k.coupling;
    // Cleared so that the sum read below holds only what this one PreUpdate adds.
    ball->ZeroForceAccumulators();
    ball->PreUpdate();
    const tzVector3 f = Force(*ball);
    EXPECT_NEAR(f.x, k.expectedX, 1e-6f);
    EXPECT_NEAR(f.z, -14.0f, 1e-6f) << "the ball's weight, mass 1";
  }
}

TEST_F(BallBody, ARollingBallSlowsAndComesToRest) {
  PhysicsBall* ball = MakeBall(V(0.0f, 0.0f, kBallRadius), V(6.0f, 0.0f, 0.0f));
  tzVector3 rolling;
  // Starting with the spin that matches the motion avoids a slipping phase, in which friction
  // would disturb the steady slowing that is checked here.
  ball->CalcAngularFromLinearVelocity(rolling);
  ball->SetAngularVelocity(rolling);
  f32 previous = 6.0f;
  for (int i = 0; i < 50; ++i) {
    SubStep();
    tzVector3 v;
    ball->GetLinearVelocity(v);
    EXPECT_LT(v.x, previous) << "step " << i;
    previous = v.x;
    EXPECT_TRUE(ball->m_bIsSupportedByGround) << "step " << i;
  }
  // With the 50 steps above, this makes 300 steps of 0.02 s. Rolling resistance alone would use up
  // 6 m/s in about 1.2 s, so there is ample time to settle.
  for (int i = 0; i < 250; ++i) SubStep();
  tzVector3 v;
  ball->GetLinearVelocity(v);
  EXPECT_LT(Length(v), 0.05f) << "at rest after 6 s";
}

TEST_F(BallBody, TheCurveActsOnlyInTheAirWithSpeedAndSpinBothAboveOne) {
  struct Case {
    f32 z, speed, spin;
    bool magnus, curves;
  } cases[] = {
      {1.0f, 10.0f, 5.0f, true, true},
      {1.0f, 10.0f, 5.0f, false, false},   // no curve asked for
      {0.19f, 10.0f, 5.0f, true, false},   // within the ground band
      {0.25f, 10.0f, 5.0f, true, true},
      {1.0f, 1.0f, 5.0f, true, false},     // |v|^2 exactly 1
      {1.0f, 1.01f, 5.0f, true, true},
      {1.0f, 10.0f, 1.0f, true, false},    // |w|^2 exactly 1
      {1.0f, 10.0f, 1.01f, true, true},
  };
  // Speed and spin are each compared strictly with one, so a value of exactly 1 gives no curve and
  // 1.01 does. At 10 m/s and a spin of 5, the sideways force is 0.075 * 50 = 3.75.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.z << " " << k.speed << " " << k.spin << " " << k.magnus);
    PhysicsBall* ball = MakeBall(V(0.0f, 0.0f, k.z), V(k.speed, 0.0f, 0.0f));
    ball->SetAngularVelocity(V(0.0f, 0.0f, k.spin));
    ball->m_bUseMagnusEffect = k.magnus;
    ball->ZeroForceAccumulators();
    ball->PreUpdate();
    // w x v = (0, spin * speed, 0): sideways, scaled by 0.075.
    EXPECT_NEAR(Force(*ball).y, k.curves ? 0.075f * k.spin * k.speed : 0.0f, 1e-5f);
  }
  // The vertical part has its own gain.
  PhysicsBall* ball = MakeBall(V(0.0f, 0.0f, 2.0f), V(10.0f, 0.0f, 0.0f));
  // The cross product of (0, -5, 0) and (10, 0, 0) is (0, 0, 50). With the vertical gain of 0.04
  // that lifts by 2, so the total is -12 instead of the bare weight of -14.
  ball->SetAngularVelocity(V(0.0f, -5.0f, 0.0f));   // backspin on a ball going +x
  ball->m_bUseMagnusEffect = true;
  ball->ZeroForceAccumulators();
  ball->PreUpdate();
  EXPECT_NEAR(Force(*ball).z, -14.0f + 0.04f * 50.0f, 1e-4f) << "backspin lifts";
}

TEST_F(BallBody, AGroundNormalOfExactlyPointNineIsNoSupport) {
  PhysicsBall* ball = MakeBall(V(0.0f, 0.0f, kBallRadius), V(0.0f, 0.0f, 0.0f));
  struct Case {
    f32 z, normalZ;
    bool supported;
  } cases[] = {
      {0.0f, 1.0f, true},
      {0.0f, 0.9f, false},
      {0.0f, 0.91f, true},
      {0.5f, 1.0f, false},    // above the centre
      {0.18f, 1.0f, true},    // level with the centre
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.z * 100 + k.normalZ);
    // Starts a new round of contacts. Without it, the support found in one case would still be set
    // when the next one expects none.
    ball->PreCollide();
    dContact c = ContactOn(*ball, k.z, k.normalZ);
    // The answer is the same for every case: a contact that gives no support still pushes the
    // ball. Support needs a normal steeper than 0.9 and a contact point no higher than the centre.
    EXPECT_EQ(ball->Contact(ground_.get(), &c, 1), PHYSICS_CONTACT_PUSH_BOTH);
    EXPECT_EQ(ball->m_bIsSupportedByGround, k.supported);
  }
  // The same contact with the ground named first: its normal points down.
  ball->PreCollide();
  // A contact normal points toward the first geom. With the ground named first, the support
  // arrives as -1, and the ball has to turn it round before it compares it with 0.9.
  dContact c = ContactOn(*ball, 0.0f, -1.0f);
  c.geom.g1 = ground_->m_Geom;
  c.geom.g2 = ball->m_Geom;
  ball->Contact(ground_.get(), &c, 1);
  EXPECT_TRUE(ball->m_bIsSupportedByGround);
}

TEST_F(BallBody, TheSpinCouplingStartsEightHundredthsOfASecondAfterASpin) {
  PhysicsBall* ball = MakeBall(V(0.0f, 0.0f, kBallRadius), V(0.0f, 0.0f, 0.0f));
  ball->SetAngularVelocity(V(0.0f, 20.0f, 0.0f));
  // Asking for the coupling only starts the timer; the flag follows when the timer runs out. Four
  // steps of 0.02 s use up the 0.08.
  ball->SetUseAngularVelocity(true);
  EXPECT_FALSE(ball->m_bUseAngularVel);
  EXPECT_FLOAT_EQ(ball->m_fSpinTimer, 0.08f);
  for (int i = 1; i <= 4; ++i) {
    ball->ZeroForceAccumulators();
    ball->PreUpdate();
    EXPECT_EQ(ball->m_bUseAngularVel, i == 4) << "after " << i << " steps";
    // Once on, the spin pulls the ball along +x at 5 x (w.y r - v.x).
    EXPECT_NEAR(Force(*ball).x, i == 4 ? 5.0f * 20.0f * kBallRadius : 0.0f, 1e-4f) << "after " << i << " steps";
  }
  // Turning it off does not wait: the flag and the timer are both cleared at once.
  ball->SetUseAngularVelocity(false);
  EXPECT_FALSE(ball->m_bUseAngularVel);
  EXPECT_FLOAT_EQ(ball->m_fSpinTimer, 0.0f);
}

TEST_F(BallBody, ASpinningBallOnTheGroundRollsTheWayItsSpinTurnsUntilBothAgree) {
  PhysicsBall* ball = MakeBall(V(0.0f, 0.0f, kBallRadius), V(0.0f, 0.0f, 0.0f));
  ball->SetAngularVelocity(V(0.0f, 0.0f, 0.0f));
  ball->SetAngularVelocity(V(-15.0f, 0.0f, 0.0f));   // rolls toward +y
  ball->SetUseAngularVelocity(true);
  bool agreed = false;
  for (int i = 0; i < 200 && !agreed; ++i) {
    SubStep();
    // The flag alone would not do, because it is also off during the delay at the start. Only a
    // spent timer together with a cleared flag means that the coupling ran and finished.
    agreed = ball->m_fSpinTimer <= 0.0f && !ball->m_bUseAngularVel;
  }
  tzVector3 p, v, w;
  ball->GetPosition(p);
  ball->GetLinearVelocity(v);
  ball->GetAngularVelocity(w);
  EXPECT_TRUE(agreed) << "the coupling ends itself";
  EXPECT_GT(p.y, 0.02f);
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  EXPECT_GT(v.y, 0.0f);
  // Rolling without slip toward +y needs a negative spin about x of the speed divided by the
  // radius. At 0.9 m/s, for example, that is -5.
  EXPECT_NEAR(w.x, -v.y / kBallRadius, 0.2f) << "the spin is the rolling of the motion";
}

TEST_F(BallBody, SurfacesHoldWhicheverSideOfThePairTheBallIs) {
  TypedObject plane(PHYSICS_OBJECT_PLANE), box(PHYSICS_OBJECT_BOX), character(PHYSICS_OBJECT_CHARACTER);
  struct Case {
    PhysicsObject* other;
    f32 bounce, mu;
  } cases[] = {
      {ground_.get(), 0.375f, 3.0f},
      {walls_[0].get(), 0.45f, 4.0f},
      {&plane, 0.25f, 3.0f},
      {&box, 0.25f, 3.0f},
  };
  PhysicsBall* ball = MakeBall(V(0.0f, 0.0f, 1.0f), V(0.0f, 0.0f, 0.0f));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.other->GetObjectType());
    for (bool first : {true, false}) {
      dContact c = {};
      // As the second object the ball amends what the first wrote.
      if (!first) PhysicsObject::SetDefaultContactInfo(&c);
      // The call has to succeed and give the same numbers from either side, because the order of a
      // pair is not the ball's to choose. Walls return more than the ground, 0.45 against 0.375,
      // and the other shapes 0.25.
      EXPECT_TRUE(ball->SetContactInfo(&c, k.other, first));
      EXPECT_FLOAT_EQ(c.surface.bounce, k.bounce);
      EXPECT_FLOAT_EQ(c.surface.mu, k.mu);
      EXPECT_FLOAT_EQ(c.surface.bounce_vel, 0.0f);
      EXPECT_EQ(c.surface.mode, PHYSICS_DEFAULT_SURFACE_MODE);
    }
  }
  // A character body's surface is the character's to write.
  dContact c = {};
  // These values differ from the defaults on purpose, so the comparison after the call would catch
  // the ball writing over any of them.
  c.surface.mode = dContactSoftERP;
  c.surface.mu = 0.0f;
  c.surface.bounce = 0.7f;
  c.surface.bounce_vel = 0.3f;
  const dContact before = c;
  EXPECT_TRUE(ball->SetContactInfo(&c, &character, false));
  EXPECT_EQ(c.surface.mode, before.surface.mode);
  EXPECT_FLOAT_EQ(c.surface.mu, before.surface.mu);
  EXPECT_FLOAT_EQ(c.surface.bounce, before.surface.bounce);
  EXPECT_FLOAT_EQ(c.surface.bounce_vel, before.surface.bounce_vel);
  dContact firstOnCharacter = {};
  EXPECT_TRUE(ball->SetContactInfo(&firstOnCharacter, &character, true));
  EXPECT_FLOAT_EQ(firstOnCharacter.surface.bounce, PHYSICS_DEFAULT_SURFACE_BOUNCE) << "the default surface only";
  EXPECT_FLOAT_EQ(firstOnCharacter.surface.mu, PHYSICS_DEFAULT_SURFACE_MU);
}

TEST_F(BallBody, OnlyADeflectionOffSomethingUnforeseenEndsTheCurveAndThePrediction) {
  TypedObject boneSphere(PHYSICS_OBJECT_BONE_SPHERE), boneCapsule(PHYSICS_OBJECT_BONE_CAPSULE),
      character(PHYSICS_OBJECT_CHARACTER), post(PHYSICS_OBJECT_CAPSULE), corner(PHYSICS_OBJECT_ROUNDED_CORNER);
  // A deflection here means a wall, a post or a corner. The ground and the character shapes count
  // as no deflection, so the curve, the cached prediction and both counters live on through them.
  struct Case {
    PhysicsObject* other;
    bool deflects;
  } cases[] = {
      {walls_[0].get(), true}, {&post, true},         {&corner, true},    {ground_.get(), false},
      {&boneSphere, false},    {&boneCapsule, false}, {&character, false},
  };
  MakeBall(V(0.0f, 0.0f, 1.0f), V(5.0f, 0.0f, 0.0f));
  FakeBallWorld::Init(&ball_);
  // The plain ball's rules (the match ball's body adds its own).
  PhysicsBall plain(space_.get(), world_.get(), kBallRadius);
  plain.SetPosition(V(0.0f, 0.0f, 1.0f), WORLD_COORDINATES);
  PhysicsBall* ball = &plain;
  cPlayer target;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.other->GetObjectType());
    // Everything a deflection may end is armed again in each turn, because the case before may
    // have cleared it.
    ball->m_bUseMagnusEffect = true;
    ball_.mbCanDamage = true;
    ball_.mpDamageTarget = &target;
    tzVector3 p, v;
    // Asking for a prediction fills the cache, so an empty list afterwards can only mean that the
    // contact threw it away.
    ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(0.1f, p, v));
    const u32 paths = ball_.m_bBallPathChangeCount, deflections = ball_.m_bBallDeflectCount;
    dContact c = ContactOn(*ball, 0.5f, 0.0f);
    EXPECT_EQ(ball->Contact(k.other, &c, 1), PHYSICS_CONTACT_PUSH_BOTH);
    EXPECT_EQ(ball->m_bUseMagnusEffect, !k.deflects);
    EXPECT_EQ(FakeBallWorld::mBallCacheList.IsEmpty(), k.deflects);
    if (k.deflects)
      EXPECT_FLOAT_EQ(FakeBallWorld::mfLastCacheTime, -1.0f);
    else
      EXPECT_GE(FakeBallWorld::mfLastCacheTime, 0.1f);
    EXPECT_EQ(ball_.m_bBallPathChangeCount, paths + (k.deflects ? 1u : 0u));
    EXPECT_EQ(ball_.m_bBallDeflectCount, deflections + (k.deflects ? 1u : 0u));
    // The release program's deflection also ends the ball's damage.
    const bool damageEnds = TZ_RELEASE && k.deflects;
    EXPECT_EQ(ball_.mbCanDamage, !damageEnds);
    EXPECT_EQ(ball_.mpDamageTarget == nullptr, damageEnds);
  }
}

TEST_F(BallBody, AWallBounceKeepsAboutHalfTheSpeedAndCountsOnce) {
  // Low and fast at the wall behind the home goal line.
  PhysicsBall* ball = MakeBall(V(-kHalfLength + 1.0f, 0.0f, 3.0f), V(-10.0f, 0.0f, 0.0f));
  ball->m_bUseMagnusEffect = true;
  f32 incoming = 0.0f;
  for (int i = 0; i < 20; ++i) {
    tzVector3 v;
    ball->GetLinearVelocity(v);
    // Keeps overwriting while the ball still moves toward the wall, so it ends as the speed just
    // before the bounce, with the drag of the flight already taken off.
    if (v.x < 0.0f) incoming = -v.x;
    SubStep();
  }
  tzVector3 v;
  ball->GetLinearVelocity(v);
  // At about 10 m/s the ball meets the wall within some five steps and then flies back for the
  // rest of the 20. Drag goes on taking a little from the rebound, which is what the tolerance is
  // for.
  EXPECT_NEAR(v.x, 0.45f * incoming, 0.35f) << "restitution 0.45 against walls";
  EXPECT_EQ(ball_.m_bBallDeflectCount, ball_.m_bBallPathChangeCount);
  EXPECT_GE(ball_.m_bBallDeflectCount, 1u);
  EXPECT_LE(ball_.m_bBallDeflectCount, 2u) << "one bounce, one or two steps of contact";
  EXPECT_FALSE(ball->m_bUseMagnusEffect);
}

TEST_F(BallBody, AGroundBounceKeepsThreeEighthsOfTheFallAndCountsNothing) {
  PhysicsBall* ball = MakeBall(V(0.0f, 0.0f, 1.5f), V(0.0f, 0.0f, 0.0f));
  f32 impact = 0.0f, rebound = 0.0f;
  for (int i = 0; i < 40 && rebound <= 0.0f; ++i) {
    tzVector3 v;
    ball->GetLinearVelocity(v);
    // Read before each step, so when the loop ends on an upward speed this still holds the fall
    // from just before the bounce. A drop of 1.32 to the radius gives roughly 6 m/s and takes
    // about 22 steps, well within the limit of 40.
    impact = -v.z;
    SubStep();
    ball->GetLinearVelocity(v);
    rebound = v.z;
  }
  EXPECT_NEAR(rebound, 0.375f * impact, 0.3f);
  EXPECT_EQ(ball_.m_bBallDeflectCount, 0u);
  EXPECT_EQ(ball_.m_bBallPathChangeCount, 0u);
}

TEST_F(BallBody, CloneBallTakesTheBodyAndEveryBallField) {
  PhysicsBall* ball = MakeBall(V(1.0f, 2.0f, 3.0f), V(4.0f, 5.0f, 6.0f));
  // The values set here differ from one another, so a field copied from the wrong place would show
  // up in the checks.
  ball->SetAngularVelocity(V(7.0f, 8.0f, 9.0f));
  ball->m_v3TiltForce = V(0.5f, -0.5f, 0.0f);
  ball->m_bUseTiltForce = true;
  ball->m_bIsSupportedByGround = true;
  ball->m_bUseAngularVel = true;
  ball->m_bUseMagnusEffect = true;
  ball->m_fSpinTimer = 0.04f;
  // The copy is given no collision space but the same world, so it has a body to take over the
  // motion.
  PhysicsBall copy(nullptr, world_.get(), kBallRadius);
  copy.CloneBall(*ball);
  tzVector3 p, v, w;
  copy.GetPosition(p);
  copy.GetLinearVelocity(v);
  copy.GetAngularVelocity(w);
  EXPECT_FLOAT_EQ(p.y, 2.0f);
  EXPECT_FLOAT_EQ(v.z, 6.0f);
  EXPECT_FLOAT_EQ(w.x, 7.0f);
  EXPECT_FLOAT_EQ(copy.m_v3TiltForce.y, -0.5f);
  EXPECT_TRUE(copy.m_bUseTiltForce);
  EXPECT_TRUE(copy.m_bIsSupportedByGround);
  EXPECT_TRUE(copy.m_bUseAngularVel);
  EXPECT_TRUE(copy.m_bUseMagnusEffect);
  EXPECT_FLOAT_EQ(copy.m_fSpinTimer, 0.04f);
  EXPECT_FLOAT_EQ(copy.m_Gravity, -14.0f);
}

TEST_F(BallBody, TheTiltPullsOnlyABallThatIsNoPass) {
  PhysicsBall* ball = MakeBall(V(0.0f, 0.0f, 1.0f), V(0.0f, 0.0f, 0.0f));
  ball->m_v3TiltForce = V(2.0f, 0.0f, 0.0f);
  ball->m_bUseTiltForce = true;
  cPlayer receiver;
  // The same tilt is tried with and without a pass target. With a receiver set, the force is left
  // out altogether and not merely reduced.
  for (cPlayer* target : {static_cast<cPlayer*>(nullptr), &receiver}) {
    ball_.m_pPassTarget = target;
    ball->ZeroForceAccumulators();
    ball->PreUpdate();
    EXPECT_FLOAT_EQ(Force(*ball).x, target == nullptr ? 2.0f : 0.0f);
  }
  // The receiver is local to the test, so the shared ball must not keep pointing at it.
  ball_.m_pPassTarget = nullptr;
}

TEST_F(BallBody, ABallIsMadeForTheMatch) {
  PhysicsBall* ball = MakeBall(V(0.0f, 0.0f, 1.0f), V(3.0f, -1.0f, 0.0f));
  EXPECT_EQ(dGeomGetCategoryBits(ball->m_Geom), 0x20u);
  EXPECT_EQ(dGeomGetCollideBits(ball->m_Geom), 0xAFu);
  EXPECT_FLOAT_EQ(ball->m_Gravity, -14.0f);
  EXPECT_EQ(ball->GetObjectType(), PHYSICS_OBJECT_AI_BALL);
  // A ball made on its own reports itself as a plain sphere, even with neither space nor world.
  // Code that asks for the type can therefore tell it from the match ball's body.
  EXPECT_EQ(PhysicsBall(nullptr, nullptr, kBallRadius).GetObjectType(), PHYSICS_OBJECT_SPHERE);
  tzVector3 w;
  ball->CalcAngularFromLinearVelocity(w);
  // Rolling turns about the horizontal axis across the motion: x takes -v.y / r and y takes v.x /
  // r. For (3, -1) and a radius of 0.18, that is about 5.56 and 16.67, with no spin about the
  // vertical.
  EXPECT_FLOAT_EQ(w.x, 1.0f / kBallRadius);
  EXPECT_FLOAT_EQ(w.y, 3.0f / kBallRadius);
  EXPECT_FLOAT_EQ(w.z, 0.0f);
}

}  // namespace
