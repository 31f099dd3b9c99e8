// Fuzz target: the release program's sample file read whole into memory and
// the uploads a push asks of it.  The first four bytes give the graphics
// memory free for the first part; the next bytes up to the first 0xFF make
// upload requests (offset and length from pairs of 32-bit words of the data's
// tail, scaled to near the file); the rest is the file.  Every upload inside
// the file must copy exactly the file's bytes, every one outside must be
// refused, and the purge must give graphics memory back to its mark.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "engine/lunabox/src/plataudio/plataudio_internal.h"
#include "fuzz/fuzz_scratch.h"
#include "sdk/dvd/dvd.h"

namespace {

std::string g_DiscFolder;
std::vector<std::uint8_t> g_Graphics;
std::uint32_t g_Used = 0;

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
void GraphicsRelease(u64 mark) { g_Used = static_cast<std::uint32_t>(mark); }

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  tzInitMemory();
  tzInitFileSystem();
  g_DiscFolder = fuzzscratch::Folder("sample_file");
  DVDSetRoot(g_DiscFolder.c_str());
  if (!tzSelectFileSystem(eLB_DVDOPEN)) std::abort();
  PlatAudio::gGraphicsMemory = {GraphicsFree, GraphicsMark, GraphicsAlloc, GraphicsRelease};
}

std::uint32_t Word(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size < 5 || size > (1u << 20)) return 0;
  const std::uint32_t graphics = Word(data) % (1u << 20);
  std::size_t requests = 4;
  while (requests < size && data[requests] != 0xFF && requests < 4 + 64) ++requests;
  const std::uint8_t* file = data + (requests < size ? requests + 1 : size);
  const std::size_t fileSize = static_cast<std::size_t>(data + size - file);
  FILE* out = std::fopen((g_DiscFolder + "/fuzz.samp").c_str(), "wb");
  if (out == nullptr) std::abort();
  if (fileSize > 0) std::fwrite(file, 1, fileSize, out);
  std::fclose(out);

  g_Graphics.assign(graphics, 0);
  g_Used = 0;
  if (!PlatAudio::ReadEntireSampleFileIntoMem("/fuzz.samp")) std::abort();
  for (int i = 0; i < 1000000 && PlatAudio::IsEntireSampleFileReadPending(); ++i) tzServiceFileSystem();
  if (fileSize == 0) {
    if (PlatAudio::IsEntireSampleFileInMem() || g_Used != 0) std::abort();
    return 0;
  }
  if (!PlatAudio::IsEntireSampleFileInMem()) std::abort();
  if (!PlatAudio::BeginMemoryGroupLoad()) std::abort();
  for (std::size_t r = 4; r < requests; ++r) {
    const std::uint8_t pick = data[r];
    // Offsets and lengths around the file's ends and the parts' boundary.
    const std::uint32_t anchors[4] = {0, PlatAudio::gEntireSampleFileFirstHalfAllocSize,
                                      static_cast<std::uint32_t>(fileSize), 0xFFFFFFF0u};
    const std::uint32_t offset = anchors[pick & 3] + (pick >> 2) * 37u - 64u * ((pick & 0x80) != 0);
    const std::uint32_t length = (static_cast<std::uint32_t>(pick) * 2654435761u) % (PLATAUDIO_TRANSFER_BLOCK_SIZE + 200);
    const u8* got = static_cast<const u8*>(PlatAudio::JRAMTransferHelperLoadEntireFile::sndPushGroupCallback(offset, length));
    const bool inside = offset <= fileSize && length <= fileSize - offset;
    if (inside != (got != nullptr)) std::abort();
    if (got == nullptr) continue;
    const std::uint32_t copied = length < PLATAUDIO_TRANSFER_BLOCK_SIZE ? length : PLATAUDIO_TRANSFER_BLOCK_SIZE;
    if (std::memcmp(got, file + offset, copied) != 0) std::abort();
  }
  PlatAudio::EndMemoryGroupLoad();
  PlatAudio::PurgeSampleFileBuffer();
  if (g_Used != 0 || PlatAudio::IsEntireSampleFileInMem()) std::abort();
  return 0;
}
