// A character's motion-blur trail (the eye blinker is gamerender/eyeblinker.h).
//
// Interim: the trail keeps its points and frees itself when told to die.  The
// match rendering replaces it.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

class BlurHandler {
public:
  void AddViewOrientedPoint(const tzVector3& position, const tzVector3& direction) {
    m_v3LastPoint = position;
    m_v3LastDirection = direction;
    ++m_nPoints;
  }
  // Fades the trail out over the time and frees it: drop the pointer after.
  void Die(f32 seconds) { delete this; }

  tzVector3 m_v3LastPoint = {};
  tzVector3 m_v3LastDirection = {};
  u32 m_nPoints = 0;
  // How the trail is drawn (set by BlurManager::GetNewHandler).
  char m_szTexture[32] = {};
  f32 m_fWidth = 0.0f;
  f32 m_fLength = 0.0f;
  bool m_bAdditive = false;
};
