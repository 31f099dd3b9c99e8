// The scripts' team-level answers (interim: fixed choices and the team's own
// orderings).
#include "global/src/ai/scripts/fuzzystrategy.h"

#include "global/src/ai/ball.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/formation.h"
#include "global/src/ai/player.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/team.h"

namespace {

// The open-play formations of set 0 and the moderate ball set the interim
// answers choose.
constexpr eFormation kStrategyDefensiveFormation = FORMATION_OFF_DEF_22_SQUARE;
constexpr eFormation kStrategyOffensiveFormation = FORMATION_OFF_DEF_121_DIAMOND;
constexpr eFormationSet kStrategyBallFormationSet = FSET_BALL_MODERATE;

FuzzyVariant StrategyCertain(int value) {
  FuzzyVariant answer(value);
  answer.Confidence = 1.0f;
  return answer;
}

// A pass target that is taking the pass: a goalkeeper, or a field player
// receiving it or meeting it with a one-timer.
bool StrategyIsReceiving(cPlayer* p) {
  if (p->IsGoalieType()) return true;
  if (!p->IsFielderType()) return false;
  const eFielderDesireState desire = static_cast<cFielder*>(p)->m_eFielderDesireState;
  return desire == FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE || desire == FIELDERDESIRE_RECEIVE_PASS_FROM_RUN ||
         desire == FIELDERDESIRE_ONETIMER;
}

}  // namespace

namespace Fuzzy {

FuzzyVariant GetBestDefensiveFormation(cTeam*) { return StrategyCertain(kStrategyDefensiveFormation); }

FuzzyVariant GetBestOffensiveFormation(cTeam*) { return StrategyCertain(kStrategyOffensiveFormation); }

FuzzyVariant GetBestBallFormationSet(cTeam*) {
  FuzzyVariant answer(kStrategyBallFormationSet);
  answer.Confidence = 1.0f;
  return answer;
}

FuzzyVariant GetStrategicBallCarrier(cTeam* pTeam) {
  cPlayer* carrier = nullptr;
  if (pTeam != nullptr && g_pBall != nullptr) {
    cPlayer* owner = g_pBall->m_pOwner;
    cPlayer* target = g_pBall->m_pPassTarget;
    if (owner != nullptr) {
      if (owner->m_pTeam == pTeam) carrier = owner;
    } else if (target != nullptr && target->m_pTeam == pTeam && StrategyIsReceiving(target)) {
      carrier = target;
    }
  }
  FuzzyVariant answer(carrier);
  answer.Confidence = carrier != nullptr ? 1.0f : 0.0f;
  return answer;
}

FuzzyVariant GetBestBallInterceptor(cTeam* pTeam) {
  cFielder* best = pTeam != nullptr ? pTeam->m_pBallInterceptOrderedFielders[0] : nullptr;
  FuzzyVariant answer(best);
  answer.Confidence = AbleToInterceptBall(best);
  return answer;
}

}  // namespace Fuzzy
