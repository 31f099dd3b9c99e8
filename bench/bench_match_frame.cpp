// The match's whole frame.  The development program is started in this
// process as it starts itself, headless on the software GL in fixed-frame
// time from the built disc and host folder, straight into match play
// ("skipfe"), the sound mixed into a scratch WAV.  Once the match has loaded,
// every frame of 1/60 s runs the whole task loop as the program runs it: the
// fixed sub-steps with their snapshot grabs and the recording, the frame
// tasks, the match's render task (the stadium and the snapshot drawn) and the
// frame sent at 640 x 448.  300 s of frames from the loaded match are timed
// one by one.
//
// Reported: the median, 95th percentile and worst frame in milliseconds of
// wall time; the median of this thread's processor time per frame and the
// process's (every thread, the software GL's rasteriser threads too) per
// frame on average, which a busy machine inflates less than the wall time;
// and the renderer's threads (LP_NUM_THREADS, as set for the run; "0" when
// unset, the software GL then takes one per core).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "global/src/ai/game.h"
#include "global/src/main/gameframe.h"
#include "sdk/pad/pad.h"
#include "tests/support/headless_match.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr int kTimedSeconds = 300;
// Frames the match may take to load.
constexpr int kLoadFrames = 600;

// The program started and the match loaded, once per process.
void StartMatch() {
  static bool started = false;
  if (started) return;
  started = true;
  // No controller: the scripted pads read every channel as unplugged.
  PADLoadScriptText("# no controllers\n", "bench_match_frame");
  int exitCode = 0;
  if (!headlessmatch::Start({"bench_match_frame", "--disc", MD_DISC_DIR, "--host", MD_HOST_DIR, "--headless",
                             "--fixed-frame", "--audio-out", MD_BENCH_WAV, "skipfe=true"},
                            0x5EED0001u, exitCode)) {
    std::fprintf(stderr, "bench_match_frame: the program did not start (%d)\n", exitCode);
    std::exit(1);
  }
  for (int frame = 0; frame < kLoadFrames && (g_pGame == nullptr || g_pGame->m_eGameState < GS_KICKOFF); ++frame)
    RunOneFrame();
  if (g_pGame == nullptr || g_pGame->m_eGameState < GS_KICKOFF) {
    std::fprintf(stderr, "bench_match_frame: the match did not begin\n");
    std::exit(1);
  }
}

// One whole frame (kept out of line, so that a profiler can count just this).
[[gnu::noinline]] void MatchFrame() { RunOneFrame(); }

double ThreadMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

double ProcessMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

double Percentile(const std::vector<double>& sorted, double fraction) {
  const size_t at = std::min(sorted.size() - 1, static_cast<size_t>(fraction * static_cast<double>(sorted.size())));
  return sorted[at];
}

void BM_MatchFrame(benchmark::State& state) {
  StartMatch();
  std::vector<double> ms, threadMs;
  ms.reserve(kTimedSeconds * kFramesPerSecond);
  threadMs.reserve(kTimedSeconds * kFramesPerSecond);
  double processMs = 0.0;
  for (auto _ : state) {
    const double processStart = ProcessMs();
    for (int frame = 0; frame < kTimedSeconds * kFramesPerSecond; ++frame) {
      const auto start = std::chrono::steady_clock::now();
      const double threadStart = ThreadMs();
      MatchFrame();
      threadMs.push_back(ThreadMs() - threadStart);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    processMs += ProcessMs() - processStart;
  }
  std::sort(ms.begin(), ms.end());
  std::sort(threadMs.begin(), threadMs.end());
  state.counters["main_cpu_median_ms"] = Percentile(threadMs, 0.5);
  state.counters["process_cpu_ms_per_frame"] = processMs / static_cast<double>(ms.size());
  state.counters["median_ms"] = Percentile(ms, 0.5);
  state.counters["p95_ms"] = Percentile(ms, 0.95);
  state.counters["worst_ms"] = ms.back();
  state.counters["frames"] = static_cast<double>(ms.size());
  const char* threads = std::getenv("LP_NUM_THREADS");
  state.counters["renderer_threads"] = threads != nullptr ? std::atof(threads) : 0.0;
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
