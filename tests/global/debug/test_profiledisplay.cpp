// The profiler's frame step (sampling one frame in gProfileFrequency, the
// graphs fed once per sample) and the listing's lines.
#include "global/src/debug/profiledisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/debug/scrollinggraph.h"
#include "sdk/os/os.h"

namespace {

class ProfileStep : public ::testing::Test {
protected:
  void SetUp() override {
    OSSetFixedFrameMode(true, 60);
    ProfileClearTree();
    CProfileManager::bSnapThisFrame = true;
    frequencyIndex = 0;
    g_bProfiling = false;
  }
  void TearDown() override {
    if (m_Graphed != nullptr) RTProfilerGraph::GetInstance().RemoveProfileNode(m_Graphed);
    ProfileClearTree();
    gProfileFrequency = 1;
    frequencyIndex = 0;
    CProfileManager::bSnapThisFrame = true;
    OSSetFixedFrameMode(false, 60);
  }
  // One frame: `calls` brackets of "Work", then the frame step; the calls the
  // node holds after it (what the next frames' display shows).
  int Frame(int calls) {
    for (int i = 0; i < calls; ++i) {
      CProfileManager::Start_Profile(kWork);
      OSAdvanceFixedFrame();
      CProfileManager::Stop_Profile();
    }
    // What the display of this step shows.
    CProfileNode* node = CProfileManager::Get_Root()->Child;
    shown.push_back(node != nullptr ? node->TotalCalls : -1);
    UpdateProfile();
    return node != nullptr ? node->TotalCalls : -1;
  }
  static constexpr const char* kWork = "Work";
  std::vector<int> shown;
  CProfileNode* m_Graphed = nullptr;
};

TEST_F(ProfileStep, FrequencyOneSamplesEveryFrame) {
  for (int calls = 1; calls <= 4; ++calls) Frame(calls);
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ProfileStep, FrequencyThreeShowsOneSampleForThreeFramesAndFeedsTheGraphOnce) {
  Frame(1);  // the first frame is sampled, as is the one after it
  gProfileFrequency = 3;
  m_Graphed = CProfileManager::Get_Root()->Child;
  ASSERT_NE(m_Graphed, nullptr);
  ASSERT_TRUE(RTProfilerGraph::GetInstance().AddProfileNode(m_Graphed));
  ScrollingGraph& graphs = ScrollingGraph::GetInstance();
  shown.clear();
  for (int calls = 2; calls <= 10; ++calls) Frame(calls);
  // Frames 2 (still on the old cycle), 3, 6 and 9 are sampled; from 3 on each
  // sample is shown for three frames.
  EXPECT_EQ(shown, (std::vector<int>{2, 3, 3, 3, 6, 6, 6, 9, 9}));
  // One graph value per sample, taken at the reset that follows it.
  ASSERT_EQ(graphs.m_numDataElements[0], 3u);
  EXPECT_NEAR(graphs.m_dataSets[0][0], 2 * 16.666f, 0.01f);
  EXPECT_NEAR(graphs.m_dataSets[0][1], 3 * 16.666f, 0.01f);
  EXPECT_NEAR(graphs.m_dataSets[0][2], 6 * 16.666f, 0.01f);
  // The frame of the last sample runs from its reset to its end.
  EXPECT_NEAR(CProfileManager::Get_Time_Since_Reset(), 9 * 16.666f, 0.01f);
}

TEST_F(ProfileStep, ListingLinesMarkTheSelectionGraphAndTree) {
  Frame(1);
  CProfileManager::Start_Profile("Parent");
  OSAdvanceFixedFrame();
  CProfileManager::Start_Profile("Child");
  OSAdvanceFixedFrame();
  CProfileManager::Stop_Profile();
  CProfileManager::Stop_Profile();
  CProfileManager::Increment_Frame_Counter();
  CProfileNode* work = CProfileManager::Get_Root()->Child;
  CProfileNode* parent = work->Sibling;
  ASSERT_NE(parent, nullptr);
  CProfileNode* child = parent->Child;
  ASSERT_NE(child, nullptr);
  const float frame = 4 * 16.666f;
  char text[256];

  pCurrentSelection = parent;
  FormatProfileLine(text, sizeof(text), parent, 0, frame);
  EXPECT_STREQ(text, ">   +33.33          1  50.0 100.0 Parent");
  parent->bIsExpanded = true;
  parent->bIsBeingGraphed = true;
  FormatProfileLine(text, sizeof(text), parent, 0, frame);
  EXPECT_STREQ(text, "> G -33.33          1  50.0 100.0 Parent");
  FormatProfileLine(text, sizeof(text), child, 2, frame);
  EXPECT_STREQ(text, "       16.67        1  25.0  50.0 Child");
  parent->bIsBeingGraphed = false;

  // A piece not started in the sampled frame keeps its line.
  FormatProfileLine(text, sizeof(text), work, 0, frame);
  EXPECT_STREQ(text, "     0.00           0   0.0 100.0 Work");
}

}  // namespace
