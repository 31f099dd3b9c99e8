// The console's pads: the controller sample (status arrays, scaled sticks and
// triggers, hold times, the main stick as d-pad, rumble timers, channel reset)
// and the pad objects over it.  Start-up makes the four pads, or four pad
// monkeys when "enable_pad_monkey" is set.
#pragma once

#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/pad/padmonkey.h"
#include "sdk/pad/pad.h"

// ---- constants -------------------------------------------------------------------

// Raw values divided by these give the game's stick and trigger values.
constexpr f32 PLATPAD_STICK_SCALE = 56.0f;
constexpr f32 PLATPAD_SUBSTICK_SCALE = 44.0f;
constexpr f32 PLATPAD_TRIGGER_SCALE = 150.0f;

// The main stick counts as a d-pad direction from this deflection on.
#if TZ_RELEASE
constexpr f32 PLATPAD_DPAD_THRESHOLD = 0.6f;
#else
constexpr f32 PLATPAD_DPAD_THRESHOLD = 0.5f;
#endif

// The release program's retrace sample advances the hold times by one frame
// at the target rate.
constexpr f32 PLATPAD_RETRACE_FRAME_TIME = 1.0f / 60.0f;

// ---- structs ---------------------------------------------------------------------

// One controller's derived state.
struct tLunaboxPad {
  f32 fAnalogLeftX;
  f32 fAnalogLeftY;
  f32 fAnalogRightX;
  f32 fAnalogRightY;
  f32 fTriggerLeft;
  f32 fTriggerRight;
  f32 fButtonStateTime[PAD_NUM_TIMED_BUTTONS];
  f32 fButtonTimeSinceLastRepeat[PAD_NUM_TIMED_BUTTONS];
  f32 fRumbleTimer;
  u8 bRumbleActive;
};

// ---- the sample's state -----------------------------------------------------------

// The current and the previous read; their roles swap at each sample.
extern PADStatus* g_pPadStatusCurrent;
extern PADStatus* g_pPadStatusPrevious;
// The four controllers' derived state.
extern tLunaboxPad g_aLunaboxPads[PAD_MAX_PADS];

// ---- pads ------------------------------------------------------------------------

// A pad over one of the console's controller channels (m_nPadNum).
class cPlatPad : public cGlobalPad {
public:
  explicit cPlatPad(int padNum);

  // True while the controller answers (a transfer error still counts).
  bool IsConnected() override;
  bool IsPressed(int button, bool remap) override;
  // L and R: the trigger's travel; other buttons 1 or 0.
  float GetPressure(int button, bool remap) override;
  // L and R: travel change per second since the previous read (0 when the
  // last frame time is 0.001 s or less; always 0 in the release program).
  float GetPressureDerivative(int button, bool remap) override;
  bool PlatJustPressed(int button, bool remap) override;
  bool PlatJustReleased(int button, bool remap) override;
  // Seconds held, of the mask's button index; 0 for Start.
  float GetButtonStateTime(int button, bool remap) override;
  float AnalogLeftX() override;
  float AnalogLeftY() override;
  float AnalogRightX() override;
  float AnalogRightY() override;
  bool RumbleActive() override;
  // Unless m_bDisableRumble: motor on, its timer set to duration.
  void StartRumble(float duration, float a, float b) override;
  // Motor stopped hard, rumble cleared.
  void StopRumble() override;

  // When set, starting rumble does nothing.
  static bool m_bDisableRumble;
};

// ---- start-up and sampling ---------------------------------------------------------

// Start-up: points the status arrays at their buffers, reads the controllers
// once into both and clears the four controllers' state.
void InitPlatPad();
// Once at start-up: reads "enable_pad_monkey", InitPlatPad, makes the four
// pad objects (pads or monkeys) and sets the remap table.
void InitPads();
// Samples the controllers; called by the fixed update with the fixed tick.
// A transfer error costs the next call its sample.
void UpdatePlatPad(float dt);
// Calls of UpdatePlatPad (or, in the release program, of UpdatePlatPadCopy)
// since start-up; the fixed update's tests count them.
u32 PlatPadSampleCount();

#if TZ_RELEASE
// The release program keeps two copies of the pads' state, each with the
// edges since its own previous refresh.
enum ePadCopy : int {
  PADCOPY_DEFAULT = 0,        // the rest of the frame
  PADCOPY_FIXED_UPDATE = 1,   // the fixed update's sub-steps
  PADCOPY_COUNT
};
// Start-up: the platform samples the controllers at every retrace.
void InstallPadSamplingCallback();
// One retrace's sample (the callback; exposed for tests).
void SamplePadsAtRetrace();
// Refreshes one copy from the latest retrace sample and makes it the one the
// pads answer from; the default copy also runs the rumble timers down by dt.
void UpdatePlatPadCopy(float dt, ePadCopy copy);
#endif
