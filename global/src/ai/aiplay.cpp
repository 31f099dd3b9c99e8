// A field player's current play.
#include "global/src/ai/aiplay.h"

#include "global/src/ai/decisionentity.h"
#include "global/src/ai/fielder.h"

// Keeps one field player supplied with a play and turns that play into desires. Update asks the
// strategy entity for a play and stores its type, duration and decision entity; CalculateNewDesire
// later runs that stored entity and passes its selection to the fielder. In both, the entity's
// last parameters are read only after CallDTF has returned a positive value.
f32 g_fDefaultPlayDuration = 1.0f;

namespace {
// Indexed directly by the eAIPlay value, so the rows must keep the enumeration's order.
const char* const kAIPlayNames[NUM_AIPLAYS] = {
    "AIPLAY_NULL",
    "AIPLAY_OFFENSE_STRIKER_AGGRESSIVE",
    "AIPLAY_OFFENSE_STRIKER_MODERATE",
    "AIPLAY_OFFENSE_STRIKER_PASSIVE",
    "AIPLAY_OFFENSE_WINGER_AGGRESSIVE",
    "AIPLAY_OFFENSE_WINGER_MODERATE",
    "AIPLAY_OFFENSE_WINGER_PASSIVE",
    "AIPLAY_OFFENSE_MIDFIELD_AGGRESSIVE",
    "AIPLAY_OFFENSE_MIDFIELD_MODERATE",
    "AIPLAY_OFFENSE_MIDFIELD_PASSIVE",
    "AIPLAY_OFFENSE_DEFENDER_AGGRESSIVE",
    "AIPLAY_OFFENSE_DEFENDER_MODERATE",
    "AIPLAY_OFFENSE_DEFENDER_PASSIVE",
    "AIPLAY_DEFENSE_STRIKER_AGGRESSIVE",
    "AIPLAY_DEFENSE_STRIKER_MODERATE",
    "AIPLAY_DEFENSE_STRIKER_PASSIVE",
    "AIPLAY_DEFENSE_WINGER_AGGRESSIVE",
    "AIPLAY_DEFENSE_WINGER_MODERATE",
    "AIPLAY_DEFENSE_WINGER_PASSIVE",
    "AIPLAY_DEFENSE_MIDFIELD_AGGRESSIVE",
    "AIPLAY_DEFENSE_MIDFIELD_MODERATE",
    "AIPLAY_DEFENSE_MIDFIELD_PASSIVE",
    "AIPLAY_DEFENSE_DEFENDER_AGGRESSIVE",
    "AIPLAY_DEFENSE_DEFENDER_MODERATE",
    "AIPLAY_DEFENSE_DEFENDER_PASSIVE",
    "AIPLAY_LOOSE_STRIKER_AGGRESSIVE",
    "AIPLAY_LOOSE_STRIKER_MODERATE",
    "AIPLAY_LOOSE_STRIKER_PASSIVE",
    "AIPLAY_LOOSE_WINGER_AGGRESSIVE",
    "AIPLAY_LOOSE_WINGER_MODERATE",
    "AIPLAY_LOOSE_WINGER_PASSIVE",
    "AIPLAY_LOOSE_MIDFIELD_AGGRESSIVE",
    "AIPLAY_LOOSE_MIDFIELD_MODERATE",
    "AIPLAY_LOOSE_MIDFIELD_PASSIVE",
    "AIPLAY_LOOSE_DEFENDER_AGGRESSIVE",
    "AIPLAY_LOOSE_DEFENDER_MODERATE",
    "AIPLAY_LOOSE_DEFENDER_PASSIVE",
    "AIPLAY_GSTATE_PREKICKOFF",
    "AIPLAY_GSTATE_BALLOUTOFPLAY",
    "AIPLAY_GSTATE_POSTREDCARD",
    "AIPLAY_GSTATE_POSTGOAL",
    "AIPLAY_GSTATE_ENDHALF",
    "AIPLAY_GSTATE_ENDGAME",
};
}  // namespace

const char* GetAIPlayName(s32 play) { return play >= 0 && play < NUM_AIPLAYS ? kAIPlayNames[play] : "Unknown"; }


void AIPlay::Update(float dt) {
  // The countdown comes before the abort question: a play that runs out here loses its entity, so
  // its abort function is no longer asked.
  mfPlayDuration -= dt;
  if (mfPlayDuration < 0.0f) {
    mfPlayDuration = 0.0f;
    meCurrentPlay = AIPLAY_NULL;
    mpPlayDE = nullptr;
  }
  const bool abort = mpPlayDE != nullptr && mpFielder != nullptr && mpPlayDE->DoAbort(mpFielder);
  // An aborted play is not cleared here. If the strategy then offers nothing, the old play stays
  // and its abort function is asked again next step.
  if (meCurrentPlay != AIPLAY_NULL && !abort) return;

  cDecisionEntity* strategy = GetDecisionEntity(DECISION_ENTITY_STRATEGY, 0);
  if (strategy == nullptr) return;
  if (strategy->CallDTF(mpFielder) <= 0.0f) return;
  const sPlayParams* params = strategy->GetLastPlayParams();
  meCurrentPlay = static_cast<eAIPlay>(params->ePlayType);
  mpPlayDE = GetDecisionEntity(DECISION_ENTITY_PLAY, static_cast<u32>(params->ePlayType));
  // A duration of zero or less counts as unset and becomes the default.
  mfPlayDuration = params->fDuration > 0.0f ? params->fDuration : g_fDefaultPlayDuration;
}

#if TZ_RELEASE
void AIPlay::ClearPlay() {
  // As if the play had run out.
  mfPlayDuration = 0.0f;
  meCurrentPlay = AIPLAY_NULL;
  // With no entity, CalculateNewDesire does nothing until Update has found a new play.
  mpPlayDE = nullptr;
}
#endif

void AIPlay::CalculateNewDesire() {
  if (mpPlayDE == nullptr || mpFielder == nullptr) return;
  if (mpPlayDE->CallDTF(mpFielder) <= 0.0f) return;
  const f32 confidence = mpPlayDE->m_LastSelectedAction.m_fConfidence;
  const sDesireParams* desire = mpPlayDE->GetLastDesireParams();
  mpFielder->InitDesire(desire->eDesireType, confidence, desire->fDuration, desire->opt1, desire->opt2);
}
