// The front end's animation sounds, as the game plays them.
//
// Interim: the front-end sound table is not read yet, so no event plays.
#include "engine/global/src/fe/feaudio.h"

void FEAudio::PlayAnimAudioEvent(u32 hash) {}
