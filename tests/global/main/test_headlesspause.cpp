// A friendly paused, resumed, played to the whistle, played again and quit,
// headless in fixed-frame time, in a process of its own: the friendly set up
// by pad from the title to the kick-off; START opens the pause menu and A on
// its first entry resumes the match once the entries have slid out; the
// shortest game time ends level, and in the sudden death that follows pad 0
// plays on until a goal; the whistle brings the statistics, whose A leads to
// the post-game menu; its rematch kicks the same teams off again; START, up to
// quit, A and yes leave the match for the main menu.  A lesson match from
// the main menu's Scorza 101 item opens on the lesson menu before its
// kick-off; its lessons entry, a lesson, the lesson's movie (or its absence)
// and Y on the page start play.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/global/src/eventman/eventman.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/frontend.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/main/gameframe.h"
#include "sdk/pad/pad.h"
#include "tests/support/headless_frontend.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

namespace {

SceneList PauseOverlayTop() {
  const OverlayManager* m = OverlayManager::s_pInstance;
  return m != nullptr && m->mCurrentStackDepth > 0 ? m->m_sceneStack[m->mCurrentStackDepth - 1] : SCENE_INVALID;
}

bool PauseRunUntilOverlay(SceneList scene, int limit) {
  for (int f = 0; f < limit && PauseOverlayTop() != scene; ++f) RunOneFrame();
  return PauseOverlayTop() == scene;
}

// Frames the match may take from the resume to the statistics: four minutes
// (the goal's celebration and replay and the end of the game's presentation
// come before them).
// The ten seconds of play end level, and sudden death waits for a goal.  With
// the pad at rest the player it steers stands with the ball and the
// computer's side never attacks him for it, so no goal comes; the pad plays
// instead (the seed's goal comes about 46 s after the resume in the
// development program, 70 s in the release program).
constexpr int kPauseFramesToSummary = 60 * 240;

// Pad 0 plays on for up to the frames given, or until the statistics come:
// the stick held right and B (shoot) tapped every 40 reads, and A between
// them, which skips the end of the game's highlight reel (it repeats until a
// user skips it).
bool PausePlayUntilSummary(int limit) {
  std::string script;
  for (int f = 0; f < limit; f += 40)
    script += std::to_string(f) + " 0 b 1 0\n" + std::to_string(f + 1) + " 0 - 1 0\n" + std::to_string(f + 20) +
              " 0 a 1 0\n" + std::to_string(f + 21) + " 0 - 1 0\n";
  PADLoadScriptText(script.c_str(), "play");
  const bool reached = PauseRunUntilOverlay(OVERLAY_SUMMARY, limit);
  // The pad stops there: its A taps would page on through the menus.
  PADLoadScriptText("0 0 -\n", "rest");
  return reached;
}

u32 s_PauseKickOffs = 0;
void PauseHearKickOff(Event* event, void*) {
  if (event->m_uEventID == GE_KICKOFF) ++s_PauseKickOffs;
}

bool PauseRunUntilKickOff(u32 count, int limit) {
  for (int f = 0; f < limit && s_PauseKickOffs < count; ++f) RunOneFrame();
  return s_PauseKickOffs >= count;
}

// The program started on a copy of the disc in the scratch folder, pad 0
// plugged in.
void PauseStartProgram(const ScratchFolder& scratch, u32 seed) {
  const std::string disc = (scratch / "disc").string();
  const std::string host = (scratch / "host").string();
  CopyDiscFolder(MD_DISC_DIR, disc);
  CopyHostFolder(MD_HOST_DIR, host);
  scratch.Write("pads.txt", "0 0 -\n");
  int exitCode = 0;
  if (!headlessmatch::Start({"matchday", "--disc", disc, "--host", host, "--headless", "--fixed-frame", "--pads",
                             (scratch / "pads.txt").string(), "--audio-out",
                             (scratch / "pause.wav").string(), "Game Duration=10", "DisableMemCard=true"},
                            seed, exitCode)) {
    _exit(3);
  }
  g_pEventManager->AddEventHandler(&PauseHearKickOff, nullptr, EVENT_ALL_GROUPS);
}

// Both sides' captains and sidekicks by the one pad, pad 0 at home, the
// first stadium (a lesson match has none to choose).
bool PauseSetUpSides(bool lesson = false) {
  if (!headlessfe::RunUntilFront(SCENE_CHOOSE_CAPTAINS, 300)) return false;
  headlessfe::Frames(150);
  for (int i = 0; i < 4; ++i) {
    headlessfe::Press("a");
    headlessfe::Frames(30);
  }
  headlessfe::Press("left");
  headlessfe::Frames(10);
  headlessfe::Press("a");
  if (lesson) return true;
  if (!headlessfe::RunUntilFront(SCENE_STADIUM_SELECT, 300)) return false;
  headlessfe::Frames(60);
  headlessfe::Press("a");
  return true;
}

[[noreturn]] void RunPauseInChild(const ScratchFolder& scratch, const std::string& result) {
  std::ofstream out(result);
  PauseStartProgram(scratch, 0x5EED0343u);
  headlessfe::StepLog step(out);
  // The friendly, set up as a player does.
  headlessfe::BootToMainMenu(step);
  headlessfe::Press("a");
  step("sides", PauseSetUpSides());
  step("kickoff", PauseRunUntilKickOff(1, 3000));
  const eTeamID team0 = GameInfoManager::s_pInstance->GetTeam(0);
  const eTeamID team1 = GameInfoManager::s_pInstance->GetTeam(1);
  // (The release program takes START only 1.5 s into a match.)
  headlessfe::Frames(120);

  // Paused and resumed.
  headlessfe::Press("start");
  step("pause", PauseRunUntilOverlay(IGSCENE_PAUSE, 50));
  headlessfe::Frames(30);
  headlessfe::Press("a");
  for (int f = 0; f < 200 && (FrontEnd::m_bInPauseMenuState || CurrentGameState() != GAMESTATE_MATCH_PLAY); ++f)
    RunOneFrame();
  step("resumed", !FrontEnd::m_bInPauseMenuState && CurrentGameState() == GAMESTATE_MATCH_PLAY);

  // Sudden death's goal, the whistle, the statistics and the post-game menu.
  step("summary", PausePlayUntilSummary(kPauseFramesToSummary));
  headlessfe::Frames(60);
  headlessfe::Press("a");
  step("postgame", PauseRunUntilOverlay(IGSCENE_PAUSE_POST_GAME, 100));
  headlessfe::Frames(60);
  headlessfe::Press("a");
  step("rematch", PauseRunUntilKickOff(2, 3000));
  out << "teams " << (GameInfoManager::s_pInstance->GetTeam(0) == team0 && GameInfoManager::s_pInstance->GetTeam(1) == team1)
      << "\n";
  headlessfe::Frames(120);

  // Quit: the plain question, yes.
  headlessfe::Press("start");
  step("pause_again", PauseRunUntilOverlay(IGSCENE_PAUSE, 50));
  headlessfe::Frames(30);
  headlessfe::Press("up");
  headlessfe::Press("a");
  step("question", PauseRunUntilOverlay(OVERLAY_POPUP, 50));
  headlessfe::Frames(30);
  headlessfe::Press("down");
  headlessfe::Press("a");
  step("main_menu", headlessfe::RunUntilFront(SCENE_MAIN_MENU, 3000));
  out.close();
  std::fflush(nullptr);
  _exit(0);
}

[[noreturn]] void RunLessonInChild(const ScratchFolder& scratch, const std::string& result) {
  std::ofstream out(result);
  PauseStartProgram(scratch, 0x5EED0344u);
  headlessfe::StepLog step(out);
  headlessfe::BootToMainMenu(step);
  for (int i = 0; i < 4; ++i) {
    headlessfe::Press("down");
    headlessfe::Frames(10);
  }
  headlessfe::Press("a");
  step("sides", PauseSetUpSides(true));
  step("lesson_menu", PauseRunUntilOverlay(IGSCENE_SCORZA_101_PAUSE, 3000));
  headlessfe::Frames(5);
  step("before_kickoff", CurrentGameState() == GAMESTATE_PAUSED);
  headlessfe::Frames(30);
  headlessfe::Press("a");
  step("lessons", PauseRunUntilOverlay(IGSCENE_LESSON_SELECT, 50));
  headlessfe::Frames(30);
  headlessfe::Press("a");
  step("lesson", PauseRunUntilOverlay(IGSCENE_LESSON, 50));
  headlessfe::Frames(30);
  headlessfe::Press("a");
  bool movie = false;
  for (int f = 0; f < 50 && !movie; ++f) {
#if TZ_RELEASE
    movie = PauseOverlayTop() == IGSCENE_LESSON_MOVIE_PLAYER;
#else
    movie = PauseOverlayTop() == SCENE_MOVIE_PLAYER;
#endif
    if (!movie) RunOneFrame();
  }
  out << "movie " << movie << "\n";
  step("lesson_again", PauseRunUntilOverlay(IGSCENE_LESSON, 3000));
  headlessfe::Frames(30);
  headlessfe::Press("y");
  for (int f = 0; f < 100 && CurrentGameState() != GAMESTATE_MATCH_PLAY; ++f) RunOneFrame();
  step("play", CurrentGameState() == GAMESTATE_MATCH_PLAY && !FrontEnd::m_bInPauseMenuState);
  out.close();
  std::fflush(nullptr);
  _exit(0);
}

// The child's result file: every step reached, and the values it wrote.
int PauseSteps(const std::string& file, int* value, const char* valueKey) {
  std::ifstream in(file);
  std::string key;
  int steps = 0;
  while (in >> key) {
    std::string rest;
    std::getline(in, rest);
    std::istringstream values(rest);
    if (key == "step") {
      std::string what;
      int ok = 0;
      values >> what >> ok;
      EXPECT_EQ(ok, 1) << "the run did not reach: " << what << rest;
      ++steps;
    } else if (key == valueKey) {
      values >> *value;
    }
  }
  return steps;
}

TEST(HeadlessPause, ALessonMatchOpensOnTheLessonMenuAndALessonsPageStartsPlay) {
  ScratchFolder scratch;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) RunLessonInChild(scratch, (scratch / "result.txt").string());
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  int movie = 0;
  EXPECT_EQ(PauseSteps((scratch / "result.txt").string(), &movie, "movie"), 9);
  EXPECT_EQ(movie, 1) << "the lesson's movie scene";
}

TEST(HeadlessPause, AFriendlyIsPausedResumedPlayedAgainAndQuitForTheMainMenu) {
  ScratchFolder scratch;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) RunPauseInChild(scratch, (scratch / "result.txt").string());
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  int sameTeams = 0;
  EXPECT_EQ(PauseSteps((scratch / "result.txt").string(), &sameTeams, "teams"), 12);
  EXPECT_EQ(sameTeams, 1) << "the rematch keeps the teams";
}

}  // namespace
