// The field player's passing: the clip by the receiver's clock quarter, the
// volley's minimum distance, the one release as the clip passes its release
// time, the perfect pass's four strict tests and its event, award and trail,
// the one-touch pass of a volley, the reception and the ball at the ball
// joint, and the meter's restart.
#include <gtest/gtest.h>

#include <vector>

#include "global/src/ai/shotmeter.h"
#include "tests/global/ai/match_test.h"
#include "tests/global/ai/trigger_recorder.h"

namespace matchcoretest {

using triggertest::Heard;
using triggertest::TriggerSoundRecorder;

// The fixture shared by all the tests below. It sets up one home passer and one home receiver,
// moves the opponents out of play, and offers helpers that put the ball in a fielder's hold and
// step the pass clip by hand, so a test decides exactly which stretch of the clip each update
// sees.
class PassTest : public MatchTest {
protected:
  // The base SetUp has to run first, because the game object, the teams and the fielders used
  // below come from it.
  void SetUp() override {
    MatchTest::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    // Pinned to 3 so that the volley cases can sit just inside and exactly on the limit.
    g_pGame->m_pGameTweaks->fVolleyPassMinDistance = 3.0f;
    // The net width is a static and outlives the fixture, so the old value is kept here and put
    // back in TearDown. Without that, tests run later would see a goal of width 4.
    m_SavedWidth = cNet::m_fNetWidth;
    // With a width of 4 the mouth reaches 2 to either side of the centre line, which the wide
    // cases of the perfect pass depend on.
    cNet::m_fNetWidth = 4.0f;
    m_Passer = m_Fielders[0][1];
    m_Target = m_Fielders[0][2];
    // Every opponent far behind the home side's play, out of every lane.
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i)
      Place(m_Fielders[1][i], V(-15.0f, -10.0f + 2.0f * static_cast<f32>(i), 0.0f));
    Place(m_Goalies[1], V(-19.0f, 11.0f, 0.0f));
  }
  void TearDown() override {
    cNet::m_fNetWidth = m_SavedWidth;
    MatchTest::TearDown();
  }
  // The goal line the home side attacks.
  static f32 X() { return cField::mv3FieldPosition.x; }
  // The passer holds the ball where it stands.
  void Hold(cFielder* f) {
    // An earlier holder lets go through its own ReleaseBall, so that fielder and ball both drop
    // the link before the new pickup.
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    // A target left from an earlier pass would otherwise still be set when a test reads
    // GetPassTarget.
    m_Ball->ClearPassTarget();
    PlaceBall(V(f->m_v3Position.x, f->m_v3Position.y, BALL_RADIUS));
    // The fielder may have released the ball a moment ago, so its pickup delay is cleared to let
    // it take the ball again at once.
    f->m_tNoPickupTimer.m_uPackedTime = 0;
    f->PickupBall(m_Ball);
  }
  // The pass's clip moves from prev to time (normalised) and the pass runs.
  void PassClip(f32 prev, f32 time) {
    // Both times are written by hand because the release is found by crossing: the action compares
    // where the clip was with where it is now. Call this after InitActionPass, which starts the
    // clip again from 0.
    m_Passer->m_pCurrentAnimController->m_fPrevTime = prev;
    m_Passer->m_pCurrentAnimController->m_fTime = time;
    m_Passer->ActionPass(kTick);
  }
  static int Count(const std::vector<u32>& numbers, u32 n) {
    int k = 0;
    // Each comparison gives 0 or 1, so the sum is the number of events with that number.
    for (u32 x : numbers) k += x == n;
    return k;
  }

  cFielder* m_Passer = nullptr;
  cFielder* m_Target = nullptr;
  f32 m_SavedWidth = 0.0f;
};

// ---- starting a pass ------------------------------------------------------------------------

TEST_F(PassTest, ThePassClipIsChosenByTheClockQuarterOfTheReceiver) {
  Place(m_Passer, V(0.0f, 0.0f, 0.0f));
  // The receiver straight along +x: its heading is 0, the quarter is the
  // facing's alone.
  Place(m_Target, V(5.0f, 0.0f, 0.0f));
  // Delta is the receiver's heading minus the facing, wrapped to 16 bits. With the heading at 0, a
  // facing of 0xE001 gives 0x1FFF. Each quarter is 0x4000 wide and takes its lower edge but not
  // its upper: -0x2000 up to 0x1FFF is the 1200 clip, while 0x2000 already belongs to 0900. The
  // cases stand on both sides of all four edges.
  struct Case {
    u16 facing;
    const char* delta;
    int clip;
  } cases[] = {
      {0x0000, "0", ANIM_PASS_1200},          {0xE001, "0x1FFF", ANIM_PASS_1200},
      {0xE000, "0x2000", ANIM_PASS_0900},     {0x2000, "-0x2000", ANIM_PASS_1200},
      {0x2001, "-0x2001", ANIM_PASS_0300},    {0xA001, "0x5FFF", ANIM_PASS_0900},
      {0xA000, "0x6000", ANIM_PASS_0600},     {0x8000, "0x8000", ANIM_PASS_0600},
      {0x6001, "-0x6001", ANIM_PASS_0600},    {0x6000, "-0x6000", ANIM_PASS_0300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    m_Passer->m_aActualFacingDirection = c.facing;
    // Each case starts a new pass over the unfinished one before it, so the clip time checked
    // below also shows that the clip is rewound.
    m_Passer->InitActionPass(m_Target, false, false);
    EXPECT_EQ(m_Passer->m_eAnimID, c.clip);
    EXPECT_EQ(m_Passer->m_pCurrentAnimController->m_fTime, 0.0f) << "from the clip's start";
  }
  EXPECT_EQ(m_Passer->m_eActionState, ACTION_PASS);
  EXPECT_EQ(m_Passer->m_eMovementState, MOVEMENT_COAST);
  EXPECT_EQ(m_Passer->m_eFielderDesireState, FIELDERDESIRE_FINISH_ACTION);
  EXPECT_FLOAT_EQ(m_Passer->m_fDesireConfidence, 0.5f);
  EXPECT_EQ(m_Passer->mActionPassingVars.pPassTarget, m_Target);
}

TEST_F(PassTest, AVolleyToATeammateNearerThanTheMinimumGoesAlongTheGround) {
  Place(m_Passer, V(0.0f, 0.0f, 0.0f));
  // The limit itself counts as far enough: 2.9 stays on the ground and 3.0 is lifted. At 2.9
  // across and 0.8 up the distance is the root of 9.05, about 3.01, so that one is lifted too. A
  // pass not asked for as a volley stays on the ground even at 8.
  struct Case {
    tzVector3 at;
    bool volley, noLead;
    bool lifted;
  } cases[] = {
      {V(2.9f, 0.0f, 0.0f), true, false, false},
      {V(3.0f, 0.0f, 0.0f), true, true, true},
      {V(0.0f, -3.0f, 0.0f), true, false, true},
      // The distance is three-dimensional.
      {V(2.9f, 0.0f, 0.8f), true, false, true},
      {V(8.0f, 0.0f, 0.0f), false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y << " " << c.at.z);
    Place(m_Target, c.at);
    m_Passer->InitActionPass(m_Target, c.volley, c.noLead);
    EXPECT_EQ(m_Passer->mActionPassingVars.bVolleyPass != 0, c.lifted);
    // The argument forbids the lead while the stored flag allows it, hence the negation. It holds
    // whether or not the volley was turned into a ground pass.
    EXPECT_EQ(m_Passer->mActionPassingVars.bAllowLeadPass != 0, !c.noLead);
  }
}

// ---- the release ------------------------------------------------------------------------------

TEST_F(PassTest, TheBallLeavesOnceAsTheClipPassesItsReleaseTimeAndNotAfterItIsLost) {
  Place(m_Passer, V(-4.0f, 0.0f, 0.0f));
  Place(m_Target, V(-4.0f, 6.0f, 0.0f));
  Hold(m_Passer);
  m_Passer->InitActionPass(m_Target, false, false);
  // Drops whatever the setup raised, so that the counts below cover the release alone.
  TakeEvents();
  PassClip(0.0f, 0.1f);
  PassClip(0.1f, 0.119f);
  EXPECT_EQ(m_Ball->GetOwner(), m_Passer) << "not before 0.12";
  EXPECT_EQ(Count(Dispatch(), GE_PASS), 0);
  // The release time is reached exactly here. It counts when the previous time is before 0.12 and
  // the current one is at or past it.
  PassClip(0.119f, 0.12f);
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  EXPECT_EQ(m_Ball->GetPassTarget(), m_Target);
  EXPECT_EQ(Count(Dispatch(), GE_PASS), 1);
  // The previous time is now 0.12 itself, so the crossing is behind the clip and must not fire a
  // second time. Dispatch has already handed out the first pass event, so the count starts again
  // from zero.
  PassClip(0.12f, 0.14f);
  PassClip(0.14f, 0.5f);
  EXPECT_EQ(Count(Dispatch(), GE_PASS), 0) << "one release";
  EXPECT_EQ(m_Passer->m_eActionState, ACTION_PASS);
  // The action was still running at 0.5 and must be over by 0.95, so the end of the clip lies
  // between the two.
  PassClip(0.9f, 0.95f);
  EXPECT_EQ(m_Passer->m_eActionState, ACTION_NEED_ACTION) << "over with its clip";
  EXPECT_EQ(m_Passer->mActionPassingVars.pPassTarget, nullptr);

  // The ball lost before the release: nothing leaves, the clip plays out.
  Hold(m_Passer);
  m_Passer->InitActionPass(m_Target, false, false);
  cFielder* thief = m_Fielders[1][0];
  // The ball changes hands after the pass has begun and before the clip reaches 0.12, so the
  // passer's action is still running when the release time comes.
  m_Passer->ReleaseBall();
  thief->m_tNoPickupTimer.m_uPackedTime = 0;
  thief->PickupBall(m_Ball);
  TakeEvents();
  // This step crosses 0.12 just as the good release did. Only the ownership differs, and the
  // action must leave the thief's ball alone.
  PassClip(0.1f, 0.13f);
  EXPECT_EQ(m_Ball->GetOwner(), thief);
  EXPECT_EQ(Count(Dispatch(), GE_PASS), 0);
  EXPECT_EQ(m_Passer->m_eActionState, ACTION_PASS);
  thief->ReleaseBall();
}

// ---- the perfect pass -------------------------------------------------------------------------

TEST_F(PassTest, APassIsPerfectOnlyWhenAllFourTestsHoldEachStrictly) {
  const f32 x = X();
  // The four tests are: the receiver less than 14 from the goal mouth, the passer less than 17.5
  // from it, the two more than 3 apart, and no opponent on the receiver. A value exactly on a
  // limit fails. For a receiver 13 out and 7 across, the nearest point of the mouth is 2 across,
  // so the distance is the root of 13² + 5², about 13.93, and it passes.
  struct Case {
    const char* what;
    tzVector3 passer, target;
    bool crowded;
    bool perfect;
  } cases[] = {
      {"open, near the goal", V(x - 10.0f, 0.0f, 0.0f), V(x - 5.0f, 0.0f, 0.0f), false, true},
      {"the receiver 14 from the mouth", V(x - 10.0f, 0.0f, 0.0f), V(x - 14.0f, 0.0f, 0.0f), false, false},
      {"the receiver 13.99 from it", V(x - 10.0f, 0.0f, 0.0f), V(x - 13.99f, 0.0f, 0.0f), false, true},
      {"the passer 17.5 from the mouth", V(x - 17.5f, 0.0f, 0.0f), V(x - 5.0f, 0.0f, 0.0f), false, false},
      {"the passer 17.4 from it", V(x - 17.4f, 0.0f, 0.0f), V(x - 5.0f, 0.0f, 0.0f), false, true},
      {"3 apart", V(x - 10.0f, 0.0f, 0.0f), V(x - 7.0f, 0.0f, 0.0f), false, false},
      {"3.01 apart", V(x - 10.01f, 0.0f, 0.0f), V(x - 7.0f, 0.0f, 0.0f), false, true},
      {"an opponent on the receiver", V(x - 10.0f, 0.0f, 0.0f), V(x - 5.0f, 0.0f, 0.0f), true, false},
      // Wide of the mouth the nearest point of it counts: 2 across at most.
      {"wide, the post 13.93 away", V(x - 10.0f, 0.0f, 0.0f), V(x - 13.0f, 7.0f, 0.0f), false, true},
      {"wide, the post 14.15 away", V(x - 10.0f, 0.0f, 0.0f), V(x - 12.0f, 9.5f, 0.0f), false, false},
      {"the passer wide, 17.45 from the post", V(x - 17.0f, 6.0f, 0.0f), V(x - 5.0f, 0.0f, 0.0f), false, true},
      {"the passer wide, 17.6 from the post", V(x - 17.0f, 6.5f, 0.0f), V(x - 5.0f, 0.0f, 0.0f), false, false},
  };
  cFielder* marker = m_Fielders[1][0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(m_Passer, c.passer);
    Place(m_Target, c.target);
    // The marker stands right on the receiver in the crowded case and otherwise goes back to its
    // place from SetUp, so a crowded case cannot spoil the ones after it.
    Place(marker, c.crowded ? c.target : V(-15.0f, -10.0f, 0.0f));
    EXPECT_EQ(m_Passer->DoCalcCanDoPerfectPass(m_Target), c.perfect);
  }
  // Without the nets there is no goal to pass toward.
  Place(m_Passer, V(x - 10.0f, 0.0f, 0.0f));
  Place(m_Target, V(x - 5.0f, 0.0f, 0.0f));
  Place(marker, V(-15.0f, -10.0f, 0.0f));
  cNet* net = m_Teams[1].m_pNet;
  m_Teams[1].m_pNet = nullptr;
  EXPECT_FALSE(m_Passer->DoCalcCanDoPerfectPass(m_Target));
  // The net is put back by hand. The check above is an EXPECT, which does not leave the test when
  // it fails, so this line is still reached.
  m_Teams[1].m_pNet = net;
}

TEST_F(PassTest, APerfectChainAnnouncesItselfOnceAndAwardsAndTrailsEachPass) {
  const f32 x = X();
  Place(m_Passer, V(x - 10.0f, 0.0f, 0.0f));
  // About 5.1 from the passer and 5 short of the goal line, with the passer 10 short of it, so all
  // the distance limits are met with room to spare.
  Place(m_Target, V(x - 5.0f, 1.0f, 0.0f));
  m_Passer->SetAIPad(Pad(1));
  struct Case {
    const char* what;
    bool alreadyPerfect;
    int announced;
  } cases[] = {{"the first perfect pass", false, 1}, {"a chain's next", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first pass may leave the passer without its pad. The pad is then taken from the whole
    // team before it is handed back, so that a single player holds it and the controller number
    // checked below is again the passer's.
    if (m_Passer->GetGlobalPad() == nullptr) {
      for (cPlayer* p : m_Teams[0].m_pPlayers) p->SetAIPad(nullptr);
      m_Passer->SetAIPad(Pad(1));
    }
    Hold(m_Passer);
    // Set after Hold, so that nothing the pickup does to the flag can decide the case. A ball that
    // is already perfect marks the pass as the next in a chain.
    m_Ball->mbIsPerfectPass = c.alreadyPerfect;
    m_Passer->InitActionPass(m_Target, false, false);
    std::vector<Raised> raised = TakeEvents();
    // Made anew for each case and only after the pass has begun, so the one sound counted below
    // belongs to the release.
    TriggerSoundRecorder heard;
    PassClip(0.1f, 0.13f);
    raised = TakeEvents();
    int announced = 0, awards = 0, passes = 0;
    for (const Raised& r : raised) {
      if (r.number == GE_PASS_RELEASED) {
        ++announced;
        EXPECT_EQ(r.pass.pPasser, m_Passer);
        EXPECT_EQ(r.pass.pTarget, m_Target) << "the pass's receiver";
        EXPECT_EQ(r.pass.mPasserControllerID, 1);
      }
      awards += r.number == GE_POWERUP_AWARDED;
      passes += r.number == GE_PASS;
    }
    EXPECT_EQ(announced, c.announced);
    EXPECT_EQ(awards, 1);
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(m_Ball->mbIsPerfectPass);
    EXPECT_EQ(heard.Count(Heard::CHAR_PLAY, Audio::CHARSFX_EFFORTS_KICK_SUPER, m_Passer), 1) << "the trail";
  }
  // A pass that is not perfect announces nothing and awards nothing; only a
  // volley gets the shot's trail.
  for (bool volley : {false, true}) {
    SCOPED_TRACE(volley);
    for (cPlayer* p : m_Teams[0].m_pPlayers) p->SetAIPad(nullptr);
    // The passer is X() + 10 from the goal line it attacks, which breaks the limit of 17.5 for any
    // goal line at 7.5 or farther out.
    Place(m_Passer, V(-10.0f, 0.0f, 0.0f));
    // Six units apart, so the volley is beyond the minimum of 3 and really is lifted rather than
    // turned into a ground pass.
    Place(m_Target, V(-10.0f, 6.0f, 0.0f));
    Hold(m_Passer);
    m_Passer->InitActionPass(m_Target, volley, false);
    TakeEvents();
    TriggerSoundRecorder heard;
    PassClip(0.1f, 0.13f);
    const std::vector<Raised> raised = TakeEvents();
    int announced = 0, awards = 0;
    for (const Raised& r : raised) {
      announced += r.number == GE_PASS_RELEASED;
      awards += r.number == GE_POWERUP_AWARDED;
    }
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(awards, 0);
    EXPECT_FALSE(m_Ball->mbIsPerfectPass);
    EXPECT_EQ(heard.Count(Heard::WORLD_PLAY, Audio::BALLSFX_KICK), volley ? 1 : 0);
    EXPECT_EQ(heard.Count(Heard::CHAR_PLAY, Audio::CHARSFX_EFFORTS_KICK_SUPER, m_Passer), 0);
  }
}

// ---- the one-touch pass of a volley ---------------------------------------------------------

TEST_F(PassTest, AVolleyIsPlayedOnAtOnceAlongTheGroundWithTheClipMovingTheBody) {
  Place(m_Passer, V(0.0f, 0.0f, 0.0f));
  Place(m_Target, V(6.0f, 0.0f, 0.0f));
  // The receiver is again at heading 0, and each facing falls in the middle of its quarter: 0xC000
  // gives a delta of 0x4000, which is the 0900 clip.
  struct Case {
    u16 facing;
    int clip;
  } cases[] = {{0x0000, ANIM_LATE_ONETIMER_FROM_VOLLEY_1200},
               {0xC000, ANIM_LATE_ONETIMER_FROM_VOLLEY_0900},
               {0x8000, ANIM_LATE_ONETIMER_FROM_VOLLEY_0600},
               {0x4000, ANIM_LATE_ONETIMER_FROM_VOLLEY_0300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    // The pass of the previous case has sent the ball away, so it is set up again each time, in
    // the air and just in front of the passer.
    PlaceBall(V(0.3f, 0.0f, 1.0f));
    // It flies toward -x, away from the receiver, so a positive x speed afterwards can only come
    // from the new pass.
    m_Ball->m_v3Velocity = V(-5.0f, 0.0f, -1.0f);
    m_Ball->mbIsVolleyPass = true;
    m_Passer->m_aActualFacingDirection = c.facing;
    // These four fields get leftover values on purpose. Starting from their defaults, the checks
    // below would pass even if the action never reset them.
    m_Passer->m_nAnimTurnAdjust = 100;
    m_Passer->m_v3AnimMoveAdjust = V(1.0f, 1.0f, 0.0f);
    m_Passer->m_fAnimAdjustEndTime = 0.5f;
    m_Passer->m_bFromAnimBlended = true;
    TakeEvents();
    m_Passer->InitActionOneTouchPassFromVolley(m_Target);
    EXPECT_EQ(m_Passer->m_eActionState, ACTION_ONETOUCH_PASS_FROM_VOLLEY);
    EXPECT_EQ(m_Passer->m_eFielderDesireState, FIELDERDESIRE_FINISH_ACTION);
    EXPECT_EQ(m_Passer->m_eAnimID, c.clip);
    EXPECT_EQ(m_Passer->m_eMovementState, MOVEMENT_FROM_ANIM);
    EXPECT_EQ(m_Passer->m_nAnimTurnAdjust, 0);
    EXPECT_EQ(m_Passer->m_v3AnimMoveAdjust.x, 0.0f);
    // The adjustment begins at the clip's present time and its end time is 0, so nothing of an
    // earlier adjustment carries over into a clip that moves the body itself.
    EXPECT_EQ(m_Passer->m_fAnimAdjustBeginTime, m_Passer->m_pCurrentAnimController->m_fTime);
    EXPECT_EQ(m_Passer->m_fAnimAdjustEndTime, 0.0f);
    EXPECT_FALSE(m_Passer->m_bFromAnimBlended);
    // The ball is on its way at once, along the ground.
    EXPECT_EQ(Count(Dispatch(), GE_PASS), 1);
    // All this holds with no update of the action in between. Unlike the ordinary pass, which
    // waits for its release time, this one sends the ball from the Init call.
    EXPECT_EQ(m_Ball->GetPassTarget(), m_Target);
    EXPECT_FALSE(m_Ball->mbIsVolleyPass);
    EXPECT_GT(m_Ball->m_v3Velocity.x, 0.0f);
  }
  // It only waits for its clip.
  m_Passer->m_pCurrentAnimController->m_fTime = 0.95f;
  m_Passer->UpdateActionState(kTick);
  EXPECT_EQ(m_Passer->m_eActionState, ACTION_NEED_ACTION);
}

// ---- the reception and the ball joint -------------------------------------------------------

TEST_F(PassTest, TheBallTouchesTheBallJointAtEitherEndOfTheStepOrSweepingBetween) {
  cFielder* f = m_Target;
  // The fielder needs a pose before PoseAt can place its ball joint.
  m_Clips.GivePose(f);
  // The joint moves from j0 to j1 while the ball moves from ball0 to ball1. A joint radius of 0.18
  // gives a reach of 0.36, the limit included. In the sweep past a resting ball, both ends are
  // about 0.58 away, but halfway along the gap is only 0.3, so it touches. With a radius of 0.5 a
  // ball 0.6 away is touched, which the smaller joint would miss.
  struct Case {
    const char* what;
    tzVector3 j0, j1, ball0, ball1;
    f32 radius;
    bool owned;
    bool touches;
  } cases[] = {
      {"at the start, exactly the reach", V(0, 0, 0.5f), V(0, 0, 0.5f), V(0.36f, 0, 0.5f), V(3, 0, 0.5f), 0.18f,
       false, true},
      {"at the start, just beyond", V(0, 0, 0.5f), V(0, 0, 0.5f), V(0.3601f, 0, 0.5f), V(3, 0, 0.5f), 0.18f, false,
       false},
      {"at the end, exactly the reach", V(0, 0, 0.5f), V(0, 0, 0.5f), V(3, 0, 0.5f), V(0, 0.36f, 0.5f), 0.18f, false,
       true},
      {"through the joint", V(0, 0, 0.5f), V(0, 0, 0.5f), V(-2, 0, 0.5f), V(2, 0, 0.5f), 0.18f, false, true},
      {"past the joint", V(0, 0, 0.5f), V(0, 0, 0.5f), V(-2, 0.37f, 0.5f), V(2, 0.37f, 0.5f), 0.18f, false, false},
      {"the joint sweeps by a ball at rest", V(0, 0, 0.5f), V(1, 0, 0.5f), V(0.5f, 0.3f, 0.5f), V(0.5f, 0.3f, 0.5f),
       0.18f, false, true},
      {"a wider joint", V(0, 0, 0.5f), V(0, 0, 0.5f), V(0.6f, 0, 0.5f), V(0.6f, 0, 0.5f), 0.5f, false, true},
      {"a held ball", V(0, 0, 0.5f), V(0, 0, 0.5f), V(0, 0, 0.5f), V(0, 0, 0.5f), 0.18f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two calls in a row: the first place becomes the joint's previous position once the second is
    // set, which gives the step its start and its end.
    fielderclips::FielderClips::PoseAt(f, c.j0);
    fielderclips::FielderClips::PoseAt(f, c.j1);
    m_Ball->m_v3PrevPosition = c.ball0;
    m_Ball->m_v3Position = c.ball1;
    // The owner is written straight into the ball, without a pickup, so the passer itself knows
    // nothing of holding it.
    m_Ball->m_pOwner = c.owned ? m_Passer : nullptr;
    EXPECT_EQ(f->IsBallAtBallJoint(c.radius), c.touches);
  }
  // The last case leaves an owner that never picked the ball up. It is cleared directly, as no
  // real hold exists to release.
  m_Ball->m_pOwner = nullptr;
}

TEST_F(PassTest, APerfectPassStaysPerfectThroughAReceptionOnlyForAFirstTimeShotNotFromBehind) {
  cFielder* f = m_Target;
  m_Clips.GivePose(f);
  Place(f, V(2.0f, 2.0f, 0.0f));
  // The flag survives only when all three hold: the ball arrives perfect, a one-touch shot is
  // meant, and the clip is not the 0600 one. The last three cases each break one of them.
  struct Case {
    const char* what;
    bool perfect;
    s32 attempt;
    int clip;
    bool stays;
  } cases[] = {
      {"a first-time shot", true, 1, ANIM_PASS_RECEIVE_GROUND_RUN_1200, true},
      {"no shot meant", true, 0, ANIM_PASS_RECEIVE_GROUND_RUN_1200, false},
      {"from behind", true, 1, ANIM_PASS_RECEIVE_GROUND_RUN_0600, false},
      {"not perfect", false, 1, ANIM_PASS_RECEIVE_GROUND_RUN_1200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case ends with the fielder holding the ball, so the next must first free it and clear
    // the pickup delay, or there would be no new reception to test.
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    f->m_tNoPickupTimer.m_uPackedTime = 0;
    // The same place twice, so the joint does not sweep and the ball, 0.1 away, is touched where
    // it lies.
    fielderclips::FielderClips::PoseAt(f, V(2.3f, 2.0f, 0.2f));
    fielderclips::FielderClips::PoseAt(f, V(2.3f, 2.0f, 0.2f));
    PlaceBall(V(2.4f, 2.0f, 0.2f));
    m_Ball->m_pPassTarget = f;
    m_Ball->mbIsPerfectPass = c.perfect;
    f->m_DesireReceivePassSharedVars.iAttemptOneTouchShot = c.attempt;
    // The state is set directly instead of through the action's start, so that the test chooses
    // the clip and the attempt value itself.
    f->m_eActionState = ACTION_RECEIVE_PASS;
    m_Clips.Play(f, c.clip, 0.3f, 0.28f);
    f->UpdateActionState(kTick);
    EXPECT_EQ(m_Ball->GetOwner(), f);
    EXPECT_EQ(m_Ball->mbIsPerfectPass, c.stays);
    EXPECT_EQ(f->m_eActionState, ACTION_RECEIVE_PASS) << "the clip plays on";
  }
  // A clip over before the ball comes: the action ends without it.
  f->ReleaseBall();
  // Seven units away along both axes, the ball is far beyond the joint's reach, so only the end of
  // the clip can end the action.
  PlaceBall(V(9.0f, 9.0f, 0.2f));
  f->m_eActionState = ACTION_RECEIVE_PASS;
  m_Clips.Play(f, ANIM_PASS_RECEIVE_GROUND_RUN_1200, 0.95f, 0.93f);
  f->UpdateActionState(kTick);
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  EXPECT_EQ(f->m_eActionState, ACTION_NEED_ACTION);
}

TEST_F(PassTest, TheMeterRestartsEmptyAndRatesAFirstTimeShot) {
  ShotMeter& meter = *m_Passer->m_pShotMeter;
  // A first-time shot's own top speed, well below a perfect pass's.
  g_pGame->m_pGameTweaks->fShotMeterOneTimerMaxSpeed = 0.5f;
  for (bool perfect : {true, false}) {
    SCOPED_TRACE(perfect);
    // A used meter with time and value still on it, so that the zeros below prove a real restart.
    meter.m_eShotMeterState = SHOT_METER_RELEASED;
    meter.m_fTime = 2.0f;
    meter.m_fSTSValue = 0.7f;
    // The speed starts at the opposite of what is expected: 0 where it must become 1, and 1 where
    // it must fall below 1. A restart that left it alone would fail both ways.
    meter.m_fSpeedValue = perfect ? 0.0f : 1.0f;
    m_Ball->mbIsPerfectPass = perfect;
    m_Passer->RestartShotMeter();
    EXPECT_EQ(meter.m_fTime, 0.0f);
    EXPECT_EQ(meter.m_fSTSValue, 0.0f);
    // A perfect pass is struck at full speed.
    if (perfect) {
      EXPECT_EQ(meter.m_fSpeedValue, 1.0f);
    } else {
      // Only the bound is checked. The exact speed depends on how the meter rates the shot, and
      // the top speed of 0.5 set above keeps the result clear of 1.
      EXPECT_LT(meter.m_fSpeedValue, 1.0f);
    }
  }
  m_Ball->mbIsPerfectPass = false;
}

}  // namespace matchcoretest
