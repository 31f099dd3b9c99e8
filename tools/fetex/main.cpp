// md_fetex: writes the front end's texture bundles from the texture list.
#include "tools/fetex/fetexwriter.h"

int main(int argc, char** argv) { return tools::fetex::FetexMain(argc, argv); }
