// md_glt: writes one texture bundle from a recipe of generated pictures.
#include "tools/glt/gltwriter.h"

int main(int argc, char** argv) { return tools::glt::GltMain(argc, argv); }
