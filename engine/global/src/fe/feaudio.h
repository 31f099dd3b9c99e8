// The front end's animation sounds, as the time lines reach them.
//
// The class is declared here, beside the time lines that play its sounds,
// and defined by the game with its front-end sound table: a sound cue of a
// package plays the event keyed by the cue instance's name hash.
#pragma once

#include "engine/global/src/core/types.h"

class FEAudio {
public:
  // Plays the sound of the front-end sound event with this lower-case name
  // hash; an unknown event plays nothing.
  static void PlayAnimAudioEvent(u32 hash);
  // Reads the front-end sound table "audio/FEAnimAudio.txt" into the lookup.
  static void BuildAnimAudioEventLookup();

  // Events asked for since start-up, and the last one's hash (the interim
  // table plays none of them).
  static u32 s_nEventsRequested;
  static u32 s_uLastEventHash;
};
