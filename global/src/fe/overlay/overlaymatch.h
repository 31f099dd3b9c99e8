// What the overlays read of the match clock.
//
// Interim: the match has no clock yet (global/src/ai/game.*): the elapsed
// time reads g_fOverlayGameTime, which nothing in the match advances; the
// length is the match's duration.  Once the match keeps its clock these read
// cGame::GetGameTime and the duration, and the variable goes.
#pragma once

#include "engine/global/src/core/types.h"

// The match clock's elapsed seconds (interim: set by whoever drives it).
extern f32 g_fOverlayGameTime;

// The match clock's elapsed seconds; 0 without a match.
f32 OverlayGetGameTime();
// The regulation length in seconds; 0 without a match.
f32 OverlayGetGameDuration();
// The elapsed time over the length: 0 at kick-off, 1 when the time is up;
// 0 without a length.
f32 OverlayGetNormalizedGameTime();
