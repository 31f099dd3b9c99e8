// The screen transitions' step sounds, played as world sounds by their define names.
#include "engine/global/src/transitions/transitionsounds.h"

#include "global/src/audio/audio.h"

namespace TransitionSounds {

void PlayStepSound(const char* name, f32 volume) {
#if TZ_RELEASE
  Audio::PlayWorldSFXbyStr(name, volume, -1.0f, false, true, nullptr, nullptr);
#else
  Audio::PlayWorldSFXbyStr(name, volume, -1.0f, false, nullptr, nullptr);
#endif
}

void StopStepSound(const char* name) { Audio::StopWorldSFXbyStr(name); }

}  // namespace TransitionSounds
