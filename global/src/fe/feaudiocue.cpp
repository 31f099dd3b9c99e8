// The time lines' sound cue, in a file of its own: a test of the time lines
// stands in for it while the rest of the front end's sounds link.
#include "engine/global/src/fe/feaudio.h"
#include "global/src/fe/feaudiohandler.h"

void FEAudio::PlayAnimAudioEvent(u32 hash) { FEAudioPlayEvent(hash); }
