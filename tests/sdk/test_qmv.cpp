// The movie decoder: pictures decoded into the tiled planes against libjpeg's
// own decoding of the same JPEG, read back through the graphics processor's
// I8 decoder; the pictures and sound blocks it must refuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/qmv/qmv.h"
#include "sdk/qmv/qmv_host.h"
#include "sdk/zk/zk.h"

namespace {

// A picture with detail in every plane: a diagonal ramp in red, vertical
// stripes in green, a block pattern in blue.
std::vector<std::uint8_t> TestPicture(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &rgb[(std::size_t(y) * w + x) * 3];
      // The sum x + y stays below w + h, so the ramp stays under 255; at 16x16 the last pixel gets
      // 30 * 255 / 32 = 239.
      p[0] = std::uint8_t((x + y) * 255 / (w + h));
      // Stripes three pixels wide do not line up with JPEG's blocks of 8, so neighbouring blocks
      // differ and a misplaced one shows.
      p[1] = std::uint8_t((x / 3) % 2 == 0 ? 220 : 40);
      p[2] = std::uint8_t(((x / 8 + y / 8) % 3) * 100);
    }
  return rgb;
}

std::vector<std::uint8_t> Jpeg(std::uint32_t w, std::uint32_t h, const QMVHostJpegOptions& options = {}) {
  std::vector<std::uint8_t> jpeg;
  std::string why;
  // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that returns
  // void.
  EXPECT_TRUE(QMVHostEncodeJpeg(TestPicture(w, h).data(), w, h, options, &jpeg, &why)) << why;
  return jpeg;
}

// The planes of one decode, with a guard after each to show overruns.
struct Planes {
  static constexpr std::uint8_t kGuard = 0xA5;
  // The guard lies past the last byte the decoder may write. At 48x32 the Y plane takes 1536 bytes
  // and U and V take 384 each, with 64 guard bytes after each plane.
  static constexpr std::size_t kGuardBytes = 64;

  // U and V have half the width and half the height, hence a quarter of the bytes. The samples
  // start out as the guard value too, so a decode has to replace them.
  Planes(std::uint32_t w, std::uint32_t h)
      : width(w), height(h), y(std::size_t(w) * h + kGuardBytes, kGuard), u(std::size_t(w) * h / 4 + kGuardBytes, kGuard),
        v(std::size_t(w) * h / 4 + kGuardBytes, kGuard) {}

  int Decode(const std::vector<std::uint8_t>& jpeg) {
    return QMVVideoDecode(jpeg.data(), static_cast<std::uint32_t>(jpeg.size()), y.data(), u.data(), v.data(), width,
                          height, work);
  }
  bool GuardsIntact() const {
    for (const std::vector<std::uint8_t>* plane : {&y, &u, &v})
      for (std::size_t i = plane->size() - kGuardBytes; i < plane->size(); ++i)
        if ((*plane)[i] != kGuard) return false;
    return true;
  }

  std::uint32_t width, height;
  std::vector<std::uint8_t> y, u, v;
  alignas(32) std::uint8_t work[QMV_WORK_SIZE] = {};
};

// The texels of a tiled I8 plane in rows, as the graphics processor reads them.
std::vector<std::uint8_t> Untiled(const std::vector<std::uint8_t>& plane, std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
  // I8 has no palette, so none is passed.
  EXPECT_TRUE(ZKDecodeTexture(plane.data(), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), ZK_TF_I8,
                              nullptr, ZK_TL_IA8, rgba.data()));
  std::vector<std::uint8_t> out(std::size_t(w) * h);
  // The decoder writes four bytes per texel and repeats the intensity in them, so the first is
  // enough.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = rgba[4 * i];
  return out;
}

class QmvDecoder : public testing::Test {
protected:
  // The decoder must be initialised before any decode; a failure here stops the test before its
  // body runs.
  void SetUp() override { ASSERT_TRUE(QMVInit()); }
};

TEST_F(QmvDecoder, PlanesHoldLibjpegsSamplesInTheTiledLayout) {
  struct Size {
    std::uint32_t w, h;
  };
  // All the sides are multiples of 16, the size of a JPEG unit with halved chroma, from a single
  // unit up to 40 by 28 of them.
  for (const Size s : {Size{16, 16}, Size{48, 32}, Size{320, 224}, Size{640, 448}}) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    const std::vector<std::uint8_t> jpeg = Jpeg(s.w, s.h);
    Planes planes(s.w, s.h);
    ASSERT_EQ(planes.Decode(jpeg), QMV_VIDEO_OK);
    EXPECT_TRUE(planes.GuardsIntact());
    std::vector<std::uint8_t> ycc;
    std::uint32_t w = 0, h = 0;
    std::string why;
    // Repeated chroma gives the four pixels of a 2x2 square the same U and V without smoothing, so
    // the comparison can be exact.
    ASSERT_TRUE(QMVHostDecodeJpeg(jpeg.data(), std::uint32_t(jpeg.size()), QMV_HOST_YCBCR_REPEATED, &ycc, &w, &h, &why))
        << why;
    ASSERT_EQ(w, s.w);
    ASSERT_EQ(h, s.h);
    const std::vector<std::uint8_t> y = Untiled(planes.y, s.w, s.h);
    const std::vector<std::uint8_t> u = Untiled(planes.u, s.w / 2, s.h / 2);
    const std::vector<std::uint8_t> v = Untiled(planes.v, s.w / 2, s.h / 2);
    int wrong = 0;
    for (std::uint32_t py = 0; py < s.h; ++py)
      for (std::uint32_t px = 0; px < s.w; ++px) {
        const std::uint8_t* want = &ycc[(std::size_t(py) * s.w + px) * 3];
        // Four pixels share one chroma sample. At width 48, pixel (5, 3) uses sample 1 * 24 + 2 =
        // 26.
        const std::size_t half = std::size_t(py / 2) * (s.w / 2) + px / 2;
        if (y[std::size_t(py) * s.w + px] != want[0] || u[half] != want[1] || v[half] != want[2]) {
          // The first five wrong texels are printed; the rest are just counted, so a broken layout
          // does not flood the output.
          if (wrong++ < 5)
            ADD_FAILURE() << "texel " << px << "," << py << ": " << int(y[std::size_t(py) * s.w + px]) << " "
                          << int(u[half]) << " " << int(v[half]) << " want " << int(want[0]) << " " << int(want[1])
                          << " " << int(want[2]);
        }
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(QmvDecoder, RefusesWhatIsNotTheMoviesPicture) {
  const std::vector<std::uint8_t> good = Jpeg(48, 32);
  QMVHostJpegOptions progressive, grey, full;
  progressive.progressive = true;
  grey.greyscale = true;
  full.fullChroma = true;
  // Cut a little way into the coded data, after the start-of-scan marker.
  std::size_t scan = 0;
  while (scan + 1 < good.size() && !(good[scan] == 0xFF && good[scan + 1] == 0xDA)) ++scan;
  // Also catches a missing start-of-scan marker: the search would then stop at the last byte and
  // this check would fail.
  ASSERT_LT(scan + 40, good.size());
  std::vector<std::uint8_t> truncated(good.begin(), good.begin() + std::ptrdiff_t(scan + 40));
  std::vector<std::uint8_t> garbage(good.size());
  // A fixed formula, so the bytes are the same on every run. They begin 11, 48 and not with the FF
  // D8 that starts a JPEG.
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = std::uint8_t(i * 37 + 11);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
    std::uint32_t w, h;
    int want;
  };
  // The result codes separate a real JPEG of the wrong kind, data that is no JPEG, and sizes the
  // caller may not ask for. 40 is not a multiple of 16; 2048 is, so that row is refused for its
  // width alone.
  const Case cases[] = {
      {"another size", Jpeg(32, 32), 48, 32, QMV_VIDEO_BAD_FORMAT},
      {"progressive", Jpeg(48, 32, progressive), 48, 32, QMV_VIDEO_BAD_FORMAT},
      {"one grey component", Jpeg(48, 32, grey), 48, 32, QMV_VIDEO_BAD_FORMAT},
      {"4:4:4", Jpeg(48, 32, full), 48, 32, QMV_VIDEO_BAD_FORMAT},
      {"its data cut short", truncated, 48, 32, QMV_VIDEO_OK},
      {"no JPEG at all", garbage, 48, 32, QMV_VIDEO_BAD_DATA},
      {"nothing", {}, 48, 32, QMV_VIDEO_BAD_DATA},
      {"a movie width the codec cannot take", good, 40, 32, QMV_VIDEO_BAD_ARGUMENT},
      {"a movie wider than any texture", good, 2048, 32, QMV_VIDEO_BAD_ARGUMENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sized for the movie and not for the picture, so the guards show a larger picture being
    // written anyway.
    Planes planes(c.w, c.h);
    // An empty vector may return a null pointer. A real address with a size of 0 makes this a case
    // of bad data and not of a bad argument.
    std::uint8_t none = 0;
    const int got = QMVVideoDecode(c.data.empty() ? &none : c.data.data(), std::uint32_t(c.data.size()),
                                   planes.y.data(), planes.u.data(), planes.v.data(), c.w, c.h, planes.work);
    // libjpeg fills a picture whose data ends early with grey, as the
    // console's decoder showed a damaged frame; it must stay inside the planes.
    EXPECT_EQ(got, c.want);
    EXPECT_TRUE(planes.GuardsIntact());
  }
  Planes planes(48, 32);
  EXPECT_EQ(QMVVideoDecode(good.data(), std::uint32_t(good.size()), planes.y.data(), planes.u.data(), planes.v.data(),
                           48, 32, nullptr),
            QMV_VIDEO_BAD_ARGUMENT)
      << "no work area";
  // Reuses the planes and passes the work area this time, to show that the failures above left no
  // state behind that spoils a good decode.
  EXPECT_EQ(planes.Decode(good), QMV_VIDEO_OK) << "the decoder works again after refusals";
}

// A sound block: the count, then the frames big-endian.
std::vector<std::uint8_t> SoundBlock(std::uint32_t count, const std::vector<std::int16_t>& samples) {
  // The count is written as given and not taken from the samples, so a test can make a block that
  // claims more than it holds. A count of 3 becomes 00 00 00 03.
  std::vector<std::uint8_t> out = {std::uint8_t(count >> 24), std::uint8_t(count >> 16), std::uint8_t(count >> 8),
                                   std::uint8_t(count)};
  for (std::int16_t s : samples) {
    // High byte first: 0x1234 becomes 12 34, and -0x1234, which is 0xEDCC, becomes ED CC.
    out.push_back(std::uint8_t(std::uint16_t(s) >> 8));
    out.push_back(std::uint8_t(std::uint16_t(s) & 0xFF));
  }
  return out;
}

TEST(QmvSound, BlocksDecodeToHostSamplesAndOverrunsAreRefused) {
  // Six samples make three frames of two. They include both ends of the 16-bit range, and values
  // whose bytes differ, so a missed byte swap shows.
  const std::vector<std::int16_t> samples = {1, -1, 32767, -32768, 0x1234, -0x1234};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> block;
    // Counted in frames and not in samples: a room of 3 takes all six samples.
    std::uint32_t room;
    std::uint32_t want;
  };
  // Three frames take 4 + 3 * 4 = 16 bytes, so a count of 4 asks for 20 and is refused. 0x40000001
  // frames times 4 bytes wraps to 4 in 32 bits and would seem to fit; the room is at its largest
  // there, so the block's size has to be the reason. A refused block yields 0 as a whole, with no
  // partial decode.
  const Case cases[] = {
      {"three frames", SoundBlock(3, samples), 3, 3},
      {"three frames in more room", SoundBlock(3, samples), 100, 3},
      {"a count beyond the block", SoundBlock(4, samples), 100, 0},
      {"a count beyond the room", SoundBlock(3, samples), 2, 0},
      {"a count that overflows 32 bits", SoundBlock(0x40000001u, samples), 0xFFFFFFFFu, 0},
      {"no frames", SoundBlock(0, {}), 10, 0},
      {"shorter than its count", {0, 0}, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Holds four frames, one more than the longest good block here, whatever room the case claims.
    // A longer test block would need a larger buffer. The 99 fill shows whether a refused block
    // wrote anything.
    std::vector<std::int16_t> dest(8, 99);
    EXPECT_EQ(QMVAudioDecode(dest.data(), c.room, c.block.data(), std::uint32_t(c.block.size()), 0), c.want);
    if (c.want > 0) {
      for (std::uint32_t i = 0; i < 2 * c.want; ++i) EXPECT_EQ(dest[i], samples[i]) << i;
    } else {
      for (std::int16_t s : dest) EXPECT_EQ(s, 99) << "a refused block writes nothing";
    }
  }
}

}  // namespace
