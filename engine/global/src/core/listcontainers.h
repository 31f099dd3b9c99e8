// List containers: values that cannot carry links of their own (pointers to
// shared objects, small records) kept in separately allocated entries, linked
// with the ring and list operations.
//
// ListContainerBase is a null-terminated singly linked list with first and
// last entries; DLListContainerBase a doubly linked ring whose head is the
// last entry.  The entry allocator decides where entries live: the heap
// (NewAdapter), a slot pool, or a fixed array inside the container.  A
// container owns its entries, never what its values point to.
#pragma once

#include <new>
#include <utility>

#include "engine/global/src/core/newadapter.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/types.h"

// ---- entries ------------------------------------------------------------------------

template <typename V>
struct ListEntry {
  ListEntry* next;  // null after the last entry
  V entry;
};

template <typename V>
struct DLListEntry {
  DLListEntry* next;  // ring convention: the last entry's next is the first
  DLListEntry* prev;
  V entry;
};

namespace Detail {
// Reports a value that was not stored because the allocator had no entry left.
void tzListContainerRefused(const char* operation);
}  // namespace Detail

// ---- iterators -----------------------------------------------------------------------

// First to last over a list container.  Entries may not be added or removed
// while it is in use.
template <typename V>
class tzListIterator {
public:
  explicit tzListIterator(ListEntry<V>* first) : m_Curr(first) {}

  // True once every entry has been visited.
  bool Done() const { return m_Curr == nullptr; }
  // Moves to the next entry; not when Done.
  void Next() { m_Curr = m_Curr->next; }
  // The current entry's value; not when Done.
  V& Value() const { return m_Curr->entry; }

  ListEntry<V>* m_Curr;
};

template <typename V>
class tzListConstIterator {
public:
  explicit tzListConstIterator(const ListEntry<V>* first) : m_Curr(first) {}

  bool Done() const { return m_Curr == nullptr; }
  void Next() { m_Curr = m_Curr->next; }
  const V& Value() const { return m_Curr->entry; }

  const ListEntry<V>* m_Curr;
};

// First to last over a ring container, up to the ring's head as it was when
// the iterator was made.  The current entry may be removed through the
// container's RemoveCurrent; no other entry may be added or removed.
template <typename V>
class tzDLListIterator {
public:
  explicit tzDLListIterator(DLListEntry<V>* head) : m_Head(head), m_Curr(tzDLRingGetStart(head)) {}

  // True once every entry has been visited (at once for an empty container).
  bool Done() const { return m_Curr == nullptr; }
  // True on the last entry, and always for an empty container.
  bool AtEnd() const { return tzDLRingIsEnd(m_Head, m_Curr); }
  // Moves to the next entry, or finishes after the last; not when Done.
  void Next() { m_Curr = AtEnd() ? nullptr : m_Curr->next; }
  // The current entry's value; not when Done.
  V& Value() const { return m_Curr->entry; }

  DLListEntry<V>* m_Head;
  DLListEntry<V>* m_Curr;
};

// ---- singly linked list container ---------------------------------------------------------

template <typename V, typename Allocator>
class ListContainerBase {
public:
  typedef ListEntry<V> Entry;

  // Empty; the entry allocator default-built (heap and fixed-array forms).
  ListContainerBase() = default;
  // Empty; the entry pool built with the owner's counts (slot-pool forms).
  ListContainerBase(u32 initial, u32 growth) : m_Allocator(initial, growth) {}
  // Gives every entry back (values are destroyed, not what they point to);
  // a pool form then frees its blocks.
  ~ListContainerBase() {
    tzWalkList(m_Head, this, &ListContainerBase::DeleteEntry);
    m_Head = nullptr;
    m_Tail = nullptr;
  }

  ListContainerBase(const ListContainerBase&) = delete;
  ListContainerBase& operator=(const ListContainerBase&) = delete;

  // Appends the value.  False, reported, when a pool that may not grow has no
  // entry left (the value is not stored).
  bool AddEnd(const V& value);
  // Takes the first value out and gives its entry back; not on an empty list.
  V RemoveStart();
  // Destroys the entry's value and gives its storage back.
  void DeleteEntry(Entry* entry);

  // An iterator from the first entry.
  tzListIterator<V> GetIterator() { return tzListIterator<V>(m_Head); }
  tzListConstIterator<V> GetIterator() const { return tzListConstIterator<V>(m_Head); }
  // Calls (object->*member)(&value) for every value, first to last; the
  // member may take the value it is given out of the list (RemoveStart).
  template <typename Class>
  void Walk(Class* object, void (Class::*member)(V*));

  bool IsEmpty() const { return m_Head == nullptr; }
  Entry* GetHead() const { return m_Head; }
  Entry* GetTail() const { return m_Tail; }

protected:
  Allocator m_Allocator;
  Entry* m_Head = nullptr;  // first entry, null when empty
  Entry* m_Tail = nullptr;  // last entry
};

// Entries from the heap.
template <typename V>
class tzListContainer : public ListContainerBase<V, NewAdapter<ListEntry<V>>> {};

// Entries from a slot pool with the owner's counts.
template <typename V>
class tzListSlotPool : public ListContainerBase<V, BasicSlotPool<ListEntry<V>>> {
public:
  tzListSlotPool(u32 initial, u32 growth) : ListContainerBase<V, BasicSlotPool<ListEntry<V>>>(initial, growth) {}
};

// Entries from a slot pool at the high end of the main heap.
template <typename V>
class tzListSlotPoolHigh : public ListContainerBase<V, BasicSlotPoolHigh<ListEntry<V>>> {
public:
  tzListSlotPoolHigh(u32 initial, u32 growth)
      : ListContainerBase<V, BasicSlotPoolHigh<ListEntry<V>>>(initial, growth) {}
};

// ---- doubly linked ring container ----------------------------------------------------------

template <typename V, typename Allocator>
class DLListContainerBase {
public:
  typedef DLListEntry<V> Entry;

  DLListContainerBase() = default;
  DLListContainerBase(u32 initial, u32 growth) : m_Allocator(initial, growth) {}
  // Gives every entry back (values are destroyed, not what they point to).
  ~DLListContainerBase() {
    tzWalkDLRing(m_Head, this, &DLListContainerBase::DeleteEntry);
    m_Head = nullptr;
  }

  DLListContainerBase(const DLListContainerBase&) = delete;
  DLListContainerBase& operator=(const DLListContainerBase&) = delete;

  // Appends the value as the new last entry and returns that entry; null,
  // reported, when the allocator has no entry left.
  Entry* AddEnd(const V& value);
  // Puts the value in front as the new first entry; null as AddEnd.
  Entry* AddStart(const V& value);
  // Puts the value directly after `position`, an entry of this container
  // (after the last: the new last); null as AddEnd.
  Entry* InsertAfter(Entry* position, const V& value);
  // Appends a default value for the caller to fill in place and returns its
  // address; the entry goes through `entry` when given.  Null as AddEnd.
  V* AllocateAtEnd(Entry** entry = nullptr);
  // Takes the first value out and gives its entry back; not on an empty ring.
  V RemoveStart();
  // Removes the first entry whose value equals `value`; false when none does.
  bool Remove(const V& value);
  // Destroys the entry's value and gives its storage back (a fixed-array
  // entry is filled with 0xBB).
  void DeleteEntry(Entry* entry);

  // An iterator from the first entry.
  tzDLListIterator<V> GetIterator() const { return tzDLListIterator<V>(m_Head); }
  // Removes the iterator's current entry; the iterator moves on to the entry
  // after it first and stays valid.  Nothing when the iterator is Done.
  void RemoveCurrent(tzDLListIterator<V>& iterator);
  // Calls (object->*member)(&value) for every value, first to last; the
  // member may remove the value it is given (Remove).
  template <typename Class>
  void Walk(Class* object, void (Class::*member)(V*));

  bool IsEmpty() const { return m_Head == nullptr; }
  // The ring head: the last entry, null when empty.
  Entry* GetHead() const { return m_Head; }

protected:
  // A new entry holding the value, not yet linked; null when none is left.
  template <typename... Args>
  Entry* NewEntry(const char* operation, Args&&... args);

  Allocator m_Allocator;
  Entry* m_Head = nullptr;
};

// Entries from the heap.
template <typename V>
class tzDLListContainer : public DLListContainerBase<V, NewAdapter<DLListEntry<V>>> {};

// Entries from a slot pool with the owner's counts.
template <typename V>
class tzDLListSlotPool : public DLListContainerBase<V, BasicSlotPool<DLListEntry<V>>> {
public:
  tzDLListSlotPool(u32 initial, u32 growth)
      : DLListContainerBase<V, BasicSlotPool<DLListEntry<V>>>(initial, growth) {}
};

// At most N entries, held inside the container.
template <typename V, u32 N>
class tzDLListStaticArray : public DLListContainerBase<V, tzStaticArrayAllocator<DLListEntry<V>, N>> {};

// ---- implementation -------------------------------------------------------------------------

template <typename V, typename Allocator>
bool ListContainerBase<V, Allocator>::AddEnd(const V& value) {
  Entry* entry = m_Allocator.Allocate();
  if (entry == nullptr) {
    Detail::tzListContainerRefused("AddEnd");
    return false;
  }
  new (entry) Entry{nullptr, value};
  tzListAddEnd(&m_Head, &m_Tail, entry);
  return true;
}

template <typename V, typename Allocator>
V ListContainerBase<V, Allocator>::RemoveStart() {
  Entry* entry = tzListRemoveStart(&m_Head, &m_Tail);
  V value = std::move(entry->entry);
  DeleteEntry(entry);
  return value;
}

template <typename V, typename Allocator>
void ListContainerBase<V, Allocator>::DeleteEntry(Entry* entry) {
  entry->~Entry();
  tzReleaseEntry(m_Allocator, entry);
}

template <typename V, typename Allocator>
template <typename Class>
void ListContainerBase<V, Allocator>::Walk(Class* object, void (Class::*member)(V*)) {
  WalkHelper<Class, V> helper{object, member};
  tzWalkList(m_Head, &helper, &WalkHelper<Class, V>::template Callback<Entry>);
}

template <typename V, typename Allocator>
template <typename... Args>
typename DLListContainerBase<V, Allocator>::Entry* DLListContainerBase<V, Allocator>::NewEntry(
    const char* operation, Args&&... args) {
  Entry* entry = m_Allocator.Allocate();
  if (entry == nullptr) {
    Detail::tzListContainerRefused(operation);
    return nullptr;
  }
  return new (entry) Entry{nullptr, nullptr, V(std::forward<Args>(args)...)};
}

template <typename V, typename Allocator>
typename DLListContainerBase<V, Allocator>::Entry* DLListContainerBase<V, Allocator>::AddEnd(const V& value) {
  Entry* entry = NewEntry("AddEnd", value);
  if (entry != nullptr) tzDLRingAddEnd(&m_Head, entry);
  return entry;
}

template <typename V, typename Allocator>
typename DLListContainerBase<V, Allocator>::Entry* DLListContainerBase<V, Allocator>::AddStart(const V& value) {
  Entry* entry = NewEntry("AddStart", value);
  if (entry != nullptr) tzDLRingAddStart(&m_Head, entry);
  return entry;
}

template <typename V, typename Allocator>
typename DLListContainerBase<V, Allocator>::Entry* DLListContainerBase<V, Allocator>::InsertAfter(Entry* position,
                                                                                                   const V& value) {
  Entry* entry = NewEntry("InsertAfter", value);
  if (entry != nullptr) tzDLRingInsert(&m_Head, position, entry);
  return entry;
}

template <typename V, typename Allocator>
V* DLListContainerBase<V, Allocator>::AllocateAtEnd(Entry** out) {
  Entry* entry = NewEntry("AllocateAtEnd");
  if (out != nullptr) *out = entry;
  if (entry == nullptr) return nullptr;
  tzDLRingAddEnd(&m_Head, entry);
  return &entry->entry;
}

template <typename V, typename Allocator>
V DLListContainerBase<V, Allocator>::RemoveStart() {
  Entry* entry = tzDLRingRemoveStart(&m_Head);
  V value = std::move(entry->entry);
  DeleteEntry(entry);
  return value;
}

template <typename V, typename Allocator>
bool DLListContainerBase<V, Allocator>::Remove(const V& value) {
  for (Entry* entry = tzDLRingGetStart(m_Head); entry != nullptr; entry = entry->next) {
    if (entry->entry == value) {
      tzDLRingRemove(&m_Head, entry);
      DeleteEntry(entry);
      return true;
    }
    if (tzDLRingIsEnd(m_Head, entry)) break;
  }
  return false;
}

template <typename V, typename Allocator>
void DLListContainerBase<V, Allocator>::DeleteEntry(Entry* entry) {
  entry->~Entry();
  tzReleaseEntry(m_Allocator, entry);
}

template <typename V, typename Allocator>
void DLListContainerBase<V, Allocator>::RemoveCurrent(tzDLListIterator<V>& iterator) {
  Entry* entry = iterator.m_Curr;
  if (entry == nullptr) return;
  iterator.Next();
  tzDLRingRemove(&m_Head, entry);
  DeleteEntry(entry);
}

template <typename V, typename Allocator>
template <typename Class>
void DLListContainerBase<V, Allocator>::Walk(Class* object, void (Class::*member)(V*)) {
  WalkHelper<Class, V> helper{object, member};
  tzWalkDLRing(m_Head, &helper, &WalkHelper<Class, V>::template Callback<Entry>);
}
