// The developer tools the game frame starts and calls every frame: the debug
// shape renderer, the frame counter, the profiler's frame step, its graphs and
// the fuzzy debugger's trees (the tweaker lives in tweak.h and tweakconfig.h).
//
// Interim: nothing is shown or recorded; the profiler is never open; the
// shape renderer keeps the frame's lines and texts (so the debug views can be
// checked) and draws nothing.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

// ---- the tweaker and the profiler's display ----------------------------------------------

// The tweaker's open flag and its pools (tweak.h), its start-up (tweakconfig.h).
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/debug/tweakconfig.h"

// True while the profiler's display is open.
extern bool g_bProfiling;

// ---- debug shapes ----------------------------------------------------------------------

// What one frame keeps; more is dropped.
constexpr int SHAPE_RENDER_MAX_LINES = 256;
constexpr int SHAPE_RENDER_MAX_TEXTS = 64;
// Bytes of a kept text, the terminator included; longer texts are cut.
constexpr int SHAPE_RENDER_TEXT_SIZE = 96;

struct ShapeRenderLine {
  tzVector3 from;
  tzVector3 to;
  tzColour colour;
  bool depthTest;
};

struct ShapeRenderText {
  f32 x;
  f32 y;
  tzColour colour;
  char text[SHAPE_RENDER_TEXT_SIZE];
};

class ShapeRender {
public:
  // Once at start-up.
  static void Initialize();

  // Debug shapes queued for the frame at a world matrix, in a colour:
  // spheres, boxes of half extents x, y, z, capsules of a total height, and
  // flat cylinders of a height drawn with the segments.
  void DrawSpherePrimitive(const tzMatrix4& matrix, f32 radius, const tzColour& colour);
  void DrawBoxPrimitive(const tzMatrix4& matrix, f32 x, f32 y, f32 z, const tzColour& colour);
  void DrawCapsulePrimitive(const tzMatrix4& matrix, f32 radius, f32 height, const tzColour& colour);
  void DrawFlatCylinderPrimitive(const tzMatrix4& matrix, f32 radius, f32 height, const tzColour& colour,
                                 int segments);

  // A line for this frame's debug views, in one colour, with or without the
  // depth test.
  void DrawLine3D(const tzVector3& from, const tzVector3& to, const tzColour& colour, bool depthTest);

  // A line of text for this frame's debug views at a screen position
  // (640x448 units, top left), in one colour.
  void Draw2dText(f32 x, f32 y, const tzColour& colour, const char* text);

  // The end of the frame: the frame's lines and texts are done with.
  void EndFrame();

  // The frame's lines and texts so far, in the order drawn.
  int m_nLines = 0;
  ShapeRenderLine m_aLines[SHAPE_RENDER_MAX_LINES] = {};
  int m_nTexts = 0;
  ShapeRenderText m_aTexts[SHAPE_RENDER_MAX_TEXTS] = {};
};

// The one debug shape renderer.
extern ShapeRender g_ShapeRenderer;

// ---- the frame counter and the profiler -------------------------------------------------

class FrameCounter {
public:
  // Starts timer n (0: the frame, 1: the send) of this frame.
  static void StartTimer(int n);
  // Draws the frame-time indicator.
  static void DisplayFrameSmiler();
  // Ends the frame's timing.
  static void FinishTiming();
  // The developer's "General" rows, every frame while on: the frame-rate line
  // and the frame ticker.
  void DisplayFrameRate();
  void DisplayFrameTicker();
};

// The one frame counter, for the member-function rows.
extern FrameCounter g_FrameCounter;

// The profiler's scrolling graphs.
//
// Interim, until the scrolling graphs land: no graph is ever made (NewGraph
// answers -1), so graph rows stay "off"; the other operations do nothing.
class ScrollingGraph {
public:
  // The one instance.
  static ScrollingGraph& GetInstance();
  // A new graph's handle, or -1 when every slot is in use.
  int NewGraph(const char* name, const char* units);
  // True when the handle's graph was found and removed.
  bool RemoveGraph(int handle);
  // One sample for the handle's graph; an unknown handle is ignored.
  void AddData(int handle, float value);
  // Draws the active graphs into the debug view unless they are hidden.
  void DisplayGraph();
  // Hides or shows every graph.
  static void SetGraphsHidden(bool hidden);
  // Every frame while the "Dump profile data to file" row is on: appends the
  // graphs' latest samples to their file.
  static void ContinuouslyDumpGraphDataToFile();
};

// After every pass of the task loop: the profiler's frame step.
void UpdateProfile();

// ---- the fuzzy debugger -------------------------------------------------------------------

class cFuzzyDebugger {
public:
  // Writes every recorded decision tree out (an AI assertion calls it just
  // before it fails).
  static void WriteXML();
  // Discards every recorded decision tree.
  static void ClearAllTrees();
};
