// Fuzz target: a save file's data part through the load.  A save is made once
// on a scratch card (pictures from a scratch disc); each input is then laid
// over its data part, from the size word on, and loaded.  The first byte is
// the mode: bit 0 writes the right size word and the CRC-32 of the payload
// after the input is laid, so the payload's own check is reached.  A load
// must finish with one callback, free every buffer and leave the card idle.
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

std::vector<std::uint8_t> g_Image;
std::uint32_t g_DataAt = 0;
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
  const std::string& folder = fuzzscratch::Folder("save", {"data", "disc/art/fe"});
  Picture(folder + "/disc/art/fe/mc_banner.tpl", 6144);
  Picture(folder + "/disc/art/fe/mc_icon.tpl", 2048);
  if (!DVDSetRoot((folder + "/disc").c_str())) std::abort();
  setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  CARDSetProgramName("fuzz");
  GameInfoManager::CreateInstance();
  if (SaveLoad::StartSave(0, &OnDone) != 0) std::abort();
  Pump();
  CARDFileInfo info;
  // Find the file's first block through the library.
  struct Mounted {
    long Done(unsigned long, long, void*) { return 0; }
  } m;
  if (g_MemCards[0].BeginCardAccess(MemCardFunctor(&m, &Mounted::Done)) != 0) std::abort();
  for (int i = 0; i < 8; ++i) CARDPoll();
  if (CARDOpen(0, SAVELOAD_FILE_NAME, &info) != 0) std::abort();
  g_DataAt = std::uint32_t(info.iBlock) * CARD_SECTOR_SIZE + 16384;
  CARDClose(&info);
  g_MemCards[0].Unmount();
  FILE* f = std::fopen(CARDGetImagePath(0), "rb");
  if (f == nullptr) std::abort();
  g_Image.resize(std::size_t(CARD_BLOCKS) * CARD_SECTOR_SIZE);
  if (std::fread(g_Image.data(), 1, g_Image.size(), f) != g_Image.size()) std::abort();
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size < 1) return 0;
  const std::uint32_t room = 24576;
  std::vector<std::uint8_t> image = g_Image;
  std::uint8_t* part = &image[g_DataAt];
  std::memcpy(part, data + 1, size - 1 < room ? size - 1 : room);
  const u32 payload = GameInfoManager::s_pInstance->GetMemoryCardDataSize();
  if ((data[0] & 1) != 0) {
    tzWriteBigU32(part, payload);
    tzWriteBigU32(part + 4, tzChecksum32(part + 8, payload));
  }
  FILE* f = std::fopen(CARDGetImagePath(0), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(image.data(), 1, image.size(), f);
  std::fclose(f);
  g_Calls = 0;
  const bool test = (data[0] & 2) != 0;
  if (SaveLoad::StartLoad(0, &OnDone, true, test) != 0) std::abort();
  Pump();
  if (g_Calls != 1 || SaveLoad::CardBusy() || SaveLoad::BuffersInUse() != 0 ||
      g_MemCards[0].m_State != MemCard::IS_IDLE)
    __builtin_trap();
  return 0;
}
