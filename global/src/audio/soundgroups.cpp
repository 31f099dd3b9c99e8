// The sound groups and surface tables of characters and stadiums.
#include "global/src/audio/soundgroups.h"

#include <cstring>

#include "global/src/ai/character.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/soundtables.h"
#include "global/src/db/gameinfo.h"

namespace {

// The Gorath set's row of the character-and-surface table, after the
// thirteen field classes' rows.
constexpr u32 kGorathSurfaceRow = Audio::NUM_SURFACE_SOUND_SETS - 1;

// The stadiums' groups and surface tables, alike in both programs.
bool FindSharedStadiumSoundSetup(eStadiumID stadium, Audio::StadiumSoundSetup& setup);

}  // namespace

namespace Audio {

// Scans the table from the first row with an exact, case-sensitive comparison, so the first of two
// equal names wins. The result is an index into brevanneAudioGroups, not a group ID, and callers
// have to test for -1 before indexing with it.
s32 FindSoundGroupRow(const char* groupName) {
  if (groupName == nullptr) return -1;
  for (s32 row = 0; row < kBrevanneNumSoundGroups; ++row)
    if (std::strcmp(brevanneAudioGroups[row].szGroupName, groupName) == 0) return row;
  return -1;
}

// Each class leads to a fixed group name that is looked up again on every call. A result of -1 has
// two causes: the class has no case here, or its name is not in the built project's group table.
s32 GetCharacterSoundGroupFromCharClass(eCharacterClass characterClass) {
  switch (characterClass) {
    case SNOUTA: return FindSoundGroupRow("GRPChar_Snouta_SFX");
    case FENNET: return FindSoundGroupRow("GRPChar_Fennet_SFX");
    case HULGAR: return FindSoundGroupRow("GRPChar_HG_SFX");
    case CLANGOS: return FindSoundGroupRow("GRPChar_Cln_SFX");
    case DRUBBLE: return FindSoundGroupRow("GRPChar_Drubble_SFX");
    case BELMO: return FindSoundGroupRow("GRPChar_Belmo_SFX");
    case VANTOR: return FindSoundGroupRow("GRPChar_VANTOR_SFX");
    case QUERRA: return FindSoundGroupRow("GRPChar_Querra_SFX");
    case NIBBET: return FindSoundGroupRow("GRPChar_Nibbet_SFX");
    case SKELVIN: return FindSoundGroupRow("GRPChar_Skelvin_SFX");
    case GRUMBO: return FindSoundGroupRow("GRPChar_Grumbo_SFX");
    case POKKO: return FindSoundGroupRow("GRPChar_Pokko_SFX");
    // This name is the one that differs between the programs: "GRPChar_Super_SFX" in one,
    // "GRPChar_Derivev_SFX" in the other. Each name has to exist in its own project's table.
    case DERIVEV: return FindSoundGroupRow(SuperTeamCaptainGroup());
    default: return -1;
  }
}

bool FindStadiumSoundSetup(eStadiumID stadium, StadiumSoundSetup& setup) {
  // On false the caller's setup is left unwritten, so its fields must not be read.
  if (!FindSharedStadiumSoundSetup(stadium, setup)) return false;
  // Slot 1 is bound after the surface table in slot 0, which lets the stadium's own rows win. A
  // null result must not be stored, because it would wipe the pipe table that STAD_VANTOR_STADIUM
  // already has in this slot.
  if (SoundPropAccessor* own = GetStadiumOwnSoundPropTable(stadium)) setup.tables[1] = own;
  return true;
}

}  // namespace Audio

namespace {

bool FindSharedStadiumSoundSetup(eStadiumID stadium, Audio::StadiumSoundSetup& setup) {
  using namespace Audio;
  switch (stadium) {
    case STAD_VANTOR_STADIUM:
      setup = {"GRPStad_Pipeline_SFX", "GRPStad_Concrete_SFX", {gpSTADCONCRETESoundPropAccessor, gpSTADPIPESoundPropAccessor},
               SOUND_SURFACE_CONCRETE};
      return true;
    case STAD_QUERRA_NIBBET_STADIUM:
      setup = {"GRPStad_Palace_SFX", "GRPStad_Grass_SFX", {gpSTADGRASSSoundPropAccessor, nullptr}, SOUND_SURFACE_GRASS};
      return true;
    case STAD_HG_FENNET:
      setup = {"GRPStad_Ruvva_SFX", "GRPStad_Wood_SFX", {gpSTADWOODSoundPropAccessor, nullptr}, SOUND_SURFACE_WOOD};
      return true;
    case STAD_GRUMBO_STADIUM:
      setup = {"GRPStad_Underground_SFX", "GRPStad_Metal_SFX", {gpSTADMETALSoundPropAccessor, nullptr},
               SOUND_SURFACE_METAL};
      return true;
    case STAD_POKKO_STADIUM:
      setup = {"GRPStad_Pokko_SFX", "GRPStad_Grass_SFX", {gpSTADGRASSSoundPropAccessor, nullptr}, SOUND_SURFACE_GRASS};
      return true;
    case STAD_SUPER_STADIUM:
      setup = {"GRPStad_Super_SFX", "GRPStad_Rubber_SFX", {gpSTADRUBBERSoundPropAccessor, nullptr},
               SOUND_SURFACE_RUBBER};
      return true;
    case STAD_FORBIDDEN_DOME:
      setup = {"GRPStad_Underground_SFX", "GRPStad_Concrete_SFX", {gpSTADCONCRETESoundPropAccessor, nullptr},
               SOUND_SURFACE_CONCRETE};
      return true;
    default: return false;
  }
}

}  // namespace

// Only the surface of the stadium's setup matters here. Goalkeepers are sorted out first, then the
// Gorath class, and what remains must be a field class that can serve directly as a row number.
SoundPropAccessor* GetSoundPropTableFromPlayerStadium(eStadiumID stadium, eCharacterClass characterClass) {
  Audio::StadiumSoundSetup setup;
  if (!Audio::FindStadiumSoundSetup(stadium, setup)) return nullptr;
  const s32 surface = setup.surface;
  const s32 cc = characterClass;
  // The range test relies on the goalkeeper classes being numbered without a gap. Which keeper it
  // is makes no difference; the surface alone picks the table.
  if (cc >= FENNET_GOALIE && cc <= SUPERTEAM_GOALIE) {
    switch (setup.surface) {
      case Audio::SOUND_SURFACE_GRASS: return gpGURNIKGRASSSoundPropAccessor;
      case Audio::SOUND_SURFACE_METAL: return gpGURNIKMETALSoundPropAccessor;
      case Audio::SOUND_SURFACE_CONCRETE: return gpGURNIKCONCRETESoundPropAccessor;
      case Audio::SOUND_SURFACE_RUBBER: return gpGURNIKRUBBERSoundPropAccessor;
      case Audio::SOUND_SURFACE_WOOD: return gpGURNIKWOODSoundPropAccessor;
      case Audio::NUM_SOUND_SURFACE_KINDS: break;
    }
    return nullptr;
  }
  // Class 22 is not its own row number, so it is mapped to kGorathSurfaceRow before the
  // field-class range is tested.
  if (cc == Audio::GORATH_SOUND_CLASS)
    return Audio::surfaceSoundPropTables[kGorathSurfaceRow * Audio::NUM_SOUND_SURFACES + surface];
  if (cc < SNOUTA || cc >= NUM_FIELDER_CLASSES) return nullptr;
  // The table is flat, one run of surfaces per class. With five surfaces, class 3 on wood (4)
  // reads element 3 * 5 + 4 = 19.
  return Audio::surfaceSoundPropTables[cc * Audio::NUM_SOUND_SURFACES + surface];
}
