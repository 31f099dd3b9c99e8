// The tweaker's menu: navigation, value changes by kind, colour channels, the
// back command, scrolling, and the tweaker's own ini-file rows.
#include "global/src/debug/tweakermenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/debug/tweakconfig.h"
#include "sdk/hostio/hostio.h"
#include "tests/support/scratch_folder.h"

namespace {

s32 gInt = 0;
u8 gByte = 0;
f32 gFloat = 0.0f;
tzColour gColour = {{0, 0, 0, 0}};
// Filled by gParm's callback and never emptied by SetUp, so a test that reads it has to clear it
// first.
std::vector<int> gDirections;
// It starts with TWEAK_Up, so a callback that receives another direction must have got it from a
// key press and not from this initial value.
TweakCParmFunc gParm = {0, TWEAK_Up, [](eTweakDirection d) { gDirections.push_back(d); }};
u8 gMany[30];
// File-wide storage, because the rows built in SetUp hold pointers into it. A name such as "m07"
// takes four of the eight bytes with its terminator.
char gManyNames[30][8];

// Root: "Most Recently Used", "Values" (Int, Byte, Float, Colour, Parm), "Many"
// (30 rows), "Last".
class TweakerMenu : public ::testing::Test {
protected:
  // Also called directly by a test that wants a clean menu for each case, so it must work when
  // repeated: it resets the tweaker before registering the tables again.
  void SetUp() override {
    TweakerReset();
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
    static const Tweakable values[] = {
        {TWEAK_Title, nullptr, "Values", 0, 0, 0, nullptr},
        {TWEAK_Int, &gInt, "Int", 0, 10, 1, nullptr},
        {TWEAK_Byte, &gByte, "Byte", 0, 10, 4, nullptr},
        {TWEAK_Float, &gFloat, "Float", 0, 10, 0.1f, nullptr},
        {TWEAK_Colour, &gColour, "Colour", 0, 0, 0, nullptr},
        {TWEAK_ParmFunc, &gParm, "Parm", 0, 0, 0, nullptr},
    };
    static Tweakable many[31];
    many[0] = Tweakable{TWEAK_Title, nullptr, "Many", 0, 0, 0, nullptr};
    for (int i = 0; i < 30; ++i) {
      std::snprintf(gManyNames[i], sizeof(gManyNames[i]), "m%02d", i);
      many[i + 1] = Tweakable{TWEAK_Bool, &gMany[i], gManyNames[i], 0, 1, 1, nullptr};
    }
    static const Tweakable last[] = {{TWEAK_Title, nullptr, "Last", 0, 0, 0, nullptr}};
    // The counts include the title row that opens each table: 1 + 5 here, and 1 + 30 for "Many".
    TweakRegister(nullptr, values, 6, false);
    TweakRegister(nullptr, many, 31, false);
    TweakRegister(nullptr, last, 1, false);
    InitializeTweaker();
    // The tweaked variables and the menu's position are globals that outlive a test, so they are
    // put back by hand. The visible list is rebuilt last, because it depends on the scroll
    // position.
    gInt = 0;
    gByte = 0;
    gFloat = 0.0f;
    gColour = tzColour{{0, 0, 0, 0}};
    selection = 0;
    gFirstVisibleTweakable = 0;
    tweakingColourIndex = -1;
    UpdateVisibleTweakableList();
  }
  void TearDown() override { TweakerReset(); }

  static TweakerFolderNode* Folder(const char* name) { return GetTweakerRoot().FindFolder(name); }
  // Opens the folder and puts the selection on its leaf.
  static void SelectLeaf(const char* folder, const char* leaf) {
    // Setting the flag directly leaves gVisibleTweakerNodes stale, hence the rebuild before the
    // search. The folder must exist, as the result of the lookup is not checked. Only lines on
    // screen are searched: a leaf scrolled out of view leaves the selection unchanged, and of two
    // equal names the lower line wins.
    Folder(folder)->m_isOpen = 1;
    UpdateVisibleTweakableList();
    for (int i = 0; i < TWEAK_MENU_LINES; ++i)
      if (gVisibleTweakerNodes[i] != nullptr && std::string(gVisibleTweakerNodes[i]->GetName()) == leaf)
        selection = i;
  }
  // An empty line gives "(none)", so a wrong selection shows up as a failed comparison instead of
  // a null dereference.
  static std::string Selected() {
    const TweakerNode* node = gVisibleTweakerNodes[selection];
    return node != nullptr ? node->GetName() : "(none)";
  }

  ScratchFolder m_Host;
};

TEST_F(TweakerMenu, LeftAndRightChangeValuesByKind) {
  // Each result is the old value plus or minus the step, times eight when accelerated, then held
  // to the row's range. The Byte case 2 - 4 must give 0 and not wrap round to 254; 8 + 4 = 12 is
  // cut to 10.
  const struct {
    const char* name;
    const char* leaf;
    eTweakDirection direction;
    bool accelerate;
    std::function<void()> before;
    std::function<bool()> after;
  } cases[] = {
      {"an Int at its maximum stays", "Int", TWEAK_Right, false, [] { gInt = 10; }, [] { return gInt == 10; }},
      {"an Int is lowered by its step", "Int", TWEAK_Left, false, [] { gInt = 10; }, [] { return gInt == 9; }},
      {"an accelerated Int moves eight steps", "Int", TWEAK_Left, true, [] { gInt = 9; }, [] { return gInt == 1; }},
      {"a Byte of 2 lowered by 4 gives 0", "Byte", TWEAK_Left, false, [] { gByte = 2; }, [] { return gByte == 0; }},
      {"a Byte raised past its maximum gives 10", "Byte", TWEAK_Right, false, [] { gByte = 8; },
       [] { return gByte == 10; }},
      {"an accelerated Float moves 0.8", "Float", TWEAK_Right, true, [] { gFloat = 1.0f; },
       [] { return std::abs(gFloat - 1.8f) < 1e-5f; }},
      {"a Float stops at its minimum", "Float", TWEAK_Left, false, [] { gFloat = 0.05f; },
       [] { return gFloat == 0.0f; }},
      {"Left on a colour with no channel does nothing", "Colour", TWEAK_Left, false, [] {},
       [] { return tweakingColourIndex == -1; }},
      {"Right on a colour selects red", "Colour", TWEAK_Right, false, [] {},
       [] { return tweakingColourIndex == 0 && gColour.c[0] == 0; }},
  };
  for (const auto& c : cases) {
    // Starts each case from a fresh menu, so that an open colour channel or a changed value cannot
    // leak into the next. It must come before the case's own preparation, since it zeroes the
    // variables.
    SetUp();
    c.before();
    SelectLeaf("Values", c.leaf);
    ASSERT_EQ(Selected(), c.leaf) << c.name;
    TweakUpdate(c.direction, c.accelerate);
    EXPECT_TRUE(c.after()) << c.name;
  }
}

TEST_F(TweakerMenu, AColourIsEditedChannelByChannel) {
  SelectLeaf("Values", "Colour");
  const int row = selection;
  TweakUpdate(TWEAK_Right, false);
  ASSERT_EQ(tweakingColourIndex, 0);
  // A channel moves by 4 for a plain press and by 32 for an accelerated one: 0, 4, then 36.
  TweakUpdate(TWEAK_Up, false);
  EXPECT_EQ(gColour.c[0], 4);
  TweakUpdate(TWEAK_Up, true);
  EXPECT_EQ(gColour.c[0], 36);
  // 36 + 7 x 32 = 260, so the seventh press reaches the limit of 255 and the last three must leave
  // it there.
  for (int i = 0; i < 10; ++i) TweakUpdate(TWEAK_Up, true);
  EXPECT_EQ(gColour.c[0], 255);
  TweakUpdate(TWEAK_Down, false);
  EXPECT_EQ(gColour.c[0], 251);
  EXPECT_EQ(selection, row) << "Up and Down change the channel, not the selection";
  TweakUpdate(TWEAK_Right, false);
  TweakUpdate(TWEAK_Up, false);
  EXPECT_EQ(gColour.c[1], 4) << "Right moves to green";
  // The first Left goes from green back to red, the second leaves the channels.
  TweakUpdate(TWEAK_Left, false);
  TweakUpdate(TWEAK_Left, false);
  EXPECT_EQ(tweakingColourIndex, -1) << "Left from red ends channel editing";
  TweakUpdate(TWEAK_Down, false);
  EXPECT_EQ(selection, row + 1);
}

TEST_F(TweakerMenu, AParmFunctionRowGetsThePressThatSwitchedItOn) {
  SelectLeaf("Values", "Parm");
  gDirections.clear();
  TweakUpdate(TWEAK_Left, false);
  EXPECT_EQ(gParm.isActive, 1);
  ExecuteTweakerFunctions(nullptr);
  // Exactly one entry: the callback ran once over the press and the pass together.
  EXPECT_EQ(gDirections, (std::vector<int>{TWEAK_Left}));
  EXPECT_EQ(gParm.isActive, 0) << "a one-shot row is off after its pass";
}

TEST_F(TweakerMenu, AChangedRowJoinsRecentlyUsedOnceAndIsAppendedEveryTime) {
  SelectLeaf("Values", "Int");
  TweakUpdate(TWEAK_Right, false);
  TweakUpdate(TWEAK_Right, false);
  EXPECT_EQ(gInt, 2);
  ASSERT_NE(mostRecentlyUsed->GetChildren(), nullptr);
  EXPECT_STREQ(mostRecentlyUsed->GetChildren()->GetName(), "Int");
  EXPECT_EQ(mostRecentlyUsed->GetChildren()->GetNext(), nullptr);
  // The file gets a line for each change, while the menu's folder holds the row once.
  EXPECT_EQ(m_Host.Read("recenttweaks"), "Int\nInt\n");
}

TEST_F(TweakerMenu, FoldersOpenAndCloseAndBackClimbs) {
  // Line 0 "Most Recently Used", line 1 "Values".
  selection = 1;
  TweakUpdate(TWEAK_Right, false);
  EXPECT_TRUE(Folder("Values")->IsOpen());
  EXPECT_EQ(selection, 1) << "the selection stays on the opened folder";
  EXPECT_EQ(std::string(gVisibleTweakerNodes[2]->GetName()), "Int");

  // Back under the root only ends channel editing.
  tweakingColourIndex = 2;
  // The channel index was set by hand with a folder selected, so this press has something to end.
  // The folder staying open shows that Back stopped there.
  TweakUpdate(TWEAK_Back, false);
  EXPECT_EQ(tweakingColourIndex, -1);
  EXPECT_TRUE(Folder("Values")->IsOpen());
  EXPECT_EQ(selection, 1);

  // Deeper, Back selects the parent and closes it.
  SelectLeaf("Values", "Float");
  TweakUpdate(TWEAK_Back, false);
  EXPECT_EQ(Selected(), "Values");
  EXPECT_FALSE(Folder("Values")->IsOpen());
  TweakUpdate(TWEAK_Right, false);
  TweakUpdate(TWEAK_Left, false);
  EXPECT_FALSE(Folder("Values")->IsOpen());
}

TEST_F(TweakerMenu, SelectionMovesScrollAndStopAtTheEnds) {
  // Closed folders: MRU, Values, Many, Last.  Down on the last line does nothing.
  selection = 3;
  ASSERT_EQ(Selected(), "Last");
  TweakUpdate(TWEAK_Down, false);
  EXPECT_EQ(selection, 3);

  // Down from line 19 scrolls by one line.
  Folder("Many")->m_isOpen = 1;
  UpdateVisibleTweakableList();
  selection = 19;
  const std::string below = gVisibleTweakerNodes[19]->GetNext()->GetName();
  TweakUpdate(TWEAK_Down, false);
  EXPECT_EQ(selection, 19);
  EXPECT_EQ(gFirstVisibleTweakable, 1);
  EXPECT_EQ(Selected(), below);

  // Back deep in the scrolled folder climbs to it, scrolling up.
  for (int i = 0; i < 10; ++i) TweakUpdate(TWEAK_Down, false);
  ASSERT_GT(gFirstVisibleTweakable, 2);
  TweakUpdate(TWEAK_Back, false);
  EXPECT_EQ(Selected(), "Many");
  EXPECT_FALSE(Folder("Many")->IsOpen());
  EXPECT_EQ(gFirstVisibleTweakable, 2) << "scrolled up until the folder is on line 0";
  EXPECT_EQ(selection, 0);

  // Accelerated Up moves five lines and stops at the top of the list.
  selection = 1;
  TweakUpdate(TWEAK_Up, true);
  EXPECT_EQ(selection, 0);
  EXPECT_EQ(gFirstVisibleTweakable, 0);
  EXPECT_EQ(Selected(), "Most Recently Used");
  Folder("Many")->m_isOpen = 1;
  UpdateVisibleTweakableList();
  selection = 4;
  TweakUpdate(TWEAK_Down, true);
  EXPECT_EQ(selection, 9);
}

TEST_F(TweakerMenu, TheIniFileRowsLoadAndSave) {
  static s32 level = 1;
  static const Tweakable rows[] = {{TWEAK_Int, &level, "mt Level", 0, 100, 1, nullptr}};
  TweakRegister("Ini", rows, 1, true);
  Config& config = Config::Global();
  // The global configuration is shared by the whole process, so a known value is set first; the 5
  // read later can then only come from common.ini.
  config.Set("tweak/mt Level", 1);
  m_Host.Write("common.ini", "[tweak]\nmt Level = 5\n");
  m_Host.Write("user.ini", "# the user's\n[tweak]\nmt Level = 8\n");

  LoadCommonConfig();
  EXPECT_EQ(level, 1) << "the variables wait for Config To Tweak";
  ConfigToTweak();
  EXPECT_EQ(level, 5);
  // Unlike the common file, the user's file reaches the variable without a separate ConfigToTweak
  // call.
  LoadUserConfig();
  EXPECT_EQ(level, 8);

  level = 42;
  // The variable must be copied into the configuration before saving. The exact comparison also
  // shows that the user's comment line survives and that no other row, such as "Int", is added.
  TweakToConfig();
  SaveUserConfig();
  EXPECT_EQ(m_Host.Read("user.ini"), "# the user's\n[tweak]\nmt Level = 42\n");
}

}  // namespace
