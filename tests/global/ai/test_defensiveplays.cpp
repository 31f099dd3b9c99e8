// The defensive plays' scripts over a bare match: what each queues on a play
// entity, at which confidence, with which options and chances.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "global/src/ai/aipad.h"
#include "global/src/ai/decisionentity.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/net.h"
#include "global/src/ai/scripts/defensiveplays.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/ai/scripts/scriptquestioncache.h"
#include "global/src/ai/skilltweaks.h"
#include "tests/global/ai/script_fixture.h"

namespace {

using playertest::V;

// Bounds the sweep along x in the release blastik test, from one end of the pitch to the other.
constexpr f32 kDefNetX = playertest::kScriptNetX;

// One queued desire, copied out of the entity's queue.
struct QueuedDefence {
  // Held as a plain int, so Find compares it with any desire enumerator without a cast.
  int desire;
  f32 confidence;
  f32 chance;
  // Two values matter below: -1 where the script leaves the play's default duration, 0 where it
  // passes a zero itself. They often tell apart two rules that queue the same desire.
  f32 duration;
  // The variants are tagged: read mType first, then the matching member of mData. FT_UNSPECIFIED
  // means the script gave no option.
  FuzzyVariant opt1, opt2;
};

// Fixture for running the defence scripts by hand. A test arranges players and ball, refreshes the
// update through NewUpdate or GiveBall, checks with ASSERTs that the fuzzy questions read as the
// scene intends, calls a script on m_Entity and inspects a copy of the queue. Running another
// script in the same test needs ClearQueue first, or the old entries are still there to be found.
class DefensivePlays : public playertest::ScriptMatch {
protected:
  // Every player apart from the others.
  DefensivePlays() : ScriptMatch(6.0f) {}
  // The base must build the match first, since the rest writes to its teams, ball and tuning.
  // Skills and usage chances are saved before anything overwrites them, because g_sSkillTweaks is
  // global and outlives the test.
  void SetUp() override {
    ScriptMatch::SetUp();
    for (int side = 0; side < 2; ++side) {
      SaveSkills(side, false);
      std::memcpy(m_SavedUsage[side], g_sSkillTweaks[side].PowerupUsageChance, sizeof m_SavedUsage[side]);
      // Side 0 is the one under test and has to be defending; AbortDefencePlay answers true for it
      // in any other situation tried below.
      m_Teams[side].mpCurrentSituation = side == 0 ? SITUATION_DEFENSE : SITUATION_OFFENSE;
    }
    // With the ball at the centre and no owner, a test that adds nothing starts from a loose ball.
    PlaceBall(V(0, 0, 0));
    // Everybody far from both nets (so a release defender marks).
    Tuning().vFarNetConfidenceDistance = {{{0.0f, 0.001f}}};
    g_pGame->m_pGameTweaks->fFielderAttributeWeight = 0.2f;
    // The five chances all differ, so an expected chance shows which entry the script read. For
    // instance 0.5 belongs to a shot block and 0.4 to a pass block, though both queue the same
    // intercept desire.
    for (int side = 0; side < 2; ++side) {
      g_sSkillTweaks[side].Def_SlideAttackChance = 0.7f;
      g_sSkillTweaks[side].Def_HeavyAttackChance = 0.6f;
      g_sSkillTweaks[side].Def_BlockShotChance = 0.5f;
      g_sSkillTweaks[side].Def_BlockPassChance = 0.4f;
      g_sSkillTweaks[side].Def_VolleyPassDefendChance = 0.3f;
    }
    // Tests repeat this after changing the match and before running a script, so that the
    // questions are asked about the new scene.
    NewUpdate(Me());
  }
  // Runs after a failed ASSERT too, so it undoes what a test may have left half finished: queued
  // actions, the recording switch, skills, power-ups and ball links. The base comes last because
  // the steps before it still use its teams and ball.
  void TearDown() override {
    m_Entity.SelectAction(SAS_BEST_CHANCE, 1.0f);
#if !TZ_RELEASE
    g_bFuzzyDebuggerSwitch = 0;
#endif
    for (int side = 0; side < 2; ++side) {
      SaveSkills(side, true);
      std::memcpy(g_sSkillTweaks[side].PowerupUsageChance, m_SavedUsage[side], sizeof m_SavedUsage[side]);
      // HoldPowerup fills the first slot and does not empty it again, so both slots are cleared
      // here.
      m_Teams[side].m_ePowerupList[0].type = POWER_UP_NONE;
      m_Teams[side].m_ePowerupList[1].type = POWER_UP_NONE;
    }
    m_Ball->m_pOwner = nullptr;
    m_Ball->m_pPassTarget = nullptr;
    // Each player's own ball pointer is cleared along with the ball's owner, so neither end of the
    // link is left set.
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < g_nNumPlayersPerTeam; ++i) m_Teams[side].m_pPlayers[i]->m_pBall = nullptr;
    ScriptMatch::TearDown();
  }
  // The fielder under test: first fielder of side 0. Teammates are m_Fielders[0][1] and up,
  // opponents m_Fielders[1].
  cFielder* Me() { return m_Fielders[0][0]; }
  // Ownership is stored on both the ball and the player, so all players are cleared before one is
  // set; two holders can't remain. Null makes the ball loose where it lies. The ball is put at the
  // owner's present position, so call this after Place, and again if the owner moves. It ends with
  // NewUpdate, so state set just before it needs no further refresh.
  void GiveBall(cPlayer* p) {
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < g_nNumPlayersPerTeam; ++i) m_Teams[side].m_pPlayers[i]->m_pBall = nullptr;
    m_Ball->m_pOwner = p;
    if (p != nullptr) {
      p->m_pBall = m_Ball;
      PlaceBall(p->m_v3Position);
      // Set again after PlaceBall, so that the owner stands whatever placing the ball does to it.
      m_Ball->m_pOwner = p;
    }
    NewUpdate(Me());
  }
  // The queue, best first; emptied by the next selection.
  std::vector<QueuedDefence> Queue() {
    // Copies the list from its start without removing anything, so it can be called repeatedly and
    // the copies stay valid after the queue is emptied.
    std::vector<QueuedDefence> out;
    for (ScriptAction* a = m_Entity.m_lQueuedActions.m_pStart; a != nullptr; a = a->next)
      out.push_back({a->m_sDesireParams.eDesireType, a->m_fConfidence, a->m_fSelectionChance,
                     a->m_sDesireParams.fDuration, a->m_sDesireParams.opt1, a->m_sDesireParams.opt2});
    return out;
  }
  // The queue kept alive for the statement.
  std::vector<QueuedDefence> m_Kept;
  // Find returns a pointer into the vector it searches, so that vector has to outlive the pointer.
  // Each call here replaces m_Kept, which ends the life of pointers found through an earlier call;
  // tests that go on using an entry keep a local copy instead.
  const std::vector<QueuedDefence>& QueueNow() { return m_Kept = Queue(); }
  // The selection's result is ignored; the call is made only because selecting empties the queue.
  void ClearQueue() { m_Entity.SelectAction(SAS_BEST_CHANCE, 1.0f); }
  // The side's next power-up, with every usage chance a sure roll.
  void HoldPowerup(ePowerUpType kind) {
    // The second slot is emptied, so whatever power-up a script uses must be the one given here.
    m_Teams[0].m_ePowerupList[0].type = kind;
    m_Teams[0].m_ePowerupList[1].type = POWER_UP_NONE;
    // Two is above any chance from 0 to 1, so whether a power-up is queued depends on the script's
    // rules and not on luck.
    for (f32& chance : g_sSkillTweaks[0].PowerupUsageChance) chance = 2.0f;
  }
  // The opponent moved along +x from the fielder until CloseTo between them
  // is one half.
  void HalfCloseTo(cFielder* other) {
    // Bisection, which relies on CloseTo falling as the distance grows and on the half point lying
    // within 40 units. The first try is 20: if CloseTo is still above one half there, the search
    // goes on in 20 to 40, otherwise in 0 to 20. Sixty halvings shrink the interval below what an
    // f32 can resolve.
    f32 lo = 0.0f, hi = 40.0f;
    for (int i = 0; i < 60; ++i) {
      const f32 mid = (lo + hi) * 0.5f;
      Place(other, V(Me()->m_v3Position.x + (mid), Me()->m_v3Position.y, 0));
      (CloseTo(Me(), other) > 0.5f ? lo : hi) = mid;
    }
    // The loop's last trial may sit on either side of the answer, so the opponent is placed once
    // more at the final midpoint. No NewUpdate follows; the caller refreshes.
    Place(other, V(Me()->m_v3Position.x + ((lo + hi) * 0.5f), Me()->m_v3Position.y, 0));
  }
  // Expected chances go through the game's own CalcSelectChance, so the tests pin which skill
  // entry and which attribute are blended, not the formula itself.
  static f32 Blend(f32 skill, f32 attribute) { return CalcSelectChance(skill, attribute); }

  // Play 13 is the first of the plays 13 to 24 that carry the defence scripts. The tests call the
  // scripts on this entity directly.
  cDecisionEntity m_Entity{DECISION_ENTITY_PLAY, 13, nullptr, nullptr};
  // The five defensive chances of a side, kept or put back.
  void SaveSkills(int side, bool restore) {
    // Pointers to members let one loop both save and restore. The order here is the column order
    // in m_SavedSkills, so an added chance needs a new entry, a larger loop bound and a wider
    // array together.
    f32 SkillTweaks::*const entries[] = {&SkillTweaks::Def_SlideAttackChance, &SkillTweaks::Def_HeavyAttackChance,
                                         &SkillTweaks::Def_BlockShotChance, &SkillTweaks::Def_BlockPassChance,
                                         &SkillTweaks::Def_VolleyPassDefendChance};
    for (int i = 0; i < 5; ++i) {
      if (restore)
        g_sSkillTweaks[side].*entries[i] = m_SavedSkills[side][i];
      else
        m_SavedSkills[side][i] = g_sSkillTweaks[side].*entries[i];
    }
  }
  f32 m_SavedSkills[2][5] = {};
  // Whole copies of PowerupUsageChance for each side, since HoldPowerup overwrites the complete
  // array.
  f32 m_SavedUsage[2][SKILL_NUM_USAGE_CHANCES] = {};
};

// Returns the first match. The queue is ordered best first, so when a desire was queued more than
// once this is its strongest entry. Null means the desire is not queued. The pointer reaches into
// q and must not outlive it.
[[maybe_unused]] const QueuedDefence* Find(const std::vector<QueuedDefence>& q, int desire) {
  for (const QueuedDefence& e : q)
    if (e.desire == desire) return &e;
  return nullptr;
}

// ---- the play -------------------------------------------------------------------------------

TEST_F(DefensivePlays, TheAbortRuleGivesUpOnceTheSideIsNoLongerDefending) {
  // A loose ball ends the play just as having the ball does; only SITUATION_DEFENSE keeps it
  // going. The answer is a plain yes or no, so its confidence is 1 either way.
  const struct {
    eSituation situation;
    bool abort;
  } cases[] = {{SITUATION_OFFENSE, true}, {SITUATION_LOOSE, true}, {SITUATION_DEFENSE, false}};
  for (const auto& c : cases) {
    m_Teams[0].mpCurrentSituation = c.situation;
    NewUpdate(Me());
    const FuzzyVariant answer = Fuzzy::AbortDefencePlay(&m_Entity);
    ASSERT_EQ(answer.mType, FT_BOOL) << c.situation;
    EXPECT_EQ(answer.mData.b != 0, c.abort) << c.situation;
    EXPECT_FLOAT_EQ(answer.Confidence, 1.0f) << c.situation;
  }
}

// Running downfield takes the whole confidence, so nothing is left for marking. The size check
// matters as much as the desire: a second entry would mean the play went on past the keeper rule.
TEST_F(DefensivePlays, AgainstTheKeeperHoldingTheBallOnlyRunDownfield) {
  GiveBall(m_Goalies[1]);
  const FuzzyVariant answer = Fuzzy::DefaultDefencePlay(&m_Entity);
  EXPECT_FLOAT_EQ(answer.mData.f, 1.0f);
  const std::vector<QueuedDefence> q = Queue();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].desire, FIELDERDESIRE_RUN_DOWNFIELD);
  EXPECT_FLOAT_EQ(q[0].confidence, 1.0f);
  EXPECT_FLOAT_EQ(q[0].duration, -1.0f);
}

// Uses the fixture's starting scene unchanged. The marked player is not handed over as an option,
// hence the check that opt1 is unspecified.
TEST_F(DefensivePlays, WithNothingElseToDoTheFielderMarks) {
  // A loose ball, no pass: mark at full confidence.
  const FuzzyVariant answer = Fuzzy::DefaultDefencePlay(&m_Entity);
  EXPECT_FLOAT_EQ(answer.mData.f, 1.0f);
  const std::vector<QueuedDefence> q = Queue();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].desire, FIELDERDESIRE_MARK);
  EXPECT_FLOAT_EQ(q[0].confidence, 1.0f);
  EXPECT_FLOAT_EQ(q[0].duration, -1.0f);
  EXPECT_EQ(q[0].opt1.mType, FT_UNSPECIFIED);
}

TEST_F(DefensivePlays, ThePlaysCarryTheDefenceScriptsAndNoOthers) {
  // Walks both edges of the range: play 12 must not carry the scripts, 13 and 24 must, 25 must
  // not. Comparing each pointer test with the flag also catches a defence script attached to a
  // play outside the range.
  for (u32 play = 1; play <= 36; ++play) {
    const cDecisionEntity* e = GetDecisionEntity(DECISION_ENTITY_PLAY, play);
    ASSERT_NE(e, nullptr);
    const bool defence = play >= 13 && play <= 24;
    EXPECT_EQ(e->m_pDTF == &Fuzzy::DefaultDefencePlay, defence) << play;
    EXPECT_EQ(e->m_pAF == &Fuzzy::AbortDefencePlay, defence) << play;
  }
}

// Same scene twice, first with no pad on the side, then with a pad on a teammate. A power-up at
// confidence 1 uses up the play; once it is ruled out, marking is back at 1.
TEST_F(DefensivePlays, OnlyASideWithoutAPadPlayerUsesPowerupsAndTheyNarrowTheRest) {
  HoldPowerup(POWER_UP_GRINDEL);
  NewUpdate(Me());
  Fuzzy::DefaultDefencePlay(&m_Entity);
  const std::vector<QueuedDefence> grindelQueue = Queue();
  const QueuedDefence* grindel = Find(grindelQueue, FIELDERDESIRE_USE_POWERUP);
  ASSERT_NE(grindel, nullptr);
  EXPECT_FLOAT_EQ(grindel->confidence, 1.0f);
  EXPECT_FLOAT_EQ(grindel->duration, 0.0f);
  ASSERT_EQ(grindel->opt1.mType, FT_INT);
  EXPECT_EQ(grindel->opt1.mData.i, POWER_UP_GRINDEL);
  EXPECT_EQ(grindel->opt2.mType, FT_UNSPECIFIED);
#if !TZ_RELEASE
  // A sure power-up leaves marking nothing.
  EXPECT_EQ(Find(QueueNow(), FIELDERDESIRE_MARK), nullptr);
#endif
  // Without this the power-up queued above would still be found after the second run and fail the
  // check for its absence.
  ClearQueue();

  // A pad on a teammate: no power-up through this play.
  cAIPad pad;
  // The pad goes to a teammate and not to the fielder itself, so the rule is shown to look at the
  // whole side. The pad is a local, which is why the pointer is set back to null at the end.
  m_Fielders[0][1]->m_pController = &pad;
  NewUpdate(Me());
  Fuzzy::DefaultDefencePlay(&m_Entity);
  EXPECT_EQ(Find(QueueNow(), FIELDERDESIRE_USE_POWERUP), nullptr);
  const std::vector<QueuedDefence> markQueue = Queue();
  const QueuedDefence* mark = Find(markQueue, FIELDERDESIRE_MARK);
  ASSERT_NE(mark, nullptr);
  EXPECT_FLOAT_EQ(mark->confidence, 1.0f);
  ClearQueue();
  m_Fielders[0][1]->m_pController = nullptr;
}

#if !TZ_RELEASE
// Checks how confidence is shared out when an earlier rule is unsure. If FarTo reads 1, the
// mushroom gets 0.66, marking gets 1 - 0.66 = 0.34, and the play answers 0.66.
TEST_F(DefensivePlays, AWeakPowerupLeavesTheRemainderToMarking) {
  // The mushroom toward a far mark (nobody on the ball): queued at c < 1;
  // the mark then runs at 1 - c and the play answers c.
  HoldPowerup(POWER_UP_MUSHROOM);
  cFielder* mark = m_Fielders[1][3];
  Place(mark, V(Me()->m_v3Position.x + (30), Me()->m_v3Position.y, 0));
  Me()->m_pMark = mark;
  NewUpdate(Me());
  const f32 c = 0.66f * FarTo(Me(), mark);
  // Both bounds are needed: at 0 there would be no mushroom to find, and at 1 no remainder for
  // marking.
  ASSERT_GT(c, 0.0f);
  ASSERT_LT(c, 1.0f);
  const FuzzyVariant answer = Fuzzy::DefaultDefencePlay(&m_Entity);
  const std::vector<QueuedDefence> q = Queue();
  const QueuedDefence* mushroom = Find(q, FIELDERDESIRE_USE_POWERUP);
  const QueuedDefence* marking = Find(q, FIELDERDESIRE_MARK);
  ASSERT_NE(mushroom, nullptr);
  ASSERT_NE(marking, nullptr);
  EXPECT_EQ(mushroom->opt1.mData.i, POWER_UP_MUSHROOM);
  EXPECT_FLOAT_EQ(mushroom->confidence, c);
  EXPECT_FLOAT_EQ(marking->confidence, 1.0f - c);
  EXPECT_FLOAT_EQ(answer.mData.f, c);
  ClearQueue();

  // Next to its mark and with nobody on the ball: no mushroom.
  Place(mark, V(Me()->m_v3Position.x + (1), Me()->m_v3Position.y, 0));
  NewUpdate(Me());
  ASSERT_FLOAT_EQ(FarTo(Me(), mark), 0.0f);
  // Calls the power-up script alone. The whole play would queue marking as well, and the queue
  // could not be expected empty.
  Fuzzy::UsePowerupDefensive(1.0f, &m_Entity);
  EXPECT_TRUE(Queue().empty());
  Me()->m_pMark = nullptr;
}

// The target is the same in both cases, an opponent marked by the fielder who holds the ball. Only
// the fielder's place in its team's race for the ball changes.
TEST_F(DefensivePlays, OnlyAFielderAheadInTheRaceForTheBallThrowsAtTheTarget) {
  HoldPowerup(POWER_UP_GREEN_SHELL);
  cFielder* mark = m_Fielders[1][2];
  Me()->m_pMark = mark;
  GiveBall(mark);
  const struct {
    int place;
    bool throws;
  } cases[] = {{0, true}, {3, false}};
  for (const auto& c : cases) {
    // Puts the fielder at the wanted place and fills the others with teammates in order; k starts
    // at 1 because index 0 is the fielder itself. For place 3, slots 0 to 2 get teammates 1 to 3
    // and slot 3 gets the fielder.
    for (int i = 0, k = 1; i < g_nNumFieldersPerTeam; ++i)
      m_Teams[0].m_pBallInterceptOrderedFielders[i] = i == c.place ? Me() : m_Fielders[0][k++];
    NewUpdate(Me());
    // Confirms that the written order is what the question reads, so a wrong result below points
    // at the script and not at the setup.
    ASSERT_EQ(ClosestToBallAmongstMyTeam(Me()) > 0.0f, c.throws) << c.place;
    Fuzzy::UsePowerupDefensive(1.0f, &m_Entity);
    const std::vector<QueuedDefence> shellQueue = Queue();
    const QueuedDefence* shell = Find(shellQueue, FIELDERDESIRE_USE_POWERUP);
    ASSERT_EQ(shell != nullptr, c.throws) << c.place;
    if (shell != nullptr) {
      EXPECT_EQ(shell->opt1.mData.i, POWER_UP_GREEN_SHELL);
      ASSERT_EQ(shell->opt2.mType, FT_PLAYER);
      // The shell is thrown at a player, so the target travels in opt2 beside the kind in opt1.
      EXPECT_EQ(shell->opt2.mData.pPlayer, mark);
    }
    ClearQueue();
  }
  Me()->m_pMark = nullptr;
}
#endif

#if TZ_RELEASE
// The shell serves as the control: it is thrown from every place tried, so a missing blastik can
// only come from the windup rule and not from a lost target.
TEST_F(DefensivePlays, TheReleaseBlastikWaitsForAGoodWindupPositionWhereAShellIsThrown) {
  // Its mark holds the ball beside it; the fielder from its own end to the
  // other: the shell at every place, the blastik only where its windup
  // position rates above 0.3.
  cFielder* mark = m_Fielders[1][2];
  Me()->m_pMark = mark;
  int good = 0, poor = 0;
  for (f32 x = -kDefNetX + 2.0f; x <= kDefNetX - 2.0f; x += 2.0f) {
    Place(Me(), V(x, 0, 0));
    // The mark moves along with the fielder, always 3 units to the side, so their distance stays
    // the same and only the place on the pitch varies.
    Place(mark, V(x, 3, 0));
    GiveBall(mark);
    NewUpdate(Me());
    const bool windup = ::FuzzyScript::FloatOf(Fuzzy::InGoodWindupPosition(Me())) > 0.3f;
    // Counts the places on each side of the threshold. If either count stayed at zero, the sweep
    // would have tested only half of the rule, which the last two checks rule out.
    ++(windup ? good : poor);
    for (ePowerUpType kind : {POWER_UP_GREEN_SHELL, POWER_UP_BLASTIK}) {
      HoldPowerup(kind);
      NewUpdate(Me());
      Fuzzy::UsePowerupDefensive(1.0f, &m_Entity);
      const std::vector<QueuedDefence> q = Queue();
      const QueuedDefence* use = Find(q, FIELDERDESIRE_USE_POWERUP);
      ASSERT_EQ(use != nullptr, kind == POWER_UP_GREEN_SHELL || windup) << kind << " at " << x;
      if (use != nullptr) {
        EXPECT_EQ(use->opt1.mData.i, kind);
        ASSERT_EQ(use->opt2.mType, FT_PLAYER);
        EXPECT_EQ(use->opt2.mData.pPlayer, mark);
      }
      // Both kinds are tried at each place, so the queue must be empty before the next one.
      ClearQueue();
    }
  }
  EXPECT_GT(good, 0);
  EXPECT_GT(poor, 0);
  Me()->m_pMark = nullptr;
}

TEST_F(DefensivePlays, TheReleaseMushroomIsForTheBallOwnersMarkerLeftBehindOrAway) {
  HoldPowerup(POWER_UP_MUSHROOM);
  cFielder* owner = m_Fielders[1][2];
  GiveBall(owner);
  // Beside the owner on the side that is not upfield of him.
  f32 besideX = 0.0f;
  // Tries one unit on each side and keeps the side where UpfieldFrom is 0, so the test does not
  // depend on which way the team plays. A besideX still at 0 afterwards means that neither side
  // would do.
  for (f32 dx : {1.0f, -1.0f}) {
    Place(owner, V(Me()->m_v3Position.x + dx, Me()->m_v3Position.y, 0));
    if (UpfieldFrom(Me(), owner) == 0.0f) besideX = dx;
  }
  ASSERT_NE(besideX, 0.0f);
  // The first row meets all the conditions and each later row breaks one: the distance, the
  // mushroom already running, or the marking. A failure therefore names the condition at fault.
  const struct {
    const char* name;
    f32 dx;          // the owner's place from the fielder
    bool marks;      // the fielder marks the owner
    bool onMushrooms;
    bool mushroom;
  } cases[] = {
      {"marking an owner far off", 25.0f, true, false, true},
      {"marking an owner beside him, not upfield", besideX, true, false, false},
      {"marking an owner far off, already on mushrooms", 25.0f, true, true, false},
      {"marking another", 25.0f, false, false, false},
  };
  for (const auto& c : cases) {
    Place(owner, V(Me()->m_v3Position.x + c.dx, Me()->m_v3Position.y, 0));
    // The owner has just moved, so the ball is handed over again to bring it along. The mark and
    // power-up set next are covered by the NewUpdate that follows.
    GiveBall(owner);
    Me()->m_pMark = c.marks ? owner : m_Fielders[1][3];
    Me()->m_ePowerup = c.onMushrooms ? POWER_UP_MUSHROOM : POWER_UP_NONE;
    NewUpdate(Me());
    // Exact comparison is sound here because the table holds a copy of this very value. The check
    // makes sure that the second row really puts the two side by side.
    if (c.dx == besideX) {
      ASSERT_FLOAT_EQ(NearTo(Me(), owner), 1.0f) << c.name;
    }
    Fuzzy::UsePowerupDefensive(1.0f, &m_Entity);
    const std::vector<QueuedDefence> q = Queue();
    const QueuedDefence* use = Find(q, FIELDERDESIRE_USE_POWERUP);
    EXPECT_EQ(use != nullptr, c.mushroom) << c.name;
    if (use != nullptr) {
      EXPECT_EQ(use->opt1.mData.i, POWER_UP_MUSHROOM);
      EXPECT_EQ(use->opt2.mType, FT_UNSPECIFIED);
    }
    ClearQueue();
  }
  Me()->m_ePowerup = POWER_UP_NONE;
  Me()->m_pMark = nullptr;
}
#endif

// The threat is as strong as it gets here: the fielder's own mark, half a unit away, with the
// ball. The two builds differ on purpose, so a change in one must not be carried over to the
// other.
TEST_F(DefensivePlays, TheStarAgainstACloseThreatOnlyInTheDevelopmentProgram) {
  HoldPowerup(POWER_UP_STAR);
  cFielder* mark = m_Fielders[1][2];
  Me()->m_pMark = mark;
  Place(mark, V(Me()->m_v3Position.x + (0.5f), Me()->m_v3Position.y, 0));
  GiveBall(mark);
  Fuzzy::UsePowerupDefensive(1.0f, &m_Entity);
  const std::vector<QueuedDefence> starQueue = Queue();
  const QueuedDefence* star = Find(starQueue, FIELDERDESIRE_USE_POWERUP);
#if !TZ_RELEASE
  ASSERT_NE(star, nullptr);
  EXPECT_EQ(star->opt1.mData.i, POWER_UP_STAR);
  EXPECT_EQ(star->opt2.mType, FT_UNSPECIFIED);
#else
  EXPECT_EQ(star, nullptr);
#endif
  Me()->m_pMark = nullptr;
}

// ---- tackling -------------------------------------------------------------------------------

TEST_F(DefensivePlays, NoAttackWithoutAnOpposingFieldPlayerOnTheBall) {
  // The owner is typed cPlayer because the table mixes fielders and a keeper. The other keeper
  // matters most: he is an opponent with the ball, yet no tackle may be queued on him.
  const struct {
    const char* name;
    cPlayer* owner;
  } cases[] = {{"nobody", nullptr}, {"a teammate", m_Fielders[0][1]}, {"the other keeper", m_Goalies[1]}};
  for (const auto& c : cases) {
    GiveBall(c.owner);
    const FuzzyVariant answer = Fuzzy::TryAttacking(1.0f, &m_Entity);
    EXPECT_FLOAT_EQ(answer.mData.f, 0.0f) << c.name;
    EXPECT_TRUE(Queue().empty()) << c.name;
    ClearQueue();
  }
}

// Removes every situational reason to tackle: 20 units apart, both facing away, not separating.
// What is left in the development build is a fixed share of 0.4, and in release nothing at all.
TEST_F(DefensivePlays, AttackingAnOwnerFacingAwayFarOff) {
  cFielder* owner = m_Fielders[1][0];
  Place(owner, V(10, 0, 0));
  Place(Me(), V(-10, 0, 0));
  owner->m_aActualFacingDirection = 0x0000;  // toward +x, away from me
  Me()->m_aActualFacingDirection = 0x8000;   // toward -x, away from him
  GiveBall(owner);
  // These four readings at zero are what make the exact 0.4 below meaningful; any one above zero
  // could add to it.
  ASSERT_FLOAT_EQ(FacingMe(owner), 0.0f);
  ASSERT_FLOAT_EQ(Facing(Me(), owner), 0.0f);
  ASSERT_FLOAT_EQ(AtIdealDistanceForTackling(Me(), owner), 0.0f);
  ASSERT_FLOAT_EQ(SeparatingFrom(Me(), owner), 0.0f);
  const f32 aggressive = Aggressive(Me());
  const FuzzyVariant answer = Fuzzy::AttackBallOwner(1.0f, &m_Entity);
  const std::vector<QueuedDefence> q = Queue();
#if !TZ_RELEASE
  // The constant share alone: both tackles at 0.4, the queue to choose.
  EXPECT_FLOAT_EQ(answer.mData.f, 0.4f);
  const QueuedDefence* slide = Find(q, FIELDERDESIRE_SLIDE_ATTACK);
  const QueuedDefence* hit = Find(q, FIELDERDESIRE_HIT);
  ASSERT_NE(slide, nullptr);
  ASSERT_NE(hit, nullptr);
  EXPECT_FLOAT_EQ(slide->confidence, 0.4f);
  EXPECT_FLOAT_EQ(slide->duration, 0.0f);
  // Slide and hit share the same confidence, so they are told apart by chance: 0.7 for the slide
  // and 0.6 for the hit, each blended with the fielder's aggressiveness.
  EXPECT_FLOAT_EQ(slide->chance, Blend(0.7f, aggressive));
  ASSERT_EQ(slide->opt1.mType, FT_PLAYER);
  EXPECT_EQ(slide->opt1.mData.pPlayer, owner);
  EXPECT_FLOAT_EQ(hit->confidence, 0.4f);
  EXPECT_FLOAT_EQ(hit->chance, Blend(0.6f, aggressive));
  ClearQueue();

  // The previous desire rules its repeat out.
  const struct {
    eFielderDesireState previous;
    int barred, kept;
  } repeats[] = {{FIELDERDESIRE_SLIDE_ATTACK, FIELDERDESIRE_SLIDE_ATTACK, FIELDERDESIRE_HIT},
                 {FIELDERDESIRE_HIT, FIELDERDESIRE_HIT, FIELDERDESIRE_SLIDE_ATTACK}};
  // Each row bars only the desire that was just carried out. The other tackle must still be
  // queued, so the rule can't be met by dropping tackles altogether.
  for (const auto& r : repeats) {
    Me()->m_ePrevFielderDesireState = r.previous;
    NewUpdate(Me());
    Fuzzy::AttackBallOwner(1.0f, &m_Entity);
    const std::vector<QueuedDefence> again = Queue();
    EXPECT_EQ(Find(again, r.barred), nullptr) << r.previous;
    EXPECT_NE(Find(again, r.kept), nullptr) << r.previous;
    ClearQueue();
  }
  Me()->m_ePrevFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
#else
  // No constant share: nothing to go on, nothing queued.
  (void)aggressive;
  EXPECT_FLOAT_EQ(answer.mData.f, 0.0f);
  EXPECT_TRUE(q.empty());
#endif
}

#if !TZ_RELEASE
// The slide is rated first and the block works with what remains: a slide at 0.7 would leave the
// block at most 0.3. The check is an upper limit, since the block's own conditions may lower it
// further.
TEST_F(DefensivePlays, AShotBlockGetsOnlyWhatTheTacklesLeave) {
  cFielder* owner = m_Fielders[1][0];
  Place(Me(), V(0, 0, 0));
  Place(owner, V(3, 0, 0));
  owner->m_aActualFacingDirection = 0x8000;  // at me
  Me()->m_aActualFacingDirection = 0x0000;   // at him
  // Puts the fielder's own keeper in the recovering state for this scene; he is set back to
  // GOALIEACTION_MOVE at the end.
  m_Goalies[0]->mGoalieActionState = GOALIEACTION_STS_RECOVER;
  GiveBall(owner);
  const f32 near = NearTo(Me(), owner);
  ASSERT_GT(near, 0.0f);
  Fuzzy::TryAttacking(1.0f, &m_Entity);
  const std::vector<QueuedDefence> q = Queue();
  const QueuedDefence* slide = Find(q, FIELDERDESIRE_SLIDE_ATTACK);
  ASSERT_NE(slide, nullptr);
  // A slide at full confidence would leave nothing, and the block expected below could not appear.
  ASSERT_LT(slide->confidence, 1.0f);
  const QueuedDefence* block = Find(q, FIELDERDESIRE_INTERCEPT_BALL);
  ASSERT_NE(block, nullptr);
  EXPECT_LE(block->confidence, 1.0f - slide->confidence + 1e-6f);
  EXPECT_FLOAT_EQ(block->duration, -1.0f);
  // The 0.5 is the shot-block entry. A pass block queues the same desire from the 0.4 entry, so
  // the chance shows which rule was at work.
  EXPECT_FLOAT_EQ(block->chance, Blend(0.5f, Aggressive(Me())));
  m_Goalies[0]->mGoalieActionState = GOALIEACTION_MOVE;
}

// At half closeness the hit and the run to a location are both live, each limited to about 0.5.
// Nearer or farther, one of the two could crowd out the other, which is why the distance is
// searched for and not written down.
TEST_F(DefensivePlays, ASuperShotHalfCloseBringsBothTheHitAndTheRun) {
  cFielder* owner = m_Fielders[1][0];
  Place(Me(), V(-5, 0, 0));
  HalfCloseTo(owner);
  owner->m_eActionState = ACTION_SHOOT_TO_SCORE;
  GiveBall(owner);
  ASSERT_NEAR(CloseTo(Me(), owner), 0.5f, 1e-3f);
  ASSERT_LT(FarTo(Me(), owner), 1.0f);
  const f32 aggressive = Aggressive(Me());
  Fuzzy::TryAttacking(1.0f, &m_Entity);
  const std::vector<QueuedDefence> q = Queue();
  const QueuedDefence* hit = Find(q, FIELDERDESIRE_HIT);
  const QueuedDefence* run = Find(q, FIELDERDESIRE_RUN_TO_LOCATION);
  ASSERT_NE(hit, nullptr);
  ASSERT_NE(run, nullptr);
  // The slack of 1e-3 is the same as that allowed for CloseTo above, as the limit can be no more
  // exact than the placing.
  EXPECT_LE(hit->confidence, 0.5f + 1e-3f);
  EXPECT_LE(run->confidence, 0.5f + 1e-3f);
  // Both chances are the aggressiveness itself, with no skill entry blended in, unlike the
  // ordinary tackles.
  EXPECT_FLOAT_EQ(hit->chance, aggressive);
  EXPECT_FLOAT_EQ(run->chance, aggressive);
  ASSERT_EQ(run->opt1.mType, FT_VECTOR);
  ASSERT_EQ(run->opt2.mType, FT_BOOL);
  EXPECT_TRUE(run->opt2.mData.b != 0);
  owner->m_eActionState = ACTION_NEED_ACTION;
}
#else
// With the star the slide's chance is 1, not the blend of 0.7 and aggressiveness that an ordinary
// slide gets. Two units apart keeps the slide worth queuing at all.
TEST_F(DefensivePlays, AnInvincibleFielderSlidesAtTheQueuesOwnChance) {
  cFielder* owner = m_Fielders[1][0];
  Place(Me(), V(0, 0, 0));
  Place(owner, V(2, 0, 0));
  Me()->m_ePowerup = POWER_UP_STAR;
  GiveBall(owner);
  ASSERT_GT(NearTo(Me(), owner), 0.0f);
  Fuzzy::TryAttacking(1.0f, &m_Entity);
  const std::vector<QueuedDefence> slideQueue = Queue();
  const QueuedDefence* slide = Find(slideQueue, FIELDERDESIRE_SLIDE_ATTACK);
  ASSERT_NE(slide, nullptr);
  EXPECT_FLOAT_EQ(slide->chance, 1.0f);
  Me()->m_ePowerup = POWER_UP_NONE;
}

TEST_F(DefensivePlays, AStrikerNearTheOtherNetRunsDownfieldUnlessItsMarkHasTheBall) {
  // Reverses the fixture's setting, under which practically any distance counts as far. With the
  // range starting at 50 the fielder no longer counts as far from the other net, which the
  // striker's rule needs.
  Tuning().vFarNetConfidenceDistance = {{{50.0f, 60.0f}}};  // nobody is far
  Me()->m_eRole = ROLE_STRIKER;
  cFielder* mark = m_Fielders[1][3];
  Me()->m_pMark = mark;
  NewUpdate(Me());
  ASSERT_FLOAT_EQ(FarToTheirNet(Me()), 0.0f);
  Fuzzy::DefaultDefencePlay(&m_Entity);
  std::vector<QueuedDefence> q = Queue();
  // One entry only: running downfield replaces marking here and does not merely outrank it.
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].desire, FIELDERDESIRE_RUN_DOWNFIELD);
  ClearQueue();
  // With the ball at its mark it marks.
  Place(mark, V(-30, 30, 0));  // out of reach of every tackle
  GiveBall(mark);
  Fuzzy::DefaultDefencePlay(&m_Entity);
  q = Queue();
  EXPECT_NE(Find(q, FIELDERDESIRE_MARK), nullptr);
  EXPECT_EQ(Find(q, FIELDERDESIRE_RUN_DOWNFIELD), nullptr);
  Me()->m_pMark = nullptr;
}
#endif

// ---- pass defence ---------------------------------------------------------------------------

TEST_F(DefensivePlays, NoPassNoPassDefence) {
  // No pass target is set by the fixture, so the script has to stop before any of its rules.
  const FuzzyVariant answer = Fuzzy::DefendPassInPlay(1.0f, &m_Entity);
  EXPECT_FLOAT_EQ(answer.mData.f, 0.0f);
  EXPECT_TRUE(Queue().empty());
}

#if !TZ_RELEASE
// Three runs over one scene, changing only the mark and its screen position. The fielder stands
// about 32 units from the receiver (25 along x, 20 along y), so neither the lane block nor a hit
// can account for the entry.
TEST_F(DefensivePlays, APassToTheMarkFarOffIsCoveredByItsMarkerOnly) {
  cFielder* passer = m_Fielders[1][0];
  cFielder* receiver = m_Fielders[1][1];
  Place(passer, V(0, 10, 0));
  Place(receiver, V(10, 10, 0));
  PlaceBall(V(0, 10, 0));
  m_Ball->m_v3Velocity = V(20, 0, 0);
  m_Ball->m_pPrevOwner = passer;
  m_Ball->m_pPassTarget = receiver;
  Place(Me(), V(-15, -10, 0));
  Me()->m_pMark = receiver;
  NewUpdate(Me());
  ASSERT_FLOAT_EQ(InPassingLane(Me()), 0.0f);
  ASSERT_FLOAT_EQ(CloseTo(Me(), receiver), 0.0f);
  const f32 inPlay = IsPassInPlay();
  ASSERT_GT(inPlay, 0.0f);
  const f32 aggressive = Aggressive(Me());
  Fuzzy::DefendPassInPlay(1.0f, &m_Entity);
  std::vector<QueuedDefence> q = Queue();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].desire, FIELDERDESIRE_INTERCEPT_BALL);
  // Default duration and no options mark this as the marker's cover. The lane block queues the
  // same desire with duration 0 and a true flag.
  EXPECT_FLOAT_EQ(q[0].duration, -1.0f);
  EXPECT_EQ(q[0].opt1.mType, FT_UNSPECIFIED);
  EXPECT_EQ(q[0].opt2.mType, FT_UNSPECIFIED);
  EXPECT_FLOAT_EQ(q[0].chance, Blend(0.4f, aggressive));
  // The cover can't be surer than the pass itself, whatever else lowers it.
  EXPECT_LE(q[0].confidence, inPlay);
  ClearQueue();

  // Not its mark: nothing.
  Me()->m_pMark = m_Fielders[1][2];
  NewUpdate(Me());
  Fuzzy::DefendPassInPlay(1.0f, &m_Entity);
  EXPECT_TRUE(Queue().empty());
  ClearQueue();

  // Its mark off screen: the receiver rules are not asked.
  Me()->m_pMark = receiver;
  receiver->m_v3ScreenPosition = V(3, 0, 0);
  NewUpdate(Me());
  Fuzzy::DefendPassInPlay(1.0f, &m_Entity);
  EXPECT_TRUE(Queue().empty());
  ClearQueue();
  // Put back on screen so that the changed position does not outlast this check.
  receiver->m_v3ScreenPosition = V(0, 0, 0);
  Me()->m_pMark = nullptr;
}

// The fielder stands at x = 8, halfway between passer and receiver, and marks the receiver as
// well. A single entry therefore shows that a full lane block leaves the marker's cover out.
TEST_F(DefensivePlays, AFielderInTheLaneOfALowPassBlocksItOnly) {
  cFielder* passer = m_Fielders[1][0];
  cFielder* receiver = m_Fielders[1][1];
  Place(passer, V(0, 10, 0));
  Place(receiver, V(16, 10, 0));
  PlaceBall(V(0, 10, 0));
  m_Ball->m_v3Velocity = V(10, 0, 0);
  m_Ball->m_pPrevOwner = passer;
  m_Ball->m_pPassTarget = receiver;
  Place(Me(), V(8, 10, 0));
  Me()->m_pMark = receiver;
  NewUpdate(Me());
  const f32 lane = InPassingLane(Me());
  // With the lane at 1 and the height at 0, only the pass reading can limit the block, so its
  // confidence can be compared exactly with inPlay.
  ASSERT_FLOAT_EQ(lane, 1.0f);
  ASSERT_FLOAT_EQ(High(m_Ball), 0.0f);
  const f32 inPlay = IsPassInPlay();
  ASSERT_GT(inPlay, 0.0f);
  const FuzzyVariant answer = Fuzzy::DefendPassInPlay(1.0f, &m_Entity);
  const std::vector<QueuedDefence> q = Queue();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].desire, FIELDERDESIRE_INTERCEPT_BALL);
  EXPECT_FLOAT_EQ(q[0].duration, 0.0f);
  ASSERT_EQ(q[0].opt1.mType, FT_BOOL);
  EXPECT_TRUE(q[0].opt1.mData.b != 0);
  // Unlike the marker's cover, the lane block does not blend in aggressiveness.
  EXPECT_FLOAT_EQ(q[0].chance, 0.4f);  // the skill entry itself
  EXPECT_FLOAT_EQ(q[0].confidence, inPlay);
  EXPECT_FLOAT_EQ(answer.mData.f, inPlay);
  Me()->m_pMark = nullptr;
}
#endif

#if !TZ_RELEASE
// A pass from (0, 10) toward a receiver at (16, 10), the fielder on its way.
class DefensivePasses : public DefensivePlays {
protected:
  // The base goes first because it puts a loose ball at the centre, which this replaces. No
  // NewUpdate is made here: each test still has to place the fielder and then calls it.
  void SetUp() override {
    DefensivePlays::SetUp();
    Place(Passer(), V(0, 10, 0));
    Place(Receiver(), V(16, 10, 0));
    PlaceBall(V(0, 10, 0));
    m_Ball->m_v3Velocity = V(10, 0, 0);
    m_Ball->m_pPrevOwner = Passer();
    m_Ball->m_pPassTarget = Receiver();
  }
  void TearDown() override {
    Me()->m_pMark = nullptr;
    DefensivePlays::TearDown();
  }
  cFielder* Passer() { return m_Fielders[1][0]; }
  cFielder* Receiver() { return m_Fielders[1][1]; }
  // The ball raised until High is the value.
  void BallHigh(f32 value) {
    // Bisection again, this time on a reading that rises with height: too low raises lo, otherwise
    // hi comes down. For a value of 1 it settles where High first reaches 1. The wanted height
    // must lie within 20 units, and the caller has to call NewUpdate afterwards.
    f32 lo = 0.0f, hi = 20.0f;
    for (int i = 0; i < 60; ++i) {
      const f32 mid = (lo + hi) * 0.5f;
      m_Ball->m_v3Position.z = mid;
      (High(m_Ball) < value ? lo : hi) = mid;
    }
    m_Ball->m_v3Position.z = (lo + hi) * 0.5f;
  }
};

// Runs the whole play, not just the pass script, to show that a pass defence at 1 leaves no
// confidence to the rules after it.
TEST_F(DefensivePasses, ASureLaneBlockLeavesTacklingAndMarkingOut) {
  // The ball still has 16 units to go, well over 4, so the pass reads as fully in play.
  Tuning().fPassInPlayFullConfidenceDistance = 4.0f;  // the pass is far from done
  Place(Me(), V(8, 10, 0));
  NewUpdate(Me());
  ASSERT_FLOAT_EQ(IsPassInPlay(), 1.0f);
  ASSERT_FLOAT_EQ(InPassingLane(Me()), 1.0f);
  const FuzzyVariant answer = Fuzzy::DefaultDefencePlay(&m_Entity);
  EXPECT_FLOAT_EQ(answer.mData.f, 1.0f);
  const std::vector<QueuedDefence> q = Queue();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].desire, FIELDERDESIRE_INTERCEPT_BALL);
  EXPECT_FLOAT_EQ(q[0].confidence, 1.0f);
}

// Same place in the lane as in the low pass above, but the ball now goes over the fielder's head.
// At 8 units from the receiver he is not close either, so covering his mark is all that remains.
TEST_F(DefensivePasses, AHighPassLeavesOnlyTheReceiverRules) {
  Place(Me(), V(8, 10, 0));
  Me()->m_pMark = Receiver();
  BallHigh(1.0f);
  NewUpdate(Me());
  ASSERT_FLOAT_EQ(High(m_Ball), 1.0f);
  ASSERT_FLOAT_EQ(CloseTo(Me(), Receiver()), 0.0f);
  Fuzzy::DefendPassInPlay(1.0f, &m_Entity);
  const std::vector<QueuedDefence> q = Queue();
  ASSERT_EQ(q.size(), 1u);
  // The marker's cover, not the lane's block.
  EXPECT_EQ(q[0].desire, FIELDERDESIRE_INTERCEPT_BALL);
  EXPECT_FLOAT_EQ(q[0].duration, -1.0f);
  EXPECT_EQ(q[0].opt1.mType, FT_UNSPECIFIED);
}

// At x = 14.5 the fielder is in the lane and 1.5 units from the receiver. Half height cuts the
// lane block to 0.5 and leaves 0.5 for the rules about the receiver, so both entries appear, each
// within that limit.
TEST_F(DefensivePasses, HalfInTheLaneBothRulesRunNarrowed) {
  Place(Me(), V(14.5f, 10, 0));
  BallHigh(0.5f);
  NewUpdate(Me());
  ASSERT_NEAR(High(m_Ball), 0.5f, 1e-3f);
  ASSERT_FLOAT_EQ(InPassingLane(Me()), 1.0f);
  ASSERT_GT(CloseTo(Me(), Receiver()), 0.0f);
  ASSERT_FLOAT_EQ(SeparatingFrom(Me(), Receiver()), 0.0f);
  const f32 aggressive = Aggressive(Me());
  Fuzzy::DefendPassInPlay(1.0f, &m_Entity);
  const std::vector<QueuedDefence> q = Queue();
  const QueuedDefence* block = Find(q, FIELDERDESIRE_INTERCEPT_BALL);
  const QueuedDefence* hit = Find(q, FIELDERDESIRE_HIT);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(hit, nullptr);
  EXPECT_LE(block->confidence, 0.5f + 1e-3f);
  EXPECT_LE(hit->confidence, 0.5f + 1e-3f);
  // The hit is aimed at the receiver, who does not have the ball yet.
  ASSERT_EQ(hit->opt1.mType, FT_PLAYER);
  EXPECT_EQ(hit->opt1.mData.pPlayer, Receiver());
  EXPECT_FLOAT_EQ(hit->chance, Blend(0.6f, aggressive));
  ClearQueue();

  // After a hit it does not hit again.
  Me()->m_ePrevFielderDesireState = FIELDERDESIRE_HIT;
  // The previous desire was changed after the last refresh, so the fielder is updated before the
  // script runs again.
  NewUpdate(Me());
  Fuzzy::DefendPassInPlay(1.0f, &m_Entity);
  EXPECT_EQ(Find(QueueNow(), FIELDERDESIRE_HIT), nullptr);
  Me()->m_ePrevFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
}
#endif

#if TZ_RELEASE
// Release: the pass defence waits out the side's reaction delay.  A low pass
// from (0, 10) toward a receiver at (16, 10), the fielder in its lane; the
// delay is one second of a flight of one.
TEST_F(DefensivePlays, TheReleasePassDefenceAnswersOnlyAsThePassOutlastsTheReactionDelay) {
  cFielder* passer = m_Fielders[1][0];
  cFielder* receiver = m_Fielders[1][1];
  Place(passer, V(0, 10, 0));
  Place(receiver, V(16, 10, 0));
  PlaceBall(V(0, 10, 0));
  m_Ball->m_v3Velocity = V(10, 0, 0);
  m_Ball->m_pPrevOwner = passer;
  m_Ball->m_pPassTarget = receiver;
  Place(Me(), V(8, 10, 0));
  Me()->m_pMark = receiver;
  Tuning().fPassDeadZone = 1.0f;
  // Reactions are global and not among the skills the fixture saves, so the test keeps its own
  // copy. Both sides are set to 0, leaving fPassDeadZone alone to make up the one-second delay.
  const f32 savedReaction[2] = {g_sSkillTweaks[0].Off_Reaction, g_sSkillTweaks[1].Off_Reaction};
  g_sSkillTweaks[0].Off_Reaction = g_sSkillTweaks[1].Off_Reaction = 0.0f;
  g_pCurrentlyUpdatingTeam = &m_Teams[0];
  const struct {
    f32 left;       // of the one-second flight
    bool volley;    // the receiver waits for a volley
    f32 expected;   // the lane block's confidence, 0 for no lane block
  } cases[] = {
      {1.0f, false, 0.0f},    // just kicked: within the delay, nothing
      {0.5f, false, 0.5f},    // halfway through the delay
      {0.0f, false, 1.0f},    // the delay over
      {0.0f, true, 0.0f},     // a volley's receiver past the delay: no lane block
  };
  for (const auto& c : cases) {
    // The first call sets the length of the flight to one second, the second winds the timer to
    // what is left of it. At 0.5 left, half a second of the delay has passed and the delayed
    // reading is 0.5.
    m_Ball->SetPassTargetTimer(1.0f);
    m_Ball->m_tPassTargetTimer.SetSeconds(c.left);
    // The volley case needs both the receiving desire and the volley flag; both are reset for the
    // other rows.
    receiver->m_eFielderDesireState = c.volley ? FIELDERDESIRE_RECEIVE_PASS_FROM_RUN : FIELDERDESIRE_NEED_DESIRE;
    receiver->m_DesireReceivePassSharedVars.bVolleyPassReceive = c.volley;
    NewUpdate(Me());
    ASSERT_FLOAT_EQ(InPassingLane(Me()), 1.0f);
    const f32 delayed = IsPassInPlayDelayed();
    const FuzzyVariant answer = Fuzzy::DefendPassInPlay(1.0f, &m_Entity);
    const std::vector<QueuedDefence> q = Queue();
    SCOPED_TRACE(testing::Message() << "left " << c.left << " volley " << c.volley);
    EXPECT_NEAR(delayed, 1.0f - c.left, 1e-5f);
    // The volley row also expects 0, but only for the lane block: the marker's cover is still
    // queued there. It is therefore kept apart by its flag and not by the expected value.
    if (c.expected == 0.0f && !c.volley) {
      EXPECT_TRUE(q.empty());
      EXPECT_FLOAT_EQ(answer.mData.f, 0.0f);
    } else if (!c.volley) {
      ASSERT_EQ(q.size(), 1u);
      EXPECT_EQ(q[0].desire, FIELDERDESIRE_INTERCEPT_BALL);
      EXPECT_NEAR(q[0].confidence, c.expected, 1e-5f);
      // The release lane block: the play's default duration, no options,
      // the skill entry itself.
      EXPECT_FLOAT_EQ(q[0].duration, -1.0f);
      EXPECT_EQ(q[0].opt1.mType, FT_UNSPECIFIED);
      EXPECT_EQ(q[0].opt2.mType, FT_UNSPECIFIED);
      // In release the block and the cover agree in desire, duration and options. The chance alone
      // tells them apart: the bare 0.4 here, the blended value in the volley case.
      EXPECT_FLOAT_EQ(q[0].chance, 0.4f);
    } else {
      // Far from the receiver: only the marker's cover of its mark, at the
      // side's blended chance.
      ASSERT_EQ(q.size(), 1u);
      EXPECT_EQ(q[0].desire, FIELDERDESIRE_INTERCEPT_BALL);
      EXPECT_FLOAT_EQ(q[0].chance, Blend(0.4f, Aggressive(Me())));
    }
    ClearQueue();
  }
  // The receiver, the updating team and the reactions are all put back, as the fixture's TearDown
  // does not touch them.
  receiver->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  receiver->m_DesireReceivePassSharedVars.bVolleyPassReceive = false;
  g_pCurrentlyUpdatingTeam = nullptr;
  g_sSkillTweaks[0].Off_Reaction = savedReaction[0];
  g_sSkillTweaks[1].Off_Reaction = savedReaction[1];
  Me()->m_pMark = nullptr;
}
#endif

// ---- power-ups ------------------------------------------------------------------------------

TEST_F(DefensivePlays, ThePowerupTargetIsNobodyWhenAllAreDown) {
  // Every opposing fielder is put down, so none can be chosen. The answer must then be unspecified
  // at confidence 0, so a caller can tell from either one that there is no target.
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) KnockDown(m_Fielders[1][i]);
  NewUpdate(Me());
  const FuzzyVariant target = Fuzzy::GetPowerupTargetDefensive(&m_Teams[0]);
  EXPECT_EQ(target.mType, FT_UNSPECIFIED);
  EXPECT_FLOAT_EQ(target.Confidence, 0.0f);
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) StandUp(m_Fielders[1][i]);
}

TEST_F(DefensivePlays, ThePowerupTargetIsTheMarkedThreat) {
  cFielder* mark = m_Fielders[1][2];
  Me()->m_pMark = mark;
  // Handing over the ball refreshes the update as well, which is why the mark is set before it.
  GiveBall(mark);
  const FuzzyVariant target = Fuzzy::GetPowerupTargetDefensive(&m_Teams[0]);
  ASSERT_EQ(target.mType, FT_PLAYER);
  EXPECT_EQ(target.mData.pPlayer, mark);
  EXPECT_GT(target.Confidence, 0.0f);
#if TZ_RELEASE
  // Only the mark: another holding the ball is no target.
  Me()->m_pMark = m_Fielders[1][1];
  // The ball stays with the first opponent while the mark changes to another who poses no threat.
  // Neither qualifies: one is not marked, the other does not have the ball.
  NewUpdate(Me());
  const FuzzyVariant none = Fuzzy::GetPowerupTargetDefensive(&m_Teams[0]);
  EXPECT_EQ(none.mType, FT_UNSPECIFIED);
  EXPECT_FLOAT_EQ(none.Confidence, 0.0f);
#endif
  Me()->m_pMark = nullptr;
}

#if !TZ_RELEASE
TEST_F(DefensivePlays, EquallyRatedPowerupTargetsGoToTheLowerIndex) {
  // The ball far from the defenders' net, nobody near, marked or
  // threatening: every opponent rated by the fielder's own openness alone.
  PlaceBall(V(15, 0, 0));
  // All opponents now rate the same, so only the order in which they are compared decides. The two
  // readings checked next show that the rating is not simply zero for all.
  NewUpdate(Me());
  ASSERT_FLOAT_EQ(FarToMyNetB(m_Ball), 1.0f);
  ASSERT_GT(OpenToTheirNet(Me()), 0.0f);
  const FuzzyVariant target = Fuzzy::GetPowerupTargetDefensive(&m_Teams[0]);
  ASSERT_EQ(target.mType, FT_PLAYER);
  // A tie has to keep index 0; changing the scan's direction or letting an equal rating replace
  // the earlier one would show up here.
  EXPECT_EQ(target.mData.pPlayer, m_Fielders[1][0]);
}

// With the switch set, the play records a decision tree of its own and turns recording off again
// at the end. The power-up script suspends recording while it runs, so its node is present but has
// no children.
TEST_F(DefensivePlays, ThePowerupScriptIsNotRecordedAndLeavesTheSwitchAsItWas) {
  g_bFuzzyDebuggerSwitch = 1;
  ASSERT_FALSE(cFuzzyDebugger::IsOn());
  Fuzzy::DefaultDefencePlay(&m_Entity);
  EXPECT_FALSE(cFuzzyDebugger::IsOn());
  // The last tree in the list is the one the play has just recorded.
  cFuzzyDebugNode* tree = cFuzzyDebugger::m_lDecisionTrees.m_pEnd;
  ASSERT_NE(tree, nullptr);
  EXPECT_STREQ(tree->m_sName.c_str(), "DefaultDefencePlay");
  cFuzzyDebugNode* powerup = tree->FindNode(FNODE_TYPE_CONTINUE, BasicString<char>("UsePowerupDefensive"), fvNotSet, fvNotSet);
  ASSERT_NE(powerup, nullptr);
  EXPECT_EQ(powerup->m_lChildren.m_pStart, nullptr);
  // The play's own rules after it are recorded.
  EXPECT_NE(tree->FindNode(FNODE_TYPE_IF, BasicString<char>("IsOtherGoalie(BallOwner)"), fvNotSet, fvNotSet), nullptr);
  // Nodes are looked up by the text of the rule, so rewording a condition in the script changes
  // what must be searched for here.
  EXPECT_NE(tree->FindNode(FNODE_TYPE_IF, BasicString<char>("IsPassInPlay()"), fvNotSet, fvNotSet), nullptr);
  for (const char* sub : {"DefendPassInPlay", "TryAttacking"})
    EXPECT_NE(tree->FindNode(FNODE_TYPE_CONTINUE, BasicString<char>(sub), fvNotSet, fvNotSet), nullptr) << sub;
  EXPECT_NE(tree->FindNode(FNODE_TYPE_SETDESIRE, BasicString<char>(GetDesireName(FIELDERDESIRE_MARK)), fvNotSet, fvNotSet),
            nullptr);
  ClearQueue();

  // Run inside a recorded tree it leaves recording on.
  cFuzzyDebugger::SetOn(true, false);
  cFuzzyDebugger::OpenNode(FNODE_TYPE_BEGIN, "Test", fvNotSet, fvNotSet, fvNotSet);
  Fuzzy::UsePowerupDefensive(1.0f, &m_Entity);
  EXPECT_TRUE(cFuzzyDebugger::IsOn());
  // Closes the node opened above with the same type, so the tree is complete before recording is
  // switched off.
  cFuzzyDebugger::CloseNode(FNODE_TYPE_BEGIN, fvNotSet, fvNotSet, fvNotSet);
  cFuzzyDebugger::SetOn(false, false);
}
#endif

}  // namespace
