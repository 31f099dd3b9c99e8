// Rings and lists: the link conventions, the edge cases callers rely on, and
// walks that free what they visit.  Doubly linked ring cases run over plain
// pointer links and over 32-bit self-relative links alike.
#include "engine/global/src/core/rings.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/global/src/core/relptr.h"

namespace {

// ---- element types -----------------------------------------------------------------

struct PtrNode {
  int id = 0;
  PtrNode* next = nullptr;
  PtrNode* prev = nullptr;
};

// Links after other data, as in the heap's free-block record.
struct RelNode {
  int id = 0;
  // The link stores a distance from its own address, so copying a linked node's bytes elsewhere
  // would make the copy's links name other addresses.
  tzRelPtr<RelNode> next;
  tzRelPtr<RelNode> prev;
};

// Counts destructions, for the deleting operations.
struct Counted {
  explicit Counted(int* deaths) : deaths(deaths) {}
  // Adds one to the caller's counter, which has to outlive every element built with it.
  virtual ~Counted() { ++*deaths; }
  int* deaths;
  Counted* next = nullptr;
  Counted* prev = nullptr;
};

// Ids first to last; checks every prev link against the next links too.
template <typename T>
std::vector<int> Ids(T* head) {
  // The head is the last element, so the walk starts at head->next and finishes with the head
  // itself. It needs a closed ring: next links that never come back to the head would keep it
  // looping.
  std::vector<int> ids;
  if (head == nullptr) return ids;
  T* e = head->next;
  for (;;) {
    // Both links are read into plain pointers first, so the same comparison works for pointer
    // links and for self-relative ones.
    T* next = e->next;
    T* back = next->prev;
    EXPECT_EQ(back, e) << "prev link of element " << next->id;
    ids.push_back(e->id);
    // Tested after the id is stored, so that the head is included. In a ring of one, head->next is
    // the head and the loop ends with a single id.
    if (e == head) break;
    e = next;
  }
  return ids;
}

template <typename T>
class DLRingTest : public ::testing::Test {
protected:
  void SetUp() override {
    // An id equals the node's index, so the lists returned by Ids can be read as indices into
    // nodes.
    for (int i = 0; i < kCount; ++i) nodes[i].id = i;
  }
  // A ring of the given nodes, in that order.
  T* Ring(std::initializer_list<int> order) {
    // Each node goes in at the end, so the returned head is the last one named: {0, 1, 2} gives
    // node 2. Nodes are not reset first, and tests rebuild rings from nodes that still carry old
    // links.
    T* head = nullptr;
    for (int i : order) tzDLRingAddEnd(&head, &nodes[i]);
    return head;
  }
  static constexpr int kCount = 8;
  T nodes[kCount];
};

using NodeTypes = ::testing::Types<PtrNode, RelNode>;
// Each typed test runs once with PtrNode and once with RelNode. The fixture is a dependent base
// there, which is why its members are reached through this->.
TYPED_TEST_SUITE(DLRingTest, NodeTypes);

// ---- doubly linked rings -------------------------------------------------------------

TYPED_TEST(DLRingTest, AddStartAndAddEndKeepTheHeadAtTheLast) {
  TypeParam* head = nullptr;
  tzDLRingAddStart(&head, &this->nodes[1]);
  EXPECT_EQ(head, &this->nodes[1]);
  // A ring of one is closed on itself: both links name the element, and neither is null.
  TypeParam* self = this->nodes[1].next;
  EXPECT_EQ(self, &this->nodes[1]);
  self = this->nodes[1].prev;
  EXPECT_EQ(self, &this->nodes[1]);

  tzDLRingAddStart(&head, &this->nodes[0]);   // new first, head unchanged
  EXPECT_EQ(head, &this->nodes[1]);
  tzDLRingAddEnd(&head, &this->nodes[2]);     // new last
  EXPECT_EQ(head, &this->nodes[2]);
  EXPECT_EQ(Ids(head), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(tzDLRingGetStart(head), &this->nodes[0]);
  EXPECT_EQ(tzDLRingGetEnd(head), &this->nodes[2]);
  EXPECT_TRUE(tzDLRingIsStart(head, &this->nodes[0]));
  EXPECT_FALSE(tzDLRingIsStart(head, &this->nodes[1]));
  EXPECT_TRUE(tzDLRingIsEnd(head, &this->nodes[2]));
  EXPECT_FALSE(tzDLRingIsEnd(head, &this->nodes[0]));
  EXPECT_EQ(tzDLRingCountElements(head), 3);
}

TYPED_TEST(DLRingTest, EmptyRingQueries) {
  TypeParam* head = nullptr;
  EXPECT_EQ(tzDLRingGetStart(head), nullptr);
  EXPECT_EQ(tzDLRingGetEnd(head), nullptr);
  // With a null head any element counts as the end but none as the start, so the two queries are
  // not mirror images on an empty ring.
  EXPECT_TRUE(tzDLRingIsEnd(head, &this->nodes[3]));
  EXPECT_FALSE(tzDLRingIsStart(head, &this->nodes[3]));
  EXPECT_EQ(tzDLRingCountElements(head), 0);
  EXPECT_FALSE(tzDLRingValidateContainsElement(head, &this->nodes[3]));
}

TYPED_TEST(DLRingTest, RemovingTheOnlyElementEmptiesTheRing) {
  TypeParam* head = this->Ring({4});
  tzDLRingRemove(&head, &this->nodes[4]);
  EXPECT_EQ(head, nullptr);
  // The sole element still points to itself after removal, so non-null links do not show that an
  // element is in a ring.
  TypeParam* next = this->nodes[4].next;
  TypeParam* prev = this->nodes[4].prev;
  EXPECT_EQ(next, &this->nodes[4]);
  EXPECT_EQ(prev, &this->nodes[4]);
}

TYPED_TEST(DLRingTest, RemoveKeepsOrderAndMovesTheHeadToThePredecessor) {
  struct Case {
    int removed;
    std::vector<int> left;
    int newHead;
  };
  // Each case gives the removed index, the remaining order and the expected head. The head moves
  // only when it is the element removed: taking 3 out of 0 1 2 3 makes 2 the head, while taking 0
  // or 2 leaves it at 3.
  const Case cases[] = {
      {3, {0, 1, 2}, 2},   // the last: its predecessor becomes the head
      {0, {1, 2, 3}, 3},   // the first
      {2, {0, 1, 3}, 3},   // a middle one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    TypeParam* head = this->Ring({0, 1, 2, 3});
    TypeParam* oldNext = this->nodes[c.removed].next;
    tzDLRingRemove(&head, &this->nodes[c.removed]);
    EXPECT_EQ(Ids(head), c.left);
    EXPECT_EQ(head, &this->nodes[c.newHead]);
    TypeParam* keptNext = this->nodes[c.removed].next;
    EXPECT_EQ(keptNext, oldNext);   // the removed element keeps its links
  }
}

TYPED_TEST(DLRingTest, RemoveStartAndRemoveEnd) {
  TypeParam* head = this->Ring({0, 1, 2});
  // Taking the start, 0, leaves the head at 2. Taking the end then returns 2 and moves the head
  // back to 1, and the next removal leaves null.
  EXPECT_EQ(tzDLRingRemoveStart(&head), &this->nodes[0]);
  EXPECT_EQ(tzDLRingRemoveEnd(&head), &this->nodes[2]);
  EXPECT_EQ(Ids(head), (std::vector<int>{1}));
  EXPECT_EQ(tzDLRingRemoveEnd(&head), &this->nodes[1]);
  EXPECT_EQ(head, nullptr);
}

TYPED_TEST(DLRingTest, InsertAfterPosition) {
  TypeParam* head = this->Ring({0, 1, 2});
  // The second argument is the position and the third the new element, which goes right after it.
  // Node 0 is not the last, so the head stays at 2.
  tzDLRingInsert(&head, &this->nodes[0], &this->nodes[5]);
  EXPECT_EQ(Ids(head), (std::vector<int>{0, 5, 1, 2}));
  EXPECT_EQ(head, &this->nodes[2]);
  tzDLRingInsert(&head, &this->nodes[2], &this->nodes[6]);   // after the last
  EXPECT_EQ(Ids(head), (std::vector<int>{0, 5, 1, 2, 6}));
  EXPECT_EQ(head, &this->nodes[6]);
}

TYPED_TEST(DLRingTest, AppendRing) {
  TypeParam* a = this->Ring({0, 1});
  TypeParam* b = this->Ring({4, 5, 6});
  tzDLRingAppendRing(&a, b);
  EXPECT_EQ(Ids(a), (std::vector<int>{0, 1, 4, 5, 6}));
  EXPECT_EQ(a, &this->nodes[6]);
  // Both pointers now name one ring, so removing node 6 through a alone would leave b naming an
  // element that is no longer in it.
  EXPECT_EQ(b, &this->nodes[6]);   // untouched, names an element of the joined ring

  // The remaining checks use nodes 2, 3 and 7, which are not in the joined ring, so relinking them
  // cannot disturb it.
  TypeParam* c = this->Ring({2});
  TypeParam* empty = nullptr;
  tzDLRingAppendRing(&c, empty);   // appending an empty ring: nothing
  EXPECT_EQ(Ids(c), (std::vector<int>{2}));
  EXPECT_EQ(c, &this->nodes[2]);

  TypeParam* d = nullptr;
  TypeParam* e = this->Ring({3, 7});
  tzDLRingAppendRing(&d, e);   // to an empty ring: the other's head
  EXPECT_EQ(d, e);
  EXPECT_EQ(Ids(d), (std::vector<int>{3, 7}));
}

TYPED_TEST(DLRingTest, RemoveSafelyOnlyRemovesMembers) {
  TypeParam* head = this->Ring({0, 1, 2});
  EXPECT_FALSE(tzDLRingRemoveSafely(&head, &this->nodes[5]));
  EXPECT_EQ(Ids(head), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(head, &this->nodes[2]);
  EXPECT_TRUE(tzDLRingValidateContainsElement(head, &this->nodes[2]));
  EXPECT_TRUE(tzDLRingRemoveSafely(&head, &this->nodes[2]));
  EXPECT_EQ(Ids(head), (std::vector<int>{0, 1}));
  // Node 2 was just removed and keeps its old links, so the refusal has to come from the ring's
  // contents and not from the element's own links.
  EXPECT_FALSE(tzDLRingRemoveSafely(&head, &this->nodes[2]));
}

// Removes and frees every element it is given.
template <typename T>
struct Remover {
  void Visit(T* e) {
    // The id is read and the element unlinked before the delete, because both steps need a live
    // element.
    visited.push_back(e->id);
    tzDLRingRemove(head, e);
    delete e;
  }
  // Points at the caller's head variable, so the caller sees it become null when the last element
  // goes.
  T** head;
  std::vector<int> visited;
};

TYPED_TEST(DLRingTest, WalkMayRemoveAndFreeEveryElement) {
  TypeParam* head = nullptr;
  for (int i = 0; i < 5; ++i) {
    TypeParam* e = new TypeParam;
    e->id = i;
    tzDLRingAddEnd(&head, e);
  }
  Remover<TypeParam> remover{&head, {}};
  // The callback frees the element it gets, so the walk must have its successor, and know whether
  // it was the last, before each call. The head stays at element 4 through the first four visits
  // and becomes null on the fifth.
  tzWalkDLRing(head, &remover, &Remover<TypeParam>::Visit);
  EXPECT_EQ(remover.visited, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(head, nullptr);
}

TEST(DLRingDelete, DeletesEveryElementAndEmptiesTheRing) {
  int deaths = 0;
  Counted* head = nullptr;
  // Nothing else keeps these pointers, so deleting the ring is what frees the elements.
  for (int i = 0; i < 4; ++i) tzDLRingAddEnd(&head, new Counted(&deaths));
  tzDeleteDLRing(&head);
  EXPECT_EQ(deaths, 4);
  EXPECT_EQ(head, nullptr);
  tzDeleteDLRing(&head);   // empty: nothing
  EXPECT_EQ(deaths, 4);
}

// ---- singly linked rings -------------------------------------------------------------

struct SNode {
  int id = 0;
  SNode* next = nullptr;
};

struct Collector {
  void Visit(SNode* e) { ids.push_back(e->id); }
  std::vector<int> ids;
};

TEST(Ring, AddCountAndWalk) {
  SNode n[4];
  for (int i = 0; i < 4; ++i) n[i].id = i;
  SNode* head = nullptr;
  EXPECT_EQ(tzRingCountElements(head), 0);
  EXPECT_EQ(tzRingGetStart(head), nullptr);
  EXPECT_TRUE(tzRingIsEnd(head, &n[0]));

  tzRingAddEnd(&head, &n[1]);
  EXPECT_EQ(tzRingCountElements(head), 1);
  EXPECT_EQ(n[1].next, &n[1]);
  // Adding at the start leaves the head at n[1]; the two end additions that follow move it to n[2]
  // and then n[3].
  tzRingAddStart(&head, &n[0]);
  tzRingAddEnd(&head, &n[2]);
  tzRingAddEnd(&head, &n[3]);
  EXPECT_EQ(head, &n[3]);
  EXPECT_EQ(tzRingGetStart(head), &n[0]);
  EXPECT_TRUE(tzRingIsEnd(head, &n[3]));
  EXPECT_FALSE(tzRingIsEnd(head, &n[2]));
  EXPECT_EQ(tzRingCountElements(head), 4);

  Collector c;
  tzWalkRing(head, &c, &Collector::Visit);
  EXPECT_EQ(c.ids, (std::vector<int>{0, 1, 2, 3}));
  Collector none;
  // The cast supplies the element type, which the template could not deduce from a bare nullptr.
  tzWalkRing(static_cast<SNode*>(nullptr), &none, &Collector::Visit);
  EXPECT_TRUE(none.ids.empty());
}

TEST(Ring, DeleteRing) {
  int deaths = 0;
  Counted* head = nullptr;
  for (int i = 0; i < 3; ++i) tzRingAddEnd(&head, new Counted(&deaths));
  tzDeleteRing(&head);
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(head, nullptr);
}

// ---- lists ---------------------------------------------------------------------------

std::vector<int> ListIds(SNode* first) {
  std::vector<int> ids;
  // A list ends at a null next, unlike a ring, so the last node's link has to be null for this
  // loop to stop.
  for (SNode* e = first; e != nullptr; e = e->next) ids.push_back(e->id);
  return ids;
}

class ListTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (int i = 0; i < 6; ++i) n[i].id = i;
  }
  // A list of nodes 0..count-1 with first and tail set.
  void Build(int count) {
    // Starts a new list without clearing the nodes. A node may still hold a link from an earlier
    // list, so adding at the end has to null it: otherwise Build(1) after Build(3) would still
    // reach n[1].
    first = nullptr;
    tail = nullptr;
    for (int i = 0; i < count; ++i) tzListAddEnd(&first, &tail, &n[i]);
  }
  SNode n[6];
  SNode* first = nullptr;
  SNode* tail = nullptr;
};

TEST_F(ListTest, AddStartAndAddEnd) {
  // The tail is the optional last argument here, while tzListAddEnd takes it second, before the
  // element.
  tzListAddStart(&first, &n[1], &tail);   // empty list with a tail: tail set
  EXPECT_EQ(tail, &n[1]);
  tzListAddStart(&first, &n[0], &tail);
  EXPECT_EQ(tail, &n[1]);
  tzListAddEnd(&first, &tail, &n[2]);
  EXPECT_EQ(tail, &n[2]);
  EXPECT_EQ(n[2].next, nullptr);
  EXPECT_EQ(ListIds(first), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(tzListCountElements(first), 3);

  SNode* other = nullptr;
  tzListAddStart(&other, &n[4]);   // no tail
  EXPECT_EQ(ListIds(other), (std::vector<int>{4}));
}

TEST_F(ListTest, RemoveStart) {
  EXPECT_EQ(tzListRemoveStart(&first, &tail), nullptr);   // empty
  Build(2);
  EXPECT_EQ(tzListRemoveStart(&first, &tail), &n[0]);
  EXPECT_EQ(n[0].next, &n[1]);   // keeps its link
  EXPECT_EQ(tail, &n[1]);
  EXPECT_EQ(tzListRemoveStart(&first, &tail), &n[1]);   // the last remaining
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(tail, nullptr);
}

TEST_F(ListTest, RemoveElement) {
  struct Case {
    const char* what;
    int count;
    int removed;
    int predecessor;   // -1: null
    std::vector<int> left;
    int tailAfter;     // -1: null
  };
  const Case cases[] = {
      {"first", 3, 0, -1, {1, 2}, 2},
      {"middle", 3, 1, 0, {0, 2}, 2},
      {"last", 3, 2, 1, {0, 1}, 1},
      {"only", 1, 0, -1, {}, -1},
      {"absent", 3, 5, -1, {0, 1, 2}, 2},
      {"from an empty list", 0, 0, -1, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(c.count);
    // A null result is ambiguous: it comes back when the first element was removed, when the
    // element was absent and when the list was empty. Callers cannot use it to tell whether
    // anything was removed.
    SNode* pred = tzListRemoveElement(&first, &n[c.removed], &tail);
    EXPECT_EQ(pred, c.predecessor < 0 ? nullptr : &n[c.predecessor]);
    EXPECT_EQ(ListIds(first), c.left);
    EXPECT_EQ(tail, c.tailAfter < 0 ? nullptr : &n[c.tailAfter]);
  }
  // A null pointer to the list head is accepted too, and gives null.
  EXPECT_EQ(tzListRemoveElement(static_cast<SNode**>(nullptr), &n[0]), nullptr);
}

TEST_F(ListTest, WalkMayFreeTheElement) {
  struct Freer {
    void Visit(SNode* e) {
      // The id is copied before the delete. The element is not unlinked, so the walk has to read
      // its next link before making the call.
      ids.push_back(e->id);
      delete e;
    }
    std::vector<int> ids;
  };
  SNode* list = nullptr;
  SNode* end = nullptr;
  for (int i = 0; i < 3; ++i) {
    SNode* e = new SNode;
    e->id = i;
    tzListAddEnd(&list, &end, e);
  }
  Freer f;
  tzWalkList(list, &f, &Freer::Visit);
  EXPECT_EQ(f.ids, (std::vector<int>{0, 1, 2}));
}

struct CountedItem {
  explicit CountedItem(int* deaths) : deaths(deaths) {}
  ~CountedItem() { ++*deaths; }
  int* deaths;
  CountedItem* next = nullptr;
};

TEST(List, DeleteListAndTzList) {
  int deaths = 0;
  CountedItem* first = nullptr;
  // Built without a tail, so the elements end up in reverse order of creation; only the number of
  // deletions matters here.
  for (int i = 0; i < 3; ++i) tzListAddStart(&first, new CountedItem(&deaths));
  tzDeleteList(&first);
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(first, nullptr);

  tzList<CountedItem> list;
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.RemoveStart(), nullptr);
  EXPECT_EQ(list.m_pStart, nullptr);
  EXPECT_EQ(list.m_pEnd, nullptr);

  for (int i = 0; i < 2; ++i) tzListAddEnd(&list.m_pStart, &list.m_pEnd, new CountedItem(&deaths));
  // The removed element is handed over to the caller, which deletes it below.
  CountedItem* popped = list.RemoveStart();
  EXPECT_EQ(list.GetStart(), list.m_pEnd);   // one left
  EXPECT_NE(list.m_pEnd, nullptr);
  delete popped;
  popped = list.RemoveStart();
  EXPECT_EQ(list.m_pEnd, nullptr);   // emptied: the end is cleared too
  delete popped;
  // Three from the first list and the two popped ones make five; DeleteAll then adds three more
  // for eight.
  EXPECT_EQ(deaths, 5);

  for (int i = 0; i < 3; ++i) tzListAddEnd(&list.m_pStart, &list.m_pEnd, new CountedItem(&deaths));
  list.DeleteAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.m_pEnd, nullptr);
  EXPECT_EQ(deaths, 8);
}

// ---- WalkHelper ----------------------------------------------------------------------

struct IntEntry {
  IntEntry* next = nullptr;
  int entry = 0;
};

struct Summer {
  // Receives the address of the value inside the entry, not the entry, so it needs to know nothing
  // about the links.
  void Add(int* value) {
    sum += *value;
    ++calls;
  }
  int sum = 0;
  int calls = 0;
};

TEST(WalkHelper, HandsTheStoredValuesToTheCallback) {
  IntEntry e[3];
  IntEntry* first = nullptr;
  IntEntry* tail = nullptr;
  for (int i = 0; i < 3; ++i) {
    e[i].entry = 10 * (i + 1);
    tzListAddEnd(&first, &tail, &e[i]);
  }
  Summer summer;
  // Pairs the target object with its member function, so the walk can be given the helper as its
  // callback object.
  WalkHelper<Summer, int> helper{&summer, &Summer::Add};
  // Callback is instantiated for the entry type and forwards each stored value to Add: 10, 20 and
  // 30 sum to 60 over three calls.
  tzWalkList(first, &helper, &WalkHelper<Summer, int>::Callback<IntEntry>);
  EXPECT_EQ(summer.sum, 60);
  EXPECT_EQ(summer.calls, 3);
}

}  // namespace
