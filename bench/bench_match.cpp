// The match's simulation rate.  The development program is started in this
// process as it starts itself, headless in fixed-frame time from the built
// disc and host folder, straight into match play ("skipfe", a 300-s "Game
// Duration"), and runs whole frames until the match has loaded.  Each
// iteration then begins a new game and runs frames of 1/60 s of just the
// match's own work: the fixed update (the match, the characters, the
// physics, the ball, the nets), the clock task and the event dispatch, plus
// the presentation's update ("no_presentation": each goal goes straight to
// its kick-off, as no render task runs here to play a celebration), and
// the effects' update (each sub-step's snapshot grab records every live
// effect, so they must die as they do in the game).  One thread; nothing is
// drawn, no controller is plugged in and the sound is off
// ("no_audio": without the audio task, which the frames leave out, the
// sounds the events start would never be reaped).
//
// MATCHDAY_BENCH_BOSS=1 plays the same with the boss attacking again and again.
//
// "sim_s_per_wall_s" is simulated match seconds per second of wall-clock time:
// over the first 60 s of a game, and over a whole game from kick-off to
// the final whistle (300 s of regulation time and whatever overtime it takes);
// "sim_s_per_cpu_s" the same per second of this thread's processor time.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/global/src/effects/emissionmanager.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "global/src/ai/game.h"
#include "global/src/ai/team.h"
#include "global/src/main/gameframe.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/presentation.h"
#include "global/src/render/replaymanager.h"
#include "bench/bench_matchtasks.h"
#include "sdk/pad/pad.h"
#include "tests/support/headless_match.h"

namespace {

using benchmatch::kFramesPerSecond;
using benchmatch::MatchFrame;
using benchmatch::MatchTasks;

// A whole game is cut off here, in case it never ends.
constexpr int kMaxGameSeconds = 900;

// The program started and the match loaded, once per process.
const MatchTasks& StartMatch() {
  static MatchTasks tasks;
  static bool started = false;
  if (started) return tasks;
  started = true;
  // No controller: the scripted pads read every channel as unplugged, so no
  // device is polled.
  PADLoadScriptText("# no controllers\n", "bench_match");
  int exitCode = 0;
  std::vector<std::string> arguments = {"bench_match", "--disc", MD_DISC_DIR, "--host", MD_HOST_DIR, "--headless",
                                        "--fixed-frame", "--audio-out", MD_BENCH_WAV, "skipfe=true", "no_audio=true",
                                        "no_presentation=true", "Game Duration=300"};
  // MATCHDAY_BENCH_BOSS=1: the boss called in early and again after each
  // attack (the development program's "gorath_repeat").
  if (const char* boss = std::getenv("MATCHDAY_BENCH_BOSS"); boss != nullptr && boss[0] == '1')
    arguments.push_back("gorath_repeat=true");
  if (!headlessmatch::Start(arguments, 0x5EED0001u, exitCode)) {
    std::fprintf(stderr, "bench_match: the program did not start (%d)\n", exitCode);
    std::exit(1);
  }
  for (int frame = 0; frame < 600 && (g_pGame == nullptr || g_pGame->m_eGameState < GS_KICKOFF); ++frame)
    RunOneFrame();
  tasks = benchmatch::FindMatchTasks();
  if (g_pGame == nullptr || g_pGame->m_eGameState < GS_KICKOFF || !tasks.Found()) {
    std::fprintf(stderr, "bench_match: the match did not begin\n");
    std::exit(1);
  }
  return tasks;
}

// This thread's processor time, seconds: on a busy machine the wall clock
// also counts the time other programs had the core.
double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A new game: kick-off at once, with the presentation idle again.
void BeginGame() {
  Presentation::Instance()->Reset();
  g_pGame->BeginGame(false, true);
}

bool GameOver() { return g_pGame->m_eGameState == GS_END_GAME; }

void BM_MatchFirstMinute(benchmark::State& state) {
  const MatchTasks& tasks = StartMatch();
  double simulated = 0.0, processor = 0.0;
  u32 goals = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BeginGame();
    state.ResumeTiming();
    const double start = ThreadSeconds();
    for (int frame = 0; frame < 60 * kFramesPerSecond; ++frame) MatchFrame(tasks);
    processor += ThreadSeconds() - start;
    simulated += 60.0;
    goals += g_pTeams[0]->m_nScore + g_pTeams[1]->m_nScore;
  }
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["sim_s_per_cpu_s"] = simulated / processor;
  state.counters["goals"] = benchmark::Counter(goals, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MatchFirstMinute)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_MatchWholeGame(benchmark::State& state) {
  const MatchTasks& tasks = StartMatch();
  double simulated = 0.0, processor = 0.0;
  u32 goals = 0;
  u32 unfinished = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BeginGame();
    state.ResumeTiming();
    const double start = ThreadSeconds();
    int frame = 0;
    for (; frame < kMaxGameSeconds * kFramesPerSecond && !GameOver(); ++frame)
      MatchFrame(tasks);
    processor += ThreadSeconds() - start;
    simulated += static_cast<double>(frame) / kFramesPerSecond;
    goals += g_pTeams[0]->m_nScore + g_pTeams[1]->m_nScore;
    if (!GameOver()) ++unfinished;
  }
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["sim_s_per_cpu_s"] = simulated / processor;
  state.counters["sim_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
  state.counters["goals"] = benchmark::Counter(goals, benchmark::Counter::kAvgIterations);
  state.counters["unfinished"] = benchmark::Counter(unfinished);
}
BENCHMARK(BM_MatchWholeGame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// What the replay's snapshot grab costs the simulation.  Every fixed sub-step
// ends with one grab of the pitch (characters' poses, ball, nets, items) into
// the recording.  The first minute of a game is run as above, counting its
// sub-steps; then, the match standing where it is, the grab alone is timed
// over as many calls.  Reported: processor microseconds per sub-step with its
// grab, per grab, the grab's share, and the simulated seconds per second of
// processor time with the grabs and without them (the grab's time taken out).
void BM_SnapshotGrab(benchmark::State& state) {
  const MatchTasks& tasks = StartMatch();
  double stepping = 0.0, grabbing = 0.0, steps = 0.0, simulated = 0.0;
  ReplayManager* replays = ReplayManager::Instance();
  for (auto _ : state) {
    BeginGame();
    const f32 begun = FixedUpdateClock::mSimulationTime;
    double start = ThreadSeconds();
    for (int frame = 0; frame < 60 * kFramesPerSecond; ++frame) MatchFrame(tasks);
    stepping += ThreadSeconds() - start;
    const double taken = std::round((FixedUpdateClock::mSimulationTime - begun) / g_fSimulationTick);
    steps += taken;
    simulated += 60.0;
    start = ThreadSeconds();
    for (int grab = 0; grab < static_cast<int>(taken); ++grab) replays->GrabSnapshot();
    grabbing += ThreadSeconds() - start;
  }
  state.counters["step_us"] = 1e6 * stepping / steps;
  state.counters["grab_us"] = 1e6 * grabbing / steps;
  state.counters["grab_share"] = grabbing / stepping;
  state.counters["sim_s_per_cpu_s"] = simulated / stepping;
  state.counters["sim_s_per_cpu_s_without_grabs"] = simulated / (stepping - grabbing);
}
BENCHMARK(BM_SnapshotGrab)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
