// The power-up scripts of a computer side that has the ball or chases a
// loose one: which opponent to throw at, and which power-up to use now.
//
// The use scripts are sub-scripts: each runs at the caller's confidence,
// queues at most one use-power-up desire (the side's current kind) on the
// entity passed, and returns the highest confidence it queued at (0 for
// none).  Each opens its own node in the decision recorder and records
// nothing under it; the recorder is as it found it when it returns.
//
// The target scripts are value scripts: each returns the opposing field
// player to throw at, at its rating (unset at 0 when none rates above 0).
// Their team argument plays no part: the candidates are always the four
// field players of the side opposing the current fielder.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/ai/fuzzyvariant.h"

class cDecisionEntity;
class cTeam;

namespace Fuzzy {

// Near to and closing on the thrower, better still marking it; frozen,
// fallen and invincible opponents are out.
FuzzyVariant GetPowerupTargetOffensive(cTeam* TheTeam);
// Chasing the ball and near it (and the thrower); frozen and fallen
// opponents are out.
FuzzyVariant GetPowerupTargetLoose(cTeam* TheTeam);

// The ball carrier's side: a throw at the target, the mushroom, the star or
// the grindel.
FuzzyVariant UsePowerupOffensive(f32 conf, cDecisionEntity* pDecision);
// A loose ball: a throw, the mushroom or the star while no keeper holds the
// ball and it is near neither net and the target is worth it; the grindel
// always.
FuzzyVariant UsePowerupLoose(f32 conf, cDecisionEntity* pDecision);

}  // namespace Fuzzy
