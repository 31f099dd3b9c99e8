// The screen transitions' step sounds, played as world sounds by their define names.
#include "engine/global/src/transitions/transitionsounds.h"

#include "global/src/audio/sfxbystr.h"

namespace TransitionSounds {

void PlayStepSound(const char* name, f32 volume) {
  Audio::PlayWorldSFXbyStr(name, volume, -1.0f, false, nullptr, nullptr);
}

void StopStepSound(const char* name) { Audio::StopWorldSFXbyStr(name); }

}  // namespace TransitionSounds
