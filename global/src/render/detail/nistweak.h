// The cut-scene tweak mode of the development program: from the tweaker's
// "Nis" folder a developer picks a scene, a target, a camera and a speed,
// plays it over and over, scrubs it with the replay actions of pad 0, jumps
// between triggers with the direction pad, drags a trigger (Y held) to
// another frame, reloads the trigger script and switches a free debug camera
// on and off, with a timeline of the triggers drawn over the picture.
//
// Main thread only.
#pragma once

#include "engine/global/src/core/types.h"

class cDebugCamera;

namespace nistweak {

constexpr int kNumTargets = 14;

extern bool enabled;
extern int selectedNis;
extern int playingNis;
extern int selectedCamera;
extern int playingCamera;
extern int target;
extern float playSpeed;
extern float time;
extern cDebugCamera* debugCamera;
extern const char* targetNames[kNumTargets];

// The menu's actions.
void Enable();
void Rewind();
void ReloadTriggers();
void PushDebugCamera();

// Raw buttons of pad 0 the mode reads.
constexpr u32 kButtonLeft = 0x0001;
constexpr u32 kButtonRight = 0x0002;
constexpr u32 kButtonDown = 0x0004;
constexpr u32 kButtonY = 0x0800;
// The scrub rate of a fully pressed replay action, per frame.
constexpr float kScrubStep = 0.02f;

}  // namespace nistweak
