// The match rendering's screen effects that the game frame starts, updates and
// tears down: the wiper (the electric fence, the side-line objects and their
// explosions, the stadium characters with their loader, depth of field, the
// motion trails, the super-shot meter with the world darkening and the player
// indicators are gamerender/'s).
//
// Interim: the wiper draws nothing.
#pragma once

#include "engine/global/src/core/types.h"

// ---- screen effects ----------------------------------------------------------------

class Wiper {
public:
  static void Initialize();
};
