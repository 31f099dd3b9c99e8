// What the match world's tests share: the two teams with their nets on the
// goal lines, the generated stadiums' goal sizes, an event manager whose
// events a case can read, the camera's first up vector upright, and the match
// physics torn down after every case.  Animated nets are off unless a case
// turns them on; the net cases build their models in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/physics/physicsstartup.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/net.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/characterphysicsdata.h"
#include "global/src/physics/netmesh.h"
#include "global/src/physics/physicsnet.h"
#include "global/src/physics/physicsworld.h"
#include "tests/global/physics/physics_common.h"

namespace matchtest {

using physicstest::kTick;
using physicstest::V;

constexpr f32 kGoalLine = 20.60211f;
constexpr f32 kSideLine = 12.0825f;
// The generated stadiums' goals.
constexpr f32 kMouthWidth = 4.0f;
constexpr f32 kMouthHeight = 2.0f;
constexpr f32 kPostRadius = 0.1f;
constexpr f32 kNetDepth = 1.5f;

// What the function wrote on the report channel.
template <class F>
std::string Reported(F&& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

class MatchPhysicsTest : public ::testing::Test {
protected:
  void SetUp() override {
    PhysicsStartup();
    for (int side = 0; side < 2; ++side) {
      m_Nets[side] = new cNet(side);
      m_Teams[side].m_nSide = side;
      m_Teams[side].m_pNet = m_Nets[side];
      g_pTeams[side] = &m_Teams[side];
    }
    cField::Init(m_Nets[0], m_Nets[1]);
    cNet::SetNetDimensions(kMouthWidth, kMouthHeight, kPostRadius, 0.0f);
    PhysicsNet::sfPhysicsNetWidth = kMouthWidth;
    PhysicsNet::sfPhysicsNetHeight = kMouthHeight;
    PhysicsNet::sfPhysicsNetDepth = kNetDepth;
    m_SavedAnimated = NetMesh::s_bAnimatedNetMeshEnabled;
    NetMesh::s_bAnimatedNetMeshEnabled = false;
    cCameraManager::m_UpVectorStackSize = 0;
    cCameraManager::m_UpVectorStack[0] = V(0.0f, 0.0f, 1.0f);
    m_Events = EventManager::Create(EVENT_POOL_COUNT, EVENT_RECORD_SIZE);
    m_Events->AddEventHandler(&MatchPhysicsTest::Record, this, EVENT_ALL_GROUPS);
    g_pBall = &m_Ball;
  }
  void TearDown() override {
    PhysicsLoader::DestroyPhysics();
    g_pBall = nullptr;
    sbDisableCollisionDetection = false;
    PhysicsNet::sbSweepTestEnabled = true;
    NetMesh::s_bAnimatedNetMeshEnabled = m_SavedAnimated;
    cField::mpNet[0] = cField::mpNet[1] = nullptr;
    for (int side = 0; side < 2; ++side) {
      g_pTeams[side] = nullptr;
      delete m_Nets[side];
    }
    delete m_Events;
    g_pEventManager = nullptr;
  }

  // The events raised since the last call, with the payloads of the ball's
  // goal-post and net events.
  struct Raised {
    u32 number;
    CollisionBallGoalpostData post;
    BallNetmeshEventData net;
  };
  std::vector<Raised> TakeEvents() {
    m_Raised.clear();
    m_Events->DispatchEvents();
    return m_Raised;
  }
  static int CountOf(const std::vector<Raised>& events, u32 number) {
    int n = 0;
    for (const Raised& r : events) n += r.number == number ? 1 : 0;
    return n;
  }
  static void Record(Event* event, void* param) {
    Raised r{event->m_uEventID, {}, {}};
    if (event->m_uEventID == GE_BALL_GOALPOST_COLLISION) r.post = *event->GetData<CollisionBallGoalpostData>();
    if (event->m_uEventID == GE_BALL_NET_COLLISION) r.net = *event->GetData<BallNetmeshEventData>();
    static_cast<MatchPhysicsTest*>(param)->m_Raised.push_back(r);
  }

  // The static shapes after the ground and the four walls.
  static std::vector<PhysicsObject*> StaticPrimitives() {
    std::vector<PhysicsObject*> all;
    for (tzListIterator<PhysicsObject*> it = g_StaticPhysicsPrimitives.GetIterator(); !it.Done(); it.Next())
      all.push_back(it.Value());
    return all;
  }

  cNet* m_Nets[2] = {};
  cTeam m_Teams[2];
  cBall m_Ball{BALL_BARE};
  bool m_SavedAnimated = true;
  EventManager* m_Events = nullptr;
  std::vector<Raised> m_Raised;
};

// One element of a stadium's static physics data.
inline CharacterPhysicsElement Element(u32 type, const tzMatrix4& m, f32 width, f32 length, f32 height, f32 radius,
                                       const char* name = "element") {
  CharacterPhysicsElement e = {};
  e.matLocalToParent = m;
  std::strncpy(e.szName, name, sizeof e.szName - 1);
  e.uPrimitiveType = type;
  e.fWidth = width;
  e.fLength = length;
  e.fHeight = height;
  e.fRadius = radius;
  return e;
}

// A matrix of three rows and a translation.
inline tzMatrix4 Frame(const tzVector3& row0, const tzVector3& row1, const tzVector3& row2, const tzVector3& at) {
  tzMatrix4 m;
  m.SetIdentity();
  for (int i = 0; i < 3; ++i) {
    m.e2[0][i] = row0.e[i];
    m.e2[1][i] = row1.e[i];
    m.e2[2][i] = row2.e[i];
  }
  m.SetTranslation(at);
  return m;
}

// A net model built in memory, as the model loader leaves one: per packet a
// position, normal and texture stream and its strip indices.
class MemoryNetModel {
public:
  struct Vertex {
    tzVector3 position;
    tzVector3 normal;
  };
  // Adds a packet of the primitive kind over the vertices, drawn in the order
  // of the indices.
  void AddPacket(u8 primitive, const std::vector<Vertex>& vertices, const std::vector<u16>& indices) {
    PacketData data;
    for (size_t i = 0; i < vertices.size(); ++i) {
      const Vertex& v = vertices[i];
      data.positions.insert(data.positions.end(), {v.position.x, v.position.y, v.position.z});
      for (f32 n : {v.normal.x, v.normal.y, v.normal.z}) data.normals.push_back(static_cast<s8>(n * 64.0f));
      data.uvs.insert(data.uvs.end(), {static_cast<s16>(i * 1024), static_cast<s16>(-static_cast<int>(i))});
    }
    data.indices = indices;
    m_Data.push_back(data);
    m_Primitive.push_back(primitive);
  }
  // The model; valid until the next AddPacket.
  const glModel* Model() {
    m_Packets.assign(m_Data.size(), glModelPacket{});
    m_Streams.assign(m_Data.size() * 3, glModelStream{});
    for (size_t p = 0; p < m_Data.size(); ++p) {
      PacketData& d = m_Data[p];
      glModelStream* s = &m_Streams[p * 3];
      s[0] = glModelStream{d.positions.data(), GLStream_Position, 12};
      s[1] = glModelStream{d.normals.data(), GLStream_Normal, 3};
      s[2] = glModelStream{d.uvs.data(), GLStream_Diffuse, 4};
      glModelPacket& packet = m_Packets[p];
      packet.indexBuffer = reinterpret_cast<uintptr_t>(d.indices.data());
      packet.numVertices = static_cast<u16>(d.indices.size());
      packet.primType = m_Primitive[p];
      packet.numStreams = 3;
      packet.streams = s;
      packet.state.texture[0] = 0x1234u + static_cast<u32>(p);
    }
    m_Model = glModel{static_cast<u32>(m_Packets.size()), 0, 0, m_Packets.data()};
    return &m_Model;
  }
private:
  struct PacketData {
    std::vector<f32> positions;
    std::vector<s8> normals;
    std::vector<s16> uvs;
    std::vector<u16> indices;
  };
  std::vector<PacketData> m_Data;
  std::vector<u8> m_Primitive;
  std::vector<glModelPacket> m_Packets;
  std::vector<glModelStream> m_Streams;
  glModel m_Model = {};
};

}  // namespace matchtest
