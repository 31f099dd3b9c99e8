// Clocks: registered time keepers that the clock task advances every frame
// while the game is in one of their states, each running up or down at its own
// rate towards an end time and calling back once when it gets there (the match
// clock, the post-goal and post-reset delays).
//
// Every clock is on exactly one of the manager's three intrusive rings from
// construction to destruction: stopped (off or done), running, or started
// during an update.  Clocks are members of their owners; nothing allocates.
// Main thread only.
#pragma once

#include "engine/global/src/core/types.h"

// ---- enums -------------------------------------------------------------------------

enum eClockState {
  CLOCK_OFF = 0,
  CLOCK_ON = 1,
  CLOCK_DONE = 2,
  CLOCK_PAUSED = 3,  // set by the owner on a running clock: it stays put and does not advance
};

// ---- clocks ------------------------------------------------------------------------

// Called once when a clock reaches its end time, with the clock's two parameters.
typedef void (*ClockCallback)(unsigned long param1, unsigned long param2);

// The parameters hold pointers on this host as they did on the console.
static_assert(sizeof(unsigned long) == sizeof(void*), "clock parameters must hold a pointer");

class Clock {
public:
  // A stopped clock at time with the given end, rate, state mask and callback
  // (may be null); the parameters start at 0 for the owner to set.
  Clock(float time, float endTime, float timeScale, unsigned long activeStates, ClockCallback callback);
  // Leaves whichever ring holds the clock.
  virtual ~Clock();
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  // Runs the clock from where it stands; it first advances in the next update
  // when started during one.  A running clock is left alone, and a paused one
  // simply resumes.
  void Start();
  // Stops the clock where it stands (CLOCK_OFF); a paused clock stops too.
  void Stop();
  // Sets time, end and rate, then stops the clock as Stop does.
  void Reset(float time, float endTime, float timeScale);

  f32 m_fTimeScale;        // time advances by dt * rate; negative runs backwards
  f32 m_fTimer;            // seconds
  f32 m_fEndTime;
  ClockCallback m_pCallback;
  u32 m_uActiveStates;     // game states in which the clock advances
  eClockState m_clockState;
  unsigned long m_uParam1;
  unsigned long m_uParam2;
  Clock* next;
  Clock* prev;
};

// ---- the clock manager --------------------------------------------------------------------

class ClockManager {
public:
  // Nothing to do: the rings start empty.
  static void Initialize();
  // Called by the clock task once a frame with its dt: advances every running
  // clock whose mask holds the task manager's state, finishes those that reach
  // their end (callback after the clock has gone back to the stopped ring),
  // then lets the clocks started meanwhile join the running ring.
  static void Update(float dt);

  static Clock* m_inactiveList;
  static Clock* m_activeList;
  static Clock* m_pendingActiveList;
  static u8 m_bUpdatingClocks;

private:
  friend class Clock;
  // Takes the clock off the running or the pending ring, whichever holds it,
  // keeping a running update's walk on the running ring; false when neither does.
  static bool LeaveRunRings(Clock* clock);

  // The walk of the update in progress: the clock to visit next (null when the
  // walk is over) and the last one to visit.
  static Clock* s_pWalkNext;
  static Clock* s_pWalkLast;
};
