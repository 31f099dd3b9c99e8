// The pop-up menu: its catalogue and texts, its layout's arithmetic and the
// pop-up over the match's overlay stack with scripted pads (the highlight,
// the opening animation, the accept, the callback's moment).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/font/localization.h"
#include "engine/global/src/gl/glframe.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/saveload.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/popupmenu.h"
#include "tests/global/fe/popupfixture.h"
#include "tests/support/fetestscenes.h"

using namespace popuptest;
using overlaytest::Loc;
using overlaytest::Wide;

namespace {

#if TZ_RELEASE
// The two builds name the accept and move sounds differently. The tests compare whole lists of
// heard sounds against these constants, so one test body serves both builds.
constexpr const char* kAcceptSound = "sfx_popup_accept";
constexpr const char* kUpSound = "sfx_popup_toggle_up";
constexpr const char* kDownSound = "sfx_popup_toggle_down";
#else
constexpr const char* kAcceptSound = "sfx_accept";
constexpr const char* kUpSound = "sfx_menu_move_up";
constexpr const char* kDownSound = "sfx_menu_move_down";
#endif

// A null string becomes an empty one, so a missing label or message fails a comparison or a find
// instead of crashing the test.
std::u16string Text(const BasicString<unsigned short>* s) { return s != nullptr ? Wide(s->c_str()) : u""; }

// What the callbacks saw: which ran, and what had been heard by then.
struct CallbackLog {
  // Option indices in the order their callbacks ran, so a callback that runs twice shows up as two
  // entries.
  std::vector<int> ran;
  std::vector<std::string> heardBefore;
  // Starts as true so that a test expecting false also fails when no callback has run at all.
  bool stackedWhenRun = true;
};
// The callbacks are plain functions without a context argument, so they reach the running test's
// log through this pointer. It is set between SetUp and TearDown, and Chose dereferences it
// unchecked.
CallbackLog* g_log = nullptr;

void Chose(int i) {
  g_log->ran.push_back(i);
  // Copies the list of sounds at this moment. A test can then tell what was played before the
  // callback from what came after it.
  g_log->heardBefore = heard::WorldPlays();
  // A pop-up left on the stack is destroyed after the overlay manager.
  g_log->stackedWhenRun = OverlayManager::s_pInstance != nullptr && OverlayManager::s_pInstance->IsOnStack(OVERLAY_POPUP);
}
// Each wrapper stands for one option and carries its index, because the callback itself is told
// nothing about the choice.
void ChoseFirst() { Chose(0); }
void ChoseSecond() {
  Chose(1);
  // The callback runs off the stack: it may push.
  if (OverlayManager::s_pInstance != nullptr) OverlayManager::s_pInstance->Push(OVERLAY_TEXT, SCREEN_NOTHING, false);
}
void ChoseThird() { Chose(2); }

class PopupMenuTest : public PopupTest {
protected:
  // Googletest builds a new fixture for each test, so m_Log starts empty every time and needs only
  // to be published here.
  void SetUp() override {
    PopupTest::SetUp();
    g_log = &m_Log;
  }
  void TearDown() override {
    // The base class is torn down first, while g_log still points at m_Log. A callback that runs
    // when a leftover pop-up is destroyed there can still write its entry; with the order reversed
    // it would dereference null.
    PopupTest::TearDown();
    g_log = nullptr;
  }

  // Puts the pop-up on the overlay stack without choosing its kind. Each test checks the result
  // for null and then calls Create itself.
  FEPopupMenu* Push() {
    return static_cast<FEPopupMenu*>(OverlayManager::s_pInstance->Push(OVERLAY_POPUP, SCREEN_NOTHING, false));
  }
  static TLTextInstance* Option(FEPopupMenu* p, int i) {
    // The text instances are numbered from one and the options from zero, so option 0 is
    // "Option1". Four names bound i to 0 to 3, and the loops up to POPUP_MAX_OPTIONS rely on that.
    const char* names[] = {"Option1", "Option2", "Option3", "Option4"};
    return FEFinder<TLTextInstance, TLAT_TEXT>::Find(p->m_pFEPresentation, "Slide1", "Layer", names[i]);
  }
  // The bar is a component called "highlite" in one build and an image called "Highlight" in the
  // other. Both the type tag and the name must match the presentation in use.
  static TLInstance* Highlight(FEPopupMenu* p) {
#if TZ_RELEASE
    return FEFinder<TLInstance, TLAT_COMPONENT>::Find(p->m_pFEPresentation, "Slide1", "Layer", "highlite");
#else
    return FEFinder<TLInstance, TLAT_IMAGE>::Find(p->m_pFEPresentation, "Slide1", "Layer", "Highlight");
#endif
  }
  static bool IsBlack(const tzColour& c) {
    // Opaque black: the fourth component must be 255, so a faded black text does not count as
    // highlighted.
    return c.c[0] == 0 && c.c[1] == 0 && c.c[2] == 0 && c.c[3] == 255;
  }
  // The highlight stands on the option, scaled by its rows, and the option
  // alone is black.
  static void ExpectHighlightOn(FEPopupMenu* p, int i) {
    TLInstance* bar = Highlight(p);
    // An ASSERT in a helper returns from the helper alone. The calling test goes on, but is marked
    // as failed.
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(p->mHighlightedOption, i);
    EXPECT_FLOAT_EQ(bar->GetPosition().y, Option(p, i)->GetPosition().y);
    // The bar grows with the option's text: for a label wrapped to two rows the expected y scale
    // is twice mHighlightSize.y.
    EXPECT_FLOAT_EQ(bar->GetScale().y, p->mHighlightSize.y * Option(p, i)->m_DrawInfo.RowCount);
    for (int k = 0; k < p->mPopup.numOptions; ++k) {
      // The comparison works both ways: the highlighted option must be black, and an option left
      // black after the highlight moved away fails too.
      EXPECT_EQ(IsBlack(Option(p, k)->GetColour()), k == i) << "option " << k;
    }
  }

  CallbackLog m_Log;
};

// ---- the catalogue and the texts -----------------------------------------------------------

TEST_F(PopupMenuTest, EveryKindBuildsItsStringsWithItsOptionCount) {
  // An id that is expected to be in no string table yields the fallback text. Comparing against it
  // finds catalogue rows whose ids have no translation.
  const u16* missing = g_pLocalization->GetString(0x12345678u);   // the fallback text
  for (int kind = 0; kind < NUM_POPUP_MENUS; ++kind) {
    const PopupEntry& row = PopupEntries[kind];
#if TZ_RELEASE
    // Create leaves a refused row uncreated, which would trip the ASSERT below and end the loop
    // before the remaining kinds were checked.
    if (row.refused) continue;
#endif
    FEPopupMenu popup;
    popup.Create(static_cast<ePopupMenu>(kind));
    ASSERT_TRUE(popup.mMenuCreated) << "kind " << kind;
    int ids = 0;
    // A zero id marks an unused option slot, so the expected count is the number of non-zero ids
    // in the row.
    for (u32 id : row.options) ids += id != 0 ? 1 : 0;
    EXPECT_EQ(popup.mPopup.numOptions, ids) << "kind " << kind;
    ASSERT_NE(popup.mPopup.pMessage, nullptr) << "kind " << kind;
    EXPECT_NE(Text(popup.mPopup.pMessage), Wide(missing)) << "kind " << kind << " lacks its message";
    // A "{0}" left in the message would mean that Create did not fill in the placeholder's value.
    EXPECT_EQ(Text(popup.mPopup.pMessage).find(u"{0}"), std::u16string::npos) << "kind " << kind;
    for (int i = 0; i < popup.mPopup.numOptions; ++i) {
      ASSERT_NE(popup.mPopup.pOptionLabels[i], nullptr) << "kind " << kind << " option " << i;
      EXPECT_NE(Text(popup.mPopup.pOptionLabels[i]), Wide(missing)) << "kind " << kind << " option " << i;
      EXPECT_FALSE(Text(popup.mPopup.pOptionLabels[i]).empty()) << "kind " << kind << " option " << i;
    }
  }
}

TEST_F(PopupMenuTest, OptionCountsOfTheCardMessages) {
  const struct {
    ePopupMenu kind;
    int options;
  } cases[] = {{POPUP_NO_SIDES_CHOSEN, 1}, {POPUP_UNLOCKED_ALL_STS, 1},        {POPUP_MEMCARD_WRONGFORMAT, 3},
               {POPUP_NOT_ENOUGH_SPACE_CANMANAGE, 3}, {POPUP_ABOUTTOSAVE, 2},
               // the release program also offers to go on without saving
               {POPUP_MEMCARD_CORRUPTED, TZ_RELEASE ? 3 : 2}};
  for (const auto& c : cases) {
    FEPopupMenu popup;
    popup.Create(c.kind);
    EXPECT_EQ(popup.mPopup.numOptions, c.options) << "kind " << c.kind;
    // The slots past the last option must stay null, so no label is there for an option that does
    // not exist.
    for (int i = c.options; i < POPUP_MAX_OPTIONS; ++i) EXPECT_EQ(popup.mPopup.pOptionLabels[i], nullptr);
  }
}

TEST_F(PopupMenuTest, ASecondCreateIsIgnoredCallbacksIncluded) {
  FEPopupMenu popup;
  popup.Create(POPUP_NO_SIDES_CHOSEN, &ChoseFirst);
  popup.Create(POPUP_ABOUTTOSAVE, &ChoseSecond, &ChoseThird);
  EXPECT_EQ(popup.mType, POPUP_NO_SIDES_CHOSEN);
  EXPECT_EQ(popup.mPopup.numOptions, 1);
  // Called directly, without a stack or a press. Had the second Create replaced the callbacks, the
  // log would hold 1 instead of 0.
  popup.callBacks[0]();
  EXPECT_EQ(m_Log.ran, std::vector<int>{0});
  // One function was passed to the first Create, yet slot 1 must hold something callable, so that
  // code invoking a slot need not test for an empty one.
  EXPECT_TRUE(popup.callBacks[1].GetTag() != FEPopupMenu::Callback::EMPTY) << "the missing ones do nothing";
}

TEST_F(PopupMenuTest, AKindOutsideTheCatalogueIsRefused) {
  // One below the first kind, the first value past the last one, and one far outside, so both
  // bounds are covered.
  for (int kind : {-1, static_cast<int>(NUM_POPUP_MENUS), 1000}) {
    FEPopupMenu popup;
    popup.Create(static_cast<ePopupMenu>(kind));
    EXPECT_FALSE(popup.mMenuCreated) << kind;
    EXPECT_EQ(popup.mPopup.pMessage, nullptr);
    // A refusal differs from an accepted Create here: mMenuCreated stays false, so a later call
    // with a valid kind still takes effect.
    popup.Create(POPUP_ABOUTTOSAVE);
    EXPECT_TRUE(popup.mMenuCreated) << "a refused kind leaves the pop-up to be created";
  }
}

TEST_F(PopupMenuTest, EachKindStandsOnItsOwnRow) {
  // PopupEntries is indexed by the enum's value. A kind inserted or moved without its row would
  // shift the rows after it, and these pairs of message and first option would no longer match.
  const struct {
    ePopupMenu kind;
    u32 message;
    u32 first;
  } rows[] = {
      {POPUP_END_CUP, 0x53FF99B4u, POPUP_NO},          {POPUP_TOURNEY_OVER, 0x00768290u, POPUP_NO},
      {POPUP_NO_MEMCARD, 0x657FEF59u, POPUP_RETRY},    {POPUP_NOTSAMECARD, 0xE9210639u, POPUP_RETRY},
      {POPUP_MEMCARD_ASK_SAVE_OVERWRITE, 0xE151C8EEu, 0xF7B71D79u},
      {POPUP_MEMCARD_ASK_SAVE_NO_FILE, 0x533A9343u, POPUP_YES},
      {POPUP_UNLOCKED_FLOWER_CUP, 0x3A310CB4u, POPUP_OK}, {POPUP_UNLOCKED_ALL_STS, 0x281B81D4u, POPUP_OK},
#if !TZ_RELEASE
      {POPUP_NEXT_MATCH, 0xD0A8D1A1u, POPUP_YES},      {POPUP_CARDTIMEOUT, 0x52631A3Du, POPUP_RETRY},
#endif
  };
  for (const auto& r : rows) {
    EXPECT_EQ(PopupEntries[r.kind].message, r.message) << "kind " << r.kind;
    EXPECT_EQ(PopupEntries[r.kind].options[0], r.first) << "kind " << r.kind;
  }
#if TZ_RELEASE
  // One of the release program's own kinds waits for its strings; the
  // applying-audio notice (no options), the format confirmation (going on
  // without saving, formatting) and the cup overwrite question (no, yes)
  // open; each kind opens with its class's sound.
  for (ePopupMenu kind : {POPUP_NO_FORFEIT}) {
    FEPopupMenu popup;
    popup.Create(kind);
    EXPECT_FALSE(popup.mMenuCreated) << "kind " << kind;
  }
  // The type has a name because the loop below runs over a braced list, whose elements must spell
  // out their type.
  struct Opened {
    ePopupMenu kind;
    int options;
  };
  for (const Opened& o : {Opened{POPUP_APPLYING_AUDIO, 0}, Opened{POPUP_MEMCARD_CONFIRM_FORMAT, 2},
                          Opened{POPUP_REALLY_OVERWRITE, 2}}) {
    FEPopupMenu popup;
    popup.Create(o.kind);
    EXPECT_TRUE(popup.mMenuCreated) << "kind " << o.kind;
    EXPECT_EQ(popup.mPopup.numOptions, o.options) << "kind " << o.kind;
  }
  EXPECT_EQ(PopupEntries[POPUP_MEMCARD_CONFIRM_FORMAT].options[0], POPUP_CONTINUEWITHOUTSAVING);
  EXPECT_EQ(PopupEntries[POPUP_UNLOCKED_SUPER_TEAM].sound, POPUP_SOUND_UNLOCKED);
  EXPECT_EQ(PopupEntries[POPUP_INGAME_QUIT_MATCH].sound, POPUP_SOUND_QUESTION);
  EXPECT_EQ(PopupEntries[POPUP_STAR_CUP_LOCKED].sound, POPUP_SOUND_DENY);
  EXPECT_EQ(PopupEntries[POPUP_REALLY_OVERWRITE].options[0], POPUP_NO);
  EXPECT_EQ(PopupEntries[POPUP_REALLY_OVERWRITE].sound, POPUP_SOUND_QUESTION);
#endif
}

TEST_F(PopupMenuTest, TheBlockCountIsCutToThreeDigits) {
  EXPECT_EQ(Wide(FEPopupMenu::BlockCountText(12).c_str()), u"12");
  EXPECT_EQ(Wide(FEPopupMenu::BlockCountText(5).c_str()), u"5");
  // The leading digits are kept: 1234 gives "123", not "234".
  EXPECT_EQ(Wide(FEPopupMenu::BlockCountText(1234).c_str()), u"123");
  // The card messages carry the save's size.
  FEPopupMenu popup;
  popup.Create(POPUP_NOT_ENOUGH_SPACE);
  const std::u16string blocks = Wide(FEPopupMenu::BlockCountText(SaveLoad::GetSaveBlockSize(0)).c_str());
  // The spaces around the number make this a match of the whole number: a size of 5 is looked for
  // as " 5 ", which "15 " would not satisfy.
  EXPECT_NE(Text(popup.mPopup.pMessage).find(u" " + blocks + u" "), std::u16string::npos);
  EXPECT_EQ(SaveLoad::GetSaveBlockSize(0), 5);
}

TEST_F(PopupMenuTest, RoundNames) {
  // Rounds -4 to -1 take the names of the final rounds, with -2 and -1 both giving the final.
  // Rounds 0 to 7 index the rank table directly. Values just outside on either side, -5 and 8,
  // fall back to entry 0 instead of reading past the table.
  const struct {
    s32 round;
    u32 id;
  } cases[] = {{-4, tzStringLowerHash("QUARTER_FINAL")}, {-3, tzStringLowerHash("SEMI_FINAL")},
               {-2, tzStringLowerHash("FINAL")},          {-1, tzStringLowerHash("FINAL")},
               {0, RankToRankString[0]},                  {3, RankToRankString[3]},
               {7, RankToRankString[7]},                  {8, RankToRankString[0]},
               {9, RankToRankString[0]},                  {-5, RankToRankString[0]}};
  for (const auto& c : cases) EXPECT_EQ(FEPopupMenu::RoundNameId(c.round), c.id) << "round " << c.round;
}

TEST_F(PopupMenuTest, TheNewCupQuestionNamesTheModeTheTeamAndTheRound) {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  info->SetMode(GM_MUSHROOM_CUP);
  info->SetUserSelectedCupTeam(TEAM_FENNET);
  // Round -3 is the semi-final by the mapping RoundNames checks. Mode, team and round are set
  // before Create because the finished texts are read right after it.
  info->mCurrentCup->mRoundNumber = -3;
  FEPopupMenu popup;
  popup.Create(POPUP_START_NEW_CUP);
  // Stops the test before the labels below are used if the kind did not get its three options.
  ASSERT_EQ(popup.mPopup.numOptions, 3);
  const std::u16string mode = Loc(ModeToStringName[GM_MUSHROOM_CUP]);
  EXPECT_NE(Text(popup.mPopup.pMessage).find(mode), std::u16string::npos);
  const std::u16string first = Text(popup.mPopup.pOptionLabels[0]);
  EXPECT_NE(first.find(mode), std::u16string::npos) << "the mode";
  EXPECT_NE(first.find(Loc(GetLOCTeamName(TEAM_FENNET))), std::u16string::npos) << "the team";
  EXPECT_NE(first.find(Loc(tzStringLowerHash("SEMI_FINAL"))), std::u16string::npos) << "the round";
  EXPECT_NE(Text(popup.mPopup.pOptionLabels[1]).find(mode), std::u16string::npos);

  FEPopupMenu tourney;
  // The current mode is still the mushroom cup here, so finding entry 9's name shows that this
  // kind does not take its name from the current mode.
  tourney.Create(POPUP_START_NEW_TOURNAMENT);
  EXPECT_NE(Text(tourney.mPopup.pOptionLabels[0]).find(Loc(ModeToStringName[9])), std::u16string::npos)
      << "always the tournament's name";
}

TEST_F(PopupMenuTest, TheRevertQuestionNamesThePauseOptionsPage) {
  // With no pause options page on the stack the message must not name one. This is the counterpart
  // that gives the second half its meaning.
  FEPopupMenu none;
  none.Create(POPUP_REVERT_OPTION_CHANGES);
  const std::u16string plain = Text(none.mPopup.pMessage);
  EXPECT_EQ(plain.find(Loc(tzStringLowerHash("AUDIO_OPTIONS"))), std::u16string::npos);

  // No frame is drawn between this Push and the Create below, so the page's name has to be
  // available from the stack at once.
  OverlayManager::s_pInstance->Push(IGSCENE_PAUSE_AUDIO, SCREEN_NOTHING, false);
  FEPopupMenu audio;
  audio.Create(POPUP_REVERT_OPTION_CHANGES);
  EXPECT_NE(Text(audio.mPopup.pMessage).find(Loc(tzStringLowerHash("AUDIO_OPTIONS"))), std::u16string::npos);
}

// ---- the layout's arithmetic --------------------------------------------------------------------

TEST(PopupLayoutTest, TwoRowsOfMessageAndTwoOptionsAreCentred) {
  // A 20-high font: a two-row message at y 100, two one-row options.
  const f32 heights[2] = {20.0f, 20.0f};
  f32 ys[2] = {};
  // Positions are the texts' centres, with y pointing up. The message's lower edge is 100 - 20 =
  // 80; less the spacing of 75 and half an option, the first option stands at 80 - 75 - 10 = -5.
  // The second is at -5 - 10 - 12.5 - 10 = -37.5. The total is 40 + 75 + 20 + 12.5 + 20 = 167.5.
  const f32 total = PopupLayout::OptionYs(100.0f, 40.0f, heights, 2, 75.0f, 12.5f, ys);
  EXPECT_FLOAT_EQ(ys[0], -5.0f);
  EXPECT_FLOAT_EQ(ys[1], -37.5f);
  EXPECT_FLOAT_EQ(total, 167.5f);
  // The second argument is the block's upper edge, 120. Its middle lies at 120 - 167.5 / 2 =
  // 36.25, so moving everything by -36.25 centres it on zero.
  EXPECT_FLOAT_EQ(PopupLayout::CentreOffset(total, 100.0f + 40.0f / 2.0f), -36.25f);
  // A two-row option below a one-row one stands further down by half a row.
  const f32 tall[2] = {20.0f, 40.0f};
  PopupLayout::OptionYs(100.0f, 40.0f, tall, 2, 75.0f, 12.5f, ys);
  // Half of the taller option is 20 instead of 10: -5 - 10 - 12.5 - 20 = -47.5.
  EXPECT_FLOAT_EQ(ys[1], -47.5f);
}

// ---- the pop-up on the stack -------------------------------------------------------------------

TEST_F(PopupMenuTest, OneOptionKeepsTheHighlightAndSoundsEachMove) {
  // Each line of the script gives a read number, a pad and the buttons held from then on, with "-"
  // for none. The first press waits until read 30, when the opening animation is over.
  Pads("0 0 -\n30 0 up\n31 0 -\n33 0 down\n34 0 -\n");
  FEPopupMenu* popup = Push();
  ASSERT_NE(popup, nullptr);
  popup->Create(POPUP_NO_SIDES_CHOSEN);
  DrawnThrough(29);
  ASSERT_TRUE(popup->mMenuDisplayed);
  EXPECT_TRUE(Heard("sfx_popup_open_" + std::string(TZ_RELEASE ? "deny" : "normal")));
  EXPECT_TRUE(Option(popup, 0)->IsVisible());
  // The kind has a single option, so the remaining text instances must be hidden.
  for (int i = 1; i < POPUP_MAX_OPTIONS; ++i) EXPECT_FALSE(Option(popup, i)->IsVisible()) << i;
  ExpectHighlightOn(popup, 0);
  EXPECT_TRUE(Highlight(popup)->IsVisible());

  // Forgets the opening sound, so the exact comparison below sees what the move alone played.
  heard::Clear();
  DrawnThrough(31);
  // With one option there is nowhere to move to: the highlight stays on option 0 although the
  // move's sound is played.
  ExpectHighlightOn(popup, 0);
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{kUpSound});
  heard::Clear();
  DrawnThrough(34);
  ExpectHighlightOn(popup, 0);
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{kDownSound});
}

TEST_F(PopupMenuTest, TheLayoutCentresTheBlockAndStoresTheSpacings) {
  FEPopupMenu* popup = Push();
  ASSERT_NE(popup, nullptr);
  popup->Create(POPUP_MEMCARD_WRONGFORMAT);
  ASSERT_TRUE(Loaded(popup));
  EXPECT_FALSE(popup->mMenuDisplayed) << "not before the message has been drawn";
  Pads("0 0 -\n");
  DrawnTo(20);
  ASSERT_TRUE(popup->mMenuDisplayed);
  // The default of -1 is what a missing key would return, so reading 75 proves that the layout
  // wrote the value to the configuration.
  EXPECT_FLOAT_EQ(Config::Global().Get<float>(POPUP_FIRST_SPACING_KEY, -1.0f), 75.0f) << "stored when missing";
  EXPECT_FLOAT_EQ(Config::Global().Get<float>(POPUP_OTHER_SPACING_KEY, -1.0f), 12.5f);

  // The block of message and options is centred on y = 0.
  TLTextInstance* message =
      FEFinder<TLTextInstance, TLAT_TEXT>::Find(popup->m_pFEPresentation, "Slide1", "Layer", "Message");
  // A text's height is its drawn rows times the font's height. The row count comes from the draw
  // information, which is why the layout has to wait until the message has been drawn.
  auto height = [](TLTextInstance* t) {
    const auto* lib = static_cast<const FEText*>(t->m_pLibRefObject);
    return f32(t->m_DrawInfo.RowCount) * f32(lib->m_pFeFontResource->m_pFontReference->GetMetrics().Height);
  };
  // Positions are centres and y points up, so the upper edge is half a height above the message
  // and the lower edge half a height below the last option. A block centred on zero has edges that
  // cancel out.
  const f32 top = message->GetPosition().y + height(message) / 2.0f;
  TLTextInstance* last = Option(popup, 2);
  const f32 bottom = last->GetPosition().y - height(last) / 2.0f;
  // The spacings count into the height but the block's edges are the texts'.
  EXPECT_NEAR(top + bottom, 0.0f, 0.01f) << "top " << top << " bottom " << bottom;
  for (int i = 1; i < 3; ++i) {
    // The distance from the lower edge of one option to the upper edge of the next. It must be the
    // same 12.5 however many rows either label has.
    const f32 gap = (Option(popup, i - 1)->GetPosition().y - height(Option(popup, i - 1)) / 2.0f) -
                    (Option(popup, i)->GetPosition().y + height(Option(popup, i)) / 2.0f);
    EXPECT_NEAR(gap, 12.5f, 0.01f) << i;
  }
  ExpectHighlightOn(popup, 0);
}

TEST_F(PopupMenuTest, AcceptWaitsForTheSlideThenPopsAndRunsTheChoiceAfterTheDismissSound) {
  // A on read 3, while "Slide1" still plays; then down and A once it has.
  Pads("0 0 -\n3 0 a\n4 0 -\n30 0 down\n31 0 -\n33 0 a\n34 0 -\n");
  FEPopupMenu* popup = Push();
  ASSERT_NE(popup, nullptr);
  popup->Create(POPUP_ABOUTTOSAVE, &ChoseFirst, &ChoseSecond);
  DrawnThrough(5);
  EXPECT_TRUE(OverlayManager::s_pInstance->IsOnStack(OVERLAY_POPUP)) << "A during the opening does nothing";
  EXPECT_FALSE(popup->mRunCallBack);
  EXPECT_FALSE(Heard(kAcceptSound));

  DrawnThrough(31);
  ExpectHighlightOn(popup, 1);
  // The move to the second option has played its own sound, which would otherwise stand in front
  // of the accept sound in the list.
  heard::Clear();
  DrawnThrough(33);
  // The accept itself just sets this flag and starts the pop. The callback runs later, when the
  // pop-up is destroyed, so in this frame the log must still be empty.
  EXPECT_TRUE(popup->mRunCallBack);
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{kAcceptSound});
  EXPECT_TRUE(m_Log.ran.empty()) << "not before the pop-up is destroyed";
  // The pop is processed at the next frame's start.
  Drawn();
  EXPECT_EQ(m_Log.ran, std::vector<int>{1});
  EXPECT_FALSE(m_Log.stackedWhenRun) << "the callback runs off the stack";
  // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
  // logged.
  ASSERT_FALSE(m_Log.heardBefore.empty());
  // The last sound heard when the callback began is the dismiss sound, which fixes the order:
  // accept sound, pop, dismiss sound, callback.
  EXPECT_EQ(m_Log.heardBefore.back(), "sfx_popup_dismiss");
  EXPECT_FALSE(OverlayManager::s_pInstance->IsOnStack(OVERLAY_POPUP));
  EXPECT_EQ(g_pFEInput->m_InputLockDepth, 0) << "the lock is released";
  EXPECT_TRUE(OverlayManager::s_pInstance->IsOnStack(OVERLAY_TEXT)) << "what the callback pushed";
}

TEST_F(PopupMenuTest, AcceptDiscardsThreeFrames) {
  Pads("0 0 -\n30 0 a\n31 0 -\n");
  FEPopupMenu* popup = Push();
  ASSERT_NE(popup, nullptr);
  popup->Create(POPUP_NO_SIDES_CHOSEN, &ChoseFirst);
  DrawnThrough(29);
  // Cleared first, so that the count read below comes from this one frame with the press.
  gl_nDiscard = 0;
  // The pad read and the scene update are run by hand instead of through Drawn, so the count is
  // looked at straight after the update that handles the accept.
  fetestscenes::PadFrame(overlaytest::kDt);
  FESceneManager::s_pInstance->Update(overlaytest::kDt);
  // Keeps the fixture's frame count in step with the read just made, as Drawn was not used.
  ++m_Frame;
  EXPECT_EQ(gl_nDiscard, POPUP_DISCARD_FRAMES);
  // The counter is global; clearing it keeps the discard from reaching whatever runs after this
  // test.
  gl_nDiscard = 0;
}

TEST_F(PopupMenuTest, OnlyTheControllingPadIsRead) {
  // The script numbers the pads from zero, so its pad 1 is the one called FE_PAD2_ID below. Both
  // pads press A, at different reads, to tell them apart.
  Pads("0 0 -\n0 1 -\n30 0 a\n31 0 -\n33 1 a\n34 1 -\n");
  FEPopupMenu* popup = Push();
  ASSERT_NE(popup, nullptr);
  popup->mControlInput = FE_PAD2_ID;
  popup->Create(POPUP_NO_SIDES_CHOSEN, &ChoseFirst);
  DrawnThrough(31);
  EXPECT_FALSE(popup->mRunCallBack) << "pad 1 is not the pop-up's";
  // Two frames past the press on read 33, because the callback runs when the pop is processed at
  // the start of the next frame.
  DrawnThrough(35);
  EXPECT_EQ(m_Log.ran, std::vector<int>{0});
}

// The kinds a Create refuses: outside the catalogue, and in the release
// program the rows without strings.
std::vector<int> RefusedKinds() {
  std::vector<int> kinds = {-1, static_cast<int>(NUM_POPUP_MENUS), 1000};
#if TZ_RELEASE
  for (int kind = 0; kind < NUM_POPUP_MENUS; ++kind)
    if (PopupEntries[kind].refused) kinds.push_back(kind);
#endif
  return kinds;
}

TEST_F(PopupMenuTest, ARefusedKindGivesBackItsInputLockOnceAndSaysSo) {
#if TZ_RELEASE
  // Three of the four are the values outside the catalogue, which leaves one refused row.
  ASSERT_EQ(RefusedKinds().size(), 4u) << "the release catalogue's one kind without strings";
#endif
  // Someone else's lock below the pop-up's, which neither the refusal nor
  // the destructor may take.
  fetestscenes::TestPanelScene holder;
  g_pFEInput->PushExclusiveInputLock(&holder, 3);
  for (int kind : RefusedKinds()) {
    SCOPED_TRACE(kind);
    {
      FEPopupMenu popup;
      // The constructor already takes an input lock, before any Create: the holder's and the
      // pop-up's make two.
      EXPECT_EQ(g_pFEInput->m_InputLockDepth, 2);
      testing::internal::CaptureStderr();
      popup.Create(static_cast<ePopupMenu>(kind), &ChoseFirst);
      // This also ends the capture, which has to be closed before the next pass of the loop starts
      // another.
      const std::string report = testing::internal::GetCapturedStderr();
      EXPECT_NE(report.find("refused"), std::string::npos) << report;
      EXPECT_FALSE(popup.mMenuCreated);
      // Checked while the pop-up still exists, so it is the refusal that released the lock and not
      // the destructor.
      EXPECT_EQ(g_pFEInput->m_InputLockDepth, 1) << "the pop-up's lock goes at once";
      EXPECT_TRUE(g_pFEInput->HasInputLock(&holder));
    }
    // The inner block has ended and the destructor has run. A second release would have taken the
    // depth to 0 and the holder's lock with it.
    EXPECT_EQ(g_pFEInput->m_InputLockDepth, 1) << "and only once";
    EXPECT_TRUE(g_pFEInput->HasInputLock(&holder));
  }
  // The holder is a local object, so its lock is taken back before it goes out of scope.
  g_pFEInput->PopExclusiveInputLock(&holder);
  EXPECT_TRUE(m_Log.ran.empty());
}

// On the stack the refused pop-up also pops itself, and the scene below takes
// the next press.
TEST_F(PopupMenuTest, ARefusedPopupOnTheStackClosesAndTheSceneBelowGetsInputAgain) {
  fetestscenes::TestMenuScene* below = PushAndLoad(new fetestscenes::TestMenuScene(), fetestscenes::TEST_MENU_PACKAGE);
  ASSERT_NE(below, nullptr);
  // The press comes at read 12, long after the refused pop-up should be gone, so the scene below
  // is the one to receive it.
  Pads("0 0 -\n12 0 a\n13 0 -\n");
  ASSERT_EQ(g_pFEInput->m_InputLockDepth, 0);
  FEPopupMenu* popup = Push();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(g_pFEInput->m_InputLockDepth, 1);
  testing::internal::CaptureStderr();
  popup->Create(static_cast<ePopupMenu>(RefusedKinds().back()), &ChoseFirst);
  // The text is dropped on purpose: the call ends the capture and keeps the expected report out of
  // the test's output.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_pFEInput->m_InputLockDepth, 0) << "the lock goes at once";
  // Cleared after the refusal and before the first frame, so the list covers the whole life of the
  // pop-up on the stack.
  heard::Clear();
  DrawnThrough(3);
  EXPECT_FALSE(OverlayManager::s_pInstance->IsOnStack(OVERLAY_POPUP)) << "the pop-up is popped once it is in";
  EXPECT_TRUE(Heard("sfx_popup_dismiss")) << "and destroyed";
  EXPECT_EQ(FESceneManager::s_pInstance->GetStackCount(), 1u) << "the scene below stays";
  for (const std::string& sound : heard::WorldPlays())
    EXPECT_EQ(sound.find("sfx_popup_open"), std::string::npos) << "it never opened: " << sound;
  DrawnThrough(14);
  // Being destroyed is not enough to run a callback: ChoseFirst was passed to Create, but no
  // accept was made.
  EXPECT_TRUE(m_Log.ran.empty()) << "no option was chosen";
  EXPECT_EQ(below->m_nPanelsPushed, 1) << "the press reached the scene below";
}

TEST_F(PopupMenuTest, TheAboutToSaveQuestionOverTheTestMenuMatchesTheReference) {
  // A pad with nothing pressed, so the pop-up stays open with its first option highlighted while
  // the frames run.
  Pads("0 0 -\n");
  ASSERT_NE(PushAndLoad(new fetestscenes::TestMenuScene(), fetestscenes::TEST_MENU_PACKAGE), nullptr);
  FEPopupMenu* popup = Push();
  ASSERT_NE(popup, nullptr);
  popup->Create(POPUP_ABOUTTOSAVE);
  // Loaded, laid out and grown well past its 0.3 s.
  for (int i = 0; i < 40; ++i) Drawn();
  ASSERT_TRUE(popup->mMenuDisplayed);
  ExpectPicture("popup");
}

}  // namespace
