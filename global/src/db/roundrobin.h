// The round-robin tables of the leagues, one per league size: for each round
// its games as pairs (home index, away index) into the lineup the schedule is
// built from.  A table has N - 1 rounds for an even N and N for an odd N (one
// team rests in each); a league of more rounds plays it again from its first
// round with home and away exchanged.
#pragma once

#include "engine/global/src/core/types.h"

struct RoundRobinPair {
  s8 home;
  s8 away;
};

extern const RoundRobinPair THREE_TEAM_MATCHUPS[3][1];
extern const RoundRobinPair FOUR_TEAM_MATCHUPS[3][2];
extern const RoundRobinPair FIVE_TEAM_MATCHUPS[5][2];
extern const RoundRobinPair SIX_TEAM_MATCHUPS[5][3];
extern const RoundRobinPair SEVEN_TEAM_MATCHUPS[7][3];
extern const RoundRobinPair EIGHT_TEAM_MATCHUPS[7][4];

// The table of a league of teams (3 to 8), its rounds and its games a round,
// round after round; null for any other size.
const RoundRobinPair* GetRoundRobinTable(int teams, int& rounds, int& games);

// The positions of the Gorath league's standings that the knockout's four
// slots take: first, fourth, second and third.
extern const int GORATH_KNOCKOUT_ORDER[4];
