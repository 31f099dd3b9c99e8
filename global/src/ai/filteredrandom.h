// Random draws for the AI that look random to a player: each generator keeps
// its last results and draws again when a new one would make a long run of one
// value, come up too often, climb or fall steadily or repeat a simple pattern.
// Each user keeps its own generator, made with the standard history.  A
// generator that still rejects after FILTERED_RANDOM_MAX_DRAWS draws returns
// its last draw.
//
// The release program keeps the histories but draws plainly from the shared
// seed word.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

constexpr int FILTERED_RANDOM_MAX_DRAWS = 50;
constexpr int FILTERED_RANGE_HISTORY = 10;
constexpr int FILTERED_REAL_HISTORY = 5;
constexpr int FILTERED_CHANCE_HISTORY = 20;
// Ranges below this or from this on are plain draws.
constexpr int FILTERED_RANGE_MIN = 3;
constexpr int FILTERED_RANGE_MAX = 256;
// The chance tables' rows: the rarer outcome's chance in whole percent, 1 to 50.
constexpr int FILTERED_CHANCE_TABLE_SIZE = 50;

// The standard histories, oldest first.
extern const s32 InitialHistoryRange[FILTERED_RANGE_HISTORY];
extern const f32 InitialHistoryReal[FILTERED_REAL_HISTORY];
extern const bool InitialHistoryChance[FILTERED_CHANCE_HISTORY];

// Per rarer-outcome chance (1 % at index 0): the most and the fewest changes
// between neighbouring outcomes the chance history may hold, and the longest
// runs of the rarer and of the other outcome.
extern const s32 MaxAlternations[FILTERED_CHANCE_TABLE_SIZE];
extern const s32 MinAlternations[FILTERED_CHANCE_TABLE_SIZE];
extern const s32 MaxTrueRun[FILTERED_CHANCE_TABLE_SIZE];
extern const s32 MaxFalseRun[FILTERED_CHANCE_TABLE_SIZE];

// ---- generators --------------------------------------------------------------------

class FilteredRandomRange {
public:
  FilteredRandomRange();

  // An integer in [0, n).  Below 3 and from 256 on a plain draw from the
  // shared seed word that leaves the history alone (n of 0 or less gives 0,
  // reported).
  s32 genrand(s32 n);

  // The longest run of one value a draw may make (1: no value twice in a row).
  u32 m_repeatingRunLength;
  // The last results, oldest first.
  s32 m_hist[FILTERED_RANGE_HISTORY];
};

class FilteredRandomReal {
public:
  FilteredRandomReal();

  // A float in [0, 1): a filtered digit and a plain fraction below it.
  f32 genrand();

  bool m_change;   // the draw is rejected: draw again
  f32 m_hist[FILTERED_REAL_HISTORY];
  FilteredRandomRange m_filteredRandomRange;
};

class FilteredRandomChance {
public:
  FilteredRandomChance();

  // True with a chance of about p; at or below 0 always false, at or above 1
  // always true.
  bool genrand(f32 p);

  // The last outcomes of the rarer side (true: the rarer outcome came), oldest
  // first.
  bool m_hist[FILTERED_CHANCE_HISTORY];
};

#if TZ_RELEASE
// The next value of the program's one shared real generator (made on first
// use).
f32 GenerateFilteredRandom();
#endif
