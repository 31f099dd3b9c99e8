// GL timers in the development program: the accumulators, the 60-frame
// cycle and the printout.
#include "engine/global/src/debug/gltimer.h"

#include <cstdarg>
#include <cstdio>
#include <iterator>

#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/debug/tweak.h"
#include "sdk/os/os.h"

// Sums the milliseconds of each GL stage over a cycle of frames and prints the averages per frame
// when the tweak is on. Each frame runs glTimerReset, then glTimerAdd as stages finish, then
// glTimerDump. The shared frame count ties them together: the sums are cleared only while it is 0.
bool gl_bTimerDump = false;
namespace gltimer {
float _times[GLTimer_Num] = {};
int _counter = 0;
}  // namespace gltimer

using gltimer::_counter;
using gltimer::_times;

namespace {

// The GL channel's text goes out while its switch is on.
void PrintOnGLChannel(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintOnGLChannel(const char* format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 127 characters and still terminated.
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  tDebugPrintManager::Print(DC_GL, "%s", text);
  if (tDebugPrintManager::abChannels[DC_GL] != 0) OSReport("%s", text);
}

const Tweakable gl_timer_tweaks[] = {
    {TWEAK_Title, nullptr, "Engine", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Title, nullptr, "GL Timer", 2.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &gl_bTimerDump, "gl_bTimerDump", 0.0f, 1.0f, 1.0f, nullptr},
};

// The comma expression makes the registration run as this constant is initialised, before any call
// from the program's start-up code.
const bool s_bGLTimerTweaksRegistered =
    (TweakRegister("Render", gl_timer_tweaks, static_cast<int>(std::size(gl_timer_tweaks)), /*runtime=*/false), true);

}  // namespace

void gl_TimerStartup() { _counter = 0; }

void glTimerReset() {
  if (_counter != 0) return;
  for (float& t : _times) t = 0.0f;
}

void glTimerAdd(eGLTimer timer, float milliseconds) {
  if (timer < 0 || timer >= GLTimer_Num) return;
  _times[timer] += milliseconds;
}

void glTimerDump() {
  ++_counter;
  if (_counter < GL_TIMER_COUNTER_CYCLE) return;
  if (gl_bTimerDump) {
    PrintOnGLChannel("GL Timings (%d frames)\n", _counter);
    for (int i = 0; i < GLTimer_Num; ++i) {
      // A timer that gathered nothing this cycle gets no row.
      if (_times[i] == 0.0f) continue;
      // A sum of 120 ms over 60 frames prints as 2 ms.
      PrintOnGLChannel("  %fms (%s)\n", static_cast<double>(_times[i] / static_cast<float>(_counter)), gld_TimerName(i));
    }
  }
  // The sums themselves stay until the next glTimerReset sees this 0 and clears them.
  _counter = 0;
}
