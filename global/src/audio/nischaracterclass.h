// NisCharacterClass: the character whose sound bank a character sound uses.
//
// The cut-scene classes: 0 to 12 are the characters (the same numbers as their
// eCharacterClass), 13 and 14 the two goalkeepers.  The animation-tag scripts
// and the cut-scene triggers pass them to the audio layer as 32-bit words; a
// class of NIS_CHAR_CLASS_INVALID names a world sound.
#pragma once

#include "engine/global/src/core/types.h"

// ---- enums ---------------------------------------------------------------------

enum NisCharacterClass : s32 {
  NIS_CHAR_CLASS_INVALID = -1,
  NIS_CHAR_CLASS_SNOUTA = 0,
  NIS_CHAR_CLASS_FENNET = 1,
  NIS_CHAR_CLASS_HULGAR = 2,
  NIS_CHAR_CLASS_CLANGOS = 3,
  NIS_CHAR_CLASS_DRUBBLE = 4,
  NIS_CHAR_CLASS_BELMO = 5,
  NIS_CHAR_CLASS_VANTOR = 6,
  NIS_CHAR_CLASS_QUERRA = 7,
  NIS_CHAR_CLASS_NIBBET = 8,
  NIS_CHAR_CLASS_SKELVIN = 9,
  NIS_CHAR_CLASS_GRUMBO = 10,
  NIS_CHAR_CLASS_POKKO = 11,
  NIS_CHAR_CLASS_DERIVEV = 12,
  NIS_CHAR_CLASS_HOME_GOALIE = 13,
  NIS_CHAR_CLASS_AWAY_GOALIE = 14,
  NIS_CHAR_CLASS_NUM_CLASSES = 15,
};
static_assert(sizeof(NisCharacterClass) == 4, "NisCharacterClass is a 32-bit word in scripts and triggers");
