// The inventories a character class loads into its template: the skeletons of
// its ".shier" file, the retarget lists of its retarget map, and its animation
// inventory (cAnimInventory), which binds each row of the class's animation
// property table to a loaded animation.
//
// Each file is read whole and kept by its inventory; the items are built in
// place over it.  The three files are runs of top-level chunks: a chunk of
// the kind the inventory takes is built, any other is skipped with a warning,
// and a chunk whose header or body would run past the file's end stops the
// walk with an error naming the file (what came before it is kept).
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/loader/inventory.h"
#include "engine/global/src/sanim/animretarget.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/global/src/sanim/shierarchy.h"

#include "global/src/ai/animproperties.h"

// ---- constants -------------------------------------------------------------------

// Alignment of a skeleton or retarget file read whole.
constexpr u32 INVENTORY_FILE_ALIGNMENT = 32;
// Bounce-buffer size (and alignment) of an animation bundle read into the
// virtual heap.
constexpr u32 ANIM_BUNDLE_READ_CHUNK = 64 * 1024;

// ---- walking a file ----------------------------------------------------------------

// Called for each top-level chunk of the wanted type (already known to lie
// inside the file); returns the item built over it, or null when it refuses.
typedef void* (*tInventoryChunkFunc)(tzChunk* chunk, const char* fileName, void* user);

// Walks the run of top-level chunks in [data, data + size): each chunk whose
// type (alignment bits cleared, container bit kept) is `type` goes to `take`;
// any other prints the unknown-chunk warning.  A chunk that does not fit the
// rest of the file is refused with an error naming `fileName`, and the walk
// stops there.  The number of items `take` returned is counted in *taken
// (when given); false when the walk stopped at a chunk that did not fit.
bool WalkInventoryChunks(u8* data, u32 size, const char* fileName, u32 type, tInventoryChunkFunc take, void* user,
                         s32* taken = nullptr);

// The skeletons of a skeleton file in memory, added to the inventory (which
// does not take the buffer).  False when the walk stopped early.
bool AddHierarchyChunks(cInventory<cSHierarchy>* inventory, u8* data, u32 size, const char* fileName);
// The retarget lists of a retarget map in memory, likewise.
bool AddRetargetChunks(cInventory<AnimRetargetList>* inventory, u8* data, u32 size, const char* fileName);
// The animations of a bundle in memory, likewise.
bool AddSAnimChunks(cInventory<cSAnim>* inventory, u8* data, u32 size, const char* fileName);

// Reads a skeleton file (or a retarget map) from the disc, keeps the buffer
// in the inventory and adds its items.  False when the file cannot be read
// (reported) or the walk stopped early.
bool LoadHierarchyInventory(cInventory<cSHierarchy>* inventory, const char* fileName);
bool LoadRetargetInventory(cInventory<AnimRetargetList>* inventory, const char* fileName);

// The item with that identifier (first in load order), or null.
cSHierarchy* FindHierarchy(const cInventory<cSHierarchy>* inventory, u32 hashID);
cSAnim* FindSAnim(const cInventory<cSAnim>* inventory, u32 hashID);
// The first retarget list, or null when there is none.
AnimRetargetList* FirstRetargetList(const cInventory<AnimRetargetList>* inventory);

// ---- the animation inventory --------------------------------------------------------

// A class's animation inventory of `numProperties` rows of `properties` (every
// row unbound) over a new animation store; the first store ever made becomes
// g_pDefaultSAnimInventory.
cAnimInventory* CreateAnimInventory(s32 numProperties, const AnimProperties* properties);
// Destroys the store's animations, frees its buffers, deletes the store (and
// clears g_pDefaultSAnimInventory), the row array and the inventory.
void DestroyAnimInventory(cAnimInventory* inventory);

// What cAnimInventory::AddAnimBundle does once the bundle is in memory: adds
// its animations to the store (which does not take the buffer) and binds
// every row.  False when the walk stopped at a chunk past the file's end
// (the rows are bound all the same).
bool AddAnimBundleFromMemory(cAnimInventory* inventory, u8* data, u32 size, const char* szFilename);
// Binds every row by the name hash of its animation name to the store's
// animation of that identifier; a row whose animation is missing warns and
// takes the one in g_pDefaultSAnimInventory, else the animation of row 0.
void BindAnimInventoryRows(cAnimInventory* inventory, const char* szFilename);

// The first animation store made, used as the fallback of rows missing from
// a class's bundle.
extern cInventory<cSAnim>* g_pDefaultSAnimInventory;
