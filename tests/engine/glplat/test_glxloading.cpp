// The loading indicator driven retrace by retrace: the first switch-on's
// wait, where the dots sit and how often the highlight moves at 60 and 50 Hz,
// the disc message's pause, the blank countdown, one frame's bytes, and the
// video-mode switches' black second.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/lunabox/src/glplat/glxloading.h"
#include "engine/lunabox/src/glplat/glxstartup.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "sdk/vi/vi_host.h"
#include "tests/support/glplat_fixture.h"

namespace {

// These tests drive the real indicator by waiting for video retraces, and take a change of the
// current buffer index as the sign that it drew. What it drew is then read straight from the frame
// buffers, whose 32-bit words each hold two pixels. The fixture uses up the once-only wait and
// clears the buffers, so its tests can expect dots from the first retrace. The wait itself can be
// seen only once per process, so the last test measures it in child processes that report through
// exit code and stderr.
constexpr int kRow = GLX_XFB_ROW_PIXELS;

// Two neighbouring pixels share a word, so an odd x yields the same word as the even x before it:
// 274 and 275 in row 0 both give word 137.
u32 Word(const void* buffer, int x, int y) { return static_cast<const u32*>(buffer)[(y * kRow + x) / 2]; }
int Luma(const void* buffer, int x, int y) {
  const u32 w = Word(buffer, x, y);
  // The even pixel's luma is the top byte and the odd pixel's is bits 8 to 15; 0x1072CC8C
  // therefore reads 0x10 for the even pixel and 0xCC for the odd one.
  return static_cast<int>((x & 1) == 0 ? w >> 24 : (w >> 8) & 0xFF);
}

// 32-bit FNV-1a of a buffer's bytes.
u32 Fnv(const void* data, u32 bytes) {
  u32 h = 2166136261u;
  for (u32 i = 0; i < bytes; ++i) h = (h ^ static_cast<const u8*>(data)[i]) * 16777619u;
  return h;
}

// The luma at the centres of the three dots.
struct Dots {
  int luma[3];
};
Dots DotsAt(const void* buffer, int y) {
  Dots d{};
  // Each dot has a 32-pixel cell, so the centres lie 16, 48 and 80 pixels right of the first
  // cell's edge and 16 rows below its top.
  for (int i = 0; i < 3; ++i) d.luma[i] = Luma(buffer, GLX_LOAD_FIRST_X + 32 * i + 16, y + 16);
  return d;
}

constexpr int kBlack = 0x10;
constexpr int kNormalLuma = 0x77;
constexpr int kSelectedLuma = 0xCC;

class LoadingIndicatorDraw : public glplattest::StartedTest {
protected:
  void SetUp() override {
    glplattest::StartedTest::SetUp();
    // Past the first switch-on's wait and the start-up's blank swaps.
    glxSwapLoading(true);
    // Switching off ends the first wait even though no retrace has passed, so the next switch-on
    // draws at once.
    glxSwapLoading(false);
    // This counts the blank swaps still to run; above zero it would hold back the dots.
    nFirstFrame = 0;
    glx_nBlitXor = 0;
    glx_ClearXFB(glxGetBuffer(0));
    glx_ClearXFB(glxGetBuffer(1));
  }
  void TearDown() override {
    glxSwapLoading(false);
    // The tests change this global, and the indicator's row and highlight period depend on it.
    glx_TargetFPS = GLX_TARGET_FPS;
  }
  // One retrace; the buffer the indicator drew into in it, or null.
  static const void* Retrace() {
    // The index moves on once a frame is drawn, so the old index names the buffer drawn into. That
    // holds only while glx_nBlitXor is 0; with 1, only null or non-null means anything.
    const s32 before = glxGetBufferIndex();
    VIWaitForRetrace();
    return glxGetBufferIndex() != before ? glxGetBuffer(before) : nullptr;
  }
};

TEST_F(LoadingIndicatorDraw, ThreeDotsWithTheHighlightSteppingAtTheRateOfTheConsole) {
  struct Row {
    const char* name;
    u32 fps;
    int y;
    // Retraces for which the highlight stays on one dot.
    int period;
  };
  // 19 retraces at 60 Hz and 16 at 50 Hz both come to about 0.32 seconds, so the highlight moves
  // at nearly the same real speed.
  const Row rows[] = {{"60 Hz", 60, 348, 19}, {"50 Hz", 50, 401, 16}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    glx_TargetFPS = row.fps;
    glxSwapLoading(true);
    EXPECT_EQ(glx_nLoadWaitFrames, 0);
    // One full round plus two retraces, to see the highlight wrap: at 60 Hz, r = 57 and 58 give 57
    // / 19 % 3 = 0, the first dot again.
    for (int r = 0; r < 3 * row.period + 2; ++r) {
      const void* drawn = Retrace();
      ASSERT_NE(drawn, nullptr) << "every retrace draws, retrace " << r;
      EXPECT_EQ(VIGetNextFrameBuffer(), drawn) << "the drawn buffer is shown";
      const int selected = (r / row.period) % 3;
      const Dots d = DotsAt(drawn, row.y);
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d.luma[i], i == selected ? kSelectedLuma : kNormalLuma) << "retrace " << r << " dot " << i;
    }
    // The last draw has already moved the index on, so the finished picture is in the other
    // buffer.
    const void* drawn = glxGetBuffer(glxGetBufferIndex() ^ 1);
    EXPECT_EQ(Luma(drawn, GLX_LOAD_FIRST_X - 1, row.y + 16), kBlack) << "left of the first dot";
    EXPECT_EQ(Luma(drawn, GLX_LOAD_FIRST_X + 96, row.y + 16), kBlack) << "right of the last dot";
    EXPECT_EQ(Luma(drawn, GLX_LOAD_FIRST_X + 16, row.y - 1), kBlack) << "above";
    EXPECT_EQ(Luma(drawn, GLX_LOAD_FIRST_X + 16, row.y + 32), kBlack) << "below";
    EXPECT_EQ(Luma(drawn, GLX_LOAD_FIRST_X, row.y), kBlack) << "the dot's corner has no coverage";
    // The next row counts from r = 0 again, which relies on the off and on switch restarting the
    // highlight at the first dot.
    glxSwapLoading(false);
    glx_ClearXFB(glxGetBuffer(0));
    glx_ClearXFB(glxGetBuffer(1));
  }
}

TEST_F(LoadingIndicatorDraw, OffDrawsNothingAndTheBlitSelectorPicksTheOtherBuffer) {
  EXPECT_EQ(Retrace(), nullptr) << "off";
  glxSwapLoading(true);
  glx_nBlitXor = 1;
  // Taken before the retrace, because drawing changes the index.
  const s32 current = glxGetBufferIndex();
  ASSERT_NE(Retrace(), nullptr);
  EXPECT_EQ(DotsAt(glxGetBuffer(current ^ 1), GLX_LOAD_Y).luma[0], kSelectedLuma) << "drawn into the other one";
  EXPECT_EQ(DotsAt(glxGetBuffer(current), GLX_LOAD_Y).luma[0], kBlack);
}

TEST_F(LoadingIndicatorDraw, ADiscMessageStopsTheDotsAndTheAllClearGoesOnOverBlackBuffers) {
  glxSwapLoading(true);
  // 25 is more than either highlight period, so the highlight has left the first dot; finding it
  // there again after the message proves a restart.
  for (int r = 0; r < 25; ++r) Retrace();
  glxLoadSaveState();
  // The message drawn over both buffers.
  for (int b = 0; b < 2; ++b) {
    u32* words = static_cast<u32*>(glxGetBuffer(b));
    // Luma 0xEB with neutral chroma 0x80 makes both pixels of each word white, so any word left
    // uncleared stands out from black.
    for (u32 i = 0; i < glx_FBSize / 4; ++i) words[i] = 0xEB80EB80u;
  }
  for (int r = 0; r < 5; ++r) EXPECT_EQ(Retrace(), nullptr) << "no dots over the message";
  glxLoadRestoreState();
  for (int b = 0; b < 2; ++b) {
    EXPECT_EQ(Word(glxGetBuffer(b), 0, 0), GLX_XFB_BLACK_WORD) << b;
    EXPECT_EQ(Word(glxGetBuffer(b), 638, 447), GLX_XFB_BLACK_WORD) << b;
  }
  const void* drawn = Retrace();
  ASSERT_NE(drawn, nullptr) << "at once, no wait";
  const Dots d = DotsAt(drawn, GLX_LOAD_Y);
  EXPECT_EQ(d.luma[0], kSelectedLuma) << "the highlight starts again at the first dot";
  EXPECT_EQ(d.luma[1], kNormalLuma);
  // This point is well outside the dots' cells, so it shows that the message is gone and not
  // merely drawn over.
  EXPECT_EQ(Luma(drawn, 100, 100), kBlack);
}

TEST_F(LoadingIndicatorDraw, TheBlankCountdownRunsOutBeforeAnyDotAndShowsClearedBuffers) {
  glxSwapLoading(true);
  glxSwapSetBlack();
  u32* words = static_cast<u32*>(glxGetBuffer(0));
  // A white mark in a buffer that should get no dots; only the clearing at the end of the
  // countdown can remove it.
  words[0] = 0xEB80EB80u;
  VIWaitForRetrace();   // the blanking latches
  EXPECT_TRUE(VIIsBlack());
  // The latching retrace above was the countdown's first, so GLX_BLANK_SWAPS - 1 remain.
  for (int r = 0; r < GLX_BLANK_SWAPS - 1; ++r) EXPECT_EQ(Retrace(), nullptr);
  EXPECT_EQ(nFirstFrame, 0);
  EXPECT_EQ(words[0], GLX_XFB_BLACK_WORD) << "both buffers cleared at the end of the countdown";
  // Like the blanking, its removal takes effect only at a retrace, hence one more.
  VIWaitForRetrace();
  EXPECT_FALSE(VIIsBlack());
}

TEST_F(LoadingIndicatorDraw, OneFrameOfDotsHasTheseBytes) {
  glxSwapLoading(true);
  const void* drawn = Retrace();
  ASSERT_NE(drawn, nullptr);
  // The middle row of the first (highlighted) dot and the start of the
  // second: the dots cover columns 3 to 28 of their images here, and at the
  // left edge the neutral chroma of the uncovered pixels filters into the
  // dot's.
  const int y = GLX_LOAD_Y + 16;
  const u32 row[] = {Word(drawn, 272, y), Word(drawn, 274, y), Word(drawn, 276, y), Word(drawn, 278, y),
                     Word(drawn, 286, y), Word(drawn, 302, y), Word(drawn, 304, y), Word(drawn, 306, y)};
  // Each word is luma, chroma, luma, chroma. In the second, pixel 274 is still black and 275 is
  // the dot's column 3; its chroma 0x72 and 0x8C lie between the neutral 0x80 and the dot's 0x33
  // and 0x99.
  const u32 want[] = {0x10801080u, 0x1072CC8Cu, 0xCC33CC99u, 0xCC33CC99u,
                      0xCC33CC99u, 0x10801080u, 0x10801080u, 0x10887788u};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(row[i], want[i]) << std::hex << "word " << i << " got 0x" << row[i];
  // The hash takes in the background too, so it depends on the buffers having been cleared in
  // SetUp.
  EXPECT_EQ(Fnv(drawn, glx_FBSize), 0xf5789945u) << std::hex << "whole buffer";
}

TEST_F(LoadingIndicatorDraw, AVideoModeSwitchBlanksConfiguresWaitsASecondAndComesBack) {
  struct Row {
    const char* name;
    void (*switchMode)();
    s32 mode;
    VITVMode tvMode;
  };
  const Row rows[] = {{"progressive", glx_SetProgressiveMode, GLX_MODE_NTSC, VI_TVMODE_NTSC_PROG},
                      {"60 Hz RGB", glx_SetRGB60Mode, GLX_MODE_RGB60, VI_TVMODE_EURGB60_INT}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Static, so that the hook below can reach it without a capture; it therefore has to be
    // emptied for each row.
    static std::vector<std::pair<bool, VIScanMode>> s_Seen;
    s_Seen.clear();
    const auto record = [](u32) { s_Seen.emplace_back(VIIsBlack(), VIGetScanMode()); };
    ASSERT_TRUE(VIHostAddRetraceHook(record));
    // Starting from the 50 Hz rate makes the 60 expected below prove that the switch sets it.
    glx_TargetFPS = GLX_TARGET_FPS_PAL;
    // The call waits through its own retraces before it returns, and the hook logs one entry for
    // each.
    row.switchMode();
    VIHostRemoveRetraceHook(record);

    EXPECT_EQ(glx_Mode, row.mode);
    EXPECT_EQ(glx_GetTargetFPS(), 60u);
    EXPECT_EQ(glx_rmode.tvMode, row.tvMode);
    // One black retrace in the old mode, one with the new mode configured, the black second, and
    // one with the picture back. The assertion also guards the indexing below.
    ASSERT_EQ(s_Seen.size(), 1u + 1u + GLX_MODE_SWITCH_BLACK_RETRACES + 1u);
    for (size_t i = 0; i + 1 < s_Seen.size(); ++i) EXPECT_TRUE(s_Seen[i].first) << "black at retrace " << i;
    EXPECT_FALSE(s_Seen.back().first) << "the picture back at the end";
    // The low two bits of a VI TV mode hold the scan mode.
    EXPECT_EQ(s_Seen[1].second, static_cast<VIScanMode>(row.tvMode & 3u)) << "configured after the first black retrace";
  }
}

// ---- the first switch-on after start-up, in a fresh process ------------------------------------

// Returns the retrace (1-based) at which the dots first drew, -1 if never.
int FirstDrawingRetrace(int limit) {
  for (int r = 1; r <= limit; ++r) {
    const s32 before = glxGetBufferIndex();
    VIWaitForRetrace();
    if (glxGetBufferIndex() != before) return r;
  }
  return -1;
}

// Runs as a death-test child and never returns: exit code 0 means both counts matched, 1 that one
// did not, and 3 that start-up failed. The TV format is set before start-up, so that the platform
// starts under it.
void FirstSwitchInAFreshProcess(VITVFormat format, int wantWait) {
  glplattest::SetUpHeadlessVideo();
  VISetTvFormat(format);
  glplattest::SetSmallMemoryKeys();
  gl_ScreenInfo screen{};
  if (!glplatStartup(&screen)) std::_Exit(3);
  // Drops the start-up's blank swaps, which would otherwise add to the measured wait.
  nFirstFrame = 0;
  glxSwapLoading(true);
  // The five spare retraces let a wait that is slightly too long show its real length in the
  // message instead of -1.
  const int first = FirstDrawingRetrace(wantWait + 5);
  glxSwapLoading(false);
  glxSwapLoading(true);
  const int second = FirstDrawingRetrace(5);
  glxSwapLoading(false);
  std::fprintf(stderr, "first %d second %d\n", first, second);
  std::_Exit(first == wantWait + 1 && second == 1 ? 0 : 1);
}

// A transition shorter than the wait: switched off before it ends.
void ShortFirstTransition() {
  glplattest::SetUpHeadlessVideo();
  glplattest::SetSmallMemoryKeys();
  gl_ScreenInfo screen{};
  if (!glplatStartup(&screen)) std::_Exit(3);
  nFirstFrame = 0;
  glxSwapLoading(true);
  // With a 120-retrace wait the first dots would come at retrace 121, so 119 stays inside it.
  const int drawn = FirstDrawingRetrace(119);
  glxSwapLoading(false);
  // Ten more retraces go past 121, so a wait that survived the switch-off would show up as a draw
  // here.
  const int after = FirstDrawingRetrace(10);
  std::fprintf(stderr, "drawn %d after %d\n", drawn, after);
  std::_Exit(drawn == -1 && after == -1 ? 0 : 1);
}

TEST(LoadingIndicatorFirstSwitch, WaitsTwoSecondsOfRetracesOnlyTheFirstTime) {
  // This style runs the test binary anew for each child, so none inherits a wait already used up
  // by earlier tests in this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FirstSwitchInAFreshProcess(VI_NTSC, 120), testing::ExitedWithCode(0), "first 121 second 1");
  // Two seconds at 50 Hz are 100 retraces, so the first dots come at retrace 101.
  EXPECT_EXIT(FirstSwitchInAFreshProcess(VI_PAL, 100), testing::ExitedWithCode(0), "first 101 second 1");
  EXPECT_EXIT(ShortFirstTransition(), testing::ExitedWithCode(0), "drawn -1 after -1");
}

}  // namespace
