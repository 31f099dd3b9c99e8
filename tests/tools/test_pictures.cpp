// The content tools' pictures: md_bundle's picture families (one byte size a
// family, outside members free of the rule, the list's refusals), md_glt's
// label shape, and md_fontbake's disc messages (their bits, the packing the
// release program unpacks).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/tools_test_util.h"
#include "tools/bundle/bundlewriter.h"
#include "tools/bundle/picturefamily.h"
#include "tools/common/textraster.h"
#include "tools/fontbake/messagebake.h"
#include "tools/glt/gltwriter.h"

namespace bundle = tools::bundle;
namespace glt = tools::glt;
namespace fontbake = tools::fontbake;

namespace {

TEST(PictureFamilies, AFamilyBundleHoldsItsMembersThenTheOutsideOnes) {
  std::vector<std::string> errors;
  const auto families = bundle::ParsePictureList(
      "family art/fe/test/p.res RGB565 16x16 bits=5,6,5,0\n"
      "  fe/p/a solid 255,0,0,255\n"
      "  fe/p/b ramp 0,0,0,255 255,255,255,255\n"
      "  outside fe/p/big RGB565 32x16 solid 0,0,255,255\n",
      "pictures.txt", &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  ASSERT_EQ(families.size(), 1u);
  ASSERT_EQ(families[0].members.size(), 2u);
  ASSERT_EQ(families[0].outside.size(), 1u);
  EXPECT_EQ(families[0].members[1].image.width, 16u);
  EXPECT_EQ(families[0].outside[0].image.width, 32u);

  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(bundle::BuildPictureBundle(families[0], &bytes, &errors)) << toolstest::Joined(errors);
  // The header's words give the sector size, the number of pictures and the sector where the
  // directory starts, hence the product. A directory entry is 12 bytes, with the name's hash at 0
  // and the byte size at 8.
  const std::uint32_t sector = toolstest::U32At(bytes, 0);
  ASSERT_EQ(toolstest::U32At(bytes, 4), 3u);
  const std::size_t directory = std::size_t(toolstest::U32At(bytes, 8)) * sector;
  const char* names[] = {"fe/p/a", "fe/p/b", "fe/p/big"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(toolstest::U32At(bytes, directory + 12 * i), bundle::BundleWriterHash(names[i]));
  EXPECT_EQ(toolstest::U32At(bytes, directory + 8), toolstest::U32At(bytes, directory + 12 + 8)) << "one byte size";
  // The outside picture has 32x16 pixels of two bytes, 1024 bytes, against 512 for a 16x16 member,
  // so its entry must show more.
  EXPECT_GT(toolstest::U32At(bytes, directory + 24 + 8), toolstest::U32At(bytes, directory + 8));
}

TEST(PictureFamilies, MembersOfUnequalByteSizeAreRefused) {
  // CI8 pictures carry the palette of the colours they use: a one-colour
  // picture and a two-colour picture differ in size.
  std::vector<std::string> errors;
  const auto families = bundle::ParsePictureList(
      "family art/fe/c.res CI8 8x4\n"
      "fe/c/one solid 255,0,0,255\n"
      "fe/c/two checker 2 255,0,0,255 0,0,255,255\n",
      "pictures.txt", &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(bundle::BuildPictureBundle(families[0], &bytes, &errors));
  EXPECT_NE(toolstest::Joined(errors).find("fe/c/two"), std::string::npos) << toolstest::Joined(errors);
  EXPECT_NE(toolstest::Joined(errors).find("one byte size"), std::string::npos);
}

TEST(PictureFamilies, ABundleHoldsSeveralFamiliesEachOfItsOwnSize) {
  std::vector<std::string> errors;
  // Two family lines name one bundle path, with another bundle's family between them. They stay
  // separate families when parsed and are joined only by the build, which picks them by path and
  // keeps the list's order.
  const auto families = bundle::ParsePictureList(
      "family art/fe/two.res RGB565 16x16\n"
      "  fe/two/a solid 255,0,0,255\n"
      "family art/fe/other.res RGB565 8x8\n"
      "  fe/other/a solid 0,0,0,255\n"
      "family art/fe/two.res RGB565 32x8\n"
      "  fe/two/b solid 0,255,0,255\n"
      "  fe/two/c solid 0,0,255,255\n",
      "pictures.txt", &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  ASSERT_EQ(families.size(), 3u);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(bundle::BuildPictureBundle(families, "art/fe/two.res", &bytes, &errors)) << toolstest::Joined(errors);
  const std::uint32_t sector = toolstest::U32At(bytes, 0);
  ASSERT_EQ(toolstest::U32At(bytes, 4), 3u) << "the other bundle's picture stays out";
  const std::size_t directory = std::size_t(toolstest::U32At(bytes, 8)) * sector;
  const char* names[] = {"fe/two/a", "fe/two/b", "fe/two/c"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(toolstest::U32At(bytes, directory + 12 * i), bundle::BundleWriterHash(names[i]));
  // Entries 1 and 2 are fe/two/b and fe/two/c, the second family; entry 0 belongs to the first and
  // is not held to their size.
  EXPECT_EQ(toolstest::U32At(bytes, directory + 12 + 8), toolstest::U32At(bytes, directory + 24 + 8));

  // Each family keeps its own rule: a third size in the second family is refused.
  const auto unequal = bundle::ParsePictureList(
      "family art/fe/two.res RGB565 16x16\nfe/two/a solid 255,0,0,255\n"
      "family art/fe/two.res CI8 8x4\nfe/two/b solid 255,0,0,255\nfe/two/c checker 2 255,0,0,255 0,0,255,255\n",
      "pictures.txt", &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  // In the second family b uses one colour and c two, so their CI8 palettes differ in length and
  // the build fails, although the first family keeps the rule.
  EXPECT_FALSE(bundle::BuildPictureBundle(unequal, "art/fe/two.res", &bytes, &errors));
  EXPECT_NE(toolstest::Joined(errors).find("fe/two/c"), std::string::npos) << toolstest::Joined(errors);
  errors.clear();
  // A path that no family names is a failure, not an empty bundle.
  EXPECT_FALSE(bundle::BuildPictureBundle(families, "art/fe/none.res", &bytes, &errors));
}

TEST(PictureFamilies, FaultyListsAreRefused) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The same name twice is refused within one family and also across two families of one bundle,
  // where the message names the bundle too. Directory entries hold a hash of the name, so equal
  // names could not be told apart.
  const Case cases[] = {
      {"fe/x solid 0,0,0,255\n", "before any family"},
      {"family art/a.res RGB565 8x8\n", "has no pictures"},
      {"family art/a.res RGB565 8x8\nfe/x solid 0,0,0,255\nfamily art/a.res RGB565 16x8\nfe/x solid 0,0,0,255\n",
       "\"fe/x\" is given twice in art/a.res"},
      {"family art/a.res RGB565 8x8\nfe/x solid 0,0,0,255\nfe/x solid 0,0,0,255\n", "\"fe/x\" is given twice"},
      {"family art/a.res RGB999 8x8\nfe/x solid 0,0,0,255\n", "is not a format"},
      {"family art/a.res RGB565 8x8\nfe/x wobble 0,0,0,255\n", "unknown shape"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    bundle::ParsePictureList(c.text, "pictures.txt", &errors);
    EXPECT_NE(toolstest::Joined(errors).find(c.error), std::string::npos) << c.text << "\n" << toolstest::Joined(errors);
  }
}

TEST(GltLabel, AWordOnATwoColourPanel) {
  std::vector<std::string> errors;
  const auto textures =
      glt::ParseGltRecipe("fe/l RGBA8 64x32 label GO 255,255,255,255 200,0,0,255\n", "r.txt", &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  ASSERT_EQ(textures.size(), 1u);
  const glt::GltImage& image = textures[0].image;
  ASSERT_EQ(image.width, 64u);
  // Points at the four bytes of one pixel, with no range check: (63, 31) is the last pixel, at
  // byte 8188 of 8192.
  auto at = [&](std::uint32_t x, std::uint32_t y) { return &image.rgba[(y * image.width + x) * 4]; };
  EXPECT_EQ(at(0, 0)[0], 255) << "the border is in the first colour";
  EXPECT_EQ(at(63, 31)[1], 255);
  // Green separates the two colours best, 255 in the first and 0 in the second. Pixel (2, 16)
  // already lies in the panel, so the left border is at most two pixels wide.
  EXPECT_EQ(at(2, 16)[0], 200) << "the panel in the second";
  EXPECT_EQ(at(2, 16)[1], 0);
  int ink = 0;
  // The window leaves out four pixels on each side, so the border cannot be counted as ink. Green
  // must be exactly 255, which leaves out blended edge pixels of the letters.
  for (std::uint32_t y = 4; y < 28; ++y) {
    for (std::uint32_t x = 4; x < 60; ++x) ink += at(x, y)[1] == 255;
  }
  EXPECT_GT(ink, 40) << "the word's strokes";

  errors.clear();
  glt::ParseGltRecipe("fe/l RGBA8 64x32 label GO 255,255,255,255\n", "r.txt", &errors);
  EXPECT_NE(toolstest::Joined(errors).find("a word and 2 colours"), std::string::npos);
  errors.clear();
  glt::ParseGltRecipe("fe/l RGBA8 8x4 label SUPERCALIFRAGILISTIC 255,255,255,255 0,0,0,255\n", "r.txt", &errors);
  EXPECT_FALSE(errors.empty()) << "a word that fits at no size";
}

TEST(DiscMessages, TheTextLandsAsSetBitsInsideTheMargin) {
  std::vector<std::uint8_t> bits;
  std::string why;
  const std::string face = std::string(tools::TEXTRASTER_DEFAULT_FACES) + "/" + tools::TEXTRASTER_BOLD_FACE;
  ASSERT_TRUE(fontbake::BakeDiscMessage(face, "Please insert the game disc.", &bits, &why)) << why;
  ASSERT_EQ(bits.size(), fontbake::DISC_MESSAGE_BYTES);
  int set = 0;
  for (std::uint32_t y = 0; y < fontbake::DISC_MESSAGE_HEIGHT; ++y) {
    for (std::uint32_t x = 0; x < fontbake::DISC_MESSAGE_WIDTH; ++x) {
      // A row is 50 bytes of eight pixels each, the lowest bit leftmost: x = 10 is bit 2 of byte
      // 1.
      if (((bits[y * 50 + x / 8] >> (x % 8)) & 1) == 0) continue;
      ++set;
      // The margin is 16 pixels on each side: of 400x200 pixels, columns 16 to 383 and rows 16 to
      // 183 may be set.
      EXPECT_TRUE(x >= 16 && x < 384 && y >= 16 && y < 184) << x << "," << y;
    }
  }
  // Without a lower bound a blank picture would pass, since the margin check runs only for set
  // bits.
  EXPECT_GT(set, 1000);

  std::vector<std::vector<std::string>> texts;
  std::vector<std::string> errors;
  // Each line is a language, a message key and its text. The key "fatal" is absent, and the error
  // must name it.
  EXPECT_FALSE(fontbake::ParseDiscMessages("English lidopen Open.\nEnglish nodisc No.\nEnglish retry Again.\n",
                                           "m.txt", &texts, &errors));
  EXPECT_NE(toolstest::Joined(errors).find("\"fatal\""), std::string::npos) << "English needs all four";
}

TEST(DiscMessages, PackingRoundTrips) {
  std::vector<std::uint8_t> bits(fontbake::DISC_MESSAGE_BYTES, 0);
  // The picture is zero but for 400 bytes that step by 37 modulo 256 (152, 189, 226, 7 and on),
  // which give no runs of equal bytes. The byte at 9999 follows 6599 zeros, so a long run must
  // also end at the right place.
  for (std::size_t i = 3000; i < 3400; ++i) bits[i] = static_cast<std::uint8_t>(i * 37);
  bits[9999] = 0x81;
  const std::vector<std::uint8_t> packed = fontbake::PackDiscMessage(bits);
  EXPECT_LT(packed.size(), bits.size() / 4);
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(fontbake::UnpackDiscMessage(packed, fontbake::DISC_MESSAGE_BYTES, &back));
  EXPECT_EQ(back, bits);
  // Data one byte short must be reported as a failure, not accepted as a shorter picture.
  std::vector<std::uint8_t> cut(packed.begin(), packed.end() - 1);
  EXPECT_FALSE(fontbake::UnpackDiscMessage(cut, fontbake::DISC_MESSAGE_BYTES, &back));
}

}  // namespace
