// Scrolling graphs: up to five values plotted over time, stacked down the left
// of the screen, each keeping its last 500 samples in a ring with their
// minimum, maximum and mean and, every 20 samples, the mean of the last 20;
// the vertical axis steps 1-2-5 above the largest sample.  The samples of all
// graphs can be written to "graphData.csv" in the host folder.  Graphs are made
// by the tweaker's graph rows and by the profiler's nodes (RTProfilerGraph).
//
// The drawing (DisplayGraph) is the game frame's (global/src/debug), which
// owns the graphics; everything else lives here.  Development program only.
// Main thread only.
#pragma once

#include "engine/global/src/core/types.h"

#if !TZ_RELEASE

class CProfileNode;

// Screen layout and ring length.
constexpr s32 SCROLLING_GRAPH_LABEL_WIDTH = 75;
constexpr s32 SCROLLING_GRAPH_SCREEN_HEIGHT = 480;
constexpr s32 SCROLLING_GRAPH_HEIGHT = 50;
constexpr s32 s_graphWidth = 500;
constexpr s32 SCROLLING_GRAPH_LEFT = 40;
constexpr s32 SCROLLING_GRAPH_TOP = 50;
constexpr s32 SCROLLING_GRAPH_GAP = 35;
constexpr f32 SCROLLING_GRAPH_DEFAULT_GRID = 0.1f;
constexpr f32 SCROLLING_GRAPH_DEFAULT_TOP = 1.0f;
constexpr f32 SCROLLING_GRAPH_DEFAULT_BOTTOM = 0.0f;
constexpr const char* SCROLLING_GRAPH_DUMP_FILE = "graphData.csv";

class ScrollingGraph {
public:
  ScrollingGraph();
  virtual ~ScrollingGraph();
  ScrollingGraph(const ScrollingGraph&) = delete;
  ScrollingGraph& operator=(const ScrollingGraph&) = delete;

  // Names every slot and sets its default axis; allocates first.
  virtual void Initialize();
  // Takes every slot's ring and buffers from the heap.
  virtual void Allocate();
  // Gives them back (only once initialised).
  virtual void DeAllocate();

  // The one instance, built at static initialisation and never destroyed.
  static ScrollingGraph& GetInstance();
  s32 GetMaxNumGraphs() const { return m_maxNumGraphs; }

  // The new graph's handle (handles are never reused), or -1 when every slot
  // is in use.  Names and units are cut to 79 characters.
  int NewGraph(const char* name, const char* units);
  // True when the handle's graph was found and removed; every ring is then
  // emptied and the later graphs move up a slot.
  bool RemoveGraph(int handle);
  // One sample for the handle's graph; a handle no active graph holds is ignored.
  void AddData(int handle, float value);
  // Empties every ring.
  void ClearGraphData();
  // Each slot's axis: bottom 0, top 2, 5 or 10 times a power of ten above
  // the largest sample.  A graph whose samples are all below 0 is scaled on
  // its smallest sample's magnitude, with the top at 0.
  void AutoScale();
  // Draws the active graphs into the debug view unless they are hidden.
  void DisplayGraph();

  // Writes the samples of the active graphs to "graphData.csv": emptied with a
  // header of their names the first time in the run, appended afterwards.
  void DumpGraphDataToFile();
  // Every frame while the "Dump profile data to file" row is on: one dump each
  // time slot 0's write position reaches the ring's end.
  static void ContinuouslyDumpGraphDataToFile();

  static void SetGraphsHidden(bool hidden) { s_bHidden = hidden; }

  bool initialized;
  s32 m_maxNumGraphs;
  s32 m_numActiveGraphs;
  f32* m_minYValue;
  f32* m_maxYValue;
  f32* m_gridLineSpacing;
  u32* m_numDataElements;
  u32* m_currentDataElement;
  f32** m_dataSets;
  char** m_graphNames;
  char** m_graphUnitNames;
  s32* m_graphHandles;
  f32* m_minimums;
  f32* m_maximums;
  f32* m_averages;
  f32* m_recentAverages;
  bool m_bAutoScale;
  s32 m_currentGraphHandle;
  s32 maxGraphNameLength;
  s32 fontHeight;
  s32 m_recentAverageTimeUnits;

  static bool s_bHidden;
  // The first dump of the run empties the file; later ones append.
  static bool s_bDumpedBefore;
  // The continuous dump waits for slot 0 to leave the ring's last position.
  static bool s_bContinuousArmed;

  // The slot of an active graph's handle, or -1.
  int SlotOf(int handle) const;
  void EnsureInitialized() {
    if (!initialized) Initialize();
  }
};

// Profiler nodes tied to graphs, fed one value per profiler sample.
class RTProfilerGraph {
public:
  RTProfilerGraph();
  RTProfilerGraph(const RTProfilerGraph&) = delete;
  RTProfilerGraph& operator=(const RTProfilerGraph&) = delete;

  static RTProfilerGraph& GetInstance();

  // False when every graph slot is in use; otherwise a graph named by the
  // node's name in "ms", and every ring emptied.
  bool AddProfileNode(CProfileNode* node);
  // Removes the node's graph when it has one; every ring is emptied either way.
  void RemoveProfileNode(CProfileNode* node);
  // Each graphed node's time into its graph.
  void UpdateGraphs();

  CProfileNode** m_profileNodes;
  s32* m_profileGraphIndices;
  s32 m_numProfilerGraphs;
};

#endif  // !TZ_RELEASE
