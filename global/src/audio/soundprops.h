// Sound-property tables and the sound project's define table: which kit sound
// each game sound type plays and how loud, and the names of every group and
// sound of the project with their kit IDs.  The tables are generated from
// content/audio/sounds.csv into each program (soundtables.h).
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/lunabox/src/plataudio/plataudio.h"

// ---- structs ---------------------------------------------------------------------

// One row of a sound-property table.
struct SoundProperties {
  const char* typeStr;     // the sound type, such as "CHARSFX_KICK_ATTEMPT"
  const char* sonoraStr;   // the kit sound it plays, such as "SFXCHAR_GEN_Kick"
  f32 fVolume;
  f32 fDelay;
  f32 fVolReverb;
  s32 volumeGroup;         // 1 effects, 2 crowd, 4 voices
  s32 priority;
};

// One row of the define table: a group or sound name and its kit ID.
struct SoundDefine {
  u32 ID;
  const char* name;
  u32 reserved;            // 0
};

// ---- the accessor ---------------------------------------------------------------------

// How the sound classes reach a table without knowing which: every table has
// its own class, all alike but for the constants.  A development tool may
// install other rows and put the compiled ones back.
class SoundPropAccessor {
public:
  // The row at index of the rows in use; null when index is not below GetNumSFX().
  virtual const SoundProperties* GetSoundProperty(u32 index) const = 0;
  virtual const SoundProperties* GetSoundPropTable() = 0;
  // The table's fixed row count.
  virtual u32 GetNumSFX() const = 0;
  // The table's name ("VANTORGRASS"), for the sound classes' warnings.
  virtual const char* GetSoundPropTableName() const = 0;
  // The authored file the table is made from ("vantorgrasssoundproperties.htm").
  virtual const char* GetHTMLFileName() const = 0;
  // True while the compiled rows are in use.
  virtual bool IsUsingOrigTable() const = 0;
  // Uses other rows (the caller keeps them alive).
  virtual void SetSoundPropTable(const SoundProperties* rows) { mpSoundProp = rows; }
  // Back to the compiled rows.
  virtual void ResetSoundPropTable() = 0;
  // The development reload's mark: this table was rebuilt in the current pass.
  bool IsReloaded() const { return mbIsReloaded; }
  void SetReloaded(bool reloaded) { mbIsReloaded = reloaded; }

protected:
  ~SoundPropAccessor() = default;

  const SoundProperties* mpSoundProp = nullptr;
  bool mbIsReloaded = false;
};

// ---- the generated tables --------------------------------------------------------------

// The project's define table: the group names with their group IDs, then the
// sound names with IDs 0 up.
extern const SoundDefine BrevanneSoundDefines[];
u32 GetNumSoundDefines();
// The project's group table, ended by a row with an empty name; IDs are
// resolved at audio start-up.
extern SndGroupData brevanneAudioGroups[];
// Every table's accessor, in the CSV's order.
extern SoundPropAccessor* const gSoundPropAccessors[];
