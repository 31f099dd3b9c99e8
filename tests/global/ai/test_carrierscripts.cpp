// The ball carrier's shooting and passing sub-scripts and its carrier and
// cut-and-break values over a bare match.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "global/src/ai/field.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/net.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/spacesearch.h"
#include "global/src/ai/scripts/carrierscripts.h"
#include "global/src/ai/scripts/commonscript.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/ai/scripts/scriptlanguage.h"
#include "global/src/ai/scripts/scriptquestioncache.h"
#include "tests/global/ai/script_fixture.h"

namespace {

using playertest::V;

// The nets' x (the home side attacks +x).
constexpr f32 kCarrierNetX = playertest::kScriptNetX;

// The developer's recording switch (the release program has none).
void SetRecordingSwitch(u8 on);

// One queued desire as the test reads it.
struct Queued {
  int desire;
  f32 confidence;
  f32 duration;
  f32 chance;
  // Their meaning depends on the desire. A shot has false and true here for the chip, and a pass
  // has the target player and then whether it is a volley.
  FuzzyVariant opt1, opt2;
};

// Fixture that runs the scripts outside a real decision. SetUp fixes the skills, the passing
// attribute, the updating team and the current fielder. A test then places the players and calls a
// script with m_Entity, and Take reads back what the script queued there.
class CarrierScripts : public playertest::ScriptMatch {
protected:
  void SetUp() override {
    ScriptMatch::SetUp();
    for (int side = 0; side < 2; ++side) {
      SkillTweaks& t = g_sSkillTweaks[side];
      // The skill table is global, so its values are saved here and put back in TearDown. The four
      // slots must keep the same order in both places.
      m_SavedSkills[side][0] = t.Off_ShootingChance;
      m_SavedSkills[side][1] = t.Off_ChipShotChance;
      m_SavedSkills[side][2] = t.Off_GroundPassChance;
      m_SavedSkills[side][3] = t.Off_VolleyPassChance;
      // Distinct chances per side and per skill.
      g_sSkillTweaks[side].Off_ShootingChance = side == 0 ? 0.6f : 0.9f;
      // No two of the eight values are equal, so a chance taken from the wrong side or the wrong
      // skill gives a number that no check expects.
      g_sSkillTweaks[side].Off_ChipShotChance = side == 0 ? 0.3f : 0.7f;
      g_sSkillTweaks[side].Off_GroundPassChance = side == 0 ? 0.4f : 0.8f;
      g_sSkillTweaks[side].Off_VolleyPassChance = side == 0 ? 0.2f : 0.1f;
    }
    RateShotsByTheOpenNet();
    // This is the 0.2 that Chance uses for the attribute, with 0.8 left for the skill. The two
    // must be changed together.
    g_pGame->m_pGameTweaks->fFielderAttributeWeight = 0.2f;
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i)
      static_cast<FielderTweaks*>(const_cast<PlayerTweaks*>(m_Fielders[0][i]->GetTweaks()))->fPassing = 0.7f;
    // The scripts take their skill chances from the updating team's table, so this line selects
    // the row for side 0.
    g_pCurrentlyUpdatingTeam = &m_Teams[0];
    // DoShooting and DoPassing are given no fielder. They work for the one set here.
    FuzzyScriptSetCurrentFielder(m_Fielders[0][0]);
  }
  void TearDown() override {
    // Empties the queue in the same way as Take, before the match goes away, because queued
    // options can point to its players.
    m_Entity.SelectAction(SAS_BEST_CONFIDENCE, 1.0f);
    // The switch is global as well. Left on, it would make later tests record.
    SetRecordingSwitch(0);
    for (int side = 0; side < 2; ++side) {
      SkillTweaks& t = g_sSkillTweaks[side];
      t.Off_ShootingChance = m_SavedSkills[side][0];
      t.Off_ChipShotChance = m_SavedSkills[side][1];
      t.Off_GroundPassChance = m_SavedSkills[side][2];
      t.Off_VolleyPassChance = m_SavedSkills[side][3];
    }
    ScriptMatch::TearDown();
  }
  // The other keeper stunned and out of its net, beside the goal line: the
  // shot and the chip rate 1 from straight out of the net.
  void StunnedKeeperOutOfNet() {
    // With this keeper out of the way both shots can rate a full 1, and the distance to the net
    // alone decides the confidence.
    m_Goalies[1]->mGoalieActionState = GOALIEACTION_STS_RECOVER;
    Place(m_Goalies[1], V(kCarrierNetX - 1.0f, 9.0f, 0));
  }
  // The queue of the test entity, emptied.
  std::vector<Queued> Take() {
    // Copies the entries in queue order and then empties the queue. The copying has to come first,
    // since SelectAction takes the actions away. A second call without a new script in between
    // returns nothing.
    std::vector<Queued> out;
    for (ScriptAction* a = m_Entity.m_lQueuedActions.m_pStart; a != nullptr; a = a->next)
      out.push_back({a->m_sDesireParams.eDesireType, a->m_fConfidence, a->m_sDesireParams.fDuration,
                     a->m_fSelectionChance, a->m_sDesireParams.opt1, a->m_sDesireParams.opt2});
    m_Entity.SelectAction(SAS_BEST_CONFIDENCE, 1.0f);
    return out;
  }
  // The expected selection chance for a skill above zero. A skill of 0.6 and an attribute of 0.5
  // give 0.48 + 0.10 = 0.58. For a skill of zero or less the scripts give 0, which this formula
  // does not cover.
  static f32 Chance(f32 skill, f32 attribute) { return skill * 0.8f + attribute * 0.2f; }

  // Indexed by side, then by shooting, chip shot, ground pass and volley pass.
  f32 m_SavedSkills[2][4] = {};
  // The scripts queue their desires here. It lives as long as the fixture, so each test starts
  // with an empty queue.
  cDecisionEntity m_Entity{DECISION_ENTITY_PLAY, 7, nullptr, nullptr};
};

// The developer's recording switch (the release program has none).
void SetRecordingSwitch(u8 on) {
#if !TZ_RELEASE
  g_bFuzzyDebuggerSwitch = on;
#else
  (void)on;
#endif
}

// The type is tested first, so the value is read as a bool only when it is one. Any non-zero byte
// counts as true.
bool IsBool(const FuzzyVariant& v, bool b) { return v.mType == FT_BOOL && (v.mData.b != 0) == b; }

// ---- shooting -----------------------------------------------------------------------------

TEST_F(CarrierScripts, ShootingIsNothingFarFromTheNetAndBothShotsNearerWithTheirChances) {
  cFielder* f = m_Fielders[0][0];
  StunnedKeeperOutOfNet();
  // Fully far from the net means a confidence of 0 for not being far, so nothing is queued even
  // though the keeper is out of the way.
  InFrontAt(f, 8.0f, 1.0f);
  ASSERT_FLOAT_EQ(FarToTheirNet(f), 1.0f);
  FuzzyVariant r = Fuzzy::DoShooting(1.0f, &m_Entity);
  EXPECT_EQ(r.mType, FT_FLOAT);
  EXPECT_FLOAT_EQ(r.mData.f, 0.0f);
  EXPECT_TRUE(Take().empty());

  InFrontAt(f, 8.0f, 0.2f);
  ASSERT_NEAR(FarToTheirNet(f), 0.2f, 1e-5f);
  // These checks hold the other conditions at 1. With a distance of 0.2 the expected confidence is
  // then simply 1 - 0.2 = 0.8.
  ASSERT_FLOAT_EQ(InFrontOfTheirNet(f), 1.0f);
  ASSERT_FLOAT_EQ(Open(f), 1.0f);
  ASSERT_FLOAT_EQ(Fuzzy::GoodToShoot(f).mData.f, 1.0f);
  ASSERT_FLOAT_EQ(Fuzzy::GoodToChipShot(f).mData.f, 1.0f);
  NewUpdate(f);
  r = Fuzzy::DoShooting(1.0f, &m_Entity);
  // The script returns the best confidence among the desires it queued, and here both have 0.8.
  EXPECT_NEAR(r.mData.f, 0.8f, 1e-5f);
  const std::vector<Queued> q = Take();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].desire, FIELDERDESIRE_WINDUP_SHOT);
  EXPECT_NEAR(q[0].confidence, 0.8f, 1e-5f);
  // The two shots differ in duration: the wind-up is queued with -1 and the chip with 0.
  EXPECT_FLOAT_EQ(q[0].duration, -1.0f);
  EXPECT_EQ(q[0].opt1.mType, FT_UNSPECIFIED);
  EXPECT_EQ(q[0].opt2.mType, FT_UNSPECIFIED);
  // 0.6 * 0.8 + 0.5 * 0.2 = 0.58, from the shooting skill. The chip below uses its own skill of
  // 0.3 and comes to 0.34.
  EXPECT_NEAR(q[0].chance, Chance(0.6f, 0.5f), 1e-5f);
  EXPECT_EQ(q[1].desire, FIELDERDESIRE_SHOOT);
  EXPECT_NEAR(q[1].confidence, 0.8f, 1e-5f);
  EXPECT_FLOAT_EQ(q[1].duration, 0.0f);
  EXPECT_TRUE(IsBool(q[1].opt1, false));
  EXPECT_TRUE(IsBool(q[1].opt2, true)) << "the chip";
  EXPECT_NEAR(q[1].chance, Chance(0.3f, 0.5f), 1e-5f);

  // The caller's confidence bounds both.
  NewUpdate(f);
  r = Fuzzy::DoShooting(0.5f, &m_Entity);
  // The smaller of the caller's 0.5 and the script's own 0.8.
  EXPECT_NEAR(r.mData.f, 0.5f, 1e-5f);
  for (const Queued& e : Take()) EXPECT_NEAR(e.confidence, 0.5f, 1e-5f) << e.desire;
}

TEST_F(CarrierScripts, TheChancesComeFromTheUpdatingSidesTableAndNoSkillIsNoChance) {
  cFielder* f = m_Fielders[0][0];
  StunnedKeeperOutOfNet();
  m_Goalies[1]->m_v3ScreenPosition = V(0, 0, 0);
  InFrontAt(f, 8.0f, 0.2f);
  // The fielder is still one of side 0. Changing just the updating team shows that the table
  // follows the team and not the player: 0.9 gives 0.82 and 0.7 gives 0.66.
  g_pCurrentlyUpdatingTeam = &m_Teams[1];
  Fuzzy::DoShooting(1.0f, &m_Entity);
  std::vector<Queued> q = Take();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_NEAR(q[0].chance, Chance(0.9f, 0.5f), 1e-5f);
  EXPECT_NEAR(q[1].chance, Chance(0.7f, 0.5f), 1e-5f);

  g_pCurrentlyUpdatingTeam = &m_Teams[0];
  g_sSkillTweaks[0].Off_ShootingChance = 0.0f;
  // A negative skill must count as none. The plain formula would give -0.3 here and 0.1 for the
  // skill of zero above.
  g_sSkillTweaks[0].Off_ChipShotChance = -0.5f;
  NewUpdate(f);
  Fuzzy::DoShooting(1.0f, &m_Entity);
  q = Take();
  // Both shots are still queued with their confidences. What the missing skill takes away is the
  // chance of being selected.
  ASSERT_EQ(q.size(), 2u);
  EXPECT_FLOAT_EQ(q[0].chance, 0.0f) << "the attribute alone gives no chance";
  EXPECT_FLOAT_EQ(q[1].chance, 0.0f);
}

TEST_F(CarrierScripts, BesideTheNetOnlyTheOpenCaptainWindsUpFully) {
  // Level with the goal line: not in front of the net, so neither shot rates.
  struct Case {
    const char* name;
    int fielder;
    bool crowded;
    f32 windup;  // the wind-up's confidence, 0 for none
  } cases[] = {
      {"open captain", 0, false, 1.0f},
      {"open teammate", 1, false, 0.4f},  // openness alone, at its weight
      {"crowded teammate", 1, true, 0.0f},
  };
  // Nobody within the wide-open radius.
  Place(m_Goalies[1], V(kCarrierNetX - 0.5f, -4.0f, 0));
  for (const Case& c : cases) {
    cFielder* f = m_Fielders[0][c.fielder];
    Place(f, V(kCarrierNetX, 7.0f, 0));
    // The crowding opponent stands about 0.36 units away, which brings the openness down to 0.
    // Otherwise it waits at the far end of the field.
    Place(m_Fielders[1][0], c.crowded ? V(kCarrierNetX - 0.3f, 7.2f, 0) : V(-12, 10, 0));
    NewUpdate(f);
    ASSERT_EQ(f->IsCaptain(), c.fielder == 0) << c.name;
    ASSERT_FLOAT_EQ(InFrontOfTheirNet(f), 0.0f) << c.name;
    ASSERT_FLOAT_EQ(Open(f), c.crowded ? 0.0f : 1.0f) << c.name;
    if (!c.crowded) {
      ASSERT_FLOAT_EQ(WideOpen(f), 1.0f) << c.name;
    }
    // With the shot itself rated 0, a wind-up can come only from being open or from being the
    // captain.
    ASSERT_FLOAT_EQ(Fuzzy::GoodToShoot(f).mData.f, 0.0f) << c.name;
    NewUpdate(f);
    Fuzzy::DoShooting(1.0f, &m_Entity);
    const std::vector<Queued> q = Take();
    // Stays 0 if no wind-up was queued, so a missing desire and an expected 0 compare equal.
    f32 windup = 0.0f;
    for (const Queued& e : q) {
      EXPECT_NE(e.desire, FIELDERDESIRE_SHOOT) << c.name << ": no chip";
      if (e.desire == FIELDERDESIRE_WINDUP_SHOT) windup = e.confidence;
    }
    EXPECT_NEAR(windup, c.windup, 1e-5f) << c.name;
    // Sends the fielder back to its own end, at x = -12 or -8, so that it does not stand beside
    // the next one under test.
    Place(f, V(-12.0f + 4.0f * static_cast<f32>(c.fielder), -10.0f, 0));
  }
}

// ---- passing ------------------------------------------------------------------------------

TEST_F(CarrierScripts, PassingGroundOnAnOpenLaneVolleyOnAShutOneAndBothBetween) {
  cFielder* f = m_Fielders[0][0];
  cFielder* mate = m_Fielders[0][1];
  Place(f, V(0, 0, 0));
  Place(mate, V(8, 0, 0));
  // The other teammates down: the one target there is.
  KnockDown(m_Fielders[0][2]);
  KnockDown(m_Fielders[0][3]);
  struct Case {
    const char* name;
    tzVector3 opponent;
  } cases[] = {
      {"open", V(-12, 10, 0)},
      {"shut", V(4, 0, 0)},
      {"partly", V(4, 0.75f, 0)},
  };
  for (const Case& c : cases) {
    Place(m_Fielders[1][0], c.opponent);
    NewUpdate(f);
    // The expected target is asked of the same function that the script uses. The test is about
    // what DoPassing makes of the target, not about how it is chosen.
    const FuzzyVariant target = Fuzzy::GetBestPassTarget(f);
    ASSERT_EQ(target.mType, FT_PLAYER) << c.name;
    ASSERT_EQ(target.mData.pPlayer, static_cast<cPlayer*>(mate)) << c.name;
    ASSERT_GT(target.Confidence, 0.0f) << c.name;
    // How open the way to the teammate is decides the kind of pass: 1 gives a ground pass, 0 a
    // volley, and anything between offers both.
    const f32 lane = OpenTo(f, mate);
    f32 ground = 0.0f, volley = 0.0f;
    if (lane >= 1.0f) ground = target.Confidence;
    if (lane <= 0.0f) volley = target.Confidence;
    if (lane > 0.0f && lane < 1.0f) {
      // The ratio is 1 when the lane is exactly half open and falls towards 0 at either end. For a
      // lane of 0.75 it is 0.25 / 0.75, about 0.33. The ground pass is then narrowed by 0.75 and
      // the volley by 0.25, both with that ratio.
      const f32 ratio = std::fmin(lane, 1.0f - lane) / std::fmax(lane, 1.0f - lane);
      ground = FuzzyScript::NarrowConfidence(target.Confidence, lane, ratio);
      volley = FuzzyScript::NarrowConfidence(target.Confidence, 1.0f - lane, ratio);
    }
    NewUpdate(f);
    const FuzzyVariant r = Fuzzy::DoPassing(1.0f, &m_Entity);
    EXPECT_NEAR(r.mData.f, std::fmax(ground, volley), 1e-5f) << c.name;
    const std::vector<Queued> q = Take();
    // A pass with a confidence of 0 is not queued at all, so an open or shut lane leaves one entry
    // and a partly open lane up to two.
    ASSERT_EQ(q.size(), (ground > 0.0f ? 1u : 0u) + (volley > 0.0f ? 1u : 0u)) << c.name << " lane " << lane;
    for (const Queued& e : q) {
      EXPECT_EQ(e.desire, FIELDERDESIRE_WINDUP_PASS) << c.name;
      EXPECT_FLOAT_EQ(e.duration, 0.0f) << c.name;
      EXPECT_EQ(e.opt1.mType, FT_PLAYER) << c.name;
      EXPECT_EQ(e.opt1.mData.pPlayer, static_cast<cPlayer*>(mate)) << c.name;
      EXPECT_FLOAT_EQ(e.opt1.Confidence, target.Confidence) << c.name << ": the target as returned";
      ASSERT_EQ(e.opt2.mType, FT_BOOL) << c.name;
      // Both passes are the same desire. The second option tells them apart, false for the ground
      // pass and true for the volley.
      if (e.opt2.mData.b == 0) {
        EXPECT_NEAR(e.confidence, ground, 1e-5f) << c.name;
        // 0.4 * 0.8 + 0.7 * 0.2 = 0.46 for the ground pass. The volley's skill of 0.2 gives 0.30.
        EXPECT_NEAR(e.chance, Chance(0.4f, 0.7f), 1e-5f) << c.name;
      } else {
        EXPECT_NEAR(e.confidence, volley, 1e-5f) << c.name;
        EXPECT_NEAR(e.chance, Chance(0.2f, 0.7f), 1e-5f) << c.name;
      }
    }
    // Makes sure that the third case really is a half-open lane. Otherwise a change in the tuning
    // could turn it into a copy of the first two without any check failing.
    if (c.opponent.y == 0.75f) {
      EXPECT_GT(lane, 0.0f);
      EXPECT_LT(lane, 1.0f);
    }
  }
}

TEST_F(CarrierScripts, WithoutAPassTargetNothingIsPassed) {
  cFielder* f = m_Fielders[0][0];
  // Starts at 1, since fielder 0 is the carrier and has to stay on its feet.
  for (int i = 1; i < g_nNumFieldersPerTeam; ++i) KnockDown(m_Fielders[0][i]);
  NewUpdate(f);
  // No target shows as a confidence of 0, and that is what must stop the script from queuing a
  // pass.
  ASSERT_FLOAT_EQ(Fuzzy::GetBestPassTarget(f).Confidence, 0.0f);
  NewUpdate(f);
  const FuzzyVariant r = Fuzzy::DoPassing(1.0f, &m_Entity);
  EXPECT_FLOAT_EQ(r.mData.f, 0.0f);
  EXPECT_TRUE(Take().empty());
}

// ---- the carrier's values -----------------------------------------------------------------

TEST_F(CarrierScripts, TheBallCarrierRatingByRoleAndPlace) {
  cFielder* f = m_Fielders[0][0];
  // A defender in front, with an open shot: half the confidence, half the
  // pressure's complement, at full confidence.
  f->m_eRole = ROLE_DEFENCE;
  g_pGame->m_pGameTweaks->fShotMeterNetOpenAngle = 10.0f;  // of the mouth's 21 degrees
  InFrontAt(f, 8.0f, 0.0f);
  Place(m_Goalies[1], V(kCarrierNetX - 1.0f, 9.0f, 0));
  Place(m_Fielders[1][0], V(kCarrierNetX - 10.0f, -1.5f, 0));
  // The opponent moves along +x, the way the home side attacks. Its place and speed are chosen to
  // give a pressure strictly between 0 and 1, which the checks below make sure of, so that the
  // weights show in the result.
  m_Fielders[1][0]->m_v3Velocity = V(3, 0, 0);
  NewUpdate(f);
  ASSERT_FLOAT_EQ(OpenToTheirNet(f), 1.0f);
  ASSERT_FLOAT_EQ(LikelyToScore(f), 1.0f);
  f32 pressured = Pressured(f);
  ASSERT_GT(pressured, 0.0f);
  ASSERT_LT(pressured, 1.0f);
  FuzzyVariant r = Fuzzy::GoodBallCarrier(f);
  EXPECT_EQ(r.mType, FT_FLOAT);
  // A pressure of 0.4 would rate 0.5 + 0.5 * 0.6 = 0.8.
  EXPECT_NEAR(r.mData.f, 0.5f + 0.5f * (1.0f - pressured), 1e-5f);
  EXPECT_FLOAT_EQ(r.Confidence, 1.0f);
  EXPECT_FLOAT_EQ(r.SelectionChance, 1.0f);

  // A midfielder far out with a shut lane: the pressure's complement alone.
  f->m_eRole = ROLE_MIDFIELD;
  InFrontAt(f, 8.0f, 1.0f);
  // Stands in the middle between the midfielder and the net. This brings the open-shot condition
  // to 0 and leaves the far-out body to answer alone.
  Place(m_Fielders[1][1], V(kCarrierNetX - 4.0f, 0, 0));
  NewUpdate(f);
  ASSERT_FLOAT_EQ(ANDF(OpenToTheirNet(f), LikelyToScore(f)), 0.0f);
  pressured = Pressured(f);
  r = Fuzzy::GoodBallCarrier(f);
  EXPECT_NEAR(r.mData.f, 1.0f - pressured, 1e-5f);
  EXPECT_FLOAT_EQ(r.Confidence, 1.0f);
  // ... and not far: a third of the running complement (0) with the rest.
  InFrontAt(f, 8.0f, 0.0f);
  pressured = Pressured(f);
  r = Fuzzy::GoodBallCarrier(f);
  // One of the two terms is 0 here, so just the 0.7 share of the pressure's complement is left: a
  // pressure of 0.4 would rate 0.42.
  EXPECT_NEAR(r.mData.f, 0.7f * (1.0f - pressured), 1e-5f);
  EXPECT_FLOAT_EQ(r.Confidence, 1.0f);
  // ... and far out with a lane only partly open: the open-shot body offers
  // less at a lower confidence than the far body, which wins.
  Place(m_Fielders[1][1], V(kCarrierNetX - 4.0f, 0.6f, 0));
  InFrontAt(f, 8.0f, 1.0f);
  const f32 q = ANDF(OpenToTheirNet(f), LikelyToScore(f));
  ASSERT_GT(q, 0.0f);
  // Below one half, q is smaller than 1 - q, so the far body has the higher confidence and its
  // answer is returned. With q = 0.3 that is the pressure's complement at a confidence of 0.7.
  ASSERT_LT(q, 0.5f);
  pressured = Pressured(f);
  r = Fuzzy::GoodBallCarrier(f);
  EXPECT_NEAR(r.mData.f, 1.0f - pressured, 1e-5f);
  EXPECT_NEAR(r.Confidence, 1.0f - q, 1e-5f);
  // Clears both opponents away and stops the moving one, since the striker's case needs a fielder
  // that nobody presses.
  Place(m_Fielders[1][1], V(-8, 10, 0));
  Place(m_Fielders[1][0], V(-12, 10, 0));
  m_Fielders[1][0]->m_v3Velocity = V(0, 0, 0);

  // A striker in front, away from the keeper and from its formation place,
  // unpressed: half the breakaway, half the shot's complement.
  f->m_eRole = ROLE_STRIKER;
  InFrontAt(f, 8.0f, 0.0f);
  // These checks pin the conditions that lead to the striker's breakaway body. If the tuning moved
  // one of them, the test would stop here and not fail later on an unclear number.
  ASSERT_FLOAT_EQ(InFrontOfTheirNet(f), 1.0f);
  ASSERT_FLOAT_EQ(CloseToTheirGoalie(f), 0.0f);
  ASSERT_FLOAT_EQ(CloseToFormationPosition(f), 0.0f);
  ASSERT_LE(std::fmax(std::fmax(Attacked(f), Pressured(f)), NearToTheirGoalie(f)), 0.4f);  // no danger
  const f32 breakaway = OnBreakaway(f);
  const f32 shot = Fuzzy::GoodToShoot(f).mData.f;
  NewUpdate(f);
  r = Fuzzy::GoodBallCarrier(f);
  // A breakaway of 1 with a shot of 0.6 would rate 0.5 + 0.2 = 0.7. A better shot makes for a
  // worse carrier, because shooting is then the better choice.
  EXPECT_NEAR(r.mData.f, 0.5f * breakaway + 0.5f * (1.0f - shot), 1e-5f);
  EXPECT_FLOAT_EQ(r.Confidence, 1.0f);

  // Strikers and wingers beside the keeper or not in front: nothing.
  struct Case {
    const char* name;
    eRole role;
    tzVector3 at;
  } none[] = {
      {"striker by the keeper", ROLE_STRIKER, V(kCarrierNetX - 1.5f, 0, 0)},
      {"striker beside the net", ROLE_STRIKER, V(kCarrierNetX, 7.0f, 0)},
      {"winger beside the net", ROLE_WINGER, V(kCarrierNetX, -7.0f, 0)},
  };
  Place(m_Goalies[1], V(kCarrierNetX - 0.5f, 0, 0));
  for (const Case& c : none) {
    f->m_eRole = c.role;
    Place(f, c.at);
    NewUpdate(f);
    r = Fuzzy::GoodBallCarrier(f);
    EXPECT_FLOAT_EQ(r.mData.f, 0.0f) << c.name;
    // The rating of 0 comes with full confidence: it is a definite answer and not the lack of one.
    EXPECT_FLOAT_EQ(r.Confidence, 1.0f) << c.name;
  }

  // A winger at an angle: the complement at the condition's confidence,
  // which nothing under the else body beats.
  f->m_eRole = ROLE_WINGER;
  Place(f, V(kCarrierNetX - 1.5f, 5.0f, 0));
  NewUpdate(f);
  // Repeats the script's own condition: near the keeper or not in front of the net, whichever is
  // stronger.
  const f32 cond = std::fmax(CloseToTheirGoalie(f), 1.0f - InFrontOfTheirNet(f));
  // Above one half, so that the else body, at 1 - cond, cannot win. With cond = 0.7 the result is
  // a value of 0.3 at a confidence of 0.7.
  ASSERT_GT(cond, 0.5f);
  ASSERT_LT(cond, 1.0f);
  r = Fuzzy::GoodBallCarrier(f);
  EXPECT_NEAR(r.mData.f, 1.0f - cond, 1e-5f);
  EXPECT_NEAR(r.Confidence, cond, 1e-5f);
}

TEST_F(CarrierScripts, AnInvincibleCarrierRatesTheShotsComplementWhateverItsRole) {
  cFielder* f = m_Fielders[0][0];
  InFrontAt(f, 8.0f, 0.0f);
  // Places the fielder part of the way along the near-net ramp. The shot then rates strictly
  // between 0 and 1, and its complement cannot be mistaken for a fixed 0 or 1.
  Tuning().vNearNetConfidenceDistance = {{{10.0f, 6.0f}}};
  f->m_ePowerup = POWER_UP_STAR;
  for (eRole role : {ROLE_STRIKER, ROLE_WINGER, ROLE_MIDFIELD, ROLE_DEFENCE}) {
    f->m_eRole = role;
    NewUpdate(f);
    const f32 shot = Fuzzy::GoodToShoot(f).mData.f;
    ASSERT_GT(shot, 0.0f);
    ASSERT_LT(shot, 1.0f);
    const FuzzyVariant r = Fuzzy::GoodBallCarrier(f);
    EXPECT_NEAR(r.mData.f, 1.0f - shot, 1e-5f) << role;
    EXPECT_FLOAT_EQ(r.Confidence, 1.0f) << role;
  }
  // Takes the star away again, as the power-up sits on the match's fielder.
  f->m_ePowerup = POWER_UP_NONE;
}

TEST_F(CarrierScripts, CutAndBreakIsNothingFromHalfFarAndTheSearchScoreNearer) {
  cFielder* f = m_Fielders[0][0];
  // At exactly half far both returns have a confidence of 0.5. A later return needs more than that
  // to replace the first, so the 0 stays.
  InFrontAt(f, 12.0f, 0.5f);
  ASSERT_NEAR(FarToTheirNet(f), 0.5f, 1e-5f);
  FuzzyVariant r = Fuzzy::CutAndBreak(f);
  EXPECT_EQ(r.mType, FT_FLOAT);
  EXPECT_FLOAT_EQ(r.mData.f, 0.0f) << "of equal confidences the first return stays";
  EXPECT_NEAR(r.Confidence, 0.5f, 1e-5f);

  InFrontAt(f, 12.0f, 0.2f);
  SSearchCutAndBreak search(f);
  tzVector3 best = f->m_v3Position;
  // Runs the search with the arguments the script is expected to use, a radius of 8 and an angle
  // of 0x8000, to get the score to compare with.
  const f32 score = search.FindBestPosition(best, f->m_v3Position, DIR_NONE, nullptr, 8.0f, 0x8000);
  ASSERT_GT(score, 0.0f);
  r = Fuzzy::CutAndBreak(f);
  EXPECT_NEAR(r.mData.f, score, 1e-6f);
  EXPECT_NEAR(r.Confidence, 0.8f, 1e-5f);
  // The search reaches 8 out, not only the default radius.
  Fuzzy::g_fCutAndBreakSearchRadius = 2.0f;
  const f32 nearer = search.FindBestPosition(best, f->m_v3Position, DIR_NONE, nullptr, 2.0f, 0x8000);
  EXPECT_NEAR(Fuzzy::CutAndBreak(f).mData.f, nearer, 1e-6f);
  // The radius is a global of the scripts, so the usual 8 is put back for the tests that follow.
  Fuzzy::g_fCutAndBreakSearchRadius = 8.0f;
  // If both radii gave the same score, the check above would pass even for a script that ignored
  // its radius.
  EXPECT_NE(nearer, score) << "the radius changes the answer in this place";
}

// ---- inside a script ----------------------------------------------------------------------

struct Seen {
  // What a script sees of its own confidence and of the recorder just before and just after it
  // asks for a value.
  f32 before = 0.0f, after = 0.0f;
  bool recordingBefore = false, recordingAfter = false;
};
// Globals, because a script is given just its decision entity and has no other way to hand its
// readings to the test.
Seen g_SeenCarrier, g_SeenCutAndBreak;

// A small script that stands in for a real caller. It enters a branch at 0.6 and asks for both
// values there. A value that changed the caller's confidence, or left the recorder switched the
// other way, would show in the second reading of its pair.
FuzzyVariant AskTheCarrierValues(cDecisionEntity* pDecision) {
  FUZZY_DECISION_FUNCTION("AskTheCarrierValues", pDecision);
  IF(0.6f) {
    g_SeenCarrier.before = CurrentConfidence;
    g_SeenCarrier.recordingBefore = cFuzzyDebugger::IsOn();
    (void)Fuzzy::GoodBallCarrier(ME);
    g_SeenCarrier.after = CurrentConfidence;
    g_SeenCarrier.recordingAfter = cFuzzyDebugger::IsOn();
    // Read afresh after the first value, so this pair shows what CutAndBreak itself does.
    g_SeenCutAndBreak.before = CurrentConfidence;
    g_SeenCutAndBreak.recordingBefore = cFuzzyDebugger::IsOn();
    (void)Fuzzy::CutAndBreak(ME);
    g_SeenCutAndBreak.after = CurrentConfidence;
    g_SeenCutAndBreak.recordingAfter = cFuzzyDebugger::IsOn();
  } ENDIF
  FUZZY_RETURN;
}

TEST_F(CarrierScripts, TheValuesLeaveTheCallersConfidenceAndRecordingAsTheyWere) {
  cFielder* f = m_Fielders[0][0];
  InFrontAt(f, 12.0f, 0.2f);
  // Runs with the recorder off and then on, because a value that stops the recording while it
  // works can fail to restore it in one of the two cases alone.
  for (u8 sw : {u8{0}, u8{1}}) {
    SetRecordingSwitch(sw);
    NewUpdate(f);
    AskTheCarrierValues(&m_Entity);
    for (const Seen* s : {&g_SeenCarrier, &g_SeenCutAndBreak}) {
      EXPECT_FLOAT_EQ(s->before, 0.6f);
      EXPECT_FLOAT_EQ(s->after, 0.6f) << int(sw);
      EXPECT_EQ(s->recordingAfter, s->recordingBefore) << int(sw);
    }
#if !TZ_RELEASE
    // Makes sure that the second round really recorded. Without this, comparing before and after
    // could be a comparison of off with off.
    EXPECT_EQ(g_SeenCarrier.recordingBefore, sw != 0);
#endif
    // Outside a decision the recorder is off again, even while the developer's switch is on.
    EXPECT_FALSE(cFuzzyDebugger::IsOn());
  }
}

#if !TZ_RELEASE
// Every node of a kind under a node, by label.
bool HasNode(cFuzzyDebugNode* root, eFuzzyNodeType type, const char* label) {
  // FindNode returns null when the tree holds no such node, and that is what makes a check fail
  // with its label.
  return root->FindNode(type, BasicString<char>(label), fvNotSet, fvNotSet) != nullptr;
}

// Runs the four scripts under one decision, so that all their nodes end up in a single tree.
FuzzyVariant AskEverything(cDecisionEntity* pDecision) {
  FUZZY_DECISION_FUNCTION("AskEverything", pDecision);
  CALL(Fuzzy::DoShooting);
  CALL(Fuzzy::DoPassing);
  (void)Fuzzy::GoodBallCarrier(ME);
  (void)Fuzzy::CutAndBreak(ME);
  FUZZY_RETURN;
}

TEST_F(CarrierScripts, TheRecorderLabelsTheScripts) {
  cFielder* f = m_Fielders[0][0];
  f->m_eRole = ROLE_STRIKER;
  // About 9.2 units from the middle of the net, inside both distance ranges set below. The far and
  // near ratings are then partial, and neither side of a condition drops out.
  Place(f, V(kCarrierNetX - 9.0f, 2.0f, 0));
  Place(m_Fielders[0][1], V(kCarrierNetX - 5.0f, -3.0f, 0));
  Place(m_Fielders[1][0], V(kCarrierNetX - 7.0f, -0.5f, 0));
  Tuning().vFarNetConfidenceDistance = {{{6.0f, 12.0f}}};
  Tuning().vNearNetConfidenceDistance = {{{10.0f, 6.0f}}};
  NewUpdate(f);
  // Must be on before the decision starts, or there would be no tree to look at.
  SetRecordingSwitch(1);
  AskEverything(&m_Entity);
  Take();
  // The last tree in the list is the newest, the one that AskEverything has just recorded.
  cFuzzyDebugNode* tree = cFuzzyDebugger::m_lDecisionTrees.m_pEnd;
  ASSERT_NE(tree, nullptr);
  // The scripts run through CALL appear as continue nodes. The two values asked for directly
  // appear as function nodes, labelled with their parameters.
  for (const char* label : {"DoShooting", "DoPassing"}) EXPECT_TRUE(HasNode(tree, FNODE_TYPE_CONTINUE, label)) << label;
  for (const char* label : {"GoodBallCarrier(cFielder* TheFielder)", "CutAndBreak(cPlayer* ThePlayer)"})
    EXPECT_TRUE(HasNode(tree, FNODE_TYPE_FUNCTION, label)) << label;
  // These labels are the text of the conditions. They are compared whole, spaces included, so
  // rewording a condition in the scripts means changing it here too.
  for (const char* label :
       {"AmINot(FarToTheirNet)", "ORF(fWindupScore, fCaptainScore, AmI(GoodToShoot))", "AmI(GoodToChipShot)",
        "theBestPassTarget.Confidence", "AmI2(OpenTo, theBestPassTarget)", "AmI(Invincible)",
        "ORF(Is(TheFielder, Defence), Is(TheFielder, Midfield))",
        "ORF(Is(TheFielder, CloseToTheirGoalie), IsNot(TheFielder, InFrontOfTheirNet))",
        "Is(TheFielder, CloseToFormationPosition)",
        "FGREATER( ORF(AmI(Attacked), AmI(Pressured), AmI(NearToTheirGoalie)), 0.4f)", "Is(ThePlayer, FarToTheirNet)"})
    EXPECT_TRUE(HasNode(tree, FNODE_TYPE_IF, label)) << label;
  // One level finer than the conditions: each question asked inside them has a node of its own,
  // named after how it was asked and what it asks.
  for (const char* label : {"AmINot FarToTheirNet", "AmI InFrontOfTheirNet", "AmI Open", "AmI WideOpen", "AmI Captain",
                            "AmI GoodToShoot", "AmI GoodToChipShot", "AmI Shooter", "AmI OpenTo", "AmI Passer",
                            "IsFielder FarToTheirNet", "AmI OnBreakaway", "AmINot GoodToShoot"})
    EXPECT_TRUE(HasNode(tree, FNODE_TYPE_QUESTION, label)) << label;
  // The return values are labelled with the expression that produced them and not with the number.
  for (const char* label : {"NOTF(CurrentConfidence)", "0.0f", "fCutAndBreakScore"})
    EXPECT_TRUE(HasNode(tree, FNODE_TYPE_SETRETURNVALUE, label)) << label;
}
#endif

}  // namespace
