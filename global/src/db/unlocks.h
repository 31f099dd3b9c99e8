// The development switches that open the unlocks without trophies.  The
// development program's tweaker sets them ("fe" > "Cups" and "Unlockables");
// the release program has no tweaker and its switches are always false.
#pragma once

struct UnlockSwitches {
  bool isRuvvaUnlocked = false;
  bool isPokkoUnlocked = false;
  bool isForbiddenUnlocked = false;
  bool isSuperStadUnlocked = false;
  bool isSuperTeamUnlocked = false;
  bool isLegendUnlocked = false;
  bool areSuperCupsUnlocked = false;
  bool isAllSTSUnlocked = false;
  bool isTiltUnlocked = false;
  bool isGoalieUnlocked = false;
  bool isUnlimitedUnlocked = false;
  bool isShellsUnlocked = false;
  bool isEnhanceUnlocked = false;
  bool isExplosiveUnlocked = false;
  bool isFreezingUnlocked = false;
  bool isGiantUnlocked = false;
  bool isGorathCupUnlocked = false;
};

#if TZ_RELEASE
inline constexpr UnlockSwitches g_UnlockSwitches{};
#else
extern UnlockSwitches g_UnlockSwitches;
#endif
