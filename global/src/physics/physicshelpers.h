// Small helpers the match's bodies share: vectors built and combined
// component by component, and the questions every body asks of the match's
// ball and characters.
#pragma once

#include "engine/global/src/clock/timer.h"
#include "engine/global/src/math/vector.h"

class cBall;
class cCharacter;

namespace physicshelpers {

inline tzVector3 V(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }
inline tzVector3 Sub(const tzVector3& a, const tzVector3& b) { return V(a.x - b.x, a.y - b.y, a.z - b.z); }
inline tzVector3 Add(const tzVector3& a, const tzVector3& b) { return V(a.x + b.x, a.y + b.y, a.z + b.z); }
inline tzVector3 Scale(const tzVector3& a, f32 s) { return V(a.x * s, a.y * s, a.z * s); }
inline f32 Dot(const tzVector3& a, const tzVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline tzVector3 Cross(const tzVector3& a, const tzVector3& b) {
  return V(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A timer runs while it holds time.
inline bool Running(const Timer& t) { return t.m_uPackedTime != 0; }
// The character is a field player (physicshelpers.cpp).
bool IsFielder(const cCharacter* c);
// The ball is on its way as a super shot (physicshelpers.cpp).
bool IsSuperShotInFlight(const cBall* ball);

}  // namespace physicshelpers
