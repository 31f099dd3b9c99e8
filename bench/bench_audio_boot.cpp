// The release program's permanent sound groups pushed onto the primary stack
// at boot: from the sample file read whole into memory beforehand, against
// streamed from the disc.  One iteration pushes all sixteen groups and pops
// them again; the memory case reads the file once, outside the timing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "global/src/audio/audioloader.h"
#include "global/src/db/gameinfo.h"
#include "sdk/ai/ai.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"

namespace {

// Graphics memory of the bench's own for the file's first part.
std::vector<u8> g_Graphics(2u << 20);
u32 g_Used = 0;
u32 GraphicsFree() { return g_Graphics.size() < 32 + g_Used ? 0 : static_cast<u32>(g_Graphics.size()) - 32 - g_Used; }
u64 GraphicsMark() { return g_Used; }
// 32-byte aligned, as resource memory is (the disc reads only into such).
void* GraphicsAlloc(u32 size) {
  if (size > GraphicsFree()) return nullptr;
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(g_Graphics.data());
  void* at = g_Graphics.data() + (32 - base % 32) % 32 + g_Used;
  g_Used += (size + 31u) & ~31u;
  return at;
}
void GraphicsRelease(u64 mark) { g_Used = static_cast<u32>(mark); }

bool Start() {
  static bool started = false, ok = false;
  if (started) return ok;
  started = true;
  tzInitMemory();
  tzInitFileSystem();
  ok = DVDSetRoot(MD_DISC_DIR) && tzSelectFileSystem(eLB_DVDOPEN) && HostIOSetRoot(MD_HOST_DIR) &&
       AIHostSetOutput(AI_HOST_OUTPUT_MANUAL, nullptr);
  if (!ok) return false;
  GameInfoManager::CreateInstance();
  PlatAudio::gGraphicsMemory = {GraphicsFree, GraphicsMark, GraphicsAlloc, GraphicsRelease};
  ok = AudioLoader::Initialize();
  AudioLoader::SetupSoundBuffers();
  return ok;
}

void PopPrimary() { PlatAudio::UnloadAllSoundGroupsOnStack(AudioLoader::brevanneAudioFileData, 0); }

void BM_PermanentGroupsFromDisc(benchmark::State& state) {
  if (!Start()) {
    state.SkipWithError("the audio does not start over the disc");
    return;
  }
  for (auto _ : state) {
    AudioLoader::LoadPermanentSoundGroups();
    state.PauseTiming();
    PopPrimary();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PermanentGroupsFromDisc)->Unit(benchmark::kMillisecond);

void BM_PermanentGroupsFromMemory(benchmark::State& state) {
  if (!Start()) {
    state.SkipWithError("the audio does not start over the disc");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    AudioLoader::ReadEntireSampleFileIntoMem();
    while (PlatAudio::IsEntireSampleFileReadPending()) tzServiceFileSystem();
    if (!PlatAudio::IsEntireSampleFileInMem()) {
      state.SkipWithError("the sample file did not reach memory");
      return;
    }
    state.ResumeTiming();
    AudioLoader::LoadPermanentSoundGroups();
    state.PauseTiming();
    PopPrimary();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PermanentGroupsFromMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
