// Decision entities and script actions: the one way every computer-controlled
// decision of the field players is taken.  An entity binds a decision
// function and an abort function to a kind and a number; while its decision
// function runs, the script queues candidate actions on it (plays for the
// root strategy, desires for a play), and afterwards the entity selects one,
// keeps a copy as its last selected action and empties its queue.
//
// There are 44 entities, built at program start and shared by every field
// player of both teams: the strategy and one per play number.  A caller runs
// an entity and reads its last selected action at once.
//
// The strategy's decision function is the root strategy (StrategyChoosePlay).
// The game-state plays have no decision function: their CallDTF answers 0.
#pragma once

#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/types.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/fuzzyvariant.h"

class cDecisionEntity;

// ---- enums -----------------------------------------------------------------------

enum eScriptActionType : s32 {
  SAT_NONE = -1,
  SAT_SET_PLAY = 0,
  SAT_SET_DESIRE = 1,
  NUM_SCRIPT_ACTIONS = 2
};

enum eDecisionEntity : s32 {
  DECISION_ENTITY_STRATEGY = 0,
  DECISION_ENTITY_PLAY = 1,
  NUM_DECISION_ENTITIES = 2
};

// How CallDTF picks among the queued actions.
enum eScriptActionSelection : s32 {
  SAS_BEST_CONFIDENCE = 0,                      // the first of the queue
  SAS_BEST_CHANCE = 1,                          // the first whose dice roll, else the first
  SAS_BEST_CONFIDENCE_TIMES_CHANCE = 2,         // the greatest chance x confidence above 0
  SAS_BEST_CONFIDENCE_MIN_CHANCE_THRESHOLD = 3, // the first with a chance of 0.5, else of the first two
  SAS_WORST_CONFIDENCE = 4,                     // the last of the queue
  NUM_SCRIPT_ACTION_SELECTIONS = 5
};

// The desires the scripts queue: the field player's desire states.
enum eScriptFielderDesire : s32 {};

// ---- constants -------------------------------------------------------------------

// The entities: the strategy, then plays 0 to 42.
constexpr int NUM_DECISION_ENTITY_ENTRIES = 44;
// The script actions' pool: its first block, and every later one.
constexpr u32 SCRIPT_ACTION_POOL_INITIAL = 10;
constexpr u32 SCRIPT_ACTION_POOL_GROWTH = 10;

// ---- tunables --------------------------------------------------------------------

extern eScriptActionSelection g_eDefaultScriptActionSelection;  // SAS_BEST_CHANCE

// ---- script actions --------------------------------------------------------------

// A play to adopt: its number (an eAIPlay) and its duration in seconds (0 or
// less: the play's default duration).
struct sPlayParams {
  s32 ePlayType = 0;
  f32 fDuration = 0.0f;
};

// One queued candidate action.
class ScriptAction {
public:
  // The default state: no type, confidence 0, chance 1, empty parameters.
  ScriptAction() = default;

  // The chance-based modes' dice: a desire asks its own filtered yes/no
  // generator with the selection chance; a play RandomChance(chance) >= 0.5.
  bool RollChanceDice();
  // A fresh draw each call: for a desire FGREATER(chance, a draw of the
  // desire's filtered real generator), for a play RandomChance(chance).
  f32 CalcSelectionChance();

  ScriptAction* next = nullptr;
  eScriptActionType m_eType = SAT_NONE;
  f32 m_fConfidence = 0.0f;
  f32 m_fSelectionChance = 1.0f;
  sDesireParams m_sDesireParams;
  sPlayParams m_sPlayParams;

  // Where queued actions live: blocks of ten, grown as needed; given back by
  // DestroyCharacters.
  TZ_SLOTPOOL_ALLOCATION(ScriptAction, m_ScriptActionSlotPool)
};

// ---- decision entities -----------------------------------------------------------

typedef FuzzyVariant (*DecisionFunction)(cDecisionEntity* pDecision);

class cDecisionEntity {
public:
  cDecisionEntity(eDecisionEntity type, u32 id, DecisionFunction pDTF, DecisionFunction pAF);
  cDecisionEntity(const cDecisionEntity& other) = default;
  cDecisionEntity& operator=(const cDecisionEntity& other) = default;

  eDecisionEntity GetType() const { return m_type; }
  u32 GetID() const { return m_id; }

  // queueing (only while the decision function runs)

  // Queues a play in confidence order (equal confidences in queueing order).
  ScriptAction* QueueActionSetPlay(int ePlay, float fConfidence, float fDuration);
  // Queues a desire; an equal desire (same options, or options not set)
  // already queued with an equal or higher confidence refuses it (null), one
  // with a lower confidence is moved to its new place, keeping its chance.
  ScriptAction* QueueActionSetDesire(int eDesire, float fConfidence, float fDuration, FuzzyVariant opt1,
                                     FuzzyVariant opt2);
  // The first queued action of the desire whose options match those given
  // (an option not set matches any), or null.
  ScriptAction* FindDesireAction(int eDesire, FuzzyVariant opt1, FuzzyVariant opt2);

  // selection

  // Picks by the mode (nothing from an empty queue), copies the pick into
  // m_LastSelectedAction and gives every queued action back.  fUnused: 1.0.
  void SelectAction(eScriptActionSelection eMode, float fUnused);

  // running

  // Runs the decision function with the fielder current and selects; the
  // script's return confidence (0.0 without a function or a queued action).
  float CallDTF(cFielder* pFielder);
  // Runs the abort function with the fielder current; its answer (false
  // without one).
  bool DoAbort(cFielder* pFielder);

  // The last selected action's parameters (the strategy's play, a play's
  // desire).
  sPlayParams* GetLastPlayParams();
  sDesireParams* GetLastDesireParams();

  eDecisionEntity m_type;
  u32 m_id;
  DecisionFunction m_pDTF;
  DecisionFunction m_pAF;
  ScriptAction* m_pLastQueuedAction = nullptr;
  ScriptAction m_LastSelectedAction;
  tzList<ScriptAction> m_lQueuedActions;
  u32 m_iNumDTFCalls = 0;

private:
  void InsertByConfidence(ScriptAction* action);
  void Unlink(ScriptAction* action);
  void FreeQueue();
};

// The entities by kind and number (strategy: 0); null, asserted, for an
// unknown kind.
cDecisionEntity* GetDecisionEntity(eDecisionEntity type, u32 id);

// Gives the pool's blocks back (the characters are gone, and with them every
// run); the next queueing takes a fresh block.
void FreeScriptActions();

extern cDecisionEntity g_pDecisionEntities[NUM_DECISION_ENTITY_ENTRIES];
