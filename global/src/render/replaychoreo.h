// The replay choreography: directs each automatic replay.  A second byte-code
// interpreter runs "art/presentation/replay_choreo.byte_code", many short
// functions, one per kind of goal and shooting zone, named
// "{depth}_{width}_{type}_{n}" (CLOSE_FRONT_ONE_TIMER_2).  When the
// presentation starts an automatic replay, the kept goal data chooses the
// family; one of its functions, picked at random, then seeks the recording,
// sets the playback speed, cuts and steers the replay camera and fades the
// sound filter while the game is in the automatic-replay state.  It also
// keeps the last goal or save and the highlights of the match.
//
// The recording and its playback belong to the replay manager
// (replaymanager.h); the camera it drives is a ReplayCamera of its own.
// The host functions are lunabox/artbuild/source/replaychoreofunctions.cpp,
// numbered as in lunabox/artbuild/source/replaychoreo.natives.
//
// Main thread only.
#pragma once

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/script/interpretercore.h"
#include "global/src/gevent/eventdata.h"

class Event;
class Replay;
class ReplayCamera;
class ReplayManager;

// ---- constants ------------------------------------------------------------------------

// The script image, and the interpreter's stack.
constexpr const char* REPLAY_CHOREO_SCRIPT_FILE = "art/presentation/replay_choreo.byte_code";
constexpr const char* REPLAY_CHOREO_SCRIPT_NAME = "replay_choreo";
constexpr u32 REPLAY_CHOREO_STACK_WORDS = 10;
constexpr u32 REPLAY_CHOREO_IMAGE_ALIGNMENT = 32;
// The families: depth zones x width zones x goal types, each numbered 0 to 7.
constexpr int REPLAY_CHOREO_NUM_DEPTHS = 3;
constexpr int REPLAY_CHOREO_NUM_WIDTHS = 3;
constexpr int REPLAY_CHOREO_NUM_GOAL_TYPES = 8;
constexpr int REPLAY_CHOREO_SCRIPTS_PER_FAMILY = 8;
// The zones' bounds as shares of the field's width and of the length from
// the goal line scored into to the halfway line.
constexpr f32 REPLAY_CHOREO_ZONE_LOW = 0.33f;
constexpr f32 REPLAY_CHOREO_ZONE_HIGH = 0.66f;
// scriptName's room.
constexpr int REPLAY_CHOREO_SCRIPT_NAME_SIZE = 128;
// A seek starts a replay at most this many seconds before the recording's end.
#if TZ_RELEASE
constexpr f32 REPLAY_CHOREO_MAX_SEEK_BEFORE_END = 9.0f;
#else
constexpr f32 REPLAY_CHOREO_MAX_SEEK_BEFORE_END = 5.0f;
#endif
// The plays of the script's sounds.
constexpr f32 REPLAY_CHOREO_SOUND_VOLUME = 100.0f;
constexpr f32 REPLAY_CHOREO_SOUND_NO_DELAY = -1.0f;
#if TZ_RELEASE
// Highlight slots, one per reel number 0 to 3 (the recording's highlight reels
// are 1 to 3).
constexpr int REPLAY_CHOREO_NUM_HIGHLIGHTS = 4;
// The last seconds a kept highlight holds.
constexpr f32 REPLAY_CHOREO_SAVE_HIGHLIGHT_SECONDS = 3.0f;
constexpr f32 REPLAY_CHOREO_GOAL_HIGHLIGHT_SECONDS = 4.0f;
#else
constexpr int REPLAY_CHOREO_NUM_HIGHLIGHTS = 3;
#endif

// ---- enums ----------------------------------------------------------------------------

enum ReplayType : s32 {
  REPLAY_TYPE_GOAL = 6,
  REPLAY_TYPE_HIGHLIGHT = 7,
  NUM_REPLAY_TYPES = 8,
};

#if TZ_RELEASE
enum HighlightQuality : s32 {
  HIGHLIGHT_QUALITY_EMPTY = 0,
  HIGHLIGHT_QUALITY_SAVE = 1,
  HIGHLIGHT_QUALITY_GOAL_DECREASE_DIFF = 2,
  HIGHLIGHT_QUALITY_GOAL_EQUALIZER = 3,
  HIGHLIGHT_QUALITY_GOAL_INCREASE_DIFF = 4,
  NUM_QUALITY_LEVELS = 5,
};
#else
enum HighlightQuality : s32 {
  HIGHLIGHT_QUALITY_EMPTY = 0,
  HIGHLIGHT_QUALITY_SAVE = 1,
  HIGHLIGHT_QUALITY_GOAL = 2,
  NUM_QUALITY_LEVELS = 3,
};
#endif

// The host functions, by native number (replaychoreo.natives).
enum eReplayChoreoFunction : u32 {
  REPLAY_CHOREO_ADD_CAMERA_FOCUS = 0,
  REPLAY_CHOREO_FADE_FILTER_DOWN = 1,
  REPLAY_CHOREO_FADE_FILTER_UP = 2,
  REPLAY_CHOREO_FREEZE_CAMERA = 3,
  REPLAY_CHOREO_PLAY_SOUND = 4,
  REPLAY_CHOREO_PLAY_SOUND_AT_VOLUME = 5,
  REPLAY_CHOREO_SEEK_TO_EVENT = 6,
  REPLAY_CHOREO_RUN_FOR = 7,
  REPLAY_CHOREO_WAIT_FOR_EVENT = 8,
  REPLAY_CHOREO_CUT_TO = 9,
  REPLAY_CHOREO_SET_CAMERA_FOCUS = 10,
  REPLAY_CHOREO_SET_FOV = 11,
  REPLAY_CHOREO_SET_REPLAY_SPEED = 12,
  REPLAY_CHOREO_SET_FOV_CHANGE = 13,
  REPLAY_CHOREO_SET_REPLAY_SPEED_UP = 14,
  REPLAY_CHOREO_STOP_SOUND = 15,
  REPLAY_CHOREO_NUM_FUNCTIONS = 16,
};

// ---- the name tables ------------------------------------------------------------------

extern const char* const zoneDepthNames[REPLAY_CHOREO_NUM_DEPTHS];          // MID, CLOSE, DEEP
extern const char* const zoneInWidthNames[REPLAY_CHOREO_NUM_WIDTHS];        // CENTER, FRONT, BACK
extern const char* const replayTypeNames[REPLAY_CHOREO_NUM_GOAL_TYPES];     // by goal type
// The name of the function started last.
extern char scriptName[REPLAY_CHOREO_SCRIPT_NAME_SIZE];

#if !TZ_RELEASE
// "Force Camera": the number picked in the family (modulo its count); -1 random.
extern s32 cameraPick;
// "Info": the presentation prints scriptName during replays.
extern bool displayAutoReplayInfo;
#endif

// ---- the choreography -----------------------------------------------------------------

class ReplayChoreo : public InterpreterCore {
public:
  struct Highlight {
#if !TZ_RELEASE
    s32 mReelId = -1;   // -1: no reel
    HighlightQuality mQuality = HIGHLIGHT_QUALITY_EMPTY;
#endif
    s32 mSideOfInterest = 0;
    GoalScoredData mGoalScoredData;
  };

  // The one choreography, made on the first call with its script loaded.
  static ReplayChoreo* Instance();
  // The event dispatch's handler (every group, after the replay manager's).
  static void EventHandler(Event* event, void* param);
#if !TZ_RELEASE
  // "Reload Script".
  static void ReloadScript();
#endif

  ~ReplayChoreo() override;

  // (Re)loads the script and counts its functions.  Without a readable
  // script no family has a function and every replay is given up.
  void LoadScript();
  // Chooses and starts the script function for the replay.  With no function
  // to start the replay is given up (reported) and Done at once.
  void StartAutoReplay(ReplayType rt);
  // The name of the function to start; empty when the script has none of the
  // families tried.  The type does not enter the name.
  BasicString<char> CalcAutoReplayScriptName(ReplayType rt);
  // A goal or a save.
  void EventHandler(Event* event);
  // Every frame in the automatic-replay state: the RunFor wait, the script,
  // the camera.
  void Update(float deltaT);
  // The script function has returned (or the replay was given up) and the
  // game is in the automatic-replay state.
  bool Done() const;
  // The highlight index back to 0 and the camera off the camera stack.
  void Reset();
  // Keeps the current goal data as a highlight.
  void SaveHighlight(HighlightQuality quality);
#if TZ_RELEASE
  // The highlights the recording holds.
  int NumHighlights();
#endif

  // The host functions (replaychoreofunctions.cpp).
  void DoFunctionCall(u32 func) override;

  // ---- fields, in order

  // Per depth, width and goal type: how many of the numbers 0 to 7 exist.
  int mNumScripts[REPLAY_CHOREO_NUM_DEPTHS][REPLAY_CHOREO_NUM_WIDTHS][REPLAY_CHOREO_NUM_GOAL_TYPES];
  ReplayManager* mReplayManager = nullptr;
  Replay* mReplay = nullptr;
  // The replay camera (owned: made with the choreography, which the cameras'
  // floor lies above).
  ReplayCamera* mCamera = nullptr;
  f32 mRunForTimeLeft = 0.0f;
  bool mRunningFor = false;
  void* mByteCode = nullptr;
  GoalScoredData mGoalScoredData;
  Highlight mHighlights[REPLAY_CHOREO_NUM_HIGHLIGHTS];
  int mHighlightIndex = 0;

  // The existing numbers of each family in ascending order (the first
  // mNumScripts entries): a pick takes the n-th of them, so a gap in the
  // numbering never starts a missing function.
  u8 mScriptNumbers[REPLAY_CHOREO_NUM_DEPTHS][REPLAY_CHOREO_NUM_WIDTHS][REPLAY_CHOREO_NUM_GOAL_TYPES]
                   [REPLAY_CHOREO_SCRIPTS_PER_FAMILY];
  // The last replay found no function to start.
  bool mbGivenUp = false;

private:
  ReplayChoreo();
  // The replay manager and its current recording.
  void BindReplay();
  // The camera pushed when the camera stack lacks it.
  void PushCamera();
  // The family's count, 0 outside the tables.
  int Count(int depth, int width, int type) const;
  // Starts the named function, or gives the replay up when the name is empty.
  void StartScript(const BasicString<char>& name);
};
