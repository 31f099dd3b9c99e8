// The flat rectangle behind debug text.
#include "global/src/debug/tweakermenu.h"

#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"

namespace {
// Two text cell positions become screen pixels and are attached to a view as one coloured polygon.
// The function leaves its own render state current, so callers that need theirs must save it
// before and restore it after.
constexpr f32 kPadPixels = 8.0f;
}  // namespace

void DrawTextRectangle(int view, float x0, float y0, float x1, float y1, float depth, const tzColour& colour,
                       bool pad) {
  f32 left, top, right, bottom;
  glFontVirtualPosToScreenCoordPos(x0, y0, left, top);
  glFontVirtualPosToScreenCoordPos(x1, y1, right, bottom);
  if (pad) {
    left -= kPadPixels;
    top -= kPadPixels;
    right += kPadPixels;
    bottom += kPadPixels;
  }
  glSetDefaultState(false);
  // An opaque colour needs no blending and keeps the default state; others blend, and pixels of
  // alpha 0 are rejected.
  if (colour.c[TZ_COLOUR_ALPHA] != 255) {
    glSetRasterState(GLS_AlphaBlend, GLB_Standard);
    glSetRasterState(GLS_AlphaTest, GLA_Greater);
    glSetRasterState(GLS_AlphaTestRef, 0);
    glSetCurrentRasterState(glHandleizeRasterState());
  }
  glPoly2 poly;
  poly.SetColour(colour);
  // Top-left, bottom-left, bottom-right, top-right.
  poly.SetupRectangle(left, top, right - left, bottom - top, depth);
  poly.Attach(static_cast<eGLView>(view), 0);
}
