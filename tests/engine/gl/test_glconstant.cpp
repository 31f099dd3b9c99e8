// GL shader constants: lookup through the levels, in-place updates, releases.
#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/gl/glconstant.h"

namespace {

// Left-out components are zero, so V(10) is (10, 0, 0, 0) and V(0) is the zero vector.
tzVector4 V(float x, float y = 0.0f, float z = 0.0f, float w = 0.0f) { return tzVector4{{{x, y, z, w}}}; }

void ExpectVector(const tzVector4& v, const tzVector4& expected) {
  EXPECT_EQ(v.x, expected.x);
  EXPECT_EQ(v.y, expected.y);
  EXPECT_EQ(v.z, expected.z);
  EXPECT_EQ(v.w, expected.w);
}

// Constants and the current level are global and outlast a test, so gl_ConstantStartup runs before
// each one. Every test therefore begins at level 0 with no names set.
class GLConstantTest : public ::testing::Test {
protected:
  void SetUp() override { gl_ConstantStartup(); }
};

TEST_F(GLConstantTest, UnknownNamesReadZeroAndLeaveTheOutputAlone) {
  ExpectVector(glConstantGet("dof/range"), V(0));
  // The output starts as sevens because a lookup that wrote zeros on failure would go unnoticed in
  // a zeroed vector.
  tzVector4 out = V(7, 7, 7, 7);
  EXPECT_FALSE(glConstantGet("dof/range", out));
  ExpectVector(out, V(7, 7, 7, 7));
}

TEST_F(GLConstantTest, SetThenGet) {
  glConstantSet("target/pshadow_num", V(10));
  tzVector4 out = V(0);
  EXPECT_TRUE(glConstantGet("target/pshadow_num", out));
  ExpectVector(out, V(10));
  glConstantSet("target/pshadow_num", V(1, 2, 3, 4));
  ExpectVector(glConstantGet("target/pshadow_num"), V(1, 2, 3, 4));
}

TEST_F(GLConstantTest, AnOlderNameIsUpdatedInPlaceAndSurvivesTheRelease) {
  glConstantSet("A", V(1));
  gl_ConstantMarkerAdvance();
  // "A" already exists at level 0, so this set changes it there although the current level is 1.
  // "B" is new and goes to level 1, which is why the backup to 0 drops "B" but keeps "A" with its
  // new value 2.
  glConstantSet("A", V(2));
  glConstantSet("B", V(3));
  ExpectVector(glConstantGet("B"), V(3));
  gl_ConstantMarkerBackup(0);
  ExpectVector(glConstantGet("A"), V(2));
  tzVector4 out = V(-1);
  EXPECT_FALSE(glConstantGet("B", out));
}

TEST_F(GLConstantTest, BackupForgetsEveryLevelAboveItsTargetOnly) {
  glConstantSet("level0", V(0));
  gl_ConstantMarkerAdvance();
  glConstantSet("level1", V(1));
  gl_ConstantMarkerAdvance();
  glConstantSet("level2", V(2));
  gl_ConstantMarkerAdvance();
  glConstantSet("level3", V(3));
  // The target level itself is kept: going from 3 back to 1 forgets levels 2 and 3 in one call and
  // leaves 0 and 1.
  gl_ConstantMarkerBackup(1);
  tzVector4 out;
  EXPECT_TRUE(glConstantGet("level0", out));
  EXPECT_TRUE(glConstantGet("level1", out));
  EXPECT_FALSE(glConstantGet("level2", out));
  EXPECT_FALSE(glConstantGet("level3", out));
  // New names now go to level 1 and a release to 0 forgets them.
  glConstantSet("again", V(5));
  gl_ConstantMarkerBackup(0);
  EXPECT_FALSE(glConstantGet("again", out));
  EXPECT_FALSE(glConstantGet("level1", out));
  EXPECT_TRUE(glConstantGet("level0", out));
}

TEST_F(GLConstantTest, LevelsBeyondTheBoundsAreRefused) {
  // Start-up leaves the level at 0, so one advance fewer than the number of levels reaches the
  // highest one, the 15 named in the report below.
  for (int i = 0; i < GL_CONSTANT_LEVELS - 1; ++i) gl_ConstantMarkerAdvance();
  glConstantSet("top", V(15));
  ::testing::internal::CaptureStderr();
  gl_ConstantMarkerAdvance();
  // A backup may not go above the current level either: 16 is refused from 15, as is -1. None of
  // the three refused calls may move the level.
  gl_ConstantMarkerBackup(GL_CONSTANT_LEVELS);
  gl_ConstantMarkerBackup(-1);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("gl_ConstantMarkerAdvance: refused"), std::string::npos) << report;
  EXPECT_NE(report.find("level 16 refused: the current level is 15"), std::string::npos) << report;
  EXPECT_NE(report.find("level -1 refused"), std::string::npos) << report;
  // Still at the top level: a backup one level down forgets what was set there.
  gl_ConstantMarkerBackup(GL_CONSTANT_LEVELS - 2);
  tzVector4 out;
  EXPECT_FALSE(glConstantGet("top", out));
}

TEST_F(GLConstantTest, NullNamesAreRefused) {
  ::testing::internal::CaptureStderr();
  glConstantSet(nullptr, V(1));
  tzVector4 out = V(4);
  EXPECT_FALSE(glConstantGet(nullptr, out));
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("glConstantSet: a constant without a name refused"), std::string::npos) << report;
  ExpectVector(out, V(4));
}

TEST_F(GLConstantTest, StartupForgetsEverything) {
  glConstantSet("kept?", V(1));
  // Leaving level 0 first shows that start-up resets the level as well as the names. If the level
  // stayed at 1, "new" would be stored there and the backup to 0 would drop it.
  gl_ConstantMarkerAdvance();
  gl_ConstantStartup();
  tzVector4 out;
  EXPECT_FALSE(glConstantGet("kept?", out));
  // Level 0 again: a backup to 0 is no change, so a new name survives it.
  glConstantSet("new", V(2));
  gl_ConstantMarkerBackup(0);
  EXPECT_TRUE(glConstantGet("new", out));
}

}  // namespace
