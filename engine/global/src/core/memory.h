// The engine's heaps: the main heap, the virtual heap and the OS heap.
//
// Every tzMalloc, global new and new[] of the main thread comes from the main
// heap; tzVirtualAlloc from the 9 MiB virtual heap; tzDebugAlloc from the OS
// heap.  tzFree picks the heap by address range.  Allocation never returns
// null: running out of memory halts the program with a report.
#pragma once

#include <atomic>

#include "engine/global/src/core/relptr.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

// Header word of an allocated block (the word just below the pointer).
constexpr u32 TZ_HEAP_GAP_FLAG   = 0x80000000u;   // leading gap; its length less 4 at p - 8
constexpr u32 TZ_HEAP_SLACK_FLAG = 0x40000000u;   // trailing slack; its length at p + R
constexpr u32 TZ_HEAP_SIZE_MASK  = 0x3FFFFFFFu;   // the requested size, raised to 12
// Requests must fit the header's size bits.
constexpr u32 TZ_HEAP_MAX_REQUEST = TZ_HEAP_SIZE_MASK;
// Smallest request and smallest free block: the free-block record.
constexpr u32 TZ_HEAP_MIN_BLOCK = 12;

// The virtual heap: 9 MiB at this console address, paged from audio memory
// from TZ_VIRTUAL_AUDIO_START through a 1 MiB main-memory page cache.
constexpr u32 TZ_VIRTUAL_HEAP_ADDRESS = 0x7E000000u;
constexpr u32 TZ_VIRTUAL_HEAP_SIZE    = 0x900000u;
constexpr u32 TZ_VIRTUAL_AUDIO_START  = 0x700000u;
constexpr u32 TZ_VIRTUAL_PAGE_CACHE   = 0x100000u;
constexpr u32 TZ_VIRTUAL_ALIGNMENT    = 32;
// What the main heap leaves of the arena to the OS heap (tzDebugAlloc).
constexpr u32 TZ_OS_HEAP_RESERVE = 0x40000u;
// Fresh main-heap bytes read this until written.
constexpr u8 TZ_HEAP_FILL = 0xCD;

// ---- structs ---------------------------------------------------------------------

// The record a free block keeps in its own first bytes.  The links are 32-bit
// self-relative offsets, so the record stays 12 bytes on a 64-bit host as it
// was on the console and every size rule of the allocator holds unchanged.
struct FreeBlockList {
  tzRelPtr<FreeBlockList> next;
  tzRelPtr<FreeBlockList> prev;
  u32 size;   // bytes of the whole free block, this record included
};
static_assert(sizeof(FreeBlockList) == 12, "free-block record must stay 12 bytes");

class MemoryAllocator {
public:
  // Makes [base, base + size) the only free block; base 4-aligned, size >= 12.
  // Call once per range, before any other use.
  void Initialize(void* base, u32 size);
  // A block of at least size bytes aligned to max(alignment, 4) (a power of
  // two), first fit from the low end or, with fromTop, the highest block first.
  // Never returns null.
  void* Allocate(u32 size, u32 alignment, bool fromTop);
  // Gives a block back and merges it with its free neighbours; null is ignored.
  void Free(void* p);
  // Whole free blocks, records included: the largest one (0 when none) and
  // the sum of all.  Blocks queued by DeferFree are given back first.
  u32 LargestFreeBlock();
  u32 TotalFreeMemory();

  // Address range given to Initialize: tzFree tells the heaps apart by it.
  bool Owns(const void* p) const;
  // False until Initialize has given the allocator its range.
  bool IsInitialized() const { return m_pBase != nullptr; }

  // Safe from any thread: queues a block of this heap for the owning thread,
  // which frees it at its next Allocate, Free or query.  The heap itself is
  // never touched here.
  void DeferFree(void* p);

  FreeBlockList* m_FreeList = nullptr;

private:
  void FreeBlock(void* p);
  void DrainDeferred();
  // Links a new free block in address order and merges it with its
  // neighbours; returns the free block that now holds its bytes.
  FreeBlockList* LinkAndMerge(FreeBlockList* block);
  [[noreturn]] void OutOfMemory(u32 size, u32 alignment, bool fromTop);

  u8* m_pBase = nullptr;
  u8* m_pEnd = nullptr;
  // Blocks freed by other threads, linked through their first data bytes.
  std::atomic<void*> m_Deferred{nullptr};
};

extern MemoryAllocator StandardAllocator;
extern MemoryAllocator VirtualAllocator;
extern u8 s_MemoryInitialized;

// The default alignment of tzMalloc(size) and the global new.  The console used
// 8; the C++ ABI of this host promises alignof(max_align_t) from operator new.
constexpr u32 TZ_DEFAULT_ALIGNMENT = alignof(std::max_align_t);

// ---- start-up ----------------------------------------------------------------------

// Sets the heaps up once (later calls do nothing); every allocation entry
// point calls it first, so static initialisation may allocate.
void tzInitMemory();

// ---- allocation ------------------------------------------------------------------------
// On the main thread these use the engine heaps; on any other thread the
// allocation calls use the C library, and the free calls queue engine-heap
// blocks for the main thread.  Allocation never returns null.

#if TZ_RELEASE
void* tzMalloc(u32 size, u32 alignment, bool fromTop);
void* tzVirtualAlloc(u32 size, bool fromTop = false);
#else
void* tzMalloc(u32 size, u32 alignment, bool fromTop, const char* file, int line, const char* message);
void* tzVirtualAlloc(u32 size, const char* file = nullptr, int line = 0, const char* message = nullptr);
#endif
// Alignment TZ_DEFAULT_ALIGNMENT, from the bottom of the main heap.
void* tzMalloc(u32 size);
// Gives a block back to the heap whose address range holds it: main, virtual,
// or the C library for anything else; null does nothing.
void  tzFree(void* p);
// The same routing as tzFree (a block is only ever given back where it lies).
void  tzVirtualFree(void* p);
u32   tzVirtualTotalFree();
u32   tzVirtualLargestBlock();
// The developer profiler's nodes, from the OS heap; null (reported) when it
// is full.  Give them back with tzDebugFree only.
void* tzDebugAlloc(u32 size);
void  tzDebugFree(void* p);

// Allocation sites pass their place in the source in the development program
// only; the macros keep one call for both programs.
#if TZ_RELEASE
#define TZ_MALLOC(size, alignment, fromTop, message) tzMalloc((size), (alignment), (fromTop))
#define TZ_VIRTUAL_ALLOC(size, message) tzVirtualAlloc((size))
#else
#define TZ_MALLOC(size, alignment, fromTop, message) \
  tzMalloc((size), (alignment), (fromTop), __FILE__, __LINE__, (message))
#define TZ_VIRTUAL_ALLOC(size, message) tzVirtualAlloc((size), __FILE__, __LINE__, (message))
#endif

// Halts the program with the reason on the report channel.
[[noreturn]] void tzBreak(const char* reason);
