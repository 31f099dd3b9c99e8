// The match's scene stack, the HUD's slides and the overlays' visibility.
#include "global/src/fe/overlay/overlaymanager.h"

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/eventman/eventman.h"
#include "global/src/audio/audioloader.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/overlay/baseoverlayhandler.h"
#include "global/src/fe/overlay/hudoverlay.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/scenehandlers.h"
#include "global/src/fe/scenelist.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"

// Set by a goal and cleared by the next kick-off; in between, the end of a super shot does not
// bring the HUD back.
bool isGoalScored = false;
// Set when a pass is received and cleared with the pass target, so that only a clear that follows
// a received pass starts the HUD's return.
bool isSlowMotionOn = false;

namespace {

#if TZ_RELEASE
// The end of the match's music.
constexpr const char* OVERLAY_GAME_OVER_STREAM = "FE_Game_Over";
constexpr const char* OVERLAY_GAME_OVER_TRACK = "Music";
#endif

// Without a GameInfoManager the match counts as no demo.
bool InDemoMode() { return GameInfoManager::s_pInstance != nullptr && GameInfoManager::s_pInstance->IsInDemoMode(); }

// The live scene of the scene's package, found by its file name's hash.
BaseSceneHandler* FindLoadedScene(SceneList scene) {
  // Asks the scene manager rather than this stack. Null when there is no scene manager, the scene
  // has no file name or its package is not loaded.
  FESceneManager* scenes = FESceneManager::s_pInstance;
  if (scenes == nullptr) return nullptr;
  const BasicString<char> file = BaseGameSceneManager::GetFileName(scene);
  if (file.length() == 0) return nullptr;
  return scenes->GetSceneHandler(tzStringLowerHash(file.c_str()));
}

// The overlay part of a handler, or null for a scene that is no overlay (the
// in-game pop-up and the brag overlay sit among the overlays' numbers but
// carry no mask).
BaseOverlayHandler* AsOverlay(BaseSceneHandler* handler) { return dynamic_cast<BaseOverlayHandler*>(handler); }

}  // namespace

// ---- the stack ---------------------------------------------------------------------------

OverlayManager::OverlayManager() = default;

OverlayManager::~OverlayManager() { PopEntireStack(); }

// Keeps the text overlay's pointer for SetCurrentTextOverlaySlide, which then needs no lookup. The
// cast relies on OVERLAY_TEXT creating an InGameTextOverlay; a push that returns null leaves the
// pointer as it was.
BaseSceneHandler* OverlayManager::Push(SceneList scene, ScreenMovement movement, bool replace) {
  BaseSceneHandler* handler = BaseGameSceneManager::Push(scene, movement, replace);
  if (scene == OVERLAY_TEXT && handler != nullptr) mInGameTextOverlay = static_cast<InGameTextOverlay*>(handler);
  return handler;
}

void OverlayManager::Pop() {
  // The text overlay goes with its level.
  if (mCurrentStackDepth > 0 && m_sceneStack[mCurrentStackDepth - 1] == OVERLAY_TEXT) mInGameTextOverlay = nullptr;
  // Comes last: the check above has to see the level being popped while it is still on top of the
  // stack.
  BaseGameSceneManager::Pop();
}

// ---- shown and hidden -----------------------------------------------------------------------

void OverlayManager::SetVisible(SceneList scene, bool visible, bool force) {
  // In demo mode even a forced call changes nothing but the HUD; ShowDemoSlide gets round this by
  // calling the scene itself.
  if (InDemoMode() && scene != OVERLAY_HUD) return;
  BaseSceneHandler* handler = FindLoadedScene(scene);
  if (handler == nullptr) return;
  if (!force) {
    // Only overlays carry a mask; any other scene is moved only when forced.
    BaseOverlayHandler* overlay = AsOverlay(handler);
    // The mask gates hiding as well as showing: an unforced call for an overlay that does not
    // belong in the present state does nothing.
    if (overlay == nullptr || !overlay->IsVisibleInState(OverlayGameState())) return;
  }
  handler->SetVisible(visible);
}

void OverlayManager::SetCurrentTextOverlaySlide(OverlaySlideName slide) {
  // Requests made while no text overlay is on the stack are dropped, not kept for later.
  if (mInGameTextOverlay == nullptr) return;
  mInGameTextOverlay->SetSlide(slide);
}

// Hides the overlays that do not belong in the new state and brings back those that do. An overlay
// that is up when its state ends stores true in mWasLastVisible and returns with the next state
// its mask allows; one already hidden stores false and stays down.
void OverlayManager::HandleStateTransition(unsigned from, unsigned to) {
  (void)from;
  for (u32 level = 0; level < mCurrentStackDepth; ++level) {
    if (m_sceneStack[level] <= OVERLAY_START || mBaseSceneHandlerStack[level] == nullptr) continue;
    BaseOverlayHandler* overlay = AsOverlay(mBaseSceneHandlerStack[level]);
    if (overlay == nullptr) continue;
    if (overlay->IsVisibleInState(to)) {
      if (overlay->mWasLastVisible) overlay->SetVisible(true);
    } else {
      overlay->mWasLastVisible = overlay->m_bVisible;
      overlay->SetVisible(false);
    }
  }
}

// ---- the HUD's slides ----------------------------------------------------------------------

BaseSceneHandler* OverlayManager::FindHUD() const {
  for (u32 level = 0; level < mCurrentStackDepth; ++level) {
    if (m_sceneStack[level] == OVERLAY_HUD) return mBaseSceneHandlerStack[level];
  }
  return nullptr;
}

void OverlayManager::SlideHUD(bool in) {
  if (HUDOverlay* hud = static_cast<HUDOverlay*>(FindHUD())) {
    if (in) {
      hud->SetSlideIn();
    } else {
      hud->SetSlideOut();
    }
  }
  // Recorded even when no HUD is on the stack. The callers compare against this value, so a slide
  // already made is not started again.
  mIsHUDSlideIn = in ? 1 : 0;
}

void OverlayManager::SlideHUDOutNow() {
  // Clearing the delay cancels a timed slide still waiting, such as the kick-off's slide in, which
  // would otherwise undo this one moments later.
  mHUDDelay = 0.0f;
  if (mIsHUDSlideIn == 1) SlideHUD(false);
}

void OverlayManager::SlideHUDInNow() {
  mHUDDelay = 0.0f;
  if (mIsHUDSlideIn == 0) SlideHUD(true);
}

void OverlayManager::Update(float dt) {
  if (mIGMessengerManager != nullptr) mIGMessengerManager->Update(dt);
  // The delay runs only in match play, so a pause holds it where it is. With 0.05 s left and a dt
  // of 0.1 it falls to -0.05, is set to 0 and the slide named by mDoHUDSlideIn is made once.
  if (mHUDDelay > 0.0f && OverlayGameState() == GAMESTATE_MATCH_PLAY) {
    mHUDDelay -= dt;
    if (mHUDDelay <= 0.0f) {
      mHUDDelay = 0.0f;
      if (mDoHUDSlideIn == 1 && mIsHUDSlideIn == 0) SlideHUD(true);
      if (mDoHUDSlideIn == 0 && mIsHUDSlideIn == 1) SlideHUD(false);
    }
  }
}

void OverlayManager::DestroyMessengerManager() {
  if (mIGMessengerManager == nullptr) return;
  // The callback is emptied while the messenger can still be reached through its manager, so this
  // has to come before the delete.
  if (mIGMessengerManager->m_messenger != nullptr) mIGMessengerManager->m_messenger->SetMessageFinishedCB({});
  delete mIGMessengerManager;
  mIGMessengerManager = nullptr;
}

#if TZ_RELEASE
void OverlayManager::ShowDemoSlide() {
  if (mIsDemoSlideVisible) return;
  BaseSceneHandler* demo = GetScene(OVERLAY_DEMO);
  // The flag is set only once the scene is found, so a call made before the demo overlay is pushed
  // can be repeated later.
  if (demo == nullptr) return;
  demo->SetVisible(true);
  mIsDemoSlideVisible = true;
}

void OverlayManager::RestartGoalOverlay() {
  if (auto* goal = static_cast<GoalOverlay*>(GetScene(OVERLAY_GOAL))) goal->Restart();
}
#endif

// ---- game events --------------------------------------------------------------------------

void OverlayManager::FEEventHandler(Event* event, void* param) {
  (void)param;
  // Events are dropped when there is no manager to take them and while the game is in the front
  // end.
  if (event == nullptr || s_pInstance == nullptr) return;
  if (OverlayGameState() == GAMESTATE_FRONT_END) return;
  s_pInstance->OnEvent(event);
}

// Turns match events into HUD moves in two ways: the "Now" calls slide it at once and cancel any
// delay, while setting mHUDDelay and mDoHUDSlideIn leaves the slide to Update. A later event
// overwrites a delay still running.
void OverlayManager::OnEvent(Event* event) {
  switch (event->m_uEventID) {
    case GE_PRESENTATION_FINISHED: {
#if TZ_RELEASE
      // The show build's demonstration clears the stack first.
      if (g_e3_Build && InDemoMode()) PopEntireStack();
#endif
      BaseSceneHandler* summary = Push(OVERLAY_SUMMARY, SCREEN_NOTHING, false);
      if (summary != nullptr) {
        static_cast<SummaryOverlay*>(summary)->mButtonState = SummaryOverlay::BS_A_ONLY;
      }
      SlideHUDOutNow();
#if TZ_RELEASE
      AudioLoader::StartFEStream(OVERLAY_GAME_OVER_STREAM, true, OVERLAY_GAME_OVER_TRACK);
      if (HUDOverlay* hud = static_cast<HUDOverlay*>(FindHUD())) hud->ResetScores();
#endif
      break;
    }
    case GE_GOAL_SCORED: {
      // Set before the data is checked, so a goal event without data still counts as a goal for
      // GE_SUPER_SHOT_END.
      isGoalScored = true;
      GoalScoredData* goal = event->GetData<GoalScoredData>();
      if (goal == nullptr) break;
      // These two goal types leave the HUD's slide and any running delay alone.
      if (goal->uGoalType == GOAL_TYPE_SUPER_SHOT || goal->uGoalType == GOAL_TYPE_CAPTAIN_SHOOT_TO_SCORE) {
#if TZ_RELEASE
        if (HUDOverlay* hud = static_cast<HUDOverlay*>(FindHUD())) hud->UpdateScore();
#endif
        break;
      }
#if TZ_RELEASE
      // The release program's HUD goes at once and takes the new scores.
      SlideHUDOutNow();
      if (HUDOverlay* hud = static_cast<HUDOverlay*>(FindHUD())) hud->UpdateScore();
#else
      mHUDDelay = OVERLAY_GOAL_SLIDE_OUT_DELAY;
      mDoHUDSlideIn = 0;
#endif
      break;
    }
    case GE_KICKOFF: {
      // Shown directly on the scene, so neither the mask nor the demo rule of SetVisible applies.
      if (BaseSceneHandler* hud = FindLoadedScene(OVERLAY_HUD)) hud->SetVisible(true);
      mHUDDelay = OVERLAY_KICKOFF_SLIDE_IN_DELAY;
      mDoHUDSlideIn = 1;
#if TZ_RELEASE
      // Plays the change that UpdateScore took from the teams at the goal, so the count is held
      // back until play resumes.
      if (HUDOverlay* hud = static_cast<HUDOverlay*>(FindHUD())) hud->DisplayNewScore();
#endif
      isGoalScored = false;
      break;
    }
    case GE_POST_RESET: {
      if (InDemoMode()) break;
      BaseOverlayHandler* text = AsOverlay(FindLoadedScene(OVERLAY_TEXT));
      // An overlay outside its states is left alone; hiding it is the work of
      // HandleStateTransition.
      if (text != nullptr && text->IsVisibleInState(OverlayGameState())) {
        text->SetVisible(false);
      }
      break;
    }
    case GE_SUPER_SHOT_START: SlideHUDOutNow(); break;
    case GE_SUPER_SHOT_END:
      // After a goal the HUD stays out, and the kick-off brings it back.
      if (!isGoalScored) SlideHUDInNow();
      break;
    case GE_RECEIVE_PASS:
      isSlowMotionOn = true;
      SlideHUDOutNow();
      break;
    case GE_PASS_TARGET_CLEARED:
      // A clear without a received pass leaves the delay alone, so it cannot replace one that a
      // kick-off has started.
      if (isSlowMotionOn) {
        mHUDDelay = OVERLAY_SLOW_MOTION_SLIDE_IN_DELAY;
        mDoHUDSlideIn = 1;
      }
      isSlowMotionOn = false;
      break;
    default: break;
  }
}
