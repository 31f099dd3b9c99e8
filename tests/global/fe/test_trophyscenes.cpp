// The end of a cup over the disc's packages: the cup trophy scene (its
// history rows, highlight and scrolling, the trophy's colour, browsing, the
// unlock pop-ups before the bragging rights), the trophy room, the milestone
// trophy scene (levels, pictures, texts, the announcements after a match),
// the cup's bragging rights (rows, record, placing, leaving) and the awards
// (selection, the in-game pads, the menu and the ticker, leaving).
#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/core/format.h"
#include "engine/global/src/core/strings.h"
#include "global/src/db/customtournament.h"
#include "global/src/fe/asyncimage.h"
#include "global/src/fe/braggingrights.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/cup/cuptrophyscene.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/mainmenu.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/saveloadscene.h"
#include "global/src/fe/scrolltext.h"
#include "global/src/fe/spoilsscene.h"
#include "tests/global/fe/friendlyfixture.h"

namespace {

using friendlytest::FriendlyTest;

// Each entry maps a sound name to itself, so a test can ask Heard for the same name that stands in
// the table. A sound that a test listens for needs its own row here.
constexpr char kTrophySounds[] =
    "sfx_accept = sfx_accept\n"
    "sfx_deny = sfx_deny\n"
    "sfx_back = sfx_back\n"
    "sfx_text_fly_left = sfx_text_fly_left\n"
    "sfx_text_fly_right = sfx_text_fly_right\n"
    "sfx_option_scroll_up = sfx_option_scroll_up\n"
    "sfx_option_scroll_down = sfx_option_scroll_down\n"
    "sfx_option_scroll_left = sfx_option_scroll_left\n"
    "sfx_option_scroll_right = sfx_option_scroll_right\n"
    "sfx_cup_toggle_left = sfx_cup_toggle_left\n"
    "sfx_cup_toggle_right = sfx_cup_toggle_right\n"
    "sfx_milestone_scroll_left = sfx_milestone_scroll_left\n"
    "sfx_milestone_scroll_right = sfx_milestone_scroll_right\n"
    "sfx_screen_forward = sfx_screen_forward\n";

#if TZ_RELEASE
// The number of history rows on the page. Loop bounds and expected scroll offsets are computed
// from it, so the same tests serve both builds: with ten records the list scrolls 10 - 3 = 7 steps
// here.
constexpr int kRows = 3;
#else
// With five rows, ten records scroll 10 - 5 = 5 steps.
constexpr int kRows = 5;
#endif
// The record count from which the history scrolls with a highlight.
constexpr int kScrollFrom = kRows + 1;

// Copies up to the first zero unit into a string that gtest can compare and print. A null pointer
// gives an empty string, so a text that was never set compares equal to u"".
std::u16string Wide(const unsigned short* text) {
  std::u16string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<char16_t>(*text));
  return out;
}
std::u16string Wide(const OverlayString& text) { return Wide(text.c_str()); }

// Base of the fixtures below. It fixes the sound table and the save switch for a test, and its
// helpers look elements up afresh on whatever slide is active. Browsing changes the slide, so a
// pointer found before a change must be looked up again afterwards.
class TrophyTest : public FriendlyTest {
protected:
  // The base fixture goes first, then this class lays its own settings over it. Saving is switched
  // off so that leaving a scene does not detour through the save scene; a test that wants the
  // detour switches it on itself.
  void SetUp() override {
    FriendlyTest::SetUp();
    heard::UseTable(kTrophySounds);
    m_SaveWas = gSaveLoadEnabled;
    gSaveLoadEnabled = false;
    Config::Global().Set("DisableMemCard", false);
  }
  // Puts the global save switch back to the value SetUp found, whatever the test made of it.
  // Otherwise the setting would leak into the tests that run after this one.
  void TearDown() override {
    gSaveLoadEnabled = m_SaveWas;
    FriendlyTest::TearDown();
  }
  // Reads the presentation's pointers without checks, so the scene must already be built. Call it
  // after Settle, or after waiting until the scene is valid.
  static TLSlide* Active(BaseSceneHandler* scene) { return scene->m_pFEPresentation->m_pActiveSlide; }
  // T and K must name the same kind of element, such as TLTextInstance with TLAT_TEXT, because the
  // pair is passed on to the finder as it stands.
  template <typename T, u32 K>
  static T* OnLayer(BaseSceneHandler* scene, const char* name) {
    return FEFinder<T, K>::Find(Active(scene), "Layer", name);
  }
  static TLTextInstance* Text(BaseSceneHandler* scene, const char* name) {
    return OnLayer<TLTextInstance, TLAT_TEXT>(scene, name);
  }
  static TLComponentInstance* Component(BaseSceneHandler* scene, const char* name) {
    return OnLayer<TLComponentInstance, TLAT_COMPONENT>(scene, name);
  }
  // The rows do not lie on the scene's own layer but inside the HISTORY component, so the search
  // starts from that component's active slide. k counts visible rows from 0, not records: after
  // scrolling, row 0 shows the record at mScrollOffset.
  static TLTextInstance* Row(BaseSceneHandler* scene, int k) {
    return FEFinder<TLTextInstance, TLAT_TEXT>::Find(Component(scene, "HISTORY")->GetActiveSlide(),
                                                     TROPHY_RECORD_ROW_NAMES[k]);
  }
  // The two scroll arrows sit inside the ARROWS2 component. "arrow" shows while there is more
  // below, "arrow2" while there is more above.
  static TLImageInstance* Arrow(BaseSceneHandler* scene, const char* name) {
    return FEFinder<TLImageInstance, TLAT_IMAGE>::Find(Component(scene, "ARROWS2")->GetActiveSlide(), name);
  }
  // The overload flag has to be set as well as the colour matching, since a stored colour without
  // the flag does not count as an override. Only red, green and blue are compared; the alpha may
  // differ.
  static bool Lit(TLInstance* instance) {
    const tzColour c = SPOILS_COLOUR_HIGHLIGHT;
    return (instance->m_overloadFlags & TL_OVERLOAD_COLOUR) != 0 &&
           instance->m_overloadedAttributes.colour.c[0] == c.c[0] && instance->m_overloadedAttributes.colour.c[1] == c.c[1] &&
           instance->m_overloadedAttributes.colour.c[2] == c.c[2];
  }
  // Unlike Lit, this also requires full alpha, so a transparent black override does not pass for
  // the dark picture of a trophy not yet owned.
  static bool Black(TLInstance* instance) {
    return (instance->m_overloadFlags & TL_OVERLOAD_COLOUR) != 0 && instance->m_overloadedAttributes.colour.c[0] == 0 &&
           instance->m_overloadedAttributes.colour.c[1] == 0 && instance->m_overloadedAttributes.colour.c[2] == 0 &&
           instance->m_overloadedAttributes.colour.c[3] == 255;
  }
  // Steps frames until the active slide has reached its end, fetching the slide anew on each pass
  // in case it changes on the way. It gives up silently after limit frames; the assertions that
  // follow in the caller have to notice that.
  void PlayOut(BaseSceneHandler* scene, int limit = 100) {
    for (int i = 0; i < limit; ++i) {
      const TLSlide* slide = Active(scene);
      if (scene->m_pFEPresentation->m_fCurrentTime >= slide->m_fStartTime + slide->m_fDuration) return;
      Frame();
    }
  }
  // The cup trophy scene set up as the trophy room sets it up (or as the
  // cup hub does, new), built and played in.
  CupTrophyScene* OpenTrophy(eTrophyType trophy, bool isNew, ButtonComponent::ButtonState buttons) {
    auto* scene = Push<CupTrophyScene>(SCENE_CUP_TROPHY);
    if (scene == nullptr) return nullptr;
#if TZ_RELEASE
    // Here the scene works out its browsing range by itself from the trophy it is given.
    scene->CreateTrophyScene(trophy, buttons, isNew);
#else
    // Without TZ_RELEASE the fields are filled in by hand, right after the push and before any
    // frame runs, so the scene is built with them in place.
    scene->mTrophy = trophy;
    scene->mIsNew = isNew;
    scene->mCreated = true;
    // Relies on the order of the enum: the super cups must lie at or above
    // TROPHY_SUPER_MUSHROOM_CUP and the plain cups below it. The Gorath cup thus browses from
    // Mushroom to Gorath, and the Super Gorath cup from Super Mushroom to Super Gorath.
    const bool super = trophy >= TROPHY_SUPER_MUSHROOM_CUP;
    scene->mFirstTrophy = super ? TROPHY_SUPER_MUSHROOM_CUP : TROPHY_MUSHROOM_CUP;
    scene->mLastTrophy = super ? TROPHY_SUPER_GORATH_CUP : TROPHY_GORATH_CUP;
    scene->mButtonState = buttons;
#endif
    // An EXPECT and not an ASSERT, because gtest's fatal assertions return without a value and so
    // do not compile in a function that returns a pointer.
    EXPECT_TRUE(Settle(scene));
    return scene;
  }
  // n finishes of the Mushroom cup, newest first: record i ends on day i + 1
  // of month i (counted from 0) of 2000 + i, in place i % 3.
  static void History(int n, eTrophyType trophy = TROPHY_MUSHROOM_CUP) {
    // The whole spoil is replaced first, so wins, losses and cup wins go back to their defaults
    // too. Tests that need such totals set them after calling this. n must fit mCupHistory; the
    // loop does not check it.
    Spoil& spoil = Info().mUserInfo.mSpoils[trophy];
    spoil = Spoil();
    spoil.mNumRecords = static_cast<u8>(n);
    for (int i = 0; i < n; ++i) {
      CupRecord& r = spoil.mCupHistory[i];
      // Day, month, year and place follow from the index, which makes the rows tell themselves
      // apart. Record 4 is dated 05/05/2004 with place 4 % 3 = 1. Ten records reach month index 9,
      // still inside the year.
      r.mDate.mday = i + 1;
      r.mDate.mon = i;
      r.mDate.year = 2000 + i;
      r.mPlace = static_cast<s8>(i % 3);
      r.mTeam = TEAM_VANTOR;
    }
  }
  // Builds the text a row should show straight from the stored record, using the game's own format
  // strings. The comparison therefore holds in any language, and it follows changes a test makes
  // to a record after History.
  static std::u16string HistoryRow(int i, eTrophyType trophy = TROPHY_MUSHROOM_CUP) {
    const CupRecord& r = Info().mUserInfo.mSpoils[trophy].mCupHistory[i];
    // Pads one-digit numbers by putting a 0 in front: 7 becomes 07, while 10 stays as it is.
    auto two = [](int v) {
      OverlayString s;
      if (v < 10) s = OverlayNumber(0);
      s.AppendInPlace(OverlayNumber(v));
      return s;
    };
    // TEAM_DERIVEV takes its name from a string id of its own; the other teams go through
    // GetLOCTeamName.
    const OverlayString team = OverlayLocString(r.mTeam == TEAM_DERIVEV ? 0xFA6F322Bu : GetLOCTeamName(r.mTeam));
    // This must come before mPlace is used as an index into RankToRankString, since the
    // knocked-out value stands for no rank. Its format string takes a date and a team but no
    // place.
    if (r.mPlace == CUP_PLACE_KNOCKED_OUT)
      return Wide(Format(OverlayLocString(0xB4B37E9Eu), two(r.mDate.mon + 1), two(r.mDate.mday),
                         OverlayNumber(r.mDate.year), team));
    return Wide(Format(OverlayLocString(0x4EEF03CBu), two(r.mDate.mon + 1), two(r.mDate.mday),
                       OverlayNumber(r.mDate.year), team, OverlayLocString(RankToRankString[r.mPlace])));
  }
  // A null instance counts as not visible, so the lookup helpers can be passed in directly without
  // a check in between.
  static bool IsVisible(TLInstance* instance) { return instance != nullptr && instance->m_bVisible != 0; }

  // The value of gSaveLoadEnabled from before SetUp, kept for TearDown.
  bool m_SaveWas = false;
};

// ---- the cup trophy's history ------------------------------------------------------------------------

TEST_F(TrophyTest, ACupNeverFinishedShowsTheNoHistoryRowLitWithoutArrowsAndIgnoresUpAndDown) {
  History(0);
  CupTrophyScene* scene = OpenTrophy(TROPHY_MUSHROOM_CUP, false, ButtonComponent::BS_B_ONLY);
  ASSERT_NE(scene, nullptr);
  TLTextInstance* first = Row(scene, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(IsVisible(first));
  EXPECT_EQ(first->m_LocStrId, 0x745863BCu);
  EXPECT_TRUE(Lit(first));
  for (int k = 1; k < kRows; ++k) EXPECT_FALSE(IsVisible(Row(scene, k))) << k;
  EXPECT_FALSE(IsVisible(Component(scene, "ARROWS2")));
  // Drops the sounds of opening the scene, so that what Heard reports afterwards comes from the
  // two presses alone.
  heard::Clear();
  Press("down");
  Press("up");
  EXPECT_EQ(scene->mRow, 0);
  EXPECT_EQ(scene->mScrollOffset, 0);
  EXPECT_FALSE(Heard("sfx_option_scroll_down"));
  EXPECT_FALSE(Heard("sfx_deny"));
}

// The upper edge of the page that does not scroll: exactly kRows records, one below kScrollFrom.
// With nothing to scroll to, there is neither a highlight nor arrows, and the cursor stays at 0.
TEST_F(TrophyTest, AFullPageOfFinishesShowsThemAllUnlitAndUpAndDownDoNothing) {
  History(kRows);
  CupTrophyScene* scene = OpenTrophy(TROPHY_MUSHROOM_CUP, false, ButtonComponent::BS_B_ONLY);
  ASSERT_NE(scene, nullptr);
  for (int k = 0; k < kRows; ++k) {
    TLTextInstance* row = Row(scene, k);
    EXPECT_TRUE(IsVisible(row)) << k;
    EXPECT_FALSE(Lit(row)) << k;
    EXPECT_EQ(Wide(row->m_wcUserString), HistoryRow(k)) << k;
  }
  EXPECT_FALSE(IsVisible(Component(scene, "ARROWS2")));
  Press("down");
  EXPECT_EQ(scene->mRow, 0);
  EXPECT_EQ(scene->mScrollOffset, 0);
}

// Follows the two-stage cursor through the full history. mRow moves first while mScrollOffset
// stays 0, and then mRow stays on the last row while the offset grows. The record under the
// highlight is the sum of the two.
TEST_F(TrophyTest, TenFinishesMoveTheHighlightToTheLastRowThenScrollToTheTenthWithTheArrowsFollowing) {
  History(SPOIL_MAX_RECORDS);
  CupTrophyScene* scene = OpenTrophy(TROPHY_MUSHROOM_CUP, false, ButtonComponent::BS_B_ONLY);
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(IsVisible(Component(scene, "ARROWS2")));
  EXPECT_TRUE(Lit(Row(scene, 0)));
  EXPECT_TRUE(IsVisible(Arrow(scene, "arrow")));
  EXPECT_FALSE(IsVisible(Arrow(scene, "arrow2")));
  // Down to the last row: the highlight moves, the list stays.
  for (int k = 1; k < kRows; ++k) {
    Press("down");
    EXPECT_EQ(scene->mRow, k);
    EXPECT_EQ(scene->mScrollOffset, 0);
    EXPECT_TRUE(Lit(Row(scene, k)));
    EXPECT_FALSE(Lit(Row(scene, k - 1)));
    EXPECT_TRUE(IsVisible(Arrow(scene, "arrow2")));
  }
  // Then the list scrolls until the tenth record is in the last row.
  for (int s = 1; s <= SPOIL_MAX_RECORDS - kRows; ++s) {
    // With three rows this runs seven times and ends at offset 7, so the highlight is on record 2
    // + 7 = 9, the tenth. With five rows it runs five times and ends at 4 + 5 = 9 as well.
    Press("down");
    EXPECT_EQ(scene->mRow, kRows - 1);
    EXPECT_EQ(scene->mScrollOffset, s);
  }
  EXPECT_EQ(Wide(Row(scene, kRows - 1)->m_wcUserString), HistoryRow(SPOIL_MAX_RECORDS - 1));
  // The top row shows the record at the offset: index 7 with three rows, index 5 with five.
  EXPECT_EQ(Wide(Row(scene, 0)->m_wcUserString), HistoryRow(SPOIL_MAX_RECORDS - kRows));
  EXPECT_FALSE(IsVisible(Arrow(scene, "arrow")));
  heard::Clear();
  // One press beyond the end must leave the offset where it is. The builds differ only in the
  // answer: a deny sound with TZ_RELEASE, the ordinary scroll sound without.
  Press("down");
  EXPECT_EQ(scene->mScrollOffset, SPOIL_MAX_RECORDS - kRows);
#if TZ_RELEASE
  EXPECT_TRUE(Heard("sfx_deny"));
#else
  EXPECT_TRUE(Heard("sfx_option_scroll_down"));
#endif
  // Back up: the highlight first, then the list, to the first record.
  for (int i = 0; i < SPOIL_MAX_RECORDS; ++i) Press("up");
  // The way back takes (kRows - 1) + (10 - kRows) = 9 presses, whichever build it is. The loop
  // makes ten, so the last one also shows that up stops at the first record.
  EXPECT_EQ(scene->mRow, 0);
  EXPECT_EQ(scene->mScrollOffset, 0);
  EXPECT_FALSE(IsVisible(Arrow(scene, "arrow2")));
  EXPECT_TRUE(IsVisible(Arrow(scene, "arrow")));
  EXPECT_EQ(Wide(Row(scene, 0)->m_wcUserString), HistoryRow(0));
}

// Uses one record more than the page holds and then overwrites the first three with dates and
// places at the edges of the formatting. The changes must come before OpenTrophy, since the rows
// are filled when the scene is built.
TEST_F(TrophyTest, HistoryRowsDateFromMonthOneInTwoDigitsAndAKnockoutIsPlaceless) {
  History(kScrollFrom, TROPHY_GORATH_CUP);
  Spoil& spoil = Info().mUserInfo.mSpoils[TROPHY_GORATH_CUP];
  // Clears the whole date before its parts are set, so nothing History wrote stays behind in it.
  spoil.mCupHistory[0].mDate = CupDate();
  spoil.mCupHistory[0].mDate.mday = 7;
  spoil.mCupHistory[0].mDate.mon = 0;
  spoil.mCupHistory[0].mDate.year = 2026;
  spoil.mCupHistory[1].mPlace = CUP_PLACE_KNOCKED_OUT;
  spoil.mCupHistory[1].mTeam = TEAM_DERIVEV;
  spoil.mCupHistory[1].mDate.mon = 11;
  spoil.mCupHistory[1].mDate.mday = 25;
  // The edges of two digits: September and the tenth.
  spoil.mCupHistory[2].mDate.mon = 8;
  spoil.mCupHistory[2].mDate.mday = 10;
  // These totals feed the two lines beside the history. They are set after History because it
  // resets the spoil. The three values differ, so a swapped argument would show.
  spoil.mNumWins = 12;
  spoil.mNumLosses = 3;
  spoil.mNumCupWins = 2;
  CupTrophyScene* scene = OpenTrophy(TROPHY_GORATH_CUP, false, ButtonComponent::BS_B_ONLY);
  ASSERT_NE(scene, nullptr);
  const std::u16string first = Wide(Row(scene, 0)->m_wcUserString);
  EXPECT_EQ(first, HistoryRow(0, TROPHY_GORATH_CUP));
  // Months are stored from 0 and days from 1: month 0 and day 7 must read 01/07. Comparing a
  // literal guards against HistoryRow and the scene sharing the same mistake.
  EXPECT_EQ(first.substr(0, 5), u"01/07");
  const std::u16string second = Wide(Row(scene, 1)->m_wcUserString);
  EXPECT_EQ(second, HistoryRow(1, TROPHY_GORATH_CUP));
  // Month 11 with day 25 is the other end of the year, 12/25.
  EXPECT_EQ(second.substr(0, 5), u"12/25");
  EXPECT_NE(second.find(u"Derivev"), std::u16string::npos);
  // Looks for the first-place text inside the row, to show that a knockout carries no such rank.
  EXPECT_EQ(second.find(Wide(OverlayLocString(RankToRankString[0]))), std::u16string::npos);
  EXPECT_EQ(Wide(Row(scene, 2)->m_wcUserString).substr(0, 5), u"09/10");
  EXPECT_EQ(Wide(Text(scene, CUP_FIRST_TEXT_NAME)->m_wcUserString),
            Wide(Format(OverlayLocString(tzStringLowerHash("SPOILS_WINLOSS")), OverlayNumber(12), OverlayNumber(3))));
  EXPECT_EQ(Wide(Text(scene, CUP_TOTAL_TEXT_NAME)->m_wcUserString),
            Wide(Format(OverlayLocString(tzStringLowerHash("SPOILS_TIMES_WON")), OverlayNumber(2))));
  EXPECT_EQ(Text(scene, CUP_TROPHY_TEXT_NAME)->m_LocStrId, TrophyTypeToStringName[TROPHY_GORATH_CUP]);
}

// ---- the cup trophy: colour, browsing, a new trophy -----------------------------------------

TEST_F(TrophyTest, TheTrophyIsBlackUntilOwnedAndBrowsingWrapsReplayingTheChangeSlide) {
  Info().SetTrophy(TROPHY_MUSHROOM_CUP);
  CupTrophyScene* scene = OpenTrophy(TROPHY_GORATH_CUP, false, ButtonComponent::BS_B_ONLY);
  ASSERT_NE(scene, nullptr);
  TLImageInstance* picture = OnLayer<TLImageInstance, TLAT_IMAGE>(scene, CUP_TROPHY_IMAGE_NAME);
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(Black(picture));
  // The asynchronous loader must aim at the image on the active slide. If it kept an instance from
  // the slide before, the picture would arrive where it is not seen.
  EXPECT_EQ(scene->mAsyncTrophy->mImageInstance, picture);
  heard::Clear();
  Press("right");
  EXPECT_EQ(scene->mTrophy, TROPHY_MUSHROOM_CUP);
  EXPECT_STREQ(Active(scene)->m_szName, "in2");
  // The change has moved the scene to the slide "in2", which has its own image instance, so the
  // pointer from before the press is no longer the one to test.
  picture = OnLayer<TLImageInstance, TLAT_IMAGE>(scene, CUP_TROPHY_IMAGE_NAME);
  EXPECT_FALSE(Black(picture));
  EXPECT_EQ(scene->mAsyncTrophy->mImageInstance, picture);
  EXPECT_EQ(Text(scene, CUP_TROPHY_TEXT_NAME)->m_LocStrId, TrophyTypeToStringName[TROPHY_MUSHROOM_CUP]);
#if TZ_RELEASE
  EXPECT_TRUE(Heard("sfx_cup_toggle_right"));
#else
  EXPECT_TRUE(Heard("sfx_option_scroll_right"));
#endif
  // The change is still playing: left is not read.
  Press("left");
  EXPECT_EQ(scene->mTrophy, TROPHY_MUSHROOM_CUP);
  // Has to finish before the next press, because input is ignored while the change slide is
  // running.
  PlayOut(scene);
  Press("left");
  EXPECT_EQ(scene->mTrophy, TROPHY_GORATH_CUP);
  EXPECT_TRUE(Black(OnLayer<TLImageInstance, TLAT_IMAGE>(scene, CUP_TROPHY_IMAGE_NAME)));
  // B goes back to the trophy room; A is not taken.
  PlayOut(scene);
  Press("a");
  // BS_B_ONLY was given to the scene, so A must leave the stack as it is.
  EXPECT_EQ(Scenes().GetTopScene(), SCENE_CUP_TROPHY);
  Press("b");
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_TROPHY_ROOM});
}

// The super cups form a separate ring: left from its first trophy lands on its last and not on a
// plain cup, and right returns across the same seam.
TEST_F(TrophyTest, TheSuperRangeWrapsLeftFromSuperMushroomToSuperGorath) {
  CupTrophyScene* scene = OpenTrophy(TROPHY_SUPER_MUSHROOM_CUP, false, ButtonComponent::BS_B_ONLY);
  ASSERT_NE(scene, nullptr);
  Press("left");
  EXPECT_EQ(scene->mTrophy, TROPHY_SUPER_GORATH_CUP);
  PlayOut(scene);
  Press("right");
  EXPECT_EQ(scene->mTrophy, TROPHY_SUPER_MUSHROOM_CUP);
}

// Runs the whole way of a trophy just won: the opening slide, the scene that takes nothing but A,
// one pop-up for each unlock bit, and then the bragging rights.
TEST_F(TrophyTest, ANewTrophyHidesTheArrowsClearsTheFlagAndAnnouncesEachUnlockBeforeTheBrag) {
  Info().SetMode(GM_MUSHROOM_CUP);
  Info().SetTrophy(TROPHY_MUSHROOM_CUP);
  // Index 0 belongs to the Mushroom cup. The scene itself is expected to clear the flag, so that
  // the trophy is not announced a second time.
  Info().mDisplayTrophy[0] = true;
  Info().mUnlockedTriggers = UNLOCK_RUVVA_STADIUM | UNLOCK_FLOWER_CUP;
  // Pushed by hand rather than through OpenTrophy, which plays the opening to its end; this test
  // has to press A while the opening is still running.
  auto* scene = Push<CupTrophyScene>(SCENE_CUP_TROPHY);
  ASSERT_NE(scene, nullptr);
#if TZ_RELEASE
  scene->CreateTrophyScene(TROPHY_MUSHROOM_CUP, ButtonComponent::BS_A_ONLY, true);
#else
  // The first and last trophy are not set here, as a new trophy cannot be browsed and the range is
  // not needed.
  scene->mTrophy = TROPHY_MUSHROOM_CUP;
  scene->mIsNew = true;
  scene->mCreated = true;
  scene->mButtonState = ButtonComponent::BS_A_ONLY;
#endif
  // Input waits for the opening slide.
  Frames(3);
  Press("a");
  EXPECT_EQ(Scenes().GetTopScene(), SCENE_CUP_TROPHY);
  ASSERT_TRUE(Settle(scene));
  EXPECT_FALSE(IsVisible(Component(scene, "ARROWS")));
  EXPECT_FALSE(Info().mDisplayTrophy[0]);
  EXPECT_FALSE(Black(OnLayer<TLImageInstance, TLAT_IMAGE>(scene, CUP_TROPHY_IMAGE_NAME)));
  // Left, right and B do nothing to a new trophy.
  Press("left");
  Press("right");
  Press("b");
  EXPECT_EQ(scene->mTrophy, TROPHY_MUSHROOM_CUP);
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_CUP_TROPHY});
  // The order in which the two bits set above are expected to come up: the stadium first, then the
  // cup.
  const ePopupMenu expected[] = {POPUP_UNLOCKED_RUVVA_STADIUM, POPUP_UNLOCKED_FLOWER_CUP};
  Press("a");
  for (ePopupMenu kind : expected) {
    Frames(5);
    // Checked before the cast below, which is valid only when a pop-up menu is really on top. The
    // trophy scene stays beneath the pop-up the whole time.
    ASSERT_EQ(Stack(), (std::vector<SceneList>{SCENE_CUP_TROPHY, SCENE_POPUP_MENU})) << kind;
    auto* popup = static_cast<FEPopupMenu*>(Scenes().GetTopHandler());
    EXPECT_EQ(popup->mType, kind);
    ASSERT_TRUE(Settle(popup));
    // Gives the pop-up time to accept input after it has settled. The few frames after the press
    // let it close and the next one open.
    Frames(30);
    Press("a");
    Frames(5);
  }
  // Each pop-up uses up its bit. With none left, the last A leads on to the bragging rights, which
  // replace the trophy scene on the stack.
  EXPECT_EQ(Info().mUnlockedTriggers, 0u);
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_CUP_BRAG});
}

// The short way: with no bits set, the first A goes to the bragging rights with no pop-up in
// between.
TEST_F(TrophyTest, ANewTrophyWithoutUnlocksGoesStraightToTheBrag) {
  Info().SetMode(GM_MUSHROOM_CUP);
  Info().mUnlockedTriggers = 0;
  CupTrophyScene* scene = OpenTrophy(TROPHY_MUSHROOM_CUP, true, ButtonComponent::BS_A_ONLY);
  ASSERT_NE(scene, nullptr);
  heard::Clear();
  Press("a");
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_CUP_BRAG});
  EXPECT_TRUE(Heard("sfx_accept"));
}

// ---- the trophy room ------------------------------------------------------------------------

TEST_F(TrophyTest, TheTrophyRoomWrapsItsThreeEntriesAndOpensEachTrophySceneSetUp) {
  struct Case {
    int downs;
    SceneList opens;
    eTrophyType trophy;
    eTrophyType first, last;
  };
  const Case cases[] = {
      {0, SCENE_CUP_TROPHY, TROPHY_MUSHROOM_CUP, TROPHY_MUSHROOM_CUP, TROPHY_GORATH_CUP},
      {1, SCENE_CUP_TROPHY, TROPHY_SUPER_MUSHROOM_CUP, TROPHY_SUPER_MUSHROOM_CUP, TROPHY_SUPER_GORATH_CUP},
      {2, SCENE_MILESTONE_TROPHY, TROPHY_VETERAN_CUP, TROPHY_VETERAN_CUP, TROPHY_VETERAN_CUP},
      // Down past the last entry wraps to the first.
      {3, SCENE_CUP_TROPHY, TROPHY_MUSHROOM_CUP, TROPHY_MUSHROOM_CUP, TROPHY_GORATH_CUP},
  };
  for (const Case& c : cases) {
    // Clears what the case before has opened. The frames that follow let the scene manager carry
    // out the pop before the room is pushed.
    Scenes().PopEntireStack();
    Frames(3);
    auto* room = Push<SpoilsScene>(SCENE_TROPHY_ROOM);
    ASSERT_TRUE(Settle(room));
    for (int i = 0; i < c.downs; ++i) Press("down");
    // Three downs on three entries give 3 % 3 = 0, the first entry again.
    EXPECT_EQ(room->mMenuItems.mCurrentIndex, c.downs % SPOILS_MENU_ITEMS);
    Press("a");
    // A fatal check, because the type of the cast below is chosen from c.opens and not from the
    // scene that is really there.
    ASSERT_EQ(Stack(), std::vector<SceneList>{c.opens}) << c.downs;
    if (c.opens == SCENE_CUP_TROPHY) {
      auto* trophy = static_cast<CupTrophyScene*>(Scenes().GetTopHandler());
      EXPECT_EQ(trophy->mTrophy, c.trophy);
      EXPECT_FALSE(trophy->mIsNew);
      EXPECT_TRUE(trophy->mCreated);
      EXPECT_EQ(trophy->mFirstTrophy, c.first);
      EXPECT_EQ(trophy->mLastTrophy, c.last);
      EXPECT_EQ(trophy->mButtonState, ButtonComponent::BS_B_ONLY);
    } else {
      auto* milestone = static_cast<MilestoneTrophyScene*>(Scenes().GetTopHandler());
      EXPECT_EQ(milestone->mTrophy, c.trophy);
      EXPECT_FALSE(milestone->mIsNew);
      EXPECT_EQ(milestone->mButtonState, ButtonComponent::BS_B_ONLY);
    }
  }
  Scenes().PopEntireStack();
  Frames(3);
  // B is tried on a fresh room: it must reach the main menu and also take the room off the stack,
  // not just cover it.
  ASSERT_TRUE(Settle(Push<SpoilsScene>(SCENE_TROPHY_ROOM)));
  Press("b");
  EXPECT_EQ(Scenes().GetTopScene(), SCENE_MAIN_MENU);
  EXPECT_EQ(Scenes().GetScene(SCENE_TROPHY_ROOM), nullptr);
}

// ---- the milestone trophy ----------------------------------------------------------------------

class MilestoneTest : public TrophyTest {
protected:
  MilestoneTrophyScene* Open(eTrophyType trophy, ButtonComponent::ButtonState buttons, bool isNew) {
    auto* scene = Push<MilestoneTrophyScene>(SCENE_MILESTONE_TROPHY);
    if (scene == nullptr) return nullptr;
    scene->CreateTrophyScene(trophy, buttons, isNew);
    EXPECT_TRUE(Settle(scene));
    return scene;
  }
  static std::u16string Shown(BaseSceneHandler* scene, const char* name) {
    return Wide(Text(scene, name)->m_wcUserString);
  }
  // For format strings that take two numbers. It also serves the top level's line, where the
  // second number is passed as 0.
  static std::u16string Formatted(u32 id, s32 a, s32 b) {
    return Wide(Format(OverlayLocString(id), OverlayNumber(a), OverlayNumber(b)));
  }
};

// Each case sits on the edge of a level. With TZ_RELEASE the levels start at 25, 50 and 100, so 24
// games is still none and shows 25 as the next goal, while 25 is bronze and shows 50. Without it
// the first two steps are 33 and 66.
TEST_F(MilestoneTest, TheLevelChoosesThePictureTheTintAndTheProgressLine) {
  struct Case {
    u16 games;
    const char* picture;
    // Below the first level the picture is the same file as for the highest one. Only the black
    // tint tells 24 games from 100.
    bool black;
    u32 progress;
    s32 next;
  };
#if TZ_RELEASE
  const Case cases[] = {
      {24, "fe/trophies/cups_veteran", true, 0x138E19E5u, 25},
      {25, "fe/trophies/cups_veteran_bronze", false, 0x3A916A4Au, 50},
      {50, "fe/trophies/cups_veteran_silver", false, 0x0AD790FBu, 100},
      {100, "fe/trophies/cups_veteran", false, 0x3C479468u, 0},
  };
#else
  const Case cases[] = {
      {32, "fe/trophies/cups_veteran", true, 0x138E19E5u, 33},
      {33, "fe/trophies/cups_veteran_bronze", false, 0x3A916A4Au, 66},
      {66, "fe/trophies/cups_veteran_silver", false, 0x0AD790FBu, 100},
      {100, "fe/trophies/cups_veteran", false, 0x3C479468u, 0},
  };
#endif
  for (const Case& c : cases) {
    Scenes().PopEntireStack();
    Frames(3);
    Info().mUserInfo.mNumGamesPlayed = c.games;
    char name[96];
    // Checks the choice of the file name by itself, apart from the scene, so a failure shows
    // whether the level or the drawing is at fault.
    MilestonePictureName(TROPHY_VETERAN_CUP, Info().GetMilestoneLevel(TROPHY_VETERAN_CUP), name, sizeof name);
    EXPECT_STREQ(name, c.picture) << c.games;
    MilestoneTrophyScene* scene = Open(TROPHY_VETERAN_CUP, ButtonComponent::BS_B_ONLY, false);
    ASSERT_NE(scene, nullptr);
    TLImageInstance* picture = OnLayer<TLImageInstance, TLAT_IMAGE>(scene, MILESTONE_TROPHY_IMAGE_NAME);
    EXPECT_EQ(Black(picture), c.black) << c.games;
    EXPECT_EQ(scene->mAsyncTrophy->mImageInstance, picture);
    EXPECT_EQ(Shown(scene, MILESTONE_STAT_TEXT_NAME), Formatted(c.progress, c.games, c.next)) << c.games;
    EXPECT_EQ(Shown(scene, MILESTONE_TOTAL_TEXT_NAME),
              Wide(Format(OverlayLocString(0x3C479468u), OverlayLocString(0x8A5C9314u))));
#if TZ_RELEASE
    EXPECT_EQ(Shown(scene, MILESTONE_DESCRIPTION_TEXT_NAME),
              Wide(Format(OverlayLocString(0x42FDAE95u), OverlayNumber(25), OverlayNumber(50), OverlayNumber(100))));
#else
    // This build fills the description with one text and two empty strings, where TZ_RELEASE
    // passes the three thresholds.
    EXPECT_EQ(Shown(scene, MILESTONE_DESCRIPTION_TEXT_NAME),
              Wide(Format(OverlayLocString(0x42FDAE95u), OverlayLocString(0x759CD858u), OverlayString(), OverlayString())));
#endif
  }
  // Once the profile holds the trophy the count line and description change.
  Scenes().PopEntireStack();
  Frames(3);
  // The games count is still 100 from the last case, as popping the scenes does not touch the
  // profile. That is the number the count line below expects.
  Info().SetTrophy(TROPHY_VETERAN_CUP);
  MilestoneTrophyScene* scene = Open(TROPHY_VETERAN_CUP, ButtonComponent::BS_B_ONLY, false);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(Shown(scene, MILESTONE_STAT_TEXT_NAME), Wide(Format(OverlayLocString(0x59B161FFu), OverlayNumber(100))));
  EXPECT_EQ(Shown(scene, MILESTONE_DESCRIPTION_TEXT_NAME),
            Wide(Format(OverlayLocString(0xF8710578u), OverlayLocString(0x759CD858u))));
}

// Starts on the last of the five, so right wraps to the first, the veteran, and left wraps back.
// The slide "change" has to play out before the next press is read.
TEST_F(MilestoneTest, TheRoomsViewTakesOnlyBAndTurnsThroughTheFiveWrapping) {
  MilestoneTrophyScene* scene = Open(TROPHY_PARAMEDIC_CUP, ButtonComponent::BS_B_ONLY, false);
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(IsVisible(Component(scene, "ARROWS")));
  heard::Clear();
  Press("right");
  EXPECT_EQ(scene->mTrophy, TROPHY_VETERAN_CUP);
  EXPECT_STREQ(Active(scene)->m_szName, "change");
  EXPECT_EQ(Text(scene, MILESTONE_TROPHY_TEXT_NAME)->m_LocStrId, TrophyTypeToStringName[TROPHY_VETERAN_CUP]);
#if TZ_RELEASE
  EXPECT_TRUE(Heard("sfx_milestone_scroll_right"));
#else
  EXPECT_TRUE(Heard("sfx_option_scroll_right"));
#endif
  PlayOut(scene);
  Press("left");
  EXPECT_EQ(scene->mTrophy, TROPHY_PARAMEDIC_CUP);
  PlayOut(scene);
  Press("a");
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_MILESTONE_TROPHY});
  Press("b");
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_TROPHY_ROOM});
}

// Two display flags are raised as if one match had reached both levels. DetermineNextCupScreen
// must then show one scene after the other, and go on to the standings once neither is left.
TEST_F(MilestoneTest, TwoLevelsReachedInOneMatchAreAnnouncedInTurnEachTakingOnlyA) {
  Info().SetMode(GM_MUSHROOM_CUP);
  eTeamID teams[8] = {TEAM_VANTOR, TEAM_BELMO, TEAM_GRUMBO, TEAM_POKKO, TEAM_QUERRA, TEAM_SKELVIN, TEAM_FENNET, TEAM_HULGAR};
  eSidekickID sidekicks[8] = {};
  // A running cup is needed, since the way on from the last trophy leads to its standings. The
  // mode, the user's team, the schedule and the round number are set in that order.
  Info().SetUserSelectedCupTeam(TEAM_VANTOR);
  Info().SetupRoundRobinSchedule(teams, sidekicks);
  Info().IncreaseRoundNumber();
  Info().mDisplayTrophy[1] = true;   // veteran
  Info().mDisplayTrophy[5] = true;   // paramedic
  Info().DetermineNextCupScreen();
  ASSERT_EQ(Stack(), std::vector<SceneList>{SCENE_MILESTONE_TROPHY});
  auto* first = static_cast<MilestoneTrophyScene*>(Scenes().GetTopHandler());
  EXPECT_EQ(first->mTrophy, TROPHY_VETERAN_CUP);
  EXPECT_EQ(first->mButtonState, ButtonComponent::BS_A_ONLY);
  ASSERT_TRUE(Settle(first));
  EXPECT_FALSE(IsVisible(Component(first, "ARROWS")));
  // Neither browsing nor backing out may work here, as either would let the player skip an
  // announcement.
  Press("right");
  Press("b");
  EXPECT_EQ(first->mTrophy, TROPHY_VETERAN_CUP);
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_MILESTONE_TROPHY});
  Press("a");
  ASSERT_EQ(Stack(), std::vector<SceneList>{SCENE_MILESTONE_TROPHY});
  // The stack looks the same as before, but the scene on it is a new one. The handler is fetched
  // again and the first pointer is not used any more.
  auto* second = static_cast<MilestoneTrophyScene*>(Scenes().GetTopHandler());
  EXPECT_EQ(second->mTrophy, TROPHY_PARAMEDIC_CUP);
  ASSERT_TRUE(Settle(second));
  Press("a");
  EXPECT_EQ(Scenes().GetTopScene(), SCENE_CUP_STANDINGS_ANIM);
}

// ---- the cup's bragging rights ------------------------------------------------------------------

class BragTest : public TrophyTest {
protected:
  // Puts a round-robin cup of eight teams into its first steps with TEAM_BELMO as the user's team.
  // Tests that change the table must look for that team, and must do so after this call, which
  // builds the schedule.
  void StartCup(eGameModes mode) {
    Info().SetMode(mode);
    eTeamID teams[8] = {TEAM_VANTOR, TEAM_BELMO, TEAM_GRUMBO, TEAM_POKKO, TEAM_QUERRA, TEAM_SKELVIN, TEAM_FENNET, TEAM_HULGAR};
    eSidekickID sidekicks[8] = {};
    Info().SetUserSelectedCupTeam(TEAM_BELMO);
    Info().SetupRoundRobinSchedule(teams, sidekicks);
    Info().IncreaseRoundNumber();
  }
};

// Gives the career and this cup different numbers, so a row that reads from the wrong source shows
// a wrong value. The figures are set before the push because the scene reads them as it is built.
TEST_F(BragTest, TheRowsShowTheCareerCountsTheRatioAllLossesAndThePlace) {
  StartCup(GM_MUSHROOM_CUP);
  UserInfo& user = Info().mUserInfo;
  user.mNumGamesPlayed = 11;
  user.mNumGoalsScored = 22;
  user.mNumSTSAttempts = 33;
  user.mNumPerfectPasses = 44;
  user.mNumHits = 55;
  for (int k = 0; k < Info().GetNumPlayingTeams(); ++k) {
    // The position of the user's team in the table is not assumed; the loop goes through the
    // entries and changes just the one for TEAM_BELMO.
    TeamStats* entry = Info().pGetTeamStatsByIndex(static_cast<unsigned short>(k));
    if (entry->mTeamIndex != TEAM_BELMO) continue;
    entry->mNumWins = 4;
    // Ordinary and overtime losses are kept apart in the table but shown as one figure: 2 + 1 = 3,
    // beside 4 wins.
    entry->mNumLosses = 2;
    entry->mNumOTLosses = 1;
    entry->mPlayerTotalStats.mNumGamesPlayed = 7;
    entry->mPlayerTotalStats.mNumHitsMade = 9;
  }
  auto* scene = Push<BraggingRightsScene>(SCENE_CUP_BRAG);
  ASSERT_TRUE(Settle(scene));
  const u16 values[BRAG_ROWS] = {11, 22, 33, 44, 55};
  for (int row = 0; row < BRAG_ROWS; ++row) {
    const CupBragRow& names = CUP_BRAG_TEXT[row];
    EXPECT_EQ(Text(scene, names.label)->m_LocStrId, tzStringLowerHash(names.labelString)) << row;
    const std::u16string career =
        Wide(Format(OverlayLocString(tzStringLowerHash(names.detailString)), OverlayNumber(values[row])));
#if TZ_RELEASE
    // Where the career figure goes depends on the build: with TZ_RELEASE it has a text of its own,
    // otherwise it is in the detail text.
    EXPECT_EQ(Wide(Text(scene, names.career)->m_wcUserString), career) << row;
#else
    EXPECT_EQ(Wide(Text(scene, names.detail)->m_wcUserString), career) << row;
#endif
  }
#if TZ_RELEASE
  // These texts show this cup's figures, not the career's: 7 is the team's games played and 9 its
  // hits made, in spite of the element names.
  EXPECT_EQ(Wide(Text(scene, "Goals_Detail")->m_wcUserString), u"7");
  EXPECT_EQ(Wide(Text(scene, "Buttons_Detail")->m_wcUserString), u"9");
#endif
  EXPECT_EQ(Wide(Text(scene, "Win_Loss_Record")->m_wcUserString),
            Wide(Format(OverlayLocString(tzStringLowerHash("BRAG_RATIO")), OverlayNumber(4), OverlayNumber(3))));
  EXPECT_EQ(Text(scene, "Placement")->m_LocStrId, RankToRankString[scene->mUserPlace]);
  EXPECT_EQ(Text(scene, "Title")->m_LocStrId, 0xB1829C7Au);
}

#if TZ_RELEASE
// Compares a career count below the top milestone with one far above. 99 games still come with the
// milestone's format string, while 300 goals appear as the bare number. The figures are the games
// in Goals_Detail2 and the goals in Hits_Detail2.
TEST_F(BragTest, CareerTextsArePlainNumbersFromTheGoldLevels) {
  StartCup(GM_MUSHROOM_CUP);
  Info().mUserInfo.mNumGamesPlayed = 99;
  Info().mUserInfo.mNumGoalsScored = 300;
  auto* scene = Push<BraggingRightsScene>(SCENE_CUP_BRAG);
  ASSERT_TRUE(Settle(scene));
  EXPECT_EQ(Wide(Text(scene, "Goals_Detail2")->m_wcUserString),
            Wide(Format(OverlayLocString(tzStringLowerHash("CUP_MILESTONEUPDATE_VETERAN_DETAIL")), OverlayNumber(99))));
  EXPECT_EQ(Wide(Text(scene, "Hits_Detail2")->m_wcUserString), u"300");
}
#endif

#if TZ_RELEASE
// Both conditions have to hold: a Gorath cup, plain or super, and a win. The last two cases each
// break one of them and must end in the main menu.
TEST_F(BragTest, AWonGorathCupLeadsToTheDevelopersMovieInPlaceOfTheMenu) {
  struct Case {
    eGameModes mode;
    eUserGameResult last;
    SceneList next;
  };
  const Case cases[] = {
      {GM_GORATH_CUP, RESULT_CUP_WIN, SCENE_TZG_MOVIE},
      {GM_SUPER_GORATH_CUP, RESULT_CUP_WIN, SCENE_TZG_MOVIE},
      {GM_GORATH_CUP, RESULT_USER_ELIMINATED_SEMI, SCENE_MAIN_MENU},
      {GM_MUSHROOM_CUP, RESULT_CUP_WIN, SCENE_MAIN_MENU},
  };
  for (const Case& c : cases) {
    // The last case's scenes all go, those whose push still waits too: a pop
    // queued in the frame of a push does not reach the pushed scene, which
    // would live on (the credits would take the next case to the menu).
    FESceneManager::s_pInstance->ForceImmediateStackProcessing();
    Scenes().PopEntireStack();
    FESceneManager::s_pInstance->ForceImmediateStackProcessing();
    // The second forced pass has carried out the pop, so the stack must be empty here. Otherwise
    // the next case would begin on top of an old scene.
    ASSERT_EQ(FESceneManager::s_pInstance->GetStackCount(), 0u) << c.mode << " " << c.last;
    Frames(3);
    StartCup(c.mode);
    Info().mUserLastResults[c.mode] = c.last;
    // The last result alone is not enough for this cup, whose place comes from the league table,
    // so the user's team is also given 30 points to lead it.
    if (c.mode == GM_MUSHROOM_CUP) {
      // The user's team on top of the table.
      for (int k = 0; k < Info().GetNumPlayingTeams(); ++k) {
        TeamStats* entry = Info().pGetTeamStatsByIndex(static_cast<unsigned short>(k));
        if (entry->mTeamIndex == TEAM_BELMO) entry->mNumPoints = 30;
      }
    }
    auto* scene = Push<BraggingRightsScene>(SCENE_CUP_BRAG);
    ASSERT_TRUE(Settle(scene));
    Press("a");
    SceneList top = Scenes().GetTopScene();
    // The movie goes on to the credits by itself.
    if (top == SCENE_CREDITS) top = SCENE_TZG_MOVIE;
    EXPECT_EQ(top, c.next) << c.mode << " " << c.last;
  }
}
#endif

// The place comes from the knockout state and the last result together. The ASSERT on mUserPlace
// comes first, so a wrong place is not mistaken for a wrong text.
TEST_F(BragTest, AKnockedOutUserShowsTheKnockedOutPlace) {
  StartCup(GM_GORATH_CUP);
  Info().mDoingKnockout = true;
  Info().mUserLastResults[GM_GORATH_CUP] = RESULT_USER_ELIMINATED_SEMI;
  auto* scene = Push<BraggingRightsScene>(SCENE_CUP_BRAG);
  ASSERT_TRUE(Settle(scene));
  ASSERT_EQ(scene->mUserPlace, CUP_PLACE_KNOCKED_OUT);
  EXPECT_EQ(Text(scene, "Placement")->m_LocStrId, BRAG_KNOCKED_OUT);
}

TEST_F(BragTest, AInTheIntroOnlySkipsThenLeavesForTheSaveAndTheMenu) {
  StartCup(GM_MUSHROOM_CUP);
  // Switched on for this test, so that leaving passes through the save scene. TearDown sets it
  // back.
  gSaveLoadEnabled = true;
  auto* scene = Push<BraggingRightsScene>(SCENE_CUP_BRAG);
  // Waits just until the scene is loaded, for at most 100 frames. Settle would let the intro play
  // to its end, and there would be nothing left to skip.
  for (int i = 0; i < 100 && (scene->m_pFEScene == nullptr || !scene->m_pFEScene->m_bValid); ++i) Frame();
  Frames(2);
  Press("a");
  const TLSlide* slide = Active(scene);
  // The first A has moved the time to the end of the slide, and the scene is still the only one on
  // the stack. It takes a second A to leave.
  EXPECT_GE(scene->m_pFEPresentation->m_fCurrentTime, slide->m_fStartTime + slide->m_fDuration);
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_CUP_BRAG});
#if TZ_RELEASE
  // Values unlike the expected ones, so the check below proves that leaving really resets the
  // menu.
  SHMainMenu::mLastMenuItem = 3;
  SHMainMenu::mSnapMenuIntoPosition = true;
#endif
  Press("a");
  // The save scene may already ask its own question over itself.
  ASSERT_FALSE(Stack().empty());
  ASSERT_EQ(Stack()[0], SCENE_SAVE);
  // The save scene is told where to go when it has finished, which keeps the main menu the final
  // goal even with saving in between.
  EXPECT_EQ(static_cast<SaveLoadScene*>(Scenes().GetScene(SCENE_SAVE))->mNextScene, SCENE_MAIN_MENU);
#if TZ_RELEASE
  EXPECT_EQ(SHMainMenu::mLastMenuItem, 0);
  EXPECT_FALSE(SHMainMenu::mSnapMenuIntoPosition);
#endif
}

// The target depends on how the cup is played: the modes with a knockout go back to the final's
// animated standings, the league modes to the plain standings. For GM_TOURNAMENT the mode alone
// does not decide, so m_tournMode is set as well.
TEST_F(BragTest, BGoesBackToTheModesStandings) {
  struct Case {
    eGameModes mode;
    eTournamentMode tournament;
    SceneList back;
  };
  const Case cases[] = {
      {GM_GORATH_CUP, TM_INVALID, SCENE_CUP_STANDINGS_FINAL_ANIM},
      {GM_SUPER_GORATH_CUP, TM_INVALID, SCENE_SUPER_CUP_STANDINGS_FINAL_ANIM},
      {GM_TOURNAMENT, TM_KNOCKOUT, SCENE_TOURNAMENT_STANDINGS_FINAL_ANIM},
      {GM_MUSHROOM_CUP, TM_INVALID, SCENE_CUP_STANDINGS},
      {GM_SUPER_STAR_CUP, TM_INVALID, SCENE_SUPER_CUP_STANDINGS},
      {GM_TOURNAMENT, TM_LEAGUE, SCENE_TOURNAMENT_STANDINGS},
  };
  for (const Case& c : cases) {
    Scenes().PopEntireStack();
    Frames(3);
    SetMode(c.mode);
    // Must be in place before the push and the press, as it separates the two tournament cases.
    // The cups leave it at TM_INVALID.
    Info().mCustomTournamentInfo.m_tournMode = c.tournament;
    auto* scene = Push<BraggingRightsScene>(SCENE_CUP_BRAG);
    ASSERT_TRUE(Settle(scene));
    Press("b");
    EXPECT_EQ(Stack(), std::vector<SceneList>{c.back}) << c.mode;
  }
}

// ---- the awards ---------------------------------------------------------------------------------

TEST(BragAwards, TheBestMainValueWinsTiesGoToTheTieBreakThenTheEarlierCandidate) {
  struct Case {
    BragAwardValues values[3];
    int count;
    int winner;
    s32 best;
  };
  // Each pair is the main value and the tie-break. In the first case 5 beats 4 although its
  // tie-break is 0 against 99. In the second all have 5, and 40 decides. In the third the first
  // two are equal throughout, so index 0 stays ahead. With no candidates the winner is -1 and the
  // best value 0.
  const Case cases[] = {
      {{{3, 10}, {5, 0}, {4, 99}}, 3, 1, 5},
      {{{5, 10}, {5, 40}, {5, 20}}, 3, 1, 5},
      {{{5, 40}, {5, 40}, {2, 0}}, 3, 0, 5},
      {{{0, 0}, {0, 0}, {0, 0}}, 2, 0, 0},
      {{{0, 0}}, 0, -1, 0},
  };
  for (const Case& c : cases) {
    // A start value that no case expects, so the check fails if the function leaves best
    // unwritten, even with a count of zero.
    s32 best = -7;
    EXPECT_EQ(BragSelectWinner(c.values, c.count, &best), c.winner);
    EXPECT_EQ(best, c.best);
  }
  // Shots break ties by the shooting percentage; no shots is 0 %.
  PlayerStats a, b;
  a.mNumShotsOnGoal = 4;
  a.mNumGoalsFor = 1;
  b.mNumShotsOnGoal = 4;
  b.mNumGoalsFor = 3;
  // One goal from four shots is 25 percent, three from four is 75.
  EXPECT_EQ(BragAwardOf(0, a, true, 0).tieBreak, 25);
  EXPECT_EQ(BragAwardOf(0, b, true, 0).tieBreak, 75);
  PlayerStats none;
  none.mNumGoalsFor = 2;
  // Two goals but no shots: the percentage has to come out as 0 and not divide by zero.
  EXPECT_EQ(BragAwardOf(0, none, false, 0).tieBreak, 0);
  PlayerStats s;
  s.mNumHitsMade = 6;
  s.mNumFouls = 2;
  s.mNumPassesIntercepted = 3;
  s.mNumSteals = 4;
  s.mNumPowerupsUsed = 5;
  s.mNumPowerupsHit = 1;
  s.mNumPerfectPasses = 8;
  s.mNumPassesReceived = 9;
  s.mNumButtonPresses = 300;
  // Every figure above has a different value, which shows where each result comes from. Award 1
  // takes hits 6, then fouls 2. Award 2 adds 3 interceptions and 4 steals to 7, with the steals
  // breaking ties. Award 3 takes power-ups used, then hit.
  EXPECT_EQ(BragAwardOf(1, s, true, 0).main, 6);
  EXPECT_EQ(BragAwardOf(1, s, true, 0).tieBreak, 2);
  EXPECT_EQ(BragAwardOf(2, s, true, 0).main, 7);
  EXPECT_EQ(BragAwardOf(2, s, true, 0).tieBreak, 4);
  EXPECT_EQ(BragAwardOf(3, s, true, 0).main, 5);
  EXPECT_EQ(BragAwardOf(3, s, true, 0).tieBreak, 1);
  EXPECT_EQ(BragAwardOf(4, s, true, 0).main, 8);
  EXPECT_EQ(BragAwardOf(4, s, true, 0).tieBreak, 9);
  // Award 4 depends on the third argument. With true it takes perfect passes and passes received;
  // with false it takes button presses, and the last argument becomes the tie-break.
  EXPECT_EQ(BragAwardOf(4, s, false, 42).main, 300);
  EXPECT_EQ(BragAwardOf(4, s, false, 42).tieBreak, 42);
}

class AwardsTest : public TrophyTest {
protected:
  // The overlay reads the stats when it opens, so a test sets sides and figures before calling
  // this.
  BraggingRightsOverlay* OpenInGame() {
    auto* overlay = static_cast<BraggingRightsOverlay*>(Scenes().Push(OVERLAY_BRAG, SCREEN_NOTHING, false));
    EXPECT_TRUE(Settle(overlay));
    return overlay;
  }
  // Searches the slide named "Slide1" instead of the active one, so the result does not depend on
  // which slide is playing.
  static TLTextInstance* Slide1Text(BaseSceneHandler* scene, const char* name) {
    return FEFinder<TLTextInstance, TLAT_TEXT>::Find(scene->m_pFEPresentation, "Slide1", "Layer", name);
  }
};

// Pads 0 and 2 are on sides 0 and 1, while -1 takes pads 1 and 3 out. Both players have four
// shots, so award 0 goes to the tie-break: 2 of 4 is 50 percent for pad 2 against 0 for pad 0.
TEST_F(AwardsTest, InGameThePadsOnASideCompeteAndEachWinnerShowsInItsPadsColour) {
  SetMode(GM_FRIENDLY);
  Info().SetPlayingSide(0, 0);
  Info().SetPlayingSide(1, -1);
  Info().SetPlayingSide(2, 1);
  Info().SetPlayingSide(3, -1);
  StatsTracker& stats = *StatsTracker::s_pInstance;
  stats.mCumulativeUserStats[0].mNumShotsOnGoal = 4;
  stats.mCumulativeUserStats[2].mNumShotsOnGoal = 4;
  stats.mCumulativeUserStats[2].mNumGoalsFor = 2;
  stats.mCumulativeUserStats[0].mNumHitsMade = 3;
  // Pad 1 plays no side: its figures count for nothing.
  stats.mCumulativeUserStats[1].mNumShotsOnGoal = 50;
  BraggingRightsOverlay* overlay = OpenInGame();
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->mIsTournamentScene);
  EXPECT_EQ(overlay->mAwardWinners[0], 2);
  EXPECT_EQ(overlay->mHighestStats[0], 4);
  EXPECT_EQ(overlay->mAwardWinners[1], 0);
  EXPECT_EQ(overlay->mHighestStats[1], 3);
  TLTextInstance* shots = Slide1Text(overlay, "PLAYER");
  EXPECT_EQ(shots->m_LocStrId, CONTROLLER_TEXT[2]);
  EXPECT_EQ(shots->m_overloadedAttributes.colour.c[0], PAD_COLOURS[2][0]);
  EXPECT_EQ(shots->m_overloadedAttributes.colour.c[1], PAD_COLOURS[2][1]);
  EXPECT_EQ(shots->m_overloadedAttributes.colour.c[2], PAD_COLOURS[2][2]);
  EXPECT_EQ(Slide1Text(overlay, "PLAYER2")->m_LocStrId, CONTROLLER_TEXT[0]);
  // In a single match there is no table and so no place to show; the placement texts must be
  // hidden.
  EXPECT_FALSE(IsVisible(Slide1Text(overlay, "Placement")));
  EXPECT_FALSE(IsVisible(Slide1Text(overlay, "Placement_Title")));
  // Award 0 is lit and its line runs in the ticker; up wraps to award 4.
  EXPECT_EQ(overlay->mMenuItems.mCurrentIndex, 0);
  EXPECT_EQ(Wide(overlay->mBuffer),
            Wide(Format(OverlayLocString(DETAIL_NAMES[0]), OverlayLocString(CONTROLLER_TEXT[2]), OverlayNumber(4))));
  ASSERT_NE(overlay->mTicker, nullptr);
  Press("up");
  EXPECT_EQ(overlay->mMenuItems.mCurrentIndex, 4);
  // The line for award 4 begins with the winner's controller text, so its first two characters are
  // compared with that text.
  EXPECT_EQ(Wide(overlay->mBuffer).substr(0, 2), Wide(OverlayLocString(CONTROLLER_TEXT[overlay->mAwardWinners[4]])));
  Press("down");
  EXPECT_EQ(overlay->mMenuItems.mCurrentIndex, 0);
  // A asks for the front end.
  SetState(GAMESTATE_PAUSED);
  Press("a");
  EXPECT_EQ(StateRequested(), GAMESTATE_FRONT_END);
}

// Pad 0 has nine shots but no side. With no candidates the awards take the empty result of
// BragSelectWinner, -1 and 0, and the name must be an empty string rather than a lookup with index
// -1.
TEST_F(AwardsTest, WithNoPadOnASideEveryAwardNamesNobodyWithZero) {
  SetMode(GM_FRIENDLY);
  for (unsigned short pad = 0; pad < 4; ++pad) Info().SetPlayingSide(pad, -1);
  StatsTracker::s_pInstance->mCumulativeUserStats[0].mNumShotsOnGoal = 9;
  BraggingRightsOverlay* overlay = OpenInGame();
  ASSERT_NE(overlay, nullptr);
  for (int award = 0; award < BRAG_AWARDS; ++award) {
    EXPECT_EQ(overlay->mAwardWinners[award], -1) << award;
    EXPECT_EQ(overlay->mHighestStats[award], 0) << award;
    EXPECT_EQ(Wide(Slide1Text(overlay, TEXT_NAMES[award])->m_wcUserString), u"") << award;
  }
}

// In a tournament the candidates are teams and not pads. Three teams get hits, but just the two
// marked as human may win, so 5 beats 2 and the 50 is ignored.
TEST_F(AwardsTest, TheTournamentsHumanTeamsCompeteAndACaptainWinsEachAward) {
  CustomTournament& tournament = Info().mCustomTournamentInfo;
  tournament.m_tournMode = TM_LEAGUE;
  tournament.m_numTeams = 4;
  tournament.m_numGamesPerTeam = 1;
  // The tournament's settings must be complete before the cup is built from them, and the cup must
  // exist before the mode is set, as the checks below rely on mCurrentCup.
  tournament.ConstructCup();
  Info().SetMode(GM_TOURNAMENT);
  ASSERT_NE(Info().mCurrentCup, nullptr);
  ASSERT_EQ(Info().GetNumPlayingTeams(), 4);
  const eTeamID lineup[4] = {TEAM_GRUMBO, TEAM_POKKO, TEAM_QUERRA, TEAM_SKELVIN};
  // Overwrites the teams in the table with a fixed lineup, so the index of a team, and with it the
  // expected winner, is known.
  for (int k = 0; k < 4; ++k) Info().pGetTeamStatsByIndex(static_cast<unsigned short>(k))->mTeamIndex = lineup[k];
  const eTeamID a = lineup[0];
  const eTeamID b = lineup[1];
  // One bit for each team, at the position of its team id. An index into the table would mark the
  // wrong teams.
  Info().mCurrentCup->mHumanTeams = static_cast<u16>((1u << a) | (1u << b));
  Info().pGetTeamStatsByIndex(0)->mPlayerTotalStats.mNumHitsMade = 2;
  Info().pGetTeamStatsByIndex(1)->mPlayerTotalStats.mNumHitsMade = 5;
  // A computer team's figures count for nothing.
  Info().pGetTeamStatsByIndex(2)->mPlayerTotalStats.mNumHitsMade = 50;
  auto* overlay = static_cast<BraggingRightsOverlay*>(Scenes().Push(SCENE_TOURNEY_BRAG, SCREEN_NOTHING, false));
  ASSERT_TRUE(Settle(overlay));
  EXPECT_TRUE(overlay->mIsTournamentScene);
  // The winner is an index into the candidates: 1 is the second human team, TEAM_POKKO, whose
  // captain is named in the text below.
  EXPECT_EQ(overlay->mAwardWinners[1], 1);
  EXPECT_EQ(overlay->mHighestStats[1], 5);
  EXPECT_EQ(Slide1Text(overlay, "PLAYER2")->m_LocStrId, CCToStringName[ConvertToCharacterClass(b)]);
  TLComponentInstance* last = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(overlay->m_pFEPresentation, "Slide1",
                                                                                  "Layer", "MENU ITEM5");
  TLTextInstance* just = FEFinder<TLTextInstance, TLAT_TEXT>::Find(last->GetActiveSlide(), "R JUST");
  ASSERT_NE(just, nullptr);
  EXPECT_EQ(just->m_LocStrId, 0xB6940BE2u);
  // A leaves for the main menu (saving off).
#if TZ_RELEASE
  SHMainMenu::mLastMenuItem = 2;
  // Again the opposite of what is expected. The awards leave the menu with the snap switched on,
  // whereas the cup's bragging rights switch it off.
  SHMainMenu::mSnapMenuIntoPosition = false;
#endif
  Press("a");
  EXPECT_EQ(Scenes().GetTopScene(), SCENE_MAIN_MENU);
  EXPECT_EQ(Scenes().GetScene(SCENE_TOURNEY_BRAG), nullptr);
#if TZ_RELEASE
  EXPECT_EQ(SHMainMenu::mLastMenuItem, 0);
  EXPECT_TRUE(SHMainMenu::mSnapMenuIntoPosition);
#endif
}

// ---- pictures ----------------------------------------------------------------------------------

class TrophyPictureTest : public MilestoneTest {
protected:
  void ExpectReference(const char* name) {
    // The picture is in once the loader is idle again.
    Frames(30);
    const tests::image::Image shot = Shot();
#if TZ_RELEASE
    // The builds draw different screens, so each has its own reference: cup_trophy_release.png
    // with TZ_RELEASE, cup_trophy.png without.
    const std::string file = std::string(name) + "_release";
#else
    const std::string file = name;
#endif
    const tests::image::CompareResult result = tests::image::CompareToReference(
        shot, std::string(MD_TEST_SOURCE_DIR) + "/reference/" + file + ".png", std::string(MD_TEST_BINARY_DIR) + "/" + file);
    EXPECT_TRUE(result.passed) << result.message;
  }
};

TEST_F(TrophyPictureTest, ANewMushroomTrophyMatchesTheReference) {
  Info().SetMode(GM_MUSHROOM_CUP);
  Info().SetTrophy(TROPHY_MUSHROOM_CUP);
  // Everything the picture shows is fixed here, the date included, so that the frame is the same
  // on every run. The record History makes is overwritten with 12/18/2026 and first place.
  History(1);
  Spoil& spoil = Info().mUserInfo.mSpoils[TROPHY_MUSHROOM_CUP];
  spoil.mCupHistory[0].mDate.mday = 18;
  spoil.mCupHistory[0].mDate.mon = 11;
  spoil.mCupHistory[0].mDate.year = 2026;
  spoil.mCupHistory[0].mPlace = 0;
  spoil.mNumWins = 3;
  spoil.mNumCupWins = 1;
  CupTrophyScene* scene = OpenTrophy(TROPHY_MUSHROOM_CUP, true, ButtonComponent::BS_A_ONLY);
  ASSERT_NE(scene, nullptr);
  ExpectReference("cup_trophy");
}

TEST_F(TrophyPictureTest, TheVeteranBronzeMatchesTheReference) {
#if TZ_RELEASE
  // The lowest count that gives bronze in this build; the other one needs 33.
  Info().mUserInfo.mNumGamesPlayed = 25;
#else
  Info().mUserInfo.mNumGamesPlayed = 33;
#endif
  MilestoneTrophyScene* scene = Open(TROPHY_VETERAN_CUP, ButtonComponent::BS_A_ONLY, true);
  ASSERT_NE(scene, nullptr);
  ExpectReference("milestone");
}

}  // namespace
