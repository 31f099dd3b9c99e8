// Sounds by name, interim form: the audio system replaces these with the real
// ones; until then nothing plays.
#include "global/src/audio/sfxbystr.h"

namespace Audio {

SFXHandle PlayCharSFXbyStr(const char* name, NisCharacterClass character, f32 volume, f32 delay, bool positional,
                           const tzVector3* position, const tzVector3* velocity) {
  return SFX_NO_HANDLE;
}

SFXHandle PlayWorldSFXbyStr(const char* name, f32 volume, f32 delay, bool positional, const tzVector3* position,
                            const tzVector3* velocity) {
  return SFX_NO_HANDLE;
}

void StopCharSFXbyStr(const char* name, NisCharacterClass character) {}

void StopWorldSFXbyStr(const char* name) {}

}   // namespace Audio
