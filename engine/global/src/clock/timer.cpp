// Timers: seconds in units of 1/1024 s.
#include "engine/global/src/clock/timer.h"

namespace {

constexpr f32 kRoundHalf = 0.5f;
constexpr f32 kUnitsLimit = 4294967296.0f;  // 2^32: the first value beyond the range

// A float to an unsigned count the way the console converted it: truncating,
// negative (or not a number) to 0, beyond the range to 0xFFFFFFFF.
u32 ToUnits(f32 value) {
  if (!(value > 0.0f)) return 0;
  if (value >= kUnitsLimit) return 0xFFFFFFFFu;
  return static_cast<u32>(value);
}

// dt as whole units, rounded to the nearest.
u32 DeltaUnits(f32 dt) { return ToUnits(dt * TIMER_UNITS_PER_SECOND + kRoundHalf); }

}  // namespace

void Timer::SetSeconds(float s) { m_uPackedTime = ToUnits(s * TIMER_UNITS_PER_SECOND + kRoundHalf); }

float Timer::GetSeconds() const { return static_cast<f32>(m_uPackedTime) * TIMER_SECONDS_PER_UNIT; }

bool Timer::Countup(float dt, float limit) {
  // The sum is formed in single precision, as the console did.
  m_uPackedTime = ToUnits(static_cast<f32>(m_uPackedTime) + static_cast<f32>(DeltaUnits(dt)));
  return GetSeconds() >= limit;
}

bool Timer::Countdown(float dt, float limit) {
  if (m_uPackedTime == 0) return true;
  const u32 units = DeltaUnits(dt);
  m_uPackedTime = units >= m_uPackedTime ? 0 : m_uPackedTime - units;
  return GetSeconds() <= limit;
}
