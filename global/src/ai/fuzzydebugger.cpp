// The decision recorder (development program only).
#include "global/src/ai/fuzzydebugger.h"

#if !TZ_RELEASE

// Records the scripts' decisions as trees of heap nodes. OpenNode goes down a level by making the
// new node the current one, CloseNode climbs back to its parent, and the leaf calls add a child
// without moving. These calls share one static current node, level and node count, so opens and
// closes must nest and one tree is recorded at a time. The tree list owns the roots and each node
// owns its children. The current-node pointer only borrows, so whoever discards trees must clear
// it too.
u8 g_bFuzzyDebuggerSwitch = 0;

u8 cFuzzyDebugger::m_bIsOn = 0;
int cFuzzyDebugger::m_iCurrentTreeLevel = 0;
// Counts requests to CreateNewFuzzyNode, leaves included. It restarts when a root is opened and
// when the level falls to 0.
int cFuzzyDebugger::m_iCurrentTreeNumNodes = 0;
int cFuzzyDebugger::m_iNumTrees = 0;
// Null means no tree is open: leaves and branches are then dropped, and the next BEGIN or FUNCTION
// becomes a root.
cFuzzyDebugNode* cFuzzyDebugger::m_pCurrentNode = nullptr;
tzList<cFuzzyDebugNode> cFuzzyDebugger::m_lDecisionTrees;
u32 cFuzzyDebugger::m_nSyncUpRecords = 0;
float cFuzzyDebugger::m_fLastSyncUpTime = 0.0f;

namespace {

// Tests the tag alone, so a stored false, 0 or null player still counts as given.
bool Given(const FuzzyVariant& v) { return v.mType != FT_UNSPECIFIED; }

// The link is a field of the node itself, so a node can sit in one list at a time, either as a
// root or as a child.
void AppendNode(tzList<cFuzzyDebugNode>& list, cFuzzyDebugNode* node) {
  node->next = nullptr;
  if (list.m_pEnd != nullptr) {
    list.m_pEnd->next = node;
  } else {
    list.m_pStart = node;
  }
  list.m_pEnd = node;
}

// Takes the last node of the list out (the list is short: a walk).
cFuzzyDebugNode* RemoveLast(tzList<cFuzzyDebugNode>& list) {
  cFuzzyDebugNode* last = list.m_pEnd;
  if (last == nullptr) return nullptr;
  cFuzzyDebugNode* before = nullptr;
  // The list is singly linked, so the node before the end can only be found from the start. With a
  // single node the loop body does not run and before stays null.
  for (cFuzzyDebugNode* n = list.m_pStart; n != last; n = n->next) before = n;
  if (before == nullptr) {
    list.m_pStart = list.m_pEnd = nullptr;
  } else {
    before->next = nullptr;
    list.m_pEnd = before;
  }
  return last;
}

}  // namespace

// ---- nodes -----------------------------------------------------------------------

cFuzzyDebugNode::cFuzzyDebugNode(eFuzzyNodeType type, const char* name, cFuzzyDebugNode* parent,
                                 const FuzzyVariant& output, const FuzzyVariant& param1, const FuzzyVariant& param2)
    : m_eType(type),
      m_sName(name != nullptr ? name : ""),
      m_param1(param1),
      m_param2(param2),
      m_output(output),
      m_pParentNode(parent) {
  // Linking here hands ownership to the parent, which is why the leaf calls can ignore the
  // returned pointer. A node without a parent must be put in a list by its creator.
  if (parent != nullptr) AppendNode(parent->m_lChildren, this);
}

// Each child's destructor does the same for its own children. The node is not unlinked from the
// list that holds it, so take it out before deleting it directly.
cFuzzyDebugNode::~cFuzzyDebugNode() { m_lChildren.DeleteAll(); }

cFuzzyDebugNode* cFuzzyDebugNode::FindNode(eFuzzyNodeType type, const BasicString<char>& name,
                                           const FuzzyVariant& param1, const FuzzyVariant& param2) {
  const bool nameMatches = name.length() == 0 || m_sName == name;
  if (m_eType == type && nameMatches && (!Given(param1) || param1 == m_param1) &&
      (!Given(param2) || param2 == m_param2))
    return this;
  for (cFuzzyDebugNode* child = m_lChildren.m_pStart; child != nullptr; child = child->next) {
    if (cFuzzyDebugNode* found = child->FindNode(type, name, param1, param2)) return found;
  }
  return nullptr;
}

// ---- the recorder ----------------------------------------------------------------

bool cFuzzyDebugger::IsOn() { return m_bIsOn != 0 && g_bFuzzyDebuggerSwitch != 0; }

bool cFuzzyDebugger::SetOn(bool on, bool abort) {
  const bool previous = m_bIsOn != 0;
  if (on == previous) return previous;
  // The open tree is dealt with while m_bIsOn is still 1: CloseNode returns at once when IsOn is
  // false, so clearing the flag first would leave the node open.
  if (!on) {
    if (abort) {
      AbortCurrentTree();
    } else if (m_pCurrentNode != nullptr) {
      // Passing the node's own kind makes the match in CloseNode succeed, and the unset values
      // leave what it already stores untouched.
      CloseNode(m_pCurrentNode->m_eType, fvNotSet, fvNotSet, fvNotSet);
    }
  }
  m_bIsOn = on ? 1 : 0;
  return previous;
}

cFuzzyDebugNode* cFuzzyDebugger::CreateNewFuzzyNode(eFuzzyNodeType type, const char* name, cFuzzyDebugNode* parent,
                                                    const FuzzyVariant& output, const FuzzyVariant& param1,
                                                    const FuzzyVariant& param2) {
  // The count rises before the test: with a limit of 2048, request 2047 still gets a node and
  // request 2048 discards everything and returns null.
  if (++m_iCurrentTreeNumNodes >= FUZZY_DEBUG_MAX_TREE_NODES) {
    WriteXML();
    // This also frees the parent that was passed in, so no node may be built on it afterwards.
    // Callers must accept null and not reuse a node pointer they held before the call.
    ClearAllTrees();
    m_bIsOn = 0;
    return nullptr;
  }
  return new cFuzzyDebugNode(type, name, parent, output, param1, param2);
}

int cFuzzyDebugger::OpenNode(eFuzzyNodeType type, const char* name, const FuzzyVariant& output,
                             const FuzzyVariant& param1, const FuzzyVariant& param2) {
  if (!IsOn()) return m_iCurrentTreeLevel;
  switch (type) {
    case FNODE_TYPE_BEGIN:
    case FNODE_TYPE_FUNCTION: {
      const bool startsTree = m_pCurrentNode == nullptr;
      // Reset before the node is made, so that the root itself counts as node 1.
      if (startsTree) m_iCurrentTreeNumNodes = 0;
      cFuzzyDebugNode* node = CreateNewFuzzyNode(type, name, m_pCurrentNode, output, param1, param2);
      if (node != nullptr) {
        if (startsTree) {
          // The constructor links only nodes that have a parent, so a root has to be handed to the
          // tree list here.
          AppendNode(m_lDecisionTrees, node);
          ++m_iNumTrees;
        }
        m_pCurrentNode = node;
      }
      break;
    }
    case FNODE_TYPE_CONTINUE:
    case FNODE_TYPE_IF:
    case FNODE_TYPE_TRUE:
    case FNODE_TYPE_FALSE:
      // Outside every tree nothing is kept (nor counted): such a node could
      // never be written out.
      if (m_pCurrentNode == nullptr) return m_iCurrentTreeLevel;
      if (cFuzzyDebugNode* node = CreateNewFuzzyNode(type, name, m_pCurrentNode, output, param1, param2))
        m_pCurrentNode = node;
      break;
    default:
      break;
  }
  return ++m_iCurrentTreeLevel;
}

int cFuzzyDebugger::CloseNode(eFuzzyNodeType type, const FuzzyVariant& output, const FuzzyVariant& param1,
                              const FuzzyVariant& param2) {
  if (!IsOn() || m_pCurrentNode == nullptr) return m_iCurrentTreeLevel;
  // A script closes its IF without closing the branch. With BEGIN at level 1, IF at 2 and TRUE at
  // 3, closing the IF first steps back to the IF at level 2, then the match below closes it and
  // leaves BEGIN open at level 1.
  if (type == FNODE_TYPE_IF &&
      (m_pCurrentNode->m_eType == FNODE_TYPE_TRUE || m_pCurrentNode->m_eType == FNODE_TYPE_FALSE)) {
    m_pCurrentNode = m_pCurrentNode->m_pParentNode;
    --m_iCurrentTreeLevel;
    if (m_pCurrentNode == nullptr) return m_iCurrentTreeLevel;
  }
  cFuzzyDebugNode* node = m_pCurrentNode;
  // Values are stored before the kind is compared, so a call with another kind still updates the
  // open node but leaves it open.
  if (Given(output)) node->m_output = output;
  if (Given(param1)) node->m_param1 = param1;
  if (Given(param2)) node->m_param2 = param2;
  // The range covers the kinds OpenNode can make current; question, desire and other leaf kinds
  // never close a level.
  if (type >= FNODE_TYPE_BEGIN && type <= FNODE_TYPE_FALSE && node->m_eType == type) {
    m_pCurrentNode = node->m_pParentNode;
    --m_iCurrentTreeLevel;
  }
  if (m_iCurrentTreeLevel <= 0) m_iCurrentTreeNumNodes = 0;
  return m_iCurrentTreeLevel;
}

FuzzyVariant cFuzzyDebugger::CreateLeafNode(eFuzzyNodeType type, const char* name, const FuzzyVariant& output,
                                            const FuzzyVariant& param1, const FuzzyVariant& param2) {
  if (IsOn() && m_pCurrentNode != nullptr) CreateNewFuzzyNode(type, name, m_pCurrentNode, output, param1, param2);
  return output;
}

f32 cFuzzyDebugger::CreateQuestionLeafNode(const char* name, f32 answer, const FuzzyVariant& param1,
                                           const FuzzyVariant& param2) {
  if (IsOn() && m_pCurrentNode != nullptr)
    CreateNewFuzzyNode(FNODE_TYPE_QUESTION, name, m_pCurrentNode, FuzzyVariant(answer), param1, param2);
  return answer;
}

cFuzzyDebugNode* cFuzzyDebugger::GetLastLeafNode(eFuzzyNodeType type) {
  if (m_pCurrentNode == nullptr) return nullptr;
  cFuzzyDebugNode* last = nullptr;
  // Only direct children are searched, and the walk runs to the end because a later match replaces
  // an earlier one.
  for (cFuzzyDebugNode* child = m_pCurrentNode->m_lChildren.m_pStart; child != nullptr; child = child->next) {
    if (type == FNODE_TYPE_NONE || child->m_eType == type) last = child;
  }
  return last;
}

// Interim (until the recorder's dump lands): nothing is written.
void cFuzzyDebugger::WriteXML() {}

// Interim (until the recorder's dump lands): the record is counted, not written.
void cFuzzyDebugger::WriteSyncUpXML(float gameTime) {
  ++m_nSyncUpRecords;
  m_fLastSyncUpTime = gameTime;
}

void cFuzzyDebugger::AbortCurrentTree() {
  if (m_pCurrentNode == nullptr || m_iCurrentTreeLevel <= 0) return;
  // Roots are appended and a new one starts only when no node is open, so the tree being recorded
  // is the last in the list. Finished trees before it are kept.
  cFuzzyDebugNode* tree = RemoveLast(m_lDecisionTrees);
  m_pCurrentNode = nullptr;
  m_iCurrentTreeLevel = 0;
  m_iCurrentTreeNumNodes = 0;
  delete tree;
  if (tree != nullptr) --m_iNumTrees;
}

// Leaves m_bIsOn and the sync records alone, so recording can go on with the next root;
// CreateNewFuzzyNode switches it off itself.
void cFuzzyDebugger::ClearAllTrees() {
  m_iNumTrees = 0;
  m_pCurrentNode = nullptr;
  m_iCurrentTreeLevel = 0;
  m_iCurrentTreeNumNodes = 0;
  m_lDecisionTrees.DeleteAll();
}

#endif
