// The console's sound-mode setting, kept for the run.
#include "sdk/os/os.h"

namespace {

std::uint32_t g_SoundMode = OS_SOUND_MODE_STEREO;

}  // namespace

std::uint32_t OSGetSoundMode() { return g_SoundMode; }

void OSSetSoundMode(std::uint32_t mode) {
  if (mode != OS_SOUND_MODE_MONO && mode != OS_SOUND_MODE_STEREO) {
    OSReport("OSSetSoundMode: mode %u refused: 0 (mono) or 1 (stereo)\n", mode);
    return;
  }
  g_SoundMode = mode;
}
