// What the debug shape renderer's files share among themselves alone
// (shaperender.cpp, shaperender_dev.cpp, shaperender_release.cpp).
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/debug/shaperender.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/math/vector.h"

// The programs and the texture, looked up by name at static initialisation.
const u32 kShapeUnlitProgram = glGetProgram(SHAPE_UNLIT_PROGRAM);
const u32 kShapeLitProgram = glGetProgram(SHAPE_LIT_PROGRAM);
const u32 kShapeWhiteTexture = glGetTexture(SHAPE_WHITE_TEXTURE);

// The streams of the frame's lines, circles and ellipses.
const eGLStream kShapeLineStreams[] = {GLStream_Position, GLStream_Colour, GLStream_Diffuse};

// Whether the solids are lit: the "g_bLit" row in the development program,
// always in the release program.
bool ShapeSolidsLit();

// One piece of a solid: the mesh's model copied into frame memory with its
// own frame matrix and colour block (lit: the lit program and the light too),
// attached to the renderer's view at layer 0.  Skipped when the mesh has no
// model or frame memory (or a frame matrix) cannot be had.
void ShapeDrawPiece(const ShapeRender& r, const PrimitiveShape& shape, const tzMatrix4& matrix,
                    const tzColour& colour);

inline tzVector3 ShapeVec3(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }
inline tzVector2 ShapeVec2(f32 u, f32 v) { return tzVector2{{{u, v}}}; }

// Piece matrices, row vectors: ShapeThen(a, b) applies a, then b.
inline tzMatrix4 ShapeThen(const tzMatrix4& a, const tzMatrix4& b) {
  tzMatrix4 out;
  tzMultMatrices(out, a, b);
  return out;
}
inline tzMatrix4 ShapeScale(f32 x, f32 y, f32 z) {
  tzMatrix4 m;
  tzMakeScaleMatrix(m, x, y, z);
  return m;
}
inline tzMatrix4 ShapeMove(f32 x, f32 y, f32 z) {
  tzMatrix4 m;
  m.SetIdentity();
  m.SetTranslation(ShapeVec3(x, y, z));
  return m;
}
inline tzMatrix4 ShapeHalfTurnX() {
  tzMatrix4 m;
  tzMakeRotationMatrixX(m, TZ_PI);
  return m;
}
