// The skill tables: the difficulty files, the 0.5 default, the usage chances'
// own keys, interpolated medium and hard tables, the write-back and the
// developer menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/global/src/debug/tweak.h"
#include "global/src/ai/game.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/team.h"
#include "global/src/db/gameinfo.h"
#include "tests/global/ai/tuning_fixture.h"

namespace {

// Exercises the skill tables end to end: difficulty files are written into the tuning folder,
// SkillTweaks::Init loads them, and the members are compared with what was written. The two
// helpers walk the table's linked list in the same order, so index i in a graded file and index i
// in a vector of values mean the same entry. Most of the loading is checked on local tables, while
// the menu case and the release case work on the program-wide g_sSkillTweaks, whose contents
// outlast a case.
class SkillTweaksTest : public TuningFolder {
protected:
  // A difficulty file that gives entry i the value base + step * i.
  void WriteGraded(const char* name, float base, float step) {
    // A throwaway table supplies the key names: ReadKeys builds the list even from an empty
    // Config, so the file written here follows whatever keys the class reads, with no second list
    // of names to maintain.
    SkillTweaks keys;
    Config store;
    TweakReader reader(store);
    keys.ReadKeys(reader);
    std::string text = "# graded values\n";
    int i = 0;
    for (const SkillTweak* e = keys.mSkillTweaksList; e != nullptr; e = e->next, ++i) {
      // Key, value and newline must fit in 96 bytes. snprintf would cut a longer line, newline
      // included, and the next key would run into it.
      char line[96];
      // With base 0.1 and step 0.01, entry 3 is written as 0.130000. Six decimals are kept, so a
      // step finer than that would be lost.
      std::snprintf(line, sizeof(line), "%s = %.6f\n", e->mNameInFile, base + step * i);
      text += line;
    }
    WriteIni(name, text);
  }

  static std::vector<float> Values(const SkillTweaks& table) {
    std::vector<float> values;
    for (const SkillTweak* e = table.mSkillTweaksList; e != nullptr; e = e->next) values.push_back(*e->mpValue);
    return values;
  }
};

TEST_F(SkillTweaksTest, EveryValueIsZeroUntilTheFirstInit) {
  const SkillTweaks table;
  EXPECT_EQ(table.Off_Avoidance, 0.0f);
  EXPECT_EQ(table.fSTSWindupTime, 0.0f);
  for (float chance : table.PowerupUsageChance) EXPECT_EQ(chance, 0.0f);
  EXPECT_EQ(table.mSkillTweaksList, nullptr);
  EXPECT_FALSE(table.mbHookedUpToTweaker);
  // The home side's table (the away side's joins the menu in a later case).
  EXPECT_EQ(g_sSkillTweaks[0].Def_Marking, 0.0f);
  // This holds only while nothing earlier in the same process has run Init on side 0's table; a
  // new case that does so must not come before this one.
  EXPECT_EQ(g_sSkillTweaks[0].mSkillTweaksList, nullptr);
  EXPECT_EQ(g_TeamDifficultyOverride[0], DIFF_EASY);
  EXPECT_EQ(g_TeamDifficultyOverride[1], DIFF_EASY);
  EXPECT_TRUE(gbInterpolateDifficulty);
}

TEST_F(SkillTweaksTest, EachValueIsReadUnderItsKeyAndAMissingOneReadsOneHalf) {
  WriteIni("Difficulty3.ini",
           "Marking Effectiveness = 0.9\n"
           "STS Windup Time = 2\n"
           "Offensive GreenShell Chance = 0.11\n"
           "Defensive Banana Chance = 0.13\n"
           "Loose Star Chance = 0.26\n");
  SkillTweaks table;
  table.Init(DIFF_VERYHARD, true);
  EXPECT_STREQ(table.mszFileName, "Difficulty3.ini");
  EXPECT_EQ(table.Def_Marking, 0.9f);
  // A value above 1 comes through as written, so loading does not clamp to the 0 to 1 range.
  EXPECT_EQ(table.fSTSWindupTime, 2.0f);
  EXPECT_EQ(table.PowerupUsageChance[0], 0.11f);
  // The 27 chances lie in blocks of nine, offensive first, then defensive, then loose. The
  // defensive Banana is therefore 9 + 4 = 13, and the loose Star is the last, 26.
  EXPECT_EQ(table.PowerupUsageChance[1 * 9 + 4], 0.13f);
  EXPECT_EQ(table.PowerupUsageChance[26], 0.26f);
  EXPECT_EQ(table.Off_Avoidance, 0.5f);
  EXPECT_EQ(table.PowerupUsageChance[25], 0.5f);

  // 34 named values with their menu labels, then the 27 chances without.
  int count = 0;
  int labelled = 0;
  for (const SkillTweak* e = table.mSkillTweaksList; e != nullptr; e = e->next, ++count) {
    labelled += e->mNameInTweaker != nullptr ? 1 : 0;
    // Checks the order as well as the number: a labelled entry placed after an unlabelled one
    // fails here even if the totals still agree.
    EXPECT_EQ(e->mNameInTweaker != nullptr, count < SKILL_NUM_NAMED_VALUES) << e->mNameInFile;
  }
  EXPECT_EQ(count, SKILL_NUM_VALUES);
  EXPECT_EQ(labelled, SKILL_NUM_NAMED_VALUES);
}

TEST_F(SkillTweaksTest, MediumAndHardLieAThirdAndTwoThirdsFromEasyToVeryHard) {
  // Entry 0 runs from 0.1 to 0.4, so medium should give 0.2 and hard 0.3. The steps differ so that
  // the gap changes with the entry: at entry 10 it runs from 0.2 to 0.45, and medium gives about
  // 0.283.
  WriteGraded("Difficulty0.ini", 0.1f, 0.01f);
  WriteGraded("Difficulty3.ini", 0.4f, 0.005f);
  // The medium and hard files hold values no mixture can reach, since both graded files end at 0.7
  // for entry 60. Seeing 0.91 or 0.92 therefore proves that the file itself was read.
  WriteGraded("Difficulty1.ini", 0.91f, 0.0f);
  WriteGraded("Difficulty2.ini", 0.92f, 0.0f);
  SkillTweaks easy;
  SkillTweaks veryHard;
  easy.Init(DIFF_EASY, true);
  veryHard.Init(DIFF_VERYHARD, true);
  const std::vector<float> low = Values(easy);
  const std::vector<float> high = Values(veryHard);
  // The loops below run over whatever the lists hold, so an empty list would pass without
  // comparing anything.
  ASSERT_EQ(low.size(), static_cast<size_t>(SKILL_NUM_VALUES));

  const struct {
    eDifficultyID difficulty;
    float t;
    const char* file;
    float ownValue;
  } cases[] = {{DIFF_MEDIUM, 1.0f / 3.0f, "Difficulty1.ini", 0.91f}, {DIFF_HARD, 2.0f / 3.0f, "Difficulty2.ini", 0.92f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    SkillTweaks interpolated;
    interpolated.Init(c.difficulty, true);
    EXPECT_STREQ(interpolated.mszFileName, c.file);
    const std::vector<float> values = Values(interpolated);
    // Both ends come from the same files as the mixture, so rounding to six decimals does not
    // matter; the tolerance only covers float arithmetic.
    for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], low[i] + c.t * (high[i] - low[i]), 1e-6) << i;
    EXPECT_NE(values[0], c.ownValue);

    SkillTweaks read;
    // With the switch off, the same difficulty takes its own file, so every entry is the constant
    // written there.
    read.Init(c.difficulty, false);
    for (float value : Values(read)) EXPECT_EQ(value, c.ownValue);
  }
  // The other difficulties are read from their files whatever the switch says.
  WriteGraded("DifficultySuperhuman.ini", 0.7f, 0.0f);
  SkillTweaks superhuman;
  superhuman.Init(DIFF_SUPERHUMAN, true);
  EXPECT_EQ(superhuman.Loose_ShotChance, 0.7f);
}

TEST_F(SkillTweaksTest, ADifficultyOutsideTheTableIsRefusedAndReadAsMedium) {
  // Only the medium file is written. A table read from any other name would show the 0.5 default
  // instead of 0.33.
  WriteGraded("Difficulty1.ini", 0.33f, 0.0f);
  for (int difficulty : {-1, 7, 1000}) {
    SkillTweaks table;
    testing::internal::CaptureStderr();
    table.Init(static_cast<eDifficultyID>(difficulty), false);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("refused difficulty " + std::to_string(difficulty)), std::string::npos) << report;
    EXPECT_STREQ(table.mszFileName, "Difficulty1.ini");
    EXPECT_EQ(table.Def_BlockShotChance, 0.33f);
  }
}

TEST_F(SkillTweaksTest, SavingWritesThePresentValuesIntoTheFileInUse) {
  WriteIni("DifficultyHuman.ini",
           "# how the computer helps a human side\n"
           "Deke Chance = 0.2\n"
           "\n"
           "# the rest\n"
           "Loose Star Chance = 0.1\n");
  SkillTweaks table;
  table.Init(DIFF_HUMAN, true);
  // The members are changed directly after loading, so saving has to pick up the present values
  // and not those read by Init. 0.75 and 0.25 are exact in binary, which lets the reloaded values
  // be compared with equality.
  table.Off_DekeChance = 0.75f;
  table.PowerupUsageChance[26] = 0.25f;
  table.SaveToFile();
  const std::string text = ReadIni("DifficultyHuman.ini");
  EXPECT_NE(text.find("# how the computer helps a human side\n"), std::string::npos) << text;
  EXPECT_NE(text.find("# the rest\n"), std::string::npos) << text;
  SkillTweaks again;
  again.Init(DIFF_HUMAN, true);
  EXPECT_EQ(again.Off_DekeChance, 0.75f);
  EXPECT_EQ(again.PowerupUsageChance[26], 0.25f);
}

TEST_F(SkillTweaksTest, ASidesValuesJoinTheDeveloperMenuOnce) {
  // The menu keeps pointers to the values: the program-wide table of the side.
  SkillTweaks& table = SkillTweaks::GetSkillTweaks(1);
  ASSERT_EQ(&table, &g_sSkillTweaks[1]);
  table.Init(DIFF_EASY, false);
#if TZ_RELEASE
  table.HookupTweakeables(1);
  EXPECT_FALSE(table.mbHookedUpToTweaker);
#else
  // The count is taken first because other code may have registered records already. The new one
  // then sits at index records, and the second hook-up must add none.
  const s32 records = numInitRecords;
  table.HookupTweakeables(1);
  table.HookupTweakeables(1);
  ASSERT_EQ(numInitRecords, records + 1);
  const t_tweakInitRecord& record = gTweakerInitRecords[records];
  EXPECT_STREQ(record.parent, "Game");
  // Two titles and the 34 labelled values make 36 entries; the 27 chances have no label and stay
  // out of the menu.
  ASSERT_EQ(record.numTweaks, 2 + SKILL_NUM_NAMED_VALUES);
  EXPECT_EQ(record.pTweaks[0].type, TWEAK_Title);
  EXPECT_STREQ(record.pTweaks[0].name, "Team Skillz");
  EXPECT_EQ(record.pTweaks[1].type, TWEAK_Title);
  EXPECT_STREQ(record.pTweaks[1].name, "Away Skillz");
  EXPECT_LT(record.pTweaks[0].minimum, record.pTweaks[1].minimum);
  const Tweakable& first = record.pTweaks[2];
  EXPECT_EQ(first.type, TWEAK_Float);
  EXPECT_STREQ(first.name, "Avoidance");
  EXPECT_EQ(first.pointer, &table.Off_Avoidance);
  EXPECT_EQ(first.minimum, 0.0f);
  EXPECT_EQ(first.maximum, 1.0f);
  EXPECT_EQ(first.increment, 0.05f);
  EXPECT_STREQ(record.pTweaks[2 + SKILL_NUM_NAMED_VALUES - 1].name, "STS Windup Time");
  EXPECT_TRUE(table.mbHookedUpToTweaker);
#endif
}

#if TZ_RELEASE
// The side-choice scene's difficulties: each team its own table, then the
// user's skill level's shot values and chances and wind-up in both.
TEST_F(SkillTweaksTest, BothSidesTakeTheUserSkillLevelsShotValuesAndKeepTheirOwnOtherValues) {
  const char* const files[] = {"DifficultyBraindead.ini", "Difficulty0.ini", "Difficulty1.ini", "Difficulty2.ini",
                               "Difficulty3.ini"};
  // The files start at 0.1, 0.2 and so on to 0.5, and 61 entries add at most 0.06. The ranges
  // never overlap, so a value shows which file it came from.
  for (int i = 0; i < 5; ++i) WriteGraded(files[i], 0.1f * static_cast<float>(i + 1), 0.001f);
  const bool interpolate = gbInterpolateDifficulty;
  // With interpolation on, medium and hard would be mixed from the easy and very hard files, and
  // the expected tables would no longer match one file each.
  gbInterpolateDifficulty = false;
  cTeam home;
  cTeam away;
  away.m_nSide = 1;
  g_pTeams[0] = &home;
  g_pTeams[1] = &away;
  GameInfoManager::CreateInstance();
  GameInfoManager& info = *GameInfoManager::s_pInstance;
  info.SetMode(GM_FRIENDLY);
  const struct {
    eDifficultyID home, away;
    s32 level;
    // What each side should hold once DIFF_DEFAULT is resolved: the cases expect hard for home and
    // braindead for away. The shots column is the difficulty the user's level stands for, such as
    // very hard for LEGEND and easy for ROOKIE.
    eDifficultyID homeTable, awayTable, shots;
    bool reported;
  } cases[] = {
      {DIFF_BRAINDEAD, DIFF_VERYHARD, LEGEND, DIFF_BRAINDEAD, DIFF_VERYHARD, DIFF_VERYHARD, false},
      {DIFF_HARD, DIFF_EASY, TRAINING, DIFF_HARD, DIFF_EASY, DIFF_BRAINDEAD, false},
      {DIFF_DEFAULT, DIFF_BRAINDEAD, ROOKIE, DIFF_HARD, DIFF_BRAINDEAD, DIFF_EASY, false},
      {DIFF_EASY, DIFF_DEFAULT, SUPERSTAR, DIFF_EASY, DIFF_BRAINDEAD, DIFF_HARD, false},
      // Outside the five levels: medium shots, reported.
      {DIFF_VERYHARD, DIFF_EASY, 7, DIFF_VERYHARD, DIFF_EASY, DIFF_MEDIUM, true},
      {DIFF_VERYHARD, DIFF_EASY, -1, DIFF_VERYHARD, DIFF_EASY, DIFF_MEDIUM, true},
  };
  for (const auto& c : cases) {
    info.mUserInfo.mGameplayOptions.SkillLevel = static_cast<eSkillLevel>(c.level);
    testing::internal::CaptureStderr();
    cGame::SetDifficulty(c.home, c.away);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report.find("skill level") != std::string::npos, c.reported) << c.level << report;
    SkillTweaks own[2], shots;
    own[0].Init(c.homeTable, false);
    own[1].Init(c.awayTable, false);
    shots.Init(c.shots, false);
    // If both sides' own tables were alike, a table filled from the wrong side would go unnoticed.
    ASSERT_NE(own[0].Def_Marking, own[1].Def_Marking);
    for (int side = 0; side < 2; ++side) {
      const SkillTweaks& t = g_sSkillTweaks[side];
      EXPECT_EQ(t.Def_Marking, own[side].Def_Marking) << c.level << " side " << side;
      EXPECT_EQ(t.Off_Avoidance, own[side].Off_Avoidance) << c.level << " side " << side;
      EXPECT_EQ(t.Shoot_CaptainS2SSecondButtonChance, own[side].Shoot_CaptainS2SSecondButtonChance);
      EXPECT_EQ(t.PowerupUsageChance[0], own[side].PowerupUsageChance[0]);
      const float got[9] = {t.fShotValue1,  t.fShotValue2,  t.fShotValue3,  t.fShotChance0,  t.fShotChance1,
                            t.fShotChance2, t.fShotChance3, t.fShotChance4, t.fSTSWindupTime};
      // Pairs with got by index, so both arrays must list the nine members in the same order.
      // These nine come from the user's level on both sides.
      const float want[9] = {shots.fShotValue1,  shots.fShotValue2,  shots.fShotValue3,
                             shots.fShotChance0, shots.fShotChance1, shots.fShotChance2,
                             shots.fShotChance3, shots.fShotChance4, shots.fSTSWindupTime};
      for (int k = 0; k < 9; ++k) EXPECT_EQ(got[k], want[k]) << c.level << " side " << side << " value " << k;
    }
  }
  GameInfoManager::DestroyInstance();
  // The teams are locals of this case, so the global pointers must be cleared before they go out
  // of scope.
  g_pTeams[0] = g_pTeams[1] = nullptr;
  gbInterpolateDifficulty = interpolate;
}
#endif

}  // namespace
