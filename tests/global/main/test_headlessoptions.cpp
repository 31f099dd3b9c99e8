// A volume changed in the options, headless in fixed-frame time over the
// built disc with a fresh memory card in a scratch data folder, each boot in
// a process of its own: the boot (the development program's power-on asks
// whether to save; A creates the save), START on the title, the main menu's
// options item, the audio page's music volume one step down, B and A to keep
// it, B on the main list; leaving saves the profile to the card and the main
// menu follows.  The next boot on the same card loads the save without a
// question and has the changed volume.  The release program's power-on asks
// to create the file and shows its about-to-save slide, which A also
// answers; its power-on over a save of the earlier release layout reports a
// corrupted file and, gone on from, keeps it; over a full card it offers to
// manage the card.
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

#include "engine/global/src/core/checksum.h"
#include "engine/global/src/core/endian.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/saveloadscene.h"
#include "global/src/main/gameframe.h"
#include "sdk/card/card.h"
#include "sdk/card/card_faults.h"
#include "sdk/pad/pad.h"
#include "tests/support/headless_frontend.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

namespace {

// Runs until the scene is on top, answering every question on the way with
// A (its first option, and the release program's about-to-save slide) and
// writing its kind.
bool OptionsRunUntil(SceneList scene, int limit, std::ostream& out) {
  return headlessfe::RunUntilFrontAnswering(scene, limit, [&out](int kind) { out << "question " << kind << "\n"; });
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

#if TZ_RELEASE
// A release boot to the title that records each question (its kind and
// option count) and goes on without saving from each one but the power-on's
// create question; with fullCard the card reports no free block.
[[noreturn]] void GoOnBootInChild(const ScratchFolder& scratch, const std::string& data, bool fullCard,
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
                             (scratch / "pads.txt").string(), "--audio-out", (scratch / "goon.wav").string()},
                            0x5EED0104u, exitCode)) {
    _exit(3);
  }
  if (fullCard) CARDFaultSetFull(0, true);
  headlessfe::StepLog step(out);
  bool title = false;
  for (int f = 0; f < 3000 && !title; ++f) {
    title = headlessfe::FrontTop() == SCENE_TITLE;
    if (headlessfe::PassHealthWarning()) continue;
    if (headlessfe::FrontTop() != SCENE_POPUP_MENU) {
      RunOneFrame();
      continue;
    }
    const auto* question = static_cast<const FEPopupMenu*>(GameSceneManager::s_pInstance->GetTopHandler());
    out << "question " << question->mType << " " << question->mPopup.numOptions << "\n";
    headlessfe::Frames(30);
    // The second option goes on without saving.
    headlessfe::Press("down");
    headlessfe::Press("a");
  }
  step("title", title);
  out << "enabled " << (SaveLoadScene::IsIOEnabled() ? 1 : 0) << "\n";
  out.close();
  std::fflush(nullptr);
  _exit(0);
}

std::vector<std::pair<int, int>> GoOnBoot(const ScratchFolder& scratch, const std::string& data, bool fullCard,
                                          int& enabled, bool& reachedTitle) {
  const std::string result = (scratch / "goon.txt").string();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) GoOnBootInChild(scratch, data, fullCard, result);
  EXPECT_GT(child, 0);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  std::ifstream in(result);
  std::vector<std::pair<int, int>> questions;
  std::string key;
  reachedTitle = false;
  while (in >> key) {
    if (key == "question") {
      int kind = 0, options = 0;
      in >> kind >> options;
      questions.push_back({kind, options});
    } else if (key == "step") {
      std::string what;
      int ok = 0;
      in >> what >> ok;
      reachedTitle = ok == 1;
    } else if (key == "enabled") {
      in >> enabled;
    }
  }
  return questions;
}

TEST(HeadlessOptions, TheReleasePowerOnRefusesTheEarlierLayoutKeepsItAndOffersToManageAFullCard) {
  ScratchFolder scratch;
  const std::string data = (scratch / "data").string();
  // A first boot makes the save.
  const BootResult first = Boot(scratch, data, false);
  ASSERT_TRUE(first.failedSteps.empty());
  const std::filesystem::path image = std::filesystem::path(data) / "matchday_release" / "card0.img";
  std::string bytes;
  {
    std::ifstream in(image, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_EQ(bytes.size(), size_t(CARD_BLOCKS) * CARD_SECTOR_SIZE);
  // The save laid out as the earlier release build wrote it: two words and the
  // payload at 16384, zeros from 8256.
  const u32 size = 18537;
  size_t at = 0;
  for (size_t block = 1; block < size_t(CARD_BLOCKS) && at == 0; ++block)
    if (tzReadBigU32(reinterpret_cast<const u8*>(&bytes[block * CARD_SECTOR_SIZE + 8256])) == size)
      at = block * CARD_SECTOR_SIZE;
  ASSERT_NE(at, 0u);
  const std::string payload = bytes.substr(at + 8256 + 12, size);
  std::fill(bytes.begin() + std::ptrdiff_t(at + 8256), bytes.begin() + std::ptrdiff_t(at + 40960), '\0');
  u8 words[8];
  tzWriteBigU32(words, size);
  tzWriteBigU32(words + 4, tzChecksum32(payload.data(), size));
  bytes.replace(at + 16384, 8, reinterpret_cast<const char*>(words), 8);
  bytes.replace(at + 16384 + 8, size, payload);
  {
    std::ofstream out(image, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  int enabled = -1;
  bool title = false;
  const auto questions = GoOnBoot(scratch, data, false, enabled, title);
  EXPECT_TRUE(title);
  EXPECT_EQ(questions, (std::vector<std::pair<int, int>>{{POPUP_FILE_CORRUPTED, 3}}));
  EXPECT_EQ(enabled, 0) << "going on turns card access off";
  std::ifstream in(image, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == bytes)
      << "the file is kept";

  // A full card without a file: the managing question.
  const std::string fresh = (scratch / "fresh").string();
  const auto full = GoOnBoot(scratch, fresh, true, enabled, title);
  EXPECT_TRUE(title);
  EXPECT_EQ(full, (std::vector<std::pair<int, int>>{{POPUP_NOT_ENOUGH_SPACE_CANMANAGE, 3}}));
}
#endif

TEST(HeadlessOptions, AVolumeChangedInTheOptionsIsSavedOnLeavingAndLoadedAtTheNextBoot) {
  ScratchFolder scratch;
  const std::string data = (scratch / "data").string();
  const BootResult first = Boot(scratch, data, true);
  EXPECT_TRUE(first.failedSteps.empty()) << "the first boot did not reach the " << first.failedSteps.front();
#if TZ_RELEASE
  EXPECT_EQ(first.questions, std::vector<int>{POPUP_MEMCARD_ASK_SAVE_NO_FILE})
      << "only the power-on's question on a fresh card";
#else
  EXPECT_EQ(first.questions, std::vector<int>{POPUP_ABOUTTOSAVE}) << "only the power-on's question on a fresh card";
#endif
  EXPECT_EQ(first.changed, first.music - 1);
  EXPECT_EQ(first.saved, 1) << "leaving the options saved";
  EXPECT_EQ(first.written, 1) << "the card image changed on leaving";
  const BootResult next = Boot(scratch, data, false);
  EXPECT_TRUE(next.failedSteps.empty()) << "the next boot did not reach the title";
  EXPECT_EQ(next.questions, std::vector<int>{}) << "the save loads without a question";
  EXPECT_EQ(next.music, first.changed) << "the next boot loads the changed volume";
}

}  // namespace
