// Vertex formats of the platform mesh writer.
#include "engine/lunabox/src/glplat/glxmeshformat.h"

#include <cmath>

#include "engine/global/src/math/scalar.h"

namespace {

constexpr f32 kTexcoordScale = static_cast<f32>(1u << GLX_TEXCOORD_FRACTION_BITS);
constexpr f32 kNormalScale = static_cast<f32>(1u << GLX_NORMAL_FRACTION_BITS);
// Beyond this a float has no fraction left and no longer fits the 64-bit step.
constexpr f32 kTruncateLimit = 9.0e18f;

// Truncation towards zero, then the low 16 bits.  Through 64 bits so that a
// large coordinate wraps instead of overflowing the conversion.
s16 Fixed16(f32 scaled) {
  if (!(std::fabs(scaled) < kTruncateLimit)) return 0;
  return static_cast<s16>(static_cast<u16>(static_cast<u64>(static_cast<s64>(scaled))));
}

}  // namespace

void glxPackTexcoord(const tzVector2& t, s16 (&out)[2]) {
  out[0] = Fixed16(t.x * kTexcoordScale);
  out[1] = Fixed16(t.y * kTexcoordScale);
}

void glxPackNormal(const tzVector3& n, s8 (&out)[3]) {
  const f32 lengthSquared = n.x * n.x + n.y * n.y + n.z * n.z;
  if (!(lengthSquared > 0.0f) || !std::isfinite(lengthSquared)) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  const f32 k = tzRecipSqrt(lengthSquared) * kNormalScale;
  // Unit components times 64 lie within +-64 (a hair above with the estimate's
  // rounding), so the byte conversion cannot overflow.
  for (int i = 0; i < 3; ++i) out[i] = static_cast<s8>(static_cast<s32>(n.e[i] * k));
}
