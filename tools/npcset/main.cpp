// md_npcset: writes the stadium characters' templates.
#include "tools/npcset/npcset.h"

int main(int argc, char** argv) { return tools::npcset::NpcsetMain(argc, argv); }
