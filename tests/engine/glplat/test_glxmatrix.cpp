// Platform matrices: view and projection builders, layout copies, matrix
// handles and point projection.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/math/scalar.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxmatrix.h"
#include "tests/support/glplat_fixture.h"

namespace {

// The matrix functions are given small inputs whose results can be worked out by hand, and single
// elements or transformed points are compared. Two layouts meet here: view matrices keep their
// translation in the fourth row, while projections keep their offsets in the fourth column. That
// is why the copy to a 3x4 array transposes and the copy to a 4x4 array does not. The handle tests
// need the matrix pool started before they allocate.
constexpr float kMatrixTolerance = 1e-5f;

// All sixteen values differ, so a swapped or transposed element cannot go unnoticed.
tzMatrix4 Numbered() {
  tzMatrix4 m;
  for (int i = 0; i < 16; ++i) m.e[i] = static_cast<float>(i + 1);
  return m;
}

// ---- builders ----------------------------------------------------------------------------

TEST(GlxMatrix, LookAtFromPositiveZIsTheIdentityRotationMovedBack) {
  // From here the camera's axes match the world's, so only the distance of 5 remains, as a
  // negative z translation.
  tzMatrix4 m;
  glplatMatrixLookAt(m, tzVector3{{{0, 0, 5}}}, tzVector3{{{0, 0, 0}}}, tzVector3{{{0, 1, 0}}});
  tzMatrix4 expected;
  expected.SetIdentity();
  expected.m43 = -5.0f;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.e[i], expected.e[i], kMatrixTolerance) << i;
}

TEST(GlxMatrix, LookAtPutsTheTargetOnTheNegativeZAxisAtItsDistance) {
  const tzVector3 eye = {{{3, 4, -2}}};
  const tzVector3 target = {{{-1, 1, 6}}};
  tzMatrix4 m;
  glplatMatrixLookAt(m, eye, target, tzVector3{{{0, 1, 0}}});
  tzVector3 v;
  tzMultPosVectorMatrix(v, target, m);
  // The target minus the eye is (-4, -3, 8), which gives the root of 89, about 9.43.
  const float distance = std::sqrt(16.0f + 9.0f + 64.0f);
  EXPECT_NEAR(v.x, 0.0f, 1e-4f);
  EXPECT_NEAR(v.y, 0.0f, 1e-4f);
  EXPECT_NEAR(v.z, -distance, 1e-4f);
  tzMultPosVectorMatrix(v, eye, m);
  EXPECT_NEAR(v.x, 0.0f, 1e-4f);
  EXPECT_NEAR(v.z, 0.0f, 1e-4f);
  // Up stays up: a point above the target is above the axis.
  tzMultPosVectorMatrix(v, tzVector3{{{target.x, target.y + 1, target.z}}}, m);
  // The camera looks slightly down, so the one unit of height shrinks to about 0.95 in view space.
  EXPECT_GT(v.y, 0.5f);
}

TEST(GlxMatrix, PerspectiveTakesTheHorizontalFieldOfView) {
  struct Case {
    // The vertical tangent is the horizontal one divided by the aspect. For the last case, tan(30
    // degrees) = 0.57735 over 1.42857 is 0.40415, whose cotangent is 2.47436.
    float fovX, aspect, cotY;   // cot of half the vertical field of view
  };
  // aspect 1: vertical = horizontal = 90 degrees; aspect 2 at 90 degrees
  // horizontal: tan(fovY / 2) = 1 / 2.
  const Case cases[] = {{TZ_PI / 2, 1.0f, 1.0f}, {TZ_PI / 2, 2.0f, 2.0f}, {TZ_PI / 3, 640.0f / 448.0f, 2.4743582f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    tzMatrix4 m;
    glplatMatrixPerspective(m, c.fovX, c.aspect, 1.0f, 100.0f);
    EXPECT_NEAR(m.e2[1][1], c.cotY, 1e-4f);
    // Dividing by the aspect gives back the cotangent of half the horizontal angle: 2 / 2 = 1 for
    // the second case.
    EXPECT_NEAR(m.e2[0][0], c.cotY / c.aspect, 1e-4f);
    // The -1 puts the negated view z into w, so the later divide is by the distance in front of
    // the camera.
    EXPECT_EQ(m.e2[3][2], -1.0f);   // how the platform tells a perspective
    EXPECT_EQ(m.e2[3][3], 0.0f);
  }
}

TEST(GlxMatrix, OrthographicProjectionsAreMarkedByZeroAtRowFourColumnThree) {
  tzMatrix4 centred;
  glplatMatrixOrthographicCentered(centred, 200.0f, 100.0f, 1.0f, 11.0f);
  EXPECT_EQ(centred.e2[3][2], 0.0f);
  EXPECT_FLOAT_EQ(centred.e2[0][0], 2.0f / 200.0f);
  EXPECT_FLOAT_EQ(centred.e2[1][1], 2.0f / 100.0f);
  EXPECT_FLOAT_EQ(centred.e2[0][3], 0.0f);
  EXPECT_FLOAT_EQ(centred.e2[1][3], 0.0f);

  // Screen space: (0, 0) top left, y downwards.
  tzMatrix4 screen;
  glplatMatrixOrthographic(screen, 640.0f, 448.0f);
  EXPECT_EQ(screen.e2[3][2], 0.0f);
  // Each sum is scale times coordinate plus offset, worked by hand for a screen edge: x = 0 must
  // land on -1 and x = 640 on 1. The y signs are reversed because y runs downwards.
  EXPECT_FLOAT_EQ(screen.e2[0][0] * 0.0f + screen.e2[0][3], -1.0f);
  EXPECT_FLOAT_EQ(screen.e2[0][0] * 640.0f + screen.e2[0][3], 1.0f);
  EXPECT_FLOAT_EQ(screen.e2[1][1] * 0.0f + screen.e2[1][3], 1.0f);     // top
  EXPECT_FLOAT_EQ(screen.e2[1][1] * 448.0f + screen.e2[1][3], -1.0f);  // bottom
  EXPECT_FLOAT_EQ(screen.e2[2][2], -1.0f / GLX_ORTHO_SCREEN_FAR);
}

// ---- layouts ----------------------------------------------------------------------------------

TEST(GlxMatrix, PositionMatrixIsTheTransposeWithTranslationInTheLastColumn) {
  const tzMatrix4 m = Numbered();
  float out[3][4];
  // The shape of the output array selects the overload. The 3x4 one drops the source's fourth
  // column, so with these numbers the translation 13, 14, 15 ends up in the last column.
  glxCopyMatrix(out, m);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(out[r][c], m.e2[c][r]) << r << "," << c;
  }
  EXPECT_EQ(out[0][3], m.m41);
  EXPECT_EQ(out[2][3], m.m43);

  float projection[4][4];
  glxCopyMatrix(projection, m);
  // The 4x4 overload keeps the element order, so projection[1][0] is e[4], which is 5.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(projection[i / 4][i % 4], m.e[i]);
}

// ---- projection ------------------------------------------------------------------------------

TEST(GlxMatrix, ProjectedPointIsDividedByDepthWithYNegated) {
  tzMatrix4 identity;
  identity.SetIdentity();
  tzVector3 out;
  // The identity projection would leave w at 1, so an x of 3 / 10 = 0.3 shows that the divide uses
  // the view depth and not w.
  glxProjectPoint(identity, identity, tzVector3{{{3, 4, -10}}}, out);
  EXPECT_FLOAT_EQ(out.x, 0.3f);
  EXPECT_FLOAT_EQ(out.y, -0.4f);
  EXPECT_FLOAT_EQ(out.z, -1.0f);
}

TEST(GlxMatrix, ProjectedPointThroughARealCameraLiesInsideTheScreenSquare) {
  tzMatrix4 view;
  glplatMatrixLookAt(view, tzVector3{{{0, 2, 10}}}, tzVector3{{{0, 0, 0}}}, tzVector3{{{0, 1, 0}}});
  tzMatrix4 projection;
  glplatMatrixPerspective(projection, TZ_PI / 2, 1.0f, 1.0f, 100.0f);
  tzVector3 centre;
  glxProjectPoint(view, projection, tzVector3{{{0, 0, 0}}}, centre);
  EXPECT_NEAR(centre.x, 0.0f, kMatrixTolerance);
  EXPECT_NEAR(centre.y, 0.0f, kMatrixTolerance);
  // A point to the right and above the target: right on screen and, y being
  // downwards, above the centre.
  tzVector3 corner;
  // The point is about 10 units deep, so with a 90 degree view it lands near (0.2, -0.1).
  glxProjectPoint(view, projection, tzVector3{{{2, 1, 0}}}, corner);
  EXPECT_GT(corner.x, 0.0f);
  EXPECT_LT(corner.y, 0.0f);
  EXPECT_LT(std::fabs(corner.x), 1.0f);
  EXPECT_LT(std::fabs(corner.y), 1.0f);
}

// ---- handles ---------------------------------------------------------------------------------

using GlxMatrixHandles = glplattest::SmallMemoryTest;

TEST_F(GlxMatrixHandles, SetAndGetCopyTheSixtyFourBytesUnchanged) {
  gl_MatrixStartup();
  const u32 handle = glAllocMatrix();
  ASSERT_NE(handle, GL_MATRIX_INVALID);
  const tzMatrix4 m = Numbered();
  glplatSetMatrix(handle, m);
  tzMatrix4 back;
  glplatGetMatrix(handle, back);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(back.e[i], m.e[i]);
  // Reading the stored block directly rules out a transpose in the set that the get would merely
  // undo.
  EXPECT_EQ(gl_GetMatrixBlock(handle)->matrix.e[5], 6.0f);

  // The identity handle reads the identity; an invalid one is refused and
  // leaves the output alone.
  glplatGetMatrix(glGetIdentityMatrix(), back);
  EXPECT_EQ(back.m11, 1.0f);
  EXPECT_EQ(back.m12, 0.0f);
  // Refilled with the numbered pattern, so that any write by the refused call would show in the
  // first or last element.
  tzMatrix4 untouched = Numbered();
  glplatGetMatrix(GL_MATRIX_INVALID, untouched);
  EXPECT_EQ(untouched.e[0], 1.0f);
  EXPECT_EQ(untouched.e[15], 16.0f);
}

}  // namespace
