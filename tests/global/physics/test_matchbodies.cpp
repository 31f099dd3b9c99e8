// The player and keeper bodies (contact rules, events, bone names, the
// keeper's post correction) and the item bodies (shells, banana and bomb,
// the stadium characters' spheres).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

#include "engine/global/src/physics/physicsshapes.h"
#include "global/src/physics/physicsitems.h"
#include "global/src/gamerender/npcmanager.h"
#include "tests/global/physics/bodies_fixture.h"

namespace {

using namespace bodiestest;

class PlayerBodies : public BodiesTest {};

// Checks the state a new body starts with, then that the horizontal accessors work on x and y
// only. The heights matter: the body's reported position is its centre of mass, not its feet.
TEST_F(PlayerBodies, ABodyIsMadeForTheMatch) {
  cFielder f;
  PhysicsCharacter* body = MakeBody<PhysicsCharacter>(&f, V(1.0f, 2.0f, 0.0f));
  EXPECT_EQ(body->GetObjectType(), PHYSICS_OBJECT_CHARACTER);
  EXPECT_FLOAT_EQ(body->m_CentreOfMassHeight, kCentreOfMass);
  EXPECT_FLOAT_EQ(body->m_Gravity, 0.0f);
  dMass mass;
  dBodyGetMass(body->m_Body, &mass);
  EXPECT_FLOAT_EQ(mass.mass, 100.0f);
  EXPECT_TRUE(body->m_CanCollideWithWall && body->m_CanCollideWithBall && body->m_CanCollidedWithGoalLine);
  EXPECT_FALSE(body->m_HasCollidedWithBall);
  ASSERT_NE(body->m_pPlayerPlayerColumn, nullptr);
  // ODE tests a pair of geoms when the category bits of one meet the collide bits of the other.
  // 0x5F contains the column's own bit 0x40, so two player columns meet; bit 0x20 is left out of
  // the mask.
  EXPECT_EQ(dGeomGetCategoryBits(body->m_pPlayerPlayerColumn->m_Geom), 0x40u);
  EXPECT_EQ(dGeomGetCollideBits(body->m_pPlayerPlayerColumn->m_Geom), 0x5Fu);
  EXPECT_EQ(body->m_pPlayerPlayerColumn->m_Parent, body);
  f32 r = 0.0f;
  body->GetRadius(&r);
  EXPECT_FLOAT_EQ(r, kPlayerRadius);

  // The horizontal setters and getters leave z alone.
  body->SetLinearVelocity(V(0.0f, 0.0f, 3.0f));
  // After this call the vertical speed reads 0: neither the 3 set just before nor the 5 passed in
  // here survives.
  body->SetCharacterVelocityXY(V(2.0f, -1.0f, 5.0f));
  tzVector3 v;
  body->GetLinearVelocity(v);
  EXPECT_FLOAT_EQ(v.z, 0.0f);
  // The 7 in z is a marker. The getter fills x and y only, so finding it again shows that the
  // caller's z was not written.
  tzVector3 out = V(0.0f, 0.0f, 7.0f);
  body->GetCharacterVelocityXY(&out);
  EXPECT_FLOAT_EQ(out.x, 2.0f);
  EXPECT_FLOAT_EQ(out.y, -1.0f);
  EXPECT_FLOAT_EQ(out.z, 7.0f);
  // The 9 is ignored. The body stays where its feet stand on the ground, so its centre reads
  // kCentreOfMass below and not 9 or more.
  body->SetCharacterPositionXY(V(4.0f, 5.0f, 9.0f));
  out = V(0.0f, 0.0f, 7.0f);
  body->GetCharacterPositionXY(&out);
  EXPECT_FLOAT_EQ(out.x, 4.0f);
  EXPECT_FLOAT_EQ(out.z, 7.0f);
  tzVector3 p;
  body->GetPosition(p);
  EXPECT_FLOAT_EQ(p.z, kCentreOfMass);
}

TEST_F(PlayerBodies, BoneNamesIgnoreCaseAndUnknownOnesAreNoBone) {
  cFielder f;
  PhysicsCharacter* body = MakeBody<PhysicsCharacter>(&f, V(0.0f, 0.0f, 0.0f));
  // Each row differs from the plain name in case or by a small slip. The whole name has to match:
  // one trailing blank after PHYSBONE_R_ARM is enough to make it unknown, and so is a hand without
  // its side.
  struct Case {
    const char* name;
    PhysicsBoneID id;
  } cases[] = {
      {"PHYSBONE_R_ARM", PHYSBONE_FIELDER_R_ARM},  {"physbone_head", PHYSBONE_FIELDER_HEAD},
      {"PhySphere_Lhand", PHYSBONE_GOALIE_L_HAND}, {"PHYSPHERE_RTOE", PHYSBONE_GOALIE_R_TOE},
      {"PhySphere_head", PHYSBONE_GOALIE_HEAD},    {"PhySphere_stomach", PHYSBONE_GOALIE_STOMACH},
      {"PhySphere_Rhand", PHYSBONE_GOALIE_R_HAND}, {"PhySphere_Lthighlower", PHYSBONE_GOALIE_L_THIGHLOWER},
      {"PhySphere_hand", PHYSBONE_UNKNOWN},        {"PHYSBONE_R_ARM ", PHYSBONE_UNKNOWN},
      {"", PHYSBONE_UNKNOWN},                      {"Bip01", PHYSBONE_UNKNOWN},
  };
  for (const Case& c : cases) EXPECT_EQ(body->ResolvePhysicsBoneIDFromName(c.name), c.id) << c.name;
}

// Every name of the table to the number it stands for, and names that
// nearly are one to the unknown bone (29), never to 0 or 28.
TEST_F(PlayerBodies, EveryBoneNameGivesItsOwnNumber) {
  cFielder f;
  PhysicsCharacter* body = MakeBody<PhysicsCharacter>(&f, V(0.0f, 0.0f, 0.0f));
  struct Case {
    const char* name;
    int id;
  } const names[] = {
      {"PHYSBONE_R_ARM", 1},         {"PHYSBONE_L_ARM", 2},          {"PHYSBONE_R_LEG", 3},
      {"PHYSBONE_L_LEG", 4},         {"PHYSBONE_HEAD", 5},           {"PhySphere_Lhand", 20},
      {"PhySphere_Lwrist", 19},      {"PhySphere_Lforearm", 18},     {"PhySphere_Lbicep", 17},
      {"PhySphere_Lshoulder", 16},   {"PhySphere_Lthigh", 21},       {"PhySphere_Lthighlower", 22},
      {"PhySphere_Lcalfupper", 23},  {"PhySphere_Lheel", 24},        {"PhySphere_Ltoe", 25},
      {"PhySphere_Rhand", 10},       {"PhySphere_Rwrist", 9},        {"PhySphere_Rforearm", 8},
      {"PhySphere_Rbicep", 7},       {"PhySphere_Rshoulder", 6},     {"PhySphere_Rthigh", 11},
      {"PhySphere_Rthighlower", 12}, {"PhySphere_Rcalfupper", 13},   {"PhySphere_Rheel", 14},
      {"PhySphere_Rtoe", 15},        {"PhySphere_head", 26},         {"PhySphere_stomach", 27},
  };
  // Each name is tried twice, as written and in capitals, so a lookup that matched only one
  // spelling would fail here.
  for (const Case& c : names) {
    EXPECT_EQ(static_cast<int>(body->ResolvePhysicsBoneIDFromName(c.name)), c.id) << c.name;
    std::string upper = c.name;
    // toupper is undefined for negative values other than EOF, and a plain char may be negative,
    // so the character goes through unsigned char first.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(static_cast<int>(body->ResolvePhysicsBoneIDFromName(upper.c_str())), c.id) << upper;
  }
  // The slips cover a name cut short, one with a letter, underscore or blank added at either end,
  // a wrong separator, and enumerator names that are not bone names. A lookup by prefix or
  // substring would accept some of them.
  const char* const nearMisses[] = {
      "PHYSBONE_ARM",      "PHYSBONE_R_ARMS",     "PHYSBONE_L_LEG_",     "PHYSBONE HEAD",      "PHYSBONE",
      "PhySphere_Lhands",  "PhySphere_L_hand",    "PhySphere_thigh",     "PhySphere_Rcalf",    "PhySphere_Lheel ",
      " PhySphere_Rtoe",   "PhySphere_Head_",     "PhySphere_stomac",    "PhySphere_",         "PhySphere",
      "PHYSBONE_UNKNOWN",  "PHYSBONE_SINGLE_CAPSULE", "bip01 head",      "",
  };
  for (const char* name : nearMisses) {
    EXPECT_EQ(static_cast<int>(body->ResolvePhysicsBoneIDFromName(name)), 29) << "\"" << name << "\"";
  }
  // A null name is a legal argument and gives the unknown bone as well.
  EXPECT_EQ(static_cast<int>(body->ResolvePhysicsBoneIDFromName(nullptr)), 29);
}

// A ball the character holds touches its bones without changing its
// path: the prediction stays; the touch is still marked and raised.
TEST_F(PlayerBodies, AHeldBallsTouchLeavesThePredictionStanding) {
  cFielder f;
  PhysicsCharacter* body = MakeBody<PhysicsCharacter>(&f, V(0.0f, 0.0f, 0.0f));
  PhysicsBoneVolume* arm = AddBone(body, V(0.3f, 0.0f, 0.3f), 0.1f, PHYSBONE_FIELDER_R_ARM);
  PhysicsAIBall* ball = MakeBall(V(0.5f, 0.0f, 1.0f), V(0.0f, 0.0f, 0.0f));
  FakeBallWorld::Init(&m_Ball);
  tzVector3 p, v;
  // Asking for a prediction fills the cache. Without this the later checks for an empty or filled
  // list would say nothing about the touch.
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(0.1f, p, v));
  // Holding the ball gives it a parent, which is the state that sets this touch apart from the
  // same touch after ReleaseObject.
  body->ContainObject(ball);
  ASSERT_NE(ball->m_Parent, nullptr);
  ASSERT_FALSE(FakeBallWorld::mBallCacheList.IsEmpty());
  dContact c = Touch(ball, V(1.0f, 0.0f, 0.0f), V(0.4f, 0.0f, 1.0f));
  // PreCollide starts a new step for the body. It is called before each of the two touches so that
  // the second is not taken for a repeat within the same step.
  body->PreCollide();
  EXPECT_EQ(body->Contact(ball, &c, 1, arm->m_pObject), PHYSICS_CONTACT_PUSH_OTHER);
  EXPECT_TRUE(arm->contactFlag);
  EXPECT_EQ(Count(TakePayloads(), GE_PLAYER_BALL_COLLISION), 1);
  EXPECT_FALSE(FakeBallWorld::mBallCacheList.IsEmpty()) << "a held ball's path did not change";
  body->ReleaseObject();
  // Free again, the same touch changes its path.
  body->PreCollide();
  body->Contact(ball, &c, 1, arm->m_pObject);
  EXPECT_TRUE(FakeBallWorld::mBallCacheList.IsEmpty());
}

// Results are seen from the side of a: 3 pushes both, 2 pushes b, and 1 is the mirror of 2,
// pushing a. A difference in height makes the two pass, while two players in the air meet like two
// standing ones. A fallen player is the one that gives way, without an event, and an invincible
// one is not pushed. With b fallen and a invincible the result is 2 and the event stays out, so
// the fall decides about the event.
TEST_F(PlayerBodies, TwoPlayersMeetByTheMatchsRules) {
  struct Case {
    const char* what;
    bool airA, airB, fallenA, fallenB, invincibleA, invincibleB;
    int result;
    bool event;
  } cases[] = {
      {"both standing", false, false, false, false, false, false, 3, true},
      {"a in the air", true, false, false, false, false, false, 0, false},
      {"b in the air", false, true, false, false, false, false, 0, false},
      {"both in the air", true, true, false, false, false, false, 3, true},
      {"a fallen", false, false, true, false, false, false, 1, false},
      {"b fallen", false, false, false, true, false, false, 2, false},
      {"both fallen", false, false, true, true, false, false, 1, false},
      {"a invincible", false, false, false, false, true, false, 2, true},
      {"b invincible", false, false, false, false, false, true, 1, true},
      {"b fallen, a invincible", false, false, false, true, true, false, 2, false},
  };
  cFielder a, b;
  PhysicsCharacter* bodyA = MakeBody<PhysicsCharacter>(&a, V(0.0f, 0.0f, 0.0f));
  PhysicsCharacter* bodyB = MakeBody<PhysicsCharacter>(&b, V(0.5f, 0.0f, 0.0f));
  a.m_v3Velocity = V(1.0f, 0.0f, 0.0f);
  m_Clips.GivePose(&a);
  m_Clips.GivePose(&b);
  // In the air: feet and head above 1; fallen: early in a fall clip.
  auto pose = [this](cFielder& f, bool air, bool fallen) {
    // The feet go to 1.5 for a player in the air and to 0 for a standing one; the clip played next
    // decides whether he counts as fallen.
    fielderclips::FielderClips::PoseAt(&f, V(0.0f, 0.0f, air ? 1.5f : 0.0f));
    m_Clips.Play(&f, fallen ? ANIM_SATTACK_UP_FAIL : ANIM_IDLE, 0.0f, 0.0f);
  };
  // The same two players serve all rows, so each pass sets the height, clip and invincibility of
  // both again and no row inherits the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pose(a, c.airA, c.fallenA);
    pose(b, c.airB, c.fallenB);
    a.mActionShootToScoreVars.isCurrentlyInvincible = c.invincibleA;
    b.mActionShootToScoreVars.isCurrentlyInvincible = c.invincibleB;
    dContact contact = Touch(bodyA->m_pPlayerPlayerColumn, V(-1.0f, 0.0f, 0.0f), V(0.25f, 0.0f, 1.0f));
    EXPECT_EQ(bodyA->Contact(bodyB->m_pPlayerPlayerColumn, &contact, 1, bodyA->m_pPlayerPlayerColumn), c.result);
    // Taking the payloads also empties the record. Otherwise the second row, which expects no
    // event, would still count the one raised by the first.
    const auto events = TakePayloads();
    EXPECT_EQ(Count(events, GE_PLAYER_PLAYER_COLLISION), c.event ? 1 : 0);
    for (const Payload& p : events) {
      // The record can hold other kinds of event, whose player fields say nothing about this
      // meeting.
      if (p.number != GE_PLAYER_PLAYER_COLLISION) continue;
      EXPECT_EQ(p.player, &a);
      EXPECT_EQ(p.other, &b);
    }
  }
  // A keeper always meets a field player, both pushed.
  TestGoalie keeper;
  PhysicsGoalie* bodyK = MakeBody<PhysicsGoalie>(&keeper, V(0.5f, 0.0f, 0.0f));
  // With a in the air and the keeper on the ground, two field players would pass each other. The
  // last row of the table also left a invincible. Neither changes the result against a keeper: it
  // is still 3.
  pose(a, true, false);
  dContact contact = Touch(bodyA->m_pPlayerPlayerColumn, V(-1.0f, 0.0f, 0.0f), V(0.25f, 0.0f, 1.0f));
  EXPECT_EQ(bodyA->Contact(bodyK->m_pPlayerPlayerColumn, &contact, 1, bodyA->m_pPlayerPlayerColumn), 3);
  EXPECT_EQ(Count(TakePayloads(), GE_PLAYER_PLAYER_COLLISION), 1);
}

// The step is the unit here: PreCollide clears the bone marks and allows a new event. Between two
// such calls each touched bone is marked, but only the first touch raises the event.
TEST_F(PlayerBodies, TheBallRaisesOneEventPerStepAndMarksEveryBone) {
  cFielder f;
  PhysicsCharacter* body = MakeBody<PhysicsCharacter>(&f, V(0.0f, 0.0f, 0.0f));
  PhysicsBoneVolume* arm = AddBone(body, V(0.3f, 0.0f, 0.3f), 0.1f, PHYSBONE_FIELDER_R_ARM);
  PhysicsBoneVolume* leg = AddBone(body, V(0.0f, 0.1f, -0.5f), 0.1f, PHYSBONE_FIELDER_L_LEG);
  PhysicsBoneVolume* head = AddBone(body, V(0.0f, 0.0f, 0.8f), 0.1f, PHYSBONE_FIELDER_HEAD);
  PhysicsAIBall* ball = MakeBall(V(0.6f, 0.0f, 1.2f), V(-3.0f, 0.0f, 0.0f));
  FakeBallWorld::Init(&m_Ball);
  dContact c = Touch(ball, V(1.0f, 0.0f, 0.0f), V(0.4f, 0.0f, 1.2f));

  body->PreCollide();
  EXPECT_EQ(body->Contact(ball, &c, 1, arm->m_pObject), PHYSICS_CONTACT_PUSH_OTHER);
  // A second bone in the same step is pushed and marked like the first, yet adds no event.
  EXPECT_EQ(body->Contact(ball, &c, 1, leg->m_pObject), PHYSICS_CONTACT_PUSH_OTHER);
  EXPECT_TRUE(arm->contactFlag && leg->contactFlag);
  EXPECT_FALSE(head->contactFlag);
  auto events = TakePayloads();
  ASSERT_EQ(Count(events, GE_PLAYER_BALL_COLLISION), 1);
  for (const Payload& p : events) {
    if (p.number != GE_PLAYER_BALL_COLLISION) continue;
    EXPECT_EQ(p.player, &f);
    EXPECT_EQ(p.ball, &m_Ball);
    // The event carries the bone touched first, so the order of the two Contact calls above
    // decides that this is the arm and not the leg.
    EXPECT_EQ(p.bone, PHYSBONE_FIELDER_R_ARM);
  }
  EXPECT_TRUE(FakeBallWorld::mBallCacheList.IsEmpty()) << "the free ball's path changed";

  // The next step raises it again.
  body->PreCollide();
  EXPECT_FALSE(arm->contactFlag);
  // The touch with the head comes after a new PreCollide, so it counts as the first of its step
  // and raises an event again.
  body->Contact(ball, &c, 1, head->m_pObject);
  EXPECT_EQ(Count(TakePayloads(), GE_PLAYER_BALL_COLLISION), 1);

  // With the ball switched off it passes: the bone is marked, the
  // prediction kept, no event.
  body->PreCollide();
  body->m_CanCollideWithBall = 0;
  tzVector3 p, v;
  // The free ball's earlier touch emptied the cache. It is filled again here so that finding it
  // filled after the contact shows that a passing ball leaves it alone.
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(0.1f, p, v));
  EXPECT_EQ(body->Contact(ball, &c, 1, head->m_pObject), PHYSICS_CONTACT_NONE);
  EXPECT_TRUE(head->contactFlag);
  EXPECT_FALSE(FakeBallWorld::mBallCacheList.IsEmpty());
  EXPECT_EQ(Count(TakePayloads(), GE_PLAYER_BALL_COLLISION), 0);

  // A super shot in flight passes every player.
  body->m_CanCollideWithBall = 1;
  // The switch is back on, so the missing contact below can only come from the shot. The ball has
  // both its shot timer running and the super shot flag set.
  m_Ball.m_tShotTimer.SetSeconds(1.0f);
  m_Ball.mbIsShootToScoreShot = true;
  EXPECT_EQ(body->Contact(ball, &c, 1, head->m_pObject), PHYSICS_CONTACT_NONE);
  EXPECT_EQ(Count(TakePayloads(), GE_PLAYER_BALL_COLLISION), 0);

  // The surface: the ball bounces 0.2 off a player.
  dContact s = {};
  EXPECT_TRUE(body->SetContactInfo(&s, ball, true));
  EXPECT_FLOAT_EQ(s.surface.bounce, 0.2f);
}

// Unlike the ball, a wall gives an event for each suitable contact, not one for each step. Whether
// the body may collide with walls decides the result, 3 or 0, but not the events.
TEST_F(PlayerBodies, WallsRaiseEventsForWallLikeContactsEvenWhenTheyDoNotPush) {
  cFielder f;
  PhysicsCharacter* body = MakeBody<PhysicsCharacter>(&f, V(0.0f, kSideLine - 0.3f, 0.0f));
  // The loop does not stop at the first match, so it ends with the last wall of the list. The
  // contact normals below are written by hand and do not come from that wall's plane.
  PhysicsObject* wall = nullptr;
  for (tzListIterator<PhysicsObject*> it = g_StaticPhysicsPrimitives.GetIterator(); !it.Done(); it.Next())
    if (it.Value()->GetObjectType() == PHYSICS_OBJECT_WALL) wall = it.Value();
  ASSERT_NE(wall, nullptr);
  // The second normal leans furthest from the horizontal, with z at 0.1 against 0 and 0.079, and
  // is the one not counted as a wall. Three contacts therefore give two events.
  dContact c[3] = {Touch(body->m_pPlayerPlayerColumn, V(0.0f, -1.0f, 0.0f), V(0.0f, kSideLine, 0.5f)),
                   Touch(body->m_pPlayerPlayerColumn, V(0.0f, -0.9f, 0.1f), V(0.0f, kSideLine, 1.0f)),
                   Touch(body->m_pPlayerPlayerColumn, V(0.0f, -0.95f, 0.079f), V(0.0f, kSideLine, 1.5f))};
  for (bool pushes : {true, false}) {
    SCOPED_TRACE(pushes);
    body->m_CanCollideWithWall = pushes ? 1 : 0;
    EXPECT_EQ(body->Contact(wall, c, 3, body->m_pPlayerPlayerColumn), pushes ? 3 : 0);
    EXPECT_EQ(Count(TakePayloads(), GE_PLAYER_WALL_COLLISION), 2);
  }
}

// The keeper's whole column has to fit in the mouth, so the limit for y is half the mouth less the
// player's radius. One hundredth inside it he passes, one hundredth outside he is stopped.
TEST_F(PlayerBodies, AKeeperPassesTheGoalLineOnlyWithinTheMouth) {
  TestGoalie keeper;
  PhysicsGoalie* body = MakeBody<PhysicsGoalie>(&keeper, V(kGoalLine - 0.2f, 0.0f, 0.0f));
  PhysicsObject* endWall = nullptr;
  for (tzListIterator<PhysicsObject*> it = g_StaticPhysicsPrimitives.GetIterator(); !it.Done(); it.Next()) {
    dVector4 plane;
    if (it.Value()->GetObjectType() != PHYSICS_OBJECT_WALL) continue;
    dGeomPlaneGetParams(it.Value()->m_Geom, plane);
    // A plane's first parameter is the x of its normal. A wall facing toward -x closes the field
    // at the +x end, where this keeper stands.
    if (plane[0] < -0.5f) endWall = it.Value();
  }
  ASSERT_NE(endWall, nullptr);
  struct Case {
    f32 y;
    bool goalLine;
    int result;
  } cases[] = {
      {0.0f, true, 3}, {0.0f, false, 0}, {kMouthWidth / 2 - kPlayerRadius - 0.01f, false, 0},
      {kMouthWidth / 2 - kPlayerRadius + 0.01f, false, 3}, {5.0f, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    // With the goal line switched on the keeper is stopped even at y 0, in the middle of the
    // mouth. Only with it off does his distance from the middle matter.
    body->m_CanCollidedWithGoalLine = c.goalLine ? 1 : 0;
    body->SetCharacterPosition(V(kGoalLine - 0.2f, c.y, 0.0f));
    dContact contact = Touch(body->m_pPlayerPlayerColumn, V(-1.0f, 0.0f, 0.0f), V(kGoalLine, c.y, 0.5f));
    EXPECT_EQ(body->Contact(endWall, &contact, 1, body->m_pPlayerPlayerColumn), c.result);
    // A keeper who passes through the mouth raises no wall event, in contrast to the field player
    // above whose walls are switched off.
    EXPECT_EQ(Count(TakePayloads(), GE_PLAYER_WALL_COLLISION), c.result != 0 ? 1 : 0);
  }
}

// ---- the keeper's post correction ---------------------------------------------------------

class KeeperPost : public BodiesTest {
protected:
  // keeper_ is a member of the fixture and outlives TearDown, so its body has to be given back
  // here, before the base class ends the world the body lives in.
  void TearDown() override {
    ReleaseBody(&keeper_);
    BodiesTest::TearDown();
  }
  void SetUp() override {
    BodiesTest::SetUp();
    keeper_.m_pTeam = &m_Teams[1];
    m_Nets[1]->GetPostLocation(post_, 1, 0.0f);
    // The feet stand at (-0.5, -0.2) from the post. The hand's offset of (0.4, 0.1) puts it at
    // (-0.1, -0.1), and the root of 0.02 is about 0.14.
    feet_ = V(post_.x - 0.5f, post_.y - 0.2f, 0.0f);
    body_ = MakeBody<PhysicsGoalie>(&keeper_, feet_);
    // The right hand 0.14 from the post, inside its reach of 0.1 + 0.2.
    keeper_.joints[1] = V(0.4f, 0.1f, 1.0f);
  }
  // GetPosition gives the centre of mass, so its height is taken off to get a point that compares
  // directly with feet_.
  tzVector3 Feet() const {
    tzVector3 p;
    body_->GetPosition(p);
    return V(p.x, p.y, p.z - kCentreOfMass);
  }
  TestGoalie keeper_;
  PhysicsGoalie* body_ = nullptr;
  tzVector3 post_ = {}, feet_ = {};
};

TEST_F(KeeperPost, AHandIsPushedToExactlyItsReachFromThePost) {
  // The joints array is in the keeper's own space, while prevJoints is in world space. This puts
  // the last head position about 0.71 from the post, near enough for the correction to run.
  keeper_.prevJoints[0] = V(post_.x - 0.5f, post_.y - 0.5f, 1.6f);
  body_->CollideGoalieWithPost();
  const tzVector3 feet = Feet();
  // The correction moves the whole body and leaves the joint offsets as they are. Adding the
  // hand's offset to the new feet therefore gives the corrected hand, which must lie on the circle
  // of its reach.
  const f32 dx = feet.x + 0.4f - post_.x, dy = feet.y + 0.1f - post_.y;
  EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), kPostRadius + 0.2f, 1e-5f);
  EXPECT_NEAR(feet.z, 0.0f, 1e-5f) << "the body stays at its height";

  // Turned a quarter, the hand's offset turns with the keeper.
  body_->SetCharacterPosition(feet_);
  // The angle is a 16-bit fraction of a full turn, so 0x4000 of 0x10000 is 90 degrees. That turns
  // (x, y) into (-y, x), and (0.1, -0.4) becomes (0.4, 0.1), the same world offset as before.
  keeper_.m_aActualFacingDirection = 0x4000;
  keeper_.joints[1] = V(0.1f, -0.4f, 1.0f);   // (0.4, 0.1) after the turn
  body_->CollideGoalieWithPost();
  const tzVector3 turned = Feet();
  const f32 tx = turned.x + 0.4f - post_.x, ty = turned.y + 0.1f - post_.y;
  EXPECT_NEAR(std::sqrt(tx * tx + ty * ty), kPostRadius + 0.2f, 1e-4f);
}

// The limit of 2 is exclusive: at exactly 2.0 nothing happens, at 1.99 the correction runs. The
// hand is inside its reach in each case, so the head's last position alone makes the difference.
TEST_F(KeeperPost, AHeadTwoOrMoreFromThePostIsNeverCorrected) {
  for (f32 away : {2.0f, 2.5f}) {
    SCOPED_TRACE(away);
    // Each distance starts from the same feet, so a push from one pass could not hide in the next.
    body_->SetCharacterPosition(feet_);
    keeper_.prevJoints[0] = V(post_.x - away, post_.y, 1.6f);
    body_->CollideGoalieWithPost();
    const tzVector3 feet = Feet();
    EXPECT_FLOAT_EQ(feet.x, feet_.x);
    EXPECT_FLOAT_EQ(feet.y, feet_.y);
  }
  // Just nearer, the hand is corrected.
  keeper_.prevJoints[0] = V(post_.x - 1.99f, post_.y, 1.6f);
  body_->CollideGoalieWithPost();
  EXPECT_NE(Feet().y, feet_.y);
}

TEST_F(KeeperPost, AHeadMovingIntoThePostIsPushedBack) {
  // Fifty below the keeper the hand cannot touch the post, which leaves the head as the one joint
  // that can cause a push.
  keeper_.joints[1] = V(0.0f, 0.0f, -50.0f);
  // The head moved 0.2 toward +y into the post's reach in this step.
  keeper_.joints[0] = V(0.5f, 0.15f, 1.6f);
  // Seen from the post the head goes from (0, -0.25) to (0, -0.05). The movement is along y, but
  // the body is pushed along x: the checks below want y unchanged and x changed.
  keeper_.prevJoints[0] = V(feet_.x + 0.5f, feet_.y - 0.05f, 1.6f);
  body_->m_CanCollidedWithGoalLine = 1;
  body_->CollideGoalieWithPost();
  const tzVector3 feet = Feet();
  EXPECT_FLOAT_EQ(feet.y, feet_.y);
  EXPECT_NE(feet.x, feet_.x);
  // A head that has not moved sideways gives no push.
  body_->SetCharacterPosition(feet_);
  // The last head position now equals the present one. The head is still 0.05 from the post, so
  // being near is not enough: the push needs a sideways movement in the step.
  keeper_.prevJoints[0] = V(feet_.x + 0.5f, feet_.y + 0.15f, 1.6f);
  body_->CollideGoalieWithPost();
  EXPECT_FLOAT_EQ(Feet().x, feet_.x);
}

// ---- the items --------------------------------------------------------------------------------

struct Hits {
  int count = 0;
  PhysicsObject* last = nullptr;
};
// param is the item's m_pCallbackParam, which MakeItem points at the fixture's hits_. Tests with
// several rows reset that counter for each row.
void CountHit(PhysicsObject*, PhysicsObject* other, const tzVector3&, void* param) {
  Hits* hits = static_cast<Hits*>(param);
  ++hits->count;
  hits->last = other;
}
void CountNPCHit(PhysicsObject*, PhysicsObject* other, const tzVector3&);
// The NPC callback has no user parameter, so its count has to be global. It outlives a test, and
// whoever uses it must reset it first.
Hits g_NPCHits;
void CountNPCHit(PhysicsObject*, PhysicsObject* other, const tzVector3&) {
  ++g_NPCHits.count;
  g_NPCHits.last = other;
}

class ItemBodies : public BodiesTest {
protected:
  template <class Item>
  Item* MakeItem(PowerupBase* powerup, const tzVector3& at, const tzVector3& v) {
    Item* item = new Item(0.2f);
    // The fixture owns the item from here on and the returned pointer is only borrowed. It ends
    // with items_.clear(), which several tests call at the end of each row.
    items_.emplace_back(item);
    item->m_pPowerupObject = powerup;
    item->m_pCallbackParam = &hits_;
    item->m_pTriggerCallbackFunc = &CountHit;
    // The bare item does not take the body: an item owns the sphere it made.
    item->SetPosition(at, WORLD_COORDINATES);
    item->SetLinearVelocity(v);
    return item;
  }
  void TearDown() override {
    // The items go first because their bodies and geoms belong to the physics world that the base
    // class takes down.
    items_.clear();
    BodiesTest::TearDown();
  }
  std::vector<std::unique_ptr<PhysicsObject>> items_;
  Hits hits_;
};

TEST_F(ItemBodies, ShellsAreMadeHeavyAndSlippery) {
  PowerupBase shell, banana;
  PhysicsShell* s = MakeItem<PhysicsShell>(&shell, V(0, 0, 1), V(0, 0, 0));
  PhysicsBanana* b = MakeItem<PhysicsBanana>(&banana, V(0, 0, 1), V(0, 0, 0));
  PhysicsNPC npc(0.5f);
  EXPECT_EQ(s->GetObjectType(), 19u);
  EXPECT_EQ(b->GetObjectType(), 20u);
  EXPECT_EQ(npc.GetObjectType(), 26u);
  EXPECT_FLOAT_EQ(s->m_Gravity, -32.0f);
  EXPECT_FLOAT_EQ(b->m_Gravity, -32.0f);
  // 0xEF is the low eight bits without 0x10, so a geom whose only category is 0x10 is not met
  // through the shell's mask.
  EXPECT_EQ(dGeomGetCollideBits(s->m_Geom), 0xEFu);
  // The sphere is in all eight low categories but looks for none itself. Pairs are found through
  // the other geom's mask, as with the shell's 0xEF, and two such spheres never meet.
  EXPECT_EQ(dGeomGetCategoryBits(npc.m_Geom), 0xFFu);
  EXPECT_EQ(dGeomGetCollideBits(npc.m_Geom), 0u);
  EXPECT_EQ(npc.m_Body, nullptr) << "the NPC sphere is never moved by a contact";
  dContact c = {};
  s->SetContactInfo(&c, g_StaticPhysicsPrimitives.GetIterator().Value(), true);
  EXPECT_FLOAT_EQ(c.surface.mu, 0.005f);
  EXPECT_FLOAT_EQ(c.surface.bounce_vel, 0.0f);

  // A shell above 20 that keeps rising loses a tenth of its upward speed.
  s->SetPosition(V(0, 0, 21), WORLD_COORDINATES);
  // Upward speed 10 at height 21 becomes 9 in one PostUpdate. The sideways speed of 1 shows that
  // only z is damped.
  s->SetLinearVelocity(V(1, 0, 10));
  s->PostUpdate();
  tzVector3 v;
  s->GetLinearVelocity(v);
  EXPECT_FLOAT_EQ(v.z, 9.0f);
  EXPECT_FLOAT_EQ(v.x, 1.0f);
}

TEST_F(ItemBodies, ShellsHitPlayersByTheirSizeKindAndThrower) {
  cFielder thrower, victim;
  TestGoalie keeper;
  PhysicsCharacter* throwerBody = MakeBody<PhysicsCharacter>(&thrower, V(0, 0, 0));
  PhysicsCharacter* victimBody = MakeBody<PhysicsCharacter>(&victim, V(3, 0, 0));
  PhysicsGoalie* keeperBody = MakeBody<PhysicsGoalie>(&keeper, V(18, 0, 0));
  PhysicsObject* throwerBone = AddBone(throwerBody, V(0, 0, 0), 0.2f, PHYSBONE_FIELDER_HEAD)->m_pObject;
  PhysicsObject* victimBone = AddBone(victimBody, V(0, 0, 0), 0.2f, PHYSBONE_FIELDER_HEAD)->m_pObject;
  PhysicsObject* keeperBone = AddBone(keeperBody, V(0, 0, 0), 0.2f, PHYSBONE_GOALIE_HEAD)->m_pObject;

  // The no-hit timer shields the thrower alone: the small green shell has it running and still
  // hits the victim. A large shell or a quillo triggers the callback but returns 0, so it goes on
  // through the player. The keeper is the reverse: a push of 3 without a callback.
  struct Case {
    const char* what;
    ePowerUpType kind;
    ePowerupSize size;
    PhysicsObject* bone;
    bool noHit;
    int result;
    int callbacks;
  } cases[] = {
      {"own thrower, new", POWER_UP_GREEN_SHELL, POWERUPSIZE_SMALL, throwerBone, true, 0, 0},
      {"own thrower, later", POWER_UP_GREEN_SHELL, POWERUPSIZE_SMALL, throwerBone, false, 3, 1},
      {"small green", POWER_UP_GREEN_SHELL, POWERUPSIZE_SMALL, victimBone, true, 3, 1},
      {"medium red", POWER_UP_RED_SHELL, POWERUPSIZE_MEDIUM, victimBone, false, 3, 1},
      {"small freeze", POWER_UP_FREEZE_SHELL, POWERUPSIZE_SMALL, victimBone, false, 3, 1},
      {"large green", POWER_UP_GREEN_SHELL, POWERUPSIZE_LARGE, victimBone, false, 0, 1},
      {"small quillo", POWER_UP_QUILLO_SHELL, POWERUPSIZE_SMALL, victimBone, false, 0, 1},
      {"keeper", POWER_UP_RED_SHELL, POWERUPSIZE_SMALL, keeperBone, false, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PowerupBase item;
    item.m_eType = c.kind;
    item.meSize = c.size;
    item.m_pThrower = &thrower;
    item.m_pTarget = &victim;
    if (c.noHit) item.mtNoHitTimer.SetSeconds(0.4f);
    PhysicsShell* shell = MakeItem<PhysicsShell>(&item, V(2.7f, 0, 1), V(10, 0, 0));
    hits_ = {};
    dContact contact = Touch(shell, V(-1, 0, 0), V(2.8f, 0, 1));
    EXPECT_EQ(shell->Contact(c.bone, &contact, 1), c.result);
    EXPECT_EQ(hits_.count, c.callbacks);
    // A cleared target is the sign of a ricochet. Of these rows only the keeper causes one; a
    // shell that hits or passes a player keeps its target.
    EXPECT_EQ(item.m_pTarget == nullptr, c.bone == keeperBone) << "a ricochet stops the homing";
    items_.clear();
  }
}

TEST_F(ItemBodies, FallenOrFrozenPlayersBounceShellsButTheFreezeShellStillFreezes) {
  cFielder victim;
  PhysicsCharacter* body = MakeBody<PhysicsCharacter>(&victim, V(3, 0, 0));
  PhysicsObject* bone = AddBone(body, V(0, 0, 0), 0.2f, PHYSBONE_FIELDER_HEAD)->m_pObject;
  // A player who is down or frozen normally turns a shell away. The freeze shell still hits a
  // fallen player but not one already frozen, and an electrocuted player is hit even though he is
  // down.
  struct Case {
    const char* what;
    ePowerUpType kind;
    bool fallen, frozen;
    eFielderActionState action;
    int callbacks;
    bool ricochet;
  } cases[] = {
      {"fallen, green", POWER_UP_GREEN_SHELL, true, false, ACTION_NEED_ACTION, 0, true},
      {"fallen, freeze", POWER_UP_FREEZE_SHELL, true, false, ACTION_NEED_ACTION, 1, false},
      {"fallen and electrocuted, green", POWER_UP_GREEN_SHELL, true, false, ACTION_ELECTROCUTION, 1, false},
      {"frozen, freeze", POWER_UP_FREEZE_SHELL, false, true, ACTION_NEED_ACTION, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_Clips.Play(&victim, c.fallen ? ANIM_SATTACK_UP_FAIL : ANIM_IDLE, 0.0f, 0.0f);
    victim.m_tFrozenTimer.SetSeconds(c.frozen ? 1.0f : 0.0f);
    victim.m_eActionState = c.action;
    PowerupBase item;
    item.m_eType = c.kind;
    item.m_pTarget = &victim;
    PhysicsShell* shell = MakeItem<PhysicsShell>(&item, V(2.7f, 0, 1), V(10, 0, 0));
    hits_ = {};
    dContact contact = Touch(shell, V(-1, 0, 0), V(2.8f, 0, 1));
    // The result is 3 in each row, hit or ricochet, so the callback count and the cleared target
    // are what tell the two apart.
    EXPECT_EQ(shell->Contact(bone, &contact, 1), 3);
    EXPECT_EQ(hits_.count, c.callbacks);
    EXPECT_EQ(item.m_pTarget == nullptr, c.ricochet);
    items_.clear();
  }
}

TEST_F(ItemBodies, AFreeSuperShotDestroysItemsAndOtherBallsArePushedBySize) {
  PhysicsAIBall* ball = MakeBall(V(0, 0, 1), V(20, 0, 0));
  for (bool banana : {false, true}) {
    SCOPED_TRACE(banana);
    PowerupBase item;
    item.m_eType = banana ? POWER_UP_BANANA : POWER_UP_GREEN_SHELL;
    PhysicsObject* body = nullptr;
    if (banana)
      body = MakeItem<PhysicsBanana>(&item, V(0.3f, 0, 1), V(0, 0, 0));
    else
      body = MakeItem<PhysicsShell>(&item, V(0.3f, 0, 1), V(0, 0, 0));
    m_Ball.m_tShotTimer.SetSeconds(1.0f);
    m_Ball.mbIsShootToScoreShot = true;
    dContact contact = Touch(body, V(1, 0, 0), V(0.2f, 0, 1));
    // The super shot is not deflected: the contact is dropped and the item is marked for
    // destruction, with the silent flag left off.
    EXPECT_EQ(body->Contact(ball, &contact, 1), 0);
    EXPECT_TRUE(item.m_bShouldDestroy);
    EXPECT_FALSE(item.m_bSilentDestroy);
    // Clearing the flag is enough to make it an ordinary ball again, although the shot timer is
    // still running. The destroy mark is reset too, so that the check below sees only the second
    // contact.
    m_Ball.mbIsShootToScoreShot = false;
    item.m_bShouldDestroy = false;
    item.meSize = POWERUPSIZE_MEDIUM;
    hits_ = {};
    // Against an ordinary ball a banana is pushed together with it and triggers its callback. The
    // medium shell moves only the ball, keeps its own path and triggers nothing.
    EXPECT_EQ(body->Contact(ball, &contact, 1), banana ? 3 : 2) << "a medium shell pushes the ball on";
    EXPECT_EQ(hits_.count, banana ? 1 : 0);
    EXPECT_FALSE(item.m_bShouldDestroy);
    items_.clear();
  }
}

TEST_F(ItemBodies, AShellInAGoalPassesEverythingAndDiesLeavingTheNet) {
  PhysicsObject* ground = g_StaticPhysicsPrimitives.GetIterator().Value();
  // Other tests rely on the ground plane being the first static primitive, so its type is checked
  // before it is used.
  ASSERT_EQ(ground->GetObjectType(), PHYSICS_OBJECT_GROUND_PLANE);
  PowerupBase item;
  item.mtActiveTimer.SetSeconds(5.0f);
  PhysicsShell* shell = MakeItem<PhysicsShell>(&item, V(kGoalLine + 0.1f, 0, 0.2f), V(5, 0, -2));
  dContact contact = Touch(shell, V(0, 0, 1), V(kGoalLine + 0.1f, 0, 0.0f));
  // At 0.1 behind the goal line the shell counts as inside the goal. Even the ground then gives no
  // push, yet the contact still marks the shell as supported.
  EXPECT_EQ(shell->Contact(ground, &contact, 1), 0);
  EXPECT_TRUE(shell->mbIsInNet);
  EXPECT_TRUE(shell->m_bIsSupportedByGround);
  EXPECT_FALSE(item.m_bShouldDestroy);
  // Without animated nets the net's bounds end at the back wall.
  struct Case {
    // The shell's radius is 0.2. Toward the back wall the limit lies between 0.41, where it lives,
    // and 0.39, where it is destroyed. At the side and the top a distance of 0.19, just under one
    // radius, destroys it.
    tzVector3 at;
    bool destroyed;
  } cases[] = {
      {V(kGoalLine + kNetDepth - 0.41f, 0, 0.2f), false},
      {V(kGoalLine + kNetDepth - 0.39f, 0, 0.2f), true},
      {V(kGoalLine + 0.5f, kMouthWidth / 2 - 0.19f, 0.2f), true},
      {V(kGoalLine + 0.5f, 0, kMouthHeight - 0.19f), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x);
    item.m_bShouldDestroy = false;
    // Set by hand for each row, so that a row does not depend on what the contact before it did to
    // the flag.
    shell->mbIsInNet = true;
    shell->SetPosition(c.at, WORLD_COORDINATES);
    EXPECT_EQ(shell->Contact(ground, &contact, 1), 0);
    EXPECT_EQ(item.m_bShouldDestroy, c.destroyed);
  }
}

TEST_F(ItemBodies, WallsBounceALiveShellAndEndASpentOne) {
  PhysicsObject* wall = nullptr;
  for (tzListIterator<PhysicsObject*> it = g_StaticPhysicsPrimitives.GetIterator(); !it.Done(); it.Next())
    if (it.Value()->GetObjectType() == PHYSICS_OBJECT_WALL) wall = it.Value();
  for (bool live : {true, false}) {
    SCOPED_TRACE(live);
    PowerupBase item;
    cFielder target;
    item.m_pTarget = &target;
    // Live means that the active timer is running. Such a shell bounces, drops its target and
    // raises an event. With the timer at rest the shell gets the same push of 3 but is marked for
    // destruction, keeps its target and raises none.
    if (live) item.mtActiveTimer.SetSeconds(3.0f);
    PhysicsShell* shell = MakeItem<PhysicsShell>(&item, V(0, 5, 0.2f), V(0, 10, 0));
    dContact contact = Touch(shell, V(0, -1, 0), V(0, 5.2f, 0.2f));
    EXPECT_EQ(shell->Contact(wall, &contact, 1), 3);
    EXPECT_EQ(item.m_bShouldDestroy, !live);
    EXPECT_EQ(item.m_pTarget == nullptr, live);
    EXPECT_EQ(Count(TakePayloads(), GE_POWERUP_WALL_COLLISION), live ? 1 : 0);
    items_.clear();
  }
}

TEST_F(ItemBodies, BananasStopBombsPassWallsWhileNew) {
  PowerupBase banana;
  banana.m_eType = POWER_UP_BANANA;
  // Carried by the ground: at 0.1 (as near as a float gets from below) it
  // stops dead, faster it is slowed.
  PhysicsBanana* b = MakeItem<PhysicsBanana>(&banana, V(0, 0, 0.2f), V(0.0999f, 0, 0));
  // Set by hand in place of a ground contact, since the stopping and slowing belong to an item
  // that rests on the ground.
  b->m_bIsSupportedByGround = true;
  b->PreUpdate();
  tzVector3 v;
  b->GetLinearVelocity(v);
  EXPECT_FLOAT_EQ(v.x, 0.0f);
  b->SetLinearVelocity(V(0.1001f, 0, 0));
  // Clears any force left from the first PreUpdate, so that the force read below was added by the
  // second one alone.
  b->ZeroForceAccumulators();
  b->PreUpdate();
  b->GetLinearVelocity(v);
  EXPECT_FLOAT_EQ(v.x, 0.1001f);
  // Above the limit the speed is not changed directly. A force against the movement is added, and
  // it takes effect when the world is next stepped, which is why the velocity still reads 0.1001.
  EXPECT_LT(dBodyGetForce(b->m_Body)[0], 0.0f);
  // Support lasts for one step only: PreCollide drops it, and a new ground contact has to set it
  // again.
  b->PreCollide();
  EXPECT_FALSE(b->m_bIsSupportedByGround);

  PhysicsObject* wall = nullptr;
  for (tzListIterator<PhysicsObject*> it = g_StaticPhysicsPrimitives.GetIterator(); !it.Done(); it.Next())
    if (it.Value()->GetObjectType() == PHYSICS_OBJECT_WALL) wall = it.Value();
  // The no-hit timer lets a new bomb through the wall but does nothing for a banana, which is
  // destroyed with the timer running. The slow banana goes without the event that the fast one
  // raises.
  struct Case {
    const char* what;
    ePowerUpType kind;
    bool noHit;
    f32 speed;
    int result;
    bool destroyed, event;
  } cases[] = {
      {"banana, slow", POWER_UP_BANANA, true, 0.5f, 3, true, false},
      {"banana, fast", POWER_UP_BANANA, false, 3.0f, 3, true, true},
      {"new bomb", POWER_UP_BLASTIK, true, 3.0f, 0, false, false},
      {"bomb", POWER_UP_BLASTIK, false, 3.0f, 3, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PowerupBase item;
    item.m_eType = c.kind;
    if (c.noHit) item.mtNoHitTimer.SetSeconds(0.4f);
    PhysicsBanana* body = MakeItem<PhysicsBanana>(&item, V(0, 5, 0.2f), V(0, c.speed, 0));
    dContact contact = Touch(body, V(0, -1, 0), V(0, 5.2f, 0.2f));
    EXPECT_EQ(body->Contact(wall, &contact, 1), c.result);
    EXPECT_EQ(item.m_bShouldDestroy, c.destroyed);
    EXPECT_EQ(Count(TakePayloads(), GE_POWERUP_WALL_COLLISION), c.event ? 1 : 0);
  }
}

TEST_F(ItemBodies, TheStadiumCharactersTriggerButNeverPush) {
  Grindel biter;
  Gorath boss;
  cFielder hunted, teammate, other;
  // The biter judges players by the team of its target, not by the target itself: teammate is not
  // hunted but shares its team, while other does not.
  hunted.m_pTeam = teammate.m_pTeam = &m_Teams[0];
  other.m_pTeam = &m_Teams[1];
  biter.mpTarget = &hunted;
  PhysicsCharacter* mate = MakeBody<PhysicsCharacter>(&teammate, V(0, 0, 0));
  PhysicsCharacter* rival = MakeBody<PhysicsCharacter>(&other, V(2, 0, 0));
  PhysicsNPC biterSphere(0.5f), bossSphere(0.5f);
  biterSphere.mpAINPC = &biter;
  bossSphere.mpAINPC = &boss;
  biterSphere.SetCallbackFunction(&CountNPCHit);
  bossSphere.SetCallbackFunction(&CountNPCHit);
  // One contact serves for all the calls on both spheres, since these checks turn on who is met
  // and not on where.
  dContact c = Touch(&biterSphere, V(1, 0, 0), V(0.5f, 0, 1));

  g_NPCHits = {};
  EXPECT_EQ(biterSphere.Contact(mate->m_pPlayerPlayerColumn, &c, 1), 0);
  EXPECT_EQ(biterSphere.Contact(rival->m_pPlayerPlayerColumn, &c, 1), 0);
  EXPECT_EQ(g_NPCHits.count, 1) << "the biter goes for its target's team only";
  // The boss has no target and no team to compare, so the rival who did not trigger the biter
  // triggers it.
  EXPECT_EQ(bossSphere.Contact(rival->m_pPlayerPlayerColumn, &c, 1), 0);
  EXPECT_EQ(g_NPCHits.count, 2);

  // A held ball triggers the biter when its holder is of the team; a free
  // one bounces off the boss alone.
  PhysicsAIBall* ball = MakeBall(V(0.6f, 0, 1), V(-3, 0, 0));
  m_Ball.mbCanDamage = true;
  m_Ball.m_pOwner = &teammate;
  g_NPCHits = {};
  EXPECT_EQ(biterSphere.Contact(ball, &c, 1), 0);
  EXPECT_EQ(g_NPCHits.count, 1);
  // Triggering the biter through a held ball also takes away the ball's power to damage.
  EXPECT_FALSE(m_Ball.mbCanDamage);
  m_Ball.m_pOwner = &other;
  EXPECT_EQ(biterSphere.Contact(ball, &c, 1), 0);
  EXPECT_EQ(g_NPCHits.count, 1);
  m_Ball.m_pOwner = nullptr;
  EXPECT_EQ(biterSphere.Contact(ball, &c, 1), 0);
  // Switched on first, so that finding it off afterwards shows that the bounce off the boss
  // cleared it.
  ball->m_bUseMagnusEffect = true;
  EXPECT_EQ(bossSphere.Contact(ball, &c, 1), 2);
  EXPECT_FALSE(ball->m_bUseMagnusEffect);
  // The count has not moved since the teammate held the ball: neither a rival's ball nor a free
  // one triggers the biter, and the bounce off the boss raises no callback.
  EXPECT_EQ(g_NPCHits.count, 1);

  // The boss's own new items pass it; a player's items hit it.
  PowerupBase thrown;
  // No thrower is set, which together with the running timer marks the item as one of the boss's
  // own new ones.
  thrown.mtNoHitTimer.SetSeconds(0.4f);
  PhysicsShell* shell = MakeItem<PhysicsShell>(&thrown, V(0.6f, 0, 1), V(0, 0, 0));
  EXPECT_EQ(bossSphere.Contact(shell, &c, 1), 0);
  EXPECT_EQ(g_NPCHits.count, 1);
  dContact s = Touch(shell, V(-1, 0, 0), V(0.5f, 0, 1));
  // Both bodies are asked about the same pair and have to agree. If the shell answered with a push
  // here, it would bounce off a boss that lets it pass.
  EXPECT_EQ(shell->Contact(&bossSphere, &s, 1), 0);
  // The timer is still running, so naming a thrower is the only change. It is enough to make the
  // boss take the hit and the shell bounce with 3, while the boss's own result stays 0.
  thrown.m_pThrower = &other;
  EXPECT_EQ(bossSphere.Contact(shell, &c, 1), 0);
  EXPECT_EQ(g_NPCHits.count, 2);
  EXPECT_EQ(shell->Contact(&bossSphere, &s, 1), 3);
}

}  // namespace
