// A friendly set up by pad from the title, headless in fixed-frame time, in
// a process of its own: START on the title, the main menu's first item, both
// sides' captains and sidekicks, pad 0 ready at home, the first stadium, the
// versus and the loading screen, and the match with those teams and that
// stadium, pad 0 on side 0, up to its kick-off.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/lunabox/src/glplat/glxloading.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/friendly/stadiumselectscene.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/main/gameframe.h"
#include "sdk/pad/pad.h"
#include "tests/support/headless_frontend.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

namespace {

u32 s_KickOffs = 0;
void FriendlyHearKickOff(Event* event, void*) {
  if (event->m_uEventID == GE_KICKOFF) ++s_KickOffs;
}

[[noreturn]] void RunFriendlyInChild(const ScratchFolder& scratch, const std::string& result) {
  const std::string disc = (scratch / "disc").string();
  const std::string host = (scratch / "host").string();
  CopyDiscFolder(MD_DISC_DIR, disc);
  CopyHostFolder(MD_HOST_DIR, host);
  scratch.Write("pads.txt", "0 0 -\n");
  std::ofstream out(result);
  int exitCode = 0;
  if (!headlessmatch::Start({"matchday", "--disc", disc, "--host", host, "--headless", "--fixed-frame", "--pads",
                             (scratch / "pads.txt").string(), "--audio-out",
                             (scratch / "friendly.wav").string(), "Game Duration=10", "DisableMemCard=true"},
                            0x5EED0303u, exitCode)) {
    _exit(3);
  }
  g_pEventManager->AddEventHandler(&FriendlyHearKickOff, nullptr, EVENT_ALL_GROUPS);
  headlessfe::StepLog step(out);
  headlessfe::BootToMainMenu(step);
  headlessfe::Press("a");
  step("captains", headlessfe::RunUntilFront(SCENE_CHOOSE_CAPTAINS, 300));
  headlessfe::Frames(150);
  // Both sides' captains and sidekicks, by the one pad.
  for (int i = 0; i < 4; ++i) {
    headlessfe::Press("a");
    headlessfe::Frames(30);
  }
  headlessfe::Press("left");
  headlessfe::Frames(10);
  headlessfe::Press("a");
  step("stadiums", headlessfe::RunUntilFront(SCENE_STADIUM_SELECT, 300));
  headlessfe::Frames(60);
  headlessfe::Press("a");
  step("loading", headlessfe::RunUntilFront(SCENE_SUPER_LOADING, 300));
  for (int f = 0; f < 1200 && CurrentGameState() != GAMESTATE_MATCH_PLAY; ++f) RunOneFrame();
  step("match", CurrentGameState() == GAMESTATE_MATCH_PLAY);
  for (int f = 0; f < 1500 && s_KickOffs == 0; ++f) RunOneFrame();
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  out << "mode " << info->mCurrentMode << "\n";
  out << "teams " << info->GetTeam(0) << " " << info->GetTeam(1) << "\n";
  out << "stadium " << info->GetStadium() << "\n";
  out << "side0 " << info->GetPlayingSide(0) << "\n";
  out << "kickoffs " << s_KickOffs << "\n";
  // The transitions into the front end and the match switched the loading
  // indicator on and off again; fixed frames pass no retrace inside them.
  out << "indicator " << glx_bLoadingIndicator << " " << glx_nLoadFrame << "\n";
  out.close();
  std::fflush(nullptr);
  _exit(0);
}

TEST(HeadlessFriendly, APadSetsUpAFriendlyFromTheTitleToTheKickOff) {
  ScratchFolder scratch;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) RunFriendlyInChild(scratch, (scratch / "result.txt").string());
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  std::ifstream in((scratch / "result.txt").string());
  std::string key;
  int mode = -1, team0 = -1, team1 = -1, stadium = -1, side0 = -2, kickoffs = 0;
  int indicatorOn = -1, indicatorFrames = -1;
  while (in >> key) {
    std::string rest;
    std::getline(in, rest);
    std::istringstream values(rest);
    if (key == "step") {
      std::string what;
      int ok = 0;
      values >> what >> ok;
      EXPECT_EQ(ok, 1) << "the set-up did not reach the " << what;
    } else if (key == "mode") {
      values >> mode;
    } else if (key == "teams") {
      values >> team0 >> team1;
    } else if (key == "stadium") {
      values >> stadium;
    } else if (key == "side0") {
      values >> side0;
    } else if (key == "kickoffs") {
      values >> kickoffs;
    } else if (key == "indicator") {
      values >> indicatorOn >> indicatorFrames;
    }
  }
  EXPECT_EQ(mode, GM_FRIENDLY);
  // Side 0's first captain; side 1's selection walks off the taken one.
  EXPECT_EQ(team0, TEAM_VANTOR);
  EXPECT_EQ(team1, TEAM_BELMO);
  EXPECT_EQ(stadium, StadiumEntryAt(0).stadium) << "the first stadium of the carousel";
  EXPECT_EQ(side0, 0);
  EXPECT_GE(kickoffs, 1) << "the kick-off event (" << GE_KICKOFF << ")";
  EXPECT_EQ(indicatorOn, 0) << "the loading indicator is off once the match plays";
  EXPECT_EQ(indicatorFrames, 0);
}

}  // namespace
