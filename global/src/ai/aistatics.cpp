// The AI's program-wide objects that are built before the program's entry
// runs, in the one order they are built in: the developer menu's tables of the
// match core and the AI loader.  Everything else the AI keeps for the whole
// run (the AI pads, the pitch's boundary, the head-tracking limits, the
// default tagged values, the skill tables, the power-up registry and pools)
// is built from constants with no order between them, where it is declared.
//
// The menu's rows are registered here, in their menu order; each table is
// defined beside the values it tunes.  The tables are constant data, so they
// are complete before any registration runs.
#include "global/src/ai/ailoader.h"

#include <iterator>

#include "engine/global/src/debug/tweak.h"
#include "global/src/ai/game.h"
#include "global/src/render/screeneffects.h"
#include "global/src/world/stadium.h"

#if !TZ_RELEASE
// The tables defined with their values.
extern const Tweakable ball_tweaks[4];
extern const Tweakable passCountingTweak[2];
extern const Tweakable CharacterEffectTweaks[4];
extern const Tweakable FieldTweaks[3];
extern const Tweakable formation_tweaks[12];
extern const Tweakable net_tweaks[7];
extern const Tweakable team_tweaks[];
extern const int team_tweaks_count;

void GorathAttack() {
  BasicStadium* stadium = BasicStadium::GetCurrentStadium();
  if (stadium != nullptr && stadium->mpNPCManager != nullptr) stadium->mpNPCManager->mpGorath->ActionInit();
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
  Register(nullptr, FieldTweaks);
  Register("Game", formation_tweaks);
  Register("Game", Game_tweaks);
  Register("Clock", Clock_tweaks);
  Register("Game", net_tweaks);
  TweakRegister("Game", team_tweaks, team_tweaks_count, /*runtime=*/false);
  return true;
}
const bool s_bMatchCoreRegistered = RegisterMatchCoreTweaks();

}  // namespace
#endif
