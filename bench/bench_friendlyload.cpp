// The wait between the pre-match loading screen and the match: the
// development program is started in this process headless in fixed-frame
// time from the built disc and host folder into the front end; each
// iteration pushes the loading screen of a friendly (Vantor against Belmo in
// the Vantor stadium) as the versus transition does, runs frames until its
// "appear" slide has played and it asks for the match, and times from that
// request to the end of the first frame of match play (the match's build in
// the state change and its first frame).  The front end is then entered
// again, outside the timing.
//
// "wall_s" is the wall-clock time of that span (the aim: 1 s or less).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/global/src/core/taskman.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/superloadingscene.h"
#include "global/src/main/gameclock.h"
#include "global/src/main/gameframe.h"
#include "sdk/pad/pad.h"
#include "tests/support/headless_match.h"

namespace {

bool ReachState(u32 state, int limit) {
  for (int f = 0; f < limit && CurrentGameState() != state; ++f) RunOneFrame();
  return CurrentGameState() == state;
}

void StartProgramOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  PADLoadScriptText("0 0 -\n", "bench_friendlyload");
  int exitCode = 0;
  if (!headlessmatch::Start({"bench_friendlyload", "--disc", MD_DISC_DIR, "--host", MD_HOST_DIR, "--headless",
                             "--fixed-frame", "no_audio=true", "DisableMemCard=true"},
                            0x5EED0004u, exitCode) ||
      !ReachState(GAMESTATE_FRONT_END, 3000)) {
    std::fprintf(stderr, "bench_friendlyload: the program did not reach the front end (%d)\n", exitCode);
    std::exit(1);
  }
  for (int f = 0; f < 60; ++f) RunOneFrame();
}

void BM_LoadingToFirstMatchFrame(benchmark::State& state) {
  StartProgramOnce();
  double total = 0.0;
  for (auto _ : state) {
    GameInfoManager* info = GameInfoManager::s_pInstance;
    info->SetMode(GM_FRIENDLY);
    info->SetTeam(0, TEAM_VANTOR);
    info->SetTeam(1, TEAM_BELMO);
    info->SetStadium(STAD_VANTOR_STADIUM);
    GameSceneManager::s_pInstance->PopEntireStack();
    auto* loading =
        static_cast<SuperLoadingScene*>(GameSceneManager::s_pInstance->Push(SCENE_SUPER_LOADING, SCREEN_NOTHING, false));
    if (loading == nullptr) {
      state.SkipWithError("the loading scene was not pushed");
      return;
    }
    loading->SetTransitionType(TT_IN);
    int frames = 0;
    while (!loading->mRequestedMatch && frames++ < 600) RunOneFrame();
    if (!loading->mRequestedMatch) {
      state.SkipWithError("the loading scene never asked for the match");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    RunOneFrame();   // the state change builds the match
    while (CurrentGameState() != GAMESTATE_MATCH_PLAY && frames++ < 1200) RunOneFrame();
    RunOneFrame();   // the first frame of match play
    const auto end = std::chrono::steady_clock::now();
    if (CurrentGameState() != GAMESTATE_MATCH_PLAY) {
      state.SkipWithError("the match did not start");
      return;
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    tzTaskManager::SetNextState(GAMESTATE_FRONT_END);
    if (!ReachState(GAMESTATE_FRONT_END, 1200)) {
      state.SkipWithError("the front end did not come back");
      return;
    }
    for (int f = 0; f < 30; ++f) RunOneFrame();
  }
  state.counters["wall_s"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadingToFirstMatchFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
