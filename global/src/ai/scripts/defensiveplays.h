// The defensive plays' scripts.  Every defensive play (a computer side
// defending, one play per role and style) carries the same decision and abort
// functions: defend a pass in play, else go after the opposing ball owner,
// else mark; against the other keeper holding the ball, run downfield; and a
// side without a pad player may first use a power-up.  The sub-scripts take
// the caller's running confidence and the play's entity and queue on it.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/ai/fuzzyvariant.h"

class cDecisionEntity;
class cTeam;

namespace Fuzzy {

// The decision function: the return confidence as a float.
FuzzyVariant DefaultDefencePlay(cDecisionEntity* pDecision);
// The abort function: true once the side is no longer defending.
FuzzyVariant AbortDefencePlay(cDecisionEntity* pDecision);

// Throw, run or shield with the side's power-up; recording is off for the
// rest of its run.
FuzzyVariant UsePowerupDefensive(f32 conf, cDecisionEntity* pDecision);
// Block the lane of the pass in play, attack its receiver, or cover the mark
// it goes to.
FuzzyVariant DefendPassInPlay(f32 conf, cDecisionEntity* pDecision);
// Go after the opposing ball owner: slide, hit, block the shot or close in.
FuzzyVariant TryAttacking(f32 conf, cDecisionEntity* pDecision);
// The two tackles on the ball owner, for the queue to choose between.
FuzzyVariant AttackBallOwner(f32 conf, cDecisionEntity* pDecision);

// The opposing field player the current fielder should throw a power-up at,
// a player at its rating; unset at 0 when none rates above 0.  The team
// argument plays no part.  Not kept.
FuzzyVariant GetPowerupTargetDefensive(cTeam* TheTeam);

}  // namespace Fuzzy
