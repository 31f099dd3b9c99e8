// A tiny match world for the physics tests: one world with the match's solver
// settings and one simple space, the solver's generator seeded.
#pragma once

#include <gtest/gtest.h>

#include "engine/global/src/physics/physicsobject.h"
#include "engine/global/src/physics/physicsworld.h"

class PhysicsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    dRandSetSeed(0);
    world_ = new PhysicsWorld();
    world_->SetCFM(0.00001f);
    world_->SetERP(0.2f);
    space_ = new SimpleCollisionSpace(world_);
  }
  void TearDown() override {
    delete space_;
    delete world_;
  }
  // One whole step, as the match runs it.
  void Step(float dt = 0.02f) {
    world_->Collide();
    world_->PreUpdate();
    world_->Update(dt, true);
    world_->PostUpdate();
  }
  dSpaceID Space() const { return space_->m_Space; }

  PhysicsWorld* world_ = nullptr;
  SimpleCollisionSpace* space_ = nullptr;
};
