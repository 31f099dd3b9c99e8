// md_discbuild: writes disc/, disc-release/ and host/ from content/disc.manifest.
#include "tools/discbuild/discbuild.h"

int main(int argc, char** argv) { return tools::discbuild::DiscBuildMain(argc, argv); }
