// The goalkeeper and a loose ball, the pounce and the crouch: the clip tables
// the default disc's clips give, the plan for a ball rolling at the goal, a
// low ball in and in front of the box, a ball resting at the goal mouth, the
// bouncing pursuit's re-plan, a pickup started part-way and never behind the
// line, the catch ending slow motion, the pounce's knock-over and robbery,
// the crouch's return to positioning and the switch that stops pursuits.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/goaliesave.h"
#include "global/src/ai/powerup.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/main/fixedupdate.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "tests/global/ai/goalie_fixture.h"

namespace goalietest {
namespace looseball {
namespace {

class LooseBallTest : public KeeperMatch {
protected:
  void SetUp() override {
    KeeperMatch::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    m_Keeper = DiscKeeper(0);
    GoalieSave::InitData(m_Keeper);
    // The bare keeper's destruction forgot the tables the disc keeper built.
    LooseBallAnims::Init(m_Keeper);
    FakeBallWorld::Init(m_Ball);
    m_bSavedNoAttack = gbNoAttackCarrier;
  }
  void TearDown() override {
    for (Goalie* g : m_Goalies)
      if (g != nullptr && g->GetBall() != nullptr) g->ReleaseBall();
    for (cFielder* f : m_Fielders[1])
      if (f->GetBall() != nullptr) f->ReleaseBall();
    gbNoAttackCarrier = m_bSavedNoAttack;
    FixedUpdateTask::mTimeScale = 1.0f;
    KeeperMatch::TearDown();
  }
  static void Pose(Goalie* g) {
    g->PrePhysicsUpdate(kTick);
    g->PostPhysicsUpdate();
  }
  Goalie* KeeperAt(f32 x, f32 y, u16 facing = 0) {
    Goalie* g = m_Keeper;
    g->SetPosition(V(x, y, 0.0f));
    g->m_aActualFacingDirection = g->m_aDesiredFacingDirection = facing;
    if (g->m_pPhysicsCharacter != nullptr) g->m_pPhysicsCharacter->SetFacingDirection(facing);
    g->m_v3Velocity = V(0, 0, 0);
    g->InitActionMove();
    Pose(g);
    Place(g, V(x, y, 0.0f));
    return g;
  }
  void Launch(const tzVector3& at, const tzVector3& velocity) {
    m_Ball->SetPosition(at);
    m_Ball->SetVelocity(velocity, SPINTYPE_NONE, nullptr);
    FakeBallWorld::InvalidateBallCache();
  }
  // Every field player far up the pitch, away from the keeper's box.
  void ClearTheBox() {
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) Place(m_Fielders[side][i], V(5.0f + 2.0f * i, 4.0f * side, 0.0f));
  }
  cFielder* Carrier(const tzVector3& at) {
    cFielder* c = m_Fielders[1][0];
    Place(c, at);
    PlaceBall(at);
    c->PickupBall(m_Ball);
    return c;
  }
  Goalie* m_Keeper = nullptr;
  bool m_bSavedNoAttack = false;
};

// ---- the tables ---------------------------------------------------------------------------------

// The default disc's clips fill every table: 8 pickups, 2 kicks, the trap,
// the attack and 2 swats, each with its contact inside the clip and a reach.
TEST_F(LooseBallTest, TheDiscsClipsFillEveryTableWithAContactAndAReach) {
  ASSERT_NE(LooseBallAnims::mpLooseBallInfo, nullptr);
  EXPECT_EQ(LooseBallAnims::muNumLooseBallAnims, 8u);
  std::vector<const LooseBallInfo*> all;
  for (u32 i = 0; i < LooseBallAnims::muNumLooseBallAnims; ++i) {
    EXPECT_EQ(LooseBallAnims::mpLooseBallInfo[i].mnAnimID, gLooseBallAnims[i]);
    EXPECT_EQ(LooseBallAnims::mpLooseBallInfo[i].mAnimType, LOOSEBALL_ANIM_PICKUP);
    all.push_back(&LooseBallAnims::mpLooseBallInfo[i]);
  }
  for (const LooseBallInfo& r : LooseBallAnims::mLooseBallKickInfo) {
    EXPECT_EQ(r.mAnimType, LOOSEBALL_ANIM_KICK);
    all.push_back(&r);
  }
  EXPECT_EQ(LooseBallAnims::mTrapBallInfo.mnAnimID, GANIM_TRAP_ATTACK);
  EXPECT_EQ(LooseBallAnims::mTrapBallInfo.mAnimType, LOOSEBALL_ANIM_TRAP);
  all.push_back(&LooseBallAnims::mTrapBallInfo);
  EXPECT_EQ(LooseBallAnims::mAttackSTSInfo.mAnimType, LOOSEBALL_ANIM_ATTACK);
  all.push_back(&LooseBallAnims::mAttackSTSInfo);
  for (const LooseBallInfo& r : LooseBallAnims::mSwatSTSInfo) {
    EXPECT_EQ(r.mAnimType, LOOSEBALL_ANIM_SWAT);
    all.push_back(&r);
  }
  for (const LooseBallInfo* r : all) {
    EXPECT_GT(r->mfPickupTime, 0.0f) << r->mnAnimID;
    EXPECT_LT(r->mfPickupTime, 1.0f) << r->mnAnimID;
    EXPECT_GT(r->mfAnimDuration, 0.0f) << r->mnAnimID;
    EXPECT_GT(r->mfPickupDistance, 0.0f) << r->mnAnimID;
    EXPECT_NEAR(r->mfPickupDistance, std::hypot(r->mv3PickupPos.x, r->mv3PickupPos.y), 1e-4f);
    // The ball joint never sinks below the ball's radius at a pickup.
    EXPECT_GE(r->mv3PickupPos.z, BALL_RADIUS - 1e-3f) << r->mnAnimID;
  }
  // The mirrored dives reach to opposite sides.
  EXPECT_GT(LooseBallAnims::mpLooseBallInfo[4].mv3PickupPos.y * LooseBallAnims::mpLooseBallInfo[6].mv3PickupPos.y, -1e9f);
  EXPECT_LT(LooseBallAnims::mpLooseBallInfo[4].mv3PickupPos.y * LooseBallAnims::mpLooseBallInfo[6].mv3PickupPos.y, 0.0f);
}

// ---- the tests ----------------------------------------------------------------------------------

// In the box, entering it within 0.3 s over the front or the side, or not.
TEST_F(LooseBallTest, ALooseBallIsCloseInTheBoxOrEnteringItSoon) {
  Goalie* g = KeeperAt(-18.0f, 0.0f);
  struct Case {
    tzVector3 at, v;
    bool close;
  };
  const Case cases[] = {
      {V(-15.0f, 0.0f, 0.2f), V(0, 0, 0), true},        // inside
      {V(-12.0f, 0.0f, 0.2f), V(0, 0, 0), false},       // in front, still
      {V(-12.0f, 0.0f, 0.2f), V(-6.0f, 0, 0), true},    // in front, 0.25 s away
      {V(-12.0f, 0.0f, 0.2f), V(-4.0f, 0, 0), false},   // 0.375 s away
      {V(-12.0f, 3.0f, 0.2f), V(-6.0f, 10.0f, 0), false},  // crossing the front wide, then no side entry
      {V(-17.0f, 6.0f, 0.2f), V(0, -6.0f, 0), true},    // over the side
      {V(-17.0f, 6.0f, 0.2f), V(0, 6.0f, 0), false},    // away from it
      {V(5.0f, 0.0f, 0.2f), V(-30.0f, 0, 0), false},    // the other half
  };
  for (const Case& c : cases) {
    Launch(c.at, c.v);
    EXPECT_EQ(g->IsLooseBallClose(0.0f), c.close) << c.at.x << " " << c.at.y;
  }
  // Held or passed: not loose.
  Launch(V(-15.0f, 0.0f, 0.2f), V(0, 0, 0));
  m_Ball->m_pPassTarget = m_Fielders[1][0];
  EXPECT_FALSE(g->IsLooseBallClose(0.0f));
  m_Ball->m_pPassTarget = nullptr;
}

// ---- planning -----------------------------------------------------------------------------------

// Rolling at 12 toward the goal mouth 5 m out the ball is saved; rolling wide
// of the posts it is not.
TEST_F(LooseBallTest, ABallRollingAtTheMouthIsSavedOneRollingWideIsNot) {
  ClearTheBox();
  Goalie* g = KeeperAt(-19.0f, 0.0f);
  Launch(V(-14.0f, 0.0f, BALL_RADIUS), V(-12.0f, 0.0f, 0.0f));
  EXPECT_TRUE(g->IsLooseBallTowardNet());
  g->InitActionLooseBallSetup();
  EXPECT_TRUE(g->mGoalieActionState == GOALIEACTION_SAVE_SETUP || g->mGoalieActionState == GOALIEACTION_SAVE ||
              g->mGoalieActionState == GOALIEACTION_SAVE_REPOSITION)
      << gStateInfo[g->mGoalieActionState].name;

  g = KeeperAt(-19.0f, 0.0f);
  Launch(V(-14.0f, 0.0f, BALL_RADIUS), V(-12.0f, 4.0f, 0.0f));
  EXPECT_FALSE(g->IsLooseBallTowardNet());
  g->InitActionLooseBallSetup();
  EXPECT_NE(g->mGoalieActionState, GOALIEACTION_SAVE_SETUP);
  EXPECT_NE(g->mGoalieActionState, GOALIEACTION_SAVE);
}

// A low ball 3 m in front of the box: the keeper stays when an opponent is
// nearer, and runs to kick it when it is nearer itself.
TEST_F(LooseBallTest, ALowBallInFrontOfTheBoxIsKickedOnlyWhenTheKeeperIsNearer) {
  ClearTheBox();
  Goalie* g = KeeperAt(-15.0f, 0.0f);
  Place(m_Fielders[1][0], V(-9.5f, 0.0f, 0.0f));
  Launch(V(-10.5f, 0.0f, BALL_RADIUS), V(0, 0, 0));
  g->InitActionLooseBallSetup();
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE);

  g = KeeperAt(-12.0f, 0.0f);
  Place(m_Fielders[1][0], V(-6.0f, 0.0f, 0.0f));
  Launch(V(-10.5f, 0.0f, BALL_RADIUS), V(0, 0, 0));
  g->InitActionLooseBallSetup();
  EXPECT_EQ(g->mpLooseBallInfo, &LooseBallAnims::mLooseBallKickInfo[1]);
  EXPECT_TRUE(g->mGoalieActionState == GOALIEACTION_LOOSEBALL_PICKUP ||
              g->mGoalieActionState == GOALIEACTION_LOOSEBALL_PURSUE_ROLLING)
      << gStateInfo[g->mGoalieActionState].name;
}

// A ball resting on the goal line before the mouth is picked up whatever the
// distance; the same ball deep in the box but away from the line is run to.
TEST_F(LooseBallTest, ABallRestingAtTheGoalMouthIsPickedUpFromAnyDistance) {
  ClearTheBox();
  Goalie* g = KeeperAt(-15.0f, 3.0f);
  Launch(V(-GoalLineX() + 0.4f, -1.0f, BALL_RADIUS), V(0, 0, 0));
  g->InitActionLooseBallSetup();
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_LOOSEBALL_PICKUP);
  ASSERT_NE(g->mpLooseBallInfo, nullptr);
  EXPECT_EQ(g->mpLooseBallInfo->mAnimType, LOOSEBALL_ANIM_PICKUP);

  g = KeeperAt(-15.0f, 3.0f);
  Launch(V(-17.0f, -3.0f, BALL_RADIUS), V(0, 0, 0));
  g->InitActionLooseBallSetup();
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_LOOSEBALL_PURSUE_ROLLING);
}

// A path change during a bouncing pursuit makes the keeper plan again.
TEST_F(LooseBallTest, APathChangeDuringABouncingPursuitReplans) {
  ClearTheBox();
  Goalie* g = KeeperAt(-18.0f, 0.0f);
  Launch(V(-14.0f, 2.0f, 2.5f), V(-1.0f, 0.0f, 4.0f));
  g->InitActionLooseBallPursueBouncing(V(-15.0f, 2.0f, 0.5f), 1.0f);
  g->muBallChangeCount = m_Ball->m_bBallPathChangeCount;
  g->ActionLooseBallPursueBouncing(kTick);
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_LOOSEBALL_PURSUE_BOUNCING);
  EXPECT_NEAR(g->mfTargetTime, 1.0f - kTick, 1e-4f);
  ++m_Ball->m_bBallPathChangeCount;
  g->mv3TargetPosition = V(-15.0f, 2.0f, 0.5f);
  g->ActionLooseBallPursueBouncing(kTick);
  // The plan was made again: it took the ball's new count.
  EXPECT_EQ(g->muBallChangeCount, m_Ball->m_bBallPathChangeCount);
}

// ---- the pickup ---------------------------------------------------------------------------------

// A ball nearer than the clip's reach starts the clip part-way, by the
// share of the reach it lacks.
TEST_F(LooseBallTest, APickupOfANearBallStartsTheClipPartWay) {
  Goalie* g = KeeperAt(-18.0f, 0.0f);
  const LooseBallInfo& pick = LooseBallAnims::mpLooseBallInfo[1];
  struct Case {
    f32 share;
  };
  for (const Case& c : {Case{0.5f}, Case{0.0f}, Case{1.0f}, Case{1.5f}}) {
    g = KeeperAt(-18.0f, 0.0f);
    g->mpLooseBallInfo = &pick;
    g->InitActionLooseBallPickup(c.share * pick.mfPickupDistance, false);
    EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_LOOSEBALL_PICKUP);
    EXPECT_EQ(g->m_eAnimID, pick.mnAnimID);
    const f32 expected = c.share < 1.0f ? (1.0f - c.share) * pick.mfPickupTime : 0.0f;
    EXPECT_NEAR(g->mfTargetTime, expected, 1e-4f) << c.share;
    EXPECT_NEAR(g->m_pCurrentAnimController->m_fTime, expected, 1e-4f) << c.share;
    EXPECT_EQ(g->mfWaitTime, -1.0f);
  }
}

// Drawing the ball in never pulls it behind the goal line: the keeper steps
// out instead; when the hand-in has run it holds the ball.
TEST_F(LooseBallTest, APickupNeverPullsTheBallBehindTheLine) {
  // Facing its own goal on the line, the hands reach behind it.
  Goalie* g = KeeperAt(-GoalLineX() + 0.1f, 0.0f, 0x8000);
  g->mpLooseBallInfo = &LooseBallAnims::mpLooseBallInfo[1];
  Launch(V(-GoalLineX() + 0.3f, 0.0f, BALL_RADIUS), V(0, 0, 0));
  g->InitActionLooseBallPickup(0.0f, false);
  // Posed at the contact, the clip blended in fully.
  for (int i = 0; i < 10; ++i) {
    g->cCharacter::Update(kTick);
    g->m_pCurrentAnimController->m_fTime = g->mpLooseBallInfo->mfPickupTime;
    Pose(g);
  }
  g->SetPosition(V(-GoalLineX() + 0.1f, 0.0f, 0.0f));
  Pose(g);
  g->m_pCurrentAnimController->m_fTime = g->mpLooseBallInfo->mfPickupTime;
  ASSERT_LT(g->GetJointPosition(g->m_nBallJointIndex).x, -GoalLineX()) << "the case needs the hands behind the line";
  g->InitiatePickup();
  EXPECT_NEAR(g->mfWaitTime, 0.1f, 1e-5f);
  const f32 keeperBefore = g->m_v3Position.x;
  g->m_tNoPickupTimer.SetSeconds(0.05f);
  g->ActionLooseBallPickup(kTick);
  EXPECT_GE(m_Ball->m_v3Position.x, -GoalLineX() - 1e-3f);
  EXPECT_GT(g->m_v3Position.x, keeperBefore);
  g->m_tNoPickupTimer.SetSeconds(0.0f);
  g->ActionLooseBallPickup(kTick);
  EXPECT_EQ(g->GetBall(), m_Ball);
}

// A catch during a perfect pass's slow motion puts the match back at speed
// 1 and ends the pass's flags.
TEST_F(LooseBallTest, ACatchInSlowMotionRestoresNormalSpeed) {
  Goalie* g = KeeperAt(-18.0f, 0.0f);
  Launch(V(-17.5f, 0.0f, 0.9f), V(-1.0f, 0, 0));
  FixedUpdateTask::mTimeScale = 0.25f;
  m_Ball->mbIsPerfectPass = true;
  m_Ball->mbIsVolleyPass = true;
  m_Ball->m_tShotTimer.SetSeconds(1.0f);
  g->GoalieCatchBall(true);
  EXPECT_EQ(FixedUpdateTask::mTimeScale, 1.0f);
  EXPECT_EQ(g->GetBall(), m_Ball);
  EXPECT_FALSE(m_Ball->mbIsPerfectPass);
  EXPECT_FALSE(m_Ball->mbIsVolleyPass);
  EXPECT_EQ(m_Ball->m_tShotTimer.m_uPackedTime, 0u);
}

// ---- the pounce ---------------------------------------------------------------------------------

// The pounce's contact: a carrier holding the star is robbed, not knocked
// over; through the contact callback any carrier who can be is knocked over
// whatever the distance; found by the hands, only within the bodies' reach.
TEST_F(LooseBallTest, APounceKnocksOverOnlyWhomItCanAndReachesAndAlwaysTakesTheBall) {
  f32 mine = 0.0f, theirs = 0.0f;
  if (m_Keeper->m_pPhysicsCharacter != nullptr) m_Keeper->m_pPhysicsCharacter->GetRadius(&mine);
  if (m_Fielders[1][0]->m_pPhysicsCharacter != nullptr) m_Fielders[1][0]->m_pPhysicsCharacter->GetRadius(&theirs);
  const f32 reach = mine + theirs + 0.5f;
  struct Case {
    f32 apart;
    bool star, checkReach, knocked;
  };
  const Case cases[] = {{reach - 0.1f, true, false, false}, {reach - 0.1f, false, false, true},
                        {3.0f, false, false, true},         {reach + 0.1f, false, true, false},
                        {reach - 0.1f, false, true, true},  {reach - 0.1f, true, true, false}};
  for (const Case& c : cases) {
    gbNoAttackCarrier = false;
    Goalie* g = KeeperAt(-18.0f, 0.0f);
    cFielder* carrier = Carrier(V(-18.0f + c.apart, 0.0f, 0.0f));
    StandUp(carrier);
    carrier->m_eActionState = ACTION_NEED_ACTION;
    carrier->m_ePowerup = c.star ? POWER_UP_STAR : POWER_UP_NONE;
    g->ExecutePounce(carrier, c.checkReach);
    EXPECT_EQ(g->GetBall(), m_Ball) << c.apart << c.star << c.checkReach;
    EXPECT_EQ(carrier->GetBall(), nullptr);
    EXPECT_EQ(carrier->m_eActionState == ACTION_SLIDE_ATTACK_REACT, c.knocked) << c.apart << c.star << c.checkReach;
    EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_PURSUE_BALL_POUNCE);
    EXPECT_EQ(g->m_eAnimID, GANIM_CATCH_LO);
    g->ReleaseBall();
    carrier->m_ePowerup = POWER_UP_NONE;
  }
}

// With the attack switch off the keeper never pursues nor pounces by itself,
// yet a carrier who runs into it is robbed.
TEST_F(LooseBallTest, WithoutAttacksTheKeeperStaysYetACarrierRunningIntoItIsRobbed) {
  gbNoAttackCarrier = true;
  ClearTheBox();
  Goalie* g = KeeperAt(-18.0f, 0.0f);
  cFielder* carrier = Carrier(V(-17.0f, 0.0f, 0.0f));
  EXPECT_FALSE(g->IsWithinPounceRange());
  g->UpdateActionState(kTick);
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE);
  CollisionPlayerPlayerData data;
  data.pPlayer1 = g;
  data.pPlayer2 = carrier;
  g->CollideWithCharacterCallback(&data);
  EXPECT_EQ(g->GetBall(), m_Ball);
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_PURSUE_BALL_POUNCE);

  // With attacks on, the near carrier is pounced on from positioning.
  g->ReleaseBall();
  gbNoAttackCarrier = false;
  g = KeeperAt(-18.0f, 0.0f);
  carrier = Carrier(V(-17.0f, 0.0f, 0.0f));
  EXPECT_TRUE(g->IsWithinPounceRange());
  g->UpdateActionState(kTick);
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_PURSUE_BALL_POUNCE);
  EXPECT_EQ(g->m_eAnimID, GANIM_TRAP_ATTACK);
}

// ---- the crouch ---------------------------------------------------------------------------------

// Crouched against a carrier who stops winding up, the keeper goes back to
// positioning and moves in the same update; while the carrier shoots it stays.
TEST_F(LooseBallTest, ACrouchAgainstACarrierWhoStopsWindingUpReturnsAndMovesAtOnce) {
  ClearTheBox();
  Goalie* g = KeeperAt(-19.0f, 0.0f);
  cFielder* carrier = Carrier(V(-10.0f, 2.0f, 0.0f));
  g->InitActionPreCrouch();
  ASSERT_EQ(g->mGoalieActionState, GOALIEACTION_PRE_CROUCH);
  EXPECT_EQ(g->m_eAnimID, GANIM_CROUCH);
  carrier->m_eActionState = ACTION_SHOT;
  g->ActionPreCrouch(kTick);
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_PRE_CROUCH);
  carrier->m_eActionState = ACTION_NEED_ACTION;
  g->mDebugDesiredPos = V(100.0f, 100.0f, 0.0f);
  g->ActionPreCrouch(kTick);
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE);
  // The positioning ran: it set its target.
  EXPECT_LT(g->mDebugDesiredPos.x, 0.0f);
  // A team-mate with the ball ends the crouch too, and a free ball without
  // a pass or shot.
  carrier->ReleaseBall();
  g->InitActionPreCrouch();
  g->ActionPreCrouch(kTick);
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE);
}

}  // namespace
}  // namespace looseball
}  // namespace goalietest
