// The audio system's three master levels (music, effects, voice) and the
// volume groups the stream tracks name them by.
#pragma once

#include "engine/global/src/core/types.h"

namespace Audio {

// Master levels, 0 to 1; 0.6 when the program starts, changed only by the
// user's audio options.
extern f32 gMusicVolume;
extern f32 gSFXVolume;
extern f32 gVoiceVolume;

class MasterVolume {
public:
  enum VOLUME_GROUP : s32 {
    VG_Special = 0,
    VG_Music = 1,
    VG_SFX = 2,
    VG_Voice = 3,
  };

  // The level of a group: music, effects or voice; 1.0 for anything else.
  static f32 GetVolume(VOLUME_GROUP group);
};

}  // namespace Audio
