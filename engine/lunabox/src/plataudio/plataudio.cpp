// The console's audio streams (interim).
#include "engine/lunabox/src/plataudio/plataudio.h"

int PlatAudio::s_nStreamBuffers = 0;

void PlatAudio::StopAllStreams() {}
void PlatAudio::ConfigureStreamBuffers(int count) { s_nStreamBuffers = count; }
u32 PlatAudio::GetFreeAudioMemory() { return 0; }
