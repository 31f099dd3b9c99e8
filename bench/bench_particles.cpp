// Updating and drawing a full particle pool: 1536 live particles in one
// system, aged and evaluated into the sprite renderer's display list once a
// frame, on the headless graphics stand-in started first, so the display
// list is really recorded (the frame send is not timed).
#include <benchmark/benchmark.h>

#include "bench/bench_headless.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/effects/particlesystem.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glplat.h"

namespace {

constexpr f32 kFrameSeconds = 1.0f / 60.0f;

fxRange Fixed(f32 value) { return fxRange{value, 0.0f}; }

// One burst of the whole pool, lingering so that it never ends, textured quads facing the camera.
EffectsTemplate MakePoolBurst() {
  EffectsTemplate t{};
  t.m_fFountainLife = 0.0f;
  t.m_rNumber = Fixed(f32(FX_MATCH_PARTICLE_COUNT));
  t.m_rSizeBegin = fxRange{0.5f, 0.2f};
  t.m_rSizeEnd = fxRange{1.5f, 0.2f};
  t.m_rMass = fxRange{0.1f, 0.1f};
  t.m_rParticleLife = Fixed(1e9f);
  t.m_rRotation = fxRange{0.0f, 180.0f};
  t.m_rRadius = fxRange{1.0f, 2.0f};
  t.m_rVelocity = fxRange{2.0f, 1.0f};
  t.m_eEmitter = Emitter_Sphere;
  t.m_eBillboard = EfBill_Billboard;
  t.m_hTexture = glGetTexture("effects/bench");
  t.m_nFrames = 4;
  t.m_rFPS = Fixed(8.0f);
  for (int i = 0; i < FX_NUM_COLOUR_KEYS; ++i) t.m_cColour[i].Set(255, u8(5 * i), 0, 255);
  t.m_uModelID = FX_NO_MODEL;
  return t;
}

void BM_UpdateAndDrawFullPool(benchmark::State& state) {
  benchheadless::Start();
  fxParticleStartup(FX_MATCH_PARTICLE_COUNT);
  EmissionManager::Startup(GLV_Particles);
  EffectsTemplate t = MakePoolBurst();
  EffectsSpec spec;
  spec.m_pTemplate = &t;
  spec.m_fLingerStart = 0.0f;
  spec.m_fLingerEnd = 1e9f;
  EffectsGroup group{};
  group.m_pSpecs = &spec;
  group.m_nNumSpecs = 1;
  group.m_bIsLingering = true;
  EmissionController* c = EmissionManager::Create(&group, 0);
  c->SetPosition(tzVector3{0.0f, 0.0f, 1.0f});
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
