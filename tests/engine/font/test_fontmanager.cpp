// The font manager: fonts and their page textures from bundles, the
// refusals, finding fonts by name hash, and every font md_fontbake writes
// into the default disc, its pages checked against its G lines.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/font/fontmanager.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/loader/bundle.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/dvd/dvd.h"
#include "tests/engine/font/font_test_support.h"
#include "tests/support/gl_test_memory.h"
#include "tools/bundle/bundlewriter.h"
#include "tools/glt/gltwriter.h"

using namespace fonttest;
using namespace tools::bundle;
using namespace tools::glt;

namespace {

// A page texture record of the size, blank.
std::string Page(const std::string& name, std::uint32_t size) {
  GltTexture texture;
  texture.name = name;
  texture.format = GltFormat::IA8;
  texture.image.width = size;
  texture.image.height = size;
  // Four bytes a pixel, all zero. The cast comes first so that the product is worked out in
  // size_t.
  texture.image.rgba.assign(std::size_t(size) * size * 4, 0);
  std::vector<std::uint8_t> record;
  std::string error;
  // An EXPECT, because gtest's ASSERT macros return without a value and so cannot stand in a
  // function that returns a string.
  EXPECT_TRUE(GltEncodeTexture(texture, &record, &error)) << error;
  return std::string(record.begin(), record.end());
}

// Glyphs 40 wide on a page of 64 go one to a row, and four rows of 16 fill the page. Characters 65
// to 68 therefore take the first page and 69, 'E', falls on the second.
const std::string kTwoPages = Description({"P 64 00 02 00 split 00 english", "H 16 00 16 00 12 00 13 00 02",
                                           "G 65 00 10 40 00", "G 66 00 10 40 00", "G 67 00 10 40 00",
                                           "G 68 00 10 40 00", "G 69 00 10 40 00", "E"});

// Gives each test an empty disc in a temporary directory and a new FontManager. A test writes
// bundles with WriteBundle, loads from them through the manager's instance, and wraps the calls in
// Reported to check the messages. Resource memory is marked before the manager exists and released
// to that mark after it is gone.
class FontManagerTest : public GLMemoryTest {
protected:
  // This hides the base class's static function of the same name, so the base has to be called by
  // hand. It runs once for the suite, not once for each test.
  static void SetUpTestSuite() {
    GLMemoryTest::SetUpTestSuite();
    glxInitTex();
    gl_ConstantStartup();
  }
  void SetUp() override {
    tzInitFileSystem();
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files; the remove_all that follows clears what an earlier run may have left under
    // the same id.
    m_Root = std::filesystem::temp_directory_path() / ("md_font_disc_" + std::to_string(getpid()));
    std::filesystem::remove_all(m_Root);
    std::filesystem::create_directories(m_Root / "art" / "fe" / "fonts");
    ASSERT_TRUE(DVDSetRoot(m_Root.c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    m_Mark = glResourceMark();
    FontManager::CreateInstance();
  }
  void TearDown() override {
    // The manager is destroyed before the release, so that it does not outlive the resource memory
    // taken since the mark.
    FontManager::DestroyInstance();
    glResourceRelease(m_Mark);
    std::filesystem::remove_all(m_Root);
  }
  void WriteBundle(const std::string& path, const std::vector<BundleWriterMember>& members) {
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> errors;
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(BuildBundle(members, BUNDLEWRITER_DEFAULT_SECTOR_SIZE, &bytes, nullptr, &errors));
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before any test opens it. A stream does not create directories: the path must lie in one
    // that SetUp has made.
    std::ofstream(m_Root / path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Runs f and returns what it printed, standard output first and then standard error. gtest
  // allows one capture of a stream at a time, so f must not call Reported itself. An ASSERT inside
  // f leaves only f, and the message of a failed check in f lands in the returned text.
  std::string Reported(const std::function<void()>& f) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  }

  std::filesystem::path m_Root;
  u64 m_Mark = 0;
};

TEST_F(FontManagerTest, AFontLoadsWithItsPagesAndIsFoundByItsName) {
  WriteBundle("art/fe/fonts/engtest.res",
              {{"fe/fonts/engtest", kTwoPages}, {"fe/fonts/engtest_1", Page("fe/fonts/engtest_1", 64)},
               {"fe/fonts/engtest_1e", Page("fe/fonts/engtest_1e", 64)},
               {"fe/fonts/engtest_2", Page("fe/fonts/engtest_2", 64)}});
  FontManager* fonts = FontManager::s_pInstance;
  std::string report;
  bool loaded = false;
  // The bundle has no "engtest_2e". A missing effect page is reported but does not refuse the
  // font, so both the result and the message are checked.
  report = Reported([&] { loaded = fonts->LoadFont("art/fe/fonts/engtest.res", "fe/fonts/engtest", "Test16"); });
  ASSERT_TRUE(loaded) << report;
  EXPECT_NE(report.find("no effect texture for page 2"), std::string::npos) << report;
  EXPECT_NE(glx_GetTex(tzStringHash("fe/fonts/engtest_1"), false, false), nullptr);
  EXPECT_NE(glx_GetTex(tzStringHash("fe/fonts/engtest_1e"), false, false), nullptr);
  EXPECT_NE(glx_GetTex(tzStringHash("fe/fonts/engtest_2"), false, false), nullptr);

  // The font was registered as "Test16"; the lower-case hash makes the look-up by "TEST16" find
  // it.
  tzFont* font = fonts->GetFontByHashID(tzStringLowerHash("TEST16"));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->m_PageCount, 2u);
  // Page numbers in glyphs start at 0 while the texture names start at 1, so page 1 is the texture
  // "engtest_2".
  EXPECT_EQ(font->GetGlyph('E')->Page(), 1u);
  EXPECT_EQ(fonts->GetFontCount(), 1u);
}

TEST_F(FontManagerTest, AnUnknownNameFallsBackToTheFirstFont) {
  FontManager* fonts = FontManager::s_pInstance;
  // With no font loaded there is nothing to fall back to, and the result is null.
  std::string report = Reported([&] { EXPECT_EQ(fonts->GetFontByHashID(0x1234), nullptr); });
  EXPECT_NE(report.find("FontManager: Warning, failed to find font 0x00001234"), std::string::npos) << report;
  const std::string one = Description({"P 64 00 01 00 greyscale 00 english", "H 16 00 16 00 12 00 13 00 02",
                                       "G 65 00 10 08 00", "E"});
  // Both descriptions are the same text and the bundle holds no page textures; the loads succeed
  // all the same.
  WriteBundle("art/fe/fonts/pair.res", {{"fe/fonts/first", one}, {"fe/fonts/second", one}});
  Reported([&] {
    ASSERT_TRUE(fonts->LoadFont("art/fe/fonts/pair.res", "fe/fonts/first", "first"));
    ASSERT_TRUE(fonts->LoadFont("art/fe/fonts/pair.res", "fe/fonts/second", "second"));
  });
  tzFont* first = fonts->GetFontByHashID(tzStringLowerHash("first"));
  // GetFontName gives the name of the description in the bundle, not the short name the font was
  // registered under.
  EXPECT_EQ(fonts->GetFontByHashID(tzStringLowerHash("second"))->GetFontName(), std::string("fe/fonts/second"));
  report = Reported([&] { EXPECT_EQ(fonts->GetFontByHashID(tzStringLowerHash("third")), first); });
  EXPECT_NE(report.find("failed to find font"), std::string::npos);
}

TEST_F(FontManagerTest, MissingAndRefusedFontsAreNotLoaded) {
  FontManager* fonts = FontManager::s_pInstance;
  const std::string one = Description({"P 64 00 01 00 greyscale 00 english", "H 16 00 16 00 12 00 13 00 02",
                                       "G 65 00 10 08 00", "E"});
  const std::string nine = Description({"P 64 00 09 00 greyscale 00 english", "E"});
  WriteBundle("art/fe/fonts/some.res", {{"fe/fonts/one", one}, {"fe/fonts/nine", nine}});
  struct Case {
    const char* bundle;
    const char* file;
    const char* report;
  };
  const Case cases[] = {
      {"art/fe/fonts/none.res", "fe/fonts/one", "cannot open the font bundle"},
      {"art/fe/fonts/some.res", "fe/fonts/two", "holds no font \"fe/fonts/two\""},
      {"art/fe/fonts/some.res", "FE/Fonts/One", "holds no font"},   // the description's name is case-sensitive
      {"art/fe/fonts/some.res", "fe/fonts/nine", "9 pages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Starts as true, so the check below passes only if LoadFont has really returned false.
    bool loaded = true;
    const std::string report = Reported([&] { loaded = fonts->LoadFont(c.bundle, c.file, "x"); });
    EXPECT_FALSE(loaded);
    EXPECT_NE(report.find(c.report), std::string::npos) << report;
  }
  // None of the refused loads has used up a place in the manager.
  EXPECT_EQ(fonts->GetFontCount(), 0u);

  for (u32 i = 0; i < FONT_MANAGER_MAX_FONTS; ++i) {
    // The same file under the same name takes a new place each time; duplicates are not merged.
    // This fills the manager with one small description.
    Reported([&] { EXPECT_TRUE(fonts->LoadFont("art/fe/fonts/some.res", "fe/fonts/one", "one")); });
  }
  bool ninth = true;
  const std::string report = Reported([&] { ninth = fonts->LoadFont("art/fe/fonts/some.res", "fe/fonts/one", "one"); });
  EXPECT_FALSE(ninth);
  EXPECT_NE(report.find("8 fonts are loaded already"), std::string::npos) << report;
}

// ---- the disc's fonts ----------------------------------------------------------------------------

// Alpha of the texel of an IA8 page record (4 x 4 tiles: alpha, intensity).
u8 Alpha(const std::vector<u8>& record, u32 width, u32 x, u32 y) {
  // Tiles are stored row by row, and the width must be a multiple of 4. On a page 64 wide, texel
  // (5, 6) lies in tile 1 * 16 + 1 = 17.
  const u32 tile = (y / 4) * (width / 4) + x / 4;
  // 24 bytes of header, then 32 bytes a tile and 2 a texel with alpha first. Texel (5, 6) is
  // number 9 in its tile, so its alpha is at 24 + 544 + 18 = 586.
  return record[24 + tile * 32 + ((y % 4) * 4 + x % 4) * 2];
}

class DiscFonts : public FontManagerTest {
protected:
  void SetUp() override {
    FontManagerTest::SetUp();
    // The base set-up has already pointed the disc at the temporary directory; this moves it to
    // the built disc. m_Root stays as it was, so TearDown deletes the temporary directory and not
    // the disc.
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
  }
  std::vector<u8> Member(const char* bundlePath, u32 hash) {
    BundleFile bundle;
    EXPECT_TRUE(bundle.Open(bundlePath));
    BundleFileDirectoryEntry entry = {};
    // An unknown hash gives an empty vector, which the size check in CheckPages then turns into a
    // failure.
    if (!bundle.GetFileInfo(static_cast<unsigned long>(hash), &entry, false)) return {};
    // Disc reads land on 32-byte boundaries.
    u8* block = static_cast<u8*>(TZ_MALLOC(entry.nSize, 32, true, "test"));
    EXPECT_TRUE(bundle.ReadFile(static_cast<unsigned long>(hash), block, entry.nSize));
    std::vector<u8> bytes(block, block + entry.nSize);
    tzFree(block);
    return bytes;
  }
  // Every glyph with ink lies in its cell on its page, with the cell's
  // border texels clear on both sides: the game's layout and the pages agree.
  void CheckPages(const char* bundlePath, const tzFont& font) {
    const u32 size = font.m_PageSize;
    std::vector<std::vector<u8>> pages;
    for (u32 p = 0; p < font.m_PageCount; ++p) {
      pages.push_back(Member(bundlePath, font.m_TextureHandles[p]));
      // Header plus two bytes a texel and nothing after them: 8216 bytes for a page of 64. An
      // ASSERT, since Alpha indexes the record without a check of its own.
      ASSERT_EQ(pages.back().size(), 24u + size * size * 2) << "page " << p + 1;
      EXPECT_NE(glx_GetTex(font.m_TextureHandles[p], false, false), nullptr);
      if (font.m_TextureType == tzFont::SplitFX) {
        EXPECT_NE(glx_GetTex(font.m_EffectTextureHandles[p], false, false), nullptr);
      }
    }
    // A font keeps its glyphs in two places: a look-up table with gaps, whose absent entries are
    // skipped, and a list of extended glyphs. Both are checked alike.
    std::vector<const GlyphInfo*> glyphs;
    for (const GlyphInfo& g : font.m_GlyphLookup) {
      if (g.IsPresent()) glyphs.push_back(&g);
    }
    for (u32 i = 0; i < font.m_ExtendedGlyphCount; ++i) glyphs.push_back(&font.m_pExtendedGlyphs[i]);
    // 95 is the count of characters from ' ' to '~'; the 90 is a lower bound for the rest.
    EXPECT_GE(glyphs.size(), 95u + 90u) << "ASCII and Latin-1";
    for (const GlyphInfo* g : glyphs) {
      // A glyph of width 0 has no ink to find, and its right border, x0 + 0 - 1, would lie outside
      // the cell.
      if (g->RenderWidth == 0) continue;
      SCOPED_TRACE("character " + std::to_string(g->UnicodeChar));
      const std::vector<u8>& page = pages[g->Page()];
      // The coordinate is a fraction of the page. Adding a half rounds to the nearest texel; a
      // plain cast would turn 19.9999 into 19.
      const u32 x0 = u32(g->uv[0] * f32(size) + 0.5f);
      const u32 y0 = u32(g->uv[1] * f32(size) + 0.5f);
      u32 ink = 0;
      for (u32 y = y0; y < y0 + font.GetMetrics().RenderHeight; ++y) {
        for (u32 x = x0; x < x0 + g->RenderWidth; ++x) ink += Alpha(page, size, x, y) != 0;
        EXPECT_EQ(Alpha(page, size, x0, y), 0) << "left border, row " << y - y0;
        EXPECT_EQ(Alpha(page, size, x0 + g->RenderWidth - 1, y), 0) << "right border, row " << y - y0;
      }
      EXPECT_GT(ink, 0u);
    }
  }
};

TEST_F(DiscFonts, EveryFontLoadsWithPagesMatchingItsGLines) {
  struct Case {
    std::string bundle, file, name;
    tzFont::TextureType type;
  };
  std::vector<Case> cases = {{"art/fe/fonts/arial20.res", "fe/fonts/arial20", "Arial16", tzFont::Greyscale}};
  for (const char* prefix : {"eng", "fre", "deu", "spa", "ita", "jpn", "uke", "lng", "yem"}) {
    cases.push_back({std::string("art/fe/fonts/") + prefix + "fonttext18.res", std::string("fe/fonts/") + prefix + "fonttext18",
                     "fot-rodinprob18", tzFont::Greyscale});
    cases.push_back({std::string("art/fe/fonts/") + prefix + "fontheading24.res",
                     std::string("fe/fonts/") + prefix + "fontheading24", "cepoitalic24", tzFont::SplitFX});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bundle);
    // A new manager for each case: the 19 fonts are more than one manager holds, and the languages
    // share their font names, so a font from an earlier case could answer the look-up.
    FontManager::DestroyInstance();
    FontManager::CreateInstance();
    // Marked and released in each pass, so the pages of one font are given back before the next is
    // loaded.
    const u64 mark = glResourceMark();
    bool loaded = false;
    const std::string report =
        Reported([&] { loaded = FontManager::s_pInstance->LoadFont(c.bundle.c_str(), c.file.c_str(), c.name.c_str()); });
    ASSERT_TRUE(loaded) << report;
    // A missing effect page would be only a warning and leave the load successful, so the report
    // has to be empty as well.
    EXPECT_EQ(report, "") << "every page is in the bundle";
    tzFont* font = FontManager::s_pInstance->GetFontByHashID(tzStringLowerHash(c.name.c_str()));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->m_TextureType, c.type);
    EXPECT_LE(font->m_PageCount, FONT_MAX_PAGES);
    EXPECT_GT(font->m_KernTableSize, 0u) << "the face kerns";
    // A 'W' wider than an 'i' shows that the widths differ from glyph to glyph.
    EXPECT_GT(font->GetCharWidth('W', 0), font->GetCharWidth('i', 0));
    CheckPages(c.bundle.c_str(), *font);
    glResourceRelease(mark);
  }
}

}  // namespace
