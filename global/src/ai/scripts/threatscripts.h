// How dangerous the other side's attack is for a team, and how good a
// teammate is as the new holder of a human player's pad.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/ai/fuzzyvariant.h"

class cPlayer;
class cTeam;

namespace Fuzzy {

#if !TZ_RELEASE
// The other side's threat to the team, a float 0 to 1: 0 while the team has
// the ball or the opposing strategic carrier is far from the net it attacks,
// else the larger of that carrier's shot and breakaway answers, at the
// confidence of the rule that chose it.  Not kept.
FuzzyVariant GetThreatIntensity(cTeam* TheTeam);
#endif

// How good the player (not null) would be as the pad's new holder: a float
// 0 to 1 at confidence 1.  Kept in the question cache until the script
// globals are next cleared (not outside an update).
FuzzyVariant GetSwapControllerScore(cPlayer* ThePlayer);

// The swap score's weights, look-ahead and off-screen factor.
extern const f32 g_fSwapControllerGoodToShootWeight;      // 0.5
extern const f32 g_fSwapControllerLobPassReceiverWeight;  // 1
extern const f32 g_fSwapControllerAbleToInterceptBall;    // 1
extern const f32 g_fSwapControllerDistanceToBallWeight;   // 1
extern const f32 g_fSwapControllerLookAhead;              // 0.2 s
extern const f32 g_fSwapControllerNotOnScreenMult;        // 0.8

}  // namespace Fuzzy
