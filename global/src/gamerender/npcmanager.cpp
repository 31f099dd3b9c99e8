// The NPC manager: templates, the side-line characters at the helpers, the
// chained biter and the boss.
#include "global/src/gamerender/npcmanager.h"

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/glframe.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/headtracking.h"
#include "global/src/gamerender/cameraguy.h"
#include "global/src/gamerender/modelexplodables.h"
#include "global/src/physics/physicsitems.h"
#include "global/src/world/stadium.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#include "sdk/os/os.h"

namespace {

// The game tuning's sphere radii, or their defaults outside a match.
constexpr f32 kDefaultGrindelRadius = 0.3f;
constexpr f32 kDefaultGorathRadius = 1.0f;

// Looked up on each call, so the radius is whatever the tuning holds when the manager is built.
// Both pointers are tested because a game can exist without its tweaks; either one null gives the
// default, 0.3.
f32 GrindelRadius() {
  return g_pGame != nullptr && g_pGame->m_pGameTweaks != nullptr ? g_pGame->m_pGameTweaks->fGrindelRadius
                                                                  : kDefaultGrindelRadius;
}
f32 GorathRadius() {
  return g_pGame != nullptr && g_pGame->m_pGameTweaks != nullptr ? g_pGame->m_pGameTweaks->fGorathRadius
                                                                  : kDefaultGorathRadius;
}

// Reads a template's animation file into its heap and keeps the buffer in the inventory.
bool LoadAnimationFile(cInventory<cSAnim>* inventory, const char* fileName, bool toVirtual) {
  void* file = nullptr;
  u32 size = 0;
  // The two readers report their byte counts in different types, an int here and an unsigned long
  // below, so each branch brings its own count into the u32 that the chunk parser takes.
  if (toVirtual) {
    int read = 0;
    file = tzLoadEntireFileToVirtualMemory(fileName, &read, NPC_VIRTUAL_READ_SIZE, nullptr);
    // A negative count becomes 0; cast directly, -1 would turn into 4294967295 and the parser
    // would be told of a huge file.
    size = read < 0 ? 0u : static_cast<u32>(read);
  } else {
    unsigned long read = 0;
    file = tzLoadEntireFile(fileName, &read, INVENTORY_FILE_ALIGNMENT, AllocateStart);
    // Where unsigned long has 64 bits, a count beyond 32 bits becomes 0 instead of being cut to
    // its low half.
    size = read > 0xFFFFFFFFul ? 0u : static_cast<u32>(read);
  }
  if (file == nullptr) {
    OSReport("Error: inventory could not read \"%s\"\n", fileName);
    return false;
  }
  // The buffer joins the inventory's list before it is parsed, so it is kept whatever
  // AddSAnimChunks returns. It must not be freed here, since the animations point into it.
  inventory->m_lMemList.AddEnd(file);
  return AddSAnimChunks(inventory, static_cast<u8*>(file), size, fileName);
}

}  // namespace

// ---- tables ------------------------------------------------------------------------------

#define MD_NPC_TEMPLATE(id, kind, toVirtual)                                                        \
  {                                                                                                 \
    id, "characters/" kind "/" kind ".glg", "characters/" kind "/" kind ".glt",                     \
        "art/animation/" kind ".shier", kind, "art/animation/" kind ".sanim", toVirtual             \
  }
// CreateNPCTemplate indexes this table directly with the template id, so the rows must stay in the
// order of eNPCTemplate. Row 7, for example, expands to "characters/gorath/gorath.glg" and
// "art/animation/gorath.sanim", and is the one row whose animations go to the virtual heap.
const NPCTemplateInfo g_NPCTemplateInfo[NUM_NPC_TEMPLATES] = {
    MD_NPC_TEMPLATE(0, "cameraguy", 0),     MD_NPC_TEMPLATE(1, "standupcamera", 0),
    MD_NPC_TEMPLATE(2, "medic", 0),         MD_NPC_TEMPLATE(3, "securityguard", 0),
    MD_NPC_TEMPLATE(4, "tvtruck", 0),       MD_NPC_TEMPLATE(5, "blimp", 0),
    MD_NPC_TEMPLATE(6, "grindel", 0),       MD_NPC_TEMPLATE(7, "gorath", 1),
};
#undef MD_NPC_TEMPLATE

// In the order the names are tried.  The release program has no TV truck.
const NPCHelperKind g_NPCHelperKinds[] = {
    {"cameraguy", NPC_TEMPLATE_CAMERAGUY, NPC_CLASS_CAMERA_GUY, "camera_idle", EXPLODABLE_CAMERAGUY},
    {"standupcamera", NPC_TEMPLATE_STANDUPCAMERA, NPC_CLASS_CAMERA_GUY, "standupcamera_idle",
     EXPLODABLE_STANDUPCAMERA},
    {"medic", NPC_TEMPLATE_MEDIC, NPC_CLASS_SKIN_ANIMATED, "medic_idle", NPC_NO_EXPLODABLE},
    {"securityguard", NPC_TEMPLATE_SECURITYGUARD, NPC_CLASS_SKIN_ANIMATED, "securityguard_idle", NPC_NO_EXPLODABLE},
#if !TZ_RELEASE
    {"tvtruck", NPC_TEMPLATE_TVTRUCK, NPC_CLASS_SKIN_ANIMATED, "tvtruck_idle", EXPLODABLE_TVTRUCK},
#endif
    {"blimp", NPC_TEMPLATE_BLIMP, NPC_CLASS_SKIN_ANIMATED, "blimp_idle", NPC_NO_EXPLODABLE},
};
// Taken from the array itself because the truck's row is conditional: 6 kinds in the development
// program, 5 in the release one.
const int g_nNumNPCHelperKinds = static_cast<int>(sizeof g_NPCHelperKinds / sizeof g_NPCHelperKinds[0]);

// ---- the manager -----------------------------------------------------------------------

NPCManager::NPCManager()
    : mpInventorySAnim(new cInventory<cSAnim>()), mpInventorySHierarchy(new cInventory<cSHierarchy>()) {
  // Without a world there are no helpers to walk and the side-line list stays empty, but the biter
  // and the boss are still attempted below.
  World* world = WorldManager::s_World;
  if (world != nullptr) {
    for (tzAVLTreeIterator<u32, HelperObject*> it(world->m_helperMap.GetRoot(), world->m_helperMap.GetHeight());
         !it.Done(); it.Next()) {
      const HelperObject& helper = *it.Value();
      for (int k = 0; k < g_nNumNPCHelperKinds; ++k) {
        if (!world->CompareNameToGenericName(helper.m_szName, g_NPCHelperKinds[k].genericName)) continue;
        CreateSidelineNPC(g_NPCHelperKinds[k], helper.m_Matrix);
        // The first matching kind wins, so a helper gets at most one character even if a later
        // name would match too.
        break;
      }
    }
  }

  // Shared by both movers in turn; MakeMover resets it to null at the start of each call, so the
  // boss can't pick up the biter's sphere.
  PhysicsNPC* sphere = nullptr;
  // On failure mpGrindel stays null and the boss is still tried; UpdateAINPCs tests each pointer
  // for this reason.
  if (MakeMover(NPC_TEMPLATE_GRINDEL, GrindelRadius(), &sphere)) {
    const NPCTemplate& t = mNPCTemplate[NPC_TEMPLATE_GRINDEL];
    mpGrindel = new Grindel(*t.hierarchy, static_cast<int>(t.modelID), *sphere, mpInventorySAnim);
    sphere->SetCallbackFunction(Grindel::CollisionCallback);
  }
  if (MakeMover(NPC_TEMPLATE_GORATH, GorathRadius(), &sphere)) {
    const NPCTemplate& t = mNPCTemplate[NPC_TEMPLATE_GORATH];
    mpGorath = new Gorath(*t.hierarchy, static_cast<int>(t.modelID), *sphere, mpInventorySAnim);
    sphere->SetCallbackFunction(Gorath::CollisionCallback);
  }
}

NPCManager::~NPCManager() {
  while (NPCListNode* node = mNPCList) {
    // The head moves on before the node is deleted, because its next pointer can't be read
    // afterwards.
    mNPCList = node->next;
    delete node->npc;
    delete node;
  }
  delete mpGorath;
  mpGorath = nullptr;
  delete mpGrindel;
  mpGrindel = nullptr;
  // The skeletons live in their files' buffers; the animations are deleted
  // before the buffers they point into are freed.
  delete mpInventorySHierarchy;
  delete mpInventorySAnim;
}

bool NPCManager::CreateNPCTemplate(int id) {
  if (id < 0 || id >= NUM_NPC_TEMPLATES) return false;
  NPCTemplate& t = mNPCTemplate[id];
  // A repeated request is answered from the skeleton pointer alone, so a template that failed once
  // fails again without touching its files or repeating the report.
  if (t.loaded != 0) return t.hierarchy != nullptr;
  const NPCTemplateInfo& info = g_NPCTemplateInfo[id];
  // Set before anything is read, so that a failed load counts as an attempt as well.
  t.loaded = 1;

  glLoadTextureBundle(info.textureFilename);
  glModel* model = glLoadModel(info.modelFilename, nullptr);
  LoadHierarchyInventory(mpInventorySHierarchy, info.hierarchyFilename);
  LoadAnimationFile(mpInventorySAnim, info.animFilename, info.loadAnimsVirtual != 0);

  t.modelID = model != nullptr ? model->id : 0;
  t.hierarchy = FindHierarchy(mpInventorySHierarchy, tzStringHash(info.hierarchyName));
  if (model == nullptr) {
    OSReport("Error: the NPC model \"%s\" is missing: no character is made from it\n", info.modelFilename);
    // The skeleton may have been found even though the model was not. It is cleared because the
    // early return above judges success by this pointer only.
    t.hierarchy = nullptr;
    return false;
  }
  if (t.hierarchy == nullptr) {
    OSReport("Error: the skeleton \"%s\" is missing from \"%s\": no character is made from it\n", info.hierarchyName,
             info.hierarchyFilename);
    return false;
  }
  return true;
}

cSAnim* NPCManager::FindAnimation(const char* name) const { return FindSAnim(mpInventorySAnim, tzStringHash(name)); }

int NPCManager::CountNPCs() const {
  int n = 0;
  for (const NPCListNode* node = mNPCList; node != nullptr; node = node->next) ++n;
  return n;
}

void NPCManager::CreateSidelineNPC(const NPCHelperKind& kind, const tzMatrix4& world) {
  if (!CreateNPCTemplate(kind.templateID)) return;
  const NPCTemplate& t = mNPCTemplate[kind.templateID];
  cSAnim* idle = FindAnimation(kind.idleAnimation);
  // A missing idle animation is only reported: the character is still made, and PlayIdle receives
  // null.
  if (idle == nullptr)
    OSReport("Error: the idle animation \"%s\" is missing from \"%s\"\n", kind.idleAnimation,
             g_NPCTemplateInfo[kind.templateID].animFilename);

  SkinAnimatedNPC* npc = nullptr;
  if (kind.npcClass == NPC_CLASS_CAMERA_GUY) {
    CameraGuy* guy = new CameraGuy(*t.hierarchy, t.modelID, new cHeadTrack());
    guy->Init();
    npc = guy;
  } else {
    npc = new SkinAnimatedNPC(*t.hierarchy, t.modelID);
  }
  npc->PlayIdle(idle);
  npc->mWorldMatrix = world;
  // Added at the head, so the list runs in reverse order of creation: helpers matched as A, B, C
  // are updated and drawn as C, B, A.
  mNPCList = new NPCListNode{npc, mNPCList};
  // The explodable registers itself with the side-line explodable manager,
  // which owns it.
  if (kind.explodableCategory != NPC_NO_EXPLODABLE)
    new AnimatedModelExplodable(static_cast<AnimatedModelExplodableCategory>(kind.explodableCategory), npc);
}

bool NPCManager::MakeMover(int id, f32 radius, PhysicsNPC** sphere) {
  *sphere = nullptr;
  // The sphere is allocated only once the template is known to be good, so a failure leaves
  // nothing to free and *sphere null.
  if (!CreateNPCTemplate(id)) return false;
  *sphere = new PhysicsNPC(radius);
  return true;
}

void NPCManager::UpdateAINPCs(float dt) {
  if (mpGrindel != nullptr) mpGrindel->Update(dt);
  if (mpGorath != nullptr) mpGorath->Update(dt);
}

void NPCManager::UpdateNPCs(float dt) {
  // The next pointer is read after Update returns, so a character's update must not remove its own
  // node from the list.
  for (NPCListNode* node = mNPCList; node != nullptr; node = node->next) node->npc->Update(dt);
}

void NPCManager::RenderNPCs() {
  for (NPCListNode* node = mNPCList; node != nullptr; node = node->next) node->npc->Render();
}

// ---- the loader ------------------------------------------------------------------------

bool NPCLoader::StartLoad(LoadingManager*) {
  BasicStadium* stadium = BasicStadium::GetCurrentStadium();
  // The constructor fills the manager from the current world at once, so the world and its helpers
  // have to be loaded before this loader runs.
  NPCManager* manager = new NPCManager();
  if (stadium != nullptr) {
    // The replacement is already complete here, so the old and new managers exist together for a
    // moment. On a first load the pointer is null and the delete does nothing.
    delete stadium->mpNPCManager;
    stadium->mpNPCManager = manager;
  } else {
    delete manager;
  }
  // Reports success even when there was no stadium and the new manager was discarded.
  return true;
}
