// What the character triggers' own files share: the effect, sound and rumble
// helpers of charactertriggers.cpp that each program's trigger rows
// (charactertriggers_dev.cpp, charactertriggers_release.cpp) use as well.
// Nothing outside this folder's character-trigger files includes it.
#pragma once

#include "global/src/triggers/charactertriggers.h"

enum eRumbleActionPreset : s32;

namespace CharacterTriggers {

// ---- constants -------------------------------------------------------------------------

#if TZ_RELEASE
// Sounds and dialogue types of the release program's own lists, which the
// shared sound vocabulary does not hold yet (charactertriggers_release.cpp
// numbers them).
extern const Audio::eCharSFX CHARSFX_GEN_STOS_FLOAT;
extern const Audio::eCharSFX CHARSFX_GEN_STOS_FLOAT_HYPER;
extern const Audio::eCharSFX CHARSFX_EFFORTS_STS_JUMP_01;
extern const Audio::eCharSFX CHARSFX_EFFORTS_STS_FLOAT_01;
extern const Audio::eCharSFX CHARSFX_SHOT_RELEASE;
extern const Audio::eWorldSFX BALLSFX_DRIBBLE_RUN;
#endif

// ---- characters ------------------------------------------------------------------------

cFielder* AsFielder(cCharacter* c);
// The character is a player with a controller.
bool HasController(cCharacter* c);
tzVector3 Vec(f32 x, f32 y, f32 z);

// ---- sounds and rumble ------------------------------------------------------------------

void CharSound(cCharacter* c, Audio::eCharSFX sound, PosUpdateMethod how = VECTORS);
void StopCharSound(cCharacter* c, Audio::eCharSFX sound);
void Dialogue(cCharacter* c, Audio::CharDialogueType type);
// A ball or stadium sound standing at a position.
void StadiumSoundAt(Audio::eWorldSFX sound, const tzVector3& at);
// The rumble of a player's controller; nothing for a character without a pad.
void Rumble(cCharacter* c, eRumbleActionPreset preset);

// ---- effects -----------------------------------------------------------------------------

enum eEffectBinding {
  BIND_POSE,        // takes the character's pose and animation each frame
  BIND_FOLLOWING,   // also its position and velocity
};

// Attaches a new effect of the named group to the character, or none when the
// group is missing (reported once).
EmissionController* StartCharacterEffect(cCharacter* c, const char* name, eEffectBinding binding);
// The effect of a character named by the prefix rule with its effects name.
EmissionController* StartPrefixedEffect(cCharacter* c, const char* name, eEffectBinding binding);
// Moves the effect, when there is one.
void Place(EmissionController* e, const tzVector3& at, const tzVector3& velocity);

// ---- the trigger table ------------------------------------------------------------------

// Skipped when a ball exists and the character is not its owner (the release
// program also lets a character with a controller through).
bool CarrierOnly(cCharacter* c);

// The rows of the program being compiled, which come before the shared ones
// and replace them: charactertriggers_dev.cpp and charactertriggers_release.cpp.
// True when the identifier was handled.
bool HandleProgramTrigger(cCharacter* c, u32 trigger, f32 intensity);

}  // namespace CharacterTriggers
