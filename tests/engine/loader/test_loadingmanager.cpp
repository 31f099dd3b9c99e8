// The loading manager: loaders run one at a time, started, then polled a frame
// at a time; and the inventories that own what loaders load.
#include "engine/global/src/loader/loadingmanager.h"
#include "engine/global/src/loader/inventory.h"
#include "engine/global/src/core/memory.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace {

// A loader that logs its calls and finishes on the poll it is told.
class ScriptedLoader : public Loader {
public:
  // finishOnPoll 0: finishes inside StartLoad.
  ScriptedLoader(std::string name, int finishOnPoll, std::vector<std::string>* log)
      : m_Name(std::move(name)), m_FinishOnPoll(finishOnPoll), m_Log(log) {}

  // Returns true only when finishOnPoll is 0, the case where a loader completes without ever being
  // polled. The manager pointer is stored so that a test can compare it with the manager it queued
  // on.
  bool StartLoad(LoadingManager* manager) override {
    m_Log->push_back("start " + m_Name);
    m_Manager = manager;
    return m_FinishOnPoll == 0;
  }
  // The count rises before the comparison, so the first call is poll 1. With finishOnPoll 3 the
  // results are false, false, true, and a fourth poll would give false again, so a loader polled
  // after it has finished would look unfinished.
  bool Update() override {
    ++m_Polls;
    m_Log->push_back("poll " + m_Name);
    return m_Polls == m_FinishOnPoll;
  }
  const char* GetName() override { return m_Name.c_str(); }

  std::string m_Name;
  int m_FinishOnPoll;
  // Not owned. The loaders of a test all write to the fixture's one vector, so the order of calls
  // across different loaders can be compared as a single list.
  std::vector<std::string>* m_Log;
  LoadingManager* m_Manager = nullptr;
  int m_Polls = 0;
};

// A loader that keeps every default.
class PlainLoader : public Loader {
public:
  bool StartLoad(LoadingManager*) override { return false; }
};

class LoadingManagerTest : public ::testing::Test {
protected:
  LoadingManager m_Manager{LOADING_MANAGER_ENTRIES};
  std::vector<std::string> m_Log;
};

TEST_F(LoadingManagerTest, StartsIdleAsATaskNamedLoadingManager) {
  EXPECT_EQ(m_Manager.m_MaxEntries, 20u);
  EXPECT_EQ(m_Manager.m_NumEntries, 0u);
  EXPECT_EQ(m_Manager.m_CurrEntry, 0u);
  EXPECT_EQ(m_Manager.m_LoadFinished, 0);
  EXPECT_STREQ(m_Manager.GetName(), "Loading Manager");
  m_Manager.Run(0.016f);  // nothing to do
}

TEST_F(LoadingManagerTest, ALoaderThatFinishesInStartLoadIsNotKept) {
  ScriptedLoader a("a", 0, &m_Log);
  ScriptedLoader b("b", 0, &m_Log);
  EXPECT_TRUE(m_Manager.QueueLoader(&a));
  EXPECT_TRUE(m_Manager.QueueLoader(&b));
  // Both starts appear straight after queuing because a finished at once and left the queue empty,
  // so b did not have to wait behind it.
  EXPECT_EQ(m_Log, (std::vector<std::string>{"start a", "start b"}));
  EXPECT_EQ(a.m_Manager, &m_Manager);
  EXPECT_EQ(m_Manager.m_NumEntries, 0u);
  m_Manager.Run(0.016f);
  EXPECT_EQ(m_Log.size(), 2u);
}

TEST_F(LoadingManagerTest, QueuedLoadersRunOneAtATime) {
  ScriptedLoader a("a", 1, &m_Log);
  ScriptedLoader b("b", 3, &m_Log);
  ScriptedLoader c("c", 1, &m_Log);
  m_Manager.QueueLoader(&a);
  m_Manager.QueueLoader(&b);
  m_Manager.QueueLoader(&c);
  // Only the first is started; the others wait unstarted.
  EXPECT_EQ(m_Log, (std::vector<std::string>{"start a"}));
  // The running loader keeps its entry until it finishes, so the count is three and not two.
  EXPECT_EQ(m_Manager.m_NumEntries, 3u);

  // One inner list per Run call. The polls add up to 1 + 3 + 1 = 5 frames, and the sixth frame
  // shows that an emptied queue makes no calls. A loader started in one frame gets its first poll
  // in the next one.
  const std::vector<std::vector<std::string>> frames = {
      {"poll a", "start b"},  // a retired, b started in the same Run
      {"poll b"},
      {"poll b"},
      {"poll b", "start c"},  // b finishes on its third poll
      {"poll c"},
      {},
  };
  for (std::size_t f = 0; f < frames.size(); ++f) {
    m_Log.clear();
    m_Manager.Run(0.016f);
    EXPECT_EQ(m_Log, frames[f]) << "frame " << f;
  }
  EXPECT_EQ(m_Manager.m_NumEntries, 0u);
  EXPECT_EQ(m_Manager.m_LoadFinished, 1);
}

TEST_F(LoadingManagerTest, QueuingClearsTheFinishedFlag) {
  ScriptedLoader a("a", 1, &m_Log);
  m_Manager.QueueLoader(&a);
  m_Manager.Run(0.016f);
  // An ASSERT because the later check for 0 proves something only if the flag was really 1 before
  // b was queued.
  ASSERT_EQ(m_Manager.m_LoadFinished, 1);
  ScriptedLoader b("b", 2, &m_Log);
  m_Manager.QueueLoader(&b);
  EXPECT_EQ(m_Manager.m_LoadFinished, 0);
  EXPECT_EQ(m_Manager.m_NumEntries, 1u);
  m_Manager.Run(0.016f);
  m_Manager.Run(0.016f);
  EXPECT_EQ(b.m_Polls, 2);
  EXPECT_EQ(m_Manager.m_LoadFinished, 1);
}

TEST_F(LoadingManagerTest, TheQueueWrapsAroundItsEntries) {
  LoadingManager small(2);
  // The queue is handed raw pointers, so each loader lives in its own heap block. Growing the
  // vector then moves only the unique_ptrs and the queued addresses stay valid.
  std::vector<std::unique_ptr<ScriptedLoader>> loaders;
  for (int i = 0; i < 5; ++i) {
    loaders.push_back(std::make_unique<ScriptedLoader>("l" + std::to_string(i), 1, &m_Log));
    ASSERT_TRUE(small.QueueLoader(loaders.back().get()));
    // Skipping the Run for i = 0 leaves l0 pending when l1 arrives, which fills both entries. From
    // then on each Run retires one loader and starts the next, so five loaders pass through two
    // entries and the positions have to be reused.
    if (i > 0) small.Run(0.016f);  // keeps at most two pending
  }
  while (small.m_NumEntries != 0) small.Run(0.016f);
  for (const auto& l : loaders) EXPECT_EQ(l->m_Polls, 1) << l->m_Name;
}

TEST_F(LoadingManagerTest, AFullQueueRefusesLoudlyAndStartsNothing) {
  LoadingManager small(2);
  ScriptedLoader a("a", 5, &m_Log);
  ScriptedLoader b("b", 5, &m_Log);
  // Set to finish inside StartLoad, so it would never need an entry for long. It is refused all
  // the same, and a stray StartLoad call would show up as "start c" in the log.
  ScriptedLoader c("c", 0, &m_Log);
  ASSERT_TRUE(small.QueueLoader(&a));
  ASSERT_TRUE(small.QueueLoader(&b));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(small.QueueLoader(&c));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("refused loader c"), std::string::npos) << report;
  EXPECT_EQ(small.m_NumEntries, 2u);
  // The refusal must leave the current entry alone: a is still the loader that the next Run would
  // poll.
  EXPECT_EQ(small.m_LoaderQueue[small.m_CurrEntry], &a);
  EXPECT_EQ(m_Log, (std::vector<std::string>{"start a"}));
}

TEST(Loader, DefaultsNeverFinishAndNameTheLoader) {
  PlainLoader plain;
  EXPECT_FALSE(plain.Update());
  EXPECT_STREQ(plain.GetName(), "Loader");
}

// ---- inventories --------------------------------------------------------------------

struct Item {
  // The items are created as CountedItem but held as Item, so deleting one through the base
  // pointer reaches the counting destructor only because this one is virtual.
  virtual ~Item() = default;
};
struct CountedItem : Item {
  explicit CountedItem(int* deleted) : m_Deleted(deleted) {}
  ~CountedItem() override { ++*m_Deleted; }
  int* m_Deleted;
};

TEST(Inventory, DestructionDeletesEveryItemAndFreesEveryBlock) {
  int deleted = 0;
  // Measured before the inventory exists and compared after the inner scope has closed. Anything
  // the inventory kept, list entries included, would leave the second figure lower.
  const u32 freeBefore = StandardAllocator.TotalFreeMemory();
  {
    cInventory<Item> inventory;
    for (int i = 0; i < 3; ++i) {
      inventory.m_lItemList.AddEnd(new CountedItem(&deleted));
      // The list is filled directly, so the item count has to be kept in step by hand.
      ++inventory.m_nItemCount;
    }
    inventory.m_lMemList.AddEnd(tzMalloc(256));
    inventory.m_lMemList.AddEnd(tzMalloc(64));
  }
  EXPECT_EQ(deleted, 3);
  // Items, blocks and list entries all went back to the main heap.
  EXPECT_EQ(StandardAllocator.TotalFreeMemory(), freeBefore);
}

}  // namespace
