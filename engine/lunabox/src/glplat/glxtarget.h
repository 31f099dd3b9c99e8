// Render targets and frame-buffer grabs: the fixed target textures made at
// start-up (the screen grab, the depth-of-field picture, ten character-shadow
// silhouettes) and the copies of the embedded frame buffer into them that the
// frame send makes around particular views, plus the depth-buffer clear.
// glPlatGrabFrameBufferToTexture is a GL-core hook bound at link time (the
// platform seam, glplat.h).
//
// Every grab and clear brackets itself: colour and alpha writes on (off for
// the depth clear), depth test off (on for the depth-of-field grab) with
// less-or-equal and writes on, through the caching wrappers; afterwards the
// write switches and the depth mode are put back.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants -----------------------------------------------------------------------

constexpr const char* GrabTextureName = "target/grab_texture";
constexpr const char* DOFTextureName = "target/dof";
// printf pattern of the shadow targets' names, numbered from 0.
constexpr const char* GLX_PSHADOW_NAME = "target/pshadow%02d";
// printf pattern of the constants that mark a shadow drawn this frame.
constexpr const char* GLX_PSHADOW_UPDATED_NAME = "target/pshadow_updated%02d";
constexpr const char* GLX_PSHADOW_NUM_NAME = "target/pshadow_num";
constexpr const char* GLX_DOF_DEPTH_NAME = "dof/depth";

constexpr u32 GLX_GRAB_WIDTH = 320;
constexpr u32 GLX_GRAB_HEIGHT = 224;
constexpr u32 GLX_DOF_WIDTH = 320;
constexpr u32 GLX_DOF_HEIGHT = 224;

// The shadow targets and the cells of the frame buffer they are drawn in:
// four cells a row, each halved into the top of its target.
constexpr u32 GLX_NUM_PSHADOWS = 10;
constexpr u32 GLX_PSHADOW_SIZE = 80;
constexpr u32 GLX_PSHADOW_CELLS_PER_ROW = 4;
constexpr u32 GLX_PSHADOW_CELL_WIDTH = 160;
constexpr u32 GLX_PSHADOW_CELL_HEIGHT = 148;

// The throw-away copy that clears the frame buffer: the whole buffer halved,
// one byte a texel.
constexpr u32 GLX_CLEARZ_MEM_SIZE = 71680;
constexpr u32 GLX_TARGET_ALIGNMENT = 32;
// The depth the shadow grab clears to.
constexpr u32 GLX_TARGET_CLEAR_DEPTH = 0xFFFFFF;
// "dof/depth" holds the projected depth in the 24-bit depth buffer's units.
constexpr float GLX_DOF_DEPTH_SCALE = 16777216.0f;

// ---- start-up ---------------------------------------------------------------------------

// Called by the platform start-up after the texture registry: creates the
// target textures at the current (start-up) level and clearz_mem, and prints
// the bytes they took on the GL debug channel.
void glxInitTargets();
// Called by glplatPostStartup, once GL constants exist: publishes
// "target/pshadow_num" = (10, 0, 0, 0).
void glxPostInitTargets();

// ---- grabs and clears (the frame send's points) ---------------------------------------------

// Copies the frame-buffer rectangle (srcX, srcY, srcWidth, srcHeight) into the
// registered texture's image at dstWidth x dstHeight, box-filtered when the
// source is exactly twice the destination, then clears that rectangle of the
// frame buffer.  A missing texture, or a size the texture or the frame buffer
// cannot hold, is refused with a report.
void glPlatGrabFrameBufferToTexture(u32 handle, u32 dstWidth, u32 dstHeight, u32 srcX, u32 srcY, u32 srcWidth,
                                    u32 srcHeight);
// After the shadow-texture view: refreshes the shadow targets marked updated
// this frame from their cells, then clears the whole frame buffer to the GL
// core's clear colour and the farthest depth.
void glx_ShadowTextureGrab();
// Before the depth-of-field view: sets "dof/depth" from the range projected
// with the current projection and viewport, then copies the frame buffer
// halved into "target/dof" (not cleared).
void glx_DOFUpdate(float range);
void glx_DOFGrab();
// For views that ask for a depth clear: clears the depth buffer alone.
void glx_ClearZBuffer();
// Nothing to do on this platform.
void glx_UpdateWarble();
// The warble and second shadow-blend grabs have no target on this platform;
// the game leaves their views empty.  Reaching one reports and returns (see
// glxtarget.cpp for why they do not stop the program).
void glx_ColourGrab();
void glx_OffsetGrab();
void glx_ShadowGrab();

// ---- queries ------------------------------------------------------------------------------------

// The bytes glxInitTargets took (clearz_mem and the target images).
u32 glxTargetBytes();
