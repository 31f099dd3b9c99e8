// Print channels: the switch file and start-up.
#include "engine/global/src/debug/debugprint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "engine/global/src/core/file.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"

namespace {

// A folder of its own for each test, holding the switch files it writes; it is
// both the disc and the host folder, so either back end of the file layer finds
// them.
class SwitchFile : public ::testing::Test {
protected:
  void SetUp() override {
    tzInitFileSystem();
    // The process number and the test name make the folder unique, so tests running side by side
    // do not overwrite each other's switch files.
    root_ = std::filesystem::temp_directory_path() /
            ("md_printcfg_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same number may have left behind.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    ASSERT_TRUE(DVDSetRoot(root_.c_str()));
    ASSERT_TRUE(HostIOSetRoot(root_.c_str()));
    // The switches are static and outlive a test, so each one starts with every channel off.
    std::memset(tDebugPrintManager::abChannels, 0, sizeof(tDebugPrintManager::abChannels));
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Names are stored lower-cased: the path rule lowers every name it opens.
  void Write(const char* name, const std::string& text) {
    // Binary mode keeps the line ends exactly as the case spells them. The temporary stream closes
    // at the end of the statement, so the file is complete before it is parsed.
    std::ofstream(root_ / name, std::ios::binary) << text;
  }

  static std::set<int> ChannelsOn() {
    std::set<int> on;
    for (int i = 0; i < DC_NUM_CHANNELS; ++i)
      if (tDebugPrintManager::abChannels[i]) on.insert(i);
    return on;
  }

  static std::set<int> AllChannels() {
    std::set<int> all;
    for (int i = 0; i < DC_NUM_CHANNELS; ++i) all.insert(i);
    return all;
  }

  std::filesystem::path root_;
};

// A # at the start of a line drops the whole line, while later in a line it spoils only its own
// word: "ai #startup Loader" still turns on two channels, "#startup ai Loader" none. Words match
// whole names in any case, so GLPLAT does not also turn on GL.
TEST_F(SwitchFile, TokensTurnOnTheChannelsTheyName) {
  const struct {
    const char* name;
    std::string text;
    std::set<int> on;
  } cases[] = {
      {"HashTokenAiAndLoader", "ai #startup Loader\n", {DC_AI, DC_LOADER}},
      {"HashTokenOnALineOfItsOwn", "\n#gl\nai\nLoader", {DC_AI, DC_LOADER}},
      {"LineStartingWithHashIsAComment", "#startup ai Loader\n", {}},
      {"OnlyUnknownWords", "nothing here matters\n", {}},
      {"CommentLineAndLines", "# all of GL FE\nGL\n\tFE\r\n", {DC_GL, DC_FE}},
      {"NetworkIsNet", "NET network Network\n", {DC_NETWORK}},
      {"ConfigSys", "configsys CONFIG_SYSTEM\n", {DC_CONFIG_SYSTEM}},
      {"HashPrefixedNamesAreSkipped", "render #AI #loader\n", {DC_RENDER}},
      {"PartialNamesDoNotMatch", "A AIX STARTUPS MULTI GLPLAT\n", {DC_GLPLAT}},
      {"RepeatsAndMixedCase", "ai AI aI Ai\n", {DC_AI}},
      {"EveryName",
       "STARTUP GL GLPLAT RENDER AI CAMERA EVENT FE PHYSICS MEMORY SOUND TASKMAN LOADER MISC REPLAY NIS NET "
       "MULTISTREAM WORLD CONFIGSYS",
       AllChannels()},
      {"NoLineFeedAtTheEnd", "world", {DC_WORLD}},
      {"OnlyComments", "# camera\n# event\n", {}},
  };
  // Every case runs through both back ends of the file layer, which must lead to the same
  // switches.
  for (LBFileSystem mode : {eLB_HDEV, eLB_DVDOPEN}) {
    ASSERT_TRUE(tzSelectFileSystem(mode));
    for (const auto& c : cases) {
      // Parsing only adds switches, so without this reset the channels of the previous case would
      // still be on.
      std::memset(tDebugPrintManager::abChannels, 0, sizeof(tDebugPrintManager::abChannels));
      Write("switches.txt", c.text);
      EXPECT_TRUE(tDebugPrintManager::ParseDebugChannelFile("switches.txt")) << c.name << " mode " << mode;
      EXPECT_EQ(ChannelsOn(), c.on) << c.name << " mode " << mode;
    }
  }
  // The selection outlasts this test, so the tests after it are left with eLB_HDEV.
  ASSERT_TRUE(tzSelectFileSystem(eLB_HDEV));
}

TEST_F(SwitchFile, SwitchesAreOnlyEverTurnedOn) {
  // SOUND is on beforehand and not named in the file, so it stays on only if parsing leaves other
  // switches alone.
  tDebugPrintManager::abChannels[DC_SOUND] = 1;
  Write("switches.txt", "physics\n");
  EXPECT_TRUE(tDebugPrintManager::ParseDebugChannelFile("switches.txt"));
  EXPECT_EQ(ChannelsOn(), (std::set<int>{DC_SOUND, DC_PHYSICS}));
}

TEST_F(SwitchFile, AMissingFileIsReportedAndChangesNothing) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(tDebugPrintManager::ParseDebugChannelFile("absent.txt"));
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("Failed to load file absent.txt.  All print channels will be enabled.\n"),
            std::string::npos)
      << report;
  // The message announces that all channels will be enabled, but the parser itself changes none;
  // the failed result leaves that to Initialize.
  EXPECT_TRUE(ChannelsOn().empty());
}

TEST_F(SwitchFile, AnEmptyFileCountsAsNotLoaded) {
  Write("empty.txt", "");
  ::testing::internal::CaptureStderr();
  // The file exists but holds no bytes, and the result is the same false as for a missing file.
  EXPECT_FALSE(tDebugPrintManager::ParseDebugChannelFile("empty.txt"));
  ::testing::internal::GetCapturedStderr();
}

TEST_F(SwitchFile, InitializeReadsPrintCfg) {
  // Starting with every switch on shows that Initialize clears them before it reads the file;
  // otherwise all twenty would remain.
  std::memset(tDebugPrintManager::abChannels, 1, sizeof(tDebugPrintManager::abChannels));
  Write("printcfg.txt", "MEMORY taskman\n");
  tDebugPrintManager::Initialize();
  EXPECT_EQ(ChannelsOn(), (std::set<int>{DC_MEMORY, DC_TASKMAN}));
}

TEST_F(SwitchFile, InitializeWithoutPrintCfgTurnsEveryChannelOn) {
  ::testing::internal::CaptureStderr();
  // The fresh folder holds no switch file and SetUp turned every channel off, so the full set seen
  // below comes from Initialize.
  tDebugPrintManager::Initialize();
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ChannelsOn(), AllChannels());
  EXPECT_NE(report.find("Failed to load file PrintCfg.txt."), std::string::npos) << report;
}

TEST(DebugPrint, ChannelNamesFollowTheEnumerators) {
  const struct {
    eDEBUG_CHANNEL channel;
    const char* name;
  } names[] = {{DC_STARTUP, "STARTUP"}, {DC_GLPLAT, "GLPLAT"},           {DC_NETWORK, "NET"},
               {DC_MULTISTREAM, "MULTISTREAM"}, {DC_CONFIG_SYSTEM, "CONFIGSYS"}};
  // The name table is indexed by the enumerator, so the two must stay in the same order. The
  // spelling can differ: DC_NETWORK is NET in a switch file.
  for (const auto& n : names) EXPECT_STREQ(tDebugPrintManager::szChannelNames[n.channel], n.name);
  // A new channel changes this count and also needs its name in the EveryName case, which expects
  // all of them.
  EXPECT_EQ(DC_NUM_CHANNELS, 20);
}

// Even with every channel on, Print returns 0 and writes to neither stream, so its output cannot
// be used to tell whether a switch works.
TEST(DebugPrint, PrintIsSilentWhateverTheSwitches) {
  std::memset(tDebugPrintManager::abChannels, 1, sizeof(tDebugPrintManager::abChannels));
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(tDebugPrintManager::Print(DC_AI, "%s %d\n", "loud", 1), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
