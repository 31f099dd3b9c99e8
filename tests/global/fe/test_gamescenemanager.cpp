// The game scene managers over the real scene manager and input, with every
// package of the scene table written as a small stand-in package into a host
// folder, so that queued pushes can be processed and their order seen on the
// scene manager's stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/scenehandlers.h"
#include "tests/global/fe/heardsounds.h"
#include "tests/global/fe/standinpackages.h"
#include "tests/support/fetestframe.h"

namespace {

// The scene manager's stack from the top down.
std::vector<BaseSceneHandler*> Stacked() {
  std::vector<BaseSceneHandler*> out;
  // Only processed pushes show up here; a scene whose push is still queued stays out of the result
  // until ProcessPushPopQueue has run.
  for (auto it = FESceneManager::s_pInstance->m_sceneHandlerStack.GetIterator(); !it.Done(); it.Next()) {
    out.push_back(it.Value());
  }
  return out;
}

// Notes, when its pop is processed, what the scene manager still holds.
class WatchedScene : public BaseSceneHandler {
public:
  ~WatchedScene() override {
    // The counts are read in the destructor because processing a pop deletes the scene. They are
    // static so that the test can still read them once the object is gone.
    s_nStackedAtDelete = FESceneManager::s_pInstance->GetStackCount();
    s_nQueuedAtDelete = FEGetQueuedPushPopCount();
  }
  // Minus one means that no destructor has run yet, which keeps it apart from a real count of
  // zero.
  static inline int s_nStackedAtDelete = -1;
  static inline int s_nQueuedAtDelete = -1;
};

// The packages are shared by the suite, while the scene manager, input state and sound record
// start afresh for each test. Pushes and pops only join a queue, so a test calls Process when it
// wants them carried out and can check the queue before that.
class GameSceneManagerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    tzInitFileSystem();
    s_pPackages = new standin::Packages();
    s_pPackages->Write();
  }
  static void TearDownTestSuite() {
    delete s_pPackages;
    s_pPackages = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(s_pPackages->Select());
    FEInput::Initialize();
    g_pFEInput->Reset();
    FESceneManager::CreateInstance();
    // Both screen sounds map to names of the test's own, and those are the names LastSound gives
    // back.
    heard::UseTable("sfx_screen_forward = forward_sound\nsfx_screen_back = back_sound\n");
    heard::SetAudioUp(true);
    heard::Clear();
  }
  void TearDown() override {
    FESceneManager* scenes = FESceneManager::s_pInstance;
    // Managers local to a test body are already destroyed here, so whatever the test left in the
    // queue is carried out first. PopAllScenes then clears what is still stacked, and both steps
    // need the instance that DestroyInstance removes.
    scenes->ProcessPushPopQueue();
    fetestscenes::PopAllScenes(*scenes);
    FESceneManager::DestroyInstance();
    g_pFEInput->Reset();
    heard::UseTable("");
    heard::SetAudioUp(false);
  }

  // Counts from the last heard::Clear, which SetUp calls and a test may call again to start a new
  // count.
  static u32 SoundsPlayed() { return static_cast<u32>(heard::WorldPlays().size()); }
  // Gives an empty string when nothing was heard, so a silent case can be compared with "" like
  // any other row.
  static std::string LastSound() { return heard::WorldPlays().empty() ? "" : heard::WorldPlays().back(); }
  static void Process() { FESceneManager::s_pInstance->ProcessPushPopQueue(); }

  static inline standin::Packages* s_pPackages = nullptr;
};

TEST_F(GameSceneManagerTest, MainMenuBringsItsBackgroundUnderIt) {
  BaseGameSceneManager manager;
  BaseSceneHandler* menu = manager.Push(SCENE_MAIN_MENU, SCREEN_FORWARD, false);
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(dynamic_cast<SHMainMenu*>(menu), nullptr);
  // One Push fills two levels: the background goes to level 0 and the menu to level 1, and the
  // menu is the handler returned.
  ASSERT_EQ(manager.mCurrentStackDepth, 2u);
  EXPECT_EQ(manager.m_sceneStack[0], SCENE_VANTOR_BACKGROUND);
  EXPECT_EQ(manager.m_sceneStack[1], SCENE_MAIN_MENU);
  BaseSceneHandler* background = manager.mBaseSceneHandlerStack[0];
  EXPECT_EQ(manager.mBaseSceneHandlerStack[1], menu);
  EXPECT_NE(dynamic_cast<BackgroundScene*>(background), nullptr);
  EXPECT_EQ(background->m_uHashID, tzStringLowerHash("art/fe/vantorbg.fen"));
  EXPECT_EQ(menu->m_uHashID, tzStringLowerHash("art/fe/main_menuv2.fen"));
  // Both scenes are recorded in the manager at once, yet the scene manager has only two queued
  // pushes until Process runs.
  EXPECT_EQ(FEGetQueuedPushPopCount(), 2u);
  EXPECT_EQ(SoundsPlayed(), 1u) << "the background's push is silent";
  EXPECT_EQ(LastSound(), "forward_sound");

  Process();
  EXPECT_EQ(Stacked(), (std::vector<BaseSceneHandler*>{menu, background})) << "the background was queued first";
  EXPECT_EQ(FEGetQueuedPushPopCount(), 0u);
}

TEST_F(GameSceneManagerTest, EachMovementPlaysItsOwnSound) {
  struct Case {
    ScreenMovement movement;
    u32 sounds;
    const char* name;
  };
  // Only the forward and back movements have a sound. The other two rows, one of them a bare 7,
  // must still push their scene, just silently.
  const Case cases[] = {{SCREEN_FORWARD, 1, "forward_sound"},
                        {SCREEN_BACK, 1, "back_sound"},
                        {SCREEN_NOTHING, 0, ""},
                        {ScreenMovement(7), 0, ""}};
  for (const Case& c : cases) {
    // A new manager and a cleared sound record make each row start from depth zero and no sounds.
    // The pushes of all four rows stay queued until TearDown.
    BaseGameSceneManager manager;
    heard::Clear();
    ASSERT_NE(manager.Push(SCENE_OPTIONS, c.movement, false), nullptr);
    EXPECT_EQ(SoundsPlayed(), c.sounds) << "movement " << c.movement;
    EXPECT_EQ(LastSound(), c.name) << "movement " << c.movement;
  }
}

TEST_F(GameSceneManagerTest, MainBackgroundIsRecordedAsTheVantorBackground) {
  BaseGameSceneManager manager;
  BaseSceneHandler* h = manager.Push(SCENE_MAIN_BACKGROUND, SCREEN_NOTHING, false);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(dynamic_cast<BackgroundScene*>(h), nullptr);
  ASSERT_EQ(manager.mCurrentStackDepth, 1u);
  EXPECT_EQ(manager.m_sceneStack[0], SCENE_VANTOR_BACKGROUND);
  EXPECT_EQ(h->m_uHashID, tzStringLowerHash("art/fe/vantorbg.fen"));
  // The manager keeps the number it recorded, not the one requested, so a caller who pushed
  // SCENE_MAIN_BACKGROUND has to look the scene up as SCENE_VANTOR_BACKGROUND.
  EXPECT_EQ(manager.GetScene(SCENE_MAIN_BACKGROUND), nullptr);
  EXPECT_EQ(manager.GetScene(SCENE_VANTOR_BACKGROUND), h);
  EXPECT_EQ(manager.GetSceneType(h), SCENE_VANTOR_BACKGROUND);
  Process();
  EXPECT_EQ(FESceneManager::s_pInstance->GetSceneHandler(tzStringLowerHash("art/fe/vantorbg.fen")), h);
}

TEST_F(GameSceneManagerTest, ReplacingPushPopsTheOldSceneBeforeTheNewOneLoads) {
  BaseGameSceneManager manager;
  // Push chooses the handler class itself, so the watched scene goes straight to the scene
  // manager, which deletes it when its pop is processed.
  auto* old = new WatchedScene();
  ASSERT_TRUE(FESceneManager::s_pInstance->QueueScenePush(old, ScenePackageFile(SCENE_TITLE)));
  Process();
  // The manager took no part in that push, so its records are filled in by hand to look as if it
  // had made level 0 itself.
  manager.m_sceneStack[0] = SCENE_TITLE;
  manager.mBaseSceneHandlerStack[0] = old;
  manager.mCurrentStackDepth = 1;

  BaseSceneHandler* options = manager.Push(SCENE_OPTIONS, SCREEN_FORWARD, true);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(manager.mCurrentStackDepth, 1u) << "the new scene takes the old one's level";
  EXPECT_EQ(manager.m_sceneStack[0], SCENE_OPTIONS);
  EXPECT_EQ(manager.mBaseSceneHandlerStack[0], options);
  // The two entries are the pop of the old scene and the push of the new one, in that order. The
  // depth goes from 1 to 0 and back to 1 within the one call.
  EXPECT_EQ(FEGetQueuedPushPopCount(), 2u);
  EXPECT_TRUE(FEIsPopQueuedFor(old));

  // Cleared just before the pop is processed, so the values read below can only come from this
  // destructor.
  WatchedScene::s_nStackedAtDelete = WatchedScene::s_nQueuedAtDelete = -1;
  Process();
  EXPECT_EQ(WatchedScene::s_nStackedAtDelete, 0) << "the old scene left before the new one was stacked";
  // One entry, not two: the pop has already left the queue when the old scene is deleted, and only
  // the push of the options remains.
  EXPECT_EQ(WatchedScene::s_nQueuedAtDelete, 1) << "with the push still waiting behind the pop";
  EXPECT_EQ(Stacked(), std::vector<BaseSceneHandler*>{options});
}

TEST_F(GameSceneManagerTest, LookupsFindTheLowestLevel) {
  BaseGameSceneManager manager;
  // The same scene number sits at levels 0 and 2 with another between them. A search from the top
  // would return upper, so the checks below tell the two directions apart.
  BaseSceneHandler* lower = manager.Push(SCENE_POPUP_MENU, SCREEN_NOTHING, false);
  BaseSceneHandler* middle = manager.Push(SCENE_OPTIONS, SCREEN_NOTHING, false);
  BaseSceneHandler* upper = manager.Push(SCENE_POPUP_MENU, SCREEN_NOTHING, false);
  ASSERT_NE(lower, nullptr);
  ASSERT_NE(upper, nullptr);
  ASSERT_NE(lower, upper);
  EXPECT_EQ(manager.GetScene(SCENE_POPUP_MENU), lower);
  EXPECT_EQ(manager.GetScene(SCENE_OPTIONS), middle);
  EXPECT_EQ(manager.GetScene(SCENE_TITLE), nullptr);
  EXPECT_EQ(manager.GetSceneType(upper), SCENE_POPUP_MENU);
  EXPECT_EQ(manager.GetSceneType(middle), SCENE_OPTIONS);

  BackgroundScene stranger;
  EXPECT_EQ(manager.GetSceneType(&stranger), SCENE_INVALID);
  EXPECT_EQ(SCENE_INVALID, -2);
  EXPECT_EQ(manager.GetSceneType(nullptr), SCENE_INVALID) << "the unused levels hold no handler to match";

  // Process is not called, so the popped scene still waits in the queue and upper is still a valid
  // pointer; only the manager's record of it has gone.
  manager.Pop();
  EXPECT_EQ(manager.GetSceneType(upper), SCENE_INVALID) << "a popped level is forgotten at once";
  EXPECT_EQ(manager.GetScene(SCENE_POPUP_MENU), lower);
}

TEST_F(GameSceneManagerTest, TheNineStandingsShareOnePackageAndOneClass) {
  struct Case {
    SceneList scene;
    bool doAnimations;
    bool allKnockout;
  };
  // The suffix alone decides the flags, alike for all three competitions: the plain scene sets
  // neither, _ANIM sets only mDoAnimations and _FINAL_ANIM sets only mAllKnockoutAnimations.
  const Case cases[] = {
      {SCENE_CUP_STANDINGS, false, false},
      {SCENE_CUP_STANDINGS_ANIM, true, false},
      {SCENE_CUP_STANDINGS_FINAL_ANIM, false, true},
      {SCENE_SUPER_CUP_STANDINGS, false, false},
      {SCENE_SUPER_CUP_STANDINGS_ANIM, true, false},
      {SCENE_SUPER_CUP_STANDINGS_FINAL_ANIM, false, true},
      {SCENE_TOURNAMENT_STANDINGS, false, false},
      {SCENE_TOURNAMENT_STANDINGS_ANIM, true, false},
      {SCENE_TOURNAMENT_STANDINGS_FINAL_ANIM, false, true},
  };
  BaseGameSceneManager manager;
  for (const Case& c : cases) {
    EXPECT_STREQ(BaseGameSceneManager::GetFileName(c.scene).c_str(), "art/fe/cup_standings_v2.fen") << c.scene;
    BaseSceneHandler* h = manager.Push(c.scene, SCREEN_NOTHING, false);
    // A dynamic_cast of null gives null, so the assertion below catches a refused push as well as
    // a handler of the wrong class.
    auto* hub = dynamic_cast<CupHubScene*>(h);
    ASSERT_NE(hub, nullptr) << c.scene;
    EXPECT_EQ(h->m_uHashID, tzStringLowerHash("art/fe/cup_standings_v2.fen")) << c.scene;
    EXPECT_EQ(hub->mDoAnimations, c.doAnimations) << c.scene;
    EXPECT_EQ(hub->mAllKnockoutAnimations, c.allKnockout) << c.scene;
    manager.Pop();
  }
}

TEST_F(GameSceneManagerTest, ChooseCaptainsLoadsItsNameWithTheLeadingSlash) {
  EXPECT_STREQ(BaseGameSceneManager::GetFileName(SCENE_CHOOSE_CAPTAINS).c_str(), "/art/fe/choose_captains_v3.fen");
  BaseGameSceneManager manager;
  BaseSceneHandler* h = manager.Push(SCENE_CHOOSE_CAPTAINS, SCREEN_NOTHING, false);
  auto* captains = dynamic_cast<ChooseCaptainsSceneV2*>(h);
  ASSERT_NE(captains, nullptr);
  EXPECT_EQ(captains->mSceneType, ST_CHOOSE_CAPTAINS);
  EXPECT_EQ(h->m_uHashID, tzStringLowerHash("/art/fe/choose_captains_v3.fen"));
  // The slash counts in the hash, so a lookup by package name finds this scene only when the name
  // is spelled with it.
  EXPECT_NE(h->m_uHashID, tzStringLowerHash("art/fe/choose_captains_v3.fen"));
}

TEST_F(GameSceneManagerTest, DestroyingAManagerQueuesAPopForEachLevel) {
  auto* manager = new GameSceneManager();
  ASSERT_NE(manager->Push(SCENE_MAIN_MENU, SCREEN_FORWARD, false), nullptr);
  ASSERT_NE(manager->Push(SCENE_OPTIONS, SCREEN_FORWARD, false), nullptr);
  // The main menu brings its background, which makes two levels, and the options add the third.
  ASSERT_EQ(manager->mCurrentStackDepth, 3u);
  // The pushes are processed before the manager is deleted, so the three entries counted
  // afterwards are its pops alone.
  Process();
  const std::vector<BaseSceneHandler*> stacked = Stacked();
  ASSERT_EQ(stacked.size(), 3u);

  delete manager;
  EXPECT_EQ(FEGetQueuedPushPopCount(), 3u);
  // The pops are only queued at this point, so the handlers still exist. After the next Process
  // the pointers in stacked must not be followed.
  for (BaseSceneHandler* h : stacked) EXPECT_TRUE(FEIsPopQueuedFor(h));
  Process();
  EXPECT_EQ(FESceneManager::s_pInstance->GetStackCount(), 0u);
}

TEST_F(GameSceneManagerTest, OptionsAndLoadingTransitionTakeTheInputTaggedWithTheirNumbers) {
  BaseGameSceneManager manager;
  BaseSceneHandler* options = manager.Push(SCENE_QUICK_GAMEPLAY_OPTIONS, SCREEN_NOTHING, false);
  ASSERT_NE(options, nullptr);
  // The lock is taken during Push itself, before the scene has been processed onto the stack.
  ASSERT_EQ(g_pFEInput->m_InputLockDepth, 1);
  EXPECT_EQ(g_pFEInput->m_nExclusiveInputSceneHashIDStack[0].m_pSceneHandler, options);
  EXPECT_EQ(g_pFEInput->m_nExclusiveInputSceneHashIDStack[0].m_nTag, int(SCENE_QUICK_GAMEPLAY_OPTIONS));

  BaseSceneHandler* transition = manager.Push(SCENE_LOADING_TRANSITION, SCREEN_NOTHING, false);
  ASSERT_NE(transition, nullptr);
  ASSERT_EQ(g_pFEInput->m_InputLockDepth, 2);
  EXPECT_EQ(g_pFEInput->m_nExclusiveInputSceneHashIDStack[1].m_pSceneHandler, transition);
  EXPECT_EQ(g_pFEInput->m_nExclusiveInputSceneHashIDStack[1].m_nTag, int(SCENE_LOADING_TRANSITION));
  EXPECT_TRUE(g_pFEInput->HasInputLock(transition));

  manager.Push(SCENE_OPTIONS, SCREEN_NOTHING, false);
  manager.Push(SCENE_TITLE, SCREEN_NOTHING, false);
  EXPECT_EQ(g_pFEInput->m_InputLockDepth, 2) << "no other scene takes a lock";
#if !TZ_RELEASE
  // These numbers hold for the development program only; in the release program
  // SCENE_LOADING_TRANSITION is 50, as the table in the next test shows.
  EXPECT_EQ(int(SCENE_QUICK_GAMEPLAY_OPTIONS), 48);
  EXPECT_EQ(int(SCENE_LOADING_TRANSITION), 49);
#endif
}

// Each program numbers the list its own way: the release program's scenes
// push the rows below them down, the markers included, and the two programs
// load different packages for the in-match awards.
TEST(SceneNumbers, EachProgramNumbersTheScenesItsOwnWay) {
  struct Case {
    SceneList scene;
    int development;
    int release;
  };
  // The gap between the columns grows with each group of release scenes: one at 35 shifts what
  // follows by 1, six at 51 to 56 make it 7 (pause goes from 50 to 57), and one at 65 makes it 8
  // (NUM_SCENES goes from 69 to 77). OVERLAY_START and SCENE_LAST share one number.
  const Case cases[] = {
      {SCENE_FRIENDLY_BACKGROUND, 0, 0},  {SCENE_ASK_LOAD, 34, 34},         {SCENE_TOURN_SETPARAMS, 35, 36},
      {SCENE_LOADING_TRANSITION, 49, 50}, {IGSCENE_PAUSE, 50, 57},          {IGSCENE_LESSON_SELECT, 57, 64},
      {OVERLAY_START, 58, 66},            {SCENE_LAST, 58, 66},             {OVERLAY_HUD, 59, 67},
      {OVERLAY_BRAG, 65, 73},             {OVERLAY_LESSON_TICKER, 68, 76},  {NUM_SCENES, 69, 77},
      {SCENE_INVALID, -2, -2},            {SCENE_TESTSCENE, -1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(int(c.scene), TZ_RELEASE ? c.release : c.development) << c.scene;
#if TZ_RELEASE
  // The scenes the development program has not.
  EXPECT_EQ(int(SCENE_SHOULD_LOAD_OR_SAVE), 35);
  EXPECT_EQ(int(SCENE_HEALTH_WARNING), 51);
  EXPECT_EQ(int(SCENE_EURO_RGB60), 56);
  EXPECT_EQ(int(IGSCENE_LESSON_MOVIE_PLAYER), 65);
  EXPECT_STREQ(ScenePackageFile(OVERLAY_BRAG), "art/fe/player_awards_ig_v3.fen");
  EXPECT_STREQ(ScenePackageFile(SCENE_HEALTH_WARNING), "art/fe/health_and_safety.fen");
#else
  EXPECT_STREQ(ScenePackageFile(OVERLAY_BRAG), "art/fe/player_awards_v3.fen");
#endif
}

TEST_F(GameSceneManagerTest, PushesThatNameNoSceneAreRefused) {
  // A range check alone would not do: OVERLAY_START lies below NUM_SCENES but is only a marker, so
  // it must be refused by itself. The rest lie below zero or at NUM_SCENES and beyond.
  const SceneList refused[] = {OVERLAY_START, NUM_SCENES, SceneList(NUM_SCENES + 1), SCENE_INVALID, SCENE_TESTSCENE,
                               SceneList(-100), SceneList(1000)};
  BaseGameSceneManager manager;
  // A real scene is in place first, so that a replacing push which popped before checking its
  // scene number would show as a changed depth or queue.
  ASSERT_NE(manager.Push(SCENE_OPTIONS, SCREEN_NOTHING, false), nullptr);
  const u32 queued = FEGetQueuedPushPopCount();
  for (SceneList scene : refused) {
    for (bool replace : {false, true}) {
      EXPECT_EQ(manager.Push(scene, SCREEN_FORWARD, replace), nullptr) << scene;
      EXPECT_EQ(manager.mCurrentStackDepth, 1u) << scene << (replace ? " replacing: nothing is popped" : "");
      EXPECT_EQ(manager.m_sceneStack[0], SCENE_OPTIONS) << scene;
      EXPECT_EQ(FEGetQueuedPushPopCount(), queued) << scene;
    }
    // With a std::string on one side the characters are compared, not the pointers.
    EXPECT_EQ(BaseGameSceneManager::GetFileName(scene).c_str(), std::string()) << scene;
  }
  EXPECT_EQ(SoundsPlayed(), 0u);
}

TEST_F(GameSceneManagerTest, APushBeyondThirtyTwoLevelsIsRefused) {
  BaseGameSceneManager manager;
  BackgroundScene recorded;
  // All levels are filled by hand with one local handler, which reaches the limit without queueing
  // anything in the scene manager.
  for (u32 i = 0; i < GAME_SCENE_STACK_DEPTH; ++i) {
    manager.m_sceneStack[i] = SCENE_TITLE;
    manager.mBaseSceneHandlerStack[i] = &recorded;
  }
  manager.mCurrentStackDepth = GAME_SCENE_STACK_DEPTH;
  EXPECT_EQ(GAME_SCENE_STACK_DEPTH, 32u);

  EXPECT_EQ(manager.Push(SCENE_OPTIONS, SCREEN_FORWARD, false), nullptr);
  // The menu would need two levels. It has to be refused before its background is pushed, or the
  // queue count below would not be zero.
  EXPECT_EQ(manager.Push(SCENE_MAIN_MENU, SCREEN_FORWARD, false), nullptr);
  EXPECT_EQ(manager.mCurrentStackDepth, GAME_SCENE_STACK_DEPTH);
  EXPECT_EQ(FEGetQueuedPushPopCount(), 0u) << "nothing queued, not even the menu's background";
  EXPECT_EQ(SoundsPlayed(), 0u);

  // One level free again: a push fits.
  manager.mCurrentStackDepth = GAME_SCENE_STACK_DEPTH - 1;
  // With 31 levels in use the new scene takes index 31, the last one in the arrays.
  BaseSceneHandler* last = manager.Push(SCENE_OPTIONS, SCREEN_NOTHING, false);
  EXPECT_NE(last, nullptr);
  EXPECT_EQ(manager.mCurrentStackDepth, GAME_SCENE_STACK_DEPTH);
  EXPECT_EQ(manager.mBaseSceneHandlerStack[GAME_SCENE_STACK_DEPTH - 1], last);
  // A manager that is destroyed with levels left queues a pop for each, and here 31 of them would
  // name a local that was never pushed. The one real push is left for TearDown to process and pop.
  manager.mCurrentStackDepth = 0;   // the made-up levels are not the scene manager's
}

TEST_F(GameSceneManagerTest, APopOfAnEmptyManagerIsRefused) {
  BaseGameSceneManager manager;
  // This scene reaches the stack without the manager, so the manager's depth is 0 while the scene
  // manager holds one scene. A Pop that ignored its own depth could take it down.
  auto* outsider = new BackgroundScene();
  ASSERT_TRUE(FESceneManager::s_pInstance->QueueScenePush(outsider, ScenePackageFile(SCENE_TITLE)));
  // Emptying the queue first means that any entry found after Pop or PopEntireStack would have
  // come from those calls.
  Process();
  manager.Pop();
  EXPECT_EQ(manager.mCurrentStackDepth, 0u);
  EXPECT_EQ(FEGetQueuedPushPopCount(), 0u) << "another manager's scene is left alone";
  EXPECT_FALSE(FEIsPopQueuedFor(outsider));
  manager.PopEntireStack();
  EXPECT_EQ(FEGetQueuedPushPopCount(), 0u);
}

}  // namespace
