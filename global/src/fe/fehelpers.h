// The front end's helper functions: names of teams and menu auto-repeat.
//
// Interim: only the helpers the game frame calls so far.
#pragma once

#include "global/src/db/gameinfo.h"

// Menus repeat a held direction.
void EnableAutoPressed();

// A captain team's lower-case name ("fennet" ... "derivev"), the word that
// begins its camera animation and effect names; null for no team.
const char* GetTeamName(eTeamID team);
