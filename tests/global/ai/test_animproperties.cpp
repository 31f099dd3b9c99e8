// The animation property tables: their sizes, the rows the match code relies
// on by number, the column rules, and the mirrored twins.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "global/src/ai/animproperties.h"

namespace {

// A view of a static table that owns nothing. It lets both tables, which differ in length, go
// through the same loops.
struct Table {
  const AnimProperties* rows;
  int count;
};

// The count comes from the array itself, so a row added to or lost from the table shows up in the
// checks below.
const Table kGlobal = {GLOBALAnimProperties, static_cast<int>(std::size(GLOBALAnimProperties))};
const Table kGoalie = {GOALIEAnimProperties, static_cast<int>(std::size(GOALIEAnimProperties))};

// The predicate is a plain function pointer, so only lambdas without captures can be passed.
int Count(const Table& t, bool (*pred)(const AnimProperties&)) {
  int n = 0;
  for (int i = 0; i < t.count; ++i) n += pred(t.rows[i]) ? 1 : 0;
  return n;
}

TEST(AnimPropertiesTest, TheTablesHoldOneRowPerAnimationID) {
  EXPECT_EQ(kGlobal.count, 119);
  EXPECT_EQ(kGoalie.count, 166);
  // Rows are looked up by enumerator, so a row missing in the middle would shift the later ones.
  // Checking the first, a middle and the last name catches that. The last ID must be one less than
  // the count: 118 for 119 rows and 165 for 166.
  EXPECT_STREQ(GLOBALAnimProperties[ANIM_IDLE].enumName, "ANIM_IDLE");
  EXPECT_STREQ(GLOBALAnimProperties[ANIM_RUN_WB].enumName, "ANIM_RUN_WB");
  EXPECT_STREQ(GLOBALAnimProperties[ANIM_ELECTROCUTION_LAND_1200].enumName, "ANIM_ELECTROCUTION_LAND_1200");
  EXPECT_EQ(ANIM_ELECTROCUTION_LAND_1200, 118);
  EXPECT_STREQ(GOALIEAnimProperties[GANIM_THROW_LONG].enumName, "GANIM_THROW_LONG");
  EXPECT_STREQ(GOALIEAnimProperties[GANIM_S2S_SAVE_STUN_LOOP].enumName, "GANIM_S2S_SAVE_STUN_LOOP");
  EXPECT_STREQ(GOALIEAnimProperties[GANIM_DEJECTED5].enumName, "GANIM_DEJECTED5");
  EXPECT_EQ(GANIM_DEJECTED5, 165);
  // Every row's enumerator is its own.
  for (const Table& t : {kGlobal, kGoalie}) {
    std::set<std::string> names;
    for (int i = 0; i < t.count; ++i) names.insert(t.rows[i].enumName);
    // The set drops repeats, so its size equals the row count only if no name occurs twice, as a
    // copied row would make it.
    EXPECT_EQ(static_cast<int>(names.size()), t.count);
  }
}

TEST(AnimPropertiesTest, OnlyTheThirdTurboLevelLoops) {
  EXPECT_EQ(GLOBALAnimProperties[ANIM_RUN_WB_TURBO].playMode, PM_HOLD);
  EXPECT_EQ(GLOBALAnimProperties[ANIM_RUN_WB_TURBO_2].playMode, PM_HOLD);
  EXPECT_EQ(GLOBALAnimProperties[ANIM_RUN_WB_TURBO_3].playMode, PM_CYCLIC);
  // The number is pinned as well as the mode, so an enumerator inserted earlier in the list fails
  // here.
  EXPECT_EQ(ANIM_RUN_WB_TURBO_3, 31);
}

TEST(AnimPropertiesTest, KeeperFacingRunsAndPunchesMirrorTheRightHandRow) {
  // The suffix does not tell which side is mirrored: the positioning run mirrors its L row, while
  // the facing runs and the punches mirror their R row. Deriving the flag from the name would turn
  // some clips the wrong way.
  EXPECT_FALSE(GOALIEAnimProperties[GANIM_RUN_POSITION_R].mirror);
  EXPECT_TRUE(GOALIEAnimProperties[GANIM_RUN_POSITION_L].mirror);
  EXPECT_TRUE(GOALIEAnimProperties[GANIM_RUN_POSITION_FACING_R].mirror);
  EXPECT_FALSE(GOALIEAnimProperties[GANIM_RUN_POSITION_FACING_L].mirror);
  EXPECT_TRUE(GOALIEAnimProperties[GANIM_PUNCH_R_HI].mirror);
  EXPECT_FALSE(GOALIEAnimProperties[GANIM_PUNCH_L_HI].mirror);
  EXPECT_EQ(GANIM_RUN_POSITION_FACING_R, 33);
  EXPECT_EQ(GANIM_PUNCH_R_HI, 111);
}

TEST(AnimPropertiesTest, ColumnsFollowTheirRules) {
  auto cyclic = [](const AnimProperties& r) { return r.playMode == PM_CYCLIC; };
  auto mirrored = [](const AnimProperties& r) { return r.mirror != 0; };
  auto speed = [](const AnimProperties& r) { return r.matchCharacterSpeed != 0; };
  auto animated = [](const AnimProperties& r) { return r.ballRotationMode == BRM_ANIMATED; };
  auto goofy = [](const AnimProperties& r) { return r.endPhase == GOOFY_FOOT; };
  auto leftDown = [](const AnimProperties& r) { return r.endPhase == LEFT_FOOT_DOWN; };
  auto regular = [](const AnimProperties& r) { return r.endPhase == REGULAR_FOOT; };
  auto cut = [](const AnimProperties& r) { return r.blendAmount == 0.0f; };
  // These totals guard whole columns, so a deliberate change to one row means changing its count
  // here too.
  EXPECT_EQ(Count(kGlobal, cyclic), 21);
  EXPECT_EQ(Count(kGlobal, mirrored), 25);
  EXPECT_EQ(Count(kGlobal, speed), 10);
  EXPECT_EQ(Count(kGlobal, animated), 13);
  EXPECT_EQ(Count(kGlobal, goofy), 7);
  // Together with the 7 goofy rows this makes 119, the whole table, so no global row ends in
  // another phase.
  EXPECT_EQ(Count(kGlobal, regular), 112);
  EXPECT_EQ(Count(kGlobal, cut), 48);
  EXPECT_EQ(Count(kGoalie, cyclic), 23);
  EXPECT_EQ(Count(kGoalie, mirrored), 55);
  EXPECT_EQ(Count(kGoalie, speed), 0);
  // This is the keeper table's full row count: each of its rows takes the ball's rotation from the
  // animation.
  EXPECT_EQ(Count(kGoalie, animated), 166);
  EXPECT_EQ(Count(kGoalie, leftDown), 16);
  // No keeper row cuts straight to its clip, whereas 48 of the 119 global rows do.
  EXPECT_EQ(Count(kGoalie, cut), 0);

  // Blend times, row by row where the rules differ.
  const struct {
    const Table* table;
    int row;
    f32 blend;
  } blends[] = {{&kGlobal, ANIM_IDLE, 0.133f},           {&kGlobal, ANIM_RUN_START_1200_TURN_0600, 0.1f},
                {&kGlobal, ANIM_WINDUP_WB, 0.067f},      {&kGlobal, ANIM_HIT_REACT_0900, 0.067f},
                {&kGlobal, ANIM_HARD_STOP_TURN, 0.0f},   {&kGlobal, ANIM_ELECTROCUTION_1200, 0.0f},
                {&kGlobal, ANIM_SATTACK, 0.133f},        {&kGlobal, ANIM_SATTACK_UP_FAIL, 0.0f},
                {&kGoalie, GANIM_THROW_LONG, 0.1f},      {&kGoalie, GANIM_IDLE, 0.2f},
                {&kGoalie, GANIM_RUN_B2F_L, 0.2f},       {&kGoalie, GANIM_CROUCH, 0.1f},
                {&kGoalie, GANIM_WAVE_HIGH_WB, 1.1f},    {&kGoalie, GANIM_WAVE_LOW_WB, 2.1f},
                {&kGoalie, GANIM_S2S_SAVE_STUN_LOOP, 0.2f}};
  // The values are compared exactly, so the table must hold the same float literal and not one
  // that is merely close.
  for (const auto& b : blends) EXPECT_EQ(b.table->rows[b.row].blendAmount, b.blend) << b.table->rows[b.row].enumName;

  // The cyclic run rows follow the character's speed; the cyclic idle does not.
  EXPECT_TRUE(GLOBALAnimProperties[ANIM_RUN_WB].matchCharacterSpeed);
  EXPECT_FALSE(GLOBALAnimProperties[ANIM_IDLE].matchCharacterSpeed);
  EXPECT_EQ(GLOBALAnimProperties[ANIM_PASS_1200].endPhase, GOOFY_FOOT);
  EXPECT_EQ(GOALIEAnimProperties[GANIM_IDLE2RUN_R180].endPhase, LEFT_FOOT_DOWN);
  EXPECT_EQ(GOALIEAnimProperties[GANIM_IDLE].endPhase, RIGHT_FOOT_DOWN);
}

// The clip names the bundles must hold, and each mirrored row's twin: a row
// that plays the same clip unmirrored.
TEST(AnimPropertiesTest, MirroredRowsShareTheirTwinsClip) {
  const struct {
    const Table* table;
    // The number of different clip names, which is below the number of rows because rows share
    // clips: 87 clips serve 119 global rows and 111 serve 166 keeper rows.
    size_t clips;
  } tables[] = {{&kGlobal, 87}, {&kGoalie, 111}};
  for (const auto& t : tables) {
    std::set<std::string> clips, plain;
    for (int i = 0; i < t.table->count; ++i) {
      clips.insert(t.table->rows[i].animName);
      // This pass has to finish before the mirrored rows are checked, because a twin may stand
      // after the row that mirrors it.
      if (!t.table->rows[i].mirror) plain.insert(t.table->rows[i].animName);
    }
    EXPECT_EQ(clips.size(), t.clips);
    for (int i = 0; i < t.table->count; ++i) {
      const AnimProperties& r = t.table->rows[i];
      if (r.mirror) {
        // A set counts a name as 0 or 1, so this asks for at least one unmirrored row with the
        // clip and not for exactly one.
        EXPECT_EQ(plain.count(r.animName), 1u) << r.enumName;
      }
    }
  }
  // Two pairs are spelled out, since the loop above would also accept a mirrored row that names
  // the wrong clip, as long as that clip is played unmirrored somewhere.
  EXPECT_STREQ(GLOBALAnimProperties[ANIM_RUN_0900].animName, GLOBALAnimProperties[ANIM_RUN_0300].animName);
  EXPECT_STREQ(GOALIEAnimProperties[GANIM_SWAT_BALL_L].animName, GOALIEAnimProperties[GANIM_SWAT_BALL_R].animName);
}

}  // namespace
