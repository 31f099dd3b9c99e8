// The two questions a space search asks of every candidate position: how free
// the position is of a team's players (OpenPosition) and how free the lane
// from a point to it is (OpenToPosition, every player of both teams but two
// may block), over the ten players as the match stands at its kick-off.  The
// development program is started headless from the built disc into match
// play ("skipfe") as bench_fielder starts it; nothing of the match runs while
// the questions are timed.  Each iteration asks 64 positions on a grid over
// the pitch.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/player.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/team.h"
#include "global/src/main/gameframe.h"
#include "sdk/pad/pad.h"
#include "tests/support/headless_match.h"

namespace {

constexpr int kGrid = 8;

void StartMatch() {
  static bool started = false;
  if (started) return;
  started = true;
  PADLoadScriptText("# no controllers\n", "bench_questions");
  int exitCode = 0;
  if (!headlessmatch::Start({"bench_questions", "--disc", MD_DISC_DIR, "--host", MD_HOST_DIR, "--headless",
                             "--fixed-frame", "--audio-out", MD_BENCH_WAV, "skipfe=true", "no_audio=true"},
                            0x5EED0001u, exitCode)) {
    std::fprintf(stderr, "bench_questions: the program did not start (%d)\n", exitCode);
    std::exit(1);
  }
  for (int frame = 0; frame < 600 && (g_pGame == nullptr || g_pGame->m_eGameState < GS_KICKOFF); ++frame)
    RunOneFrame();
  if (g_pGame == nullptr || g_pTeams[0] == nullptr || g_pTeams[1] == nullptr) {
    std::fprintf(stderr, "bench_questions: the match did not begin\n");
    std::exit(1);
  }
}

// Position i of the grid over the pitch.
tzVector3 GridPoint(int i) {
  const f32 x = cField::mv3FieldPosition.x, y = cField::mv3FieldPosition.y;
  const f32 u = (static_cast<f32>(i % kGrid) + 0.5f) / kGrid, v = (static_cast<f32>(i / kGrid) + 0.5f) / kGrid;
  return tzVector3{{{-x + 2.0f * x * u, -y + 2.0f * y * v, 0.0f}}};
}

void BM_OpenPosition(benchmark::State& state) {
  StartMatch();
  const cTeam* team = g_pTeams[1];
  for (auto _ : state) {
    for (int i = 0; i < kGrid * kGrid; ++i) benchmark::DoNotOptimize(OpenPosition(GridPoint(i), team, nullptr));
  }
  state.counters["ns_per_ask"] = benchmark::Counter(static_cast<double>(state.iterations()) * kGrid * kGrid,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenPosition)->Unit(benchmark::kMicrosecond);

void BM_OpenToPosition(benchmark::State& state) {
  StartMatch();
  const cPlayer* from = g_pTeams[0]->m_pPlayers[0];
  const cPlayer* other = g_pTeams[0]->m_pPlayers[1];
  for (auto _ : state) {
    for (int i = 0; i < kGrid * kGrid; ++i)
      benchmark::DoNotOptimize(OpenToPosition(from->m_v3Position, GridPoint(i), nullptr, from, other, false));
  }
  state.counters["ns_per_ask"] = benchmark::Counter(static_cast<double>(state.iterations()) * kGrid * kGrid,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenToPosition)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
