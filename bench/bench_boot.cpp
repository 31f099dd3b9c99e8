// Boot to the first frame: the development program run as a process,
// headless with fixed frames, until it has sent one frame (and, for the
// per-frame figure, 601).  Wall time per run; the child's CPU time and its
// peak resident memory are reported beside it.  MD_BENCH_PROGRAM names
// another build's program (to compare two trees in one run).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

struct Run {
  double cpuSeconds;
  long peakKiB;
};

// Runs the program once with its output thrown away; stops the benchmark
// process when the program cannot be run or fails.
Run RunProgram(int frames) {
  const char* other = std::getenv("MD_BENCH_PROGRAM");
  const char* program = other != nullptr && *other != '\0' ? other : MD_PROGRAM;
  const std::string count = std::to_string(frames);
  char* argv[] = {const_cast<char*>(program), const_cast<char*>("--headless"), const_cast<char*>("--fixed-frame"),
                  const_cast<char*>("--frames"), const_cast<char*>(count.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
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
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return Run{cpu, usage.ru_maxrss};
}

void BM_BootToFrames(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  double cpu = 0.0;
  long peak = 0;
  for (auto _ : state) {
    const Run run = RunProgram(frames);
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

}  // namespace

BENCHMARK_MAIN();
