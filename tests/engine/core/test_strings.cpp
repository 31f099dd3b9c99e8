// Name hashes and string helpers.
#include "engine/global/src/core/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// ---- name hashes -----------------------------------------------------------------

struct HashCase {
  const char* text;
  // Hash of the bytes as they are. For "abc": 'a' gives 97 - 33 = 64, then 64 * 33 + 98 = 2210,
  // then 2210 * 33 + 99 = 73029 = 0x00011D45.
  u32 exact;
  // Hash with A..Z lowered first, so texts that differ only in ASCII case share this value.
  u32 lower;
};

// The documented values, then a few worked by hand from h = h * 33 + byte, starting
// at 0xFFFFFFFF (which is -1, so one byte b gives b - 33).
const HashCase kHashCases[] = {
    {"", 0xFFFFFFFFu, 0xFFFFFFFFu},
    {"a", 0x00000040u, 0x00000040u},
    {"A", 0x00000020u, 0x00000040u},
    {"abc", 0x00011D45u, 0x00011D45u},
    {"ABC", 0x000090E5u, 0x00011D45u},
    {"stadium", 0xBDD1CBB6u, 0xBDD1CBB6u},
    {"STADIUM", 0xD18FF6D6u, 0xBDD1CBB6u},
    {"\xE9", 0x000000C8u, 0x000000C8u},
    // by hand
    {"b", 98u - 33u, 98u - 33u},
    {"ab", 64u * 33u + 98u, 64u * 33u + 98u},
    {"Ab", 32u * 33u + 98u, 64u * 33u + 98u},
    {"Z", 90u - 33u, 122u - 33u},
    {"@[", (64u - 33u) * 33u + 91u, (64u - 33u) * 33u + 91u},   // neighbours of A..Z stay
    {"\xC9", 0xC9u - 33u, 0xC9u - 33u},                          // not an ASCII capital: not lowered
};

TEST(NameHash, MatchesTable) {
  for (const HashCase& c : kHashCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tzStringHash(c.text), c.exact);
    // Each table row goes through both functions; for a text without capitals the two results are
    // equal.
    EXPECT_EQ(tzStringLowerHash(c.text), c.lower);
  }
}

TEST(NameHash, WrapsModulo32Bits) {
  // A long name wraps many times; the incremental form must agree with 64-bit arithmetic.
  const std::string name = "environment/sideline_objects/standupcamera_base";
  std::uint64_t h = 0xFFFFFFFFu;
  // Bytes are taken as unsigned, as in the hash itself: 0xE9 alone gives 233 - 33 = 200 = 0xC8.
  // Masking after every step keeps the 64-bit product from overflowing and has the same effect as
  // 32-bit wrapping.
  for (unsigned char b : name) h = (h * 33u + b) & 0xFFFFFFFFu;
  EXPECT_EQ(tzStringHash(name.c_str()), static_cast<u32>(h));
}

// Fixed names are compared against hashes written as constants.
static_assert(tzStringHash("stadium") == 0xBDD1CBB6u);
// Compiles only while the function can be evaluated at compile time, so a runtime-only
// implementation would break the build here.
static_assert(tzStringLowerHash("STADIUM") == 0xBDD1CBB6u);

// ---- case conversion -------------------------------------------------------------

TEST(CaseConversion, CharactersChangeOnlyInTheirRange) {
  struct Case {
    char in, lower, upper;
  };
  const Case cases[] = {
      {'A', 'a', 'A'}, {'Z', 'z', 'Z'}, {'a', 'a', 'A'}, {'z', 'z', 'Z'}, {'@', '@', '@'}, {'[', '[', '['},
      {'`', '`', '`'}, {'{', '{', '{'}, {'0', '0', '0'}, {'\0', '\0', '\0'},
      {static_cast<char>(0xC9), static_cast<char>(0xC9), static_cast<char>(0xC9)},
      {static_cast<char>(0xE9), static_cast<char>(0xE9), static_cast<char>(0xE9)},
  };
  for (const Case& c : cases) {
    // Printed as a number, because the terminator and the bytes above 0x7F would be unreadable in
    // a failure message.
    SCOPED_TRACE(static_cast<int>(c.in));
    EXPECT_EQ(tzToLower(c.in), c.lower);
    EXPECT_EQ(tzToUpper(c.in), c.upper);
    // The unsigned overload must give the same bytes. The casts keep 0xC9 at 201 instead of
    // letting it turn negative.
    EXPECT_EQ(tzToLower(static_cast<unsigned char>(c.in)), static_cast<unsigned char>(c.lower));
  }
}

TEST(CaseConversion, TextIsLoweredInPlace) {
  char text[] = "MiXeD_Case 09 \xC9!";
  // Returns its own argument, which lets the call be used inside an expression. This compares
  // addresses; the text is checked next.
  EXPECT_EQ(tzToLower(text), text);
  EXPECT_STREQ(text, "mixed_case 09 \xC9!");
}

// ---- lengths ---------------------------------------------------------------------

TEST(StrLen, CountsUpToTheTerminator) {
  // The cast picks the overload, since a bare nullptr would fit both. A null text counts as length
  // 0.
  EXPECT_EQ(tzStrLen(static_cast<const char*>(nullptr)), 0u);
  EXPECT_EQ(tzStrLen(static_cast<const unsigned short*>(nullptr)), 0u);
  EXPECT_EQ(tzStrLen(""), 0u);
  EXPECT_EQ(tzStrLen("abc"), 3u);
  const unsigned short wide[] = {'a', 0xFFE9, 'c', 'd', 0, 'x', 0};
  // Counts units rather than bytes: 0xFFE9 is an ordinary unit, and the 'x' behind the first 0 is
  // not reached.
  EXPECT_EQ(tzStrLen(wide), 4u);
}

// ---- copies ---------------------------------------------------------------------------

constexpr char kUntouched = '#';

struct CopyCase {
  const char* src;
  u32 capacity;
  // Only as many bytes are compared as are listed; a '#' among them proves that the position was
  // not written.
  std::vector<char> expect;   // the first bytes of an 8-byte destination filled with '#'
};

// Two zeros may be written: the one that ends the source and one at capacity - 1, whatever the
// length. "ab" with capacity 5 gives a zero at index 2 and another at index 4, while index 3 keeps
// its '#'. Code that expects the rest of the buffer to be cleared would read old bytes there.
TEST(StrNCpy, CopiesWithoutPaddingAndAlwaysTerminatesAtTheEnd) {
  const CopyCase cases[] = {
      {"abcdef", 4, {'a', 'b', 'c', 0, kUntouched}},
      {"ab", 5, {'a', 'b', 0, kUntouched, 0, kUntouched}},
      {"ab", 3, {'a', 'b', 0, kUntouched}},
      {"abc", 1, {0, kUntouched}},
      {"", 4, {0, kUntouched, kUntouched, 0, kUntouched}},
      {"abc", 0, {kUntouched, kUntouched}},   // capacity 0 writes nothing
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(std::string(c.src) + " cap " + std::to_string(c.capacity));
    char dest[8];
    // Filled with a byte that no source text contains, so that written and untouched positions can
    // be told apart.
    std::memset(dest, kUntouched, sizeof dest);
    tzStrNCpy(dest, c.src, c.capacity);
    EXPECT_EQ(std::vector<char>(dest, dest + c.expect.size()), c.expect);

    // The 16-bit form follows the same rule.
    unsigned short wideSrc[8] = {};
    // The array starts zeroed, which supplies the terminator this loop does not copy.
    for (std::size_t i = 0; c.src[i] != 0; ++i) wideSrc[i] = static_cast<unsigned char>(c.src[i]);
    unsigned short wide[8];
    for (unsigned short& u : wide) u = kUntouched;
    tzStrNCpy(wide, wideSrc, c.capacity);
    for (std::size_t i = 0; i < c.expect.size(); ++i) EXPECT_EQ(wide[i], static_cast<unsigned short>(c.expect[i]));
  }
}

// ---- concatenation ----------------------------------------------------------------------

TEST(StrNCat, WritesAtMostCapacityLessOne) {
  struct Case {
    const char* a;
    const char* b;
    u32 capacity;
    std::vector<char> expect;
  };
  const Case cases[] = {
      {"ab", "cd", 4, {'a', 'b', 'c', 0, kUntouched}},
      {"ab", "cd", 5, {'a', 'b', 'c', 'd', 0, kUntouched}},
      {"ab", "cd", 8, {'a', 'b', 'c', 'd', 0, kUntouched}},
      {"abcd", "x", 3, {'a', 'b', 0, kUntouched}},
      {"", "xy", 8, {'x', 'y', 0, kUntouched}},
      {"ab", "", 2, {'a', 0, kUntouched}},
      {"ab", "cd", 1, {0, kUntouched}},
      {"ab", "cd", 0, {kUntouched}},   // capacity 0 writes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + "+" + c.b + " cap " + std::to_string(c.capacity));
    char dest[8];
    std::memset(dest, kUntouched, sizeof dest);
    tzStrNCat(dest, c.a, c.b, c.capacity);
    // For "ab" + "cd" with capacity 4 the result is three characters and a terminator at index 3;
    // index 4 must still be '#'.
    EXPECT_EQ(std::vector<char>(dest, dest + c.expect.size()), c.expect);
  }
}

TEST(StrNCat, AppendsInPlace) {
  char text[8] = "file";
  // Destination and first text are the same buffer, so the function must not clear or overwrite it
  // before reading. "file.ini" has 8 characters but only 7 fit beside the terminator, so the last
  // one is lost.
  tzStrNCat(text, text, ".ini", sizeof text);
  EXPECT_STREQ(text, "file.in");
}

// ---- comparisons ---------------------------------------------------------------------------

TEST(StrCmp, ReturnsTheSignedDifferenceWhereTheTextsPart) {
  struct Case {
    const char* a;
    const char* b;
    // The exact difference is expected, not just its sign. A text that ends early counts as 0 at
    // that place, so "abc" against "ab" gives 'c' - 0 = 99.
    int expect;
  };
  const Case cases[] = {
      {"abc", "abc", 0},
      {"abc", "abd", 'c' - 'd'},
      {"abc", "ab", 'c'},
      {"ab", "abc", -'c'},
      {"", "", 0},
      {"\xE9", "a", -23 - 'a'},   // 0xE9 counts as -23
      {"a", "\xE9", 'a' + 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    // Characters count as signed: 0xE9 is -23, so against 'a' the result is -23 - 97 = -120 and
    // accented letters sort before ASCII ones.
    EXPECT_EQ(tzStrCmp(c.a, c.b), c.expect);
  }
}

// Folding to capitals rather than small letters decides how the characters between 'Z' and 'a'
// sort. '_' is 95: against 'A' (65) it gives +30, while against 'a' (97) it would give -2 and
// reverse the order.
TEST(StrICmp, ComparesTheCapitals) {
  struct Case {
    const char* a;
    const char* b;
    int expect;
  };
  const Case cases[] = {
      {"Hello", "HELLO", 0},
      {"hello", "HELLO", 0},
      {"abc", "ABD", 'C' - 'D'},
      {"_", "a", '_' - 'A'},   // after capitals '_' sorts above letters
      {"[", "{", '[' - '{'},   // outside a..z nothing changes
      {"Ab", "a", 'B'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(tzStrICmp(c.a, c.b), c.expect);
  }
}

TEST(StrNCmp, StopsAtTheCountedCharacter) {
  struct Case {
    const char* a;
    const char* b;
    // An upper limit only; a terminator met earlier ends the comparison, as with "ab" against "ab"
    // and n = 5.
    u32 n;
    int exact;
    int ignoringCase;
  };
  const Case cases[] = {
      {"abcd", "abxy", 2, 0, 0},
      {"abcd", "abxy", 3, 'c' - 'x', 'C' - 'X'},
      {"abcd", "abxy", 1, 0, 0},
      {"ab", "ab", 5, 0, 0},
      {"ab", "abc", 5, -'c', -'C'},
      {"ABcd", "abXY", 2, 'A' - 'a', 0},
      {"abc", "ABD", 3, 'a' - 'A', 'C' - 'D'},
      {"abc", "xyz", 0, 0, 0},   // count 0 compares nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b + " n " + std::to_string(c.n));
    EXPECT_EQ(tzStrNCmp(c.a, c.b, c.n), c.exact);
    // Same limit with both sides folded to capitals, so "ABcd" and "abXY" are equal over two
    // characters although the exact form already differs at the first.
    EXPECT_EQ(tzStrNICmp(c.a, c.b, c.n), c.ignoringCase);
  }
}

// ---- search -----------------------------------------------------------------------------------

TEST(StrChr, FindsTheFirstMatchBeforeTheTerminator) {
  const char* text = "abcabc";
  EXPECT_EQ(tzStrChr(text, 'c'), text + 2);
  EXPECT_EQ(tzStrChr(text, 'a'), text);
  EXPECT_EQ(tzStrChr(text, 'z'), nullptr);
  // Searching for the terminator finds nothing, unlike the standard strchr, which would return the
  // end of the text. Callers cannot use this to find the end.
  EXPECT_EQ(tzStrChr(text, '\0'), nullptr);
  EXPECT_EQ(tzStrChr("", 'a'), nullptr);
  char mutableText[] = "a/b";
  // A writable text gives a writable pointer, so the match can be replaced in place.
  char* slash = tzStrChr(mutableText, '/');
  ASSERT_EQ(slash, mutableText + 1);
  *slash = '\\';
  EXPECT_STREQ(mutableText, "a\\b");
}

// ---- widening ------------------------------------------------------------------------------------

TEST(StrToWcs, WidensAsSignedBytes) {
  struct Case {
    const char* src;
    u32 capacity;
    std::vector<unsigned short> expect;   // of an 8-unit destination filled with 0x2323
  };
  constexpr unsigned short kU = 0x2323;
  const Case cases[] = {
      {"a\xE9\x7F\x80", 8, {'a', 0xFFE9, 0x7F, 0xFF80, 0, kU}},
      {"abcdef", 3, {'a', 'b', 0, kU}},
      {"ab", 5, {'a', 'b', 0, kU, 0, kU}},
      {"ab", 0, {kU, kU}},   // capacity 0 writes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.capacity));
    unsigned short dest[8];
    for (unsigned short& u : dest) u = kU;
    tzStrToWcs(c.src, dest, c.capacity);
    // The ending follows tzStrNCpy: "ab" with capacity 5 has zeros at indices 2 and 4, and index 3
    // is untouched.
    EXPECT_EQ(std::vector<unsigned short>(dest, dest + c.expect.size()), c.expect);
  }
}

// ---- memory ---------------------------------------------------------------------------------------

TEST(ZeroMemory, ClearsExactlyTheRangeForEveryAlignment) {
  constexpr std::size_t kGuard = 64;
  constexpr u8 kFill = 0xA5;
  // The base is aligned to 64 and the front guard is 64 bytes long, so align is the true start
  // alignment within 32. The furthest range starts at 95 and ends before 351 of 416 bytes, which
  // leaves a guard behind it in every case.
  alignas(64) u8 buffer[kGuard + 32 + 256 + kGuard];
  // The lengths include nothing, one byte, both sides of 128, and 200, which is no multiple of 32.
  for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(127), std::size_t(128),
                            std::size_t(129), std::size_t(200), std::size_t(256)}) {
    for (std::size_t align = 0; align < 32; ++align) {
      SCOPED_TRACE("count " + std::to_string(count) + " start alignment " + std::to_string(align));
      std::memset(buffer, kFill, sizeof buffer);
      u8* start = buffer + kGuard + align;
      tzZeroMemory(start, count);
      // Wrong bytes are counted and checked once, so a bad combination gives one failure instead
      // of hundreds.
      std::size_t wrong = 0;
      for (std::size_t i = 0; i < sizeof buffer; ++i) {
        const bool inside = buffer + i >= start && buffer + i < start + count;
        // Bytes outside the range must keep the fill, so writing too far before or behind is
        // caught as well as clearing too little.
        if (buffer[i] != (inside ? 0 : kFill)) ++wrong;
      }
      EXPECT_EQ(wrong, 0u);
    }
  }
}

// ---- small functions ---------------------------------------------------------------------------------

TEST(MinMax, TiesReturnTheFirstAndNaNTheSecond) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(tzMax(1.0f, 2.0f), 2.0f);
  EXPECT_EQ(tzMax(3.0f, 2.0f), 3.0f);
  EXPECT_EQ(tzMin(2.0f, 1.0f), 1.0f);
  EXPECT_EQ(tzMin(1.0f, 2.0f), 1.0f);
  // Equal arguments: the first is returned, seen through the sign of zero.
  EXPECT_TRUE(std::signbit(tzMax(-0.0f, 0.0f)));
  // The two zeros compare equal, so EXPECT_EQ could not tell which argument came back; the sign
  // bit can.
  EXPECT_FALSE(std::signbit(tzMax(0.0f, -0.0f)));
  EXPECT_TRUE(std::signbit(tzMin(-0.0f, 0.0f)));
  EXPECT_FALSE(std::signbit(tzMin(0.0f, -0.0f)));
  EXPECT_EQ(tzMax(nan, 1.0f), 1.0f);
  EXPECT_TRUE(std::isnan(tzMax(1.0f, nan)));
  EXPECT_EQ(tzMin(nan, 1.0f), 1.0f);
  EXPECT_TRUE(std::isnan(tzMin(1.0f, nan)));
}

TEST(Printf, IsSilent) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int result = tzPrintf("%s %d\n", "nothing", 42);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Returns 0, where the standard printf would return the 11 characters of this text. Callers
  // cannot use the result as a length.
  EXPECT_EQ(result, 0);
}

}  // namespace
