// GL graphics memory: the kinds of allocation and the GL core's entry points
// for frame and resource memory, which pass straight to the platform.
//
// Frame memory lives until the frame is sent (its pool is reused the frame
// after next); resource memory until released back to a mark.  What one frame
// builds lives in frame memory and is never freed piece by piece.
#pragma once

#include "engine/global/src/core/types.h"

// ---- enums -----------------------------------------------------------------------------

// The kind passed with every graphics allocation: it picks the frame pool and
// the line of the resource accounting the bytes are counted under.
enum eGLMemory {
  GLM_Header = 0,
  GLM_Matrix = 1,
  GLM_IndexData = 2,
  GLM_VertexData = 3,
  GLM_TextureData = 4,
  GLM_Target = 5,
  GLM_Num
};

// ---- frame and resource memory ---------------------------------------------------------------

// size bytes (32-byte aligned) of the current frame's memory; null when the
// platform has none (this platform stops the program, reported, instead).
void* glFrameAlloc(u32 size, eGLMemory kind);
// size bytes (32-byte aligned) of resource memory at the current level; null
// when it has none (as above).
void* glResourceAlloc(u32 size, eGLMemory kind);
// Opens the next resource level and returns the mark that leads back to it.
u64 glResourceMark();
// Drops everything allocated since the mark was taken (textures and GL
// constants of the levels above it go with it).
void glResourceRelease(u64 mark);
