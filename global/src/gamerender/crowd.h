// The crowd's pictures: every crowd model of the stadium draws with one
// texture, the crowd texture, whose texels a picture strip of eight frames
// stacked in t replaces when the crowd's state changes, and whose frame a
// shader constant picks.  The crowd turns excited on a goal and calm again at
// the kick-off.
//
// All crowd models share the one texture: a state change replaces its texels
// in place (nothing is allocated per strip), and a frame step changes only
// the constant.  Main thread only; the strip's completion runs from the file
// service of the begin-frame task.
#pragma once

#include "engine/global/src/core/types.h"

class Event;

// ---- constants ----------------------------------------------------------------------------

// The handle that stands for "the model's own texture".
constexpr u32 CROWD_NO_TEXTURE = 0xFFFFFFFFu;
// Frames of a strip, stacked in t: frame f starts at t = f / 8.
constexpr s32 CROWD_NUM_FRAMES = 8;
constexpr f32 CROWD_FRAME_STEP = 0.125f;
// The time a frame stays (7.5 frames a second at scale 1).
constexpr f32 CROWD_FRAME_TIME = 0.133333f;
// The crowd texture: its name and size.
constexpr const char* CROWD_TEXTURE_NAME = "idle/idle";
constexpr u16 CROWD_TEXTURE_SIZE = 512;
constexpr u16 CROWD_TEXTURE_LEVELS = 7;
// The shader constant of the current frame (the crowd programs add it to t).
constexpr const char* CROWD_FRAME_CONSTANT = "crowd/frame";
// The strips' bundles: the strip's name; the release program's bundles are
// per stadium, the stadium's name first.
constexpr const char* CROWD_STRIP_FORMAT = "crowd/%s.glt";
constexpr const char* CROWD_STADIUM_STRIP_FORMAT = "crowd/%s_%s.glt";
// Characters of a strip's file name, the terminator included.
constexpr u32 CROWD_FILE_NAME_SIZE = 32;
// Characters of the texture's and the stadium's names, the terminator included.
constexpr u32 CROWD_NAME_SIZE = 64;
// The release program's file names hold the stadium's name too.
constexpr u32 CROWD_STADIUM_FILE_NAME_SIZE = CROWD_FILE_NAME_SIZE + CROWD_NAME_SIZE;

// ---- enums ------------------------------------------------------------------------------------

enum eCrowdState : s32 {
  Crowd_Idle = 0,
  Crowd_Happy = 1,
  Crowd_Excited = 2,
  Crowd_NumStates = 3
};

// ---- the manager ----------------------------------------------------------------------------

class CrowdManager {
public:
  static CrowdManager instance;

  // ---- the match

  // When the match state is built: idle, no frame yet, and the crowd texture
  // made again (zeroed); no strip is loaded until the state first changes.
  void Initialize();
  // When the match state is destroyed: the texture goes with the match's
  // graphics memory.
  void Uninitialize() {}
  // Every frame from the match render task (dt 0 while paused): steps the
  // frame, at most one a call.
  void Update(float dt);

  // ---- state

  // A new state starts its strip's load (the program does not wait) at
  // frame 0; the same state again does nothing.
  void SetState(eCrowdState state);
  // Excited on a goal, idle again at the kick-off.
  void EventHandler(Event* event);
  // The event manager's entry: the crowd passed as user data.
  static void EventHandler(Event* event, void* user);

#if TZ_RELEASE
  // Given by the stadium when it is built: the strips are the stadium's own.
  // At most 63 characters are kept; null gives the empty name.
  void SetStadium(const char* name);
#endif

  // ---- drawing

  // The texture a crowd model draws with instead of its own, or
  // CROWD_NO_TEXTURE before the first update of the match (the model then
  // keeps its own).
  u32 GetTextureHandle(u32 modelTexture) const;

  // The development timing of the crowd models' submission: the drawing
  // brackets each model with the first two; the begin-frame task prints the
  // milliseconds summed and resets them.
  static void BeginTiming();
  static void EndTiming();
  static f32 GetTimeSpent();
  static void ResetTiming();

  eCrowdState m_State = Crowd_Idle;
  // Seconds into the current frame.
  f32 m_fTime = 0.0f;
  // Playback speed of the state.
  f32 m_fAnimScale = 1.0f;
  // 0 to m_nNumFrames - 1; -1 before the first frame of a match.
  s32 m_nCurrentFrame = -1;
  // CROWD_NO_TEXTURE until the first update of a match, then the crowd texture.
  u32 m_CurrentTexture = CROWD_NO_TEXTURE;
  s32 m_nNumFrames = CROWD_NUM_FRAMES;
  u32 m_TextureHandle = CROWD_NO_TEXTURE;
  char m_szTexture[CROWD_NAME_SIZE] = "";
#if TZ_RELEASE
  char m_szStadium[CROWD_NAME_SIZE] = "";
#endif
};

// ---- development -----------------------------------------------------------------------------

#if !TZ_RELEASE
// The tweak table's values: the frame constant held at 0 ("stall"), the
// state set from the table ("allow state tweaking", "state") and the speed
// of every state ("time scale").
extern bool g_bCrowdStall;
extern bool g_bCrowdTweaking;
extern eCrowdState g_eState;
extern f32 g_fTimeScale;
#endif
