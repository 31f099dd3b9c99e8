// The tweaker's registration records, runtime row store, tree and per-frame
// service.
#include "engine/global/src/debug/tweak.h"

// Gathers tables of tweakable rows into registration records, builds them into one tree of folders
// and leaves, and runs the rows' functions and graphs when serviced. A static table is only
// recorded by TweakRegister and waits for ProcessInitRecord, while a runtime table is copied into
// the row store and built at once. Nodes, rows and records come from fixed arrays handed out in
// order, so room is checked before anything is taken. Nodes point at rows instead of copying them,
// so a table must last as long as the tree. TweakerReset returns everything to empty.
bool g_bTweaking = false;

#if TZ_RELEASE

void CompactTweakerSlotPools() {}

#else

#include <cstring>
#include <new>

#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/devtools.h"
#include "sdk/os/os.h"

// Plain arrays, zero before any constructor runs: tables register from other
// units' static initialisation, in whatever order those run.
t_tweakInitRecord gTweakerInitRecords[TWEAK_MAX_INIT_RECORDS];
s32 numInitRecords = 0;
// A row and its name text share one index, counted by numRuntimeTweakables. Slots are handed out
// in order, and only TweakerReset takes them back.
Tweakable runtimeTweakables[TWEAK_MAX_RUNTIME_TWEAKABLES];
char runtimeTweakableNames[TWEAK_MAX_RUNTIME_TWEAKABLES][TWEAK_NAME_SIZE];
s32 numRuntimeTweakables = 0;

s32 numTweaks = 0;
bool tweakerInitialized = false;
TweakerFolderNode* mostRecentlyUsed = nullptr;
// Graphed rows in the order they were switched on; both ends are null when the list is empty.
GraphedTweakableNode* sGraphedTweakableListHead = nullptr;
GraphedTweakableNode* sGraphedTweakableListTail = nullptr;

namespace {

// The graphed-row entries' pool, made when the first graph is switched on and
// released whole by CompactTweakerSlotPools.
BasicSlotPool<GraphedTweakableNode>* s_pGraphedTweakableNodePool = nullptr;

BasicSlotPool<GraphedTweakableNode>& GraphedTweakableNodePool() {
  if (s_pGraphedTweakableNodePool == nullptr)
    s_pGraphedTweakableNodePool =
        new BasicSlotPool<GraphedTweakableNode>(TWEAK_GRAPH_POOL_BLOCK, TWEAK_GRAPH_POOL_BLOCK);
  return *s_pGraphedTweakableNodePool;
}

// Case-blind equality of two texts.
bool SameTextIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const char ca = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 'a' + 'A') : *a;
    const char cb = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 'a' + 'A') : *b;
    // Testing for a difference first makes a shorter text fail at its terminator, so reaching the
    // next line with a terminator means both texts ended together.
    if (ca != cb) return false;
    if (ca == '\0') return true;
  }
}

// A row's name as the stores keep it: at most 39 characters.
bool SameStoredName(const char* stored, const char* given) {
  // Stored names were cut when copied, so only the characters that survive the cut are compared; a
  // longer given name still matches its own stored copy. A null name counts as empty.
  return std::strncmp(stored, given ? given : "", TWEAK_NAME_SIZE - 1) == 0;
}

// A runtime row for the tweaker's own folder title; null when the store is full.
Tweakable* NewRuntimeTitle(const char* name) {
  if (numRuntimeTweakables >= TWEAK_MAX_RUNTIME_TWEAKABLES) return nullptr;
  Tweakable& row = runtimeTweakables[numRuntimeTweakables];
  char* text = runtimeTweakableNames[numRuntimeTweakables];
  tzStrNCpy(text, name, TWEAK_NAME_SIZE);
  row = Tweakable{TWEAK_Title, nullptr, text, 0.0f, 0.0f, 0.0f, nullptr};
  ++numRuntimeTweakables;
  return &row;
}

// True when an earlier built runtime record holds the same rows under the same path.
bool AlreadyRegistered(const char* folder, const Tweakable* table, int count) {
  const Tweakable* storeBegin = runtimeTweakables;
  const Tweakable* storeEnd = runtimeTweakables + TWEAK_MAX_RUNTIME_TWEAKABLES;
  for (s32 r = 0; r < numInitRecords; ++r) {
    const t_tweakInitRecord& record = gTweakerInitRecords[r];
    if (!record.processed || record.numTweaks != count) continue;
    // Only records whose rows lie in the runtime store can match, so a static table with the same
    // rows does not block a runtime one.
    if (record.pTweaks < storeBegin || record.pTweaks >= storeEnd) continue;
    if (!SameStoredName(record.parent, folder)) continue;
    bool same = true;
    for (int i = 0; i < count && same; ++i) {
      const Tweakable& kept = record.pTweaks[i];
      // Limits and increment are not compared: a table that differs only in those counts as
      // already registered.
      same = kept.type == table[i].type && kept.pointer == table[i].pointer && SameStoredName(kept.name, table[i].name);
    }
    if (same) return true;
  }
  return false;
}

// What building a record may take at most: folders, leaves and runtime rows.
struct RecordNeeds {
  s32 folders = 0;
  s32 leaves = 0;
  s32 runtimeRows = 0;
};

RecordNeeds NeedsOf(const char* parent, const Tweakable* rows, int count) {
  RecordNeeds needs;
  TweakerFolderNode& root = GetTweakerRoot();
  TweakerFolderNode* folder = parent[0] == '\0' ? &root : root.FindFolder(parent);
  // An upper bound, since a title repeated within the table is counted each time although building
  // it reuses the first folder. A missing parent with one title and two other rows needs 2
  // folders, 2 leaves and 1 runtime row, the last for the parent's own title.
  if (folder == nullptr) {
    ++needs.folders;
    ++needs.runtimeRows;
  }
  for (int i = 0; i < count; ++i) {
    if (rows[i].type != TWEAK_Title) {
      ++needs.leaves;
    } else if (folder == nullptr || folder->FindFolder(rows[i].name ? rows[i].name : "") == nullptr) {
      ++needs.folders;
    }
  }
  return needs;
}

}  // namespace

// ---- nodes ------------------------------------------------------------------------------------

const char* TweakerNode::GetName() const {
  // The root has no row, so it goes by this name, and a case-blind FindFolder for it returns the
  // root itself.
  if (m_Tweakable == nullptr || m_Tweakable->name == nullptr) return "ROOT";
  return m_Tweakable->name;
}

TweakerNode* TweakerNode::Find(const char* name) {
  if (name == nullptr) return nullptr;
  TweakerFolderNode* folder = AsFolderNode();
  // Only leaves can match, and case counts here, unlike in FindFolder. The first match in
  // depth-first order wins.
  if (folder == nullptr) return std::strcmp(GetName(), name) == 0 ? this : nullptr;
  for (TweakerNode* child = folder->GetChildren(); child != nullptr; child = child->GetNext())
    if (TweakerNode* found = child->Find(name)) return found;
  return nullptr;
}

TweakerFolderNode* TweakerFolderNode::FindFolder(const char* name) {
  if (name == nullptr) return nullptr;
  if (SameTextIgnoringCase(GetName(), name)) return this;
  for (TweakerNode* child = m_Children; child != nullptr; child = child->GetNext())
    if (TweakerFolderNode* sub = child->AsFolderNode())
      if (TweakerFolderNode* found = sub->FindFolder(name)) return found;
  return nullptr;
}

void TweakerFolderNode::AppendChild(TweakerNode* node) {
  node->m_Parent = this;
  node->m_Next = nullptr;
  // Only the node's own depth is set, not that of nodes below it, so a folder has to be attached
  // before it is filled.
  node->m_Depth = m_Depth + 1;
  if (m_LastChild != nullptr)
    m_LastChild->m_Next = node;
  else
    m_Children = node;
  m_LastChild = node;
}

void TweakerFolderNode::PrependChild(TweakerNode* node) {
  node->m_Parent = this;
  node->m_Depth = m_Depth + 1;
  node->m_Next = m_Children;
  m_Children = node;
  if (m_LastChild == nullptr) m_LastChild = node;
}

void TweakerFolderNode::RemoveChild(TweakerNode* node) {
  TweakerNode* previous = nullptr;
  for (TweakerNode* child = m_Children; child != nullptr; previous = child, child = child->m_Next) {
    if (child != node) continue;
    if (previous != nullptr)
      previous->m_Next = child->m_Next;
    else
      m_Children = child->m_Next;
    // Removing the last child moves the tail back, to null when it was the only one; AppendChild
    // would otherwise link new nodes behind the removed one.
    if (m_LastChild == child) m_LastChild = previous;
    child->m_Next = nullptr;
    return;
  }
}

TweakerFolderNode* TweakerNodePool::NewFolder() {
  if (m_usedFolderNodes >= TWEAK_MAX_FOLDER_NODES) return nullptr;
  // Nodes are never handed back one by one; the count only grows until TweakerReset rebuilds the
  // pool.
  return &m_FolderNodePool[m_usedFolderNodes++];
}

TweakerNode* TweakerNodePool::NewLeaf() {
  if (m_usedTweakerNodes >= TWEAK_MAX_LEAF_NODES) return nullptr;
  return &m_TweakerNodePool[m_usedTweakerNodes++];
}

TweakerNodePool& GetTweakerNodePool() {
  static TweakerNodePool pool;
  return pool;
}

TweakerFolderNode& GetTweakerRoot() {
  static TweakerFolderNode root;
  // Set on every call, so a closed root is open again whenever it is next fetched.
  root.m_isOpen = 1;
  return root;
}

TweakerFolderNode* NewRuntimeFolder(const char* name, TweakerFolderNode& parent, bool first) {
  TweakerNodePool& pool = GetTweakerNodePool();
  // Both limits are tested before either store is touched, so a failure uses up nothing and a
  // folder never ends up without its title row.
  if (pool.m_usedFolderNodes >= TWEAK_MAX_FOLDER_NODES || numRuntimeTweakables >= TWEAK_MAX_RUNTIME_TWEAKABLES) {
    OSReport("Tweaker: no room for the folder \"%s\"\n", name);
    return nullptr;
  }
  TweakerFolderNode* folder = pool.NewFolder();
  folder->m_Tweakable = NewRuntimeTitle(name);
  if (first)
    parent.PrependChild(folder);
  else
    parent.AppendChild(folder);
  return folder;
}

// ---- registration ----------------------------------------------------------------------------

bool ProcessInitRecord(t_tweakInitRecord& record) {
  TweakerNodePool& pool = GetTweakerNodePool();
  // The whole table is measured before the first node is made. A refused table leaves the tree
  // unchanged, and the pool calls below can use their results without a null test.
  const RecordNeeds needs = NeedsOf(record.parent, record.pTweaks, record.numTweaks);
  if (needs.folders > TWEAK_MAX_FOLDER_NODES - pool.m_usedFolderNodes ||
      needs.leaves > TWEAK_MAX_LEAF_NODES - pool.m_usedTweakerNodes ||
      needs.runtimeRows > TWEAK_MAX_RUNTIME_TWEAKABLES - numRuntimeTweakables) {
    OSReport("TweakRegister: refused table \"%s\": %d folders and %d rows do not fit the tree (%d of %d folders, "
             "%d of %d rows used)\n",
             record.parent, needs.folders, needs.leaves, pool.m_usedFolderNodes, TWEAK_MAX_FOLDER_NODES,
             pool.m_usedTweakerNodes, TWEAK_MAX_LEAF_NODES);
    return false;
  }

  TweakerFolderNode& root = GetTweakerRoot();
  TweakerFolderNode* folder = &root;
  if (record.parent[0] != '\0') {
    // The parent text is matched whole against single folder names anywhere in the tree; it is not
    // split into parts.
    folder = root.FindFolder(record.parent);
    if (folder == nullptr) folder = NewRuntimeFolder(record.parent, root, /*first=*/false);
  }
  TweakerFolderNode* cursor = folder;
  for (s32 i = 0; i < record.numTweaks; ++i) {
    const Tweakable& row = record.pTweaks[i];
    if (row.type == TWEAK_Title) {
      // A title already present below this folder, or naming the folder itself, adds no node; the
      // rows after it join the existing folder.
      if (TweakerFolderNode* found = folder->FindFolder(row.name ? row.name : "")) {
        cursor = found;
        continue;
      }
      // A title's minimum holds the depth its parent should have. With the cursor at depth 3 and a
      // minimum of 1, k starts at 2, the cursor climbs to depth 1 and the new folder gets depth 2.
      // A minimum at or beyond the cursor's depth nests the folder directly under the cursor.
      for (int k = cursor->m_Depth - static_cast<int>(row.minimum); k > 0 && cursor->GetParent() != nullptr; --k)
        cursor = cursor->GetParent();
      TweakerFolderNode* created = pool.NewFolder();
      created->m_Tweakable = &row;
      created->m_isRuntimeCreatedFolder = 1;
      cursor->AppendChild(created);
      cursor = created;
    } else {
      TweakerNode* leaf = pool.NewLeaf();
      leaf->m_Tweakable = &row;
      cursor->AppendChild(leaf);
    }
  }
  numTweaks += record.numTweaks;
  record.processed = 1;
  return true;
}

void TweakRegister(const char* path, const Tweakable* table, int count, bool runtime) {
  const char* folder = path ? path : "";
  if (count < 0 || (count > 0 && table == nullptr)) {
    OSReport("TweakRegister: refused table \"%s\": %d rows at %p\n", folder, count,
             static_cast<const void*>(table));
    return;
  }
  if (numInitRecords >= TWEAK_MAX_INIT_RECORDS) {
    OSReport("TweakRegister: refused table \"%s\": all %d registration records are used\n", folder,
             TWEAK_MAX_INIT_RECORDS);
    return;
  }
  if (runtime) {
    // Registering the same runtime table again ends here quietly, without using a record or any
    // rows.
    if (AlreadyRegistered(folder, table, count)) return;
    // The rows, plus the title of the path's folder when it has to be made.
    const bool folderMissing = folder[0] != '\0' && GetTweakerRoot().FindFolder(folder) == nullptr;
    // With 10 slots left, 10 rows fit when the folder exists, but are refused when its title needs
    // an eleventh.
    if (count + (folderMissing ? 1 : 0) > TWEAK_MAX_RUNTIME_TWEAKABLES - numRuntimeTweakables) {
      OSReport("TweakRegister: refused runtime table \"%s\": %d rows, %d of %d runtime slots left\n", folder,
               count, TWEAK_MAX_RUNTIME_TWEAKABLES - numRuntimeTweakables, TWEAK_MAX_RUNTIME_TWEAKABLES);
      return;
    }
    const RecordNeeds needs = NeedsOf(folder, table, count);
    const TweakerNodePool& pool = GetTweakerNodePool();
    if (needs.folders > TWEAK_MAX_FOLDER_NODES - pool.m_usedFolderNodes ||
        needs.leaves > TWEAK_MAX_LEAF_NODES - pool.m_usedTweakerNodes) {
      OSReport("TweakRegister: refused runtime table \"%s\": %d folders and %d rows do not fit the tree\n", folder,
               needs.folders, needs.leaves);
      return;
    }
  }

  t_tweakInitRecord& record = gTweakerInitRecords[numInitRecords];
  if (runtime) {
    // The copies below fill consecutive slots from here, so the record can treat them as one
    // table.
    record.pTweaks = &runtimeTweakables[numRuntimeTweakables];
    for (int i = 0; i < count; ++i) {
      Tweakable& copy = runtimeTweakables[numRuntimeTweakables];
      char* name = runtimeTweakableNames[numRuntimeTweakables];
      copy = table[i];
      tzStrNCpy(name, table[i].name ? table[i].name : "", TWEAK_NAME_SIZE);
      // The copy still points at the caller's name text until this line redirects it, which lets
      // the caller's table and names be temporary. The row's pointer is kept as given, so what it
      // points to must outlive the row.
      copy.name = name;
      ++numRuntimeTweakables;
    }
  } else {
    record.pTweaks = table;
  }
  tzStrNCpy(record.parent, folder, TWEAK_NAME_SIZE);
  record.numTweaks = count;
  record.processed = 0;
  ++numInitRecords;
  if (runtime) ProcessInitRecord(record);
}

// ---- graphs ----------------------------------------------------------------------------------

void ToggleTweakGraph(const Tweakable* row) {
  Tweakable* graphed = const_cast<Tweakable*>(row);  // graph rows live in writable tables
  ScrollingGraph& graphs = ScrollingGraph::GetInstance();
  // A graph row's increment serves as its on/off switch: 0 means not graphed, 1 means graphed.
  if (graphed->increment == 0.0f) {
    const int handle = graphs.NewGraph(graphed->name, "");
    if (handle < 0) return;
    GraphedTweakableNode* entry = GraphedTweakableNodePool().Allocate();
    if (entry == nullptr) {
      // Without a list entry nothing would hold the handle, so the graph is given back and the row
      // stays off.
      graphs.RemoveGraph(handle);
      return;
    }
    *entry = GraphedTweakableNode{graphed, handle, nullptr};
    if (sGraphedTweakableListTail != nullptr)
      sGraphedTweakableListTail->next = entry;
    else
      sGraphedTweakableListHead = entry;
    sGraphedTweakableListTail = entry;
    graphed->increment = 1.0f;
    return;
  }
  GraphedTweakableNode* previous = nullptr;
  for (GraphedTweakableNode* entry = sGraphedTweakableListHead; entry != nullptr;
       previous = entry, entry = entry->next) {
    if (entry->pTweakable != graphed) continue;
    graphs.RemoveGraph(entry->graphHandle);
    if (previous != nullptr)
      previous->next = entry->next;
    else
      sGraphedTweakableListHead = entry->next;
    // The tail must leave the entry before it is freed, or the next graph would be linked onto
    // freed memory.
    if (sGraphedTweakableListTail == entry) sGraphedTweakableListTail = previous;
    GraphedTweakableNodePool().Free(entry);
    break;
  }
  graphed->increment = 0.0f;
}

void CompactTweakerSlotPools() {
  // Every graph off first: the list must not point into released blocks.
  while (sGraphedTweakableListHead != nullptr) ToggleTweakGraph(sGraphedTweakableListHead->pTweakable);
  // Cleared after deletion so that the next graph switched on makes a new pool.
  delete s_pGraphedTweakableNodePool;
  s_pGraphedTweakableNodePool = nullptr;
}

// ---- the per-frame service -----------------------------------------------------------------

namespace {

// One graph row's value.
f32 GraphValue(const Tweakable& row) {
  // The type decides whether pointer is a variable's address or a function to call; the caller has
  // already ruled out null. Integers become 32-bit floats, exact only up to 16777216 in magnitude.
  switch (row.type) {
    case TWEAK_GraphFloat: return *static_cast<const f32*>(row.pointer);
    case TWEAK_GraphInt: return static_cast<f32>(*static_cast<const s32*>(row.pointer));
    case TWEAK_GraphFloatFunc: return reinterpret_cast<f32 (*)()>(row.pointer)();
    case TWEAK_GraphIntFunc: return static_cast<f32>(reinterpret_cast<int (*)()>(row.pointer)());
    default: return 0.0f;
  }
}

void RunLeaf(const Tweakable& row) {
  // An increment of 0 makes the row run once per activation. Any other value leaves isActive set,
  // so the function runs at every service until something clears it.
  const bool oneShot = row.increment == 0.0f;
  switch (row.type) {
    case TWEAK_Func: {
      TweakCFunc* record = static_cast<TweakCFunc*>(row.pointer);
      if (record->isActive && record->function != nullptr) record->function();
      if (oneShot) record->isActive = 0;
      break;
    }
    case TWEAK_ParmFunc: {
      TweakCParmFunc* record = static_cast<TweakCParmFunc*>(row.pointer);
      if (record->isActive) {
        if (record->function != nullptr) record->function(record->direction);
        // A direction lasts for one call; a row that stays active gets TWEAK_Up from then on
        // unless the direction is set again.
        record->direction = TWEAK_Up;
      }
      if (oneShot) record->isActive = 0;
      break;
    }
    case TWEAK_MembFunc: {
      TweakMemberFuncBase* record = static_cast<TweakMemberFuncBase*>(row.pointer);
      if (record->isActive) record->Call();
      if (oneShot) record->isActive = 0;
      break;
    }
    default: break;
  }
}

void RunFunctions(const TweakerNode* node) {
  if (const TweakerFolderNode* folder = node->AsFolderNode()) {
    // Whether a folder is open is not looked at, so rows in closed folders run too.
    for (const TweakerNode* child = folder->GetChildren(); child != nullptr; child = child->GetNext())
      RunFunctions(child);
  } else if (node->m_Tweakable != nullptr && node->m_Tweakable->pointer != nullptr) {
    RunLeaf(*node->m_Tweakable);
  }
}

}  // namespace

void ExecuteTweakerFunctions(const TweakerNode* node) {
  if (node == nullptr) {
    // Graphs are sampled only when the whole tree is serviced, so running one node adds no extra
    // samples. Sampling comes before the functions, so a value they change shows up in the next
    // call's sample.
    ScrollingGraph& graphs = ScrollingGraph::GetInstance();
    for (GraphedTweakableNode* entry = sGraphedTweakableListHead; entry != nullptr; entry = entry->next)
      if (entry->pTweakable->pointer != nullptr) graphs.AddData(entry->graphHandle, GraphValue(*entry->pTweakable));
    node = &GetTweakerRoot();
  }
  RunFunctions(node);
}

void TweakerReset() {
  // Has to come first: switching a graph off writes to its row, which may sit in the runtime store
  // whose slots are about to be given out again.
  CompactTweakerSlotPools();
  numInitRecords = 0;
  numRuntimeTweakables = 0;
  TweakerNodePool& pool = GetTweakerNodePool();
  // Rebuilding in place returns the nodes and counts to their first state while the pool keeps its
  // address, so references to the pool still hold.
  pool.~TweakerNodePool();
  new (&pool) TweakerNodePool();
  TweakerFolderNode& root = GetTweakerRoot();
  // The root lives outside the pool, so its links must be cleared by hand or they would lead to
  // nodes that are handed out again.
  root.m_Children = nullptr;
  root.m_LastChild = nullptr;
  numTweaks = 0;
  tweakerInitialized = false;
  mostRecentlyUsed = nullptr;
}

#endif  // TZ_RELEASE
