// A whole Mushroom cup of the program on the default disc, headless in
// fixed-frame time, through the state transitions: the user's three matches
// are short headless matches (the computer plays both sides), the other
// matches of each round are simulated as the match is entered, and the cup
// must end with its history dated by the console clock.  Each match counts
// once in the standings; the same seed and clock repeat the whole save
// payload, and another seed gives other results.
//
// Each cup runs in a process of its own, forked before anything starts; the
// three run side by side.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/global/src/core/taskman.h"
#include "global/src/ai/game.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/cup/cuphubscene.h"
#include "global/src/fe/cup/cuptrophyscene.h"
#include "global/src/fe/spoilsscene.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/main/gameclock.h"
#include "global/src/main/gameframe.h"
#include "global/src/main/transitiontask.h"
#include "global/src/render/presentation.h"
#include "sdk/os/os.h"
#include "sdk/pad/pad.h"
#include "tests/support/headless_frontend.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

namespace {

// The console clock the cups end by: 1 March 2026, noon UTC.
constexpr OSTime kCupClock = OSTime(825681600) * OS_TIMER_CLOCK;
// Frames one user match may take, and the frames the front end gets after it.
constexpr int kCupMatchFrames = 60 * 150;
constexpr int kCupFrontEndFrames = 20;

// What a cup's process saw.
struct CupRun {
  std::string failure;
  int round = 0;
  int userMatches = 0;
  int records = 0;
  int year = 0, month = 0, day = 0;
  int place = 0;
  int points = 0, wins = 0, otLosses = 0, played = 0;
  bool pointsAdd = true;
  std::string payload;   // the hash of the save payload
  std::vector<std::string> scores;
};

// Runs frames until the state is reached; false after the limit.
bool CupReachState(u32 state, int limit) {
  for (int f = 0; f < limit && CurrentGameState() != state; ++f) RunOneFrame();
  return CurrentGameState() == state;
}

[[noreturn]] void RunCupInChild(const ScratchFolder& scratch, u32 seed, const std::string& result) {
  const std::string disc = (scratch / "disc").string();
  const std::string host = (scratch / "host").string();
  CopyDiscFolder(MD_DISC_DIR, disc);
  CopyHostFolder(MD_HOST_DIR, host);
  // No pad is plugged in: the computer plays both sides.
  scratch.Write("pads.txt", "# no pads\n");
  int exitCode = 0;
  OSSetFixedTime(true, kCupClock);
  if (!headlessmatch::Start({"matchday", "--disc", disc, "--host", host, "--headless", "--fixed-frame", "--pads",
                             (scratch / "pads.txt").string(), "--audio-out", (scratch / "cup.wav").string(),
                             "Game Duration=10", "DisableMemCard=true"},
                            seed, exitCode)) {
    std::fprintf(stderr, "the program stopped before its first frame (%d)\n", exitCode);
    _exit(3);
  }
  // The program boots into the front end; the cup starts as from the main
  // menu, after the boot screens (which the release program's boot front
  // end shows until they are passed).
  if (!CupReachState(GAMESTATE_FRONT_END, 600)) _exit(5);
  TransitionTask::gAlreadyBooted = true;
  for (int f = 0; f < kCupFrontEndFrames; ++f) RunOneFrame();
  GameInfoManager* info = GameInfoManager::s_pInstance;
  // The captain choice of the cup: the user's Vantor against three others.
  info->SetMode(GM_MUSHROOM_CUP);
  eTeamID lineup[4] = {TEAM_VANTOR, TEAM_BELMO, TEAM_QUERRA, TEAM_FENNET};
  eSidekickID sidekicks[4] = {SK_NIBBET, SK_DRUBBLE, SK_CLANGOS, SK_SNOUTA};
  info->SetUserSelectedCupTeam(TEAM_VANTOR);
  info->SetUserSelectedCupSidekick(SK_NIBBET);
  info->SetupRoundRobinSchedule(lineup, sidekicks);
  info->IncreaseRoundNumber();
  std::ofstream out(result);
  int matches = 0;
  while (info->GetCurrentRoundNumber() != GAMEINFO_ROUND_FINISHED && matches < 4) {
    // The hub: the user's match of the round, played by the computer.
    if (!info->DetermineNextMatchups(MATCHUP_STOP_AT_HUMAN | MATCHUP_ADVANCE)) break;
    info->ResetPlayingSides();
    BasicGameInfo* match = info->mGameInfo[GM_MUSHROOM_CUP];
    tzTaskManager::SetNextState(GAMESTATE_MATCH_PLAY);
    if (!CupReachState(GAMESTATE_MATCH_PLAY, 600)) _exit(6);
    const u32 ends = Presentation::Instance()->m_nEndOfGameCalls;
    for (int f = 0; f < kCupMatchFrames && Presentation::Instance()->m_nEndOfGameCalls == ends; ++f) RunOneFrame();
    if (Presentation::Instance()->m_nEndOfGameCalls == ends) _exit(7);
    ++matches;
    tzTaskManager::SetNextState(GAMESTATE_FRONT_END);
    if (!CupReachState(GAMESTATE_FRONT_END, 600)) _exit(8);
    for (int f = 0; f < kCupFrontEndFrames; ++f) RunOneFrame();
    out << "score " << match->mTeamIndex[0] << " " << match->mFinalScore[0] << " " << match->mTeamIndex[1] << " "
        << match->mFinalScore[1] << "\n";
  }
  for (int r = 0; r < 3; ++r)
    for (int g = 0; g < 2; ++g) {
      const BasicGameInfo* game = info->mMushroomCupSeries.GetGameInfo(r, g);
      out << "result " << r << " " << g << " " << game->mFinalScore[0] << " " << game->mFinalScore[1] << "\n";
    }
  out << "round " << info->GetCurrentRoundNumber() << "\n";
  out << "matches " << matches << "\n";
  const Spoil& spoil = info->mUserInfo.mSpoils[GM_MUSHROOM_CUP - 1];
  const CupDate& date = spoil.mCupHistory[0].mDate;
  out << "records " << int(spoil.mNumRecords) << "\n";
  out << "date " << date.year << " " << date.mon << " " << date.mday << "\n";
  out << "place " << int(spoil.mCupHistory[0].mPlace) << "\n";
  int points = 0, wins = 0, otLosses = 0, played = 0;
  bool add = true;
  for (const TeamStats& e : info->mMushroomCupSeries.mTeamStats) {
    points += e.mNumPoints;
    wins += e.mNumWins;
    otLosses += e.mNumOTLosses;
    played += e.mPlayerTotalStats.mNumGamesPlayed;
    add = add && e.mNumPoints == 3 * e.mNumWins + e.mNumOTLosses;
  }
  out << "standings " << points << " " << wins << " " << otLosses << " " << played << " " << add << "\n";
  std::vector<u8> payload(info->GetMemoryCardDataSize());
  info->GetMemoryCardData(payload.data());
  headlessmatch::Hash hash;
  hash.Add(payload.data(), payload.size());
  out << "payload " << std::hex << hash.Value() << std::dec << "\n";
  out.close();
  std::fflush(nullptr);
  _exit(out ? 0 : 4);
}

// Starts a cup's process; CupResult reads what it saw.
pid_t StartCup(const ScratchFolder& scratch, u32 seed) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) RunCupInChild(scratch, seed, (scratch / "result.txt").string());
  return child;
}

CupRun CupResult(const ScratchFolder& scratch, pid_t child) {
  CupRun run;
  if (child < 0) {
    run.failure = "fork failed";
    return run;
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    run.failure = "the cup's process failed (status " + std::to_string(status) + ")";
    return run;
  }
  std::ifstream in((scratch / "result.txt").string());
  std::string key;
  while (in >> key) {
    std::string rest;
    std::getline(in, rest);
    std::istringstream values(rest);
    if (key == "round") values >> run.round;
    else if (key == "matches") values >> run.userMatches;
    else if (key == "records") values >> run.records;
    else if (key == "date") values >> run.year >> run.month >> run.day;
    else if (key == "place") values >> run.place;
    else if (key == "standings") values >> run.points >> run.wins >> run.otLosses >> run.played >> run.pointsAdd;
    else if (key == "payload") values >> run.payload;
    else if (key == "score" || key == "result") run.scores.push_back(key + rest);
  }
  return run;
}

TEST(HeadlessCup, AMushroomCupRunsFromScheduleToHistoryAndRepeatsWithItsSeed) {
  // The three cups run side by side.
  ScratchFolder firstScratch, againScratch, otherScratch;
  const pid_t firstChild = StartCup(firstScratch, 0x5EED0101u);
  const pid_t againChild = StartCup(againScratch, 0x5EED0101u);
  const pid_t otherChild = StartCup(otherScratch, 0x5EED0202u);
  const CupRun first = CupResult(firstScratch, firstChild);
  const CupRun again = CupResult(againScratch, againChild);
  const CupRun other = CupResult(otherScratch, otherChild);
  ASSERT_TRUE(first.failure.empty()) << first.failure;
  for (const std::string& s : first.scores) std::printf("cup: %s\n", s.c_str());
  EXPECT_EQ(first.round, GAMEINFO_ROUND_FINISHED);
  EXPECT_EQ(first.userMatches, 3);
  EXPECT_EQ(first.records, 1);
  OSCalendarTime clock;
  OSTicksToCalendarTime(kCupClock, &clock);
  EXPECT_EQ(first.year, clock.year);
  EXPECT_EQ(first.month, clock.mon);
  EXPECT_EQ(first.day, clock.mday);
  EXPECT_GE(first.place, 0);
  EXPECT_LE(first.place, 3);
  // Six matches, each once: two teams' games, a win each, and points of 3 a
  // win and 1 an overtime loss.
  EXPECT_EQ(first.played, 12);
  EXPECT_EQ(first.wins, 6);
  EXPECT_TRUE(first.pointsAdd);
  EXPECT_EQ(first.points, 3 * first.wins + first.otLosses);

  ASSERT_TRUE(again.failure.empty()) << again.failure;
  EXPECT_EQ(again.payload, first.payload);
  EXPECT_EQ(again.scores, first.scores);
  ASSERT_TRUE(other.failure.empty()) << other.failure;
  EXPECT_NE(other.scores, first.scores);
}

// ---- the cup through its scenes, the cheater playing the matches ----------------------

// Runs until the scene is on top, answering every question on the way (the
// save scene's among them) with A, its first option, and writing its kind.
// One frame, noting each time the save scene comes up.
void CheatFrame(std::ostream& out) {
  static bool s_Saving = false;
  RunOneFrame();
  const bool saving = GameSceneManager::s_pInstance->IsOnStack(SCENE_SAVE);
  if (saving && !s_Saving) out << "save\n";
  s_Saving = saving;
}

bool CheatRunUntil(SceneList scene, int limit, std::ostream& out) {
  for (int f = 0; f < limit && headlessfe::FrontTop() != scene; ++f) {
    if (headlessfe::PassHealthWarning()) continue;
    if (headlessfe::FrontTop() == SCENE_POPUP_MENU) {
      const auto* question = static_cast<const FEPopupMenu*>(GameSceneManager::s_pInstance->GetTopHandler());
      out << "question " << question->mType << "\n";
      for (int w = 0; w < 30; ++w) CheatFrame(out);
      headlessfe::Press("a");
      continue;
    }
    CheatFrame(out);
  }
  return headlessfe::FrontTop() == scene;
}

// The hub on top once its animations are done: what it shows is written.
bool CheatHubSettles(SceneList scene, std::ostream& out) {
  // As made (the save scene may stand over it a while): the state chosen
  // and whether it animates the last round.
  GameSceneManager* manager = GameSceneManager::s_pInstance;
  for (int f = 0; f < 300 && !manager->IsOnStack(scene); ++f) CheatFrame(out);
  auto* made = static_cast<CupHubScene*>(manager->GetScene(scene));
  if (made == nullptr) return false;
  out << "made " << int(scene) << " " << int(made->mHubState) << " " << (made->mDoAnimations ? 1 : 0) << "\n";
  if (!CheatRunUntil(scene, 900, out)) return false;
  auto* hub = static_cast<CupHubScene*>(manager->GetTopHandler());
  for (int f = 0; f < 900 && (hub->m_pFEScene == nullptr || hub->mDoAnimations || hub->mSlideSwitchDelay > 0.0f ||
                               hub->mAllKnockoutAnimations || hub->mHubState == HUB_GORATH_TRANSITION ||
                               headlessfe::FrontTop() != scene);
       ++f) {
    CheatFrame(out);
  }
  out << "hub " << int(scene) << " " << int(hub->mHubState) << " " << (hub->mDoAnimations ? 1 : 0) << " "
      << GameInfoManager::s_pInstance->GetCurrentRoundNumber() << "\n";
  for (int f = 0; f < 30; ++f) CheatFrame(out);
  return headlessfe::FrontTop() == scene;
}

// One match of the cup from its hub: A gives pad 0 the user's side, A on
// the choose-sides screen readies it, and the cheater's result stands in
// for the match, won by the user's side.
bool CheatOneMatch(SceneList hub, std::ostream& out, int veteranGames = 0) {
  if (!CheatHubSettles(hub, out)) return false;
  headlessfe::Press("a");
  if (!CheatRunUntil(SCENE_CHOOSE_SIDES_CUP, 120, out)) return false;
  for (int f = 0; f < 120; ++f) RunOneFrame();
  auto* sides = static_cast<SHChooseSides2*>(GameSceneManager::s_pInstance->GetTopHandler());
  out << "scene " << int(SCENE_CHOOSE_SIDES_CUP) << " " << sides->mChooseSide.mPlayingSides[0] << "\n";
  // Pad 0 stands on the user's side (the other is closed in a cup).
  const bool userHome = GameInfoManager::s_pInstance->GetTeam(0) == GameInfoManager::s_pInstance->GetUserSelectedCupTeam();
  if (sides->mChooseSide.mPlayingSides[0] == -1) headlessfe::Press(userHome ? "left" : "right");
  out << "side " << sides->mChooseSide.mPlayingSides[0] << "\n";
  // Its A readies it, and with every plugged pad ready goes on.
  headlessfe::Press("a");
  if (!CheatRunUntil(SCENE_CUP_CHEATER, 600, out)) return false;
  out << "scene " << int(SCENE_CUP_CHEATER) << "\n";
  for (int f = 0; f < 60; ++f) RunOneFrame();
  // R adds games to the veteran counter.
  for (int r = 0; r < veteranGames; ++r) headlessfe::Press("r");
  // The user's side wins: a home win on entry 1, an away win on entry 2.
  headlessfe::Press("down");
  if (!userHome) headlessfe::Press("down");
  headlessfe::Press("a");
  return true;
}

[[noreturn]] void RunCheatCupInChild(const ScratchFolder& scratch, bool gorath, const std::string& result) {
  const std::string disc = (scratch / "disc").string();
  const std::string host = (scratch / "host").string();
  const std::string data = (scratch / "data").string();
  CopyDiscFolder(MD_DISC_DIR, disc);
  CopyHostFolder(MD_HOST_DIR, host);
  std::filesystem::create_directories(data);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  scratch.Write("pads.txt", "0 0 -\n");
  std::ofstream out(result);
  int exitCode = 0;
  OSSetFixedTime(true, kCupClock);
  if (!headlessmatch::Start({"matchday", "--disc", disc, "--host", host, "--headless", "--fixed-frame", "--pads",
                             (scratch / "pads.txt").string(), "--audio-out", (scratch / "cup.wav").string(),
                             "cupcheat=true"},
                            0x5EED0303u, exitCode)) {
    _exit(3);
  }
  headlessfe::StepLog step(out);
  step("title", CheatRunUntil(SCENE_TITLE, 3000, out));
  for (int f = 0; f < 60; ++f) RunOneFrame();
  headlessfe::Press("start");
  step("menu", CheatRunUntil(SCENE_MAIN_MENU, 300, out));
  for (int f = 0; f < 60; ++f) RunOneFrame();
  GameInfoManager* info = GameInfoManager::s_pInstance;
  info->SetMode(gorath ? GM_GORATH_CUP : GM_MUSHROOM_CUP);
  info->SetUserSelectedCupTeam(TEAM_VANTOR);
  info->SetUserSelectedCupSidekick(SK_NIBBET);
  if (gorath) {
    // A Gorath cup at its last league round.
    eTeamID lineup[8] = {TEAM_VANTOR, TEAM_BELMO, TEAM_GRUMBO, TEAM_POKKO,
                         TEAM_QUERRA, TEAM_SKELVIN, TEAM_FENNET, TEAM_HULGAR};
    eSidekickID sidekicks[8] = {SK_NIBBET, SK_NIBBET, SK_NIBBET, SK_NIBBET, SK_NIBBET, SK_NIBBET, SK_NIBBET, SK_NIBBET};
    info->SetupRoundRobinSchedule(lineup, sidekicks);
    info->IncreaseRoundNumber();
    // The user's Vantor leads the table into the last round.
    const u16 points[4] = {12, 10, 8, 6};
    for (int k = 0; k < info->GetNumPlayingTeams(); ++k) {
      TeamStats* e = info->pGetTeamStatsByIndex(static_cast<unsigned short>(k));
      for (int t = 0; t < 4; ++t)
        if (e->mTeamIndex == lineup[t]) e->mNumPoints = points[t];
    }
    info->mCurrentCup->mRoundNumber = 6;
  } else {
    eTeamID lineup[4] = {TEAM_VANTOR, TEAM_BELMO, TEAM_QUERRA, TEAM_FENNET};
    eSidekickID sidekicks[4] = {SK_NIBBET, SK_DRUBBLE, SK_CLANGOS, SK_SNOUTA};
    info->SetupRoundRobinSchedule(lineup, sidekicks);
    info->IncreaseRoundNumber();
  }
  GameSceneManager::s_pInstance->Push(SCENE_CUP_STANDINGS, SCREEN_FORWARD, true);
  step("first", CheatOneMatch(SCENE_CUP_STANDINGS, out));
  if (gorath) {
    step("bracket", CheatHubSettles(SCENE_CUP_STANDINGS_ANIM, out));
  } else {
    step("second", CheatOneMatch(SCENE_CUP_STANDINGS_ANIM, out));
    step("third", CheatOneMatch(SCENE_CUP_STANDINGS_ANIM, out, 33));
    // The veteran trophy's bronze is announced before the hub.
    step("milestone", CheatRunUntil(SCENE_MILESTONE_TROPHY, 600, out));
    for (int f = 0; f < 120; ++f) CheatFrame(out);
    auto* milestone = static_cast<MilestoneTrophyScene*>(GameSceneManager::s_pInstance->GetTopHandler());
    out << "milestone " << int(milestone->mTrophy) << " " << int(info->GetMilestoneLevel(milestone->mTrophy)) << " "
        << (milestone->mIsNew ? 1 : 0) << "\n";
    headlessfe::Press("a");
    step("over", CheatHubSettles(SCENE_CUP_STANDINGS_ANIM, out));
    headlessfe::Press("b");
    out << "afterb " << int(headlessfe::FrontTop()) << "\n";
    headlessfe::Press("a");
    step("trophy", CheatRunUntil(SCENE_CUP_TROPHY, 300, out));
    // The new trophy: in colour once its slide has played, then each unlock's
    // pop-up, the bragging rights and the save on the way to the menu.
    for (int f = 0; f < 120; ++f) CheatFrame(out);
    auto* trophy = static_cast<CupTrophyScene*>(GameSceneManager::s_pInstance->GetTopHandler());
    const TLSlide* slide = trophy->m_pFEPresentation != nullptr ? trophy->m_pFEPresentation->m_pActiveSlide : nullptr;
    TLImageInstance* picture =
        slide != nullptr ? FEFinder<TLImageInstance, TLAT_IMAGE>::Find(const_cast<TLSlide*>(slide), "Layer", "Trophy")
                         : nullptr;
    out << "newtrophy " << int(trophy->mTrophy) << " " << (trophy->mIsNew ? 1 : 0) << " "
        << ((picture != nullptr && (picture->m_overloadFlags & TL_OVERLOAD_COLOUR) == 0) ? 1 : 0) << "\n";
    headlessfe::Press("a");
    step("brag", CheatRunUntil(SCENE_CUP_BRAG, 600, out));
    for (int f = 0; f < 10; ++f) CheatFrame(out);
    headlessfe::Press("a");   // skips the rows flying in
    for (int f = 0; f < 10; ++f) CheatFrame(out);
    headlessfe::Press("a");
    step("menu", CheatRunUntil(SCENE_MAIN_MENU, 900, out));
    const Spoil& spoil = info->mUserInfo.mSpoils[TROPHY_MUSHROOM_CUP];
    out << "history " << int(spoil.mNumRecords) << " " << int(spoil.mCupHistory[0].mPlace) << " "
        << (info->HasTrophy(TROPHY_MUSHROOM_CUP) ? 1 : 0) << "\n";
    // The trophy room's cup trophies: the Mushroom trophy in colour with one
    // history row.
    for (int f = 0; f < 60; ++f) CheatFrame(out);
    GameSceneManager::s_pInstance->Push(SCENE_TROPHY_ROOM, SCREEN_FORWARD, true);
    step("room", CheatRunUntil(SCENE_TROPHY_ROOM, 300, out));
    for (int f = 0; f < 90; ++f) CheatFrame(out);
    headlessfe::Press("a");
    step("roomtrophy", CheatRunUntil(SCENE_CUP_TROPHY, 300, out));
    for (int f = 0; f < 90; ++f) CheatFrame(out);
    auto* shown = static_cast<CupTrophyScene*>(GameSceneManager::s_pInstance->GetTopHandler());
    TLSlide* page = shown->m_pFEPresentation != nullptr ? shown->m_pFEPresentation->m_pActiveSlide : nullptr;
    TLImageInstance* cup = page != nullptr ? FEFinder<TLImageInstance, TLAT_IMAGE>::Find(page, "Layer", "Trophy") : nullptr;
    TLComponentInstance* rows =
        page != nullptr ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(page, "Layer", "HISTORY") : nullptr;
    int visibleRows = 0;
    for (int k = 0; rows != nullptr && k < CUP_TROPHY_HISTORY_ROWS; ++k) {
      const TLTextInstance* row = FEFinder<TLTextInstance, TLAT_TEXT>::Find(rows->GetActiveSlide(), TROPHY_RECORD_ROW_NAMES[k]);
      if (row != nullptr && row->m_bVisible != 0) ++visibleRows;
    }
    out << "room " << int(shown->mTrophy) << " " << ((cup != nullptr && (cup->m_overloadFlags & TL_OVERLOAD_COLOUR) == 0) ? 1 : 0)
        << " " << visibleRows << "\n";
  }
  out << "round " << info->GetCurrentRoundNumber() << "\n";
  out.close();
  std::fflush(nullptr);
  _exit(0);
}

// What a cheated cup's process saw.
struct CheatRun {
  std::string failedStep;
  std::vector<std::string> lines;   // hubs, scenes and questions in order
  int round = 0;
};

CheatRun CheatResult(const ScratchFolder& scratch, pid_t child) {
  CheatRun run;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    run.failedStep = "the process (status " + std::to_string(status) + ")";
    return run;
  }
  std::ifstream in((scratch / "result.txt").string());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream values(line);
    std::string key;
    values >> key;
    if (key == "step") {
      std::string what;
      int ok = 0;
      values >> what >> ok;
      if (ok != 1 && run.failedStep.empty()) run.failedStep = what;
    } else if (key == "round") {
      values >> run.round;
    } else {
      run.lines.push_back(line);
    }
  }
  return run;
}

pid_t StartCheatCup(const ScratchFolder& scratch, bool gorath) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) RunCheatCupInChild(scratch, gorath, (scratch / "result.txt").string());
  return child;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// Lines of the run that start with the key.
std::vector<std::string> Keyed(const CheatRun& run, const std::string& key) {
  std::vector<std::string> lines;
  for (const std::string& l : run.lines)
    if (l.compare(0, key.size() + 1, key + " ") == 0) lines.push_back(l.substr(key.size() + 1));
  return lines;
}

// The development program, with "cupcheat" set: a Mushroom cup set up
// through the store runs from its hub through choose sides and the cheater
// three times, each result shown by an animated hub, to the finished cup,
// where B does nothing and A leads to the trophy; a Gorath cup at its last
// league round turns its table into the semi-final bracket.  The questions
// are the save scene's, answered as it asks.  (The release program has no
// cheater: its choose-sides screen always goes to the match.)
TEST(HeadlessCup, TheCheaterCarriesAMushroomCupThroughItsHubsToTheTrophyAndAGorathCupIntoItsBracket) {
#if TZ_RELEASE
  GTEST_SKIP() << "the release program has no cup cheater";
#endif
  ScratchFolder mushroomScratch, gorathScratch;
  const pid_t mushroomChild = StartCheatCup(mushroomScratch, false);
  const pid_t gorathChild = StartCheatCup(gorathScratch, true);
  const CheatRun mushroom = CheatResult(mushroomScratch, mushroomChild);
  const CheatRun gorath = CheatResult(gorathScratch, gorathChild);
  ASSERT_TRUE(mushroom.failedStep.empty()) << "the Mushroom cup stopped at " << mushroom.failedStep << "\n"
                                           << Joined(mushroom.lines);
  ASSERT_TRUE(gorath.failedStep.empty()) << "the Gorath cup stopped at " << gorath.failedStep << "\n"
                                         << Joined(gorath.lines);
  const std::string league = std::to_string(int(HUB_LEAGUE));
  const std::string hub = std::to_string(int(SCENE_CUP_STANDINGS));
  const std::string anim = std::to_string(int(SCENE_CUP_STANDINGS_ANIM));
  // 17 at round 0 without animation, then three animated hubs: rounds 1, 2
  // and the finished cup.
  EXPECT_EQ(Keyed(mushroom, "made"),
            (std::vector<std::string>{hub + " " + league + " 0", anim + " " + league + " 1", anim + " " + league + " 1",
                                      anim + " " + league + " 1"}))
      << Joined(mushroom.lines);
  EXPECT_EQ(Keyed(mushroom, "hub"),
            (std::vector<std::string>{hub + " " + league + " 0 0", anim + " " + league + " 0 1",
                                      anim + " " + league + " 0 2",
                                      anim + " " + league + " 0 " + std::to_string(GAMEINFO_ROUND_FINISHED)}))
      << Joined(mushroom.lines);
  EXPECT_EQ(Keyed(mushroom, "scene").size(), 6u) << "choose sides and the cheater for each of the three matches";
  EXPECT_EQ(Keyed(mushroom, "afterb"), std::vector<std::string>{anim}) << "B does nothing once the cup is over";
  EXPECT_EQ(mushroom.round, GAMEINFO_ROUND_FINISHED);
  EXPECT_EQ(std::count(mushroom.lines.begin(), mushroom.lines.end(), "save"), 4)
      << "a save after each match and one after the bragging rights";
  // The power-on's question on a fresh card (the hubs' saves then ask
  // nothing), then the won cup's unlocks, lowest first.
  EXPECT_EQ(Keyed(mushroom, "question"),
            (std::vector<std::string>{std::to_string(int(POPUP_ABOUTTOSAVE)),
                                      std::to_string(int(POPUP_UNLOCKED_RUVVA_STADIUM)),
                                      std::to_string(int(POPUP_UNLOCKED_FLOWER_CUP))}))
      << Joined(mushroom.lines);
  EXPECT_EQ(Keyed(mushroom, "milestone"),
            std::vector<std::string>{std::to_string(int(TROPHY_VETERAN_CUP)) + " " + std::to_string(int(MILESTONE_BRONZE)) +
                                     " 1"})
      << "33 games added on the last match reach the veteran bronze";
  EXPECT_EQ(Keyed(mushroom, "newtrophy"), std::vector<std::string>{"0 1 1"}) << "the Mushroom trophy, new, in colour";
  EXPECT_EQ(Keyed(mushroom, "history"), std::vector<std::string>{"1 0 1"}) << "one finish, first, the trophy held";
  EXPECT_EQ(Keyed(mushroom, "room"), std::vector<std::string>{"0 1 1"})
      << "the room's Mushroom trophy in colour with one history row";
  // The Gorath cup: the table's last round, then the transition slide into
  // the semi-final bracket.
  EXPECT_EQ(Keyed(gorath, "made"),
            (std::vector<std::string>{hub + " " + league + " 0",
                                      anim + " " + std::to_string(int(HUB_GORATH_TRANSITION)) + " 1"}))
      << Joined(gorath.lines);
  EXPECT_EQ(Keyed(gorath, "hub"),
            (std::vector<std::string>{hub + " " + league + " 0 6",
                                      anim + " " + std::to_string(int(HUB_KNOCKOUT4)) + " 0 " +
                                          std::to_string(GAMEINFO_ROUND_SEMI_FINAL)}))
      << Joined(gorath.lines);
}

}  // namespace
