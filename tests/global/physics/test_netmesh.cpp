// The goal nets' cloth: the model loader's particles and constraints, the
// models it refuses, the storage calls, and the step: gravity, jolts, sleep,
// the ball inside the net and the net's push on the ball.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/global/src/physics/physicsshapes.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/physics/netmeshloader.h"
#include "tests/global/physics/stadium_shapes.h"
#include "tests/support/matchworld.h"

namespace {

using namespace matchworld;
using namespace physicstest;
using Vertex = MemoryNetModel::Vertex;

class NetMeshTest : public MatchPhysicsTest {
protected:
  void SetUp() override {
    MatchPhysicsTest::SetUp();
    m_Identity.SetIdentity();
  }
  tzMatrix4 m_Identity;
};

// A quad of two triangles in the plane x = X facing +x (out of the positive goal).
std::vector<Vertex> Quad(f32 x) {
  const tzVector3 n = V(1, 0, 0);
  return {{V(x, -1, 0), n}, {V(x, -1, 1), n}, {V(x, 1, 0), n}, {V(x, 1, 1), n}};
}

// A grid of cols x rows cells on the plane x = X, joined into one strip by
// repeated indices; normals +x.
void Grid(MemoryNetModel& model, f32 x, int cols, int rows, f32 cell) {
  std::vector<Vertex> vertices;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) vertices.push_back({V(x, -cols * cell / 2 + c * cell, r * cell), V(1, 0, 0)});
  std::vector<u16> indices;
  const auto at = [&](int c, int r) { return static_cast<u16>(r * (cols + 1) + c); };
  for (int r = 0; r < rows; ++r) {
    if (r > 0) {
      indices.push_back(at(cols, r));
      indices.push_back(at(0, r));
    }
    for (int c = 0; c <= cols; ++c) {
      indices.push_back(at(c, r));
      indices.push_back(at(c, r + 1));
    }
  }
  model.AddPacket(1, vertices, indices);
}

TEST_F(NetMeshTest, AStripOfTwoTrianglesSharesOneEdgeAndPinsItsBorder) {
  MemoryNetModel model;
  model.AddPacket(1, Quad(22.0f), {0, 1, 2, 3});
  tzMatrix4 lifted = m_Identity;
  lifted.SetTranslation(V(0, 0, 0.5f));
  NetMesh net(true);
  EXPECT_EQ(NetMesh::spPositiveXNetMesh, &net);
  ASSERT_TRUE(net.InitializeFromModel(model.Model(), lifted, "quad"));
  EXPECT_TRUE(net.mbInitialized);
  ASSERT_EQ(net.m_NumParticles, 4);
  ASSERT_EQ(net.m_NumDistanceConstraints, 1);
  EXPECT_EQ(net.m_aDistanceConstraints[0].nParticleA, 1);
  EXPECT_EQ(net.m_aDistanceConstraints[0].nParticleB, 2);
  EXPECT_NEAR(net.m_aDistanceConstraints[0].fDistance, std::sqrt(5.0f), 1e-5f);
  EXPECT_EQ(net.m_NumPositionConstraints, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(net.m_bIsParticleFixed[i], 1);
    EXPECT_FLOAT_EQ(net.m_v3Position[i].z, (i % 2) + 0.5f) << "placed by the matrix";
    EXPECT_FLOAT_EQ(net.m_v3PrevPosition[i].z, net.m_v3Position[i].z);
    EXPECT_FLOAT_EQ(net.m_v3Normal[i].x, 1.0f);
    EXPECT_EQ(net.m_v2TextureCoords[i].x, i * 1024) << "kept as the model has them";
  }
  EXPECT_FLOAT_EQ(net.mfMinY, -1.0f);
  EXPECT_FLOAT_EQ(net.mfMaxY, 1.0f);
  EXPECT_EQ(NetMesh::sNetTextureHandle, 0x1234u);
  ASSERT_EQ(net.m_NumTriStripIndices, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(net.m_TriStripIndices[i], i);
}

TEST_F(NetMeshTest, AGridPinsItsBorderAndLinksItsInside) {
  MemoryNetModel model;
  Grid(model, 22.0f, 4, 3, 0.5f);
  NetMesh net(true);
  ASSERT_TRUE(net.InitializeFromModel(model.Model(), m_Identity, "grid"));
  EXPECT_EQ(net.m_NumParticles, 20);
  EXPECT_EQ(net.m_NumPositionConstraints, 20 - 3 * 2) << "all but the 3 x 2 inside vertices";
  // Inside edges: horizontal 4 x 2, vertical 3 x 3, diagonal 4 x 3.
  EXPECT_EQ(net.m_NumDistanceConstraints, 8 + 9 + 12);
}

TEST_F(NetMeshTest, PacketsThatAreNotStripsOnlyFallToTheGround) {
  MemoryNetModel model;
  model.AddPacket(0, Quad(22.0f), {0, 1, 2, 1, 3, 2});
  NetMesh net(true);
  ASSERT_TRUE(net.InitializeFromModel(model.Model(), m_Identity, "list"));
  EXPECT_EQ(net.m_NumDistanceConstraints, 0);
  EXPECT_EQ(net.m_NumPositionConstraints, 0);
  // From rest a net moves less than the inactivity threshold in its second
  // step and falls asleep at once...
  for (int step = 0; step < 3; ++step) net.Update(kTick, V(0, 0, 0), V(0, 0, 0), false, nullptr);
  EXPECT_FALSE(net.mbIsActive);
  EXPECT_NEAR(net.m_v3Position[1].z, 1.0f - 3 * 10.0f * kTick * kTick, 1e-5f) << "two steps of gravity";
  // ... so the fall is watched with the net kept awake.
  NetMesh::s_bAlwaysActive = true;
  for (int step = 0; step < 200; ++step) net.Update(kTick, V(0, 0, 0), V(0, 0, 0), false, nullptr);
  NetMesh::s_bAlwaysActive = false;
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(net.m_v3Position[i].z, 0.0f) << "on the ground, never below it";
}

TEST_F(NetMeshTest, GravityFollowsTheCameraUpVector) {
  MemoryNetModel model;
  model.AddPacket(0, Quad(22.0f), {0, 1, 2});
  NetMesh net(true);
  ASSERT_TRUE(net.InitializeFromModel(model.Model(), m_Identity, "list"));
  cCameraManager::m_UpVectorStackSize = 1;
  cCameraManager::m_UpVectorStack[1] = V(0, 1, 0);
  net.Update(kTick, V(0, 0, 0), V(0, 0, 0), false, nullptr);
  EXPECT_NEAR(net.m_v3Position[1].y, -1.0f - 10.0f * kTick * kTick, 1e-6f);
  EXPECT_FLOAT_EQ(net.m_v3Position[1].z, 1.0f);
  cCameraManager::m_UpVectorStackSize = 0;
}

TEST_F(NetMeshTest, RefusedModelsLeaveTheNetWithoutParticles) {
  struct Case {
    const char* name;
    std::vector<u16> indices;
    const char* report;
  };
  const Case cases[] = {{"index past the vertices", {0, 1, 2, 7}, "past its 4 vertices"},
                        {"the filler index", {0, 1, 0xFFFF}, "past its 3 vertices"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryNetModel model;
    model.AddPacket(1, Quad(22.0f), c.indices);
    NetMesh net(true);
    bool built = true;
    const std::string report =
        Reported([&] { built = net.InitializeFromModel(model.Model(), m_Identity, "stadium/NetMesh"); });
    EXPECT_FALSE(built);
    EXPECT_FALSE(net.mbInitialized);
    EXPECT_EQ(net.m_NumParticles, 0);
    EXPECT_NE(report.find("stadium/NetMesh"), std::string::npos) << report;
    EXPECT_NE(report.find(c.report), std::string::npos) << report;
    net.Update(kTick, V(0, 0, 0), V(0, 0, 0), false, nullptr);   // harmless
  }
  NetMesh net(true);
  EXPECT_FALSE(net.InitializeFromModel(nullptr, m_Identity, "none"));
}

TEST_F(NetMeshTest, SeveralPacketsFollowOneAnotherInTheStrip) {
  MemoryNetModel model;
  model.AddPacket(1, Quad(22.0f), {0, 1, 2, 3});
  model.AddPacket(1, Quad(23.0f), {0, 1, 2, 3, 2});
  NetMesh net(true);
  ASSERT_TRUE(net.InitializeFromModel(model.Model(), m_Identity, "two"));
  EXPECT_EQ(net.m_NumParticles, 8);
  ASSERT_EQ(net.m_NumTriStripIndices, 9);
  const u16 expected[9] = {0, 1, 2, 3, 4, 5, 6, 7, 6};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(net.m_TriStripIndices[i], expected[i]) << i;
  EXPECT_FLOAT_EQ(net.m_v3Position[4].x, 23.0f) << "the second packet's vertices after the first's";
  EXPECT_EQ(net.m_NumDistanceConstraints, 2) << "one shared edge per packet";
  EXPECT_EQ(NetMesh::sNetTextureHandle, 0x1235u) << "the last packet's texture";
}

TEST_F(NetMeshTest, TheStorageCallsAppend) {
  NetMesh net(false);
  EXPECT_EQ(NetMesh::spNegativeXNetMesh, &net);
  net.Allocate(3, 1, 2);
  EXPECT_EQ(net.m_NumParticles, 3);
  EXPECT_EQ(net.m_NumDistanceConstraints, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(net.m_bIsParticleFixed[i], 0);
  EXPECT_EQ(net.SetPositionConstraint(2, V(1, 2, 3)), 0);
  EXPECT_EQ(net.SetPositionConstraint(0, V(4, 5, 6)), 1);
  EXPECT_EQ(net.m_bIsParticleFixed[2], 1);
  EXPECT_FLOAT_EQ(net.m_aPositionConstraints[1].v3Position.y, 5.0f);
  EXPECT_TRUE(net.SetDistanceConstraint(0, 1, 0.5f));
  Reported([&] {
    EXPECT_EQ(net.SetPositionConstraint(1, V(0, 0, 0)), -1) << "the array is full";
    EXPECT_FALSE(net.SetDistanceConstraint(1, 2, 0.5f));
  });
  const u16 strip[3] = {2, 1, 0};
  net.SetTriStripIndices(3, strip);
  EXPECT_EQ(net.m_TriStripIndices[0], 2);
  EXPECT_NE(net.m_TriStripIndices, strip) << "a copy";
}

TEST_F(NetMeshTest, AModelVertexReadsItsPositionNormalAndTextureCoordinateFromItsStreams) {
  MemoryNetModel model;
  model.AddPacket(1, {{V(22, -1, 0), V(1, 0, 0)}, {V(22, -1, 1), V(0, -0.5f, 0.25f)}, {V(21, 1, 0.5f), V(0, 0, -1)}},
                  {0, 1, 2});
  const glModel* m = model.Model();
  const glModelPacket* packet = &m->packets[0];
  const struct {
    u16 index;
    tzVector3 position, normal;
    f32 u, v;
  } cases[] = {
      {0, V(22, -1, 0), V(1, 0, 0), 0.0f, 0.0f},
      {1, V(22, -1, 1), V(0, -0.5f, 0.25f), 1.0f, -1.0f / 1024.0f},
      {2, V(21, 1, 0.5f), V(0, 0, -1), 2.0f, -2.0f / 1024.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const NetMeshModelLoader::NetMeshVertex vertex{packet, c.index, 0, 0};
    const tzVector3 p = vertex.GetPosition();
    EXPECT_FLOAT_EQ(p.x, c.position.x);
    EXPECT_FLOAT_EQ(p.y, c.position.y);
    EXPECT_FLOAT_EQ(p.z, c.position.z);
    tzVector3 n = V(9, 9, 9);
    vertex.GetNormal(n);
    EXPECT_FLOAT_EQ(n.x, c.normal.x);
    EXPECT_FLOAT_EQ(n.y, c.normal.y);
    EXPECT_FLOAT_EQ(n.z, c.normal.z);
    tzVector2 uv = {{{9.0f, 9.0f}}};
    vertex.GetTextureCoord(uv);
    EXPECT_FLOAT_EQ(uv.x, c.u);
    EXPECT_FLOAT_EQ(uv.y, c.v);
  }
  // A packet of positions only: no normal and no texture coordinate.
  glModelPacket bare = *packet;
  bare.numStreams = 1;
  const NetMeshModelLoader::NetMeshVertex vertex{&bare, 1, 0, 0};
  EXPECT_FLOAT_EQ(vertex.GetPosition().z, 1.0f);
  tzVector3 n = V(9, 9, 9);
  vertex.GetNormal(n);
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_EQ(n.z, 0.0f);
  tzVector2 uv = {{{9.0f, 9.0f}}};
  vertex.GetTextureCoord(uv);
  EXPECT_EQ(uv.x, 0.0f);
  EXPECT_EQ(uv.y, 0.0f);
}

#if TZ_RELEASE
TEST_F(NetMeshTest, TheLowestNetTextureLevelIsCutOnceWhenTheStadiumAsks) {
  constexpr u32 kNetTexture = 0x1234u;   // the memory model's first packet's texture
  constexpr u32 kFlat = 0x5678u;
  // Graphics memory and an empty texture registry of this case's own.
  ASSERT_TRUE(glxInitMemory());
  glxInitTex();
  PlatTexture* mipped = glx_CreatePlatTexture();
  mipped->Create(8, 8, ZKTex_RGBA8, 3, /*keepLinear=*/false, /*mainHeap=*/false);
  ASSERT_TRUE(glx_AddTex(kNetTexture, mipped));
  PlatTexture* flat = glx_CreatePlatTexture();
  flat->Create(8, 8, ZKTex_RGBA8, 1, false, false);
  ASSERT_TRUE(glx_AddTex(kFlat, flat));

  // Without the stadium's key nothing is cut.
  NetMesh::SetDontUseLowestNetTextureLOD(false);
  NetMesh::SetTexture(kNetTexture);
  EXPECT_EQ(NetMesh::sNetTextureHandle, kNetTexture);
  EXPECT_EQ(mipped->m_Levels, 3);

  // With it, both nets' loads (and every packet) cut it once.
  NetMesh::SetDontUseLowestNetTextureLOD(true);
  MemoryNetModel model;
  model.AddPacket(1, Quad(22.0f), {0, 1, 2, 3});
  {
    NetMesh positive(true), negative(false);
    ASSERT_TRUE(positive.InitializeFromModel(model.Model(), m_Identity, "positive"));
    ASSERT_TRUE(negative.InitializeFromModel(model.Model(), m_Identity, "negative"));
  }
  EXPECT_EQ(NetMesh::sNetTextureHandle, kNetTexture);
  EXPECT_EQ(mipped->m_Levels, 2) << "one level less, once";
  NetMesh::SetTexture(kNetTexture);
  EXPECT_EQ(mipped->m_Levels, 2);
  // A texture of one level keeps it; a handle without a texture is kept.
  NetMesh::SetTexture(kFlat);
  EXPECT_EQ(flat->m_Levels, 1);
  NetMesh::SetTexture(0x9ABCu);
  EXPECT_EQ(NetMesh::sNetTextureHandle, 0x9ABCu);
  // The same texture made again at its full levels is cut again.
  mipped->m_Levels = 3;
  NetMesh::SetTexture(kNetTexture);
  EXPECT_EQ(mipped->m_Levels, 2);
  NetMesh::SetDontUseLowestNetTextureLOD(false);
}
#endif

// A net of a grid at the back of the positive goal, awake and settled.
class NetStepTest : public NetMeshTest {
protected:
  void SetUp() override {
    NetMeshTest::SetUp();
    Grid(m_Model, kBack, 8, 4, 0.5f);
    m_Net = new NetMesh(true);
    ASSERT_TRUE(m_Net->InitializeFromModel(m_Model.Model(), m_Identity, "grid"));
    m_World = new PhysicsWorld();
    m_Body = new PhysicsSphere(nullptr, m_World, 0.18f);
  }
  void TearDown() override {
    delete m_Body;
    delete m_World;
    delete m_Net;
    NetMeshTest::TearDown();
  }
  // Steps with the ball still at p until the net sleeps; false when it never does.
  bool SettleWithBallAt(const tzVector3& p, PhysicsSphere* body, int steps = 400) {
    for (int i = 0; i < steps; ++i) {
      m_Net->Update(kTick, p, p, false, body);
      if (!m_Net->mbIsActive) return true;
    }
    return false;
  }
  // The ball crosses the goal plane through the mouth and stops at p.
  void BallEntersAt(const tzVector3& p, PhysicsSphere* body) {
    m_Net->Update(kTick, V(20.0f, p.y, p.z), V(19.5f, p.y, p.z), false, body);
    m_Net->Update(kTick, p, V(20.0f, p.y, p.z), false, body);
  }
  static constexpr f32 kBack = 22.1f;
  MemoryNetModel m_Model;
  NetMesh* m_Net = nullptr;
  PhysicsWorld* m_World = nullptr;    // never stepped: the body only keeps its velocities
  PhysicsSphere* m_Body = nullptr;
};

TEST_F(NetStepTest, AJoltLiftsEveryParticleWakesTheNetAndSkipsOneSleepDecision) {
  ASSERT_TRUE(SettleWithBallAt(V(0, 0, 0), nullptr));
  std::vector<f32> before;
  for (int i = 0; i < m_Net->m_NumParticles; ++i) before.push_back(m_Net->m_v3Position[i].z);
  m_Net->JoltNet(0.02f);
  EXPECT_FLOAT_EQ(m_Net->mJolt, 0.02f);
  EXPECT_TRUE(m_Net->mbIsActive);
  EXPECT_TRUE(m_Net->mbFirstUpdate);
  for (int i = 0; i < m_Net->m_NumParticles; ++i) EXPECT_FLOAT_EQ(m_Net->m_v3Position[i].z, before[i] + 0.02f);
  // The pinned particles go straight back: the motion is the jolt, but this
  // update decides nothing.
  m_Net->s_fInactivityThreshold = 1.0f;
  m_Net->Update(kTick, V(0, 0, 0), V(0, 0, 0), false, nullptr);
  EXPECT_TRUE(m_Net->mbIsActive) << "no sleep decision in the first update";
  EXPECT_FALSE(m_Net->mbFirstUpdate);
  m_Net->Update(kTick, V(0, 0, 0), V(0, 0, 0), false, nullptr);
  EXPECT_FALSE(m_Net->mbIsActive);
  m_Net->s_fInactivityThreshold = 0.01f;
}

TEST_F(NetStepTest, TheBallEntersThroughTheMouthOnlyAtItsOwnEnd) {
  struct Case {
    const char* name;
    tzVector3 prev, now;
    bool inside;
  };
  const f32 plane = 0.18f + kGoalLine - 0.08f;
  const Case cases[] = {
      {"through the mouth", V(plane - 0.2f, 0, 1), V(plane + 0.2f, 0, 1), true},
      {"beside the mouth", V(plane - 0.2f, 2.5f, 1), V(plane + 0.2f, 2.5f, 1), false},
      {"over the bar", V(plane - 0.2f, 0, 2.1f), V(plane + 0.2f, 0, 2.1f), false},
      {"at the height of the ground", V(plane - 0.2f, 0, 0), V(plane + 0.2f, 0, 0), false},
      {"at the other end", V(-plane + 0.2f, 0, 1), V(-plane - 0.2f, 0, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Net->mbFirstUpdate = false;
    m_Net->mbBallIsInsideNet = false;
    m_Net->Update(kTick, c.now, c.prev, false, nullptr);
    EXPECT_EQ(m_Net->mbBallIsInsideNet, c.inside);
  }
  m_Net->mbBallIsInsideNet = true;
  m_Net->Update(kTick, V(10, 0, 1), V(plane + 0.2f, 0, 1), false, nullptr);
  EXPECT_FALSE(m_Net->mbBallIsInsideNet) << "back in front of the plane";
}

TEST_F(NetStepTest, ARestingBallLetsTheNetSleepAndAMovingOneWakesIt) {
  const tzVector3 resting = V(kBack - 0.3f, 0, 0.9f);
  m_Net->mbFirstUpdate = false;
  BallEntersAt(resting, m_Body);
  ASSERT_TRUE(m_Net->mbBallIsInsideNet);
  ASSERT_TRUE(SettleWithBallAt(resting, m_Body)) << "the net comes to rest around a still ball";
  EXPECT_GT(m_Net->m_numAffectedParticles, 0) << "while touching it";
  m_Body->SetLinearVelocity(V(0.05f, 0, 0));
  m_Net->Update(kTick, resting, resting, false, m_Body);
  EXPECT_FALSE(m_Net->mbIsActive) << "0.05 is below the ball's threshold";
  m_Body->SetLinearVelocity(V(-0.2f, 0, 0));
  m_Net->Update(kTick, resting, resting, false, m_Body);
  EXPECT_TRUE(m_Net->mbIsActive) << "faster than 0.1 wakes it";
  m_Body->SetLinearVelocity(V(0, 0, 0));
  m_Net->Update(kTick, resting, resting, false, nullptr);
  EXPECT_TRUE(m_Net->mbIsActive) << "no ball body: a ball inside keeps it awake";
}

TEST_F(NetStepTest, AGoalkeeperBehindTheLineDoublesTheBallsReach) {
  m_Net->mbFirstUpdate = false;
  m_Net->mbBallIsInsideNet = true;
  // Level with the middle particle, 1.0 along the net from it: beyond 2 ball
  // radii exaggerated twice (0.72), within 4 (1.44) of several particles.
  const f32 midY = 0.0f;
  const tzVector3 ball = V(kBack - 0.1f, midY + 1.0f + 0.1f, 1.0f);
  struct Case {
    bool goalieBehind;
    bool touches;
  };
  for (const Case c : {Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(c.goalieBehind);
    m_Net->SatisfyConstraints(V(kBack - 0.1f, 5.0f, 1.0f), c.goalieBehind);
    EXPECT_EQ(m_Net->m_numAffectedParticles, 0) << "far beside the net";
  }
  // Ball 0.6 in front of the back net, level with the middle: the lateral
  // offsets to the particles decide.
  m_Net->SatisfyConstraints(ball, false);
  const int normal = m_Net->m_numAffectedParticles;
  m_Net->SatisfyConstraints(ball, true);
  const int behind = m_Net->m_numAffectedParticles;
  EXPECT_GT(behind, normal) << "4 ball radii reach further than 2";
  // Particles affected with 2 radii lie within 2 x 0.36 of the ball's line.
  int within = 0;
  for (int i = 0; i < m_Net->m_NumParticles; ++i) {
    const tzVector3& p = m_Net->m_v3Position[i];
    const f32 lateral2 = (ball.y - p.y) * (ball.y - p.y) + (ball.z - p.z) * (ball.z - p.z);
    within += lateral2 < 4.0f * 0.72f * 0.72f ? 1 : 0;
  }
  EXPECT_EQ(behind, within);
}

TEST_F(NetStepTest, TheNetPushesDampsAndSpinsTheBallAndRaisesItsEvent) {
  m_Net->mbFirstUpdate = false;
  m_Net->mbBallIsInsideNet = true;
  // Pressed into the back: the particles in front of the ball's reach are pushed.
  const tzVector3 ball = V(kBack - 0.2f, 0.0f, 1.0f);
  m_Net->SatisfyConstraints(ball, false);
  const f32 d = m_Net->m_fBallPenetrationDepth;
  ASSERT_GT(d, 0.0f);
  EXPECT_NEAR(d, 0.36f - 0.2f, 1e-4f) << "the exaggerated radius less the ball's distance from the net";
  const tzVector3 n = m_Net->m_v3BallPenetrationNormal;
  EXPECT_FLOAT_EQ(n.x, 1.0f);

  PhysicsWorld world;
  PhysicsSphere body(nullptr, &world, 0.18f);
  body.SetLinearVelocity(V(10, 0, 2));
  m_Ball.m_v3Velocity = V(9, 8, 7);
  m_Net->AddForcesToBall(ball, &body);
  const dReal* f = dBodyGetForce(body.m_Body);
  EXPECT_NEAR(f[0], -6.0f * d, 1e-4f);
  tzVector3 v;
  body.GetLinearVelocity(v);
  EXPECT_FLOAT_EQ(v.x, 7.0f) << "moving into the net: x 0.7";
  EXPECT_FLOAT_EQ(v.z, 1.4f);
  tzVector3 spin;
  body.GetAngularVelocity(spin);
#if TZ_RELEASE
  EXPECT_FLOAT_EQ(spin.y, 0.0f) << "the release net only adds a torque";
  const dReal* torque = dBodyGetTorque(body.m_Body);
  EXPECT_NEAR(torque[1], 0.1f * (1.4f / 0.18f), 1e-4f);
#else
  // (v x n) / r with v = (7, 0, 1.4), n = (1, 0, 0): (0, 1.4, 0) / 0.18.
  EXPECT_NEAR(spin.y, 1.4f / 0.18f, 1e-4f);
  EXPECT_NEAR(spin.x, 0.0f, 1e-6f);
#endif
  const std::vector<Raised> events = TakeEvents();
  ASSERT_EQ(CountOf(events, GE_BALL_NET_COLLISION), 1);
  for (const Raised& e : events) {
    if (e.number != GE_BALL_NET_COLLISION) continue;
    EXPECT_EQ(e.net.netMesh, m_Net);
    EXPECT_FLOAT_EQ(e.net.v3CollisionVelocity.y, 8.0f) << "the match ball's recorded velocity";
  }

  // A ball moving out of the net keeps its speed.
  body.SetLinearVelocity(V(-3, 0, 0));
  m_Net->AddForcesToBall(ball, &body);
  body.GetLinearVelocity(v);
  EXPECT_FLOAT_EQ(v.x, -3.0f);
  TakeEvents();

  // With the ball outside nothing is pushed and the ball gets nothing.
  m_Net->mbBallIsInsideNet = false;
  m_Net->SatisfyConstraints(ball, false);
  EXPECT_EQ(m_Net->m_fBallPenetrationDepth, 0.0f);
  m_Net->AddForcesToBall(ball, &body);
  EXPECT_EQ(CountOf(TakeEvents(), GE_BALL_NET_COLLISION), 0);
}

}  // namespace
