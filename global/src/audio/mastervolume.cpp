/*
 * Keeps the master levels in three globals, which GetVolume reads afresh on each call, so a
 * changed level shows at the next query.
 */
#include "global/src/audio/mastervolume.h"

namespace Audio {

namespace {
constexpr f32 kStartLevel = 0.6f;
}  // namespace

f32 gMusicVolume = kStartLevel;
f32 gSFXVolume = kStartLevel;
f32 gVoiceVolume = kStartLevel;

f32 MasterVolume::GetVolume(VOLUME_GROUP group) {
  switch (group) {
    case VG_Music: return gMusicVolume;
    case VG_SFX: return gSFXVolume;
    case VG_Voice: return gVoiceVolume;
    default: return 1.0f;
  }
}

}  // namespace Audio
