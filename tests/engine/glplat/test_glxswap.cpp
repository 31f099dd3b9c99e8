// The buffer swap: the mode chosen by "swapmode", the three-swap blanking,
// the retrace decision of the Kappel swap, break mode's waits, the screenshot
// files and the loading indicator's switches.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/lunabox/src/glplat/glxloading.h"
#include "engine/lunabox/src/glplat/glxstartup.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "tests/support/glplat_fixture.h"
#include "tests/support/scratch_folder.h"
#include "sdk/hostio/hostio.h"

namespace {

class SwapTest : public glplattest::StartedTest {
protected:
  void SetUp() override {
    glplattest::StartedTest::SetUp();
    gl_ConstantStartup();
    glx_ScreenShot = false;
    glx_AvoidTearing = true;
    glx_DisableBreakPt = false;
  }
  void TearDown() override {
    Config::Global().Set(GLX_KEY_SWAPMODE, GLX_SWAPMODE_DEFAULT);
    glxInitSwap(glx_FrameBuffer[0], glx_FrameBuffer[1]);
    ZKDisableBreakPt();
  }
  static void StartSwap(const char* mode) {
    Config::Global().Set(GLX_KEY_SWAPMODE, mode);
    glxInitSwap(glx_FrameBuffer[0], glx_FrameBuffer[1]);
  }
  // One frame as the frame send brackets it, with nothing drawn.
  static void Frame() {
    glxSwapPre(true);
    glxSwapPost(true);
  }
};

TEST_F(SwapTest, SwapModeWordPicksTheStrategyExactly) {
  struct Case {
    const char* word;
    eGLXSwapMode mode;
  };
  // The release program has no break mode: "break" is Kappel there.
  const eGLXSwapMode breakMode = TZ_RELEASE ? GLXSwap_Kappel : GLXSwap_Break;
  const Case cases[] = {
      {"kappel", GLXSwap_Kappel}, {"simple", GLXSwap_Simple}, {"break", breakMode},
      {"Simple", GLXSwap_Kappel}, {"BREAK", GLXSwap_Kappel},  {"vsync", GLXSwap_Kappel},
      {"", GLXSwap_Kappel},
  };
  for (const Case& c : cases) {
    StartSwap(c.word);
    EXPECT_EQ(glx_SwapMode, c.mode) << c.word;
    EXPECT_EQ(glxSwapAllowDrawSync(), c.mode != GLXSwap_Break) << c.word;
    EXPECT_EQ(glxGetBackBuffer(), glx_FrameBuffer[0]) << c.word;
    EXPECT_EQ(nFirstFrame, GLX_BLANK_SWAPS) << c.word;
  }
}

TEST_F(SwapTest, OutputStaysBlackForTwoSwapsAfterBlankingAndShowsTheThird) {
  for (const char* mode : {"simple", "kappel", "break"}) {
    StartSwap(mode);
    Frame();   // leaves start-up's countdown behind
    Frame();
    Frame();
    Frame();
    ASSERT_FALSE(VIIsBlack()) << mode;
    glxSwapSetBlack();
    VIWaitForRetrace();
    EXPECT_TRUE(VIIsBlack()) << mode << ": blanking is at once";
    const bool expected[] = {true, true, false, false};
    for (u32 swap = 0; swap < 4; ++swap) {
      Frame();
      if (glx_SwapMode != GLXSwap_Simple) VIWaitForRetrace();   // let a late flip latch
      EXPECT_EQ(VIIsBlack(), expected[swap]) << mode << " swap " << swap + 1;
    }
  }
}

TEST_F(SwapTest, BuffersAlternateAndTheCopyLandsInTheShownBuffer) {
  for (const char* mode : {"simple", "kappel"}) {
    StartSwap(mode);
    void* back = glxGetBackBuffer();
    EXPECT_EQ(glxGetDisplayedBuffer(), glx_FrameBuffer[1]);
    // A pixel pair: display buffers share the colour difference between the two.
    ZKPokeARGB(10, 20, 0xFFFF0000u);   // red
    ZKPokeARGB(11, 20, 0xFFFF0000u);
    glxSwapPost(true);
    if (glx_SwapMode == GLXSwap_Kappel) {
      // The copied frame is shown by the next frame's pre step.
      EXPECT_EQ(glxGetBackBuffer(), back) << mode;
      glxSwapPre(true);
    }
    EXPECT_NE(glxGetBackBuffer(), back) << mode;
    EXPECT_EQ(glxGetDisplayedBuffer(), back) << mode;
    const VIColour c = VIReadDisplayPixel(back, glx_rmode.fbWidth, 10, 20);
    EXPECT_GT(c.r, 240) << mode;
    EXPECT_LT(c.g, 16) << mode;
    EXPECT_LT(c.b, 16) << mode;
    // The copy clears the frame buffer behind it.
    u32 after = 0;
    ZKPeekARGB(10, 20, &after);
    EXPECT_EQ(after & 0x00FFFFFFu, 0u) << mode;
  }
}

TEST_F(SwapTest, KappelWaitsForARetraceOnlyWhenTheFrameWasOnTimeOrAskedTo) {
  struct Case {
    const char* name;
    bool late;
    bool vwait;
    u32 retracesInPre;
  };
  const Case cases[] = {
      {"on time", false, false, 1},
      {"late", true, false, 0},
      {"late with glxswap/vwait", true, true, 1},
  };
  for (const Case& c : cases) {
    StartSwap("kappel");
    tzVector4 vwait = {};
    vwait.x = c.vwait ? 1.0f : 0.0f;
    glConstantSet(GLX_CONSTANT_VWAIT, vwait);
    glxSwapPre(true);
    glxSwapPost(true);
    if (c.late) VIWaitForRetrace();
    const u32 before = VIGetRetraceCount();
    glxSwapPre(true);
    EXPECT_EQ(VIGetRetraceCount() - before, c.retracesInPre) << c.name;
  }
}

#if !TZ_RELEASE
TEST_F(SwapTest, BreakModeCountsFrameBytesAndItsDrawDoneWaitNeverHangs) {
  StartSwap("break");
  glxSwapPre(true);
  EXPECT_EQ(ZKReadDrawSync(), GLX_TOKEN_DRAWING);
  glplattest::SetUpVertexColourDrawing();
  glxSwapPost(true);
  EXPECT_GT(glx_LastFIFONumBytes, 0u);
  EXPECT_LT(glx_LastFIFONumBytes, GLX_FIFO_SIZE);
  EXPECT_EQ(ZKReadDrawSync(), GLX_TOKEN_FRAME_DONE);

  // Commands of the next frame sit behind the breakpoint; the wait must
  // still come back with all of them done.
  glxSwapPre(true);
  glplattest::SetUpVertexColourDrawing();
  glxSwapWaitDrawDone();
  EXPECT_EQ(ZKGetFifoReadPtr(), ZKGetFifoWritePtr());
  EXPECT_EQ(ZKReadDrawSync(), GLX_TOKEN_FRAME_DONE);
  glxSwapPost(true);
  Frame();
}
#endif

// ---- screenshots -------------------------------------------------------------------------------

class ScreenshotTest : public SwapTest {
protected:
  void SetUp() override {
    SwapTest::SetUp();
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
    glx_SetScreenCaptureCount(0);
  }
  ScratchFolder m_Host;
};

TEST_F(ScreenshotTest, EachRequestWritesTheNextNumberedTgaOfTheFrameBuffer) {
  for (const char* mode : {"kappel", "break"}) {
    StartSwap(mode);
    glx_SetScreenCaptureCount(0);
    for (int shot = 0; shot < 3; ++shot) {
      glxSwapPre(true);
      ZKPokeARGB(3, 2, 0xFF102030u);   // r 0x10, g 0x20, b 0x30
      glx_ScreenShot = true;
      glxSwapPost(true);
      EXPECT_FALSE(glx_ScreenShot) << mode << ": the request is one-shot";
    }
    for (int shot = 0; shot < 3; ++shot) {
      char name[16];
      std::snprintf(name, sizeof(name), "shot%03d.tga", shot);
      const std::string file = m_Host.Read(name);
      ASSERT_EQ(file.size(), GLX_SCREENSHOT_BYTES) << mode << " " << name;
      const unsigned char header[GLX_TGA_HEADER_BYTES] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                          0x80, 0x02, 0xC0, 0x01, 24, 0x20};
      EXPECT_EQ(file.compare(0, GLX_TGA_HEADER_BYTES, reinterpret_cast<const char*>(header), GLX_TGA_HEADER_BYTES),
                0)
          << mode << " " << name;
      const size_t pixel = GLX_TGA_HEADER_BYTES + (2 * GLX_SCREENSHOT_WIDTH + 3) * 3;
      EXPECT_EQ(static_cast<u8>(file[pixel + 0]), 0x30) << "blue first";
      EXPECT_EQ(static_cast<u8>(file[pixel + 1]), 0x20);
      EXPECT_EQ(static_cast<u8>(file[pixel + 2]), 0x10);
    }
    EXPECT_EQ(m_Host.Read("shot003.tga").size(), 0u) << mode;
  }
}

TEST_F(ScreenshotTest, SimpleModeTakesNoScreenshotAndAnUnwritableHostWritesNothing) {
  StartSwap("simple");
  glx_ScreenShot = true;
  Frame();
  EXPECT_TRUE(glx_ScreenShot) << "the simple swap leaves the request alone";
  EXPECT_EQ(glx_GetScreenCaptureCount(), 0);

  glx_ScreenShot = false;
  EXPECT_FALSE(HostIOSetRoot((m_Host.Path() / "absent").c_str()));
  glx_ScreenCapture();
  EXPECT_EQ(glx_GetScreenCaptureCount(), 1);
  ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
  EXPECT_FALSE(HostIOExists("shot000.tga"));
}

// ---- the loading indicator -------------------------------------------------------------------

// Nothing else in this program switches the indicator, so the first switch here is the first after start-up.
TEST(LoadingIndicator, OnlyTheFirstSwitchWaitsAndADiscMessageHidesItUntilTheAllClear) {
  glxSwapLoading(true);
  EXPECT_TRUE(glx_bLoadingIndicator);
  EXPECT_EQ(glx_nLoadWaitFrames, GLX_LOAD_FIRST_WAIT_SECONDS * static_cast<s32>(glx_TargetFPS));
  glxSwapLoading(false);
  EXPECT_FALSE(glx_bLoadingIndicator);
  glxSwapLoading(true);
  EXPECT_EQ(glx_nLoadWaitFrames, 0) << "later switches draw at once";

  // A disc message: off while it is up, on again (at once) at the all clear.
  glx_nLoadFrame = 7;
  glxLoadSaveState();
  EXPECT_FALSE(glx_bLoadingIndicator);
  glxLoadRestoreState();
  EXPECT_TRUE(glx_bLoadingIndicator);
  EXPECT_EQ(glx_nLoadWaitFrames, 0);
  EXPECT_EQ(glx_nLoadFrame, 0) << "switched on afresh";

  // Off before the message: off after it; a second all clear restores nothing.
  glxSwapLoading(false);
  glxLoadSaveState();
  glxLoadRestoreState();
  EXPECT_FALSE(glx_bLoadingIndicator);
  glxSwapLoading(true);
  glxLoadSaveState();
  glxLoadRestoreState();
  glxSwapLoading(false);
  glxLoadRestoreState();
  EXPECT_FALSE(glx_bLoadingIndicator) << "nothing saved";
}

}  // namespace
