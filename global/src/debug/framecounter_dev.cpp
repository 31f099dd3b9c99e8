// The frame counter's rate text and ticker, the development program's rows.
#include <cstdio>
#include <cstring>

#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "global/src/debug/debugdraw.h"
#include "global/src/debug/framecounter.h"
#include "global/src/debug/tweakermenu.h"

namespace {

// Shows the frame counter's results as a line of text and as a graph. DisplayFrameRate prints what
// FormatFrameRate makes of the averages in m_LastFrame, while DisplayFrameTicker plots the
// m_FrameHistory ring; FinishTiming fills both, and nothing here changes them.
constexpr int kFrameRateTextSize = 64;
constexpr f32 kFrameTickerWidth = 640.0f;
constexpr f32 kFrameTickerBase = 32.0f;
constexpr f32 kFrameTickerScale = 1.25f;

struct ReferenceLine {
  // Worked out beforehand as kFrameTickerBase + kFrameTickerScale * ms, for example 32 + 1.25 *
  // 16.666 = 52.8325. If either constant changes, these heights must be recomputed to match the
  // curve.
  f32 y;
  tzColour colour;
};
// 0, 8.333, 16.666 and 33.333 ms.
const ReferenceLine kFrameReferenceLines[] = {
    {32.0f, {{255, 255, 0, 255}}},
    {42.41625f, {{64, 64, 64, 255}}},
    {52.8325f, {{255, 0, 0, 255}}},
    {73.66625f, {{0, 255, 0, 255}}},
};
const tzColour kFrameTickerColour = {{255, 255, 255, 255}};

}  // namespace

int FrameCounter::FormatFrameRate(char* text, int size) const {
  const f32 total = m_LastFrame[0] + m_LastFrame[1];
  const f32 rate = total == 0.0f ? 0.0f : 1000.0f / total;
  const int length = std::snprintf(text, static_cast<size_t>(size), FrameCounterOutputString, static_cast<double>(rate),
                                   static_cast<double>(total), static_cast<double>(m_LastFrame[0]), m_FirstName,
                                   static_cast<double>(m_LastFrame[1]), m_SecondName);
  // snprintf returns the length the whole text would have needed, so a cut-off text is reported as
  // size - 1, the characters really stored; an encoding error counts as empty.
  if (length < 0) return 0;
  return length < size ? length : size - 1;
}

void FrameCounter::DisplayFrameRate() {
  char text[kFrameRateTextSize];
  const int length = FormatFrameRate(text, kFrameRateTextSize);
  glStateBundle saved;
  glStateSave(saved);
  DrawTextRectangle(GLV_Debug, 1.0f, 1.0f, static_cast<f32>(length), 1.0f, 0.0f, FrameBackgroundColour, /*pad=*/true);
  glStateRestore(saved);
  glStateSave(saved);
  glFontBegin(/*shadow=*/false);
  glFontPrint(GLV_Debug, 0.0f, 0.0f, text);
  glFontEnd();
  glStateRestore(saved);
}

void FrameCounter::DisplayFrameTicker() {
  for (const ReferenceLine& line : kFrameReferenceLines) {
    const tzVector3 ends[2] = {{{{0.0f, line.y, 0.0f}}}, {{{kFrameTickerWidth, line.y, 0.0f}}}};
    DebugDrawScreenLines(GLV_Debug, GLP_LineList, 2, ends, line.colour);
  }
  static tzVector3 points[FRAME_HISTORY_LENGTH];
  for (u32 k = 0; k < FRAME_HISTORY_LENGTH; ++k) {
    // Starts at the oldest entry, so time runs left to right and the newest frame lands at x =
    // 639.
    const f32 total = m_FrameHistory[(m_NextHistoryPos + k) % FRAME_HISTORY_LENGTH];
    points[k] = {{{static_cast<f32>(k), kFrameTickerBase + kFrameTickerScale * total, 0.0f}}};
  }
  DebugDrawScreenLines(GLV_Debug, GLP_LineStrip, static_cast<int>(FRAME_HISTORY_LENGTH), points, kFrameTickerColour);
}
