// The slides of the in-game text overlay, by the name the match presentation
// and the overlay manager ask for them.
#pragma once

#include "engine/global/src/core/types.h"

enum OverlaySlideName : s32 {
  SLIDE_NAME_INVALID = -1,
  SLIDE_NAME_TEXT_GOAL = 0,
  SLIDE_NAME_TEXT_KICKOFF = 1,
  SLIDE_NAME_TEXT_WINNER = 2,
  SLIDE_NAME_TEXT_PAUSE = 3,
  SLIDE_NAME_TEXT_TIE = 4,
  SLIDE_NAME_TEXT_LOADING = 5,
  SLIDE_NAME_TEXT_SHOOT = 6,
  SLIDE_NAME_TEXT_REPLAY = 7,
  SLIDE_NAME_COUNT = 8,
};
