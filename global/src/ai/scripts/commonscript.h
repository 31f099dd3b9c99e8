// The common script's shooting and passing decisions, which the plays, the
// field players, the keepers, the team scores and the audio ask: how good a
// shot, a chip shot or a one-timer would be, whom to pass to (also with a
// loose ball), how good a teammate is as a pass target and which way a lead
// pass should search.  Each returns one FuzzyVariant: the value of its
// winning return point, with that value's chance and extra data, at the best
// running confidence (unset at 0 when no return point is reached).
//
// GoodToShoot, GoodToChipShot, ShouldIAttemptOneTimer, GetBestPassTarget and
// GetBestLooseBallPassTarget keep their answer in the script question cache
// under their own number and their argument until the script globals are
// next cleared (the rest of the player's update).
//
// Besides: the small questions the decisions ask in place.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/ai/fuzzyvariant.h"

class cFielder;
class cPlayer;

namespace Fuzzy {

// The shot from the fielder's position, a float 0 to 1.
FuzzyVariant GoodToShoot(cFielder* TheFielder);
// A chip over the other keeper from the fielder's position, a float 0 to 1.
FuzzyVariant GoodToChipShot(cFielder* TheFielder);
// A one-timer from the arriving pass, a float 0 to 1 with the chance of
// trying it.
FuzzyVariant ShouldIAttemptOneTimer(cFielder* TheFielder);

// The teammate the player (a field player or a keeper) should pass to, a
// player value; unset at 0 when none qualifies.
FuzzyVariant GetBestPassTarget(cPlayer* ThePlayer);
// How good the target is for a pass from the ball owner, a float equal to
// its confidence (0 at confidence 1 for an incapacitated target).  Not kept.
FuzzyVariant GoodPassTargetFrom(cFielder* TheTargetFielder, cFielder* TheBallOwner);
// Whether a lead pass to the target searches downfield or upfield (release:
// also toward the target), an int holding an eFieldDirection.  Not kept.
FuzzyVariant GetPassDirection(cPlayer* pFromPlayer, cPlayer* pTargetPlayer);
// The teammate to play a loose ball to when the fielder is crowded: the best
// pass target at the smaller of the two confidences.
FuzzyVariant GetBestLooseBallPassTarget(cFielder* TheFielder);

// The multiplier of the shot's likely-to-score share.
extern const f32 g_fLikelyToScoreMultiplier;  // 1

}  // namespace Fuzzy

// ---- the questions the decisions ask in place (0 or 1 unless said; 0 for none) ----

// The player is a keeper.
f32 GoalieType(cPlayer* pPlayer);
// The player last held the script ball before its present owner.
f32 LastBallOwner(cPlayer* pPlayer);
// The fielder is receiving a pass or preparing a one-timer.
f32 ReceivingPass(cFielder* pFielder);
// The fielder's shooting and passing ratings (0 to 1).
f32 Shooter(cFielder* pFielder);
f32 Passer(cFielder* pFielder);
// The fielder lies on the ground.
f32 FallenDown(cFielder* pFielder);
// A pad drives the fielder.
f32 UserControlled(cFielder* pFielder);
