// Fuzz target: the development reader of authored sound-property tables over
// arbitrary HTML text.  Every counted row ends with a line break of the cell
// text, and the text holds nothing but what the cells gave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "global/src/audio/audiotweaks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 100000) return 0;
  std::string text;
  const u32 rows = ReadSoundPropertyHtml(reinterpret_cast<const char*>(data), static_cast<int>(size), text);
  u32 breaks = 0;
  for (char c : text) breaks += c == '\n';
  if (rows > breaks) std::abort();
  if (text.size() > size + breaks) std::abort();
  return 0;
}
