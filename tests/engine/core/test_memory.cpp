// The engine heaps: the allocator's placement and header rules on a private
// heap over a local buffer, merging, running out of memory, the routing of
// tzFree and the global new and delete, other threads, and the heaps' set-up.
#include "engine/global/src/core/memory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sdk/os/os.h"

#if defined(__SANITIZE_ADDRESS__) || (defined(TZ_SANITIZE) && TZ_SANITIZE)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// ---- a private heap over a local buffer ------------------------------------------------

constexpr u32 kArenaSize = 4096;
alignas(64) u8 g_Arena[kArenaSize];

struct Block {
  u32 offset;   // from the start of g_Arena
  u32 size;
  bool operator==(const Block&) const = default;
};

void PrintTo(const Block& b, std::ostream* os) { *os << "{" << b.offset << ", " << b.size << "}"; }

u32 Offset(const void* p) { return static_cast<u32>(static_cast<const u8*>(p) - g_Arena); }
u32 Word(const void* p, int byteOffset) {
  u32 w;
  std::memcpy(&w, static_cast<const u8*>(p) + byteOffset, sizeof w);
  return w;
}

class HeapTest : public ::testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || (defined(TZ_SANITIZE) && TZ_SANITIZE)
    // An earlier test's heap poisoned its free space.
    ASAN_UNPOISON_MEMORY_REGION(g_Arena, sizeof g_Arena);
#endif
    std::memset(g_Arena, 0, sizeof g_Arena);
  }

  // The first block through Initialize, the others (apart from each other,
  // ascending) given back with a made-up header, as Free sees any block.
  void Build(const std::vector<Block>& blocks) {
    heap.Initialize(g_Arena + blocks[0].offset, blocks[0].size);
    for (std::size_t i = 1; i < blocks.size(); ++i) {
      u8* p = g_Arena + blocks[i].offset + 4;
      const u32 header = blocks[i].size - 4;
      std::memcpy(p - 4, &header, sizeof header);
      heap.Free(p);
    }
  }

  // The free ring, first to last; checks the back links and address order.
  std::vector<Block> FreeBlocks() {
    std::vector<Block> out;
    FreeBlockList* head = heap.m_FreeList;
    if (head == nullptr) return out;
    FreeBlockList* b = tzDLRingGetStart(head);
    for (;;) {
      FreeBlockList* next = b->next;
      FreeBlockList* back = next->prev;
      EXPECT_EQ(back, b);
      if (!out.empty()) {
        EXPECT_GT(Offset(b), out.back().offset) << "ring out of address order";
      }
      out.push_back({Offset(b), b->size});
      if (b == head) break;
      b = next;
    }
    return out;
  }

  MemoryAllocator heap;
};

// ---- placement and header words ------------------------------------------------------------

struct AllocCase {
  const char* name;
  std::vector<Block> blocks;   // the free blocks before, ascending
  u32 size, alignment;
  bool fromTop;
  u32 dataOffset;              // where the data starts
  u32 header;                  // the header word, flags included
  u32 gapWord;                 // the word at p - 8 when bit 31 is set
  u32 slackWord;               // the word at p + R when bit 30 is set
  std::vector<Block> after;    // the free blocks after
};

constexpr u32 GAP = TZ_HEAP_GAP_FLAG;
constexpr u32 SLACK = TZ_HEAP_SLACK_FLAG;

TEST_F(HeapTest, PlacementAndHeaderWords) {
  const AllocCase cases[] = {
      {"a zero request takes 12 bytes and one header word", {{0, 256}}, 0, 0, false, 4, 12, 0, 0, {{16, 240}}},
      {"bottom: an exact fit does not fit", {{0, 16}, {64, 64}}, 16, 4, false, 68, 16, 0, 0,
       {{0, 16}, {84, 44}}},
      {"top: an exact fit does not fit", {{0, 64}, {128, 16}}, 16, 4, true, 48, 16, 0, 0, {{0, 44}, {128, 16}}},
      {"bottom: first fit, the rest of the first block stays first", {{0, 64}, {128, 64}}, 12, 4, false, 4, 12,
       0, 0, {{16, 48}, {128, 64}}},
      {"bottom: a block with nothing left is taken whole", {{0, 16}, {64, 64}}, 12, 4, false, 4, 12, 0, 0,
       {{64, 64}}},
      {"bottom: 4 bytes left stay as slack", {{0, 20}}, 12, 4, false, 4, 12 | SLACK, 0, 4, {}},
      {"bottom: 12 bytes left stay as slack", {{0, 28}}, 12, 4, false, 4, 12 | SLACK, 0, 12, {}},
      {"bottom: 16 bytes left split off", {{0, 32}}, 12, 4, false, 4, 12, 0, 0, {{16, 16}}},
      {"bottom: the size is kept, not rounded", {{0, 64}}, 13, 4, false, 4, 13, 0, 0, {{20, 44}}},
      {"bottom: 8-aligned costs a gap word", {{0, 64}}, 8, 8, false, 8, 12 | GAP, 4, 0, {{20, 44}}},
      {"bottom: 32-aligned from an unaligned block", {{4, 128}}, 12, 32, false, 32, 12 | GAP, 24, 0,
       {{44, 88}}},
      {"top: takes the highest block though a lower one fits", {{0, 128}, {256, 64}}, 16, 4, true, 304, 16, 0, 0,
       {{0, 128}, {256, 44}}},
      {"top: 32-aligned leaves slack to the block's end", {{0, 128}}, 20, 32, true, 96, 20 | SLACK, 0, 12,
       {{0, 92}}},
      {"top: 12 bytes left below join as a leading gap", {{0, 28}}, 12, 4, true, 16, 12 | GAP, 12, 0, {}},
      {"top: a block with nothing left is taken whole", {{0, 16}}, 12, 4, true, 4, 12, 0, 0, {}},
      {"top: the highest block too small, a lower one from its end", {{0, 64}, {128, 20}}, 16, 8, true, 48, 16,
       0, 0, {{0, 44}, {128, 20}}},
  };
  for (const AllocCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Build(c.blocks);
    const u32 totalBefore = heap.TotalFreeMemory();

    void* p = heap.Allocate(c.size, c.alignment, c.fromTop);
    EXPECT_EQ(Offset(p), c.dataOffset);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % std::max(c.alignment, 4u), 0u);
    const u32 header = Word(p, -4);
    EXPECT_EQ(header, c.header);
    if (header & GAP) {
      EXPECT_EQ(Word(p, -8), c.gapWord);
    }
    const u32 rounded = ((header & TZ_HEAP_SIZE_MASK) + 3) & ~3u;
    if (header & SLACK) {
      EXPECT_EQ(Word(p, static_cast<int>(rounded)), c.slackWord);
    }
    EXPECT_EQ(FreeBlocks(), c.after);

    heap.Free(p);   // gives back exactly what was taken and merges it back
    EXPECT_EQ(FreeBlocks(), c.blocks);
    EXPECT_EQ(heap.TotalFreeMemory(), totalBefore);
  }
}

TEST_F(HeapTest, ThreeAdjacentBlocksMergeInAnyOrder) {
  // With and without free space after the third block.
  for (bool guard : {false, true}) {
    std::array<int, 3> order = {0, 1, 2};
    do {
      SCOPED_TRACE(::testing::Message() << "guard " << guard << ", order " << order[0] << order[1] << order[2]);
      SetUp();
      Build({{0, 64}});
      void* p[3];
      for (void*& q : p) q = heap.Allocate(12, 4, false);   // 16 bytes each at 0, 16, 32
      void* g = guard ? heap.Allocate(12, 4, false) : nullptr;   // takes the last 16 whole
      EXPECT_EQ(heap.TotalFreeMemory(), guard ? 0u : 16u);
      for (int i : order) heap.Free(p[i]);
      const std::vector<Block> merged = {{0, guard ? 48u : 64u}};
      EXPECT_EQ(FreeBlocks(), merged);
      heap.Free(g);
      EXPECT_EQ(FreeBlocks(), (std::vector<Block>{{0, 64}}));
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

TEST_F(HeapTest, FreeLinksBetweenAndMergesWithOneSide) {
  Build({{0, 32}, {64, 32}, {128, 32}});
  struct Case {
    u32 start, size;
    std::vector<Block> after;
  };
  const Case cases[] = {
      {32, 16, {{0, 48}, {64, 32}, {128, 32}}},    // onto the block below
      {48, 16, {{0, 96}, {128, 32}}},              // fills the hole: both sides
      {112, 16, {{0, 96}, {112, 48}}},             // onto the block above
      {192, 16, {{0, 96}, {112, 48}, {192, 16}}},  // above everything: the new last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    u8* p = g_Arena + c.start + 4;
    const u32 header = c.size - 4;
    std::memcpy(p - 4, &header, sizeof header);
    heap.Free(p);
    EXPECT_EQ(FreeBlocks(), c.after);
  }
  EXPECT_EQ(heap.LargestFreeBlock(), 96u);
  EXPECT_EQ(heap.TotalFreeMemory(), 96u + 48u + 16u);
  heap.Free(nullptr);
  EXPECT_EQ(heap.TotalFreeMemory(), 96u + 48u + 16u);
}

TEST_F(HeapTest, EmptyHeapQueriesAreZero) {
  Build({{0, 16}});
  void* p = heap.Allocate(12, 4, false);
  EXPECT_EQ(heap.m_FreeList, nullptr);
  EXPECT_EQ(heap.LargestFreeBlock(), 0u);
  EXPECT_EQ(heap.TotalFreeMemory(), 0u);
  heap.Free(p);
  EXPECT_EQ(FreeBlocks(), (std::vector<Block>{{0, 16}}));
}

// ---- running out of memory -----------------------------------------------------------------

using HeapDeathTest = HeapTest;

TEST_F(HeapDeathTest, OutOfMemoryHaltsWithAReport) {
  Build({{0, 256}, {512, 64}});
  EXPECT_DEATH(heap.Allocate(1000, 8, false),
               "1000 bytes aligned to 8 from the bottom.*Total Free Memory: 320\n.*Largest Free Block: 256\n"
               ".*out of memory");
  EXPECT_DEATH(heap.Allocate(256, 4, true),
               "256 bytes aligned to 4 from the top.*Total Free Memory: 320\n.*Largest Free Block: 256\n");
  EXPECT_DEATH(heap.Allocate(0x40000000u, 4, false), "beyond the heap's limit");
  EXPECT_DEATH(heap.Allocate(16, 12, false), "alignment 12 .* not a power of two");
}

// ---- deferred frees from other threads -----------------------------------------------------------

TEST_F(HeapTest, BlocksFreedFromOtherThreadsAreGivenBackByTheOwner) {
  Build({{0, kArenaSize}});
  constexpr int kThreads = 4;
  constexpr int kPerThread = 32;
  std::vector<void*> blocks;
  for (int i = 0; i < kThreads * kPerThread; ++i) blocks.push_back(heap.Allocate(12, 4, i % 2 == 1));
  const u32 freeWhileTaken = heap.TotalFreeMemory();

  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kPerThread; ++i) heap.DeferFree(blocks[static_cast<std::size_t>(t * kPerThread + i)]);
    });
  }
  go.store(true);
  for (std::thread& th : threads) th.join();

  // The other threads only queued the blocks: the ring is as it was.
  u32 inRing = 0;
  for (const Block& b : FreeBlocks()) inRing += b.size;
  EXPECT_EQ(inRing, freeWhileTaken);
  EXPECT_EQ(heap.TotalFreeMemory(), kArenaSize);   // the owner drains the queue first
  EXPECT_EQ(FreeBlocks(), (std::vector<Block>{{0, kArenaSize}}));
}

// ---- the program's heaps -------------------------------------------------------------------------

TEST(ProgramHeaps, TzFreeRoutesByAddress) {
  ASSERT_TRUE(s_MemoryInitialized);   // the test program allocated before main

  const u32 mainBefore = StandardAllocator.TotalFreeMemory();
  const u32 virtualBefore = tzVirtualTotalFree();

  void* m = TZ_MALLOC(100, 8, false, "Tests/Main");
  void* top = TZ_MALLOC(100, 32, true, "Tests/Top");
  void* v = TZ_VIRTUAL_ALLOC(100, "Tests/Virtual");
  EXPECT_TRUE(StandardAllocator.Owns(m));
  EXPECT_TRUE(StandardAllocator.Owns(top));
  EXPECT_GT(top, m);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(top) % 32, 0u);
  EXPECT_TRUE(VirtualAllocator.Owns(v));
  EXPECT_FALSE(StandardAllocator.Owns(v));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v) % TZ_VIRTUAL_ALIGNMENT, 0u);
  EXPECT_LT(tzVirtualTotalFree(), virtualBefore);
  EXPECT_LE(tzVirtualLargestBlock(), tzVirtualTotalFree());

  tzFree(v);
  EXPECT_EQ(tzVirtualTotalFree(), virtualBefore);
  tzFree(m);
  tzFree(top);
  EXPECT_EQ(StandardAllocator.TotalFreeMemory(), mainBefore);

  tzFree(nullptr);
  EXPECT_EQ(StandardAllocator.TotalFreeMemory(), mainBefore);
  EXPECT_EQ(tzVirtualTotalFree(), virtualBefore);

  // A C-library block goes back to the C library.
  void* c = std::malloc(64);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(StandardAllocator.Owns(c));
  EXPECT_FALSE(VirtualAllocator.Owns(c));
  tzFree(c);
  EXPECT_EQ(StandardAllocator.TotalFreeMemory(), mainBefore);
}

TEST(ProgramHeaps, VirtualBlocksComeFromTheEndAsked) {
  const u32 before = tzVirtualTotalFree();
#if TZ_RELEASE
  // The release program's virtual allocation takes the end it is asked for.
  void* bottom = tzVirtualAlloc(256, /*fromTop=*/false);
  void* top = tzVirtualAlloc(256, /*fromTop=*/true);
  void* next = tzVirtualAlloc(256, /*fromTop=*/false);
  EXPECT_GT(top, next) << "the top block stays above later bottom blocks";
  EXPECT_GT(next, bottom);
  EXPECT_TRUE(VirtualAllocator.Owns(top));
  tzFree(next);
#else
  // The development program's always come from the bottom.
  void* bottom = tzVirtualAlloc(256, __FILE__, __LINE__, "Tests/Bottom");
  void* top = tzVirtualAlloc(256, __FILE__, __LINE__, "Tests/Next");
  EXPECT_GT(top, bottom);
  EXPECT_LT(static_cast<u8*>(top) - static_cast<u8*>(bottom), 1024) << "the next block up, not the top";
#endif
  tzFree(bottom);
  tzFree(top);
  EXPECT_EQ(tzVirtualTotalFree(), before);
}

struct alignas(64) Wide {
  u8 bytes[64];
};

TEST(ProgramHeaps, GlobalNewUsesTheMainHeapOnTheMainThread) {
  const u32 before = StandardAllocator.TotalFreeMemory();
  int* one = new int(7);
  int* many = new int[50];
  Wide* wide = new Wide;
  int* quiet = new (std::nothrow) int(3);
  EXPECT_TRUE(StandardAllocator.Owns(one));
  EXPECT_TRUE(StandardAllocator.Owns(many));
  EXPECT_TRUE(StandardAllocator.Owns(wide));
  EXPECT_TRUE(StandardAllocator.Owns(quiet));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(one) % TZ_DEFAULT_ALIGNMENT, 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 64, 0u);
  delete one;
  delete[] many;
  delete wide;
  delete quiet;
  EXPECT_EQ(StandardAllocator.TotalFreeMemory(), before);
}

TEST(ProgramHeaps, OtherThreadsUseTheCLibraryAndQueueEngineFrees) {
  const u32 before = StandardAllocator.TotalFreeMemory();
  int* fromMain = new int(1);
  bool ownedByMainHeap = true;
  // The thread's own start-up record is a main-heap block too, deleted by the
  // thread itself.
  std::thread t([&] {
    int* mine = new int(2);
    Wide* wide = new Wide;
    ownedByMainHeap = StandardAllocator.Owns(mine) || StandardAllocator.Owns(wide) ||
                      reinterpret_cast<std::uintptr_t>(wide) % 64 != 0;
    delete mine;
    delete wide;
    void* m = tzMalloc(40);
    ownedByMainHeap = ownedByMainHeap || StandardAllocator.Owns(m);
    tzFree(m);
    delete fromMain;   // queued for the main thread
  });
  t.join();
  EXPECT_FALSE(ownedByMainHeap);
  EXPECT_EQ(StandardAllocator.TotalFreeMemory(), before);
}

// Runs this test program again and reads what it reports on setting memory up.
TEST(ProgramHeaps, AfterSetUpTheMainHeapIsOneFreeBlock) {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  exe[n] = '\0';
  const std::string command = std::string("'") + exe + "' --gtest_filter=NoTestHasThisName 2>&1 >/dev/null";
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string report;
  char line[512];
  while (std::fgets(line, sizeof line, child) != nullptr) report += line;
  pclose(child);

  const std::size_t after = report.find("After tzInitMemory\n");
  ASSERT_NE(after, std::string::npos) << report;
  unsigned total = 0, largest = 0;
  const char* text = report.c_str() + after;
  ASSERT_EQ(std::sscanf(text, "After tzInitMemory\nFree Memory: %u\nLargest Free Block: %u\n", &total, &largest), 2)
      << report;
  EXPECT_EQ(total, largest);
  EXPECT_GE(total, OS_ARENA_MAIN_HEAP_SIZE);
}

// Counts the bytes of [p, p + n) that are not the value.
std::size_t CountOther(const u8* p, std::size_t n, u8 value) {
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < n; ++i) wrong += p[i] != value;
  return wrong;
}

constexpr std::size_t kMiB = 1024u * 1024u;

// Runs the checks in a fresh process (the death-test child runs them alone),
// so that the heap is as the program finds it after setting memory up.  The
// checks return null when every one held, else the one that failed.
void ExpectInFreshProcess(const std::function<const char*()>& checks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const char* failed = checks();
        std::fprintf(stderr, "%s%s\n", failed != nullptr ? "failed: " : "all held", failed != nullptr ? failed : "");
        std::exit(failed == nullptr ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "all held");
}
#define FRESH_CHECK(condition) \
  if (!(condition)) return #condition

TEST(ProgramHeaps, FreshMainHeapBytesReadTheFill) {
  // A quarter of the heap from its top, which nothing has used yet.
  ExpectInFreshProcess([]() -> const char* {
    const u32 size = 16u * kMiB;
    u8* p = static_cast<u8*>(TZ_MALLOC(size, 32, true, "test"));
    FRESH_CHECK(CountOther(p, size, TZ_HEAP_FILL) == 0);
    return nullptr;
  });
}

TEST(ProgramHeaps, WrittenHeapBytesStayAndTheirNeighboursKeepTheFill) {
  // Blocks over many pages of the fill, from the top, which nothing has
  // used yet: what was written stays through a free and the next allocation
  // of the same bytes, and nothing written shows anywhere else, in
  // particular not a whole number of fill blocks further on, where the same
  // fill pages lie.
  ExpectInFreshProcess([]() -> const char* {
    const u32 size = 5u * kMiB + 123u;
    u8* a = static_cast<u8*>(TZ_MALLOC(size, 32, true, "test"));
    for (u32 at = 0; at < size; at += 4096u * 7u) a[at] = 0x5A;
    a[size - 1] = 0x5B;
    FRESH_CHECK(a[1] == TZ_HEAP_FILL && a[4096u * 7u + 1u] == TZ_HEAP_FILL);
    FRESH_CHECK(a[kMiB] == TZ_HEAP_FILL && a[2u * kMiB] == TZ_HEAP_FILL);
    tzFree(a);
    u8* again = static_cast<u8*>(TZ_MALLOC(size, 32, true, "test"));
    FRESH_CHECK(again == a);
    // The free block's record took the first bytes.
    std::size_t written = 0, wrong = 0;
    for (u32 i = 64; i < size; ++i) {
      const bool mark = i % (4096u * 7u) == 0 || i == size - 1;
      written += mark;
      wrong += again[i] != (i == size - 1 ? 0x5B : mark ? 0x5A : TZ_HEAP_FILL);
    }
    FRESH_CHECK(written > 100 && wrong == 0);
    // A large block below it: all fill, also where the first block's writes
    // would show if the fill pages were shared.
    const u32 large = 40u * kMiB;
    u8* top = static_cast<u8*>(TZ_MALLOC(large, 32, true, "test"));
    FRESH_CHECK(top + large <= again);
    FRESH_CHECK(CountOther(top, large, TZ_HEAP_FILL) == 0);
    std::memset(top, 0x11, large);
    FRESH_CHECK(CountOther(again + 64, 4096 - 64, TZ_HEAP_FILL) == 0);
    tzFree(top);
    tzFree(again);
    return nullptr;
  });
}

TEST(ProgramHeaps, TheVirtualHeapAndTheMainHeapKeepApart) {
  ExpectInFreshProcess([]() -> const char* {
    const u32 size = TZ_VIRTUAL_HEAP_SIZE / 2;
    u8* v = static_cast<u8*>(TZ_VIRTUAL_ALLOC(size, "test"));
    u8* m = static_cast<u8*>(TZ_MALLOC(size, 32, true, "test"));
    FRESH_CHECK(v != nullptr && VirtualAllocator.Owns(v) && StandardAllocator.Owns(m));
    std::memset(v, 0x77, size);
    FRESH_CHECK(CountOther(m, size, TZ_HEAP_FILL) == 0);
    std::memset(m, 0x66, size);
    FRESH_CHECK(CountOther(v, size, 0x77) == 0);
    tzFree(v);
    tzFree(m);
    return nullptr;
  });
}

TEST(ProgramHeaps, AForkedChildSeesTheHeapAsItWasAndChangesOnlyItsOwn) {
  ExpectInFreshProcess([]() -> const char* {
    const u32 size = 3u * kMiB;
    u8* p = static_cast<u8*>(TZ_MALLOC(size, 32, true, "test"));
    p[0] = 1;
    p[kMiB] = 2;
    const pid_t child = fork();
    if (child == 0) {
      // The parent's bytes, the fill elsewhere; then the child's own writes.
      const bool seen = p[0] == 1 && p[kMiB] == 2 && p[1] == TZ_HEAP_FILL && p[2u * kMiB] == TZ_HEAP_FILL;
      p[1] = 9;
      p[2u * kMiB] = 9;
      _exit(seen ? 0 : 1);
    }
    int status = -1;
    FRESH_CHECK(child > 0 && waitpid(child, &status, 0) == child);
    FRESH_CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    FRESH_CHECK(p[1] == TZ_HEAP_FILL && p[2u * kMiB] == TZ_HEAP_FILL && p[0] == 1 && p[kMiB] == 2);
    tzFree(p);
    return nullptr;
  });
}

// A range in memory that holds other bytes, filled, and the bytes around it.
struct FillCase {
  const char* name;
  std::size_t from, to;   // within an 8 MiB mapping
};

TEST(ProgramHeaps, ArenaFillSetsExactlyItsRange) {
  const FillCase cases[] = {
      {"unaligned over several fill blocks", 1000, 8 * kMiB - 5000},
      {"whole pages", 4096, 3 * kMiB + 4096},
      {"inside one page", 5000, 6000},
      {"across one page boundary", 4000, 4200},
      {"from the mapping's start", 0, kMiB + 1},
      {"empty", 777, 777},
  };
  const std::size_t mapped = 8 * kMiB;
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    void* block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    u8* base = static_cast<u8*>(block);
    std::memset(base, 0x3C, mapped);
    OSFillArena(base + c.from, c.to - c.from, 0xCD);
    EXPECT_EQ(CountOther(base, c.from, 0x3C), 0u);
    EXPECT_EQ(CountOther(base + c.from, c.to - c.from, 0xCD), 0u);
    EXPECT_EQ(CountOther(base + c.to, mapped - c.to, 0x3C), 0u);
    // A write shows only where it was made.
    if (c.to - c.from > 2 * kMiB) {
      base[c.from + 10] = 0x01;
      EXPECT_EQ(base[c.from + 10 + kMiB], 0xCD);
      EXPECT_EQ(base[c.from + 10 + 2 * kMiB], 0xCD);
    }
    munmap(block, mapped);
  }
}

TEST(ProgramHeaps, TwoFilledRangesHoldTheirOwnValues) {
  const std::size_t size = 2 * kMiB;
  void* block = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(block, MAP_FAILED);
  u8* base = static_cast<u8*>(block);
  OSFillArena(base, size, 0xCD);
  OSFillArena(base + size, size, 0x42);
  // A range filled again is only the new value.
  OSFillArena(base + 4096, 4096, 0xEE);
  EXPECT_EQ(CountOther(base, 4096, 0xCD), 0u);
  EXPECT_EQ(CountOther(base + 4096, 4096, 0xEE), 0u);
  EXPECT_EQ(CountOther(base + 8192, size - 8192, 0xCD), 0u);
  EXPECT_EQ(CountOther(base + size, size, 0x42), 0u);
  munmap(block, 2 * size);
}

TEST(ProgramHeaps, AWordFillRepeatsTheWordFromItsStart) {
  const std::size_t mapped = 4 * kMiB;
  void* block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(block, MAP_FAILED);
  u8* base = static_cast<u8*>(block);
  std::memset(base, 0x3C, mapped);
  const std::uint32_t word = 0x10801080u;
  const std::size_t from = 4096 - 8, to = 3 * kMiB + 12;
  ASSERT_TRUE(OSFillArenaWords(base + from, to - from, word));
  std::size_t wrong = 0;
  for (std::size_t at = from; at < to; at += 4) {
    std::uint32_t got;
    std::memcpy(&got, base + at, sizeof got);
    wrong += got != word;
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(CountOther(base, from, 0x3C), 0u);
  EXPECT_EQ(CountOther(base + to, mapped - to, 0x3C), 0u);
  // Not whole words: refused, nothing written.
  EXPECT_FALSE(OSFillArenaWords(base + 2, 4096, word));
  EXPECT_FALSE(OSFillArenaWords(base, 4094, word));
  EXPECT_EQ(CountOther(base, from, 0x3C), 0u);
  munmap(block, mapped);
}

#if !(defined(__SANITIZE_ADDRESS__) || (defined(TZ_SANITIZE) && TZ_SANITIZE))
// The mapping of /proc/self/smaps that holds the address: its first line and
// its THPeligible value (-1 when the kernel does not say).
struct HostMapping {
  std::string line;
  int largePages = -1;
};

HostMapping MappingOf(const void* p) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
  FILE* smaps = std::fopen("/proc/self/smaps", "r");
  HostMapping found;
  if (smaps == nullptr) return found;
  char line[512];
  bool inside = false;
  while (std::fgets(line, sizeof line, smaps) != nullptr) {
    unsigned long lo = 0, hi = 0;
    if (std::sscanf(line, "%lx-%lx ", &lo, &hi) == 2) {
      inside = at >= lo && at < hi;
      if (inside) found.line = line;
    } else if (inside) {
      std::sscanf(line, "THPeligible: %d", &found.largePages);
    }
  }
  std::fclose(smaps);
  return found;
}
#endif

TEST(ProgramHeaps, TheCLibrarysBlocksLieOnLargePages) {
#if defined(__SANITIZE_ADDRESS__) || (defined(TZ_SANITIZE) && TZ_SANITIZE)
  GTEST_SKIP() << "the sanitizer's allocator serves the C library's blocks";
#else
  char mode[128] = "";
  if (FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r")) {
    if (std::fgets(mode, sizeof mode, f) == nullptr) mode[0] = '\0';
    std::fclose(f);
  }
  if (mode[0] == '\0' || std::strstr(mode, "[never]") != nullptr) GTEST_SKIP() << "the host has no large pages";
  // Blocks up to 32 MiB come from the grown arena, not from a mapping of
  // their own (these are too large for what was freed before).
  for (std::size_t size : {std::size_t{1} * kMiB, std::size_t{8} * kMiB, std::size_t{20} * kMiB}) {
    SCOPED_TRACE(size);
    void* p = std::malloc(size);
    ASSERT_NE(p, nullptr);
    const HostMapping mapping = MappingOf(p);
    EXPECT_NE(mapping.line.find("[heap]"), std::string::npos) << mapping.line;
    EXPECT_EQ(mapping.largePages, 1) << mapping.line;
    std::free(p);
  }
#endif
}

TEST(ProgramHeaps, DebugAllocComesFromTheOSHeap) {
  void* d = tzDebugAlloc(100);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(StandardAllocator.Owns(d));
  EXPECT_FALSE(VirtualAllocator.Owns(d));
  std::memset(d, 0xAB, 100);
  tzDebugFree(d);
}

}  // namespace
