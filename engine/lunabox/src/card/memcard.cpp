// Memory cards (interim).
#include "engine/lunabox/src/card/memcard.h"

bool MemCard::s_InitDone = false;

void MemCard::InitPlatformLibrary() {}
