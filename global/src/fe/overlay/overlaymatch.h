// What the overlays read of the match clock: the match's own clock, and 0
// while there is no match (an overlay may outlive it by a frame).
#pragma once

#include "engine/global/src/core/types.h"

// The match clock's elapsed seconds (cGame::GetGameTime): it advances only
// while the clock runs, so it stands still at a kick-off and after a goal.
f32 OverlayGetGameTime();
// The match length of the match tuning, seconds ("Game Duration", else the
// user's game time).
f32 OverlayGetGameDuration();
// The elapsed time over the match's length (cGame::GetNormalizedGameTime):
// 0 at kick-off, 1 when the time is up.
f32 OverlayGetNormalizedGameTime();
