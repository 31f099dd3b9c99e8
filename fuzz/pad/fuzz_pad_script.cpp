// Fuzz target: the scripted-pad reader over arbitrary text.  A script it
// accepts is read for a few frames: every channel reads as a status the
// console's controllers could report, and the reset button answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sdk/os/os.h"
#include "sdk/pad/pad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool s_Started = PADInit();
  (void)s_Started;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!PADLoadScriptText(text.c_str(), "fuzz")) return 0;
  for (int frame = 0; frame < 4; ++frame) {
    PADStatus status[PAD_MAX_CONTROLLERS];
    PADRead(status);
    for (const PADStatus& s : status) {
      if (s.err != PAD_ERR_NONE && s.err != PAD_ERR_NO_CONTROLLER && s.err != PAD_ERR_NOT_READY &&
          s.err != PAD_ERR_TRANSFER)
        std::abort();
      if (s.err != PAD_ERR_NONE && (s.button != 0 || s.stickX != 0 || s.triggerLeft != 0)) std::abort();
    }
    (void)OSGetResetButtonState();
  }
  PADClearScript();
  return 0;
}
