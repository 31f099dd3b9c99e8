// GL timers: hooks that keep nothing until the developer tools provide them.
#include "engine/global/src/debug/gltimer.h"

void gl_TimerStartup() {}
void glTimerReset() {}
void glTimerAdd(eGLTimer, float) {}
void glTimerDump() {}
