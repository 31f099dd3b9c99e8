// The fuzzy questions the audio asks (interim: no answer yet).
#include "global/src/ai/scripts/fuzzyinterim.h"

f32 Fuzzy::GoodToShoot(cFielder*) { return 0.0f; }

f32 OnBreakaway(cFielder*) { return 0.0f; }
