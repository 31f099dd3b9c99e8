// The GL matrix stack.
#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/gl/glmatrix.h"

namespace {

// Runs GLMatrixStack on small matrices whose products can be written down by hand. Translations
// sit in m41 to m43, the row-vector layout, and the entries are small whole numbers, so results
// are compared exactly. The tests read the stack's public fields as well as GetTop, which shows
// that a refused call changes neither the depth nor the saved slots.
tzMatrix4 Translation(float x, float y, float z) {
  tzMatrix4 m;
  m.SetIdentity();
  m.m41 = x;
  m.m42 = y;
  m.m43 = z;
  return m;
}

tzMatrix4 Scale(float s) {
  tzMatrix4 m;
  m.SetIdentity();
  m.m11 = m.m22 = m.m33 = s;
  return m;
}

void ExpectMatrix(const tzMatrix4& m, const tzMatrix4& expected) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.e[i], expected.e[i]) << "element " << i;
}

tzMatrix4 Identity() {
  tzMatrix4 m;
  m.SetIdentity();
  return m;
}

TEST(GLMatrixStackTest, StartsAtTheIdentityWithAllSlotsIdentity) {
  GLMatrixStack stack(3);
  EXPECT_EQ(stack.maxStackDepth, 3);
  EXPECT_EQ(stack.stackDepth, 0);
  EXPECT_EQ(stack.bDirtyInverse, 0);
  ExpectMatrix(stack.top, Identity());
  ExpectMatrix(stack.inverse, Identity());
  for (int i = 0; i < 3; ++i) ExpectMatrix(stack.stack[i], Identity());
}

TEST(GLMatrixStackTest, MultAppliesTheNewMatrixFirst) {
  GLMatrixStack stack(2);
  stack.MultMatrix(Translation(1, 0, 0));
  stack.MultMatrix(Scale(2));
  // Scale first, then the translation: the translation is not scaled.
  tzMatrix4 top;
  stack.GetTop(top);
  // The top is Scale(2) times the translation, so m41 stays 1. Multiplied the other way round it
  // would be 2.
  tzMatrix4 expected = Scale(2);
  expected.m41 = 1;
  ExpectMatrix(top, expected);
  EXPECT_EQ(stack.bDirtyInverse, 1);
}

TEST(GLMatrixStackTest, PushAndPopBringBackTheSavedTop) {
  GLMatrixStack stack(2);
  stack.MultMatrix(Translation(1, 2, 3));
  stack.PushMatrix();
  EXPECT_EQ(stack.stackDepth, 1);
  stack.MultMatrix(Scale(4));
  stack.PushMatrix();
  stack.LoadIdentity();
  EXPECT_EQ(stack.bDirtyInverse, 0);
  stack.PopMatrix();
  tzMatrix4 top;
  stack.GetTop(top);
  tzMatrix4 expected = Scale(4);
  expected.m41 = 1;
  expected.m42 = 2;
  expected.m43 = 3;
  ExpectMatrix(top, expected);
  // LoadIdentity cleared the flag because the identity is its own inverse. The restored top is not
  // the identity, so popping has to mark the inverse as out of date again.
  EXPECT_EQ(stack.bDirtyInverse, 1);
  stack.PopMatrix();
  stack.GetTop(top);
  ExpectMatrix(top, Translation(1, 2, 3));
  EXPECT_EQ(stack.stackDepth, 0);
}

TEST(GLMatrixStackTest, PushBeyondTheDepthAndPopOfAnEmptyStackAreRefused) {
  GLMatrixStack stack(1);
  stack.MultMatrix(Translation(5, 0, 0));
  stack.PushMatrix();
  stack.MultMatrix(Translation(1, 0, 0));
  ::testing::internal::CaptureStderr();
  stack.PushMatrix();
  std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("PushMatrix: refused"), std::string::npos) << report;
  EXPECT_EQ(stack.stackDepth, 1);
  // The top has moved on to x = 6, so a push that overwrote the only slot would show here as 6
  // instead of 5.
  ExpectMatrix(stack.stack[0], Translation(5, 0, 0));

  stack.PopMatrix();
  ::testing::internal::CaptureStderr();
  stack.PopMatrix();
  report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("PopMatrix: refused"), std::string::npos) << report;
  EXPECT_EQ(stack.stackDepth, 0);
  // The second pop finds depth 0 and must keep the top that the first one restored.
  ExpectMatrix(stack.top, Translation(5, 0, 0));
}

TEST(GLMatrixStackTest, ADepthOfZeroSavesNothingAndANegativeDepthIsRefused) {
  GLMatrixStack empty(0);
  // There is no slot storage at all, so a push has to be refused before it writes anything.
  EXPECT_EQ(empty.stack, nullptr);
  ::testing::internal::CaptureStderr();
  empty.PushMatrix();
  GLMatrixStack negative(-2);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("a depth of -2 refused"), std::string::npos) << report;
  EXPECT_EQ(negative.maxStackDepth, 0);
  EXPECT_EQ(empty.stackDepth, 0);
}

}  // namespace
