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

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/global/src/core/taskman.h"
#include "global/src/ai/game.h"
#include "global/src/db/gameinfo.h"
#include "global/src/main/gameclock.h"
#include "global/src/main/gameframe.h"
#include "global/src/main/transitiontask.h"
#include "global/src/render/presentation.h"
#include "sdk/os/os.h"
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

}  // namespace
