// The console OS services over Linux.
#include "sdk/os/os.h"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__) || (defined(TZ_SANITIZE) && TZ_SANITIZE)
#include <sanitizer/lsan_interface.h>
#define OS_LEAK_ROOTS 1
#endif

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ---- arena -------------------------------------------------------------------

// Room for the OS heap's bookkeeping and the 32-byte rounding of the heap range.
constexpr std::size_t kArenaSlack = 64u * 1024u;
constexpr std::size_t kArenaSize = OS_ARENA_MAIN_HEAP_SIZE + OS_ARENA_OS_HEAP_SIZE + kArenaSlack;

constexpr std::size_t kPage = 4096;
// The arena starts on a large-page boundary, so that the main heap at its
// low end is made of whole large pages where it falls back to them.
constexpr std::size_t kLargePage = 2u * 1024u * 1024u;

// Filling the main heap, measured on a virtual machine where each fresh
// 4 KiB page costs 20 to 50 us: faulting 64 MiB in page by page costs 0.4 to
// 0.7 s; on large pages populated in one request 12 to 320 ms, and all of
// them stay resident.  Instead a block of fill pages in a memory file is
// mapped privately over the range again and again: 1 to 3 ms, and a page
// costs its copy only when it is first written (start-up writes about 3 of
// the 64 MiB).  A block of 1 MiB keeps the mappings few (64) and the file
// small.
constexpr std::size_t kFillBlock = 1024u * 1024u;

std::uint8_t* s_ArenaLo = nullptr;
std::uint8_t* s_ArenaHi = nullptr;

std::uintptr_t AlignUp(std::uintptr_t v, std::size_t to) { return (v + to - 1) & ~static_cast<std::uintptr_t>(to - 1); }
std::uintptr_t AlignDown(std::uintptr_t v, std::size_t to) { return v & ~static_cast<std::uintptr_t>(to - 1); }

// Kept for good: see UseLargePagesForTheHostHeap.  Nothing reads it, so
// without volatile the compiler would drop the allocation too.
void* volatile s_SmallPageStretch = nullptr;

// The C library's heap serves the graphics driver, its shader compiler and
// the host's own buffers: some 16 MiB at start-up, which page by page cost
// a fault per 4 KiB.  Its main arena grows once by enough for them, that
// range is backed by large pages, and blocks up to 32 MiB come from it
// instead of a mapping each.  Sanitizer builds bring their own allocator.
void UseLargePagesForTheHostHeap() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && !defined(__SANITIZE_ADDRESS__) && \
    !(defined(TZ_SANITIZE) && TZ_SANITIZE)
  constexpr std::size_t kGrowth = 64u * 1024u * 1024u;
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 2 * kGrowth);
  mallopt(M_TOP_PAD, kGrowth);
  // A block beyond what the arena has left makes it grow now.
  void* probe = std::malloc(kLargePage);
  const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(probe);
  std::free(probe);
  // An arena that could not grow in place has no range to advise.
  if (probe == nullptr || at > top || top - at > 2 * kGrowth) return;
  const std::uintptr_t from = AlignUp(at, kLargePage);
  const std::uintptr_t to = AlignDown(top, kLargePage);
  if (to <= from || madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0) return;
  // The arena's free end starts below the first large page: a block kept
  // for good covers the rest of that small-page stretch, so that what is
  // allocated next lies on large pages.  Nothing writes it, so it takes no
  // memory.
  constexpr std::size_t kChunkHeader = 2 * sizeof(std::size_t);
  if (from - at > 4 * kChunkHeader) s_SmallPageStretch = std::malloc(from - at - kChunkHeader);
#endif
}

void EnsureArena() {
  if (s_ArenaLo != nullptr) return;
  UseLargePagesForTheHostHeap();
  const std::size_t mapped = kArenaSize + kLargePage;
  void* block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) OSPanic(__FILE__, __LINE__, "cannot map the %zu-byte memory arena", kArenaSize);
  std::uint8_t* base = static_cast<std::uint8_t*>(block);
  std::uint8_t* lo = reinterpret_cast<std::uint8_t*>(AlignUp(reinterpret_cast<std::uintptr_t>(base), kLargePage));
  // Give back what the alignment left over at either end.
  if (lo > base) munmap(base, static_cast<std::size_t>(lo - base));
  std::uint8_t* end = base + mapped;
  std::uint8_t* hi = lo + AlignUp(kArenaSize, kPage);
  if (end > hi) munmap(hi, static_cast<std::size_t>(end - hi));
  s_ArenaLo = lo;
  s_ArenaHi = lo + kArenaSize;
#if defined(OS_LEAK_ROOTS)
  // The engine's heaps live here, out of the C library's sight: the leak
  // checker reads the arena for pointers to what the C library holds.
  __lsan_register_root_region(lo, kArenaSize);
#endif
}

// Sets [from, to) to the word repeated; both ends are multiples of 4.
void FillWords(std::uintptr_t from, std::uintptr_t to, std::uint32_t word) {
  std::uint32_t* p = reinterpret_cast<std::uint32_t*>(from);
  for (std::uintptr_t at = from; at < to; at += sizeof(word)) *p++ = word;
}

// The fill block's bytes: one page of the word handed to the file as many
// times as the block holds.
bool WriteFillBlock(int fd, std::uint32_t word) {
  alignas(4) std::uint8_t page[kPage];
  FillWords(reinterpret_cast<std::uintptr_t>(page), reinterpret_cast<std::uintptr_t>(page + kPage), word);
  constexpr int kPieces = 64;
  iovec pieces[kPieces];
  for (iovec& piece : pieces) piece = iovec{page, sizeof(page)};
  std::size_t done = 0;
  while (done < kFillBlock) {
    const std::size_t count = std::min<std::size_t>(kPieces, (kFillBlock - done) / kPage);
    const ssize_t wrote = pwritev(fd, pieces, static_cast<int>(count), static_cast<off_t>(done));
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Maps the fill block privately over the whole pages [from, to): a page
// that is only read shows the block's page, a page that is written gets its
// own copy then.  False when the host refuses; the range is then fresh
// memory again.
bool MapFillPages(std::uintptr_t from, std::uintptr_t to, std::uint32_t word) {
  const int fd = memfd_create("arena fill", MFD_CLOEXEC);
  if (fd < 0) return false;
  bool mapped = ftruncate(fd, static_cast<off_t>(kFillBlock)) == 0 && WriteFillBlock(fd, word);
  bool replaced = false;
  for (std::uintptr_t at = from; mapped && at < to; at += kFillBlock) {
    const std::size_t length = std::min<std::size_t>(kFillBlock, to - at);
    mapped = mmap(reinterpret_cast<void*>(at), length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, 0) !=
             MAP_FAILED;
    replaced = true;
  }
  // The mappings keep the file open.
  close(fd);
  if (mapped) return true;
  // A refused mapping may have left a hole.
  if (replaced && mmap(reinterpret_cast<void*>(from), to - from, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
    OSPanic(__FILE__, __LINE__, "OSFillArena: the arena at %p lost its memory", reinterpret_cast<void*>(from));
  return false;
}

// Without fill pages: large pages populated in one request, then the fill.
void FillOnLargePages(std::uintptr_t from, std::uintptr_t to, std::uint32_t word) {
  const std::uintptr_t largeFrom = AlignUp(from, kLargePage);
  const std::uintptr_t largeTo = AlignDown(to, kLargePage);
  if (largeTo > largeFrom) madvise(reinterpret_cast<void*>(largeFrom), largeTo - largeFrom, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  // Refused by kernels without it: the fill then faults the pages in.
  madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
  FillWords(from, to, word);
}

// Both ends of [from, to) are multiples of 4, so every page starts the word
// afresh.
void FillRange(std::uintptr_t from, std::uintptr_t to, std::uint32_t word) {
  const std::uintptr_t pageFrom = AlignUp(from, kPage);
  const std::uintptr_t pageTo = AlignDown(to, kPage);
  if (pageTo <= pageFrom) {
    FillWords(from, to, word);
    return;
  }
  // The pages the range shares with its neighbours are filled in place.
  FillWords(from, pageFrom, word);
  FillWords(pageTo, to, word);
  if (!MapFillPages(pageFrom, pageTo, word)) FillOnLargePages(pageFrom, pageTo, word);
}

}  // namespace

void OSFillArena(void* start, std::size_t size, std::uint8_t value) {
  const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t to = from + size;
  // The ends to the next multiples of 4 inwards.
  const std::uintptr_t wordFrom = std::min(AlignUp(from, 4), to);
  const std::uintptr_t wordTo = std::max(AlignDown(to, 4), wordFrom);
  std::memset(start, value, wordFrom - from);
  std::memset(reinterpret_cast<void*>(wordTo), value, to - wordTo);
  FillRange(wordFrom, wordTo, 0x01010101u * value);
}

bool OSFillArenaWords(void* start, std::size_t size, std::uint32_t word) {
  const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(start);
  if (from % 4 != 0 || size % 4 != 0) {
    OSReport("OSFillArenaWords: %zu bytes at %p are not whole words\n", size, start);
    return false;
  }
  FillRange(from, from + size, word);
  return true;
}

namespace {

// ---- OS heaps --------------------------------------------------------------------
// A plain first-fit heap: 32-byte aligned blocks, each preceded by a 32-byte
// header holding its size; free blocks are kept in address order and merged.

constexpr std::size_t kHeapAlign = 32;
constexpr int kMaxHeaps = 4;

struct HeapBlock {
  std::size_t size;   // bytes of the whole block, header included
  HeapBlock* next;    // next free block (free list only)
};
static_assert(sizeof(HeapBlock) <= kHeapAlign, "heap header must fit one alignment unit");

struct HeapDesc {
  std::uint8_t* start;
  std::uint8_t* end;
  HeapBlock* freeList;
  bool used;
};

HeapDesc* s_Heaps = nullptr;
int s_HeapCount = 0;
OSHeapHandle s_CurrentHeap = OS_NO_HEAP;

std::size_t RoundUp(std::size_t v, std::size_t a) { return (v + a - 1) & ~(a - 1); }

bool ValidHeap(OSHeapHandle heap) { return heap >= 0 && heap < s_HeapCount && s_Heaps[heap].used; }

// ---- time ------------------------------------------------------------------------

std::atomic<bool> s_FixedFrame{false};
std::atomic<std::uint32_t> s_FixedTick{0};
std::uint32_t s_TicksPerFrame = OS_TIMER_CLOCK / 60u;

// ---- threads -----------------------------------------------------------------------

std::atomic<bool> s_MainRecorded{false};
pthread_t s_MainThread;

}  // namespace

void* OSGetArenaLo() { EnsureArena(); return s_ArenaLo; }
void* OSGetArenaHi() { EnsureArena(); return s_ArenaHi; }
void OSSetArenaLo(void* lo) { s_ArenaLo = static_cast<std::uint8_t*>(lo); }
void OSSetArenaHi(void* hi) { s_ArenaHi = static_cast<std::uint8_t*>(hi); }

void* OSInitAlloc(void* lo, void* hi, int maxHeaps) {
  if (maxHeaps < 1 || maxHeaps > kMaxHeaps)
    OSPanic(__FILE__, __LINE__, "OSInitAlloc: %d heaps asked, 1 to %d supported", maxHeaps, kMaxHeaps);
  std::uint8_t* base = static_cast<std::uint8_t*>(lo);
  std::size_t book = RoundUp(sizeof(HeapDesc) * static_cast<std::size_t>(maxHeaps), kHeapAlign);
  if (base + book > static_cast<std::uint8_t*>(hi)) OSPanic(__FILE__, __LINE__, "OSInitAlloc: arena too small");
  s_Heaps = reinterpret_cast<HeapDesc*>(base);
  s_HeapCount = maxHeaps;
  for (int i = 0; i < maxHeaps; ++i) s_Heaps[i] = HeapDesc{nullptr, nullptr, nullptr, false};
  s_CurrentHeap = OS_NO_HEAP;
  return base + book;
}

OSHeapHandle OSCreateHeap(void* start, void* end) {
  std::uint8_t* s = reinterpret_cast<std::uint8_t*>(RoundUp(reinterpret_cast<std::uintptr_t>(start), kHeapAlign));
  std::uint8_t* e = reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(end) & ~(kHeapAlign - 1));
  for (int i = 0; i < s_HeapCount; ++i) {
    if (s_Heaps[i].used) continue;
    if (e <= s + kHeapAlign) {
      OSReport("OSCreateHeap: range of %td bytes is too small for a heap\n", e - s);
      return OS_NO_HEAP;
    }
    HeapBlock* block = reinterpret_cast<HeapBlock*>(s);
    block->size = static_cast<std::size_t>(e - s);
    block->next = nullptr;
    s_Heaps[i] = HeapDesc{s, e, block, true};
    return i;
  }
  OSReport("OSCreateHeap: no free heap descriptor (OSInitAlloc was given %d)\n", s_HeapCount);
  return OS_NO_HEAP;
}

OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap) {
  OSHeapHandle previous = s_CurrentHeap;
  s_CurrentHeap = heap;
  return previous;
}

OSHeapHandle OSGetCurrentHeap() { return s_CurrentHeap; }

void* OSAllocFromHeap(OSHeapHandle heap, std::size_t size) {
  if (!ValidHeap(heap)) {
    OSReport("OSAllocFromHeap: heap %d does not exist\n", heap);
    return nullptr;
  }
  std::size_t need = RoundUp(size, kHeapAlign) + kHeapAlign;
  HeapBlock** link = &s_Heaps[heap].freeList;
  for (HeapBlock* b = *link; b != nullptr; link = &b->next, b = b->next) {
    if (b->size < need) continue;
    if (b->size - need >= 2 * kHeapAlign) {
      HeapBlock* rest = reinterpret_cast<HeapBlock*>(reinterpret_cast<std::uint8_t*>(b) + need);
      rest->size = b->size - need;
      rest->next = b->next;
      *link = rest;
      b->size = need;
    } else {
      *link = b->next;
    }
    b->next = nullptr;
    return reinterpret_cast<std::uint8_t*>(b) + kHeapAlign;
  }
  return nullptr;
}

void OSFreeToHeap(OSHeapHandle heap, void* p) {
  if (p == nullptr) return;
  if (!ValidHeap(heap)) {
    OSReport("OSFreeToHeap: heap %d does not exist\n", heap);
    return;
  }
  HeapDesc& h = s_Heaps[heap];
  std::uint8_t* raw = static_cast<std::uint8_t*>(p) - kHeapAlign;
  if (raw < h.start || raw >= h.end) {
    OSReport("OSFreeToHeap: %p is not a block of heap %d\n", p, heap);
    return;
  }
  HeapBlock* block = reinterpret_cast<HeapBlock*>(raw);
  HeapBlock* prev = nullptr;
  HeapBlock* next = h.freeList;
  while (next != nullptr && next < block) {
    prev = next;
    next = next->next;
  }
  block->next = next;
  if (prev != nullptr) prev->next = block; else h.freeList = block;
  if (next != nullptr && raw + block->size == reinterpret_cast<std::uint8_t*>(next)) {
    block->size += next->size;
    block->next = next->next;
  }
  if (prev != nullptr && reinterpret_cast<std::uint8_t*>(prev) + prev->size == raw) {
    prev->size += block->size;
    prev->next = block->next;
  }
}

// ---- virtual memory ------------------------------------------------------------

bool VMInit(std::uint32_t, std::uint32_t, std::uint32_t) {
  // The host has memory enough: the page cache and the audio-memory backing
  // need no set-up, the range is mapped whole by VMAlloc.
  return true;
}

void* VMAlloc(std::uint32_t consoleAddress, std::uint32_t size) {
  void* hint = reinterpret_cast<void*>(static_cast<std::uintptr_t>(consoleAddress));
  void* block = mmap(hint, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (block == MAP_FAILED) block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) {
    OSReport("VMAlloc: cannot map %u bytes of virtual memory\n", size);
    return nullptr;
  }
#if defined(OS_LEAK_ROOTS)
  __lsan_register_root_region(block, size);
#endif
  return block;
}

// ---- tick counter --------------------------------------------------------------

namespace {

// Where the fixed-frame count starts.
constexpr std::uint32_t kFixedFrameFirstTick = 0;

}  // namespace

std::uint32_t OSGetTick() {
  if (s_FixedFrame.load(std::memory_order_relaxed)) return s_FixedTick.load(std::memory_order_relaxed);
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // 40.5 MHz = 81/2000 ticks per nanosecond.
  unsigned __int128 ns = static_cast<unsigned __int128>(ts.tv_sec) * 1000000000u + static_cast<unsigned>(ts.tv_nsec);
  return static_cast<std::uint32_t>(ns * 81u / 2000u);
}

void OSSetFixedFrameMode(bool enabled, std::uint32_t framesPerSecond) {
  if (enabled) {
    if (framesPerSecond == 0) framesPerSecond = 60;
    s_TicksPerFrame = OS_TIMER_CLOCK / framesPerSecond;
    // The fixed count starts from the same place in every run (the start-up
    // seeds its random numbers from the tick, so a headless run repeats);
    // switched on again later, it goes on from where it stood.
    static bool s_FixedStarted = false;
    if (!s_FixedStarted) {
      s_FixedTick.store(kFixedFrameFirstTick);
      s_FixedStarted = true;
    }
  }
  s_FixedFrame.store(enabled);
}

bool OSIsFixedFrameMode() { return s_FixedFrame.load(std::memory_order_relaxed); }

void OSAdvanceFixedFrame() {
  if (s_FixedFrame.load(std::memory_order_relaxed)) s_FixedTick.fetch_add(s_TicksPerFrame, std::memory_order_relaxed);
}

// ---- console type -------------------------------------------------------------

namespace {
#if TZ_RELEASE
std::uint32_t s_ConsoleType = OS_CONSOLE_RETAIL;
#else
std::uint32_t s_ConsoleType = OS_CONSOLE_HDEV;
#endif
}  // namespace

std::uint32_t OSGetConsoleType() { return s_ConsoleType; }

void OSSetConsoleType(std::uint32_t type) { s_ConsoleType = type; }

// ---- reset button ---------------------------------------------------------------

namespace {
OSResetButtonSource s_ResetButtonSource = nullptr;
}  // namespace

OSResetButtonSource OSSetResetButtonSource(OSResetButtonSource source) {
  const OSResetButtonSource previous = s_ResetButtonSource;
  s_ResetButtonSource = source;
  return previous;
}

bool OSGetResetButtonState() { return s_ResetButtonSource != nullptr && s_ResetButtonSource(); }

// ---- powering off ---------------------------------------------------------------

namespace {
std::atomic<bool> s_PowerOff{false};
}  // namespace

void OSRequestPowerOff() { s_PowerOff.store(true); }

bool OSPowerOffRequested() { return s_PowerOff.load(); }

// ---- threads --------------------------------------------------------------------

void OSRecordMainThread() {
  bool expected = false;
  if (s_MainRecorded.load(std::memory_order_acquire)) return;
  s_MainThread = pthread_self();
  s_MainRecorded.compare_exchange_strong(expected, true, std::memory_order_release);
}

bool OSIsMainThread() {
  if (!s_MainRecorded.load(std::memory_order_acquire)) OSRecordMainThread();
  return pthread_equal(s_MainThread, pthread_self()) != 0;
}

void OSYieldThread() { sched_yield(); }

// ---- report channel ---------------------------------------------------------------

void OSReport(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

void OSPanic(const char* file, int line, const char* format, ...) {
  std::fprintf(stderr, "\n*** Program halted (%s line %d): ", file, line);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

// ---- data cache -------------------------------------------------------------------

void DCZeroRange(void* start, std::size_t length) { std::memset(start, 0, length); }
// The host's caches are coherent with everything the game talks to.
void DCFlushRange(void*, std::size_t) {}
void DCStoreRange(void*, std::size_t) {}
void DCInvalidateRange(void*, std::size_t) {}

void LCEnable() {}
void LCDisable() {}
