// The scripts' language: every AI script is a C++ function written with these
// constructs.  A script asks questions (answers 0 to 1), combines them with the
// fuzzy operators (fuzzyvariant.h), branches with fuzzy IFs that narrow a
// running confidence, queues desires or plays on its decision entity at that
// confidence, calls sub-scripts and reaches return points.  Everything it does
// is recorded by the decision recorder while that is on; recording never
// changes an answer.
//
// Include this header only in script sources: it defines short macro names
// (IF, ELSE, ENDIF, ME, BALL, AmI, Is, ...).
//
// A script:
//
//   FuzzyVariant Fuzzy::SomePlay(cDecisionEntity* pDecision) {
//     FUZZY_DECISION_FUNCTION("SomePlay", pDecision);
//     IF(ANDF(AmI(Facing), IsBallNot(High))) {
//       SETDESIRE(FIELDERDESIRE_SHOOT, -1.0f, fvNotSet, fvNotSet);
//     } ELSE {
//       CALL(TryAttacking);
//     } ENDIF
//     FUZZY_RETURN;
//   }
//
// The condition's text is its label in the recorder.  Operands are evaluated
// left to right (questions draw random numbers).
#pragma once

#include <cstddef>

#include "engine/global/src/core/types.h"
#include "global/src/ai/aiplay.h"
#include "global/src/ai/decisionentity.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/fuzzyvariant.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/ai/scripts/scriptquestioncache.h"
#include "global/src/ai/team.h"

namespace FuzzyScript {

// ---- enums -----------------------------------------------------------------------

enum eScriptKind : s32 {
  SCRIPT_DECISION = 0,   // takes its entity; returns the return confidence
  SCRIPT_ABORT = 1,      // takes its entity; returns the boolean of the best return point
  SCRIPT_SUBSCRIPT = 2,  // takes the caller's confidence and entity; returns the return confidence
  SCRIPT_VALUE = 3,      // takes objects; returns the value of the best return point
};

// ---- constants -------------------------------------------------------------------

// A chance a script keeps in a local float that was never set.
constexpr f32 SCRIPT_CHANCE_UNSET = -9999.9f;

class IfBlock;

// ---- one run ---------------------------------------------------------------------

// The state of one script run: its running confidence, its return (or best)
// confidence and result, its entity, and the IF it is in.
class Frame {
public:
  // Opens the run's node; a decision function switches recording on.
  Frame(eScriptKind kind, const char* label, cDecisionEntity* pEntity, f32 fEntryConfidence);
  // Puts the recorder back if the run did not reach FUZZY_RETURN.
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // The run's result (closes its node and puts the recorder back): the
  // return confidence as a float, or the best return point's value with the
  // best confidence.
  FuzzyVariant Finish();

  // Queueing at the running confidence, which first raises the return
  // confidence.  The desire's action, or null when the queue refused it.
  ScriptAction* QueueDesire(int eDesire, f32 fDuration, const FuzzyVariant& opt1, const FuzzyVariant& opt2);
  void QueuePlay(int ePlay, f32 fDuration);
  // Stores a chance in the action just queued (none when it was refused) and
  // in its recorded leaf.
  void SetChance(ScriptAction* pAction, f32 fChance);
  // The same for a chance kept in a local float: SCRIPT_CHANCE_UNSET stores
  // nothing.
  void SetKeptChance(ScriptAction* pAction, f32 fChance);

  // A sub-script's result merged into the return confidence by maximum; the
  // merged value.
  f32 MergeReturn(const FuzzyVariant& subResult);
  // A return point: wins when the running confidence is strictly above the
  // best so far.
  void ReturnPoint(const char* label, const FuzzyVariant& value);

  // The innermost open IF (for its else branch).
  IfBlock& CurrentIf() { return *m_pIf; }

  eScriptKind m_eKind;
  cDecisionEntity* m_pEntity;
  f32 m_fConfidence;
  f32 m_fReturnConfidence = 0.0f;
  f32 m_fBestConfidence = 0.0f;
  FuzzyVariant m_Result;
  IfBlock* m_pIf = nullptr;
  // The recorder's state at entry, to be put back; whether Finish ran.
  bool m_bWasRecording = false;
  bool m_bFinished = false;

private:
  eFuzzyNodeType NodeType() const;
  void EndRecording(const FuzzyVariant& result);
};

// ---- fuzzy IF --------------------------------------------------------------------

// One IF: its node, its condition's value and the branch ratio.
class IfBlock {
public:
  IfBlock(Frame& frame, const char* label);
  ~IfBlock();
  IfBlock(const IfBlock&) = delete;
  IfBlock& operator=(const IfBlock&) = delete;

  // Keeps v; whether the body runs (v > 0).
  bool Condition(f32 v);
  // Whether the else branch runs (1 - v > 0).
  bool HasElse() const { return 1.0f - m_fValue > 0.0f; }

  Frame& m_Frame;
  IfBlock* m_pOuter;
  f32 m_fValue = 0.0f;
  f32 m_fRatio = 0.0f;
};

// One branch of an IF: the running confidence is kept, narrowed for the
// branch and restored after it.
class Branch {
public:
  Branch(IfBlock& block, bool bBody);
  ~Branch();
  Branch(const Branch&) = delete;
  Branch& operator=(const Branch&) = delete;

  SaveConfidence m_Save;
  bool m_bBody;
};

// The confidence a branch of condition value c runs with, entered at p, with
// the IF's ratio r: min(p, c), or p x r when p < c and c < 0.5.
inline f32 NarrowConfidence(f32 p, f32 c, f32 r) { return p < c && c < 0.5f ? p * r : (p <= c ? p : c); }

// ---- questions -------------------------------------------------------------------

// A recorded answer (the subject and argument only built while recording).
template <typename S>
inline FuzzyVariant SubjectOf(S* subject) {
  return subject != nullptr ? FuzzyVariant(subject) : fvNotSet;
}
inline FuzzyVariant SubjectOf(std::nullptr_t) { return fvNotSet; }
inline FuzzyVariant ArgumentOf(const FuzzyVariant& v) { return v; }
template <typename A>
inline FuzzyVariant ArgumentOf(const A& a) {
  return FuzzyVariant(a);
}

// Q of a subject through the recorder: 0 (1 negated) for a null subject,
// which is not asked.
template <typename S, typename Question>
inline f32 AskAbout(const char* label, S* subject, Question question, bool bNegate) {
  f32 answer = subject != nullptr ? static_cast<f32>(question(subject)) : 0.0f;
  if (bNegate) answer = 1.0f - answer;
  if (!cFuzzyDebugger::IsOn()) return answer;
  return cFuzzyDebugger::CreateQuestionLeafNode(label, answer, SubjectOf(subject), fvNotSet);
}
template <typename S, typename A, typename Question>
inline f32 AskAbout2(const char* label, S* subject, const A& argument, Question question, bool bNegate) {
  f32 answer = subject != nullptr ? static_cast<f32>(question(subject, argument)) : 0.0f;
  if (bNegate) answer = 1.0f - answer;
  if (!cFuzzyDebugger::IsOn()) return answer;
  return cFuzzyDebugger::CreateQuestionLeafNode(label, answer, SubjectOf(subject), ArgumentOf(argument));
}
inline f32 AskGame(const char* label, f32 answer) {
  return cFuzzyDebugger::IsOn() ? cFuzzyDebugger::CreateQuestionLeafNode(label, answer, fvNotSet, fvNotSet) : answer;
}

// The float a value function's answer stands for: its float payload, else
// its confidence.
inline f32 FloatOf(const FuzzyVariant& v) { return v.mType == FT_FLOAT ? v.mData.f : v.Confidence; }
inline f32 FloatOf(f32 v) { return v; }

// A team's goalkeeper (its fifth player), or null.
inline Goalie* GoalieOfTeam(const cTeam* team) {
  cPlayer* p = team != nullptr ? team->m_pPlayers[g_nNumPlayersPerTeam - 1] : nullptr;
  return p != nullptr && p->IsGoalieType() ? static_cast<Goalie*>(p) : nullptr;
}

// ---- cached value functions ------------------------------------------------------

// The answer of the function numbered functionNumber for the argument: from
// the question cache when it holds it, else evaluated; stored (again) while
// caching is on.
template <typename Evaluate>
FuzzyVariant Cached(u32 functionNumber, const FuzzyVariant& argument, Evaluate evaluate) {
  ScriptQuestionCache* cache = ScriptQuestionCache::s_pInstance;
  const ScriptQuestionKey key = FuzzyScriptCacheKey(functionNumber, argument);
  FuzzyVariant answer;
  if (cache == nullptr || !cache->Lookup(key, answer)) answer = evaluate();
  if (cache != nullptr) cache->AddToCache(key, answer);
  return answer;
}

}  // namespace FuzzyScript

// ---- objects ---------------------------------------------------------------------

#define ME (::g_pScriptCurrentFielder)
#define CURRENT_FIELDER (::g_pScriptCurrentFielder)
#define BALL_OWNER (::g_pScriptBallOwner)
#define CURRENT_MARK (::g_pScriptCurrentMark)
#define BALL (::g_pScriptBall)
#define CurrentConfidence (fzRun_.m_fConfidence)
#define BestConfidence (fzRun_.m_fBestConfidence)

inline cFielder* MarkOf(const cFielder* x) { return x != nullptr ? x->m_pMark : nullptr; }
inline cFielder* MarkerOf(const cFielder* x) { return x != nullptr ? x->m_pMarker : nullptr; }

// ---- functions -------------------------------------------------------------------

// The first statement of a script, by kind: the label is the function's name
// (decision functions, sub-scripts) or its signature text (abort and value
// functions).
#define FUZZY_DECISION_FUNCTION(label, pDecision) \
  ::FuzzyScript::Frame fzRun_(::FuzzyScript::SCRIPT_DECISION, label, pDecision, 1.0f)
#define FUZZY_ABORT_FUNCTION(label, pDecision) \
  ::FuzzyScript::Frame fzRun_(::FuzzyScript::SCRIPT_ABORT, label, pDecision, 1.0f)
#define FUZZY_SUBSCRIPT(label, fConfidence, pDecision) \
  ::FuzzyScript::Frame fzRun_(::FuzzyScript::SCRIPT_SUBSCRIPT, label, pDecision, fConfidence)
#define FUZZY_VALUE_FUNCTION(label) ::FuzzyScript::Frame fzRun_(::FuzzyScript::SCRIPT_VALUE, label, nullptr, 1.0f)
// The last statement.
#define FUZZY_RETURN return fzRun_.Finish()

// ---- IF --------------------------------------------------------------------------

#define FZ_CAT2_(a, b) a##b
#define FZ_CAT_(a, b) FZ_CAT2_(a, b)
#define FZ_IF_(label, value, n)                                   \
  {                                                               \
    ::FuzzyScript::IfBlock FZ_CAT_(fzIf_, n)(fzRun_, label);      \
    if (FZ_CAT_(fzIf_, n).Condition(value)) {                     \
      ::FuzzyScript::Branch FZ_CAT_(fzBranch_, n)(FZ_CAT_(fzIf_, n), true);
#define FZ_ELSE_(n)                          \
  }                                          \
  if (fzRun_.CurrentIf().HasElse()) {        \
    ::FuzzyScript::Branch FZ_CAT_(fzBranch_, n)(fzRun_.CurrentIf(), false);

#define IF(condition) FZ_IF_(#condition, (condition), __COUNTER__)
#define ELSE FZ_ELSE_(__COUNTER__)
#define ENDIF \
  }           \
  }

// ---- question forms --------------------------------------------------------------

#define FZ_ASK_(label, subject, Q, negate) \
  ::FuzzyScript::AskAbout(label, (subject), [&](auto* fzSubject_) { return Q(fzSubject_); }, negate)
#define FZ_ASK2_(label, subject, Q, argument, negate)                                                         \
  ::FuzzyScript::AskAbout2(label, (subject), (argument),                                                      \
                           [&](auto* fzSubject_, const auto& fzArgument_) { return Q(fzSubject_, fzArgument_); }, \
                           negate)

#define AmI(Q) FZ_ASK_("AmI " #Q, ME, Q, false)
#define AmINot(Q) FZ_ASK_("AmINot " #Q, ME, Q, true)
#define AmI2(Q, X) FZ_ASK2_("AmI " #Q, ME, Q, X, false)
#define AmINot2(Q, X) FZ_ASK2_("AmINot " #Q, ME, Q, X, true)
#define Is(X, Q) FZ_ASK_("IsFielder " #Q, X, Q, false)
#define IsNot(X, Q) FZ_ASK_("IsFielderNot " #Q, X, Q, true)
#define Is2(X, Q, Y) FZ_ASK2_("IsFielder " #Q, X, Q, Y, false)
#define IsNot2(X, Q, Y) FZ_ASK2_("IsFielderNot " #Q, X, Q, Y, true)
#define IsBallOwner(Q) FZ_ASK_("IsBallOwner " #Q, BALL_OWNER, Q, false)
#define IsBallOwnerNot(Q) FZ_ASK_("IsBallOwnerNot " #Q, BALL_OWNER, Q, true)
#define IsBall(Q) FZ_ASK_("IsBall " #Q, BALL, Q, false)
#define IsBallNot(Q) FZ_ASK_("IsBallNot " #Q, BALL, Q, true)
#define IsMyTeam(Q) FZ_ASK_("IsMyTeam " #Q, ::g_pScriptCurrentTeam, Q, false)
#define IsMyTeamNot(Q) FZ_ASK_("IsMyTeamNot " #Q, ::g_pScriptCurrentTeam, Q, true)
#define IsMyGoalie(Q) FZ_ASK_("IsMyGoalie " #Q, ::FuzzyScript::GoalieOfTeam(::g_pScriptCurrentTeam), Q, false)
#define IsOtherGoalie(Q) FZ_ASK_("IsOtherGoalie " #Q, ::FuzzyScript::GoalieOfTeam(::g_pScriptOtherTeam), Q, false)
#define IsMark(Q) FZ_ASK_("IsMark " #Q, CURRENT_MARK, Q, false)
#define IsGame(Q) ::FuzzyScript::AskGame("IsGame " #Q, static_cast<f32>(Q()))
// The float of a value function asked of ME.
#define ShouldI(F)                                                                                              \
  ::FuzzyScript::AskAbout("AmI " #F, ME, [&](auto* fzSubject_) { return ::FuzzyScript::FloatOf(F(fzSubject_)); }, \
                          false)
// FGREATER of Q about A and about B, A asked first.
#define MoreThan(Q, A, B)                                                                          \
  [&]() {                                                                                          \
    const f32 fzFirst_ = FZ_ASK_("IsFielder " #Q, A, Q, false);                                    \
    const f32 fzSecond_ = FZ_ASK_("IsFielder " #Q, B, Q, false);                                   \
    return FGREATER(fzFirst_, fzSecond_);                                                          \
  }()

// ---- queueing --------------------------------------------------------------------

// A desire at the running confidence, without a chance, with a chance value
// (CalcSelectChance(...) or a skill entry) evaluated after the queueing, or
// with a chance kept in a local float (SCRIPT_CHANCE_UNSET: none).
#define SETDESIRE(desire, duration, opt1, opt2) (void)fzRun_.QueueDesire((desire), (duration), (opt1), (opt2))
#define SETDESIRE_CHANCE(desire, duration, opt1, opt2, chance)                                  \
  do {                                                                                          \
    ::ScriptAction* fzQueued_ = fzRun_.QueueDesire((desire), (duration), (opt1), (opt2));       \
    fzRun_.SetChance(fzQueued_, (chance));                                                      \
  } while (0)
#define SETDESIRE_KEPTCHANCE(desire, duration, opt1, opt2, chance)                              \
  do {                                                                                          \
    ::ScriptAction* fzQueued_ = fzRun_.QueueDesire((desire), (duration), (opt1), (opt2));       \
    fzRun_.SetKeptChance(fzQueued_, (chance));                                                  \
  } while (0)
#define SETPLAY(play, duration) fzRun_.QueuePlay((play), (duration))

// ---- sub-scripts and return points -----------------------------------------------

// The sub-script run at the running confidence on this entity; the merged
// return confidence (CALLF) or nothing (CALL).
#define CALLF(S) (fzRun_.MergeReturn(S(fzRun_.m_fConfidence, fzRun_.m_pEntity)))
#define CALL(S) (void)CALLF(S)
// A return point of an abort or value function; the label is the value's text.
#define SETRETURNVALUE(v) fzRun_.ReturnPoint(#v, ::FuzzyVariant(v))
