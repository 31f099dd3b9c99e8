// The scene stack of a match: every scene shown over the running match (the
// HUD, the in-game text, the goal, summary, winner and demonstration
// overlays, the in-game pop-up, the lesson ticker and the in-game menus) is
// pushed onto it.  Built when the program enters match play from the front
// end and destroyed when it goes back.
//
// Besides the stack it slides the HUD out of view and back around goals,
// super shots, slow-motion one-timers and kick-offs, pushes the summary at
// the end of the match, hides and restores the overlays by their visibility
// masks when the game state changes, and lets the match presentation show or
// hide an overlay and pick the in-game text's slide.
//
// Main thread only: events arrive from the end-of-frame dispatch, Update runs
// in the front-end task earlier in the frame.
#pragma once

#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/types.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/overlay/ingametextoverlay.h"

class Event;
class FEInGameMessengerManager;
class InGameTextOverlay;

// ---- constants -----------------------------------------------------------------------

// The HUD's two slides.
constexpr const char* HUD_SLIDE_IN_NAME = "IN";
constexpr const char* HUD_SLIDE_OUT_NAME = "OUT";

// Seconds of match play from an ordinary goal to the HUD's slide out, from
// the kick-off reset to its slide in, and from the end of a slow-motion
// one-timer to its slide in.
constexpr f32 OVERLAY_GOAL_SLIDE_OUT_DELAY = 0.5f;
constexpr f32 OVERLAY_KICKOFF_SLIDE_IN_DELAY = 0.25f;
constexpr f32 OVERLAY_SLOW_MOTION_SLIDE_IN_DELAY = 1.0f;

// Goal types scored from a captain's super shot: the super shot's start slid
// the HUD out already.
constexpr u16 GOAL_TYPE_SUPER_SHOT = 2;
constexpr u16 GOAL_TYPE_CAPTAIN_SHOOT_TO_SCORE = 6;

// ---- the manager -----------------------------------------------------------------------

class OverlayManager : public BaseGameSceneManager, public tzSingleton<OverlayManager> {
public:
  // An empty stack, the HUD slid out, nothing pending.
  OverlayManager();
  // Pops every level still recorded.
  ~OverlayManager() override;

  // The base push; a pushed in-game text overlay is remembered.
  BaseSceneHandler* Push(SceneList scene, ScreenMovement movement, bool replace) override;
  // The base pop.
  void Pop() override;

  // Shows or hides a loaded overlay: when forced, or when its visibility mask
  // holds the current game state.  In a demonstration match only the HUD is
  // acted on.  A scene whose package is not loaded changes nothing.
  void SetVisible(SceneList scene, bool visible, bool force);
  // Asks the in-game text overlay for a slide (switched in its next update);
  // nothing before the overlay was pushed.
  void SetCurrentTextOverlaySlide(OverlaySlideName slide);

  // Told of every game-state change while it exists: each overlay outside
  // its mask is hidden (remembering whether it showed), each inside shown
  // again when it showed before.  The in-game menus are left alone.
  void HandleStateTransition(unsigned from, unsigned to);
  // Once a frame from the front end's state machine: the messenger, then the
  // timed slide of the HUD (which runs only in match play).
  void Update(float dt);

  // The game-event handler (all groups), registered at start-up; it works on
  // the singleton and ignores every event in the front-end state.
  static void FEEventHandler(Event* event, void* param);

  // The messenger of a cup or tournament match goes.
  void DestroyMessengerManager();

  // The HUD slides at once: "OUT" (or "IN") becomes its active slide, and the
  // manager's and the HUD's flags follow.  Nothing when it is there already;
  // with no HUD on the stack only the flags change.  Either clears the timer.
  void SlideHUDOutNow();
  void SlideHUDInNow();

#if TZ_RELEASE
  // A demonstration match shows its banner, once.
  void ShowDemoSlide();
  // The goal overlay starts its slide again.
  void RestartGoalOverlay();
#endif

  InGameTextOverlay* mInGameTextOverlay = nullptr;
  u8 mIsHUDSlideIn = 0;
  // The direction of the pending timed slide: 1 in, 0 out.
  u8 mDoHUDSlideIn = 0;
  // Seconds left before the pending slide; 0 when none is pending.
  f32 mHUDDelay = 0.0f;
  FEInGameMessengerManager* mIGMessengerManager = nullptr;
#if TZ_RELEASE
  bool mIsInHighlights = false;
  bool mIsDemoSlideVisible = false;
#endif

  // The HUD's scene on the stack, or null (a team swapping its power-ups
  // tells the HUD).
  BaseSceneHandler* FindHUD() const;

private:
  void SlideHUD(bool in);
  void OnEvent(Event* event);
};

// Set by a goal, cleared by the next kick-off reset; kept across matches.
extern bool isGoalScored;
// A slow-motion one-timer is under way; kept across matches.
extern bool isSlowMotionOn;
