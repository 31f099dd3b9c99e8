// The character triggers.  Interim: the handler hears every trigger and makes
// nothing; the character triggers replace it once the characters, the ball and
// the sounds they play exist.
#include "global/src/triggers/charactertriggers.h"

void CharacterTriggerHandler(const AnimTriggerCallbackInfo* info) {}

void AnimTriggerCallback_VANTOR(const AnimTriggerCallbackInfo* info) { CharacterTriggerHandler(info); }
