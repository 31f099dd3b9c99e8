// Bitmap fonts: reading descriptions, the page layout of the glyphs, the
// refusals, widths with kerning and spacing, and glyph-code strings.
#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/font/tzfont.h"
#include "tests/engine/font/font_test_support.h"

using namespace fonttest;

namespace {

// Codes run upwards from 'A' in decimal, and the one width serves as both advance and render
// width: Glyphs(2, 20) gives lines for 65 and 66 with 20 20. The caller adds the E line.
std::string Glyphs(u32 count, u32 width) {
  std::string text;
  for (u32 i = 0; i < count; ++i) text += "G " + std::to_string(0x41 + i) + " 00 " + std::to_string(width) + " " + std::to_string(width) + " 00\r\n";
  return text;
}

// ---- layout ---------------------------------------------------------------------------------

TEST(FontLoad, GlyphsArePackedInRowsAndPagesInFileOrder) {
  // Page 64, rows of 16, glyphs 20 wide: three to a row, four rows to a page.
  tzFont font;
  Load(font, Description({"P 64 00 02 00 greyscale 00 english", "H 16 00 16 00 12 00 13 00 02"}) + Glyphs(13, 20) +
                 "E\r\n");
  // The fourth glyph would end at 80, past the page's 64, so it opens the second row at 16 / 64 =
  // 0.25.
  const GlyphInfo* fourth = font.GetGlyph('A' + 3);
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(fourth->Page(), 0u);
  EXPECT_FLOAT_EQ(fourth->uv[0], 0.0f);
  EXPECT_FLOAT_EQ(fourth->uv[1], 0.25f);
  const GlyphInfo* third = font.GetGlyph('A' + 2);
  EXPECT_FLOAT_EQ(third->uv[0], 40.0f / 64.0f);
  EXPECT_FLOAT_EQ(third->uv[1], 0.0f);
  // Twelve cells fill page 0, so the thirteenth glyph returns to the top left corner, now on page
  // 1.
  const GlyphInfo* thirteenth = font.GetGlyph('A' + 12);
  EXPECT_EQ(thirteenth->Page(), 1u);
  EXPECT_FLOAT_EQ(thirteenth->uv[0], 0.0f);
  EXPECT_FLOAT_EQ(thirteenth->uv[1], 0.0f);
  EXPECT_EQ(font.m_PageCount, 2u);
  EXPECT_FLOAT_EQ(font.m_InvTexSize, 1.0f / 64.0f);
}

// Four glyphs of 16 end exactly at 64. 'D' starts at 48 and still fits, so the fit test must
// accept equality; only 'E' moves down to the next row.
TEST(FontLoad, ARowFilledExactlyStartsTheNextAtTheLeftEdge) {
  tzFont font;
  Load(font, Description({"P 64 00 01 00 greyscale 00 english", "H 16 00 16 00 12 00 13 00 02"}) + Glyphs(5, 16) +
                 "E\r\n");
  EXPECT_FLOAT_EQ(font.GetGlyph('D')->uv[0], 48.0f / 64.0f);
  EXPECT_FLOAT_EQ(font.GetGlyph('D')->uv[1], 0.0f);
  EXPECT_FLOAT_EQ(font.GetGlyph('E')->uv[0], 0.0f);
  EXPECT_FLOAT_EQ(font.GetGlyph('E')->uv[1], 0.25f);
}

TEST(FontLoad, TheLinesGiveMetricsTypeAndPageNames) {
  tzFont font;
  // The 99s stand in columns that feed no metric, so a value taken from the wrong column shows up
  // at once. Line letters and the words on the P line count in either case, and the X line, which
  // has no meaning here, does not stop the loading.
  Load(font, Description({"p 128 00 02 00 Split 00 inorder", "h 20 99 24 99 16 99 18 99 03", "c 150 00 2200",
                          "X 1 2 3", "g 65 00 10 08 -2", "e", "G 66 00 10 08 00"}),
       "fe/fonts/engfontheading24", "CEPOitalic24");
  EXPECT_EQ(font.m_PageSize, 128u);
  EXPECT_EQ(font.m_TextureType, tzFont::SplitFX);
  EXPECT_EQ(font.m_Distribution, tzFont::InOrder);
  const TextMetrics& m = font.GetMetrics();
  // The name hash is taken over the lower-case form, so the capitals of the name passed to Load
  // make no difference.
  EXPECT_EQ(m.FontName, tzStringLowerHash("cepoitalic24"));
  EXPECT_EQ(m.Height, 20);
  EXPECT_EQ(m.RenderHeight, 24);
  EXPECT_EQ(m.Ascent, 16);
  EXPECT_EQ(m.RenderAscent, 18);
  EXPECT_EQ(m.InternalLeading, 3);
  // Spacing and line height are written in hundredths: 150 becomes 1.5 and 2200 becomes 22.
  EXPECT_FLOAT_EQ(m.Spacing, 1.5f);
  EXPECT_FLOAT_EQ(m.LineHeight, 22.0f);
  EXPECT_EQ(font.GetGlyph('A')->Offset, -2);
  EXPECT_EQ(font.GetGlyph('B'), nullptr) << "nothing after the E line is read";
  EXPECT_STREQ(font.GetFontName(), "fe/fonts/engfontheading24");
  // Page textures are found by name: the font name with the page number counted from 1, plus an
  // "e" for the effect texture. Handles past the page count stay 0.
  EXPECT_EQ(font.m_TextureHandles[0], tzStringHash("fe/fonts/engfontheading24_1"));
  EXPECT_EQ(font.m_TextureHandles[1], tzStringHash("fe/fonts/engfontheading24_2"));
  EXPECT_EQ(font.m_EffectTextureHandles[1], tzStringHash("fe/fonts/engfontheading24_2e"));
  EXPECT_EQ(font.m_TextureHandles[2], 0u);
}

// A value of one character stands for that character, while longer ones are numbers: "5" and "53"
// both mean the digit five. The second line wins, but the first has already used a cell 6 wide, so
// the glyph starts at 6 / 64.
TEST(FontLoad, ASingleCharacterValueIsThatCharacter) {
  tzFont font;
  Load(font, Description({"P 64 00 01 00 colour 00 english", "H 16 00 16 00 12 00 13 00 02", "G 5 00 05 06 00",
                          "G 53 00 09 06 00", "E"}));
  EXPECT_EQ(font.m_TextureType, tzFont::Colour);
  const GlyphInfo* five = font.GetGlyph('5');
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->UnicodeChar, 0x35);
  EXPECT_EQ(five->Advance, 9) << "the later line of '5' (53) replaces the first";
  EXPECT_FLOAT_EQ(five->uv[0], 6.0f / 64.0f) << "both lines take a cell";
}

// The last G line must count even when the buffer stops in the middle of its line end or before
// it. Its render width of 8 is the value checked, as it stands close to the cut.
TEST(FontLoad, ADescriptionWithoutItsEndIsReadToTheEndOfItsBuffer) {
  struct Case {
    const char* what;
    std::string text;
  };
  const std::string head = "P 64 00 01 00 greyscale 00 english\r\nH 16 00 16 00 12 00 13 00 02\r\n";
  const Case cases[] = {
      {"no E line", head + "G 65 00 10 08 00\r\n"},
      {"no line end at all", head + "G 65 00 10 08 00"},
      {"a carriage return without its line feed", head + "G 65 00 10 08 00\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tzFont font;
    Load(font, c.text);
    ASSERT_NE(font.GetGlyph('A'), nullptr);
    EXPECT_EQ(font.GetGlyph('A')->RenderWidth, 8);
  }
}

// ---- refusals -----------------------------------------------------------------------------------

TEST(FontLoad, FontsThePagesCannotHoldAreRefused) {
  struct Case {
    const char* what;
    std::string text;
    const char* report;
  };
  const std::string h = "H 16 00 16 00 12 00 13 00 02";
  // The limits are just passed where possible: a glyph of 65 on a page of 64, and a thirteenth
  // glyph where one page holds twelve. In the tall case the height is still 16 and only the render
  // height is 80, so it is the render height that decides whether a row fits.
  const Case cases[] = {
      {"nine pages", Description({"P 64 00 09 00 greyscale 00 english", h, "E"}), "9 pages"},
      {"a glyph before any page size", Description({h, "G 65 00 10 08 00", "E"}), "page size 0"},
      {"a page size of 0", Description({"P 00 00 01 00 greyscale 00 english", h, "G 65 00 10 08 00", "E"}),
       "page size 0"},
      {"a glyph wider than a page", Description({"P 64 00 01 00 greyscale 00 english", h, "G 65 00 70 65 00", "E"}),
       "wider or taller"},
      {"rows taller than a page",
       Description({"P 64 00 01 00 greyscale 00 english", "H 16 00 80 00 12 00 13 00 02", "G 65 00 10 08 00", "E"}),
       "wider or taller"},
      {"glyphs past the last page",
       Description({"P 64 00 01 00 greyscale 00 english", h}) + Glyphs(13, 20) + "E\r\n", "past the last page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tzFont font;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The size is the text's length without its terminating zero, so the loader has to stop by the
    // size and not by looking for a zero.
    EXPECT_FALSE(font.Load("fe/fonts/bad", c.text.data(), static_cast<u32>(c.text.size()), 1));
    const std::string report = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find(c.report), std::string::npos) << report;
    // Some of these fonts fail only after glyphs were already placed, so a refusal must also clear
    // what was read before it.
    EXPECT_EQ(font.m_PageCount, 0u) << "a refused font holds nothing";
    EXPECT_EQ(font.GetGlyph('A'), nullptr);
  }
}

TEST(FontLoad, LinesThatMakeNoSenseAreSkippedWithAReport) {
  tzFont font;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  Load(font, Description({"P 64 00 01 00 greyscale 00 english", "H 16 00 16 00 12 00 13 00 02",
                          "G 09 00 10 08 00",      // a tab: no glyph, but its cell is taken
                          "G 65 00 10 08 00",
                          "G 66 00 300 08 00",     // an advance beyond its byte
                          "G 67 00 10",            // too few values
                          "G 68 00 1x 08 00",      // not a number
                          "E"}));
  // The two streams are joined, so the test does not depend on which of them the reports go to.
  const std::string report = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("line 3: characters below 0x20"), std::string::npos) << report;
  EXPECT_NE(report.find("line 5:"), std::string::npos) << report;
  EXPECT_NE(report.find("line 6:"), std::string::npos) << report;
  EXPECT_NE(report.find("line 7:"), std::string::npos) << report;
  ASSERT_NE(font.GetGlyph('A'), nullptr);
  // The tab's line is well formed and 8 wide, so it moves the packing on although no glyph is
  // stored. The cells must match the texture pages, and dropping this one would shift every glyph
  // after it.
  EXPECT_FLOAT_EQ(font.GetGlyph('A')->uv[0], 8.0f / 64.0f) << "the skipped control character's cell stays";
  EXPECT_EQ(font.GetGlyph('B'), nullptr);
  EXPECT_EQ(font.GetGlyph('C'), nullptr);
  EXPECT_EQ(font.GetGlyph('D'), nullptr);
  EXPECT_EQ(font.GetGlyph(0x09), nullptr);
}

// ---- glyph codes, kerning and widths ---------------------------------------------------------------

TEST(FontGlyphs, CharactersBeyondAsciiHaveCodesByTheirSortedIndex) {
  tzFont font;
  Load(font, Description({"P 64 00 01 00 greyscale 00 english", "H 16 00 16 00 12 00 13 00 02",
                          "G 252 00 10 08 00", "G 233 00 11 08 00", "G 127 00 12 08 00", "G 65 00 10 08 00", "E"}));
  EXPECT_EQ(font.m_ExtendedGlyphCount, 3u);
  EXPECT_EQ(font.GetGlyphCode(0x7F), 0x80);
  EXPECT_EQ(font.GetGlyphCode(0xE9), 0x81);
  EXPECT_EQ(font.GetGlyphCode(0xFC), 0x82);
  EXPECT_EQ(font.GetGlyphCode('A'), 'A');
  // Code 0 means the font lacks the character, and that holds below and above 0x7E alike.
  EXPECT_EQ(font.GetGlyphCode('B'), 0);
  EXPECT_EQ(font.GetGlyphCode(0xE8), 0);
  // GetGlyph takes a glyph code, not a character: 0x81 finds character 233, with its advance of
  // 11.
  EXPECT_EQ(font.GetGlyph(0x81)->Advance, 11);
  EXPECT_EQ(font.GetGlyph(0x83), nullptr) << "past the table";
  EXPECT_EQ(font.GetGlyph(0x10), nullptr);
}

TEST(FontGlyphs, WidthsAddKerningAndTruncateTimesTheSpacing) {
  tzFont font;
  // A K line names the first character and then pairs of following character and amount: after 65,
  // 86 moves by -3 and 233 by -20. Characters are given here by their own values, while lookups
  // use glyph codes.
  Load(font, Description({"P 64 00 01 00 greyscale 00 english", "H 16 00 16 00 12 00 13 00 02", "C 150 00 1600",
                          "G 65 00 07 08 00", "G 86 00 08 08 -1", "G 233 00 06 08 00", "G 32 00 05 00 00",
                          "K 65 86 -3 233 -20", "K 233 65 02", "E"}));
  struct Case {
    u16 code, previous;
    u32 width;
  };
  // Character 233 has to go through GetGlyphCode first; passing 0xE9 itself would ask for a
  // different table entry.
  const u16 e = font.GetGlyphCode(0xE9);
  // Advance, offset and kerning are summed before the spacing is applied, and the product is then
  // cut to an integer. For 'V' after 'A' that is (8 - 1 - 3) x 1.5 = 6. A sum below zero gives a
  // width of 0, which matters because the result is unsigned.
  const Case cases[] = {
      {'A', 0, 10},       // 7 x 1.5 = 10.5
      {'V', 0, 10},       // (8 - 1) x 1.5
      {'V', 'A', 6},      // (7 - 3) x 1.5
      {'A', 'V', 10},     // V has no pairs of its own
      {e, 'A', 0},        // 6 - 20 is below nothing
      {'A', e, 13},       // kerning of characters beyond 0x7E: (7 + 2) x 1.5
      {' ', 'A', 7},      // 'A' kerns no space
  };
  for (const Case& c : cases) {
    // The argument orders differ: GetCharWidth takes the character and then the one before it,
    // while GetKerning takes them in reading order. A previous code of 0 means there is none.
    EXPECT_EQ(font.GetCharWidth(c.code, c.previous), c.width) << "code " << c.code << " after " << c.previous;
  }
  EXPECT_TRUE(font.GetGlyph('A')->HasKernPairs());
  EXPECT_TRUE(font.GetGlyph(e)->HasKernPairs());
  // Pairs belong to the first character of the two, so 'V', which only ever comes second here, has
  // none.
  EXPECT_FALSE(font.GetGlyph('V')->HasKernPairs());
  EXPECT_EQ(font.GetKerning('A', 'V'), -3);
  EXPECT_EQ(font.GetKerning(e, 'A'), 2);

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // A missing glyph is reported and counts as width 0, so measuring a string can go on past it.
  EXPECT_EQ(font.GetCharWidth('Z', 0), 0u);
  const std::string report = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("Tried to use character that's not in the exported font (Z)"), std::string::npos) << report;
}

// The font has 'A' but not 'B' (66). One pair lacks its second character and the other its first;
// both are dropped and counted together in one report. With no pair left, 'A' must not be marked
// as having any.
TEST(FontGlyphs, KerningOfCharactersTheFontLacksIsDropped) {
  tzFont font;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  Load(font, Description({"P 64 00 01 00 greyscale 00 english", "H 16 00 16 00 12 00 13 00 02", "K 65 66 -2",
                          "G 65 00 07 08 00", "K 66 65 -2", "E"}));
  const std::string report = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("2 kerning pairs"), std::string::npos) << report;
  EXPECT_EQ(font.m_KernTableSize, 0u);
  EXPECT_FALSE(font.GetGlyph('A')->HasKernPairs());
}

// ---- glyph-code strings ---------------------------------------------------------------------------

TEST(FontCharStrings, TextBecomesGlyphCodesWithEscapesKept) {
  tzFont font;
  Load(font, Uniform(256, 16, 8, 8));
  // The escapes must come through character by character, since the layout reads them again from
  // the codes. Only character 0xE9 changes, to 0x80, as the first one beyond 0x7E in this font.
  const std::u16string text = W("A{clr:FF0000}\xE9{p}z");
  unsigned short buffer[64];
  const FontCharString s(P(text), &font, buffer, 64);
  EXPECT_EQ(s.m_pString, buffer);
  EXPECT_FALSE(s.m_InternalBuffer);
  std::u16string expected = W("A{clr:FF0000}");
  expected.push_back(char16_t(0x80));
  expected += W("{p}z");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(s.m_pString)), expected);

  // Without a buffer the string supplies its own and marks that in m_InternalBuffer; the codes
  // must be the same either way.
  const FontCharString own(P(text), &font, nullptr, 0);
  EXPECT_TRUE(own.m_InternalBuffer);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(own.m_pString)), expected);
}

TEST(FontCharStrings, AMissingCharacterBecomesTheFirstGlyphFromZeroUp) {
  struct Case {
    const char* what;
    std::string glyphs;
    char16_t expected;
  };
  const Case cases[] = {
      {"the font has '0'", "G 48 00 08 08 00\r\nG 65 00 08 08 00\r\n", u'0'},
      {"the font lacks '0' to '4'", "G 53 00 08 08 00\r\nG 65 00 08 08 00\r\n", u'5'},
      {"only a character beyond 0x7E above '0'", "G 33 00 08 08 00\r\nG 233 00 08 08 00\r\n", char16_t(0x80)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tzFont font;
    Load(font, "P 64 00 01 00 greyscale 00 english\r\nH 16 00 16 00 12 00 13 00 02\r\n" + c.glyphs + "E\r\n");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Both characters are missing from all three fonts. The second is beyond what the report can
    // print, so it appears there as a question mark.
    const std::u16string text = u"Q\u0416";
    unsigned short buffer[8];
    const FontCharString s(P(text), &font, buffer, 8);
    const std::string report = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Character (Q) not in exported font"), std::string::npos) << report;
    EXPECT_NE(report.find("Character (?) not in exported font"), std::string::npos) << report;
    EXPECT_EQ(s.m_pString[0], c.expected);
    EXPECT_EQ(s.m_pString[1], c.expected);
    // The buffer starts uninitialised, so the closing zero has to be written by the conversion.
    EXPECT_EQ(s.m_pString[2], 0);
  }
}

TEST(FontCharStrings, AStringLongerThanItsBufferIsCut) {
  tzFont font;
  Load(font, Uniform(256, 16, 8, 8));
  const std::u16string text = W("ABCD{nbs}EFG");
  // Six entries hold five codes and the closing zero. After ABCD one code would still fit, but the
  // escape needs five, so the string ends there and the later E is not pulled forward. The ones in
  // the buffer make a missing terminator visible.
  unsigned short buffer[6] = {1, 1, 1, 1, 1, 1};
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const FontCharString s(P(text), &font, buffer, 6);
  const std::string report = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("cut"), std::string::npos) << report;
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), u"ABCD") << "an escape is kept whole or not at all";
  EXPECT_EQ(s.Length(), 4u);
}

}  // namespace
