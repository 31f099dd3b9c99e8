// What the user has earned turned into what is open: the trophies, the
// milestone levels, the unlock queries and the cups the user may enter, the
// unlock bit set a cup match compares, the trophies' models, and the
// development switches that open everything without trophies.
#include "global/src/db/unlocks.h"

#include "engine/global/src/core/config.h"
#include "global/src/db/gameinfo.h"

#if !TZ_RELEASE
#include "engine/global/src/debug/tweak.h"
#endif

#if !TZ_RELEASE
// Answers what the user may enter or use, from three inputs: trophy bits and cup flags stored in
// the user's profile, the "givealltrophies" setting, and a set of switches that the development
// menus can turn on. Most queries test their own switch first and then HasTrophy, which tests the
// setting before the stored bit. The Flower and Star Cups instead read their profile flags
// directly. Milestone levels come from comparing profile counters with a table and take no account
// of switches or trophies. GetUnlockedState gathers most of the answers into one word of bits,
// computed afresh on each call.
UnlockSwitches g_UnlockSwitches;
#endif

namespace {

// Indexed directly by trophy value, so the order must follow eTrophyType from 0. A missing string
// would still compile and leave a null pointer at the end.
const char* const kTrophyModelNames[NUM_BATTLE_TROPHIES] = {
    "gameplay/MushroomCup",      "gameplay/FlowerCup",      "gameplay/StarCup",      "gameplay/GorathCup",
    "gameplay/SuperMushroomCup", "gameplay/SuperFlowerCup", "gameplay/SuperStarCup", "gameplay/SuperGorathCup"};

// The milestone levels: a counter below `bronze` is black, below `silver`
// bronze, below `gold` silver, and gold from `gold` on.
struct MilestoneLevels {
  // The trophy is the key GetMilestoneLevel searches by.
  eTrophyType trophy;
  // A pointer to a UserInfo member, so that one loop can read a different counter for each row.
  u16 UserInfo::*counter;
  // The three limits must ascend, because they are tested from bronze upwards and the first one
  // above the counter decides.
  u16 bronze;
  u16 silver;
  u16 gold;
};
#if TZ_RELEASE
// With the sniper row, 74 goals give black, 75 bronze, 150 silver and 300 gold. The counters stop
// at STATS_MILESTONE_LIMIT, so a limit above that could not be reached.
const MilestoneLevels kMilestoneLevels[GAMEINFO_NUM_MILESTONES] = {
    {TROPHY_VETERAN_CUP, &UserInfo::mNumGamesPlayed, 25, 50, 100},
    {TROPHY_SNIPER_CUP, &UserInfo::mNumGoalsScored, 75, 150, 300},
    {TROPHY_STRIKER_CUP, &UserInfo::mNumSTSAttempts, 25, 50, 100},
    {TROPHY_TACTICIAN_CUP, &UserInfo::mNumPerfectPasses, 150, 300, 600},
    {TROPHY_PARAMEDIC_CUP, &UserInfo::mNumHits, 500, 1000, 2000},
};
#else
// Development builds use their own limits: 66 goals already give bronze and 200 give gold. The
// rows need the same trophies and counters as the release table.
const MilestoneLevels kMilestoneLevels[GAMEINFO_NUM_MILESTONES] = {
    {TROPHY_VETERAN_CUP, &UserInfo::mNumGamesPlayed, 33, 66, 100},
    {TROPHY_SNIPER_CUP, &UserInfo::mNumGoalsScored, 66, 132, 200},
    {TROPHY_STRIKER_CUP, &UserInfo::mNumSTSAttempts, 33, 66, 100},
    {TROPHY_TACTICIAN_CUP, &UserInfo::mNumPerfectPasses, 33, 66, 100},
    {TROPHY_PARAMEDIC_CUP, &UserInfo::mNumHits, 165, 330, 500},
};
#endif

// Read from the configuration at each query and false unless set. It changes only the answers; no
// trophy bit is written to the profile.
bool GiveAllTrophies() { return Config::Global().Get<bool>("givealltrophies", false); }

#if !TZ_RELEASE

// ---- the development tweaker's tables ------------------------------------------------------

void UnlockFlower() {
  // Writes the profile's own flag, the one IsUserQualified reads, and does nothing while there is
  // no GameInfoManager.
  if (GameInfoManager* info = GameInfoManager::s_pInstance) info->mUserInfo.mIsFlowerCupUnlocked = true;
}
void LockFlower() {
  if (GameInfoManager* info = GameInfoManager::s_pInstance) info->mUserInfo.mIsFlowerCupUnlocked = false;
}
void UnlockStar() {
  if (GameInfoManager* info = GameInfoManager::s_pInstance) info->mUserInfo.mIsStarCupUnlocked = true;
}
void LockStar() {
  if (GameInfoManager* info = GameInfoManager::s_pInstance) info->mUserInfo.mIsStarCupUnlocked = false;
}
// Gorath and the super cups have no profile flag here, so these four change a switch instead and
// need no GameInfoManager. Clearing the switch does not close a cup that the user's trophies open.
void UnlockGorath() { g_UnlockSwitches.isGorathCupUnlocked = true; }
void LockGorath() { g_UnlockSwitches.isGorathCupUnlocked = false; }
void UnlockSuper() { g_UnlockSwitches.areSuperCupsUnlocked = true; }
void LockSuper() { g_UnlockSwitches.areSuperCupsUnlocked = false; }

// The menu rows hold the addresses of these hooks, so they need static storage and must outlive
// the registered tables.
TweakCFunc s_UnlockFlowerHook = {0, &UnlockFlower};
TweakCFunc s_UnlockStarHook = {0, &UnlockStar};
TweakCFunc s_UnlockGorathHook = {0, &UnlockGorath};
TweakCFunc s_UnlockSuperHook = {0, &UnlockSuper};
TweakCFunc s_LockFlowerHook = {0, &LockFlower};
TweakCFunc s_LockStarHook = {0, &LockStar};
TweakCFunc s_LockGorathHook = {0, &LockGorath};
TweakCFunc s_LockSuperHook = {0, &LockSuper};

// Function rows point at a hook that runs one of the functions above, as locking and unlocking are
// separate actions here.
const Tweakable s_CupsTweaks[] = {
    {TWEAK_Title, nullptr, "Cups", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Title, nullptr, "Unlock", 2.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_UnlockFlowerHook, "Unlock Flower Cup", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_UnlockStarHook, "Unlock Star Cup", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_UnlockGorathHook, "Unlock Gorath Cup", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_UnlockSuperHook, "Unlock Super Cups", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Title, nullptr, "Lock", 2.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_LockFlowerHook, "Lock Flower Cup", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_LockStarHook, "Lock Star Cup", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_LockGorathHook, "Lock Gorath Cup", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_LockSuperHook, "Lock Super Cups", 0.0f, 0.0f, 0.0f, nullptr},
};

// These rows point straight at the switches, so a change shows in the next query without any
// callback. Turning one off only removes the override: the feature stays open if its trophy is
// held.
const Tweakable s_UnlockablesTweaks[] = {
    {TWEAK_Title, nullptr, "Unlockables", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_UnlockSwitches.isRuvvaUnlocked, "Unlock Ruvva Stadium", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_UnlockSwitches.isPokkoUnlocked, "Unlock Pokko Stadium", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_UnlockSwitches.isForbiddenUnlocked, "Unlock Forbidden Stadium", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_UnlockSwitches.isSuperStadUnlocked, "Unlock Super Stadium", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_UnlockSwitches.isSuperTeamUnlocked, "Unlock Super Team", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_UnlockSwitches.isLegendUnlocked, "Unlock Legend Diff", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_UnlockSwitches.isAllSTSUnlocked, "Unlock Sidekick STS", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_UnlockSwitches.isTiltUnlocked, "Unlock Tilt Field", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_UnlockSwitches.isGoalieUnlocked, "Unlock Weak Goalies", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_UnlockSwitches.isUnlimitedUnlocked, "Unlock Unlimited Powerups", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_UnlockSwitches.isShellsUnlocked, "Unlock Custom Shells", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_UnlockSwitches.isEnhanceUnlocked, "Unlock Custom Enhancements", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_UnlockSwitches.isGiantUnlocked, "Unlock Custom Giant", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_UnlockSwitches.isExplosiveUnlocked, "Unlock Custom Explosive", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_UnlockSwitches.isFreezingUnlocked, "Unlock Custom Freezing", 0.0f, 1.0f, 1.0f, nullptr},
};

// The tables are there before the tweaker builds its menus.
struct UnlockTweakRegistration {
  // Runs during static initialisation. The object is defined below both tables, and objects within
  // one source file are initialised in order of definition, so the tables are ready by then.
  UnlockTweakRegistration() {
    // The row count is taken from the array itself, 11 here, so added rows are registered without
    // further edits.
    TweakRegister("fe", s_CupsTweaks, static_cast<int>(sizeof s_CupsTweaks / sizeof s_CupsTweaks[0]), false);
    TweakRegister("fe", s_UnlockablesTweaks,
                  static_cast<int>(sizeof s_UnlockablesTweaks / sizeof s_UnlockablesTweaks[0]), false);
  }
};
const UnlockTweakRegistration s_UnlockTweakRegistration;

#endif  // !TZ_RELEASE

}  // namespace

// An out-of-range trophy gives a message string rather than null, so a caller cannot detect it
// with a null test.
const char* GetThrophyModelName(eTrophyType trophy) {
  if (trophy < 0 || trophy >= NUM_BATTLE_TROPHIES) return "invalid eTrophyType";
  return kTrophyModelNames[trophy];
}

// ---- trophies and milestones --------------------------------------------------------------

bool GameInfoManager::HasTrophy(eTrophyType trophy) const {
  // Tested before the range check, so under this setting even an invalid trophy value counts as
  // owned.
  if (GiveAllTrophies()) return true;
  if (trophy < 0 || trophy >= NUM_TROPHIES) return false;
  // Eight trophies share a byte: trophy 10 is in byte 1 under mask 1 << 2, which is 4. SetTrophy
  // must use the same layout.
  return (mUserInfo.mTrophies[trophy / 8] & (1u << (trophy % 8))) != 0;
}

// Ors the bit in, so awarding a trophy twice changes nothing and its neighbours in the byte are
// kept. Values outside the range are ignored.
void GameInfoManager::SetTrophy(eTrophyType trophy) {
  if (trophy >= 0 && trophy < NUM_TROPHIES) mUserInfo.mTrophies[trophy / 8] |= static_cast<u8>(1u << (trophy % 8));
}

// Finds the trophy's row, then returns at the first limit the counter is below. In the release
// table a veteran counter of 50 is not below bronze (25) or silver (50) but is below gold (100),
// so it is silver.
eMilestoneColour GameInfoManager::GetMilestoneLevel(eTrophyType trophy) const {
  for (const MilestoneLevels& m : kMilestoneLevels) {
    if (m.trophy != trophy) continue;
    const u16 counter = mUserInfo.*m.counter;
    if (counter < m.bronze) return MILESTONE_BLACK;
    if (counter < m.silver) return MILESTONE_BRONZE;
    if (counter < m.gold) return MILESTONE_SILVER;
    return MILESTONE_GOLD;
  }
  // Reached for a trophy without a row in the table, such as a cup's.
  return INVALID_MILESTONE_COLOUR;
}

// Fills the array in the order of MILESTONES, not of the level table. Taking it by reference makes
// the compiler check its length.
void GameInfoManager::GetMilestoneLevels(eMilestoneColour (&levels)[GAMEINFO_NUM_MILESTONES]) const {
  for (int i = 0; i < GAMEINFO_NUM_MILESTONES; ++i) levels[i] = GetMilestoneLevel(MILESTONES[i]);
}

// ---- the unlock queries -------------------------------------------------------------------

// Each query: its switch, else "givealltrophies" (HasTrophy), else the trophy.
bool GameInfoManager::IsRuvvaUnlocked() const { return g_UnlockSwitches.isRuvvaUnlocked || HasTrophy(TROPHY_MUSHROOM_CUP); }
bool GameInfoManager::IsPokkoUnlocked() const { return g_UnlockSwitches.isPokkoUnlocked || HasTrophy(TROPHY_FLOWER_CUP); }
bool GameInfoManager::IsForbiddenUnlocked() const {
  return g_UnlockSwitches.isForbiddenUnlocked || HasTrophy(TROPHY_STAR_CUP);
}
// The Gorath Cup trophy opens the super stadium, the super team, the legend skill and the super
// cups together, while each keeps a switch of its own.
bool GameInfoManager::IsSuperStadiumUnlocked() const {
  return g_UnlockSwitches.isSuperStadUnlocked || HasTrophy(TROPHY_GORATH_CUP);
}
bool GameInfoManager::IsSuperTeamUnlocked() const {
  return g_UnlockSwitches.isSuperTeamUnlocked || HasTrophy(TROPHY_GORATH_CUP);
}
bool GameInfoManager::IsLegendSkillUnlocked() const {
  return g_UnlockSwitches.isLegendUnlocked || HasTrophy(TROPHY_GORATH_CUP);
}
// GM_NUM_MODES is not a real mode; IsUserQualified takes it to mean the super cups as a group.
bool GameInfoManager::IsSuperCupModeUnlocked() const { return IsUserQualified(GM_NUM_MODES); }
bool GameInfoManager::IsAllSTSCheatUnlocked() const {
  return g_UnlockSwitches.isAllSTSUnlocked || HasTrophy(TROPHY_SUPER_MUSHROOM_CUP);
}
bool GameInfoManager::IsTiltCheatUnlocked() const {
  return g_UnlockSwitches.isTiltUnlocked || HasTrophy(TROPHY_SUPER_FLOWER_CUP);
}
bool GameInfoManager::IsGlassJawGoalieUnlocked() const {
  return g_UnlockSwitches.isGoalieUnlocked || HasTrophy(TROPHY_SUPER_STAR_CUP);
}
bool GameInfoManager::IsUnlimtedPowerupsUnlocked() const {
  return g_UnlockSwitches.isUnlimitedUnlocked || HasTrophy(TROPHY_SUPER_GORATH_CUP);
}
bool GameInfoManager::IsCustomShellsUnlocked() const {
  return g_UnlockSwitches.isShellsUnlocked || HasTrophy(TROPHY_VETERAN_CUP);
}
bool GameInfoManager::IsCustomEnhanceUnlocked() const {
  return g_UnlockSwitches.isEnhanceUnlocked || HasTrophy(TROPHY_SNIPER_CUP);
}
bool GameInfoManager::IsCustomExplosiveUnlocked() const {
  return g_UnlockSwitches.isExplosiveUnlocked || HasTrophy(TROPHY_STRIKER_CUP);
}
bool GameInfoManager::IsCustomFreezingUnlocked() const {
  return g_UnlockSwitches.isFreezingUnlocked || HasTrophy(TROPHY_TACTICIAN_CUP);
}
bool GameInfoManager::IsCustomGiantUnlocked() const {
  return g_UnlockSwitches.isGiantUnlocked || HasTrophy(TROPHY_PARAMEDIC_CUP);
}

// The Flower and Star cases look at the stored flags alone, so "givealltrophies" does not open
// those two cups, though it does open Gorath and the super cups through HasTrophy.
bool GameInfoManager::IsUserQualified(eGameModes mode) const {
  switch (mode) {
    case GM_FLOWER_CUP: return mUserInfo.mIsFlowerCupUnlocked;
    case GM_STAR_CUP: return mUserInfo.mIsStarCupUnlocked;
    case GM_GORATH_CUP:
      return g_UnlockSwitches.isGorathCupUnlocked ||
             (HasTrophy(TROPHY_MUSHROOM_CUP) && HasTrophy(TROPHY_FLOWER_CUP) && HasTrophy(TROPHY_STAR_CUP));
    // The super cups.
    case GM_NUM_MODES: return g_UnlockSwitches.areSuperCupsUnlocked || HasTrophy(TROPHY_GORATH_CUP);
    // Modes without a case give false, so false does not by itself mean a locked cup.
    default: return false;
  }
}

// Comparing the results from before and after an award shows what it opened. Gaining the Gorath
// Cup trophy, for instance, can add the super cups, super team, legend skill and super stadium
// bits at once. Features already open through a switch show no change. The custom power-up queries
// have no bit here.
u32 GameInfoManager::GetUnlockedState() const {
  u32 state = 0;
  if (IsRuvvaUnlocked()) state |= UNLOCK_RUVVA_STADIUM;
  if (IsPokkoUnlocked()) state |= UNLOCK_POKKO_STADIUM;
  if (IsForbiddenUnlocked()) state |= UNLOCK_FORBIDDEN_STADIUM;
  if (IsSuperCupModeUnlocked()) state |= UNLOCK_SUPER_CUPS;
  if (IsSuperTeamUnlocked()) state |= UNLOCK_SUPER_TEAM;
  if (IsLegendSkillUnlocked()) state |= UNLOCK_LEGEND_SKILL;
  if (IsSuperStadiumUnlocked()) state |= UNLOCK_SUPER_STADIUM;
  if (IsAllSTSCheatUnlocked()) state |= UNLOCK_ALL_STS_CHEAT;
  if (IsTiltCheatUnlocked()) state |= UNLOCK_TILT_CHEAT;
  if (IsUnlimtedPowerupsUnlocked()) state |= UNLOCK_UNLIMITED_POWERUPS;
  // Taken from the profile flags, as in IsUserQualified, so holding a trophy does not set these
  // two bits.
  if (mUserInfo.mIsFlowerCupUnlocked) state |= UNLOCK_FLOWER_CUP;
  if (mUserInfo.mIsStarCupUnlocked) state |= UNLOCK_STAR_CUP;
  // The three regular cups' trophies, each owned under "givealltrophies".
  if (HasTrophy(TROPHY_MUSHROOM_CUP) && HasTrophy(TROPHY_FLOWER_CUP) && HasTrophy(TROPHY_STAR_CUP))
    state |= UNLOCK_GORATH_CUP;
  if (IsGlassJawGoalieUnlocked()) state |= UNLOCK_GLASS_JAW_GOALIE;
  return state;
}
