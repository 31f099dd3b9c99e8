// The disc messages (interim: nothing is shown).
#include "global/src/fe/discmessages.h"

void DisplayDVDMessageBrevanne(int) {}
void DVDAllClearBrevanne(int) {}
