// The screen wiper: the match presentation's full-screen wipes.  The wipes
// themselves are the screen-transition manager's; the wiper loads the
// match's set of transitions into it once and supplies the callback through
// which the presentation hears that a wipe has ended.
//
// The release program's wiper also starts and tracks the wipes itself (the
// presentation's Wipe calls DoWipe), with the swipe sound and the transition
// that the presentation selected beforehand.
//
// Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/transitions/screentransition.h"

// ---- constants ----------------------------------------------------------------------

// The match's transitions: the texture bundle (under "art/") and the
// definitions (TRANSITIONS_FILE).
constexpr const char* WIPER_TEXTURE_BUNDLE = "transitions/transitions.glt";
#if !TZ_RELEASE
// The cut notification: a square in the corner once the running transition
// has passed its cut.
constexpr f32 WIPER_CUT_SQUARE_X = 4.0f;
constexpr f32 WIPER_CUT_SQUARE_Y = 4.0f;
constexpr f32 WIPER_CUT_SQUARE_SIZE = 20.0f;
constexpr u32 WIPER_CUT_SQUARE_COLOUR = 0xFF00FFFFu;   // magenta, RGBA
#else
// The configuration's factor on the wipes' time step.
constexpr const char* WIPER_SPEED_KEY = "transitions/speed";
// The name that cuts without a transition (compared exactly).
constexpr const char* WIPER_CUT_NAME = "cut";
// The transition a forced double-ball wipe starts.
constexpr const char* WIPER_DOUBLE_BALL_NAME = "double_ball";
#endif

// ---- the callback -------------------------------------------------------------------

// What the transition manager tells the presentation about its wipe.
class WiperCallback : public ScreenTransitionCallback {
public:
  // The wipe has ended.
  void TransitionFinished() override;
  // Each frame of the wipe; the development program's cut notification.
  void TransitionProgressed(f32 progress) override;

  // A wipe started by the presentation has not yet ended.
  bool mTransitionActive = false;
};

// The render unit's one callback (renderunit.cpp).
extern WiperCallback wiperCallback;

// ---- the wiper ----------------------------------------------------------------------

class Wiper {
public:
  // The wiper; the first call loads the match's transitions into the
  // transition manager (made when there is none yet).
  static Wiper* Instance();
  // Nothing: Instance has done the work.
  void Initialize() {}

#if TZ_RELEASE
  // Starts the named wipe unless one is active: "cut" cuts without one; the
  // transition the presentation selected wins over a random one of the
  // name, and a forced double ball over both.
  void DoWipe(const char* name);
  // A wipe started by DoWipe has not yet ended.
  bool WipeInProgress() const;
  // The running transition has passed its cut.
  bool CutHasOccured() const;
  // No wipe active and no transition selected (the presentation's reset and
  // the game's state changes).
  void Reset();
  // Once a frame: the transition manager with the configuration's speed.
  void Render(f32 deltaT);
#endif

private:
  Wiper() = default;
};

#if TZ_RELEASE
// Makes the next wipe the double-ball transition (the cut-scene player sets
// it for a captain's super-shot goal; the wipe that takes it clears it).
extern bool g_ForceDoubleBallTransition;
#else
// "Cut Notification" under "ScreenTransitions".
extern bool renderCutNotification;
#endif
