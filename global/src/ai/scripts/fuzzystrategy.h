// The AI scripts' team-level answers that the match core asks: which
// formations a team plays, which ball formation set, who its strategic ball
// carrier and its best ball interceptor are, and how able a field player is
// to reach the ball.
//
// Interim until the play scripts come: the fixed open-play formations of set
// 0, the moderate ball set, the ball's owner or receiving pass target as
// carrier, and the head of the team's intercept order as interceptor (its
// AbleToInterceptBall is fuzzystate.h's).
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/ai/fuzzyvariant.h"

class cFielder;
class cTeam;

namespace Fuzzy {

// The eFormation (an integer payload) the team defends or attacks in.
FuzzyVariant GetBestDefensiveFormation(cTeam* pTeam);
FuzzyVariant GetBestOffensiveFormation(cTeam* pTeam);
// The eFormationSet of ball formations (an integer payload) the team uses.
FuzzyVariant GetBestBallFormationSet(cTeam* pTeam);
// The team's strategic ball carrier as a player value (confidence 1), or a
// null player (confidence 0) when it has none: its player holding the ball,
// else its player a pass is to that is receiving it (a goalkeeper, or a
// field player in a reception or one-timer desire).
FuzzyVariant GetStrategicBallCarrier(cTeam* pTeam);
// The team's field player best placed to intercept the ball (the head of its
// intercept order) as a player value, its confidence that player's
// AbleToInterceptBall; a null player without a team or field players.
FuzzyVariant GetBestBallInterceptor(cTeam* pTeam);

}  // namespace Fuzzy
