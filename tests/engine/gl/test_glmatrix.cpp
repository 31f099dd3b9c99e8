// GL matrix handles: the identity, frame matrices and refused handles.
#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/gl/glmatrix.h"
#include "tests/support/gl_test_memory.h"

namespace {

// Checks that matrix handles lead to the right block and that reads and writes through them arrive
// there. The suite setup runs the base class's setup and then gl_MatrixStartup, once for all the
// tests. Frame handles come from glAllocMatrix and are resolved with gl_GetMatrixBlock, while
// glSetMatrix and glGetMatrix carry values through the same handles.
class GLMatrixHandleTest : public GLMemoryTest {
protected:
  static void SetUpTestSuite() {
    GLMemoryTest::SetUpTestSuite();
    gl_MatrixStartup();
  }
};

// The elements run from -3.0 to 4.5 in steps of 0.5. They are distinct and exact in a float, so an
// exact comparison finds a misplaced element.
tzMatrix4 Sample() {
  tzMatrix4 m;
  for (int i = 0; i < 16; ++i) m.e[i] = static_cast<float>(i) * 0.5f - 3.0f;
  return m;
}

TEST_F(GLMatrixHandleTest, TheIdentityLivesInResourceMemory) {
  GLMatrix* block = gl_GetMatrixBlock(glGetIdentityMatrix());
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(InResource(block));
  tzMatrix4 m;
  glGetMatrix(glGetIdentityMatrix(), m);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.e2[r][c], r == c ? 1.0f : 0.0f) << r << "," << c;
  }
}

TEST_F(GLMatrixHandleTest, FrameMatricesHaveTheirOwnHandlesAndKeepTheirContents) {
  const u32 a = glAllocMatrix();
  const u32 b = glAllocMatrix();
  for (u32 h : {a, b}) {
    EXPECT_NE(h, GL_MATRIX_INVALID);
    EXPECT_NE(h, glGetIdentityMatrix());
    EXPECT_NE(h, 0u);
  }
  EXPECT_NE(a, b);
  GLMatrix* blockA = gl_GetMatrixBlock(a);
  ASSERT_NE(blockA, nullptr);
  EXPECT_TRUE(InFrameHeaders(blockA));
  EXPECT_NE(gl_GetMatrixBlock(b), blockA);

  const tzMatrix4 sample = Sample();
  glSetMatrix(a, sample);
  tzMatrix4 out;
  glGetMatrix(a, out);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out.e[i], sample.e[i]) << "element " << i;
  // Reads the block directly: element 5 is 5 * 0.5 - 3 = -0.5, so glSetMatrix wrote to the block
  // the handle resolves to.
  EXPECT_EQ(blockA->matrix.e[5], sample.e[5]);
}

TEST_F(GLMatrixHandleTest, HandlesThatNameNoMatrixAreRefused) {
  const u32 latest = glAllocMatrix();
  // Seven past the newest handle, so it names a matrix that was never allocated.
  const u32 notYetGiven = latest + 7;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(gl_GetMatrixBlock(GL_MATRIX_INVALID), nullptr);
  EXPECT_EQ(gl_GetMatrixBlock(0u), nullptr);
  EXPECT_EQ(gl_GetMatrixBlock(notYetGiven), nullptr);
  // Filled beforehand so that the refused read below can be seen to leave its output alone: e[3]
  // must still be -1.5.
  tzMatrix4 out = Sample();
  glGetMatrix(GL_MATRIX_INVALID, out);
  glSetMatrix(notYetGiven, out);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("the invalid matrix handle names no matrix"), std::string::npos) << report;
  EXPECT_NE(report.find("it names no current frame matrix"), std::string::npos) << report;
  EXPECT_NE(report.find("glGetMatrix: nothing read"), std::string::npos) << report;
  EXPECT_EQ(out.e[3], Sample().e[3]);
}

}  // namespace
