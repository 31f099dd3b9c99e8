// md_bundle: writes one bundle archive from a member list, or with --pictures
// every picture family's bundle.
#include <cstring>

#include "tools/bundle/bundlewriter.h"
#include "tools/bundle/picturefamily.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pictures") == 0) return tools::bundle::PicturesMain(argc, argv);
  }
  return tools::bundle::BundleMain(argc, argv);
}
