// One-dimensional Bezier curves.
#include <cmath>

#include "engine/global/src/math/scalar.h"
#include "sdk/os/os.h"

f32 tzBezier(const f32* p, int n, f32 t) {
  if (n < 0) {
    OSReport("tzBezier: degree %d refused; returning 0\n", n);
    return 0.0f;
  }
  if (t == 1.0f) return p[n];

  // The powers of t and u walk from u^n to t^n by one division and one
  // product per term, so only the first needs the library's power.
  const f32 u = 1.0f - t;
  f32 power = static_cast<f32>(std::pow(static_cast<f64>(u), static_cast<f64>(n)));
  // C(n, i) built term by term; exact where n! / (i! (n - i)!) fits 32 bits
  // and still right for the larger degrees where the factorials would not.
  u64 binomial = 1;
  f32 result = 0.0f;
  for (int i = 0; i <= n; ++i) {
    result = result + static_cast<f32>(binomial) * power * p[i];
    power = power / u * t;
    binomial = binomial * static_cast<u64>(n - i) / static_cast<u64>(i + 1);
  }
  return result;
}
