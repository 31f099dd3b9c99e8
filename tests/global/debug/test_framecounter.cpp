// The frame counter: the sections, the 30-frame window, the rings, the rate
// text and the smiler's happiness and colour, timed on the fixed-frame ticker.
#include "global/src/debug/framecounter.h"

#include <gtest/gtest.h>

#include <string>

#include "sdk/os/os.h"

namespace {

// Frames of the given rate: section 0 runs one video frame, section 1 none.
void TimeFrames(FrameCounter& counter, int frames, unsigned rate) {
  OSSetFixedFrameMode(true, rate);
  for (int i = 0; i < frames; ++i) {
    counter.StartTimer(0);
    OSAdvanceFixedFrame();
    counter.StartTimer(1);
    counter.FinishTiming();
  }
  OSSetFixedFrameMode(false, 60);
}

std::string RateText(const FrameCounter& counter) {
  char text[64];
  counter.FormatFrameRate(text, sizeof(text));
  return text;
}

bool SameColour(const tzColour& a, const tzColour& b) {
  for (int i = 0; i < 4; ++i)
    if (a.c[i] != b.c[i]) return false;
  return true;
}

TEST(FrameCounterTiming, TheRateWaitsForAWholeWindow) {
  FrameCounter counter("frame", "send");
  EXPECT_EQ(RateText(counter), "0.00FPS 0.000ms [0.000ms frame, 0.000ms send]");
  TimeFrames(counter, 29, 60);
  EXPECT_EQ(RateText(counter), "0.00FPS 0.000ms [0.000ms frame, 0.000ms send]");
  TimeFrames(counter, 1, 60);
  EXPECT_EQ(RateText(counter), "60.00FPS 16.666ms [16.666ms frame, 0.000ms send]");
  EXPECT_EQ(counter.m_Counter, 0u);
  // The ticker's line of a 16.666 ms frame lies on the red reference line.
  EXPECT_NEAR(32.0f + 1.25f * counter.m_FrameHistory[counter.m_NextHistoryPos - 1], 52.8325f, 1e-3f);
}

TEST(FrameCounterTiming, SectionsSplitAndTheRunningOneKeepsAccumulating) {
  FrameCounter counter("frame", "send");
  OSSetFixedFrameMode(true, 60);
  counter.StartTimer(0);
  OSAdvanceFixedFrame();
  counter.StartTimer(0);
  OSAdvanceFixedFrame();
  counter.StartTimer(1);
  OSAdvanceFixedFrame();
  counter.FinishTiming();
  OSSetFixedFrameMode(false, 60);
  EXPECT_NEAR(counter.m_ContinuousFrameHistory[0][0], 33.332f, 1e-3f);
  EXPECT_NEAR(counter.m_ContinuousFrameHistory[1][0], 16.666f, 1e-3f);
  EXPECT_NEAR(counter.m_FrameHistory[0], 49.998f, 1e-3f);
  EXPECT_EQ(counter.m_CurrTimerNum, -1);
  EXPECT_EQ(counter.m_CurrTimer[0], 0.0f);
}

TEST(FrameCounterTiming, TheRingsWrap) {
  FrameCounter counter("frame", "send");
  TimeFrames(counter, 641, 60);
  EXPECT_EQ(counter.m_NextHistoryPos, 1u);
  EXPECT_EQ(counter.m_ContinuousFrameHistoryIndex, 641 % 200);
}

TEST(FrameSmiler, HappinessAndColourFollowTheLastSixtyFrames) {
  struct Case {
    unsigned rate;
    float happiness;
    tzColour colour;
  };
  const Case cases[] = {
      {60, 1.0f, {{0, 192, 0, 255}}},
      {120, 1.0f, {{0, 192, 0, 255}}},
      {30, 0.0f, {{140, 48, 0, 255}}},
      {20, 0.0f, {{140, 48, 0, 255}}},
  };
  for (const Case& c : cases) {
    FrameCounter counter("frame", "send");
    TimeFrames(counter, 100, 30);  // older frames do not count
    TimeFrames(counter, 60, c.rate);
    EXPECT_NEAR(counter.ComputeHappiness(), c.happiness, 1e-3f) << c.rate;
    EXPECT_EQ(sfHappiness, counter.ComputeHappiness());
    EXPECT_TRUE(SameColour(FrameSmilerColour(counter.ComputeHappiness()), c.colour)) << c.rate;
  }
  // 45 frames a second sits halfway: the medium colour and a straight mouth.
  FrameCounter counter("frame", "send");
  TimeFrames(counter, 60, 45);
  EXPECT_NEAR(counter.ComputeHappiness(), 0.5f, 1e-3f);
  EXPECT_TRUE(SameColour(FrameSmilerColour(0.5f), tzColour{{192, 192, 0, 255}}));
  EXPECT_TRUE(SameColour(FrameSmilerColour(0.25f), tzColour{{166, 120, 0, 255}}));
}

TEST(FrameSmiler, AFrameWithoutTimeCountsAsSixtyFramesASecond) {
  FrameCounter counter("frame", "send");
  EXPECT_EQ(counter.ComputeHappiness(), 1.0f);
  TimeFrames(counter, 60, 30);
  for (int i = 0; i < 30; ++i) counter.FinishTiming();  // nothing timed
  EXPECT_NEAR(counter.ComputeHappiness(), 0.5f, 1e-3f);
}

}  // namespace
