// A whole match straight from boot ("skipfe"), headless in fixed-frame time,
// directed by the default disc's presentation script: the match begins
// through "GameBegin", the first goal brings the scorers' cut-scene (the
// cut-scene state, its triggers raising their cut-scene events), then the
// goal's automatic replay, then the kick-off in match play; once the game is
// over the end-of-game function runs and the presentation ends the match
// (the end-of-match event and the paused state).  The same seed repeats the
// log of events, states and functions exactly, and nothing but finite numbers
// appears.
//
// The home pad runs and passes but never presses the skip button, so every
// celebration plays whole; once the highlight reel runs (it repeats until a
// user skips it), a skip press is handed to the presentation as a pad's would
// be.  Each match runs in a process of its own.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/global/src/core/taskman.h"
#include "global/src/ai/game.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/main/gameframe.h"
#include "global/src/render/nis.h"
#include "global/src/render/nisplayer.h"
#include "global/src/render/presentation.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

namespace headlesspresentation {

constexpr const char* kGameDuration = "Game Duration=30";
// Frames a match may take: regulation time, the celebrations and replays of
// its goals, some overtime and the end of the game's presentation.
constexpr int kMaxFrames = 60 * 300;
// Frames run after the end-of-match event.
constexpr int kFramesAfterEnd = 10;
// The default seed's first goal falls in regulation time, so the kick-off
// after its replay is exercised; MATCHDAY_PRESENTATION_SEED (hex) picks another.
u32 Seed() {
  const char* seed = std::getenv("MATCHDAY_PRESENTATION_SEED");
  return seed != nullptr ? static_cast<u32>(std::strtoul(seed, nullptr, 16)) : 0x5EED0003u;
}
const u32 kSeed = Seed();

// The home pad (channel 0): the stick weaving and B or X now and then; never
// A, the skip button.
std::string PadScript(int frames) {
  std::string script = "# the home side's pad, never skipping\n0 0 -\n";
  char line[128];
  for (int f = 60; f < frames; f += 60) {
    const char* y = (f / 60) % 2 == 0 ? "0.3" : "-0.3";
    const char* press = (f / 60) % 3 == 0 ? "x" : "b";
    std::snprintf(line, sizeof line, "%d 0 - 1 %s\n%d 0 %s 1 %s\n%d 0 - 1 %s\n", f, y, f + 30, press, y, f + 34, y);
    script += line;
  }
  return script;
}

struct MatchRun {
  std::string failure;
  // "frame state|game|fn|nis value" and "frame event id" lines, in order.
  std::vector<std::string> log;
  std::string nonFinite;
};

[[noreturn]] void PlayInChild(const ScratchFolder& scratch, const std::string& result, int frameLimit) {
  headlessmatch::StartScriptedMatch(scratch, MD_DISC_DIR, MD_HOST_DIR, PadScript(kMaxFrames), kGameDuration, kSeed);
  headlessmatch::EventLog events;
  events.Attach();
  std::vector<std::string> log;
  u32 state = 0;
  int game = -1;
  std::string function, scene;
  const char* nonFinite = nullptr;
  size_t eventsSeen = 0;
  int afterEnd = -1;
  Presentation* presentation = Presentation::Instance();
  for (u64 frame = 0; frame < static_cast<u64>(frameLimit) && afterEnd != 0; ++frame) {
    events.SetFrame(frame);
    RunOneFrame();
    const std::string f = std::to_string(frame) + " ";
    for (; eventsSeen < events.m_Lines.size(); ++eventsSeen) {
      std::istringstream in(events.m_Lines[eventsSeen]);
      unsigned long long at = 0;
      u32 update = 0, id = 0;
      in >> at >> update >> id;
      log.push_back(std::to_string(at) + " event " + std::to_string(id));
      if (id == GE_PRESENTATION_FINISHED && afterEnd < 0) afterEnd = kFramesAfterEnd;
    }
    const u32 s = tzTaskManager::m_pInstance != nullptr ? tzTaskManager::m_pInstance->m_CurrState : 0;
    if (s != state) log.push_back(f + "state " + std::to_string(state = s));
    if (g_pGame != nullptr && static_cast<int>(g_pGame->m_eGameState) != game)
      log.push_back(f + "game " + std::to_string(game = static_cast<int>(g_pGame->m_eGameState)));
    if (function != presentation->mCurrentFunction) log.push_back(f + "fn " + (function = presentation->mCurrentFunction));
    const Nis* playing = NisPlayer::Instance()->mPlaying[0];
    const std::string name = playing != nullptr ? playing->mHeader.name : "-";
    if (name != scene) log.push_back(f + "nis " + (scene = name));
    // A user skips the highlight reel.
    if (function == "PlayHighlight" && presentation->mInsideByPass) presentation->mSkipPressed = true;
    if (nonFinite == nullptr) nonFinite = headlessmatch::FirstNonFinite();
    if (afterEnd > 0) --afterEnd;
  }
  std::ofstream out(result);
  out << "nonfinite " << (nonFinite != nullptr ? nonFinite : "-") << "\n";
  for (const std::string& line : log) out << "log " << line << "\n";
  out.close();
  std::fflush(nullptr);
  _exit(out ? 0 : 4);
}

MatchRun Play(int frameLimit) {
  MatchRun run;
  ScratchFolder scratch;
  const std::string result = (scratch / "result.txt").string();
  run.failure = headlessmatch::RunInChild([&] { PlayInChild(scratch, result, frameLimit); });
  if (!run.failure.empty()) return run;
  headlessmatch::ReadResults(result, [&](const std::string& key, const std::string& rest) {
    if (key == "log") run.log.push_back(rest);
    else if (key == "nonfinite") run.nonFinite = rest;
  });
  return run;
}

struct Entry {
  u64 frame = 0;
  std::string kind, value;
};

std::vector<Entry> Parse(const std::vector<std::string>& lines) {
  std::vector<Entry> entries;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    Entry e;
    in >> e.frame >> e.kind;
    std::getline(in, e.value);
    if (!e.value.empty() && e.value[0] == ' ') e.value.erase(0, 1);
    entries.push_back(e);
  }
  return entries;
}

// The first entry at or after index `from` of the kind and value; -1 when none.
int Find(const std::vector<Entry>& log, size_t from, const std::string& kind, const std::string& value) {
  for (size_t i = from; i < log.size(); ++i)
    if (log[i].kind == kind && (value.empty() || log[i].value == value)) return static_cast<int>(i);
  return -1;
}

std::string Str(u32 n) { return std::to_string(n); }

// The log's lines up to the frame.
std::vector<std::string> Until(const std::vector<std::string>& lines, u64 last) {
  std::vector<std::string> kept;
  for (const std::string& line : lines)
    if (std::stoull(line) <= last) kept.push_back(line);
  return kept;
}

TEST(HeadlessPresentation, AGoalIsCelebratedAndReplayedBeforeTheKickOffAndTheMatchEndsThroughTheScript) {
  const MatchRun run = Play(kMaxFrames);
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.nonFinite, "-");
  const std::vector<Entry> log = Parse(run.log);
  ASSERT_FALSE(log.empty());
  std::string text;
  for (const std::string& line : run.log) text += line + "\n";

  // The match begins through "GameBegin", its scene in the cut-scene state.
  EXPECT_GE(Find(log, 0, "fn", "GameBegin"), 0) << text;
  const int begin = Find(log, 0, "game", Str(GS_KICKOFF));
  ASSERT_GE(begin, 0) << text;
  EXPECT_GE(Find(log, 0, "state", Str(GAMESTATE_CUTSCENE)), 0) << text;

  // The first goal: a celebration with its scene in the cut-scene state and
  // its triggers' events.
  const int goal = Find(log, 0, "event", Str(GE_GOAL_SCORED));
  ASSERT_GE(goal, 0) << "no goal\n" << text;
  const int celebration = Find(log, goal, "fn", "");
  ASSERT_GE(celebration, 0) << text;
  const std::string name = log[celebration].value;
  const int cutScene = Find(log, goal, "state", Str(GAMESTATE_CUTSCENE));
  ASSERT_GE(cutScene, 0) << text;
  int scene = -1;
  for (int i = goal; i < static_cast<int>(log.size()) && scene < 0; ++i)
    if (log[i].kind == "nis" && log[i].value != "-") scene = i;
  ASSERT_GE(scene, 0) << "no scene played\n" << text;
  EXPECT_NE(log[scene].value.find(name == "GoalJumbotron" ? "jumbotron" : "goal"), std::string::npos) << log[scene].value;
  const int nisEvent = Find(log, cutScene, "event", Str(GE_NIS));
  EXPECT_GE(nisEvent, 0) << "the scene's triggers raise their events\n" << text;

  u64 compared = 0;
#if TZ_RELEASE
  const bool suddenDeath = name == "GoalSuddenDeath";
#else
  const bool suddenDeath = false;
#endif
  // A golden goal in overtime ends the game: no kick-off follows it.
  bool gameOver = false;
  for (int i = goal; i < static_cast<int>(log.size()) && log[i].frame == log[goal].frame; ++i)
    gameOver = gameOver || (log[i].kind == "game" && log[i].value == Str(GS_END_GAME));
  std::printf("the first goal (frame %llu): %s, %s\n", static_cast<unsigned long long>(log[goal].frame), name.c_str(),
              gameOver ? "the game's last" : "a kick-off follows");
  int end = -1;
  if (!suddenDeath) {
    EXPECT_TRUE(name == "GoalCaptainCelebration" || name == "GoalSidekickCelebration" || name == "GoalJumbotron")
        << name;
    // Then the goal's replay, then the kick-off in match play (or, after the
    // game's last goal, no kick-off: the end-of-game function follows, queued
    // when the post-game clock ran out during the celebration).
    const int replay = Find(log, cutScene, "state", Str(GAMESTATE_AUTO_REPLAY));
    ASSERT_GE(replay, 0) << text;
    EXPECT_LT(nisEvent, replay);
    int after = replay;
    if (!gameOver) {
      const int kickOff = Find(log, replay, "game", Str(GS_KICKOFF));
      ASSERT_GE(kickOff, 0) << text;
      EXPECT_GE(Find(log, replay, "event", Str(GE_KICKOFF)), 0) << text;
      const int play = Find(log, replay, "state", Str(GAMESTATE_MATCH_PLAY));
      ASSERT_GE(play, 0) << text;
      EXPECT_LE(log[play].frame, log[kickOff].frame + 2) << "the kick-off comes in match play";
      after = play;
    } else {
      EXPECT_LT(Find(log, replay, "game", Str(GS_KICKOFF)), 0) << "no kick-off once the game is over\n" << text;
    }
#if TZ_RELEASE
    end = Find(log, after, "fn", "GameEndNoSuddenDeath");
    if (end < 0) end = Find(log, after, "fn", "GoalSuddenDeath");
#else
    end = Find(log, after, "fn", "EndOfGame");
#endif
    ASSERT_GE(end, 0) << text;
    compared = gameOver ? log[end].frame : log[after].frame;
  } else {
    // A goal at full time: no kick-off; the end of the match follows.
    end = celebration;
  }
  // The end: the end-of-game function, the end-of-match event, the paused state.
  ASSERT_GE(end, 0) << text;
  const int finished = Find(log, end, "event", Str(GE_PRESENTATION_FINISHED));
  ASSERT_GE(finished, 0) << text;
  EXPECT_GE(Find(log, finished, "state", Str(GAMESTATE_PAUSED)), 0) << text;
  if (compared == 0) compared = log[finished].frame;

  // The same seed repeats the log (compared up to the first goal's return to
  // match play, or the end of a match decided by it); not under the
  // sanitizers, whose match takes too long to play twice.
#if !(defined(TZ_SANITIZE) && TZ_SANITIZE)
  const MatchRun again = Play(static_cast<int>(compared) + 1);
  ASSERT_EQ(again.failure, "");
  EXPECT_EQ(Until(again.log, compared), Until(run.log, compared));
#else
  (void)compared;
#endif
}

}  // namespace headlesspresentation
