// A goal net awake with the ball inside it: one NetMesh::Update a step for a
// net of the generated stadiums' size (a 0.5 m grid over the two sides and
// the back, 75 particles) and for a four times finer one (1,189 particles),
// the ball pressed into the back so that every step relaxes, pushes the ball
// and raises the ball-net event (dispatched to no handler each step).
// Reports updates per second and the particles.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/physics/physicsworld.h"
#include "global/src/ai/field.h"
#include "global/src/ai/net.h"
#include "global/src/physics/netmesh.h"

namespace {

constexpr f32 kTick = 0.02f;
constexpr f32 kGoalLine = 20.60211f;
constexpr f32 kDepth = 1.5f, kHalfWidth = 2.0f, kHeight = 2.0f;

// The net of cells of the size round the positive goal, as one indexed strip.
struct NetModel {
  explicit NetModel(f32 cell) {
    const f32 back = kGoalLine + kDepth;
    std::vector<f32> path;   // y along the sides and the back, unrolled
    const int side = static_cast<int>(kDepth / cell + 0.5f), across = static_cast<int>(2 * kHalfWidth / cell + 0.5f);
    struct P {
      f32 x, y, nx, ny;
    };
    std::vector<P> columns;
    for (int c = 0; c <= side; ++c) columns.push_back({kGoalLine + kDepth * c / side, -kHalfWidth, 0, -1});
    for (int c = 1; c <= across; ++c) columns.push_back({back, -kHalfWidth + 2 * kHalfWidth * c / across, 1, 0});
    for (int c = 1; c <= side; ++c) columns.push_back({back - kDepth * c / side, kHalfWidth, 0, 1});
    const int rows = static_cast<int>(kHeight / cell + 0.5f), cols = static_cast<int>(columns.size());
    for (int r = 0; r <= rows; ++r)
      for (const P& p : columns) {
        positions.insert(positions.end(), {p.x, p.y, kHeight * r / rows});
        normals.insert(normals.end(), {static_cast<s8>(p.nx * 64), static_cast<s8>(p.ny * 64), 0});
        uvs.insert(uvs.end(), {0, 0});
      }
    for (int r = 0; r < rows; ++r) {
      if (r > 0) {
        indices.push_back(static_cast<u16>(r * cols + cols - 1));
        indices.push_back(static_cast<u16>(r * cols));
      }
      for (int c = 0; c < cols; ++c) {
        indices.push_back(static_cast<u16>(r * cols + c));
        indices.push_back(static_cast<u16>((r + 1) * cols + c));
      }
    }
    streams[0] = glModelStream{positions.data(), GLStream_Position, 12};
    streams[1] = glModelStream{normals.data(), GLStream_Normal, 3};
    streams[2] = glModelStream{uvs.data(), GLStream_Diffuse, 4};
    packet = glModelPacket{};
    packet.indexBuffer = reinterpret_cast<uintptr_t>(indices.data());
    packet.numVertices = static_cast<u16>(indices.size());
    packet.primType = GLP_TriStrip;
    packet.numStreams = 3;
    packet.streams = streams;
    model = glModel{1, 0, 0, &packet};
  }
  std::vector<f32> positions;
  std::vector<s8> normals;
  std::vector<s16> uvs;
  std::vector<u16> indices;
  glModelStream streams[3];
  glModelPacket packet;
  glModel model;
};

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
