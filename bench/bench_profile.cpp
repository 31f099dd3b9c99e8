// The profiler's brackets: a start and stop pair three levels deep, in a
// sampled frame (a child search by pointer and a tick read at each level) and
// in a frame that is not sampled (nothing recorded).
#include <benchmark/benchmark.h>

#include "engine/global/src/debug/profile.h"

namespace {

const char kOuter[] = "Outer";
const char kMiddle[] = "Middle";
const char kInner[] = "Inner";

void ThreeLevels() {
  CProfileManager::Start_Profile(kOuter);
  CProfileManager::Start_Profile(kMiddle);
  CProfileManager::Start_Profile(kInner);
  CProfileManager::Stop_Profile();
  CProfileManager::Stop_Profile();
  CProfileManager::Stop_Profile();
}

void BM_ProfileThreeLevels(benchmark::State& state) {
  const bool sampled = state.range(0) != 0;
  ProfileClearTree();
  CProfileManager::bSnapThisFrame = true;
  ThreeLevels();  // the nodes exist from here on
  CProfileManager::bSnapThisFrame = sampled;
  for (auto _ : state) {
    ThreeLevels();
    benchmark::ClobberMemory();
  }
  CProfileManager::bSnapThisFrame = true;
  ProfileClearTree();
  // One pair per level.
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_ProfileThreeLevels)->ArgName("sampled")->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
