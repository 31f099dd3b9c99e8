// The audio's own reactions to game events: pause and resume of the match's
// sound, the ball's and goalkeepers' impact sounds, the start-of-play
// whistle, the camera-shake rumble, the side-line explosion and the emitter
// pool's resets.  Audio::AudioEventHandler (audioloader.h) is registered at
// start-up for the front-end, stadium and audio groups; it does nothing while
// the audio is down or no match exists.
#pragma once

#include "engine/global/src/core/types.h"

class Event;

namespace Audio {

// ---- constants ------------------------------------------------------------------------

// Least audio time between two sounds of a throttled impact.
constexpr f32 IMPACT_POST_INTERVAL = 0.2f;
constexpr f32 IMPACT_WALL_INTERVAL = 0.2f;
constexpr f32 IMPACT_NET_INTERVAL = 1.0f;
// Impact speeds are limited to this; below IMPACT_MIN_SPEED nothing plays.
constexpr f32 IMPACT_MAX_SPEED = 35.0f;
constexpr f32 IMPACT_MIN_SPEED = 1.0f;
// A bounce sounds when the vertical speed is below this; -9 is full level.
constexpr f32 IMPACT_BOUNCE_MIN_SPEED = -1.0f;
constexpr f32 IMPACT_BOUNCE_FULL_SPEED = -9.0f;
// What an impact level of none is.
constexpr f32 IMPACT_SILENT = -1.0f;

// ---- state ----------------------------------------------------------------------------

// (Audio::gbStartingGame, audio.h: set by the loader when a match's audio is
// prepared; the first start-of-play whistle resets the emitter pool and
// clears it.)
// The throttles' audio time stamps (0 until first used).
extern f32 gfLastPostImpactTime;
extern f32 gfLastNetImpactTime;
extern f32 gfLastWallImpactTime;

// ---- reactions ------------------------------------------------------------------------

// Pausing: the priority stream paused, the tracks stopped, the crowd at 0 and
// every voice silenced; delayed sounds stand still while paused.
void OnGamePause();
// Resuming: the priority stream again and, unless "no_crowd", the three
// crowd loops restarted silent in the crowd's group with the crowd at full.
void OnEndPause();
// Takes every one of the 64 emitters out of the kit and resets its slot.
void ResetEmitterPool();

// The levels of the impact sounds from the collision's speed, or
// IMPACT_SILENT when nothing plays.
f32 PostImpactLevel(f32 speed);
f32 NetImpactLevel(f32 speed);
f32 WallImpactLevel(f32 collisionLength);
f32 BounceImpactLevel(f32 verticalSpeed);

}  // namespace Audio
