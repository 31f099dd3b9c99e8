// The sounds a transition sequence starts with its steps.
//
// Declared here, beside the sequences that play them, and defined by the game
// with its sound system (global/src/fe/transitionsounds.cpp, in md_fe, which
// md_transitions names in its HOOKS): the engine plays sounds by their define
// names without knowing the game's audio.
#pragma once

#include "engine/global/src/core/types.h"

namespace TransitionSounds {

// Plays the world sound with this define name at the volume, without delay
// and not positioned; an unknown name plays nothing.
void PlayStepSound(const char* name, f32 volume);
// Stops every playing world sound with this define name.
void StopStepSound(const char* name);

}  // namespace TransitionSounds
