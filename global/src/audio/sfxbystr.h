// Playing and stopping sounds by their define names: the calls the
// animation-tag scripts, the cut-scenes and the front end make.
//
// Interim form until the audio system is built: nothing plays, the plays
// return SFX_NO_HANDLE and the stops do nothing.  The audio system replaces
// these four with the real ones.
#pragma once

#include <cstdint>

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/triggers/nischaracterclass.h"

namespace Audio {

// ---- constants ----------------------------------------------------------------------

// A playing sound.  Pointer-size: for a 3D sound the handle is its emitter.
typedef std::uintptr_t SFXHandle;
// The handle of a sound that did not play (-1).
constexpr SFXHandle SFX_NO_HANDLE = ~static_cast<SFXHandle>(0);

// ---- playing and stopping by name -------------------------------------------------------

// Plays the named sound of the character class's sound bank with that volume
// (0 to 100) and delay (-1: none); position and velocity may be null.  Returns
// the sound's handle, or SFX_NO_HANDLE when nothing plays.
SFXHandle PlayCharSFXbyStr(const char* name, NisCharacterClass character, f32 volume, f32 delay, bool positional,
                           const tzVector3* position, const tzVector3* velocity);
// The same for a world, power-up, crowd or stadium sound.
SFXHandle PlayWorldSFXbyStr(const char* name, f32 volume, f32 delay, bool positional, const tzVector3* position,
                            const tzVector3* velocity);
// Stops the named sound on the character of that class.
void StopCharSFXbyStr(const char* name, NisCharacterClass character);
// Stops the named sound on the world, power-up, crowd and stadium players.
void StopWorldSFXbyStr(const char* name);

}   // namespace Audio
