// The frame tasks of the game frame: every task the start-up registers, its
// priority and state mask, and the work of the small ones.  The transition
// task (transitiontask.h), the fixed update (fixedupdate.h) and the match
// render task have headers of their own.
#pragma once

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/font/localization.h"

// ---- priorities ------------------------------------------------------------------
// The ring runs tasks in ascending priority; no two share one.

constexpr u32 TASKPRI_RESET = 0;
constexpr u32 TASKPRI_TRANSITION = 1;
constexpr u32 TASKPRI_BEGIN_FRAME = 2;
constexpr u32 TASKPRI_PLAT_PAD = 3;
constexpr u32 TASKPRI_GLOBAL_PAD = 4;
constexpr u32 TASKPRI_CLOCK = 5;
constexpr u32 TASKPRI_LOADING_MANAGER = 6;
constexpr u32 TASKPRI_FIXED_UPDATE = 7;
constexpr u32 TASKPRI_WORLD = 8;
constexpr u32 TASKPRI_GAME_RENDER = 10;
constexpr u32 TASKPRI_PARTICLES = 11;
constexpr u32 TASKPRI_FRONT_END = 12;
constexpr u32 TASKPRI_TWEAKER = 13;
constexpr u32 TASKPRI_AUDIO = 14;
constexpr u32 TASKPRI_END_FRAME = 15;
constexpr u32 TASKPRI_COM_UPDATE = 16;
constexpr u32 TASKPRI_TEST = 18;
constexpr u32 TASKPRI_STATS_GATHERER = 19;
constexpr u32 TASKPRI_DISPATCH_EVENTS = 20;

// ---- constants -------------------------------------------------------------------

// Seconds Start, X and B must be held together to reset (release program).
constexpr f32 RESET_HOLD_SECONDS = 0.5f;

// The aspect ratios of the game's perspective views.
constexpr f32 g_Aspect16By9 = 1.666f;
constexpr f32 g_Aspect4By3 = 1.25f;
constexpr f32 ASPECT_CUTSCENE = 1.33239f;

// The fixed perspective of the authored 3-D scenes and transitions.
constexpr f32 SCENE_PERSPECTIVE_FOV = 0.471239f;
constexpr f32 PERSPECTIVE_NEAR = 0.25f;
constexpr f32 PERSPECTIVE_FAR = 1024.0f;
// The authored scenes' orthographic space.
constexpr f32 ORTHO_WIDTH = 640.0f;
constexpr f32 ORTHO_HEIGHT = 480.0f;
constexpr f32 ORTHO_ANARK_NEAR = 0.0f;
constexpr f32 ORTHO_ANARK_FAR = 5000.0f;

// ---- enums -----------------------------------------------------------------------

enum RESET_STATE : s32 {
  RS_RUNNING = 0,
  RS_STARTRESET = 1,
  RS_DOIT = 2,
};

// The console reset's modes.
enum eResetMode : u32 {
  RESET_MODE_RESTART = 0,
  RESET_MODE_MENU = 1,
};

enum eModelSkinMethod : s32 {
  eModelSkin_Rigid = 0,
  eModelSkin_Blend = 1,
  eModelSkin_Both = 2,
};

enum eSkinMode : s32 {
  SkinMode_Default = 0,
  SkinMode_Rigid = 1,
  SkinMode_Blend = 2,
};

enum eWaitMode : s32 {
  WaitMode_Default = 0,
  WaitMode_Never = 1,
  WaitMode_Always = 2,
};

// ---- globals ---------------------------------------------------------------------

// Development switches of the frame tasks (tweak rows).
extern eSkinMode g_eSkinMode;
extern eWaitMode g_eWaitMode;
extern bool g_bRunGameWhileTweaking;

// ---- the tasks -------------------------------------------------------------------

class ResetTask : public tzTask {
public:
  // Watches the reset button (and, in the release program, the pads); resets
  // the console once a reset has been started.
  void Run(float dt) override;
  const char* GetName() override { return "Reset"; }
  // The file service's reset check while it waits for the disc: Run with a
  // 1/60 s step, so a reset asked for under a disc message is carried out.
  void FSCheckForReset();

  static RESET_STATE s_ResetState;
  static u32 s_ResetMode;
};

class BeginFrameTask : public tzTask {
public:
  // Cut-scene player, cameras, depth of field, the graphics frame's begin,
  // the view matrices, the render information and the file service.
  void Run(float dt) override;
  const char* GetName() override { return "Begin Frame"; }

  // The characters' model type for this frame (0 rigid, 1 blended), from the
  // skinning settings and the state.  Called by Run; exposed for its tests.
  static s32 ChooseModelType(u32 state, bool worldLoaded, bool captainShotOn);

  static eModelSkinMethod s_GameplaySkin;
  static eModelSkinMethod s_ReplaySkin;

private:
  void SetupMatrices();
  void SetupRenderInfo();
};

class DispatchEventsTask : public tzTask {
public:
  void Run(float dt) override;
  const char* GetName() override { return "Dispatch Events"; }
};

class PlatPadUpdateTask : public tzTask {
public:
  void Run(float dt) override;
  const char* GetName() override { return "Plat Pad"; }
};

class GlobalPadUpdateTask : public tzTask {
public:
  void Run(float dt) override;
  const char* GetName() override { return "Global Pad"; }
};

class ClockUpdateTask : public tzTask {
public:
  void Run(float dt) override;
  const char* GetName() override { return "Clock"; }
};

class WorldUpdateTask : public tzTask {
public:
  void Run(float dt) override;
  const char* GetName() override { return "World"; }
};

class FrontEndTask : public tzTask {
public:
  void Run(float dt) override;
  const char* GetName() override { return "Front End"; }

  // The reset combination on the pads (step 3 of Run); exposed for its tests.
  static void CheckResetCombination(float dt);
  // A+B+X+Y newly pressed by the pad this frame (step 4 of Run).
  static int CountButtonPresses(int pad);
};

class ParticleUpdateTask : public tzTask {
public:
  void Run(float dt) override;
  const char* GetName() override { return "Particle Update"; }
};

class AudioUpdateTask : public tzTask {
public:
  void Run(float dt) override;
  const char* GetName() override { return "Audio"; }
};

class EndFrameTask : public tzTask {
public:
  void Run(float dt) override;
  const char* GetName() override { return "End Frame"; }
};

// ---- registration ----------------------------------------------------------------

#if !TZ_RELEASE
// Start-up, after the tweaker: the frame tasks' development switches and the
// "General" table (development program only).
void RegisterFrameTaskTweaks();
#endif

// Start-up step 19: registers every frame task in the table's order.  The
// host-link task only with comListener, the test task only with withTestTask.
void RegisterFrameTasks(bool comListener, bool withTestTask);

// "wait_vblank": "never" and "always" as they read, anything else the default.
eWaitMode WaitModeFromConfigValue(const char* value);

// Release program's start-up, with the disc callbacks: makes the reset task's
// FSCheckForReset the file service's reset check.
void RegisterDiscResetCheck();

// The language the developer tools show (SetLanguageForTweaker).
extern tzLocalization::tzLanguage g_CurrentLanguage;
