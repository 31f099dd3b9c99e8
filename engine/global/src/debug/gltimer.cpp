// GL timers: the timers' names, the same in both programs.
#include "engine/global/src/debug/gltimer.h"

namespace {

const char* const kTimerNames[GLTimer_Num] = {"Begin/End", "Draw2", "Draw3", "PlatSend"};

}  // namespace

const char* gld_TimerName(int timer) { return timer >= 0 && timer < GLTimer_Num ? kTimerNames[timer] : ""; }
