// The match clock and the match state as the crowd mood and the script events
// read them.
//
// Interim: the match core keeps no clock or state yet.  The match time is the
// interim match's count of fixed updates (each 1/50 s), so it runs from the
// match's start and does not stop after a goal; the state is in play and not
// over unless whoever runs the match says otherwise.
#pragma once

#include "engine/global/src/core/types.h"

namespace Audio {

// The match time in seconds (0 while no match exists).
f32 GetGameTime();
// The match is in play (gameplay or overtime).
bool IsMatchInPlay();
// The match is in its end-of-game state.
bool IsMatchOver();
// The match's side of the interim state.
void SetMatchState(bool inPlay, bool over);

}  // namespace Audio
