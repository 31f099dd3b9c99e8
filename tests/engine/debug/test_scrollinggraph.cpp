// Scrolling graphs: slots and handles, samples and their statistics, the
// axes, and the dump file.
#include "engine/global/src/debug/scrollinggraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "sdk/hostio/hostio.h"
#include "tests/support/scratch_folder.h"

#if !TZ_RELEASE

namespace {

// Checks the bookkeeping of scrolling graphs, then the dump file, which this helper reads back
// line by line from a scratch host folder. A sample goes in by a graph's handle and lands in the
// ring of the slot that graph holds now; the tests read the rings, statistics and axes straight
// from the members. The dump cases depend on static flags that their fixture sets first, and the
// continuous one works on the singleton, so it needs no other graph active and removes its own.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ScrollingGraphSlots, FiveSlotsAndHandlesNeverReused) {
  ScrollingGraph graphs;
  EXPECT_EQ(graphs.GetMaxNumGraphs(), 5);
  const int first = graphs.NewGraph("one", "u");
  EXPECT_EQ(first, 0);
  EXPECT_TRUE(graphs.RemoveGraph(first));
  EXPECT_FALSE(graphs.RemoveGraph(first));
  EXPECT_EQ(graphs.NewGraph("two", "u"), 1);
  // Handles 2 to 5 fill the four slots left beside "two". The sixth request then fails with -1 and
  // uses up no handle, so the counter stays at 6.
  for (int i = 0; i < 4; ++i) EXPECT_GE(graphs.NewGraph("more", "u"), 2);
  EXPECT_EQ(graphs.NewGraph("sixth", "u"), -1);
  EXPECT_EQ(graphs.m_numActiveGraphs, 5);
  EXPECT_EQ(graphs.m_currentGraphHandle, 6);
}

TEST(ScrollingGraphSlots, RemovingTheFirstOfThreeMovesTheOthersUpAndEmptiesEveryRing) {
  ScrollingGraph graphs;
  const int a = graphs.NewGraph("a", "ua");
  const int b = graphs.NewGraph("b", "ub");
  const int c = graphs.NewGraph("c", "uc");
  // Every ring gets a sample first, so the zeros below can come only from the removal.
  for (int h : {a, b, c}) graphs.AddData(h, 4.0f);
  ASSERT_TRUE(graphs.RemoveGraph(a));
  EXPECT_EQ(graphs.m_numActiveGraphs, 2);
  EXPECT_STREQ(graphs.m_graphNames[0], "b");
  EXPECT_STREQ(graphs.m_graphUnitNames[1], "uc");
  // The handle follows its graph while the slot changes: b was in slot 1 and now answers for slot
  // 0.
  EXPECT_EQ(graphs.m_graphHandles[0], b);
  EXPECT_EQ(graphs.m_graphHandles[1], c);
  for (int i = 0; i < graphs.GetMaxNumGraphs(); ++i) {
    EXPECT_EQ(graphs.m_numDataElements[i], 0u);
    EXPECT_EQ(graphs.m_currentDataElement[i], 0u);
    EXPECT_EQ(graphs.m_dataSets[i][0], 0.0f);
  }
  // A handle no graph holds is ignored.
  graphs.AddData(a, 9.0f);
  EXPECT_EQ(graphs.m_numDataElements[0], 0u);
}

TEST(ScrollingGraphSamples, StatisticsRecentAverageAndTheRing) {
  ScrollingGraph graphs;
  const int h = graphs.NewGraph("g", "ms");
  for (int v = 1; v <= 19; ++v) graphs.AddData(h, static_cast<float>(v));
  // The recent average stays 0 until 20 samples are in; then it is (1 + ... + 20) / 20 = 10.5.
  EXPECT_EQ(graphs.m_recentAverages[0], 0.0f);
  graphs.AddData(h, 20.0f);
  EXPECT_FLOAT_EQ(graphs.m_recentAverages[0], 10.5f);
  EXPECT_FLOAT_EQ(graphs.m_minimums[0], 1.0f);
  EXPECT_FLOAT_EQ(graphs.m_maximums[0], 20.0f);
  EXPECT_FLOAT_EQ(graphs.m_averages[0], 10.5f);
  // 505 samples overrun the 500 places by 5: values 1 to 5 are overwritten, the write index wraps
  // to 5 and the minimum becomes 6.
  for (int v = 21; v <= 505; ++v) graphs.AddData(h, static_cast<float>(v));
  EXPECT_EQ(graphs.m_numDataElements[0], 500u);
  EXPECT_EQ(graphs.m_currentDataElement[0], 5u);
  EXPECT_FLOAT_EQ(graphs.m_minimums[0], 6.0f);
  EXPECT_FLOAT_EQ(graphs.m_maximums[0], 505.0f);
}

TEST(ScrollingGraphSamples, HiddenGraphsStillTakeSamples) {
  ScrollingGraph graphs;
  const int h = graphs.NewGraph("g", "ms");
  ScrollingGraph::SetGraphsHidden(true);
  graphs.AddData(h, 1.0f);
  // The flag is static and would carry over into other tests, so it is cleared before the check.
  ScrollingGraph::SetGraphsHidden(false);
  EXPECT_EQ(graphs.m_numDataElements[0], 1u);
}

TEST(ScrollingGraphAxes, AutoScaleStepsOneTwoFiveAndAlwaysEnds) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<float> samples;
    float bottom, top, step;
  };
  // The side without samples stays at 0. 16.7 goes up to a top of 20 with a step of 10, and a
  // maximum of exactly 10 also gets 20. Zero, the infinities and NaN give the plain range 0 to 2.
  const Case cases[] = {
      {{0.37f}, 0.0f, 0.5f, 0.1f},   {{3.0f}, 0.0f, 5.0f, 1.0f},     {{0.0f}, 0.0f, 2.0f, 1.0f},
      {{0.037f}, 0.0f, 0.05f, 0.01f}, {{16.7f}, 0.0f, 20.0f, 10.0f}, {{1.0f, 10.0f}, 0.0f, 20.0f, 10.0f},
      {{-3.0f, -0.2f}, -5.0f, 0.0f, 1.0f}, {{-0.37f}, -0.5f, 0.0f, 0.1f}, {{inf}, 0.0f, 2.0f, 1.0f},
      {{-inf}, 0.0f, 2.0f, 1.0f},     {{std::nanf("")}, 0.0f, 2.0f, 1.0f},
  };
  for (const Case& c : cases) {
    // A new object per case keeps earlier samples from widening the range.
    ScrollingGraph graphs;
    const int h = graphs.NewGraph("g", "");
    for (float v : c.samples) graphs.AddData(h, v);
    graphs.AutoScale();
    EXPECT_NEAR(graphs.m_minYValue[0], c.bottom, 1e-5f) << c.samples[0];
    EXPECT_NEAR(graphs.m_maxYValue[0], c.top, 1e-5f) << c.samples[0];
    EXPECT_NEAR(graphs.m_gridLineSpacing[0], c.step, 1e-6f) << c.samples[0];
  }
}

class ScrollingGraphDump : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
    // Both flags outlive a test; left as they were, the header and the first block would depend on
    // which test ran before.
    ScrollingGraph::s_bDumpedBefore = false;
    ScrollingGraph::s_bContinuousArmed = true;
  }
  // The host folder keeps its names in lower case.
  std::string File() const { return (m_Host.Path() / "graphdata.csv").string(); }
  ScratchFolder m_Host;
};

TEST_F(ScrollingGraphDump, FirstDumpWritesTheHeaderAndLaterOnesAppend) {
  ScrollingGraph graphs;
  const int h = graphs.NewGraph("Graph", "ms");
  for (int v = 1; v <= 500; ++v) graphs.AddData(h, static_cast<float>(v));
  graphs.DumpGraphDataToFile();
  std::vector<std::string> lines = ReadLines(File());
  ASSERT_EQ(lines.size(), 501u);
  EXPECT_EQ(lines[0], "Graph");
  EXPECT_EQ(lines[1], "1.0000");
  EXPECT_EQ(lines[500], "500.0000");

  // Adds 500 rows and no second header: 501 + 500 = 1001 lines, so index 501 holds the first
  // sample again.
  graphs.DumpGraphDataToFile();
  lines = ReadLines(File());
  ASSERT_EQ(lines.size(), 1001u);
  EXPECT_EQ(lines[501], "1.0000");

  const int second = graphs.NewGraph("Two", "ms");
  graphs.AddData(second, 0.5f);
  graphs.DumpGraphDataToFile();
  lines = ReadLines(File());
  ASSERT_EQ(lines.size(), 1501u);
  // Each graph runs from its own oldest sample to its newest.
  EXPECT_EQ(lines[1001], "1.0000,0.0000");
  // Two has a single sample, so its empty places come first as 0.0000 and its 0.5 stands beside
  // the newest 500.
  EXPECT_EQ(lines[1500], "500.0000,0.5000");
}

TEST_F(ScrollingGraphDump, TheContinuousRowWritesOneBlockPer500Samples) {
  ScrollingGraph& graphs = ScrollingGraph::GetInstance();
  ASSERT_EQ(graphs.m_numActiveGraphs, 0);
  const int h = graphs.NewGraph("Frame", "ms");
  ASSERT_GE(h, 0);
  std::vector<size_t> sizes;
  for (int frame = 1; frame <= 1500; ++frame) {
    graphs.AddData(h, static_cast<float>(frame));
    ScrollingGraph::ContinuouslyDumpGraphDataToFile();
    ScrollingGraph::ContinuouslyDumpGraphDataToFile();  // twice in a frame: still one block
    // The sizes are read at frames 500, 1000 and 1500, but a block is written one frame sooner,
    // which is why the blocks end in 499, 999 and 1499.
    if (frame % 500 == 0) sizes.push_back(ReadLines(File()).size());
  }
  graphs.RemoveGraph(h);
  EXPECT_EQ(sizes, (std::vector<size_t>{501u, 1001u, 1501u}));
  const std::vector<std::string> lines = ReadLines(File());
  ASSERT_EQ(lines.size(), 1501u);
  // Each block ends with the newest sample when it was written.
  EXPECT_EQ(lines[500], "499.0000");
  EXPECT_EQ(lines[1000], "999.0000");
  EXPECT_EQ(lines[1500], "1499.0000");
}

}  // namespace

#endif  // !TZ_RELEASE
