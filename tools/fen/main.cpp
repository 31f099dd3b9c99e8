// md_fen: builds the front end's packages from their indented text.
#include "tools/fen/fenwriter.h"

int main(int argc, char** argv) { return tools::fen::FenMain(argc, argv); }
