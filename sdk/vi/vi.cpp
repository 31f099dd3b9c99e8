/*
 * Keeps the video interface's display settings and retrace count, and runs the presenter,
 * callbacks and hooks from them. Settings pass through three copies: the setters write the staged
 * one, VIFlush copies it to the flushed one, and the next retrace latches that as the active one.
 * Outside fixed-frame mode no timer drives this: retraces the clock has passed are run late,
 * inside VIFlush, VIWaitForRetrace or VIGetRetraceCount. The state is plain globals without locks,
 * so the calls belong on one thread.
 */
#include "sdk/vi/vi.h"

#include <ctime>
#include <cerrno>

#include "sdk/os/os.h"
#include "sdk/vi/vi_host.h"

namespace {

// What the next retrace will latch (after a flush), and what is on screen.
struct VIOutput {
  void* buffer = nullptr;
  bool black = true;          // the console's video starts blank
  std::uint32_t width = 640;
  std::uint32_t height = 480;
  VITVMode tvMode = VI_TVMODE_NTSC_INT;
};

bool s_Initialized = false;
VIOutput s_Staged;      // set by the calls, not yet flushed
VIOutput s_Flushed;     // flushed, latched at the next retrace
VIOutput s_Active;      // on screen
bool s_HaveFlush = false;

// These three are only stored and handed back; the retrace rate comes from the latched tvMode, not
// from s_TvFormat.
VITVFormat s_TvFormat = VI_NTSC;
std::uint32_t s_DTVStatus = 0;
bool s_Progressive = false;

std::uint32_t s_RetraceCount = 0;
// Wall-clock retraces are counted from a base time and count, re-based when
// the rate changes so the count never jumps.
std::uint64_t s_BaseNs = 0;
std::uint32_t s_BaseCount = 0;
std::uint32_t s_RateHz = VI_RETRACE_HZ_60;
bool s_InRetrace = false;

VIRetraceCallback s_PreCallback = nullptr;
VIRetraceCallback s_PostCallback = nullptr;
VIPresenter s_Presenter = nullptr;
VIBufferReader s_BufferReader = nullptr;
// Run in array order. Removing a hook leaves a null gap, which the next new hook fills.
VIRetraceCallback s_Hooks[VI_HOST_RETRACE_HOOKS] = {};

// Must read the same clock that VIWaitForRetrace sleeps on, since its deadlines are computed from
// s_BaseNs.
std::uint64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

// The bits above the scan mode are the format: VI_TVMODE_PAL_INT is 4, and 4 >> 2 is VI_PAL, so 50
// Hz; VI_TVMODE_EURGB60_INT is 20, giving 5 and 60 Hz.
std::uint32_t RateOf(VITVMode mode) {
  const std::uint32_t format = static_cast<std::uint32_t>(mode) >> 2;
  return (format == VI_PAL || format == VI_DEBUG_PAL) ? VI_RETRACE_HZ_50 : VI_RETRACE_HZ_60;
}

std::uint64_t TimeOfRetrace(std::uint32_t count) {
  return s_BaseNs + static_cast<std::uint64_t>(count - s_BaseCount) * 1000000000ull / s_RateHz;
}

void Rebase() {
  s_BaseNs = NowNs();
  s_BaseCount = s_RetraceCount;
}

// One retrace: the callbacks around the latch of the flushed settings.
void DoRetrace(bool present) {
  ++s_RetraceCount;
  // Callbacks may call VIFlush or VIGetRetraceCount, which enter CatchUp; this flag makes it
  // return at once instead of nesting retraces.
  s_InRetrace = true;
  if (s_PreCallback != nullptr) s_PreCallback(s_RetraceCount);
  // Latching after the pre-retrace callback lets a VIFlush made there take effect in this same
  // retrace; one made in the post-retrace callback waits for the next.
  if (s_HaveFlush) {
    const std::uint32_t oldRate = RateOf(s_Active.tvMode);
    s_Active = s_Flushed;
    s_HaveFlush = false;
    s_RateHz = RateOf(s_Active.tvMode);
    // Without a new base, 6000 retraces counted over 100 s at 60 Hz would be measured as 5000 at
    // 50 Hz, and the count would stand still for 20 s.
    if (s_RateHz != oldRate) {
      Rebase();
      if (OSIsFixedFrameMode()) OSSetFixedFrameMode(true, s_RateHz);
    }
  }
  if (present && s_Presenter != nullptr)
    s_Presenter(s_Active.black ? nullptr : s_Active.buffer, s_Active.width, s_Active.height);
  if (s_PostCallback != nullptr) s_PostCallback(s_RetraceCount);
  for (VIRetraceCallback hook : s_Hooks)
    if (hook != nullptr) hook(s_RetraceCount);
  s_InRetrace = false;
}

// Runs the retraces that wall-clock time has passed (none in fixed-frame
// mode); shows the picture once, after the last of them.
void CatchUp() {
  if (!s_Initialized || OSIsFixedFrameMode() || s_InRetrace) return;
  const std::uint64_t now = NowNs();
  if (now < TimeOfRetrace(s_RetraceCount + 1)) return;
  // With base count 100 at 60 Hz and 50 ms elapsed, due is 103: from a count of 100, retraces 101
  // and 102 run without presenting and 103 presents.
  const std::uint64_t due = s_BaseCount + (now - s_BaseNs) * s_RateHz / 1000000000ull;
  while (s_RetraceCount < due) DoRetrace(/*present=*/s_RetraceCount + 1 == due);
}

}  // namespace

// ---- start-up and configuration ---------------------------------------------------

void VIInit() {
  if (s_Initialized) return;
  s_Initialized = true;
  s_RateHz = RateOf(s_Active.tvMode);
  Rebase();
}

bool VIIsInitialized() { return s_Initialized; }

void VIConfigure(const ZKRenderModeObj* mode) {
  if (mode == nullptr) {
    OSReport("VIConfigure: refused a null render mode\n");
    return;
  }
  s_Staged.tvMode = mode->tvMode;
  // Rounds the row width up to a multiple of 16: 640 stays 640, 650 becomes 656.
  s_Staged.width = (mode->fbWidth + 15u) & ~15u;
  s_Staged.height = mode->xfbHeight;
}

VITVFormat VIGetTvFormat() { return s_TvFormat; }
void VISetTvFormat(VITVFormat format) { s_TvFormat = format; }
std::uint32_t VIGetDTVStatus() { return s_DTVStatus; }
void VISetDTVStatus(std::uint32_t status) { s_DTVStatus = status; }
void VISetProgressiveMode(bool progressive) { s_Progressive = progressive; }
bool VIGetProgressiveMode() { return s_Progressive; }

VIScanMode VIGetScanMode() {
  // A flushed mode counts even before its retrace; one that is only configured does not.
  const VITVMode mode = s_HaveFlush ? s_Flushed.tvMode : s_Active.tvMode;
  return static_cast<VIScanMode>(static_cast<std::uint32_t>(mode) & 3u);
}

std::uint32_t VIGetRetraceRate() { return s_RateHz; }

// ---- display buffers and blanking -----------------------------------------------------

void VISetNextFrameBuffer(void* buffer) { s_Staged.buffer = buffer; }
void* VIGetCurrentFrameBuffer() { return s_Active.buffer; }
void* VIGetNextFrameBuffer() { return s_HaveFlush ? s_Flushed.buffer : s_Staged.buffer; }
void VISetBlack(bool black) { s_Staged.black = black; }
bool VIIsBlack() { return s_Active.black; }

void VIFlush() {
  // Retraces already due must run first, or they would latch settings flushed after their time.
  CatchUp();
  s_Flushed = s_Staged;
  s_HaveFlush = true;
}

// ---- retraces -------------------------------------------------------------------------

void VIWaitForRetrace() {
  if (!s_Initialized) VIInit();
  if (OSIsFixedFrameMode()) {
    OSAdvanceFixedFrame();
    DoRetrace(/*present=*/true);
    return;
  }
  CatchUp();
  const std::uint64_t target = TimeOfRetrace(s_RetraceCount + 1);
  timespec ts;
  ts.tv_sec = static_cast<time_t>(target / 1000000000ull);
  ts.tv_nsec = static_cast<long>(target % 1000000000ull);
  // The deadline is absolute, so resuming after a signal does not lengthen the wait.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
  // At 60 Hz the first target is 16666666 ns after the base, and 16666666 * 60 / 1000000000
  // truncates to 0, so waking exactly on time can leave CatchUp with nothing to run.
  const std::uint32_t before = s_RetraceCount;
  CatchUp();
  // The clock may round below the target by a nanosecond; the wait promises one.
  if (s_RetraceCount == before) DoRetrace(/*present=*/true);
}

std::uint32_t VIGetRetraceCount() {
  CatchUp();
  return s_RetraceCount;
}

VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback callback) {
  VIRetraceCallback previous = s_PreCallback;
  s_PreCallback = callback;
  return previous;
}

VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback) {
  VIRetraceCallback previous = s_PostCallback;
  s_PostCallback = callback;
  return previous;
}

// ---- colour conversion and reading -----------------------------------------------------

namespace {
int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
}  // namespace

// Coefficients are scaled by 256 and the 128 rounds before the shift. White (255, 255, 255) gives
// (56100 + 128) >> 8 = 219, plus 16 is 235, with both colour differences at 128.
void VIHostRGBToYCbCr(int r, int g, int b, int out[3]) {
  out[0] = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
  out[1] = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
  out[2] = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
}

void VIHostYCbCrToRGB(int y, int cb, int cr, std::uint8_t out[3]) {
  const int c = y - 16, d = cb - 128, e = cr - 128;
  // Clamping comes before the narrowing cast: luminance 0 with neutral colour gives -19, which
  // would otherwise wrap to 237.
  out[0] = static_cast<std::uint8_t>(Clamp255((298 * c + 409 * e + 128) >> 8));
  out[1] = static_cast<std::uint8_t>(Clamp255((298 * c - 100 * d - 208 * e + 128) >> 8));
  out[2] = static_cast<std::uint8_t>(Clamp255((298 * c + 516 * d + 128) >> 8));
}

VIPresenter VIHostSetPresenter(VIPresenter presenter) {
  VIPresenter previous = s_Presenter;
  s_Presenter = presenter;
  return previous;
}

VIBufferReader VIHostSetBufferReader(VIBufferReader reader) {
  VIBufferReader previous = s_BufferReader;
  s_BufferReader = reader;
  return previous;
}

VIColour VIReadDisplayPixel(const void* buffer, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  // Two pixels share a word, so the width must be even. For width 640, pixel (5, 2) is in word
  // (1280 + 4) / 2 = 642, and odd x takes the second luminance.
  const std::uint32_t* word =
      static_cast<const std::uint32_t*>(buffer) + (static_cast<std::size_t>(y) * width + (x & ~1u)) / 2u;
  // Must precede the load, so that bytes the reader writes back are the ones read.
  if (s_BufferReader != nullptr) s_BufferReader(word, sizeof(*word));
  const std::uint32_t pair = *word;
  std::uint8_t rgb[3];
  VIHostYCbCrToRGB(static_cast<int>((x & 1u) ? (pair >> 8) & 0xFFu : pair >> 24), static_cast<int>((pair >> 16) & 0xFFu),
                   static_cast<int>(pair & 0xFFu), rgb);
  return VIColour{rgb[0], rgb[1], rgb[2]};
}

// ---- hooks of the other sdk libraries -----------------------------------------------------

bool VIHostAddRetraceHook(VIRetraceCallback hook) {
  if (hook == nullptr) return false;
  // The whole array is searched before a gap is filled; otherwise a hook sitting behind a gap
  // could be added twice.
  for (VIRetraceCallback h : s_Hooks)
    if (h == hook) return true;
  for (VIRetraceCallback& h : s_Hooks) {
    if (h == nullptr) {
      h = hook;
      return true;
    }
  }
  OSReport("VIHostAddRetraceHook: refused a hook: all %d places are taken\n", VI_HOST_RETRACE_HOOKS);
  return false;
}

void VIHostRemoveRetraceHook(VIRetraceCallback hook) {
  for (VIRetraceCallback& h : s_Hooks)
    if (h == hook) h = nullptr;
}
