// The match's presentation: the replay manager (replaymanager.h), the replay
// choreography (replaychoreo.h), the cut-scene player (nisplayer.h) and the
// presentation script, each a singleton whose event handler hears every group.
//
// The presentation is the match's director.  Its interpreter runs one function
// of "art/presentation/presentation.byte_code" at a time: "GameBegin" when a
// match begins, one of the three goal celebrations after every goal, and
// "EndOfGame" (then "PlayCupThrophy" or "PlayHighlight") when the match is
// over.  When a function returns, Finish decides what follows: the kick-off,
// match play, or the end of the match.  The host functions are
// lunabox/artbuild/source/presentationfunctions.cpp, numbered as in
// presentation.natives (development) and presentation_release.natives.
//
// Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/script/interpretercore.h"
#include "global/src/render/drawableball.h"
#include "global/src/render/drawablecharacter.h"
#include "global/src/render/nisplayer.h"
#include "global/src/render/replaychoreo.h"
#include "global/src/render/replaymanager.h"
#include "global/src/render/rendersnapshot.h"

class Event;
// The front end's scene list (global/src/fe/scenelist.h); the presentation only
// names an overlay scene, which its source shows through the overlay manager.
enum SceneList : s32;

// ---- constants ------------------------------------------------------------------------

constexpr const char* PRESENTATION_SCRIPT_FILE = "art/presentation/presentation.byte_code";
constexpr const char* PRESENTATION_SCRIPT_NAME = "presentation";
constexpr u32 PRESENTATION_STACK_WORDS = 10;
constexpr u32 PRESENTATION_IMAGE_ALIGNMENT = 32;
constexpr int PRESENTATION_FUNCTION_NAME_SIZE = 64;
constexpr int PRESENTATION_NUM_PADS = 4;
// The configuration switch that sends goals straight to the kick-off.
constexpr const char* PRESENTATION_NO_PRESENTATION_KEY = "no_presentation";
// The letter box: its step a call, and the bars' height when fully out.
constexpr f32 PRESENTATION_LETTERBOX_STEP = 0.05f;
constexpr f32 PRESENTATION_LETTERBOX_HEIGHT = 38.0f;
// A save is kept as a highlight so long after it.
constexpr f32 PRESENTATION_SAVE_HIGHLIGHT_DELAY = 1.0f;
// The script's players-to-their-places wait ends after so much simulation time.
#if TZ_RELEASE
constexpr f32 PRESENTATION_CHARACTER_DIRECTION_TIMEOUT = 1.0f;
// No skip in the first seconds of an end-of-game function.
constexpr f32 PRESENTATION_END_OF_GAME_NO_SKIP = 1.2f;
// An overlay display length that keeps the overlay up until StopOverlay.
constexpr f32 PRESENTATION_OVERLAY_UNTIL_STOPPED = -15.0f;
constexpr const char* PRESENTATION_NO_SKIP_KEY = "no_presentation_skip";
#else
constexpr f32 PRESENTATION_CHARACTER_DIRECTION_TIMEOUT = 2.0f;
#endif
// The goal effects: helper objects named "...fx_goal_<group>[_...]".
constexpr const char* PRESENTATION_GOAL_FX_PREFIX = "fx_goal_";
constexpr u32 PRESENTATION_GOAL_FX_USER_DATA = 0xDEADBEEFu;
// The draws of the celebration's choice (tzRandom(100)).
constexpr u32 PRESENTATION_LOW_DRAW = 80;
constexpr u32 PRESENTATION_SIDEKICK_DRAW = 80;
constexpr u32 PRESENTATION_JUMBOTRON_DRAW = 20;
constexpr u32 PRESENTATION_JUMBOTRON_HIGH_DRAW = 50;

// ---- the host functions ----------------------------------------------------------------

#if TZ_RELEASE
enum ePresentationFunction : u32 {
  PRES_FN_BEGIN_SKIPPABLE = 0,
  PRES_FN_DISPLAY_ELECTRIC_FENCE = 1,
  PRES_FN_END_SKIPPABLE = 2,
  PRES_FN_SUSPEND = 3,
  PRES_FN_SET_INTERRUPT_WIPE = 4,
  PRES_FN_LOAD_JUMBOTRON = 5,
  PRES_FN_LOAD_NIS = 6,
  PRES_FN_PLAY_AUTO_REPLAY = 7,
  PRES_FN_SEND_CHARACTERS_TO_BEGIN_POSITIONS = 8,
  PRES_FN_PLAY_OR_SKIP_CUP_TROPHY = 9,
  PRES_FN_PLAY_HIGHLIGHT_IF_ANY = 10,
  PRES_FN_PLAY_JUMBOTRON = 11,
  PRES_FN_PLAY_NIS = 12,
  PRES_FN_PLAY_OVERLAY = 13,
  PRES_FN_PLAY_SOUND = 14,
  PRES_FN_PLAY_SOUND_AT_VOLUME = 15,
  PRES_FN_NO_OP4 = 16,
  PRES_FN_RAISE_NIS_EVENT = 17,
  PRES_FN_RESET_NIS = 18,
  PRES_FN_REMEMBER_GOAL_HIGHLIGHT = 19,
  PRES_FN_SET_CROWD_STATE = 20,
  PRES_FN_SHOW_CUP_TROPHY = 21,
  PRES_FN_STOP_STREAMING = 22,
  PRES_FN_STOP_JUMBOTRON = 23,
  PRES_FN_STOP_OVERLAY = 24,
  PRES_FN_NO_OP1 = 25,
  PRES_FN_RESET_JUMBOTRON = 26,
  PRES_FN_WAIT_FOR_AUTO_REPLAY = 27,
  PRES_FN_WAIT_FOR_CHARACTER_DIRECTION = 28,
  PRES_FN_WAIT_FOR_NIS_TIME_LEFT = 29,
  PRES_FN_WIPE = 30,
  PRES_NUM_FUNCTIONS = 31,
};
#else
enum ePresentationFunction : u32 {
  PRES_FN_BEGIN_SKIPPABLE = 0,
  PRES_FN_END_SKIPPABLE = 1,
  PRES_FN_SUSPEND = 2,
  PRES_FN_SET_INTERRUPT_WIPE = 3,
  PRES_FN_LOAD_JUMBOTRON = 4,
  PRES_FN_LOAD_NIS = 5,
  PRES_FN_PLAY_AUTO_REPLAY = 6,
  PRES_FN_SEND_CHARACTERS_TO_BEGIN_POSITIONS = 7,
  PRES_FN_PLAY_HIGHLIGHT_IF_ANY = 8,
  PRES_FN_PLAY_JUMBOTRON = 9,
  PRES_FN_PLAY_NIS = 10,
  PRES_FN_PLAY_OR_SKIP_CUP_TROPHY = 11,
  PRES_FN_PLAY_SOUND = 12,
  PRES_FN_PLAY_SOUND_AT_VOLUME = 13,
  PRES_FN_NO_OP4 = 14,
  PRES_FN_RAISE_NIS_EVENT = 15,
  PRES_FN_REMEMBER_GOAL_HIGHLIGHT = 16,
  PRES_FN_SET_CROWD_STATE = 17,
  PRES_FN_SHOW_CUP_TROPHY = 18,
  PRES_FN_PLAY_OVERLAY = 19,
  PRES_FN_STOP_STREAMING = 20,
  PRES_FN_STOP_JUMBOTRON = 21,
  PRES_FN_STOP_OVERLAY = 22,
  PRES_FN_NO_OP1 = 23,
  PRES_FN_RESET_JUMBOTRON = 24,
  PRES_FN_WAIT_FOR_AUTO_REPLAY = 25,
  PRES_FN_WAIT_FOR_CHARACTER_DIRECTION = 26,
  PRES_FN_WAIT_FOR_NIS_TIME_LEFT = 27,
  PRES_FN_WIPE = 28,
  PRES_NUM_FUNCTIONS = 29,
};
#endif

// "Idle": the function current when none runs.
extern const char* const idleFun;
#if !TZ_RELEASE
// "Loop" under "Presentation": every finished function restarts the highlights.
extern bool loopPresentation;
#else
// Repetitions of the highlight reel in a demonstration.
extern int sHighLightCounter;
#endif

// ---- the presentation -----------------------------------------------------------------

class Presentation : public InterpreterCore {
public:
  static Presentation* Instance();
  // The event dispatch's handler (every group, after the cut-scene player's).
  static void EventHandler(Event* event, void* param);

  ~Presentation() override;

  // Starts the function at once when none runs (or it is "Idle"), else queues
  // it in place of any queued before; the filter is the cut-scene player's
  // extra name filter while it runs (not kept for a queued one).
  void Call(const char* functionName, const char* nisFilter);
  // Once a rendered match frame: the save highlight, the script, skips, the
  // end of a function, the wipes, the cut-scene, the letter box and the overlay.
  void Update(float deltaT);
  void EventHandler(Event* event);
  // The running function has returned.
  void Finish();
  // The match is destroyed: no queue, no overlay, the recording flushed.
  void Reset();
  // The bodies of the host functions that play.
  void PlayNis();
  void PlayAutoReplay(ReplayType rt);
  void PlayOrSkipCupTrophy();
  // The overlay schedule ("goal", "highlight" or "end").
  void PlayOverlay(const char* name, float delay, float length);
  void StopOverlay();
#if TZ_RELEASE
  // An end-of-game function is current.
  bool DuringEndOfGamePresentation() const;
#endif
  // Paused in the match: the front end's game is not over and the task state
  // is paused.
  static bool PausedInMatch();

  // The host functions (presentationfunctions.cpp).
  void DoFunctionCall(u32 func) override;

  // ---- fields, in order
  char mCurrentFunction[PRESENTATION_FUNCTION_NAME_SIZE];
  bool mByPassWasSkipped = false;
  bool mSkipPressed = false;
  bool mInsideByPass = false;
  bool mByPassing = false;
  f32 mWaitingForCharacterDirectionSince = 0.0f;
  f32 mDelayAfterGreatSave = 0.0f;
  f32 mDisplayLetterBox = 0.0f;
  bool mLetterBoxEnabled = false;
  f32 mOverlayDelay = 0.0f;
  f32 mOverlayDisplayLength = 0.0f;
  bool mOverlayDisplayed = false;
  // The overlay scene shown, SCENE_INVALID (-2) when none.
  SceneList mOverlayToDisplay = static_cast<SceneList>(-2);
  const char* mInterruptWipe = nullptr;
  const char* mUseInterruptWipe = nullptr;
  const char* mQueuedFunction = nullptr;
  bool mIsAllowedToSkip[PRESENTATION_NUM_PADS];
#if TZ_RELEASE
  f32 mTimeInFunction = 0.0f;
  HighlightQuality mGoalQuality = HIGHLIGHT_QUALITY_GOAL_INCREASE_DIFF;
#endif

  // The waiting Wipe call has started (or found) its wipe: its repeats only
  // wait, so a wipe that ends without a cut point ends the call rather than
  // starting another.
  bool mWipeStarted = false;
  // Starts of the match's end-of-game function ("EndOfGame"; release:
  // "GameEndNoSuddenDeath" or "GoalSuddenDeath"), for the tests and benchmarks
  // that play whole matches.
  u32 m_nEndOfGameCalls = 0;

  // The image (never released), and whether its absence was reported.
  void* mByteCode = nullptr;
  bool mbNoScriptReported = false;

  // (Re)reads the script; without one every function counts as returned at
  // once but "Idle", which waits.
  void LoadScript();

private:
  Presentation();
  // Starts the function now (the switch of Call).
  void Switch(const char* functionName, const char* nisFilter);
  // Skip detection and the start of a bypass.
  void DetectSkip();
  // The goal event's handling.
  void OnGoal(Event* event);
  // Starts the "fx_goal_" effects of the current world.
  static void StartGoalEffects();
};

// Enters the kick-off unless the game has ended.  Defined with the match
// (ai/match.cpp).
void PresentationStartKickOff();
