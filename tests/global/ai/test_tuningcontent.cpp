// The default disc's tuning files, read as the program reads them (the
// development program from the host folder, the release program from its
// disc): every key a table reads is in its file, and the values keep play
// working (weights that can be drawn, shots that fly, graded skill levels).
//
// A table joins the key check with one row in TunedFiles().
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/skilltweaks.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "tests/global/ai/tuning_fixture.h"

namespace {

// The field-player classes' files, in class order (the character templates'
// table names them).
const char* const kClassFiles[] = {"snouta.ini",  "fennet.ini",  "hg.ini",     "clangos.ini", "drubble.ini",
                                   "belmo.ini",   "vantor.ini",  "querra.ini", "nibbet.ini",  "skelvin.ini",
                                   "grumbo.ini",  "pokko.ini",   "superteam.ini"};

// One tuning file of the disc and the reads its table makes of it.
struct TunedFile {
  std::string file;
  std::function<void(TweakReader&)> read;
};

// Each row builds a fresh table inside its lambda, so no value read from one file can carry over
// into the check of the next. The lambdas run later, when the key check calls them, not while this
// list is being built.
std::vector<TunedFile> TunedFiles() {
  std::vector<TunedFile> files;
  files.push_back({GAMETWEAKS_FILE_NAME, [](TweakReader& reader) { GameTweaks().ReadKeys(reader); }});
  for (const char* name : g_sDifficultyFileNames) {
    // The difficulty files share one table layout, so the lambda needs no file name; the reader's
    // store decides which file the keys come from.
    files.push_back({name, [](TweakReader& reader) { SkillTweaks().ReadKeys(reader); }});
  }
  for (const char* name : kClassFiles) {
    // The name is captured by value because the lambda outlives this loop. The copied pointer
    // stays good, since it points to a string literal.
    files.push_back({name, [name](TweakReader& reader) { FielderTweaks(name).ReadKeys(reader); }});
  }
  files.push_back({GOALIETWEAKS_FILE_NAME, [](TweakReader& reader) { GoalieTweaks().ReadKeys(reader); }});
  return files;
}

class ShippedTuning : public ::testing::Test {
protected:
  // Memory and the file system come up before the two roots are set. A failed assertion here keeps
  // the test body from running, so a wrong root shows up as itself and not as a list of missing
  // keys.
  void SetUp() override {
    tzInitMemory();
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    ASSERT_TRUE(HostIOSetRoot(MD_HOST_DIR));
  }
};

// Binary mode keeps a carriage return as part of its line, so files that differ in line endings
// compare as different. A file that can't be opened gives an empty list, not an error, which
// callers have to check for.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(ShippedTuning, EveryKeyATableReadsIsInItsFile) {
  for (const TunedFile& tuned : TunedFiles()) {
    SCOPED_TRACE(tuned.file);
    // An absent or empty file is told apart from one that merely lacks keys. The assertion ends
    // the whole test, so the files after it in the list go unchecked in that run.
    ASSERT_GT(Config::LoadFileAsString(tuned.file.c_str()).length(), 0) << "not on the disc";
    Config store;
    store.LoadFromFile(tuned.file.c_str());
    KeyRecorder recorder;
    TweakReader reader(store, &recorder);
    tuned.read(reader);
    // A table that asked for nothing would have nothing missing and would pass the check below
    // without testing anything.
    EXPECT_GT(recorder.keys.size(), 0u);
    std::string missing;
    // The missing keys are joined into one message, so a single failure names them all.
    for (const std::string& key : recorder.missing) missing += "\n  \"" + key + "\"";
    EXPECT_TRUE(recorder.missing.empty()) << "keys the file lacks:" << missing;
  }
}

TEST_F(ShippedTuning, TheGameTableDrawsEveryKindAndTimesItsSuperShots) {
  const GameTweaks tweaks;
  const s32 weights[] = {tweaks.nChanceForRedShell, tweaks.nChanceForGreenShell, tweaks.nChanceForQuilloShell,
                         tweaks.nChanceForFreezeShell, tweaks.nChanceForMushroom, tweaks.nChanceForBanana,
                         tweaks.nChanceForStar,        tweaks.nChanceForBlastik, tweaks.nChanceForGrindel};
  // A kind with zero weight could not be drawn.
  for (s32 weight : weights) EXPECT_GT(weight, 0);
  // A team trailing by two must be able to reach the shift of 4 that lets the
  // star and the chained biter come.
  EXPECT_GE(tweaks.nScoreDifferenceMaximum, 2);
  // Together with the line above, this puts a deficit of 2 above the minimum and no higher than
  // the maximum.
  EXPECT_LT(tweaks.nScoreDifferenceMinimum, 2);
  for (f32 time : {tweaks.fShootToScoreYellowDistance, tweaks.fShootToScorePerfectFirstButtonTime,
                   tweaks.fShootToScorePerfectSecondButtonTime, tweaks.fShootToScorePerfectDistanceTimeMin,
                   tweaks.fShootToScorePerfectDistanceTimeMax}) {
    EXPECT_GT(time, 0.0f);
  }
  EXPECT_GT(tweaks.fClearBallGroundMinSpeed, 0.0f);
  // Equal bounds are accepted here and for the Z speed: they give one fixed speed, while a maximum
  // below the minimum would be an inverted range.
  EXPECT_GE(tweaks.fClearBallGroundMaxSpeed, tweaks.fClearBallGroundMinSpeed);
  EXPECT_GT(tweaks.fClearBallMinZSpeed, 0.0f);
  EXPECT_GE(tweaks.fClearBallMaxZSpeed, tweaks.fClearBallMinZSpeed);
  EXPECT_GT(tweaks.fShotMeterOneTimerMaxSpeed, 0.0f);
#if TZ_RELEASE
  EXPECT_EQ(tweaks.fShootToScoreBallBlurLength, 30);
  EXPECT_LE(tweaks.fShotMeterRatingsWeight + tweaks.fShotChipMeterGPositionWeight + tweaks.fShotChipMeterNetOpenWeight,
            1.0f);
#else
  EXPECT_EQ(tweaks.fShootToScoreBallBlurLength, 2.0f);
  // The two builds sum different sets of weights, so a weight added to one needs its own place in
  // that build's sum.
  EXPECT_LE(tweaks.fShotMeterRatingsWeight + tweaks.fShotMeterNetOpenWeight + tweaks.fShotMeterPlayerOpenWeight,
            1.0f);
#endif
}

TEST_F(ShippedTuning, TheReleaseDiscsGameTableDiffersOnlyInTheTrailLength) {
  // Both files are opened directly by path, so this comparison is the same in either build.
  const std::vector<std::string> host = Lines(std::string(MD_HOST_DIR) + "/gametweaks.ini");
  const std::vector<std::string> release = Lines(std::string(MD_RELEASE_DISC_DIR) + "/gametweaks.ini");
  // Two unreadable files would both have zero lines and pass the size comparison below, so a real
  // length is required first.
  ASSERT_GT(host.size(), 100u);
  // The loop indexes both lists with one counter, which is only valid when they are equally long.
  ASSERT_EQ(host.size(), release.size());
  int differing = 0;
  for (size_t i = 0; i < host.size(); ++i) {
    if (host[i] == release[i]) continue;
    ++differing;
    EXPECT_EQ(host[i], "S2S Ball Blur Length = 2");
    EXPECT_EQ(release[i], "S2S Ball Blur Length = 30");
  }
  // Zero would mean the two files are identical; the trail length has to differ, and exactly once.
  EXPECT_EQ(differing, 1);
}

TEST_F(ShippedTuning, EveryClassShootsAndChipsAndDrawsItemsSparingly) {
  for (const char* name : kClassFiles) {
    SCOPED_TRACE(name);
    FielderTweaks fielder(name);
    fielder.Init();
    EXPECT_GT(fielder.fShotMinSpeed, 0.0f);
    EXPECT_GT(fielder.fShotMaxSpeed, fielder.fShotMinSpeed);
    EXPECT_GT(fielder.fShotChipMinSpeed, 0.0f);
    EXPECT_GT(fielder.fShotChipMaxSpeed, fielder.fShotChipMinSpeed);
    // Even the fastest chip stays slower than the fastest ground shot of the same class.
    EXPECT_LT(fielder.fShotChipMaxSpeed, fielder.fShotMaxSpeed);
    for (f32 share : {fielder.fChanceForBig, fielder.fChanceForMultiples, fielder.fAggression, fielder.fShooting,
                      fielder.fPassing, fielder.fDekeing}) {
      EXPECT_GE(share, 0.0f);
      EXPECT_LE(share, 1.0f);
    }
    EXPECT_LT(fielder.fRunningWBSpeed, fielder.fRunningWBTurboSpeedLevel1);
    EXPECT_LT(fielder.fRunningWBTurboSpeedLevel1, fielder.fRunningWBTurboSpeedLevel2);
    EXPECT_LT(fielder.fRunningWBTurboSpeedLevel2, fielder.fRunningWBTurboSpeedLevel3);
    EXPECT_LT(fielder.fRunningSpeed, fielder.fRunningTurboSpeed);
    // The kick has to fall strictly between the first and last frame of the captain's scene.
    EXPECT_LT(fielder.fCaptainS2SNisBeginFrame, fielder.fS2SKickFrame);
    EXPECT_LT(fielder.fS2SKickFrame, fielder.fCaptainS2SNisEndFrame);
  }
  GoalieTweaks goalie;
  goalie.Init();
  EXPECT_GT(goalie.fKickVelocityMax, goalie.fKickVelocityMin);
  EXPECT_GT(goalie.fFatigueRecoverRate, 0.0f);
  EXPECT_GT(goalie.fShotFatigueMax, 0.0f);
#if TZ_RELEASE
  EXPECT_LT(goalie.fGetupEnergyLow, goalie.fGetupEnergyHigh);
#endif
}

// The chances the offensive and loose-ball plays read: every difficulty file
// holds them (none reads the fallback), each a share.
TEST_F(ShippedTuning, EveryDifficultyFileHoldsThePlaysChances) {
  for (const char* name : g_sDifficultyFileNames) {
    SCOPED_TRACE(name);
    Config store;
    store.LoadFromFile(name);
    KeyRecorder recorder;
    TweakReader reader(store, &recorder);
    SkillTweaks table;
    table.ReadKeys(reader);
    // Entries are recognised by the address of the field they fill, so these pointers must be
    // taken from the same table whose list is walked below.
    const f32* const named[] = {&table.Off_DekeChance, &table.Off_CutAndBreakChance, &table.Loose_HeavyAttackChance};
    int found = 0, usage = 0;
    for (const SkillTweak* e = table.mSkillTweaksList; e != nullptr; e = e->next) {
      // True when the entry's target lies inside the usage array, whose end is exclusive.
      const bool isUsage = e->mpValue >= table.PowerupUsageChance &&
                           e->mpValue < table.PowerupUsageChance + SKILL_NUM_USAGE_CHANCES;
      const bool isNamed = std::find(std::begin(named), std::end(named), e->mpValue) != std::end(named);
      if (!isUsage && !isNamed) continue;
      (isUsage ? usage : found) += 1;
      // A fallback value could itself lie between 0 and 1, so the range checks alone would not
      // reveal a key the file lacks.
      EXPECT_EQ(std::find(recorder.missing.begin(), recorder.missing.end(), e->mNameInFile), recorder.missing.end())
          << e->mNameInFile;
      EXPECT_GE(*e->mpValue, 0.0f) << e->mNameInFile;
      EXPECT_LE(*e->mpValue, 1.0f) << e->mNameInFile;
    }
    // The counts prove the entries were really in the list; with no match, the loop would check
    // nothing and still pass.
    EXPECT_EQ(found, 3);
    EXPECT_EQ(usage, 27);
  }
}

// The skill values of a difficulty read from its own file.
std::vector<f32> SkillValues(eDifficultyID difficulty, std::vector<std::string>* keys = nullptr) {
  SkillTweaks table;
  // Interpolation is off so the values are the file's own; otherwise the later comparison with
  // interpolated values would prove nothing about the files.
  table.Init(difficulty, /*interpolate=*/false);
  std::vector<f32> values;
  // Values and keys are pushed in list order, so one index means the same skill in both and across
  // difficulties.
  for (const SkillTweak* e = table.mSkillTweaksList; e != nullptr; e = e->next) {
    values.push_back(*e->mpValue);
    if (keys != nullptr) keys->push_back(e->mNameInFile);
  }
  return values;
}

TEST_F(ShippedTuning, SkillLevelsAreGradedAndTheMiddleOnesMatchTheirInterpolation) {
  std::vector<std::string> keys;
  const eDifficultyID graded[] = {DIFF_BRAINDEAD, DIFF_EASY, DIFF_MEDIUM, DIFF_HARD, DIFF_VERYHARD, DIFF_SUPERHUMAN};
  std::vector<std::vector<f32>> levels;
  levels.push_back(SkillValues(DIFF_BRAINDEAD, &keys));
  // Positions in levels follow graded: 1 is easy, 2 medium, 3 hard and 4 very hard, which the
  // interpolation check below relies on.
  for (size_t i = 1; i < std::size(graded); ++i) levels.push_back(SkillValues(graded[i]));
  // The human level is kept out of the graded list because it only has to lie between the two
  // extremes.
  const std::vector<f32> human = SkillValues(DIFF_HUMAN);
  ASSERT_EQ(keys.size(), static_cast<size_t>(SKILL_NUM_VALUES));

  for (size_t k = 0; k < keys.size(); ++k) {
    SCOPED_TRACE(keys[k]);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    const bool breakpoint = keys[k].rfind("Shot Value", 0) == 0;
    const bool windup = keys[k] == "STS Windup Time";
    for (size_t level = 1; level < levels.size(); ++level) {
      const f32 before = levels[level - 1][k];
      const f32 now = levels[level][k];
      if (breakpoint) {
        EXPECT_EQ(now, before);
      } else if (windup) {
        // The windup time runs the other way: it must shrink at each step up in level.
        EXPECT_LT(now, before) << g_sDifficultyFileNames[graded[level]];
      } else {
        EXPECT_GE(now, before) << g_sDifficultyFileNames[graded[level]];
      }
    }
    if (!breakpoint) {
      // Neighbouring levels may share a value, but a skill that stays flat from the lowest level
      // to the highest fails here.
      EXPECT_NE(levels.front()[k], levels.back()[k]);
    }
    // The smaller and larger ends are picked by value, since the windup time has its larger end at
    // the lowest level.
    EXPECT_GE(human[k], std::min(levels.front()[k], levels.back()[k]));
    EXPECT_LE(human[k], std::max(levels.front()[k], levels.back()[k]));
    // Chances are shares, except the keeper-miss chances, which are percentages.
    if (keys[k].rfind("Shot Chance", 0) != 0 && !windup) {
      for (const std::vector<f32>& level : levels) EXPECT_LE(level[k], 1.0f);
    }
    // The files of medium and hard hold what interpolation makes of easy and very hard.
    const f32 easy = levels[1][k];
    const f32 veryHard = levels[4][k];
    // Medium sits one third of the way and hard two thirds. With easy at 0.2 and very hard at 0.8,
    // medium must be 0.4 and hard 0.6, within a small margin for rounding.
    EXPECT_NEAR(levels[2][k], easy + (veryHard - easy) / 3.0f, 1e-4f);
    EXPECT_NEAR(levels[3][k], easy + 2.0f * (veryHard - easy) / 3.0f, 1e-4f);
  }
  // Each keeper-miss curve rises with the shot's value.
  for (const std::vector<f32>& level : levels) {
    // These are fixed positions in list order, so a skill inserted ahead of them shifts the
    // indexes. Entries 25 to 27 must climb strictly, and the last must stay below 1.
    for (int v = 0; v < 3; ++v) EXPECT_LT(level[25 + v], v < 2 ? level[26 + v] : 1.0f);
    // Entries 28 to 32 may repeat a value but never drop, for example 10, 10, 25, 40, 60.
    for (int c = 0; c < 4; ++c) EXPECT_LE(level[28 + c], level[29 + c]);
  }
}

}  // namespace
