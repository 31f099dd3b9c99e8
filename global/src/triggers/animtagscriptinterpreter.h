// The animation-tag interpreters: the byte-code machine that runs the functions
// of the characters' trigger files when their animation callbacks fire.
//
// AnimTagScriptInterpreter adds to the interpreter core the hook that hears of
// each fired trigger; BrevanneAnimTagScriptInterpreter is the game's, whose
// natives (play and stop sounds by name) are the generated table in
// lunabox/artbuild/source.  The trigger-file set-up and the trigger handler
// join these classes with the character triggers.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/script/interpretercore.h"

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

// ---- the interpreters --------------------------------------------------------------------

class AnimTagScriptInterpreter : public InterpreterCore {
public:
  // An interpreter with a stack of stackWords words and no program.
  explicit AnimTagScriptInterpreter(u32 stackWords) : InterpreterCore(stackWords) {}
  ~AnimTagScriptInterpreter() override {}

  // Called after a trigger's script function (if any) has run, with the
  // trigger's identifier; does nothing here.
  virtual void TriggerFired(u32 trigger) {}
};

class BrevanneAnimTagScriptInterpreter : public AnimTagScriptInterpreter {
public:
  // The game makes it with BC_GAME_STACK_WORDS words and then sets m_FireTriggers.
  explicit BrevanneAnimTagScriptInterpreter(u32 stackWords) : AnimTagScriptInterpreter(stackWords) {}
  ~BrevanneAnimTagScriptInterpreter() override {}

  // The six natives of the animation-tag scripts (eAnimTagFunction): each takes
  // the one word the compiled functions leave above its arguments, then the
  // arguments last to first, and starts or stops a sound.  Any other number is
  // a program error.
  void DoFunctionCall(u32 function) override;

  u8 m_FireTriggers = 0;   // when clear, scripts run but triggers make no effects
};
