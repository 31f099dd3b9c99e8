// The characters' skeleton, retarget and animation inventories.
#include "global/src/ai/animinventory.h"

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/sanim/chunkfit.h"
#include "global/src/ai/animproperties.h"
#include "sdk/os/os.h"

// Builds skeletons, retarget lists and animations in place over file buffers and files them in
// inventories. A load reads the file, gives the buffer to the inventory and walks its chunks; a
// callback turns a chunk of the wanted type into an item and appends it. For animations a second
// stage binds the rows of the property table to loaded items by name hash, so binding has to
// follow adding. Rows that miss share the store this pointer names, which the first inventory
// created sets and its destruction clears.
cInventory<cSAnim>* g_pDefaultSAnimInventory = nullptr;

namespace {

template <typename T>
void AddItem(cInventory<T>* inventory, T* item) {
  // The count is kept beside the list, so an item added to the list by another route would leave
  // m_nItemCount too low.
  inventory->m_lItemList.AddEnd(item);
  ++inventory->m_nItemCount;
}

// The user pointer arrives untyped and is cast back, so this callback has to be paired with an
// inventory of skeletons. A chunk that Initialize refuses gives null: it is not stored, and the
// walk goes on to the next one.
void* TakeHierarchy(tzChunk* chunk, const char* fileName, void* user) {
  cSHierarchy* item = cSHierarchy::Initialize(chunk, fileName);
  if (item != nullptr) AddItem(static_cast<cInventory<cSHierarchy>*>(user), item);
  return item;
}

void* TakeRetargetList(tzChunk* chunk, const char* fileName, void* user) {
  AnimRetargetList* item = AnimRetargetList::Initialize(chunk, fileName);
  if (item != nullptr) AddItem(static_cast<cInventory<AnimRetargetList>*>(user), item);
  return item;
}

void* TakeSAnim(tzChunk* chunk, const char* fileName, void* user) {
  cSAnim* item = cSAnim::Initialize(chunk, fileName);
  if (item != nullptr) AddItem(static_cast<cInventory<cSAnim>*>(user), item);
  return item;
}

// Reads the whole file, hands the buffer to the inventory and walks it.
template <typename T>
bool LoadInventoryFile(cInventory<T>* inventory, const char* fileName, u32 type, tInventoryChunkFunc take) {
  unsigned long size = 0;
  void* file = tzLoadEntireFile(fileName, &size, INVENTORY_FILE_ALIGNMENT, AllocateStart);
  if (file == nullptr) {
    OSReport("Error: inventory could not read \"%s\"\n", fileName);
    return false;
  }
  // The inventory takes the buffer before the walk because the items point into it. If the walk
  // stops halfway, the items built so far still have their memory.
  inventory->m_lMemList.AddEnd(file);
  // The walk takes a 32-bit size, so the cast below would cut a larger one short: 0x100000010
  // bytes would be walked as 16.
  if (size > 0xFFFFFFFFul) {
    OSReport("Error: inventory \"%s\" is too large\n", fileName);
    return false;
  }
  return WalkInventoryChunks(static_cast<u8*>(file), static_cast<u32>(size), fileName, type, take, inventory);
}

template <typename T>
T* FindByID(const cInventory<T>* inventory, u32 hashID) {
  // A linear search in load order, so of two items with the same identifier the earlier one wins.
  for (auto it = inventory->m_lItemList.GetIterator(); !it.Done(); it.Next()) {
    if (it.Value()->GetHashID() == hashID) return it.Value();
  }
  return nullptr;
}

}  // namespace

// ---- walking a file ----------------------------------------------------------------

bool WalkInventoryChunks(u8* data, u32 size, const char* fileName, u32 type, tInventoryChunkFunc take, void* user,
                         s32* taken) {
  const u8* end = data + size;
  u8* at = data;
  // Testing for equality is enough because a chunk that would pass the end is refused first. An
  // empty file has nothing to walk and counts as success.
  while (at != end) {
    tzChunk* chunk = reinterpret_cast<tzChunk*>(at);
    // The chunk must lie inside the rest of the file before anything of it is
    // used: stepping on by an unchecked size would leave the buffer.
    if (!sanimChunkFits(chunk, end)) {
      OSReport("Error: inventory refused the chunk at offset %u of \"%s\": it runs past the file's end\n",
               static_cast<u32>(at - data), fileName);
      return false;
    }
    if ((chunk->GetID() & TZ_CHUNK_TYPE_MASK) == type) {
      // The counter is added to and not reset, so the caller has to initialise it.
      if (take(chunk, fileName, user) != nullptr && taken != nullptr) ++*taken;
    } else {
      OSReport("Warning: inventory encountered an unknown chunk type\n");
    }
    at = chunk->GetEnd();
  }
  return true;
}

bool AddHierarchyChunks(cInventory<cSHierarchy>* inventory, u8* data, u32 size, const char* fileName) {
  // The items are built over this data, so the caller has to keep the buffer alive as long as the
  // inventory uses them.
  return WalkInventoryChunks(data, size, fileName, SHIER_CHUNK_TYPE, TakeHierarchy, inventory);
}

bool AddRetargetChunks(cInventory<AnimRetargetList>* inventory, u8* data, u32 size, const char* fileName) {
  return WalkInventoryChunks(data, size, fileName, ANIM_RETARGET_CHUNK_TYPE, TakeRetargetList, inventory);
}

bool AddSAnimChunks(cInventory<cSAnim>* inventory, u8* data, u32 size, const char* fileName) {
  return WalkInventoryChunks(data, size, fileName, SANIM_CHUNK_TYPE, TakeSAnim, inventory);
}

bool LoadHierarchyInventory(cInventory<cSHierarchy>* inventory, const char* fileName) {
  return LoadInventoryFile(inventory, fileName, SHIER_CHUNK_TYPE, TakeHierarchy);
}

bool LoadRetargetInventory(cInventory<AnimRetargetList>* inventory, const char* fileName) {
  return LoadInventoryFile(inventory, fileName, ANIM_RETARGET_CHUNK_TYPE, TakeRetargetList);
}

cSHierarchy* FindHierarchy(const cInventory<cSHierarchy>* inventory, u32 hashID) {
  return FindByID(inventory, hashID);
}

cSAnim* FindSAnim(const cInventory<cSAnim>* inventory, u32 hashID) { return FindByID(inventory, hashID); }

AnimRetargetList* FirstRetargetList(const cInventory<AnimRetargetList>* inventory) {
  // GetHead is followed without a check, so the empty list has to be caught here.
  if (inventory == nullptr || inventory->m_lItemList.IsEmpty()) return nullptr;
  return inventory->m_lItemList.GetHead()->entry;
}

// ---- the animation inventory --------------------------------------------------------

cAnimInventory* CreateAnimInventory(s32 numProperties, const AnimProperties* properties) {
  cAnimInventory* inventory = new cAnimInventory();
  inventory->m_nNumProperties = numProperties;
  inventory->m_pSAnimInventory = new cInventory<cSAnim>();
  if (g_pDefaultSAnimInventory == nullptr) g_pDefaultSAnimInventory = inventory->m_pSAnimInventory;
  // At least one entry is allocated, even for a table without rows. The trailing parentheses set
  // the entries to null, which is how an unbound row reads.
  inventory->m_pSAnims = new cSAnim*[numProperties > 0 ? numProperties : 1]();
  // The table is held by pointer and is not deleted with the inventory, so it has to outlive it.
  inventory->m_pAnimProperties = properties;
  return inventory;
}

void DestroyAnimInventory(cAnimInventory* inventory) {
  if (inventory == nullptr) return;
  // Cleared before the store goes, so that later lookups do not search deleted memory; the next
  // inventory created then becomes the default. Rows of other inventories bound through the
  // fallback point into this store, so it has to outlive their use.
  if (g_pDefaultSAnimInventory == inventory->m_pSAnimInventory) g_pDefaultSAnimInventory = nullptr;
  // The store's destructor deletes every animation (with its callbacks)
  // before it frees the buffers they point into.
  delete inventory->m_pSAnimInventory;
  delete[] inventory->m_pSAnims;
  delete inventory;
}

void cAnimInventory::AddAnimBundle(const char* szFilename) {
  int size = 0;
  void* file = tzLoadEntireFileToVirtualMemory(szFilename, &size, ANIM_BUNDLE_READ_CHUNK, nullptr);
  if (file == nullptr) {
    OSReport("Error: inventory could not read \"%s\"\n", szFilename);
    // The rows are bound even without a file, so they can still take fallbacks from the default
    // store.
    BindAnimInventoryRows(this, szFilename);
    return;
  }
  m_pSAnimInventory->m_lMemList.AddEnd(file);
  AddAnimBundleFromMemory(this, static_cast<u8*>(file), static_cast<u32>(size < 0 ? 0 : size), szFilename);
}

bool AddAnimBundleFromMemory(cAnimInventory* inventory, u8* data, u32 size, const char* szFilename) {
  // The result is kept until the rows are bound, so a damaged bundle still binds whatever was read
  // before the bad chunk.
  const bool whole = AddSAnimChunks(inventory->m_pSAnimInventory, data, size, szFilename);
  BindAnimInventoryRows(inventory, szFilename);
  return whole;
}

void BindAnimInventoryRows(cAnimInventory* inventory, const char* szFilename) {
  // Every row is bound again on each call, against the whole store, so a second bundle can fill
  // rows that the first one missed.
  for (s32 i = 0; i < inventory->m_nNumProperties; ++i) {
    const char* name = inventory->m_pAnimProperties[i].animName;
    const u32 hash = tzStringHash(name);
    cSAnim* anim = FindSAnim(inventory->m_pSAnimInventory, hash);
    if (anim == nullptr) {
      OSReport("Warning! Could not find \"%s\" in bundle \"%s\"\n", name, szFilename);
      if (g_pDefaultSAnimInventory != nullptr) anim = FindSAnim(g_pDefaultSAnimInventory, hash);
      // Row 0 is bound before any other, so a later row falls back to it.
      if (anim == nullptr) anim = inventory->m_pSAnims[0];
    }
    // If row 0 itself is found in neither store it keeps what it held, which is null on a new
    // inventory, and later missing rows then get that null too.
    inventory->m_pSAnims[i] = anim;
  }
}
