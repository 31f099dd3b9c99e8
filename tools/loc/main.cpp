// md_loc: compiles the string sources into the nine languages' tables.
#include "tools/loc/locwriter.h"

int main(int argc, char** argv) { return tools::loc::LocMain(argc, argv); }
