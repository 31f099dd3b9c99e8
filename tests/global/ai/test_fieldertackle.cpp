// The field player's physical moves: the slide tackle (its aim, speed, star
// homing, phases, won ball and queued pass), the hit (its turn to meet the
// target and its clip), the deke (its side, the beaten attacker, the reward
// and the computer's turbo move), the idle turn and the electrocution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/polar.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "global/src/ai/shotmeter.h"
#include "tests/global/ai/match_test.h"
#include "tests/global/ai/trigger_recorder.h"

namespace matchcoretest {

using triggertest::Heard;
using triggertest::TriggerSoundRecorder;

// A pad whose second stick, held and just pressed or released controls and
// turbo pressure the case sets.
class TacklePad : public playertest::ScriptedStickPad {
public:
  // Only queries made with remap set are answered, so code that asks for a raw button sees nothing
  // pressed. One field holds one button, so a case can have one press, one release and one held
  // control at a time.
  bool PlatJustPressed(int button, bool remap) override { return remap && button == m_nJustPressed; }
  bool PlatJustReleased(int button, bool remap) override { return remap && button == m_nJustReleased; }
  bool IsPressed(int button, bool remap) override { return remap && button == m_nHeld; }
  // Turbo is the one analogue control here; any other button reads as zero pressure, whatever
  // m_nHeld says.
  float GetPressure(int button, bool remap) override { return button == PAD_TURBO ? m_fTurbo : 0.0f; }
  int m_nJustPressed = PAD_NONE;
  int m_nJustReleased = PAD_NONE;
  int m_nHeld = PAD_NONE;
  f32 m_fTurbo = 0.0f;
};

// Fixture for the physical moves. It pins the tweaks the expected numbers are worked from, routes
// AI pad 0 to the scripted pad and records the attack events, so a case calls an Init method,
// steps UpdateActionState by hand and reads the results.
class TackleTest : public MatchTest {
protected:
  void SetUp() override {
    MatchTest::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    // The cases' figures are derived from these values: the longest slide lead, 0.7 s, is the sum
    // of the two slide times below, and the star and mushroom slide speeds are multiples of 1.5
    // and 1.25.
    Tweaks().fStarSpeed = 1.5f;
    Tweaks().fMushroomSpeed = 1.25f;
    Tweaks().fSlideAttackTimeToSlide = 0.35f;
    Tweaks().fSlideAttackTimeToDecelrate = 0.35f;
    Tweaks().fSlideAttackDeceleration = 0.5f;
    Tweaks().fDekeAngleWeighting = 0.001f;
    m_Pad.m_nPadNum = 0;
    AIPadManager::mAIPads[0].m_pGlobalPad = &m_Pad;
    // m_Transitions is static and outlives the fixture, so the old value is kept here and put back
    // in TearDown.
    m_SavedTransitions = cPadManager::m_Transitions;
    cPadManager::m_Transitions = true;
    // The handler hears every event group; RecordAttack sorts out the three kinds of event that
    // matter.
    m_Events->AddEventHandler(&TackleTest::RecordAttack, this, EVENT_ALL_GROUPS);
    // The ball out of everybody's way.
    PlaceBall(V(0.0f, 9.0f, BALL_RADIUS));
  }
  void TearDown() override {
    cPadManager::m_Transitions = m_SavedTransitions;
    // The fielders let go of their pads before the base class takes the match down, so that none
    // is still driven by the scripted pad.
    for (int side = 0; side < 2; ++side)
      for (cFielder* f : m_Fielders[side]) f->SetAIPad(nullptr);
    MatchTest::TearDown();
  }
  GameTweaks& Tweaks() { return *g_pGame->m_pGameTweaks; }

  struct Attack {
    u32 number;
    PlayerAttackData data;
  };
  // Static because the event manager takes a plain function; the fixture comes back through param.
  // Events of other kinds, or without attack data, are dropped.
  static void RecordAttack(Event* event, void* param) {
    const u32 n = event->m_uEventID;
    if (n != GE_HIT_START && n != GE_SLIDE_START && n != GE_SLIDE_CONTACT) return;
    if (const PlayerAttackData* d = event->GetData<PlayerAttackData>())
      static_cast<TackleTest*>(param)->m_Attacks.push_back({n, *d});
  }
  // The attack events raised since the last call.
  std::vector<Attack> Attacks() {
    // Clearing comes before dispatching, so the result holds only what was still queued. Calling
    // this and ignoring the result is how the cases throw away events left over from their setup.
    m_Attacks.clear();
    Dispatch();
    return m_Attacks;
  }
  // Angles are 16-bit with 0x10000 to the full turn: +x is 0, +y is 0x4000, -x is 0x8000 and -y is
  // 0xC000.
  static u16 HeadingOf(f32 x, f32 y) {
    tzPolar p;
    tzCartesianToPolar(p, x, y);
    return p.a;
  }
  // The subtraction wraps at 16 bits and the signed cast picks the shorter way round, so 0x0001
  // and 0xFFFF are 2 apart, not 0xFFFE.
  static s32 AngleOff(u16 a, u16 b) { return std::abs(static_cast<s16>(static_cast<u16>(a - b))); }
  static f32 SpeedXY(const tzVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

  TacklePad m_Pad;
  bool m_SavedTransitions = false;
  std::vector<Attack> m_Attacks;
};

// ---- the slide ----------------------------------------------------------------------------

TEST_F(TackleTest, ASlideAimsWhereItsTargetWillBeNoLaterThanTheSlidesTwoTimesAndAnnouncesItself) {
  cFielder* slider = m_Fielders[0][1];
  cFielder* target = m_Fielders[1][1];
  struct Case {
    f32 time;
    // The lead is the smaller of the given time and 0.35 + 0.35 = 0.7 s. A time of 10 s is
    // therefore cut to 0.7 s, while 0.2 s is used as it is.
    f32 lead;   // seconds of the target's motion aimed ahead
  } const cases[] = {{10.0f, 0.7f}, {0.7f, 0.7f}, {0.2f, 0.2f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    Place(slider, V(0.0f, 0.0f, 0.0f));
    // Facing -y to begin with, well away from any of the aimed headings, so the slide has to turn
    // him.
    slider->m_aActualFacingDirection = 0xC000;
    slider->m_eFielderDesireState = FIELDERDESIRE_SLIDE_ATTACK;
    Place(target, V(5.0f, 0.0f, 0.0f));
    target->m_v3Velocity = V(0.0f, 2.0f, 0.0f);
    // Drains the queue so that the count of one below belongs to this slide alone.
    Attacks();
    TriggerSoundRecorder heard;
    slider->InitActionSlideAttack(target, c.time);
    // The target runs along +y at 2 a second from x = 5. With a lead of 0.7 s the aim is (5, 1.4),
    // with no lead it is (5, 0), straight along +x.
    const u16 want = HeadingOf(5.0f, 2.0f * c.lead);
    EXPECT_LE(AngleOff(slider->m_aActualFacingDirection, want), 2);
    // The facing, movement, desired and previous directions must all agree at the start; a desired
    // facing left at the old value would ask for a further turn during the slide.
    EXPECT_EQ(slider->m_aActualMovementDirection, slider->m_aActualFacingDirection);
    EXPECT_EQ(slider->m_aDesiredFacingDirection, slider->m_aActualFacingDirection);
    EXPECT_EQ(slider->m_aPrevFacingDirection, slider->m_aActualFacingDirection);
    EXPECT_NEAR(SpeedXY(slider->m_v3Velocity), 7.5f, 1e-4f) << "at the turbo speed";
    EXPECT_NEAR(slider->m_v3Velocity.y / slider->m_v3Velocity.x, 2.0f * c.lead / 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(slider->m_fActualSpeed, 7.5f);
    EXPECT_FLOAT_EQ(slider->m_fDesiredSpeed, 7.5f);
    EXPECT_EQ(slider->m_eActionState, ACTION_SLIDE_ATTACK);
    EXPECT_EQ(slider->m_eAnimID, ANIM_SATTACK);
    EXPECT_EQ(slider->m_eMovementState, MOVEMENT_COAST);
    EXPECT_EQ(slider->mActionSlideAttackVars.eSlideAttackState, SLIDE_ATTACK_DOWN);
    EXPECT_FALSE(slider->mActionSlideAttackVars.bAttackSucceeded);
    EXPECT_TRUE(slider->mActionSlideAttackVars.bIsBButtonReset) << "no pad holds the shoot control";
    // The timer holds a packed time, so it is compared with a tolerance of a millisecond.
    EXPECT_NEAR(slider->m_tSlideAttackTimer.GetSeconds(), 0.35f, 0.001f);
    EXPECT_EQ(slider->m_eFielderDesireState, FIELDERDESIRE_SLIDE_ATTACK) << "the desire is left alone";
    EXPECT_EQ(heard.Count(Heard::CHAR_PLAY, Audio::CHARSFX_SLIDE, slider), 1);
    const std::vector<Attack> raised = Attacks();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].number, static_cast<u32>(GE_SLIDE_START));
    EXPECT_EQ(raised[0].data.pAttacker, slider);
    // A slider without a pad reports pad -1; the human below reports his pad's number, 0.
    EXPECT_EQ(raised[0].data.nAttackerPadID, -1);
    // The start of a slide names no target, even though one was passed in to aim at.
    EXPECT_EQ(raised[0].data.pTarget, nullptr);
  }
  // A human holding the shoot control as he slides must let it go first.
  slider->SetAIPad(Pad(0));
  // Held before the slide starts, since InitActionSlideAttack itself reads the control to decide
  // whether it counts as released.
  m_Pad.m_nHeld = PAD_SHOOT;
  slider->InitActionSlideAttack(target, 0.2f);
  EXPECT_FALSE(slider->mActionSlideAttackVars.bIsBButtonReset);
  const std::vector<Attack> raised = Attacks();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].data.nAttackerPadID, 0);
}

TEST_F(TackleTest, ASlideStartedAtTheBallGoesStraightOnOrAlongTheFacingWhenStanding) {
  cFielder* slider = m_Fielders[0][1];
  cFielder* target = m_Fielders[1][1];
  Place(target, V(5.0f, 5.0f, 0.0f));
  struct Case {
    const char* what;
    // The limit is 0.4 + 0.1 = 0.5 from the slider, so 0.49 and 0.51 fall on either side of it.
    f32 ballDistance;   // along +x from the slider (capsule 0.4 + 0.1)
    tzVector3 velocity;
    bool turns;
    f32 dirX, dirY;     // the slide's direction
  } const cases[] = {
      {"near the ball, running", 0.49f, V(0.0f, -3.0f, 0.0f), false, 0.0f, -1.0f},
      {"near the ball, standing", 0.49f, V(0.0f, 0.0f, 0.0f), false, -1.0f, 0.0f},
      {"just far enough", 0.51f, V(0.0f, -3.0f, 0.0f), true, 0.7071f, 0.7071f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(slider, V(0.0f, 0.0f, 0.0f));
    slider->m_v3Velocity = c.velocity;
    // Facing -x differs both from the running direction, -y, and from the way to the target, so
    // the three possible sources of the slide's direction can be told apart.
    slider->m_aActualFacingDirection = 0x8000;
    PlaceBall(V(c.ballDistance, 0.0f, 0.0f));
    // A time of 0 gives no lead, so a slide that does turn aims at the target's present place, (5,
    // 5), which is the direction (0.7071, 0.7071).
    slider->InitActionSlideAttack(target, 0.0f);
    const f32 speed = SpeedXY(slider->m_v3Velocity);
    // The standing slider has no velocity to take a direction from. Normalising it would divide by
    // zero, so the facing has to step in.
    EXPECT_FALSE(std::isnan(slider->m_v3Velocity.x));
    EXPECT_NEAR(speed, 7.5f, 1e-4f);
    EXPECT_NEAR(slider->m_v3Velocity.x / speed, c.dirX, 1e-3f);
    EXPECT_NEAR(slider->m_v3Velocity.y / speed, c.dirY, 1e-3f);
    // Near the ball the facing stays at 0x8000 even when the slide runs along -y; only the slide
    // that aims at its target turns the body.
    EXPECT_EQ(slider->m_aActualFacingDirection == 0x8000, !c.turns);
  }
}

TEST_F(TackleTest, TheStarAndTheMushroomSpeedTheSlideUp) {
  cFielder* slider = m_Fielders[0][1];
  struct Case {
    ePowerUpType powerup;
    f32 speed;
  } const cases[] = {
      {POWER_UP_NONE, 7.5f},
      {POWER_UP_STAR, 7.5f * 1.5f * 1.5f},
      {POWER_UP_MUSHROOM, 7.5f * 1.25f * 1.5f},
      {POWER_UP_BANANA, 7.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.powerup);
    Place(slider, V(0.0f, 0.0f, 0.0f));
    slider->m_ePowerup = c.powerup;
    slider->InitActionSlideAttack(m_Fielders[1][0], 0.1f);
    EXPECT_NEAR(SpeedXY(slider->m_v3Velocity), c.speed, 1e-3f);
    // The speed given at the start and the one GetSlideAttackSpeed reports later must be the same,
    // as later updates of the slide may ask for it again.
    EXPECT_NEAR(slider->GetSlideAttackSpeed(), c.speed, 1e-3f);
  }
  slider->m_ePowerup = POWER_UP_NONE;
}

TEST_F(TackleTest, AStarSliderCurvesTowardTheBallOnlyWhileItIsNotBehind) {
  cFielder* slider = m_Fielders[0][1];
  struct Case {
    const char* what;
    ePowerUpType powerup;
    tzVector3 ball;
    bool curves;
  } const cases[] = {
      {"ahead to the left", POWER_UP_STAR, V(3.0f, 3.0f, BALL_RADIUS), true},
      {"behind", POWER_UP_STAR, V(-3.0f, 0.0f, BALL_RADIUS), false},
      {"ahead to the left, no star", POWER_UP_MUSHROOM, V(3.0f, 3.0f, BALL_RADIUS), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(slider, V(0.0f, 0.0f, 0.0f));
    slider->m_aActualFacingDirection = 0;
    slider->m_ePowerup = c.powerup;
    // The ball is kept far away while the slide starts and is put in its place only afterwards, so
    // it cannot affect the start.
    PlaceBall(V(0.0f, 9.0f, BALL_RADIUS));
    slider->InitActionSlideAttack(m_Fielders[1][0], 0.0f);
    Place(m_Fielders[1][0], V(8.0f, -8.0f, 0.0f));
    // Sliding along +x at the slide's speed.
    slider->m_aActualFacingDirection = slider->m_aDesiredFacingDirection = slider->m_aActualMovementDirection = 0;
    // Read from the slider, not written as a constant, because it depends on the case's powerup.
    const f32 speed = slider->GetSlideAttackSpeed();
    slider->m_v3Velocity = V(speed, 0.0f, 0.0f);
    slider->m_fActualSpeed = speed;
    PlaceBall(c.ball);
    slider->UpdateActionState(kTick);
    const f32 bl = std::sqrt(c.ball.x * c.ball.x + c.ball.y * c.ball.y);
    // The pull toward the ball is 8.5 added to the velocity along the unit direction to the ball.
    // For the star at 16.875 and the ball at (3, 3) the sum is about (22.89, 6.01), a heading of
    // some 14.7 degrees.
    const f32 nx = speed + 8.5f * c.ball.x / bl, ny = 8.5f * c.ball.y / bl;
    if (c.curves) {
      EXPECT_LE(AngleOff(slider->m_aActualFacingDirection, HeadingOf(nx, ny)), 2);
      EXPECT_EQ(slider->m_aDesiredFacingDirection, slider->m_aActualFacingDirection);
      EXPECT_EQ(slider->m_aActualMovementDirection, slider->m_aActualFacingDirection);
    } else {
      EXPECT_EQ(slider->m_aActualFacingDirection, 0);
    }
    // The sum is longer than the slide's speed and has to be scaled back; without that each update
    // would make a curving slide faster.
    EXPECT_NEAR(SpeedXY(slider->m_v3Velocity), speed, 1e-3f) << "the speed is kept";
  }
  slider->m_ePowerup = POWER_UP_NONE;
}

TEST_F(TackleTest, AHumanLettingGoOfTheSlideDeceleratesAtOnceTheComputerSlidesItsTime) {
  cFielder* human = m_Fielders[0][1];
  cFielder* computer = m_Fielders[0][2];
  human->SetAIPad(Pad(0));
  // The slide control is not held, which for a slider with a pad means it has been let go. The
  // computer has no pad and is bound by its timer alone.
  m_Pad.m_nHeld = PAD_NONE;
  for (cFielder* f : {human, computer}) {
    Place(f, V(0.0f, f == human ? 0.0f : 3.0f, 0.0f));
    f->InitActionSlideAttack(m_Fielders[1][0], 0.1f);
  }
  human->UpdateActionState(kTick);
  computer->UpdateActionState(kTick);
  // One update is enough for the human, though almost all of his 0.35 s of sliding is left.
  EXPECT_EQ(human->mActionSlideAttackVars.eSlideAttackState, SLIDE_ATTACK_DECELERATE);
  EXPECT_EQ(human->m_eMovementState, MOVEMENT_DECELERATE_EXPONENTIAL);
  EXPECT_FLOAT_EQ(human->m_fDecel, 0.5f);
  EXPECT_FLOAT_EQ(human->m_fDesiredSpeed, 0.0f);
  // The timer is started again, now with the time for decelerating, so one timer serves both
  // phases in turn.
  EXPECT_NEAR(human->m_tSlideAttackTimer.GetSeconds(), 0.35f, 0.001f);
  EXPECT_EQ(computer->mActionSlideAttackVars.eSlideAttackState, SLIDE_ATTACK_DOWN);
  // The computer's slide time runs out (the player's update counts it).
  computer->m_tSlideAttackTimer.m_uPackedTime = 0;
  computer->UpdateActionState(kTick);
  EXPECT_EQ(computer->mActionSlideAttackVars.eSlideAttackState, SLIDE_ATTACK_DECELERATE);
  // Its deceleration runs out: without the ball the slide is over, and a
  // star ends with it.
  computer->m_ePowerup = POWER_UP_STAR;
  computer->mnNumPowerups = 1;
  // A pass is queued although he has no ball; at the end of the slide it must be dropped and not
  // started.
  computer->m_eLastPadAction = PAD_PASS;
  computer->UpdateActionState(kTick);
  EXPECT_EQ(computer->m_eActionState, ACTION_SLIDE_ATTACK) << "still decelerating";
  computer->m_tSlideAttackTimer.m_uPackedTime = 0;
  computer->UpdateActionState(kTick);
  // Without the ball the action ends in ACTION_NEED_ACTION, and the powerup, its count and the
  // queued press are all cleared with it.
  EXPECT_EQ(computer->m_eActionState, ACTION_NEED_ACTION);
  EXPECT_EQ(computer->m_ePowerup, POWER_UP_NONE);
  EXPECT_EQ(computer->mnNumPowerups, 0);
  EXPECT_EQ(computer->m_eLastPadAction, PAD_NONE);
}

TEST_F(TackleTest, ASlideThatWinsAPassedBallSaysSoAndChainsTheQueuedPass) {
  cFielder* slider = m_Fielders[0][1];
  slider->SetAIPad(Pad(0));
  m_Clips.GivePose(slider);
  struct Case {
    const char* what;
    bool passed;
  } const cases[] = {{"a pass to an opponent", true}, {"a rolling ball", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The slider may still have the ball from the round before, and each round has to begin with
    // the ball free to be won.
    if (slider->GetBall() != nullptr) slider->ReleaseBall();
    Place(slider, V(0.0f, 0.0f, 0.0f));
    // The slide control is held so that the human slider stays in the full-speed phase; released,
    // he would decelerate on the first update.
    m_Pad.m_nHeld = PAD_SLIDE_ATTACK;
    m_Pad.m_nJustPressed = PAD_NONE;
    slider->InitActionSlideAttack(m_Fielders[1][0], 0.1f);
    // The ball at the foot, passed or rolling.
    const tzVector3 at = V(0.3f, 0.0f, BALL_RADIUS);
    PlaceBall(at);
    // A running no-pickup time would keep the ball from being taken at the foot.
    m_Ball->m_tNoPickupTimer.m_uPackedTime = 0;
    // The pass target is the one difference between the rounds and decides whether a contact event
    // is raised: only a ball on its way to an opponent counts.
    m_Ball->m_pPassTarget = c.passed ? m_Fielders[1][2] : nullptr;
    fielderclips::FielderClips::PoseAt(slider, at);
    fielderclips::FielderClips::PoseAt(slider, at);
    // Discards the event raised by the slide's start, leaving only those of the update that wins
    // the ball.
    Attacks();
    // The pass is pressed at once: it waits for the slide's end.
    m_Pad.m_nJustPressed = PAD_PASS;
    slider->UpdateActionState(kTick);
    EXPECT_TRUE(slider->mActionSlideAttackVars.bAttackSucceeded);
    EXPECT_EQ(slider->GetBall(), m_Ball);
    // The press falls in the same update that wins the ball and is still kept, to be used when the
    // slide is over.
    EXPECT_EQ(slider->m_eLastPadAction, PAD_PASS);
    EXPECT_NEAR(SpeedXY(slider->m_v3Velocity), 7.5f, 1e-3f) << "full speed with the ball";
    int contacts = 0;
    for (const Attack& a : Attacks()) {
      if (a.number != GE_SLIDE_CONTACT) continue;
      ++contacts;
      EXPECT_EQ(a.data.pAttacker, slider);
      // The contact names the slider only; the opponent the pass was meant for is not reported as
      // the target.
      EXPECT_EQ(a.data.pTarget, nullptr);
    }
    EXPECT_EQ(contacts, c.passed ? 1 : 0);
    // The slide ends: the queued pass starts.
    m_Pad.m_nJustPressed = PAD_NONE;
    // Put straight into the last phase with no time left, so the next update is the one that ends
    // the slide. With the ball and a queued press it goes on to the pass instead of
    // ACTION_NEED_ACTION.
    slider->mActionSlideAttackVars.eSlideAttackState = SLIDE_ATTACK_DECELERATE;
    slider->m_tSlideAttackTimer.m_uPackedTime = 0;
    slider->UpdateActionState(kTick);
    EXPECT_EQ(slider->m_eActionState, ACTION_PASS);
    EXPECT_EQ(slider->m_eLastPadAction, PAD_NONE);
  }
}

// ---- the hit ------------------------------------------------------------------------------

TEST_F(TackleTest, AHitTurnsToMeetItsTargetAndPlaysItsClipFaster) {
  cFielder* hitter = m_Fielders[0][1];
  cFielder* target = m_Fielders[1][1];
  // A lunge of 0.5 a second between keys 4 and 14: 5 a second.
  const int keys = 21;
  // The distance is given per key: 5 a second at 30 keys a second is a sixth per key, enlarged by
  // 21/20, the ratio of the keys to the steps between them.
  m_Clips.SetRootMotion(ANIM_HIT_1200, keys, 5.0f / 30.0f * static_cast<f32>(keys) / static_cast<f32>(keys - 1), 0);
  struct Case {
    const char* what;
    tzVector3 at, velocity;
    bool turns;
    f32 aimX, aimY;   // relative to the hitter
  } const cases[] = {
      // Half the capsules' radii: 0.4.
      {"within reach", V(0.3f, 0.2f, 0.0f), V(3.0f, 0.0f, 0.0f), false, 0.0f, 0.0f},
      // -16 t^2 - 4 t + 15.84 = 0: t = 0.87780.
      {"caught on his way", V(0.0f, 4.0f, 0.0f), V(3.0f, 0.0f, 0.0f), true, 3.0f * 0.8778f, 4.0f},
      // Too fast to catch: aimed 0.3 s ahead.
      {"out of reach", V(4.0f, 0.0f, 0.0f), V(0.0f, 10.0f, 0.0f), true, 4.0f, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(hitter, V(0.0f, 0.0f, 0.0f));
    hitter->m_aActualFacingDirection = 0xC000;
    hitter->m_eFielderDesireState = FIELDERDESIRE_HIT;
    Place(target, c.at);
    target->m_v3Velocity = c.velocity;
    // Set anew in each case because the target's action matters: one who is dekeing is not turned
    // to, as checked after the loop.
    target->m_eActionState = ACTION_RUNNING;
    Attacks();
    hitter->InitActionHit(target);
    if (c.turns) {
      // The allowance is 6 units of 65536, about 0.03 degrees, for the rounding of the meeting
      // time and of the angle.
      EXPECT_LE(AngleOff(hitter->m_aActualFacingDirection, HeadingOf(c.aimX, c.aimY)), 6);
      EXPECT_EQ(hitter->m_aPrevFacingDirection, 0xC000);
    } else {
      EXPECT_EQ(hitter->m_aActualFacingDirection, 0xC000);
    }
    EXPECT_EQ(hitter->m_eActionState, ACTION_HIT);
    EXPECT_EQ(hitter->m_eAnimID, ANIM_HIT_1200);
    // Unlike the slide, which leaves the desire alone, a hit sets it to finishing the action.
    EXPECT_EQ(hitter->m_eFielderDesireState, FIELDERDESIRE_FINISH_ACTION);
    EXPECT_EQ(hitter->m_eMovementState, MOVEMENT_FROM_ANIM);
    EXPECT_FLOAT_EQ(hitter->m_fAnimAdjustEndTime, 1.0f);
    EXPECT_FLOAT_EQ(hitter->m_pCurrentAnimController->m_fPlaybackSpeedScale, 1.5f);
    const std::vector<Attack> raised = Attacks();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].number, static_cast<u32>(GE_HIT_START));
    EXPECT_EQ(raised[0].data.pAttacker, hitter);
    EXPECT_EQ(raised[0].data.pTarget, target);
  }
  // A dekeing target is not turned to; no target at all is a hit all the same.
  Place(target, V(0.0f, 4.0f, 0.0f));
  target->m_eActionState = ACTION_DEKE;
  hitter->m_aActualFacingDirection = 0xC000;
  hitter->InitActionHit(target);
  EXPECT_EQ(hitter->m_aActualFacingDirection, 0xC000);
  hitter->InitActionHit(nullptr);
  EXPECT_EQ(hitter->m_eActionState, ACTION_HIT);
  const std::vector<Attack> raised = Attacks();
  ASSERT_EQ(raised.size(), 2u);
  // Two hits were started since the queue was last emptied, in the order of the calls; the second
  // is the one without a target.
  EXPECT_EQ(raised[1].data.pTarget, nullptr);
}

// ---- the deke -----------------------------------------------------------------------------

TEST_F(TackleTest, TheDekesSideComesFromTheForcedSideTheStickOrTheBestPlacedOpponent) {
  cFielder* dekeer = m_Fielders[0][1];
  struct Case {
    const char* what;
    ePadActions action;
    bool pad;
    f32 stickR;
    u16 stickA;          // before the camera's remap (0x4000 here: none)
    // An x of 0 means that no opponent is brought near, which is what the loop tests before
    // placing one.
    tzVector3 nearest;   // the opponent nearest (an away field player), or none
    bool keeper;         // the nearest is the away keeper
    int anim;
  } const cases[] = {
      {"forced right", PAD_DEKE_RIGHT, false, 0.0f, 0, V(0, 0, 0), false, ANIM_DEKE_300},
      {"forced left", PAD_DEKE_LEFT, false, 0.0f, 0, V(0, 0, 0), false, ANIM_DEKE_900},
      {"stick to the right", PAD_DEKE, true, 0.9f, 0xE000, V(0, 0, 0), false, ANIM_DEKE_300},
      {"stick to the left", PAD_DEKE, true, 0.9f, 0x2000, V(0, 0, 0), false, ANIM_DEKE_900},
      {"stick in its dead zone", PAD_DEKE, true, 0.4f, 0x2000, V(1.0f, -1.0f, 0.0f), false, ANIM_DEKE_900},
      {"opponent to the right", PAD_DEKE, false, 0.0f, 0, V(1.0f, -1.0f, 0.0f), false, ANIM_DEKE_900},
      {"opponent to the left", PAD_DEKE, false, 0.0f, 0, V(1.0f, 1.0f, 0.0f), false, ANIM_DEKE_300},
      {"the keeper to the right", PAD_DEKE, false, 0.0f, 0, V(1.0f, -1.0f, 0.0f), true, ANIM_DEKE_900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Everybody else far, to the left.
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) Place(m_Fielders[1][i], V(6.0f + i, 8.0f, 0.0f));
    Place(m_Goalies[1], V(19.0f, 8.0f, 0.0f));
    if (c.nearest.x != 0.0f) Place(c.keeper ? static_cast<cPlayer*>(m_Goalies[1]) : m_Fielders[1][2], c.nearest);
    Place(dekeer, V(0.0f, 0.0f, 0.0f));
    dekeer->m_aActualFacingDirection = 0;
    dekeer->SetAIPad(c.pad ? Pad(0) : nullptr);
    m_Pad.polarAnalogRight = {c.stickA, c.stickR};
    // The shot meter is left running, since a deke has to cancel a shot being charged and reset
    // its time.
    dekeer->m_pShotMeter->m_eShotMeterState = SHOT_METER_ACTIVE;
    dekeer->m_pShotMeter->m_fTime = 0.4f;
    TriggerSoundRecorder heard;
    dekeer->InitActionDeke(c.action);
    EXPECT_EQ(dekeer->m_eAnimID, c.anim);
    EXPECT_EQ(dekeer->m_eActionState, ACTION_DEKE);
    EXPECT_EQ(dekeer->m_eFielderDesireState, FIELDERDESIRE_FINISH_ACTION);
    EXPECT_EQ(dekeer->m_eMovementState, MOVEMENT_FROM_ANIM);
    EXPECT_FLOAT_EQ(dekeer->m_pCurrentAnimController->m_fPlaybackSpeedScale, 1.5f);
    EXPECT_EQ(dekeer->m_pShotMeter->m_eShotMeterState, SHOT_METER_INACTIVE);
    EXPECT_FLOAT_EQ(dekeer->m_pShotMeter->m_fTime, 0.0f);
    // The sound must match the side of the clip that was chosen, and be played once.
    EXPECT_EQ(heard.Count(Heard::CHAR_PLAY, c.anim == ANIM_DEKE_300 ? Audio::CHARSFX_DEKE_RIGHT : Audio::CHARSFX_DEKE_LEFT,
                          dekeer),
              1);
  }
  // The keeper is put back in front of his goal, as the cases moved him away.
  Place(m_Goalies[1], V(19.0f, 0.0f, 0.0f));
}

TEST_F(TackleTest, ADekeBeatsANearSliderOrAHitInItsMiddle) {
  cFielder* dekeer = m_Fielders[0][1];
  cFielder* attacker = m_Fielders[1][1];
  Place(dekeer, V(0.0f, 0.0f, 0.0f));
  struct Case {
    const char* what;
    eFielderActionState action;
    // A hit can be beaten from key 4 to key 14. The keys are a thousandth off the edges so that
    // rounding in key / 30 cannot move a case across the limit.
    f32 key;        // of a 30-key hit clip (the edges just inside or out)
    f32 distance;
    bool frozen, teammate;
    bool beaten;
  } const cases[] = {
      {"a slider within 2.5", ACTION_SLIDE_ATTACK, 0, 2.4f, false, false, true},
      {"a slider beyond 2.5", ACTION_SLIDE_ATTACK, 0, 2.6f, false, false, false},
      {"a hit at key 4", ACTION_HIT, 4.001f, 1.0f, false, false, true},
      {"a hit at key 14", ACTION_HIT, 13.999f, 1.0f, false, false, true},
      {"a hit at key 3", ACTION_HIT, 3.999f, 1.0f, false, false, false},
      {"a hit at key 15", ACTION_HIT, 14.001f, 1.0f, false, false, false},
      {"a runner", ACTION_RUNNING, 0, 1.0f, false, false, false},
      {"a frozen slider", ACTION_SLIDE_ATTACK, 0, 1.0f, true, false, false},
      {"a teammate sliding", ACTION_SLIDE_ATTACK, 0, 1.0f, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both possible attackers are first parked more than 11 away, far beyond the 2.5 limit, and
    // then the one under test is brought in, so the other cannot decide the result.
    cFielder* a = c.teammate ? m_Fielders[0][2] : attacker;
    Place(attacker, V(8.0f, 8.0f, 0.0f));
    Place(m_Fielders[0][2], V(-8.0f, 8.0f, 0.0f));
    Place(a, V(0.0f, c.distance, 0.0f));
    // The action state is set by hand after the clip, so the clip's time matters for the hit; a
    // slider is judged by his distance.
    m_Clips.Play(a, c.action == ACTION_HIT ? ANIM_HIT_1200 : ANIM_IDLE, c.key / 30.0f, 0.0f);
    a->m_eActionState = c.action;
    Freeze(a, c.frozen);
    EXPECT_EQ(CheckForSuccessfulDeke(dekeer), c.beaten);
    dekeer->InitActionDeke(PAD_DEKE_LEFT);
    // InitActionDeke must store the same answer that the direct call to CheckForSuccessfulDeke
    // gave just before.
    EXPECT_EQ(dekeer->mActionDekeVars.bPossibleSuccessfulDeke != 0, c.beaten);
    Freeze(a, false);
    // Set back to running so that this attacker does not count in the next case.
    a->m_eActionState = ACTION_RUNNING;
  }
  // Looked for again while the clip is short of 0.75.
  Place(attacker, V(0.0f, 1.0f, 0.0f));
  dekeer->InitActionDeke(PAD_DEKE_LEFT);
  EXPECT_FALSE(dekeer->mActionDekeVars.bPossibleSuccessfulDeke);
  // He starts his slide only after the deke has begun, so the deke can find him only by looking
  // again in its updates.
  attacker->m_eActionState = ACTION_SLIDE_ATTACK;
  dekeer->m_pCurrentAnimController->m_fTime = 0.76f;
  dekeer->UpdateActionState(kTick);
  EXPECT_FALSE(dekeer->mActionDekeVars.bPossibleSuccessfulDeke) << "too late";
  // The time is set back to just under the limit with the attacker unchanged, which shows that the
  // clip time alone held the search back.
  dekeer->m_pCurrentAnimController->m_fTime = 0.74f;
  dekeer->UpdateActionState(kTick);
  EXPECT_TRUE(dekeer->mActionDekeVars.bPossibleSuccessfulDeke);
  attacker->m_eActionState = ACTION_RUNNING;
}

TEST_F(TackleTest, ADekeThatBeatsATackleFacingTheGoalMouthEarnsItsAwardAndTheComputerMayTurbo) {
  cFielder* dekeer = m_Fielders[0][1];
  cFielder* attacker = m_Fielders[1][1];
  // Runs a whole deke in one step. The facing and the beaten flag are written after
  // InitActionDeke, which sets the flag itself, and the clip is put at its end, past 0.75, where
  // the update no longer searches and the flag stands.
  auto endDeke = [&](u16 facing, bool beaten) {
    dekeer->InitActionDeke(PAD_DEKE_LEFT);
    dekeer->m_aActualFacingDirection = facing;
    dekeer->mActionDekeVars.bPossibleSuccessfulDeke = beaten;
    dekeer->m_pCurrentAnimController->m_fTime = 1.0f;
    dekeer->UpdateActionState(kTick);
  };
  // The home side attacks the net at +x; the dekeer stands wide of its mouth.
  Place(dekeer, V(10.0f, 6.0f, 0.0f));
  Place(attacker, V(12.0f, 6.0f, 0.0f));
  attacker->m_eActionState = ACTION_SLIDE_ATTACK;
  const cNet* attacked = dekeer->m_pTeam->GetOtherNet();
  ASSERT_NE(attacked, nullptr);
  // The dekeer's y of 6 has to lie outside the mouth; otherwise the corner used below would not be
  // the nearest point to aim at.
  ASSERT_LT(0.5f * cNet::m_fNetWidth, 6.0f);
  // The heading to the near end of the mouth, half the net's width from the middle, on the
  // dekeer's side.
  const u16 toMouth = HeadingOf(attacked->m_v3NetLocation.x - 10.0f, 0.5f * cNet::m_fNetWidth - 6.0f);
  struct Case {
    const char* what;
    u16 facing;
    bool beaten;
    bool award;
  } const cases[] = {
      {"facing the mouth", toMouth, true, true},
      {"just inside a quarter turn", static_cast<u16>(toMouth + 0x3FFF), true, true},
      {"a quarter turn off", static_cast<u16>(toMouth - 0x4000), true, false},
      {"nothing beaten", toMouth, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Events still waiting from the case before would otherwise be counted with this one's.
    Dispatch();
    endDeke(c.facing, c.beaten);
    EXPECT_EQ(dekeer->m_eActionState, ACTION_NEED_ACTION);
    const std::vector<u32> raised = Dispatch();
    EXPECT_EQ(std::count(raised.begin(), raised.end(), GE_POWERUP_AWARDED), c.award ? 1 : 0);
    EXPECT_EQ(dekeer->m_eLastPadAction, PAD_NONE);
  }
  // With the ball, a computer dekeer draws the turbo move: one in two, never
  // with a "Dekeing" of 0.
  PlaceBall(dekeer->m_v3Position);
  dekeer->PickupBall(m_Ball);
  FielderTweaks* tweaks = static_cast<FielderTweaks*>(dekeer->GetTweaks());
  for (f32 dekeing : {0.0f, 1.0f}) {
    SCOPED_TRACE(dekeing);
    tweaks->fDekeing = dekeing;
    int boosts = 0;
    // At one in two, 40 runs give 20 boosts on average with a spread of about 3.2. The accepted
    // range of 9 to 31 is over three and a half times that spread on each side, so chance should
    // rarely fail it.
    for (int run = 0; run < 40; ++run) {
      // The powerup and its time are cleared before each run, or one boost would be counted again
      // in the runs that follow.
      dekeer->m_ePowerup = POWER_UP_NONE;
      dekeer->m_tPowerupEffectTime.m_uPackedTime = 0;
      endDeke(toMouth, true);
      if (dekeer->m_ePowerup == POWER_UP_MUSHROOM) {
        ++boosts;
        // The turbo move is a single mushroom that lasts half a second.
        EXPECT_EQ(dekeer->mnNumPowerups, 1);
        EXPECT_NEAR(dekeer->m_tPowerupEffectTime.GetSeconds(), 0.5f, 0.001f);
      }
    }
    if (dekeing == 0.0f) {
      EXPECT_EQ(boosts, 0);
    } else {
      EXPECT_GT(boosts, 8);
      EXPECT_LT(boosts, 32);
    }
  }
  // No boost without a beaten tackle, nor under the star.
  dekeer->m_ePowerup = POWER_UP_STAR;
  dekeer->mActionDekeVars.bPossibleTurboMove = true;
  endDeke(toMouth, true);
  // The boost must not replace a star he already has.
  EXPECT_EQ(dekeer->m_ePowerup, POWER_UP_STAR);
  dekeer->m_ePowerup = POWER_UP_NONE;
  dekeer->ReleaseBall();
  attacker->m_eActionState = ACTION_RUNNING;
}

TEST_F(TackleTest, AHumansDekeQueuesItsNextPressOnceTheStickIsLetGoAndTurboCountsAFreshPress) {
  cFielder* dekeer = m_Fielders[0][1];
  dekeer->SetAIPad(Pad(0));
  Place(dekeer, V(0.0f, 0.0f, 0.0f));
  PlaceBall(dekeer->m_v3Position);
  dekeer->PickupBall(m_Ball);
  // The stick is already pushed when the deke starts, as it would be for a deke made with the
  // stick, so that push must not queue another.
  m_Pad.polarAnalogRight = {0x2000, 0.9f};
  dekeer->InitActionDeke(PAD_DEKE);
  // Still pushed: nothing is queued.
  m_Pad.m_nJustPressed = PAD_PASS;
  m_Pad.m_fTurbo = 0.5f;
  dekeer->UpdateActionState(kTick);
  EXPECT_FALSE(dekeer->mActionDekeVars.bStickWasReset);
  EXPECT_EQ(dekeer->m_eLastPadAction, PAD_NONE);
  EXPECT_FALSE(dekeer->mActionDekeVars.bPossibleTurboMove);
  // Let go: the pass is queued; the turbo held since counts only once let go
  // and pressed again.
  m_Pad.polarAnalogRight = {0x2000, 0.0f};
  dekeer->UpdateActionState(kTick);
  EXPECT_TRUE(dekeer->mActionDekeVars.bStickWasReset);
  // The pass is still reported as just pressed in this update, so it is the first press taken
  // after the stick came back.
  EXPECT_EQ(dekeer->m_eLastPadAction, PAD_PASS);
  EXPECT_FALSE(dekeer->mActionDekeVars.bPossibleTurboMove);
  // One update with no turbo pressure has to pass, so that the release is seen before the new
  // press.
  m_Pad.m_fTurbo = 0.0f;
  m_Pad.m_nJustPressed = PAD_NONE;
  dekeer->UpdateActionState(kTick);
  // A light pressure of 0.21 is enough to count as a press.
  m_Pad.m_fTurbo = 0.21f;
  dekeer->UpdateActionState(kTick);
  EXPECT_TRUE(dekeer->mActionDekeVars.bPossibleTurboMove);
  // A push of the stick to the right queues the deke to the right.
  m_Pad.polarAnalogRight = {0xE000, 0.9f};
  dekeer->UpdateActionState(kTick);
  // The newer push replaces the pass that was queued before it; only the last press is kept.
  EXPECT_EQ(dekeer->m_eLastPadAction, PAD_DEKE_RIGHT);
  // At the clip's end the queued deke starts.
  dekeer->m_pCurrentAnimController->m_fTime = 1.0f;
  dekeer->UpdateActionState(kTick);
  EXPECT_EQ(dekeer->m_eActionState, ACTION_DEKE);
  EXPECT_EQ(dekeer->m_eAnimID, ANIM_DEKE_300);
  // Starting the queued deke uses the press up, so it cannot start another one at the end of this
  // clip.
  EXPECT_EQ(dekeer->m_eLastPadAction, PAD_NONE);
  dekeer->ReleaseBall();
}

// ---- the idle turn ------------------------------------------------------------------------

TEST_F(TackleTest, AnIdleTurnWithinAnEighthSeeksOtherwiseATurnClipEndsOnTheFacing) {
  cFielder* f = m_Fielders[0][1];
  // The turn clips turn their quarter and half turns (the left turn is the
  // right one mirrored).
  for (int anim : {ANIM_IDLE_TURN_300, ANIM_IDLE_TURN_900})
    m_Clips.SetRootMotion(anim, 16, 0.0f, static_cast<u16>(-0x4000 / 15));
  // The turn is given per key: 17 keys have 16 steps, and 16 * 0x800 makes exactly the half turn.
  // The quarter turns above have 15 steps in the same way.
  m_Clips.SetRootMotion(ANIM_IDLE_TURN_600, 17, 0.0f, static_cast<u16>(0x8000 / 16));
  struct Case {
    // Read as a signed angle, the small turn runs from -0x2000 up to but not including 0x2000:
    // 0xE000 still seeks, 0xDFFF and 0x2000 take a clip.
    u16 turn;   // the wanted facing less the present one
    int anim;
    s32 clipTurn;
  } const cases[] = {
      {0x0000, ANIM_IDLE, 0},
      {0x1FFF, ANIM_IDLE, 0},
      {0xE000, ANIM_IDLE, 0},
      {0x2000, ANIM_IDLE_TURN_900, 0x4000},
      {0x4000, ANIM_IDLE_TURN_900, 0x4000},
      {0x6000, ANIM_IDLE_TURN_600, 0x8000},
      {0xA000, ANIM_IDLE_TURN_300, -0x4000},
      {0xDFFF, ANIM_IDLE_TURN_300, -0x4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    f->m_eFielderDesireState = FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE;
    // Starting from a facing other than 0 keeps the turn and the wanted facing different, so
    // mixing them up would show.
    f->m_aActualFacingDirection = 0x1000;
    const u16 facing = static_cast<u16>(0x1000 + c.turn);
    f->InitActionIdleTurn(facing);
    EXPECT_EQ(f->m_eActionState, ACTION_IDLE_TURN);
    EXPECT_EQ(f->m_eAnimID, c.anim);
    EXPECT_EQ(f->m_aDesiredFacingDirection, facing);
    EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE) << "the desire is left alone";
    if (c.anim == ANIM_IDLE) {
      // The small turn has no clip motion; the facing is brought round by seeking at the speed set
      // here, with no falloff near the end.
      EXPECT_EQ(f->m_eMovementState, MOVEMENT_NONE);
      EXPECT_FLOAT_EQ(f->m_fDirectionSeekSpeed, 65000.0f);
      EXPECT_FLOAT_EQ(f->m_fDirectionSeekFalloff, 0.0f);
    } else {
      EXPECT_EQ(f->m_eMovementState, MOVEMENT_FROM_ANIM);
      // The clip's turn and the adjustment together end on the facing.
      const u16 end = static_cast<u16>(0x1000 + c.clipTurn + f->m_nAnimTurnAdjust);
      // The quarter turn's step is rounded down to 1092 units, and 15 of them make 16380 instead
      // of 16384; the allowance of 8 covers this.
      EXPECT_LE(AngleOff(end, facing), 8) << "adjust " << f->m_nAnimTurnAdjust;
    }
  }
  // The small turn ends within 182 units, a clip turn held at its end.
  f->InitActionIdleTurn(0x1000);
  // 182 units are one degree. The turn goes on at exactly that distance and ends just below it.
  f->m_aActualFacingDirection = 0x1000 + 182;
  f->UpdateActionState(kTick);
  EXPECT_EQ(f->m_eActionState, ACTION_IDLE_TURN);
  f->m_aActualFacingDirection = 0x1000 + 181;
  f->UpdateActionState(kTick);
  EXPECT_EQ(f->m_eActionState, ACTION_NEED_ACTION);
  f->m_aActualFacingDirection = 0x1000;
  // From 0x1000 this is a half turn, so a clip is played. The facing then no longer decides the
  // end, only the clip's time does.
  f->InitActionIdleTurn(0x9000);
  f->m_pCurrentAnimController->m_fTime = 0.99f;
  f->UpdateActionState(kTick);
  EXPECT_EQ(f->m_eActionState, ACTION_IDLE_TURN);
  f->m_pCurrentAnimController->m_fTime = 1.0f;
  f->UpdateActionState(kTick);
  EXPECT_EQ(f->m_eActionState, ACTION_NEED_ACTION);
}

// ---- the electrocution --------------------------------------------------------------------

// The electrocution's effect draws as soon as it starts: the GL core's memory,
// state, matrices and views, started once.
void StartEffectDrawing() {
  // A static local runs its initialiser once however often this is called, so the startups are not
  // repeated when several cases draw. The views are reset on each call.
  static const bool started = [] {
    glxInitMemory();
    gl_StateStartup();
    gl_MatrixStartup();
    gl_ViewStartup();
    return true;
  }();
  (void)started;
  gl_ViewReset();
}

TEST_F(TackleTest, TheElectrocutionFacesTheWallShakesASecondIsThrownBackAndLands) {
  // Must come before InitActionElectrocution, which starts the effect and so draws.
  StartEffectDrawing();
  cFielder* f = m_Fielders[0][1];
  Place(f, V(2.0f, 9.5f, 0.0f));
  f->m_aActualFacingDirection = 0x1000;
  // The side line at +y: its normal points back onto the pitch.
  f->InitActionElectrocution(V(2.0f, 10.0f, 0.5f), V(0.0f, -1.0f, 0.0f));
  EXPECT_EQ(f->m_eActionState, ACTION_ELECTROCUTION);
  EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_FINISH_ACTION);
  // The facing is the reverse of the wall's normal: (0, -1) turned round is +y, 0x4000.
  EXPECT_EQ(f->m_aActualFacingDirection, 0x4000) << "facing the wall";
  EXPECT_EQ(f->m_aPrevFacingDirection, 0x1000);
  EXPECT_EQ(f->m_eAnimID, ANIM_ELECTROCUTION_1200);
  EXPECT_EQ(f->m_eMovementState, MOVEMENT_NONE);
  EXPECT_FLOAT_EQ(f->mActionElectrocutionVars.electrocutionTime, 1.0f);
  // A second of shaking.
  int shakes = 0;
  // The limit of 60 ends the loop if the fall never starts; the bounds below then fail instead of
  // the test hanging.
  while (f->m_eAnimID == ANIM_ELECTROCUTION_1200 && shakes < 60) {
    f->UpdateActionState(kTick);
    ++shakes;
  }
  // One second takes 50 updates, or 51 if the float countdown leaves a tiny rest after the
  // fiftieth.
  EXPECT_GE(shakes, 50);
  EXPECT_LE(shakes, 51);
  EXPECT_EQ(f->m_eAnimID, ANIM_ELECTROCUTION_FALL_1200);
  EXPECT_EQ(f->m_eMovementState, MOVEMENT_COAST);
  EXPECT_NEAR(f->m_v3Velocity.x, 0.0f, 1e-4f);
  // He is thrown at 5 along the wall's normal and at 5 upward.
  EXPECT_NEAR(f->m_v3Velocity.y, -5.0f, 1e-4f) << "thrown back off the wall";
  EXPECT_NEAR(f->m_v3Velocity.z, 5.0f, 1e-4f);
  // The flight: resistance 0.99, gravity 30, until the height goes below 0.
  f->m_v3Position.z = 0.0f;
  f32 vy = -5.0f, vz = 5.0f, z = 0.0f;
  int steps = 0, landing = 0;
  while (f->m_eAnimID == ANIM_ELECTROCUTION_FALL_1200 && steps < 100) {
    f->UpdateActionState(kTick);
    ++steps;
    // The model copies the order of the update: resistance on the level speed only, then gravity
    // on the upward speed, then the height from the new upward speed. Another order would miss the
    // 1e-4 allowance.
    vy *= 0.99f;
    vz += -30.0f * kTick;
    z += vz * kTick;
    // Keeps the first step whose height is below 0. At fifty updates a second the height is 0.06
    // after step 15 and -0.032 after step 16, so he lands on the sixteenth.
    if (z < 0.0f && landing == 0) landing = steps;
    // The landing step is left out, since there the height and the upward speed are set to 0 and
    // no longer follow the flight.
    if (z >= 0.0f) {
      EXPECT_NEAR(f->m_v3Velocity.y, vy, 1e-4f) << steps;
      EXPECT_NEAR(f->m_v3Velocity.z, vz, 1e-4f) << steps;
      EXPECT_NEAR(f->m_v3Position.z, z, 1e-4f) << steps;
    }
  }
  EXPECT_EQ(steps, landing) << "lands as the height goes below 0";
  EXPECT_GT(landing, 14);
  EXPECT_EQ(f->m_eAnimID, ANIM_ELECTROCUTION_LAND_1200);
  EXPECT_FLOAT_EQ(f->m_v3Position.z, 0.0f);
  EXPECT_FLOAT_EQ(f->m_v3Velocity.z, 0.0f);
  EXPECT_EQ(f->m_eMovementState, MOVEMENT_FROM_ANIM);
  EXPECT_FLOAT_EQ(f->m_fAnimAdjustEndTime, 0.0f);
  // The landing plays out and the action ends.
  f->UpdateActionState(kTick);
  EXPECT_EQ(f->m_eActionState, ACTION_ELECTROCUTION);
  f->m_pCurrentAnimController->m_fTime = 1.0f;
  f->UpdateActionState(kTick);
  EXPECT_EQ(f->m_eActionState, ACTION_NEED_ACTION);
  gl_ViewReset();
}

}  // namespace matchcoretest
