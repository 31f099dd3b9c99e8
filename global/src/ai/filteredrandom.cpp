// The AI's filtered random generators.
#include "global/src/ai/filteredrandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/global/src/math/random.h"

const s32 InitialHistoryRange[FILTERED_RANGE_HISTORY] = {3, 8, 0, 6, 7, 9, 7, 0, 3, 5};
const f32 InitialHistoryReal[FILTERED_REAL_HISTORY] = {0.9f, 0.3f, 0.1f, 0.4f, 0.6f};
const bool InitialHistoryChance[FILTERED_CHANCE_HISTORY] = {false, true,  true,  true,  false, false, true,
                                                            true,  false, false, false, true,  false, true,
                                                            false, false, true,  true,  false, false};

const s32 MaxAlternations[FILTERED_CHANCE_TABLE_SIZE] = {
     2,  4,  4,  4,  4,  4,  4,  4,  4,  6,   // 1 to 10 %
     6,  6,  6,  6,  6,  8,  8,  8,  8,  8,   // 11 to 20 %
    10, 10, 10, 10, 10, 12, 12, 12, 12, 12,   // 21 to 30 %
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12,   // 31 to 40 %
    12, 12, 12, 12, 12, 14, 14, 14, 14, 14,   // 41 to 50 %
};
const s32 MinAlternations[FILTERED_CHANCE_TABLE_SIZE] = {
     0,  0,  0,  0,  0,  1,  1,  1,  1,  1,   // 1 to 10 %
     1,  1,  1,  4,  4,  4,  4,  4,  4,  4,   // 11 to 20 %
     4,  4,  4,  6,  6,  6,  6,  6,  6,  6,   // 21 to 30 %
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // 31 to 40 %
     8,  8, 10, 10, 10, 12, 12, 12, 12, 12,   // 41 to 50 %
};
const s32 MaxTrueRun[FILTERED_CHANCE_TABLE_SIZE] = {
     1,  1,  1,  1,  1,  1,  1,  1,  1,  1,   // 1 to 10 %
     2,  2,  2,  2,  2,  2,  2,  2,  2,  2,   // 11 to 20 %
     2,  2,  2,  2,  2,  2,  2,  2,  2,  2,   // 21 to 30 %
     2,  2,  2,  2,  3,  3,  3,  3,  3,  3,   // 31 to 40 %
     3,  3,  3,  3,  3,  3,  3,  3,  3,  3,   // 41 to 50 %
};
const s32 MaxFalseRun[FILTERED_CHANCE_TABLE_SIZE] = {
    25, 25, 25, 25, 25, 25, 25, 15, 15, 15,   // 1 to 10 %
    14, 14, 14, 12, 12, 12, 12, 10, 10, 10,   // 11 to 20 %
    10, 10, 10, 10, 10, 10, 10,  7,  7,  7,   // 21 to 30 %
     7,  7,  7,  7,  7,  6,  6,  5,  5,  5,   // 31 to 40 %
     5,  5,  4,  4,  4,  4,  4,  3,  3,  3,   // 41 to 50 %
};

namespace {

// The run a new range value may make before it counts as repeating.
constexpr u32 kRangeRunLength = 1;

// A plain draw below n from the shared seed word.
s32 PlainRange(s32 n) { return static_cast<s32>(tzRandom(n > 0 ? static_cast<u32>(n) : 0u, &tzDefaultSeed)); }

#if !TZ_RELEASE
// Inside the real generator the digit may repeat once.
constexpr u32 kRealDigitRunLength = 2;
// Real draws closer than these look like repeats.
constexpr f32 kRealClusterWidth = 0.1f;
constexpr f32 kRealRepeatWidth = 0.02f;
// The runtime generator's values are below this.
constexpr f32 kRuntimeRandScale = static_cast<f32>(TZ_RUNTIME_RAND_MAX) + 1.0f;
constexpr f32 kRealDigitScale = 0.1f;
// The chance generator works on the rarer side: its chance in whole percent
// picks the tables' row; a chance above one half is mirrored, a hair below it.
constexpr f32 kChancePercent = 100.0f;
constexpr f32 kChanceMirrorMargin = 0.000001f;
// Chances near one half also break up repeated and mirrored patterns.
constexpr f32 kChancePatternLow = 0.4f;
constexpr f32 kChancePatternHigh = 0.6f;

// Drops the oldest entry of a history; the newest place is then free.
template <typename T, int N>
void MoveDown(T (&history)[N]) {
  std::memmove(history, history + 1, sizeof(T) * (N - 1));
}

// True when the newest entry h[9] of a range history over n values would look
// less than random.
bool RangeRejects(const s32* h, s32 n, u32 runLength) {
  const s32 v = h[9];

  u32 run = 1;
  for (int i = 8; i >= 0 && h[i] == v; --i) ++run;
  if (run > runLength) return true;

  int count = 0;
  for (int i = 0; i < FILTERED_RANGE_HISTORY; ++i) count += h[i] == v ? 1 : 0;
  const int mostOften = n >= 8 ? 3 : (n >= 5 ? 4 : 5);
  if (count > mostOften) return true;

  if (n > 6) {
    if ((h[7] == v - 2 && h[8] == v - 1) || (h[7] == v + 2 && h[8] == v + 1)) return true;
  } else {
    if ((h[6] == v - 3 && h[7] == v - 2 && h[8] == v - 1) || (h[6] == v + 3 && h[7] == v + 2 && h[8] == v + 1))
      return true;
  }

  if (n > 8) {
    const s32 half = n / 2;
    bool allLow = true;
    bool allHigh = true;
    for (int i = 5; i <= 9; ++i) {
      if (h[i] < half) {
        allHigh = false;
      } else {
        allLow = false;
      }
    }
    if (allLow || allHigh) return true;
  }

  if (v == h[8] && h[7] == h[6]) return true;
  if (n > 3 && v == h[7] && h[8] == h[6]) return true;

  if (n > 5) {
    for (int k = 3; k <= 6; ++k) {
      const s32 a = h[7 - k];
      const s32 b = h[8 - k];
      const s32 c = h[9 - k];
      if ((h[7] == a && h[8] == b && v == c) || (h[7] == c && h[8] == b && v == a)) return true;
    }
  }
  return false;
}

// True when the newest entry h[4] of a real history would look less than random.
bool RealRejects(const f32* h) {
  const bool clustered = std::fabs(h[2] - h[3]) <= kRealClusterWidth && std::fabs(h[3] - h[4]) <= kRealClusterWidth &&
                         std::fabs(h[2] - h[4]) <= kRealClusterWidth;
  if (clustered) return true;
  if (std::fabs(h[4] - h[3]) <= kRealRepeatWidth) return true;
  const bool rising = h[0] < h[1] && h[1] < h[2] && h[2] < h[3] && h[3] < h[4];
  const bool falling = h[0] > h[1] && h[1] > h[2] && h[2] > h[3] && h[3] > h[4];
  return rising || falling;
}

#endif  // !TZ_RELEASE

}  // namespace

FilteredRandomRange::FilteredRandomRange() : m_repeatingRunLength(kRangeRunLength) {
  std::memcpy(m_hist, InitialHistoryRange, sizeof(m_hist));
}

s32 FilteredRandomRange::genrand(s32 n) {
#if TZ_RELEASE
  return PlainRange(n);
#else
  if (n < FILTERED_RANGE_MIN || n >= FILTERED_RANGE_MAX) return PlainRange(n);
  MoveDown(m_hist);
  s32& newest = m_hist[FILTERED_RANGE_HISTORY - 1];
  for (int draw = 0; draw < FILTERED_RANDOM_MAX_DRAWS; ++draw) {
    newest = tzRuntimeRand() % n;
    if (!RangeRejects(m_hist, n, m_repeatingRunLength)) break;
  }
  return newest;
#endif
}

FilteredRandomReal::FilteredRandomReal() : m_change(false) {
  std::memcpy(m_hist, InitialHistoryReal, sizeof(m_hist));
}

f32 FilteredRandomReal::genrand() {
#if TZ_RELEASE
  return tzRandomf(1.0f, &tzDefaultSeed);
#else
  MoveDown(m_hist);
  f32& newest = m_hist[FILTERED_REAL_HISTORY - 1];
  m_change = true;
  for (int draw = 0; draw < FILTERED_RANDOM_MAX_DRAWS && m_change; ++draw) {
    const s32 digit = m_filteredRandomRange.genrand(10);
    m_filteredRandomRange.m_repeatingRunLength = kRealDigitRunLength;
    const f32 fraction = static_cast<f32>(tzRuntimeRand()) / kRuntimeRandScale;
    newest = std::min((static_cast<f32>(digit) + fraction) * kRealDigitScale, 1.0f);
    m_change = RealRejects(m_hist);
  }
  return newest;
#endif
}

FilteredRandomChance::FilteredRandomChance() { std::memcpy(m_hist, InitialHistoryChance, sizeof(m_hist)); }

bool FilteredRandomChance::genrand(f32 p) {
#if TZ_RELEASE
  return tzRandomf(1.0f, &tzDefaultSeed) <= p;
#else
  MoveDown(m_hist);
  bool* h = m_hist;
  bool& newest = h[FILTERED_CHANCE_HISTORY - 1];
  // A chance that is not a number counts as none.
  if (!(p > 0.0f)) {
    newest = false;
    return false;
  }
  if (p >= 1.0f) {
    newest = true;
    return true;
  }

  const bool mirrored = p > 0.5f;
  const f32 rarer = mirrored ? 1.0f - p : p;
  const f32 q = mirrored ? rarer - kChanceMirrorMargin : rarer;
  const int row = std::max(static_cast<int>(kChancePercent * rarer + 0.5f) - 1, 0);

  newest = tzRandomf(1.0f, &tzDefaultSeed) <= q;

  int alternations = 0;
  for (int i = 0; i + 1 < FILTERED_CHANCE_HISTORY; ++i) alternations += h[i] != h[i + 1] ? 1 : 0;
  if (alternations > MaxAlternations[row]) {
    newest = h[18];
  } else if (alternations < MinAlternations[row]) {
    newest = !h[18];
  }

  int run = 1;
  for (int i = FILTERED_CHANCE_HISTORY - 2; i >= 0 && h[i] == newest; --i) ++run;
  if (newest && run > MaxTrueRun[row]) {
    newest = false;
  } else if (!newest && run > MaxFalseRun[row]) {
    newest = true;
  }

  if (p >= kChancePatternLow && p <= kChancePatternHigh) {
    if (h[16] == h[12] && h[17] == h[13] && h[18] == h[14] && h[19] == h[15]) newest = !newest;
    const bool upThenDown = h[14] && h[15] && h[16] && !h[17] && !h[18] && !h[19];
    const bool downThenUp = !h[14] && !h[15] && !h[16] && h[17] && h[18] && h[19];
    if (upThenDown || downThenUp) newest = !newest;
  }
  return mirrored ? !newest : newest;
#endif
}

#if TZ_RELEASE
f32 GenerateFilteredRandom() {
  static FilteredRandomReal s_Generator;
  return s_Generator.genrand();
}
#endif
