// Timer: a plain time value that its owner advances: seconds packed into an
// unsigned count of 1/1024 s, counted up or down against a limit (the match's
// player, ball, team, power-up and formation timers).
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

// Units per second of a packed time.
constexpr f32 TIMER_UNITS_PER_SECOND = 1024.0f;
constexpr f32 TIMER_SECONDS_PER_UNIT = 1.0f / 1024.0f;

// ---- timers ------------------------------------------------------------------------

class Timer {
public:
  // 0 seconds.
  Timer() : m_uPackedTime(0) {}

  // s rounded to the nearest 1/1024 s; a negative time stores 0, one beyond
  // the range 0xFFFFFFFF units.
  void SetSeconds(float s);
  // The packed time in seconds.
  float GetSeconds() const;
  // Adds dt (rounded to whole units); true when the time has reached limit.
  bool Countup(float dt, float limit);
  // Subtracts dt (rounded to whole units), stopping at 0; true when the time
  // is at or below limit, and at once when it was already 0.
  bool Countdown(float dt, float limit);

  u32 m_uPackedTime;
};
