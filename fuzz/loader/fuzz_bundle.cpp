// Fuzz target: the bundle-archive reader over arbitrary files, through both file
// back ends: open, walk the directory, read every member blocking and queued into
// exact-size buffers, and look names up.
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
#include "engine/global/src/loader/bundle.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"

namespace {

// Reads of members are capped so a lying size cannot exhaust memory.
constexpr std::uint32_t kReadCap = 8192;
constexpr std::uint32_t kMaxMembers = 64;

std::string g_DiscFolder;
std::string g_HostFolder;
std::string g_BundlePath;

void RemoveFolders() {
  std::error_code ec;
  std::filesystem::remove_all(g_DiscFolder, ec);
  std::filesystem::remove_all(g_HostFolder, ec);
}

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  tzInitMemory();
  tzInitFileSystem();
  char disc[] = "/tmp/md_fuzz_bundle_disc_XXXXXX";
  char host[] = "/tmp/md_fuzz_bundle_host_XXXXXX";
  if (mkdtemp(disc) == nullptr || mkdtemp(host) == nullptr) std::abort();
  g_DiscFolder = disc;
  g_HostFolder = host;
  std::atexit(RemoveFolders);
  DVDSetRoot(disc);
  HostIOSetRoot(host);
  g_BundlePath = g_DiscFolder + "/fuzz.res";
}

void DrainQueue() {
  for (int i = 0; i < 100000 && s_pAsyncManager->m_activeEntryList != nullptr; ++i) tzServiceFileSystem();
  if (s_pAsyncManager->m_activeEntryList != nullptr) std::abort();   // a read that never ends
}

int g_Completions = 0;
void CountCompletion(void*, unsigned long, unsigned long) { ++g_Completions; }

// A 32-aligned C-library block, so the sanitizer sees a read that goes past it.
void* Buffer(std::uint32_t size) {
  const std::size_t rounded = (static_cast<std::size_t>(size) + 31) & ~std::size_t(31);
  return std::aligned_alloc(32, rounded == 0 ? 32 : rounded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size < 1) return 0;
  if (!tzSelectFileSystem((data[0] & 1) != 0 ? eLB_DVDOPEN : eLB_HDEV)) std::abort();
  FILE* out = std::fopen(g_BundlePath.c_str(), "wb");
  if (out == nullptr) std::abort();
  if (size > 1) std::fwrite(data + 1, 1, size - 1, out);
  std::fclose(out);

  BundleFile bundle;
  if (!bundle.Open("FUZZ.RES")) return 0;
  const std::uint32_t count = bundle.m_pHeader->nNumFiles < kMaxMembers ? bundle.m_pHeader->nNumFiles : kMaxMembers;
  for (std::uint32_t i = 0; i < count; ++i) {
    BundleFileDirectoryEntry entry;
    if (!bundle.GetFileInfoByIndex(i, &entry)) std::abort();
    const std::uint32_t cap = entry.nSize < kReadCap ? entry.nSize : kReadCap;
    void* buffer = Buffer(cap);
    bundle.ReadFileByIndex(i, buffer, cap);
    BundleFileDirectoryEntry byHash;
    if (!bundle.GetFileInfo(static_cast<unsigned long>(entry.nHash), &byHash, false)) std::abort();
    g_Completions = 0;
    if (bundle.ReadFileAsync(static_cast<unsigned long>(entry.nHash), buffer, cap, CountCompletion, i)) {
      DrainQueue();
      if (g_Completions != 1) std::abort();
    }
    std::free(buffer);
  }
  BundleFileDirectoryEntry entry;
  bundle.GetFileInfo("FE\\Captains\\Vantor.tga", &entry, true);
  bundle.GetFileInfoByIndex(bundle.m_pHeader->nNumFiles, &entry);
  bundle.Close();
  return 0;
}
