// A release match straight from boot ("skipfe"), headless in fixed-frame time,
// whose home pad runs at the away goal, passes, and swaps the team's two
// power-up slots.  Passes leave, a perfect pass is announced once and ended
// once, every goal the net test finds is counted, the pad's swaps trade the
// slots, and the match repeats exactly from the same seed and pads.
// Each match runs in a process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "global/src/ai/ball.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/team.h"
#include "global/src/main/gameframe.h"
#include "global/src/render/presentation.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

namespace headlessreleasecore {

constexpr const char* kGameDuration = "Game Duration=60";
constexpr int kMaxFrames = 60 * 180;
constexpr int kFramesAfterEnd = 30;
constexpr int kFramesAfterWhistle = 60 * 10;
// MATCHDAY_RELCORE_SEED (hex) tries another match.
u32 Seed() {
  const char* seed = std::getenv("MATCHDAY_RELCORE_SEED");
  return seed != nullptr ? static_cast<u32>(std::strtoul(seed, nullptr, 16)) : 0x5C0DE017u;
}
const u32 kSeed = Seed();

// The button the home pad presses from frame f for 6 frames: every 50
// frames the power-up swap and the pass in turn.
const char* PressAt(int f) {
  if (f < 60 || f % 25 != 10) return "-";
  switch ((f / 25) % 4) {
    case 0: return "z";
    case 2: return "a";
    default: return "-";
  }
}

// The home pad: the stick toward the away goal, with the presses above.
std::string PassingPadScript(int frames) {
  std::string script = "# the home side's pad, passing and swapping\n0 0 - 1 0.2\n";
  char line[128];
  for (int f = 60; f < frames; ++f) {
    if (f % 25 != 10) continue;
    const char* y = (f / 150) % 2 == 0 ? "0.2" : "-0.2";
    std::snprintf(line, sizeof line, "%d 0 %s 1 %s\n%d 0 - 1 %s\n", f, PressAt(f), y, f + 6, y);
    script += line;
  }
  return script;
}

struct ReleaseRun {
  std::string failure;
  bool whistle = false;
  // Passes the home pad's player let go, swaps of the home team's two slots
  // that traded two different records, the home team's toggled mark, the
  // final score of both sides.
  u32 padPasses = 0, padPassActions = 0, swaps = 0;
  // Pass presses while the pad's player held the ball, and swap presses
  // while the home slots held a power-up.
  u32 passChances = 0, swapChances = 0;
  bool toggled = false;
  u32 score[2] = {0, 0};
  std::vector<std::string> hashes;
  std::vector<std::string> events;
};

u32 EventOf(const std::string& line) {
  std::istringstream in(line);
  unsigned long long frame = 0;
  u32 update = 0, event = 0;
  in >> frame >> update >> event;
  return event;
}

bool SameSlot(const tPowerupSlot& a, const tPowerupSlot& b) { return a.type == b.type && a.count == b.count; }

[[noreturn]] void PlayInChild(const ScratchFolder& scratch, const std::string& result) {
  headlessmatch::StartScriptedMatch(scratch, MD_DISC_DIR, MD_HOST_DIR, PassingPadScript(kMaxFrames), kGameDuration, kSeed);
  headlessmatch::EventLog log;
  log.Attach();
  bool whistle = false;
  int afterWhistle = -1, afterEnd = -1;
  u32 lastSampled = 0, padPasses = 0, swaps = 0, passChances = 0, swapChances = 0;
  const cPlayer* lastTarget = nullptr;
  bool wasPassing = false;
  u32 padPassActions = 0;
  tPowerupSlot before[2] = {};
  std::vector<std::string> hashes;
  for (u64 frame = 0; frame < static_cast<u64>(kMaxFrames) && afterEnd != 0 && afterWhistle != 0; ++frame) {
    log.SetFrame(frame);
    RunOneFrame();
    if (g_pGame == nullptr || g_pTeams[0] == nullptr) continue;
    const cBall* ball = g_pBall;
    const cPlayer* target = ball != nullptr ? ball->m_pPassTarget : nullptr;
    const cPlayer* passer = ball != nullptr ? ball->m_pPrevOwner : nullptr;
    // The pad goes along with a pass to its receiver.
    const bool byPad = passer != nullptr && passer->m_pTeam == g_pTeams[0] && target != nullptr &&
                       (passer->m_pController != nullptr || target->m_pController != nullptr);
    if (target != nullptr && target != lastTarget && byPad) ++padPasses;
    lastTarget = target;
    // The pad's field player starting a pass.
    bool passing = false;
    for (int i = 0; i < GAME_NUM_CHARACTERS; ++i) {
      const cCharacter* c = g_pCharacters[i];
      if (c == nullptr || c->GetClassType() != FIELDER) continue;
      const cFielder* f = static_cast<const cFielder*>(c);
      passing = passing || (f->GetSide() == 0 && f->m_pController != nullptr && f->m_eActionState == ACTION_PASS);
    }
    if (passing && !wasPassing) ++padPassActions;
    wasPassing = passing;
    const tPowerupSlot* now = g_pTeams[0]->m_ePowerupList;
    const std::string press = PressAt(static_cast<int>(frame) + 1);
    const cPlayer* owner = ball != nullptr ? ball->m_pOwner : nullptr;
    if (press == "a" && owner != nullptr && owner->m_pTeam == g_pTeams[0] && owner->m_pController != nullptr &&
        owner->IsFielderType())
      ++passChances;
    if (press == "z" && (now[0].type != POWER_UP_NONE || now[1].type != POWER_UP_NONE)) ++swapChances;
    if (!SameSlot(before[0], before[1]) && SameSlot(now[0], before[1]) && SameSlot(now[1], before[0])) ++swaps;
    before[0] = now[0];
    before[1] = now[1];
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
  out << "passes " << padPasses << "\n";
  out << "passactions " << padPassActions << "\n";
  out << "swaps " << swaps << "\n";
  out << "passchances " << passChances << "\n";
  out << "swapchances " << swapChances << "\n";
  out << "toggled " << (g_pTeams[0] != nullptr && g_pTeams[0]->mbHasToggledPowerup) << "\n";
  for (int side = 0; side < 2; ++side)
    out << "score " << (g_pTeams[side] != nullptr ? g_pTeams[side]->m_nScore : 0) << "\n";
  for (const std::string& h : hashes) out << "hash " << h << "\n";
  for (const std::string& e : log.m_Lines) out << "event " << e << "\n";
  out.close();
  std::fflush(nullptr);
  _exit(out ? 0 : 4);
}

ReleaseRun Play() {
  ReleaseRun run;
  ScratchFolder scratch;
  const std::string result = (scratch / "result.txt").string();
  run.failure = headlessmatch::RunInChild([&] { PlayInChild(scratch, result); });
  if (!run.failure.empty()) return run;
  int scores = 0;
  headlessmatch::ReadResults(result, [&](const std::string& key, const std::string& rest) {
    if (key == "whistle") run.whistle = rest == "1";
    else if (key == "passes") run.padPasses = static_cast<u32>(std::stoul(rest));
    else if (key == "passactions") run.padPassActions = static_cast<u32>(std::stoul(rest));
    else if (key == "swaps") run.swaps = static_cast<u32>(std::stoul(rest));
    else if (key == "passchances") run.passChances = static_cast<u32>(std::stoul(rest));
    else if (key == "swapchances") run.swapChances = static_cast<u32>(std::stoul(rest));
    else if (key == "toggled") run.toggled = rest == "1";
    else if (key == "score" && scores < 2) run.score[scores++] = static_cast<u32>(std::stoul(rest));
    else if (key == "hash") run.hashes.push_back(rest);
    else if (key == "event") run.events.push_back(rest);
  });
  return run;
}

TEST(HeadlessReleaseMatch, PadPassesPerfectPassesGoalsAndSlotSwapsPlayAndTheMatchRepeats) {
  const ReleaseRun first = Play();
  ASSERT_TRUE(first.failure.empty()) << first.failure;
  // The perfect passes: each begins once, and ends once before the next
  // begins; the slow motion only while one runs.
  u32 begins = 0, ends = 0, slows = 0, goals = 0;
  bool open = false, ordered = true;
  for (const std::string& line : first.events) {
    switch (EventOf(line)) {
      case GE_PASS_RELEASED:
        ++begins;
        if (open) ordered = false;
        open = true;
        break;
      case GE_RECEIVE_PASS:
        ++slows;
        if (!open) ordered = false;
        break;
      case GE_PASS_TARGET_CLEARED:
        ++ends;
        if (!open) ordered = false;
        open = false;
        break;
      case GE_GOAL_SCORED: ++goals; break;
      default: break;
    }
  }
  std::printf("pad passes %u, pass actions %u (of %u presses on the ball), perfect passes %u begun %u slowed %u ended, goals %u "
              "(score %u-%u), slot swaps %u (of %u presses with a power-up)\n",
              first.padPasses, first.padPassActions, first.passChances, begins, slows, ends, goals, first.score[0], first.score[1],
              first.swaps, first.swapChances);
  EXPECT_TRUE(first.whistle) << "the match never reached the final whistle";
  // What the pad can do depends on the match: a pass needs the ball, a swap
  // a power-up in the slots.
  if (first.passChances > 0) {
    EXPECT_GT(first.padPassActions, 0u) << "the pad's player never started a pass";
    EXPECT_GT(first.padPasses, 0u) << "no pass of the pad's player left";
  }
  EXPECT_GT(begins, 0u) << "no perfect pass";
  EXPECT_TRUE(ordered) << "a perfect pass began twice, or ended or slowed without beginning";
  EXPECT_LE(ends, begins);
  EXPECT_GE(ends + 1, begins) << "only the last may still run";
  EXPECT_EQ(goals, first.score[0] + first.score[1]) << "every goal the net test found is on the score";
  if (first.swapChances > 0) {
    EXPECT_GT(first.swaps, 0u) << "the pad never traded the two slots";
  }
  EXPECT_TRUE(first.toggled) << "the pad's swap never reached the team";
  const ReleaseRun again = Play();
  ASSERT_TRUE(again.failure.empty()) << again.failure;
  EXPECT_EQ(again.events, first.events) << "the same seed and pads play the same match";
  EXPECT_EQ(again.hashes, first.hashes);
  EXPECT_GT(first.hashes.size(), 20u);
}

}  // namespace headlessreleasecore
