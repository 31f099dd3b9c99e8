// The graphics platform layer: the operations the portable GL layer calls
// (start-up, frames, graphics memory, matrices).  The platform's own helpers
// carry the glx prefix and live in the glx*.h headers beside this one.
//
// The platform seam, bound at link time: the GL core (md_gl), the GL utilities
// (md_glu) and the particle systems (md_effects) call the entry points declared
// here and in glxfont.h, glxmodel.h, glxtexture.h, glxtarget.h, glxmatrix.h,
// glxmeshwriter.h and glxskin.h, and the sprite renderer of particlesystem.h;
// this library (md_glplat) defines them and itself stands on those three
// libraries, whose HOOKS name it.  That is the graphics stack's one cycle.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

// ---- structs -----------------------------------------------------------------------

// The GL core's description of the screen, filled by glplatStartup.
struct gl_ScreenInfo {
  s32 ScreenWidth;      // pixels
  s32 ScreenHeight;     // pixels
  s32 ColourDepth[4];   // bits of red, green, blue, alpha
  s32 ZDepth;           // depth-buffer bits
  s32 StencilDepth;     // stencil bits
  float PixelCentre;    // offset of a pixel's centre from its corner
  u8 FSAA;              // full-screen anti-aliasing on
};

// ---- start-up and frame ---------------------------------------------------------------

// Called by the engine's start-up before the configuration files are read.
bool glplatPreStartup();

// Called once by the GL core's start-up: reads "glx.ini", allocates graphics
// memory, the FIFO and the display buffers, chooses the video mode and fills
// info.  False when graphics memory, the FIFO or the graphics context cannot
// be had (the program must not go on).
bool glplatStartup(gl_ScreenInfo* info);

// Called once after glplatStartup, when the GL core is up: finishes the render
// targets.  Always true.
bool glplatPostStartup();

// The GL core's frame brackets; nothing to do on this platform.
void glplatBeginFrame();
void glplatEndFrame();

// Draws and shows the frame that the GL core has built (glplatSendFrame) or
// throws it away (glplatAbortFrame); both move frame memory on.
void glplatSendFrame();
void glplatAbortFrame();

// Returns when the graphics processor has drawn everything sent so far.
void glplatFinish();

// ---- graphics memory ----------------------------------------------------------------------

// A 32-byte-aligned block of this frame's pool for the kind, valid until the
// frame after next begins.  A full pool stops the program with a report.
void* glplatFrameAlloc(u32 size, eGLMemory kind);

// Called once per sent or discarded frame: the next frame allocates from the
// other pair of pools, and the pair used two frames ago is reused.
void glplatFrameAllocNextFrame();

// A 32-byte-aligned block of resource memory, counted against the current mark
// level and the kind.  Lives until a release to a mark taken before it.  A
// full region stops the program with a report.
void* glplatResourceAlloc(u32 size, eGLMemory kind);

// Opens the next resource level (textures, GL constants and the inventory move
// with it) and returns the mark that glplatResourceRelease rewinds to.
u64 glplatResourceMark();

// Rewinds resource memory to the mark and drops every level opened after it.
void glplatResourceRelease(u64 mark);

// ---- matrices ----------------------------------------------------------------------------------
// A matrix handle names a GLMatrix, 64 bytes of graphics memory (the GL
// core's glmatrix.h turns handles into blocks).

// Copies the 64 bytes of m into, or out of, the handle's matrix unchanged.  A
// handle that names no block is refused with a report (m is left alone).
void glplatSetMatrix(u32 handle, const tzMatrix4& m);
void glplatGetMatrix(u32 handle, tzMatrix4& m);

// A view matrix (engine convention, translation in row 4) for a camera at eye
// looking at target; the camera looks along its -z.
void glplatMatrixLookAt(tzMatrix4& m, const tzVector3& eye, const tzVector3& target, const tzVector3& up);

// Projections, stored in the graphics interface's layout (column vectors;
// element [3][2] is -1 for a perspective and 0 for an orthographic one) and
// handed to it unchanged.  fovX is the horizontal field of view in radians.
void glplatMatrixPerspective(tzMatrix4& m, float fovX, float aspect, float nearZ, float farZ);
void glplatMatrixOrthographicCentered(tzMatrix4& m, float width, float height, float nearZ, float farZ);
// Screen space: x from 0 to width, y from 0 at the top to height, depth 0 to 16777216.
void glplatMatrixOrthographic(tzMatrix4& m, float width, float height);
