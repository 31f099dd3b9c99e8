// AVL tree maps: height-balanced binary search trees keyed mostly by 32-bit
// name hashes, and the two packet orderings of the render lists.
//
// AVLTreeUntemplated holds the one untyped insertion and removal with all the
// balancing and reaches keys only through its virtual operations; AVLTreeBase
// is the typed layer (lookup, walks, iteration, clearing).  tzAVLTree takes
// its entries from the heap, tzAVLTreeSlotPool from a slot pool.
//
// Comparisons answer -1 (the first operand orders before the second: go
// left), 0 (equal) or 1 (after: go right).  Keys are unique.
#pragma once

#include <new>
#include <type_traits>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/newadapter.h"
#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/types.h"

// ---- constants ------------------------------------------------------------------------

// The longest search path a tree can have: an AVL tree of height h holds more
// than 1.6^h nodes, so 96 levels outlast any memory.  Insertion and removal keep
// their paths in arrays of this size on the stack.  (m_Height only bounds the
// height from above and creeps upward as a map is emptied and refilled without
// a Clear, so it cannot size them.)
constexpr u32 AVL_TREE_MAX_HEIGHT = 96;

// ---- records ----------------------------------------------------------------------------

struct AVLTreeNode {
  AVLTreeNode* left;
  AVLTreeNode* right;
  s8 heavy;  // -1: left subtree one level taller, 0: equal, +1: right taller
};

// Every node is the first member of its entry: a node pointer and its entry
// pointer are the same address.
template <typename K, typename V>
struct AVLTreeEntry {
  AVLTreeEntry(const K& k, const V& v) : node{nullptr, nullptr, 0}, key(k), value(v) {}

  static AVLTreeEntry* CastUp(AVLTreeNode* n) { return reinterpret_cast<AVLTreeEntry*>(n); }
  static const AVLTreeEntry* CastUp(const AVLTreeNode* n) { return reinterpret_cast<const AVLTreeEntry*>(n); }

  AVLTreeNode node;
  K key;
  V value;
};

// ---- comparisons --------------------------------------------------------------------------

// By K's own equality and less-than: unsigned keys compare unsigned, int keys
// signed, record keys field by field as their operators say.
template <typename K>
struct DefaultKeyCompare {
  int operator()(const K& a, const K& b) const {
    if (a == b) return 0;
    return a < b ? -1 : 1;
  }
};

// A packet of a frame and its depth sort key.  Packet is the graphics layer's
// model packet; only its address is used here.
template <typename Packet>
struct DepthPacketPair {
  u32 sortKey;
  const Packet* packet;
};

// Larger sort keys first (back to front); equal keys by packet address, lower
// first; equal only when both fields are.
template <typename Packet>
struct DepthTreeCompare {
  int operator()(const DepthPacketPair<Packet>& a, const DepthPacketPair<Packet>& b) const {
    if (a.sortKey != b.sortKey) return a.sortKey > b.sortKey ? -1 : 1;
    uintptr_t pa = reinterpret_cast<uintptr_t>(a.packet);
    uintptr_t pb = reinterpret_cast<uintptr_t>(b.packet);
    if (pa != pb) return pa < pb ? -1 : 1;
    return 0;
  }
};

// Packets that share their shading program, texture configuration and first
// texture end up next to each other, so drawing them in order changes the
// least state.  Compares, each unsigned and the first difference deciding:
// state.program, state.texconfig, state.texture[0], the userData word, and
// last the packet's address (equal only for the same packet).
template <typename Packet>
struct TextureTreeCompare {
  int operator()(const Packet* a, const Packet* b) const {
    if (int c = Order(u32(a->state.program), u32(b->state.program))) return c;
    if (int c = Order(u32(a->state.texconfig), u32(b->state.texconfig))) return c;
    if (int c = Order(u32(a->state.texture[0]), u32(b->state.texture[0]))) return c;
    if (int c = Order(Word(a->userData), Word(b->userData))) return c;
    return Order(reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b));
  }

private:
  // The user data may be a handle word or, on this host, a pointer.
  template <typename W>
  static uintptr_t Word(W w) {
    if constexpr (std::is_pointer_v<W>) {
      return reinterpret_cast<uintptr_t>(w);
    } else {
      return uintptr_t(w);
    }
  }
  template <typename U>
  static int Order(U a, U b) {
    if (a == b) return 0;
    return a < b ? -1 : 1;
  }
};

// ---- the untyped core -----------------------------------------------------------------------

class AVLTreeUntemplated {
public:
  // Compares the keys of two entries.
  virtual int CompareNodes(const AVLTreeNode* a, const AVLTreeNode* b) const = 0;
  // Compares the key at `key` with the key of the node's entry.
  virtual int CompareKey(const void* key, const AVLTreeNode* node) const = 0;
  // A new entry holding copies of the key and value, children null, balance 0;
  // null when the allocator has none left.
  virtual AVLTreeNode* AllocateEntry(const void* key, const void* value) = 0;

  // Inserts the key with its value below *root.  Returns 1 when the tree grew
  // one level taller, 0 otherwise; a key already present changes nothing and
  // its entry goes through `existing` (null when the key was new).  `height`
  // is the caller's bound on the tree's height.
  u32 AddAVLNode(AVLTreeNode** root, const void* key, const void* value, AVLTreeNode** existing, u32 height);
  // Takes the entry with the key out of the tree below *root and returns it
  // (not freed); null when the key is absent.
  AVLTreeNode* RemoveAVLNode(AVLTreeNode** root, const void* key, u32 height);

  // The entry after `node` in key order in the tree below root, or null.  Reads
  // only links and compares through CompareNodes; `node` must be in the tree.
  const AVLTreeNode* InorderSuccessor(const AVLTreeNode* root, const AVLTreeNode* node) const;

protected:
  ~AVLTreeUntemplated() = default;

  // AddAVLNode that also tells whether a new entry was stored (false for a
  // key already present and for an allocator that had no entry left).
  u32 InsertNode(AVLTreeNode** root, const void* key, const void* value, AVLTreeNode** existing, u32 height,
                 bool* stored);
};

// ---- iteration ----------------------------------------------------------------------------------

// Visits the entries in ascending key order.  Entries must not be added or
// removed while it is in use; the values they point to may be destroyed.
template <typename K, typename V>
class tzAVLTreeIterator {
public:
  typedef AVLTreeEntry<K, V> Entry;

  // Starts at the lowest key of the tree below root; height bounds the tree's.
  tzAVLTreeIterator(Entry* root, u32 height);
  ~tzAVLTreeIterator() { tzFree(m_Stack); }

  tzAVLTreeIterator(const tzAVLTreeIterator&) = delete;
  tzAVLTreeIterator& operator=(const tzAVLTreeIterator&) = delete;

  // True once every entry has been visited.
  bool Done() const { return m_NumStackEntries == 0; }
  // Moves to the entry with the next higher key; not when Done.
  void Next();
  // The current entry and its key and value; not when Done.
  Entry* GetEntry() const { return m_Stack[m_NumStackEntries - 1]; }
  const K& Key() const { return GetEntry()->key; }
  V& Value() const { return GetEntry()->value; }

  Entry** m_Stack;
  u32 m_NumStackEntries;

private:
  void PushLeftChain(Entry* entry);

  u32 m_Capacity;
};

// ---- the typed map ------------------------------------------------------------------------------

template <typename K, typename V, typename Allocator, typename Compare>
class AVLTreeBase : public AVLTreeUntemplated {
public:
  typedef AVLTreeEntry<K, V> Entry;
  typedef void (AVLTreeBase::*EntryMember)(Entry*);

  // Empty; the entry allocator default-built (heap form).
  AVLTreeBase() = default;
  // Empty; the entry pool built with the owner's counts (slot-pool form).
  AVLTreeBase(u32 initial, u32 growth) : m_Allocator(initial, growth) {}
  // Clear; a slot-pool tree then frees its pool's blocks.
  ~AVLTreeBase() { Clear(); }

  AVLTreeBase(const AVLTreeBase&) = delete;
  AVLTreeBase& operator=(const AVLTreeBase&) = delete;

  // virtual operations
  int CompareNodes(const AVLTreeNode* a, const AVLTreeNode* b) const override {
    return Compare()(Entry::CastUp(a)->key, Entry::CastUp(b)->key);
  }
  int CompareKey(const void* key, const AVLTreeNode* node) const override {
    return Compare()(*static_cast<const K*>(key), Entry::CastUp(node)->key);
  }
  AVLTreeNode* AllocateEntry(const void* key, const void* value) override;

  // lookup and change
  // True when the key is present; its value's address goes through `value`
  // when given.
  bool Find(const K& key, V** value = nullptr) const;
  // Stores the value under a new key and answers true.  A key already present
  // changes nothing, answers false and its entry goes through `existing`, so
  // the caller can update the value.  False, reported, when a pool that may
  // not grow has no entry left.
  bool Add(const K& key, const V& value, Entry** existing = nullptr);
  // Takes the key's entry out and gives it back (the entry's copies of key and
  // value are destroyed, not what a pointer value points to); false when absent.
  bool Remove(const K& key);

  // clearing
  // Gives every entry back; m_Height returns to 0 when there were entries.
  void Clear() { DestroyTree(&AVLTreeBase::DeleteEntry); }
  // For maps that own their values (pointers): deletes every value, then
  // gives every entry back.
  void DeleteValues() { DestroyTree(&AVLTreeBase::DeleteValue); }
  // When the tree is not empty: the member on every entry, children first,
  // then root and m_Height 0.
  void DestroyTree(EntryMember member);
  // Left subtree, right subtree, then the member on the entry; the children
  // are read first, so the member may free the entry.
  void PostorderTraversal(Entry* entry, EntryMember member);
  // Gives one entry's storage back.
  void DeleteEntry(Entry* entry);
  // Deletes the value the entry points to, then DeleteEntry.
  void DeleteValue(Entry* entry);

  // walking
  // Calls (object->*member)(&key, &value) for every entry in ascending key
  // order.  The next entry is found before the member runs, so the member may
  // remove the entry it is given (Remove of its key).
  template <typename Object, typename Member>
  void Walk(Object* object, Member member);
  // Number of entries, by a full walk.
  u32 CountElements() const { return DoCount(m_Root); }
  // A heap iterator over the current entries; the caller deletes it.
  tzAVLTreeIterator<K, V>* AllocateIterator() const { return new tzAVLTreeIterator<K, V>(GetRoot(), m_Height); }

  // state
  Entry* GetRoot() const { return Entry::CastUp(m_Root); }
  u32 GetHeight() const { return m_Height; }
  bool IsEmpty() const { return m_Root == nullptr; }

protected:
  static u32 DoCount(const AVLTreeNode* node) {
    return node == nullptr ? 0 : 1 + DoCount(node->left) + DoCount(node->right);
  }

  Allocator m_Allocator;
  AVLTreeNode* m_Root = nullptr;       // the root entry's node, null when empty
  const Compare* m_Compare = nullptr;  // the comparisons are stateless
  u32 m_Height = 0;                    // bound on the height; see AVL_TREE_MAX_HEIGHT
};

// Entries from the heap.
template <typename K, typename V, typename Compare = DefaultKeyCompare<K>>
class tzAVLTree : public AVLTreeBase<K, V, NewAdapter<AVLTreeEntry<K, V>>, Compare> {};

// Entries from a slot pool with the owner's counts: once the pool has grown,
// emptying and refilling the map allocates nothing.
template <typename K, typename V, typename Compare = DefaultKeyCompare<K>>
class tzAVLTreeSlotPool : public AVLTreeBase<K, V, BasicSlotPool<AVLTreeEntry<K, V>>, Compare> {
public:
  tzAVLTreeSlotPool(u32 initial, u32 growth)
      : AVLTreeBase<K, V, BasicSlotPool<AVLTreeEntry<K, V>>, Compare>(initial, growth) {}
};

// ---- implementation -------------------------------------------------------------------------------

namespace Detail {
// Halts: a search path longer than any AVL tree can have (a corrupted tree).
[[noreturn]] void tzAVLPathOverflow();
}  // namespace Detail

template <typename K, typename V>
tzAVLTreeIterator<K, V>::tzAVLTreeIterator(Entry* root, u32 height) : m_NumStackEntries(0) {
  u32 levels = height < AVL_TREE_MAX_HEIGHT ? height : AVL_TREE_MAX_HEIGHT;
  m_Capacity = levels + 1;
  m_Stack = static_cast<Entry**>(
      TZ_MALLOC(u32(m_Capacity * sizeof(Entry*)), NEWADAPTER_ALIGNMENT, false, "Core/AVLTreeIterator"));
  PushLeftChain(root);
}

template <typename K, typename V>
void tzAVLTreeIterator<K, V>::PushLeftChain(Entry* entry) {
  while (entry != nullptr) {
    if (m_NumStackEntries == m_Capacity) Detail::tzAVLPathOverflow();
    m_Stack[m_NumStackEntries++] = entry;
    entry = Entry::CastUp(entry->node.left);
  }
}

template <typename K, typename V>
void tzAVLTreeIterator<K, V>::Next() {
  Entry* top = m_Stack[--m_NumStackEntries];
  if (top->node.right != nullptr) PushLeftChain(Entry::CastUp(top->node.right));
}

template <typename K, typename V, typename Allocator, typename Compare>
AVLTreeNode* AVLTreeBase<K, V, Allocator, Compare>::AllocateEntry(const void* key, const void* value) {
  Entry* entry = m_Allocator.Allocate();
  if (entry == nullptr) return nullptr;
  new (entry) Entry(*static_cast<const K*>(key), *static_cast<const V*>(value));
  return &entry->node;
}

template <typename K, typename V, typename Allocator, typename Compare>
bool AVLTreeBase<K, V, Allocator, Compare>::Find(const K& key, V** value) const {
  AVLTreeNode* node = m_Root;
  while (node != nullptr) {
    Entry* entry = Entry::CastUp(node);
    int c = Compare()(key, entry->key);
    if (c == 0) {
      if (value != nullptr) *value = &entry->value;
      return true;
    }
    node = c < 0 ? node->left : node->right;
  }
  return false;
}

template <typename K, typename V, typename Allocator, typename Compare>
bool AVLTreeBase<K, V, Allocator, Compare>::Add(const K& key, const V& value, Entry** existing) {
  AVLTreeNode* found = nullptr;
  bool stored = false;
  m_Height += InsertNode(&m_Root, &key, &value, &found, m_Height, &stored);
  if (existing != nullptr) *existing = Entry::CastUp(found);
  return stored;
}

template <typename K, typename V, typename Allocator, typename Compare>
bool AVLTreeBase<K, V, Allocator, Compare>::Remove(const K& key) {
  AVLTreeNode* node = RemoveAVLNode(&m_Root, &key, m_Height);
  if (node == nullptr) return false;
  DeleteEntry(Entry::CastUp(node));
  return true;
}

template <typename K, typename V, typename Allocator, typename Compare>
void AVLTreeBase<K, V, Allocator, Compare>::DestroyTree(EntryMember member) {
  if (m_Root == nullptr) return;
  PostorderTraversal(Entry::CastUp(m_Root), member);
  m_Root = nullptr;
  m_Height = 0;
}

template <typename K, typename V, typename Allocator, typename Compare>
void AVLTreeBase<K, V, Allocator, Compare>::PostorderTraversal(Entry* entry, EntryMember member) {
  AVLTreeNode* left = entry->node.left;
  AVLTreeNode* right = entry->node.right;
  if (left != nullptr) PostorderTraversal(Entry::CastUp(left), member);
  if (right != nullptr) PostorderTraversal(Entry::CastUp(right), member);
  (this->*member)(entry);
}

template <typename K, typename V, typename Allocator, typename Compare>
void AVLTreeBase<K, V, Allocator, Compare>::DeleteEntry(Entry* entry) {
  entry->~Entry();
  tzReleaseEntry(m_Allocator, entry);
}

template <typename K, typename V, typename Allocator, typename Compare>
void AVLTreeBase<K, V, Allocator, Compare>::DeleteValue(Entry* entry) {
  static_assert(std::is_pointer_v<V>, "only maps of pointers own their values");
  delete entry->value;
  DeleteEntry(entry);
}

template <typename K, typename V, typename Allocator, typename Compare>
template <typename Object, typename Member>
void AVLTreeBase<K, V, Allocator, Compare>::Walk(Object* object, Member member) {
  const AVLTreeNode* node = m_Root;
  if (node == nullptr) return;
  while (node->left != nullptr) node = node->left;
  while (node != nullptr) {
    const AVLTreeNode* next = InorderSuccessor(m_Root, node);
    Entry* entry = Entry::CastUp(const_cast<AVLTreeNode*>(node));
    (object->*member)(&entry->key, &entry->value);
    node = next;
  }
}
