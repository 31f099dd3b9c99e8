// The profiler: named brackets around pieces of frame work, gathered into a
// tree of nodes under a root, one frame in every gProfileFrequency sampled.
//
// Code brackets a piece of work with CProfileManager::Start_Profile(name) and
// Stop_Profile(), or with a scoped CProfileSample.  A node is identified by
// the pointer it was started with, not by the text, so names must be texts
// that live as long as the program (string literals), and the same text from
// two pointers under one parent gives two nodes.  Each node counts its starts
// and the milliseconds spent in the sampled frame; a piece that starts itself
// recursively stays in one node and is timed from its outermost start.
//
// The game frame's UpdateProfile (global/src/debug/profiledisplay.h) closes
// the sampled frame after every pass of the task loop, shows the tree and
// starts the next sample.  The release program has no profiler: the brackets
// compile to nothing.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"

// Shows the profile (the row "g_bProfiling"); both programs read it.
extern bool g_bProfiling;
// One frame in this many is sampled (the row "Profile Frequency", 1 to 15).
extern s32 gProfileFrequency;

#if TZ_RELEASE

class CProfileManager {
public:
  static void Start_Profile(const char*) {}
  static void Stop_Profile() {}
};

class CProfileSample {
public:
  explicit CProfileSample(const char*) {}
};

#else

// One piece of work in the tree.
class CProfileNode {
public:
  CProfileNode(const char* name, CProfileNode* parent);
  // Destroys the child chain and the sibling chain first.
  ~CProfileNode();
  CProfileNode(const CProfileNode&) = delete;
  CProfileNode& operator=(const CProfileNode&) = delete;

  // The child started with this pointer, appended as the last child when
  // there is none yet; null when the debug heap has no room for it.
  CProfileNode* Get_Sub_Node(const char* name);
  // Counts and time of this node and every node below and after it to 0.
  void Reset();
  // One start; the tick counter is read on the outermost one.
  void Call();
  // One stop; true when the outermost start is closed.
  bool Return();

  const char* Name;
  s32 TotalCalls;
  f32 TotalTime;
  u32 uStartTime;
  s32 RecursionCounter;
  CProfileNode* Parent;
  CProfileNode* Child;
  CProfileNode* Sibling;
  bool bIsExpanded;
  bool bIsBeingGraphed;
};

class CProfileManager {
public:
  // Opens a sample of the piece named `name` under the current node; nothing
  // in a frame that is not sampled.
  static void Start_Profile(const char* name);
  // Closes the innermost open sample.  A stop with nothing open (the root
  // current) does nothing.
  static void Stop_Profile();

  // The profiler graphs take their next value; every count and time to 0;
  // the frame counter to 0 and the reset time to now.
  static void Reset();
  // One more sampled frame; its end is now.
  static void Increment_Frame_Counter();
  static CProfileNode* Get_Root() { return &Root; }

  // Milliseconds from the last reset to the end of the last sampled frame.
  static f32 Get_Time_Since_Reset();

  static CProfileNode Root;
  static CProfileNode* CurrentNode;
  static s32 FrameCounter;
  static u32 uResetTime;
  static u32 uEndTime;
  static bool bSnapThisFrame;
};

// The scoped bracket.
class CProfileSample {
public:
  explicit CProfileSample(const char* name) { CProfileManager::Start_Profile(name); }
  ~CProfileSample() { CProfileManager::Stop_Profile(); }
  CProfileSample(const CProfileSample&) = delete;
  CProfileSample& operator=(const CProfileSample&) = delete;
};

// Walks the children of one node (the display's listing).
class CProfileIterator {
public:
  explicit CProfileIterator(CProfileNode* parent) : CurrentParent(parent), CurrentChild(parent->Child) {}
  void First() { CurrentChild = CurrentParent->Child; }
  void Next() { CurrentChild = CurrentChild->Sibling; }
  bool Is_Done() const { return CurrentChild == nullptr; }

  CProfileNode* CurrentParent;
  CProfileNode* CurrentChild;
};

// The tick counter and the engine's ticker difference, in milliseconds.
u32 ProfileGetTicks();
f32 ProfileTicksToMilliseconds(u32 from, u32 to);

// ---- the display's commands ----------------------------------------------------------------------

enum eProfileUpdate {
  ePU_EXPAND = 0,
  ePU_COLLAPSE = 1,
  ePU_MOVE_UP = 2,
  ePU_MOVE_DOWN = 3,
  ePU_TOGGLE_GRAPH = 4
};

// The selected node; null until the first display selects the root's first
// child.
extern CProfileNode* pCurrentSelection;

// One display command on the selection.
void ProfileUpdate(eProfileUpdate command);

// The tree back to a lone root, the selection cleared and the current node
// the root (for a fresh start; the graphs are left alone).
void ProfileClearTree();

#endif  // TZ_RELEASE
