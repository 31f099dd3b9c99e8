// Tokenizer: splitting strings at separator characters.
#include "engine/global/src/core/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the tokenizer through the tokens that iteration yields. Split() drains a tokenizer into
// standard strings, so one table of cases can compare whole token lists. The later tests cover
// what such a list cannot show: how the iterator behaves at and past the end, and how the text is
// shared with the caller's string.
typedef BasicString<char> String;

std::vector<std::string> Split(const String& text, const String& separators) {
  std::vector<std::string> tokens;
  Tokenizer<String> tokenizer(text, separators);
  for (Tokenizer<String>::iterator it = tokenizer.begin(); it != tokenizer.end(); ++it) {
    // The characters are copied out before ++it moves on, so the result does not depend on how
    // long the iterator keeps a token.
    tokens.push_back(it->c_str());
  }
  return tokens;
}

struct SplitCase {
  const char* name;
  std::string text;
  std::string separators;
  std::vector<std::string> tokens;
};

class TokenizerSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TokenizerSplit, GivesTheRunsBetweenSeparators) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(Split(String(c.text.c_str()), String(c.separators.c_str())), c.tokens);
}

// Far longer than the other tokens, so a token buffer of small fixed size would cut it and fail
// the comparison.
const std::string kLongToken(1000, 'x');

// A run of separators counts as one break and yields no empty token: "==x=y" gives only x and y.
// With no separators at all the whole text is one token.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenizerSplit,
    ::testing::Values(
        SplitCase{"LinesWithBlankLine", "a\n\nb", "\n\r", {"a", "b"}},
        SplitCase{"LeadingSeparatorRun", "==x=y", "=", {"x", "y"}},
        SplitCase{"TrailingSeparators", "x=y==", "=", {"x", "y"}},
        SplitCase{"CarriageReturnLineFeed", "tag value\r\nnext\r\n", "\r\n", {"tag value", "next"}},
        SplitCase{"AnyOfSeveralSeparators", "a,b;c d", ",; ", {"a", "b", "c", "d"}},
        SplitCase{"MixedSeparatorRun", "a ,; b", ",; ", {"a", "b"}},
        SplitCase{"NoSeparatorInText", "whole", "=", {"whole"}},
        SplitCase{"EmptySeparatorSet", "a b", "", {"a b"}},
        SplitCase{"SingleCharacters", "a=b=c", "=", {"a", "b", "c"}},
        SplitCase{"OnlySeparators", "====", "=", {}},
        SplitCase{"EmptyText", "", "=", {}},
        SplitCase{"LongToken", "=" + kLongToken + "=", "=", {kLongToken}}),
    [](const ::testing::TestParamInfo<SplitCase>& param) { return std::string(param.param.name); });

TEST(Tokenizer, NothingToSplitGivesBeginEqualToEnd) {
  const String empties[] = {String(), String(""), String("\n\r\n")};
  for (const String& text : empties) {
    Tokenizer<String> tokenizer(text, String("\n\r"));
    EXPECT_TRUE(tokenizer.begin() == tokenizer.end()) << '"' << text.c_str() << '"';
    // Reading through an iterator that already equals end() is allowed and gives an empty string.
    EXPECT_EQ(tokenizer.begin()->length(), 0);
  }
}

TEST(Tokenizer, RunningPastTheLastTokenReachesEndWithAnEmptyToken) {
  // Both arguments are temporaries that die with this statement, so the iteration below works only
  // if the tokenizer keeps its own hold on the text and the separators.
  Tokenizer<String> tokenizer(String("a  "), String(" "));
  Tokenizer<String>::iterator it = tokenizer.begin();
  EXPECT_TRUE(*it == "a");
  ++it;
  EXPECT_TRUE(it == tokenizer.end());
  EXPECT_EQ(it->length(), 0);
}

TEST(Tokenizer, TokensAreCopiesAndTheCallersStringIsShared) {
  String text("one two");
  Tokenizer<String> tokenizer(text, String(" "));
  String::Data* shared = text.GetData();
  // One reference is the caller's and one the tokenizer's.
  EXPECT_EQ(shared->mRefCount, 2);
  // Changing the caller's string afterwards leaves the tokenizer's text alone.
  text.AppendInPlace(" three");
  std::vector<std::string> tokens;
  for (const String& token : tokenizer) tokens.push_back(token.c_str());
  EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two"}));
  // The append had to move the caller to other data, because the tokenizer still held the old.
  EXPECT_NE(text.GetData(), shared);
}

}  // namespace
