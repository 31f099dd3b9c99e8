// The game's animation-tag interpreter: the engine's interpreter with the
// natives of the characters' trigger functions (play and stop sounds by name,
// the generated table in lunabox/artbuild/source) and the hand-over of every
// fired trigger to the character triggers.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/triggers/animtagscriptinterpreter.h"

// ---- enums -------------------------------------------------------------------------

// The natives the animation-tag scripts may call, by number (the trigger files
// refer to them by number only; the script names are those of
// lunabox/artbuild/source/animtag.natives).
enum eAnimTagFunction {
  ANIMTAG_PLAY_CHAR_SFX = 0,             // sound name, character class
  ANIMTAG_PLAY_CHAR_SFX_AT_VOLUME = 1,   // sound name, character class, volume
  ANIMTAG_PLAY_WORLD_SFX = 2,            // sound name
  ANIMTAG_PLAY_WORLD_SFX_AT_VOLUME = 3,  // sound name, volume
  ANIMTAG_STOP_CHAR_SFX = 4,             // sound name, character class
  ANIMTAG_STOP_WORLD_SFX = 5,            // sound name
  ANIMTAG_NUM_FUNCTIONS = 6,
};

// ---- the interpreter ----------------------------------------------------------------------

class BrevanneAnimTagScriptInterpreter : public AnimTagScriptInterpreter {
public:
  // The characters' creation makes it with BC_GAME_STACK_WORDS words and then
  // sets m_FireTriggers.
  explicit BrevanneAnimTagScriptInterpreter(u32 stackWords);
  ~BrevanneAnimTagScriptInterpreter() override;

  // The six natives of the animation-tag scripts (eAnimTagFunction): each takes
  // the one word the compiled functions leave above its arguments, then the
  // arguments last to first, and starts or stops a sound.  Any other number is
  // a program error.
  void DoFunctionCall(u32 function) override;
  // With m_FireTriggers set, hands the trigger to the character trigger
  // handler (charactertriggers.h) for the character being updated, at
  // intensity ANIMTAG_TRIGGER_INTENSITY; otherwise the trigger makes nothing.
  void TriggerFired(u32 trigger) override;

  u8 m_FireTriggers = 0;   // when clear, scripts run but triggers make no effects
};
