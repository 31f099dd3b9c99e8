// The GL frame cycle: start-up of the GL layer, the begin, end and send of a
// frame, discarded frames, and the screen and clear-colour globals.
//
// Main thread only, from the frame tasks of the game frame.  The frame state
// is recorded only: no operation refuses to run in the wrong state.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/lunabox/src/glplat/glplat.h"

// ---- constants ------------------------------------------------------------------------------

// The 2-D coordinate space of immediate 2-D drawing and game code, whatever the screen's size.
constexpr float GL_ORTHOGRAPHIC_WIDTH = 640.0f;
constexpr float GL_ORTHOGRAPHIC_HEIGHT = 480.0f;

// The texture bundle the development program's GL start-up loads (from "art/").
constexpr const char* GL_STARTUP_TEXTURE_BUNDLE = "global.glt";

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

// ---- loading forwarders ----------------------------------------------------------------------------
// To the platform's texture-bundle loader; bundles are read from "art/".

// Loads the bundle whole and registers its textures; false, reported, when
// the file is missing or malformed.
bool glLoadTextureBundle(const char* name);
// Starts the asynchronous read of the bundle; callback(block, size, userData)
// follows, which hands the block to glEndLoadTextureBundle.  False when the read did not start.
bool glBeginLoadTextureBundle(const char* name, tzLoadFileCallback callback, void* userData);
// Registers the textures of a bundle read by the above and frees the block.
bool glEndLoadTextureBundle(void* data, u32 size);
// Loads the model file "art/" + name into the graphics inventory and returns
// its model (the count of models through count when given); null when the
// file is missing, malformed (reported) or holds no models.
glModel* glLoadModel(const char* name, u32* count);
