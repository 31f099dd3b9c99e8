// The effects' developer tweak rows: a switch for the quick effect and one
// row per group read, which plays that group in front of the camera.  The
// release program has no tweaker: registration does nothing there.
#pragma once

#include "engine/global/src/core/types.h"

struct EffectsGroup;

// ---- constants ---------------------------------------------------------------------

// Rows under "Scripts": group names in reading order, at most this many.
constexpr int FX_MAX_SCRIPT_TWEAKS = 50;
// Characters of such a row's label.
constexpr int FX_SCRIPT_TWEAK_NAME_LENGTH = 63;

// ---- rows --------------------------------------------------------------------------

// Registers the rows "Effects", "quick_script_enable" and "Scripts"; done once
// during static initialisation (later calls do nothing).
void fxRegisterEffectsTweaks();
// Called by the scripts reader with each group name: a name not yet listed
// gets a row under "Scripts" while fewer than FX_MAX_SCRIPT_TWEAKS exist.
void fxAddScriptTweak(const char* name);
// Number of "Scripts" rows made so far.
int fxNumScriptTweaks();

// ---- use ---------------------------------------------------------------------------

// The group of the first row the developer activated, with that row's trigger
// cleared; null when no row is active or its group is not loaded.  The
// emission manager plays it 5 units in front of the camera.
EffectsGroup* fxTakeActivatedScriptTweak();
// The "quick_script_enable" switch.
bool fxQuickScriptEnabled();
