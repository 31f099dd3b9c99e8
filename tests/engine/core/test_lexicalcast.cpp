// LexicalCast: every conversion among bool, int, float and text, the decimal
// reading rules, and the round trip text -> value -> text.
#include "engine/global/src/core/lexicalcast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

typedef BasicString<char> String;
typedef BasicString<unsigned short> WString;

// Each result shown with its type, so that a conversion to the wrong target
// cannot pass for the right one.
std::string Show(bool value) { return value ? "bool true" : "bool false"; }
std::string Show(int value) { return "int " + std::to_string(value); }
// Nine significant digits tell any two different floats apart, so a result off by the last bit
// shows: the float nearest 0.1 reads 0.100000001.
std::string Show(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "float %.9g", static_cast<double>(value));
  return text;
}
// Without this overload a const char* would take the built-in pointer-to-bool conversion, which
// ranks ahead of building a string object, and would show as "bool true". The text must not be
// null.
std::string Show(const char* text) { return std::string("text '") + text + "'"; }
std::string Show(const String& s) { return std::string("string '") + s.c_str() + "'"; }
// Each 16-bit unit is cut down to one char, which suits the plain ASCII texts used here. The loop
// runs by length(), so a wrong length shows too.
std::string Show(const WString& s) {
  std::string out = "wstring '";
  for (s32 i = 0; i < s.length(); ++i) out += static_cast<char>(s.c_str()[i]);
  return out + "'";
}

// At namespace scope the lambdas in the table can read this without a capture; a lambda with a
// capture would not convert to the plain function pointer a row holds.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The conversion is kept as a function, not as a finished result, so it runs inside the test and
// under the row's name.
struct CastCase {
  const char* name;
  std::string (*convert)();
  const char* expected;
};

// Rules the rows pin down: text is read as its leading decimal number after any white space, so
// "12-3" gives 12 and "0x10" stops at the x and gives 0. Int results drop the fraction toward zero
// and are held to the int range; NaN gives int 0 but bool true. 16777217 is 2^24 + 1, which no
// float holds, so it becomes 16777216. Floats are written with six decimals, so the largest one
// takes 39 digits, a point and 6 more: 46 characters before the terminator.
const CastCase kCastCases[] = {
    // to bool
    {"bool from bool", [] { return Show(LexicalCast<bool>(true)); }, "bool true"},
    {"bool from int 0", [] { return Show(LexicalCast<bool>(0)); }, "bool false"},
    {"bool from int -7", [] { return Show(LexicalCast<bool>(-7)); }, "bool true"},
    {"bool from float 0", [] { return Show(LexicalCast<bool>(0.0f)); }, "bool false"},
    {"bool from float -0", [] { return Show(LexicalCast<bool>(-0.0f)); }, "bool false"},
    {"bool from float 0.5", [] { return Show(LexicalCast<bool>(0.5f)); }, "bool true"},
    {"bool from float NaN", [] { return Show(LexicalCast<bool>(kNaN)); }, "bool true"},
    {"bool from text true", [] { return Show(LexicalCast<bool>("true")); }, "bool true"},
    {"bool from text TRUE", [] { return Show(LexicalCast<bool>("TRUE")); }, "bool false"},
    {"bool from text 1", [] { return Show(LexicalCast<bool>("1")); }, "bool false"},
    {"bool from text yes", [] { return Show(LexicalCast<bool>("yes")); }, "bool false"},
    {"bool from text 'true '", [] { return Show(LexicalCast<bool>("true ")); }, "bool false"},
    {"bool from empty text", [] { return Show(LexicalCast<bool>("")); }, "bool false"},
    // to int
    {"int from bool", [] { return Show(LexicalCast<int>(true)); }, "int 1"},
    {"int from int", [] { return Show(LexicalCast<int>(-12)); }, "int -12"},
    {"int from float 2.99", [] { return Show(LexicalCast<int>(2.99f)); }, "int 2"},
    {"int from float -2.99", [] { return Show(LexicalCast<int>(-2.99f)); }, "int -2"},
    {"int from float 3e9", [] { return Show(LexicalCast<int>(3e9f)); }, "int 2147483647"},
    {"int from float -3e9", [] { return Show(LexicalCast<int>(-3e9f)); }, "int -2147483648"},
    {"int from float NaN", [] { return Show(LexicalCast<int>(kNaN)); }, "int 0"},
    {"int from text 42", [] { return Show(LexicalCast<int>("42")); }, "int 42"},
    {"int from text ' 42'", [] { return Show(LexicalCast<int>(" 42")); }, "int 42"},
    {"int from text with tab and newline", [] { return Show(LexicalCast<int>("\t\n 9")); }, "int 9"},
    {"int from text 7abc", [] { return Show(LexicalCast<int>("7abc")); }, "int 7"},
    {"int from letters", [] { return Show(LexicalCast<int>("abc")); }, "int 0"},
    {"int from text 2.5e1", [] { return Show(LexicalCast<int>("2.5e1")); }, "int 25"},
    {"int from text 3.9", [] { return Show(LexicalCast<int>("3.9")); }, "int 3"},
    {"int from text -3.9", [] { return Show(LexicalCast<int>("-3.9")); }, "int -3"},
    {"int from text 1e3", [] { return Show(LexicalCast<int>("1e3")); }, "int 1000"},
    {"int from text +8", [] { return Show(LexicalCast<int>("+8")); }, "int 8"},
    {"int from text 12-3", [] { return Show(LexicalCast<int>("12-3")); }, "int 12"},
    {"int from text 3000000000", [] { return Show(LexicalCast<int>("3000000000")); }, "int 2147483647"},
    {"int from text -3000000000", [] { return Show(LexicalCast<int>("-3000000000")); }, "int -2147483648"},
    {"int from empty text", [] { return Show(LexicalCast<int>("")); }, "int 0"},
    {"int from a lone minus", [] { return Show(LexicalCast<int>("-")); }, "int 0"},
    {"int from text inf", [] { return Show(LexicalCast<int>("inf")); }, "int 0"},
    {"int from text information", [] { return Show(LexicalCast<int>("information")); }, "int 0"},
    {"int from text nan", [] { return Show(LexicalCast<int>("nan")); }, "int 0"},
    {"int from text 0x10", [] { return Show(LexicalCast<int>("0x10")); }, "int 0"},
    {"int from string", [] { return Show(LexicalCast<int>(String("17"))); }, "int 17"},
    {"int from the empty string", [] { return Show(LexicalCast<int>(String())); }, "int 0"},
    // to float
    {"float from bool", [] { return Show(LexicalCast<float>(true)); }, "float 1"},
    {"float from int", [] { return Show(LexicalCast<float>(16777217)); }, "float 16777216"},
    {"float from float", [] { return Show(LexicalCast<float>(0.25f)); }, "float 0.25"},
    {"float from text 1,5", [] { return Show(LexicalCast<float>("1,5")); }, "float 1"},
    {"float from text 0.1", [] { return Show(LexicalCast<float>("0.1")); }, "float 0.100000001"},
    {"float from text -2.5e-1", [] { return Show(LexicalCast<float>("-2.5e-1")); }, "float -0.25"},
    {"float from text .5", [] { return Show(LexicalCast<float>(".5")); }, "float 0.5"},
    {"float from text 1e39", [] { return Show(LexicalCast<float>("1e39")); }, "float inf"},
    {"float from letters", [] { return Show(LexicalCast<float>("x1")); }, "float 0"},
    {"float from text nan", [] { return Show(LexicalCast<float>("nan")); }, "float 0"},
    {"float from string", [] { return Show(LexicalCast<float>(String("0.5"))); }, "float 0.5"},
    {"float from the empty string", [] { return Show(LexicalCast<float>(String())); }, "float 0"},
    // to BasicString<char>
    {"string from bool true", [] { return Show(LexicalCast<String>(true)); }, "string 'true'"},
    {"string from bool false", [] { return Show(LexicalCast<String>(false)); }, "string 'false'"},
    {"string from int -5", [] { return Show(LexicalCast<String>(-5)); }, "string '-5'"},
    {"string from int min", [] { return Show(LexicalCast<String>(-2147483647 - 1)); }, "string '-2147483648'"},
    {"string from float 0.1", [] { return Show(LexicalCast<String>(0.1f)); }, "string '0.100000'"},
    {"string from float 0.5", [] { return Show(LexicalCast<String>(0.5f)); }, "string '0.500000'"},
    {"string from float -0", [] { return Show(LexicalCast<String>(-0.0f)); }, "string '-0.000000'"},
    {"string from the largest float", [] { return Show(LexicalCast<String>(3.40282347e38f)); },
     "string '340282346638528859811704183484516925440.000000'"},
    {"string from char", [] { return Show(LexicalCast<String>('x')); }, "string 'x'"},
    {"string from u32", [] { return Show(LexicalCast<String>(4000000000u)); }, "string '4000000000'"},
    {"string from unsigned long", [] { return Show(LexicalCast<String>(4000000000ul)); }, "string '4000000000'"},
    {"string from text", [] { return Show(LexicalCast<String>("a b")); }, "string 'a b'"},
    {"string from string", [] { return Show(LexicalCast<String>(String("kept"))); }, "string 'kept'"},
    // to const char*
    {"text from bool", [] { return Show(LexicalCast<const char*>(false)); }, "text 'false'"},
    {"text from int", [] { return Show(LexicalCast<const char*>(-5)); }, "text '-5'"},
    {"text from float", [] { return Show(LexicalCast<const char*>(0.25f)); }, "text '0.250000'"},
    {"text from text", [] { return Show(LexicalCast<const char*>("same")); }, "text 'same'"},
    // to BasicString<unsigned short>
    {"wstring from wide text",
     [] {
       // Spelled out with its own closing 0 because an L literal is made of wchar_t units. The
       // array is local to the lambda, and Show has built its std::string before it goes out of
       // scope.
       const unsigned short text[] = {'h', 'i', 0};
       return Show(LexicalCast<WString>(text));
     },
     "wstring 'hi'"},
};

TEST(LexicalCastTest, EveryConversion) {
  for (const CastCase& c : kCastCases) {
    SCOPED_TRACE(c.name);
    // convert() returns a std::string, so this compares characters; two const char* operands would
    // be compared by address.
    EXPECT_EQ(c.convert(), c.expected);
  }
}

// The configuration store reads a value back as the text it was written from.
TEST(LexicalCastTest, TextToValueToTextRoundTrip) {
  // Only texts already in the form the casts write can pass: "0.5" would come back as "0.500000".
  struct RoundTrip {
    const char* text;
    String (*through)(const char*);
  };
  auto viaInt = [](const char* t) { return LexicalCast<String>(LexicalCast<int>(t)); };
  // The float cases are values a float holds exactly and six decimals write in full, so nothing is
  // rounded on the way: "-0.250000" becomes -0.25 and then "-0.250000" again.
  auto viaFloat = [](const char* t) { return LexicalCast<String>(LexicalCast<float>(t)); };
  auto viaBool = [](const char* t) { return LexicalCast<String>(LexicalCast<bool>(t)); };
  // The int cases take in both ends of the range. -2147483648 has no positive counterpart in int,
  // so negating it there would overflow.
  const RoundTrip cases[] = {
      {"0", viaInt},          {"123", viaInt},        {"-2147483648", viaInt}, {"2147483647", viaInt},
      {"0.500000", viaFloat}, {"-0.250000", viaFloat}, {"1024.000000", viaFloat}, {"0.000000", viaFloat},
      {"true", viaBool},      {"false", viaBool},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.text);
    // The macro sees just a bool, so the actual text is added by hand. The string from the second
    // call lives until the end of this statement, long enough to be copied into the message.
    EXPECT_TRUE(c.through(c.text) == c.text) << c.through(c.text).c_str();
  }
}

// Three ownership rules: text to text hands back the same pointer, text to string makes a copy
// with its own data, and string to string shares the data and counts one more holder.
TEST(LexicalCastTest, TextsAndStringsAreCopiedOrSharedAsTheirKindSays) {
  const char* text = "pointer";
  // On two const char* this compares addresses, not characters. The result is therefore valid only
  // as long as the argument's text.
  EXPECT_EQ(LexicalCast<const char*>(text), text);

  String copied = LexicalCast<String>(text);
  EXPECT_NE(copied.c_str(), text);
  EXPECT_EQ(copied.GetData()->mRefCount, 1);

  const unsigned short wide[] = {'w', 0};
  WString wideCopy = LexicalCast<WString>(wide);
  EXPECT_NE(wideCopy.c_str(), wide);

  WString shared = LexicalCast<WString>(wideCopy);
  EXPECT_EQ(shared.GetData(), wideCopy.GetData());
  EXPECT_EQ(wideCopy.GetData()->mRefCount, 2);
}

// An array or a char* has to be taken as the text it starts, up to the terminator, and not as a
// pointer value or a bool: the 64-byte buffer holding "31" gives 31.
TEST(LexicalCastTest, CharacterArraysAndMutableTextsReadAsText) {
  char buffer[64] = "31";
  char* mutableText = buffer;
  EXPECT_EQ(LexicalCast<int>(buffer), 31);
  EXPECT_EQ(LexicalCast<int>(mutableText), 31);
  EXPECT_TRUE(LexicalCast<String>(buffer) == "31");
  unsigned short wide[16] = {'o', 'k', 0};
  // The length counts the units before the first 0, so it is 2 and not the array's 16.
  EXPECT_EQ(LexicalCast<WString>(wide).length(), 2);
}

// Number texts handed out as plain pointers stay readable for a while: the
// ring holds the last TZ_LEXICAL_CAST_TEXT_RING of them.
TEST(LexicalCastTest, NumberTextsAsPointersSurviveAFullRing) {
  const char* texts[TZ_LEXICAL_CAST_TEXT_RING];
  for (u32 i = 0; i < TZ_LEXICAL_CAST_TEXT_RING; ++i) texts[i] = LexicalCast<const char*>(static_cast<int>(i));
  // Reading starts only after all the conversions are done. Checking each text right after its
  // conversion would pass even if all of them shared one buffer.
  for (u32 i = 0; i < TZ_LEXICAL_CAST_TEXT_RING; ++i) {
    EXPECT_EQ(std::string(texts[i]), std::to_string(i));
  }
  // One conversion more than the ring holds takes the oldest slot again, so texts[0] now reads
  // "1.500000" as well. Where earlier conversions left the ring does not matter, because a full
  // round lies between the two.
  const char* next = LexicalCast<const char*>(1.5f);
  EXPECT_EQ(next, texts[0]);
  EXPECT_STREQ(next, "1.500000");
}

}  // namespace
