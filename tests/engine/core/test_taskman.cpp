// The frame task loop: priority order, state changes, masks and frame times.
#include "engine/global/src/core/taskman.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/tweak.h"
#include "sdk/os/os.h"

namespace {

// States are single bits, so a task's mask can combine several: kMatchPlay | kPaused is 3.
constexpr u32 kPaused = 1;
constexpr u32 kMatchPlay = 2;
constexpr u32 kFrontEnd = 4;

// A task that writes what happens to it into a shared log.
class RecordingTask : public tzTask {
public:
  // The log is borrowed, not owned, and shared by all tasks of a test, so its lines show the order
  // across tasks.
  RecordingTask(std::string name, std::vector<std::string>* log) : m_Name(std::move(name)), m_Log(log) {}

  void Run(float dt) override {
    m_Log->push_back("run " + m_Name);
    m_Dts.push_back(dt);
    // Read during the run, because the manager's value belongs to the task that is running now.
    m_SeenDelta = tzTaskManager::m_pInstance->m_fCurrentTimeDelta;
    // The request comes before the state is read, so m_StateSeenInRun also shows whether a request
    // takes effect at once. 0 means no request.
    if (m_RequestInRun != 0) tzTaskManager::SetNextState(m_RequestInRun);
    m_StateSeenInRun = tzTaskManager::m_pInstance->m_CurrState;
  }
  // The pointer stays valid as long as the task, since the name is never changed after
  // construction.
  const char* GetName() override { return m_Name.c_str(); }
  void StateTransition(unsigned from, unsigned to) override {
    m_Log->push_back("transition " + m_Name + " " + std::to_string(from) + "->" + std::to_string(to));
    if (m_RequestInTransition != 0) tzTaskManager::SetNextState(m_RequestInTransition);
  }

  std::string m_Name;
  std::vector<std::string>* m_Log;
  std::vector<float> m_Dts;
  // A frame time is not negative here, so -1 marks a task that has not run.
  float m_SeenDelta = -1.0f;
  u32 m_RequestInRun = 0;
  u32 m_RequestInTransition = 0;
  u32 m_StateSeenInRun = 0;
};

// The manager is made afresh for every case, on a ticker that moves only when
// told to: one frame of framesPerSecond per Advance.
class TaskManagerTest : public ::testing::Test {
protected:
  // 20 frames per second give 50 ms a frame, below the 0.1 s limit on frame times, so ordinary
  // cases are not clamped.
  void SetUp() override { Begin(20); }
  void TearDown() override {
    tzFree(tzTaskManager::m_pInstance);
    // Begin frees whatever this points to, so a stale address would be freed a second time by the
    // next case.
    tzTaskManager::m_pInstance = nullptr;
    OSSetFixedFrameMode(false, 0);
    // A global that outlives the manager; a value left over from one case would scale the next.
    g_TimeScale = 1.0f;
  }

  void Begin(u32 framesPerSecond) {
    OSSetFixedFrameMode(false, 0);
    OSSetFixedFrameMode(true, framesPerSecond);
    // Startup sets m_pInstance to a new manager, so the old one has to be freed first. Tasks added
    // earlier are not carried over, and callers must add theirs after Begin.
    tzFree(tzTaskManager::m_pInstance);
    tzTaskManager::Startup(kFrontEnd);
  }

  RecordingTask* Add(const std::string& name, u32 priority, u32 states = TZ_ALL_STATES) {
    // The ring keeps raw pointers to the tasks. Holding each one in its own allocation keeps its
    // address fixed when the vector grows.
    m_Tasks.push_back(std::make_unique<RecordingTask>(name, &m_Log));
    tzTaskManager::AddTask(m_Tasks.back().get(), priority, states);
    return m_Tasks.back().get();
  }

  // One frame passes, then one pass of the loop.
  void Frame() {
    // The ticker has to move before the pass, since a pass without elapsed time gives every task a
    // frame time of 0.
    OSAdvanceFixedFrame();
    tzTaskManager::RunAllTasks();
  }

  // Leaves only the names from the run lines, for tests that do not care about transitions.
  std::vector<std::string> Runs() const {
    std::vector<std::string> runs;
    for (const std::string& line : m_Log)
      if (line.rfind("run ", 0) == 0) runs.push_back(line.substr(4));
    return runs;
  }

  // Declared before the tasks that point to it, so it is destroyed after them.
  std::vector<std::string> m_Log;
  std::vector<std::unique_ptr<RecordingTask>> m_Tasks;
};

// ---- the ticker --------------------------------------------------------------------

struct TickerCase {
  const char* what;
  u32 from;
  u32 to;
  float ms;
};

// 40500 ticks make a millisecond, so 10125000 ticks are 250 ms. Unsigned subtraction keeps a span
// right across the counter's wrap. The product with eight is also 32 bits wide: 2^29 * 8 is
// exactly 2^32 and vanishes, which leaves only the 40500 ticks, so long spans come out too short.
// Whole microseconds are formed, and 40 ticks are just under one.
TEST(TaskTicker, DifferencesAreMillisecondsFormedIn32Bits) {
  const TickerCase cases[] = {
      {"nothing", 1000, 1000, 0.0f},
      {"one millisecond", 0, 40500, 1.0f},
      {"a quarter second", 5, 5 + 10125000, 250.0f},
      {"across the wrap", 0xFFFFFFFFu - 40499u, 1, 1.0f},
      {"above 2^29 ticks the times eight wraps", 0, (1u << 29) + 40500u, 1.0f},
      {"a sub-microsecond rest is dropped", 0, 40, 0.0f},
  };
  for (const TickerCase& c : cases) {
    EXPECT_FLOAT_EQ(tzGetTickerDifference(c.from, c.to), c.ms) << c.what;
  }
}

TEST(TaskTicker, FollowsTheOsTickCounter) {
  OSSetFixedFrameMode(true, 60);
  const u32 before = tzGetTicker();
  EXPECT_EQ(before, OSGetTick());
  OSAdvanceFixedFrame();
  // One step of the fixed ticker is the clock rate divided by the frame rate, in whole ticks.
  EXPECT_EQ(tzGetTicker() - before, OS_TIMER_CLOCK / 60u);
  OSSetFixedFrameMode(false, 0);
}

// ---- start-up ------------------------------------------------------------------------

#if !TZ_RELEASE
// Run in a fresh process, so that no earlier case has stored the key yet.
TEST(TaskStartupDeathTest, MissingTimescaleIsStoredWithOne) {
  // This style starts the test program again for the child instead of only forking, so the child
  // does not inherit a configuration that earlier cases have filled.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 0 only if the key was absent, was stored as 1 and replaced the 3 put into
  // g_TimeScale. The fallback of 7 cannot pass for a stored 1.
  EXPECT_EXIT(
      {
        const bool missing = !Config::Global().Exists("timescale");
        g_TimeScale = 3.0f;
        tzTaskManager::Startup(TZ_STATE_BOOT);
        const bool stored = Config::Global().Exists("timescale") &&
                            Config::Global().Get<float>("timescale", 7.0f) == 1.0f;
        std::exit(missing && stored && g_TimeScale == 1.0f ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

TEST_F(TaskManagerTest, StartupSetsEveryStateWordAndAnEmptyRing) {
  tzTaskManager* m = tzTaskManager::m_pInstance;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_CurrState, kFrontEnd);
  EXPECT_EQ(m->m_PendingState, kFrontEnd);
  // All three words start equal, so the first pass finds no change pending and sends no
  // transition.
  EXPECT_EQ(m->m_PrevState, kFrontEnd);
  EXPECT_EQ(m->m_lTaskList, nullptr);
  EXPECT_EQ(m->m_TimeDilation, 1.0f);
  EXPECT_EQ(m->m_Locked, 0);
  tzTaskManager::RunAllTasks();  // an empty ring ends the pass
}

#if !TZ_RELEASE
// The table the manager registers at static initialisation, found among the
// registration records; null when it is missing or not as it should be.
const t_tweakInitRecord* FindTimeScaleTable() {
  for (s32 i = 0; i < numInitRecords; ++i) {
    const t_tweakInitRecord& r = gTweakerInitRecords[i];
    // The count is checked before the rows are read, because row 1 exists only in tables of at
    // least two.
    if (std::string(r.parent) != "General" || r.numTweaks != 2) continue;
    const Tweakable& title = r.pTweaks[0];
    const Tweakable& row = r.pTweaks[1];
    if (title.type == TWEAK_Title && std::string(title.name) == "TZ Task" && row.type == TWEAK_Float &&
        std::string(row.name) == "g_TimeScale" && row.pointer == &g_TimeScale && row.minimum == 0.0625f &&
        row.maximum == 4.0f && row.increment == 0.0625f)
      return &r;
  }
  return nullptr;
}

// In a fresh process: other cases empty the registration records.
TEST(TaskStartupDeathTest, TheTimeScaleIsTweakableUnderGeneral) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(FindTimeScaleTable() != nullptr ? 0 : 1), ::testing::ExitedWithCode(0), "");
}
#endif

// ---- priority order --------------------------------------------------------------------

struct OrderCase {
  const char* what;
  // The index of a priority is also the number in the task's name.
  std::vector<u32> priorities;        // tasks named "t0", "t1", ... in order of adding
  std::vector<std::string> expected;  // run order
};

// A new task goes in before the first one whose priority is not lower than its own. With 3, 7, 7
// the third task meets the 7 of t1 and is placed before it, giving t0, t2, t1.
TEST_F(TaskManagerTest, TasksRunInAscendingPriorityNewestFirstAmongEquals) {
  const OrderCase cases[] = {
      {"mixed priorities", {0, 2, 20, 3, 4, 1}, {"t0", "t5", "t1", "t3", "t4", "t2"}},
      {"equal priorities run newest first", {5, 5, 5}, {"t2", "t1", "t0"}},
      {"a lowest-or-equal task becomes the first", {3, 7, 3}, {"t2", "t0", "t1"}},
      {"a strictly lowest task becomes the first", {3, 7, 1}, {"t2", "t0", "t1"}},
      {"a highest task goes last", {3, 7, 9}, {"t0", "t1", "t2"}},
      {"equal to the last goes before it", {3, 7, 7}, {"t0", "t2", "t1"}},
  };
  for (const OrderCase& c : cases) {
    // Comes before the tasks are cleared, so that the manager whose ring points at them is gone
    // first.
    Begin(20);
    m_Log.clear();
    m_Tasks.clear();
    for (std::size_t i = 0; i < c.priorities.size(); ++i) Add("t" + std::to_string(i), c.priorities[i]);
    Frame();
    EXPECT_EQ(Runs(), c.expected) << c.what;
    // The ring stays whole in both directions.
    tzTask* last = tzTaskManager::m_pInstance->m_lTaskList;
    std::size_t count = 0;
    for (tzTask* t = last->next;; t = t->next) {
      EXPECT_EQ(t->next->prev, t) << c.what;
      ++count;
      // Tested after counting, because the last task belongs to the count too. A ring that does
      // not lead back here would never end the loop.
      if (t == last) break;
    }
    EXPECT_EQ(count, c.priorities.size()) << c.what;
  }
}

TEST_F(TaskManagerTest, AddTaskStoresPriorityMaskAndTheCurrentTicker) {
  RecordingTask* t = Add("t", 6, kMatchPlay | kPaused);
  EXPECT_EQ(t->nPriority, 6u);
  EXPECT_EQ(t->statesActive, kMatchPlay | kPaused);
  // Equality is exact because the fixed ticker moves only on OSAdvanceFixedFrame. The stamp makes
  // the first frame time run from the moment of adding.
  EXPECT_EQ(t->nPrevTicker, tzGetTicker());
}

// ---- state changes -----------------------------------------------------------------------

TEST_F(TaskManagerTest, APendingStateReachesEveryTaskInOrderBeforeAnyRun) {
  Add("late", 9, kMatchPlay);
  // Added out of priority order on purpose: the transitions must follow the ring (1, 4, 9), not
  // the order of adding.
  Add("early", 1, kFrontEnd);  // does not run in the new state, still told
  Add("middle", 4, TZ_ALL_STATES);
  tzTaskManager::SetNextState(kMatchPlay);
  EXPECT_EQ(tzTaskManager::m_pInstance->m_CurrState, kFrontEnd);  // not before the next pass
  Frame();
  const std::vector<std::string> expected = {
      "transition early 4->2", "transition middle 4->2", "transition late 4->2", "run middle", "run late",
  };
  EXPECT_EQ(m_Log, expected);
  EXPECT_EQ(tzTaskManager::m_pInstance->m_CurrState, kMatchPlay);
  EXPECT_EQ(tzTaskManager::m_pInstance->m_PrevState, kFrontEnd);

  m_Log.clear();
  Frame();  // no change pending: nobody is told again
  EXPECT_EQ(m_Log, (std::vector<std::string>{"run middle", "run late"}));
}

TEST_F(TaskManagerTest, ALaterRequestInOnePassReplacesAnEarlierOne) {
  Add("t", 1);
  tzTaskManager::SetNextState(kMatchPlay);
  tzTaskManager::SetNextState(kPaused);
  Frame();
  // Only the last request survives. State 2 is never entered, so no task hears of it and the
  // previous state remains 4.
  EXPECT_EQ(m_Log.front(), "transition t 4->1");
  EXPECT_EQ(tzTaskManager::m_pInstance->m_CurrState, kPaused);
  EXPECT_EQ(tzTaskManager::m_pInstance->m_PrevState, kFrontEnd);
}

TEST_F(TaskManagerTest, ARequestInsideStateTransitionWaitsForTheFollowingPass) {
  RecordingTask* a = Add("a", 1);
  Add("b", 2);
  // The request arrives while the change from 4 to 2 is still being announced. It must be kept as
  // pending and must not alter the values that b is told.
  a->m_RequestInTransition = kPaused;
  tzTaskManager::SetNextState(kMatchPlay);
  Frame();
  EXPECT_EQ(tzTaskManager::m_pInstance->m_CurrState, kMatchPlay);
  EXPECT_EQ(tzTaskManager::m_pInstance->m_PendingState, kPaused);
  // Cleared so that the next transition does not file a request of its own.
  a->m_RequestInTransition = 0;
  m_Log.clear();
  Frame();
  // The second change starts from the state that was entered in between, hence 2->1 and not 4->1.
  EXPECT_EQ(m_Log[0], "transition a 2->1");
  EXPECT_EQ(m_Log[1], "transition b 2->1");
  EXPECT_EQ(tzTaskManager::m_pInstance->m_PrevState, kMatchPlay);
}

TEST_F(TaskManagerTest, ARequestInsideRunIsSeenByLaterTasksOnlyNextPass) {
  RecordingTask* a = Add("a", 1);
  RecordingTask* b = Add("b", 2);
  a->m_RequestInRun = kMatchPlay;
  Frame();
  // The current state is fixed for the whole pass, so every task in it works with the same state
  // whatever its place in the order.
  EXPECT_EQ(b->m_StateSeenInRun, kFrontEnd);
  a->m_RequestInRun = 0;
  Frame();
  EXPECT_EQ(b->m_StateSeenInRun, kMatchPlay);
}

// ---- masks -------------------------------------------------------------------------------

TEST_F(TaskManagerTest, OnlyTasksWhoseMaskHoldsTheStateRun) {
  Add("frontend", 1, kFrontEnd);
  Add("match", 2, kMatchPlay | kPaused);
  Add("always", 3, TZ_ALL_STATES);
  // An empty mask shares no bit with any state, so this task is in the ring but never runs.
  Add("never", 4, 0);
  Frame();
  EXPECT_EQ(Runs(), (std::vector<std::string>{"frontend", "always"}));
  m_Log.clear();
  tzTaskManager::SetNextState(kPaused);
  Frame();
  // State 1 against the mask 2 | 1 leaves a bit set, while the front-end mask 4 leaves none.
  EXPECT_EQ(Runs(), (std::vector<std::string>{"match", "always"}));
}

// ---- frame times -----------------------------------------------------------------------

struct FrameTimeCase {
  const char* what;
  u32 framesPerSecond;  // 0: no time passes
  float timeScale;
  float dilation;
  // Seconds after the clamp but before time scale and dilation.
  float expectedUnscaled;
};

TEST_F(TaskManagerTest, EveryRunningTaskGetsTheClampedScaledFrameTime) {
  // Formed with the same function as the loop uses, so the rounding to whole microseconds is the
  // same; the division turns milliseconds into seconds.
  const float twentieth = tzGetTickerDifference(0, OS_TIMER_CLOCK / 20u) / 1000.0f;
  // The clamp comes before the scaling. A 0.25 s frame with dilation 0.25 becomes 0.1 * 0.25 =
  // 0.025; scaled first it would be 0.0625 and escape the clamp. With scale 2 and dilation 0.5 the
  // two factors cancel to 0.1.
  const FrameTimeCase cases[] = {
      {"a 0.25 s frame is clamped to 0.1", 4, 1.0f, 1.0f, 0.1f},
      {"clamped, then time scale and dilation", 4, 2.0f, 0.5f, 0.1f},
      {"slow motion", 4, 1.0f, 0.25f, 0.1f},
      {"a short frame is not clamped", 20, 1.5f, 1.0f, twentieth},
      {"no time at all", 0, 1.0f, 1.0f, 0.0f},
  };
  for (const FrameTimeCase& c : cases) {
    Begin(c.framesPerSecond == 0 ? 60 : c.framesPerSecond);
    m_Tasks.clear();
    // Set after Begin, because Startup puts its own values into both the time scale and the
    // dilation.
    g_TimeScale = c.timeScale;
    tzTaskManager::SetTimeDilation(c.dilation);
    RecordingTask* a = Add("a", 1);
    RecordingTask* b = Add("b", 2);
    // Time passes only after the tasks were added, since AddTask stamps them with the current
    // ticker. For the case without time the step is left out and both stamps are equal.
    if (c.framesPerSecond != 0) OSAdvanceFixedFrame();
    tzTaskManager::RunAllTasks();
    // The release program has no time scale: only the dilation applies.
    const float expected = c.expectedUnscaled * (TZ_RELEASE ? 1.0f : c.timeScale) * c.dilation;
    for (RecordingTask* t : {a, b}) {
      ASSERT_EQ(t->m_Dts.size(), 1u) << c.what;
      EXPECT_FLOAT_EQ(t->m_Dts[0], expected) << c.what;
      // The manager publishes the same scaled value that it passes to Run, so code called from a
      // task may read either.
      EXPECT_EQ(t->m_SeenDelta, t->m_Dts[0]) << c.what;
    }
  }
}

// The ticker of a task must advance even in passes that skip it. Otherwise the sleeper would wake
// to eleven frames of 50 ms, clamped to 0.1 s, instead of a single one of 0.05 s.
TEST_F(TaskManagerTest, ATaskWakingAfterOtherStatesGetsOnlyOneFrame) {
  RecordingTask* sleeper = Add("sleeper", 1, kMatchPlay);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(sleeper->m_Dts.empty());
  tzTaskManager::SetNextState(kMatchPlay);
  Frame();
  ASSERT_EQ(sleeper->m_Dts.size(), 1u);
  EXPECT_FLOAT_EQ(sleeper->m_Dts[0], tzGetTickerDifference(0, OS_TIMER_CLOCK / 20u) / 1000.0f);
}

TEST_F(TaskManagerTest, TimescaleFromTheConfigurationScalesEveryDtInTheDevelopmentProgram) {
  // Has to be stored before Begin, because the key is read by Startup and not by each pass.
  Config::Global().Set("timescale", 0.5f);
  Begin(20);
  // Put back at once, as the configuration is shared by all cases; the value read by Startup is
  // already held in g_TimeScale.
  Config::Global().Set("timescale", 1.0f);
  // The release program neither reads the key nor scales by it.
  const float scale = TZ_RELEASE ? 1.0f : 0.5f;
  EXPECT_EQ(g_TimeScale, TZ_RELEASE ? 1.0f : 0.5f);
  RecordingTask* a = Add("a", 1);
  RecordingTask* b = Add("b", 2);
  Frame();
  const float full = tzGetTickerDifference(0, OS_TIMER_CLOCK / 20u) / 1000.0f;
  // At 0.5 a 50 ms frame reaches the tasks as 25 ms. Two tasks are checked so that a scale applied
  // anew for each of them would show.
  EXPECT_FLOAT_EQ(a->m_Dts.at(0), full * scale);
  EXPECT_FLOAT_EQ(b->m_Dts.at(0), full * scale);
}

}  // namespace
