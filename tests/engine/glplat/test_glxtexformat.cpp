// Texture formats: image sizes, the processor's read sizes, the tiled layouts
// and the decoding and checking of texture headers and bundle records.
#include "engine/lunabox/src/glplat/glxtexformat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sdk/zk/zk.h"

namespace {

// ---- sizes --------------------------------------------------------------------------------

struct TextureSizeCase {
  eZKTextureFormat format;
  u32 width, height, levels;
  // The expected LBTextureSize. The read-size test leaves it 0 and does not look at it, since
  // there the platform's own answer is the expected value.
  u32 bytes;
};

TEST(LBTextureSize, SumsEveryLevelAtTheFormatsOwnBitDepth) {
  // The sums count texels inside the picture, with no tile padding: RGB565 at 64 x 64 is 64 * 64 *
  // 2, then 32 * 32 * 2, then 16 * 16 * 2 bytes. A format past the last one costs nothing. 65535 x
  // 65535 RGBA8 would need 17179344900 bytes, which does not fit a u32, and the result is pinned
  // at 0xFFFFFFFF instead of wrapping to a smaller number.
  const TextureSizeCase cases[] = {
      {ZKTex_RGBA8, 64, 64, 1, 16384},
      {ZKTex_RGB565, 64, 64, 3, 8192 + 2048 + 512},
      {ZKTex_CMPR, 128, 128, 1, 8192},
      // Four bits a texel, not the two bytes of the 16-bit formats.
      {ZKTex_I4, 64, 64, 1, 2048},
      {ZKTex_I4, 64, 64, 2, 2048 + 512},
      {ZKTex_I8, 64, 32, 2, 2048 + 512},
      {ZKTex_A8, 16, 16, 1, 256},
      {ZKTex_CI8, 16, 16, 1, 256},
      {ZKTex_IA8, 8, 8, 4, 128 + 32 + 8 + 2},
      // Halving by shifts: the fifth level of 32 x 8 has no rows.
      {ZKTex_RGB5A3, 32, 8, 5, 512 + 128 + 32 + 8 + 0},
      {ZKTex_Num, 64, 64, 1, 0},
      {ZKTex_RGBA8, 65535, 65535, 1, 0xFFFFFFFFu},
  };
  for (const TextureSizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.width << "x" << c.height << " levels "
                                    << c.levels);
    EXPECT_EQ(LBTextureSize(c.format, c.width, c.height, c.levels), c.bytes);
  }
}

TEST(LBTextureReadSize, IsWhatTheProcessorReadsAndNeverLessThanTheImage) {
  const TextureSizeCase cases[] = {
      {ZKTex_RGB565, 64, 64, 3, 0},  {ZKTex_RGBA8, 16, 16, 5, 0}, {ZKTex_CMPR, 128, 128, 8, 0},
      {ZKTex_I4, 64, 16, 7, 0},      {ZKTex_I8, 24, 12, 1, 0},    {ZKTex_CI8, 8, 4, 4, 0},
      {ZKTex_RGB5A3, 6, 6, 1, 0},    {ZKTex_IA8, 512, 8, 10, 0},  {ZKTex_A8, 1, 1, 1, 0},
  };
  for (const TextureSizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.width << "x" << c.height << " levels "
                                    << c.levels);
    const u32 read = LBTextureReadSize(c.format, c.width, c.height, c.levels);
    // The platform call takes a mipmap flag and the number of the last level, not a count: 3
    // levels become true and 2, one level becomes false and 0.
    EXPECT_EQ(read, ZKGetTexBufferSize(static_cast<u16>(c.width), static_cast<u16>(c.height),
                                       LBPlatformFormat(c.format), c.levels > 1, static_cast<u8>(c.levels - 1)));
    // Reads are made in whole tiles. A 6 x 6 RGB5A3 picture has 72 bytes but covers 2 x 2 tiles of
    // 32 bytes, so 128 are read, and a buffer sized by LBTextureSize alone would be overrun.
    EXPECT_GE(read, LBTextureSize(c.format, c.width, c.height, c.levels));
  }
  // Whole tiles at every level: the image is exactly what is read.
  EXPECT_EQ(LBTextureReadSize(ZKTex_RGB565, 64, 64, 3), LBTextureSize(ZKTex_RGB565, 64, 64, 3));
  EXPECT_EQ(LBTextureReadSize(ZKTex_CMPR, 128, 128, 1), 8192u);
}

TEST(LBPlatformFormat, A8SamplesAsIntensityAndTheRestMapOneToOne) {
  // Indexed by the enum's value, so the order must follow the enum. The second ZK_TF_I8 is the
  // entry for A8. A format added before ZKTex_Num would get a zero entry here until one is
  // written.
  const ZKTexFmt expected[ZKTex_Num] = {ZK_TF_RGB565, ZK_TF_RGB5A3, ZK_TF_CMPR, ZK_TF_RGBA8, ZK_TF_I8,
                                        ZK_TF_I4,     ZK_TF_I8,     ZK_TF_IA8,  ZK_TF_CI8};
  for (u32 f = 0; f < ZKTex_Num; ++f) EXPECT_EQ(LBPlatformFormat(static_cast<eZKTextureFormat>(f)), expected[f]);
  EXPECT_EQ(LBPlatformFormat(ZKTex_Num), ZK_TF_COUNT);
}

TEST(LBDefaultNumBits, GivesEachFormatsDepths) {
  // One row per format in enum order, with columns red, green, blue, alpha. CMPR, A8 and CI8 give
  // 0 throughout, so for them a depth can only come from the texture's record.
  const u8 expected[ZKTex_Num][4] = {{5, 6, 5, 0}, {5, 5, 5, 3}, {0, 0, 0, 0}, {8, 8, 8, 8}, {8, 0, 0, 0},
                                     {4, 0, 0, 0}, {0, 0, 0, 0}, {8, 0, 0, 8}, {0, 0, 0, 0}};
  for (u32 f = 0; f < ZKTex_Num; ++f) {
    for (u32 c = 0; c < 4; ++c) EXPECT_EQ(LBDefaultNumBits(static_cast<eZKTextureFormat>(f), c), expected[f][c]);
  }
  // A channel past alpha or a format past the last gives 0 and does not index beyond the table.
  EXPECT_EQ(LBDefaultNumBits(ZKTex_RGBA8, 4), 0);
  EXPECT_EQ(LBDefaultNumBits(ZKTex_Num, 0), 0);
}

// ---- tiling -----------------------------------------------------------------------------------

std::vector<u8> Tiled(eZKTextureFormat format, u32 width, u32 height, const std::vector<u8>& linear, bool swap) {
  // LBSwizzle writes whole tiles, so the buffer has the read size and not the picture's. The 0xAB
  // fill lets a test tell a byte that was left alone from one that was set to zero.
  std::vector<u8> out(LBTextureReadSize(format, width, height, 1), 0xAB);
  LBSwizzle(out.data(), linear.data(), width, height, format, swap);
  return out;
}

TEST(LBSwizzle, RGBA8TilesHoldAlphaRedPairsThenGreenBluePairs) {
  // 8 x 4 texels: two tiles side by side; texel i of the image is (i, i + 64, i + 128, i + 192) mod 256.
  const u32 w = 8, h = 4;
  std::vector<u8> linear(w * h * 4);
  // With i below 32 the four channels occupy separate ranges (red 0 to 31, green 64 to 95, blue
  // 128 to 159, alpha 192 to 223), so a byte from the wrong channel cannot match by chance.
  for (u32 i = 0; i < w * h; ++i) {
    linear[i * 4 + 0] = static_cast<u8>(i);
    linear[i * 4 + 1] = static_cast<u8>(i + 64);
    linear[i * 4 + 2] = static_cast<u8>(i + 128);
    linear[i * 4 + 3] = static_cast<u8>(i + 192);
  }
  const std::vector<u8> out = Tiled(ZKTex_RGBA8, w, h, linear, false);
  ASSERT_EQ(out.size(), 128u);
  for (u32 tile = 0; tile < 2; ++tile) {
    for (u32 k = 0; k < 16; ++k) {
      // Texel k of a 4 x 4 tile as an index into the image. For tile 1 and k = 6 it is 1 * 8 + 4 +
      // 2 = 14, whose alpha, 206, is expected at byte 64 + 12 and whose red, 14, at the byte after
      // it.
      const u32 texel = (k / 4) * w + tile * 4 + k % 4;
      const u8* base = out.data() + tile * 64;
      EXPECT_EQ(base[2 * k], static_cast<u8>(texel + 192)) << "alpha of tile " << tile << " texel " << k;
      EXPECT_EQ(base[2 * k + 1], static_cast<u8>(texel)) << "red";
      EXPECT_EQ(base[32 + 2 * k], static_cast<u8>(texel + 64)) << "green";
      EXPECT_EQ(base[32 + 2 * k + 1], static_cast<u8>(texel + 128)) << "blue";
    }
  }
}

struct ByteTileCase {
  eZKTextureFormat format;
  u32 width, height;      // two tiles side by side
  // The product is 32 in each case, the bytes of one tile, and the test's tile * 32 offset relies
  // on that. I4 packs two texels a byte, so its 8 x 8 tile has 8 rows of 4 bytes.
  u32 tileRowBytes, tileRows;
  bool swap;
};

TEST(LBSwizzle, ByteFormatsTileRowsOneAfterAnother) {
  const ByteTileCase cases[] = {
      {ZKTex_RGB565, 8, 4, 8, 4, false}, {ZKTex_IA8, 8, 4, 8, 4, true}, {ZKTex_I8, 16, 4, 8, 4, false},
      {ZKTex_CI8, 16, 4, 8, 4, false},   {ZKTex_I4, 16, 8, 4, 8, false},
  };
  for (const ByteTileCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << (c.swap ? " swapped" : ""));
    const u32 rowBytes = c.tileRowBytes * 2;
    std::vector<u8> linear(rowBytes * c.height);
    // The 64 values run from 1 to 190 without repeating, so any misplaced byte shows.
    for (u32 i = 0; i < linear.size(); ++i) linear[i] = static_cast<u8>(i * 3 + 1);
    const std::vector<u8> out = Tiled(c.format, c.width, c.height, linear, c.swap);
    ASSERT_EQ(out.size(), 64u);
    for (u32 tile = 0; tile < 2; ++tile) {
      for (u32 row = 0; row < c.tileRows; ++row) {
        for (u32 b = 0; b < c.tileRowBytes; ++b) {
          // For I4, where an image row is 8 bytes, byte 3 of row 2 in tile 1 comes from 2 * 8 + 4
          // + 3 = 23 and lands at 32 + 2 * 4 + 3 = 43.
          u32 source = row * rowBytes + tile * c.tileRowBytes + b;
          if (c.swap) source ^= 1;   // each 16-bit value byte-swapped
          EXPECT_EQ(out[tile * 32 + row * c.tileRowBytes + b], linear[source])
              << "tile " << tile << " row " << row << " byte " << b;
        }
      }
    }
  }
}

TEST(LBSwizzle, LeavesCompressedImagesAloneAndZeroFillsPartTiles) {
  std::vector<u8> linear(32, 0x11);
  const std::vector<u8> compressed = Tiled(ZKTex_CMPR, 8, 8, linear, false);
  // The fill survives in full: for CMPR nothing is written, so a caller has to place compressed
  // data itself.
  for (u8 b : compressed) EXPECT_EQ(b, 0xAB);

  // 6 x 6 RGB565: 2 x 2 tiles, texels outside the picture are zero.
  std::vector<u8> picture(6 * 6 * 2);
  // Starting at 1 keeps zero out of the picture, so a zero in the output can only be padding.
  for (u32 i = 0; i < picture.size(); ++i) picture[i] = static_cast<u8>(i + 1);
  const std::vector<u8> out = Tiled(ZKTex_RGB565, 6, 6, picture, false);
  ASSERT_EQ(out.size(), 128u);
  // Texel (5, 5) is in the bottom-right tile, row 1, column 1.
  EXPECT_EQ(out[96 + 1 * 8 + 1 * 2], picture[(5 * 6 + 5) * 2]);
  EXPECT_EQ(out[96 + 1 * 8 + 1 * 2 + 1], picture[(5 * 6 + 5) * 2 + 1]);
  // Texel (6, 5) lies outside.
  EXPECT_EQ(out[96 + 1 * 8 + 2 * 2], 0);
  // Row 2 of the bottom-right tile is image row 6, below the picture.
  EXPECT_EQ(out[96 + 2 * 8], 0);
}

// ---- records ---------------------------------------------------------------------------------------

TEST(LBReadTextureHeader, DecodesTheBigEndianFieldsAtTheirOffsets) {
  // Levels lie at offset 0, the format at 4, four channel depths at 8, the missing flag at 12,
  // width at 14, height at 16 and the palette count at 20. Bytes 13, 18 and 19 are unused. Read in
  // the wrong byte order, the width 0x01 0x00 would be 1 instead of 256.
  const u8 bytes[24] = {0, 0, 0, 3,  0, 0, 0, 1,  5, 5, 5, 0xFF,  1, 0,  0x01, 0x00,
                        0x00, 0x40,  0, 0,  0, 0, 0x01, 0x00};
  ZKTextureHeader header;
  ASSERT_TRUE(LBReadTextureHeader(bytes, sizeof bytes, &header));
  EXPECT_EQ(header.numLevels, 3u);
  EXPECT_EQ(header.format, static_cast<u32>(ZKTex_RGB5A3));
  EXPECT_EQ(header.bits[0], 5);
  EXPECT_EQ(header.bits[3], LB_BITS_UNKNOWN);
  EXPECT_EQ(header.missing, 1);
  EXPECT_EQ(header.width, 256);
  EXPECT_EQ(header.height, 64);
  EXPECT_EQ(header.numPaletteEntries, 256u);
  EXPECT_FALSE(LBReadTextureHeader(bytes, 23, &header));
}

struct CheckCase {
  const char* what;
  ZKTextureHeader header;
  // Counts the whole record, the 24-byte header included.
  u32 size;
  bool accepted;
};

TEST(LBCheckTextureHeader, RefusesWhatTheDataCannotHoldOrThePlatformCannotDraw) {
  const u32 rgb565 = 24 + 8 * 8 * 2;
  // Apart from the exact-size cases, sizes are ample so that only the named fault can cause the
  // refusal. An 8 x 8 image has levels of 8, 4, 2 and 1, so four pass and five do not. The palette
  // record needs 24 + 32 + 16 * 2 = 88 bytes, and 87 are refused. For the huge sides the image
  // size saturates at 0xFFFFFFFF, and adding the header in 32 bits would wrap to 23.
  const CheckCase cases[] = {
      {"a plain texture", {1, ZKTex_RGB565, {}, 0, 8, 8, 0}, rgb565, true},
      {"one byte short", {1, ZKTex_RGB565, {}, 0, 8, 8, 0}, rgb565 - 1, false},
      {"unknown format", {1, ZKTex_Num, {}, 0, 8, 8, 0}, 1000, false},
      {"no width", {1, ZKTex_RGB565, {}, 0, 0, 8, 0}, 1000, false},
      {"no levels", {0, ZKTex_RGB565, {}, 0, 8, 8, 0}, 1000, false},
      {"levels to 1 x 1", {4, ZKTex_RGB565, {}, 0, 8, 8, 0}, 1000, true},
      {"a level past 1 x 1", {5, ZKTex_RGB565, {}, 0, 8, 8, 0}, 1000, false},
      {"a palette", {1, ZKTex_CI8, {}, 0, 8, 4, 16}, 24 + 32 + 32, true},
      {"palette past the data", {1, ZKTex_CI8, {}, 0, 8, 4, 16}, 24 + 32 + 31, false},
      {"colour index without palette", {1, ZKTex_CI8, {}, 0, 8, 4, 0}, 1000, false},
      {"257 palette entries", {1, ZKTex_CI8, {}, 0, 8, 4, 257}, 100000, false},
      {"huge sides", {1, ZKTex_RGBA8, {}, 0, 65535, 65535, 0}, 0xFFFFFFFFu, false},
  };
  for (const CheckCase& c : cases) {
    // Set to something non-null first, so the accepted cases prove that the check clears it.
    const char* why = "unset";
    EXPECT_EQ(LBCheckTextureHeader(c.header, c.size, &why), c.accepted) << c.what;
    if (c.accepted) {
      EXPECT_EQ(why, nullptr) << c.what;
    } else {
      EXPECT_NE(why, nullptr) << c.what;
    }
  }
}

TEST(LBReadBundle, DecodesTheHeaderAndDirectoryEntries) {
  const u8 bytes[48] = {0x47, 0x4C, 0x54, 0x42, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0,
                        0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0, 0, 0, 0, 0x98, 0, 0, 0, 0,
                        0x9A, 0xBC, 0xDE, 0xF0, 0, 0, 0, 0xA0, 0, 0, 1, 0, 0, 0, 0, 0};
  glTexBundleHeader header;
  ASSERT_TRUE(LBReadBundleHeader(bytes, sizeof bytes, &header));
  EXPECT_EQ(header.tag, 0x474C5442u);
  EXPECT_EQ(header.numTextures, 2u);
  EXPECT_EQ(LBBundleDataStart(header.numTextures), 48u);
  glTexBundleDict entry;
  // The pointer is to the directory's start, after the 16-byte header, so index 1 reads the entry
  // at byte 32.
  LBReadBundleDict(bytes + 16, 1, &entry);
  EXPECT_EQ(entry.handle, 0x9ABCDEF0u);
  EXPECT_EQ(entry.offset, 0xA0u);
  EXPECT_EQ(entry.size, 0x100u);
  EXPECT_FALSE(LBReadBundleHeader(bytes, 15, &header));
  // The sum is 68719476736. In 32 bits it would wrap to 0, and a directory that large would seem
  // to fit any bundle.
  EXPECT_EQ(LBBundleDataStart(0xFFFFFFFFu), 16u + 16u * 0xFFFFFFFFull);
}

}  // namespace
