// Fuzz target: the texture bundle loaders over arbitrary files.  The bundle is
// registered from an exact-size buffer (so a read past it is caught), then
// registered again through an identity load callback (the replace path), then
// loaded from the disc through the staging buffer; every texture is queried.
// A resource mark around each input gives the memory back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/dvd/dvd.h"

namespace {

std::string g_DiscFolder;
std::string g_BundlePath;

void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(g_DiscFolder, ec);
}

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  tzInitMemory();
  tzInitFileSystem();
  if (!glxInitMemory()) std::abort();
  glxInitTex();
  char disc[] = "/tmp/md_fuzz_glt_XXXXXX";
  if (mkdtemp(disc) == nullptr) std::abort();
  g_DiscFolder = disc;
  std::atexit(RemoveFolder);
  std::filesystem::create_directories(g_DiscFolder + "/art");
  DVDSetRoot(disc);
  if (!tzSelectFileSystem(eLB_DVDOPEN)) std::abort();
  g_BundlePath = g_DiscFolder + "/art/fuzz.glt";
}

u32 SameHandle(u32 handle) { return handle; }

// Looks every directory entry's handle up and queries it, grids allowed.
void QueryAll(const std::uint8_t* data, std::size_t size) {
  glTexBundleHeader header;
  if (!LBReadBundleHeader(data, static_cast<u32>(size), &header)) return;
  if (LBBundleDataStart(header.numTextures) > size) return;
  for (u32 i = 0; i < header.numTextures; ++i) {
    glTexBundleDict entry;
    LBReadBundleDict(data + GL_TEX_BUNDLE_HEADER_SIZE, i, &entry);
    glx_GetTex(entry.handle, false, true);
    if (glplatTextureLoad(entry.handle)) {
      for (int channel = 0; channel < 4; ++channel) glplatTextureGetNumBits(channel);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size > 0xFFFFFFFFu) return 0;
  const u64 mark = glplatResourceMark();

  void* buffer = std::malloc(size == 0 ? 1 : size);
  if (buffer == nullptr) std::abort();
  if (size != 0) std::memcpy(buffer, data, size);
  glx_SetGridMode(size > 0 && (data[0] & 1) != 0);
  glxParseTextureBundle(buffer, static_cast<u32>(size));
  glx_SetLoadCallback(SameHandle);
  glxParseTextureBundle(buffer, static_cast<u32>(size));
  glx_SetLoadCallback(nullptr);
  QueryAll(data, size);
  std::free(buffer);

  FILE* out = std::fopen(g_BundlePath.c_str(), "wb");
  if (out == nullptr) std::abort();
  if (size != 0) std::fwrite(data, 1, size, out);
  std::fclose(out);
  glplatLoadTextureBundle("fuzz.glt");

  glplatResourceRelease(mark);
  if (glx_GetTexMarkerLevel() != 0) std::abort();
  return 0;
}
