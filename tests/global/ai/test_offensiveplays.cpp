// The offensive and loose-ball plays' scripts and their power-up scripts over
// a bare match: what each queues on a play entity, at which confidence, with
// which options and chances.  The scripts they call (the carrier's values,
// the team's carrier and interceptor, the targets and the use question) are
// given answers of the test's own where a case needs an exact value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "global/src/ai/aipad.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/decisionentity.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/offensiveplays.h"
#include "global/src/ai/scripts/playcalls.h"
#include "global/src/ai/scripts/powerupscripts.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/ai/skilltweaks.h"
#include "tests/global/ai/script_fixture.h"

// Named: the test program is built in unity files.
namespace attackplaystest {

using playertest::V;

// The answers the plays' calls give.  A real entry runs the script itself.
struct Answers {
  // Zero or an unspecified value is the starting answer to each question, so a case sets just the
  // ones it needs. SetUp assigns a fresh Answers, and nothing a case sets reaches the next one.
  f32 shooting = 0.0f;
  f32 passing = 0.0f;
  f32 carrier = 0.0f;
  f32 cutAndBreak = 0.0f;
  // These three are whole variants and not plain numbers, because the plays read both the player
  // and the confidence. PlayerAt builds them; a default FuzzyVariant stands for "no such player".
  FuzzyVariant strategic;
  FuzzyVariant interceptor;
  FuzzyVariant target;
  // When true, the target answers run the real target search instead of returning target. The
  // recording case needs this, as it checks what that search leaves in the tree.
  bool realTargets = false;
  // Indexed directly by power-up kind, so a kind passed to AnswerLikely must lie below
  // SKILL_NUM_POWERUP_TYPES. Ignored while realLikely is true.
  f32 likely[SKILL_NUM_POWERUP_TYPES] = {};
  bool realLikely = false;
  // The kinds the use question was asked about, in order, and the use
  // scripts' runs.
  std::vector<int> asked;
  // Counts only runs that go through the call table. RunUse calls a use script directly and leaves
  // this number alone.
  int useRuns = 0;
};
// The answer functions below are free functions with no argument for test state, so they all read
// this one global.
Answers g_Answers;

// The confidence and the entity are ignored: a play gets the same number however it asks.
FuzzyVariant AnswerShooting(float, cDecisionEntity*) { return FuzzyVariant(g_Answers.shooting); }
FuzzyVariant AnswerPassing(float, cDecisionEntity*) { return FuzzyVariant(g_Answers.passing); }
FuzzyVariant AnswerCarrier(cFielder*) { return FuzzyVariant(g_Answers.carrier); }
FuzzyVariant AnswerCutAndBreak(cPlayer*) { return FuzzyVariant(g_Answers.cutAndBreak); }
FuzzyVariant AnswerStrategic(cTeam*) { return g_Answers.strategic; }
FuzzyVariant AnswerInterceptor(cTeam*) { return g_Answers.interceptor; }
// The real script still runs and queues on the entity; the wrapper adds only the count, so a case
// can tell "not run" from "ran and queued nothing".
FuzzyVariant CountedUseOffensive(f32 c, cDecisionEntity* e) {
  ++g_Answers.useRuns;
  return Fuzzy::UsePowerupOffensive(c, e);
}
FuzzyVariant CountedUseLoose(f32 c, cDecisionEntity* e) {
  ++g_Answers.useRuns;
  return Fuzzy::UsePowerupLoose(c, e);
}
// The flag is read at each call, so a case can switch to the real search after SetUp has installed
// the table.
FuzzyVariant AnswerTargetOffensive(cTeam* t) {
  return g_Answers.realTargets ? Fuzzy::GetPowerupTargetOffensive(t) : g_Answers.target;
}
FuzzyVariant AnswerTargetLoose(cTeam* t) {
  return g_Answers.realTargets ? Fuzzy::GetPowerupTargetLoose(t) : g_Answers.target;
}
f32 AnswerLikely(cFielder* f, int kind) {
  // Recorded before the answer is known, so asked lists the kinds whose rules got as far as the
  // question, including those then answered with 0.
  g_Answers.asked.push_back(kind);
  return g_Answers.realLikely ? ::LikelyToUsePowerup(f, kind) : g_Answers.likely[kind];
}

// Filled by position, so the order must follow the fields of PlayScriptCalls. Several entries
// share a signature (shooting, passing and the two use scripts), and swapping two of those would
// still compile.
const Fuzzy::PlayScriptCalls kAnswered = {AnswerShooting,   AnswerPassing,         AnswerCarrier,
                                          AnswerCutAndBreak, AnswerStrategic,      AnswerInterceptor,
                                          CountedUseOffensive, CountedUseLoose,    AnswerTargetOffensive,
                                          AnswerTargetLoose, AnswerLikely};

// A player value at a confidence.
FuzzyVariant PlayerAt(cPlayer* p, f32 confidence) {
  // The constructor takes only the player, so the confidence is written afterwards; a value of 0.6
  // then reads as "this player, but only 0.6 sure".
  FuzzyVariant v(p);
  v.Confidence = confidence;
  return v;
}

// One queued desire, copied out of the entity's queue.
struct Queued {
  // Held by value, because Run and RunUse empty the entity's queue before a case looks at the
  // result.
  int desire;
  f32 confidence;
  f32 chance;
  f32 duration;
  FuzzyVariant opt1, opt2;
};

// Returns the first match, or null when the desire was not queued. The pointer leads into q, so q
// must still be alive when the entry is read.
const Queued* Find(const std::vector<Queued>& q, int desire) {
  for (const Queued& e : q)
    if (e.desire == desire) return &e;
  return nullptr;
}
// One script run can queue the same desire several times with different options, such as one hit
// for each opponent; Find would show just the first.
int Count(const std::vector<Queued>& q, int desire) {
  int n = 0;
  for (const Queued& e : q) n += e.desire == desire ? 1 : 0;
  return n;
}

// The power-up kinds in the order the use scripts ask about them.
const int kThrown[] = {POWER_UP_GREEN_SHELL, POWER_UP_RED_SHELL, POWER_UP_QUILLO_SHELL,
                       POWER_UP_FREEZE_SHELL, POWER_UP_BANANA,   POWER_UP_BLASTIK};

// Runs play scripts by hand for one fielder, Me(), on side 0. A case arranges the match and
// g_Answers, calls Run or RunUse, and checks the copied queue. Both call NewUpdate(Me()) first; a
// case that asks a question such as NearToTheirNet itself after moving something relies on
// GiveBall, a helper or its own call to do that.
class AttackPlays : public playertest::ScriptMatch {
protected:
  AttackPlays() : ScriptMatch(6.0f) {}
  void SetUp() override {
    ScriptMatch::SetUp();
    for (int side = 0; side < 2; ++side) {
      // The skill tweaks are globals that outlive the fixture. Column 0 is the deke, 1 the cut and
      // break, 2 the heavy attack, and TearDown reads them back in the same order.
      m_SavedChances[side][0] = g_sSkillTweaks[side].Off_DekeChance;
      m_SavedChances[side][1] = g_sSkillTweaks[side].Off_CutAndBreakChance;
      m_SavedChances[side][2] = g_sSkillTweaks[side].Loose_HeavyAttackChance;
      // The whole array is saved because HoldPowerup overwrites every entry of side 0. The byte
      // count is that of the saved row, so both arrays must have the same length.
      std::memcpy(m_SavedUsage[side], g_sSkillTweaks[side].PowerupUsageChance, sizeof m_SavedUsage[side]);
      // Three different values, so an expected chance also shows which tweak a rule read: 0.3
      // reaches the queue unchanged, while 0.7 and 0.6 go through CalcSelectChance with a value of
      // the player's.
      g_sSkillTweaks[side].Off_DekeChance = 0.7f;
      g_sSkillTweaks[side].Off_CutAndBreakChance = 0.3f;
      g_sSkillTweaks[side].Loose_HeavyAttackChance = 0.6f;
    }
    m_Teams[0].mpCurrentSituation = SITUATION_OFFENSE;
    m_Teams[1].mpCurrentSituation = SITUATION_DEFENSE;
    PlaceBall(V(0, 0, 0));
    g_pGame->m_pGameTweaks->fFielderAttributeWeight = 0.2f;
    g_Answers = Answers();
    // From here the plays reach the answers above instead of the real scripts. A case that calls a
    // Fuzzy:: function directly still gets the real one.
    Fuzzy::g_PlayScriptCalls = kAnswered;
    NewUpdate(Me());
  }
  void TearDown() override {
    ClearQueue();
    // The table is a global too; left as it was, later tests would get this file's answers.
    Fuzzy::g_PlayScriptCalls = Fuzzy::g_kPlayScriptCallsDefault;
#if !TZ_RELEASE
    // The recording cases clear the switch themselves, but a failed ASSERT returns from the case
    // early, and then only this line turns it off.
    g_bFuzzyDebuggerSwitch = 0;
#endif
    for (int side = 0; side < 2; ++side) {
      g_sSkillTweaks[side].Off_DekeChance = m_SavedChances[side][0];
      g_sSkillTweaks[side].Off_CutAndBreakChance = m_SavedChances[side][1];
      g_sSkillTweaks[side].Loose_HeavyAttackChance = m_SavedChances[side][2];
      std::memcpy(g_sSkillTweaks[side].PowerupUsageChance, m_SavedUsage[side], sizeof m_SavedUsage[side]);
      m_Teams[side].m_ePowerupList[0].type = POWER_UP_NONE;
      m_Teams[side].m_ePowerupList[1].type = POWER_UP_NONE;
      // GiveBall ties player and ball together by writing the pointers itself, so both ends are
      // cleared by hand here before the base takes the match down.
      for (int i = 0; i < g_nNumPlayersPerTeam; ++i) m_Teams[side].m_pPlayers[i]->m_pBall = nullptr;
    }
    m_Ball->m_pOwner = nullptr;
    ScriptMatch::TearDown();
  }
  cFielder* Me() { return m_Fielders[0][0]; }
  cFielder* Them(int i) { return m_Fielders[1][i]; }
  // Hands the ball over by setting the links on both sides directly, with no pickup action. With
  // null nobody owns the ball and it stays where it lies, so a case that wants it elsewhere calls
  // PlaceBall afterwards.
  void GiveBall(cPlayer* p) {
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < g_nNumPlayersPerTeam; ++i) m_Teams[side].m_pPlayers[i]->m_pBall = nullptr;
    m_Ball->m_pOwner = p;
    if (p != nullptr) {
      p->m_pBall = m_Ball;
      PlaceBall(p->m_v3Position);
      // Set again after PlaceBall, so the ownership holds whatever placing the ball does to it.
      m_Ball->m_pOwner = p;
    }
    NewUpdate(Me());
  }
  // Copies the linked list in its own order and leaves it untouched; emptying it is up to
  // ClearQueue.
  std::vector<Queued> Queue() {
    std::vector<Queued> out;
    for (ScriptAction* a = m_Entity.m_lQueuedActions.m_pStart; a != nullptr; a = a->next)
      out.push_back({a->m_sDesireParams.eDesireType, a->m_fConfidence, a->m_fSelectionChance,
                     a->m_sDesireParams.fDuration, a->m_sDesireParams.opt1, a->m_sDesireParams.opt2});
    return out;
  }
  // Selecting an action is used here for its side effect of emptying the queue. Which action gets
  // picked does not matter and the result is dropped.
  void ClearQueue() { m_Entity.SelectAction(SAS_BEST_CHANCE, 1.0f); }
  // The queue of one run of the script, emptied after.
  template <typename Script>
  std::vector<Queued> Run(Script script, FuzzyVariant* answer = nullptr) {
    // The match may have been changed since the last update, so a new one starts before the script
    // looks at it.
    NewUpdate(Me());
    const FuzzyVariant a = script(&m_Entity);
    if (answer != nullptr) *answer = a;
    // The copy has to come before ClearQueue, or there would be nothing left to return.
    std::vector<Queued> q = Queue();
    ClearQueue();
    return q;
  }
  std::vector<Queued> RunUse(FuzzyVariant (*use)(f32, cDecisionEntity*), f32 conf, FuzzyVariant* answer = nullptr) {
    NewUpdate(Me());
    // Cleared for each run, so asked holds the questions of this run alone, in order.
    g_Answers.asked.clear();
    const FuzzyVariant a = use(conf, &m_Entity);
    if (answer != nullptr) *answer = a;
    std::vector<Queued> q = Queue();
    ClearQueue();
    return q;
  }
  // The side's current power-up, every usage chance a sure roll, asked of
  // the real question.
  void HoldPowerup(ePowerUpType kind) {
    // Slot 0 is the one the scripts treat as current; slot 1 is emptied so that no second kind can
    // be behind a queued use.
    m_Teams[0].m_ePowerupList[0].type = kind;
    m_Teams[0].m_ePowerupList[1].type = POWER_UP_NONE;
    for (f32& chance : g_sSkillTweaks[0].PowerupUsageChance) chance = 2.0f;
    // Sends the question on to the real LikelyToUsePowerup, which takes the held kind into
    // account. The likely array has no effect from here on.
    g_Answers.realLikely = true;
  }
  // Everybody near (or nobody) and far (or nobody) from the nets.
  void NetsAre(bool near, bool far) {
    // Each pair is a ramp: the confidence is 0 at the first distance and 1 at the second. {100,
    // 99} therefore gives 1 to anyone closer than 99, while {60, 70} gives 0 to anyone closer than
    // 60, which covers the places these cases use.
    Tuning().vNearNetConfidenceDistance = near ? tzVector2{{{100.0f, 99.0f}}} : tzVector2{{{60.0f, 70.0f}}};
    // The same kind of ramp rising from 0: {0, 0.001} is already 1 a millimetre from the net. The
    // two settings are independent, so a case can ask for neither near nor far.
    Tuning().vFarNetConfidenceDistance = far ? tzVector2{{{0.0f, 0.001f}}} : tzVector2{{{60.0f, 70.0f}}};
  }
  // p placed along +x from q where AtIdealDistanceForTackling peaks.
  void AtTacklingDistance(cFielder* p, cFielder* q) {
    // Finds the peak by trying distances, so the cases need not know the tackling ramp's numbers.
    // If nothing rates above 0, bestD stays 0 and p ends up on top of q.
    f32 best = 0.0f, bestD = 0.0f;
    // Steps of a centimetre from 0.05 to 10. On a flat peak the first distance wins, because only
    // a strictly higher rating replaces the best.
    for (f32 d = 0.05f; d < 10.0f; d += 0.01f) {
      Place(p, V(q->m_v3Position.x + d, q->m_v3Position.y, 0));
      const f32 a = AtIdealDistanceForTackling(q, p);
      if (a > best) best = a, bestD = d;
    }
    // The loop leaves p at the last distance tried, so it is put back at the best one.
    Place(p, V(q->m_v3Position.x + bestD, q->m_v3Position.y, 0));
  }
  // The cast holds for fielders only, as their tweaks are FielderTweaks; do not hand it a
  // keeper's.
  static f32 Deking(cFielder* f) { return static_cast<const FielderTweaks*>(f->GetTweaks())->fDekeing; }

  // A play entity of the fixture's own, separate from those GetDecisionEntity returns. The scripts
  // get it as an argument, and whatever they queue lands where only this fixture reads it.
  cDecisionEntity m_Entity{DECISION_ENTITY_PLAY, 1, nullptr, nullptr};
  f32 m_SavedChances[2][3] = {};
  f32 m_SavedUsage[2][SKILL_NUM_USAGE_CHANCES] = {};
};

// ---- the table ------------------------------------------------------------------------------

TEST_F(AttackPlays, TheOffensiveAndLoosePlaysCarryTheirScripts) {
  // Walks the enumerators as one run of numbers from the first offensive play to the last loose
  // one, so it also passes over any play that lies between the two groups.
  for (u32 play = AIPLAY_OFFENSE_STRIKER_AGGRESSIVE; play <= AIPLAY_LOOSE_DEFENDER_PASSIVE; ++play) {
    const cDecisionEntity* e = GetDecisionEntity(DECISION_ENTITY_PLAY, play);
    ASSERT_NE(e, nullptr);
    const bool offence = play <= AIPLAY_OFFENSE_DEFENDER_PASSIVE;
    const bool loose = play >= AIPLAY_LOOSE_STRIKER_AGGRESSIVE;
    // Comparing two truth values checks both directions: an offensive play must carry this script,
    // and a play outside that range must not.
    EXPECT_EQ(e->m_pDTF == &Fuzzy::DefaultOffensivePlay, offence) << play;
    EXPECT_EQ(e->m_pAF == &Fuzzy::AbortOffensivePlay, offence) << play;
    EXPECT_EQ(e->m_pDTF == &Fuzzy::DefaultLoosePlay, loose) << play;
    EXPECT_EQ(e->m_pAF == &Fuzzy::AbortLoosePlay, loose) << play;
  }
}

TEST_F(AttackPlays, EachAbortRuleHoldsOnlyInItsOwnSituation) {
  const eSituation situations[] = {SITUATION_OFFENSE, SITUATION_DEFENSE, SITUATION_LOOSE};
  for (eSituation s : situations) {
    m_Teams[0].mpCurrentSituation = s;
    NewUpdate(Me());
    const FuzzyVariant offence = Fuzzy::AbortOffensivePlay(&m_Entity);
    const FuzzyVariant loose = Fuzzy::AbortLoosePlay(&m_Entity);
    ASSERT_EQ(offence.mType, FT_BOOL) << s;
    ASSERT_EQ(loose.mType, FT_BOOL) << s;
    // True means "give the play up", so each rule is true in the two situations that are not its
    // own. The value carries the answer; the confidence is 1 either way.
    EXPECT_EQ(offence.mData.b != 0, s != SITUATION_OFFENSE) << s;
    EXPECT_EQ(loose.mData.b != 0, s != SITUATION_LOOSE) << s;
    EXPECT_FLOAT_EQ(offence.Confidence, 1.0f) << s;
    EXPECT_FLOAT_EQ(loose.Confidence, 1.0f) << s;
  }
  // The abort rules only answer. They must not queue anything on the entity they are asked about.
  EXPECT_TRUE(Queue().empty());
}

// ---- offence with the ball ------------------------------------------------------------------

TEST_F(AttackPlays, TheRunToTheNetCountsOnlyAsFarAsCarryingBeatsTheBestShot) {
  GiveBall(Me());
  // With an attacker near, a deke could join in and raise the play's answer, and the comparison
  // with the shot and the run alone would no longer hold.
  ASSERT_FLOAT_EQ(Attacked(Me()), 0.0f);
  // The run is worth the lower of the carrier value and its lead over the shot. A carrier of 0.95
  // against 0.9 leads by little and gives 0.1. At 0.45 against 0.2 the lead counts for more than
  // 0.45, so the carrier value itself is the limit. At 0.5 against 0.9 there is no lead and no
  // run.
  const struct {
    f32 shooting, carrier, run;  // run < 0: none
  } cases[] = {{0.9f, 0.95f, 0.1f}, {0.9f, 0.5f, -1.0f}, {0.0f, 1.0f, 1.0f}, {0.2f, 0.45f, 0.45f}, {0.0f, 0.0f, -1.0f}};
  for (const auto& c : cases) {
    g_Answers.shooting = c.shooting;
    g_Answers.carrier = c.carrier;
    // The answer is the best of what was found. For the row 0.9, 0.5 the run's -1 is first raised
    // to 0, which leaves the shot's 0.9.
    FuzzyVariant answer;
    const std::vector<Queued> q = Run(Fuzzy::DefaultOffensivePlay, &answer);
    const Queued* run = Find(q, FIELDERDESIRE_RUN_TO_NET);
    ASSERT_EQ(run != nullptr, c.run >= 0.0f) << c.shooting << " " << c.carrier;
    if (run != nullptr) {
      EXPECT_NEAR(run->confidence, c.run, 1e-5f);
      EXPECT_FLOAT_EQ(run->duration, -1.0f);
      EXPECT_FLOAT_EQ(run->chance, 1.0f);
      EXPECT_EQ(run->opt1.mType, FT_UNSPECIFIED);
    }
    // The play answers its best: the shot's or the run's.
    EXPECT_NEAR(answer.mData.f, std::max(c.shooting, std::max(c.run, 0.0f)), 1e-5f);
    // Without the ball none of the off-the-ball desires.
    EXPECT_EQ(Find(q, FIELDERDESIRE_GET_OPEN), nullptr);
    EXPECT_EQ(Find(q, FIELDERDESIRE_GET_IN_POSITION), nullptr);
    EXPECT_EQ(Find(q, FIELDERDESIRE_RUN_UPFIELD), nullptr);
  }
}

TEST_F(AttackPlays, AnAttackedCarrierDekesAtItsChanceButNeverTwiceInARow) {
  cFielder* attacker = Them(0);
  // One metre away and in the middle of a hit: this is what makes Attacked rise above 0, as the
  // assertion below confirms.
  Place(attacker, V(Me()->m_v3Position.x + 1.0f, Me()->m_v3Position.y, 0));
  attacker->m_eActionState = ACTION_HIT;
  GiveBall(Me());
  const f32 attacked = Attacked(Me());
  ASSERT_GT(attacked, 0.0f);
  ASSERT_LT(CloseToSideline(Me()), 1.0f);
  // Both conditions must hold, so the lower one counts: being attacked, and having room beside the
  // sideline. The two assertions above make sure that neither is 0, or no deke would be queued at
  // all.
  const f32 expected = std::min(attacked, 1.0f - CloseToSideline(Me()));
  std::vector<Queued> q = Run(Fuzzy::DefaultOffensivePlay);
  const Queued* deke = Find(q, FIELDERDESIRE_DEKE);
  ASSERT_NE(deke, nullptr);
  EXPECT_NEAR(deke->confidence, expected, 1e-5f);
  EXPECT_FLOAT_EQ(deke->duration, -1.0f);
  // Unlike the cut and break, the deke does not use its skill chance as it stands; the fielder's
  // own dekeing value is mixed in.
  EXPECT_FLOAT_EQ(deke->chance, CalcSelectChance(0.7f, Deking(Me())));

  // After a deke, or while invincible, no deke.
  Me()->m_ePrevFielderDesireState = FIELDERDESIRE_DEKE;
  EXPECT_EQ(Find(Run(Fuzzy::DefaultOffensivePlay), FIELDERDESIRE_DEKE), nullptr);
  // Put back before the star is given, so that invincibility alone accounts for the missing deke
  // in the next run.
  Me()->m_ePrevFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  Me()->m_ePowerup = POWER_UP_STAR;
  EXPECT_EQ(Find(Run(Fuzzy::DefaultOffensivePlay), FIELDERDESIRE_DEKE), nullptr);
  Me()->m_ePowerup = POWER_UP_NONE;
  attacker->m_eActionState = ACTION_NEED_ACTION;
}

TEST_F(AttackPlays, ASideWithAPadPlayerUsesNoPowerupsThroughEitherPlay) {
  // The grindel needs no target, good carrier or pressure in either use script, so in this case
  // only the pad can decide whether it is used.
  HoldPowerup(POWER_UP_GRINDEL);
  GiveBall(Me());
  // Loose: the fielder on its way to the ball, next to it.
  const auto loose = [&]() {
    // Called after offence() in each pass, so it has to take the ball away again as well as change
    // the situation and the desire.
    GiveBall(nullptr);
    m_Teams[0].mpCurrentSituation = SITUATION_LOOSE;
    Me()->m_eFielderDesireState = FIELDERDESIRE_INTERCEPT_BALL;
    PlaceBall(Me()->m_v3Position);
  };
  const auto offence = [&]() {
    m_Teams[0].mpCurrentSituation = SITUATION_OFFENSE;
    Me()->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
    GiveBall(Me());
  };
  cAIPad pad;
  for (const bool withPad : {false, true}) {
    // The pad goes to a teammate and not to Me: one human anywhere on the side is enough to keep
    // its computer players from using power-ups.
    m_Fielders[0][2]->m_pController = withPad ? &pad : nullptr;
    g_Answers.useRuns = 0;
    offence();
    const Queued* used = Find(Run(Fuzzy::DefaultOffensivePlay), FIELDERDESIRE_USE_POWERUP);
    EXPECT_EQ(used != nullptr, !withPad);
    loose();
    const Queued* usedLoose = Find(Run(Fuzzy::DefaultLoosePlay), FIELDERDESIRE_USE_POWERUP);
    EXPECT_EQ(usedLoose != nullptr, !withPad);
    // One run for each play without a pad. With a pad the count must be 0: the plays do not even
    // start the use script, which is more than finding nothing queued.
    EXPECT_EQ(g_Answers.useRuns, withPad ? 0 : 2);
  }
  // The pad is a local of this case, so the fielder must not keep a pointer to it.
  m_Fielders[0][2]->m_pController = nullptr;
  Me()->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
}

// ---- offence without the ball ---------------------------------------------------------------

TEST_F(AttackPlays, OffTheBallEveryFielderGetsOpenRunsUpfieldOrTakesItsPlace) {
  // What sends a winger or striker upfield (no carrier, or a place far from their net) sends a
  // defender or midfielder to its position instead. Getting open needs a carrier and is shared by
  // all the roles.
  const struct {
    eRole role;
    bool carrier, near, far, keeperHasIt;
    int desire;
  } cases[] = {
      {ROLE_WINGER, true, true, false, false, FIELDERDESIRE_GET_OPEN},
      {ROLE_WINGER, false, true, false, false, FIELDERDESIRE_RUN_UPFIELD},
      {ROLE_STRIKER, true, false, true, false, FIELDERDESIRE_RUN_UPFIELD},
      {ROLE_STRIKER, true, true, false, false, FIELDERDESIRE_GET_OPEN},
      {ROLE_DEFENCE, false, true, false, false, FIELDERDESIRE_GET_IN_POSITION},
      {ROLE_DEFENCE, true, false, false, false, FIELDERDESIRE_GET_OPEN},
      {ROLE_MIDFIELD, true, false, true, false, FIELDERDESIRE_GET_IN_POSITION},
      // With the own keeper on the ball everyone plays as a forward.
      {ROLE_MIDFIELD, true, false, true, true, FIELDERDESIRE_RUN_UPFIELD},
      {ROLE_DEFENCE, true, true, false, true, FIELDERDESIRE_GET_OPEN},
  };
  const int offBall[] = {FIELDERDESIRE_GET_OPEN, FIELDERDESIRE_RUN_UPFIELD, FIELDERDESIRE_GET_IN_POSITION};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.role << " " << c.carrier << c.near << c.far << c.keeperHasIt);
    Me()->m_eRole = c.role;
    NetsAre(c.near, c.far);
    // Comes after NetsAre, because GiveBall ends with NewUpdate and the two assertions below
    // should see the new ramps.
    GiveBall(c.keeperHasIt ? static_cast<cPlayer*>(m_Goalies[0]) : nullptr);
    ASSERT_FLOAT_EQ(NearToTheirNet(Me()), c.near ? 1.0f : 0.0f);
    ASSERT_FLOAT_EQ(FarToTheirNet(Me()), c.far ? 1.0f : 0.0f);
    // The carrier is a teammate and not Me, as Me must count as off the ball. An unspecified value
    // means that the side has no carrier.
    g_Answers.strategic = c.carrier ? PlayerAt(m_Fielders[0][1], 1.0f) : FuzzyVariant();
    FuzzyVariant answer;
    const std::vector<Queued> q = Run(Fuzzy::DefaultOffensivePlay, &answer);
    // Every input is exactly 0 or 1 here, so one rule takes all the confidence and the others, at
    // 0, queue nothing.
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].desire, c.desire);
    EXPECT_FLOAT_EQ(q[0].confidence, 1.0f);
    EXPECT_FLOAT_EQ(q[0].duration, -1.0f);
    EXPECT_FLOAT_EQ(q[0].chance, 1.0f);
    EXPECT_FLOAT_EQ(answer.mData.f, 1.0f);
    for (int d : offBall) EXPECT_EQ(Count(q, d), d == c.desire ? 1 : 0);
    EXPECT_EQ(Find(q, FIELDERDESIRE_RUN_TO_NET), nullptr);
  }

  // A half-sure carrier splits the forward's choice: both queued, neither
  // above what the carrier allows.
  Me()->m_eRole = ROLE_WINGER;
  NetsAre(true, false);
  GiveBall(nullptr);
  // Near the net counts 1.0, so getting open is limited by the carrier's 0.6, and running upfield
  // gets the rest, 1 - 0.6 = 0.4.
  g_Answers.strategic = PlayerAt(m_Fielders[0][1], 0.6f);
  const std::vector<Queued> q = Run(Fuzzy::DefaultOffensivePlay);
  ASSERT_NE(Find(q, FIELDERDESIRE_GET_OPEN), nullptr);
  ASSERT_NE(Find(q, FIELDERDESIRE_RUN_UPFIELD), nullptr);
  EXPECT_FLOAT_EQ(Find(q, FIELDERDESIRE_GET_OPEN)->confidence, 0.6f);
  EXPECT_NEAR(Find(q, FIELDERDESIRE_RUN_UPFIELD)->confidence, 0.4f, 1e-6f);
}

TEST_F(AttackPlays, OnlyStrikersCutAndBreak) {
  // Other than the 0.3 skill chance, so confidence and chance cannot be mixed up unnoticed. The
  // same answer goes to all four roles; only the role differs.
  g_Answers.cutAndBreak = 0.8f;
  const eRole roles[] = {ROLE_STRIKER, ROLE_WINGER, ROLE_MIDFIELD, ROLE_DEFENCE};
  for (eRole role : roles) {
    Me()->m_eRole = role;
    const std::vector<Queued> q = Run(Fuzzy::DefaultOffensivePlay);
    const Queued* cut = Find(q, FIELDERDESIRE_CUT_AND_BREAK);
    ASSERT_EQ(cut != nullptr, role == ROLE_STRIKER) << role;
    if (cut != nullptr) {
      EXPECT_FLOAT_EQ(cut->confidence, 0.8f);
      EXPECT_FLOAT_EQ(cut->duration, -1.0f);
      EXPECT_FLOAT_EQ(cut->chance, 0.3f);  // the skill chance alone
    }
  }
  // With nothing to cut to, not even a striker.
  Me()->m_eRole = ROLE_STRIKER;
  // A confidence of 0 means that the desire is not queued at all, not that it is queued with 0.
  g_Answers.cutAndBreak = 0.0f;
  EXPECT_EQ(Find(Run(Fuzzy::DefaultOffensivePlay), FIELDERDESIRE_CUT_AND_BREAK), nullptr);
}

// ---- the loose ball -------------------------------------------------------------------------

class LoosePlay : public AttackPlays {
protected:
  void SetUp() override {
    AttackPlays::SetUp();
    // The base has just set one side to offence and the other to defence, so both are overwritten
    // after its SetUp.
    m_Teams[0].mpCurrentSituation = SITUATION_LOOSE;
    m_Teams[1].mpCurrentSituation = SITUATION_LOOSE;
    // A striker takes no part in the marking and moving-up rules, so a case starts with the
    // fallback alone and picks another role when it wants those rules.
    Me()->m_eRole = ROLE_STRIKER;
    NewUpdate(Me());
  }
  // My side sure to get the ball (a teammate going for it on it first, the
  // other side without a first interceptor) or sure not to (my side without
  // one).
  void WeGetTheBall(bool sure) {
    // Teammate 3 and not Me, so a case can set Me's own chasing separately. With sure false this
    // teammate keeps whatever place and desire it had; it only loses its slot in the order.
    cFielder* first = m_Fielders[0][3];
    if (sure) {
      Place(first, V(m_Ball->m_v3Position.x, m_Ball->m_v3Position.y - 0.5f, 0));
      first->m_eFielderDesireState = FIELDERDESIRE_INTERCEPT_BALL;
    }
    // Slot 0 is a side's first interceptor. Leaving it null on one side pushes GonnaGetBall all
    // the way to 1 or 0, which the cases assert before relying on it.
    m_Teams[0].m_pBallInterceptOrderedFielders[0] = sure ? first : nullptr;
    m_Teams[1].m_pBallInterceptOrderedFielders[0] = sure ? nullptr : m_Fielders[1][0];
    NewUpdate(Me());
  }
  // Both sides' first interceptors going for the ball from either side of
  // it, alike.
  void EvenForTheBall() {
    cFielder* firsts[2] = {m_Fielders[0][3], m_Fielders[1][3]};
    for (int side = 0; side < 2; ++side) {
      // One metre below and one metre above the ball, mirrored, so that neither side is closer.
      Place(firsts[side], V(m_Ball->m_v3Position.x, m_Ball->m_v3Position.y + (side == 0 ? -1.0f : 1.0f), 0));
      // Angles use the full 16 bits for one turn: 0x4000 is a quarter, facing up the y axis, and
      // 0xC000 three quarters, facing down it. Each fielder thus looks straight at the ball.
      firsts[side]->m_aActualFacingDirection = side == 0 ? 0x4000 : 0xC000;
      firsts[side]->m_eFielderDesireState = FIELDERDESIRE_INTERCEPT_BALL;
      m_Teams[side].m_pBallInterceptOrderedFielders[0] = firsts[side];
    }
    NewUpdate(Me());
  }
  // Knows three levels: 1.0 for going for the ball now, 0.75 for having just done so, and anything
  // else for not chasing. It writes both the current and the previous desire, so a case that needs
  // a special previous desire must set it after this call.
  void Chasing(cFielder* f, f32 level) {
    f->m_eFielderDesireState = level == 1.0f ? FIELDERDESIRE_INTERCEPT_BALL : FIELDERDESIRE_NEED_DESIRE;
    f->m_ePrevFielderDesireState = level == 0.75f ? FIELDERDESIRE_INTERCEPT_BALL : FIELDERDESIRE_NEED_DESIRE;
  }
};

TEST_F(LoosePlay, AFielderGoingForTheBallNeverTakesTheInterceptorsTurn) {
  // Me the best interceptor; a winger that will not get the ball marks at
  // 1.0, so the fallback adds nothing.
  Me()->m_eRole = ROLE_WINGER;
  WeGetTheBall(false);
  ASSERT_FLOAT_EQ(GonnaGetBall(&m_Teams[0]), 0.0f);
  // Me is the side's interceptor in both rows, so the only thing that differs between them is
  // whether Me is already chasing.
  g_Answers.interceptor = PlayerAt(Me(), 1.0f);
  const struct {
    f32 chasing;
    bool intercepts;
  } cases[] = {{1.0f, false}, {0.0f, true}};
  for (const auto& c : cases) {
    Chasing(Me(), c.chasing);
    NewUpdate(Me());
    ASSERT_FLOAT_EQ(ChasingBall(Me()), c.chasing);
    const std::vector<Queued> q = Run(Fuzzy::DefaultLoosePlay);
    EXPECT_EQ(Find(q, FIELDERDESIRE_INTERCEPT_BALL) != nullptr, c.intercepts) << c.chasing;
    EXPECT_NE(Find(q, FIELDERDESIRE_MARK), nullptr);
  }
  // Not the best interceptor: no interception.
  Chasing(Me(), 0.0f);
  g_Answers.interceptor = PlayerAt(m_Fielders[0][1], 1.0f);
  EXPECT_EQ(Find(Run(Fuzzy::DefaultLoosePlay), FIELDERDESIRE_INTERCEPT_BALL), nullptr);
}

TEST_F(LoosePlay, AChaserHitsEveryOpponentChasingAtTackleRangeUnlessItsSideGetsTheBall) {
  Place(Me(), V(0, 0, 0));
  AtTacklingDistance(Them(0), Me());
  // Mirrored through Me at the origin, so both opponents stand at the same tackling distance and
  // must get the same hit confidence.
  Place(Them(2), V(-Them(0)->m_v3Position.x, 0, 0));  // the same distance the other way
  Chasing(Me(), 1.0f);
  Chasing(Them(0), 1.0f);
  Chasing(Them(2), 1.0f);
  // Off the line between the two opponents, which leaves it equally far from both.
  PlaceBall(V(0, 3, 0));
  WeGetTheBall(false);
  const f32 ideal = AtIdealDistanceForTackling(Me(), Them(0));
  // Also guards the search above: had it found no peak, the rating would be far lower and the hits
  // would fail for the wrong reason.
  ASSERT_GT(ideal, 0.9f);
  ASSERT_FLOAT_EQ(AtIdealDistanceForTackling(Me(), Them(2)), ideal);
  const f32 aggressive = Aggressive(Me());
  std::vector<Queued> q = Run(Fuzzy::DefaultLoosePlay);
  ASSERT_EQ(Count(q, FIELDERDESIRE_HIT), 2);
  std::vector<cPlayer*> hit;
  for (const Queued& e : q) {
    if (e.desire != FIELDERDESIRE_HIT) continue;
    // The chasing on both sides counts 1.0 and the side is sure not to get the ball, so the
    // tackling distance is the lowest condition and comes through as the confidence.
    EXPECT_NEAR(e.confidence, ideal, 1e-5f);
    EXPECT_FLOAT_EQ(e.duration, 0.0f);
    EXPECT_FLOAT_EQ(e.chance, CalcSelectChance(0.6f, aggressive));
    ASSERT_EQ(e.opt1.mType, FT_PLAYER);
    EXPECT_EQ(e.opt2.mType, FT_UNSPECIFIED);
    hit.push_back(e.opt1.mData.pPlayer);
  }
  // Two hits on the same opponent would pass the count, so the two must differ. Their order in the
  // queue is left open.
  EXPECT_NE(hit[0], hit[1]);
  for (cPlayer* p : hit) EXPECT_TRUE(p == Them(0) || p == Them(2));

  // An opponent not going for the ball is left alone.
  Chasing(Them(2), 0.0f);
  EXPECT_EQ(Count(Run(Fuzzy::DefaultLoosePlay), FIELDERDESIRE_HIT), 1);
  // Sure to get the ball: no hit.
  WeGetTheBall(true);
  ASSERT_FLOAT_EQ(GonnaGetBall(&m_Teams[0]), 1.0f);
  EXPECT_EQ(Count(Run(Fuzzy::DefaultLoosePlay), FIELDERDESIRE_HIT), 0);
  // Not going for the ball itself: no hit either.
  WeGetTheBall(false);
  Chasing(Me(), 0.0f);
  EXPECT_EQ(Count(Run(Fuzzy::DefaultLoosePlay), FIELDERDESIRE_HIT), 0);
}

TEST_F(LoosePlay, AfterAHitOnlyTheStunnedKeepersRuleHitsAgain) {
  Place(Me(), V(0, 0, 0));
  AtTacklingDistance(Them(0), Me());
  Chasing(Me(), 1.0f);
  Chasing(Them(0), 1.0f);
  Me()->m_pMark = Them(0);
  // The ball lies on the marked opponent, which later makes the mark count as near the ball; the
  // chasing rule does not need this.
  PlaceBall(Them(0)->m_v3Position);
  WeGetTheBall(false);
  // Must follow the Chasing calls, which write this same field. Me is still chasing at tackling
  // distance, so only this previous hit keeps the usual rule from hitting.
  Me()->m_ePrevFielderDesireState = FIELDERDESIRE_HIT;
  EXPECT_EQ(Count(Run(Fuzzy::DefaultLoosePlay), FIELDERDESIRE_HIT), 0);
  // The own keeper stunned and the mark near the ball: the mark is hit.
  m_Goalies[0]->mGoalieActionState = GOALIEACTION_STS_RECOVER;
  NewUpdate(Me());
  ASSERT_FLOAT_EQ(NearToBall(Them(0)), 1.0f);
  const std::vector<Queued> q = Run(Fuzzy::DefaultLoosePlay);
  // One hit and not two: the keeper's rule has added its own, and the chasing rule stays blocked.
  ASSERT_EQ(Count(q, FIELDERDESIRE_HIT), 1);
  const Queued* hit = Find(q, FIELDERDESIRE_HIT);
  EXPECT_EQ(hit->opt1.mData.pPlayer, Them(0));
  EXPECT_FLOAT_EQ(hit->chance, CalcSelectChance(0.6f, Aggressive(Me())));
  m_Goalies[0]->mGoalieActionState = GOALIEACTION_MOVE;
  Me()->m_pMark = nullptr;
  Me()->m_ePrevFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
}

TEST_F(LoosePlay, TheRolesMoveUpWhenTheSideWillGetTheBallAndMarkOtherwise) {
  PlaceBall(V(0, 0, 0));
  // Near a net within 4, far from 26 on.
  Tuning().vNearNetConfidenceDistance = {{{5.0f, 4.0f}}};
  Tuning().vFarNetConfidenceDistance = {{{25.0f, 26.0f}}};
  // Where along the middle line the fielder stands, and how far it then is
  // from each net (near my net, far from theirs, and so on).
  enum { MID, NEAR_MINE, FAR_MINE, NEAR_THEIRS, FAR_THEIRS };
  // Indexed by the enum above, so the rows must keep its order. Each x lies outside the two
  // one-metre ramps, so every distance question gives exactly 0 or 1. The end places answer two
  // questions at once: near my net is also far from theirs, and the other way round.
  const struct {
    f32 x;
    f32 nearMine, farMine, nearTheirs, farTheirs;
  } places[] = {{0.0f, 0, 0, 0, 0}, {-18.0f, 1, 0, 0, 1}, {10.0f, 0, 1, 0, 0}, {18.0f, 0, 1, 1, 0}, {-10.0f, 0, 0, 0, 1}};
  const struct {
    eRole role;
    bool sure;
    int place;
    int desire;  // -1: none of these
  } cases[] = {
      {ROLE_WINGER, false, MID, FIELDERDESIRE_MARK},
      {ROLE_MIDFIELD, false, NEAR_MINE, FIELDERDESIRE_MARK},
      {ROLE_DEFENCE, false, MID, FIELDERDESIRE_MARK},
      {ROLE_WINGER, true, FAR_THEIRS, FIELDERDESIRE_RUN_UPFIELD},
      {ROLE_WINGER, true, NEAR_THEIRS, FIELDERDESIRE_CUT_AND_BREAK},
      {ROLE_WINGER, true, MID, FIELDERDESIRE_GET_OPEN},
      {ROLE_DEFENCE, true, NEAR_MINE, FIELDERDESIRE_RUN_UPFIELD},
      {ROLE_MIDFIELD, true, FAR_MINE, FIELDERDESIRE_GET_OPEN},
      {ROLE_DEFENCE, true, MID, FIELDERDESIRE_GET_IN_POSITION},
      // A striker takes no part in these rules: only the fallback.
      {ROLE_STRIKER, false, MID, -1},
      {ROLE_STRIKER, true, NEAR_THEIRS, -1},
  };
  // Going for the ball is left out, as it belongs to the fallback and is checked on its own below.
  const int roleDesires[] = {FIELDERDESIRE_MARK, FIELDERDESIRE_RUN_UPFIELD, FIELDERDESIRE_CUT_AND_BREAK,
                             FIELDERDESIRE_GET_OPEN, FIELDERDESIRE_GET_IN_POSITION};
  // Even odds for the ball are no better than none: the roles mark.
  EvenForTheBall();
  ASSERT_FLOAT_EQ(GonnaGetBall(&m_Teams[0]), 0.5f);
  for (eRole role : {ROLE_WINGER, ROLE_MIDFIELD, ROLE_DEFENCE}) {
    Me()->m_eRole = role;
    const std::vector<Queued> q = Run(Fuzzy::DefaultLoosePlay);
    ASSERT_EQ(Count(q, FIELDERDESIRE_MARK), 1) << role;
    // Odds of 0.5 still give the mark its full 1.0 and not half of it.
    EXPECT_FLOAT_EQ(Find(q, FIELDERDESIRE_MARK)->confidence, 1.0f) << role;
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.role << " " << c.sure << " " << c.place);
    Me()->m_eRole = c.role;
    // Beside the middle line by a metre, because at MID the ball lies at the same x and the
    // fielder would stand on it.
    Place(Me(), V(places[c.place].x, -1, 0));
    WeGetTheBall(c.sure);
    ASSERT_FLOAT_EQ(GonnaGetBall(&m_Teams[0]), c.sure ? 1.0f : 0.0f);
    // The ball's own distance to the net must stay out of it; the rows are about where the fielder
    // stands.
    ASSERT_FLOAT_EQ(NearToMyNetB(m_Ball), 0.0f);
    ASSERT_FLOAT_EQ(NearToMyNet(Me()), places[c.place].nearMine);
    ASSERT_FLOAT_EQ(FarToMyNet(Me()), places[c.place].farMine);
    ASSERT_FLOAT_EQ(NearToTheirNet(Me()), places[c.place].nearTheirs);
    ASSERT_FLOAT_EQ(FarToTheirNet(Me()), places[c.place].farTheirs);
    const std::vector<Queued> q = Run(Fuzzy::DefaultLoosePlay);
    for (int d : roleDesires) EXPECT_EQ(Count(q, d), d == c.desire ? 1 : 0) << d;
    if (c.desire >= 0) {
      const Queued* e = Find(q, c.desire);
      EXPECT_FLOAT_EQ(e->confidence, 1.0f);
      EXPECT_FLOAT_EQ(e->duration, -1.0f);
      // Only the cut and break is subject to a skill chance here. The other moves are certain to
      // be open for selection once queued.
      EXPECT_FLOAT_EQ(e->chance, c.desire == FIELDERDESIRE_CUT_AND_BREAK ? 0.3f : 1.0f);
      // Something at 1.0: nothing from the fallback.
      EXPECT_EQ(Find(q, FIELDERDESIRE_INTERCEPT_BALL), nullptr);
    } else {
      // Nothing else reached any confidence, so the fallback gets everything that is left, 1 - 0 =
      // 1.0, and is alone in the queue.
      ASSERT_EQ(q.size(), 1u);
      EXPECT_EQ(q[0].desire, FIELDERDESIRE_INTERCEPT_BALL);
      EXPECT_FLOAT_EQ(q[0].confidence, 1.0f);
    }
  }
}

TEST_F(LoosePlay, WithNothingElseTheFallbackGoesForTheBallUnlessAKeeperTakesIt) {
  // A striker, nobody chasing, not the interceptor: only the fallback, at 1.0.
  g_Answers.interceptor = PlayerAt(m_Fielders[0][1], 1.0f);
  FuzzyVariant answer;
  std::vector<Queued> q = Run(Fuzzy::DefaultLoosePlay, &answer);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].desire, FIELDERDESIRE_INTERCEPT_BALL);
  EXPECT_FLOAT_EQ(q[0].confidence, 1.0f);
  EXPECT_FLOAT_EQ(q[0].duration, -1.0f);
  EXPECT_FLOAT_EQ(answer.mData.f, 1.0f);

  // A keeper on the ball: back into formation; unless it is stunned.
  for (Goalie* keeper : {m_Goalies[0], m_Goalies[1]}) {
    // The ball is only laid at the keeper's place and has no owner; being really close is enough.
    // Either side's keeper counts.
    PlaceBall(keeper->m_v3Position);
    NewUpdate(Me());
    ASSERT_FLOAT_EQ(ReallyCloseToBall(keeper), 1.0f);
    q = Run(Fuzzy::DefaultLoosePlay);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].desire, FIELDERDESIRE_GET_IN_POSITION);
    // The ball does not move between the two runs, so the stun alone turns the answer back to
    // going for it.
    keeper->mGoalieActionState = GOALIEACTION_STS_RECOVER;
    q = Run(Fuzzy::DefaultLoosePlay);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].desire, FIELDERDESIRE_INTERCEPT_BALL);
    keeper->mGoalieActionState = GOALIEACTION_MOVE;
  }

}

// ---- the power-up targets -------------------------------------------------------------------

class PowerupTargets : public AttackPlays {
protected:
  void SetUp() override {
    AttackPlays::SetUp();
    // Me and the ball share the origin, so an opponent's coordinates give its distance from both
    // directly.
    Place(Me(), V(0, 0, 0));
    PlaceBall(V(0, 0, 0));
    // The opponents far off, until a case places them.
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) Place(Them(i), V(-30.0f + 4.0f * static_cast<f32>(i), 30, 0));
    NewUpdate(Me());
  }
  // The offensive rating of each opponent as the rules make it.
  f32 OffensiveRating(cFielder* o) {
    // Acts as a ceiling: one of the two at 1 brings the whole rating to 0, whatever the distance.
    const f32 first = std::min(1.0f - Incapacitated(o), 1.0f - Invincible(o));
    // The weights add up to 1. A near opponent (1.0) that neither closes in nor marks rates 0.4;
    // marking Me adds 0.2 to that.
    const f32 second = 0.4f * NearTo(Me(), o) + 0.4f * ClosingTo(Me(), o) + 0.2f * Marking(o, Me());
    return std::min(first, second);
  }
};

TEST_F(PowerupTargets, TheOffensiveTargetIsTheNearestClosingMarker) {
  // Two opponents near, closing at the same speed; the second marks me.
  Place(Them(1), V(1.5f, 0, 0));
  Place(Them(2), V(-1.5f, 0, 0));
  // Each runs straight at Me at the same speed, from opposite sides, so nearness and closing are
  // equal and only the mark can separate them.
  Them(1)->m_v3Velocity = V(-2, 0, 0);
  Them(2)->m_v3Velocity = V(2, 0, 0);
  Them(2)->m_pMark = Me();
  NewUpdate(Me());
  const f32 first = OffensiveRating(Them(1));
  const f32 second = OffensiveRating(Them(2));
  ASSERT_FLOAT_EQ(NearTo(Me(), Them(1)), 1.0f);
  ASSERT_GT(ClosingTo(Me(), Them(1)), 0.0f);
  ASSERT_FLOAT_EQ(ClosingTo(Me(), Them(1)), ClosingTo(Me(), Them(2)));
  // The exact step of 0.2 is the marking weight. It shows only because neither opponent is down or
  // invincible, so the ceiling of 1 does not cut it off.
  ASSERT_NEAR(second, first + 0.2f, 1e-5f);
  FuzzyVariant target = Fuzzy::GetPowerupTargetOffensive(&m_Teams[0]);
  ASSERT_EQ(target.mType, FT_PLAYER);
  EXPECT_EQ(target.mData.pPlayer, Them(2));
  EXPECT_NEAR(target.Confidence, second, 1e-5f);
  // The team argument plays no part.
  NewUpdate(Me());
  const FuzzyVariant other = Fuzzy::GetPowerupTargetOffensive(&m_Teams[1]);
  EXPECT_EQ(other.mData.pPlayer, Them(2));
  EXPECT_FLOAT_EQ(other.Confidence, target.Confidence);

  // Invincible, frozen or fallen: never the target, however near.
  struct Out {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*set)(cFielder*, bool);
  };
  const auto star = [](cFielder* f, bool on) { f->m_ePowerup = on ? POWER_UP_STAR : POWER_UP_NONE; };
  const auto frozen = [](cFielder* f, bool on) { Freeze(f, on); };
  for (const Out& out : {Out{"star", star}, Out{"frozen", frozen}}) {
    out.set(Them(2), true);
    NewUpdate(Me());
    target = Fuzzy::GetPowerupTargetOffensive(&m_Teams[0]);
    EXPECT_EQ(target.mData.pPlayer, Them(1)) << out.name;
    // The confidence drops to the other opponent's own rating; nothing of the excluded one is
    // carried over.
    EXPECT_NEAR(target.Confidence, first, 1e-5f) << out.name;
    // Undone before the next round, so that each state is tested by itself.
    out.set(Them(2), false);
  }
  KnockDown(Them(2));
  NewUpdate(Me());
  EXPECT_EQ(Fuzzy::GetPowerupTargetOffensive(&m_Teams[0]).mData.pPlayer, Them(1));
  StandUp(Them(2));
  Them(2)->m_pMark = nullptr;
}

TEST_F(PowerupTargets, EqualRatingsGoToTheLowerIndexAndNobodyRatedIsNoTarget) {
  // Two opponents the same distance away, standing.
  Place(Them(3), V(1.5f, 0, 0));
  // Placed after Them(3) on purpose of the check: the tie must go by index, not by who was placed
  // first.
  Place(Them(1), V(-1.5f, 0, 0));
  NewUpdate(Me());
  ASSERT_GT(OffensiveRating(Them(1)), 0.0f);
  ASSERT_FLOAT_EQ(OffensiveRating(Them(1)), OffensiveRating(Them(3)));
  EXPECT_EQ(Fuzzy::GetPowerupTargetOffensive(&m_Teams[0]).mData.pPlayer, Them(1));

  // The loose target wants a chaser: nobody chasing, nobody.
  NewUpdate(Me());
  FuzzyVariant loose = Fuzzy::GetPowerupTargetLoose(&m_Teams[0]);
  EXPECT_EQ(loose.mType, FT_UNSPECIFIED);
  EXPECT_FLOAT_EQ(loose.Confidence, 0.0f);
  // Every opponent down: no offensive target either.
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) KnockDown(Them(i));
  NewUpdate(Me());
  const FuzzyVariant none = Fuzzy::GetPowerupTargetOffensive(&m_Teams[0]);
  // No target is an unspecified value with confidence 0, so a caller has to look at the type
  // before it reads the player.
  EXPECT_EQ(none.mType, FT_UNSPECIFIED);
  EXPECT_FLOAT_EQ(none.Confidence, 0.0f);
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) StandUp(Them(i));
}

TEST_F(PowerupTargets, TheLooseTargetIsTheChaserNearestTheBallCappedByHowSureItChases) {
  // Them(0) has just been going for the ball and stands on it; Them(1)
  // goes for it now, a little off it.
  Them(1)->m_eFielderDesireState = FIELDERDESIRE_INTERCEPT_BALL;
  PlaceBall(V(2, 0, 0));
  Place(Them(0), V(2, 0.5f, 0));
  // Bounds for a search by halving: at lo the rating is above 0.8, at hi it is not. This works
  // because the rating falls as Them(1) moves away from the ball.
  f32 lo = 0.0f, hi = 20.0f;
  // The loose rating before its ceiling: nearness to the ball weighs 0.7, nearness to Me only 0.3.
  const auto second = [&](cFielder* o) { return 0.3f * NearTo(Me(), o) + 0.7f * NearToBall(o); };
  // Them(1) moved off the ball until its rating is 0.8.
  for (int i = 0; i < 60; ++i) {
    const f32 mid = (lo + hi) * 0.5f;
    Place(Them(1), V(2, -mid, 0));
    NewUpdate(Me());
    (second(Them(1)) > 0.8f ? lo : hi) = mid;
  }
  // The last distance tried may lie on either side of the goal, so the fielder is placed once more
  // at the middle of what remains.
  Place(Them(1), V(2, -(lo + hi) * 0.5f, 0));
  NewUpdate(Me());
  ASSERT_NEAR(second(Them(1)), 0.8f, 1e-3f);
  ASSERT_FLOAT_EQ(ChasingBall(Them(1)), 1.0f);
#if !TZ_RELEASE
  Them(0)->m_ePrevFielderDesireState = FIELDERDESIRE_INTERCEPT_BALL;
  NewUpdate(Me());
  ASSERT_FLOAT_EQ(ChasingBall(Them(0)), 0.75f);
  // Them(0) has the better place, above 0.85, but its chasing of 0.75 is the ceiling. Them(1)
  // chases fully and keeps its 0.8, so it wins by 0.8 to 0.75.
  ASSERT_GT(second(Them(0)), 0.85f);
  // Them(0) first counts 0.75 and yields to Them(1) at 0.8.
  FuzzyVariant target = Fuzzy::GetPowerupTargetLoose(&m_Teams[0]);
  ASSERT_EQ(target.mType, FT_PLAYER);
  EXPECT_EQ(target.mData.pPlayer, Them(1));
  EXPECT_NEAR(target.Confidence, second(Them(1)), 1e-5f);
  // Not chasing any more: Them(1) alone.
  Them(1)->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  NewUpdate(Me());
  target = Fuzzy::GetPowerupTargetLoose(&m_Teams[0]);
  EXPECT_EQ(target.mData.pPlayer, Them(0));
  // Exactly the chasing ceiling, since the rating from its place is higher.
  EXPECT_FLOAT_EQ(target.Confidence, 0.75f);
  Them(1)->m_eFielderDesireState = FIELDERDESIRE_INTERCEPT_BALL;
#endif
  // A frozen chaser is out.
  Freeze(Them(1), true);
  // Them(0) must not count as a chaser any more, or it would become the target in place of the
  // frozen one.
  Them(0)->m_ePrevFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  NewUpdate(Me());
  EXPECT_EQ(Fuzzy::GetPowerupTargetLoose(&m_Teams[0]).mType, FT_UNSPECIFIED);
  Freeze(Them(1), false);
  Them(1)->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
}

// ---- the power-up use -----------------------------------------------------------------------

class PowerupUse : public AttackPlays {
protected:
  void SetUp() override {
    AttackPlays::SetUp();
    // With Me on the ball and nobody near, pressure is 0 and drops out of the expected numbers in
    // the cases below.
    GiveBall(Me());
    ASSERT_FLOAT_EQ(Pressured(Me()), 0.0f);
  }
  void Likely(int kind, f32 value) {
    // All kinds are cleared first, so just one can be queued. A case that wants a second kind sets
    // it after this call.
    for (f32& l : g_Answers.likely) l = 0.0f;
    g_Answers.likely[kind] = value;
  }
};

TEST_F(PowerupUse, TheSidesCurrentPowerupIsTheOnlyKindUsed) {
  g_Answers.target = PlayerAt(Them(1), 1.0f);
  g_Answers.carrier = 1.0f;
  HoldPowerup(POWER_UP_BANANA);
  NetsAre(false, true);
  for (auto use : {Fuzzy::UsePowerupOffensive, Fuzzy::UsePowerupLoose}) {
    const std::vector<Queued> q = RunUse(use, 1.0f);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].desire, FIELDERDESIRE_USE_POWERUP);
    ASSERT_EQ(q[0].opt1.mType, FT_INT);
    EXPECT_EQ(q[0].opt1.mData.i, POWER_UP_BANANA);
    ASSERT_EQ(q[0].opt2.mType, FT_PLAYER);
    EXPECT_EQ(q[0].opt2.mData.pPlayer, Them(1));
    EXPECT_FLOAT_EQ(q[0].duration, 0.0f);
    EXPECT_FLOAT_EQ(q[0].chance, 1.0f);
    // Prepares the second round: the loose script expects a ball that nobody holds, in mid-field.
    GiveBall(nullptr);
    PlaceBall(V(0, 0, 0));
  }
  // No power-up: nothing, and the answer 0.
  m_Teams[0].m_ePowerupList[0].type = POWER_UP_NONE;
  for (auto use : {Fuzzy::UsePowerupOffensive, Fuzzy::UsePowerupLoose}) {
    FuzzyVariant answer;
    EXPECT_TRUE(RunUse(use, 1.0f, &answer).empty());
    EXPECT_FLOAT_EQ(answer.mData.f, 0.0f);
  }
}

TEST_F(PowerupUse, AThrowCountsTheTargetTheCarrierAndThePressure) {
  // The target weighs a half and the carrier a quarter, with pressure at 0. The first row gives
  // 0.5 * 0.8 + 0.25 * 0.4 = 0.5; without a target only the carrier's 0.1 is left.
  const struct {
    f32 targetConfidence, carrier;
    int kind;
    f32 expected;
  } cases[] = {{0.8f, 0.4f, POWER_UP_RED_SHELL, 0.5f}, {0.0f, 0.4f, POWER_UP_GREEN_SHELL, 0.1f}};
  for (const auto& c : cases) {
    g_Answers.target = c.targetConfidence > 0.0f ? PlayerAt(Them(2), c.targetConfidence) : FuzzyVariant();
    g_Answers.carrier = c.carrier;
    Likely(c.kind, 1.0f);
    FuzzyVariant answer;
    const std::vector<Queued> q = RunUse(Fuzzy::UsePowerupOffensive, 1.0f, &answer);
    ASSERT_EQ(q.size(), 1u) << c.kind;
    EXPECT_EQ(q[0].opt1.mData.i, c.kind);
    EXPECT_NEAR(q[0].confidence, c.expected, 1e-5f);
    EXPECT_NEAR(answer.mData.f, c.expected, 1e-5f);
    if (c.targetConfidence > 0.0f) {
      ASSERT_EQ(q[0].opt2.mType, FT_PLAYER);
      EXPECT_EQ(q[0].opt2.mData.pPlayer, Them(2));
    } else {
      // A throw can be queued without a target, so whoever carries it out has to accept an
      // unspecified second option.
      EXPECT_EQ(q[0].opt2.mType, FT_UNSPECIFIED);
    }
  }
}

TEST_F(PowerupUse, TheKindsAreAskedInOrderAndOnlyWhereTheirRulesHold) {
  std::vector<int> all(std::begin(kThrown), std::end(kThrown));
  all.insert(all.end(), {POWER_UP_MUSHROOM, POWER_UP_STAR, POWER_UP_GRINDEL});
  // Offence, every rule above 0.
  g_Answers.target = PlayerAt(Them(1), 0.5f);
  g_Answers.carrier = 0.5f;
  // Every likelihood is still 0, so nothing is queued and the result is dropped; the list of
  // questions is what counts.
  RunUse(Fuzzy::UsePowerupOffensive, 1.0f);
  EXPECT_EQ(g_Answers.asked, all);
  // No target, carrier or pressure: only the mushroom (far from the net)
  // and the grindel.
  g_Answers.target = FuzzyVariant();
  g_Answers.carrier = 0.0f;
  NetsAre(false, true);
  RunUse(Fuzzy::UsePowerupOffensive, 1.0f);
  EXPECT_EQ(g_Answers.asked, (std::vector<int>{POWER_UP_MUSHROOM, POWER_UP_GRINDEL}));

  // Loose, the ball mid-field and a target: all eight and the grindel.
  GiveBall(nullptr);
  PlaceBall(V(0, 0, 0));
  NewUpdate(Me());
  ASSERT_FLOAT_EQ(CloseToMyNetB(m_Ball), 0.0f);
  ASSERT_FLOAT_EQ(CloseToTheirNetB(m_Ball), 0.0f);
  g_Answers.target = PlayerAt(Them(1), 0.6f);
  RunUse(Fuzzy::UsePowerupLoose, 1.0f);
  EXPECT_EQ(g_Answers.asked, all);
  // Either keeper holding the ball: only the grindel.
  for (Goalie* keeper : {m_Goalies[0], m_Goalies[1]}) {
    GiveBall(keeper);
    Likely(POWER_UP_GRINDEL, 1.0f);
    // Set after Likely, which clears the other kinds. The red shell would be used if it were asked
    // about, so its absence shows that the rule stopped before the question.
    g_Answers.likely[POWER_UP_RED_SHELL] = 1.0f;
    const std::vector<Queued> q = RunUse(Fuzzy::UsePowerupLoose, 1.0f);
    EXPECT_EQ(g_Answers.asked, (std::vector<int>{POWER_UP_GRINDEL}));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].opt1.mData.i, POWER_UP_GRINDEL);
    EXPECT_EQ(q[0].opt2.mType, FT_UNSPECIFIED);
  }
}

TEST_F(PowerupUse, ALooseThrowWeighsTheTargetAndHowMuchNearerTheBallItIs) {
  GiveBall(nullptr);
  PlaceBall(V(0, 0, 0));
  // Half a metre from the ball against Me's eight, so the target's lead in nearness is above 0 and
  // the second half of the sum has something to add.
  Place(Them(1), V(0.5f, 0, 0));
  Place(Me(), V(-8, 0, 0));
  NewUpdate(Me());
  ASSERT_FLOAT_EQ(CloseToMyNetB(m_Ball), 0.0f);
  ASSERT_FLOAT_EQ(CloseToTheirNetB(m_Ball), 0.0f);
  const f32 nearer = FGREATER(NearToBall(Them(1)), NearToBall(Me()));
  ASSERT_GT(nearer, 0.0f);
  g_Answers.target = PlayerAt(Them(1), 0.6f);
  Likely(POWER_UP_FREEZE_SHELL, 1.0f);
  std::vector<Queued> q = RunUse(Fuzzy::UsePowerupLoose, 1.0f);
  ASSERT_EQ(q.size(), 1u);
  // Half from the target's confidence, which is 0.3 here, and half from the lead: a full lead of 1
  // would make it 0.8.
  EXPECT_NEAR(q[0].confidence, 0.5f * 0.6f + 0.5f * nearer, 1e-5f);
  EXPECT_EQ(q[0].opt2.mData.pPlayer, Them(1));
  // The mushroom and the star wait for the same target.
  for (int kind : {POWER_UP_MUSHROOM, POWER_UP_STAR}) {
    Likely(kind, 1.0f);
    q = RunUse(Fuzzy::UsePowerupLoose, 1.0f);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].confidence, 0.5f * 0.6f + 0.5f * nearer, 1e-5f);
    // They wait for the target but are not aimed at it, so the second option stays empty.
    EXPECT_EQ(q[0].opt2.mType, FT_UNSPECIFIED);
  }
}

TEST_F(PowerupUse, AWeakUseUnderALowRunningConfidenceIsScaled) {
  Likely(POWER_UP_GRINDEL, 0.3f);
  FuzzyVariant answer;
  std::vector<Queued> q = RunUse(Fuzzy::UsePowerupOffensive, 0.2f, &answer);
  ASSERT_EQ(q.size(), 1u);
  // About 0.086, well under the running confidence of 0.2: a weak use is reduced further and does
  // not simply keep its own 0.3.
  EXPECT_NEAR(q[0].confidence, 0.2f * 0.3f / 0.7f, 1e-5f);
  EXPECT_NEAR(answer.mData.f, 0.2f * 0.3f / 0.7f, 1e-5f);
  // Above the running confidence the use takes the running confidence.
  Likely(POWER_UP_GRINDEL, 0.9f);
  q = RunUse(Fuzzy::UsePowerupLoose, 0.4f);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_FLOAT_EQ(q[0].confidence, 0.4f);
}

#if !TZ_RELEASE
TEST_F(PowerupUse, AUseScriptLeavesOneEmptyNodeAndTheSwitchAsItFoundIt) {
  Likely(POWER_UP_GRINDEL, 1.0f);
  // Lets the real target search run, so that its rules would turn up in the tree if recording were
  // not paused for it.
  g_Answers.realTargets = true;
  struct Play {
    FuzzyVariant (*play)(cDecisionEntity*);
    const char* tree;
    const char* use;
  };
  for (const Play& p : {Play{Fuzzy::DefaultOffensivePlay, "DefaultOffensivePlay", "UsePowerupOffensive"},
                        Play{Fuzzy::DefaultLoosePlay, "DefaultLoosePlay", "UsePowerupLoose"}}) {
    SCOPED_TRACE(p.tree);
    // The first round uses the ball Me got in SetUp; only the loose play needs the ball free and
    // Me going for it.
    if (p.play == Fuzzy::DefaultLoosePlay) {
      GiveBall(nullptr);
      Me()->m_eFielderDesireState = FIELDERDESIRE_INTERCEPT_BALL;
      PlaceBall(Me()->m_v3Position);
    }
    cFuzzyDebugger::ClearAllTrees();
    // The switch permits recording, while IsOn tells whether it is going on. The play turns it on
    // and off itself, so it must be off before and after the run.
    g_bFuzzyDebuggerSwitch = 1;
    ASSERT_FALSE(cFuzzyDebugger::IsOn());
    const std::vector<Queued> q = Run(p.play);
    ASSERT_NE(Find(q, FIELDERDESIRE_USE_POWERUP), nullptr);
    EXPECT_FALSE(cFuzzyDebugger::IsOn());
    cFuzzyDebugNode* tree = cFuzzyDebugger::m_lDecisionTrees.m_pEnd;
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->m_sName.c_str(), p.tree);
    cFuzzyDebugNode* use = tree->FindNode(FNODE_TYPE_CONTINUE, BasicString<char>(p.use), fvNotSet, fvNotSet);
    ASSERT_NE(use, nullptr);
    // The node of the use script is there, but nothing has been recorded beneath it.
    EXPECT_EQ(use->m_lChildren.m_pStart, nullptr);
    // Nothing of the use script or its target search anywhere in the tree;
    // the play's own rules after it are recorded.
    EXPECT_EQ(tree->FindNode(FNODE_TYPE_SETDESIRE, BasicString<char>(GetDesireName(FIELDERDESIRE_USE_POWERUP)),
                             fvNotSet, fvNotSet),
              nullptr);
    for (const char* label : {"AmI2(LikelyToUsePowerup, POWER_UP_GRINDEL)",
                              "ANDF(IsNot(theOpponent, Incapacitated), IsNot(theOpponent, Invincible))",
                              "ANDF(IsNot(theOpponent, Incapacitated), Is(theOpponent, ChasingBall))"})
      EXPECT_EQ(tree->FindNode(FNODE_TYPE_IF, BasicString<char>(label), fvNotSet, fvNotSet), nullptr) << label;
    const char* after =
        p.play == Fuzzy::DefaultLoosePlay ? "IsMyTeamNot(GonnaGetBall)" : "IsMyTeamNot(UserControlledT)";
    // Finding a rule that comes after the use script shows that recording went on again, and was
    // not just left off.
    EXPECT_NE(tree->FindNode(FNODE_TYPE_IF, BasicString<char>(after), fvNotSet, fvNotSet), nullptr);
    g_bFuzzyDebuggerSwitch = 0;
  }
  Me()->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;

  // Run inside a recorded tree it leaves recording on.
  g_bFuzzyDebuggerSwitch = 1;
  cFuzzyDebugger::SetOn(true, false);
  ASSERT_TRUE(cFuzzyDebugger::IsOn());
  cFuzzyDebugger::OpenNode(FNODE_TYPE_BEGIN, "Test", fvNotSet, fvNotSet, fvNotSet);
  for (auto use : {Fuzzy::UsePowerupOffensive, Fuzzy::UsePowerupLoose}) {
    // Called directly and not through RunUse, so both uses stay queued until the ClearQueue below.
    use(1.0f, &m_Entity);
    EXPECT_TRUE(cFuzzyDebugger::IsOn());
  }
  ClearQueue();
  // The node is closed while recording is still on, in the reverse order of opening.
  cFuzzyDebugger::CloseNode(FNODE_TYPE_BEGIN, fvNotSet, fvNotSet, fvNotSet);
  cFuzzyDebugger::SetOn(false, false);
}

TEST_F(AttackPlays, ThePlaysRecordTheirRulesUnderTheirNames) {
  g_bFuzzyDebuggerSwitch = 1;
  GiveBall(Me());
  Run(Fuzzy::DefaultOffensivePlay);
  // The newest tree is at the end of the list, so it is the one this run made.
  cFuzzyDebugNode* tree = cFuzzyDebugger::m_lDecisionTrees.m_pEnd;
  ASSERT_NE(tree, nullptr);
  EXPECT_STREQ(tree->m_sName.c_str(), "DefaultOffensivePlay");
  for (const char* label : {"AmI(BallOwner)", "ANDF(fGoodBallCarrier, FGREATER(fGoodBallCarrier, fDoShooting))",
                            "IsMyTeamNot(UserControlledT)"})
    EXPECT_NE(tree->FindNode(FNODE_TYPE_IF, BasicString<char>(label), fvNotSet, fvNotSet), nullptr) << label;
  GiveBall(nullptr);
  Run(Fuzzy::DefaultLoosePlay);
  // The second run adds a tree of its own, so the end has to be read again. The labels below are
  // compared as text: rewording a rule in the scripts means changing them here too.
  tree = cFuzzyDebugger::m_lDecisionTrees.m_pEnd;
  EXPECT_STREQ(tree->m_sName.c_str(), "DefaultLoosePlay");
  for (const char* label : {"AmI(ChasingBall)", "AmI(Winger)", "ORF(AmI(Defence), AmI(Midfield))",
                            "ANDF(IsMyGoalie(Stunned), IsMark(NearToBall))", "NOTF(BestConfidence)"})
    EXPECT_NE(tree->FindNode(FNODE_TYPE_IF, BasicString<char>(label), fvNotSet, fvNotSet), nullptr) << label;
  g_bFuzzyDebuggerSwitch = 0;
}
#endif

}  // namespace attackplaystest
