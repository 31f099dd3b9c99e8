// Screen transitions: one frame of the "double_ball" sequence from the built
// disc (the models posed, lit and attached, every outline collected, ordered
// and written, the frame built and sent headless), and the outline ordering
// alone over one ball's points.  Counters: the outline points a frame orders.
#include <benchmark/benchmark.h>

#include "bench/bench_headless.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/transitions/modeledtransition.h"
#include "engine/global/src/transitions/screentransition.h"
#include "engine/global/src/transitions/transitionsequence.h"
#include "engine/global/src/transitions/transitionsounds.h"

namespace TransitionSounds {
void PlayStepSound(const char*, f32) {}
void StopStepSound(const char*) {}
}  // namespace TransitionSounds

namespace {

ScreenTransitionManager* Manager() {
  static ScreenTransitionManager* manager = [] {
    benchheadless::Start();
    glInventory.Create();   // as the game's start-up: the double ball's models are entered in it
    glLoadTextureBundle("transitions/transitions.glt");
    ModeledScreenTransition::s_3DView = GLV_Transitions3D;
    ScreenTransitionManager::CreateInstance();
    unsigned long size = 0;
    void* text = tzLoadEntireFile(TRANSITIONS_FILE, &size, 32, AllocateEnd);
    if (text == nullptr) std::exit(1);
    ScreenTransitionManager::s_pInstance->AddTransitions(static_cast<char*>(text), size);
    tzFree(text);
    return ScreenTransitionManager::s_pInstance;
  }();
  return manager;
}

ModeledScreenTransition* DoubleBallModel() {
  ScreenTransition** found = nullptr;
  if (!Manager()->m_TransitionMap.Find(tzStringHash("double_ball"), &found)) std::exit(1);
  return static_cast<ModeledScreenTransition*>(static_cast<TransitionSequence*>(*found)->m_pTransitions[0]);
}

// Outline points one frame orders: every packet's vertices.
s64 OutlinePoints(const ModeledScreenTransition* m) {
  s64 points = 0;
  for (u32 i = 0; i < m->m_nModels; ++i)
    for (u32 p = 0; p < m->m_pModels[i].numPackets; ++p) points += m->m_pModels[i].packets[p].numVertices;
  return points;
}

// A frame a quarter of the way in (balls on screen), built and sent.
void BM_DoubleBallFrame(benchmark::State& state) {
  ScreenTransitionManager* manager = Manager();
  const ModeledScreenTransition* model = DoubleBallModel();
  for (auto _ : state) {
    state.PauseTiming();
    manager->EnableRandomTransition("double_ball");
    manager->Render(0.375f);
    glBeginFrame();
    glEndFrame();
    glSendFrame();
    state.ResumeTiming();
    glBeginFrame();
    manager->Render(0.0f);
    glEndFrame();
    glSendFrame();
  }
  state.counters["outline_points"] = benchmark::Counter(double(OutlinePoints(model)));
}
BENCHMARK(BM_DoubleBallFrame)->Unit(benchmark::kMicrosecond);

// The transition's own share of that frame: posing, lighting, attaching and outlines.
void BM_DoubleBallRender(benchmark::State& state) {
  ScreenTransitionManager* manager = Manager();
  ModeledScreenTransition* model = DoubleBallModel();
  manager->EnableRandomTransition("double_ball");
  manager->Render(0.375f);
  for (auto _ : state) {
    glBeginFrame();
    model->Render(GLV_Transitions);
    state.PauseTiming();
    glEndFrame();
    glSendFrame();
    state.ResumeTiming();
  }
  state.counters["outline_points"] = benchmark::Counter(double(OutlinePoints(model)));
}
BENCHMARK(BM_DoubleBallRender)->Unit(benchmark::kMicrosecond);

// Ordering one ball's outline.
void BM_ShuffleIntoOutline(benchmark::State& state) {
  ModeledScreenTransition* model = DoubleBallModel();
  Manager()->EnableRandomTransition("double_ball");
  Manager()->Render(0.375f);
  Vector<tzVector3> points;
  model->OutlinePoints(0, model->m_pModels[0].packets[0], points);
  Vector<tzVector3> work = points;
  for (auto _ : state) {
    for (s32 i = 0; i < points.size(); ++i) work[i] = points[i];
    ShuffleIntoOutline(work.begin(), work.size());
    benchmark::DoNotOptimize(work.begin());
  }
  state.counters["outline_points"] = benchmark::Counter(double(points.size()));
}
BENCHMARK(BM_ShuffleIntoOutline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
