// Tweens and their manager.
#include "global/src/fe/fetween.h"

#include <cmath>

#include "engine/global/src/math/scalar.h"

namespace {

// 65536 / 2 pi: radians to the engine's 16-bit binary angle.
constexpr f32 kRadiansToBinaryAngle = 10430.378f;
constexpr f32 kTwoPi = 6.2831855f;
// The elastic curves' period, as a share of the duration.
constexpr f32 kElasticPeriod = 0.3f;

// The sine of an angle in radians through the engine's table: truncated to a
// binary angle, of which the low 16 bits count.
f32 BinaryAngleSin(f32 radians) {
  // In binary angles a quarter turn, pi / 2, is about 16384.
  const f64 scaled = static_cast<f64>(radians) * kRadiansToBinaryAngle;
  // Out of the integer range the angle means nothing; no curve of a front-end
  // tween comes near it.
  const s64 angle = std::isfinite(scaled) && std::fabs(scaled) < 9.0e18 ? static_cast<s64>(scaled) : 0;
  // The mask wraps negative angles into the turn: -16384 becomes 49152, three quarters of a turn.
  return tzSin(static_cast<u16>(static_cast<u64>(angle) & 0xFFFFu));
}

// The values shown at progress, into the one array every setter is handed.
f32* ValuesAt(const FETweener* tween, f32 progress) {
  // Elements past m_arraySize keep what an earlier tween left there, so a setter must read only as
  // many values as its tween has.
  static f32 s_values[FE_TWEEN_MAX_VALUES];
  for (int i = 0; i < tween->m_arraySize; ++i) s_values[i] = tween->m_startVal[i] + tween->m_diffVal[i] * progress;
  return s_values;
}

// Negative while the delay still runs: with start 0, delay 0.5 and clock 0.2 it is -0.3. A
// negative delay makes it positive from the outset.
f32 Elapsed(const FETweener* tween) { return tween->m_curTime - (tween->m_startTime + tween->m_delay); }

}  // namespace

// ---- easing functions --------------------------------------------------------------

float TweenFunctions::linear(float t, float b, float c, float d) { return b + c * t / d; }

// Adds a decaying sine to the end value. With b 0, c 1 and d 1, s is 0.075: at t 0.075 the sine is
// 0 and the value 1, and at t 0.15 it is about 1.35. The exact end needs its own return because
// the decay has only fallen to 2^-10 there.
float TweenFunctions::easeoutelastic(float t, float b, float c, float d) {
  if (t == 0.0f) return b;
  const f32 p = t / d;
  if (p == 1.0f) return b + c;
  const f32 period = kElasticPeriod * d;
  const f32 s = period / 4.0f;
  const f64 power = std::pow(2.0, -10.0 * static_cast<f64>(p));
  return b + c + static_cast<f32>(static_cast<f64>(c) * power) * BinaryAngleSin((t - s) * kTwoPi / period);
}

// The mirror of easeoutelastic, with q running from -1 to 0 so that the swing grows towards the
// end. With b 0, c 1 and d 1, t 0.85 gives about -0.35, t 0.925 gives 0, and the rest of the time
// covers the whole way to 1.
float TweenFunctions::easeinelastic(float t, float b, float c, float d) {
  if (t == 0.0f) return b;
  if (t / d == 1.0f) return b + c;
  const f32 q = t / d - 1.0f;
  const f32 period = kElasticPeriod * d;
  const f32 s = period / 4.0f;
  const f64 power = std::pow(2.0, 10.0 * static_cast<f64>(q));
  return b - static_cast<f32>(static_cast<f64>(c) * power) * BinaryAngleSin((q * d - s) * kTwoPi / period);
}

// ---- the manager ---------------------------------------------------------------------

FETweenManager::FETweenManager()
    : m_tweenList(FE_TWEEN_POOL_GROWTH, FE_TWEEN_POOL_GROWTH),
      m_activeTweenList(FE_TWEEN_POOL_GROWTH, FE_TWEEN_POOL_GROWTH) {}

FETweenManager::~FETweenManager() {
  // The active list holds the same pointers, so deleting through m_tweenList alone frees each
  // tween once. No done function is called.
  for (auto it = m_tweenList.GetIterator(); !it.Done(); it.Next()) delete it.Value();
}

FETweener* FETweenManager::createTween(const f32* startValues, const f32* endValues, f32 duration, f32 delay,
                                       int count, FETweenFunc easing, void* object, FETweenSetterFunc setter) {
  auto* tween = new FETweener();
  // A count below 1 becomes 1, so both arrays must hold at least one value.
  if (count < 1) count = 1;
  if (count > FE_TWEEN_MAX_VALUES) count = FE_TWEEN_MAX_VALUES;
  tween->m_arraySize = static_cast<u8>(count);
  for (int i = 0; i < count; ++i) {
    tween->m_startVal[i] = startValues[i];
    tween->m_diffVal[i] = endValues[i] - startValues[i];
  }
  tween->m_duration = duration;
  tween->m_delay = delay;
  tween->m_tweenFunc = easing;
  tween->m_applyObj = object;
  tween->m_setterFunc = setter;
  m_tweenList.AddEnd(tween);
  return tween;
}

void FETweenManager::startTween(FETweener* tween) {
  if (tween == nullptr) return;
  // The clock advances only in Update while this flag is set, so a tween created early loses no
  // time before it is started.
  tween->m_tweenActive = true;
  m_activeTweenList.AddEnd(tween);
}

void FETweenManager::Update(f32 dt) {
  typedef tzDLListSlotPool<FETweener*>::Entry Entry;
  Entry* head = m_activeTweenList.GetHead();
  // The list is a ring whose head is the newest entry; head->next is the oldest, and the walk
  // stops after the head.
  Entry* entry = head != nullptr ? head->next : nullptr;
  while (entry != nullptr) {
    FETweener* tween = entry->entry;
    // Tested before the clock advances, so the end values stay for one update. With duration 1 and
    // dt 0.4 the clock reads 0.4, 0.8, 1.2, and the fourth update ends the tween.
    if (tween->m_tweenActive && Elapsed(tween) >= tween->m_duration) {
      // Needed for tweens that SetPastChainEnd moved forward, which have not shown their end
      // values yet.
      if (tween->m_setterFunc != nullptr) tween->m_setterFunc(tween->m_applyObj, ValuesAt(tween, 1.0f));
      if (tween->m_doneFunc != nullptr) tween->m_doneFunc(tween->m_doneFuncParam);
      if (FETweener* next = tween->m_nextTween; next != nullptr) {
        // The successor starts at the exact end, not at this update, so the overshoot carries
        // over. With start 0, delay 0.5, duration 1 and clock 1.6, it starts at 1.5 with 0.1
        // already elapsed, less its own delay. This walk then adds the dt that the ended tween did
        // not use.
        next->m_startTime = tween->m_startTime + tween->m_duration + tween->m_delay;
        next->m_curTime = tween->m_curTime;
        next->m_tweenActive = true;
        m_activeTweenList.AddEnd(next);
      }
      // The successor, appended above, is visited later in this walk.
      Entry* following = entry == m_activeTweenList.GetHead() ? nullptr : entry->next;
      // The tween leaves both lists before it is deleted, and the next entry was fetched first
      // because this one is now gone.
      m_activeTweenList.Remove(tween);
      m_tweenList.Remove(tween);
      delete tween;
      entry = following;
      continue;
    }
    if (tween->m_tweenActive) {
      tween->m_curTime += dt;
      const f32 elapsed = Elapsed(tween);
      f32 progress;
      if (elapsed >= tween->m_duration) {
        progress = 1.0f;
      } else if (tween->m_curTime - tween->m_startTime < tween->m_delay) {
        // The setter is called during the delay too, which holds the object at the start values.
        progress = 0.0f;
      } else {
        progress = tween->m_tweenFunc != nullptr ? tween->m_tweenFunc(elapsed, 0.0f, 1.0f, tween->m_duration) : 1.0f;
      }
      if (tween->m_setterFunc != nullptr) tween->m_setterFunc(tween->m_applyObj, ValuesAt(tween, progress));
    }
    entry = entry == m_activeTweenList.GetHead() ? nullptr : entry->next;
  }
}

void FETweenManager::SetPastChainEnd(FETweener* tween) {
  f32 rest = 0.0f;
  for (FETweener* next = tween->m_nextTween; next != nullptr; next = next->m_nextTween) {
    rest += next->m_duration + next->m_delay;
  }
  tween->m_tweenActive = true;
  // One second beyond the sum of the chain. For a tween of delay 0.5 and duration 1 followed by
  // one of duration 2, the clock becomes 4.5; the successor starts at 1.5, has 3 elapsed and ends
  // as well.
  tween->m_curTime = 1.0f + tween->m_startTime + tween->m_duration + tween->m_delay + rest;
}

void FETweenManager::clearTweens() {
  for (auto it = m_activeTweenList.GetIterator(); !it.Done(); it.Next()) SetPastChainEnd(it.Value());
  // One update is enough, since successors join the end of the list and are reached in the same
  // walk. Setters and done functions still run.
  Update(0.0f);
}

void FETweenManager::clearTweensOnObj(void* object) {
  bool restart = true;
  while (restart) {
    restart = false;
    for (auto it = m_activeTweenList.GetIterator(); !it.Done(); it.Next()) {
      FETweener* tween = it.Value();
      if (tween->m_applyObj != object) continue;
      SetPastChainEnd(tween);
      // Update removes entries from the list being iterated, so the search starts again from the
      // beginning. Tweens of other objects do not advance, but their setters are called.
      Update(0.0f);
      restart = true;
      break;
    }
  }
}
