// The graphics inventory: per resource level, what the model loader extracts
// from model files (models, skin data, texture and vertex animations,
// material lists, shadow volumes), each found by its 32-bit name hash from
// whichever level brought it.  Levels follow the GL resource marks, so
// releasing a mark forgets everything loaded above it in one step.
#pragma once

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/glu/glanim.h"
#include "engine/global/src/glu/glskinmesh.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

// ---- constants ------------------------------------------------------------------------------

constexpr s32 GL_INVENTORY_LEVELS = 16;

// ---- shadow volumes ---------------------------------------------------------------------------

struct GLShadowVertex {
  tzVector3 position;
  float weight;
  s32 bone;
};

struct GLShadowEdge {
  s32 vertex[2];
  s32 face[2];
};

struct GLShadowFace {
  s32 vertex[3];
  s32 edge[3];
  s32 adjacent[3];
  u8 backFacing;
};

struct GLShadowBoneMap {
  u32 boneID;
  s32 boneIndex;
};

// A skinned model's shadow volume; stored, found and deleted here, built elsewhere.
class GLShadowVolume {
public:
  GLShadowVolume() = default;
  virtual ~GLShadowVolume() = default;

  u32 hashID = 0;
  s32 numVertices = 0;
  s32 numEdges = 0;
  s32 numFaces = 0;
  s32 numBones = 0;
  void* fileData = nullptr;
  GLShadowVertex* vertices = nullptr;
  GLShadowVertex* unposedVertices = nullptr;
  GLShadowEdge* edges = nullptr;
  GLShadowFace* faces = nullptr;
  GLShadowBoneMap* bones = nullptr;
  tzMatrix4* matrices = nullptr;
};

// ---- stores -------------------------------------------------------------------------------------

// A store's map: hash to item pointer.  Final, so a store may delete it.
template <typename T>
class GLInventoryMap final : public tzAVLTree<u32, T*> {};

// Hash to item pointer; the kinds below differ only in what Release does
// with the items.
template <typename T>
class GLInventoryStore {
public:
  GLInventoryStore() : m_pItems(new GLInventoryMap<T>) {}
  GLInventoryStore(const GLInventoryStore&) = delete;
  GLInventoryStore& operator=(const GLInventoryStore&) = delete;

  // Stores the item under a new hash and answers true; a hash already held
  // keeps its item and answers false (the new item is neither stored nor freed).
  bool Add(u32 hash, T* item) { return m_pItems->Add(hash, item); }
  // The item under the hash, null when none.
  T* Get(u32 hash) const {
    T** value = nullptr;
    return m_pItems->Find(hash, &value) ? *value : nullptr;
  }

  GLInventoryMap<T>* m_pItems;

protected:
  ~GLInventoryStore() { delete m_pItems; }
};

// Items are blocks of their own, freed with tzFree.
template <typename T>
class freeing_GLInventory : public GLInventoryStore<T> {
public:
  ~freeing_GLInventory() { Release(); }
  // Frees every item, then empties the map.
  void Release() {
    for (tzAVLTreeIterator<u32, T*> it(this->m_pItems->GetRoot(), this->m_pItems->GetHeight()); !it.Done(); it.Next())
      tzFree(it.Value());
    this->m_pItems->Clear();
  }
};

// Items live in memory freed by someone else (GL resource memory).
template <typename T>
class clearing_GLInventory : public GLInventoryStore<T> {
public:
  ~clearing_GLInventory() { Release(); }
  // Forgets every item.
  void Release() { this->m_pItems->Clear(); }
};

// Items are owned objects, deleted.
template <typename T>
class deleting_GLInventory : public GLInventoryStore<T> {
public:
  ~deleting_GLInventory() { Release(); }
  // Deletes every non-null item, then empties the map.
  void Release() {
    for (tzAVLTreeIterator<u32, T*> it(this->m_pItems->GetRoot(), this->m_pItems->GetHeight()); !it.Done(); it.Next())
      delete it.Value();
    this->m_pItems->Clear();
  }
};

// ---- the inventory --------------------------------------------------------------------------------

class GLInventory {
public:
  // All stores absent, level 0, not created (safe for static construction).
  GLInventory() = default;
  // Delete.
  ~GLInventory();
  GLInventory(const GLInventory&) = delete;
  GLInventory& operator=(const GLInventory&) = delete;

  // Once at start-up, after the GL layer is up: empty stores for every level.
  void Create();
  // Releases every level and destroys the stores.
  void Delete();

  // Adding, at the current level (the model loader).  1 when stored, 0 when
  // the level already holds the hash (the new item is neither stored nor
  // freed) and, reported, before Create.  A skin chunk is an owned block (tzFree).
  s32 AddModel(u32 hash, glModel* model);
  s32 AddSkinData(u32 hash, tzChunk* skinChunk);
  s32 AddTextureAnim(u32 hash, GLTextureAnim* anim);
  s32 AddVertexAnim(u32 hash, GLVertexAnim* anim);
  s32 AddMaterialList(u32 hash, GLMaterialList* list);

  // Lookups from the current level down to 0: the first non-null item under
  // the hash, so a higher level hides a lower one; null when none.
  glModel* GetModel(u32 hash) const;
  tzChunk* GetSkinData(u32 hash) const;
  GLShadowVolume* GetShadowVolume(u32 hash) const;
  GLTextureAnim* GetTextureAnim(u32 hash) const;
  GLVertexAnim* GetVertexAnim(u32 hash) const;
  GLMaterialList* GetMaterialList(u32 hash) const;

  // A new skin mesh for the model and skin chunk stored under the hash (each
  // found by the level search), built by the platform's skin builder; null,
  // reported, when either is missing or the skin is refused.  The caller
  // owns the mesh, and must delete it before the hash's level is released.
  GLSkinMesh* MakeSkinMesh(u32 hash) const;

  // Once a frame with the elapsed seconds: every texture animation, then
  // every vertex animation, each level's in ascending hash order.
  void Update(float dt);

  // Only from the platform's resource mark and release, with the texture and
  // shader-constant levels.  Mark opens a new level; Release(level) frees the
  // levels above `level` and makes it current again.  Out of range: refused, reported.
  void ResourceMark();
  void ResourceRelease(int level);
  // Frees the level's file blocks, then releases its stores (skin data, models,
  // shadow volumes, texture animations, vertex animations, material lists).
  void ReleaseLevel(int level);

  tzListContainer<void*>* m_pFileData[GL_INVENTORY_LEVELS] = {};  // owned blocks (tzMalloc)
  freeing_GLInventory<tzChunk>* m_pSkinData[GL_INVENTORY_LEVELS] = {};
  clearing_GLInventory<glModel>* m_pModels[GL_INVENTORY_LEVELS] = {};
  deleting_GLInventory<GLShadowVolume>* m_pShadowVolumes[GL_INVENTORY_LEVELS] = {};
  deleting_GLInventory<GLTextureAnim>* m_pTextureAnims[GL_INVENTORY_LEVELS] = {};
  deleting_GLInventory<GLVertexAnim>* m_pVertexAnims[GL_INVENTORY_LEVELS] = {};
  deleting_GLInventory<GLMaterialList>* m_pMaterialLists[GL_INVENTORY_LEVELS] = {};
  s32 m_nLevel = 0;
  u8 m_bCreated = false;

private:
  template <typename T, typename Store>
  s32 AddTo(Store* const (&stores)[GL_INVENTORY_LEVELS], u32 hash, T* item, const char* what);
  template <typename T, typename Store>
  T* Find(Store* const (&stores)[GL_INVENTORY_LEVELS], u32 hash) const;
  template <typename T>
  void UpdateStore(GLInventoryMap<T>* items, float dt);
};

// The one inventory; created by the program's start-up.
extern GLInventory glInventory;
