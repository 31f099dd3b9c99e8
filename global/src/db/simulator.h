// The simulation table: a mean and a standard deviation per statistic for
// the skill level and game length in force, read from "SimmerStats.ini" in
// the host folder.  The results of the matches the computer plays out are
// drawn with fixed chances (StatsTracker::SimulateGame); the table is kept
// for them to consult.
#pragma once

#include <cstddef>

#include "engine/global/src/core/types.h"
#include "global/src/db/statstracker.h"

// ---- constants -------------------------------------------------------------------

// The table's file, in the host folder.
inline constexpr const char* SIMULATOR_STATS_FILE = "SimmerStats.ini";
// The longest line the table's reader takes; the rest of a longer line is
// read as lines of its own.
constexpr int SIMULATOR_MAX_LINE = 255;
// The statistics a line of the table fills, in column order.
constexpr int SIMULATOR_NUM_COLUMNS = 16;
extern const ePlayerStats SIMULATOR_COLUMNS[SIMULATOR_NUM_COLUMNS];

// ---- the table -------------------------------------------------------------------

struct StatsPair {
  f32 mMean;
  f32 mStandardDeviation;
};

class Simulator {
public:
  // The entries hold what the last load found (zero before the first).
  Simulator() = default;

  // Loads the entries of the current skill level and game length from the
  // table's file; without the file or its lines they stay as they were.
  void InitializeStats();
  // The same over a text already read: the mean line begins with meanKey and
  // the deviation line with deviationKey; reading stops once both are found.
  void ReadStats(const char* text, std::size_t size, const char* meanKey, const char* deviationKey);
  // Fills the entries in column order from the fields after a line's key:
  // the means, or the deviations.
  void ReadLine(const char* line, bool deviation);

  StatsPair mStatistics[NUM_STATS] = {};
};
