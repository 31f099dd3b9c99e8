// The network screenshot server: single captures, series with their
// offsets and averaging, and the connections' slots, driven by a test host
// over loopback on a free port.
#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/global/src/gl/glframe.h"
#include "engine/lunabox/src/glplat/glxdemo.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "engine/lunabox/src/qnw_screenshot/qnw_com.h"
#include "engine/lunabox/src/qnw_screenshot/screenshot.h"
#include "sdk/zk/zk.h"
#include "tests/support/headless_frame.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void* TestAlloc(std::uint32_t size) { return std::malloc(size); }
void TestFree(void* block) { std::free(block); }

std::uint8_t s_Xfb[4096];

// One call is one step of the server. The cases count these calls: one takes a command, a later
// one captures a sample, so an added or dropped call shifts what is captured.
void Service() { ScreenshotService(s_Xfb, TestAlloc, TestFree); }

// The server listening on a free port, its first call made.
void StartServer() {
  ScreenshotReset();
  // Port 0 lets the system pick a free port. The server stores the chosen number back in g_port,
  // where Connect finds it.
  g_port = 0;
  Service();   // initialises
  Service();   // listens
  // A failed ASSERT leaves only this function. SetUp calls it last, and googletest skips the test
  // body after a fatal failure in SetUp.
  ASSERT_GE(g_listening, 0);
  ASSERT_NE(g_port, 0);
}

// The kernel finishes a loopback connect from the listen queue, so connect returns before the
// server has accepted and one thread can play both ends. The caller owns the returned socket and
// closes it.
int Connect() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(g_port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  Service();   // accepted
  return s;
}

void Command(int s, const void* text, std::size_t length) {
  // MSG_NOSIGNAL turns a send on a closed connection into a failed check instead of a SIGPIPE that
  // ends the program. The sleep gives the bytes time to arrive before the next Service call.
  ASSERT_EQ(send(s, text, length, MSG_NOSIGNAL), static_cast<ssize_t>(length));
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
}
// The size goes along, so zero bytes inside the text are sent too; the parameters from Multi
// contain them.
void Command(int s, const std::string& text) { Command(s, text.data(), text.size()); }

// What arrives within a short wait, serving between reads.
Bytes Collect(int s, std::size_t want, int services = 1, int waitMs = 5000) {
  // All the service calls are made before the first read. Cases that have already stepped the
  // server to the end of a series pass 0, so that nothing further is captured here.
  Bytes got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (int i = 0; i < services; ++i) Service();
  while (got.size() < want && std::chrono::steady_clock::now() < end) {
    std::uint8_t buffer[65536];
    const ssize_t n = recv(s, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (n > 0) got.insert(got.end(), buffer, buffer + n);
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Nothing more comes after it.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Each surplus read adds one 0xEE whatever its length, so 20 extra bytes, read as 16 and 4, make
  // the result two bytes too long. The callers' size or content checks then fail.
  std::uint8_t extra[16];
  while (recv(s, extra, sizeof(extra), MSG_DONTWAIT) > 0) got.push_back(0xEE);
  return got;
}

// True when nothing arrives within a short wait, serving between reads.
bool Nothing(int s, int services = 1) { return Collect(s, 1, services, 50).empty(); }

// recv answers 0 once the peer has closed in order and -1 while the connection is open and idle.
// Pending data is read and dropped on the way. No Service call is made here, so the server must
// already have done its closing.
bool Closed(int s, int waitMs = 500) {
  std::uint8_t byte;
  for (int i = 0; i < waitMs; ++i) {
    const ssize_t n = recv(s, &byte, 1, MSG_DONTWAIT);
    if (n == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Fills the frame buffer with a pattern and says what "TAKE_EFB" should send.
Bytes PaintFrame(std::uint32_t seed) {
  // Whatever is not painted is expected to be zero: the rows from 448 on, and the columns between
  // every seventh one. The frame buffer must therefore be black before painting.
  Bytes expected(SCREENSHOT_EFB_BYTES, 0);
  for (std::uint32_t y = 0; y < SCREENSHOT_FRAME_ROWS; ++y)
    for (std::uint32_t x = 0; x < SCREENSHOT_WIDTH; x += 7) {
      // The casts keep the low eight bits: with seed 3, x = 259 and y = 0 give r = 262 - 256 = 6,
      // g = 0 and b = 3. Each channel follows its own rule, so swapped channels or shifted rows
      // show up.
      const std::uint8_t r = static_cast<std::uint8_t>(x + seed), g = static_cast<std::uint8_t>(y), b = static_cast<std::uint8_t>(x ^ y);
      ZKPokeARGB(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), 0xFF000000u | (r << 16) | (g << 8) | b);
      std::uint8_t* p = &expected[(y * SCREENSHOT_WIDTH + x) * 3];
      p[0] = r;
      p[1] = g;
      p[2] = b;
    }
  return expected;
}

// The multiplication copies the value into all three colour bytes: 200, or 0xC8, becomes 0xC8C8C8.
void FillFrame(std::uint8_t value) {
  for (std::uint32_t y = 0; y < SCREENSHOT_FRAME_ROWS; ++y)
    for (std::uint32_t x = 0; x < SCREENSHOT_WIDTH; ++x)
      ZKPokeARGB(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), 0xFF000000u | (value * 0x010101u));
}

// Builds the command name followed by seven raw bytes in a fixed order. The counts n and s are
// signed so that a case can send a negative one: -2 goes out as 0xFE. The width is in tenths, so
// 10 means 1, and the gamma byte is in hundredths of the inverse, so 50 means gamma 2.
std::string Multi(std::int8_t n, std::int8_t s, std::uint8_t poisson, std::uint8_t width, std::uint8_t gamma,
                  std::uint8_t high, std::uint8_t range) {
  std::string text = SCREENSHOT_TAKE_EFB_MULTI;
  for (const std::uint8_t b : {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(s), poisson, width, gamma, high, range})
    text.push_back(static_cast<char>(b));
  return text;
}

class ScreenshotServerTest : public glplattest::StartedTest {
protected:
  void SetUp() override {
    StartedTest::SetUp();
    glxSwapWaitDrawDone();
    StartServer();
  }
  // Runs after a failed ASSERT as well, so a series broken off halfway does not stay active in the
  // server's global state.
  void TearDown() override { ScreenshotReset(); }
};

TEST_F(ScreenshotServerTest, SingleCapturesSendTheFrameAndTheVideoBuffer) {
  const int host = Connect();
  const Bytes frame = PaintFrame(3);
  Command(host, "TAKE_EFB");
  EXPECT_TRUE(Collect(host, SCREENSHOT_EFB_BYTES) == frame) << "640 x 480 x 3, rows 448 on zero";

  // Seven has no common factor with 256, so any 256 neighbouring bytes all differ and a shifted
  // copy cannot match.
  for (std::size_t i = 0; i < sizeof(s_Xfb); ++i) s_Xfb[i] = static_cast<std::uint8_t>(i * 7 + 1);
  ScreenshotSetVideoFrameBufferBytes(sizeof(s_Xfb));
  Command(host, std::string("TAKE_XFB") + '\0');   // a terminator is no part of the command
  const Bytes xfb = Collect(host, SCREENSHOT_XFB_BYTES);
  ASSERT_EQ(xfb.size(), SCREENSHOT_XFB_BYTES);
  EXPECT_TRUE(std::equal(s_Xfb, s_Xfb + sizeof(s_Xfb), xfb.begin()));
  EXPECT_TRUE(std::all_of(xfb.begin() + sizeof(s_Xfb), xfb.end(), [](std::uint8_t b) { return b == 0; }))
      << "past the buffer's end nothing is read";

  // Commands that do not match whole send nothing.
  for (const char* other : {"TAKE_EF", "TAKE_EFBX", "take_efb", "HELLO"}) {
    Command(host, other);
    EXPECT_TRUE(Nothing(host)) << other;
  }
  // A full 256 bytes with no zero byte is compared within them.
  Command(host, std::string(QNW_REQUEST_BYTES, 'T'));
  EXPECT_TRUE(Nothing(host));
  Command(host, "DISCONNECT");
  // The server acts on the command only when stepped, and Closed does not step it.
  Service();
  EXPECT_TRUE(Closed(host));
  close(host);
}

TEST_F(ScreenshotServerTest, ASeriesOfOneImageOfOneSampleIsTheFrameWithoutJitter) {
  const int host = Connect();
  const Bytes frame = PaintFrame(11);
  Command(host, Multi(1, 1, 0, 10, 100, 255, 255));
  Service();   // takes the command
  EXPECT_TRUE(ScreenshotIsActive());
  // Starting from 1 shows that the call really writes the zeros.
  float dx = 1, dy = 1;
  ScreenshotGetViewportOffset(&dx, &dy);
  EXPECT_EQ(dx, 0.0f);
  EXPECT_EQ(dy, 0.0f);
  EXPECT_TRUE(Collect(host, SCREENSHOT_EFB_BYTES) == frame);
  EXPECT_FALSE(ScreenshotIsActive());
  close(host);
}

TEST_F(ScreenshotServerTest, ImagesAndSamplesAreOffsetOnTheirGrids) {
  const int host = Connect();
  Command(host, Multi(2, 2, 0, 10, 100, 255, 255));
  Service();
  // Both counts are per side: n = 2 gives 2 x 2 images and s = 2 gives 2 x 2 samples in each, so
  // the series takes 16 service calls.
  ASSERT_EQ(g_shotsToSend, 4u);
  ASSERT_EQ(g_samplesPerPixel, 4u);
  // The low bit of an index steps x and the high bit steps y, which runs negative. Image 3, sample
  // 1 lies at x = 0.5 + 0.25 = 0.75 and y = -0.5.
  struct Offset {
    float dx, dy;
  };
  // Image offsets in halves of a pixel, samples in quarters within them.
  const Offset expected[4][4] = {
      {{0, 0}, {0.25f, 0}, {0, -0.25f}, {0.25f, -0.25f}},
      {{0.5f, 0}, {0.75f, 0}, {0.5f, -0.25f}, {0.75f, -0.25f}},
      {{0, -0.5f}, {0.25f, -0.5f}, {0, -0.75f}, {0.25f, -0.75f}},
      {{0.5f, -0.5f}, {0.75f, -0.5f}, {0.5f, -0.75f}, {0.75f, -0.75f}},
  };
  Bytes got;
  for (int image = 0; image < 4; ++image)
    for (int sample = 0; sample < 4; ++sample) {
      ASSERT_TRUE(ScreenshotIsActive());
      ASSERT_EQ(g_curShot, static_cast<std::uint32_t>(image));
      ASSERT_EQ(g_curSamplesPerPixel, static_cast<std::uint32_t>(sample));
      float dx = 0, dy = 0;
      // Read before Service, which captures the sample at this offset and then moves on to the
      // next index.
      ScreenshotGetViewportOffset(&dx, &dy);
      EXPECT_FLOAT_EQ(dx, expected[image][sample].dx) << image << "/" << sample;
      EXPECT_FLOAT_EQ(dy, expected[image][sample].dy) << image << "/" << sample;
      Service();
    }
  EXPECT_FALSE(ScreenshotIsActive());
  EXPECT_EQ(g_samplesPerPixel, 1u);
  EXPECT_EQ(Collect(host, 4 * SCREENSHOT_EFB_BYTES, 0).size(), 4 * SCREENSHOT_EFB_BYTES);
  close(host);
}

TEST_F(ScreenshotServerTest, SamplesAreAveragedByIntegersOrWithTheCorrection) {
  // Two samples of 1 and 2 in every channel: the integer average rounds to
  // 2; any correction takes the floating-point path.
  struct Case {
    const char* what;
    std::uint8_t gamma, high, range;
    std::uint8_t expected;
  };
  // The low end of the contrast is high minus range. With 100 and 50 it is 50, so the average 1.5
  // falls below it and gives 0. With 10 and 5 it is 5, and (200.5 - 5) * 255 / 5 is far above 255.
  // Plain averaging rounds 1.5 up to 2.
  const Case cases[] = {
      {"no correction: integers", 100, 255, 255, 2},
      {"contrast low 1", 100, 255, 254, 1},         // 0.5 + 0.5 * 255 / 254
      {"gamma 2", 50, 255, 255, 0},                 // 0.5 + 255 * (1.5 / 255)^2
      {"contrast high 100, range 50", 100, 100, 50, 0},   // below low: limited to 0
      {"bright, narrow range", 100, 10, 5, 255},   // limited to 255
  };
  const int host = Connect();
  for (const Case& c : cases) {
    Command(host, Multi(1, 1, 0, 10, c.gamma, c.high, c.range));
    // Takes the command, which sets the sample count from s. The count can be overridden only
    // after this call and before the first capture.
    Service();
    // Two samples a pixel: the grid's s = 1 would be one, so set two by hand.
    g_samplesPerPixel = 2;
    FillFrame(c.range == 5 ? 200 : 1);
    Service();
    // The second sample is captured by the one service call inside Collect.
    FillFrame(c.range == 5 ? 201 : 2);
    const Bytes image = Collect(host, SCREENSHOT_EFB_BYTES);
    ASSERT_EQ(image.size(), SCREENSHOT_EFB_BYTES) << c.what;
    EXPECT_EQ(image[0], c.expected) << c.what;
    EXPECT_EQ(image.back(), 0) << c.what << ": rows past the frame hold no samples";
  }
  close(host);
}

// Covers zero and negative counts, a gamma of 0, a range of 0, by which the contrast formula would
// divide, and a command without its parameters.
TEST_F(ScreenshotServerTest, RefusedSeriesLeaveTheGameRunning) {
  const int host = Connect();
  for (const std::string& bad : {Multi(0, 1, 0, 10, 100, 255, 255), Multi(1, 0, 0, 10, 100, 255, 255),
                                 Multi(-2, 1, 0, 10, 100, 255, 255), Multi(1, 1, 0, 10, 0, 255, 255),
                                 Multi(1, 1, 0, 10, 100, 255, 0), std::string(SCREENSHOT_TAKE_EFB_MULTI)}) {
    Command(host, bad);
    Service();
    EXPECT_FALSE(ScreenshotIsActive());
    EXPECT_TRUE(Nothing(host));
  }
  close(host);
}

TEST_F(ScreenshotServerTest, TheImagesOfASeriesGoToTheHostThatAskedForThem) {
  const int asker = Connect();
  const int other = Connect();
  PaintFrame(5);
  Command(asker, Multi(1, 2, 0, 10, 100, 255, 255));
  Service();
  ASSERT_TRUE(ScreenshotIsActive());
  Command(other, "HELLO");   // handled later: the last command is another host's
  // Four samples are due; the limit of ten keeps a series that never ends from hanging the test.
  for (int frame = 0; frame < 10 && ScreenshotIsActive(); ++frame) Service();
  EXPECT_FALSE(ScreenshotIsActive());
  EXPECT_EQ(Collect(asker, SCREENSHOT_EFB_BYTES, 0).size(), SCREENSHOT_EFB_BYTES);
  EXPECT_TRUE(Nothing(other, 0));
  close(asker);
  close(other);
}

TEST_F(ScreenshotServerTest, AnEleventhHostClosesTheFirstAndAClosedHostFreesItsSlot) {
  std::vector<int> hosts;
  for (int i = 0; i < QNW_MAX_CONNECTIONS; ++i) {
    hosts.push_back(Connect());
    // Moves the clock on, so that the accept times differ and the first host is clearly the
    // oldest.
    OSAdvanceFixedFrame();   // each accepted at a later time
  }
  for (const SocketDescriptor& slot : g_socketDescriptor) EXPECT_TRUE(slot.used);
  Service();
  EXPECT_FALSE(Closed(hosts[0], 20)) << "ten hosts stay while no eleventh comes";
  hosts.push_back(Connect());
  EXPECT_TRUE(Closed(hosts[0]));
  for (int i = 1; i <= QNW_MAX_CONNECTIONS; ++i) EXPECT_FALSE(Closed(hosts[i], 20)) << i;

  close(hosts[3]);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Service();
  int used = 0;
  for (const SocketDescriptor& slot : g_socketDescriptor) used += slot.used;
  EXPECT_EQ(used, QNW_MAX_CONNECTIONS - 1);
  for (int s : hosts) close(s);
}

TEST(ScreenshotPoisson, ThePatternIsFixedSpacedAndCounted) {
  for (const std::uint32_t n : {4u, 9u, 16u}) {
    // Cleared so that the comparison below can hold only if the generator sets the count itself.
    g_samplesPerPixel = 0;
    GeneratePoissonDiscDistribution(n);
    const std::uint32_t placed = g_poissonNumSamples;
    EXPECT_EQ(g_samplesPerPixel, placed);
    EXPECT_GT(placed, 1u);
    EXPECT_LE(placed, 2 * n);
    const std::vector<float> first(g_poissonDiscSamples, g_poissonDiscSamples + placed * 2);
    EXPECT_EQ(first[0], 0.0f);
    EXPECT_EQ(first[1], 0.0f);
    // The least distance between points: for n = 4 it is 1 / 2.6, about 0.385. The first point
    // sits at the corner; the others keep x at least half of that, 0.192, and y at most 0.808.
    const float d = 1.0f / (1.3f * std::sqrt(static_cast<float>(n)));
    for (std::uint32_t i = 1; i < placed; ++i) {
      EXPECT_GE(first[i * 2], d / 2);
      EXPECT_LE(first[i * 2 + 1], 1.0f - d / 2);
      for (std::uint32_t j = 0; j < i; ++j) {
        const float dx = first[i * 2] - first[j * 2], dy = first[i * 2 + 1] - first[j * 2 + 1];
        EXPECT_GE(dx * dx + dy * dy, d * d) << i << " and " << j;
      }
    }
    GeneratePoissonDiscDistribution(n);
    EXPECT_EQ(g_poissonNumSamples, placed);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), g_poissonDiscSamples)) << "the same seed each time";
  }
  // The generator from seed 137 (worked out apart from this code, from the
  // xorshift seed and the lagged rotate): for 2 x 2 samples, five points.
  GeneratePoissonDiscDistribution(4);
  ASSERT_EQ(g_poissonNumSamples, 5u);
  const float expected[3][2] = {{0.284f, 0.701f}, {0.683f, 0.742f}, {0.798f, 0.298f}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(g_poissonDiscSamples[(i + 1) * 2], expected[i][0]) << i + 1;
    EXPECT_FLOAT_EQ(g_poissonDiscSamples[(i + 1) * 2 + 1], expected[i][1]) << i + 1;
  }
  GeneratePoissonDiscDistribution(1);
  EXPECT_EQ(g_poissonNumSamples, 0u);
}

TEST_F(ScreenshotServerTest, APoissonSeriesTakesAsManySamplesAsPointsWerePlaced) {
  const int host = Connect();
  Command(host, Multi(1, 2, SCREENSHOT_POISSON_FLAG, 10, 100, 255, 255));
  Service();
  const std::uint32_t points = g_poissonNumSamples;
  ASSERT_GT(points, 1u);
  ASSERT_LE(points, 8u);
  EXPECT_EQ(g_samplesPerPixel, points);
  std::uint32_t samples = 0;
  // One sample is taken per service call, so the counter is also the index of the point in use.
  while (ScreenshotIsActive() && samples < 100) {
    float dx = 0, dy = 0;
    ScreenshotGetViewportOffset(&dx, &dy);
    // Width 1: the point itself, y downwards.
    EXPECT_FLOAT_EQ(dx, g_poissonDiscSamples[samples * 2]);
    EXPECT_FLOAT_EQ(dy, -g_poissonDiscSamples[samples * 2 + 1]);
    Service();
    ++samples;
  }
  EXPECT_EQ(samples, points);
  EXPECT_EQ(Collect(host, SCREENSHOT_EFB_BYTES, 0).size(), SCREENSHOT_EFB_BYTES);
  close(host);
}

// The frame send serves the tool when "Screenshot Tool Support" is on: its
// "TAKE_EFB" is the frame the program's own screenshot file holds.
using FrameSendScreenshotTest = glplattest::HeadlessFrameTest;

TEST_F(FrameSendScreenshotTest, TakeEfbIsTheFrameTheScreenshotFileShows) {
  // Static, because the frame send is given a pointer to this table, which must outlive the test
  // body if an ASSERT leaves it early.
  static const glxScreenshotHooks hooks = {ScreenshotIsActive, ScreenshotService, ScreenshotSetVideoFrameBufferBytes,
                                           ScreenshotSetViewport};
  glxSetScreenshotHooks(&hooks);
  ScreenshotReset();
  g_port = 0;
  gLBScreenshotOn = true;
  // The server is stepped only by the frame send here, and it needs more than one step before it
  // listens.
  for (int frame = 0; frame < 3 && g_listening < 0; ++frame) {
    glBeginFrame();
    glEndFrame();
    glSendFrame();
  }
  ASSERT_GE(g_listening, 0);
  const int host = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(g_port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(host, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  // Sent before the server has accepted: the bytes wait in the socket, and the single demo frame
  // below has to accept, read and answer.
  ASSERT_EQ(send(host, "TAKE_EFB", 8, 0), 8);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(glxDemoFrame(/*screenshot=*/true));
  gLBScreenshotOn = false;

  Bytes got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (got.size() < SCREENSHOT_EFB_BYTES && std::chrono::steady_clock::now() < end) {
    std::uint8_t buffer[65536];
    const ssize_t n = recv(host, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (n > 0) got.insert(got.end(), buffer, buffer + n);
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  close(host);
  ASSERT_EQ(got.size(), SCREENSHOT_EFB_BYTES);
  const std::string shot = ReadShot(0);
  ASSERT_FALSE(shot.empty());
  int differing = 0;
  for (int y = 0; y < static_cast<int>(SCREENSHOT_FRAME_ROWS); ++y)
    for (int x = 0; x < static_cast<int>(SCREENSHOT_WIDTH); ++x) {
      const glplattest::Rgb want = glplattest::ShotFilePixel(shot, x, y);
      const std::uint8_t* p = &got[(static_cast<std::size_t>(y) * SCREENSHOT_WIDTH + x) * 3];
      // Mismatches are counted and checked once, since a check for each of the 640 x 448 pixels
      // could flood the log.
      differing += (p[0] != want.r || p[1] != want.g || p[2] != want.b);
    }
  EXPECT_EQ(differing, 0);
  ScreenshotReset();
  glxSetScreenshotHooks(nullptr);
}

}  // namespace
