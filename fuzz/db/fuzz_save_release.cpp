// Fuzz target: the release program's save file through its load.  A save is
// made once on a scratch card (pictures from a scratch disc); each input is
// then laid over the file's data part, from the size word at 8256 on, and
// loaded into a fresh store.  The first byte is the mode: bit 0 writes the
// right size word and the payload's CRC-32 after the input is laid, bit 2 the
// header's CRC-32, so the header check and the payload's own check are
// reached; bit 1 runs the identity test instead of the load.  A load must
// finish with one callback, leave the card idle and unmounted and, once the
// scene's release is called, hold no buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/core/checksum.h"
#include "engine/global/src/core/endian.h"
#include "engine/global/src/core/memory.h"
#include "fuzz/fuzz_scratch.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/saveload.h"
#include "sdk/card/card.h"
#include "sdk/dvd/dvd.h"

namespace {

constexpr std::uint32_t kHeader = SAVELOAD_ICON_REGION_SIZE;
constexpr std::uint32_t kFileBytes = 40960;

std::vector<std::uint8_t> g_Image;
std::uint32_t g_FileAt = 0;
std::uint32_t g_HeaderCRC = 0;
int g_Calls = 0;

void OnDone(s32) { ++g_Calls; }

void Pump() {
  for (int i = 0; i < 200 && SaveLoad::CardBusy(); ++i) SaveLoad::PollDevices();
}

void Picture(const std::string& path, std::uint32_t bytes) {
  std::vector<std::uint8_t> file(64 + bytes, 0x5A);
  std::memset(file.data(), 0, 64);
  tzWriteBigU32(&file[8], 16);
  tzWriteBigU32(&file[16], 32);
  tzWriteBigU32(&file[40], 64);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  tzInitMemory();
  const std::string& folder = fuzzscratch::Folder("save_release", {"data", "disc/art/fe"});
  Picture(folder + "/disc/art/fe/mc_banner.tpl", 6144);
  Picture(folder + "/disc/art/fe/mc_icon.tpl", 2048);
  if (!DVDSetRoot((folder + "/disc").c_str())) std::abort();
  setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  CARDSetProgramName("fuzz_release");
  GameInfoManager::CreateInstance();
  SaveLoad::LoadMemoryCardIconData();
  if (SaveLoad::StartSave(0, &OnDone) != 0) std::abort();
  Pump();
  SaveLoad::FreeAllCallbackMemory();
  struct Mounted {
    long Done(unsigned long, long, void*) { return 0; }
  } m;
  if (g_MemCards[0].BeginCardAccess(MemCardFunctor(&m, &Mounted::Done)) != 0) std::abort();
  for (int i = 0; i < 8; ++i) CARDPoll();
  CARDFileInfo info;
  if (CARDOpen(0, SAVELOAD_FILE_NAME, &info) != 0) std::abort();
  g_FileAt = std::uint32_t(info.iBlock) * CARD_SECTOR_SIZE;
  CARDClose(&info);
  g_MemCards[0].Unmount();
  FILE* f = std::fopen(CARDGetImagePath(0), "rb");
  if (f == nullptr) std::abort();
  g_Image.resize(std::size_t(CARD_BLOCKS) * CARD_SECTOR_SIZE);
  if (std::fread(g_Image.data(), 1, g_Image.size(), f) != g_Image.size()) std::abort();
  std::fclose(f);
  g_HeaderCRC = tzChecksum32(&g_Image[g_FileAt], kHeader);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size < 1) return 0;
  const std::uint32_t room = kFileBytes - kHeader;
  std::vector<std::uint8_t> image = g_Image;
  std::uint8_t* part = &image[g_FileAt + kHeader];
  std::memcpy(part, data + 1, size - 1 < room ? size - 1 : room);
  GameInfoManager::DestroyInstance();
  GameInfoManager::CreateInstance();
  const u32 payload = GameInfoManager::s_pInstance->GetMemoryCardDataSize();
  if ((data[0] & 1) != 0) {
    tzWriteBigU32(part, payload);
    tzWriteBigU32(part + 4, tzChecksum32(part + SAVELOAD_RELEASE_DATA_HEADER, payload));
  }
  if ((data[0] & 4) != 0) tzWriteBigU32(part + 8, g_HeaderCRC);
  FILE* f = std::fopen(CARDGetImagePath(0), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(image.data(), 1, image.size(), f);
  std::fclose(f);
  g_Calls = 0;
  const bool test = (data[0] & 2) != 0;
  if (SaveLoad::StartLoad(0, &OnDone, true, test) != 0) std::abort();
  Pump();
  if (g_Calls != 1 || SaveLoad::CardBusy() || g_MemCards[0].m_State != MemCard::IS_IDLE ||
      g_MemCards[0].m_OpenFiles.GetCount() != 0)
    __builtin_trap();
  SaveLoad::FreeAllCallbackMemory();
  if (SaveLoad::BuffersInUse() != 0) __builtin_trap();
  return 0;
}
