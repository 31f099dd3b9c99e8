// The development program's match menus: their order and their hooks.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/global/src/debug/tweak.h"
#include "global/src/ai/ailoader.h"
#include "global/src/render/screeneffects.h"
#include "global/src/world/stadium.h"
#include "tests/global/ai/match_test.h"

namespace matchcoretest {

#if !TZ_RELEASE

TEST_F(MatchTest, TheMatchMenusAreRegisteredInTheirOrder) {
  ASSERT_NE(&TheAILoader, nullptr);
  // Each table by its first two labels, in the order they must come.
  struct Expected {
    const char* parent;
    const char* title;
    const char* second;
    s32 rows;
  };
  const Expected order[] = {
      {"", "Game", nullptr, 1},
      {"Game", "Ball", "Air Resist", 4},
      {"Game", "Ball", "Pass Counting", 2},
      {"Render", "ElectricFence", "Electric Fence Debug", 4},
      {"", "Field", "Goal Line X", 3},
      {"Game", "Formations", "Formation Debug On", 12},
      {"Game", "TWEAKING", "Reload Character Tweaks", 8},
      {"Clock", "GameClock", "Stop Clock", 4},
      {"Game", "Nets", "Show AI Nets", 7},
      {"Game", "Team", "Display Role Names", 22},
  };
  s32 previous = -1;
  for (const Expected& e : order) {
    s32 found = -1;
    for (s32 i = 0; i < numInitRecords && found < 0; ++i) {
      const t_tweakInitRecord& r = gTweakerInitRecords[i];
      if (r.numTweaks < 1 || std::strcmp(r.pTweaks[0].name, e.title) != 0) continue;
      if (e.second != nullptr && (r.numTweaks < 2 || std::strcmp(r.pTweaks[1].name, e.second) != 0)) continue;
      found = i;
    }
    ASSERT_GE(found, 0) << e.title;
    EXPECT_GT(found, previous) << e.title << " comes after the table before it";
    EXPECT_STREQ(gTweakerInitRecords[found].parent, e.parent) << e.title;
    EXPECT_EQ(gTweakerInitRecords[found].numTweaks, e.rows) << e.title;
    previous = found;
  }
}

TEST_F(MatchTest, TheMenusHooksStartInactiveAndCallTheirFunctions) {
  BasicStadium stadium("Grumbo_Stadium");
  stadium.mpNPCManager = new NPCManager();
  const Tweakable* rows = nullptr;
  s32 count = 0;
  for (s32 i = 0; i < numInitRecords; ++i) {
    if (std::strcmp(gTweakerInitRecords[i].pTweaks[0].name, "TWEAKING") == 0) {
      rows = gTweakerInitRecords[i].pTweaks;
      count = gTweakerInitRecords[i].numTweaks;
    }
  }
  ASSERT_NE(rows, nullptr);
  for (s32 i = 1; i < count; ++i) {
    ASSERT_EQ(rows[i].type, TWEAK_Func) << rows[i].name;
    EXPECT_EQ(rows[i].GetCFunc()->isActive, 0) << rows[i].name;
  }
  struct Case {
    const char* label;
    s32 home, away, attacks;
  };
  for (const Case c : {Case{"Add Home Goal", 1, 0, 0}, Case{"Add Away Goal", 1, 1, 0}, Case{"Steal Home Goal", 0, 1, 0},
                       Case{"Steal Away Goal", 0, 0, 0}, Case{"Gorath Attack", 0, 0, 1}}) {
    const Tweakable* row = nullptr;
    for (s32 i = 1; i < count; ++i)
      if (std::strcmp(rows[i].name, c.label) == 0) row = &rows[i];
    ASSERT_NE(row, nullptr) << c.label;
    row->GetCFunc()->function();
    EXPECT_EQ(m_Teams[0].m_nScore, c.home) << c.label;
    EXPECT_EQ(m_Teams[1].m_nScore, c.away) << c.label;
    EXPECT_EQ(stadium.mpNPCManager->mpGorath->mnAttacks, c.attacks) << c.label;
  }
}

#endif

}  // namespace matchcoretest
