// The goalkeeper (interim: its body and save record only).
#include "global/src/ai/goalie.h"

void Goalie::EventHandler(Event*, void*) {}
