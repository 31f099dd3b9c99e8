// Shared set-up of the particle and emission tests: templates, entries and
// groups built in memory, a fresh particle pool and a fixed effects seed.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/effects/particlesystem.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "tests/support/glplat_fixture.h"
#include "tests/support/headless_frame.h"

namespace fxtest {

// A fixed value, no spread.
inline fxRange Fixed(f32 value) { return fxRange{value, 0.0f}; }

// A white, untextured quad template: a burst of `number` particles of the life given.
inline EffectsTemplate MakeTemplate(f32 fountainLife, f32 number, f32 life) {
  EffectsTemplate t{};
  t.m_uHashID = 1;
  t.m_fFountainLife = fountainLife;
  t.m_rNumber = Fixed(number);
  t.m_rSizeBegin = Fixed(1.0f);
  t.m_rSizeEnd = Fixed(1.0f);
  t.m_rParticleLife = Fixed(life);
  t.m_rInheritVelocity = Fixed(0.0f);
  t.m_eEmitter = Emitter_Circle;
  t.m_eBlend = EfBlend_Normal;
  t.m_eBillboard = EfBill_Groundboard;
  t.m_hTexture = FX_NO_TEXTURE;
  t.m_nFrames = 1;
  t.m_rFPS = Fixed(0.0f);
  for (tzColour& c : t.m_cColour) c.Set(255, 255, 255, 255);
  t.m_uModelID = FX_NO_MODEL;
  return t;
}

// A group over entries the test keeps alive; lingering when any entry lingers.
struct GroupHolder {
  std::vector<EffectsSpec> specs;
  EffectsGroup group{};

  explicit GroupHolder(std::vector<EffectsSpec> s, u32 hash = 0x1234) : specs(std::move(s)) {
    group.m_uHashID = hash;
    group.m_pSpecs = specs.empty() ? nullptr : specs.data();
    group.m_nNumSpecs = s32(specs.size());
    for (const EffectsSpec& spec : specs)
      if (spec.m_fLingerStart >= 0.0f) group.m_bIsLingering = true;
  }
  GroupHolder(const GroupHolder&) = delete;
};

inline EffectsSpec SpecFor(EffectsTemplate* t) {
  EffectsSpec spec;
  spec.m_pTemplate = t;
  return spec;
}

// The GL views and their render lists, made once for the executable: the
// same once as the headless frame tests', so the two never start them twice.
inline void StartViewsOnce() { glplattest::StartViewsOnce(); }

// Small fresh graphics memory and empty views: what drawing needs without a
// graphics context (the error panel, sprites into frame memory).
inline void StartGraphicsMemory() {
  glplattest::SetSmallMemoryKeys();
  ASSERT_TRUE(glxInitMemory());
  gl_StateStartup();
  gl_MatrixStartup();
  StartViewsOnce();
  gl_ViewReset();
}

// A fresh pool of `count` particles and a fixed seed for each case; the
// manager started on the particle view and empty at the end.
class ParticleTest : public ::testing::Test {
protected:
  void StartPool(s32 count) {
    fxParticleShutdown();
    ASSERT_TRUE(fxParticleStartup(count));
  }
  void SetUp() override {
    StartGraphicsMemory();
    uSeed = 0x12345678u;
    StartPool(FX_MATCH_PARTICLE_COUNT);
    EmissionManager::Startup(GLV_Particles);
  }
  void TearDown() override {
    EmissionManager::Shutdown();
    EXPECT_EQ(fxNumParticlesActive(), 0);
    fxParticleShutdown();
  }
};

}  // namespace fxtest
