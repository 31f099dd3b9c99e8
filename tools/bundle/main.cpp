// md_bundle: writes one bundle archive from a list of members.
#include "tools/bundle/bundlewriter.h"

int main(int argc, char** argv) { return tools::bundle::BundleMain(argc, argv); }
