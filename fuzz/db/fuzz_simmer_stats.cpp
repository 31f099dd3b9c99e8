// Fuzz target: arbitrary text through the simulation table's reader, with
// the keys of each skill level and game length in turn (the first byte picks
// one).  Every entry it fills must come from a field of a line.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "global/src/db/simulator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const char* const lengths[3] = {" 120", " 300", " 600"};
  const int pick = data[0] % 9;
  char meanKey[32], deviationKey[32];
  std::snprintf(meanKey, sizeof meanKey, "%d%s Average", pick / 3 + 1, lengths[pick % 3]);
  std::snprintf(deviationKey, sizeof deviationKey, "%d%s StdDev", pick / 3 + 1, lengths[pick % 3]);
  Simulator table;
  table.ReadStats(reinterpret_cast<const char*>(data + 1), size - 1, meanKey, deviationKey);
  // The statistics without a column are never written.
  for (ePlayerStats none : {STATS_GOALS_AGAINST, STATS_WIN, STATS_OT_WIN, STATS_LOSS, STATS_OT_LOSS,
                            STATS_GAMES_PLAYED, STATS_BUTTON_PRESSES})
    if (table.mStatistics[none].mMean != 0.0f || table.mStatistics[none].mStandardDeviation != 0.0f)
      __builtin_trap();
  return 0;
}
