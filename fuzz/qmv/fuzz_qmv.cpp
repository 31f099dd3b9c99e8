// Fuzz target: the movie player over arbitrary files.  The bytes are written
// to a scratch disc and played as a movie twice: with sound and once through,
// then without sound and looping, each for a few dozen frames with output
// blocks mixed between them, then stopped.  Every start that fails and every
// stop must leave the heap and the graphics resource memory as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/global/src/core/memory.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/qmv/movie.h"
#include "fuzz/fuzz_graphics.h"
#include "fuzz/fuzz_scratch.h"
#include "sdk/ai/ai.h"
#include "sdk/dvd/dvd.h"

namespace {

constexpr int kFrames = 40;
constexpr std::uint32_t kBlocksPerFrame = 2;

std::string g_File;

// The sound system the movie's routine chains after: it queues silence.
alignas(32) std::int16_t s_SystemBlock[AI_DMA_BLOCK_FRAMES * 2];
void SystemRoutine() { AIInitDMA(s_SystemBlock, AI_DMA_BLOCK_BYTES); }

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  fuzzgraphics::StartOnce(fuzzgraphics::Drawing::kNone);
  const std::string& folder = fuzzscratch::Folder("qmv");
  if (!DVDSetRoot(folder.c_str())) std::abort();
  g_File = folder + "/fuzz.qmv";
  AIHostSetOutput(AI_HOST_OUTPUT_MANUAL, nullptr);
  AIInit(nullptr);
  AIRegisterDMACallback(SystemRoutine);
  AIStartDMA();
}

void Play(bool withSound, bool loop) {
  const std::uint32_t heap = StandardAllocator.TotalFreeMemory();
  const std::uint32_t resource = glxResourceFree();
  if (MovieStart("fuzz.qmv", withSound, loop)) {
    for (int f = 0; f < kFrames && MoviePlay(); ++f) AIHostRunBlocks(kBlocksPerFrame);
    if (!MovieStop()) std::abort();
  }
  if (MovieIsActive() || StandardAllocator.TotalFreeMemory() != heap || glxResourceFree() != resource) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  {
    std::ofstream out(g_File, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Play(true, false);
  Play(false, true);
  return 0;
}
