// The motion trails of a busy frame: sixteen trails of 31 stored points, each
// fed one point a frame (its ring dropping the oldest), then the manager's
// update building every ribbon in frame memory and attaching it, on the
// headless graphics stand-in (the frame send is not timed).  Adding a point
// allocates nothing; the counter "blocks" shows the pool kept its one block.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_headless.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gamerender/motionblur.h"

namespace {

constexpr int kTrails = 16;
constexpr f32 kFrameSeconds = 1.0f / 60.0f;

// Trail i's owner at frame f: circling the pitch at its own radius.
tzVector3 OwnerAt(int i, int f) {
  const f32 a = 0.05f * static_cast<f32>(f) + static_cast<f32>(i);
  const f32 r = 2.0f + 0.5f * static_cast<f32>(i);
  return tzVector3{{{r * std::cos(a), r * std::sin(a), 0.5f}}};
}

void BM_SixteenTrailsAddAndDraw(benchmark::State& state) {
  benchheadless::Start();
  cCameraManager::m_matView.SetIdentity();
  BlurHandler* trails[kTrails];
  for (int i = 0; i < kTrails; ++i)
    trails[i] = BlurManager::GetNewHandler("global/shotstreak", 0.2f, 3.2f, (i & 1) != 0);
  int frame = 0;
  auto feed = [&] {
    for (int i = 0; i < kTrails; ++i) {
      const tzVector3 at = OwnerAt(i, frame), next = OwnerAt(i, frame + 1);
      trails[i]->AddViewOrientedPoint(at, tzVector3{{{next.x - at.x, next.y - at.y, 0.0f}}});
    }
    ++frame;
  };
  // Full rings first.
  while (frame < 64) feed();

  for (auto _ : state) {
    gl_ViewReset();
    glplatFrameAllocNextFrame();
    feed();
    BlurManager::Update(kFrameSeconds);
  }
  state.counters["points"] = trails[0]->NumStoredPoints();
  state.counters["blocks"] = BlurHandler::m_BlurHandlerSlotPool.CountBlocks();
  state.SetItemsProcessed(state.iterations() * kTrails);
  BlurManager::Shutdown();
}
BENCHMARK(BM_SixteenTrailsAddAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
