// Fuzz target: a memory-card image through the card library: mount, check,
// free space, every file's status and a read of each, a save file's open
// through the memory-card layer, and a format.  The first byte is the mode:
// bit 0 keeps the input's length (a short or long image), otherwise the input
// is laid over a zeroed image of the card's size; bit 1 seals the system
// area's checksum, so the directory itself is tried.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/lunabox/src/card/memcard.h"
#include "fuzz/fuzz_scratch.h"
#include "sdk/card/card.h"
#include "sdk/card/card_faults.h"

namespace {

constexpr std::uint32_t kImageSize = std::uint32_t(CARD_BLOCKS) * CARD_SECTOR_SIZE;

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

struct Result {
  long Done(unsigned long, long r, void*) {
    result = r;
    return 0;
  }
  long result = 1;
};

void Pump() {
  for (int i = 0; i < 16 && CARDIsBusy(); ++i) CARDPoll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = false;
  if (!ready) {
    const std::string& folder = fuzzscratch::Folder("card_image", {"data"});
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    CARDSetProgramName("fuzz");
    // The image is written before the card library has been asked for the
    // slot, so its folder is made here.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(CARDGetImagePath(0)).parent_path(), error);
    ready = true;
  }
  if (size < 1 || size > kImageSize + 16) return 0;
  const std::uint8_t mode = data[0];
  std::vector<std::uint8_t> image;
  if ((mode & 1) != 0) image.assign(data + 1, data + size);
  else {
    image.assign(kImageSize, 0);
    std::memcpy(image.data(), data + 1, size - 1);
  }
  if ((mode & 2) != 0 && image.size() >= std::size_t(CARD_SECTOR_SIZE)) {
    const std::uint32_t crc = Crc32(&image[12], CARD_SECTOR_SIZE - 12);
    image[8] = std::uint8_t(crc >> 24);
    image[9] = std::uint8_t(crc >> 16);
    image[10] = std::uint8_t(crc >> 8);
    image[11] = std::uint8_t(crc);
  }
  FILE* f = std::fopen(CARDGetImagePath(0), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(image.data(), 1, image.size(), f);
  std::fclose(f);

  MemCard& card = g_MemCards[0];
  Result mounted;
  if (card.BeginCardAccess(MemCardFunctor(&mounted, &Result::Done)) != 0) std::abort();
  Pump();
  if (card.m_State == MemCard::IS_MOUNTED) {
    std::int32_t bytes = 0, files = 0;
    CARDFreeBlocks(0, &bytes, &files);
    std::vector<std::uint8_t> buffer(std::size_t(CARD_BLOCKS) * CARD_SECTOR_SIZE);
    for (std::int32_t fileNo = 0; fileNo < CARD_MAX_FILE; ++fileNo) {
      CARDStat stat;
      if (CARDGetStatus(0, fileNo, &stat) != 0) continue;
      CARDFileInfo info;
      char name[CARD_FILENAME_MAX + 1] = {};
      std::memcpy(name, stat.fileName, CARD_FILENAME_MAX);
      if (CARDOpen(0, name, &info) != 0) continue;
      if (info.length > 0 && std::size_t(info.length) <= buffer.size() &&
          CARDReadAsync(&info, buffer.data(), info.length, 0, nullptr) == 0)
        Pump();
      CARDClose(&info);
    }
    MemCard::MC_FILE* file = nullptr;
    u32 length = 0;
    if (card.OpenFile("VantorSoccer", file, &length) == 0) card.CloseFile(file);
  }
  if (card.m_State == MemCard::IS_MOUNTED || card.m_State == MemCard::IS_MOUNTED_ERROR) {
    Result formatted;
    if (card.FormatCard(MemCardFunctor(&formatted, &Result::Done)) == 0) Pump();
  }
  card.Unmount();
  return 0;
}
