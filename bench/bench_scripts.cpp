// One decision function's run through its entity (CallDTF): twenty fuzzy IFs,
// ten of whose bodies queue a desire, then the selection, with the decision
// recorder off and on (the recorder's trees are discarded after every run).
// No fielder is current, so the questions are plain values.
#include <benchmark/benchmark.h>

#include "engine/global/src/core/memory.h"
#include "global/src/ai/scripts/scriptlanguage.h"

namespace {

// The conditions, fuzzy and crisp.
const f32 kConditions[20] = {0.9f, 0.2f, 0.7f, 1.0f, 0.4f, 0.0f, 0.6f, 0.5f, 0.8f, 0.3f,
                             0.1f, 0.95f, 0.45f, 0.65f, 1.0f, 0.35f, 0.55f, 0.75f, 0.25f, 0.85f};

f32 Condition(int i) { return kConditions[i]; }

#define BENCH_IF_QUEUEING(i, desire)                                          \
  IF(Condition(i)) {                                                          \
    SETDESIRE_CHANCE(desire, -1.0f, fvNotSet, fvNotSet, CalcSelectChance(0.5f, 0.5f)); \
  }                                                                           \
  ENDIF
#define BENCH_IF_ASKING(i) \
  IF(ANDF(Condition(i), NOTF(Condition(19 - i)))) { \
    benchmark::DoNotOptimize(CurrentConfidence);    \
  }                                                 \
  ENDIF

FuzzyVariant TwentyIfs(cDecisionEntity* pDecision) {
  FUZZY_DECISION_FUNCTION("TwentyIfs", pDecision);
  BENCH_IF_QUEUEING(0, FIELDERDESIRE_HIT)
  BENCH_IF_ASKING(1)
  BENCH_IF_QUEUEING(2, FIELDERDESIRE_MARK)
  BENCH_IF_ASKING(3)
  BENCH_IF_QUEUEING(4, FIELDERDESIRE_DEKE)
  BENCH_IF_ASKING(5)
  BENCH_IF_QUEUEING(6, FIELDERDESIRE_SHOOT)
  BENCH_IF_ASKING(7)
  BENCH_IF_QUEUEING(8, FIELDERDESIRE_PASS)
  BENCH_IF_ASKING(9)
  BENCH_IF_QUEUEING(10, FIELDERDESIRE_GET_OPEN)
  BENCH_IF_ASKING(11)
  BENCH_IF_QUEUEING(12, FIELDERDESIRE_RUN_TO_NET)
  BENCH_IF_ASKING(13)
  BENCH_IF_QUEUEING(14, FIELDERDESIRE_SLIDE_ATTACK)
  BENCH_IF_ASKING(15)
  BENCH_IF_QUEUEING(16, FIELDERDESIRE_INTERCEPT_BALL)
  BENCH_IF_ASKING(17)
  BENCH_IF_QUEUEING(18, FIELDERDESIRE_GET_IN_POSITION)
  BENCH_IF_ASKING(19)
  FUZZY_RETURN;
}

void RunTwentyIfs(benchmark::State& state, bool recording) {
  tzInitMemory();
  cDecisionEntity entity(DECISION_ENTITY_PLAY, 1, &TwentyIfs, nullptr);
  g_bFuzzyDebuggerSwitch = recording ? 1 : 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(entity.CallDTF(nullptr));
    if (recording) cFuzzyDebugger::ClearAllTrees();
  }
  g_bFuzzyDebuggerSwitch = 0;
  state.counters["ns_per_run"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TwentyIfsRecorderOff(benchmark::State& state) { RunTwentyIfs(state, false); }
void BM_TwentyIfsRecorderOn(benchmark::State& state) { RunTwentyIfs(state, true); }

}  // namespace

BENCHMARK(BM_TwentyIfsRecorderOff);
BENCHMARK(BM_TwentyIfsRecorderOn);
BENCHMARK_MAIN();
