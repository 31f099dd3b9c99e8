// The two solvers of prediction and collision: real roots of a quadratic and
// the first contact of two spheres moving in straight lines.
#pragma once

#include <cfloat>

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

// ---- constants -------------------------------------------------------------------

// SweepSpheres' answer for no contact: the largest finite float (bits
// 0x7F7FFFFF).  Every unit that includes this header has its own copy.
static const f32 CANT_COLLIDE = FLT_MAX;

// Relative moves with a squared length at most this count as standing still.
constexpr f32 TZ_SWEEP_MIN_MOTION = 1e-05f;

// ---- solvers ---------------------------------------------------------------------

// The real roots of a t^2 + b t + c = 0: count 0, 1 (root1) or 2 (root1 and
// root2, unordered; a double root twice).  Roots beyond count are not written.
void SolveQuadratic(f32 a, f32 b, f32 c, int& count, f32& root1, f32& root2);

// The fraction of a simultaneous straight move (a0 to a1, b0 to b1) at which
// spheres of radii radiusA and radiusB first touch: 0 when they touch at the
// start, CANT_COLLIDE when they never do or do not move relative to each
// other.  Not clamped: above 1 is after the move, below 0 before it.
f32 SweepSpheres(f32 radiusA, const tzVector3& a0, const tzVector3& a1, f32 radiusB, const tzVector3& b0,
                 const tzVector3& b1);
