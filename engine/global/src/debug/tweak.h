// The developer tweaker's tables and tree: the rows code registers to have its
// values tuned and its debug functions run from the tweaker menu.
//
// Tables registered during static initialisation are only recorded;
// InitializeTweaker (tweakconfig.h) builds them into the tree in registration
// order.  Tables registered from running code are copied into the runtime
// store and built into the tree at once.  Nothing is ever removed from the
// tree.  The per-frame service runs the function rows that are switched on and
// feeds the graphed rows to the scrolling graphs.  The release configuration
// has no tweaker: its tuned values are plain constants, and only the row
// types (and the menu's open flag, never set) stay visible so shared tables
// and readers still compile.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants ---------------------------------------------------------------------------

// Registration records kept, in registration order.
constexpr int TWEAK_MAX_INIT_RECORDS = 256;
// Rows of the runtime store, which holds the copies of runtime tables.
constexpr int TWEAK_MAX_RUNTIME_TWEAKABLES = 256;
// Bytes of a folder path or a copied row name, the terminator included.
constexpr int TWEAK_NAME_SIZE = 40;
// Tree nodes: folders and leaves, handed out in array order and never returned.
constexpr int TWEAK_MAX_FOLDER_NODES = 200;
constexpr int TWEAK_MAX_LEAF_NODES = 800;
// Entries per block of the graphed-row pool, and its growth.
constexpr int TWEAK_GRAPH_POOL_BLOCK = 16;

// True while the developer tweaker menu is open (never set in the release
// program); the match waits while it is set unless the developer lets it run.
extern bool g_bTweaking;
// When a game state is torn down: every graph is switched off, then every
// block of the graphed-row pool is released (nothing in the release program).
void CompactTweakerSlotPools();

// ---- enums -------------------------------------------------------------------------------

// The kind of a row: what its pointer points to and which other fields matter.
enum eTweakType : s32 {
  TWEAK_Int = 0,             // s32; minimum, maximum (truncated to int), increment
  TWEAK_Enum = 1,            // s32, shown through enum_names
  TWEAK_Bool = 2,            // one byte, 0 false
  TWEAK_Float = 3,           // f32; minimum, maximum, increment
  TWEAK_Short = 4,           // s16, as Int
  TWEAK_Byte = 5,            // u8, as Int
  TWEAK_Func = 6,            // TweakCFunc; increment 0 one shot, else every frame while on
  TWEAK_ParmFunc = 7,        // TweakCParmFunc
  TWEAK_MembFunc = 8,        // TweakMemberFuncBase
  TWEAK_Colour = 9,          // tzColour
  TWEAK_FloatColour = 10,    // four floats 0 to 1
  TWEAK_GraphFloat = 11,     // f32 to graph; increment written by the tweaker
  TWEAK_GraphInt = 12,       // s32 to graph
  TWEAK_GraphFloatFunc = 13, // float function to graph
  TWEAK_GraphIntFunc = 14,   // int function to graph
  TWEAK_Title = 15,          // no pointer; name the folder, minimum the holding folder's depth
  TWEAK_Num = 16             // count of kinds, not a row kind
};

// The direction the developer pressed on a row.
enum eTweakDirection : s32 {
  TWEAK_Up = 0,
  TWEAK_Down = 1,
  TWEAK_Left = 2,
  TWEAK_Right = 3,
  TWEAK_Back = 4
};

// ---- function records ---------------------------------------------------------------------

// The record of a TWEAK_Func row: the tweaker sets isActive when the row is
// chosen; the owner clears it after acting.
struct TweakCFunc {
  u8 isActive = 0;
  void (*function)() = nullptr;
};

// The record of a TWEAK_ParmFunc row: called with the direction of the last
// Left or Right press, which is cleared to 0 after each call.
struct TweakCParmFunc {
  u8 isActive = 0;
  eTweakDirection direction = TWEAK_Up;
  void (*function)(eTweakDirection) = nullptr;
};

// The record of a TWEAK_MembFunc row: a member function of some object.
class TweakMemberFuncBase {
public:
  virtual ~TweakMemberFuncBase() = default;
  // Runs the row's function.
  virtual void Call() = 0;

  u8 isActive = 0;
};

template <class T>
class TweakMemberFunc : public TweakMemberFuncBase {
public:
  TweakMemberFunc(T* object, void (T::*function)()) : m_Class(object), m_Fn(function) {}
  // Calls m_Fn on m_Class.
  void Call() override { (m_Class->*m_Fn)(); }

  T* m_Class;
  void (T::*m_Fn)();
};

// ---- rows ------------------------------------------------------------------------------------

// One row of a tweak table.  A table is a plain array of rows in the caller's data.
struct Tweakable {
  eTweakType type;
  void* pointer;            // the tuned value, or a function row's record
  const char* name;         // label, configuration tag and identity
  f32 minimum;
  f32 maximum;
  f32 increment;
  const char** enum_names;  // TWEAK_Enum rows only

  // A function row's record.
  TweakCFunc* GetCFunc() const { return static_cast<TweakCFunc*>(pointer); }
};

#if !TZ_RELEASE

// ---- registration records --------------------------------------------------------------------

// One registered table, in registration order.
struct t_tweakInitRecord {
  char parent[TWEAK_NAME_SIZE];  // the folder path given, at most 39 characters; empty for the root
  const Tweakable* pTweaks;      // the caller's table, or its copy in the runtime store
  s32 numTweaks;
  u8 processed;                  // built into the tweaker's tree
};

extern t_tweakInitRecord gTweakerInitRecords[TWEAK_MAX_INIT_RECORDS];
extern s32 numInitRecords;
extern Tweakable runtimeTweakables[TWEAK_MAX_RUNTIME_TWEAKABLES];
extern char runtimeTweakableNames[TWEAK_MAX_RUNTIME_TWEAKABLES][TWEAK_NAME_SIZE];
extern s32 numRuntimeTweakables;

// ---- registration ------------------------------------------------------------------------------

// Registers count rows from table under the top-level folder path (null or
// empty for the root).  Without runtime the record points at the caller's
// table, which must outlive the program (static tables); with runtime the rows
// and their names are copied, so the caller's table may be temporary.  A table
// that does not fit the record or runtime store is refused and reported.
//
// A registration that would overrun a capacity (records, runtime rows,
// folders, leaves) is refused whole, naming its path.  A runtime registration
// identical to one already built (path, and each row's kind, name and
// pointer) adds nothing: code that registers the same table again (the
// teams' difficulty tables at every change) does not fill the stores.
void TweakRegister(const char* path, const Tweakable* table, int count, bool runtime);

// ---- the tree -------------------------------------------------------------------------------

class TweakerFolderNode;

// A leaf: one row of a registered table.
class TweakerNode {
public:
  virtual bool IsFolder() const { return false; }
  virtual bool IsTweakable() const { return true; }
  virtual const TweakerFolderNode* AsFolderNode() const { return nullptr; }
  virtual TweakerFolderNode* AsFolderNode() { return nullptr; }
  // The node's row (null for folders).
  virtual const Tweakable* GetTweakable() const { return m_Tweakable; }

  // The row's name, or "ROOT" for a node without a row.
  const char* GetName() const;
  TweakerNode* GetNext() const { return m_Next; }
  TweakerFolderNode* GetParent() const { return m_Parent; }
  // The first leaf at or below this node, depth first in child order, whose
  // name equals name exactly; folders never match.  Null when none does.
  TweakerNode* Find(const char* name);

  TweakerFolderNode* m_Parent = nullptr;
  TweakerNode* m_Next = nullptr;
  const Tweakable* m_Tweakable = nullptr;
  s32 m_Depth = 0;  // 0 for the root, 1 for its children, ...
};

// A folder: named by its title row, which stays in m_Tweakable.
class TweakerFolderNode : public TweakerNode {
public:
  bool IsFolder() const override { return true; }
  bool IsTweakable() const override { return false; }
  const TweakerFolderNode* AsFolderNode() const override { return this; }
  TweakerFolderNode* AsFolderNode() override { return this; }
  const Tweakable* GetTweakable() const override { return nullptr; }

  TweakerNode* GetChildren() const { return m_Children; }
  TweakerNode* GetLastChild() const { return m_LastChild; }
  bool IsOpen() const { return m_isOpen != 0; }
  // This folder when its name equals name without regard to case, else the
  // first folder below it that does, depth first in child order; null when none.
  TweakerFolderNode* FindFolder(const char* name);

  // Links node as the last or the first child, one level deeper.
  void AppendChild(TweakerNode* node);
  void PrependChild(TweakerNode* node);
  // Unlinks a direct child (nothing when it is not one).
  void RemoveChild(TweakerNode* node);

  TweakerNode* m_Children = nullptr;
  TweakerNode* m_LastChild = nullptr;
  u8 m_isOpen = 0;
  u8 m_isRuntimeCreatedFolder = 0;  // made from a title row
};

// Every node of the tree, handed out in array order and never returned.
struct TweakerNodePool {
  // A fresh node, or null (nothing changes) when the array is used up.
  TweakerFolderNode* NewFolder();
  TweakerNode* NewLeaf();

  TweakerFolderNode m_FolderNodePool[TWEAK_MAX_FOLDER_NODES];
  TweakerNode m_TweakerNodePool[TWEAK_MAX_LEAF_NODES];
  s32 m_usedFolderNodes = 0;
  s32 m_usedTweakerNodes = 0;
};

// The node pool and the root (a folder without a row, depth 0, always open),
// made on first use so that registrations from any unit's static
// initialisation find them.
TweakerNodePool& GetTweakerNodePool();
TweakerFolderNode& GetTweakerRoot();

// The sum of the row counts of all built records, title rows included.
extern s32 numTweaks;
// Set once InitializeTweaker has built the tree.
extern bool tweakerInitialized;
// The "Most Recently Used" folder (null until InitializeTweaker).
extern TweakerFolderNode* mostRecentlyUsed;

// The title of the folder of recently changed rows.
constexpr const char* TWEAK_MRU_FOLDER_NAME = "Most Recently Used";

// Builds one record into the tree: its folder (found, or made under the root),
// then each row under a cursor that title rows move.  False, reported, when the
// record would overrun the folder, leaf or runtime store: nothing is built.
bool ProcessInitRecord(t_tweakInitRecord& record);

// A new folder under parent named by a new runtime title row (the tweaker's
// own folders); null, reported, when a store is used up.
TweakerFolderNode* NewRuntimeFolder(const char* name, TweakerFolderNode& parent, bool first);

// ---- graphs and the per-frame service ---------------------------------------------------------

// One graphed row, in the order graphs were switched on.
struct GraphedTweakableNode {
  Tweakable* pTweakable;
  s32 graphHandle;
  GraphedTweakableNode* next;
};

// The graphed list, head and tail.
extern GraphedTweakableNode* sGraphedTweakableListHead;
extern GraphedTweakableNode* sGraphedTweakableListTail;

// Switches a graph row's graph on (increment 0: a graph is asked for; with a
// handle the row joins the graphed list and its increment becomes 1) or off
// (its graph is removed, its entry unlinked, its increment 0).
void ToggleTweakGraph(const Tweakable* row);

// The per-frame service (node null: the whole tree): every graphed row gives
// its graph one value, then every function row that is on is run (one-shot
// rows, increment 0, are switched off after).
void ExecuteTweakerFunctions(const TweakerNode* node);

// Starts the tweaker afresh: no records, runtime rows, nodes or graphs
// (tests and fuzz targets, which build many trees in one process).
void TweakerReset();

#endif  // !TZ_RELEASE
