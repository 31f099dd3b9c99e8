// The profiler's tree, its sampling and the display's commands.
#include <new>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/debug/scrollinggraph.h"
#include "sdk/os/os.h"

namespace {

// Starts met while no node could be had for them (the debug heap was full);
// their stops close them without moving the current node.
s32 s_UnplacedStarts = 0;

}  // namespace

// ---- the ticker ---------------------------------------------------------------------------------

// The task manager's ticker lies above this library; these are its reading and
// its difference, the same arithmetic.
u32 ProfileGetTicks() { return OSGetTick(); }

f32 ProfileTicksToMilliseconds(u32 from, u32 to) {
  // Unsigned subtraction survives one wrap of the counter: from 0xFFFFFFF0 to 0x10 gives 32 ticks.
  const u32 ticks = to - from;
  const u32 scaled = ticks * TZ_TICKER_DIFFERENCE_SCALE;
  // The integer division drops fractions, so a piece shorter than a microsecond adds 0.
  const u32 microseconds = scaled / (OS_TIMER_CLOCK / TZ_TICKER_RATE_DIVISOR);
  return static_cast<f32>(microseconds) * TZ_MICROSECONDS_TO_MILLISECONDS;
}

// ---- nodes ----------------------------------------------------------------------------------------

CProfileNode::CProfileNode(const char* name, CProfileNode* parent)
    : Name(name),
      TotalCalls(0),
      TotalTime(0.0f),
      uStartTime(0),
      RecursionCounter(0),
      Parent(parent),
      Child(nullptr),
      Sibling(nullptr),
      bIsExpanded(false),
      bIsBeingGraphed(false) {}

namespace {

// Nodes are built by placement new in debug heap blocks, so destruction and freeing are two
// separate steps.
void DestroyNode(CProfileNode* node) {
  if (node == nullptr) return;
  node->~CProfileNode();
  tzDebugFree(node);
}

}  // namespace

CProfileNode::~CProfileNode() {
  // The root lives to the program's end; its nodes go back with the OS heap.
  if (this == &CProfileManager::Root) return;
  // Each destructor passes on to its child and its sibling, so destroying a first child removes
  // the whole chain. The pointer that led here is not cleared; its owner must do that.
  DestroyNode(Child);
  DestroyNode(Sibling);
}

CProfileNode* CProfileNode::Get_Sub_Node(const char* name) {
  CProfileNode* last = nullptr;
  for (CProfileNode* child = Child; child != nullptr; child = child->Sibling) {
    if (child->Name == name) return child;
    last = child;
  }
  void* block = tzDebugAlloc(sizeof(CProfileNode));
  if (block == nullptr) return nullptr;
  CProfileNode* node = new (block) CProfileNode(name, this);
  // Appending at the end keeps siblings in the order of their first start, so rows do not change
  // places between samples.
  if (last == nullptr)
    Child = node;
  else
    last->Sibling = node;
  return node;
}

void CProfileNode::Reset() {
  TotalCalls = 0;
  TotalTime = 0.0f;
  // Child and sibling calls together reach the whole subtree. RecursionCounter and uStartTime are
  // left alone, so a piece open during the reset can still be closed by its stop.
  if (Child != nullptr) Child->Reset();
  if (Sibling != nullptr) Sibling->Reset();
}

void CProfileNode::Call() {
  ++TotalCalls;
  if (RecursionCounter++ == 0) uStartTime = ProfileGetTicks();
}

bool CProfileNode::Return() {
  // TotalCalls is 0 when a reset came between the start and this stop; that time began in an
  // earlier sample and is not added.
  if (--RecursionCounter == 0 && TotalCalls != 0) TotalTime += ProfileTicksToMilliseconds(uStartTime, ProfileGetTicks());
  return RecursionCounter == 0;
}

// ---- the manager ------------------------------------------------------------------------------------

CProfileNode CProfileManager::Root("Root", nullptr);
CProfileNode* CProfileManager::CurrentNode = &CProfileManager::Root;
s32 CProfileManager::FrameCounter = 0;
u32 CProfileManager::uResetTime = 0;
u32 CProfileManager::uEndTime = 0;
bool CProfileManager::bSnapThisFrame = true;

void CProfileManager::Start_Profile(const char* name) {
  // The flag must hold the same value at a start and at its stop, or the two no longer pair.
  if (!bSnapThisFrame) return;
  // Pieces inside an unplaced one are only counted; placing them would hang them under the wrong
  // parent.
  if (s_UnplacedStarts > 0) {
    ++s_UnplacedStarts;
    return;
  }
  // A piece that calls itself directly stays in its node. Through another piece it does not: A, B,
  // A makes a second A node below B.
  if (name != CurrentNode->Name) {
    CProfileNode* node = CurrentNode->Get_Sub_Node(name);
    if (node == nullptr) {
      s_UnplacedStarts = 1;
      return;
    }
    CurrentNode = node;
  }
  CurrentNode->Call();
}

void CProfileManager::Stop_Profile() {
  if (!bSnapThisFrame) return;
  // Stops come in reverse order, so the unplaced starts close first. A failed start and one nested
  // in it count 2; two stops bring that to 0, and the third closes the current node.
  if (s_UnplacedStarts > 0) {
    --s_UnplacedStarts;
    return;
  }
  // Nothing is open at the root: an unpaired stop would leave no current node.
  if (CurrentNode == &Root) return;
  // An inner stop of a recursive piece leaves the node current; only the outermost one moves up to
  // the parent.
  if (CurrentNode->Return()) CurrentNode = CurrentNode->Parent;
}

void CProfileManager::Reset() {
  // The graphs must be updated before the next line clears the totals.
  RTProfilerGraph::GetInstance().UpdateGraphs();
  Root.Reset();
  FrameCounter = 0;
  uResetTime = ProfileGetTicks();
}

void CProfileManager::Increment_Frame_Counter() {
  ++FrameCounter;
  // Fixing the end here keeps the time since reset from growing while the tree is being displayed.
  uEndTime = ProfileGetTicks();
}

f32 CProfileManager::Get_Time_Since_Reset() { return ProfileTicksToMilliseconds(uResetTime, uEndTime); }

// ---- the display's commands ----------------------------------------------------------------------------

CProfileNode* pCurrentSelection = nullptr;

namespace {

// Siblings are linked forwards only, so the chain is walked from the parent's first child. The
// node must have a parent; null means it is the first child.
CProfileNode* PreviousSibling(CProfileNode* node) {
  CProfileNode* previous = nullptr;
  for (CProfileNode* child = node->Parent->Child; child != node; child = child->Sibling) previous = child;
  return previous;
}

// Follows the last child down through expanded nodes, which gives the bottom row shown for this
// subtree.
CProfileNode* LastVisibleDescendant(CProfileNode* node) {
  while (node->bIsExpanded && node->Child != nullptr) {
    CProfileNode* last = node->Child;
    while (last->Sibling != nullptr) last = last->Sibling;
    node = last;
  }
  return node;
}

void MoveDown() {
  CProfileNode* node = pCurrentSelection;
  if (node->bIsExpanded && node->Child != nullptr) {
    pCurrentSelection = node->Child;
    return;
  }
  // With no open children, the next row is the sibling of the nearest ancestor that has one,
  // starting with the node itself. On the last row none is found and the selection stays.
  for (CProfileNode* n = node; n != nullptr && n != &CProfileManager::Root; n = n->Parent) {
    if (n->Sibling != nullptr) {
      pCurrentSelection = n->Sibling;
      return;
    }
  }
}

void MoveUp() {
  CProfileNode* node = pCurrentSelection;
  if (node->Parent == nullptr) return;
  CProfileNode* previous = PreviousSibling(node);
  // The row above is the bottom of the previous sibling's open subtree, or the parent for a first
  // child. The root is never selected, so its first child stays put.
  if (previous != nullptr)
    pCurrentSelection = LastVisibleDescendant(previous);
  else if (node->Parent != &CProfileManager::Root)
    pCurrentSelection = node->Parent;
}

}  // namespace

void ProfileUpdate(eProfileUpdate command) {
  CProfileNode* node = pCurrentSelection;
  if (node == nullptr) return;
  switch (command) {
    case ePU_EXPAND:
      if (!node->bIsExpanded) node->bIsExpanded = true;
      break;
    case ePU_COLLAPSE:
      // Nodes below keep their own flags, so expanding again brings back the same rows.
      node->bIsExpanded = false;
      break;
    case ePU_MOVE_UP:
      MoveUp();
      break;
    case ePU_MOVE_DOWN:
      MoveDown();
      break;
    case ePU_TOGGLE_GRAPH:
      if (node->bIsBeingGraphed) {
        RTProfilerGraph::GetInstance().RemoveProfileNode(node);
        node->bIsBeingGraphed = false;
      } else {
        // The flag takes the graph's answer, so a node that was not accepted stays unmarked.
        node->bIsBeingGraphed = RTProfilerGraph::GetInstance().AddProfileNode(node);
      }
      break;
  }
}

namespace {

void UngraphTree(CProfileNode* node) {
  // Siblings are handled by the loop and children by recursion, so the call depth is that of the
  // tree.
  for (; node != nullptr; node = node->Sibling) {
    if (node->bIsBeingGraphed) RTProfilerGraph::GetInstance().RemoveProfileNode(node);
    node->bIsBeingGraphed = false;
    UngraphTree(node->Child);
  }
}

}  // namespace

void ProfileClearTree() {
  // Must come before the nodes are freed, since the graphs are handed node pointers.
  UngraphTree(CProfileManager::Root.Child);
  DestroyNode(CProfileManager::Root.Child);
  CProfileManager::Root.Child = nullptr;
  CProfileManager::Root.Reset();
  // Node reset leaves this count alone, so it is cleared separately.
  CProfileManager::Root.RecursionCounter = 0;
  // The current node and the selection may point at freed nodes, so both are replaced.
  CProfileManager::CurrentNode = &CProfileManager::Root;
  s_UnplacedStarts = 0;
  pCurrentSelection = nullptr;
}
