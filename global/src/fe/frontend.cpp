// The front end over a running match and its loader.
#include "global/src/fe/frontend.h"

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/game.h"
#include "global/src/ai/player.h"
#include "global/src/camera/animcamera.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"

// Runs a match's menus, demonstration and ending as a small state machine held in static fields.
// StartLoad prepares it; game events and menu calls then write m_feStatePending, and once a frame
// Update handles input, updates the overlays, makes the pending state current and does that
// state's work. EnterMenuState saves the task and front-end states and ExitMenuState puts them
// back, so the two belong in pairs. During a demonstration the pause watch is skipped, and a
// button or the time-out leads back to the front end.
eFEState FrontEnd::m_feStateCurrent = eFE_INVALID;
// Keeps its value after Update has taken it over, so a state whose work must run once has to set
// the next pending state itself.
eFEState FrontEnd::m_feStatePending = eFE_INVALID;
eFEState FrontEnd::m_feStatePrevious = eFE_INVALID;
// The task manager's state from before the menu opened, which ExitMenuState hands back to it.
u32 FrontEnd::m_lastTaskState = 0xFFFFFFFFu;
eFEINPUT_PAD FrontEnd::m_hitStartPad = FE_ALL_PADS;
FrontEnd::MenuEnterType FrontEnd::m_menuType = FrontEnd::MET_INVALID;
// Set when the presentation finishes, which stops the pause watch, and cleared by the next
// eFE_PRE_GAME_START.
u8 FrontEnd::m_bGameOver = 0;
u8 FrontEnd::m_bInPauseMenuState = 0;
f32 FrontEnd::m_fDemoTimeElapsed = 0.0f;
// Whether each pad was connected when last looked at; a pull shows as a stored 1 with the pad now
// gone.
u8 FrontEnd::m_ctrlConnectedState[4] = {};
cAnimCamera* FrontEnd::m_pPauseMenuCamera = nullptr;
#if TZ_RELEASE
f32 FrontEnd::m_pauseDelay = 1.5f;
#endif

FELoader TheFELoader;

f32 g_fMenuScrollTextSpeed = 1.0f;
bool g_hudVisible = true;
bool g_bStatsGathererReloadStadium = false;

namespace {

// The front end's events carry a payload they do not fill.
constexpr u32 FE_EVENT_SIZE = 20;
// Raw buttons: A, B, X, Y and START end a demonstration; START pauses.
constexpr int FE_DEMO_EXIT_BUTTONS = 0x1F00;
constexpr int FE_START_BUTTON = 0x1000;
// Must not exceed the four entries of m_ctrlConnectedState, which the pad loops index.
constexpr int FE_NUM_CHECKED_PADS = 4;
constexpr f32 FE_END_CAMERA_BLEND = 1.0f;
constexpr f32 FE_END_CAMERA_SPEED = 0.3f;
#if TZ_RELEASE
constexpr f32 FE_PAUSE_DELAY_AFTER_MENU = 0.25f;
constexpr f32 FE_PAUSE_DELAY_AT_START = 1.5f;
// A demonstration is left by a press only after this long.
constexpr f32 FE_DEMO_MIN_TIME = 3.0f;
// The demonstration's banner shows this far into the match.
constexpr f32 FE_DEMO_BANNER_TIME = 3.0f;
#endif

#if !TZ_RELEASE
Tweakable MenuScrollTextTweaks[] = {
    {TWEAK_Float, &g_fMenuScrollTextSpeed, "Menu Scrolling Text Speed", 0.0f, 10.0f, 0.1f, nullptr},
};
Tweakable HUDTweaks[] = {
    {TWEAK_Bool, &g_hudVisible, "HUD Visible", 0.0f, 1.0f, 1.0f, nullptr},
};

// Registered at program start, before the tweaker builds its tree.
struct RegisterFETweaks {
  RegisterFETweaks() {
    TweakRegister("fe", MenuScrollTextTweaks, 1, /*runtime=*/false);
    TweakRegister("fe", HUDTweaks, 1, /*runtime=*/false);
  }
} s_RegisterFETweaks;
#endif

void RaiseEvent(u32 type) {
  // Without an event manager the event is silently dropped.
  if (g_pEventManager != nullptr) g_pEventManager->CreateValidEvent(type, FE_EVENT_SIZE);
}

u32 CurrentTaskState() {
  return tzTaskManager::m_pInstance != nullptr ? tzTaskManager::m_pInstance->m_CurrState : 0u;
}

bool JustPressed(eFEINPUT_PAD pad, int buttons) {
  return g_pFEInput != nullptr && g_pFEInput->JustPressed(pad, buttons, /*remap=*/false, nullptr);
}

bool IsConnected(int pad) { return g_pFEInput != nullptr && g_pFEInput->IsConnected(static_cast<eFEINPUT_PAD>(pad)); }

bool InLessonMode() {
  return GameInfoManager::s_pInstance != nullptr && GameInfoManager::s_pInstance->mIsInScorza101Mode;
}

// The loading scene gives way to whatever needs the overlay stack.
void PopLoadingOverlay() {
  OverlayManager* overlays = OverlayManager::s_pInstance;
  if (overlays == nullptr || !overlays->IsOnStack(SCENE_SUPER_LOADING)) return;
  // Pop takes the top level, so the loading scene must be the top one when this runs.
  overlays->Pop();
  // Works the stack off now, so that the pop is done before the caller pushes a menu.
  if (FESceneManager::s_pInstance != nullptr) FESceneManager::s_pInstance->ForceImmediateStackProcessing();
}

void LeaveDemo() {
  glxSwapSetBlack();
  tzTaskManager::SetNextState(GAMESTATE_FRONT_END);
  // Cleared so that the next demonstration counts from zero.
  FrontEnd::m_fDemoTimeElapsed = 0.0f;
}

}  // namespace

f32 DemoModeTimeOut() {
  // A function-local static: the key is read at the first call, and later changes to the
  // configuration have no effect.
  static const f32 timeOut = Config::Global().Get<f32>("be_demo_mode_time_out", 60.0f);
  return timeOut;
}

// ---- menus -------------------------------------------------------------------------------

void FrontEnd::EnterMenuState(MenuEnterType type) {
  m_bInPauseMenuState = 1;
  m_menuType = type;
  // This and the task state are saved before anything changes. Read after SetNextState, the task
  // state could already be GAMESTATE_PAUSED, and closing the menu would leave the match paused.
  m_feStatePrevious = m_feStateCurrent;
  m_lastTaskState = CurrentTaskState();
#if TZ_RELEASE
  for (int pad = 0; pad < FE_NUM_CHECKED_PADS; ++pad) {
    if (cGlobalPad* p = cPadManager::GetPad(pad)) p->StopRumble();
  }
#else
  RaiseEvent(GE_STOP_ALL_SOUNDS);
#endif
  tzTaskManager::SetNextState(GAMESTATE_PAUSED);
  PopLoadingOverlay();
  OverlayManager* overlays = OverlayManager::s_pInstance;
  // MET_END pauses the match but pushes no menu.
  if (overlays != nullptr && (type == MET_PAUSE || type == MET_CHOOSESIDES)) {
    const SceneList menu =
        type == MET_CHOOSESIDES ? IGSCENE_CHOOSE_SIDES : (InLessonMode() ? IGSCENE_SCORZA_101_PAUSE : IGSCENE_PAUSE);
    overlays->Push(menu, SCREEN_NOTHING, false);
    PauseMenuScene::mControllingInput = FE_ALL_PADS;
  }
  m_feStatePending = eFE_PROCESS_MENU_INPUT;
  if (type == MET_PAUSE) {
    // Where controller 1's player stands when the match stops, for the log.
    if (const cPlayer* player = GetPlayerFromPadIndex(0)) {
      OSReport("FrontEnd: paused; controller 1's player is at (%.2f, %.2f, %.2f)\n", player->m_v3Position.x,
               player->m_v3Position.y, player->m_v3Position.z);
    } else {
      OSReport("FrontEnd: paused; controller 1 plays no player\n");
    }
  }
  RaiseEvent(GE_GAME_PAUSED);
  // Lets the sticks act as the direction pad while a menu is open; ExitMenuState switches it off
  // again.
  if (g_pFEInput != nullptr) g_pFEInput->EnableAnalogToDPadMapping(FE_ALL_PADS, true);
}

void FrontEnd::ExitMenuState() {
  if (FESceneManager::s_pInstance != nullptr && !FESceneManager::s_pInstance->AreAllScenesValid()) return;
  m_bInPauseMenuState = 0;
  m_menuType = MET_INVALID;
  // Goes through the pending state like any other change, so Update makes it current when it next
  // reaches its switch.
  m_feStatePending = m_feStatePrevious;
#if TZ_RELEASE
  if (tzTaskManager::m_pInstance != nullptr) tzTaskManager::m_pInstance->m_Locked = 0;
#endif
  tzTaskManager::SetNextState(m_lastTaskState);
  if (OverlayManager::s_pInstance != nullptr) OverlayManager::s_pInstance->Pop();
  OSReport("FrontEnd: the match goes on\n");
  RaiseEvent(GE_GAME_RESUMED);
  if (g_pFEInput != nullptr) g_pFEInput->EnableAnalogToDPadMapping(FE_ALL_PADS, false);
#if TZ_RELEASE
  m_pauseDelay = FE_PAUSE_DELAY_AFTER_MENU;
#endif
}

// ---- per frame --------------------------------------------------------------------------------

void FrontEnd::Update(float dt) {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info != nullptr && info->IsInDemoMode()) {
#if TZ_RELEASE
    if (OverlayManager::s_pInstance != nullptr && m_fDemoTimeElapsed >= FE_DEMO_BANNER_TIME)
      OverlayManager::s_pInstance->ShowDemoSlide();
    // A press before 3 s is lost, not held over: JustPressed is not even asked until the time is
    // reached.
    const bool pressAllowed = m_fDemoTimeElapsed >= FE_DEMO_MIN_TIME;
#else
    const bool pressAllowed = true;
#endif
    if (pressAllowed && JustPressed(FE_ALL_PADS, FE_DEMO_EXIT_BUTTONS)) {
      LeaveDemo();
    } else {
      m_fDemoTimeElapsed += dt;
      if (m_fDemoTimeElapsed >= DemoModeTimeOut()) LeaveDemo();
    }
  } else {
    UpdateForGame(dt);
  }

  if (OverlayManager::s_pInstance != nullptr) OverlayManager::s_pInstance->Update(dt);

  // Commits the state after input and overlays. A menu opened by UpdateForGame above therefore
  // counts in the same frame, while a pending state set inside the switch waits for the next one.
  m_feStateCurrent = m_feStatePending;
  switch (m_feStateCurrent) {
    case eFE_PRE_GAME_START:
      if (g_pBall != nullptr) g_pBall->SetVisible(true);
      if (InLessonMode()) {
        EnterMenuState(MET_PAUSE);
        OverlayManager* overlays = OverlayManager::s_pInstance;
        BaseSceneHandler* ticker = overlays != nullptr ? overlays->GetScene(OVERLAY_LESSON_TICKER) : nullptr;
        if (ticker != nullptr) {
          static_cast<KSBMessengerScene*>(static_cast<BaseOverlayHandler*>(ticker))->EnableScrolling(true);
        }
        SetTickerLesson(-1);
        // These two lines overwrite what EnterMenuState has just saved. It saved
        // eFE_PRE_GAME_START as the previous state, so closing the menu would run this case again
        // and reopen the menu; instead the match goes into play.
        m_lastTaskState = GAMESTATE_MATCH_PLAY;
        m_feStatePrevious = eFE_INGAME;
      } else {
        // eFE_INGAME has no case here, so the start work is not repeated in the next frame.
        m_feStatePending = eFE_INGAME;
        tzTaskManager::SetNextState(GAMESTATE_MATCH_PLAY);
      }
      m_bGameOver = 0;
      break;
    case eFE_END_GAME: {
      tzTaskManager::SetNextState(GAMESTATE_PAUSED);
      if (g_pBall != nullptr) g_pBall->SetVisible(false);
      cAnimCamera* camera = new cAnimCamera();
      m_pPauseMenuCamera = camera;
      camera->SelectCameraAnimation("pause");
#if TZ_RELEASE
      cCameraManager::PushCamera(camera);
#else
      cCameraManager::PushCameraWithTransition(camera, FE_END_CAMERA_BLEND, eCT_EASE_IN, nullptr);
#endif
      camera->m_fAnimationSpeed = FE_END_CAMERA_SPEED;
      // Moves on at once; staying in eFE_END_GAME would create and push another camera each frame.
      m_feStatePending = eFE_WAIT_USER_END_GAME_INPUT;
      break;
    }
    default: break;
  }
}

void FrontEnd::UpdateForGame(float dt) {
  if (m_bGameOver) return;
#if TZ_RELEASE
  // Holds off the pulled-pad check as well as START. A pad pulled meanwhile is still noticed
  // later, because its stored state is not refreshed here. At 60 frames a second, 1.5 s is about
  // 90 frames.
  if (m_pauseDelay > 0.0f) {
    m_pauseDelay -= dt;
    return;
  }
#endif
  // Both tests are needed: the flag is set as soon as a menu opens, while the task state also
  // covers a pause that came from elsewhere.
  if (!m_bInPauseMenuState && CurrentTaskState() != GAMESTATE_PAUSED) {
    for (int pad = 0; pad < FE_NUM_CHECKED_PADS; ++pad) {
      if (JustPressed(static_cast<eFEINPUT_PAD>(pad), FE_START_BUTTON)) {
        m_hitStartPad = static_cast<eFEINPUT_PAD>(pad);
        EnterMenuState(MET_PAUSE);
        break;
      }
    }
  }
  // Tested again because the loop above may just have opened the pause menu, and a second menu
  // must not go on top of it.
  if (!m_bInPauseMenuState && CurrentTaskState() != GAMESTATE_PAUSED) {
    GameInfoManager* info = GameInfoManager::s_pInstance;
    for (int pad = 0; pad < FE_NUM_CHECKED_PADS; ++pad) {
      const bool connected = IsConnected(pad);
      // Only the change from connected to absent counts, so a pad that was never plugged in does
      // not stop the match.
      const bool pulled = m_ctrlConnectedState[pad] != 0 && !connected;
      m_ctrlConnectedState[pad] = connected ? 1 : 0;
      if (pulled && info != nullptr && info->GetPlayingSide(static_cast<unsigned short>(pad)) != -1) {
        EnterMenuState(MET_CHOOSESIDES);
        // Later pads keep their old stored state. If pads 1 and 2 are pulled together, pad 1 opens
        // the menu now and pad 2, if still out and playing, opens it again after it closes.
        break;
      }
    }
  }
}

// ---- the match's start and end ------------------------------------------------------------------

void FrontEnd::EnterStartScreen(bool) {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  bool skip = info != nullptr && info->mIsInScorza101Mode;
#if !TZ_RELEASE
  skip = skip || g_bStatsGathererReloadStadium;
#endif
  if (g_pGame != nullptr) g_pGame->BeginGame(false, skip);
  // GE_KICKOFF later moves this on to eFE_PRE_GAME_START.
  m_feStatePending = eFE_WAIT_FOR_LOAD;
}

void FrontEnd::Destroy() {
  m_feStateCurrent = eFE_INVALID;
  m_feStatePending = eFE_INVALID;
}

// Requests states without doing their work, which waits for Update. m_bGameOver is the exception:
// it takes effect at once, so no pause can start before the end-of-game state is reached.
void FrontEnd::FEEventHandler(Event* event, void*) {
  if (event == nullptr) return;
  switch (event->m_uEventID) {
    case GE_PRESENTATION_FINISHED:
      m_bGameOver = 1;
      m_feStatePending = eFE_END_GAME;
      break;
    case GE_KICKOFF: m_feStatePending = eFE_PRE_GAME_START; break;
    case GE_PRESENTATION_SKIPPED: PopLoadingOverlay(); break;
    default: break;
  }
}

// ---- the loader ------------------------------------------------------------------------------------

bool FELoader::StartLoad(LoadingManager*) {
  glLoadTextureBundle("fe/fe.glt");
  FrontEnd::m_feStateCurrent = eFE_INVALID;
  FrontEnd::m_feStatePending = eFE_INVALID;
  FrontEnd::m_pPauseMenuCamera = nullptr;
  FrontEnd::m_hitStartPad = FE_ALL_PADS;
  // Starts from the pads as they are now, so one already missing at load time is not taken for a
  // pulled one.
  for (int pad = 0; pad < FE_NUM_CHECKED_PADS; ++pad) FrontEnd::m_ctrlConnectedState[pad] = IsConnected(pad) ? 1 : 0;
  FrontEnd::m_menuType = FrontEnd::MET_INVALID;
  FrontEnd::m_bInPauseMenuState = 0;
  FrontEnd::m_fDemoTimeElapsed = 0.0f;
#if TZ_RELEASE
  FrontEnd::m_pauseDelay = FE_PAUSE_DELAY_AT_START;
#endif
  return true;
}
