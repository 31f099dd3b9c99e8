// The front end's helper functions.
#include "global/src/fe/fehelpers.h"

void EnableAutoPressed() {}

const char* GetTeamName(eTeamID team) {
  static const char* const kTeamNames[TEAM_NUM] = {"fennet", "hulgar", "belmo",   "vantor", "querra",
                                                    "skelvin", "grumbo", "pokko", "derivev"};
  if (team < 0 || team >= TEAM_NUM) return nullptr;
  return kTeamNames[team];
}

eCharacterClass ConvertToCharacterClass(eTeamID team) {
  static const eCharacterClass kTeamClasses[TEAM_NUM] = {FENNET, HULGAR, BELMO,   VANTOR, QUERRA,
                                                         SKELVIN, GRUMBO, POKKO, DERIVEV};
  if (team < 0 || team >= TEAM_NUM) return CHARACTER_CLASS_INVALID;
  return kTeamClasses[team];
}

eCharacterClass ConvertToCharacterClass(eSidekickID sidekick) {
  static const eCharacterClass kSidekickClasses[SK_NUM] = {NIBBET, DRUBBLE, CLANGOS, SNOUTA};
  if (sidekick < 0 || sidekick >= SK_NUM) return CHARACTER_CLASS_INVALID;
  return kSidekickClasses[sidekick];
}
