// The goalkeeper with the ball and against passes and carriers: the clip of a
// distribution by the team-mate's distance (and a human's aim), the release at
// the clip's trigger, the clearance's launch, the interception of a pass into
// the box, the carrier in range and the protect clips of a bump.  The keeper
// is the default disc's.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/goaliesave.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"
#include "tests/global/ai/goalie_fixture.h"

namespace goalietest {
namespace distribute {
namespace {

// A pad whose aim button is pressed as hard as the case says.
class AimPad : public playertest::ScriptedStickPad {
public:
  float GetPressure(int button, bool) override { return button == PAD_AIM ? m_fAim : 0.0f; }
  f32 m_fAim = 0.0f;
};

class DistributeTest : public KeeperMatch {
protected:
  void SetUp() override {
    KeeperMatch::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    m_Keeper = DiscKeeper(0);
    GoalieSave::InitData(m_Keeper);
    // The bare keeper's destruction forgot the tables the disc keeper built.
    LooseBallAnims::Init(m_Keeper);
    FakeBallWorld::Init(m_Ball);
    m_Events->AddEventHandler(&DistributeTest::Hear, this, EVENT_ALL_GROUPS);
  }
  void TearDown() override {
    for (Goalie* g : m_Goalies)
      if (g != nullptr && g->GetBall() != nullptr) g->ReleaseBall();
    for (cFielder* f : m_Fielders[1])
      if (f->GetBall() != nullptr) f->ReleaseBall();
    KeeperMatch::TearDown();
  }
  static void Hear(Event* event, void* param) {
    if (event->m_uEventID == GE_GOALIE_RELEASE) ++static_cast<DistributeTest*>(param)->m_nReleases;
  }
  int Releases() {
    m_nReleases = 0;
    m_Events->DispatchEvents();
    return m_nReleases;
  }
  static void Pose(Goalie* g) {
    g->PrePhysicsUpdate(kTick);
    g->PostPhysicsUpdate();
  }
  // The home keeper (goal at -x) out from its line, facing as given, posed.
  Goalie* KeeperAt(f32 x, f32 y, u16 facing = 0) {
    Goalie* g = m_Keeper;
    Place(g, V(x, y, 0.0f));
    g->m_aActualFacingDirection = g->m_aDesiredFacingDirection = facing;
    if (g->m_pPhysicsCharacter != nullptr) g->m_pPhysicsCharacter->SetFacingDirection(facing);
    g->InitActionMove();
    Pose(g);
    Place(g, V(x, y, 0.0f));
    return g;
  }
  // Every home field player at the point; the opponents far up the pitch.
  void TeamMatesAt(const tzVector3& at) {
    for (cFielder* f : m_Fielders[0]) Place(f, at);
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) Place(m_Fielders[1][i], V(15.0f, -6.0f + 4.0f * i, 0.0f));
  }
  void Hold(Goalie* g) {
    PlaceBall(g->m_v3Position);
    g->PickupBall(m_Ball);
  }
  Goalie* m_Keeper = nullptr;
  int m_nReleases = 0;
};

// ---- the distribution's clip --------------------------------------------------------------------

// The computer throws overhand to a team-mate 10 m away, underhand 5 m away
// (no opponent near it) and kicks 15 m away; a team-mate nearer than 4 m
// is no target, and with none better the keeper kicks long without one.  A
// nearer team-mate stands in for a near one that nobody could receive.
TEST_F(DistributeTest, TheComputerServesByTheTeamMatesDistanceOrKicksLongWithoutAViableOne) {
  struct Case {
    f32 distance;
    s32 clip;
    bool target;
  };
  const Case cases[] = {{10.0f, GANIM_THROW_LONG, true}, {5.0f, GANIM_THROW_SHORT, true}, {15.0f, GANIM_KICK_LONG, true},
                        {3.5f, GANIM_KICK_LONG, false},  {7.5f, GANIM_THROW_LONG, true},  {13.5f, GANIM_KICK_LONG, true}};
  for (const Case& c : cases) {
    Goalie* g = KeeperAt(-16.0f, 0.0f);
    TeamMatesAt(V(-16.0f + c.distance, 0.0f, 0.0f));
    Hold(g);
    g->InitActionPass(true);
    EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_PASS) << c.distance;
    EXPECT_EQ(g->m_eAnimID, c.clip) << c.distance;
    EXPECT_EQ(g->mpPassTarget != nullptr, c.target) << c.distance;
    EXPECT_EQ(g->m_eMovementState, MOVEMENT_FROM_ANIM_SEEK) << c.distance;
    g->ReleaseBall();
  }
  // An opponent within 3 m of a team-mate 5 m away spoils it.
  Goalie* g = KeeperAt(-16.0f, 0.0f);
  TeamMatesAt(V(-11.0f, 0.0f, 0.0f));
  Place(m_Fielders[1][0], V(-11.0f, 2.5f, 0.0f));
  EXPECT_FALSE(g->IsTargetViable(m_Fielders[0][0]));
  Place(m_Fielders[1][0], V(-11.0f, 3.5f, 0.0f));
  EXPECT_TRUE(g->IsTargetViable(m_Fielders[0][0]));
  // One that is down does not count.
  Place(m_Fielders[1][0], V(-11.0f, 1.0f, 0.0f));
  KnockDown(m_Fielders[1][0]);
  EXPECT_TRUE(g->IsTargetViable(m_Fielders[0][0]));
  // Deeper than the keeper inside the box's width, or in the other half: no.
  Place(m_Fielders[0][1], V(-20.0f, 4.0f, 0.0f));
  EXPECT_FALSE(g->IsTargetViable(m_Fielders[0][1]));
  Place(m_Fielders[0][1], V(-20.0f, 8.0f, 0.0f));
  EXPECT_TRUE(g->IsTargetViable(m_Fielders[0][1]));
  Place(m_Fielders[0][1], V(1.0f, 0.0f, 0.0f));
  EXPECT_FALSE(g->IsTargetViable(m_Fielders[0][1]));
}

// A near team-mate that is no target gives way to the team-mate nearest the
// centre spot.
TEST_F(DistributeTest, ANearChoiceGivesWayToTheTeamMateNearestTheCentreSpot) {
  Goalie* g = KeeperAt(-16.0f, 0.0f);
  TeamMatesAt(V(-12.5f, 0.0f, 0.0f));
  Place(m_Fielders[0][2], V(-6.0f, 1.0f, 0.0f));
  Place(m_Fielders[0][3], V(-9.0f, -1.0f, 0.0f));
  // Whatever the aim picks, the served team-mate is a viable one.
  cPlayer* target = g->FindOpenPassTarget();
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target == m_Fielders[0][2] || target == m_Fielders[0][3]);
  Hold(g);
  g->InitActionPass(true);
  EXPECT_NE(g->mpPassTarget, nullptr);
  EXPECT_TRUE(g->IsTargetViable(g->mpPassTarget));
}

// A human keeper kicks when the aim is pressed beyond 0.8, even to a near
// team-mate; below it, it throws by the distance.
TEST_F(DistributeTest, AHumanKeeperKicksWithTheAimPressedHard) {
  AimPad pad;
  pad.m_nPadNum = 0;
  struct Case {
    f32 aim, distance;
    s32 clip;
  };
  const Case cases[] = {{0.9f, 5.0f, GANIM_KICK_LONG},   {0.8f, 5.0f, GANIM_THROW_SHORT},
                        {0.5f, 10.0f, GANIM_THROW_LONG}, {0.0f, 15.0f, GANIM_THROW_LONG}};
  for (const Case& c : cases) {
    Goalie* g = KeeperAt(-16.0f, 0.0f);
    g->SetAIPad(Pad(0));
    cGlobalPad* own = Pad(0)->m_pGlobalPad;
    Pad(0)->m_pGlobalPad = &pad;
    pad.m_fAim = c.aim;
    TeamMatesAt(V(-16.0f + c.distance, 0.0f, 0.0f));
    Hold(g);
    g->InitActionPass(true);
    EXPECT_EQ(g->m_eAnimID, c.clip) << c.aim << " " << c.distance;
    g->ReleaseBall();
    Pad(0)->m_pGlobalPad = own;
    g->SetAIPad(nullptr);
  }
}

// ---- the release --------------------------------------------------------------------------------

// The disc's distribution clips and the swat carry the release trigger
// inside the clip, the kicks of a loose ball and the swat their contact
// before it.
struct TriggerTimes {
  f32 release = -1.0f, contact = -1.0f;
};
bool CollectTrigger(f32 time, f32, u32 trigger, u32, void* data) {
  TriggerTimes* t = static_cast<TriggerTimes*>(data);
  if (trigger == 0xB631C31Au) t->release = time;
  if (trigger == 0xCF84E7CDu) t->contact = time;
  return true;
}

TEST_F(DistributeTest, TheDiscsReleaseClipsCarryTheReleaseTriggerAfterTheirContact) {
  struct Case {
    s32 clip;
    bool contact;
  };
  const Case cases[] = {{GANIM_THROW_LONG, false}, {GANIM_THROW_SHORT, false}, {GANIM_KICK_LONG, false},
                        {GANIM_KICK_GOAL, true},   {GANIM_RUN_KICK_GOAL, true}, {GANIM_SWAT_BALL_R, true},
                        {GANIM_SWAT_BALL_L, true}};
  for (const Case& c : cases) {
    TriggerTimes t;
    GetAnimTriggerInfo(m_Keeper, c.clip, &CollectTrigger, &t);
    EXPECT_GT(t.release, 0.0f) << c.clip;
    EXPECT_LT(t.release, 1.0f) << c.clip;
    if (c.contact) {
      EXPECT_GT(t.contact, 0.0f) << c.clip;
      EXPECT_LT(t.contact, t.release) << c.clip;
    }
  }
}

// A kick to a far team-mate is lofted and raises the release event first;
// the clip then plays out into positioning.
TEST_F(DistributeTest, ALoftedPassRaisesTheReleaseEventAndTheClipEndsInPositioning) {
  Goalie* g = KeeperAt(-16.0f, 0.0f);
  TeamMatesAt(V(-1.0f, 0.0f, 0.0f));
  Hold(g);
  g->InitActionPass(true);
  ASSERT_EQ(g->m_eAnimID, GANIM_KICK_LONG);
  Releases();
  g->DoPassRelease();
  EXPECT_EQ(g->GetBall(), nullptr);
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  EXPECT_NE(m_Ball->m_pPassTarget, nullptr);
  EXPECT_EQ(Releases(), 1);
  for (int step = 0; step < 60 && g->mGoalieActionState == GOALIEACTION_PASS; ++step) {
    g->UpdateActionState(kTick);
    g->m_pCurrentAnimController->m_fTime = std::fmin(1.0f, g->m_pCurrentAnimController->m_fTime + 0.05f);
  }
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE);
}

// A throw is no lofted pass: no release event.
TEST_F(DistributeTest, AThrowReleasesWithoutTheEvent) {
  Goalie* g = KeeperAt(-16.0f, 0.0f);
  TeamMatesAt(V(-6.0f, 0.0f, 0.0f));
  Hold(g);
  g->InitActionPass(true);
  ASSERT_EQ(g->m_eAnimID, GANIM_THROW_LONG);
  Releases();
  g->DoPassRelease();
  EXPECT_EQ(g->GetBall(), nullptr);
  EXPECT_NE(m_Ball->m_pPassTarget, nullptr);
  EXPECT_EQ(Releases(), 0);
  // Without the ball nothing more happens.
  g->DoPassRelease();
  EXPECT_EQ(Releases(), 0);
}

// A clearance goes at 12 to 16 m/s, 50 to 60 degrees up, up the keeper's
// side, never more than 30.2 degrees off its facing nor 59.2 degrees off
// straight into the pitch; the event is raised and neither may pick the
// ball up for a moment.
TEST_F(DistributeTest, AClearanceKeepsToItsSpeedElevationAndCones) {
  struct Case {
    f32 x, y;
    u16 facing;
  };
  const Case cases[] = {{-16.0f, 2.0f, 0},       {-16.0f, -2.0f, 0},     {-16.0f, 3.0f, 0x3000}, {-16.0f, -3.0f, 0xD000},
                        {16.0f, 2.0f, 0x8000},   {16.0f, -3.0f, 0x5000}, {-18.0f, 0.5f, 0xE000}, {18.0f, 1.0f, 0xB000}};
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      tzDefaultSeed = 77u + 13u * round;
      Goalie* g = KeeperAt(c.x, c.y, c.facing);
      if (c.x > 0.0f) m_Keeper->m_pTeam = &m_Teams[1];
      Hold(g);
      g->InitActionPass(false);
      ASSERT_EQ(g->mpPassTarget, nullptr);
      Releases();
      g->DoPassRelease();
      m_Keeper->m_pTeam = &m_Teams[0];
      ASSERT_EQ(g->GetBall(), nullptr);
      const tzVector3 v = m_Ball->m_v3Velocity;
      const f32 speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      EXPECT_GE(speed, 12.0f - 1e-3f);
      EXPECT_LE(speed, 16.0f + 1e-3f);
      const f32 elevation = std::atan2(v.z, std::hypot(v.x, v.y)) * 180.0f / 3.14159265f;
      EXPECT_GE(elevation, 50.0f - 0.01f);
      EXPECT_LE(elevation, 60.0f + 0.01f);
      const u16 heading = static_cast<u16>(static_cast<s32>(std::atan2(v.y, v.x) * 32768.0f / 3.14159265f));
      EXPECT_LE(AngleApart(heading, c.facing), 0x157C + 2) << c.x << " " << c.facing;
      EXPECT_LE(AngleApart(heading, c.x > 0.0f ? 0x8000 : 0), 0x2A10 + 2) << c.x;
      // Up the keeper's side where its facing allows.
      if (AngleApart(c.facing, c.x > 0.0f ? 0x8000 : 0) == 0) {
        EXPECT_EQ(v.y > 0.0f, c.y > 0.0f);
      }
      EXPECT_EQ(Releases(), 1);
      EXPECT_NEAR(g->m_tNoPickupTimer.GetSeconds(), 0.25f, 0.02f);
      EXPECT_NEAR(m_Ball->m_tNoPickupTimer.GetSeconds(), 0.15f, 0.02f);
    }
  }
}

// ---- interceptions ------------------------------------------------------------------------------------

class InterceptTest : public DistributeTest {
protected:
  // A pass from the point at the speed to an opponent standing beyond the
  // keeper, arriving in the given time.
  void PassAt(const tzVector3& from, const tzVector3& velocity, cFielder* receiver, f32 arrives) {
    m_Ball->SetPosition(from);
    m_Ball->SetVelocity(velocity, SPINTYPE_NONE, nullptr);
    m_Ball->m_pPassTarget = receiver;
    m_Ball->m_v3PassIntercept = receiver->m_v3Position;
    m_Ball->m_tPassTargetTimer.SetSeconds(arrives);
    FakeBallWorld::InvalidateBallCache();
  }
};

// A pass met deep in the box (more than 2 inside its edge) may be caught;
// one met nearer the edge is only parried, punched or blocked.
TEST_F(InterceptTest, APassDeepInTheBoxMayBeCaughtNearerTheEdgeOnlyDeflected) {
  struct Case {
    f32 keeperX;
    bool deep;
  };
  const Case cases[] = {{-18.0f, true}, {-17.0f, true}, {-14.5f, false}, {-12.8f, false}};
  for (const Case& c : cases) {
    Goalie* g = KeeperAt(c.keeperX, 0.0f, 0);
    Place(m_Fielders[1][0], V(c.keeperX - 1.5f, 0.0f, 0.0f));
    PassAt(V(c.keeperX + 6.0f, 0.0f, 0.9f), V(-10.0f, 0.0f, 0.0f), m_Fielders[1][0], 0.75f);
    g->mpSaveData = nullptr;
    const bool can = g->CanInterceptPass();
    ASSERT_TRUE(can) << c.keeperX;
    ASSERT_NE(g->mpSaveData, nullptr);
    const bool isCatch = (g->mpSaveData->muSaveType & GOALIESAVE_CATCHES) != 0;
    if (c.deep)
      EXPECT_TRUE(isCatch) << c.keeperX;
    else
      EXPECT_FALSE(isCatch) << c.keeperX;
    // Facing the ball, the save timed for it.
    EXPECT_LE(AngleApart(g->m_aDesiredFacingDirection, 0), 2);
    EXPECT_GE(g->mfWaitTime, 0.0f);
  }
}

// A pass whose best save would meet it farther than the tolerance is not
// tried; the keeper goes on positioning.
TEST_F(InterceptTest, APassNoSaveReachesWithinTheToleranceIsNotTried) {
  Goalie* g = KeeperAt(-18.0f, 0.0f, 0);
  Place(m_Fielders[1][0], V(-19.5f, 0.0f, 0.0f));
  PassAt(V(-12.0f, 0.0f, 0.9f), V(-10.0f, 0.0f, 0.0f), m_Fielders[1][0], 0.75f);
  g->GetGoalieTweaks()->fInterceptSaveTolerance = 0.5f;
  EXPECT_TRUE(g->CanInterceptPass());
  g->GetGoalieTweaks()->fInterceptSaveTolerance = 0.0f;
  EXPECT_FALSE(g->CanInterceptPass());
  EXPECT_EQ(g->mpSaveData, nullptr);
  g->GetGoalieTweaks()->fInterceptSaveTolerance = 0.5f;
  // A pass passing well wide of the keeper meets no save.
  Place(m_Fielders[1][0], V(-19.5f, 4.0f, 0.0f));
  PassAt(V(-12.0f, 4.0f, 0.9f), V(-10.0f, 0.0f, 0.0f), m_Fielders[1][0], 0.75f);
  EXPECT_FALSE(g->CanInterceptPass());
  // No pass, no interception.
  m_Ball->m_pPassTarget = nullptr;
  EXPECT_FALSE(g->CanInterceptPass());
}

// Waiting for the interception the save starts once the wait is run down;
// a pass gone sends the keeper back to positioning.
TEST_F(InterceptTest, TheWaitingInterceptionStartsItsSaveOrEndsWithThePass) {
  Goalie* g = KeeperAt(-18.0f, 0.0f, 0);
  Place(m_Fielders[1][0], V(-19.5f, 0.0f, 0.0f));
  PassAt(V(-9.0f, 0.0f, 0.9f), V(-10.0f, 0.0f, 0.0f), m_Fielders[1][0], 1.0f);
  ASSERT_TRUE(g->CanInterceptPass());
  g->mGoalieActionState = GOALIEACTION_PASS_INTERCEPT;
  g->mnSubstate = 1;
  g->mfWaitTime = 0.1f;
  g->ActionPassIntercept(kTick);
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_PASS_INTERCEPT);
  for (int i = 0; i < 5 && g->mGoalieActionState == GOALIEACTION_PASS_INTERCEPT; ++i) g->ActionPassIntercept(kTick);
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_SAVE);
  g->InitActionMove();
  g->mGoalieActionState = GOALIEACTION_PASS_INTERCEPT;
  g->mnSubstate = 1;
  m_Ball->m_pPassTarget = nullptr;
  g->ActionPassIntercept(kTick);
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE);
}

// ---- the carrier ----------------------------------------------------------------------------------------

// An opposing carrier in the box within the range is in range; one outside
// the box, beyond the range, a team-mate or one starting a super shot is not.
TEST_F(DistributeTest, ACarrierInTheBoxWithinRangeIsInRangeUnlessItStartsASuperShot) {
  Goalie* g = KeeperAt(-18.0f, 0.0f);
  cFielder* carrier = m_Fielders[1][0];
  struct Case {
    f32 x, y;
    eFielderActionState action;
    bool inRange;
  };
  const Case cases[] = {{-15.0f, 0.0f, ACTION_NEED_ACTION, true},   {-14.2f, 0.0f, ACTION_NEED_ACTION, true},
                        {-13.0f, 0.0f, ACTION_NEED_ACTION, false},  {-18.0f, 4.2f, ACTION_NEED_ACTION, false},
                        {-15.0f, 0.0f, ACTION_SHOOT_TO_SCORE, false}, {-16.0f, 2.0f, ACTION_SHOT, true}};
  for (const Case& c : cases) {
    Place(carrier, V(c.x, c.y, 0.0f));
    PlaceBall(carrier->m_v3Position);
    if (carrier->GetBall() == nullptr) carrier->PickupBall(m_Ball);
    carrier->m_eActionState = c.action;
    EXPECT_EQ(g->IsOpponentBallCarrierInRange(4.0f), c.inRange) << c.x << " " << c.y;
  }
  carrier->m_eActionState = ACTION_NEED_ACTION;
  carrier->ReleaseBall();
  Place(m_Fielders[0][0], V(-15.0f, 0.0f, 0.0f));
  PlaceBall(m_Fielders[0][0]->m_v3Position);
  m_Fielders[0][0]->PickupBall(m_Ball);
  EXPECT_FALSE(g->IsOpponentBallCarrierInRange(4.0f));
  m_Fielders[0][0]->ReleaseBall();
}

// Pursuing a carrier who starts a super shot, the keeper goes back to
// positioning.
TEST_F(DistributeTest, APursuedCarrierStartingASuperShotIsLeft) {
  Goalie* g = KeeperAt(-18.0f, 0.0f);
  cFielder* carrier = m_Fielders[1][0];
  Place(carrier, V(-15.0f, 1.0f, 0.0f));
  PlaceBall(carrier->m_v3Position);
  carrier->PickupBall(m_Ball);
  g->mGoalieActionState = GOALIEACTION_PURSUE_BALL_CARRIER;
  g->mpLooseBallInfo = &LooseBallAnims::mTrapBallInfo;
  g->ActionPursueBallCarrier(kTick);
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_PURSUE_BALL_CARRIER);
  carrier->m_eActionState = ACTION_SHOOT_TO_SCORE;
  g->ActionPursueBallCarrier(kTick);
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE);
  carrier->m_eActionState = ACTION_NEED_ACTION;
  carrier->ReleaseBall();
}

// A bump while holding the ball: the front protect clip from ahead or behind,
// the left one from the left, the right one from the right; the bumper
// reacts.  A team-mate's bump does nothing.
TEST_F(DistributeTest, ABumpHoldingTheBallPlaysTheProtectClipOfItsSide) {
  struct Case {
    f32 dx, dy;
    s32 clip;
  };
  const Case cases[] = {{1.0f, 0.2f, GANIM_PROTECT_F},
                        {-1.0f, 0.3f, GANIM_PROTECT_F},
                        {0.2f, 1.0f, GANIM_PROTECT_L},
                        {-0.3f, -1.0f, GANIM_PROTECT_R}};
  for (const Case& c : cases) {
    Goalie* g = KeeperAt(-18.0f, 0.0f, 0);
    Hold(g);
    g->InitActionMoveWB();
    cFielder* bumper = m_Fielders[1][1];
    StandUp(bumper);
    bumper->m_eActionState = ACTION_NEED_ACTION;
    Place(bumper, V(-18.0f + c.dx, c.dy, 0.0f));
    CollisionPlayerPlayerData data;
    data.pPlayer1 = g;
    data.pPlayer2 = bumper;
    g->CollideWithCharacterCallback(&data);
    EXPECT_EQ(g->m_eAnimID, c.clip) << c.dx << " " << c.dy;
    EXPECT_EQ(g->mnSubstate, GOALIEMOVE_SPECIAL);
    EXPECT_EQ(bumper->m_eActionState, ACTION_HIT_REACT);
    EXPECT_EQ(g->GetBall(), m_Ball);
    g->ReleaseBall();
  }
  Goalie* g = KeeperAt(-18.0f, 0.0f, 0);
  Hold(g);
  g->InitActionMoveWB();
  Place(m_Fielders[0][1], V(-17.0f, 0.0f, 0.0f));
  CollisionPlayerPlayerData data;
  data.pPlayer1 = g;
  data.pPlayer2 = m_Fielders[0][1];
  g->CollideWithCharacterCallback(&data);
  EXPECT_EQ(g->m_eAnimID, GANIM_IDLE_WB);
}

}  // namespace
}  // namespace distribute
}  // namespace goalietest
