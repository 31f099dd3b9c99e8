// The vertex formats that the platform mesh writer (GLMeshWriter) writes and
// the frame send declares: texture coordinates of GLStream_Diffuse as two
// signed 16-bit values with 10 fractional bits, normals of GLStream_Normal as
// three signed bytes with 6 fractional bits.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

// ---- constants -----------------------------------------------------------------------

constexpr u32 GLX_TEXCOORD_FRACTION_BITS = 10;
constexpr u32 GLX_NORMAL_FRACTION_BITS = 6;
constexpr u32 GLX_TEXCOORD_BYTES = 4;   // per vertex
constexpr u32 GLX_NORMAL_BYTES = 3;     // per vertex

// ---- encoders ----------------------------------------------------------------------------

// Each of t.x and t.y times 1024, truncated towards zero; the low 16 bits are
// kept (a coordinate beyond +-32 wraps, as the hardware format does).
void glxPackTexcoord(const tzVector2& t, s16 (&out)[2]);

// n normalised (times tzRecipSqrt(n . n)), times 64, each component truncated
// towards zero into a signed byte.  A zero vector has no direction and packs
// as (0, 0, 0).
void glxPackNormal(const tzVector3& n, s8 (&out)[3]);
