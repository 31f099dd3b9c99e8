// The match object's fixture, shared by the match object's and the AI event
// handler's cases: the players' match with the physics world, the match ball's
// body, both nets, the task manager in match play and the handler; and the
// places the presentation's directions give.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/global/src/clock/clock.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/physics/physicsworld.h"
#include "global/src/ai/game.h"
#include "global/src/ai/net.h"
#include "global/src/ai/powerup.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/fixedupdate.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicsworld.h"
#include "tests/global/ai/player_fixture.h"
#include "tests/support/matchworld.h"

namespace matchcoretest {

using playertest::kTick;
using playertest::PlayerMatch;
using playertest::V;

class MatchTest : public PlayerMatch {
protected:
  void SetUp() override {
    PlayerMatch::SetUp();
    tzTaskManager::Startup(GAMESTATE_MATCH_PLAY);
    ClockManager::Initialize();
    tzDefaultSeed = 4242u;
    m_World = std::make_unique<PhysicsWorld>();
    m_Space = std::make_unique<SimpleCollisionSpace>(m_World.get());
    m_SavedWorld = g_PhysicsWorld;
    m_SavedSpace = g_CollisionSpace;
    g_PhysicsWorld = m_World.get();
    g_CollisionSpace = m_Space.get();
    m_Ball->m_pPhysicsBall = new PhysicsAIBall(BALL_RADIUS);
    m_Ball->m_pPhysicsBall->m_pAIBall = m_Ball;
    // The ball's predicted flight (the receptions plan over it).
    FakeBallWorld::Init(m_Ball);
    m_Nets[0] = std::make_unique<cNet>(0);
    m_Nets[1] = std::make_unique<cNet>(1);
    matchworld::SeatNets(m_Teams, {m_Nets[0].get(), m_Nets[1].get()});
    m_Events->AddEventHandler(AIEventHandler, nullptr, GE_HANDLER_MATCH_LOGIC);
    m_Events->AddEventHandler(&MatchTest::RecordStats, this, EVENT_ALL_GROUPS);
    FixedUpdateTask::mTimeScale = 1.0f;
    g_pGame->m_eGameState = GS_NONE;
    g_pGame->RandomizePlayerUpdateOrder();
  }
  void TearDown() override {
    g_pGame->ResetPowerups(true);
    for (PowerupBase*& item : m_Items) delete item;
    m_Items.clear();
    cCameraManager::Remove(eCameraType_MatrixEffect);
    matchworld::UnseatNets(m_Teams);
    PlayerMatch::TearDown();
    FakeBallWorld::Destroy();
    g_PhysicsWorld = m_SavedWorld;
    g_CollisionSpace = m_SavedSpace;
    m_Space.reset();
    m_World.reset();
    tzFree(tzTaskManager::m_pInstance);
    tzTaskManager::m_pInstance = nullptr;
  }

  static void RecordStats(Event* event, void* param) {
    if (event->m_uEventID == GE_GOAL_SCORED) {
      if (const GoalScoredData* d = event->GetData<GoalScoredData>()) static_cast<MatchTest*>(param)->m_Goals.push_back(*d);
    }
    if (event->m_uEventID != GE_POWERUP_HIT_STATS) return;
    if (const CollisionPowerupStatsData* d = event->GetData<CollisionPowerupStatsData>())
      static_cast<MatchTest*>(param)->m_Stats.push_back(*d);
  }
  // The events of this frame's dispatch and of the next (what the handler
  // raised while dispatching).
  std::vector<u32> Dispatch() {
    std::vector<u32> numbers;
    for (int frame = 0; frame < 2; ++frame) {
      for (const Raised& r : TakeEvents()) numbers.push_back(r.number);
    }
    return numbers;
  }
  static bool Has(const std::vector<u32>& numbers, u32 n) {
    for (u32 x : numbers)
      if (x == n) return true;
    return false;
  }
  // A bare thrown item of the kind by the thrower (none: the boss).
  PowerupBase* Item(ePowerUpType kind, cFielder* thrower, s32 pad) {
    PowerupBase* item = new PowerupBase();
    item->m_eType = kind;
    item->m_pThrower = thrower;
    item->m_nThrowerPadID = pad;
    m_Items.push_back(item);
    return item;
  }
  void Bomb(const tzVector3& at, f32 radius, cFielder* thrower, s32 pad, bool freeze) {
    CollisionBlastikData* d = GameEvents::Raise<CollisionBlastikData>(GE_BLASTIK_EXPLOSION);
    ASSERT_NE(d, nullptr);
    d->v3ExplosionLocation = at;
    d->fExplosionRadius = radius;
    d->pThrower = thrower;
    d->nThrowerPadID = pad;
    d->bIsFreezeBomb = freeze;
  }
  bool ClockRunning() const { return g_pGame->m_pGameClock->m_clockState == CLOCK_ON; }
  // Match play for that long: the clock task, then the fixed steps.
  void Play(f32 seconds) {
    for (f32 t = 0.0f; t < seconds - 1e-4f; t += kTick) {
      ClockManager::Update(kTick);
      g_pGame->PreUpdate(kTick);
      g_pGame->Update(kTick);
    }
  }
  // The ball in the net of that side (0 the home net at negative x).
  void BallInNet(int net) {
    m_Ball->m_v3Position = V(net == 0 ? -21.5f : 21.5f, 0.0f, 0.5f);
    m_Ball->m_pPhysicsBall->mbIsInsideNet = true;
  }

  std::unique_ptr<PhysicsWorld> m_World;
  std::unique_ptr<SimpleCollisionSpace> m_Space;
  PhysicsWorld* m_SavedWorld = nullptr;
  SimpleCollisionSpace* m_SavedSpace = nullptr;
  std::unique_ptr<cNet> m_Nets[2];
  std::vector<PowerupBase*> m_Items;
  std::vector<CollisionPowerupStatsData> m_Stats;
  std::vector<GoalScoredData> m_Goals;
};

// The places the presentation gives, four a side.
struct Directions {
  tzVector3 home[g_nNumFieldersPerTeam];
  tzVector3 away[g_nNumFieldersPerTeam];
};

inline Directions SomePlaces() {
  Directions d;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    d.home[i] = V(-3.0f - static_cast<f32>(i), 1.5f * static_cast<f32>(i), 0.0f);
    d.away[i] = V(3.0f + static_cast<f32>(i), -1.5f * static_cast<f32>(i), 0.0f);
  }
  return d;
}

inline void RaiseDirections(const Directions& places) {
  CharacterDirectionData* d = GameEvents::Raise<CharacterDirectionData>(GE_CHARACTER_DIRECTION);
  ASSERT_NE(d, nullptr);
  d->home = places.home;
  d->away = places.away;
}

}  // namespace matchcoretest
