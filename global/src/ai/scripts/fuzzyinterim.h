// The decisions the audio and the field players' first touches and hits ask
// of the scripts.
//
// Interim: the first-touch decisions answer no action
// (until the loose-ball and marking scripts come), the hit target is the
// nearest opposing field player (until the loose-ball and marking scripts
// come) and nobody guards the opposing carrier (until the loose-ball and
// marking scripts come).
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/ai/fuzzyvariant.h"
#include "global/src/ai/scripts/commonscript.h"

class cFielder;
class cPlayer;

namespace Fuzzy {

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
};
extern InterimAnswers g_InterimAnswers;

}  // namespace Fuzzy
