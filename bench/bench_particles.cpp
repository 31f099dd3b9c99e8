// Updating and drawing a full particle pool: 1536 live particles in one
// system, aged and evaluated into the sprite renderer's display list once a
// frame, on the headless graphics stand-in started first, so the display
// list is really recorded (the frame send is not timed).
#include <benchmark/benchmark.h>

#include "bench/bench_headless.h"
#include "bench/bench_pool.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/effects/particlesystem.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glplat.h"

namespace {

constexpr f32 kFrameSeconds = 1.0f / 60.0f;


void BM_UpdateAndDrawFullPool(benchmark::State& state) {
  benchheadless::Start();
  benchpool::StartPoolBurst(tzVector3{0.0f, 0.0f, 1.0f});
  EmissionManager::Update(kFrameSeconds);

  for (auto _ : state) {
    gl_ViewReset();
    glplatFrameAllocNextFrame();
    EmissionManager::Update(kFrameSeconds);
    EmissionManager::Render();
  }
  state.counters["particles"] = fxNumParticlesActive();
  state.SetItemsProcessed(state.iterations() * fxNumParticlesActive());
  EmissionManager::Shutdown();
  fxParticleShutdown();
}
BENCHMARK(BM_UpdateAndDrawFullPool)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
