// A physics step of a crowded pitch corner: 100 balls (radius 0.18) and 10
// columns (radius 0.3) settled on the ground inside four walls, stepped as
// the match steps its world (collision, weights, quick step, caches).
// Reports steps per second, the bodies and the contact joints of a step.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <ode/ode.h>

#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/physics/physicsworld.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"

namespace {

constexpr f32 kTick = 0.02f;
constexpr int kBalls = 100;
constexpr int kColumns = 10;
constexpr f32 kBallRadius = 0.18f;
constexpr f32 kColumnRadius = 0.3f;
// The walls stand this far from the centre on each side.
constexpr f32 kHalfWidth = 1.6f;
constexpr int kSettleSteps = 250;

struct Arena {
  Arena() : space(&world) {
    world.SetCFM(0.00001f);
    world.SetERP(0.2f);
    dRandSetSeed(0);
    const dSpaceID s = space.m_Space;
    statics.push_back(std::make_unique<PhysicsGroundPlane>(s, 0.0f, 0.0f, 1.0f, 0.0f));
    statics.push_back(std::make_unique<PhysicsWall>(s, 1.0f, 0.0f, 0.0f, -kHalfWidth));
    statics.push_back(std::make_unique<PhysicsWall>(s, -1.0f, 0.0f, 0.0f, -kHalfWidth));
    statics.push_back(std::make_unique<PhysicsWall>(s, 0.0f, 1.0f, 0.0f, -kHalfWidth));
    statics.push_back(std::make_unique<PhysicsWall>(s, 0.0f, -1.0f, 0.0f, -kHalfWidth));
    for (int i = 0; i < kColumns; ++i) {
      auto column = std::make_unique<PhysicsColumn>(s, &world, kColumnRadius);
      const tzVector3 p = {-1.2f + 0.27f * f32(i), (i % 2) ? 1.25f : -1.25f, 0.0f};
      column->SetPosition(p, WORLD_COORDINATES);
      movers.push_back(std::move(column));
    }
    for (int i = 0; i < kBalls; ++i) {
      auto ball = std::make_unique<PhysicsSphere>(s, &world, kBallRadius);
      // Four layers of a 5 x 5 grid, dropped into a pile.
      const int layer = i / 25, cell = i % 25;
      const tzVector3 p = {-0.9f + 0.45f * f32(cell % 5) + 0.1f * f32(layer % 2),
                           -0.9f + 0.45f * f32(cell / 5), 0.3f + 0.45f * f32(layer)};
      ball->SetPosition(p, WORLD_COORDINATES);
      movers.push_back(std::move(ball));
    }
    for (int i = 0; i < kSettleSteps; ++i) Step();
  }
  ~Arena() {
    movers.clear();
    statics.clear();
  }
  void Step() {
    world.Collide();
    contacts = 0;
    for (dBodyID b = dWorldGetFirstBody(world.m_World); b; b = dBodyGetNextBody(b)) {
      for (int j = 0; j < dBodyGetNumJoints(b); ++j) {
        dJointID joint = dBodyGetJoint(b, j);
        if (dJointGetType(joint) == dJointTypeContact && dJointGetBody(joint, 0) == b) ++contacts;
      }
    }
    world.PreUpdate();
    world.Update(kTick, true);
    world.PostUpdate();
  }
  // Declared first, destroyed last.
  PhysicsWorld world;
  SimpleCollisionSpace space;
  std::vector<std::unique_ptr<PhysicsObject>> statics;
  std::vector<std::unique_ptr<PhysicsObject>> movers;
  int contacts = 0;
};

void BM_PhysicsStep(benchmark::State& state) {
  Arena arena;
  long contactSum = 0;
  long steps = 0;
  for (auto _ : state) {
    arena.Step();
    contactSum += arena.contacts;
    ++steps;
  }
  state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
  int bodies = 0;
  for (dBodyID b = dWorldGetFirstBody(arena.world.m_World); b; b = dBodyGetNextBody(b)) ++bodies;
  state.counters["bodies"] = double(bodies);
  state.counters["contacts/step"] = steps ? double(contactSum) / double(steps) : 0.0;
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
