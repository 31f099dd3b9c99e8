// Text escapes and the layout of strings in rows: escape codes and values,
// wrapping at spaces and at the overflowing character, paragraph breaks,
// alignment, the sixteen-row limit and the vertical offsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/font/textbox.h"
#include "tests/engine/font/font_test_support.h"

using namespace fonttest;

namespace {

// ---- escapes ------------------------------------------------------------------------------

TEST(EscapeSequences, CodesValuesAndEnds) {
  // The length counts from the opening brace to m_pEnd, so it takes in the closing brace when
  // there is one: "{clr:p}x" gives 7 and leaves the x as the next character to read.
  struct Case {
    const char* text;
    ESCAPE_TYPE type;
    const char* value;
    int length;   // characters up to m_pEnd
  };
  // The long colour value shows two separate limits: m_Extended keeps 15 characters, yet m_pEnd
  // still passes the closing brace at 25 (5 for "{clr:", 19 of value, 1 brace). Names must match
  // whole, so "{nbsp}" and "{clrx:...}" are unknown, but they are consumed like any other escape
  // and the value of the latter is still stored.
  const Case cases[] = {
      {"{{}x", ESC_OPENBRACE, "", 3},
      {"{nbs}x", ESC_NON_BREAKING_SPACE, "", 5},
      {"{clr:FF8000}x", ESC_COLOUR, "FF8000", 12},
      {"{clr:p}x", ESC_COLOUR, "p", 7},
      {"{p}x", ESC_PARAGRAPH, "", 3},
      {"{0}x", ESC_UNKNOWN, "", 3},
      {"{nbsp}x", ESC_UNKNOWN, "", 6},
      {"{clrx:FF0000}", ESC_UNKNOWN, "FF0000", 13},
      {"{pp}", ESC_UNKNOWN, "", 4},
      {"{clr:0123456789abcdefXYZ}!", ESC_COLOUR, "0123456789abcde", 25},
      {"{clr:FF0000", ESC_COLOUR, "FF0000", 11},   // no "}": to the end of the text
      {"{nbs", ESC_NON_BREAKING_SPACE, "", 4},
      {"{", ESC_UNKNOWN, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::u16string text = W(c.text);
    // The escape is read in place and m_pEnd points into this text, so the string has to stay
    // alive and unchanged while e is used.
    const tzEscapeSequence e(P(text));
    EXPECT_EQ(e.m_Type, c.type);
    // The comparison runs up to the terminating zero, so it also fails when a shortened value is
    // left without its end.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(e.m_Extended)), W(c.value));
    EXPECT_EQ(e.m_pEnd - P(text), c.length);
  }
}

TEST(EscapeSequences, ColourValues) {
  struct Case {
    const char* text;
    u8 rgba[4];
  };
  // Digits are read in pairs, in either case, and a channel without digits is 0: a lone "F" gives
  // red 15, not 255 or 240, and "zz10zz" keeps only its middle pair, 0x10 = 16. Alpha is 255 for
  // these, while "p" yields four zeros, alpha included, which sets it apart from black.
  const Case cases[] = {
      {"{clr:FF8000}", {255, 128, 0, 255}},
      {"{clr:0a0B0c}", {10, 11, 12, 255}},
      {"{clr:p}", {0, 0, 0, 0}},
      {"{clr:F}", {15, 0, 0, 255}},
      {"{clr:zz10zz}", {0, 16, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::u16string text = W(c.text);
    const tzColour colour = tzEscapeSequence(P(text)).GetExtendedColour();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(colour.c[i], c.rgba[i]) << "channel " << i;
  }
}

// ---- layout -----------------------------------------------------------------------------------

// Every character 10 units wide, rows 16 high.
class TextLayout : public ::testing::Test {
protected:
  // With one width for all characters, a row's width is its count of drawn characters times 10,
  // which is how the box widths in the tests below are to be read.
  void SetUp() override { Load(m_Font, Uniform(256, 16, 10, 10)); }

  // Lays the text out in a box; the rows as their texts.
  std::vector<std::u16string> Rows(const std::string& text, float width, u32 options = 0, float height = 100.0f) {
    // Text and codes are kept in the fixture because m_Info still points at the codes after this
    // method returns; each further call overwrites both, so m_Info describes the latest call only.
    m_Text = W(text);
    const FontCharString codes(P(m_Text), &m_Font, m_Codes, 512);
    tzTextBox::ProcessString(&codes, &m_Font, tzVector2{{{width, height}}}, options, nullptr, m_Info);
    std::vector<std::u16string> rows;
    for (u32 r = 0; r < m_Info.RowCount; ++r) {
      const u16 first = m_Info.Rows[r].FirstChar;
      // A row has no length of its own: it ends where the next entry starts. The entry after the
      // last row must therefore be filled too, even when all sixteen rows are in use.
      const u16 end = m_Info.Rows[r + 1].FirstChar;
      // FirstChar counts glyph codes with the escape text included, so escapes show up in the
      // returned rows although they are not drawn.
      rows.emplace_back(reinterpret_cast<const char16_t*>(m_Codes) + first, end - first);
    }
    return rows;
  }

  tzFont m_Font;
  std::u16string m_Text;
  unsigned short m_Codes[512];
  StringDrawInfo m_Info = {};
};

// "Hello big " is 10 characters and fills the 100 units exactly; the w would reach 110, so the row
// ends after the last space, at index 10. That space stays with the row it ends.
TEST_F(TextLayout, AStringWiderThanItsBoxBreaksAtTheLastSpace) {
  const auto rows = Rows("Hello big world", 100.0f);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], u"Hello big ");
  EXPECT_EQ(rows[1], u"world");
  EXPECT_EQ(m_Info.Rows[0].XOffset, 0);
  EXPECT_EQ(m_Info.Rows[2].FirstChar, 15) << "the row after the last ends at the string's length";
}

TEST_F(TextLayout, WithoutWrappingOnSpacesTheOverflowingCharacterStartsTheRow) {
  // The result equals the wrapped one only because the overflowing w happens to follow a space.
  const auto rows = Rows("Hello big world", 100.0f, DontWrapOnSpaces);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], u"Hello big ");
  EXPECT_EQ(rows[1], u"world");
  // Four characters make 40 units and a fifth would make 50, past 45, so the nine characters split
  // 4, 4 and 1 wherever the space lies.
  const auto spaced = Rows("ab cdefgh", 45.0f, DontWrapOnSpaces);
  ASSERT_EQ(spaced.size(), 3u) << "the space is passed over";
  EXPECT_EQ(spaced[0], u"ab c");
  EXPECT_EQ(spaced[1], u"defg");
  EXPECT_EQ(spaced[2], u"h");
  const auto tight = Rows("abcdefghijkl", 45.0f, DontWrapOnSpaces);
  ASSERT_EQ(tight.size(), 3u);
  EXPECT_EQ(tight[0], u"abcd");
  EXPECT_EQ(tight[1], u"efgh");
  EXPECT_EQ(tight[2], u"ijkl");
  // The d overflows first and the row goes back to the space, leaving "ab ". The next row has no
  // space to go back to, so it breaks at the g instead.
  const auto wrapped = Rows("ab cdefghij", 45.0f);
  ASSERT_EQ(wrapped.size(), 3u) << "a word wider than the box breaks where it overflows";
  EXPECT_EQ(wrapped[0], u"ab ");
  EXPECT_EQ(wrapped[1], u"cdef");
  EXPECT_EQ(wrapped[2], u"ghij");
}

// The {p} belongs to the row it ends and adds no width: "one" is 30 wide and gives 970, "two
// three" is 90 and gives 910. Had the width carried over, the second offset would be 880.
TEST_F(TextLayout, AParagraphEndsTheRowEvenInAWideBox) {
  const auto rows = Rows("one{p}two three", 1000.0f, AlignRight);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], u"one{p}");
  EXPECT_EQ(rows[1], u"two three");
  EXPECT_EQ(m_Info.Rows[0].XOffset, 1000 - 30);
  EXPECT_EQ(m_Info.Rows[1].XOffset, 1000 - 90) << "the next row starts with width 0";
  const auto blank = Rows("a{p}{p}b", 1000.0f, DontWrapOnSpaces);
  ASSERT_EQ(blank.size(), 3u) << "two paragraphs leave an empty row between";
  EXPECT_EQ(blank[1], u"{p}");
}

TEST_F(TextLayout, AlignmentOffsetsTheRowsInTheBox) {
  struct Case {
    u32 options;
    float width;
    u16 xOffset;
  };
  // The text is 40 wide. Centring in 101 gives 30 because the fraction is dropped, as is the half
  // unit left over at 40.5. The value 3 is neither right nor centre and leaves the row at 0.
  const Case cases[] = {
      {AlignLeft, 100.0f, 0},
      {AlignRight, 100.0f, 60},
      {AlignCenter, 100.0f, 30},
      {AlignCenter, 101.0f, 30},   // integer halves
      {AlignRight, 40.0f, 0},      // full width
      {AlignRight, 40.5f, 0},
      {3, 100.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const auto rows = Rows("abcd", c.width, c.options);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(m_Info.Rows[0].XOffset, c.xOffset);
  }
  // Here every row is wider than its box, so box minus row would be negative; the offset has to
  // stay at 0. The number of rows is left open.
  Rows("abcdefgh", 0.0f, AlignRight);
  for (u32 r = 0; r < m_Info.RowCount; ++r) EXPECT_EQ(m_Info.Rows[r].XOffset, 0) << "a box narrower than a character";
}

// The non-breaking space is as wide as a character: the whole text is 8 x 10 = 80 and overflows 75
// at the last c. The row then goes back to the ordinary space, passing over the {nbs} as a place
// to break.
TEST_F(TextLayout, NonBreakingSpacesHoldWordsTogether) {
  const auto rows = Rows("aa bb{nbs}cc", 75.0f);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], u"aa ");
  EXPECT_EQ(rows[1], u"bb{nbs}cc");
}

TEST_F(TextLayout, EscapesTakeNoWidth) {
  // Only "abcd" counts, and it fills the 40 units exactly. If any of the three escapes had a
  // width, "{{}" included, a second row would appear.
  const auto rows = Rows("{clr:FF0000}abcd{clr:p}{{}", 40.0f);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].size(), m_Text.size());
  const auto open = Rows("ab{clr:FF00", 40.0f);
  ASSERT_EQ(open.size(), 1u) << "an escape without its brace runs to the end";
}

TEST_F(TextLayout, AStringOfMoreThanSixteenRowsIsCutAfterTheSixteenth) {
  std::string text;
  // Each "ab " makes one row: the space reaches 30, past the 25 of the box, but stays on its row.
  // Twenty rows would be needed, and the cut after sixteen falls at code 16 x 3 = 48 of 60.
  for (int i = 0; i < 20; ++i) text += "ab ";
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const auto rows = Rows(text, 25.0f);
  const std::string report = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("more than 16 rows"), std::string::npos) << report;
  EXPECT_EQ(m_Info.RowCount, TEXT_MAX_ROWS);
  EXPECT_EQ(rows.back(), u"ab ");
  EXPECT_EQ(m_Info.Rows[TEXT_MAX_ROWS].FirstChar, 48);

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  std::string exact;
  // The text ends right after the sixteenth {p}, so no characters are left for a seventeenth row
  // and nothing may be reported.
  for (int i = 0; i < 16; ++i) exact += "ab{p}";
  Rows(exact, 25.0f);
  const std::string quiet = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(m_Info.RowCount, TEXT_MAX_ROWS);
  EXPECT_EQ(quiet, "") << "sixteen rows that hold the whole text are not cut";
}

// The two rows are 32 high together. Centring takes half the box, cut to an integer, less 16:
// 101.5 gives 50 - 16 = 34. A height of 31 would give 15 - 16 = -1, and such negative offsets
// become 0.
TEST_F(TextLayout, VerticalAlignmentOffsetsTheRows) {
  struct Case {
    u32 options;
    float height;
    s16 yOffset;
  };
  // Two rows of height 16.
  const Case cases[] = {
      {VAlignTop, 100.0f, 0},
      {VAlignCenter, 100.0f, 50 - 16},
      {VAlignCenter, 101.5f, 50 - 16},
      {VAlignBottom, 100.0f, 100 - 32},
      {VAlignBottom, 20.0f, 0},   // taller than the box
      {VAlignCenter, 31.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    Rows("one{p}two", 1000.0f, c.options, c.height);
    ASSERT_EQ(m_Info.RowCount, 2);
    EXPECT_EQ(m_Info.YOffset, c.yOffset);
  }
}

// The layout stores the addresses of the font, the codes and the matrix, so all three must outlive
// any use of m_Info.
TEST_F(TextLayout, TheLayoutKeepsItsInputs) {
  const tzMatrix4 matrix = {};
  m_Text = W("ab");
  const FontCharString codes(P(m_Text), &m_Font, m_Codes, 512);
  tzTextBox::ProcessString(&codes, &m_Font, tzVector2{{{100.0f, 20.0f}}}, AlignCenter | FlipY, &matrix, m_Info);
  EXPECT_EQ(m_Info.pFont, &m_Font);
  EXPECT_EQ(m_Info.String, m_Codes);
  EXPECT_EQ(m_Info.pMatrix, &matrix);
  EXPECT_EQ(m_Info.DrawOptions, AlignCenter | FlipY);
  const auto empty = Rows("", 100.0f);
  EXPECT_EQ(m_Info.RowCount, 1) << "an empty text is one empty row";
}

}  // namespace
