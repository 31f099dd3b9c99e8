// The AI difficulties: each side's AI plays from the skill table of its
// difficulty's file.  Shared by the match core and the game information.
#pragma once

#include "engine/global/src/core/types.h"

enum eDifficultyID : s32 {
  DIFF_DEFAULT = -1,   // the team's choice: medium
  DIFF_BRAINDEAD = 0,
  DIFF_EASY = 1,
  DIFF_MEDIUM = 2,
  DIFF_HARD = 3,
  DIFF_VERYHARD = 4,
  DIFF_SUPERHUMAN = 5,
  DIFF_HUMAN = 6,      // the computer's share of a side a pad plays
  NUM_DIFFS = 7
};
