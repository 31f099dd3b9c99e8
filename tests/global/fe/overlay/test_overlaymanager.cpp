// The overlay manager over the disc's overlays: the HUD's slides around
// kick-offs, goals, super shots and slow motion, the timed slide standing
// still outside match play, the end-of-match summary, a demonstration's
// visibility rule and the overlays hidden and restored by game state.
#include "tests/global/fe/overlay/matchoverlaystest.h"

#include "global/src/fe/scenehandlers.h"

using namespace matchoverlaystest;

namespace {

using fetestscenes::kDt;

// Drives a running set of match overlays by sending game events and stepping frames, then reads
// back which slide the HUD stands on and the manager's pending delay. SetUp starts the overlays
// and keeps the HUD, and most cases first bring it in with a kick-off. Events act in two ways:
// some move the HUD at once, others set mHUDDelay, which frames of match play run down before the
// slide changes. Cases therefore check either straight after an event or on both sides of its
// delay.
class OverlayManagerTest : public MatchOverlaysTest {
protected:
  void SetUp() override {
    MatchOverlaysTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so it has to be asked
    // about here before anything is started on a broken stack.
    if (HasFatalFailure()) return;
    m_pHUD = StartMatchOverlays();
    ASSERT_NE(m_pHUD, nullptr);
  }

  // Frames of dt for about `seconds`.
  static void Run(f32 seconds) {
    // Adding a half before the cast rounds to the nearest whole frame, so a quotient that lands
    // just under a whole number doesn't lose a frame.
    const int frames = static_cast<int>(seconds / kDt + 0.5f);
    for (int i = 0; i < frames; ++i) Frame(kDt);
  }
  static OverlayManager& Overlays() { return *OverlayManager::s_pInstance; }

  // Kick-off, then the quarter second: the HUD is in.
  void KickOffAndSlideIn() {
    Send(GE_KICKOFF);
    // 0.3 s leaves a margin of 0.05 s over the quarter-second delay.
    Run(0.3f);
    ASSERT_EQ(HUDSlide(m_pHUD), "IN");
  }

  HUDOverlay* m_pHUD = nullptr;
};

TEST_F(OverlayManagerTest, TheHUDStartsHiddenAndOutAndTheKickOffShowsItThenSlidesItIn) {
  EXPECT_FALSE(m_pHUD->m_bVisible);
  EXPECT_EQ(HUDSlide(m_pHUD), "OUT");
  EXPECT_EQ(Overlays().mIsHUDSlideIn, 0);

  // Showing and sliding are separate: the kick-off makes the HUD visible within the call, while
  // the slide waits for the delay to run down.
  Send(GE_KICKOFF);
  EXPECT_TRUE(m_pHUD->m_bVisible) << "shown at once";
  EXPECT_EQ(HUDSlide(m_pHUD), "OUT");
  Run(0.2f);
  EXPECT_EQ(HUDSlide(m_pHUD), "OUT") << "still out at 0.2 s";
  // The two runs add up to 0.26 s and so bracket the 0.25 s delay, 0.05 s before it and 0.01 s
  // after.
  Run(0.06f);
  EXPECT_EQ(HUDSlide(m_pHUD), "IN") << "in by 0.26 s";
  EXPECT_EQ(Overlays().mIsHUDSlideIn, 1);
  EXPECT_EQ(m_pHUD->mIsHUDSlideIn, 1) << "the HUD's flag follows";
  // Zero means that no timed slide is pending.
  EXPECT_FLOAT_EQ(Overlays().mHUDDelay, 0.0f);
}

TEST_F(OverlayManagerTest, AnOrdinaryGoalSlidesTheHUDOutHalfASecondOfPlayLaterAndTheKickOffBringsItBack) {
  KickOffAndSlideIn();
  // Goal type 0 stands for the ordinary goal here, in contrast to the two super-shot types of the
  // next case.
  SendGoal(0);
  EXPECT_TRUE(isGoalScored);
#if TZ_RELEASE
  EXPECT_EQ(HUDSlide(m_pHUD), "OUT") << "the release program's HUD goes at once";
#else
  Run(0.44f);
  EXPECT_EQ(HUDSlide(m_pHUD), "IN");
  // 0.44 s and then 0.52 s in all: the half-second delay ends between the two checks.
  Run(0.08f);
  EXPECT_EQ(HUDSlide(m_pHUD), "OUT");
#endif
  EXPECT_EQ(m_pHUD->mIsHUDSlideIn, 0);

  // The next kick-off brings it back a quarter second on.
  Send(GE_KICKOFF);
  // The kick-off clears the goal mark, which would otherwise keep the HUD out at a later super
  // shot's end.
  EXPECT_FALSE(isGoalScored);
  Run(0.3f);
  EXPECT_EQ(HUDSlide(m_pHUD), "IN");
}

TEST_F(OverlayManagerTest, SuperShotGoalsLeaveTheHUDOutPastTheSuperShotsEnd) {
  for (u16 type : {GOAL_TYPE_SUPER_SHOT, GOAL_TYPE_CAPTAIN_SHOOT_TO_SCORE}) {
    SCOPED_TRACE(type);
    // The second pass starts with the HUD out and a goal marked by the first, so this kick-off
    // also has to undo both.
    KickOffAndSlideIn();
    Send(GE_SUPER_SHOT_START);
    EXPECT_EQ(HUDSlide(m_pHUD), "OUT") << "out at the super shot's start";
    SendGoal(type);
    // The HUD is already out, so its slide can't tell whether the goal started a timer; the delay
    // can.
    EXPECT_FLOAT_EQ(Overlays().mHUDDelay, 0.0f) << "no timed slide for a super-shot goal";
    Send(GE_SUPER_SHOT_END);
    // One second outlasts both the quarter-second and the half-second delay, so a late slide-in
    // would show.
    Run(1.0f);
    EXPECT_EQ(HUDSlide(m_pHUD), "OUT") << "a goal was scored: the super shot's end leaves it out";
  }
}

// The same start and end events as above without a goal between them. No frame runs after either
// event, so both slides must happen inside the call.
TEST_F(OverlayManagerTest, AGoallessSuperShotSlidesOutAtItsStartAndInAtItsEnd) {
  KickOffAndSlideIn();
  Send(GE_SUPER_SHOT_START);
  EXPECT_EQ(HUDSlide(m_pHUD), "OUT");
  EXPECT_EQ(Overlays().mIsHUDSlideIn, 0);
  Send(GE_SUPER_SHOT_END);
  EXPECT_EQ(HUDSlide(m_pHUD), "IN") << "at once";
  EXPECT_EQ(Overlays().mIsHUDSlideIn, 1);
}

TEST_F(OverlayManagerTest, SlowMotionSlidesOutAndBackASecondAfterItsEndButALoneEndDoesNothing) {
  KickOffAndSlideIn();
  Send(GE_RECEIVE_PASS);
  EXPECT_TRUE(isSlowMotionOn);
  EXPECT_EQ(HUDSlide(m_pHUD), "OUT");
  Send(GE_PASS_TARGET_CLEARED);
  EXPECT_FALSE(isSlowMotionOn);
  // Checked at 0.9 s and again at 1.02 s, on either side of the one-second delay.
  Run(0.9f);
  EXPECT_EQ(HUDSlide(m_pHUD), "OUT");
  Run(0.12f);
  EXPECT_EQ(HUDSlide(m_pHUD), "IN") << "a second after the end";

  // A second end without a start: nothing pending, the HUD stays.
  Overlays().SlideHUDOutNow();
  // The HUD was put out by hand first, so a slide-in wrongly started by this event would be seen.
  Send(GE_PASS_TARGET_CLEARED);
  EXPECT_FLOAT_EQ(Overlays().mHUDDelay, 0.0f);
  // Longer than the one-second delay that a real end of slow motion would set.
  Run(1.5f);
  EXPECT_EQ(HUDSlide(m_pHUD), "OUT");
}

// The kick-off sets the delay during match play. Each other state then runs a full second, four
// times the delay, and the delay must still hold its whole starting value.
TEST_F(OverlayManagerTest, TheTimedSlideStandsStillOutsideMatchPlay) {
  Send(GE_KICKOFF);
  for (u32 state : {GAMESTATE_PAUSED, GAMESTATE_AUTO_REPLAY, GAMESTATE_CUTSCENE}) {
    SCOPED_TRACE(state);
    SetState(state);
    Run(1.0f);
    EXPECT_FLOAT_EQ(Overlays().mHUDDelay, OVERLAY_KICKOFF_SLIDE_IN_DELAY);
    EXPECT_EQ(HUDSlide(m_pHUD), "OUT");
  }
  SetState(GAMESTATE_MATCH_PLAY);
  // Nothing was used up in the three seconds before, so the full quarter second still has to pass
  // here.
  Run(0.3f);
  EXPECT_EQ(HUDSlide(m_pHUD), "IN") << "it resumes in match play";
}

TEST_F(OverlayManagerTest, TheEndOfTheMatchPushesTheSummaryWithTheAOnlyPromptAndSlidesTheHUDOut) {
  KickOffAndSlideIn();
  Send(GE_PRESENTATION_FINISHED);
  EXPECT_EQ(HUDSlide(m_pHUD), "OUT") << "at once";
  EXPECT_EQ(Overlays().GetTopScene(), OVERLAY_SUMMARY);
  auto* summary = static_cast<SummaryOverlay*>(Overlays().GetScene(OVERLAY_SUMMARY));
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->mButtonState, SummaryOverlay::BS_A_ONLY);
  WaitForScenes();
}

// These are the two events that show the HUD and push the summary during match play, so each
// expectation below negates one of their effects.
TEST_F(OverlayManagerTest, EventsInTheFrontEndStateChangeNothing) {
  SetState(GAMESTATE_FRONT_END);
  Send(GE_KICKOFF);
  Send(GE_PRESENTATION_FINISHED);
  EXPECT_FALSE(m_pHUD->m_bVisible);
  EXPECT_FLOAT_EQ(Overlays().mHUDDelay, 0.0f);
  EXPECT_FALSE(Overlays().IsOnStack(OVERLAY_SUMMARY));
}

TEST_F(OverlayManagerTest, AGoalWithoutItsPayloadOnlyMarksTheGoal) {
  KickOffAndSlideIn();
  // SendGoal supplies the goal's details; a bare event sets the mark but starts no slide, even
  // after twice the ordinary delay.
  Send(GE_GOAL_SCORED);   // no payload
  EXPECT_TRUE(isGoalScored);
  EXPECT_FLOAT_EQ(Overlays().mHUDDelay, 0.0f);
  Run(1.0f);
  EXPECT_EQ(HUDSlide(m_pHUD), "IN");
}

TEST_F(OverlayManagerTest, SetVisibleFollowsTheMaskUnlessForced) {
  BaseSceneHandler* goal = Overlays().GetScene(OVERLAY_GOAL);
  ASSERT_NE(goal, nullptr);
  // Asking for the opposite of the present state makes the case independent of how the goal
  // overlay starts.
  const bool before = goal->m_bVisible;
  Overlays().SetVisible(OVERLAY_GOAL, !before, false);
  EXPECT_EQ(goal->m_bVisible, before) << "the goal overlay's mask holds only the replay";
  Overlays().SetVisible(OVERLAY_GOAL, !before, true);
  EXPECT_EQ(goal->m_bVisible, !before) << "forced";
  Overlays().SetVisible(OVERLAY_HUD, true, false);
  EXPECT_TRUE(m_pHUD->m_bVisible) << "the HUD's mask holds match play";
  // There is no expectation here: the call passes by returning although the scene isn't there.
  Overlays().SetVisible(OVERLAY_WINNER, true, true);   // not loaded: nothing
}

TEST_F(OverlayManagerTest, AStateChangeRestoresOnlyTheOverlaysThatShowed) {
  BaseSceneHandler* text = Overlays().GetScene(OVERLAY_TEXT);
  ASSERT_NE(text, nullptr);
  // One overlay is shown and one hidden, so that restoring can be told apart from simply showing
  // everything.
  m_pHUD->SetVisible(true);
  text->SetVisible(false);

  SetState(GAMESTATE_AUTO_REPLAY);
  // The transition saves the overlay's visibility in mWasLastVisible before hiding it, and the way
  // back reads that flag.
  Overlays().HandleStateTransition(GAMESTATE_MATCH_PLAY, GAMESTATE_AUTO_REPLAY);
  EXPECT_FALSE(m_pHUD->m_bVisible) << "outside the HUD's mask";
  EXPECT_TRUE(m_pHUD->mWasLastVisible);
  EXPECT_FALSE(text->m_bVisible);
  EXPECT_FALSE(static_cast<BaseOverlayHandler*>(text)->mWasLastVisible);

  SetState(GAMESTATE_MATCH_PLAY);
  Overlays().HandleStateTransition(GAMESTATE_AUTO_REPLAY, GAMESTATE_MATCH_PLAY);
  EXPECT_TRUE(m_pHUD->m_bVisible) << "it showed before";
  EXPECT_FALSE(text->m_bVisible) << "it was hidden before: it stays hidden";
}

TEST_F(OverlayManagerTest, TheInGameMenusOnTheStackAreLeftAlone) {
  BaseSceneHandler* pause = Overlays().Push(IGSCENE_PAUSE, SCREEN_NOTHING, false);
  ASSERT_NE(pause, nullptr);
  WaitForScenes();
  // The menu is visible and on the same stack, yet the transition that hides the HUD must pass
  // over it.
  Overlays().HandleStateTransition(GAMESTATE_MATCH_PLAY, GAMESTATE_AUTO_REPLAY);
  EXPECT_TRUE(pause->m_bVisible);
  Overlays().Pop();
}

TEST_F(OverlayManagerTest, TheTextOverlayTakesSlideRequestsOnceItIsPushed) {
  auto* text = static_cast<InGameTextOverlay*>(Overlays().GetScene(OVERLAY_TEXT));
  ASSERT_EQ(Overlays().mInGameTextOverlay, text);
  Overlays().SetCurrentTextOverlaySlide(SLIDE_NAME_TEXT_REPLAY);
  // The request is stored as a pending name; the case doesn't wait for the slide itself to change.
  EXPECT_EQ(text->mPendingSlideName, SLIDE_NAME_TEXT_REPLAY);
}

// Derives from the base fixture because OverlayManagerTest's SetUp would already have started the
// overlays without the demo flag.
class DemoOverlayManagerTest : public MatchOverlaysTest {};

TEST_F(DemoOverlayManagerTest, InADemonstrationOnlyTheHUDObeysSetVisible) {
  HUDOverlay* hud = StartMatchOverlays(/*demo=*/true);
  ASSERT_NE(hud, nullptr);
  OverlayManager& overlays = *OverlayManager::s_pInstance;
  BaseSceneHandler* goal = overlays.GetScene(OVERLAY_GOAL);
  BaseSceneHandler* text = overlays.GetScene(OVERLAY_TEXT);
  ASSERT_NE(goal, nullptr);
  const bool goalBefore = goal->m_bVisible;
  overlays.SetVisible(OVERLAY_GOAL, !goalBefore, true);
  EXPECT_EQ(goal->m_bVisible, goalBefore) << "ignored, even forced";
  overlays.SetVisible(OVERLAY_HUD, true, true);
  EXPECT_TRUE(hud->m_bVisible);

  // The post-reset event leaves the text overlay alone in a demonstration.
  text->SetVisible(true);
  // The text was shown through the scene itself, since the manager's SetVisible ignores it in a
  // demonstration.
  Send(GE_POST_RESET);
  EXPECT_TRUE(text->m_bVisible);
}

#if TZ_RELEASE
TEST_F(DemoOverlayManagerTest, TheDemonstrationBannerShowsOnce) {
  StartMatchOverlays(/*demo=*/true);
  OverlayManager& overlays = *OverlayManager::s_pInstance;
  BaseSceneHandler* demo = overlays.GetScene(OVERLAY_DEMO);
  ASSERT_NE(demo, nullptr);
  // Hidden first, so that the banner seen afterwards can only come from ShowDemoSlide.
  demo->SetVisible(false);
  overlays.ShowDemoSlide();
  EXPECT_TRUE(demo->m_bVisible);
  EXPECT_TRUE(overlays.mIsDemoSlideVisible);
  demo->SetVisible(false);
  // Hiding the scene directly leaves mIsDemoSlideVisible set, and that flag makes the second call
  // do nothing.
  overlays.ShowDemoSlide();
  EXPECT_FALSE(demo->m_bVisible) << "not shown again while it counts as shown";
}
#endif

// The counterpart of the demonstration case: the same event does hide the text in an ordinary
// match.
TEST_F(MatchOverlaysTest, ThePostResetHidesTheTextOverlayInsideItsMask) {
  StartMatchOverlays();
  BaseSceneHandler* text = OverlayManager::s_pInstance->GetScene(OVERLAY_TEXT);
  ASSERT_NE(text, nullptr);
  text->SetVisible(true);
  Send(GE_POST_RESET);
  EXPECT_FALSE(text->m_bVisible);
}

}  // namespace
