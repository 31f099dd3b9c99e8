// The console's clock over the host's real-time clock, and its calendar.
#include <ctime>

#include "sdk/os/os.h"

namespace {

// Seconds from 1 January 1970 to 1 January 2000, both UTC.
constexpr std::int64_t kEpochOffsetSeconds = 946684800;

bool g_FixedTime = false;
OSTime g_Time = 0;

}  // namespace

OSTime OSGetTime() {
  if (g_FixedTime) return g_Time;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t seconds = static_cast<std::int64_t>(now.tv_sec) - kEpochOffsetSeconds;
  return seconds * OS_TIMER_CLOCK + static_cast<std::int64_t>(now.tv_nsec) * OS_TIMER_CLOCK / 1000000000;
}

void OSTicksToCalendarTime(OSTime time, OSCalendarTime* out) {
  if (out == nullptr) return;
  *out = OSCalendarTime{};
  // Whole seconds rounded down, so a time before 2000 keeps its fraction positive.
  std::int64_t seconds = time / OS_TIMER_CLOCK;
  std::int64_t rest = time % OS_TIMER_CLOCK;
  if (rest < 0) {
    rest += OS_TIMER_CLOCK;
    --seconds;
  }
  const std::time_t unixSeconds = static_cast<std::time_t>(seconds + kEpochOffsetSeconds);
  std::tm parts{};
  if (localtime_r(&unixSeconds, &parts) == nullptr) return;
  const std::int64_t micro = rest * 1000000 / OS_TIMER_CLOCK;
  out->sec = parts.tm_sec;
  out->min = parts.tm_min;
  out->hour = parts.tm_hour;
  out->mday = parts.tm_mday;
  out->mon = parts.tm_mon;
  out->year = parts.tm_year + 1900;
  out->wday = parts.tm_wday;
  out->yday = parts.tm_yday;
  out->msec = static_cast<std::int32_t>(micro / 1000);
  out->usec = static_cast<std::int32_t>(micro % 1000);
}

void OSSetFixedTime(bool fixed, OSTime time) {
  g_FixedTime = fixed;
  g_Time = time;
}
