// A goal net awake with the ball inside it: one NetMesh::Update a step for a
// net of the generated stadiums' size (a 0.5 m grid over the two sides and
// the back, 75 particles) and for a four times finer one (969 particles),
// the ball pressed into the back so that every step relaxes, pushes the ball
// and raises the ball-net event (dispatched to no handler each step).
// Reports updates per second and the particles.
#include <benchmark/benchmark.h>

#include "bench/bench_netmodel.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/physics/physicsworld.h"
#include "global/src/ai/field.h"
#include "global/src/ai/net.h"
#include "global/src/physics/netmesh.h"

namespace {

constexpr f32 kTick = 0.02f;
using namespace benchnet;

void BM_NetMeshUpdateBallInside(benchmark::State& state) {
  const f32 cell = 0.5f / static_cast<f32>(state.range(0));
  cNet::SetNetDimensions(2 * kHalfWidth, kHeight, 0.1f, 0.0f);
  NetModel source(cell);
  tzMatrix4 identity;
  identity.SetIdentity();
  NetMesh net(true);
  if (!net.InitializeFromModel(&source.model, identity, "bench net")) {
    state.SkipWithError("the net was refused");
    return;
  }
  PhysicsWorld world;
  PhysicsSphere ball(nullptr, &world, 0.18f);
  EventManager* events = EventManager::Create(EVENT_POOL_COUNT, EVENT_RECORD_SIZE);
  const tzVector3 inside = {{{kGoalLine + kDepth - 0.2f, 0.0f, 1.0f}}};
  const tzVector3 outside = {{{kGoalLine, 0.0f, 1.0f}}};
  net.mbFirstUpdate = false;
  net.Update(kTick, inside, outside, false, &ball);   // the ball enters
  NetMesh::s_bAlwaysActive = true;                    // every step simulated
  for (auto _ : state) {
    ball.SetLinearVelocity(tzVector3{{{1.0f, 0.0f, 0.0f}}});
    net.Update(kTick, inside, inside, false, &ball);
    events->DispatchEvents();
    benchmark::DoNotOptimize(net.m_v3Position[0]);
  }
  delete events;
  g_pEventManager = nullptr;
  NetMesh::s_bAlwaysActive = false;
  state.counters["particles"] = net.m_NumParticles;
  state.counters["affected"] = net.m_numAffectedParticles;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NetMeshUpdateBallInside)->Arg(1)->Arg(4);

}  // namespace

BENCHMARK_MAIN();
