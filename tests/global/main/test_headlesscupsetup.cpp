// The cup and tournament set-up of the program on the default disc, headless
// in fixed-frame time over a fresh scratch memory card, each boot in a
// process of its own, everything by pad 0 from the main menu: a Mushroom cup
// chosen, its options kept, its captain and sidekick picked and confirmed
// into the standings with the automatic save on top.  The development
// program's next boot on that card continues the cup in progress; its
// "cupcheat" carries an eight-team knockout tournament (Y fills the rows,
// one row plays for the pad) through its three matches to the end and the
// tournament-over question, whose yes leads to the main menu.  The release
// program asks before a new cup overwrites the one in progress.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "global/src/db/gameinfo.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/cup/cupchoosecaptainscene.h"
#include "global/src/fe/cup/cuphubscene.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/mainmenu.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/saveloadscene.h"
#include "global/src/main/gameframe.h"
#include "sdk/card/card.h"
#include "sdk/pad/pad.h"
#include "tests/support/headless_frontend.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

namespace {

enum SetupRun { RUN_NEW_CUP, RUN_CONTINUE_CUP, RUN_TOURNAMENT, RUN_TOURNAMENT_BRAG };

// One frame, writing each time the save scene comes up.
void SetupFrame(std::ostream& out) {
  static bool s_Saving = false;
  RunOneFrame();
  const bool saving = GameSceneManager::s_pInstance->IsOnStack(SCENE_SAVE);
  if (saving && !s_Saving) out << "save\n";
  s_Saving = saving;
}

void SetupFrames(int n, std::ostream& out) {
  for (int f = 0; f < n; ++f) SetupFrame(out);
}

// Runs until the scene is on top, answering the save scene's questions and
// its about-to-save slide on the way with A (their first option) and writing
// every question's kind.
bool SetupRunUntil(SceneList scene, int limit, std::ostream& out) {
  for (int f = 0; f < limit && headlessfe::FrontTop() != scene; ++f) {
    if (headlessfe::PassHealthWarning()) continue;
    if (headlessfe::FrontTop() == SCENE_POPUP_MENU) {
      const auto* question = static_cast<const FEPopupMenu*>(GameSceneManager::s_pInstance->GetTopHandler());
      out << "question " << question->mType << "\n";
      SetupFrames(30, out);
      headlessfe::Press("a");
      continue;
    }
    if (headlessfe::AboutToSaveSlideUp()) {
      SetupFrames(30, out);
      headlessfe::Press("a");
      continue;
    }
    SetupFrame(out);
  }
  return headlessfe::FrontTop() == scene;
}

// The question on top: its kind written; false when there is none.
bool SetupQuestion(int limit, std::ostream& out) {
  for (int f = 0; f < limit && headlessfe::FrontTop() != SCENE_POPUP_MENU; ++f) SetupFrame(out);
  if (headlessfe::FrontTop() != SCENE_POPUP_MENU) return false;
  out << "asked " << static_cast<const FEPopupMenu*>(GameSceneManager::s_pInstance->GetTopHandler())->mType << "\n";
  SetupFrames(30, out);
  return true;
}

// The save on top of a scene runs out (its questions answered).
bool SetupSaveDone(int limit, std::ostream& out) {
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  for (int f = 0; f < limit && scenes->IsOnStack(SCENE_SAVE); ++f) {
    if (headlessfe::FrontTop() == SCENE_POPUP_MENU) {
      out << "question " << static_cast<const FEPopupMenu*>(scenes->GetTopHandler())->mType << "\n";
      SetupFrames(30, out);
      headlessfe::Press("a");
      continue;
    }
    if (headlessfe::AboutToSaveSlideUp()) {
      SetupFrames(30, out);
      headlessfe::Press("a");
      continue;
    }
    SetupFrame(out);
  }
  return !scenes->IsOnStack(SCENE_SAVE);
}

// From the main menu, the menu's item `downs` rows below the first.
void SetupMenuItem(int downs, std::ostream& out) {
  for (int i = 0; i < downs; ++i) headlessfe::Press("down");
  headlessfe::Press("a");
  SetupFrames(10, out);
}

// A Mushroom cup from the main menu to its standings.
void NewCup(headlessfe::StepLog& step, std::ostream& out) {
  SetupMenuItem(1, out);
  step("choosecup", SetupRunUntil(SCENE_CUP_CHOOSE_CUP, 300, out));
  SetupFrames(90, out);
  headlessfe::Press("a");
  step("options", SetupRunUntil(SCENE_CUP_OPTIONS_INITIAL_CUP, 300, out));
  SetupFrames(60, out);
  headlessfe::Press("a");
  step("captain", SetupRunUntil(SCENE_CUP_CHOOSE_CAPTAIN, 300, out));
  SetupFrames(150, out);
  headlessfe::Press("right");   // Fennet
  headlessfe::Press("a");
  SetupFrames(20, out);
  headlessfe::Press("a");
  SetupFrames(60, out);
  auto* captain = static_cast<CupChooseCaptainSceneV2*>(GameSceneManager::s_pInstance->GetTopHandler());
  out << "ready " << int(captain->mState) << " " << captain->mNumImagesLoaded << "\n";
  headlessfe::Press("a");
  step("standings", SetupRunUntil(SCENE_CUP_STANDINGS, 300, out));
  step("saved", SetupSaveDone(1500, out));
  GameInfoManager* info = GameInfoManager::s_pInstance;
  out << "cup " << info->mCurrentMode << " " << info->GetCurrentRoundNumber() << " " << info->GetUserSelectedCupTeam()
      << " " << (info->mCurrentCup->mCupStarted ? 1 : 0) << "\n";
}

// One match of the tournament from its hub, the cheater giving the user's
// side the win.
bool TournamentMatch(std::ostream& out) {
  headlessfe::Press("a");
  if (!SetupRunUntil(SCENE_CHOOSE_SIDES_TOURNAMENT, 120, out)) return false;
  SetupFrames(120, out);
  auto* sides = static_cast<SHChooseSides2*>(GameSceneManager::s_pInstance->GetTopHandler());
  GameInfoManager* info = GameInfoManager::s_pInstance;
  const bool userHome = info->GetTeam(0) == info->GetUserSelectedCupTeam();
  if (sides->mChooseSide.mPlayingSides[0] == -1) headlessfe::Press(userHome ? "left" : "right");
  headlessfe::Press("a");
  if (!SetupRunUntil(SCENE_CUP_CHEATER, 600, out)) return false;
  SetupFrames(60, out);
  headlessfe::Press("down");
  if (!userHome) headlessfe::Press("down");
  headlessfe::Press("a");
  return true;
}

// The tournament hub on top, its animations done; its round written.
bool TournamentHub(std::ostream& out) {
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  for (int f = 0; f < 900; ++f) {
    const SceneList top = headlessfe::FrontTop();
    if (top == SCENE_TOURNAMENT_STANDINGS || top == SCENE_TOURNAMENT_STANDINGS_ANIM) {
      auto* hub = static_cast<CupHubScene*>(scenes->GetTopHandler());
      if (hub->m_pFEScene != nullptr && !hub->mDoAnimations && hub->mSlideSwitchDelay <= 0.0f &&
          !hub->mAllKnockoutAnimations)
        break;
    } else if (top == SCENE_POPUP_MENU) {
      out << "question " << static_cast<const FEPopupMenu*>(scenes->GetTopHandler())->mType << "\n";
      SetupFrames(30, out);
      headlessfe::Press("a");
      continue;
    }
    SetupFrame(out);
  }
  const SceneList top = headlessfe::FrontTop();
  if (top != SCENE_TOURNAMENT_STANDINGS && top != SCENE_TOURNAMENT_STANDINGS_ANIM) return false;
  SetupFrames(30, out);
  out << "hub " << int(top) << " " << GameInfoManager::s_pInstance->GetCurrentRoundNumber() << "\n";
  return true;
}

[[noreturn]] void SetupBootInChild(const ScratchFolder& scratch, const std::string& data, SetupRun run,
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
  std::vector<std::string> args = {"matchday", "--disc", disc, "--host", host, "--headless", "--fixed-frame", "--pads",
                                   (scratch / "pads.txt").string(), "--audio-out", (scratch / "setup.wav").string()};
  if (run == RUN_TOURNAMENT || run == RUN_TOURNAMENT_BRAG) args.push_back("cupcheat=true");
  if (!headlessmatch::Start(args, 0x5EED0404u, exitCode)) _exit(3);
  headlessfe::StepLog step(out);
  step("title", SetupRunUntil(SCENE_TITLE, 3000, out));
  SetupFrames(60, out);
  GameInfoManager* info = GameInfoManager::s_pInstance;
  const BaseCup* mushroom = info->GetCup(GM_MUSHROOM_CUP);
  out << "loaded " << (mushroom != nullptr && mushroom->mCupStarted ? 1 : 0) << "\n";
  headlessfe::Press("start");
  step("menu", SetupRunUntil(SCENE_MAIN_MENU, 300, out));
  SetupFrames(120, out);
  if (run == RUN_NEW_CUP) {
    const std::string before = [] {
      std::ifstream in(CARDGetImagePath(0), std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    NewCup(step, out);
    std::ifstream in(CARDGetImagePath(0), std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out << "written " << (after != before && !after.empty() ? 1 : 0) << "\n";
#if TZ_RELEASE
    // Back to the menu, and the same cup again: continue or start anew; a
    // new one asks whether to overwrite the cup in progress.
    SetupFrames(120, out);
    headlessfe::Press("b");
    step("endcup", SetupQuestion(60, out));
    headlessfe::Press("down");
    headlessfe::Press("a");
    step("menuagain", SetupRunUntil(SCENE_MAIN_MENU, 300, out));
    SetupFrames(120, out);
    // The release menu comes back on the item last accepted: the cups.
    out << "last item " << SHMainMenu::mLastMenuItem << "\n";
    SetupMenuItem(0, out);
    step("choosecupagain", SetupRunUntil(SCENE_CUP_CHOOSE_CUP, 300, out));
    SetupFrames(90, out);
    headlessfe::Press("a");
    step("startnew", SetupQuestion(60, out));
    headlessfe::Press("down");
    headlessfe::Press("a");
    step("overwrite", SetupQuestion(60, out));
    headlessfe::Press("down");
    headlessfe::Press("a");
    step("optionsagain", SetupRunUntil(SCENE_CUP_OPTIONS_INITIAL_CUP, 120, out));
#endif
  } else if (run == RUN_CONTINUE_CUP) {
    SetupMenuItem(1, out);
    step("choosecup", SetupRunUntil(SCENE_CUP_CHOOSE_CUP, 300, out));
    SetupFrames(90, out);
    headlessfe::Press("a");
    step("startnew", SetupQuestion(60, out));
    headlessfe::Press("a");   // continue
    step("standings", SetupRunUntil(SCENE_CUP_STANDINGS, 120, out));
    out << "cup " << info->mCurrentMode << " " << info->GetCurrentRoundNumber() << " " << info->GetUserSelectedCupTeam()
        << "\n";
  } else {
    SetupMenuItem(3, out);
    step("params", SetupRunUntil(SCENE_TOURN_SETPARAMS, 300, out));
    SetupFrames(60, out);
    headlessfe::Press("right");   // knockout, 4 teams
    headlessfe::Press("down");
    headlessfe::Press("right");   // 8 teams
    headlessfe::Press("a");
    step("options", SetupRunUntil(SCENE_CUP_OPTIONS_INITIAL_TOURN, 300, out));
    SetupFrames(60, out);
    headlessfe::Press("a");
    step("teams", SetupRunUntil(SCENE_TOURN_SETTEAMS, 300, out));
    SetupFrames(120, out);
    headlessfe::Press("y");
    headlessfe::Press("left");   // the last row plays for the pad
    headlessfe::Press("start");
    step("standings", SetupRunUntil(SCENE_TOURNAMENT_STANDINGS, 300, out));
    step("saved", SetupSaveDone(1500, out));
    out << "tournament " << info->mCurrentMode << " " << int(info->mCustomTournamentInfo.m_tournMode) << " "
        << info->GetNumPlayingTeams() << " " << info->GetNumHumanTeams() << " " << info->GetCurrentRoundNumber() << "\n";
    for (int match = 0; match < 3; ++match) {
      step("hub", TournamentHub(out));
      step("match", TournamentMatch(out));
    }
    step("lasthub", TournamentHub(out));
    if (run == RUN_TOURNAMENT_BRAG) {
      // A second human row (a computer team the pad never played): the
      // tournament ends in its awards, then the save and the menu.
      BaseCup* cup = info->mCurrentCup;
      for (int k = 0; k < info->GetNumPlayingTeams(); ++k) {
        const eTeamID team = info->GetTeamStatsByIndex(static_cast<unsigned short>(k)).mTeamIndex;
        if ((cup->mHumanTeams & (1u << team)) != 0) continue;
        cup->mHumanTeams = static_cast<u16>(cup->mHumanTeams | (1u << team));
        break;
      }
      headlessfe::Press("a");
      step("awards", SetupRunUntil(SCENE_TOURNEY_BRAG, 300, out));
      out << "awarded " << info->GetNumHumanTeams() << "\n";
      SetupFrames(10, out);
      headlessfe::Press("a");   // skips the rows flying in
      SetupFrames(10, out);
      headlessfe::Press("a");
      step("menuafterawards", SetupRunUntil(SCENE_MAIN_MENU, 900, out));
    } else {
      headlessfe::Press("a");
      step("over", SetupQuestion(60, out));
      headlessfe::Press("down");   // yes
      headlessfe::Press("a");
      step("menuagain", SetupRunUntil(SCENE_MAIN_MENU, 300, out));
    }
  }
  out.close();
  std::fflush(nullptr);
  _exit(0);
}

struct SetupResult {
  std::string failedStep;
  std::vector<std::string> lines;
};

SetupResult SetupBoot(const ScratchFolder& scratch, const std::string& data, SetupRun run) {
  const std::string result = (scratch / "result.txt").string();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) SetupBootInChild(scratch, data, run, result);
  SetupResult r;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.failedStep = "the process (status " + std::to_string(status) + ")";
    return r;
  }
  std::ifstream in(result);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream values(line);
    std::string key, what;
    int ok = 0;
    values >> key;
    if (key == "step") {
      values >> what >> ok;
      if (ok != 1 && r.failedStep.empty()) r.failedStep = what;
    } else {
      r.lines.push_back(line);
    }
  }
  return r;
}

std::vector<std::string> SetupKeyed(const SetupResult& r, const std::string& key) {
  std::vector<std::string> lines;
  for (const std::string& l : r.lines)
    if (l.compare(0, key.size() + 1, key + " ") == 0) lines.push_back(l.substr(key.size() + 1));
  return lines;
}

std::string SetupJoined(const SetupResult& r) {
  std::string text;
  for (const std::string& l : r.lines) text += l + "\n";
  return text;
}

std::string Str(int v) { return std::to_string(v); }

TEST(HeadlessCupSetup, AMushroomCupIsSetUpByPadIntoItsStandingsAndSavedAndTheNextBootContinuesIt) {
  ScratchFolder scratch;
  const std::string data = (scratch / "data").string();
  const SetupResult first = SetupBoot(scratch, data, RUN_NEW_CUP);
  ASSERT_TRUE(first.failedStep.empty()) << "the first boot stopped at " << first.failedStep << "\n" << SetupJoined(first);
  EXPECT_EQ(SetupKeyed(first, "ready"), std::vector<std::string>{Str(CUP_STATE_READY) + " " + Str(CUP_CAPT_NUM_IMAGES)});
  EXPECT_EQ(SetupKeyed(first, "cup"),
            std::vector<std::string>{Str(GM_MUSHROOM_CUP) + " 0 " + Str(TEAM_FENNET) + " 1"})
      << SetupJoined(first);
  EXPECT_EQ(SetupKeyed(first, "written"), std::vector<std::string>{"1"}) << "the automatic save wrote the card";
#if TZ_RELEASE
  EXPECT_EQ(SetupKeyed(first, "asked"),
            (std::vector<std::string>{Str(POPUP_END_CUP), Str(POPUP_START_NEW_CUP), Str(POPUP_REALLY_OVERWRITE)}))
      << SetupJoined(first);
#else
  const SetupResult next = SetupBoot(scratch, data, RUN_CONTINUE_CUP);
  ASSERT_TRUE(next.failedStep.empty()) << "the next boot stopped at " << next.failedStep << "\n" << SetupJoined(next);
  EXPECT_EQ(SetupKeyed(next, "loaded"), std::vector<std::string>{"1"}) << "the save holds the cup in progress";
  EXPECT_EQ(SetupKeyed(next, "asked"), std::vector<std::string>{Str(POPUP_START_NEW_CUP)});
  EXPECT_EQ(SetupKeyed(next, "cup"), std::vector<std::string>{Str(GM_MUSHROOM_CUP) + " 0 " + Str(TEAM_FENNET)})
      << SetupJoined(next);
#endif
}

TEST(HeadlessCupSetup, AnEightTeamKnockoutFilledByYRunsWithTheCheaterToItsEndAndTheMainMenu) {
#if TZ_RELEASE
  GTEST_SKIP() << "the release program has no cup cheater";
#endif
  ScratchFolder scratch;
  const SetupResult run = SetupBoot(scratch, (scratch / "data").string(), RUN_TOURNAMENT);
  ASSERT_TRUE(run.failedStep.empty()) << "the tournament stopped at " << run.failedStep << "\n" << SetupJoined(run);
  EXPECT_EQ(SetupKeyed(run, "tournament"),
            std::vector<std::string>{Str(GM_TOURNAMENT) + " " + Str(TM_KNOCKOUT) + " 8 1 " +
                                     Str(GAMEINFO_ROUND_QUARTER_FINAL)})
      << SetupJoined(run);
  const std::vector<std::string> hubs = SetupKeyed(run, "hub");
  ASSERT_EQ(hubs.size(), 4u) << SetupJoined(run);
  EXPECT_EQ(hubs.back(), Str(SCENE_TOURNAMENT_STANDINGS_ANIM) + " " + Str(GAMEINFO_ROUND_FINISHED)) << SetupJoined(run);
  EXPECT_EQ(SetupKeyed(run, "asked"), std::vector<std::string>{Str(POPUP_TOURNEY_OVER)});
}

TEST(HeadlessCupSetup, AnEightTeamKnockoutWithTwoHumanRowsEndsInItsAwardsAndASave) {
#if TZ_RELEASE
  GTEST_SKIP() << "the release program has no cup cheater";
#endif
  ScratchFolder scratch;
  const SetupResult run = SetupBoot(scratch, (scratch / "data").string(), RUN_TOURNAMENT_BRAG);
  ASSERT_TRUE(run.failedStep.empty()) << "the tournament stopped at " << run.failedStep << "\n" << SetupJoined(run);
  EXPECT_TRUE(SetupKeyed(run, "asked").empty()) << "no tournament-over question" << SetupJoined(run);
  EXPECT_EQ(SetupKeyed(run, "awarded"), std::vector<std::string>{"2"}) << SetupJoined(run);
  // The awards' A saves on the way to the menu.
  const std::vector<std::string>& lines = run.lines;
  const auto awarded = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("awarded", 0) == 0; });
  EXPECT_NE(std::find(awarded, lines.end(), std::string("save")), lines.end()) << SetupJoined(run);
}

}  // namespace
