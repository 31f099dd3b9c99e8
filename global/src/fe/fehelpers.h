// The front end's helper functions: the words, character classes and string
// ids of teams and sidekicks, the names of modes, trophies and ranks, the
// loading screens' portrait names, the open and close of highlighted menu
// items, and the menus' auto-repeat.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "global/src/ai/character.h"
#include "global/src/db/gameinfo.h"

class TLComponentInstance;

// ---- enums -----------------------------------------------------------------------

// ---- constants -------------------------------------------------------------------

// Rows of the name tables.
constexpr int FE_NUM_TEAM_NAMES = 9;
constexpr int FE_NUM_SIDEKICK_NAMES = 4;
// Entries of the string-id tables.
constexpr int FE_NUM_CHARACTER_NAMES = 13;
constexpr int FE_NUM_MODE_NAMES = 10;
constexpr int FE_NUM_TROPHY_NAMES = 13;
constexpr int FE_NUM_RANK_NAMES = 14;

// The colour of a highlighted menu item.
constexpr tzColour MenuHighliteColour = {{0x00, 0xA4, 0xE3, 0xB2}};

// ---- tables ----------------------------------------------------------------------

struct NameTeamEntry {
  const char* word;
  eTeamID team;
};
struct NameSidekickEntry {
  const char* word;
  eSidekickID sidekick;
};
struct TeamClassEntry {
  eTeamID team;
  eCharacterClass characterClass;
};

// The file-name words of the captain teams and the sidekicks, in id order.
extern const NameTeamEntry NameTeamTable[FE_NUM_TEAM_NAMES];
extern const NameSidekickEntry NameSidekickTable[FE_NUM_SIDEKICK_NAMES];
// The character class of each captain team.
extern const TeamClassEntry TeamID2CharacterClassTable[FE_NUM_TEAM_NAMES];
// String ids: each character's display name (by eCharacterClass), each mode's
// (by the front end's mode numbers: friendly, the eight cups, tournament),
// each trophy's and each place's.
extern const u32 CCToStringName[FE_NUM_CHARACTER_NAMES];
extern const u32 ModeToStringName[FE_NUM_MODE_NAMES];
extern const u32 TrophyTypeToStringName[FE_NUM_TROPHY_NAMES];
extern const u32 RankToRankString[FE_NUM_RANK_NAMES];

// ---- id conversions --------------------------------------------------------------

// The team and the sidekick kind a word names, ignoring letter case ("vantor",
// "nibbet" ...); TEAM_INVALID and SK_INVALID for any other text.
eTeamID ConvertToTeamID(const char* word);
eSidekickID ConvertToSidekickID(const char* word);
// The words of a team and of a sidekick ("fennet" ... "derivev", "nibbet" ...).
// An id without a row (a save may hold one) gives "", reported.
const char* GetTeamName(eTeamID team);
const char* GetSidekickName(eSidekickID sidekick);
// The class of a captain team, or of a sidekick; CHARACTER_CLASS_INVALID for
// an id without one.
eCharacterClass ConvertToCharacterClass(eTeamID team);
eCharacterClass ConvertToCharacterClass(eSidekickID sidekick);
// The display name of a captain team: its class's name, or the id of
// "NOT_YET_DEFINED" for a team without a class.
u32 GetLOCTeamName(eTeamID team);

// ---- portrait names --------------------------------------------------------------

namespace CaptainSidekickFilename {
enum Type : s32 {
  TYPE_INVALID = -1,
  TYPE_CAPTAIN = 0,
  TYPE_CAPTAIN_OUTLINE = 1,
  TYPE_CAPTAIN_FLASH = 2,
  TYPE_SIDEKICK = 3,
  TYPE_SIDEKICK_OUTLINE = 4,
};
// Writes the loading screens' texture name of a captain team (or, for the
// sidekick types, a sidekick) on the left or right side into the buffer, at
// most size characters with the terminator: "fe/loadingscreens/grumbo_r",
// "..._r_bg", "..._r_white".
void Build(Type type, char* buffer, int size, int index, int right);
}  // namespace CaptainSidekickFilename

// ---- menu item highlights ----------------------------------------------------------

// The open and close callbacks menus install on their items.  An item with a
// single highlight carries the component "high" on its slides, one with a
// double highlight the component "highlite".
namespace SingleHighlite {
constexpr const char* SLIDE_IN = "in";
constexpr const char* SLIDE_OUT = "out";
void OpenItem(TLComponentInstance* item);
void CloseItem(TLComponentInstance* item);
}  // namespace SingleHighlite

namespace DoubleHighlite {
constexpr const char* SLIDE_IN = "in";
constexpr const char* SLIDE_OUT = "out";
void OpenItem(TLComponentInstance* item);
void CloseItem(TLComponentInstance* item);
}  // namespace DoubleHighlite

// ---- input -----------------------------------------------------------------------

// When the front end is built: the front-end input reset, the main stick on
// the D-pad and auto-repeat on the four directions of every pad.
void EnableAutoPressed();
