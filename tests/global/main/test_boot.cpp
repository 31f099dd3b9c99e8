// A booted development program: the start-up with no ini files, the task
// ring, and the state transitions between boot, front end, match play, pause,
// replays and back.  The program boots once for the executable, so the cases
// run in order, each from the state the previous one left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/effects/particlesystem.h"
#include "engine/global/src/fe/fescene.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glrenderlist.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/loader/loadingmanager.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/lunabox/src/com/comlistener.h"
#include "global/src/ai/charactertemplates.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/team.h"
#include "global/src/audio/audioloader.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/saveload.h"
#include "global/src/fe/frontend.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/main/gameframe.h"
#include "global/src/main/frametasks.h"
#include "global/src/main/gameclock.h"
#include "global/src/main/transitiontask.h"
#include "global/src/render/presentation.h"
#include "global/src/world/world.h"
#include "sdk/card/card.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/zk/zk.h"
#include "tests/support/scratch_folder.h"

namespace {

class BootedGame : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (s_Booted) return;
    s_Disc = ScratchFolder::UntilExit();
    s_Host = ScratchFolder::UntilExit();
    // The start-up textures, what a match loads (the stadium and the
    // gameplay models) and the front end's packages, fonts, strings and
    // bundles; the ini files stay on the host, which is empty.
    std::filesystem::create_directories(*s_Disc / "art");
    std::filesystem::copy_file(std::string(MD_DISC_DIR) + "/art/global.glt", *s_Disc / "art/global.glt");
    for (const char* folder : {"environment", "gameplay", "fe", "characters", "animation"})
      std::filesystem::copy(std::string(MD_DISC_DIR) + "/art/" + folder, *s_Disc / "art" / folder,
                            std::filesystem::copy_options::recursive);
    // The match's characters read their classes' tuning files.
    for (const char* ini : {"vantor.ini", "nibbet.ini", "belmo.ini", "drubble.ini", "goalie.ini"})
      std::filesystem::copy_file(std::string(MD_DISC_DIR) + "/" + ini, *s_Host / ini);
    ASSERT_TRUE(DVDSetRoot(s_Disc->Path().c_str()));
    ASSERT_TRUE(HostIOSetRoot(s_Host->Path().c_str()));
    ZKSetDisplayMode(ZK_DISPLAY_HEADLESS);
    OSSetFixedFrameMode(true, VI_RETRACE_HZ_60);
    Initialize();
    // The cases' matches are friendlies (the main menu selects a mode).
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    s_Booted = true;
  }

  static void Frames(int count) {
    for (int i = 0; i < count; ++i) RunOneFrame();
  }
  static void GoTo(u32 state) {
    tzTaskManager::SetNextState(state);
    RunOneFrame();
    ASSERT_EQ(CurrentGameState(), state);
  }
  // The recorded levels, bottom first, each read back by its handler.
  static std::vector<SceneList> Scenes(BaseGameSceneManager* stack) {
    std::vector<SceneList> scenes;
    for (u32 i = 0; stack != nullptr && i < stack->mCurrentStackDepth; ++i)
      scenes.push_back(stack->GetSceneType(stack->mBaseSceneHandlerStack[i]));
    return scenes;
  }

  static inline bool s_Booted = false;
  static inline ScratchFolder* s_Disc = nullptr;
  static inline ScratchFolder* s_Host = nullptr;
};

TEST_F(BootedGame, WithNoIniFilesEveryKeyTakesItsDefault) {
  EXPECT_EQ(g_Language, tzLocalization::LangEnglish);
  EXPECT_EQ(g_CurrentLanguage, tzLocalization::LangEnglish);
  EXPECT_FALSE(AudioLoader::gbDisableAudio);
  EXPECT_TRUE(AudioLoader::gbStream);
  EXPECT_FALSE(AudioLoader::g_BGM_Off);
  EXPECT_FALSE(AudioLoader::gbDisableCrowd);
  EXPECT_NE(g_pComListener, nullptr);
  EXPECT_EQ(BeginFrameTask::s_GameplaySkin, eModelSkin_Both);
  EXPECT_EQ(BeginFrameTask::s_ReplaySkin, eModelSkin_Blend);
  EXPECT_TRUE(g_bFrameSmiler);
  EXPECT_FALSE(g_e3_Build);
  EXPECT_NE(g_pTheLoadingManagerTask, nullptr);
  EXPECT_EQ(g_TransitionTask.m_pLoadingManager, g_pTheLoadingManagerTask);
  EXPECT_NE(GameInfoManager::s_pInstance, nullptr);
  EXPECT_NE(StatsTracker::s_pInstance, nullptr);
  // A key read for the first time is stored with its default.
  for (const char* key : {"e3_build", "Frame_Smiler", "no_audio", "no_stream", "no_bgm", "no_crowd",
                          "DisableComListener", "Language", "test/enable", "Skinning", "UserReplaySkinning"})
    EXPECT_TRUE(Config::Global().Exists(key)) << key;
}

TEST_F(BootedGame, TasksRunInTheTablesPriorityOrder) {
  struct Expected {
    const char* name;
    u32 priority;
    u32 mask;
  };
  const Expected expected[] = {
      {"Reset", 0, 0xFFFFFFFF},
      {"Transition Manager", 1, 0xFFFFFFFF},
      {"Begin Frame", 2, 0xFFFFFFFF},
      {"Plat Pad", 3, 0xFFFFFFFF},
      {"Global Pad", 4, 0xFFFFFFFF},
      {"Clock", 5, 0xFFFFFFFF},
      {"Loading Manager", 6, 0xFFFFFFFF},
      {"Game Fixed Update", 7, 0xFFFFFFFF},
      {"World", 8, 0x20013},
      {"Game Render", 10, 0x20113},
      {"Particle Update", 11, 0x20112},
      {"Front End", 12, 0x117},
      {"Tweaker", 13, 0xFFFFFFFF},
      {"Audio", 14, 0xFFFFFFFF},
      {"End Frame", 15, 0xFFFFFFFF},
      {"Com Update", 16, 0xFFFFFFFF},
      {"StatsGathererTask", 19, 0x6},
      {"Dispatch Events", 20, 0xFFFFFFFF},
  };
  tzTask* last = tzTaskManager::m_pInstance->m_lTaskList;
  ASSERT_NE(last, nullptr);
  tzTask* task = last->next;
  size_t i = 0;
  for (;; task = task->next, ++i) {
    ASSERT_LT(i, std::size(expected)) << "an extra task: " << task->GetName();
    EXPECT_STREQ(task->GetName(), expected[i].name);
    EXPECT_EQ(task->nPriority, expected[i].priority) << expected[i].name;
    EXPECT_EQ(task->statesActive, expected[i].mask) << expected[i].name;
    if (task == last) break;
  }
  EXPECT_EQ(i + 1, std::size(expected)) << "the test task is registered only with \"test/enable\"";
}

TEST_F(BootedGame, BootEntersTheFrontEndOnceWithTheLegalScene) {
  ChooseFirstStateAndTraps();
  EXPECT_TRUE(Config::Global().Exists("skipfe"));
  EXPECT_TRUE(Config::Global().Exists("enableFloatingPointExceptions"));
  EXPECT_EQ(CurrentGameState(), GAMESTATE_BOOT) << "the change waits for the loop's first pass";
  RunOneFrame();
  ASSERT_EQ(CurrentGameState(), GAMESTATE_FRONT_END);
  EXPECT_TRUE(TransitionTask::gAlreadyBooted);
  EXPECT_EQ(Scenes(GameSceneManager::s_pInstance), std::vector<SceneList>{SCENE_LEGAL});
  Frames(10);
  EXPECT_EQ(Scenes(GameSceneManager::s_pInstance), std::vector<SceneList>{SCENE_LEGAL})
      << "the boot state's transition work happens once";
  EXPECT_EQ(g_pGame, nullptr);
}

// Holds the loading manager's queue, so that the match's loaders wait in it in
// the order they were queued.
class HoldingLoader : public Loader {
public:
  bool StartLoad(LoadingManager*) override { return false; }
  bool Update() override { return released; }
  const char* GetName() override { return "Holding"; }
  bool released = false;
};

TEST_F(BootedGame, MatchPlayTearsTheFrontEndDownAndBuildsTheMatch) {
  // The front end's pose trees leave their pools' blocks behind.
  void* poseNodes[] = {cPN_SAnimController::m_SAnimControllerSlotPool.Allocate(), cPN_Blender::m_BlenderSlotPool.Allocate(),
                       cPN_SingleAxisBlender::m_SingleAxisBlenderSlotPool.Allocate(),
                       cPN_Feather::m_FeatherSlotPool.Allocate()};
  for (void* node : poseNodes) ASSERT_NE(node, nullptr);
  HoldingLoader holding;
  ASSERT_TRUE(g_pTheLoadingManagerTask->QueueLoader(&holding));
  GoTo(GAMESTATE_MATCH_PLAY);
  EXPECT_EQ(cPN_SAnimController::m_SAnimControllerSlotPool.CountBlocks(), 0u);
  EXPECT_EQ(cPN_Blender::m_BlenderSlotPool.CountBlocks(), 0u);
  EXPECT_EQ(cPN_SingleAxisBlender::m_SingleAxisBlenderSlotPool.CountBlocks(), 0u);
  EXPECT_EQ(cPN_Feather::m_FeatherSlotPool.CountBlocks(), 0u);
  std::vector<std::string> queued;
  LoadingManager* loading = g_pTheLoadingManagerTask;
  for (u32 i = 0; i < loading->m_NumEntries; ++i)
    queued.push_back(loading->m_LoaderQueue[(loading->m_CurrEntry + i) % loading->m_MaxEntries]->GetName());
  EXPECT_EQ(queued, (std::vector<std::string>{"Holding", "Loader", "Loader", "WorldLoader", "Loader",
                                              "PhysicsLoader", "Loader", "AILoader", "CameraLoader",
                                              "SwitchToStartScreen"}));
  // The match's loaders finish in their start (a queue they do not head would
  // wait for an update that never reports them done): start them in that
  // order, as an unheld queue does.
  std::vector<Loader*> loaders;
  for (u32 i = 1; i < loading->m_NumEntries; ++i)
    loaders.push_back(loading->m_LoaderQueue[(loading->m_CurrEntry + i) % loading->m_MaxEntries]);
  loading->m_NumEntries = 0;
  for (Loader* loader : loaders) EXPECT_TRUE(loader->StartLoad(loading)) << loader->GetName();
  ASSERT_NE(g_pGame, nullptr);
  EXPECT_EQ(GameSceneManager::s_pInstance, nullptr);
  EXPECT_EQ(FEAnimModelManager::s_pInstance, nullptr);
  ASSERT_NE(OverlayManager::s_pInstance, nullptr);
  EXPECT_EQ(Scenes(OverlayManager::s_pInstance),
            (std::vector<SceneList>{OVERLAY_TEXT, OVERLAY_HUD, OVERLAY_GOAL, SCENE_SUPER_LOADING}));
  EXPECT_FALSE(OverlayManager::s_pInstance->GetScene(OVERLAY_HUD)->m_bVisible) << "the HUD starts hidden";
  EXPECT_FALSE(OverlayManager::s_pInstance->GetScene(OVERLAY_TEXT)->m_bVisible) << "the in-game text starts hidden";
  auto* loadingScene = static_cast<SuperLoadingScene*>(OverlayManager::s_pInstance->GetScene(SCENE_SUPER_LOADING));
  EXPECT_EQ(loadingScene->mType, TT_OUT);
  EXPECT_EQ(FESceneManager::s_pInstance->GetStackCount(), 4u) << "every overlay is on the scene stack";
  EXPECT_NE(g_TransitionTask.m_pAIHandler, nullptr);
  EXPECT_NE(g_TransitionTask.m_pGoalieHandler, nullptr);
  EXPECT_TRUE(Config::Global().Exists("no_pad_rumble"));

  // The last loader began the match; once its load is done the front end
  // goes in game.
  Frames(12);
  EXPECT_NE(g_pGame->m_eGameState, GS_NONE) << "the game has begun";
  // Every overlay's package loaded: the scene stack has settled, none failed.
  EXPECT_TRUE(FESceneManager::s_pInstance->AreAllScenesValid());
  for (auto it = FESceneManager::s_pInstance->m_sceneHandlerStack.GetIterator(); !it.Done(); it.Next()) {
    const FEScene* scene = it.Value()->m_pFEScene;
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->m_bValid && !scene->m_bLoadFailed) << OverlayManager::s_pInstance->GetSceneType(it.Value());
  }
  EXPECT_EQ(FrontEnd::m_feStatePending, eFE_INGAME) << "the match began and took the front end in game";
  EXPECT_EQ(g_pTheLoadingManagerTask->m_NumEntries, 0u);

  // The AI loader made the ten characters of the default match (Vantor with
  // Nibbet sidekicks at home, Belmo with Drubble away) at their start
  // positions (the keepers have begun to position), in their teams' slots,
  // and posed them.
  const struct {
    eCharacterClass cc;
    f32 x, y;
  } want[GAME_NUM_CHARACTERS] = {{VANTOR, 1.5f, 1.5f},   {NIBBET, 1.5f, -1.5f},   {NIBBET, 1.5f, 0.0f},
                                 {NIBBET, 1.5f, 2.5f},   {BELMO, -1.5f, 1.5f},    {DRUBBLE, -1.5f, -1.5f},
                                 {DRUBBLE, -1.5f, 0.0f}, {DRUBBLE, -1.5f, 2.5f},  {VANTOR_GOALIE, 18.0f, 0.0f},
                                 {BELMO_GOALIE, -18.0f, 0.0f}};
  for (int i = 0; i < GAME_NUM_CHARACTERS; ++i) {
    SCOPED_TRACE(testing::Message() << "character " << i);
    cCharacter* c = g_pCharacters[i];
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_eCharacterClass, want[i].cc);
    EXPECT_EQ(c->GetClassType(), i < 8 ? FIELDER : GOALIE);
    if (i < 8) {
      EXPECT_NEAR(c->m_v3Position.x, want[i].x, 1e-4f);
      EXPECT_NEAR(c->m_v3Position.y, want[i].y, 1e-4f);
      // Standing: as made, or in the running action's idle at no speed.
      EXPECT_TRUE(c->m_eMovementState == MOVEMENT_NONE || c->m_eMovementState == MOVEMENT_RUNNING)
          << c->m_eMovementState;
      EXPECT_FLOAT_EQ(c->m_fDesiredSpeed, 0.0f);
    } else {
      // The keepers started there and position from their first update,
      // moved by their clips.
      EXPECT_NEAR(c->m_v3Position.x, want[i].x, 1.5f);
      EXPECT_NEAR(c->m_v3Position.y, want[i].y, 1.5f);
      EXPECT_TRUE(c->m_eMovementState == MOVEMENT_FROM_ANIM || c->m_eMovementState == MOVEMENT_FROM_ANIM_SEEK)
          << c->m_eMovementState;
      EXPECT_EQ(static_cast<Goalie*>(c)->mGoalieActionState, GOALIEACTION_MOVE);
    }
    EXPECT_NEAR(c->m_v3Position.z, 0.0f, 1e-4f);
    cPlayer* player = static_cast<cPlayer*>(c);
    const int side = i < 8 ? i / 4 : i - 8;
    ASSERT_EQ(player->m_pTeam, g_pTeams[side]);
    EXPECT_EQ(g_pTeams[side]->GetPlayer(i < 8 ? i % 4 : 4), player);
    ASSERT_NE(c->m_pPoseAccumulator, nullptr);
    const tzVector3 head = c->GetJointPosition(c->m_nHeadJointIndex);
    EXPECT_GT(head.z, 0.5f) << "the head stands above the feet once posed";
  }
  EXPECT_EQ(GetGoalieIndex(0), 8);
  EXPECT_EQ(GetGoalieIndex(1), 9);
  EXPECT_EQ(GetCharacterIndex(g_pCharacters[5]), 5);
}

TEST_F(BootedGame, TheViewsTakeTheFourByThreeOrTheWideAspect) {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  struct Case {
    bool wide;
    float aspect;
  };
  const Case cases[] = {{false, 1.25f}, {true, 1.666f}, {false, 1.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wide ? "widescreen" : "4:3");
    info->mUserInfo.mVisualOptions.mIsWidescreen = c.wide ? 1 : 0;
    Frames(1);
    tzMatrix4 game, scene, want;
    glViewGetProjectionMatrix(GLV_Shadowed, game);
    glMatrixPerspective(want, cCameraManager::m_fFOV * 3.14159265f / 180.0f, c.aspect, 0.25f, 1024.0f);
    for (int e = 0; e < 16; ++e) EXPECT_FLOAT_EQ(game.e[e], want.e[e]) << "game perspective element " << e;
    glViewGetProjectionMatrix(GLV_Transitions3D, scene);
    glMatrixPerspective(want, 0.471239f, c.aspect, 0.25f, 1024.0f);
    for (int e = 0; e < 16; ++e) EXPECT_FLOAT_EQ(scene.e[e], want.e[e]) << "scene perspective element " << e;
  }
  info->mUserInfo.mVisualOptions.mIsWidescreen = 0;
}

TEST_F(BootedGame, WaitVblankIsReadOnceAndTheWaitModeSetsTheSwapsRetraceWait) {
  auto vwait = [] {
    const tzVector4 v = glConstantGet("glxswap/vwait");
    EXPECT_TRUE(v.x == v.y && v.y == v.z && v.z == v.w) << "every component alike";
    return v.x;
  };
  EXPECT_EQ(vwait(), 1.0f) << "\"wait_vblank\" is unset: the swap waits";
  Config::Global().Set("wait_vblank", "never");
  Frames(1);
  EXPECT_EQ(g_eWaitMode, WaitMode_Default) << "read at the first frame only";
  EXPECT_EQ(vwait(), 1.0f);
  Config::Global().Set("wait_vblank", "default");
  // The developer's "Wait Mode" row.
  const struct {
    eWaitMode mode;
    float vwait;
  } modes[] = {{WaitMode_Never, 0.0f}, {WaitMode_Always, 1.0f}, {WaitMode_Default, 1.0f}};
  for (const auto& m : modes) {
    g_eWaitMode = m.mode;
    Frames(1);
    EXPECT_EQ(vwait(), m.vwait) << "mode " << m.mode;
  }
}

// The switch of the registered development row with this label.
bool* TweakSwitch(const char* label) {
  for (s32 r = 0; r < numInitRecords; ++r)
    for (s32 i = 0; i < gTweakerInitRecords[r].numTweaks; ++i) {
      const Tweakable& row = gTweakerInitRecords[r].pTweaks[i];
      if (row.type == TWEAK_Bool && std::strcmp(row.name, label) == 0) return static_cast<bool*>(row.pointer);
    }
  return nullptr;
}

TEST_F(BootedGame, TheTopScenesNameAndTheCrowdTimingPrintIntoTheDebugViewWhileTheirRowsAreOn) {
  ASSERT_NE(OverlayManager::s_pInstance, nullptr);
  ASSERT_NE(OverlayManager::s_pInstance->GetTopHandler(), nullptr) << "the match's overlays: a top scene to name";
  for (const char* label : {"Print Top Most Scene Name", "crowd timing"}) {
    bool* row = TweakSwitch(label);
    ASSERT_NE(row, nullptr) << label;
    for (bool on : {false, true}) {
      SCOPED_TRACE(testing::Message() << label << (on ? " on" : " off"));
      *row = on;
      // The frame smiler draws into the debug view too.
      const bool smiler = g_bFrameSmiler;
      g_bFrameSmiler = false;
      BeginFrameTask begin;
      FrontEndTask frontEnd;
      begin.Run(0.0f);
      frontEnd.Run(0.0f);
      *row = false;
      g_bFrameSmiler = smiler;
      EXPECT_EQ(gl_ViewGetRenderList(GLV_Debug)->IsEmpty(), !on);
      // Aborted, not sent: no swap, so the fixed clock does not move on.
      glEndFrame();
      glDiscardFrame(1);
      glSendFrame();
    }
  }
}

TEST_F(BootedGame, MatchPlayStepsAtFiftyHertz) {
  const u32 before = g_pGame->m_nUpdates;
  Frames(60);
  const u32 steps = g_pGame->m_nUpdates - before;
  EXPECT_GE(steps, 49u);
  EXPECT_LE(steps, 51u);
  // The match is seen through the gameplay camera, which the frame's views take.
  ASSERT_NE(cCameraManager::m_cameraStack, nullptr);
  EXPECT_EQ(cCameraManager::m_cameraStack->GetType(), eCameraType_Gameplay);
  EXPECT_FLOAT_EQ(cCameraManager::m_fFOV, 33.4f);
  EXPECT_LT(cCameraManager::m_matView.m43, -15.0f) << "the camera stands well back from the centre spot";
}

TEST_F(BootedGame, TheFramesViewSetUpLightsParticleModelsThroughTheWorld) {
  ParticleSystem::m_LightingCallback = nullptr;
  Frames(1);
  EXPECT_EQ(ParticleSystem::m_LightingCallback, &cb_ParticleLighting);
}

TEST_F(BootedGame, PauseAndBackKeepTheMatch) {
  cGame* game = g_pGame;
  GoTo(GAMESTATE_PAUSED);
  const u32 updates = game->m_nUpdates;
  Frames(5);
  EXPECT_EQ(game->m_nUpdates, updates) << "no sub-step while paused";
  GoTo(GAMESTATE_MATCH_PLAY);
  EXPECT_EQ(g_pGame, game) << "paused to match play builds nothing";
}

TEST_F(BootedGame, AReplayKeepsTheUpVectorAndTheLetterbox) {
  GoTo(GAMESTATE_AUTO_REPLAY);
  EXPECT_EQ(cCameraManager::m_UpVectorStackSize, 1);
  EXPECT_TRUE(Presentation::Instance()->mLetterBoxEnabled);
  GoTo(GAMESTATE_MATCH_PLAY);
  EXPECT_EQ(cCameraManager::m_UpVectorStackSize, 0);
  EXPECT_FALSE(Presentation::Instance()->mLetterBoxEnabled);
}

TEST_F(BootedGame, LeavingTheMatchDestroysItAndShowsTheMainMenu) {
  GoTo(GAMESTATE_FRONT_END);
  EXPECT_EQ(g_pGame, nullptr);
  EXPECT_EQ(cCameraManager::m_cameraStack, nullptr);
  EXPECT_EQ(OverlayManager::s_pInstance, nullptr);
  EXPECT_EQ(g_TransitionTask.m_pAIHandler, nullptr);
  EXPECT_EQ(g_TransitionTask.m_pGoalieHandler, nullptr);
  EXPECT_EQ(Scenes(GameSceneManager::s_pInstance), (std::vector<SceneList>{SCENE_VANTOR_BACKGROUND, SCENE_MAIN_MENU}));
}

TEST_F(BootedGame, AutomaticReplayStraightToTheFrontEndPopsTheUpVector) {
  GoTo(GAMESTATE_MATCH_PLAY);
  GoTo(GAMESTATE_AUTO_REPLAY);
  GoTo(GAMESTATE_FRONT_END);
  EXPECT_EQ(cCameraManager::m_UpVectorStackSize, 0);
  EXPECT_EQ(g_pGame, nullptr);
}

TEST_F(BootedGame, TheFrontEndAfterAMatchDependsOnTheMode) {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  struct Case {
    eGameModes mode;
    bool chooseCaptains;
    std::vector<SceneList> scenes;
    eGameModes modeAfter;
  };
  const std::vector<Case> cases = {
      {GM_DEMO, false, {SCENE_TITLE}, GM_INVALID},
      {GM_FRIENDLY, true, {SCENE_CHOOSE_CAPTAINS}, GM_FRIENDLY},
      {GM_FRIENDLY, false, {SCENE_VANTOR_BACKGROUND, SCENE_MAIN_MENU}, GM_FRIENDLY},
#if TZ_RELEASE
      // The release hub pushes its save itself, once its captain picture is in.
      {GM_TOURNAMENT, false, {SCENE_TOURNAMENT_STANDINGS_ANIM}, GM_TOURNAMENT},
      {GM_MUSHROOM_CUP, false, {SCENE_CUP_STANDINGS_ANIM}, GM_MUSHROOM_CUP},
#else
      {GM_TOURNAMENT, false, {SCENE_TOURNAMENT_STANDINGS_ANIM, SCENE_SAVE}, GM_TOURNAMENT},
      {GM_MUSHROOM_CUP, false, {SCENE_CUP_STANDINGS_ANIM, SCENE_SAVE}, GM_MUSHROOM_CUP},
#endif
  };
  // A cup's schedule points its mode at the next match; the tournament's
  // cup is built by its set-up.
  CustomTournament& tournament = info->mCustomTournamentInfo;
  tournament.m_tournMode = TM_LEAGUE;
  tournament.m_numTeams = 4;
  tournament.m_numGamesPerTeam = 1;
  tournament.ConstructCup();
  info->mGameInfo[GM_TOURNAMENT] = tournament.m_cup->GetGameInfo(0, 0);
  info->mGameInfo[GM_MUSHROOM_CUP] = info->mMushroomCupSeries.GetGameInfo(0, 0);
  for (const Case& c : cases) {
    info->SetMode(c.mode);
    info->mGoToChooseCaptains = c.chooseCaptains;
    if (info->mCurrentCup != nullptr) info->mCurrentCup->mRoundNumber = GAMEINFO_ROUND_FINISHED;
    GoTo(GAMESTATE_MATCH_PLAY);
    GoTo(GAMESTATE_FRONT_END);
    EXPECT_EQ(Scenes(GameSceneManager::s_pInstance), c.scenes) << "mode " << c.mode;
    EXPECT_EQ(info->mCurrentMode, c.modeAfter) << "mode " << c.mode;
    EXPECT_FALSE(info->mGoToChooseCaptains);
  }
  EXPECT_TRUE(GameSceneManager::s_pInstance == nullptr ||
              GameSceneManager::s_pInstance->GetTopScene() != SCENE_SAVE ||
              static_cast<SaveLoadScene*>(GameSceneManager::s_pInstance->GetTopHandler())->mIsAutoSaving);
  info->SetMode(GM_FRIENDLY);
}

// The frames deliver a save's card completions and its pictures' disc reads:
// the save lands on slot 0 of the program's own card, in its own folder of a
// scratch data home, with the disc's pictures in its header; a fresh store
// then loads it back.
namespace {
s32 s_BootSaveResult = 1;
void BootSaveDone(s32 result) { s_BootSaveResult = result; }
}  // namespace

TEST_F(BootedGame, TheFramesCarryASaveAndALoad) {
  ScratchFolder* data = ScratchFolder::UntilExit();
  setenv("XDG_DATA_HOME", data->Path().c_str(), 1);
  ASSERT_TRUE(CARDSetProgramName("matchday"));
  GameInfoManager* info = GameInfoManager::s_pInstance;
  info->mUserInfo.mNumGamesPlayed = 321;
  std::vector<u8> saved(info->GetMemoryCardDataSize());
  info->GetMemoryCardData(saved.data());
  ASSERT_EQ(SaveLoad::StartSave(0, &BootSaveDone), 0);
  for (int frame = 0; frame < 60 && SaveLoad::CardBusy(); ++frame) RunOneFrame();
  ASSERT_FALSE(SaveLoad::CardBusy());
  ASSERT_EQ(s_BootSaveResult, 0);
  // Nothing but the program's own card image in the data home.
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data->Path()))
    found.push_back(std::filesystem::relative(entry.path(), data->Path()).string());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"matchday", "matchday/card0.img"}));
  // The header holds the disc's banner pixels (its picture file's chain).
  std::ifstream in(data->Path() / "matchday/card0.img", std::ios::binary);
  const std::vector<u8> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ifstream pic(std::string(MD_DISC_DIR) + "/art/fe/mc_banner.tpl", std::ios::binary);
  const std::vector<u8> banner((std::istreambuf_iterator<char>(pic)), std::istreambuf_iterator<char>());
  const u8* pixels = SaveLoad::PicturePixels(banner.data(), u32(banner.size()), 6144);
  ASSERT_NE(pixels, nullptr);
  ASSERT_GE(image.size(), 2u * 8192u);
  EXPECT_EQ(std::memcmp(&image[8192 + 64], pixels, 6144), 0);
  EXPECT_EQ(std::memcmp(&image[8192], "Vantor Soccer", 14), 0);

  info->mUserInfo.mNumGamesPlayed = 0;
  s_BootSaveResult = 1;
  ASSERT_EQ(SaveLoad::StartLoad(0, &BootSaveDone, true, false), 0);
  for (int frame = 0; frame < 60 && SaveLoad::CardBusy(); ++frame) RunOneFrame();
  ASSERT_EQ(s_BootSaveResult, 0);
  EXPECT_EQ(info->mUserInfo.mNumGamesPlayed, 321);
}

}  // namespace
