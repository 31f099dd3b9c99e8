// The match ball: passes and shots ended by walls, the ground and touches,
// possession during a perfect pass's slow motion, the out-of-bounds guard,
// the homing of a damaging ball, the launches and the tackles on a carrier.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/physics/physicsworld.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/net.h"
#include "global/src/ai/team.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/fixedupdate.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicsball.h"
#include "global/src/physics/physicsworld.h"
#include "global/src/gamerender/motionblur.h"
#include "tests/support/matchworld.h"

// Named, so that a unity batch keeps these helpers apart from the other files'.
namespace balltest {

using matchworld::kTick;
using matchworld::V;

// X and Y are the bounds the out-of-bounds test measures from. Its cases show a margin beyond
// them: X + 0.5 and Y + 1.0 still count as inside, X + 0.6 and Y + 1.1 as outside. A ball brought
// back by the guard must land within X and Y themselves.
constexpr f32 X = 20.60211f;
constexpr f32 Y = 12.0825f;

f32 Length(const tzVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A pad that is plugged in and answers nothing.
class StillPad : public cGlobalPad {
public:
  bool IsConnected() override { return true; }
  bool IsPressed(int, bool) override { return false; }
  float GetPressure(int, bool) override { return 0.0f; }
  bool PlatJustPressed(int, bool) override { return false; }
  bool PlatJustReleased(int, bool) override { return false; }
};

// A match ball with a body in a small world of ground and side walls, two
// teams of bare field players, the match object and an event manager whose
// events the tests read.
class BallTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Both random generators start from fixed seeds, so the random part of a launch spin repeats
    // from run to run. The tests still check ranges, not exact random values.
    dRandSetSeed(0);
    tzDefaultSeed = 12345u;
    world_ = std::make_unique<PhysicsWorld>();
    world_->SetCFM(0.00001f);
    world_->SetERP(0.2f);
    space_ = std::make_unique<SimpleCollisionSpace>(world_.get());
    ground_ = std::make_unique<PhysicsGroundPlane>(space_->m_Space, 0.0f, 0.0f, 1.0f, 0.0f);
    savedWorld_ = g_PhysicsWorld;
    savedSpace_ = g_CollisionSpace;
    // The globals point at the fixture's world and space before the ball's body is built, because
    // PhysicsAIBall gets a radius and nothing else and so is told of no world here. The former
    // values are kept for TearDown.
    g_PhysicsWorld = world_.get();
    g_CollisionSpace = space_.get();
    ball_ = std::make_unique<cBall>(BALL_BARE);
    // Ball and body refer to each other: the ball moves the body through m_pPhysicsBall, and the
    // body finds its ball through m_pAIBall. Both links have to stand before a physics step or a
    // callback runs.
    ball_->m_pPhysicsBall = new PhysicsAIBall(BALL_RADIUS);
    ball_->m_pPhysicsBall->m_pAIBall = ball_.get();
    g_pBall = ball_.get();
    events_ = EventManager::Create(EVENT_POOL_COUNT, EVENT_RECORD_SIZE);
    // The handler is registered for all groups with the fixture as its parameter, which is how the
    // static Record gets back to raised_.
    events_->AddEventHandler(&BallTest::Record, this, EVENT_ALL_GROUPS);
    g_pGame = new cGame();
    // Side 0 is the home team and side 1 the away team, with two field players each. The players
    // are bare: they get a team and a number, and a test sets whatever position, state or speed it
    // needs.
    for (int side = 0; side < 2; ++side) {
      teams_[side].m_nSide = side;
      g_pTeams[side] = &teams_[side];
      for (int i = 0; i < 2; ++i) {
        cFielder& f = fielders_[side][i];
        f.m_pTeam = &teams_[side];
        f.m_ID = i;
      }
    }
    FixedUpdateTask::mSimulationTime = 0.0f;
    FixedUpdateTask::mTimeScale = 1.0f;
  }
  void TearDown() override {
    // Holders let go while the ball still stands (a player's destructor
    // would read the freed ball).
    for (auto& team : fielders_)
      for (cFielder& f : team) {
        if (f.m_pBall != nullptr) f.ReleaseBall();
        // A controller given to a player is a local of the test body and is gone by the time
        // TearDown runs. Dropping the pointer leaves nothing stale in the fielders, which are
        // destroyed later, with the fixture.
        f.m_pController = nullptr;
      }
    g_pBall = nullptr;
    // The trail's handler is ended while the ball still exists, and the game and the event manager
    // outlive both, so whatever the ball does on its way out still finds them.
    ball_->KillBlurHandler();
    ball_.reset();
    FakeBallWorld::Destroy();
    delete g_pGame;
    g_pGame = nullptr;
    for (cTeam*& team : g_pTeams) team = nullptr;
    delete events_;
    g_pEventManager = nullptr;
    // The pieces come down in the reverse order of their making: the plane lives in the space and
    // the space was made from the world, so the world goes last. The globals are put back before
    // the space and the world they pointed at are freed.
    ground_.reset();
    g_PhysicsWorld = savedWorld_;
    g_CollisionSpace = savedSpace_;
    space_.reset();
    world_.reset();
    FixedUpdateTask::mSimulationTime = 0.0f;
    FixedUpdateTask::mTimeScale = 1.0f;
  }

  // The ball and its body at p moving at v.
  void Place(const tzVector3& p, const tzVector3& v) {
    // Position and velocity exist twice, in the body and in the ball's own copies, and
    // PostPhysicsUpdate works with both. Writing them together makes a ball with no step pending;
    // the homing tests then move the ball's copy back to create one.
    ball_->m_pPhysicsBall->SetPosition(p, WORLD_COORDINATES);
    ball_->m_pPhysicsBall->SetLinearVelocity(v);
    ball_->m_v3PrevPosition = ball_->m_v3Position = p;
    ball_->m_v3Velocity = v;
  }
  // A pass in flight from passer to target.
  void Pass(cPlayer* passer, cPlayer* target) {
    // The passer goes into m_pPrevOwner, which is where the events' pPasser comes from. The
    // perfect and volley flags are left as they are, so a test that wants such a pass sets them
    // itself. The 0.1 s timer means a wall contact straight after this call is still inside the
    // no-pickup time.
    ball_->m_pPrevOwner = passer;
    ball_->m_pPassTarget = target;
    ball_->m_tPassTargetTimer.SetSeconds(1.0f);
    ball_->m_tNoPickupTimer.SetSeconds(0.1f);
  }
  // The events raised since the last call.
  struct Raised {
    // One event as the tests see it. The two payloads stay value-initialised unless Record knows
    // the event's number, so read pass or attack only after checking number.
    u32 number;
    PassBallData pass;
    PlayerAttackData attack;
  };
  std::vector<Raised> Take() {
    // Events wait in the manager until DispatchEvents, which calls Record for each one and so
    // fills raised_. A call whose result is dropped therefore throws away the events of a test's
    // preparation, and the next call returns just those of the step under test.
    raised_.clear();
    events_->DispatchEvents();
    return raised_;
  }
  static void Record(Event* event, void* param) {
    // The payload is copied by value, so the list returned by Take does not depend on the event's
    // own storage. GetData is called with the type that belongs to the number; add a line here for
    // a new event before a test reads its data.
    Raised r{event->m_uEventID, {}, {}};
    if (event->m_uEventID == GE_PASS_TARGET_CLEARED) r.pass = *event->GetData<PassBallData>();
#if TZ_RELEASE
    if (event->m_uEventID == GE_PASS_RELEASED) r.pass = *event->GetData<PassBallData>();
#endif
    if (event->m_uEventID == GE_SLIDE_CONTACT) r.attack = *event->GetData<PlayerAttackData>();
    static_cast<BallTest*>(param)->raised_.push_back(r);
  }
  // Counting one number instead of comparing the list's size lets a test ignore other events that
  // the same action may raise.
  static int CountOf(const std::vector<Raised>& events, u32 number) {
    int n = 0;
    for (const Raised& r : events) n += r.number == number ? 1 : 0;
    return n;
  }

  std::unique_ptr<PhysicsWorld> world_;
  std::unique_ptr<SimpleCollisionSpace> space_;
  std::unique_ptr<PhysicsGroundPlane> ground_;
  PhysicsWorld* savedWorld_ = nullptr;
  SimpleCollisionSpace* savedSpace_ = nullptr;
  std::unique_ptr<cBall> ball_;
  EventManager* events_ = nullptr;
  std::vector<Raised> raised_;
  // The fielders point at these teams. They are declared after them and so are destroyed first,
  // which keeps the team pointers valid for as long as the players exist.
  cTeam teams_[2];
  cFielder fielders_[2][2];
};

// ---- passes and shots end ------------------------------------------------------------

TEST_F(BallTest, AWallEndsAPassOrShotOnlyAfterTheNoPickupTime) {
  cFielder& shooter = fielders_[0][0];
  cFielder& target = fielders_[0][1];
  Place(V(0.0f, 0.0f, 0.5f), V(0.0f, 0.0f, 0.0f));
  Pass(&shooter, &target);
  // The three flags at the end are, in order, shoot-to-score, perfect and chip, as the flags
  // checked here and in TheShotTimerEndsTheShot show. Shoot also replaces the 0.1 s set by Pass
  // with the shot's own no-pickup time and starts the shot timer.
  ball_->Shoot(V(10.0f, 0.0f, 1.0f), V(0.0f, 0.0f, 0.0f), SPINTYPE_NONE, false, true, false);
  EXPECT_NEAR(ball_->m_tNoPickupTimer.GetSeconds(), gfShotNoPickupTime, 1e-3f);
  EXPECT_NEAR(ball_->m_tShotTimer.GetSeconds(), BALL_SHOT_TIME, 1e-3f);

  ball_->CollideWithWallCallback();
  EXPECT_NE(ball_->m_tShotTimer.m_uPackedTime, 0u) << "inside the no-pickup time the shot goes on";
  EXPECT_TRUE(ball_->mbIsPerfectShot);
  EXPECT_EQ(ball_->m_pPassTarget, &target);

  // The timers are run by hand. After 0.06 s some no-pickup time is left and the wall is ignored
  // again; the second 0.06 s makes 0.12 s, past the end, and the timer stops at exactly zero,
  // which is why the packed value can be compared with 0.
  ball_->UpdateTimers(0.06f);
  ball_->CollideWithWallCallback();
  EXPECT_NE(ball_->m_tShotTimer.m_uPackedTime, 0u) << "still 0.04 s of the no-pickup time";
  ball_->UpdateTimers(0.06f);
  EXPECT_EQ(ball_->m_tNoPickupTimer.m_uPackedTime, 0u);
  // With the no-pickup time gone, the same call that did nothing twice now ends both the shot and
  // the pass: timer, perfect flag, target and target timer go together.
  ball_->CollideWithWallCallback();
  EXPECT_EQ(ball_->m_tShotTimer.m_uPackedTime, 0u);
  EXPECT_FALSE(ball_->mbIsPerfectShot);
  EXPECT_EQ(ball_->m_pPassTarget, nullptr);
  EXPECT_EQ(ball_->m_tPassTargetTimer.m_uPackedTime, 0u);
}

TEST_F(BallTest, AVolleyPassEndsAtItsFirstLandingARollingPassDoesNot) {
  cFielder& passer = fielders_[0][0];
  cFielder& target = fielders_[0][1];
  // A rolling ground pass: steps on the ground raise nothing that ends it.
  Place(V(0.0f, 0.0f, BALL_RADIUS), V(8.0f, 0.0f, 0.0f));
  Pass(&passer, &target);
  for (int i = 0; i < 20; ++i) {
    // One full physics step: contacts are found first, then the world moves the body, and last
    // PostPhysicsUpdate brings the result into the ball's own position. Without that last call
    // m_v3Position would stay at the start.
    world_->Collide();
    world_->PreUpdate();
    world_->Update(kTick, true);
    world_->PostUpdate();
    ball_->PostPhysicsUpdate(kTick);
  }
  // UpdateTimers is not called in the loop, so the pass cannot run out by time; only a ground
  // contact could have ended it. Twenty ticks at 8 m/s carry the ball well past the 1 m checked
  // next.
  EXPECT_EQ(ball_->m_pPassTarget, &target);
  EXPECT_GT(ball_->m_v3Position.x, 1.0f);

  // A volley pass: the event handler hands its landing to the ball.
  ball_->mbIsVolleyPass = true;
  ball_->CollideWithGroundCallback();
  EXPECT_EQ(ball_->m_pPassTarget, nullptr);
  EXPECT_FALSE(ball_->mbIsVolleyPass);
}

TEST_F(BallTest, TakingThePerfectPassInSlowMotionRestoresTimeAndRaisesTheClearedEvent) {
  StillPad pad;
  // The event names the passer's pad by its number, reached from the player through the controller
  // to the pad. A number other than 0 shows that it was really read and is not a default.
  pad.m_nPadNum = 2;
  cAIPad controller;
  controller.m_pGlobalPad = &pad;
  cFielder& passer = fielders_[0][0];
  cFielder& receiver = fielders_[0][1];
  passer.m_pController = &controller;
  Pass(&passer, &receiver);
  ball_->mbIsPerfectPass = true;
  ball_->mbIsVolleyPass = true;
  ball_->InitiateBallBlur(BALL_EFFECT_PERFECT_PASS, &passer);
  ASSERT_NE(ball_->m_pBlurHandler, nullptr);
  // The slow motion is set by hand as if the perfect pass had started it. Taking the ball has to
  // bring the scale back to 1, or the game would go on slowed after the catch.
  FixedUpdateTask::mTimeScale = 0.3f;

  ball_->SetOwner(&receiver);
  EXPECT_FLOAT_EQ(FixedUpdateTask::mTimeScale, 1.0f);
  EXPECT_EQ(ball_->m_pOwner, &receiver);
  EXPECT_EQ(ball_->m_pLastTouch, &receiver);
  EXPECT_EQ(ball_->m_pPassTarget, nullptr);
  EXPECT_EQ(ball_->m_pBlurHandler, nullptr);
  EXPECT_FALSE(ball_->mbIsPerfectPass);
  EXPECT_FALSE(ball_->mbIsVolleyPass);
  const auto events = Take();
  ASSERT_EQ(CountOf(events, GE_PASS_TARGET_CLEARED), 1);
  for (const Raised& r : events) {
    if (r.number != GE_PASS_TARGET_CLEARED) continue;
    EXPECT_EQ(r.pass.pPasser, &passer);
    // The cleared event carries the passer but no target, so a listener that needs the receiver
    // has to take it from elsewhere, such as the ball's owner.
    EXPECT_EQ(r.pass.pTarget, nullptr);
    EXPECT_EQ(r.pass.mPasserControllerID, 2);
  }

  // An ordinary pass ends without the event; a passer without a pad is -1.
  passer.m_pController = nullptr;
  // The ball has to be free before the next pass. The roles are swapped here, and the pass is an
  // ordinary one because taking the ball cleared mbIsPerfectPass.
  ball_->ClearOwner();
  Pass(&receiver, &passer);
  ball_->SetOwner(&passer);
  EXPECT_EQ(CountOf(Take(), GE_PASS_TARGET_CLEARED), 0);
  ball_->ClearOwner();
  Pass(&passer, &receiver);
  ball_->mbIsPerfectPass = true;
  // Here the pass is ended directly, without a new owner, to read the passer's number when
  // m_pController is null.
  ball_->ClearPassTarget();
  for (const Raised& r : Take()) {
    if (r.number == GE_PASS_TARGET_CLEARED) {
      EXPECT_EQ(r.pass.mPasserControllerID, -1);
    }
  }
}

TEST_F(BallTest, TakingTheBallMakesThePotentialScorerAndItsAssister) {
  cFielder& a = fielders_[0][0];
  cFielder& b = fielders_[0][1];
  cFielder& opponent = fielders_[1][0];
  Goalie keeper;
  keeper.m_pTeam = &teams_[1];
  // The rows build on each other and their order matters. The former scorer becomes the assister
  // when a different player of the same team takes the ball: a, then b, gives b as scorer and a as
  // assister. When b takes it again the assister is dropped, and a player of the other side starts
  // afresh with none.
  struct Step {
    cPlayer* taker;
    cPlayer* scorer;
    cPlayer* assister;
  } steps[] = {
      {&a, &a, nullptr},          // the first touch: nobody to assist
      {&b, &b, &a},               // a pass within the team
      {&b, &b, nullptr},          // the same player again assists nobody
      {&opponent, &opponent, nullptr},
      {&keeper, &opponent, nullptr},   // a keeper's catch changes nothing
  };
  for (const Step& s : steps) {
    if (ball_->m_pOwner != nullptr) ball_->ClearOwner();
    // The damage flag is set before each take to show that a ball in someone's possession no
    // longer damages, whoever takes it, the keeper included.
    ball_->mbCanDamage = true;
    ball_->SetOwner(s.taker);
    EXPECT_EQ(g_pGame->m_pScorer, s.scorer);
    EXPECT_EQ(g_pGame->m_pAssister, s.assister);
    EXPECT_FALSE(ball_->mbCanDamage);
  }
  // The last touch is kept per side. Side 1 still shows the opponent although the keeper took the
  // ball after him, so a keeper's catch does not count here either.
  EXPECT_EQ(g_pGame->m_pTeamTouch[0], &b);
  EXPECT_EQ(g_pGame->m_pTeamTouch[1], &opponent);
  // The keeper holds the ball at this point and is a local of this test. The ball must let go of
  // him before he is destroyed, since the ball lives until TearDown.
  ball_->ClearOwner();
}

TEST_F(BallTest, AKeepersCatchBetweenTwoTeammatesKeepsTheAssistAndAnOpponentsTouchEndsIt) {
  cFielder& a = fielders_[0][0];
  cFielder& b = fielders_[0][1];
  cFielder& opponent = fielders_[1][0];
  Goalie keeper;
  keeper.m_pTeam = &teams_[1];
  const struct {
    const char* what;
    cPlayer* between;
    cPlayer* assister;
  } cases[] = {
      {"nobody", nullptr, &a},
      {"the other side's keeper", &keeper, &a},
      {"an opposing field player", &opponent, nullptr},
  };
  for (const auto& c : cases) {
    // Each case starts with no scorer and no assister, as b is left as scorer by the case before.
    g_pGame->m_pScorer = g_pGame->m_pAssister = nullptr;
    // Player a takes the ball, then the one between, then b. The keeper leaves a as scorer, so b's
    // take finds a teammate to credit; the opponent replaces a as scorer, so b finds a player of
    // the other side and gets no assister. The casts give the braced list a single element type.
    for (cPlayer* taker : {static_cast<cPlayer*>(&a), c.between, static_cast<cPlayer*>(&b)}) {
      if (taker == nullptr) continue;
      if (ball_->m_pOwner != nullptr) ball_->ClearOwner();
      ball_->SetOwner(taker);
    }
    EXPECT_EQ(g_pGame->m_pScorer, &b) << c.what;
    EXPECT_EQ(g_pGame->m_pAssister, c.assister) << c.what;
  }
  ball_->ClearOwner();
}

TEST_F(BallTest, TheShotTimerEndsTheShot) {
  ball_->m_pPrevOwner = &fielders_[0][0];
  ball_->Shoot(V(5.0f, 0.0f, 0.0f), V(0.0f, 0.0f, 0.0f), SPINTYPE_NONE, true, false, true);
  EXPECT_TRUE(ball_->mbIsShootToScoreShot);
  EXPECT_TRUE(ball_->mbIsChipShot);
  EXPECT_EQ(ball_->m_pShooter, nullptr);
  // 1.5 s of steps (the timer counts whole 1/1024 s, 20 a step).
  for (int i = 0; i < 74; ++i) ball_->UpdateTimers(kTick);
  EXPECT_TRUE(ball_->mbIsShootToScoreShot);
  // The shot's 1.5 s are 1536 units. After 74 steps of 20 units 1480 have passed and 56 are left;
  // two more steps leave 16, and the third, the 77th in all, ends the shot. Rounding each step
  // down to whole units is why this takes more steps than 1.5 s divided by the tick.
  for (int i = 0; i < 3; ++i) ball_->UpdateTimers(kTick);
  EXPECT_EQ(ball_->m_tShotTimer.m_uPackedTime, 0u);
  EXPECT_FALSE(ball_->mbIsShootToScoreShot);
}

// ---- the out-of-bounds guard ------------------------------------------------------------

TEST_F(BallTest, ABallOutsideReturnsOnlyAfterFourSecondsOutside) {
  // The first six rows cross one limit each: both sides in x, both in y, below the ground and
  // above 50. The last two stay on or within the limits in x, y and z together, at heights of
  // exactly 0 and 50, so a value on the limit counts as inside.
  struct Case {
    tzVector3 p;
    bool outside;
  } cases[] = {
      {V(X + 0.6f, 0.0f, 1.0f), true},
      {V(-X - 0.6f, 3.0f, 2.0f), true},
      {V(0.0f, Y + 1.1f, 3.0f), true},
      {V(1.0f, -Y - 1.1f, 0.5f), true},
      {V(2.0f, 1.0f, -0.05f), true},
      {V(-2.0f, -1.0f, 50.5f), true},
      {V(X + 0.5f, Y + 1.0f, 0.0f), false},
      {V(-X - 0.4f, -Y - 0.9f, 50.0f), false},
  };
  f32 now = 100.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p.x + c.p.y + c.p.z);
    // Inside at first: the stamp is renewed.
    now += 1.0f;
    // The clock is set by hand. An update with the ball inside stores the current time, and the
    // four seconds are counted from that stamp, not from the moment the ball first goes out.
    FixedUpdateTask::mSimulationTime = now;
    Place(V(0.0f, 0.0f, 5.0f), V(0.0f, 0.0f, 0.0f));
    ball_->PostPhysicsUpdate(kTick);

    Place(c.p, V(3.0f, 3.0f, 3.0f));
    // No physics step runs between these updates, so the ball stays at c.p in spite of its
    // velocity. At 3.9 s after the stamp it is left there; at 4.1 s the guard may act.
    FixedUpdateTask::mSimulationTime = now + 3.9f;
    ball_->PostPhysicsUpdate(kTick);
    EXPECT_EQ(ball_->m_v3Position.x, c.p.x) << "up to 4 s outside is allowed";
    FixedUpdateTask::mSimulationTime = now + 4.1f;
    ball_->PostPhysicsUpdate(kTick);
    tzVector3 body;
    ball_->m_pPhysicsBall->GetPosition(body);
    tzVector3 v;
    ball_->m_pPhysicsBall->GetLinearVelocity(v);
    // TZ_RELEASE is used as a value here, so it has to be defined as 0 or 1 in each build. When
    // the guard acts, the ball lies within the field, at most 1 m up and at rest, and its own
    // position agrees with the body's.
    if (c.outside && !TZ_RELEASE) {
      EXPECT_LE(std::fabs(body.x), X);
      EXPECT_LE(std::fabs(body.y), Y);
      EXPECT_GE(body.z, 0.0f);
      EXPECT_LE(body.z, 1.0f);
      EXPECT_EQ(Length(v), 0.0f);
      EXPECT_EQ(ball_->m_v3Position.x, body.x);
    } else {
      EXPECT_EQ(body.x, c.p.x) << "inside, or the release program, which has no guard";
      EXPECT_EQ(body.z, c.p.z);
    }
    // Ten seconds take the clock past the 4.1 s used above, so time runs forward from case to case
    // and the next inside update sets a fresh stamp.
    now += 10.0f;
  }
}

// ---- a damaging ball homes -------------------------------------------------------------

TEST_F(BallTest, AHomingBallNeverSlowsBelowTwentyNorOvershoots) {
  cFielder& target = fielders_[1][0];
  // From and to are the ball's position before and after the physics step, so their difference is
  // the step that homing bends. The velocity is what the body has after that step.
  struct Case {
    tzVector3 from, to, v, target;
  } cases[] = {
      // far off: half the step toward the target
      {V(0.0f, 0.0f, 1.0f), V(0.5f, 0.0f, 1.0f), V(25.0f, 0.0f, 0.0f), V(10.0f, 10.0f, 1.0f)},
      // slow: brought up to 20
      {V(0.0f, 0.0f, 1.0f), V(0.1f, 0.0f, 1.0f), V(5.0f, 0.0f, 0.0f), V(10.0f, 3.0f, 1.0f)},
      // the target nearer than one step: the step stops on it
      {V(0.0f, 0.0f, 1.0f), V(1.0f, 0.0f, 1.0f), V(50.0f, 0.0f, 0.0f), V(0.3f, 0.2f, 1.0f)},
      // within 5: the steering grows to 1
      {V(0.0f, 0.0f, 1.0f), V(0.4f, 0.0f, 1.0f), V(20.0f, 0.0f, 0.0f), V(0.0f, 2.0f, 1.0f)},
  };
  for (const Case& c : cases) {
    target.m_v3Position = c.target;
    Place(c.to, c.v);
    // Place has put body and ball at the end of the step; moving the ball's copies back to its
    // start leaves PostPhysicsUpdate a real step to work on.
    ball_->m_v3PrevPosition = c.from;
    ball_->m_v3Position = c.from;
    ball_->mbCanDamage = true;
    ball_->mpDamageTarget = &target;
    ball_->PostPhysicsUpdate(kTick);
    const tzVector3 p = ball_->m_v3Position;
    // The distance to the target bounds the move. In the third row the target is about 0.36 m
    // away, the root of 0.3² + 0.2², while the physics step is 1 m long, so without the limit the
    // ball would pass it.
    const f32 toTarget = Length(V(c.target.x - c.from.x, c.target.y - c.from.y, c.target.z - c.from.z));
    const f32 moved = Length(V(p.x - c.from.x, p.y - c.from.y, p.z - c.from.z));
    EXPECT_LE(moved, toTarget + 1e-4f) << "never past the target";
    const f32 before = Length(V(c.target.x - c.from.x, c.target.y - c.from.y, 0.0f));
    const f32 after = Length(V(c.target.x - p.x, c.target.y - p.y, 0.0f));
    EXPECT_LT(after, before) << "nearer the target";
    // The second row comes in at 5 m/s and has to leave at 20 or more. The tolerance covers
    // rounding when the velocity is scaled.
    EXPECT_GE(Length(ball_->m_v3Velocity), 20.0f - 1e-3f);
    tzVector3 body;
    ball_->m_pPhysicsBall->GetLinearVelocity(body);
    // The new velocity must reach the body as well. Otherwise the next physics step would carry on
    // along the old course and undo the steering.
    EXPECT_FLOAT_EQ(body.x, ball_->m_v3Velocity.x);
  }
  // Within 5 the step turns fully to the target.
  target.m_v3Position = V(0.0f, 2.0f, 1.0f);
  Place(V(0.4f, 0.0f, 1.0f), V(20.0f, 0.0f, 0.0f));
  // The ball still has its damage flag and target from the loop. Only m_v3Position goes back to
  // the start of the step, and the expected numbers below count from it.
  ball_->m_v3Position = V(0.0f, 0.0f, 1.0f);
  ball_->PostPhysicsUpdate(kTick);
  // The weight of the target's direction is 0.5 from 5 m outwards and grows toward 1 as the
  // distance falls to 0. At 2 m it is 0.5 + 0.5 · 0.6 = 0.8, so the 0.4 m step along x becomes
  // 0.08 m in x and 0.32 m in y.
  const f32 w = 0.5f + 0.5f * (1.0f - 2.0f / 5.0f);
  EXPECT_NEAR(ball_->m_v3Position.x, (1.0f - w) * 0.4f, 1e-4f);
  EXPECT_NEAR(ball_->m_v3Position.y, w * 0.4f, 1e-4f);
}

TEST_F(BallTest, AHomingBallWithoutAStepOrOnItsTargetSkipsTheStep) {
  cFielder& target = fielders_[1][0];
  ball_->mbCanDamage = true;
  ball_->mpDamageTarget = &target;
  // Each row has a zero length that would otherwise be divided by: both the step and the distance,
  // then the step alone, then the distance alone. A single NaN here would spread into position and
  // velocity and stay there, hence the isnan checks. The expected x is simply the body's: 1, 1 and
  // 1.5.
  struct Case {
    tzVector3 from, to, target;
  } cases[] = {
      {V(1.0f, 1.0f, 1.0f), V(1.0f, 1.0f, 1.0f), V(1.0f, 1.0f, 1.0f)},   // 0/0
      {V(1.0f, 1.0f, 1.0f), V(1.0f, 1.0f, 1.0f), V(4.0f, 1.0f, 1.0f)},   // no step
      {V(1.0f, 1.0f, 1.0f), V(1.5f, 1.0f, 1.0f), V(1.0f, 1.0f, 1.0f)},   // on the target
  };
  for (const Case& c : cases) {
    target.m_v3Position = c.target;
    Place(c.to, V(0.0f, 0.0f, 0.0f));
    ball_->m_v3Position = c.from;
    ball_->PostPhysicsUpdate(kTick);
    EXPECT_FALSE(std::isnan(ball_->m_v3Position.x));
    EXPECT_FALSE(std::isnan(ball_->m_v3Velocity.x));
    EXPECT_FLOAT_EQ(ball_->m_v3Position.x, c.to.x) << "the physics' step stands";
  }
}

// ---- launches ----------------------------------------------------------------------------

TEST_F(BallTest, LaunchesSpinByTheirType) {
  const tzVector3 v = V(3.0f, 4.0f, 0.0f);
  struct Case {
    eSpinType type;
    f32 sign;   // of the spin about (0, 0, 1) x v; 0 none
  } cases[] = {{SPINTYPE_NONE, 0.0f}, {SPINTYPE_FORWARD, 1.0f}, {SPINTYPE_BACK, -1.0f}};
  for (const Case& c : cases) {
    const u32 count = ball_->m_bBallPathChangeCount;
    ball_->SetVelocity(v, c.type, nullptr);
    tzVector3 w;
    ball_->m_pPhysicsBall->GetAngularVelocity(w);
    // The axis (0, 0, 1) x v is (-4, 3, 0) for this v, so w = s (-4, 3, 0) and the line gives (9s
    // + 16s) / 25 = s. Forward spin has a positive s and back spin a negative one.
    const f32 s = (w.y * v.x - w.x * v.y) / (v.x * v.x + v.y * v.y);   // w = s (-v.y, v.x, 0)
    if (c.sign == 0.0f) {
      EXPECT_EQ(Length(w), 0.0f);
    } else {
      // The size is gfLaunchSpin plus a random part below 2, so the bounds are checked and not a
      // value.
      EXPECT_GE(s * c.sign, gfLaunchSpin);
      EXPECT_LT(s * c.sign, gfLaunchSpin + 2.0f);
    }
    // Each launch counts as one new path, whatever its spin.
    EXPECT_EQ(ball_->m_bBallPathChangeCount, count + 1);
    EXPECT_TRUE(ball_->m_pPhysicsBall->m_bUseAngularVel || ball_->m_pPhysicsBall->m_fSpinTimer > 0.0f);
  }
  ball_->SetVelocity(v, SPINTYPE_ROLLING, nullptr);
  tzVector3 w;
  ball_->m_pPhysicsBall->GetAngularVelocity(w);
  // A ball rolling without slipping turns at speed over radius about the axis (-v.y, v.x, 0). The
  // rolling launch takes 0.92 of that.
  EXPECT_NEAR(w.x, -0.92f * v.y / BALL_RADIUS, 1e-3f);
  EXPECT_NEAR(w.y, 0.92f * v.x / BALL_RADIUS, 1e-3f);
  const tzVector3 given = V(1.0f, 2.0f, 3.0f);
  ball_->m_v3Position = V(4.0f, 5.0f, 0.5f);
  // The spin vector is passed for SPINTYPE_PARAMETER alone; the other launches here pass null. The
  // position was changed just before, so the check of m_v3ShotOrigin cannot pass on an older
  // value.
  ball_->SetVelocity(v, SPINTYPE_PARAMETER, &given);
  ball_->m_pPhysicsBall->GetAngularVelocity(w);
  EXPECT_FLOAT_EQ(w.z, 3.0f);
  EXPECT_FLOAT_EQ(ball_->m_v3ShotOrigin.x, 4.0f) << "the path starts where the ball is";
}

TEST_F(BallTest, ShootAtFastReachesTheTargetAfterTheTime) {
  Place(V(-5.0f, 2.0f, BALL_RADIUS), V(0.0f, 0.0f, 0.0f));
  const tzVector3 target = V(6.0f, -3.0f, 1.5f);
  const f32 t = 0.8f;
  tzVector3 v;
  // v is filled with the launch velocity that should bring the ball to the target after t seconds.
  // The loop below then uses the same variable as the running velocity, so the launch value is
  // gone afterwards.
  ASSERT_TRUE(ball_->ShootAtFast(v, target, t));
  // The launch under drag k and gravity g, integrated finely.
  const f32 k = g_BallAirResistance * gfAirResist;
  const f32 g = gfGravity * BALL_GRAVITY;
  tzVector3 p = ball_->m_v3Position;
  const int n = 8000;
  // The step is 0.8 s / 8000 = 0.0001 s. Velocity is advanced before position, and at this step
  // the error of the method stays far below the 0.02 m allowed. Gravity already has its sign in g,
  // so it is added.
  const f32 dt = t / n;
  for (int i = 0; i < n; ++i) {
    v.x -= k * v.x * dt;
    v.y -= k * v.y * dt;
    v.z += (g - k * v.z) * dt;
    p.x += v.x * dt;
    p.y += v.y * dt;
    p.z += v.z * dt;
  }
  EXPECT_NEAR(p.x, target.x, 0.02f);
  EXPECT_NEAR(p.y, target.y, 0.02f);
  EXPECT_NEAR(p.z, target.z, 0.02f);

  // No flight time: no solution, and nothing written.
  tzVector3 untouched = V(7.0f, 7.0f, 7.0f);
  // A time of 0 must be refused before anything is divided by it. The 7s in the output show that a
  // caller's vector is left as it was when the result is false.
  EXPECT_FALSE(ball_->ShootAtFast(untouched, ball_->m_v3Position, 0.0f));
  EXPECT_FLOAT_EQ(untouched.x, 7.0f);
  EXPECT_FALSE(std::isnan(untouched.z));
}

// ---- the trail ----------------------------------------------------------------------------

TEST_F(BallTest, TheTrailByEffectType) {
  struct Case {
    eBallShotEffectType type;
    const char* texture;
    bool additive;
  } cases[] = {
      {BALL_EFFECT_PERFECT_SHOT, "global/greenshotstreak", true},
      {BALL_EFFECT_PERFECT_PASS, "global/perfectpassstreak", true},
      {BALL_EFFECT_CHIP_SHOT, "global/blueshotstreak", true},
      {BALL_EFFECT_REGULAR_SHOT, "global/shotstreak", false},
      {BALL_EFFECT_ONETIMER_SHOT, "global/shotstreak", false},
      // a sidekick's super shot takes the plain streak
      {BALL_EFFECT_S2S_SHOT, "global/shoottoscorestreak", true},
  };
  cFielder& sidekick = fielders_[0][1];
  for (const Case& c : cases) {
    // A new trail is started without ending the one before, so each call has to leave the ball
    // with a handler that matches its own type. Textures are compared by the hash of their
    // lower-case name.
    ball_->InitiateBallBlur(c.type, &sidekick);
    ASSERT_NE(ball_->m_pBlurHandler, nullptr);
    EXPECT_EQ(ball_->m_pBlurHandler->m_uTexHashID, tzStringLowerHash(c.texture));
    EXPECT_EQ(ball_->m_pBlurHandler->m_bAdditive, c.additive);
  }
  // The handler left from the loop is that of the last row, the shoot-to-score streak, so the
  // width is checked against that tweak. Put a new row before it, not after.
  EXPECT_FLOAT_EQ(ball_->m_pBlurHandler->m_fLineWidth, g_pGame->m_pGameTweaks->fShootToScoreBallBlurWidth);
  Place(V(1.0f, 2.0f, 0.5f), V(1.0f, 0.0f, 0.0f));
  ball_->PostPhysicsUpdate(kTick);
  // Starting a trail stores no point; the first comes with the first PostPhysicsUpdate.
  EXPECT_EQ(ball_->m_pBlurHandler->NumStoredPoints(), 1);
  ball_->KillBlurHandler();
  EXPECT_EQ(ball_->m_pBlurHandler, nullptr);
}

// ---- touches --------------------------------------------------------------------------------

TEST_F(BallTest, AStarPlayerIsPassedThroughByADamagingBall) {
  cFielder& star = fielders_[1][0];
  star.m_ePowerup = POWER_UP_STAR;
  PhysicsCharacter* none = nullptr;
  // The bare player has no physics character, and the contact has to work without one. The typed
  // null gives the comparison a pointer of the right type.
  ASSERT_EQ(star.m_pPhysicsCharacter, none);
  ball_->m_pPrevOwner = &fielders_[0][0];
  ball_->mbCanDamage = true;
  ball_->mpDamageTarget = &star;
  ball_->m_tNoPickupTimer.SetSeconds(0.1f);
  Place(V(1.0f, 0.0f, 1.0f), V(20.0f, 0.0f, 0.0f));
  ball_->CollideWithCharacterCallback(&star);
  // For 0.33 s the star cannot pick the ball up, so the ball that has just bounced off him gets
  // away. The ball's own no-pickup time is ended at the same moment, which leaves it open to other
  // players.
  EXPECT_NEAR(star.m_tNoPickupTimer.GetSeconds(), 0.33f, 1e-3f);
  EXPECT_FALSE(ball_->mbCanDamage);
  EXPECT_EQ(ball_->mpDamageTarget, nullptr);
  EXPECT_EQ(ball_->m_tNoPickupTimer.m_uPackedTime, 0u);
  EXPECT_EQ(ball_->m_pLastTouch, &star);
  // The ball bounces off: moving away from the shooter it turns back.
  EXPECT_LT(ball_->m_v3Velocity.x, 0.0f);
  // The upward speed after the bounce lies from 4 up to, but not including, 7, so the range is
  // checked.
  EXPECT_GE(ball_->m_v3Velocity.z, 4.0f);
  EXPECT_LT(ball_->m_v3Velocity.z, 7.0f);
}

TEST_F(BallTest, TouchingAPassOrShotEndsIt) {
  cFielder& passer = fielders_[0][0];
  cFielder& opponent = fielders_[1][0];
  Pass(&passer, &fielders_[0][1]);
  ball_->m_uGoalType = 1;
  ball_->m_tShotTimer.SetSeconds(1.0f);
  Place(V(3.0f, 1.0f, 0.5f), V(5.0f, 0.0f, 0.0f));
  // A deflection adds one to this count and starts a new path where the ball is: the shot origin
  // becomes x = 3, the place of the touch.
  const u32 deflects = ball_->m_bBallDeflectCount;
  ball_->CollideWithCharacterCallback(&opponent);
  EXPECT_EQ(ball_->m_pPassTarget, nullptr);
  EXPECT_EQ(ball_->m_tShotTimer.m_uPackedTime, 0u);
  EXPECT_EQ(ball_->m_uGoalType, BALL_GOAL_TYPE_NEUTRAL);
  EXPECT_EQ(ball_->m_pLastTouch, &opponent);
  EXPECT_EQ(ball_->m_bBallDeflectCount, deflects + 1);
  EXPECT_FLOAT_EQ(ball_->m_v3ShotOrigin.x, 3.0f);
}

// ---- tackles on the carrier -------------------------------------------------------------

// The home carrier at the centre facing +x holds the ball; the away player
// comes at it.
class CarrierTest : public BallTest {
protected:
  void SetUp() override {
    // The base set-up comes first because it makes the ball, the game and the teams used below.
    BallTest::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    owner_.m_v3Position = V(0.0f, 0.0f, 0.0f);
    // Directions are 16-bit angles with a full turn at 0x10000: 0 looks along +x and 0x8000, half
    // a turn, along -x. An opponent ahead of the carrier with 0x8000 thus faces him.
    owner_.m_aActualFacingDirection = 0;
    owner_.m_eActionState = ACTION_RUNNING_WB;
    Place(V(0.0f, 0.0f, BALL_RADIUS), V(0.0f, 0.0f, 0.0f));
    owner_.PickupBall(ball_.get());
    ASSERT_EQ(ball_->m_pOwner, &owner_);
    // Picking the ball up may raise events; they are thrown away here so that the tests see those
    // of the contact alone.
    Take();
  }
  static void Slide(cFielder& f, f32 speed) {
    // This puts the player straight into the slide, without input or animation. Clearing
    // bAttackSucceeded matters when a table runs several contacts, since a won slide sets it.
    f.m_eActionState = ACTION_SLIDE_ATTACK;
    f.mActionSlideAttackVars.eSlideAttackState = SLIDE_ATTACK_DOWN;
    f.mActionSlideAttackVars.bAttackSucceeded = false;
    f.m_fActualSpeed = speed;
  }
  // Counts the slide contacts and checks who hit whom in each. It empties the events through Take,
  // so a second call for the same contact would return 0.
  int SlideContacts(const cPlayer* attacker, const cPlayer* target) {
    int n = 0;
    for (const Raised& r : Take()) {
      if (r.number != GE_SLIDE_CONTACT) continue;
      EXPECT_EQ(r.attack.pAttacker, attacker);
      EXPECT_EQ(r.attack.pTarget, target);
      ++n;
    }
    return n;
  }
  cFielder& owner_ = fielders_[0][0];
  cFielder& p_ = fielders_[1][0];
};

TEST_F(CarrierTest, ASliderAlwaysBeatsACarrierWhoIsNotSliding) {
  p_.m_v3Position = V(0.3f, 0.0f, 0.0f);
  p_.m_aActualFacingDirection = 0x8000;
  Slide(p_, 2.0f);
  // The carrier runs far faster than the slider, 9 against 2, and still loses. Speed decides only
  // between two sliders who meet face to face.
  owner_.m_fActualSpeed = 9.0f;
  ball_->CollideWithCharacterCallback(&p_);
  EXPECT_EQ(ball_->m_pOwner, &p_);
  EXPECT_EQ(owner_.GetBall(), nullptr);
  EXPECT_EQ(owner_.m_eActionState, ACTION_SLIDE_ATTACK_REACT) << "the carrier goes down under the slide";
  EXPECT_TRUE(p_.mActionSlideAttackVars.bAttackSucceeded);
  EXPECT_EQ(p_.m_ePenaltyCardStatus, PENALTY_CARD_YELLOW_1) << "the slider is booked";
  EXPECT_EQ(owner_.m_ePenaltyCardStatus, PENALTY_CARD_NONE);
  EXPECT_EQ(SlideContacts(&p_, &owner_), 1);
}

TEST_F(CarrierTest, TwoSlidersFaceToFaceTheFasterWinsTheCarrierOnATie) {
  struct Case {
    f32 carrierSpeed, sliderSpeed;
    bool sliderWins;
  } cases[] = {{4.0f, 6.0f, true}, {6.0f, 6.0f, false}, {7.0f, 6.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.carrierSpeed);
    // After a case the slider may hold the ball. It is released by its holder and picked up by the
    // carrier again, so both the player and the ball agree on the owner.
    if (ball_->m_pOwner != &owner_) {
      if (ball_->m_pOwner != nullptr) static_cast<cPlayer*>(ball_->m_pOwner)->ReleaseBall();
      owner_.PickupBall(ball_.get());
    }
    p_.m_v3Position = V(0.3f, 0.1f, 0.0f);   // ahead of the carrier, facing it
    p_.m_aActualFacingDirection = 0x8000;
    // Slide also undoes the fall of the loser from the case before. Both players need it, because
    // the loser changes between the rows.
    Slide(owner_, c.carrierSpeed);
    Slide(p_, c.sliderSpeed);
    // Drops what the release and pickup above raised, so that only the contact is counted.
    Take();
    ball_->CollideWithCharacterCallback(&p_);
    EXPECT_EQ(ball_->m_pOwner, c.sliderWins ? &p_ : &owner_);
    EXPECT_EQ(p_.mActionSlideAttackVars.bAttackSucceeded, c.sliderWins);
    EXPECT_EQ(owner_.mActionSlideAttackVars.bAttackSucceeded, !c.sliderWins);
    // Exactly one of the two goes down in each row. The event is raised when the slider wins; a
    // carrier who holds his ground raises none with the slider as attacker.
    EXPECT_EQ(owner_.m_eActionState == ACTION_SLIDE_ATTACK_REACT, c.sliderWins) << "the carrier goes down";
    EXPECT_EQ(p_.m_eActionState == ACTION_SLIDE_ATTACK_REACT, !c.sliderWins) << "the slider goes down";
    EXPECT_EQ(p_.m_ePenaltyCardStatus, PENALTY_CARD_NONE) << "face to face is no foul";
    EXPECT_EQ(SlideContacts(&p_, &owner_), c.sliderWins ? 1 : 0);
  }
}

TEST_F(CarrierTest, ASlideIntoASlidingCarrierFromBehindIsBookedAndTakesTheBallWhenItMay) {
  Slide(owner_, 8.0f);
  // The carrier slides at 8 and the slider at 2, which would lose face to face. Coming from
  // behind, at -0.1 on x and facing the same way as the carrier, he wins the ball all the same but
  // gets a card for it.
  Slide(p_, 2.0f);
  p_.m_v3Position = V(-0.1f, 0.0f, 0.0f);   // behind, within reach of the ball
  p_.m_aActualFacingDirection = 0;
  ball_->CollideWithCharacterCallback(&p_);
  EXPECT_EQ(ball_->m_pOwner, &p_) << "the slower slider from behind still wins";
  EXPECT_EQ(owner_.m_eActionState, ACTION_SLIDE_ATTACK_REACT) << "the carrier goes down under the slide";
  EXPECT_EQ(p_.m_ePenaltyCardStatus, PENALTY_CARD_YELLOW_1);
  EXPECT_EQ(SlideContacts(&p_, &owner_), 1);
}

TEST_F(CarrierTest, AnOwnerSlidingIntoAStandingOpponentKeepsTheBall) {
  // Here the carrier is the one who attacks: his slide succeeds against the standing player, who
  // falls, and the ball does not change hands.
  Slide(owner_, 3.0f);
  p_.m_eActionState = ACTION_RUNNING;
  p_.m_v3Position = V(0.3f, 0.0f, 0.0f);
  ball_->CollideWithCharacterCallback(&p_);
  EXPECT_EQ(ball_->m_pOwner, &owner_);
  EXPECT_EQ(p_.m_eActionState, ACTION_SLIDE_ATTACK_REACT) << "the opponent goes down";
  EXPECT_TRUE(owner_.mActionSlideAttackVars.bAttackSucceeded);
}

TEST_F(CarrierTest, ATurboRunLosesTheBallOnlyInItsLooseStride) {
  // A controller built for a pose replay is enough here, since the test sets the stride itself
  // through m_fTime. The carrier keeps a raw pointer to this local, which has to be cleared before
  // the test ends.
  cPN_SAnimController run{cPoseNodeReplayTag{}};
  owner_.m_pCurrentAnimController = &run;
  owner_.m_eActionState = ACTION_RUNNING_WB_TURBO;
  struct Case {
    // The stride is the place in the run's cycle. The ball can be lost at 0.5 but not at 0.1 or
    // 0.98, so the loose part begins after 0.1 and ends before 0.98.
    f32 stride;
    eFielderActionState opponent;
    u16 facing;
    bool loose, taken;
  } cases[] = {
      {0.1f, ACTION_RUNNING, 0x8000, false, false},   // before the loose stride
      {0.98f, ACTION_RUNNING, 0x8000, false, false},  // after it
      {0.5f, ACTION_RUNNING, 0x8000, true, true},     // a runner facing the ball takes it
      {0.5f, ACTION_RUNNING, 0x0000, true, false},    // one facing away knocks it on
      {0.5f, ACTION_IDLE_TURN, 0x8000, true, false},  // one standing knocks it on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stride);
    if (ball_->m_pOwner != &owner_) {
      if (ball_->m_pOwner != nullptr) static_cast<cPlayer*>(ball_->m_pOwner)->ReleaseBall();
      owner_.PickupBall(ball_.get());
    }
    owner_.m_eActionState = ACTION_RUNNING_WB_TURBO;
    // A loose ball leaves traces that would spoil the next row: the carrier's desire is changed,
    // the ball has speed, and both players may have 0.33 s without pickup. All of these are put
    // back before each contact.
    owner_.m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
    ball_->m_v3Velocity = V(0.0f, 0.0f, 0.0f);
    owner_.m_tNoPickupTimer.SetSeconds(0.0f);
    p_.m_tNoPickupTimer.SetSeconds(0.0f);
    run.m_fTime = c.stride;
    p_.m_eActionState = c.opponent;
    p_.m_aActualFacingDirection = c.facing;
    p_.m_v3Position = V(0.5f, 0.0f, 0.0f);
    p_.m_v3Velocity = V(-3.0f, 0.0f, 0.0f);
    Take();
    ball_->CollideWithCharacterCallback(&p_);
    EXPECT_EQ(ball_->m_pOwner, c.loose ? (c.taken ? &p_ : nullptr) : &owner_);
    // Taking the ball from a runner raises the same contact event as a slide, although the
    // opponent is only running.
    EXPECT_EQ(SlideContacts(&p_, &owner_), c.taken ? 1 : 0);
    EXPECT_EQ(owner_.m_eFielderDesireState, c.loose ? FIELDERDESIRE_FINISH_ACTION : FIELDERDESIRE_NEED_DESIRE);
    if (c.loose && !c.taken) {
      // Knocked on along the runner's push, and lifted.
      const f32 speed = gfReleaseBallSpeed + owner_.m_fActualSpeed;
      EXPECT_NEAR(ball_->m_v3Velocity.x, -speed, 1e-4f);
      EXPECT_NEAR(ball_->m_v3Velocity.y, 0.0f, 1e-4f);
      EXPECT_FLOAT_EQ(ball_->m_v3Velocity.z, gfReleaseBallSpeedZ);
      EXPECT_NEAR(owner_.m_tNoPickupTimer.GetSeconds(), 0.33f, 1e-3f);
      EXPECT_NEAR(p_.m_tNoPickupTimer.GetSeconds(), 0.33f, 1e-3f);
    }
    if (c.taken) {
      EXPECT_EQ(p_.m_eActionState, ACTION_RUNNING_WB);
    }
  }
  // The controller is a local of this test, and TearDown still works with the carrier, so the
  // pointer must not outlive it.
  owner_.m_pCurrentAnimController = nullptr;
}

#if TZ_RELEASE
// ---- the release program's ball ---------------------------------------------------------

TEST_F(BallTest, APerfectPassRaisesItsEventsOnlyWhenItChanges) {
  cFielder& passer = fielders_[0][0];
  cFielder& target = fielders_[0][1];
  Pass(&passer, &target);
  Take();

  // The second argument makes the change silent: with false an event is raised, with true the flag
  // is stored and nothing is sent. Setting a value the ball already has raises nothing.
  ball_->SetPerfectPass(true, false);
  ball_->SetPerfectPass(true, false);
  std::vector<Raised> raised = Take();
  ASSERT_EQ(raised.size(), 1u) << "the second call changes nothing";
  EXPECT_EQ(raised[0].number, static_cast<u32>(GE_PASS_RELEASED));
  EXPECT_EQ(raised[0].pass.pPasser, &passer);
  EXPECT_EQ(raised[0].pass.pTarget, &target);
  EXPECT_EQ(raised[0].pass.mPasserControllerID, -1);
  EXPECT_TRUE(ball_->mbIsPerfectPass);

  ball_->SetPerfectPass(false, false);
  raised = Take();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].number, static_cast<u32>(GE_PASS_TARGET_CLEARED));
  EXPECT_EQ(raised[0].pass.pPasser, &passer);
  EXPECT_EQ(raised[0].pass.pTarget, nullptr);
  EXPECT_FALSE(ball_->mbIsPerfectPass);

  ball_->SetPerfectPass(true, true);
  EXPECT_TRUE(ball_->mbIsPerfectPass) << "a silent change is still stored";
  ball_->SetPerfectPass(false, true);
  EXPECT_FALSE(ball_->mbIsPerfectPass);
  EXPECT_TRUE(Take().empty());
}

TEST_F(BallTest, ClearingTheEffectsEndsAPerfectPassAndItsSlowMotion) {
  cFielder& passer = fielders_[0][0];
  Pass(&passer, &fielders_[0][1]);
  // The perfect pass is set silently, and the Take below drops anything else waiting, so the event
  // found afterwards comes from ClearBallEffects.
  ball_->SetPerfectPass(true, true);
  ball_->mbIsVolleyPass = true;
  FixedUpdateTask::mTimeScale = 0.25f;
  Take();
  ball_->ClearBallEffects();
  std::vector<Raised> raised = Take();
  ASSERT_EQ(CountOf(raised, GE_PASS_TARGET_CLEARED), 1);
  EXPECT_EQ(raised[0].pass.pPasser, &passer);
  EXPECT_EQ(raised[0].pass.pTarget, nullptr);
  EXPECT_FALSE(ball_->mbIsPerfectPass);
  EXPECT_FALSE(ball_->mbIsVolleyPass);
  EXPECT_FLOAT_EQ(FixedUpdateTask::mTimeScale, 1.0f);

  // Without a perfect pass nothing is raised, and normal time still returns.
  FixedUpdateTask::mTimeScale = 0.5f;
  ball_->ClearBallEffects();
  EXPECT_TRUE(Take().empty());
  EXPECT_FLOAT_EQ(FixedUpdateTask::mTimeScale, 1.0f);
}

TEST_F(BallTest, AnyCharacterTheBallReachesClearsItsEffects) {
  cFielder& passer = fielders_[0][0];
  // The first player reached is the pass's target and the second an opponent; both end the perfect
  // pass. The contact clears the effects and also ends the pass itself, yet the event must come
  // once, not twice.
  for (cPlayer* reached : {static_cast<cPlayer*>(&fielders_[0][1]), static_cast<cPlayer*>(&fielders_[1][1])}) {
    Pass(&passer, &fielders_[0][1]);
    ball_->SetPerfectPass(true, true);
    ball_->mbIsVolleyPass = true;
    FixedUpdateTask::mTimeScale = 0.25f;
    Take();
    ball_->CollideWithCharacterCallback(reached);
    std::vector<Raised> raised = Take();
    EXPECT_EQ(CountOf(raised, GE_PASS_TARGET_CLEARED), 1) << "one end of the perfect pass";
    EXPECT_FALSE(ball_->mbIsPerfectPass);
    EXPECT_FALSE(ball_->mbIsVolleyPass);
    EXPECT_FLOAT_EQ(FixedUpdateTask::mTimeScale, 1.0f);
  }
  // Without a perfect pass the contact raises no end.
  Place(V(0.0f, 0.0f, 0.5f), V(1.0f, 0.0f, 0.0f));
  FixedUpdateTask::mTimeScale = 0.5f;
  Take();
  ball_->CollideWithCharacterCallback(&fielders_[1][0]);
  EXPECT_EQ(CountOf(Take(), GE_PASS_TARGET_CLEARED), 0);
  EXPECT_FLOAT_EQ(FixedUpdateTask::mTimeScale, 1.0f);
  // A held ball's touch leaves its carrier's slow motion alone.
  ball_->m_pOwner = &fielders_[0][0];
  FixedUpdateTask::mTimeScale = 0.4f;
  ball_->CollideWithCharacterCallback(&fielders_[0][1]);
  EXPECT_FLOAT_EQ(FixedUpdateTask::mTimeScale, 0.4f);
  ball_->m_pOwner = nullptr;
  FixedUpdateTask::mTimeScale = 1.0f;
}

TEST_F(BallTest, TheReleaseTimersRunInPlayAndTheShotsEndClearsTheSlowMotion) {
  GameTweaks tweaks;
  tweaks.fPerfectPassSlowMo = 0.3f;
  tweaks.fFadePerfectPassTrailSFXStartTime = 0.5f;
  // The game points at tweaks that are a local of this test, so the pointer is cleared again at
  // the end.
  g_pGame->m_pGameTweaks = &tweaks;
  cFielder& passer = fielders_[0][0];
  Pass(&passer, &fielders_[0][1]);
  // Unlike the plain timer in Pass, SetPassTargetTimer also records the pass's whole time in
  // m_fTotalPassTime, which is checked further down.
  ball_->SetPassTargetTimer(1.0f);
  ball_->m_tShotTimer.SetSeconds(0.2f);
  ball_->mbIsShootToScoreShot = true;
  ball_->mbIsPerfectShot = true;

  // Without a perfect pass the slow motion does not start.
  g_pGame->DoPerfectPassSlowDown();
  EXPECT_FLOAT_EQ(FixedUpdateTask::mTimeScale, 1.0f);
  EXPECT_EQ(CountOf(Take(), GE_RECEIVE_PASS), 0);
  ball_->SetPerfectPass(true, true);
  g_pGame->DoPerfectPassSlowDown();
  EXPECT_FLOAT_EQ(FixedUpdateTask::mTimeScale, 0.3f);
  EXPECT_EQ(CountOf(Take(), GE_RECEIVE_PASS), 1);

  // Outside play nothing runs down.
  g_pGame->m_eGameState = GS_POST_GOAL;
  ball_->Update(0.3f);
  EXPECT_NEAR(ball_->m_tShotTimer.GetSeconds(), 0.2f, 1e-3f);
  EXPECT_NEAR(ball_->m_tNoPickupTimer.GetSeconds(), 0.1f, 1e-3f);
  EXPECT_NEAR(ball_->m_tPassTargetTimer.GetSeconds(), 1.0f, 1e-3f);

  g_pGame->m_eGameState = GS_GAMEPLAY;
  ball_->Update(0.1f);
  EXPECT_EQ(ball_->m_tNoPickupTimer.m_uPackedTime, 0u);
  EXPECT_TRUE(ball_->mbIsPerfectShot) << "0.1 s of the shot left";
  EXPECT_TRUE(Take().empty());
  // The shot had 0.2 s: 0.1 went in the step before and 0.15 is more than the rest, so it ends
  // here. Its end also ends the perfect pass and the slow motion, with the cleared event, but
  // leaves the pass's target timer running at 1 - 0.1 - 0.15 = 0.75 s.
  ball_->Update(0.15f);
  EXPECT_EQ(ball_->m_tShotTimer.m_uPackedTime, 0u);
  EXPECT_FALSE(ball_->mbIsShootToScoreShot);
  EXPECT_FALSE(ball_->mbIsPerfectShot);
  EXPECT_FALSE(ball_->mbIsPerfectPass);
  EXPECT_FLOAT_EQ(FixedUpdateTask::mTimeScale, 1.0f);
  std::vector<Raised> raised = Take();
  ASSERT_EQ(CountOf(raised, GE_PASS_TARGET_CLEARED), 1);
  EXPECT_EQ(raised[0].pass.pPasser, &passer);
  EXPECT_EQ(raised[0].pass.pTarget, nullptr);
  EXPECT_FLOAT_EQ(ball_->m_fTotalPassTime, 1.0f) << "the pass runs on";

  // The trail sound is let go once the pass has less than the fade time left
  // (in any state), and the pass's whole time is forgotten at its end.
  ball_->SetPerfectPass(true, true);
  gbCanFadeOutPerfectPassSFX = true;
  // This step takes the pass from 0.75 to 0.65 s, still above the fade time of 0.5 s, so the flag
  // stays.
  ball_->Update(0.1f);
  EXPECT_TRUE(gbCanFadeOutPerfectPassSFX) << "0.65 s left";
  g_pGame->m_eGameState = GS_POST_GOAL;
  ball_->m_tPassTargetTimer.SetSeconds(0.4f);
  // Outside play the timer stays at 0.4 s, but it is already below the fade time, and the flag is
  // dropped all the same.
  ball_->Update(0.1f);
  EXPECT_FALSE(gbCanFadeOutPerfectPassSFX);
  g_pGame->m_eGameState = GS_GAMEPLAY;
  // In play again, 0.5 s is more than the 0.4 s left. The timer stops at zero, and the whole time
  // goes back to 0 with it.
  ball_->Update(0.5f);
  EXPECT_EQ(ball_->m_tPassTargetTimer.m_uPackedTime, 0u);
  EXPECT_FLOAT_EQ(ball_->m_fTotalPassTime, 0.0f);
  ball_->ClearBallEffects();
  EXPECT_TRUE(gbCanFadeOutPerfectPassSFX);
  g_pGame->m_pGameTweaks = nullptr;
}

TEST_F(BallTest, EveryReleaseStartsANewPathWithTheSpinOfItsType) {
  const tzVector3 v = V(6.0f, -3.0f, 2.0f);
  for (eSpinType spin : {SPINTYPE_NONE, SPINTYPE_FORWARD, SPINTYPE_BACK, SPINTYPE_ROLLING, SPINTYPE_PARAMETER}) {
    SCOPED_TRACE(static_cast<int>(spin));
    Place(V(1.0f, 2.0f, 0.5f), V(0.0f, 0.0f, 0.0f));
    // The body and the ball are first filled with leftovers: curl, a spin, a turned rotation,
    // damage with a target, the chip flag and a far-off origin. The checks below then show that
    // the release itself resets each of them.
    ball_->m_pPhysicsBall->m_bUseMagnusEffect = true;
    ball_->m_pPhysicsBall->SetUseAngularVelocity(false);
    ball_->m_pPhysicsBall->SetAngularVelocity(V(7.0f, 7.0f, 7.0f));
    ball_->m_pPhysicsBall->SetAxisAndAngle(0.0f, 0.0f, 1.0f, 1.0f);
    ball_->mbCanDamage = true;
    ball_->mpDamageTarget = &fielders_[1][0];
    ball_->mbIsChipShot = true;
    ball_->m_v3ShotOrigin = V(9.0f, 9.0f, 9.0f);
    const u32 count = ball_->m_bBallPathChangeCount;

    ball_->ShootRelease(v, spin);
    tzVector3 w, lin;
    ball_->m_pPhysicsBall->GetAngularVelocity(w);
    ball_->m_pPhysicsBall->GetLinearVelocity(lin);
    EXPECT_FLOAT_EQ(lin.x, v.x);
    EXPECT_FLOAT_EQ(lin.y, v.y);
    EXPECT_FLOAT_EQ(ball_->m_v3Velocity.z, v.z);
    switch (spin) {
      case SPINTYPE_FORWARD:
      case SPINTYPE_BACK: {
        // With w = s (-v.y, v.x, 0) and v.x = 6, dividing w.y by 6 gives s. The x part must then
        // be 3s, and back spin is the same with its sign turned.
        const f32 s = w.y / v.x;
        EXPECT_FLOAT_EQ(w.x, -s * v.y);
        EXPECT_FLOAT_EQ(w.z, 0.0f);
        const f32 size = spin == SPINTYPE_BACK ? -s : s;
        EXPECT_GE(size, 0.5f);
        EXPECT_LE(size, 2.5f);
        break;
      }
      case SPINTYPE_ROLLING: {
        tzVector3 rolling;
        // The body still has the launch velocity, as no physics step has run, so the full rolling
        // spin can be asked of it now and compared with 0.92 of it.
        ball_->m_pPhysicsBall->CalcAngularFromLinearVelocity(rolling);
        EXPECT_NEAR(w.x, 0.92f * rolling.x, 1e-4f);
        EXPECT_NEAR(w.y, 0.92f * rolling.y, 1e-4f);
        EXPECT_NE(w.x, 0.0f);
        break;
      }
      // SPINTYPE_PARAMETER falls here too: ShootRelease takes no spin vector, so it starts with
      // none, and a caller with its own spin has to set it afterwards.
      default:
        EXPECT_FLOAT_EQ(w.x, 0.0f);
        EXPECT_FLOAT_EQ(w.y, 0.0f);
        EXPECT_FLOAT_EQ(w.z, 0.0f);
        break;
    }
    EXPECT_GT(ball_->m_pPhysicsBall->m_fSpinTimer, 0.0f) << "the body turns the spin into rolling";
    EXPECT_FALSE(ball_->m_pPhysicsBall->m_bUseMagnusEffect);
    tzMatrix4 r;
    ball_->m_pPhysicsBall->GetRotation(r);
    EXPECT_NEAR(r.m11, 1.0f, 1e-6f) << "the rotation starts again from the identity";
    EXPECT_NEAR(r.m12, 0.0f, 1e-6f);
    EXPECT_EQ(ball_->m_bBallPathChangeCount, count + 1);
    EXPECT_FLOAT_EQ(ball_->m_v3ShotOrigin.x, 1.0f);
    EXPECT_NEAR(ball_->m_tNoPickupTimer.GetSeconds(), 0.1f, 1e-3f);
    EXPECT_FALSE(ball_->mbCanDamage);
    EXPECT_EQ(ball_->mpDamageTarget, nullptr);
    EXPECT_FALSE(ball_->mbIsChipShot);
  }
}

TEST_F(BallTest, AShotLeavesThroughTheOneReleaseKeepingTheShootersSpinCurlAndDamage) {
  cFielder& shooter = fielders_[0][0];
  cFielder& target = fielders_[0][1];
  const struct {
    eSpinType type;
    tzVector3 spin;
    bool curl, damage;
  } cases[] = {
      {SPINTYPE_PARAMETER, V(1.0f, -2.0f, 3.0f), true, true},
      {SPINTYPE_PARAMETER, V(0.0f, 0.0f, 4.0f), false, false},
      {SPINTYPE_NONE, V(5.0f, 5.0f, 5.0f), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Place(V(0.0f, 0.0f, 0.5f), V(0.0f, 0.0f, 0.0f));
    Pass(&shooter, &target);
    ball_->m_pPhysicsBall->SetAxisAndAngle(0.0f, 0.0f, 1.0f, 1.0f);
    // The release clears curl, damage and target, as the test above shows. Shoot goes through it,
    // so it has to carry these values across; dropping that step would turn a damaging or curling
    // shot into a plain one.
    ball_->m_pPhysicsBall->m_bUseMagnusEffect = c.curl;
    ball_->mbCanDamage = c.damage;
    ball_->mpDamageTarget = c.damage ? &fielders_[1][0] : nullptr;
    const u32 count = ball_->m_bBallPathChangeCount;
    ball_->Shoot(V(10.0f, 0.0f, 1.0f), c.spin, c.type, false, false, false);
    tzMatrix4 r;
    ball_->m_pPhysicsBall->GetRotation(r);
    EXPECT_NEAR(r.m11, 1.0f, 1e-6f) << "the release turns the ball back to the identity";
    EXPECT_EQ(ball_->m_bBallPathChangeCount, count + 1);
    tzVector3 w;
    ball_->m_pPhysicsBall->GetAngularVelocity(w);
    // The vector counts for SPINTYPE_PARAMETER alone. In the last row (5, 5, 5) is passed with
    // SPINTYPE_NONE, and the ball must leave without spin.
    const tzVector3 want = c.type == SPINTYPE_PARAMETER ? c.spin : V(0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(w.x, want.x);
    EXPECT_FLOAT_EQ(w.y, want.y);
    EXPECT_FLOAT_EQ(w.z, want.z);
    EXPECT_EQ(ball_->m_pPhysicsBall->m_bUseMagnusEffect, c.curl);
    EXPECT_EQ(ball_->mbCanDamage, c.damage);
    EXPECT_EQ(ball_->mpDamageTarget, c.damage ? &fielders_[1][0] : nullptr);
    EXPECT_NEAR(ball_->m_tNoPickupTimer.GetSeconds(), gfShotNoPickupTime, 1e-3f) << "the shot's own time";
  }
  ball_->mbCanDamage = false;
  ball_->mpDamageTarget = nullptr;
}

TEST_F(BallTest, TheGoalChecksNetTest) {
  cNet net0(0), net1(1);
  teams_[0].m_pNet = &net0;
  teams_[1].m_pNet = &net1;
  Goalie keeper;
  keeper.m_pTeam = &teams_[1];
  // Side is the value expected in the output, where 7 means it was not written. A ball with the
  // net flag set but near the centre gives true with side -1, so a caller has to check the side as
  // well as the result.
  struct Case {
    const char* what;
    cPlayer* owner;
    bool inside;
    f32 x;
    u32 goalType;
    bool result;
    int side;
    u32 goalTypeAfter;
  } cases[] = {
      {"free ball in side 0's net", nullptr, true, -19.0f, 0u, true, 0, 0u},
      {"free ball in side 1's net", nullptr, true, 19.0f, 1u, true, 1, 1u},
      {"free ball near the centre", nullptr, true, 0.5f, 0u, true, -1, 0u},
      {"the net flag is not set", nullptr, false, 19.0f, 0u, false, 7, 0u},
      {"a field player's ball never", &fielders_[0][0], true, 19.0f, 0u, false, 7, 0u},
      {"a keeper carried it in", &keeper, true, 19.0f, 0u, true, 1, BALL_GOAL_TYPE_OWN_GOAL},
      {"a keeper with a super shot", &keeper, true, 19.0f, BALL_GOAL_TYPE_SUPER_SHOT, true, 1,
       BALL_GOAL_TYPE_SUPER_SHOT},
      {"a keeper with a double", &keeper, true, 19.0f, BALL_GOAL_TYPE_SUPER_SHOT_DOUBLE, true, 1,
       BALL_GOAL_TYPE_SUPER_SHOT_DOUBLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ball_->m_pOwner = c.owner;
    ball_->m_pPhysicsBall->mbIsInsideNet = c.inside;
    ball_->m_v3Position = V(c.x, 0.0f, 0.5f);
    ball_->m_uGoalType = c.goalType;
    ball_->mbCanDamage = true;
    int side = 7;
    EXPECT_EQ(ball_->GetInNet(side), c.result);
    EXPECT_EQ(side, c.side);
    EXPECT_EQ(ball_->m_uGoalType, c.goalTypeAfter);
    // A true result also ends the ball's damage, even with side -1; a false one leaves it as it
    // was.
    EXPECT_EQ(ball_->mbCanDamage != 0, !c.result);
  }
  ball_->m_pOwner = nullptr;
  // The nets and the keeper are locals of this test, so the ball and the teams let go of them
  // before they are destroyed.
  ball_->m_pPhysicsBall->mbIsInsideNet = false;
  teams_[0].m_pNet = nullptr;
  teams_[1].m_pNet = nullptr;
}

TEST_F(BallTest, TheAIVelocityIsTheHoldersWhileHeld) {
  ball_->m_v3Velocity = V(3.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(ball_->GetAIVelocity().x, 3.0f);
  // The holder's velocity replaces the ball's and is not added to it: the ball keeps its own 3 in
  // x, yet 0 is returned while it is held.
  fielders_[0][0].m_v3Velocity = V(0.0f, -2.0f, 0.0f);
  ball_->m_pOwner = &fielders_[0][0];
  EXPECT_FLOAT_EQ(ball_->GetAIVelocity().x, 0.0f);
  EXPECT_FLOAT_EQ(ball_->GetAIVelocity().y, -2.0f);
  ball_->m_pOwner = nullptr;
}

TEST_F(BallTest, TheLandingSpotAndTime) {
  // The times solve z + vz t - 7 t² = 0, a fall at 14 without drag: t = (vz + sqrt(vz² + 28 z)) /
  // 14. From 5 m, 28 z is 140: at rest in z this gives about 0.85 s, rising at 3 about 1.09 s and
  // falling at 4 about 0.61 s.
  struct Case {
    tzVector3 p, v;
    f32 t;
  } cases[] = {
      {V(1.0f, 2.0f, 0.9f), V(4.0f, 1.0f, 3.0f), 0.0f},                 // low: here and now
      {V(1.0f, 2.0f, 1.0f), V(4.0f, 1.0f, -3.0f), 0.0f},                // exactly 1 m is low
      {V(1.0f, 2.0f, 5.0f), V(4.0f, -1.0f, 0.0f), std::sqrt(10.0f / 14.0f)},
      {V(0.0f, 0.0f, 5.0f), V(2.0f, 0.0f, 3.0f), (3.0f + std::sqrt(9.0f + 140.0f)) / 14.0f},
      {V(0.0f, 0.0f, 5.0f), V(2.0f, 0.0f, -4.0f), (-4.0f + std::sqrt(16.0f + 140.0f)) / 14.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p.z);
    SCOPED_TRACE(c.v.z);
    ball_->m_v3Position = c.p;
    ball_->m_v3Velocity = c.v;
    // The 99s show that the spot is written in both branches, also for a low ball, where the time
    // is 0 and the spot keeps the ball's own height instead of 0.
    tzVector3 spot = V(99.0f, 99.0f, 99.0f);
    const f32 t = ball_->PredictLandingSpotAndTime(spot);
    EXPECT_NEAR(t, c.t, 1e-5f);
    if (c.t == 0.0f) {
      EXPECT_FLOAT_EQ(spot.z, c.p.z) << "the ball's own position";
      EXPECT_FLOAT_EQ(spot.x, c.p.x);
    } else {
      EXPECT_NEAR(spot.x, c.p.x + c.t * c.v.x, 1e-4f);
      EXPECT_NEAR(spot.y, c.p.y + c.t * c.v.y, 1e-4f);
      EXPECT_FLOAT_EQ(spot.z, 0.0f);
    }
  }
}
#endif

}  // namespace balltest
