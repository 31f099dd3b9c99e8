// The super shot's tuning, the developer's outcome override and the small
// calculations the shooter's meter and flight are built from
// (fieldersts.cpp).  The goalkeeper's answer to a super shot is in
// goaliests.cpp.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/debug/tweak.h"

class GameTweaks;

// ---- tuning ----------------------------------------------------------------------

// The development program tunes these from the "Shots" menu; the release
// program has them fixed.
#if !TZ_RELEASE
extern f32 g_fShootToScoreFaceNetFrame;   // 12: the clip faces the net by this frame
extern f32 g_fShootToScoreDistanceMin;    // 10: slow motion and green window, near end
extern f32 g_fShootToScoreDistanceMax;    // 20: far end
extern f32 g_fS2SMultiplier;              // 1.5 "S2S Shot Multplr": speed factor of the flight
extern f32 gfMinSwatDistance;             // 7 "Min Swat Distance": no swat from nearer
extern s32 gnSwatProbability;             // 50 "Swat Probability", percent
extern f32 gfMinSwatEndZoneDist;          // 4: a shot from this near the middle swats either way
extern f32 gfCPUButtonPressTolerance;     // 0.009: a computer presses this early
// The developer's outcome: 0 keeps the meter's, 1 to 4 force saved, saved
// yellow, score and super shot; the label of its menu row.
extern s32 TweakSTSIndex;
extern char TweakSTSString[48];
// Left lowers, right raises the outcome (0 to 4); the label follows.
void TweakSTS(eTweakDirection dir);
#else
constexpr f32 g_fShootToScoreFaceNetFrame = 12.0f;
constexpr f32 g_fShootToScoreDistanceMin = 10.0f;
constexpr f32 g_fShootToScoreDistanceMax = 20.0f;
constexpr f32 g_fS2SMultiplier = 1.5f;
constexpr f32 gfMinSwatDistance = 7.0f;
constexpr s32 gnSwatProbability = 50;
constexpr f32 gfMinSwatEndZoneDist = 4.0f;
constexpr f32 gfCPUButtonPressTolerance = 0.009f;
constexpr s32 TweakSTSIndex = 0;
#endif

// The cut-scene's fixed clip frames: team effect and lighting, the ball's
// trail, the action's end; and the clip time of the captain's clip switch.
constexpr f32 STS_EFFECT_FRAME = 67.0f;
constexpr f32 STS_TRAIL_FRAME = 103.0f;
constexpr f32 STS_END_FRAME = 125.0f;
constexpr f32 STS_CAPTAIN_CLIP_SWITCH_TIME = 0.08f;
// Below this the falling meter reads 0 and a missing second press is missed.
constexpr f32 STS_METER_FLOOR = 0.02f;

// ---- the meter's calculations ------------------------------------------------------

// The meter at clip time t: 0 before the first jump tJ, rising to 1 at the
// midpoint tM, falling to 0 at tB (the caller applies the floor).
f32 SuperShotMeterValue(f32 t, f32 tJ, f32 tM, f32 tB);
// The distance clamped into the slow motion's range (either end may be the
// lower one).
f32 SuperShotClampDistance(f32 d);
// The match's time scale at that distance from the goal mouth.
f32 SuperShotSlowMo(const GameTweaks& tweaks, f32 d);
// The half-width of the second press's green window after a first press at
// that value, at that distance from the goal mouth.
f32 SuperShotGreenWidth(const GameTweaks& tweaks, f32 firstPress, f32 d);
