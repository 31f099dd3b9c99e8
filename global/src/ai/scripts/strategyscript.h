// The root strategy: the decision function of the strategy entity, run for a
// field player whenever it has no play or its play gives up.  It queues the
// one play that fits the player's role, its team's style and its team's
// situation: 1 + 12 x situation + 3 x role + style, at confidence 1 and the
// default duration.
#pragma once

#include "global/src/ai/fuzzyvariant.h"

class cDecisionEntity;

namespace Fuzzy {

// The return confidence as a float: 1 when a play was queued, else 0 (a role
// or style outside the known ones, or no current fielder or team).  Never
// recorded: the recorder is switched off for the run and put back after it.
FuzzyVariant StrategyChoosePlay(cDecisionEntity* pDecision);

}  // namespace Fuzzy
