// The match world the match, player, physics and camera tests build on, in
// two depths.  A bare match: two teams of bare field players and keepers, a
// bare ball and a match in play, seated in the match's globals (positions are
// the case's to set).  The match physics: the two teams with their nets on
// the goal lines, the generated stadiums' goal sizes, an event manager whose
// events a case can read, the camera's first up vector upright, and the
// match physics torn down after every case (animated nets are off unless a
// case turns them on).  Both share the fixed step, the ball's radius and a
// vector from its components.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/core/types.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/physics/physicsstartup.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/net.h"
#include "global/src/ai/team.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/netmesh.h"
#include "global/src/physics/physicsnet.h"
#include "global/src/physics/physicsworld.h"
#include "tests/support/math_test_util.h"

namespace matchworld {

// ---- what every match test shares -------------------------------------------------------

// One fixed update of the match: 50 Hz.
constexpr f32 kTick = 0.02f;
constexpr f32 kBallRadius = 0.18f;

using mathtest::V;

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

// ---- the teams and their nets -----------------------------------------------------------

// The teams on their sides in the match's globals, each with its net, and the
// field's nets.
inline void SeatNets(cTeam (&teams)[2], cNet* const (&nets)[2]) {
  for (int side = 0; side < 2; ++side) {
    teams[side].m_nSide = side;
    teams[side].m_pNet = nets[side];
    g_pTeams[side] = &teams[side];
  }
  cField::Init(nets[0], nets[1]);
}

// The field and the teams let go of their nets (the teams stay seated).
inline void UnseatNets(cTeam (&teams)[2]) {
  for (cTeam& team : teams) team.m_pNet = nullptr;
  cField::mpNet[0] = cField::mpNet[1] = nullptr;
}

// ---- the bare match ---------------------------------------------------------------------

// Seats the field players (each with the tuning that makeTweaks returns) and a
// keeper on both sides, a match in GS_GAMEPLAY and the ball; returns the ball.
inline cBall* SeatBareMatch(cTeam (&teams)[2], FielderTweaks* (*makeTweaks)()) {
  g_pGame = new cGame();
  g_pGame->m_eGameState = GS_GAMEPLAY;
  for (int side = 0; side < 2; ++side) {
    teams[side].m_nSide = side;
    g_pTeams[side] = &teams[side];
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      cFielder* f = new cFielder();
      f->m_ID = i;
      f->m_pTeam = &teams[side];
      f->m_pTweaks = makeTweaks();
      teams[side].SetPlayer(f, i);
    }
    Goalie* g = new Goalie();
    g->m_ID = g_nNumPlayersPerTeam - 1;
    g->m_pTeam = &teams[side];
    teams[side].SetPlayer(g, g_nNumPlayersPerTeam - 1);
  }
  cBall* ball = new cBall(BALL_BARE);
  g_pBall = ball;
  return ball;
}

// Frees what SeatBareMatch made and clears the globals; whoever holds the ball
// lets go of it first.
inline void UnseatBareMatch(cTeam (&teams)[2], cBall*& ball) {
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
      cPlayer* p = teams[side].m_pPlayers[i];
      if (p != nullptr && p->m_pBall != nullptr) p->ReleaseBall();
    }
  }
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
      delete teams[side].m_pPlayers[i];
      teams[side].m_pPlayers[i] = nullptr;
    }
    g_pTeams[side] = nullptr;
  }
  g_pBall = nullptr;
  delete ball;
  ball = nullptr;
  delete g_pGame;
  g_pGame = nullptr;
}

// ---- the match physics ------------------------------------------------------------------

class MatchPhysicsTest : public ::testing::Test {
protected:
  void SetUp() override {
    PhysicsStartup();
    for (int side = 0; side < 2; ++side) m_Nets[side] = new cNet(side);
    SeatNets(m_Teams, m_Nets);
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
    UnseatNets(m_Teams);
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

}  // namespace matchworld
