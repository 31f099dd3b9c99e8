// The front end's helper functions: the words, character classes and string
// ids of teams and sidekicks, the names of modes, trophies and ranks, the
// loading screens' portrait names, the open and close of highlighted menu
// items, and the menus' auto-repeat.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "global/src/ai/character.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/useroptions.h"

class TLComponentInstance;
class TLInstance;
class TLSlide;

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
// In the release program the next OpenItem of a highlight style after its
// TempDisableSound opens without "sfx_menu_highlight_open" and clears the
// mute, so the mute lasts one opening.
namespace SingleHighlite {
constexpr const char* SLIDE_IN = "in";
constexpr const char* SLIDE_OUT = "out";
void OpenItem(TLComponentInstance* item);
void CloseItem(TLComponentInstance* item);
void TempDisableSound();
extern bool TEMPDISABLESOUND;
}  // namespace SingleHighlite

namespace DoubleHighlite {
constexpr const char* SLIDE_IN = "in";
constexpr const char* SLIDE_OUT = "out";
void OpenItem(TLComponentInstance* item);
void CloseItem(TLComponentInstance* item);
void TempDisableSound();
extern bool TEMPDISABLESOUND;
}  // namespace DoubleHighlite

// ---- input -----------------------------------------------------------------------

// When the front end is built: the front-end input reset, the main stick on
// the D-pad and auto-repeat on the four directions of every pad.
void EnableAutoPressed();

// ---- the release program's helpers (fehelpers_release.cpp) ----------------------------

// Entries of the release tables.
constexpr int FE_NUM_MUSIC_STREAMS = 8;
constexpr int FE_NUM_STANDINGS_NAMES = FE_NUM_MODE_NAMES;
// The ini settings of the product's two titles on the memory card.
constexpr const char* FE_MEMCARD_TITLE_US_KEY = "memcardtitleus";
constexpr const char* FE_MEMCARD_TITLE_EU_KEY = "memcardtitleeu";
constexpr const char* FE_MEMCARD_TITLE_DEFAULT = "Matchday";
// The snapshot file in the host folder, and when in a match it is taken.
constexpr const char* FE_SNAPSHOT_FILE = "gamesnapshot.txt";
constexpr f32 FE_SNAPSHOT_TIME = 5.0f;

// The save header's title and comment in the current language: the
// American title for English and Japanese, the European one for the rest
// (both ini settings); the comment's words (Japanese: 14 Shift-JIS bytes).
const char* GetMemCardTitle();
const char* GetMemCardDescription();

// The front end's music: the streams of the menus by index (0 the main menu,
// 2 and 3 the cups, 4 the tournament, 5 the lessons, 6 the trophy room, 7 the
// options) on the track "FE".
class FEMusic {
public:
  // Starts the index's stream unless it is the one last started here, so
  // coming back to a menu does not restart its music.  An index outside the
  // table starts nothing (reported).
  static void StartStreamIfDifferent(int index);
  // Stops the "FE" track at once and forgets the stream.
  static void StopStream();
  // Fades the "FE" track out over that many milliseconds and forgets the
  // stream.
  static void FadeOutStream(u32 milliseconds);
  // The next start always plays.
  static void ResetCurrentFEStreamHash();
  // The stream of an index; null outside the table.
  static const char* StreamName(int index);

  // Lower-case name hash of the stream last started here; 0 for none.
  static u32 mCurrentFEStreamHash;
};

// The stream played when a battle or super cup is won; null (nothing plays)
// for any other value, which a save may hold.
const char* GetCupStreamName(eTrophyType trophy);

// The characters' front-end sounds: each plays its event and returns its
// name; null and silent for a value without one.
class FECharacterSound {
public:
  static const char* PlayCaptainSlideIn(eTeamID team);
  static const char* PlayCaptainName(eTeamID team);
  static const char* PlaySidekickName(eSidekickID sidekick);
};

// String ids (lower-case hashes) of game values; "NOT_YET_DEFINED" for a
// value outside the tables (saves hold these values).
u32 GetLOCRank(int position);
u32 GetLOCDifficultyName(eSkillLevel level);
u32 GetLOCTrophyName(eTrophyType trophy);
u32 GetLOCModeName(eGameModes mode);
u32 GetLOCStandingsName(eGameModes mode);
// The super team's captain: its mystery id when mystery is set, the hidden
// name's id when hidden is set while the super team is locked.
u32 GetLOCCharacterName(eTeamID team, bool mystery, bool hidden);
u32 GetLOCSidekickName(eSidekickID sidekick);
u32 GetStadiumStringID(eStadiumID stadium);

// The two fixed ids of the super team's captain.
extern const u32 FE_LOC_MYSTERY_CAPTAIN;
extern const u32 FE_LOC_HIDDEN_CAPTAIN;
// The standings' names of the modes (the friendly's is its mode name).
extern const u32 StandingsToStringName[FE_NUM_STANDINGS_NAMES];

// The first child of the slide whose name hash is name's lower-case hash;
// null without children or a match.
TLInstance* FindComponent(TLSlide* slide, const char* name);

// The match's memory snapshot when "domemsnapshot" is set: one line a match
// appended to "gamesnapshot.txt" in the host folder, FE_SNAPSHOT_TIME into it.
class TakeGameMemSnapshot {
public:
  // A new match: the snapshot may be taken again.
  static void ResetTimers();
  // Advances the timer while no snapshot is taken; at FE_SNAPSHOT_TIME writes
  // it and marks it taken.
  static void Update(float dt);
  // The header when the file is new, then the line of the sides, the stadium
  // and the heaps' free memory.
  static void WriteToDisk();

  static bool gTakenSnapshot;
  static f32 gTimeElapsed;
};
