// The small frame tasks' own logic: the reset combination on the pads, the
// button presses the statistics count, and the console reset itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/core/endian.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/pad/platpad.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/saveload.h"
#include "global/src/main/frametasks.h"
#include "global/src/main/gameclock.h"
#include "sdk/card/card.h"
#include "sdk/dvd/dvd.h"
#include "sdk/dvd/dvd_faults.h"
#include "sdk/os/os.h"
#include "sdk/pad/pad.h"
#include "tests/support/scratch_folder.h"

namespace {

// A connected pad whose held and newly pressed buttons the case sets.
class ScriptedPad : public cGlobalPad {
public:
  bool IsConnected() override { return connected; }
  // True when at least one bit of the mask is held, so asking for several buttons in one call does
  // not test that all are down.
  bool IsPressed(int button, bool) override { return (held & static_cast<u32>(button)) != 0; }
  float GetPressure(int button, bool remap) override { return IsPressed(button, remap) ? 1.0f : 0.0f; }
  // Answers from the scripted bits without looking at m_Transitions, so a count of 0 between
  // samples has to come from the code under test.
  bool PlatJustPressed(int button, bool) override { return (pressed & static_cast<u32>(button)) != 0; }
  bool PlatJustReleased(int, bool) override { return false; }

  bool connected = true;
  // Held and pressed are separate masks of PAD_ bits; a case may set an edge without a held
  // button.
  u32 held = 0;
  u32 pressed = 0;
};

class FrameTaskTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (cGlobalPad*& p : saved) p = nullptr;
    for (int i = 0; i < PAD_MAX_PADS; ++i) {
      saved[i] = cPadManager::m_aPads[i];
      // The global table now points into this fixture, so TearDown must put the saved pointers
      // back before the pads are destroyed.
      cPadManager::m_aPads[i] = &pads[i];
      // Every pad starts unplugged, and a case connects just the one it uses.
      pads[i].connected = false;
    }
    ResetTask::s_ResetState = RS_RUNNING;
    // Set to the restart mode so that a change to the menu mode shows.
    ResetTask::s_ResetMode = RESET_MODE_RESTART;
    g_bEnableLunaboxPadMonkey = false;
    cPadManager::m_Transitions = true;
  }
  void TearDown() override {
    // The script belongs to the pad library, not to the fixture, and would go on moving the reset
    // button in later tests.
    PADClearScript();
    for (int i = 0; i < PAD_MAX_PADS; ++i) cPadManager::m_aPads[i] = saved[i];
    ResetTask::s_ResetState = RS_RUNNING;
    g_bEnableLunaboxPadMonkey = false;
  }

  // One read of the controllers, which moves the scripted reset button.
  static void ReadPads() {
    // PADRead needs room for every controller, but the result is dropped: the call is made for its
    // effect on the script.
    PADStatus status[PAD_MAX_CONTROLLERS];
    PADRead(status);
  }

  static constexpr u32 kResetCombination = PAD_BUTTON_START | PAD_BUTTON_X | PAD_BUTTON_B;
  ScriptedPad pads[PAD_MAX_PADS];
  cGlobalPad* saved[PAD_MAX_PADS];
};

TEST_F(FrameTaskTest, StartXAndBTogetherOnAConnectedPadStartAReset) {
  struct Case {
    bool connected;
    u32 held;
    bool monkey;
    bool resets;
  };
  // In order: the exact combination, an extra button that does no harm, B missing, the pad
  // unplugged, and the pad monkey on, which blocks the reset.
  const Case cases[] = {
      {true, kResetCombination, false, true},
      {true, kResetCombination | PAD_BUTTON_A, false, true},
      {true, PAD_BUTTON_START | PAD_BUTTON_X, false, false},
      {false, kResetCombination, false, false},
      {true, kResetCombination, true, false},
  };
  for (const Case& c : cases) {
    // A row that resets leaves RS_STARTRESET behind, which would make the next row look like a
    // reset too.
    ResetTask::s_ResetState = RS_RUNNING;
    // Uses pad 2, so the check has to look beyond the first pad.
    pads[2].connected = c.connected;
    pads[2].held = c.held;
    g_bEnableLunaboxPadMonkey = c.monkey;
#if TZ_RELEASE
    // The hold time adds up over calls: 0.3 s must not reset, and 0.6 s after the second call
    // must.
    FrontEndTask::CheckResetCombination(0.3f);
    EXPECT_EQ(ResetTask::s_ResetState, RS_RUNNING) << "0.3 s is not long enough";
    FrontEndTask::CheckResetCombination(0.3f);
#else
    // No time passes, so the development check has to act on the first look, without a hold.
    FrontEndTask::CheckResetCombination(0.0f);
#endif
    EXPECT_EQ(ResetTask::s_ResetState, c.resets ? RS_STARTRESET : RS_RUNNING)
        << "held " << c.held << " connected " << c.connected << " monkey " << c.monkey;
    pads[2].held = 0;
#if TZ_RELEASE
    FrontEndTask::CheckResetCombination(0.0f);   // let go: the hold clock restarts
#endif
  }
#if TZ_RELEASE
  EXPECT_EQ(ResetTask::s_ResetMode, RESET_MODE_MENU);
#else
  EXPECT_EQ(ResetTask::s_ResetMode, RESET_MODE_RESTART) << "the development check leaves the mode alone";
#endif
}

TEST_F(FrameTaskTest, PressesOfABXAndYAreCountedOncePerFrame) {
  pads[1].connected = true;
  pads[1].pressed = PAD_BUTTON_A | PAD_BUTTON_B;
  EXPECT_EQ(FrontEndTask::CountButtonPresses(1), 2);
  // Six edges, of which START and Z must be left out.
  pads[1].pressed = PAD_BUTTON_A | PAD_BUTTON_B | PAD_BUTTON_X | PAD_BUTTON_Y | PAD_BUTTON_START | PAD_TRIGGER_Z;
  EXPECT_EQ(FrontEndTask::CountButtonPresses(1), 4) << "only A, B, X and Y count";
  // The six edges stay set on the pad; only the gate closes.
  cPadManager::m_Transitions = false;
  EXPECT_EQ(FrontEndTask::CountButtonPresses(1), 0) << "no edges between samples";
  cPadManager::m_Transitions = true;
  pads[1].connected = false;
  EXPECT_EQ(FrontEndTask::CountButtonPresses(1), 0);
  EXPECT_EQ(FrontEndTask::CountButtonPresses(7), 0) << "no such pad";
}

TEST_F(FrameTaskTest, AStartedResetEndsTheProgram) {
  if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(TZ_STATE_BOOT);
  ResetTask task;
  task.Run(0.0f);
  EXPECT_EQ(ResetTask::s_ResetState, RS_RUNNING) << "nothing happens without a reset";
  // The statement runs in a child process, so the reset state it sets and the exit do not touch
  // the test program. The text is matched against the child's error output.
  EXPECT_EXIT(
      {
        ResetTask::s_ResetState = RS_STARTRESET;
        ResetTask::s_ResetMode = RESET_MODE_MENU;
        task.Run(0.0f);
      },
      ::testing::ExitedWithCode(0), "Reset: leaving the program");
}

// The callback runs in the child process, so its result can reach the test only as printed text.
void ReportSave(s32 result) { OSReport("save finished: %d\n", int(result)); }

// The reset waits for a memory-card operation, delivering its completions,
// before it resets.
TEST_F(FrameTaskTest, AResetDuringASaveWaitsForIt) {
  if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(TZ_STATE_BOOT);
  ScratchFolder* folder = ScratchFolder::UntilExit();
  std::filesystem::create_directories(*folder / "disc/art/fe");
  for (const auto& [name, bytes] : {std::pair<const char*, u32>{"mc_banner.tpl", 6144}, {"mc_icon.tpl", 2048}}) {
    // A 64-byte header and then the picture's bytes, filled with 1.
    std::vector<char> file(64 + bytes, 1);
    // The header's big-endian offsets lead from one to the next: the word at 8 gives 16, the word
    // at 16 gives 32, and the word at 40, eight bytes into the block at 32, gives 64, where the
    // picture starts.
    tzWriteBigU32(&file[8], 16);
    tzWriteBigU32(&file[16], 32);
    tzWriteBigU32(&file[40], 64);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // child process starts.
    std::ofstream(*folder / "disc/art/fe" / name, std::ios::binary).write(file.data(), std::streamsize(file.size()));
  }
  // Exit codes 3 and 4 tell a missing disc folder and a refused save from a reset, which exits
  // with 0. The pattern needs the save's report before the reset's, and this order is what shows
  // the waiting.
  EXPECT_EXIT(
      {
        setenv("XDG_DATA_HOME", (*folder / "data").c_str(), 1);
        CARDSetProgramName("matchday");
        if (!DVDSetRoot((*folder / "disc").c_str())) std::exit(3);
        GameInfoManager::CreateInstance();
#if TZ_RELEASE
        // The release program's start-up reads the save's pictures once.
        SaveLoad::LoadMemoryCardIconData();
#endif
        if (SaveLoad::StartSave(0, &ReportSave) != 0) std::exit(4);
        ResetTask task;
        ResetTask::s_ResetState = RS_STARTRESET;
        task.Run(0.0f);
      },
      ::testing::ExitedWithCode(0), "save finished: 0.*Reset: leaving the program");
}

TEST_F(FrameTaskTest, TheResetButtonResetsWhenPressedOrInTheReleaseProgramWhenLetGo) {
  if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(TZ_STATE_BOOT);
  PADInit();
  // Down at the first read, up at the third. The read below is the first, so the button is already
  // down when the task first runs.
  ASSERT_TRUE(PADLoadScriptText("0 reset down\n2 reset up\n", "reset button"));
  ResetTask task;
  ReadPads();
  ASSERT_TRUE(OSGetResetButtonState());
#if TZ_RELEASE
  // In a process of its own: a reset on the press would end the test program.
  EXPECT_EXIT(
      {
        for (int frame = 0; frame < 2; ++frame) {
          // Both runs see the button held: the read after the first leaves it down, the read after
          // the second lets it go. If a run reset here, the child would exit with 0 but without
          // the "held" line, and the match would fail.
          task.Run(1.0f / 60.0f);
          if (ResetTask::s_ResetState != RS_RUNNING) std::exit(1);
          ReadPads();
        }
        OSReport("held: no reset\n");
        if (OSGetResetButtonState()) std::exit(2);
        task.Run(1.0f / 60.0f);
      },
      ::testing::ExitedWithCode(0), "held: no reset.*Reset: leaving the program");
#else
  // The development program resets on the first run that finds the button down.
  EXPECT_EXIT(task.Run(1.0f / 60.0f), ::testing::ExitedWithCode(0), "Reset: leaving the program");
#endif
}

#if TZ_RELEASE
TEST_F(FrameTaskTest, TheReleaseProgramResetsOutOfADiscMessage) {
  if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(TZ_STATE_BOOT);
  ScratchFolder disc;
  tzInitFileSystem();
  ASSERT_TRUE(DVDSetRoot(disc.Path().c_str()));
  RegisterDiscResetCheck();
  PADInit();
  // The player holds the button as the cover opens and lets go while the message is up.
  ASSERT_TRUE(PADLoadScriptText("0 reset down\n1 reset up\n", "reset under a message"));
  DVDFaultReset();
  // In a process of its own, as anything that may reset.
  EXPECT_EXIT(
      {
        ReadPads();
        g_CheckForResetCB();   // a frame with the button held
        OSReport("held: no reset\n");
        ReadPads();
        // Long enough for any number of checks, but a watch that never checks ends.
        if (!DVDFaultSetDriveStatus(DVD_STATE_COVER_OPEN, 10000)) std::exit(1);
        tzServiceFileSystem();
      },
      ::testing::ExitedWithCode(0), "held: no reset.*Reset: leaving the program");
  DVDFaultReset();
  // The registration is global, so an empty function replaces it to keep the check out of later
  // tests.
  tzRegCheckForResetFromFSCB(Function<void (*)()>());
}
#endif

}  // namespace
