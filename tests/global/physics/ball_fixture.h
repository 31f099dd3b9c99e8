// The least of a match's physics for the ball, prediction and character
// tests: a world with the match's solver settings, one space, the ground and
// the four side walls, the solver's generator seeded, and the match ball
// (g_pBall) whose body the tests make.  The fixed update's clock starts at 0.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/physics/physicsworld.h"
#include "global/src/ai/game.h"
#include "global/src/main/fixedupdate.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicsball.h"
#include "global/src/physics/physicsworld.h"
#include "tests/support/matchworld.h"

namespace balltest {

using matchworld::kBallRadius;
using matchworld::kTick;
using matchworld::V;

// The pitch's goal lines and side lines.
constexpr f32 kHalfLength = 20.60211f;
constexpr f32 kHalfWidth = 12.0825f;

// A fixed step's physics, as the match runs it.
inline void StepWorld(PhysicsWorld* world, f32 dt = kTick) {
  world->Collide();
  world->PreUpdate();
  world->Update(dt, true);
  world->PostUpdate();
}

class MatchPhysicsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    dRandSetSeed(0);
    world_ = std::make_unique<PhysicsWorld>();
    world_->SetCFM(0.00001f);
    world_->SetERP(0.2f);
    space_ = std::make_unique<SimpleCollisionSpace>(world_.get());
    const dSpaceID s = space_->m_Space;
    ground_ = std::make_unique<PhysicsGroundPlane>(s, 0.0f, 0.0f, 1.0f, 0.0f);
    walls_.push_back(std::make_unique<PhysicsWall>(s, 1.0f, 0.0f, 0.0f, -kHalfLength));
    walls_.push_back(std::make_unique<PhysicsWall>(s, -1.0f, 0.0f, 0.0f, -kHalfLength));
    walls_.push_back(std::make_unique<PhysicsWall>(s, 0.0f, 1.0f, 0.0f, -kHalfWidth));
    walls_.push_back(std::make_unique<PhysicsWall>(s, 0.0f, -1.0f, 0.0f, -kHalfWidth));
    savedBall_ = g_pBall;
    g_pBall = &ball_;
    savedTime_ = FixedUpdateTask::mSimulationTime;
    FixedUpdateTask::mSimulationTime = 0.0f;
  }
  void TearDown() override {
    FakeBallWorld::Destroy();
    ball_.m_pPhysicsBall = nullptr;
    body_.reset();
    walls_.clear();
    ground_.reset();
    space_.reset();
    world_.reset();
    g_pBall = savedBall_;
    FixedUpdateTask::mSimulationTime = savedTime_;
  }

  // The match ball's body at p moving at v.
  PhysicsAIBall* MakeBall(const tzVector3& p, const tzVector3& v) {
    // The match ball's body is made in the match's world and space.
    PhysicsWorld* const savedWorld = g_PhysicsWorld;
    SimpleCollisionSpace* const savedSpace = g_CollisionSpace;
    g_PhysicsWorld = world_.get();
    g_CollisionSpace = space_.get();
    body_ = std::make_unique<PhysicsAIBall>(kBallRadius);
    g_PhysicsWorld = savedWorld;
    g_CollisionSpace = savedSpace;
    body_->m_pAIBall = &ball_;
    body_->SetPosition(p, WORLD_COORDINATES);
    body_->SetLinearVelocity(v);
    ball_.m_pPhysicsBall = body_.get();
    SyncBall();
    return body_.get();
  }
  // What the match ball copies from its body after every physics step.
  void SyncBall() {
    ball_.m_v3PrevPosition = ball_.m_v3Position;
    body_->GetPosition(ball_.m_v3Position);
    body_->GetLinearVelocity(ball_.m_v3Velocity);
  }
  // One sub-step of the match: the clock, the physics, the ball's copy.
  void SubStep() {
    FixedUpdateTask::mSimulationTime += kTick;
    StepWorld(world_.get());
    if (body_ != nullptr) SyncBall();
  }

  std::unique_ptr<PhysicsWorld> world_;
  std::unique_ptr<SimpleCollisionSpace> space_;
  std::unique_ptr<PhysicsGroundPlane> ground_;
  std::vector<std::unique_ptr<PhysicsWall>> walls_;
  std::unique_ptr<PhysicsAIBall> body_;
  cBall ball_{BALL_BARE};
  cBall* savedBall_ = nullptr;
  f32 savedTime_ = 0.0f;
};

// An object that answers a type code and nothing else, to stand for the
// other object of a contact.
class TypedObject : public PhysicsObject {
public:
  explicit TypedObject(u32 type) : PhysicsObject(nullptr), type_(type) {}
  u32 GetObjectType() const override { return type_; }
  u32 type_;
};

// The body's accumulated force.
inline tzVector3 Force(const PhysicsObject& o) {
  const dReal* f = dBodyGetForce(o.m_Body);
  return V(f[0], f[1], f[2]);
}

}  // namespace balltest
