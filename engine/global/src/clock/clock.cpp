// Clocks and the clock manager's rings.
#include "engine/global/src/clock/clock.h"

#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/taskman.h"
#include "sdk/os/os.h"

Clock* ClockManager::m_inactiveList = nullptr;
Clock* ClockManager::m_activeList = nullptr;
Clock* ClockManager::m_pendingActiveList = nullptr;
u8 ClockManager::m_bUpdatingClocks = 0;
Clock* ClockManager::s_pWalkNext = nullptr;
Clock* ClockManager::s_pWalkLast = nullptr;

// ---- clocks ----------------------------------------------------------------------

Clock::Clock(float time, float endTime, float timeScale, unsigned long activeStates, ClockCallback callback)
    : m_fTimeScale(timeScale),
      m_fTimer(time),
      m_fEndTime(endTime),
      m_pCallback(callback),
      m_uActiveStates(static_cast<u32>(activeStates)),
      m_clockState(CLOCK_OFF),
      m_uParam1(0),
      m_uParam2(0),
      next(nullptr),
      prev(nullptr) {
  tzDLRingAddEnd(&ClockManager::m_inactiveList, this);
}

Clock::~Clock() {
  if (!ClockManager::LeaveRunRings(this)) tzDLRingRemoveSafely(&ClockManager::m_inactiveList, this);
}

void Clock::Start() {
  if (m_clockState == CLOCK_ON) return;
  // A paused clock never left the running (or pending) ring.
  if (m_clockState == CLOCK_PAUSED &&
      (tzDLRingValidateContainsElement(ClockManager::m_activeList, this) ||
       tzDLRingValidateContainsElement(ClockManager::m_pendingActiveList, this))) {
    m_clockState = CLOCK_ON;
    return;
  }
  tzDLRingRemoveSafely(&ClockManager::m_inactiveList, this);
  if (ClockManager::m_bUpdatingClocks) {
    tzDLRingAddEnd(&ClockManager::m_pendingActiveList, this);
  } else {
    tzDLRingAddEnd(&ClockManager::m_activeList, this);
  }
  m_clockState = CLOCK_ON;
}

void Clock::Stop() {
  // A paused clock is still on the running ring: it must leave it too, or it
  // would go on advancing while off.
  if (m_clockState == CLOCK_ON || m_clockState == CLOCK_PAUSED) {
    if (ClockManager::LeaveRunRings(this)) tzDLRingAddEnd(&ClockManager::m_inactiveList, this);
  }
  m_clockState = CLOCK_OFF;
}

void Clock::Reset(float time, float endTime, float timeScale) {
  m_fTimer = time;
  m_fEndTime = endTime;
  m_fTimeScale = timeScale;
  Stop();
}

// ---- the clock manager --------------------------------------------------------------

void ClockManager::Initialize() {}

bool ClockManager::LeaveRunRings(Clock* clock) {
  if (tzDLRingValidateContainsElement(m_activeList, clock)) {
    // A callback may stop or destroy a clock that the walk has still to visit.
    if (m_bUpdatingClocks && s_pWalkNext != nullptr) {
      if (clock == s_pWalkNext) {
        s_pWalkNext = (clock == s_pWalkLast) ? nullptr : clock->next;
      } else if (clock == s_pWalkLast) {
        s_pWalkLast = clock->prev;
      }
    }
    tzDLRingRemove(&m_activeList, clock);
    return true;
  }
  return tzDLRingRemoveSafely(&m_pendingActiveList, clock);
}

void ClockManager::Update(float dt) {
  if (m_activeList == nullptr) return;
  const tzTaskManager* tasks = tzTaskManager::m_pInstance;
  if (tasks == nullptr) {
    OSReport("ClockManager: Update before the task manager started; no clock advances\n");
    return;
  }
  const u32 state = tasks->m_CurrState;
  m_bUpdatingClocks = 1;
  s_pWalkLast = m_activeList;
  s_pWalkNext = m_activeList->next;
  while (s_pWalkNext != nullptr) {
    Clock* clock = s_pWalkNext;
    s_pWalkNext = (clock == s_pWalkLast) ? nullptr : clock->next;
    if (clock->m_clockState == CLOCK_PAUSED || (clock->m_uActiveStates & state) == 0) continue;

    clock->m_fTimer += dt * clock->m_fTimeScale;
    const bool finished = clock->m_fTimeScale >= 0.0f ? clock->m_fTimer >= clock->m_fEndTime
                                                      : clock->m_fTimer <= clock->m_fEndTime;
    if (!finished) continue;
    clock->m_clockState = CLOCK_DONE;
    clock->m_fTimer = clock->m_fEndTime;
    // Back on the stopped ring before the callback, so that the callback may
    // start, reset or destroy its own clock.
    tzDLRingRemove(&m_activeList, clock);
    tzDLRingAddEnd(&m_inactiveList, clock);
    if (clock->m_pCallback != nullptr) clock->m_pCallback(clock->m_uParam1, clock->m_uParam2);
  }
  s_pWalkLast = nullptr;
  m_bUpdatingClocks = 0;
  tzDLRingAppendRing(&m_activeList, m_pendingActiveList);
  m_pendingActiveList = nullptr;
}
