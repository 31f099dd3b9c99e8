// The "Physics" tweaker folder's views and actions on a loaded match world
// (development program).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#if !TZ_RELEASE
#include "engine/global/src/debug/shaperender.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/field.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/physics/physicsdebug.h"
#include "tests/support/debugdrawrecord.h"
#include "tests/support/matchworld.h"

namespace {

using namespace matchworld;

// Pad 0, whose camera triggers, shoot press and right stick the case sets.
class PhysicsDebugPad : public cGlobalPad {
public:
  bool IsConnected() override { return true; }
  bool IsPressed(int button, bool) override { return button == PAD_SHOOT && shoot; }
  float GetPressure(int button, bool) override {
    if (button == PAD_CAMERA_DOWN) return down;
    if (button == PAD_CAMERA_UP) return up;
    return 0.0f;
  }
  bool PlatJustPressed(int button, bool) override { return button == PAD_SHOOT && shoot; }
  bool PlatJustReleased(int, bool) override { return false; }
  float AnalogLeftY() override { return leftY; }

  float down = 0.0f, up = 0.0f, leftY = 0.0f;
  bool shoot = false;
};

class PhysicsDebugTest : public MatchPhysicsTest {
protected:
  void SetUp() override {
    MatchPhysicsTest::SetUp();
    ASSERT_TRUE(ThePhysicsLoader.StartLoad(nullptr));
    savedPad = cPadManager::m_aPads[0];
    cPadManager::m_aPads[0] = &pad;
    cPadManager::m_Transitions = true;
    m_Draw.Clear();
    sv3BallDebugPosition = tzVector3{{{15.0f, 0.0f, 0.0f}}};
    sv3BallDebugTarget = tzVector3{{{19.0f, 0.0f, 0.0f}}};
    sbBallDebugPositionPlaced = false;
    snBallInNetFrames = PHYSICS_DEBUG_NEVER_IN_NET;
  }
  void TearDown() override {
    for (PhysicsBox*& box : g_DebugObjects.m_DebugPhysicsObjects) {
      delete box;
      box = nullptr;
    }
    g_DebugObjects.m_NumObj = 0;
    g_DebugObjects.m_CurrentObj = 0;
    m_Ball.m_pPhysicsBall = nullptr;
    delete m_pBody;
    cPadManager::m_aPads[0] = savedPad;
    m_Draw.Clear();
    MatchPhysicsTest::TearDown();
  }
  // The match ball's body in the match world, at rest at p.
  PhysicsAIBall* MakeBallBody(const tzVector3& p) {
    m_pBody = new PhysicsAIBall(matchworld::kBallRadius);
    m_pBody->m_pAIBall = &m_Ball;
    m_pBody->SetPosition(p, WORLD_COORDINATES);
    m_Ball.m_pPhysicsBall = m_pBody;
    return m_pBody;
  }
  int Texts(const char* text) const {
    int n = 0;
    for (int i = 0; i < m_Draw.NumTexts(); ++i) n += std::string(m_Draw.Prints()[i].text.c_str()) == text;
    return n;
  }

  PhysicsDebugPad pad;
  cGlobalPad* savedPad = nullptr;
  PhysicsAIBall* m_pBody = nullptr;
  DebugDrawRecording m_Draw;
};

TEST_F(PhysicsDebugTest, TheTwentyFirstBoxReplacesTheFirst) {
  const int before = dSpaceGetNumGeoms(g_CollisionSpace->m_Space);
  for (int i = 0; i < PHYSICS_DEBUG_NUM_OBJECTS; ++i) g_DebugObjects.CreateObject();
  EXPECT_EQ(g_DebugObjects.m_NumObj, 20);
  EXPECT_EQ(g_DebugObjects.m_CurrentObj, 0);
  EXPECT_EQ(dSpaceGetNumGeoms(g_CollisionSpace->m_Space), before + 20);
  PhysicsBox* first = g_DebugObjects.m_DebugPhysicsObjects[0];
  PhysicsBox* second = g_DebugObjects.m_DebugPhysicsObjects[1];
  // Each box lies within its random ranges: above 4, within 1 of the centre.
  const tzVector3& at = first->GetPosition();
  EXPECT_GE(at.z, 4.0f);
  EXPECT_LE(at.z, 5.0f);
  EXPECT_LE(std::fabs(at.x), 1.0f);
  g_DebugObjects.CreateObject();
  EXPECT_EQ(g_DebugObjects.m_NumObj, 21);
  EXPECT_EQ(g_DebugObjects.m_CurrentObj, 1);
  // The first was deleted (the space holds 20 boxes still), the second kept.
  EXPECT_EQ(dSpaceGetNumGeoms(g_CollisionSpace->m_Space), before + 20);
  EXPECT_EQ(g_DebugObjects.m_DebugPhysicsObjects[1], second);
  EXPECT_NE(g_DebugObjects.m_DebugPhysicsObjects[0], nullptr);
}

TEST_F(PhysicsDebugTest, StaticShapesCollideWith32OrNothing) {
  const std::vector<PhysicsObject*> shapes = StaticPrimitives();
  ASSERT_FALSE(shapes.empty());
  DisableStaticPhysicsObjects();
  for (PhysicsObject* s : shapes) EXPECT_EQ(dGeomGetCollideBits(s->m_Geom), 0u);
  EnableStaticPhysicsObjects();
  for (PhysicsObject* s : shapes) EXPECT_EQ(dGeomGetCollideBits(s->m_Geom), 32u);
}

TEST_F(PhysicsDebugTest, SidelinesAreFourYellowLinesAndTheCornersChordsThroughEverything) {
  DrawSidelines();
  constexpr int kChords = MATCH_PHYSICS_NUM_CORNERS * MATCH_PHYSICS_SEGMENTS_PER_CORNER;
  ASSERT_EQ(m_Draw.NumLines(), 4 + kChords);
  const f32 x = cField::GetGoalLineX(1u), y = cField::GetSidelineY(1u);
  ASSERT_GT(x, 0.0f);
  ASSERT_GT(y, 0.0f);
  const float ends[4][4] = {{-x, y, x, y}, {-x, -y, x, -y}, {x, -y, x, y}, {-x, -y, -x, y}};
  for (int i = 0; i < 4; ++i) {
    const ShapeRenderLine& l = m_Draw.Lines()[i];
    EXPECT_FALSE(l.depthTest);
    EXPECT_EQ(l.colour.c[0], 255);
    EXPECT_EQ(l.colour.c[1], 255);
    EXPECT_EQ(l.colour.c[2], 0);
    EXPECT_EQ(l.from.x, ends[i][0]);
    EXPECT_EQ(l.from.y, ends[i][1]);
    EXPECT_EQ(l.to.x, ends[i][2]);
    EXPECT_EQ(l.to.y, ends[i][3]);
    EXPECT_EQ(l.from.z, 0.0f);
    EXPECT_EQ(l.to.z, 0.0f);
  }
  // Each corner's chords run on from one another along its quarter circle,
  // from the end of one side line to the start of the next, in the corner's
  // own quadrant.
  for (int corner = 0; corner < MATCH_PHYSICS_NUM_CORNERS; ++corner) {
    const sCornerSegment& arc = cField::mCorners[corner];
    for (int i = 0; i < MATCH_PHYSICS_SEGMENTS_PER_CORNER; ++i) {
      SCOPED_TRACE(testing::Message() << "corner " << corner << " chord " << i);
      const ShapeRenderLine& l = m_Draw.Lines()[4 + corner * MATCH_PHYSICS_SEGMENTS_PER_CORNER + i];
      EXPECT_FALSE(l.depthTest);
      EXPECT_EQ(l.colour.c[0], 255);
      EXPECT_EQ(l.colour.c[1], 255);
      EXPECT_EQ(l.colour.c[2], 0);
      EXPECT_EQ(l.from.z, 0.0f);
      EXPECT_EQ(l.to.z, 0.0f);
      for (const tzVector3& p : {l.from, l.to}) {
        EXPECT_NEAR(std::hypot(p.x - arc.vCenter.x, p.y - arc.vCenter.y), arc.fRadius, 1e-4f);
        EXPECT_GE((p.x - arc.vCenter.x) * arc.vCenter.x, -1e-4f);
        EXPECT_GE((p.y - arc.vCenter.y) * arc.vCenter.y, -1e-4f);
      }
      if (i > 0) {
        const ShapeRenderLine& before = m_Draw.Lines()[4 + corner * MATCH_PHYSICS_SEGMENTS_PER_CORNER + i - 1];
        EXPECT_EQ(l.from.x, before.to.x);
        EXPECT_EQ(l.from.y, before.to.y);
      }
    }
    // The arc meets a goal line at one end and a side line at the other.
    const ShapeRenderLine& first = m_Draw.Lines()[4 + corner * MATCH_PHYSICS_SEGMENTS_PER_CORNER];
    const ShapeRenderLine& last = m_Draw.Lines()[4 + (corner + 1) * MATCH_PHYSICS_SEGMENTS_PER_CORNER - 1];
    const bool startsOnGoalLine = std::fabs(std::fabs(first.from.x) - x) < 1e-4f;
    const bool startsOnSideLine = std::fabs(std::fabs(first.from.y) - y) < 1e-4f;
    EXPECT_TRUE(startsOnGoalLine || startsOnSideLine);
    EXPECT_LT(std::fabs(std::fabs(startsOnGoalLine ? last.to.y : last.to.x) - (startsOnGoalLine ? y : x)), 1e-4f);
  }
  // The corners go with the world.
  PhysicsLoader::DestroyPhysics();
  EXPECT_TRUE(g_CornerSegments.IsEmpty());
  ASSERT_TRUE(ThePhysicsLoader.StartLoad(nullptr));
  int count = 0;
  for (auto* e = g_CornerSegments.GetHead(); e != nullptr; e = e->next) ++count;
  EXPECT_EQ(count, kChords);
}

TEST_F(PhysicsDebugTest, BallInNetStaysThirtyFramesAndNeedsAMatchBall) {
  // No match ball: nothing is shown and nothing is counted.
  g_pBall = nullptr;
  snBallInNetFrames = 0;
  CheckForBallInNet();
  EXPECT_EQ(m_Draw.NumTexts(), 0);
  EXPECT_EQ(snBallInNetFrames, 0);
  g_pBall = &m_Ball;

  PhysicsAIBall* body = MakeBallBody(tzVector3{{{0.0f, 0.0f, 1.0f}}});
  snBallInNetFrames = PHYSICS_DEBUG_NEVER_IN_NET;
  CheckForBallInNet();
  EXPECT_EQ(Texts("BALL IN NET"), 0);
  body->mbIsInsideNet = true;
  CheckForBallInNet();
  body->mbIsInsideNet = false;
  int shown = Texts("BALL IN NET");
  for (int frame = 0; frame < 40; ++frame) {
    m_Draw.Clear();
    CheckForBallInNet();
    shown += Texts("BALL IN NET");
  }
  EXPECT_EQ(shown, PHYSICS_DEBUG_BALL_IN_NET_FRAMES);
  m_Draw.Clear();
  body->mbIsInsideNet = true;
  CheckForBallInNet();
  ASSERT_EQ(m_Draw.NumTexts(), 1);
  EXPECT_EQ(m_Draw.Prints()[0].x, 28.0f);
  EXPECT_EQ(m_Draw.Prints()[0].y, 32.0f);
}

TEST_F(PhysicsDebugTest, BallControlWithoutATriggerOnlyDrawsTheMarkers) {
  PhysicsAIBall* body = MakeBallBody(tzVector3{{{3.0f, 2.0f, 1.0f}}});
  pad.leftY = 1.0f;   // a stick that would move, without a trigger held
  BallDebugControl();
  EXPECT_EQ(m_Draw.NumTexts(), 0);
  ASSERT_EQ(m_Draw.NumLines(), 3);
  EXPECT_EQ(m_Draw.Lines()[0].to.x, 19.0f);
  EXPECT_EQ(sv3BallDebugTarget.z, 0.0f);
  EXPECT_EQ(sv3BallDebugPosition.x, 15.0f);
  // The ball position's height became the ball's radius; the ball stayed put.
  EXPECT_FLOAT_EQ(sv3BallDebugPosition.z, BALL_RADIUS);
  EXPECT_EQ(body->GetPosition().x, 3.0f);

  // The ball trigger moves the ball position up and puts the ball there.
  m_Draw.Clear();
  pad.down = 1.0f;
  BallDebugControl();
  EXPECT_EQ(Texts("moving BALL"), 1);
  EXPECT_FLOAT_EQ(sv3BallDebugPosition.z, BALL_RADIUS + 0.15f);
  EXPECT_FLOAT_EQ(body->GetPosition().x, 15.0f);
  // Half pressed it moves the target instead, never below the ground.
  m_Draw.Clear();
  pad.down = 0.6f;
  pad.up = 0.6f;
  pad.leftY = -1.0f;
  BallDebugControl();
  EXPECT_EQ(Texts("moving TARGET"), 1);
  EXPECT_EQ(sv3BallDebugTarget.z, 0.0f);
}

TEST_F(PhysicsDebugTest, AShotAtItsOwnPositionHasNoVelocity) {
  PhysicsAIBall* body = MakeBallBody(tzVector3{{{3.0f, 2.0f, 1.0f}}});
  struct Case {
    tzVector3 target;
    float vx;
  };
  const Case cases[] = {
      {tzVector3{{{19.0f, 0.0f, BALL_RADIUS}}}, 60.0f},   // along +x at the shot speed
      {tzVector3{{{15.0f, 0.0f, BALL_RADIUS}}}, 0.0f},    // the target on the ball position
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vx);
    sbBallDebugPositionPlaced = false;
    sv3BallDebugTarget = c.target;
    pad.shoot = true;
    BallDebugControl();
    tzVector3 v;
    body->GetLinearVelocity(v);
    EXPECT_NEAR(body->GetPosition().x, 15.0f, 1e-5f);
    EXPECT_NEAR(v.x, c.vx, 1e-3f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    EXPECT_NEAR(v.z, 0.0f, 1e-5f);
  }
}

// Pad 0's player and the far team's keeper, with the actions' random draws
// repeated a few times: each action puts the ball (or the player) where its
// row says, whatever the draw.
TEST_F(PhysicsDebugTest, TheActionsPlaceTheBallAndThePlayer) {
  cFielder player;
  Goalie keeper;
  AIPadManager::mAIPads[0].m_pGlobalPad = &pad;
  player.m_pController = &AIPadManager::mAIPads[0];
  m_Teams[0].m_pPlayers[0] = &player;
  m_Teams[1].m_pPlayers[g_nNumPlayersPerTeam - 1] = &keeper;
  player.m_v3Position = tzVector3{{{2.0f, -3.0f, 0.0f}}};
  keeper.m_v3Position = tzVector3{{{-18.0f, 1.0f, 0.0f}}};
  PhysicsAIBall* body = MakeBallBody(tzVector3{{{0.0f, 0.0f, 1.0f}}});
  auto* character = new PhysicsCharacter(0.3f, 1.2f);
  character->m_pAICharacter = &player;
  player.m_pPhysicsCharacter = character;
  character->SetCharacterPosition(player.m_v3Position);

  for (int draw = 0; draw < 8; ++draw) {
    SCOPED_TRACE(draw);
    // "Shoot Ball at Player": 3 from the player, 1 to 2 above, flying
    // level straight at it at 3 to 8.
    ShootBallAtPlayer();
    const tzVector3 from = m_Ball.m_v3Position;
    const tzVector3 v = m_Ball.m_v3Velocity;
    const f32 dx = from.x - player.m_v3Position.x, dy = from.y - player.m_v3Position.y;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 3.0f, 1e-4f);
    EXPECT_GE(from.z, 1.0f);
    EXPECT_LT(from.z, 2.0f);
    const f32 speed = std::sqrt(v.x * v.x + v.y * v.y);
    EXPECT_GE(speed, 3.0f);
    EXPECT_LT(speed, 8.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_NEAR(v.x * dy - v.y * dx, 0.0f, 1e-3f) << "along the line to the player";
    EXPECT_LT(v.x * dx + v.y * dy, 0.0f) << "towards the player";
    EXPECT_NEAR(body->GetPosition().x, from.x, 1e-5f);

    // "Drop Ball on Goalie": within 1 of the keeper, 2 to 3 above, at rest.
    DropBallOnGoalie();
    const tzVector3 at = m_Ball.m_v3Position;
    const f32 kx = at.x - keeper.m_v3Position.x, ky = at.y - keeper.m_v3Position.y;
    EXPECT_LT(std::sqrt(kx * kx + ky * ky), 1.0f + 1e-5f);
    EXPECT_GE(at.z, 2.0f);
    EXPECT_LT(at.z, 3.0f);
    EXPECT_EQ(m_Ball.m_v3Velocity.x, 0.0f);
    EXPECT_EQ(m_Ball.m_v3Velocity.y, 0.0f);
    EXPECT_EQ(m_Ball.m_v3Velocity.z, 0.0f);
  }

  // "Teleport Player": the body moves 2 along +x, nothing else.
  const tzVector3 before = character->GetPosition();
  TeleportPlayer();
  const tzVector3 after = character->GetPosition();
  EXPECT_FLOAT_EQ(after.x, before.x + 2.0f);
  EXPECT_FLOAT_EQ(after.y, before.y);
  EXPECT_FLOAT_EQ(after.z, before.z);

  // Without a player on pad 0 or a keeper in the far goal they do nothing.
  AIPadManager::mAIPads[0].m_pGlobalPad = nullptr;
  m_Teams[1].m_pPlayers[g_nNumPlayersPerTeam - 1] = nullptr;
  const tzVector3 still = m_Ball.m_v3Position;
  ShootBallAtPlayer();
  DropBallOnGoalie();
  TeleportPlayer();
  EXPECT_EQ(m_Ball.m_v3Position.x, still.x);
  EXPECT_EQ(m_Ball.m_v3Position.z, still.z);
  EXPECT_FLOAT_EQ(character->GetPosition().x, before.x + 2.0f);

  player.m_pPhysicsCharacter = nullptr;
  delete character;
  m_Teams[0].m_pPlayers[0] = nullptr;
  player.m_pController = nullptr;
}

// The table: 15 rows at the root, the shot speed's maximum filled in.
TEST(PhysicsDebugRows, FifteenRowsUnderPhysics) {
  int found = -1;
  for (int i = 0; i < numInitRecords; ++i) {
    const t_tweakInitRecord& r = gTweakerInitRecords[i];
    if (r.numTweaks == PHYSICS_DEBUG_ROWS && r.parent[0] == '\0' && r.pTweaks[0].type == TWEAK_Title &&
        std::string(r.pTweaks[0].name) == "Physics")
      found = i;
  }
  ASSERT_GE(found, 0);
  const Tweakable* rows = gTweakerInitRecords[found].pTweaks;
  EXPECT_EQ(std::string(rows[3].name), "Ball Debug Shot Speed");
  EXPECT_EQ(rows[3].maximum, 120.0f);
  EXPECT_EQ(rows[3].increment, 5.0f);
  EXPECT_EQ(std::string(rows[4].name), "Create Object");
  EXPECT_EQ(rows[4].type, TWEAK_MembFunc);
  EXPECT_EQ(std::string(rows[6].name), "Draw Physics Geoms");
  EXPECT_NE(rows[6].increment, 0.0f);   // continuous
  EXPECT_EQ(rows[11].increment, 0.0f);  // "Teleport Player" runs once
  EXPECT_EQ(std::string(rows[14].name), "Draw sidelines");
}

}  // namespace
#endif
