// The platform's sprite renderer for particle systems: every quad of one system
// goes out as one display list of packed vertices and one packet in frame
// memory, so drawing particles allocates nothing per particle.
//
// Vertex of the list (14 bytes, host byte order like all vertex data in
// memory): x, y, z as 16-bit values with 8 fraction bits, the colour's four
// bytes, u and v as 16-bit values with 10 fraction bits.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/effects/particlesystem.h"

// ---- constants ---------------------------------------------------------------------

// Bytes of one packed particle vertex, and the strides the packet declares.
constexpr u32 GLX_PARTICLE_VERTEX_BYTES = 14;
// Without a diffuse texture the vertex ends after its colour.
constexpr u32 GLX_PARTICLE_UNTEXTURED_VERTEX_BYTES = 10;
constexpr u8 GLX_PARTICLE_POSITION_STRIDE = 6;
constexpr u8 GLX_PARTICLE_COLOUR_STRIDE = 4;
constexpr u8 GLX_PARTICLE_TEXCOORD_STRIDE = 4;
// Fraction bits of the packed position and texture coordinates.
constexpr u32 GLX_PARTICLE_POSITION_FRACTION_BITS = 8;
constexpr u32 GLX_PARTICLE_TEXCOORD_FRACTION_BITS = 10;
// The packed positions reach [-128, 128) units on each axis.
constexpr f32 GLX_PARTICLE_POSITION_MIN = -128.0f;
constexpr f32 GLX_PARTICLE_POSITION_LIMIT = 128.0f;

// ---- structs -----------------------------------------------------------------------

// One vertex as the list holds it.
struct glxParticleVertex {
  s16 x, y, z;
  u8 r, g, b, a;
  s16 u, v;
} __attribute__((packed));
static_assert(sizeof(glxParticleVertex) == GLX_PARTICLE_VERTEX_BYTES, "a particle vertex is 14 bytes");

// ---- the renderer --------------------------------------------------------------------

// lb_particle_cb, the renderer itself, is declared with the particle systems
// that call it (particlesystem.h).  A particle with a corner outside the
// packed range is left out (it would wrap to the far side of the world);
// without frame memory the system is not drawn this frame.  Without a diffuse
// texture current, vertices carry no texture coordinates (10 bytes, 2 streams).

// Packs one corner; false (nothing written) when the position is outside the
// packed range or not a number.
bool glxPackParticleVertex(const tzVector3& position, const tzColour& colour, const tzVector2& texcoord,
                           glxParticleVertex& out);
