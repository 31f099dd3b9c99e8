// GL timers in the release program: the hooks keep nothing.
#include "engine/global/src/debug/gltimer.h"

void gl_TimerStartup() {}
void glTimerReset() {}
void glTimerAdd(eGLTimer, float) {}
void glTimerDump() {}
