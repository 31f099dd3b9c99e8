// The scripts' language: the operators, the fuzzy IF, return confidences and
// return points, queueing and the recorder's labels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/global/src/core/memory.h"
#include "global/src/ai/scripts/scriptlanguage.h"
#include "tests/global/ai/player_fixture.h"

namespace {

// ---- operators -------------------------------------------------------------------

TEST(ScriptOperators, TakeTheLargestSmallestAndWeightedSum) {
  // Equal operands tell these operators from probabilistic ones: a product would give 0.09 for the
  // AND and 0.51 for the OR, where both must stay at 0.3.
  EXPECT_FLOAT_EQ(ORF(0.3f, 0.3f), 0.3f);
  EXPECT_FLOAT_EQ(ANDF(0.3f, 0.3f), 0.3f);
  EXPECT_FLOAT_EQ(ANDF(0.2f, 0.9f, 0.5f), 0.2f);
  EXPECT_FLOAT_EQ(ANDF(0.9f, 0.8f, 0.7f, 0.6f, 0.4f), 0.4f);
  EXPECT_FLOAT_EQ(ORF(0.1f, 0.7f, 0.2f), 0.7f);
  EXPECT_FLOAT_EQ(NOTF(0.25f), 0.75f);
  EXPECT_FLOAT_EQ(FBOOL(2 > 1), 1.0f);
  EXPECT_FLOAT_EQ(FBOOL(1 > 2), 0.0f);
  // The arguments go in pairs, value then weight. The weights 0.13 + 0.2 + 0.2 + 0.2 + 0.12 + 0.15
  // add up to 1, so full values score 1, apart from float rounding.
  EXPECT_NEAR(WSUM(1.0f, 0.13f, 1.0f, 0.2f, 1.0f, 0.2f, 1.0f, 0.2f, 1.0f, 0.12f, 1.0f, 0.15f), 1.0f, 1e-6f);
  EXPECT_EQ(WSUM(0.0f, 0.13f, 0.0f, 0.2f, 0.0f, 0.2f, 0.0f, 0.2f, 0.0f, 0.12f, 0.0f, 0.15f), 0.0f);
  // Not clamped.
  EXPECT_FLOAT_EQ(WSUM(2.0f, 0.5f, 2.0f, 0.5f), 2.0f);
}

// Questions that note the order in which they are asked.
std::vector<int> g_Asked;
// Notes the call as a side effect and answers 0.1 * n, so the operands differ in value as well as
// in order.
f32 Asked(int n) {
  g_Asked.push_back(n);
  return 0.1f * static_cast<f32>(n);
}

// C++ leaves the order in which a function's arguments are evaluated open, so operators that
// simply passed their operands to a function could ask the questions in another order from one
// compiler to the next.
TEST(ScriptOperators, EvaluateTheirOperandsLeftToRight) {
  // The list is shared with QueuesWithChances further down, so whoever reads it has to empty it
  // first.
  g_Asked.clear();
  (void)ANDF(Asked(1), Asked(2), Asked(3));
  (void)ORF(Asked(4), Asked(5));
  (void)WSUM(Asked(6), 0.5f, Asked(7), 0.5f);
  // One list covers all three operators. It also shows that an operand is evaluated exactly once,
  // since a macro that repeated its operand would leave a number in here twice, and that a low
  // first operand does not cut the others short.
  EXPECT_EQ(g_Asked, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(ScriptOperators, SaveConfidenceWritesTheValueBack) {
  f32 running = 0.8f;
  {
    // Takes the value at construction and puts it back when the inner block ends: 0.8 is kept, 0.1
    // is written over it, and 0.8 returns. The variable must therefore outlive the keeper.
    SaveConfidence keep(&running);
    running = 0.1f;
  }
  EXPECT_FLOAT_EQ(running, 0.8f);
}

// ---- the fuzzy IF ----------------------------------------------------------------

f32 g_fCondition = 0.0f;
// The probes copy CurrentConfidence out through these globals, so that a test can read what held
// inside a branch after the script has returned.
f32 g_fBody = -1.0f;
f32 g_fElse = -1.0f;
f32 g_fAfter = -1.0f;

// Has the shape of a sub-script: the caller hands in the confidence to start from. It queues
// nothing, so the tests can pass a null decision entity.
FuzzyVariant IfProbe(f32 fConfidence, cDecisionEntity* pDecision) {
  FUZZY_SUBSCRIPT("IfProbe", fConfidence, pDecision);
  IF(g_fCondition) {
    g_fBody = CurrentConfidence;
  }
  ELSE {
    g_fElse = CurrentConfidence;
  }
  ENDIF
  g_fAfter = CurrentConfidence;
  FUZZY_RETURN;
}

TEST(ScriptIf, NarrowsTheRunningConfidenceInEachBranch) {
  struct Case {
    f32 v, p, body, otherwise;  // -1: the branch does not run
  };
  // With v for the IF and 1 - v for the ELSE, the stronger side gets the lesser of its value and
  // p. The weaker side keeps its own value when p is above it (v 0.4 at p 0.5 gives 0.4), and
  // otherwise gets p scaled by weaker over stronger: v 0.4 at p 0.3 gives 0.3 * 0.4 / 0.6 = 0.2. A
  // side whose value is 0 is skipped.
  const Case cases[] = {
      {0.4f, 0.3f, 0.2f, 0.3f},        {0.4f, 0.5f, 0.4f, 0.5f},
      {0.6f, 0.3f, 0.3f, 0.2f},        {0.7f, 1.0f, 0.7f, 0.3f},
      {0.7f, 0.2f, 0.2f, 0.2f * 0.3f / 0.7f}, {0.2f, 0.1f, 0.025f, 0.1f},
      {0.5f, 1.0f, 0.5f, 0.5f},        {0.5f, 0.3f, 0.3f, 0.3f},
      {1.0f, 0.8f, 0.8f, -1.0f},       {0.0f, 0.8f, -1.0f, 0.8f},
  };
  for (const Case& c : cases) {
    g_fCondition = c.v;
    // Without this reset a skipped branch would show the number left by the case before it.
    g_fBody = g_fElse = g_fAfter = -1.0f;
    IfProbe(c.p, nullptr);
    EXPECT_NEAR(g_fBody, c.body, 1e-6f) << "v " << c.v << " at " << c.p;
    EXPECT_NEAR(g_fElse, c.otherwise, 1e-6f) << "v " << c.v << " at " << c.p;
    EXPECT_FLOAT_EQ(g_fAfter, c.p) << "restored after the IF";
  }
}

// Nested IFs narrow from the branch they stand in.
f32 g_fInner = -1.0f;
// From 1.0 the outer IF narrows to 0.7. The inner one starts from that 0.7 and narrows to 0.4, its
// own value, because 0.7 lies above it.
FuzzyVariant NestedProbe(f32 fConfidence, cDecisionEntity* pDecision) {
  FUZZY_SUBSCRIPT("NestedProbe", fConfidence, pDecision);
  IF(0.7f) {
    IF(0.4f) {
      g_fInner = CurrentConfidence;
    }
    // Goes back to the outer branch's 0.7, not to the 1.0 the script started with; g_fBody is read
    // after this point to show it.
    ENDIF
    g_fBody = CurrentConfidence;
  }
  ENDIF
  FUZZY_RETURN;
}

TEST(ScriptIf, NestsAndRestoresEachLevel) {
  NestedProbe(1.0f, nullptr);
  EXPECT_NEAR(g_fInner, 0.4f, 1e-6f);
  EXPECT_NEAR(g_fBody, 0.7f, 1e-6f);
}

// ---- return confidences ----------------------------------------------------------

class ScriptEntity : public ::testing::Test {
protected:
  void SetUp() override { tzInitMemory(); }
  // The selection mode is a global, so a test that changes it would otherwise decide how later
  // tests pick, such as CallfMergesTheSubScriptsReturn, which sets no mode itself.
  void TearDown() override { g_eDefaultScriptActionSelection = SAS_BEST_CHANCE; }
  cDecisionEntity m_Entity{DECISION_ENTITY_PLAY, 99, nullptr, nullptr};
};

// The lower desire is queued first, so neither taking the first entry nor returning the first
// confidence would pass. The ENDIF between the two restores the confidence, which lets the second
// IF reach its full 0.6.
FuzzyVariant QueuesTwice(cDecisionEntity* pDecision) {
  FUZZY_DECISION_FUNCTION("QueuesTwice", pDecision);
  IF(0.3f) {
    SETDESIRE(FIELDERDESIRE_HIT, -1.0f, fvNotSet, fvNotSet);
  }
  ENDIF
  IF(0.6f) {
    SETDESIRE(FIELDERDESIRE_MARK, -1.0f, fvNotSet, fvNotSet);
  }
  ENDIF
  FUZZY_RETURN;
}

// A condition of 0 skips the body, so the run ends with an empty queue.
FuzzyVariant QueuesNothing(cDecisionEntity* pDecision) {
  FUZZY_DECISION_FUNCTION("QueuesNothing", pDecision);
  IF(0.0f) {
    SETDESIRE(FIELDERDESIRE_HIT, -1.0f, fvNotSet, fvNotSet);
  }
  ENDIF
  FUZZY_RETURN;
}

TEST_F(ScriptEntity, ADecisionFunctionReturnsItsHighestQueueing) {
  m_Entity.m_pDTF = &QueuesTwice;
  g_eDefaultScriptActionSelection = SAS_BEST_CONFIDENCE;
  EXPECT_FLOAT_EQ(m_Entity.CallDTF(nullptr), 0.6f);
  EXPECT_EQ(m_Entity.m_LastSelectedAction.m_sDesireParams.eDesireType, FIELDERDESIRE_MARK);
  EXPECT_FLOAT_EQ(m_Entity.m_LastSelectedAction.m_fConfidence, 0.6f);
  // The run empties its own queue once the pick is made, so nothing is carried over into the next
  // call.
  EXPECT_EQ(m_Entity.m_lQueuedActions.m_pStart, nullptr);
  m_Entity.m_pDTF = &QueuesNothing;
  EXPECT_EQ(m_Entity.CallDTF(nullptr), 0.0f);
  // A run that queued nothing is counted too.
  EXPECT_EQ(m_Entity.m_iNumDTFCalls, 2u);
}

FuzzyVariant QueuesWithoutChance(cDecisionEntity* pDecision) {
  FUZZY_DECISION_FUNCTION("QueuesWithoutChance", pDecision);
  // Whatever the confidence, multiplying it by a chance of 0 gives 0, so the times-chance mode has
  // no candidate here.
  SETDESIRE_CHANCE(FIELDERDESIRE_DEKE, -1.0f, fvNotSet, fvNotSet, 0.0f);
  FUZZY_RETURN;
}

// Times-chance picking nothing after a return above 0: no result, so that
// the caller does not take the pick of an earlier run (another fielder's).
TEST_F(ScriptEntity, ARunWhoseSelectionPicksNothingReturnsZero) {
  // This first run leaves MARK at 0.6 in m_LastSelectedAction, which gives the second run an old
  // pick that could be mistaken for its own.
  m_Entity.m_pDTF = &QueuesTwice;
  g_eDefaultScriptActionSelection = SAS_BEST_CONFIDENCE;
  EXPECT_FLOAT_EQ(m_Entity.CallDTF(nullptr), 0.6f);
  m_Entity.m_pDTF = &QueuesWithoutChance;
  g_eDefaultScriptActionSelection = SAS_BEST_CONFIDENCE_TIMES_CHANCE;
  EXPECT_EQ(m_Entity.CallDTF(nullptr), 0.0f);
  // A caller has to look at the returned confidence before it reads m_LastSelectedAction, because
  // a run returning 0 does not clear it.
  EXPECT_EQ(m_Entity.m_LastSelectedAction.m_sDesireParams.eDesireType, FIELDERDESIRE_MARK) << "the earlier pick stays";
  EXPECT_EQ(m_Entity.m_lQueuedActions.m_pStart, nullptr);
}

f32 g_fCallerBefore = 0.0f;
f32 g_fNotCalled = -1.0f;
// Returns 0.7, the confidence of its one queueing.
FuzzyVariant TryAttacking(f32 fConfidence, cDecisionEntity* pDecision) {
  FUZZY_SUBSCRIPT("TryAttacking", fConfidence, pDecision);
  IF(0.7f) {
    SETDESIRE(FIELDERDESIRE_RUN_TO_NET, -1.0f, fvNotSet, fvNotSet);
  }
  ENDIF
  FUZZY_RETURN;
}
// Queues HIT at g_fCallerBefore before the call, so the return already has a value for the
// sub-script's 0.7 to be merged with.
FuzzyVariant CallsTryAttacking(cDecisionEntity* pDecision) {
  FUZZY_DECISION_FUNCTION("CallsTryAttacking", pDecision);
  IF(g_fCallerBefore) {
    SETDESIRE(FIELDERDESIRE_HIT, -1.0f, fvNotSet, fvNotSet);
  }
  ENDIF
  g_fNotCalled = NOTF(CALLF(TryAttacking));
  FUZZY_RETURN;
}

TEST_F(ScriptEntity, CallfMergesTheSubScriptsReturn) {
  m_Entity.m_pDTF = &CallsTryAttacking;
  struct Case {
    f32 before, notCalled, returned;
  };
  // The higher of the two returns stands, and CALLF yields that merged value rather than the
  // sub-script's own. After 0.5 it yields 0.7, and NOTF makes 0.3 of it; after 0.9 the 0.7 changes
  // nothing, CALLF yields 0.9 and NOTF gives 0.1.
  for (const Case& c : {Case{0.5f, 0.3f, 0.7f}, Case{0.9f, 0.1f, 0.9f}, Case{0.0f, 0.3f, 0.7f}}) {
    g_fCallerBefore = c.before;
    EXPECT_NEAR(m_Entity.CallDTF(nullptr), c.returned, 1e-6f) << c.before;
    EXPECT_NEAR(g_fNotCalled, c.notCalled, 1e-6f) << c.before;
  }
}

// ---- return points ---------------------------------------------------------------

FuzzyVariant TwoEqualReturns() {
  FUZZY_VALUE_FUNCTION("TwoEqualReturns()");
  // At 0.5 both branches run with the same confidence, so the second return point ties with the
  // first and must not replace it.
  IF(0.5f) {
    SETRETURNVALUE(1);
  }
  ELSE {
    SETRETURNVALUE(2);
  }
  ENDIF
  FUZZY_RETURN;
}
FuzzyVariant LaterHigherReturn() {
  FUZZY_VALUE_FUNCTION("LaterHigherReturn()");
  // The first return point stands at 0.3 until the ELSE reaches 0.7 and replaces it. The value 3
  // is never a candidate, as its IF is 0.
  IF(0.3f) {
    SETRETURNVALUE(1);
  }
  ELSE {
    SETRETURNVALUE(2);
  }
  ENDIF
  IF(0.0f) {
    SETRETURNVALUE(3);
  }
  ENDIF
  FUZZY_RETURN;
}
FuzzyVariant NoReturn() {
  FUZZY_VALUE_FUNCTION("NoReturn()");
  IF(0.0f) {
    SETRETURNVALUE(1);
  }
  ENDIF
  FUZZY_RETURN;
}
// Reaches no return point, so DoAbort gets a result without a value and has to take it as false.
FuzzyVariant AbortsNever(cDecisionEntity* pDecision) {
  FUZZY_ABORT_FUNCTION("AbortsNever(cDecisionEntity* pDecision)", pDecision);
  IF(0.0f) {
    SETRETURNVALUE(true);
  }
  ENDIF
  FUZZY_RETURN;
}
// Both answers are given, true at 0.8 and false at 0.2, and DoAbort goes by the better supported
// one.
FuzzyVariant AbortsMostly(cDecisionEntity* pDecision) {
  FUZZY_ABORT_FUNCTION("AbortsMostly(cDecisionEntity* pDecision)", pDecision);
  IF(0.8f) {
    SETRETURNVALUE(true);
  }
  ELSE {
    SETRETURNVALUE(false);
  }
  ENDIF
  FUZZY_RETURN;
}

TEST_F(ScriptEntity, TheBestReturnPointWinsAndTheFirstAmongEquals) {
  FuzzyVariant v = TwoEqualReturns();
  EXPECT_EQ(v.mType, FT_INT);
  EXPECT_EQ(v.mData.i, 1);
  EXPECT_FLOAT_EQ(v.Confidence, 0.5f);
  v = LaterHigherReturn();
  EXPECT_EQ(v.mData.i, 2);
  EXPECT_FLOAT_EQ(v.Confidence, 0.7f);
  // With no return point reached, the type stays unspecified and the confidence is 0, while the
  // selection chance is still 1.
  v = NoReturn();
  EXPECT_EQ(v.mType, FT_UNSPECIFIED);
  EXPECT_EQ(v.Confidence, 0.0f);
  EXPECT_EQ(v.SelectionChance, 1.0f);

  m_Entity.m_pAF = &AbortsNever;
  EXPECT_FALSE(m_Entity.DoAbort(nullptr));
  m_Entity.m_pAF = &AbortsMostly;
  EXPECT_TRUE(m_Entity.DoAbort(nullptr));
  // An entity without an abort function does not abort.
  m_Entity.m_pAF = nullptr;
  EXPECT_FALSE(m_Entity.DoAbort(nullptr));
}

// ---- queueing chances ------------------------------------------------------------

FuzzyVariant QueuesWithChances(cDecisionEntity* pDecision) {
  FUZZY_DECISION_FUNCTION("QueuesWithChances", pDecision);
  IF(0.6f) {
    // This 0.25 must survive the refused HIT below, whose 0.75 may neither overwrite it nor pass
    // on to the MARK queued next.
    SETDESIRE_CHANCE(FIELDERDESIRE_HIT, -1.0f, fvNotSet, fvNotSet, 0.25f);
  }
  ENDIF
  IF(0.4f) {
    // Refused (the HIT queued above is higher): its chance goes nowhere.
    SETDESIRE_CHANCE(FIELDERDESIRE_HIT, -1.0f, fvNotSet, fvNotSet, 0.75f);
    // An unset chance ends up as 1 in the queue, so MARK shows 100 in the test's list.
    f32 fKept = FuzzyScript::SCRIPT_CHANCE_UNSET;
    SETDESIRE_KEPTCHANCE(FIELDERDESIRE_MARK, -1.0f, fvNotSet, fvNotSet, fKept);
    fKept = 0.5f;
    SETDESIRE_KEPTCHANCE(FIELDERDESIRE_DEKE, -1.0f, fvNotSet, fvNotSet, fKept);
  }
  ENDIF
  // Read before the selection empties the queue.
  for (ScriptAction* a = pDecision->m_lQueuedActions.m_pStart; a != nullptr; a = a->next)
    g_Asked.push_back(static_cast<int>(a->m_fSelectionChance * 100.0f + 0.5f));
  FUZZY_RETURN;
}

TEST_F(ScriptEntity, AChanceAfterARefusedQueueingGoesToNoAction) {
  g_Asked.clear();
  m_Entity.m_pDTF = &QueuesWithChances;
  g_eDefaultScriptActionSelection = SAS_BEST_CONFIDENCE;
  m_Entity.CallDTF(nullptr);
  // HIT 0.6 (chance 0.25), then MARK 0.4 (chance 1), DEKE 0.4 (chance 0.5).
  EXPECT_EQ(g_Asked, (std::vector<int>{25, 100, 50}));
}

// ---- the recorder ----------------------------------------------------------------

#if !TZ_RELEASE
f32 Facing(cFielder* f) { return f != nullptr ? 0.8f : 0.0f; }
f32 Incapacitated(cFielder* f) { return f != nullptr ? 0.25f : 0.0f; }

FuzzyVariant Recorded(cDecisionEntity* pDecision) {
  FUZZY_DECISION_FUNCTION("Recorded", pDecision);
  // Facing gives 0.8 and the negated Incapacitated 1 - 0.25 = 0.75, so the AND is 0.75.
  // SLIDE_ATTACK is queued at 0.75 and HIT in the ELSE at 0.25. The recorder keeps this
  // condition's source text as the node's name, so rewording it breaks the label test.
  IF(ANDF(AmI(Facing), IsNot(ME, Incapacitated))) {
    SETDESIRE(FIELDERDESIRE_SLIDE_ATTACK, -1.0f, fvNotSet, fvNotSet);
  }
  ELSE {
    SETDESIRE(FIELDERDESIRE_HIT, -1.0f, fvNotSet, fvNotSet);
  }
  ENDIF
  FUZZY_RETURN;
}

class ScriptRecorder : public playertest::PlayerMatch {
protected:
  // The base goes first because it provides the fielders used below. The recorder's trees are
  // static and outlast a test, hence the clearing.
  void SetUp() override {
    PlayerMatch::SetUp();
    cFuzzyDebugger::ClearAllTrees();
    m_Entity.m_pDTF = &Recorded;
    g_eDefaultScriptActionSelection = SAS_BEST_CONFIDENCE;
    // The fielder that ME and the AmI forms refer to.
    FuzzyScriptSetCurrentFielder(m_Fielders[0][0]);
  }
  // Undoes the set-up in reverse, so the scripts' globals are cleared while the match still
  // stands.
  void TearDown() override {
    FuzzyScriptClearGlobals();
    g_bFuzzyDebuggerSwitch = 0;
    cFuzzyDebugger::ClearAllTrees();
    g_eDefaultScriptActionSelection = SAS_BEST_CHANCE;
    PlayerMatch::TearDown();
  }
  cDecisionEntity m_Entity{DECISION_ENTITY_PLAY, 99, nullptr, nullptr};
};

TEST_F(ScriptRecorder, LabelsConditionsQuestionsAndMarksTheChosenDesire) {
  // The switch has to be on before the call, since the tree is built while the script runs.
  g_bFuzzyDebuggerSwitch = 1;
  const f32 on = m_Entity.CallDTF(g_pScriptCurrentFielder);
  ASSERT_NE(cFuzzyDebugger::m_lDecisionTrees.m_pStart, nullptr);
  cFuzzyDebugNode* tree = cFuzzyDebugger::m_lDecisionTrees.m_pEnd;
  EXPECT_EQ(tree->m_eType, FNODE_TYPE_BEGIN);
  EXPECT_TRUE(tree->m_sName == "Recorded");
  cFuzzyDebugNode* cond = tree->FindNode(FNODE_TYPE_IF, BasicString<char>(""), fvNotSet, fvNotSet);
  ASSERT_NE(cond, nullptr);
  EXPECT_TRUE(cond->m_sName == "ANDF(AmI(Facing), IsNot(ME, Incapacitated))");
  cFuzzyDebugNode* facing = tree->FindNode(FNODE_TYPE_QUESTION, BasicString<char>("AmI Facing"), fvNotSet, fvNotSet);
  ASSERT_NE(facing, nullptr);
  EXPECT_FLOAT_EQ(facing->m_output.mData.f, 0.8f);
  cFuzzyDebugNode* negated =
      tree->FindNode(FNODE_TYPE_QUESTION, BasicString<char>("IsFielderNot Incapacitated"), fvNotSet, fvNotSet);
  ASSERT_NE(negated, nullptr);
  EXPECT_FLOAT_EQ(negated->m_output.mData.f, 0.75f) << "the negated value";
  cFuzzyDebugNode* slide = tree->FindNode(FNODE_TYPE_SETDESIRE, BasicString<char>("SlideAttack"), fvNotSet, fvNotSet);
  cFuzzyDebugNode* hit = tree->FindNode(FNODE_TYPE_SETDESIRE, BasicString<char>("Hit"), fvNotSet, fvNotSet);
  ASSERT_NE(slide, nullptr);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(slide->m_bSelected, 1);
  EXPECT_EQ(hit->m_bSelected, 0);
  EXPECT_EQ(cFuzzyDebugger::m_iCurrentTreeLevel, 0) << "every node closed";
  EXPECT_EQ(cFuzzyDebugger::m_bIsOn, 0) << "the previous state put back";

  // Off: no node, the same answer.
  cFuzzyDebugger::ClearAllTrees();
  // The trees were cleared just before, so an empty list after this run proves that it recorded
  // nothing.
  g_bFuzzyDebuggerSwitch = 0;
  const f32 off = m_Entity.CallDTF(g_pScriptCurrentFielder);
  // Compared exactly: recording may not alter the answer in the last bit.
  EXPECT_EQ(on, off);
  EXPECT_EQ(cFuzzyDebugger::m_lDecisionTrees.m_pStart, nullptr);
  EXPECT_EQ(m_Entity.m_LastSelectedAction.m_sDesireParams.eDesireType, FIELDERDESIRE_SLIDE_ATTACK);
}

// Questions of every kind of subject: 0.5 about anything there is.
f32 Half(cFielder* f) { return f != nullptr ? 0.5f : 0.0f; }
// The overloads let one name serve every subject, with the pointer type choosing the function. As
// 0.5 is its own negation, Nearer is there to tell a form from its Not: 0.75 against 0.25.
f32 Half(Goalie* g) { return g != nullptr ? 0.5f : 0.0f; }
f32 Half(cTeam* t) { return t != nullptr ? 0.5f : 0.0f; }
f32 Half(cBall* b) { return b != nullptr ? 0.5f : 0.0f; }
f32 Nearer(cFielder* f, cFielder* other) { return f != nullptr && other != nullptr ? 0.75f : 0.0f; }
f32 Early() { return 0.25f; }
f32 Speed(cFielder* f) { return f == g_pScriptCurrentFielder ? 0.9f : 0.2f; }
// Answers with a FuzzyVariant instead of an f32, the kind of question ShouldI is given.
FuzzyVariant GoodToTry(cFielder* f) { return FuzzyVariant(f != nullptr ? 0.625f : 0.0f); }

TEST_F(ScriptRecorder, EveryQuestionFormAsksItsObjectAndANullOneAnswersZero) {
  g_bFuzzyDebuggerSwitch = 1;
  cFuzzyDebugger::SetOn(true, false);
  // No decision function runs here, so the test opens the root itself to give the question leaves
  // a tree to hang from.
  cFuzzyDebugger::OpenNode(FNODE_TYPE_BEGIN, "Forms", fvNotSet, fvNotSet, fvNotSet);
  cFielder* other = m_Fielders[1][1];
  struct Case {
    const char* label;
    f32 answer;
    f32 expected;
  };
  // No ball owner and no mark: those forms answer 0, their negations 1.
  const Case cases[] = {
      {"AmI Half", AmI(Half), 0.5f},
      {"AmINot Half", AmINot(Half), 0.5f},
      {"AmI Nearer", AmI2(Nearer, other), 0.75f},
      {"AmINot Nearer", AmINot2(Nearer, other), 0.25f},
      {"IsFielder Nearer", Is2(other, Nearer, ME), 0.75f},
      {"IsFielderNot Nearer", IsNot2(other, Nearer, ME), 0.25f},
      {"IsBallOwner Half", IsBallOwner(Half), 0.0f},
      {"IsBallOwnerNot Half", IsBallOwnerNot(Half), 1.0f},
      {"IsBall Half", IsBall(Half), 0.5f},
      {"IsBallNot Half", IsBallNot(Half), 0.5f},
      {"IsMyTeam Half", IsMyTeam(Half), 0.5f},
      {"IsMyTeamNot Half", IsMyTeamNot(Half), 0.5f},
      {"IsMyGoalie Half", IsMyGoalie(Half), 0.5f},
      {"IsOtherGoalie Half", IsOtherGoalie(Half), 0.5f},
      {"IsMark Half", IsMark(Half), 0.0f},
      {"IsGame Early", IsGame(Early), 0.25f},
      {"AmI GoodToTry", ShouldI(GoodToTry), 0.625f},
  };
  // All the questions were asked while the table was being filled, so their leaves are already in
  // the tree. A question about a missing object leaves one too, holding the same 0 or 1 it
  // answered.
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(c.answer, c.expected) << c.label;
    cFuzzyDebugNode* leaf =
        cFuzzyDebugger::m_lDecisionTrees.m_pEnd->FindNode(FNODE_TYPE_QUESTION, BasicString<char>(c.label), fvNotSet, fvNotSet);
    ASSERT_NE(leaf, nullptr) << c.label;
    EXPECT_FLOAT_EQ(leaf->m_output.mData.f, c.expected) << c.label;
  }
  EXPECT_FLOAT_EQ(MoreThan(Speed, ME, other), FGREATER(0.9f, 0.2f));
  // 0.2 against 0.9 bottoms out at 0 and does not go negative.
  EXPECT_FLOAT_EQ(MoreThan(Speed, other, ME), 0.0f);
  cFuzzyDebugger::CloseNode(FNODE_TYPE_BEGIN, fvNotSet, fvNotSet, fvNotSet);
  cFuzzyDebugger::SetOn(false, false);
}

// The second argument of SetOn decides whether the tree being built is thrown away.
TEST_F(ScriptRecorder, SetOnAnswersThePreviousStateAndAbortDropsTheTree) {
  g_bFuzzyDebuggerSwitch = 1;
  EXPECT_FALSE(cFuzzyDebugger::SetOn(true, false));
  EXPECT_TRUE(cFuzzyDebugger::SetOn(true, false));
  cFuzzyDebugger::OpenNode(FNODE_TYPE_BEGIN, "Tree", fvNotSet, fvNotSet, fvNotSet);
  cFuzzyDebugger::CreateLeafNode(FNODE_TYPE_SETDESIRE, "A", fvNotSet, fvNotSet, fvNotSet);
  cFuzzyDebugger::CreateLeafNode(FNODE_TYPE_SETDESIRE, "B", fvNotSet, fvNotSet, fvNotSet);
  cFuzzyDebugger::CreateLeafNode(FNODE_TYPE_QUESTION, "C", fvNotSet, fvNotSet, fvNotSet);
  ASSERT_NE(cFuzzyDebugger::GetLastLeafNode(FNODE_TYPE_SETDESIRE), nullptr);
  // The search goes by type, so B is found although C is newer; FNODE_TYPE_NONE accepts a leaf of
  // any type and finds C.
  EXPECT_TRUE(cFuzzyDebugger::GetLastLeafNode(FNODE_TYPE_SETDESIRE)->m_sName == "B");
  EXPECT_TRUE(cFuzzyDebugger::GetLastLeafNode(FNODE_TYPE_NONE)->m_sName == "C");
  EXPECT_EQ(cFuzzyDebugger::m_iNumTrees, 1);
  // The root was never closed. Aborting removes the unfinished tree with its leaves and takes it
  // off the count.
  EXPECT_TRUE(cFuzzyDebugger::SetOn(false, true));
  EXPECT_EQ(cFuzzyDebugger::m_lDecisionTrees.m_pStart, nullptr);
  EXPECT_EQ(cFuzzyDebugger::m_iNumTrees, 0);
  // With recording off the answer still passes through, which lets scripts wrap their questions in
  // this call in either state.
  EXPECT_EQ(cFuzzyDebugger::CreateQuestionLeafNode("Q", 0.3f, fvNotSet, fvNotSet), 0.3f);
}
#endif

}  // namespace
