// What both programs' save and load flows share: the save's header
// configuration and the pictures' offset chain.
#include "global/src/db/saveload.h"

#include "engine/global/src/core/endian.h"

namespace SaveLoad {

MemCard::ICON_CONFIG SaveIconConfig() {
  MemCard::ICON_CONFIG config;
  config.BannerFormat = CARD_STAT_BANNER_RGB5A3;
  config.IconCount = 1;
  config.IconFormat = 2;
  config.IconAnimType = 0;
  config.IconSpeeds[0] = 3;
  config.HeaderSize = config.ComputeHeaderSize();
  return config;
}

const u8* PicturePixels(const u8* file, u32 fileSize, u32 pixelBytes) {
  if (file == nullptr || fileSize < 12) return nullptr;
  const u32 table = tzReadBigU32(file + 8);
  if (table > fileSize || fileSize - table < 4) return nullptr;
  const u32 header = tzReadBigU32(file + table);
  if (header > fileSize || fileSize - header < 12) return nullptr;
  const u32 pixels = tzReadBigU32(file + header + 8);
  if (pixels > fileSize || fileSize - pixels < pixelBytes) return nullptr;
  return file + pixels;
}

}  // namespace SaveLoad
