// The fuzzy questions the audio asks (interim: no answer yet).
#include "global/src/ai/scripts/fuzzyinterim.h"

FuzzyVariant Fuzzy::GoodToShoot(cFielder*) { return FuzzyVariant(0.0f); }

f32 OnBreakaway(cFielder*) { return 0.0f; }
