// The match time as the crowd mood and the script events read it.
//
// Interim: the match's count of fixed updates (each 1/50 s), from the match's
// start, running through goals and kick-offs.  The match's own clock
// (GameClockTime, ai/gameclock.h) replaces it once the sound draws from a
// random source of its own: today the crowd's chants and heckles and the
// script's sounds draw from the match's shared generator (tzDefaultSeed), so
// when they come changes how the match plays.  The match's state is read
// from the match already (GameIsInPlay, GameIsOver).
#pragma once

#include "engine/global/src/core/types.h"

namespace Audio {

// The match time in seconds (0 while no match exists).
f32 GetGameTime();

}  // namespace Audio
