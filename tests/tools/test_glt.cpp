// The texture bundle writer: what the game's loader finds in what it writes
// (handles, sizes, byte offsets, texels as the graphics interface decodes
// them), its refusals, recipes, the command line and the default disc's
// "art/global.glt".
#include "tools/glt/gltwriter.h"

#include <gtest/gtest.h>

#include "tests/tools/tools_test_util.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/dvd/dvd.h"
#include "sdk/zk/zk.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

using namespace tools::glt;
using toolstest::Joined;

// A picture of varied texels: red across, green down, blue along the diagonal,
// alpha varied too when translucent, else 255.
GltImage Varied(u32 width, u32 height, bool translucent) {
  GltImage image;
  image.width = width;
  image.height = height;
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      // Dividing by width - 1 makes the last column reach exactly 255; at 16 wide the step is 17.
      // Width and height must be at least 2, or this divides by zero.
      image.rgba.push_back(static_cast<u8>(x * 255 / (width - 1)));
      image.rgba.push_back(static_cast<u8>(y * 255 / (height - 1)));
      // Half the range for each direction keeps a square picture within a byte: at 16 x 16 the far
      // corner is 30 * 127 / 15 = 254.
      image.rgba.push_back(static_cast<u8>((x + y) * 127 / (width - 1)));
      // In a 16 x 16 picture x * 16 + y takes each value from 0 to 255 once, so every alpha value
      // is tried.
      image.rgba.push_back(translucent ? static_cast<u8>((x * 16 + y) & 0xFF) : 255);
    }
  }
  return image;
}

// A grey picture: every channel, alpha included, the same value.
GltImage Grey(u32 width, u32 height) {
  GltImage image;
  image.width = width;
  image.height = height;
  // The cast keeps the low byte: texel 7 is 259, stored as 3. As 37 is odd, the 256 texels of a 16
  // x 16 picture get 256 different values.
  for (u32 i = 0; i < width * height; ++i) image.rgba.insert(image.rgba.end(), 4, static_cast<u8>(i * 37));
  return image;
}

// 4 x 4 cells of two colours that RGB565 holds exactly, the right half transparent.
GltImage Blocks(u32 width, u32 height) {
  GltImage image;
  image.width = width;
  image.height = height;
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      // Halving the coordinates makes a cell two texels wide and high, so each 4 x 4 block holds
      // both colours.
      const bool first = ((x / 2) + (y / 2)) % 2 == 0;
      // The greens survive six bits: 130 becomes 32 and expands to 128 + 2, 65 becomes 16 and
      // expands to 64 + 1. At 16 wide the transparent half begins at x = 8, a block edge, so no
      // block mixes opaque and transparent texels.
      const u8 texel[4] = {static_cast<u8>(first ? 255 : 0), static_cast<u8>(first ? 130 : 65),
                           static_cast<u8>(first ? 0 : 255), static_cast<u8>(x < width / 2 ? 255 : 0)};
      image.rgba.insert(image.rgba.end(), texel, texel + 4);
    }
  }
  return image;
}

// A colour ramp from left to right, the same in every row.
GltImage Ramp(u32 width, u32 height) {
  GltImage image;
  image.width = width;
  image.height = height;
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      // Red rises by 16 a column while green falls by 16. A block's first four reds are 0, 16, 32
      // and 48, so the middle two are the thirds between the end points, as CMPR blends them.
      // Beyond 16 columns the values would wrap.
      const u8 texel[4] = {static_cast<u8>(x * 16), static_cast<u8>(255 - x * 16), 128, 255};
      image.rgba.insert(image.rgba.end(), texel, texel + 4);
    }
  }
  return image;
}

// Fills in what the tests vary; the channel bits and the missing flag keep the defaults of
// GltTexture unless a test sets them afterwards.
GltTexture Texture(const std::string& name, GltFormat format, const GltImage& image, u32 levels = 1) {
  GltTexture t;
  t.name = name;
  t.format = format;
  t.image = image;
  t.levels = levels;
  return t;
}

// ---- the fixture: the game's texture registry over fresh graphics memory ---------------------

class GltLoadTest : public testing::Test {
protected:
  void SetUp() override {
    // Graphics memory is set up before the registry that works over it. A fatal failure here makes
    // the test framework skip the test's body.
    ASSERT_TRUE(glxInitMemory());
    glxInitTex();
    // With no callback set, a load runs without any hook from outside the test.
    glx_SetLoadCallback(nullptr);
  }

  // Takes textures all the way from the writer to the game's parser. A refusal by the writer is
  // reported here with its messages and returned as false; entries may be null when the test has
  // no use for the directory.
  static bool Load(const std::vector<GltTexture>& textures, std::vector<GltEntry>* entries = nullptr) {
    std::vector<u8> bytes;
    std::vector<std::string> errors;
    if (!BuildGlt(textures, &bytes, entries, &errors)) {
      ADD_FAILURE() << Joined(errors);
      return false;
    }
    return glxParseTextureBundle(bytes.data(), static_cast<u32>(bytes.size()));
  }

  // Level 0 of a loaded texture as the graphics interface decodes it.
  static std::vector<u8> Decode(const PlatTexture& texture, u32 offset = 0, u32 width = 0, u32 height = 0) {
    // A zero width or height stands for the texture's own. To read a smaller level, the caller
    // passes that level's size and its byte offset from the start of the tiled texels.
    width = width != 0 ? width : texture.m_Width;
    height = height != 0 ? height : texture.m_Height;
    std::vector<u8> rgba(width * height * 4);
    // Palette entries are read as RGB5A3, which is the form a CI8 texture's colours take here.
    EXPECT_TRUE(ZKDecodeTexture(texture.m_pTiled + offset, static_cast<u16>(width), static_cast<u16>(height),
                                LBPlatformFormat(texture.m_Format), texture.m_pPalette, ZK_TL_RGB5A3, rgba.data()));
    return rgba;
  }
};

// ---- what the loader finds -------------------------------------------------------------------------

struct FormatCase {
  GltFormat format;
  GltImage image;
  // The greatest difference allowed for an eight-bit channel after encoding and decoding; 0 asks
  // for an exact match.
  int colourTolerance;
  int alphaTolerance;
  bool alphaAsIntensity;   // the format samples as (I, I, I, I) or (I, I, I, A)
};

TEST_F(GltLoadTest, EveryFormatLoadsUnderItsNameHashAndDecodesToItsPicture) {
  // The tolerances follow from the bits kept. Five bits step by about 8, so the nearest value is
  // within 4; four bits step by 17, within 8; the three alpha bits of a translucent RGB5A3 texel
  // step by about 36, within 18. Formats that keep whole bytes allow 0, and IA8 gets 1 for
  // rounding its luminance.
  const FormatCase cases[] = {
      {GltFormat::RGB565, Varied(16, 16, false), 4, 0, false},
      {GltFormat::RGB5A3, Varied(16, 16, false), 4, 0, false},
      {GltFormat::RGB5A3, Varied(16, 16, true), 8, 18, false},
      {GltFormat::RGBA8, Varied(16, 16, true), 0, 0, false},
      {GltFormat::I8, Grey(16, 16), 0, 0, true},
      {GltFormat::I4, Grey(16, 16), 8, 8, true},
      {GltFormat::A8, Grey(16, 16), 0, 0, true},
      {GltFormat::IA8, Varied(16, 16, true), 1, 0, false},
      {GltFormat::CI8, Blocks(16, 16), 4, 0, false},   // RGB5A3 entries: five bits of green
      {GltFormat::CMPR, Blocks(16, 16), 0, 0, false},
      // A ramp: every block's texels lie on the line between its end points.
      {GltFormat::CMPR, Ramp(16, 16), 8, 0, false},
  };
  std::vector<GltTexture> textures;
  for (const FormatCase& c : cases) {
    // The number is the index the texture is about to take, so names, and with them handles,
    // differ even where a format occurs twice.
    textures.push_back(Texture("test/" + std::to_string(textures.size()), c.format, c.image));
  }
  std::vector<GltEntry> entries;
  // All cases go into one bundle and load together, so entries, textures and cases share an index
  // below.
  ASSERT_TRUE(Load(textures, &entries));

  for (std::size_t i = 0; i < textures.size(); ++i) {
    const FormatCase& c = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i << " " << GltFormatName(c.format));
    // The loader knows a texture by the hash of its name, not by the name, so the directory's
    // handle has to equal the game's own hash.
    const u32 handle = tzStringHash(textures[i].name.c_str());
    EXPECT_EQ(entries[i].handle, handle);
    EXPECT_EQ(entries[i].offset % GLTWRITER_RECORD_ALIGNMENT, 0u);
    const PlatTexture* texture = glx_GetTex(handle, false, false);
    ASSERT_NE(texture, nullptr);
    // The cast works because both enumerations give a format the same number; this check fails if
    // they drift apart.
    EXPECT_EQ(texture->m_Format, static_cast<eZKTextureFormat>(c.format));
    EXPECT_EQ(texture->m_Width, 16);
    EXPECT_EQ(texture->m_Height, 16);
    // The texture was built without channel depths, and the default must arrive in the registry as
    // the game's "unknown" value.
    EXPECT_EQ(texture->m_Bits[3], LB_BITS_UNKNOWN);
    const u32 palette = static_cast<u32>(texture->m_NumPaletteEntries) * 2;
    // A record is its 24-byte header, the tiled texels and two bytes for each palette entry. For
    // I8 at 16 x 16 that is 24 + 256 + 0 = 280.
    EXPECT_EQ(entries[i].size, 24 + LBTextureSize(texture->m_Format, 16, 16, 1) + palette);

    const std::vector<u8> decoded = Decode(*texture);
    for (u32 t = 0; t < 16 * 16; ++t) {
      const u8* source = &c.image.rgba[t * 4];
      const u8* got = &decoded[t * 4];
      u8 expected[4] = {source[0], source[1], source[2], source[3]};
      // These formats store one value, which decodes into all four channels. A8 takes it from the
      // picture's alpha, I8 and I4 are compared with its red.
      if (c.alphaAsIntensity) {
        const u8 value = c.format == GltFormat::A8 ? source[3] : source[0];
        std::memset(expected, value, 4);
      } else if (c.format == GltFormat::IA8) {
        // The weights add up to 256, so the shift divides by their sum and 128 rounds to nearest.
        // White gives 65408 >> 8 = 255, pure red 19763 >> 8 = 77.
        const u8 luminance = static_cast<u8>((source[0] * 77 + source[1] * 150 + source[2] * 29 + 128) >> 8);
        expected[0] = expected[1] = expected[2] = luminance;
      }
      // A fully transparent texel need not keep its colour in these two formats, so alpha alone is
      // compared. This has to come before the colour checks, which would fail on such texels.
      if ((c.format == GltFormat::CMPR || c.format == GltFormat::CI8) && expected[3] == 0) {
        EXPECT_EQ(got[3], 0) << "texel " << t;
        continue;
      }
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expected[k], c.colourTolerance) << "texel " << t << " channel " << k;
      EXPECT_NEAR(got[3], expected[3], c.alphaTolerance) << "texel " << t;
    }
  }
}

TEST_F(GltLoadTest, TilesAreTheOnesTheGameMakesOfTheSameTexels) {
  // Formats whose texels are plain bytes of the picture: the game's own tiler
  // of the linear texels must give the writer's bytes.
  const GltImage image = Varied(16, 8, true);
  struct Case {
    GltFormat format;
    u32 bytesPerTexel;
    // Used when a linear texel is not the picture's whole four bytes.
    int channels[2];   // picture channels of a linear texel; -1 none
  };
  // RGBA8 copies all four picture bytes, so its channels stay unused at -1; A8 takes channel 3,
  // the alpha.
  const Case cases[] = {{GltFormat::RGBA8, 4, {-1, -1}}, {GltFormat::A8, 1, {3, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(GltFormatName(c.format));
    std::vector<u8> linear;
    for (u32 t = 0; t < 16 * 8; ++t) {
      // Lays the texels out row by row, as the game's tiler expects its input: four bytes each for
      // RGBA8, a single byte for A8.
      if (c.bytesPerTexel == 4) {
        linear.insert(linear.end(), &image.rgba[t * 4], &image.rgba[t * 4] + 4);
      } else {
        linear.push_back(image.rgba[t * 4 + c.channels[0]]);
      }
    }
    std::vector<u8> writer, palette;
    std::string error;
    // The palette is an output the call requires; neither format here is indexed, so it is not
    // compared.
    ASSERT_TRUE(GltEncodeLevel(image, c.format, &writer, &palette, &error)) << error;
    std::vector<u8> game(LBTextureReadSize(static_cast<eZKTextureFormat>(c.format), 16, 8, 1));
    LBSwizzle(game.data(), linear.data(), 16, 8, static_cast<eZKTextureFormat>(c.format), false);
    // Comparing the vectors checks length as well as content, so the writer's level must also have
    // the size the game computes.
    EXPECT_EQ(writer, game);
  }
}

TEST_F(GltLoadTest, MipmapLevelsFollowEachOtherHalvedByTheBoxFilter) {
  const GltImage image = Varied(32, 32, false);
  // RGBA8 loses nothing in encoding, so the decoded levels can be compared exactly with the
  // filtered pictures.
  ASSERT_TRUE(Load({Texture("test/mips", GltFormat::RGBA8, image, 3)}));
  const PlatTexture* texture = glx_GetTex(tzStringHash("test/mips"), false, false);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->m_Levels, 3);
  const GltImage half = GltHalve(image);
  // Level 1 starts after the 32 * 32 * 4 = 4096 bytes of level 0.
  EXPECT_EQ(Decode(*texture, 32 * 32 * 4, 16, 16), half.rgba);
  // Each level is halved from the one before it, not from the full picture; rounding twice can
  // give other values than one larger filter would. Level 2 starts at 4096 + 1024 = 5120.
  const GltImage quarter = GltHalve(half);
  EXPECT_EQ(Decode(*texture, 32 * 32 * 4 + 16 * 16 * 4, 8, 8), quarter.rgba);
}

// ---- refusals ----------------------------------------------------------------------------------------

TEST(GltWriter, RefusesTexturesThatBreakTheRules) {
  // 1024 texels of varied colour and alpha, to overrun the 256 entries that a one-byte index can
  // reach.
  GltImage manyColours = Varied(32, 32, true);
  struct Case {
    const char* what;
    std::vector<GltTexture> textures;
    const char* error;
  };
  // Every level must consist of whole tiles, not just the first. RGB565 at 8 x 8 goes 8, 4, 2 and
  // fails at level 2; CMPR has larger tiles, so 16, 8, 4 fails there too. The record limit counts
  // the header: 256 x 260 RGBA8 takes 266240 + 24 = 266264 bytes, above 264192.
  const Case cases[] = {
      {"part tiles", {Texture("a", GltFormat::I8, Grey(12, 4))}, "not whole 8x4 tiles of I8"},
      {"a level below a tile", {Texture("a", GltFormat::RGB565, Grey(8, 8), 3)}, "level 2: a level of 2x2"},
      {"a small CMPR level", {Texture("a", GltFormat::CMPR, Blocks(16, 16), 3)}, "level 2: a level of 4x4"},
      {"too many colours", {Texture("a", GltFormat::CI8, manyColours)}, "more than 256 colours"},
      {"a record beyond the staging buffer", {Texture("a", GltFormat::RGBA8, Varied(256, 260, false))},
       "more than the 264192"},
      {"capitals", {Texture("Global/White", GltFormat::RGB565, Grey(4, 4))}, "lower case"},
      {"two of one name", {Texture("a", GltFormat::RGB565, Grey(4, 4)), Texture("a", GltFormat::I8, Grey(8, 4))},
       "has the handle of \"a\""},
      {"no levels", {Texture("a", GltFormat::RGB565, Grey(4, 4), 0)}, "at least one level"},
  };
  for (const Case& c : cases) {
    std::vector<u8> bytes;
    std::vector<std::string> errors;
    EXPECT_FALSE(BuildGlt(c.textures, &bytes, nullptr, &errors)) << c.what;
    EXPECT_NE(Joined(errors).find(c.error), std::string::npos) << c.what << ": " << Joined(errors);
    // A refused list must leave the output empty, so a caller cannot write out half a bundle.
    EXPECT_TRUE(bytes.empty()) << c.what;
  }
  // The largest RGBA8 record that fits: 256 x 256 and its header.
  std::vector<u8> bytes;
  std::vector<std::string> errors;
  // 256 * 256 * 4 + 24 = 262168 bytes, below the limit of 264192, so the refusal above is not
  // simply of large textures.
  EXPECT_TRUE(BuildGlt({Texture("a", GltFormat::RGBA8, Varied(256, 256, false))}, &bytes, nullptr, &errors));
}

TEST(GltWriter, LaysTheHeaderDirectoryAndRecordsOutAsTheFormatSays) {
  std::vector<u8> bytes;
  std::vector<GltEntry> entries;
  std::vector<std::string> errors;
  // The first texture sets some fields and leaves others alone, so the record shows both given and
  // default values.
  GltTexture first = Texture("global/white", GltFormat::RGB565, Grey(4, 4));
  first.bits[0] = 5;
  first.bits[3] = 0;
  first.missing = true;
  ASSERT_TRUE(BuildGlt({first, Texture("global/four", GltFormat::I8, Grey(8, 4))}, &bytes, &entries, &errors));
  // Reads a big-endian word: the bundle keeps the console's byte order, whatever machine runs the
  // test.
  const auto word = [&](std::size_t at) {
    return (u32(bytes[at]) << 24) | (u32(bytes[at + 1]) << 16) | (u32(bytes[at + 2]) << 8) | bytes[at + 3];
  };
  // The bundle opens with 16 bytes, beginning with the tag and the texture count. Directory
  // entries of 16 bytes follow, each starting with handle, offset and size.
  EXPECT_EQ(word(0), GLTWRITER_TAG);
  EXPECT_EQ(word(4), 2u);
  EXPECT_EQ(word(16), tzStringHash("global/white"));
  // Offsets count from the end of the directory, not from the start of the bundle, so the first
  // record has offset 0.
  EXPECT_EQ(word(20), 0u);
  // The size is header plus texels: 4 * 4 texels of two bytes make 32. It leaves out the padding
  // between records, so 56 is stored although the next record starts at 64.
  EXPECT_EQ(word(24), 24u + 32u);
  EXPECT_EQ(word(32), tzStringHash("global/four"));
  EXPECT_EQ(word(36), 64u);   // the second record starts on a 32-byte boundary
  EXPECT_EQ(word(40), 24u + 32u);
  // 16 bytes of header and two entries of 16 put the first record at 48.
  const std::size_t record = 48;
  // The record's first word is the number of levels.
  EXPECT_EQ(word(record + 0), 1u);
  EXPECT_EQ(word(record + 4), 0u);
  // Bytes 8 to 11 are the four channel depths. Those set above read 5 and 0; the untouched one at
  // byte 9 stays 0xFF.
  EXPECT_EQ(bytes[record + 8], 5);
  EXPECT_EQ(bytes[record + 9], 0xFF);
  EXPECT_EQ(bytes[record + 11], 0);
  // The missing flag, in the byte just before the padding and the width.
  EXPECT_EQ(bytes[record + 12], 1);
  // Width and height are 16-bit values. Width fills the low half of the word at 12, height the
  // high half of the word at 16, hence the mask here and the shift below.
  EXPECT_EQ(word(record + 12) & 0xFFFF, 4u);          // width
  EXPECT_EQ(word(record + 16) >> 16, 4u);             // height
  EXPECT_EQ(word(record + 20), 0u);                   // palette entries
  // Directory end at 48, first record padded from 56 to 64, second record 56 with no padding after
  // it: 168 bytes.
  EXPECT_EQ(bytes.size(), 48u + 64u + 56u);
}

// ---- recipes ------------------------------------------------------------------------------------------

TEST(GltRecipe, ReadsTexturesOptionsAndShapes) {
  std::vector<std::string> errors;
  // The lines between them use each option and five shapes. Format names are read without regard
  // to case, as "rgb565" shows, and options stand between the size and the shape.
  const std::vector<GltTexture> textures = ParseGltRecipe(
      "# comment\n"
      "global/white RGB565 8x8 bits=5,6,5,0 solid 255,255,255,255   # white\n"
      "global/checkers rgb565 16x8 levels=2 missing checker 4 10,20,30,40 50,60,70,80\n"
      "global/ramp I8 8x4 ramp 0,0,0,0 255,255,255,255\n"
      "global/blob IA8 32x32 blob 255,255,255,255 0,0,0,0\n"
      "global/grid I8 16x16 grid 8 1 255,255,255,255 0,0,0,0\n",
      "global.txt", &errors);
  EXPECT_EQ(Joined(errors), "");
  // Fatal when it fails, because the checks below index all five textures.
  ASSERT_EQ(textures.size(), 5u);
  EXPECT_EQ(textures[0].name, "global/white");
  EXPECT_EQ(textures[0].bits[1], 6);
  EXPECT_EQ(textures[0].bits[3], 0);
  EXPECT_EQ(textures[0].image.rgba, std::vector<u8>(8 * 8 * 4, 255));
  const GltTexture& checkers = textures[1];
  EXPECT_EQ(checkers.format, GltFormat::RGB565);
  EXPECT_EQ(checkers.levels, 2u);
  EXPECT_TRUE(checkers.missing);
  // A line without "bits=" keeps the writer's default depths.
  EXPECT_EQ(checkers.bits[0], GLTWRITER_BITS_DEFAULT);
  // Points at a texel's four bytes in the row-by-row picture; adding 0 to 3 picks the channel.
  const auto texel = [](const GltTexture& t, u32 x, u32 y) { return &t.image.rgba[(y * t.image.width + x) * 4]; };
  EXPECT_EQ(texel(checkers, 3, 3)[0], 10);    // top-left cell: the first colour
  // With cells of 4, x = 3 is still in the first cell and x = 4 in the second. At (4, 4) both
  // directions have moved on by one cell, so the first colour returns, with its alpha of 40.
  EXPECT_EQ(texel(checkers, 4, 0)[0], 50);
  EXPECT_EQ(texel(checkers, 4, 4)[3], 40);
  // The ramp reaches both colours exactly: the first column has the first, column 7 of 8 the
  // second.
  EXPECT_EQ(texel(textures[2], 0, 0)[0], 0);
  EXPECT_EQ(texel(textures[2], 7, 3)[0], 255);
  // An even-sized picture has its centre between texels, and (16, 16) lies half a texel beyond it,
  // so the value may fall slightly short of 255.
  EXPECT_GE(texel(textures[3], 16, 16)[3], 250);   // the blob's centre
  EXPECT_EQ(texel(textures[3], 0, 0)[3], 0);       // outside the circle
  // Lines one texel wide repeat every 8 texels, so column 8 is on one and column 9 is not. Row 3
  // is used because no horizontal line crosses it.
  EXPECT_EQ(texel(textures[4], 8, 3)[0], 255);     // on a line
  EXPECT_EQ(texel(textures[4], 9, 3)[0], 0);
}

TEST(GltRecipe, PaintsTheMetersHalfRingAndTheMarkersPointer) {
  std::vector<std::string> errors;
  const std::vector<GltTexture> textures = ParseGltRecipe(
      "fe/track RGB5A3 100x100 halfring 300 100 0,0,0,255 0,0,0,0\n"
      "fe/marker RGB5A3 40x40 pointer 1 255,0,0,255 255,0,0,0\n"
      "fe/glow RGB5A3 40x40 pointer 8 255,0,0,255 255,0,0,0\n",
      "fe.txt", &errors);
  EXPECT_EQ(Joined(errors), "");
  ASSERT_EQ(textures.size(), 3u);
  // The shapes here differ between their colours by alpha, so testing that channel tells where
  // something is painted.
  const auto alpha = [](const GltTexture& t, u32 x, u32 y) { return t.image.rgba[(y * t.image.width + x) * 4 + 3]; };
  const GltTexture& track = textures[0];
  // The numbers are thousandths of the picture's size: 300 is a radius of 30 texels in 100, and a
  // ring 100 wide reaches 5 texels to either side, from 25 to 35. Row 80 is about 30 below the
  // centre, in the middle of the ring.
  EXPECT_EQ(alpha(track, 50, 80), 255) << "on the ring below the centre (radius 0.3, 0.25 to 0.35)";
  // Row 52 is a little below the centre line, so it belongs to the painted lower half; column 20
  // is about 30 left of the centre.
  EXPECT_EQ(alpha(track, 20, 52), 255) << "at the left end of the half";
  EXPECT_EQ(alpha(track, 50, 20), 0) << "the upper half is empty";
  EXPECT_EQ(alpha(track, 50, 50), 0) << "the centre is empty";
  // Row 95 is about 45 below the centre, beyond the outer radius of 35.
  EXPECT_EQ(alpha(track, 50, 95), 0) << "outside the ring";
  // Marker and glow have the same shape and differ in the first number, 1 against 8, which sets
  // how wide the soft edge is.
  const GltTexture& marker = textures[1];
  EXPECT_EQ(alpha(marker, 20, 12), 255) << "inside, under the top edge";
  EXPECT_EQ(alpha(marker, 20, 3), 0) << "above it";
  EXPECT_EQ(alpha(marker, 8, 30), 0) << "beside the point";
  EXPECT_GT(alpha(marker, 20, 33), 0) << "the point reaches down";
  // The glow's edge is softer: part-way just outside the marker's edge.
  const u8 glowEdge = alpha(textures[2], 20, 4);
  EXPECT_GT(glowEdge, 0);
  EXPECT_LT(glowEdge, 255);
  EXPECT_EQ(alpha(textures[2], 20, 20), 255);

  // Gives one number where the shape takes two. The error list is reused, which works because it
  // was checked to be empty above.
  ParseGltRecipe("fe/bad RGB5A3 8x8 halfring 400 0,0,0,255 0,0,0,0\n", "fe.txt", &errors);
  EXPECT_NE(Joined(errors).find("\"halfring\" takes 2 numbers and 2 colours"), std::string::npos) << Joined(errors);
}

TEST(GltRecipe, ReportsEveryFaultyLine) {
  struct Case {
    const char* line;
    const char* error;
  };
  // One fault a line, each caught at another step: word count, format, size, options, shape name,
  // and the shape's numbers and colours. A colour needs four values of 0 to 255, so 256 and a
  // group of three are both refused.
  const Case cases[] = {
      {"a RGB565 8x8", "expected"},
      {"a RGB777 8x8 solid 1,2,3,4", "unknown format"},
      {"a RGB565 8by8 solid 1,2,3,4", "is not <width>x<height>"},
      {"a RGB565 0x8 solid 1,2,3,4", "is not <width>x<height>"},
      {"a RGB565 8x8 levels=0 solid 1,2,3,4", "levels are 1 to 17"},
      {"a RGB565 8x8 bits=5,6,5 solid 1,2,3,4", "bits are four depths"},
      {"a RGB565 8x8 levels=2", "no shape"},
      {"a RGB565 8x8 spiral 1,2,3,4", "unknown shape"},
      {"a RGB565 8x8 checker 1,2,3,4 1,2,3,4", "takes 1 numbers and 2 colours"},
      {"a RGB565 8x8 checker 0 1,2,3,4 1,2,3,4", "is not a count"},
      {"a RGB565 8x8 solid 1,2,3,256", "is not a colour"},
      {"a RGB565 8x8 ramp 1,2,3,4 1,2,3", "is not a colour"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    EXPECT_TRUE(ParseGltRecipe(std::string("\n") + c.line + "\n", "r.txt", &errors).empty()) << c.line;
    // Exactly one message: a fault must not set off further ones on the same line. It is fatal
    // because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u) << c.line;
    // Searching backwards from position 0 can match at the start alone, so this tests for a
    // prefix.
    EXPECT_EQ(errors[0].rfind("r.txt:2: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << c.line << ": " << errors[0];
  }
}

// ---- the command line ------------------------------------------------------------------------------------

TEST(GltProgram, WritesTheBundleOfARecipeAndRefusesAFaultyOne) {
  ScratchFolder folder;
  folder.Write("good.txt", "global/white RGB565 8x8 solid 255,255,255,255\n");
  folder.Write("bad.txt", "global/White RGB565 8x8 solid 255,255,255,255\n");
  const std::string program = MD_GLT_PROGRAM;
  // The output goes into a folder that no step here makes, so the program has to create it.
  const std::string good = program + " --recipe " + (folder / "good.txt").string() + " --out " +
                           (folder / "out/good.glt").string() + " 2>/dev/null";
  EXPECT_EQ(std::system(good.c_str()), 0);
  std::vector<u8> expected;
  std::vector<std::string> errors;
  // The same texture built by direct call, its 8 * 8 * 4 = 256 bytes all 255. The program's file
  // must match it byte for byte, which covers reading the recipe, encoding and writing.
  ASSERT_TRUE(BuildGlt({Texture("global/white", GltFormat::RGB565, GltImage{8, 8, std::vector<u8>(256, 255)})},
                       &expected, nullptr, &errors));
  const std::string written = folder.Read("out/good.glt");
  EXPECT_EQ(std::vector<u8>(written.begin(), written.end()), expected);

  // The recipe differs from the good one in a single capital letter, and the program must then
  // leave no file behind.
  const std::string bad = program + " --recipe " + (folder / "bad.txt").string() + " --out " +
                          (folder / "bad.glt").string() + " 2>/dev/null";
  EXPECT_NE(std::system(bad.c_str()), 0);
  EXPECT_FALSE(fs::exists(folder / "bad.glt"));
  // An option without its value must also end in a failure status.
  EXPECT_NE(std::system((program + " --recipe 2>/dev/null").c_str()), 0);
}

// ---- the default disc's start-up textures --------------------------------------------------------------------

TEST_F(GltLoadTest, TheDiscsGlobalBundleHoldsEveryStartUpTextureAndLoadsWhole) {
  // The order matters: the file system is initialised, given its root and selected before the
  // bundle is loaded through it by name.
  tzInitFileSystem();
  ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
  ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
  testing::internal::CaptureStderr();
  const bool loaded = glplatLoadTextureBundle("global.glt");
  // Ends the capture before the first check that can leave the test, so standard error is restored
  // even when loading failed.
  const std::string report = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(loaded) << report;
  // A successful load does not settle it: a report that mentions a refusal fails the test too, and
  // prints the report.
  EXPECT_EQ(report.find("refused"), std::string::npos) << report;

  const char* const names[] = {
      "global/white", "global/magenta", "global/black", "global/white50percent", "global/four",
      "global/light_blob", "global/lightramp", "global/lightramp_sts", "global/playerlightramp",
      "global/player_nis_lightramp", "global/netmesh", "global/checkers", "global/shadeblob",
      "global/ball_shadow", "global/forcefield", "global/grid", "global/flare_halo", "global/flare_glow",
      "global/shotstreak", "global/greenshotstreak", "global/perfectpassstreak", "global/blueshotstreak",
      "global/shoottoscorestreak", "global/fennetshoottoscorestreak", "global/hgshoottoscorestreak",
      "global/belmoshoottoscorestreak", "global/vantorshoottoscorestreak", "global/querrashoottoscorestreak",
      "global/skshoottoscorestreak", "global/grumboshoottoscorestreak", "global/pokkoshoottoscorestreak",
      "global/mysteryshoottoscorestreak", "global/greenshellstreak", "global/redshellstreak",
      "global/blueshellstreak", "global/blastikstreak", "global/mushroomstreak",
  };
  for (const char* name : names) {
    EXPECT_NE(glx_GetTex(tzStringHash(name), false, false), nullptr) << name;
    // The two hashes agree for a name without capitals, so a lookup that lowers the name first
    // finds the same texture.
    EXPECT_EQ(tzStringHash(name), tzStringLowerHash(name)) << name;
  }
  // The error textures are opaque; the net is alpha-tested, the half-white blended.
  const struct {
    const char* name;
    u32 alphaBits;
  } depths[] = {{"global/white", 0}, {"global/magenta", 0}, {"global/netmesh", 1}, {"global/white50percent", 8}};
  for (const auto& d : depths) {
    // Loading comes first because the depth query names no texture: it answers for the one loaded
    // last. Channel 3 is alpha.
    ASSERT_TRUE(glplatTextureLoad(tzStringHash(d.name))) << d.name;
    EXPECT_EQ(glplatTextureGetNumBits(3), d.alphaBits) << d.name;
  }
  // "global/four" steps alpha by 4.
  const PlatTexture* four = glx_GetTex(tzStringHash("global/four"), false, false);
  // Fatal when it fails, as the pointer is read below.
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->m_Format, ZKTex_I8);
  // In I8 a texel is one byte holding its value, and the first tiled byte is the top left texel,
  // so the stored 4 is read without decoding.
  EXPECT_EQ(four->m_pTiled[0], 4);
}

}  // namespace
