// md_fontbake: the font list, the rasterised fonts' descriptions and pages,
// the packing the game reads back, the bundles and the command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/tools/tools_test_util.h"
#include "tools/fontbake/fontbake.h"
#include "tools/fontbake/fontlist.h"

namespace fs = std::filesystem;
namespace fontbake = tools::fontbake;

namespace {

// The folder the tests take their faces from, both in direct calls to BakeFont and as the
// program's --faces argument. The tests that bake need the DejaVu faces to be installed there.
constexpr const char* kFaces = "/usr/share/fonts/truetype/dejavu";

// Turns one font line into its spec. It uses EXPECT because the fatal ASSERT forms cannot be used
// in a function that returns a value; an empty list therefore gives a default spec rather than
// calling front() on nothing.
fontbake::FontSpec Spec(const std::string& line) {
  std::vector<std::string> errors;
  const fontbake::FontList list = fontbake::ParseFontList(line, "fonts.txt", &errors);
  EXPECT_TRUE(errors.empty()) << toolstest::Joined(errors);
  EXPECT_EQ(list.fonts.size(), 1u);
  return list.fonts.empty() ? fontbake::FontSpec() : list.fonts.front();
}

// The description's lines without their CRLF; fails when a line lacks it.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
    // Without this break the next start would be npos + 2, which wraps round to 1, and the loop
    // would not end.
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    // Steps over both characters of the line end. After a final CR LF, start equals the text's
    // size, so no empty last line is added.
    start = end + 2;
  }
  return lines;
}

TEST(FontBakeTool, TheListExpandsEachPrefixedFontOncePerPrefix) {
  std::vector<std::string> errors;
  const fontbake::FontList list = fontbake::ParseFontList(
      "prefixes eng fre\n"
      "font art/fe/fonts/%stext.res fe/fonts/%stext Text18 DejaVuSans.ttf 18 greyscale\n"
      "font art/fe/fonts/one.res fe/fonts/one One DejaVuSans.ttf 20 split outline=2 page=128\n",
      "fonts.txt", &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  const auto bundles = fontbake::ExpandFontList(list);
  // Two prefixes give the first font two bundles and the second font, without "%s", gives one: 2 +
  // 1 = 3. They come in list order, and within a font in the order of the prefixes line.
  ASSERT_EQ(bundles.size(), 3u);
  EXPECT_EQ(bundles[0].bundle, "art/fe/fonts/engtext.res");
  EXPECT_EQ(bundles[1].description, "fe/fonts/fretext");
  EXPECT_EQ(bundles[2].bundle, "art/fe/fonts/one.res");
  EXPECT_EQ(bundles[2].spec.outline, 2u);
  EXPECT_EQ(bundles[2].spec.pageSize, 128u);
}

TEST(FontBakeTool, FaultyListsAreRefused) {
  struct Case {
    std::string text;
    const char* error;
  };
  // A font line complete up to its type, so a case adds just the type and the options. Cases with
  // a fault in an earlier field spell out the whole line.
  const std::string f = "font art/fe/fonts/a.res fe/fonts/a A DejaVuSans.ttf 18 ";
  // The "given twice" case has different paths and the names A and a, so names are compared
  // without regard to case. A "%s" must stand in both paths, and needs a prefixes line before it
  // can be expanded.
  const Case cases[] = {
      {f + "grey\n", "type \"grey\""},
      {f + "split\n", "a split font needs outline=N"},
      {f + "greyscale page=8\n", "16 to 1024"},
      {f + "greyscale shadow=1\n", "unknown option"},
      {"font art/fe/fonts/a.res fe/fonts/a A DejaVuSans.ttf 2 greyscale\n", "pixels \"2\""},
      {"font art/fe/fonts/A.res fe/fonts/a A DejaVuSans.ttf 18 greyscale\n", "lower case"},
      {"prefixes eng\nfont art/fe/fonts/%sa.res fe/fonts/a A DejaVuSans.ttf 18 greyscale\n", "in both paths or in neither"},
      {"font art/fe/fonts/%sa.res fe/fonts/%sa A DejaVuSans.ttf 18 greyscale\n", "no prefixes line"},
      {f + "greyscale\nfont art/fe/fonts/b.res fe/fonts/b a DejaVuSans.ttf 18 greyscale\n", "given twice"},
      {"glyphs a b\n", "unknown keyword"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> errors;
    fontbake::ParseFontList(c.text, "fonts.txt", &errors);
    EXPECT_TRUE(toolstest::Mentions(errors, c.error)) << toolstest::Joined(errors);
  }
}

// Bakes a font onto small pages and replays the packing from the glyph widths alone. This matters
// because the reader of the description works out the cells in the same way, so glyph order and
// widths have to reproduce the baked positions.
TEST(FontBakeTool, TheDescriptionListsEveryGlyphOfItsPagesInPackingOrder) {
  const fontbake::FontSpec spec =
      Spec("font art/fe/fonts/a.res fe/fonts/a A DejaVuSans.ttf 18 greyscale page=128\n");
  fontbake::BakedFont font;
  std::vector<std::string> errors;
  ASSERT_TRUE(fontbake::BakeFont(spec, kFaces, &font, &errors)) << toolstest::Joined(errors);
  EXPECT_GT(font.pages.size(), 1u) << "a small page size takes several pages";
  EXPECT_TRUE(font.effectPages.empty());
  EXPECT_GE(font.glyphs.size(), 95u + 90u);
  EXPECT_FALSE(font.kerning.empty());

  // The cells follow the game's packing: rows left to right, rows down, pages on.
  std::uint32_t x = 0, y = 0, page = 0;
  for (const fontbake::BakedGlyph& g : font.glyphs) {
    // A glyph that would cross the right edge starts a new row; one that ends exactly on it stays.
    // On a 128 page at x = 120, a width of 8 fits and a width of 9 wraps.
    if (x + g.width > spec.pageSize) {
      x = 0;
      y += font.renderHeight;
    }
    // Tested after the row step, since a new row may be the one that no longer fits. The glyph
    // then opens the next page at its top left corner.
    if (y + font.renderHeight > spec.pageSize) {
      x = y = 0;
      ++page;
    }
    EXPECT_EQ(g.page, page) << g.character;
    EXPECT_EQ(g.x, x) << g.character;
    EXPECT_EQ(g.y, y) << g.character;
    // Cells touch: the next one begins where this one ends, with no gap. A glyph of width 0 leaves
    // the position as it was.
    x += g.width;
  }
  // The page number counts from 0, so the last one plus 1 must be the page count; a further,
  // unused page would fail here.
  EXPECT_EQ(page + 1, font.pages.size());

  const std::vector<std::string> lines = Lines(font.description);
  // Makes the fixed indices below valid: at least four lines besides the glyphs, a line for each
  // glyph, and the closing "E".
  ASSERT_GE(lines.size(), 4u + font.glyphs.size() + 1u);
  // The page count is written with a leading 0 so that it has two characters. Joining "0" and the
  // number works because a font may have at most 8 pages, hence one digit.
  EXPECT_EQ(lines[0], "P 128 00 0" + std::to_string(font.pages.size()) + " 00 greyscale 00 english");
  EXPECT_EQ(lines[2], "C 100 00 " + std::to_string(font.height * 100));
  EXPECT_EQ(lines.back(), "E");
  std::size_t glyphLines = 0, kernLines = 0;
  for (const std::string& line : lines) {
    // Splits the line at blanks: the first word is its kind, and the words after it are values,
    // which must have at least two characters each.
    std::istringstream words(line);
    std::string key, value;
    words >> key;
    while (words >> value) EXPECT_GE(value.size(), 2u) << "a one-character value would be a character: " << line;
    // The comparison adds 1 or 0, so each counter ends as the number of lines of its kind.
    glyphLines += key == "G";
    kernLines += key == "K";
  }
  EXPECT_EQ(glyphLines, font.glyphs.size());
  EXPECT_GT(kernLines, 0u);
  // The pen moves by the face's advance: offset plus advance.
  for (const fontbake::BakedGlyph& g : font.glyphs) {
    // A space has nothing to draw and takes no room on a page, but it must still move the pen.
    if (g.character == ' ') {
      EXPECT_EQ(g.width, 0u);
      EXPECT_GT(g.advance, 0);
    }
  }
}

TEST(FontBakeTool, ASplitFontHasAnOutlinePageBesideEachPage) {
  const fontbake::FontSpec spec =
      Spec("font art/fe/fonts/h.res fe/fonts/h H DejaVuSans-Bold.ttf 24 split outline=2\n");
  fontbake::BakedFont font;
  std::vector<std::string> errors;
  ASSERT_TRUE(fontbake::BakeFont(spec, kFaces, &font, &errors)) << toolstest::Joined(errors);
  // Fatal when it fails, because the loop below uses one index for both page lists.
  ASSERT_EQ(font.effectPages.size(), font.pages.size());
  // The outline covers every texel the glyphs do, and more; it is black, the
  // glyphs white.
  std::size_t glyph = 0, outline = 0;
  for (std::size_t p = 0; p < font.pages.size(); ++p) {
    // Texels are four bytes, so i moves by 4 and i + 3 is the alpha. The two pages are compared at
    // the same index, which needs glyph and outline to share one layout.
    for (std::size_t i = 0; i < font.pages[p].rgba.size(); i += 4) {
      const std::uint8_t a = font.pages[p].rgba[i + 3];
      const std::uint8_t e = font.effectPages[p].rgba[i + 3];
      EXPECT_GE(e, a);
      glyph += a != 0;
      outline += e != 0;
      // Colour is checked at the first texel of each page; the remaining texels are compared by
      // alpha.
      if (i == 0) {
        EXPECT_EQ(font.pages[p].rgba[i], 255);
        EXPECT_EQ(font.effectPages[p].rgba[i], 0);
      }
    }
  }
  // Strictly more: the texel check above would also accept an outline page identical to the glyph
  // page, while outline=2 has to add texels around the glyphs.
  EXPECT_GT(outline, glyph);

  std::vector<std::uint8_t> bytes;
  const fontbake::FontBundle bundle{spec, "art/fe/fonts/h.res", "fe/fonts/h"};
  ASSERT_TRUE(fontbake::BuildFontBundle(bundle, font, &bytes, &errors)) << toolstest::Joined(errors);
  // Bytes 4 to 7 are the entry count, high byte first. The bundle holds the description and two
  // pictures for each page, glyphs and outline, so a font of one page has 1 + 2 = 3 entries.
  EXPECT_EQ((bytes[4] << 24 | bytes[5] << 16 | bytes[6] << 8 | bytes[7]), int(1 + 2 * font.pages.size()));
}

TEST(FontBakeTool, FontsThatCannotBeMadeAreRefused) {
  struct Case {
    std::string line;
    const char* error;
  };
  // These lines are well formed, which Spec checks, so the refusal has to come from BakeFont. A
  // row must fit the page height, which 60 pixels on a 32 page cannot, and at 36 pixels the glyphs
  // need more than 8 pages of 64.
  const Case cases[] = {
      {"font art/fe/fonts/a.res fe/fonts/a A NoSuchFace.ttf 18 greyscale\n", "cannot read the face"},
      {"font art/fe/fonts/a.res fe/fonts/a A DejaVuSans.ttf 36 greyscale page=64\n", "pages, at most 8"},
      {"font art/fe/fonts/a.res fe/fonts/a A DejaVuSans.ttf 60 greyscale page=32\n", "taller than a page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    fontbake::BakedFont font;
    std::vector<std::string> errors;
    EXPECT_FALSE(fontbake::BakeFont(Spec(c.line), kFaces, &font, &errors));
    EXPECT_TRUE(toolstest::Mentions(errors, c.error)) << toolstest::Joined(errors);
  }
}

TEST(FontBakeTool, TheCommandLineWritesEveryBundleOrNone) {
  const fs::path root = fs::temp_directory_path() / "md_fontbake_test";
  // The folder has a fixed name, so files left by an interrupted run are cleared first; they could
  // make the existence checks pass wrongly.
  fs::remove_all(root);
  fs::create_directories(root);
  std::ofstream(root / "fonts.txt") << "prefixes eng yem\n"
                                       "font art/fe/fonts/%st.res fe/fonts/%st T DejaVuSans.ttf 12 greyscale\n";
  const std::string command = std::string(MD_FONTBAKE_PROGRAM) + " --list " + (root / "fonts.txt").string() +
                              " --faces " + kFaces + " --out " + (root / "out").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(fs::exists(root / "out/art/fe/fonts/engt.res"));
  EXPECT_TRUE(fs::exists(root / "out/art/fe/fonts/yemt.res"));
  fs::remove_all(root / "out");
  // Appends, so the sound font with its two prefixes stays ahead of the one with a missing face.
  // With no out folder afterwards, the failure of one font has kept back the others too.
  std::ofstream(root / "fonts.txt", std::ios::app) << "font art/fe/fonts/x.res fe/fonts/x X Missing.ttf 12 greyscale\n";
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_FALSE(fs::exists(root / "out"));
  fs::remove_all(root);
}

}  // namespace
