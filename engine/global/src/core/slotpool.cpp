// Slot pools: the untyped block and free-list core and the refusal reports of
// the pools, fixed arrays and sorted slots.
#include "engine/global/src/core/slotpool.h"

#include <cstdint>

#include "sdk/os/os.h"

// AddressSanitizer builds poison the free slots past their link word, so that
// a pooled object used after it went back to its pool is caught although the
// pool hands out its own memory.
#if defined(__SANITIZE_ADDRESS__) || (defined(TZ_SANITIZE) && TZ_SANITIZE)
#include <sanitizer/asan_interface.h>
#define TZ_SLOT_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TZ_SLOT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TZ_SLOT_POISON(p, n) ((void)(p), (void)(n))
#define TZ_SLOT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

void* DefaultSlotPoolAllocator(u32 size) {
  return TZ_MALLOC(size, SLOTPOOL_BLOCK_ALIGNMENT, false, "Core/SlotPool");
}

void DefaultSlotPoolFree(void* memory) {
  tzFree(memory);
}

SlotPoolBase::SlotPoolBase()
    : m_Initial(0),
      m_Delta(0),
      m_BlockList(nullptr),
      m_FreeList(nullptr),
      m_AllocFn(DefaultSlotPoolAllocator),
      m_FreeFn(DefaultSlotPoolFree) {}

u32 SlotPoolBase::SlotStride(u32 slotSize) {
  constexpr u32 link = u32(sizeof(SlotPoolEntry));
  u32 size = slotSize < link ? link : slotSize;
  return (size + link - 1) / link * link;
}

namespace {

// Bytes of the slots of a block: the block's link follows them.  A block must
// fit the heap's 32-bit sizes; a pool asked for more is a program error.
u32 BlockSlotBytes(u32 count, u32 slotSize) {
  u64 bytes = u64(count) * u64(SlotPoolBase::SlotStride(slotSize));
  if (bytes + sizeof(SlotPoolBlock) > UINT32_MAX) {
    OSReport("SlotPool: a block of %u slots of %u bytes exceeds 4 GiB\n", count, slotSize);
    tzBreak("slot pool block too large");
  }
  return u32(bytes);
}

// Everything of a free slot but its link.
void PoisonFreeSlot(void* slot, u32 stride) {
  TZ_SLOT_POISON(static_cast<u8*>(slot) + sizeof(SlotPoolEntry), stride - u32(sizeof(SlotPoolEntry)));
}

}  // namespace

void SlotPoolBase::BaseAddNewBlock(SlotPoolBase* pool, u32 slotSize) {
  if (pool->m_Delta == 0 && pool->m_BlockList != nullptr) return;
  u32 count = pool->m_BlockList != nullptr ? pool->m_Delta : pool->m_Initial;
  u32 stride = SlotStride(slotSize);
  u32 slotBytes = BlockSlotBytes(count, slotSize);
  u8* memory = static_cast<u8*>(pool->m_AllocFn(slotBytes + u32(sizeof(SlotPoolBlock))));

  SlotPoolBlock* block = reinterpret_cast<SlotPoolBlock*>(memory + slotBytes);
  block->next = pool->m_BlockList;
  pool->m_BlockList = block;

  // Slot 0 goes on the list first, so the block's last slot ends at the head.
  for (u32 i = 0; i < count; ++i) {
    SlotPoolEntry* slot = reinterpret_cast<SlotPoolEntry*>(memory + u64(i) * stride);
    slot->next = pool->m_FreeList;
    pool->m_FreeList = slot;
    PoisonFreeSlot(slot, stride);
  }
}

void SlotPoolBase::BaseFreeBlocks(SlotPoolBase* pool, u32 slotSize) {
  SlotPoolBlock* block = pool->m_BlockList;
  while (block != nullptr) {
    SlotPoolBlock* next = block->next;
    // Only the oldest block, the last in the list, holds the initial count.
    u32 count = next != nullptr ? pool->m_Delta : pool->m_Initial;
    u32 slotBytes = BlockSlotBytes(count, slotSize);
    u8* start = reinterpret_cast<u8*>(block) - slotBytes;
    TZ_SLOT_UNPOISON(start, slotBytes);
    pool->m_FreeFn(start);
    block = next;
  }
  pool->m_BlockList = nullptr;
  pool->m_FreeList = nullptr;
}

void SlotPoolBase::BaseFreeUnusedBlocks(SlotPoolBase* pool, u32 slotSize) {
  u32 slots = 0;
  for (SlotPoolBlock* b = pool->m_BlockList; b != nullptr; b = b->next)
    slots += b->next != nullptr ? pool->m_Delta : pool->m_Initial;
  if (pool->CountFreeSlots() == slots) {
    BaseFreeBlocks(pool, slotSize);
    return;
  }
  SlotPoolBlock** link = &pool->m_BlockList;
  while (*link != nullptr) {
    SlotPoolBlock* block = *link;
    // The oldest block stays: only it holds the initial count.
    if (block->next == nullptr) break;
    const u32 slotBytes = BlockSlotBytes(pool->m_Delta, slotSize);
    const u8* start = reinterpret_cast<u8*>(block) - slotBytes;
    const u8* end = reinterpret_cast<u8*>(block);
    const auto inside = [&](const SlotPoolEntry* e) {
      const u8* p = reinterpret_cast<const u8*>(e);
      return p >= start && p < end;
    };
    u32 free = 0;
    for (SlotPoolEntry* e = pool->m_FreeList; e != nullptr; e = e->next) free += inside(e) ? 1 : 0;
    if (free != pool->m_Delta) {
      link = &block->next;
      continue;
    }
    for (SlotPoolEntry** entry = &pool->m_FreeList; *entry != nullptr;) {
      if (inside(*entry))
        *entry = (*entry)->next;
      else
        entry = &(*entry)->next;
    }
    *link = block->next;
    TZ_SLOT_UNPOISON(const_cast<u8*>(start), slotBytes);
    pool->m_FreeFn(const_cast<u8*>(start));
  }
}

u32 SlotPoolBase::CountFreeSlots() const {
  u32 count = 0;
  for (SlotPoolEntry* e = m_FreeList; e != nullptr; e = e->next) ++count;
  return count;
}

u32 SlotPoolBase::CountBlocks() const {
  u32 count = 0;
  for (SlotPoolBlock* b = m_BlockList; b != nullptr; b = b->next) ++count;
  return count;
}

void* SlotPoolBase::AllocateSlot(u32 slotSize) {
  if (m_FreeList == nullptr) BaseAddNewBlock(this, slotSize);
  SlotPoolEntry* slot = m_FreeList;
  if (slot == nullptr) {
    OSReport("SlotPool: all %u slots of %u bytes are in use and the pool may not grow;"
             " allocation refused\n",
             m_Initial, slotSize);
    return nullptr;
  }
  m_FreeList = slot->next;
  TZ_SLOT_UNPOISON(slot, SlotStride(slotSize));
  return slot;
}

void SlotPoolBase::FreeSlot(void* slot, u32 slotSize) {
  if (slot == nullptr) return;
  SlotPoolEntry* entry = static_cast<SlotPoolEntry*>(slot);
  entry->next = m_FreeList;
  m_FreeList = entry;
  PoisonFreeSlot(slot, SlotStride(slotSize));
}

namespace Detail {

void tzSlotPoolOversized(std::size_t size, u32 slotSize) {
  OSReport("SlotPool: an object of %zu bytes cannot take a slot of %u bytes\n", size, slotSize);
  tzBreak("object larger than its class's pool slot");
}

void tzArrayAllocatorRefused() {
  OSReport("tzArrayAllocator: every slot of the array is in use; allocation refused\n");
}

void tzSortedSlotRefused(const char* what, u32 id) {
  OSReport("tzSortedSlot: %s; New(0x%08X) refused\n", what, id);
}

void tzSortedSlotForeign(const void* object) {
  OSReport("tzSortedSlot: Delete of %p, which is not an object of this slot; ignored\n", object);
}

}  // namespace Detail
