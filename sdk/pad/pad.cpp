// sdk/pad: reads, the circular stick clamp, channel reset, the motors and the
// retrace sampling; the script and the devices fill the reads.
#include "sdk/pad/pad.h"

#include <cmath>
#include <cstring>

#include "sdk/os/os.h"
#include "sdk/pad/pad_internal.h"
#include "sdk/vi/vi.h"

namespace {

bool s_Initialized = false;
std::uint32_t s_ReadCount = 0;
std::uint32_t s_LastResetMask = 0;
std::uint32_t s_MotorCommand[PAD_MAX_CONTROLLERS] = {};
PADSamplingCallback s_SamplingCallback = nullptr;
std::uint32_t s_LastSampledRetrace = 0;
bool s_ScriptLoaded = false;

// Scales (x, y) back onto the circle of the radius when it lies outside,
// rounding toward the centre so the result never leaves the circle.
void ClampCircle(std::int8_t& x, std::int8_t& y, int radius) {
  const int ix = x;
  const int iy = y;
  const int squared = ix * ix + iy * iy;
  if (squared <= radius * radius) return;
  const double scale = radius / std::sqrt(static_cast<double>(squared));
  x = static_cast<std::int8_t>(std::trunc(ix * scale));
  y = static_cast<std::int8_t>(std::trunc(iy * scale));
}

// The reset button: the script's reset lines while a script drives the pads
// (as of its last read), otherwise the keyboard's key.
bool ResetButtonSource() {
  if (s_ScriptLoaded) return s_ReadCount > 0 && PadScriptResetButton(s_ReadCount - 1);
  return PadDevicesResetButton();
}

}  // namespace

void PadScriptSetLoaded(bool loaded) {
  s_ScriptLoaded = loaded;
  s_ReadCount = 0;
}

bool PADInit() {
  if (!s_Initialized) OSSetResetButtonSource(ResetButtonSource);
  s_Initialized = true;
  return true;
}

bool PADIsInitialized() { return s_Initialized; }

void PADRead(PADStatus* status) {
  if (status == nullptr) {
    OSReport("PAD: a read into no status array was refused\n");
    return;
  }
  std::memset(status, 0, sizeof(PADStatus) * PAD_MAX_CONTROLLERS);
  if (!(s_ScriptLoaded && PadScriptRead(s_ReadCount, status))) PadDevicesRead(status);
  for (int chan = 0; chan < PAD_MAX_CONTROLLERS; ++chan) {
    // An unanswering channel carries nothing but its error.
    if (status[chan].err != PAD_ERR_NONE) {
      const std::int8_t err = status[chan].err;
      std::memset(&status[chan], 0, sizeof(PADStatus));
      status[chan].err = err;
    }
  }
  ++s_ReadCount;
}

void PADClamp(PADStatus* status) {
  if (status == nullptr) return;
  for (int chan = 0; chan < PAD_MAX_CONTROLLERS; ++chan) {
    PADStatus& s = status[chan];
    if (s.err != PAD_ERR_NONE) continue;
    ClampCircle(s.stickX, s.stickY, PAD_STICK_RADIUS);
    ClampCircle(s.substickX, s.substickY, PAD_SUBSTICK_RADIUS);
    if (s.triggerLeft > PAD_TRIGGER_MAX) s.triggerLeft = PAD_TRIGGER_MAX;
    if (s.triggerRight > PAD_TRIGGER_MAX) s.triggerRight = PAD_TRIGGER_MAX;
  }
}

void PADReset(std::uint32_t mask) {
  s_LastResetMask = mask;
  if (!s_ScriptLoaded) PadDevicesReset(mask);
}

std::uint32_t PADGetLastResetMask() { return s_LastResetMask; }

void PADControlMotor(std::int32_t chan, std::uint32_t command) {
  if (chan < 0 || chan >= PAD_MAX_CONTROLLERS) {
    OSReport("PAD: motor command %u for channel %d refused: no such channel\n", command, chan);
    return;
  }
  if (command >= PAD_MOTOR_COUNT) {
    OSReport("PAD: motor command %u for channel %d refused: no such command\n", command, chan);
    return;
  }
  s_MotorCommand[chan] = command;
  if (!s_ScriptLoaded) PadDevicesMotor(chan, command);
}

std::uint32_t PADGetMotorCommand(std::int32_t chan) {
  if (chan < 0 || chan >= PAD_MAX_CONTROLLERS) return PAD_MOTOR_STOP;
  return s_MotorCommand[chan];
}

bool PADIsScripted() { return s_ScriptLoaded; }

std::uint32_t PADGetReadCount() { return s_ReadCount; }

PADSamplingCallback PADSetSamplingCallback(PADSamplingCallback callback) {
  PADSamplingCallback previous = s_SamplingCallback;
  s_SamplingCallback = callback;
  s_LastSampledRetrace = VIGetRetraceCount();
  return previous;
}

void PADServiceSampling() {
  const std::uint32_t now = VIGetRetraceCount();
  std::uint32_t pending = now - s_LastSampledRetrace;
  s_LastSampledRetrace = now;
  if (s_SamplingCallback == nullptr) return;
  // After a long stall the controllers' state is the same for every missed
  // retrace; a few samples keep the hold clocks honest without a long loop.
  if (pending > PAD_MAX_PENDING_SAMPLES) pending = PAD_MAX_PENDING_SAMPLES;
  for (std::uint32_t i = 0; i < pending; ++i) s_SamplingCallback();
}
