// The free-ball and arriving-pass decisions.
#include "global/src/ai/scripts/actionscripts.h"

#include <cstdint>

#include "engine/global/src/clock/clock.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/game.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/scripts/commonscript.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/scriptlanguage.h"
#include "global/src/ai/scripts/teamscripts.h"

// A fuzzy IF whose recorded label is given, for a condition whose code is
// not its text.
#define IF_LABELLED_AS(label, condition) FZ_IF_(label, (condition), __COUNTER__)

// While bSet is true, both decisions below return the action stored here and skip their scripts.
Fuzzy::FirstTouchOverride Fuzzy::g_FirstTouchOverride;

namespace {

// A skill chance blended with a fielder rating; 0 without a skill table.
template <typename Member>
f32 AsChance(const cFielder* f, Member member, f32 rating) {
  // Without a skill table only the skill part becomes 0; the rating still goes into
  // CalcSelectChance.
  const SkillTweaks* skills = ScriptUpdatingSkills(f != nullptr ? f->m_pTeam : nullptr);
  return CalcSelectChance(skills != nullptr ? skills->*member : 0.0f, rating);
}

// The decision's own number in the question cache: its address.
template <typename Function>
u32 AsCacheNumberOf(Function* function) {
  // The number holds only while the program runs, since an address can change from build to build.
  // It must not be saved or compared between runs.
  return static_cast<u32>(reinterpret_cast<std::uintptr_t>(function));
}

f32 AsBool(bool b) { return b ? 1.0f : 0.0f; }

// A fresh action value (confidence 0 until a return point takes it).
FuzzyVariant AsAction(eFielderActionState action, f32 chance) {
  FuzzyVariant value(action);
  value.SelectionChance = chance;
  return value;
}

// Makes the decision the root of a recorded tree of its own when nothing was
// recording at entry; puts the recorder back at exit.
class OwnRecorderRoot {
public:
  explicit OwnRecorderRoot(const char* label) {
#if !TZ_RELEASE
    // If a recorder was already running, constructor and destructor both leave it alone, and the
    // decision is recorded inside the caller's tree.
    m_bWasRecording = cFuzzyDebugger::m_bIsOn != 0;
    if (m_bWasRecording) return;
    cFuzzyDebugger::SetOn(true, false);
    // Switching on may not take effect. In that case m_bOpened stays false and the destructor
    // closes no node.
    if (!cFuzzyDebugger::IsOn()) return;
    const FuzzyVariant id = g_pScriptCurrentFielder != nullptr
                                ? FuzzyVariant(g_pScriptCurrentFielder->GetUniqueID())
                                : fvNotSet;
    const f32 seconds = g_pGame != nullptr && g_pGame->m_pGameClock != nullptr ? g_pGame->m_pGameClock->m_fTimer : 0.0f;
    // The root node carries the current script fielder's id, or fvNotSet without one, and the game
    // clock in milliseconds, 0 without a clock.
    cFuzzyDebugger::OpenNode(FNODE_TYPE_FUNCTION, label, fvNotSet, id, FuzzyVariant(seconds * 1000.0f));
    m_bOpened = true;
#else
    (void)label;
#endif
  }
  // The node has to be closed while the recorder is still on, so the switch-off comes last. By
  // then Keep has stored the result, because the return expression is evaluated before locals are
  // destroyed.
  ~OwnRecorderRoot() {
#if !TZ_RELEASE
    if (m_bWasRecording) return;
    if (m_bOpened && cFuzzyDebugger::IsOn()) cFuzzyDebugger::CloseNode(FNODE_TYPE_FUNCTION, m_Result, fvNotSet, fvNotSet);
    cFuzzyDebugger::SetOn(false, false);
#endif
  }
  OwnRecorderRoot(const OwnRecorderRoot&) = delete;
  OwnRecorderRoot& operator=(const OwnRecorderRoot&) = delete;
  // Passes the result through unchanged and keeps a copy for the destructor to write into the
  // closing node. It must wrap the returned value, or the tree would end with an unset result.
  FuzzyVariant Keep(const FuzzyVariant& result) {
    m_Result = result;
    return result;
  }

private:
  bool m_bWasRecording = false;
  bool m_bOpened = false;
  FuzzyVariant m_Result;
};

// A cached decision: the stored answer when the cache holds one, else the
// script's; kept until the script globals are next cleared.  Outside an
// update (no script team current) nothing would empty the cache, so the
// answer is then worked out afresh and not kept.
template <typename Script>
FuzzyVariant AsCachedDecision(u32 number, const FuzzyVariant& argument, ::FuzzyScript::Frame& frame, Script script) {
  // A null cache means no script team is current. Both the lookup and the store below are then
  // skipped.
  ScriptQuestionCache* cache = g_pScriptCurrentTeam != nullptr ? ScriptQuestionCache::s_pInstance : nullptr;
  // The key joins the decision's number and its argument, so two decisions about the same fielder
  // do not share an answer.
  const ScriptQuestionKey key = FuzzyScriptCacheKey(number, argument);
  FuzzyVariant stored;
  if (cache != nullptr && cache->Lookup(key, stored)) {
    // A hit fills the frame as the script would have done, with both the result and its
    // confidence, so that Finish can end either path in the same way.
    frame.m_Result = stored;
    frame.m_fBestConfidence = stored.Confidence;
  } else {
    script();
  }
  // Finish runs on hits and misses alike, and what it returns is what goes into the cache and back
  // to the caller.
  const FuzzyVariant result = frame.Finish();
  if (cache != nullptr) cache->AddToCache(key, result);
  return result;
}

// A missing fielder or team gives null, so callers can pass the fielder on without testing it
// first.
cTeam* AsOtherTeamOf(const cFielder* f) { return f != nullptr && f->m_pTeam != nullptr ? f->m_pTeam->GetOtherTeam() : nullptr; }

// The type tag is tested before the player pointer is read, since the variant may hold something
// else. A player who is no fielder gives null as well.
cFielder* AsFielderOf(const FuzzyVariant& v) {
  cPlayer* p = v.mType == FT_PLAYER ? v.mData.pPlayer : nullptr;
  return p != nullptr && p->IsFielderType() ? static_cast<cFielder*>(p) : nullptr;
}

// Turns the chip question's variant into the plain number that FZ_ASK_ gets in the conditions
// below.
f32 AsChipValue(cFielder* f) { return ::FuzzyScript::FloatOf(Fuzzy::GoodToChipShot(f)); }

}  // namespace

FuzzyVariant Fuzzy::GetBestLooseBallAction(cFielder* TheFielder) {
  // The override comes before the recorder and the cache, so a forced action is neither recorded
  // nor stored.
  if (g_FirstTouchOverride.bSet) return g_FirstTouchOverride.looseBallAction;
  // Declared first so that it is destroyed last: the root node then stays open until the locals
  // declared after it are gone.
  OwnRecorderRoot root("GetBestLooseBallAction");
  FUZZY_VALUE_FUNCTION("GetBestLooseBallAction(cFielder* TheFielder)");
  return root.Keep(AsCachedDecision(AsCacheNumberOf(&Fuzzy::GetBestLooseBallAction), FuzzyVariant(TheFielder), fzRun_, [&]() {
    // The whole script hangs on this test. For a team under user control no action is offered, and
    // the result is what the frame holds by default.
    IF(IsMyTeamNot(UserControlledT)) {
      // A missing fielder or ball gives 0, which keeps the slide out and avoids reading the ball's
      // position through null.
      const f32 fCanSlideAttackBall =
          AsBool(TheFielder != nullptr && BALL != nullptr &&
                 TheFielder->CanISlideAttack(BALL->m_v3Position, BALL->m_v3Velocity, nullptr));
      // Being able to slide is not enough: the fielder must also be pressured or not open.
      IF(ANDF( fCanSlideAttackBall, ORF(Is(TheFielder, Pressured), IsNot(TheFielder, Open)))) {
        FuzzyVariant returnAction = AsAction(ACTION_SLIDE_ATTACK, AsChance(TheFielder, &SkillTweaks::Def_SlideAttackChance, Aggressive(TheFielder)));
        SETRETURNVALUE(returnAction);
      } ENDIF
      const FuzzyVariant sbc = Fuzzy::GetStrategicBallCarrier(AsOtherTeamOf(TheFielder));
      // Null when the other team's carrier is no fielder. The action still receives the full
      // variant as its extra data, not this pointer.
      cFielder* otherSBC = AsFielderOf(sbc);
      // A hit is aimed at a carrier who does not have the ball under control yet: chasing it,
      // receiving a pass or winding up. The fielder must also be away from the ball, not
      // separating from that opponent, and at tackling distance.
      IF(ANDF( Is(otherSBC, OnScreen), ORF( Is(otherSBC, ChasingBall), Is(otherSBC, ReceivingPass), Is(otherSBC, WindingUp) ), AmINot(CloseToBall), AmINot2(SeparatingFrom, otherSBC), AmI2(AtIdealDistanceForTackling, otherSBC))) {
        FuzzyVariant returnAction = AsAction(ACTION_HIT, AsChance(TheFielder, &SkillTweaks::Loose_HeavyAttackChance, Aggressive(TheFielder)));
        returnAction.ExtraData = sbc;
        SETRETURNVALUE(returnAction);
      } ENDIF
      const FuzzyVariant oneTimerScore = Fuzzy::ShouldIAttemptOneTimer(TheFielder);
      // The plain yes or no becomes 1 or 0 so that it can join the fuzzy conditions of both shots
      // below.
      const f32 canShoot = AsBool(TheFielder != nullptr && TheFielder->CanLooseBallShoot());
      IF_LABELLED_AS("ANDF(oneTimerScore, FBOOL(TheFielder->CanLooseBallShoot()))",
                     ANDF(::FuzzyScript::FloatOf(oneTimerScore), canShoot)) {
        // The plain shot takes its selection chance from the one-timer answer, while the chip shot
        // below works out its own from the skill table. The extra data tells them apart: false
        // here, true for the chip.
        FuzzyVariant shotAction = AsAction(ACTION_LOOSE_BALL_SHOT, oneTimerScore.SelectionChance);
        shotAction.ExtraData = FuzzyVariant(false);
        SETRETURNVALUE(shotAction);
      } ENDIF
      IF_LABELLED_AS("ANDF( FBOOL(TheFielder->CanLooseBallShoot()), WSUM(oneTimerScore, 0.5f, Is(TheFielder, GoodToChipShot), 0.5f))",
                     ANDF(canShoot, WSUM(::FuzzyScript::FloatOf(oneTimerScore), 0.5f,
                                         FZ_ASK_("IsFielder GoodToChipShot", TheFielder, AsChipValue, false), 0.5f))) {
        // The chip is judged on the one-timer score and the chip question in equal parts, so it
        // can be offered even when one of the two is weak.
        FuzzyVariant shotAction = AsAction(ACTION_LOOSE_BALL_SHOT, AsChance(TheFielder, &SkillTweaks::Off_ChipShotChance, Shooter(TheFielder)));
        shotAction.ExtraData = FuzzyVariant(true);
        SETRETURNVALUE(shotAction);
      } ENDIF
      const FuzzyVariant bestPassTargetFielder = Fuzzy::GetBestLooseBallPassTarget(TheFielder);
      // The pointer serves only the openness question below. The pass action carries the variant
      // itself.
      cFielder* target = AsFielderOf(bestPassTargetFielder);
      IF_LABELLED_AS("ANDF(bestPassTargetFielder.Confidence, FBOOL(TheFielder->CanLooseBallPass()))",
                     ANDF(bestPassTargetFielder.Confidence, AsBool(TheFielder != nullptr && TheFielder->CanLooseBallPass()))) {
        // Openness decides only which skill sets the chance, ground pass or volley pass. The
        // action and its target are the same on both sides.
        IF_LABELLED_AS("Is2(TheFielder, OpenTo, bestPassTargetFielder)", Is2(TheFielder, OpenTo, target)) {
          FuzzyVariant passAction = AsAction(ACTION_LOOSE_BALL_PASS, AsChance(TheFielder, &SkillTweaks::Loose_GroundPassChance, Passer(TheFielder)));
          passAction.ExtraData = bestPassTargetFielder;
          SETRETURNVALUE(passAction);
        } ELSE {
          FuzzyVariant passAction = AsAction(ACTION_LOOSE_BALL_PASS, AsChance(TheFielder, &SkillTweaks::Loose_VolleyPassChance, Passer(TheFielder)));
          passAction.ExtraData = bestPassTargetFielder;
          SETRETURNVALUE(passAction);
        } ENDIF
      } ENDIF
    } ENDIF
  }));
}

FuzzyVariant Fuzzy::GetBestPassReceiveAction(cFielder* TheFielder) {
  // Reads the other half of the same override, so setting bSet forces this decision and the loose
  // ball one together.
  if (g_FirstTouchOverride.bSet) return g_FirstTouchOverride.passReceiveAction;
  OwnRecorderRoot root("GetBestPassReceiveAction");
  FUZZY_VALUE_FUNCTION("GetBestPassReceiveAction(cFielder* TheFielder)");
  // The cache number comes from this function's own address, which keeps its answers apart from
  // the loose ball ones for the same fielder.
  return root.Keep(AsCachedDecision(AsCacheNumberOf(&Fuzzy::GetBestPassReceiveAction), FuzzyVariant(TheFielder), fzRun_, [&]() {
    // Both parts are needed: the fielder must be receiving a pass and the team must not be under
    // user control. Otherwise no action is offered.
    IF(ANDF(Is(TheFielder, ReceivingPass), IsMyTeamNot(UserControlledT))) {
      const FuzzyVariant oneTimerScore = Fuzzy::ShouldIAttemptOneTimer(TheFielder);
      // Unlike the loose ball script, this one has no CanLooseBallShoot test, so the one-timer
      // score alone is the condition.
      IF_LABELLED_AS("oneTimerScore", ::FuzzyScript::FloatOf(oneTimerScore)) {
        FuzzyVariant shotAction = AsAction(ACTION_ONETIMER, oneTimerScore.SelectionChance);
        shotAction.ExtraData = FuzzyVariant(false);
        SETRETURNVALUE(shotAction);
      } ENDIF
      IF_LABELLED_AS("WSUM(oneTimerScore, 0.5f, Is(TheFielder, GoodToChipShot), 0.5f)",
                     WSUM(::FuzzyScript::FloatOf(oneTimerScore), 0.5f,
                          FZ_ASK_("IsFielder GoodToChipShot", TheFielder, AsChipValue, false), 0.5f)) {
        FuzzyVariant shotAction = AsAction(ACTION_ONETIMER, AsChance(TheFielder, &SkillTweaks::Off_ChipShotChance, Shooter(TheFielder)));
        // True marks the chip version of the same one-timer action; the branch above passes false.
        shotAction.ExtraData = FuzzyVariant(true);
        SETRETURNVALUE(shotAction);
      } ENDIF
      const FuzzyVariant bestPassTargetFielder = Fuzzy::GetBestPassTarget(TheFielder);
      cFielder* target = AsFielderOf(bestPassTargetFielder);
      // The confidence of the target search is itself the condition, so a doubtful target weakens
      // both kinds of pass.
      IF_LABELLED_AS("bestPassTargetFielder.Confidence", bestPassTargetFielder.Confidence) {
        // A fielder receiving a volley pass also takes the ground pass side, even when the target
        // is not open. The other side uses the volley skill for the same action and target.
        IF_LABELLED_AS("ORF(Is2(TheFielder, OpenTo, bestPassTargetFielder), Is(TheFielder, ReceivingVolleyPass))",
                       ORF(Is2(TheFielder, OpenTo, target), Is(TheFielder, ReceivingVolleyPass))) {
          FuzzyVariant passAction = AsAction(ACTION_PASS, AsChance(TheFielder, &SkillTweaks::Off_OneTouchGroundPassChance, Passer(TheFielder)));
          passAction.ExtraData = bestPassTargetFielder;
          SETRETURNVALUE(passAction);
        } ELSE {
          FuzzyVariant passAction = AsAction(ACTION_PASS, AsChance(TheFielder, &SkillTweaks::Off_OneTouchVolleyPassChance, Passer(TheFielder)));
          passAction.ExtraData = bestPassTargetFielder;
          SETRETURNVALUE(passAction);
        } ENDIF
      } ENDIF
    } ENDIF
  }));
}
