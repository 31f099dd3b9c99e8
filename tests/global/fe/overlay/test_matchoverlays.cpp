// The statistics, in-game text, winner and demonstration overlays on their
// built packages with scripted pads: where A and B lead from the statistics
// in each context, the text overlay's slide requests and state masks, the
// final score with both faces, and the winner screen's intro, input delay,
// out slide and hand-over.
#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fefinder.h"
#include "global/src/fe/asyncimage.h"
#include "global/src/fe/overlay/demooverlay.h"
#include "global/src/fe/overlay/ingametextoverlay.h"
#include "global/src/fe/overlay/summaryoverlay.h"
#include "global/src/fe/overlay/winneroverlay.h"
#include "tests/support/overlayfixture.h"

using namespace overlaytest;

namespace {

// ---- the statistics ----------------------------------------------------------------------

class SummaryOverlayTest : public OverlayTest {
protected:
  // The end-of-match statistics as the overlay manager pushes them.
  SummaryOverlay* PushSummary(SceneList scene, SummaryOverlay::ButtonState buttons) {
    // The cast is unchecked, so the scene has to be one of the two summary ids. The button state
    // is written before the overlay is loaded, so that it is there when the scene sets up its
    // prompt.
    auto* summary = static_cast<SummaryOverlay*>(OverlayManager::s_pInstance->Push(scene, SCREEN_NOTHING, false));
    if (summary == nullptr) return nullptr;
    summary->mButtonState = buttons;
    return Loaded(summary) ? summary : nullptr;
  }
  static SceneList Top() { return OverlayManager::s_pInstance->GetTopScene(); }
  // The pages are slides of one component, so the page on show is that component's active slide.
  // Null means that the component was not found.
  static TLSlide* Page(SummaryOverlay* summary) {
    auto* pages = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(summary->m_pFEPresentation, "Slide1", "layer", "summary");
    return pages != nullptr ? pages->GetActiveSlide() : nullptr;
  }
};

// A team's totals with the six counters the table shows.
PlayerStats Totals(u16 shots, u16 goals, u16 hits, u16 steals, u16 superShots, u16 perfectPasses, eTeamID team) {
  // Starts from the team's ordinary totals, so the fields that are not set here keep usable
  // values. Shots come before goals in the arguments but after them in the table: Totals(7, 3,
  // ...) gives the rows "3", "7".
  PlayerStats totals = TeamStats::TeamTotals(team);
  totals.mNumShotsOnGoal = shots;
  totals.mNumGoalsFor = goals;
  totals.mNumHitsMade = hits;
  totals.mNumSteals = steals;
  totals.mNumSTSAttempts = superShots;
  totals.mNumPerfectPasses = perfectPasses;
  return totals;
}

TEST_F(SummaryOverlayTest, TheTableIsACopyTakenWhenItIsMade) {
  StatsTracker* stats = StatsTracker::s_pInstance;
  stats->mCurrentTeamStats[0].mPlayerTotalStats = Totals(7, 3, 5, 2, 1, 4, TEAM_VANTOR);
  stats->mCurrentTeamStats[1].mPlayerTotalStats = Totals(2, 1, 0, 6, 0, 9, TEAM_BELMO);
  SummaryOverlay* summary = PushSummary(OVERLAY_SUMMARY, SummaryOverlay::BS_A_ONLY);
  ASSERT_NE(summary, nullptr);
  // The tracker is changed after the push and before the first frame. A table that read the live
  // numbers would show 99 in place of 3.
  stats->mCurrentTeamStats[0].mPlayerTotalStats.mNumGoalsFor = 99;
  Frame();
  ASSERT_TRUE(summary->mSummaryDisplayed);
  // Rows: goals, shots on goal, hits, steals, super-shot attempts, perfect passes.
  const char* expected[2][SUMMARY_ROWS] = {{"3", "7", "5", "2", "1", "4"}, {"1", "2", "0", "6", "0", "9"}};
  for (int side = 0; side < 2; ++side) {
    for (int row = 0; row < SUMMARY_ROWS; ++row) {
      std::u16string want;
      // The buffers hold 16-bit characters; the expected digits are plain ASCII, so each can be
      // widened by a simple cast.
      for (const char* c = expected[side][row]; *c != 0; ++c) want.push_back(char16_t(*c));
      EXPECT_EQ(Wide(summary->mBuffersColBySide[side][row]), want) << "side " << side << " row " << row;
    }
  }
  TLSlide* page = Page(summary);
  ASSERT_NE(page, nullptr);
  auto* column = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(page, "numeric_column_sm2");
  ASSERT_NE(column, nullptr);
  TLTextInstance* team = FEFinder<TLTextInstance, TLAT_TEXT>::Find(column->GetActiveSlide(), "TEAM");
  ASSERT_NE(team, nullptr);
  // This column is side 1's, so it has to name the second team and not merely any team.
  EXPECT_EQ(team->m_LocStrId, tzStringLowerHash("NAME_BELMO"));
  TLTextInstance* title = FEFinder<TLTextInstance, TLAT_TEXT>::Find(page, "Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->m_LocStrId, 0xC6C81979u);
  auto* buttons = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(summary->m_pFEPresentation, "Slide1", "layer", "buttons");
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->GetActiveSlide()->m_hashID, tzStringLowerHash("a")) << "the A-only prompt";
}

TEST_F(SummaryOverlayTest, AfterAFriendlyAOnAnyPadOpensThePostGameMenu) {
  SummaryOverlay* summary = PushSummary(OVERLAY_SUMMARY, SummaryOverlay::BS_A_ONLY);
  ASSERT_NE(summary, nullptr);
  // A script line is the frame, the pad and the buttons, with "-" for none. The pad is first seen
  // released at frame 0, so the A at frame 3 is a fresh press. Pad 2 is used to show that the
  // first pad has no special right.
  Pads("0 0 -\n0 2 -\n3 2 a\n4 2 -\n");
  RunTo(5);
  EXPECT_EQ(Top(), IGSCENE_PAUSE_POST_GAME) << "in the summary's place";
  EXPECT_FALSE(OverlayManager::s_pInstance->IsOnStack(OVERLAY_SUMMARY));
  EXPECT_EQ(StateRequested(), GAMESTATE_PAUSED);
  EXPECT_EQ(FrontEnd::m_menuType, FrontEnd::MET_END);
  // The menu state is still pending here: the press asks for it and the front end takes it up in
  // its own update.
  EXPECT_EQ(FrontEnd::m_feStatePending, eFE_PROCESS_MENU_INPUT);
}

TEST_F(SummaryOverlayTest, AfterACupMatchAGoesBackToTheFrontEnd) {
  // The mode decides where A leads, so it is set before the overlay is pushed. The press is the
  // same as after a friendly.
  GameInfoManager::s_pInstance->mCurrentMode = GM_MUSHROOM_CUP;
  SummaryOverlay* summary = PushSummary(OVERLAY_SUMMARY, SummaryOverlay::BS_A_ONLY);
  ASSERT_NE(summary, nullptr);
  Pads("0 0 -\n3 0 a\n4 0 -\n");
  RunTo(5);
  EXPECT_EQ(StateRequested(), GAMESTATE_FRONT_END);
  // Leaving is only a request for another game state, so the summary stays on the stack, unlike
  // after a friendly, where the menu replaces it.
  EXPECT_EQ(Top(), OVERLAY_SUMMARY);
}

TEST_F(SummaryOverlayTest, WhileTheMenusTakeTheInputANothingAndPagingNothing) {
  SummaryOverlay* summary = PushSummary(OVERLAY_SUMMARY, SummaryOverlay::BS_A_ONLY);
  ASSERT_NE(summary, nullptr);
  // While the menus take the input the same press would otherwise act twice, once in the menu and
  // once in the summary beneath it.
  FrontEnd::m_feStateCurrent = eFE_PROCESS_MENU_INPUT;
  Pads("0 0 -\n3 0 a\n4 0 -\n6 0 l\n7 0 -\n9 0 r\n10 0 -\n");
  RunTo(11);
  EXPECT_EQ(Top(), OVERLAY_SUMMARY);
  EXPECT_EQ(StateRequested(), GAMESTATE_MATCH_PLAY);
  EXPECT_EQ(summary->mCurrentSummaryIndex, 0) << "L and R did not page";

  // Out of the menus, L and R page round the single page.
  FrontEnd::m_feStateCurrent = eFE_INGAME;
  Pads("0 0 -\n3 0 l\n4 0 -\n");
  RunTo(5);
  // Stepping down from page 0 has to land on the last page and not on -1. With a single page that
  // is page 0 again.
  EXPECT_EQ(summary->mCurrentSummaryIndex, SUMMARY_PAGES - 1) << "below the first page it wraps";
  Pads("0 0 -\n3 0 r\n4 0 -\n");
  RunTo(5);
  // The other way round: stepping up from the last page gives SUMMARY_PAGES, which has to become
  // 0.
  EXPECT_EQ(summary->mCurrentSummaryIndex, 0);
  EXPECT_EQ(Top(), OVERLAY_SUMMARY);
}

TEST_F(SummaryOverlayTest, PausedOnlyBOnThePausingPadGoesBack) {
  SetState(GAMESTATE_PAUSED);
  SummaryOverlay* summary = PushSummary(OVERLAY_SUMMARY_PAUSE, SummaryOverlay::BS_B_ONLY);
  ASSERT_NE(summary, nullptr);
  // The context comes from the scene id that was pushed; nothing in the test sets it.
  EXPECT_EQ(summary->mContext, PAUSE_SUMMARY);
  // The pad that paused is set by hand, since no pause was made here. FE_PAD2_ID is pad 1 in the
  // scripts, which count from 0.
  summary->m_controllingInput = FE_PAD2_ID;
  // Two wrong presses, one for each half of the rule: the right button on the wrong pad at frame
  // 3, then the wrong button on the right pad at frame 6.
  Pads("0 0 -\n0 1 -\n3 0 b\n4 0 -\n6 1 a\n7 1 -\n");
  RunTo(8);
  EXPECT_EQ(Top(), OVERLAY_SUMMARY_PAUSE) << "B on another pad and A do nothing";
  // A new script starts its frames at 0 again, and it begins with both pads released so that the B
  // counts as a new press.
  Pads("0 0 -\n0 1 -\n3 1 b\n4 1 -\n");
  RunTo(5);
  EXPECT_EQ(Top(), IGSCENE_PAUSE) << "the pause menu in the summary's place";
  EXPECT_FALSE(OverlayManager::s_pInstance->IsOnStack(OVERLAY_SUMMARY_PAUSE));
}

// ---- the in-game text --------------------------------------------------------------------

class TextOverlayTest : public OverlayTest {
protected:
  void SetUp() override {
    OverlayTest::SetUp();
    // Without this a failure in the base SetUp would go on to push onto an overlay manager that
    // may not be there.
    if (HasFatalFailure()) return;
    m_Text = static_cast<InGameTextOverlay*>(OverlayManager::s_pInstance->Push(OVERLAY_TEXT, SCREEN_NOTHING, false));
    ASSERT_NE(m_Text, nullptr);
    ASSERT_TRUE(Loaded(m_Text));
  }
  // Looks on the winner slide, whichever slide is active, and gives null when the face is not
  // there.
  TLComponentInstance* Face(const char* name) const {
    return FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(m_Text->m_pFEPresentation, "WINNER!", "Layer", name);
  }
  InGameTextOverlay* m_Text = nullptr;
};

TEST_F(TextOverlayTest, ASlideOutsideTheStatesMaskHidesTheOverlayAndIsRemembered) {
  EXPECT_FALSE(m_Text->m_bVisible) << "created hidden";
  // Shown by hand first, because the overlay remembers whether it was showing when a slide outside
  // the mask hides it. Hidden from the start, it would have nothing to remember.
  m_Text->SetVisible(true);
  m_Text->SetSlide(SLIDE_NAME_TEXT_REPLAY);
  EXPECT_EQ(m_Text->mCurrentSlideName, SLIDE_NAME_INVALID) << "the switch waits for the update";
  Frame();
  EXPECT_EQ(m_Text->mCurrentSlideName, SLIDE_NAME_TEXT_REPLAY);
  EXPECT_EQ(m_Text->m_pFEPresentation->m_pActiveSlide->m_hashID, tzStringLowerHash("REPLAY"));
  // The mask changes with the slide. Match play is not among its states, which is why the same
  // frame hides the overlay.
  EXPECT_EQ(m_Text->mVisibilityMask, 0x10u);
  EXPECT_FALSE(m_Text->m_bVisible) << "match play is outside the replay's mask";
  EXPECT_TRUE(m_Text->mWasLastVisible) << "it was showing";

  // A slide inside the state's mask shows a remembered overlay again.
  m_Text->SetSlide(SLIDE_NAME_TEXT_SHOOT);
  Frame();
  EXPECT_TRUE(m_Text->m_bVisible);
  // A slide of mask 0 hides it at once.
  m_Text->SetSlide(SLIDE_NAME_TEXT_GOAL);
  Frame();
  EXPECT_FALSE(m_Text->m_bVisible);
}

TEST_F(TextOverlayTest, AskingForTheCurrentSlideChangesNothing) {
  m_Text->SetSlide(SLIDE_NAME_TEXT_SHOOT);
  Frame();
  m_Text->SetVisible(true);
  // Lets the slide run for 0.3 s, so that a rewind to 0 could be told from no change.
  Frame(0.3f);
  const f32 time = m_Text->m_pFEPresentation->m_fCurrentTime;
  ASSERT_GT(time, 0.0f);
  // Cleared by hand as a marker: the overlay is showing, so a real slide switch would be expected
  // to set it again.
  m_Text->mWasLastVisible = false;
  m_Text->SetSlide(SLIDE_NAME_TEXT_SHOOT);
  // A frame of no length runs the update without moving the animation, so the time can be compared
  // exactly.
  Frame(0.0f);
  EXPECT_EQ(m_Text->m_pFEPresentation->m_fCurrentTime, time) << "no rewind, no switch";
  EXPECT_TRUE(m_Text->m_bVisible);
  EXPECT_FALSE(m_Text->mWasLastVisible);
}

// The winner slide: the final score, the winner (side 1 on a draw), both
// faces (the mystery team wears Vantor's) and the friendly's series count.
TEST_F(TextOverlayTest, TheWinnerSlideShowsTheFinalScoreAndBothFaces) {
  GameInfoManager::s_pInstance->SetTeam(0, TEAM_POKKO);
  GameInfoManager::s_pInstance->SetTeam(1, TEAM_DERIVEV);
  // Level scores, to reach the rule for a draw. The fixture's two teams are written directly, as
  // no match is played.
  m_Home.m_nScore = 2;
  m_Away.m_nScore = 2;
  SetState(GAMESTATE_PAUSED);
  m_Text->SetSlide(SLIDE_NAME_TEXT_WINNER);
  Frame();
  EXPECT_EQ(Wide(m_Text->mScoresBuffer), u"2 - 2");
  std::u16string winner = Loc(0x8610A152u);
  // The expected line is built from the localized text, with its {0} replaced by the winner's
  // name. The 3 is the length of that marker; a text without it would make the replace throw.
  winner.replace(winner.find(u"{0}"), 3, Loc(tzStringLowerHash("NAME_DERIVEV")));
  EXPECT_EQ(Wide(m_Text->mWinnerBuffer), winner) << "a draw goes to side 1";
  // Showing the slide is also what counts the game in the series, and the draw goes to the same
  // side as in the text.
  EXPECT_EQ(StatsTracker::s_pInstance->mNumGamesWon[1], 1);
  EXPECT_EQ(StatsTracker::s_pInstance->mNumGamesWon[0], 0);
  ASSERT_NE(Face("left_face"), nullptr);
  EXPECT_EQ(Face("left_face")->GetActiveSlide()->m_hashID, tzStringLowerHash("POKKO"));
  // The active slide is checked first because the next line reads through it.
  ASSERT_NE(Face("right_face")->GetActiveSlide(), nullptr);
  EXPECT_EQ(Face("right_face")->GetActiveSlide()->m_hashID, tzStringLowerHash("VANTOR"));
  EXPECT_STREQ(TeamSlideName(TEAM_DERIVEV), "VANTOR");
  EXPECT_EQ(TeamSlideName(TEAM_NUM), nullptr);
  EXPECT_EQ(TeamSlideName(TEAM_INVALID), nullptr);
}

TEST_F(TextOverlayTest, AOnTheWinnerSlidePushesTheStatistics) {
  SetState(GAMESTATE_PAUSED);
  m_Text->SetVisible(true);
  m_Text->SetSlide(SLIDE_NAME_TEXT_WINNER);
  Frame();
  // The overlay has to be visible before the press, or the check that A hides it would pass
  // without A doing anything.
  ASSERT_TRUE(m_Text->m_bVisible);
  Pads("0 0 -\n3 0 a\n4 0 -\n");
  RunTo(5);
  EXPECT_FALSE(m_Text->m_bVisible) << "the text gives way";
  auto* summary = static_cast<SummaryOverlay*>(OverlayManager::s_pInstance->GetScene(OVERLAY_SUMMARY));
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->mButtonState, SummaryOverlay::BS_A_ONLY);
  // The statistics go on top and the text stays beneath them, hidden, so it is still on the stack.
  EXPECT_TRUE(OverlayManager::s_pInstance->IsOnStack(OVERLAY_TEXT)) << "not replaced";
}

TEST_F(TextOverlayTest, InADemonstrationTheWinnerSlideLeadsOnWithoutHidingTheText) {
  // The mode is the one difference in the setup from the test above; there the text is hidden by
  // the press, here it stays.
  GameInfoManager::s_pInstance->mCurrentMode = GM_DEMO;
  SetState(GAMESTATE_PAUSED);
  m_Text->SetVisible(true);
  m_Text->SetSlide(SLIDE_NAME_TEXT_WINNER);
  Frame();
  Pads("0 0 -\n3 0 a\n4 0 -\n");
  RunTo(5);
  EXPECT_TRUE(m_Text->m_bVisible);
  EXPECT_TRUE(OverlayManager::s_pInstance->IsOnStack(OVERLAY_SUMMARY));
}

// ---- the winner screen -------------------------------------------------------------------

class WinnerOverlayTest : public OverlayTest {
protected:
  // Scores, teams and mode must be set before this call, since the tests read the winner and the
  // score text right after it without another frame. Null stands for a failed push as well as a
  // failed load.
  WinnerOverlay* PushWinner() {
    auto* winner = static_cast<WinnerOverlay*>(OverlayManager::s_pInstance->Push(OVERLAY_WINNER, SCREEN_NOTHING, false));
    return winner != nullptr && Loaded(winner) ? winner : nullptr;
  }
  static u32 Slide(WinnerOverlay* winner) { return winner->m_pFEPresentation->m_pActiveSlide->m_hashID; }
};

TEST_F(WinnerOverlayTest, APressWaitsForTheIntroAndASecondThenTheOutSlideHandsOver) {
  m_Home.m_nScore = 3;
  m_Away.m_nScore = 1;
  WinnerOverlay* winner = PushWinner();
  ASSERT_NE(winner, nullptr);
  EXPECT_EQ(winner->mWinningTeam, TEAM_VANTOR);
  EXPECT_EQ(Wide(winner->mScoresBuffer), u"3 - 1");
  EXPECT_EQ(Slide(winner), tzStringLowerHash("MENU IN"));
  ASSERT_NE(winner->mWinnerAction, nullptr);
  EXPECT_NE(winner->mWinnerAction->mImageInstance, nullptr) << "bound to the intro's picture";

  // The intro runs 1 s: a press at 0.5 s is too early, one at 1.2 s is taken.
  Pads("0 0 -\n25 0 a\n26 0 -\n60 0 a\n61 0 -\n");
  // At 0.02 s a frame the first press, at frame 25, comes at 0.5 s and the second, at frame 60, at
  // 1.2 s. Stopping at frame 40 looks between the two.
  RunTo(40);
  EXPECT_FALSE(winner->mDoingOutTransition) << "A during the intro";
  RunTo(60);
  EXPECT_TRUE(winner->mDoingOutTransition);
  EXPECT_EQ(Slide(winner), tzStringLowerHash("MENU IN2"));
  EXPECT_FALSE(OverlayManager::s_pInstance->IsOnStack(OVERLAY_SUMMARY)) << "the out slide plays first";
  // 55 frames are 1.1 s, time for the out slide to end. The hand-over waits for that end, so the
  // check above finds no summary yet.
  RunTo(60 + 55);
  EXPECT_EQ(OverlayManager::s_pInstance->GetTopScene(), OVERLAY_SUMMARY) << "in the winner's place";
  EXPECT_FALSE(OverlayManager::s_pInstance->IsOnStack(OVERLAY_WINNER));
  auto* summary = static_cast<SummaryOverlay*>(OverlayManager::s_pInstance->GetScene(OVERLAY_SUMMARY));
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->mButtonState, SummaryOverlay::BS_A_ONLY);
}

TEST_F(WinnerOverlayTest, APressBeforeTheInputDelayDoesNothing) {
  WinnerOverlay* winner = PushWinner();
  ASSERT_NE(winner, nullptr);
  // The intro is over at once, but the second has not passed.
  Frame(1.0f);
  // The remaining delay is set by hand. Five frames take off only about 0.1 s of the 0.5, so the
  // press at frame 3 falls well inside it and some delay is left at the end.
  winner->mInputDelay = 0.5f;
  Pads("0 0 -\n3 0 a\n4 0 -\n");
  RunTo(5);
  EXPECT_FALSE(winner->mDoingOutTransition);
  EXPECT_GT(winner->mInputDelay, 0.0f);
}

// The mystery team wins with Vantor's pictures; in a demonstration the
// button prompt is hidden.
TEST_F(WinnerOverlayTest, TheMysteryTeamShowsVantorsPicturesWithoutPromptInADemonstration) {
  GameInfoManager::s_pInstance->mCurrentMode = GM_DEMO;
  // Team and mode are set before the push, because the overlay chooses its pictures and hides its
  // prompt while it is being set up.
  GameInfoManager::s_pInstance->SetTeam(1, TEAM_DERIVEV);
  m_Home.m_nScore = 0;
  m_Away.m_nScore = 1;
  WinnerOverlay* winner = PushWinner();
  ASSERT_NE(winner, nullptr);
  EXPECT_EQ(winner->mWinningTeam, TEAM_DERIVEV);
  // The second argument picks the layer: 0 the plain picture, 1 the one ending in _OUTLINE, 2 the
  // one ending in _WHITE. Derivev is turned into Vantor for them, while mWinningTeam above keeps
  // the real winner.
  EXPECT_STREQ(WinnerPictureName(TEAM_DERIVEV, 0), "fe/winners/vantor_action");
  EXPECT_STREQ(WinnerPictureName(TEAM_DERIVEV, 2), "fe/winners/vantor_action_WHITE");
  EXPECT_STREQ(WinnerPictureName(TEAM_HULGAR, 1), "fe/winners/hg_action_OUTLINE");
  EXPECT_EQ(WinnerPictureName(TEAM_INVALID, 0), nullptr);
  auto* buttons = FEFinder<TLInstance, TLAT_COMPONENT>::Find(winner->m_pFEPresentation, "MENU IN", "Layer", "buttons");
  ASSERT_NE(buttons, nullptr);
  EXPECT_FALSE(buttons->IsVisible());
  // The pictures arrive from the winners' bundle.
  for (int i = 0; i < 100 && winner->mWinnerAction->mLoadState != AsyncImage::LS_IDLE; ++i) Frame();
  // The loop gives up after 100 frames, so this check is what tells a finished load from a
  // timeout.
  EXPECT_EQ(winner->mWinnerAction->mLoadState, AsyncImage::LS_IDLE);
  // An idle loader could also be one that never read anything; the size shows that data came in.
  EXPECT_NE(winner->mWinnerAction->mTextureSize, 0u) << "a picture was read";
}

// ---- the demonstration banner --------------------------------------------------------------

TEST_F(OverlayTest, TheDemonstrationBannerIsOnTopInEveryState) {
  // The banner is built here and given its package by path, without the manager's own Push, so the
  // checks see what the constructor and the load set up.
  auto* demo = PushAndLoad(new DemoOverlay(), "art/fe/demo_overlay.fen");
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(demo->mPosition, POSITION_TOP);
  EXPECT_EQ(demo->mVisibilityMask, OVERLAY_VISIBLE_ALWAYS);
#if TZ_RELEASE
  EXPECT_FALSE(demo->m_bVisible) << "the front end shows it a few seconds in";
#else
  EXPECT_TRUE(demo->m_bVisible);
#endif
}

#if TZ_RELEASE
// The front end shows the banner three seconds into the demonstration.
TEST_F(OverlayTest, TheDemonstrationBannerShowsThreeSecondsIn) {
  GameInfoManager::s_pInstance->mCurrentMode = GM_DEMO;
  auto* demo = static_cast<DemoOverlay*>(OverlayManager::s_pInstance->Push(OVERLAY_DEMO, SCREEN_NOTHING, false));
  ASSERT_NE(demo, nullptr);
  ASSERT_TRUE(Loaded(demo));
  // The elapsed time is static and shared with other tests, so it is zeroed before the run and
  // again after it.
  FrontEnd::m_fDemoTimeElapsed = 0.0f;
  // The banner is switched on by the front end's update and not by the overlay's own frame, so
  // both have to run.
  auto run = [this](int frames) {
    for (int i = 0; i < frames; ++i) {
      Frame();
      FrontEnd::Update(kDt);
    }
  };
  // The two runs stand on either side of the limit: 145 frames are 2.9 s and ten more make 3.1 s,
  // which leaves room for rounding in the added time.
  run(145);   // 2.9 s
  EXPECT_FALSE(demo->m_bVisible);
  run(10);
  EXPECT_TRUE(demo->m_bVisible);
  FrontEnd::m_fDemoTimeElapsed = 0.0f;
}
#endif

}  // namespace
