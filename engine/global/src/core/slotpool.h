// Slot pools and sorted slots: equal-sized slots carved from the heap in
// blocks and recycled through a free list, fixed arrays of slots held inside
// their owner, and fixed sets of objects looked up by a 32-bit identifier.
//
// Steady-state allocation never touches the heap: a pool takes a block when
// its free list runs dry and gives its blocks back only all at once.  Nothing
// here takes a lock; pools belong to the main thread.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/core/vector.h"

// ---- constants ------------------------------------------------------------------

// Alignment of every pool block, as the heap's usual allocations; pooled types
// may ask no more of their slots.
constexpr u32 SLOTPOOL_BLOCK_ALIGNMENT = 8;
// Every byte of a slot given back to a fixed array is set to this, so that a
// stale pointer into it reads an unmistakable pattern.
constexpr u8 SLOT_RELEASED_FILL = 0xBB;

// ---- records ----------------------------------------------------------------------

// The first word of a free slot: the next free slot.
struct SlotPoolEntry {
  SlotPoolEntry* next;
};

// The word after a block's last slot: the next (older) block.
struct SlotPoolBlock {
  SlotPoolBlock* next;
};

typedef void* (*SlotPoolAllocFn)(u32 size);
typedef void (*SlotPoolFreeFn)(void* memory);

// ---- heap functions -----------------------------------------------------------------

// A block from the low end of the main heap, alignment SLOTPOOL_BLOCK_ALIGNMENT.
// Never null: running out of heap halts.
void* DefaultSlotPoolAllocator(u32 size);
// Gives a block back to the heap it came from.
void DefaultSlotPoolFree(void* memory);

// ---- the untyped core ------------------------------------------------------------------

// Block list, free list and counts.  The pool does not know its slot size:
// the typed pools pass the size of their type to every operation that needs it.
class SlotPoolBase {
public:
  // Both counts 0, both lists empty, the default heap functions.
  SlotPoolBase();
  // Releases nothing: the typed pool's destructor gives the blocks back.
  ~SlotPoolBase() = default;

  SlotPoolBase(const SlotPoolBase&) = delete;
  SlotPoolBase& operator=(const SlotPoolBase&) = delete;

  // Bytes between the starts of two neighbouring slots of a pool of this slot
  // size: at least one free-list link, and a multiple of a link's alignment so
  // that every slot and the block link after them stay aligned.
  static u32 SlotStride(u32 slotSize);

  // Adds one block and puts its slots on the free list, its last slot first
  // to be handed out.  The first block holds m_Initial slots, later ones
  // m_Delta; a pool with m_Delta 0 that has its block is left as it is.
  static void BaseAddNewBlock(SlotPoolBase* pool, u32 slotSize);
  // Gives every block back and empties both lists; the pool stays usable and
  // its next block is again one of m_Initial slots.
  static void BaseFreeBlocks(SlotPoolBase* pool, u32 slotSize);
  // Gives back every block none of whose slots is in use (their slots leave
  // the free list).  With every slot free that is every block, as
  // BaseFreeBlocks; otherwise the oldest block, which alone holds m_Initial
  // slots, stays.
  static void BaseFreeUnusedBlocks(SlotPoolBase* pool, u32 slotSize);

  // Free slots on the list now; linear, for tests and statistics.
  u32 CountFreeSlots() const;
  // Blocks the pool holds now; linear.
  u32 CountBlocks() const;

  u32 m_Initial;               // slots in the first block
  u32 m_Delta;                 // slots in every later block; 0: never grows
  SlotPoolBlock* m_BlockList;  // newest block first
  SlotPoolEntry* m_FreeList;   // last freed first
  SlotPoolAllocFn m_AllocFn;
  SlotPoolFreeFn m_FreeFn;

protected:
  // The typed pools' Allocate: grows when the free list is empty, then pops a
  // slot; null, with a report, when the pool may not grow and is full.
  void* AllocateSlot(u32 slotSize);
  // Pushes a slot on the free list; null is ignored.
  void FreeSlot(void* slot, u32 slotSize);
};

// ---- typed pools -------------------------------------------------------------------------

// Slots of one type, handed out raw and taken back without destruction: the
// caller constructs in and destroys out of them.
template <typename T>
class BasicSlotPool : public SlotPoolBase {
  static_assert(alignof(T) <= SLOTPOOL_BLOCK_ALIGNMENT, "pool blocks are 8-aligned");

public:
  // Makes the first block of `initial` slots at once; later blocks hold `growth`
  // slots, and a growth of 0 keeps the pool at its first block.
  BasicSlotPool(u32 initial, u32 growth) { Setup(initial, growth); }
  // Gives every block back; objects still out of the pool become invalid.
  ~BasicSlotPool() { BaseFreeBlocks(this, sizeof(T)); }

  // A slot for one T (not constructed), from the highest free address of the
  // newest block first; null, reported, when the pool may not grow and is full.
  T* Allocate() { return static_cast<T*>(AllocateSlot(sizeof(T))); }
  // Puts the slot back at the head of the free list (the next one handed out);
  // runs no destructor.  Null is ignored.
  void Free(T* slot) { FreeSlot(slot, sizeof(T)); }

protected:
  // For pools that choose their heap functions before the first block exists.
  BasicSlotPool(u32 initial, u32 growth, SlotPoolAllocFn allocFn, SlotPoolFreeFn freeFn) {
    m_AllocFn = allocFn;
    m_FreeFn = freeFn;
    Setup(initial, growth);
  }

private:
  void Setup(u32 initial, u32 growth) {
    m_Initial = initial;
    BaseAddNewBlock(this, sizeof(T));
    m_Delta = growth;
  }
};

// The same with the blocks at the high end of the main heap, away from the
// short-lived allocations at the low end.
template <typename T>
class BasicSlotPoolHigh : public BasicSlotPool<T> {
public:
  BasicSlotPoolHigh(u32 initial, u32 growth) : BasicSlotPool<T>(initial, growth, allocFN, freeFN) {}

  // A block from the high end of the main heap, alignment SLOTPOOL_BLOCK_ALIGNMENT.
  static void* allocFN(u32 size);
  // Gives a block back.
  static void freeFN(void* memory);
};

// The pool of a class that takes all its objects from one class-wide pool (see
// TZ_SLOTPOOL_ALLOCATION below).  Creation takes a slot and constructs in it;
// deletion destroys and gives the slot back.
template <typename T>
class SlotPool : public BasicSlotPool<T> {
public:
  SlotPool(u32 initial, u32 growth) : BasicSlotPool<T>(initial, growth) {}

  // The class's operator new: a slot for an object of `size` bytes, null when
  // the pool is full (the new-expression then constructs nothing and yields
  // null).  A size larger than the slot is a program error and halts.
  void* AllocateObject(std::size_t size);
};

// Declares a class-wide pool named `pool` and routes the class's new and
// delete through it.  Define the pool in one source file:
//   SlotPool<Class> Class::pool(16, 16);
#define TZ_SLOTPOOL_ALLOCATION(Class, pool)                                             \
  static SlotPool<Class> pool;                                                          \
  static void* operator new(std::size_t size) noexcept { return pool.AllocateObject(size); } \
  static void operator delete(void* p) noexcept { pool.Free(static_cast<Class*>(p)); }

// ---- fixed arrays --------------------------------------------------------------------------

// One slot of a fixed array: a T's storage, whose first word links the free
// slots.
template <typename T>
union tzArraySlot {
  tzArraySlot* next;
  alignas(T) unsigned char storage[sizeof(T)];
};

// A free list over slots that live elsewhere (in the owner).
template <typename T>
class tzArrayAllocator {
public:
  // Chains count slots in array order (slot i to slot i + 1, the last to null).
  void Init(tzArraySlot<T>* slots, u32 count);
  // Unlinks and returns the first free slot (not constructed); null, reported,
  // when every slot is in use.
  T* Allocate();
  // Fills every byte of the slot with SLOT_RELEASED_FILL, then puts it at the
  // head of the free list; runs no destructor.  Null is ignored.
  void Free(T* object);

  tzArraySlot<T>* m_pFree = nullptr;   // first free slot
  tzArraySlot<T>* m_pStart = nullptr;  // first slot of the array
};

// N slots held inside the owner.
template <typename T, u32 N>
class tzStaticArrayAllocator : public tzArrayAllocator<T> {
public:
  tzStaticArrayAllocator() { this->Init(m_Memory, N); }

  // The free list points into the object itself.
  tzStaticArrayAllocator(const tzStaticArrayAllocator&) = delete;
  tzStaticArrayAllocator& operator=(const tzStaticArrayAllocator&) = delete;

  tzArraySlot<T> m_Memory[N];
};

// ---- sorted slots --------------------------------------------------------------------------

// Objects looked up by a 32-bit identifier through rows kept sorted by
// ascending Id (compared unsigned); each object in use has exactly one row.
// Where the objects and rows live is the derived class's business.
template <typename T>
class tzSortedSlot {
public:
  struct EntryLookup {
    u32 Id;
    T* pEntry;
  };

  tzSortedSlot() = default;
  tzSortedSlot(const tzSortedSlot&) = delete;
  tzSortedSlot& operator=(const tzSortedSlot&) = delete;

  // Storage for one more object (not constructed), null when none is left.
  virtual T* GetNewEntry() = 0;
  // Takes back the storage of a destroyed object.
  virtual void FreeEntry(T* object) = 0;
  // Called when every row is in use: attaches (more) rows.
  virtual void ExpandLookup() = 0;
  // Detaches the rows.
  virtual void FreeLookup() = 0;

  // Constructs a T (from args) under the identifier and returns it; its row
  // goes after every row with a lower or equal Id.  Null, reported, when no
  // object is left; nothing changes then.
  template <typename... Args>
  T* New(u32 id, Args&&... args);
  // The object of the row with that Id (the last of several equal ones), null
  // when there is none.
  T* Find(u32 id) const;
  // Destroys the object and removes its row, keeping the others sorted and
  // contiguous.  Null does nothing; an object of another slot is refused.
  void Delete(T* object);
  // Deletes every object, first row first.
  void DeleteAll();

  // Rows in use; the objects in ascending Id order through GetEntry(0 ..).
  u32 GetCount() const { return m_EntryCount; }
  T* GetEntry(u32 row) const { return m_pEntryLookup[row].pEntry; }
  u32 GetId(u32 row) const { return m_pEntryLookup[row].Id; }

  EntryLookup* m_pEntryLookup = nullptr;
  u32 m_EntryCount = 0;       // rows in use
  u32 m_LookupAllocated = 0;  // rows available; 0 until first use

protected:
  ~tzSortedSlot() = default;

private:
  // Row of the object by a linear search, or -1.
  s32 RowOf(const T* object) const;
};

// N objects and N rows held inside the sorted slot itself.
template <typename T, u32 N>
class tzStaticSortedSlot : public tzSortedSlot<T> {
public:
  tzStaticSortedSlot() { m_ArrayAllocator.Init(m_EntryData, N); }

  T* GetNewEntry() override { return m_ArrayAllocator.Allocate(); }
  void FreeEntry(T* object) override { m_ArrayAllocator.Free(object); }
  void ExpandLookup() override {
    this->m_pEntryLookup = m_LookupData;
    this->m_LookupAllocated = N;
  }
  void FreeLookup() override { this->m_LookupAllocated = 0; }

  tzArraySlot<T> m_EntryData[N];
  typename tzSortedSlot<T>::EntryLookup m_LookupData[N];
  tzArrayAllocator<T> m_ArrayAllocator;
};

// ---- implementation ------------------------------------------------------------------------

namespace Detail {
// Halts: an object larger than its class's pool slot (a derived class that
// inherited the pooled new).
[[noreturn]] void tzSlotPoolOversized(std::size_t size, u32 slotSize);
void tzArrayAllocatorRefused();
void tzSortedSlotRefused(const char* what, u32 id);
void tzSortedSlotForeign(const void* object);
}  // namespace Detail

template <typename T>
void* BasicSlotPoolHigh<T>::allocFN(u32 size) {
  return TZ_MALLOC(size, SLOTPOOL_BLOCK_ALIGNMENT, true, "Core/SlotPoolHigh");
}

template <typename T>
void BasicSlotPoolHigh<T>::freeFN(void* memory) {
  tzFree(memory);
}

template <typename T>
void* SlotPool<T>::AllocateObject(std::size_t size) {
  if (size > sizeof(T)) Detail::tzSlotPoolOversized(size, u32(sizeof(T)));
  return this->Allocate();
}

template <typename T>
void tzArrayAllocator<T>::Init(tzArraySlot<T>* slots, u32 count) {
  for (u32 i = 0; i + 1 < count; ++i) slots[i].next = &slots[i + 1];
  if (count > 0) slots[count - 1].next = nullptr;
  m_pStart = slots;
  m_pFree = count > 0 ? slots : nullptr;
}

template <typename T>
T* tzArrayAllocator<T>::Allocate() {
  tzArraySlot<T>* slot = m_pFree;
  if (slot == nullptr) {
    Detail::tzArrayAllocatorRefused();
    return nullptr;
  }
  m_pFree = slot->next;
  return reinterpret_cast<T*>(slot->storage);
}

template <typename T>
void tzArrayAllocator<T>::Free(T* object) {
  if (object == nullptr) return;
  tzArraySlot<T>* slot = reinterpret_cast<tzArraySlot<T>*>(object);
  std::memset(static_cast<void*>(slot), SLOT_RELEASED_FILL, sizeof(*slot));
  slot->next = m_pFree;
  m_pFree = slot;
}

template <typename T>
template <typename... Args>
T* tzSortedSlot<T>::New(u32 id, Args&&... args) {
  T* object = GetNewEntry();
  if (object == nullptr) {
    Detail::tzSortedSlotRefused("every object is in use", id);
    return nullptr;
  }
  if (m_EntryCount == m_LookupAllocated) ExpandLookup();
  if (m_EntryCount >= m_LookupAllocated) {
    // A derived slot that could not attach rows: refuse rather than write past them.
    FreeEntry(object);
    Detail::tzSortedSlotRefused("no lookup row is left", id);
    return nullptr;
  }
  // Position after every row whose Id is lower or equal, so equal identifiers
  // keep the order of their creation.
  s32 lo = -1;
  s32 hi = s32(m_EntryCount);
  while (hi - lo > 1) {
    s32 mid = (lo + hi) / 2;
    if (m_pEntryLookup[mid].Id > id) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  u32 position = u32(lo + 1);
  for (u32 row = m_EntryCount; row > position; --row) m_pEntryLookup[row] = m_pEntryLookup[row - 1];
  m_pEntryLookup[position].Id = id;
  m_pEntryLookup[position].pEntry = object;
  ++m_EntryCount;
  return new (object) T(std::forward<Args>(args)...);
}

template <typename T>
T* tzSortedSlot<T>::Find(u32 id) const {
  if (m_EntryCount == 0) return nullptr;
  const EntryLookup* row = tzBSearch(id, m_pEntryLookup, s32(m_EntryCount),
                                     [](const EntryLookup& r) { return r.Id; });
  return row != nullptr ? row->pEntry : nullptr;
}

template <typename T>
s32 tzSortedSlot<T>::RowOf(const T* object) const {
  for (u32 row = 0; row < m_EntryCount; ++row) {
    if (m_pEntryLookup[row].pEntry == object) return s32(row);
  }
  return -1;
}

template <typename T>
void tzSortedSlot<T>::Delete(T* object) {
  if (object == nullptr) return;
  if (RowOf(object) < 0) {
    Detail::tzSortedSlotForeign(object);
    return;
  }
  object->~T();
  // Looked up again: the destructor may have deleted other objects of the slot.
  s32 row = RowOf(object);
  FreeEntry(object);
  if (row < 0) return;
  for (u32 r = u32(row) + 1; r < m_EntryCount; ++r) m_pEntryLookup[r - 1] = m_pEntryLookup[r];
  --m_EntryCount;
}

template <typename T>
void tzSortedSlot<T>::DeleteAll() {
  while (m_EntryCount != 0) Delete(m_pEntryLookup[0].pEntry);
}
