// Fuzz target: asynchronous images over arbitrary picture bundles.  The input's
// first byte chooses blocking or queued loads, the rest is the bundle; the
// first eight directory entries are renamed "p0" to "p7" so that loads find
// them.  One image queues every name in turn (and one missing name), is
// advanced after each load and swaps whatever it read into its texture; a
// last queued load is left for the destructor to wait on.  A resource mark
// around each input gives the textures' memory back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/loader/bundle.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "fuzz/fuzz_scratch.h"
#include "global/src/fe/asyncimage.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/zk/zk.h"

namespace {

constexpr std::size_t kNames = 8;
std::string g_BundlePath;

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  tzInitMemory();
  tzInitFileSystem();
  const std::string& folder = fuzzscratch::Folder("async_image", {"art"});
  if (!DVDSetRoot(folder.c_str()) || !tzSelectFileSystem(eLB_DVDOPEN)) std::abort();
  g_BundlePath = folder + "/art/fuzz.res";
  // Headless graphics with a small memory, as the graphics tests start them.
  Config& config = Config::Global();
  config.Set("e3_build", false);
  config.Set("resource total memory", 1.0f);
  config.Set("resource debug add", 0.0f);
  config.Set("frame vertex memory", 0.0625f);
  config.Set("frame header memory", 0.0625f);
  ZKSetDisplayMode(ZK_DISPLAY_HEADLESS);
  OSSetFixedFrameMode(true, VI_RETRACE_HZ_60);
  VIInit();
  VISetTvFormat(VI_NTSC);
  static gl_ScreenInfo screen;
  if (!glplatStartup(&screen)) std::abort();
}

std::uint32_t Word(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
void SetWord(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}

void Drain() {
  for (int i = 0; i < 100000 && s_pAsyncManager->m_activeEntryList != nullptr; ++i) tzServiceFileSystem();
  if (s_pAsyncManager->m_activeEntryList != nullptr) std::abort();   // a read that never ends
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size < 1 || size > (1u << 20)) return 0;
  const std::uint8_t modes = data[0];
  std::string bundle(reinterpret_cast<const char*>(data + 1), size - 1);
  auto* bytes = reinterpret_cast<std::uint8_t*>(bundle.data());
  if (bundle.size() >= BUNDLE_HEADER_SIZE) {
    const std::uint64_t sector = Word(bytes);
    const std::uint64_t directory = std::uint64_t(Word(bytes + 8)) * sector;
    const std::uint32_t count = Word(bytes + 4);
    for (std::uint32_t i = 0; i < count && i < kNames; ++i) {
      const std::uint64_t at = directory + std::uint64_t(i) * BUNDLE_ENTRY_SIZE;
      if (at + BUNDLE_ENTRY_SIZE > bundle.size()) break;
      const std::string name = "p" + std::to_string(i);
      u32 hash = 0;
      BundleFile::HashName(name.c_str(), &hash);
      SetWord(bytes + at, hash);
    }
  }
  FILE* out = std::fopen(g_BundlePath.c_str(), "wb");
  if (out == nullptr) std::abort();
  std::fwrite(bundle.data(), 1, bundle.size(), out);
  std::fclose(out);

  const u64 mark = glplatResourceMark();
  FETextureResource resource;
  resource.m_bValid = 1;
  TLImageInstance instance;
  instance.m_pTextureResource = &resource;
  AsyncImage* image = AsyncImageCreate("art/fuzz.res", &instance);
  for (std::size_t i = 0; i <= kNames; ++i) {
    const std::string name = i == kNames ? "missing" : "p" + std::to_string(i);
    image->QueueLoad(name.c_str(), ((modes >> (i % 8)) & 1) != 0);
    Drain();
    AsyncImageAdvance(image);
  }
  image->QueueLoad("p0", false);
  delete image;
  if (s_pAsyncManager->m_activeEntryList != nullptr) std::abort();   // the destructor waits for its read
  glplatResourceRelease(mark);
  return 0;
}
