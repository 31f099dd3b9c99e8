// The program's states: single bits of the task manager's state word, and the
// masks the frame tasks run under.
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
