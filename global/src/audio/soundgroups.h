// The sound groups and surface tables of a match's characters and stadium:
// which row of the sound project's group table a character class or a
// stadium loads, which stadium tables the stadium sound set is bound to, and
// which character-and-surface table each character class takes in a stadium.
// The audio loader (audioloader.h) pushes and binds what these name.
#pragma once

#include "engine/global/src/core/types.h"

class SoundPropAccessor;
enum eCharacterClass : s32;
enum eStadiumID : s32;

namespace Audio {

// ---- constants --------------------------------------------------------------------

// The surfaces of the character-and-surface tables, in their column order.
enum SoundSurface : s32 {
  SOUND_SURFACE_GRASS = 0,
  SOUND_SURFACE_METAL = 1,
  SOUND_SURFACE_CONCRETE = 2,
  SOUND_SURFACE_RUBBER = 3,
  SOUND_SURFACE_WOOD = 4,
  NUM_SOUND_SURFACE_KINDS = 5,
};

// The class of the boss's table, one past the last character class.
constexpr s32 GORATH_SOUND_CLASS = 22;
// At most this many stadium tables are bound to the stadium sound set.
constexpr u32 MAX_STADIUM_TABLES = 2;

// ---- records ----------------------------------------------------------------------

// What a stadium loads and binds.
struct StadiumSoundSetup {
  const char* stadiumGroup;
  const char* surfaceGroup;
  // Bound to the stadium sound set in this order (a later one wins); null
  // after the last.
  SoundPropAccessor* tables[MAX_STADIUM_TABLES];
  SoundSurface surface;
};

// ---- lookups ----------------------------------------------------------------------

// The row of the named group in the project's group table, -1 for none.
s32 FindSoundGroupRow(const char* groupName);
// The row of a field character's group (captains and sidekicks alike), -1
// for a class without one.
s32 GetCharacterSoundGroupFromCharClass(eCharacterClass characterClass);
// The stadium's groups and tables; false for a stadium outside the table.
bool FindStadiumSoundSetup(eStadiumID stadium, StadiumSoundSetup& setup);

// What the two programs' sound projects hold apart (soundgroups_dev.cpp,
// soundgroups_release.cpp):
// the group of the super team's captain;
const char* SuperTeamCaptainGroup();
// the stadium's own table, bound after its surface table (null for none);
SoundPropAccessor* GetStadiumOwnSoundPropTable(eStadiumID stadium);
// the super team's robot goalkeeper's table, bound after its surface table
// (null for none).
SoundPropAccessor* GetRobotGoalieSoundPropTable();

}  // namespace Audio

// The character-and-surface table of a class in a stadium: the Gurnik table
// of the stadium's surface for a goalkeeper class, the Gorath table for
// GORATH_SOUND_CLASS, the class's own row otherwise (the super team's for
// DERIVEV); null for a stadium or class outside the tables.
SoundPropAccessor* GetSoundPropTableFromPlayerStadium(eStadiumID stadium, eCharacterClass characterClass);
