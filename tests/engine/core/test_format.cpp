// Format: placeholders "{0}".."{9}" replaced by typed arguments, over 8-bit and
// 16-bit patterns.
#include "engine/global/src/core/format.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// Runs Format over a table of patterns and arguments and compares each result as a std::string.
// Each table row is a function without captures that builds its own arguments, so rows with
// different argument types share one pointer type and one loop can call them in turn. Narrow
// brings both string widths to std::string, while W and WideArray make the 16-bit inputs from
// narrow literals. The tests after the table look at what a text comparison can't show: who owns
// the pattern's record, whether an empty pattern gets one, and how FormatImpl's % operator moves
// from one index to the next.
typedef BasicString<char> String;
typedef BasicString<unsigned short> WString;

// A 16-bit array of N characters holding a narrow literal, as the front end
// keeps its texts.
template <std::size_t N>
struct WideArray {
  // At most N - 1 characters are kept, so there is room for the terminator. WideArray<4>("abc") is
  // exactly full: the loop stops at i = 3 and the zero goes into chars[3].
  explicit WideArray(const char* narrow) {
    std::size_t i = 0;
    // The cast goes through unsigned char because a plain char may be signed, and a byte of 0x80
    // or more would then widen to 0xFF80 and up.
    for (; narrow[i] != '\0' && i + 1 < N; ++i) chars[i] = static_cast<unsigned char>(narrow[i]);
    chars[i] = 0;
  }
  // Elements behind the terminator stay uninitialised, so a reader has to stop at the zero.
  unsigned short chars[N];
};

WString W(const char* narrow) { return WString(WideArray<256>(narrow).chars); }

std::string Narrow(const String& s) { return s.c_str(); }
std::string Narrow(const WString& s) {
  std::string out;
  // Counts by length() and not up to a terminator, so a zero inside the text would be copied and
  // show up in the comparison.
  for (s32 i = 0; i < s.length(); ++i) {
    const unsigned short c = s.c_str()[i];
    out += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return out;
}

struct FormatCase {
  const char* name;
  // A lambda converts to this plain pointer only while it captures nothing, so a new row must
  // create its arguments in its own body.
  std::string (*format)();
  const char* expected;
};

// Arguments are filled in one after the other, each over the text left by the one before. With
// "{0}-{1}", "{1}" and "B", the first step gives "{1}-{1}" and the second "B-B". An inserted text
// is not searched again for its own index, so "{0}" filled with "{0}" stays as it is. A
// placeholder is exactly a brace, one digit and a brace; other text, and an index without an
// argument, is copied unchanged.
const FormatCase kFormatCases[] = {
    // placeholders
    {"no placeholder", [] { return Narrow(Format(String("plain"), 1, 2.5f)); }, "plain"},
    {"empty pattern", [] { return Narrow(Format(String(), 1)); }, ""},
    {"in order", [] { return Narrow(Format(String("{0}_{1}"), 'a', 'b')); }, "a_b"},
    {"reversed", [] { return Narrow(Format(String("{1}{0}"), 'a', 'b')); }, "ba"},
    {"repeated", [] { return Narrow(Format(String("{0}{0}"), 'x')); }, "xx"},
    {"repeated among others", [] { return Narrow(Format(String("{1}.{0}.{1}"), 7, 8)); }, "8.7.8"},
    {"missing argument", [] { return Narrow(Format(String("{0} {2}"), 1, 2)); }, "1 {2}"},
    {"highest index without argument", [] { return Narrow(Format(String("{9}"), 1)); }, "{9}"},
    {"not placeholders", [] { return Narrow(Format(String("{ 0}|{0 }|{00}"), 'z')); }, "{ 0}|{0 }|{00}"},
    {"outer braces copied", [] { return Narrow(Format(String("{{0}}"), 5)); }, "{5}"},
    {"incomplete at the end: brace", [] { return Narrow(Format(String("a{"), 1)); }, "a{"},
    {"incomplete at the end: brace and digit", [] { return Narrow(Format(String("a{0"), 1)); }, "a{0"},
    {"complete then incomplete", [] { return Narrow(Format(String("{0}{"), 1)); }, "1{"},
    {"argument text is its own placeholder", [] { return Narrow(Format(String("{0}"), "{0}")); }, "{0}"},
    {"argument text names a later argument", [] { return Narrow(Format(String("{0}-{1}"), "{1}", "B")); },
     "B-B"},
    {"later argument fills an earlier text twice", [] { return Narrow(Format(String("{0}"), "{1}{1}", "y")); },
     "yy"},
    {"empty argument", [] { return Narrow(Format(String("[{0}]"), "")); }, "[]"},
    // argument kinds, 8-bit
    {"int", [] { return Narrow(Format(String("{0}"), -3)); }, "-3"},
    {"two ints", [] { return Narrow(Format(String("{0}x{1}"), 640, 448)); }, "640x448"},
    {"seven ints", [] { return Narrow(Format(String("{0}{1}{2}{3}{4}{5}{6}"), 1, 2, 3, 4, 5, 6, 7)); },
     "1234567"},
    {"eight ints",
     [] { return Narrow(Format(String("{0},{1},{2},{3},{4},{5},{6},{7}"), 10, 11, 12, 13, 14, 15, 16, 17)); },
     "10,11,12,13,14,15,16,17"},
    {"float", [] { return Narrow(Format(String("{0}"), 1.5f)); }, "1.500000"},
    {"three floats", [] { return Narrow(Format(String("({0}, {1}, {2})"), 0.0f, -1.0f, 0.25f)); },
     "(0.000000, -1.000000, 0.250000)"},
    {"char", [] { return Narrow(Format(String("<{0}>"), 'c')); }, "<c>"},
    {"unsigned long", [] { return Narrow(Format(String("{0}"), 4294967295ul)); }, "4294967295"},
    {"u32", [] { return Narrow(Format(String("{0}"), 0xDEADBEEFu)); }, "3735928559"},
    {"bool", [] { return Narrow(Format(String("{0}"), true)); }, "true"},
    {"text", [] { return Narrow(Format(String("art/cameras/{0}_shoottoscorecamera.cam"), "goal")); },
     "art/cameras/goal_shoottoscorecamera.cam"},
    {"five texts", [] { return Narrow(Format(String("{4}{3}{2}{1}{0}"), "e", "d", "c", "b", "a")); }, "abcde"},
    {"three texts and an int", [] { return Narrow(Format(String("{0}/{1}/{2}{3}"), "art", "fx", "p", 3)); },
     "art/fx/p3"},
    {"64-character array and an int",
     [] {
       char name[64] = "powerup";
       return Narrow(Format(String("{0}_generated_{1}"), name, 12));
     },
     "powerup_generated_12"},
    {"five texts and two floats",
     [] { return Narrow(Format(String("{0}{1}{2}{3}{4}:{5}:{6}"), "a", "b", "c", "d", "e", 0.5f, 2.0f)); },
     "abcde:0.500000:2.000000"},
    {"8-bit string", [] { return Narrow(Format(String("[{0}]"), String("s"))); }, "[s]"},
    {"pattern as a text", [] { return Narrow(Format("{0} seconds", 30)); }, "30 seconds"},
    // argument kinds, 16-bit
    {"16-bit text",
     [] {
       WideArray<8> hi("hi");
       // The array becomes a pointer before the call, so Format sees an argument type that carries
       // no size.
       const unsigned short* text = hi.chars;
       WString s = Format(W("<{0}>"), text);
       return Narrow(s);
     },
     "<hi>"},
    {"16-bit arrays of 4, 8, 16, 32, 128",
     [] {
       // The size is part of an array's type, so these five arguments have five different types.
       // Each must end at its terminator and not at its size.
       WideArray<4> a4("abc");
       WideArray<8> a8("d");
       WideArray<16> a16("e");
       WideArray<32> a32("f");
       WideArray<128> a128("g");
       return Narrow(Format(W("{0}{1}{2}{3}{4}"), a4.chars, a8.chars, a16.chars, a32.chars, a128.chars));
     },
     "abcdefg"},
    {"16-bit string", [] { return Narrow(Format(W("Player {0}"), W("One"))); }, "Player One"},
    {"three 16-bit strings", [] { return Narrow(Format(W("{2}{1}{0}"), W("c"), W("b"), W("a"))); }, "abc"},
    {"16-bit array of 32 and a string",
     [] {
       WideArray<32> team("Reds");
       return Narrow(Format(W("{0} {1}"), team.chars, W("win")));
     },
     "Reds win"},
    {"three arrays of 16 and two texts",
     [] {
       WideArray<16> a("1"), b("2"), c("3");
       WideArray<4> four("4"), five("5");
       // d and e are pointers while a, b and c stay arrays, so one call mixes both kinds. The
       // arrays behind the pointers live until the lambda returns.
       const unsigned short* d = four.chars;
       const unsigned short* e = five.chars;
       return Narrow(Format(W("{0}{1}{2}{3}{4}"), a.chars, b.chars, c.chars, d, e));
     },
     "12345"},
    {"16-bit repeated and missing", [] { return Narrow(Format(W("{0}{1}{0}"), W("x"))); }, "x{1}x"},
    {"16-bit not placeholders", [] { return Narrow(Format(W("{ 0}{00}{0"), W("q"))); }, "{ 0}{00}{0"},
    {"16-bit pattern as a text", [] { return Narrow(Format(WideArray<8>("{0}!").chars, W("go"))); }, "go!"},
};

TEST(FormatTest, Placeholders) {
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(c.name);
    // A failed EXPECT lets the loop go on, so one run reports each failing row.
    EXPECT_EQ(c.format(), c.expected);
  }
}

TEST(FormatTest, ThePatternKeepsItsTextAndItsRecord) {
  String pattern("{0} and {0}");
  auto* record = pattern.GetData();
  String result = Format(pattern, "more");
  EXPECT_TRUE(pattern == "{0} and {0}");
  EXPECT_EQ(pattern.GetData(), record);
  // The result is still alive here, so a count of 1 also shows that it does not share the
  // pattern's record.
  EXPECT_EQ(record->mRefCount, 1);
  EXPECT_TRUE(result == "more and more");

  WString wide = W("{0}");
  // Pattern and argument are the same object. The result has equal text, yet the count checked
  // below must be back at 1 while wideResult still exists.
  WString wideResult = Format(wide, wide);
  EXPECT_EQ(Narrow(wide), "{0}");
  EXPECT_EQ(Narrow(wideResult), "{0}");
  EXPECT_EQ(wide.GetData()->mRefCount, 1);
}

// Nothing to walk, nothing to own: the empty pattern allocates nothing.
TEST(FormatTest, AnEmptyPatternStaysWithoutRecord) {
  String pattern;
  String result = Format(pattern, 1);
  EXPECT_EQ(result.GetData(), nullptr);
}

TEST(FormatTest, ArgumentsChainByHand) {
  FormatImpl<String> run(String("{0}+{1}={2}"));
  // Each % fills the next index: "1+{1}={2}", then "1+2={2}", then "1+2=3". The last step converts
  // to String.
  String result = run % 1 % 2 % 3;
  EXPECT_TRUE(result == "1+2=3");
  // The run goes on from the next index.
  String later = FormatImpl<String>(String("{0}{1}")) % "a";
  EXPECT_TRUE(later == "a{1}");
}

}  // namespace
