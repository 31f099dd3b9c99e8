// The profiler's frame step and display: after every pass of the task loop
// UpdateProfile closes the sampled frame, shows the profile while
// "g_bProfiling" is on (taking the d-pad and the accelerate action of pad 0,
// or pad 1 when pad 0 is not connected, unless the tweaker's menu is open),
// and starts the next sample.  Development program only.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/gl/glview.h"

#if !TZ_RELEASE

// Passes since the last sampled one, modulo gProfileFrequency.
extern s32 frequencyIndex;

// After every pass of the task loop.
void UpdateProfile();

// The profile with its header at column x, line y of the debug font, over a
// darkened rectangle in the front-end view.
void DisplayProfileInfo(eGLView view, int x, int y);

// One listing line of the profile: the selection and graph marks, the tree
// mark, the time, the calls, the shares of the frame and of the parent, and
// the name (at most 255 characters); its length.
int FormatProfileLine(char* text, int size, const CProfileNode* node, int indent, f32 frameMilliseconds);

#endif  // !TZ_RELEASE
