// GL textures and render targets: the GL core's entry points, which pass
// straight to the platform's texture registry and render targets, and the
// core's own per-target records.
//
// A texture is named by its handle, the name hash of its name (glGetTexture).
// Main thread only.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"

// ---- constants ------------------------------------------------------------------------------

// Render targets the core keeps a record of: one per eGLTarget.
constexpr int GL_TARGET_COUNT = 4;

// ---- structs --------------------------------------------------------------------------------

// What the core knows of a render target; the platform owns the target itself.
struct GLTarget {
  u8 bClearColour;
  u8 bClearDepth;
  tzColour colour;
  u8 bStaging;
};

// ---- start-up ---------------------------------------------------------------------------------

// Called by glStartup: every target clears colour and depth to colour 0, is
// not staged, and has no texture.
void gl_TargetStartup();
// Called by glStartup; there are no statistics to set up.
void gl_StatStartup();

// ---- textures -----------------------------------------------------------------------------------

// Makes the texture current for the size queries; false when it does not exist.
bool glTextureLoad(u32 handle);
// Registers a texture made from a texture header and its image at the
// current resource level; false when nothing was registered.
bool glTextureAdd(u32 handle, const void* data, u32 size);
// Copies a new image (and palette) over an existing texture of the same
// format, size and levels; false when refused.
bool glTextureReplace(u32 handle, const void* data, u32 size);
// The current texture's size, and its bit depth of channel 0 to 3 (red,
// green, blue, alpha).
u32 glTextureGetWidth();
u32 glTextureGetHeight();
u32 glTextureGetNumBits(int channel);

// ---- render targets -------------------------------------------------------------------------------

// Copies the frame-buffer rectangle (srcX, srcY, srcWidth, srcHeight) into the
// texture at dstWidth x dstHeight (box-filtered when the source is twice the
// size) and clears the rectangle; refused, reported, when it does not fit.
void glGrabFrameBufferToTexture(u32 handle, u32 dstWidth, u32 dstHeight, u32 srcX, u32 srcY, u32 srcWidth,
                                u32 srcHeight);
