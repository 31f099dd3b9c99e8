// GL timers: per-frame accumulators of the GL layer's phases, averaged and
// reported by the developer tools.  Until those tools land the hooks keep
// nothing and report nothing.
#pragma once

enum eGLTimer {
  GLTimer_BeginEnd = 0,
  GLTimer_Draw2 = 1,
  GLTimer_Draw3 = 2,
  GLTimer_Send = 3,
  GLTimer_Num
};

// Called by glStartup.
void gl_TimerStartup();
// Called by glBeginFrame.
void glTimerReset();
// Adds milliseconds to the timer's accumulator.
void glTimerAdd(eGLTimer timer, float milliseconds);
// Called by glSendFrame once per frame.
void glTimerDump();
