// A whole match straight from boot ("skipfe"), headless in fixed-frame time,
// whose home pad goes in hard: it runs at the away goal among the opponents
// and, now and then, slides (or shoots) and hits (or dekes).  The match must
// raise the hit and slide events, knock players down in their reaction
// clips, reach the final whistle of its regulation time, and repeat exactly
// from the same seed and pads (the same game events and the same hash of
// every body every 50 match updates).  A level match plays on into overtime
// for a while only.  Each match runs in a process of its own.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/main/gameframe.h"
#include "global/src/render/presentation.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

namespace headlesstackles {

constexpr const char* kGameDuration = "Game Duration=30";
// Frames a match may take: regulation time, the kick-offs, the goals'
// celebrations and replays, and some overtime.
constexpr int kMaxFrames = 60 * 240;
// Frames run after "EndOfGame", and at most after the final whistle.
constexpr int kFramesAfterEnd = 30;
constexpr int kFramesAfterWhistle = 60 * 10;
// A match whose pad knocks somebody down; MATCHDAY_TACKLE_SEED (hex) tries
// another when a change to the match loses that.
u32 Seed() {
  const char* seed = std::getenv("MATCHDAY_TACKLE_SEED");
  return seed != nullptr ? static_cast<u32>(std::strtoul(seed, nullptr, 16)) : (TZ_RELEASE ? 0x7AC1E008u : 0x7AC1E001u);
}
const u32 kSeed = Seed();

// The home pad (channel 0): the stick toward the away goal, weaving; every
// second and a half B (a slide without the ball, a shot with it) and, 0.75 s
// on, Y (a hit without the ball, a deke with it), each held for a few reads.
// A slide lasts 0.7 s and a hit less: a press while either goes on is not
// heard.
std::string TacklingPadScript(int frames) {
  std::string script = "# the home side's pad, going in hard\n0 0 -\n";
  char line[192];
  for (int f = 60; f < frames; f += 90) {
    const char* y = (f / 90) % 2 == 0 ? "0.4" : "-0.4";
    std::snprintf(line, sizeof line, "%d 0 - 1 %s\n%d 0 b 1 %s\n%d 0 - 1 %s\n%d 0 y 1 %s\n%d 0 - 1 %s\n", f, y,
                  f + 10, y, f + 14, y, f + 55, y, f + 59, y);
    script += line;
  }
  return script;
}

// The reactions a knocked player lies in.
bool IsReaction(eFielderActionState s) {
  switch (s) {
    case ACTION_HIT_REACT:
    case ACTION_SLIDE_ATTACK_REACT:
    case ACTION_BOMB_REACT:
    case ACTION_SHELL_REACT:
    case ACTION_BANANA_REACT:
    case ACTION_STS_HIT_REACT:
    case ACTION_SQUISH_REACT: return true;
    default: return false;
  }
}

struct TackleRun {
  std::string failure;
  bool whistle = false;
  u32 downs = 0;
  std::vector<std::string> hashes;
  std::vector<std::string> events;
};

// The child: the program started, the match played, what was seen written to
// the result file.  Never returns.
[[noreturn]] void PlayInChild(const ScratchFolder& scratch, const std::string& result) {
  headlessmatch::StartScriptedMatch(scratch, MD_DISC_DIR, MD_HOST_DIR, TacklingPadScript(kMaxFrames), kGameDuration, kSeed);
  headlessmatch::EventLog log;
  log.Attach();
  bool whistle = false;
  int afterWhistle = -1;
  u32 downs = 0, lastSampled = 0;
  bool wasDown[GAME_NUM_CHARACTERS] = {};
  std::vector<std::string> hashes;
  int afterEnd = -1;
  for (u64 frame = 0; frame < static_cast<u64>(kMaxFrames) && afterEnd != 0 && afterWhistle != 0; ++frame) {
    log.SetFrame(frame);
    RunOneFrame();
    if (g_pGame == nullptr) continue;
    // A player counts once each time he goes down in a reaction's fall.
    for (int i = 0; i < GAME_NUM_CHARACTERS; ++i) {
      const cCharacter* c = g_pCharacters[i];
      const bool down = c != nullptr && c->GetClassType() == FIELDER &&
                        IsReaction(static_cast<const cFielder*>(c)->m_eActionState) &&
                        static_cast<const cFielder*>(c)->IsFallenDown(0.0f);
      if (down && !wasDown[i]) ++downs;
      wasDown[i] = down;
    }
    // Regulation time is over: the match ends, or goes into overtime.
    if (g_pGame->m_eGameState == GS_END_GAME || g_pGame->m_eGameState == GS_OVERTIME) whistle = true;
    if (whistle && afterWhistle < 0) afterWhistle = kFramesAfterWhistle;
    if (afterWhistle > 0) --afterWhistle;
    const u32 updates = g_pGame->m_nUpdates;
    headlessmatch::SampleBodies(updates, lastSampled, hashes);
    if (afterEnd > 0) --afterEnd;
    if (afterEnd < 0 && Presentation::Instance()->m_nEndOfGameCalls > 0) afterEnd = kFramesAfterEnd;
  }
  std::ofstream out(result);
  out << "whistle " << whistle << "\n";
  out << "downs " << downs << "\n";
  for (const std::string& h : hashes) out << "hash " << h << "\n";
  for (const std::string& e : log.m_Lines) out << "event " << e << "\n";
  out.close();
  std::fflush(nullptr);
  _exit(out ? 0 : 4);
}

TackleRun Play() {
  TackleRun run;
  ScratchFolder scratch;
  const std::string result = (scratch / "result.txt").string();
  run.failure = headlessmatch::RunInChild([&] { PlayInChild(scratch, result); });
  if (!run.failure.empty()) return run;
  headlessmatch::ReadResults(result, [&](const std::string& key, const std::string& rest) {
    if (key == "whistle") run.whistle = rest == "1";
    else if (key == "downs") run.downs = static_cast<u32>(std::stoul(rest));
    else if (key == "hash") run.hashes.push_back(rest);
    else if (key == "event") run.events.push_back(rest);
  });
  return run;
}

// How often the event came.
u32 Count(const std::vector<std::string>& lines, u32 id) {
  u32 n = 0;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    unsigned long long frame = 0;
    u32 update = 0, event = 0;
    if (in >> frame >> update >> event && event == id) ++n;
  }
  return n;
}

TEST(HeadlessMatch, APadThatSlidesAndHitsKnocksPlayersDownAndTheMatchRepeats) {
  const TackleRun first = Play();
  ASSERT_TRUE(first.failure.empty()) << first.failure;
  const u32 hits = Count(first.events, GE_HIT_START), slides = Count(first.events, GE_SLIDE_START);
  const u32 shoves = Count(first.events, GE_HIT_CONTACT);
  const u32 fouls = Count(first.events, GE_FOUL) + Count(first.events, GE_FOUL_HIT_NO_BALL);
  std::printf("tackles: %u hits, %u slides, %u slides won a pass, %u shoves landed, %u fouls, %u players knocked down, "
              "%zu events\n",
              hits, slides, Count(first.events, GE_SLIDE_CONTACT), shoves, fouls, first.downs, first.events.size());
  EXPECT_TRUE(first.whistle) << "the match never reached the final whistle";
  EXPECT_GT(hits, 0u) << "no hit began";
  EXPECT_GT(slides, 0u) << "no slide began";
  EXPECT_GT(first.downs, 0u) << "nobody went down in a reaction";
  EXPECT_GT(shoves, 0u) << "no shove knocked a player down";
  EXPECT_GT(fouls, 0u) << "no foul was booked";
  const TackleRun again = Play();
  ASSERT_TRUE(again.failure.empty()) << again.failure;
  EXPECT_EQ(again.events, first.events) << "the same seed and pads play the same match";
  EXPECT_EQ(again.hashes, first.hashes);
  EXPECT_EQ(again.downs, first.downs);
  EXPECT_GT(first.hashes.size(), 20u);
}

}  // namespace headlesstackles
