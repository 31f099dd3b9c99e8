// The character templates and the making of the match's ten characters.
//
// A fixed table describes every field-player class by its files (model,
// blend model, textures, animation triggers, skeleton, animations, bone
// volumes, tuning file, retarget map); one row describes the goalkeeper, whose
// nine skins differ by texture only.  The first character of a class loads
// the files into a template that every character of the class shares.  The
// AI loader makes the ten characters in a fixed order at their kick-in
// positions and wires them into the teams; DestroyCharacters deletes them, the
// templates and the animation tag interpreter.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/loader/inventory.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/sanim/animretarget.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/character.h"
#include "global/src/db/gameinfo.h"

class BrevanneAnimTagScriptInterpreter;
struct AnimTriggerCallbackInfo;
class CharacterPhysicsData;
class Goalie;
class SoundPropAccessor;
class cFielder;

// ---- constants -------------------------------------------------------------------

// Goalkeeper skins: goalkeeper class - FENNET_GOALIE.
constexpr int NUM_GOALIE_SKINS = NUM_CHARACTER_CLASSES - NUM_FIELDER_CLASSES;
// A team-colour swap that is not made.
constexpr u32 CHARACTER_NO_TEXTURE_SWAP = 0xFFFFFFFFu;
// A goalkeeper texture name is looked for within this many characters.
constexpr int CHARACTER_TEXTURE_NAME_LIMIT = 100;
// Where the characters stand when they are made (z 0; away x negated).
constexpr f32 CHARACTER_START_X = 1.5f;
constexpr f32 GOALIE_START_X = 18.0f;

// ---- the class table -------------------------------------------------------------

typedef void (*tAnimTriggerCallback)(const AnimTriggerCallbackInfo* info);

// One character class's files.
struct tCharacterTemplateInfo {
  const char* szCharName;
  eClassTypes classType;
  const char* szModelFilename;
  const char* szBlendedModelFilename;
  const char* szTextureFilename;
  const char* szTriggerFilename;
  tAnimTriggerCallback pTriggerCallback;   // not read by the creation
  const char* szHierarchyFilename;
  const char* szHierarchy;
  const AnimProperties* pAnimProperties;
  s32 nNumAnimProperties;
  const char* szAnimFilename;
  const char* szEffectsName;
  const SoundPropAccessor* pSFXPropAccessor;
  const char* szPhysicsFilename;
  const char* szTweaksFilename;
  const char* szAnimRetargetFilename;      // null: no retarget map
};

// The 13 field-player classes, by class; the goalkeeper.
extern const tCharacterTemplateInfo g_aCharacterTemplateInfo[NUM_FIELDER_CLASSES];
extern const tCharacterTemplateInfo g_GoalieTemplateInfo;

// One goalkeeper skin: its name, texture bundle, and whether it is loaded.
struct tGoalieTextureInfo {
  const char* szName;
  const char* szTextureFilename;
  u8 bLoaded;
};

// Index: goalkeeper class - FENNET_GOALIE.
extern tGoalieTextureInfo g_GoalieTextureInfo[NUM_GOALIE_SKINS];

// ---- templates ---------------------------------------------------------------------

// A class's loaded files, shared by every character of the class.
struct tCharacterTemplate {
  u32 nCharacterModelID[NUM_CHARACTER_MODEL_TYPES] = {};   // rigid, blend
  u32 uAnimInventoryHashID = 0;       // lower-case name hash of the animation file
  u8 bAnimInventoryCopy = false;      // the animation inventory is another template's
  cInventory<cSHierarchy>* pHierarchyInventory = nullptr;
  cAnimInventory* pAnimInventory = nullptr;
  CharacterPhysicsData* pPhysicsData = nullptr;
  cInventory<AnimRetargetList>* pAnimRetargetListInventory = nullptr;   // null: no retarget map
};

extern tCharacterTemplate* g_aCharacterTemplates[NUM_FIELDER_CLASSES];
extern tCharacterTemplate* g_GoalieTemplate;
// The animation tag interpreter the characters' triggers run in, while the
// characters exist.
extern BrevanneAnimTagScriptInterpreter* g_pAnimScriptInterp;

// ---- the match's classes -----------------------------------------------------------

// The classes of one match: captain, sidekick and goalkeeper skin of each side.
struct tMatchCharacterClasses {
  eCharacterClass captain[2];
  eCharacterClass sidekick[2];
  eCharacterClass goalie[2];
};

// The goalkeeper skin that goes with a captain class: the captain's own, or
// VANTOR_GOALIE for a class without one.
eCharacterClass GetGoalieClassForCaptain(eCharacterClass captain);
// The classes of a match of these teams and sidekick kinds: with allCaptains
// every sidekick is its side's captain class; a DERIVEV home captain makes the
// home sidekicks DERIVEV, else a DERIVEV away captain the away sidekicks.
tMatchCharacterClasses ChooseMatchCharacterClasses(const eTeamID team[2], const eSidekickID sidekick[2],
                                                   bool allCaptains);

// The names of a sidekick's team-colour swap for a captain class.
struct tSidekickSwapNames {
  char szTexture[64];        // the captain team's texture ("s_k/s_k", "clang_k/clang_k")
  char szFile[96];           // the bundle's file on the disc ("art/characters/...")
  char szBundle[96];         // the bundle as loaded ("characters/...")
  char szNormalTexture[64];  // the texture it replaces ("s/s_vantor", "s/clang_vantor")
};

// False for a VANTOR captain (sidekicks wear its colours already).
bool GetSidekickSwapNames(eCharacterClass cc, eCharacterClass captaincc, tSidekickSwapNames* out);
// The lower-case name hash of a texture file's name without the part up to
// and including the first '/' and from the first '.' on
// ("characters/vantorgoalie/vantorgoalie.glt" gives the hash of
// "vantorgoalie/vantorgoalie"); 0 when no '.' comes within 100 characters.
u32 GetGoalieTextureID(const char* szTextureFilename);

// ---- creation ---------------------------------------------------------------------

// The ten characters of the match the game information describes, in their
// teams at their start positions; called by the AI loader after the ball.
void CreateCharacters();
// One field player (a goalkeeper class goes to CreateGoalie), its class's
// template loaded on first use.  Null (reported) when the class's skeleton
// or its first animation is missing: such a character cannot be posed.
cFielder* CreateCharacter(int nPlayerID, int nTeamID, eCharacterClass cc, bool bForViewer = false);
// A field player with its captain team's colours swapped in.
cFielder* CreateSidekick(int nPlayerID, int nTeamID, eCharacterClass cc, eCharacterClass captaincc,
                         bool bForViewer = false);
// A goalkeeper in the skin of goalkeeper class gcc (null as above).
Goalie* CreateGoalie(eCharacterClass gcc, bool bForViewer = false);
// The template of a class, loaded from its row on first use; null for a class
// out of range.
tCharacterTemplate* GetCharacterTemplate(eCharacterClass cc);

// The character's entry 0-9 in g_pCharacters, or -1.
int GetCharacterIndex(const cCharacter* character);
// The entry of side 0's goalkeeper (8) for side 0, else side 1's (9); -1
// when absent.
int GetGoalieIndex(int side);
