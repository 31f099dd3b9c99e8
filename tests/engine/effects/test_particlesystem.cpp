// Particle systems: emission counts, lingering, delays, the pool, the frame
// tables, the closed-form evaluation and the packed sprite vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "engine/lunabox/src/glplat/glxparticle.h"
#include "tests/engine/effects/particletesthelpers.h"

namespace {

using fxtest::Fixed;
using fxtest::MakeTemplate;
using fxtest::ParticleTest;

// Updates the system `n` times by dt; the number of updates it stayed alive.
int UpdateTimes(ParticleSystem& system, int n, f32 dt) {
  // Updating goes on after a false return, so the result is the number of updates that returned
  // true, not the position of the first false one.
  int alive = 0;
  for (int i = 0; i < n; ++i)
    if (system.Update(dt)) ++alive;
  return alive;
}

// ---- emission ------------------------------------------------------------------------

TEST_F(ParticleTest, BurstFiresOnceAndEndsWhenItsLastParticleDies) {
  // A life of 0 makes the template a single burst of 10 particles, each living 1 second. The
  // template is declared before the system because the system is given its address.
  EffectsTemplate t = MakeTemplate(0.0f, 10.0f, 1.0f);
  ParticleSystem system(&t, nullptr);
  EXPECT_TRUE(system.Update(0.25f));
  EXPECT_EQ(system.m_Particles.Count(), 10);
  EXPECT_TRUE(system.m_bAmDying) << "a single burst is dying once fired";
  EXPECT_EQ(fxNumParticlesActive(), 10);
  // Particles already age in the update that makes them, so 0.25 + 0.5 gives 0.75. The steps are
  // exact in binary, so the last one lands on 1 exactly and tests the boundary itself.
  EXPECT_TRUE(system.Update(0.5f));
  EXPECT_EQ(system.m_Particles.Count(), 10) << "aged 0.75 of 1";
  EXPECT_FALSE(system.Update(0.25f)) << "t reaches L: every particle goes, the system ends";
  EXPECT_EQ(fxNumParticlesActive(), 0);
}

TEST_F(ParticleTest, LingeringBurstFiresAgainWhenAllParticlesHaveDied) {
  EffectsTemplate t = MakeTemplate(0.0f, 4.0f, 0.3f);
  EffectsSpec spec = fxtest::SpecFor(&t);
  spec.m_fLingerStart = 0.0f;
  spec.m_fLingerEnd = 10.0f;
  ParticleSystem system(&t, &spec);
  const int counts[] = {4, 0, 4};   // born, died at 0.4, a new burst
  for (int i = 0; i < 3; ++i) {
    // The second update returns true with no particles left, because the linger time runs to 10
    // and the system still has bursts to come.
    EXPECT_TRUE(system.Update(0.2f)) << "update " << i;
    EXPECT_EQ(system.m_Particles.Count(), counts[i]) << "update " << i;
  }
  EXPECT_FALSE(system.m_bAmDying);
  // The third update's burst has aged 0.2. After Die, 0.05 more makes 0.25, still under 0.3, and
  // another 0.1 makes 0.35, which kills it with no new burst to follow.
  system.Die();
  EXPECT_TRUE(system.Update(0.05f)) << "its particles still live";
  EXPECT_FALSE(system.Update(0.1f)) << "after Die it ends once its particles are gone";
}

TEST_F(ParticleTest, LingerLoopBackFreezesBurstParticlesForThatUpdate) {
  EffectsTemplate t = MakeTemplate(0.0f, 2.0f, 1.0f);
  EffectsSpec spec = fxtest::SpecFor(&t);
  spec.m_fLingerStart = 0.0f;
  // The end lies between the first update's 0.2 and the second's 0.4, so the second update is the
  // one that loops back.
  spec.m_fLingerEnd = 0.3f;
  ParticleSystem system(&t, &spec);
  system.Update(0.2f);
  const f32 before = system.m_Particles.Head()->timeElapsed;
  system.Update(0.2f);   // elapsed 0.4 > 0.3: back to 0, step 0
  // The update that loops back passes a step of 0 to the particles, so they keep their age of 0.2
  // instead of reaching 0.4.
  EXPECT_FLOAT_EQ(system.m_Particles.Head()->timeElapsed, before);
  EXPECT_FLOAT_EQ(system.m_fElapsedTime, 0.0f);
}

TEST_F(ParticleTest, FountainEmitsItsRatePerSecondUntilItsLifeEnds) {
  // Particles live 10 seconds, far longer than the test runs, so none dies and a change in the
  // count can only come from emission.
  EffectsTemplate t = MakeTemplate(1.0f, 20.0f, 10.0f);
  ParticleSystem system(&t, nullptr);
  EXPECT_EQ(UpdateTimes(system, 9, 0.1f), 9);
  // 9 x 0.1 x 20, with float steps the owed fraction may hold the last one back.
  EXPECT_GE(system.m_Particles.Count(), 17);
  EXPECT_LE(system.m_Particles.Count(), 18);
  // Two steps, not one, bring the elapsed time to about 1.1, so rounding in the sum of the steps
  // cannot leave it just short of the life of 1.
  UpdateTimes(system, 2, 0.1f);
  EXPECT_TRUE(system.m_bAmDying) << "the life is reached";
  const s32 made = system.m_Particles.Count();
  system.Update(0.1f);
  EXPECT_EQ(system.m_Particles.Count(), made) << "nothing more is made";
}

TEST_F(ParticleTest, EndlessFountainEndsOnlyAfterDieWhenItsParticlesAreGone) {
  EffectsTemplate t = MakeTemplate(FX_FOUNTAIN_FOREVER_LIFE, 10.0f, 0.5f);
  ParticleSystem system(&t, nullptr);
  // A hundred steps cover 10 seconds, twenty times the particles' longest life, so the system must
  // keep emitting to have particles at the end.
  EXPECT_EQ(UpdateTimes(system, 100, 0.1f), 100);
  EXPECT_GT(system.m_Particles.Count(), 0);
  system.Die();
  // A negative remaining time is how a system stopped by Die reads, even when its template is
  // endless.
  EXPECT_LT(system.GetRemainingTime(), 0.0f);
  // The ten updates run past the end and only the true ones count. The newest particle needs about
  // five steps of 0.1 to reach 0.5, less the age it already has, and the step that kills the last
  // particle returns false.
  EXPECT_NEAR(UpdateTimes(system, 10, 0.1f), 4, 1) << "particles of up to 0.5 s die out";
}

TEST_F(ParticleTest, DelayOfHalfASecondFirstEmitsOnTheFourthUpdateOfAFifth) {
  EffectsTemplate t = MakeTemplate(0.0f, 3.0f, 5.0f);
  ParticleSystem system(&t, nullptr);
  system.m_fDelay = 0.5f;
  // Three steps take 0.6 from a delay of 0.5, but the update that uses up the delay makes nothing
  // itself, so the burst waits for the fourth.
  const int counts[] = {0, 0, 0, 3};
  for (int i = 0; i < 4; ++i) {
    system.Update(0.2f);
    EXPECT_EQ(system.m_Particles.Count(), counts[i]) << "update " << i + 1;
  }
}

TEST_F(ParticleTest, FullPoolMakesOnlyAsManyAsAreFreeAndOwesNothing) {
  StartPool(8);
  EffectsTemplate t = MakeTemplate(0.0f, 10.0f, 5.0f);
  ParticleSystem system(&t, nullptr);
  system.Update(0.1f);
  EXPECT_EQ(system.m_Particles.Count(), 8);
  EXPECT_EQ(fxNumParticlesActive(), 8);
  // The two particles that found no free slot are dropped. Were they still owed, they would appear
  // in a later update as soon as slots came free.
  EXPECT_FLOAT_EQ(system.m_fNumParticlesToCreate, 0.0f);
}

TEST_F(ParticleTest, PoolRefusesASecondStartupAndABadCount) {
  EXPECT_FALSE(fxParticleStartup(16));
  // The running pool has to go first, or the count of 0 would be refused merely for being a second
  // startup.
  fxParticleShutdown();
  EXPECT_FALSE(fxParticleStartup(0));
  // This succeeds only if the refused count left no half-made pool behind.
  EXPECT_TRUE(fxParticleStartup(FX_MATCH_PARTICLE_COUNT));
}

TEST_F(ParticleTest, ShutdownKeepsThePoolWhileASystemHoldsParticles) {
  EffectsTemplate t = MakeTemplate(0.0f, 5.0f, 5.0f);
  // The system is on the heap so that the test can choose when it is destroyed, which must be
  // after the shutdown call.
  auto system = std::make_unique<ParticleSystem>(&t, nullptr);
  system->Update(0.1f);
  // The call returns true although the pool stays. The system still links to particles in it and
  // must be able to give them back when it is destroyed.
  EXPECT_TRUE(fxParticleShutdown());
  EXPECT_EQ(fxNumParticlesActive(), 5) << "the pool is still there";
  system.reset();
  EXPECT_EQ(fxNumParticlesActive(), 0);
}

TEST_F(ParticleTest, FixedSeedGivesTheSameBirthValues) {
  EffectsTemplate t = MakeTemplate(0.0f, 1.0f, 1.0f);
  t.m_rRadius = fxRange{2.0f, 1.0f};
  t.m_rVelocity = fxRange{3.0f, 2.0f};
  tzVector3 first[2];
  for (tzVector3& p : first) {
    // The seed is set before the system is constructed, so random draws made in the constructor
    // and in the update both repeat.
    uSeed = 77;
    ParticleSystem system(&t, nullptr);
    system.Update(0.1f);
    p = system.m_Particles.Head()->position;
  }
  EXPECT_EQ(first[0].x, first[1].x);
  EXPECT_EQ(first[0].y, first[1].y);
  // The range {2, 1} means 2 give or take half of 1, so the radius lies from 1.5 to 2.5. The
  // margin of 1e-4 allows for rounding.
  const f32 r = std::sqrt(first[0].x * first[0].x + first[0].y * first[0].y);
  EXPECT_GE(r, 1.5f - 1e-4f);
  EXPECT_LT(r, 2.5f + 1e-4f);
}

// ---- birth values -----------------------------------------------------------------------

TEST_F(ParticleTest, ZeroVelocityGivesNoDirectionAndNoSpin) {
  EffectsTemplate t = MakeTemplate(0.0f, 1.0f, 1.0f);
  ParticleSystem system(&t, nullptr);
  system.Update(0.1f);
  const Particle& p = *system.m_Particles.Head();
  EXPECT_EQ(p.velocity, 0.0f);
  // Normalising a vector of length zero would divide by zero and give NaN, which equals nothing,
  // so these exact comparisons would fail on it.
  EXPECT_EQ(p.velDir.x, 0.0f);
  EXPECT_EQ(p.velDir.y, 0.0f);
  EXPECT_EQ(p.velDir.z, 0.0f);
  EXPECT_EQ(p.rot, 0.0f) << "rotation 0 0 starts at angle 0";
}

TEST_F(ParticleTest, LifeOfZeroOrLessNeitherDividesByZeroNorIndexesOutOfRange) {
  for (f32 life : {0.0f, -1.0f}) {
    EffectsTemplate t = MakeTemplate(0.0f, 3.0f, life);
    // Only the last key gets these values, so reading 1 and 4 back below shows which key was
    // chosen.
    t.m_cColour[FX_NUM_COLOUR_KEYS - 1].Set(1, 2, 3, 4);
    ParticleSystem system(&t, nullptr);
    EXPECT_FALSE(system.Update(0.1f)) << "life " << life << ": born dead, the burst is over";
    Particle p{};
    p.lifeSpan = life;
    // A plain ratio of age to life would be infinite for a life of 0 and -0.5 for a life of -1,
    // and neither can serve as a position among the colour keys.
    p.timeElapsed = 0.5f;
    p.size = 1.0f;
    ParticleReturn r;
    const tzVector3 x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f};
    ParticleSystem::UpdateParticle(r, p, &t, x, y, nullptr);
    EXPECT_EQ(r.c.c[0], 1) << "life " << life << " takes the last colour key";
    EXPECT_EQ(r.c.c[3], 4);
  }
}

TEST_F(ParticleTest, EmitterFrameLooksDownForwardWithRightAndUp) {
  EffectsTemplate t = MakeTemplate(0.0f, 1.0f, 1.0f);
  ParticleSystem system(&t, nullptr);
  struct Case {
    tzVector3 forward;
    tzVector3 right, up;   // rows 0..2 column 0 and column 1
  };
  // Right is forward cross up: (1,0,0) x (0,0,1) gives (0,-1,0). When forward is itself along z
  // that product would vanish, so y takes over: (0,0,1) x (0,1,0) gives (-1,0,0). The second
  // forward has length 2 to show that the result is normalised.
  const Case cases[] = {
      {{1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
      {{0.0f, 0.0f, 2.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},   // near vertical: up candidate y
  };
  for (const Case& c : cases) {
    system.m_vForward = c.forward;
    system.m_vPosition = tzVector3{5.0f, 6.0f, 7.0f};
    system.UpdateCoordSys();
    const tzMatrix4& m = system.m_mCoordSys;
    EXPECT_NEAR(m.m11, c.right.x, 1e-6f);
    EXPECT_NEAR(m.m21, c.right.y, 1e-6f);
    EXPECT_NEAR(m.m31, c.right.z, 1e-6f);
    EXPECT_NEAR(m.m12, c.up.x, 1e-6f);
    EXPECT_NEAR(m.m22, c.up.y, 1e-6f);
    EXPECT_NEAR(m.m32, c.up.z, 1e-6f);
    // The third column is the normalised forward reversed. The divisor equals the vector's length
    // only because each case has a single non-zero component, so a slanted case would need the
    // true length.
    EXPECT_NEAR(m.m33, -c.forward.z / std::fabs(c.forward.z + c.forward.x), 1e-6f);
    EXPECT_EQ(m.m41, 5.0f);
    EXPECT_EQ(m.m43, 7.0f);
  }
}

// ---- evaluation -------------------------------------------------------------------------

TEST_F(ParticleTest, FourFrameSheetCyclesThroughItsCellsAndWraps) {
  EffectsTemplate t = MakeTemplate(0.0f, 1.0f, 100.0f);
  // Four frames lie in a 2 by 2 grid, so each cell is 0.5 wide and 0.5 high.
  t.m_nFrames = 4;
  Particle p{};
  p.lifeSpan = 100.0f;
  p.size = 2.0f;
  p.FPS = 1.0f;
  struct Case {
    f32 t;
    f32 u, v;   // corner 1's coordinates: the cell's top left
  };
  // At 1 frame per second the whole part of t is the frame number, taken modulo 4. So 4.5 gives
  // frame 0 again, and 9.5 gives 9 mod 4 = 1, the top right cell.
  const Case cases[] = {{0.5f, 0.0f, 0.0f}, {1.5f, 0.5f, 0.0f}, {2.5f, 0.0f, 0.5f}, {3.5f, 0.5f, 0.5f},
                        {4.5f, 0.0f, 0.0f}, {9.5f, 0.5f, 0.0f}};
  const tzVector3 x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f};
  for (const Case& c : cases) {
    p.timeElapsed = c.t;
    ParticleReturn r;
    ParticleSystem::UpdateParticle(r, p, &t, x, y, nullptr);
    EXPECT_FLOAT_EQ(r.texcoord[1].x, c.u) << "t " << c.t;
    EXPECT_FLOAT_EQ(r.texcoord[1].y, c.v) << "t " << c.t;
    EXPECT_FLOAT_EQ(r.texcoord[3].x, c.u + 0.5f) << "t " << c.t;
    EXPECT_FLOAT_EQ(r.texcoord[3].y, c.v + 0.5f) << "t " << c.t;
  }
}

TEST_F(ParticleTest, ParticleMovesFallsAndGrowsInClosedForm) {
  EffectsTemplate t = MakeTemplate(0.0f, 1.0f, 10.0f);
  Particle p{};
  p.lifeSpan = 10.0f;
  p.position = tzVector3{1.0f, 2.0f, 3.0f};
  p.velDir = tzVector3{1.0f, 0.0f, 0.0f};
  p.velocity = 2.0f;
  p.acceleration = 1.0f;
  p.mass = 1.0f;
  p.size = 2.0f;
  // Growth is per second, so the size at t = 2 is 2 + 1 x 2 = 4, and the corners lie 2 from the
  // centre.
  p.dSize = 1.0f;
  p.timeElapsed = 2.0f;
  ParticleReturn r;
  const tzVector3 x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f};
  ParticleSystem::UpdateParticle(r, p, &t, x, y, nullptr);
  // s = 2 x (2 + 0.5 x 1 x 2) = 6; z = 3 - 9.81 x 4; size 4, half 2; angle 0.
  const f32 cx = 7.0f, cy = 2.0f, cz = 3.0f + FX_GRAVITY * 4.0f;
  // Corners 0 and 2 are diagonal opposites, so checking both fixes the centre and the size
  // together. The fall is gravity times t squared, with no factor of a half, unlike the
  // acceleration along the direction.
  EXPECT_NEAR(r.position[0].x, cx + 2.0f, 1e-4f);
  EXPECT_NEAR(r.position[0].y, cy + 2.0f, 1e-4f);
  EXPECT_NEAR(r.position[2].x, cx - 2.0f, 1e-4f);
  EXPECT_NEAR(r.position[2].y, cy - 2.0f, 1e-4f);
  EXPECT_NEAR(r.position[1].z, cz, 1e-4f);
}

// ---- packed vertices ----------------------------------------------------------------------

TEST(ParticleVertex, IsFourteenBytesWithEightAndTenFractionBits) {
  // Three 16-bit coordinates, four colour bytes and two 16-bit texture coordinates make 14, so the
  // struct must have no padding.
  EXPECT_EQ(sizeof(glxParticleVertex), 14u);
  glxParticleVertex v{};
  tzColour c;
  c.Set(10, 20, 30, 40);
  ASSERT_TRUE(glxPackParticleVertex(tzVector3{1.5f, -2.25f, 0.0f}, c, tzVector2{0.5f, 1.0f}, v));
  // Positions are scaled by 256: 1.5 x 256 = 384 and -2.25 x 256 = -576. Texture coordinates are
  // scaled by 1024, so 0.5 becomes 512.
  EXPECT_EQ(v.x, 384);
  EXPECT_EQ(v.y, -576);
  EXPECT_EQ(v.r, 10);
  EXPECT_EQ(v.a, 40);
  EXPECT_EQ(v.u, 512);
  EXPECT_EQ(v.v, 1024);
}

TEST(ParticleVertex, PositionsOutsideThePackedRangeAreCulledNotWrapped) {
  struct Case {
    tzVector3 p;
    bool packed;
  };
  // At 256 steps per unit a signed 16-bit value covers -128 up to just under 128: -128 gives
  // -32768, which fits, while 128 gives 32768, one too many. NaN fails every comparison, so a
  // check that only looks for values too large or too small would let it through.
  const Case cases[] = {
      {{127.99f, 0.0f, 0.0f}, true},  {{-128.0f, 0.0f, 0.0f}, true}, {{128.0f, 0.0f, 0.0f}, false},
      {{0.0f, -128.01f, 0.0f}, false}, {{0.0f, 0.0f, 500.0f}, false}, {{0.0f, 0.0f, NAN}, false},
  };
  tzColour c;
  c.Set(0, 0, 0, 0);
  for (const Case& k : cases) {
    glxParticleVertex v{};
    EXPECT_EQ(glxPackParticleVertex(k.p, c, tzVector2{0.0f, 0.0f}, v), k.packed)
        << k.p.x << ", " << k.p.y << ", " << k.p.z;
  }
}

// The packets the sprite renderer attached to the particle view.
std::vector<const glModelPacket*> s_Packets;
// The callback has no parameter for a caller's data, so results gather in the file's vector. It
// keeps adding across calls, and a test must clear it before a fresh count.
void CollectPacket(eGLView, u32, const glModelPacket* packet) {
  if (packet != nullptr) s_Packets.push_back(packet);
}

TEST_F(ParticleTest, SpriteRendererSendsOneQuadPacketAndLeavesOutParticlesBeyondItsRange) {
  EffectsTemplate t = MakeTemplate(0.0f, 3.0f, 5.0f);
  ParticleSystem system(&t, nullptr);
  system.Update(0.1f);
  ASSERT_EQ(system.m_Particles.Count(), 3);
  system.m_Particles.Head()->position = tzVector3{200.0f, 0.0f, 0.0f};   // the newest leaves the packed range
  struct Case {
    const char* name;
    u32 texture;
    u32 vertexBytes;
    u8 streams;
  };
  const Case cases[] = {
      {"textured", 0x7E57u, GLX_PARTICLE_VERTEX_BYTES, 3},
      {"untextured", GL_HANDLE_NONE, GLX_PARTICLE_UNTEXTURED_VERTEX_BYTES, 2},
  };
  for (const Case& c : cases) {
    // Both cases draw into the same view, so without the reset the second would also find the
    // first one's packet.
    gl_ViewReset();
    s_Packets.clear();
    // The system reads the texture through its template pointer when it draws, so one system can
    // serve both cases.
    t.m_hTexture = c.texture;
    system.RenderAllParticles(GLV_Particles);
    gl_ViewIterate(GLV_Particles, CollectPacket);
    ASSERT_EQ(s_Packets.size(), 1u) << c.name;
    const glModelPacket* packet = s_Packets[0];
    EXPECT_EQ(packet->primType, GLP_QuadList) << c.name;
    EXPECT_EQ(packet->numVertices, 8) << c.name << ": two quads, the far one culled";
    EXPECT_EQ(packet->numStreams, c.streams) << c.name;
    const u8* list = dlGetDisplayList(packet->indexBuffer);
    ASSERT_NE(list, nullptr) << c.name;
    u16 count;
    // The count begins at the second byte of the list, an odd offset, so it is copied out rather
    // than read through a u16 pointer.
    std::memcpy(&count, list + 1, sizeof count);
    EXPECT_EQ(count, 8) << c.name;
    EXPECT_EQ(dlGetSize(packet->indexBuffer) % DL_ALIGNMENT, 0u) << c.name;
    // The rest of the list, up to its aligned size, must be zero so that no stale bytes or remains
    // of the culled particle follow the last vertex.
    for (u32 i = DL_HEADER_BYTES + 8 * c.vertexBytes; i < dlGetSize(packet->indexBuffer); ++i)
      ASSERT_EQ(list[i], 0) << c.name << ": byte " << i << " after the last vertex";
  }
}

TEST_F(ParticleTest, LightEntryGivesEffectLightsAndGroundGlowsInsteadOfQuads) {
  EffectsTemplate t = MakeTemplate(0.0f, 4.0f, 5.0f);
  t.m_rSizeBegin = fxtest::Fixed(2.0f);
  t.m_rSizeEnd = fxtest::Fixed(2.0f);
  EffectsSpec spec = fxtest::SpecFor(&t);
  spec.m_bLight = true;
  ParticleSystem system(&t, &spec);
  system.Update(0.1f);
  system.m_Particles.Head()->position = tzVector3{0.0f, 0.0f, 5.0f};   // above its radius: no glow
  gl_ViewReset();
  EmissionManager::Render();   // a fresh frame of lights
  system.RenderAllParticles(GLV_Particles);
  EXPECT_EQ(EmissionManager::GetNumLights(), FX_MAX_EFFECT_LIGHTS) << "four lights, three kept";
  // The light's radius is half the particle's size: 2 / 2 = 1. That is also why a height of 5 puts
  // the first particle out of reach of the ground.
  EXPECT_FLOAT_EQ(EmissionManager::GetLight(0)->m_fRadius, 1.0f);
  s_Packets.clear();
  gl_ViewIterate(GLV_Particles, CollectPacket);
  EXPECT_TRUE(s_Packets.empty()) << "light particles are not drawn";
  // Blended, so the game's packet hooks draw them with the characters.
  gl_ViewIterate(GLV_Unshadowed, CollectPacket);
  // The vector is not cleared between these two views, so the 3 is their total: four particles
  // less the raised one.
  gl_ViewIterate(GLV_Characters, CollectPacket);
  EXPECT_EQ(s_Packets.size(), 3u) << "a glow for each particle near the ground";
  for (const glModelPacket* packet : s_Packets) EXPECT_TRUE(glUserHasType(GLUD_NoFog, packet));
}

}  // namespace
