// md_fontbake: rasterises the font list's fonts into their bundles, or with
// --messages bakes the disc messages.
#include <cstring>

#include "tools/fontbake/fontbake.h"
#include "tools/fontbake/messagebake.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--messages") == 0) return tools::fontbake::DiscMessagesMain(argc, argv);
  }
  return tools::fontbake::FontBakeMain(argc, argv);
}
