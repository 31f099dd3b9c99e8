// Program entry.  For now the program starts the engine, which reports its
// heaps on the report channel, and exits.
#include "engine/global/src/core/memory.h"

int main(int argc, char** argv) {
  tzInit();
  return 0;
}
