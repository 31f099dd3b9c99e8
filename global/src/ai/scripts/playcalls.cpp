// The table of what the offensive and loose-ball plays call.
#include "global/src/ai/scripts/playcalls.h"

#include "global/src/ai/scripts/carrierscripts.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/powerupscripts.h"
#include "global/src/ai/scripts/teamscripts.h"

// Binds each slot to its script; the entries are matched by position, so their order must follow
// the fields of PlayScriptCalls.
const Fuzzy::PlayScriptCalls Fuzzy::g_kPlayScriptCallsDefault = {
    Fuzzy::DoShooting,
    Fuzzy::DoPassing,
    Fuzzy::GoodBallCarrier,
    Fuzzy::CutAndBreak,
    Fuzzy::GetStrategicBallCarrier,
    Fuzzy::GetBestBallInterceptor,
    Fuzzy::UsePowerupOffensive,
    Fuzzy::UsePowerupLoose,
    Fuzzy::GetPowerupTargetOffensive,
    Fuzzy::GetPowerupTargetLoose,
    ::LikelyToUsePowerup,
};

// A writable copy, so swapping an entry here leaves the defaults intact to restore from.
Fuzzy::PlayScriptCalls Fuzzy::g_PlayScriptCalls = Fuzzy::g_kPlayScriptCallsDefault;
