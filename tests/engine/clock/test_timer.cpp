// Timers: seconds packed as 1/1024 s, counted up and down against limits.
#include "engine/global/src/clock/timer.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct SetCase {
  float seconds;
  u32 packed;
};

// A unit is 1/1024 s, and rounding adds half a unit before truncating. Negative values and NaN
// give 0, and values too large for 32 bits give the largest one.
TEST(Timer, SetSecondsRoundsToTheNearestUnitAndSaturates) {
  const SetCase cases[] = {
      {1.0f, 1024},
      {0.0004f, 0},        // 0.41 units + 0.5 truncates to 0
      {0.0005f, 1},        // 0.512 + 0.5 rounds up
      {-3.0f, 0},
      {0.25f, 256},
      {4194304.0f, 0xFFFFFFFFu},  // 2^22 s is 2^32 units: beyond the range
      {1e30f, 0xFFFFFFFFu},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const SetCase& c : cases) {
    Timer t;
    t.SetSeconds(c.seconds);
    EXPECT_EQ(t.m_uPackedTime, c.packed) << c.seconds;
  }
}

TEST(Timer, StartsAtZeroAndReadsBackInSeconds) {
  Timer t;
  EXPECT_EQ(t.m_uPackedTime, 0u);
  t.m_uPackedTime = 1536;
  EXPECT_EQ(t.GetSeconds(), 1.5f);
}

// The field up picks Countup or Countdown; packed is the time left in the timer, and reached is
// the call's return value.
struct CountCase {
  const char* what;
  bool up;
  float start;
  float dt;
  float limit;
  u32 packed;
  bool reached;
};

TEST(Timer, CountsUpAndDownAgainstALimit) {
  // In the third row 0.0004 s is 0.41 units, so 512.41 + 0.5 truncates back to 512. The last row
  // reports true although its limit is -1: a countdown at zero has ended whatever the limit.
  const CountCase cases[] = {
      {"up to the limit", true, 0.75f, 0.25f, 1.0f, 1024, true},
      {"up short of the limit", true, 0.5f, 0.25f, 1.0f, 768, false},
      {"up by less than half a unit", true, 0.5f, 0.0004f, 1.0f, 512, false},
      {"down past zero stops at zero", false, 0.25f, 0.5f, 0.0f, 0, true},
      {"down to the limit", false, 1.0f, 0.5f, 0.5f, 512, true},
      {"down above the limit", false, 1.0f, 0.25f, 0.5f, 768, false},
      {"already zero", false, 0.0f, 0.0f, -1.0f, 0, true},
  };
  for (const CountCase& c : cases) {
    Timer t;
    t.SetSeconds(c.start);
    const bool reached = c.up ? t.Countup(c.dt, c.limit) : t.Countdown(c.dt, c.limit);
    EXPECT_EQ(t.m_uPackedTime, c.packed) << c.what;
    EXPECT_EQ(reached, c.reached) << c.what;
  }
}

TEST(Timer, CountupFormsItsSumInSinglePrecision) {
  Timer t;
  // A float holds 24 significant bits, so 2^24 + 1 rounds to 2^24. Adding zero therefore loses one
  // unit, which integer or double arithmetic would have kept.
  t.m_uPackedTime = (1u << 24) + 1;  // not representable as a float
  t.Countup(0.0f, 0.0f);
  EXPECT_EQ(t.m_uPackedTime, 1u << 24);
}

}  // namespace
