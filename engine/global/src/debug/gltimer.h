// GL timers: four accumulators of the GL layer's stages, in milliseconds.
// Every 60 frames the averages per frame are printed on the GL debug channel
// while the row Render / Engine / GL Timer / "gl_bTimerDump" is on, and the
// accumulators start again.  The release program keeps the hooks and nothing
// else.  Main thread only.
#pragma once

enum eGLTimer {
  GLTimer_BeginEnd = 0,
  GLTimer_Draw2 = 1,
  GLTimer_Draw3 = 2,
  GLTimer_Send = 3,
  GLTimer_Num
};

// Called by glStartup: a cycle begins.
void gl_TimerStartup();
// Called by glBeginFrame: at a cycle's start the accumulators return to 0.
void glTimerReset();
// Adds milliseconds to the timer's accumulator.
void glTimerAdd(eGLTimer timer, float milliseconds);
// Called by glSendFrame once per frame: counts it and, at the cycle's end,
// prints the averages (when switched on) and starts the next cycle.
void glTimerDump();
// The timer's name: "Begin/End", "Draw2", "Draw3", "PlatSend".
const char* gld_TimerName(int timer);

// Frames in a cycle.
constexpr int GL_TIMER_COUNTER_CYCLE = 60;

// The development program's state, for the tweak row and its tests.
extern bool gl_bTimerDump;
namespace gltimer {
// Milliseconds of each timer in this cycle, and the cycle's frames so far.
extern float _times[GLTimer_Num];
extern int _counter;
}  // namespace gltimer
