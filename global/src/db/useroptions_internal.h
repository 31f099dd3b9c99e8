// What the two programs' versions of the audio record's apply share.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/db/useroptions.h"

namespace useroptions {

// The volume groups of the effects and of the character voices.
constexpr s32 EFFECTS_VOLUME_GROUP = 1;
constexpr s32 VOICE_VOLUME_GROUP = 4;

// A step as the comparison with the last-applied step sees it: step / 10.
inline f32 StepLevel(s32 step) { return static_cast<f32>(step) / static_cast<f32>(USER_VOLUME_STEPS); }

// A step as the audio system gets it: a step outside 0 to 10 (an ini may hold
// any) at the nearest end, then divided by 10.
inline f32 AppliedLevel(s32 step) {
  const s32 bounded = step < 0 ? 0 : (step > USER_VOLUME_STEPS ? USER_VOLUME_STEPS : step);
  return StepLevel(bounded);
}

// Switches the output to the mode: surround off and mono or stereo output,
// or surround on; any other value sends nothing.
void SendOutputMode(eAudioMode mode);

}  // namespace useroptions
