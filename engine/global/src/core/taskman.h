// The frame task loop: every task of the program in one ring sorted by
// priority, the current game state, and the tick counter that times them.
//
// The program's start-up starts the manager, adds its frame tasks and then
// calls tzTaskManager::RunAllTasks forever.  Each pass first applies a state
// change requested during the last one, then gives every task whose state mask
// holds the current state the time since the loop last reached it.  Main
// thread only; nothing is locked and nothing is allocated after Startup.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

// The state the program starts the manager in.
constexpr u32 TZ_STATE_BOOT = 0x10000u;
// A task or clock mask that runs in every state.
constexpr u32 TZ_ALL_STATES = 0xFFFFFFFFu;

// The configuration key of the development program's time scale, and its default.
constexpr const char* TZ_TIMESCALE_KEY = "timescale";
constexpr f32 TZ_TIMESCALE_DEFAULT = 1.0f;

// The tweaker's range for g_TimeScale.
constexpr f32 TZ_TIMESCALE_TWEAK_MIN = 0.0625f;
constexpr f32 TZ_TIMESCALE_TWEAK_MAX = 4.0f;
constexpr f32 TZ_TIMESCALE_TWEAK_STEP = 0.0625f;

// The millisecond conversion of the ticker: difference * 8 / (rate / 125000)
// gives microseconds, formed in 32 bits as the console did.
constexpr u32 TZ_TICKER_DIFFERENCE_SCALE = 8;
constexpr u32 TZ_TICKER_RATE_DIVISOR = 125000;
constexpr f32 TZ_MICROSECONDS_TO_MILLISECONDS = 0.001f;

// ---- globals ---------------------------------------------------------------------

// Factor on every task's dt in the development program ("timescale", tweakable).
extern f32 g_TimeScale;
// The clamp of a task's unscaled dt, in seconds: [0, 0.1].
extern f32 g_fTaskTimeLowerBound;
extern f32 g_fTaskTimeUpperBound;

// ---- the ticker ------------------------------------------------------------------

// The free-running 32-bit tick counter (OSGetTick): 40,500,000 ticks a second,
// wrapping.
u32 tzGetTicker();
// Milliseconds from `from` to `to`.  The difference wraps modulo 2^32, and its
// multiplication by 8 is done in 32 bits, so differences above 2^29 ticks
// (about 13 s) wrap as well.
f32 tzGetTickerDifference(u32 from, u32 to);

// ---- tasks -----------------------------------------------------------------------

// One piece of frame work.  Tasks live for the whole run and are never removed,
// so the base has no virtual destructor; deleting a task through it is refused
// at compile time.
class tzTask {
public:
  // The task's frame work; dt in seconds, already clamped and scaled.
  virtual void Run(float dt) = 0;
  // The task's name, a constant string; labels its profiler sample.
  virtual const char* GetName() = 0;
  // Told of every state change, whatever the task's mask, at the start of the
  // pass that applies it.  Does nothing unless overridden.
  virtual void StateTransition(unsigned from, unsigned to) {}

  // The links of the manager's task ring.
  tzTask* next = nullptr;
  tzTask* prev = nullptr;
  // Lower runs earlier.
  u32 nPriority = 0;
  // The states in which Run is called.
  u32 statesActive = 0;
  // The ticker when the loop last reached this task (renewed on every pass).
  u32 nPrevTicker = 0;

protected:
  ~tzTask() = default;
};

// ---- the task manager ------------------------------------------------------------

class tzTaskManager {
public:
  // start-up

  // Call once at start-up, before anything else here: makes the manager in
  // m_pInstance with every state word set to initialState, no tasks and
  // dilation 1.  The development program also reads "timescale" (default 1.0,
  // stored when missing) into g_TimeScale.
  static void Startup(unsigned initialState);

  // tasks

  // Registers a task: ahead of every task of a greater or equal priority, so a
  // new task runs before older tasks of its own priority.  Its clock starts
  // now.  A task must be added once only.
  static void AddTask(tzTask* task, unsigned priority, unsigned statesActive);

  // states and time

  // Requests the next state; it takes effect at the start of the next pass,
  // and a later request in the same pass replaces this one.
  static void SetNextState(unsigned state);
  // The factor on every task's dt (lowered for slow motion).
  static void SetTimeDilation(float factor);

  // the loop

  // One pass: applies a pending state change (every task's StateTransition in
  // priority order), then runs every task whose mask holds the state.
  static void RunAllTasks();

  // The one manager, set by Startup.
  static tzTaskManager* m_pInstance;

  f32 m_TimeDilation;
  tzTask* m_lTaskList;     // the ring's head: its last task
  u32 m_CurrState;
  u32 m_PendingState;      // equals m_CurrState when no change is pending
  u32 m_PrevState;         // the state before the last change
  f32 m_fCurrentTimeDelta; // the dt handed to the task that runs now
  u8 m_Locked;             // set and cleared by the front end and transitions; unread here
};
