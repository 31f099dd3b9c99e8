// A headless "skipfe" match straight from boot in which, after every update,
// each computer-driven field player holding the ball is rated by the carrier's
// sub-scripts and values on a decision entity of the test's own: every value
// lies in 0 to 1 (no NaN), only the shooting and passing desires are queued,
// and their chances come from the difficulty files' skill tables (a table
// read from nothing holds 0.5 everywhere).  The match runs in a process of
// its own.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "global/src/ai/ball.h"
#include "global/src/ai/decisionentity.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/scripts/carrierscripts.h"
#include "global/src/ai/scripts/commonscript.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/main/gameframe.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

namespace headlesscarrier {

constexpr const char* kGameDuration = "Game Duration=30";
// A cap of 2700 frames, counted whether or not a frame gives a rating, so a match in which nobody
// qualifies still ends.
constexpr int kMaxFrames = 60 * 45;
// Enough ratings to stop early.
constexpr u32 kEnoughRatings = 400;

// Both ends count as in range, so a chance of exactly 0 or 1 passes.
bool InUnit(f32 v) { return !std::isnan(v) && v >= 0.0f && v <= 1.0f; }

// ExpectedChance has to know each desire accepted here: one added only here would fall to its
// default case and be measured against a pass chance.
bool ShootOrPass(int desire) {
  return desire == FIELDERDESIRE_WINDUP_SHOT || desire == FIELDERDESIRE_SHOOT || desire == FIELDERDESIRE_WINDUP_PASS;
}

// The chance the side's table and the fielder give the desire.
f32 ExpectedChance(const SkillTweaks& skills, const ScriptAction& a, cFielder* f) {
  const FuzzyVariant& opt2 = a.m_sDesireParams.opt2;
  switch (a.m_sDesireParams.eDesireType) {
    case FIELDERDESIRE_WINDUP_SHOT: return CalcSelectChance(skills.Off_ShootingChance, Shooter(f));
    case FIELDERDESIRE_SHOOT: return CalcSelectChance(skills.Off_ChipShotChance, Shooter(f));
    default:
      // Passes land here. The type is tested before mData.b is read, so an opt2 holding anything
      // but a true FT_BOOL counts as a ground pass. Passes are weighed with Passer(f), shots with
      // Shooter(f).
      return CalcSelectChance(opt2.mType == FT_BOOL && opt2.mData.b != 0 ? skills.Off_VolleyPassChance
                                                                            : skills.Off_GroundPassChance,
                              Passer(f));
  }
}

// Rates the carrier; a failure's text, or empty.
std::string RateCarrier(cFielder* f, cDecisionEntity& entity, u32& queued) {
  char text[160];
  cTeam* team = f->m_pTeam;
  const SkillTweaks& skills = g_sSkillTweaks[team->m_nSide & 1];
  // Both globals are set before the scripts are called and reset at the end. Failures are kept in
  // a string instead of returned early, so the reset is reached on a failure too.
  g_pCurrentlyUpdatingTeam = team;
  FuzzyScriptSetCurrentFielder(f);
  // The index in a failure's text follows this order: 0 shooting, 1 passing, 2 GoodBallCarrier, 3
  // CutAndBreak. Only the first two are given the entity, and braces evaluate left to right, so
  // shooting runs before passing.
  const f32 values[4] = {Fuzzy::DoShooting(1.0f, &entity).mData.f, Fuzzy::DoPassing(1.0f, &entity).mData.f,
                         Fuzzy::GoodBallCarrier(f).mData.f, Fuzzy::CutAndBreak(f).mData.f};
  std::string failure;
  for (int i = 0; i < 4 && failure.empty(); ++i) {
    if (!InUnit(values[i])) {
      std::snprintf(text, sizeof text, "value %d of a carrier is %g", i, static_cast<double>(values[i]));
      failure = text;
    }
  }
  // Skipped when a value above has already failed. An action is counted before it is checked, so
  // the one that fails is in the total as well.
  for (ScriptAction* a = entity.m_lQueuedActions.m_pStart; a != nullptr && failure.empty(); a = a->next) {
    ++queued;
    const int desire = a->m_sDesireParams.eDesireType;
    const f32 expected = ExpectedChance(skills, *a, f);
    // The desire is judged first because the expected chance means nothing for one outside the
    // three. The chance may then differ from the table's by up to 1e-5 to allow for float
    // rounding.
    if (!ShootOrPass(desire)) {
      std::snprintf(text, sizeof text, "desire %d queued", desire);
      failure = text;
    } else if (!InUnit(a->m_fConfidence) || !InUnit(a->m_fSelectionChance) ||
               std::fabs(a->m_fSelectionChance - expected) > 1e-5f) {
      std::snprintf(text, sizeof text, "desire %d at %g with chance %g (expected %g)", desire,
                    static_cast<double>(a->m_fConfidence), static_cast<double>(a->m_fSelectionChance),
                    static_cast<double>(expected));
      failure = text;
    }
  }
  // Comes after the loop has read the queue. The same entity serves all ratings, so an action
  // still queued at the next one would be checked and counted again, against another carrier.
  entity.SelectAction(SAS_BEST_CONFIDENCE, 1.0f);
  FuzzyScriptClearGlobals();
  g_pCurrentlyUpdatingTeam = nullptr;
  return failure;
}

// The side's four chances as read, and whether all are the missing-key 0.5.
std::string SkillsText(int side, bool& fallback) {
  const SkillTweaks& s = g_sSkillTweaks[side];
  const f32 v[4] = {s.Off_ShootingChance, s.Off_ChipShotChance, s.Off_GroundPassChance, s.Off_VolleyPassChance};
  fallback = true;
  // One chance that differs clears the flag for good: 0.5 0.5 0.5 0.6 gives false.
  for (f32 x : v) fallback = fallback && x == SKILL_DEFAULT_VALUE;
  char text[96];
  std::snprintf(text, sizeof text, "%g %g %g %g", static_cast<double>(v[0]), static_cast<double>(v[1]),
                static_cast<double>(v[2]), static_cast<double>(v[3]));
  return text;
}

// Runs in the forked child and leaves only through _exit, so control never goes back into the test
// runner there. Exit code 3 means the program did not start, 4 that the result could not be
// written.
[[noreturn]] void PlayInChild(const ScratchFolder& scratch, const std::string& result) {
  const std::string disc = (scratch / "disc").string(), host = (scratch / "host").string();
  CopyDiscFolder(MD_DISC_DIR, disc);
  CopyHostFolder(MD_HOST_DIR, host);
  int exitCode = 0;
  const std::vector<std::string> arguments = {"matchday",  "--disc",         disc,
                                              "--host",    host,             "--headless",
                                              "--fixed-frame", "--audio-out", (scratch / "match.wav").string(),
                                              "skipfe=true", kGameDuration};
  if (!headlessmatch::Start(arguments, 0xCA221E01u, exitCode)) {
    std::fprintf(stderr, "the program stopped before its first frame (%d)\n", exitCode);
    _exit(3);
  }
  cDecisionEntity entity(DECISION_ENTITY_PLAY, 99, nullptr, nullptr);
  u32 ratings = 0, queued = 0, lastUpdate = 0;
  std::string failure, skills[2];
  bool fallback[2] = {false, false};
  for (int frame = 0; frame < kMaxFrames && ratings < kEnoughRatings && failure.empty(); ++frame) {
    RunOneFrame();
    // Frames that did not advance the match are skipped, so one moment of play is not rated twice.
    if (g_pGame == nullptr || g_pBall == nullptr || g_pGame->m_nUpdates == lastUpdate) continue;
    lastUpdate = g_pGame->m_nUpdates;
    cPlayer* owner = g_pBall->GetOwner();
    // The type test must precede the cast below, and RateCarrier reads the team without a null
    // check.
    if (owner == nullptr || !owner->IsFielderType() || owner->m_pTeam == nullptr) continue;
    cFielder* f = static_cast<cFielder*>(owner);
    if (UserControlled(f) > 0.0f) continue;
    // Read once, at the first rating. With no rating at all the texts stay empty and both flags
    // false, which the parent catches by the zero count.
    if (ratings == 0)
      for (int side = 0; side < 2; ++side) skills[side] = SkillsText(side, fallback[side]);
    ++ratings;
    failure = RateCarrier(f, entity, queued);
  }
  std::ofstream out(result);
  out << "ratings " << ratings << "\n";
  out << "queued " << queued << "\n";
  out << "fallback " << (fallback[0] || fallback[1]) << "\n";
  out << "skills " << skills[0] << " / " << skills[1] << "\n";
  out << "failure " << failure << "\n";
  // Closing before the stream is tested lets a failed final write show up in the exit code.
  out.close();
  // _exit does not flush stdio buffers, so this has to happen first.
  std::fflush(nullptr);
  _exit(out ? 0 : 4);
}

TEST(HeadlessMatch, TheCarrierScriptsRateEveryComputerCarrierWithinRangeFromTheDiscsSkills) {
  ScratchFolder scratch;
  const std::string result = (scratch / "result.txt").string();
  const std::string child = headlessmatch::RunInChild([&] { PlayInChild(scratch, result); });
  ASSERT_TRUE(child.empty()) << child;
  // The counts and the flag start at values that fail the test, so a missing result line cannot
  // pass for a good one.
  u32 ratings = 0, queued = 0;
  bool fallback = true;
  std::string failure, skills;
  headlessmatch::ReadResults(result, [&](const std::string& key, const std::string& rest) {
    if (key == "ratings") ratings = static_cast<u32>(std::stoul(rest));
    else if (key == "queued") queued = static_cast<u32>(std::stoul(rest));
    else if (key == "fallback") fallback = rest == "1";
    else if (key == "skills") skills = rest;
    else if (key == "failure") failure = rest;
  });
  std::printf("carrier ratings: %u, desires queued: %u, skills %s\n", ratings, queued, skills.c_str());
  EXPECT_TRUE(failure.empty()) << failure;
  // An empty failure text proves nothing unless some carrier was rated and some desire queued,
  // hence this check and the next.
  EXPECT_GT(ratings, 0u) << "no computer-driven carrier in the match";
  EXPECT_GT(queued, 0u) << "no carrier was offered a shot or a pass";
  EXPECT_FALSE(fallback) << "a side's chances are the missing-key 0.5: " << skills;
}

}  // namespace headlesscarrier
