// The decision recorder of the development program: while it is on, every
// script run leaves a tree of nodes (its conditions, branches, questions and
// the desires, plays and values it queued or returned), held in memory until
// the trees are cleared.  The release program records nothing: every
// operation there is the same call doing nothing but passing its answer on.
//
// Interim (until the recorder's dump lands): WriteXML and WriteSyncUpXML
// write nothing (the sync records are only counted), the
// nodes come from the heap and a tree's first child is not the game-state
// leaf.
#pragma once

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/types.h"
#include "global/src/ai/fuzzyvariant.h"

// ---- enums -----------------------------------------------------------------------

enum eFuzzyNodeType : s32 {
  FNODE_TYPE_NONE = -1,           // any kind (GetLastLeafNode)
  FNODE_TYPE_BEGIN = 0,           // a decision function's run
  FNODE_TYPE_CONTINUE = 1,        // a sub-script
  FNODE_TYPE_FUNCTION = 2,        // an abort or value function
  FNODE_TYPE_IF = 3,              // a condition, named by its text
  FNODE_TYPE_TRUE = 4,            // the body
  FNODE_TYPE_FALSE = 5,           // the else branch
  FNODE_TYPE_QUESTION = 6,        // a question and its answer
  FNODE_TYPE_SETDESIRE = 7,       // a desire queued
  FNODE_TYPE_SETPLAY = 8,         // a play queued
  FNODE_TYPE_SETRETURNVALUE = 9,  // a return point
  FNODE_TYPE_SETACTIONFUNC = 10,  // an action function chosen
  FNODE_TYPE_GAMESTATE = 11,      // the team situations
  NUM_FNODE_TYPES = 12
};

// ---- constants -------------------------------------------------------------------

// Nodes one tree may hold: making this many writes and discards every tree
// and switches recording off.
constexpr int FUZZY_DEBUG_MAX_TREE_NODES = 2048;

// ---- switches --------------------------------------------------------------------

#if !TZ_RELEASE
// The developer's master switch: nothing is recorded while it is off.
extern u8 g_bFuzzyDebuggerSwitch;  // 0
#endif

// ---- nodes -----------------------------------------------------------------------

class cFuzzyDebugNode {
public:
  // A copy of the name and the values; linked at the end of the parent's
  // children when there is a parent.
  cFuzzyDebugNode(eFuzzyNodeType type, const char* name, cFuzzyDebugNode* parent, const FuzzyVariant& output,
                  const FuzzyVariant& param1, const FuzzyVariant& param2);
  // Deletes the children, depth first.
  ~cFuzzyDebugNode();
  cFuzzyDebugNode(const cFuzzyDebugNode&) = delete;
  cFuzzyDebugNode& operator=(const cFuzzyDebugNode&) = delete;

  // This node or its first descendant (depth first) of the kind whose name
  // equals name (any name when empty) and whose parameters equal those given
  // (a parameter not set matches any); null when there is none.
  cFuzzyDebugNode* FindNode(eFuzzyNodeType type, const BasicString<char>& name, const FuzzyVariant& param1,
                            const FuzzyVariant& param2);

  cFuzzyDebugNode* next = nullptr;
  eFuzzyNodeType m_eType;
  BasicString<char> m_sName;
  u8 m_bSelected = 0;
  FuzzyVariant m_param1;
  FuzzyVariant m_param2;
  FuzzyVariant m_output;
  cFuzzyDebugNode* m_pParentNode;
  tzList<cFuzzyDebugNode> m_lChildren;
};

// ---- the recorder ----------------------------------------------------------------

class cFuzzyDebugger {
public:
  // Recording: both the scripts' wish and the developer's switch.
  static bool IsOn();
  // Sets the scripts' wish and answers the previous one; no change when it
  // is the same.  Switching off discards the tree being recorded (abort) or
  // closes the open node.
  static bool SetOn(bool on, bool abort);

  // Open a node under the open one (a BEGIN or FUNCTION without one starts a
  // tree) and make it the open node; the level after the call.
  static int OpenNode(eFuzzyNodeType type, const char* name, const FuzzyVariant& output, const FuzzyVariant& param1,
                      const FuzzyVariant& param2);
  // Close the open node when its kind matches (an IF closes its open branch
  // first), storing the values given; the level after the call.
  static int CloseNode(eFuzzyNodeType type, const FuzzyVariant& output, const FuzzyVariant& param1,
                       const FuzzyVariant& param2);
  // A leaf under the open node; the output back whether recording or not.
  static FuzzyVariant CreateLeafNode(eFuzzyNodeType type, const char* name, const FuzzyVariant& output,
                                     const FuzzyVariant& param1, const FuzzyVariant& param2);
  // A question leaf; the answer back, unchanged, whether recording or not.
  static f32 CreateQuestionLeafNode(const char* name, f32 answer, const FuzzyVariant& param1,
                                    const FuzzyVariant& param2);
  // The open node's last child of the kind (of any kind for NONE), or null.
  static cFuzzyDebugNode* GetLastLeafNode(eFuzzyNodeType type);

  // Writes every recorded tree out (interim: nothing).
  static void WriteXML();
  // Appends a sync record stamped with the game time to the decision log, so
  // that a replay's trees line up with the match (interim: nothing is
  // written; the records asked for are counted in m_nSyncUpRecords).
  static void WriteSyncUpXML(float gameTime);
  // Discards the tree being recorded, or every tree.
  static void AbortCurrentTree();
  static void ClearAllTrees();

#if !TZ_RELEASE
  static u8 m_bIsOn;
  static int m_iCurrentTreeLevel;
  static int m_iCurrentTreeNumNodes;
  static int m_iNumTrees;
  static cFuzzyDebugNode* m_pCurrentNode;
  static tzList<cFuzzyDebugNode> m_lDecisionTrees;
  // Sync records asked for (interim, until the decision log is written).
  static u32 m_nSyncUpRecords;
  static float m_fLastSyncUpTime;

private:
  static cFuzzyDebugNode* CreateNewFuzzyNode(eFuzzyNodeType type, const char* name, cFuzzyDebugNode* parent,
                                             const FuzzyVariant& output, const FuzzyVariant& param1,
                                             const FuzzyVariant& param2);
#endif
};

#if TZ_RELEASE
inline bool cFuzzyDebugger::IsOn() { return false; }
inline bool cFuzzyDebugger::SetOn(bool, bool) { return false; }
inline int cFuzzyDebugger::OpenNode(eFuzzyNodeType, const char*, const FuzzyVariant&, const FuzzyVariant&,
                                    const FuzzyVariant&) {
  return 0;
}
inline int cFuzzyDebugger::CloseNode(eFuzzyNodeType, const FuzzyVariant&, const FuzzyVariant&, const FuzzyVariant&) {
  return 0;
}
inline FuzzyVariant cFuzzyDebugger::CreateLeafNode(eFuzzyNodeType, const char*, const FuzzyVariant& output,
                                                   const FuzzyVariant&, const FuzzyVariant&) {
  return output;
}
inline f32 cFuzzyDebugger::CreateQuestionLeafNode(const char*, f32 answer, const FuzzyVariant&, const FuzzyVariant&) {
  return answer;
}
inline cFuzzyDebugNode* cFuzzyDebugger::GetLastLeafNode(eFuzzyNodeType) { return nullptr; }
inline void cFuzzyDebugger::WriteXML() {}
inline void cFuzzyDebugger::WriteSyncUpXML(float) {}
inline void cFuzzyDebugger::AbortCurrentTree() {}
inline void cFuzzyDebugger::ClearAllTrees() {}
#endif
