// The network screenshot server's screenshot layer (development program):
// answers the host's commands with the rendered frame or the video frame
// buffer, and takes high-quality series: the same frame drawn again and
// again with sub-pixel viewport offsets, the samples of each image averaged,
// corrected for gamma and contrast, and sent.
//
// The graphics layer's frame send calls ScreenshotService after drawing
// while "LB Screenshots" / "Screenshot Tool Support" is on, sets every
// viewport through ScreenshotSetViewport and repeats the frame while
// ScreenshotIsActive.
#pragma once

#include <cstdint>

// ---- constants ---------------------------------------------------------------------

// Images as the host expects them: 640 x 480.  The frame buffer has 448
// rows; rows 448 to 479 are sent as zero.
constexpr std::uint32_t SCREENSHOT_WIDTH = 640;
constexpr std::uint32_t SCREENSHOT_HEIGHT = 480;
constexpr std::uint32_t SCREENSHOT_FRAME_ROWS = 448;
constexpr std::uint32_t SCREENSHOT_EFB_BYTES = SCREENSHOT_WIDTH * SCREENSHOT_HEIGHT * 3;   // 921600
constexpr std::uint32_t SCREENSHOT_XFB_BYTES = SCREENSHOT_WIDTH * SCREENSHOT_HEIGHT * 2;   // 614400
constexpr std::uint32_t SCREENSHOT_SUM_BYTES = SCREENSHOT_WIDTH * SCREENSHOT_HEIGHT * 3 * 4;   // 3686400
constexpr const char* SCREENSHOT_TAKE_EFB = "TAKE_EFB";
constexpr const char* SCREENSHOT_TAKE_XFB = "TAKE_XFB";
constexpr const char* SCREENSHOT_TAKE_EFB_MULTI = "TAKE_EFB_MULTI";
constexpr std::uint32_t SCREENSHOT_MULTI_BYTES = 21;   // the name's 14 and 7 parameter bytes
constexpr std::uint8_t SCREENSHOT_POISSON_FLAG = 2;
constexpr std::uint32_t SCREENSHOT_POISSON_SEED = 137;
constexpr std::uint32_t SCREENSHOT_POISSON_MAX_REFUSALS = 100000;

typedef void* (*ScreenshotAllocFunc)(std::uint32_t size);
typedef void (*ScreenshotFreeFunc)(void* block);

// ---- the service --------------------------------------------------------------------------

// One step after a frame is drawn, with the back buffer and the heap's
// functions: takes a series' sample, then serves the connections.
void ScreenshotService(void* videoFrameBuffer, ScreenshotAllocFunc alloc, ScreenshotFreeFunc free);
// How many bytes the video frame buffer given to ScreenshotService holds;
// "TAKE_XFB" sends no more of it than that (zero bytes for the rest).
void ScreenshotSetVideoFrameBufferBytes(std::uint32_t bytes);
// Sets the viewport with the current image's and sample's offsets added.
void ScreenshotSetViewport(float left, float top, float width, float height, float nearZ, float farZ);
// Not 0 while a high-quality series is being taken.
int ScreenshotIsActive();
// Answers one command (the socket service's handler).
void SendScreenshot(const char* command, std::uint32_t length);
// Places up to 2N points on a Poisson-disc pattern from the fixed seed.
void GeneratePoissonDiscDistribution(std::uint32_t N);

// ---- state (read by tests) ------------------------------------------------------------------

extern std::uint32_t g_shotsToSend;
extern std::uint32_t g_curShot;
extern std::uint32_t g_samplesPerPixel;
extern std::uint32_t g_curSamplesPerPixel;
extern float* g_poissonDiscSamples;   // x, y pairs
extern std::uint32_t g_poissonNumSamples;
extern float g_pixelWidth;
extern float g_gammaCorrection;
extern std::int32_t g_contrastLow;
extern std::int32_t g_contrastHigh;

// The viewport offset (in pixels) ScreenshotSetViewport would add now.
void ScreenshotGetViewportOffset(float* dx, float* dy);
// Ends a series and forgets the server's state (tests).
void ScreenshotReset();
