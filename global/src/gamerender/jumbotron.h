// The big screen: the presentation script picks a clip, starts its load,
// starts and stops it and resets the screen; the clip's texture bundle is
// loaded into a fixed set of sixteen frame textures, which the screen steps
// through.  The drawable-model code draws the big-screen models with the
// current frame texture while it is not JUMBO_NO_TEXTURE.
//
// The sixteen frame textures are made once per match and every clip is loaded
// into them in place; a frame step only picks another of them.  Main thread
// only; a clip's completion runs from the file service of the begin-frame task.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants ------------------------------------------------------------------------------

// The handle that stands for "the screen's own texture".
constexpr u32 JUMBO_NO_TEXTURE = 0xFFFFFFFFu;
// The frame textures: how many, their size, and their names (every clip is
// loaded into the same textures, whatever its own name).
constexpr s32 JUMBO_MAX_FRAMES = 16;
constexpr u16 JUMBO_FRAME_SIZE = 128;
constexpr u16 JUMBO_FRAME_LEVELS = 5;
constexpr const char* JUMBO_FRAME_FORMAT = "kickoff/frame%03d";
// The clips' bundles.
constexpr const char* JUMBO_CLIP_FORMAT = "jumbotron/%s.glt";
// The time a frame stays on screen: 15 frames a second (the release
// program's screen shows 7.5).
#if TZ_RELEASE
constexpr f32 JUMBO_FRAME_TIME = 2.0f / 15.0f;
#else
constexpr f32 JUMBO_FRAME_TIME = 1.0f / 15.0f;
#endif
// Characters of the clip's and the texture's names, the terminators included.
constexpr u32 JUMBO_PREFIX_SIZE = 64;
constexpr u32 JUMBO_TEXTURE_NAME_SIZE = 128;
constexpr u32 JUMBO_FILE_NAME_SIZE = 128;

// ---- enums -------------------------------------------------------------------------------------

enum eJumboState : s32 {
  JState_Nothing = 0,
  JState_Loading = 1,
  JState_Ready = 2,
  JState_Playing = 3,
#if TZ_RELEASE
  // Asked to play while its clip still loads: it plays once the clip is in.
  JState_PlayingButWaiting = 4,
  JState_Num = 5
#else
  JState_Num = 4
#endif
};

enum eJumboType : s32 {
  Jumbo_Nothing = 0,
  Jumbo_Kickoff = 1,
  Jumbo_Goal = 2,
#if TZ_RELEASE
  // The winners' clip, whoever won.
  Jumbo_Wins = 3,
  Jumbo_Num = 4
#else
  Jumbo_VantorWins = 3,
  Jumbo_HulgarWins = 4,
  // The winning captain's team, as the cut-scene player recorded it.
  Jumbo_WinnerCaptain = 5,
  Jumbo_Num = 6
#endif
};

// ---- the screen ------------------------------------------------------------------------------------

class Jumbotron {
public:
  static Jumbotron instance;

  // ---- the match

  // When the match state is built: the reset values, then the sixteen frame
  // textures made again (zeroed).
  void Initialize();
  // When the match state is destroyed: the textures go with the match's
  // graphics memory.
  void Uninitialize() {}
  // Every frame from the match render task (dt 0 while paused): steps the
  // frames while playing, at most one a call.
  void Update(float dt);

  // ---- the presentation script's operations (it sets m_AnimationClass first)

  // Resets the screen unless it shows nothing (the class is kept), then
  // starts the load of the class's clip; the program does not wait.
  void BeginLoad();
  // Plays the loaded clip; a clip still loading is not started (the release
  // program's screen plays it once it is in).
  void BeginPlaying();
  // The screen shows its own texture again; the clip stays loaded.
  void StopPlaying();
  // Stops a playing clip and empties the screen.  A clip still loading is
  // waited for first, so that it cannot land on a screen that was reset.
  void Reset();

  // The release program's script waits with this before it plays: while a
  // clip loads, blocks until no disc read is pending.  Returns at once when
  // the screen is ready or playing.
  void WaitForLoad();

  // ---- the clip's completion (the file service calls it)

  // The clip's textures are in the frame textures, in their order in the
  // bundle (the seventeenth and later are skipped); every clip plays sixteen
  // frames.  Also when the frame textures are gone, which frees the block.
  void ClipLoaded(void* block, u32 size);

  eJumboState m_State = JState_Nothing;
  eJumboType m_AnimationClass = Jumbo_Nothing;
  f32 m_fFramerate = JUMBO_FRAME_TIME;
  // Seconds into the current frame.
  f32 m_fTime = 0.0f;
  // The frame to draw, JUMBO_NO_TEXTURE for none.
  u32 m_CurrentTexture = JUMBO_NO_TEXTURE;
  // -1 before a clip is loaded.
  s32 m_nCurrentFrame = -1;
  s32 m_nNumFrames = 0;
  s32 m_nMaxNumFrames = JUMBO_MAX_FRAMES;
  char m_szPrefix[JUMBO_PREFIX_SIZE] = "";
  char m_szTexture[JUMBO_TEXTURE_NAME_SIZE] = "";

private:
  // The reset values (the class included).
  void Clear();
  // Waits out a clip still loading (both programs: the development program
  // used to stop at a break here, which a skipped goal celebration reached).
  void WaitForPendingClip(const char* caller);
  // The clip of the class, or null for a class that has none.
  const char* ClipOf(eJumboType type) const;
};

// ---- development ---------------------------------------------------------------------------------------

#if !TZ_RELEASE
// The tweak table's values: while "allow tweaking" is on, the first command
// raised is carried out and cleared, one a frame.
extern bool g_bJumboTweaking;
extern eJumboType g_eAnimation;
extern bool g_bSetAnimation;
extern bool g_bBeginLoad;
extern bool g_bBeginPlaying;
extern bool g_bStopPlaying;
extern bool g_bReset;
#endif
