// The GL frame cycle: start-up of the GL layer, the begin, end and send of a
// frame, discarded frames, and the screen and clear-colour globals.
//
// Main thread only, from the frame tasks of the game frame.  The frame state
// is recorded only: no operation refuses to run in the wrong state.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/lunabox/src/glplat/glplat.h"

// ---- constants ------------------------------------------------------------------------------

// The 2-D coordinate space of immediate 2-D drawing and game code, whatever the screen's size.
constexpr float GL_ORTHOGRAPHIC_WIDTH = 640.0f;
constexpr float GL_ORTHOGRAPHIC_HEIGHT = 480.0f;

// ---- enums ------------------------------------------------------------------------------------

enum eGLFrameState {
  GLFrame_MustBegin = 0,
  GLFrame_InsideBegin = 1,
  GLFrame_OutsideBegin = 2
};

// ---- globals ------------------------------------------------------------------------------------

extern u32 gl_frameCounter;        // frames sent or aborted since start-up
extern s32 gl_nDiscard;            // coming frames to abort instead of send
extern eGLFrameState gl_state;

// ---- start-up and frames -----------------------------------------------------------------------

// Called once by the program's start-up; false when the platform cannot start
// (the start-up must stop).
bool glStartup();
// Called by the begin-frame task: every view's matrices back to the identity.
void glBeginFrame();
// Called by the end-frame task, before glSendFrame.
void glEndFrame();
// Called by the end-frame task after glEndFrame: sends or aborts the frame,
// then empties every view's render list and counts the frame.
void glSendFrame();
// Aborts the next n frames instead of sending them; never lowers a larger count.
void glDiscardFrame(int n);
// Returns when the graphics processor has finished.
void glFinish();

// ---- queries --------------------------------------------------------------------------------------

u32 glGetCurrentFrame();
// Quad lists are drawn as such.
bool glHasQuads();
// The name hash every texture, program and constant name is looked up by.
u32 glHash(const char* name);
float glGetOrthographicWidth();
float glGetOrthographicHeight();
// The clear colour of the platform's frame-buffer copies; changeable through the pointer.
tzColour* glGetClearColour();
// Filled by the platform at start-up.
const gl_ScreenInfo* glGetScreenInfo();
s32 glGetScreenWidth();
s32 glGetScreenHeight();
