// Trophies, milestone levels, the unlock queries, the cups the user may
// enter, the unlock bit set, the trophies' models, and the development
// tweaker's "Cups" and "Unlockables" tables.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "engine/global/src/core/config.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/unlocks.h"

#if !TZ_RELEASE
#include "engine/global/src/debug/tweak.h"
#endif

namespace {

// The profile's trophies as one bit set (bit t: trophy t).
void SetTrophies(GameInfoManager& info, u32 bits) {
  info.mUserInfo.mTrophies[0] = static_cast<u8>(bits);
  info.mUserInfo.mTrophies[1] = static_cast<u8>(bits >> 8);
}

class UnlocksTest : public ::testing::Test {
protected:
  void SetUp() override {
    Config::Global().Set("skipfe", false);
    Config::Global().Set("givealltrophies", false);
#if !TZ_RELEASE
    g_UnlockSwitches = UnlockSwitches{};
#endif
    GameInfoManager::DestroyInstance();
    GameInfoManager::CreateInstance();
  }
  void TearDown() override {
    Config::Global().Set("givealltrophies", false);
#if !TZ_RELEASE
    g_UnlockSwitches = UnlockSwitches{};
#endif
    GameInfoManager::DestroyInstance();
  }
  static GameInfoManager& Info() { return *GameInfoManager::s_pInstance; }
};

// Each query with the trophy that opens it, its bit in the unlock set (0 for
// none) and its development switch.
struct QueryRow {
  const char* name;
  bool (GameInfoManager::*query)() const;
  eTrophyType trophy;
  u32 bit;
  bool UnlockSwitches::*sw;
};
const QueryRow kQueries[] = {
    {"Ruvva", &GameInfoManager::IsRuvvaUnlocked, TROPHY_MUSHROOM_CUP, UNLOCK_RUVVA_STADIUM, &UnlockSwitches::isRuvvaUnlocked},
    {"Pokko", &GameInfoManager::IsPokkoUnlocked, TROPHY_FLOWER_CUP, UNLOCK_POKKO_STADIUM, &UnlockSwitches::isPokkoUnlocked},
    {"Forbidden", &GameInfoManager::IsForbiddenUnlocked, TROPHY_STAR_CUP, UNLOCK_FORBIDDEN_STADIUM,
     &UnlockSwitches::isForbiddenUnlocked},
    {"SuperStadium", &GameInfoManager::IsSuperStadiumUnlocked, TROPHY_GORATH_CUP, UNLOCK_SUPER_STADIUM,
     &UnlockSwitches::isSuperStadUnlocked},
    {"SuperTeam", &GameInfoManager::IsSuperTeamUnlocked, TROPHY_GORATH_CUP, UNLOCK_SUPER_TEAM,
     &UnlockSwitches::isSuperTeamUnlocked},
    {"Legend", &GameInfoManager::IsLegendSkillUnlocked, TROPHY_GORATH_CUP, UNLOCK_LEGEND_SKILL,
     &UnlockSwitches::isLegendUnlocked},
    {"SuperCups", &GameInfoManager::IsSuperCupModeUnlocked, TROPHY_GORATH_CUP, UNLOCK_SUPER_CUPS,
     &UnlockSwitches::areSuperCupsUnlocked},
    {"AllSTS", &GameInfoManager::IsAllSTSCheatUnlocked, TROPHY_SUPER_MUSHROOM_CUP, UNLOCK_ALL_STS_CHEAT,
     &UnlockSwitches::isAllSTSUnlocked},
    {"Tilt", &GameInfoManager::IsTiltCheatUnlocked, TROPHY_SUPER_FLOWER_CUP, UNLOCK_TILT_CHEAT,
     &UnlockSwitches::isTiltUnlocked},
    {"GlassJaw", &GameInfoManager::IsGlassJawGoalieUnlocked, TROPHY_SUPER_STAR_CUP, UNLOCK_GLASS_JAW_GOALIE,
     &UnlockSwitches::isGoalieUnlocked},
    {"Unlimited", &GameInfoManager::IsUnlimtedPowerupsUnlocked, TROPHY_SUPER_GORATH_CUP, UNLOCK_UNLIMITED_POWERUPS,
     &UnlockSwitches::isUnlimitedUnlocked},
    {"Shells", &GameInfoManager::IsCustomShellsUnlocked, TROPHY_VETERAN_CUP, 0, &UnlockSwitches::isShellsUnlocked},
    {"Enhance", &GameInfoManager::IsCustomEnhanceUnlocked, TROPHY_SNIPER_CUP, 0, &UnlockSwitches::isEnhanceUnlocked},
    {"Explosive", &GameInfoManager::IsCustomExplosiveUnlocked, TROPHY_STRIKER_CUP, 0,
     &UnlockSwitches::isExplosiveUnlocked},
    {"Freezing", &GameInfoManager::IsCustomFreezingUnlocked, TROPHY_TACTICIAN_CUP, 0,
     &UnlockSwitches::isFreezingUnlocked},
    {"Giant", &GameInfoManager::IsCustomGiantUnlocked, TROPHY_PARAMEDIC_CUP, 0, &UnlockSwitches::isGiantUnlocked},
};

TEST_F(UnlocksTest, ANewProfileHasNothingOpenAndEveryMilestoneBlack) {
  for (const QueryRow& q : kQueries) EXPECT_FALSE((Info().*q.query)()) << q.name;
  for (eTrophyType t : MILESTONES) EXPECT_EQ(Info().GetMilestoneLevel(t), MILESTONE_BLACK) << t;
  for (eGameModes m : {GM_FLOWER_CUP, GM_STAR_CUP, GM_GORATH_CUP, GM_NUM_MODES})
    EXPECT_FALSE(Info().IsUserQualified(m)) << m;
  EXPECT_EQ(Info().GetUnlockedState(), 0u);
  for (s32 t = INVALID_TROPHY; t <= NUM_TROPHIES; ++t) EXPECT_FALSE(Info().HasTrophy(static_cast<eTrophyType>(t)));
}

// Each query opens with its own trophy and no other, and its bit is the only
// one its trophy's owners outside the Gorath cup share.
TEST_F(UnlocksTest, EachQueryOpensWithItsTrophyAlone) {
  for (const QueryRow& q : kQueries) {
    SCOPED_TRACE(q.name);
    SetTrophies(Info(), ~(1u << q.trophy) & 0x1FFF);
    EXPECT_FALSE((Info().*q.query)()) << "every other trophy";
    if (q.bit != 0) {
      EXPECT_EQ(Info().GetUnlockedState() & q.bit, 0u);
    }
    SetTrophies(Info(), 1u << q.trophy);
    EXPECT_TRUE((Info().*q.query)());
    if (q.bit != 0) {
      EXPECT_NE(Info().GetUnlockedState() & q.bit, 0u);
    }
  }
}

TEST_F(UnlocksTest, TheTrophiesOpenTheirStadiumsCupsAndSkill) {
  // The Mushroom cup's trophy opens the HG Fennet stadium.
  const u32 before = Info().GetUnlockedState();
  Info().SetTrophy(TROPHY_MUSHROOM_CUP);
  EXPECT_TRUE(Info().IsRuvvaUnlocked());
  EXPECT_EQ(Info().GetUnlockedState() ^ before, UNLOCK_RUVVA_STADIUM);
  // The three regular cups' trophies qualify the user for the Gorath cup.
  Info().SetTrophy(TROPHY_FLOWER_CUP);
  EXPECT_FALSE(Info().IsUserQualified(GM_GORATH_CUP));
  Info().SetTrophy(TROPHY_STAR_CUP);
  EXPECT_TRUE(Info().IsUserQualified(GM_GORATH_CUP));
  EXPECT_EQ(Info().GetUnlockedState(),
            UNLOCK_RUVVA_STADIUM | UNLOCK_POKKO_STADIUM | UNLOCK_FORBIDDEN_STADIUM | UNLOCK_GORATH_CUP);
  // The Gorath trophy alone: the super cups, team and stadium and the legend skill.
  SetTrophies(Info(), 1u << TROPHY_GORATH_CUP);
  EXPECT_EQ(Info().GetUnlockedState(), 0x8u | 0x10u | 0x20u | 0x40u);
  EXPECT_TRUE(Info().IsUserQualified(GM_NUM_MODES));
  EXPECT_FALSE(Info().IsUserQualified(GM_GORATH_CUP));
  // The four regular trophies without the Gorath one open no super cup.
  SetTrophies(Info(), 0x7);
  EXPECT_FALSE(Info().IsSuperCupModeUnlocked());
  // No other mode is ever qualified.
  SetTrophies(Info(), 0x1FFF);
  for (eGameModes m : {GM_INVALID, GM_FRIENDLY, GM_MUSHROOM_CUP, GM_SUPER_STAR_CUP, GM_TOURNAMENT, GM_DEMO})
    EXPECT_FALSE(Info().IsUserQualified(m)) << m;
}

TEST_F(UnlocksTest, TheFlowerAndStarCupsFollowTheirFlagsEvenWithEveryTrophy) {
  Config::Global().Set("givealltrophies", true);
  EXPECT_FALSE(Info().IsUserQualified(GM_FLOWER_CUP));
  EXPECT_FALSE(Info().IsUserQualified(GM_STAR_CUP));
  EXPECT_EQ(Info().GetUnlockedState() & (UNLOCK_FLOWER_CUP | UNLOCK_STAR_CUP), 0u);
  Info().mUserInfo.mIsFlowerCupUnlocked = true;
  EXPECT_TRUE(Info().IsUserQualified(GM_FLOWER_CUP));
  EXPECT_FALSE(Info().IsUserQualified(GM_STAR_CUP));
  EXPECT_EQ(Info().GetUnlockedState() & (UNLOCK_FLOWER_CUP | UNLOCK_STAR_CUP), UNLOCK_FLOWER_CUP);
  Info().mUserInfo.mIsStarCupUnlocked = true;
  EXPECT_TRUE(Info().IsUserQualified(GM_STAR_CUP));
  EXPECT_EQ(Info().GetUnlockedState(), 0x3FFFu) << "every bit under \"givealltrophies\" with both flags";
}

TEST_F(UnlocksTest, GiveAllTrophiesOpensEveryQueryWithoutChangingTheProfile) {
  Config::Global().Set("givealltrophies", true);
  for (const QueryRow& q : kQueries) EXPECT_TRUE((Info().*q.query)()) << q.name;
  for (s32 t = 0; t < NUM_TROPHIES; ++t) EXPECT_TRUE(Info().HasTrophy(static_cast<eTrophyType>(t))) << t;
  EXPECT_TRUE(Info().IsUserQualified(GM_GORATH_CUP));
  EXPECT_TRUE(Info().IsUserQualified(GM_NUM_MODES));
  EXPECT_EQ(Info().mUserInfo.mTrophies[0], 0);
  EXPECT_EQ(Info().mUserInfo.mTrophies[1], 0);
  Config::Global().Set("givealltrophies", false);
  EXPECT_FALSE(Info().HasTrophy(TROPHY_MUSHROOM_CUP));
}

TEST_F(UnlocksTest, TrophyTIsBitTMod8OfByteTOver8) {
  Info().SetTrophy(TROPHY_TACTICIAN_CUP);
  Info().SetTrophy(TROPHY_STAR_CUP);
  Info().SetTrophy(INVALID_TROPHY);
  Info().SetTrophy(NUM_TROPHIES);
  EXPECT_EQ(Info().mUserInfo.mTrophies[0], 0x04);
  EXPECT_EQ(Info().mUserInfo.mTrophies[1], 0x08);
  EXPECT_TRUE(Info().HasTrophy(TROPHY_TACTICIAN_CUP));
  EXPECT_FALSE(Info().HasTrophy(TROPHY_SNIPER_CUP));
  // A stray bit past the thirteen trophies is no trophy.
  Info().mUserInfo.mTrophies[1] = 0xFF;
  EXPECT_FALSE(Info().HasTrophy(static_cast<eTrophyType>(40)));
}

TEST_F(UnlocksTest, MilestoneLevelsFollowTheirCounters) {
  struct Case {
    u16 UserInfo::*counter;
    eTrophyType trophy;
    u16 value;
    eMilestoneColour level;
  };
#if TZ_RELEASE
  const Case cases[] = {
      // The release program's thresholds.
      {&UserInfo::mNumGamesPlayed, TROPHY_VETERAN_CUP, 24, MILESTONE_BLACK},
      {&UserInfo::mNumGamesPlayed, TROPHY_VETERAN_CUP, 25, MILESTONE_BRONZE},
      {&UserInfo::mNumGamesPlayed, TROPHY_VETERAN_CUP, 50, MILESTONE_SILVER},
      {&UserInfo::mNumGamesPlayed, TROPHY_VETERAN_CUP, 100, MILESTONE_GOLD},
      {&UserInfo::mNumGoalsScored, TROPHY_SNIPER_CUP, 74, MILESTONE_BLACK},
      {&UserInfo::mNumGoalsScored, TROPHY_SNIPER_CUP, 149, MILESTONE_BRONZE},
      {&UserInfo::mNumGoalsScored, TROPHY_SNIPER_CUP, 299, MILESTONE_SILVER},
      {&UserInfo::mNumGoalsScored, TROPHY_SNIPER_CUP, 300, MILESTONE_GOLD},
      {&UserInfo::mNumSTSAttempts, TROPHY_STRIKER_CUP, 50, MILESTONE_SILVER},
      {&UserInfo::mNumPerfectPasses, TROPHY_TACTICIAN_CUP, 149, MILESTONE_BLACK},
      {&UserInfo::mNumPerfectPasses, TROPHY_TACTICIAN_CUP, 600, MILESTONE_GOLD},
      {&UserInfo::mNumHits, TROPHY_PARAMEDIC_CUP, 499, MILESTONE_BLACK},
      {&UserInfo::mNumHits, TROPHY_PARAMEDIC_CUP, 500, MILESTONE_BRONZE},
      {&UserInfo::mNumHits, TROPHY_PARAMEDIC_CUP, 1000, MILESTONE_SILVER},
      {&UserInfo::mNumHits, TROPHY_PARAMEDIC_CUP, 1999, MILESTONE_SILVER},
      {&UserInfo::mNumHits, TROPHY_PARAMEDIC_CUP, 2000, MILESTONE_GOLD},
#else
  const Case cases[] = {
      {&UserInfo::mNumGamesPlayed, TROPHY_VETERAN_CUP, 32, MILESTONE_BLACK},
      {&UserInfo::mNumGamesPlayed, TROPHY_VETERAN_CUP, 33, MILESTONE_BRONZE},
      {&UserInfo::mNumGamesPlayed, TROPHY_VETERAN_CUP, 65, MILESTONE_BRONZE},
      {&UserInfo::mNumGamesPlayed, TROPHY_VETERAN_CUP, 66, MILESTONE_SILVER},
      {&UserInfo::mNumGamesPlayed, TROPHY_VETERAN_CUP, 99, MILESTONE_SILVER},
      {&UserInfo::mNumGamesPlayed, TROPHY_VETERAN_CUP, 100, MILESTONE_GOLD},
      {&UserInfo::mNumGoalsScored, TROPHY_SNIPER_CUP, 65, MILESTONE_BLACK},
      {&UserInfo::mNumGoalsScored, TROPHY_SNIPER_CUP, 131, MILESTONE_BRONZE},
      {&UserInfo::mNumGoalsScored, TROPHY_SNIPER_CUP, 199, MILESTONE_SILVER},
      {&UserInfo::mNumGoalsScored, TROPHY_SNIPER_CUP, 10001, MILESTONE_GOLD},
      {&UserInfo::mNumSTSAttempts, TROPHY_STRIKER_CUP, 66, MILESTONE_SILVER},
      {&UserInfo::mNumPerfectPasses, TROPHY_TACTICIAN_CUP, 100, MILESTONE_GOLD},
      {&UserInfo::mNumHits, TROPHY_PARAMEDIC_CUP, 164, MILESTONE_BLACK},
      {&UserInfo::mNumHits, TROPHY_PARAMEDIC_CUP, 165, MILESTONE_BRONZE},
      {&UserInfo::mNumHits, TROPHY_PARAMEDIC_CUP, 330, MILESTONE_SILVER},
      {&UserInfo::mNumHits, TROPHY_PARAMEDIC_CUP, 499, MILESTONE_SILVER},
      {&UserInfo::mNumHits, TROPHY_PARAMEDIC_CUP, 500, MILESTONE_GOLD},
#endif
  };
  for (const Case& c : cases) {
    Info().mUserInfo = UserInfo{};
    Info().mUserInfo.*c.counter = c.value;
    EXPECT_EQ(Info().GetMilestoneLevel(c.trophy), c.level) << c.trophy << " at " << c.value;
    // The other milestones stay black.
    for (eTrophyType t : MILESTONES)
      if (t != c.trophy) {
        EXPECT_EQ(Info().GetMilestoneLevel(t), MILESTONE_BLACK) << t;
      }
  }
  for (s32 t = INVALID_TROPHY; t < NUM_BATTLE_TROPHIES; ++t)
    EXPECT_EQ(Info().GetMilestoneLevel(static_cast<eTrophyType>(t)), INVALID_MILESTONE_COLOUR) << t;
  EXPECT_EQ(Info().GetMilestoneLevel(NUM_TROPHIES), INVALID_MILESTONE_COLOUR);
  // All five at once, in the milestones' order.
  Info().mUserInfo = UserInfo{};
#if TZ_RELEASE
  Info().mUserInfo.mNumGoalsScored = 80;
  Info().mUserInfo.mNumHits = 2000;
  Info().mUserInfo.mNumPerfectPasses = 300;
#else
  Info().mUserInfo.mNumGoalsScored = 70;
  Info().mUserInfo.mNumHits = 500;
  Info().mUserInfo.mNumPerfectPasses = 66;
#endif
  eMilestoneColour levels[GAMEINFO_NUM_MILESTONES];
  Info().GetMilestoneLevels(levels);
  const eMilestoneColour expected[] = {MILESTONE_BLACK, MILESTONE_BRONZE, MILESTONE_BLACK, MILESTONE_SILVER,
                                       MILESTONE_GOLD};
  for (int i = 0; i < GAMEINFO_NUM_MILESTONES; ++i) EXPECT_EQ(levels[i], expected[i]) << i;
}

TEST_F(UnlocksTest, EachCupTrophyHasItsModel) {
  const char* const models[] = {"gameplay/MushroomCup",      "gameplay/FlowerCup",      "gameplay/StarCup",
                                "gameplay/GorathCup",        "gameplay/SuperMushroomCup", "gameplay/SuperFlowerCup",
                                "gameplay/SuperStarCup",     "gameplay/SuperGorathCup"};
  for (s32 t = 0; t < NUM_BATTLE_TROPHIES; ++t)
    EXPECT_STREQ(GetThrophyModelName(static_cast<eTrophyType>(t)), models[t]);
  for (s32 t : {s32(INVALID_TROPHY), s32(TROPHY_VETERAN_CUP), s32(NUM_TROPHIES)})
    EXPECT_STREQ(GetThrophyModelName(static_cast<eTrophyType>(t)), "invalid eTrophyType") << t;
}

#if TZ_RELEASE

// The release program has no tweaker: every switch is false for good.
static_assert(!g_UnlockSwitches.isRuvvaUnlocked && !g_UnlockSwitches.areSuperCupsUnlocked &&
                  !g_UnlockSwitches.isGorathCupUnlocked && !g_UnlockSwitches.isGiantUnlocked,
              "the release program's unlock switches stay false");

#else

// A registered table under "fe" whose first row is the title.
const t_tweakInitRecord* FindTable(const char* title) {
  for (int i = 0; i < numInitRecords; ++i) {
    const t_tweakInitRecord& r = gTweakerInitRecords[i];
    if (std::strcmp(r.parent, "fe") == 0 && r.numTweaks > 0 && r.pTweaks[0].type == TWEAK_Title &&
        std::strcmp(r.pTweaks[0].name, title) == 0)
      return &r;
  }
  return nullptr;
}

const Tweakable* FindRow(const t_tweakInitRecord* table, const char* name) {
  for (int i = 0; table != nullptr && i < table->numTweaks; ++i)
    if (table->pTweaks[i].name != nullptr && std::strcmp(table->pTweaks[i].name, name) == 0) return &table->pTweaks[i];
  return nullptr;
}

// Presses a button row as the tweaker does.
void Press(const Tweakable* row) {
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->type, TWEAK_Func);
  row->GetCFunc()->function();
}

// Turns a switch row on or off as the tweaker does.
void Switch(const Tweakable* row, bool on) {
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->type, TWEAK_Bool);
  *static_cast<bool*>(row->pointer) = on;
}

TEST_F(UnlocksTest, TheCupsTableUnlocksAndLocksTheCups) {
  const t_tweakInitRecord* cups = FindTable("Cups");
  ASSERT_NE(cups, nullptr);
  std::string names;
  for (int i = 0; i < cups->numTweaks; ++i) names += std::string(cups->pTweaks[i].name) + ";";
  EXPECT_EQ(names,
            "Cups;Unlock;Unlock Flower Cup;Unlock Star Cup;Unlock Gorath Cup;Unlock Super Cups;"
            "Lock;Lock Flower Cup;Lock Star Cup;Lock Gorath Cup;Lock Super Cups;");
  Press(FindRow(cups, "Unlock Flower Cup"));
  EXPECT_TRUE(Info().mUserInfo.mIsFlowerCupUnlocked);
  EXPECT_TRUE(Info().IsUserQualified(GM_FLOWER_CUP));
  Press(FindRow(cups, "Unlock Star Cup"));
  EXPECT_TRUE(Info().IsUserQualified(GM_STAR_CUP));
  Press(FindRow(cups, "Unlock Gorath Cup"));
  EXPECT_TRUE(Info().IsUserQualified(GM_GORATH_CUP));
  Press(FindRow(cups, "Unlock Super Cups"));
  EXPECT_TRUE(g_UnlockSwitches.areSuperCupsUnlocked);
  EXPECT_TRUE(Info().IsSuperCupModeUnlocked());
  EXPECT_EQ(Info().GetUnlockedState(), UNLOCK_FLOWER_CUP | UNLOCK_STAR_CUP | UNLOCK_SUPER_CUPS)
      << "the Gorath cup's bit needs the trophies";
  Press(FindRow(cups, "Lock Super Cups"));
  EXPECT_FALSE(g_UnlockSwitches.areSuperCupsUnlocked);
  EXPECT_FALSE(Info().IsSuperCupModeUnlocked());
  Press(FindRow(cups, "Lock Gorath Cup"));
  EXPECT_FALSE(Info().IsUserQualified(GM_GORATH_CUP));
  Press(FindRow(cups, "Lock Star Cup"));
  EXPECT_FALSE(Info().mUserInfo.mIsStarCupUnlocked);
  Press(FindRow(cups, "Lock Flower Cup"));
  EXPECT_FALSE(Info().mUserInfo.mIsFlowerCupUnlocked);
}

TEST_F(UnlocksTest, EachUnlockablesSwitchOpensItsQuery) {
  const t_tweakInitRecord* table = FindTable("Unlockables");
  ASSERT_NE(table, nullptr);
  const std::pair<const char*, const char*> rows[] = {
      {"Unlock Ruvva Stadium", "Ruvva"},         {"Unlock Pokko Stadium", "Pokko"},
      {"Unlock Forbidden Stadium", "Forbidden"}, {"Unlock Super Stadium", "SuperStadium"},
      {"Unlock Super Team", "SuperTeam"},         {"Unlock Legend Diff", "Legend"},
      {"Unlock Sidekick STS", "AllSTS"},         {"Unlock Tilt Field", "Tilt"},
      {"Unlock Weak Goalies", "GlassJaw"},       {"Unlock Unlimited Powerups", "Unlimited"},
      {"Unlock Custom Shells", "Shells"},        {"Unlock Custom Enhancements", "Enhance"},
      {"Unlock Custom Giant", "Giant"},          {"Unlock Custom Explosive", "Explosive"},
      {"Unlock Custom Freezing", "Freezing"},
  };
  EXPECT_EQ(table->numTweaks, 1 + static_cast<int>(std::size(rows))) << "the title and one switch per query";
  for (const auto& [label, query] : rows) {
    SCOPED_TRACE(label);
    const Tweakable* row = FindRow(table, label);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(*static_cast<const bool*>(row->pointer)) << "starts off";
    for (const QueryRow& q : kQueries) {
      if (std::strcmp(q.name, query) != 0) continue;
      EXPECT_EQ(row->pointer, &(g_UnlockSwitches.*q.sw));
      Switch(row, true);
      for (const QueryRow& other : kQueries)
        EXPECT_EQ((Info().*other.query)(), &other == &q) << other.name;
      Switch(row, false);
      EXPECT_FALSE((Info().*q.query)());
    }
  }
  EXPECT_EQ(FindRow(table, "Unlock Super Cups"), nullptr) << "the super cups' switch is the Cups table's";
}

#endif  // TZ_RELEASE

}  // namespace
