// The root strategy script.
#include "global/src/ai/scripts/strategyscript.h"

#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/scriptlanguage.h"

namespace {

// The play of a situation, role and style.
int StrategyPlay(int situation, int role, int style) { return 1 + 12 * situation + 3 * role + style; }

}  // namespace

FuzzyVariant Fuzzy::StrategyChoosePlay(cDecisionEntity* pDecision) {
  FUZZY_DECISION_FUNCTION("StrategyChoosePlay", pDecision);
#if !TZ_RELEASE
  // The root strategy is never recorded: the tree just begun is dropped, and
  // the run's end puts the recorder back as it found it.
  cFuzzyDebugger::SetOn(false, true);
#endif
  int role = -1;
  if (AmI(Striker) > 0.0f) {
    role = ROLE_STRIKER;
  } else if (AmI(Winger) > 0.0f) {
    role = ROLE_WINGER;
  } else if (AmI(Midfield) > 0.0f) {
    role = ROLE_MIDFIELD;
  } else if (AmI(Defence) > 0.0f) {
    role = ROLE_DEFENCE;
  }
  int style = -1;
  if (role >= 0) {
    if (IsMyTeam(AggressiveT) > 0.0f) {
      style = TEAM_STYLE_AGGRESSIVE;
    } else if (IsMyTeam(Moderate) > 0.0f) {
      style = TEAM_STYLE_MODERATE;
    } else if (IsMyTeam(Passive) > 0.0f) {
      style = TEAM_STYLE_PASSIVE;
    }
  }
  if (style >= 0) {
    IF(IsMyTeam(Offensive)) {
      SETPLAY(StrategyPlay(SITUATION_OFFENSE, role, style), -1.0f);
    } ENDIF
    IF(IsMyTeam(Defensive)) {
      SETPLAY(StrategyPlay(SITUATION_DEFENSE, role, style), -1.0f);
    } ENDIF
    IF(IsMyTeam(Loose)) {
      SETPLAY(StrategyPlay(SITUATION_LOOSE, role, style), -1.0f);
    } ENDIF
  }
  FUZZY_RETURN;
}
