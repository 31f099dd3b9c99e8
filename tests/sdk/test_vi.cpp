// The video interface in fixed-frame mode: retraces, latching of flushed
// settings, callbacks, retrace rates and the display-buffer colour reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/zk/zk.h"

namespace {

std::vector<std::uint32_t> g_Events;

class ViTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VIInit();
    OSSetFixedFrameMode(true, 60);
    g_Events.clear();
    ZKRenderModeObj mode;
    ZKAdjustForOverscan(&ZKNtsc480IntDf, &mode, 0, 16);
    VIConfigure(&mode);
    VIFlush();
    VIWaitForRetrace();
  }
  void TearDown() override {
    VISetPreRetraceCallback(nullptr);
    VISetPostRetraceCallback(nullptr);
    OSSetFixedFrameMode(false, 60);
  }
};

TEST_F(ViTest, FixedFrameRetraceAdvancesOneFrameWithoutSleeping) {
  const std::uint32_t tick = OSGetTick();
  const std::uint32_t count = VIGetRetraceCount();
  VIWaitForRetrace();
  EXPECT_EQ(OSGetTick() - tick, OS_TIMER_CLOCK / 60);
  EXPECT_EQ(VIGetRetraceCount(), count + 1);
  EXPECT_EQ(VIGetRetraceCount(), count + 1);   // no retrace without a wait
}

TEST(FixedFrameTickDeathTest, EveryRunStartsItsCountAtTheSamePlace) {
  // In a fresh run of this program (its child re-runs only this case) the
  // count starts at 0, whatever the wall clock says, so two headless runs
  // read the same ticks; switched off and on again it goes on from there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        OSSetFixedFrameMode(true, 60);
        bool same = OSGetTick() == 0;
        OSAdvanceFixedFrame();
        OSSetFixedFrameMode(false, 60);
        OSSetFixedFrameMode(true, 60);
        same = same && OSGetTick() == OS_TIMER_CLOCK / 60;
        OSSetFixedFrameMode(false, 60);
        std::exit(same ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ViTest, FlushedSettingsTakeEffectAtTheNextRetrace) {
  static std::uint8_t buffers[2][16];
  VISetNextFrameBuffer(buffers[0]);
  VISetBlack(false);
  VIWaitForRetrace();   // not flushed: nothing changes
  EXPECT_NE(VIGetCurrentFrameBuffer(), buffers[0]);
  VIFlush();
  EXPECT_EQ(VIGetNextFrameBuffer(), buffers[0]);
  EXPECT_NE(VIGetCurrentFrameBuffer(), buffers[0]);
  VIWaitForRetrace();
  EXPECT_EQ(VIGetCurrentFrameBuffer(), buffers[0]);
  EXPECT_FALSE(VIIsBlack());
  VISetBlack(true);
  VIFlush();
  VIWaitForRetrace();
  EXPECT_TRUE(VIIsBlack());
}

TEST_F(ViTest, CallbacksRunAroundEachRetraceOnTheCallingThread) {
  VISetPreRetraceCallback([](std::uint32_t c) { g_Events.push_back(c * 2); });
  VISetPostRetraceCallback([](std::uint32_t c) { g_Events.push_back(c * 2 + 1); });
  const std::uint32_t count = VIGetRetraceCount();
  VIWaitForRetrace();
  VIWaitForRetrace();
  const std::uint32_t n1 = count + 1, n2 = count + 2;
  EXPECT_EQ(g_Events, (std::vector<std::uint32_t>{n1 * 2, n1 * 2 + 1, n2 * 2, n2 * 2 + 1}));
  EXPECT_EQ(VISetPreRetraceCallback(nullptr) != nullptr, true);
}

TEST_F(ViTest, PalRunsAtFiftyHertz) {
  ZKRenderModeObj pal = ZKPal528IntDf;
  VIConfigure(&pal);
  VIFlush();
  VIWaitForRetrace();
  EXPECT_EQ(VIGetRetraceRate(), 50u);
  const std::uint32_t tick = OSGetTick();
  VIWaitForRetrace();
  EXPECT_EQ(OSGetTick() - tick, OS_TIMER_CLOCK / 50);
  ZKRenderModeObj ntsc = ZKNtsc480IntDf;
  VIConfigure(&ntsc);
  VIFlush();
  VIWaitForRetrace();
  EXPECT_EQ(VIGetRetraceRate(), 60u);
  EXPECT_EQ(VIGetScanMode(), VI_INTERLACE);
}

TEST_F(ViTest, TelevisionFormatCableAndProgressiveState) {
  EXPECT_EQ(VIGetTvFormat(), VI_NTSC);
  EXPECT_EQ(VIGetDTVStatus(), 0u);
  VISetDTVStatus(1);
  VISetProgressiveMode(true);
  EXPECT_EQ(VIGetDTVStatus(), 1u);
  EXPECT_TRUE(VIGetProgressiveMode());
  VISetDTVStatus(0);
  VISetProgressiveMode(false);
  ZKRenderModeObj prog = ZKNtsc480Prog;
  VIConfigure(&prog);
  VIFlush();
  EXPECT_EQ(VIGetScanMode(), VI_PROGRESSIVE);
}

TEST(ViRenderModes, OverscanAndScale) {
  ZKRenderModeObj out;
  ZKAdjustForOverscan(&ZKNtsc480IntDf, &out, 0, 16);
  EXPECT_EQ(out.efbHeight, 448);
  EXPECT_EQ(out.xfbHeight, 448);
  EXPECT_EQ(out.viYOrigin, 16);
  EXPECT_EQ(out.viHeight, 448);
  EXPECT_EQ(out.fbWidth, 640);
  EXPECT_EQ(ZKGetNumXfbLines(448, ZKGetYScaleFactor(448, 510)), 510);
  // The low bit of a television mode marks double strike.
  EXPECT_EQ(VI_TVMODE_PAL_INT, 4u);
  EXPECT_EQ(VI_TVMODE_NTSC_DS & 1u, 1u);
}

TEST(ViDisplayPixels, WordsHoldPixelPairs) {
  // Filled word by word as the console's start-up does: black.
  const std::uint32_t black[2] = {VI_BLACK_WORD, VI_BLACK_WORD};
  for (std::uint32_t x : {0u, 1u, 3u}) {
    const VIColour c = VIReadDisplayPixel(black, 4, x, 0);
    EXPECT_EQ(c.r + c.g + c.b, 0) << x;
  }
  // Y0 black, Y1 white, neutral colour difference.
  const std::uint32_t pair = (16u << 24) | (128u << 16) | (235u << 8) | 128u;
  EXPECT_EQ(VIReadDisplayPixel(&pair, 2, 0, 0).r, 0);
  EXPECT_EQ(VIReadDisplayPixel(&pair, 2, 1, 0).g, 255);
}

}  // namespace
