// The front end's animation sounds, as the time lines reach them.
//
// The class is declared here, beside the time lines that play its sounds,
// and defined by the game with its front-end sound table: a sound cue of a
// package plays the event keyed by the cue instance's name hash.
#pragma once

#include <cstdint>

#include "engine/global/src/core/types.h"

class FEAudio {
public:
  // Plays the sound of the front-end sound event with this lower-case name
  // hash; an unknown event, or any event before the audio is up, plays
  // nothing.
  static void PlayAnimAudioEvent(u32 hash);
  // Reads the front-end sound table "audio/FEAnimAudio.txt" into the lookup
  // (once, when the audio starts).
  static void BuildAnimAudioEventLookup();

#if TZ_RELEASE
  // The event by its name (hashed in lower case here); the flag goes with
  // the sound to the audio system.  Returns the sound's handle, or
  // FE_AUDIO_NO_HANDLE when nothing plays: the switch is off, the event is
  // unknown, or its sound is "empty".
  static std::uintptr_t PlayAnimAudioEvent(const char* name, bool flag);
  // One of the front end's voice samples at random, never the one played
  // last: the audio options' preview of the voice volume.
  static void PlayRandomVoiceToggleSFX();

  // The front end's sound switch: off, no front-end sound event plays.
  static bool mIsEnabled;
#endif
};

#if TZ_RELEASE
// The handle of a front-end sound that did not play (-1).
constexpr std::uintptr_t FE_AUDIO_NO_HANDLE = ~static_cast<std::uintptr_t>(0);
#endif
