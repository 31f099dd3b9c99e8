// The field player's contacts: shoves and slide tackles between players (who
// goes down, who is booked, who wins the ball), the foul booking's cards and
// worth, the wall's fence, the boss, the chained biter, a blast, the freeze
// shell and the other items.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/gamerender/gorath.h"
#include "global/src/gamerender/grindel.h"
#include "global/src/physics/physicscharacter.h"
#include "tests/global/ai/match_test.h"

namespace matchcoretest {

// Fixture for contact tests that call the fielder's collision callbacks directly instead of
// stepping the physics. A typical case puts the players in a state with Runner, Shoving, Sliding
// and Give or FreeBall, empties the event queue with Raised, makes the contact, then reads the
// players' fields and a second Raised. Runner has to come first, because it overwrites the action,
// timers, powerup and card that the other helpers and the tests then set.
class FielderContactTest : public MatchTest {
protected:
  void SetUp() override {
    MatchTest::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    // Note is registered for every event group, so a test can also show that an event was not
    // raised. It runs from inside Dispatch, which means nothing reaches m_Noted until the queue is
    // dispatched.
    m_Events->AddEventHandler(&FielderContactTest::Note, this, EVENT_ALL_GROUPS);
    // The ball waits nine units to the side, away from contacts near the origin, so a player wins
    // it there only when the test puts it within reach.
    PlaceBall(V(0.0f, 9.0f, BALL_RADIUS));
  }
  void TearDown() override {
    // Pads given by a test are taken off all fielders of both sides before the base class tears
    // the match down.
    for (int side = 0; side < 2; ++side)
      for (cFielder* f : m_Fielders[side]) f->SetAIPad(nullptr);
    MatchTest::TearDown();
  }

  // An event's number with its payload copied by value, so a test can inspect it after the
  // dispatch is over. Only the member that fits the event is filled; the other keeps its zero
  // initialisation.
  struct Noted {
    u32 number;
    PenaltyData foul;
    PlayerAttackData attack;
  };
  static void Note(Event* event, void* param) {
    Noted n{event->m_uEventID, {}, {}};
    // The payload is read only for event numbers known to carry that type. The two foul events
    // share PenaltyData, while a landed shove and a won slide share PlayerAttackData.
    if (event->m_uEventID == GE_FOUL || event->m_uEventID == GE_FOUL_HIT_NO_BALL) {
      if (const PenaltyData* d = event->GetData<PenaltyData>()) n.foul = *d;
    }
    if (event->m_uEventID == GE_HIT_CONTACT || event->m_uEventID == GE_SLIDE_CONTACT) {
      if (const PlayerAttackData* d = event->GetData<PlayerAttackData>()) n.attack = *d;
    }
    static_cast<FielderContactTest*>(param)->m_Noted.push_back(n);
  }
  // What was raised since the last call.
  std::vector<Noted> Raised() {
    // Clearing comes before dispatching, so the result holds just what was queued since the last
    // dispatch. Calling this and ignoring the result discards the events of the set-up, which is
    // how the tests isolate a single contact.
    m_Noted.clear();
    Dispatch();
    return m_Noted;
  }
  static std::vector<Noted> Only(const std::vector<Noted>& all, u32 number) {
    std::vector<Noted> out;
    for (const Noted& n : all)
      if (n.number == number) out.push_back(n);
    return out;
  }

  // Standing and running at the place, facing that way, without the ball.
  void Runner(cFielder* f, const tzVector3& at, u16 facing) {
    StandUp(f);
    f->m_eActionState = ACTION_RUNNING;
    // Leftovers of an earlier case are wiped here: a freeze, a star, super shot protection or a
    // card would change the outcome of the next contact. Loops over cases rely on this when they
    // reuse the same players.
    f->m_tFrozenTimer.m_uPackedTime = 0;
    f->m_ePowerup = POWER_UP_NONE;
    f->mActionShootToScoreVars = ActionShootToScoreVars{};
    f->m_ePenaltyCardStatus = PENALTY_CARD_NONE;
    // Five seconds off the ball is long enough that a foul on him counts as one on a player
    // without it. The booking test shows that 0.2 s would still count as with the ball.
    f->m_tBallUnPossessionTimer.SetSeconds(5.0f);
    Place(f, at);
    // Angles are 16-bit with a full turn at 0x10000: 0 faces along +x and 0x8000 faces back along
    // -x. Facing and movement direction are set alike, so he runs straight ahead.
    f->m_aActualFacingDirection = facing;
    f->m_aActualMovementDirection = facing;
  }
  // The shover in his hit's 30-key clip at the key.
  void Shoving(cFielder* f, f32 key) {
    // Keys are turned into seconds at 30 per second, so key 8 plays at about 0.267 s. The clip
    // time matters as much as the action, since the contact is judged by how far the hit has got.
    m_Clips.Play(f, ANIM_HIT_1200, key / 30.0f, 0.0f);
    f->m_eActionState = ACTION_HIT;
  }
  static void Sliding(cFielder* f, f32 speed) {
    f->m_eActionState = ACTION_SLIDE_ATTACK;
    f->mActionSlideAttackVars.eSlideAttackState = SLIDE_ATTACK_DOWN;
    // Cleared so that a true value after the contact can only come from that contact.
    f->mActionSlideAttackVars.bAttackSucceeded = false;
    f->m_fActualSpeed = speed;
  }
  void Give(cFielder* f) {
    // The present owner, who may be this same player, lets go first. The no-pickup timer is
    // cleared next, so that a recent release does not block the pickup.
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    PlaceBall(f->m_v3Position);
    f->m_tNoPickupTimer.m_uPackedTime = 0;
    f->PickupBall(m_Ball);
    // A fatal assertion in a helper returns from the helper alone, so the calling test would carry
    // on after this failure.
    ASSERT_EQ(m_Ball->GetOwner(), f);
  }
  void FreeBall(const tzVector3& at) {
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    PlaceBall(at);
    // Here the ball's own no-pickup timer is cleared, whereas Give clears the player's, leaving
    // the loose ball open to whoever reaches it.
    m_Ball->m_tNoPickupTimer.m_uPackedTime = 0;
  }
  // The contact as the physics reports it to a.
  static void Touch(cFielder* a, cPlayer* b, const tzVector3& aVelocity) {
    // The roles are not symmetric: a receives the callback and is the player whose velocity is
    // given, while b is the one he ran into. In the shove tests a is usually the victim, and in a
    // tie being a decides who wins.
    CollisionPlayerPlayerData d;
    d.pPlayer1 = a;
    d.pPlayer2 = b;
    d.player1Vel = aVelocity;
    a->CollideWithCharacterCallback(&d);
  }
  GameTweaks& Tweaks() { return *g_pGame->m_pGameTweaks; }

  std::vector<Noted> m_Noted;
};

// ---- shoves --------------------------------------------------------------------------------

TEST_F(FielderContactTest, AShoveKnocksDownOnlyInTheLungeOfTheClip) {
  // The lunge lies between keys 4 and 14 of the clip, about 0.133 s to 0.467 s. The cases sit a
  // thousandth of a key either side of both edges, so 3.999 misses and 4.001 knocks down. A frozen
  // shover at key 8 does nothing even though his clip is in the lunge.
  cFielder* a = m_Fielders[0][1];
  cFielder* b = m_Fielders[1][1];
  // The shover needs a pad because the contact event carries its number, which is compared below.
  b->SetAIPad(Pad(2));
  ASSERT_NE(b->GetGlobalPad(), nullptr);
  struct Case {
    f32 key;
    bool frozen, down;
  } const cases[] = {{3.0f, false, false},  {3.999f, false, false}, {4.001f, false, true},
                     {13.999f, false, true}, {14.001f, false, false}, {15.0f, false, false},
                     {8.0f, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " frozen " << c.frozen);
    Runner(a, V(1.0f, 0.0f, 0.0f), 0x8000);
    Runner(b, V(0.0f, 0.0f, 0.0f), 0);
    Shoving(b, c.key);
    // This has to follow Runner, which sets the frozen timer back to zero.
    if (c.frozen) b->m_tFrozenTimer.SetSeconds(1.0f);
    Raised();
    Touch(a, b, V(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(a->m_eActionState == ACTION_HIT_REACT, c.down);
    const std::vector<Noted> shoves = Only(Raised(), GE_HIT_CONTACT);
    ASSERT_EQ(shoves.size(), c.down ? 1u : 0u);
    if (c.down) {
      EXPECT_EQ(shoves[0].attack.pAttacker, b);
      EXPECT_EQ(shoves[0].attack.nAttackerPadID, b->GetGlobalPad()->m_nPadNum);
      EXPECT_EQ(shoves[0].attack.pTarget, a);
    }
  }
  // A teammate's shove, a goalkeeper and a player already down: nothing.
  Runner(a, V(1.0f, 0.0f, 0.0f), 0x8000);
  // The teammate stands at the same place and the same key 8 that knocks a down when an opponent
  // does it, so the side is the only difference.
  cFielder* mate = m_Fielders[0][2];
  Runner(mate, V(0.0f, 0.0f, 0.0f), 0);
  Shoving(mate, 8.0f);
  Touch(a, mate, V(0, 0, 0));
  Touch(a, m_Goalies[1], V(0, 0, 0));
  EXPECT_EQ(a->m_eActionState, ACTION_RUNNING);
  Runner(b, V(0.0f, 0.0f, 0.0f), 0);
  Shoving(b, 8.0f);
  // He is already on the ground when the shover reaches him in mid-lunge. The absence of the event
  // is checked rather than the action, because he is down in any case.
  KnockDown(a);
  Raised();
  Touch(a, b, V(0, 0, 0));
  EXPECT_TRUE(Only(Raised(), GE_HIT_CONTACT).empty());
}

TEST_F(FielderContactTest, OfTwoShoversOnlyTheOneFartherFromTheBestMomentGoesDown) {
  cFielder* a = m_Fielders[0][1];
  cFielder* b = m_Fielders[1][1];
  struct Case {
    f32 aTime, bTime;
    bool aDown;
  } const cases[] = {
      {0.35f, 0.2f, false},   // a at the best moment wins
      {0.2f, 0.35f, true},    // b nearer it
      {0.45f, 0.3f, true},
      {0.2f, 0.2f, false},    // a tie: the player called stays up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aTime << " against " << c.bTime);
    Runner(a, V(1.0f, 0.0f, 0.0f), 0x8000);
    Runner(b, V(0.0f, 0.0f, 0.0f), 0);
    Shoving(a, 30.0f * c.aTime);
    Shoving(b, 30.0f * c.bTime);
    Touch(a, b, V(0, 0, 0));
    EXPECT_EQ(a->m_eActionState, c.aDown ? ACTION_HIT_REACT : ACTION_HIT);
  }
}

// The push runs from the shover to the victim, and only the victim's speed along it counts. With
// the push along +x, a velocity of 3 gives 3 / 6 = 0.5 and locks, while 2.4 gives 0.4, which has
// to be exceeded. Every case knocks him down; the intensity changes just the frame lock.
TEST_F(FielderContactTest, AShovesIntensityAlongThePushLocksOnlyAHardHitCarrier) {
  cFielder* a = m_Fielders[0][1];
  cFielder* b = m_Fielders[1][1];
  // Running speed 6: the intensity is the speed along the push over 6.
  struct Case {
    tzVector3 at, velocity;
    bool carrier, lock;
  } const cases[] = {
      {V(1.0f, 0.0f, 0.0f), V(3.0f, 0.0f, 0.0f), true, true},     // 0.5
      {V(1.0f, 0.0f, 0.0f), V(2.4f, 0.0f, 0.0f), true, false},    // 0.4 is not above it
      {V(1.0f, 0.0f, 0.0f), V(-6.0f, 0.0f, 0.0f), true, false},   // running into the push: 0
      {V(1.0f, 0.0f, 0.0f), V(0.0f, 6.0f, 0.0f), true, false},    // across it: 0
      {V(0.0f, 1.0f, 0.0f), V(0.0f, 3.0f, 0.0f), true, true},     // beside the shover, pushed sideways
      {V(1.0f, 0.0f, 0.0f), V(6.0f, 0.0f, 0.0f), false, false},   // without the ball, never
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.velocity.x << "," << c.velocity.y << " carrier " << c.carrier);
    Runner(a, c.at, 0x8000);
    Runner(b, V(0.0f, 0.0f, 0.0f), 0);
    // Possession is set in each case after Runner, so that it does not depend on how the previous
    // contact left the ball.
    if (c.carrier)
      Give(a);
    else
      FreeBall(V(0.0f, 9.0f, BALL_RADIUS));
    Shoving(b, 8.0f);
    Touch(a, b, c.velocity);
    ASSERT_EQ(a->m_eActionState, ACTION_HIT_REACT);
    EXPECT_EQ(a->mActionHitReactActionVars.bDoFrameLock != 0, c.lock);
  }
  // The push starts where the two columns meet ahead of the shover: a carrier
  // beside that point is pushed straight sideways (seen from the shover's
  // centre the push would be half across, too weak to lock).
  for (cFielder* f : {a, b}) {
    // Both players get a body so that the contact point can be worked out from their columns. The
    // carrier at (0.5, 0.5) stands level with a point 0.5 ahead of the shover, so the push is
    // along +y and 2.7 / 6 = 0.45 locks. From the shover's centre it would be diagonal: 2.7 x
    // 0.707 / 6 is about 0.32, which does not.
    PhysicsCharacter* body = new PhysicsCharacter(0.25f, 1.0f);
    body->m_pAICharacter = f;
    f->m_pPhysicsCharacter = body;
  }
  Runner(a, V(0.5f, 0.5f, 0.0f), 0x8000);
  Runner(b, V(0.0f, 0.0f, 0.0f), 0);
  Give(a);
  Shoving(b, 8.0f);
  Touch(a, b, V(0.0f, 2.7f, 0.0f));
  ASSERT_EQ(a->m_eActionState, ACTION_HIT_REACT);
  EXPECT_TRUE(a->mActionHitReactActionVars.bDoFrameLock);
  for (cFielder* f : {a, b}) {
    // The test made these bodies, so it deletes them and clears the pointers before the match is
    // torn down, leaving no player pointing at freed memory.
    delete f->m_pPhysicsCharacter;
    f->m_pPhysicsCharacter = nullptr;
  }
}

// ---- slide tackles ------------------------------------------------------------------------------

TEST_F(FielderContactTest, ASlideTackleDecidesItsWinnerByWhereAndHowFastTheyMeet) {
  cFielder* a = m_Fielders[0][1];   // receives the callback
  cFielder* b = m_Fielders[1][1];   // slides along +x from the origin
  // The winner is named by role in the callback, not by side, because an equal head-on meeting
  // goes to a, the player who receives it.
  enum Winner { NOBODY, WINS_A, WINS_B };
  struct Case {
    const char* what;
    tzVector3 at;
    u16 facing;
    f32 aSlide;   // a's slide speed, 0: not sliding
    f32 bSpeed;
    Winner winner;
    bool fromBehind;
  } const cases[] = {
      {"behind the slider", V(-0.6f, 0.0f, 0.0f), 0x8000, 0.0f, 6.0f, NOBODY, false},
      {"beside it, just behind its front half", V(-0.01f, 0.6f, 0.0f), 0x8000, 0.0f, 6.0f, NOBODY, false},
      {"a runner met head on", V(0.6f, 0.0f, 0.0f), 0x8000, 0.0f, 6.0f, WINS_B, false},
      {"a runner from behind", V(0.6f, 0.0f, 0.0f), 0x0000, 0.0f, 6.0f, WINS_B, true},
      {"head-on sliders, a faster", V(0.6f, 0.0f, 0.0f), 0x8000, 7.0f, 6.0f, WINS_A, false},
      {"head-on sliders, equal", V(0.6f, 0.0f, 0.0f), 0x8000, 6.0f, 6.0f, WINS_A, false},
      {"head-on sliders, b faster", V(0.6f, 0.0f, 0.0f), 0x8000, 5.0f, 6.0f, WINS_B, false},
      {"a faster slider caught from behind", V(0.6f, 0.0f, 0.0f), 0x0000, 9.0f, 6.0f, WINS_B, true},
  };
  // Three questions are settled in order of weight. A player behind the slider's centre is not hit
  // at all, even at x = -0.01. One caught from behind loses whatever his speed, as 9 against 6
  // shows. Speeds are compared only between two sliders meeting head on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Runner(a, c.at, c.facing);
    Runner(b, V(0.0f, 0.0f, 0.0f), 0);
    if (c.aSlide > 0.0f) Sliding(a, c.aSlide);
    Sliding(b, c.bSpeed);
    // The ball is put out of reach, so the tackle is a foul on a player without it and cannot win
    // possession.
    FreeBall(V(0.0f, 9.0f, BALL_RADIUS));
    Raised();
    Touch(a, b, V(0, 0, 0));
    const std::vector<Noted> raised = Raised();
    const std::vector<Noted> fouls = Only(raised, GE_FOUL);
    // A miss leaves both players in the action they came with and books nobody.
    if (c.winner == NOBODY) {
      EXPECT_EQ(a->m_eActionState, c.aSlide > 0.0f ? ACTION_SLIDE_ATTACK : ACTION_RUNNING);
      EXPECT_EQ(b->m_eActionState, ACTION_SLIDE_ATTACK);
      EXPECT_TRUE(fouls.empty());
      continue;
    }
    cFielder* w = c.winner == WINS_A ? a : b;
    cFielder* l = c.winner == WINS_A ? b : a;
    EXPECT_EQ(l->m_eActionState, ACTION_SLIDE_ATTACK_REACT) << "the loser goes down";
    EXPECT_TRUE(w->mActionSlideAttackVars.bAttackSucceeded);
    EXPECT_EQ(w->m_ePenaltyCardStatus, PENALTY_CARD_YELLOW_1) << "the winner is booked";
    EXPECT_EQ(l->m_ePenaltyCardStatus, PENALTY_CARD_NONE);
    ASSERT_EQ(fouls.size(), 1u) << "a slide on a player without the ball";
    EXPECT_EQ(fouls[0].foul.pFouler, w);
    EXPECT_EQ(fouls[0].foul.pFoulee, l);
    // A tackle from behind still counts as won: the victim falls, the success flag is set and the
    // card is given. The slider nevertheless drops out of his slide into the fail reaction, unless
    // he holds the ball, which the next test covers.
    EXPECT_EQ(w->m_eActionState, c.fromBehind ? ACTION_SLIDE_FAIL_REACT : ACTION_SLIDE_ATTACK)
        << "from behind the slider fails";
    EXPECT_TRUE(Only(raised, GE_SLIDE_CONTACT).empty()) << "no ball won";
  }
}

// Possession separates these cases from the table above. The loose ball is first placed within the
// slider's reach, then handed to him before he slides, and the slide contact event is expected
// only when the tackle actually wins it.
TEST_F(FielderContactTest, FromTheFrontTheSliderTakesTheBallFromBehindOnlyAHoldingSliderStaysUp) {
  cFielder* a = m_Fielders[0][1];
  cFielder* b = m_Fielders[1][1];
  b->SetAIPad(Pad(1));
  ASSERT_NE(b->GetGlobalPad(), nullptr);
  // From the front, the free ball at the slider's feet.
  Runner(a, V(0.6f, 0.0f, 0.0f), 0x8000);
  Runner(b, V(0.0f, 0.0f, 0.0f), 0);
  Sliding(b, 6.0f);
  FreeBall(V(0.05f, 0.0f, BALL_RADIUS));
  Raised();
  Touch(a, b, V(0, 0, 0));
  EXPECT_EQ(m_Ball->GetOwner(), b);
  std::vector<Noted> won = Only(Raised(), GE_SLIDE_CONTACT);
  ASSERT_EQ(won.size(), 1u);
  EXPECT_EQ(won[0].attack.pAttacker, b);
  EXPECT_EQ(won[0].attack.nAttackerPadID, b->GetGlobalPad()->m_nPadNum);
  EXPECT_EQ(won[0].attack.pTarget, a);

  // From behind: the slider holding the ball keeps sliding, and takes nothing.
  Runner(a, V(0.6f, 0.0f, 0.0f), 0x0000);
  Runner(b, V(0.0f, 0.0f, 0.0f), 0);
  // He may still own the ball from the first tackle. Give releases and picks it up again, so the
  // starting point is the same either way.
  Give(b);
  Sliding(b, 6.0f);
  Raised();
  Touch(a, b, V(0, 0, 0));
  EXPECT_EQ(a->m_eActionState, ACTION_SLIDE_ATTACK_REACT);
  // Without the ball the same tackle from behind would put him in the fail reaction.
  EXPECT_EQ(b->m_eActionState, ACTION_SLIDE_ATTACK);
  EXPECT_EQ(m_Ball->GetOwner(), b);
  EXPECT_TRUE(Only(Raised(), GE_SLIDE_CONTACT).empty());

  // A player in his own hit is not slid into.
  Runner(a, V(0.6f, 0.0f, 0.0f), 0x8000);
  Runner(b, V(0.0f, 0.0f, 0.0f), 0);
  // Key 1 is before the lunge begins at key 4, so his own shove cannot land here. Being in the hit
  // action is enough to keep the slide from taking effect.
  Shoving(a, 1.0f);
  Sliding(b, 6.0f);
  Touch(a, b, V(0, 0, 0));
  EXPECT_EQ(a->m_eActionState, ACTION_HIT);
  EXPECT_EQ(b->m_ePenaltyCardStatus, PENALTY_CARD_NONE);
}

// ---- the booking ------------------------------------------------------------------------------------

TEST_F(FielderContactTest, EveryFoulAdvancesTheCardUpToRedAndRaisesItsEventWithTheTypesWorth) {
  // Runner is called once, outside the loop, so the fouler's card carries over from case to case:
  // none, first yellow, second yellow, red, and red from then on. The order of the table therefore
  // matters, and a new case placed among the first three would shift the cards expected after it.
  cFielder* fouler = m_Fielders[0][0];
  cFielder* fouled = m_Fielders[1][0];
  Runner(fouler, V(0, 0, 0), 0);
  Runner(fouled, V(1, 0, 0), 0x8000);
  // Ranges apart, so that the worth tells the type.
  Tweaks().fPowerupHitWithBallMinAmount = 0.1f, Tweaks().fPowerupHitWithBallMaxAmount = 0.15f;
  Tweaks().fPowerupHitNoBallMinAmount = 0.25f, Tweaks().fPowerupHitNoBallMaxAmount = 0.35f;
  Tweaks().fPowerupSlideWithBallMinAmount = 0.5f, Tweaks().fPowerupSlideWithBallMaxAmount = 0.55f;
  Tweaks().fPowerupSlideNoBallMinAmount = 0.7f, Tweaks().fPowerupSlideNoBallMaxAmount = 0.75f;
  struct Case {
    ePenaltyType type;
    f32 offTheBall;   // seconds since the fouled player lost the ball
    ePenaltyCardStatus card;
    u32 event;
    f32 lo, hi;
  } const cases[] = {
      {PEN_TYPE_HIT_NO_BALL, 5.0f, PENALTY_CARD_YELLOW_1, GE_FOUL_HIT_NO_BALL, 0.25f, 0.35f},
      {PEN_TYPE_HIT_WITH_BALL, 5.0f, PENALTY_CARD_YELLOW_2, GE_FOUL, 0.1f, 0.15f},
      {PEN_TYPE_SLIDE_NO_BALL, 5.0f, PENALTY_CARD_RED, GE_FOUL, 0.7f, 0.75f},
      {PEN_TYPE_SLIDE_WITH_BALL, 5.0f, PENALTY_CARD_RED, GE_FOUL, 0.5f, 0.55f},
      // Just off the ball counts as with it; 0.33 s is no longer just.
      {PEN_TYPE_HIT_NO_BALL, 0.2f, PENALTY_CARD_RED, GE_FOUL, 0.1f, 0.15f},
      {PEN_TYPE_SLIDE_NO_BALL, 0.2f, PENALTY_CARD_RED, GE_FOUL, 0.5f, 0.55f},
      {PEN_TYPE_HIT_NO_BALL, 0.33f, PENALTY_CARD_RED, GE_FOUL_HIT_NO_BALL, 0.25f, 0.35f},
      {PEN_TYPE_SLIDE_NO_BALL, 0.33f, PENALTY_CARD_RED, GE_FOUL, 0.7f, 0.75f},
      {static_cast<ePenaltyType>(7), 5.0f, PENALTY_CARD_RED, GE_FOUL, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " off the ball " << c.offTheBall);
    // The time off the ball can override the type passed in. At 0.2 s a shove booked as without
    // the ball is raised as GE_FOUL with a worth from 0.1 to 0.15, the range of a shove on the
    // carrier; at 0.33 s it keeps its own event and its range of 0.25 to 0.35.
    fouled->m_tBallUnPossessionTimer.SetSeconds(c.offTheBall);
    Raised();
    fouler->DoPenaltyCardBooking(fouled, c.type);
    EXPECT_EQ(fouler->m_ePenaltyCardStatus, c.card);
    const std::vector<Noted> raised = Raised();
    const std::vector<Noted> fouls = Only(raised, c.event);
    ASSERT_EQ(fouls.size(), 1u);
    // Exactly one of the two foul events may come out of a booking, so the other is checked to be
    // absent.
    EXPECT_EQ(Only(raised, c.event == GE_FOUL ? GE_FOUL_HIT_NO_BALL : GE_FOUL).size(), 0u);
    EXPECT_EQ(fouls[0].foul.pFouler, fouler);
    EXPECT_EQ(fouls[0].foul.pFoulee, fouled);
    // The worth is only required to lie within the range. Since the four ranges do not overlap,
    // landing in one identifies which pair of tweaks was used. The unknown type 7 matches none of
    // them and is worth 0, yet still raises the general foul.
    EXPECT_GE(fouls[0].foul.fPenaltyWorth, c.lo);
    EXPECT_LE(fouls[0].foul.fPenaltyWorth, c.hi);
  }
  EXPECT_EQ(fouled->m_ePenaltyCardStatus, PENALTY_CARD_NONE);
  // A range above 1 is worth 1.
  Tweaks().fPowerupHitWithBallMinAmount = 1.2f, Tweaks().fPowerupHitWithBallMaxAmount = 1.4f;
  Raised();
  fouler->DoPenaltyCardBooking(fouled, PEN_TYPE_HIT_WITH_BALL);
  const std::vector<Noted> capped = Only(Raised(), GE_FOUL);
  ASSERT_EQ(capped.size(), 1u);
  EXPECT_FLOAT_EQ(capped[0].foul.fPenaltyWorth, 1.0f);
}

// The card must not depend on the event being available. Events are raised without dispatching
// until the pool refuses one, so the booking finds no free record, and the card has to move on
// regardless.
TEST_F(FielderContactTest, WithoutAnEventTheCardStillAdvances) {
  cFielder* fouler = m_Fielders[0][0];
  cFielder* fouled = m_Fielders[1][0];
  Runner(fouler, V(0, 0, 0), 0);
  // Every record of the pool in use.
  int taken = 0;
  while (GameEvents::Raise(GE_FIELDER_TIMED_ACTION) && taken < 100000) ++taken;
  fouler->DoPenaltyCardBooking(fouled, PEN_TYPE_HIT_NO_BALL);
  EXPECT_EQ(fouler->m_ePenaltyCardStatus, PENALTY_CARD_YELLOW_1);
  // Dispatching here empties the queue that the loop filled.
  Raised();
}

// ---- the wall ----------------------------------------------------------------------------------------

TEST_F(FielderContactTest, APlayerThrownIntoTheWallBeyondTheGoalMouthIsElectrocuted) {
  // The fence's spark draws a patch at once: the GL core's memory, state,
  // matrices and views, started once.
  static const bool s_GLStarted = [] {
    // This runs inside the initialiser of a function-local static, so the startup happens once per
    // process even if the test is repeated.
    glxInitMemory();
    gl_StateStartup();
    gl_MatrixStartup();
    gl_ViewStartup();
    return true;
  }();
  (void)s_GLStarted;
  gl_ViewReset();
  cFielder* f = m_Fielders[0][1];
  // The boundary is one unit beyond the net width and applies on both sides of the centre. The
  // cases 0.05 inside and 0.05 outside pin it down, with y = 12 and y = -12 lying clearly past it.
  const f32 mouth = cNet::GetNetWidth() + 1.0f;
  struct Case {
    eFielderActionState action;
    f32 y;
    bool shocked;
  } const cases[] = {
      {ACTION_HIT_REACT, 12.0f, true},         {ACTION_BOMB_REACT, -12.0f, true},
      {ACTION_STS_HIT_REACT, 12.0f, true},     {ACTION_SHELL_REACT, 12.0f, false},
      {ACTION_RUNNING, 12.0f, false},          {ACTION_HIT_REACT, mouth - 0.05f, false},
      {ACTION_HIT_REACT, -(mouth - 0.05f), false}, {ACTION_HIT_REACT, mouth + 0.05f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "action " << c.action << " y " << c.y);
    Runner(f, V(21.0f, c.y, 0.0f), 0);
    // Set after Runner, which would put him back to running. Of the reactions tried, those to a
    // hit, a bomb and a super shot hit lead to the shock; a shell reaction or plain running into
    // the same spot does not.
    f->m_eActionState = c.action;
    CollisionPlayerWallData d;
    d.pPlayer = f;
    d.position = V(21.5f, c.y, 1.0f);
    d.normal = V(-1.0f, 0.0f, 0.0f);
    f->CollideWithWallCallback(&d);
    EXPECT_EQ(f->m_eActionState == ACTION_ELECTROCUTION, c.shocked);
    // Ends the electrocution before the next case stands him up again.
    f->m_eActionState = ACTION_RUNNING;
  }
  // A carried ball stops following its clip and rolls with the player.
  Runner(f, V(0.0f, 14.0f, 0.0f), 0);
  Give(f);
  // This player is running and not thrown, so the change of ball rotation does not depend on the
  // shock. The wall is now a side one, with its normal along -y.
  f->m_eBallRotationMode = BRM_ANIMATED;
  CollisionPlayerWallData d;
  d.pPlayer = f;
  d.position = V(0.0f, 14.5f, 1.0f);
  d.normal = V(0.0f, -1.0f, 0.0f);
  f->CollideWithWallCallback(&d);
  EXPECT_EQ(f->m_eBallRotationMode, BRM_MATCH_VELOCITY);
  gl_ViewReset();
}

// ---- the boss, the biter and blasts ------------------------------------------------------------------

TEST_F(FielderContactTest, TheBossKnocksTheBallAwayAndThePlayerDownUnlessProtected) {
  cFielder* f = m_Fielders[0][1];
  Gorath boss;
  // The boss stands off both axes from the player, so the direction in which the ball is sent has
  // an x and a y part to check.
  boss.mv3Position = V(-1.0f, 0.5f, 0.0f);
  // The protected part of a super shot: nothing at all.
  Runner(f, V(0, 0, 0), 0);
  Give(f);
  // The boss and the biter respect isInUnbreakablePart, while the freeze and the other items are
  // tested against isCurrentlyInvincible. The two flags are separate, so a change to one does not
  // cover the other group.
  f->mActionShootToScoreVars.isInUnbreakablePart = true;
  m_Ball->m_pPassTarget = f;
  f->CollideWithGorathCallback(&boss);
  EXPECT_EQ(m_Ball->GetOwner(), f);
  EXPECT_EQ(m_Ball->m_pPassTarget, f);
  EXPECT_EQ(f->m_eActionState, ACTION_RUNNING);
  EXPECT_FALSE(Has(Dispatch(), GE_GORATH_FIELDER_CONTACT));

  for (bool down : {false, true}) {
    SCOPED_TRACE(down);
    Runner(f, V(0, 0, 0), 0);
    Give(f);
    if (down) KnockDown(f);
    // The ball is dressed as a live shot with damage, a chip, a target and spin, so the checks
    // below can show that the knock ends each of them.
    m_Ball->mbCanDamage = true;
    m_Ball->mbIsChipShot = true;
    m_Ball->mpDamageTarget = m_Fielders[1][0];
    m_Ball->m_pPhysicsBall->m_bUseMagnusEffect = true;
    // Discards what the set-up raised, so that the contact event found later belongs to the boss.
    Dispatch();
    f->CollideWithGorathCallback(&boss);
    EXPECT_EQ(m_Ball->GetOwner(), nullptr) << "the ball goes";
    const tzVector3 at = m_Ball->m_v3Position;
    // The ball leaves along the line from the boss through the ball at twice their separation. A
    // ball at (0.5, 0) would get (2 x 1.5, 2 x -0.5) = (3, -1). The upward part is only bounded,
    // from 3 up to but not including 7.
    EXPECT_NEAR(m_Ball->m_v3Velocity.x, 2.0f * (at.x - boss.mv3Position.x), 1e-4f);
    EXPECT_NEAR(m_Ball->m_v3Velocity.y, 2.0f * (at.y - boss.mv3Position.y), 1e-4f);
    EXPECT_GE(m_Ball->m_v3Velocity.z, 3.0f);
    EXPECT_LT(m_Ball->m_v3Velocity.z, 7.0f);
    EXPECT_FALSE(m_Ball->mbCanDamage);
    EXPECT_FALSE(m_Ball->mbIsChipShot);
    EXPECT_EQ(m_Ball->mpDamageTarget, nullptr);
    EXPECT_FALSE(m_Ball->m_pPhysicsBall->m_bUseMagnusEffect);
    // A player who was already down loses the ball just the same, but raises no contact event.
    EXPECT_EQ(Has(Dispatch(), GE_GORATH_FIELDER_CONTACT), !down);
    EXPECT_EQ(f->m_eActionState, ACTION_HIT_REACT);
  }
}

TEST_F(FielderContactTest, TheBiterBlowsAnAirbornePlayerAwayAndSquashesOneOnTheGround) {
  cFielder* f = m_Fielders[0][1];
  // The air test reads the player's pose, so he needs one before PoseAt can raise or lower it.
  m_Clips.GivePose(f);
  Grindel biter;
  biter.mv3Velocity = V(0.0f, 3.0f, 0.0f);
  for (bool air : {false, true}) {
    SCOPED_TRACE(air);
    Runner(f, V(0, 0, 0), 0);
    fielderclips::FielderClips::PoseAt(f, V(0.0f, 0.0f, air ? 1.5f : 0.0f));
    // Checks the premise first: if the pose did not decide this, the two reactions below would
    // prove nothing.
    ASSERT_EQ(f->IsCharacterInAir(), air);
    m_Ball->m_pPassTarget = f;
    f->CollideWithChainCallback(&biter);
    EXPECT_EQ(f->m_eActionState, air ? ACTION_BOMB_REACT : ACTION_SQUISH_REACT);
    EXPECT_EQ(m_Ball->m_pPassTarget, nullptr) << "the pass to him ends";
  }
  // The protected part of a super shot.
  Runner(f, V(0, 0, 0), 0);
  // He is posed on the ground, where the biter would squash him, so staying in the running action
  // is due to the protection.
  fielderclips::FielderClips::PoseAt(f, V(0.0f, 0.0f, 0.0f));
  f->mActionShootToScoreVars.isInUnbreakablePart = true;
  f->CollideWithChainCallback(&biter);
  EXPECT_EQ(f->m_eActionState, ACTION_RUNNING);
}

TEST_F(FielderContactTest, ABlastDirtiesAndThrowsThePlayerButNotAfterTheWhistle) {
  cFielder* f = m_Fielders[0][1];
  Runner(f, V(0, 0, 0), 0);
  f->m_eActionState = ACTION_POST_WHISTLE;
  // Starting from zero makes the amounts below readable as what one blast adds. Runner leaves both
  // fields alone, so they carry over into the next block.
  f->m_Dirt = f->m_MinDirt = 0.0f;
  f->CollideWithBlastikCallback(V(1.0f, 0.0f, 0.0f), 2.0f);
  EXPECT_EQ(f->m_eActionState, ACTION_POST_WHISTLE);
  EXPECT_EQ(f->m_Dirt, 0.0f);

  Runner(f, V(0, 0, 0), 0);
  f->CollideWithBlastikCallback(V(1.0f, 0.0f, 0.0f), 2.0f);
  EXPECT_EQ(f->m_eActionState, ACTION_BOMB_REACT);
  EXPECT_GE(f->m_Dirt, 0.5f);
  EXPECT_LT(f->m_Dirt, 0.9f);
  EXPECT_GE(f->m_MinDirt, 0.0f);
  EXPECT_LT(f->m_MinDirt, 0.05f);
  // Both amounts have their caps.
  Runner(f, V(0, 0, 0), 0);
  f->m_Dirt = 0.8f;
  f->m_MinDirt = 0.199f;
  // One blast adds at least 0.5, so 0.8 passes 1 at the first and has to be held there. The
  // minimum grows by less than 0.05 at a time; starting at 0.199, it has room for just 0.001
  // before its cap of 0.2.
  for (int i = 0; i < 5; ++i) f->CollideWithBlastikCallback(V(1.0f, 0.0f, 0.0f), 2.0f);
  EXPECT_FLOAT_EQ(f->m_Dirt, 1.0f);
  EXPECT_LE(f->m_MinDirt, 0.2f);
  EXPECT_GT(f->m_MinDirt, 0.199f);
}

// ---- the items -------------------------------------------------------------------------------------

TEST_F(FielderContactTest, AFreezeHoldsAPlayerStillAndTakesHisBallButSparesTheInvincibleAndTheFrozen) {
  // A refused freeze has to leave no trace: the callback returns false, the speed stays and the
  // timer is not touched. For a player already frozen this means his 0.5 s runs on and is not
  // renewed to 1.5 s.
  cFielder* f = m_Fielders[0][1];
  Tweaks().fFreezeShellFrozenTime = 1.5f;
  struct Case {
    const char* what;
    bool star, superShot, frozen;
  } const refused[] = {{"the star", true, false, false},
                       {"a super shot's protection", false, true, false},
                       {"already frozen", false, false, true}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    Runner(f, V(0, 0, 0), 0);
    f->m_ePowerup = c.star ? POWER_UP_STAR : POWER_UP_NONE;
    f->mActionShootToScoreVars.isCurrentlyInvincible = c.superShot;
    if (c.frozen) f->m_tFrozenTimer.SetSeconds(0.5f);
    f->m_fActualSpeed = 4.0f;
    EXPECT_FALSE(f->CollideWithFreezeCallback());
    EXPECT_FLOAT_EQ(f->m_fActualSpeed, 4.0f);
    EXPECT_FLOAT_EQ(f->m_tFrozenTimer.GetSeconds(), c.frozen ? 0.5f : 0.0f);
  }
  // Running with the ball, turbo and the super shot all need the ball he has just lost, so they
  // fall back to plain running. A pass is left as it is.
  for (eFielderActionState action : {ACTION_RUNNING_WB, ACTION_RUNNING_WB_TURBO, ACTION_SHOOT_TO_SCORE, ACTION_PASS}) {
    SCOPED_TRACE(action);
    Runner(f, V(0, 0, 0), 0);
    Give(f);
    f->m_eActionState = action;
    f->m_fActualSpeed = f->m_fDesiredSpeed = 5.0f;
    f->m_v3Velocity = V(5.0f, 0.0f, 0.0f);
    // The meter is left active and part filled, to show that the freeze both stops it and empties
    // it.
    f->m_pShotMeter->m_eShotMeterState = SHOT_METER_ACTIVE;
    f->m_pShotMeter->m_fTime = 0.4f;
    m_Ball->m_pPassTarget = f;
    EXPECT_TRUE(f->CollideWithFreezeCallback());
    EXPECT_NEAR(f->m_tFrozenTimer.GetSeconds(), 1.5f, 1e-3f);
    EXPECT_EQ(f->m_fActualSpeed, 0.0f);
    EXPECT_EQ(f->m_fDesiredSpeed, 0.0f);
    EXPECT_EQ(f->m_v3Velocity.x, 0.0f);
    EXPECT_EQ(m_Ball->GetOwner(), nullptr) << "the ball is knocked loose";
    EXPECT_EQ(f->m_eActionState, action == ACTION_PASS ? ACTION_PASS : ACTION_RUNNING);
    EXPECT_EQ(f->m_pShotMeter->m_eShotMeterState, SHOT_METER_INACTIVE);
    EXPECT_EQ(f->m_pShotMeter->m_fTime, 0.0f);
  }
}

// Each of the four hits is tried against each of the five guards, and only the unguarded player
// may react. The guards do not leak from one case to the next, because Runner clears the action,
// the star and the super shot variables.
TEST_F(FielderContactTest, ItemsAndFragmentsPassOverTheFallenTheInvincibleAndAfterTheWhistle) {
  cFielder* f = m_Fielders[0][1];
  enum Hit { BANANA, SMALL_SHELL, LARGE_SHELL, FRAGMENT };
  struct Case {
    Hit hit;
    eFielderActionState reaction;
  } const hits[] = {{BANANA, ACTION_BANANA_REACT},
                    {SMALL_SHELL, ACTION_SHELL_REACT},
                    {LARGE_SHELL, ACTION_SQUISH_REACT},
                    {FRAGMENT, ACTION_SHELL_REACT}};
  // Gives the four callbacks one signature. The fragment's result is not passed on, so its branch
  // returns a fixed true, and the loop leaves it out of the check on the return value.
  const auto strike = [f](Hit hit) {
    switch (hit) {
      case BANANA: return f->CollideWithBananaCallback(V(0.5f, 0, 0));
      case SMALL_SHELL: return f->CollideWithShellCallback(POWERUPSIZE_SMALL, V(0.5f, 0, 0), V(-4.0f, 0, 0));
      case LARGE_SHELL: return f->CollideWithShellCallback(POWERUPSIZE_LARGE, V(0.5f, 0, 0), V(-4.0f, 0, 0));
      case FRAGMENT: f->CollideWithSidelineFragmentCallback(V(0.5f, 0, 0), V(-4.0f, 0, 0)); return true;
    }
    return false;
  };
  enum Guard { NONE, DOWN, WHISTLE, STAR, SUPER_SHOT };
  for (const Case& c : hits) {
    for (Guard g : {NONE, DOWN, WHISTLE, STAR, SUPER_SHOT}) {
      SCOPED_TRACE(testing::Message() << "hit " << c.hit << " guard " << g);
      Runner(f, V(0, 0, 0), 0);
      if (g == DOWN) KnockDown(f);
      if (g == WHISTLE) f->m_eActionState = ACTION_POST_WHISTLE;
      if (g == STAR) f->m_ePowerup = POWER_UP_STAR;
      if (g == SUPER_SHOT) f->mActionShootToScoreVars.isCurrentlyInvincible = true;
      // Read after the guard is applied, because being down or after the whistle is itself an
      // action and must be the one that survives.
      const eFielderActionState before = f->m_eActionState;
      m_Ball->m_pPassTarget = f;
      const bool took = strike(c.hit);
      if (c.hit != FRAGMENT) {
        EXPECT_EQ(took, g == NONE);
      }
      EXPECT_EQ(f->m_eActionState, g == NONE ? c.reaction : before);
      // The pass target doubles as a sign of whether the hit was taken, which also covers the
      // fragment, whose return value says nothing.
      EXPECT_EQ(m_Ball->m_pPassTarget, g == NONE ? nullptr : f) << "a pass to him ends with the hit";
      m_Ball->m_pPassTarget = nullptr;
    }
  }
}

}  // namespace matchcoretest
