// The platform's stream set-up: the pool of the stream player and its rings.
#include "engine/lunabox/src/plataudio/plataudio.h"

#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/lunabox/src/plataudio/audiostream.h"
#include "sdk/os/os.h"

namespace PlatAudio {

using LBAudioStreaming::AudioStream;
using LBAudioStreaming::g_BufferMgr;

bool g_StreamingInitd = false;

namespace {

constexpr u32 kMaxRegisteredStreams = 7;
// The platform's stream registry (see StopAllStreams).
tzStaticSortedSlot<AudioStream*, kMaxRegisteredStreams> g_Streams;

}  // namespace

void InitStreaming() {
  if (g_StreamingInitd) return;
  g_BufferMgr.Init(LBAudioStreaming::STREAM_POOL_SIZE);
  g_StreamingInitd = true;
}

void ConfigureStreamBuffers(int count) {
  if (!g_StreamingInitd) {
    tDebugPrintManager::Print(DC_SOUND, "ConfigureStreamBuffers(%d): streaming is not started\n", count);
    return;
  }
  if (count < 0) {
    OSReport("ConfigureStreamBuffers: refused %d buffers\n", count);
    return;
  }
  g_BufferMgr.DeleteBuffers();
  g_BufferMgr.CreateBuffers(static_cast<u32>(count));
}

void StopAllStreams() {
  for (u32 row = 0; row < g_Streams.GetCount(); ++row) (*g_Streams.GetEntry(row))->Stop();
}

void ShutdownStreaming() {
  while (g_Streams.GetCount() > 0) {
    AudioStream** entry = g_Streams.GetEntry(0);
    AudioStream* stream = *entry;
    stream->Stop();
    g_Streams.Delete(entry);
    delete stream;
  }
  // No voice may go on reading a ring of the pool that is given back.
  g_BufferMgr.DeleteBuffers();
  g_BufferMgr.FreePool();
  g_StreamingInitd = false;
}

}  // namespace PlatAudio
