// The goalkeeper's super-shot defence's tuning (goaliests.cpp): the swat's
// throw back, the ball knocked away by the attack, and the reach of the
// attack's kick.  The development program tunes them from the "Goalies"
// menu; the release program has them fixed.
#pragma once

#include "engine/global/src/core/types.h"

#if !TZ_RELEASE
extern f32 gfSwatBallSpeedMin;   // "Min STS Swat Speed" 22: thrown back from 5 or nearer
extern f32 gfSwatBallSpeedMax;   // "Max STS Swat Speed" 28: from 15 or farther
extern f32 gfSTSMinBallYVel;     // "Min STS Rebound YVel" 0
extern f32 gfSTSMaxBallYVel;     // "Max STS Rebound YVel" 5
extern f32 gfSTSMinBallZVel;     // "Min STS Rebound ZVel" 4
extern f32 gfSTSMaxBallZVel;     // "Max STS Rebound ZVel" 6
extern f32 gfClobberDistance;    // "Feet-Body STS Hit Distance " 1
#else
constexpr f32 gfSwatBallSpeedMin = 22.0f;
constexpr f32 gfSwatBallSpeedMax = 28.0f;
constexpr f32 gfSTSMinBallYVel = 0.0f;
constexpr f32 gfSTSMaxBallYVel = 5.0f;
constexpr f32 gfSTSMinBallZVel = 4.0f;
constexpr f32 gfSTSMaxBallZVel = 6.0f;
constexpr f32 gfClobberDistance = 1.0f;
#endif

// The swat's throw-back speed at that ground distance from the shooter.
f32 GoalieSwatBallSpeed(f32 d);
