// The development program's match menus: their order, their hooks and the
// goalkeepers' rows.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/global/src/debug/tweak.h"
#include "global/src/ai/ailoader.h"
#include "global/src/ai/goalie.h"
#include "global/src/gamerender/npcmanager.h"
#include "tests/support/npcfixture.h"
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
      {"Game", "Fuzziness", "Desire Select Method", 2},
      {"", "Field", "Goal Line X", 3},
      {"Game", "Shots", "S2S Shot Multplr", 5},
      {"Game", "Formations", "Formation Debug On", 12},
      {"Game", "TWEAKING", "Reload Character Tweaks", 8},
      {"Clock", "GameClock", "Stop Clock", 4},
      {"Game", "Goalies", nullptr, 1},
      {"Goalies", "Goal Saves", "Save Dbg Relative", 2},
      {"Goalies", "Intercept", "Forward Vel Mult Min", 7},
      {"Goalies", "Show Stuff", "Show State", 6},
      {"Goalies", "MiscGoalie", "Ball Move", 16},
      {"Goalies", "Positioning", "Goalie Control", 13},
      {"Goalies", "Loose Ball", "Min Save Speed", 3},
      {"Goalies", "STS", "Min STS Swat Speed", 8},
      {"Goalies", "Goal Saves", nullptr, 1},
      {"Goalies", "Positioning", "Step threshold", 6},
      {"Goalies", "Goal Saves", "Save Debug", 6},
      {"Game", "Nets", "Show AI Nets", 7},
      {"Game", "Team", "Display Role Names", 22},
  };
  // Starting at -1 lets the first search begin at record 0.
  s32 previous = -1;
  for (const Expected& e : order) {
    // The first such table after the one before (several share a title).
    s32 found = -1;
    // The search resumes after the last match, so a table registered too early is not found. Other
    // tables may lie between two expected ones without harm.
    for (s32 i = previous + 1; i < numInitRecords && found < 0; ++i) {
      const t_tweakInitRecord& r = gTweakerInitRecords[i];
      // A table's first row carries its title. The row count is checked before each name is read,
      // so an empty or one-row table is passed over without reading beyond its end.
      if (r.numTweaks < 1 || std::strcmp(r.pTweaks[0].name, e.title) != 0) continue;
      if (e.second != nullptr && (r.numTweaks < 2 || std::strcmp(r.pTweaks[1].name, e.second) != 0)) continue;
      found = i;
    }
    // This must be an assertion, because a failed search leaves -1, which would be used as an
    // index below.
    ASSERT_GE(found, 0) << e.title << " is registered after the table before it";
    EXPECT_STREQ(gTweakerInitRecords[found].parent, e.parent) << e.title;
    EXPECT_EQ(gTweakerInitRecords[found].numTweaks, e.rows) << e.title;
    previous = found;
  }
}

TEST_F(MatchTest, TheMenusHooksStartInactiveAndCallTheirFunctions) {
  // The "Gorath Attack" hook acts on the stadium's NPC manager, so a stadium with a bare manager
  // has to exist before the hooks are called.
  BasicStadium stadium("Grumbo_Stadium");
  stadium.mpNPCManager = npcfixture::MakeBareNPCManager();
  const Tweakable* rows = nullptr;
  s32 count = 0;
  for (s32 i = 0; i < numInitRecords; ++i) {
    if (std::strcmp(gTweakerInitRecords[i].pTweaks[0].name, "TWEAKING") == 0) {
      rows = gTweakerInitRecords[i].pTweaks;
      count = gTweakerInitRecords[i].numTweaks;
    }
  }
  ASSERT_NE(rows, nullptr);
  // Row 0 is the title, so the hooks start at row 1. The type is asserted before GetCFunc is used
  // on the row.
  for (s32 i = 1; i < count; ++i) {
    ASSERT_EQ(rows[i].type, TWEAK_Func) << rows[i].name;
    EXPECT_EQ(rows[i].GetCFunc()->isActive, 0) << rows[i].name;
  }
  struct Case {
    const char* label;
    s32 home, away;
    bool attacking;
  };
  // The scores are not reset between cases, so the expected values are running totals: 1:0, 1:1,
  // then 0:1 and 0:0 as the goals are taken away again. Changing the order of the cases would
  // change these numbers.
  for (const Case c : {Case{"Add Home Goal", 1, 0, false}, Case{"Add Away Goal", 1, 1, false},
                       Case{"Steal Home Goal", 0, 1, false}, Case{"Steal Away Goal", 0, 0, false},
                       Case{"Gorath Attack", 0, 0, true}}) {
    const Tweakable* row = nullptr;
    for (s32 i = 1; i < count; ++i)
      if (std::strcmp(rows[i].name, c.label) == 0) row = &rows[i];
    // A label missing from the table stops the test here, before the hook is called through a null
    // row.
    ASSERT_NE(row, nullptr) << c.label;
    row->GetCFunc()->function();
    EXPECT_EQ(m_Teams[0].m_nScore, c.home) << c.label;
    EXPECT_EQ(m_Teams[1].m_nScore, c.away) << c.label;
    // This is checked after every hook, so the four goal hooks must leave Gorath alone and only
    // the last one brings him to life.
    EXPECT_EQ(stadium.mpNPCManager->mpGorath->mbAlive, c.attacking) << c.label;
  }
}

// The goalkeepers' rows tune their values over their ranges.
TEST_F(MatchTest, TheGoalkeepersRowsTuneTheirValues) {
  // The value is an untyped address, which lets switches and floats share one table; the type
  // column says which one the row must declare.
  struct Row {
    const char* label;
    const void* value;
    eTweakType type;
    f32 minimum, maximum, increment;
  };
  const Row rows[] = {
      {"Goalie Control", &gEnableGoalieControl, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Goalie pos dampen", &gfDampenPos, TWEAK_Float, 0.0f, 1.0f, 0.01f},
      {"Ball lookahead", &gfPredict, TWEAK_Float, 0.0f, 1.0f, 0.02f},
      {"Goalie pivot dist", &gfPivotDist, TWEAK_Float, 0.0f, 20.0f, 0.25f},
      {"Outer target dist", &gfOuterTargetDist, TWEAK_Float, 0.0f, 50.0f, 0.5f},
      {"Mid target dist", &gfMidTargetDist, TWEAK_Float, 0.0f, 30.0f, 0.5f},
      {"Mid2 target dist", &gfMid2TargetDist, TWEAK_Float, 0.0f, 30.0f, 0.5f},
      {"Inner target dist", &gfInnerTargetDist, TWEAK_Float, 0.0f, 20.0f, 0.25f},
      {"Target separation", &gfCloseTargetSeparation, TWEAK_Float, 0.0f, 10.0f, 0.1f},
      {"Outer goalie dist", &gfOuterGoalieDist, TWEAK_Float, 0.0f, 20.0f, 0.2f},
      {"Mid goalie dist", &gfMidGoalieDist, TWEAK_Float, 0.0f, 10.0f, 0.1f},
      {"Inner goalie dist", &gfInnerGoalieDist, TWEAK_Float, 0.0f, 10.0f, 0.1f},
      {"Step threshold", &gfGoalieStepDist, TWEAK_Float, 0.0f, 5.0f, 0.05f},
      {"Strafe threshold", &gfGoalieStrafeDist, TWEAK_Float, 0.0f, 10.0f, 0.1f},
      {"Run threshold", &gfGoalieRunDist, TWEAK_Float, 0.0f, 20.0f, 0.2f},
      {"Urgent threshold", &gfGoalieUrgentDist, TWEAK_Float, 0.0f, 20.0f, 0.2f},
      {"Attack ball carrier dist", &gfAttackCarrierDist, TWEAK_Float, 0.0f, 20.0f, 0.25f},
      {"Show State", &gbShowGoalieState, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Ball Move", &gbMoveBall, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Disable Loose Ball Pickup", &gbNoLooseBall, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Disable Attack Carrier", &gbNoAttackCarrier, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Throw ball spot", &gbGoalieThrowSpot, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Freeze goalie", &gbGoalieFreeze, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Freeze sideways", &gbGoalieFreezeSideways, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Can reposition", &gbCanReposition, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"No Saves", &gbNoSaves, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Save Debug", &gbSaveDebug, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Vert Only", &gbVertEdgeOnly, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Anim Ball Trail", &gbShowBallTrail, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Save Dbg Relative", &gbRelativePos, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Show Cur Anim", &gbShowGoalieMainAnim, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Show targets", &gbShowTargets, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Show Fatigue Info", &gbShowFatigueInfo, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Show Anim Info", &gbShowLooseBallInfo, TWEAK_Bool, 0.0f, 1.0f, 1.0f},
      {"Ball Move Speed", &gfMoveSpeed, TWEAK_Float, 0.0f, 50.0f, 0.5f},
  };
  for (const Row& want : rows) {
    SCOPED_TRACE(want.label);
    const Tweakable* found = nullptr;
    // The labels are spread over several tables under "Goalies", so all of those are searched
    // until one has the label. Titles are skipped by starting at row 1.
    for (s32 i = 0; i < numInitRecords && found == nullptr; ++i) {
      if (std::strcmp(gTweakerInitRecords[i].parent, "Goalies") != 0) continue;
      for (s32 r = 1; r < gTweakerInitRecords[i].numTweaks; ++r)
        if (std::strcmp(gTweakerInitRecords[i].pTweaks[r].name, want.label) == 0) found = &gTweakerInitRecords[i].pTweaks[r];
    }
    ASSERT_NE(found, nullptr);
    // Addresses are compared, not contents: the row has to point at the very variable, since
    // another one holding the same value would be tuned without effect on this one.
    EXPECT_EQ(found->pointer, want.value);
    EXPECT_EQ(found->type, want.type);
    EXPECT_FLOAT_EQ(found->minimum, want.minimum);
    EXPECT_FLOAT_EQ(found->maximum, want.maximum);
    EXPECT_FLOAT_EQ(found->increment, want.increment);
  }
  // The save selection's row is labelled by the selected save's name and
  // steps it; "Print Grid" prints the grid.
  const Tweakable* table = nullptr;
  // Title and size are not enough to pick this table: several are called "Goal Saves", and the
  // "Positioning" table that begins with "Step threshold" also has six rows. The second label
  // settles it.
  for (s32 i = 0; i < numInitRecords; ++i)
    if (std::strcmp(gTweakerInitRecords[i].parent, "Goalies") == 0 && gTweakerInitRecords[i].numTweaks == 6 &&
        std::strcmp(gTweakerInitRecords[i].pTweaks[1].name, "Save Debug") == 0)
      table = gTweakerInitRecords[i].pTweaks;
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[4].type, TWEAK_ParmFunc);
  // The label is compared as a pointer. The row shows the gSaveName buffer itself, so a new name
  // written there appears in the menu without the row being changed.
  EXPECT_EQ(table[4].name, gSaveName);
  // The cast is valid only for a row of type TWEAK_ParmFunc, which is checked two lines earlier.
  EXPECT_EQ(static_cast<TweakCParmFunc*>(table[4].pointer)->function, &TweakSaveToggle);
  EXPECT_EQ(table[5].type, TWEAK_Func);
  EXPECT_STREQ(table[5].name, "Print Grid");
  EXPECT_EQ(table[5].GetCFunc()->function, &PrintSaveGrid);
}

#endif

}  // namespace matchcoretest
