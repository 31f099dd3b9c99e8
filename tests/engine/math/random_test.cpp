// The seeded generators and the Mersenne-Twister seeding.
#include <set>
#include <string>

#include "tests/support/math_test_util.h"

namespace {

// The shared word is global to the process, so this holds only while no earlier test has drawn
// from it or seeded it. The other tests in this group pass a seed word of their own.
TEST(RandomSeed, SharedWordStartsAtItsDefault) { EXPECT_EQ(0x12345678u, tzDefaultSeed); }

TEST(RandomSeed, SuccessorSequence) {
  // Worked out independently of the code from the shift-and-xor step.
  const u32 sequence[] = {0x12345678u, 0x807D9BE9u, 0x6CEFD585u, 0x938B47F6u, 0x94706365u, 0x2C4FBA41u};
  // Each word is checked against the one after it, so six words give five steps and a mismatch
  // names the step where it happens.
  for (size_t i = 0; i + 1 < std::size(sequence); ++i) {
    EXPECT_EQ(sequence[i + 1], tzRandomSuccessor(sequence[i])) << "step " << i;
  }
  // Shifts and xors alone would map 0 to 0 and leave the generator stuck there; this step moves
  // away from it.
  EXPECT_EQ(0xD8EC395Au, tzRandomSuccessor(0));
}

TEST(RandomSeed, SetRandomSeedStoresTheSuccessor) {
  u32 seed = 0xFFFFFFFFu;
  tzSetRandomSeed(0, &seed);
  // What is stored is the successor of the given seed and not the seed itself, and the old
  // contents of the word play no part.
  EXPECT_EQ(0xD8EC395Au, seed);
  tzSetRandomSeed(0x12345678u, &seed);
  EXPECT_EQ(0x807D9BE9u, seed);
}

TEST(Random, ReturnsTheWordModuloTheLimitThenSteps) {
  struct Case { u32 limit; u32 seed; u32 value; };
  const Case cases[] = {
      {10, 0x12345678u, 6},
      {1, 0x12345678u, 0},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0},
      {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFEu},
      {100, 0x807D9BE9u, 0x807D9BE9u % 100u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", seed " << std::hex << c.seed);
    u32 seed = c.seed;
    // The value comes from the word as it stood before the step: 0x12345678 is 305419896, so limit
    // 10 gives 6. The seeds near 0xFFFFFFFF show that the modulo is unsigned over all 32 bits.
    EXPECT_EQ(c.value, tzRandom(c.limit, &seed));
    EXPECT_EQ(tzRandomSuccessor(c.seed), seed);
  }
  u32 seed = 0x12345678u;
  tzRandom(10, &seed);
  EXPECT_EQ(0x807D9BE9u, seed);
}

TEST(Random, LimitZeroIsRefusedButTheWordStillMoves) {
  u32 seed = 0x12345678u;
  u32 value = 1;
  const std::string report = mathtest::CaptureReport([&] { value = tzRandom(0, &seed); });
  EXPECT_EQ(0u, value);
  // The word advances even on a refused call, so one bad limit does not shift the sequence that
  // later draws see.
  EXPECT_EQ(0x807D9BE9u, seed);
  EXPECT_NE(std::string::npos, report.find("tzRandom")) << report;
}

TEST(Random, SeedWordsAreIndependentAndReproducible) {
  u32 a = 77, b = 77, other = 5;
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(tzRandom(1000, &a), tzRandom(1000, &b));
    tzRandom(1000, &other);   // drawing from another word disturbs neither
  }
  std::set<u32> values;
  u32 seed = 1;
  for (int i = 0; i < 200; ++i) values.insert(tzRandom(10, &seed));
  // All ten values from 0 to 9 must turn up within 200 draws. The seed is fixed, so the outcome is
  // the same on every run.
  EXPECT_EQ(10u, values.size());
}

TEST(Randomf, ScalesTheWordByTwoToTheMinus31) {
  struct Case { f32 max; u32 seed; f32 value; };
  const Case cases[] = {
      // float(305419896) rounds to 305419904, which 2^-31 scales exactly.
      {1.0f, 0x12345678u, 305419904.0f / 2147483648.0f},
      {1.0f, 0x7FFFFFFFu, 0.0f},        // the modulus itself
      {1.0f, 0x7FFFFFFEu, 1.0f},        // rounding reaches the maximum
      {8.0f, 0xFFFFFFFFu, 8.0f / 2147483648.0f},   // 0xFFFFFFFF mod 2147483647 = 1
      {0.0f, 0x12345678u, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "max " << c.max << ", seed " << std::hex << c.seed);
    u32 seed = c.seed;
    // The word is reduced modulo 2147483647 but scaled by 2^-31. For 0x7FFFFFFE the remainder
    // 2147483646 rounds up to 2^31 as a float, so the result reaches max itself and the upper end
    // of the range is inclusive.
    EXPECT_SAME_FLOAT(c.value, tzRandomf(c.max, &seed));
    EXPECT_EQ(tzRandomSuccessor(c.seed), seed);
  }
}

TEST(Randomf, RangeFormOffsetsTheMinimum) {
  struct Case { f32 min, max; u32 seed; f32 value; };
  const Case cases[] = {
      {-1.0f, 3.0f, 0x7FFFFFFFu, -1.0f},
      {-1.0f, 3.0f, 0x7FFFFFFEu, 3.0f},
      {2.0f, 4.0f, 0x40000000u, 3.0f},   // halfway
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << "], seed " << std::hex << c.seed);
    u32 seed = c.seed;
    // For the halfway case 0x40000000 is 2^30, which scales to 0.5, so the result is 2 + 0.5 * (4
    // - 2) = 3.
    EXPECT_SAME_FLOAT(c.value, tzRandomf(c.min, c.max, &seed));
    EXPECT_EQ(tzRandomSuccessor(c.seed), seed);
  }
}

TEST(Randomf, StaysWithinTheRange) {
  u32 seed = 0x12345678u;
  for (int i = 0; i < 1000; ++i) {
    const f32 v = tzRandomf(-2.0f, 5.0f, &seed);
    ASSERT_GE(v, -2.0f);
    // The bound is "at most" and not "less than" because rounding can produce the maximum, so code
    // that uses the result as an index has to allow for it.
    ASSERT_LE(v, 5.0f);
  }
}

TEST(RuntimeRand, FollowsTheStandardsSampleSequenceAndRestartsOnSRand) {
  // The C standard's sample generator from seed 1.
  const s32 expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
  for (int pass = 0; pass < 2; ++pass) {
    // This generator keeps its state internally, so the test seeds it first and does not depend on
    // earlier callers. The second pass shows that seeding again restarts the same sequence.
    tzRuntimeSRand(TZ_RUNTIME_RAND_START);
    for (s32 value : expected) EXPECT_EQ(value, tzRuntimeRand()) << "pass " << pass;
  }
  for (int i = 0; i < 10000; ++i) {
    const s32 v = tzRuntimeRand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, TZ_RUNTIME_RAND_MAX);
  }
}

TEST(MersenneState, InitRandomSeedsWith4357) {
  tzInitRandom();
  const tzMersenneState& state = tzGetMersenneState();
  EXPECT_EQ(4357u, state.words[0]);
  EXPECT_EQ(0x11EFE201u, state.words[1]);   // 69069 x 4357
  // Every word is 69069 times the one before, kept to 32 bits: 69069 x 0x11EFE201 overflows and
  // leaves 0x6D9307CD.
  EXPECT_EQ(0x6D9307CDu, state.words[2]);
  EXPECT_EQ(0xFEC26BD9u, state.words[TZ_MT_STATE_WORDS - 1]);
  // The index stands just past the last word. In a Mersenne Twister this means that no output is
  // ready and the next draw has to regenerate the whole state first.
  EXPECT_EQ(TZ_MT_STATE_WORDS, state.index);
}

}  // namespace
