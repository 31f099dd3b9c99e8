// A whole match straight from boot ("skipfe"), headless in fixed-frame time,
// longer than 40 s, with the boss called in early and again after each
// attack (a copy of the tuning file with "Gorath Chance" 1, "Gorath Start
// Time" 4 and "Gorath End Time" -1; the development program also takes its
// "gorath_repeat" key).  The boss must start and end an attack, the field
// must tilt and be level again at the kick-offs, and no number may go
// non-finite.  A second match keeps the boss out and gives a player the
// biter in open play: it must land once (the thrower's shot), bite, and hide
// again.  Each match runs in a process of its own.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/team.h"
#include "global/src/gamerender/gorath.h"
#include "global/src/gamerender/grindel.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/main/gameframe.h"
#include "global/src/render/presentation.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"
#include "global/src/world/stadium.h"

namespace headlessboss {

constexpr const char* kGameDuration = "Game Duration=60";
constexpr int kMaxFrames = 60 * 150;
// A seed whose match has the boss knock players over; MATCHDAY_BOSS_SEED (hex)
// tries another when a change to the match loses that.
u32 Seed() {
  const char* seed = std::getenv("MATCHDAY_BOSS_SEED");
  return seed != nullptr ? static_cast<u32>(std::strtoul(seed, nullptr, 16)) : (TZ_RELEASE ? 0xB055F005u : 0xB055F00Fu);
}

// Sets "key = value" in a tuning file, appending the line when it is missing.
bool SetTuning(const std::filesystem::path& file, const std::string& key, const std::string& value) {
  std::ifstream in(file);
  if (!in) return false;
  std::string text, line;
  bool found = false;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    std::string name = eq == std::string::npos ? "" : line.substr(0, eq);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name == key) {
      line = key + " = " + value;
      found = true;
    }
    text += line + "\n";
  }
  if (!found) text += key + " = " + value + "\n";
  in.close();
  std::ofstream out(file);
  out << text;
  return static_cast<bool>(out);
}

struct BossRun {
  std::string failure;
  u32 appears = 0, hides = 0, knocks = 0;
  bool appearedFirst = false;
  bool tilted = false;
  u32 levelKickOffs = 0, tiltedKickOffs = 0;
  std::string nonFinite;
  // The biter's run: the frame the power-up was given, the biter's landing
  // (the thrower's shot), its bites, and the frame it hid again.
  bool asked = false;
  s64 givenFrame = -1, hiddenFrame = -1;
  u32 shots = 0, bites = 0;
  // The biter's state and place on its last frame out, and the match's state
  // on the frame it hid.
  int lastBiterState = -1, hiddenGameState = -1;
  f32 lastBiterX = 0.0f;
};

// Which run: the boss called in again and again, or a biter power-up given
// to a player in open play (the boss kept out).
enum class Run { kBoss, kBiter };

// The frame from which the biter is given (the first in open play);
// MATCHDAY_BITER_FRAME tries another when a change to the match puts a goal
// inside the biter's run.
u64 BiterFrame() {
  const char* frame = std::getenv("MATCHDAY_BITER_FRAME");
  return frame != nullptr ? std::strtoull(frame, nullptr, 10) : (TZ_RELEASE ? 1800u : 2800u);
}

Grindel* StadiumBiter() {
  BasicStadium* stadium = BasicStadium::GetCurrentStadium();
  return stadium != nullptr && stadium->mpNPCManager != nullptr ? stadium->mpNPCManager->mpGrindel : nullptr;
}

[[noreturn]] void PlayInChild(const ScratchFolder& scratch, const std::string& result, Run run) {
  const std::string disc = (scratch / "disc").string(), host = (scratch / "host").string();
  CopyDiscFolder(MD_DISC_DIR, disc);
  CopyHostFolder(MD_HOST_DIR, host);
  for (const std::string& folder : {disc, host}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name != "gametweaks.ini") continue;
      // A copy, not the linked disc's file.
      const std::string text = [&] {
        std::ifstream in(entry.path());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
      }();
      std::filesystem::remove(entry.path());
      std::ofstream(entry.path()) << text;
      bool ok = SetTuning(entry.path(), "Gorath Chance", run == Run::kBoss ? "1" : "0");
      if (run == Run::kBoss) {
        ok = SetTuning(entry.path(), "Gorath Start Time", "4") && ok;
        ok = SetTuning(entry.path(), "Gorath End Time", "-1") && ok;
      }
      if (!ok) _exit(5);
    }
  }
  int exitCode = 0;
  std::vector<std::string> arguments = {"matchday", "--disc", disc, "--host", host, "--headless", "--fixed-frame",
                                        "--audio-out", (scratch / "match.wav").string(), "skipfe=true", kGameDuration};
#if !TZ_RELEASE
  if (run == Run::kBoss) arguments.push_back("gorath_repeat=true");
#endif
  if (!headlessmatch::Start(arguments, Seed(), exitCode)) {
    std::fprintf(stderr, "the program stopped before its first frame (%d)\n", exitCode);
    _exit(3);
  }
  headlessmatch::EventLog log;
  log.Attach();
  bool tilted = false, wasKickOff = false;
  u32 levelKickOffs = 0, tiltedKickOffs = 0;
  const char* nonFinite = nullptr;
  int afterEnd = -1;
  bool asked = false;
  s64 givenFrame = -1, hiddenFrame = -1;
  int lastState = -1, hiddenGameState = -1;
  f32 lastX = 0.0f;
  for (u64 frame = 0; frame < static_cast<u64>(kMaxFrames) && afterEnd != 0; ++frame) {
    log.SetFrame(frame);
    RunOneFrame();
    if (g_pGame == nullptr) continue;
    if (std::fabs(Gorath::mfYAxisTilt) > 0.01f) tilted = true;
    if (!std::isfinite(Gorath::mfYAxisTilt) && nonFinite == nullptr) nonFinite = "the field tilt";
    const bool kickOff = g_pGame->m_eGameState == GS_KICKOFF;
    // The first frame of each kick-off after the field tilted.
    if (kickOff && !wasKickOff && tilted) {
      if (Gorath::mfYAxisTilt == 0.0f) ++levelKickOffs;
      else ++tiltedKickOffs;
    }
    wasKickOff = kickOff;
    Grindel* biter = StadiumBiter();
    // From frame 2800 on (the release program's 1800), in open play, a striker of the first side is given the
    // biter; it is sent at a player of the other side.
    // The biter comes down when the throw clip lets it go.
    if (run == Run::kBiter && !asked && frame >= BiterFrame() && g_pGame->m_eGameState == GS_GAMEPLAY &&
        biter != nullptr && biter->IsHidden() && g_pTeams[0] != nullptr && g_pTeams[0]->GetFielder(1) != nullptr) {
      g_pTeams[0]->GetFielder(1)->SetPowerup(POWER_UP_GRINDEL, 1, nullptr);
      asked = true;
    }
    if (asked && givenFrame < 0 && biter != nullptr && !biter->IsHidden()) givenFrame = static_cast<s64>(frame);
    if (givenFrame >= 0 && hiddenFrame < 0 && biter != nullptr) {
      if (biter->IsHidden()) {
        hiddenFrame = static_cast<s64>(frame);
        hiddenGameState = g_pGame->m_eGameState;
      } else {
        lastState = biter->meGrindelState;
        lastX = biter->mv3Position.x;
      }
    }
    if (nonFinite == nullptr) nonFinite = headlessmatch::FirstNonFinite();
    if (afterEnd > 0) --afterEnd;
    if (afterEnd < 0 && Presentation::Instance()->m_nEndOfGameCalls > 0) afterEnd = 30;
  }
  std::ofstream out(result);
  out << "tilted " << tilted << "\n";
  out << "kickoffs " << levelKickOffs << " " << tiltedKickOffs << "\n";
  if (nonFinite != nullptr) out << "nonfinite " << nonFinite << "\n";
  out << "biter " << givenFrame << " " << hiddenFrame << " " << lastState << " " << lastX << " " << hiddenGameState
      << "\n";
  for (const std::string& e : log.m_Lines) out << "event " << e << "\n";
  out.close();
  std::fflush(nullptr);
  _exit(out ? 0 : 4);
}

BossRun Play(Run which) {
  BossRun run;
  ScratchFolder scratch;
  const std::string result = (scratch / "result.txt").string();
  run.failure = headlessmatch::RunInChild([&] { PlayInChild(scratch, result, which); });
  if (!run.failure.empty()) return run;
  headlessmatch::ReadResults(result, [&](const std::string& key, const std::string& rest) {
    std::istringstream values(rest);
    if (key == "tilted") values >> run.tilted;
    else if (key == "kickoffs") values >> run.levelKickOffs >> run.tiltedKickOffs;
    else if (key == "nonfinite") run.nonFinite = rest;
    else if (key == "biter")
      values >> run.givenFrame >> run.hiddenFrame >> run.lastBiterState >> run.lastBiterX >> run.hiddenGameState;
    else if (key == "event") {
      unsigned long long frame = 0;
      u32 update = 0, id = 0;
      if (!(values >> frame >> update >> id)) return;
      if (id == GE_GORATH_APPEARS) {
        if (run.appears == 0 && run.hides == 0) run.appearedFirst = true;
        ++run.appears;
      }
      if (id == GE_GORATH_HIDES) ++run.hides;
      if (id == GE_GORATH_HIT) ++run.knocks;
      // Only while the given biter was out.
      const bool out = run.givenFrame >= 0 && static_cast<s64>(frame) >= run.givenFrame &&
                       (run.hiddenFrame < 0 || static_cast<s64>(frame) <= run.hiddenFrame);
      if (id == GE_GRINDEL_SHOT && out) ++run.shots;
      if (id == GE_GRINDEL_HIT && out) ++run.bites;
    }
  });
  return run;
}

TEST(HeadlessMatch, TheBossAttacksTiltsTheFieldKnocksPlayersOverAndLeavesTheKickOffsLevel) {
  const BossRun run = Play(Run::kBoss);
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  std::printf("boss: %u attacks, %u ends, %u players knocked over, tilted %d, kick-offs level %u tilted %u\n",
              run.appears, run.hides, run.knocks, run.tilted ? 1 : 0, run.levelKickOffs, run.tiltedKickOffs);
  EXPECT_TRUE(run.appearedFirst) << "an attack starts before any ends";
  EXPECT_GE(run.appears, 1u);
  EXPECT_GE(run.hides, 1u);
  EXPECT_LE(run.appears - run.hides, 1u) << "every attack but the last ends";
  EXPECT_GT(run.knocks, 0u) << "the boss knocked nobody over (the seed may need changing: MATCHDAY_BOSS_SEED)";
  EXPECT_TRUE(run.tilted) << "the field never tilted";
  EXPECT_EQ(run.tiltedKickOffs, 0u) << "a kick-off began on a tilted field";
  EXPECT_TRUE(run.nonFinite.empty()) << run.nonFinite;
}

TEST(HeadlessMatch, ABiterGivenInOpenPlayLandsBitesAndHidesAgain) {
  const BossRun run = Play(Run::kBiter);
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  std::printf("biter: given at frame %lld, %u landings, %u bites, hidden at frame %lld (last state %d at x %.2f, match %d)\n",
              static_cast<long long>(run.givenFrame), run.shots, run.bites, static_cast<long long>(run.hiddenFrame),
              run.lastBiterState, run.lastBiterX, run.hiddenGameState);
  ASSERT_GE(run.givenFrame, 0) << "the biter was never sent";
  EXPECT_EQ(run.shots, 1u) << "its landing is the thrower's shot, once";
  EXPECT_GT(run.bites, 0u) << "it bit nobody (the seed may need changing: MATCHDAY_BOSS_SEED)";
  EXPECT_GT(run.hiddenFrame, run.givenFrame) << "the biter never hid again";
  // It hid by running off the side of the field, not at a kick-off after a
  // goal (MATCHDAY_BITER_FRAME tries another start when a goal comes first).
  EXPECT_EQ(run.lastBiterState, CHAIN_STATE_LEAVE);
  EXPECT_GT(std::fabs(run.lastBiterX), 27.0f);
  EXPECT_NE(run.hiddenGameState, GS_KICKOFF);
  EXPECT_TRUE(run.nonFinite.empty()) << run.nonFinite;
}

}  // namespace headlessboss
