// The field player's debug display: its animation, action, desire and ID as
// text over its head, drawn live and from the value a replay recorded with
// each frame (cFielder::GetDebugValue and ReplayDebugDraw).  The developer's
// switches turn the lines on; none of it changes play.  The release program
// keeps no replay debug value and draws none of it.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/ai/fielder.h"

// Widths of the packed value's fields, first highest: the action, the
// desire, the clip, the clip's time in hundredths (0 to 5 s), the desired
// speed (0 to 10).
constexpr s32 FIELDER_DEBUG_MAX_ACTION = NUM_FIELDER_ACTIONS;          // 28
constexpr s32 FIELDER_DEBUG_MAX_DESIRE = 29;
constexpr s32 FIELDER_DEBUG_MAX_ANIM = 119;
constexpr f32 FIELDER_DEBUG_MAX_CLIP_TIME = 5.0f;
constexpr s32 FIELDER_DEBUG_MAX_CLIP_HUNDREDTHS = 500;
constexpr f32 FIELDER_DEBUG_MAX_SPEED = 10.0f;
constexpr s32 FIELDER_DEBUG_MAX_SPEED_VALUE = 10;

// The fields of a packed value.
struct FielderDebugState {
  s32 action = 0;
  s32 desire = 0;
  s32 anim = 0;
  f32 clipTime = 0.0f;  // seconds, in hundredths
  s32 speed = 0;
};

// The state packed, the width stored in g_DebugFielderReplayPackedBits.
int PackFielderDebugState(const FielderDebugState& state);
// A packed value read back with the recorded width.
FielderDebugState UnpackFielderDebugState(int value);
// The name the display shows for an action ("Unknown" for the loose-ball
// actions and any value without one).
const char* GetFielderActionDebugName(s32 action);

// The packed value's width, -1 until the first packing (30 after).
extern int g_DebugFielderReplayPackedBits;

#if !TZ_RELEASE
// The developer's switches (all off at start) and the player the first two
// lines are for (side x 5 + ID, -1: none).
extern bool gbShowFielderAnim;
extern bool gbShowFielderStates;
extern bool gbShowCurrentDesires;
extern bool gbShowID;
extern int gnFielderID;
// How far above the head the desire and ID line stands.
extern f32 g_fTextDistAboveHead;  // 1.0
// Calls of the replay drawing between two decision-log sync records.
extern int g_DebugFielderReplayTicksToWriteFuzzySyncup;  // 120
#endif
