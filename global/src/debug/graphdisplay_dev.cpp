// The scrolling graphs' drawing: boxes, grid, samples, recent averages and
// labels, in screen coordinates of the debug view.
#include <cmath>

#include "engine/global/src/debug/scrollinggraph.h"
#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "global/src/debug/debugdraw.h"

namespace {

// Draws the active graphs stacked down the screen, each with darkened boxes, a grid, its sample
// curve, a mark for the recent average and text. DisplayGraph settles initialisation and automatic
// scaling first, because the range it then reads for each graph feeds yOf, which places grid,
// curve and average mark alike. Boxes are blended rectangles from DrawGraphBox; all lines go
// through DebugDrawScreenLines.
constexpr f32 kGraphBoxRight = 615.0f;
constexpr f32 kGraphTitleLeft = 60.0f;
constexpr f32 kGraphTitleRight = 460.0f;
constexpr f32 kGraphTitleHeight = 22.0f;
constexpr f32 kGraphGridRight = 540.0f;
constexpr f32 kGraphAverageLeft = 541.0f;
constexpr f32 kGraphAverageRight = 556.0f;
constexpr f32 kGraphLabelX = 70.0f;
constexpr f32 kGraphAxisLabelX = 55.0f;
constexpr f32 kGraphAverageLabelX = 555.0f;
// Serves both as an absolute margin for calling a grid value zero and as a fraction of a step at
// the grid's upper end.
constexpr f32 kGraphZeroTolerance = 0.0001f;
constexpr u8 kGraphBoxAlpha = 192;
const tzColour kGraphWhite = {{255, 255, 255, 255}};
const tzColour kGraphGrey = {{128, 128, 128, 255}};
const tzColour kGraphOrange = {{255, 64, 0, 255}};
const tzColour kGraphGreen = {{0, 255, 0, 255}};

void DrawGraphBox(f32 left, f32 top, f32 right, f32 bottom) {
  glStateBundle saved;
  glStateSave(saved);
  glSetDefaultState(false);
  glSetRasterState(GLS_AlphaBlend, GLB_Standard);
  glSetRasterState(GLS_AlphaTest, GLA_Greater);
  glSetRasterState(GLS_AlphaTestRef, 0);
  glSetCurrentRasterState(glHandleizeRasterState());
  glPoly2 poly;
  tzColour colour;
  colour.Set(0, 0, 0, kGraphBoxAlpha);
  poly.SetColour(colour);
  poly.SetupRectangle(left, top, right - left, bottom - top, 0.0f);
  poly.Attach(GLV_Debug, 0);
  glStateRestore(saved);
}

void DrawGraphLine(f32 x0, f32 y0, f32 x1, f32 y1, const tzColour& colour) {
  const tzVector3 ends[2] = {{{{x0, y0, 0.0f}}}, {{{x1, y1, 0.0f}}}};
  DebugDrawScreenLines(GLV_Debug, GLP_LineList, 2, ends, colour);
}

}  // namespace

void ScrollingGraph::DisplayGraph() {
  // With no graphs or while hidden, initialisation and automatic scaling are skipped as well.
  if (m_numActiveGraphs == 0 || s_bHidden) return;
  EnsureInitialized();
  // Has to come before the loop, which reads the minimum and maximum that place everything.
  if (m_bAutoScale) AutoScale();

  for (int i = 0; i < m_numActiveGraphs; ++i) {
    const f32 top = static_cast<f32>(SCROLLING_GRAPH_TOP + (SCROLLING_GRAPH_HEIGHT + SCROLLING_GRAPH_GAP) * i);
    const f32 bottom = top + static_cast<f32>(SCROLLING_GRAPH_HEIGHT);
    const f32 low = m_minYValue[i];
    const f32 high = m_maxYValue[i];
    const f32 range = high - low;
    // Turns the scale upside down, since y grows downwards: low lands on bottom and high on top.
    // With a range of 0 to 10, the value 2.5 sits three quarters of the way down.
    auto yOf = [&](f32 v) {
      return top + (1.0f - (v - low) / range) * static_cast<f32>(SCROLLING_GRAPH_HEIGHT);
    };

    DrawGraphBox(static_cast<f32>(SCROLLING_GRAPH_LEFT), top, kGraphBoxRight, bottom);
    DrawGraphBox(kGraphTitleLeft, top - kGraphTitleHeight, kGraphTitleRight, top);

    const f32 step = m_gridLineSpacing[i];
    // A step of zero would repeat the same line up to the loop's limit, and an empty range would
    // make yOf divide by zero.
    if (step > 0.0f && range > 0.0f) {
      // At most a line per step; the step is a tenth of the range at the least.
      for (int k = 0; k <= 1000; ++k) {
        const f32 v = low + step * static_cast<f32>(k);
        // The small allowance keeps the line at high itself when rounding pushes the last multiple
        // of the step slightly past it.
        if (v > high + step * kGraphZeroTolerance) break;
        DrawGraphLine(static_cast<f32>(SCROLLING_GRAPH_LEFT), yOf(v), kGraphGridRight, yOf(v),
                 std::fabs(v) <= kGraphZeroTolerance ? kGraphWhite : kGraphGrey);
      }
    }

    static tzVector3 points[s_graphWidth];
    for (int k = 0; k < s_graphWidth; ++k) {
      // Reading starts at m_currentDataElement and wraps round, so that element is drawn leftmost
      // and the one just before it in the ring rightmost.
      const u32 at = (m_currentDataElement[i] + static_cast<u32>(k)) % static_cast<u32>(s_graphWidth);
      points[k] = {{{static_cast<f32>(SCROLLING_GRAPH_LEFT + k), yOf(m_dataSets[i][at]), 0.0f}}};
    }
    // DebugDrawScreenLines refuses more than 1024 vertices, so s_graphWidth must stay within that
    // or the curve is not drawn.
    DebugDrawScreenLines(GLV_Debug, GLP_LineStrip, s_graphWidth, points, kGraphOrange);

    const f32 averageY = yOf(m_recentAverages[i]);
    DrawGraphLine(kGraphAverageLeft, averageY, kGraphAverageRight, averageY, kGraphGreen);

    glStateBundle saved;
    glStateSave(saved);
    // The returned value is kept and handed back after glFontEnd, so the caller's coordinate
    // setting outlives the labels.
    const bool cells = glFontVirtualCoordinates(false);
    glFontBegin(/*shadow=*/false);
    glFontPrint(GLV_Debug, kGraphLabelX, top - kGraphTitleHeight, kGraphWhite, m_graphNames[i]);
    glFontPrintf(GLV_Debug, kGraphLabelX, top - static_cast<f32>(fontHeight), kGraphWhite, "MIN: %6.2f  MAX: %6.2f  AVG %6.2f",
                 static_cast<double>(m_minimums[i]), static_cast<double>(m_maximums[i]),
                 static_cast<double>(m_averages[i]));
    glFontPrintf(GLV_Debug, kGraphAxisLabelX, bottom - static_cast<f32>(fontHeight), "%0.2f %s", static_cast<double>(low),
                 m_graphUnitNames[i]);
    glFontPrintf(GLV_Debug, kGraphAxisLabelX, top, "%0.2f %s", static_cast<double>(high), m_graphUnitNames[i]);
    // The label sits on whole pixels; an average that is no number has no place.
    const f32 labelY = averageY - 5.5f;
    // Converting a NaN, an infinity or a value too large for an int is undefined in C++, so the
    // cast below is reached only by finite positions under a million.
    if (std::isfinite(labelY) && std::fabs(labelY) < 1.0e6f)
      glFontPrintf(GLV_Debug, kGraphAverageLabelX, static_cast<f32>(static_cast<int>(labelY)), "%0.2f",
                   static_cast<double>(m_recentAverages[i]));
    glFontEnd();
    glFontVirtualCoordinates(cells);
    glStateRestore(saved);
  }
}
