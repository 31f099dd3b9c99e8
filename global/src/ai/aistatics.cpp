// The AI's program-wide objects that are built before the program's entry
// runs, in the one order they are built in: the developer menu's tables of the
// match core and the AI loader.  Everything else the AI keeps for the whole
// run (the AI pads, the pitch's boundary, the head-tracking limits, the
// default tagged values, the skill tables, the power-up registry and pools)
// is built from constants with no order between them, where it is declared.
//
// The menu's rows are registered here, in their menu order; each table is
// defined beside the values it tunes, but for the goalkeepers', which are
// defined here (their values are the keeper's, goalie.h).  The tables are
// constant data, so they are complete before any registration runs.
#include "global/src/ai/ailoader.h"

#include <iterator>

#include "engine/global/src/debug/tweak.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/ai/goaliests.h"
#include "global/src/world/stadium.h"

#if !TZ_RELEASE
// The tables defined with their values.
extern const Tweakable ball_tweaks[4];
extern const Tweakable passCountingTweak[2];
extern const Tweakable DecisionTweaks[2];
extern const Tweakable CharacterEffectTweaks[4];
extern const Tweakable FieldTweaks[3];
extern const Tweakable formation_tweaks[12];
extern const Tweakable net_tweaks[7];
extern const Tweakable team_tweaks[];
extern const int team_tweaks_count;
extern const Tweakable HomeDesireOverrideTweaks[5];
extern const Tweakable AwayDesireOverrideTweaks[5];
extern const Tweakable fielder_shot_tweaks[13];
extern const Tweakable shot_tweaks[5];

void GorathAttack() {
  BasicStadium* stadium = BasicStadium::GetCurrentStadium();
  if (stadium != nullptr && stadium->mpNPCManager != nullptr && stadium->mpNPCManager->mpGorath != nullptr)
    stadium->mpNPCManager->mpGorath->ActionInit();
}

namespace {

// The root of the developer menu's AI folders.
const Tweakable Game[] = {
    {TWEAK_Title, nullptr, "Game", 1.0f, 0.0f, 0.0f, nullptr},
};

// The match's menus: "Game" (title "TWEAKING") and "Clock" (title
// "GameClock").  Each hook record starts inactive.
TweakCFunc g_ReInitCharacterTweaksHook = {0, &ReInitCharacterTweaks};
TweakCFunc g_ReLoadGameTweaksHook = {0, &ReLoadGameTweaks};
TweakCFunc g_AddHomeGoalHook = {0, &AddHomeGoal};
TweakCFunc g_StealHomeGoalHook = {0, &StealHomeGoal};
TweakCFunc g_AddAwayGoalHook = {0, &AddAwayGoal};
TweakCFunc g_StealAwayGoalHook = {0, &StealAwayGoal};
TweakCFunc g_GorathAttackHook = {0, &GorathAttack};
TweakCFunc g_EndGameHook = {0, &EndGame};
TweakCFunc g_ResetGameClockHook = {0, &ResetGameClock};
TweakCParmFunc g_TweakSaveToggleHook = {0, TWEAK_Up, &TweakSaveToggle};
TweakCFunc g_PrintSaveGridHook = {0, &PrintSaveGrid};

const Tweakable Game_tweaks[] = {
    {TWEAK_Title, nullptr, "TWEAKING", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_ReInitCharacterTweaksHook, "Reload Character Tweaks", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_ReLoadGameTweaksHook, "Reload Game Tweaks", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_AddHomeGoalHook, "Add Home Goal", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_StealHomeGoalHook, "Steal Home Goal", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_AddAwayGoalHook, "Add Away Goal", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_StealAwayGoalHook, "Steal Away Goal", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_GorathAttackHook, "Gorath Attack", 0.0f, 0.0f, 0.0f, nullptr},
};
const Tweakable Clock_tweaks[] = {
    {TWEAK_Title, nullptr, "GameClock", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bNoEndGame, "Stop Clock", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Func, &g_ResetGameClockHook, "Reset Clock", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_EndGameHook, "End Game", 0.0f, 0.0f, 0.0f, nullptr},
};

// The goalkeepers' menus: the "Goalies" title under "Game", then the ten
// tables of the "Goalies" folder.  The rows of the saves, the super-shot
// defence, the distribution and loose balls and the debug displays join their
// tables at their places.
const Tweakable goalie_tweaks[] = {
    {TWEAK_Title, nullptr, "Goalies", 1.0f, 0.0f, 0.0f, nullptr},
};
const Tweakable moresave_goalie_tweaks[] = {
    {TWEAK_Title, nullptr, "Goal Saves", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &gbRelativePos, "Save Dbg Relative", 0.0f, 1.0f, 1.0f, nullptr},
};
const Tweakable intercept_goalie_tweaks[] = {
    {TWEAK_Title, nullptr, "Intercept", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &gfGoalieInterceptForwardMultMin, "Forward Vel Mult Min", 0.0f, 10.0f, 0.05f, nullptr},
    {TWEAK_Float, &gfGoalieInterceptForwardMultMax, "Forward Vel Mult Max", 0.0f, 10.0f, 0.05f, nullptr},
    {TWEAK_Float, &gfGoalieInterceptVelMultMin, "Save Vel Mult Min", 0.0f, 10.0f, 0.05f, nullptr},
    {TWEAK_Float, &gfGoalieInterceptVelMultMax, "Save Vel Mult Max", 0.0f, 10.0f, 0.05f, nullptr},
    {TWEAK_Float, &gfGoalieInterceptZMin, "Z Vel Min", 0.0f, 20.0f, 0.1f, nullptr},
    {TWEAK_Float, &gfGoalieInterceptZMax, "Z Vel Max", 0.0f, 20.0f, 0.1f, nullptr},
};
const Tweakable show_goalie_tweaks[] = {
    {TWEAK_Title, nullptr, "Show Stuff", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &gbShowGoalieState, "Show State", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbShowGoalieMainAnim, "Show Cur Anim", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbShowTargets, "Show targets", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbShowFatigueInfo, "Show Fatigue Info", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbShowLooseBallInfo, "Show Anim Info", 0.0f, 1.0f, 1.0f, nullptr},
};
const Tweakable misc_goalie_tweaks[] = {
    {TWEAK_Title, nullptr, "MiscGoalie", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &gbMoveBall, "Ball Move", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbNoLooseBall, "Disable Loose Ball Pickup", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbNoAttackCarrier, "Disable Attack Carrier", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbGoalieThrowSpot, "Throw ball spot", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbGoalieFreeze, "Freeze goalie", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbGoalieFreezeSideways, "Freeze sideways", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbCanReposition, "Can reposition", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbNoSaves, "No Saves", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbNoCatches, "No Catch Saves", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &gfRepositionThreshold, "Reposition dist", 0.0f, 5.0f, 0.05f, nullptr},
    {TWEAK_Float, &gfReposMult, "Repos Mult", 0.0f, 10.0f, 0.1f, nullptr},
    {TWEAK_Bool, &gbDumpEnabled, "Debug Dump", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &gfDumpOffsetX, "Dump X Offset", -20.0f, 20.0f, 0.1f, nullptr},
    {TWEAK_Float, &gfDumpOffsetY, "Dump Y Offset", -20.0f, 20.0f, 0.1f, nullptr},
    {TWEAK_Float, &gfDumpTime, "Dump Time", 0.1f, 10.0f, 0.1f, nullptr},
};
const Tweakable goalie_position_tweaks[] = {
    {TWEAK_Title, nullptr, "Positioning", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &gEnableGoalieControl, "Goalie Control", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &gfDampenPos, "Goalie pos dampen", 0.0f, 1.0f, 0.01f, nullptr},
    {TWEAK_Float, &gfPredict, "Ball lookahead", 0.0f, 1.0f, 0.02f, nullptr},
    {TWEAK_Float, &gfPivotDist, "Goalie pivot dist", 0.0f, 20.0f, 0.25f, nullptr},
    {TWEAK_Float, &gfOuterTargetDist, "Outer target dist", 0.0f, 50.0f, 0.5f, nullptr},
    {TWEAK_Float, &gfMidTargetDist, "Mid target dist", 0.0f, 30.0f, 0.5f, nullptr},
    {TWEAK_Float, &gfMid2TargetDist, "Mid2 target dist", 0.0f, 30.0f, 0.5f, nullptr},
    {TWEAK_Float, &gfInnerTargetDist, "Inner target dist", 0.0f, 20.0f, 0.25f, nullptr},
    {TWEAK_Float, &gfCloseTargetSeparation, "Target separation", 0.0f, 10.0f, 0.1f, nullptr},
    {TWEAK_Float, &gfOuterGoalieDist, "Outer goalie dist", 0.0f, 20.0f, 0.2f, nullptr},
    {TWEAK_Float, &gfMidGoalieDist, "Mid goalie dist", 0.0f, 10.0f, 0.1f, nullptr},
    {TWEAK_Float, &gfInnerGoalieDist, "Inner goalie dist", 0.0f, 10.0f, 0.1f, nullptr},
};
const Tweakable looseball_tweaks[] = {
    {TWEAK_Title, nullptr, "Loose Ball", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &gfLooseBallSaveSpeed, "Min Save Speed", 0.0f, 50.0f, 0.5f, nullptr},
    {TWEAK_Float, &gfMoveSpeed, "Ball Move Speed", 0.0f, 50.0f, 0.5f, nullptr},
};
const Tweakable goalieSTS_tweaks[] = {
    {TWEAK_Title, nullptr, "STS", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &gfSwatBallSpeedMin, "Min STS Swat Speed", 0.0f, 60.0f, 0.5f, nullptr},
    {TWEAK_Float, &gfSwatBallSpeedMax, "Max STS Swat Speed", 0.0f, 60.0f, 0.5f, nullptr},
    {TWEAK_Float, &gfSTSMinBallYVel, "Min STS Rebound YVel", 0.0f, 20.0f, 0.25f, nullptr},
    {TWEAK_Float, &gfSTSMaxBallYVel, "Max STS Rebound YVel", 0.0f, 20.0f, 0.25f, nullptr},
    {TWEAK_Float, &gfSTSMinBallZVel, "Min STS Rebound ZVel", 0.0f, 20.0f, 0.25f, nullptr},
    {TWEAK_Float, &gfSTSMaxBallZVel, "Max STS Rebound ZVel", 0.0f, 20.0f, 0.25f, nullptr},
    {TWEAK_Float, &gfClobberDistance, "Feet-Body STS Hit Distance ", 0.0f, 5.0f, 0.05f, nullptr},
};
const Tweakable goalsave2_tweaks[] = {
    {TWEAK_Title, nullptr, "Goal Saves", 1.0f, 0.0f, 0.0f, nullptr},
};
const Tweakable goalie_position_tweaks2[] = {
    {TWEAK_Title, nullptr, "Positioning", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &gfGoalieStepDist, "Step threshold", 0.0f, 5.0f, 0.05f, nullptr},
    {TWEAK_Float, &gfGoalieStrafeDist, "Strafe threshold", 0.0f, 10.0f, 0.1f, nullptr},
    {TWEAK_Float, &gfGoalieRunDist, "Run threshold", 0.0f, 20.0f, 0.2f, nullptr},
    {TWEAK_Float, &gfGoalieUrgentDist, "Urgent threshold", 0.0f, 20.0f, 0.2f, nullptr},
    {TWEAK_Float, &gfAttackCarrierDist, "Attack ball carrier dist", 0.0f, 20.0f, 0.25f, nullptr},
};
const Tweakable goalsave_tweaks[] = {
    {TWEAK_Title, nullptr, "Goal Saves", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &gbSaveDebug, "Save Debug", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbVertEdgeOnly, "Vert Only", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbShowBallTrail, "Anim Ball Trail", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_ParmFunc, &g_TweakSaveToggleHook, gSaveName, 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_PrintSaveGridHook, "Print Grid", 0.0f, 0.0f, 0.0f, nullptr},
};

template <int N>
void Register(const char* path, const Tweakable (&table)[N]) {
  TweakRegister(path, table, N, /*runtime=*/false);
}

// First of all, the root entry.
const bool s_bRootRegistered = (Register(nullptr, Game), true);

}  // namespace
#endif

// Then the AI loader.
AILoader TheAILoader;

#if !TZ_RELEASE
namespace {

// Then the match core's menus, in their order.
bool RegisterMatchCoreTweaks() {
  Register("Game", ball_tweaks);
  Register("Game", passCountingTweak);
  Register("Render", CharacterEffectTweaks);
  Register("Game", DecisionTweaks);
  Register(nullptr, FieldTweaks);
  Register("Game", shot_tweaks);
  Register("Game", formation_tweaks);
  Register("Game", Game_tweaks);
  Register("Clock", Clock_tweaks);
  Register("Game", goalie_tweaks);
  Register("Goalies", moresave_goalie_tweaks);
  Register("Goalies", intercept_goalie_tweaks);
  Register("Goalies", show_goalie_tweaks);
  Register("Goalies", misc_goalie_tweaks);
  Register("Goalies", goalie_position_tweaks);
  Register("Goalies", looseball_tweaks);
  Register("Goalies", goalieSTS_tweaks);
  Register("Goalies", goalsave2_tweaks);
  Register("Goalies", goalie_position_tweaks2);
  Register("Goalies", goalsave_tweaks);
  Register("Game", net_tweaks);
  TweakRegister("Game", team_tweaks, team_tweaks_count, /*runtime=*/false);
  Register("Game", HomeDesireOverrideTweaks);
  Register("Game", AwayDesireOverrideTweaks);
  Register("Game", fielder_shot_tweaks);
  return true;
}
const bool s_bMatchCoreRegistered = RegisterMatchCoreTweaks();

}  // namespace
#endif
