// A running effect drawn through the headless frame send: its particles reach
// the read-back where they were put, and nothing is drawn once it is gone.
#include <gtest/gtest.h>

#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxdemo.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "tests/engine/effects/particletesthelpers.h"
#include "tests/support/headless_frame.h"

namespace {

using glplattest::Rgb;

class ParticleFrameTest : public glplattest::HeadlessFrameTest {
protected:
  void SetUp() override {
    glplattest::HeadlessFrameTest::SetUp();
    uSeed = 0x2468ACE0u;
    fxParticleShutdown();
    ASSERT_TRUE(fxParticleStartup(FX_MATCH_PARTICLE_COUNT));
    EmissionManager::Startup(GLV_Particles);
  }
  void TearDown() override {
    EmissionManager::Shutdown();
    fxParticleShutdown();
  }

  // One frame: the particle step, then the send with a screenshot.
  void Frame(f32 dt) {
    glBeginFrame();
    const u32 projection = glAllocMatrix();
    tzMatrix4 m;
    glMatrixPerspective(m, 1.5f, 640.0f / 448.0f, 1.0f, 1000.0f);
    glSetMatrix(projection, m);
    glViewSetProjectionMatrix(GLV_Particles, projection);
    glViewSetViewMatrix(GLV_Particles, glGetIdentityMatrix());
    EmissionManager::Update(dt);
    EmissionManager::Render();
    glEndFrame();
    SendFrameWithShot();
  }
};

TEST_F(ParticleFrameTest, UntexturedEffectShowsItsParticlesInTheReadBack) {
  // A burst of camera-facing red quads of edge 4, ten units in front of the camera.
  EffectsTemplate t = fxtest::MakeTemplate(0.0f, 5.0f, 0.35f);
  t.m_eBillboard = EfBill_Billboard;
  t.m_rSizeBegin = fxtest::Fixed(4.0f);
  t.m_rSizeEnd = fxtest::Fixed(4.0f);
  for (tzColour& c : t.m_cColour) c.Set(255, 0, 0, 255);
  fxtest::GroupHolder group{{fxtest::SpecFor(&t)}};
  EmissionController* c = EmissionManager::Create(&group.group, 0);
  c->SetPosition(tzVector3{0.0f, 0.0f, -10.0f});

  Frame(0.1f);
  const Rgb centre = ShotPixel(0, 320, 224);
  EXPECT_EQ(centre.r, 255);
  EXPECT_EQ(centre.g, 0);
  EXPECT_EQ(centre.b, 0);
  const Rgb corner = ShotPixel(0, 20, 20);
  EXPECT_EQ(corner.r, 0) << "outside the quads";

  Frame(0.3f);   // the particles die: the burst is over
  EXPECT_FALSE(EmissionManager::IsStillAlive(c));
  EXPECT_EQ(ShotPixel(1, 320, 224).r, 0);
}

TEST_F(ParticleFrameTest, TexturedQuadsCarryTheirSheetAcross) {
  ASSERT_TRUE(glxDemoSetup());
  EffectsTemplate t = fxtest::MakeTemplate(0.0f, 1.0f, 10.0f);
  t.m_eBillboard = EfBill_Billboard;
  t.m_rSizeBegin = fxtest::Fixed(4.0f);
  t.m_rSizeEnd = fxtest::Fixed(4.0f);
  t.m_hTexture = glGetTexture(GLX_DEMO_TEXTURE);
  fxtest::GroupHolder group{{fxtest::SpecFor(&t)}};
  EmissionController* c = EmissionManager::Create(&group.group, 0);
  c->SetPosition(tzVector3{0.0f, 0.0f, -10.0f});
  Frame(0.1f);
  // The quad spans about 70 pixels either side of the centre; u runs left to right.
  const u32 left = GLX_DEMO_LEFT_COLOUR, right = GLX_DEMO_RIGHT_COLOUR;
  const Rgb l = ShotPixel(0, 320 - 35, 224), r = ShotPixel(0, 320 + 35, 224);
  EXPECT_NEAR(l.r, int(left >> 16), 3);
  EXPECT_NEAR(l.g, int((left >> 8) & 0xFF), 3);
  EXPECT_NEAR(r.r, int(right >> 16), 3);
  EXPECT_NEAR(r.g, int((right >> 8) & 0xFF), 3);
  EXPECT_EQ(ShotPixel(0, 20, 20).r, 0);
}

}  // namespace
