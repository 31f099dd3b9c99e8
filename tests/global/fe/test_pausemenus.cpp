// The menus over a paused match on the built disc, headless: the pause menu
// in both contexts (its wrapping list, the closing slide before the match
// resumes, the controlling pad, the quit questions and the forfeit), the
// post-game menu's series line and entries, the lesson list's scrolling and
// the lesson page, the lesson ticker's tips and the quick gameplay options.
// Scenes are pushed by number, as the game pushes them, with scripted pads.
#include <set>
#include <string>
#include <vector>

#include "engine/global/src/core/format.h"
#include "engine/global/src/core/strings.h"
#include "global/src/fe/frontend.h"
#include "global/src/fe/lessonscenes.h"
#include "global/src/fe/messenger.h"
#include "global/src/fe/optionssubmenu.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/pausemenu.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/scrolltext.h"
#include "global/src/fe/titlescenes.h"
#include "tests/global/fe/friendlyfixture.h"

namespace {

using friendlytest::FriendlyTest;

// Adds the pause and lesson state to the friendly match fixture. The helpers open a scene, wait
// until it has settled and clear the heard sounds, so a test checks only what follows its own
// presses.
class PauseTest : public FriendlyTest {
protected:
  void SetUp() override {
    FriendlyTest::SetUp();
    SetMode(GM_FRIENDLY);
    // Each sound maps to its own name, so tests ask Heard for the same sfx_ names the scenes use.
    heard::UseTable(
        "sfx_accept = sfx_accept\nsfx_back = sfx_back\nsfx_menu_move_up = sfx_menu_move_up\n"
        "sfx_menu_move_down = sfx_menu_move_down\n");
    heard::Clear();
    // These are static members that keep their values from one test to the next. A row left
    // scrolled or a controlling pad left set would change where the next test's menu starts and
    // which pad it obeys.
    Info().mIsInScorza101Mode = false;
    FrontEnd::m_bGameOver = 0;
    FrontEnd::m_bInPauseMenuState = 0;
    PauseMenuScene::mControllingInput = FE_ALL_PADS;
    LessonSelectScene::sRowOffset = 0;
    LessonSelectScene::sCurrentRow = 0;
    SetState(GAMESTATE_MATCH_PLAY);
  }
  void TearDown() override {
    FrontEnd::m_bGameOver = 0;
    FrontEnd::m_bInPauseMenuState = 0;
    Info().mIsInScorza101Mode = false;
    FriendlyTest::TearDown();
  }

  // The current mode's match record.
  static BasicGameInfo& Match() { return *Info().mGameInfo[Info().mCurrentMode]; }
  static OverlayManager& Overlays() { return *OverlayManager::s_pInstance; }
  // Bottom scene first, so a comparison with a one-element list also proves that nothing lies
  // underneath.
  static std::vector<SceneList> OverlayStack() {
    std::vector<SceneList> out;
    for (u32 i = 0; i < Overlays().mCurrentStackDepth; ++i) out.push_back(Overlays().m_sceneStack[i]);
    return out;
  }
  static BaseSceneHandler* Top() { return Overlays().GetTopHandler(); }
  // The pause menu as the front end opens it, settled.
  PauseMenuScene* OpenPause() {
    // Entering the menu state is what pushes the menu, and the lesson flag decides which one, so
    // tests must set that flag before calling this. Both menus are the same class under different
    // scene numbers. The result is null if something else is on top, and callers assert on it.
    FrontEnd::EnterMenuState(FrontEnd::MET_PAUSE);
    SetState(GAMESTATE_PAUSED);
    auto* pause = dynamic_cast<PauseMenuScene*>(Top());
    EXPECT_NE(pause, nullptr);
    EXPECT_TRUE(Settle(pause));
    heard::Clear();
    return pause;
  }
  template <typename T>
  T* PushOverlay(SceneList scene) {
    // For scenes the test wants alone, without going through the menu that leads to them. Anything
    // the scene reads while it is built, such as pad sides or games won, has to be set before this
    // call.
    auto* h = dynamic_cast<T*>(Overlays().Push(scene, SCREEN_NOTHING, false));
    EXPECT_NE(h, nullptr);
    EXPECT_TRUE(Settle(h));
    heard::Clear();
    return h;
  }
  // The pop-up's option accepted, as its A does.
  void Answer(int option) {
    auto* popup = dynamic_cast<FEPopupMenu*>(Top());
    ASSERT_NE(popup, nullptr);
    // Option and flag are set before the pop, and the two frames after it let the pop and its
    // callback take effect. In the quit questions below, 0 is no and 1 is yes.
    popup->mHighlightedOption = option;
    popup->mRunCallBack = true;
    Overlays().Pop();
    Frames(2);
  }
  static bool HeardAny() { return !heard::WorldPlays().empty(); }
  static TLTextInstance* Text(BaseSceneHandler* h, const char* name) {
    // Looks only in the slide that is active now, so the scene has to have settled on the right
    // slide first.
    return FEFinder<TLTextInstance, TLAT_TEXT>::Find(h->m_pFEPresentation->m_pActiveSlide, "Layer", name);
  }
  static std::u16string Wide(const unsigned short* s) {
    std::u16string out;
    // Stops at the terminating zero and gives an empty string for a null pointer, so unset texts
    // can be compared without a check of their own.
    for (; s != nullptr && *s != 0; ++s) out.push_back(static_cast<char16_t>(*s));
    return out;
  }
  static std::u16string Wide(const OverlayString& s) { return Wide(s.c_str()); }
};

// ---- the pause menu ------------------------------------------------------------------------------

TEST_F(PauseTest, BothMenusHoldTheirEntriesInOrderAndWrapAtBothEnds) {
  struct Case {
    bool lesson;
    SceneList scene;
    std::vector<std::string> names;
  } const cases[] = {
      {false, IGSCENE_PAUSE, {"MENU ITEM1", "MENU ITEM2", "MENU ITEM3", "MENU ITEM6", "MENU ITEM4", "MENU ITEM5"}},
      {true, IGSCENE_SCORZA_101_PAUSE, {"MENU ITEM1", "MENU ITEM2", "MENU ITEM3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lesson ? "lessons" : "regular");
    Overlays().PopEntireStack();
    Frames(2);
    SetState(GAMESTATE_MATCH_PLAY);
    Info().mIsInScorza101Mode = c.lesson;
    PauseMenuScene* pause = OpenPause();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(Overlays().GetTopScene(), c.scene);
    ASSERT_EQ(pause->mMenuItems.mNumItemsAdded, static_cast<int>(c.names.size()));
    for (size_t i = 0; i < c.names.size(); ++i) {
      ASSERT_NE(pause->mMenuItems.mMenuItems[i].mType, nullptr) << i;
      // Instances carry the hash of their name, so the expected names are hashed the same way
      // before comparing.
      EXPECT_EQ(pause->mMenuItems.mMenuItems[i].mType->m_hashID, tzStringLowerHash(c.names[i].c_str())) << i;
    }
    EXPECT_EQ(pause->mMenuItems.mCurrentIndex, 0);
    // Up from the first entry goes to the last, index 5 in the regular menu and 2 in the lesson
    // one, and down from there returns to 0.
    Press("up");
    EXPECT_EQ(pause->mMenuItems.mCurrentIndex, static_cast<int>(c.names.size()) - 1);
    Press("down");
    EXPECT_EQ(pause->mMenuItems.mCurrentIndex, 0);
    FrontEnd::ExitMenuState();
    Frames(2);
  }
}

TEST_F(PauseTest, StartBAndResumeSlideTheEntriesOutAndResumeWhenTheClosingSlideEnds) {
  // The a press works as a third way out because the menu opens on its first entry, which resumes
  // the match.
  for (const char* how : {"start", "b", "a"}) {
    SCOPED_TRACE(how);
    Overlays().PopEntireStack();
    Frames(2);
    SetState(GAMESTATE_MATCH_PLAY);
    PauseMenuScene* pause = OpenPause();
    ASSERT_NE(pause, nullptr);
    Press(how);
    EXPECT_TRUE(pause->mIsInTransition || !Overlays().IsOnStack(IGSCENE_PAUSE));
    ASSERT_NE(pause->m_pFEPresentation->m_pActiveSlide, nullptr);
    // This slide is the closing one. The menu stays on the stack while it plays, and the match
    // resumes only at its end.
    EXPECT_EQ(pause->m_pFEPresentation->m_pActiveSlide->m_hashID, tzStringLowerHash("menu in2"));
    EXPECT_FALSE(Heard("sfx_back")) << "not at the press";
    int frames = 0;
    // Counts the frames until the menu has gone. The limit of 100 stops the loop if it stays, and
    // the check after it then fails.
    while (Overlays().IsOnStack(IGSCENE_PAUSE) && frames < 100) {
      Frame();
      ++frames;
    }
    EXPECT_FALSE(Overlays().IsOnStack(IGSCENE_PAUSE));
    EXPECT_GT(frames, 5) << "the closing slide plays first";
    EXPECT_FALSE(FrontEnd::m_bInPauseMenuState);
    // The back sound and the request to resume both belong to the end of the slide; no back sound
    // was heard at the press.
    EXPECT_EQ(StateRequested(), GAMESTATE_MATCH_PLAY);
    EXPECT_TRUE(Heard("sfx_back"));
  }
}

TEST_F(PauseTest, WithOneControllingPadTheOthersNeitherMoveNorAnswer) {
  Pads({0, 1});
  PauseMenuScene* pause = OpenPause();
  ASSERT_NE(pause, nullptr);
  // FE_PAD2_ID is the pad with script number 1. It is set after the menu has opened, so opening it
  // cannot overwrite the choice.
  PauseMenuScene::mControllingInput = FE_PAD2_ID;
  // If pad 0 were heard, down would move the index to 1 and a would choose an entry. Index 0 and
  // no transition show that both presses were ignored.
  Press("down", 0);
  Press("a", 0);
  EXPECT_EQ(pause->mMenuItems.mCurrentIndex, 0);
  EXPECT_FALSE(pause->mIsInTransition);
  Press("down", 1);
  EXPECT_EQ(pause->mMenuItems.mCurrentIndex, 1);
}

TEST_F(PauseTest, QuitAsksTheQuestionOfTheMatchAndNoLeavesTheMenuAsItWas) {
  struct Case {
    const char* what;
    eGameModes mode;
    bool lesson;
    ePopupMenu kind;
  } const cases[] = {
      {"friendly", GM_FRIENDLY, false, POPUP_INGAME_QUIT_MATCH},
      {"cup", GM_MUSHROOM_CUP, false, POPUP_INGAME_FORFEIT_MATCH},
      {"lessons", GM_FRIENDLY, true, POPUP_INGAME_QUIT_SCORZA_101},
  };
  Pads({0, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Overlays().PopEntireStack();
    Frames(2);
    SetState(GAMESTATE_MATCH_PLAY);
    SetMode(c.mode);
    Info().mIsInScorza101Mode = c.lesson;
    PauseMenuScene* pause = OpenPause();
    ASSERT_NE(pause, nullptr);
    // Up from the first entry wraps to the last, which is the quit entry in both menus.
    Press("up");
    // Every pad may control the menu here, and the second one quits. The question must then listen
    // to that pad only, so another player can't answer it.
    Press("a", 1);
    EXPECT_EQ(pause->mQuittingController, FE_PAD2_ID);
    auto* popup = dynamic_cast<FEPopupMenu*>(Top());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->mType, c.kind);
    EXPECT_EQ(popup->mControlInput, FE_PAD2_ID) << "the quitting pad alone";
    Answer(0);
    // The same menu object is on top again with quit still selected, and the match stays paused.
    EXPECT_EQ(Top(), pause);
    EXPECT_EQ(pause->mMenuItems.mCurrentIndex, pause->mMenuItems.mNumItemsAdded - 1);
    EXPECT_EQ(StateRequested(), GAMESTATE_PAUSED);
  }
}

TEST_F(PauseTest, YesInACupChargesTheForfeitAndLeavesForTheFrontEnd) {
  SetMode(GM_MUSHROOM_CUP);
  // The tracker only borrows this record, so the pointer is cleared at the end of the test, before
  // the fixture takes the match down.
  StatsTracker::s_pInstance->mBasicGameInfo = &Match();
  // The cup belongs to the team on side 0. Pad 0 plays for it and is the pad that quits, so the
  // forfeit falls on the home side.
  Info().SetUserSelectedCupTeam(Info().GetTeam(0));
  Info().SetPlayingSide(0, 0);
  Info().SetPlayingSide(1, 1);
  // Starts from an invalid result, so the one checked below must have been written by the forfeit.
  Info().SetResultsOfLastUserGame(RESULT_INVALID);
  Pads({0, 1});
  PauseMenuScene* pause = OpenPause();
  ASSERT_NE(pause, nullptr);
  Press("up");
  Press("a", 0);
  Answer(1);
#if TZ_RELEASE
  EXPECT_EQ(StateRequested(), GAMESTATE_PAUSED) << "a second first";
  // In this build the request for the front end comes only after a wait, so right after the answer
  // the game must still be paused.
  Frames(60);
#endif
  EXPECT_EQ(StateRequested(), GAMESTATE_FRONT_END);
  EXPECT_EQ(Info().GetResultsOfLastUserGame(), RESULT_HOME_FORFEITS);
  // The side that gives up gets -5 and its opponent 1.
  EXPECT_EQ(Match().mFinalScore[0], -5);
  EXPECT_EQ(Match().mFinalScore[1], 1);
  StatsTracker::s_pInstance->mBasicGameInfo = nullptr;
}

TEST_F(PauseTest, YesInAFriendlyOrALessonLeavesWithoutAResult) {
  for (const bool lesson : {false, true}) {
    SCOPED_TRACE(lesson ? "lessons" : "friendly");
    Overlays().PopEntireStack();
    Frames(2);
    SetState(GAMESTATE_MATCH_PLAY);
    Info().mIsInScorza101Mode = lesson;
    Info().SetPlayingSide(0, 0);
    Info().SetResultsOfLastUserGame(RESULT_INVALID);
    PauseMenuScene* pause = OpenPause();
    ASSERT_NE(pause, nullptr);
    Press("up");
    Press("a");
    Answer(1);
    // Checked straight after the answer: there is no wait here like the one a cup forfeit has in
    // the release build.
    EXPECT_EQ(StateRequested(), GAMESTATE_FRONT_END);
    // The result is still the invalid one set above, so quitting here records nothing.
    EXPECT_EQ(Info().GetResultsOfLastUserGame(), RESULT_INVALID);
  }
}

TEST_F(PauseTest, AfterTheEndStartDoesNothingBClosesAtOnceAndQuitGoesToTheAwards) {
  PauseMenuScene* pause = OpenPause();
  ASSERT_NE(pause, nullptr);
  // Set once the menu is open, since the menu asks for it at each press. From here on start is
  // ignored and b closes without the slide.
  FrontEnd::m_bGameOver = 1;
  Press("start");
  EXPECT_FALSE(pause->mIsInTransition);
  EXPECT_EQ(Top(), pause);
  Press("b");
  EXPECT_FALSE(Overlays().IsOnStack(IGSCENE_PAUSE)) << "no closing slide";
  EXPECT_TRUE(Heard("sfx_back"));

  SetState(GAMESTATE_MATCH_PLAY);
  // The menu opens again with the match still counted as over, so quit leads straight to the
  // awards.
  pause = OpenPause();
  ASSERT_NE(pause, nullptr);
  Press("up");
  Press("a");
  EXPECT_EQ(Overlays().GetTopScene(), OVERLAY_BRAG) << "no question";
}

TEST_F(PauseTest, TheEntriesReplaceTheMenuAndStatisticsReadTheControllingPad) {
  struct Case {
    int downs;
    SceneList scene;
  } const cases[] = {{1, IGSCENE_CHOOSE_SIDES}, {2, IGSCENE_PAUSE_AUDIO}, {3, IGSCENE_PAUSE_VISUAL},
                     {4, OVERLAY_SUMMARY_PAUSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Overlays().PopEntireStack();
    Frames(2);
    SetState(GAMESTATE_MATCH_PLAY);
    OpenPause();
    for (int i = 0; i < c.downs; ++i) Press("down");
    Press("a");
    // Only the chosen scene is on the stack, so the menu was replaced and whatever comes next must
    // push it again.
    EXPECT_EQ(OverlayStack(), std::vector<SceneList>{c.scene});
    if (c.scene == OVERLAY_SUMMARY_PAUSE) {
      auto* summary = dynamic_cast<SummaryOverlay*>(Top());
      ASSERT_NE(summary, nullptr);
      EXPECT_EQ(summary->mButtonState, SummaryOverlay::BS_B_ONLY);
      // The statistics take over the menu's controlling input, which SetUp left at all pads.
      EXPECT_EQ(summary->m_controllingInput, FE_ALL_PADS);
    }
  }
}

// ---- the post-game menu ----------------------------------------------------------------------------

TEST_F(PauseTest, ThePostGameLineFollowsTheSeriesAndWhoIsHuman) {
  // A case gives the side of each pad, -1 for none, and the games won by each side. The number of
  // sides with a human picks the group of lines, and the lead picks the line in it.
  struct Case {
    const char* what;
    std::vector<s16> padSides;
    s32 w0, w1;
    u32 key;
    int argument;  // 0 none, 1 the next game's number, 2 the leader's team, 3 the trailing (computer) team
  } const cases[] = {
      {"both human, level", {0, 1, -1, -1}, 2, 2, PostGameLine::BOTH_LEVEL, 1},
      {"both human, close", {0, 1, -1, -1}, 1, 3, PostGameLine::BOTH_CLOSE, 2},
      {"both human, rout", {1, 0, -1, -1}, 9, 0, PostGameLine::BOTH_ROUT, 3},
      {"one human, level", {0, -1, -1, -1}, 1, 1, PostGameLine::ONE_LEVEL, 1},
      {"one human, clear lead", {0, -1, -1, -1}, 4, 1, PostGameLine::ONE_AHEAD_CLEAR, 3},
      {"one human, ahead close", {-1, 1, -1, -1}, 0, 2, PostGameLine::ONE_AHEAD_CLOSE, 0},
      {"one human, trailing 0-7", {0, -1, -1, -1}, 0, 7, PostGameLine::ONE_BEHIND_ROUT, 0},
      {"one human, trailing 3", {0, -1, -1, -1}, 1, 4, PostGameLine::ONE_BEHIND_CLEAR, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Overlays().PopEntireStack();
    Frames(2);
    // Sides and wins must be in place before the push, because the scene composes its line while
    // it is being set up.
    for (int pad = 0; pad < 4; ++pad) Match().mPadSides[pad] = c.padSides[pad];
    StatsTracker::s_pInstance->mNumGamesWon[0] = c.w0;
    StatsTracker::s_pInstance->mNumGamesWon[1] = c.w1;
    auto* post = PushOverlay<PausePostGameScene>(IGSCENE_PAUSE_POST_GAME);
    ASSERT_NE(post, nullptr);
    TLTextInstance* line = Text(post, "MESSAGE 1");
    ASSERT_NE(line, nullptr);
    // A line without an argument is set by its string id and the overload flag; the scene's own
    // buffer plays no part.
    if (c.argument == 0) {
      EXPECT_EQ(line->m_LocStrId, c.key);
      EXPECT_TRUE(line->m_OverloadFlags & TL_TEXT_OVERLOAD_LOC_STRING);
      continue;
    }
    OverlayString argument;
    if (c.argument == 1) argument = OverlayNumber(c.w0 + c.w1 + 1);
    // A level score gives 1 here, which does no harm: level cases use argument 1 and don't read
    // the leader.
    const int leader = c.w0 > c.w1 ? 0 : 1;
    if (c.argument == 2) argument = OverlayTeamName(Info().GetTeam(static_cast<short>(leader)));
    if (c.argument == 3) argument = OverlayTeamName(Info().GetTeam(static_cast<short>(1 - leader)));
    EXPECT_EQ(Wide(line->m_wcUserString), Wide(Format(OverlayLocString(c.key), argument)));
    // The text instance points into the scene's buffer instead of holding a copy, so the text is
    // valid only as long as the scene.
    EXPECT_EQ(line->m_wcUserString, post->mRematchTextBuffer);
  }
  // The level line names the next game.
  EXPECT_NE(Wide(OverlayLocString(PostGameLine::BOTH_LEVEL)).find(u"{0}"), std::u16string::npos);
}

TEST_F(PauseTest, WithoutPadsTheLineStaysAsAuthoredAndTheColumnsShowTheSeries) {
  // With no human on either side there is no line to choose, so the text must keep what the slide
  // gave it: no user string and no string id.
  for (s16& side : Match().mPadSides) side = -1;
  StatsTracker::s_pInstance->mNumGamesWon[0] = 3;
  // A two-digit count, so the column is checked for more than a single figure.
  StatsTracker::s_pInstance->mNumGamesWon[1] = 12;
  auto* post = PushOverlay<PausePostGameScene>(IGSCENE_PAUSE_POST_GAME);
  ASSERT_NE(post, nullptr);
  TLTextInstance* line = Text(post, "MESSAGE 1");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->m_wcUserString, nullptr);
  EXPECT_EQ(line->m_LocStrId, 0u);
  EXPECT_EQ(Wide(post->mScoreBuffer[0]), u"3");
  EXPECT_EQ(Wide(post->mScoreBuffer[1]), u"12");
  Press("b");
  EXPECT_EQ(Top(), post) << "B does nothing";
}

TEST_F(PauseTest, ASeriesLineLongerThanTheBufferIsCutAndTerminated) {
  auto* post = PushOverlay<PausePostGameScene>(IGSCENE_PAUSE_POST_GAME);
  ASSERT_NE(post, nullptr);
  TLTextInstance* line = Text(post, "MESSAGE 1");
  ASSERT_NE(line, nullptr);
  // The text has to stay longer than POST_GAME_LINE_LENGTH for the cut to be tested. Of the
  // buffer's length one unit goes to the terminator, hence the - 1 below.
  std::vector<unsigned short> longText(300, 'x');
  longText.push_back(0);
  post->SetText(*line, OverlayString(longText.data()));
  EXPECT_EQ(Wide(post->mRematchTextBuffer).size(), static_cast<size_t>(POST_GAME_LINE_LENGTH - 1));
}

TEST_F(PauseTest, ChangeTeamsAndQuitLeaveAtOnceForOnePlayerAndThroughTheAwardsForTwo) {
  struct Case {
    int downs;
    int players;
    bool captains;
  } const cases[] = {{1, 1, true}, {1, 2, true}, {2, 1, false}, {2, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.downs) + " " + std::to_string(c.players));
    Overlays().PopEntireStack();
    Frames(2);
    SetState(GAMESTATE_PAUSED);
    Info().mGoToChooseCaptains = false;
    // With two players pad 0 gets side 0 and pad 1 gets side 1, while the remaining pads get -1.
    // With one player only pad 0 has a side.
    for (int pad = 0; pad < 4; ++pad) Match().mPadSides[pad] = pad < c.players ? static_cast<s16>(pad % 2) : -1;
    auto* post = PushOverlay<PausePostGameScene>(IGSCENE_PAUSE_POST_GAME);
    ASSERT_NE(post, nullptr);
    for (int i = 0; i < c.downs; ++i) Press("down");
    Press("a");
    EXPECT_EQ(Info().mGoToChooseCaptains, c.captains);
    if (c.players > 1) {
      // The awards replace the menu, and the front end is not asked for yet; a single player skips
      // them and the request comes at once.
      EXPECT_TRUE(Overlays().IsOnStack(OVERLAY_BRAG));
      EXPECT_FALSE(Overlays().IsOnStack(IGSCENE_PAUSE_POST_GAME));
    } else {
      EXPECT_EQ(StateRequested(), GAMESTATE_FRONT_END);
    }
  }
}

TEST_F(PauseTest, TheRematchResetsTheStatisticsAndClosesTheMenuState) {
  // Entering the menu state comes first, so that the pause flag is set and the check that the
  // rematch clears it means something.
  FrontEnd::EnterMenuState(FrontEnd::MET_END);
  SetState(GAMESTATE_PAUSED);
  auto* post = dynamic_cast<PausePostGameScene*>(Overlays().Push(IGSCENE_PAUSE_POST_GAME, SCREEN_NOTHING, false));
  ASSERT_TRUE(Settle(post));
  // Written after the scene is up, so the zero below can come only from the rematch.
  StatsTracker::s_pInstance->mCurrentTeamStats[0].mPlayerTotalStats.mNumGoalsFor = 4;
  Press("a");
  EXPECT_EQ(StatsTracker::s_pInstance->mCurrentTeamStats[0].mPlayerTotalStats.mNumGoalsFor, 0);
  EXPECT_FALSE(FrontEnd::m_bInPauseMenuState);
  EXPECT_FALSE(Overlays().IsOnStack(IGSCENE_PAUSE_POST_GAME));
}

// ---- the lessons ------------------------------------------------------------------------------------

TEST_F(PauseTest, TheLessonListScrollsAndWrapsAndEveryPressSounds) {
  Info().mIsInScorza101Mode = true;
  auto* list = PushOverlay<LessonSelectScene>(IGSCENE_LESSON_SELECT);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->mMenuItems.mNumItemsAdded, LESSON_ROWS);
  // The offset is the first lesson shown and current is the selected one, both counted from 0. The
  // selected row is their difference: offset 8 and lesson 11 is row 3, the last of four.
  struct Step {
    const char* press;
    s32 offset;
    s32 current;
    const char* sound;
  } const steps[] = {
      {"up", 8, 11, "sfx_menu_move_up"},      // lesson 0 wraps to 11 in the fourth row
      {"down", 0, 0, "sfx_menu_move_down"},   // and back to 0 in the first
      {"down", 0, 1, "sfx_menu_move_down"},   {"down", 0, 2, "sfx_menu_move_down"},
      {"down", 0, 3, "sfx_menu_move_down"},   {"down", 1, 4, "sfx_menu_move_down"},
      {"down", 2, 5, "sfx_menu_move_down"},   {"down", 3, 6, "sfx_menu_move_down"},  // 2-5 shown: on to 3-6
      {"up", 3, 5, "sfx_menu_move_up"},       {"up", 3, 4, "sfx_menu_move_up"},
      {"up", 3, 3, "sfx_menu_move_up"},       {"up", 2, 2, "sfx_menu_move_up"},
  };
  for (const Step& s : steps) {
    heard::Clear();
    Press(s.press);
    EXPECT_EQ(LessonSelectScene::sRowOffset, s.offset) << s.press << " to " << s.current;
    EXPECT_EQ(LessonSelectScene::sCurrentRow, s.current);
    // The menu knows only the visible rows, so its index must follow the two static values at
    // every step, wraps included.
    EXPECT_EQ(list->mMenuItems.mCurrentIndex, s.current - s.offset);
    EXPECT_TRUE(Heard(s.sound));
  }
  // The rows show their lessons' numbers and titles.
  for (int row = 0; row < LESSON_ROWS; ++row)
    EXPECT_EQ(Wide(list->mNumberBuffers[row]), Wide(OverlayNumber(LessonSelectScene::sRowOffset + row + 1))) << row;
}

TEST_F(PauseTest, ALessonsPageMovieAndTipUseItsOneBasedNumberAndBReturnsToTheListWhereItWas) {
  Info().mIsInScorza101Mode = true;
  // Over a match only the overlay manager is there, and the movie continues
  // on it.
  GameSceneManager::DestroyInstance();
  // The ticker goes in first and stays below the lesson scenes, which set its tip while they are
  // on top of it.
  auto* ticker = dynamic_cast<KSBMessengerScene*>(
      static_cast<BaseOverlayHandler*>(Overlays().Push(OVERLAY_LESSON_TICKER, SCREEN_NOTHING, false)));
  ASSERT_NE(ticker, nullptr);
  Frames(5);
  Overlays().Push(IGSCENE_LESSON_SELECT, SCREEN_NOTHING, false);
  Frames(5);
  // Six steps down select lesson 6 with offset 3; two steps up select lesson 4 and leave the
  // offset alone, so the selection is on row 1. This state has to come back after the page and the
  // movie.
  for (int i = 0; i < 6; ++i) Press("down");  // lesson 6, lessons 3 to 6 shown
  Press("up");
  Press("up");                                 // lesson 4
  ASSERT_EQ(LessonSelectScene::sCurrentRow, 4);
  Press("a");
  EXPECT_EQ(Overlays().GetTopScene(), IGSCENE_LESSON);
  EXPECT_FALSE(Overlays().IsOnStack(IGSCENE_LESSON_SELECT)) << "replaced";
  // The list counts from 0 and the lesson from 1, so row value 4 becomes 5, the number used in the
  // text ids and the movie's name.
  EXPECT_EQ(LessonScene::mLessonIndex, 5);
  Frames(3);
  BaseSceneHandler* page = Top();
  ASSERT_NE(page, nullptr);
  TLTextInstance* title = Text(page, "title");
  TLTextInstance* body = Text(page, "body");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(title->m_LocStrId, tzStringLowerHash("TUTORIAL_INSTRUCTION_TITLE_5"));
  EXPECT_EQ(body->m_LocStrId, tzStringLowerHash("TUTORIAL_INSTRUCTION_BODY_5"));
  EXPECT_EQ(Wide(ticker->m_displayMessage), Wide(OverlayLocString(tzStringLowerHash("TUTORIAL_INSTRUCTION_TICKER_5"))));
  ASSERT_NE(ticker->m_scrollText, nullptr);
  EXPECT_TRUE(ticker->m_scrollText->m_messageFinishedCB.IsEmpty()) << "a chosen lesson's tip repeats";

  // A, and the frames until the movie's scene is in (the disc's movie may
  // end at once, bringing the page back).
  ASSERT_TRUE(PADLoadScriptText("0 0 -\n1 0 a\n2 0 -\n", "a"));
  InitPads();
  MoviePlayerScene* movie = nullptr;
  // Looks after every frame and stops as soon as the movie is on top, as waiting a fixed number of
  // frames could miss a short one.
  for (int i = 0; i < 4 && movie == nullptr; ++i) {
    Frame();
    movie = dynamic_cast<MoviePlayerScene*>(Top());
  }
  ASSERT_NE(movie, nullptr);
  EXPECT_STREQ(movie->mMovieFilename, "movies/lesson5.qmv");
  EXPECT_EQ(movie->mNextScene, IGSCENE_LESSON);
  EXPECT_TRUE(movie->mWithSound);
  EXPECT_FALSE(movie->mLoopMovie);
#if TZ_RELEASE
  // Over the page, which it goes back to by popping itself; it holds the input.
  EXPECT_EQ(Overlays().mCurrentStackDepth, 3u) << "the ticker, the page and the movie";
  EXPECT_FALSE(movie->mPushWithPop);
  EXPECT_TRUE(g_pFEInput->HasInputLock(movie));
  EXPECT_TRUE(Heard("sfx_accept"));
#else
  EXPECT_EQ(Overlays().mCurrentStackDepth, 2u) << "the ticker and the movie";
#endif
  int frames = 0;
  // The limit keeps a movie that does not end from hanging the test; the check after the loop then
  // reports it.
  while (Overlays().GetTopScene() != IGSCENE_LESSON && frames < 2000) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(Overlays().GetTopScene(), IGSCENE_LESSON) << "the page comes back after the movie";
  Frames(3);
  Press("b");
  Frames(3);
  auto* list = dynamic_cast<LessonSelectScene*>(Top());
  ASSERT_NE(list, nullptr);
  // The list is a new push, yet it opens where it was because its position is static: offset 3 and
  // lesson 4 give index 1.
  EXPECT_EQ(LessonSelectScene::sRowOffset, 3);
  EXPECT_EQ(list->mMenuItems.mCurrentIndex, 1);
  Press("b");
  EXPECT_EQ(Overlays().GetTopScene(), IGSCENE_SCORZA_101_PAUSE);
  // Leaving the list for the pause menu clears the position, so the next visit starts at the first
  // lesson.
  EXPECT_EQ(LessonSelectScene::sRowOffset, 0);
  EXPECT_EQ(LessonSelectScene::sCurrentRow, 0);
  EXPECT_TRUE(Heard("sfx_back"));
  // Put back so that the rest of the fixture finds the manager it created.
  GameSceneManager::CreateInstance();
}

TEST_F(PauseTest, YOnALessonsPageResumesTheMatch) {
  Info().mIsInScorza101Mode = true;
  OpenPause();
  // In the lesson menu the first entry opens the list of lessons; it does not resume, as the first
  // entry of the regular menu does.
  Press("a");
  ASSERT_EQ(Overlays().GetTopScene(), IGSCENE_LESSON_SELECT);
  Frames(3);
  Press("a");
  ASSERT_EQ(Overlays().GetTopScene(), IGSCENE_LESSON);
  Frames(3);
  // Y skips the list and the pause menu and ends the whole menu state in one step.
  Press("y");
  EXPECT_FALSE(FrontEnd::m_bInPauseMenuState);
  EXPECT_EQ(StateRequested(), GAMESTATE_MATCH_PLAY);
  EXPECT_FALSE(Overlays().IsOnStack(IGSCENE_LESSON));
}

TEST_F(PauseTest, RandomTipsNeverRepeatWithinFiveAndEachStartsAfterTheLastScrolledOut) {
  auto* ticker = dynamic_cast<KSBMessengerScene*>(
      static_cast<BaseOverlayHandler*>(Overlays().Push(OVERLAY_LESSON_TICKER, SCREEN_NOTHING, false)));
  ASSERT_NE(ticker, nullptr);
  Frames(5);
  std::vector<int> tips;
  for (int i = 0; i < 60; ++i) {
    if (i == 0) {
      // -1 asks for random tips in place of a given lesson's. It is needed only for the first;
      // every later tip is started by the finished callback of the one before.
      SetTickerLesson(-1);
    } else {
      ASSERT_NE(ticker->m_scrollText, nullptr);
      ASSERT_FALSE(ticker->m_scrollText->m_messageFinishedCB.IsEmpty());
      // Calls the callback directly instead of waiting for the text to scroll out, which keeps 60
      // tips quick to run.
      ticker->m_scrollText->m_messageFinishedCB();
    }
    int tip = -1;
    // The ticker shows just text, so the tip is found by comparing with every lesson's string. Ids
    // count from 1 and tips from 0; no match leaves -1 and fails the check below.
    for (int t = 0; t < LESSON_COUNT; ++t) {
      char id[48];
      std::snprintf(id, sizeof id, "TUTORIAL_INSTRUCTION_TICKER_%d", t + 1);
      if (Wide(ticker->m_displayMessage) == Wide(OverlayLocString(tzStringLowerHash(id)))) tip = t;
    }
    ASSERT_GE(tip, 0) << "a tip's text";
    tips.push_back(tip);
  }
  // Each tip is compared with the LESSON_TIP_HISTORY tips after it, so with a history of five, tip
  // 0 is held against tips 1 to 5 and may come again at 6.
  for (size_t i = 0; i < tips.size(); ++i)
    for (size_t j = i + 1; j < tips.size() && j <= i + LESSON_TIP_HISTORY; ++j)
      EXPECT_NE(tips[i], tips[j]) << i << " and " << j;
  EXPECT_GT(std::set<int>(tips.begin(), tips.end()).size(), static_cast<size_t>(LESSON_TIP_HISTORY));
}

// ---- the quick gameplay options ------------------------------------------------------------------------

TEST_F(PauseTest, TheQuickOptionsKeepTheFirstVisitsChangesAndNeverTouchTheSavedSettings) {
  SetState(GAMESTATE_FRONT_END);
  // False means that no settings have been made for the coming game yet, so the first visit starts
  // from the saved ones.
  Info().mUseCurGameSettings = false;
  // A copy by value, so the comparisons below are with the settings as they were before either
  // visit.
  const GameplaySettings saved = Info().mUserInfo.mGameplayOptions;
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    auto* quick = Push<QuickGameplayOptionsScene>(SCENE_QUICK_GAMEPLAY_OPTIONS);
    ASSERT_TRUE(Settle(quick));
    ASSERT_NE(quick->m_gameplayMenu, nullptr);
    EXPECT_TRUE(Info().mUseCurGameSettings);
    // Only the first visit changes the level. The second changes nothing and must still find it,
    // which would fail if opening the page copied the saved settings again.
    if (visit == 0) {
      Press("right");
      EXPECT_NE(Info().mCurGameGameplayOptions.SkillLevel, saved.SkillLevel);
    }
    Press("a");
    EXPECT_EQ(Scenes().GetTopScene(), SCENE_QUICK_GAMEPLAY_OPTIONS) << "A does nothing";
    Press("b");
    EXPECT_FALSE(Scenes().IsOnStack(SCENE_QUICK_GAMEPLAY_OPTIONS));
    // The pointer serves only as the lock's key here; the page is already off the stack.
    EXPECT_FALSE(g_pFEInput->HasInputLock(quick));
    EXPECT_TRUE(Heard("sfx_back"));
    EXPECT_NE(Info().mCurGameGameplayOptions.SkillLevel, saved.SkillLevel) << "kept";
    EXPECT_EQ(Info().mUserInfo.mGameplayOptions.SkillLevel, saved.SkillLevel);
  }
  Info().mUseCurGameSettings = false;
}

}  // namespace
