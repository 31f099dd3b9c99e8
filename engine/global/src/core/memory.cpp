// The engine's heaps: the first-fit allocator, the heaps' set-up, the
// allocation entry points and the global new and delete.
#include "engine/global/src/core/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"
#include "sdk/pad/pad.h"
#include "sdk/vi/vi.h"

// AddressSanitizer builds poison the heaps' free space, so that an overrun
// into it is caught although the heaps hand out their own memory.  Each free
// block keeps its 12-byte record readable for the allocator itself.
#if defined(__SANITIZE_ADDRESS__) || (defined(TZ_SANITIZE) && TZ_SANITIZE)
#include <sanitizer/asan_interface.h>
#define TZ_HEAP_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TZ_HEAP_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
// Both arguments are still evaluated and cast to void, so values computed only for poisoning, such
// as FreeBlock's poisonFrom and poisonTo, do not become unused variables in a plain build.
#define TZ_HEAP_POISON(p, n) ((void)(p), (void)(n))
#define TZ_HEAP_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// Constant-initialised, so static initialisers in any order can allocate.
constinit MemoryAllocator StandardAllocator;
constinit MemoryAllocator VirtualAllocator;
// Set as soon as tzInitMemory begins, so it does not mean the heaps are ready;
// MemoryAllocator::IsInitialized tells that.
u8 s_MemoryInitialized = 0;

namespace {

// The OS heap's range, for telling its blocks apart in tzFree.
u8* s_OSHeapLo = nullptr;
u8* s_OSHeapHi = nullptr;

u8* AsBytes(void* p) { return static_cast<u8*>(p); }
std::uintptr_t AsAddress(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
u32& Word(std::uintptr_t address) { return *reinterpret_cast<u32*>(address); }

// 13 becomes 16 and 16 stays 16. The sum would wrap above 0xFFFFFFFC, but both callers pass at
// most TZ_HEAP_SIZE_MASK.
u32 RoundUp4(u32 size) { return (size + 3u) & ~3u; }
bool IsPowerOfTwo(u32 v) { return v != 0 && (v & (v - 1)) == 0; }

struct LargestFreeBlockCallback {
  void Callback(FreeBlockList* block) {
    if (block->size > largest) largest = block->size;
  }
  u32 largest = 0;
};

struct TotalFreeMemCallback {
  void Callback(FreeBlockList* block) { size += block->size; }
  u32 size = 0;
};

}  // namespace

// ---- MemoryAllocator -------------------------------------------------------------

void MemoryAllocator::Initialize(void* base, u32 size) {
  m_pBase = AsBytes(base);
  m_pEnd = m_pBase + size;
  m_FreeList = nullptr;
  // The record is written at base next, so the range must be readable before that; everything
  // behind the record is poisoned again at the end.
  TZ_HEAP_UNPOISON(base, size);
  FreeBlockList* block = static_cast<FreeBlockList*>(base);
  block->size = size;
  LinkAndMerge(block);
  TZ_HEAP_POISON(m_pBase + TZ_HEAP_MIN_BLOCK, size - TZ_HEAP_MIN_BLOCK);
}

// The range is half-open, and before Initialize the allocator owns nothing.
bool MemoryAllocator::Owns(const void* p) const {
  const u8* b = static_cast<const u8*>(p);
  return m_pBase != nullptr && b >= m_pBase && b < m_pEnd;
}

// Searches the free ring, cuts the block out and leaves a header word at p - 4. Bytes too few to
// form a free block of their own stay with the allocation as a leading gap or trailing slack, both
// recorded so that FreeBlock can rebuild the exact span.
void* MemoryAllocator::Allocate(u32 size, u32 alignment, bool fromTop) {
  // Blocks queued by other threads go back first, so that the search below can use them.
  DrainDeferred();
  if (size > TZ_HEAP_MAX_REQUEST) {
    OSReport("MemoryAllocator: a request of %u bytes is beyond the heap's limit of %u bytes\n", size,
             TZ_HEAP_MAX_REQUEST);
    tzBreak("allocation request too large");
  }
  if (alignment < 4) alignment = 4;
  if (!IsPowerOfTwo(alignment)) {
    OSReport("MemoryAllocator: alignment %u of a %u-byte request is not a power of two\n", alignment, size);
    tzBreak("allocation alignment not a power of two");
  }
  // A smaller block could not hold the 12-byte free record, or the link DeferFree writes into it,
  // once it is given back.
  if (size < TZ_HEAP_MIN_BLOCK) size = TZ_HEAP_MIN_BLOCK;
  const u32 R = RoundUp4(size);
  const std::uintptr_t mask = ~static_cast<std::uintptr_t>(alignment - 1);

  std::uintptr_t p = 0;
  // The header keeps the size before rounding to 4; FreeBlock rounds it again to find R.
  u32 header = size;
  u32 slack = 0;
  std::uintptr_t spanStart = 0;   // the whole block handed out, for the sanitizer
  std::uintptr_t spanEnd = 0;

  if (m_FreeList == nullptr) OutOfMemory(size, alignment, fromTop);

  if (!fromTop) {
    FreeBlockList* first = tzDLRingGetStart(m_FreeList);
    FreeBlockList* b = first;
    std::uint64_t taken = 0;
    for (;;) {
      const u32 s = b->size;
      // Strictly greater, because the header needs room besides the R payload bytes. The exact
      // test follows once alignment is known.
      if (s > R) {
        // Leaves 4 bytes for the header, then rounds up. With b at 0x1000 and alignment 32, p is
        // 0x1020; for R = 16, taken is 32 + 16 = 48, so the block must have at least 48 bytes.
        p = (AsAddress(b) + 4 + alignment - 1) & mask;
        taken = (p - AsAddress(b)) + static_cast<std::uint64_t>(R);
        if (taken <= s) break;
      }
      FreeBlockList* next = b->next;
      b = next;
      // Back at the first block means that the whole ring has been tried.
      if (b == first) OutOfMemory(size, alignment, fromTop);
    }
    const u32 s = b->size;
    const u32 gap = static_cast<u32>(p - AsAddress(b));
    // Position and predecessor are read before the removal, because they decide where the
    // remainder goes to keep the ring in address order.
    const bool wasFirst = (b == first);
    FreeBlockList* pred = b->prev;
    tzDLRingRemove(&m_FreeList, b);
    const u32 rest = s - static_cast<u32>(taken);
    // A remainder of 12 bytes or less is not worth a free block and becomes slack. From a 64-byte
    // block, taking 48 leaves a free block of 16, while taking 52 leaves 12 bytes of slack.
    if (rest > TZ_HEAP_MIN_BLOCK) {
      FreeBlockList* restBlock = reinterpret_cast<FreeBlockList*>(AsAddress(b) + taken);
      // The remainder's record lies in what was poisoned free space, so it must be made accessible
      // before its size and links are written.
      TZ_HEAP_UNPOISON(restBlock, TZ_HEAP_MIN_BLOCK);
      restBlock->size = rest;
      if (m_FreeList == nullptr || wasFirst) {
        tzDLRingAddStart(&m_FreeList, restBlock);
      } else {
        tzDLRingInsert(&m_FreeList, pred, restBlock);
      }
    } else {
      slack = rest;
    }
    spanStart = AsAddress(b);
    spanEnd = p + R + slack;
    TZ_HEAP_UNPOISON(reinterpret_cast<void*>(spanStart), spanEnd - spanStart);
    // The gap counts the header word, so 4 means no real gap. In the example above it is 32 and 28
    // is stored at p - 8; FreeBlock then goes from p - 4 = 0x101C back by 28 to 0x1000.
    if (gap > 4) {
      header |= TZ_HEAP_GAP_FLAG;
      Word(p - 8) = gap - 4;
    }
  } else {
    // The highest block first, then the others from the lowest upwards.
    FreeBlockList* head = m_FreeList;
    FreeBlockList* b = head;
    std::uint64_t taken = 0;
    std::uintptr_t end = 0;
    for (;;) {
      const u32 s = b->size;
      if (s > R) {
        end = AsAddress(b) + s;
        // Works down from the block's end. For a block at 0x1000 of 0x100 bytes, R = 16 and
        // alignment 32, end - R is 0x10F0 and p becomes 0x10E0; taken is 32 + 4 = 36, which leaves
        // 220 bytes below and 16 bytes of slack above the payload.
        p = (end - R) & mask;
        taken = static_cast<std::uint64_t>(end - p) + 4;
        // Also rejects a p that was rounded down so far that the header would lie below the
        // block's start.
        if (taken <= s) break;
      }
      FreeBlockList* next = b->next;
      b = next;
      if (b == head) OutOfMemory(size, alignment, fromTop);
    }
    const u32 below = b->size - static_cast<u32>(taken);
    // The free block only shrinks from its upper end, so its record and its place in the ring stay
    // valid and nothing has to be relinked.
    if (below > TZ_HEAP_MIN_BLOCK) {
      b->size = below;
      spanStart = p - 4;
    } else {
      tzDLRingRemove(&m_FreeList, b);
      spanStart = AsAddress(b);
    }
    spanEnd = end;
    // Must come before the gap, slack and header words are written, since they all lie in this
    // span.
    TZ_HEAP_UNPOISON(reinterpret_cast<void*>(spanStart), spanEnd - spanStart);
    // The few bytes below the header go along as a gap, in the same form as in the bottom search,
    // so FreeBlock need not know which end a block came from. With nothing below, no flag is set.
    if (below <= TZ_HEAP_MIN_BLOCK && below > 0) {
      header |= TZ_HEAP_GAP_FLAG;
      Word(p - 8) = below;
    }
    slack = static_cast<u32>(end - p - R);
  }

  if (slack > 0) {
    header |= TZ_HEAP_SLACK_FLAG;
    Word(p + R) = slack;
  }
  // The size limit checked on entry keeps the two flag bits free of size bits.
  Word(p - 4) = header;
  return reinterpret_cast<void*>(p);
}

void MemoryAllocator::Free(void* p) {
  DrainDeferred();
  FreeBlock(p);
}

// Rebuilds the span from the header alone. For the top example, p = 0x10E0 gives R + 4 = 20, plus
// 16 of slack = 36 bytes from 0x10DC, which touches the 220-byte block at 0x1000 and restores the
// original 256 bytes. It does not drain the queue, so DrainDeferred can call it without recursion.
void MemoryAllocator::FreeBlock(void* p) {
  if (p == nullptr) return;
  const std::uintptr_t a = AsAddress(p);
  const u32 h = Word(a - 4);
  const u32 R = RoundUp4(h & TZ_HEAP_SIZE_MASK);
  u32 length = R + 4;
  if (h & TZ_HEAP_SLACK_FLAG) length += Word(a + R);
  std::uintptr_t start = a - 4;
  if (h & TZ_HEAP_GAP_FLAG) {
    const u32 g = Word(a - 8);
    start -= g;
    length += g;
  }
  FreeBlockList* span = reinterpret_cast<FreeBlockList*>(start);
  // From here on the free record overwrites the start of the span, so header, gap and slack had to
  // be read before.
  span->size = length;
  FreeBlockList* holder = LinkAndMerge(span);
  // Everything of the span is free space now, save the record of the block
  // that holds it; a merged-in next block's record became free space too.
  const std::uintptr_t spanEnd = start + length;
  // If the span was absorbed by the block below it, its own record is dead and is poisoned too.
  const std::uintptr_t poisonFrom = (holder == span) ? start + TZ_HEAP_MIN_BLOCK : start;
  const std::uintptr_t poisonTo =
      (AsAddress(holder) + holder->size > spanEnd) ? spanEnd + TZ_HEAP_MIN_BLOCK : spanEnd;
  TZ_HEAP_POISON(reinterpret_cast<void*>(poisonFrom), poisonTo - poisonFrom);
}

// Merging on every free keeps free blocks from touching each other, so one look at each neighbour
// is enough. Blocks passed in must have their size set already.
FreeBlockList* MemoryAllocator::LinkAndMerge(FreeBlockList* block) {
  // Address order: before the first block above it, or at the very end.
  FreeBlockList* first = tzDLRingGetStart(m_FreeList);
  if (first == nullptr || first > block) {
    tzDLRingAddStart(&m_FreeList, block);
  } else {
    FreeBlockList* above = first->next;
    // Stops at the first block above, or back at the start when there is none; in that case
    // above->prev is the highest block and the new one goes behind it.
    while (above != first && above < block) {
      FreeBlockList* next = above->next;
      above = next;
    }
    FreeBlockList* pred = above->prev;
    tzDLRingInsert(&m_FreeList, pred, block);
  }

  FreeBlockList* next = block->next;
  // The address comparison excludes the ring's wrap from the highest block to the lowest, and a
  // lone block whose next is itself.
  if (next > block && AsBytes(block) + block->size == reinterpret_cast<u8*>(next)) {
    block->size += next->size;
    tzDLRingRemove(&m_FreeList, next);
  }
  FreeBlockList* prev = block->prev;
  // Runs after the upward merge, so block->size already includes the next block. Freeing 0x1040 to
  // 0x1060 between free blocks at 0x1000 (0x40 bytes) and 0x1060 (0x20 bytes) first gives 0x40,
  // then a single block of 0x80.
  if (prev < block && reinterpret_cast<u8*>(prev) + prev->size == AsBytes(block)) {
    prev->size += block->size;
    tzDLRingRemove(&m_FreeList, block);
    return prev;
  }
  return block;
}

// The result is not the largest possible request: each allocation also needs its header, so a free
// block of 64 bytes serves at most 60.
u32 MemoryAllocator::LargestFreeBlock() {
  DrainDeferred();
  LargestFreeBlockCallback cb;
  tzWalkDLRing(m_FreeList, &cb, &LargestFreeBlockCallback::Callback);
  return cb.largest;
}

u32 MemoryAllocator::TotalFreeMemory() {
  DrainDeferred();
  TotalFreeMemCallback cb;
  tzWalkDLRing(m_FreeList, &cb, &TotalFreeMemCallback::Callback);
  return cb.size;
}

void MemoryAllocator::DeferFree(void* p) {
  if (p == nullptr) return;
  // A plain lock-free push: the owner takes the whole stack at once, so no
  // pop races a push.  The link may sit at a 4-aligned address: copy it.
  void* top = m_Deferred.load(std::memory_order_relaxed);
  do {
    // The link must be in place before the exchange publishes p. A failed exchange reloads top, so
    // the link is written anew on each try.
    std::memcpy(p, &top, sizeof top);
  } while (!m_Deferred.compare_exchange_weak(top, p, std::memory_order_release, std::memory_order_relaxed));
}

void MemoryAllocator::DrainDeferred() {
  // A cheap test for the usual empty queue. A push missed here simply waits for the next call.
  if (m_Deferred.load(std::memory_order_relaxed) == nullptr) return;
  // Acquire pairs with the release in DeferFree, so the links written by other threads are visible
  // here.
  void* p = m_Deferred.exchange(nullptr, std::memory_order_acquire);
  while (p != nullptr) {
    void* next;
    // Read before FreeBlock, which may write the free record over these bytes or poison them.
    std::memcpy(&next, p, sizeof next);
    FreeBlock(p);
    p = next;
  }
}

// A total well above the request beside a small largest block points to fragmentation, not
// exhaustion. The size shown is the one after raising to 12.
void MemoryAllocator::OutOfMemory(u32 size, u32 alignment, bool fromTop) {
  OSReport("MemoryAllocator: out of memory: no free block holds %u bytes aligned to %u from the %s (heap %p to %p)\n",
           size, alignment, fromTop ? "top" : "bottom", static_cast<void*>(m_pBase), static_cast<void*>(m_pEnd));
  OSReport("Total Free Memory: %d\n", static_cast<int>(TotalFreeMemory()));
  OSReport("Largest Free Block: %d\n", static_cast<int>(LargestFreeBlock()));
  tzBreak("out of memory");
}

// ---- halting ------------------------------------------------------------------------

void tzBreak(const char* reason) { OSPanic(__FILE__, __LINE__, "%s", reason); }

// ---- start-up -------------------------------------------------------------------------

void tzInitMemory() {
  if (s_MemoryInitialized) return;
  // Set before any set-up call, so that an allocation made by one of them does not start the
  // set-up again; AllocateFromMainHeap sends it to the C library instead.
  s_MemoryInitialized = 1;
  // Whoever sets memory up is the main thread: the heaps serve it alone.
  OSRecordMainThread();

  if (!VMInit(TZ_VIRTUAL_PAGE_CACHE, TZ_VIRTUAL_AUDIO_START, TZ_VIRTUAL_HEAP_SIZE))
    tzBreak("tzInitMemory: the virtual-memory service did not start");
  void* virtualBase = VMAlloc(TZ_VIRTUAL_HEAP_ADDRESS, TZ_VIRTUAL_HEAP_SIZE);
  if (virtualBase == nullptr) tzBreak("tzInitMemory: the virtual heap's range could not be mapped");

  DVDInit();
  VIInit();
  PADInit();

  void* arenaLo = OSGetArenaLo();
  void* arenaHi = OSGetArenaHi();
  // The OS allocator takes its bookkeeping for one heap from the low end of the arena and returns
  // the new low end, from which the heap may start.
  arenaLo = OSInitAlloc(arenaLo, arenaHi, 1);
  OSSetArenaLo(arenaLo);
  // Both ends are rounded inwards to 32 bytes: a low end of 0x1004 becomes 0x1020, and a high end
  // of 0x20FF becomes 0x20E0.
  u8* heapLo = reinterpret_cast<u8*>((AsAddress(arenaLo) + 31) & ~std::uintptr_t{31});
  u8* heapHi = reinterpret_cast<u8*>(AsAddress(arenaHi) & ~std::uintptr_t{31});
  OSHeapHandle heap = OSCreateHeap(heapLo, heapHi);
  if (heap == OS_NO_HEAP) tzBreak("tzInitMemory: the OS heap could not be created");
  OSSetCurrentHeap(heap);
  // The heap now covers the rest of the arena, so the arena is marked as used up.
  OSSetArenaLo(arenaHi);
  s_OSHeapLo = heapLo;
  s_OSHeapHi = heapHi;

  const std::size_t range = static_cast<std::size_t>(heapHi - heapLo);
  // The first test keeps the subtraction from wrapping and leaves room for a free record; the
  // second makes sure that the size fits the u32 below. A range of 0x1800000 bytes gives a main
  // heap of 0x17C0000.
  if (range <= TZ_OS_HEAP_RESERVE + TZ_HEAP_MIN_BLOCK || range - TZ_OS_HEAP_RESERVE > 0xFFFFFFFFu) {
    OSReport("tzInitMemory: an arena of %zu bytes cannot hold the main heap\n", range);
    tzBreak("tzInitMemory: unusable arena");
  }
  const u32 mainSize = static_cast<u32>(range - TZ_OS_HEAP_RESERVE);
  void* mainBlock = OSAllocFromHeap(heap, mainSize);
  if (mainBlock == nullptr) {
    OSReport("tzInitMemory: the OS heap has no %u bytes for the main heap\n", mainSize);
    tzBreak("tzInitMemory: no main heap");
  }
  // Must precede Initialize, which writes the free record into this memory and poisons the rest.
  OSFillArena(mainBlock, mainSize, TZ_HEAP_FILL);

  // From this call on, main-thread allocations move from the C library to the main heap. Blocks
  // handed out earlier lie outside its range, and tzFree still returns them to the C library.
  StandardAllocator.Initialize(mainBlock, mainSize);
  VirtualAllocator.Initialize(virtualBase, TZ_VIRTUAL_HEAP_SIZE);

  OSReport("After tzInitMemory\n");
  OSReport("Free Memory: %u\n", StandardAllocator.TotalFreeMemory());
  OSReport("Largest Free Block: %u\n", StandardAllocator.LargestFreeBlock());
}

// ---- allocation entry points ---------------------------------------------------------------

namespace {

// Other threads, and the main thread while the heaps are being set up, use the
// C library.  Null when it has no memory.
void* HostAllocate(std::size_t size, std::size_t alignment) {
  // malloc(0) may return null, which the callers would take for lack of memory.
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + alignment - 1) & ~(alignment - 1);
  // The sum wrapped round. Otherwise 33 bytes at alignment 32 become 64.
  if (rounded < size) return nullptr;
  return std::aligned_alloc(alignment, rounded);
}

[[noreturn]] void HostOutOfMemory(std::size_t size, std::size_t alignment) {
  OSReport("tzMalloc: the C library has no %zu bytes aligned to %zu for this thread\n", size, alignment);
  tzBreak("out of memory");
}

// The main heap on the main thread once it exists; null only from the C
// library path.
void* AllocateFromMainHeap(std::size_t size, std::size_t alignment, bool fromTop) {
  // Tested first, because the free ring has no lock and only the main thread may touch it.
  if (!OSIsMainThread()) return HostAllocate(size, alignment);
  if (!s_MemoryInitialized) tzInitMemory();
  // tzInitMemory's own set-up (the disc and video libraries) may allocate
  // before the main heap exists.
  if (!StandardAllocator.IsInitialized()) return HostAllocate(size, alignment);
  // Checked before the casts to u32: an alignment of 0x100000000 would be cut to 0 and pass as the
  // minimum of 4.
  if (size > TZ_HEAP_MAX_REQUEST || alignment > 0x80000000u) {
    OSReport("tzMalloc: a request of %zu bytes aligned to %zu is beyond the heap's limit of %u bytes\n", size,
             alignment, TZ_HEAP_MAX_REQUEST);
    tzBreak("allocation request too large");
  }
  return StandardAllocator.Allocate(static_cast<u32>(size), static_cast<u32>(alignment), fromTop);
}

void* AllocateOrHalt(std::size_t size, std::size_t alignment, bool fromTop) {
  void* p = AllocateFromMainHeap(size, alignment, fromTop);
  if (p == nullptr) HostOutOfMemory(size, alignment);
  return p;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  void* p = AllocateFromMainHeap(size, alignment, false);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// Other threads only queue the block; its bytes become free space when the main thread next drains
// the heap.
void FreeToHeap(MemoryAllocator& heap, void* p) {
  if (OSIsMainThread()) {
    heap.Free(p);
  } else {
    heap.DeferFree(p);
  }
}

// Before set-up both ends are null, so the range is empty and nothing matches.
bool InOSHeap(const void* p) { return AsAddress(p) >= AsAddress(s_OSHeapLo) && AsAddress(p) < AsAddress(s_OSHeapHi); }

void* AllocateFromVirtualHeap(u32 size, bool fromTop) {
  if (!OSIsMainThread()) {
    void* p = HostAllocate(size, TZ_VIRTUAL_ALIGNMENT);
    if (p == nullptr) HostOutOfMemory(size, TZ_VIRTUAL_ALIGNMENT);
    return p;
  }
  // Unlike tzMalloc, this path does not start the set-up itself but halts.
  if (!VirtualAllocator.IsInitialized()) {
    OSReport("tzVirtualAlloc: %u bytes asked before the heaps were set up (tzInit)\n", size);
    tzBreak("tzVirtualAlloc before tzInit");
  }
  return VirtualAllocator.Allocate(size, TZ_VIRTUAL_ALIGNMENT, fromTop);
}

}  // namespace

#if TZ_RELEASE
void* tzMalloc(u32 size, u32 alignment, bool fromTop) { return AllocateOrHalt(size, alignment, fromTop); }
void* tzVirtualAlloc(u32 size, bool fromTop) { return AllocateFromVirtualHeap(size, fromTop); }
#else
void* tzMalloc(u32 size, u32 alignment, bool fromTop, const char*, int, const char*) {
  return AllocateOrHalt(size, alignment, fromTop);
}
// This build's signature has no fromTop, so the block comes from the bottom; the call-site
// arguments are ignored.
void* tzVirtualAlloc(u32 size, const char*, int, const char*) {
  return AllocateFromVirtualHeap(size, /*fromTop=*/false);
}
#endif

void* tzMalloc(u32 size) { return AllocateOrHalt(size, TZ_DEFAULT_ALIGNMENT, false); }

void tzFree(void* p) {
  if (p == nullptr) return;
  // The main heap is itself a block of the OS heap and lies within its range, so it must be tested
  // before InOSHeap.
  if (StandardAllocator.Owns(p)) {
    FreeToHeap(StandardAllocator, p);
  } else if (VirtualAllocator.Owns(p)) {
    FreeToHeap(VirtualAllocator, p);
  } else if (InOSHeap(p)) {
    OSReport("tzFree: %p is an OS-heap block; it goes back through tzDebugFree\n", p);
    tzDebugFree(p);
  } else {
    // Blocks that HostAllocate gave to other threads, or to the main thread during set-up, end up
    // here.
    std::free(p);
  }
}

void tzVirtualFree(void* p) { tzFree(p); }

// A query also drains the queue and walks the ring, so it belongs on the main thread like
// Allocate.
u32 tzVirtualTotalFree() { return VirtualAllocator.TotalFreeMemory(); }
u32 tzVirtualLargestBlock() { return VirtualAllocator.LargestFreeBlock(); }

void* tzDebugAlloc(u32 size) {
  if (!s_MemoryInitialized) tzInitMemory();
  void* p = OSAllocFromHeap(OSGetCurrentHeap(), size);
  if (p == nullptr) OSReport("tzDebugAlloc: the OS heap has no %u bytes free\n", size);
  return p;
}

// Relies on the current OS heap still being the one the block came from.
void tzDebugFree(void* p) { OSFreeToHeap(OSGetCurrentHeap(), p); }

// ---- global new and delete --------------------------------------------------------------------
// Every executable linking the engine core allocates through these.

void* operator new(std::size_t size) { return AllocateOrThrow(size, TZ_DEFAULT_ALIGNMENT); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, TZ_DEFAULT_ALIGNMENT); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
// Null is possible only on the C library path; an exhausted main heap halts the program here too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateFromMainHeap(size, TZ_DEFAULT_ALIGNMENT, false);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateFromMainHeap(size, TZ_DEFAULT_ALIGNMENT, false);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateFromMainHeap(size, static_cast<std::size_t>(alignment), false);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateFromMainHeap(size, static_cast<std::size_t>(alignment), false);
}

// Size and alignment arguments are not needed in any of these forms: the address selects the heap,
// and the block's header holds its size and gap.
void operator delete(void* p) noexcept { tzFree(p); }
void operator delete[](void* p) noexcept { tzFree(p); }
void operator delete(void* p, std::size_t) noexcept { tzFree(p); }
void operator delete[](void* p, std::size_t) noexcept { tzFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { tzFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { tzFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { tzFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { tzFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { tzFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { tzFree(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { tzFree(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { tzFree(p); }
