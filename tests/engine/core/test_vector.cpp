// Vector growth, insertion, removal and copies; tzQSort and tzBSearch against
// the standard library.
#include "engine/global/src/core/vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <list>
#include <random>
#include <string>
#include <vector>

namespace {

// An element that counts its live instances and notices a second destruction.
struct TrackedElement {
  // A living element carries this mark; the destructor replaces it with 0, and both assignment and
  // destruction check it.
  static constexpr u32 kAlive = 0xA11CE5u;
  // Shared by all instances. Tests look at its change since SetUp, not at its absolute value.
  static inline int sLive = 0;

  int value = 0;
  u32 mark = kAlive;

  TrackedElement() { ++sLive; }
  TrackedElement(int v) : value(v) { ++sLive; }   // NOLINT: reads like the int in tables
  TrackedElement(const TrackedElement& other) : value(other.value) { ++sLive; }
  // Assignment reuses an existing element, so the live count stays as it is and the mark is not
  // copied.
  TrackedElement& operator=(const TrackedElement& other) {
    EXPECT_EQ(mark, kAlive) << "assignment to a destroyed element";
    value = other.value;
    return *this;
  }
  ~TrackedElement() {
    EXPECT_EQ(mark, kAlive) << "element destroyed twice";
    // Clearing the mark is what lets a second destruction, or an assignment to the dead element,
    // be noticed.
    mark = 0;
    --sLive;
  }
};

// Each test must give back every byte and every element it made.
class VectorTest : public ::testing::Test {
protected:
  void SetUp() override {
    tzFree(tzMalloc(16));   // the heap sets itself up on first use
    { SCOPED_TRACE("warm-up"); }   // the test framework keeps its trace stack's room
    // The baseline must come after the warm-ups above; memory they keep for good would otherwise
    // look like a leak in the test.
    mFreeBefore = StandardAllocator.TotalFreeMemory();
    mLiveBefore = TrackedElement::sLive;
  }
  void TearDown() override {
    // The test body's locals are gone by now, so both totals must be back at their baseline. A
    // higher live count means a leaked element, a lower one an element destroyed too often.
    EXPECT_EQ(TrackedElement::sLive, mLiveBefore) << "elements leaked or destroyed twice";
    EXPECT_EQ(StandardAllocator.TotalFreeMemory(), mFreeBefore) << "heap bytes not given back";
  }

  u32 mFreeBefore = 0;
  int mLiveBefore = 0;
};

std::vector<int> ElementsOf(const Vector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

// Sizes the vector first and then assigns by index, so the storage is made once at the exact size.
// Tests that need a full vector, with no spare room, start from this.
Vector<int> Make(std::initializer_list<int> values) {
  Vector<int> v(s32(values.size()));
  s32 i = 0;
  for (int x : values) v[i++] = x;
  return v;
}

// Every element past mSize holds the default value.
void ExpectDefaultTail(const Vector<int>& v) {
  for (s32 i = v.mSize; i < v.mCapacity; ++i) EXPECT_EQ(v.mData[i], 0) << "index " << i;
}

// ---- construction and growth ------------------------------------------------------

TEST_F(VectorTest, ConstructionMakesCountDefaultElements) {
  for (s32 count : {0, 1, 4, 17}) {
    SCOPED_TRACE(count);
    Vector<int> v(count, "Tests/Vector");
    EXPECT_EQ(v.mSize, count);
    EXPECT_EQ(v.mCapacity, count);
    // A count of zero allocates nothing, so the data pointer stays null.
    EXPECT_EQ(v.mData == nullptr, count == 0);
    for (s32 i = 0; i < count; ++i) EXPECT_EQ(v[i], 0);

    Vector<TrackedElement> t(count);
    EXPECT_EQ(TrackedElement::sLive - mLiveBefore, count);
  }
}

// A negative count is reported on stderr and then leaves the vector in the same state as an empty
// one, with no storage to free.
TEST_F(VectorTest, NegativeSizeIsRefusedLoudly) {
  ::testing::internal::CaptureStderr();
  Vector<int> v(-3);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(v.mSize, 0);
  EXPECT_EQ(v.mCapacity, 0);
  EXPECT_EQ(v.mData, nullptr);
  EXPECT_NE(report.find("negative"), std::string::npos) << report;
}

TEST_F(VectorTest, ReserveGrowsToExactlyTheRequest) {
  struct Case { s32 size; s32 request; s32 capacity; bool moves; };
  const Case cases[] = {
      {3, 2, 3, false},    // below the capacity: nothing
      {3, 3, 3, false},    // at the capacity: nothing
      {3, -1, 3, false},
      {3, 4, 4, true},     // never more than asked
      {3, 40, 40, true},
      {0, 5, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " reserve " << c.request);
    Vector<int> v(c.size);
    for (s32 i = 0; i < c.size; ++i) v[i] = 10 + i;
    // Kept only to compare addresses; after a growth the old block may already be freed, so it
    // must not be read.
    const int* before = v.mData;
    v.reserve(c.request);
    EXPECT_EQ(v.mCapacity, c.capacity);
    EXPECT_EQ(v.mSize, c.size);
    // Growth has to copy out of the old block into the new one, so both exist at once and the
    // address must differ. For the empty vector the change is from null to a first block.
    EXPECT_EQ(v.mData != before, c.moves);
    for (s32 i = 0; i < c.size; ++i) EXPECT_EQ(v[i], 10 + i);
    ExpectDefaultTail(v);
  }
}

TEST_F(VectorTest, ResizeOnlyGrows) {
  Vector<int> v = Make({1, 2, 3, 4});
  v.resize(2);                       // a smaller size changes nothing
  EXPECT_EQ(v.mSize, 4);
  EXPECT_EQ(v.mCapacity, 4);
  v.resize(4);
  EXPECT_EQ(v.mSize, 4);
  v.resize(6);
  EXPECT_EQ(ElementsOf(v), (std::vector<int>{1, 2, 3, 4, 0, 0}));
  EXPECT_EQ(v.mCapacity, 6);

  // Growing inside the capacity writes fresh defaults over whatever is there.
  v.reserve(10);
  // Plants a stale value in a spare slot, which is outside the size of 6. The resize to 8 takes
  // slots 6 and 7 into use and must not let the 99 show through.
  v.mData[6] = 99;
  v.resize(8);
  EXPECT_EQ(v.mCapacity, 10);
  EXPECT_EQ(v[6], 0);
  EXPECT_EQ(v[7], 0);
}

TEST_F(VectorTest, PushBackOnAFullVectorAddsOneElementOfCapacity) {
  Vector<int> v = Make({1, 2, 3, 4});
  v.push_back(5);
  EXPECT_EQ(v.mSize, 5);
  EXPECT_EQ(v.mCapacity, 5);
  EXPECT_EQ(ElementsOf(v), (std::vector<int>{1, 2, 3, 4, 5}));

  // Filling by push_back reallocates once per element beyond the capacity.
  Vector<int> grown;
  for (int i = 0; i < 10; ++i) {
    const int* before = grown.mData;
    grown.push_back(i);
    // Each append finds the vector full, so the storage moves every time: the capacities run 1, 2,
    // 3 and so on up to 10.
    EXPECT_NE(grown.mData, before);
    EXPECT_EQ(grown.mCapacity, i + 1);
  }
  // Ten elements with room for twelve, so the next append fits where it is.
  grown.reserve(12);
  const int* before = grown.mData;
  grown.push_back(10);
  EXPECT_EQ(grown.mData, before) << "room left: no reallocation";
  EXPECT_EQ(grown.mCapacity, 12);
}

// ---- insertion and removal -----------------------------------------------------------

TEST_F(VectorTest, InsertMovesTheTailUpInOrder) {
  struct Case { s32 index; std::vector<int> range; std::vector<int> expected; };
  const Case cases[] = {
      {0, {7}, {7, 1, 2, 3}},
      {0, {7, 8, 9}, {7, 8, 9, 1, 2, 3}},
      {1, {7, 8}, {1, 7, 8, 2, 3}},
      {3, {7, 8}, {1, 2, 3, 7, 8}},
      {2, {}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // No spare room forces the insertion to reallocate; five spare slots hold even the longest
    // range of three, so the tail is shifted in place. Both paths must give the same elements.
    for (s32 spare : {0, 5}) {
      Vector<int> v = Make({1, 2, 3});
      v.reserve(v.mSize + spare);
      const s32 capacity = v.mCapacity;
      v.insert(v.begin() + c.index, c.range.data(), c.range.data() + c.range.size());
      EXPECT_EQ(ElementsOf(v), c.expected);
      // Capacity grows only when the result does not fit, and then exactly to it. Three elements
      // inserted into three give 6 without spare room, while a capacity of 8 stays 8.
      EXPECT_EQ(v.mCapacity, std::max(capacity, s32(c.expected.size())));
      ExpectDefaultTail(v);
    }
  }
}

TEST_F(VectorTest, InsertTakesAnyForwardRange) {
  // List iterators cannot be subtracted, so the length of the range has to be found by stepping
  // through it.
  const std::list<int> range = {4, 5};
  Vector<int> v = Make({1, 6});
  v.insert(v.begin() + 1, range.begin(), range.end());
  EXPECT_EQ(ElementsOf(v), (std::vector<int>{1, 4, 5, 6}));

  Vector<int> empty;
  // The insertion point here comes from a vector without storage, so the position has to be
  // carried over to the block that the insertion allocates.
  empty.insert(empty.end(), range.begin(), range.end());
  EXPECT_EQ(ElementsOf(empty), (std::vector<int>{4, 5}));
}

// A range from the vector itself would be shifted by the insertion or freed by
// its growth; it must arrive as it was.
TEST_F(VectorTest, InsertOfItsOwnElementsIsSafe) {
  Vector<int> full = Make({1, 2, 3});
  // The vector is full, so the argument refers to an element in the very block that the growth
  // replaces. Its value must be taken before that block goes.
  full.push_back(full[0]);
  EXPECT_EQ(ElementsOf(full), (std::vector<int>{1, 2, 3, 1}));

  Vector<int> roomy = Make({1, 2, 3});
  roomy.reserve(8);
  // Room for 8 means no reallocation: the elements 2 and 3 are shifted from slots 1 and 2 to slots
  // 3 and 4 while they are also the source. Copying from the old positions after the shift would
  // give wrong values.
  roomy.insert(roomy.begin(), roomy.begin() + 1, roomy.end());
  EXPECT_EQ(ElementsOf(roomy), (std::vector<int>{2, 3, 1, 2, 3}));

  Vector<TrackedElement> tracked(2);
  tracked[0] = 5;
  tracked[1] = 6;
  // The insertion point lies inside the source range, and the growth from 2 to 4 replaces the
  // storage too. Inserting 5, 6 between 5 and 6 gives 5, 5, 6, 6.
  tracked.insert(tracked.begin() + 1, tracked.begin(), tracked.end());
  ASSERT_EQ(tracked.mSize, 4);
  EXPECT_EQ(tracked[0].value, 5);
  EXPECT_EQ(tracked[1].value, 5);
  EXPECT_EQ(tracked[2].value, 6);
  EXPECT_EQ(tracked[3].value, 6);
}

TEST_F(VectorTest, EraseMovesTheTailDownAndKeepsTheCapacity) {
  // The range is half open, so {1, 3} removes the elements 2 and 3, and {2, 2} removes nothing.
  struct Case { s32 first; s32 last; std::vector<int> expected; };
  const Case cases[] = {
      {0, 1, {2, 3, 4, 5}},
      {1, 3, {1, 4, 5}},
      {3, 5, {1, 2, 3}},
      {0, 5, {}},
      {2, 2, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    Vector<int> v = Make({1, 2, 3, 4, 5});
    v.erase(v.begin() + c.first, v.begin() + c.last);
    EXPECT_EQ(ElementsOf(v), c.expected);
    EXPECT_EQ(v.mCapacity, 5);
    // Vacated slots go back to the default. After {1, 3} the size is 3, and slots 3 and 4 must
    // hold 0 instead of the old 4 and 5.
    ExpectDefaultTail(v);
  }
}

// ---- copies and ownership --------------------------------------------------------------

TEST_F(VectorTest, CopiesAreIndependentAndExactlySized) {
  Vector<int> original = Make({1, 2, 3});
  original.reserve(9);

  Vector<int> copy(original);
  EXPECT_EQ(ElementsOf(copy), ElementsOf(original));
  // A copy is sized by the elements in use, not by the source's capacity of 9.
  EXPECT_EQ(copy.mCapacity, 3);
  EXPECT_NE(copy.mData, original.mData);
  copy[0] = 100;
  EXPECT_EQ(original[0], 1);

  Vector<int> assigned = Make({9, 9, 9, 9, 9});
  assigned = original;
  EXPECT_EQ(ElementsOf(assigned), (std::vector<int>{1, 2, 3}));
  // Assignment does not keep the larger block of 5 it had before; it ends up sized like a fresh
  // copy.
  EXPECT_EQ(assigned.mCapacity, 3);

  Vector<int>& alias = assigned;
  // Self-assignment: releasing the old storage before copying from it would lose the elements.
  assigned = alias;
  EXPECT_EQ(ElementsOf(assigned), (std::vector<int>{1, 2, 3}));

  Vector<int> empty;
  Vector<int> emptyCopy(empty);
  EXPECT_EQ(emptyCopy.mData, nullptr);
  assigned = empty;
  EXPECT_EQ(assigned.mSize, 0);

  // The move takes over the storage and leaves the source null and empty, so the block has one
  // owner and is freed once.
  Vector<int> moved(std::move(copy));
  EXPECT_EQ(ElementsOf(moved), (std::vector<int>{100, 2, 3}));
  EXPECT_EQ(copy.mData, nullptr);   // NOLINT: the moved-from state is defined
  EXPECT_EQ(copy.mSize, 0);
}

// Every element of the storage, used or spare, is a constructed object, and the
// vector destroys each exactly once.
TEST_F(VectorTest, ElementsLiveExactlyAsLongAsTheirStorage) {
  {
    Vector<TrackedElement> v(2);
    v.reserve(5);
    // The two elements in use and the three spare ones are all constructed, so the live count
    // follows the capacity and not the size.
    EXPECT_EQ(TrackedElement::sLive - mLiveBefore, 5);
    v.push_back(TrackedElement(1));
    // Inserts the single element from index 2 up to the end, taking the size from 3 to 4. The next
    // append fills the capacity of 5, and the one after it grows the storage to 6.
    v.insert(v.begin(), v.begin() + 2, v.end());
    EXPECT_EQ(v.mCapacity, 5);
    v.push_back(TrackedElement(2));
    EXPECT_EQ(v.mCapacity, 5);
    v.push_back(TrackedElement(3));
    EXPECT_EQ(v.mCapacity, 6);
    EXPECT_EQ(TrackedElement::sLive - mLiveBefore, 6);

    Vector<TrackedElement> copy(v);
    Vector<TrackedElement> assigned(3);
    assigned = copy;
    assigned.erase(assigned.begin(), assigned.begin() + 2);
    // Three vectors with a capacity of 6 each. The two elements erased from the last one still
    // count, since their slots stay constructed.
    EXPECT_EQ(TrackedElement::sLive - mLiveBefore, 6 + 6 + 6);

    Vector<Vector<TrackedElement>> nested(1);
    nested[0] = v;
    // The outer vector is full with one element, so this append also has to carry an inner vector
    // over to new storage without sharing or losing its block.
    nested.push_back(copy);
    Vector<Vector<TrackedElement>> nestedCopy(nested);
    EXPECT_EQ(nestedCopy[1].mSize, 6);
  }
  // Checked outside the block, once all the vectors in it are destroyed.
  EXPECT_EQ(TrackedElement::sLive, mLiveBefore);
}

// ---- tzDefaultQSortComparer ---------------------------------------------------------------

struct KeyedRecord {
  // Must stay the first member: the default comparison and the default search key read the leading
  // word.
  u32 key;
  // The position in the generated table. It tells records with equal keys apart.
  u32 serial;
};

TEST(DefaultQSortComparer, ComparesLeadingWordsUnsigned) {
  struct Case { u32 a; u32 b; int expected; };
  const Case cases[] = {
      {1, 2, -1},
      {2, 1, 1},
      {7, 7, 0},
      {0xFFFFFFFFu, 1, 1},      // unsigned: the highest value sorts last
      {1, 0xFFFFFFFFu, -1},
      {0x80000000u, 0x7FFFFFFFu, 1},
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    // The serials differ in each pair, so the case with keys 7 and 7 gives 0 only if nothing
    // beyond the leading word is compared.
    const KeyedRecord a = {c.a, 99};
    const KeyedRecord b = {c.b, 1};
    EXPECT_EQ(tzDefaultQSortComparer(&a, &b), c.expected) << std::hex << c.a << " vs " << c.b;
  }
}

// ---- tzQSort and tzBSearch over generated tables ----------------------------------------------

struct Table {
  const char* name;
  std::vector<KeyedRecord> records;
};

// Tables of every shape the lookups meet: empty, single, random, heavy with
// duplicates, presorted both ways, and keys at the unsigned extremes.
std::vector<Table> Tables() {
  // A fixed seed gives the same tables on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  std::vector<Table> tables;
  // Calls keyOf with 0 to count - 1 and uses the same index as the serial, so no two records in a
  // table are identical even when their keys are.
  auto make = [&](const char* name, int count, auto keyOf) {
    Table t{name, {}};
    for (int i = 0; i < count; ++i) t.records.push_back({keyOf(i), u32(i)});
    tables.push_back(t);
  };
  make("empty", 0, [](int) { return 0u; });
  make("one", 1, [](int) { return 42u; });
  make("two equal", 2, [](int) { return 5u; });
  make("random", 1000, [&](int) { return u32(random()); });
  // Only the seven keys 0, 3, 6 up to 18, so equal runs are long and the neighbours of a key are
  // absent.
  make("duplicates", 500, [&](int) { return u32(random() % 7) * 3u; });
  make("all equal", 64, [](int) { return 0xFFFFFFFFu; });
  make("ascending", 100, [](int i) { return u32(i) * 2u; });
  make("descending", 100, [](int i) { return u32(1000 - i) * 2u; });
  make("extremes", 9, [](int i) {
    const u32 keys[] = {0xFFFFFFFFu, 0, 0x80000000u, 0x7FFFFFFFu, 1, 0xFFFFFFFEu, 0, 0x80000000u, 2};
    return keys[i];
  });
  return tables;
}

// A total order within one table, because serials do not repeat there. Sorting by it gives exactly
// one possible result.
bool ByKeyThenSerial(const KeyedRecord& a, const KeyedRecord& b) {
  return a.key != b.key ? a.key < b.key : a.serial < b.serial;
}

// tzQSort is unstable, so agreeing with the standard library means: the same
// multiset of records, in ascending unsigned key order.
TEST(QSort, AgreesWithTheStandardSort) {
  for (const Table& table : Tables()) {
    SCOPED_TRACE(table.name);
    std::vector<KeyedRecord> sorted = table.records;
    tzQSort(sorted.data(), s32(sorted.size()), tzDefaultQSortComparer);

    // Must run before the second sort of the same array below, which would put it in order
    // whatever tzQSort had done.
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                               [](const KeyedRecord& a, const KeyedRecord& b) { return a.key < b.key; }));
    std::vector<KeyedRecord> expected = table.records;
    std::sort(expected.begin(), expected.end(), ByKeyThenSerial);
    // Brings equal keys into serial order in both arrays, so comparing them slot by slot finds a
    // record that was lost or doubled without demanding a stable sort.
    std::sort(sorted.begin(), sorted.end(), ByKeyThenSerial);
    ASSERT_EQ(sorted.size(), expected.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      EXPECT_EQ(sorted[i].key, expected[i].key) << i;
      EXPECT_EQ(sorted[i].serial, expected[i].serial) << i;
    }
  }
}

TEST(QSort, UsesTheGivenComparisonAndRefusesANegativeCount) {
  KeyedRecord records[] = {{1, 0}, {3, 1}, {2, 2}};
  tzQSort(records, 3, [](const void* a, const void* b) {
    return -tzDefaultQSortComparer(a, b);   // descending
  });
  EXPECT_EQ(records[0].key, 3u);
  EXPECT_EQ(records[1].key, 2u);
  EXPECT_EQ(records[2].key, 1u);

  tzQSort(static_cast<KeyedRecord*>(nullptr), 0);   // nothing to read

  ::testing::internal::CaptureStderr();
  // A negative count must be refused before anything moves. The default comparison would sort
  // ascending, so the 3 still in front shows the array was left alone.
  tzQSort(records, -2);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("negative"), std::string::npos) << report;
  EXPECT_EQ(records[0].key, 3u);
}

// tzBSearch agrees with std::equal_range: no element for an absent key, and for
// a present one the last of the equal elements.  It reads no more than
// ceil(log2(count)) + 2 elements.
TEST(BSearch, AgreesWithEqualRange) {
  for (Table table : Tables()) {
    SCOPED_TRACE(table.name);
    std::vector<KeyedRecord>& records = table.records;
    // The search needs ascending keys. The serial settles which of several equal records stands
    // last, and so which one must be found.
    std::sort(records.begin(), records.end(), ByKeyThenSerial);
    const s32 count = s32(records.size());

    std::vector<u32> probes = {0, 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    for (const KeyedRecord& r : records) {
      probes.push_back(r.key);
      // Neighbouring keys probe the gaps. The arithmetic is unsigned, so 0 - 1 wraps to
      // 0xFFFFFFFF, which is still a valid probe.
      probes.push_back(r.key - 1);
      probes.push_back(r.key + 1);
    }
    // For a count of at least 1, bit_width(count - 1) is the rounded-up logarithm: 1000 records
    // give bit_width(999) = 10 and a limit of 12 reads. Zero is handled apart because 0 - 1 would
    // turn into the largest unsigned value.
    const int readLimit = count == 0 ? 0 : std::bit_width(u32(count - 1)) + 2;
    for (u32 key : probes) {
      int reads = 0;
      KeyedRecord* found = tzBSearch(key, records.data(), count, [&](const KeyedRecord& r) {
        ++reads;
        return r.key;
      });
      // The comparison looks at keys alone, so the serial of 0 in the probe plays no part.
      auto range = std::equal_range(records.begin(), records.end(), KeyedRecord{key, 0},
                                    [](const KeyedRecord& a, const KeyedRecord& b) { return a.key < b.key; });
      if (range.first == range.second) {
        EXPECT_EQ(found, nullptr) << std::hex << key;
      } else {
        // The end of the range is one past the last equal record. For the two records with key 5
        // the search must return the second.
        EXPECT_EQ(found, &*(range.second - 1)) << std::hex << key;
      }
      EXPECT_LE(reads, readLimit) << std::hex << key;
      EXPECT_EQ(tzBSearch(key, records.data(), count), found) << "the default key reads the first member";
    }
  }
}

TEST(BSearch, EdgesOfAThreeElementTable) {
  KeyedRecord records[] = {{10, 0}, {20, 1}, {30, 2}};
  struct Case { u32 key; int expected; };   // index, or -1 for none
  const Case cases[] = {
      {5, -1},    // below the first
      {35, -1},   // above the last
      {15, -1},   // between two
      {25, -1},
      {10, 0},
      {20, 1},
      {30, 2},
  };
  for (const Case& c : cases) {
    KeyedRecord* found = tzBSearch(c.key, records, 3);
    EXPECT_EQ(found, c.expected < 0 ? nullptr : &records[c.expected]) << c.key;
  }

  KeyedRecord one[] = {{77, 0}};
  EXPECT_EQ(tzBSearch(77u, one, 1), &one[0]);
  EXPECT_EQ(tzBSearch(76u, one, 1), nullptr);

  int reads = 0;
  auto counting = [&](const KeyedRecord& r) { ++reads; return r.key; };
  EXPECT_EQ(tzBSearch(10u, static_cast<KeyedRecord*>(nullptr), 0, counting), nullptr);
  // A negative count is treated as an empty table, even though the pointer here is valid.
  EXPECT_EQ(tzBSearch(10u, records, -1, counting), nullptr);
  EXPECT_EQ(reads, 0) << "an empty table is never read";
}

// Tables keyed otherwise than by a leading 32-bit word name their key beside
// the element type.
struct TestGlyph {
  u16 UnicodeChar;
  u16 page;
};
// Returns 16 bits, and the searches below pass a u16 key to match.
u16 tzBSearchKey(const TestGlyph& glyph) { return glyph.UnicodeChar; }

struct TestKerningPair {
  u16 A;
  u16 B;
  s16 amount;
};
// A fills the upper 16 bits and B the lower, so comparing one number orders by A and then by B.
// The pair A, V becomes 0x00410056. Widening before the shift keeps the arithmetic unsigned.
u32 tzBSearchKey(const TestKerningPair& pair) { return (u32(pair.A) << 16) | pair.B; }

TEST(BSearch, FindsByTheElementTypesOwnKey) {
  // Listed in ascending UnicodeChar order, as the search requires. The missing 0x21 falls between
  // the first two entries.
  const TestGlyph glyphs[] = {{0x20, 1}, {0xE9, 2}, {0x3042, 3}, {0xFFFD, 4}};
  EXPECT_EQ(tzBSearch(u16(0xE9), glyphs, 4), &glyphs[1]);
  EXPECT_EQ(tzBSearch(u16(0xFFFD), glyphs, 4), &glyphs[3]);
  EXPECT_EQ(tzBSearch(u16(0x21), glyphs, 4), nullptr);

  // Sorted by A, then B: A is the high half of the key on any host.
  const TestKerningPair pairs[] = {{'A', 'V', -2}, {'A', 'W', -1}, {'T', 'a', -3}, {'V', 'A', -2}};
  EXPECT_EQ(tzBSearch((u32('T') << 16) | 'a', pairs, 4), &pairs[2]);
  EXPECT_EQ(tzBSearch((u32('A') << 16) | 'W', pairs, 4), &pairs[1]);
  // Lies above the last pair, whose first half is V, so the search runs off the upper end and
  // finds nothing.
  EXPECT_EQ(tzBSearch((u32('W') << 16) | 'A', pairs, 4), nullptr);
}

}  // namespace
