// The teams: the situation and the bad-pass case, roles, marks, intercept
// times, the pads, the power-up meter and queue, and the kick-off places.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/effects/particlesystem.h"
#include "global/src/ai/formation.h"
#include "global/src/audio/soundtypes.h"
#include "global/src/ai/aiplay.h"
#include "global/src/ai/decisionentity.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/ai/scripts/teamscripts.h"
#include "global/src/db/gameinfo.h"
#include "tests/global/ai/player_fixture.h"

namespace {

using playertest::PlayerMatch;
using playertest::V;

// Kick-off formations of set 0 whose spots are easy to tell apart: the
// neutral one along y = -0.5, the advantage one along y = +0.5 (file units).
const char* const kKickOffSets =
    "Number Of Formation Sets = 1\n"
    "[FORMATION_SET0]\n"
    "F0_NAME = Neutral\n"
    "F0_P0_X = 1.0\n F0_P0_Y = -0.5\n F0_P1_X = 1.5\n F0_P1_Y = -0.5\n"
    "F0_P2_X = 0.5\n F0_P2_Y = -0.5\n F0_P3_X = 0.25\n F0_P3_Y = -0.5\n"
    "F1_NAME = Advantage\n"
    "F1_P0_X = 2.0\n F1_P0_Y = 0.5\n F1_P1_X = 1.5\n F1_P1_Y = 0.5\n"
    "F1_P2_X = 1.0\n F1_P2_Y = 0.5\n F1_P3_X = 0.5\n F1_P3_Y = 0.5\n";

// The pitch place of a file spot.
tzVector2 Spot(f32 x, f32 y) {
  return tzVector2{{{x * 0.25f * 41.20422f - 20.60211f, (y + 1.0f) * 0.5f * 24.165f - 12.0825f}}};
}

class TeamTest : public PlayerMatch {
protected:
  void SetUp() override {
    PlayerMatch::SetUp();
    for (cTeam& team : m_Teams) team.m_pNet = new cNet(team.m_nSide);
    m_Teams[0].m_pNet->m_v3NetLocation = V(-20.60211f, 0, 0);
    m_Teams[1].m_pNet->m_v3NetLocation = V(20.60211f, 0, 0);
  }
  void TearDown() override {
    for (cTeam& team : m_Teams) {
      delete team.m_pNet;
      team.m_pNet = nullptr;
    }
    PlayerMatch::TearDown();
  }
  cTeam& Home() { return m_Teams[0]; }
  cTeam& Away() { return m_Teams[1]; }
};

TEST_F(TeamTest, APassToAFielderNotReceivingIsCancelledAndAPassToAKeeperIsPossession) {
  // The field player's own play.
  AIPlay& play = *m_Fielders[0][1]->m_pCurrentPlay;
  play.meCurrentPlay = static_cast<eAIPlay>(5);
  play.mfPlayDuration = 3.0f;
  const struct {
    const char* what;
    cPlayer* target;
    eFielderDesireState desire;
    eSituation home;
    bool cancelled;
  } cases[] = {
      {"a field player that is not receiving", m_Fielders[0][2], FIELDERDESIRE_RUN_TO_NET, SITUATION_LOOSE, true},
      {"a field player receiving on the run", m_Fielders[0][2], FIELDERDESIRE_RECEIVE_PASS_FROM_RUN,
       SITUATION_OFFENSE, false},
      {"a field player meeting it with a one-timer", m_Fielders[1][0], FIELDERDESIRE_ONETIMER, SITUATION_DEFENSE,
       false},
      {"a goalkeeper", m_Goalies[0], FIELDERDESIRE_NEED_DESIRE, SITUATION_OFFENSE, false},
  };
  for (const auto& c : cases) {
    Home().mpCurrentSituation = Away().mpCurrentSituation = SITUATION_LOOSE;
    if (c.cancelled) Home().mpCurrentSituation = SITUATION_OFFENSE;
    if (c.target->IsFielderType()) static_cast<cFielder*>(c.target)->m_eFielderDesireState = c.desire;
    m_Ball->m_pPassTarget = c.target;
    m_Ball->m_v3PassIntercept = V(1, 2, 0);
    m_Ball->m_tPassTargetTimer.SetSeconds(1.0f);
    play.meCurrentPlay = static_cast<eAIPlay>(5);
    EXPECT_TRUE(Home().AssignSituation()) << c.what;
    EXPECT_EQ(Home().mpCurrentSituation, c.home) << c.what;
    EXPECT_EQ(m_Ball->m_pPassTarget == nullptr, c.cancelled) << c.what;
    if (c.cancelled) {
      EXPECT_EQ(m_Ball->m_v3PassIntercept.x, 0.0f) << c.what;
      EXPECT_EQ(m_Ball->m_tPassTargetTimer.m_uPackedTime, 0u) << c.what;
    }
    // A change of situation ends the plays and sets the style for a second.
    EXPECT_EQ(play.meCurrentPlay, AIPLAY_NULL) << c.what;
    EXPECT_EQ(play.mfPlayDuration, 0.0f) << c.what;
    EXPECT_EQ(Home().meCurrentTeamStyle, TEAM_STYLE_AGGRESSIVE) << c.what;
    EXPECT_FLOAT_EQ(Home().mtTeamStyleTimer.GetSeconds(), 1.0f) << c.what;
    // The same situation again is no change.
    EXPECT_FALSE(Home().AssignSituation()) << c.what;
    m_Ball->m_pPassTarget = nullptr;
  }
  // The ball's owner decides before any pass.
  m_Ball->m_pOwner = m_Fielders[1][3];
  Home().AssignSituation();
  EXPECT_EQ(Home().mpCurrentSituation, SITUATION_DEFENSE);
  m_Ball->m_pOwner = nullptr;
}

TEST_F(TeamTest, AnUpdateCutsThePlaysEverySecondAndCancelsABadPass) {
  // Without a root strategy, so that a cut play stays cut.
  cDecisionEntity* strategy = GetDecisionEntity(DECISION_ENTITY_STRATEGY, 0);
  const DecisionFunction savedStrategy = strategy->m_pDTF;
  strategy->m_pDTF = nullptr;
  // The home field players' own plays.
  AIPlay* plays[g_nNumFieldersPerTeam];
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) plays[i] = m_Fielders[0][i]->m_pCurrentPlay;
  auto setPlays = [&] {
    for (AIPlay* play : plays) {
      play->meCurrentPlay = static_cast<eAIPlay>(3);
      play->mfPlayDuration = 10.0f;
      play->mpPlayDE = GetDecisionEntity(DECISION_ENTITY_PLAY, 3);
    }
  };
  setPlays();
  Home().meCurrentTeamStyle = TEAM_STYLE_PASSIVE;
  Home().Update(0.02f);   // the style timer starts run out
  EXPECT_EQ(Home().meCurrentTeamStyle, TEAM_STYLE_AGGRESSIVE);
  for (const AIPlay* play : plays) EXPECT_EQ(play->meCurrentPlay, AIPLAY_NULL);
  setPlays();
  for (int step = 0; step < 45; ++step) Home().Update(0.02f);
  for (const AIPlay* play : plays) EXPECT_EQ(play->meCurrentPlay, 3) << "within the second";
  for (int step = 0; step < 10; ++step) Home().Update(0.02f);
  for (const AIPlay* play : plays) EXPECT_EQ(play->meCurrentPlay, AIPLAY_NULL) << "after the second";

  // A pass to a field player that does not receive it ends at the next
  // update, and the team is in the loose situation.
  m_Ball->m_pOwner = m_Fielders[0][0];
  Home().Update(0.02f);
  EXPECT_EQ(Home().mpCurrentSituation, SITUATION_OFFENSE);
  m_Ball->m_pOwner = nullptr;
  m_Ball->m_pPassTarget = m_Fielders[0][3];
  Home().Update(0.02f);
  EXPECT_EQ(m_Ball->m_pPassTarget, nullptr);
  EXPECT_EQ(Home().mpCurrentSituation, SITUATION_LOOSE);
  EXPECT_EQ(g_pCurrentlyUpdatingTeam, &Home());
  strategy->m_pDTF = savedStrategy;
}

TEST_F(TeamTest, InterceptTimesAreZeroOnTheBallAndHugeForARunawayBall) {
  PlaceBall(V(0, 0, 0));
  Place(m_Fielders[0][0], V(0, 0, 0));      // on the ball
  Place(m_Fielders[0][1], V(-12, 0, 0));    // 12 away at running speed 6
  Place(m_Fielders[0][2], V(6, 0, 0));      // 6 away: the ball rolls toward it
  Place(m_Fielders[0][3], V(-3, 0, 0));
  m_Ball->m_v3Velocity = V(2, 0, 0);
  Home().CalculateNewBallInterceptTimes();
  EXPECT_EQ(Home().mfBallInterceptTimes[0], 0.0f);
  // (4 - 36) t^2 + 2 (12 * 2) t + 144 = 0: t = 3.
  EXPECT_NEAR(Home().mfBallInterceptTimes[1], 3.0f, 1e-4f);
  EXPECT_NEAR(Home().mfBallInterceptTimes[2], 0.75f, 1e-4f);
  EXPECT_NEAR(Home().mfBallInterceptTimes[3], 0.75f, 1e-4f);
  // The order: ablest first (the one on the ball), the slowest last.
  EXPECT_EQ(Home().m_pBallInterceptOrderedFielders[0], m_Fielders[0][0]);
  EXPECT_EQ(Home().m_pBallInterceptOrderedFielders[3], m_Fielders[0][1]);
  FuzzyScriptClearGlobals();
  EXPECT_EQ(Fuzzy::GetBestBallInterceptor(&Home()).mData.pPlayer, m_Fielders[0][0]);
  // Half the time share, half the distance share: 3 s and 12 m; 0.75 s and 6 m.
  EXPECT_NEAR(AbleToInterceptBall(m_Fielders[0][1]), 0.5f * 0.0f + 0.5f * 13.0f / 25.0f, 1e-5f);
  EXPECT_NEAR(AbleToInterceptBall(m_Fielders[0][2]), 0.5f * 0.75f + 0.5f * 19.0f / 25.0f, 1e-5f);

  // A ball running away faster than the players run: no positive root.
  m_Ball->m_v3Velocity = V(-20, 0, 0);
  Home().CalculateNewBallInterceptTimes();
  EXPECT_EQ(Home().mfBallInterceptTimes[2], TEAM_INTERCEPT_NEVER);
  // The owner's velocity counts instead of the ball's.
  m_Ball->m_pOwner = m_Fielders[1][0];
  m_Fielders[1][0]->m_v3Velocity = V(0, 0, 0);
  Home().CalculateNewBallInterceptTimes();
  EXPECT_NEAR(Home().mfBallInterceptTimes[2], 1.0f, 1e-4f);
  m_Ball->m_pOwner = nullptr;
  // The present speed counts when it is above the running speed.
  m_Ball->m_v3Velocity = V(0, 0, 0);
  m_Fielders[0][2]->m_fActualSpeed = 12.0f;
  Home().CalculateNewBallInterceptTimes();
  EXPECT_NEAR(Home().mfBallInterceptTimes[2], 0.5f, 1e-4f);
}

TEST_F(TeamTest, RolesFollowTheSituation) {
  PlaceBall(V(30, 30, 0));
  // Along the pitch toward the away net at +x.
  Place(m_Fielders[0][0], V(4, 0, 0));
  Place(m_Fielders[0][1], V(8, 0, 0));
  Place(m_Fielders[0][2], V(-4, 0, 0));
  Place(m_Fielders[0][3], V(0, 0, 0));
  Home().mpCurrentSituation = SITUATION_OFFENSE;
  Home().AssignRoles(true);
  // Striker nearest the opposing net, defender farthest.
  EXPECT_EQ(Home().GetStriker(), m_Fielders[0][1]);
  EXPECT_EQ(Home().m_pAIOrderedFielders[ROLE_WINGER], m_Fielders[0][0]);
  EXPECT_EQ(Home().GetMidfield(), m_Fielders[0][3]);
  EXPECT_EQ(Home().GetDefence(), m_Fielders[0][2]);
  EXPECT_EQ(m_Fielders[0][1]->m_eRole, ROLE_STRIKER);
  EXPECT_EQ(m_Fielders[0][2]->m_eRole, ROLE_DEFENCE);

  // Within the role time nothing changes unless forced.
  Place(m_Fielders[0][2], V(15, 0, 0));
  Home().AssignRoles(false);
  EXPECT_EQ(Home().GetDefence(), m_Fielders[0][2]);
  Home().AssignRoles(true);
  EXPECT_EQ(Home().GetStriker(), m_Fielders[0][2]);

  // The captain's bonus: 0.96 x 10.6 beats 10.3; the ball carrier's 0.92
  // beats both.
  Place(m_Fielders[0][0], V(10, 0, 0));
  Place(m_Fielders[0][1], V(10.3f, 0, 0));
  Place(m_Fielders[0][2], V(9.7f, 0, 0));
  Place(m_Fielders[0][3], V(-10, 0, 0));
  Home().AssignRoles(true);
  EXPECT_EQ(Home().GetStriker(), m_Fielders[0][0]);
  m_Fielders[0][2]->m_eFielderDesireState = FIELDERDESIRE_INTERCEPT_BALL;
  Home().AssignRoles(true);
  EXPECT_EQ(Home().GetStriker(), m_Fielders[0][2]);
  m_Fielders[0][2]->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;

  // Defense: the farthest from the own net (-x) leads.
  Home().mpCurrentSituation = SITUATION_DEFENSE;
  Home().AssignRoles(true);
  EXPECT_EQ(Home().GetStriker(), m_Fielders[0][1]);
  EXPECT_EQ(Home().GetDefence(), m_Fielders[0][3]);

  // Loose ball: the intercept order.
  PlaceBall(V(-10, 1, 0));
  Home().mpCurrentSituation = SITUATION_LOOSE;
  Home().AssignRoles(true);
  EXPECT_EQ(Home().GetStriker(), m_Fielders[0][3]);
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i)
    EXPECT_EQ(Home().m_pAIOrderedFielders[i], Home().m_pBallInterceptOrderedFielders[i]);
}

TEST_F(TeamTest, MarksTakeTheLeastSumAssignmentWithThePenaltyForTheIncapacitated) {
  // Home 2 and 3 stand by away 2 and 3; home 0 and 1 between away 0 and 1.
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    Place(m_Fielders[0][i], V(0, -6.0f + 4.0f * i, 0));
    Place(m_Fielders[1][i], V(1, -6.0f + 4.0f * i, 0));
  }
  Place(m_Fielders[0][0], V(1, -5.0f, 0));
  Place(m_Fielders[0][1], V(1, -5.1f, 0));
  Home().mpCurrentSituation = SITUATION_DEFENSE;
  Home().AssignMarks(true);
  // Home 0 on away 1 and home 1 on away 0 sum to 3.9, the other way to 4.1.
  EXPECT_EQ(m_Fielders[0][0]->m_pMark, m_Fielders[1][1]);
  EXPECT_EQ(m_Fielders[0][1]->m_pMark, m_Fielders[1][0]);
  EXPECT_EQ(m_Fielders[1][1]->m_pMarker, m_Fielders[0][0]);
  EXPECT_EQ(m_Fielders[0][2]->m_pMark, m_Fielders[1][2]);
  EXPECT_EQ(m_Fielders[0][3]->m_pMark, m_Fielders[1][3]);

  // Home 0 frozen: its distances weigh 1.2 times, 4.3 against 4.5.
  m_Fielders[0][0]->m_tFrozenTimer.SetSeconds(2.0f);
  Home().AssignMarks(false);   // the mark timer still runs
  EXPECT_EQ(m_Fielders[0][0]->m_pMark, m_Fielders[1][1]);
  Home().AssignMarks(true);
  EXPECT_EQ(m_Fielders[0][0]->m_pMark, m_Fielders[1][0]);
  EXPECT_EQ(m_Fielders[0][1]->m_pMark, m_Fielders[1][1]);
  EXPECT_EQ(m_Fielders[1][0]->m_pMarker, m_Fielders[0][0]);
  m_Fielders[0][0]->m_tFrozenTimer.m_uPackedTime = 0;
  // Fallen down counts too.
  KnockDown(m_Fielders[0][0]);
  Home().AssignMarks(true);
  EXPECT_EQ(m_Fielders[0][0]->m_pMark, m_Fielders[1][0]);
  StandUp(m_Fielders[0][0]);

  // In offense nobody marks, and the opponents' links back are cleared.
  Home().mpCurrentSituation = SITUATION_OFFENSE;
  Home().AssignMarks(true);
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    EXPECT_EQ(m_Fielders[0][i]->m_pMark, nullptr);
    EXPECT_EQ(m_Fielders[1][i]->m_pMarker, nullptr);
  }
  EXPECT_NEAR(Home().mtMarkTimer.GetSeconds(), g_fMarkActiveTime, 1.0f / 1024.0f);
}

TEST_F(TeamTest, ThePowerupMeterAndQueue) {
  // A slot still empty: true; the meter keeps what is left over 1.
  EXPECT_TRUE(Home().IncrementPowerupMeter(0.5f));
  EXPECT_FLOAT_EQ(Home().mfPowerupMeter, 0.5f);
  EXPECT_TRUE(Home().IncrementPowerupMeter(0.75f));
  EXPECT_FLOAT_EQ(Home().mfPowerupMeter, 0.25f);
  // Both slots full: the meter reaching 1 loses the 1 and answers false.
  Home().m_ePowerupList[0] = {POWER_UP_BANANA, 3};
  Home().m_ePowerupList[1] = {POWER_UP_STAR, 1};
  EXPECT_FALSE(Home().IncrementPowerupMeter(0.5f)) << "no slot is empty";
  EXPECT_FLOAT_EQ(Home().mfPowerupMeter, 0.75f);
  EXPECT_FALSE(Home().IncrementPowerupMeter(0.25f));
  EXPECT_FLOAT_EQ(Home().mfPowerupMeter, 0.0f);
  EXPECT_EQ(Home().GetPowerUpByIndex(0).type, POWER_UP_BANANA);
  EXPECT_EQ(Home().GetPowerUpByIndex(1).type, POWER_UP_STAR);

  // The current slot is 0 while filled, else 1.
  Home().ClearCurrentPowerUp();
  EXPECT_EQ(Home().GetPowerUpByIndex(0).type, POWER_UP_NONE);
  EXPECT_EQ(Home().GetPowerUpByIndex(1).type, POWER_UP_STAR);
  Home().ClearCurrentPowerUp();
  EXPECT_EQ(Home().GetPowerUpByIndex(1).type, POWER_UP_NONE);
  EXPECT_EQ(Home().GetPowerUpByIndex(1).count, 0);
  EXPECT_EQ(Home().GetPowerUpByIndex(-1).type, POWER_UP_NONE);
  EXPECT_EQ(Home().GetPowerUpByIndex(2).type, POWER_UP_NONE);

#if !TZ_RELEASE
  // Endless power-ups refill slot 0 with the menu's choice.
  gbEndlessPowerups = true;
  const struct {
    s32 choice;
    ePowerUpType type;
    s32 count;
  } refills[] = {{0, POWER_UP_GREEN_SHELL, 3}, {3, POWER_UP_FREEZE_SHELL, 1}, {6, POWER_UP_QUILLO_SHELL, 3},
                 {11, POWER_UP_BLASTIK, 1},    {12, POWER_UP_STAR, 1},         {14, POWER_UP_GRINDEL, 1}};
  for (const auto& r : refills) {
    g_ePowerups = r.choice;
    Home().ClearCurrentPowerUp();
    EXPECT_EQ(Home().GetPowerUpByIndex(0).type, r.type) << r.choice;
    EXPECT_EQ(Home().GetPowerUpByIndex(0).count, r.count) << r.choice;
  }
  gbEndlessPowerups = false;
  g_ePowerups = 0;
#endif
}

#if TZ_RELEASE
TEST_F(TeamTest, TogglingSwapsTheTwoSlots) {
  Home().m_ePowerupList[0] = {POWER_UP_BANANA, 3, true};
  Home().m_ePowerupList[1] = {POWER_UP_STAR, 1, false};
  Home().TogglePowerup(false);
  EXPECT_EQ(Home().GetPowerUpByIndex(0).type, POWER_UP_STAR);
  EXPECT_EQ(Home().GetPowerUpByIndex(1).type, POWER_UP_BANANA);
  EXPECT_EQ(Home().GetPowerUpByIndex(1).count, 3);
  EXPECT_TRUE(Home().GetPowerUpByIndex(1).bIsNew);
  Home().TogglePowerup(false);
  EXPECT_EQ(Home().GetPowerUpByIndex(0).type, POWER_UP_BANANA);
  Home().ClearAllPowerUps();
}

TEST_F(TeamTest, APlayIsMadeWithoutItsEntityAndClearingEndsItAtOnce) {
  cFielder* f = m_Fielders[0][2];
  AIPlay made(f, AIPLAY_LOOSE_WINGER_MODERATE, 2.5f);
  EXPECT_EQ(made.mpFielder, f);
  EXPECT_EQ(made.meCurrentPlay, AIPLAY_LOOSE_WINGER_MODERATE);
  EXPECT_FLOAT_EQ(made.mfPlayDuration, 2.5f);
  EXPECT_EQ(made.mpPlayDE, nullptr);

  AIPlay& play = *f->m_pCurrentPlay;
  play.meCurrentPlay = AIPLAY_DEFENSE_STRIKER_PASSIVE;
  play.mfPlayDuration = 3.0f;
  play.mpPlayDE = GetDecisionEntity(DECISION_ENTITY_PLAY, AIPLAY_DEFENSE_STRIKER_PASSIVE);
  play.ClearPlay();
  EXPECT_EQ(play.meCurrentPlay, AIPLAY_NULL);
  EXPECT_EQ(play.mpPlayDE, nullptr);
  EXPECT_EQ(play.mfPlayDuration, 0.0f);
  EXPECT_EQ(play.mpFielder, f) << "the play stays the fielder's";
}

TEST_F(TeamTest, ThePreUpdateReachesEveryFieldPlayerOfTheTeamOnly) {
  for (int side = 0; side < 2; ++side)
    for (cFielder* f : m_Fielders[side]) f->m_bHasBeenUpdated = true;
  Home().PreUpdate(kTick);
  for (cFielder* f : m_Fielders[0]) EXPECT_FALSE(f->m_bHasBeenUpdated);
  for (cFielder* f : m_Fielders[1]) EXPECT_TRUE(f->m_bHasBeenUpdated) << "the other team's players wait";
}

TEST_F(TeamTest, LeavingMatchPlayDestroysTheMatchsEffects) {
  fxParticleStartup(64);
  EmissionManager::Startup(GLV_Particles);
  static const char kTemplates[] = "begin spark\nnumber 1 0\nparticlelife 100 0\nfountainlife 100\nend\n";
  static const char kGroups[] = "begin glow\nplay spark\nend\n";
  void* templates = tzMalloc(sizeof kTemplates);
  std::memcpy(templates, kTemplates, sizeof kTemplates);
  fxLoadTemplateBundle(templates, static_cast<u32>(std::strlen(kTemplates)), "templates");
  void* groups = tzMalloc(sizeof kGroups);
  std::memcpy(groups, kGroups, sizeof kGroups);
  fxLoadGroupBundle(groups, static_cast<u32>(std::strlen(kGroups)), "scripts.fx");
  EmissionManager::Create(fxGetGroup("glow"), 0);
  EmissionManager::Create(fxGetGroup("glow"), 0);
  ASSERT_NE(EmissionManager::GetContainer().Head(), nullptr);
  Home().StopGameplayEffectsAndSounds();
  EXPECT_EQ(EmissionManager::GetContainer().Head(), nullptr);
  EmissionManager::Shutdown();
  fxUnloadGroups();
  fxUnloadTemplates();
  fxParticleShutdown();
}

struct HeardToggle {
  u32 sound;
  f32 volume, delay, pan;
  bool track;
};
std::vector<HeardToggle>& HeardToggles() {
  static std::vector<HeardToggle> s_heard;
  return s_heard;
}
void HearToggle(u32 sound, f32 volume, f32 delay, bool track, f32 pan) {
  HeardToggles().push_back({sound, volume, delay, pan, track});
}

TEST_F(TeamTest, AwardsFillSlotZeroThenTheNewSecondAndAThirdIsLost) {
  cTeam& t = Home();
  t.ClearAllPowerUps();
  EXPECT_TRUE(t.IsCurrentNoPowerup());
  EXPECT_EQ(t.GetCurrentPowerUp().type, POWER_UP_NONE);
  t.SetCurrentPowerUp(POWER_UP_STAR, 1);
  EXPECT_TRUE(t.IsCurrentStar());
  EXPECT_FALSE(t.IsCurrentMushroom());
  EXPECT_FALSE(t.GetPowerUpByIndex(0).bIsNew) << "the current slot is not flagged";
  t.SetCurrentPowerUp(POWER_UP_BANANA, 3);
  EXPECT_EQ(t.GetPowerUpByIndex(1).type, POWER_UP_BANANA);
  EXPECT_EQ(t.GetPowerUpByIndex(1).count, 3);
  EXPECT_TRUE(t.GetPowerUpByIndex(1).bIsNew) << "the next slot flares as new";
  t.SetCurrentPowerUp(POWER_UP_MUSHROOM, 1);
  EXPECT_EQ(t.GetPowerUpByIndex(0).type, POWER_UP_STAR) << "full slots: the third award is lost";
  EXPECT_EQ(t.GetPowerUpByIndex(1).type, POWER_UP_BANANA);
  EXPECT_EQ(t.GetPowerUpByIndex(1).count, 3);

  // The current power-up is slot 1's while slot 0 is empty; the queries
  // look at slot 0 only.
  t.m_ePowerupList[0] = tPowerupSlot{};
  EXPECT_EQ(t.GetCurrentPowerUp().type, POWER_UP_BANANA);
  EXPECT_EQ(t.GetCurrentPowerUp().count, 3);
  EXPECT_TRUE(t.IsCurrentNoPowerup());
  t.m_ePowerupList[0] = {POWER_UP_MUSHROOM, 1};
  EXPECT_TRUE(t.IsCurrentMushroom());
  EXPECT_EQ(t.GetCurrentPowerUp().type, POWER_UP_MUSHROOM);

  // New flags by slot; an index outside the slots changes nothing.
  t.SetIsPowerUpNew(1, false);
  EXPECT_FALSE(t.GetPowerUpByIndex(1).bIsNew);
  t.SetIsPowerUpNew(0, true);
  EXPECT_TRUE(t.GetPowerUpByIndex(0).bIsNew);
  t.SetIsPowerUpNew(-1, false);
  t.SetIsPowerUpNew(2, false);
  EXPECT_TRUE(t.GetPowerUpByIndex(0).bIsNew);

  t.ClearAllPowerUps();
  for (int i = 0; i < TEAM_POWERUP_SLOTS; ++i) {
    EXPECT_EQ(t.GetPowerUpByIndex(i).type, POWER_UP_NONE);
    EXPECT_EQ(t.GetPowerUpByIndex(i).count, 0);
  }
}

TEST_F(TeamTest, ToggleSoundsAlternateUnlessQuietOrEmptyAndMarkTheTeamAsHavingToggled) {
  g_pPowerupToggleSoundSink = &HearToggle;
  HeardToggles().clear();
  cTeam& t = Home();
  t.ClearAllPowerUps();
  t.mbHasToggledPowerup = false;
  t.TogglePowerup(false);
  EXPECT_TRUE(HeardToggles().empty()) << "both slots empty: silent";
  EXPECT_TRUE(t.mbHasToggledPowerup) << "still counts as a toggle";

  // Only slot 0 filled: after the swap slot 1 holds it, a toggle.
  t.mbHasToggledPowerup = false;
  t.m_ePowerupList[0] = {POWER_UP_BANANA, 3};
  t.TogglePowerup(false);
  EXPECT_EQ(t.GetPowerUpByIndex(1).type, POWER_UP_BANANA);
  EXPECT_TRUE(t.mbHasToggledPowerup);
  // Back into slot 0 with slot 1 empty: not counted.
  t.mbHasToggledPowerup = false;
  t.TogglePowerup(false);
  EXPECT_EQ(t.GetPowerUpByIndex(0).type, POWER_UP_BANANA);
  EXPECT_FALSE(t.mbHasToggledPowerup);
  ASSERT_EQ(HeardToggles().size(), 2u);
  EXPECT_NE(HeardToggles()[0].sound, HeardToggles()[1].sound) << "up and down alternate";
  for (const HeardToggle& h : HeardToggles()) {
    EXPECT_TRUE(h.sound == Audio::WORLDSFX_HUD_TOGGLE_UP || h.sound == Audio::WORLDSFX_HUD_TOGGLE_DOWN);
    EXPECT_FLOAT_EQ(h.volume, 100.0f);
    EXPECT_FLOAT_EQ(h.delay, -1.0f);
    EXPECT_FLOAT_EQ(h.pan, 100.0f);
    EXPECT_TRUE(h.track);
  }
  // Quiet: the swap without a sound, and the turn is kept.
  t.TogglePowerup(true);
  EXPECT_EQ(t.GetPowerUpByIndex(1).type, POWER_UP_BANANA);
  EXPECT_EQ(HeardToggles().size(), 2u);
  t.TogglePowerup(false);
  ASSERT_EQ(HeardToggles().size(), 3u);
  EXPECT_EQ(HeardToggles()[2].sound, HeardToggles()[0].sound);
  g_pPowerupToggleSoundSink = nullptr;
  t.ClearAllPowerUps();
}
#endif

class TeamPadTest : public TeamTest {
protected:
  void SetUp() override {
    TeamTest::SetUp();
    GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    m_Info = GameInfoManager::s_pInstance;
    m_Info->ResetPlayingSides();
  }
  void TearDown() override {
    for (cTeam& team : m_Teams)
      for (cPlayer* p : team.m_pPlayers) p->m_pController = nullptr;
    GameInfoManager::DestroyInstance();
    FormationManager::UnloadFormationSets();
    TeamTest::TearDown();
  }
  GameInfoManager* m_Info = nullptr;
};

TEST_F(TeamPadTest, PadsGoToTheirSideCaptainFirstAndToAnOwnerThatHoldsNone) {
  m_Info->SetPlayingSide(0, 0);
  m_Info->SetPlayingSide(2, 0);
  m_Info->SetPlayingSide(1, 1);
  Home().UpdateControllers();
  Away().UpdateControllers();
  EXPECT_EQ(m_Fielders[0][0]->m_pController, Pad(0));
  EXPECT_EQ(m_Fielders[0][1]->m_pController, Pad(2));
  EXPECT_EQ(m_Fielders[1][0]->m_pController, Pad(1));
  EXPECT_EQ(Home().GetNumAssignedControllers(), 2);
  EXPECT_EQ(Home().GetControlledPlayer(Pad(2)->m_pGlobalPad), m_Fielders[0][1]);
  EXPECT_EQ(Away().GetControlledPlayer(Pad(2)->m_pGlobalPad), nullptr);

  // Pad 2 moves to the other side.
  m_Info->SetPlayingSide(2, 1);
  Home().UpdateControllers();
  Away().UpdateControllers();
  EXPECT_EQ(m_Fielders[0][1]->m_pController, nullptr);
  EXPECT_EQ(m_Fielders[1][1]->m_pController, Pad(2));

  // The ball's owner takes the first holder's pad.
  m_Ball->m_pOwner = m_Fielders[0][3];
  Home().UpdateControllers();
  EXPECT_EQ(m_Fielders[0][3]->m_pController, Pad(0));
  EXPECT_EQ(m_Fielders[0][0]->m_pController, nullptr);
  // A goalkeeper owner only in play.
  m_Ball->m_pOwner = m_Goalies[1];
  g_pGame->m_eGameState = GS_KICKOFF;
  Away().UpdateControllers();
  EXPECT_EQ(m_Goalies[1]->m_pController, nullptr);
  g_pGame->m_eGameState = GS_OVERTIME;
  Away().UpdateControllers();
  EXPECT_EQ(m_Goalies[1]->m_pController, Pad(1));
  m_Ball->m_pOwner = nullptr;
}

TEST_F(TeamPadTest, AHumanSidekickTakesTheCaptainsKickOffPlace) {
  FormationManager::LoadFormationSetsFromText(kKickOffSets);
  m_Info->SetPlayingSide(0, 0);
  // The sidekick holding the ball in play gets the pad off the captain.
  m_Ball->m_pOwner = m_Fielders[0][2];
  g_pGame->m_nLastTeamToScore = 1;   // the home side kicks off
  static_cast<FielderTweaks*>(m_Fielders[0][0]->GetTweaks())->fDekeing = 0.77f;
  Home().ResetCharacters();
  // The sidekick in the captain's place still plays with the captain's ratings.
  EXPECT_EQ(static_cast<const FielderTweaks*>(m_Fielders[0][2]->GetTweaks())->fDekeing, 0.77f);
  ASSERT_EQ(m_Fielders[0][2]->m_pController, Pad(0));
  const tzVector2 spot0 = Spot(2.0f, 0.5f), spot2 = Spot(1.0f, 0.5f);
  // Home, not mirrored: the spot with y negated, the advantage facings.
  EXPECT_NEAR(m_Fielders[0][2]->m_v3Position.x, spot0.x, 1e-4f);
  EXPECT_NEAR(m_Fielders[0][2]->m_v3Position.y, -spot0.y, 1e-4f);
  EXPECT_NEAR(m_Fielders[0][0]->m_v3Position.x, spot2.x, 1e-4f);
  EXPECT_EQ(m_Fielders[0][0]->m_aActualFacingDirection, 0xB4);
  EXPECT_EQ(m_Fielders[0][0]->m_aDesiredMovementDirection, 0xB4);
  EXPECT_EQ(m_Goalies[0]->m_v3Position.x, -18.0f);
  EXPECT_EQ(m_Goalies[0]->m_aActualFacingDirection, 0);
  m_Ball->m_pOwner = nullptr;

  // The away side waits: the neutral formation, negated and mirrored.
  Away().ResetCharacters();
  const tzVector2 neutral1 = Spot(1.5f, -0.5f);
  EXPECT_NEAR(m_Fielders[1][1]->m_v3Position.x, -neutral1.x, 1e-4f);
  EXPECT_NEAR(m_Fielders[1][1]->m_v3Position.y, -neutral1.y, 1e-4f);
  EXPECT_EQ(m_Fielders[1][1]->m_aActualFacingDirection, 0x8000);
  EXPECT_EQ(m_Goalies[1]->m_v3Position.x, 18.0f);
}

TEST_F(TeamPadTest, KickOffResetsDesiresAndGivesTheSidekicksTheCaptainsRatings) {
  FormationManager::LoadFormationSetsFromText(kKickOffSets);
  FielderTweaks* captain = static_cast<FielderTweaks*>(m_Fielders[0][0]->GetTweaks());
  captain->fShooting = 0.9f;
  captain->fPassVolleySpeedMax = 21.0f;
  m_Fielders[0][1]->m_eFielderDesireState = FIELDERDESIRE_RECEIVE_PASS_FROM_RUN;
  m_Fielders[0][1]->m_tNoPickupTimer.SetSeconds(1.0f);
  m_Fielders[0][2]->m_tFrozenTimer.SetSeconds(1.0f);
  m_Fielders[0][2]->m_tDesireDuration.SetSeconds(1.0f);
  m_Fielders[0][3]->QueueDesire(FIELDERDESIRE_RUN_TO_LOCATION, 5.0f, FuzzyVariant(V(1.0f, 2.0f, 0.0f)), fvNotSet);
  Home().ResetCharacters();
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    EXPECT_EQ(m_Fielders[0][i]->m_eFielderDesireState, FIELDERDESIRE_NEED_DESIRE) << i;
    EXPECT_EQ(m_Fielders[0][i]->m_tDesireDuration.m_uPackedTime, 0u) << i;
    EXPECT_EQ(m_Fielders[0][i]->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_NEED_DESIRE) << i;
    EXPECT_EQ(m_Fielders[0][i]->m_tFrozenTimer.m_uPackedTime, 0u) << i;
    EXPECT_EQ(m_Fielders[0][i]->m_nPowerupAnimID, -1) << i;
    const FielderTweaks* t = static_cast<const FielderTweaks*>(m_Fielders[0][i]->GetTweaks());
    EXPECT_EQ(t->fShooting, 0.9f) << i;
    EXPECT_EQ(t->fPassVolleySpeedMax, 21.0f) << i;
  }
  EXPECT_EQ(m_Fielders[0][1]->m_tNoPickupTimer.m_uPackedTime, 0u);
}

TEST_F(TeamPadTest, WithoutAKickOffFormationThePlayersStayWhereTheyStand) {
  FormationManager::UnloadFormationSets();
  Place(m_Fielders[0][1], V(3, 4, 0));
  m_Fielders[0][1]->m_eFielderDesireState = FIELDERDESIRE_RUN_TO_NET;
  Home().ResetCharacters();
  EXPECT_EQ(m_Fielders[0][1]->m_v3Position.x, 3.0f);
  EXPECT_EQ(m_Fielders[0][1]->m_v3Position.y, 4.0f);
  EXPECT_EQ(m_Goalies[0]->m_v3Position.x, -19.0f);
  // The rest of the reset still happens.
  EXPECT_EQ(m_Fielders[0][1]->m_eFielderDesireState, FIELDERDESIRE_NEED_DESIRE);
}

TEST_F(TeamTest, TheScriptsStrategicCarrierIsTheOwnerOrAReceivingTarget) {
  // Each ask is of a new update: the cache keeps an answer for one.
  EXPECT_EQ(Fuzzy::GetStrategicBallCarrier(&Home()).mData.pPlayer, nullptr);
  EXPECT_EQ(Fuzzy::GetStrategicBallCarrier(&Home()).Confidence, 0.0f);
  FuzzyScriptClearGlobals();
  m_Ball->m_pOwner = m_Fielders[0][1];
  EXPECT_EQ(Fuzzy::GetStrategicBallCarrier(&Home()).mData.pPlayer, m_Fielders[0][1]);
  EXPECT_EQ(Fuzzy::GetStrategicBallCarrier(&Home()).Confidence, 1.0f);
  EXPECT_EQ(Fuzzy::GetStrategicBallCarrier(&Away()).mData.pPlayer, nullptr);
  FuzzyScriptClearGlobals();
  m_Ball->m_pOwner = nullptr;
  m_Ball->m_pPassTarget = m_Fielders[1][2];
  EXPECT_EQ(Fuzzy::GetStrategicBallCarrier(&Away()).mData.pPlayer, nullptr) << "not receiving";
  FuzzyScriptClearGlobals();
  m_Fielders[1][2]->m_eFielderDesireState = FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE;
  EXPECT_EQ(Fuzzy::GetStrategicBallCarrier(&Away()).mData.pPlayer, m_Fielders[1][2]);
  FuzzyScriptClearGlobals();
  m_Ball->m_pPassTarget = nullptr;
  // The teams defend in the square and attack in the trapeze; the ball set at
  // a level kick-off is the moderate one.
  EXPECT_EQ(Fuzzy::GetBestDefensiveFormation(&Home()).mData.i, FORMATION_OFF_DEF_22_SQUARE);
  EXPECT_EQ(Fuzzy::GetBestOffensiveFormation(&Home()).mData.i, FORMATION_OFF_DEF_22_TRAPEZE);
  EXPECT_EQ(Fuzzy::GetBestBallFormationSet(&Home()).mData.i, FSET_BALL_MODERATE);
}

}  // namespace
