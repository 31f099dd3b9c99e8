// sdk/vi: the console's video interface (configuration, display buffers,
// blanking, retrace count, waits and callbacks, television format and
// progressive-scan state) over SDL2 and OpenGL.
//
// A retrace happens once per video frame.  In fixed-frame mode (sdk/os) every
// VIWaitForRetrace is exactly one retrace and advances the tick counter by one
// frame without sleeping; otherwise retraces follow the wall clock at 60 Hz
// (50 Hz for PAL) and VIWaitForRetrace sleeps until the next one.  Retrace
// callbacks run on the main thread, inside the VI call that notices the
// retrace, never from another thread.
//
// Display buffers are in the console's external frame-buffer format: each
// pixel pair is one 32-bit word in host order, Y0 << 24 | Cb << 16 | Y1 << 8 |
// Cr (luminance 16 to 235, colour difference 16 to 240 around 128; the word
// 0x10801080 is black), rows of fbWidth pixels, so code that fills or draws
// the buffers word by word writes the console's values unchanged.
#pragma once

#include <cstdint>

// ---- constants ------------------------------------------------------------------

// Television formats (VIGetTvFormat).
enum VITVFormat : std::uint32_t {
  VI_NTSC      = 0,
  VI_PAL       = 1,
  VI_MPAL      = 2,
  VI_DEBUG     = 3,
  VI_DEBUG_PAL = 4,
  VI_EURGB60   = 5,
};

// Scan modes; a television mode is (format << 2) | scan mode, so its low bit
// marks the double-strike (non-interlaced) modes.
enum VIScanMode : std::uint32_t {
  VI_INTERLACE    = 0,
  VI_NON_INTERLACE = 1,
  VI_PROGRESSIVE  = 2,
};

enum VITVMode : std::uint32_t {
  VI_TVMODE_NTSC_INT     = (VI_NTSC << 2) | VI_INTERLACE,
  VI_TVMODE_NTSC_DS      = (VI_NTSC << 2) | VI_NON_INTERLACE,
  VI_TVMODE_NTSC_PROG    = (VI_NTSC << 2) | VI_PROGRESSIVE,
  VI_TVMODE_PAL_INT      = (VI_PAL << 2) | VI_INTERLACE,
  VI_TVMODE_PAL_DS       = (VI_PAL << 2) | VI_NON_INTERLACE,
  VI_TVMODE_MPAL_INT     = (VI_MPAL << 2) | VI_INTERLACE,
  VI_TVMODE_MPAL_DS      = (VI_MPAL << 2) | VI_NON_INTERLACE,
  VI_TVMODE_EURGB60_INT  = (VI_EURGB60 << 2) | VI_INTERLACE,
  VI_TVMODE_EURGB60_DS   = (VI_EURGB60 << 2) | VI_NON_INTERLACE,
};

// How the external frame buffer holds the fields.
enum VIXFBMode : std::uint32_t {
  VI_XFBMODE_SF = 0,   // single field
  VI_XFBMODE_DF = 1,   // double field
};

constexpr std::uint32_t VI_RETRACE_HZ_60 = 60;
constexpr std::uint32_t VI_RETRACE_HZ_50 = 50;

// Black in the display-buffer format: two pixels of Y 16, Cb 128, Cr 128.
constexpr std::uint32_t VI_BLACK_WORD = 0x10801080u;

// ---- structs -----------------------------------------------------------------------

// The render-mode record shared by the video and graphics interfaces.
struct ZKRenderModeObj {
  VITVMode      tvMode;
  std::uint16_t fbWidth;          // frame-buffer width in pixels
  std::uint16_t efbHeight;        // embedded frame-buffer lines used
  std::uint16_t xfbHeight;        // external (display) buffer lines
  std::uint16_t viXOrigin;
  std::uint16_t viYOrigin;
  std::uint16_t viWidth;
  std::uint16_t viHeight;
  VIXFBMode     xfbMode;
  std::uint8_t  fieldRendering;
  std::uint8_t  antiAliasing;
  std::uint8_t  samplePattern[12][2];
  std::uint8_t  verticalFilter[7];
};

// A retrace callback receives the retrace count after the retrace.
typedef void (*VIRetraceCallback)(std::uint32_t retraceCount);

// ---- start-up and configuration ------------------------------------------------

// Called once by the engine's start-up; cheap (opens no window).  Later calls
// do nothing.
void VIInit();
bool VIIsInitialized();

// Takes the render mode's television mode (retrace rate), display-buffer size
// and picture size.  Effective at the next VIFlush.
void VIConfigure(const ZKRenderModeObj* mode);

// The television format of the console: NTSC unless the host set another with
// VISetTvFormat (the program's command line, tests).
VITVFormat VIGetTvFormat();
void VISetTvFormat(VITVFormat format);

// Non-zero when a cable able to carry progressive scan is attached.  The host
// decides (VISetDTVStatus); 0 unless set.
std::uint32_t VIGetDTVStatus();
void VISetDTVStatus(std::uint32_t status);

// The console's progressive-scan preference (kept across resets on the
// console; for the run here).  Start-up sets it from the mode it chose.
void VISetProgressiveMode(bool progressive);
bool VIGetProgressiveMode();

// The scan mode of the configured television mode.
VIScanMode VIGetScanMode();

// Retraces per second of the configured mode: 50 for PAL, else 60.
std::uint32_t VIGetRetraceRate();

// ---- display buffers and blanking ------------------------------------------------

// The buffer to show from the retrace after the next VIFlush.
void VISetNextFrameBuffer(void* buffer);
// The buffer on screen now (null before the first flush took effect), and the
// one that the next flushed retrace will show.
void* VIGetCurrentFrameBuffer();
void* VIGetNextFrameBuffer();

// Blanks (true) or un-blanks the output from the retrace after the next flush.
void VISetBlack(bool black);
bool VIIsBlack();

// Commits the settings above; they take effect at the next retrace.
void VIFlush();

// ---- retraces ----------------------------------------------------------------------

// Blocks until the next retrace (see the file comment for fixed-frame mode).
void VIWaitForRetrace();
// Retraces since VIInit; notices retraces that wall-clock time has passed.
std::uint32_t VIGetRetraceCount();
// Install a callback run just before (pre) or just after (post) each retrace
// takes effect; return the previous one.  Null removes it.
VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback callback);
VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback);

// ---- reading display buffers ------------------------------------------------------

struct VIColour {
  std::uint8_t r, g, b;
};

// The colour of pixel (x, y) of a display buffer whose rows are `width`
// pixels wide, converted from luminance and colour difference.
VIColour VIReadDisplayPixel(const void* buffer, std::uint32_t width, std::uint32_t x, std::uint32_t y);
