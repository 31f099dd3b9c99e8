// A whole match straight from boot ("skipfe"), headless in fixed-frame time,
// whose home pad runs at the away goal and holds the shoot control long
// enough for a captain's charge to become a super shot.  The super shots
// must start, strike and end in that order with the match back at full speed
// after each, the match must reach the final whistle, and it must repeat
// exactly from the same seed and pads.
// Each match runs in a process of its own.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/main/gameclock.h"
#include "global/src/main/gameframe.h"
#include "global/src/render/presentation.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

namespace headlesssupershot {

constexpr const char* kGameDuration = "Game Duration=60";
constexpr int kMaxFrames = 60 * 180;
constexpr int kFramesAfterEnd = 30;
constexpr int kFramesAfterWhistle = 60 * 10;
// MATCHDAY_STS_SEED (hex) tries another match when a change to play loses
// the captain's charge in this one.
u32 Seed() {
  const char* seed = std::getenv("MATCHDAY_STS_SEED");
  return seed != nullptr ? static_cast<u32>(std::strtoul(seed, nullptr, 16)) : (TZ_RELEASE ? 0x5C0DE003u : 0x5C0DE001u);
}
const u32 kSeed = Seed();

// The home pad: the stick toward the away goal; B held for 100 frames in
// every 105, so that a carrier starts a charge soon after he gets the ball
// and holds it past the wind-up and the super shot's own; the presses that
// come while a super shot runs are its meter's.
std::string ChargingPadScript(int frames) {
  std::string script = "# the home side's pad, charging\n0 0 -\n";
  char line[128];
  for (int f = 60; f < frames; f += 105) {
    const char* y = (f / 105) % 2 == 0 ? "0.3" : "-0.3";
    std::snprintf(line, sizeof line, "%d 0 b 1 %s\n%d 0 - 1 %s\n", f, y, f + 100, y);
    script += line;
  }
  return script;
}

struct SuperShotRun {
  std::string failure;
  bool whistle = false;
  // The time scale one frame after each super shot ended.
  std::vector<float> scalesAfterEnd;
  // Frames in which a home player charged, charged a super shot, and in
  // which the home captain held the ball.
  u32 charging = 0, superCharging = 0, captainBall = 0;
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

[[noreturn]] void PlayInChild(const ScratchFolder& scratch, const std::string& result) {
  headlessmatch::StartScriptedMatch(scratch, MD_DISC_DIR, MD_HOST_DIR, ChargingPadScript(kMaxFrames), kGameDuration, kSeed);
  headlessmatch::EventLog log;
  log.Attach();
  bool whistle = false;
  int afterWhistle = -1, afterEnd = -1;
  u32 lastSampled = 0, charging = 0, superCharging = 0, captainBall = 0;
  size_t seen = 0;
  bool endPending = false;
  std::vector<float> scales;
  std::vector<std::string> hashes;
  for (u64 frame = 0; frame < static_cast<u64>(kMaxFrames) && afterEnd != 0 && afterWhistle != 0; ++frame) {
    log.SetFrame(frame);
    RunOneFrame();
    if (endPending) {
      scales.push_back(FixedUpdateClock::mTimeScale);
      endPending = false;
    }
    for (; seen < log.m_Lines.size(); ++seen)
      if (EventOf(log.m_Lines[seen]) == GE_SUPER_SHOT_END) endPending = true;
    if (g_pGame == nullptr) continue;
    for (int i = 0; i < GAME_NUM_CHARACTERS; ++i) {
      const cCharacter* c = g_pCharacters[i];
      if (c == nullptr || c->GetClassType() != FIELDER) continue;
      const cFielder* f = static_cast<const cFielder*>(c);
      if (f->GetSide() != 0) continue;
      const eShotMeterState m = f->m_pShotMeter->m_eShotMeterState;
      if (m == SHOT_METER_ACTIVE) ++charging;
      if (m == SHOT_METER_STS_ACTIVE || m == SHOT_METER_STS_TRANSISTION) ++superCharging;
      if (f->m_ID == 0 && f->GetBall() != nullptr) ++captainBall;
    }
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
  out << "charging " << charging << "\n";
  out << "supercharging " << superCharging << "\n";
  out << "captainball " << captainBall << "\n";
  for (float s : scales) out << "scale " << s << "\n";
  for (const std::string& h : hashes) out << "hash " << h << "\n";
  for (const std::string& e : log.m_Lines) out << "event " << e << "\n";
  out.close();
  std::fflush(nullptr);
  _exit(out ? 0 : 4);
}

SuperShotRun Play() {
  SuperShotRun run;
  ScratchFolder scratch;
  const std::string result = (scratch / "result.txt").string();
  run.failure = headlessmatch::RunInChild([&] { PlayInChild(scratch, result); });
  if (!run.failure.empty()) return run;
  headlessmatch::ReadResults(result, [&](const std::string& key, const std::string& rest) {
    if (key == "whistle") run.whistle = rest == "1";
    else if (key == "charging") run.charging = static_cast<u32>(std::stoul(rest));
    else if (key == "supercharging") run.superCharging = static_cast<u32>(std::stoul(rest));
    else if (key == "captainball") run.captainBall = static_cast<u32>(std::stoul(rest));
    else if (key == "scale") run.scalesAfterEnd.push_back(std::stof(rest));
    else if (key == "hash") run.hashes.push_back(rest);
    else if (key == "event") run.events.push_back(rest);
  });
  return run;
}

TEST(HeadlessMatch, APadChargingACaptainsSuperShotStartsAndEndsItStruckOrBrokenUpAndTheMatchRepeats) {
  const SuperShotRun first = Play();
  ASSERT_TRUE(first.failure.empty()) << first.failure;
  // The super shots' events in order: each start is followed by its end,
  // with at most one strike between.  A shot the defenders break up (a foul
  // or a hit or tackle's contact before the kick) ends without its strike.
  u32 starts = 0, strikes = 0, ends = 0, brokenUp = 0, unexplained = 0;
  int open = 0, struck = 0, fouled = 0;
  bool ordered = true;
  for (const std::string& line : first.events) {
    switch (EventOf(line)) {
      case GE_SUPER_SHOT_START:
        ++starts;
        if (open != 0) ordered = false;
        open = 1;
        struck = 0;
        fouled = 0;
        break;
      case GE_SUPER_SHOT_RELEASE:
        ++strikes;
        if (open != 1 || struck != 0) ordered = false;
        struck = 1;
        break;
      case GE_FOUL:
      case GE_HIT_CONTACT:
      case GE_SLIDE_CONTACT:
        if (open == 1 && struck == 0) fouled = 1;
        break;
      case GE_SUPER_SHOT_END:
        ++ends;
        if (open != 1) ordered = false;
        if (struck == 0) ++(fouled != 0 ? brokenUp : unexplained);
        open = 0;
        break;
      default: break;
    }
  }
  std::printf("super shots: %u started, %u struck, %u broken up, %u ended; frames of a home charge %u, of a super "
              "charge %u, of the home captain on the ball %u\n",
              starts, strikes, brokenUp, ends, first.charging, first.superCharging, first.captainBall);
  EXPECT_GT(starts, 0u) << "no super shot began";
  // Every super shot that ended was struck or broken up by a foul, hit or
  // tackle (the defenders go for a super shot's shooter: whether one is
  // struck depends on the match; the whole clip's strike is tested in-process).
  EXPECT_EQ(unexplained, 0u) << "a super shot ended unstruck with no foul, hit or tackle before it";
  // The last may still run when the recording stops.
  EXPECT_LE(ends, starts);
  EXPECT_GE(ends + 1, starts);
  EXPECT_TRUE(ordered) << "start, strike and end out of order";
  for (float s : first.scalesAfterEnd) EXPECT_FLOAT_EQ(s, 1.0f) << "the match runs at full speed after a super shot";
  EXPECT_TRUE(first.whistle) << "the match never reached the final whistle";
  const SuperShotRun again = Play();
  ASSERT_TRUE(again.failure.empty()) << again.failure;
  EXPECT_EQ(again.events, first.events) << "the same seed and pads play the same match";
  EXPECT_EQ(again.hashes, first.hashes);
  EXPECT_GT(first.hashes.size(), 20u);
}

}  // namespace headlesssupershot
