// The reactions of a field player knocked over: the hit reaction's row,
// facing, foul and rumble, a fielder already down, the slide's, the shell's,
// the banana's and the bomb's reactions and the blast's edge, the squash, the
// swat, the still pose after the whistle, and the end of every reaction with
// its clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/global/src/math/polar.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/pad/rumbleactions.h"
#include "tests/global/ai/match_test.h"

namespace matchcoretest {

// Fixture for the falls. A test stands a victim with Stand(), puts an opponent into his hit with
// Hitting() when a foul matters, starts a reaction directly, and then reads the action, the clip,
// the facing and the ball.
class ReactTest : public MatchTest {
protected:
  // The rumble slots are global and outlive a test, so they are wiped on both sides of it. A slot
  // left active would read as a rumble this test never caused.
  void SetUp() override {
    MatchTest::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    for (RumbleActionState& r : rumbleActionState) r = RumbleActionState{};
    PlaceBall(V(0.0f, 9.0f, BALL_RADIUS));
  }
  // Some tests hand a victim Pad(0). Every fielder gives his pad back before the base takes the
  // match down.
  void TearDown() override {
    for (RumbleActionState& r : rumbleActionState) r = RumbleActionState{};
    for (int side = 0; side < 2; ++side)
      for (cFielder* f : m_Fielders[side]) f->SetAIPad(nullptr);
    MatchTest::TearDown();
  }
  // Uses the game's own conversion, so an expected heading carries the same rounding as the one
  // the reaction computes.
  static u16 HeadingOf(f32 x, f32 y) {
    tzPolar p;
    tzCartesianToPolar(p, x, y);
    return p.a;
  }
  // The difference wraps in 16 bits and is then read as signed, which gives the shorter way round:
  // 0x0005 against 0xFFFB is 10 units, not 65526.
  static s32 AngleOff(u16 a, u16 b) { return std::abs(static_cast<s16>(static_cast<u16>(a - b))); }
  // The fielder stands at the point facing that way, holding the ball when asked.
  void Stand(cFielder* f, const tzVector3& at, u16 facing, bool withBall) {
    // Order matters here. He is stood up before his action is set, and the current owner lets go
    // before the ball is moved, so no earlier holder, possibly this same fielder, still has it.
    // Facing and movement agree unless a test sets them apart later.
    StandUp(f);
    f->m_eActionState = ACTION_RUNNING;
    Place(f, at);
    f->m_aActualFacingDirection = facing;
    f->m_aActualMovementDirection = facing;
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    if (withBall) {
      PlaceBall(at);
      f->PickupBall(m_Ball);
    } else {
      PlaceBall(V(0.0f, 9.0f, BALL_RADIUS));
    }
  }
  // The hitter in his hit's clip at the key.
  void Hitting(cFielder* hitter, f32 key) {
    // Keys run at 30 a second, so key 8 is 0.267 s into the clip. The action has to be set too,
    // since a foul depends on the hitter being in his hit.
    m_Clips.Play(hitter, ANIM_HIT_1200, key / 30.0f, 0.0f);
    hitter->m_eActionState = ACTION_HIT;
  }
  static bool SolidRumble() { return rumbleActionState[0].active != 0; }
};

// ---- the hit reaction ---------------------------------------------------------------------

TEST_F(ReactTest, TheBlowsDirectionChoosesTheRowAndTurnsTheFallAlongIt) {
  cFielder* victim = m_Fielders[0][1];
  cFielder* hitter = m_Fielders[1][1];
  // A blow arrives from its direction plus 0x8000, and the rows are centred on the four sides,
  // each reaching an eighth of a turn either way. For 0x3000 that is 0xB000, or 0xA000 off the
  // facing, the near edge of the right row centred on 0xC000. The victim turns by what is left
  // over, -0x2000, from 0x1000 to 0xF000.
  struct Case {
    const char* what;
    u16 direction;   // the heading the blow travels; the victim faces 0x1000
    int anim;
    u16 facing;
  } const cases[] = {
      {"straight at the face", 0x9000, ANIM_HIT_REACT_1200, 0x1000},
      {"a little off the face", 0x9000 + 0x1FFF, ANIM_HIT_REACT_1200, 0x1000 + 0x1FFF},
      {"from the left", 0xD000, ANIM_HIT_REACT_0900, 0x1000},
      {"from behind", 0x1000, ANIM_HIT_REACT_0600, 0x1000},
      {"from the right", 0x5000, ANIM_HIT_REACT_0300, 0x1000},
      {"from the right, its edge", 0x3000, ANIM_HIT_REACT_0300, 0xF000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stand(victim, V(0.0f, 0.0f, 0.0f), 0x1000, false);
    // Out of his hit action the opponent commits no foul, which keeps this test to rows and
    // facings.
    hitter->m_eActionState = ACTION_RUNNING;
    victim->m_eFielderDesireState = FIELDERDESIRE_MARK;
    EXPECT_TRUE(victim->InitActionHitReact(hitter, c.direction, false));
    EXPECT_EQ(victim->m_eActionState, ACTION_HIT_REACT);
    EXPECT_EQ(victim->m_eFielderDesireState, FIELDERDESIRE_FINISH_ACTION);
    EXPECT_EQ(victim->m_eAnimID, c.anim);
    EXPECT_EQ(victim->m_aActualFacingDirection, c.facing);
    // The previous facing stays at the old value even in the rows where the actual one turns.
    EXPECT_EQ(victim->m_aPrevFacingDirection, 0x1000);
    EXPECT_EQ(victim->m_eMovementState, MOVEMENT_FROM_ANIM);
    EXPECT_EQ(victim->m_nAnimTurnAdjust, 0);
    EXPECT_FALSE(victim->m_bFromAnimBlended);
    EXPECT_FLOAT_EQ(victim->m_fDesiredSpeed, 0.0f);
    EXPECT_EQ(hitter->m_ePenaltyCardStatus, PENALTY_CARD_NONE) << "no hit, no foul";
  }
}

// A blow counts as a hit from 4/30 s to 14/30 s of the hitter's clip. The rows sit a thousandth of
// a key either side of both limits. Outside the window, or with the hitter frozen, the victim
// still falls but there is no foul, and a carrier keeps the ball.
TEST_F(ReactTest, OnlyAGenuineHitIsAFoulAndACarrierHitLosesTheBall) {
  cFielder* victim = m_Fielders[0][1];
  cFielder* hitter = m_Fielders[1][1];
  struct Case {
    const char* what;
    f32 key;   // of the hitter's 30-key clip
    bool frozen, withBall;
    bool booked;
    ePenaltyType foul;
  } const cases[] = {
      {"key 3", 3.999f, false, false, false, PEN_TYPE_HIT_NO_BALL},
      {"key 4", 4.001f, false, false, true, PEN_TYPE_HIT_NO_BALL},
      {"key 4 on the carrier", 4.001f, false, true, true, PEN_TYPE_HIT_WITH_BALL},
      {"key 14 on the carrier", 13.999f, false, true, true, PEN_TYPE_HIT_WITH_BALL},
      {"key 15 on the carrier", 14.001f, false, true, false, PEN_TYPE_HIT_NO_BALL},
      {"a frozen hitter", 8.0f, true, false, false, PEN_TYPE_HIT_NO_BALL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stand(victim, V(0.0f, 0.0f, 0.0f), 0, c.withBall);
    Place(hitter, V(-1.0f, 0.0f, 0.0f));
    // Moving along +x, so a ball knocked loose by his momentum must gain positive x speed.
    hitter->m_v3Velocity = V(6.0f, 0.0f, 0.0f);
    Hitting(hitter, c.key);
    Freeze(hitter, c.frozen);
    // Long enough off the ball to be fouled without it.
    if (!c.withBall) victim->m_tBallUnPossessionTimer.SetSeconds(1.0f);
    // Flushes what the set-up raised, so the events counted below come from the reaction alone.
    Dispatch();
    EXPECT_TRUE(victim->InitActionHitReact(hitter, 0, false));
    EXPECT_EQ(victim->m_eActionState, ACTION_HIT_REACT) << "down all the same";
    const std::vector<u32> raised = Dispatch();
    // A foul raises one of two events, depending on whether the victim had the ball. Adding both
    // counts catches a foul raised twice or under both names.
    const int fouls = static_cast<int>(std::count(raised.begin(), raised.end(), GE_FOUL) +
                                       std::count(raised.begin(), raised.end(), GE_FOUL_HIT_NO_BALL));
    EXPECT_EQ(fouls, c.booked ? 1 : 0);
    if (c.booked) {
      EXPECT_TRUE(Has(raised, c.foul == PEN_TYPE_HIT_NO_BALL ? GE_FOUL_HIT_NO_BALL : GE_FOUL));
    }
    const bool knockedLoose = c.booked && c.withBall;
    EXPECT_EQ(victim->GetBall() == nullptr, knockedLoose || !c.withBall);
    if (knockedLoose) {
      EXPECT_GT(m_Ball->m_v3Velocity.x, 0.0f) << "knocked on along the hitter's way";
    }
    Freeze(hitter, false);
  }
  // A keeper's blow books nothing either.
  Stand(victim, V(0.0f, 0.0f, 0.0f), 0, false);
  // The loop above may already have booked this fielder, so the check is that his card does not
  // change, not that he has none.
  const ePenaltyCardStatus card = hitter->m_ePenaltyCardStatus;
  Dispatch();
  EXPECT_TRUE(victim->InitActionHitReact(m_Goalies[1], 0, false));
  EXPECT_EQ(hitter->m_ePenaltyCardStatus, card);
  EXPECT_FALSE(Has(Dispatch(), GE_FOUL));
}

// The refusal is not a complete no-op: the star, its count and its time are gone although the call
// returns false. Facing, clip and the hitter's card stay as they were.
TEST_F(ReactTest, AFielderAlreadyDownIgnoresABlowButLosesHisStar) {
  cFielder* victim = m_Fielders[0][1];
  cFielder* hitter = m_Fielders[1][1];
  Place(victim, V(0.0f, 0.0f, 0.0f));
  KnockDown(victim);
  // An uneven facing that no row would produce, so any turn by the ignored blows would show.
  victim->m_aActualFacingDirection = 0x1234;
  victim->m_ePowerup = POWER_UP_STAR;
  victim->mnNumPowerups = 1;
  victim->m_tPowerupEffectTime.SetSeconds(3.0f);
  Hitting(hitter, 8.0f);
  const ePenaltyCardStatus card = hitter->m_ePenaltyCardStatus;
  EXPECT_FALSE(victim->InitActionHitReact(hitter, 0x4000, true));
  EXPECT_EQ(victim->m_ePowerup, POWER_UP_NONE);
  EXPECT_EQ(victim->mnNumPowerups, 0);
  EXPECT_EQ(victim->m_tPowerupEffectTime.m_uPackedTime, 0u);
  EXPECT_EQ(victim->m_aActualFacingDirection, 0x1234);
  EXPECT_EQ(victim->m_eAnimID, ANIM_HIT_REACT_1200);
  EXPECT_FLOAT_EQ(victim->m_pCurrentAnimController->m_fTime, 0.0f) << "the fall goes on";
  EXPECT_EQ(hitter->m_ePenaltyCardStatus, card);
  // The slide and the squash pass him by too.
  victim->InitActionSlideAttackReact(hitter, false);
  victim->InitActionSquishReact(V(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(victim->m_eActionState, ACTION_HIT_REACT);
  EXPECT_EQ(victim->m_aActualFacingDirection, 0x1234);
}

TEST_F(ReactTest, AFrameLockedHitRumblesAsTheClipPassesItsKeyAnOrdinaryOneAtOnce) {
  cFielder* victim = m_Fielders[0][1];
  // The reaction rumbles the victim's pad, so he needs one for this test.
  victim->SetAIPad(Pad(0));
  for (bool lock : {false, true}) {
    SCOPED_TRACE(lock);
    Stand(victim, V(0.0f, 0.0f, 0.0f), 0, false);
    rumbleActionState[0].active = 0;
    EXPECT_TRUE(victim->InitActionHitReact(m_Fielders[1][1], 0, lock));
    EXPECT_EQ(SolidRumble(), !lock);
    EXPECT_EQ(victim->mActionHitReactActionVars.bDoFrameLock != 0, lock);
    // The clip passes key 3.
    rumbleActionState[0].active = 0;
    // Both times are set because the update looks for a key passed between the previous and the
    // current one; 2.5 to 3.5 crosses key 3. A locked hit rumbles there and drops its flag, so it
    // fires once, while an ordinary hit has already rumbled and stays quiet.
    victim->m_pCurrentAnimController->m_fPrevTime = 2.5f / 30.0f;
    victim->m_pCurrentAnimController->m_fTime = 3.5f / 30.0f;
    victim->UpdateActionState(kTick);
    EXPECT_EQ(SolidRumble(), lock);
    EXPECT_FALSE(victim->mActionHitReactActionVars.bDoFrameLock);
  }
}

// The shell reaction starts without ending the freeze, while a player's hit ends it. The squash
// further down thaws him as well.
TEST_F(ReactTest, APlayersHitThawsHimAShellLeavesHimFrozen) {
  cFielder* victim = m_Fielders[0][1];
  Stand(victim, V(0.0f, 0.0f, 0.0f), 0, false);
  Freeze(victim, true);
  victim->InitActionShellReact(V(1.0f, 0.0f, 0.0f), V(-5.0f, 0.0f, 0.0f));
  EXPECT_EQ(victim->m_eActionState, ACTION_SHELL_REACT);
  EXPECT_TRUE(victim->IsFrozen());
  Stand(victim, V(0.0f, 0.0f, 0.0f), 0, false);
  Freeze(victim, true);
  EXPECT_TRUE(victim->InitActionHitReact(m_Fielders[1][1], 0, false));
  EXPECT_FALSE(victim->IsFrozen());
}

// ---- the slide, the shell and the banana ----------------------------------------------------------------------

TEST_F(ReactTest, TheSlideAndTheShellChooseTheirClipByTheQuarterOfTheBlow) {
  cFielder* victim = m_Fielders[0][1];
  cFielder* slider = m_Fielders[1][1];
  struct Case {
    // The victim faces 0 at the origin, so these points lie at about 11, 79, 191 and 281 degrees.
    // That 79 takes the left clip shows the quarters are centred on the axes: counted from
    // straight ahead, it would still be the first.
    tzVector3 from;
    int anim;
  } const cases[] = {
      {V(1.0f, 0.2f, 0.0f), ANIM_SATTACK_REACT_1200},
      {V(0.2f, 1.0f, 0.0f), ANIM_SATTACK_REACT_900},
      {V(-1.0f, -0.2f, 0.0f), ANIM_SATTACK_REACT_600},
      {V(0.2f, -1.0f, 0.0f), ANIM_SATTACK_REACT_300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anim);
    // The slide: the carrier's ball goes on with the slider's velocity.
    Stand(victim, V(0.0f, 0.0f, 0.0f), 0, true);
    Place(slider, c.from);
    // Velocity and position point different ways, so the ball's speed along y shows that it
    // follows the slider's movement and not the side he came from.
    slider->m_v3Velocity = V(0.0f, 7.0f, 0.0f);
    victim->InitActionSlideAttackReact(slider, true);
    EXPECT_EQ(victim->m_eActionState, ACTION_SLIDE_ATTACK_REACT);
    EXPECT_EQ(victim->m_eAnimID, c.anim);
    // Unlike the hit reaction, which turns the victim along the blow, the slide leaves his facing
    // alone and lets the clip show the side.
    EXPECT_EQ(victim->m_aActualFacingDirection, 0) << "the facing is kept";
    EXPECT_EQ(victim->GetBall(), nullptr);
    EXPECT_GT(m_Ball->m_v3Velocity.y, 0.0f);
    EXPECT_EQ(victim->m_eMovementState, MOVEMENT_FROM_ANIM);
    // The shell from the same quarter: a ball he does not hold stays put.
    Stand(victim, V(0.0f, 0.0f, 0.0f), 0, false);
    victim->SetAIPad(Pad(0));
    // Cleared after the slide, so an active slot below can come only from the shell.
    rumbleActionState[0].active = 0;
    victim->InitActionShellReact(c.from, V(0.0f, 7.0f, 0.0f));
    EXPECT_EQ(victim->m_eActionState, ACTION_SHELL_REACT);
    EXPECT_EQ(victim->m_eAnimID, c.anim);
    EXPECT_FLOAT_EQ(m_Ball->m_v3Velocity.y, 0.0f);
    EXPECT_NE(rumbleActionState[0].active, 0) << "a medium contact";
    victim->SetAIPad(nullptr);
  }
  // A shell on the carrier knocks the ball loose along its own way.
  Stand(victim, V(0.0f, 0.0f, 0.0f), 0, true);
  victim->InitActionShellReact(V(0.0f, -1.0f, 0.0f), V(0.0f, 7.0f, 0.0f));
  EXPECT_EQ(victim->GetBall(), nullptr);
  EXPECT_GT(m_Ball->m_v3Velocity.y, 0.0f);
  // The failed slide plays its own clip.
  victim->InitActionSlideAttackFailReact();
  EXPECT_EQ(victim->m_eActionState, ACTION_SLIDE_FAIL_REACT);
  EXPECT_EQ(victim->m_eAnimID, ANIM_SATTACK_UP_FAIL);
  EXPECT_EQ(victim->m_eFielderDesireState, FIELDERDESIRE_FINISH_ACTION);
}

TEST_F(ReactTest, ABananaSendsTheBallAlongTheFacingAndFellsHimForwardOrBack) {
  cFielder* victim = m_Fielders[0][1];
  struct Case {
    // The movement less the facing decides the fall. 0x5FFF - 0x2000 = 0x3FFF is still within a
    // quarter turn and he falls forward; 0x6000 gives 0x4000 and he falls back.
    u16 movement;   // the facing is 0x2000
    int anim;
  } const cases[] = {{0x2000, ANIM_BANANA_REACT_1200}, {0x5FFF, ANIM_BANANA_REACT_1200}, {0x6000, ANIM_BANANA_REACT_600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.movement);
    Stand(victim, V(0.0f, 0.0f, 0.0f), 0x2000, true);
    victim->m_aActualMovementDirection = c.movement;
    victim->m_fActualSpeed = 3.0f;
    // Both flags are switched on first, so the checks below prove that the slip clears them and
    // did not just find them off.
    m_Ball->mbCanDamage = true;
    m_Ball->mbIsChipShot = true;
    // The banana's place is passed in, but the ball takes its way from his facing and its pace
    // from his speed: 2 + 3 = 5, split evenly by the 45 degrees into about 3.54 each way.
    victim->InitActionBananaReact(V(5.0f, 5.0f, 0.0f));
    EXPECT_EQ(victim->m_eActionState, ACTION_BANANA_REACT);
    EXPECT_EQ(victim->m_eAnimID, c.anim);
    EXPECT_EQ(victim->m_eFielderDesireState, FIELDERDESIRE_FINISH_ACTION);
    EXPECT_EQ(victim->GetBall(), nullptr);
    // 2 + his speed along the facing (45 degrees), 0.5 up.
    EXPECT_NEAR(m_Ball->m_v3Velocity.x, 5.0f * 0.70711f, 1e-3f);
    EXPECT_NEAR(m_Ball->m_v3Velocity.y, 5.0f * 0.70711f, 1e-3f);
    EXPECT_NEAR(m_Ball->m_v3Velocity.z, 0.5f, 1e-4f);
    EXPECT_FALSE(m_Ball->mbCanDamage);
    EXPECT_FALSE(m_Ball->mbIsChipShot);
    EXPECT_FALSE(m_Ball->m_pPhysicsBall->m_bUseMagnusEffect);
  }
}

// ---- the bomb -----------------------------------------------------------------------------

TEST_F(ReactTest, TheShockWaveTravelsAtItsSpeedAndKnocksOverInsideOrJustAtTheEdge) {
  cFielder* victim = m_Fielders[0][1];
  Stand(victim, V(0.0f, 0.0f, 0.0f), 0, false);
  // Only stores the blast and starts a timer of distance over wave speed, 5 / 25 = 0.2 s. The
  // reaction starts in UpdateTimers() when that time runs out, with the location and radius kept
  // here.
  victim->SetBombImpactTime(V(5.0f, 0.0f, 0.0f), 2.0f);
  EXPECT_NEAR(victim->mtBombImpactTime.GetSeconds(), 5.0f / 25.0f, 0.001f);
  EXPECT_FLOAT_EQ(victim->mfBombImpactRadius, 2.0f);
  EXPECT_FLOAT_EQ(victim->mv3BombImpactLocation.x, 5.0f);
  EXPECT_EQ(victim->m_eActionState, ACTION_RUNNING) << "not yet";
  // The wave lands as the timer runs out.
  victim->UpdateTimers(0.19f);
  EXPECT_EQ(victim->m_eActionState, ACTION_RUNNING);
  victim->UpdateTimers(0.02f);
  EXPECT_EQ(victim->m_eActionState, ACTION_HIT_REACT) << "3.0 beyond the radius: the edge";
  // A blast at his very feet still lands.
  Stand(victim, V(0.0f, 0.0f, 0.0f), 0, false);
  // Zero distance means zero travel time. The blast must still land on the next update and not be
  // taken for none pending.
  victim->SetBombImpactTime(V(0.0f, 0.0f, 0.0f), 1.0f);
  victim->UpdateTimers(kTick);
  EXPECT_EQ(victim->m_eActionState, ACTION_BOMB_REACT);

  struct Case {
    const char* what;
    // Up to and including 1.0 beyond the radius he takes the full bomb reaction. At 1.01, 3.01
    // from the centre, a standing fielder gets the hit reaction, while one already down takes the
    // bomb's.
    f32 beyond;      // the distance beyond the radius (2.0)
    bool down;
    eFielderActionState action;
  } const cases[] = {
      {"1.0 beyond", 1.0f, false, ACTION_BOMB_REACT},
      {"1.01 beyond", 1.01f, false, ACTION_HIT_REACT},
      {"1.01 beyond, already down", 1.01f, true, ACTION_BOMB_REACT},
      {"inside", -1.0f, false, ACTION_BOMB_REACT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stand(victim, V(0.0f, 0.0f, 0.0f), 0, true);
    if (c.down) KnockDown(victim);
    victim->InitActionBombReact(V(2.0f + c.beyond, 0.0f, 0.0f), 2.0f);
    EXPECT_EQ(victim->m_eActionState, c.action);
    EXPECT_EQ(victim->GetBall(), nullptr) << "the ball goes either way";
    // The blast is ahead of him at +x and he faces +x, so the ball runs toward the blast; it
    // follows his facing and is not pushed away from the centre.
    EXPECT_GT(m_Ball->m_v3Velocity.x, 0.0f) << "along his facing";
    if (c.action == ACTION_BOMB_REACT) {
      EXPECT_EQ(victim->m_eAnimID, ANIM_BOMB_REACT_1200) << "the blast ahead";
    }
  }
  // Behind him: the other fall.
  Stand(victim, V(0.0f, 0.0f, 0.0f), 0, false);
  victim->InitActionBombReact(V(-1.0f, 0.0f, 0.0f), 2.0f);
  EXPECT_EQ(victim->m_eAnimID, ANIM_BOMB_REACT_600);
}

// Quarters start straight ahead here, so 0x3000 is row 0, 0x4000 row 1 and 0xFFFF already row 3.
// In a player's hit, rows are centred on each side, and a blow one unit off the face would stay in
// the front row.
TEST_F(ReactTest, TheBlastsEdgeCountsQuarterTurnsFromAheadWithoutTheEighthsOffset) {
  cFielder* victim = m_Fielders[0][1];
  struct Case {
    const char* what;
    u16 toBlast;   // the blast's heading less the facing
    int row;
  } const cases[] = {
      {"straight ahead", 0x0000, 0},  {"a unit to the right of ahead", 0xFFFF, 3}, {"a little to the left", 0x3000, 0},
      {"to the left", 0x4000, 1},     {"behind", 0x8000, 2},                     {"a little right of behind", 0x7FFF, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The victim turned so that the blast's binary heading lies exactly there.
    const tzVector3 at = V(3.0f, 4.0f, 0.0f);
    const u16 heading = HeadingOf(at.x, at.y);
    // The blast stays put and the victim turns instead: his facing is the blast's heading less the
    // wanted offset, wrapped to 16 bits, so the offset is exact to the unit even at the limits
    // between rows.
    Stand(victim, V(0.0f, 0.0f, 0.0f), static_cast<u16>(heading - c.toBlast), false);
    victim->InitActionBombHitReact(at);
    EXPECT_EQ(victim->m_eActionState, ACTION_HIT_REACT);
    EXPECT_EQ(victim->m_eAnimID, g_HitReactInfo[c.row].nAnimID);
    EXPECT_FALSE(victim->mActionHitReactActionVars.bDoFrameLock);
    // He is turned so that the row's clip falls away from the blast: the heading plus half a turn,
    // plus the row's own offset. The 8 units allowed, about 0.04 degrees, cover rounding in the
    // headings.
    EXPECT_LE(AngleOff(victim->m_aActualFacingDirection,
                       static_cast<u16>(heading + 0x8000 + g_HitReactInfo[c.row].aFacingHitterDelta)),
              8);
  }
}

// ---- the squash, the swat and the whistle ---------------------------------------------------------

TEST_F(ReactTest, TheSquashTurnsHimAlongThePushAndTheSwatPlaysItsClip) {
  cFielder* victim = m_Fielders[0][1];
  Stand(victim, V(0.0f, 0.0f, 0.0f), 0, true);
  Freeze(victim, true);
  // The push is straight down y, which is heading 0xC000. Facing, movement and previous facing all
  // take it, whereas a hit reaction keeps the old previous facing.
  victim->InitActionSquishReact(V(0.0f, -3.0f, 0.0f));
  EXPECT_EQ(victim->m_eActionState, ACTION_SQUISH_REACT);
  EXPECT_EQ(victim->m_eAnimID, ANIM_SQUASH);
  EXPECT_EQ(victim->m_aActualFacingDirection, 0xC000);
  EXPECT_EQ(victim->m_aActualMovementDirection, 0xC000);
  EXPECT_EQ(victim->m_aPrevFacingDirection, 0xC000);
  EXPECT_FALSE(victim->IsFrozen());
  EXPECT_EQ(victim->GetBall(), nullptr);
  EXPECT_LT(m_Ball->m_v3Velocity.y, 0.0f);
  Stand(victim, V(0.0f, 0.0f, 0.0f), 0, false);
  // Any effect he is under ends with the swat, the mushroom here and not just the star.
  victim->m_ePowerup = POWER_UP_MUSHROOM;
  victim->InitActionSTSHitReact(m_Goalies[1]);
  EXPECT_EQ(victim->m_eActionState, ACTION_STS_HIT_REACT);
  EXPECT_EQ(victim->m_eAnimID, ANIM_STS_HIT_REACT);
  EXPECT_EQ(victim->m_ePowerup, POWER_UP_NONE);
}

TEST_F(ReactTest, AfterTheWhistleHeStandsStillInTheIdlePoseAtOnce) {
  cFielder* f = m_Fielders[0][1];
  Stand(f, V(0.0f, 0.0f, 0.0f), 0x2345, false);
  // He is caught mid-slide with speed, a movement state, a differing desired facing and a charging
  // meter, so each reset below has something to undo.
  f->m_eActionState = ACTION_SLIDE_ATTACK;
  m_Clips.Play(f, ANIM_SATTACK, 0.4f, 0.38f);
  f->m_v3Velocity = V(5.0f, 1.0f, 0.0f);
  f->m_fActualSpeed = 5.1f;
  f->m_eMovementState = MOVEMENT_COAST;
  f->m_aDesiredFacingDirection = 0;
  f->m_pShotMeter->m_eShotMeterState = SHOT_METER_ACTIVE;
  f->m_pShotMeter->m_fTime = 0.3f;
  f->InitActionPostWhistle();
  EXPECT_EQ(f->m_eActionState, ACTION_POST_WHISTLE);
  EXPECT_EQ(f->m_eAnimID, ANIM_IDLE);
  EXPECT_EQ(f->m_pPoseTree, f->m_pCurrentAnimController) << "no blend: the idle clip alone";
  EXPECT_EQ(f->m_eMovementState, MOVEMENT_NONE);
  EXPECT_FLOAT_EQ(f->m_fDirectionSeekSpeed, 0.0f);
  // The desired facing was 0 and takes the actual one. Together with a seek speed of zero, this
  // leaves him no turn to finish while he stands.
  EXPECT_EQ(f->m_aDesiredFacingDirection, 0x2345);
  EXPECT_FLOAT_EQ(f->m_fActualSpeed, 0.0f);
  EXPECT_FLOAT_EQ(f->m_v3Velocity.x, 0.0f);
  EXPECT_FLOAT_EQ(f->m_v3Velocity.y, 0.0f);
  EXPECT_EQ(f->m_pShotMeter->m_eShotMeterState, SHOT_METER_INACTIVE);
  EXPECT_FLOAT_EQ(f->m_pShotMeter->m_fTime, 0.0f);
  // The dispatch leaves it be.
  f->UpdateActionState(kTick);
  EXPECT_EQ(f->m_eActionState, ACTION_POST_WHISTLE);
}

// ---- every reaction ends with its clip -----------------------------------------------------------

TEST_F(ReactTest, EveryReactionEndsWithAtMostAFifteenthOfASecondOfItsClipLeft) {
  cFielder* f = m_Fielders[0][1];
  using Start = void (*)(cFielder*, cFielder*);
  // The starters share one signature so that the reactions fit in one table; the lambdas capture
  // nothing and therefore convert to plain function pointers. Those that need no opponent leave
  // the second parameter unnamed.
  struct Case {
    const char* what;
    Start start;
  } const cases[] = {
      {"hit", [](cFielder* v, cFielder* o) { v->InitActionHitReact(o, 0, false); }},
      {"slide", [](cFielder* v, cFielder* o) { v->InitActionSlideAttackReact(o, false); }},
      {"slide failed", [](cFielder* v, cFielder*) { v->InitActionSlideAttackFailReact(); }},
      {"shell", [](cFielder* v, cFielder*) { v->InitActionShellReact(V(1, 0, 0), V(-1, 0, 0)); }},
      {"banana", [](cFielder* v, cFielder*) { v->InitActionBananaReact(V(0, 0, 0)); }},
      {"bomb", [](cFielder* v, cFielder*) { v->InitActionBombReact(V(0.5f, 0, 0), 1.0f); }},
      {"blast edge", [](cFielder* v, cFielder*) { v->InitActionBombHitReact(V(9, 0, 0)); }},
      {"squash", [](cFielder* v, cFielder*) { v->InitActionSquishReact(V(1, 0, 0)); }},
      {"swat", [](cFielder* v, cFielder* o) { v->InitActionSTSHitReact(o); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stand(f, V(0.0f, 0.0f, 0.0f), 0, false);
    c.start(f, m_Fielders[1][1]);
    const eFielderActionState reaction = f->m_eActionState;
    // If the reaction never started, the checks on its end would say nothing, so the test stops
    // here.
    ASSERT_NE(reaction, ACTION_RUNNING);
    // The still clips are a second long: 0.068 s left, then 0.066.
    f->m_pCurrentAnimController->m_fTime = 1.0f - 0.068f;
    f->UpdateActionState(kTick);
    EXPECT_EQ(f->m_eActionState, reaction);
    EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_FINISH_ACTION);
    f->m_pCurrentAnimController->m_fTime = 1.0f - 0.066f;
    f->UpdateActionState(kTick);
    EXPECT_EQ(f->m_eActionState, ACTION_NEED_ACTION);
  }
}

// ---- the item and stadium hits start the reactions ---------------------------------------------------------

TEST_F(ReactTest, TheItemAndStadiumHitsStartTheirReactions) {
  cFielder* f = m_Fielders[0][1];
  Stand(f, V(0.0f, 0.0f, 0.0f), 0, false);
  // The shell comes from behind a fielder facing +x, hence the rear clip: the first vector is
  // where it hit, the second its velocity.
  EXPECT_TRUE(f->CollideWithShellCallback(POWERUPSIZE_SMALL, V(-1.0f, 0.0f, 0.0f), V(3.0f, 0.0f, 0.0f)));
  EXPECT_EQ(f->m_eActionState, ACTION_SHELL_REACT);
  EXPECT_EQ(f->m_eAnimID, ANIM_SATTACK_REACT_600);
  Stand(f, V(0.0f, 0.0f, 0.0f), 0, false);
  EXPECT_TRUE(f->CollideWithBananaCallback(V(0.0f, 0.0f, 0.0f)));
  EXPECT_EQ(f->m_eActionState, ACTION_BANANA_REACT);
  Stand(f, V(0.0f, 0.0f, 0.0f), 0, false);
  // A piece of the sideline has no reaction of its own. It runs through the shell's, so the clip
  // follows the side it came from, here his left.
  f->CollideWithSidelineFragmentCallback(V(0.0f, 1.0f, 0.0f), V(0.0f, -3.0f, 0.0f));
  EXPECT_EQ(f->m_eActionState, ACTION_SHELL_REACT);
  EXPECT_EQ(f->m_eAnimID, ANIM_SATTACK_REACT_900);
  // The pending blast's end starts the bomb reaction, not after the whistle.
  Stand(f, V(0.0f, 0.0f, 0.0f), 0, false);
  f->CollideWithBlastikCallback(V(0.5f, 0.0f, 0.0f), 1.0f);
  EXPECT_EQ(f->m_eActionState, ACTION_BOMB_REACT);
  Stand(f, V(0.0f, 0.0f, 0.0f), 0, false);
  // The same blast, half a unit off with radius 1.0, felled him just above. After the whistle it
  // must leave him in his still pose.
  f->InitActionPostWhistle();
  f->CollideWithBlastikCallback(V(0.5f, 0.0f, 0.0f), 1.0f);
  EXPECT_EQ(f->m_eActionState, ACTION_POST_WHISTLE);
}

}  // namespace matchcoretest
