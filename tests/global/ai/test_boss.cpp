// The boss and the chained biter in the match: the attacks and their events,
// the stomp visits, the boss's contacts, leaving and bouncing, the super shot
// and the end of the match; the biter's drop, landing, chase, targets, bites
// and leaving, and its blob shadow.  The characters here have no body: what
// their clips drive is the body's test (tests/global/render/test_bossbody.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "global/src/ai/powerup.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gamerender/gorath.h"
#include "global/src/gamerender/grindel.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/physics/physicsitems.h"
#include "global/src/world/stadium.h"
#include "tests/global/ai/match_test.h"
#include "tests/support/npcfixture.h"

namespace matchcoretest {

// A camera that only looks at a point: the boss aims at the top camera's target.
class BossPointCamera : public cBaseCamera {
public:
  // The view matrix stays the identity for good, so the point given here is all that this camera
  // contributes.
  explicit BossPointCamera(const tzVector3& target) : mTarget(target) { mView.SetIdentity(); }
  eCameraType GetType() const override { return eCameraType_Debug; }
  void Update(float) override {}
  const tzMatrix4& GetViewMatrix() const override { return mView; }
  const tzVector3& GetTargetPosition() const override { return mTarget; }
  // The camera sits on its own target. Both getters return mTarget by reference, so writing
  // mTarget moves the two at once, with no Update needed.
  const tzVector3& GetCameraPosition() const override { return mTarget; }
  tzVector3 mTarget;
  tzMatrix4 mView;
};

namespace {
// Counts how often one event came up in a dispatched batch. The tests need the exact number, since
// an attack must end once and not merely at some time.
int Count(const std::vector<u32>& events, u32 n) {
  int k = 0;
  for (u32 e : events) k += e == n ? 1 : 0;
  return k;
}
}  // namespace

// Fixture for the boss and the biter. SetUp writes fixed tuning into the shared game tweaks, each
// test then builds its own character and drives it by direct calls or by Update, and Dispatch
// hands back the events queued since the last Dispatch. The tilt is static state of Gorath,
// outside any one boss, so it is levelled both before and after a test.
class BossTest : public MatchTest {
protected:
  void SetUp() override {
    MatchTest::SetUp();
    GameTweaks& t = *g_pGame->m_pGameTweaks;
    t.fGorathEndTime = 60.0f;
    // Minimum and maximum are equal, so the drawn attack time is 30 s each time and a test can
    // check it exactly.
    t.fGorathMinAttackTime = 30.0f;
    t.fGorathMaxAttackTime = 30.0f;
    t.fGorathTiltTime = 15.0f;
    t.fGorathMaxTilt = 4.0f;
    t.fGorathMinTiltForce = 0.1f;
    t.fGorathMaxTiltForce = 0.2f;
    // Gravity and rebound are both negative: a downward speed times the rebound comes out upward,
    // as -5.4 * -0.4 = 2.16.
    t.fGorathGravity = -20.0f;
    t.fGorathRebound = -0.4f;
    t.fGorathBallForceMult = 1.0f;
    t.fGorathIntervalDelay = 2.0f;
    // With the biter's starting speed of 75 / fGrindelFallTime this gives 50 units a second
    // downwards.
    t.fGrindelFallTime = 1.5f;
    t.fGrindelSpeed = 10.0f;
    t.fGrindelActiveTime = 8.5f;
    t.fGrindelRadius = 0.3f;
    // The rule about the last twenty seconds is tested against this length: 160.5 s played leaves
    // 19.5.
    t.fGameDuration = 180.0f;
    // The boss leaves when the match is out of play, so the tests have to start in a state that
    // counts as play.
    g_pGame->m_eGameState = GS_GAMEPLAY;
    Gorath::SetTiltParameters(0.0f);
    // Drains what the set-up itself queued. Without this the first count in a test could include
    // events that the test did not cause.
    Dispatch();
  }
  void TearDown() override {
    if (m_Camera != nullptr) {
      // The manager was given the raw pointer, so the camera has to come off its stack before it
      // is deleted.
      cCameraManager::Remove(*m_Camera);
      delete m_Camera;
    }
#if !TZ_RELEASE
    // The forced attack type is a global and would outlive the test. -1 puts it back to random, so
    // that the next test draws its attacks again.
    gGorathAttackType = -1;
#endif
    Gorath::SetTiltParameters(0.0f);
    MatchTest::TearDown();
  }
  // Pushes one camera on the first call and afterwards just moves its target. However often a test
  // calls this, TearDown has a single camera to remove.
  void LookAt(const tzVector3& p) {
    if (m_Camera == nullptr) {
      m_Camera = new BossPointCamera(p);
      cCameraManager::PushCamera(m_Camera);
    }
    m_Camera->mTarget = p;
  }
  // Judges the tilt by the up vector the cameras use, not by the number the boss stores. Level
  // means that its x and y are within 0.001 of zero, so that it stands along z.
  bool Level() const {
    const tzVector3& up = cCameraManager::m_UpVectorStack[cCameraManager::m_UpVectorStackSize];
    return std::fabs(up.x) < 0.001f && std::fabs(up.y) < 0.001f;
  }

  // Registered for all event groups, so it has to pick out its own event by number. It keeps no
  // object: the result goes into the static s_Shooter, which stays as it was if the event carries
  // no shot data.
  static void RecordShooter(Event* event, void*) {
    if (event->m_uEventID != GE_GRINDEL_SHOT) return;
    if (ShotAtGoalData* d = event->GetData<ShotAtGoalData>()) s_Shooter = d->pShooter;
  }

  // Owned by the fixture and null until the first LookAt.
  BossPointCamera* m_Camera = nullptr;
  // Static, hence shared by all the tests of this fixture. A test that reads it must clear it
  // first.
  static inline cPlayer* s_Shooter = nullptr;
};

// ---- attacks ----------------------------------------------------------------------------------

TEST_F(BossTest, AnAttackIsBracketedByItsEventsAndEndsLevelled) {
  Gorath boss;
  boss.ActionInit();
  std::vector<u32> events = Dispatch();
  EXPECT_EQ(Count(events, GE_GORATH_APPEARS), 1);
  EXPECT_TRUE(boss.mbAlive);
  // The attack is drawn at random here, so the state it starts in is not fixed. What holds for
  // each kind is that the boss is no longer hidden.
  EXPECT_NE(boss.meGorathState, GORATH_STATE_HIDDEN);
  Gorath::SetTiltParameters(2.0f);
  EXPECT_FALSE(Level());
  EXPECT_TRUE(m_Ball->m_pPhysicsBall->m_bUseTiltForce);
  // The ball's force has the opposite sign to the tilt: a tilt of 2 pushes the ball by -2 along x.
  EXPECT_FLOAT_EQ(m_Ball->m_pPhysicsBall->m_v3TiltForce.x, -2.0f);
  // Stomp visits before the last one keep the attack alive; any other hide ends it.
  boss.mAttackType = GORATH_ATTACK_JUMP;
  boss.ActionHide();
  events = Dispatch();
  EXPECT_EQ(Count(events, GE_GORATH_HIDES), 1);
  EXPECT_FALSE(boss.mbAlive);
  EXPECT_EQ(boss.meGorathState, GORATH_STATE_HIDDEN);
  EXPECT_FALSE(boss.mbIsVisible);
  EXPECT_TRUE(Level());
  EXPECT_FALSE(m_Ball->m_pPhysicsBall->m_bUseTiltForce);
  // The attack is already over, so hiding again must not queue a second end event.
  boss.ActionHide();
  EXPECT_EQ(Count(Dispatch(), GE_GORATH_HIDES), 0) << "one end per attack";
}

TEST_F(BossTest, TheAttackTypeIsDrawnAtRandomAndInTheDevelopmentProgramCanBeForced) {
  Gorath boss;
  std::set<int> seen;
  for (int i = 0; i < 40; ++i) {
    // With the type left at stomp, ActionInit would go on with the stomp visits instead of
    // drawing. Setting a roll first makes each round a fresh draw.
    boss.mAttackType = GORATH_ATTACK_ROLL;
    boss.ActionInit();
    seen.insert(boss.mAttackType);
    // A stomp that was just drawn would stay alive through the hide. As a roll, the attack ends
    // here whatever was drawn.
    boss.mAttackType = GORATH_ATTACK_ROLL;
    boss.ActionHide();
  }
  // The set drops repeats, so its size is the number of different kinds seen. If the four were
  // equally likely, 40 draws would miss one about 4 times in 100,000 runs.
  EXPECT_EQ(seen.size(), 4u) << "every attack comes up";
#if !TZ_RELEASE
  for (int forced = GORATH_ATTACK_ROLL; forced < NUM_GORATH_ATTACKS; ++forced) {
    SCOPED_TRACE(forced);
    // Goes through each kind in turn. The boss enters each round as a roll, from the loop above or
    // from the end of the previous round, so ActionInit chooses anew and takes the forced value.
    gGorathAttackType = forced;
    boss.ActionInit();
    EXPECT_EQ(boss.mAttackType, forced);
    // A roll never tilts the field; the others do.
    EXPECT_EQ(boss.mbDoTilt, forced != GORATH_ATTACK_ROLL);
    boss.mAttackType = GORATH_ATTACK_ROLL;
    boss.ActionHide();
  }
#endif
  Dispatch();
}

#if !TZ_RELEASE
TEST_F(BossTest, TheAttackTypeRowStopsAtRandomAndAtStomp) {
  gGorathAttackType = -1;
  // -1 is the lower end of the row, so a step to the left stays there.
  GorathAttackType(TWEAK_Left);
  EXPECT_EQ(gGorathAttackType, -1);
  EXPECT_STREQ(gGorathAttackName, "Attack Type Random");
  const char* const names[] = {"Attack Type Roll", "Attack Type Jump", "Attack Type Crazy", "Attack Type Stomp"};
  // Four steps to the right lead from -1 to 0, 1, 2 and 3, which is why i is both the expected
  // value and the index of the name.
  for (int i = 0; i < 4; ++i) {
    GorathAttackType(TWEAK_Right);
    EXPECT_EQ(gGorathAttackType, i);
    EXPECT_STREQ(gGorathAttackName, names[i]);
  }
  // A fifth step must stop at the stomp, not wrap round to random or run past the last kind.
  GorathAttackType(TWEAK_Right);
  EXPECT_EQ(gGorathAttackType, GORATH_ATTACK_STOMP);
  EXPECT_STREQ(gGorathAttackName, "Attack Type Stomp");
  GorathAttackType(TWEAK_Left);
  EXPECT_STREQ(gGorathAttackName, "Attack Type Crazy");
}
#endif

TEST_F(BossTest, ARollFallsInNearTheCameraTargetWithoutTilting) {
  // This point lies outside the clamped area on both axes. The two checks against 30 and 20 below
  // make sure that the clamp really changed it.
  LookAt(V(30.0f, 20.0f, 0.0f));
  Gorath boss;
  // Attacks until a roll comes up.
  for (int i = 0; i < 40; ++i) {
    boss.ActionInit();
    if (boss.mAttackType == GORATH_ATTACK_ROLL) break;
    boss.mAttackType = GORATH_ATTACK_ROLL;
    boss.ActionHide();
    // Takes the roll away again after the hide, so that a roll found in the next round must have
    // been drawn and is not left over from the line that ended the attack.
    boss.mAttackType = GORATH_ATTACK_JUMP;
  }
  ASSERT_EQ(boss.mAttackType, GORATH_ATTACK_ROLL);
  EXPECT_FALSE(boss.mbDoTilt);
  EXPECT_EQ(boss.meGorathState, GORATH_STATE_FALL);
  // The expected place is built with the game's own clamp: the boss starts 3 units further along y
  // than the clamped target, on the ground.
  const tzVector3 clamped = GorathClampToField(V(30.0f, 20.0f, 0.0f));
  EXPECT_LT(clamped.x, 30.0f);
  EXPECT_LT(clamped.y, 20.0f);
  EXPECT_FLOAT_EQ(boss.mv3Position.x, clamped.x);
  EXPECT_FLOAT_EQ(boss.mv3Position.y, clamped.y + 3.0f);
  EXPECT_EQ(boss.mv3Position.z, 0.0f);
  // On the scale where 0x4000 is 90 degrees, this is 270.
  EXPECT_EQ(boss.maFacingDirection, 0xC000);
  EXPECT_FLOAT_EQ(boss.mtActiveTimer.GetSeconds(), 30.0f);
  EXPECT_TRUE(Has(Dispatch(), GE_GORATH_FALL));
  // Many steps of falling in leave the field level.
  for (int i = 0; i < 50; ++i) boss.Update(kTick);
  EXPECT_TRUE(Level());
  Dispatch();
}

TEST_F(BossTest, AStompTargetNearTheCentreGoesEightUnitsOut) {
  struct Case {
    f32 x, expected;
  } const cases[] = {{0.0f, 8.0f},   {3.0f, 8.0f},    {7.9f, 8.0f},
                     {-0.5f, -8.0f}, {-7.0f, -8.0f},  {9.5f, 9.5f},
                     {-10.0f, -10.0f},
                     // Kept 3 inside the penalty area's end.
                     {20.0f, cField::GetPenaltyBoxX(1u) - 3.0f}};
  // Inside 8 units the target moves out to 8 on its own side: 3 becomes 8 and -0.5 becomes -8,
  // while 0 counts as the positive side. From 8 outwards it stays, as 9.5 does, until the cap near
  // the penalty area's end, which catches 20.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    LookAt(V(c.x, 0.0f, 0.0f));
    Gorath boss;
    boss.mAttackType = GORATH_ATTACK_STOMP;
    // -1 stands for the moment before the first visit. ActionInit counts the stage up to 0 and
    // keeps the stomp it finds.
    boss.mStompStage = -1;
    boss.ActionInit();
    EXPECT_EQ(boss.mStompStage, 0);
    EXPECT_FLOAT_EQ(boss.mv3TargetPos.x, c.expected);
    // The boss is already over the target in x when the visit begins, so it needs no sideways
    // movement along that axis.
    EXPECT_FLOAT_EQ(boss.mv3Position.x, c.expected);
    EXPECT_EQ(boss.mtActiveTimer.m_uPackedTime, 0u) << "a stomp visit has no attack time";
    boss.mAttackType = GORATH_ATTACK_ROLL;
  }
}

TEST_F(BossTest, StompVisitsComeBackAfterTheTiltTimeAndALevelFieldEndsTheThird) {
  Gorath boss;
  // The state after a first visit is written by hand, so the test depends neither on a random draw
  // nor on playing the landing through.
  boss.mbAlive = true;
  boss.mAttackType = GORATH_ATTACK_STOMP;
  boss.mStompStage = 0;
  // The field must be tilted here, because a level field would end the attack at a later call.
  Gorath::SetTiltParameters(3.0f);
  boss.ActionHide();
  EXPECT_FLOAT_EQ(g_pGame->mGorathTimer.GetSeconds(), 15.0f) << "the match calls it back";
  EXPECT_TRUE(boss.mbAlive);
  EXPECT_FALSE(Level()) << "the tilt stays between visits";
  // The second visit lands on the side that pushes the tilt back.
  boss.ActionInit();
  EXPECT_EQ(boss.mStompStage, 1);
  // The side follows the sign of the tilt: 3 sends the boss to x = 8, and -3 below sends it to x =
  // -8.
  EXPECT_FLOAT_EQ(boss.mv3TargetPos.x, 8.0f);
  Gorath::SetTiltParameters(-3.0f);
  // Winds the stage back so that the next call plays the second visit again, this time with the
  // opposite tilt.
  boss.mStompStage = 0;
  boss.ActionInit();
  EXPECT_FLOAT_EQ(boss.mv3TargetPos.x, -8.0f);
  // Clears the events of the visits so far, including their appearances. The counts below then
  // cover just the hide and the third call.
  Dispatch();
  // The field came back level: the third call ends the attack without landing.
  Gorath::SetTiltParameters(0.0f);
  boss.ActionHide();
  g_pGame->ResetGorathTimer(0.0f);
  // The hide and the timer may have changed the boss, so the state after two visits is set again
  // before the third call.
  boss.mStompStage = 1;
  boss.mAttackType = GORATH_ATTACK_STOMP;
  boss.ActionInit();
  const std::vector<u32> events = Dispatch();
  // The hide above and the third call together queue one end event. No appearance may come with
  // it, since the boss never lands.
  EXPECT_EQ(Count(events, GE_GORATH_HIDES), 1);
  EXPECT_EQ(Count(events, GE_GORATH_APPEARS), 0);
  EXPECT_EQ(boss.meGorathState, GORATH_STATE_HIDDEN);
  EXPECT_FALSE(boss.mbAlive);
  // Back to a roll, so that the next ActionInit draws a new attack instead of carrying on with the
  // stomps.
  EXPECT_EQ(boss.mAttackType, GORATH_ATTACK_ROLL);
}

TEST_F(BossTest, AKickOffHidesTheBossAndLevelsTheField) {
  BasicStadium stadium("Grumbo_Stadium");
  // InitGameState is not told about any boss, so this one has to hang where the match can find it:
  // in the NPC manager of a stadium.
  stadium.mpNPCManager = npcfixture::MakeBareNPCManager();
  Gorath& boss = *stadium.mpNPCManager->mpGorath;
  boss.ActionInit();
  Gorath::SetTiltParameters(3.0f);
  g_pGame->InitGameState(GS_KICKOFF);
  EXPECT_EQ(boss.meGorathState, GORATH_STATE_HIDDEN);
  EXPECT_TRUE(Level());
  // Exactly zero right after the call: the tilt is dropped at once and not eased out over later
  // updates.
  EXPECT_EQ(Gorath::mfYAxisTilt, 0.0f);
  Dispatch();
}

TEST_F(BossTest, AHiddenBossLeavesTheTiltCheatsTiltAlone) {
  GameInfoManager::CreateInstance();
  GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
  Gorath boss;
  for (u8 cheat : {u8{0}, u8{1}}) {
    SCOPED_TRACE(static_cast<int>(cheat));
    GameInfoManager::s_pInstance->mUserInfo.mCheatOptions.mCheatTBD1Enabled = cheat;
    // Set again in each round, because the round without the cheat wipes it.
    Gorath::SetTiltParameters(2.5f);
    // A single update of a hidden boss is enough to level the field when the cheat is off. With
    // the cheat on, 2.5 must survive it unchanged.
    boss.Update(kTick);
    EXPECT_EQ(Gorath::mfYAxisTilt, cheat != 0 ? 2.5f : 0.0f);
    EXPECT_EQ(Level(), cheat == 0);
  }
  // Nor does an attack start while the cheat is on.
  boss.ActionInit();
  EXPECT_FALSE(boss.mbAlive);
  EXPECT_EQ(boss.meGorathState, GORATH_STATE_HIDDEN);
  // The cheat is still on in this instance. Destroying it keeps the setting out of later tests.
  GameInfoManager::DestroyInstance();
  Dispatch();
}

// ---- leaving ----------------------------------------------------------------------------------

TEST_F(BossTest, ASuperShotSendsAnIdleBossAwayAndKeepsAHiddenOneHidden) {
  cFielder* shooter = m_Fielders[0][0];
  shooter->PickupBall(m_Ball);
  // Holding the ball in this action is what makes the boss see a super shot. Both parts are undone
  // at the end of the test.
  shooter->m_eActionState = ACTION_SHOOT_TO_SCORE;
  struct Case {
    eGorathState from, to;
  } const cases[] = {{GORATH_STATE_IDLE, GORATH_STATE_LEAVE},
                     {GORATH_STATE_THROW, GORATH_STATE_LEAVE},
                     {GORATH_STATE_ROAR, GORATH_STATE_LEAVE},
                     {GORATH_STATE_HIDDEN, GORATH_STATE_HIDDEN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    Gorath boss;
    boss.meGorathState = c.from;
    boss.mbIsVisible = c.from != GORATH_STATE_HIDDEN;
    boss.Update(kTick);
    EXPECT_EQ(boss.meGorathState, c.to);
    // Leaving is not hiding: the boss stays in view while it goes, and one that was hidden is not
    // brought back into view.
    EXPECT_EQ(boss.mbIsVisible, c.from != GORATH_STATE_HIDDEN);
  }
  shooter->m_eActionState = ACTION_RUNNING_WB;
  shooter->ReleaseBall();
  Dispatch();
}

TEST_F(BossTest, UnderTwentySecondsLeftOrOutOfPlayTheBossLeaves) {
  struct Case {
    eGameState state;
    f32 elapsed;
    bool leaves;
  } const cases[] = {{GS_GAMEPLAY, 100.0f, false}, {GS_GAMEPLAY, 160.5f, true}, {GS_OVERTIME, 10.0f, false},
                     {GS_KICKOFF, 10.0f, true}, {GS_GAMEPLAY, 159.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " at " << c.elapsed);
    g_pGame->m_eGameState = c.state;
    // Of 180 s, 160.5 played leaves 19.5 and the boss goes, while 159.5 leaves 20.5 and it stays.
    // Overtime is judged apart from this, and a kick-off sends the boss away whatever the clock
    // says.
    g_pGame->m_pGameClock->m_fTimer = c.elapsed;
    Gorath boss;
    boss.meGorathState = GORATH_STATE_IDLE;
    boss.mbIsVisible = true;
    EXPECT_EQ(boss.CheckForAbort(), c.leaves);
    EXPECT_EQ(boss.meGorathState, c.leaves ? GORATH_STATE_LEAVE : GORATH_STATE_IDLE);
  }
  g_pGame->m_pGameClock->m_fTimer = 0.0f;
}

TEST_F(BossTest, ALeavingBossBouncesRestsAndHidesAfterTwoSeconds) {
  LookAt(V(-20.0f, 0.0f, 0.0f));
  Gorath boss;
  boss.mbIsVisible = true;
  boss.SetPosition(V(0.0f, 0.0f, 0.0f));
  boss.ActionLeave();
  // The camera looks at x = -20 and the boss stands at 0, so away from the target is +x, which is
  // also facing direction 0.
  EXPECT_EQ(boss.mv3Velocity.x, 25.0f) << "away from the camera's target";
  EXPECT_EQ(boss.mv3Velocity.z, 25.0f);
  EXPECT_EQ(boss.maDesiredFacingDirection, 0);
  // Late in the jump (a bodiless boss has no clip: one stands in, past its end).
  cPN_SAnimController late(nullptr, nullptr, PM_HOLD, nullptr, 0, false);
  late.m_fTime = 1.0f;
  boss.mpAnimController = &late;
  // A tick is 0.02 s, as 90 ticks make the 1.8 s below, so gravity changes the speed by -0.4 a
  // step. In the first case -5 becomes -5.4 and bounces to 2.16. High up, 0.5 becomes 0.1 while z
  // goes from 3 to 3.006.
  const f32 g = g_pGame->m_pGameTweaks->fGorathGravity, rebound = g_pGame->m_pGameTweaks->fGorathRebound;
  struct Case {
    f32 z, vz;
    f32 expectZ, expectVz;
  } const cases[] = {
      // Coming down through the ground: it bounces back scaled by the rebound.
      {0.01f, -5.0f, 0.0f, (-5.0f + g * kTick) * rebound},
      // Slower than 1 unit/s just above the ground: it comes to rest.
      {0.04f, 0.9f, 0.0f, 0.0f},
      {0.04f, -0.9f, 0.0f, 0.0f},
      // High up it flies on.
      {3.0f, 0.5f, 3.0f + kTick * (0.5f + 0.5f * g * kTick), 0.5f + g * kTick},
      // Fast near the ground going up: it rises.
      {0.04f, 2.0f, 0.04f + kTick * (2.0f + 0.5f * g * kTick), 2.0f + g * kTick},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "z " << c.z << " vz " << c.vz);
    // Each case starts from the same x, so the sideways step can be checked alone. The leaving
    // time is not reset and keeps running through all the cases.
    boss.mv3Position = V(0.0f, 0.0f, c.z);
    boss.mv3Velocity = V(25.0f, 0.0f, c.vz);
    boss.Update(kTick);
    EXPECT_NEAR(boss.mv3Position.z, c.expectZ, 1e-5f);
    // Coming to rest is decided by the speed before gravity is added: -0.9 would be -1.3 after it,
    // which is no longer under 1, and yet this case stops.
    EXPECT_NEAR(boss.mv3Velocity.z, c.expectVz, 1e-5f);
    // 25 * 0.02 = 0.5 in each case. A bounce or a rest changes the vertical speed alone, and the
    // boss goes on sideways.
    EXPECT_NEAR(boss.mv3Position.x, 25.0f * kTick, 1e-5f);
  }
  // Two seconds from the start of leaving it hides.
  for (int i = 0; i < 85; ++i) boss.Update(kTick);
  // The five cases took one update each, so this is tick 90. The 15 that follow make 105, or 2.1
  // s.
  EXPECT_EQ(boss.meGorathState, GORATH_STATE_LEAVE) << "1.8 s";
  for (int i = 0; i < 15; ++i) boss.Update(kTick);
  EXPECT_EQ(boss.meGorathState, GORATH_STATE_HIDDEN) << "2.1 s";
  EXPECT_FALSE(boss.mbIsVisible);
  Dispatch();
}

// ---- contacts ---------------------------------------------------------------------------------

TEST_F(BossTest, TheBossHearsFastBallsAndShellsDestroysBananasAndKnocksOverOnlyStandingPlayers) {
  Gorath boss;
  PhysicsNPC* sphere = new PhysicsNPC(1.0f);
  // The callback gets the two bodies and no boss. This link is how it finds the boss behind the
  // sphere.
  sphere->mpAINPC = &boss;
  boss.mpPhysObj = sphere;
  Dispatch();
  const tzVector3 at = V(0.0f, 0.0f, 0.0f);
  // The ball, free, at 9 and at 11 units a second.
  for (f32 speed : {9.0f, 11.0f}) {
    SCOPED_TRACE(speed);
    // The rule is about a free ball, so a carrier left from an earlier step has to let go first.
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    m_Ball->m_v3Velocity = V(speed, 0.0f, 0.0f);
    // Set again for both speeds: even a ball too slow to be heard must lose its pass target.
    m_Ball->m_pPassTarget = m_Fielders[0][1];
    Gorath::CollisionCallback(sphere, m_Ball->m_pPhysicsBall, at);
    const std::vector<u32> events = Dispatch();
    EXPECT_EQ(Count(events, GE_GORATH_FIELDER_CONTACT), speed > 10.0f ? 1 : 0);
    EXPECT_EQ(Count(events, GE_GORATH_HIT), 0) << "a free ball knocks nobody over";
    EXPECT_EQ(m_Ball->m_pPassTarget, nullptr) << "the pass is over";
  }
  // A shell is heard once and destroyed loudly; a banana is destroyed in silence.
  PowerupBase shell, banana;
  PhysicsShell shellBody(0.3f);
  shellBody.m_pPowerupObject = &shell;
  PhysicsBanana bananaBody(0.3f);
  bananaBody.m_pPowerupObject = &banana;
  // Starts out true, so the check below that it is false can pass only if the callback wrote it.
  banana.m_bSilentDestroy = true;
  Gorath::CollisionCallback(sphere, &shellBody, at);
  Gorath::CollisionCallback(sphere, &shellBody, at);
  Gorath::CollisionCallback(sphere, &bananaBody, at);
  std::vector<u32> events = Dispatch();
  // The count covers all three calls: the second shell call finds the shell already marked for
  // destruction, and the banana adds no contact event of its own.
  EXPECT_EQ(Count(events, GE_GORATH_FIELDER_CONTACT), 1) << "a shell already going is not heard again";
  EXPECT_TRUE(shell.m_bShouldDestroy);
  EXPECT_FALSE(shell.m_bSilentDestroy);
  EXPECT_TRUE(banana.m_bShouldDestroy);
  EXPECT_FALSE(banana.m_bSilentDestroy);
  // A field player met through its body, standing, down or invincible.
  cFielder* f = m_Fielders[1][2];
  PhysicsCharacter body(0.4f, 1.0f);
  body.m_pAICharacter = f;
  ASSERT_NE(body.m_pPlayerPlayerColumn, nullptr);
  struct Case {
    bool down, invincible, hit;
  } const cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "down " << c.down << " invincible " << c.invincible);
    SetDown(f, c.down);
    // The boss spares an invincible player, unlike the biter, which bites one in its own contact
    // test further down.
    f->mActionShootToScoreVars.isCurrentlyInvincible = c.invincible;
    Gorath::CollisionCallback(sphere, body.m_pPlayerPlayerColumn, at);
    EXPECT_EQ(Count(Dispatch(), GE_GORATH_HIT), c.hit ? 1 : 0);
  }
  // The fielder belongs to the match, not to this block, so the flag and the fall are both undone.
  f->mActionShootToScoreVars.isCurrentlyInvincible = false;
  StandUp(f);
  Dispatch();
}

// ---- the biter --------------------------------------------------------------------------------

TEST_F(BossTest, TheBiterDropsFromAboveItsTargetAndLandsForTheThrower) {
  s_Shooter = nullptr;
  // The returned handler is kept because it has to be removed at the end of the test.
  EventHandler* shots = m_Events->AddEventHandler(&BossTest::RecordShooter, nullptr, EVENT_ALL_GROUPS);
  Grindel biter;
  cFielder* thrower = m_Fielders[0][0];
  cFielder* target = m_Fielders[1][1];
  Place(target, V(4.0f, -2.0f, 0.0f));
  biter.Fall(thrower, target);
  EXPECT_TRUE(biter.mbIsVisible);
  EXPECT_EQ(biter.meGrindelState, CHAIN_STATE_FALL);
  EXPECT_FLOAT_EQ(biter.mv3Position.x, 4.0f);
  EXPECT_FLOAT_EQ(biter.mv3Position.y, -2.0f);
  EXPECT_FLOAT_EQ(biter.mv3Position.z, 100.0f);
  // 75 / 1.5 = 50 units a second. From a height of 100 that leaves the biter at 25 when the fall
  // time is over, so the landing has to put it on the ground itself.
  EXPECT_FLOAT_EQ(biter.mv3Velocity.z, -75.0f / 1.5f);
  EXPECT_FALSE(gbGrindelProjectedShadow) << "a blob while it falls";
  // It comes down at that speed; at the end of the fall it is set on the ground.
  biter.Update(kTick);
  EXPECT_NEAR(biter.mv3Position.z, 100.0f - 50.0f * kTick, 1e-3f);
  // 100 ticks are 2 s, enough for a fall of 1.5 s. The limit keeps a biter that never lands from
  // hanging the test.
  for (int i = 0; i < 100 && biter.meGrindelState == CHAIN_STATE_FALL; ++i) biter.Update(kTick);
  EXPECT_EQ(biter.meGrindelState, CHAIN_STATE_RECOVER);
  EXPECT_EQ(biter.mv3Position.z, 0.0f);
  const std::vector<u32> events = Dispatch();
  EXPECT_EQ(Count(events, GE_GRINDEL_SHOT), 1);
  EXPECT_EQ(s_Shooter, thrower) << "the landing is the thrower's shot";
  biter.Hide();
  EXPECT_TRUE(biter.IsHidden());
  EXPECT_FALSE(biter.mbIsVisible);
  EXPECT_EQ(biter.mpThrower, nullptr);
  // -1 stands for no pad, so a hidden biter keeps no trace of who threw it.
  EXPECT_EQ(biter.mnThrowerPadID, -1);
  m_Events->RemoveEventHandler(shots);
}

TEST_F(BossTest, ABiterNearASidelineGoesAtHalfSpeedAndTurnsHarder) {
  struct Case {
    f32 y;
    f32 desired;
  } const cases[] = {{0.0f, 10.0f}, {cField::GetSidelineY(1u) - 1.0f, 5.0f}, {-cField::GetSidelineY(1u) + 2.0f, 5.0f},
                     {cField::GetSidelineY(1u) - 4.0f, 10.0f}};
  // Places 1 and 2 units inside a sideline give half of 10, and 4 units inside gives the full
  // speed, on either side of the field. The slow strip therefore ends somewhere between 2 and 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    Grindel biter;
    biter.meGrindelState = CHAIN_STATE_CHASE;
    biter.SetPosition(V(0.0f, c.y, 0.0f));
    biter.Move(kTick);
    EXPECT_FLOAT_EQ(biter.mfDesiredSpeed, c.desired);
  }
  // The turn: from a standstill facing 0 toward 90 degrees, a near biter turns three times as far.
  f32 turned[2];
  for (int near = 0; near < 2; ++near) {
    Grindel biter;
    biter.meGrindelState = CHAIN_STATE_CHASE;
    biter.SetPosition(V(0.0f, near ? cField::GetSidelineY(1u) - 1.0f : 0.0f, 0.0f));
    biter.maDesiredFacingDirection = 0x4000;
    biter.Move(kTick);
    turned[near] = static_cast<f32>(biter.maFacingDirection);
  }
  // Asks for more than double and not for exactly three times, so small differences in the integer
  // angles do not matter.
  EXPECT_GT(turned[1], 2.0f * turned[0]);
}

TEST_F(BossTest, WhenTheWholeSideIsDownTheBiterLeavesAtOnceAndTargetsTheStriker) {
  Grindel biter;
  biter.meGrindelState = CHAIN_STATE_CHASE;
  // A running timer makes the zero below a real result: FindTarget must have cleared it.
  biter.mtStateTimer.SetSeconds(5.0f);
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) SetDown(m_Fielders[1][i], true);
  biter.FindTarget(&m_Teams[1]);
  EXPECT_EQ(biter.meGrindelState, CHAIN_STATE_LEAVE);
  EXPECT_EQ(biter.mtStateTimer.m_uPackedTime, 0u);
  // The biter still gets a target although that player is down as well, so mpTarget is not left
  // null.
  EXPECT_EQ(biter.mpTarget, m_Teams[1].GetStriker());
  EXPECT_FLOAT_EQ(biter.mfDesiredSpeed, 10.0f);
  // It hides once past |x| 28.
  biter.SetPosition(V(28.5f, 0.0f, 0.0f));
  biter.Update(kTick);
  EXPECT_TRUE(biter.IsHidden());
  // Lets the whole side stand up again, as the fielders belong to the match.
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) StandUp(m_Fielders[1][i]);
}

TEST_F(BossTest, TheBiterBitesStandingPlayersInvincibleOrNotAndDestroysItems) {
  Grindel biter;
  PhysicsNPC* sphere = new PhysicsNPC(0.3f);
  sphere->mpAINPC = &biter;
  biter.mpPhysObj = sphere;
  cFielder* f = m_Fielders[1][2];
  PhysicsCharacter body(0.4f, 1.0f);
  body.m_pAICharacter = f;
  ASSERT_NE(body.m_pPlayerPlayerColumn, nullptr);
  Dispatch();
  // Being down protects a player and being invincible does not, so the last case differs from the
  // boss's table.
  struct Case {
    bool down, invincible, bite;
  } const cases[] = {{false, false, true}, {true, false, false}, {false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "down " << c.down << " invincible " << c.invincible);
    SetDown(f, c.down);
    f->mActionShootToScoreVars.isCurrentlyInvincible = c.invincible;
    Grindel::CollisionCallback(sphere, body.m_pPlayerPlayerColumn, V(0, 0, 0));
    EXPECT_EQ(Count(Dispatch(), GE_GRINDEL_HIT), c.bite ? 1 : 0);
  }
  f->mActionShootToScoreVars.isCurrentlyInvincible = false;
  StandUp(f);
  PowerupBase banana;
  PhysicsBanana bananaBody(0.3f);
  bananaBody.m_pPowerupObject = &banana;
  banana.m_bSilentDestroy = true;
  Grindel::CollisionCallback(sphere, &bananaBody, V(0, 0, 0));
  EXPECT_TRUE(banana.m_bShouldDestroy);
  EXPECT_FALSE(banana.m_bSilentDestroy);
  Dispatch();
}

TEST_F(BossTest, TheBitersBlobShrinksAndFadesWithHeight) {
  struct Case {
    f32 height, size;
    s32 alpha;
  } const cases[] = {{100.0f, 7.0f, 50}, {150.0f, 7.0f, 50}, {25.0f, 0.6f, 200}, {0.0f, 0.6f, 200},
                     {62.5f, 0.5f * 7.0f + 0.5f * 0.6f, 125}};
  // Between heights 25 and 100 the size and the alpha run in a straight line. At 62.5, halfway,
  // they are 3.8 and 125. Outside that range they hold: 150 gives the same as 100, and 0 the same
  // as 25. Higher up the blob is larger and fainter.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    f32 s = 0.0f;
    s32 a = 0;
    Grindel::BlobAt(c.height, &s, &a);
    EXPECT_NEAR(s, c.size, 1e-4f);
    EXPECT_EQ(a, c.alpha);
  }
}

}  // namespace matchcoretest
