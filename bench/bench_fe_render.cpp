// Front-end drawing: the test stack (the test menu with the test panel over
// it, both on the disc's own textures, fonts and English strings) updated and
// drawn once a frame, on the headless graphics stand-in (Mesa's software
// renderer where there is no GPU); with the frame send, and without it (the
// scenes' update and the building of their quads and text alone).  Reports
// the quads a frame draws.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_headless.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glrenderlist.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "tests/support/fetestscenes.h"

namespace {

using fetestscenes::TestStack;

constexpr float kDt = 1.0f / 60.0f;
// A pushes the panel early on; the benchmark starts once both scenes are in
// and the panel has faded in.
const char kScript[] = "0 0 -\n5 0 a\n6 0 -\n";
constexpr int kWarmUpFrames = 90;

u32 s_Quads = 0;

void CountQuads(eGLView, u32 flags, const glModelPacket* packet) {
  if ((flags & glv_DrawPacket) != 0 && packet != nullptr) s_Quads += packet->numVertices / 4;
}

void SentFrame() {
  glBeginFrame();
  TestStack::SetViewMatrices();
  TestStack::Frame(kDt);
  glEndFrame();
  glSendFrame();
}

void BuiltFrame() {
  gl_ViewReset();
  glplatFrameAllocNextFrame();
  TestStack::SetViewMatrices();
  TestStack::Frame(kDt);
}

// The stack, started once with the panel up.
void StartStack() {
  static TestStack stack;
  if (stack.m_bStarted) return;
  benchheadless::Start();
  std::string error;
  if (!stack.Start(kScript, &error) || stack.PushMenu() == nullptr) {
    std::fprintf(stderr, "bench: the test stack does not start: %s\n", error.c_str());
    std::exit(1);
  }
  for (int i = 0; i < kWarmUpFrames; ++i) SentFrame();
  if (TestStack::Panel() == nullptr) {
    std::fprintf(stderr, "bench: the panel was not pushed\n");
    std::exit(1);
  }
}

// The quads one frame puts into the front-end view.
u32 QuadsOfAFrame() {
  glBeginFrame();
  TestStack::SetViewMatrices();
  TestStack::Frame(kDt);
  s_Quads = 0;
  gl_ViewIterate(GLV_Anark, CountQuads);
  glEndFrame();
  glSendFrame();
  return s_Quads;
}

void BM_StackFrameWithSend(benchmark::State& state) {
  StartStack();
  const u32 quads = QuadsOfAFrame();
  for (auto _ : state) SentFrame();
  state.counters["quads"] = quads;
}
BENCHMARK(BM_StackFrameWithSend)->Unit(benchmark::kMillisecond);

void BM_StackFrameWithoutSend(benchmark::State& state) {
  StartStack();
  const u32 quads = QuadsOfAFrame();
  for (auto _ : state) BuiltFrame();
  state.counters["quads"] = quads;
  // Leave the graphics layer in step for whatever runs next.
  SentFrame();
}
BENCHMARK(BM_StackFrameWithoutSend)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
