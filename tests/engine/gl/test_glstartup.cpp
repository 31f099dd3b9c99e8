// The GL layer's start-up, headless: the start-up texture bundle and the debug
// font come up with it, and a missing bundle stops it with a message naming
// the file; the loading forwarders reach the disc.
#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/glplat_fixture.h"
#include "tests/support/scratch_folder.h"

namespace {

class GLStartupTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!ZKIsInitialized()) glplattest::SetUpHeadlessVideo();
  }
  void SetUp() override {
    glplattest::SetSmallMemoryKeys();
    tzInitFileSystem();
  }
  static void UseDisc(const char* root) {
    ASSERT_TRUE(DVDSetRoot(root));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
  }
};

TEST_F(GLStartupTest, StartupLoadsTheStartupBundleAndMakesTheFont) {
  UseDisc(MD_DISC_DIR);
  testing::internal::CaptureStderr();
  const bool started = glStartup();
  const std::string report = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started) << report;
#if TZ_RELEASE
  // The release program's start-up loads the bundle itself, right after.
  ASSERT_TRUE(glplatLoadTextureBundle("global.glt"));
#endif
  EXPECT_NE(glx_GetTex(tzStringHash("global/white"), false, false), nullptr);
  EXPECT_NE(glx_GetTex(tzStringHash("global/magenta"), false, false), nullptr);
  EXPECT_NE(glx_GetTex(tzStringHash("font/fixed8x8"), false, false), nullptr);
  EXPECT_EQ(glGetCurrentFrame(), 0u);
}

TEST_F(GLStartupTest, AMissingStartupBundleStopsTheDevelopmentStartupNamingTheFile) {
  ScratchFolder emptyDisc;
  UseDisc(emptyDisc.Path().c_str());
  testing::internal::CaptureStderr();
  const bool started = glStartup();
  const std::string report = testing::internal::GetCapturedStderr();
#if TZ_RELEASE
  // The release program's GL start-up reads nothing from the disc.
  EXPECT_TRUE(started) << report;
  EXPECT_EQ(report.find("global.glt"), std::string::npos) << report;
#else
  EXPECT_FALSE(started);
  EXPECT_NE(report.find("file 'art/global.glt' not found"), std::string::npos) << report;
  EXPECT_NE(report.find("start-up texture bundle 'global.glt' could not be loaded"), std::string::npos) << report;
#endif
}

TEST_F(GLStartupTest, LoadingForwardersReachTheDisc) {
  UseDisc(MD_DISC_DIR);
  ASSERT_TRUE(glStartup());
  // The program's start-up creates the inventory after the GL layer is up.
  if (!glInventory.m_bCreated) glInventory.Create();
  u32 count = 99;
  EXPECT_NE(glLoadModel("debug/debug.glg", &count), nullptr);
  EXPECT_GE(count, 1u);
  testing::internal::CaptureStderr();
  count = 99;
  EXPECT_EQ(glLoadModel("debug/none.glg", &count), nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(glLoadTextureBundle("none.glt"));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("art/none.glt"), std::string::npos) << report;
}

}  // namespace
