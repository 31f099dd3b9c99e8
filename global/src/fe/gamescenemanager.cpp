// The game scene managers and the handler each scene number creates.
#include "global/src/fe/gamescenemanager.h"

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/feinput.h"
#include "global/src/fe/overlay/hudoverlay.h"
#include "global/src/fe/scenehandlers.h"
#include "sdk/os/os.h"

namespace {

// Turns scene numbers into handlers and keeps the record of which scenes are stacked. Push checks
// the number, has CreateSceneHandler build the handler, queues it with FESceneManager and then
// writes number and handler at one index of two parallel arrays; Pop queues the removal and clears
// that index. The record changes at once while the scene manager works from its queue, so the
// record can run ahead of it. Lookups read the levels below mCurrentStackDepth, and cleared levels
// hold SCENE_INVALID and null. A push forward or back also plays a sound; other movements are
// silent.
void PlayMovementSound(ScreenMovement movement) {
  const char* name = nullptr;
  if (movement == SCREEN_FORWARD) name = "sfx_screen_forward";
  if (movement == SCREEN_BACK) name = "sfx_screen_back";
  if (name != nullptr) FEAudio::PlayAnimAudioEvent(tzStringLowerHash(name));
}

}  // namespace

// The caller owns the new handler until a scene manager has accepted it. A number without a case
// gives null. Scenes that share a class differ through the constructor arguments, so a new variant
// needs its own case here.
BaseSceneHandler* CreateSceneHandler(SceneList scene) {
  switch (scene) {
    case SCENE_FRIENDLY_BACKGROUND:
    case SCENE_VANTOR_BACKGROUND:
    case SCENE_CUP_BACKGROUND:
    case SCENE_SUPER_CUP_BACKGROUND: return new BackgroundScene();
    case SCENE_TITLE: return new TitleScene();
    case SCENE_MAIN_MENU: return new SHMainMenu();
    case SCENE_CHOOSE_SIDES_FRIENDLY: return new SHChooseSides2(FRIENDLY);
    case SCENE_CHOOSE_SIDES_CUP: return new SHChooseSides2(CUP);
    case SCENE_CHOOSE_SIDES_SUPER_CUP: return new SHChooseSides2(SUPERCUP);
    case SCENE_CHOOSE_SIDES_TOURNAMENT: return new SHChooseSides2(TOURNAMENT);
    case SCENE_CHOOSE_CAPTAINS: return new ChooseCaptainsSceneV2(ST_CHOOSE_CAPTAINS);
    case SCENE_STADIUM_SELECT: return new StadiumSelectSceneV2();
    case SCENE_CUP_CHEATER: return new CupCheaterScene();
    case SCENE_CUP_CHOOSE_CUP: return new ChooseCupSceneV2(false);
    case SCENE_SUPER_CUP_CHOOSE_CUP: return new ChooseCupSceneV2(true);
    case SCENE_CUP_CHOOSE_CAPTAIN: return new CupChooseCaptainSceneV2(false);
    case SCENE_SUPER_CUP_CHOOSE_CAPTAIN: return new CupChooseCaptainSceneV2(true);
    case SCENE_CUP_STANDINGS:
    case SCENE_SUPER_CUP_STANDINGS:
    // The first flag marks the animated standings and the second the final animated ones; the
    // plain standings pass false for both.
    case SCENE_TOURNAMENT_STANDINGS: return new CupHubScene(false, false);
    case SCENE_CUP_STANDINGS_ANIM:
    case SCENE_SUPER_CUP_STANDINGS_ANIM:
    case SCENE_TOURNAMENT_STANDINGS_ANIM: return new CupHubScene(true, false);
    case SCENE_CUP_STANDINGS_FINAL_ANIM:
    case SCENE_SUPER_CUP_STANDINGS_FINAL_ANIM:
    case SCENE_TOURNAMENT_STANDINGS_FINAL_ANIM: return new CupHubScene(false, true);
    case SCENE_CUP_SUPER_TEAM: return new SuperTeamScene();
    case SCENE_POPUP_MENU:
    case OVERLAY_POPUP: return new FEPopupMenu();
    case SCENE_TROPHY_ROOM: return new SpoilsScene();
    case SCENE_SCROLLING_TICKER: return static_cast<BaseSceneHandler*>(new ScrollingTickerScene());
#if TZ_RELEASE
    // The pusher names the next scene.
    case SCENE_SAVE: return new SaveLoadScene(SCENE_INVALID, SaveLoadScene::SLM_SAVING);
    case SCENE_LOAD: return new SaveLoadScene(SCENE_INVALID, SaveLoadScene::SLM_LOADING);
    case SCENE_ASK_SAVE: return new SaveLoadScene(SCENE_INVALID, SaveLoadScene::SLM_ASK_BEFORE_SAVING);
    case SCENE_ASK_LOAD: return new SaveLoadScene(SCENE_INVALID, SaveLoadScene::SLM_ASK_BEFORE_LOADING);
#else
    case SCENE_SAVE: return new SaveLoadScene(ST_SAVE);
    case SCENE_LOAD: return new SaveLoadScene(ST_LOAD);
    case SCENE_ASK_SAVE: return new SaveLoadScene(ST_ASK_SAVE);
    case SCENE_ASK_LOAD: return new SaveLoadScene(ST_ASK_LOAD);
#endif
    case SCENE_TOURN_SETPARAMS: return new TournSetParamsScene();
    case SCENE_TOURN_SETTEAMS: return new TournTeamSetupSceneV2();
    case SCENE_OPTIONS: return new OptionsScene();
    case SCENE_LEGAL: return new CrossFaderScene();
    case SCENE_CUP_OPTIONS_INITIAL_CUP: return new CupOptionsScene(SCENE_CUP_CHOOSE_CUP, SCENE_CUP_CHOOSE_CAPTAIN);
    case SCENE_CUP_OPTIONS_INITIAL_SUPER:
      return new CupOptionsScene(SCENE_SUPER_CUP_CHOOSE_CUP, SCENE_SUPER_CUP_CHOOSE_CAPTAIN);
    case SCENE_CUP_OPTIONS_INITIAL_TOURN: return new CupOptionsScene(SCENE_TOURN_SETPARAMS, SCENE_TOURN_SETTEAMS);
    case SCENE_SUPER_LOADING: return new SuperLoadingScene();
    case SCENE_CUP_TROPHY: return new CupTrophyScene();
    case SCENE_MILESTONE_TROPHY: return new MilestoneTrophyScene();
    case SCENE_CUP_BRAG: return new BraggingRightsScene();
    case SCENE_TOURNEY_BRAG:
    case OVERLAY_BRAG: return new BraggingRightsOverlay();
    case SCENE_MOVIE_PLAYER: return new MoviePlayerScene();
    case SCENE_QUICK_GAMEPLAY_OPTIONS: return new QuickGameplayOptionsScene();
    case SCENE_LOADING_TRANSITION: return new LoadingTransitionScene();
    case IGSCENE_PAUSE: return new PauseMenuScene(SC_REGULAR_PAUSE);
    case IGSCENE_CHOOSE_SIDES: return new SHChooseSides2(PAUSE);
    case IGSCENE_PAUSE_AUDIO: return new PauseOptionsScene(MODE_AUDIO);
    case IGSCENE_PAUSE_VISUAL: return new PauseOptionsScene(MODE_VISUAL);
    case IGSCENE_PAUSE_POST_GAME: return new PausePostGameScene();
    case IGSCENE_SCORZA_101_PAUSE: return new PauseMenuScene(SC_101_PAUSE);
    case IGSCENE_LESSON: return new LessonScene();
    case IGSCENE_LESSON_SELECT: return new LessonSelectScene();
    case OVERLAY_HUD: return new HUDOverlay();
    case OVERLAY_TEXT: {
      InGameTextOverlay* text = new InGameTextOverlay();
      // Starts hidden, so pushing the overlay shows no text until something makes it visible.
      text->SetVisible(false);
      return text;
    }
    case OVERLAY_SUMMARY: return new SummaryOverlay(ENDGAME);
    case OVERLAY_SUMMARY_PAUSE: return new SummaryOverlay(PAUSE_SUMMARY);
    case OVERLAY_GOAL: return new GoalOverlay();
    case OVERLAY_DEMO: return new DemoOverlay();
    case OVERLAY_WINNER: return new WinnerOverlay();
    // Goes through BaseOverlayHandler, the same route by which FrontEnd::Update casts back to
    // KSBMessengerScene. The two casts must stay matched, since a class with several bases can
    // have a different address for each.
    case OVERLAY_LESSON_TICKER: return static_cast<BaseOverlayHandler*>(new KSBMessengerScene());
#if TZ_RELEASE
    // The power-on load: the intro movie follows.
    case SCENE_SHOULD_LOAD_OR_SAVE: return new SaveLoadScene(SCENE_MOVIE_PLAYER, SaveLoadScene::SLM_AT_BOOT);
    case SCENE_HEALTH_WARNING: return new HealthWarningSceneV2();
    case SCENE_TZG_MOVIE: return new TZGLogoMovieScene();
    case SCENE_INTRO_MOVIE: return new IntroMovieScene();
    case SCENE_CREDITS: return new CreditScene();
    case SCENE_PROGRESSIVE_SCAN: return new ProgressiveScanScene(false);
    case SCENE_EURO_RGB60: return new ProgressiveScanScene(true);
    case IGSCENE_LESSON_MOVIE_PLAYER: return new LessonMoviePlayerScene();
#endif
    default: return nullptr;
  }
}

// ---- the base manager ------------------------------------------------------------------

BaseGameSceneManager::BaseGameSceneManager() {
  for (u32 i = 0; i < GAME_SCENE_STACK_DEPTH; ++i) {
    m_sceneStack[i] = SCENE_INVALID;
    mBaseSceneHandlerStack[i] = nullptr;
  }
}

// The derived destructors pop their own levels first; this pops what is
// left through the base's own Pop.
BaseGameSceneManager::~BaseGameSceneManager() {
  while (mCurrentStackDepth > 0) BaseGameSceneManager::Pop();
}

// Records a scene and queues it for display. The returned handler can be set up straight away,
// before the queue is worked off, as the stadium select does with the captain scene's phase. Null
// means that the push was refused.
BaseSceneHandler* BaseGameSceneManager::Push(SceneList scene, ScreenMovement movement, bool replace) {
  if (!IsPushableScene(scene)) {
    OSReport("GameSceneManager: push of scene %d refused: it names no scene\n", static_cast<int>(scene));
    return nullptr;
  }
  // Comes after the number check, so an unknown scene leaves the stack untouched, and before the
  // depth check, so a full stack still has room for a replacement.
  if (replace) Pop();
  // The general background is recorded under SCENE_VANTOR_BACKGROUND, so GetScene finds it by that
  // number and not by SCENE_MAIN_BACKGROUND.
  if (scene == SCENE_MAIN_BACKGROUND) scene = SCENE_VANTOR_BACKGROUND;
  // The main menu brings its background along and takes two levels: on an empty stack the
  // background becomes level 1 and the menu level 2. The depth check below runs afterwards, so it
  // counts the background too.
  if (scene == SCENE_MAIN_MENU) Push(SCENE_VANTOR_BACKGROUND, SCREEN_NOTHING, false);
  if (mCurrentStackDepth >= GAME_SCENE_STACK_DEPTH) {
    OSReport("GameSceneManager: push of scene %d refused: %u levels are recorded already\n", static_cast<int>(scene),
             GAME_SCENE_STACK_DEPTH);
    return nullptr;
  }
  FESceneManager* scenes = FESceneManager::s_pInstance;
  if (scenes == nullptr) {
    OSReport("GameSceneManager: push of scene %d refused: there is no scene manager\n", static_cast<int>(scene));
    return nullptr;
  }
  const char* file = ScenePackageFile(scene);
  BaseSceneHandler* h = CreateSceneHandler(scene);
  if (!scenes->QueueScenePush(h, file)) {
    // A refused handler still belongs to this function. Once queued it is no longer deleted here,
    // and the pointer recorded below is just for lookup.
    delete h;
    return nullptr;
  }
  if (scene == SCENE_QUICK_GAMEPLAY_OPTIONS || scene == SCENE_LOADING_TRANSITION) {
    // The lock is taken at the push, without waiting for the scene to be loaded, and carries the
    // handler and scene number. Pop in this class does not release it.
    if (g_pFEInput != nullptr) g_pFEInput->PushExclusiveInputLock(h, static_cast<int>(scene));
  }
  m_sceneStack[mCurrentStackDepth] = scene;
  mBaseSceneHandlerStack[mCurrentStackDepth] = h;
  // Raised before the log line, so the first scene is reported as level 1 although it sits at
  // index 0.
  ++mCurrentStackDepth;
  // One line a push: the log shows the way a player went through the scenes.
  OSReport("GameSceneManager: scene %s pushed (level %u)\n", SceneName(scene), mCurrentStackDepth);
  PlayMovementSound(movement);
  return h;
}

// Takes off the top level. An empty stack is reported and left alone, which also keeps the
// unsigned depth from wrapping below zero.
void BaseGameSceneManager::Pop() {
  if (mCurrentStackDepth == 0) {
    OSReport("GameSceneManager: pop refused: no scene is recorded\n");
    return;
  }
  // Without a scene manager the record still shrinks, so loops that pop until the stack is empty
  // come to an end.
  if (FESceneManager::s_pInstance != nullptr) FESceneManager::s_pInstance->QueueScenePop();
  // Lowered first, so that the depth is the index of the level to clear: from depth 3 it becomes
  // 2, and entry 2 is reset.
  --mCurrentStackDepth;
  m_sceneStack[mCurrentStackDepth] = SCENE_INVALID;
  mBaseSceneHandlerStack[mCurrentStackDepth] = nullptr;
}

// Ends because each Pop lowers the depth by one; an override of Pop has to keep doing so, or this
// loops for ever.
void BaseGameSceneManager::PopEntireStack() {
  while (mCurrentStackDepth > 0) Pop();
}

// Searches from the bottom, so if a scene is stacked twice the lower one is returned. Null means
// it is not recorded.
BaseSceneHandler* BaseGameSceneManager::GetScene(SceneList scene) const {
  for (u32 i = 0; i < mCurrentStackDepth; ++i) {
    if (m_sceneStack[i] == scene) return mBaseSceneHandlerStack[i];
  }
  return nullptr;
}

// The reverse of GetScene: compares handler addresses without reading through them, and gives
// SCENE_INVALID for one that is not recorded.
SceneList BaseGameSceneManager::GetSceneType(const BaseSceneHandler* h) const {
  for (u32 i = 0; i < mCurrentStackDepth; ++i) {
    if (mBaseSceneHandlerStack[i] == h) return m_sceneStack[i];
  }
  return SCENE_INVALID;
}

BasicString<char> BaseGameSceneManager::GetFileName(SceneList scene) {
  // The check guards the table index as well: a number that names no scene must not reach
  // SceneEntryTable. Such a number, like an entry without a file, gives an empty string.
  const char* file = IsPushableScene(scene) ? SceneEntryTable[scene].mFenFileName : nullptr;
  return BasicString<char>(file != nullptr ? file : "");
}

BaseSceneHandler* BaseGameSceneManager::GetTopHandler() const {
  // The depth is tested first because 0 - 1 in unsigned arithmetic would index far outside the
  // array.
  return mCurrentStackDepth > 0 ? mBaseSceneHandlerStack[mCurrentStackDepth - 1] : nullptr;
}

// Can name a scene whose push is still queued, because it reads the record and not the scene
// manager.
SceneList BaseGameSceneManager::GetTopScene() const {
  return mCurrentStackDepth > 0 ? m_sceneStack[mCurrentStackDepth - 1] : SCENE_INVALID;
}

// ---- the front end's manager ----------------------------------------------------------------

GameSceneManager::~GameSceneManager() { PopEntireStack(); }

// Adds nothing to the base version. The destructor above empties the stack itself because, once
// the derived part is gone, a call from the base destructor can no longer reach this class.
void GameSceneManager::Pop() { BaseGameSceneManager::Pop(); }
