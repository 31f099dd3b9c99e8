// The game's animation-tag interpreter: the hand-over of fired triggers.  Its
// natives are the generated table (lunabox/artbuild/source/animtagfunctions.cpp).
#include "global/src/triggers/animtagscriptinterpreter.h"

#include "global/src/triggers/charactertriggers.h"

BrevanneAnimTagScriptInterpreter::BrevanneAnimTagScriptInterpreter(u32 stackWords)
    : AnimTagScriptInterpreter(stackWords) {}

BrevanneAnimTagScriptInterpreter::~BrevanneAnimTagScriptInterpreter() {}

void BrevanneAnimTagScriptInterpreter::TriggerFired(u32 trigger) {
  if (m_FireTriggers == 0) return;
  const AnimTriggerCallbackInfo info{trigger, ANIMTAG_TRIGGER_INTENSITY};
  CharacterTriggerHandler(&info);
}
