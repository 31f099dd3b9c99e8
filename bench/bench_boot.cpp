// Boot to the first frame: the development program run as a process,
// headless with fixed frames, until it has sent one frame (and, for the
// per-frame figure, 601).  Wall time per run; the child's CPU time and its
// peak resident memory are reported beside it.  MD_BENCH_PROGRAM names
// another build's program to run instead; MD_BENCH_BASELINE names a second
// program (another tree's build) that the last benchmark runs turn about
// with this one, so that both figures come from one run on one machine load.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double wallSeconds;
  double cpuSeconds;
  long peakKiB;
};

const char* ThisProgram() {
  const char* other = std::getenv("MD_BENCH_PROGRAM");
  return other != nullptr && *other != '\0' ? other : MD_PROGRAM;
}

// Runs the program once with its output thrown away; stops the benchmark
// process when the program cannot be run or fails.
Run RunProgram(const char* program, int frames) {
  const std::string count = std::to_string(frames);
  char* argv[] = {const_cast<char*>(program), const_cast<char*>("--headless"), const_cast<char*>("--fixed-frame"),
                  const_cast<char*>("--frames"), const_cast<char*>(count.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "bench: %s cannot be started\n", program);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench: %s --frames %d failed (status 0x%x)\n", program, frames, status);
    std::exit(1);
  }
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return Run{wall.count(), cpu, usage.ru_maxrss};
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 != 0 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

void BM_BootToFrames(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  double cpu = 0.0;
  long peak = 0;
  for (auto _ : state) {
    const Run run = RunProgram(ThisProgram(), frames);
    cpu += run.cpuSeconds;
    peak = std::max(peak, run.peakKiB);
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3 / static_cast<double>(state.iterations()));
  state.counters["peak_rss_MiB"] = benchmark::Counter(static_cast<double>(peak) / 1024.0);
}
// Boot to the first frame.
BENCHMARK(BM_BootToFrames)->ArgName("frames")->Arg(1)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
// Boot and 600 more frames: the difference to the run above over 600 is the
// program's frame.
BENCHMARK(BM_BootToFrames)->ArgName("frames")->Arg(601)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// Boot to the first frame of this program and of the baseline, turn about
// (which goes first alternates).  The time is this program's; the counters
// give the medians of both, their ratio, and each one's CPU and peak memory.
void BM_BootAgainstBaseline(benchmark::State& state) {
  const char* baseline = std::getenv("MD_BENCH_BASELINE");
  if (baseline == nullptr || *baseline == '\0') {
    state.SkipWithError("MD_BENCH_BASELINE names no program to compare with");
    for (auto _ : state) {
    }
    return;
  }
  std::vector<double> ours, theirs, oursCpu, theirsCpu;
  long oursPeak = 0, theirsPeak = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    Run a{}, b{};
    if (oursFirst) {
      a = RunProgram(ThisProgram(), 1);
      b = RunProgram(baseline, 1);
    } else {
      b = RunProgram(baseline, 1);
      a = RunProgram(ThisProgram(), 1);
    }
    oursFirst = !oursFirst;
    state.SetIterationTime(a.wallSeconds);
    ours.push_back(a.wallSeconds * 1e3);
    theirs.push_back(b.wallSeconds * 1e3);
    oursCpu.push_back(a.cpuSeconds * 1e3);
    theirsCpu.push_back(b.cpuSeconds * 1e3);
    oursPeak = std::max(oursPeak, a.peakKiB);
    theirsPeak = std::max(theirsPeak, b.peakKiB);
  }
  const double oursMedian = Median(ours), theirsMedian = Median(theirs);
  state.counters["median_ms"] = benchmark::Counter(oursMedian);
  state.counters["baseline_median_ms"] = benchmark::Counter(theirsMedian);
  state.counters["ratio"] = benchmark::Counter(theirsMedian > 0.0 ? oursMedian / theirsMedian : 0.0);
  state.counters["cpu_ms"] = benchmark::Counter(Median(oursCpu));
  state.counters["baseline_cpu_ms"] = benchmark::Counter(Median(theirsCpu));
  state.counters["peak_rss_MiB"] = benchmark::Counter(static_cast<double>(oursPeak) / 1024.0);
  state.counters["baseline_peak_rss_MiB"] = benchmark::Counter(static_cast<double>(theirsPeak) / 1024.0);
}
BENCHMARK(BM_BootAgainstBaseline)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
