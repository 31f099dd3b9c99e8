// SimpleParser: lines, whitespace, comments, token buffers and the token limit.
#include "engine/global/src/parser/simpleparser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every token NextToken gives for the text, with line breaks marked by "|"
// between lines (found by walking lines and tokens separately).
std::vector<std::string> TokensByLine(const std::string& text, bool spaces, bool lower) {
  std::vector<std::string> out;
  SimpleParser parser;
  // A false return means that no line with a token was found, so the helper gives back an empty
  // list. The whitespace-only and comment-only cases expect exactly that.
  if (!parser.StartParsing(text.data(), static_cast<int>(text.size()), spaces)) return out;
  do {
    // The mark is written once for each AdvanceLine that succeeds after a token. "a\n\n\n   \nb\n"
    // expects a single "|", so AdvanceLine has to pass over blank lines by itself: stopping on one
    // would add a second mark.
    if (!out.empty()) out.push_back("|");
    while (const char* token = parser.NextTokenOnLine(lower)) out.push_back(token);
  } while (parser.AdvanceLine());
  return out;
}

// Same setup as TokensByLine, but NextToken alone crosses the line ends. Each token is copied into
// a std::string at once, because the parser reuses its token buffers and a kept pointer would
// change its text.
std::vector<std::string> AllTokens(const std::string& text, bool spaces, bool lower) {
  std::vector<std::string> out;
  SimpleParser parser;
  if (!parser.StartParsing(text.data(), static_cast<int>(text.size()), spaces)) return out;
  while (const char* token = parser.NextToken(lower)) out.push_back(token);
  return out;
}

// One input with the two parser flags and the tokens expected from it. In byLine the string "|"
// stands for a line change, so no case can use "|" as a real token: the flat comparison would drop
// it.
struct ParseCase {
  const char* name;
  std::string text;
  bool spaces;
  bool lower;
  std::vector<std::string> byLine;
};

class SimpleParserTokens : public ::testing::TestWithParam<ParseCase> {};

// Runs each case through both ways of reading, line by line and straight through, so the two
// cannot drift apart in how they split, lower or cut tokens.
TEST_P(SimpleParserTokens, SplitsLinesAndTokens) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(TokensByLine(c.text, c.spaces, c.lower), c.byLine);
  // NextToken gives the same tokens, without the line marks.
  std::vector<std::string> flat;
  for (const std::string& t : c.byLine)
    if (t != "|") flat.push_back(t);
  EXPECT_EQ(AllTokens(c.text, c.spaces, c.lower), flat);
}

// These lengths sit around the token limit: 255 characters come through whole, 256 is the first
// length to be cut, and 1000 shows that the whole excess is skipped and not handed out as further
// tokens.
const std::string k255(255, 'q');
const std::string k256(256, 'q');
const std::string k1000(1000, 'q');

// With spaces false a tab splits but a space does not, so "a \t b" keeps its spaces as "a " and "
// b". A # opens a comment only as the first thing on a line after whitespace; later it is an
// ordinary character. The NUL case passes length 6 because the literal alone would end at the NUL.
// Its first token is "a\0b", which reads back as "a" through a char pointer, and no separate "b"
// may follow.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimpleParserTokens,
    ::testing::Values(
        ParseCase{"SpacesSeparate", "alpha Beta\n", true, false, {"alpha", "Beta"}},
        ParseCase{"LowerCase", "alpha Beta\n", true, true, {"alpha", "beta"}},
        ParseCase{"LowerCaseTouchesOnlyAToZ", "MiXeD_9\xC4\n", true, true, {"mixed_9\xC4"}},
        ParseCase{"TabSeparatesSpaceDoesNot", "first field\tsecond\n", false, false, {"first field", "second"}},
        ParseCase{"CommentLineNeverSeen", "# skip me\nreal line\n", true, false, {"real", "line"}},
        ParseCase{"IndentedCommentLine", "  \t# skip me too\nx1\n", true, false, {"x1"}},
        ParseCase{"HashAfterTokenStartsNextToken", "key #value\n", true, false, {"key", "#value"}},
        ParseCase{"HashInsideToken", "a#b\n", true, false, {"a#b"}},
        ParseCase{"LeadingBlankAndCommentLines", "\n\n# c1\n\r\n  # c2\nfirst\nsecond\n", true, false,
                  {"first", "|", "second"}},
        ParseCase{"BlankLinesBetween", "a\n\n\n   \nb\n", true, false, {"a", "|", "b"}},
        ParseCase{"CarriageReturnLineFeed", "a b\r\nc\r\n", true, false, {"a", "b", "|", "c"}},
        ParseCase{"WhitespaceRuns", "  a \t\v\f  b  \n", true, false, {"a", "b"}},
        ParseCase{"LastLineWithoutLineFeed", "a\nbc de", true, false, {"a", "|", "bc", "de"}},
        ParseCase{"LastLineEndsInWhitespace", "a\nbc ", true, false, {"a", "|", "bc"}},
        ParseCase{"LastByteJoinsLastToken", "xy", true, false, {"xy"}},
        ParseCase{"OneCharacterLastLine", "a\n}", true, false, {"a", "|", "}"}},
        ParseCase{"OneCharacterLastToken", "a b", true, false, {"a", "b"}},
        ParseCase{"CommentAtTheEnd", "a\n# trailing", true, false, {"a"}},
        ParseCase{"CommentRunsToLastByte", "a\n#", true, false, {"a"}},
        ParseCase{"OnlyWhitespace", " \n\t \n", true, false, {}},
        ParseCase{"OnlyComments", "# one\n# two\n", true, false, {}},
        ParseCase{"SpaceIsATokenWithoutSpaceSeparation", "a \t b\n", false, false, {"a ", " b"}},
        ParseCase{"NulIsAnOrdinaryCharacter", std::string("a\0b c\n", 6), true, false,
                  {std::string("a"), "c"}},
        ParseCase{"LongestToken", k255 + " z\n", true, false, {k255, "z"}},
        ParseCase{"TokenOneTooLongIsCut", k256 + " z\n", true, false, {k255, "z"}},
        ParseCase{"VeryLongTokenIsCut", "a " + k1000 + " z\n", true, false, {"a", k255, "z"}},
        ParseCase{"LongTokenAtTheBufferEnd", "a " + k1000, true, false, {"a", k255}}),
    [](const ::testing::TestParamInfo<ParseCase>& param) { return std::string(param.param.name); });

// A single byte is already too small to parse, while the two bytes of "xy" in the cases above give
// a token. After a refused start the parser must still answer the other calls with null or false.
TEST(SimpleParser, TooSmallBuffersHaveNoLine) {
  SimpleParser parser;
  EXPECT_FALSE(parser.StartParsing("x", 1, true));
  EXPECT_EQ(parser.NextToken(false), nullptr);
  EXPECT_FALSE(parser.StartParsing("", 0, true));
  EXPECT_FALSE(parser.StartParsing(nullptr, 0, true));
  EXPECT_FALSE(parser.AdvanceLine());
  EXPECT_EQ(parser.NextTokenOnLine(false), nullptr);
}

// No text has been given yet, so these answers rest on the state the constructor leaves behind.
TEST(SimpleParser, BeforeStartParsingThereIsNothing) {
  SimpleParser parser;
  EXPECT_FALSE(parser.AdvanceLine());
  EXPECT_EQ(parser.NextTokenOnLine(false), nullptr);
  EXPECT_EQ(parser.NextToken(false), nullptr);
}

TEST(SimpleParser, NullBufferIsRefused) {
  SimpleParser parser;
  ::testing::internal::CaptureStderr();
  // A null pointer with a non-zero size must also leave a message, not just return false. The
  // capture has to begin before this call, and reading it back ends it.
  EXPECT_FALSE(parser.StartParsing(nullptr, 10, true));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
}

TEST(SimpleParser, AfterTheEndEveryCallGivesNull) {
  const std::string text = "a b\n";
  SimpleParser parser;
  ASSERT_TRUE(parser.StartParsing(text.data(), static_cast<int>(text.size()), true));
  EXPECT_STREQ(parser.NextToken(false), "a");
  EXPECT_STREQ(parser.NextToken(false), "b");
  // The calls are mixed and repeated to show that the end is a lasting state: asking once more
  // must neither move the parser on nor bring back an old token.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(parser.NextToken(false), nullptr);
    EXPECT_EQ(parser.NextTokenOnLine(false), nullptr);
    EXPECT_FALSE(parser.AdvanceLine());
  }
}

// Tokens live in five buffers used in turn, so a returned pointer stays valid only until five more
// tokens have been read. Here t6 lands on t1, while t2 to t5 are still intact.
TEST(SimpleParser, TheSixthTokenReusesTheFirstBuffer) {
  const std::string text = "t1 t2 t3 t4 t5 t6\n";
  SimpleParser parser;
  ASSERT_TRUE(parser.StartParsing(text.data(), static_cast<int>(text.size()), true));
  const char* tokens[6];
  // The loop variable is a reference to the array's pointer, so each pass fills one slot in
  // reading order.
  for (const char*& t : tokens) t = parser.NextToken(false);
  EXPECT_EQ(tokens[5], tokens[0]);
  EXPECT_STREQ(tokens[0], "t6");
  for (int i = 1; i < 5; ++i) {
    EXPECT_NE(tokens[i], tokens[0]);
    EXPECT_EQ(std::string(tokens[i]), "t" + std::to_string(i + 1));
  }
}

TEST(SimpleParser, NeverWritesTheCallersBuffer) {
  const std::string original = "Alpha BETA\n# Comment\n" + k1000 + "\nlast";
  std::string text = original;
  SimpleParser parser;
  ASSERT_TRUE(parser.StartParsing(text.data(), static_cast<int>(text.size()), true));
  // Lowering is on and the text holds capitals, a comment and an overlong token, so each step that
  // might be tempted to edit in place gets its chance.
  while (parser.NextToken(true)) {
  }
  EXPECT_EQ(text, original);
}

TEST(SimpleParser, ACutTokenIsReported) {
  const std::string text = k1000 + "\n";
  SimpleParser parser;
  // Parsing starts before the capture, so the report checked below can only come from NextToken.
  // It names the full length of 1000, though the token handed back has 255 characters.
  ASSERT_TRUE(parser.StartParsing(text.data(), static_cast<int>(text.size()), true));
  ::testing::internal::CaptureStderr();
  const char* token = parser.NextToken(false);
  const std::string report = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(std::string(token).size(), 255u);
  EXPECT_NE(report.find("token of 1000 characters cut"), std::string::npos) << report;
}

TEST(SimpleParser, ATokenAtTheBufferEndStopsAtTheLastByte) {
  // The buffer is a window into a longer text: nothing past its size is read.
  const std::string text = "ab cdXYZ";
  SimpleParser parser;
  // Size 5 covers "ab cd", so the last readable byte is the d. Reading on to the next separator
  // would give "cdXYZ".
  ASSERT_TRUE(parser.StartParsing(text.data(), 5, true));
  EXPECT_STREQ(parser.NextToken(false), "ab");
  EXPECT_STREQ(parser.NextToken(false), "cd");
  EXPECT_EQ(parser.NextToken(false), nullptr);
}

}  // namespace
