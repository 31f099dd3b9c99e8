// The console's audio streams.
//
// Interim: no stream plays; the buffer count asked for is kept.
#pragma once

#include "engine/global/src/core/types.h"

class PlatAudio {
public:
  static void StopAllStreams();
  // Splits the stream memory into count buffers.
  static void ConfigureStreamBuffers(int count);
  // Audio memory not yet taken, in bytes (the memory reports).
  static u32 GetFreeAudioMemory();

  static int s_nStreamBuffers;
};
