// Fuzz target: a memory-card picture file (the banner's or the icon's) through
// the offset chain a save follows to its pixels.  The first byte chooses the
// pixel count asked for (the banner's or the icon's); the pixels found must lie
// inside the file, and are read to the last byte.
#include <cstddef>
#include <cstdint>

#include "global/src/db/saveload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const u32 bytes = (data[0] & 1) != 0 ? 6144 : 2048;
  const u8* file = data + 1;
  const u32 fileSize = u32(size - 1);
  const u8* pixels = SaveLoad::PicturePixels(file, fileSize, bytes);
  if (pixels == nullptr) return 0;
  if (pixels < file || pixels + bytes > file + fileSize) __builtin_trap();
  volatile u32 sum = 0;
  for (u32 i = 0; i < bytes; ++i) sum = sum + pixels[i];
  return 0;
}
