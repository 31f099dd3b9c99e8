// Receiving a pass (the reception rows, the contact searches over the ball's
// predicted flight, the two receiving desires) and the turbo run with the
// ball (its clip chain, the no-input window and the turbo turn).
#include <set>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/avoidcontroller.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/scripts/actionscripts.h"
#include "global/src/ai/scripts/markingscripts.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/team.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/physicscharacter.h"
#include "tests/global/ai/match_test.h"

namespace receivetest {

using matchcoretest::MatchTest;
using playertest::kTick;
using playertest::V;

// A pad whose stick, pressures, one just-pressed and one held control the
// case sets.
class ReceivePad : public playertest::ScriptedStickPad {
public:
  // The match against the button the case set holds for remapped queries only; a query without
  // remapping gets false, as it does for held buttons below.
  bool PlatJustPressed(int button, bool remap) override { return remap && button == m_nJustPressed; }
  bool IsPressed(int button, bool remap) override { return remap && button == m_nHeld; }
  // The pressure answers for the turbo button alone and ignores the remap flag, so a case drives
  // the turbo through m_fTurbo and other buttons read as unpressed.
  float GetPressure(int button, bool remap) override { return button == PAD_TURBO ? m_fTurbo : 0.0f; }
  int m_nJustPressed = PAD_NONE;
  int m_nHeld = PAD_NONE;
  f32 m_fTurbo = 0.0f;
};

// The list is a function static because the sound sink is a plain function pointer that cannot
// carry a reference to the fixture. It outlives a test, so a case must clear it before listening.
std::vector<u32>& ToggleSounds() {
  static std::vector<u32> s_heard;
  return s_heard;
}
void HearToggle(u32 sound, f32, f32, bool, f32) { ToggleSounds().push_back(sound); }

class ReceiveTest : public MatchTest {
protected:
  // The base set-up runs first because the fielders, goalies and teams used below come from it.
  // The pad is put behind AI pad 0, but no player is attached to it here: a case that wants a
  // human receiver calls SetAIPad(Pad(0)) itself.
  void SetUp() override {
    MatchTest::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    g_bInitDesireDisableThoughtChecking = true;
    m_Pad.m_nPadNum = 0;
    AIPadManager::mAIPads[0].m_pGlobalPad = &m_Pad;
    m_Receiver = m_Fielders[0][1];
    // The turbo levels and steering of a class (the first class's levels).
    for (int side = 0; side < 2; ++side) {
      for (cFielder* f : m_Fielders[side]) {
        // The tweaks are reached through a const pointer, so the cast lets the levels be written
        // in place. The same values go to both sides, so it makes no difference if fielders share
        // one tweaks object.
        FielderTweaks* t = const_cast<FielderTweaks*>(static_cast<const FielderTweaks*>(f->m_pTweaks));
        t->fRunningWBTurboSpeedLevel1 = 6.5f;
        t->fRunningWBTurboSpeedLevel2 = 7.0f;
        t->fRunningWBTurboSpeedLevel3 = 7.5f;
        t->fRunningWBTurboDirectionSeekSpeed = 30000.0f;
        t->fRunningWBTurboDirectionSeekFalloff = 3000.0f;
        t->fRunningWBTurboTurnSpeed = 4.0f;
      }
    }
    // Every opponent far away, out of the play.
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i)
      Place(m_Fielders[1][i], V(15.0f, -10.0f + 2.0f * static_cast<f32>(i), 0.0f));
    // The goalies stand near the ends of the field and well to the side, away from the balls and
    // runs of the cases, which stay near the middle.
    Place(m_Goalies[1], V(19.0f, 11.0f, 0.0f));
    Place(m_Goalies[0], V(-19.0f, 11.0f, 0.0f));
  }
  // These globals and the attached pads would otherwise carry over into the next test. The players
  // are detached before the base tear-down, while the teams are still there to walk through, and
  // empty player slots are skipped.
  void TearDown() override {
    g_bInitDesireDisableThoughtChecking = false;
    g_pPowerupToggleSoundSink = nullptr;
    Fuzzy::g_FirstTouchOverride = Fuzzy::FirstTouchOverride();
    FixedUpdateClock::mTimeScale = 1.0f;
    for (cTeam& team : m_Teams)
      for (cPlayer* p : team.m_pPlayers)
        if (p != nullptr) p->SetAIPad(nullptr);
    MatchTest::TearDown();
  }
  static FielderTweaks& Tweaks(cFielder* f) {
    return *const_cast<FielderTweaks*>(static_cast<const FielderTweaks*>(f->m_pTweaks));
  }
  // A desire ends by its duration running out, so a packed time of zero is how the cases tell that
  // the receiver has given up.
  static bool TimeLeft(const cFielder* f) { return f->m_tDesireDuration.m_uPackedTime != 0; }
  static f32 DistXY(const tzVector3& a, const tzVector3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
  }
  // A free ball at `from` rolling along the ground with that velocity; the
  // prediction follows it.
  void Roll(const tzVector3& from, const tzVector3& velocity) {
    // An owner has to let go first, or the ball would not be free to roll. The old pass target
    // goes too, so a case that later finds one knows the new reception set it. The prediction
    // cache is dropped last, once position and velocity are both in place, so the next prediction
    // starts from the new roll.
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    m_Ball->ClearPassTarget();
    m_Ball->SetPosition(from);
    PlaceBall(from);
    m_Ball->SetVelocity(velocity, SPINTYPE_NONE, nullptr);
    FakeBallWorld::InvalidateBallCache();
  }
  // The predicted step closest to the point (three-dimensional, or across
  // the ground), the step before the distance first grows: its time and place.
  static f32 ClosestStep(const tzVector3& to, bool flat, tzVector3& at) {
    // The ball iterator is shared state and is left advanced by whoever used it last, so the walk
    // has to start from a reset.
    FakeBallWorld::ResetBallIterator();
    f32 t = 0.0f, best = 1e30f;
    for (int step = 0; step < 300; ++step) {
      tzVector3 p;
      FakeBallWorld::GetNextBallPosition(p);
      const f32 dz = flat ? 0.0f : p.z - to.z;
      const f32 d = (p.x - to.x) * (p.x - to.x) + (p.y - to.y) * (p.y - to.y) + dz * dz;
      // Squared distances are enough for comparing. Only a strict rise stops the walk, so equal
      // distances go on, up to 300 steps. The time counts the steps accepted: if the distance
      // first grows on the fifth step, `at` holds the fourth step's place and the result is four
      // ticks.
      if (step > 0 && d > best) break;
      best = d;
      at = p;
      t += g_fSimulationTick;
    }
    return t;
  }
  // The fielder in the idle clip, standing at the point, facing that way.
  void Stand(cFielder* f, const tzVector3& at, u16 facing) {
    // The wait desire and the clean-up come before the placing, so nothing left from an earlier
    // loop pass, such as a reception still in its clip, carries into the new one. Clearing
    // m_bHasBeenUpdated matters for timing: the idle search adds one simulation tick to the clip's
    // start for a fielder not yet updated.
    f->InitDesire(FIELDERDESIRE_WAIT, 0.5f, 1.0f);
    f->CleanUpAction();
    Place(f, at);
    f->m_v3Velocity = V(0.0f, 0.0f, 0.0f);
    f->m_aActualFacingDirection = f->m_aDesiredFacingDirection = facing;
    f->m_bHasBeenUpdated = false;
    m_Clips.Play(f, ANIM_IDLE, 0.0f, 0.0f);
  }
  // The carrier runs with the ball at the point, facing that way, in its
  // with-ball run.
  void Carry(cFielder* f, const tzVector3& at, u16 facing) {
    // The ball is freed and set down at the carrier's feet before he picks it up. The no-pickup
    // timer is cleared as well, since a reception may have left seconds on it. The three
    // directions are made equal so that a case measures its turns from a carrier running straight
    // ahead.
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    m_Ball->ClearPassTarget();
    Place(f, at);
    PlaceBall(V(at.x, at.y, BALL_RADIUS));
    f->m_tNoPickupTimer.m_uPackedTime = 0;
    f->CleanUpAction();
    f->PickupBall(m_Ball);
    f->m_aActualFacingDirection = f->m_aDesiredFacingDirection = f->m_aActualMovementDirection = facing;
    f->m_eActionState = ACTION_RUNNING_WB;
    m_Clips.Play(f, ANIM_RUN_WB, 0.0f, 0.0f);
  }
  // A lead pass along +x to the point ahead of the receiver, in `in` seconds
  // or a little more; the reception starts from the run.
  f32 LeadPass(cFielder* f, const tzVector3& point, f32 in, tzVector3& P) {
    Stand(f, V(0.0f, 0.0f, 0.0f), 0);
    // At 10 units a second the ball starts 10 * in short of the point. For a point at x = 3 and
    // 0.8 s it starts at x = -5, for 0.1 s at x = 2. It passes 0.3 to the side, so the contact
    // place differs from the point asked for.
    Roll(V(point.x - 10.0f * in, point.y + 0.3f, BALL_RADIUS), V(10.0f, 0.0f, 0.0f));
    // Time and place are worked out from the same roll before the reception starts, which gives
    // the cases an expectation that does not come from the code under test. The distance is taken
    // across the ground, unlike in the idle cases.
    const f32 T = ClosestStep(point, true, P);
    f->InitDesireReceivePassFromRun(&gLeadGroundContactAnims[0], V(5.0f, 0.0f, 0.0f), false, point);
    return T;
  }
  void Press(cFielder* f, int button) {
    // The button counts as just pressed for this one update and is cleared afterwards, so whatever
    // a later update does must come from what the receiver remembered. A desire other than the run
    // reception is updated as the idle one.
    m_Pad.m_nJustPressed = button;
    if (f->m_eFielderDesireState == FIELDERDESIRE_RECEIVE_PASS_FROM_RUN)
      f->DesireReceivePassFromRun(kTick);
    else
      f->DesireReceivePassFromIdle(kTick);
    m_Pad.m_nJustPressed = PAD_NONE;
  }

  ReceivePad m_Pad;
  cFielder* m_Receiver = nullptr;
};

// The ahead clip of the ground run meets the ball on key 7, and at 30 keys a second that is about
// 0.233 s into the clip.
constexpr f32 kLeadKey = 7.0f / 30.0f;
// The lead pass whose contact with the ahead clip is due within one tick.
constexpr f32 kWithinATick = 0.2f;

// ---- the reception rows -------------------------------------------------------------------

TEST_F(ReceiveTest, TheReceptionRowIsTheLastWhoseHeadingRangeHoldsTheBallsHeading) {
  // The delta is the ball's heading less the facing, in units where 0x10000 is a full turn and
  // 0x4000 a quarter. The key is given in clip keys, not seconds.
  struct Case {
    bool lead, volley;
    u16 delta;
    s32 clip;
    f32 key;
  };
  // The deltas sit on and next to the range borders, where two rows can hold the same heading and
  // the order of the rows decides. On the ground 0xA000 still gives the 0600 clip and 0xA001 the
  // 0300 clip. The run volley changes between 0xE000 and 0xE001, and the idle rows give one clip
  // whatever the delta.
  const Case cases[] = {
      {true, false, 0x0000, ANIM_PASS_RECEIVE_GROUND_RUN_1200, 7.0f},
      {true, false, 0x4000, ANIM_PASS_RECEIVE_GROUND_RUN_0900, 7.0f},
      {true, false, 0x8000, ANIM_PASS_RECEIVE_GROUND_RUN_0600, 7.0f},
      {true, false, 0xC000, ANIM_PASS_RECEIVE_GROUND_RUN_0300, 7.0f},
      {true, false, 0x2000, ANIM_PASS_RECEIVE_GROUND_RUN_0900, 7.0f},
      {true, false, 0xE000, ANIM_PASS_RECEIVE_GROUND_RUN_0300, 7.0f},
      {true, false, 0xA000, ANIM_PASS_RECEIVE_GROUND_RUN_0600, 7.0f},
      {true, false, 0x6000, ANIM_PASS_RECEIVE_GROUND_RUN_0900, 7.0f},
      {true, false, 0xA001, ANIM_PASS_RECEIVE_GROUND_RUN_0300, 7.0f},
      {true, true, 0x0000, ANIM_PASS_RECEIVE_VOLLEY_RUN_1200, 10.0f},
      {true, true, 0x2000, ANIM_PASS_RECEIVE_VOLLEY_RUN_0900, 9.0f},
      {true, true, 0x8000, ANIM_PASS_RECEIVE_VOLLEY_RUN_0300, 9.0f},
      {true, true, 0xE000, ANIM_PASS_RECEIVE_VOLLEY_RUN_0300, 9.0f},
      {true, true, 0xE001, ANIM_PASS_RECEIVE_VOLLEY_RUN_1200, 10.0f},
      {false, false, 0x0000, ANIM_PASS_RECEIVE_GROUND_IDLE_1200, 3.0f},
      {false, false, 0x9123, ANIM_PASS_RECEIVE_GROUND_IDLE_1200, 3.0f},
      {false, false, 0xFFFF, ANIM_PASS_RECEIVE_GROUND_IDLE_1200, 3.0f},
      {false, true, 0x0000, ANIM_PASS_RECEIVE_VOLLEY_IDLE_1200, 9.0f},
      {false, true, 0x7FFF, ANIM_PASS_RECEIVE_VOLLEY_IDLE_1200, 9.0f},
  };
  // The ball lies straight along +x from the point: the heading is 0 and the
  // delta minus the facing.
  const tzVector3 point = V(1.0f, 2.0f, 0.0f);
  PlaceBall(V(6.0f, 2.0f, BALL_RADIUS));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lead << c.volley << " " << std::hex << c.delta);
    // The facing is the delta taken from a full turn and wrapped to 16 bits: a delta of 0x4000
    // needs a facing of 0xC000, and a delta of 0 wraps back to 0.
    const LooseBallContactAnimInfo* row = m_Receiver->GetReceivePassBallContactAnimInfo(
        m_Ball, point, static_cast<u16>(0x10000 - c.delta), c.lead, c.volley);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->nAnimID, c.clip);
    EXPECT_FLOAT_EQ(row->fAnimContactFrame, c.key);
  }
}

// ---- the contact searches -----------------------------------------------------------------

TEST_F(ReceiveTest, TheIdleSearchTakesTheStepBeforeTheFirstRiseAndStartsTheClipByItsContactKey) {
  cFielder* f = m_Receiver;
  const LooseBallContactAnimInfo* row = &gIdleGroundContactAnims[0];
  for (const bool updated : {false, true}) {
    SCOPED_TRACE(updated);
    Stand(f, V(2.0f, 1.0f, 0.0f), 0x8000);
    f->m_bHasBeenUpdated = updated;
    // The ball has 8 units to cover at speed 9, so it comes level with the receiver after roughly
    // 0.9 s and passes him 0.2 to the side. That gives one clear closest step with a rise after
    // it.
    Roll(V(-6.0f, 1.2f, BALL_RADIUS), V(9.0f, 0.0f, 0.0f));
    tzVector3 expectedBall;
    // This search measures in three dimensions, so the height of the ball's centre above the
    // receiver's position counts in the distance.
    const f32 expectedT = ClosestStep(f->m_v3Position, false, expectedBall);
    tzVector3 root, ball;
    f32 start = 0.0f, arrival = 0.0f;
    ASSERT_TRUE(f->DoLooseBallContactFromIdle(root, start, ball, arrival, 0x8000, row));
    EXPECT_NEAR(arrival, expectedT, 1e-4f);
    EXPECT_NEAR(ball.x, expectedBall.x, 1e-5f);
    EXPECT_NEAR(ball.y, expectedBall.y, 1e-5f);
    // The still clips keep the ball joint at the root.
    EXPECT_NEAR(root.x, expectedBall.x, 1e-4f);
    // The clip has its contact on key 3, so it must start 0.1 s before the ball arrives. A
    // receiver not yet updated gets one simulation tick more, because his own update is still to
    // come and will take that tick off.
    EXPECT_NEAR(start, expectedT - 3.0f / 30.0f + (updated ? 0.0f : g_fSimulationTick), 1e-4f);
    f->m_bHasBeenUpdated = false;
  }
  // A ball that never comes nearer and never goes away (it lies still)
  // gives no contact within 5 s: the receiver keeps his desire.
  Stand(f, V(2.0f, 1.0f, 0.0f), 0x8000);
  // Every predicted step of a resting ball is equally far away, so the rise that ends the search
  // never comes.
  Roll(V(-6.0f, 1.2f, BALL_RADIUS), V(0.0f, 0.0f, 0.0f));
  tzVector3 root, ball;
  f32 start = 0.0f, arrival = 0.0f;
  EXPECT_FALSE(f->DoLooseBallContactFromIdle(root, start, ball, arrival, 0x8000, row));
  // With no contact found, nothing may be half set: the wait desire from Stand stays, and the ball
  // keeps the empty pass target that Roll left.
  f->InitDesireReceivePassFromIdle(row, 0x8000, false);
  EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_WAIT);
  EXPECT_EQ(m_Ball->m_pPassTarget, nullptr);
}

TEST_F(ReceiveTest, TheIdleReceptionTurnsWaitsAndStartsTheClipWhenDue) {
  cFielder* f = m_Receiver;
  Stand(f, V(2.0f, 1.0f, 0.0f), 0x8000);
  Roll(V(-6.0f, 1.0f, BALL_RADIUS), V(9.0f, 0.0f, 0.0f));
  tzVector3 P;
  const f32 T = ClosestStep(f->m_v3Position, false, P);
  f->InitDesireReceivePassFromIdle(&gIdleGroundContactAnims[0], 0x8000, false);
  ASSERT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE);
  EXPECT_EQ(f->m_eDesireSubState, 0);
  EXPECT_NEAR(f->m_tDesireDuration.GetSeconds(), g_fDesireReceiveDuration, 2e-3f);
  EXPECT_NEAR(f->m_tNoPickupTimer.GetSeconds(), g_fDesireReceiveDuration, 2e-3f);
  EXPECT_EQ(m_Ball->m_pPassTarget, f);
  EXPECT_NEAR(m_Ball->m_tPassTargetTimer.GetSeconds(), T, 2e-3f);
  EXPECT_NEAR(m_Ball->m_v3PassIntercept.x, P.x, 1e-4f);
  EXPECT_NEAR(f->m_DesireCommonVars.fMisc, T, 1e-5f);
  // A third of the flight, here about 0.3 s, is when the receiver first considers a one-touch
  // play. The same timer is followed through its later settings in the computer receiver's case.
  EXPECT_NEAR(f->m_DesireCommonVars.tMiscTimer.GetSeconds(), T / 3.0f, 2e-3f);
  EXPECT_EQ(f->m_pAvoidance->m_ThingsToAvoid, static_cast<u32>(AVOID_NOTHING));
  // Waiting once the turn is over, the clip when due (3 keys before the ball).
  f->CleanUpAction();
  // The action was cleaned up just before, which stands for a finished turn, so this one update
  // moves the reception from turning to waiting. It uses up a tick, which is why the step count
  // below starts at 1.
  f->DesireReceivePassFromIdle(kTick);
  EXPECT_EQ(f->m_eDesireSubState, 1);
  EXPECT_EQ(f->m_eActionState, ACTION_WAIT);
  int steps = 1;
  // The limit of 200 makes a receiver who never starts his clip fail the checks below instead of
  // hanging the test.
  while (f->m_eDesireSubState == 1 && steps < 200) {
    f->DesireReceivePassFromIdle(kTick);
    ++steps;
  }
  EXPECT_EQ(f->m_eDesireSubState, 2);
  EXPECT_EQ(f->m_eActionState, ACTION_RECEIVE_PASS);
  EXPECT_EQ(f->m_eAnimID, ANIM_PASS_RECEIVE_GROUND_IDLE_1200);
  // The start can only fall on a whole update, so the time waited may be off by up to one tick
  // from the due time, which is the flight less 0.1 s plus the receiver's extra tick.
  EXPECT_NEAR(static_cast<f32>(steps) * kTick, T - 3.0f / 30.0f + g_fSimulationTick, kTick + 1e-4f);
  EXPECT_EQ(f->m_eMovementState, MOVEMENT_FROM_ANIM);
  // The position adjustment has to be finished at the contact key, 0.1 s into the clip, so that he
  // is on his spot when the ball gets there.
  EXPECT_NEAR(f->m_fAnimAdjustEndTime, 3.0f / 30.0f, 1e-5f);
}

// ---- the run reception's start --------------------------------------------------------------

TEST_F(ReceiveTest, TheRunReceptionRunsToItsSpotInTimeOrStartsALateClipAtOnceSpedUp) {
  cFielder* f = m_Receiver;
  const tzVector3 point = V(3.0f, 0.0f, 0.0f);
  struct Case {
    const char* what;
    f32 in;
  };
  // Measured against the 0.233 s to the contact key, a flight of 0.8 s leaves over half a second
  // to run, one of 0.2 s leaves less than a tick, and one of 0.1 s is already too short for the
  // clip at normal speed.
  for (const Case& c : {Case{"in time", 0.8f}, Case{"due within a tick", kWithinATick}, Case{"already late", 0.1f}}) {
    SCOPED_TRACE(c.what);
    tzVector3 P;
    const f32 T = LeadPass(f, point, c.in, P);
    ASSERT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_RECEIVE_PASS_FROM_RUN);
    const DesireReceivePassSharedVars& v = f->m_DesireReceivePassSharedVars;
    EXPECT_NEAR(v.v3BallPosition.x, P.x, 1e-5f);
    EXPECT_NEAR(v.v3DesiredPosition.x, P.x, 1e-4f) << "the still clips keep the ball joint at the root";
    EXPECT_EQ(v.nReceivePassAnim, ANIM_PASS_RECEIVE_GROUND_RUN_1200);
    EXPECT_NEAR(v.fReceivePassAnimTime, kLeadKey, 1e-5f);
    EXPECT_EQ(m_Ball->m_pPassTarget, f);
    EXPECT_NEAR(m_Ball->m_v3PassIntercept.x, P.x, 1e-5f);
    EXPECT_NEAR(m_Ball->m_tPassTargetTimer.GetSeconds(), T, 2e-3f);
    EXPECT_NEAR(f->m_tNoPickupTimer.GetSeconds(), 3.0f, 2e-3f);
    EXPECT_NEAR(f->m_DesireCommonVars.tMiscTimer.GetSeconds(), T / 3.0f, 2e-3f);
    // The same rule as for the idle clip: flight time less the time to the contact key, plus a
    // tick for the update still to come. At zero or below there is no time left to run and the
    // clip starts within the init call.
    const f32 due = T - kLeadKey + g_fSimulationTick;
    if (due <= 0.0f) {
      EXPECT_EQ(f->m_eDesireSubState, 1);
      EXPECT_EQ(f->m_eActionState, ACTION_RECEIVE_PASS);
      // The whole way to the contact key is squeezed into the flight that is left: with about 0.1
      // s to go, 0.233 / 0.1 plays the clip at roughly 2.3 times its speed.
      EXPECT_NEAR(f->m_pCurrentAnimController->m_fPlaybackSpeedScale, kLeadKey / T, 1e-4f);
      // The receiver stands at the origin, so the movement the clip must add equals the desired
      // position itself.
      EXPECT_NEAR(f->m_v3AnimMoveAdjust.x, v.v3DesiredPosition.x, 1e-4f);
      EXPECT_FALSE(f->m_bFromAnimBlended);
      continue;
    }
    EXPECT_EQ(f->m_eDesireSubState, 0);
    EXPECT_EQ(f->m_eActionState, ACTION_RUNNING);
    EXPECT_NEAR(v.fDesiredTime, due - g_fSimulationTick, 1e-4f);
    // The time used for the pace never goes below one tick. Without that floor the 0.2 s case
    // would divide by next to nothing, or by a negative time, and ask for an absurd speed. In the
    // 0.8 s case he covers about 3 units in about 0.57 s, a little over 5 a second.
    const f32 paced = due - g_fSimulationTick > g_fSimulationTick ? due - g_fSimulationTick : g_fSimulationTick;
    EXPECT_TRUE(std::isfinite(f->m_fDesiredSpeed));
    EXPECT_NEAR(f->m_fDesiredSpeed, DistXY(v.v3DesiredPosition, f->m_v3Position) / paced, 1e-2f);
    EXPECT_FLOAT_EQ(f->m_fActualSpeed, f->m_fDesiredSpeed);
    // The late case has already left the loop body, so this concerns the 0.2 s flight alone and
    // proves that it really exercises the floor.
    if (c.in < 0.5f) {
      EXPECT_LT(due - g_fSimulationTick, g_fSimulationTick) << "the case is due within a tick";
    }
  }
}

// ---- each update ------------------------------------------------------------------------------

TEST_F(ReceiveTest, ABallTurnedOffItsCourseEndsTheReceptionAndThePassWithItsSlowMotion) {
  cFielder* f = m_Receiver;
  // The limit on the turn lies between the last two values: 0.15 radians is tolerated and 0.25
  // ends the reception. Each pass through the loop starts a fresh one.
  for (const f32 turn : {0.0f, 0.15f, 0.25f}) {
    SCOPED_TRACE(turn);
    tzVector3 P;
    LeadPass(f, V(3.0f, 0.0f, 0.0f), 0.8f, P);
    ASSERT_EQ(f->m_eDesireSubState, 0);
    // The slow motion is set once the reception is running, so that a scale of 1 afterwards can
    // only come from the pass being ended.
    FixedUpdateClock::mTimeScale = 0.4f;
    // Turned by `turn` radians about the point's direction (cosines 1, 0.989, 0.969).
    const tzVector3 to = V(f->m_DesireReceivePassSharedVars.v3BallPosition.x - m_Ball->m_v3Position.x,
                           f->m_DesireReceivePassSharedVars.v3BallPosition.y - m_Ball->m_v3Position.y, 0.0f);
    // The angle is measured from the ball to the contact place stored at the start. Writing the
    // velocity directly leaves that stored place alone, so the two disagree by exactly the turn.
    const f32 a = std::atan2(to.y, to.x) + turn;
    m_Ball->m_v3Velocity = V(10.0f * std::cos(a), 10.0f * std::sin(a), 0.0f);
    f->DesireReceivePassFromRun(kTick);
    const bool ends = turn > 0.2f;
    EXPECT_EQ(!TimeLeft(f), ends);
    EXPECT_EQ(m_Ball->m_pPassTarget == nullptr, ends);
    EXPECT_FLOAT_EQ(FixedUpdateClock::mTimeScale, ends ? 1.0f : 0.4f);
    FixedUpdateClock::mTimeScale = 1.0f;
  }
}

TEST_F(ReceiveTest, ARunReceiverFarFromHisSpotWhenDueGivesUpNearerItPlaysALateClipFaster) {
  cFielder* f = m_Receiver;
  // The two offsets lie on either side of a limit of about 2 units from the spot: at 1.9 he still
  // plays the clip, at 2.1 he gives up and the pass target is cleared with him.
  for (const f32 off : {1.9f, 2.1f}) {
    SCOPED_TRACE(off);
    tzVector3 P;
    LeadPass(f, V(3.0f, 0.0f, 0.0f), 0.8f, P);
    DesireReceivePassSharedVars& v = f->m_DesireReceivePassSharedVars;
    Place(f, V(v.v3DesiredPosition.x, v.v3DesiredPosition.y - off, 0.0f));
    // So little time is left that this update makes the clip due. The receiver was moved sideways
    // first, so his distance from the spot is what decides.
    v.fDesiredTime = 0.005f;
    f->DesireReceivePassFromRun(kTick);
    if (off > 2.0f) {
      EXPECT_FALSE(TimeLeft(f));
      EXPECT_EQ(m_Ball->m_pPassTarget, nullptr);
      continue;
    }
    EXPECT_TRUE(TimeLeft(f));
    EXPECT_EQ(f->m_eDesireSubState, 1);
    EXPECT_EQ(f->m_eActionState, ACTION_RECEIVE_PASS);
    EXPECT_EQ(f->m_aActualFacingDirection, v.aDesiredFacingDirection);
    // What is left after the update is negative, so the divisor below is shorter than the time to
    // the contact key and the scale comes out above 1. The clip makes up the overshoot before the
    // contact.
    const f32 late = 0.005f - kTick;
    EXPECT_NEAR(f->m_pCurrentAnimController->m_fPlaybackSpeedScale, kLeadKey / (kLeadKey + late), 1e-4f);
    EXPECT_NEAR(f->m_v3AnimMoveAdjust.y, off, 1e-4f) << "the clip carries him to the spot";
  }
}

TEST_F(ReceiveTest, AComputerReceiverAsksAtAThirdOfTheFlightAgainIfNothingNeverOnceChosen) {
  cFielder* f = m_Receiver;
  tzVector3 P;
  const f32 T = LeadPass(f, V(3.0f, 0.0f, 0.0f), 0.8f, P);
  DesireReceivePassSharedVars& v = f->m_DesireReceivePassSharedVars;
  // Not yet due: no question.
  ASSERT_GT(f->m_DesireCommonVars.tMiscTimer.GetSeconds(), 0.0f);
  // The override names an action but with zero confidence, and that counts as nothing chosen.
  // Raising the confidence and the selection chance later turns the same action into a real
  // choice.
  Fuzzy::g_FirstTouchOverride.bSet = true;
  Fuzzy::g_FirstTouchOverride.passReceiveAction = FuzzyVariant(static_cast<s32>(ACTION_ONETIMER));
  Fuzzy::g_FirstTouchOverride.passReceiveAction.Confidence = 0.0f;
  f->DesireReceivePassFromRun(kTick);
  EXPECT_EQ(v.iAttemptOneTouchShot, 0);
  // Due, nothing chosen: again after 0.2 + a third of the flight.
  f->m_DesireCommonVars.tMiscTimer.m_uPackedTime = 0;
  f->DesireReceivePassFromRun(kTick);
  EXPECT_EQ(v.iAttemptOneTouchShot, 0);
  // For the 0.8 s flight the next question comes after about 0.2 + 0.27 = 0.47 s.
  EXPECT_NEAR(f->m_DesireCommonVars.tMiscTimer.GetSeconds(), 0.2f + T / 3.0f, 2e-3f);
  // A choice: no more questions.
  Fuzzy::g_FirstTouchOverride.passReceiveAction.Confidence = 1.0f;
  Fuzzy::g_FirstTouchOverride.passReceiveAction.SelectionChance = 1.0f;
  f->m_DesireCommonVars.tMiscTimer.m_uPackedTime = 0;
  v.bFailedToInitOneTouchShot = true;  // no one-timer to start in this case
  f->DesireReceivePassFromRun(kTick);
  EXPECT_EQ(v.iAttemptOneTouchShot, 1);
  // Once he has chosen, the timer is pushed out far beyond the few seconds a reception can last,
  // and that is what keeps the question from coming up again.
  EXPECT_GT(f->m_DesireCommonVars.tMiscTimer.GetSeconds(), 99000.0f);
}

TEST_F(ReceiveTest, APadsShotBeforeTheBallIsTrappedAndShotAtOnceExceptBehindAndAVolleyStrikesAtContact) {
  cFielder* f = m_Receiver;
  f->SetAIPad(Pad(0));
  struct Case {
    const char* what;
    s32 clip;
    bool volley;
    f32 clipTime;
    eFielderActionState expected;
  };
  // clipTime is written straight into the clip's controller once the ball is trapped. The behind
  // clip is tried in the middle and near its end, because there the shot has to wait for the clip,
  // while the ahead clip may be left at 0.3. The volley strikes at its contact, 10 / 30, and no
  // longer at 0.6.
  const Case cases[] = {
      {"ground, ahead", ANIM_PASS_RECEIVE_GROUND_RUN_1200, false, 0.3f, ACTION_SHOT},
      {"behind, mid-clip: waits", ANIM_PASS_RECEIVE_GROUND_RUN_0600, false, 0.3f, ACTION_RECEIVE_PASS},
      {"behind, at its end", ANIM_PASS_RECEIVE_GROUND_RUN_0600, false, 0.99f, ACTION_SHOT},
      {"volley at the contact", ANIM_PASS_RECEIVE_VOLLEY_RUN_1200, true, 10.0f / 30.0f, ACTION_LATE_ONETIMER_FROM_VOLLEY},
      {"volley past the contact: waits", ANIM_PASS_RECEIVE_VOLLEY_RUN_1200, true, 0.6f, ACTION_RECEIVE_PASS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tzVector3 P;
    // A flight of 0.1 s is shorter than the 0.233 s to the contact key, so the reception skips the
    // run and is in its clip straight away.
    LeadPass(f, V(3.0f, 0.0f, 0.0f), 0.1f, P);
    ASSERT_EQ(f->m_eDesireSubState, 1) << "in the clip at once";
    DesireReceivePassSharedVars& v = f->m_DesireReceivePassSharedVars;
    // The shared variables are rewritten to match the case's clip, and the clip itself is played
    // as well, since the update looks at both. The volley's contact is on key 10 instead of 7.
    v.nReceivePassAnim = c.clip;
    v.bVolleyPassReceive = c.volley;
    v.fReceivePassAnimTime = c.volley ? 10.0f / 30.0f : kLeadKey;
    m_Clips.Play(f, c.clip, 0.1f, 0.1f);
    // Shoot pressed before the ball arrives.
    Press(f, PAD_SHOOT);
    EXPECT_EQ(v.iAttemptOneTouchShot, 1);
    // The button is no longer pressed here, so this update works from the remembered attempt. No
    // one-timer can start, and the failure is recorded, which leaves the shot to be taken after
    // the trap.
    f->DesireReceivePassFromRun(kTick);
    EXPECT_TRUE(v.bFailedToInitOneTouchShot);
    // The foot meets the ball.
    m_Ball->m_v3Position = f->m_v3Position;
    // The reception keeps him from picking the ball up for about 3 s, so the timer has to be
    // cleared before the ball can become his.
    f->m_tNoPickupTimer.m_uPackedTime = 0;
    f->PickupBall(m_Ball);
    ASSERT_EQ(m_Ball->GetOwner(), f);
    f->m_pCurrentAnimController->m_fTime = c.clipTime;
    f->DesireReceivePassFromRun(kTick);
    EXPECT_EQ(f->m_eActionState, c.expected);
    // A normal shot hands over to the finish-action desire, so the reception no longer drives him
    // while the shot plays.
    if (c.expected == ACTION_SHOT) {
      EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_FINISH_ACTION);
    }
  }
}

TEST_F(ReceiveTest, AHitIsRefusedInTheReceptionClipAndTheToggleSwapsWithItsSoundsInTurn) {
  cFielder* f = m_Receiver;
  f->SetAIPad(Pad(0));
  tzVector3 P;
  // In the clip: no hit.
  LeadPass(f, V(3.0f, 0.0f, 0.0f), 0.1f, P);
  ASSERT_EQ(f->m_eActionState, ACTION_RECEIVE_PASS);
  // The opponent stands 1 unit ahead in both halves of the test, so the refusal here and the hit
  // later differ by the receiver's action and not by the reach.
  Place(m_Fielders[1][0], V(f->m_v3Position.x + 1.0f, f->m_v3Position.y, 0.0f));
  Press(f, PAD_HIT);
  EXPECT_EQ(f->m_eActionState, ACTION_RECEIVE_PASS);
  // Running to the spot: the hit goes.
  LeadPass(f, V(3.0f, 0.0f, 0.0f), 0.8f, P);
  ASSERT_EQ(f->m_eActionState, ACTION_RUNNING);
  Place(m_Fielders[1][0], V(f->m_v3Position.x + 1.0f, f->m_v3Position.y, 0.0f));
  Press(f, PAD_HIT);
  EXPECT_EQ(f->m_eActionState, ACTION_HIT);

  // The toggle: the slots trade places, the sound up, then down.
  LeadPass(f, V(3.0f, 0.0f, 0.0f), 0.8f, P);
  g_pPowerupToggleSoundSink = &HearToggle;
  ToggleSounds().clear();
  tPowerupSlot* slots = f->m_pTeam->m_ePowerupList;
  // One filled and one empty slot make the swap visible: the banana moves to slot 1 with the first
  // press and back to slot 0 with the second.
  slots[0].type = POWER_UP_BANANA;
  slots[0].count = 1;
  slots[1].type = POWER_UP_NONE;
  Press(f, PAD_TOGGLE_POWERUP);
  EXPECT_EQ(slots[0].type, POWER_UP_NONE);
  EXPECT_EQ(slots[1].type, POWER_UP_BANANA);
  Press(f, PAD_TOGGLE_POWERUP);
  EXPECT_EQ(slots[0].type, POWER_UP_BANANA);
  // The two sounds take turns for the whole match (an earlier test's swaps
  // may have left the turn on either).
  ASSERT_EQ(ToggleSounds().size(), 2u);
  const std::set<u32> sounds(ToggleSounds().begin(), ToggleSounds().end());
  // Two sounds were counted above, so a set of both names means one of each. The same sound heard
  // twice would shrink to one element and fail here.
  EXPECT_EQ(sounds, (std::set<u32>{static_cast<u32>(Audio::WORLDSFX_HUD_TOGGLE_UP),
                                    static_cast<u32>(Audio::WORLDSFX_HUD_TOGGLE_DOWN)}));
  slots[0] = tPowerupSlot();
  slots[1] = tPowerupSlot();
}

// ---- the turbo run with the ball ----------------------------------------------------------------

TEST_F(ReceiveTest, TheTurboChainsItsThreeClipsAtTheClassLevelsAndTheThirdLoops) {
  cFielder* f = m_Receiver;
  Carry(f, V(0.0f, 0.0f, 0.0f), 0);
  // The desired speed is set before the turbo starts, so the speeds checked in the chain are shown
  // to come from the levels and not from an untouched default.
  f->m_fDesiredSpeed = 7.0f;
  f->InitActionRunningWBTurbo();
  EXPECT_EQ(f->m_eActionState, ACTION_RUNNING_WB_TURBO);
  EXPECT_EQ(f->m_eAnimID, ANIM_RUN_WB_TURBO);
  EXPECT_EQ(f->m_eMovementState, MOVEMENT_RUNNING_NO_TURN);
  EXPECT_FLOAT_EQ(f->m_fAccel, Tweaks(f).fRunningWBTurboAccel);
  struct Step {
    s32 clip;
    f32 speed;
  };
  // Each row is what one clip end leads to: the second clip at level 2, the third at level 3, then
  // the third again at the same speed.
  const Step steps[] = {{ANIM_RUN_WB_TURBO_2, 7.0f}, {ANIM_RUN_WB_TURBO_3, 7.5f}, {ANIM_RUN_WB_TURBO_3, 7.5f}};
  for (const Step& s : steps) {
    // The controller is remembered to tell a loop from a restart: a third clip started anew would
    // show the same clip but might have another controller.
    const cPN_SAnimController* before = f->m_pCurrentAnimController;
    const s32 clipBefore = f->m_eAnimID;
    f->m_pCurrentAnimController->m_fTime = 0.98f;
    f->UpdateActionState(kTick);
    EXPECT_EQ(f->m_eAnimID, s.clip);
    EXPECT_FLOAT_EQ(f->m_fDesiredSpeed, s.speed);
    if (clipBefore == ANIM_RUN_WB_TURBO_3) {
      EXPECT_EQ(f->m_pCurrentAnimController, before) << "no new clip";
    }
  }
  // The first clip's speed is the first level.
  f->InitActionRunningWBTurbo();
  // The speed is put at another level on purpose, so that the update has to bring it back to 6.5
  // itself.
  f->m_fDesiredSpeed = 7.0f;
  f->m_pCurrentAnimController->m_fTime = 0.5f;
  f->UpdateActionState(kTick);
  EXPECT_FLOAT_EQ(f->m_fDesiredSpeed, 6.5f);
}

TEST_F(ReceiveTest, TheTurboFromTheMiddleOfTheRunsStrideIsMirrored) {
  cFielder* f = m_Receiver;
  for (const f32 t : {0.25f, 0.5f, 0.75f}) {
    SCOPED_TRACE(t);
    Carry(f, V(0.0f, 0.0f, 0.0f), 0);
    // The point in the run's stride is set before the turbo starts, because the start reads it to
    // decide which foot leads.
    f->m_pCurrentAnimController->m_fTime = t;
    f->InitActionRunningWBTurbo();
    ASSERT_EQ(f->m_eAnimID, ANIM_RUN_WB_TURBO);
    // Both borders are outside the middle: 0.25 and 0.75 leave the clip as it is and 0.5 mirrors
    // it. The clip's own mirror property is compared in, so a clip that is mirrored by default
    // ends up unmirrored at 0.5.
    EXPECT_EQ(f->m_pCurrentAnimController->m_bMirror != 0,
              (t > 0.25f && t < 0.75f) != (GLOBALAnimProperties[ANIM_RUN_WB_TURBO].mirror != 0));
  }
}

TEST_F(ReceiveTest, TheTurboLetGoOrAPassInTheNoInputWindowWaitsForItsEnd) {
  cFielder* f = m_Receiver;
  f->SetAIPad(Pad(0));
  m_Pad.polarAnalogLeft.r = 1.0f;
  // Let go inside the window: nothing until it ends, then running with the ball.
  Carry(f, V(0.0f, 0.0f, 0.0f), 0);
  m_Pad.m_fTurbo = 1.0f;
  f->InitActionRunningWBTurbo();
  m_Pad.m_fTurbo = 0.0f;
  // The last value is just short of the window's end: at 0.975 the released turbo is still
  // ignored, and at 0.98 it takes effect.
  for (const f32 t : {0.1f, 0.5f, 0.975f}) {
    f->m_pCurrentAnimController->m_fTime = t;
    f->UpdateActionState(kTick);
    EXPECT_EQ(f->m_eActionState, ACTION_RUNNING_WB_TURBO) << t;
  }
  f->m_pCurrentAnimController->m_fTime = 0.98f;
  f->UpdateActionState(kTick);
  EXPECT_EQ(f->m_eActionState, ACTION_RUNNING_WB);
  // Held: the chain goes on.
  Carry(f, V(0.0f, 0.0f, 0.0f), 0);
  m_Pad.m_fTurbo = 1.0f;
  f->InitActionRunningWBTurbo();
  f->m_pCurrentAnimController->m_fTime = 0.98f;
  f->UpdateActionState(kTick);
  EXPECT_EQ(f->m_eActionState, ACTION_RUNNING_WB_TURBO);
  // A pass remembered in the window plays when it ends.
  Carry(f, V(0.0f, 0.0f, 0.0f), 0);
  // A teammate is put ahead of the carrier so that the remembered pass has somebody to go to.
  Place(m_Fielders[0][2], V(6.0f, 1.0f, 0.0f));
  f->InitActionRunningWBTurbo();
  // The pass is written as the last pad action instead of being pressed, which leaves the case to
  // test just the remembering. Playing it must also clear it, or it would be played a second time.
  f->m_eLastPadAction = PAD_PASS;
  f->m_pCurrentAnimController->m_fTime = 0.5f;
  f->UpdateActionState(kTick);
  EXPECT_EQ(f->m_eActionState, ACTION_RUNNING_WB_TURBO);
  f->m_pCurrentAnimController->m_fTime = 0.98f;
  f->UpdateActionState(kTick);
  EXPECT_EQ(f->m_eActionState, ACTION_PASS);
  EXPECT_EQ(f->m_eLastPadAction, PAD_NONE);
  m_Pad.m_fTurbo = 0.0f;
  m_Pad.polarAnalogLeft.r = 0.0f;
}

TEST_F(ReceiveTest, ATurnOfMoreThanAnEighthStartsTheTurboTurnByQuadrantEndingOnTheWantedFacing) {
  cFielder* f = m_Receiver;
  // The turn clips' roots turn a right quarter and a half turn.
  m_Clips.SetRootMotion(ANIM_RUN_WB_TURBO_TURN_300, 13, 0.0f, static_cast<u16>(0x10000 - 0x4000 / 12));
  // The left turn plays the right turn's clip mirrored.
  m_Clips.SetRootMotion(ANIM_RUN_WB_TURBO_TURN_900, 13, 0.0f, static_cast<u16>(0x10000 - 0x4000 / 12));
  // Thirteen keys have twelve steps between them, so the total turn is divided by 12. The division
  // drops a remainder: 12 * 2730 is 8 units short of the half turn, and the quarter turns come out
  // 4 short.
  m_Clips.SetRootMotion(ANIM_RUN_WB_TURBO_TURN_600, 13, 0.0f, static_cast<u16>(0x8000 / 12));
  // With steering on, the actual facing would drift toward the wanted one during the update and
  // blur the borders at 0x2000. The set-up writes the value again for the next test.
  Tweaks(f).fRunningWBTurboDirectionSeekSpeed = 0.0f;  // no steering in the cases' update
  struct Case {
    s32 delta;
    eFielderActionState action;
    s32 clip;
  };
  // Exactly an eighth, 0x2000, to either side goes on in the turbo chain, and one unit more starts
  // a turn. The sign then picks between the two quarter clips.
  const Case cases[] = {
      {0x2000, ACTION_RUNNING_WB_TURBO, ANIM_RUN_WB_TURBO_2},
      {-0x2000, ACTION_RUNNING_WB_TURBO, ANIM_RUN_WB_TURBO_2},
      {0x2001, ACTION_RUNNING_WB_TURBO_TURN, ANIM_RUN_WB_TURBO_TURN_900},
      {-0x2001, ACTION_RUNNING_WB_TURBO_TURN, ANIM_RUN_WB_TURBO_TURN_300},
      {0x8000, ACTION_RUNNING_WB_TURBO_TURN, ANIM_RUN_WB_TURBO_TURN_600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    Carry(f, V(0.0f, 0.0f, 0.0f), 0x1000);
    f->m_fDesiredSpeed = 7.0f;
    f->InitActionRunningWBTurbo();
    // The carrier starts at 0x1000 and not at 0, so the turn has to be measured relative to his
    // facing. The cast wraps negative results: -0x2001 gives a wanted facing of 0xEFFF.
    f->m_aDesiredFacingDirection = static_cast<u16>(0x1000 + c.delta);
    f->m_pCurrentAnimController->m_fTime = 0.98f;
    f->UpdateActionState(kTick);
    EXPECT_EQ(f->m_eActionState, c.action);
    EXPECT_EQ(f->m_eAnimID, c.clip);
    if (c.action != ACTION_RUNNING_WB_TURBO_TURN) continue;
    EXPECT_EQ(f->m_eMovementState, MOVEMENT_FROM_ANIM);
    // The clip's own turn and the adjustment end on the wanted facing.
    const u16 own = c.clip == ANIM_RUN_WB_TURBO_TURN_600 ? 0x8000 : c.clip == ANIM_RUN_WB_TURBO_TURN_300 ? 0xC000 : 0x4000;
    // For a delta of 0x2001 the wanted facing is 0x3001, while the clip alone would end on 0x5000,
    // so the adjustment must take back about 0x1FFF. For the half turn the clip already ends right
    // and the adjustment is close to zero.
    const u16 end = static_cast<u16>(0x1000 + own + f->m_nAnimTurnAdjust);
    // The signed 16-bit difference gives the shorter way round, so facings on both sides of the
    // wrap compare properly. The allowance of 0x10 covers the units lost in the per-key division.
    EXPECT_LE(std::abs(static_cast<s16>(static_cast<u16>(end - f->m_aDesiredFacingDirection))), 0x10);
  }
  // Quadrant 0 (asked directly) takes the half-turn clip, at the turn's speed.
  Carry(f, V(0.0f, 0.0f, 0.0f), 0);
  // The wanted facing equals the actual one here, a case the turbo update does not lead to,
  // because it starts a turn only beyond an eighth.
  f->InitActionRunningWBTurboTurn();
  EXPECT_EQ(f->m_eAnimID, ANIM_RUN_WB_TURBO_TURN_600);
  EXPECT_EQ(f->m_eActionState, ACTION_RUNNING_WB_TURBO_TURN);
  EXPECT_FLOAT_EQ(f->m_fDesiredSpeed, Tweaks(f).fRunningWBTurboTurnSpeed);
}

TEST_F(ReceiveTest, TheTurboTurnEndsIntoTheTurboAboveTheRunSpeedElseIntoTheRun) {
  cFielder* f = m_Receiver;
  // The two speeds lie on either side of the run-speed limit the turn compares with, which falls
  // between 5.05 and 5.2.
  for (const f32 speed : {5.05f, 5.2f}) {
    SCOPED_TRACE(speed);
    Carry(f, V(0.0f, 0.0f, 0.0f), 0);
    f->m_aDesiredFacingDirection = 0x8000;
    f->InitActionRunningWBTurboTurn();
    // Starting the turn sets its own speed, so the case's speed has to be written afterwards. The
    // check at mid-clip then shows that the speed alone does not end the turn.
    f->m_fDesiredSpeed = speed;
    f->m_pCurrentAnimController->m_fTime = 0.5f;
    f->UpdateActionState(kTick);
    EXPECT_EQ(f->m_eActionState, ACTION_RUNNING_WB_TURBO_TURN);
    // The facing is put on the finished half turn by hand, and the movement direction is expected
    // to follow it when the clip ends, so that he runs off the way he now faces.
    f->m_aActualFacingDirection = 0x8000;
    f->m_pCurrentAnimController->m_fTime = 1.0f;
    f->UpdateActionState(kTick);
    EXPECT_EQ(f->m_eActionState, speed > 5.1f ? ACTION_RUNNING_WB_TURBO : ACTION_RUNNING_WB);
    EXPECT_EQ(f->m_aActualMovementDirection, 0x8000);
    if (speed < 5.1f) {
      EXPECT_EQ(f->m_eMovementState, MOVEMENT_RUNNING);
    }
  }
}

}  // namespace receivetest
