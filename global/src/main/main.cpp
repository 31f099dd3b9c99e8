// Program entry.
#include "global/src/main/entry.h"

// Passes the command line to RunProgram and returns its result as the program's exit status.
int main(int argc, char** argv) { return RunProgram(argc, argv); }
