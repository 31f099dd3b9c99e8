// The start of an audio fuzz target: a scratch disc (fuzz_scratch.h) over
// the memory and the file system, and the platform audio on the manual
// output.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "fuzz/fuzz_scratch.h"
#include "sdk/ai/ai.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"

namespace fuzzaudio {

// The memory and the file system up, and the scratch folder `name` (with
// the subfolders asked for) the root of the disc and of the host folder, the
// disc selected.  Aborts when the disc cannot be selected.
inline const std::string& ScratchDisc(const char* name, std::initializer_list<const char*> subfolders = {}) {
  tzInitMemory();
  tzInitFileSystem();
  const std::string& folder = fuzzscratch::Folder(name, subfolders);
  DVDSetRoot(folder.c_str());
  HostIOSetRoot(folder.c_str());
  if (!tzSelectFileSystem(eLB_DVDOPEN)) std::abort();
  return folder;
}

// The platform audio and its streaming, output block by block as the target
// asks, with `rings` stream rings.
inline void StartAudio(int rings) {
  AIHostSetOutput(AI_HOST_OUTPUT_MANUAL, nullptr);
  PlatAudio::Initialize(false);
  PlatAudio::InitStreaming();
  PlatAudio::ConfigureStreamBuffers(rings);
}

}  // namespace fuzzaudio
