// md_nis: writes the default disc's cut-scenes.
#include "tools/nis/niswriter.h"

int main(int argc, char** argv) { return tools::nis::NisMain(argc, argv); }
