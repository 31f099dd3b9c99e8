// GL timers: the 60-frame cycle, the printout's lines, and the release
// program's hooks that keep nothing.
#include "engine/global/src/debug/gltimer.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/debug/debugprint.h"

namespace {

// Checks the timers' printed names, then, outside the release program, runs cycles of reset, add
// and dump and compares the text sent to stderr. The cycle cases share the timers' global counter,
// sums and dump switch, so their fixture restarts the timers before each test. The release
// program's case just calls the hooks in the same order.
TEST(GLTimer, NamesByIndex) {
  EXPECT_STREQ(gld_TimerName(GLTimer_BeginEnd), "Begin/End");
  EXPECT_STREQ(gld_TimerName(GLTimer_Draw2), "Draw2");
  EXPECT_STREQ(gld_TimerName(GLTimer_Draw3), "Draw3");
  EXPECT_STREQ(gld_TimerName(GLTimer_Send), "PlatSend");
}

#if !TZ_RELEASE

class GLTimerCycle : public ::testing::Test {
protected:
  void SetUp() override {
    gl_TimerStartup();
    gl_bTimerDump = false;
    tDebugPrintManager::abChannels[DC_GL] = 1;
  }
  void TearDown() override { gl_bTimerDump = false; }
  // Frames of the GL layer: reset, the timers' milliseconds, dump; the text printed.
  static std::string Frames(int count, float beginEnd, float send) {
    ::testing::internal::CaptureStderr();
    // One pass is one frame; a 0 argument leaves that timer without an add.
    for (int i = 0; i < count; ++i) {
      glTimerReset();
      if (beginEnd != 0.0f) glTimerAdd(GLTimer_BeginEnd, beginEnd);
      if (send != 0.0f) glTimerAdd(GLTimer_Send, send);
      glTimerDump();
    }
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(GLTimerCycle, PrintsTheAveragesOfTheTimersThatRan) {
  gl_bTimerDump = true;
  EXPECT_EQ(Frames(59, 2.0f, 1.0f), "");
  // The 60th dump closes the cycle: 60 adds of 2.0 over 60 frames print 2.000000.
  EXPECT_EQ(Frames(1, 2.0f, 1.0f), "GL Timings (60 frames)\n  2.000000ms (Begin/End)\n  1.000000ms (PlatSend)\n");
  EXPECT_EQ(gltimer::_counter, 0);
}

TEST_F(GLTimerCycle, PrintingOffStillRestartsEveryCycle) {
  EXPECT_EQ(Frames(60, 5.0f, 0.0f), "");
  EXPECT_EQ(gltimer::_counter, 0);
  glTimerReset();
  EXPECT_EQ(gltimer::_times[GLTimer_BeginEnd], 0.0f);
}

TEST_F(GLTimerCycle, SwitchedOnMidCyclePrintsAtTheCycleEndOverSixtyFrames) {
  EXPECT_EQ(Frames(30, 3.0f, 0.0f), "");
  gl_bTimerDump = true;
  // 30 frames of 3.0 make 90, and 90 over the full 60 frames gives 1.5.
  EXPECT_EQ(Frames(30, 0.0f, 0.0f), "GL Timings (60 frames)\n  1.500000ms (Begin/End)\n");
}

TEST_F(GLTimerCycle, AQuietChannelPrintsNothing) {
  gl_bTimerDump = true;
  tDebugPrintManager::abChannels[DC_GL] = 0;
  EXPECT_EQ(Frames(60, 1.0f, 1.0f), "");
  // TearDown leaves the channel alone, so the test turns it back on itself.
  tDebugPrintManager::abChannels[DC_GL] = 1;
}

#else

TEST(GLTimerRelease, HooksKeepNothing) {
  gl_TimerStartup();
  glTimerReset();
  glTimerAdd(GLTimer_Draw2, 1.0f);
  glTimerDump();
  SUCCEED();
}

#endif  // !TZ_RELEASE

}  // namespace
