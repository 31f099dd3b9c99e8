// Decision entities and their queue, the script context, the fielders' plays
// and the question cache.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/tweak.h"
#include "global/src/ai/scripts/scriptlanguage.h"
#include "tests/global/ai/match_test.h"
#include "tests/global/ai/player_fixture.h"

namespace {

// ---- the queue -------------------------------------------------------------------

class DecisionQueue : public ::testing::Test {
protected:
  // The fixture builds m_Entity before SetUp runs, but nothing is queued until the memory system
  // is up.
  void SetUp() override { tzInitMemory(); }
  // Selecting empties the queue, so actions left by a test do not outlive its entity. The slot
  // pool they come from is static and shared by all tests.
  void TearDown() override { m_Entity.SelectAction(SAS_BEST_CONFIDENCE, 1.0f); }

  // Queues with duration -1 and the second option not set. The result is the queued or raised
  // action, or null when the queue refuses the request, so a test may only write through it where
  // it knows the request is accepted.
  ScriptAction* Desire(int desire, f32 confidence, const FuzzyVariant& opt1 = fvNotSet) {
    return m_Entity.QueueActionSetDesire(desire, confidence, -1.0f, opt1, fvNotSet);
  }
  // Walks the next links from m_pStart to null and so says nothing about m_pEnd or
  // m_pLastQueuedAction; tests that move actions check those pointers themselves.
  std::vector<int> Order() const {
    std::vector<int> order;
    for (ScriptAction* a = m_Entity.m_lQueuedActions.m_pStart; a != nullptr; a = a->next)
      order.push_back(a->m_sDesireParams.eDesireType);
    return order;
  }
  cDecisionEntity m_Entity{DECISION_ENTITY_PLAY, 7, nullptr, nullptr};
};

// SHOOT at 0.6 arrives last, passes DEKE at 0.3 and stops behind HIT and MARK, which have the same
// confidence. Ties therefore keep the order in which they were queued.
TEST_F(DecisionQueue, KeepsConfidenceOrderAndQueueingOrderAmongEquals) {
  Desire(FIELDERDESIRE_HIT, 0.6f);
  Desire(FIELDERDESIRE_MARK, 0.6f);
  Desire(FIELDERDESIRE_DEKE, 0.3f);
  Desire(FIELDERDESIRE_SHOOT, 0.6f);
  EXPECT_EQ(Order(), (std::vector<int>{FIELDERDESIRE_HIT, FIELDERDESIRE_MARK, FIELDERDESIRE_SHOOT, FIELDERDESIRE_DEKE}));
  EXPECT_EQ(m_Entity.m_lQueuedActions.m_pEnd->m_sDesireParams.eDesireType, FIELDERDESIRE_DEKE);
  // The last queued action is the most recent one, not the tail: SHOOT came in last but sits
  // third, ahead of DEKE.
  EXPECT_EQ(m_Entity.m_pLastQueuedAction->m_sDesireParams.eDesireType, FIELDERDESIRE_SHOOT);
}

TEST_F(DecisionQueue, SelectsByEachModeAndAlwaysEmptiesTheQueue) {
  struct Case {
    eScriptActionSelection mode;
    int chosen;
  };
  // HIT and MARK tie at 0.6, so the best-confidence case also shows that the earlier queued one
  // wins. The queue is refilled for each mode because the selection before has emptied it.
  for (const Case& c : {Case{SAS_BEST_CONFIDENCE, FIELDERDESIRE_HIT}, Case{SAS_WORST_CONFIDENCE, FIELDERDESIRE_DEKE}}) {
    Desire(FIELDERDESIRE_HIT, 0.6f);
    Desire(FIELDERDESIRE_MARK, 0.6f);
    Desire(FIELDERDESIRE_DEKE, 0.3f);
    m_Entity.SelectAction(c.mode, 1.0f);
    EXPECT_EQ(m_Entity.m_LastSelectedAction.m_sDesireParams.eDesireType, c.chosen) << c.mode;
    EXPECT_EQ(m_Entity.m_lQueuedActions.m_pStart, nullptr);
    EXPECT_EQ(m_Entity.m_lQueuedActions.m_pEnd, nullptr);
    EXPECT_EQ(m_Entity.m_pLastQueuedAction, nullptr);
  }
  // Every roll failing (chance 0): the first of the queue.
  Desire(FIELDERDESIRE_HIT, 0.6f)->m_fSelectionChance = 0.0f;
  Desire(FIELDERDESIRE_MARK, 0.5f)->m_fSelectionChance = 0.0f;
  m_Entity.SelectAction(SAS_BEST_CHANCE, 1.0f);
  EXPECT_EQ(m_Entity.m_LastSelectedAction.m_sDesireParams.eDesireType, FIELDERDESIRE_HIT);
  // Chance x confidence never above 0: nothing, and the previous pick stays.
  Desire(FIELDERDESIRE_MARK, 0.5f)->m_fSelectionChance = 0.0f;
  m_Entity.SelectAction(SAS_BEST_CONFIDENCE_TIMES_CHANCE, 1.0f);
  // MARK was the only action in the queue, so HIT still standing here proves that no pick was
  // made, although the queue was emptied all the same.
  EXPECT_EQ(m_Entity.m_LastSelectedAction.m_sDesireParams.eDesireType, FIELDERDESIRE_HIT);
  EXPECT_EQ(m_Entity.m_lQueuedActions.m_pStart, nullptr);
  // An empty queue changes nothing.
  m_Entity.SelectAction(SAS_WORST_CONFIDENCE, 1.0f);
  EXPECT_EQ(m_Entity.m_LastSelectedAction.m_sDesireParams.eDesireType, FIELDERDESIRE_HIT);
}

// The pick is random in this mode, so it is judged by counts over 200 runs: both of the first two
// must turn up, and the other three must not.
TEST_F(DecisionQueue, MinChanceThresholdNeverPicksBeyondTheSecond) {
  // Indexed by desire type, hence the size; the braces set all counts to zero.
  int picks[NUM_FIELDER_DESIRES] = {};
  const int desires[] = {FIELDERDESIRE_HIT, FIELDERDESIRE_MARK, FIELDERDESIRE_DEKE, FIELDERDESIRE_SHOOT,
                         FIELDERDESIRE_PASS};
  for (int run = 0; run < 200; ++run) {
    // Chance 0.2 ramps to at most 0.4: no action reaches 0.5.
    f32 confidence = 0.9f;
    for (int d : desires) {
      Desire(d, confidence)->m_fSelectionChance = 0.2f;
      // Falling confidence (0.9, 0.85, 0.8, 0.75, 0.7) makes the queue order the same as the array
      // order, so HIT and MARK are the first two in each run.
      confidence -= 0.05f;
    }
    m_Entity.SelectAction(SAS_BEST_CONFIDENCE_MIN_CHANCE_THRESHOLD, 1.0f);
    ++picks[m_Entity.m_LastSelectedAction.m_sDesireParams.eDesireType];
  }
  EXPECT_GT(picks[FIELDERDESIRE_HIT], 0);
  EXPECT_GT(picks[FIELDERDESIRE_MARK], 0);
  EXPECT_EQ(picks[FIELDERDESIRE_DEKE] + picks[FIELDERDESIRE_SHOOT] + picks[FIELDERDESIRE_PASS], 0);
}

// Queueing a desire that is already there adds no second entry. A higher confidence raises the
// existing action and moves it to its new place; an equal or lower one returns null and changes
// nothing.
TEST_F(DecisionQueue, AnEqualDesireIsRefusedOrRaisedKeepingItsChance) {
  ScriptAction* first = Desire(FIELDERDESIRE_HIT, 0.5f);
  // Set by hand to a value that can be recognised after the raise, which must change the
  // confidence and leave the chance alone.
  first->m_fSelectionChance = 0.3f;
  Desire(FIELDERDESIRE_MARK, 0.6f);
  EXPECT_EQ(Desire(FIELDERDESIRE_HIT, 0.5f), nullptr);
  // A refused request must not touch the last queued pointer either, so it still names MARK.
  EXPECT_EQ(m_Entity.m_pLastQueuedAction->m_sDesireParams.eDesireType, FIELDERDESIRE_MARK) << "kept";
  ScriptAction* raised = Desire(FIELDERDESIRE_HIT, 0.7f);
  EXPECT_EQ(raised, first);
  EXPECT_FLOAT_EQ(raised->m_fConfidence, 0.7f);
  EXPECT_FLOAT_EQ(raised->m_fSelectionChance, 0.3f);
  // HIT went from 0.5 to 0.7 and so passed MARK at 0.6.
  EXPECT_EQ(Order(), (std::vector<int>{FIELDERDESIRE_HIT, FIELDERDESIRE_MARK}));
  EXPECT_EQ(Desire(FIELDERDESIRE_HIT, 0.6f), nullptr);
  EXPECT_FLOAT_EQ(first->m_fConfidence, 0.7f);
  // The raised one was first; moving the last one keeps the end pointer right.
  Desire(FIELDERDESIRE_MARK, 0.8f);
  EXPECT_EQ(Order(), (std::vector<int>{FIELDERDESIRE_MARK, FIELDERDESIRE_HIT}));
  // MARK was the tail at 0.6 and moved to the front at 0.8, so the end pointer has to step back to
  // HIT.
  EXPECT_EQ(m_Entity.m_lQueuedActions.m_pEnd, first);
}

// The queue holds option 3 at 0.5 and option 4 at 0.4. A request without an option meets the entry
// at 0.5 first: at 0.4 it is refused, at 0.9 it raises that entry and overwrites its option with
// "not set". The entry for option 4 stays as it was, which leaves two.
TEST_F(DecisionQueue, OptionsNotSetMatchAnyOption) {
  const FuzzyVariant three(3);
  const FuzzyVariant four(4);
  Desire(FIELDERDESIRE_PASS, 0.5f, three);
  EXPECT_NE(Desire(FIELDERDESIRE_PASS, 0.4f, four), nullptr) << "another option: another action";
  EXPECT_EQ(Desire(FIELDERDESIRE_PASS, 0.4f, fvNotSet), nullptr) << "matches the first, higher";
  ScriptAction* replaced = Desire(FIELDERDESIRE_PASS, 0.9f, fvNotSet);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(replaced->m_sDesireParams.opt1.mType, FT_UNSPECIFIED);
  EXPECT_EQ(Order().size(), 2u);
  // Asking for option 4 yields the entry at 0.4, not the raised one at 0.9 that now has no option.
  EXPECT_EQ(m_Entity.FindDesireAction(FIELDERDESIRE_PASS, four, fvNotSet)->m_fConfidence, 0.4f);
}

#if !TZ_RELEASE
// The tweaker offers the five modes (a sixth would stop the program).
TEST(DecisionTweaks, OffersTheFiveSelectionModes) {
  const t_tweakInitRecord* found = nullptr;
  for (s32 i = 0; i < numInitRecords; ++i) {
    const t_tweakInitRecord& r = gTweakerInitRecords[i];
    // The count is tested first, so the second tweak is read only in records that have exactly
    // two.
    if (r.numTweaks == 2 && std::strcmp(r.pTweaks[1].name, "Desire Select Method") == 0) found = &r;
  }
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->pTweaks[0].name, "Fuzziness");
  EXPECT_EQ(found->pTweaks[1].pointer, &g_eDefaultScriptActionSelection);
  // The range 0 to 4 gives the indices into enum_names, so entry 4 is the last of the five modes.
  // A mode added to the enum needs both the maximum and the names extended.
  EXPECT_EQ(found->pTweaks[1].minimum, 0.0f);
  EXPECT_EQ(found->pTweaks[1].maximum, 4.0f);
  EXPECT_STREQ(found->pTweaks[1].enum_names[4], "Worst Confidence");
}

TEST_F(DecisionQueue, ANoDesireKeyQueuesWaitInstead) {
  Config::Global().Set("no_desire_SlideAttack", true);
  // The duration of 2 seconds is passed on purpose: the WAIT that takes the place of the desire
  // must have duration 0, not the one asked for.
  ScriptAction* action = m_Entity.QueueActionSetDesire(FIELDERDESIRE_SLIDE_ATTACK, 0.5f, 2.0f, fvNotSet, fvNotSet);
  // The configuration is global, so the key is reset before the assertions; a failing ASSERT
  // returns at once and would otherwise leave it set for later tests.
  Config::Global().Set("no_desire_SlideAttack", false);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->m_sDesireParams.eDesireType, FIELDERDESIRE_WAIT);
  EXPECT_EQ(action->m_sDesireParams.fDuration, 0.0f);
  // With the key off the same desire is queued as itself. The WAIT already in the queue is a
  // different desire and does not stand in its way.
  action = m_Entity.QueueActionSetDesire(FIELDERDESIRE_SLIDE_ATTACK, 0.4f, 2.0f, fvNotSet, fvNotSet);
  EXPECT_EQ(action->m_sDesireParams.eDesireType, FIELDERDESIRE_SLIDE_ATTACK);
}
#endif

TEST_F(DecisionQueue, OnceThePoolHasGrownQueueingTakesNoBlock) {
  for (int round = 0; round < 3; ++round) {
    // The 25 desires must differ, since a repeated one at an equal confidence would be refused and
    // the queue would stay shorter.
    for (int d = 1; d <= 25; ++d) Desire(d, 0.5f);
    m_Entity.SelectAction(SAS_BEST_CONFIDENCE, 1.0f);
  }
  // Read after three warm-up rounds. Three more rounds of the same size must get by with these
  // blocks, which holds only if selecting gives the actions back to the pool.
  const u32 blocks = ScriptAction::m_ScriptActionSlotPool.CountBlocks();
  EXPECT_GE(blocks, 3u);
  for (int round = 0; round < 3; ++round) {
    for (int d = 1; d <= 25; ++d) Desire(d, 0.5f);
    m_Entity.SelectAction(SAS_BEST_CONFIDENCE, 1.0f);
  }
  EXPECT_EQ(ScriptAction::m_ScriptActionSlotPool.CountBlocks(), blocks);
}

// ---- the table -------------------------------------------------------------------

TEST(DecisionTable, HoldsTheStrategyAndEveryPlay) {
  cDecisionEntity* strategy = GetDecisionEntity(DECISION_ENTITY_STRATEGY, 0);
  ASSERT_NE(strategy, nullptr);
  EXPECT_EQ(strategy->GetType(), DECISION_ENTITY_STRATEGY);
  // Play ids run from 0 to 42. The strategy takes slot 0 of the table, so play n lies in slot n +
  // 1, the offset used by the tests that write to g_pDecisionEntities directly.
  for (u32 n = 0; n <= 42; ++n) {
    cDecisionEntity* play = GetDecisionEntity(DECISION_ENTITY_PLAY, n);
    ASSERT_NE(play, nullptr) << n;
    EXPECT_EQ(play->m_id, n);
    EXPECT_EQ(play->GetType(), DECISION_ENTITY_PLAY);
  }
  EXPECT_STREQ(GetAIPlayName(AIPLAY_LOOSE_MIDFIELD_MODERATE), "AIPLAY_LOOSE_MIDFIELD_MODERATE");
  cDecisionEntity* none = GetDecisionEntity(DECISION_ENTITY_PLAY, AIPLAY_GSTATE_POSTGOAL);
  // The entities are global and may have been called before, so the count is compared with a value
  // read just ahead of the call.
  const u32 calls = none->m_iNumDTFCalls;
  EXPECT_EQ(none->CallDTF(nullptr), 0.0f);
  EXPECT_EQ(none->m_iNumDTFCalls, calls + 1);
}

// ---- the question cache ----------------------------------------------------------

class QuestionCache : public ::testing::Test {
protected:
  void SetUp() override { tzInitMemory(); }
  // Both switches are globals that tests flip; they go back to caching on and the tree store, the
  // state the other tests start from.
  void TearDown() override {
    g_bScriptQuestionCachingOn = true;
    g_bScriptQuestionCachingUseSTD = false;
  }
  // Gives value, confidence, chance and extra data different contents, so that a lookup which
  // dropped or swapped a field would show.
  static FuzzyVariant Answer(f32 chance) {
    FuzzyVariant v(0.25f);
    v.Confidence = 0.5f;
    v.SelectionChance = chance;
    v.ExtraData = Variant(7);
    return v;
  }
  ScriptQuestionCache m_Cache;
};

TEST_F(QuestionCache, FindsWhatWasAddedInTheStoreInUse) {
  // Runs the same steps on the tree (false) and on the standard map (true).
  for (bool std : {false, true}) {
    g_bScriptQuestionCachingUseSTD = std;
    m_Cache.Clear();
    FuzzyVariant out;
    EXPECT_FALSE(m_Cache.Lookup(5, out));
    m_Cache.AddToCache(5, Answer(0.75f));
    ASSERT_TRUE(m_Cache.Lookup(5, out));
    EXPECT_EQ(out.mType, FT_FLOAT);
    EXPECT_FLOAT_EQ(out.mData.f, 0.25f);
    EXPECT_FLOAT_EQ(out.Confidence, 0.5f);
    EXPECT_FLOAT_EQ(out.SelectionChance, 0.75f);
    EXPECT_EQ(out.ExtraData.mType, FT_INT);
    EXPECT_EQ(out.ExtraData.mData.i, 7);
    // Added twice: one entry; the tree keeps the first, the map the new.
    m_Cache.AddToCache(5, Answer(0.125f));
    // One of the two stores is unused in each pass, so the sum counts the entries of whichever is
    // in use.
    EXPECT_EQ(m_Cache.mQuestionCacheMap.CountElements() + m_Cache.mQuestionCacheMapSTD.size(), 1u);
    m_Cache.Lookup(5, out);
    EXPECT_FLOAT_EQ(out.SelectionChance, std ? 0.125f : 0.75f) << std;
    // A miss counts as a lookup too: one miss and two hits make 3 lookups and 2 hits. Clear at the
    // top of the loop resets both counters for the second pass.
    EXPECT_EQ(m_Cache.mTotalLookups, 3);
    EXPECT_EQ(m_Cache.mCacheHits, 2);
  }
  // A store switch between adding and looking up misses.
  g_bScriptQuestionCachingUseSTD = false;
  m_Cache.AddToCache(9, Answer(1.0f));
  g_bScriptQuestionCachingUseSTD = true;
  FuzzyVariant out;
  EXPECT_FALSE(m_Cache.Lookup(9, out));
  // The entry for key 9 sits in the tree while the map is switched on, so this also shows that
  // Clear empties both stores and not just the current one.
  m_Cache.Clear();
  EXPECT_EQ(m_Cache.mTotalLookups, 0);
  EXPECT_EQ(m_Cache.mCacheHits, 0);
  EXPECT_TRUE(m_Cache.mQuestionCacheMap.IsEmpty());
  EXPECT_TRUE(m_Cache.mQuestionCacheMapSTD.empty());
}

// The switch stops additions, not lookups: both lookups miss and are still counted.
TEST_F(QuestionCache, CachingOffAddsNothingButLookupsCount) {
  g_bScriptQuestionCachingOn = false;
  m_Cache.AddToCache(1, Answer(1.0f));
  FuzzyVariant out;
  EXPECT_FALSE(m_Cache.Lookup(1, out));
  EXPECT_FALSE(m_Cache.Lookup(1, out));
  EXPECT_EQ(m_Cache.mTotalLookups, 2);
  EXPECT_EQ(m_Cache.mCacheHits, 0);
}

TEST_F(QuestionCache, KeysOrderAsUnsignedAndKeepFunctionAndArgumentApart) {
  // The larger key goes in first, so the order seen below comes from sorting and not from
  // insertion. Compared as signed 32-bit numbers, 0xFFFFFFFF would be -1 and come before 1.
  m_Cache.AddToCache(0xFFFFFFFFul, Answer(0.5f));
  m_Cache.AddToCache(1, Answer(0.25f));
  tzAVLTreeIterator<ScriptQuestionKey, FuzzyVariant>* it = m_Cache.mQuestionCacheMap.AllocateIterator();
  ASSERT_FALSE(it->Done());
  EXPECT_EQ(it->Key(), 1ul);
  it->Next();
  EXPECT_EQ(it->Key(), 0xFFFFFFFFul);
  // The iterator is allocated for the caller, who has to delete it.
  delete it;
  // Function 1 about hash 2 and function 2 about hash 1 would share a 32-bit
  // sum; they stay apart.
  EXPECT_NE(FuzzyScriptCacheKey(1, Variant(2)), FuzzyScriptCacheKey(2, Variant(1)));
}

// Shared by tests of two fixtures, so a test that reads it sets it to 0 first.
int g_nEvaluated = 0;
FuzzyVariant CountedQuestion() {
  ++g_nEvaluated;
  return FuzzyVariant(0.5f);
}

// FuzzyScript::Cached works on the global instance, not on the fixture's m_Cache, so the test
// creates and destroys one. The evaluations add up as follows: two equal calls give 1, another
// argument makes it 2, and two calls with caching off make it 4.
TEST_F(QuestionCache, ACachedFunctionAskedTwiceEvaluatesOnce) {
  ScriptQuestionCache::CreateInstance();
  ScriptQuestionCache* cache = ScriptQuestionCache::s_pInstance;
  g_nEvaluated = 0;
  FuzzyScript::Cached(3, FuzzyVariant(4), &CountedQuestion);
  FuzzyScript::Cached(3, FuzzyVariant(4), &CountedQuestion);
  EXPECT_EQ(g_nEvaluated, 1);
  EXPECT_EQ(cache->mTotalLookups, 2);
  EXPECT_EQ(cache->mCacheHits, 1);
  FuzzyScript::Cached(3, FuzzyVariant(5), &CountedQuestion);
  EXPECT_EQ(g_nEvaluated, 2) << "another argument";
  g_bScriptQuestionCachingOn = false;
  cache->Clear();
  FuzzyScript::Cached(3, FuzzyVariant(4), &CountedQuestion);
  FuzzyScript::Cached(3, FuzzyVariant(4), &CountedQuestion);
  EXPECT_EQ(g_nEvaluated, 4);
  // Clearing the globals empties the cache.
  g_bScriptQuestionCachingOn = true;
  // Caching is on again and the cache was cleared, so this call puts an entry in; without it the
  // check for an empty cache would prove nothing.
  FuzzyScript::Cached(3, FuzzyVariant(4), &CountedQuestion);
  FuzzyScriptClearGlobals();
  EXPECT_TRUE(cache->mQuestionCacheMap.IsEmpty());
  EXPECT_EQ(cache->mTotalLookups, 0);
  ScriptQuestionCache::DestroyInstance();
  EXPECT_EQ(ScriptQuestionCache::s_pInstance, nullptr);
}

// ---- the context and the plays ---------------------------------------------------

class FielderPlay : public playertest::PlayerMatch {
protected:
  void SetUp() override {
    PlayerMatch::SetUp();
    ScriptQuestionCache::CreateInstance();
    // Copies the entities by value, because the tests swap function pointers in the global table.
    // TearDown writes the copies back by index.
    for (cDecisionEntity& e : g_pDecisionEntities) m_Saved.push_back(e);
    // Selecting by confidence takes chance out of the pick, so the tests know which desire or play
    // will win.
    g_eDefaultScriptActionSelection = SAS_BEST_CONFIDENCE;
  }
  void TearDown() override {
    for (size_t i = 0; i < m_Saved.size(); ++i) g_pDecisionEntities[i] = m_Saved[i];
    g_eDefaultScriptActionSelection = SAS_BEST_CHANCE;
    // Clearing the globals also empties the question cache, so it comes before the cache is
    // destroyed.
    FuzzyScriptClearGlobals();
    ScriptQuestionCache::DestroyInstance();
    PlayerMatch::TearDown();
  }
  std::vector<cDecisionEntity> m_Saved;
};

// What the scripts below saw.
cFielder* g_pSeenFielder = nullptr;
int g_nStrategyRuns = 0;
// The play that TestStrategy queues; AIPLAY_NULL makes it queue nothing.
int g_nQueuedPlay = AIPLAY_LOOSE_MIDFIELD_MODERATE;

FuzzyVariant TestStrategy(cDecisionEntity* pDecision) {
  FUZZY_DECISION_FUNCTION("TestStrategy", pDecision);
  ++g_nStrategyRuns;
  g_pSeenFielder = ME;
  // The duration of -1 asks for the default: the play ends up with g_fDefaultPlayDuration.
  if (g_nQueuedPlay != AIPLAY_NULL) SETPLAY(g_nQueuedPlay, -1.0f);
  FUZZY_RETURN;
}
// An abort function that returns true on each call, so a play using it is given up at its next
// update.
FuzzyVariant AlwaysAbort(cDecisionEntity* pDecision) {
  FUZZY_ABORT_FUNCTION("AlwaysAbort(cDecisionEntity* pDecision)", pDecision);
  SETRETURNVALUE(true);
  FUZZY_RETURN;
}
FuzzyVariant RunSomewhere(cDecisionEntity* pDecision) {
  FUZZY_DECISION_FUNCTION("RunSomewhere", pDecision);
  // The answer is not used; the call is there so that the test can see the question evaluated and
  // the cache emptied afterwards.
  FuzzyScript::Cached(1, FuzzyVariant(ME), &CountedQuestion);
  // The 0.7 becomes the confidence of the desire queued inside the block, and the test finds it
  // again in m_fDesireConfidence.
  IF(0.7f) {
    // Asks for 0.5 seconds. The first option is the target position and the second, true, arrives
    // at the fielder as a forced turbo request.
    SETDESIRE(FIELDERDESIRE_RUN_TO_LOCATION, 0.5f, FuzzyVariant(playertest::V(3.0f, 4.0f, 0.0f)), FuzzyVariant(true));
  }
  ENDIF
  FUZZY_RETURN;
}

TEST_F(FielderPlay, TheContextNamesTheFielderItsTeamsAndTheBall) {
  cFielder* f = m_Fielders[1][2];
  f->m_pMark = m_Fielders[0][1];
  m_Ball->m_pOwner = m_Fielders[0][3];
  FuzzyScriptSetCurrentFielder(f);
  EXPECT_EQ(g_pScriptCurrentFielder, f);
  EXPECT_EQ(g_pScriptCurrentMark, m_Fielders[0][1]);
  EXPECT_EQ(g_pScriptBallOwner, m_Fielders[0][3]);
  EXPECT_EQ(g_pScriptCurrentTeam, &m_Teams[1]);
  EXPECT_EQ(g_pScriptOtherTeam, &m_Teams[0]);
  EXPECT_EQ(g_pScriptBall, m_Ball);
  m_Ball->m_pOwner = m_Goalies[0];
  // Setting a team instead of a fielder drops the fielder and mark left from the call before, and
  // reads the ball's owner afresh.
  FuzzyScriptSetCurrentTeam(&m_Teams[0]);
  EXPECT_EQ(g_pScriptCurrentFielder, nullptr);
  EXPECT_EQ(g_pScriptCurrentMark, nullptr);
  EXPECT_EQ(g_pScriptBallOwner, nullptr) << "a goalkeeper is no field-player owner";
  EXPECT_EQ(g_pScriptOtherTeam, &m_Teams[1]);
  m_Ball->m_pOwner = nullptr;
  f->m_pMark = nullptr;
  FuzzyScriptClearGlobals();
  EXPECT_EQ(g_pScriptCurrentTeam, nullptr);
  EXPECT_EQ(g_pScriptBall, nullptr);
  EXPECT_FLOAT_EQ(CalcSelectChance(0.0f, 1.0f), 0.0f);
  // The chance is not simply the first argument: 0.5 gives 0.6, while 0 stays 0.
  EXPECT_FLOAT_EQ(CalcSelectChance(0.5f, 1.0f), 0.6f);
}

TEST_F(FielderPlay, ANewFielderGetsThePlayTheStrategyQueuesForOneSecond) {
  g_pDecisionEntities[0].m_pDTF = &TestStrategy;
  g_nQueuedPlay = AIPLAY_LOOSE_MIDFIELD_MODERATE;
  g_nStrategyRuns = 0;
  cFielder* f = m_Fielders[0][2];
  AIPlay* play = f->m_pCurrentPlay;
  EXPECT_FLOAT_EQ(play->mfPlayDuration, -1.0f);
  // The duration starts at -1, which counts as run out, so the first update asks the strategy at
  // once. The new play starts with its full time; the countdown begins with the next update.
  play->Update(matchworld::kTick);
  EXPECT_EQ(g_pSeenFielder, f);
  EXPECT_EQ(play->meCurrentPlay, AIPLAY_LOOSE_MIDFIELD_MODERATE);
  EXPECT_EQ(play->mpPlayDE, &g_pDecisionEntities[AIPLAY_LOOSE_MIDFIELD_MODERATE + 1]);
  EXPECT_FLOAT_EQ(play->mfPlayDuration, g_fDefaultPlayDuration);
  // The update puts back the context it found, which here was an empty one.
  EXPECT_EQ(g_pScriptCurrentFielder, nullptr) << "no fielder was current before";
  play->Update(matchworld::kTick);
  EXPECT_EQ(g_nStrategyRuns, 1) << "the play holds";
  EXPECT_NEAR(play->mfPlayDuration, 1.0f - matchworld::kTick, 1e-6f);

  // An aborting play is replaced in the same update, or kept with its time
  // when the strategy queues nothing.
  g_pDecisionEntities[AIPLAY_LOOSE_MIDFIELD_MODERATE + 1].m_pAF = &AlwaysAbort;
  g_nQueuedPlay = AIPLAY_DEFENSE_WINGER_PASSIVE;
  // The running play still has time left, so only its abort function can cause the change. The
  // replacement starts with a full second.
  play->Update(matchworld::kTick);
  EXPECT_EQ(play->meCurrentPlay, AIPLAY_DEFENSE_WINGER_PASSIVE);
  EXPECT_FLOAT_EQ(play->mfPlayDuration, 1.0f);
  g_pDecisionEntities[AIPLAY_DEFENSE_WINGER_PASSIVE + 1].m_pAF = &AlwaysAbort;
  g_nQueuedPlay = AIPLAY_NULL;
  // The play aborts again, but the strategy queues nothing, so the play stays and loses one tick
  // like any other update. The strategy was still asked, which brings its runs to 3: the first
  // update, this one and the abort before it.
  play->Update(matchworld::kTick);
  EXPECT_EQ(play->meCurrentPlay, AIPLAY_DEFENSE_WINGER_PASSIVE);
  EXPECT_NEAR(play->mfPlayDuration, 1.0f - matchworld::kTick, 1e-6f);
  EXPECT_EQ(g_nStrategyRuns, 3);
}

TEST_F(FielderPlay, TheSelectedDesireGoesToInitDesire) {
  g_nEvaluated = 0;
  cFielder* f = m_Fielders[1][0];
  AIPlay* play = f->m_pCurrentPlay;
  play->meCurrentPlay = AIPLAY_OFFENSE_STRIKER_AGGRESSIVE;
  // Play and entity are set by hand because CalculateNewDesire is called directly, without the
  // update that would ask the strategy.
  play->mpPlayDE = GetDecisionEntity(DECISION_ENTITY_PLAY, AIPLAY_OFFENSE_STRIKER_AGGRESSIVE);
  play->mpPlayDE->m_pDTF = &RunSomewhere;
  play->CalculateNewDesire();
  EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_RUN_TO_LOCATION);
  EXPECT_FLOAT_EQ(f->m_fDesireConfidence, 0.7f);
  EXPECT_FLOAT_EQ(f->m_DesireCommonVars.v3DesiredPosition.x, 3.0f);
  EXPECT_EQ(f->m_DesireCommonVars.turboRequest, TR_FORCED_ON);
  // The duration is spread at random around the 0.5 seconds asked for, so the check allows for
  // that range plus a millisecond.
  EXPECT_NEAR(f->m_tDesireDuration.GetSeconds(), 0.5f, 0.5f * g_fDesireDurationRandomRange + 1e-3f);
  EXPECT_EQ(g_nEvaluated, 1);
  // Run with no fielder current: the globals and the cache are cleared after.
  EXPECT_EQ(g_pScriptCurrentFielder, nullptr);
  EXPECT_TRUE(ScriptQuestionCache::s_pInstance->mQuestionCacheMap.IsEmpty());
}


// ---- the match's updates ---------------------------------------------------------

// What the probes saw in the match's updates: runs, and runs whose context
// was not the fielder being updated (its team's update, or its own).
struct ContextSeen {
  int strategyRuns = 0;
  int strategyWrong = 0;
  int playRuns = 0;
  int playWrong = 0;
};
ContextSeen g_Seen;

// Checks what both probes share: a fielder, his own team as the current one, a different team as
// the other, and the match's ball. The null test comes first because the next term calls through
// the pointer.
bool FielderContext(const cFielder* f) {
  return f != nullptr && g_pScriptCurrentTeam == f->GetTeam() && g_pScriptOtherTeam != g_pScriptCurrentTeam &&
         g_pScriptOtherTeam != nullptr && g_pScriptBall == g_pBall;
}
FuzzyVariant StrategyProbe(cDecisionEntity*) {
  ++g_Seen.strategyRuns;
  // In the team's update: no character is being updated.
  if (!FielderContext(g_pScriptCurrentFielder) || g_pCurrentlyUpdatingCharacter != nullptr) ++g_Seen.strategyWrong;
  // Nothing is queued, so the strategy never supplies a new play and is asked again in later
  // updates.
  return FuzzyVariant(0.0f);
}
FuzzyVariant PlayProbe(cDecisionEntity*) {
  ++g_Seen.playRuns;
  // In the fielder's own update.
  if (!FielderContext(g_pScriptCurrentFielder) || g_pCurrentlyUpdatingCharacter != g_pScriptCurrentFielder)
    ++g_Seen.playWrong;
  return FuzzyVariant(0.0f);
}

class MatchContext : public matchcoretest::MatchTest {
protected:
  void SetUp() override {
    MatchTest::SetUp();
    ScriptQuestionCache::CreateInstance();
    for (cDecisionEntity& e : g_pDecisionEntities) m_Saved.push_back(e);
    g_pGame->m_eGameState = GS_GAMEPLAY;
    g_bCalcDesireCheckThoughtDisabled = true;
    gbNoAIPlay = gbNoHomeAIPlay = gbNoAwayAIPlay = false;
  }
  void TearDown() override {
    g_bCalcDesireCheckThoughtDisabled = false;
    // Without this the probes would stay in the global table and run in later tests.
    for (size_t i = 0; i < m_Saved.size(); ++i) g_pDecisionEntities[i] = m_Saved[i];
    FuzzyScriptClearGlobals();
    ScriptQuestionCache::DestroyInstance();
    MatchTest::TearDown();
  }
  std::vector<cDecisionEntity> m_Saved;
};

TEST_F(MatchContext, EveryUpdateHasItsContextAndNoneIsLeftAfter) {
  g_Seen = ContextSeen();
  g_pDecisionEntities[0].m_pDTF = &StrategyProbe;
  g_pDecisionEntities[AIPLAY_LOOSE_STRIKER_MODERATE + 1].m_pDTF = &PlayProbe;
  for (int side = 0; side < 2; ++side) {
    // The teams' style holds: no cut of the plays.
    m_Teams[side].mtTeamStyleTimer.SetSeconds(10.0f);
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      AIPlay* play = m_Fielders[side][i]->m_pCurrentPlay;
      play->meCurrentPlay = AIPLAY_LOOSE_STRIKER_MODERATE;
      play->mpPlayDE = GetDecisionEntity(DECISION_ENTITY_PLAY, AIPLAY_LOOSE_STRIKER_MODERATE);
      // Short enough to run out within the ten steps, so that both the play and the strategy probe
      // get their turn.
      play->mfPlayDuration = 0.05f;
    }
  }
  for (int step = 0; step < 10; ++step) {
    g_pGame->Update(matchworld::kTick);
    // Checked after each step and not just at the end, so that a context left by one update cannot
    // be hidden by the next. The lookup count is 0 because clearing the globals resets the cache's
    // counters too.
    EXPECT_EQ(g_pScriptCurrentFielder, nullptr);
    EXPECT_EQ(g_pScriptCurrentTeam, nullptr);
    EXPECT_EQ(g_pScriptBall, nullptr);
    EXPECT_EQ(ScriptQuestionCache::s_pInstance->mTotalLookups, 0);
  }
  // The plays ran out after their 0.05 s, and every AI fielder's play asked
  // the strategy from then on.
  EXPECT_GT(g_Seen.playRuns, 0);
  // The bound of 56 stands for eight fielders in seven of the ten steps, which leaves three steps
  // for the 0.05 seconds to pass.
  EXPECT_GE(g_Seen.strategyRuns, 8 * 7);
  // The zero counts of wrong contexts mean something only together with the run counts above,
  // which show that both probes were really called.
  EXPECT_EQ(g_Seen.playWrong, 0);
  EXPECT_EQ(g_Seen.strategyWrong, 0);
}

}  // namespace
