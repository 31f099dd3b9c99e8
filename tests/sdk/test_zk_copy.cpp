// Copies that stay on the GPU against the exact conversion: every texture
// copy format, whole and halved, as a draw samples it and as its bytes read
// back; display copies under gamma and vertical scaling; and what costs a
// read-back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/sdk/zk_fixture.h"

namespace {

using zktest::ZkTest;

// Both 64 x 32 and its half, 32 x 16, are whole numbers of tiles in each format of the table
// below, so no padding texels enter the byte comparison.
constexpr std::uint16_t kSrcW = 64, kSrcH = 32;

// A pattern whose channels take many values, alpha around the RGB5A3
// threshold (0xE0) included.
std::uint32_t PatternArgb(std::uint32_t x, std::uint32_t y) {
  // The hash depends on nothing but x and y, so poking the pattern again gives the same picture.
  // The products and shifts wrap as unsigned arithmetic.
  std::uint32_t h = (x * 73856093u) ^ (y * 19349663u);
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  // Odd rows pick one of eight alphas by the low three bits of the hash's top byte, which puts
  // many pixels just below, at and just above the threshold; even rows use that whole byte as
  // alpha.
  const std::uint32_t alphas[] = {0x00, 0x1F, 0x20, 0x7F, 0xDF, 0xE0, 0xE1, 0xFF};
  const std::uint32_t a = (y & 1) ? alphas[(h >> 24) & 7] : (h >> 24);
  return (a << 24) | (h & 0x00FFFFFFu);
}

// Writes just the top-left 64 x 32 pixels and leaves the rest of the frame buffer as it was.
void PokePattern() {
  for (std::uint16_t y = 0; y < kSrcH; ++y)
    for (std::uint16_t x = 0; x < kSrcW; ++x) ZKPokeARGB(x, y, PatternArgb(x, y));
}

struct Format {
  const char* name;
  ZKTexFmt copy;     // the copy's format
  ZKTexFmt sample;   // the texture format a draw reads it as
};

// A format that extracts channels is sampled as the texture format with the same texel layout: one
// 8-bit channel as I8, two as IA8, two 4-bit ones as IA4. CI8 is sampled as I8, so its raw indices
// are compared and no palette is needed.
const Format kFormats[] = {
    {"I4", ZK_TF_I4, ZK_TF_I4},        {"I8", ZK_TF_I8, ZK_TF_I8},         {"IA4", ZK_TF_IA4, ZK_TF_IA4},
    {"IA8", ZK_TF_IA8, ZK_TF_IA8},     {"RGB565", ZK_TF_RGB565, ZK_TF_RGB565},
    {"RGB5A3", ZK_TF_RGB5A3, ZK_TF_RGB5A3}, {"RGBA8", ZK_TF_RGBA8, ZK_TF_RGBA8},
    {"CI8", ZK_TF_CI8, ZK_TF_I8},      {"A8", ZK_TF_A8, ZK_TF_A8},         {"R4", ZK_CTF_R4, ZK_TF_I4},
    {"RA4", ZK_CTF_RA4, ZK_TF_IA4},    {"RA8", ZK_CTF_RA8, ZK_TF_IA8},     {"R8", ZK_CTF_R8, ZK_TF_I8},
    {"G8", ZK_CTF_G8, ZK_TF_I8},       {"B8", ZK_CTF_B8, ZK_TF_I8},        {"RG8", ZK_CTF_RG8, ZK_TF_IA8},
    {"GB8", ZK_CTF_GB8, ZK_TF_IA8},
};

// Draws the texture at (0, 0) texel for texel, replacing the colour.
void DrawTexel(const void* image, std::uint16_t w, std::uint16_t h, ZKTexFmt fmt) {
  // Vertices carry a position and a texture coordinate but no colour, and the single combiner
  // stage replaces the colour with the texel. The vertex description and combiner state stay set
  // on return.
  ZKClearVtxDesc();
  ZKSetVtxDesc(ZK_VA_POS, ZK_DIRECT);
  ZKSetVtxDesc(ZK_VA_TEX0, ZK_DIRECT);
  ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_POS, ZK_POS_XYZ, ZK_F32, 0);
  ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_TEX0, ZK_TEX_ST, ZK_F32, 0);
  ZKSetNumTexGens(1);
  ZKSetTexCoordGen(ZK_TEXCOORD0, ZK_TG_MTX2x4, ZK_TG_TEX0, ZK_IDENTITY);
  ZKSetTevOrder(ZK_TEVSTAGE0, ZK_TEXCOORD0, ZK_TEXMAP0, ZK_COLOR_NULL);
  ZKSetTevOp(ZK_TEVSTAGE0, ZK_REPLACE);
  ZKTexObj obj;
  ZKInitTexObj(&obj, image, w, h, fmt, ZK_CLAMP, ZK_CLAMP, false);
  // With nearest filtering and a quad of exactly w x h pixels, pixel x samples at (x + 0.5) / w,
  // the centre of texel x, so no neighbours are mixed in.
  ZKInitTexObjLOD(&obj, ZK_NEAR, ZK_NEAR, 0, 0, 0, false, false, ZK_ANISO_1);
  ZKLoadTexObj(&obj, ZK_TEXMAP0);
  const float fw = w, fh = h;
  ZKBegin(ZK_QUADS, ZK_VTXFMT0, 4);
  ZKPosition3f32(0, 0, -0.5f), ZKTexCoord2f32(0, 0);
  ZKPosition3f32(fw, 0, -0.5f), ZKTexCoord2f32(1, 0);
  ZKPosition3f32(fw, fh, -0.5f), ZKTexCoord2f32(1, 1);
  ZKPosition3f32(0, fh, -0.5f), ZKTexCoord2f32(0, 1);
  ZKEnd();
  ZKDrawDone();
}

class ZkCopyTest : public ZkTest {
 protected:
  // Puts the path back to the GPU whichever one a test chose last, so the next test does not
  // inherit it.
  void TearDown() override { ZKSetCopyPath(ZK_COPY_GPU); }

  // Copies the pattern's rectangle into image through the path.
  static void Copy(void* image, ZKCopyPath path, const Format& f, bool halve) {
    ZKSetCopyPath(path);
    ZKSetTexCopySrc(0, 0, kSrcW, kSrcH);
    const std::uint16_t w = halve ? kSrcW / 2 : kSrcW, h = halve ? kSrcH / 2 : kSrcH;
    // The destination size is the size after halving: a halved copy of the 64 x 32 source is
    // declared as 32 x 16.
    ZKSetTexCopyDst(w, h, f.copy, halve);
    ZKCopyTex(image, false);
    // The copy has to finish before the path is switched back, or it could run under the wrong
    // one.
    ZKDrawDone();
    ZKSetCopyPath(ZK_COPY_GPU);
  }
};

TEST_F(ZkCopyTest, EveryFormatWholeAndHalvedSamplesAndReadsBackAsTheExactConversion) {
  for (const Format& f : kFormats) {
    for (bool halve : {false, true}) {
      SCOPED_TRACE(testing::Message() << f.name << (halve ? " halved" : " whole"));
      const std::uint16_t w = halve ? kSrcW / 2 : kSrcW, h = halve ? kSrcH / 2 : kSrcH;
      const std::uint32_t bytes = ZKGetTexBufferSize(w, h, f.copy, false, 0);
      // Rounding the address up to 32 bytes skips at most 31 of the 64 spare bytes, so the aligned
      // image still fits. An address ending in 0x10 moves to the one ending in 0x20.
      std::vector<std::uint8_t> gpu(bytes + 64, 0x5A), exact(bytes + 64, 0x5A);
      void* gpuImage = reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(gpu.data()) + 31) & ~std::uintptr_t{31});
      void* exactImage =
          reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(exact.data()) + 31) & ~std::uintptr_t{31});
      // Poked again on each turn, because the draw further down overwrites the top-left of the
      // frame buffer that the copies read.
      PokePattern();
      const std::uint32_t before = ZKGetReadBackCount();
      Copy(gpuImage, ZK_COPY_GPU, f, halve);
      EXPECT_EQ(ZKGetReadBackCount(), before) << "the GPU path reads nothing back";
      Copy(exactImage, ZK_COPY_EXACT, f, halve);

      // What a draw samples from the copy on the GPU is the exact bytes decoded.
      std::vector<std::uint8_t> want(std::size_t(w) * h * 4), drawn(want.size());
      ASSERT_TRUE(ZKDecodeTexture(exactImage, w, h, f.sample, nullptr, ZK_TL_RGB5A3, want.data()));
      // The draw comes before the bytes are asked for, so it has to use the copy held by the GPU;
      // the unchanged count shows that nothing was written back for it.
      const std::uint32_t beforeDraw = ZKGetReadBackCount();
      DrawTexel(gpuImage, w, h, f.sample);
      EXPECT_EQ(ZKGetReadBackCount(), beforeDraw) << "the draw sampled the copy where it was";
      ZKReadPixels(0, 0, w, h, drawn.data());
      EXPECT_EQ(drawn, want);

      // Asked for, the bytes are the exact conversion's, to the byte.
      ZKResolveCopies(gpuImage, bytes);
      EXPECT_EQ(std::memcmp(gpuImage, exactImage, bytes), 0);
    }
  }
}

TEST_F(ZkCopyTest, ACopyIntoATallerImageDrawsOverTheImagesOtherRows) {
  // Eight rows copied into the top of a 16-row I8 image whose lower rows hold 0x40.
  alignas(32) std::uint8_t image[8 * 16] = {};
  // An 8 x 8 I8 copy is two 32-byte tiles, so it covers bytes 0 to 63, and rows 8 to 15 in bytes
  // 64 to 127 keep 0x40.
  std::memset(image, 0x40, sizeof(image));
  PokePattern();
  ZKSetTexCopySrc(0, 0, 8, 8);
  ZKSetTexCopyDst(8, 8, ZK_TF_I8, false);
  ZKCopyTex(image, false);
  ZKDrawDone();
  // Drawn before the copy is resolved, so the draw must join rows held by the GPU with rows that
  // exist only in memory.
  DrawTexel(image, 8, 16, ZK_TF_I8);
  std::vector<std::uint8_t> drawn(8 * 16 * 4);
  ZKReadPixels(0, 0, 8, 16, drawn.data());
  ZKResolveCopies(image, sizeof(image));
  std::vector<std::uint8_t> want(drawn.size());
  ASSERT_TRUE(ZKDecodeTexture(image, 8, 16, ZK_TF_I8, nullptr, ZK_TL_RGB5A3, want.data()));
  EXPECT_EQ(drawn, want);
  // Row 12, column 3, red byte: 4 bytes per texel in the decoded image.
  EXPECT_EQ(want[(12 * 8 + 3) * 4], 0x40) << "the rows below the copy";
}

TEST_F(ZkCopyTest, ReadInAnotherLayoutACopyIsWrittenBackFirst) {
  alignas(32) std::uint8_t image[16 * 8 * 2] = {};
  PokePattern();
  ZKSetTexCopySrc(0, 0, 16, 8);
  ZKSetTexCopyDst(16, 8, ZK_TF_RGB565, false);
  ZKCopyTex(image, false);
  ZKDrawDone();
  // The same bytes as IA8: the draw reads the written-back bytes.
  const std::uint32_t before = ZKGetReadBackCount();
  DrawTexel(image, 16, 8, ZK_TF_IA8);
  // RGB565 and IA8 both use 16-bit texels in 4 x 4 tiles, so the size matches and only the meaning
  // of the bits differs. One read-back is expected for the one copy.
  EXPECT_EQ(ZKGetReadBackCount(), before + 1);
  std::vector<std::uint8_t> drawn(16 * 8 * 4), want(drawn.size());
  ZKReadPixels(0, 0, 16, 8, drawn.data());
  ASSERT_TRUE(ZKDecodeTexture(image, 16, 8, ZK_TF_IA8, nullptr, ZK_TL_RGB5A3, want.data()));
  EXPECT_EQ(drawn, want);
}

TEST_F(ZkCopyTest, CpuBytesWrittenOverAnUnreadCopyAreKept) {
  alignas(32) std::uint8_t image[32] = {};
  PokePattern();
  ZKSetTexCopySrc(0, 0, 8, 4);
  ZKSetTexCopyDst(8, 4, ZK_TF_I8, false);
  ZKCopyTex(image, false);
  ZKDrawDone();
  // The 8 x 4 I8 copy is exactly these 32 bytes. Resolving afterwards must notice that the memory
  // has changed and must not put the old copy over it.
  std::memset(image, 0x77, sizeof(image));   // reused without asking for the copy
  ZKResolveCopies(image, sizeof(image));
  for (std::uint8_t b : image) ASSERT_EQ(b, 0x77);
}

TEST_F(ZkCopyTest, DisplayCopiesUnderGammaAndScaleAreTheExactBytes) {
  struct Case {
    ZKGamma gamma;
    std::uint16_t lines;   // 448: one to one; 510: scaled up
    bool clear;
  };
  const Case cases[] = {{ZK_GM_1_0, 448, true}, {ZK_GM_1_7, 448, false}, {ZK_GM_2_2, 510, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gamma " << int(c.gamma) << ", " << c.lines << " lines");
    // One 32-bit word holds two pixels. The different fills, 1 and 2, make the comparison fail if
    // neither path writes its buffer.
    std::vector<std::uint32_t> gpu(ZK_EFB_WIDTH * c.lines / 2, 1), exact(gpu.size(), 2);
    for (ZKCopyPath path : {ZK_COPY_EXACT, ZK_COPY_GPU}) {
      // The picture is built anew for each path, since a copy with clear set wipes the frame
      // buffer the second path would read.
      Clear(ZKColor{20, 40, 60, 255});
      PokePattern();
      Quad(100, 200, 300, 400, ZKColor{200, 100, 50, 255});
      ZKSetCopyPath(path);
      ZKSetDispCopySrc(0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT);
      ZKSetDispCopyDst(ZK_EFB_WIDTH, c.lines);
      ZKSetDispCopyYScale(ZKGetYScaleFactor(ZK_EFB_HEIGHT, c.lines));
      ZKSetDispCopyGamma(c.gamma);
      ZKSetZMode(false, ZK_ALWAYS, true);
      ZKCopyDisp(path == ZK_COPY_GPU ? gpu.data() : exact.data(), c.clear);
      ZKDrawDone();
    }
    // Path, gamma, scale and size go back to plain one-to-one values before the next case or test.
    ZKSetCopyPath(ZK_COPY_GPU);
    ZKSetDispCopyGamma(ZK_GM_1_0);
    ZKSetDispCopyYScale(1.0f);
    ZKSetDispCopyDst(ZK_EFB_WIDTH, ZK_EFB_HEIGHT);
    // One pixel read through the video interface writes the whole copy back.
    const VIColour pixel = VIReadDisplayPixel(gpu.data(), ZK_EFB_WIDTH, 150, 250);
    const VIColour want = VIReadDisplayPixel(exact.data(), ZK_EFB_WIDTH, 150, 250);
    EXPECT_EQ(pixel.r, want.r);
    EXPECT_EQ(gpu, exact);
  }
}

TEST_F(ZkCopyTest, ClearOnlyCopyClearsAsTheCopyWouldAndWritesNothing) {
  Clear(ZKColor{9, 9, 9, 9});
  alignas(32) std::uint8_t image[32];
  std::memset(image, 0x33, sizeof(image));
  ZKSetCopyClear(ZKColor{1, 2, 3, 4}, 0xFFFFFF);
  ZKSetTexCopySrc(0, 0, 16, 8);
  // The halved 8 x 4 destination corresponds to the 16 x 8 source, and it is the source rectangle
  // that gets cleared: x = 20 lies outside it.
  ZKSetTexCopyDst(8, 4, ZK_CTF_R8, true);
  ZKSetAlphaUpdate(false);
  ZKCopyTexClearOnly();
  ZKDrawDone();
  // With alpha updates off, the 9 from the first clear stays in the top byte while 1, 2, 3 replace
  // the colour.
  EXPECT_EQ(Pixel(3, 3), 0x09010203u) << "colour cleared, alpha kept";
  EXPECT_EQ(Pixel(20, 3), 0x09090909u) << "outside the rectangle";
  ZKResolveCopies(image, sizeof(image));
  for (std::uint8_t b : image) ASSERT_EQ(b, 0x33);
}

}  // namespace
