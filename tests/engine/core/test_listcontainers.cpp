// List containers over the heap, slot pools and fixed arrays: insertion order,
// iteration, removal while iterating or walking, ownership of entries (never of
// what the values point to) and the refusal of a full non-growing allocator.
#include "engine/global/src/core/listcontainers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Counts the live copies of a value, so a container that forgets to destroy
// its entries' values shows.
struct Tracked {
  // Each constructor adds one and the destructor takes one off, so live is the number of objects
  // in existence. Moves count as well, since a moved-from object is still destroyed later.
  explicit Tracked(int v = 0) : value(v) { ++live; }
  Tracked(const Tracked& o) : value(o.value) { ++live; }
  Tracked(Tracked&& o) noexcept : value(o.value) { ++live; }
  Tracked& operator=(const Tracked&) = default;
  ~Tracked() { --live; }
  bool operator==(const Tracked& o) const { return value == o.value; }
  // Shared by all tests in the program, so a test that reads it has to set it to 0 first.
  static int live;
  int value;
};
int Tracked::live = 0;

// An object that containers point to but never own.
struct Shared {
  explicit Shared(int* deaths) : deaths(deaths) {}
  // Writes through the pointer, so the counter must outlive the object; the tests declare it
  // before the objects, which are destroyed first.
  ~Shared() { ++*deaths; }
  int* deaths;
};

// ---- the forms, default-constructible for typed tests -------------------------------------

template <typename V>
struct HeapList : tzListContainer<V> {};
template <typename V>
struct PoolList : tzListSlotPool<V> {
  // Two slots at first, and a nonzero second argument lets the pool grow, so tests with more than
  // two values also cover growth. The refusal test passes 0 there.
  PoolList() : tzListSlotPool<V>(2, 2) {}
};
template <typename V>
struct PoolHighList : tzListSlotPoolHigh<V> {
  PoolHighList() : tzListSlotPoolHigh<V>(2, 2) {}
};

template <typename V>
struct HeapRing : tzDLListContainer<V> {};
template <typename V>
struct PoolRing : tzDLListSlotPool<V> {
  PoolRing() : tzDLListSlotPool<V>(2, 2) {}
};
// Sixteen entries are enough for the typed tests below, which hold six at most.
template <typename V>
struct StaticRing16 : tzDLListStaticArray<V, 16> {};

// Works for lists and rings alike, since both iterators offer Done, Next and Value. It removes
// nothing, so a test can call it between steps.
template <typename L>
std::vector<int> Values(L& list) {
  std::vector<int> out;
  for (auto it = list.GetIterator(); !it.Done(); it.Next()) out.push_back(it.Value());
  return out;
}

// ---- singly linked lists --------------------------------------------------------------------

template <typename Form>
class ListContainerTest : public ::testing::Test {
protected:
  Form list;
};

using ListTypes = ::testing::Types<HeapList<int>, PoolList<int>, PoolHighList<int>>;
TYPED_TEST_SUITE(ListContainerTest, ListTypes);

TYPED_TEST(ListContainerTest, AddEndThenRemoveStartGivesTheValuesInInsertionOrder) {
  for (int v : {3, 1, 4, 1, 5}) EXPECT_TRUE(this->list.AddEnd(v));
  EXPECT_EQ(Values(this->list), (std::vector<int>{3, 1, 4, 1, 5}));
  std::vector<int> out;
  while (!this->list.IsEmpty()) out.push_back(this->list.RemoveStart());
  EXPECT_EQ(out, (std::vector<int>{3, 1, 4, 1, 5}));
  // Both ends have to be cleared with the last value; a tail left set would name an entry already
  // released.
  EXPECT_EQ(this->list.GetHead(), nullptr);
  EXPECT_EQ(this->list.GetTail(), nullptr);
}

TYPED_TEST(ListContainerTest, TheTailIsTheLastEntryAndTheConstIteratorAgrees) {
  this->list.AddEnd(7);
  EXPECT_EQ(this->list.GetHead(), this->list.GetTail());
  this->list.AddEnd(8);
  EXPECT_EQ(this->list.GetTail()->entry, 8);
  // A list ends in null, unlike the rings below, whose last entry links back to the first.
  EXPECT_EQ(this->list.GetTail()->next, nullptr);
  const auto& view = this->list;
  std::vector<int> seen;
  for (auto it = view.GetIterator(); !it.Done(); it.Next()) seen.push_back(it.Value());
  EXPECT_EQ(seen, (std::vector<int>{7, 8}));
}

// Takes every visited value out of the list as it is visited.
struct Drainer {
  // RemoveStart releases the entry that value points into, so the value is copied and checked
  // first and not touched afterwards. Walk, too, must have what it needs to go on before it calls
  // this.
  void Visit(int* value) {
    seen.push_back(*value);
    EXPECT_EQ(*value, list->GetHead()->entry);
    list->RemoveStart();
  }
  ListContainerBase<int, NewAdapter<ListEntry<int>>>* list;
  std::vector<int> seen;
};

TEST(ListContainerWalk, AMemberThatRemovesTheVisitedValueSeesEveryValueOnce) {
  tzListContainer<int> list;
  for (int v = 0; v < 6; ++v) list.AddEnd(v);
  Drainer drainer{&list, {}};
  list.Walk(&drainer, &Drainer::Visit);
  EXPECT_EQ(drainer.seen, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetTail(), nullptr);
}

// The inner block ends the list while a and b still live, so a container that deleted its pointers
// would raise deaths before the check.
TEST(ListContainerOwnership, DestroyingAListOfPointersLeavesTheObjectsAlive) {
  int deaths = 0;
  Shared a(&deaths), b(&deaths);
  {
    tzListSlotPool<Shared*> list(4, 4);
    list.AddEnd(&a);
    list.AddEnd(&b);
  }
  EXPECT_EQ(deaths, 0);
}

// Each temporary Tracked(v) dies at the end of its statement, which leaves just the four copies in
// the list. The object RemoveStart returns is also gone before live is read again: 4, then 3, then
// 0 once the list ends.
TEST(ListContainerOwnership, TheEntriesCopiesOfTheirValuesAreDestroyed) {
  Tracked::live = 0;
  {
    tzListContainer<Tracked> list;
    for (int v = 0; v < 4; ++v) list.AddEnd(Tracked(v));
    EXPECT_EQ(Tracked::live, 4);
    EXPECT_EQ(list.RemoveStart().value, 0);
    EXPECT_EQ(Tracked::live, 3);
  }
  EXPECT_EQ(Tracked::live, 0);
}

// Two slots and no growth: the third AddEnd returns false, reports on stderr and leaves {1, 2} as
// it was. Removing 1 frees a slot, so 4 fits and the list is {2, 4}.
TEST(ListContainerRefusal, AFullNonGrowingPoolRefusesAndKeepsTheList) {
  tzListSlotPool<int> list(2, 0);
  EXPECT_TRUE(list.AddEnd(1));
  EXPECT_TRUE(list.AddEnd(2));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(list.AddEnd(3));
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("AddEnd refused"), std::string::npos) << report;
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2}));
  list.RemoveStart();
  EXPECT_TRUE(list.AddEnd(4));
  EXPECT_EQ(Values(list), (std::vector<int>{2, 4}));
}

// ---- doubly linked rings -----------------------------------------------------------------------

template <typename Form>
class DLListContainerTest : public ::testing::Test {
protected:
  // A ring's AddEnd returns the new entry, or null when refused. ASSERT leaves only Fill, not the
  // test that called it, so after a failure the test runs on with fewer values.
  void Fill(std::initializer_list<int> values) {
    for (int v : values) ASSERT_NE(list.AddEnd(v), nullptr);
  }
  Form list;
};

using RingTypes = ::testing::Types<HeapRing<int>, PoolRing<int>, StaticRing16<int>>;
TYPED_TEST_SUITE(DLListContainerTest, RingTypes);

// AtEnd is true here as well, so it does not promise that there is a value to read; Done has to be
// asked first.
TYPED_TEST(DLListContainerTest, AnIteratorOverAnEmptyContainerIsDoneAndAtEnd) {
  auto it = this->list.GetIterator();
  EXPECT_TRUE(it.Done());
  EXPECT_TRUE(it.AtEnd());
  EXPECT_TRUE(this->list.IsEmpty());
}

// With {2, 3} the head is 3. AddStart links 1 between 3 and 2 and leaves the head alone; AddEnd
// links 4 between 3 and 1 and makes it the head.
TYPED_TEST(DLListContainerTest, AddEndAppendsAndAddStartPutsInFront) {
  this->Fill({2, 3});
  auto* first = this->list.AddStart(1);
  auto* last = this->list.AddEnd(4);
  EXPECT_EQ(first->entry, 1);
  EXPECT_EQ(this->list.GetHead(), last);  // the head is the last entry
  EXPECT_EQ(last->next, first);
  EXPECT_EQ(first->prev, last);
  EXPECT_EQ(Values(this->list), (std::vector<int>{1, 2, 3, 4}));
}

TYPED_TEST(DLListContainerTest, AtEndHoldsOnTheLastEntryOnly) {
  this->Fill({1, 2, 3});
  std::vector<bool> atEnd;
  for (auto it = this->list.GetIterator(); !it.Done(); it.Next()) atEnd.push_back(it.AtEnd());
  EXPECT_EQ(atEnd, (std::vector<bool>{false, false, true}));
}

TYPED_TEST(DLListContainerTest, RemovingTheCurrentEntryWhileIteratingRemovesEachOnce) {
  this->Fill({1, 2, 3, 4, 5});
  std::vector<int> seen;
  auto it = this->list.GetIterator();
  while (!it.Done()) {
    seen.push_back(it.Value());
    // This moves the iterator on to the following entry, so the loop has no Next(); adding one
    // would skip every second value. Removing the last entry must leave the iterator Done.
    this->list.RemoveCurrent(it);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(this->list.IsEmpty());
}

TYPED_TEST(DLListContainerTest, RemovingSomeEntriesWhileIteratingKeepsTheOthersInOrder) {
  this->Fill({1, 2, 3, 4, 5, 6});
  for (auto it = this->list.GetIterator(); !it.Done();) {
    if (it.Value() % 2 == 0) {
      this->list.RemoveCurrent(it);  // now names the entry after the removed one
    } else {
      it.Next();
    }
  }
  EXPECT_EQ(Values(this->list), (std::vector<int>{1, 3, 5}));
  // The removed 6 was the last entry and so the head. Adding 7 shows that the head moved back to
  // 5, and that the new entry is not linked to a released one.
  this->list.AddEnd(7);
  EXPECT_EQ(Values(this->list), (std::vector<int>{1, 3, 5, 7}));
}

TYPED_TEST(DLListContainerTest, RemoveTakesTheFirstEqualValueOnly) {
  this->Fill({1, 2, 1, 3});
  struct Case {
    int value;
    bool removed;
    std::vector<int> after;
  };
  // The rows run in order on one ring, each starting from what the row before it left, so they
  // cannot be reordered.
  const Case cases[] = {
      {1, true, {2, 1, 3}},
      {9, false, {2, 1, 3}},
      {3, true, {2, 1}},  // the last entry: its predecessor becomes the head
      {2, true, {1}},
      {1, true, {}},
      {1, false, {}},  // empty
  };
  for (const Case& c : cases) {
    EXPECT_EQ(this->list.Remove(c.value), c.removed) << "value " << c.value;
    EXPECT_EQ(Values(this->list), c.after) << "after removing " << c.value;
  }
  EXPECT_EQ(this->list.GetHead(), nullptr);
}

// The head is the last entry, so the start is the one after it; taking the head itself would give
// 7 first.
TYPED_TEST(DLListContainerTest, RemoveStartGivesTheValuesFirstToLast) {
  this->Fill({5, 6, 7});
  EXPECT_EQ(this->list.RemoveStart(), 5);
  EXPECT_EQ(this->list.RemoveStart(), 6);
  EXPECT_EQ(this->list.RemoveStart(), 7);
  EXPECT_TRUE(this->list.IsEmpty());
}

TYPED_TEST(DLListContainerTest, AllocateAtEndHandsOutADefaultValueToFillInPlace) {
  this->Fill({1});
  typename TypeParam::Entry* entry = nullptr;
  // The return value points to the value inside the new entry, and the optional argument receives
  // the entry itself. The later call omits the argument and its value is never filled in, hence
  // the closing 0.
  int* slot = this->list.AllocateAtEnd(&entry);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(*slot, 0);
  EXPECT_EQ(&entry->entry, slot);
  EXPECT_EQ(this->list.GetHead(), entry);
  *slot = 42;
  EXPECT_NE(this->list.AllocateAtEnd(), nullptr);
  EXPECT_EQ(Values(this->list), (std::vector<int>{1, 42, 0}));
}

// Removes every visited value from its ring by value.
template <typename Ring>
struct RingDrainer {
  void Visit(int* value) {
    seen.push_back(*value);
    // The entries before it are gone, so the first equal value is the visited one. It is copied
    // before this call because value points into the entry being released.
    EXPECT_TRUE(ring->Remove(*value));
  }
  Ring* ring;
  std::vector<int> seen;
};

TYPED_TEST(DLListContainerTest, AWalkWhoseMemberRemovesTheVisitedValueSeesEachOnce) {
  this->Fill({1, 2, 3, 4});
  RingDrainer<TypeParam> drainer{&this->list, {}};
  this->list.Walk(&drainer, &RingDrainer<TypeParam>::Visit);
  EXPECT_EQ(drainer.seen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(this->list.IsEmpty());
}

TEST(DLListContainerOwnership, DestroyingARingOfPointersLeavesTheObjectsAlive) {
  int deaths = 0;
  Shared a(&deaths), b(&deaths);
  {
    tzDLListContainer<Shared*> ring;
    ring.AddEnd(&a);
    ring.AddStart(&b);
  }
  EXPECT_EQ(deaths, 0);
}

// Five values outgrow the first four slots. Remove(Tracked(2)) leaves 4, its own temporary being
// gone when live is read; the iterator then starts at value 0, and removing that leaves 3.
TEST(DLListContainerOwnership, ValuesOfRemovedAndDestroyedEntriesAreDestroyed) {
  Tracked::live = 0;
  {
    tzDLListSlotPool<Tracked> ring(4, 4);
    for (int v = 0; v < 5; ++v) ring.AddEnd(Tracked(v));
    EXPECT_TRUE(ring.Remove(Tracked(2)));
    EXPECT_EQ(Tracked::live, 4);
    auto it = ring.GetIterator();
    ring.RemoveCurrent(it);
    EXPECT_EQ(Tracked::live, 3);
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(DLListStaticArray, AReleasedEntryReads0xBBButItsLinkWord) {
  tzDLListStaticArray<u32, 3> ring;
  auto* a = ring.AddEnd(0x11111111u);
  ring.AddEnd(0x22222222u);
  EXPECT_TRUE(ring.Remove(0x11111111u));
  const u8* bytes = reinterpret_cast<const u8*>(a);
  // The check starts past the first pointer-sized word, the link word, which does not keep the
  // fill value.
  for (size_t i = sizeof(void*); i < sizeof(*a); ++i) EXPECT_EQ(bytes[i], 0xBB) << "byte " << i;
  EXPECT_EQ(ring.AddEnd(0x33333333u), a);  // the released entry is used first
}

TEST(DLListStaticArray, MoreThanNEntriesAreRefusedLoudly) {
  tzDLListStaticArray<int, 2> ring;
  ASSERT_NE(ring.AddEnd(1), nullptr);
  ASSERT_NE(ring.AddStart(0), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ring.AddEnd(2), nullptr);
  // Set to a real entry first, so the null found afterwards must have been written by the refused
  // call.
  DLListEntry<int>* entry = ring.GetHead();
  EXPECT_EQ(ring.AllocateAtEnd(&entry), nullptr);
  EXPECT_EQ(entry, nullptr);
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("AddEnd refused"), std::string::npos) << report;
  EXPECT_NE(report.find("AllocateAtEnd refused"), std::string::npos) << report;
  EXPECT_EQ(Values(ring), (std::vector<int>{0, 1}));
}

}  // namespace
