// The offensive and loose-ball plays' scripts.  Every offensive play (a
// computer side with the ball, one play per role and style) carries the same
// decision and abort functions, and so does every loose-ball play; neither
// reads which play it is.
//
// With the ball a fielder weighs a shot, a run to the net, a pass, a deke and
// a power-up; without it, strikers cut and break and everyone gets open,
// runs up the field or takes its formation place.  While the ball is loose a
// fielder going for it may use a power-up or hit an opponent going for it,
// the side's best interceptor goes for it, the others mark or move up by
// role, and a fielder that found nothing better goes for it or back into
// formation.
#pragma once

#include "global/src/ai/fuzzyvariant.h"

class cDecisionEntity;

namespace Fuzzy {

// The decision functions: the return confidence as a float.
FuzzyVariant DefaultOffensivePlay(cDecisionEntity* pDecision);
FuzzyVariant DefaultLoosePlay(cDecisionEntity* pDecision);
// The abort functions: true once the side is no longer attacking, or once
// the ball is no longer loose.
FuzzyVariant AbortOffensivePlay(cDecisionEntity* pDecision);
FuzzyVariant AbortLoosePlay(cDecisionEntity* pDecision);

}  // namespace Fuzzy
