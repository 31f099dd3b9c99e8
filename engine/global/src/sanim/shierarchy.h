// Skeleton hierarchies (".shier"): the joints of a skinned character, their
// parents and children, the push/pop plan that builds joint matrices without
// recursion, the left/right mirror table and each joint's rest offset.
//
// The loaded file stays big-endian and stays alive as long as the skeleton:
// the tables are read through the accessors below, which convert on the fly.
// The console patched 32-bit addresses into the file's header record; this
// host keeps a native cSHierarchy beside the file instead, and stores the
// per-node child-list positions and the push/pop plan (both computed at load)
// in the file's own children and push/pop chunks, as the console did.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/sanim/identifier.h"

// ---- constants -------------------------------------------------------------------

// Type of a top-level skeleton container.
constexpr u32 SHIER_CHUNK_TYPE = 0x80018000u;
// Children of a skeleton container, taken by position.
constexpr u32 SHIER_NUM_CHILDREN = 11;
// Bytes of the header record (chunk 1).
constexpr u32 SHIER_HEADER_BYTES = 52;
// Offsets of the stored values in the header record.
constexpr u32 SHIER_OFFSET_HASH_ID = 4;
constexpr u32 SHIER_OFFSET_NUM_NODES = 8;
constexpr u32 SHIER_OFFSET_PELVIS = 36;
constexpr u32 SHIER_OFFSET_SPINE = 40;
// Most levels a skeleton may have (the root is level 1): the pose
// accumulator's stack holds 32 parents.
constexpr u32 SHIER_MAX_DEPTH = 32;
// Children-table value of a node without children.
constexpr s32 SHIER_NO_CHILDREN = -1;

// Positions of the chunks in a skeleton container.
enum eSHierChunk {
  SHIER_CHUNK_HEADER = 0,
  SHIER_CHUNK_NAME = 1,
  SHIER_CHUNK_NODE_IDS = 2,
  SHIER_CHUNK_PARENTS = 3,
  SHIER_CHUNK_NUM_CHILDREN = 4,
  SHIER_CHUNK_CHILDREN = 5,
  SHIER_CHUNK_PUSH_POP = 6,
  SHIER_CHUNK_CHILD_LISTS = 7,
  SHIER_CHUNK_MIRROR = 8,
  SHIER_CHUNK_TRANSLATION = 9,
  SHIER_CHUNK_PRESERVE = 10,
  SHIER_CHUNK_COUNT = 11,
};
static_assert(SHIER_CHUNK_COUNT == SHIER_NUM_CHILDREN, "one position per child chunk");

// ---- classes ---------------------------------------------------------------------

class cSHierarchy : public cIdentifier {
public:
  // ---- loading

  // Call once per skeleton container (type SHIER_CHUNK_TYPE) of a loaded file
  // whose top-level chunks lie inside it.  Builds the children table and the
  // push/pop plan into the file and returns a new native skeleton over it, or
  // null, with a report naming `fileName`, when the container is malformed
  // (missing chunks, tables shorter than the node count, indices out of
  // range, nodes not in depth-first pre-order, or more than SHIER_MAX_DEPTH
  // levels).  The caller deletes the skeleton before it frees the file.
  static cSHierarchy* Initialize(tzChunk* container, const char* fileName = "skeleton");

  // ---- lookups

  // The first node whose identifier is `id` (tzStringLowerHash of the joint
  // name), or -1 when no node has it.
  int GetNodeIndexByID(u32 id) const;
  // Node count N.
  int GetNumNodes() const { return m_nNumNodes; }
  // Nodes that take the pelvis's and the spine's mirroring rules.
  int GetPelvisNodeIndex() const { return m_nPelvisNodeIndex; }
  int GetSpineNodeIndex() const { return m_nSpineNodeIndex; }

  // ---- per-node tables (plain reads: 0 <= i < N, 0 <= k < GetNumChildren(i))

  u32 GetNodeID(int i) const { return tzReadBigU32(m_pNodeID + 4 * i); }
  // The parent's index; -1 for the root.
  int GetParent(int i) const { return ReadS32(m_pParent, i); }
  int GetNumChildren(int i) const { return ReadS32(m_pNumChildren, i); }
  // The k-th child of node i, in list order.
  int GetChild(int i, int k) const { return ReadS32(m_pChildLists, ReadS32(m_pChildren, i) + k); }
  // +1: the node becomes the parent of the following nodes; 0: a leaf
  // followed by a sibling (or the last node); -k: pop k parents after it.
  int GetPushPop(int i) const { return ReadS32(m_pPushPop, i); }
  // The left/right partner (a centre joint names itself).
  int GetMirroredNode(int i) const { return ReadS32(m_pMirrorTable, i); }
  // The rest position in the parent's frame, converted from the file.
  tzVector3 GetTranslationOffset(int i) const;
  // True when the joint always keeps its rest offset.
  bool PreserveBoneLength(int i) const { return m_pPreserveBoneLength[i] != 0; }

private:
  static int ReadS32(const u8* table, int i) { return static_cast<s32>(tzReadBigU32(table + 4 * i)); }
  // Checks every count and index the tables hold; false with a report.
  bool Validate(const tzChunk* const* chunks, const char* fileName) const;
  // The recursive push/pop pass; `current` is shared by the whole walk.
  void BuildPushPopFlags(int node, int level, int& current);

  int m_nNumNodes = 0;
  const u8* m_pNodeID = nullptr;
  const u8* m_pParent = nullptr;
  const u8* m_pNumChildren = nullptr;
  u8* m_pChildren = nullptr;        // per node: first entry in the child lists, or -1
  u8* m_pPushPop = nullptr;
  const u8* m_pChildLists = nullptr;
  const u8* m_pMirrorTable = nullptr;
  int m_nPelvisNodeIndex = -1;
  int m_nSpineNodeIndex = -1;
  const u8* m_pV3TranslationOffset = nullptr;
  const u8* m_pPreserveBoneLength = nullptr;
};
