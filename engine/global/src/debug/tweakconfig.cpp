// The tweaker's persistence and start-up.
#include "engine/global/src/debug/tweakconfig.h"

#if !TZ_RELEASE

#include <cstring>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/snprintf.h"
#include "sdk/hostio/hostio.h"

namespace {

// Bytes of a row's key: the prefix and a name of any length the menu shows.
constexpr int kKeySize = 6 + 256;
// The largest recent-tweaks file read; the rest is ignored.
constexpr std::int64_t kMaxRecentFileSize = 64 * 1024;

// LoadRow and SaveRow both build their tag here, so a value is saved under the tag it is loaded
// from. A row without a name gets the bare prefix.
void KeyOf(const Tweakable& row, char (&key)[kKeySize]) {
  tzSNPrintf(key, sizeof(key), "%s%s", TWEAK_CONFIG_PREFIX, row.name ? row.name : "");
}

// Copies a configured value straight through the row's pointer, whose real type follows from the
// row's kind. Kinds outside the first switch are turned away before a key is built.
void LoadRow(Config& config, const Tweakable& row) {
  if (row.pointer == nullptr) return;
  switch (row.type) {
    case TWEAK_Int: case TWEAK_Bool: case TWEAK_Float: case TWEAK_Short: case TWEAK_Byte: case TWEAK_Func: break;
    default: return;
  }
  char key[kKeySize];
  KeyOf(row, key);
  const Config::TagValuePair* tvp = config.FindTvp(key);
  // Without a tag in the configuration the row keeps the value the program gave it.
  if (tvp == nullptr || tvp->tag == nullptr) return;
  switch (row.type) {
    case TWEAK_Int: *static_cast<s32*>(row.pointer) = tvp->Get<int>(); break;
    case TWEAK_Bool: *static_cast<u8*>(row.pointer) = tvp->Get<bool>() ? 1 : 0; break;
    case TWEAK_Float: *static_cast<f32*>(row.pointer) = tvp->Get<float>(); break;
    case TWEAK_Short: *static_cast<s16*>(row.pointer) = static_cast<s16>(tvp->Get<int>()); break;
    case TWEAK_Byte: *static_cast<u8*>(row.pointer) = static_cast<u8>(tvp->Get<int>()); break;
    // A function row points to its record, not to a value, so the configuration sets its on switch
    // and the per-frame service can run it from the start.
    case TWEAK_Func: static_cast<TweakCFunc*>(row.pointer)->isActive = tvp->Get<bool>() ? 1 : 0; break;
    default: break;
  }
}

// The counterpart of LoadRow, except that function rows are left out: their on state is read from
// the configuration but not written back.
void SaveRow(Config& config, const Tweakable& row) {
  if (row.pointer == nullptr) return;
  switch (row.type) {
    case TWEAK_Int: case TWEAK_Bool: case TWEAK_Float: case TWEAK_Short: case TWEAK_Byte: break;
    default: return;
  }
  char key[kKeySize];
  KeyOf(row, key);
  // Only tags the configuration already holds are updated, so saving the whole tree does not add a
  // tag for every row in it.
  if (!config.Exists(key)) return;
  switch (row.type) {
    case TWEAK_Int: config.Set(key, static_cast<int>(*static_cast<const s32*>(row.pointer))); break;
    case TWEAK_Bool: config.Set(key, *static_cast<const u8*>(row.pointer) != 0); break;
    case TWEAK_Float: config.Set(key, *static_cast<const f32*>(row.pointer)); break;
    // Widened to int to match the Get<int> with which LoadRow reads it back.
    case TWEAK_Short: config.Set(key, static_cast<int>(*static_cast<const s16*>(row.pointer))); break;
    case TWEAK_Byte: config.Set(key, static_cast<int>(*static_cast<const u8*>(row.pointer))); break;
    default: break;
  }
}

// Every leaf at and below node, depth first in child order.
template <typename Visit>
void ForEachLeaf(const TweakerNode* node, Visit& visit) {
  // The folder test has to come first: a folder keeps its title row in m_Tweakable, and that row
  // must not reach visit as if it were a value.
  if (const TweakerFolderNode* folder = node->AsFolderNode()) {
    for (const TweakerNode* child = folder->GetChildren(); child != nullptr; child = child->GetNext())
      ForEachLeaf(child, visit);
  } else if (node->m_Tweakable != nullptr) {
    visit(*node->m_Tweakable);
  }
}

void WriteText(HostIOFile* file, const char* text) { HostIOWrite(file, text, std::strlen(text)); }

// The folder's leaf holding a row of that name, compared exactly.
TweakerNode* MRULeafNamed(const char* name) {
  // mostRecentlyUsed is followed unchecked, so callers make sure it is not null first.
  for (TweakerNode* child = mostRecentlyUsed->GetChildren(); child != nullptr; child = child->GetNext())
    if (std::strcmp(child->GetName(), name) == 0) return child;
  return nullptr;
}

int CountChildren(const TweakerFolderNode& folder) {
  int n = 0;
  for (const TweakerNode* child = folder.GetChildren(); child != nullptr; child = child->GetNext()) ++n;
  return n;
}

// One name of the file, at its place as the most recent so far.
void ApplyRecentName(const char* name) {
  // A name already listed moves to the front instead of gaining a second leaf. It is unlinked
  // first because a node has a single m_Next and can sit in only one place.
  if (TweakerNode* leaf = MRULeafNamed(name)) {
    mostRecentlyUsed->RemoveChild(leaf);
    mostRecentlyUsed->PrependChild(leaf);
    return;
  }
  TweakerNode* found = GetTweakerRoot().Find(name);
  // A name that no longer matches a registered row is dropped.
  if (found == nullptr) return;
  // Nodes are never returned to the pool, so a full folder reuses its oldest leaf: it is pointed
  // at the new row and moved to the front.
  if (CountChildren(*mostRecentlyUsed) >= TWEAK_MRU_MAX_ITEMS) {
    TweakerNode* last = mostRecentlyUsed->GetLastChild();
    last->m_Tweakable = found->m_Tweakable;
    mostRecentlyUsed->RemoveChild(last);
    mostRecentlyUsed->PrependChild(last);
    return;
  }
  if (TweakerNode* leaf = GetTweakerNodePool().NewLeaf()) {
    leaf->m_Tweakable = found->m_Tweakable;
    mostRecentlyUsed->PrependChild(leaf);
  }
}

void DumpNode(HostIOFile* file, const TweakerNode& node) {
  char line[TWEAK_RECENT_LINE_SIZE * 2];
  const int indent = node.m_Depth * 2;
  // Two spaces per level: the root prints as ROOT with no indent, a node at depth 3 after six
  // spaces.
  tzSNPrintf(line, sizeof(line), "%*s%s\n", indent, "", node.GetName());
  WriteText(file, line);
  if (const TweakerFolderNode* folder = node.AsFolderNode())
    for (const TweakerNode* child = folder->GetChildren(); child != nullptr; child = child->GetNext())
      DumpNode(file, *child);
}

}  // namespace

// ---- the configuration --------------------------------------------------------------------------

void ConfigToTweak(const TweakerNode* node) {
  Config& config = Config::Global();
  auto load = [&config](const Tweakable& row) { LoadRow(config, row); };
  // A whole-tree pass can meet a row twice, through its own leaf and through its recent leaf. Both
  // share one row, so the second visit repeats the same value.
  ForEachLeaf(node != nullptr ? node : &GetTweakerRoot(), load);
}

void ConfigToTweak() { ConfigToTweak(nullptr); }

void TweakToConfig(const TweakerNode* node) {
  Config& config = Config::Global();
  auto save = [&config](const Tweakable& row) { SaveRow(config, row); };
  ForEachLeaf(node != nullptr ? node : &GetTweakerRoot(), save);
}

void TweakToConfig() { TweakToConfig(nullptr); }

// ---- files ------------------------------------------------------------------------------------------

void WriteTweakerTree() {
  HostIOFile* file = HostIOOpen(TWEAK_TREE_FILE, HOSTIO_WRITE);
  if (file == nullptr) return;
  DumpNode(file, GetTweakerRoot());
  HostIOClose(file);
}

// Takes names oldest first and moves each to the front, so the last line ends up on top. Lines A,
// B, A leave the folder as A, B, and the file is then rewritten as B, A, without the repeat.
void ApplyRecentTweaks(const char* text, std::size_t size) {
  if (mostRecentlyUsed == nullptr) return;
  // Line by line into 128 bytes, as a text stream reads them: a longer line
  // goes on in the next read.
  std::size_t at = 0;
  while (at < size) {
    char line[TWEAK_RECENT_LINE_SIZE];
    std::size_t n = 0;
    // One byte is kept for the terminator, so a 200-character line arrives as a piece of 127 and a
    // piece of 73.
    while (at < size && n < TWEAK_RECENT_LINE_SIZE - 1) {
      const char c = text[at++];
      line[n++] = c;
      if (c == '\n') break;
    }
    line[n] = '\0';
    if (n > 0 && line[n - 1] == '\n') line[n - 1] = '\0';
    // A NUL inside the line ends its name there.
    ApplyRecentName(line);
  }

  HostIOFile* file = HostIOOpen(TWEAK_RECENT_FILE, HOSTIO_WRITE);
  if (file == nullptr) return;
  // Least recent first: the folder from its last leaf to its first.
  const TweakerNode* leaves[TWEAK_MAX_LEAF_NODES];
  int count = 0;
  // Children link forwards only, so they are collected here to be written backwards.
  for (const TweakerNode* child = mostRecentlyUsed->GetChildren(); child != nullptr && count < TWEAK_MAX_LEAF_NODES;
       child = child->GetNext())
    leaves[count++] = child;
  for (int i = count - 1; i >= 0; --i) {
    WriteText(file, leaves[i]->GetName());
    WriteText(file, "\n");
  }
  HostIOClose(file);
}

void InitializeMRUItems() {
  HostIOFile* file = HostIOOpen(TWEAK_RECENT_FILE, HOSTIO_READ);
  if (file == nullptr) return;
  std::int64_t size = HostIOSize(file);
  if (size < 0) size = 0;
  if (size > kMaxRecentFileSize) size = kMaxRecentFileSize;
  char* text = new char[static_cast<std::size_t>(size) + 1];
  std::int64_t read = size > 0 ? HostIORead(file, text, static_cast<std::size_t>(size)) : 0;
  // Closed before the names are applied, because ApplyRecentTweaks opens the same file for
  // writing.
  HostIOClose(file);
  if (read < 0) read = 0;
  ApplyRecentTweaks(text, static_cast<std::size_t>(read));
  delete[] text;
}

// Every change is appended to the file, repeats included, while the folder gains a leaf only for a
// name it lacks. The new order of a repeated name shows when the file is next applied. The leaf
// keeps the row's pointer, so the row must outlive the tree.
void NoteRecentTweak(const Tweakable* row) {
  if (row == nullptr) return;
  const char* name = row->name ? row->name : "";
  if (HostIOFile* file = HostIOOpen(TWEAK_RECENT_FILE, HOSTIO_APPEND)) {
    WriteText(file, name);
    WriteText(file, "\n");
    HostIOClose(file);
  }
  // The null test must stay first, since MRULeafNamed follows the folder pointer.
  if (mostRecentlyUsed == nullptr || MRULeafNamed(name) != nullptr) return;
  if (TweakerNode* leaf = GetTweakerNodePool().NewLeaf()) {
    leaf->m_Tweakable = row;
    mostRecentlyUsed->PrependChild(leaf);
  }
}

// ---- start-up ----------------------------------------------------------------------------------

void InitializeTweaker() {
  if (tweakerInitialized) return;
  // Made before the records are built, so it claims its node and title row ahead of them.
  mostRecentlyUsed = NewRuntimeFolder(TWEAK_MRU_FOLDER_NAME, GetTweakerRoot(), /*first=*/true);
  for (s32 r = 0; r < numInitRecords; ++r)
    if (!gTweakerInitRecords[r].processed) ProcessInitRecord(gTweakerInitRecords[r]);
  tweakerInitialized = true;
  // Values can be loaded only once the records have become leaves, and the recent names come last
  // because they are looked up in the finished tree.
  ConfigToTweak();
  InitializeMRUItems();
}

#endif  // !TZ_RELEASE
