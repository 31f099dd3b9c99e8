// The frame task loop and the ticker that times it.
#include "engine/global/src/core/taskman.h"

#include <new>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/rings.h"
#include "sdk/os/os.h"

#if !TZ_RELEASE
#include "engine/global/src/core/config.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/debug/tweak.h"
#endif

f32 g_TimeScale = 1.0f;
f32 g_fTaskTimeLowerBound = 0.0f;
// After a long stall a task sees at most this much time, before the scale factors are applied.
f32 g_fTaskTimeUpperBound = 0.1f;

tzTaskManager* tzTaskManager::m_pInstance = nullptr;

#if !TZ_RELEASE
namespace {

// The second row holds the address of g_TimeScale, which RunAllTasks reads afresh for each task it
// runs.
Tweakable s_TaskManagerTweaks[] = {
    {TWEAK_Title, nullptr, "TZ Task", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &g_TimeScale, "g_TimeScale", TZ_TIMESCALE_TWEAK_MIN, TZ_TIMESCALE_TWEAK_MAX,
     TZ_TIMESCALE_TWEAK_STEP, nullptr},
};

// The table is there before the tweaker builds its menus.
struct TaskManagerTweakRegistration {
  // Runs during static initialisation; the table stands above this object in the same file, so it
  // is ready by then.
  TaskManagerTweakRegistration() {
    TweakRegister("General", s_TaskManagerTweaks,
                  static_cast<int>(sizeof(s_TaskManagerTweaks) / sizeof(s_TaskManagerTweaks[0])),
                  /*runtime=*/false);
  }
} s_TaskManagerTweakRegistration;

}  // namespace
#endif

// ---- the ticker ------------------------------------------------------------------

u32 tzGetTicker() { return OSGetTick(); }

// Unsigned subtraction keeps the result right when the counter wraps between the two readings. At
// 40,500,000 ticks a second the divisor is 324: 675,000 ticks become 5,400,000 / 324 = 16,666
// microseconds, the fraction dropped, and so 16.666 ms.
f32 tzGetTickerDifference(u32 from, u32 to) {
  const u32 ticks = to - from;
  const u32 scaled = ticks * TZ_TICKER_DIFFERENCE_SCALE;
  const u32 microseconds = scaled / (OS_TIMER_CLOCK / TZ_TICKER_RATE_DIVISOR);
  return static_cast<f32>(microseconds) * TZ_MICROSECONDS_TO_MILLISECONDS;
}

// ---- start-up ----------------------------------------------------------------------

void tzTaskManager::Startup(unsigned initialState) {
  void* block = TZ_MALLOC(sizeof(tzTaskManager), alignof(tzTaskManager), false, "Engine/Task Manager");
  // The class gives its fields no initial values, so each one has to be assigned below; a new
  // field needs its own line here.
  tzTaskManager* manager = new (block) tzTaskManager;
  manager->m_TimeDilation = 1.0f;
  manager->m_lTaskList = nullptr;
  manager->m_CurrState = initialState;
  // Equal to the current state, so the first pass announces no transition unless SetNextState is
  // called before it.
  manager->m_PendingState = initialState;
  manager->m_PrevState = initialState;
  manager->m_fCurrentTimeDelta = 0.0f;
  manager->m_Locked = 0;
  m_pInstance = manager;
#if !TZ_RELEASE
  g_TimeScale = Config::Global().Get<float>(TZ_TIMESCALE_KEY, TZ_TIMESCALE_DEFAULT);
#endif
}

// ---- tasks -------------------------------------------------------------------------

void tzTaskManager::AddTask(tzTask* task, unsigned priority, unsigned statesActive) {
  tzTaskManager* self = m_pInstance;
  task->nPriority = priority;
  task->statesActive = statesActive;
  task->nPrevTicker = tzGetTicker();

  tzTask* last = self->m_lTaskList;
  if (last == nullptr) {
    tzDLRingAddEnd(&self->m_lTaskList, task);
    return;
  }
  // The head is the last task, so its next is the first one and the walk goes in ascending
  // priority. Adding 20 to 10, 20, 30 stops at the old 20 and gives 10, new 20, old 20, 30.
  tzTask* t = last->next;
  for (;;) {
    if (t->nPriority >= priority) {
      // In front of t: after its predecessor, or as the new first task.
      if (t == last->next) {
        // The first task's prev is the last task, so this place cannot be told from the ring's end
        // by its predecessor alone.
        tzDLRingAddStart(&self->m_lTaskList, task);
      } else {
        tzDLRingInsert(&self->m_lTaskList, t->prev, task);
      }
      return;
    }
    // Checked after the priority test so that the last task is compared too.
    if (t == last) break;
    t = t->next;
  }
  tzDLRingAddEnd(&self->m_lTaskList, task);
}

// ---- states and time ------------------------------------------------------------------

void tzTaskManager::SetNextState(unsigned state) { m_pInstance->m_PendingState = state; }

// The factor is read for each task, so a change made inside Run already applies to the tasks later
// in the same pass.
void tzTaskManager::SetTimeDilation(float factor) { m_pInstance->m_TimeDilation = factor; }

// ---- the loop ---------------------------------------------------------------------------

void tzTaskManager::RunAllTasks() {
  tzTaskManager* self = m_pInstance;
#if !TZ_RELEASE
  CProfileManager::Start_Profile("RunAllTasks");
#endif
  tzTask* last = self->m_lTaskList;
  // With no tasks the pass ends before the state check, so a requested change stays pending.
  if (last == nullptr) {
#if !TZ_RELEASE
    CProfileManager::Stop_Profile();
#endif
    return;
  }

  if (self->m_CurrState != self->m_PendingState) {
    // A task that asks for yet another state here only moves m_PendingState;
    // that change waits for the following pass.
    const u32 from = self->m_CurrState;
    // Copied first, so every task is told the same pair even if one of them calls SetNextState.
    // m_CurrState still holds the old state during these calls.
    const u32 to = self->m_PendingState;
    tzTask* t = last->next;
    for (;;) {
      t->StateTransition(from, to);
      if (t == last) break;
      t = t->next;
    }
    self->m_PrevState = from;
    self->m_CurrState = to;
  }

  tzTask* t = last->next;
  for (;;) {
#if !TZ_RELEASE
    CProfileManager::Start_Profile(t->GetName());
#endif
    // The stamp moves on every pass, so a task that slept through other states
    // wakes with one frame's time, not the time it slept.
    const u32 now = tzGetTicker();
    const f32 ms = tzGetTickerDifference(t->nPrevTicker, now);
    t->nPrevTicker = now;
    // The mask test is bitwise, so a task can list several states, and a state of 0 would run no
    // task.
    if ((t->statesActive & self->m_CurrState) != 0) {
      f32 dt = ms / 1000.0f;
      // The clamp comes before the factors: 250 ms gives 0.25, cut to 0.1, and a dilation of 0.5
      // then hands the task 0.05.
      if (dt < g_fTaskTimeLowerBound) {
        dt = g_fTaskTimeLowerBound;
      } else if (dt > g_fTaskTimeUpperBound) {
        dt = g_fTaskTimeUpperBound;
      }
#if TZ_RELEASE
      dt = dt * self->m_TimeDilation;
#else
      dt = dt * g_TimeScale * self->m_TimeDilation;
#endif
      self->m_fCurrentTimeDelta = dt;
      t->Run(dt);
    }
#if !TZ_RELEASE
    // Outside the mask test, because the sample was opened for sleeping tasks as well.
    CProfileManager::Stop_Profile();
#endif
    if (t == last) break;
    t = t->next;
  }
#if !TZ_RELEASE
  CProfileManager::Stop_Profile();
#endif
}
