// What the offensive and loose-ball plays ask of the other scripts: the
// carrier's sub-scripts and values, the team's carrier and interceptor, the
// power-up scripts and the power-up use question.  The plays call them
// through this table so that a test can give them answers of its own; the
// match never changes it.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/ai/fuzzyvariant.h"

class cDecisionEntity;
class cFielder;
class cPlayer;
class cTeam;

namespace Fuzzy {

struct PlayScriptCalls {
  FuzzyVariant (*DoShooting)(float fConfidence, cDecisionEntity* pEntity);
  FuzzyVariant (*DoPassing)(float fConfidence, cDecisionEntity* pEntity);
  FuzzyVariant (*GoodBallCarrier)(cFielder* TheFielder);
  FuzzyVariant (*CutAndBreak)(cPlayer* ThePlayer);
  FuzzyVariant (*GetStrategicBallCarrier)(cTeam* TheTeam);
  FuzzyVariant (*GetBestBallInterceptor)(cTeam* TheTeam);
  FuzzyVariant (*UsePowerupOffensive)(f32 conf, cDecisionEntity* pDecision);
  FuzzyVariant (*UsePowerupLoose)(f32 conf, cDecisionEntity* pDecision);
  FuzzyVariant (*GetPowerupTargetOffensive)(cTeam* TheTeam);
  FuzzyVariant (*GetPowerupTargetLoose)(cTeam* TheTeam);
  f32 (*LikelyToUsePowerup)(cFielder* pFielder, int nPowerupType);
};

// The scripts themselves.
extern const PlayScriptCalls g_kPlayScriptCallsDefault;
// What the plays call (the scripts themselves unless a test says otherwise).
extern PlayScriptCalls g_PlayScriptCalls;

}  // namespace Fuzzy
