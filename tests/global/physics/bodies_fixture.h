// What the match ball, player, keeper and item body tests share: the match
// world loaded (ground, walls, corners, both goals, no nets), the match ball
// and its body, players and keepers with bodies and hand-placed bone
// spheres, contact records, and the payloads of the events they raise.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "tests/global/physics/stadium_shapes.h"
#include "tests/support/bone_spheres.h"
#include "tests/support/fielderclips.h"
#include "tests/support/matchworld.h"
#include "tests/support/sanim_test_files.h"

namespace bodiestest {

using namespace matchworld;
using namespace physicstest;

// The goal plane: goal line + ball radius - 0.08.
constexpr f32 kGoalPlane = kGoalLine + 0.18f - 0.08f;
// The players' capsule: centre of mass 0.3 + 0.6 = 0.9 above the feet.
constexpr f32 kPlayerRadius = 0.3f;
constexpr f32 kPlayerHeight = 1.2f;
constexpr f32 kCentreOfMass = 0.9f;

// A contact record of one geometry pair: first geometry g1, the normal and
// the position given.
inline dContact Touch(const PhysicsObject* first, const tzVector3& normal, const tzVector3& at) {
  dContact c = {};
  c.geom.g1 = first->m_Geom;
  for (int i = 0; i < 3; ++i) {
    c.geom.normal[i] = normal.e[i];
    c.geom.pos[i] = at.e[i];
  }
  return c;
}

inline f32 Length(const tzVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A keeper whose joints the case places: current ones in its own frame,
// previous ones in the world, written straight into the matrices of its pose
// (a skeleton of the head and the two hands).
class TestGoalie : public Goalie {
public:
  // One joint's translation in a matrix of the pose.
  class JointSlot {
  public:
    JointSlot& operator=(const tzVector3& v) {
      m_pMatrix->SetTranslation(v);
      return *this;
    }
    tzMatrix4* m_pMatrix = nullptr;
  };

  TestGoalie()
      : m_SkeletonFile(sanimtest::SkeletonBytes(
            sanimtest::MakeSkeleton({{"bip01 head", ""}, {"bip01 r hand", "bip01 head"}, {"bip01 l hand", "bip01 head"}}))) {
    m_pSkeleton.reset(cSHierarchy::Initialize(m_SkeletonFile.TopChunk(0)));
    m_pPoseAccumulator = new cPoseAccumulator(m_pSkeleton.get(), true, false);
    Vector<tzMatrix4>& prev = const_cast<Vector<tzMatrix4>&>(m_pPoseAccumulator->GetPrevNodeMatrices());
    m_nHeadJointIndex = 0;
    m_nRightHandJointIndex = 1;
    m_nLeftHandJointIndex = 2;
    for (int i = 0; i < 3; ++i) {
      joints[i].m_pMatrix = &m_pPoseAccumulator->GetNodeMatrix(i);
      prevJoints[i].m_pMatrix = &prev[i];
      joints[i].m_pMatrix->SetIdentity();
      prevJoints[i].m_pMatrix->SetIdentity();
      joints[i] = V(0.0f, 0.0f, -50.0f);
      prevJoints[i] = V(0.0f, 0.0f, -50.0f);
    }
  }
  ~TestGoalie() override {
    delete m_pPoseAccumulator;
    m_pPoseAccumulator = nullptr;
  }
  bool PreCollideWithBallCallback(const dContact& contact) override {
    ++asked;
    lastNormal = V(contact.geom.normal[0], contact.geom.normal[1], contact.geom.normal[2]);
    return rebound;
  }

  sanimtest::LoadedFile m_SkeletonFile;
  std::unique_ptr<cSHierarchy> m_pSkeleton;
  JointSlot joints[3];
  JointSlot prevJoints[3];
  bool rebound = true;
  int asked = 0;
  tzVector3 lastNormal = {};
};

class BodiesTest : public MatchPhysicsTest {
protected:
  void SetUp() override {
    MatchPhysicsTest::SetUp();
    ThePhysicsLoader.StartLoad(nullptr);
    m_Events->AddEventHandler(&BodiesTest::Payloads, this, EVENT_ALL_GROUPS);
  }
  void TearDown() override {
    FakeBallWorld::Destroy();
    for (cCharacter*& c : g_pCharacters) c = nullptr;
    m_Ball.m_pPhysicsBall = nullptr;
    m_BallBody.reset();
    m_Bodies.clear();
    MatchPhysicsTest::TearDown();
  }

  // The match ball's body at p moving at v; its match ball was at p too.
  PhysicsAIBall* MakeBall(const tzVector3& p, const tzVector3& v) {
    m_BallBody = std::make_unique<PhysicsAIBall>(kBallRadius);
    m_BallBody->m_pAIBall = &m_Ball;
    m_Ball.m_pPhysicsBall = m_BallBody.get();
    Place(p, v);
    m_Ball.m_v3PrevPosition = m_Ball.m_v3Position = p;
    return m_BallBody.get();
  }
  void Place(const tzVector3& p, const tzVector3& v) {
    m_BallBody->SetPosition(p, WORLD_COORDINATES);
    m_BallBody->SetLinearVelocity(v);
  }
  tzVector3 BallVelocity() const {
    tzVector3 v;
    m_BallBody->GetLinearVelocity(v);
    return v;
  }
  tzVector3 BallPosition() const {
    tzVector3 p;
    m_BallBody->GetPosition(p);
    return p;
  }

  // A body for the character with its feet at the position.  The character
  // owns it, as in a match; a body it had before stays in the world till the
  // case ends.
  template <class Body>
  Body* MakeBody(cCharacter* owner, const tzVector3& feet) {
    ReleaseBody(owner);
    Body* raw = new Body(kPlayerRadius, kPlayerHeight);
    raw->m_pAICharacter = owner;
    owner->m_pPhysicsCharacter = raw;
    owner->m_v3Position = feet;
    raw->SetCharacterPosition(feet);
    return raw;
  }
  // The fixture takes the character's body, freed with the match world: for
  // characters that outlive the case's tear-down.
  void ReleaseBody(cCharacter* owner) {
    if (owner->m_pPhysicsCharacter != nullptr) m_Bodies.emplace_back(owner->m_pPhysicsCharacter);
    owner->m_pPhysicsCharacter = nullptr;
  }

  static PhysicsBoneVolume* AddBone(PhysicsCharacter* body, const tzVector3& offset, f32 radius, PhysicsBoneID id,
                                    const tzVector3* prev = nullptr) {
    return bonespheres::AddBone(body, offset, radius, id, prev);
  }

  // The payloads of the bodies' events, in the order dispatched.
  struct Payload {
    u32 number = 0;
    cPlayer* player = nullptr;
    cPlayer* other = nullptr;
    cBall* ball = nullptr;
    s32 bone = -1;
    bool shot = false;
    bool perfect = false;
    f32 length = 0.0f;
    PowerupBase* powerup = nullptr;
    tzVector3 position = {};
    tzVector3 normal = {};
  };
  std::vector<Payload> TakePayloads() {
    m_Payloads.clear();
    TakeEvents();
    return m_Payloads;
  }
  static int Count(const std::vector<Payload>& all, u32 number) {
    int n = 0;
    for (const Payload& p : all) n += p.number == number ? 1 : 0;
    return n;
  }
  static void Payloads(Event* event, void* param) {
    Payload p;
    p.number = event->m_uEventID;
    switch (p.number) {
      case GE_PLAYER_BALL_COLLISION: {
        const CollisionPlayerBallData* d = event->GetData<CollisionPlayerBallData>();
        p.player = d->pPlayer;
        p.ball = d->pBall;
        p.bone = d->mBoneIndex;
        break;
      }
      case GE_BALL_WALL_COLLISION: {
        const CollisionBallWallData* d = event->GetData<CollisionBallWallData>();
        p.ball = d->pBall;
        p.shot = d->bIsShot;
        p.perfect = d->bIsPerfect;
        p.length = d->fCollisionVecLen;
        p.position = d->position;
        p.normal = d->normal;
        break;
      }
      case GE_BALL_GROUND_COLLISION: {
        const CollisionBallGroundData* d = event->GetData<CollisionBallGroundData>();
        p.ball = d->pBall;
        p.shot = d->bIsShot;
        p.length = d->fVecZComponent;
        break;
      }
      case GE_PLAYER_PLAYER_COLLISION: {
        const CollisionPlayerPlayerData* d = event->GetData<CollisionPlayerPlayerData>();
        p.player = d->pPlayer1;
        p.other = d->pPlayer2;
        break;
      }
      case GE_PLAYER_WALL_COLLISION: {
        const CollisionPlayerWallData* d = event->GetData<CollisionPlayerWallData>();
        p.player = d->pPlayer;
        p.normal = d->normal;
        break;
      }
      case GE_POWERUP_WALL_COLLISION: p.powerup = event->GetData<CollisionPowerupWallData>()->pPowerup; break;
      case GE_POWERUP_GROUND_COLLISION: {
        const CollisionPowerupGroundData* d = event->GetData<CollisionPowerupGroundData>();
        p.powerup = d->pPowerup;
        p.length = d->fVecZComponent;
        break;
      }
      default: break;
    }
    static_cast<BodiesTest*>(param)->m_Payloads.push_back(p);
  }

  // The field players' clips and poses (fall clips, feet and head in the
  // air), kept until the case's players go.
  fielderclips::FielderClips m_Clips;
  std::unique_ptr<PhysicsAIBall> m_BallBody;
  std::vector<std::unique_ptr<PhysicsCharacter>> m_Bodies;
  std::vector<Payload> m_Payloads;
};

}  // namespace bodiestest
