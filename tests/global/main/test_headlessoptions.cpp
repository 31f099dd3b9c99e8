// A volume changed in the options, headless in fixed-frame time over the
// built disc with a fresh memory card in a scratch data folder, each boot in
// a process of its own: the boot (the development program's power-on asks
// whether to save; A creates the save), START on the title, the main menu's
// options item, the audio page's music volume one step down, B and A to keep
// it, B on the main list; leaving saves the profile to the card and the main
// menu follows.  The development program's next boot on the same card
// loads the save without a question and has the changed volume.  (The
// release program's start-up loads nothing yet, so only its save is checked.)
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "global/src/db/gameinfo.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/saveloadscene.h"
#include "global/src/main/gameframe.h"
#include "sdk/card/card.h"
#include "sdk/pad/pad.h"
#include "tests/support/headless_frontend.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

namespace {

// Runs until the scene is on top, answering every question on the way with
// A (its first option) and writing its kind.
bool OptionsRunUntil(SceneList scene, int limit, std::ostream& out) {
  for (int f = 0; f < limit && headlessfe::FrontTop() != scene; ++f) {
    if (headlessfe::FrontTop() == SCENE_POPUP_MENU) {
      const auto* question = static_cast<const FEPopupMenu*>(GameSceneManager::s_pInstance->GetTopHandler());
      out << "question " << question->mType << "\n";
      for (int w = 0; w < 30; ++w) RunOneFrame();
      headlessfe::Press("a");
      continue;
    }
    RunOneFrame();
  }
  return headlessfe::FrontTop() == scene;
}

std::string CardImage() {
  std::ifstream in(CARDGetImagePath(0), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One boot over the scratch disc and host with the card folder `data`; with
// `change`, the volume is changed in the options and the screen left.
[[noreturn]] void BootInChild(const ScratchFolder& scratch, const std::string& data, bool change,
                              const std::string& result) {
  const std::string disc = (scratch / "disc").string();
  const std::string host = (scratch / "host").string();
  if (!std::filesystem::exists(disc)) {
    CopyDiscFolder(MD_DISC_DIR, disc);
    CopyHostFolder(MD_HOST_DIR, host);
  }
  std::filesystem::create_directories(data);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  scratch.Write("pads.txt", "0 0 -\n");
  std::ofstream out(result);
  int exitCode = 0;
  if (!headlessmatch::Start({"matchday", "--disc", disc, "--host", host, "--headless", "--fixed-frame", "--pads",
                             (scratch / "pads.txt").string(), "--audio-out",
                             (scratch / "options.wav").string()},
                            0x5EED0103u, exitCode)) {
    _exit(3);
  }
  headlessfe::StepLog step(out);
  step("title", OptionsRunUntil(SCENE_TITLE, 3000, out));
  out << "music " << GameInfoManager::s_pInstance->mUserInfo.mAudioOptions.MusicVolume << "\n";
  if (change) {
    for (int f = 0; f < 60; ++f) RunOneFrame();
    headlessfe::Press("start");
    step("menu", OptionsRunUntil(SCENE_MAIN_MENU, 300, out));
    for (int f = 0; f < 120; ++f) RunOneFrame();
    for (int i = 0; i < 6; ++i) headlessfe::Press("down");
    headlessfe::Press("a");
    step("options", OptionsRunUntil(SCENE_OPTIONS, 300, out));
    for (int f = 0; f < 60; ++f) RunOneFrame();
    headlessfe::Press("a");
    for (int f = 0; f < 30; ++f) RunOneFrame();
    headlessfe::Press("left");
    out << "changed " << GameInfoManager::s_pInstance->mUserInfo.mAudioOptions.MusicVolume << "\n";
    headlessfe::Press("b");
    step("keep", OptionsRunUntil(SCENE_POPUP_MENU, 60, out));
    for (int f = 0; f < 30; ++f) RunOneFrame();
    headlessfe::Press("a");
    for (int f = 0; f < 30; ++f) RunOneFrame();
    const std::string before = CardImage();
    headlessfe::Press("b");
    step("save", OptionsRunUntil(SCENE_SAVE, 60, out));
    step("back", OptionsRunUntil(SCENE_MAIN_MENU, 1500, out));
    out << "saved " << (SaveLoadScene::mLastSaveLoadSuccess ? 1 : 0) << "\n";
    const std::string after = CardImage();
    out << "written " << (after != before && !after.empty() ? 1 : 0) << "\n";
  }
  out.close();
  std::fflush(nullptr);
  _exit(0);
}

struct BootResult {
  std::vector<std::string> failedSteps;
  std::vector<int> questions;
  int music = -1, changed = -1, saved = -1, written = -1;
};

BootResult Boot(const ScratchFolder& scratch, const std::string& data, bool change) {
  const std::string result = (scratch / (change ? "change.txt" : "next.txt")).string();
  BootResult r;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) BootInChild(scratch, data, change, result);
  EXPECT_GT(child, 0);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  std::ifstream in(result);
  std::string key;
  while (in >> key) {
    std::string rest;
    std::getline(in, rest);
    std::istringstream values(rest);
    if (key == "step") {
      std::string what;
      int ok = 0;
      values >> what >> ok;
      if (ok != 1) r.failedSteps.push_back(what);
    } else if (key == "question") {
      int type = 0;
      values >> type;
      r.questions.push_back(type);
    } else if (key == "music") {
      values >> r.music;
    } else if (key == "changed") {
      values >> r.changed;
    } else if (key == "saved") {
      values >> r.saved;
    } else if (key == "written") {
      values >> r.written;
    }
  }
  return r;
}

TEST(HeadlessOptions, AVolumeChangedInTheOptionsIsSavedOnLeavingAndLoadedAtTheNextBoot) {
  ScratchFolder scratch;
  const std::string data = (scratch / "data").string();
  const BootResult first = Boot(scratch, data, true);
  EXPECT_TRUE(first.failedSteps.empty()) << "the first boot did not reach the " << first.failedSteps.front();
#if TZ_RELEASE
  EXPECT_EQ(first.questions, std::vector<int>{}) << "the release start-up asks nothing";
#else
  EXPECT_EQ(first.questions, std::vector<int>{POPUP_ABOUTTOSAVE}) << "only the power-on's question on a fresh card";
#endif
  EXPECT_EQ(first.changed, first.music - 1);
  EXPECT_EQ(first.saved, 1) << "leaving the options saved";
  EXPECT_EQ(first.written, 1) << "the card image changed on leaving";
#if !TZ_RELEASE
  const BootResult next = Boot(scratch, data, false);
  EXPECT_TRUE(next.failedSteps.empty()) << "the next boot did not reach the title";
  EXPECT_EQ(next.questions, std::vector<int>{}) << "the save loads without a question";
  EXPECT_EQ(next.music, first.changed) << "the next boot loads the changed volume";
#endif
}

}  // namespace
