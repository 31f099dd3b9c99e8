// The intro movie played: one MoviePlay per iteration on the built disc's
// "intromovie.qmv" (640 x 448), looping, without sound: the read of the next
// frame, its picture decoded straight into the three movie textures and the
// textures marked changed.  Every call decodes a frame, so the time per
// iteration is the time per decoded frame (a 60-Hz frame has 16.7 ms);
// "frames" counts the frames decoded, which must equal the iterations.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/bench_headless.h"
#include "engine/lunabox/src/qmv/movie.h"
#include "engine/lunabox/src/qmv/qmvsimple.h"

namespace {

void BM_IntroFrame(benchmark::State& state) {
  benchheadless::Start();
  if (!MovieStart("intromovie.qmv", false, true)) {
    state.SkipWithError("the intro movie does not start");
    return;
  }
  s32 last = g_QMVSimple.textureSet.frameNumber;
  std::int64_t decoded = 0;
  for (auto _ : state) {
    if (!MoviePlay()) {
      state.SkipWithError("the looping movie ended");
      break;
    }
    const s32 now = g_QMVSimple.textureSet.frameNumber;
    decoded += now != last;
    last = now;
  }
  MovieStop();
  state.counters["frames"] = benchmark::Counter(static_cast<double>(decoded));
  if (decoded != static_cast<std::int64_t>(state.iterations())) state.SkipWithError("a call decoded no frame");
}
BENCHMARK(BM_IntroFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
