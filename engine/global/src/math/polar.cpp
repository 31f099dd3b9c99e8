// Polar coordinates.
#include "engine/global/src/math/polar.h"

#include "engine/global/src/math/scalar.h"

// Converts between x-y positions and pairs of radius and binary angle; the vector forms hand over
// to the scalar ones, and tzAddPolarToCartesian offsets a position in place.
void tzCartesianToPolar(tzPolar& out, const tzVector3& v) { tzCartesianToPolar(out, v.x, v.y); }

void tzCartesianToPolar(tzPolar& out, f32 x, f32 y) {
  out.r = tzSqrt(x * x + y * y, /*precise=*/true);
  // At the origin tzATan2f takes its vertical branch, so the angle is about three quarters of a
  // turn.
  out.a = tzRadiansToAngle(tzATan2f(y, x));
}

void tzPolarToCartesian(tzVector3& out, const tzPolar& polar) { tzPolarToCartesian(out.x, out.y, polar.a, polar.r); }

void tzPolarToCartesian(f32& x, f32& y, u16 angle, f32 radius) {
  f32 s, c;
  tzSinCos(&s, &c, angle);
  x = radius * c;
  y = radius * s;
}

void tzAddPolarToCartesian(tzVector3& inOut, const tzPolar& polar) {
  f32 s, c;
  tzSinCos(&s, &c, polar.a);
  inOut.x = inOut.x + polar.r * c;
  inOut.y = inOut.y + polar.r * s;
}
