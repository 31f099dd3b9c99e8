// The additions' dynamics: the character joint, the integration switches,
// the accumulator switch, the spin safeguard, body iteration, the helpers and
// the release program's pair test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <ode/ode.h>

#include "engine/global/src/physics/physicsstartup.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"

namespace {

// Steps a small physics world with the additions' features in turn and compares the state of its
// bodies before and after. The fixture gives each test a fresh world with a fixed random seed and
// bodies free of gravity, so motion comes from the velocities and forces a test sets. A step lasts
// 0.02 s and a body has the library's default mass of 1, so expected values can be worked out by
// hand. The helper and pair tests use the maths and geometry calls without stepping.
constexpr float kStep = 0.02f;

class TzgDynamics : public ::testing::Test {
protected:
  void SetUp() override {
    PhysicsStartup();
    // The quick step draws random numbers to reorder its constraints, so a fixed seed keeps the
    // results the same from run to run.
    dRandSetSeed(0);
    world_ = dWorldCreate();
    dWorldSetCFM(world_, 0.00001f);
    dWorldSetERP(world_, 0.2f);
  }
  // Takes the world's bodies and joints with it; geometries are not part of the world and have to
  // be destroyed separately.
  void TearDown() override { dWorldDestroy(world_); }
  dBodyID Body(float x, float y, float z) {
    dBodyID b = dBodyCreate(world_);
    dBodySetPosition(b, x, y, z);
    dBodySetGravityMode(b, 0);
    return b;
  }
  dWorldID world_ = nullptr;
};

TEST_F(TzgDynamics, CharacterJointSlidesButNeverRisesOrTurns) {
  dBodyID body = Body(1.0f, 2.0f, 0.5f);
  dJointID joint = dJointCreateCharacter(world_, nullptr);
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(dJointGetType(joint), dJointTypeCharacter);
  dJointAttach(joint, body, nullptr);
  const dReal up[3] = {0.0f, 0.0f, 1.0f};
  dJointSetCharacterNoMotionDirection(joint, up);
  for (int i = 0; i < 50; ++i) {
    // The library clears forces after each step by default, so they are added again every time.
    // Fifty steps of 0.02 s make one second, in which a force of 3 would carry the free body about
    // 1.5 m in x.
    dBodyAddForce(body, 3.0f, -1.0f, 20.0f);
    dBodyAddTorque(body, 0.5f, 2.0f, -1.0f);
    dWorldQuickStep(world_, kStep);
  }
  const dReal* p = dBodyGetPosition(body);
  EXPECT_GT(p[0], 1.5f);
  EXPECT_LT(p[1], 1.9f);
  // Free, the push would lift it 10 m in the second; the world's constraint
  // mixing lets a fraction of a millimetre through.
  EXPECT_NEAR(p[2], 0.5f, 1e-3f);
  const dReal* q = dBodyGetQuaternion(body);
  EXPECT_NEAR(q[0], 1.0f, 1e-4f);
  const dReal* w = dBodyGetAngularVel(body);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], 0.0f, 1e-3f) << i;
}

TEST_F(TzgDynamics, CharacterJointWithoutDirectionLetsTheBodyRise) {
  dBodyID body = Body(0.0f, 0.0f, 0.5f);
  dJointID joint = dJointCreateCharacter(world_, nullptr);
  dJointAttach(joint, body, nullptr);
  for (int i = 0; i < 10; ++i) {
    dBodyAddForce(body, 0.0f, 0.0f, 20.0f);
    dWorldQuickStep(world_, kStep);
  }
  // Without a direction the joint leaves z free: a force of 20 for 0.2 s lifts the body about 0.4
  // m.
  EXPECT_GT(dBodyGetPosition(body)[2], 0.6f);
}

TEST_F(TzgDynamics, CharacterJointArgumentErrors) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(dJointCreateCharacter(nullptr, nullptr), nullptr);
  dJointID ball = dJointCreateBall(world_, nullptr);
  const dReal up[3] = {0.0f, 0.0f, 1.0f};
  dJointSetCharacterNoMotionDirection(ball, up);
  dBodySetUpdateMode(nullptr, 0, 0);
  dWorldSetClearAccumulators(nullptr, 0);
  const std::string report = testing::internal::GetCapturedStderr();
  size_t found = 0;
  for (size_t at = report.find("Bad argument(s) ("); at != std::string::npos;
       at = report.find("Bad argument(s) (", at + 1)) {
    ++found;
  }
  // One report each from the null world, the wrong joint type, the null body and the null world of
  // the accumulator switch.
  EXPECT_EQ(found, 4u) << report;
}

TEST_F(TzgDynamics, UpdateSwitchesFreezeThePose) {
  struct Case {
    int updatePosition, updateRotation;
  } cases[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.updatePosition * 10 + k.updateRotation);
    dBodyID body = Body(1.0f, 2.0f, 3.0f);
    dMatrix3 R;
    dRFromAxisAndAngle(R, 0.0f, 0.0f, 1.0f, 0.3f);
    dBodySetRotation(body, R);
    dQuaternion before;
    // Copied because the getter returns a pointer into the body, whose values the step may change.
    for (int i = 0; i < 4; ++i) before[i] = dBodyGetQuaternion(body)[i];
    dBodySetUpdateMode(body, k.updatePosition, k.updateRotation);
    dBodySetLinearVel(body, 1.0f, 0.0f, 0.0f);
    dBodySetAngularVel(body, 0.0f, 0.0f, 2.0f);
    dBodyAddForce(body, 0.0f, 5.0f, 0.0f);
    dWorldQuickStep(world_, kStep);

    const dReal* p = dBodyGetPosition(body);
    if (k.updatePosition) {
      EXPECT_NE(p[0], 1.0f);
    } else {
      EXPECT_EQ(p[0], 1.0f);
      EXPECT_EQ(p[1], 2.0f);
      EXPECT_EQ(p[2], 3.0f);
    }
    const dReal* q = dBodyGetQuaternion(body);
    if (k.updateRotation) {
      // The spin is about z, so the z part of the quaternion is the one that has to move.
      EXPECT_NE(q[3], before[3]);
    } else {
      for (int i = 0; i < 4; ++i) EXPECT_EQ(q[i], before[i]) << i;
    }
    // Velocities still follow the forces.
    EXPECT_GT(dBodyGetLinearVel(body)[1], 0.0f);
    dBodyDestroy(body);
  }
}

TEST_F(TzgDynamics, ClearAccumulatorsZeroKeepsTheForces) {
  dBodyID kept = Body(0.0f, 0.0f, 0.0f);
  dBodyID cleared = Body(5.0f, 0.0f, 0.0f);
  dBodyAddForce(kept, 2.0f, 0.0f, 0.0f);
  dBodyAddTorque(kept, 0.0f, 0.0f, 0.4f);
  dBodyAddForce(cleared, 2.0f, 0.0f, 0.0f);
  dWorldSetClearAccumulators(world_, 0);
  dWorldQuickStep(world_, kStep);
  // 2 * 0.02 / 1 = 0.04; a second step with the same kept force must add as much again.
  const float afterOne = dBodyGetLinearVel(kept)[0];
  EXPECT_FLOAT_EQ(dBodyGetForce(kept)[0], 2.0f);
  EXPECT_FLOAT_EQ(dBodyGetTorque(kept)[2], 0.4f);
  // With clearing off the step no longer drops this force, so it has to be zeroed by hand.
  dBodySetForce(cleared, 0.0f, 0.0f, 0.0f);
  dWorldQuickStep(world_, kStep);
  EXPECT_FLOAT_EQ(dBodyGetLinearVel(kept)[0], 2.0f * afterOne);
  // The body whose force was taken away kept its speed.
  EXPECT_FLOAT_EQ(dBodyGetLinearVel(cleared)[0], afterOne);

  dWorldSetClearAccumulators(world_, 1);
  // The switch acts after the step: this step still uses the kept force, then empties the
  // accumulators.
  dWorldQuickStep(world_, kStep);
  EXPECT_EQ(dBodyGetForce(kept)[0], 0.0f);
  EXPECT_EQ(dBodyGetTorque(kept)[2], 0.0f);
}

TEST_F(TzgDynamics, NonFiniteSpinIsRepaired) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float spin, torque;
  } cases[] = {{"NaN spin", nan, 0.0f}, {"infinite torque", 0.0f, inf}, {"NaN torque", 0.0f, nan}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    dBodyID body = Body(0.0f, 0.0f, 1.0f);
    dMatrix3 R;
    dRFromAxisAndAngle(R, 1.0f, 0.0f, 0.0f, 0.5f);
    // A turned start, so that the identity found after the step shows a reset rather than an
    // unchanged pose.
    dBodySetRotation(body, R);
    dBodySetLinearVel(body, 1.0f, 0.0f, 0.0f);
    dBodySetAngularVel(body, 0.0f, k.spin, 0.0f);
    dBodyAddTorque(body, k.torque, 0.0f, 0.0f);
    // With clearing off, a zero torque after the step has to come from the repair and not from the
    // usual emptying of the accumulators.
    dWorldSetClearAccumulators(world_, 0);
    testing::internal::CaptureStderr();
    dWorldQuickStep(world_, kStep);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Bad Angular Velocity Found!\n"), std::string::npos) << report;
    const dReal* w = dBodyGetAngularVel(body);
    const dReal* t = dBodyGetTorque(body);
    const dReal* q = dBodyGetQuaternion(body);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(w[i], 0.0f) << i;
      EXPECT_EQ(t[i], 0.0f) << i;
    }
    EXPECT_EQ(q[0], 1.0f);
    EXPECT_EQ(q[1], 0.0f);
    EXPECT_EQ(q[2], 0.0f);
    EXPECT_EQ(q[3], 0.0f);
    // The body is still integrated.
    EXPECT_NEAR(dBodyGetPosition(body)[0], 0.02f, 1e-6f);
    dBodyDestroy(body);
  }
  // A finite body prints nothing.
  dBodyID calm = Body(0.0f, 0.0f, 0.0f);
  dBodySetAngularVel(calm, 0.0f, 1.0f, 0.0f);
  testing::internal::CaptureStderr();
  dWorldQuickStep(world_, kStep);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("Bad Angular"), std::string::npos);
}

TEST_F(TzgDynamics, BodiesIterateNewestFirst) {
  EXPECT_EQ(dWorldGetFirstBody(world_), nullptr);
  std::vector<dBodyID> made;
  for (int i = 0; i < 3; ++i) made.push_back(Body(0.0f, 0.0f, 0.0f));
  std::vector<dBodyID> walked;
  // New bodies go to the head of the world's list, so the walk meets them in the reverse order of
  // creation and ends at null.
  for (dBodyID b = dWorldGetFirstBody(world_); b != nullptr; b = dBodyGetNextBody(b)) walked.push_back(b);
  ASSERT_EQ(walked.size(), 3u);
  EXPECT_EQ(walked[0], made[2]);
  EXPECT_EQ(walked[1], made[1]);
  EXPECT_EQ(walked[2], made[0]);
  dClearCachedData();
}

TEST(TzgHelpers, VectorsAndTransforms) {
  dReal a[4] = {1.0f, 2.0f, 3.0f, 0.0f};
  const dReal b[3] = {0.5f, -1.0f, 2.0f};
  dVector3Add(a, b);
  EXPECT_EQ(a[0], 1.5f);
  EXPECT_EQ(a[2], 5.0f);
  dVectorScale(a, 2.0f);
  EXPECT_EQ(a[1], 2.0f);
  dVector4Set(a, 1.0f, 2.0f, 3.0f, 4.0f);
  EXPECT_EQ(a[3], 4.0f);

  dMatrix3 R;
  dRFromEulerAngles(R, 0.3f, -0.2f, 1.1f);
  const dReal p[3] = {4.0f, -2.0f, 0.5f};
  dReal inverse[16];
  dInvertRigidTransformation(inverse, R, p);
  // The 4x4 matrix is stored row by row, so 12 to 15 are its last row, 0 0 0 1.
  EXPECT_EQ(inverse[12], 0.0f);
  EXPECT_EQ(inverse[15], 1.0f);
  // A local point placed by (R, p) and taken back by the inverse.
  const dReal local[3] = {0.7f, 1.3f, -2.1f};
  dReal world[4];
  dMultiplyMatrix3Vector3(world, R, local, 0);
  dVector3Add(world, p);
  // With w = 1 the translation column takes part in the product; with 0 only the rotation would.
  world[3] = 1.0f;
  dReal back[4];
  dMultiplyMatrix4Vector4(back, inverse, world);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], local[i], 1e-5f) << i;
  EXPECT_NEAR(back[3], 1.0f, 1e-6f);
  dReal undone[3];
  dReal offset[3] = {world[0] - p[0], world[1] - p[1], world[2] - p[2]};
  // The last argument selects the transposed matrix, which for a rotation is its inverse, so this
  // undoes the product above.
  dMultiplyMatrix3Vector3(undone, R, offset, 1);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(undone[i], local[i], 1e-5f) << i;
  dReal column[3];
  dExtractColumn3(column, R, 1);
  EXPECT_EQ(column[0], R[1]);
  EXPECT_EQ(column[2], R[9]);
}

#if TZ_RELEASE
// The pair test for geometries outside any space.
struct PairLog {
  int calls = 0;
  dGeomID first = nullptr;
  void* data = nullptr;
};
// Has the signature of the library's near callback and keeps the first geometry, so a test can see
// the order of the pair.
void LogPair(void* data, dGeomID g1, dGeomID g2) {
  PairLog* log = static_cast<PairLog*>(data);
  ++log->calls;
  log->first = g1;
}

TEST_F(TzgDynamics, ReleasePairTestFollowsTheSpaceRules) {
  dGeomID a = dCreateBox(nullptr, 1.0f, 1.0f, 1.0f);
  dGeomID b = dCreateBox(nullptr, 1.0f, 1.0f, 1.0f);
  dGeomSetPosition(b, 1.0f, 0.0f, 0.0f);   // faces touch at x = 0.5
  dGeomComputeAABB(a);
  dGeomComputeAABB(b);
  EXPECT_EQ(dGeomGetGFlags(a) & 5, 0);
  PairLog log;
  dGeomCollideAABBs(a, b, &log, &LogPair);
  // Boxes that only touch, at x = 0.5, count as overlapping.
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.first, a);

  // Categories that do not meet.
  dGeomSetCategoryBits(a, 0x20);
  dGeomSetCollideBits(a, 0x20);
  dGeomSetCategoryBits(b, 0x40);
  dGeomSetCollideBits(b, 0x40);
  dGeomCollideAABBs(a, b, &log, &LogPair);
  EXPECT_EQ(log.calls, 1);
  // 0x60 holds a's category bit 0x20. One direction is enough: a's collide bits still do not hold
  // b's 0x40.
  dGeomSetCollideBits(b, 0x60);
  dGeomCollideAABBs(a, b, &log, &LogPair);
  EXPECT_EQ(log.calls, 2);

  // One body: never.
  dBodyID body = Body(0.0f, 0.0f, 0.0f);
  dGeomSetBody(a, body);
  dGeomSetBody(b, body);
  // Keeps the boxes touching, so the shared body and not distance is what stops the call.
  dGeomSetOffsetPosition(b, 1.0f, 0.0f, 0.0f);
  dGeomComputeAABB(a);
  dGeomComputeAABB(b);
  dGeomCollideAABBs(a, b, &log, &LogPair);
  EXPECT_EQ(log.calls, 2);
  dGeomSetBody(b, nullptr);

  // A box marked valid keeps the last computed box though the geometry moved.
  dGeomSetPosition(b, 5.0f, 0.0f, 0.0f);
  EXPECT_NE(dGeomGetGFlags(b) & 4, 0);
  const int saved = dGeomGetGFlags(b);
  dGeomMarkAABBAsValid(b);
  // The old box of b still spans x from 0.5 to 1.5 and touches a, though b now stands at 5; once
  // recomputed it spans 4.5 to 5.5 and no further call is made.
  dGeomCollideAABBs(a, b, &log, &LogPair);
  EXPECT_EQ(log.calls, 3);
  dGeomComputeAABB(b);
  dGeomCollideAABBs(a, b, &log, &LogPair);
  EXPECT_EQ(log.calls, 3);
  dGeomSetGFlags(b, saved);
  EXPECT_EQ(dGeomGetGFlags(b), saved);
  dGeomDestroy(a);
  dGeomDestroy(b);
}
#endif

}  // namespace
