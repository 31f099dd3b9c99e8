// The front end's state machine over a match with scripted pads: START and
// pulled pads open the menus on the overlay manager, a demonstration ends on
// a face button or START or its time-out, the match's end shuts the pause
// watch until the kick-off reset, and the menus open and close in their
// order.  The overlays push onto the real scene manager over stand-in
// packages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/feresourcemanager.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/pad/platpad.h"
#include "global/src/camera/animcamera.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/frontend.h"
#include "global/src/fe/scrolltext.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "sdk/pad/pad.h"
#include "tests/global/fe/standinpackages.h"
#include "tests/support/fetestframe.h"

namespace {

using fetestscenes::kDt;

// The frame of the scripts' presses; a press is held for one frame.
constexpr int kPressFrame = 5;

// Every event raised while the test runs, by number, in order.
std::vector<u32> g_Raised;
// Runs when the event manager dispatches, not when an event is created, so g_Raised lags behind
// until Raised() dispatches the queue.
void NoteEvent(Event* event, void*) { g_Raised.push_back(event->m_uEventID); }

// FrontEnd keeps its state in statics, and the managers are singletons, so one test's leavings
// would reach the next. SetUp builds the managers afresh and puts back what the loader does not;
// each test then calls Start itself, before or after setting the fields it is about, and steps
// frames with RunGameTo, RunFrontEndTo or direct calls of Update. What the front end asked for is
// read back from the overlay stack, the task manager's pending state and the recorded events.
class FrontEndTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    tzInitFileSystem();
    s_pPackages = new standin::Packages();
    s_pPackages->Write();
    // The task manager and the event manager are made only when there is none yet, and
    // TearDownTestSuite leaves both alive. NoteEvent therefore stays registered after the suite,
    // which works because it touches nothing but the file-level g_Raised.
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_MATCH_PLAY);
    if (g_pEventManager == nullptr) EventManager::Create(64, 64);
    g_pEventManager->AddEventHandler(&NoteEvent, nullptr, 0xFFFFFFFFu);
  }
  static void TearDownTestSuite() {
    delete s_pPackages;
    s_pPackages = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(s_pPackages->Select());
    FEInput::Initialize();
    g_pFEInput->Reset();
    FEResourceManager::CreateInstance();
    FESceneManager::CreateInstance();
    GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    GameInfoManager::s_pInstance->mCurrentMode = GM_FRIENDLY;
    GameInfoManager::s_pInstance->mIsInScorza101Mode = false;
    GameInfoManager::s_pInstance->ResetPlayingSides();
    OverlayManager::CreateInstance();
    // The two fields play different parts. The current state is what the pause watch looks at, so
    // a test sets it by hand to pretend the game is paused; the pending state is what the front
    // end requests, and TaskRequested() reads it. Both start as match play so that a later
    // GAMESTATE_PAUSED can only be a new request.
    tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_MATCH_PLAY;
    tzTaskManager::m_pInstance->m_PendingState = GAMESTATE_MATCH_PLAY;
    // StartLoad leaves this flag as it finds it, so it has to be cleared here: a match ended in
    // one test would otherwise keep START from opening the menu in the next.
    FrontEnd::m_bGameOver = 0;
    FrontEnd::m_feStatePrevious = eFE_INVALID;
    Config::Global().Set("enable_pad_monkey", false);
    cPadManager::m_Transitions = true;
    // Dispatching before clearing flushes events still queued from the set-up or an earlier test.
    // Clearing alone would let them turn up in the first Raised() of this test.
    g_pEventManager->DispatchEvents();
    g_Raised.clear();
  }
  // The overlay manager goes first, while the scene manager its overlays were pushed onto still
  // exists. Pushes and pops still waiting are then processed, so that PopAllScenes works on the
  // real stack, and the scene manager is destroyed only once that is empty.
  void TearDown() override {
    OverlayManager::DestroyInstance();
    GameInfoManager::DestroyInstance();
    FESceneManager* scenes = FESceneManager::s_pInstance;
    scenes->ProcessPushPopQueue();
    fetestscenes::PopAllScenes(*scenes);
    FESceneManager::DestroyInstance();
    FEResourceManager::DestroyInstance();
    g_pFEInput->Reset();
    PADClearScript();
  }

  // The pads follow the script from here; then the loader readies the front
  // end with the pads plugged in as the script has them.
  void Start(const std::string& script) {
    // A failed ASSERT here leaves Start only, not the test that called it; the test runs on with
    // the failure recorded.
    ASSERT_TRUE(PADLoadScriptText(script.c_str(), "front end test"));
    InitPads();
    m_Frame = 0;
    // One pad frame must pass before StartLoad, because the loader copies which pads are plugged
    // in into m_ctrlConnectedState. It uses up the script's frame 0, so m_Frame is 1 when Start
    // returns.
    Pads();
    ASSERT_TRUE(TheFELoader.StartLoad(nullptr));
#if TZ_RELEASE
    FrontEnd::m_pauseDelay = 0.0f;   // START pauses at once
#endif
  }
  // One frame of the pads.
  void Pads() {
    fetestscenes::PadFrame(kDt);
    ++m_Frame;
  }
  // Frames of the pads and of `step` up to and including the script's frame.
  template <typename Step>
  void RunTo(int frame, Step step) {
    // m_Frame is the next script frame to be read, so the bound is inclusive. Straight after Start
    // it is 1, and RunTo(7, step) makes 7 passes over frames 1 to 7 and leaves it at 8. A second
    // call carries on from there, and one with a frame already passed does nothing.
    while (m_Frame <= frame) {
      Pads();
      step();
    }
  }
  void RunGameTo(int frame) {
    RunTo(frame, [] { FrontEnd::UpdateForGame(kDt); });
  }
  // Update steps the state machine, making the pending state current and then running it, so a
  // state requested in one frame is entered in the next. RunGameTo calls the in-game pad watch
  // directly, whichever state the front end is in.
  void RunFrontEndTo(int frame) {
    RunTo(frame, [] { FrontEnd::Update(kDt); });
  }

  static OverlayManager& Overlays() { return *OverlayManager::s_pInstance; }
  static u32 TaskRequested() { return tzTaskManager::m_pInstance->m_PendingState; }
  static void Raise(u32 type) {
    Event* event = g_pEventManager->CreateValidEvent(type, 20);
    ASSERT_NE(event, nullptr);
    // The handler is called directly, so the front end has reacted by the time Raise returns and
    // the test need not dispatch first.
    FrontEnd::FEEventHandler(event, nullptr);
  }
  // The events raised since the last call.
  static std::vector<u32> Raised() {
    // Queued events must be dispatched before the swap or they would be missing from the result.
    // The swap also empties g_Raised, so a call whose result is ignored serves to drop everything
    // raised so far.
    g_pEventManager->DispatchEvents();
    std::vector<u32> out;
    out.swap(g_Raised);
    return out;
  }
  // Loads what is queued and lets the resource manager settle it.
  static void SettleScenes() {
    // Loading takes several passes of queue, file system and resource manager. The limit of 20
    // keeps a scene that never becomes valid from hanging the test; running out is not reported,
    // so a test that depends on it asserts AreAllScenesValid() itself.
    for (int i = 0; i < 20 && !FESceneManager::s_pInstance->AreAllScenesValid(); ++i) {
      FESceneManager::s_pInstance->ProcessPushPopQueue();
      tzServiceFileSystem();
      FEResourceManager::s_pInstance->Update(kDt);
    }
  }

  static inline standin::Packages* s_pPackages = nullptr;
  int m_Frame = 0;
};

// Four pads plugged in, nothing pressed.
std::string Plugged() { return "0 0 -\n0 1 -\n0 2 -\n0 3 -\n"; }
// A one-frame press on a pad at kPressFrame.
std::string Press(int pad, const char* buttons) {
  // Press(1, "start") gives "5 1 start" and "6 1 -", the second line letting go of the button one
  // frame later.
  const std::string p = std::to_string(pad);
  return std::to_string(kPressFrame) + " " + p + " " + buttons + "\n" + std::to_string(kPressFrame + 1) + " " + p +
         " -\n";
}

// Pad 2 comes first in the script, so the stored pad 1 follows from the pad number and not from
// the order of the lines. The three frames after the press show that no second menu is stacked on
// the first.
TEST_F(FrontEndTest, StartOnTwoPadsInOneFrameStoresTheLowerAndOpensOneMenu) {
  Start(Plugged() + Press(2, "start") + Press(1, "start"));
  RunGameTo(kPressFrame + 3);
  EXPECT_EQ(FrontEnd::m_hitStartPad, eFEINPUT_PAD(1));
  EXPECT_EQ(FrontEnd::m_bInPauseMenuState, 1);
  EXPECT_EQ(FrontEnd::m_menuType, FrontEnd::MET_PAUSE);
  ASSERT_EQ(Overlays().mCurrentStackDepth, 1u) << "one menu";
  EXPECT_EQ(Overlays().m_sceneStack[0], IGSCENE_PAUSE);
  EXPECT_EQ(FrontEnd::m_feStatePending, eFE_PROCESS_MENU_INPUT);
  EXPECT_EQ(TaskRequested(), GAMESTATE_PAUSED);
}

TEST_F(FrontEndTest, StartWhileTheGameIsPausedOpensNothing) {
  Start(Plugged() + Press(0, "start"));
  tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_PAUSED;
  RunGameTo(kPressFrame + 3);
  EXPECT_EQ(FrontEnd::m_bInPauseMenuState, 0);
  EXPECT_EQ(FrontEnd::m_hitStartPad, FE_ALL_PADS);
  EXPECT_EQ(Overlays().mCurrentStackDepth, 0u);
  EXPECT_TRUE(Raised().empty());
}

// Both passes share one fixture, so each sets the sides, the pending state and the script again,
// and Start reads all four pads as plugged in anew.
TEST_F(FrontEndTest, APulledPadOpensChooseSidesOnlyWhenItPlaysASide) {
  for (bool playing : {true, false}) {
    SCOPED_TRACE(playing ? "pad 2 plays a side" : "pad 2 plays no side");
    GameInfoManager::s_pInstance->ResetPlayingSides();
    GameInfoManager::s_pInstance->SetPlayingSide(0, 0);
    if (playing) GameInfoManager::s_pInstance->SetPlayingSide(2, 1);
    tzTaskManager::m_pInstance->m_PendingState = GAMESTATE_MATCH_PLAY;
    Start(Plugged() + std::to_string(kPressFrame) + " 2 unplugged\n");
    EXPECT_EQ(FrontEnd::m_ctrlConnectedState[2], 1) << "the loader reads who is plugged in";
    RunGameTo(kPressFrame + 3);
    EXPECT_EQ(FrontEnd::m_ctrlConnectedState[2], 0) << "noted as pulled either way";
    if (playing) {
      EXPECT_EQ(FrontEnd::m_menuType, FrontEnd::MET_CHOOSESIDES);
      ASSERT_EQ(Overlays().mCurrentStackDepth, 1u);
      EXPECT_EQ(Overlays().m_sceneStack[0], IGSCENE_CHOOSE_SIDES);
      EXPECT_EQ(TaskRequested(), GAMESTATE_PAUSED);
      // The second pass expects an empty overlay stack, so the menu opened by the first has to go.
      Overlays().PopEntireStack();
      FrontEnd::m_bInPauseMenuState = 0;
    } else {
      EXPECT_EQ(FrontEnd::m_bInPauseMenuState, 0);
      EXPECT_EQ(Overlays().mCurrentStackDepth, 0u);
      EXPECT_EQ(TaskRequested(), GAMESTATE_MATCH_PLAY);
    }
    PADClearScript();
  }
}

TEST_F(FrontEndTest, ADemonstrationEndsOnAFaceButtonOrStartButNotTheDPad) {
  struct Case {
    const char* buttons;
    bool ends;
  };
  const Case cases[] = {{"a", true},    {"b", true},     {"x", true},     {"y", true},     {"start", true},
                        {"up", false},  {"down", false}, {"left", false}, {"right", false}, {"z", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons);
    GameInfoManager::s_pInstance->mCurrentMode = GM_DEMO;
    tzTaskManager::m_pInstance->m_PendingState = GAMESTATE_MATCH_PLAY;
    Start(Plugged() + Press(3, c.buttons));
    // The release program takes the press only after its first seconds.
    FrontEnd::m_fDemoTimeElapsed = 4.0f;
    // Seven updates, for frames 1 to 7 with the press in frame 5. When the press ends the
    // demonstration, the time restarts and has only the last few frames on it, well under 1.0;
    // otherwise it is 4.0 plus seven steps.
    RunFrontEndTo(kPressFrame + 2);
    if (c.ends) {
      EXPECT_EQ(TaskRequested(), GAMESTATE_FRONT_END);
      EXPECT_LT(FrontEnd::m_fDemoTimeElapsed, 1.0f) << "the time starts again";
    } else {
      EXPECT_EQ(TaskRequested(), GAMESTATE_MATCH_PLAY);
      EXPECT_FLOAT_EQ(FrontEnd::m_fDemoTimeElapsed, 4.0f + (kPressFrame + 2) * kDt) << "the time goes on";
    }
    EXPECT_EQ(Overlays().mCurrentStackDepth, 0u) << "a demonstration never pauses";
    PADClearScript();
  }
}

TEST_F(FrontEndTest, ADemonstrationEndsAtSixtySeconds) {
  GameInfoManager::s_pInstance->mCurrentMode = GM_DEMO;
  Start(Plugged());
  EXPECT_FLOAT_EQ(DemoModeTimeOut(), 60.0f);
  // Whole seconds add up exactly in a float, so 59 updates give 59.0 and the next one lands on
  // 60.0 itself. That pins the limit as inclusive: reaching it is enough to end the demonstration.
  for (int second = 1; second < 60; ++second) FrontEnd::Update(1.0f);
  EXPECT_FLOAT_EQ(FrontEnd::m_fDemoTimeElapsed, 59.0f);
  EXPECT_EQ(TaskRequested(), GAMESTATE_MATCH_PLAY);
  FrontEnd::Update(1.0f);
  EXPECT_EQ(TaskRequested(), GAMESTATE_FRONT_END) << "at 60.0 s exactly";
  EXPECT_EQ(FrontEnd::m_fDemoTimeElapsed, 0.0f);
}

TEST_F(FrontEndTest, AfterTheMatchEndsStartDoesNothingUntilTheKickOffReset) {
  // There are two presses of START: the one in frame 5 falls after the match's end and must be
  // ignored, the one in frame 20 comes after the kick-off and must pause.
  Start(Plugged() + Press(0, "start") + "20 0 start\n21 0 -\n");
  Raise(GE_PRESENTATION_FINISHED);
  EXPECT_EQ(FrontEnd::m_bGameOver, 1);
  EXPECT_EQ(FrontEnd::m_feStatePending, eFE_END_GAME);
  RunGameTo(kPressFrame + 3);
  EXPECT_EQ(FrontEnd::m_bInPauseMenuState, 0);
  EXPECT_EQ(Overlays().mCurrentStackDepth, 0u);

  Raise(GE_KICKOFF);
  EXPECT_EQ(FrontEnd::m_feStatePending, eFE_PRE_GAME_START);
  FrontEnd::Update(kDt);   // enters the pre-game start: the match may begin
  EXPECT_EQ(FrontEnd::m_feStateCurrent, eFE_PRE_GAME_START);
  EXPECT_EQ(FrontEnd::m_bGameOver, 0);
  EXPECT_EQ(FrontEnd::m_feStatePending, eFE_INGAME);
  EXPECT_EQ(TaskRequested(), GAMESTATE_MATCH_PLAY);
  tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_MATCH_PLAY;
  // Carries on from frame 9. START in frame 20 opens the menu and sets the pending state; frame 21
  // is needed for that state to become the current one.
  RunFrontEndTo(21);
  EXPECT_EQ(FrontEnd::m_feStateCurrent, eFE_PROCESS_MENU_INPUT) << "START pauses again";
  EXPECT_EQ(FrontEnd::m_hitStartPad, eFEINPUT_PAD(0));
  ASSERT_EQ(Overlays().mCurrentStackDepth, 1u);
  EXPECT_EQ(Overlays().m_sceneStack[0], IGSCENE_PAUSE);
  EXPECT_EQ(FrontEnd::m_feStatePrevious, eFE_INGAME);
}

TEST_F(FrontEndTest, EnterMenuStateKeepsItsOrder) {
  Start(Plugged());
  FrontEnd::m_feStateCurrent = eFE_INGAME;
  BaseSceneHandler* loading = Overlays().Push(SCENE_SUPER_LOADING, SCREEN_NOTHING, false);
  ASSERT_NE(loading, nullptr);
  // The loading scene must really be on the scene manager's stack, not just queued, or the count
  // of 0 checked further down would prove nothing.
  SettleScenes();
  ASSERT_EQ(FESceneManager::s_pInstance->GetStackCount(), 1u);
  // Set to one pad so that the return to FE_ALL_PADS can be seen.
  PauseMenuScene::mControllingInput = eFEINPUT_PAD(2);
  Raised();

  FrontEnd::EnterMenuState(FrontEnd::MET_PAUSE);
  EXPECT_EQ(FrontEnd::m_feStatePrevious, eFE_INGAME);
  EXPECT_EQ(FrontEnd::m_lastTaskState, GAMESTATE_MATCH_PLAY);
  EXPECT_EQ(TaskRequested(), GAMESTATE_PAUSED);
  ASSERT_EQ(Overlays().mCurrentStackDepth, 1u) << "the loading scene gave way to the pause menu";
  EXPECT_EQ(Overlays().m_sceneStack[0], IGSCENE_PAUSE);
  // The count of 0 together with a queue of 1 shows the order. Had the loading scene's pop been
  // left in the queue, the stack would still hold 1 scene and the queue 2 messages.
  EXPECT_EQ(FESceneManager::s_pInstance->GetStackCount(), 0u) << "its pop was processed before the menu's push";
  EXPECT_EQ(FEGetQueuedPushPopCount(), 1u);
  EXPECT_EQ(PauseMenuScene::mControllingInput, FE_ALL_PADS);
  EXPECT_EQ(FrontEnd::m_feStatePending, eFE_PROCESS_MENU_INPUT);
  EXPECT_EQ(cPadManager::GetPad(0)->m_bMapLeftAnalogToDPad, 1);
#if TZ_RELEASE
  // The order of the events counts as well as their number. Outside the release program the sounds
  // are stopped before the pause is announced; the release program raises only the pause.
  EXPECT_EQ(Raised(), (std::vector<u32>{GE_GAME_PAUSED}));
#else
  EXPECT_EQ(Raised(), (std::vector<u32>{GE_STOP_ALL_SOUNDS, GE_GAME_PAUSED}));
#endif
}

TEST_F(FrontEndTest, ALessonMenuIsTheLessonPause) {
  Start(Plugged());
  GameInfoManager::s_pInstance->mIsInScorza101Mode = true;
  FrontEnd::EnterMenuState(FrontEnd::MET_PAUSE);
  ASSERT_EQ(Overlays().mCurrentStackDepth, 1u);
  EXPECT_EQ(Overlays().m_sceneStack[0], IGSCENE_SCORZA_101_PAUSE);
  // MET_END changes the menu type but pushes nothing, so the depth stays at the 1 left by the
  // lesson pause.
  FrontEnd::EnterMenuState(FrontEnd::MET_END);
  EXPECT_EQ(Overlays().mCurrentStackDepth, 1u) << "the post-game menu is pushed by the summary";
  EXPECT_EQ(FrontEnd::m_menuType, FrontEnd::MET_END);
}

TEST_F(FrontEndTest, ExitMenuStateWaitsWhileAMessageIsQueued) {
  Start(Plugged());
  FrontEnd::m_feStateCurrent = eFE_INGAME;
  FrontEnd::EnterMenuState(FrontEnd::MET_PAUSE);
  // Does by hand what the next Update would do, without running the state itself.
  FrontEnd::m_feStateCurrent = FrontEnd::m_feStatePending;
  ASSERT_EQ(FEGetQueuedPushPopCount(), 1u);
  Raised();

  // With the menu's push still queued, ExitMenuState returns having changed nothing, so its caller
  // has to try again in a later frame. The checks below cover each field the second, successful
  // call changes.
  FrontEnd::ExitMenuState();
  EXPECT_EQ(FrontEnd::m_bInPauseMenuState, 1) << "the menu's push still waits";
  EXPECT_EQ(FrontEnd::m_menuType, FrontEnd::MET_PAUSE);
  EXPECT_EQ(Overlays().mCurrentStackDepth, 1u);
  EXPECT_EQ(FrontEnd::m_feStatePending, eFE_PROCESS_MENU_INPUT);
  EXPECT_TRUE(Raised().empty());

  SettleScenes();
  ASSERT_TRUE(FESceneManager::s_pInstance->AreAllScenesValid());
  FrontEnd::ExitMenuState();
  EXPECT_EQ(FrontEnd::m_bInPauseMenuState, 0);
  EXPECT_EQ(FrontEnd::m_menuType, FrontEnd::MET_INVALID);
  EXPECT_EQ(FrontEnd::m_feStatePending, eFE_INGAME);
  EXPECT_EQ(TaskRequested(), GAMESTATE_MATCH_PLAY);
  EXPECT_EQ(Overlays().mCurrentStackDepth, 0u);
  // The overlay manager's stack is empty at once, while the scene manager still has the pop to
  // process; the two agree only after the queue has run.
  EXPECT_EQ(FEGetQueuedPushPopCount(), 1u) << "the menu's pop";
  EXPECT_EQ(cPadManager::GetPad(0)->m_bMapLeftAnalogToDPad, 0);
  EXPECT_EQ(Raised(), std::vector<u32>{GE_GAME_RESUMED});
}

TEST_F(FrontEndTest, PadsAreCheckedOnlyWhileNoMenuIsUp) {
  GameInfoManager::s_pInstance->SetPlayingSide(1, 0);
  GameInfoManager::s_pInstance->SetPlayingSide(2, 1);
  // Pad 1 is pulled and plugged in again while the menu is up; pad 2 is
  // pulled while it is up and stays out.
  Start(Plugged() + "3 0 start\n4 0 -\n6 1 unplugged\n8 1 -\n7 2 unplugged\n");
  RunGameTo(10);
  ASSERT_EQ(FrontEnd::m_menuType, FrontEnd::MET_PAUSE);
  EXPECT_EQ(FrontEnd::m_ctrlConnectedState[2], 1) << "not read while the menu is up";

  // The menu closes.
  Overlays().PopEntireStack();
  // These fields and the pending state are put where a completed ExitMenuState leaves them.
  FrontEnd::m_bInPauseMenuState = 0;
  FrontEnd::m_menuType = FrontEnd::MET_INVALID;
  tzTaskManager::m_pInstance->m_PendingState = GAMESTATE_MATCH_PLAY;
  // Pad 2 was pulled in frame 7 and this is frame 11, so nothing changes in this frame. The pull
  // is still found because the pads are compared with the stored m_ctrlConnectedState, which was
  // not touched while the menu was up. Pad 1 matches its stored 1 again and so goes unnoticed.
  Pads();
  FrontEnd::UpdateForGame(kDt);
  EXPECT_EQ(FrontEnd::m_menuType, FrontEnd::MET_CHOOSESIDES) << "pad 2 is still out";
  ASSERT_EQ(Overlays().mCurrentStackDepth, 1u) << "pad 1, back in, opens nothing";
  EXPECT_EQ(Overlays().m_sceneStack[0], IGSCENE_CHOOSE_SIDES);
  EXPECT_EQ(FrontEnd::m_ctrlConnectedState[1], 1);
  EXPECT_EQ(FrontEnd::m_ctrlConnectedState[2], 0);
}

TEST_F(FrontEndTest, ALessonMatchStartsPausedAndClosingTheMenuStartsPlay) {
  Start(Plugged());
  GameInfoManager::s_pInstance->mIsInScorza101Mode = true;
  // Neither cast is checked at run time: they rely on OVERLAY_LESSON_TICKER being handled by a
  // KSBMessengerScene. A null from Push stays null through both, so the assertion after them still
  // works.
  auto* ticker = static_cast<KSBMessengerScene*>(
      static_cast<BaseOverlayHandler*>(Overlays().Push(OVERLAY_LESSON_TICKER, SCREEN_NOTHING, false)));
  ASSERT_NE(ticker, nullptr);
  Raise(GE_KICKOFF);
  FrontEnd::Update(kDt);
  EXPECT_EQ(FrontEnd::m_feStateCurrent, eFE_PRE_GAME_START);
  // An ordinary match goes from here to eFE_INGAME. A lesson opens its pause menu within the same
  // update, so the pending state is the menu's instead.
  EXPECT_EQ(FrontEnd::m_feStatePending, eFE_PROCESS_MENU_INPUT);
  EXPECT_EQ(Overlays().GetTopScene(), IGSCENE_SCORZA_101_PAUSE);
  EXPECT_NE(ticker->m_scrollText, nullptr) << "scrolling enabled";
  ASSERT_NE(ticker->m_scrollText, nullptr);
  EXPECT_FALSE(ticker->m_scrollText->m_messageFinishedCB.IsEmpty()) << "the random tips' cycle";
  EXPECT_EQ(TaskRequested(), GAMESTATE_PAUSED);

  // Without this the menu's push would still be queued and ExitMenuState would only wait.
  SettleScenes();
  FrontEnd::ExitMenuState();
  EXPECT_EQ(FrontEnd::m_feStatePending, eFE_INGAME);
  EXPECT_EQ(TaskRequested(), GAMESTATE_MATCH_PLAY);
  EXPECT_EQ(Overlays().GetTopScene(), OVERLAY_LESSON_TICKER);
}

TEST_F(FrontEndTest, ThePresentationsEventPopsTheLoadingScene) {
  Start(Plugged());
  ASSERT_NE(Overlays().Push(OVERLAY_HUD, SCREEN_NOTHING, false), nullptr);
  Raise(GE_PRESENTATION_SKIPPED);
  EXPECT_EQ(Overlays().mCurrentStackDepth, 1u) << "no loading scene: nothing is popped";
  ASSERT_NE(Overlays().Push(SCENE_SUPER_LOADING, SCREEN_NOTHING, false), nullptr);
  // Brings both scenes onto the scene manager's stack. The event then has to take it from 2 to 1
  // and leave the queue empty, which shows that the pop does not wait for a later frame.
  SettleScenes();
  Raise(GE_PRESENTATION_SKIPPED);
  EXPECT_EQ(Overlays().mCurrentStackDepth, 1u);
  EXPECT_EQ(Overlays().GetTopScene(), OVERLAY_HUD);
  EXPECT_EQ(FESceneManager::s_pInstance->GetStackCount(), 1u) << "processed at once";
  EXPECT_EQ(FEGetQueuedPushPopCount(), 0u);
}

TEST_F(FrontEndTest, TheLoaderResetsTheStateButNotTheMatchsEnd) {
  // Each field gets a value other than the one expected after loading, so a reset that was left
  // out would show.
  FrontEnd::m_feStateCurrent = eFE_INGAME;
  FrontEnd::m_feStatePending = eFE_END_GAME;
  FrontEnd::m_hitStartPad = eFEINPUT_PAD(2);
  FrontEnd::m_menuType = FrontEnd::MET_END;
  FrontEnd::m_bInPauseMenuState = 1;
  FrontEnd::m_fDemoTimeElapsed = 12.0f;
  FrontEnd::m_bGameOver = 1;
  // Plugged() already has pad 3 plugged in for frame 0; the added line for the same frame
  // overrides it, giving the 1, 1, 1, 0 expected below.
  Start(Plugged() + "0 3 unplugged\n");
  EXPECT_EQ(FrontEnd::m_feStateCurrent, eFE_INVALID);
  EXPECT_EQ(FrontEnd::m_feStatePending, eFE_INVALID);
  EXPECT_EQ(FrontEnd::m_hitStartPad, FE_ALL_PADS);
  EXPECT_EQ(FrontEnd::m_menuType, FrontEnd::MET_INVALID);
  EXPECT_EQ(FrontEnd::m_bInPauseMenuState, 0);
  EXPECT_EQ(FrontEnd::m_fDemoTimeElapsed, 0.0f);
  EXPECT_EQ(FrontEnd::m_pPauseMenuCamera, nullptr);
  EXPECT_EQ(FrontEnd::m_bGameOver, 1);
  const u8 connected[4] = {1, 1, 1, 0};
  for (int pad = 0; pad < 4; ++pad) EXPECT_EQ(FrontEnd::m_ctrlConnectedState[pad], connected[pad]) << pad;
}

TEST_F(FrontEndTest, TheMatchsEndPausesUnderTheSlowPauseCamera) {
  Start(Plugged());
  Raise(GE_PRESENTATION_FINISHED);
  // The event only requests the end state. This update enters it, makes the camera and asks for
  // the pause; the second one moves on to waiting for input and must keep the same camera.
  FrontEnd::Update(kDt);
  EXPECT_EQ(FrontEnd::m_feStateCurrent, eFE_END_GAME);
  EXPECT_EQ(FrontEnd::m_feStatePending, eFE_WAIT_USER_END_GAME_INPUT);
  EXPECT_EQ(TaskRequested(), GAMESTATE_PAUSED);
  cAnimCamera* camera = FrontEnd::m_pPauseMenuCamera;
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(cCameraManager::HasCamera(camera));
  EXPECT_FLOAT_EQ(camera->m_fAnimationSpeed, 0.3f);
#if TZ_RELEASE
  EXPECT_EQ(cCameraManager::m_transition, eCT_NONE) << "no blend in the release program";
#else
  EXPECT_EQ(cCameraManager::m_transition, eCT_EASE_IN);
#endif
  FrontEnd::Update(kDt);
  EXPECT_EQ(FrontEnd::m_feStateCurrent, eFE_WAIT_USER_END_GAME_INPUT);
  EXPECT_EQ(FrontEnd::m_pPauseMenuCamera, camera) << "one camera for the end";
  // The camera manager still holds the camera, so it is removed before it is deleted. The static
  // pointer is cleared too, or it would dangle into later tests.
  cCameraManager::Remove(*camera);
  delete camera;
  FrontEnd::m_pPauseMenuCamera = nullptr;
}

}  // namespace
