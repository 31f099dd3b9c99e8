// The matrix primitives the console took from its paired-single library:
// identity, scale, transpose, product and the general inverse.  Written as
// plain loops (the product four lanes at a time); only their results are
// fixed.
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/global/src/math/matrix.h"
#include "sdk/os/os.h"

namespace {
constexpr int kOrder = 4;
}  // namespace

void tzMatrix3::SetIdentity() {
  m11 = 1.0f; m12 = 0.0f; m13 = 0.0f;
  m21 = 0.0f; m22 = 1.0f; m23 = 0.0f;
  m31 = 0.0f; m32 = 0.0f; m33 = 1.0f;
}

void tzMatrix4::SetIdentity() {
  // Four row stores: every pose builds one per node and step.
  static constexpr f32 kIdentity[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                        0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  std::memcpy(e, kIdentity, sizeof e);
}

void tzMakeScaleMatrix(tzMatrix4& out, f32 sx, f32 sy, f32 sz) {
  out.SetIdentity();
  out.m11 = sx;
  out.m22 = sy;
  out.m33 = sz;
}

void tzMultMatrices(tzMatrix4& out, const tzMatrix4& a, const tzMatrix4& b) {
  // Row r of the product is a[r][0] b[0] + a[r][1] b[1] + a[r][2] b[2] +
  // a[r][3] b[3], each element summed in that order: four lanes at a time,
  // every lane rounding as the element alone would.  Every pose multiplies one
  // per node and step.  The rows are all formed before any is stored, so out
  // may be a or b.
  typedef f32 Row __attribute__((vector_size(16), aligned(4)));
  const Row* bRows = reinterpret_cast<const Row*>(b.e);
  const Row b0 = bRows[0], b1 = bRows[1], b2 = bRows[2], b3 = bRows[3];
  const auto productRow = [&](const f32* ar) { return ar[0] * b0 + ar[1] * b1 + ar[2] * b2 + ar[3] * b3; };
  const Row r0 = productRow(a.e2[0]), r1 = productRow(a.e2[1]), r2 = productRow(a.e2[2]), r3 = productRow(a.e2[3]);
  Row* outRows = reinterpret_cast<Row*>(out.e);
  outRows[0] = r0;
  outRows[1] = r1;
  outRows[2] = r2;
  outRows[3] = r3;
}

void tzTransposeMatrix(tzMatrix4& out, const tzMatrix4& m) {
  tzMatrix4 transposed;
  for (int r = 0; r < kOrder; ++r) {
    for (int c = 0; c < kOrder; ++c) transposed.e2[c][r] = m.e2[r][c];
  }
  out = transposed;
}

bool tzInvertMatrix(tzMatrix4& out, const tzMatrix4& m) {
  // Gauss-Jordan on [m | I]: a works its way to the identity while inv
  // collects the inverse.
  tzMatrix4 a = m;
  tzMatrix4 inv;
  inv.SetIdentity();

  for (int col = 0; col < kOrder; ++col) {
    // Partial pivoting: the largest magnitude in the column at or below the
    // diagonal, the first of equals.
    int pivot = col;
    f32 best = std::fabs(a.e2[col][col]);
    for (int r = col + 1; r < kOrder; ++r) {
      const f32 mag = std::fabs(a.e2[r][col]);
      if (mag > best) {
        best = mag;
        pivot = r;
      }
    }
    if (best == 0.0f) {
      OSReport("tzInvertMatrix: singular matrix refused (zero pivot in column %d); result is the identity\n",
               col + 1);
      out.SetIdentity();
      return false;
    }
    if (pivot != col) {
      for (int c = 0; c < kOrder; ++c) {
        std::swap(a.e2[col][c], a.e2[pivot][c]);
        std::swap(inv.e2[col][c], inv.e2[pivot][c]);
      }
    }

    const f32 scale = 1.0f / a.e2[col][col];
    for (int c = 0; c < kOrder; ++c) {
      a.e2[col][c] *= scale;
      inv.e2[col][c] *= scale;
    }

    for (int r = 0; r < kOrder; ++r) {
      if (r == col) continue;
      const f32 factor = a.e2[r][col];
      if (factor == 0.0f) continue;
      for (int c = 0; c < kOrder; ++c) {
        a.e2[r][c] -= factor * a.e2[col][c];
        inv.e2[r][c] -= factor * inv.e2[col][c];
      }
    }
  }
  out = inv;
  return true;
}
