// The common script's defending and body-check decisions: whom a fielder
// hits, how strongly a marker leaves its mark for the ball owner, and how
// much a running fielder keeps facing its mark and the ball.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/ai/fuzzyvariant.h"

class cFielder;

namespace Fuzzy {

// The opponent (index 0 to 3 of the other side) to hit, a player value at
// the winning confidence; unset at 0 when every opponent is down, invincible
// or rated 0.  The lowest index wins ties.  Kept in the question cache until
// the script globals are next cleared.
FuzzyVariant GetBestHitTarget(cFielder* TheFielder);
// How strongly the script's current fielder should move to the script's ball
// owner instead of its own mark (a float: the marking rule's confidence, or
// 0).  TheFielder itself is not asked about.
FuzzyVariant ShouldIMarkBallOwner(cFielder* TheFielder);
// How much the fielder should face its mark while it moves (a float 0 to 1
// at confidence 1).
FuzzyVariant ShouldIStrafeMark(cFielder* TheFielder);
// How much it should face the ball (a float 0 to 1 at confidence 1; unset
// for the strategic ball owner).
FuzzyVariant ShouldIStrafeBall(cFielder* TheFielder);

// The desired speed below which a computer-driven fielder faces the ball.
constexpr f32 g_fStrafeBallSlowSpeed = 2.0f;

}  // namespace Fuzzy
