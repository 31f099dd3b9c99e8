// The front end's helper functions: names of teams and menu auto-repeat.
//
// Interim: only the helpers the game frame calls so far.
#pragma once

#include "global/src/ai/character.h"
#include "global/src/db/gameinfo.h"

// Menus repeat a held direction.
void EnableAutoPressed();

// A captain team's lower-case name ("fennet" ... "derivev"), the word that
// begins its camera animation and effect names; null for no team.
const char* GetTeamName(eTeamID team);

// The character class of a captain team (FENNET, HULGAR, BELMO, VANTOR,
// QUERRA, SKELVIN, GRUMBO, POKKO, DERIVEV), or of a sidekick kind (NIBBET,
// DRUBBLE, CLANGOS, SNOUTA); CHARACTER_CLASS_INVALID for any other value.
eCharacterClass ConvertToCharacterClass(eTeamID team);
eCharacterClass ConvertToCharacterClass(eSidekickID sidekick);
