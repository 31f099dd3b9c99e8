// Texture formats in the console's tiled layout: small hand-made images, the
// texels they must decode to, drawn through the processor and copied back.
#include <functional>

#include "tests/sdk/zk_fixture.h"

namespace {

using zktest::ZkTest;

// One texel, counted from the top-left, and the RGBA it must decode to.
struct Probe {
  int x, y;
  std::uint8_t r, g, b, a;
};

struct TextureCase {
  const char* name;
  ZKTexFmt fmt;
  std::uint16_t width, height;
  // The expected size of the tiled image, checked against ZKGetTexBufferSize. It may not exceed
  // the 128-byte buffer the format test fills.
  std::size_t bytes;
  // byte k of the tiled image
  std::function<std::uint8_t(std::size_t)> fill;
  // Chosen by hand to tell apart tiles, rows and byte order; the remaining texels are checked only
  // by comparing the draw with the decoder. Tests that supply their own bytes leave fill null and
  // probes empty.
  std::vector<Probe> probes;
  std::vector<std::uint16_t> palette;   // RGB5A3 entries, for CI8
};

// Multi-byte texels and palette entries are stored high byte first, so even offsets take Hi and
// odd ones Lo.
std::uint8_t Hi(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }
std::uint8_t Lo(std::uint16_t v) { return static_cast<std::uint8_t>(v); }

// RGB565 word k of an image: red = green = blue = k (5 and 6 bits).
std::uint16_t Grey565(std::size_t k) { return static_cast<std::uint16_t>((k << 11) | (k << 5) | k); }

// The compressed 8 x 8 image: four blocks, top-left, top-right, bottom-left,
// bottom-right, each two big-endian colours and four index rows.
const std::uint8_t kCmpr[32] = {
    0xF8, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00,   // red over blue, four colours, all index 0
    0x00, 0x1F, 0xF8, 0x00, 0x1B, 0x1B, 0x1B, 0x1B,   // blue, red: three colours and transparent
    0x07, 0xE0, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0xAA,   // green over black, index 2: two thirds green
    0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,   // white over black, index 3: one third white
};

// A set top bit means opaque with 5 bits per channel: 0xFC00 is red. A clear one means 3 bits of
// alpha and 4 per channel: 0x4F00 has alpha 4 of 7, which widens to 146, and full red.
const std::uint16_t kRgb5a3[16] = {0xFC00, 0x83E0, 0x801F, 0x4F00, 0xFFFF, 0x0000, 0xFFFF, 0xFFFF,
                                   0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// Probes follow the tiles, not the rows. In I8 a tile is 8 x 4, so texel (8, 0) opens the second
// tile at byte 32 and decodes to 32, while (3, 1) is byte 1 x 8 + 3 = 11. In RGB565 a tile is 4 x
// 4, so (4, 0) is word 16: red and blue 16 of 31 widen to 132, green 16 of 63 to 65.
std::vector<TextureCase> Cases() {
  return {
      {"I4", ZK_TF_I4, 8, 8, 32,
       [](std::size_t k) { return std::uint8_t(((2 * k) % 16) << 4 | ((2 * k + 1) % 16)); },
       {{1, 0, 17, 17, 17, 17}, {0, 2, 0, 0, 0, 0}, {7, 3, 255, 255, 255, 255}, {6, 7, 238, 238, 238, 238}}, {}},
      {"I8", ZK_TF_I8, 16, 4, 64, [](std::size_t k) { return std::uint8_t(k); },
       {{3, 1, 11, 11, 11, 11}, {8, 0, 32, 32, 32, 32}, {15, 3, 63, 63, 63, 63}}, {}},
      {"A8", ZK_TF_A8, 16, 4, 64, [](std::size_t k) { return std::uint8_t(255 - k); },
       {{3, 1, 244, 244, 244, 244}, {8, 0, 223, 223, 223, 223}}, {}},
      {"IA4", ZK_TF_IA4, 8, 4, 32, [](std::size_t k) { return std::uint8_t((k % 16) << 4 | (15 - k % 16)); },
       {{2, 0, 221, 221, 221, 34}, {1, 3, 102, 102, 102, 153}}, {}},
      {"IA8", ZK_TF_IA8, 8, 4, 64,
       [](std::size_t k) { return std::uint8_t(k % 2 == 0 ? k / 2 : 255 - k / 2); },
       {{5, 2, 230, 230, 230, 25}, {0, 0, 255, 255, 255, 0}, {3, 3, 240, 240, 240, 15}}, {}},
      {"RGB565", ZK_TF_RGB565, 8, 4, 64,
       [](std::size_t k) { return k % 2 == 0 ? Hi(Grey565(k / 2)) : Lo(Grey565(k / 2)); },
       {{4, 0, 132, 65, 132, 255}, {3, 3, 123, 60, 123, 255}, {7, 3, 255, 125, 255, 255}}, {}},
      {"RGB5A3", ZK_TF_RGB5A3, 4, 4, 32,
       [](std::size_t k) { return k % 2 == 0 ? Hi(kRgb5a3[k / 2]) : Lo(kRgb5a3[k / 2]); },
       {{0, 0, 255, 0, 0, 255},
        {1, 0, 0, 255, 0, 255},
        {2, 0, 0, 0, 255, 255},
        {3, 0, 255, 0, 0, 146},
        {1, 1, 0, 0, 0, 0},
        {3, 3, 255, 255, 255, 255}}, {}},
      // Tile t, texel i: A = 255 - i, R = 16 i, G = 128 t, B = 200.
      {"RGBA8", ZK_TF_RGBA8, 8, 4, 128,
       [](std::size_t k) {
         // A tile takes 64 bytes: 16 alpha and red pairs, then 16 green and blue pairs. Byte 85 is
         // tile 1, first half, texel 10, second of its pair, so it is red 160. That is texel (6,
         // 2) of the image, since 2 x 4 + 2 = 10.
         const std::size_t tile = k / 64, half = (k % 64) / 32, i = (k % 32) / 2, second = k % 2;
         if (half == 0) return std::uint8_t(second == 0 ? 255 - i : 16 * i);
         return std::uint8_t(second == 0 ? 128 * tile : 200);
       },
       {{2, 1, 96, 0, 200, 249}, {6, 2, 160, 128, 200, 245}, {0, 0, 0, 0, 200, 255}}, {}},
      {"CMPR", ZK_TF_CMPR, 8, 8, 32, [](std::size_t k) { return kCmpr[k]; },
       {{1, 1, 255, 0, 0, 255},
        {4, 0, 0, 0, 255, 255},
        {5, 0, 255, 0, 0, 255},
        {6, 0, 127, 0, 127, 255},
        {7, 0, 0, 0, 0, 0},
        {1, 5, 0, 170, 0, 255},
        {6, 6, 85, 85, 85, 255}}, {}},
      {"CI8", ZK_TF_CI8, 8, 4, 32, [](std::size_t k) { return std::uint8_t(k % 4); },
       {{1, 0, 0, 255, 0, 255}, {3, 2, 0, 0, 0, 0}, {2, 3, 0, 0, 255, 255}, {0, 1, 255, 0, 0, 255}},
       {0xFC00, 0x83E0, 0x801F, 0x0000}},
  };
}

// An empty list gives an empty result, which the format test turns into a null palette.
std::vector<std::uint8_t> BigEndian(const std::vector<std::uint16_t>& words) {
  std::vector<std::uint8_t> out;
  for (std::uint16_t w : words) out.push_back(Hi(w)), out.push_back(Lo(w));
  return out;
}

// Draws the texture texel for texel at the top-left of the frame buffer.
void DrawTexture(const void* image, const TextureCase& c, const void* palette) {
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
  if (palette != nullptr) {
    ZKTlutObj tlut;
    ZKInitTlutObj(&tlut, palette, ZK_TL_RGB5A3, static_cast<std::uint16_t>(c.palette.size()));
    // The palette goes into slot 3, the same slot the texture object names on the next line; the
    // two numbers must stay equal.
    ZKLoadTlut(&tlut, 3);
    ZKInitTexObjCI(&obj, image, c.width, c.height, c.fmt, ZK_CLAMP, ZK_CLAMP, false, 3);
  } else {
    ZKInitTexObj(&obj, image, c.width, c.height, c.fmt, ZK_CLAMP, ZK_CLAMP, false);
  }
  ZKInitTexObjLOD(&obj, ZK_NEAR, ZK_NEAR, 0, 0, 0, false, false, ZK_ANISO_1);
  ZKLoadTexObj(&obj, ZK_TEXMAP0);
  const float w = c.width, h = c.height;
  ZKBegin(ZK_QUADS, ZK_VTXFMT0, 4);
  ZKPosition3f32(0, 0, -0.5f), ZKTexCoord2f32(0, 0);
  ZKPosition3f32(w, 0, -0.5f), ZKTexCoord2f32(1, 0);
  ZKPosition3f32(w, h, -0.5f), ZKTexCoord2f32(1, 1);
  ZKPosition3f32(0, h, -0.5f), ZKTexCoord2f32(0, 1);
  ZKEnd();
  ZKDrawDone();
}

TEST_F(ZkTest, EveryFormatDecodesAndDrawsItsTexels) {
  for (const TextureCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Checked with ASSERT before the fill loop writes that many bytes, so a wrong size ends the
    // test here.
    ASSERT_EQ(ZKGetTexBufferSize(c.width, c.height, c.fmt, false, 0), c.bytes);
    alignas(32) std::uint8_t image[128];
    for (std::size_t k = 0; k < c.bytes; ++k) image[k] = c.fill(k);
    const std::vector<std::uint8_t> palette = BigEndian(c.palette);
    const void* lut = palette.empty() ? nullptr : palette.data();
    std::vector<std::uint8_t> decoded(std::size_t(c.width) * c.height * 4);
    ASSERT_TRUE(ZKDecodeTexture(image, c.width, c.height, c.fmt, lut, ZK_TL_RGB5A3, decoded.data()));
    for (const Probe& p : c.probes) {
      // The decoder's output is in plain row order with 4 bytes per texel, no longer tiled.
      const std::uint8_t* t = &decoded[(std::size_t(p.y) * c.width + p.x) * 4];
      EXPECT_EQ((std::vector<int>{t[0], t[1], t[2], t[3]}), (std::vector<int>{p.r, p.g, p.b, p.a}))
          << "texel " << p.x << "," << p.y;
    }
    // Through the processor: upload, sampling and the combiner keep every texel.
    Clear(ZKColor{9, 9, 9, 9});
    DrawTexture(image, c, lut);
    std::vector<std::uint8_t> drawn(decoded.size());
    ZKReadPixels(0, 0, c.width, c.height, drawn.data());
    // Compares the whole image, not just the probes. The clear to 9 beforehand makes pixels the
    // quad missed stand out.
    EXPECT_EQ(drawn, decoded);
  }
}

TEST_F(ZkTest, ChangedImagesShowAfterInvalidation) {
  alignas(32) std::uint8_t image[32] = {};
  const TextureCase c{"I8", ZK_TF_I8, 8, 4, 32, nullptr, {}, {}};
  DrawTexture(image, c, nullptr);
  EXPECT_EQ(Pixel(0, 0), 0x00000000u);
  // A write by the CPU alone is not noticed; the draw keeps using the texels it already has until
  // they are invalidated.
  image[0] = 200;
  DrawTexture(image, c, nullptr);   // the processor still has the old texels
  EXPECT_EQ(Pixel(0, 0), 0x00000000u);
  ZKInvalidateTexAll();
  DrawTexture(image, c, nullptr);
  // 200 is 0xC8, and I8 puts the intensity into all four channels, alpha included.
  EXPECT_EQ(Pixel(0, 0), 0xC8C8C8C8u);
}

TEST_F(ZkTest, ARangeInvalidationRefreshesOnlyTheImagesInIt) {
  alignas(32) std::uint8_t images[2][32] = {};
  const TextureCase c{"I8", ZK_TF_I8, 8, 4, 32, nullptr, {}, {}};
  DrawTexture(images[0], c, nullptr);
  DrawTexture(images[1], c, nullptr);
  // Both images change, so whichever still shows zero afterwards was not refreshed. A range
  // touching a single byte of an image is enough to refresh it.
  images[0][0] = 200;
  images[1][0] = 100;
  // The range covers the first image's last byte and nothing of the second.
  ZKInvalidateTexRange(images[0] + 31, 1);
  DrawTexture(images[0], c, nullptr);
  EXPECT_EQ(Pixel(0, 0), 0xC8C8C8C8u) << "in the range: the new texels";
  DrawTexture(images[1], c, nullptr);
  EXPECT_EQ(Pixel(0, 0), 0x00000000u) << "outside it: still the old ones";
  ZKInvalidateTexRange(images[1], 32);
  DrawTexture(images[1], c, nullptr);
  EXPECT_EQ(Pixel(0, 0), 0x64646464u);
}

TEST_F(ZkTest, BufferSizesFollowTheTiles) {
  EXPECT_EQ(ZKGetTexBufferSize(64, 64, ZK_TF_RGBA8, false, 0), 16384u);
  // Three levels, 64, 32 and 16 texels square, at 2 bytes per texel.
  EXPECT_EQ(ZKGetTexBufferSize(64, 64, ZK_TF_RGB565, true, 2), 8192u + 2048u + 512u);
  EXPECT_EQ(ZKGetTexBufferSize(128, 128, ZK_TF_CMPR, false, 0), 8192u);
  // Levels smaller than a tile still take a whole tile.
  EXPECT_EQ(ZKGetTexBufferSize(4, 4, ZK_TF_RGB565, true, 10), 3u * 32u);
  // I8 tiles are 8 x 4, so 10 x 5 rounds up to two tiles each way. In the check above, 4 x 4 has
  // only the levels 4, 2 and 1, so three tiles are counted although ten levels are allowed.
  EXPECT_EQ(ZKGetTexBufferSize(10, 5, ZK_TF_I8, false, 0), 2u * 2u * 32u);
}

// ---- copies into textures -------------------------------------------------------------------------

TEST_F(ZkTest, TextureCopyHalvesWithABoxFilterAndConvertsFormats) {
  Clear(ZKColor{0, 0, 0, 255});
  // A 4 x 4 source: 2 x 2 blocks whose pixels differ.
  Quad(0, 0, 1, 1, ZKColor{100, 0, 0, 255});
  Quad(1, 0, 2, 1, ZKColor{200, 0, 0, 255});
  Quad(0, 1, 2, 2, ZKColor{0, 40, 0, 255});
  Quad(2, 0, 4, 2, ZKColor{0, 0, 255, 255});
  Quad(0, 2, 4, 4, ZKColor{255, 255, 255, 0});
  ZKDrawDone();
  alignas(32) std::uint8_t halved[64] = {};
  ZKSetTexCopySrc(0, 0, 4, 4);
  ZKSetTexCopyDst(2, 2, ZK_TF_RGBA8, true);
  ZKCopyTex(halved, false);
  alignas(32) std::uint8_t full[64] = {};
  // The source rectangle set for the first copy still applies; only the destination changes.
  ZKSetTexCopyDst(4, 4, ZK_TF_RGB565, false);
  // The copy that clears must come second, because it wipes the 4 x 4 source that both copies
  // read.
  ZKCopyTex(full, true);
  ZKDrawDone();
  std::uint8_t rgba[4 * 4 * 4];
  ASSERT_TRUE(ZKDecodeTexture(halved, 2, 2, ZK_TF_RGBA8, nullptr, ZK_TL_RGB5A3, rgba));
  // (100 + 200 + 0 + 0) / 4, (40 + 40) / 4.
  EXPECT_EQ((std::vector<int>{rgba[0], rgba[1], rgba[2], rgba[3]}), (std::vector<int>{75, 20, 0, 255}));
  EXPECT_EQ((std::vector<int>{rgba[4], rgba[5], rgba[6], rgba[7]}), (std::vector<int>{0, 0, 255, 255}));
  // The lower-left block is white with alpha 0, which shows that RGBA8 keeps alpha through the
  // halving.
  EXPECT_EQ((std::vector<int>{rgba[8], rgba[9], rgba[10], rgba[11]}), (std::vector<int>{255, 255, 255, 0}));
  ASSERT_TRUE(ZKDecodeTexture(full, 4, 4, ZK_TF_RGB565, nullptr, ZK_TL_RGB5A3, rgba));
  EXPECT_EQ(rgba[(1 * 4 + 3) * 4 + 2], 255);   // blue at (3, 1)
  // 200 keeps its top five bits, 25, which widen to 25 x 8 + 25 / 4 = 206.
  EXPECT_EQ(rgba[(0 * 4 + 1) * 4 + 0], 206);   // 200 through 5 bits
  // The clearing copy cleared its source rectangle.
  EXPECT_EQ(Pixel(1, 1), 0xFF000000u);
}

}  // namespace
