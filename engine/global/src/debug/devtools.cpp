// Developer tools (interim: nothing is shown or recorded; the shape renderer
// keeps the frame's lines and texts; no scrolling graph is ever made).
#include "engine/global/src/debug/devtools.h"

#include <cstring>

// Keeps the debug lines and 2D texts of one frame in fixed arrays and gives the other developer
// tools bodies that do nothing. DrawLine3D and Draw2dText append until their array is full, and
// EndFrame empties both for the next frame. The solid shapes, frame counter and graphs accept
// their calls without effect.
bool g_bProfiling = false;

ShapeRender g_ShapeRenderer;
void ShapeRender::Initialize() {}
void ShapeRender::DrawSpherePrimitive(const tzMatrix4&, f32, const tzColour&) {}
void ShapeRender::DrawBoxPrimitive(const tzMatrix4&, f32, f32, f32, const tzColour&) {}
void ShapeRender::DrawCapsulePrimitive(const tzMatrix4&, f32, f32, const tzColour&) {}
void ShapeRender::DrawFlatCylinderPrimitive(const tzMatrix4&, f32, f32, const tzColour&, int) {}

void ShapeRender::DrawLine3D(const tzVector3& from, const tzVector3& to, const tzColour& colour, bool depthTest) {
  // A full array drops further lines until EndFrame; the lines already kept stay.
  if (m_nLines >= SHAPE_RENDER_MAX_LINES) return;
  m_aLines[m_nLines++] = ShapeRenderLine{from, to, colour, depthTest};
}

void ShapeRender::Draw2dText(f32 x, f32 y, const tzColour& colour, const char* text) {
  if (text == nullptr || m_nTexts >= SHAPE_RENDER_MAX_TEXTS) return;
  ShapeRenderText& kept = m_aTexts[m_nTexts++];
  kept.x = x;
  kept.y = y;
  kept.colour = colour;
  std::strncpy(kept.text, text, SHAPE_RENDER_TEXT_SIZE - 1);
  // strncpy writes no terminator when the text fills the space, so the last byte is set by hand
  // and longer texts are cut.
  kept.text[SHAPE_RENDER_TEXT_SIZE - 1] = '\0';
}

void ShapeRender::EndFrame() {
  // Only the counts return to 0; old entries stay in the arrays until overwritten.
  m_nLines = 0;
  m_nTexts = 0;
}

void FrameCounter::StartTimer(int) {}
void FrameCounter::DisplayFrameSmiler() {}
void FrameCounter::FinishTiming() {}
void FrameCounter::DisplayFrameRate() {}
void FrameCounter::DisplayFrameTicker() {}
FrameCounter g_FrameCounter;
ScrollingGraph& ScrollingGraph::GetInstance() {
  static ScrollingGraph graphs;
  return graphs;
}
// With -1 for every graph, callers never hold a valid index.
int ScrollingGraph::NewGraph(const char*, const char*) { return -1; }
bool ScrollingGraph::RemoveGraph(int) { return false; }
void ScrollingGraph::AddData(int, float) {}
void ScrollingGraph::DisplayGraph() {}
void ScrollingGraph::SetGraphsHidden(bool) {}
void ScrollingGraph::ContinuouslyDumpGraphDataToFile() {}
void UpdateProfile() {}
void cFuzzyDebugger::WriteXML() {}
void cFuzzyDebugger::ClearAllTrees() {}
