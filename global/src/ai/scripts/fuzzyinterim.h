// The fuzzy questions that the audio asks of a ball carrier.
//
// Interim: the play scripts' questions are not built yet, so every answer is
// 0 (never a good position to shoot from, never through on goal).
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/ai/fuzzyvariant.h"

class cFielder;

namespace Fuzzy {

// How good it is for the fielder to shoot now: a float payload, 0 to 1.
FuzzyVariant GoodToShoot(cFielder* fielder);

}  // namespace Fuzzy

// Whether the fielder is through on goal, 0 to 1.
f32 OnBreakaway(cFielder* fielder);
