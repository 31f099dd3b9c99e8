// md_sanimtool: writes the test character's skeleton, animations and retarget list.
#include "tools/sanim/sanimwriter.h"

int main(int argc, char** argv) { return tools::sanim::SanimMain(argc, argv); }
