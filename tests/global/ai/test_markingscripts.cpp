// The common script's first-touch, hit-target, marking, strafing, threat and
// control-swap decisions over a bare match.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/net.h"
#include "global/src/ai/scripts/actionscripts.h"
#include "global/src/ai/scripts/commonscript.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/markingscripts.h"
#if !TZ_RELEASE
#include "global/src/ai/scripts/questiondebugger.h"
#endif
#include "global/src/ai/scripts/releasequestions.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/ai/scripts/scriptlanguage.h"
#include "global/src/ai/scripts/scriptquestioncache.h"
#include "global/src/ai/scripts/threatscripts.h"
#include "global/src/ai/skilltweaks.h"
#include "tests/global/ai/player_fixture.h"

namespace {

using playertest::V;

// Side 0 defends the net at x = -20 and side 1 the one at x = +20, so team 0 attacks toward +x and
// team 1 toward -x. The distances to a net in the tests below follow from this.
constexpr f32 kMsNetX = 20.0f;

// Puts two nets, the fuzzy tweaks and the question cache on top of the bare match. A test arranges
// players and ball, calls NewUpdate to start a script update, then compares a decision with the
// ratings it is built from. Process-wide values changed in SetUp are saved there and restored in
// TearDown.
class MarkingScripts : public playertest::PlayerMatch {
protected:
  // The base set-up comes first because the game, teams and players used here come from it. The
  // cache instance is created before the first NewUpdate, and TearDown clears the script globals
  // before destroying it.
  void SetUp() override {
    PlayerMatch::SetUp();
    g_pGame->m_pFuzzyTweaks->Init();
    // The net width is a static of cNet, shared by all nets, so the old value is kept for
    // TearDown.
    m_SavedNetWidth = cNet::m_fNetWidth;
    cNet::m_fNetWidth = 3.0f;
    for (int side = 0; side < 2; ++side) {
      m_Nets[side] = std::make_unique<cNet>(side);
      m_Nets[side]->m_v3NetLocation = V(side == 0 ? -kMsNetX : kMsNetX, 0, 0);
      // The team only borrows the net, which stays owned by m_Nets.
      m_Teams[side].m_pNet = m_Nets[side].get();
      m_SavedSkills[side][0] = g_sSkillTweaks[side].Off_OneTouchGroundPassChance;
      m_SavedSkills[side][1] = g_sSkillTweaks[side].Off_OneTouchVolleyPassChance;
      for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
        cPlayer* p = m_Teams[side].m_pPlayers[i];
        // Spreads each team along x in steps of 4: index 0 stands at x = -12, index 3 at x = 0.
        // The sides are 20 apart in y, so nobody starts close to an opponent.
        Place(p, V(-12.0f + 4.0f * static_cast<f32>(i), side == 0 ? -10.0f : 10.0f, 0));
        // The origin counts as on the screen. Tests move a player off it with a coordinate beyond
        // 1 in size, such as 3 in x or 1.5 in z.
        p->m_v3ScreenPosition = V(0, 0, 0);
      }
    }
    ScriptQuestionCache::CreateInstance();
    g_pGame->m_pGameTweaks->fFielderAttributeWeight = 0.2f;
    NewUpdate(m_Fielders[0][0]);
  }
  // Undoes SetUp while the match still exists: the ball leaves its owner first, and the base
  // tear-down, which ends the match, comes last.
  void TearDown() override {
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    FuzzyScriptClearGlobals();
    g_pCurrentlyUpdatingTeam = nullptr;
    ScriptQuestionCache::DestroyInstance();
    cFuzzyDebugger::SetOn(false, false);
    cFuzzyDebugger::ClearAllTrees();
    for (int side = 0; side < 2; ++side) {
      // Cleared because the nets belong to this fixture and the team must not keep a pointer to
      // one that is about to be freed.
      m_Teams[side].m_pNet = nullptr;
      g_sSkillTweaks[side].Off_OneTouchGroundPassChance = m_SavedSkills[side][0];
      g_sSkillTweaks[side].Off_OneTouchVolleyPassChance = m_SavedSkills[side][1];
    }
    cNet::m_fNetWidth = m_SavedNetWidth;
    PlayerMatch::TearDown();
  }
  static FuzzyTweaks& Tuning() { return *g_pGame->m_pFuzzyTweaks; }
  // Starts a new script update with f as the current fielder. Answers can be kept for the length
  // of an update, as the swap score test shows, so call this after changing the world and before
  // asking again. The order matters: clearing after setting would lose the fielder.
  void NewUpdate(cFielder* f) {
    FuzzyScriptClearGlobals();
    FuzzyScriptSetCurrentFielder(f);
  }
  // Hands the ball to p by way of the ordinary pickup. Any present owner lets go first, and the
  // ball is laid at p's position, resting on the ground at its radius in height.
  void GiveBall(cPlayer* p) {
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    PlaceBall(V(p->m_v3Position.x, p->m_v3Position.y, BALL_RADIUS));
    // A fielder carries a timer that can hold off a pickup, so it is zeroed. The type check guards
    // the cast, because p may be a keeper, which is no cFielder.
    if (p->IsFielderType()) static_cast<cFielder*>(p)->m_tNoPickupTimer.m_uPackedTime = 0;
    p->PickupBall(m_Ball);
    ASSERT_EQ(m_Ball->GetOwner(), p);
  }
  std::unique_ptr<cNet> m_Nets[2];
  f32 m_SavedNetWidth = 0.0f;
  // First index is the side; second is 0 for the ground pass chance and 1 for the volley pass
  // chance.
  f32 m_SavedSkills[2][2] = {};
};

// ---- the first-touch decisions ------------------------------------------------------------

TEST_F(MarkingScripts, APaddedSideOrAFielderNotReceivingGetsNoFirstTouchAction) {
  cFielder* f = m_Fielders[0][0];
  // A teammate holds a pad: both decisions leave the fielder alone.
  f->m_eFielderDesireState = FIELDERDESIRE_RECEIVE_PASS_FROM_RUN;
  // The pad goes to index 3, not to f, so the test shows that one padded teammate is enough to
  // stop the decision for the whole side.
  m_Fielders[0][3]->SetAIPad(Pad(0));
  Place(m_Fielders[1][0], V(-11.5f, -10.0f, 0));  // crowding f: a slide would be worth it
  NewUpdate(f);
  for (const FuzzyVariant& v : {Fuzzy::GetBestLooseBallAction(f), Fuzzy::GetBestPassReceiveAction(f)}) {
    EXPECT_EQ(v.mType, FT_UNSPECIFIED);
    EXPECT_FLOAT_EQ(v.Confidence, 0.0f);
  }
  // Taken off before the second half, so that only the desire state is left to hold the decision
  // back.
  m_Fielders[0][3]->SetAIPad(nullptr);
  // No pad, but no pass on its way.
  f->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  NewUpdate(f);
  const FuzzyVariant receive = Fuzzy::GetBestPassReceiveAction(f);
  EXPECT_EQ(receive.mType, FT_UNSPECIFIED);
  EXPECT_FLOAT_EQ(receive.Confidence, 0.0f);
}

// The two chances are set to 0.9 and 0.3, far enough apart that the selection chance of the answer
// tells which of them was used. An arriving volley pass keeps the ground chance even when the lane
// is blocked.
TEST_F(MarkingScripts, AOneTouchPassCarriesTheGroundChanceWhenOpenAndTheVolleyChanceWhenNot) {
  cFielder* f = m_Fielders[0][0];
  cFielder* mate = m_Fielders[0][1];
  // Far from the net it attacks: no one-timer, no chip.
  Place(f, V(-15, 0, 0));
  Place(mate, V(-5, 0, 0));
  // Keeps the other players off the lane from x = -15 to x = -5. The teammates go behind f, with i
  // = 2 at y = -4 and i = 3 at y = -12; the opponents line up at x = 12.
  for (int i = 2; i < g_nNumFieldersPerTeam; ++i) Place(m_Fielders[0][i], V(-18, 12.0f - 8.0f * static_cast<f32>(i), 0));
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) Place(m_Fielders[1][i], V(12, -12.0f + 8.0f * static_cast<f32>(i), 0));
  // Farness from the net rises from 0 to 1 over these distances. The fielder at x = -15 is 35 from
  // the net at x = 20, well past the 10 where the ramp ends.
  Tuning().vFarNetConfidenceDistance = {{{0.0f, 10.0f}}};
  f->m_eFielderDesireState = FIELDERDESIRE_RECEIVE_PASS_FROM_RUN;
  f->m_DesireReceivePassSharedVars.bVolleyPassReceive = false;
  g_sSkillTweaks[0].Off_OneTouchGroundPassChance = 0.9f;
  g_sSkillTweaks[0].Off_OneTouchVolleyPassChance = 0.3f;
  g_pCurrentlyUpdatingTeam = &m_Teams[0];
  // A rating the chances blend in (the fixture's tweaks leave it unread).
  const_cast<FielderTweaks*>(static_cast<const FielderTweaks*>(f->GetTweaks()))->fPassing = 0.5f;
  // Confirms that the value written through the cast reaches the rating, since the expected
  // selection chance below is computed from it.
  ASSERT_FLOAT_EQ(Passer(f), 0.5f);
  struct Case {
    const char* what;
    tzVector3 blocker;
    bool volley;
    f32 skill;
  } cases[] = {
      {"open lane", V(12, 12, 0), false, 0.9f},
      {"blocked lane", V(-10, 0, 0), false, 0.3f},
      {"blocked, but a volley pass arriving", V(-10, 0, 0), true, 0.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only this opponent moves between rows. At (-10, 0) it stands midway between f at x = -15 and
    // the mate at x = -5.
    Place(m_Fielders[1][1], c.blocker);
    f->m_DesireReceivePassSharedVars.bVolleyPassReceive = c.volley;
    NewUpdate(f);
    // With a one-timer rated at zero, the pass has no shot to compete with, so the action checked
    // below can be attributed to the pass rule.
    ASSERT_FLOAT_EQ(Fuzzy::ShouldIAttemptOneTimer(f).mData.f, 0.0f);
    const FuzzyVariant target = Fuzzy::GetBestPassTarget(f);
    ASSERT_EQ(target.mType, FT_PLAYER);
    ASSERT_GT(target.Confidence, 0.0f);
    const f32 open = OpenTo(f, target.mData.pPlayer);
    // The lane has to rate under 0.5 only in the row that expects the volley chance of 0.3; in the
    // other rows the condition holds for any value.
    ASSERT_TRUE(c.skill == 0.3f ? open < 0.5f : true) << open;
    const FuzzyVariant v = Fuzzy::GetBestPassReceiveAction(f);
    ASSERT_EQ(v.mType, FT_INT);
    EXPECT_EQ(v.mData.i, ACTION_PASS);
    EXPECT_EQ(v.ExtraData.mType, FT_PLAYER);
    EXPECT_EQ(v.ExtraData.mData.pPlayer, target.mData.pPlayer);
    EXPECT_FLOAT_EQ(v.SelectionChance, CalcSelectChance(c.skill, Passer(f)));
    // The decision passes on the target's confidence, cut off at 1: a target rated 1.2 would give
    // 1, one rated 0.6 stays 0.6.
    EXPECT_FLOAT_EQ(v.Confidence, target.Confidence > 0.0f ? std::min(1.0f, target.Confidence) : 0.0f);
  }
  f->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
}

// Three rounds on one position: the chip rule wins, then the score rule once the chip rating is
// gone, then neither once a pass is under way.
TEST_F(MarkingScripts, AStillLooseBallBeforeTheNetIsChippedButNeverShotWhileAPassIsOnItsWay) {
  // Ten metres out, facing the net it attacks, the ball still at its feet and
  // nobody near: the chip rule outranks the one-timer's score rule.
  cFielder* f = m_Fielders[0][0];
  Place(f, V(10, 0, 0));
  f->m_aActualFacingDirection = 0;  // toward +x
  PlaceBall(V(10.8f, 0, BALL_RADIUS));
  m_Ball->m_v3Velocity = V(0, 0, 0);
  g_pCurrentlyUpdatingTeam = &m_Teams[0];
  NewUpdate(f);
  ASSERT_TRUE(f->CanLooseBallShoot());
  const f32 score = ::FuzzyScript::FloatOf(Fuzzy::ShouldIAttemptOneTimer(f));
  // The chip rule averages the score rating with the chip rating, so it beats the score rule only
  // when the chip rating is the higher one. A score of 0.4 and a chip rating of 0.8 give 0.6.
  const f32 chip = 0.5f * score + 0.5f * ::FuzzyScript::FloatOf(Fuzzy::GoodToChipShot(f));
  ASSERT_GT(score, 0.0f);
  ASSERT_GT(chip, score);
  // A new update, so that the decision is not answered from the questions just asked to work out
  // the expected values.
  NewUpdate(f);
  FuzzyVariant v = Fuzzy::GetBestLooseBallAction(f);
  ASSERT_EQ(v.mType, FT_INT);
  EXPECT_EQ(v.mData.i, ACTION_LOOSE_BALL_SHOT);
  EXPECT_NEAR(v.Confidence, chip, 1e-5f);
  ASSERT_EQ(v.ExtraData.mType, FT_BOOL);
  EXPECT_TRUE(v.ExtraData.mData.b != 0) << "the chip rule's shot is a chip";
  // The chip rule draws its selection chance from the side's chip shot tweak and the shooter
  // rating, not from the one-timer's answer as the score rule does below.
  EXPECT_FLOAT_EQ(v.SelectionChance, CalcSelectChance(g_sSkillTweaks[0].Off_ChipShotChance, Shooter(f)));

  // The other keeper off the screen: no chip rating, so the score rule's
  // shot stands, a shot that is no chip.
  m_Goalies[1]->m_v3ScreenPosition = V(3, 0, 0);
  NewUpdate(f);
  ASSERT_FLOAT_EQ(::FuzzyScript::FloatOf(Fuzzy::GoodToChipShot(f)), 0.0f);
  // The whole variant is kept because both its value and its selection chance are expected to
  // reappear in the decision.
  const FuzzyVariant oneTimer = Fuzzy::ShouldIAttemptOneTimer(f);
  ASSERT_FLOAT_EQ(::FuzzyScript::FloatOf(oneTimer), score);
  NewUpdate(f);
  v = Fuzzy::GetBestLooseBallAction(f);
  ASSERT_EQ(v.mType, FT_INT);
  EXPECT_EQ(v.mData.i, ACTION_LOOSE_BALL_SHOT);
  EXPECT_NEAR(v.Confidence, score, 1e-5f);
  ASSERT_EQ(v.ExtraData.mType, FT_BOOL);
  EXPECT_TRUE(v.ExtraData.mData.b == 0) << "the score rule's shot is no chip";
  EXPECT_FLOAT_EQ(v.SelectionChance, oneTimer.SelectionChance);
  m_Goalies[1]->m_v3ScreenPosition = V(0, 0, 0);

  // A pass on its way to a teammate: the ball may not be struck at goal, so
  // neither rule shoots, however well placed the fielder is.
  m_Ball->m_pPassTarget = m_Fielders[0][3];
  NewUpdate(f);
  ASSERT_FALSE(f->CanLooseBallShoot());
  // The chip rating is still above zero here, so what stops the shot is the pass under way and not
  // the fielder's position.
  ASSERT_GT(::FuzzyScript::FloatOf(Fuzzy::GoodToChipShot(f)), 0.0f);
  NewUpdate(f);
  v = Fuzzy::GetBestLooseBallAction(f);
  // Rules out the shot only. Another action, or none, is a valid answer here.
  EXPECT_FALSE(v.mType == FT_INT && v.mData.i == ACTION_LOOSE_BALL_SHOT) << "shot at " << v.Confidence;
  m_Ball->m_pPassTarget = nullptr;
}

TEST_F(MarkingScripts, ASlideAndALooseBallPassRatedAlikeGoToTheSlide) {
#if TZ_RELEASE
  GTEST_SKIP() << "the release pass target of a loose ball is rated by danger";
#else
  // The ball still before the fielder; one opponent four metres off running
  // in to hit him: as much reason to slide (he is that little open) as to
  // pass (as much as he is attacked, to a teammate in a clear lane).
  cFielder* f = m_Fielders[0][0];
  cFielder* attacker = m_Fielders[1][0];
  Place(f, V(-10, 0, 0));
  f->m_aActualFacingDirection = 0;  // toward +x
  PlaceBall(V(-9.2f, 0, BALL_RADIUS));
  m_Ball->m_v3Velocity = V(0, 0, 0);
  Place(attacker, V(-6, 0.5f, 0));
  attacker->m_v3Velocity = V(-6, 0, 0);
  attacker->m_aActualFacingDirection = 0x8000;  // toward -x
  attacker->m_eActionState = ACTION_HIT;
  g_pCurrentlyUpdatingTeam = &m_Teams[0];
  NewUpdate(f);
  // Both actions must be open to the fielder, otherwise the slide could win simply because the
  // pass was not on offer.
  ASSERT_TRUE(f->CanISlideAttack(m_Ball->m_v3Position, m_Ball->m_v3Velocity, nullptr));
  ASSERT_TRUE(f->CanLooseBallPass());
  // The slide is rated by the larger of pressure and lack of openness. With Pressured at 0.2 and
  // Open at 0.7 it would be max(0.2, 0.3) = 0.3.
  const f32 slide = std::max(Pressured(f), 1.0f - Open(f));
  const FuzzyVariant target = Fuzzy::GetBestLooseBallPassTarget(f);
  ASSERT_EQ(target.mType, FT_PLAYER);
  ASSERT_FLOAT_EQ(OpenTo(f, target.mData.pPlayer), 1.0f);
  const f32 pass = target.Confidence;
  ASSERT_GT(slide, 0.0f);
  // Compared exactly, not within a tolerance: the order of the rules decides only when the two
  // floats are equal, and the smallest difference would make the higher one win on its rating.
  ASSERT_EQ(slide, pass) << "the two rules are not rated alike";
  NewUpdate(f);
  const FuzzyVariant v = Fuzzy::GetBestLooseBallAction(f);
  ASSERT_EQ(v.mType, FT_INT);
  EXPECT_EQ(v.mData.i, ACTION_SLIDE_ATTACK);
  EXPECT_FLOAT_EQ(v.Confidence, slide);
  attacker->m_eActionState = ACTION_NEED_ACTION;
  attacker->m_v3Velocity = V(0, 0, 0);
#endif
}

// With the switch on and the recorder off, a decision turns the recorder on for itself, records
// one tree and turns it off again. With the recorder already on it adds its node to the tree being
// built.
TEST_F(MarkingScripts, TheFirstTouchDecisionsRecordTreesOfTheirOwnAndPutTheRecorderBack) {
#if TZ_RELEASE
  GTEST_SKIP() << "no recorder in the release program";
#else
  cFielder* f = m_Fielders[0][0];
  const u8 savedSwitch = g_bFuzzyDebuggerSwitch;
  g_bFuzzyDebuggerSwitch = 1;
  ASSERT_FALSE(cFuzzyDebugger::IsOn());
  const int trees = cFuzzyDebugger::m_iNumTrees;
  (void)Fuzzy::GetBestLooseBallAction(f);
  EXPECT_FALSE(cFuzzyDebugger::IsOn()) << "put back off";
  EXPECT_EQ(cFuzzyDebugger::m_iNumTrees, trees + 1);
  // New trees are appended, so the one just recorded is at the end of the list.
  const cFuzzyDebugNode* root = cFuzzyDebugger::m_lDecisionTrees.m_pEnd;
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->m_sName.c_str(), "GetBestLooseBallAction");
  ASSERT_NE(root->m_lChildren.m_pStart, nullptr);
  // The tree has two levels of the same decision: the root bears the short name, and its first
  // child the full signature.
  EXPECT_STREQ(root->m_lChildren.m_pStart->m_sName.c_str(), "GetBestLooseBallAction(cFielder* TheFielder)");
  // Already recording: only the ordinary node, under the open one.
  cFuzzyDebugger::SetOn(true, false);
  cFuzzyDebugger::OpenNode(FNODE_TYPE_BEGIN, "Test", fvNotSet, fvNotSet, fvNotSet);
  NewUpdate(f);
  (void)Fuzzy::GetBestPassReceiveAction(f);
  // A recorder that was on before the call must stay on, because the caller's node is still open
  // and has to be closed.
  EXPECT_TRUE(cFuzzyDebugger::IsOn());
  cFuzzyDebugger::CloseNode(FNODE_TYPE_BEGIN, fvNotSet, fvNotSet, fvNotSet);
  cFuzzyDebugger::SetOn(false, false);
  const cFuzzyDebugNode* test = cFuzzyDebugger::m_lDecisionTrees.m_pEnd;
  ASSERT_NE(test, nullptr);
  ASSERT_NE(test->m_lChildren.m_pStart, nullptr);
  EXPECT_STREQ(test->m_lChildren.m_pStart->m_sName.c_str(), "GetBestPassReceiveAction(cFielder* TheFielder)");
  // TearDown resets the recorder and its trees but not this switch, so the test restores it
  // itself.
  g_bFuzzyDebuggerSwitch = savedSwitch;
#endif
}

// ---- the hit target -----------------------------------------------------------------------

TEST_F(MarkingScripts, TheHitTargetIsTheBestStandingOpponentTheLowerIndexOnTies) {
  // The two candidates at (3, 1) and (3, -1) are equally far from f and equally far off its
  // facing, which leaves the index to decide. The other two stand 18 away, too far to interfere.
  cFielder* f = m_Fielders[0][0];
  Place(f, V(0, 0, 0));
  f->m_aActualFacingDirection = 0;  // toward +x
  // Two opponents mirrored about f's facing: equal ratings.
  Place(m_Fielders[1][1], V(3, 1, 0));
  Place(m_Fielders[1][2], V(3, -1, 0));
  Place(m_Fielders[1][0], V(0, 18, 0));
  Place(m_Fielders[1][3], V(0, -18, 0));
  NewUpdate(f);
  FuzzyVariant v = Fuzzy::GetBestHitTarget(f);
  ASSERT_EQ(v.mType, FT_PLAYER);
  EXPECT_EQ(v.mData.pPlayer, m_Fielders[1][1]);
#if !TZ_RELEASE
  // Nearness weighs more than facing. With nearness 0.8 and facing 0.4 the rating would be 0.48 +
  // 0.1 = 0.58.
  const f32 expected = 0.6f * NearTo(f, m_Fielders[1][1]) + 0.25f * Facing(f, m_Fielders[1][1]);
  EXPECT_NEAR(v.Confidence, expected, 1e-5f);
#endif
  // The nearer one down: the other.
  KnockDown(m_Fielders[1][1]);
  NewUpdate(f);
  v = Fuzzy::GetBestHitTarget(f);
  ASSERT_EQ(v.mType, FT_PLAYER);
  EXPECT_EQ(v.mData.pPlayer, m_Fielders[1][2]);
  // Everyone down or invincible: nobody.
  m_Fielders[1][2]->m_ePowerup = POWER_UP_STAR;
  KnockDown(m_Fielders[1][0]);
  KnockDown(m_Fielders[1][3]);
  NewUpdate(f);
  v = Fuzzy::GetBestHitTarget(f);
  EXPECT_EQ(v.mType, FT_UNSPECIFIED);
  EXPECT_FLOAT_EQ(v.Confidence, 0.0f);
  m_Fielders[1][2]->m_ePowerup = POWER_UP_NONE;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) StandUp(m_Fielders[1][i]);
}

// Two teammates see the same opponent very differently, which shows whose position and whose
// facing go into the rating when the fielder asked about is not the current one.
TEST_F(MarkingScripts, TheHitTargetOfAnotherFielderIsRatedFromWhereThatFielderStands) {
  // The current fielder stands far off, facing away; the fielder asked about
  // stands close behind one standing opponent, facing it.
  cFielder* me = m_Fielders[0][3];
  cFielder* f = m_Fielders[0][0];
  cFielder* opponent = m_Fielders[1][1];
  Place(me, V(-18, 12, 0));
  me->m_aActualFacingDirection = 0x8000;  // toward -x
  Place(f, V(0, 0, 0));
  f->m_aActualFacingDirection = 0;  // toward +x
  Place(opponent, V(2.5f, 0, 0));
  Place(m_Fielders[1][0], V(-16, -14, 0));
  Place(m_Fielders[1][2], V(16, -14, 0));
  Place(m_Fielders[1][3], V(16, 14, 0));
  NewUpdate(me);
  const FuzzyVariant v = Fuzzy::GetBestHitTarget(f);
  ASSERT_EQ(v.mType, FT_PLAYER);
  EXPECT_EQ(v.mData.pPlayer, opponent);
  // The opponent is 2.5 from f but almost 24 from me. These bounds make sure that the two nearness
  // values cannot be mistaken for each other in the check below.
  ASSERT_GT(NearTo(f, opponent), 0.5f);
  ASSERT_LT(NearTo(me, opponent), 0.1f);
#if TZ_RELEASE
  // Release: nearness and facing both of the fielder asked about.
  EXPECT_NEAR(v.Confidence, 0.6f * NearTo(f, opponent) + 0.3f * Facing(f, opponent), 1e-5f);
#else
  // Development: nearness of the fielder asked about, facing of the current one.
  EXPECT_NEAR(v.Confidence, 0.6f * NearTo(f, opponent) + 0.25f * Facing(me, opponent), 1e-5f);
#endif
}

// ---- marking and strafing -----------------------------------------------------------------

TEST_F(MarkingScripts, MarkingTheBallOwnerFollowsItsMarkersState) {
  cFielder* me = m_Fielders[0][0];
  cFielder* marker = m_Fielders[0][1];
  cFielder* owner = m_Fielders[1][0];
  Place(owner, V(0, 0, 0));
  GiveBall(owner);
  // The link is set from both ends, so that the marker's mark and the owner's marker agree
  // whichever one is read.
  marker->m_pMark = owner;
  owner->m_pMarker = marker;
  // The owner stands at x = 0 and team 0 attacks +x, so lead is simply the marker's x. A lead of
  // 1.5 still counts as covering (value 0, confidence 0.7), while one of 4 calls for help at 0.8.
  struct Case {
    const char* what;
    bool markOwner;
    f32 lead;  // the marker's lead upfield of the owner
    bool down;
    f32 value, confidence;
  } cases[] = {
      {"I mark the owner", true, 0.0f, false, 0.0f, 1.0f},
      {"its marker down", false, -2.0f, true, 1.0f, 1.0f},
      {"its marker slightly upfield", false, 1.5f, false, 0.0f, 0.7f},
      {"its marker well upfield", false, 4.0f, false, 0.8f, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Except in the first row, me marks a different opponent, so the answer has to come from the
    // state of the owner's own marker.
    me->m_pMark = c.markOwner ? owner : m_Fielders[1][2];
    Place(marker, V(c.lead, 2, 0));
    if (c.down) KnockDown(marker);
    NewUpdate(me);
    // NewUpdate must have picked up the new ball owner, since the question is about whoever holds
    // the ball.
    ASSERT_EQ(g_pScriptBallOwner, owner);
    const FuzzyVariant v = Fuzzy::ShouldIMarkBallOwner(me);
    ASSERT_EQ(v.mType, FT_FLOAT);
    EXPECT_NEAR(v.mData.f, c.value, 1e-5f);
    EXPECT_NEAR(v.Confidence, c.confidence, 1e-5f);
    // Put back on its feet so that the knockdown does not carry over into the next row.
    if (c.down) StandUp(marker);
  }
  me->m_pMark = nullptr;
  marker->m_pMark = nullptr;
  owner->m_pMarker = nullptr;
}

TEST_F(MarkingScripts, StrafingAtTheBallByTheSituation) {
  cFielder* f = m_Fielders[0][1];
  Place(f, V(-8, 0, 0));
  // 5 counts as moving and 1.5, used further down, as standing still. Without this the standing
  // rule would answer before the situation is looked at.
  f->m_fDesiredSpeed = 5.0f;
  // A keeper holds the ball: every fielder but the strategic owner faces it.
  GiveBall(m_Goalies[1]);
  NewUpdate(f);
  FuzzyVariant v = Fuzzy::ShouldIStrafeBall(f);
  EXPECT_FLOAT_EQ(v.mData.f, 1.0f);
  EXPECT_FLOAT_EQ(v.Confidence, 1.0f);
  m_Goalies[1]->ReleaseBall();
  // The carrier gets nothing.
  Place(m_Fielders[0][2], V(0, 0, 0));
  GiveBall(m_Fielders[0][2]);
  NewUpdate(m_Fielders[0][2]);
  v = Fuzzy::ShouldIStrafeBall(m_Fielders[0][2]);
  EXPECT_EQ(v.mType, FT_UNSPECIFIED);
  EXPECT_FLOAT_EQ(v.mData.f, 0.0f);
  EXPECT_FLOAT_EQ(v.Confidence, 0.0f);
  // The cases that follow are about a ball nobody holds.
  m_Fielders[0][2]->ReleaseBall();
  // Standing still under the computer: 1 whatever the situation.
  PlaceBall(V(15, 15, BALL_RADIUS));
  m_Teams[0].mpCurrentSituation = SITUATION_OFFENSE;
  f->m_fDesiredSpeed = 1.5f;
  NewUpdate(f);
  EXPECT_FLOAT_EQ(Fuzzy::ShouldIStrafeBall(f).mData.f, 1.0f);
  // Moving: by the team's situation.
  f->m_fDesiredSpeed = 5.0f;
  NewUpdate(f);
  // On offense, the nearer the fielder is to the net it attacks, the more it faces the ball: a
  // farness of 0.3 gives 0.7.
  EXPECT_NEAR(Fuzzy::ShouldIStrafeBall(f).mData.f, 1.0f - FarToTheirNet(f), 1e-6f);
  m_Teams[0].mpCurrentSituation = SITUATION_DEFENSE;
  NewUpdate(f);
  // On defense, half the answer comes from standing between the own net and the ball, and half
  // from being close to that net.
  EXPECT_NEAR(Fuzzy::ShouldIStrafeBall(f).mData.f,
              0.5f * InBetweenMyNetAnd(f, m_Ball) + 0.5f * (1.0f - FarToMyNet(f)), 1e-6f);
  m_Teams[0].mpCurrentSituation = SITUATION_LOOSE;
  NewUpdate(f);
  EXPECT_NEAR(Fuzzy::ShouldIStrafeBall(f).mData.f, 1.0f - FarToBall(f), 1e-6f);
  // Facing the mark: between its own net and the mark.
  f->m_pMark = m_Fielders[1][0];
  Place(m_Fielders[1][0], V(-4, 0, 0));
  NewUpdate(f);
  v = Fuzzy::ShouldIStrafeMark(f);
  // The fielder at x = -8 lies on the line from its own net at x = -20 to the mark at x = -4, so
  // the rating is above zero.
  EXPECT_FLOAT_EQ(v.mData.f, InBetweenMyNetAnd(f, m_Fielders[1][0]));
  EXPECT_GT(v.mData.f, 0.0f);
  EXPECT_FLOAT_EQ(v.Confidence, 1.0f);
  f->m_pMark = nullptr;
  NewUpdate(f);
  EXPECT_FLOAT_EQ(Fuzzy::ShouldIStrafeMark(f).mData.f, 0.0f) << "no mark";
}

// ---- threat and the control swap ----------------------------------------------------------

#if !TZ_RELEASE
TEST_F(MarkingScripts, TheThreatIsTheOpposingCarriersShotOrBreakawayNearTheNet) {
  cFielder* carrier = m_Fielders[1][0];
  // Team 1 attacks -x.
  Place(carrier, V(-10, 0, 0));
  GiveBall(carrier);
  FuzzyScriptClearGlobals();
  FuzzyScriptSetCurrentTeam(&m_Teams[1]);
  FuzzyVariant v = Fuzzy::GetThreatIntensity(&m_Teams[1]);
  EXPECT_FLOAT_EQ(v.mData.f, 0.0f) << "the team's own ball";
  EXPECT_FLOAT_EQ(v.Confidence, 1.0f);
  struct Case {
    f32 far;
  } cases[] = {{0.5f}, {0.4f}, {0.0f}};
  // The carrier stays 10 from the net and the ramp is stretched to give the wanted farness: an end
  // at 20 gives 0.5, one at 25 gives 0.4. For 0 the max avoids a division by zero, and the ramp is
  // then moved to 11 to 12, beyond the carrier.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.far);
    Tuning().vFarNetConfidenceDistance = {{{0.0f, 10.0f / std::max(c.far, 0.01f)}}};
    if (c.far == 0.0f) Tuning().vFarNetConfidenceDistance = {{{11.0f, 12.0f}}};
    FuzzyScriptClearGlobals();
    // Asked in the context of the defending team alone, with no current fielder.
    FuzzyScriptSetCurrentTeam(&m_Teams[0]);
    ASSERT_NEAR(FarToTheirNet(carrier), c.far, 1e-5f);
    v = Fuzzy::GetThreatIntensity(&m_Teams[0]);
    ASSERT_EQ(v.mType, FT_FLOAT);
    // From a farness of 0.5 the carrier is no threat, and the confidence is the farness itself.
    // Below that the better of shot and breakaway counts, with confidence 1 minus the farness, so
    // 0.6 at 0.4.
    if (c.far >= 0.5f) {
      EXPECT_FLOAT_EQ(v.mData.f, 0.0f);
      EXPECT_NEAR(v.Confidence, c.far, 1e-5f);
    } else {
      const f32 expected = std::max(Fuzzy::GoodToShoot(carrier).mData.f, OnBreakaway(carrier));
      EXPECT_NEAR(v.mData.f, expected, 1e-5f);
      EXPECT_NEAR(v.Confidence, 1.0f - c.far, 1e-5f);
    }
  }
}
#endif

// The release and development programs weigh this differently. Release takes a weighted mean of
// nearness to the receiver and interception and ignores the screen; development takes a plain mean
// for a volley pass only and cuts the score for a player off the screen.
TEST_F(MarkingScripts, TheSwapScoreOfAFieldPlayerWeighsTheVolleyReceiverAndTheScreen) {
  cFielder* p = m_Fielders[0][1];
  cFielder* R = m_Fielders[1][2];
  Place(p, V(0, 0, 0));
  Place(R, V(4, 3, 0));
  PlaceBall(V(-6, 2, BALL_RADIUS));
  m_Ball->m_v3Velocity = V(3, 0, 2);
  m_Fielders[0][0]->SetAIPad(Pad(0));
  m_Ball->m_pPassTarget = R;
  R->m_eFielderDesireState = FIELDERDESIRE_RECEIVE_PASS_FROM_RUN;
  R->m_DesireReceivePassSharedVars.bVolleyPassReceive = true;
  NewUpdate(m_Fielders[0][0]);
  const f32 intercept = AbleToInterceptBall(p);
#if TZ_RELEASE
  // The distance is taken between where the two will be 0.1 s from now, in the ground plane. From
  // the positions alone it is 5, as (4, 3) is seen from the origin.
  const f32 d = std::hypot((p->m_v3Position.x + 0.1f * p->m_v3Velocity.x) - (R->m_v3Position.x + 0.1f * R->m_v3Velocity.x),
                           (p->m_v3Position.y + 0.1f * p->m_v3Velocity.y) - (R->m_v3Position.y + 0.1f * R->m_v3Velocity.y));
  const f32 receiver = ConfidenceRamp(d, cField::mv3FieldPosition.x, 0.0f);
  // The receiver counts double for a volley pass and 1.5 times for a ground pass, divided by the
  // sum of the weights. With receiver 0.8 and interception 0.2 that is 1.8 / 3 = 0.6, against 1.4
  // / 2.5 = 0.56 for the ground pass.
  const f32 expected = (2.0f * receiver + AbleToInterceptBallForSwapController(p)) / 3.0f;
  EXPECT_NEAR(Fuzzy::GetSwapControllerScore(p).mData.f, expected, 1e-5f);
  p->m_v3ScreenPosition = V(2, 0, 0);
  NewUpdate(m_Fielders[0][0]);
  EXPECT_NEAR(Fuzzy::GetSwapControllerScore(p).mData.f, expected, 1e-5f) << "no off-screen factor";
  R->m_DesireReceivePassSharedVars.bVolleyPassReceive = false;
  NewUpdate(m_Fielders[0][0]);
  EXPECT_NEAR(Fuzzy::GetSwapControllerScore(p).mData.f,
              (1.5f * receiver + AbleToInterceptBallForSwapController(p)) / 2.5f, 1e-5f);
  (void)intercept;
#else
  const f32 expected = (intercept + NearTo(R, p)) / 2.0f;
  ASSERT_GT(NearTo(R, p), 0.0f);
  FuzzyVariant v = Fuzzy::GetSwapControllerScore(p);
  EXPECT_NEAR(v.mData.f, expected, 1e-6f);
  EXPECT_FLOAT_EQ(v.Confidence, 1.0f);
  EXPECT_FLOAT_EQ(v.SelectionChance, 1.0f);
  // Asked again in the same update after the ball moved: the first answer.
  PlaceBall(V(0.2f, 0, BALL_RADIUS));
  // The score is kept for the rest of the update, so the ball moved next to p changes nothing
  // until NewUpdate is called.
  EXPECT_FLOAT_EQ(Fuzzy::GetSwapControllerScore(p).mData.f, v.mData.f);
  // Off screen: 0.8 of it.
  PlaceBall(V(-6, 2, BALL_RADIUS));
  m_Ball->m_v3Velocity = V(3, 0, 2);
  p->m_v3ScreenPosition = V(0, 0, 1.5f);
  NewUpdate(m_Fielders[0][0]);
  EXPECT_NEAR(Fuzzy::GetSwapControllerScore(p).mData.f, 0.8f * expected, 1e-6f);
  p->m_v3ScreenPosition = V(0, 0, 0);
  // Not a volley pass: the interception alone.
  R->m_DesireReceivePassSharedVars.bVolleyPassReceive = false;
  NewUpdate(m_Fielders[0][0]);
  EXPECT_NEAR(Fuzzy::GetSwapControllerScore(p).mData.f, intercept, 1e-6f);
#endif
  p->m_v3ScreenPosition = V(0, 0, 0);
  m_Ball->m_pPassTarget = nullptr;
  R->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  R->m_DesireReceivePassSharedVars.bVolleyPassReceive = false;
  m_Fielders[0][0]->SetAIPad(nullptr);
}

#if !TZ_RELEASE
// The score falls in a straight line from 1 at no distance to 0 at one pitch length, measured
// between the predicted places of keeper and ball.
TEST_F(MarkingScripts, AKeepersSwapScoreIsItsDistanceFromTheBallAFifthOfASecondAhead) {
  Goalie* k = m_Goalies[0];
  const f32 length = 2.0f * cField::mv3FieldPosition.x;
  ASSERT_GT(length, 0.0f);
  Place(k, V(-10, 0, 0));
  k->m_v3Velocity = V(5, 0, 0);  // at (-9, 0) in 0.2 s
  PlaceBall(V(-9, -1, BALL_RADIUS));
  m_Ball->m_v3Velocity = V(0, 5, 0);  // at (-9, 0) too
  NewUpdate(m_Fielders[0][0]);
  EXPECT_NEAR(Fuzzy::GetSwapControllerScore(k).mData.f, 1.0f, 1e-6f);
  k->m_v3ScreenPosition = V(-1.2f, 0, 0);
  NewUpdate(m_Fielders[0][0]);
  EXPECT_NEAR(Fuzzy::GetSwapControllerScore(k).mData.f, 0.8f, 1e-6f);
  k->m_v3ScreenPosition = V(0, 0, 0);
  // Half the pitch's length apart: a half.
  m_Ball->m_v3Velocity = V(0, 0, 0);
  PlaceBall(V(-9.0f + 0.5f * length, 0, BALL_RADIUS));
  NewUpdate(m_Fielders[0][0]);
  EXPECT_NEAR(Fuzzy::GetSwapControllerScore(k).mData.f, 0.5f, 1e-5f);
  // The whole length or more: nothing.
  PlaceBall(V(-9.0f + length + 0.01f, 0, BALL_RADIUS));
  NewUpdate(m_Fielders[0][0]);
  EXPECT_FLOAT_EQ(Fuzzy::GetSwapControllerScore(k).mData.f, 0.0f);
  k->m_v3Velocity = V(0, 0, 0);
}
#endif

// ---- the named questions (development program) ---------------------------------------------

#if !TZ_RELEASE
int g_nCountedCalls = 0;
// Counts its calls, so that a question not asked can be told from one that answered 0. The value
// 0.75 shows that the answer was passed through.
f32 CountedGoalieQuestion(Goalie*) {
  ++g_nCountedCalls;
  return 0.75f;
}

// Pages and rows are numbered from 1 in the table and from 0 in the array. The FQ_V_ kinds belong
// to the questions that return a FuzzyVariant, the others to those that return a plain number.
TEST(NamedQuestions, ThePagesHoldTheirNamesAndKinds) {
  struct Case {
    int page, row;
    const char* name;
    eFuzzyQuestionType type;
  } cases[] = {
      {1, 1, "CloseTo", FQ_TWOPLAYER},
      {1, 6, "AtIdealDistanceForTackling", FQ_TWOFIELDER},
      {3, 1, "F CloseToMyNet", FQ_PLAYER},
      {4, 6, "B FarToTheirNet", FQ_BALL},
      {5, 6, "GonnaGetBall", FQ_TEAM},
      {6, 3, "IsPassInPlay", FQ_NOPARAMS},
      {8, 1, "UpfieldFrom", FQ_TWOFIELDER},
      {10, 5, "Fuzzy::GetThreatIntensity", FQ_V_TEAM},
      {10, 6, "Fuzzy::GoodToShoot", FQ_V_FIELDER},
      {11, 4, "TimeCloseToOver", FQ_GAME},
      {12, 1, "OutOfNet", FQ_GOALIE},
      {12, 6, "WindingUp", FQ_FIELDER},
  };
  for (const Case& c : cases) {
    const sFuzzyQuestion& q = g_pFuzzyConditionalScreens[c.page - 1][c.row - 1];
    EXPECT_STREQ(q.m_sName, c.name) << c.page << "/" << c.row;
    EXPECT_EQ(q.m_eType, c.type) << c.name;
  }
  // Each place on each page must be filled, with both a name to show and a function to call.
  for (int p = 0; p < FUZZY_QUESTION_SCREENS; ++p)
    for (int r = 0; r < FUZZY_QUESTIONS_PER_SCREEN; ++r) {
      EXPECT_NE(g_pFuzzyConditionalScreens[p][r].m_sName[0], '\0') << p << "/" << r;
      EXPECT_NE(g_pFuzzyConditionalScreens[p][r].m_pFunc, nullptr) << p << "/" << r;
    }
  // The 40-character name is cut to its first 31. The kind is not passed in: it follows from the
  // parameter type of the function, here a Goalie.
  const sFuzzyQuestion longName(&CountedGoalieQuestion, "0123456789012345678901234567890123456789");
  EXPECT_STREQ(longName.m_sName, "0123456789012345678901234567890");
  EXPECT_EQ(longName.m_eType, FQ_GOALIE);
}

// Execute is given a pair of players, both teams and the ball, and passes on only what the
// question's kind takes. Players of the wrong type yield 0 without a call.
TEST_F(MarkingScripts, ExecuteAsksInItsOwnContextOnlyWhatFitsThePlayers) {
  cFielder* a = m_Fielders[0][1];
  cFielder* b = m_Fielders[1][2];
  Place(a, V(0, 0, 0));
  Place(b, V(3, 0, 0));
  // The keeper question of a field player: 0, not asked.
  g_nCountedCalls = 0;
  const sFuzzyQuestion keeper(&CountedGoalieQuestion, "Counted");
  EXPECT_FLOAT_EQ(keeper.Execute(a, b, &m_Teams[0], &m_Teams[1], m_Ball), 0.0f);
  EXPECT_EQ(g_nCountedCalls, 0);
  EXPECT_FLOAT_EQ(keeper.Execute(m_Goalies[0], b, &m_Teams[0], &m_Teams[1], m_Ball), 0.75f);
  EXPECT_EQ(g_nCountedCalls, 1);
  // A two-player question of the two, a two-fielder one not of a keeper.
  const sFuzzyQuestion& nearTo = g_pFuzzyConditionalScreens[0][1];
  EXPECT_FLOAT_EQ(nearTo.Execute(a, b, &m_Teams[0], &m_Teams[1], m_Ball), NearTo(a, b));
  // Row 6 of the first page takes two fielders, so a keeper as the second player is enough to get
  // 0.
  const sFuzzyQuestion& tackling = g_pFuzzyConditionalScreens[0][5];
  EXPECT_FLOAT_EQ(tackling.Execute(a, m_Goalies[1], &m_Teams[0], &m_Teams[1], m_Ball), 0.0f);
  // The caller's context comes back: a fielder, then a team alone, then none.
  FuzzyScriptClearGlobals();
  FuzzyScriptSetCurrentFielder(m_Fielders[1][0]);
  (void)nearTo.Execute(a, b, &m_Teams[0], &m_Teams[1], m_Ball);
  // Execute sets a context of its own while asking, so the caller's fielder and team have to be
  // put back afterwards. Setting the fielder had also set its team, and both are checked.
  EXPECT_EQ(g_pScriptCurrentFielder, m_Fielders[1][0]);
  EXPECT_EQ(g_pScriptCurrentTeam, &m_Teams[1]);
  FuzzyScriptClearGlobals();
  FuzzyScriptSetCurrentTeam(&m_Teams[0]);
  (void)nearTo.Execute(b, a, &m_Teams[1], &m_Teams[0], m_Ball);
  // The fielder must come back as null and not as the one used for the question, since the caller
  // had set only a team.
  EXPECT_EQ(g_pScriptCurrentFielder, nullptr);
  EXPECT_EQ(g_pScriptCurrentTeam, &m_Teams[0]);
  FuzzyScriptClearGlobals();
  (void)nearTo.Execute(a, b, &m_Teams[0], &m_Teams[1], m_Ball);
  EXPECT_EQ(g_pScriptCurrentTeam, nullptr);
}

// Settings 0 to 4 name players of team 0 and 5 to 9 those of team 1, so 9 is player 9 - 5 = 4 of
// team 1. The setting 10 stands for the ball's owner.
TEST_F(MarkingScripts, TheDebuggerPicksItsPlayersBySetting) {
  const s16 saved[2] = {g_iFuzzyDebugFielders[0], g_iFuzzyDebugFielders[1]};
  cPlayer* first = nullptr;
  cPlayer* second = nullptr;
  g_iFuzzyDebugFielders[0] = 3;
  g_iFuzzyDebugFielders[1] = 9;
  FuzzyQuestionsDebuggerPlayers(first, second);
  EXPECT_EQ(first, m_Teams[0].GetPlayer(3));
  EXPECT_EQ(second, m_Teams[1].GetPlayer(4));
  // The ball's owner with nobody holding it: each side's first player.
  g_iFuzzyDebugFielders[0] = 10;
  g_iFuzzyDebugFielders[1] = 10;
  FuzzyQuestionsDebuggerPlayers(first, second);
  EXPECT_EQ(first, m_Teams[0].GetPlayer(0));
  EXPECT_EQ(second, m_Teams[1].GetPlayer(0));
  // Both on the owner (m_ID 2): the second setting writes last.
  cFielder* owner = m_Fielders[1][2];
  // The expectations below use index 2 for both sides, which is right only if the owner has this
  // ID.
  ASSERT_EQ(owner->m_ID, 2);
  GiveBall(owner);
  FuzzyQuestionsDebuggerPlayers(first, second);
  // The owner takes the place of its own side, and the other place goes to the player with the
  // same index on the opposite team.
  EXPECT_EQ(first, m_Teams[0].GetPlayer(2));
  EXPECT_EQ(second, owner);
  // The settings are globals that TearDown does not touch, so the test restores them.
  g_iFuzzyDebugFielders[0] = saved[0];
  g_iFuzzyDebugFielders[1] = saved[1];
}
#endif

}  // namespace


