// Tweens: code-driven front-end motion.  A tween moves up to four floats from
// start to end values over a duration, shaped by an easing function, and
// hands the current values to a setter each update; tweens chain (the next
// starts where the previous ends) and may call a done function at their end.
// A scene owns one FETweenManager and updates it once a frame.
#pragma once

#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

// The most values one tween moves.
constexpr int FE_TWEEN_MAX_VALUES = 4;
// The managers' ring entries come from pools that grow this many at a time.
constexpr u32 FE_TWEEN_POOL_GROWTH = 16;

// ---- function types --------------------------------------------------------------

// An easing function: the value at time t of a change c from b over duration d.
typedef float (*FETweenFunc)(float t, float b, float c, float d);
// Receives the current values (a shared array: copy what you keep).
typedef void (*FETweenSetterFunc)(void* object, float* values);
// Called when a tween ends.
typedef void (*FETweenDoneFunc)(void* param);

// ---- easing functions --------------------------------------------------------------

namespace TweenFunctions {
float linear(float t, float b, float c, float d);
// Overshoots the end and settles on it.
float easeoutelastic(float t, float b, float c, float d);
// Winds up around the start before leaving it.
float easeinelastic(float t, float b, float c, float d);
}  // namespace TweenFunctions

// ---- one tween ---------------------------------------------------------------------

class FETweener {
public:
  FETweener() = default;
  virtual ~FETweener() = default;
  FETweener(const FETweener&) = delete;
  FETweener& operator=(const FETweener&) = delete;

  // The tween started when this one ends.
  void setNextTween(FETweener* tween) { m_nextTween = tween; }
  // Called with the parameter when this tween ends.
  void setDoneCallFunc(FETweenDoneFunc function, void* param) {
    m_doneFunc = function;
    m_doneFuncParam = param;
  }

  u8 m_arraySize = 1;
  bool m_tweenActive = false;
  bool m_completed = false;
  f32 m_curTime = 0.0f;    // seconds since the tween was created (its own clock)
  f32 m_delay = 0.0f;      // before the curve starts; negative starts part-way in
  f32 m_startTime = 0.0f;  // on its own clock; 0 for a tween started directly
  f32 m_startVal[FE_TWEEN_MAX_VALUES] = {};
  f32 m_diffVal[FE_TWEEN_MAX_VALUES] = {};
  f32 m_duration = 0.0f;
  FETweenFunc m_tweenFunc = nullptr;
  void* m_applyObj = nullptr;
  FETweenSetterFunc m_setterFunc = nullptr;
  FETweener* m_nextTween = nullptr;
  FETweenDoneFunc m_doneFunc = nullptr;
  void* m_doneFuncParam = nullptr;
};

// ---- the manager ---------------------------------------------------------------------

class FETweenManager {
public:
  FETweenManager();
  // Destroys every tween not yet finished.
  ~FETweenManager();
  FETweenManager(const FETweenManager&) = delete;
  FETweenManager& operator=(const FETweenManager&) = delete;

  // A new tween of count values (1 to 4; more are cut to 4), not running,
  // owned by this manager until it ends.
  FETweener* createTween(const f32* startValues, const f32* endValues, f32 duration, f32 delay, int count,
                         FETweenFunc easing, void* object, FETweenSetterFunc setter);
  // Runs the tween (the first of a chain).
  void startTween(FETweener* tween);
  // Advances the running tweens: each shows its end values on the update its
  // time passes the duration and ends on the next, calling its done function
  // and starting its successor.
  void Update(f32 dt);
  // Brings every running chain to its end at once.
  void clearTweens();
  // The same for the chains whose running tween moves that object.
  void clearTweensOnObj(void* object);

  // Every tween created and not yet ended, and the running ones in start order.
  tzDLListSlotPool<FETweener*> m_tweenList;
  tzDLListSlotPool<FETweener*> m_activeTweenList;

private:
  // The tween's clock set past the end of its whole chain.
  static void SetPastChainEnd(FETweener* tween);
};
