// The stadium's non-player characters: the side-line characters that stand at
// the stadium's helper objects (camera operators with a shoulder camera or a
// camera on a stand, medics, security guards, in the development program the
// TV truck, and the blimp), the chained biter and the boss.  The manager loads
// each kind's template (model, textures, skeleton and animations) the first
// time a character needs it, makes the characters, and is the one entry
// through which the stadium and the match update and draw them.  The NPC
// loader makes it for the current stadium, which owns and destroys it.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/loader/inventory.h"
#include "engine/global/src/loader/loadingmanager.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "global/src/gamerender/gorath.h"
#include "global/src/gamerender/grindel.h"
#include "global/src/gamerender/skinanimatednpc.h"

// ---- templates -------------------------------------------------------------------

enum eNPCTemplate : s32 {
  NPC_TEMPLATE_CAMERAGUY = 0,
  NPC_TEMPLATE_STANDUPCAMERA = 1,
  NPC_TEMPLATE_MEDIC = 2,
  NPC_TEMPLATE_SECURITYGUARD = 3,
  NPC_TEMPLATE_TVTRUCK = 4,
  NPC_TEMPLATE_BLIMP = 5,
  NPC_TEMPLATE_GRINDEL = 6,
  NPC_TEMPLATE_GORATH = 7,
  NUM_NPC_TEMPLATES = 8,
};

// Where a kind's files are: "characters/<k>/<k>.glg" and ".glt", and
// "art/animation/<k>.shier" (skeleton "<k>") and ".sanim".
struct NPCTemplateInfo {
  s32 id;
  const char* modelFilename;
  const char* textureFilename;
  const char* hierarchyFilename;
  const char* hierarchyName;
  const char* animFilename;
  // The animations go to the virtual-memory heap.
  u8 loadAnimsVirtual;
};

extern const NPCTemplateInfo g_NPCTemplateInfo[NUM_NPC_TEMPLATES];

// The chunk types of a template's skeleton and animation files.
inline constexpr u32 NPC_HIERARCHY_CHUNK = 0x80018000u;
inline constexpr u32 NPC_ANIMATION_CHUNK = 0x80017000u;
// The bounce size of an animation file read into the virtual heap.
inline constexpr u32 NPC_VIRTUAL_READ_SIZE = 0x10000u;

struct NPCTemplate {
  u8 loaded = 0;
  u32 modelID = 0;
  cSHierarchy* hierarchy = nullptr;  // the hierarchy inventory's
};

// ---- the side-line characters by helper name -------------------------------------------

enum eNPCClass : s32 {
  NPC_CLASS_CAMERA_GUY = 0,
  NPC_CLASS_SKIN_ANIMATED = 1,
};

// No explodable.
inline constexpr s32 NPC_NO_EXPLODABLE = -1;

struct NPCHelperKind {
  const char* genericName;
  s32 templateID;
  eNPCClass npcClass;
  const char* idleAnimation;
  s32 explodableCategory;  // an AnimatedModelExplodableCategory, or NPC_NO_EXPLODABLE
};

extern const NPCHelperKind g_NPCHelperKinds[];
extern const int g_nNumNPCHelperKinds;

// A side-line character: an element of the manager's list.
struct NPCListNode {
  SkinAnimatedNPC* npc;
  NPCListNode* next;
};

// ---- the manager -----------------------------------------------------------------------

class NPCManager {
public:
  // The side-line characters of the current world's helpers, then the biter
  // and the boss.
  NPCManager();
  // The side-line characters, the boss, the biter, then both inventories;
  // their explodables are the side-line explodable manager's.
  virtual ~NPCManager();
  NPCManager(const NPCManager&) = delete;
  NPCManager& operator=(const NPCManager&) = delete;

  // Loads template id unless it is loaded.  False when its model or its
  // skeleton is missing (reported with the file's name).
  bool CreateNPCTemplate(int id);
  // The biter's, then the boss's update (once per fixed sub-step).
  void UpdateAINPCs(float dt);
  // Every side-line character's update and drawing, from the list's head.
  void UpdateNPCs(float dt);
  void RenderNPCs();

  // The first animation of the inventory with that name, or null.
  cSAnim* FindAnimation(const char* name) const;
  // The number of side-line characters.
  int CountNPCs() const;

  cInventory<cSAnim>* mpInventorySAnim;
  cInventory<cSHierarchy>* mpInventorySHierarchy;
  NPCListNode* mNPCList = nullptr;
  Grindel* mpGrindel = nullptr;
  Gorath* mpGorath = nullptr;
  NPCTemplate mNPCTemplate[NUM_NPC_TEMPLATES];

private:
  // The side-line character of one helper.
  void CreateSidelineNPC(const NPCHelperKind& kind, const tzMatrix4& world);
  // The template's skeleton and model with a new sphere, or false.
  bool MakeMover(int id, f32 radius, PhysicsNPC** sphere);
};

// ---- the loader ------------------------------------------------------------------------

class NPCLoader : public Loader {
public:
  // Makes the manager as the current stadium's; done at once.
  bool StartLoad(LoadingManager* manager) override;
};

extern NPCLoader TheNPCLoader;
