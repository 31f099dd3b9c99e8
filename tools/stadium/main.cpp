// md_stadium: writes the generated stadiums' environments and tuning files.
//
//   md_stadium --list content/stadiums/stadiums.txt --out DIR
#include "tools/stadium/stadiumbuilder.h"

int main(int argc, char** argv) { return tools::stadium::StadiumMain(argc, argv); }
