// Fuzz target: the stored display-mode settings file read back as a new
// start reads it, then written and read again (which must give what was
// read).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "sdk/os/os.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = fuzzscratch::Folder("video_settings");
  if (size > 4096) return 0;
  std::ofstream(folder + "/videomode.txt", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  OSSetSettingsFolder(folder.c_str());
  const bool progressive = OSGetProgressiveMode();
  const bool rgb60 = OSGetEuRgb60Mode();
  OSSetProgressiveMode(progressive);
  OSSetSettingsFolder(folder.c_str());
  if (OSGetProgressiveMode() != progressive || OSGetEuRgb60Mode() != rgb60) std::abort();
  return 0;
}
