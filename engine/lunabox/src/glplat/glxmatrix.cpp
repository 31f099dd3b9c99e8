// Platform matrices: builders, layout copies, handles and point projection.
#include "engine/lunabox/src/glplat/glxmatrix.h"

#include <cmath>
#include <cstring>

#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/math/scalar.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "sdk/os/os.h"
#include "sdk/zk/zk.h"

namespace {

// Builds view and projection matrices, copies them into the graphics interface's layouts, stores
// and fetches them by handle, and carries points through them. The camera looks along negative z:
// the look-at builder points its z axis from target to eye, and the point projection divides by
// minus the view-space z to match. Projections are written straight in the interface's layout,
// while view matrices keep the engine's row-vector layout until they are copied out.
float Dot(const tzVector3& a, const tzVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

tzVector3 Cross(const tzVector3& a, const tzVector3& b) {
  return {{{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}}};
}

tzVector3 Normalise(const tzVector3& v) {
  // The vector must have a length, as its squared length goes straight into the reciprocal root.
  const float k = tzRecipSqrt(Dot(v, v));
  return {{{v.x * k, v.y * k, v.z * k}}};
}

}  // namespace

// ---- layouts ---------------------------------------------------------------------------

void glxCopyMatrix(float (&out)[3][4], const tzMatrix4& m) {
  for (int r = 0; r < 3; ++r) {
    // The translation in e2[3] lands in out[r][3]. The engine matrix's fourth column is dropped,
    // so only matrices whose fourth column is 0, 0, 0, 1 survive the copy intact.
    for (int c = 0; c < 4; ++c) out[r][c] = m.e2[c][r];
  }
}

void glxCopyMatrix(float (&out)[4][4], const tzMatrix4& m) { std::memcpy(out, m.e, sizeof(out)); }

// ---- handles ---------------------------------------------------------------------------

void glplatSetMatrix(u32 handle, const tzMatrix4& m) {
  GLMatrix* block = gl_GetMatrixBlock(handle);
  if (block == nullptr) {
    OSReport("glplatSetMatrix: nothing stored\n");
    return;
  }
  block->Set(m);
}

void glplatGetMatrix(u32 handle, tzMatrix4& m) {
  const GLMatrix* block = gl_GetMatrixBlock(handle);
  if (block == nullptr) {
    OSReport("glplatGetMatrix: nothing read\n");
    // m keeps its old contents here, so the caller needs a usable value in it beforehand.
    return;
  }
  block->Get(m);
}

// ---- builders --------------------------------------------------------------------------

void glplatMatrixLookAt(tzMatrix4& m, const tzVector3& eye, const tzVector3& target, const tzVector3& up) {
  const tzVector3 back = {{{eye.x - target.x, eye.y - target.y, eye.z - target.z}}};
  const tzVector3 z = Normalise(back);
  // Needs eye apart from target and up not parallel to the line between them; otherwise a cross
  // product or difference of zero length is normalised.
  const tzVector3 x = Normalise(Cross(up, z));
  // z and x are perpendicular unit vectors, so y already has length 1.
  const tzVector3 y = Cross(z, x);
  m.m11 = x.x; m.m12 = y.x; m.m13 = z.x; m.m14 = 0.0f;
  m.m21 = x.y; m.m22 = y.y; m.m23 = z.y; m.m24 = 0.0f;
  m.m31 = x.z; m.m32 = y.z; m.m33 = z.z; m.m34 = 0.0f;
  // Moves the eye to the origin. With eye (0, 0, 10), target at the origin and up along y, m43 is
  // -10.
  m.m41 = -Dot(x, eye); m.m42 = -Dot(y, eye); m.m43 = -Dot(z, eye); m.m44 = 1.0f;
}

void glplatMatrixPerspective(tzMatrix4& m, float fovX, float aspect, float nearZ, float farZ) {
  // Turns the horizontal angle in radians into the vertical one. For 90 degrees across and aspect
  // 4/3, tan 45 / (4/3) = 0.75, giving about 73.7 degrees.
  const float fovY = 2.0f * std::atan(std::tan(fovX / 2.0f) / aspect);
  ZKMtxPerspective(m.e2, fovY * TZ_RADIANS_TO_DEGREES, aspect, nearZ, farZ);
}

void glplatMatrixOrthographicCentered(tzMatrix4& m, float width, float height, float nearZ, float farZ) {
  ZKMtxOrtho(m.e2, height / 2.0f, -height / 2.0f, -width / 2.0f, width / 2.0f, nearZ, farZ);
}

void glplatMatrixOrthographic(tzMatrix4& m, float width, float height) {
  // Unlike the centred form, the origin is a corner and the two height bounds run the other way,
  // from 0 to height.
  ZKMtxOrtho(m.e2, 0.0f, height, 0.0f, width, 0.0f, GLX_ORTHO_SCREEN_FAR);
}

// ---- projection ------------------------------------------------------------------------

void glxProjectPoint(const tzMatrix4& view, const tzMatrix4& projection, const tzVector3& p, tzVector3& out) {
  // The view-space point is kept apart because its z is still needed after out is written. This
  // also lets out be the same object as p.
  tzVector3 v;
  tzMultPosVectorMatrix(v, p, view);
  tzMultPosVectorMatrix(out, v, projection);
  // Positive for a point in front of the camera, where v.z is negative. A point in the eye's own
  // plane has v.z zero and no finite projection.
  const float k = 1.0f / -v.z;
  out.x = out.x * k;
  out.y = -out.y * k;
  out.z = out.z * k;
}

void glplatViewProjectPoint(eGLView view, const tzVector3& p, tzVector3& out) {
  tzMatrix4 viewMatrix;
  tzMatrix4 projection;
  glViewGetViewMatrix(view, viewMatrix);
  glViewGetProjectionMatrix(view, projection);
  glxProjectPoint(viewMatrix, projection, p, out);
}
