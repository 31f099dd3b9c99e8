// Points projected through a view: the view's cached matrices, screen y downwards.
#include <gtest/gtest.h>

#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glview.h"
#include "tests/support/gl_test_drawn.h"

namespace {

class ViewProjectTest : public gldrawntest::DrawnTest {
protected:
  void TearDown() override {
    glViewSetViewMatrix(GLV_Characters, glGetIdentityMatrix());
    glViewSetProjectionMatrix(GLV_Characters, glGetIdentityMatrix());
    DrawnTest::TearDown();
  }
};

TEST_F(ViewProjectTest, IdentityViewDividesByDistanceAndFlipsY) {
  tzVector3 p;
  p.Set(3, 4, -10);
  tzVector3 out;
  glViewProjectPoint(GLV_Characters, p, out);
  EXPECT_FLOAT_EQ(out.x, 0.3f);
  EXPECT_FLOAT_EQ(out.y, -0.4f);
  EXPECT_FLOAT_EQ(out.z, -1.0f);
}

TEST_F(ViewProjectTest, ProjectionUsesTheMatricesAsTheyWereWhenSet) {
  tzMatrix4 m;
  m.SetIdentity();
  m.m43 = -5;  // the camera 5 units back
  const u32 handle = glAllocMatrix();
  glSetMatrix(handle, m);
  glViewSetViewMatrix(GLV_Characters, handle);
  // Changing the handle afterwards does not move the view.
  m.m43 = -100;
  glSetMatrix(handle, m);

  tzVector3 p;
  p.Set(2, 1, -5);
  tzVector3 out;
  glViewProjectPoint(GLV_Characters, p, out);
  EXPECT_FLOAT_EQ(out.x, 0.2f);
  EXPECT_FLOAT_EQ(out.y, -0.1f);
}

}  // namespace
