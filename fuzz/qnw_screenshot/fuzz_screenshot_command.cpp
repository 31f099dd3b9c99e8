// Fuzz target: the screenshot server's command parser over one received
// command (at most 256 bytes, as a read delivers it).  No host is connected
// and no frame is drawn: a capture has nowhere to go, a series is set up and
// its offsets are read for every image and sample.  Series of more than
// 8 x 8 images or samples are cut to keep one input short.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/lunabox/src/qnw_screenshot/qnw_com.h"
#include "engine/lunabox/src/qnw_screenshot/screenshot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char command[QNW_REQUEST_BYTES + 1] = {};
  const std::size_t length = size < QNW_REQUEST_BYTES ? size : QNW_REQUEST_BYTES;
  std::memcpy(command, data, length);
  if (length > 15 && std::memcmp(command, SCREENSHOT_TAKE_EFB_MULTI, 14) == 0) {
    if (static_cast<std::int8_t>(command[14]) > 8) command[14] = 8;
    if (static_cast<std::int8_t>(command[15]) > 8) command[15] = 8;
  }
  SendScreenshot(command, static_cast<std::uint32_t>(length));
  if (ScreenshotIsActive()) {
    if (g_shotsToSend == 0 || g_samplesPerPixel == 0) std::abort();
    if (!(g_gammaCorrection > 0.0f) || g_contrastHigh == g_contrastLow) std::abort();
    if (g_poissonNumSamples > 0 && g_poissonNumSamples != g_samplesPerPixel) std::abort();
    for (g_curShot = 0; g_curShot < g_shotsToSend; ++g_curShot)
      for (g_curSamplesPerPixel = 0; g_curSamplesPerPixel < g_samplesPerPixel; ++g_curSamplesPerPixel) {
        float dx = 0.0f, dy = 0.0f;
        ScreenshotGetViewportOffset(&dx, &dy);
        if (!std::isfinite(dx) || !std::isfinite(dy) || dx < -64.0f || dx > 64.0f || dy < -64.0f || dy > 64.0f)
          std::abort();
      }
  }
  ScreenshotReset();
  return 0;
}
