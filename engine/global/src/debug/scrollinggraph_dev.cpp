// Scrolling graphs' samples, axes and dump file, and the profiler's graphs.
#include "engine/global/src/debug/scrollinggraph.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/global/src/debug/profile.h"
#include "sdk/hostio/hostio.h"

namespace {

// Keeps up to five named series of samples in fixed rings, works out their statistics and axis
// ranges, and writes them out as comma-separated text. The arrays are allocated by the first call
// that needs them. Active graphs fill the slots from 0 without gaps, and callers hold handles
// rather than slots because a removal shifts the later graphs. AddData refreshes a slot's figures
// with each sample, and AutoScale later derives the axes from them. The profiler's table pairs
// nodes with handles and takes its graphs from the same slots as other callers of NewGraph.
constexpr s32 kMaxGraphs =
    (SCROLLING_GRAPH_SCREEN_HEIGHT - SCROLLING_GRAPH_TOP) / (SCROLLING_GRAPH_HEIGHT + SCROLLING_GRAPH_GAP);
// 480 - 50 = 430 and 50 + 35 = 85, so 430 / 85 truncates to 5. A layout change that alters the
// count stops the build here.
static_assert(kMaxGraphs == 5, "five graphs fit down the screen");

constexpr s32 kNameLength = 80;

template <typename T>
T* NewArray(int count) {
  T* p = new T[count];
  for (int i = 0; i < count; ++i) p[i] = T();
  return p;
}

void CopyName(char* to, const char* from) {
  // strncpy writes no terminator when the source has 79 characters or more, so the last byte is
  // set by hand. It pads a shorter source with zeros, so the target needs all 80 bytes even for a
  // short name.
  std::strncpy(to, from != nullptr ? from : "", kNameLength - 1);
  to[kNameLength - 1] = '\0';
}

}  // namespace

bool ScrollingGraph::s_bHidden = false;
bool ScrollingGraph::s_bDumpedBefore = false;
bool ScrollingGraph::s_bContinuousArmed = true;

ScrollingGraph::ScrollingGraph()
    : initialized(false),
      m_maxNumGraphs(kMaxGraphs),
      m_numActiveGraphs(0),
      m_minYValue(nullptr),
      m_maxYValue(nullptr),
      m_gridLineSpacing(nullptr),
      m_numDataElements(nullptr),
      m_currentDataElement(nullptr),
      m_dataSets(nullptr),
      m_graphNames(nullptr),
      m_graphUnitNames(nullptr),
      m_graphHandles(nullptr),
      m_minimums(nullptr),
      m_maximums(nullptr),
      m_averages(nullptr),
      m_recentAverages(nullptr),
      m_bAutoScale(true),
      m_currentGraphHandle(0),
      maxGraphNameLength(kNameLength),
      fontHeight(11),
      m_recentAverageTimeUnits(20) {}

ScrollingGraph::~ScrollingGraph() { DeAllocate(); }

ScrollingGraph& ScrollingGraph::GetInstance() {
  // Never destroyed: its arrays live for the program.
  alignas(ScrollingGraph) static unsigned char storage[sizeof(ScrollingGraph)];
  // The constructor allocates nothing and runs on the first call, so code in another unit's static
  // initialisation gets a constructed object whatever the order.
  static ScrollingGraph* instance = new (storage) ScrollingGraph;
  return *instance;
}

void ScrollingGraph::Initialize() {
  initialized = true;
  Allocate();
  for (int i = 0; i < m_maxNumGraphs; ++i) {
    std::snprintf(m_graphNames[i], static_cast<size_t>(maxGraphNameLength), "Graph %d", i);
    CopyName(m_graphUnitNames[i], "units");
    m_minYValue[i] = SCROLLING_GRAPH_DEFAULT_BOTTOM;
    m_maxYValue[i] = SCROLLING_GRAPH_DEFAULT_TOP;
    m_gridLineSpacing[i] = SCROLLING_GRAPH_DEFAULT_GRID;
    m_minimums[i] = 0.0f;
    m_maximums[i] = 0.0f;
  }
}

void ScrollingGraph::Allocate() {
  const int n = m_maxNumGraphs;
  m_minYValue = NewArray<f32>(n);
  m_maxYValue = NewArray<f32>(n);
  m_gridLineSpacing = NewArray<f32>(n);
  m_numDataElements = NewArray<u32>(n);
  m_currentDataElement = NewArray<u32>(n);
  m_dataSets = NewArray<f32*>(n);
  m_graphNames = NewArray<char*>(n);
  m_graphUnitNames = NewArray<char*>(n);
  m_graphHandles = NewArray<s32>(n);
  m_minimums = NewArray<f32>(n);
  m_maximums = NewArray<f32>(n);
  m_averages = NewArray<f32>(n);
  m_recentAverages = NewArray<f32>(n);
  for (int i = 0; i < n; ++i) {
    m_dataSets[i] = NewArray<f32>(s_graphWidth);
    m_graphNames[i] = NewArray<char>(maxGraphNameLength);
    m_graphUnitNames[i] = NewArray<char>(maxGraphNameLength);
  }
}

void ScrollingGraph::DeAllocate() {
  if (!initialized) return;
  // The per-slot buffers go first, while the arrays holding their pointers still exist.
  for (int i = 0; i < m_maxNumGraphs; ++i) {
    delete[] m_dataSets[i];
    delete[] m_graphNames[i];
    delete[] m_graphUnitNames[i];
  }
  delete[] m_minYValue;
  delete[] m_maxYValue;
  delete[] m_gridLineSpacing;
  delete[] m_numDataElements;
  delete[] m_currentDataElement;
  delete[] m_dataSets;
  delete[] m_graphNames;
  delete[] m_graphUnitNames;
  delete[] m_graphHandles;
  delete[] m_minimums;
  delete[] m_maximums;
  delete[] m_averages;
  delete[] m_recentAverages;
  m_dataSets = nullptr;
  m_graphNames = m_graphUnitNames = nullptr;
  m_minYValue = m_maxYValue = m_gridLineSpacing = m_minimums = m_maximums = m_averages = m_recentAverages = nullptr;
  m_numDataElements = m_currentDataElement = nullptr;
  m_graphHandles = nullptr;
  initialized = false;
}

int ScrollingGraph::SlotOf(int handle) const {
  // Only active slots are searched: unused handles start as 0, which is also the first handle
  // given out.
  for (int i = 0; i < m_numActiveGraphs; ++i) {
    if (m_graphHandles[i] == handle) return i;
  }
  return -1;
}

int ScrollingGraph::NewGraph(const char* name, const char* units) {
  EnsureInitialized();
  if (m_numActiveGraphs >= m_maxNumGraphs) return -1;
  const int slot = m_numActiveGraphs;
  CopyName(m_graphNames[slot], name);
  CopyName(m_graphUnitNames[slot], units);
  m_graphHandles[slot] = m_currentGraphHandle++;
  ++m_numActiveGraphs;
  return m_graphHandles[slot];
}

bool ScrollingGraph::RemoveGraph(int handle) {
  EnsureInitialized();
  const int slot = SlotOf(handle);
  if (slot < 0) return false;
  // Names and handles move up but samples stay in their slots, so the rings are emptied below;
  // otherwise a graph would show its neighbour's samples. Contents are copied, not pointers, so
  // each slot keeps its own buffers. Removing slot 1 of 4 copies 2 to 1, then 3 to 2.
  for (int i = slot; i + 1 < m_numActiveGraphs; ++i) {
    std::memcpy(m_graphNames[i], m_graphNames[i + 1], static_cast<size_t>(maxGraphNameLength));
    std::memcpy(m_graphUnitNames[i], m_graphUnitNames[i + 1], static_cast<size_t>(maxGraphNameLength));
    m_graphHandles[i] = m_graphHandles[i + 1];
  }
  --m_numActiveGraphs;
  ClearGraphData();
  return true;
}

void ScrollingGraph::ClearGraphData() {
  EnsureInitialized();
  for (int i = 0; i < m_maxNumGraphs; ++i) {
    // Position and count are reset together: AddData takes slots 0 to count - 1 as the filled
    // ones, which holds only when filling starts at 0.
    m_currentDataElement[i] = 0;
    m_numDataElements[i] = 0;
    for (int k = 0; k < s_graphWidth; ++k) m_dataSets[i][k] = 0.0f;
  }
}

void ScrollingGraph::AddData(int handle, float value) {
  EnsureInitialized();
  const int slot = SlotOf(handle);
  if (slot < 0) return;
  f32* ring = m_dataSets[slot];
  ring[m_currentDataElement[slot]] = value;
  m_currentDataElement[slot] = (m_currentDataElement[slot] + 1) % static_cast<u32>(s_graphWidth);
  if (m_numDataElements[slot] < static_cast<u32>(s_graphWidth)) ++m_numDataElements[slot];

  const u32 count = m_numDataElements[slot];
  // count is at least 1 here, so ring[0] is a real sample and the mean never divides by 0. The
  // whole ring is scanned because the sample just overwritten may have been the minimum or
  // maximum.
  f32 minimum = ring[0];
  f32 maximum = ring[0];
  f32 sum = 0.0f;
  for (u32 k = 0; k < count; ++k) {
    if (ring[k] < minimum) minimum = ring[k];
    if (ring[k] > maximum) maximum = ring[k];
    sum += ring[k];
  }
  m_minimums[slot] = minimum;
  m_maximums[slot] = maximum;
  m_averages[slot] = sum / static_cast<f32>(count);

  const u32 recent = static_cast<u32>(m_recentAverageTimeUnits);
  // This holds once every 20 samples, across the wrap too, as 500 is a multiple of 20. At position
  // 0 the steps back read slots 499 to 480; adding the width first keeps the unsigned subtraction
  // from going below 0.
  if (m_currentDataElement[slot] % recent == 0) {
    f32 recentSum = 0.0f;
    for (u32 k = 1; k <= recent; ++k)
      recentSum += ring[(m_currentDataElement[slot] + static_cast<u32>(s_graphWidth) - k) % static_cast<u32>(s_graphWidth)];
    m_recentAverages[slot] = recentSum / static_cast<f32>(recent);
  }
}

namespace {

// The 1-2-5 axis top and grid step above a positive magnitude.
void ScaleAbove(f32 magnitude, f32& top, f32& step) {
  // Brings the magnitude into 1 to 10 while counting powers of ten, then scales both results back.
  // 37 becomes 3.7 with one power: top 50, step 10. 0.03 becomes 3 with minus two: top 0.05, step
  // 0.01. The magnitude must be above 0, since multiplying 0 by ten never reaches 1.
  f32 v = magnitude;
  int powers = 0;
  while (v >= 10.0f) {
    v /= 10.0f;
    ++powers;
  }
  while (v < 1.0f) {
    v *= 10.0f;
    --powers;
  }
  top = v < 2.0f ? 2.0f : (v < 5.0f ? 5.0f : 10.0f);
  step = 1.0f;
  for (; powers > 0; --powers) {
    top *= 10.0f;
    step *= 10.0f;
  }
  for (; powers < 0; ++powers) {
    top /= 10.0f;
    step /= 10.0f;
  }
}

}  // namespace

void ScrollingGraph::AutoScale() {
  EnsureInitialized();
  for (int i = 0; i < m_maxNumGraphs; ++i) {
    // A maximum that is not a finite number would never come within 1 to 10.
    const f32 maximum = std::isfinite(m_maximums[i]) ? m_maximums[i] : 0.0f;
    f32 top = 0.0f;
    f32 step = 1.0f;
    if (maximum < 0.0f) {
      // Every sample below 0: the axis reaches down past the smallest one.
      const f32 minimum = std::isfinite(m_minimums[i]) ? m_minimums[i] : maximum;
      ScaleAbove(-minimum, top, step);
      m_minYValue[i] = -top;
      m_maxYValue[i] = 0.0f;
    } else {
      // ScaleAbove cannot take 0, so 1 stands in and gives an axis from 0 to 2.
      ScaleAbove(maximum == 0.0f ? 1.0f : maximum, top, step);
      m_minYValue[i] = 0.0f;
      m_maxYValue[i] = top;
    }
    m_gridLineSpacing[i] = step;
  }
}

void ScrollingGraph::DumpGraphDataToFile() {
  EnsureInitialized();
  const bool first = !s_bDumpedBefore;
  s_bDumpedBefore = true;
  HostIOFile* file = HostIOOpen(SCROLLING_GRAPH_DUMP_FILE, first ? HOSTIO_WRITE : HOSTIO_APPEND);
  if (file == nullptr) return;
  if (first) {
    for (int i = 0; i < m_numActiveGraphs; ++i) {
      if (i > 0) HostIOWrite(file, ",", 1);
      HostIOWrite(file, m_graphNames[i], std::strlen(m_graphNames[i]));
    }
    HostIOWrite(file, "\n", 1);
  }
  char number[64];
  for (int k = 0; k < s_graphWidth; ++k) {
    for (int i = 0; i < m_numActiveGraphs; ++i) {
      // The next write position holds the oldest sample of a full ring, so rows run oldest to
      // newest. In a part-filled ring the unwritten slots come first: with 30 samples, 470 values
      // of 0.0000 precede them.
      const u32 at = (m_currentDataElement[i] + static_cast<u32>(k)) % static_cast<u32>(s_graphWidth);
      const int length = std::snprintf(number, sizeof(number), "%s%0.4f", i > 0 ? "," : "",
                                       static_cast<double>(m_dataSets[i][at]));
      // snprintf returns the length the full text would need, so it is capped at the 63 characters
      // the buffer can hold.
      if (length > 0) HostIOWrite(file, number, static_cast<size_t>(length < 63 ? length : 63));
    }
    HostIOWrite(file, "\n", 1);
  }
  HostIOClose(file);
}

void ScrollingGraph::ContinuouslyDumpGraphDataToFile() {
  ScrollingGraph& graphs = GetInstance();
  graphs.EnsureInitialized();
  // The position can stay at 499 for several frames when no sample arrives, so one dump disarms
  // the next until the position moves on.
  if (graphs.m_currentDataElement[0] == static_cast<u32>(s_graphWidth - 1)) {
    if (s_bContinuousArmed) graphs.DumpGraphDataToFile();
    s_bContinuousArmed = false;
  } else {
    s_bContinuousArmed = true;
  }
}

// ---- the profiler's graphs -----------------------------------------------------------------------------

namespace {

CProfileNode* s_ProfileNodes[kMaxGraphs];
s32 s_ProfileGraphIndices[kMaxGraphs];

}  // namespace

RTProfilerGraph::RTProfilerGraph()
    : m_profileNodes(s_ProfileNodes), m_profileGraphIndices(s_ProfileGraphIndices), m_numProfilerGraphs(0) {}

RTProfilerGraph& RTProfilerGraph::GetInstance() {
  static RTProfilerGraph instance;
  return instance;
}

bool RTProfilerGraph::AddProfileNode(CProfileNode* node) {
  ScrollingGraph& graphs = ScrollingGraph::GetInstance();
  if (m_numProfilerGraphs >= kMaxGraphs) return false;
  // Other callers take slots too, so this can fail while the profiler's own table still has room.
  const int handle = graphs.NewGraph(node->Name, "ms");
  if (handle < 0) return false;
  m_profileNodes[m_numProfilerGraphs] = node;
  m_profileGraphIndices[m_numProfilerGraphs] = handle;
  graphs.ClearGraphData();
  ++m_numProfilerGraphs;
  return true;
}

void RTProfilerGraph::RemoveProfileNode(CProfileNode* node) {
  ScrollingGraph& graphs = ScrollingGraph::GetInstance();
  for (int i = 0; i < m_numProfilerGraphs; ++i) {
    if (m_profileNodes[i] != node) continue;
    graphs.RemoveGraph(m_profileGraphIndices[i]);
    // Both arrays close up together, so each node keeps its own handle.
    for (int k = i; k + 1 < m_numProfilerGraphs; ++k) {
      m_profileNodes[k] = m_profileNodes[k + 1];
      m_profileGraphIndices[k] = m_profileGraphIndices[k + 1];
    }
    --m_numProfilerGraphs;
    break;
  }
  graphs.ClearGraphData();
}

void RTProfilerGraph::UpdateGraphs() {
  ScrollingGraph& graphs = ScrollingGraph::GetInstance();
  // The node is read through its stored pointer, so it must be removed from this table before it
  // is destroyed.
  for (int i = 0; i < m_numProfilerGraphs; ++i) graphs.AddData(m_profileGraphIndices[i], m_profileNodes[i]->TotalTime);
}
