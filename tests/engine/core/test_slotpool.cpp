// Slot pools, fixed arrays and sorted slots: growth by blocks, the order in
// which slots are handed out, refusal when a pool may not grow, release of
// every block, and sorted lookup by identifier.
#include "engine/global/src/core/slotpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// ---- heap functions that count -----------------------------------------------------

struct HeapLog {
  // Runs index for index with allocated: each call of CountingAlloc adds one entry to both.
  std::vector<u32> allocSizes;
  std::vector<void*> allocated;
  // Filled in release order. The tests that compare addresses sort a copy first, so the order in
  // which blocks go back is not pinned.
  std::vector<void*> freed;
};
// The pool stores plain function pointers with no context argument, so the log has to be a global.
// Watch empties it, which means that watching a second pool discards what was recorded for the
// first.
HeapLog g_Log;

// Forwards to the default heap function, so the pool gets real memory and only the bookkeeping is
// added.
void* CountingAlloc(u32 size) {
  void* p = DefaultSlotPoolAllocator(size);
  g_Log.allocSizes.push_back(size);
  g_Log.allocated.push_back(p);
  return p;
}

// The address is logged before the memory goes back; afterwards the entry is only compared as a
// value and never dereferenced.
void CountingFree(void* p) {
  g_Log.freed.push_back(p);
  DefaultSlotPoolFree(p);
}

// A 24-byte record: larger than a link, so slot order is visible.
struct Record {
  u32 a, b, c, d, e, f;
};

// Pools made with the default heap functions (the first block), then watched.
template <typename T>
void Watch(BasicSlotPool<T>& pool) {
  // A pool takes its first block in its constructor, before these functions are installed. That
  // block is therefore absent from allocSizes and allocated, but its release does show up in
  // freed, because the free function is looked up when blocks go back.
  g_Log = HeapLog();
  pool.m_AllocFn = CountingAlloc;
  pool.m_FreeFn = CountingFree;
}

// Finds the first slot of a block from its SlotPoolBlock record, which lies behind the slots. With
// 4 slots of 24 bytes the start is 96 bytes below the record. The count must be the one this very
// block was made with: the initial count for the first block, the growth count for later ones.
u8* BlockStart(const SlotPoolBlock* block, u32 count, u32 slotSize) {
  return reinterpret_cast<u8*>(const_cast<SlotPoolBlock*>(block)) - count * SlotPoolBase::SlotStride(slotSize);
}

// ---- slot size ---------------------------------------------------------------------------

TEST(SlotPoolStride, EverySlotHoldsALinkAndKeepsLinksAligned) {
  struct Case {
    u32 slotSize;
    u32 stride;
  };
  // Strides are the slot size rounded up to a multiple of 8, with 8 as the smallest: 9 becomes 16,
  // 24 stays, 76 becomes 80.
  const Case cases[] = {{1, 8}, {4, 8}, {8, 8}, {9, 16}, {12, 16}, {24, 24}, {76, 80}};
  for (const Case& c : cases) {
    EXPECT_EQ(SlotPoolBase::SlotStride(c.slotSize), c.stride) << "slot size " << c.slotSize;
  }
}

TEST(SlotPoolStride, SlotsSmallerThanALinkStillWork) {
  BasicSlotPool<u8> pool(4, 0);
  std::set<u8*> slots;
  // Exactly the initial count is requested, since a growth of 0 would turn a fifth request away.
  for (int i = 0; i < 4; ++i) {
    u8* p = pool.Allocate();
    ASSERT_NE(p, nullptr);
    *p = u8(i);
    slots.insert(p);
  }
  EXPECT_EQ(slots.size(), 4u);
  // The set is ordered by address, so this is the distance from the lowest to the highest slot.
  // Four slots 8 bytes apart span 3 * 8 = 24 bytes, although each holds a single byte.
  EXPECT_EQ(*slots.rbegin() - *slots.begin(), 3 * 8);
  for (u8* p : slots) pool.Free(p);
  // The byte written into each slot shares its place with the free-list link; Free has to write a
  // whole link again for this count to come out right.
  EXPECT_EQ(pool.CountFreeSlots(), 4u);
}

// ---- growth --------------------------------------------------------------------------------

TEST(SlotPoolGrowth, BlocksOfTheInitialCountThenOfTheGrowthCount) {
  struct Case {
    u32 initial, growth, requests;
    // Includes the block made by the constructor, so a pool that never grows ends with 1.
    u32 blocks;    // blocks after the requests
    u32 refused;   // requests answered with null
  };
  const Case cases[] = {
      {16, 16, 16, 1, 0},  // a new pool of 16 hands out 16 without another block
      {16, 16, 17, 2, 0},  // the 17th adds one
      {16, 8, 33, 4, 0},   // 16 + 8 + 8 = 32, so the 33rd adds a fourth
      {1, 1, 5, 5, 0},
      {4, 0, 4, 1, 0},
      {4, 0, 7, 1, 3},     // no growth: exactly the initial count, then null
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.initial << "/" << c.growth << " x" << c.requests);
    BasicSlotPool<Record> pool(c.initial, c.growth);
    // The first block exists before any request.
    EXPECT_EQ(pool.CountBlocks(), 1u);
    Watch(pool);
    // A refused request reports on stderr. The text is checked in another test, so here it is
    // captured and dropped.
    testing::internal::CaptureStderr();
    // A slot handed out twice would collapse into one entry and make the size check below fail.
    std::set<Record*> distinct;
    u32 refused = 0;
    for (u32 i = 0; i < c.requests; ++i) {
      Record* r = pool.Allocate();
      if (r == nullptr) {
        ++refused;
      } else {
        distinct.insert(r);
      }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(pool.CountBlocks(), c.blocks);
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(distinct.size(), c.requests - c.refused);
    // The constructor's block was made before Watch, hence one entry fewer than there are blocks.
    // For 16/8 with 33 requests that is 3 growth blocks out of 4.
    ASSERT_EQ(g_Log.allocSizes.size(), c.blocks - 1);
    for (u32 size : g_Log.allocSizes) {
      // Slots and block record come from one heap request. For a growth of 8 with 24-byte records
      // that is 8 * 24 = 192 bytes plus the record. When growth is 0 the log is empty and this
      // loop checks nothing.
      EXPECT_EQ(size, c.growth * SlotPoolBase::SlotStride(sizeof(Record)) + sizeof(SlotPoolBlock));
    }
  }
}

TEST(SlotPoolGrowth, ANonGrowingPoolRefusesLoudlyAndHandsOutAFreedSlotAgain) {
  BasicSlotPool<Record> pool(2, 0);
  Record* a = pool.Allocate();
  Record* b = pool.Allocate();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);

  testing::internal::CaptureStderr();
  // Both slots are out and the growth count is 0, so the third request must return null and leave
  // a report.
  EXPECT_EQ(pool.Allocate(), nullptr);
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("may not grow"), std::string::npos) << report;
  EXPECT_NE(report.find("refused"), std::string::npos) << report;

  // A refusal is not final: one returned slot is enough for the next request to succeed, still
  // within the single block.
  pool.Free(a);
  EXPECT_EQ(pool.Allocate(), a);
  EXPECT_EQ(pool.CountBlocks(), 1u);
}

// ---- hand-out order ---------------------------------------------------------------------------

TEST(SlotPoolOrder, ANewBlockHandsOutItsLastSlotFirstAndGoesDownwards) {
  BasicSlotPool<Record> pool(4, 3);
  const u32 stride = SlotPoolBase::SlotStride(sizeof(Record));
  // Taken before the pool grows, because m_BlockList points at the newest block and would lead
  // elsewhere later.
  u8* first = BlockStart(pool.m_BlockList, 4, sizeof(Record));
  for (int i = 3; i >= 0; --i) {
    // Expected offsets from the block start are 72, 48, 24 and 0 bytes.
    EXPECT_EQ(reinterpret_cast<u8*>(pool.Allocate()), first + i * stride) << "slot " << i;
  }
  Record* r = pool.Allocate();  // the second block, of the growth count
  u8* second = BlockStart(pool.m_BlockList, 3, sizeof(Record));
  // The growth block has 3 slots, so its top slot is number 2, at 48 bytes. Passing 4 to
  // BlockStart here would give an address one stride too low.
  EXPECT_EQ(reinterpret_cast<u8*>(r), second + 2 * stride);
}

TEST(SlotPoolOrder, TheLastFreedSlotIsHandedOutFirst) {
  BasicSlotPool<Record> pool(8, 8);
  Record* a = pool.Allocate();
  Record* b = pool.Allocate();
  Record* c = pool.Allocate();
  // The free list works as a stack. Freeing b puts it on top, ahead of the slots that were never
  // used.
  pool.Free(b);
  EXPECT_EQ(pool.Allocate(), b);
  pool.Free(a);
  pool.Free(c);
  // Freed in the order a, c, so they come back in the order c, a.
  EXPECT_EQ(pool.Allocate(), c);
  EXPECT_EQ(pool.Allocate(), a);
}

TEST(SlotPoolOrder, FreeOfNullIsIgnored) {
  BasicSlotPool<Record> pool(2, 0);
  pool.Free(nullptr);
  // Both slots are still on the list; a null that was linked in would change the count or break
  // the walk.
  EXPECT_EQ(pool.CountFreeSlots(), 2u);
}

#if defined(TZ_SANITIZE) && TZ_SANITIZE
TEST(SlotPoolSanitizerDeathTest, AnObjectUsedAfterItsSlotWentBackIsCaught) {
  BasicSlotPool<Record> pool(2, 0);
  Record* r = pool.Allocate();
  r->c = 1;  // a slot in use is open
  pool.Free(r);
  // The write must land past the link word at the start of the slot, and c sits 8 bytes in. The
  // volatile access keeps the compiler from dropping a store nobody reads. The statement runs in a
  // child process, so this process carries on with its pool intact.
  EXPECT_DEATH({ *static_cast<volatile u32*>(&r->c) = 2; }, "use-after-poison");
}
#endif

// ---- releasing blocks -------------------------------------------------------------------------

TEST(SlotPoolRelease, FreeBlocksGivesEveryBlockBackAndTheNextRequestStartsAgain) {
  struct Case {
    u32 initial, growth;
  };
  // The first case ends with three blocks (4 + 2 + 2 slots); the second cannot grow and covers
  // release of the constructor's block alone.
  const Case cases[] = {{4, 2}, {3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.initial << "/" << c.growth);
    BasicSlotPool<Record> pool(c.initial, c.growth);
    // Must be read now, while the only block is the first one and m_BlockList still points at it.
    u8* firstBlock = BlockStart(pool.m_BlockList, c.initial, sizeof(Record));
    Watch(pool);
    testing::internal::CaptureStderr();
    // Uses up the initial block and two growth blocks exactly, so nothing is refused: 8 requests
    // for 4/2 and 3 for 3/0.
    for (u32 i = 0; i < c.initial + 2 * c.growth; ++i) pool.Allocate();
    testing::internal::GetCapturedStderr();

    std::vector<void*> expected = g_Log.allocated;
    // The first block predates the log and is added by hand, otherwise freed would hold one
    // address more than expected.
    expected.push_back(firstBlock);
    // The base functions know no element type, so the slot size has to be passed and must match
    // the pool's own.
    SlotPoolBase::BaseFreeBlocks(&pool, sizeof(Record));
    EXPECT_EQ(pool.m_BlockList, nullptr);
    EXPECT_EQ(pool.m_FreeList, nullptr);
    std::vector<void*> freed = g_Log.freed;
    std::sort(freed.begin(), freed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(freed, expected);

    // Only the sizes are cleared, so that the next entry is the block made by the restart.
    g_Log.allocSizes.clear();
    EXPECT_NE(pool.Allocate(), nullptr);
    ASSERT_EQ(g_Log.allocSizes.size(), 1u);
    // After a full release the pool begins with the initial count again, not the growth count: for
    // 4/2 that is 4 slots, of which 3 stay free after this request.
    EXPECT_EQ(g_Log.allocSizes[0], c.initial * SlotPoolBase::SlotStride(sizeof(Record)) + sizeof(SlotPoolBlock));
    EXPECT_EQ(pool.CountFreeSlots(), c.initial - 1);
  }
}

TEST(SlotPoolRelease, FreeingUnusedBlocksGivesBackOnlyTheBlocksWithNoSlotInUse) {
  BasicSlotPool<Record> pool(2, 2);
  Watch(pool);
  // Four blocks: the first of two slots, then three of two.
  std::vector<Record*> out;
  for (int i = 0; i < 8; ++i) out.push_back(pool.Allocate());
  ASSERT_EQ(pool.CountBlocks(), 4u);
  // The oldest block is not in the log, so allocated[0], [1] and [2] are the second, third and
  // newest blocks.
  ASSERT_EQ(g_Log.allocated.size(), 3u);
  // The second block (g_Log.allocated[0]) emptied, the third half, the
  // newest empty: the second and the newest go back.
  const auto in = [&](Record* r, void* block) {
    const u8* p = reinterpret_cast<u8*>(r);
    const u8* b = static_cast<u8*>(block);
    // Covers the two slots, 48 bytes, and stops short of the block record behind them.
    return p >= b && p < b + 2 * SlotPoolBase::SlotStride(sizeof(Record));
  };
  std::vector<Record*> kept;
  bool thirdFreed = false;
  for (Record* r : out) {
    const bool third = in(r, g_Log.allocated[1]);
    // Frees both slots of the second and newest blocks but only the first slot met of the third;
    // thirdFreed makes the other one stay in use.
    if (in(r, g_Log.allocated[0]) || in(r, g_Log.allocated[2]) || (third && !thirdFreed)) {
      thirdFreed = thirdFreed || third;
      pool.Free(r);
    } else {
      kept.push_back(r);
    }
  }
  ASSERT_EQ(kept.size(), 3u);   // two in the oldest block, one in the third
  // Before the call five slots are free: two, one and two. The four in released blocks must leave
  // the free list as well, or later requests would be handed memory that has gone back to the
  // heap.
  SlotPoolBase::BaseFreeUnusedBlocks(&pool, sizeof(Record));
  EXPECT_EQ(pool.CountBlocks(), 2u);
  std::vector<void*> freed = g_Log.freed;
  std::vector<void*> expected = {g_Log.allocated[0], g_Log.allocated[2]};
  std::sort(freed.begin(), freed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(freed, expected);
  EXPECT_EQ(pool.CountFreeSlots(), 1u) << "only the third block's free slot stays on the list";
  // Free slots are their own list entries, so the address of an entry tells which block it belongs
  // to.
  for (SlotPoolEntry* e = pool.m_FreeList; e != nullptr; e = e->next)
    EXPECT_TRUE(in(reinterpret_cast<Record*>(e), g_Log.allocated[1]));
  // The pool goes on: the free slot first, then a new block of the growth count.
  EXPECT_TRUE(in(pool.Allocate(), g_Log.allocated[1]));
  // The third block's free slot was just taken, so this request has to grow the pool from 2 to 3
  // blocks.
  EXPECT_NE(pool.Allocate(), nullptr);
  EXPECT_EQ(pool.CountBlocks(), 3u);

  // With every slot free every block goes, the oldest too.
  BasicSlotPool<Record> empty(2, 2);
  // Starts the log afresh, so the block addresses used above are gone and the count of freed
  // blocks below concerns this pool only.
  Watch(empty);
  std::vector<Record*> all;
  for (int i = 0; i < 4; ++i) all.push_back(empty.Allocate());
  for (Record* r : all) empty.Free(r);
  SlotPoolBase::BaseFreeUnusedBlocks(&empty, sizeof(Record));
  EXPECT_EQ(empty.m_BlockList, nullptr);
  EXPECT_EQ(empty.m_FreeList, nullptr);
  // Four requests at 2/2 made two blocks: the one from the constructor and one growth block.
  EXPECT_EQ(g_Log.freed.size(), 2u);
}

TEST(SlotPoolRelease, DestructionGivesTheBlocksBack) {
  g_Log = HeapLog();
  {
    BasicSlotPool<Record> pool(2, 2);
    Watch(pool);
    // Five requests at 2/2 need 2 + 2 + 2 slots, hence three blocks; all slots are still in use
    // when the pool is destroyed.
    for (int i = 0; i < 5; ++i) pool.Allocate();
    EXPECT_EQ(pool.CountBlocks(), 3u);
  }
  // The scope ended and the destructor ran. The first block is counted too, since it is released
  // through the replaced m_FreeFn.
  EXPECT_EQ(g_Log.freed.size(), 3u);
}

TEST(SlotPoolHigh, BlocksComeFromTheHighEndOfTheHeap) {
  BasicSlotPool<Record> low(4, 4);
  BasicSlotPoolHigh<Record> high(4, 4);
  // The high pool differs by the pair of heap functions it installs. Both must be swapped
  // together, so that a block returns through the partner of the function that made it.
  EXPECT_EQ(high.m_AllocFn, &BasicSlotPoolHigh<Record>::allocFN);
  EXPECT_EQ(high.m_FreeFn, &BasicSlotPoolHigh<Record>::freeFN);
  // Compared as integers, because the order of pointers into unrelated allocations is not defined
  // by the language. Both pools are alive, so both blocks exist at the same time.
  EXPECT_GT(reinterpret_cast<uintptr_t>(high.m_BlockList), reinterpret_cast<uintptr_t>(low.m_BlockList));
  EXPECT_NE(high.Allocate(), nullptr);
}

// ---- a class-wide pool ---------------------------------------------------------------------

struct Pooled {
  // The counters show whether a constructor or destructor really ran, which the pointer returned
  // by new cannot tell.
  Pooled() { ++constructed; }
  virtual ~Pooled() { ++destroyed; }
  TZ_SLOTPOOL_ALLOCATION(Pooled, s_Pool)

  static int constructed;
  static int destroyed;
  Record payload{};
};
int Pooled::constructed = 0;
int Pooled::destroyed = 0;
// Two slots and no growth, so a third object is refused. The pool is static and shared by the
// tests below, which must hand their slots back.
SlotPool<Pooled> Pooled::s_Pool(2, 0);

// Inherits the pooled new but does not fit its slots.
struct TooBig : Pooled {
  // Enough to push the object past a slot sized for Pooled.
  char extra[64] = {};
};

TEST(SlotPoolClassWide, ObjectsLiveInThePoolAndAFullPoolYieldsNullWithoutConstruction) {
  Pooled::constructed = Pooled::destroyed = 0;
  Pooled* a = new Pooled;
  Pooled* b = new Pooled;
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Pooled::constructed, 2);
  EXPECT_EQ(Pooled::s_Pool.CountFreeSlots(), 0u);

  testing::internal::CaptureStderr();
  // A new expression skips the constructor on a null result only if operator new is declared
  // non-throwing. Without that, the constructor would run on a null address.
  Pooled* c = new Pooled;
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(Pooled::constructed, 2);
  EXPECT_NE(report.find("refused"), std::string::npos);

  delete a;
  EXPECT_EQ(Pooled::destroyed, 1);
  Pooled* d = new Pooled;
  // d now occupies the slot of a, so the pointer a must not be deleted again; b and d are the two
  // live objects.
  EXPECT_EQ(d, a);  // the freed slot again
  delete b;
  delete d;
  // One for each of a, b and d; the refused c was never constructed and adds nothing.
  EXPECT_EQ(Pooled::destroyed, 3);
  EXPECT_EQ(Pooled::s_Pool.CountFreeSlots(), 2u);
}

TEST(SlotPoolClassWideDeathTest, AnObjectLargerThanTheSlotHalts) {
  // The inherited operator new is asked for sizeof(TooBig), which exceeds the slot, and halts
  // before an object exists. The child process takes the halt.
  EXPECT_DEATH({ delete new TooBig; }, "cannot take a slot");
}

// ---- fixed arrays ----------------------------------------------------------------------------

TEST(StaticArrayAllocator, HandsOutTheSlotsInArrayOrderThenNull) {
  tzStaticArrayAllocator<Record, 3> array;
  // The array starts with its free pointer at slot 0 and goes upwards, opposite to a block of a
  // slot pool.
  EXPECT_EQ(array.m_pStart, &array.m_Memory[0]);
  EXPECT_EQ(array.m_pFree, &array.m_Memory[0]);
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(static_cast<void*>(array.Allocate()), static_cast<void*>(&array.m_Memory[i])) << "slot " << i;
  }
  testing::internal::CaptureStderr();
  // The fourth request on three slots; a fixed array has no growth at all.
  EXPECT_EQ(array.Allocate(), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
}

TEST(StaticArrayAllocator, AReleasedSlotReads0xBBButItsLinkAndIsHandedOutFirst) {
  tzStaticArrayAllocator<Record, 3> array;
  Record* a = array.Allocate();
  Record* b = array.Allocate();
  *a = Record{1, 2, 3, 4, 5, 6};
  array.Free(a);
  const u8* bytes = reinterpret_cast<const u8*>(a);
  // The fill is checked only behind the first pointer-sized word, because that word holds the link
  // to the next free slot.
  for (size_t i = sizeof(void*); i < sizeof(Record); ++i) EXPECT_EQ(bytes[i], 0xBB) << "byte " << i;
  void* link;
  std::memcpy(&link, bytes, sizeof link);
  // With slots 0 and 1 handed out, the head of the free list was slot 2; releasing a stores that
  // old head in a and makes a the new head.
  EXPECT_EQ(link, static_cast<void*>(&array.m_Memory[2]));  // the slot never handed out
  EXPECT_EQ(array.Allocate(), a);
  array.Free(b);
  // Null must leave the list as it is, so b is still on top for the next request.
  array.Free(nullptr);
  EXPECT_EQ(array.Allocate(), b);
}

// ---- sorted slots -------------------------------------------------------------------------------

struct Track {
  // Both constructors count, so that live matches the objects in existence whichever way New
  // builds them.
  Track() { ++live; }
  explicit Track(int v) : value(v) { ++live; }
  ~Track() { --live; }
  static int live;
  int value = 0;
  u32 pad[3] = {};  // room past the link word, to see the release fill
};
int Track::live = 0;

class SortedSlotTest : public ::testing::Test {
protected:
  void SetUp() override { Track::live = 0; }
  void TearDown() override {
    // The slots member is destroyed only after TearDown, so it is emptied by hand first. A count
    // other than 0 then means an object was missed or destroyed twice.
    slots.DeleteAll();
    EXPECT_EQ(Track::live, 0);
  }

  // Reads the rows by index, so the result shows the stored order and not a sorted copy.
  std::vector<u32> Ids() const {
    std::vector<u32> ids;
    for (u32 i = 0; i < slots.GetCount(); ++i) ids.push_back(slots.GetId(i));
    return ids;
  }

  tzStaticSortedSlot<Track, 6> slots;
};

TEST_F(SortedSlotTest, RowsStaySortedAndEqualIdsKeepTheirCreationOrder) {
  const u32 ids[] = {5, 1, 9, 5, 3};
  Track* made[5];
  // The second argument is forwarded to the Track constructor, which makes value the creation
  // index. The id 5 is used at indices 0 and 3.
  for (int i = 0; i < 5; ++i) made[i] = slots.New(ids[i], i);
  EXPECT_EQ(Ids(), (std::vector<u32>{1, 3, 5, 5, 9}));
  EXPECT_EQ(slots.GetEntry(2), made[0]);  // the first 5 stays before the second
  EXPECT_EQ(slots.GetEntry(3), made[3]);
  EXPECT_EQ(made[3]->value, 3);
  EXPECT_EQ(Track::live, 5);
}

TEST_F(SortedSlotTest, IdsCompareUnsigned) {
  slots.New(0xFFFFFFFFu);
  slots.New(1);
  slots.New(0x80000000u);
  // A signed comparison would put 0x80000000 and 0xFFFFFFFF, both negative, before 1.
  EXPECT_EQ(Ids(), (std::vector<u32>{1, 0x80000000u, 0xFFFFFFFFu}));
}

TEST_F(SortedSlotTest, FindAnswersByIdAndNullWhenAbsent) {
  EXPECT_EQ(slots.Find(7), nullptr);  // never used: no rows attached yet
  EXPECT_EQ(slots.m_pEntryLookup, nullptr);
  EXPECT_EQ(slots.m_LookupAllocated, 0u);

  Track* t10 = slots.New(10);
  Track* t20 = slots.New(20);
  Track* t30a = slots.New(30);
  Track* t30b = slots.New(30);
  // The first New attaches the lookup rows for the full capacity of 6, not for the four objects
  // made so far.
  EXPECT_EQ(slots.m_LookupAllocated, 6u);
  struct Case {
    u32 id;
    Track* expected;
  };
  // The absent ids probe each way a sorted search can miss: before the first row (0), between two
  // rows (15) and behind the last one (31 and 0xFFFFFFFF).
  const Case cases[] = {
      {10, t10}, {20, t20}, {30, t30b},  // the last of equal ids
      {0, nullptr}, {15, nullptr}, {31, nullptr}, {0xFFFFFFFFu, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(slots.Find(c.id), c.expected) << "id " << c.id;
  (void)t30a;
}

TEST_F(SortedSlotTest, DeleteOfTheMiddleRowKeepsTheRestSortedAndContiguous) {
  Track* a = slots.New(1);
  Track* b = slots.New(2);
  Track* c = slots.New(3);
  // Delete takes the object, not its id; the row for 3 then moves down from index 2 to 1 to close
  // the gap.
  slots.Delete(b);
  EXPECT_EQ(Track::live, 2);
  EXPECT_EQ(Ids(), (std::vector<u32>{1, 3}));
  EXPECT_EQ(slots.GetEntry(0), a);
  EXPECT_EQ(slots.GetEntry(1), c);
  EXPECT_EQ(slots.Find(2), nullptr);
  EXPECT_EQ(slots.Find(3), c);
  // The object's slot went back to the array, filled, and is used next.
  static_assert(sizeof(Track) > sizeof(void*));
  // The object is destroyed, but its storage belongs to the array inside the fixture, so its bytes
  // can still be read.
  EXPECT_EQ(reinterpret_cast<const u8*>(b)[sizeof(void*)], 0xBB);
  EXPECT_EQ(slots.New(4), b);
}

TEST_F(SortedSlotTest, AFullSlotRefusesNewAndAddsNoRow) {
  for (u32 i = 0; i < 6; ++i) ASSERT_NE(slots.New(i), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(slots.New(99), nullptr);
  std::string report = testing::internal::GetCapturedStderr();
  // 99 is 0x63, and the report prints the id with eight hex digits.
  EXPECT_NE(report.find("New(0x00000063) refused"), std::string::npos) << report;
  EXPECT_EQ(slots.GetCount(), 6u);
  // The refusal comes before construction, otherwise a seventh Track would be counted.
  EXPECT_EQ(Track::live, 6);
  EXPECT_EQ(slots.Find(99), nullptr);
}

TEST_F(SortedSlotTest, DeleteOfNullDoesNothingAndAForeignObjectIsRefused) {
  slots.New(1);
  slots.Delete(nullptr);
  Track stranger;
  testing::internal::CaptureStderr();
  slots.Delete(&stranger);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not an object of this slot"), std::string::npos);
  EXPECT_EQ(slots.GetCount(), 1u);
  // One Track in the slot and the stranger on the stack: neither was destroyed by the refused
  // call. The stranger leaves scope before TearDown counts again.
  EXPECT_EQ(Track::live, 2);
}

TEST_F(SortedSlotTest, DeleteAllEmptiesTheSlotAndItCanBeFilledAgain) {
  // Ids go in as 6 down to 1, so every new row belongs at the front and moves the earlier ones.
  for (u32 i = 0; i < 6; ++i) slots.New(6 - i);
  slots.DeleteAll();
  EXPECT_EQ(slots.GetCount(), 0u);
  EXPECT_EQ(Track::live, 0);
  for (u32 i = 0; i < 6; ++i) EXPECT_NE(slots.New(i), nullptr);
  // New without further arguments uses the default constructor, hence 0 and not the id.
  EXPECT_EQ(slots.Find(5)->value, 0);
}

}  // namespace
