// The scripts' language: one run's state, the fuzzy IF and the queueing.
#include "global/src/ai/scripts/scriptlanguage.h"

#include "engine/global/src/clock/clock.h"
#include "global/src/ai/game.h"

namespace FuzzyScript {

#if !TZ_RELEASE
namespace {

// The recorder's identification of a run: the current fielder's unique
// number and the match time in milliseconds.
FuzzyVariant RunFielderNumber() {
  // With no current fielder the run is recorded with an unset number; a missing game or clock
  // gives time 0 instead.
  return g_pScriptCurrentFielder != nullptr ? FuzzyVariant(g_pScriptCurrentFielder->GetUniqueID()) : fvNotSet;
}
FuzzyVariant RunTime() {
  const f32 seconds = g_pGame != nullptr && g_pGame->m_pGameClock != nullptr ? g_pGame->m_pGameClock->m_fTimer : 0.0f;
  return FuzzyVariant(seconds * 1000.0f);
}

}  // namespace
#endif

// ---- one run ---------------------------------------------------------------------

Frame::Frame(eScriptKind kind, const char* label, cDecisionEntity* pEntity, f32 fEntryConfidence)
    : m_eKind(kind), m_pEntity(pEntity), m_fConfidence(fEntryConfidence) {
#if !TZ_RELEASE
  // A decision turns recording on and keeps the previous state for its end. Other kinds leave the
  // recorder alone, so they appear only inside a recording that is already running.
  if (kind == SCRIPT_DECISION) {
    m_bWasRecording = cFuzzyDebugger::SetOn(true, false);
  } else {
    m_bWasRecording = cFuzzyDebugger::m_bIsOn != 0;
  }
  if (!cFuzzyDebugger::IsOn()) return;
  if (kind == SCRIPT_SUBSCRIPT) {
    cFuzzyDebugger::OpenNode(FNODE_TYPE_CONTINUE, label, FuzzyVariant(fEntryConfidence), fvNotSet, fvNotSet);
  } else {
    const FuzzyVariant entry = kind == SCRIPT_DECISION ? FuzzyVariant(fEntryConfidence) : fvNotSet;
    cFuzzyDebugger::OpenNode(NodeType(), label, entry, RunFielderNumber(), RunTime());
  }
#else
  (void)label;
#endif
}

// A run that leaves without Finish still closes its node here, with no result; after Finish the
// flag prevents a second close.
Frame::~Frame() {
  if (!m_bFinished) EndRecording(fvNotSet);
}

eFuzzyNodeType Frame::NodeType() const {
  switch (m_eKind) {
    case SCRIPT_DECISION: return FNODE_TYPE_BEGIN;
    case SCRIPT_SUBSCRIPT: return FNODE_TYPE_CONTINUE;
    default: return FNODE_TYPE_FUNCTION;
  }
}

void Frame::EndRecording(const FuzzyVariant& result) {
  m_bFinished = true;
#if !TZ_RELEASE
  // The node must close before the old state goes back: once the recorder is off, this test would
  // skip the close and leave the node open.
  if (cFuzzyDebugger::IsOn()) cFuzzyDebugger::CloseNode(NodeType(), result, fvNotSet, fvNotSet);
  cFuzzyDebugger::SetOn(m_bWasRecording, false);
#else
  (void)result;
#endif
}

FuzzyVariant Frame::Finish() {
  FuzzyVariant result;
  if (m_eKind == SCRIPT_DECISION || m_eKind == SCRIPT_SUBSCRIPT) {
    result = FuzzyVariant(m_fReturnConfidence);
  } else {
    result = m_Result;
    // The value's own confidence is replaced by that of the winning return point. If no point won,
    // the result stays the default value at confidence 0.
    result.Confidence = m_fBestConfidence;
  }
  EndRecording(result);
  return result;
}

ScriptAction* Frame::QueueDesire(int eDesire, f32 fDuration, const FuzzyVariant& opt1, const FuzzyVariant& opt2) {
  // The return confidence rises even if the entity is null or refuses the desire. Desires at 0.4,
  // 0.7 and 0.5 leave it at 0.7.
  m_fReturnConfidence = m_fReturnConfidence >= m_fConfidence ? m_fReturnConfidence : m_fConfidence;
  ScriptAction* action =
      m_pEntity != nullptr ? m_pEntity->QueueActionSetDesire(eDesire, m_fConfidence, fDuration, opt1, opt2) : nullptr;
  if (cFuzzyDebugger::IsOn()) {
    FuzzyVariant desire(eDesire);
    desire.Confidence = m_fConfidence;
    cFuzzyDebugger::CreateLeafNode(FNODE_TYPE_SETDESIRE, GetDesireName(eDesire), desire, opt1, opt2);
  }
  return action;
}

void Frame::QueuePlay(int ePlay, f32 fDuration) {
  m_fReturnConfidence = m_fReturnConfidence >= m_fConfidence ? m_fReturnConfidence : m_fConfidence;
  if (m_pEntity != nullptr) m_pEntity->QueueActionSetPlay(ePlay, m_fConfidence, fDuration);
  if (cFuzzyDebugger::IsOn()) {
    FuzzyVariant play(ePlay);
    play.Confidence = m_fConfidence;
    cFuzzyDebugger::CreateLeafNode(FNODE_TYPE_SETPLAY, GetAIPlayName(ePlay), play, FuzzyVariant(fDuration), fvNotSet);
  }
}

void Frame::SetChance(ScriptAction* pAction, f32 fChance) {
  // A refused queueing takes no chance: the action queued before it keeps
  // its own.
  if (pAction == nullptr) return;
  pAction->m_fSelectionChance = fChance;
  if (cFuzzyDebugger::IsOn()) {
    // The chance goes to the latest desire leaf, so this must follow its own QueueDesire before
    // another desire is recorded.
    if (cFuzzyDebugNode* leaf = cFuzzyDebugger::GetLastLeafNode(FNODE_TYPE_SETDESIRE))
      leaf->m_output.SelectionChance = fChance;
  }
}

void Frame::SetKeptChance(ScriptAction* pAction, f32 fChance) {
  if (fChance != SCRIPT_CHANCE_UNSET) SetChance(pAction, fChance);
}

f32 Frame::MergeReturn(const FuzzyVariant& subResult) {
  const f32 sub = FloatOf(subResult);
  // Only the return confidence changes; the caller's running confidence stays as it was for the
  // statements that follow.
  m_fReturnConfidence = sub >= m_fReturnConfidence ? sub : m_fReturnConfidence;
  return m_fReturnConfidence;
}

void Frame::ReturnPoint(const char* label, const FuzzyVariant& value) {
  // On a tie the earlier point stays, so in a loop over fielders the lower index wins. As the best
  // starts at 0, a point reached at confidence 0 never wins.
  if (m_fConfidence > m_fBestConfidence) {
    m_fBestConfidence = m_fConfidence;
    m_Result = value;
  }
  if (cFuzzyDebugger::IsOn()) {
    FuzzyVariant recorded = value;
    recorded.Confidence = m_fConfidence;
    cFuzzyDebugger::CreateLeafNode(FNODE_TYPE_SETRETURNVALUE, label, recorded, fvNotSet, fvNotSet);
  }
}

// ---- fuzzy IF --------------------------------------------------------------------

IfBlock::IfBlock(Frame& frame, const char* label) : m_Frame(frame), m_pOuter(frame.m_pIf) {
  // Open IFs form a chain through m_pOuter. A nested IF unlinks itself when it ends, so the outer
  // ELSE finds its own block again.
  frame.m_pIf = this;
  if (cFuzzyDebugger::IsOn())
    cFuzzyDebugger::OpenNode(FNODE_TYPE_IF, label, FuzzyVariant(frame.m_fConfidence), fvNotSet, fvNotSet);
}

IfBlock::~IfBlock() {
  m_Frame.m_pIf = m_pOuter;
  if (cFuzzyDebugger::IsOn()) cFuzzyDebugger::CloseNode(FNODE_TYPE_IF, fvNotSet, FuzzyVariant(m_fValue), fvNotSet);
}

bool IfBlock::Condition(f32 v) {
  m_fValue = v;
  const f32 other = 1.0f - v;
  const f32 low = v <= other ? v : other;
  const f32 high = v <= other ? other : v;
  // The ratio is the smaller side over the larger: 0.3 gives 0.3 / 0.7, about 0.43, and 0.5 gives
  // 1.
  m_fRatio = high != 0.0f ? low / high : 0.0f;
  return v > 0.0f;
}

Branch::Branch(IfBlock& block, bool bBody) : m_Save(&block.m_Frame.m_fConfidence), m_bBody(bBody) {
  const f32 c = bBody ? block.m_fValue : 1.0f - block.m_fValue;
  f32& running = block.m_Frame.m_fConfidence;
  // m_Save was given the confidence before this line narrows it. With condition 0.3, entry at 1
  // runs the body at 0.3 and the else at 0.7; entry at 0.2 gives about 0.086 (0.2 x 0.43) and 0.2.
  running = NarrowConfidence(running, c, block.m_fRatio);
  if (cFuzzyDebugger::IsOn())
    cFuzzyDebugger::OpenNode(bBody ? FNODE_TYPE_TRUE : FNODE_TYPE_FALSE, bBody ? "TRUE" : "FALSE",
                             FuzzyVariant(running), fvNotSet, fvNotSet);
}

// This body runs before m_Save is destroyed, so the node closes while the confidence is still
// narrowed.
Branch::~Branch() {
  if (cFuzzyDebugger::IsOn())
    cFuzzyDebugger::CloseNode(m_bBody ? FNODE_TYPE_TRUE : FNODE_TYPE_FALSE, fvNotSet, fvNotSet, fvNotSet);
}

}  // namespace FuzzyScript
