// The filtered random generators over many draws: what they never do, what
// stays a plain draw, and the release program's plain generators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/global/src/math/random.h"
#include "global/src/ai/filteredrandom.h"

namespace {

// A multiple of 100, so limits such as kDraws / 10 and kDraws / 100 divide without remainder: each
// of ten values is due 10000 times, give or take 1000.
constexpr int kDraws = 100000;

class FilteredRandomTest : public ::testing::Test {
protected:
  // Both seeds are globals that outlive a test. Resetting them before each one makes the draws
  // independent of test order, so a draw number in a failure message can be reproduced.
  void SetUp() override {
    tzRuntimeSRand(TZ_RUNTIME_RAND_START);
    tzDefaultSeed = TZ_DEFAULT_SEED_START;
  }
};

TEST_F(FilteredRandomTest, GeneratorsStartFromTheStandardHistories) {
  const FilteredRandomRange range;
  EXPECT_EQ(range.m_repeatingRunLength, 1u);
  EXPECT_EQ(std::memcmp(range.m_hist, InitialHistoryRange, sizeof(range.m_hist)), 0);
  const FilteredRandomReal real;
  EXPECT_EQ(std::memcmp(real.m_hist, InitialHistoryReal, sizeof(real.m_hist)), 0);
  EXPECT_EQ(real.m_filteredRandomRange.m_repeatingRunLength, 1u);
  const FilteredRandomChance chance;
  EXPECT_EQ(std::memcmp(chance.m_hist, InitialHistoryChance, sizeof(chance.m_hist)), 0);
  EXPECT_EQ(InitialHistoryRange[0], 3);
  EXPECT_EQ(InitialHistoryRange[9], 5);
  EXPECT_TRUE(InitialHistoryChance[1]);
  EXPECT_FALSE(InitialHistoryChance[19]);
}

TEST_F(FilteredRandomTest, RangesBelowThreeAndFrom256OnArePlainDraws) {
  for (s32 n : {1, 2, 256, 300}) {
    SCOPED_TRACE(n);
    FilteredRandomRange range;
    for (int i = 0; i < 1000; ++i) {
      // The expected draw advances a copy of the shared seed, taken before genrand moves the real
      // one.
      u32 seed = tzDefaultSeed;
      const s32 expected = static_cast<s32>(tzRandom(static_cast<u32>(n), &seed));
      ASSERT_EQ(range.genrand(n), expected);
      // Equal seeds show that genrand used up exactly one plain draw; an extra draw thrown away
      // would pass the value check but not this one.
      ASSERT_EQ(tzDefaultSeed, seed);
    }
    EXPECT_EQ(std::memcmp(range.m_hist, InitialHistoryRange, sizeof(range.m_hist)), 0);
  }
}

TEST_F(FilteredRandomTest, ARangeOfNothingGivesZeroAndSaysSo) {
  FilteredRandomRange range;
  for (s32 n : {0, -5}) {
    // Captured anew for each limit, so the message must appear both times; -5 is reported as limit
    // 0 too.
    testing::internal::CaptureStderr();
    EXPECT_EQ(range.genrand(n), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("limit 0 refused"), std::string::npos);
  }
}

#if !TZ_RELEASE

TEST_F(FilteredRandomTest, ARangeOfTenNeverRepeatsAtOnceNorStepsNorAlternates) {
  FilteredRandomRange range;
  s32 h[10];   // the last ten draws, newest last
  // Placeholders -10 to -19 are all different and lie outside 0 to 9, so the repeat, step,
  // alternation and triple checks below can only fail on real draws.
  for (int k = 0; k < 10; ++k) h[k] = -10 - k;
  int counts[10] = {};
  for (int i = 0; i < kDraws; ++i) {
    const s32 v = range.genrand(10);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 10);
    // The shift comes before the checks: from here h[9] is the new draw, h[8] the one before it
    // and h[7] the one before that.
    std::memmove(h, h + 1, sizeof(s32) * 9);
    h[9] = v;
    ASSERT_EQ(range.m_hist[FILTERED_RANGE_HISTORY - 1], v);
    ++counts[v];
    ASSERT_NE(v, h[8]) << "draw " << i;
    // 3, 4, 5 would fail here, and 5, 4, 3 on the next check.
    ASSERT_FALSE(h[7] == v - 2 && h[8] == v - 1) << "rising steps at draw " << i;
    ASSERT_FALSE(h[7] == v + 2 && h[8] == v + 1) << "falling steps at draw " << i;
    // Catches a pair that comes back at once, such as 2, 7, 2, 7.
    ASSERT_FALSE(v == h[7] && h[8] == h[6]) << "alternation at draw " << i;
    int low = 0;
    for (int k = 5; k < 10; ++k) low += h[k] < 5 ? 1 : 0;
    // The negative placeholders count as low, so the first draws are let off.
    ASSERT_TRUE(i < 5 || (low != 0 && low != 5)) << "five in one half at draw " << i;
    // The last three draws repeat no three of the six before, either way round.
    for (int k = 3; k <= 6; ++k) {
      // k is the distance back to the earlier triple: 3 compares with h[4] to h[6], directly
      // before, and 6 with h[1] to h[3]. After 1, 4, 7 neither 1, 4, 7 nor 7, 4, 1 may follow. A
      // smaller k would overlap the newest triple.
      const bool same = h[7] == h[7 - k] && h[8] == h[8 - k] && v == h[9 - k];
      const bool mirrored = h[7] == h[9 - k] && h[8] == h[8 - k] && v == h[7 - k];
      ASSERT_FALSE(same || mirrored) << "repeated triple " << k << " back at draw " << i;
    }
  }
  for (int count : counts) EXPECT_NEAR(count, kDraws / 10, kDraws / 100);
}

TEST_F(FilteredRandomTest, SmallRangesLimitHowOftenAValueComesAndItsRuns) {
  // Over 4 values a value may come 5 times in ten, over 6 values 4 times; with
  // runs of two allowed, two pairs never come in a row.
  const struct {
    s32 n;
    int mostInTen;
  } cases[] = {{3, 5}, {4, 5}, {5, 4}, {7, 4}, {8, 3}, {12, 3}, {255, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    FilteredRandomRange range;
    // Set by hand because a new generator starts at 1, which allows no pairs at all.
    range.m_repeatingRunLength = 2;
    s32 last[10];
    // Starts from the generator's own initial history, so the limits are checked across the seam
    // from the very first draw.
    std::memcpy(last, InitialHistoryRange, sizeof(last));
    for (int i = 0; i < kDraws / 10; ++i) {
      const s32 v = range.genrand(c.n);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, c.n);
      std::memmove(last, last + 1, sizeof(s32) * 9);
      last[9] = v;
      int same = 0;
      // The count includes v itself, which is already in last[9].
      for (s32 x : last) same += x == v ? 1 : 0;
      ASSERT_LE(same, c.mostInTen) << "draw " << i;
      ASSERT_FALSE(last[7] == v && last[8] == v) << "a run of three at draw " << i;
      // 3, 3, 1, 1 would fail here.
      ASSERT_FALSE(last[8] == v && last[6] == last[7]) << "two pairs at draw " << i;
    }
  }
}

TEST_F(FilteredRandomTest, RealsStayInRangeAndNeverComeCloseToTheLast) {
  FilteredRandomReal real;
  // Outside the range of draws, so the first draw passes the distance check and does not count as
  // rising.
  float last = 2.0f;
  int rising = 0;
  double sum = 0.0;
  // These values take part in the first checks: after two draws the window is 0.1, 0.4, 0.6 and
  // the two draws, so 0.7 then 0.8 would already fail as rising.
  float h[5] = {0.9f, 0.3f, 0.1f, 0.4f, 0.6f};
  for (int i = 0; i < kDraws; ++i) {
    const float v = real.genrand();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    ASSERT_GT(std::fabs(v - last), 0.02f) << "draw " << i;
    std::memmove(h, h + 1, sizeof(float) * 4);
    h[4] = v;
    ASSERT_FALSE(h[0] < h[1] && h[1] < h[2] && h[2] < h[3] && h[3] < h[4]) << "rising at draw " << i;
    ASSERT_FALSE(h[0] > h[1] && h[1] > h[2] && h[2] > h[3] && h[3] > h[4]) << "falling at draw " << i;
    rising += v > last ? 1 : 0;
    sum += v;
    last = v;
  }
  EXPECT_NEAR(sum / kDraws, 0.5, 0.02);
  EXPECT_NEAR(rising, kDraws / 2, kDraws / 20);
  // After its first digit the inner generator lets a digit come twice.
  EXPECT_EQ(real.m_filteredRandomRange.m_repeatingRunLength, 2u);
}

// The longest run of each outcome over many draws at chance p, the share of
// trues, and the fewest and most changes of outcome within any twenty draws
// in a row.
struct ChanceRuns {
  int longestTrue = 0;
  int longestFalse = 0;
  double share = 0.0;
  // A window has one pair fewer than it has entries, so the first window measured always replaces
  // this start value.
  int fewestChanges = FILTERED_CHANCE_HISTORY;
  int mostChanges = 0;
};

ChanceRuns Draw(FilteredRandomChance& generator, float p) {
  ChanceRuns runs;
  int trues = 0;
  int run = 0;
  bool window[FILTERED_CHANCE_HISTORY] = {};
  for (int i = 0; i < kDraws; ++i) {
    const bool v = generator.genrand(p);
    // Must run before the shift below, while the last entry is still the previous draw; afterwards
    // v would be compared with itself.
    run = (i > 0 && v == window[FILTERED_CHANCE_HISTORY - 1]) ? run + 1 : 1;
    if (v) {
      runs.longestTrue = std::max(runs.longestTrue, run);
      ++trues;
    } else {
      runs.longestFalse = std::max(runs.longestFalse, run);
    }
    std::memmove(window, window + 1, sizeof(window) - sizeof(window[0]));
    window[FILTERED_CHANCE_HISTORY - 1] = v;
    // Until then the window may still hold its false filler, whose changes are not the
    // generator's.
    if (i < FILTERED_CHANCE_HISTORY) continue;
    int changes = 0;
    for (int k = 0; k + 1 < FILTERED_CHANCE_HISTORY; ++k) changes += window[k] != window[k + 1] ? 1 : 0;
    runs.fewestChanges = std::min(runs.fewestChanges, changes);
    runs.mostChanges = std::max(runs.mostChanges, changes);
  }
  runs.share = static_cast<double>(trues) / kDraws;
  return runs;
}

TEST_F(FilteredRandomTest, ChancesKeepTheirRateAndBoundTheirRuns) {
  const struct {
    float p;
    // 1000000 is more than kDraws, so it sets no limit.
    int longestTrue;    // at most
    int longestFalse;   // at most
    double share;
  } cases[] = {
      {0.02f, 1, 1000000, 0.02},   // the rarer outcome never twice running
      {0.98f, 1000000, 1, 0.98},   // the same for false: the history keeps the rarer side
      {0.10f, 1, 15, 0.10},        // after 15 non-events one is forced
      {0.30f, 2, 7, 0.30},
      {0.50f, 1000000, 1000000, 0.50},   // patterns are broken up after the run bounds
      {0.75f, 10, 2, 0.75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p);
    FilteredRandomChance generator;
    const ChanceRuns runs = Draw(generator, c.p);
    EXPECT_LE(runs.longestTrue, c.longestTrue);
    EXPECT_LE(runs.longestFalse, c.longestFalse);
    EXPECT_NEAR(runs.share, c.share, 0.03);
    // Away from one half the outcomes change about as often as the rarer
    // side's chance allows, in every twenty draws.
    const float rarer = c.p > 0.5f ? 1.0f - c.p : c.p;
    if (rarer < 0.4f) {
      // Row 0 stands for one percent. The 0.5 rounds: 1 - 0.98f falls just short of 0.02, and
      // plain truncation would give row 0 instead of 1.
      const int row = static_cast<int>(100.0f * rarer + 0.5f) - 1;
      EXPECT_GE(runs.fewestChanges, MinAlternations[row]);
      EXPECT_LE(runs.mostChanges, MaxAlternations[row]);
    }
  }
}

TEST_F(FilteredRandomTest, CertainChancesAreRecorded) {
  FilteredRandomChance generator;
  // Thirty draws outnumber the history's entries, so every initial one has been pushed out.
  for (int i = 0; i < 30; ++i) ASSERT_FALSE(generator.genrand(0.0f));
  for (bool h : generator.m_hist) EXPECT_FALSE(h);
  EXPECT_TRUE(generator.genrand(1.0f));
  EXPECT_TRUE(generator.m_hist[FILTERED_CHANCE_HISTORY - 1]);
  EXPECT_FALSE(generator.m_hist[FILTERED_CHANCE_HISTORY - 2]);
  EXPECT_TRUE(generator.genrand(2.0f));
  EXPECT_FALSE(generator.genrand(-1.0f));
  // NaN compares false with everything, yet it must come out as a definite false and be recorded
  // like one.
  EXPECT_FALSE(generator.genrand(std::nanf("")));
  EXPECT_FALSE(generator.m_hist[FILTERED_CHANCE_HISTORY - 1]);
  // The last four calls leave true, true, false, false, so the third from the end is the draw at
  // chance 2.
  EXPECT_TRUE(generator.m_hist[FILTERED_CHANCE_HISTORY - 3]);
}

#else

TEST_F(FilteredRandomTest, TheReleaseProgramDrawsPlainlyFromTheSharedSeed) {
  FilteredRandomRange range;
  FilteredRandomReal real;
  FilteredRandomChance chance;
  for (int i = 0; i < 1000; ++i) {
    // One copy serves all three expected draws, so they must be made in the same order as the
    // generators' calls.
    u32 seed = tzDefaultSeed;
    ASSERT_EQ(range.genrand(10), static_cast<s32>(tzRandom(10, &seed)));
    ASSERT_EQ(real.genrand(), tzRandomf(1.0f, &seed));
    const float p = 0.3f;
    // The comparison includes equality: a draw of exactly p counts as true.
    ASSERT_EQ(chance.genrand(p), tzRandomf(1.0f, &seed) <= p);
    ASSERT_EQ(tzDefaultSeed, seed);
  }
  // A thousand rounds leave the histories as they started, so no filtering state builds up here.
  EXPECT_EQ(std::memcmp(range.m_hist, InitialHistoryRange, sizeof(range.m_hist)), 0);
  EXPECT_EQ(std::memcmp(real.m_hist, InitialHistoryReal, sizeof(real.m_hist)), 0);
  EXPECT_EQ(std::memcmp(chance.m_hist, InitialHistoryChance, sizeof(chance.m_hist)), 0);
}

TEST_F(FilteredRandomTest, TheSharedRealGeneratorDrawsFromTheSharedSeed) {
  for (int i = 0; i < 200; ++i) {
    u32 seed = tzDefaultSeed;
    const f32 value = GenerateFilteredRandom();
    ASSERT_EQ(value, tzRandomf(1.0f, &seed));
    ASSERT_EQ(tzDefaultSeed, seed) << "one draw each";
    ASSERT_GE(value, 0.0f);
    ASSERT_LT(value, 1.0f);
  }
}

#endif

}  // namespace
