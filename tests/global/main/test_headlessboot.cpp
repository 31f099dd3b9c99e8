// The release program's boot headless in fixed-frame time over the built
// disc, with scripted pads, a fresh memory card and the stored display-mode
// settings in a scratch data folder, each boot in a process of its own: on
// a component cable with B held the display-mode question comes first, A
// takes its yes, the confirmation follows and then the health warning, whose
// A ends the boot into the front end and its legal screens; the yes is
// stored, so the next boot on the cable asks again without B.  Without the
// cable the first scene is the warning.  Screenshots of each scene are
// compared with references.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/global/src/core/taskman.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "global/src/fe/bootscenes.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/main/gameclock.h"
#include "global/src/main/gameframe.h"
#include "sdk/os/os.h"
#include "sdk/pad/pad.h"
#include "tests/support/headless_frontend.h"
#include "tests/support/headless_match.h"
#include "tests/support/imagecompare.h"
#include "tests/support/scratch_folder.h"

#if TZ_RELEASE

namespace headlessboot {

enum class BootPads { Idle, HoldB };

struct BootRun {
  bool cable = false;
  BootPads pads = BootPads::Idle;
  const char* name = "";   // the result file's and the shots' stem
};

// The scene on top now.
int Top() { return int(headlessfe::FrontTop()); }

// Runs frames until the scene is on top, at most limit.
bool Until(SceneList scene, int limit) { return headlessfe::RunUntilFront(scene, limit); }

// One more frame with a screenshot into the host folder, numbered n.
void ShotFrame(int n) {
  glx_SetScreenCaptureCount(n);
  glx_ScreenShot = true;
  RunOneFrame();
}

[[noreturn]] void BootInChild(const ScratchFolder& scratch, const std::string& data, const BootRun& run,
                              const std::string& result) {
  const std::string disc = (scratch / "disc").string();
  const std::string host = (scratch / "host").string();
  if (!std::filesystem::exists(disc)) {
    CopyDiscFolder(MD_DISC_DIR, disc);
    CopyHostFolder(MD_HOST_DIR, host);
  }
  std::filesystem::create_directories(data);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  scratch.Write("pads.txt", run.pads == BootPads::HoldB ? "0 0 b\n" : "0 0 -\n");
  std::vector<std::string> arguments = {"matchday_release", "--disc",   disc,
                                        "--host",           host,       "--headless",
                                        "--fixed-frame",    "--pads",   (scratch / "pads.txt").string(),
                                        "--audio-out",      (scratch / (std::string(run.name) + ".wav")).string()};
  if (run.cable) arguments.push_back("--component-cable");
  std::ofstream out(result);
  int exitCode = 0;
  if (!headlessmatch::Start(arguments, 0x5EED0B00u, exitCode)) _exit(3);
  headlessfe::StepLog step(out);
  // The first scene the boot pushes.
  for (int f = 0; f < 200 && headlessfe::FrontTop() == SCENE_INVALID; ++f) RunOneFrame();
  out << "first " << Top() << "\n";
  if (headlessfe::FrontTop() == SCENE_PROGRESSIVE_SCAN) {
    // Let go of B; A a second into the question takes the highlighted yes.
    PADLoadScriptText("0 0 -\n", "idle");
    headlessfe::Frames(50);
    ShotFrame(0);
    headlessfe::Press("a");
    // The fade, the switch and its 3 s, then the confirmation for 3.5 s.
    const auto* question = static_cast<const ProgressiveScanScene*>(GameSceneManager::s_pInstance->GetTopHandler());
    for (int f = 0; f < 300 && !question->mCanProceed; ++f) RunOneFrame();
    step("confirmation", question->mCanProceed);
    headlessfe::Frames(40);
    ShotFrame(1);
    out << "stored " << (OSGetProgressiveMode() ? 1 : 0) << "\n";
    step("warning", Until(SCENE_HEALTH_WARNING, 400));
  }
  step("warning", headlessfe::FrontTop() == SCENE_HEALTH_WARNING);
  // Three seconds into the warning its prompt is up; A ends the boot.
  headlessfe::Frames(150);
  ShotFrame(2);
  headlessfe::Press("a");
  step("frontend", Until(SCENE_LEGAL, 300));
  out << "state " << tzTaskManager::m_pInstance->m_CurrState << "\n";
  out.close();
  std::fflush(nullptr);
  _exit(0);
}

struct BootResult {
  std::vector<std::string> failedSteps;
  int first = -1, stored = -1;
  u32 state = 0;
};

BootResult Boot(const ScratchFolder& scratch, const std::string& data, const BootRun& run) {
  const std::string result = (scratch / (std::string(run.name) + ".txt")).string();
  BootResult r;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) BootInChild(scratch, data, run, result);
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
    } else if (key == "first") {
      values >> r.first;
    } else if (key == "stored") {
      values >> r.stored;
    } else if (key == "state") {
      values >> r.state;
    }
  }
  return r;
}

void ExpectShot(const ScratchFolder& scratch, int n, const char* reference) {
  char name[16];
  std::snprintf(name, sizeof(name), "shot%03d.tga", n);
  tests::image::Image shot;
  std::string error;
  ASSERT_TRUE(tests::image::ReadImage((scratch / "host" / name).string(), &shot, &error)) << error;
  const tests::image::CompareResult compared = tests::image::CompareToReference(
      shot, std::string(MD_TEST_SOURCE_DIR) + "/reference/" + reference + ".png",
      std::string(MD_TEST_BINARY_DIR) + "/" + reference);
  EXPECT_TRUE(compared.passed) << compared.message;
}

TEST(HeadlessBoot, OnTheCableWithBHeldTheQuestionThenTheWarningThenTheFrontEndAndTheYesIsKept) {
  ScratchFolder scratch;
  const std::string data = (scratch / "data").string();
  const BootResult first = Boot(scratch, data, {true, BootPads::HoldB, "question"});
  EXPECT_TRUE(first.failedSteps.empty()) << first.failedSteps.front();
  EXPECT_EQ(first.first, int(SCENE_PROGRESSIVE_SCAN));
  EXPECT_EQ(first.stored, 1) << "the yes is stored";
  EXPECT_EQ(first.state, GAMESTATE_FRONT_END);
  ExpectShot(scratch, 0, "headless_boot_question_release");
  ExpectShot(scratch, 1, "headless_boot_answer_yes_release");
  ExpectShot(scratch, 2, "headless_boot_warning_release");
  // The next start on the cable asks again, B untouched.
  const BootResult next = Boot(scratch, data, {true, BootPads::Idle, "next"});
  EXPECT_TRUE(next.failedSteps.empty()) << next.failedSteps.front();
  EXPECT_EQ(next.first, int(SCENE_PROGRESSIVE_SCAN));
}

TEST(HeadlessBoot, WithoutTheCableTheWarningComesFirst) {
  ScratchFolder scratch;
  const BootResult r = Boot(scratch, (scratch / "data").string(), {false, BootPads::HoldB, "warning"});
  EXPECT_TRUE(r.failedSteps.empty()) << r.failedSteps.front();
  EXPECT_EQ(r.first, int(SCENE_HEALTH_WARNING));
  EXPECT_EQ(r.state, GAMESTATE_FRONT_END);
}

}  // namespace headlessboot

#endif
