// The ball prediction's costliest question: a plane query on an empty cache
// that the ball never reaches, so the prediction steps its private world the
// whole 6 s (300 steps) and samples every one.  A ball rolling at 50 m/s
// toward a plane 1 km away; the cache is emptied before every query, as a
// kick or a deflection empties it.  Reports queries per second and the steps
// each query took.
#include <benchmark/benchmark.h>


#include <ode/ode.h>

#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/physics/physicsworld.h"
#include "global/src/ai/game.h"
#include "global/src/main/fixedupdate.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicsworld.h"

namespace {

constexpr f32 kBallRadius = 0.18f;
constexpr f32 kSpeed = 50.0f;

void BM_PlaneQueryNeverReached(benchmark::State& state) {
  dRandSetSeed(0);
  FixedUpdateTask::mSimulationTime = 0.0f;
  // The match ball's body alone: the prediction copies it into its own world.
  PhysicsWorld world;
  SimpleCollisionSpace space(&world);
  g_PhysicsWorld = &world;
  g_CollisionSpace = &space;
  PhysicsAIBall body(kBallRadius);
  g_PhysicsWorld = nullptr;
  g_CollisionSpace = nullptr;
  body.SetPosition(tzVector3{{{0.0f, 0.0f, kBallRadius}}}, WORLD_COORDINATES);
  body.SetLinearVelocity(tzVector3{{{kSpeed, 0.0f, 0.0f}}});
  cBall ball{BALL_BARE};
  ball.m_pPhysicsBall = &body;
  body.GetPosition(ball.m_v3Position);
  body.GetLinearVelocity(ball.m_v3Velocity);
  g_pBall = &ball;
  FakeBallWorld::Init(&ball);

  const tzVector4 plane = {{{-1.0f, 0.0f, 0.0f, -1000.0f}}};
  tzVector3 position, velocity;
  long queries = 0;
  f32 lastResult = 0.0f;
  for (auto _ : state) {
    FakeBallWorld::InvalidateBallCache();
    lastResult = FakeBallWorld::GetPredictedPlaneIntersectTime(plane, position, velocity);
    benchmark::DoNotOptimize(position);
    ++queries;
  }
  if (lastResult != FAKE_BALL_PLANE_TOO_FAR) state.SkipWithError("the query reached the plane");
  int samples = 0;
  for (tzDLListIterator<BallCacheInfo*> it = FakeBallWorld::mBallCacheList.GetIterator(); !it.Done(); it.Next())
    ++samples;
  state.counters["queries/s"] = benchmark::Counter(double(queries), benchmark::Counter::kIsRate);
  state.counters["steps/query"] = double(samples - 1);
  FakeBallWorld::Destroy();
  g_pBall = nullptr;
}
BENCHMARK(BM_PlaneQueryNeverReached)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
