// The screenshot layer: single captures, high-quality series and their
// sub-pixel offsets, over the socket service.
#include "engine/lunabox/src/qnw_screenshot/screenshot.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/lunabox/src/qnw_screenshot/qnw_com.h"
#include "sdk/os/os.h"
#include "sdk/zk/zk.h"

// Answers host commands with the rendered frame, the video buffer, or a series of images averaged
// from many frames. ScreenshotService drives it: it first adds the current frame to a running
// series, then lets the socket service pass commands to SendScreenshot. StartSeries only sets
// counters; ScreenshotSetViewport turns them into a sub-pixel shift for drawing, and TakeSample
// sums frames until an image is complete, then averages and sends it. A series runs while
// g_curShot is below g_shotsToSend.
std::uint32_t g_shotsToSend = 0;
std::uint32_t g_curShot = 0;
std::uint32_t g_samplesPerPixel = 1;
std::uint32_t g_curSamplesPerPixel = 0;
float* g_poissonDiscSamples = nullptr;
std::uint32_t g_poissonNumSamples = 0;
float g_pixelWidth = 1.0f;
float g_gammaCorrection = 1.0f;
std::int32_t g_contrastLow = 0;
std::int32_t g_contrastHigh = 255;

namespace {

bool g_initialized = false;
void* g_bufferXFB = nullptr;
std::uint32_t g_bufferXFBBytes = 0;
ScreenshotAllocFunc screenshot_alloc = nullptr;
ScreenshotFreeFunc screenshot_free = nullptr;
std::uint32_t* g_shotData = nullptr;
// The connection that asked for the series in progress.
std::uint32_t g_seriesConnection = 0;
std::vector<float> s_PoissonPoints;

// The Poisson pattern's generator: eleven words, a lagged sum rotated.
constexpr int kRandWords = 11;
std::uint32_t m_randBuffer[kRandWords] = {};
int m_p1 = 0;
int m_p2 = 0;

// Rotates the sum left by 13 bits and stores it over the first word. Both positions step down and
// wrap from 0 to 10, keeping their distance.
std::uint32_t RandStep() {
  const std::uint32_t sum = m_randBuffer[m_p1] + m_randBuffer[m_p2];
  const std::uint32_t word = (sum << 13) | (sum >> 19);
  m_randBuffer[m_p1] = word;
  m_p1 = m_p1 == 0 ? kRandWords - 1 : m_p1 - 1;
  m_p2 = m_p2 == 0 ? kRandWords - 1 : m_p2 - 1;
  return word;
}

// Fills the ring by xorshift, which needs a seed other than 0. The seed is constant, so a given N
// gives the same pattern each time.
void SeedRand() {
  std::uint32_t x = SCREENSHOT_POISSON_SEED;
  for (std::uint32_t& word : m_randBuffer) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    word = x;
  }
  m_p1 = 0;
  m_p2 = 7;
  for (int i = 0; i < 7; ++i) RandStep();
}

// (|value| mod 1000) / 1000 of the next value taken as signed.
float RandUnit() {
  // Widened to 64 bits because negating the lowest 32-bit value would overflow.
  const std::int64_t value = static_cast<std::int32_t>(RandStep());
  return static_cast<float>((value < 0 ? -value : value) % 1000) / 1000.0f;
}

// The rendered frame as red, green, blue bytes, 640 x 480 (rows past the
// frame buffer's 448 are zero).
void ReadFrame(std::uint8_t* rgb) {
  std::memset(rgb, 0, SCREENSHOT_EFB_BYTES);
  std::uint8_t row[SCREENSHOT_WIDTH * 4];
  for (std::uint32_t y = 0; y < SCREENSHOT_FRAME_ROWS; ++y) {
    ZKReadPixels(0, static_cast<std::uint16_t>(y), SCREENSHOT_WIDTH, 1, row);
    std::uint8_t* out = rgb + y * SCREENSHOT_WIDTH * 3;
    for (std::uint32_t x = 0; x < SCREENSHOT_WIDTH; ++x) {
      out[x * 3 + 0] = row[x * 4 + 0];
      out[x * 3 + 1] = row[x * 4 + 1];
      out[x * 3 + 2] = row[x * 4 + 2];
    }
  }
}

void AddSample(std::uint32_t* sums) {
  std::uint8_t row[SCREENSHOT_WIDTH * 4];
  for (std::uint32_t y = 0; y < SCREENSHOT_FRAME_ROWS; ++y) {
    ZKReadPixels(0, static_cast<std::uint16_t>(y), SCREENSHOT_WIDTH, 1, row);
    std::uint32_t* out = sums + y * SCREENSHOT_WIDTH * 3;
    for (std::uint32_t x = 0; x < SCREENSHOT_WIDTH; ++x) {
      out[x * 3 + 0] += row[x * 4 + 0];
      out[x * 3 + 1] += row[x * 4 + 1];
      out[x * 3 + 2] += row[x * 4 + 2];
    }
  }
}

bool NoCorrection() { return g_gammaCorrection == 1.0f && g_contrastLow == 0 && g_contrastHigh == 255; }

// Turns the sums into bytes in place at the buffer's start.
void Average(std::uint32_t* sums, std::uint32_t samples) {
  // Byte i lies in word i / 4, which has been read by then, so going upward never overwrites a sum
  // still needed.
  std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(sums);
  const std::uint32_t count = SCREENSHOT_WIDTH * SCREENSHOT_HEIGHT * 3;
  if (NoCorrection()) {
    for (std::uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>((sums[i] + samples / 2) / samples);
    return;
  }
  const float range = static_cast<float>(g_contrastHigh - g_contrastLow);
  for (std::uint32_t i = 0; i < count; ++i) {
    const float average = static_cast<float>(sums[i]) / static_cast<float>(samples);
    // Applies gamma, then stretches low to high over 0 to 255; the 0.5 makes the cast round. With
    // gamma 1, low 55 and high 255, an average of 155 gives 0.5 + 100 * 255 / 200 = 128.
    // StartSeries refuses a range of 0, which would divide by zero here.
    const float value =
        0.5f + (255.0f * std::pow(average / 255.0f, g_gammaCorrection) - static_cast<float>(g_contrastLow)) * 255.0f / range;
    bytes[i] = value <= 0.0f ? 0 : value >= 255.0f ? 255 : static_cast<std::uint8_t>(value);
  }
}

void EndSeries() {
  g_curShot = 0;
  g_shotsToSend = 0;
  g_curSamplesPerPixel = 0;
  g_samplesPerPixel = 1;
  g_seriesConnection = 0;
}

void FreeShotData() {
  if (g_shotData != nullptr && screenshot_free != nullptr) screenshot_free(g_shotData);
  g_shotData = nullptr;
}

// Adds one frame to the current image. The sums live from an image's first sample until it is
// sent; a series restarted in mid-image leaves old ones behind, which the next first sample
// releases.
void TakeSample() {
  if (g_curSamplesPerPixel == 0) {
    FreeShotData();
    g_shotData = screenshot_alloc != nullptr ? static_cast<std::uint32_t*>(screenshot_alloc(SCREENSHOT_SUM_BYTES)) : nullptr;
    if (g_shotData == nullptr) {
      OSReport("Screenshot series: no memory for the image; the series ends\n");
      EndSeries();
      return;
    }
    std::memset(g_shotData, 0, SCREENSHOT_SUM_BYTES);
  }
  AddSample(g_shotData);
  ++g_curSamplesPerPixel;
  if (g_curSamplesPerPixel >= g_samplesPerPixel) {
    Average(g_shotData, g_curSamplesPerPixel);
    const bool sent = QNWSendDataTo(g_seriesConnection, g_shotData, SCREENSHOT_EFB_BYTES);
    FreeShotData();
    g_curSamplesPerPixel = 0;
    ++g_curShot;
    if (!sent) {
      OSReport("Screenshot series: the host that asked for it is gone; the series ends\n");
      EndSeries();
      return;
    }
  }
  if (g_curShot >= g_shotsToSend) EndSeries();
}

bool Matches(const char* command, std::uint32_t textLength, const char* name) {
  return textLength == std::strlen(name) && std::memcmp(command, name, textLength) == 0;
}

// Reads binary parameters, so p must hold at least 21 bytes. A refused command leaves a running
// series alone; an accepted one replaces it. On the regular grid, n 2 and s 3 give 4 images of 9
// samples, 36 frames in all.
void StartSeries(const std::uint8_t* p) {
  // Taken as signed bytes, so values of 128 and up turn negative and are refused; the largest
  // square is 127 * 127 = 16129.
  const std::int32_t n = static_cast<std::int8_t>(p[14]);
  const std::int32_t s = static_cast<std::int8_t>(p[15]);
  const std::uint8_t gamma = p[18];
  const std::uint8_t range = p[20];
  if (n < 1 || s < 1 || gamma == 0 || range == 0) {
    OSReport("Screenshot series refused: n %d, s %d, gamma %u, contrast range %u (each must be above 0)\n", n, s,
             static_cast<unsigned>(gamma), static_cast<unsigned>(range));
    return;
  }
  g_shotsToSend = static_cast<std::uint32_t>(n * n);
  g_samplesPerPixel = static_cast<std::uint32_t>(s * s);
  g_pixelWidth = static_cast<float>(p[17]) / 10.0f;
  // A gamma byte of 220 means 2.2 and gives the exponent 0.455; 100 gives exactly 1, the value
  // NoCorrection tests for.
  g_gammaCorrection = 1.0f / (static_cast<float>(gamma) / 100.0f);
  g_contrastHigh = p[19];
  g_contrastLow = static_cast<std::int32_t>(p[19]) - static_cast<std::int32_t>(range);
  g_curShot = 0;
  g_curSamplesPerPixel = 0;
  // Noted now, because commands from other hosts during the series change the current connection.
  g_seriesConnection = QNWCurrentConnection();
  // Has to come after g_samplesPerPixel is set, since the generator replaces it with the number of
  // points it placed.
  if (p[16] == SCREENSHOT_POISSON_FLAG) GeneratePoissonDiscDistribution(g_samplesPerPixel);
  else g_poissonNumSamples = 0;
}

}  // namespace

// Keeps a random candidate if it lies at least d from the points already placed. For N = 4, d is 1
// / 2.6, about 0.385, and candidates stay between 0.192 and 0.808. It stops at 2 * N points or
// after too many refusals in a row, so the count may fall on either side of N.
void GeneratePoissonDiscDistribution(std::uint32_t N) {
  if (N <= 1) {
    g_poissonNumSamples = 0;
    return;
  }
  const float d = 1.0f / (1.3f * std::sqrt(static_cast<float>(N)));
  const float margin = d / 2.0f;
  SeedRand();
  // Room for 2 * N points of two floats. This may move the storage, so the public pointer is taken
  // again afterwards.
  s_PoissonPoints.assign(static_cast<std::size_t>(N) * 4, 0.0f);
  g_poissonDiscSamples = s_PoissonPoints.data();
  std::uint32_t placed = 1;   // point 0 is (0, 0)
  std::uint32_t refusals = 0;
  while (placed < 2 * N && refusals < SCREENSHOT_POISSON_MAX_REFUSALS) {
    float x;
    do x = RandUnit();
    while (x < margin || x > 1.0f - margin);
    float y;
    do y = RandUnit();
    while (y < margin || y > 1.0f - margin);
    bool clear = true;
    for (std::uint32_t i = 0; i < placed && clear; ++i) {
      const float ex = x - s_PoissonPoints[i * 2];
      const float ey = y - s_PoissonPoints[i * 2 + 1];
      clear = ex * ex + ey * ey >= d * d;
    }
    if (!clear) {
      ++refusals;
      continue;
    }
    s_PoissonPoints[placed * 2] = x;
    s_PoissonPoints[placed * 2 + 1] = y;
    ++placed;
    refusals = 0;
  }
  g_samplesPerPixel = placed;
  g_poissonNumSamples = placed;
}

// The single captures must match the whole text. The series command is compared as a prefix over
// the received length, because its parameters are raw bytes that may include zeros.
void SendScreenshot(const char* command, std::uint32_t length) {
  const std::uint32_t textLength = static_cast<std::uint32_t>(strnlen(command, length));
  if (Matches(command, textLength, SCREENSHOT_TAKE_EFB)) {
    std::uint8_t* rgb =
        screenshot_alloc != nullptr ? static_cast<std::uint8_t*>(screenshot_alloc(SCREENSHOT_EFB_BYTES)) : nullptr;
    if (rgb == nullptr) {
      OSReport("TAKE_EFB: no memory for the image\n");
      return;
    }
    ReadFrame(rgb);
    QNWSendData(rgb, SCREENSHOT_EFB_BYTES);
    screenshot_free(rgb);
  } else if (Matches(command, textLength, SCREENSHOT_TAKE_XFB)) {
    // The buffer as it lies in memory, as far as it reaches.
    std::vector<std::uint8_t> image(SCREENSHOT_XFB_BYTES, 0);
    const std::uint32_t held = g_bufferXFBBytes < SCREENSHOT_XFB_BYTES ? g_bufferXFBBytes : SCREENSHOT_XFB_BYTES;
    if (g_bufferXFB != nullptr && held > 0) std::memcpy(image.data(), g_bufferXFB, held);
    QNWSendData(image.data(), SCREENSHOT_XFB_BYTES);
  } else if (length >= std::strlen(SCREENSHOT_TAKE_EFB_MULTI) &&
             std::memcmp(command, SCREENSHOT_TAKE_EFB_MULTI, std::strlen(SCREENSHOT_TAKE_EFB_MULTI)) == 0) {
    // The parameters stand after the name; bytes not received read as 0.
    std::uint8_t p[SCREENSHOT_MULTI_BYTES] = {};
    std::memcpy(p, command, length < SCREENSHOT_MULTI_BYTES ? length : SCREENSHOT_MULTI_BYTES);
    StartSeries(p);
  } else {
    OSReport("Unrecognized screenshot command.\n");
  }
}

void ScreenshotService(void* videoFrameBuffer, ScreenshotAllocFunc alloc, ScreenshotFreeFunc free) {
  // Runs before the socket step, so a series started in this call takes its first sample next
  // time, once a frame can have been drawn with its offset.
  if (g_curShot < g_shotsToSend) TakeSample();
  if (!g_initialized) {
    QNWInit();
    // The buffer and the two functions are kept from this first call; another buffer is taken up
    // only after ScreenshotReset.
    g_bufferXFB = videoFrameBuffer;
    screenshot_alloc = alloc;
    screenshot_free = free;
    g_initialized = true;
    return;
  }
  QNWService(SendScreenshot, alloc, free);
}

void ScreenshotSetVideoFrameBufferBytes(std::uint32_t bytes) { g_bufferXFBBytes = bytes; }

int ScreenshotIsActive() { return g_curShot < g_shotsToSend ? 1 : 0; }

// Shots step by 1 / m of a pixel, and samples divide that step further. With 4 shots and 4 samples
// on the grid, shot 3 and sample 1 give x = 1/2 + 1/4 = 0.75 and y = -1/2.
void ScreenshotGetViewportOffset(float* dx, float* dy) {
  float x = 0.0f;
  float y = 0.0f;
  std::uint32_t m = static_cast<std::uint32_t>(std::sqrt(static_cast<float>(g_shotsToSend)));
  if (g_shotsToSend > 1) {
    const std::uint32_t row = g_curShot / m;
    const std::uint32_t column = g_curShot % m;
    x = static_cast<float>(column) / static_cast<float>(m);
    y = -static_cast<float>(row) / static_cast<float>(m);
  }
  if (g_samplesPerPixel > 1) {
    if (m == 0) m = 1;   // a pattern set outside a series
    float sx = 0.0f;
    float sy = 0.0f;
    if (g_poissonNumSamples > 0) {
      const std::uint32_t index = g_curSamplesPerPixel < g_poissonNumSamples ? g_curSamplesPerPixel : 0;
      const float px = g_poissonDiscSamples[index * 2];
      const float py = g_poissonDiscSamples[index * 2 + 1];
      const float w = g_pixelWidth;
      if (w >= 1.0f) {
        sx = w * px - (w - 1.0f) / 2.0f;
        sy = -w * py - (w - 1.0f) / 2.0f;
      } else {
        sx = w * px;
        sy = -w * py;
      }
    } else {
      const std::uint32_t k = static_cast<std::uint32_t>(std::sqrt(static_cast<float>(g_samplesPerPixel)));
      sx = static_cast<float>(g_curSamplesPerPixel % k) / static_cast<float>(k);
      sy = -static_cast<float>(g_curSamplesPerPixel / k) / static_cast<float>(k);
    }
    x += sx / static_cast<float>(m);
    y += sy / static_cast<float>(m);
  }
  *dx = x;
  *dy = y;
}

void ScreenshotSetViewport(float left, float top, float width, float height, float nearZ, float farZ) {
  float dx = 0.0f;
  float dy = 0.0f;
  ScreenshotGetViewportOffset(&dx, &dy);
  ZKSetViewport(left + dx, top + dy, width, height, nearZ, farZ);
}

// The sums are released first, while screenshot_free is still the function that goes with them;
// clearing g_initialized lets the next ScreenshotService store new ones.
void ScreenshotReset() {
  FreeShotData();
  EndSeries();
  g_poissonNumSamples = 0;
  g_pixelWidth = 1.0f;
  g_gammaCorrection = 1.0f;
  g_contrastLow = 0;
  g_contrastHigh = 255;
  QNWShutdown();
  g_initialized = false;
  g_bufferXFB = nullptr;
  g_bufferXFBBytes = 0;
}
