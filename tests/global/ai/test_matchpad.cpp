// Field players in a match under a pad or a direction: a pad's steering,
// shots, passes and power-ups, a human kick-off, and the presentation's
// directions run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/global/src/math/polar.h"
#include "global/src/ai/decisionentity.h"
#include "global/src/ai/field.h"
#include "global/src/ai/formation.h"
#include "global/src/ai/shotmeter.h"
#include "tests/global/ai/match_test.h"

namespace matchcoretest {

// ---- a pad and the directions in a match -----------------------------------------------------------

// A pad whose stick and one just-pressed control (an action) the case sets.
class ButtonPad : public playertest::ScriptedStickPad {
public:
  bool PlatJustPressed(int button, bool remap) override { return remap && button == m_nJustPressed; }
  int m_nJustPressed = PAD_NONE;
};

class PadPlayTest : public MatchTest {
protected:
  void SetUp() override {
    MatchTest::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    // Every field player decides when it needs to (the budget has its own
    // cases).
    g_bCalcDesireCheckThoughtDisabled = true;
    // And desires last just the time they are given.
    m_SavedSpread = g_fDesireDurationRandomRange;
    g_fDesireDurationRandomRange = 0.0f;
    // A mouth of a stadium's size (the stadium sets the nets' sizes).
    m_SavedNet[0] = cNet::m_fNetWidth;
    m_SavedNet[1] = cNet::m_fNetHeight;
    cNet::m_fNetWidth = 3.2f;
    cNet::m_fNetHeight = 1.8f;
    // The computer's plays are set aside: only the pad and the directions
    // move the players.
    for (int i = 0; i < NUM_DECISION_ENTITY_ENTRIES; ++i) {
      m_SavedScripts[i] = g_pDecisionEntities[i].m_pDTF;
      if (g_pDecisionEntities[i].GetType() == DECISION_ENTITY_PLAY) g_pDecisionEntities[i].m_pDTF = nullptr;
    }
  }
  void TearDown() override {
    for (int i = 0; i < NUM_DECISION_ENTITY_ENTRIES; ++i) g_pDecisionEntities[i].m_pDTF = m_SavedScripts[i];
    g_bCalcDesireCheckThoughtDisabled = false;
    g_fDesireDurationRandomRange = m_SavedSpread;
    cNet::m_fNetWidth = m_SavedNet[0];
    cNet::m_fNetHeight = m_SavedNet[1];
    for (cTeam& team : m_Teams) {
      delete team.m_pFormationManager;
      team.m_pFormationManager = nullptr;
    }
    FormationManager::UnloadFormationSets();
    MatchTest::TearDown();
  }
  // The carrier holds the ball where it stands.
  void Carry(cFielder* f, const tzVector3& at) {
    Place(f, at);
    PlaceBall(V(at.x, at.y, BALL_RADIUS));
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    m_Ball->ClearPassTarget();
    m_Ball->ClearShotInProgress();
    f->m_tNoPickupTimer.m_uPackedTime = 0;
    // Whatever it did or meant before is over.
    f->CleanUpAction();
    f->m_tDesireDuration.m_uPackedTime = 0;
    f->PickupBall(m_Ball);
  }
  static const FielderTweaks& Tweaks(const cFielder* f) { return *static_cast<const FielderTweaks*>(f->m_pTweaks); }
  static u16 AngleTo(const cPlayer* p, const tzVector3& to) {
    tzPolar polar;
    tzCartesianToPolar(polar, to.x - p->m_v3Position.x, to.y - p->m_v3Position.y);
    return polar.a;
  }
  static s32 AngleApart(u16 a, u16 b) {
    const s32 d = static_cast<s16>(static_cast<u16>(a - b));
    return d < 0 ? -d : d;
  }
  std::vector<u32> EventsOfStep() {
    Play(kTick);
    return Dispatch();
  }

  f32 m_SavedNet[2] = {};
  f32 m_SavedSpread = 0.0f;
  DecisionFunction m_SavedScripts[NUM_DECISION_ENTITY_ENTRIES] = {};
};

TEST_F(PadPlayTest, APadSteersShootsAndPassesFromAnywhere) {
  ButtonPad pad;
  pad.m_nPadNum = 0;
  AIPadManager::mAIPads[0].m_pGlobalPad = &pad;
  cFielder* carrier = m_Fielders[0][0];
  carrier->SetAIPad(Pad(0));
  ASSERT_EQ(carrier->GetGlobalPad(), &pad);
  Carry(carrier, V(-5.0f, 0.0f, 0.0f));
  // An opponent at its shoulder: a human is not made to pass.
  Place(m_Fielders[1][0], V(-4.0f, 0.5f, 0.0f));
  pad.polarAnalogLeft = {0x4000, 1.0f};
  Play(kTick);
  EXPECT_EQ(m_Ball->GetOwner(), carrier);
  EXPECT_EQ(carrier->m_aDesiredFacingDirection, 0x4000) << "the stick, turned by the camera's remap";
  EXPECT_FLOAT_EQ(carrier->m_fDesiredSpeed, Tweaks(carrier).fRunningWBSpeed);
  EXPECT_EQ(carrier->m_eAnimID, ANIM_RUN_START_WB_900) << "from a stand, a start turning left";
  pad.polarAnalogLeft = {0x4000, 0.0f};
  Play(kTick);
  EXPECT_FLOAT_EQ(carrier->m_fDesiredSpeed, 0.0f) << "the stick at rest";
  // Shoot, 25 m from the line.
  pad.m_nJustPressed = PAD_SHOOT;
  Play(kTick);
  pad.m_nJustPressed = PAD_NONE;
  EXPECT_EQ(carrier->m_eActionState, ACTION_SHOT) << "the control let go at once";
  for (int step = 0; step < 60 && m_Ball->GetOwner() == carrier; ++step) Play(kTick);
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  EXPECT_FALSE(carrier->mActionShotVars.bIsChipShot);
  // Pass.
  Carry(carrier, V(-5.0f, 0.0f, 0.0f));
  TakeEvents();
  pad.m_nJustPressed = PAD_PASS;
  std::vector<u32> raised = EventsOfStep();
  pad.m_nJustPressed = PAD_NONE;
  ASSERT_EQ(carrier->m_eActionState, ACTION_PASS) << "the pass clip plays";
  EXPECT_FALSE(carrier->mActionPassingVars.bVolleyPass);
  EXPECT_TRUE(carrier->mActionPassingVars.bAllowLeadPass);
  for (int step = 0; step < 30 && m_Ball->GetOwner() == carrier; ++step) raised = EventsOfStep();
  EXPECT_TRUE(Has(raised, GE_PASS));
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  ASSERT_NE(m_Ball->GetPassTarget(), nullptr);
  EXPECT_TRUE(carrier->IsOnSameTeam(m_Ball->GetPassTarget()));
}

TEST_F(PadPlayTest, APadsUseControlTakesUpItsSidesPowerupWhenItMay) {
  ButtonPad pad;
  pad.m_nPadNum = 0;
  AIPadManager::mAIPads[0].m_pGlobalPad = &pad;
  cFielder* user = m_Fielders[0][1];
  const tPowerupSlot none{};
  const tPowerupSlot shell{POWER_UP_GREEN_SHELL, 1};
  const tPowerupSlot banana{POWER_UP_BANANA, 3};
  const tPowerupSlot mushroom{POWER_UP_MUSHROOM, 1};
  struct Case {
    const char* what;
    tPowerupSlot slots[2];
    int control;
    bool fallen, star, throwing, superShot;
    bool used;
    ePowerUpType kind;   // what is used
    int items;           // items thrown at the throw clip's release
  };
  const Case cases[] = {
      {"a shell in slot 0", {shell, banana}, PAD_USE, false, false, false, false, true, POWER_UP_GREEN_SHELL, 1},
      {"slot 1 moves up first", {none, banana}, PAD_USE, false, false, false, false, true, POWER_UP_BANANA, 3},
      {"nothing queued", {none, none}, PAD_USE, false, false, false, false, false, POWER_UP_NONE, 0},
      {"another control", {shell, none}, PAD_SHOOT, false, false, false, false, false, POWER_UP_NONE, 0},
      {"on the ground a shell still flies", {shell, none}, PAD_USE, true, false, false, false, true,
       POWER_UP_GREEN_SHELL, 1},
      {"on the ground no mushroom", {mushroom, shell}, PAD_USE, true, false, false, false, false, POWER_UP_NONE, 0},
      {"under the star", {shell, none}, PAD_USE, false, true, false, false, false, POWER_UP_NONE, 0},
      {"a throw under way", {shell, none}, PAD_USE, false, false, true, false, false, POWER_UP_NONE, 0},
      {"the captain's super shot", {shell, none}, PAD_USE, false, false, false, true, false, POWER_UP_NONE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_pGame->ResetPowerups(true);
    user->SetAIPad(Pad(0));
    ASSERT_EQ(user->GetGlobalPad(), &pad);
    Place(user, V(-5.0f, 0.0f, 0.0f));
    m_Teams[0].m_ePowerupList[0] = c.slots[0];
    m_Teams[0].m_ePowerupList[1] = c.slots[1];
    if (c.fallen)
      KnockDown(user);
    else
      StandUp(user);
    user->m_ePowerup = c.star ? POWER_UP_STAR : POWER_UP_NONE;
    user->m_tPowerupEffectTime.SetSeconds(c.star ? 5.0f : 0.0f);
    user->m_nPowerupAnimID = c.throwing ? ANIM_THROW_POWERUP_LEFT : -1;
    g_pGame->mbCaptainShotToScoreOn = c.superShot;
    pad.m_nJustPressed = c.control;
    Play(kTick);
    pad.m_nJustPressed = PAD_NONE;
    const int queued = (m_Teams[0].m_ePowerupList[0].type != POWER_UP_NONE) +
                       (m_Teams[0].m_ePowerupList[1].type != POWER_UP_NONE);
    const int before = (c.slots[0].type != POWER_UP_NONE) + (c.slots[1].type != POWER_UP_NONE);
    EXPECT_EQ(queued, c.used ? before - 1 : before) << "the used power-up leaves the queue";
    if (c.used) {
      // Slot 0 (filled from slot 1 when it was empty) went; the other stays.
      EXPECT_EQ(m_Teams[0].m_ePowerupList[0].type, POWER_UP_NONE);
      EXPECT_EQ(m_Teams[0].m_ePowerupList[1].type, c.slots[0].type == POWER_UP_NONE ? POWER_UP_NONE : c.slots[1].type);
      EXPECT_EQ(user->m_ePowerup, c.kind) << "held until the throw clip's release";
      EXPECT_GE(user->m_nPowerupAnimID, 0) << "the throw clip";
    }
    Play(kTick);
    int items = 0;
    for (const PowerupBase* item : g_pPowerups) items += item != nullptr && item->m_eType == c.kind;
    EXPECT_EQ(items, 0) << "nothing leaves the hand before the release tag";
    // The throw clip's release tag (these bare players have no power-up layer to play it on).
    if (c.used) user->ThrowPowerup();
    for (const PowerupBase* item : g_pPowerups) items += item != nullptr && item->m_eType == c.kind;
    EXPECT_EQ(items, c.items);
    g_pGame->mbCaptainShotToScoreOn = false;
    user->m_ePowerup = POWER_UP_NONE;
    user->m_nPowerupAnimID = -1;
    StandUp(user);
  }
  g_pGame->ResetPowerups(true);
}

TEST_F(PadPlayTest, AHumanKickOffTakerPassesWhenItLikesOrWhenItsWaitRunsOut) {
  ButtonPad pad;
  pad.m_nPadNum = 0;
  AIPadManager::mAIPads[0].m_pGlobalPad = &pad;
  cFielder* captain = m_Fielders[0][0];
  struct Case {
    f32 pressAt;   // negative: never
    f32 passAt;
  };
  for (const Case c : {Case{0.5f, 0.5f}, Case{-1.0f, 2.0f}}) {
    SCOPED_TRACE(c.pressAt);
    g_pGame->m_eGameState = GS_KICKOFF;
    Carry(captain, V(-0.5f, 0.0f, 0.0f));
    captain->SetAIPad(Pad(0));
    TakeEvents();
    GameEvents::Raise(GE_POST_RESET);
    Dispatch();
    ASSERT_TRUE(captain->mbCanKickoff);
    f32 taken = -1.0f, released = -1.0f;
    for (int step = 1; step <= 150 && released < 0.0f; ++step) {
      const f32 t = static_cast<f32>(step) * kTick;
      pad.m_nJustPressed = c.pressAt >= 0.0f && std::fabs(t - c.pressAt) < 0.5f * kTick ? PAD_PASS : PAD_NONE;
      const std::vector<u32> raised = EventsOfStep();
      if (taken < 0.0f && Has(raised, GE_FIELDER_TIMED_ACTION)) {
        taken = t;
        EXPECT_EQ(captain->m_eActionState, ACTION_PASS) << "the kick-off is a pass clip";
        EXPECT_FALSE(captain->mActionPassingVars.bAllowLeadPass) << "to the feet";
      }
      if (m_Ball->GetOwner() != captain) released = t;
    }
    pad.m_nJustPressed = PAD_NONE;
    // (The wait's timer counts in whole 1/1024-s units.)
    EXPECT_NEAR(taken, c.passAt, 4.0f * kTick) << "the kick-off's event";
    EXPECT_NEAR(released - taken, g_fPassReleaseTime, 2.0f * kTick) << "the ball leaves with the clip";
    EXPECT_EQ(g_pGame->m_eGameState, GS_GAMEPLAY);
    EXPECT_FALSE(captain->mbCanKickoff);
    EXPECT_TRUE(captain->IsOnSameTeam(m_Ball->GetPassTarget()));
    // The pad went with the pass: everyone lets go of it.
    for (cPlayer* p : m_Teams[0].m_pPlayers) p->SetAIPad(nullptr);
  }
}

// The first of the match's characters for the length of a case.
class FirstCharacter {
public:
  explicit FirstCharacter(cCharacter* c) : m_Saved(g_pCharacters[0]) { g_pCharacters[0] = c; }
  ~FirstCharacter() { g_pCharacters[0] = m_Saved; }
  FirstCharacter(const FirstCharacter&) = delete;
  FirstCharacter& operator=(const FirstCharacter&) = delete;

private:
  cCharacter* m_Saved;
};

TEST_F(PadPlayTest, ADirectedPlayerRunsToItsPlaceAndTheFirstCharacterSaysWhenItIsThereAfterAGoalOrTheGame) {
  cFielder* first = m_Fielders[0][0];
  cFielder* away = m_Fielders[1][0];
  cFielder* nearly = m_Fielders[0][1];
  const FirstCharacter firstCharacter(first);
  struct Case {
    eGameState state;
    bool says;
  };
  for (const Case c : {Case{GS_POST_GOAL, true}, Case{GS_END_GAME, true}, Case{GS_GAMEPLAY, false},
                       Case{GS_KICKOFF, false}}) {
    SCOPED_TRACE(c.state);
    g_pGame->m_eGameState = c.state;
    Directions places = SomePlaces();
    places.home[0] = V(-10.0f, 4.0f, 0.0f);
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
        Place(m_Fielders[side][i], V(side == 0 ? -10.0f : 10.0f, -6.0f + 4.0f * static_cast<f32>(i), 0.0f));
        m_Fielders[side][i]->m_eActionState = ACTION_RUNNING;
        m_Fielders[side][i]->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
      }
    RaiseDirections(places);
    Dispatch();
    // On its way, in play or not: at full speed toward its place.
    std::vector<u32> raised = EventsOfStep();
    EXPECT_EQ(std::count(raised.begin(), raised.end(), GE_PLAYER_IN_POSITION), 0);
    ASSERT_EQ(first->m_eFielderDesireState, FIELDERDESIRE_RUN_TO_LOCATION);
    EXPECT_EQ(first->m_v3DesiredPosition.x, places.home[0].x);
    EXPECT_EQ(first->m_v3DesiredPosition.y, places.home[0].y);
    EXPECT_FLOAT_EQ(first->m_fDesiredSpeed, Tweaks(first).fRunningTurboSpeed) << "far seeking";
    // (Steered around the players it avoids on the way.)
    EXPECT_LE(AngleApart(first->m_aDesiredFacingDirection, AngleTo(first, places.home[0])), 0x1800);

    // The first character and another arrive in the same update; a third is
    // just short.
    Place(first, V(places.home[0].x + 0.99f, places.home[0].y, 0.0f));
    Place(away, V(places.away[0].x, places.away[0].y + 0.5f, 0.0f));
    Place(nearly, V(places.home[1].x - 1.01f, places.home[1].y, 0.0f));
    raised = EventsOfStep();
    EXPECT_EQ(std::count(raised.begin(), raised.end(), GE_PLAYER_IN_POSITION), c.says ? 1 : 0);
    EXPECT_EQ(first->m_tDesireDuration.m_uPackedTime, 0u) << "there: the desire has ended";
    EXPECT_EQ(away->m_tDesireDuration.m_uPackedTime, 0u);
    EXPECT_GT(nearly->m_tDesireDuration.m_uPackedTime, 0u);
    raised = EventsOfStep();
    EXPECT_EQ(std::count(raised.begin(), raised.end(), GE_PLAYER_IN_POSITION), 0) << "said once";
    // Out of play it waits; in play its own play sends it on.
    if (c.state != GS_GAMEPLAY) {
      EXPECT_EQ(first->m_eFielderDesireState, FIELDERDESIRE_WAIT);
    }
    EXPECT_EQ(nearly->m_eFielderDesireState, FIELDERDESIRE_RUN_TO_LOCATION);
  }
}

TEST_F(PadPlayTest, AQueuedDirectionStartsOnceThePlayerIsUpAndDoneWithItsKickAndEndsWithItsTime) {
  g_pGame->m_eGameState = GS_POST_GOAL;
  cFielder* kicker = m_Fielders[0][2];
  cFielder* downed = m_Fielders[0][3];
  // A short pass clip playing out, and a fall of a whole second.
  m_Clips.SetKeys(ANIM_PASS_1200, 6);
  kicker->m_eActionState = ACTION_PASS;
  // Each finishes its action first.
  kicker->InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f);
  downed->InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f);
  kicker->m_eActionState = ACTION_PASS;
  downed->m_eActionState = ACTION_BANANA_REACT;
  m_Clips.Play(kicker, ANIM_PASS_1200, 0.0f, 0.0f);
  downed->m_eActionState = ACTION_BANANA_REACT;
  m_Clips.Play(downed, ANIM_BANANA_REACT_1200, 0.0f, 0.0f);
  const Directions places = SomePlaces();
  RaiseDirections(places);
  Dispatch();
  ASSERT_EQ(kicker->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_RUN_TO_LOCATION);
  ASSERT_EQ(downed->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_RUN_TO_LOCATION);
  int ended[2] = {-1, -1};
  int started[2] = {-1, -1};
  f32 speedThen[2] = {};
  tzVector3 aimThen[2] = {};
  cFielder* const waiting[2] = {kicker, downed};
  const eFielderActionState busy[2] = {ACTION_PASS, ACTION_BANANA_REACT};
  for (int step = 1; step <= 60; ++step) {
    Play(kTick);
    for (int k = 0; k < 2; ++k) {
      if (ended[k] < 0 && waiting[k]->m_eActionState != busy[k]) ended[k] = step;
      if (started[k] < 0 && waiting[k]->m_eFielderDesireState == FIELDERDESIRE_RUN_TO_LOCATION) {
        started[k] = step;
        speedThen[k] = waiting[k]->m_fDesiredSpeed;
        aimThen[k] = waiting[k]->m_v3DesiredPosition;
      }
    }
  }
  // A clip ends when no more of it is left than half the blend into running.
  EXPECT_NEAR(static_cast<f32>(ended[0]) * kTick, 0.2f - 0.5f * 0.133f, 1.5f * kTick) << "the kick's end";
  EXPECT_NEAR(static_cast<f32>(ended[1]) * kTick, 1.0f - 0.5f * 0.133f, 1.5f * kTick) << "up again";
  for (int k = 0; k < 2; ++k) {
    const cFielder* f = waiting[k];
    const tzVector3& place = places.home[k + 2];
    SCOPED_TRACE(k);
    EXPECT_EQ(started[k], ended[k] + 2) << "the update after it finished its action";
    EXPECT_EQ(f->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_NEED_DESIRE) << "the queue is spent";
    EXPECT_FLOAT_EQ(f->m_fDesireConfidence, 0.5f);
    EXPECT_EQ(aimThen[k].x, place.x);
    EXPECT_EQ(aimThen[k].y, place.y);
    EXPECT_GT(speedThen[k], 0.0f);
  }
  // When its time runs out the player is its own again: out of play it stands.
  kicker->InitDesire(FIELDERDESIRE_RUN_TO_LOCATION, 0.5f, 2.0f * kTick, FuzzyVariant(V(-15.0f, 8.0f, 0.0f)));
  downed->InitDesire(FIELDERDESIRE_RUN_TO_LOCATION, 0.5f, 10.0f, FuzzyVariant(V(-15.0f, -8.0f, 0.0f)));
  Play(3.0f * kTick);
  EXPECT_EQ(kicker->m_eFielderDesireState, FIELDERDESIRE_WAIT);
  EXPECT_EQ(downed->m_eFielderDesireState, FIELDERDESIRE_RUN_TO_LOCATION);
}

}  // namespace matchcoretest
