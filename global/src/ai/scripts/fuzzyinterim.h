// The fuzzy questions that the audio asks of a ball carrier, and the
// decisions the field players' first touches and hits ask of the scripts.
//
// Interim: the play scripts' questions are not built yet, so every answer is
// 0 (never a good position to shoot from, never through on goal); the
// first-touch decisions answer no action (until the loose-ball and marking scripts come), the hit target is the
// nearest opposing field player (until the loose-ball and marking scripts come), nobody guards the opposing carrier
// (until the loose-ball and marking scripts come), how open a player is to another is the lane between them, nobody
// is attacked and the pressure is the nearest opponent's nearness (until the openness and motion questions come).
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/ai/fuzzyvariant.h"

class cFielder;
class cPlayer;

namespace Fuzzy {

// How good it is for the fielder to shoot now: a float payload, 0 to 1.
FuzzyVariant GoodToShoot(cFielder* fielder);
// The receiver's first-time action on an arriving pass, and the fielder's at
// a free ball: an action value (ACTION_NEED_ACTION: none) with its
// confidence, selection chance and extra data (the chip flag, the receiver or
// the hit target).  Interim (until the loose-ball and marking scripts come): ACTION_NEED_ACTION at confidence 0.
FuzzyVariant GetBestPassReceiveAction(cFielder* fielder);
FuzzyVariant GetBestLooseBallAction(cFielder* fielder);
// The opponent the fielder should hit, as a player value (interim until the loose-ball and marking scripts come: the
// nearest opposing field player, none without one).
FuzzyVariant GetBestHitTarget(cFielder* fielder);
// How much the fielder should guard the opposing carrier, a float payload 0
// to 1 (interim until the loose-ball and marking scripts come: 0).
FuzzyVariant ShouldIMarkBallOwner(cFielder* fielder);

// The interim answers a case may set in their place (unset: the answers
// above).
struct InterimAnswers {
  bool bFirstTouchSet = false;
  FuzzyVariant passReceiveAction;
  FuzzyVariant looseBallAction;
  // Below 0: the lane's openness.
  f32 fOpenTo = -1.0f;
};
extern InterimAnswers g_InterimAnswers;

}  // namespace Fuzzy

// Whether the fielder is through on goal, 0 to 1.
f32 OnBreakaway(cFielder* fielder);
// How much the fielder is under attack by opponents, 0 to 1 (interim until the openness and motion questions come:
// 0).
f32 Attacked(cFielder* fielder);
// How much the fielder is pressed, 0 to 1 (interim until the openness and motion questions come: how near the
// nearest opposing field player is, NearTo; 0 without one).
f32 Pressured(cFielder* fielder);
// How open the fielder is to the other player, 0 to 1 (interim until the openness and motion questions come: the
// lane between the two, of the other side's players; 0 when either is
// missing).
f32 OpenTo(cFielder* fielder, cPlayer* other);
