// The demonstration frame: until the game's own frame draws the match, this
// puts a known picture through the whole frame path (packets attached to a
// view, the frame send, the buffer swap) and can write it as a screenshot.
// Tests use it to check the path end to end; the play script shows it.
//
// Needs the GL core started (glStartup, or its steps in a test).  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glview.h"

// ---- constants -----------------------------------------------------------------------

// The demonstration texture: GLX_DEMO_TEXTURE_SIZE square, its left half
// GLX_DEMO_LEFT_COLOUR and its right half GLX_DEMO_RIGHT_COLOUR (0xRRGGBB).
constexpr const char* GLX_DEMO_TEXTURE = "demo/halves";
constexpr u32 GLX_DEMO_TEXTURE_SIZE = 8;
constexpr u32 GLX_DEMO_LEFT_COLOUR = 0xE02010;
constexpr u32 GLX_DEMO_RIGHT_COLOUR = 0x10C040;
// The view the demonstration draws in.
constexpr eGLView GLX_DEMO_VIEW = GLV_FrontEnd;
// The quad in the 2-D space of glGetOrthographicWidth x glGetOrthographicHeight.
constexpr float GLX_DEMO_QUAD_X = 160.0f;
constexpr float GLX_DEMO_QUAD_Y = 120.0f;
constexpr float GLX_DEMO_QUAD_W = 320.0f;
constexpr float GLX_DEMO_QUAD_H = 240.0f;

// ---- the demonstration ------------------------------------------------------------------

// Makes and registers the demonstration texture at the current resource level
// when it is not there yet.  False, reported, when it cannot be made.
bool glxDemoSetup();

// One whole frame: begins it, attaches the textured quad (tex config 0x01) to
// GLX_DEMO_VIEW through a screen-space projection, ends and sends it.  With
// screenshot the swap writes the frame as the next "shot%03d.tga" in the
// host folder (the Kappel and break swaps; the simple swap writes none).
// False, reported, when the texture or the quad could not be made.
bool glxDemoFrame(bool screenshot);
