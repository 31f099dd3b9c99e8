// The scripts' team-level choices that the match core asks: which formations
// a team attacks and defends in, which ball formation set it plays by the
// score and the clock, who its strategic ball carrier is and which of its
// field players is best placed to win the loose ball.
#pragma once

#include "global/src/ai/fuzzyvariant.h"

class cTeam;

namespace Fuzzy {

// The eFormation the team defends in (FORMATION_OFF_DEF_22_SQUARE) and
// attacks in (FORMATION_OFF_DEF_22_TRAPEZE), confidence 1, for either team.
FuzzyVariant GetBestDefensiveFormation(cTeam* TheTeam);
FuzzyVariant GetBestOffensiveFormation(cTeam* TheTeam);
// The eFormationSet of ball formations the team plays: aggressive when losing
// late, passive when winning late, moderate otherwise, with the confidence of
// the rule that chose it.
FuzzyVariant GetBestBallFormationSet(cTeam* TheTeam);
// The team's field player with the highest StrategicBallOwner answer (the
// lowest slot among equals), its confidence that answer; unset (no player,
// confidence 0) when none answers above 0.  Cached for the update (not
// outside one).
FuzzyVariant GetStrategicBallCarrier(cTeam* TheTeam);
// The team's field player with the highest AbleToInterceptBall answer (the
// lowest slot among equals), its confidence that answer; unset when none can
// intercept at all.  Cached for the update (not outside one).
FuzzyVariant GetBestBallInterceptor(cTeam* TheTeam);

}  // namespace Fuzzy
