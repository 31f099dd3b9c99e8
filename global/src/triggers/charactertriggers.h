// The character triggers: what the characters' animation triggers make
// (effects, sounds, rumble), for the character being updated.
//
// For now only the hand-over from the animation-tag interpreter exists: the
// handler hears every trigger and makes nothing yet.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants ---------------------------------------------------------------------

// The intensity the animation-tag interpreter gives every trigger it fires.
constexpr f32 ANIMTAG_TRIGGER_INTENSITY = 100.0f;

// ---- records -------------------------------------------------------------------------

// One fired trigger as the handler receives it.
struct AnimTriggerCallbackInfo {
  u32 m_uTrigger;       // the trigger's 32-bit identifier
  f32 m_fIntensity;     // ANIMTAG_TRIGGER_INTENSITY from the interpreter
};

// ---- the handler -------------------------------------------------------------------------

// Reacts to a trigger of the character being updated.  Called by the game's
// animation-tag interpreter while a character's animation is updated; defined
// by md_chartriggers, which stands above the characters (a hook of md_triggers).
void CharacterTriggerHandler(const AnimTriggerCallbackInfo* info);

// The trigger callback the character template table names for its field
// players: forwards to the handler.
void AnimTriggerCallback_VANTOR(const AnimTriggerCallbackInfo* info);
