// The particle benchmarks' burst: the whole match pool at once, lingering so
// that it never ends, textured quads facing the camera.
#pragma once

#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/effects/particlesystem.h"
#include "engine/global/src/gl/gltexture.h"

namespace benchpool {

inline fxRange Fixed(f32 value) { return fxRange{value, 0.0f}; }

inline EffectsTemplate PoolBurst() {
  EffectsTemplate t{};
  t.m_fFountainLife = 0.0f;
  t.m_rNumber = Fixed(f32(FX_MATCH_PARTICLE_COUNT));
  t.m_rSizeBegin = fxRange{0.5f, 0.2f};
  t.m_rSizeEnd = fxRange{1.5f, 0.2f};
  t.m_rMass = fxRange{0.1f, 0.1f};
  t.m_rParticleLife = Fixed(1e9f);
  t.m_rRotation = fxRange{0.0f, 180.0f};
  t.m_rRadius = fxRange{1.0f, 2.0f};
  t.m_rVelocity = fxRange{2.0f, 1.0f};
  t.m_eEmitter = Emitter_Sphere;
  t.m_eBillboard = EfBill_Billboard;
  t.m_hTexture = glGetTexture("effects/bench");
  t.m_nFrames = 4;
  t.m_rFPS = Fixed(8.0f);
  for (int i = 0; i < FX_NUM_COLOUR_KEYS; ++i) t.m_cColour[i].Set(255, u8(5 * i), 0, 255);
  t.m_uModelID = FX_NO_MODEL;
  return t;
}

// Starts the match's particle pool and the emission manager on the particle
// view and places one lingering pool burst at the point; the template, spec
// and group it plays live as long as the process.
inline EmissionController* StartPoolBurst(const tzVector3& at) {
  fxParticleStartup(FX_MATCH_PARTICLE_COUNT);
  EmissionManager::Startup(GLV_Particles);
  static EffectsTemplate t;
  static EffectsSpec spec;
  static EffectsGroup group;
  t = PoolBurst();
  spec = EffectsSpec{};
  spec.m_pTemplate = &t;
  spec.m_fLingerStart = 0.0f;
  spec.m_fLingerEnd = 1e9f;
  group = EffectsGroup{};
  group.m_pSpecs = &spec;
  group.m_nNumSpecs = 1;
  group.m_bIsLingering = true;
  EmissionController* c = EmissionManager::Create(&group, 0);
  c->SetPosition(at);
  return c;
}

}  // namespace benchpool
