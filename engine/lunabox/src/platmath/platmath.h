// The platform side of the engine's maths: the processor's reciprocal-square-
// root estimate.  The square roots, the matrix primitives (identity, scale,
// transpose, product, inverse) and the quaternion primitives (scale, dot,
// slerp) that the console took from its paired-single library are defined in
// this folder too, behind the portable headers of engine/global/src/math.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

// The estimate keeps this many fraction bits of the exact reciprocal square
// root, as the console's estimate instruction did (a relative error below
// 1/4096); the Newton steps of tzSqrt and tzRecipSqrt fix the rest.
constexpr int TZ_RSQRT_ESTIMATE_FRACTION_BITS = 12;

// ---- estimate --------------------------------------------------------------------

// The reciprocal-square-root estimate of x > 0 (finite): 1/sqrt(x) rounded
// correctly and then cut to TZ_RSQRT_ESTIMATE_FRACTION_BITS fraction bits, so
// every host gives the same bits.  Only for positive finite x.
f32 tzRecipSqrtEstimate(f32 x);
