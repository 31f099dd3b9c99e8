// Quadratic roots and the moving-sphere sweep.
#include "engine/global/src/math/solvers.h"

#include <cmath>

#include "engine/global/src/math/scalar.h"

namespace {

f32 Dot(const tzVector3& a, const tzVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

tzVector3 Sub(const tzVector3& a, const tzVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

}  // namespace

void SolveQuadratic(f32 a, f32 b, f32 c, int& count, f32& root1, f32& root2) {
  if (a == 0.0f) {
    if (b == 0.0f) {
      count = 0;
      return;
    }
    root1 = -c / b;
    count = 1;
    return;
  }

  const f32 d = b * b - 4.0f * a * c;
  if (d < 0.0f) {
    count = 0;
    return;
  }

  // q keeps b and the root's sign apart, so neither root loses its digits to
  // cancellation.
  const f32 r = tzSqrt(d, /*precise=*/true);
  const f32 q = (b > 0.0f) ? -0.5f * (b + r) : -0.5f * (b - r);
  root1 = q / a;
  // q is 0 only for b = 0 with a zero discriminant, a double root at 0, where
  // c / q would be 0 / 0.
  root2 = (q == 0.0f) ? root1 : c / q;
  count = 2;
}

f32 SweepSpheres(f32 radiusA, const tzVector3& a0, const tzVector3& a1, f32 radiusB, const tzVector3& b0,
                 const tzVector3& b1) {
  const tzVector3 d = Sub(Sub(a1, a0), Sub(b1, b0));
  const tzVector3 p = Sub(a0, b0);

  const f32 a = Dot(d, d);
  if (std::fabs(a) <= TZ_SWEEP_MIN_MOTION) return CANT_COLLIDE;

  const f32 b = Dot(p, d);
  const f32 reach = (radiusA + radiusB) * (radiusA + radiusB);
  const f32 c = Dot(p, p);

  // The squared closest approach of the line of relative motion.
  if (c - b * b / a > reach) return CANT_COLLIDE;
  if (c <= reach) return 0.0f;

  const f32 disc = b * b - a * (c - reach);
  if (disc < 0.0f) return CANT_COLLIDE;
  return (-b - tzSqrt(disc, /*precise=*/true)) / a;
}
