// One field player's running update: the action's clip state machine, the
// pose tree's update and the pose's evaluation, once with the running blend
// (a jog against three leaning runs, all four in step) and once with the
// plain run clip alone, and with the blend once more on a straight run at the
// running speed (no lean: the blend's weights settle on the run ahead alone,
// the other clips keeping only a vanishing share).  The development program is started headless from the
// built disc into match play ("skipfe") as bench_match starts it; the
// benchmark then drives one home sidekick by hand, at a jogging speed with a
// lean that sweeps from side to side, so that every clip of the blend keeps a
// share.  Nothing else of the match runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/team.h"
#include "global/src/main/gameframe.h"
#include "sdk/pad/pad.h"
#include "tests/support/headless_match.h"

namespace {

constexpr f32 kStep = 1.0f / 50.0f;
// The lean sweeps across its range in this many steps.
constexpr int kLeanSteps = 64;
// Between jogging and running: the jog and the runs both weigh.
constexpr f32 kSpeed = 4.0f;
// At the running speed and beyond the jog keeps no share.
constexpr f32 kRunSpeed = 7.0f;

cFielder* StartFielder() {
  static cFielder* fielder = nullptr;
  if (fielder != nullptr) return fielder;
  PADLoadScriptText("# no controllers\n", "bench_fielder");
  int exitCode = 0;
  if (!headlessmatch::Start({"bench_fielder", "--disc", MD_DISC_DIR, "--host", MD_HOST_DIR, "--headless",
                             "--fixed-frame", "--audio-out", MD_BENCH_WAV, "skipfe=true", "no_audio=true"},
                            0x5EED0001u, exitCode)) {
    std::fprintf(stderr, "bench_fielder: the program did not start (%d)\n", exitCode);
    std::exit(1);
  }
  for (int frame = 0; frame < 600 && (g_pGame == nullptr || g_pGame->m_eGameState < GS_KICKOFF); ++frame)
    RunOneFrame();
  if (g_pGame == nullptr || g_pTeams[0] == nullptr || g_pTeams[0]->m_pPlayers[1] == nullptr) {
    std::fprintf(stderr, "bench_fielder: the match did not begin\n");
    std::exit(1);
  }
  fielder = static_cast<cFielder*>(g_pTeams[0]->m_pPlayers[1]);
  return fielder;
}

// The fielder running straight ahead at kSpeed.
void Prepare(cFielder* f, bool blend) {
  f->CleanUpAction();
  f->m_eActionState = ACTION_RUNNING;
  f->m_aDesiredFacingDirection = f->m_aDesiredMovementDirection = f->m_aActualFacingDirection;
  f->m_fDesiredSpeed = f->m_fActualSpeed = kSpeed;
  f->m_ePowerup = POWER_UP_NONE;
  if (blend)
    f->SetRunningAnimState(0.0f);
  else
    f->StartActionAnim(ANIM_RUN);
  // Let any blend from the old tree finish.
  for (int i = 0; i < 50; ++i) f->m_pPoseTree = f->m_pPoseTree->Update(kStep);
}

[[gnu::noinline]] void RunningStep(cFielder* f, int step, f32 speed, bool sweep) {
  const int phase = step % (2 * kLeanSteps);
  const int ramp = phase < kLeanSteps ? phase : 2 * kLeanSteps - phase;
  f->m_fLeanAmount = sweep ? -1.0f + 2.0f * static_cast<f32>(ramp) / static_cast<f32>(kLeanSteps) : 0.0f;
  f->m_fActualSpeed = speed;
  f->UpdateActionState(kStep);
  f->m_pPoseTree = f->m_pPoseTree->Update(kStep);
  f->PrePhysicsUpdate(kStep);
}

void Run(benchmark::State& state, bool blend, f32 speed, bool sweep) {
  cFielder* f = StartFielder();
  Prepare(f, blend);
  int step = 0;
  for (auto _ : state) {
    RunningStep(f, step++, speed, sweep);
    benchmark::DoNotOptimize(f->m_pPoseTree);
  }
  if (f->m_eAnimID != ANIM_RUN) state.SkipWithError("the fielder left its run");
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(step), benchmark::Counter::kIsRate);
}

void BM_FielderRunningBlend(benchmark::State& state) { Run(state, true, kSpeed, true); }
BENCHMARK(BM_FielderRunningBlend)->Unit(benchmark::kMicrosecond);

void BM_FielderRunningBlendStraight(benchmark::State& state) { Run(state, true, kRunSpeed, false); }
BENCHMARK(BM_FielderRunningBlendStraight)->Unit(benchmark::kMicrosecond);

void BM_FielderPlainRunClip(benchmark::State& state) { Run(state, false, kSpeed, true); }
BENCHMARK(BM_FielderPlainRunClip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
