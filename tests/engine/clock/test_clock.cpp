// Clocks: rings, advancing in the states of their masks, finishing and callbacks.
#include "engine/global/src/clock/clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/taskman.h"

namespace {

// Each state is a bit of its own, so the same constants serve as the current state and, joined
// with |, as a clock's mask.
constexpr u32 kPaused = 1;
constexpr u32 kMatchPlay = 2;
constexpr u32 kFrontEnd = 4;

// What the callbacks saw, and what they do next.
struct CallbackLog {
  std::vector<std::pair<unsigned long, unsigned long>> calls;
  // Both pointers stay set until the log is replaced, so each further callback acts on the same
  // clock again.
  Clock* toStart = nullptr;
  Clock* toStop = nullptr;
};
// The callback is a plain function with no object behind it, so its log has to be a global; SetUp
// clears it for each test.
CallbackLog g_Log;

// Logs the call before touching other clocks, and does so from inside ClockManager::Update, which
// is how the tests change the rings while they are being walked.
void Record(unsigned long p1, unsigned long p2) {
  g_Log.calls.push_back({p1, p2});
  if (g_Log.toStart != nullptr) g_Log.toStart->Start();
  if (g_Log.toStop != nullptr) g_Log.toStop->Stop();
}

// An empty ring is a null head, and the answer for it has to be false: a lone clock that was just
// started leaves the stopped ring empty.
bool On(Clock* head, Clock* clock) { return tzDLRingValidateContainsElement(head, clock); }
bool Running(Clock* c) { return On(ClockManager::m_activeList, c); }
bool Stopped(Clock* c) { return On(ClockManager::m_inactiveList, c); }

// The game is in match play; every case leaves the rings as it found them.
class ClockTest : public ::testing::Test {
protected:
  void SetUp() override {
    tzTaskManager::Startup(kMatchPlay);
    ClockManager::Initialize();
    g_Log = CallbackLog();
  }
  void TearDown() override {
    // A test's clocks are locals of its body and are destroyed before this runs, so a ring that
    // still has a head would point at a dead clock.
    EXPECT_EQ(ClockManager::m_activeList, nullptr);
    EXPECT_EQ(ClockManager::m_pendingActiveList, nullptr);
    EXPECT_EQ(ClockManager::m_inactiveList, nullptr);
    tzFree(tzTaskManager::m_pInstance);
    // Cleared after the free, so that the global doesn't keep pointing at the released manager.
    tzTaskManager::m_pInstance = nullptr;
  }
};

TEST_F(ClockTest, ANewClockIsStoppedAndStartStopMoveItBetweenRings) {
  // The arguments are the starting time, the end time, the rate, the state mask and the callback.
  Clock c(1.0f, 5.0f, 1.0f, TZ_ALL_STATES, Record);
  EXPECT_EQ(c.m_clockState, CLOCK_OFF);
  EXPECT_TRUE(Stopped(&c));
  c.Start();
  c.Start();  // a running clock is left alone
  EXPECT_EQ(c.m_clockState, CLOCK_ON);
  EXPECT_TRUE(Running(&c));
  // A second Start that inserted the clock again would show up here as a count of 2.
  EXPECT_EQ(tzDLRingCountElements(ClockManager::m_activeList), 1);
  EXPECT_FALSE(Stopped(&c));
  c.Stop();
  EXPECT_EQ(c.m_clockState, CLOCK_OFF);
  EXPECT_TRUE(Stopped(&c));
  EXPECT_EQ(ClockManager::m_activeList, nullptr);
  EXPECT_EQ(c.m_fTimer, 1.0f);  // stopped where it stood
}

TEST_F(ClockTest, ResetStoresTheValuesAndStops) {
  Clock c(1.0f, 5.0f, 1.0f, TZ_ALL_STATES, nullptr);
  // Started first, so that Reset has a running clock to take off its ring.
  c.Start();
  c.Reset(10.0f, 0.0f, -2.0f);
  EXPECT_EQ(c.m_fTimer, 10.0f);
  EXPECT_EQ(c.m_fEndTime, 0.0f);
  EXPECT_EQ(c.m_fTimeScale, -2.0f);
  EXPECT_EQ(c.m_clockState, CLOCK_OFF);
  EXPECT_TRUE(Stopped(&c));
}

TEST_F(ClockTest, DestroyingAClockTakesItOffWhicheverRingHoldsIt) {
  Clock keep(0.0f, 1.0f, 1.0f, TZ_ALL_STATES, nullptr);
  {
    Clock stopped(0.0f, 1.0f, 1.0f, TZ_ALL_STATES, nullptr);
    // Locals are destroyed in reverse order, so the running clock goes first and then the stopped
    // one, each from a different ring, while keep stays behind.
    Clock running(0.0f, 1.0f, 1.0f, TZ_ALL_STATES, nullptr);
    running.Start();
  }
  EXPECT_EQ(ClockManager::m_activeList, nullptr);
  EXPECT_EQ(ClockManager::m_inactiveList, &keep);
  EXPECT_EQ(tzDLRingCountElements(ClockManager::m_inactiveList), 1);
}

struct FinishCase {
  const char* what;
  float start, end, rate;
  std::vector<float> steps;  // the last one finishes the clock
};

TEST_F(ClockTest, AClockFinishesOnTheUpdateThatReachesItsEnd) {
  // The first row reaches 1.5 after three steps, and the last takes it to 2.25, past the end, yet
  // the timer must read exactly 2. Counting down, 60 - 30 - 29.5 leaves 0.5, and 0.6 more would
  // give -0.1, which is held at 0. At double rate the steps take off 20 and then 40.
  const FinishCase cases[] = {
      {"up from 0 to 2", 0.0f, 2.0f, 1.0f, {0.5f, 0.5f, 0.5f, 0.75f}},
      {"up exactly onto the end", 0.0f, 2.0f, 1.0f, {1.0f, 1.0f}},
      {"down from 60 to 0", 60.0f, 0.0f, -1.0f, {30.0f, 29.5f, 0.6f}},
      {"down at double rate", 60.0f, 0.0f, -2.0f, {10.0f, 20.0f}},
  };
  for (const FinishCase& c : cases) {
    g_Log = CallbackLog();
    // The mask also names a state the game is not in; one matching bit is enough for the clock to
    // advance.
    Clock clock(c.start, c.end, c.rate, kMatchPlay | kPaused, Record);
    clock.m_uParam1 = 7;
    clock.m_uParam2 = reinterpret_cast<unsigned long>(&clock);
    clock.Start();
    // Every step but the last must leave the clock running. Writing i + 1 < size avoids the wrap
    // that size - 1 would give for an empty list.
    for (std::size_t i = 0; i + 1 < c.steps.size(); ++i) {
      ClockManager::Update(c.steps[i]);
      EXPECT_EQ(clock.m_clockState, CLOCK_ON) << c.what << " step " << i;
    }
    EXPECT_TRUE(g_Log.calls.empty()) << c.what;
    ClockManager::Update(c.steps.back());
    EXPECT_EQ(clock.m_clockState, CLOCK_DONE) << c.what;
    EXPECT_EQ(clock.m_fTimer, c.end) << c.what;
    EXPECT_TRUE(Stopped(&clock)) << c.what;
    ASSERT_EQ(g_Log.calls.size(), 1u) << c.what;
    EXPECT_EQ(g_Log.calls[0].first, 7u) << c.what;
    EXPECT_EQ(g_Log.calls[0].second, reinterpret_cast<unsigned long>(&clock)) << c.what;
    // A finished clock is off the running ring, so a further update must not call back again.
    ClockManager::Update(5.0f);
    EXPECT_EQ(g_Log.calls.size(), 1u) << c.what;  // once only
  }
}

TEST_F(ClockTest, AClockAdvancesOnlyInTheStatesOfItsMask) {
  Clock frontEnd(0.0f, 10.0f, 1.0f, kFrontEnd, nullptr);
  // At half rate, one second in match play moves this clock by 0.5, while the front-end clock
  // stands still.
  Clock match(0.0f, 10.0f, 0.5f, kMatchPlay, nullptr);
  frontEnd.Start();
  match.Start();
  ClockManager::Update(1.0f);
  EXPECT_EQ(frontEnd.m_fTimer, 0.0f);
  EXPECT_EQ(match.m_fTimer, 0.5f);
  // Switches the state directly; the clocks stay on the running ring, and only the mask test
  // decides which of them moves.
  tzTaskManager::m_pInstance->m_CurrState = kFrontEnd;
  ClockManager::Update(1.0f);
  EXPECT_EQ(frontEnd.m_fTimer, 1.0f);
  EXPECT_EQ(match.m_fTimer, 0.5f);
  frontEnd.Stop();
  match.Stop();
}

TEST_F(ClockTest, WhenTheLastRunningClockFinishesTheOthersStillAdvanceOnce) {
  Clock a(0.0f, 10.0f, 1.0f, TZ_ALL_STATES, nullptr);
  Clock b(0.0f, 10.0f, 1.0f, TZ_ALL_STATES, nullptr);
  Clock last(0.0f, 1.0f, 1.0f, TZ_ALL_STATES, Record);
  a.Start();
  b.Start();
  last.Start();
  // The list pointer names the clock started last, although an update visits the clocks in the
  // order they were started. Removing this one therefore moves the pointer during the walk, and a
  // and b must still advance once each.
  ASSERT_EQ(ClockManager::m_activeList, &last);
  ClockManager::Update(1.0f);
  EXPECT_EQ(a.m_fTimer, 1.0f);
  EXPECT_EQ(b.m_fTimer, 1.0f);
  EXPECT_EQ(last.m_clockState, CLOCK_DONE);
  EXPECT_EQ(tzDLRingCountElements(ClockManager::m_activeList), 2);
  a.Stop();
  b.Stop();
}

TEST_F(ClockTest, AClockStartedByACallbackFirstAdvancesInTheNextUpdate) {
  Clock trigger(0.0f, 1.0f, 1.0f, TZ_ALL_STATES, Record);
  Clock started(3.0f, 10.0f, 1.0f, TZ_ALL_STATES, nullptr);
  // The callback starts this clock in the middle of an update. It must be on the running ring when
  // the update ends, with the pending ring empty again, but still read 3; the next update takes it
  // to 4.
  g_Log.toStart = &started;
  trigger.Start();
  ClockManager::Update(1.0f);
  EXPECT_TRUE(Running(&started));
  EXPECT_EQ(ClockManager::m_pendingActiveList, nullptr);
  EXPECT_EQ(started.m_fTimer, 3.0f);
  ClockManager::Update(1.0f);
  EXPECT_EQ(started.m_fTimer, 4.0f);
  started.Stop();
}

TEST_F(ClockTest, ACallbackMayRestartItsOwnClock) {
  Clock repeating(0.0f, 1.0f, 1.0f, TZ_ALL_STATES, Record);
  // The finished clock has to be marked and moved before its callback runs. Otherwise this Start
  // would find it still running and leave it alone, or the move to the stopped ring would come
  // afterwards and undo the restart.
  g_Log.toStart = &repeating;
  repeating.Start();
  ClockManager::Update(1.0f);
  EXPECT_EQ(repeating.m_clockState, CLOCK_ON);
  EXPECT_TRUE(Running(&repeating));
  EXPECT_FALSE(Stopped(&repeating));
  EXPECT_EQ(tzDLRingCountElements(ClockManager::m_activeList), 1);
  repeating.Reset(0.0f, 1.0f, 1.0f);
  EXPECT_TRUE(Stopped(&repeating));
}

// A clock that finishes on the first one-second update and calls Record, then
// two that run on; all three started in that order.
struct FinisherThenTwo {
  Clock finisher{0.0f, 1.0f, 1.0f, TZ_ALL_STATES, Record};
  Clock second{0.0f, 10.0f, 1.0f, TZ_ALL_STATES, nullptr};
  Clock third{0.0f, 10.0f, 1.0f, TZ_ALL_STATES, nullptr};
  FinisherThenTwo() {
    // The order of these calls, not that of the members, fixes the order of the visits, so the
    // finisher's callback runs before the other two have advanced.
    finisher.Start();
    second.Start();
    third.Start();
  }
};

TEST_F(ClockTest, ACallbackMayStopAClockTheUpdateHasStillToVisit) {
  FinisherThenTwo clocks;
  Clock& second = clocks.second;
  Clock& third = clocks.third;
  // This is the very next clock the walk would visit. The update must neither advance it nor lose
  // its way to the third one.
  g_Log.toStop = &second;
  ClockManager::Update(1.0f);
  EXPECT_EQ(second.m_fTimer, 0.0f);
  EXPECT_TRUE(Stopped(&second));
  EXPECT_EQ(third.m_fTimer, 1.0f);
  EXPECT_EQ(tzDLRingCountElements(ClockManager::m_activeList), 1);

  third.Stop();
}

TEST_F(ClockTest, ACallbackMayStopTheLastClockOfTheUpdate) {
  FinisherThenTwo clocks;
  Clock& middle = clocks.second;
  Clock& last = clocks.third;
  // The clock stopped here is the one the list pointer names, so the pointer has to move to the
  // middle clock and the walk must still come to an end.
  g_Log.toStop = &last;
  ClockManager::Update(1.0f);
  EXPECT_EQ(middle.m_fTimer, 1.0f);
  EXPECT_EQ(last.m_fTimer, 0.0f);
  EXPECT_TRUE(Stopped(&last));
  EXPECT_EQ(ClockManager::m_activeList, &middle);
  EXPECT_EQ(tzDLRingCountElements(ClockManager::m_activeList), 1);
  middle.Stop();
}

TEST_F(ClockTest, APausedClockKeepsItsTimeStopsProperlyAndResumesOnStart) {
  Clock c(0.0f, 10.0f, 1.0f, TZ_ALL_STATES, nullptr);
  c.Start();
  // Pausing is only a change of state: the clock stays on the running ring and the update passes
  // over it.
  c.m_clockState = CLOCK_PAUSED;
  ClockManager::Update(1.0f);
  EXPECT_EQ(c.m_fTimer, 0.0f);
  EXPECT_TRUE(Running(&c));

  c.Start();  // resumes in place
  EXPECT_EQ(c.m_clockState, CLOCK_ON);
  EXPECT_EQ(tzDLRingCountElements(ClockManager::m_activeList), 1);
  ClockManager::Update(1.0f);
  EXPECT_EQ(c.m_fTimer, 1.0f);

  c.m_clockState = CLOCK_PAUSED;
  c.Stop();  // off the running ring: a stopped clock must not advance
  EXPECT_TRUE(Stopped(&c));
  EXPECT_EQ(ClockManager::m_activeList, nullptr);
  c.Start();
  EXPECT_TRUE(Running(&c));
  EXPECT_EQ(tzDLRingCountElements(ClockManager::m_inactiveList), 0);
  c.Stop();
}

}  // namespace
