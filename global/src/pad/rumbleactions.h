// Rumble actions: short preset motor programs for contacts, shots and super
// shots, one program per controller, driven every frame by the rumble task.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/pad/padmanager.h"

// ---- enums -----------------------------------------------------------------------

// Rumble presets.  The release program adds the hyper super-shot pattern,
// which takes number 4.
enum eRumbleActionPreset : s32 {
  eRP_SMALL_CONTACT = 0,
  eRP_MEDIUM_CONTACT = 1,
  eRP_SOLID_CONTACT = 2,
  eRP_SHOT_CONTACT = 3,
#if TZ_RELEASE
  eRP_SHOOT_TO_SCORE_HYPER = 4,
  eRP_SHOOT_TO_SCORE_CONTACT = 5,
#else
  eRP_SHOOT_TO_SCORE_CONTACT = 4,
#endif
  eRP_NUM_PRESETS
};

// Operation codes of a rumble program.
enum eRumbleOpCode : s32 {
  eRO_START = 0,   // rumble for the milliseconds (0: go straight on)
  eRO_STOP = 1,    // stop, then wait the milliseconds (0: go straight on)
  eRO_END = 2,     // stop and end the program
};

// ---- structs ---------------------------------------------------------------------

// One operation of a rumble program: two 32-bit words.
struct RumbleOp {
  s32 code;           // eRumbleOpCode
  s32 milliseconds;
};

// One controller's running program.
struct RumbleActionState {
  u8 active;
  const RumbleOp* program;
  s32 index;
  u8 waiting;
  f32 waitTime;   // seconds left
};

// ---- rumble ----------------------------------------------------------------------

// Starts the preset on the pad's controller, replacing whatever program that
// controller ran.  Nothing for a null pad; an unknown preset is refused with a
// report.
void BeginRumbleAction(eRumbleActionPreset preset, cGlobalPad* pad);
// Once a frame (the rumble task): advances the four controllers' programs.
void UpdateRumbleActions(float dt);

// The controllers' programs.
extern RumbleActionState rumbleActionState[PAD_MAX_PADS];
// The presets' programs.
extern const RumbleOp opArraySmallContact[];
extern const RumbleOp opArrayMediumContact[];
extern const RumbleOp opArraySolidContact[];
extern const RumbleOp opArrayShotContact[];
extern const RumbleOp opArrayShootToScoreContact[];
#if TZ_RELEASE
extern const RumbleOp opArrayShootToScoreHyper[];
#endif
