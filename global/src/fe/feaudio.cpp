// The front end's animation sounds, as the game plays them.
//
// Interim: the front-end sound table is not read yet, so no event plays; the
// requests are counted.
#include "engine/global/src/fe/feaudio.h"

#include "global/src/fe/feaudiohandler.h"

u32 FEAudio::s_nEventsRequested = 0;
u32 FEAudio::s_uLastEventHash = 0;

void FEAudio::PlayAnimAudioEvent(u32 hash) {
  ++s_nEventsRequested;
  s_uLastEventHash = hash;
}

void FEAudio::BuildAnimAudioEventLookup() {}

void FEAudioEventHandler(Event*, void*) {}
