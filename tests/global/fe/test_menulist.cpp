// Menu lists, slide option lists and the map menu: moves at the ends with
// and without wrapping, stepping over disabled items, selection, the 17th
// item and the 33rd cell refused, the option values built from a
// component's "Slide<k>" slides, and the map menu's highlighter and walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackagereader.h"
#include "engine/global/src/math/random.h"
#include "global/src/fe/femapmenu.h"
#include "global/src/fe/menulist.h"
#include "global/src/fe/slidemenulist.h"
#include "tools/fen/fenwriter.h"

namespace {

// Three items whose callbacks note what ran, as "s0", "h1", "u2" ...
struct Item {
  // SetUp sets this to the item's place in m_Items. The callbacks append it to their letter, so an
  // entry in g_Calls tells both which callback ran and which item it was handed.
  int index;
};

// Global because the callbacks are plain functions that cannot reach the fixture. A test clears it
// just before the step whose calls it compares, or entries from earlier steps would be counted
// too.
std::vector<std::string> g_Calls;

void OnSelect(Item* item) { g_Calls.push_back("s" + std::to_string(item->index)); }
void OnHighlight(Item* item) { g_Calls.push_back("h" + std::to_string(item->index)); }
void OnUnhighlight(Item* item) { g_Calls.push_back("u" + std::to_string(item->index)); }

class MenuListTest : public ::testing::Test {
protected:
  // Adds the items in array order, so an item's index in the list equals the number it logs. The
  // flags are left at their defaults here, and each test sets the ones it needs.
  void SetUp() override {
    g_Calls.clear();
    for (Item& item : m_Items) {
      item.index = int(&item - m_Items);
      ASSERT_TRUE(m_List.AddItem(&item, OnSelect, OnHighlight, OnUnhighlight));
    }
  }
  Item m_Items[3];
  MenuList<Item> m_List;
};

TEST_F(MenuListTest, AtTheEndsMovesStopUnlessTheListWraps) {
  EXPECT_EQ(m_List.mCurrentIndex, 0);
  EXPECT_FALSE(m_List.Previous()) << "no wrap: item 0 has nothing above";
  EXPECT_EQ(m_List.mCurrentIndex, 0);
  EXPECT_TRUE(g_Calls.empty()) << "no callback runs";

  m_List.mFlags = MENU_LIST_FLAG_WRAP;
  // From index 0 the move wraps to 2. The order of the log matters as much as its content: the old
  // item is unhighlighted before the new one is highlighted.
  EXPECT_TRUE(m_List.Previous());
  EXPECT_EQ(m_List.mCurrentIndex, 2);
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"u0", "h2"}));

  g_Calls.clear();
  EXPECT_TRUE(m_List.Next());
  EXPECT_EQ(m_List.mCurrentIndex, 0) << "past the last, the first";
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"u2", "h0"}));

  m_List.mFlags = 0;
  m_List.SetCurrent(2);
  // Clearing after SetCurrent drops whatever that call may have logged, so the empty log below
  // speaks for Next alone.
  g_Calls.clear();
  EXPECT_FALSE(m_List.Next());
  EXPECT_EQ(m_List.mCurrentIndex, 2);
  EXPECT_TRUE(g_Calls.empty());
}

TEST_F(MenuListTest, SkipDisabledStepsOverDisabledItems) {
  m_List.mMenuItems[1].mDisabled = true;
  EXPECT_TRUE(m_List.Next()) << "without the skip flag a disabled item is a stop like any other";
  EXPECT_EQ(m_List.mCurrentIndex, 1);
  m_List.SetCurrent(0);

  // A plain assignment, so skipping is on and wrapping is off. From 0 the move passes the disabled
  // item 1 and lands on 2, and the log "u0", "h2" shows that item 1 was not even highlighted in
  // passing.
  m_List.mFlags = MENU_LIST_FLAG_SKIP_DISABLED;
  g_Calls.clear();
  EXPECT_TRUE(m_List.Next());
  EXPECT_EQ(m_List.mCurrentIndex, 2);
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"u0", "h2"}));
  EXPECT_TRUE(m_List.Previous());
  EXPECT_EQ(m_List.mCurrentIndex, 0);

  // Skipping keeps the end rule: item 2 disabled, no wrap, nothing below 1.
  m_List.mMenuItems[1].mDisabled = false;
  m_List.mMenuItems[2].mDisabled = true;
  m_List.SetCurrent(1);
  EXPECT_FALSE(m_List.Next());
  EXPECT_EQ(m_List.mCurrentIndex, 1);
  // With wrap it goes round to 0.
  m_List.mFlags |= MENU_LIST_FLAG_WRAP;
  EXPECT_TRUE(m_List.Next());
  EXPECT_EQ(m_List.mCurrentIndex, 0);

  // Every item disabled: nothing moves, even wrapping.
  for (MenuItem<Item>& item : m_List.mMenuItems) item.mDisabled = true;
  g_Calls.clear();
  // Skip and wrap are both still set here. A search that could end only on an enabled item would
  // circle forever, so each move has to give up once it finds none, return false and leave the
  // highlight alone.
  EXPECT_FALSE(m_List.Next());
  EXPECT_FALSE(m_List.Previous());
  EXPECT_TRUE(g_Calls.empty());
}

TEST_F(MenuListTest, SelectRunsOnlyAnEnabledItemsCallback) {
  m_List.SetCurrent(1);
  g_Calls.clear();
  EXPECT_TRUE(m_List.Select());
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"s1"}));
  // Disabling an item does not move the current index off it. Select therefore has to test the
  // flag itself, and its return value tells whether a callback ran.
  m_List.mMenuItems[1].mDisabled = true;
  g_Calls.clear();
  EXPECT_FALSE(m_List.Select());
  EXPECT_TRUE(g_Calls.empty());
  m_List.mMenuItems[1].mDisabled = false;
  m_List.mMenuItems[1].mCallbacks[MenuItem<Item>::CB_SELECT] = MenuList<Item>::Callback();
  EXPECT_FALSE(m_List.Select()) << "an empty select callback calls nothing";
}

TEST_F(MenuListTest, AOneItemWrappingListLandsOnItself) {
  MenuList<Item> one;
  ASSERT_TRUE(one.AddItem(&m_Items[0], OnSelect, OnHighlight, OnUnhighlight));
  one.mFlags = MENU_LIST_FLAG_WRAP;
  g_Calls.clear();
  // Next from index 0 of a one-item list wraps to index 0. That still counts as a move: it returns
  // true, and the same item is unhighlighted and then highlighted again.
  EXPECT_TRUE(one.Next());
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"u0", "h0"}));
}

TEST_F(MenuListTest, TheSeventeenthItemIsRefused) {
  MenuList<Item> full;
  // The same item is added each time, with empty callbacks. The list accepts duplicates and needs
  // no callbacks, so only the number of entries can cause a refusal.
  for (int i = 0; i < MENU_LIST_MAX_ITEMS; ++i) ASSERT_TRUE(full.AddItem(&m_Items[0], {}, {}, {}));
  // Capturing has to start before the refused call and be read after it, since the refusal is
  // reported on stderr as well as through the return value.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(full.AddItem(&m_Items[1], OnSelect, {}, {}));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("refused"), std::string::npos) << report;
  EXPECT_EQ(full.mNumItemsAdded, MENU_LIST_MAX_ITEMS);
}

// ---- slide option lists --------------------------------------------------------------

// A package whose component "values" has the slides Slide1 to Slide3 and
// Slide5 (no Slide4).
const char kSpinner[] =
    "presentation spinner\n"
    "library\n"
    "  component values\n"
    "    slide Slide1 duration=1\n"
    "    slide Slide2 duration=1\n"
    "    slide Slide3 duration=1\n"
    "    slide Slide5 duration=1\n"
    "slide main duration=1\n"
    "  component spinner lib=values\n";

// Builds a package from the text above in memory, reads it back as the engine would, and finds the
// component instance whose slides the option lists switch.
class SlideMenuListTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::vector<std::string> errors;
    ASSERT_TRUE(tools::fen::BuildPackage(kSpinner, "spinner.txt", "spinner", "art/fe/test/spinner.fen", {}, &m_File,
                                         &errors))
        << (errors.empty() ? "" : errors[0]);
    FE_FILE_HEADER header = {};
    ASSERT_TRUE(FEReadPackageHeader(m_File.data(), m_File.size(), "spinner", &header));
    // The file is the header, then DataLength bytes of data, then the pointer table. The table
    // therefore starts DataLength bytes after the data does.
    const u8* data = m_File.data() + FE_FILE_HEADER_SIZE;
    m_pPackage = FEBuildPackage(data, header.DataLength, data + header.DataLength, header.PointerTableLength, "spinner");
    ASSERT_NE(m_pPackage, nullptr);
    m_pComponent = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(m_pPackage->GetPresentation(), "main", "spinner");
    ASSERT_NE(m_pComponent, nullptr);
  }
  void TearDown() override { FEFreePackage(m_pPackage); }

  // The hash of the slide the component shows now, or 0 when it has no active slide. Tests compare
  // it with the lower-case hash of a slide's name.
  u32 Shown() const { return m_pComponent->GetActiveSlide() == nullptr ? 0 : m_pComponent->GetActiveSlide()->m_hashID; }

  std::vector<u8> m_File;
  // Starts as null because gtest runs TearDown even when a failed assertion ends SetUp early, and
  // TearDown passes this pointer on.
  FEPackage* m_pPackage = nullptr;
  TLComponentInstance* m_pComponent = nullptr;
};

TEST_F(SlideMenuListTest, TheSlidesUpToTheFirstGapBecomeTheValues) {
  SlideMenuList list(m_pComponent);
  // The first argument is the index to start on and the second turns wrapping on. The return value
  // is the number of values found.
  ASSERT_EQ(list.BuildFromSlides(1, false), 3) << "Slide5 lies beyond the missing Slide4";
  for (int k = 0; k < 3; ++k) {
    const SlideMenuItem* item = list.mMenuItems[k].mType;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->mUserEnumType, k);
    // Values count from 0 and slide names from 1, so value 0 is "Slide1" and value 2 is "Slide3".
    EXPECT_EQ(item->mSlideMenuHash, tzStringLowerHash(("Slide" + std::to_string(k + 1)).c_str()));
    EXPECT_EQ(item->mComponentInstance, m_pComponent);
  }
  EXPECT_EQ(list.mCurrentIndex, 1);
  EXPECT_EQ(Shown(), tzStringLowerHash("Slide2")) << "the initial value's slide shows";
  EXPECT_EQ(list.mFlags & MENU_LIST_FLAG_WRAP, 0);

  EXPECT_TRUE(list.Next());
  EXPECT_EQ(Shown(), tzStringLowerHash("Slide3")) << "every move shows the new value";
  EXPECT_FALSE(list.Next());
  EXPECT_EQ(Shown(), tzStringLowerHash("Slide3"));
}

TEST_F(SlideMenuListTest, AWrappingSpinnerGoesRound) {
  SlideMenuList list(m_pComponent);
  // Starts on index 2, the last value, so Next has to wrap to 0 (Slide1) and Previous has to wrap
  // back to 2 (Slide3).
  ASSERT_EQ(list.BuildFromSlides(2, true), 3);
  EXPECT_TRUE(list.Next());
  EXPECT_EQ(list.mCurrentIndex, 0);
  EXPECT_EQ(Shown(), tzStringLowerHash("Slide1"));
  EXPECT_TRUE(list.Previous());
  EXPECT_EQ(Shown(), tzStringLowerHash("Slide3"));
}

// ---- the map menu -----------------------------------------------------------------

// A row of three cells, 0 - 1 - 2, each with an icon at x = 100 * id; cell 1
// inactive.
class MapMenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      m_Icons[i].SetAssetPosition(100.0f * i, 10.0f, 0.0f);
      ItemEntry cell;
      cell.ItemID = 10 + i;
      cell.Icon = &m_Icons[i];
      cell.Active = i != 1;
      // Neighbours are given as ItemIDs, not as indices, and -1 means none. Cell 1 has ID 11, Left
      // 10 and Right 12, while cell 0 has Left -1 and Right 11.
      cell.Left = i > 0 ? 10 + i - 1 : -1;
      cell.Right = i < 2 ? 10 + i + 1 : -1;
      ASSERT_TRUE(m_Menu.AddItem(cell));
    }
  }
  TLInstance m_Highlighter;
  TLInstance m_Icons[3];
  FEMapMenu m_Menu{&m_Highlighter};
};

TEST_F(MapMenuTest, StartsClearedAndTheUpdatePlacesTheHighlighter) {
  EXPECT_EQ(m_Menu.m_disabledMultColor, 0.333f);
  EXPECT_TRUE(m_Menu.m_makeSounds);
  EXPECT_FALSE(m_Menu.m_isRandomizing);
  m_Menu.m_currentSelectIndex = 2;
  // The generator's state changes with each draw, so finding the seed unchanged after the update
  // proves that none was made.
  const u32 seed = tzDefaultSeed;
  m_Menu.Update(1.0f);
  EXPECT_EQ(m_Highlighter.GetPosition().x, 200.0f);
  EXPECT_EQ(m_Highlighter.GetPosition().y, 10.0f);
  EXPECT_EQ(m_Menu.m_currentSelectIndex, 2) << "no walk runs unless started";
  EXPECT_EQ(tzDefaultSeed, seed) << "and no number is drawn";
  EXPECT_EQ(std::string(NavDirection2SoundMap[DIR_UP]), "sfx_option_scroll_up");
  EXPECT_EQ(std::string(NavDirection2SoundMap[DIR_DOWN]), "sfx_option_scroll_down");
}

TEST_F(MapMenuTest, TheWalkStepsEveryFiftiethOfASecondAndEndsOnAnActiveCell) {
  m_Menu.m_makeSounds = false;
  m_Menu.m_isRandomizing = true;
  m_Menu.m_numCyclesRemaining = 1;
  m_Menu.m_currentSelectIndex = 0;
  // A fixed seed makes the walk draw the same directions on each run.
  tzDefaultSeed = 12345;
  m_Menu.Update(0.03f);
  EXPECT_EQ(m_Menu.m_currentSelectIndex, 0) << "0.03 s: no step yet";
  // The time adds up over updates: 0.03 s in all gives no step and 0.06 s gives one. The step then
  // sets the accumulated time to 0 and does not carry a remainder over.
  m_Menu.Update(0.03f);
  // Cell 0 has only a right neighbour: the draws repeat until they give it.
  EXPECT_EQ(m_Menu.m_currentSelectIndex, 1);
  EXPECT_EQ(m_Menu.m_randDeltaTime, 0.0f);
  EXPECT_TRUE(m_Menu.m_isRandomizing) << "cell 1 is inactive: one more step";
  EXPECT_EQ(m_Menu.m_numCyclesRemaining, 1);
  EXPECT_EQ(m_Highlighter.GetPosition().x, 100.0f);
  // The limit of 100 updates makes a walk that never ends fail the test instead of hanging it.
  // Both neighbours of cell 1 are active, so the next step can already finish the walk.
  for (int i = 0; i < 100 && m_Menu.m_isRandomizing; ++i) m_Menu.Update(0.05f);
  EXPECT_FALSE(m_Menu.m_isRandomizing);
  EXPECT_TRUE(m_Menu.m_hasRandomizeJustFinished);
  EXPECT_NE(m_Menu.m_currentSelectIndex, 1) << "the walk ends on an active cell";
}

TEST_F(MapMenuTest, ACellWithoutNeighboursEndsTheWalk) {
  FEMapMenu lone(&m_Highlighter);
  ItemEntry cell;
  cell.ItemID = 1;
  cell.Icon = &m_Icons[0];
  cell.Active = true;
  ASSERT_TRUE(lone.AddItem(cell));
  lone.m_isRandomizing = true;
  lone.m_numCyclesRemaining = 3;
  // With no neighbour to draw, repeating the draw until one is found would never end. The walk has
  // to stop here although three cycles remain.
  lone.Update(0.05f);
  EXPECT_FALSE(lone.m_isRandomizing);
  EXPECT_EQ(lone.m_currentSelectIndex, 0);
}

TEST_F(MapMenuTest, TheThirtyThirdCellIsRefused) {
  FEMapMenu full(&m_Highlighter);
  for (int i = 0; i < FE_MAP_MENU_MAX_ITEMS; ++i) {
    ItemEntry cell;
    cell.ItemID = i;
    // The cells have no icon, which AddItem accepts. Their IDs run from 0 up to one below the
    // limit, so the extra cell's 99 cannot match one of them.
    ASSERT_TRUE(full.AddItem(cell));
  }
  testing::internal::CaptureStderr();
  ItemEntry extra;
  extra.ItemID = 99;
  EXPECT_FALSE(full.AddItem(extra));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
  EXPECT_EQ(full.m_numItems, FE_MAP_MENU_MAX_ITEMS);
  // A refused cell must leave no trace: the count stays at the limit and its ID cannot be found.
  EXPECT_EQ(full.FindIndex(99), -1);
}

}  // namespace
