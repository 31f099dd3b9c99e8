// The platform's stream set-up (interim until the stream player: no stream
// plays; the buffer count asked for is kept).
#include "engine/lunabox/src/plataudio/plataudio.h"

namespace PlatAudio {

int s_nStreamBuffers = 0;

void StopAllStreams() {}
void ConfigureStreamBuffers(int count) { s_nStreamBuffers = count; }

}  // namespace PlatAudio
