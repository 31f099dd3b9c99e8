// The release program's start-up, as far as the disc waits go: it registers
// the front end's disc messages and the reset task as the check that runs
// while a message is up, so the console can be reset out of a disc fault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include <filesystem>
#include <string>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/taskman.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/saveload.h"
#include "global/src/debug/crashdump.h"
#include "global/src/main/gameframe.h"
#include "sdk/card/card.h"
#include "sdk/dvd/dvd.h"
#include "sdk/dvd/dvd_faults.h"
#include "sdk/hostio/hostio.h"
#include "sdk/os/os.h"
#include "sdk/pad/pad.h"
#include "sdk/vi/vi.h"
#include "sdk/zk/zk.h"
#include "tests/support/scratch_folder.h"

namespace {

TEST(ReleaseStartupDeathTest, TheConsoleIsResetOutOfADiscMessageByTheStartUpsResetCheck) {
  // The graphics layer runs threads: the reset runs in a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchFolder disc, host;
  std::filesystem::create_directories(disc / "art");
  std::filesystem::copy_file(std::string(MD_DISC_DIR) + "/art/global.glt", disc / "art/global.glt");
  ASSERT_TRUE(DVDSetRoot(disc.Path().c_str()));
  ASSERT_TRUE(HostIOSetRoot(host.Path().c_str()));
  ZKSetDisplayMode(ZK_DISPLAY_HEADLESS);
  OSSetFixedFrameMode(true, VI_RETRACE_HZ_60);
  Initialize();
  ASSERT_FALSE(g_HandleDVDMessageCallback.IsEmpty());
  ASSERT_FALSE(g_HandleDVDAllClearCallback.IsEmpty());
  ASSERT_FALSE(g_CheckForResetCB.IsEmpty()) << "the start-up registers the reset check";

  // The player holds the reset button as the cover opens and lets go while
  // the message is up; the release program resets on letting go.
  ASSERT_TRUE(PADInit());
  ASSERT_TRUE(PADLoadScriptText("0 reset down\n1 reset up\n", "reset under a message"));
  PADStatus status[PAD_MAX_CONTROLLERS];
  EXPECT_EXIT(
      {
        PADRead(status);
        g_CheckForResetCB();   // a frame with the button held
        OSReport("held: no reset\n");
        PADRead(status);
        // Long enough for any number of checks, but a watch that never checks ends.
        if (!DVDFaultSetDriveStatus(DVD_STATE_COVER_OPEN, 10000)) std::exit(1);
        tzServiceFileSystem();
        std::exit(2);
      },
      ::testing::ExitedWithCode(0), "held: no reset.*Reset: leaving the program");
  DVDFaultReset();
  PADClearScript();

  // The frames carry a save to the release program's own card, with the
  // disc's pictures, and a load back.
  std::filesystem::create_directories(disc / "art/fe");
  for (const char* picture : {"art/fe/mc_banner.tpl", "art/fe/mc_icon.tpl"})
    std::filesystem::copy_file(std::string(MD_DISC_DIR) + "/" + picture, disc / picture);
  // The start-up read the save's pictures before they were on this disc.
  SaveLoad::LoadMemoryCardIconData();
  ASSERT_TRUE(SaveLoad::IconDataCacheGood());
  ScratchFolder data;
  setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
  ASSERT_TRUE(CARDSetProgramName("matchday_release"));
  static s32 s_Result = 1;
  GameInfoManager* info = GameInfoManager::s_pInstance;
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->GetMemoryCardDataSize(), 18537u);
  info->mUserInfo.mNumGamesPlayed = 654;
  ASSERT_EQ(SaveLoad::StartSave(0, [](s32 r) { s_Result = r; }), 0);
  for (int frame = 0; frame < 60 && SaveLoad::CardBusy(); ++frame) RunOneFrame();
  ASSERT_EQ(s_Result, 0);
  std::ifstream in(data / "matchday_release/card0.img", std::ios::binary);
  const std::vector<u8> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ifstream pic(std::string(MD_DISC_DIR) + "/art/fe/mc_icon.tpl", std::ios::binary);
  const std::vector<u8> icon((std::istreambuf_iterator<char>(pic)), std::istreambuf_iterator<char>());
  const u8* pixels = SaveLoad::PicturePixels(icon.data(), u32(icon.size()), 2048);
  ASSERT_NE(pixels, nullptr);
  ASSERT_GE(image.size(), 3u * 8192u);
  EXPECT_EQ(std::memcmp(&image[8192 + 6208], pixels, 2048), 0);
  EXPECT_FALSE(std::filesystem::exists(data / "matchday"));
  info->mUserInfo.mNumGamesPlayed = 0;
  s_Result = 1;
  ASSERT_EQ(SaveLoad::StartLoad(0, [](s32 r) { s_Result = r; }, true, false), 0);
  for (int frame = 0; frame < 60 && SaveLoad::CardBusy(); ++frame) RunOneFrame();
  EXPECT_EQ(s_Result, 0);
  EXPECT_EQ(info->mUserInfo.mNumGamesPlayed, 654);
  SaveLoad::FreeAllCallbackMemory();
}

// The crash screen is installed by the start-up only when its key is set.
void StartUpWithTheDumperKey(bool set) {
  if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(TZ_STATE_BOOT);
  Config::Global().Set("callStackDumper", set);
  Config::Global().Set("enableFloatingPointExceptions", false);
  ChooseFirstStateAndTraps();
  std::_Exit(CallStackDumperInstalled() ? 10 : 11);
}

TEST(ReleaseStartUp, TheCallStackDumperIsInstalledOnlyWhenItsKeyIsSet) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartUpWithTheDumperKey(true), testing::ExitedWithCode(10), "");
  EXPECT_EXIT(StartUpWithTheDumperKey(false), testing::ExitedWithCode(11), "");
}

}  // namespace
