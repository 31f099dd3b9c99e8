// Decision entities, script actions and their selection.
#include "global/src/ai/decisionentity.h"

#include <cstdio>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/debug/tweak.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/ai/scripts/defensiveplays.h"
#include "global/src/ai/scripts/offensiveplays.h"
#include "global/src/ai/scripts/strategyscript.h"

// Runs a decision script for one fielder, gathers the plays or desires it queues in order of
// falling confidence, and keeps a copy of the one selected. CallDTF drives the cycle: it makes the
// fielder current, calls the script, which queues its candidates on the entity, then selects and
// empties the queue. The entities sit in one global table and hold a single last pick each, so a
// caller must read the pick before the same entity runs for another fielder. The candidates come
// from a shared pool and live only from queueing to selection.
eScriptActionSelection g_eDefaultScriptActionSelection = SAS_BEST_CHANCE;

SlotPool<ScriptAction> ScriptAction::m_ScriptActionSlotPool(SCRIPT_ACTION_POOL_INITIAL, SCRIPT_ACTION_POOL_GROWTH);

// The offensive, defensive and loose-ball plays carry their scripts; the
// game-state plays' functions are null.
cDecisionEntity g_pDecisionEntities[NUM_DECISION_ENTITY_ENTRIES] = {
    cDecisionEntity(DECISION_ENTITY_STRATEGY, 0, Fuzzy::StrategyChoosePlay, nullptr),
    cDecisionEntity(DECISION_ENTITY_PLAY, 0, nullptr, nullptr),
    cDecisionEntity(DECISION_ENTITY_PLAY, 1, Fuzzy::DefaultOffensivePlay, Fuzzy::AbortOffensivePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 2, Fuzzy::DefaultOffensivePlay, Fuzzy::AbortOffensivePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 3, Fuzzy::DefaultOffensivePlay, Fuzzy::AbortOffensivePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 4, Fuzzy::DefaultOffensivePlay, Fuzzy::AbortOffensivePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 5, Fuzzy::DefaultOffensivePlay, Fuzzy::AbortOffensivePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 6, Fuzzy::DefaultOffensivePlay, Fuzzy::AbortOffensivePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 7, Fuzzy::DefaultOffensivePlay, Fuzzy::AbortOffensivePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 8, Fuzzy::DefaultOffensivePlay, Fuzzy::AbortOffensivePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 9, Fuzzy::DefaultOffensivePlay, Fuzzy::AbortOffensivePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 10, Fuzzy::DefaultOffensivePlay, Fuzzy::AbortOffensivePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 11, Fuzzy::DefaultOffensivePlay, Fuzzy::AbortOffensivePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 12, Fuzzy::DefaultOffensivePlay, Fuzzy::AbortOffensivePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 13, Fuzzy::DefaultDefencePlay, Fuzzy::AbortDefencePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 14, Fuzzy::DefaultDefencePlay, Fuzzy::AbortDefencePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 15, Fuzzy::DefaultDefencePlay, Fuzzy::AbortDefencePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 16, Fuzzy::DefaultDefencePlay, Fuzzy::AbortDefencePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 17, Fuzzy::DefaultDefencePlay, Fuzzy::AbortDefencePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 18, Fuzzy::DefaultDefencePlay, Fuzzy::AbortDefencePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 19, Fuzzy::DefaultDefencePlay, Fuzzy::AbortDefencePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 20, Fuzzy::DefaultDefencePlay, Fuzzy::AbortDefencePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 21, Fuzzy::DefaultDefencePlay, Fuzzy::AbortDefencePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 22, Fuzzy::DefaultDefencePlay, Fuzzy::AbortDefencePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 23, Fuzzy::DefaultDefencePlay, Fuzzy::AbortDefencePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 24, Fuzzy::DefaultDefencePlay, Fuzzy::AbortDefencePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 25, Fuzzy::DefaultLoosePlay, Fuzzy::AbortLoosePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 26, Fuzzy::DefaultLoosePlay, Fuzzy::AbortLoosePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 27, Fuzzy::DefaultLoosePlay, Fuzzy::AbortLoosePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 28, Fuzzy::DefaultLoosePlay, Fuzzy::AbortLoosePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 29, Fuzzy::DefaultLoosePlay, Fuzzy::AbortLoosePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 30, Fuzzy::DefaultLoosePlay, Fuzzy::AbortLoosePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 31, Fuzzy::DefaultLoosePlay, Fuzzy::AbortLoosePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 32, Fuzzy::DefaultLoosePlay, Fuzzy::AbortLoosePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 33, Fuzzy::DefaultLoosePlay, Fuzzy::AbortLoosePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 34, Fuzzy::DefaultLoosePlay, Fuzzy::AbortLoosePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 35, Fuzzy::DefaultLoosePlay, Fuzzy::AbortLoosePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 36, Fuzzy::DefaultLoosePlay, Fuzzy::AbortLoosePlay),
    cDecisionEntity(DECISION_ENTITY_PLAY, 37, nullptr, nullptr),
    cDecisionEntity(DECISION_ENTITY_PLAY, 38, nullptr, nullptr),
    cDecisionEntity(DECISION_ENTITY_PLAY, 39, nullptr, nullptr),
    cDecisionEntity(DECISION_ENTITY_PLAY, 40, nullptr, nullptr),
    cDecisionEntity(DECISION_ENTITY_PLAY, 41, nullptr, nullptr),
    cDecisionEntity(DECISION_ENTITY_PLAY, 42, nullptr, nullptr),
};

#if !TZ_RELEASE
namespace {
// Indexed by eScriptActionSelection, so the order must follow the enum. A new mode needs its name
// here too, or its entry is null.
const char* g_sScriptActionNames[NUM_SCRIPT_ACTION_SELECTIONS] = {
    "Best Confidence", "Best Chance", "Best Conf Times Chance", "Best Conf, Min Chance Threshold",
    "Worst Confidence"};
}  // namespace

// The five modes, 0 to 4: a sixth value would stop the program at the next
// selection.
extern const Tweakable DecisionTweaks[2];
const Tweakable DecisionTweaks[2] = {
    {TWEAK_Title, nullptr, "Fuzziness", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Enum, &g_eDefaultScriptActionSelection, "Desire Select Method", 0.0f,
     static_cast<f32>(NUM_SCRIPT_ACTION_SELECTIONS - 1), 1.0f, g_sScriptActionNames},
};
#endif

namespace {

// The AI's assertion: the recorded trees go out first.
void DecisionCheck(bool condition, const char* text) {
#if !TZ_RELEASE
  // The trees are written before they are cleared, since clearing first would leave nothing to
  // write. Release builds compile the whole check away, so the code after a call runs on whatever
  // the condition was.
  if (condition) return;
  cFuzzyDebugger::WriteXML();
  cFuzzyDebugger::ClearAllTrees();
  tzAssertFail(text, "DecisionEntity", __LINE__, true);
#else
  (void)condition;
  (void)text;
#endif
}

// The desire's record of draws, or null outside the table.
CommonDesireData* DesireDataOf(const ScriptAction& action) {
  // The desire number indexes a global table, hence the range test; callers have to handle the
  // null.
  const int desire = action.m_sDesireParams.eDesireType;
  return desire >= 0 && desire < NUM_FIELDER_DESIRES ? &g_vDesireCommonData[desire] : nullptr;
}

// Only the option asked for acts as a wildcard. A queued option that is not set does not match a
// given one that is.
bool OptionMatches(const FuzzyVariant& given, const FuzzyVariant& queued) {
  return given == fvNotSet || given == queued;
}

}  // namespace

// ---- script actions --------------------------------------------------------------

bool ScriptAction::RollChanceDice() {
  // The generators belong to the desire and not to the entity, so fielders queueing the same
  // desire share them. A desire outside the table never wins its roll.
  if (m_eType == SAT_SET_DESIRE) {
    CommonDesireData* data = DesireDataOf(*this);
    return data != nullptr && data->m_RandomChanceGen.genrand(m_fSelectionChance);
  }
  return RandomChance(m_fSelectionChance) >= 0.5f;
}

f32 ScriptAction::CalcSelectionChance() {
  if (m_eType == SAT_SET_DESIRE) {
    CommonDesireData* data = DesireDataOf(*this);
    // A desire outside the table gets 0, which can neither reach the 0.5 threshold nor give a
    // product above 0.
    return data != nullptr ? FGREATER(m_fSelectionChance, data->m_RandomGenerator.genrand()) : 0.0f;
  }
  return RandomChance(m_fSelectionChance);
}

// This does not touch the entities' queues, so they must be empty by now, as SelectAction leaves
// them. The last selected actions are copies inside the entities and do not depend on the pool.
void FreeScriptActions() { SlotPoolBase::BaseFreeBlocks(&ScriptAction::m_ScriptActionSlotPool, sizeof(ScriptAction)); }

// ---- decision entities -----------------------------------------------------------

cDecisionEntity::cDecisionEntity(eDecisionEntity type, u32 id, DecisionFunction pDTF, DecisionFunction pAF)
    : m_type(type), m_id(id), m_pDTF(pDTF), m_pAF(pAF) {}

// Keeps the queue sorted from the highest confidence down, which the selection modes rely on. The
// walk passes equal confidences, so a new 0.5 put into 0.9, 0.5, 0.2 lands between 0.5 and 0.2.
// The action must not be in the queue already.
void cDecisionEntity::InsertByConfidence(ScriptAction* action) {
  ScriptAction* before = nullptr;
  ScriptAction* at = m_lQueuedActions.m_pStart;
  while (at != nullptr && !(at->m_fConfidence < action->m_fConfidence)) {
    before = at;
    at = at->next;
  }
  action->next = at;
  if (before == nullptr) {
    m_lQueuedActions.m_pStart = action;
  } else {
    before->next = action;
  }
  // Nothing follows the new action, so it is the new end; in an empty queue it becomes both start
  // and end.
  if (at == nullptr) m_lQueuedActions.m_pEnd = action;
}

// Takes the action out without deleting it, so that the caller can insert it again. An action that
// is not in the queue changes nothing.
void cDecisionEntity::Unlink(ScriptAction* action) {
  ScriptAction* before = nullptr;
  for (ScriptAction* at = m_lQueuedActions.m_pStart; at != nullptr; before = at, at = at->next) {
    if (at != action) continue;
    if (before == nullptr) {
      m_lQueuedActions.m_pStart = at->next;
    } else {
      before->next = at->next;
    }
    // When the only action goes, before is null and the end becomes null along with the start.
    if (m_lQueuedActions.m_pEnd == at) m_lQueuedActions.m_pEnd = before;
    at->next = nullptr;
    return;
  }
}

void cDecisionEntity::FreeQueue() {
  while (ScriptAction* action = m_lQueuedActions.RemoveStart()) delete action;
  // It pointed at one of the actions just deleted.
  m_pLastQueuedAction = nullptr;
}

// Unlike desires, plays are not checked for duplicates: queueing the same play twice gives two
// candidates. The returned action stays in the queue and is deleted by the next SelectAction, so
// the pointer must not be kept beyond that.
ScriptAction* cDecisionEntity::QueueActionSetPlay(int ePlay, float fConfidence, float fDuration) {
  DecisionCheck(fConfidence >= 0.0f && fConfidence <= 1.0f, "fConfidence >= 0.0f && fConfidence <= 1.0f");
  ScriptAction* action = new ScriptAction();
  action->m_eType = SAT_SET_PLAY;
  action->m_fConfidence = fConfidence;
  action->m_fSelectionChance = 1.0f;
  action->m_sPlayParams.ePlayType = ePlay;
  action->m_sPlayParams.fDuration = fDuration;
  InsertByConfidence(action);
  m_pLastQueuedAction = action;
  return action;
}

ScriptAction* cDecisionEntity::QueueActionSetDesire(int eDesire, float fConfidence, float fDuration,
                                                    FuzzyVariant opt1, FuzzyVariant opt2) {
#if !TZ_RELEASE
  char key[128];
  std::snprintf(key, sizeof(key), "no_desire_%s", GetDesireName(eDesire));
  // A config switch named after the desire turns it into a wait of no duration. This comes before
  // the search below, so several switched-off desires with matching options share one queued wait.
  if (Config::Global().Get<bool>(key, false)) {
    eDesire = FIELDERDESIRE_WAIT;
    fDuration = 0.0f;
  }
#endif
  DecisionCheck(fConfidence >= 0.0f && fConfidence <= 1.0f, "fConfidence >= 0.0f && fConfidence <= 1.0f");
  ScriptAction* action = FindDesireAction(eDesire, opt1, opt2);
  if (action != nullptr) {
    // The caller must expect null here. With the desire queued at 0.6, a second request at 0.6 or
    // 0.4 is refused, and m_pLastQueuedAction keeps its old value.
    if (action->m_fConfidence >= fConfidence) return nullptr;
    // The action has to leave the queue before its confidence changes, because its place depends
    // on that value. It is then inserted anew: a desire raised from 0.4 to 0.7 moves ahead of one
    // at 0.5.
    Unlink(action);
  } else {
    action = new ScriptAction();
    action->m_eType = SAT_SET_DESIRE;
    // Set for new actions only, so a moved one keeps the chance it had.
    action->m_fSelectionChance = 1.0f;
  }
  action->m_fConfidence = fConfidence;
  action->m_sDesireParams.eDesireType = static_cast<eFielderDesireState>(eDesire);
  action->m_sDesireParams.fDuration = fDuration;
  // A moved action takes the new call's options. As an option not set matches any, this can
  // replace a set option with one that is not.
  action->m_sDesireParams.opt1 = opt1;
  action->m_sDesireParams.opt2 = opt2;
  InsertByConfidence(action);
  m_pLastQueuedAction = action;
  return action;
}

// The queue is sorted, so the first match is also the one with the highest confidence.
ScriptAction* cDecisionEntity::FindDesireAction(int eDesire, FuzzyVariant opt1, FuzzyVariant opt2) {
  for (ScriptAction* at = m_lQueuedActions.m_pStart; at != nullptr; at = at->next) {
    if (at->m_sDesireParams.eDesireType != eDesire) continue;
    if (OptionMatches(opt1, at->m_sDesireParams.opt1) && OptionMatches(opt2, at->m_sDesireParams.opt2)) return at;
  }
  return nullptr;
}

void cDecisionEntity::SelectAction(eScriptActionSelection eMode, float fUnused) {
  (void)fUnused;
  ScriptAction* first = m_lQueuedActions.m_pStart;
  // An empty queue leaves the last selected action as it was.
  if (first == nullptr) return;
  ScriptAction* chosen = nullptr;
  switch (eMode) {
    case SAS_BEST_CONFIDENCE:
      chosen = first;
      break;
    case SAS_BEST_CHANCE:
      // Rolls from the highest confidence down and stops at the first success, so a lower
      // candidate gets its roll only after all above it have failed.
      for (ScriptAction* at = first; at != nullptr && chosen == nullptr; at = at->next) {
        if (at->RollChanceDice()) chosen = at;
      }
      if (chosen == nullptr) chosen = first;
      break;
    case SAS_BEST_CONFIDENCE_TIMES_CHANCE: {
      f32 best = 0.0f;
      for (ScriptAction* at = first; at != nullptr; at = at->next) {
        // Confidences 0.9 and 0.7 with chances drawn as 0.5 and 1.0 give 0.45 and 0.7, so the
        // second wins. If no product is above 0, nothing is chosen, which CallDTF has to detect.
        const f32 product = at->CalcSelectionChance() * at->m_fConfidence;
        if (product > best) {
          best = product;
          chosen = at;
        }
      }
      break;
    }
    case SAS_BEST_CONFIDENCE_MIN_CHANCE_THRESHOLD:
      for (ScriptAction* at = first; at != nullptr && chosen == nullptr; at = at->next) {
        if (at->CalcSelectionChance() >= 0.5f) chosen = at;
      }
      if (chosen == nullptr) {
        chosen = first;
        if (first->next != nullptr) {
          // Both chances are drawn afresh, so these are not the values that just missed the
          // threshold. On equal products the first action stays chosen.
          const f32 firstProduct = first->CalcSelectionChance() * first->m_fConfidence;
          const f32 secondProduct = first->next->CalcSelectionChance() * first->next->m_fConfidence;
          if (secondProduct > firstProduct) chosen = first->next;
        }
      }
      break;
    case SAS_WORST_CONFIDENCE:
      // Among equal lowest confidences this is the one inserted last.
      chosen = m_lQueuedActions.m_pEnd;
      break;
    default:
      DecisionCheck(false, "\"I'm so confused, I just don't know what to do.. :~(\" : 0");
      break;
  }
  if (chosen != nullptr) {
    // A copy is needed because FreeQueue below deletes the original. Its link is cleared since it
    // would point at a deleted action.
    m_LastSelectedAction = *chosen;
    m_LastSelectedAction.next = nullptr;
#if !TZ_RELEASE
    // Marks the chosen desire's node in the last recorded tree, found by the desire's name and
    // both options.
    if (chosen->m_eType == SAT_SET_DESIRE && cFuzzyDebugger::m_lDecisionTrees.m_pEnd != nullptr) {
      const sDesireParams& desire = chosen->m_sDesireParams;
      cFuzzyDebugNode* leaf = cFuzzyDebugger::m_lDecisionTrees.m_pEnd->FindNode(
          FNODE_TYPE_SETDESIRE, BasicString<char>(GetDesireName(desire.eDesireType)), desire.opt1, desire.opt2);
      if (leaf != nullptr) leaf->m_bSelected = 1;
    }
#endif
  }
  // Runs even when nothing was chosen, so no candidate is carried over into the entity's next run.
  FreeQueue();
}

// The returned confidence is the script's own float, not that of the selected action; a result of
// another type counts as 0.
float cDecisionEntity::CallDTF(cFielder* pFielder) {
  ++m_iNumDTFCalls;
  // The last selected action is not reset on this path, so a play without a function still holds
  // its earlier one.
  if (m_pDTF == nullptr) return 0.0f;
  cFielder* previous = g_pScriptCurrentFielder;
  // The current fielder is global, so it is switched only when it differs and put back after the
  // selection. A script can therefore run another entity for a different fielder and carry on with
  // its own.
  if (previous != pFielder) FuzzyScriptSetCurrentFielder(pFielder);
  const FuzzyVariant result = m_pDTF(this);
  // A selection that picks nothing (chance times confidence never above 0)
  // must not leave the caller another fielder's old pick: no result then.
  const ScriptAction before = m_LastSelectedAction;
  // Must be read before SelectAction, which empties the queue.
  const bool queued = m_lQueuedActions.m_pStart != nullptr;
  // The blank action has type SAT_NONE, so any other type afterwards proves that something was
  // selected.
  m_LastSelectedAction = ScriptAction();
  SelectAction(g_eDefaultScriptActionSelection, 1.0f);
  const bool selected = m_LastSelectedAction.m_eType != SAT_NONE;
  if (!selected) m_LastSelectedAction = before;
  if (previous != pFielder) FuzzyScriptSetCurrentFielder(previous);
  // Only a queue that held candidates and yielded no pick forces 0 here; after an empty queue the
  // script's own result is returned.
  if (queued && !selected) return 0.0f;
  return result.mType == FT_FLOAT ? result.mData.f : 0.0f;
}

// Makes the fielder current as CallDTF does but selects nothing. An answer that is not a bool
// counts as false.
bool cDecisionEntity::DoAbort(cFielder* pFielder) {
  if (m_pAF == nullptr) return false;
  cFielder* previous = g_pScriptCurrentFielder;
  if (previous != pFielder) FuzzyScriptSetCurrentFielder(pFielder);
  const FuzzyVariant result = m_pAF(this);
  if (previous != pFielder) FuzzyScriptSetCurrentFielder(previous);
  return result.mType == FT_BOOL && result.mData.b != 0;
}

// Points into the shared entity, so its next selection overwrites the values; copy what must last
// longer.
sPlayParams* cDecisionEntity::GetLastPlayParams() {
  DecisionCheck(m_type == DECISION_ENTITY_STRATEGY, "m_type == DECISION_ENTITY_STRATEGY");
  return &m_LastSelectedAction.m_sPlayParams;
}

// The same short-lived pointer as for plays, valid for reading until this play's entity selects
// again.
sDesireParams* cDecisionEntity::GetLastDesireParams() {
  DecisionCheck(m_type == DECISION_ENTITY_PLAY, "m_type == DECISION_ENTITY_PLAY");
  return &m_LastSelectedAction.m_sDesireParams;
}

cDecisionEntity* GetDecisionEntity(eDecisionEntity type, u32 id) {
  cDecisionEntity* entity = nullptr;
  if (type == DECISION_ENTITY_STRATEGY) {
    entity = &g_pDecisionEntities[0];
  } else if (type == DECISION_ENTITY_PLAY) {
    // Plays sit one place after their number, behind the strategy: play 42 is entry 43, the last,
    // and play 43 gives null without an assertion.
    entity = id + 1 < static_cast<u32>(NUM_DECISION_ENTITY_ENTRIES) ? &g_pDecisionEntities[id + 1] : nullptr;
  } else {
    DecisionCheck(false, "0");
    return nullptr;
  }
  // Guards the table's order, as the lookup goes by position alone: moving an entry would hand out
  // the wrong play. For the strategy it also demands the number 0, which the lookup itself
  // ignores.
  if (entity != nullptr)
    DecisionCheck(entity->GetType() == type && entity->GetID() == id,
                  "(return_entity->GetType() == type) && (return_entity->GetID() == id)");
  return entity;
}
