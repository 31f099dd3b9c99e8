// Skeleton hierarchies: loading a ".shier" container and building its
// children table and push/pop plan.
#include "engine/global/src/sanim/shierarchy.h"

#include "engine/global/src/sanim/chunkfit.h"
#include "sdk/os/os.h"

namespace {

// Turns a loaded skeleton container into a native cSHierarchy whose table pointers lead into the
// file. Initialize checks the chunk list, header and name, fills in the pointers, and has Validate
// prove the tables before anything is written. Only then does it fill the children table, which
// BuildPushPopFlags needs because it finds children through GetChild. Both computed tables are
// stored big-endian in the file's own chunks, where the accessors read them back.
constexpr u32 VECTOR_BYTES = 12;

}  // namespace

cSHierarchy* cSHierarchy::Initialize(tzChunk* container, const char* fileName) {
  tzChunk* chunks[SHIER_NUM_CHILDREN];
  if (!sanimTakeChildren(container, chunks, SHIER_NUM_CHILDREN)) {
    OSReport("sanim: skeleton in \"%s\" refused: it does not hold %u whole chunks\n", fileName,
             SHIER_NUM_CHILDREN);
    return nullptr;
  }
  const tzChunk* header = chunks[SHIER_CHUNK_HEADER];
  if (!sanimPayloadHolds(header, 1, SHIER_HEADER_BYTES)) {
    OSReport("sanim: skeleton in \"%s\" refused: its header holds %u bytes, not %u\n", fileName,
             header->GetDataSize(), SHIER_HEADER_BYTES);
    return nullptr;
  }
  // Must precede the use of the chunk as a C string below, since nothing else bounds the text.
  if (!sanimHoldsText(chunks[SHIER_CHUNK_NAME])) {
    OSReport("sanim: skeleton in \"%s\" refused: its name is not terminated\n", fileName);
    return nullptr;
  }

  const u8* record = header->GetData();
  cSHierarchy* skeleton = new cSHierarchy;
  skeleton->m_szName = reinterpret_cast<const char*>(chunks[SHIER_CHUNK_NAME]->GetData());
  skeleton->m_uHashID = tzReadBigU32(record + SHIER_OFFSET_HASH_ID);
  skeleton->m_nNumNodes = static_cast<s32>(tzReadBigU32(record + SHIER_OFFSET_NUM_NODES));
  skeleton->m_nPelvisNodeIndex = static_cast<s32>(tzReadBigU32(record + SHIER_OFFSET_PELVIS));
  skeleton->m_nSpineNodeIndex = static_cast<s32>(tzReadBigU32(record + SHIER_OFFSET_SPINE));
  skeleton->m_pNodeID = chunks[SHIER_CHUNK_NODE_IDS]->GetData();
  skeleton->m_pParent = chunks[SHIER_CHUNK_PARENTS]->GetData();
  skeleton->m_pNumChildren = chunks[SHIER_CHUNK_NUM_CHILDREN]->GetData();
  skeleton->m_pChildren = chunks[SHIER_CHUNK_CHILDREN]->GetData();
  skeleton->m_pPushPop = chunks[SHIER_CHUNK_PUSH_POP]->GetData();
  skeleton->m_pChildLists = chunks[SHIER_CHUNK_CHILD_LISTS]->GetData();
  skeleton->m_pMirrorTable = chunks[SHIER_CHUNK_MIRROR]->GetData();
  skeleton->m_pV3TranslationOffset = chunks[SHIER_CHUNK_TRANSLATION]->GetData();
  skeleton->m_pPreserveBoneLength = chunks[SHIER_CHUNK_PRESERVE]->GetData();
  // Validate reads through the accessors, so the pointers are set first. The file's tables are
  // still untouched here, so a refusal leaves them as loaded.
  if (!skeleton->Validate(chunks, fileName)) {
    delete skeleton;
    return nullptr;
  }

  // Each node's children start where the previous node's ended.
  s32 position = 0;
  // Child counts 2, 0, 1, 0 give the entries 0, -1, 2, -1. The -1 is stored as 0xFFFFFFFF and
  // ReadS32 turns it back.
  for (int i = 0; i < skeleton->m_nNumNodes; ++i) {
    const s32 count = skeleton->GetNumChildren(i);
    tzWriteBigU32(skeleton->m_pChildren + SANIM_WORD_BYTES * i,
                    static_cast<u32>(count > 0 ? position : SHIER_NO_CHILDREN));
    position += count;
  }
  int level = 0;
  skeleton->BuildPushPopFlags(0, 0, level);
  return skeleton;
}

// Works without the children table, which is not built yet: the walk below derives each list's
// start itself and never calls GetChild.
bool cSHierarchy::Validate(const tzChunk* const* chunks, const char* fileName) const {
  const int n = m_nNumNodes;
  const char* name = GetName();
  if (n <= 0) {
    OSReport("sanim: skeleton \"%s\" in \"%s\" refused: %d nodes\n", name, fileName, n);
    return false;
  }
  struct TableSize { eSHierChunk chunk; u32 bytes; const char* what; };
  static const TableSize kTables[] = {
    {SHIER_CHUNK_NODE_IDS, SANIM_WORD_BYTES, "node id"},
    {SHIER_CHUNK_PARENTS, SANIM_WORD_BYTES, "parent"},
    {SHIER_CHUNK_NUM_CHILDREN, SANIM_WORD_BYTES, "child count"},
    {SHIER_CHUNK_CHILDREN, SANIM_WORD_BYTES, "children"},
    {SHIER_CHUNK_PUSH_POP, SANIM_WORD_BYTES, "push/pop"},
    {SHIER_CHUNK_MIRROR, SANIM_WORD_BYTES, "mirror"},
    {SHIER_CHUNK_TRANSLATION, VECTOR_BYTES, "translation"},
    {SHIER_CHUNK_PRESERVE, 1, "preserve-bone-length"},
  };
  // These sizes come first because the loops below read the tables for every node. The child lists
  // are left out, as their length depends on the sum of the counts.
  for (const TableSize& table : kTables) {
    if (!sanimPayloadHolds(chunks[table.chunk], static_cast<u64>(n), table.bytes)) {
      OSReport("sanim: skeleton \"%s\" in \"%s\" refused: the %s table holds %u bytes, %d nodes need %u\n",
               name, fileName, table.what, chunks[table.chunk]->GetDataSize(), n,
               static_cast<u32>(n) * table.bytes);
      return false;
    }
  }
  u64 listed = 0;
  for (int i = 0; i < n; ++i) {
    const int count = GetNumChildren(i);
    const int mirror = GetMirroredNode(i);
    if (count < 0 || count >= n) {
      OSReport("sanim: skeleton \"%s\" in \"%s\" refused: node %d has %d children\n", name, fileName, i, count);
      return false;
    }
    if (mirror < 0 || mirror >= n) {
      OSReport("sanim: skeleton \"%s\" in \"%s\" refused: node %d mirrors node %d of %d\n", name, fileName, i,
               mirror, n);
      return false;
    }
    listed += static_cast<u64>(count);
  }
  // Every node but the root is listed once, so 4 nodes need exactly 3 entries, or 12 bytes. This
  // sum also keeps the walk's reads inside the child-list chunk.
  if (listed != static_cast<u64>(n - 1) || !sanimPayloadHolds(chunks[SHIER_CHUNK_CHILD_LISTS], listed, SANIM_WORD_BYTES)) {
    OSReport("sanim: skeleton \"%s\" in \"%s\" refused: %llu children listed for %d nodes in %u bytes\n", name,
             fileName, static_cast<unsigned long long>(listed), n, chunks[SHIER_CHUNK_CHILD_LISTS]->GetDataSize());
    return false;
  }
  if (GetParent(0) != -1) {
    OSReport("sanim: skeleton \"%s\" in \"%s\" refused: the root has parent %d\n", name, fileName, GetParent(0));
    return false;
  }

  // Walk the child lists depth first: they must visit 1, 2, ... N-1 in turn
  // (pre-order, every node once), each child naming its parent back, within
  // the levels the accumulator's parent stack holds.  Visiting in index
  // order, a node's list starts after the lists of every node before it.
  struct Frame { int node; int first; int next; };
  // An explicit stack of nodes whose lists are being read; `first` is where a node's list starts
  // and `next` counts the children already taken.
  Frame stack[SHIER_MAX_DEPTH];
  int depth = 0;
  int expected = 1;
  stack[0] = Frame{0, 0, 0};
  int listEnd = GetNumChildren(0);
  while (depth >= 0) {
    Frame& top = stack[depth];
    if (top.next == GetNumChildren(top.node)) {
      --depth;
      continue;
    }
    const int child = ReadS32(m_pChildLists, top.first + top.next);
    ++top.next;
    // The order of the tests matters: once child equals expected it is a valid index, so GetParent
    // may read its entry.
    if (child != expected || GetParent(child) != top.node) {
      OSReport("sanim: skeleton \"%s\" in \"%s\" refused: child %d of node %d breaks the depth-first order "
               "(expected node %d with that parent)\n", name, fileName, child, top.node, expected);
      return false;
    }
    ++expected;
    // Index 0 is the root's level, so a child at index 31 is on level 32 and accepted, while one
    // at index 32 is refused, even a leaf that would never be pushed.
    if (depth + 1 >= static_cast<int>(SHIER_MAX_DEPTH)) {
      OSReport("sanim: skeleton \"%s\" in \"%s\" refused: node %d lies deeper than %u levels\n", name, fileName,
               child, SHIER_MAX_DEPTH);
      return false;
    }
    if (GetNumChildren(child) > 0) {
      ++depth;
      stack[depth] = Frame{child, listEnd, 0};
      listEnd += GetNumChildren(child);
    }
  }
  // Counts can add up and still leave nodes unreached: 0, 2, 0 sums to 2 for 3 nodes, yet the walk
  // ends at once with expected at 1.
  if (expected != n) {
    OSReport("sanim: skeleton \"%s\" in \"%s\" refused: only %d of its %d nodes hang from the root\n", name,
             fileName, expected, n);
    return false;
  }
  return true;
}

// Visits nodes in pre-order, with `current` holding the parents now pushed. A level below it means
// a subtree has just ended, so the pop goes to the previous node, a leaf whose 0 is overwritten.
// If node 0 has children 1 and 3, and 1 has child 2, the plan is 1, 1, -1, 0. The root must start
// with level equal to current, or node - 1 would fall before the table.
void cSHierarchy::BuildPushPopFlags(int node, int level, int& current) {
  if (level != current) {
    tzWriteBigU32(m_pPushPop + SANIM_WORD_BYTES * (node - 1), static_cast<u32>(level - current));
    current = level;
  }
  const int count = GetNumChildren(node);
  if (count == 0) {
    tzWriteBigU32(m_pPushPop + SANIM_WORD_BYTES * node, 0);
    return;
  }
  tzWriteBigU32(m_pPushPop + SANIM_WORD_BYTES * node, 1);
  ++current;
  // Kept apart because the recursion changes current; passing current itself would make the levels
  // match and no pop would be written.
  const int childLevel = current;
  for (int k = 0; k < count; ++k) BuildPushPopFlags(GetChild(node, k), childLevel, current);
}

int cSHierarchy::GetNodeIndexByID(u32 id) const {
  for (int i = 0; i < m_nNumNodes; ++i) {
    if (GetNodeID(i) == id) return i;
  }
  return -1;
}

// Offsets are packed as three consecutive floats, so node 2 starts at byte 24. The index is not
// checked here.
tzVector3 cSHierarchy::GetTranslationOffset(int i) const {
  const u8* p = m_pV3TranslationOffset + VECTOR_BYTES * i;
  return tzVector3{{{tzReadBigF32(p), tzReadBigF32(p + 4), tzReadBigF32(p + 8)}}};
}
