// The common script's shooting and passing decisions over a bare match, and
// the release program's own script questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "global/src/ai/avoidcontroller.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/net.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/scripts/commonscript.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/releasequestions.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/ai/scripts/scriptquestioncache.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/db/gameinfo.h"
#include "tests/global/ai/script_fixture.h"

namespace {

using playertest::V;

// The nets' x (the home side attacks +x).
constexpr f32 kNetX = playertest::kScriptNetX;

// Fixture for the script decisions. The skill tweaks are global and outlive a test, so the
// one-timer chances, and the release program's reaction, are saved for both sides and put back
// afterwards. Tests may therefore overwrite them freely.
class CommonScript : public playertest::ScriptMatch {
protected:
  // The base class goes first, since the later lines use its fielders and the current game's
  // tweaks.
  void SetUp() override {
    ScriptMatch::SetUp();
    for (int side = 0; side < 2; ++side) {
      m_SavedSkills[side].ground = g_sSkillTweaks[side].Off_GroundOneTimerChance;
      m_SavedSkills[side].volley = g_sSkillTweaks[side].Off_VolleyOneTimerChance;
#if TZ_RELEASE
      m_SavedSkills[side].reaction = g_sSkillTweaks[side].Off_Reaction;
#endif
    }
    RateShotsByTheOpenNet();
    // The expected selection chances further down rest on this weight: 0.8 of the side's chance
    // plus 0.2 of the fielder's own attribute.
    g_pGame->m_pGameTweaks->fFielderAttributeWeight = 0.2f;
    // Puts the test inside a player's update, where script answers are kept and reused. After
    // moving a player or changing a tuning value, a test needs a new update before it asks the
    // same question again, or it may get the old answer.
    FuzzyScriptSetCurrentFielder(m_Fielders[0][0]);
  }
  void TearDown() override {
    for (int side = 0; side < 2; ++side) {
      g_sSkillTweaks[side].Off_GroundOneTimerChance = m_SavedSkills[side].ground;
      g_sSkillTweaks[side].Off_VolleyOneTimerChance = m_SavedSkills[side].volley;
#if TZ_RELEASE
      g_sSkillTweaks[side].Off_Reaction = m_SavedSkills[side].reaction;
#endif
    }
    ScriptMatch::TearDown();
  }
  struct {
    // The reaction is filled and written back only in the release program; in the other it stays 0
    // and unused.
    f32 ground = 0.0f, volley = 0.0f, reaction = 0.0f;
  } m_SavedSkills[2];
};

// The question leaves under a node in recording order, not descending into
// other functions' nodes.
void CollectQuestions(const cFuzzyDebugNode* node, std::vector<std::string>& out) {
  // Walks the children in list order and recurses, so a question's own name comes before those
  // nested under it.
  for (const cFuzzyDebugNode* c = node->m_lChildren.m_pStart; c != nullptr; c = c->next) {
    if (c->m_eType == FNODE_TYPE_QUESTION) out.emplace_back(c->m_sName.c_str());
    // A function node is neither listed nor entered. This keeps the questions asked inside
    // GoodToShoot out of the list of the function that called it.
    if (c->m_eType != FNODE_TYPE_FUNCTION) CollectQuestions(c, out);
  }
}

// ---- shooting -----------------------------------------------------------------------------

TEST_F(CommonScript, GoodToShootByDistanceFrontKeeperAndWeights) {
  cFielder* f = m_Fielders[0][0];
  // Far from the net: 0 at full confidence, for the chip and the one-timer too.
  InFrontAt(f, 8.0f, 1.0f);
  // Confirms that the helper's last argument really became the far share, which the expected
  // numbers depend on.
  ASSERT_FLOAT_EQ(FarToTheirNet(f), 1.0f);
  struct Case {
    const char* name;
    FuzzyVariant answer;
  } far[] = {{"shot", Fuzzy::GoodToShoot(f)}, {"chip", Fuzzy::GoodToChipShot(f)},
             {"one-timer", Fuzzy::ShouldIAttemptOneTimer(f)}};
  for (const Case& c : far) {
    EXPECT_EQ(c.answer.mType, FT_FLOAT) << c.name;
    EXPECT_FLOAT_EQ(c.answer.mData.f, 0.0f) << c.name;
    EXPECT_FLOAT_EQ(c.answer.Confidence, 1.0f) << c.name;
  }

  // Partly far: half the share not far, at the far confidence.
  InFrontAt(f, 8.0f, 0.6f);
  ASSERT_NEAR(FarToTheirNet(f), 0.6f, 1e-5f);
  FuzzyVariant shot = Fuzzy::GoodToShoot(f);
  // The share not far is 1 - 0.6 = 0.4, and half of it is 0.2.
  EXPECT_NEAR(shot.mData.f, 0.2f, 1e-5f);
  EXPECT_NEAR(shot.Confidence, 0.6f, 1e-5f);
  EXPECT_FLOAT_EQ(shot.SelectionChance, 1.0f);

  // The other keeper stunned: the open lane to the net, at 1 - x.
  m_Goalies[1]->mGoalieActionState = GOALIEACTION_STS_RECOVER;
  // The defender blocks only part of the lane. The two asserts below insist on a value strictly
  // between 0 and 1, so a flat 0 or 1 from another rule cannot pass for the lane.
  Place(m_Fielders[1][0], V(kNetX - 4.0f, 0.4f, 0));  // partly in the lane
  InFrontAt(f, 8.0f, 0.2f);
  const f32 lane = OpenToTheirNet(f);
  ASSERT_GT(lane, 0.0f);
  ASSERT_LT(lane, 1.0f);
  shot = Fuzzy::GoodToShoot(f);
  EXPECT_FLOAT_EQ(shot.mData.f, lane);
  // With a far share of 0.2 the confidence is 1 - 0.2 = 0.8.
  EXPECT_NEAR(shot.Confidence, 0.8f, 1e-5f);
  // The keeper goes back to normal, or the stunned rule would also answer the cases that follow.
  m_Goalies[1]->mGoalieActionState = GOALIEACTION_MOVE;

  // In front, not far, beside the keeper: the likely-to-score share alone,
  // with the net weight only that is LikelyToScore itself; with no weight 0.
  Place(m_Fielders[1][0], V(-12, 10, 0));
  InFrontAt(f, 1.5f, 0.0f);
  ASSERT_FLOAT_EQ(CloseToTheirGoalie(f), 1.0f);
  const f32 likely = LikelyToScore(f);
  shot = Fuzzy::GoodToShoot(f);
  EXPECT_FLOAT_EQ(shot.mData.f, likely);
  EXPECT_FLOAT_EQ(shot.Confidence, 1.0f);
  g_pGame->m_pGameTweaks->fShotMeterNetOpenWeight = 0.0f;
  // The rating just asked for is kept for this update, so without a new one the changed weight
  // would not show.
  NewUpdate(f);
  shot = Fuzzy::GoodToShoot(f);
  // A NaN would fail this comparison too, so a zero weight has to end in a real 0.
  EXPECT_FLOAT_EQ(shot.mData.f, 0.0f);
  EXPECT_FLOAT_EQ(shot.Confidence, 1.0f);

  // Away from the keeper and near the net: the share weighed with nearness.
  g_pGame->m_pGameTweaks->fShotMeterNetOpenWeight = 1.0f;
  // A ramp holds the distance that rates 0 and then the one that rates 1. Nearness here starts at
  // 10 and is full at 6.
  Tuning().vNearNetConfidenceDistance = {{{10.0f, 6.0f}}};
  InFrontAt(f, 8.0f, 0.0f);
  ASSERT_FLOAT_EQ(CloseToTheirGoalie(f), 0.0f);
  shot = Fuzzy::GoodToShoot(f);
  EXPECT_NEAR(shot.mData.f, 0.7f * LikelyToScore(f) + 0.3f * NearToTheirNet(f), 1e-5f);
  EXPECT_FLOAT_EQ(shot.Confidence, 1.0f);

  // No fielder: 0 at full confidence.
  shot = Fuzzy::GoodToShoot(nullptr);
  EXPECT_FLOAT_EQ(shot.mData.f, 0.0f);
  EXPECT_FLOAT_EQ(shot.Confidence, 1.0f);
}

#if !TZ_RELEASE
TEST_F(CommonScript, TheShotShareWeighsTheOpenNetAgainstTheShootersOpenness) {
  cFielder* f = m_Fielders[0][0];
  Place(m_Fielders[1][1], V(kNetX - 3.0f, 1.0f, 0));  // crowds and half blocks
  InFrontAt(f, 1.5f, 0.0f);
  g_pGame->m_pGameTweaks->fShotMeterNetOpenWeight = 0.25f;
  g_pGame->m_pGameTweaks->fShotMeterPlayerOpenWeight = 0.75f;
  // The openness share is the mean of two answers, the fielder's own openness and that of the
  // lane. The final division is by the sum of the weights, 0.25 + 0.75.
  const f32 expected = (0.25f * LikelyToScore(f) + 0.75f * (Open(f) + OpenToTheirNet(f)) / 2.0f) / 1.0f;
  EXPECT_NEAR(Fuzzy::GoodToShoot(f).mData.f, expected, 1e-5f);
}
#else
TEST_F(CommonScript, TheReleaseShotRatingWeighsTheOpenNetAgainstTheShotDistance) {
  cFielder* f = m_Fielders[0][0];
  // A shot from 20 away rates 0 and one from 2 or less rates 1.
  Tuning().vPlayerShotDistance = {{{20.0f, 2.0f}}};
  InFrontAt(f, 1.5f, 0.0f);
  g_pGame->m_pGameTweaks->fShotMeterNetOpenWeight = 0.25f;
  g_pGame->m_pGameTweaks->fShotMeterPlayerDistanceWeight = 0.75f;
  // The weights already add up to 1, so no division appears here.
  const f32 expected = 0.25f * LikelyToScore(f) + 0.75f * PlayerShotDistance(f);
  EXPECT_NEAR(Fuzzy::GoodToShoot(f).mData.f, expected, 1e-5f);
}
#endif

TEST_F(CommonScript, GoodToChipShotIsNothingOnAVolleyOrWithTheKeeperOffScreen) {
  cFielder* f = m_Fielders[0][0];
  InFrontAt(f, 1.5f, 0.0f);
  const FuzzyVariant open = Fuzzy::GoodToChipShot(f);
  EXPECT_FLOAT_EQ(open.Confidence, 1.0f);
  EXPECT_GT(open.mData.f, 0.0f) << "beside the keeper: the keeper's distance out and the chance weighed";

  // A volley is recognised by the receiving desire together with the flag on the next line.
  f->m_eFielderDesireState = FIELDERDESIRE_RECEIVE_PASS_FROM_RUN;
  f->m_DesireReceivePassSharedVars.bVolleyPassReceive = 1;
  NewUpdate(f);
  FuzzyVariant chip = Fuzzy::GoodToChipShot(f);
  EXPECT_FLOAT_EQ(chip.mData.f, 0.0f);
  EXPECT_FLOAT_EQ(chip.Confidence, 1.0f);

  // Ends the volley, so that only the keeper's screen position can explain the second zero.
  f->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  m_Goalies[1]->m_v3ScreenPosition = V(3, 0, 0);
  NewUpdate(f);
  chip = Fuzzy::GoodToChipShot(f);
  EXPECT_FLOAT_EQ(chip.mData.f, 0.0f);
  EXPECT_FLOAT_EQ(chip.Confidence, 1.0f);
}

TEST_F(CommonScript, TheOneTimerOnAPerfectPassAndTheGroundChanceOfTheSide) {
  cFielder* f = m_Fielders[0][0];
  // The one-timer chances are those of the side being updated, so the team set here and entry 0 of
  // the skill table belong together.
  g_pCurrentlyUpdatingTeam = &m_Teams[0];
  g_sSkillTweaks[0].Off_VolleyOneTimerChance = 0.8f;
  g_sSkillTweaks[0].Off_GroundOneTimerChance = 0.0f;
  InFrontAt(f, 8.0f, 0.0f);

  // The ground one-timer of a side that never tries one.
  FuzzyVariant ot = Fuzzy::ShouldIAttemptOneTimer(f);
  EXPECT_FLOAT_EQ(ot.Confidence, 1.0f);
  // A side chance of 0 overrides the usual blend, which would give 0 * 0.8 + 0.5 * 0.2 = 0.1. The
  // rating itself is still worked out, as checked below.
  EXPECT_FLOAT_EQ(ot.SelectionChance, 0.0f);
  const f32 shot = Fuzzy::GoodToShoot(f).mData.f;
  const Goalie* keeper = m_Goalies[1];
  const f32 stunned = Stunned(const_cast<Goalie*>(keeper));
#if TZ_RELEASE
  // The release program takes its trouble from InDanger, while the other takes the largest of
  // crowding, attack and pressure. In both, a stunned keeper can raise it.
  const f32 trouble = std::max(Fuzzy::InDanger(f).mData.f, stunned);
#else
  const f32 trouble = std::max(std::max(1.0f - Open(f), Attacked(f)), std::max(Pressured(f), stunned));
#endif
  // Shot rating and trouble count half each, so a fielder in trouble is keener to shoot at once.
  EXPECT_NEAR(ot.mData.f, 0.5f * shot + 0.5f * trouble, 1e-5f);
  g_sSkillTweaks[0].Off_GroundOneTimerChance = 0.6f;
  NewUpdate(f);
  // The side's chance is blended with the fielder's shooting of 0.5: 0.6 * 0.8 + 0.5 * 0.2 = 0.58.
  EXPECT_NEAR(Fuzzy::ShouldIAttemptOneTimer(f).SelectionChance, 0.6f * 0.8f + 0.5f * 0.2f, 1e-5f);

  // A perfect pass in play: 1 with the shooter's chance.
  m_Ball->m_v3Position = V(-10, 0, 0);
  m_Ball->m_pPassTarget = f;
  m_Ball->m_pPrevOwner = m_Fielders[0][1];
  m_Ball->mbIsPerfectPass = true;
  NewUpdate(f);
  ASSERT_FLOAT_EQ(IsPerfectPassInPlay(), 1.0f);
  ot = Fuzzy::ShouldIAttemptOneTimer(f);
  EXPECT_FLOAT_EQ(ot.mData.f, 1.0f);
  EXPECT_FLOAT_EQ(ot.Confidence, 1.0f);
#if TZ_RELEASE
  // A perfect pass uses the side's volley chance, though the ground chance is 0.6 here: 0.8 * 0.8
  // + 0.5 * 0.2 = 0.74.
  EXPECT_NEAR(ot.SelectionChance, 0.8f * 0.8f + 0.5f * 0.2f, 1e-5f);
#else
  EXPECT_FLOAT_EQ(ot.SelectionChance, 0.5f) << "the fielder's fShooting";
#endif
  m_Ball->m_pPassTarget = nullptr;
  m_Ball->m_pPrevOwner = nullptr;
  m_Ball->mbIsPerfectPass = false;
}

#if !TZ_RELEASE
TEST_F(CommonScript, TheRecorderLabelsTheShotAndAsksTheVolleysQuestionsInOrder) {
  cFielder* f = m_Fielders[0][0];
  InFrontAt(f, 8.0f, 0.0f);
  f->m_eFielderDesireState = FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE;
  f->m_DesireReceivePassSharedVars.bVolleyPassReceive = 1;
  g_bFuzzyDebuggerSwitch = 1;
  cFuzzyDebugger::SetOn(true, false);
  // The outer node gives the recording a root, so the one-timer's node can be found below as its
  // first child.
  cFuzzyDebugger::OpenNode(FNODE_TYPE_BEGIN, "Test", fvNotSet, fvNotSet, fvNotSet);
  Fuzzy::ShouldIAttemptOneTimer(f);
  cFuzzyDebugger::CloseNode(FNODE_TYPE_BEGIN, fvNotSet, fvNotSet, fvNotSet);
  cFuzzyDebugger::SetOn(false, false);
  // Restored before the asserts, because a failing assert leaves the test at once.
  f->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;

  // The newest decision tree is the last in the list.
  cFuzzyDebugNode* tree = cFuzzyDebugger::m_lDecisionTrees.m_pEnd;
  ASSERT_NE(tree, nullptr);
  cFuzzyDebugNode* oneTimer = tree->m_lChildren.m_pStart;
  ASSERT_NE(oneTimer, nullptr);
  EXPECT_EQ(oneTimer->m_eType, FNODE_TYPE_FUNCTION);
  EXPECT_STREQ(oneTimer->m_sName.c_str(), "ShouldIAttemptOneTimer(cFielder* TheFielder)");
  // Labels hold the text of the rule as written in the script, so rewording a condition there
  // means changing it here as well.
  EXPECT_NE(oneTimer->FindNode(FNODE_TYPE_IF, BasicString<char>("IsPerfectPassInPlay()"), fvNotSet, fvNotSet), nullptr);
  EXPECT_NE(oneTimer->FindNode(FNODE_TYPE_IF, BasicString<char>("NOTF(Is(TheFielder, FarToTheirNet))"), fvNotSet, fvNotSet),
            nullptr);
  std::vector<std::string> asked;
  CollectQuestions(oneTimer, asked);
  auto volley = std::find(asked.begin(), asked.end(), "IsFielder ReceivingVolleyPass");
  ASSERT_NE(volley, asked.end());
  // Only the questions after the volley check are compared, in exact order. The assert above
  // guarantees that there is an element to step past.
  const std::vector<std::string> branch(volley + 1, asked.end());
  const std::vector<std::string> expected = {
      "IsFielder CloseToTheirGoalie", "IsFielder Pressured", "IsFielder Attacked",   "IsFielderNot Open",
      "IsFielder NearToTheirNet",     "IsFielder GoodToShoot", "IsFielder Stunned"};
  // GoodToShoot appears as one question, while those it asks itself are left out because they sit
  // under its own function node.
  EXPECT_EQ(branch, expected);

  // The shot's own node, asked inside, with its labels.
  cFuzzyDebugNode* shot =
      oneTimer->FindNode(FNODE_TYPE_FUNCTION, BasicString<char>("GoodToShoot(cFielder* TheFielder)"), fvNotSet, fvNotSet);
  ASSERT_NE(shot, nullptr);
  for (const char* label : {"ORF(Is(TheFielder, FarToTheirNet), IsNot(TheFielder, InFrontOfTheirNet))",
                            "Is(OpponentGoalieOf(TheFielder), Stunned)", "Is(TheFielder, CloseToTheirGoalie)"}) {
    EXPECT_NE(shot->FindNode(FNODE_TYPE_IF, BasicString<char>(label), fvNotSet, fvNotSet), nullptr) << label;
  }
  // The label has to match to the letter, including the uneven spaces inside the brackets.
  EXPECT_NE(shot->FindNode(FNODE_TYPE_SETRETURNVALUE,
                           BasicString<char>("WSUM( fLikelyToScore, 0.7f, Is(TheFielder, NearToTheirNet), 0.3f)"),
                           fvNotSet, fvNotSet),
            nullptr);
}
#endif

// ---- passing ------------------------------------------------------------------------------

TEST_F(CommonScript, AKeeperWithNobodyAbleToTakeThePassHasNoTarget) {
  Place(m_Goalies[0], V(-kNetX + 1.0f, 0, 0));
  Place(m_Fielders[0][1], V(-8, 3, 0));
  // Freezing all the side's fielders leaves the keeper no candidate. The answer then has no type
  // at all, so its player must not be read.
  for (cFielder* f : m_Fielders[0]) Freeze(f, true);
  const FuzzyVariant best = Fuzzy::GetBestPassTarget(m_Goalies[0]);
  EXPECT_EQ(best.mType, FT_UNSPECIFIED);
  EXPECT_FLOAT_EQ(best.Confidence, 0.0f);
  for (cFielder* f : m_Fielders[0]) Freeze(f, false);
  // Drops the kept "nobody" answer, so the freed fielders are considered afresh.
  NewUpdate(m_Fielders[0][0]);
  EXPECT_EQ(Fuzzy::GetBestPassTarget(m_Goalies[0]).mType, FT_PLAYER) << "able team-mates";
}

TEST_F(CommonScript, OfTwoEqualTargetsTheLowerIndexWins) {
  // Mirror images about the passer's line: equal in every question.
  struct Case {
    cPlayer* passer;
    tzVector3 at;
  } passers[] = {{m_Fielders[0][0], V(-2, 0, 0)}, {m_Goalies[0], V(-kNetX + 1.0f, 0, 0)}};
  for (const Case& c : passers) {
    Place(c.passer, c.at);
    // The two candidates trade places in the second round. The same player must win both times,
    // which shows that the index decides and not the side of the field.
    for (int swap = 0; swap < 2; ++swap) {
      Place(m_Fielders[0][1], V(c.at.x + 6.0f, swap == 0 ? 4.0f : -4.0f, 0));
      Place(m_Fielders[0][2], V(c.at.x + 6.0f, swap == 0 ? -4.0f : 4.0f, 0));
      // The third team-mate waits far behind, out of the contest.
      Place(m_Fielders[0][3], V(-15, 11, 0));
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) Place(m_Fielders[1][i], V(15, i < 2 ? 11.0f : -11.0f, 0));
      // The opponents are mirrored as well, two at y = 11 and two at y = -11, since uneven marking
      // would make one candidate more open than the other.
      Place(m_Fielders[1][0], V(15, 11, 0));
      Place(m_Fielders[1][1], V(15, -11, 0));
      Place(m_Fielders[1][2], V(18, 11, 0));
      Place(m_Fielders[1][3], V(18, -11, 0));
      // When the keeper passes, fielder 0 becomes a candidate too and is sent to a corner. When he
      // is the passer he must stay where he was placed.
      if (c.passer != m_Fielders[0][0]) Place(m_Fielders[0][0], V(-15, -11, 0));
      NewUpdate(m_Fielders[0][0]);
      const FuzzyVariant best = Fuzzy::GetBestPassTarget(c.passer);
      ASSERT_EQ(best.mType, FT_PLAYER);
      EXPECT_EQ(best.mData.pPlayer, m_Fielders[0][1]) << "passer " << c.passer->m_ID << " swap " << swap;
      EXPECT_GT(best.Confidence, 0.0f);
    }
  }
}

TEST_F(CommonScript, TheBestPassTargetIsWorkedOutOncePerPlayerUpdate) {
  Place(m_Fielders[0][0], V(-2, 0, 0));
  Place(m_Fielders[0][1], V(4, 3, 0));
  ScriptQuestionCache* cache = ScriptQuestionCache::s_pInstance;
  const FuzzyVariant first = Fuzzy::GetBestPassTarget(m_Fielders[0][0]);
  // The counters are noted after the first answer, so the differences below belong to the second
  // call alone.
  const int lookups = cache->mTotalLookups;
  const int hits = cache->mCacheHits;
  ASSERT_GT(lookups, 1) << "the shot ratings asked inside are kept too";
  const FuzzyVariant second = Fuzzy::GetBestPassTarget(m_Fielders[0][0]);
  EXPECT_EQ(cache->mTotalLookups, lookups + 1) << "one lookup, no question asked again";
  EXPECT_EQ(cache->mCacheHits, hits + 1);
  // A reused answer must keep its confidence as well as its value, which the next line checks
  // separately.
  EXPECT_TRUE(second == first);
  EXPECT_FLOAT_EQ(second.Confidence, first.Confidence);

  // After the clearing it is worked out again, and what it asks is fresh.
  Place(m_Fielders[0][1], V(-15, 11, 0));
  Place(m_Fielders[0][2], V(4, 3, 0));
  NewUpdate(m_Fielders[0][0]);
  const FuzzyVariant third = Fuzzy::GetBestPassTarget(m_Fielders[0][0]);
  EXPECT_GT(cache->mTotalLookups, 1);
  EXPECT_EQ(third.mData.pPlayer, m_Fielders[0][2]);

  // Outside any update (the audio's poll) nothing is kept for an update to
  // find stale.
  FuzzyScriptClearGlobals();
  Fuzzy::GoodToShoot(m_Fielders[0][0]);
  Fuzzy::GetBestPassTarget(m_Fielders[0][0]);
  EXPECT_TRUE(cache->mQuestionCacheMap.IsEmpty());
  EXPECT_EQ(cache->mTotalLookups, 0);
}

TEST_F(CommonScript, GoodPassTargetFromRatesTheTargetByTheRulesOfItsDistanceToTheNet) {
  cFielder* owner = m_Fielders[0][0];
  cFielder* target = m_Fielders[0][1];
  Place(owner, V(-2, 0, 0));

  // Incapacitated: 0 at full confidence.
  Freeze(target, true);
  // A frozen target is a definite no: 0 with full confidence, unlike the missing target of the
  // keeper's test, which has no confidence.
  FuzzyVariant v = Fuzzy::GoodPassTargetFrom(target, owner);
  EXPECT_EQ(v.mType, FT_FLOAT);
  EXPECT_FLOAT_EQ(v.mData.f, 0.0f);
  EXPECT_FLOAT_EQ(v.Confidence, 1.0f);
  Freeze(target, false);

  // Near the net (rule b) and far from it (rule c), as last owner and not.
  Tuning().vNearNetConfidenceDistance = {{{8.0f, 6.0f}}};
  struct Case {
    tzVector3 at;
    bool nearNet;
    bool lastOwner;
  } cases[] = {{V(kNetX - 5.0f, 2.0f, 0), true, false},
               {V(kNetX - 5.0f, 2.0f, 0), true, true},
               {V(6, -3, 0), false, false},
               {V(6, -3, 0), false, true},
               {V(-4, 1, 0), false, false}};
  for (const Case& c : cases) {
    Place(target, c.at);
    // Marks the target as the one who last had the ball. That costs it the share multiplied by 1 -
    // last, which discourages passing straight back.
    m_Ball->m_pPrevOwner = c.lastOwner ? target : nullptr;
    NewUpdate(owner);
    ASSERT_FLOAT_EQ(NearToTheirNet(target), c.nearNet ? 1.0f : 0.0f);
    // A graded comparison: it grows with the lead of the target's shot rating over the owner's,
    // instead of jumping from 0 to 1.
    const f32 more = FGREATER(Fuzzy::GoodToShoot(target).mData.f, Fuzzy::GoodToShoot(owner).mData.f);
    const f32 last = c.lastOwner ? 1.0f : 0.0f;
#if TZ_RELEASE
    if (NearTo(target, owner) > 0.0f) continue;  // the outer rule narrows: at full confidence only
    // Half of the shot term asks whether the target's shot beats the owner's, and half whether it
    // is above 0.3 in its own right.
    const f32 shotTerm = 0.5f * more + 0.5f * FGREATER(Fuzzy::GoodToShoot(target).mData.f, 0.3f);
    // These weights add up to only 0.5, so this general rule wins just where the distance rule
    // rates the target poorly.
    const f32 ruleA = 0.2f * shotTerm + 0.15f * OnScreen(target) + 0.15f * OpenTo(owner, target);
    // The weights add up to 1 in both branches, which keeps the rating within 0 to 1. Near the net
    // the shot counts most, 0.425; farther out it is the ground gained, 0.35.
    const f32 ruleBC = c.nearNet ? 0.425f * shotTerm + 0.2f * DownfieldFrom(owner, target) +
                                       0.2f * OpenTo(owner, target) + 0.175f * (1.0f - last)
                                 : 0.3f * shotTerm + 0.35f * DownfieldFrom(owner, target) +
                                       0.2f * OpenTo(owner, target) + 0.15f * (1.0f - last);
    const f32 expected = std::max(ruleA, ruleBC);
#else
    // Both sets of weights add up to 1 here too. This program also rewards distance between the
    // two players, through the share multiplied by 1 - NearTo.
    const f32 expected =
        c.nearNet ? 0.325f * more + 0.2f * DownfieldFrom(owner, target) + 0.1f * OpenTo(owner, target) +
                        0.2f * (1.0f - NearTo(target, owner)) + 0.175f * (1.0f - last)
                  : 0.2f * more + 0.3f * DownfieldFrom(owner, target) + 0.1f * OpenTo(owner, target) +
                        0.25f * (1.0f - NearTo(target, owner)) + 0.15f * (1.0f - last);
#endif
    // A strict range, so a rating stuck at either end cannot match by chance.
    ASSERT_GT(expected, 0.0f);
    ASSERT_LT(expected, 1.0f);
    v = Fuzzy::GoodPassTargetFrom(target, owner);
    EXPECT_NEAR(v.mData.f, expected, 1e-5f) << c.at.x << " last " << c.lastOwner;
    // The rating serves as its own confidence, so a better target is also a surer one.
    EXPECT_FLOAT_EQ(v.Confidence, v.mData.f);
  }
  m_Ball->m_pPrevOwner = nullptr;
}

#if TZ_RELEASE
TEST_F(CommonScript, AStarCaptainRatesHalfAgainAsAPassTarget) {
  cFielder* owner = m_Fielders[0][1];
  cFielder* captain = m_Fielders[0][0];
  ASSERT_TRUE(captain->IsCaptain());
  Place(owner, V(-2, 0, 0));
  Place(captain, V(6, -3, 0));
  const f32 plain = Fuzzy::GoodPassTargetFrom(captain, owner).mData.f;
  ASSERT_GT(plain, 0.0f);
  // The star has to sit in the team's list with a count, since the bonus depends on what the side
  // holds and not on the captain's own state.
  m_Teams[0].m_ePowerupList[0].type = POWER_UP_STAR;
  m_Teams[0].m_ePowerupList[0].count = 1;
  NewUpdate(owner);
  // The plain rating is taken before the star is handed out, from the same positions, so the
  // factor of 1.5 is the only difference.
  EXPECT_NEAR(Fuzzy::GoodPassTargetFrom(captain, owner).mData.f, 1.5f * plain, 1e-5f);
  // Not while a power-up clip plays, and not for a team-mate who is not captain.
  captain->m_nPowerupAnimID = 3;
  NewUpdate(owner);
  EXPECT_NEAR(Fuzzy::GoodPassTargetFrom(captain, owner).mData.f, plain, 1e-5f);
  captain->m_nPowerupAnimID = -1;
  // The team-mate takes the captain's exact spot, which makes the plain rating the right yardstick
  // for him. The captain moves off to a corner.
  Place(m_Fielders[0][2], V(6, -3, 0));
  Place(captain, V(-15, -11, 0));
  NewUpdate(owner);
  EXPECT_NEAR(Fuzzy::GoodPassTargetFrom(m_Fielders[0][2], owner).mData.f, plain, 1e-5f);
  m_Teams[0].m_ePowerupList[0] = {};
}
#endif

TEST_F(CommonScript, ThePassDirectionLeadsDownfieldNearTheNetAndUpfieldElsewhere) {
  cFielder* from = m_Fielders[0][0];
  cFielder* to = m_Fielders[0][1];
  Place(from, V(-4, 0, 0));
  Place(to, V(14, 0, 0));  // 6 from the goal mouth
  struct Case {
    tzVector2 ramp;
    int direction;
    f32 confidence;
  } cases[] = {{{{{7.0f, 5.0f}}}, DIR_DOWNFIELD, 0.5f}, {{{{6.4f, 5.4f}}}, DIR_UPFIELD, 0.6f},
               {{{{6.0f, 5.0f}}}, DIR_UPFIELD, 1.0f}, {{{{9.0f, 6.0f}}}, DIR_DOWNFIELD, 1.0f}};
  // The target is 6 from the goal mouth. The ramp 7 to 5 gives (7 - 6) / 2 = 0.5, and an even
  // split still leads downfield. The ramp 6.4 to 5.4 gives 0.4, so upfield wins with 0.6. The last
  // two ramps give 0 and 1, both answered with full confidence.
  for (const Case& c : cases) {
    Tuning().vCloseNetConfidenceDistance = c.ramp;
#if TZ_RELEASE
    Tuning().vDefensiveConfidenceDistances = {{{3.0f, 1.0f}}};  // the target is in its defensive zone
    Place(to, V(-14, 0, 0));
    // The nets trade ends so that the target, now at x = -14, is still 6 from the net it attacks
    // while lying in its defensive zone. That keeps the third direction, tested separately below,
    // out of these cases.
    m_Nets[1]->m_v3NetLocation = V(-kNetX, 0, 0);
    m_Nets[0]->m_v3NetLocation = V(kNetX, 0, 0);
    Place(from, V(4, 0, 0));
#endif
    const FuzzyVariant d = Fuzzy::GetPassDirection(from, to);
    EXPECT_EQ(d.mType, FT_INT);
    EXPECT_EQ(d.mData.i, c.direction) << c.ramp.x;
    EXPECT_NEAR(d.Confidence, c.confidence, 1e-5f) << c.ramp.x;
  }
  // Without a receiver the answer is still usable: upfield, with full confidence.
  const FuzzyVariant none = Fuzzy::GetPassDirection(from, nullptr);
  EXPECT_EQ(none.mData.i, DIR_UPFIELD);
  EXPECT_FLOAT_EQ(none.Confidence, 1.0f);
}

#if TZ_RELEASE
TEST_F(CommonScript, AFarTargetOutOfItsDefensiveZoneIsLedTowardItself) {
  cFielder* from = m_Fielders[0][0];
  cFielder* to = m_Fielders[0][1];
  Tuning().vDefensiveConfidenceDistances = {{{3.0f, 1.0f}}};
  // A team-mate counts as far from 5 onward and fully far at 15, so 27 away is well past the end
  // of the ramp.
  Tuning().vFarTeammateConfidenceDistance = {{{5.0f, 15.0f}}};
  Place(from, V(-15, 0, 0));
  Place(to, V(12, 0, 0));  // out of its defensive zone, 27 away
  ASSERT_FLOAT_EQ(InDefensiveZone(to), 0.0f);
  ASSERT_FLOAT_EQ(FarTo(from, to), 1.0f);
  FuzzyVariant d = Fuzzy::GetPassDirection(from, to);
  EXPECT_EQ(d.mData.i, DIR_TOWARD_TARGET);
  EXPECT_FLOAT_EQ(d.Confidence, 1.0f);
  // Only 1 apart now, so the far share is 0 and the direction falls back to upfield.
  Place(from, V(11, 0, 0));  // near: upfield
  d = Fuzzy::GetPassDirection(from, to);
  EXPECT_EQ(d.mData.i, DIR_UPFIELD);
  EXPECT_FLOAT_EQ(d.Confidence, 1.0f);
}
#endif

TEST_F(CommonScript, TheLooseBallPassTargetIsTheBestTargetWhenCrowded) {
  cFielder* f = m_Fielders[0][0];
  Place(f, V(-2, 0, 0));
  Place(m_Fielders[0][1], V(5, 4, 0));
  // Alone: no target.
  ASSERT_FLOAT_EQ(Open(f), 1.0f);
  // There is a team-mate to pass to, but an open fielder has no need to get rid of the ball at
  // first touch.
  FuzzyVariant loose = Fuzzy::GetBestLooseBallPassTarget(f);
  EXPECT_EQ(loose.mType, FT_UNSPECIFIED);
  EXPECT_FLOAT_EQ(loose.Confidence, 0.0f);

  // An opponent closing in: the best target at the smaller confidence.
  Place(m_Fielders[1][0], V(-1.0f, 0.3f, 0));
  // He stands about 1 away and runs at the fielder, so he both crowds and threatens him.
  m_Fielders[1][0]->m_v3Velocity = V(-3, 0, 0);
  NewUpdate(f);
#if TZ_RELEASE
  const f32 x = Fuzzy::InDanger(f).mData.f;
#else
  // Being crowded is not enough by itself: the smaller of crowding and threat counts, where the
  // threat is the larger of attack and pressure.
  const f32 x = std::min(1.0f - Open(f), std::max(Attacked(f), Pressured(f)));
#endif
  ASSERT_GT(x, 0.0f);
  const FuzzyVariant best = Fuzzy::GetBestPassTarget(f);
  ASSERT_EQ(best.mType, FT_PLAYER);
  loose = Fuzzy::GetBestLooseBallPassTarget(f);
  EXPECT_EQ(loose.mData.pPlayer, best.mData.pPlayer);
  EXPECT_FLOAT_EQ(loose.Confidence, std::min(x, best.Confidence));

  // A slide coming in: more danger than the target is good.
  cFielder* slider = m_Fielders[1][0];
  slider->m_eActionState = ACTION_SLIDE_ATTACK;
  slider->m_aActualFacingDirection = 0x8000;  // toward -x, at f
  Place(slider, V(-1.2f, 0, 0));
  // The first part leaves open which side of the minimum decides. Here the target is made poor and
  // the danger high, so the target's confidence has to be the limit.
  Place(m_Fielders[0][1], V(-3, 4, 0));  // a poor target: behind, near
  Place(m_Fielders[0][2], V(-15, 11, 0));
  Place(m_Fielders[0][3], V(-15, -11, 0));
  NewUpdate(f);
#if TZ_RELEASE
  const f32 danger = Fuzzy::InDanger(f).mData.f;
#else
  const f32 danger = std::min(1.0f - Open(f), std::max(Attacked(f), Pressured(f)));
#endif
  const FuzzyVariant poor = Fuzzy::GetBestPassTarget(f);
  ASSERT_EQ(poor.mType, FT_PLAYER);
  ASSERT_GT(danger, poor.Confidence);
  loose = Fuzzy::GetBestLooseBallPassTarget(f);
  EXPECT_EQ(loose.mData.pPlayer, poor.mData.pPlayer);
  EXPECT_FLOAT_EQ(loose.Confidence, poor.Confidence);
  slider->m_eActionState = ACTION_NEED_ACTION;
  slider->m_v3Velocity = V(0, 0, 0);
}

// ---- grading helpers (both programs) -------------------------------------------------------

TEST(ScriptGrading, NormalizeValFlessAndTheAttackingFrame) {
  // Equal ends would mean dividing by a width of zero; a value beyond them gives 1 instead.
  EXPECT_FLOAT_EQ(NormalizeVal(5.0f, 2.0f, 2.0f), 1.0f);
  // The first bound is the one that rates 0 even when it is the larger, which is why distance
  // ramps in this file can run downward.
  EXPECT_FLOAT_EQ(NormalizeVal(1.0f, 3.0f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(NormalizeVal(3.0f, 3.0f, 1.0f), 0.0f);
  EXPECT_FLOAT_EQ(NormalizeVal(2.5f, {{{2.0f, 4.0f}}}), 0.25f);
  // The lead is measured over a width of 0.5: (0.5 - 0.2) / 0.5 = 0.6. A lead of 0.9, as in the
  // last case, would give 1.8 and is held at 1.
  EXPECT_FLOAT_EQ(FLESS(0.2f, 0.5f), 0.6f);
  EXPECT_FLOAT_EQ(FLESS(0.5f, 0.2f), 0.0f);
  EXPECT_NEAR(FLESS(0.8f, 0.9f), 0.2f, 1e-6f) << "over a width of 0.5";
  EXPECT_FLOAT_EQ(FLESS(0.0f, 0.9f), 1.0f);
  tzVector3 ai;
  // The attacking frame runs from 0 at the own end to 4 at the far end, with 2 at the centre, and
  // y goes from -1 to 1. The point used lies past the net, so it stops at the limit.
  FieldLocToAILoc(ai, V(30, 20, 0), 0);
  EXPECT_FLOAT_EQ(ai.x, 4.0f);
  EXPECT_FLOAT_EQ(ai.y, 1.0f);
  // For the away side both axes are mirrored, so the same point is at its own end.
  FieldLocToAILoc(ai, V(30, 20, 0), 1);
  EXPECT_FLOAT_EQ(ai.x, 0.0f);
  EXPECT_FLOAT_EQ(ai.y, -1.0f);
  FieldLocToAILoc(ai, V(0, 0, 3), 1);
  EXPECT_FLOAT_EQ(ai.x, 2.0f);
  EXPECT_FLOAT_EQ(ai.z, 0.0f);
  // Only the line between the two points in the plane counts, here the x axis: 2 toward plus 1
  // coming back is 3. The sideways 5 and the height of 9 add nothing.
  EXPECT_FLOAT_EQ(GetClosingSpeed2D(V(0, 0, 0), V(2, 5, 0), V(3, 0, 9), V(-1, 0, 0)), 3.0f);
  // Two points in the same place have no direction between them, so the speed is 0.
  EXPECT_FLOAT_EQ(GetClosingSpeed2D(V(0, 0, 0), V(2, 0, 0), V(0, 0, 0), V(0, 0, 0)), 0.0f);
}

// ---- the release program's questions ---------------------------------------------------------

#if TZ_RELEASE
TEST_F(CommonScript, StallingAndTheDelayedPassQuestions) {
  struct {
    f32 seconds, stalling;
  } stall[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {5.5f, 0.5f}, {10.0f, 1.0f}, {30.0f, 1.0f}};
  // Stalling starts after 1 second and is full at 10, so 5.5 seconds gives 4.5 / 9 = 0.5.
  for (const auto& c : stall) {
    m_Teams[0].mtDefensiveZoneTimer.SetSeconds(c.seconds);
    EXPECT_NEAR(Stalling(&m_Teams[0]), c.stalling, 1e-4f) << c.seconds;
  }
  EXPECT_FLOAT_EQ(Stalling(nullptr), 0.0f);

  cFielder* r = m_Fielders[0][1];
  g_pCurrentlyUpdatingTeam = &m_Teams[0];
  // The dead zone is the longest delay, half a second here. A reaction of 1 removes it and a
  // reaction of 0 keeps it whole.
  Tuning().fPassDeadZone = 0.5f;
  EXPECT_FLOAT_EQ(IsPassInPlayDelayed(), 0.0f) << "no pass";
  m_Ball->m_pPassTarget = r;
  m_Ball->SetPassTargetTimer(1.0f);
  g_sSkillTweaks[0].Off_Reaction = 1.0f;
  EXPECT_FLOAT_EQ(IsPassInPlayDelayed(), 1.0f) << "no delay: at once";
  g_sSkillTweaks[0].Off_Reaction = 0.0f;
  EXPECT_FLOAT_EQ(IsPassInPlayDelayed(), 0.0f) << "the flight just begun";
  // The timer holds the time left, so 0.75 of 1 second means 0.25 has been flown.
  m_Ball->m_tPassTargetTimer.SetSeconds(0.75f);
  EXPECT_NEAR(IsPassInPlayDelayed(), 0.5f, 1e-4f) << "a quarter flown of a delay of a half";
  EXPECT_NEAR(PassReceiveCloseToDone(r), 0.0f, 1e-6f) << "not receiving";

  // The receiving questions: the delay never below 0.1.
  r->m_eFielderDesireState = FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE;
  r->m_DesireReceivePassSharedVars.bVolleyPassReceive = 1;
  g_sSkillTweaks[0].Off_Reaction = 1.0f;
  m_Ball->m_tPassTargetTimer.SetSeconds(0.95f);
  // Read back from the timer instead of assumed, because the stored time may differ slightly from
  // the 0.95 put in. The later comparisons are tighter than that difference.
  const f32 flown = 1.0f - m_Ball->m_tPassTargetTimer.GetSeconds();
  ASSERT_NEAR(flown, 0.05f, 5e-3f);
  // A reaction of 1 would leave no delay to divide by, so 0.1 stands in: 0.05 flown gives about
  // 0.5.
  EXPECT_NEAR(ReceivingPassDelayed(r), flown / 0.1f, 1e-4f);
  EXPECT_NEAR(ReceivingVolleyPassDelayed(r), flown / 0.1f, 1e-4f);
  EXPECT_NEAR(PassReceiveCloseToDone(r), flown, 1e-5f);
  r->m_DesireReceivePassSharedVars.bVolleyPassReceive = 0;
  EXPECT_FLOAT_EQ(ReceivingVolleyPassDelayed(r), 0.0f);
  // A goalkeeper has no fielder's receiving state, so the answer for him is 0.
  EXPECT_FLOAT_EQ(ReceivingVolleyPassDelayed(m_Goalies[0]), 0.0f);
  r->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  EXPECT_FLOAT_EQ(ReceivingPassDelayed(r), 0.0f);

  // The timer running out ends the flight.
  m_Ball->UpdateTimers(1.0f);
  EXPECT_FLOAT_EQ(m_Ball->m_fTotalPassTime, 0.0f);
  m_Ball->m_pPassTarget = nullptr;
}

TEST_F(CommonScript, TheSidesDifficultyAndTheBraindeadReactionToDanger) {
  GameInfoManager::CreateInstance();
  GameInfoManager* info = GameInfoManager::s_pInstance;
  struct {
    eDifficultyID level;
    f32 difficult;
  } levels[] = {{DIFF_BRAINDEAD, 0.0f}, {DIFF_EASY, 0.25f},     {DIFF_MEDIUM, 0.5f}, {DIFF_HARD, 0.75f},
                {DIFF_VERYHARD, 1.0f},  {DIFF_SUPERHUMAN, 1.0f}, {DIFF_HUMAN, 0.5f}};
  // The five ordinary levels rise in steps of 0.25. The superhuman level shares the top value with
  // very hard, and a human side counts as medium.
  for (const auto& c : levels) {
    info->mCurrentDifficulty[1] = c.level;
    EXPECT_FLOAT_EQ(Difficult(&m_Teams[1]), c.difficult) << c.level;
  }
  EXPECT_FLOAT_EQ(Difficult(nullptr), 0.0f);

  // An opponent close by: danger of some confidence below 0.9.
  cFielder* f = m_Fielders[0][0];
  Place(f, V(0, 0, 0));
  g_pCurrentlyUpdatingTeam = &m_Teams[0];
  g_sSkillTweaks[0].Off_Reaction = 0.5f;
  f32 c = 0.0f;
  // Looks for a gap that gives a middling confidence instead of relying on a fixed distance. If no
  // gap below 6 does, the asserts after the loop stop the test.
  for (f32 gap = 0.5f; gap < 6.0f && !(c > 0.5f && c < 0.9f); gap += 0.1f) {
    Place(m_Fielders[1][0], V(gap, 0, 0));
    NewUpdate(f);
    c = Fuzzy::InDangerDelayed(f).Confidence;
  }
  ASSERT_GT(c, 0.5f);
  ASSERT_LT(c, 0.9f);
  info->mCurrentDifficulty[0] = DIFF_MEDIUM;
  NewUpdate(f);
  FuzzyVariant danger = Fuzzy::InDangerDelayed(f);
  // The scale starts halfway between 0.65 and 0.2, at 0.425. A confidence of 0.7, for example,
  // would rate (0.7 - 0.425) / 0.575, about 0.48.
  EXPECT_NEAR(danger.mData.f, NormalizeVal(danger.Confidence, 0.65f + (0.2f - 0.65f) * 0.5f, 1.0f), 1e-5f);
  EXPECT_GT(danger.mData.f, 0.0f);
  info->mCurrentDifficulty[0] = DIFF_BRAINDEAD;
  NewUpdate(f);
  danger = Fuzzy::InDangerDelayed(f);
  EXPECT_FLOAT_EQ(danger.mData.f, 0.0f) << "nothing until 0.9";
  // Only the value is held back at this level; the confidence still reports the real danger.
  EXPECT_FLOAT_EQ(danger.Confidence, c);
  GameInfoManager::DestroyInstance();
}

TEST_F(CommonScript, DangerFromOpponentsItemsAndTheSideLine) {
  cFielder* f = m_Fielders[0][0];
  Place(f, V(0, 0, 0));
  AvoidController avoid(f);
  // The controller is a local object, so the fielder's pointer to it is cleared again at the end
  // of the test.
  f->m_pAvoidance = &avoid;
  Tuning().vAvoidPowerupsRepulsionConfidence = {{{0.0f, 2.0f}}};
  Tuning().vAvoidFieldersRepulsionConfidence = {{{0.0f, 4.0f}}};
  EXPECT_FLOAT_EQ(Fuzzy::InDanger(f).mData.f, 0.0f) << "alone";
  EXPECT_FLOAT_EQ(Fuzzy::InDanger(f).Confidence, 1.0f);
  // A push of length 1 on a ramp from 0 to 2 gives the 0.5 expected below.
  avoid.m_LastKindRepulsionVector[2] = V(0, 1, 0);  // items
  NewUpdate(f);
  EXPECT_FLOAT_EQ(AvoidingPowerups(f), 0.5f);
  EXPECT_FLOAT_EQ(Fuzzy::InDanger(f).mData.f, 0.5f);
  EXPECT_FLOAT_EQ(StuckOnSidelines(f), 0.0f) << "not at a side line";
  avoid.m_CurrentlyAvoiding = AVOID_SIDELINES;
  // A push of 3 on the ramp from 0 to 4 gives 0.75, but it counts as being stuck only while the
  // side line is being avoided too.
  avoid.m_LastKindRepulsionVector[0] = V(3, 0, 0);  // fielders
  EXPECT_FLOAT_EQ(StuckOnSidelines(f), 0.75f);
  // With no way round the line, the fielder counts as fully stuck whatever the strength of the
  // push.
  avoid.m_SidelineUnavoidable = true;
  EXPECT_FLOAT_EQ(StuckOnSidelines(f), 1.0f);
  NewUpdate(f);
  const FuzzyVariant delayed = Fuzzy::InDangerDelayed(f);
  EXPECT_FLOAT_EQ(delayed.mData.f, 1.0f) << "stuck: the block's confidence";
  f->m_pAvoidance = nullptr;
}

TEST_F(CommonScript, TheShotDistanceAndTheOtherKeepersPosition) {
  cFielder* f = m_Fielders[0][0];
  Tuning().vPlayerShotDistance = {{{25.0f, 5.0f}}};
  Tuning().vGoalieOutOfPositionDistance = {{{0.0f, 0.5f}}};
  Place(f, V(kNetX - 5.0f, 0, 0));
  EXPECT_FLOAT_EQ(PlayerShotDistance(f), 1.0f);
  Place(f, V(kNetX - 15.0f, 0, 0));
  // Halfway along the ramp: (25 - 15) / 20 = 0.5.
  EXPECT_FLOAT_EQ(PlayerShotDistance(f), 0.5f);
  Place(f, V(kNetX - 15.0f, 0, 2.0f));
  EXPECT_LT(PlayerShotDistance(f), 0.5f) << "measured in three dimensions";

  // The keeper on its line is in position; off it by a fifth of the
  // shooter's distance, out of position by 0.4.
  Place(f, V(kNetX - 10.0f, 0, 0));
  // Standing 1 to the side is still in position, as it lies between the posts, which are 1.5 from
  // the middle.
  Place(m_Goalies[1], V(kNetX, 1.0f, 0));
  EXPECT_FLOAT_EQ(GoalieOutOfPosition(f), NormalizeVal(0.1f / 10.0f, 0.0f, 0.5f)) << "a zero distance counts 0.1";
  Place(m_Goalies[1], V(kNetX - 2.0f, 0, 0));
  // 2 off the line over a shooting distance of 10 is 0.2, and on a ramp ending at 0.5 that makes
  // 0.4.
  EXPECT_NEAR(GoalieOutOfPosition(f), 0.4f, 1e-5f);
  Place(m_Goalies[1], V(kNetX, 4.0f, 0));  // wide of the post by 2.5
  // The post is at 1.5, so the keeper is 4 - 1.5 = 2.5 wide. Over 10 that is 0.25, half of the
  // ramp.
  EXPECT_NEAR(GoalieOutOfPosition(f), 0.5f, 1e-5f);
  // The shooter's mouth point clamped to the posts.
  const tzVector3 mouth = f->GetAIOffNetLocation(nullptr);
  EXPECT_FLOAT_EQ(mouth.x, kNetX);
  Place(f, V(kNetX - 10.0f, 9.0f, 0));
  EXPECT_FLOAT_EQ(f->GetAIOffNetLocation(nullptr).y, 1.5f);
  const tzVector3 at = V(0, -7, 0);
  // The defended net is the one at -x, and the point passed in is clamped to its posts in the same
  // way.
  EXPECT_FLOAT_EQ(f->GetAIDefNetLocation(&at).y, -1.5f);
  EXPECT_FLOAT_EQ(f->GetAIDefNetLocation(&at).x, -kNetX);
}

TEST_F(CommonScript, ZonesPowerUpsAndTheKeepersPickup) {
  // Zones are measured in the attacking frame, where 2 is the centre line. The offensive share
  // grows from 2 to 3 and the defensive one from 2 down to 1, so the centre belongs to neither.
  Tuning().vOffensiveConfidenceDistances = {{{2.0f, 3.0f}}};
  Tuning().vDefensiveConfidenceDistances = {{{2.0f, 1.0f}}};
  struct {
    f32 x;
    f32 offensive, defensive;
  } zones[] = {{-kNetX, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {5.15f, 0.5f, 0.0f}, {kNetX, 1.0f, 0.0f}};
  for (const auto& c : zones) {
    Place(m_Fielders[0][0], V(c.x, 0, 0));
    Place(m_Fielders[1][0], V(-c.x, 0, 0));  // the away side mirrored
    EXPECT_NEAR(InOffensiveZone(m_Fielders[0][0]), c.offensive, 1e-3f) << c.x;
    EXPECT_NEAR(InDefensiveZone(m_Fielders[0][0]), c.defensive, 1e-3f) << c.x;
    EXPECT_NEAR(InOffensiveZone(m_Fielders[1][0]), c.offensive, 1e-3f) << -c.x;
  }
  EXPECT_FLOAT_EQ(AbleToUsePowerup(m_Fielders[0][0], POWER_UP_STAR), 0.0f);
  m_Teams[0].m_ePowerupList[1].type = POWER_UP_STAR;  // the first slot empty: the second is current
  EXPECT_FLOAT_EQ(AbleToUsePowerup(m_Fielders[0][0], POWER_UP_STAR), 1.0f);
  EXPECT_FLOAT_EQ(AbleToUsePowerup(m_Fielders[0][0], POWER_UP_BANANA), 0.0f);
  // Filling the first slot hides the star behind it, so the star can no longer be used although
  // the side still holds it.
  m_Teams[0].m_ePowerupList[0].type = POWER_UP_BANANA;
  EXPECT_FLOAT_EQ(AbleToUsePowerup(m_Fielders[0][0], POWER_UP_STAR), 0.0f);
  m_Teams[0].m_ePowerupList[0] = m_Teams[0].m_ePowerupList[1] = {};
  EXPECT_FLOAT_EQ(Captain(m_Fielders[0][0]), 1.0f);
  EXPECT_FLOAT_EQ(Captain(m_Fielders[0][1]), 0.0f);

  // A field player is never the keeper about to pick up the ball.
  const FuzzyVariant pickup = Fuzzy::GoalieAndGonnaPickupBall(m_Fielders[0][0]);
  EXPECT_FLOAT_EQ(pickup.mData.f, 0.0f);
  EXPECT_FLOAT_EQ(pickup.Confidence, 1.0f);
}

TEST_F(CommonScript, TheReleaseStateAndDistanceQuestions) {
  cFielder* f = m_Fielders[0][0];
  Place(f, V(0, 0, 0));
  ShotMeter meter;
  f->m_pShotMeter = &meter;
  AvoidController avoid(f);
  f->m_pAvoidance = &avoid;
  Tuning().vOnGroundConfidenceDistance = {{{0.2f, 0.05f}}};
  // At 6 from the mouth the ball rates (10 - 6) / 8 = 0.5. In the wide case it is 6 out and 8 past
  // the post, which makes 10 in a straight line and rates 0.
  Tuning().vNearBallNetConfidenceDistance = {{{10.0f, 2.0f}}};
  Tuning().fClosingSpeedMax = 8.0f;
  Tuning().vDefensiveConfidenceDistances = {{{2.0f, 1.0f}}};
  // The cases run in order and each builds on the state left by the ones before, so moving or
  // removing one can change the answers after it.
  struct Case {
    const char* name;
    std::function<void()> set;
    std::function<f32()> ask;
    f32 answer;
  } cases[] = {
      {"winding up: the meter charging", [&] { meter.m_eShotMeterState = SHOT_METER_ACTIVE; },
       [&] { return WindingUpForShot(f); }, 1.0f},
      {"winding up: the meter idle", [&] { meter.m_eShotMeterState = SHOT_METER_INACTIVE; },
       [&] { return WindingUpForShot(f); }, 0.0f},
      {"winding up: a one-timer's first stage",
       [&] {
         // The meter was set idle by the case before, so only the one-timer's first stage can make
         // this a windup.
         f->m_eFielderDesireState = FIELDERDESIRE_ONETIMER;
         f->m_eDesireSubState = 0;
       },
       [&] { return WindingUpForShot(f); }, 1.0f},
      {"winding up: its second stage", [&] { f->m_eDesireSubState = 1; }, [&] { return WindingUpForShot(f); }, 0.0f},
      {"mushrooms", [&] { f->m_ePowerup = POWER_UP_MUSHROOM; }, [&] { return OnMushrooms(f); }, 1.0f},
      {"no mushrooms", [&] { f->m_ePowerup = POWER_UP_STAR; }, [&] { return OnMushrooms(f); }, 0.0f},
      {"facing the side line squarely",
       [&] {
         avoid.m_VeryCloseToSideline = true;
         // The normal points into the field, away from the line. Facing against it, toward +y, is
         // therefore facing the line.
         avoid.m_SidelineNormal = {{{0.0f, -1.0f}}};  // the line at +y
         f->m_aActualFacingDirection = 0x4000;         // +y
       },
       [&] { return FacingSideline(f); }, 1.0f},
      {"facing away from it", [&] { f->m_aActualFacingDirection = 0xC000; }, [&] { return FacingSideline(f); }, 0.0f},
      {"not close to a side line", [&] { avoid.m_VeryCloseToSideline = false; }, [&] { return FacingSideline(f); },
       0.0f},
      {"on the ground", [&] { Place(f, V(0, 0, 0.05f)); }, [&] { return OnTheGround(f); }, 1.0f},
      {"half off it", [&] { Place(f, V(0, 0, 0.125f)); }, [&] { return OnTheGround(f); }, 0.5f},
      {"an ownerless ball", [&] { m_Ball->m_pOwner = nullptr; }, [&] { return Ownerless(m_Ball); }, 1.0f},
      {"the ball 6 from the own mouth", [&] { m_Ball->m_v3Position = V(-kNetX + 6.0f, 0, 0); },
       [&] { return NearToPlayersNet(m_Ball, f); }, 0.5f},
      {"the ball wide: measured to the post",
       [&] { m_Ball->m_v3Position = V(-kNetX + 6.0f, 8.0f + 1.5f, 0); },
       [&] { return NearToPlayersNet(m_Ball, f); }, 0.0f},
      {"the ball in the own defensive zone", [&] { m_Ball->m_v3Position = V(-kNetX + 3.0f, 0, 0); },
       [&] { return InDefensiveZoneOfPlayer(m_Ball, f); }, 1.0f},
      {"closing on the ball at 4",
       [&] {
         // The fielder comes on at 3 and the ball at 1, so they close at 4, half of the maximum of
         // 8.
         Place(f, V(0, 0, 0));
         f->m_v3Velocity = V(3, 0, 0);
         m_Ball->m_v3Position = V(5, 0, 0);
         m_Ball->m_v3Velocity = V(-1, 0, 0);
       },
       [&] { return ClosingTo(static_cast<cPlayer*>(f), m_Ball); }, 0.5f},
      {"a frozen fielder cannot take over", [&] { Freeze(f, true); },
       [&] { return AbleToInterceptBallForSwapController(f); }, 0.0f},
  };
  for (Case& c : cases) {
    c.set();
    EXPECT_NEAR(c.ask(), c.answer, 1e-4f) << c.name;
  }
  Freeze(f, false);
  f->m_v3Velocity = V(0, 0, 0);
  m_Ball->m_v3Velocity = V(0, 0, 0);
  f->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  f->m_ePowerup = POWER_UP_NONE;
  // The meter and the controller live on this test's stack, so the fielder must not keep pointers
  // to them.
  f->m_pShotMeter = nullptr;
  f->m_pAvoidance = nullptr;
  for (f32 v : {WindingUpForShot(nullptr), OnMushrooms(nullptr), FacingSideline(nullptr), OnTheGround(nullptr),
                Ownerless(nullptr), NearToPlayersNet(nullptr, f), InDefensiveZoneOfPlayer(m_Ball, nullptr),
                ClosingTo(static_cast<cPlayer*>(nullptr), m_Ball), AbleToInterceptBallForSwapController(nullptr),
                Stalling(nullptr), Fuzzy::InDangerDelayed(nullptr).Confidence, Captain(nullptr)})
    EXPECT_EQ(v, 0.0f);
}

TEST_F(CommonScript, APoorWindupPositionRatesNothingAndInFrontTheShotCounts) {
  cFielder* f = m_Fielders[0][0];
  Tuning().vOffensiveConfidenceDistances = {{{2.0f, 3.0f}}};
  Place(f, V(-10, 0, 0));  // in its own half
  NewUpdate(f);
  FuzzyVariant w = Fuzzy::InGoodWindupPosition(f);
  EXPECT_FLOAT_EQ(w.mData.f, 0.0f);
  // The offensive share is 0 in the own half, and 0.4 / 0.5 = 0.8 is how far that falls below the
  // limit of 0.4.
  EXPECT_NEAR(w.Confidence, FLESS(InOffensiveZone(f), 0.4f), 1e-6f);
  EXPECT_NEAR(w.Confidence, 0.8f, 1e-6f);
  // Level with the net's line in the attacking third: the shot's own rating.
  Place(f, V(kNetX - 0.5f, 10.0f, 0));
  NewUpdate(f);
  ASSERT_FLOAT_EQ(InFrontOfTheirNet(f), 0.0f);
  w = Fuzzy::InGoodWindupPosition(f);
  EXPECT_NEAR(w.mData.f, Fuzzy::GoodToShoot(f).mData.f, 1e-5f);
}
#endif

}  // namespace
