// A character's motion-blur trail and its overlay texturing (the eye blinker
// is gamerender/eyeblinker.h).
//
// Interim: the trail keeps its points and frees itself when told to die; the
// overlay texturings are plain markers of their type.  The match rendering
// replaces them.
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

// The effects texturings a character can wear.
enum eFXTexType : s32 {
  eFXTex_Nothing = 0,
  eFXTex_Freeze = 1,
  eFXTex_Fire = 2,
  eFXTex_Star = 3,
  eFXTex_Electrocution = 4,
  NUM_FX_TEXTURING_TYPES = 8,
};

class EffectsTexturing {
public:
  eFXTexType m_eType = eFXTex_Electrocution;
};

// The shared texturing of a type (0 to 7).
inline EffectsTexturing* fxGetTexturing(eFXTexType type) {
  static EffectsTexturing s_Texturings[NUM_FX_TEXTURING_TYPES];
  s_Texturings[type].m_eType = type;
  return &s_Texturings[type];
}
