// The game frame's ground facts, which every part of the game may read: the
// program's states (single bits of the task manager's state word, and the
// masks the frame tasks run under) and the fixed update's clock (its ticks,
// the simulated time, slow motion and lock-step).  The fixed update itself,
// which advances the clock, is FixedUpdateTask (fixedupdate.h).
#pragma once

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/core/types.h"

// ---- states ----------------------------------------------------------------------

constexpr u32 GAMESTATE_PAUSED = 0x1u;
constexpr u32 GAMESTATE_MATCH_PLAY = 0x2u;
constexpr u32 GAMESTATE_FRONT_END = 0x4u;
constexpr u32 GAMESTATE_AUTO_REPLAY = 0x10u;
constexpr u32 GAMESTATE_CUTSCENE = 0x100u;
constexpr u32 GAMESTATE_BOOT = TZ_STATE_BOOT;
constexpr u32 GAMESTATE_USER_REPLAY = 0x20000u;
// Release program: leaving the boot front end for the front end proper.
constexpr u32 GAMESTATE_BOOT_FRONT_END_DONE = 0x80000u;

// ---- task masks ------------------------------------------------------------------

constexpr u32 GAMESTATE_MASK_ALL = TZ_ALL_STATES;
// paused, match play, automatic replay, user replay
constexpr u32 GAMESTATE_MASK_WORLD = 0x20013u;
// the same and cut-scene
constexpr u32 GAMESTATE_MASK_GAME_RENDER = 0x20113u;
// paused, match play, front end, automatic replay, cut-scene
constexpr u32 GAMESTATE_MASK_FRONT_END = 0x117u;
// match play, automatic replay, cut-scene, user replay (the release program adds paused)
#if TZ_RELEASE
constexpr u32 GAMESTATE_MASK_PARTICLES = 0x20113u;
#else
constexpr u32 GAMESTATE_MASK_PARTICLES = 0x20112u;
#endif
// match play, front end
constexpr u32 GAMESTATE_MASK_STATS_GATHERER = 0x6u;
// automatic replay or cut-scene
constexpr u32 GAMESTATE_MASK_REPLAY_OR_CUTSCENE = 0x110u;

// The state the task manager is in now.
inline u32 CurrentGameState() { return tzTaskManager::m_pInstance->m_CurrState; }

// ---- the fixed update's clock ------------------------------------------------------

// One sub-step as taken from the accumulator, seconds.
constexpr f32 FIXED_UPDATE_TICK = 0.02f;
// Slow motion runs at a time scale below this.
constexpr f32 FIXED_UPDATE_NORMAL_TIME_SCALE = 1.0f;

// Length of a sub-step as taken from the accumulator.
extern f32 g_fFixedUpdateTick;
// Time step given to every simulation call of a sub-step.
extern f32 g_fSimulationTick;
// Lock-step: exactly one sub-step a frame (development switch "Lockstep Sim
// and Render"; the release program's key "lockstep").
extern bool s_RunSimAndRenderInLockStep;

// The fixed update's statics.  FixedUpdateTask derives from this class, so
// FixedUpdateTask::mSimulationTime and FixedUpdateClock::mSimulationTime name
// the same clock; code outside the game frame names it here.
class FixedUpdateClock {
public:
  // The simulation tick (g_fSimulationTick).
  static float GetPhysicsUpdateTick();

  // Frame time not yet consumed by sub-steps (starts at one tick).
  static f32 mAccumulatedDeltaT;
  // Simulated match time; grows by g_fSimulationTick a sub-step, never reset.
  static f32 mSimulationTime;
  // Slow-motion factor on frame time.
  static f32 mTimeScale;
  // While above 0 the cameras are not updated; the match render task runs it down.
  static f32 mfFrameLockTime;
};

// Whether the match render task draws the world; a lesson movie turns it off
// while it plays.
extern bool g_bRenderWorld;
