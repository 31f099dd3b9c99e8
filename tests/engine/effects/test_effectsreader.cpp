// The effects files' token reader: tokens with their file lines, and the
// number conversions the keywords use.
#include "engine/global/src/effects/effectsreader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Pairs each token with the line number the reader reported right after handing it out.
typedef std::vector<std::pair<std::string, int>> TokenLines;

TokenLines ReadAll(const std::string& text) {
  TokenLines out;
  EffectsFileReader reader;
  // A refused Start and a text without tokens both come back as an empty list, so the "x" case
  // does not tell the two apart.
  if (!reader.Start(text.data(), int(text.size()), "t")) return out;
  while (const char* token = reader.NextToken()) out.emplace_back(token, reader.Line());
  return out;
}

TEST(EffectsFileReader, TokensCarryTheirFileLines) {
  const struct {
    const char* name;
    std::string text;
    TokenLines expected;
  } cases[] = {
      {"TwoLines", "a B\nc", {{"a", 1}, {"b", 1}, {"c", 2}}},
      {"BlankCommentAndCrLfLines", "\n\n# x\n\tq\r\n\r\nz", {{"q", 4}, {"z", 6}}},
      {"CommentLinesAreNotCounted", "a\n#c\n\n b\n", {{"a", 1}, {"b", 4}}},
      {"HashAfterATokenIsAToken", "a #b\n", {{"a", 1}, {"#b", 1}}},
      {"OnlyComments", "#only\n#comments", {}},
      {"OneByteHoldsNoLine", "x", {}},
      {"LastByteBelongsToTheLastToken", "end\nab", {{"end", 1}, {"ab", 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadAll(c.text), c.expected);
  }
}

// A null from NextTokenOnLine must not consume anything from the next line, or the NextToken after
// it would miss the "2".
TEST(EffectsFileReader, LineTokensStopAtTheLineEnd) {
  const std::string text = "number 1\n2 3\n";
  EffectsFileReader reader;
  ASSERT_TRUE(reader.Start(text.data(), int(text.size()), "t"));
  EXPECT_STREQ(reader.NextToken(), "number");
  EXPECT_STREQ(reader.NextTokenOnLine(), "1");
  EXPECT_EQ(reader.NextTokenOnLine(), nullptr);
  EXPECT_STREQ(reader.NextToken(), "2");
  EXPECT_EQ(reader.Line(), 2);
  // The unread 3 is dropped here, which leaves the text used up for both kinds of read.
  reader.SkipRestOfLine();
  EXPECT_EQ(reader.NextToken(), nullptr);
  EXPECT_EQ(reader.NextTokenOnLine(), nullptr);
}

TEST(EffectsFileReader, UnstartedReaderGivesNothing) {
  EffectsFileReader reader;
  EXPECT_EQ(reader.NextToken(), nullptr);
  EXPECT_EQ(reader.NextTokenOnLine(), nullptr);
}

// The longest numeric start is converted and the rest ignored, with 0 when there is none. Overflow
// differs by type: a float becomes infinite, an integer stops at its limit.
TEST(EffectsValues, NumbersConvertAsTheStandardConversionsDo) {
  EXPECT_EQ(fxParseFloat("2.5e1x"), 25.0f);
  EXPECT_EQ(fxParseFloat("-0.5"), -0.5f);
  EXPECT_EQ(fxParseFloat("abc"), 0.0f);
  EXPECT_TRUE(std::isinf(fxParseFloat("1e40")));
  EXPECT_EQ(fxParseInt("12:"), 12);
  EXPECT_EQ(fxParseInt("-7"), -7);
  EXPECT_EQ(fxParseInt("x1"), 0);
  EXPECT_EQ(fxParseInt("99999999999"), INT32_MAX);
  EXPECT_EQ(fxParseInt("-99999999999"), INT32_MIN);
}

// A plain cast of NaN or an out-of-range float to int is undefined in C++, so these inputs need
// fixed results.
TEST(EffectsValues, TruncationIsHeldToTheIntegerRange) {
  EXPECT_EQ(fxTruncateToInt(3.9f), 3);
  EXPECT_EQ(fxTruncateToInt(-3.9f), -3);
  EXPECT_EQ(fxTruncateToInt(1e20f), INT32_MAX);
  EXPECT_EQ(fxTruncateToInt(-1e20f), INT32_MIN);
  EXPECT_EQ(fxTruncateToInt(std::nanf("")), 0);
}

}  // namespace
