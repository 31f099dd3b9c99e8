// Fuzz target: the stream player over arbitrary files.  The bytes are
// written to a scratch disc and played as a stereo stream and as a mono
// stream, looping or not (the first byte chooses), each for a few hundred
// output blocks with the file queue drained after each, then stopped and
// destroyed: every read descriptor and every ring must come back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/lunabox/src/plataudio/audiostream.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "fuzz/fuzz_audio.h"
#include "fuzz/fuzz_scratch.h"
#include "sdk/ai/ai.h"
#include "sdk/dvd/dvd.h"
#include "sdk/dvd/dvd_faults.h"

namespace {

using namespace LBAudioStreaming;

constexpr int kRings = 4;
constexpr int kBlocks = 300;

std::string g_DiscFolder;

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  tzInitMemory();
  tzInitFileSystem();
  g_DiscFolder = fuzzscratch::Folder("stream");
  DVDSetRoot(g_DiscFolder.c_str());
  if (!tzSelectFileSystem(eLB_DVDOPEN)) std::abort();
  fuzzaudio::StartAudio(kRings);
}

void Drain() {
  for (int i = 0; i < 100000 && s_pAsyncManager->m_activeEntryList != nullptr; ++i) tzServiceFileSystem();
}

void PlayOnce(AudioStream& stream, bool loop, bool late) {
  if (!stream.Open("fuzz.dsp")) std::abort();
  if (loop) stream.m_Flags |= SF_Loop;
  stream.m_Flags |= SF_CoolOnStop;
  stream.SetVolume(127);
  DVDFaultSetReadBusyPolls(late ? 1 : 0);
  stream.Play();
  for (int b = 0; b < kBlocks && stream.m_State >= SS_Warming; ++b) {
    AIHostRunBlocks(1);
    sndService();
    Drain();
  }
  stream.Stop();
  Drain();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size < 1 || size > (1u << 20)) return 0;
  FILE* out = std::fopen((g_DiscFolder + "/fuzz.dsp").c_str(), "wb");
  if (out == nullptr) std::abort();
  std::fwrite(data + 1, 1, size - 1, out);
  std::fclose(out);
  const bool loop = (data[0] & 1) != 0;
  const bool late = (data[0] & 2) != 0;
  {
    StereoAudioStream stereo;
    PlayOnce(stereo, loop, late);
    MonoAudioStream mono;
    PlayOnce(mono, loop, late);
  }
  if (AudioStream::DescriptorsInUse() != 0 || g_BufferMgr.FreeCount() != static_cast<u32>(kRings)) std::abort();
  return 0;
}
