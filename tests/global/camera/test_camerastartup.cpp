// The camera manager's start-up and shutdown on the default disc: the base
// camera with its rumble filter, every camera animation of the disc, and the
// base camera switches "debugcam" and "goalcam".
#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "global/src/camera/animcamera.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/rumblefilter.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/frontend.h"
#include "sdk/dvd/dvd.h"
#include "tests/global/camera/camera_fixture.h"

namespace {

using cameratest::Reported;

// Runs the static camera manager through start-up and shutdown against the real disc directory and
// checks the globals that come out of it: the camera stack, the current type, the rumble filter
// and the list of loaded animations. The file system is opened once for the suite, because loading
// the animations reads the disc. TearDown clears both config switches before it shuts the manager
// down, so one test's base camera does not carry over to another.
class CameraStartupTest : public cameratest::CameraTest {
protected:
  static void SetUpTestSuite() {
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
  }
  void TearDown() override {
    Config::Global().Set("goalcam", false);
    Config::Global().Set("debugcam", false);
    // The first two tests have already shut the manager down by themselves, so a second Shutdown
    // in a row has to be harmless.
    cCameraManager::Shutdown();
    CameraTest::TearDown();
  }
};

TEST_F(CameraStartupTest, StartupMakesTheGameplayCameraAndLoadsEveryDiscCamera) {
  TheCameraLoader.StartLoad(nullptr);
  cBaseCamera* base = cCameraManager::m_cameraStack;
  ASSERT_NE(base, nullptr);
  // The stack is a circular list: a camera that is its own next stands alone.
  EXPECT_EQ(base->next, base) << "one camera";
  EXPECT_EQ(base->GetType(), eCameraType_Gameplay);
  EXPECT_EQ(g_eCurrentCameraType, eCameraType_Gameplay);
  ASSERT_NE(pRumbleFilter, nullptr);
  EXPECT_EQ(base->m_pFilter, pRumbleFilter);
  EXPECT_FLOAT_EQ(cCameraManager::m_fFOV, 33.4f) << "updated once";

  std::vector<std::string> names = {"startscreen", "ShootToScoreCamera", "pause"};
  for (s32 team = 0; team < TEAM_NUM; ++team)
    names.push_back(std::string(GetTeamName(static_cast<eTeamID>(team))) + "_ShootToScoreCamera");
  for (const std::string& name : names) {
    EXPECT_TRUE(cAnimCamera::CameraAnimationExists(name.c_str())) << name;
    cAnimCamera camera;
    camera.SelectCameraAnimation(name.c_str());
    // Stops here on null, as the next line reads through the pointer.
    ASSERT_NE(camera.m_pActiveCameraData, nullptr) << name;
    EXPECT_GE(camera.m_pActiveCameraData->m_uKeyCount, 2u) << name;
  }

  // The title screen's orbit loops: its last key is its first.
  cAnimCamera title;
  title.SelectCameraAnimation("startscreen");
  const CameraKey* keys = title.m_pActiveCameraData->m_pKey;
  const CameraKey& last = keys[title.m_pActiveCameraData->m_uKeyCount - 1];
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(keys[0].v3CameraPos.e[i], last.v3CameraPos.e[i], 1e-3f);

  cCameraManager::Shutdown();
  EXPECT_EQ(cCameraManager::m_cameraStack, nullptr);
  EXPECT_EQ(pRumbleFilter, nullptr);
  EXPECT_EQ(cAnimCamera::m_cameraDataList, nullptr);
  // title is still alive here, so Shutdown must also clear the pointer it holds into the animation
  // data, not just the list.
  EXPECT_EQ(title.m_pActiveCameraData, nullptr);
}

TEST_F(CameraStartupTest, GoalcamAndDebugcamChooseTheBaseCameraTheGoalCameraFirst) {
  const struct {
    bool goal, debug;
    eCameraType type;
  } cases[] = {
      {true, false, eCameraType_Goal},
      {true, true, eCameraType_Goal},
      {false, true, eCameraType_Debug},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Config::Global().Set("goalcam", c.goal);
    Config::Global().Set("debugcam", c.debug);
    cCameraManager::Startup();
    cBaseCamera* base = cCameraManager::m_cameraStack;
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->next, base) << "one camera";
    EXPECT_EQ(base->GetType(), c.type);
    EXPECT_EQ(g_eCurrentCameraType, c.type);
    EXPECT_EQ(base->m_pFilter, pRumbleFilter) << "with the rumble filter";
    // Empties the stack before the next case starts up; a camera left on it could spoil the check
    // for one camera.
    cCameraManager::Shutdown();
  }
}

TEST_F(CameraStartupTest, AMissingFileIsReportedAndAddsNothing) {
  // Starts as true, so the check below passes just when the call ran and returned false.
  bool loaded = true;
  const std::string report =
      Reported([&] { loaded = cAnimCamera::LoadCameraAnimation("art/cameras/nothere.cam", "nothere"); });
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(cAnimCamera::CameraAnimationExists("nothere"));
  EXPECT_NE(report.find("art/cameras/nothere.cam"), std::string::npos) << report;
}

}  // namespace
