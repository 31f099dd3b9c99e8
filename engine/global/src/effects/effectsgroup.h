// Effect groups: the named bundles of template entries read from
// "art/effects/scripts.fx", with their bindings, render layers, lingering and
// terrain lists, and the game's lookup by name.
//
// Lookups: fxGetGroup answers null for an unknown name, so callers can test
// whether an optional group (a team's or a character's variant) exists.  Code
// that plays a named group straight away uses fxGetGroupOrEmpty, which
// reports the unknown name and hands back a group with no entries, so the
// effect simply plays nothing.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/math/vector.h"

class EffectsFileReader;

// ---- constants ---------------------------------------------------------------------

// Terrain names one "terrain" line may hold; further names are reported and ignored.
constexpr u32 FX_MAX_TERRAIN_NAMES = 256;
// Slots of the user effect factory table.
constexpr int FX_MAX_USER_EFFECT_TYPES = 3;
// Characters of a joint name once "bip01 " is put before it.
constexpr int FX_JOINT_NAME_LENGTH = 127;
// The lingering times that mean no lingering.
constexpr f32 FX_NO_LINGER = -1.0f;
// Where the match loads the groups from.
constexpr const char* FX_SCRIPTS_PATH = "art/effects/scripts.fx";

// ---- enums -------------------------------------------------------------------------

enum eFXBinding : s32 {
  FXBind_Emitter = 0,
  FXBind_Joint = 1,
  FXBind_Object = 2,
  FXBind_Num = 3
};

enum eJointBinding : s32 {
  JB_Normal = 0,  // at the joint
  JB_Ascend = 1,  // climbing the skeleton toward its root
  JB_Num = 2
};

// ---- terrain lists -----------------------------------------------------------------

// The terrains an entry plays on; shared by every entry whose "terrain" lines
// name the same terrains in the same order.
struct EffectsTerrainSpec {
  // True when the terrain hash is one of the list's (a linear search).
  bool HasTerrain(u32 id) const;

  u32* m_pTerrainIDs = nullptr;  // owned; tzStringLowerHash of each name
  u32 m_uNumTerrains = 0;
};

// ---- entries and groups --------------------------------------------------------------

// One template to play within a group, and where and how.
struct EffectsSpec {
  // The defaults: at the emitter, at once, layer 0, no lingering, all terrains.
  EffectsSpec();

  u32 m_uHashID;                // 0 for entries from the file
  EffectsTemplate* m_pTemplate; // not owned
  eFXBinding m_eAttach;
  u32 m_uJointID;               // tzStringLowerHash of "bip01 <joint>" for joint bindings
  f32 m_fDelay;                 // seconds before the system starts
  u32 m_uLayer;                 // render-list layer
  eJointBinding m_eJointBinding;
  f32 m_fJointVelocity;         // JB_Ascend climbing speed, units per second
  u8 m_bInFront;
  u8 m_bGround;                 // height from the effect's ground
  u8 m_bLight;                  // drawn as effect lights
  f32 m_fOffset;                // added to the emitter's height
  tzVector3 m_vLocalOffset;     // in the emitter's own frame
  EffectsTerrainSpec* m_pTerrainSpec;  // null: every terrain; not owned
  f32 m_fLingerStart;           // loop start, seconds; -1 none
  f32 m_fLingerEnd;             // loop end, seconds; -1 none
};

// A user effect's data read from a group (an extension point; none is registered).
class UserEffectSpec {
public:
  virtual ~UserEffectSpec() = default;
};

// Reads user effect entries of one kind; registered in gUserEffectTypes.
class UserEffectFactory {
public:
  virtual ~UserEffectFactory() = default;
  // The group keyword that introduces this kind.
  virtual const char* GetName() const = 0;
  // Reads an entry after its keyword; a new entry the group then owns, or null.
  virtual UserEffectSpec* ReadSpec(EffectsFileReader& reader) = 0;
};

extern UserEffectFactory* gUserEffectTypes[FX_MAX_USER_EFFECT_TYPES];
extern int gnUserEffectTypes;

// A named effect: its entries in file order.
struct EffectsGroup {
  u32 m_uHashID;               // tzStringHash of the lower-case name
  EffectsSpec* m_pSpecs;       // owned; null when there are none
  s32 m_nNumSpecs;
  u8 m_bIsLingering;           // some entry has m_fLingerStart >= 0
  UserEffectSpec** m_pUserSpecs;  // owned; null when there are none
  s32 m_nUserSpecs;
};

// ---- loading and lookup ------------------------------------------------------------

// Loads the scripts file (after the templates) into new tables.  False, with
// no tables made, when the file cannot be read; parse problems are reported
// and parsing goes on.
bool fxLoadGroupBundle(const char* path);
// The same on a tzMalloc'd buffer the caller hands over; the buffer is freed.
bool fxLoadGroupBundle(void* data, u32 size, const char* source = FX_SCRIPTS_PATH);

// The group whose tzStringHash is that of name exactly as given (names in the
// file are lower case); null when absent, when nothing is loaded or for a
// null name.  Silent: for callers that ask whether a group exists.
EffectsGroup* fxGetGroup(const char* name);
// As fxGetGroup, but never null: an unknown name is reported and gives the
// shared empty group, whose effect ends on its first update.
EffectsGroup* fxGetGroupOrEmpty(const char* name);
// The shared group with no entries.
EffectsGroup* fxGetEmptyGroup();

// True from fxLoadGroupBundle to fxUnloadGroups.
bool fxGroupsLoaded();

// Deletes every group, every terrain list and both tables (after every
// effect is gone, before the templates); always true, harmless when empty.
bool fxUnloadGroups();
