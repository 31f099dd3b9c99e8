// Text of the AI's debug displays.
#include "global/src/ai/debugtext.h"

#include <cmath>
#include <cstring>

#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glview.h"
#include "global/src/debug/tweakermenu.h"

namespace {
constexpr tzColour kWhite = {{255, 255, 255, 255}};
// Half the screen, the projection's unit.
constexpr f32 kHalfWidth = 320.0f;
// One projection unit is half the screen, so p.x = 0.5 gives 320 + 160 = 480, and p.y = 1 gives
// 480, the bottom edge.
constexpr f32 kHalfHeight = 240.0f;
// A screen position farther out than this is no place to draw.
constexpr f32 kFarOff = 1.0e6f;
}  // namespace

bool AIDebugScreenPoint(const tzVector3& v3World, f32& x, f32& y) {
  tzVector3 p;
  glViewProjectPoint(GLV_Characters, v3World, p);
  x = kHalfWidth + kHalfWidth * p.x;
  y = kHalfHeight + kHalfHeight * p.y;
  // Points somewhat off the screen still pass; only infinities, NaN and huge values fail. x and y
  // are written even then, so use them only on true.
  return std::isfinite(x) && std::isfinite(y) && std::fabs(x) < kFarOff && std::fabs(y) < kFarOff;
}

void AIDebugTextAtCell(f32 column, f32 row, const char* text, const tzColour& background) {
  if (text == nullptr) return;
  const f32 length = static_cast<f32>(std::strlen(text));
  // The text takes one cell a character and one row, and the rectangle goes first so that the
  // letters lie over it.
  DrawTextRectangle(GLV_Debug, column, row, column + length, row + 1.0f, 0.0f, background, false);
  glFontBegin(/*shadow=*/false);
  glFontPrint(GLV_Debug, column, row, kWhite, text);
  glFontEnd();
}

void AIDebugTextAtScreen(f32 x, f32 y, const char* text, const tzColour& background) {
  if (text == nullptr) return;
  f32 column = 0.0f, row = 0.0f;
  glFontScreenCoordPosToVirtualPos(x, y, column, row);
  const f32 length = static_cast<f32>(std::strlen(text));
  // Cells count from the left and top, so half the size is taken off: ten letters centred on
  // column 40 run from 35 to 45.
  AIDebugTextAtCell(column - 0.5f * length, row - 0.5f, text, background);
}

void AIDebugTextAtWorld(const tzVector3& v3World, const char* text, const tzColour& background) {
  f32 x = 0.0f, y = 0.0f;
  if (AIDebugScreenPoint(v3World, x, y)) AIDebugTextAtScreen(x, y, text, background);
}
