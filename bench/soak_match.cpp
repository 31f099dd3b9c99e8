// The soak: match after match of the program, computer against computer,
// each entered from the front end and left to it again, so that the state
// transitions build and tear down the match and the front end every time.
//
//   soak_match [--matches N] [--seed S] [--duration D] [--timeout W]
//
// N matches (default 100) of D seconds of regulation time (default 60) with
// the seeds S, S + 1, ... (default 1).  The program is started headless in
// fixed-frame time from the built disc and host folder, without the memory
// card, the sound ("no_audio") and the presentation script
// ("no_presentation"), and booted by pad 0 to the main menu.  For each match
// the friendly is set up as a "skipfe" start sets it up, with no pad on a
// side, and the match state is asked for; whole frames run until the
// kick-off; then frames of the match's own work alone (as the match
// benchmark runs them: nothing is drawn) until "EndOfGame"; then the front
// end is asked for and whole frames run until its main menu is up again and
// has settled.
//
// One line per match: its seed, frames of play, score, goals, keeper saves,
// passes, tackles (hits and slides started), items thrown, frames in which a
// number of the match was not finite, and the main and virtual heaps' free
// bytes with the main menu up after leaving.  At the end: the peak resident
// size of the processes that ran the matches and each heap's high-water mark
// (its size less the least free seen, sampled every frame).
//
// The matches run in a child process, one after another.  A child that
// crashes, or a match that does not end (no "EndOfGame" within 3 D + 120 s
// of play, or no line for W wall seconds, default 600), is reported with the
// match's seed and the rest go on in a fresh child.
//
// Exits with 0 only when no match crashed or failed to end, no number was
// ever non-finite and every match left the same free bytes in both heaps as
// the first.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_matchtasks.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/global/src/math/random.h"
#include "global/src/ai/game.h"
#include "global/src/ai/team.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/main/gameframe.h"
#include "global/src/render/presentation.h"
#include "sdk/pad/pad.h"
#include "tests/support/headless_frontend.h"
#include "tests/support/headless_match.h"

namespace {

// Whole frames a boot, an entry to the kick-off or a return to the main menu may take.
constexpr int kBootFrames = 6000;
constexpr int kEntryFrames = 3000;
constexpr int kLeaveFrames = 3000;
// Whole frames run with the main menu up before its free bytes are read: the
// menu's slide played in and its loads done.
constexpr int kSettleFrames = 180;

struct Options {
  int matches = 100;
  u32 seed = 1;
  int duration = 60;
  int timeout = 600;
};

// ---- the child: the program and its matches -----------------------------------------------

// The lowest free bytes seen in each heap.
struct LowWater {
  u32 main = 0xFFFFFFFFu;
  u32 virt = 0xFFFFFFFFu;
  void Look() {
    main = std::min(main, StandardAllocator.TotalFreeMemory());
    virt = std::min(virt, tzVirtualTotalFree());
  }
};

// The bytes of a heap's range, found from a block inside it by the range test
// alone (no byte outside a block is read).
u32 HeapSize(const MemoryAllocator& heap, const void* inside) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(inside);
  const auto owns = [&](std::uintptr_t a) { return heap.Owns(reinterpret_cast<const void*>(a)); };
  // The lowest and the highest address it owns, each within 4 GiB of the block.
  std::uintptr_t lo = at > 0xFFFFFFFFu ? at - 0xFFFFFFFFu : 0, hi = at;
  while (hi - lo > 1) {
    const std::uintptr_t mid = lo + (hi - lo) / 2;
    (owns(mid) ? hi : lo) = mid;
  }
  const std::uintptr_t first = owns(lo) ? lo : hi;
  lo = at;
  hi = at + 0xFFFFFFFFu;
  while (hi - lo > 1) {
    const std::uintptr_t mid = lo + (hi - lo) / 2;
    (owns(mid) ? lo : hi) = mid;
  }
  return static_cast<u32>(lo + 1 - first);
}

// The match's events, counted as they are delivered.
struct MatchCounts {
  u32 goals = 0, saves = 0, passes = 0, tackles = 0;

  static void Hear(Event* event, void* param) {
    MatchCounts* counts = static_cast<MatchCounts*>(param);
    switch (event->m_uEventID) {
      case GE_GOAL_SCORED: ++counts->goals; break;
      case GE_GOALIE_SAVE: ++counts->saves; break;
      case GE_PASS: ++counts->passes; break;
      case GE_HIT_START:
      case GE_SLIDE_START: ++counts->tackles; break;
      default: break;
    }
  }
};

// The child's end of the pipe to the parent.
FILE* s_pToParent = nullptr;

// Writes a line to the parent at once.
void Tell(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Tell(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(s_pToParent, format, args);
  va_end(args);
  std::fflush(s_pToParent);
}

// Whole frames until the front end's main menu is up with every scene valid.
bool RunUntilMainMenu(int limit, LowWater& low) {
  for (int f = 0; f < limit; ++f) {
    const FESceneManager* scenes = FESceneManager::s_pInstance;
    if (CurrentGameState() == GAMESTATE_FRONT_END && headlessfe::FrontTop() == SCENE_MAIN_MENU && scenes != nullptr &&
        scenes->AreAllScenesValid())
      return true;
    RunOneFrame();
    low.Look();
  }
  return false;
}

// The boot to the main menu as a player goes: the title (any card question
// answered with A), START, the menu.
bool Boot(LowWater& low) {
  if (!headlessfe::RunUntilFrontAnswering(SCENE_TITLE, kBootFrames, [](int) {})) return false;
  headlessfe::Frames(60);
  headlessfe::Press("start");
  return RunUntilMainMenu(kBootFrames, low);
}

// The friendly of a "skipfe" start, every pad off the sides: the computer
// plays both.
void SetUpFriendly() {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  info->SetMode(GM_FRIENDLY);
  info->SetTeam(0, TEAM_VANTOR);
  info->SetTeam(1, TEAM_BELMO);
  info->SetStadium(STAD_QUERRA_NIBBET_STADIUM);
  for (unsigned short pad = 0; pad < GAMEINFO_MAX_PADS; ++pad) info->SetPlayingSide(pad, -1);
}

// Plays the match of this seed from the main menu back to it; false (with a
// line saying why) when it does not come back.
bool PlayOne(const Options& options, int index, MatchCounts& counts, LowWater& low) {
  const u32 seed = options.seed + static_cast<u32>(index);
  Tell("start %d %u\n", index, seed);
  SetUpFriendly();
  tzSetRandomSeed(seed, &tzDefaultSeed);
  tzTaskManager::SetNextState(GAMESTATE_MATCH_PLAY);
  int f = 0;
  // Whole frames through the presentation's opening: until the kick-off and
  // the task manager's return to match play.
  const auto inPlay = [] {
    return g_pGame != nullptr && g_pGame->m_eGameState >= GS_KICKOFF && tzTaskManager::m_pInstance != nullptr &&
           tzTaskManager::m_pInstance->m_CurrState == GAMESTATE_MATCH_PLAY;
  };
  for (; f < kEntryFrames && !inPlay(); ++f) {
    RunOneFrame();
    low.Look();
  }
  if (!inPlay()) {
    Tell("failed %d %u the match did not reach its kick-off\n", index, seed);
    return false;
  }
  const benchmatch::MatchTasks tasks = benchmatch::FindMatchTasks();
  if (!tasks.Found()) {
    Tell("failed %d %u the match's tasks are missing\n", index, seed);
    return false;
  }

  counts = MatchCounts();
  headlessmatch::ItemWatch items;
  u32 nonFinite = 0;
  const char* firstNonFinite = nullptr;
  const u32 ended = Presentation::Instance()->m_nEndOfGameCalls;
  const int limit = (3 * options.duration + 120) * benchmatch::kFramesPerSecond;
  int frames = 0;
  for (; frames < limit && Presentation::Instance()->m_nEndOfGameCalls == ended; ++frames) {
    benchmatch::MatchFrame(tasks);
    items.Look();
    if (const char* what = headlessmatch::FirstNonFinite()) {
      ++nonFinite;
      if (firstNonFinite == nullptr) firstNonFinite = what;
    }
    low.Look();
  }
  if (Presentation::Instance()->m_nEndOfGameCalls == ended) {
    Tell("endless %d %u no end after %d frames, score %d-%d\n", index, seed, frames, g_pTeams[0]->m_nScore,
         g_pTeams[1]->m_nScore);
    return false;
  }
  const int score0 = g_pTeams[0]->m_nScore, score1 = g_pTeams[1]->m_nScore;

  tzTaskManager::SetNextState(GAMESTATE_FRONT_END);
  if (!RunUntilMainMenu(kLeaveFrames, low)) {
    Tell("failed %d %u the main menu did not come back\n", index, seed);
    return false;
  }
  for (int s = 0; s < kSettleFrames; ++s) {
    RunOneFrame();
    low.Look();
  }
  Tell("match %d seed %u frames %d score %d-%d goals %u saves %u passes %u tackles %u items %u nonfinite %u%s%s "
       "free %u %u\n",
       index, seed, frames, score0, score1, counts.goals, counts.saves, counts.passes, counts.tackles, items.m_Thrown,
       nonFinite, firstNonFinite != nullptr ? " first " : "", firstNonFinite != nullptr ? firstNonFinite : "",
       StandardAllocator.TotalFreeMemory(), tzVirtualTotalFree());
  return true;
}

// The child's whole life: the program started and booted, then the matches
// from first on.  Exits 0 when all were played.
[[noreturn]] void RunMatches(const Options& options, int first, const char* disc, const char* host,
                             const char* wav) {
  Tell("boot %d %u\n", first, options.seed + static_cast<u32>(first));
  int exitCode = 0;
  const std::string duration = "Game Duration=" + std::to_string(options.duration);
  PADLoadScriptText("0 0 -\n", "soak");
  if (!headlessmatch::Start({"soak_match", "--disc", disc, "--host", host, "--headless", "--fixed-frame",
                             "--audio-out", wav, "no_audio=true", "no_presentation=true", "DisableMemCard=true",
                             duration},
                            options.seed + static_cast<u32>(first), exitCode)) {
    Tell("failed %d %u the program stopped before its first frame (%d)\n", first,
         options.seed + static_cast<u32>(first), exitCode);
    _exit(3);
  }
  {
    void* block = tzMalloc(16);
    Tell("heap %u\n", HeapSize(StandardAllocator, block));
    tzFree(block);
  }
  LowWater low;
  if (!Boot(low)) {
    Tell("failed %d %u the boot did not reach the main menu\n", first, options.seed + static_cast<u32>(first));
    _exit(3);
  }
  MatchCounts counts;
  g_pEventManager->AddEventHandler(&MatchCounts::Hear, &counts, EVENT_ALL_GROUPS);
  for (int index = first; index < options.matches; ++index) {
    const bool played = PlayOne(options, index, counts, low);
    Tell("low %u %u\n", low.main, low.virt);
    if (!played) _exit(4);
  }
  _exit(0);
}

// ---- the parent: the children and the report ------------------------------------------------

struct Child {
  pid_t pid = -1;
  FILE* lines = nullptr;
};

Child StartChild(const Options& options, int first) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return {};
  }
  if (pid == 0) {
    close(fds[0]);
    s_pToParent = fdopen(fds[1], "w");
    // The program's own reports go to the log.
    const int log = open(MD_SOAK_LOG, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log >= 0) {
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
      close(log);
    }
    RunMatches(options, first, MD_DISC_DIR, MD_HOST_DIR, MD_SOAK_WAV);
  }
  close(fds[1]);
  return {pid, fdopen(fds[0], "r")};
}

// Reads a line, waiting at most seconds; false at the end of the stream or
// on the timeout (timedOut says which).
bool ReadLine(FILE* in, int seconds, std::string& line, bool& timedOut) {
  line.clear();
  timedOut = false;
  char buffer[512];
  for (;;) {
    pollfd p{fileno(in), POLLIN, 0};
    const int ready = poll(&p, 1, seconds * 1000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      timedOut = true;
      return false;
    }
    // A line is written whole, with one write: read it through.
    if (std::fgets(buffer, sizeof buffer, in) == nullptr) return false;
    line += buffer;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      return true;
    }
  }
}

bool ParseInt(const char* text, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 1000000) return false;
  value = static_cast<int>(v);
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    int value = 0;
    if (i + 1 >= argc || !ParseInt(argv[i + 1], value)) return false;
    ++i;
    if (name == "--matches" && value > 0)
      options.matches = value;
    else if (name == "--seed")
      options.seed = static_cast<u32>(value);
    else if (name == "--duration" && value > 0)
      options.duration = value;
    else if (name == "--timeout" && value > 0)
      options.timeout = value;
    else
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--matches N] [--seed S] [--duration D] [--timeout W]\n", argv[0]);
    return 2;
  }
  // The program's reports of this run, from every child.
  if (const int log = open(MD_SOAK_LOG, O_WRONLY | O_CREAT | O_TRUNC, 0644); log >= 0) close(log);
  std::printf("soak: %d matches of %d s from seed %u (the program's reports: %s)\n", options.matches,
              options.duration, options.seed, MD_SOAK_LOG);
  std::fflush(stdout);

  int played = 0, crashes = 0, endless = 0, failures = 0;
  u32 nonFiniteMatches = 0;
  bool haveFirst = false, freeChanged = false;
  u32 firstMain = 0, firstVirtual = 0;
  u32 lowMain = 0xFFFFFFFFu, lowVirtual = 0xFFFFFFFFu;
  u32 mainSize = 0;
  int next = 0;
  while (next < options.matches) {
    Child child = StartChild(options, next);
    if (child.pid < 0 || child.lines == nullptr) {
      std::fprintf(stderr, "soak: no child process could be started\n");
      return 1;
    }
    // The match under way (or, while booting, the first the child will play).
    int current = next;
    u32 currentSeed = options.seed + static_cast<u32>(next);
    bool booting = true, stopped = false;
    std::string line;
    bool timedOut = false;
    while (ReadLine(child.lines, options.timeout, line, timedOut)) {
      int index = 0;
      u32 seed = 0, nonFinite = 0, freeMain = 0, freeVirtual = 0;
      u32 lm = 0, lv = 0;
      if (std::sscanf(line.c_str(), "boot %d %u", &index, &seed) == 2) continue;
      if (std::sscanf(line.c_str(), "heap %u", &lm) == 1) {
        mainSize = lm;
        continue;
      }
      if (std::sscanf(line.c_str(), "start %d %u", &index, &seed) == 2) {
        current = index;
        currentSeed = seed;
        booting = false;
        continue;
      }
      if (std::sscanf(line.c_str(), "low %u %u", &lm, &lv) == 2) {
        lowMain = std::min(lowMain, lm);
        lowVirtual = std::min(lowVirtual, lv);
        continue;
      }
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
      if (line.compare(0, 6, "match ") == 0) {
        std::sscanf(line.c_str(), "match %d", &index);
        const char* at = std::strstr(line.c_str(), " nonfinite ");
        const char* freeAt = std::strstr(line.c_str(), " free ");
        if (at == nullptr || freeAt == nullptr || std::sscanf(at, " nonfinite %u", &nonFinite) != 1 ||
            std::sscanf(freeAt, " free %u %u", &freeMain, &freeVirtual) != 2) {
          std::fprintf(stderr, "soak: a line the child wrote does not read: %s\n", line.c_str());
          ++failures;
          continue;
        }
        ++played;
        if (nonFinite > 0) ++nonFiniteMatches;
        if (!haveFirst) {
          haveFirst = true;
          firstMain = freeMain;
          firstVirtual = freeVirtual;
        } else if (freeMain != firstMain || freeVirtual != firstVirtual) {
          freeChanged = true;
          std::printf("soak: match %d left %lld main and %lld virtual bytes free against the first's\n", index,
                      static_cast<long long>(freeMain) - firstMain, static_cast<long long>(freeVirtual) - firstVirtual);
        }
        current = index + 1;
        currentSeed = options.seed + static_cast<u32>(current);
      } else if (line.compare(0, 8, "endless ") == 0) {
        ++endless;
        stopped = true;
      } else if (line.compare(0, 7, "failed ") == 0) {
        ++failures;
        stopped = true;
      }
    }
    // What went wrong, for the report.
    char what[96];
    if (booting)
      std::snprintf(what, sizeof what, "the boot before match %d (seed %u)", current, currentSeed);
    else if (current >= options.matches)
      std::snprintf(what, sizeof what, "the child after its last match");
    else
      std::snprintf(what, sizeof what, "match %d (seed %u)", current, currentSeed);
    if (timedOut) {
      // A match (or boot) that hangs inside a frame: its child goes.
      kill(child.pid, SIGKILL);
      std::printf("soak: %s wrote nothing for %d s: stopped\n", what, options.timeout);
      if (booting)
        ++failures;
      else
        ++endless;
      stopped = true;
    }
    std::fclose(child.lines);
    int status = 0;
    waitpid(child.pid, &status, 0);
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!clean && !stopped) {
      ++crashes;
      if (WIFSIGNALED(status))
        std::printf("soak: crash in %s: signal %d\n", what, WTERMSIG(status));
      else
        std::printf("soak: crash in %s: exit %d\n", what, WEXITSTATUS(status));
    }
    std::fflush(stdout);
    if (clean) break;
    // The rest go on in a fresh process, after the match that went wrong.
    next = current + 1;
  }

  // The largest of the children's peaks.
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  const long peakRss = children.ru_maxrss;
  std::printf("soak: %d of %d matches played, %d crashes, %d endless, %d failed, %u with non-finite values\n", played,
              options.matches, crashes, endless, failures, nonFiniteMatches);
  std::printf("soak: free bytes after every match %s the first's (main %u, virtual %u)\n",
              freeChanged ? "NOT equal to" : "equal to", firstMain, firstVirtual);
  std::printf("soak: peak resident size %ld KiB\n", peakRss);
  if (lowMain != 0xFFFFFFFFu) {
    std::printf("soak: main heap high-water %u of %u bytes (least free %u)\n", mainSize - lowMain, mainSize, lowMain);
    std::printf("soak: virtual heap high-water %u of %u bytes (least free %u)\n", TZ_VIRTUAL_HEAP_SIZE - lowVirtual,
                TZ_VIRTUAL_HEAP_SIZE, lowVirtual);
  }
  const bool ok = crashes == 0 && endless == 0 && failures == 0 && nonFiniteMatches == 0 && !freeChanged &&
                  played == options.matches;
  std::printf("soak: %s\n", ok ? "passed" : "FAILED");
  return ok ? 0 : 1;
}
