// A character's eye blinker and its motion-blur trail.
//
// Interim: the blinker is valid when it has its model's material list and an
// eyes material, and keeps time without changing a material; the trail keeps
// its points and frees itself when told to die.  The match rendering replaces
// them.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

class GLMaterialList;
struct glModel;

class Blinker {
public:
  Blinker(const char* szBaseName, u32 model0Hash, const GLMaterialList* pMaterials0,
          const GLMaterialList* pMaterials1, u32 eyesHash)
      : m_bValid(pMaterials0 != nullptr && eyesHash != 0), m_uModelHash(model0Hash) {}
  void Blink(glModel* model) { ++m_nBlinks; }
  void Update(f32 dt) { m_fTime += dt; }

  u8 m_bValid;
  u32 m_uModelHash;
  f32 m_fTime = 0.0f;
  u32 m_nBlinks = 0;
};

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
