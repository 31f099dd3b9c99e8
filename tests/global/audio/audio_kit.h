// Test support for the sound kit: hearing the mix, and giving back everything a
// test's match audio took from the kit (the world sounds, the delayed effects,
// the loaded groups and the project's buffers, the track manager) with the
// audio's running flags cleared, so the next test starts the kit afresh.
#pragma once

#include <vector>

#include "engine/global/src/core/memory.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "engine/lunabox/src/plataudio/plataudio_internal.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/audioloader.h"
#include "global/src/audio/streamsetup.h"
#include "sdk/ai/ai.h"
#include "sdk/sonora/sonora.h"

namespace audiotest {

// The left channel of the next blocks of the mix.
inline std::vector<s16> MixLeftChannel(u32 blocks) {
  std::vector<s16> left;
  for (u32 b = 0; b < blocks; ++b) {
    AIHostRunBlocks(1);
    const s16* block = AIHostLastBlock();
    for (u32 i = 0; i < AI_DMA_BLOCK_FRAMES; ++i) left.push_back(block[2 * i]);
  }
  sndService();
  return left;
}

inline void UnloadMatchAudioKit() {
  using namespace Audio;
  UnloadWorldSFX();
  for (SoundAttributes& slot : gDelayedSFX) slot.Init();
  PlatAudio::UnloadAllSoundGroups(AudioLoader::brevanneAudioFileData);
  if (sndIsInstalled()) PlatAudio::ReleaseKitAndMemory();
  for (PlatAudio::STACK& stack : PlatAudio::stack_list) stack.numGroupsOnStack = 0;
  AudioFileData& project = AudioLoader::brevanneAudioFileData;
  for (u8** buffer : {&project.pool_buffer, &project.proj_buffer, &project.sdir_buffer, &project.samp_buffer}) {
    tzFree(*buffer);
    *buffer = nullptr;
  }
  delete g_pTrackManager;
  g_pTrackManager = nullptr;
  g_bAudioInitialized = false;
  gbGameIsPaused = false;
  g_fAudioTimer = 0.0f;
}

}  // namespace audiotest
