// The ball carrier's sub-scripts and value scripts, which the offensive play
// asks about a computer-driven field player with the ball.
//
// DoShooting and DoPassing are sub-scripts: each runs at the caller's
// confidence, queues its shot or pass desires on the entity passed, each with
// its chance from the updating side's skill table and the fielder's
// attribute, and returns the highest confidence it queued at (0 for none).
//
// GoodBallCarrier and CutAndBreak are value scripts: each returns a float 0
// to 1 at the confidence of its winning return point (unset at 0 when none
// is reached) and queues nothing.  Neither reads nor changes the caller's
// running confidence, and each leaves the decision recorder on or off as it
// found it.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/ai/fuzzyvariant.h"

class cDecisionEntity;
class cFielder;
class cPlayer;

namespace Fuzzy {

// The wound-up shot and the chip shot for the current script fielder.
FuzzyVariant DoShooting(float fConfidence, cDecisionEntity* pEntity);
// The wound-up pass to the best pass target, on the ground or in the air.
FuzzyVariant DoPassing(float fConfidence, cDecisionEntity* pEntity);

// How well the fielder is placed to keep running with the ball.
FuzzyVariant GoodBallCarrier(cFielder* TheFielder);
// How attractive a cut-and-break run would be for the player: 0 when it is
// far from the opponents' net, else the best cut-and-break spot's score
// within g_fCutAndBreakSearchRadius.  The player must exist.
FuzzyVariant CutAndBreak(cPlayer* ThePlayer);

// The radius of the cut-and-break search.
extern f32 g_fCutAndBreakSearchRadius;  // 8

}  // namespace Fuzzy
