// BasicString: sharing and copy on write, the editing operations, comparison,
// trimming and searching, over both character widths.
#include "engine/global/src/core/basicstring.h"

#include "engine/global/src/core/memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A narrow literal as a terminated text of T (bytes taken as 0..255).
template <typename T>
struct Text {
  explicit Text(const char* narrow) {
    size_t i = 0;
    // The cast through unsigned char keeps bytes above 0x7F positive. Where char is signed, a
    // direct cast of the byte 0xE9 to 16 bits would give 0xFFE9 in place of 0x00E9.
    for (; narrow[i] != '\0'; ++i) chars[i] = static_cast<T>(static_cast<unsigned char>(narrow[i]));
    chars[i] = 0;
  }
  // Lets a temporary Text be passed where a character pointer is expected. The characters last
  // until the end of that full expression, so the receiver has to copy what it wants to keep.
  operator const T*() const { return chars; }
  // Holds up to 255 characters and the terminator; the literals used in these tests must stay
  // within that.
  T chars[256];
};

// A string's characters as narrow text; 16-bit characters beyond 0x7F as \xNNNN.
template <typename T>
std::string Narrow(const T* text, s32 count) {
  std::string out;
  for (s32 i = 0; i < count; ++i) {
    // A negative char would turn into a huge unsigned value, so the mask brings it back to its own
    // width: the byte 0xE9 becomes 0xE9 and not 0xFFFFFFE9.
    const unsigned code = static_cast<unsigned>(text[i]) & (sizeof(T) == 1 ? 0xFFu : 0xFFFFu);
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else {
      char escaped[16];
      std::snprintf(escaped, sizeof escaped, "\\x%04X", code);
      out += escaped;
    }
  }
  return out;
}

template <typename T>
std::string Narrow(const BasicString<T>& s) {
  // Goes by the recorded length and not by the terminator, so a length that is wrong shows up in
  // the text instead of being hidden.
  return Narrow(s.c_str(), s.length());
}

template <typename T>
s32 RefCount(const BasicString<T>& s) {
  // A default string has no record, which counts as 0 owners. Size and Capacity below have no such
  // case and need a string with a record.
  return s.GetData() ? s.GetData()->mRefCount : 0;
}
template <typename T>
s32 Size(const BasicString<T>& s) {
  // The size includes the terminator, so "hello" has size 6 and length 5.
  return s.GetData()->mData.mSize;
}
template <typename T>
s32 Capacity(const BasicString<T>& s) {
  return s.GetData()->mData.mCapacity;
}

template <typename T>
class BasicStringTest : public ::testing::Test {
protected:
  typedef BasicString<T> S;
  static S Make(const char* narrow) { return S(Text<T>(narrow)); }
  // A string whose record holds spare capacity: built long, then cut down.
  static S WithSpareCapacity(const char* narrow, s32 spare) {
    S s = Make(narrow);
    const s32 length = s.length();
    for (s32 i = 0; i < spare; ++i) s.AppendInPlace(Text<T>("#"));
    // Relies on erase keeping the capacity. For "abc" with 4 spare the string grows to size 8 and
    // is then cut back to size 4, with capacity 8 left.
    s.erase(s.begin() + length, s.begin() + length + spare);
    return s;
  }
};

// Each typed test below runs once per listed type, with TypeParam as the character type; the same
// expectations must hold for both widths.
typedef ::testing::Types<char, unsigned short> CharacterTypes;
TYPED_TEST_SUITE(BasicStringTest, CharacterTypes);

// ---- empty strings -----------------------------------------------------------------

TYPED_TEST(BasicStringTest, DefaultStringHoldsNothingAndReadsEmpty) {
  typename TestFixture::S s;
  EXPECT_EQ(s.GetData(), nullptr);
  EXPECT_EQ(s.length(), 0);
  ASSERT_NE(s.c_str(), nullptr);
  EXPECT_EQ(s.c_str()[0], 0);
  EXPECT_TRUE(s == Text<TypeParam>(""));
  EXPECT_TRUE(s == typename TestFixture::S());
  EXPECT_FALSE(s != Text<TypeParam>(""));
  // Reading allocated nothing.
  EXPECT_EQ(s.GetData(), nullptr);
  // Placed after the check that no record was made, because SubString is not a pure read: on a
  // shared string it detaches, as the table of writing operations shows.
  EXPECT_EQ(s.SubString(Text<TypeParam>("")), 0);
}

TYPED_TEST(BasicStringTest, EmptyTextMakesARecordThatEqualsTheDefaultString) {
  typename TestFixture::S s = TestFixture::Make("");
  ASSERT_NE(s.GetData(), nullptr);
  EXPECT_EQ(Size(s), 1);
  EXPECT_EQ(Capacity(s), 1);
  EXPECT_EQ(RefCount(s), 1);
  EXPECT_EQ(s.c_str()[0], 0);
  // A record holding just a terminator and no record at all are the same text. Both orders are
  // tried because either side may be the one without a record.
  EXPECT_TRUE(s == typename TestFixture::S());
  EXPECT_TRUE(typename TestFixture::S() == s);
}

TYPED_TEST(BasicStringTest, TextMakesAnExactRecord) {
  typename TestFixture::S s = TestFixture::Make("hello");
  EXPECT_EQ(s.length(), 5);
  EXPECT_EQ(Size(s), 6);
  EXPECT_EQ(Capacity(s), 6);
  EXPECT_EQ(RefCount(s), 1);
  EXPECT_EQ(s.c_str()[5], 0);
  EXPECT_EQ(Narrow(s), "hello");
}

// ---- sharing -------------------------------------------------------------------------

TYPED_TEST(BasicStringTest, CopyCostsOneIncrementAndShares) {
  typename TestFixture::S a = TestFixture::Make("shared");
  {
    typename TestFixture::S b(a);
    EXPECT_EQ(b.GetData(), a.GetData());
    EXPECT_EQ(RefCount(a), 2);
    typename TestFixture::S c;
    // Assignment to a string without a record takes over the shared one, making three owners. When
    // the block ends, b and c drop theirs and the count returns to 1.
    c = b;
    EXPECT_EQ(c.GetData(), a.GetData());
    EXPECT_EQ(RefCount(a), 3);
  }
  EXPECT_EQ(RefCount(a), 1);
  EXPECT_EQ(Narrow(a), "shared");
}

TYPED_TEST(BasicStringTest, PassingAndReturningByValueLeavesTheCountAsItWas) {
  typename TestFixture::S a = TestFixture::Make("value");
  // Inside the function a and the parameter own the record. After the return the parameter is gone
  // and b has taken its place, so the count is 2 again.
  auto passThrough = [](typename TestFixture::S s) {
    EXPECT_EQ(RefCount(s), 2);
    return s;
  };
  typename TestFixture::S b = passThrough(a);
  EXPECT_EQ(b.GetData(), a.GetData());
  EXPECT_EQ(RefCount(a), 2);
}

TYPED_TEST(BasicStringTest, AssignmentReleasesTheOldRecordAndSelfAssignmentIsHarmless) {
  typename TestFixture::S a = TestFixture::Make("first");
  typename TestFixture::S keep(a);
  typename TestFixture::S b = TestFixture::Make("second");
  // The owners are now a, keep and b, and the record of "second" has lost its last one. Assigning
  // a default string next takes b out again without touching the text of the others.
  b = a;
  EXPECT_EQ(RefCount(a), 3);
  b = typename TestFixture::S();
  EXPECT_EQ(b.GetData(), nullptr);
  EXPECT_EQ(RefCount(a), 2);
  // Self-assignment must end with the same count: a lost reference would show as 1, an extra one
  // as 3.
  a = a;
  EXPECT_EQ(RefCount(a), 2);
  EXPECT_EQ(Narrow(a), "first");
}

TYPED_TEST(BasicStringTest, CopyOfTheDefaultStringStaysWithoutRecord) {
  typename TestFixture::S a;
  typename TestFixture::S b(a);
  EXPECT_EQ(b.GetData(), nullptr);
}

// Every writing operation detaches the writer alone; the other owners keep the
// old record and its text.
TYPED_TEST(BasicStringTest, WritingToASharedStringDetachesOnlyTheWriter) {
  typedef typename TestFixture::S S;
  struct Case {
    const char* name;
    void (*write)(S&);
    const char* written;
  };
  // In the insert case begin() may detach before or after c_str() is read, as argument order is
  // not fixed. Both orders work, because the old buffer stays alive through the other owners.
  const Case cases[] = {
      {"AppendInPlace text", [](S& s) { s.AppendInPlace(Text<TypeParam>("!")); }, "abc!"},
      {"AppendInPlace string", [](S& s) { s.AppendInPlace(S(Text<TypeParam>("de"))); }, "abcde"},
      {"operator[]", [](S& s) { s[1] = 'X'; }, "aXc"},
      {"begin", [](S& s) { s.begin()[0] = 'Z'; }, "Zbc"},
      {"insert", [](S& s) { s.insert(s.begin(), s.c_str() + 2, s.c_str() + 3); }, "cabc"},
      {"erase", [](S& s) { s.erase(s.begin(), s.begin() + 1); }, "bc"},
      {"TrimInPlace", [](S& s) { s.TrimInPlace(Text<TypeParam>("a")); }, "bc"},
      {"SubString", [](S& s) { EXPECT_EQ(s.SubString(Text<TypeParam>("b")), 1); }, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    S original = TestFixture::Make("abc");
    S writer(original);
    S bystander(original);
    // Three strings share the record before this call. Afterwards the writer is alone with count 1
    // and the other two still share the old record with count 2. This holds for SubString too,
    // although it leaves the text unchanged.
    c.write(writer);
    EXPECT_EQ(Narrow(writer), c.written);
    EXPECT_EQ(Narrow(original), "abc");
    EXPECT_NE(writer.GetData(), original.GetData());
    EXPECT_EQ(bystander.GetData(), original.GetData());
    EXPECT_EQ(RefCount(writer), 1);
    EXPECT_EQ(RefCount(original), 2);
  }
}

TYPED_TEST(BasicStringTest, CopyOnWriteCopiesExactlyTheText) {
  typename TestFixture::S original = TestFixture::WithSpareCapacity("abc", 4);
  ASSERT_EQ(Capacity(original), 8);
  typename TestFixture::S writer(original);
  // Called just for its side effect: asking for a writable position detaches the string. The copy
  // is sized by the text, 4 with the terminator, and the original's capacity of 8 is not carried
  // over.
  writer.begin();
  EXPECT_EQ(Size(writer), 4);
  EXPECT_EQ(Capacity(writer), 4);
  EXPECT_EQ(Narrow(writer), "abc");
}

TYPED_TEST(BasicStringTest, AnOwnedStringIsChangedInPlace) {
  typename TestFixture::S s = TestFixture::Make("abc");
  // Remembers the record so that the test can show that a sole owner does not get a new one when
  // it writes or trims.
  auto* record = s.GetData();
  s[0] = 'x';
  s.TrimInPlace(Text<TypeParam>("c"));
  EXPECT_EQ(s.GetData(), record);
  EXPECT_EQ(Narrow(s), "xb");
}

TYPED_TEST(BasicStringTest, WritingToTheDefaultStringMakesARecordOfTheTerminator) {
  typename TestFixture::S s;
  // A writable position needs storage, so begin() has to create a record, and the returned pointer
  // refers to its terminator.
  TypeParam* first = s.begin();
  ASSERT_NE(s.GetData(), nullptr);
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(Size(s), 1);
  EXPECT_EQ(Capacity(s), 1);
  EXPECT_EQ(RefCount(s), 1);
}

// ---- appending ----------------------------------------------------------------------------

TYPED_TEST(BasicStringTest, AppendCopyAppendsAndLeavesTheFirstStringAlone) {
  typename TestFixture::S first = TestFixture::Make("base");
  typename TestFixture::S copy(first);
  copy.AppendInPlace(Text<TypeParam>("+more"));
  EXPECT_EQ(Narrow(first), "base");
  EXPECT_EQ(Narrow(copy), "base+more");
  EXPECT_EQ(RefCount(first), 1);
  EXPECT_EQ(RefCount(copy), 1);
}

TYPED_TEST(BasicStringTest, AppendReturnsTheJoinedTextAndKeepsTheString) {
  typename TestFixture::S s = TestFixture::Make("left");
  typename TestFixture::S joinedText = s.Append(Text<TypeParam>("/right"));
  typename TestFixture::S joinedString = s.Append(TestFixture::Make("+"));
  EXPECT_EQ(Narrow(joinedText), "left/right");
  EXPECT_EQ(Narrow(joinedString), "left+");
  EXPECT_EQ(Narrow(s), "left");
  // A count of 1 means that neither result shares the record of s.
  EXPECT_EQ(RefCount(s), 1);
}

TYPED_TEST(BasicStringTest, AppendingNothingToTheDefaultStringLeavesTheTerminator) {
  typedef typename TestFixture::S S;
  S fromText;
  // Three ways of appending nothing: empty text, a string without a record, and a string whose
  // record is empty. All of them must leave a record of size 1 and not a null one.
  fromText.AppendInPlace(Text<TypeParam>(""));
  S fromEmpty;
  fromEmpty.AppendInPlace(S());
  S fromEmptyRecord;
  fromEmptyRecord.AppendInPlace(S(Text<TypeParam>("")));
  // The list holds pointers because a list of strings would copy them and add owners to the
  // records under test.
  for (const S* s : {&fromText, &fromEmpty, &fromEmptyRecord}) {
    ASSERT_NE(s->GetData(), nullptr);
    EXPECT_EQ(s->GetData()->mData.mSize, 1);
    EXPECT_EQ(s->length(), 0);
  }
  S joined = S().Append(Text<TypeParam>(""));
  ASSERT_NE(joined.GetData(), nullptr);
  EXPECT_EQ(Size(joined), 1);
}

TYPED_TEST(BasicStringTest, AppendingAStringToItselfDoublesIt) {
  typename TestFixture::S alone = TestFixture::Make("ab");
  // The source is the string's own buffer, and growing from size 3 to 5 replaces that buffer, so
  // the old characters must still be readable while they are copied.
  alone.AppendInPlace(alone);
  EXPECT_EQ(Narrow(alone), "abab");

  typename TestFixture::S shared = TestFixture::Make("xy");
  typename TestFixture::S other(shared);
  // Here the string must also detach from the other owner first, while the argument is the very
  // object being detached.
  shared.AppendInPlace(shared);
  EXPECT_EQ(Narrow(shared), "xyxy");
  EXPECT_EQ(Narrow(other), "xy");

  typename TestFixture::S byText = TestFixture::Make("cd");
  // The same overlap through a plain pointer, where the operation gets no string object that would
  // reveal whose buffer it is.
  byText.AppendInPlace(byText.c_str());
  EXPECT_EQ(Narrow(byText), "cdcd");
}

// ---- insert and erase ---------------------------------------------------------------------

TYPED_TEST(BasicStringTest, InsertPlacesTheRangeBeforeThePosition) {
  struct Case {
    const char* text;
    s32 at;
    const char* range;
    const char* result;
  };
  const Case cases[] = {
      {"world", 0, "hello ", "hello world"},
      {"ac", 1, "b", "abc"},
      {"ab", 2, "cd", "abcd"},  // at the terminator: appends
      {"", 0, "x", "x"},
      {"abc", 1, "", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + std::string(" + ") + c.range);
    typename TestFixture::S s = TestFixture::Make(c.text);
    Text<TypeParam> range(c.range);
    const s32 n = static_cast<s32>(std::string(c.range).size());
    // The string has a single owner, so begin() leaves the buffer where it is and the offset stays
    // valid. Position 2 in "ab" is the terminator, and inserting before it amounts to appending.
    s.insert(s.begin() + c.at, range.chars, range.chars + n);
    EXPECT_EQ(Narrow(s), c.result);
    // Holds after an empty range too: the size counts the characters and the terminator, and the
    // terminator sits right behind the text.
    EXPECT_EQ(Size(s), s.length() + 1);
    EXPECT_EQ(s.c_str()[s.length()], 0);
  }
}

TYPED_TEST(BasicStringTest, GrowthIsExactAndErasingKeepsTheCapacity) {
  typename TestFixture::S s = TestFixture::Make("abc");
  // Growth takes just what is needed: three characters, two more and the terminator make a
  // capacity of 6.
  s.AppendInPlace(Text<TypeParam>("de"));
  EXPECT_EQ(Size(s), 6);
  EXPECT_EQ(Capacity(s), 6);

  s.erase(s.begin() + 1, s.begin() + 4);
  EXPECT_EQ(Narrow(s), "ae");
  EXPECT_EQ(Size(s), 3);
  EXPECT_EQ(Capacity(s), 6);

  // The freed capacity is reused: no new buffer.
  const TypeParam* buffer = s.c_str();
  // The size goes from 3 to 6, which fits the capacity of 6 exactly, so the buffer must stay the
  // same. One character more needs 7 and forces a new one.
  s.AppendInPlace(Text<TypeParam>("xyz"));
  EXPECT_EQ(s.c_str(), buffer);
  EXPECT_EQ(Narrow(s), "aexyz");
  EXPECT_EQ(Capacity(s), 6);

  s.AppendInPlace(Text<TypeParam>("!"));
  EXPECT_EQ(Capacity(s), 7);
}

TYPED_TEST(BasicStringTest, EraseRemovesTheRange) {
  struct Case {
    const char* text;
    s32 first;
    s32 last;
    const char* result;
  };
  const Case cases[] = {
      {"abcdef", 0, 2, "cdef"},
      {"abcdef", 2, 4, "abef"},
      {"abcdef", 4, 6, "abcd"},
      {"abcdef", 0, 6, ""},
      {"abcdef", 3, 3, "abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    typename TestFixture::S s = TestFixture::Make(c.text);
    s.erase(s.begin() + c.first, s.begin() + c.last);
    EXPECT_EQ(Narrow(s), c.result);
    // Six characters and the terminator give 7, and erasing keeps that, even where the whole text
    // goes or the range is empty.
    EXPECT_EQ(Capacity(s), 7);
    EXPECT_EQ(s.c_str()[s.length()], 0);
  }
}

// A range from the string's own buffer must be read before the characters move
// or the buffer is replaced.
TYPED_TEST(BasicStringTest, InsertingFromTheStringsOwnBufferIsSafe) {
  typename TestFixture::S roomy = TestFixture::WithSpareCapacity("abc", 4);
  const TypeParam* buffer = roomy.c_str();
  // Room is available, so the tail moves within the same buffer. Copying "ab" forwards from the
  // start afterwards would read back the "a" just written to index 1 and give "aaabc" in place of
  // "aabbc".
  roomy.insert(roomy.begin() + 1, buffer, buffer + 2);
  EXPECT_EQ(Narrow(roomy), "aabbc");

  typename TestFixture::S tight = TestFixture::Make("abc");
  // No spare room here: the new size is 3 + 3 + 1 = 7, so the buffer is replaced, and the range
  // must be read before the old one is released.
  tight.insert(tight.begin() + 3, tight.c_str(), tight.c_str() + 3);
  EXPECT_EQ(Narrow(tight), "abcabc");
  EXPECT_EQ(Capacity(tight), 7);
}

// ---- comparison -----------------------------------------------------------------------------

TYPED_TEST(BasicStringTest, ComparisonWithTextIsExact) {
  struct Case {
    const char* string;
    const char* text;
    bool equal;
  };
  // The table has a prefix on either side, "ab" and "abcd" against "abc", so a comparison that
  // stops at the shorter text would be noticed.
  const Case cases[] = {
      {"abc", "abc", true},  {"abc", "abcd", false}, {"abc", "ab", false}, {"abc", "abd", false},
      {"abc", "ABC", false}, {"", "", true},         {"", "a", false},     {"a", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.string) + " == " + c.text);
    typename TestFixture::S s = TestFixture::Make(c.string);
    EXPECT_EQ(s == Text<TypeParam>(c.text), c.equal);
    EXPECT_EQ(s != Text<TypeParam>(c.text), !c.equal);
    EXPECT_EQ(s == TestFixture::Make(c.text), c.equal);
  }
}

TYPED_TEST(BasicStringTest, EqualTextsCompareEqualWhateverTheirCapacities) {
  typename TestFixture::S exact = TestFixture::Make("same");
  typename TestFixture::S roomy = TestFixture::WithSpareCapacity("same", 5);
  // The capacities are 5 and 10 here. The comparison has to go by the size, since the characters
  // behind the terminator are leftovers.
  ASSERT_NE(Capacity(exact), Capacity(roomy));
  EXPECT_TRUE(exact == roomy);
  EXPECT_TRUE(roomy == exact);
}

// ---- trimming -----------------------------------------------------------------------------------

TYPED_TEST(BasicStringTest, TrimRemovesSetCharactersFromBothEnds) {
  struct Case {
    const char* text;
    const char* set;
    const char* result;
  };
  // The set is a collection of single characters whose order has no meaning, and characters inside
  // the text stay: "  a b  " keeps its middle blank. A text made up of set characters must end
  // empty, without the two ends running past each other.
  const Case cases[] = {
      {"  a b  ", " ", "a b"},
      {"   ", " ", ""},
      {"abc", " ", "abc"},
      {"", " ", ""},
      {" \t\"[tag]\"\r ", " \t\"[]\r", "tag"},
      {"xxaxx", "x", "a"},
      {"abc", "", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "' by '" + c.set + "'");
    typename TestFixture::S s = TestFixture::Make(c.text);
    typename TestFixture::S trimmed = s.Trim(Text<TypeParam>(c.set));
    EXPECT_EQ(Narrow(trimmed), c.result);
    EXPECT_EQ(Narrow(s), c.text);
    // Trim worked on a copy, so s still has its full text here and both forms can be checked
    // against the same result.
    s.TrimInPlace(Text<TypeParam>(c.set));
    EXPECT_EQ(Narrow(s), c.result);
    ASSERT_NE(s.GetData(), nullptr);
    EXPECT_EQ(Size(s), s.length() + 1);
  }
}

TYPED_TEST(BasicStringTest, TrimmingTheDefaultStringLeavesAnEmptyRecord) {
  typename TestFixture::S s;
  s.TrimInPlace(Text<TypeParam>(" "));
  ASSERT_NE(s.GetData(), nullptr);
  EXPECT_EQ(Size(s), 1);
}

// ---- searching ------------------------------------------------------------------------------------

TYPED_TEST(BasicStringTest, SubStringFindsTextAtTheFirstOccurrenceOfItsFirstCharacter) {
  struct Case {
    const char* string;
    const char* text;
    s32 index;
  };
  // In "abcabd" the first "a" is at 0, where "abc" does not match "abd", so the answer is -1
  // although the text occurs at 3. Empty text gives the length, as if its terminator were the
  // character looked for: 3 in "abc" and 0 in "".
  const Case cases[] = {
      {"abcd", "cd", 2},    {"abc", "x", -1},   {"abcabd", "abd", -1},  // later occurrences are not tried
      {"abc", "", 3},       {"abc", "abc", 0},  {"abc", "abcd", -1},
      {"abc", "c", 2},      {"", "", 0},        {"", "a", -1},
      {"aXbXc", "Xb", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + c.string);
    typename TestFixture::S s = TestFixture::Make(c.string);
    EXPECT_EQ(s.SubString(Text<TypeParam>(c.text)), c.index);
  }
  typename TestFixture::S s = TestFixture::Make("abc");
  // A null text is accepted and reported as not found, unlike empty text, which is found at the
  // end.
  EXPECT_EQ(s.SubString(nullptr), -1);
}

// ---- heap ----------------------------------------------------------------------------------------

TYPED_TEST(BasicStringTest, BlocksComeFromTheTopOfTheMainHeap) {
  // An ordinary allocation serves as the low mark; both the record and the character buffer of the
  // string must lie above it.
  void* low = tzMalloc(16);
  typename TestFixture::S s = TestFixture::Make("high");
  EXPECT_GT(reinterpret_cast<std::uintptr_t>(s.GetData()), reinterpret_cast<std::uintptr_t>(low));
  EXPECT_GT(reinterpret_cast<std::uintptr_t>(s.c_str()), reinterpret_cast<std::uintptr_t>(low));
  EXPECT_TRUE(StandardAllocator.Owns(s.GetData()));
  EXPECT_TRUE(StandardAllocator.Owns(s.c_str()));
  tzFree(low);
}

TYPED_TEST(BasicStringTest, TheLastReferenceGivesEverythingBack) {
  typename TestFixture::S warm = TestFixture::Make("warm");  // heap set up before counting
  // The free total is taken while warm is alive, and warm outlives the final check, so its own
  // blocks cancel out of the comparison.
  const u32 before = StandardAllocator.TotalFreeMemory();
  {
    typename TestFixture::S a = TestFixture::Make("one");
    typename TestFixture::S b(a);
    b.AppendInPlace(Text<TypeParam>(" two"));
    // Append gives "one twoone" as a temporary, and Trim removes the leading "o", leaving "ne
    // twoone". The temporary's blocks must be released as well for the totals to match.
    typename TestFixture::S c = b.Append(a).Trim(Text<TypeParam>("o"));
    c.AppendInPlace(c);
    // Drops the record of "one", whose last owner was a, and shares the one of c; the two then go
    // out of scope together and must free it exactly once.
    a = c;
    EXPECT_GT(c.length(), 0);
  }
  EXPECT_EQ(StandardAllocator.TotalFreeMemory(), before);
}

// ---- 16-bit text -----------------------------------------------------------------------------------

TEST(BasicStringWideTest, CharactersBeyondEightBitsAreKeptAndComparedWhole) {
  const unsigned short text[] = {0x4E2D, 0x00E9, 0x0041, 0xFF21, 0};
  BasicString<unsigned short> s(text);
  EXPECT_EQ(s.length(), 4);
  EXPECT_EQ(Narrow(s), "\\x4E2D\\x00E9A\\xFF21");
  // The first character has the same low byte, 0x2D, as 0x4E2D. A comparison that looked at eight
  // bits would call the two texts equal.
  const unsigned short lowByteAlike[] = {0x012D, 0x00E9, 0x0041, 0xFF21, 0};
  EXPECT_FALSE(s == lowByteAlike);
  // The set matches the first and the last character, so one is trimmed from each end, and 0x0041
  // moves from index 2 to index 1 for the search below.
  const unsigned short set[] = {0x4E2D, 0xFF21, 0};
  s.TrimInPlace(set);
  EXPECT_EQ(Narrow(s), "\\x00E9A");
  const unsigned short search[] = {0x0041, 0};
  EXPECT_EQ(s.SubString(search), 1);
}

}  // namespace
