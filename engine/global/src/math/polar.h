// Polar coordinates in the ground plane: a binary angle about z and a radius.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

// ---- structs ---------------------------------------------------------------------

struct tzPolar {
  u16 a;   // binary angle from +x, 0x4000 along +y
  f32 r;   // radius in the x-y plane
};

// ---- conversions -----------------------------------------------------------------

// r = the precise tzSqrt of x^2 + y^2; a = tzATan2f(y, x) as a binary angle (a
// full turn wraps to 0).  The vector form reads x and y and ignores z.
void tzCartesianToPolar(tzPolar& out, const tzVector3& v);
void tzCartesianToPolar(tzPolar& out, f32 x, f32 y);

// x = r cos a, y = r sin a by tzSinCos; the vector's z is left as it is.
void tzPolarToCartesian(tzVector3& out, const tzPolar& polar);
void tzPolarToCartesian(f32& x, f32& y, u16 angle, f32 radius);

// Adds r cos a to x and r sin a to y; z is left as it is.
void tzAddPolarToCartesian(tzVector3& inOut, const tzPolar& polar);
