// The common script's first-touch decisions: what a computer-driven fielder
// does at once when it reaches a free ball or a pass arrives at it, when
// there is no time for a play.  Each returns the action (an
// eFielderActionState int) at the winning running confidence, with the
// chance of trying it and its extra data (the chip flag of a shot, the
// receiver of a pass, the player to hit); unset at 0 when nothing applies or
// a pad drives the fielder's side.  Both keep their answer in the script
// question cache until the script globals are next cleared, and each records
// a tree of its own in the decision recorder when nothing was recording.
//
// The release program asks these same decisions too, standing in for its own
// script desires until its field-player selections are built (tools wave,
// the release selections).
#pragma once

#include "global/src/ai/fuzzyvariant.h"

class cFielder;

namespace Fuzzy {

// At a free ball: a slide attack, a hit on the opposing strategic carrier
// (its player the extra data), a loose-ball shot (a chip when the boolean
// extra data is true) or a loose-ball pass (the receiver the extra data).
FuzzyVariant GetBestLooseBallAction(cFielder* TheFielder);
// At an arriving pass: a one-timer (a chip when true) or a one-touch pass.
FuzzyVariant GetBestPassReceiveAction(cFielder* TheFielder);

// An answer a case may set in place of the two decisions, so that a case
// about what the fielder does with an action needs no situation that leads
// the scripts to it (unset: the decisions run).
struct FirstTouchOverride {
  bool bSet = false;
  FuzzyVariant passReceiveAction;
  FuzzyVariant looseBallAction;
};
extern FirstTouchOverride g_FirstTouchOverride;

}  // namespace Fuzzy
