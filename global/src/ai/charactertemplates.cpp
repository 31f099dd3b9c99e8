// The character templates and the making of the match's ten characters.
#include "global/src/ai/charactertemplates.h"

#include <cstdio>
#include <cstring>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/script/bytecode.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/decisionentity.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/team.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/audioloader.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/physics/characterphysicsdata.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/animtagscriptinterpreter.h"
#include "global/src/triggers/charactertriggers.h"
#include "sdk/os/os.h"

// ---- the class table -------------------------------------------------------------

// The files of a field-player class named N all follow one pattern.
#define MD_FIELDER_ROW(name, effects, callback, physics, tweaks)                                               \
  {name, FIELDER, "characters/" name "/" name ".glg", "characters/" name "/" name "_blend.glg",                \
   "characters/" name "/" name ".glt", "art/animation/" name ".trg", callback, "art/animation/" name ".shier", \
   name, GLOBALAnimProperties, NUM_GLOBAL_ANIM_PROPERTIES, "art/animation/" name ".sanim", effects, nullptr,    \
   physics, tweaks, "art/characters/" name "/animretarget/" name ".bin"}

// Indexed directly by eCharacterClass, so the rows must keep the enum's order: row 3, "clango",
// serves CLANGOS and row 12, "superteam", serves DERIVEV. The name is pasted into the model,
// texture, trigger, skeleton, animation and retarget paths, so changing it redirects all of them.
// The physics and tweaks files are spelled out because they need not follow the name: belmo uses
// vantor.cph and hulgar uses hg.ini.
const tCharacterTemplateInfo g_aCharacterTemplateInfo[NUM_FIELDER_CLASSES] = {
    MD_FIELDER_ROW("snouta", "vantor", AnimTriggerCallback_VANTOR, "art/animation/snouta.cph", "snouta.ini"),
    MD_FIELDER_ROW("fennet", "fennet", AnimTriggerCallback_VANTOR, "art/animation/fennet.cph", "fennet.ini"),
    MD_FIELDER_ROW("hulgar", "hulgar", AnimTriggerCallback_VANTOR, "art/animation/Hulgar.cph", "hg.ini"),
    MD_FIELDER_ROW("clango", "clango", AnimTriggerCallback_VANTOR, "art/animation/clango.cph", "clangos.ini"),
    MD_FIELDER_ROW("drubble", "vantor", AnimTriggerCallback_VANTOR, "art/animation/drubble.cph", "drubble.ini"),
    MD_FIELDER_ROW("belmo", "belmo", nullptr, "art/animation/vantor.cph", "belmo.ini"),
    MD_FIELDER_ROW("vantor", "vantor", AnimTriggerCallback_VANTOR, "art/animation/vantor.cph", "vantor.ini"),
    MD_FIELDER_ROW("querra", "querra", AnimTriggerCallback_VANTOR, "art/animation/querra.cph", "querra.ini"),
    MD_FIELDER_ROW("nibbet", "nibbet", AnimTriggerCallback_VANTOR, "art/animation/nibbet.cph", "nibbet.ini"),
    MD_FIELDER_ROW("skelvin", "skelvin", nullptr, "art/animation/skelvin.cph", "skelvin.ini"),
    MD_FIELDER_ROW("grumbo", "grumbo", nullptr, "art/animation/grumbo.cph", "grumbo.ini"),
    MD_FIELDER_ROW("pokko", "pokko", AnimTriggerCallback_VANTOR, "art/animation/pokko.cph", "pokko.ini"),
    MD_FIELDER_ROW("superteam", "superteam", nullptr, "art/animation/superteam.cph", "superteam.ini"),
};

#undef MD_FIELDER_ROW

// One row serves all nine goalkeeper classes, which share the model, skeleton, animations and
// tweaks and differ by texture. The null at the end means there is no retarget file, so
// LoadTemplate makes no retarget inventory. CreateGoalie also derives from the texture file name
// here the ID of the texture that a skin replaces.
const tCharacterTemplateInfo g_GoalieTemplateInfo = {
    "vantorgoalie", GOALIE, "characters/vantorgoalie/vantorgoalie.glg",
    "characters/vantorgoalie/vantorgoalie_blend.glg", "characters/vantorgoalie/vantorgoalie.glt",
    "art/animation/vantorgoalie.trg", nullptr, "art/animation/vantorgoalie.shier", "vantorgoalie",
    GOALIEAnimProperties, NUM_GOALIE_ANIM_PROPERTIES, "art/animation/vantorgoalie.sanim", "vantor", nullptr,
    "art/animation/vantorgoalie.cph", GOALIETWEAKS_FILE_NAME, nullptr};

// The trailing 0 is bLoaded: no skin's texture bundle is loaded at the start.
#define MD_GOALIE_SKIN(name) {name, "characters/" name "/" name ".glt", 0}

// Indexed by class minus NUM_FIELDER_CLASSES, so the order must follow the goalkeeper part of the
// enum: QUERRA_GOALIE is 17, and 17 - 13 gives entry 4, "querragoalie". The table is not const
// because CreateGoalie records in it which bundles are loaded.
tGoalieTextureInfo g_GoalieTextureInfo[NUM_GOALIE_SKINS] = {
    MD_GOALIE_SKIN("fennetgoalie"),  MD_GOALIE_SKIN("hulgargoalie"), MD_GOALIE_SKIN("belmogoalie"),
    MD_GOALIE_SKIN("vantorgoalie"),  MD_GOALIE_SKIN("querragoalie"), MD_GOALIE_SKIN("skelvingoalie"),
    MD_GOALIE_SKIN("grumbogoalie"),  MD_GOALIE_SKIN("pokkogoalie"),  MD_GOALIE_SKIN("superteamgoalie"),
};

#undef MD_GOALIE_SKIN

// Filled on demand by GetCharacterTemplate and emptied by DestroyCharacters; a null entry is a
// class not loaded yet. The templates own what their characters point into.
tCharacterTemplate* g_aCharacterTemplates[NUM_FIELDER_CLASSES] = {};
// The single template behind every goalkeeper class, made at the first request for one of them.
tCharacterTemplate* g_GoalieTemplate = nullptr;
// Must exist before a template is loaded: LoadTemplate attaches animation triggers only when it is
// set, and a template already loaded is not visited again.
BrevanneAnimTagScriptInterpreter* g_pAnimScriptInterp = nullptr;

namespace {

// Field players are made at these y positions by player ID.
constexpr f32 kStartY[g_nNumFieldersPerTeam] = {1.5f, -1.5f, 0.0f, 2.5f};

// NUM_FIELDER_CLASSES shares the value 13 with FENNET_GOALIE, so field players are 0 to 12 and
// goalkeepers 13 to 21. CHARACTER_CLASS_INVALID (-1) fails both tests.
bool IsFielderClass(eCharacterClass cc) { return cc >= 0 && cc < NUM_FIELDER_CLASSES; }
bool IsGoalieClass(eCharacterClass cc) { return cc >= NUM_FIELDER_CLASSES && cc < NUM_CHARACTER_CLASSES; }

// The model's identifier in the graphics inventory; 0 (reported) when it
// cannot be loaded.
u32 LoadModelID(const char* name) {
  glModel* model = glLoadModel(name, nullptr);
  if (model == nullptr) {
    OSReport("Error: character model \"%s\" could not be loaded\n", name);
    return 0;
  }
  return model->id;
}

// Probes by opening the file and closing it at once; nothing is read.
bool FileExists(const char* path) {
  tzFile* file = tzOpen(path);
  if (file == nullptr) return false;
  tzClose(file);
  return true;
}

// Fills a template from a row (see the header); cc is the class it is for.
void LoadTemplate(tCharacterTemplate* t, const tCharacterTemplateInfo& row, eCharacterClass cc) {
  // A model that fails to load leaves ID 0 here and loading goes on; the character's constructor
  // takes 0 in the blend slot as no blend model.
  t->nCharacterModelID[CharModel_Rigid] = LoadModelID(row.szModelFilename);
  t->nCharacterModelID[CharModel_Blend] = LoadModelID(row.szBlendedModelFilename);

  t->pHierarchyInventory = new cInventory<cSHierarchy>();
  LoadHierarchyInventory(t->pHierarchyInventory, row.szHierarchyFilename);

  t->pPhysicsData = new CharacterPhysicsData();
  LoadCharacterPhysicsElements(row.szPhysicsFilename, t->pPhysicsData);

  // Inventories are matched by this hash of the file name, so the name itself need not be kept in
  // the template.
  t->uAnimInventoryHashID = tzStringLowerHash(row.szAnimFilename);
  // Another class with the same animation file shares its inventory.
  tCharacterTemplate* owner = nullptr;
  // The caller has already stored t in its table, so t meets itself here and is skipped. A
  // candidate without an inventory is skipped too, since it has nothing to share. One that is
  // itself a copy will do, because it holds the same pointer as its owner.
  for (int other = 0; other < NUM_FIELDER_CLASSES && owner == nullptr; ++other) {
    tCharacterTemplate* candidate = g_aCharacterTemplates[other];
    if (other != cc && candidate != nullptr && candidate != t && candidate->pAnimInventory != nullptr &&
        candidate->uAnimInventoryHashID == t->uAnimInventoryHashID)
      owner = candidate;
  }
  // The goalkeepers' template lies outside the class table, so it needs its own test, made only
  // when no field-player class matched.
  if (owner == nullptr && g_GoalieTemplate != nullptr && g_GoalieTemplate != t &&
      g_GoalieTemplate->pAnimInventory != nullptr && g_GoalieTemplate->uAnimInventoryHashID == t->uAnimInventoryHashID)
    owner = g_GoalieTemplate;
  if (owner != nullptr) {
    // Only the pointer is taken. The flag tells DestroyTemplate to leave the inventory to its
    // owner; without it the same inventory would be destroyed twice. The triggers are not set up
    // again, as that step belongs to the template that loads the file.
    t->pAnimInventory = owner->pAnimInventory;
    t->bAnimInventoryCopy = true;
  } else {
    t->pAnimInventory = CreateAnimInventory(row.nNumAnimProperties, row.pAnimProperties);
    // The bundle goes in before the triggers, which are attached to the animations held in
    // m_pSAnimInventory.
    t->pAnimInventory->AddAnimBundle(row.szAnimFilename);
    t->bAnimInventoryCopy = false;
    if (g_pAnimScriptInterp != nullptr)
      g_pAnimScriptInterp->SetupAnimationTriggers(row.szTriggerFilename, t->pAnimInventory->m_pSAnimInventory);
  }

  // Field-player rows name a retarget file; the goalkeeper row has null and skips this step.
  if (row.szAnimRetargetFilename != nullptr) {
    t->pAnimRetargetListInventory = new cInventory<AnimRetargetList>();
    LoadRetargetInventory(t->pAnimRetargetListInventory, row.szAnimRetargetFilename);
  }
}

// Takes the pointer by reference and clears the caller's variable, so a later GetCharacterTemplate
// loads the class afresh. No character made from the template may still exist, since its skeleton,
// animations and physics data go here.
void DestroyTemplate(tCharacterTemplate*& t) {
  if (t == nullptr) return;
  delete t->pHierarchyInventory;
  // Copies leave the inventory alone, so owner and copies can be destroyed in any order.
  if (!t->bAnimInventoryCopy) DestroyAnimInventory(t->pAnimInventory);
  delete t->pPhysicsData;
  delete t->pAnimRetargetListInventory;
  delete t;
  t = nullptr;
}

// The class's skeleton; null (reported) when its file lacks it.
const cSHierarchy* FindTemplateHierarchy(const tCharacterTemplate* t, const tCharacterTemplateInfo& row) {
  const cSHierarchy* hierarchy = FindHierarchy(t->pHierarchyInventory, tzStringHash(row.szHierarchy));
  if (hierarchy == nullptr)
    OSReport("Error: skeleton \"%s\" is not in \"%s\": no %s is made\n", row.szHierarchy, row.szHierarchyFilename,
             row.szCharName);
  else if (t->pAnimInventory->m_pSAnims[0] == nullptr)
    OSReport("Error: \"%s\" holds no animation of row 0: no %s is made\n", row.szAnimFilename, row.szCharName);
  // A skeleton is returned even when the animation of row 0 is missing and has been reported, so a
  // non-null result is not enough: both callers test m_pSAnims[0] as well.
  return hierarchy;
}

// The sound player's set-up, unless audio is off: initialised, with the
// character's body as the position of its sounds (no class has a sound
// property accessor).
void SetupCharacterSound(cCharacter* character, const tCharacterTemplateInfo& row) {
  // Field players and goalkeepers both come through here, and a character without a sound player
  // is left as it is.
  if (AudioLoader::gbDisableAudio || character->m_pCharacterSFX == nullptr) return;
  character->m_pCharacterSFX->Init();
  character->m_pCharacterSFX->mpPhysObj = character->m_pPhysicsCharacter;
}

// Places a new character: position, and for a field player its entry, sound
// group, team slot and team.
void PlaceCharacter(cPlayer* player, const tzVector3& position, cTeam* team, int slot) {
  player->SetPosition(position);
  // Without a team the player is still positioned, and its m_pTeam is set to null.
  if (team != nullptr) team->SetPlayer(player, slot);
  player->m_pTeam = team;
}

}  // namespace

// ---- the match's classes -----------------------------------------------------------

eCharacterClass GetGoalieClassForCaptain(eCharacterClass captain) {
  // Nine classes have a goalkeeper of their own. SNOUTA, CLANGOS, DRUBBLE and NIBBET, like any
  // value outside the list, get VANTOR_GOALIE.
  switch (captain) {
    case FENNET: return FENNET_GOALIE;
    case HULGAR: return HULGAR_GOALIE;
    case BELMO: return BELMO_GOALIE;
    case VANTOR: return VANTOR_GOALIE;
    case QUERRA: return QUERRA_GOALIE;
    case SKELVIN: return SKELVIN_GOALIE;
    case GRUMBO: return GRUMBO_GOALIE;
    case POKKO: return POKKO_GOALIE;
    case DERIVEV: return SUPERTEAM_GOALIE;
    default: return VANTOR_GOALIE;
  }
}

// Works on plain values and loads nothing. The goalkeeper follows from the captain alone, so
// changing the sidekick below does not affect it.
tMatchCharacterClasses ChooseMatchCharacterClasses(const eTeamID team[2], const eSidekickID sidekick[2],
                                                   bool allCaptains) {
  tMatchCharacterClasses classes;
  for (int side = 0; side < 2; ++side) {
    classes.captain[side] = ConvertToCharacterClass(team[side]);
    classes.sidekick[side] = ConvertToCharacterClass(sidekick[side]);
    classes.goalie[side] = GetGoalieClassForCaptain(classes.captain[side]);
    // A sidekick class equal to the captain's is the signal CreateCharacters reads to make the
    // whole field side from the captain's class, without swapped textures.
    if (allCaptains) classes.sidekick[side] = classes.captain[side];
  }
  // DERIVEV as captain of side 0 becomes its own sidekick too; side 1 is tested only when side 0's
  // captain is another class.
  if (classes.captain[0] == DERIVEV) {
    classes.sidekick[0] = DERIVEV;
  } else if (classes.captain[1] == DERIVEV) {
    classes.sidekick[1] = DERIVEV;
  }
  return classes;
}

// Builds the names for a sidekick in its captain's colours. NIBBET under BELMO gives texture
// "nibbet_belmo/nibbet_belmo", bundle "characters/nibbet/nibbet_belmo.glt" and, as the texture to
// replace, "nibbet/nibbet_vantor". That last name shows why a VANTOR captain needs no swap: the
// result is then false and *out is not written.
bool GetSidekickSwapNames(eCharacterClass cc, eCharacterClass captaincc, tSidekickSwapNames* out) {
  if (captaincc == VANTOR) return false;
  const char* S = GetCharacterName(cc);
  const char* K = GetCharacterName(captaincc);
  // This class's directory is "clango" but its texture files start with "clang_", so the general
  // pattern would miss them. Under BELMO the file is "art/characters/clango/clang_belmo.glt".
  if (cc == CLANGOS) {
    std::snprintf(out->szTexture, sizeof(out->szTexture), "clang_%s/clang_%s", K, K);
    std::snprintf(out->szFile, sizeof(out->szFile), "art/characters/%s/clang_%s.glt", S, K);
    std::snprintf(out->szBundle, sizeof(out->szBundle), "characters/%s/clang_%s.glt", S, K);
    std::snprintf(out->szNormalTexture, sizeof(out->szNormalTexture), "%s/clang_vantor", S);
  } else {
    std::snprintf(out->szTexture, sizeof(out->szTexture), "%s_%s/%s_%s", S, K, S, K);
    // The same file is named twice: FileExists opens it with the "art/" prefix, while
    // glLoadTextureBundle is given the path without it, as in the class table.
    std::snprintf(out->szFile, sizeof(out->szFile), "art/characters/%s/%s_%s.glt", S, S, K);
    std::snprintf(out->szBundle, sizeof(out->szBundle), "characters/%s/%s_%s.glt", S, S, K);
    std::snprintf(out->szNormalTexture, sizeof(out->szNormalTexture), "%s/%s_vantor", S, S);
  }
  return true;
}

// Turns a bundle path into a texture ID by dropping the first directory and the extension, then
// hashing the rest: "characters/belmogoalie/belmogoalie.glt" becomes "belmogoalie/belmogoalie".
// Without a slash the whole string is used.
u32 GetGoalieTextureID(const char* szTextureFilename) {
  const char* slash = std::strchr(szTextureFilename, '/');
  const char* start = slash != nullptr ? slash + 1 : szTextureFilename;
  char name[CHARACTER_TEXTURE_NAME_LIMIT + 1];
  // The dot must come within the first CHARACTER_TEXTURE_NAME_LIMIT characters, which keeps the
  // copy and its terminator inside name. With no dot in that range the result is 0.
  for (int i = 0; i < CHARACTER_TEXTURE_NAME_LIMIT && start[i] != '\0'; ++i) {
    if (start[i] == '.') {
      std::memcpy(name, start, i);
      name[i] = '\0';
      return tzStringLowerHash(name);
    }
  }
  return 0;
}

// ---- templates ---------------------------------------------------------------------

tCharacterTemplate* GetCharacterTemplate(eCharacterClass cc) {
  // Whichever goalkeeper class asks first causes the load; the others get the same template. Skin
  // textures are not loaded here but in CreateGoalie.
  if (IsGoalieClass(cc)) {
    if (g_GoalieTemplate == nullptr) {
      g_GoalieTemplate = new tCharacterTemplate();
      LoadTemplate(g_GoalieTemplate, g_GoalieTemplateInfo, cc);
    }
    return g_GoalieTemplate;
  }
  // Any value outside both ranges gives null, which CreateCharacter passes on as no character.
  if (!IsFielderClass(cc)) return nullptr;
  if (g_aCharacterTemplates[cc] == nullptr) {
    const tCharacterTemplateInfo& row = g_aCharacterTemplateInfo[cc];
    glLoadTextureBundle(row.szTextureFilename);
    g_aCharacterTemplates[cc] = new tCharacterTemplate();
    LoadTemplate(g_aCharacterTemplates[cc], row, cc);
  }
  return g_aCharacterTemplates[cc];
}

// ---- creation ---------------------------------------------------------------------

cFielder* CreateCharacter(int nPlayerID, int nTeamID, eCharacterClass cc, bool bForViewer) {
  if (IsGoalieClass(cc)) {
    CreateGoalie(cc, bForViewer);
    return nullptr;
  }
  tCharacterTemplate* t = GetCharacterTemplate(cc);
  if (t == nullptr) return nullptr;
  const tCharacterTemplateInfo& row = g_aCharacterTemplateInfo[cc];
  const cSHierarchy* hierarchy = FindTemplateHierarchy(t, row);
  // Without its skeleton a class cannot be posed: no character is made.
  if (hierarchy == nullptr || t->pAnimInventory->m_pSAnims[0] == nullptr) return nullptr;
  const AnimRetargetList* retarget = FirstRetargetList(t->pAnimRetargetListInventory);
  // Each fielder gets its own tweaks object, read from the class's file and initialised before the
  // constructor receives it.
  FielderTweaks* tweaks = new FielderTweaks(row.szTweaksFilename);
  tweaks->Init();
  cFielder* fielder = new cFielder(nPlayerID, nTeamID, cc, t->nCharacterModelID, hierarchy, t->pAnimInventory,
                                   t->pPhysicsData, tweaks, retarget);
  // Points at the string in the constant class table, so the character neither copies nor frees
  // it.
  fielder->m_szEffectsName = row.szEffectsName;
  SetupCharacterSound(fielder, row);
  return fielder;
}

cFielder* CreateSidekick(int nPlayerID, int nTeamID, eCharacterClass cc, eCharacterClass captaincc, bool bForViewer) {
  cFielder* fielder = CreateCharacter(nPlayerID, nTeamID, cc, bForViewer);
  if (fielder == nullptr) return nullptr;
  bool ready = false;
  // Filled only when GetSidekickSwapNames returns true, and read only after that: ready cannot
  // become true otherwise.
  tSidekickSwapNames names;
  if (GetSidekickSwapNames(cc, captaincc, &names)) {
    // The texture may already be in memory, typically because an earlier sidekick of the same side
    // loaded it. The file is looked for, and the bundle loaded, only when it is not.
    if (glx_GetTex(glGetTexture(names.szTexture), false, false) != nullptr) {
      ready = true;
    } else if (FileExists(names.szFile)) {
      ready = glLoadTextureBundle(names.szBundle);
    }
  }
  if (ready) {
    fielder->m_uNormalTextureID = glGetTexture(names.szNormalTexture);
    fielder->m_uSwapTextureID = glGetTexture(names.szTexture);
  } else {
    // Both IDs are set together, so a sidekick has either a complete pair to swap or none. It then
    // keeps the textures its model came with.
    fielder->m_uNormalTextureID = CHARACTER_NO_TEXTURE_SWAP;
    fielder->m_uSwapTextureID = CHARACTER_NO_TEXTURE_SWAP;
  }
  return fielder;
}

Goalie* CreateGoalie(eCharacterClass gcc, bool bForViewer) {
  // Any other class falls back to VANTOR_GOALIE, which also keeps the index on the next line
  // between 0 and 8.
  if (!IsGoalieClass(gcc)) gcc = VANTOR_GOALIE;
  // Must be a reference: bLoaded is written back to the table, so a second goalkeeper with the
  // same skin does not load the bundle again. DestroyCharacters clears the flags.
  tGoalieTextureInfo& skin = g_GoalieTextureInfo[gcc - NUM_FIELDER_CLASSES];
  if (!skin.bLoaded) glLoadTextureBundle(skin.szTextureFilename);
  skin.bLoaded = true;
  tCharacterTemplate* t = GetCharacterTemplate(gcc);
  const cSHierarchy* hierarchy = FindTemplateHierarchy(t, g_GoalieTemplateInfo);
  if (hierarchy == nullptr || t->pAnimInventory->m_pSAnims[0] == nullptr) return nullptr;
  const AnimRetargetList* retarget = FirstRetargetList(t->pAnimRetargetListInventory);
  GoalieTweaks* tweaks = new GoalieTweaks(GOALIETWEAKS_FILE_NAME);
  tweaks->Init();
  Goalie* goalie =
      new Goalie(gcc, t->nCharacterModelID, hierarchy, t->pAnimInventory, t->pPhysicsData, tweaks, retarget);
  goalie->m_szEffectsName = g_GoalieTemplateInfo.szEffectsName;
  // The shared model carries the vantorgoalie texture; this pair names it and the skin's texture
  // that takes its place. For VANTOR_GOALIE both IDs come out equal.
  goalie->m_uNormalTextureID = GetGoalieTextureID(g_GoalieTemplateInfo.szTextureFilename);
  goalie->m_uSwapTextureID = GetGoalieTextureID(skin.szTextureFilename);
  SetupCharacterSound(goalie, g_GoalieTemplateInfo);
  return goalie;
}

// Picks the classes, then makes each side's field players and goalkeeper, entering each in
// g_pCharacters and in its team. A character that cannot be made leaves its slot untouched and the
// rest are still made.
void CreateCharacters() {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  // Used as they stand when there is no GameInfoManager.
  eTeamID teams[2] = {TEAM_VANTOR, TEAM_BELMO};
  eSidekickID sidekicks[2] = {SK_NIBBET, SK_DRUBBLE};
  if (info != nullptr) {
    for (short side = 0; side < 2; ++side) {
      teams[side] = info->GetTeam(side);
      sidekicks[side] = info->GetSidekick(side);
    }
  }
  const tMatchCharacterClasses classes =
      ChooseMatchCharacterClasses(teams, sidekicks, Config::Global().Get<bool>("allcaptains", false));

  // Comes before the first creation below, since creating a character may load its template and
  // attach the triggers.
  if (g_pAnimScriptInterp == nullptr) {
    g_pAnimScriptInterp = new BrevanneAnimTagScriptInterpreter(BC_GAME_STACK_WORDS);
    g_pAnimScriptInterp->m_FireTriggers = true;
  }

  // Counts the field players actually made, so each has a group of its own, 0 to 7 when all eight
  // exist. Goalkeepers are not given one here.
  int soundGroup = 0;
  for (int side = 0; side < 2; ++side) {
    cTeam* team = g_pTeams[side];
    const eCharacterClass captain = classes.captain[side];
    const eCharacterClass sidekick = classes.sidekick[side];
    // The sides start mirrored across x = 0; the y positions are the same for both.
    const f32 x = side == 0 ? CHARACTER_START_X : -CHARACTER_START_X;
    for (int id = 0; id < g_nNumFieldersPerTeam; ++id) {
      // ID 0 is the captain. The others are sidekicks with swapped textures, unless the sidekick
      // class equals the captain's, in which case they are made just like the captain.
      cFielder* fielder = id == 0 || sidekick == captain ? CreateCharacter(id, side, captain)
                                                         : CreateSidekick(id, side, sidekick, captain);
      if (fielder == nullptr) continue;
      // With four field players a side, side 0 fills slots 0 to 3 and side 1 slots 4 to 7: ID 2 of
      // side 1 goes to 4 + 2 = 6. GetEffectsIndex depends on this slot.
      g_pCharacters[side * g_nNumFieldersPerTeam + id] = fielder;
      PlaceCharacter(fielder, tzVector3{{{x, kStartY[id], 0.0f}}}, team, id);
      if (fielder->m_pCharacterSFX != nullptr) fielder->m_pCharacterSFX->mGroup = soundGroup;
      ++soundGroup;
    }
    Goalie* goalie = CreateGoalie(classes.goalie[side]);
    if (goalie == nullptr) continue;
    // The goalkeepers follow the eight field players, in slots 8 and 9, where GetGoalieIndex
    // expects them. Within the team the goalkeeper takes the last slot.
    g_pCharacters[2 * g_nNumFieldersPerTeam + side] = goalie;
    PlaceCharacter(goalie, tzVector3{{{side == 0 ? GOALIE_START_X : -GOALIE_START_X, 0.0f, 0.0f}}}, team,
                   g_nNumPlayersPerTeam - 1);
    // Runs once the side's players are in their team slots.
    if (team != nullptr) team->UpdateControllers();
  }
}

void DestroyCharacters() {
  delete g_pAnimScriptInterp;
  g_pAnimScriptInterp = nullptr;
  // Characters go before the templates because they point into the templates' skeletons,
  // animations and physics data. The loop variable is a reference, so the slots in g_pCharacters
  // themselves become null.
  for (cCharacter*& character : g_pCharacters) {
    delete character;
    character = nullptr;
  }
  // The teams forget the players they held.
  for (cTeam* team : g_pTeams) {
    if (team == nullptr) continue;
    // Until this is done the team slots still hold pointers to the characters deleted above.
    for (int slot = 0; slot < g_nNumPlayersPerTeam; ++slot) team->SetPlayer(nullptr, slot);
  }
  for (tCharacterTemplate*& t : g_aCharacterTemplates) DestroyTemplate(t);
  DestroyTemplate(g_GoalieTemplate);
  // The next match then loads the skins' bundles again.
  for (tGoalieTextureInfo& skin : g_GoalieTextureInfo) skin.bLoaded = false;
  // No script runs without characters: the queued actions' blocks go back.
  FreeScriptActions();
}

// ---- lookups -----------------------------------------------------------------------

int GetCharacterIndex(const cCharacter* character) {
  // Empty slots in g_pCharacters are null, so without this test a null argument would match the
  // first empty slot and return a valid index.
  if (character == nullptr) return -1;
  for (int i = 0; i < GAME_NUM_CHARACTERS; ++i) {
    if (g_pCharacters[i] == character) return i;
  }
  return -1;
}

int GetGoalieIndex(int side) {
  // Side 0 gives slot 8, any other value slot 9, matching how CreateCharacters fills the table.
  const int entry = side == 0 ? 2 * g_nNumFieldersPerTeam : 2 * g_nNumFieldersPerTeam + 1;
  for (int i = 0; i < GAME_NUM_CHARACTERS; ++i) {
    // The slot counts only if it holds a character whose class type is GOALIE; an empty slot gives
    // -1, so callers must check before indexing.
    if (i == entry && g_pCharacters[i] != nullptr && g_pCharacters[i]->GetClassType() == GOALIE) return i;
  }
  return -1;
}
