// The profiler's tree: nodes by pointer, calls and times, recursion, the
// unpaired stop, and the display's selection and graph commands.  The release
// program's brackets do nothing.
#include "engine/global/src/debug/profile.h"

#include <gtest/gtest.h>

#include "engine/global/src/debug/scrollinggraph.h"
#include "sdk/os/os.h"

#if TZ_RELEASE

// Drives the profiler through start and stop brackets and reads back the tree they leave. The tree
// cases start from a cleared tree, with sampling on and the clock in fixed 60 Hz frames, so
// expected times are multiples of one frame. A derived fixture builds a five-node tree for the
// move, expand and graph commands, which act on one global selection. In the release program the
// brackets are merely called, and the profiling flag must stay false.
TEST(ProfileRelease, BracketsCompileToNothing) {
  CProfileManager::Start_Profile("Work");
  { CProfileSample sample("Scoped"); }
  CProfileManager::Stop_Profile();
  EXPECT_FALSE(g_bProfiling);
  EXPECT_EQ(gProfileFrequency, 1);
}

#else

namespace {

// One video frame of ticks at 60 Hz: 16.666 ms by the ticker difference.
constexpr float kFrameMs = 16.666f;

class ProfileTree : public ::testing::Test {
protected:
  void SetUp() override {
    // With fixed frames, measured time depends on how many frames a test advances and not on the
    // speed of the machine.
    OSSetFixedFrameMode(true, 60);
    ProfileClearTree();
    // Brackets record nothing while this flag is off, so without it the cases would find no nodes.
    CProfileManager::bSnapThisFrame = true;
  }
  void TearDown() override {
    ProfileClearTree();
    OSSetFixedFrameMode(false, 60);
  }
  // Follows the sibling chain index steps from the first child and returns null when the chain is
  // shorter. The parent itself must not be null.
  static CProfileNode* Child(CProfileNode* parent, int index) {
    CProfileNode* node = parent->Child;
    for (int i = 0; i < index && node != nullptr; ++i) node = node->Sibling;
    return node;
  }
};

TEST_F(ProfileTree, NodesNestByPointerAndTimeTheirBrackets) {
  CProfileManager::Start_Profile("Outer");
  // This frame falls inside Outer alone and the next inside both, so Outer gets 2 frames (33.332
  // ms) and Inner 1 (16.666 ms).
  OSAdvanceFixedFrame();
  {
    CProfileSample inner("Inner");
    OSAdvanceFixedFrame();
  }
  CProfileManager::Stop_Profile();
  CProfileNode* outer = Child(CProfileManager::Get_Root(), 0);
  ASSERT_NE(outer, nullptr);
  EXPECT_STREQ(outer->Name, "Outer");
  EXPECT_EQ(outer->TotalCalls, 1);
  EXPECT_NEAR(outer->TotalTime, 2 * kFrameMs, 0.01f);
  ASSERT_NE(outer->Child, nullptr);
  EXPECT_EQ(outer->Child->TotalCalls, 1);
  EXPECT_NEAR(outer->Child->TotalTime, kFrameMs, 0.01f);
  EXPECT_EQ(CProfileManager::CurrentNode, CProfileManager::Get_Root());
}

TEST_F(ProfileTree, OneTextFromTwoPointersGivesTwoSiblings) {
  // Two named arrays have different addresses even with equal text. Two equal string literals may
  // be merged into one, which would defeat the case.
  static const char first[] = "Same";
  static const char second[] = "Same";
  ASSERT_NE(static_cast<const void*>(first), static_cast<const void*>(second));
  // The third pass finds the first node again, so the calls come out as 2 and 1 and no third
  // sibling appears.
  for (const char* name : {first, second, first}) {
    CProfileManager::Start_Profile(name);
    CProfileManager::Stop_Profile();
  }
  CProfileNode* a = Child(CProfileManager::Get_Root(), 0);
  CProfileNode* b = Child(CProfileManager::Get_Root(), 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Sibling, nullptr);
  EXPECT_EQ(a->Name, first);
  EXPECT_EQ(b->Name, second);
  EXPECT_EQ(a->TotalCalls, 2);
  EXPECT_EQ(b->TotalCalls, 1);
}

TEST_F(ProfileTree, RecursionCountsEveryCallAndTimesTheOutermost) {
  // All three starts pass this one pointer; that is what makes them recursion on one node and not
  // a chain of children.
  static const char name[] = "Recurse";
  CProfileManager::Start_Profile(name);
  OSAdvanceFixedFrame();
  CProfileManager::Start_Profile(name);
  OSAdvanceFixedFrame();
  CProfileManager::Start_Profile(name);
  // Ends the innermost call only. The outermost bracket stays open across all four advances, which
  // gives 4 frames and not a sum over the calls.
  CProfileManager::Stop_Profile();
  OSAdvanceFixedFrame();
  CProfileManager::Stop_Profile();
  OSAdvanceFixedFrame();
  CProfileManager::Stop_Profile();
  CProfileNode* node = Child(CProfileManager::Get_Root(), 0);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Child, nullptr);
  EXPECT_EQ(node->TotalCalls, 3);
  EXPECT_NEAR(node->TotalTime, 4 * kFrameMs, 0.01f);
  EXPECT_EQ(node->RecursionCounter, 0);
  EXPECT_EQ(CProfileManager::CurrentNode, CProfileManager::Get_Root());
}

TEST_F(ProfileTree, AnUnpairedStopAtTheRootChangesNothing) {
  CProfileManager::Stop_Profile();
  CProfileManager::Stop_Profile();
  EXPECT_EQ(CProfileManager::CurrentNode, CProfileManager::Get_Root());
  // Two extra stops must not push the root's count below 0; the pair that follows shows that
  // nesting from the root still works.
  EXPECT_EQ(CProfileManager::Get_Root()->RecursionCounter, 0);
  CProfileManager::Start_Profile("After");
  CProfileManager::Stop_Profile();
  ASSERT_NE(CProfileManager::Get_Root()->Child, nullptr);
  EXPECT_EQ(CProfileManager::Get_Root()->Child->TotalCalls, 1);
  EXPECT_EQ(CProfileManager::CurrentNode, CProfileManager::Get_Root());
}

TEST_F(ProfileTree, FramesNotSampledRecordNothingAndResetKeepsTheNodes) {
  CProfileManager::Start_Profile("Kept");
  CProfileManager::Stop_Profile();
  // Reset zeroes the figures and the frame counter but leaves the node linked, so the lookup below
  // still finds it.
  CProfileManager::Reset();
  CProfileNode* node = Child(CProfileManager::Get_Root(), 0);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->TotalCalls, 0);
  EXPECT_EQ(node->TotalTime, 0.0f);
  EXPECT_EQ(CProfileManager::FrameCounter, 0);

  // With sampling off a bracket does not even make a node: Other never becomes a sibling of Kept.
  CProfileManager::bSnapThisFrame = false;
  CProfileManager::Start_Profile("Other");
  CProfileManager::Stop_Profile();
  EXPECT_EQ(node->Sibling, nullptr);
  EXPECT_EQ(node->TotalCalls, 0);
}

// Root: A (A1, A2 (A2a)), B.  A and A2 expanded unless a case closes them.
class ProfileSelection : public ProfileTree {
protected:
  void SetUp() override {
    ProfileTree::SetUp();
    auto bracket = [](const char* name) { CProfileManager::Start_Profile(name); };
    bracket(kA);
    bracket(kA1);
    CProfileManager::Stop_Profile();
    bracket(kA2);
    bracket(kA2a);
    // Three stops in a row close A2a, A2 and A, so that B starts from the root and not inside A.
    CProfileManager::Stop_Profile();
    CProfileManager::Stop_Profile();
    CProfileManager::Stop_Profile();
    bracket(kB);
    CProfileManager::Stop_Profile();
    CProfileNode* root = CProfileManager::Get_Root();
    a = Child(root, 0);
    b = Child(root, 1);
    a1 = Child(a, 0);
    a2 = Child(a, 1);
    a2a = Child(a2, 0);
    // A and A2 are the nodes with children, so opening these two makes all five nodes visible
    // lines.
    a->bIsExpanded = true;
    a2->bIsExpanded = true;
  }
  static constexpr const char* kA = "A";
  static constexpr const char* kA1 = "A1";
  static constexpr const char* kA2 = "A2";
  static constexpr const char* kA2a = "A2a";
  static constexpr const char* kB = "B";
  CProfileNode* a = nullptr;
  CProfileNode* b = nullptr;
  CProfileNode* a1 = nullptr;
  CProfileNode* a2 = nullptr;
  CProfileNode* a2a = nullptr;
};

TEST_F(ProfileSelection, MovesFollowTheVisibleLines) {
  ASSERT_NE(a2a, nullptr);
  ASSERT_NE(b, nullptr);
  struct Step {
    eProfileUpdate command;
    CProfileNode* expected;
  };
  // A step starts from the selection the one before it left, so the order matters and one failure
  // can upset the steps after it.
  const Step steps[] = {
      {ePU_MOVE_UP, a},    // the root's first child stays
      {ePU_MOVE_DOWN, a1}, // into the expanded node
      {ePU_MOVE_DOWN, a2},
      {ePU_MOVE_DOWN, a2a},
      {ePU_MOVE_DOWN, b},  // the nearest ancestor's sibling
      {ePU_MOVE_DOWN, b},  // the last visible line stays
      {ePU_MOVE_UP, a2a},  // the earlier sibling's last visible descendant
      {ePU_MOVE_UP, a2},   // a first child goes to its parent
      {ePU_MOVE_UP, a1},
      {ePU_MOVE_UP, a},
  };
  pCurrentSelection = a;
  int index = 0;
  for (const Step& step : steps) {
    ProfileUpdate(step.command);
    EXPECT_EQ(pCurrentSelection, step.expected) << "step " << index;
    ++index;
  }
}

TEST_F(ProfileSelection, CollapsedNodesAreSteppedOver) {
  pCurrentSelection = a;
  ProfileUpdate(ePU_COLLAPSE);
  EXPECT_FALSE(a->bIsExpanded);
  // While A is closed its children are no lines: down goes from A straight to B, and up from B to
  // A.
  ProfileUpdate(ePU_MOVE_DOWN);
  EXPECT_EQ(pCurrentSelection, b);
  ProfileUpdate(ePU_MOVE_UP);
  EXPECT_EQ(pCurrentSelection, a);
  ProfileUpdate(ePU_EXPAND);
  EXPECT_TRUE(a->bIsExpanded);
  // With A open and A2 closed, the last visible line above B is A2 and no longer A2a.
  a2->bIsExpanded = false;
  pCurrentSelection = b;
  ProfileUpdate(ePU_MOVE_UP);
  EXPECT_EQ(pCurrentSelection, a2);
}

TEST_F(ProfileSelection, ToggleGraphGraphsAndUngraphsUntilTheSlotsRunOut) {
  ScrollingGraph& graphs = ScrollingGraph::GetInstance();
  // The graphs are a shared singleton. It has to be empty here for the new graph to land in slot
  // 0, which the checks read.
  ASSERT_EQ(graphs.m_numActiveGraphs, 0);
  pCurrentSelection = a1;
  ProfileUpdate(ePU_TOGGLE_GRAPH);
  EXPECT_TRUE(a1->bIsBeingGraphed);
  EXPECT_EQ(graphs.m_numActiveGraphs, 1);
  EXPECT_STREQ(graphs.m_graphNames[0], "A1");
  EXPECT_STREQ(graphs.m_graphUnitNames[0], "ms");

  // Reset feeds each graphed node's time.
  a1->TotalTime = 2.5f;
  CProfileManager::Reset();
  EXPECT_EQ(graphs.m_numDataElements[0], 1u);
  EXPECT_EQ(graphs.m_dataSets[0][0], 2.5f);

  ProfileUpdate(ePU_TOGGLE_GRAPH);
  EXPECT_FALSE(a1->bIsBeingGraphed);
  EXPECT_EQ(graphs.m_numActiveGraphs, 0);

  int handles[5];
  // Takes all five slots, so the next toggle gets no graph; the node must then stay unmarked.
  for (int& h : handles) h = graphs.NewGraph("taken", "");
  ProfileUpdate(ePU_TOGGLE_GRAPH);
  EXPECT_FALSE(a1->bIsBeingGraphed);
  EXPECT_EQ(RTProfilerGraph::GetInstance().m_numProfilerGraphs, 0);
  // The singleton outlives this test, and others need it without active graphs.
  for (int h : handles) graphs.RemoveGraph(h);
}

}  // namespace

#endif  // TZ_RELEASE
