// The release program's start-up, as far as the disc waits go: it registers
// the front end's disc messages and the reset task as the check that runs
// while a message is up, so the console can be reset out of a disc fault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/global/src/core/file.h"
#include "global/src/main/gameframe.h"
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
}

}  // namespace
