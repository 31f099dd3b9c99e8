// The component slide menu over the test menu's nine entry slides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackagereader.h"
#include "global/src/fe/feslidemenu.h"
#include "tools/common/toolio.h"
#include "tools/fen/fenwriter.h"

namespace {

// Builds the test menu's package in memory from its text source, steps a FESlideMenu over one of
// its components, and compares the hash of the active slide with the expected entry's. The
// callbacks are plain functions without an object, so what they saw goes into static counters.
// SetUp gives each test a new package and a nine-entry menu. Tests that need another size or other
// callbacks make a second menu over the same component, so both menus then act on one active
// slide.
constexpr int kEntries = 9;

// The test menu's package, as the disc holds it, with the menu over its
// "menu" component: entries "entry1" to "entry9", each highlight callback
// noting its entry.
class SlideMenuTest : public ::testing::Test {
protected:
  // Any failed ASSERT leaves the remaining pointers null, and TearDown still runs afterwards.
  void SetUp() override {
    std::string source;
    ASSERT_TRUE(tools::ReadWholeFile(std::string(MD_CONTENT_DIR) + "/fe/packages/test/menu.txt", &source));
    std::vector<std::string> errors;
    ASSERT_TRUE(tools::fen::BuildPackage(source, "menu.txt", "menu", "art/fe/test/menu.fen", {}, &m_File, &errors));
    FE_FILE_HEADER header = {};
    ASSERT_TRUE(FEReadPackageHeader(m_File.data(), m_File.size(), "menu", &header));
    // The file is a header, then DataLength bytes of data, then the pointer table, so the table
    // starts at data + DataLength.
    const u8* data = m_File.data() + FE_FILE_HEADER_SIZE;
    m_pPackage = FEBuildPackage(data, header.DataLength, data + header.DataLength, header.PointerTableLength, "menu");
    ASSERT_NE(m_pPackage, nullptr);
    m_pComponent = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(m_pPackage->GetPresentation(), "main", "menu");
    ASSERT_NE(m_pComponent, nullptr);
    m_pMenu = new FESlideMenu(m_pComponent);
    for (int i = 0; i < kEntries; ++i) {
      m_pMenu->AddMenuItem(("entry" + std::to_string(i + 1)).c_str());
      // The callback is stored straight into the item, because AddMenuItem is called here with a
      // name alone. Item i is named with i + 1, so index 8 is "entry9".
      m_pMenu->m_menuItems[i].m_callbacks[FESlideMenu::ON_HIGHLIGHT] = Function0<void>(&Highlighted);
    }
    // Cleared last, so the tests count from zero whatever the set-up has called. s_Selected is not
    // cleared here; the test that reads it does so itself.
    s_Highlights = 0;
  }
  void TearDown() override {
    // The menu was built over a component inside the package, so it goes before the package is
    // freed.
    delete m_pMenu;
    FEFreePackage(m_pPackage);
  }

  // The hash of the component's active slide, 0 for none.
  u32 Shown() const { return m_pComponent->GetActiveSlide() == nullptr ? 0 : m_pComponent->GetActiveSlide()->m_hashID; }
  // Takes the index, not the number in the name: Entry(0) is the hash of "entry1".
  static u32 Entry(int index) { return tzStringLowerHash(("entry" + std::to_string(index + 1)).c_str()); }

  static void Highlighted() { ++s_Highlights; }
  static void Selected() { ++s_Selected; }

  static inline int s_Highlights = 0;
  static inline int s_Selected = 0;

  std::vector<u8> m_File;
  FEPackage* m_pPackage = nullptr;
  TLComponentInstance* m_pComponent = nullptr;
  FESlideMenu* m_pMenu = nullptr;
};

TEST_F(SlideMenuTest, NextAndPreviousWrapOnlyWhenAsked) {
  EXPECT_EQ(m_pMenu->m_size, kEntries);
  m_pMenu->SetSlideByIndex(kEntries - 1);
  EXPECT_EQ(Shown(), Entry(8));
  // The jump to the last entry ran a highlight of its own; clearing it lets the refused step below
  // be seen to add none.
  s_Highlights = 0;

  EXPECT_FALSE(m_pMenu->NextItem()) << "wrapping off: the last entry stays";
  EXPECT_EQ(m_pMenu->m_currentSlide, kEntries - 1);
  EXPECT_EQ(s_Highlights, 0);

  m_pMenu->m_doWrapAround = true;
  // A time other than zero, so that the restart by NextItem can be seen.
  m_pComponent->m_fCurrentTime = 0.4f;
  EXPECT_TRUE(m_pMenu->NextItem());
  EXPECT_EQ(m_pMenu->m_currentSlide, 0);
  EXPECT_EQ(Shown(), Entry(0));
  EXPECT_EQ(m_pComponent->m_fCurrentTime, 0.0f) << "the entry's slide starts again";
  EXPECT_EQ(s_Highlights, 1);

  EXPECT_TRUE(m_pMenu->PrevItem()) << "and back from the first to the last";
  EXPECT_EQ(m_pMenu->m_currentSlide, kEntries - 1);
  m_pMenu->m_doWrapAround = false;
  m_pMenu->SetSlideByIndex(0);
  EXPECT_FALSE(m_pMenu->PrevItem());
  EXPECT_TRUE(m_pMenu->NextItem());
  EXPECT_EQ(Shown(), Entry(1));

  // Entry 1 has a neighbour on both sides, so the lock is the one reason left for both refusals.
  m_pMenu->m_lockInput = true;
  EXPECT_FALSE(m_pMenu->NextItem());
  EXPECT_FALSE(m_pMenu->PrevItem());
  EXPECT_EQ(m_pMenu->m_currentSlide, 1);
}

TEST_F(SlideMenuTest, SetSlideByIndexChangesOnlyToAnotherExistingEntry) {
  m_pMenu->SetSlideByIndex(3);
  EXPECT_EQ(Shown(), Entry(3));
  EXPECT_EQ(s_Highlights, 1);
  m_pComponent->m_fCurrentTime = 0.3f;
  m_pMenu->SetSlideByIndex(3);
  EXPECT_EQ(s_Highlights, 1) << "the current index calls nothing";
  EXPECT_EQ(m_pComponent->m_fCurrentTime, 0.3f) << "and does not restart the slide";
  // kEntries is 9, one past the last index 8: the call is ignored and index 3 stays.
  m_pMenu->SetSlideByIndex(kEntries);
  EXPECT_EQ(m_pMenu->m_currentSlide, 3);
  // The slide is changed behind the menu's back. UpdatePresentation goes by m_currentSlide, still
  // 3, and puts "entry4" up again.
  m_pComponent->SetActiveSlide("entry7");
  m_pMenu->UpdatePresentation();
  EXPECT_EQ(Shown(), Entry(3));
}

TEST_F(SlideMenuTest, ApplyFunctionCallsTheSelectCallbackOnly) {
  EXPECT_FALSE(m_pMenu->ApplyFunction()) << "an entry added without a callback";
  FESlideMenu menu(m_pComponent);
  menu.AddMenuItem("entry1", Function0<void>(&Selected));
  s_Selected = 0;
  EXPECT_TRUE(menu.ApplyFunction());
  EXPECT_EQ(s_Selected, 1);
  menu.m_lockInput = true;
  EXPECT_FALSE(menu.ApplyFunction());
  EXPECT_EQ(s_Selected, 1);
}

TEST_F(SlideMenuTest, ASeventeenthEntryIsRefused) {
  FESlideMenu menu(m_pComponent);
  // The same name fills all the places, so the last check can tell whether the refused "entry2"
  // overwrote one.
  for (int i = 0; i < FESlideMenu::MAX_MENU_ITEMS; ++i) menu.AddMenuItem("entry1");
  ::testing::internal::CaptureStderr();
  menu.AddMenuItem("entry2", Function0<void>(&Selected));
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(menu.m_size, FESlideMenu::MAX_MENU_ITEMS);
  EXPECT_NE(report.find("\"entry2\" refused"), std::string::npos) << report;
  EXPECT_EQ(menu.m_menuItems[FESlideMenu::MAX_MENU_ITEMS - 1].m_slideHash, tzStringLowerHash("entry1"));
}

TEST_F(SlideMenuTest, OneEntryWithWrappingIsSelectedAgain) {
  FESlideMenu menu(m_pComponent);
  menu.AddMenuItem("entry5");
  menu.m_menuItems[0].m_callbacks[FESlideMenu::ON_HIGHLIGHT] = Function0<void>(&Highlighted);
  EXPECT_FALSE(menu.NextItem()) << "no wrapping: refused";
  EXPECT_FALSE(menu.PrevItem());
  EXPECT_EQ(s_Highlights, 0);
  menu.m_doWrapAround = true;
  // Another slide is put up first: the index stays 0 throughout, so seeing "entry5" again is what
  // shows that NextItem set the slide.
  m_pComponent->SetActiveSlide("entry1");
  EXPECT_TRUE(menu.NextItem());
  EXPECT_EQ(menu.m_currentSlide, 0);
  EXPECT_EQ(Shown(), Entry(4));
  EXPECT_EQ(s_Highlights, 1);
  EXPECT_TRUE(menu.PrevItem());
  EXPECT_EQ(s_Highlights, 2) << "highlighted again";
}

// What the highlight callback found shown when it ran.
u32 s_ShownAtHighlight = 0;
// Lets the plain function NoteShown reach the component; it must be set before a highlight runs.
TLComponentInstance* s_pWatched = nullptr;
void NoteShown() {
  s_ShownAtHighlight = s_pWatched->GetActiveSlide() == nullptr ? 0 : s_pWatched->GetActiveSlide()->m_hashID;
}

TEST_F(SlideMenuTest, SetSlideByIndexHighlightsBeforeTheSlideAndSteppingAfterIt) {
  s_pWatched = m_pComponent;
  // Replaces the counting callbacks from SetUp, so s_Highlights does not move in this test.
  for (int i = 0; i < kEntries; ++i) m_pMenu->m_menuItems[i].m_callbacks[FESlideMenu::ON_HIGHLIGHT] = Function0<void>(&NoteShown);
  m_pMenu->UpdatePresentation();
  ASSERT_EQ(Shown(), Entry(0));
  m_pMenu->SetSlideByIndex(4);
  EXPECT_EQ(s_ShownAtHighlight, Entry(0)) << "the highlight ran before the slide changed";
  EXPECT_EQ(Shown(), Entry(4));
  EXPECT_TRUE(m_pMenu->NextItem());
  EXPECT_EQ(s_ShownAtHighlight, Entry(5)) << "stepping shows the slide first";
  EXPECT_TRUE(m_pMenu->PrevItem());
  EXPECT_EQ(s_ShownAtHighlight, Entry(4));
}

}  // namespace
