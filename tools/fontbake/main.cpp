// md_fontbake: rasterises the font list's fonts into their bundles.
#include "tools/fontbake/fontbake.h"

int main(int argc, char** argv) { return tools::fontbake::FontBakeMain(argc, argv); }
