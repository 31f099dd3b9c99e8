// The front end's helper functions.
#include "global/src/fe/fehelpers.h"

void EnableAutoPressed() {}

const char* GetTeamName(eTeamID team) {
  static const char* const kTeamNames[TEAM_NUM] = {"fennet", "hulgar", "belmo",   "vantor", "querra",
                                                    "skelvin", "grumbo", "pokko", "derivev"};
  if (team < 0 || team >= TEAM_NUM) return nullptr;
  return kTeamNames[team];
}
