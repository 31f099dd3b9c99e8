// AVL tree maps: the balancing cases by shape, a long random run against
// std::map with the order and balance invariants checked after every step,
// walks that remove what they visit, the height bookkeeping, the comparisons
// and the slot-pool form.
#include "engine/global/src/core/avltree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

typedef tzAVLTree<u32, u32> U32Map;
typedef AVLTreeEntry<u32, u32> U32Entry;

// "2(1,3)": key, then left and right subtrees; "-" for a missing child.
template <typename Entry>
std::string Shape(const AVLTreeNode* node) {
  // A missing child prints as "-", while a leaf prints as its bare key, so a lone left child and a
  // lone right child give different texts: "2(1,-)" against "2(-,1)".
  if (node == nullptr) return "-";
  const Entry* e = Entry::CastUp(node);
  std::string s = std::to_string(e->key);
  if (node->left == nullptr && node->right == nullptr) return s;
  return s + "(" + Shape<Entry>(node->left) + "," + Shape<Entry>(node->right) + ")";
}

// Checks order, balance and the recorded balances below node; returns the
// height and appends the keys in order.
template <typename Entry, typename Compare>
int CheckSubtree(const AVLTreeNode* node, std::vector<u32>* keys, bool* ok) {
  if (node == nullptr) return 0;
  // The order of the three steps matters: left subtree, own key, right subtree. That is what makes
  // the collected keys come out in tree order, which CheckTree then relies on.
  int hl = CheckSubtree<Entry, Compare>(node->left, keys, ok);
  keys->push_back(Entry::CastUp(node)->key);
  int hr = CheckSubtree<Entry, Compare>(node->right, keys, ok);
  // The recorded balance is right height minus left height, so heights of 1 on the left and 2 on
  // the right must be stored as 1. The range test is separate because a node could record a
  // difference of 2 faithfully and still break the balance rule.
  if (hr - hl != node->heavy || hr - hl < -1 || hr - hl > 1) {
    *ok = false;
    ADD_FAILURE() << "balance of " << Entry::CastUp(node)->key << ": heavy " << int(node->heavy) << ", heights "
                  << hl << "/" << hr;
  }
  return 1 + std::max(hl, hr);
}

// All invariants of a map; the keys in order.
template <typename Tree, typename Compare = DefaultKeyCompare<u32>>
std::vector<u32> CheckTree(const Tree& tree) {
  typedef typename Tree::Entry Entry;
  std::vector<u32> keys;
  bool ok = true;
  int height = CheckSubtree<Entry, Compare>(tree.GetRoot() ? &tree.GetRoot()->node : nullptr, &keys, &ok);
  // Comparing neighbours is enough for the whole sequence. The test is >= 0, so a key stored twice
  // counts as broken order too, and the loop stops at the first bad pair.
  for (size_t i = 1; i < keys.size(); ++i) {
    if (Compare()(keys[i - 1], keys[i]) >= 0) {
      ADD_FAILURE() << "order broken at " << keys[i - 1] << ", " << keys[i];
      break;
    }
  }
  // The tree's own height is an upper bound and not an exact figure, since removals do not lower
  // it; hence GE and not EQ. The checks here are of the non-fatal kind because gtest's ASSERT
  // macros need a function that returns void.
  EXPECT_GE(tree.GetHeight(), u32(height)) << "m_Height must bound the height";
  EXPECT_EQ(tree.CountElements(), keys.size());
  return keys;
}

template <typename Tree>
std::vector<u32> IteratorKeys(const Tree& tree) {
  std::vector<u32> keys;
  // The iterator takes the root and the height bound and keeps no reference to the map object
  // itself. Passing GetHeight() therefore also tries iteration with a bound above the real height.
  for (tzAVLTreeIterator<u32, u32> it(tree.GetRoot(), tree.GetHeight()); !it.Done(); it.Next()) {
    keys.push_back(it.Key());
  }
  return keys;
}

// Collects the keys a walk visits, optionally removing them from the map.
template <typename Tree>
struct Visitor {
  void Visit(const u32* key, u32* value) {
    // The key is copied and the value checked before any removal, because Remove ends the life of
    // the entry they belong to.
    keys.push_back(*key);
    // Maps walked with this visitor must be filled with value = key * 10. The product may wrap in
    // 32 bits, which does no harm because the filling code wraps in the same way.
    EXPECT_EQ(*value, *key * 10);
    if (removeIf != nullptr && removeIf(*key)) {
      EXPECT_TRUE(tree->Remove(*key));
    }
  }
  Tree* tree;
  // A plain function pointer, so lambdas without captures can be stored in the case tables. Null
  // means that the walk just collects keys.
  bool (*removeIf)(u32);
  std::vector<u32> keys;
};

// ---- balancing by shape ------------------------------------------------------------------------

TEST(AVLTreeBalance, InsertionsRotateIntoTheExpectedShapes) {
  struct Case {
    std::vector<u32> keys;
    std::vector<u32> heights;  // m_Height after each Add
    std::string shape;
  };
  // Trace of the last case: 5, 2, 8, 1, 4 give 5(2(1,4),8). Adding 3 under 4 makes the left side
  // of 5 two levels taller, and 2 leans right, so 4 is lifted over both and its left child 3
  // passes to 2.
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 2}, "2(1,3)"},           // single rotation
      {{3, 2, 1}, {1, 2, 2}, "2(1,3)"},           // its mirror
      {{3, 1, 2}, {1, 2, 2}, "2(1,3)"},           // double rotation
      {{1, 3, 2}, {1, 2, 2}, "2(1,3)"},           // its mirror
      {{2, 1, 3, 4}, {1, 2, 2, 3}, "2(1,3(-,4))"},
      {{4, 2, 6, 1, 3, 5, 7}, {1, 2, 2, 3, 3, 3, 3}, "4(2(1,3),6(5,7))"},
      {{5, 3, 8, 2, 4, 1}, {1, 2, 2, 3, 3, 3}, "3(2(1,-),5(4,8))"},  // rotation at the root
      {{5, 2, 8, 1, 4, 3}, {1, 2, 2, 3, 3, 3}, "4(2(1,3),5(-,8))"},  // double, x leaning left
  };
  for (const Case& c : cases) {
    U32Map tree;
    std::vector<u32> heights;
    for (u32 k : c.keys) {
      EXPECT_TRUE(tree.Add(k, k * 10));
      heights.push_back(tree.GetHeight());
    }
    // For 1, 2, 3 the heights are 1, 2, 2: the third key first makes a chain of three, but the
    // rotation brings it back to two levels, so the bound must not rise.
    EXPECT_EQ(heights, c.heights) << c.shape;
    EXPECT_EQ(Shape<U32Entry>(tree.GetRoot() ? &tree.GetRoot()->node : nullptr), c.shape);
    // The shape text does not show the recorded balances, so a rotation that links the nodes
    // correctly but stores a wrong balance is caught here.
    CheckTree(tree);
  }
}

TEST(AVLTreeBalance, AddAVLNodeReportsGrowthOnlyWhenTheTreeGrewTaller) {
  U32Map tree;
  AVLTreeNode* root = nullptr;
  AVLTreeNode* existing = nullptr;
  std::vector<u32> results;
  for (u32 k : {1u, 2u, 3u}) {
    u32 value = k;
    // The nodes hang from the local root, and the map's own root and height are not involved. The
    // results read as growth: 0 to 1 level, 1 to 2 levels, then a rotation that keeps 2 levels and
    // so returns 0.
    results.push_back(tree.AddAVLNode(&root, &k, &value, &existing, 8));
    EXPECT_EQ(existing, nullptr);
  }
  EXPECT_EQ(results, (std::vector<u32>{1, 1, 0}));
  EXPECT_EQ(U32Entry::CastUp(root)->key, 2u);
  EXPECT_EQ(root->heavy, 0);
  u32 two = 2, value = 0;
  // A key that is already there also returns 0, just like an insertion absorbed by a rotation. The
  // two are told apart by the existing pointer, which is null after an insertion and names the
  // found node here.
  EXPECT_EQ(tree.AddAVLNode(&root, &two, &value, &existing, 8), 0u);
  EXPECT_EQ(existing, root);
  // These entries belong to `root`, not to the map: give them back by hand.
  while (root != nullptr) {
    // The key is copied to a local first, since it is passed by address while its own node is
    // being unlinked. RemoveAVLNode detaches the node and updates root, but does not free it;
    // DeleteEntry does that, and the loop ends when root becomes null.
    u32 k = U32Entry::CastUp(root)->key;
    tree.DeleteEntry(U32Entry::CastUp(tree.RemoveAVLNode(&root, &k, 8)));
  }
}

TEST(AVLTreeBalance, AnExistingKeyChangesNothingAndNamesItsEntry) {
  U32Map tree;
  for (u32 k : {2u, 1u, 3u}) tree.Add(k, k * 10);
  std::string before = Shape<U32Entry>(&tree.GetRoot()->node);
  U32Entry* existing = nullptr;
  // The third argument receives the entry that blocked the insertion, so a caller can update it
  // without a second search.
  EXPECT_FALSE(tree.Add(3, 99, &existing));
  ASSERT_NE(existing, nullptr);
  EXPECT_EQ(existing->key, 3u);
  EXPECT_EQ(existing->value, 30u);  // not replaced by Add
  EXPECT_EQ(Shape<U32Entry>(&tree.GetRoot()->node), before);
  EXPECT_EQ(tree.GetHeight(), 2u);
  existing->value = 99;  // the caller updates in place
  u32* value = nullptr;
  ASSERT_TRUE(tree.Find(3, &value));
  EXPECT_EQ(*value, 99u);
}

// ---- removal ----------------------------------------------------------------------------------

TEST(AVLTreeRemove, RemovalCasesKeepOrderAndBalance) {
  struct Case {
    std::vector<u32> keys;
    u32 remove;
    std::string shape;
  };
  // Trace of the fourth case: the tree is 4(2(1,3),6(5,7)). The successor of 4 is 5, the left
  // child of 6, so 5 moves to the root and 6 keeps just its right child 7.
  const Case cases[] = {
      {{2, 1, 3}, 2, "3(1,-)"},                         // the root: its successor takes its place
      {{2, 1, 3}, 1, "2(-,3)"},                         // a leaf
      {{2, 1, 3, 4}, 3, "2(1,4)"},                      // one child only
      {{4, 2, 6, 1, 3, 5, 7}, 4, "5(2(1,3),6(-,7))"},  // successor deeper than the right child
      {{3, 2, 4, 1}, 4, "2(1,3)"},                      // single rotation after removal
      {{3, 1, 4, 2}, 4, "2(1,3)"},                      // double rotation after removal
      {{2, 1, 4, 3, 5}, 1, "4(2(-,3),5)"},              // rotation with a balanced child: height kept
  };
  for (const Case& c : cases) {
    U32Map tree;
    for (u32 k : c.keys) tree.Add(k, k * 10);
    EXPECT_TRUE(tree.Remove(c.remove));
    EXPECT_EQ(Shape<U32Entry>(tree.GetRoot() ? &tree.GetRoot()->node : nullptr), c.shape) << "remove " << c.remove;
    // The shape already shows that the key is gone; this also checks that a search ends in a miss
    // on the rebuilt tree.
    EXPECT_FALSE(tree.Find(c.remove));
    CheckTree(tree);
  }
}

TEST(AVLTreeRemove, AnAbsentKeyOrAnEmptyTreeChangesNothing) {
  U32Map tree;
  EXPECT_FALSE(tree.Remove(1));
  AVLTreeNode* empty = nullptr;
  u32 key = 1;
  // The node-level call has the same rule as Remove: an empty root gives null, with no node to
  // hand back.
  EXPECT_EQ(tree.RemoveAVLNode(&empty, &key, 0), nullptr);
  for (u32 k : {5u, 3u, 8u}) tree.Add(k, k * 10);
  std::string before = Shape<U32Entry>(&tree.GetRoot()->node);
  // In the tree 5(3,8) these keys end the search at its four different empty places: 0 left of 3,
  // 4 right of 3, 6 left of 8 and 9 right of 8.
  for (u32 absent : {0u, 4u, 6u, 9u}) EXPECT_FALSE(tree.Remove(absent)) << absent;
  EXPECT_EQ(Shape<U32Entry>(&tree.GetRoot()->node), before);
}

// ---- the height bound -------------------------------------------------------------------------

TEST(AVLTreeHeight, RemovalsKeepTheBoundAndOnlyClearingEntriesResetsIt) {
  U32Map tree;
  // Seven ascending keys are rotated into a full tree of three levels with 3 at the root, so the
  // bound is exact at this point.
  for (u32 k = 0; k < 7; ++k) tree.Add(k, k * 10);
  EXPECT_EQ(tree.GetHeight(), 3u);
  for (u32 k = 0; k < 7; ++k) EXPECT_TRUE(tree.Remove(k));
  EXPECT_TRUE(tree.IsEmpty());
  EXPECT_EQ(tree.GetHeight(), 3u);  // removals never lower it
  tree.Clear();                     // nothing to clear: the bound stays
  EXPECT_EQ(tree.GetHeight(), 3u);
  tree.DestroyTree(&U32Map::DeleteEntry);
  EXPECT_EQ(tree.GetHeight(), 3u);
  // The real height goes from 0 to 1, but the bound counts growth on top of its old value, so it
  // moves from 3 to 4. The Clear that follows has an entry to remove and therefore sets it back to
  // 0.
  tree.Add(1, 10);
  EXPECT_EQ(tree.GetHeight(), 4u);
  tree.Clear();
  EXPECT_EQ(tree.GetRoot(), nullptr);
  EXPECT_EQ(tree.GetHeight(), 0u);
}

TEST(AVLTreeHeight, ABoundFarAboveTheTrueHeightIsHarmless) {
  // Emptying and refilling without a Clear raises the bound each time; the
  // search paths must not grow with it.
  U32Map tree;
  // Each round starts with an empty tree and grows it twice, from 0 to 1 and from 1 to 2 levels,
  // so the bound gains two a round while the tree stays at two levels or fewer.
  for (u32 round = 0; round < 300; ++round) {
    tree.Add(round, round * 10);
    tree.Add(round + 1, (round + 1) * 10);
    EXPECT_TRUE(tree.Remove(round));
    EXPECT_TRUE(tree.Remove(round + 1));
  }
  EXPECT_GT(tree.GetHeight(), AVL_TREE_MAX_HEIGHT);
  // With the bound now above AVL_TREE_MAX_HEIGHT, insertion, iteration and the invariants are
  // tried again on a tree of real size.
  for (u32 k = 0; k < 50; ++k) tree.Add(k, k * 10);
  EXPECT_EQ(IteratorKeys(tree).size(), 50u);
  CheckTree(tree);
}

// ---- against std::map ----------------------------------------------------------------------------

TEST(AVLTreeRandom, AgreesWithStdMapUnderALongRandomRun) {
  // The fixed seed makes a run repeatable with the same standard library, so the step number in a
  // failure message can be reached again.
  std::mt19937 random(20240611u);
  // With just 401 possible keys and 20000 steps, repeated adds, successful removals and hits all
  // come up often.
  std::uniform_int_distribution<u32> keyOf(0, 400);
  std::uniform_int_distribution<int> opOf(0, 9);
  U32Map tree;
  std::map<u32, u32> model;
  for (int step = 0; step < 20000; ++step) {
    u32 key = keyOf(random);
    int op = opOf(random);
    // The operation is drawn from 0 to 9: 0 to 4 add, 5 to 7 remove, 8 and 9 find. Adds outweigh
    // removals, so the tree does not stay near empty.
    if (op < 5) {
      u32 value = u32(random());
      U32Entry* existing = nullptr;
      bool added = tree.Add(key, value, &existing);
      // std::map::emplace leaves the stored value alone when the key exists, which is the rule Add
      // follows too. Replacing it with an assignment would make the model's values drift from the
      // tree's.
      bool expected = model.emplace(key, value).second;
      ASSERT_EQ(added, expected) << "step " << step << " add " << key;
      if (!added) {
        ASSERT_NE(existing, nullptr);
        ASSERT_EQ(existing->value, model[key]);
      }
    } else if (op < 8) {
      ASSERT_EQ(tree.Remove(key), model.erase(key) == 1) << "step " << step << " remove " << key;
    } else {
      u32* value = nullptr;
      auto it = model.find(key);
      ASSERT_EQ(tree.Find(key, &value), it != model.end()) << "step " << step << " find " << key;
      if (it != model.end()) {
        ASSERT_EQ(*value, it->second);
      }
    }
    std::vector<u32> keys = CheckTree(tree);
    ASSERT_EQ(keys.size(), model.size()) << "step " << step;
    // Invariants and size are checked at every step, the exact key lists just at multiples of 97,
    // step 0 included.
    if (step % 97 == 0) {
      std::vector<u32> expected;
      for (auto& kv : model) expected.push_back(kv.first);
      ASSERT_EQ(keys, expected) << "step " << step;
      ASSERT_EQ(IteratorKeys(tree), expected) << "step " << step;
    }
    // The checks inside CheckTree do not end the test by themselves. Leaving here keeps the report
    // to the step that first broke the tree.
    if (HasFailure()) return;
  }
}

// ---- walks and iteration ------------------------------------------------------------------------

TEST(AVLTreeWalk, WalkIteratorAndFindAgreeOnTheOrder) {
  U32Map tree;
  // 0xFFFFFFFF must come last. Read as a signed number it would be -1 and come before 1, so the
  // list also shows that keys are compared unsigned.
  const u32 keys[] = {50, 20, 80, 10, 30, 70, 90, 25, 0xFFFFFFFFu, 1};
  for (u32 k : keys) tree.Add(k, k * 10);
  std::vector<u32> sorted(std::begin(keys), std::end(keys));
  std::sort(sorted.begin(), sorted.end());

  Visitor<U32Map> visitor{&tree, nullptr, {}};
  tree.Walk(&visitor, &Visitor<U32Map>::Visit);
  EXPECT_EQ(visitor.keys, sorted);
  EXPECT_EQ(IteratorKeys(tree), sorted);
  for (u32 k : sorted) EXPECT_TRUE(tree.Find(k)) << k;

  // The iterator is created on the heap and belongs to the caller, who deletes it below. Value()
  // refers to the entry itself, so the 7 written through it is later seen by Find.
  tzAVLTreeIterator<u32, u32>* it = tree.AllocateIterator();
  ASSERT_FALSE(it->Done());
  EXPECT_EQ(it->Key(), 1u);
  it->Value() = 7;
  delete it;
  u32* value = nullptr;
  tree.Find(1, &value);
  EXPECT_EQ(*value, 7u);
}

TEST(AVLTreeWalk, AnEmptyTreeWalksAndIteratesNothing) {
  U32Map tree;
  Visitor<U32Map> visitor{&tree, nullptr, {}};
  tree.Walk(&visitor, &Visitor<U32Map>::Visit);
  EXPECT_TRUE(visitor.keys.empty());
  EXPECT_TRUE(IteratorKeys(tree).empty());
  EXPECT_EQ(tree.CountElements(), 0u);
}

TEST(AVLTreeWalk, TheMemberMayRemoveTheEntryItIsGiven) {
  struct Case {
    const char* name;
    bool (*removeIf)(u32);
    std::vector<u32> left;
  };
  const Case cases[] = {
      {"every entry", [](u32) { return true; }, {}},
      {"odd keys", [](u32 k) { return k % 2 == 1; }, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}},
      {"the low half", [](u32 k) { return k < 10; }, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
  };
  for (const Case& c : cases) {
    U32Map tree;
    // The keys are listed level by level, so the tree starts with five levels and without
    // rotations. Removing the low half during the walk must then rotate it, because 10 cannot keep
    // an empty left side against four levels on its right.
    std::vector<u32> order = {10, 5, 15, 2, 7, 12, 17, 0, 3, 6, 8, 11, 13, 16, 18, 1, 4, 9, 14, 19};
    for (u32 k : order) tree.Add(k, k * 10);
    Visitor<U32Map> visitor{&tree, c.removeIf, {}};
    tree.Walk(&visitor, &Visitor<U32Map>::Visit);
    std::vector<u32> all(20);
    for (u32 i = 0; i < 20; ++i) all[i] = i;
    // Removed keys are expected in the list as well: the removal happens inside the visit, after
    // the key was noted. A walk that lost its place after a rotation would skip or repeat a key.
    EXPECT_EQ(visitor.keys, all) << c.name;  // each entry once, in order
    EXPECT_EQ(CheckTree(tree), c.left) << c.name;
  }
}

// ---- clearing and ownership -----------------------------------------------------------------------

struct Owned {
  explicit Owned(int* deaths) : deaths(deaths) {}
  // Deaths are counted through a pointer to the test's own counter, which must outlive the
  // objects.
  ~Owned() { ++*deaths; }
  int* deaths;
};

TEST(AVLTreeClear, ClearLeavesPointedToValuesAliveAndDeleteValuesDeletesThem) {
  int deaths = 0;
  std::vector<Owned*> objects;
  for (int i = 0; i < 9; ++i) objects.push_back(new Owned(&deaths));
  {
    tzAVLTree<u32, Owned*> tree;
    for (u32 i = 0; i < 9; ++i) tree.Add(i, objects[i]);
    tree.Clear();
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(tree.IsEmpty());
    // 7 and 9 share no factor, so the keys come out as 0, 7, 5, 3, 1, 8, 6, 4, 2, without a
    // repeat. A repeated key would be refused, and its object would be missing from the nine
    // deletions.
    for (u32 i = 0; i < 9; ++i) tree.Add(i * 7 % 9, objects[i]);
    tree.DeleteValues();
    EXPECT_EQ(deaths, 9);
    EXPECT_EQ(tree.GetHeight(), 0u);
  }
}

// Counts live copies, so entries that forget to destroy their key or value show.
struct TrackedValue {
  // Construction and copying both count up, and the destructor counts down, so live equals the
  // number of objects in existence, temporaries included.
  explicit TrackedValue(int v = 0) : value(v) { ++live; }
  TrackedValue(const TrackedValue& o) : value(o.value) { ++live; }
  ~TrackedValue() { --live; }
  static int live;
  int value;
};
int TrackedValue::live = 0;

TEST(AVLTreeClear, TheEntriesCopiesOfValuesAreDestroyed) {
  TrackedValue::live = 0;
  {
    tzAVLTree<u32, TrackedValue> tree;
    // The temporary is gone at the end of the statement, so what remains counted is the copy held
    // by the entry: five entries, five live values.
    for (u32 k = 0; k < 5; ++k) tree.Add(k, TrackedValue(int(k)));
    EXPECT_EQ(TrackedValue::live, 5);
    tree.Remove(2);
    EXPECT_EQ(TrackedValue::live, 4);
  }
  EXPECT_EQ(TrackedValue::live, 0);
}

// ---- comparisons -----------------------------------------------------------------------------------

struct RecordKey {
  // The key offers nothing but == and <, so the default comparison has to form its -1, 0 or 1 from
  // these two. For {1,5} against {2,0} x decides and y is not looked at.
  s32 x, y;
  bool operator==(const RecordKey& o) const { return x == o.x && y == o.y; }
  bool operator<(const RecordKey& o) const { return x != o.x ? x < o.x : y < o.y; }
};

TEST(AVLTreeCompare, DefaultComparisonFollowsTheKeyType) {
  EXPECT_EQ(DefaultKeyCompare<u32>()(1u, 0xFFFFFFFFu), -1);  // unsigned
  EXPECT_EQ(DefaultKeyCompare<u32>()(0xFFFFFFFFu, 1u), 1);
  EXPECT_EQ(DefaultKeyCompare<u32>()(7u, 7u), 0);
  EXPECT_EQ(DefaultKeyCompare<int>()(-1, 1), -1);  // signed
  // As a signed 16-bit number 0x8000 would be negative and the result -1; the expected 1 shows
  // that the key type's own signedness is used.
  EXPECT_EQ(DefaultKeyCompare<u16>()(u16(0x8000), u16(1)), 1);
  EXPECT_EQ(DefaultKeyCompare<RecordKey>()({1, 5}, {2, 0}), -1);
  EXPECT_EQ(DefaultKeyCompare<RecordKey>()({1, 5}, {1, 4}), 1);
  EXPECT_EQ(DefaultKeyCompare<RecordKey>()({1, 5}, {1, 5}), 0);

  tzAVLTree<int, int> signedMap;
  for (int k : {3, -7, 0, -1, 12}) signedMap.Add(k, k);
  std::vector<int> order;
  for (tzAVLTreeIterator<int, int> it(signedMap.GetRoot(), signedMap.GetHeight()); !it.Done(); it.Next()) {
    order.push_back(it.Key());
  }
  EXPECT_EQ(order, (std::vector<int>{-7, -1, 0, 3, 12}));
}

// Test stand-ins for the graphics layer's model packet: just the fields that
// the texture ordering reads.
struct TestBundle {
  u32 program;
  u32 texture[6];
  u8 texconfig;
};
struct TestPacket {
  u32 userData;
  TestBundle state;
};

TEST(AVLTreeCompare, TextureOrderDecidesByProgramConfigTextureUserDataThenAddress) {
  TestPacket p[2] = {};
  struct Case {
    const char* name;
    void (*setup)(TestPacket& a, TestPacket& b);
    int expected;  // a (p[0]) against b (p[1])
  };
  // Where a case sets a later field too, that field points the other way, so a wrong priority
  // flips the sign. In the case with other textures, reading texture[1] would give 1; the expected
  // -1 comes from the address, as p[0] lies before p[1].
  const Case cases[] = {
      {"program first", [](TestPacket& a, TestPacket& b) { a.state.program = 2; b.state.program = 1; a.state.texconfig = 0; b.state.texconfig = 9; }, 1},
      {"program unsigned", [](TestPacket& a, TestPacket& b) { a.state.program = 1; b.state.program = 0xFFFFFFFFu; }, -1},
      {"then config", [](TestPacket& a, TestPacket& b) { a.state.texconfig = 3; b.state.texconfig = 1; a.state.texture[0] = 0; b.state.texture[0] = 9; }, 1},
      {"then first texture", [](TestPacket& a, TestPacket& b) { a.state.texture[0] = 1; b.state.texture[0] = 2; a.userData = 9; }, -1},
      {"other textures ignored", [](TestPacket& a, TestPacket& b) { a.state.texture[1] = 9; b.state.texture[1] = 1; }, -1},
      {"then user data", [](TestPacket& a, TestPacket& b) { a.userData = 5; b.userData = 4; }, 1},
      {"then the address", [](TestPacket&, TestPacket&) {}, -1},
  };
  TextureTreeCompare<TestPacket> compare;
  for (const Case& c : cases) {
    p[0] = TestPacket{};
    p[1] = TestPacket{};
    c.setup(p[0], p[1]);
    EXPECT_EQ(compare(&p[0], &p[1]), c.expected) << c.name;
    // Swapping the arguments must flip the sign. A comparison that is not antisymmetric would send
    // a search down a different path from the one the insertion took.
    EXPECT_EQ(compare(&p[1], &p[0]), -c.expected) << c.name;
  }
  EXPECT_EQ(compare(&p[0], &p[0]), 0);
}

TEST(AVLTreeCompare, DepthOrderPutsTheLargestKeyFirstAndKeepsEqualKeysByAddress) {
  TestPacket packets[3] = {};
  typedef DepthPacketPair<TestPacket> Pair;
  tzAVLTreeSlotPool<Pair, u32, DepthTreeCompare<TestPacket>> tree(16, 16);
  // The values number the insertions, so the order of values read back later tells which pair
  // ended up where.
  tree.Add(Pair{5, &packets[2]}, 1);
  tree.Add(Pair{9, &packets[0]}, 2);
  tree.Add(Pair{5, &packets[0]}, 3);
  tree.Add(Pair{0xFFFFFFF0u, &packets[1]}, 4);
  EXPECT_FALSE(tree.Add(Pair{5, &packets[0]}, 5));  // both fields equal: the same entry

  std::vector<u32> values;
  for (tzAVLTreeIterator<Pair, u32> it(tree.GetRoot(), tree.GetHeight()); !it.Done(); it.Next()) {
    values.push_back(it.Value());
  }
  // Keys run downwards: 0xFFFFFFF0, 9, 5, 5. The two fives go by ascending packet address, so
  // value 3 with packets[0] comes before value 1 with packets[2]. Compared as signed, the first
  // key would be negative and come last.
  EXPECT_EQ(values, (std::vector<u32>{4, 2, 3, 1}));
  EXPECT_EQ(tree.CountElements(), 4u);
  EXPECT_TRUE(tree.Find(Pair{5, &packets[2]}));
  EXPECT_FALSE(tree.Find(Pair{5, &packets[1]}));
}

// ---- the slot-pool form -------------------------------------------------------------------------------

// Opens the entry pool for inspection.
struct PoolMap : tzAVLTreeSlotPool<u32, u32> {
  PoolMap(u32 initial, u32 growth) : tzAVLTreeSlotPool<u32, u32>(initial, growth) {}
  BasicSlotPool<Entry>& Pool() { return m_Allocator; }
};

TEST(AVLTreeSlotPool, EmptyingAndRefillingAGrownPoolAllocatesNothing) {
  PoolMap tree(16, 16);
  // Forty entries need the initial 16 slots and two growths of 16, which makes 3 blocks and 48
  // slots with 8 still free.
  for (u32 k = 0; k < 40; ++k) tree.Add(k, k * 10);
  EXPECT_EQ(tree.Pool().CountBlocks(), 3u);
  tree.Clear();
  EXPECT_EQ(tree.Pool().CountFreeSlots(), 48u);
  // The refill uses other keys but the same number of entries, so the 48 free slots must be
  // enough. A block count above 3 would mean that Clear had lost slots.
  for (u32 k = 0; k < 40; ++k) tree.Add(k * 3, k);
  EXPECT_EQ(tree.Pool().CountBlocks(), 3u);
  for (u32 k = 0; k < 40; ++k) EXPECT_TRUE(tree.Remove(k * 3));
  EXPECT_EQ(tree.Pool().CountFreeSlots(), 48u);
}

TEST(AVLTreeSlotPool, AFullNonGrowingPoolRefusesAddLoudlyAndKeepsTheTree) {
  PoolMap tree(4, 0);
  for (u32 k = 0; k < 4; ++k) EXPECT_TRUE(tree.Add(k, k * 10));
  testing::internal::CaptureStderr();
  // The pointer starts out non-null on purpose: finding it null afterwards proves that Add itself
  // reset it. That null is also how a caller tells a full pool from a duplicate key, as both
  // return false.
  U32Entry* existing = tree.GetRoot();
  EXPECT_FALSE(tree.Add(9, 90, &existing));
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("Add refused"), std::string::npos) << report;
  EXPECT_EQ(existing, nullptr);
  EXPECT_FALSE(tree.Find(9));
  EXPECT_EQ(CheckTree(tree), (std::vector<u32>{0, 1, 2, 3}));
  // One removal gives back one slot, and the key refused before now fits, so the refusal left no
  // lasting mark on the pool.
  EXPECT_TRUE(tree.Remove(0));
  EXPECT_TRUE(tree.Add(9, 90));
}

}  // namespace
