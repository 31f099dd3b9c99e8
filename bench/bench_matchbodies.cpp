// The match's physics step with everything on the pitch: the stadium's
// ground, walls, corners and goals with both nets animated and awake, the
// match ball, eight field players of 5 bone volumes, two keepers of 22 and
// four shells, all moving.  One iteration is one fixed step: PhysicsUpdate
// and both nets' updates.  Reports steps per second, bodies and contact
// joints per step (averaged over a second of play after the timed run).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_netmodel.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/physics/physicsstartup.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/net.h"
#include "global/src/physics/netmesh.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/physics/physicsitems.h"
#include "global/src/physics/physicsnet.h"
#include "global/src/physics/physicsworld.h"
#include "tests/support/bone_spheres.h"

namespace {

using namespace benchnet;

// 50 steps make one second of play, so CountedStep's 50 calls below cover exactly that.
constexpr f32 kTick = 0.02f;
constexpr int kFielders = 8;
constexpr int kFielderBones = 5;
constexpr int kKeeperBones = 22;
constexpr int kShells = 4;
// Every so many steps the play is set up again, so that it keeps moving.
constexpr int kStepsPerPlay = 100;

tzVector3 V(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }

void AddBone(PhysicsCharacter* body, const tzVector3& offset, f32 radius) {
  bonespheres::AddBone(body, offset, radius, PHYSBONE_UNKNOWN);
}

// Holds the pitch's objects and points the game's globals (g_pTeams, g_pBall, g_pCharacters) at
// its own members, so only one may be alive at a time. The constructor links characters and bodies
// both ways with raw pointers, and the destructor must undo those links.
struct Match {
  Match() {
    PhysicsStartup();
    for (int side = 0; side < 2; ++side) {
      nets[side] = std::make_unique<cNet>(side);
      teams[side].m_nSide = side;
      teams[side].m_pNet = nets[side].get();
      g_pTeams[side] = &teams[side];
    }
    cField::Init(nets[0].get(), nets[1].get());
    cNet::SetNetDimensions(2 * kHalfWidth, kHeight, 0.1f, 0.0f);
    PhysicsNet::sfPhysicsNetWidth = 2 * kHalfWidth;
    PhysicsNet::sfPhysicsNetHeight = kHeight;
    PhysicsNet::sfPhysicsNetDepth = kDepth;
    events = EventManager::Create(EVENT_POOL_COUNT, EVENT_RECORD_SIZE);
    NetMesh::s_bAnimatedNetMeshEnabled = true;
    // From here on the two goals' PhysicsNet pointers must be set, as the lines below fill their
    // meshes through them.
    ThePhysicsLoader.StartLoad(nullptr);   // no stadium loaded: the nets get their model below
    tzMatrix4 positive, negative;
    positive.SetIdentity();
    negative.SetIdentity();
    // Negating x alone mirrors the one model to the other end: a point at x = 20 lands at x = -20,
    // with y and z unchanged.
    negative.e2[0][0] = -1.0f;
    PhysicsNet::spPhysNetPositiveX->mpNetMesh->InitializeFromModel(&model.model, positive, "positive net");
    PhysicsNet::spPhysNetNegativeX->mpNetMesh->InitializeFromModel(&model.model, negative, "negative net");
    // A static flag shared by both nets. It outlives this object, so the destructor puts it back.
    NetMesh::s_bAlwaysActive = true;

    g_pBall = &ball;
    body = std::make_unique<PhysicsAIBall>(MATCH_BALL_RADIUS);
    body->m_pAIBall = &ball;
    ball.m_pPhysicsBall = body.get();

    for (int i = 0; i < kFielders; ++i) {
      // Fielders 0 to 3 go to team 0 and 4 to 7 to team 1.
      fielders[i].m_pTeam = &teams[i / 4];
      g_pCharacters[i] = &fielders[i];
      // The order of pushing matters: SetUpPlay expects the fielders' bodies at indices 0 to 7 and
      // the keepers' after them.
      players.push_back(std::make_unique<PhysicsCharacter>(0.3f, 1.2f));
      PhysicsCharacter* p = players.back().get();
      p->m_pAICharacter = &fielders[i];
      fielders[i].m_pPhysicsCharacter = p;
      // The volumes climb in a zigzag, from (0, 0, -0.6) for b = 0 to (0, 0.4, 0.8) for b = 4.
      for (int b = 0; b < kFielderBones; ++b) AddBone(p, V(0.2f * (b % 2), 0.1f * b, -0.6f + 0.35f * b), 0.15f);
    }
    for (int k = 0; k < 2; ++k) {
      keepers[k].m_pTeam = &teams[k];
      // The keepers take slots 8 and 9, straight after the fielders, so the 8 must follow
      // kFielders if that changes.
      g_pCharacters[8 + k] = &keepers[k];
      players.push_back(std::make_unique<PhysicsGoalie>(0.3f, 1.2f));
      PhysicsCharacter* p = players.back().get();
      p->m_pAICharacter = &keepers[k];
      keepers[k].m_pPhysicsCharacter = p;
      for (int b = 0; b < kKeeperBones; ++b)
        AddBone(p, V(0.05f * (b % 3), -0.5f + 0.05f * b, -0.7f + 0.08f * b), 0.1f);
    }
    for (int s = 0; s < kShells; ++s) {
      powerups[s].m_eType = static_cast<ePowerUpType>(s);
      powerups[s].mtActiveTimer.SetSeconds(60.0f);
      shells.push_back(std::make_unique<PhysicsShell>(0.2f));
      shells.back()->m_pPowerupObject = &powerups[s];
    }
    // Comes last, as it moves the ball, the players and the shells made above.
    SetUpPlay();
  }
  // The physics objects go before DestroyPhysics takes down the world they are in. Members are
  // destroyed only after this body has run, so the characters and the ball must have lost their
  // body pointers by then.
  ~Match() {
    shells.clear();
    // The bodies are the bench's, not the characters'.
    for (cFielder& f : fielders) f.m_pPhysicsCharacter = nullptr;
    for (Goalie& k : keepers) k.m_pPhysicsCharacter = nullptr;
    players.clear();
    ball.m_pPhysicsBall = nullptr;
    body.reset();
    PhysicsLoader::DestroyPhysics();
    NetMesh::s_bAlwaysActive = false;
    for (cCharacter*& c : g_pCharacters) c = nullptr;
    g_pBall = nullptr;
    cField::mpNet[0] = cField::mpNet[1] = nullptr;
    g_pTeams[0] = g_pTeams[1] = nullptr;
    delete events;
    g_pEventManager = nullptr;
  }

  // A shot at the positive goal through the keeper, the players running
  // about and the shells thrown across the pitch.
  void SetUpPlay() {
    body->SetPosition(V(10.0f, 0.5f, 0.5f), WORLD_COORDINATES);
    // At 25 m/s the ball moves 0.5 m a step. Unslowed, it would cover the 9.5 m to the keeper at x
    // = 19.5 in 19 steps.
    body->SetLinearVelocity(V(25.0f, -0.5f, 4.0f));
    // Step takes the previous position from m_v3Position, so without this the nets would be given
    // a path from the ball's old place right across the pitch.
    ball.m_v3Position = ball.m_v3PrevPosition = V(10.0f, 0.5f, 0.5f);
    for (int i = 0; i < kFielders; ++i) {
      // x runs from -12 to 12.5 and y alternates in sign while growing: -1, 1.5, -2, up to 4.5 for
      // the last.
      const f32 x = -12.0f + 3.5f * static_cast<f32>(i), y = (i % 2 == 0 ? -1.0f : 1.0f) * (1.0f + 0.5f * i);
      players[i]->SetCharacterPosition(V(x, y, 0.0f));
      players[i]->SetCharacterVelocityXY(V(i % 2 == 0 ? 4.0f : -4.0f, i % 3 == 0 ? 3.0f : -3.0f, 0.0f));
    }
    for (int k = 0; k < 2; ++k) {
      const f32 x = k == 0 ? 19.5f : -19.5f;
      players[kFielders + k]->SetCharacterPosition(V(x, 0.0f, 0.0f));
      keepers[k].m_v3Position = V(x, 0.0f, 0.0f);
    }
    for (int s = 0; s < kShells; ++s) {
      shells[s]->SetPosition(V(-5.0f + 3.0f * s, 6.0f - 4.0f * s, 0.2f), WORLD_COORDINATES);
      shells[s]->SetLinearVelocity(V(s % 2 == 0 ? 12.0f : -12.0f, 8.0f, 0.0f));
    }
  }

  void Step() {
    // The constructor has set up the first play, so the first reset comes at step 100, after 2 s
    // of play. Its cost falls inside the timed loop, once in 100 steps.
    if (++steps % kStepsPerPlay == 0) SetUpPlay();
    PhysicsUpdate(g_PhysicsWorld, kTick);
    // The old position must be saved before GetPosition overwrites it, since the nets take both
    // ends of the ball's movement.
    ball.m_v3PrevPosition = ball.m_v3Position;
    body->GetPosition(ball.m_v3Position);
    for (PhysicsNet* goal : {PhysicsNet::spPhysNetPositiveX, PhysicsNet::spPhysNetNegativeX})
      goal->mpNetMesh->Update(kTick, ball.m_v3Position, ball.m_v3PrevPosition, false, body.get());
    // Dispatching in every step keeps raised events from piling up in the manager's pool.
    events->DispatchEvents();
  }

  // The contact joints the collision of one step makes (then the step).
  int CountedStep() {
    // No play is set up again here, whatever the count reaches: the counted steps carry on from
    // where the timed run left the bodies.
    ++steps;
    g_PhysicsWorld->Collide();
    int contacts = 0;
    for (dBodyID b = dWorldGetFirstBody(g_PhysicsWorld->m_World); b != nullptr; b = dBodyGetNextBody(b)) {
      for (int j = 0; j < dBodyGetNumJoints(b); ++j) {
        dJointID joint = dBodyGetJoint(b, j);
        // A joint between two bodies is on the lists of both, so it is counted only from its body
        // 0: a shell touching a player adds 1, not 2.
        if (dJointGetType(joint) == dJointTypeContact && dJointGetBody(joint, 0) == b) ++contacts;
      }
    }
    // The rest of the step runs only after the count, while the joints Collide made are still
    // there to be counted.
    g_PhysicsWorld->PreUpdate();
    g_PhysicsWorld->Update(kTick, true);
    g_PhysicsWorld->PostUpdate();
    events->DispatchEvents();
    return contacts;
  }

  NetModel model{0.5f};
  std::unique_ptr<cNet> nets[2];
  cTeam teams[2];
  EventManager* events = nullptr;
  cBall ball{BALL_BARE};
  std::unique_ptr<PhysicsAIBall> body;
  cFielder fielders[kFielders];
  Goalie keepers[2];
  PowerupBase powerups[kShells];
  std::vector<std::unique_ptr<PhysicsCharacter>> players;
  std::vector<std::unique_ptr<PhysicsShell>> shells;
  int steps = 0;
};

void BM_MatchPhysicsStep(benchmark::State& state) {
  // The library may call this function several times while it settles the number of iterations.
  // Each call builds a new match outside the timed loop, which is why the destructor has to reset
  // the globals.
  Match match;
  for (auto _ : state) {
    match.Step();
    benchmark::DoNotOptimize(match.ball.m_v3Position);
  }
  int bodies = 0;
  for (dBodyID b = dWorldGetFirstBody(g_PhysicsWorld->m_World); b != nullptr; b = dBodyGetNextBody(b)) ++bodies;
  long contacts = 0;
  constexpr int kCounted = 50;
  for (int i = 0; i < kCounted; ++i) contacts += match.CountedStep();
  state.counters["bodies"] = bodies;
  state.counters["contacts_per_step"] = static_cast<double>(contacts) / kCounted;
  // The particles of one net, not the sum of both.
  state.counters["net_particles"] = PhysicsNet::spPhysNetPositiveX->mpNetMesh->m_NumParticles;
  // One item is one step, so the reported items per second are steps per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchPhysicsStep);

}  // namespace

BENCHMARK_MAIN();
