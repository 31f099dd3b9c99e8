// A field player's current play: which play the strategy script chose for it,
// for how long, and the decision entity that runs it.  The team ends every
// field player's play when its situation changes, so that each picks a new
// one.
//
// Interim: the plays and their decision entities come with the play scripts;
// only no play is known.
#pragma once

#include "engine/global/src/core/types.h"

class cDecisionEntity;
class cFielder;

// ---- enums -----------------------------------------------------------------------

enum eAIPlay : s32 {
  AIPLAY_NULL = 0,
};

// ---- the play --------------------------------------------------------------------

class AIPlay {
public:
  // Once a step (the team's play update): counts the play down and chooses
  // a new one when it ends or aborts.
  void Update(float dt);

  eAIPlay meCurrentPlay = AIPLAY_NULL;
  cFielder* mpFielder = nullptr;
  f32 mfPlayDuration = -1.0f;
  cDecisionEntity* mpPlayDE = nullptr;
};
