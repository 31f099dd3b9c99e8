// The graphics inventory: levels, stores, lookups and the per-frame advance
// of the animations.
#include "engine/global/src/glu/glinventory.h"

#include "sdk/os/os.h"

// Keeps loaded graphics data in a stack of levels, each with one store per kind of item. Create
// must run before anything is added; additions go to the current level, while lookups search from
// there down to level 0. Update advances the animations of every level in use. A resource mark
// moves the current level up, and a release empties the levels above its target. The stores
// themselves live until Delete, so a level can be refilled after it was released.
GLInventory glInventory;

// Delete returns at once when it already ran or Create never did.
GLInventory::~GLInventory() { Delete(); }

void GLInventory::Create() {
  if (m_bCreated) {
    OSReport("GLInventory: Create refused, the inventory is already created\n");
    return;
  }
  m_bCreated = true;
  // All levels get their stores up front, so a resource mark only has to raise m_nLevel.
  for (s32 level = 0; level < GL_INVENTORY_LEVELS; ++level) {
    m_pFileData[level] = new tzListContainer<void*>;
    // The store type fixes what a release does: skin chunks go through tzFree, models are merely
    // forgotten, and the kinds below are deleted as objects.
    m_pSkinData[level] = new freeing_GLInventory<tzChunk>;
    m_pModels[level] = new clearing_GLInventory<glModel>;
    m_pShadowVolumes[level] = new deleting_GLInventory<GLShadowVolume>;
    m_pTextureAnims[level] = new deleting_GLInventory<GLTextureAnim>;
    m_pVertexAnims[level] = new deleting_GLInventory<GLVertexAnim>;
    m_pMaterialLists[level] = new deleting_GLInventory<GLMaterialList>;
  }
}

void GLInventory::Delete() {
  // A static inventory that was never created has nothing to give back.
  if (!m_bCreated) return;
  m_bCreated = false;
  for (s32 level = 0; level < GL_INVENTORY_LEVELS; ++level) {
    // This must come before the deletes: the file blocks are freed only in ReleaseLevel, whereas
    // the other stores also release their items when destroyed.
    ReleaseLevel(level);
    delete m_pFileData[level];
    delete m_pSkinData[level];
    delete m_pModels[level];
    delete m_pShadowVolumes[level];
    delete m_pTextureAnims[level];
    delete m_pVertexAnims[level];
    delete m_pMaterialLists[level];
    m_pFileData[level] = nullptr;
    m_pSkinData[level] = nullptr;
    m_pModels[level] = nullptr;
    m_pShadowVolumes[level] = nullptr;
    m_pTextureAnims[level] = nullptr;
    m_pVertexAnims[level] = nullptr;
    m_pMaterialLists[level] = nullptr;
  }
  m_nLevel = 0;
}

// ---- adding and finding -----------------------------------------------------------------------------

template <typename T, typename Store>
s32 GLInventory::AddTo(Store* const (&stores)[GL_INVENTORY_LEVELS], u32 hash, T* item, const char* what) {
  if (stores[m_nLevel] == nullptr) {
    OSReport("GLInventory: %s %08x refused, the inventory is not created\n", what, hash);
    return 0;
  }
  // Only the current level is checked for a duplicate. A hash held at level 0 can be added again
  // at level 2, where it hides the older item until level 2 is released. On 0 the caller still
  // owns the item.
  return stores[m_nLevel]->Add(hash, item) ? 1 : 0;
}

template <typename T, typename Store>
T* GLInventory::Find(Store* const (&stores)[GL_INVENTORY_LEVELS], u32 hash) const {
  for (s32 level = m_nLevel; level >= 0; --level) {
    if (stores[level] == nullptr) continue;
    // An entry holding a null item does not end the search; the levels below are still tried.
    if (T* item = stores[level]->Get(hash)) return item;
  }
  return nullptr;
}

s32 GLInventory::AddModel(u32 hash, glModel* model) { return AddTo(m_pModels, hash, model, "model"); }
s32 GLInventory::AddSkinData(u32 hash, tzChunk* skinChunk) { return AddTo(m_pSkinData, hash, skinChunk, "skin data"); }
s32 GLInventory::AddTextureAnim(u32 hash, GLTextureAnim* anim) {
  return AddTo(m_pTextureAnims, hash, anim, "texture animation");
}
s32 GLInventory::AddVertexAnim(u32 hash, GLVertexAnim* anim) {
  return AddTo(m_pVertexAnims, hash, anim, "vertex animation");
}
s32 GLInventory::AddMaterialList(u32 hash, GLMaterialList* list) {
  return AddTo(m_pMaterialLists, hash, list, "material list");
}

// The item type is spelled out because it appears only in Find's return type and cannot be deduced
// from the stores.
glModel* GLInventory::GetModel(u32 hash) const { return Find<glModel>(m_pModels, hash); }
tzChunk* GLInventory::GetSkinData(u32 hash) const { return Find<tzChunk>(m_pSkinData, hash); }
GLShadowVolume* GLInventory::GetShadowVolume(u32 hash) const { return Find<GLShadowVolume>(m_pShadowVolumes, hash); }
GLTextureAnim* GLInventory::GetTextureAnim(u32 hash) const { return Find<GLTextureAnim>(m_pTextureAnims, hash); }
GLVertexAnim* GLInventory::GetVertexAnim(u32 hash) const { return Find<GLVertexAnim>(m_pVertexAnims, hash); }
GLMaterialList* GLInventory::GetMaterialList(u32 hash) const { return Find<GLMaterialList>(m_pMaterialLists, hash); }

// ---- the per-frame advance -----------------------------------------------------------------------------

template <typename T>
void GLInventory::UpdateStore(GLInventoryMap<T>* items, float dt) {
  if (items == nullptr || items->IsEmpty()) return;
  // An in-order walk with a stack that can hold every entry of the map.
  u32 count = items->CountElements();
  using Entry = AVLTreeEntry<u32, T*>;
  // The stack holds raw entry pointers, so an item's Update must not add to or remove from the map
  // being walked.
  Entry** stack = static_cast<Entry**>(TZ_MALLOC(u32(count * sizeof(Entry*)), 8, false, "GL/InventoryUpdate"));
  u32 depth = 0;
  Entry* entry = items->GetRoot();
  while (entry != nullptr || depth > 0) {
    while (entry != nullptr) {
      stack[depth++] = entry;
      entry = Entry::CastUp(entry->node.left);
    }
    // Everything smaller has been visited by now. For a root 20 with children 10 and 30, the stack
    // takes 20 and 10, gives back 10 then 20, and the right link then leads to 30.
    entry = stack[--depth];
    if (entry->value != nullptr) entry->value->Update(dt);
    entry = Entry::CastUp(entry->node.right);
  }
  tzFree(stack);
}

void GLInventory::Update(float dt) {
  // Before Create the store pointers are null, and the loops below dereference them unchecked.
  if (!m_bCreated) return;
  // Hidden items advance too, so an animation at a lower level has kept time when a release
  // uncovers it.
  for (s32 level = m_nLevel; level >= 0; --level) UpdateStore(m_pTextureAnims[level]->m_pItems, dt);
  for (s32 level = m_nLevel; level >= 0; --level) UpdateStore(m_pVertexAnims[level]->m_pItems, dt);
}

// ---- levels ------------------------------------------------------------------------------------------------

void GLInventory::ResourceMark() {
  // With 16 levels the highest is 15: a mark at level 14 passes, one at 15 is refused and changes
  // nothing.
  if (m_nLevel + 1 >= GL_INVENTORY_LEVELS) {
    OSReport("GLInventory: resource mark refused, all %d levels are in use\n", GL_INVENTORY_LEVELS);
    return;
  }
  m_nLevel += 1;
}

void GLInventory::ResourceRelease(int level) {
  if (level < 0 || level > m_nLevel) {
    OSReport("GLInventory: release to level %d refused, the current level is %d\n", level, m_nLevel);
    return;
  }
  // From level 5, a release to 2 empties 5, 4 and 3 and leaves the contents of 2 alone. Releasing
  // to the current level does nothing.
  while (m_nLevel != level) {
    ReleaseLevel(m_nLevel);
    m_nLevel -= 1;
  }
}

void GLInventory::ReleaseLevel(int level) {
  if (level < 0 || level >= GL_INVENTORY_LEVELS) {
    OSReport("GLInventory: release of level %d refused, there are %d levels\n", level, GL_INVENTORY_LEVELS);
    return;
  }
  // Create makes all stores of a level together, so this one pointer answers for the rest.
  if (m_pFileData[level] == nullptr) return;
  while (!m_pFileData[level]->IsEmpty()) tzFree(m_pFileData[level]->RemoveStart());
  // The level's file blocks are already gone here, so destructors run by these releases must not
  // read from them.
  m_pSkinData[level]->Release();
  m_pModels[level]->Release();
  m_pShadowVolumes[level]->Release();
  m_pTextureAnims[level]->Release();
  m_pVertexAnims[level]->Release();
  m_pMaterialLists[level]->Release();
}
