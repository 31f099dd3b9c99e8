// Immediate drawing: a textured, coloured rectangle on the screen (glPoly2)
// or in the world (glQuad3) for the current frame, without owning a model.
//
// The caller fills a polygon in, sets the GL state it wants (texture, raster
// state) and attaches it to a view; the polygon becomes a one-packet model in
// frame memory at once and is queued in the view's render list, so it is
// drawn with the frame being built and gone after it.  2-D polygons are
// drawn untextured or with the diffuse texture alone: their meshes carry
// only positions, colours and diffuse texture coordinates.
//
// Main thread only, between glBeginFrame and glSendFrame.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

// ---- constants ------------------------------------------------------------------------------

// The depth argument of glPoly2::SetupRectangle that keeps the polygon's depth.
constexpr f32 GL_POLY2_KEEP_DEPTH = 1e10f;
// A polygon has four corners, 0 to 3 around the rectangle.
constexpr int GL_POLY_CORNERS = 4;
// The programs immediate drawing uses unless told otherwise.
constexpr const char* GL_POLY2_DEFAULT_PROGRAM = "2d unlit";
constexpr const char* GL_QUAD3_DEFAULT_PROGRAM = "3d unlit";

// ---- screen polygons ------------------------------------------------------------------------------

// A screen-space quadrilateral with one depth for all corners.
struct glPoly2 {
  tzVector2 pos[GL_POLY_CORNERS];   // screen units, in drawing order
  tzVector2 uv[GL_POLY_CORNERS];
  tzColour c[GL_POLY_CORNERS];
  f32 z;

  // All four corner colours.
  void SetColour(const tzColour& colour);
  // Corners (x, y), (x, y + h), (x + w, y + h), (x + w, y) with texture
  // coordinates (0, 0), (0, 1), (1, 1), (1, 0); the depth is replaced unless
  // z is GL_POLY2_KEEP_DEPTH.
  void SetupRectangle(f32 x, f32 y, f32 w, f32 h, f32 z = GL_POLY2_KEEP_DEPTH);
  // The same rectangle centred on the origin, rotated by angle radians about
  // z and moved to (cx, cy).
  void SetupRotatedRectangle(f32 cx, f32 cy, f32 w, f32 h, f32 angle, f32 z = GL_POLY2_KEEP_DEPTH);
  // Covers the whole orthographic screen (shifted by minus the pixel-centre
  // offset) in one colour at depth z.
  void FullCoverage(const tzColour& colour, f32 z);

  // Draws the polygon into the view at the layer with the current GL state,
  // through the matrix handle *matrix (null: the identity) and the program
  // (GL_HANDLE_NONE: the default 2-D program).  Untextured when the current
  // state has no texture, else with the diffuse texture; any other texture
  // slot is refused with a report.  False when nothing could be drawn; the
  // current program and matrix are as they were before the call either way.
  bool Attach(eGLView view, u32 layer, const u32* matrix = nullptr, u32 program = GL_HANDLE_NONE) const;
};

// Draws count polygons into the view at layer 0.  With the diffuse texture
// alone current they go into one mesh, drawn with the default 2-D program
// through *matrix (null: the identity) and, when userData is given, with that
// user-data block on every packet.  Otherwise each is drawn with its own
// Attach, ignoring matrix and userData.  False at the first failure; no
// polygons is nothing to draw and true.
bool glAttachPoly2(eGLView view, int count, const glPoly2* polys, const u32* matrix, const void* userData);

// ---- world quads ------------------------------------------------------------------------------------

// A world-space quadrilateral.
struct glQuad3 {
  tzVector3 pos[GL_POLY_CORNERS];   // world units
  tzVector2 uv[GL_POLY_CORNERS];
  tzColour c[GL_POLY_CORNERS];

  // All four corner colours.
  void SetColour(const tzColour& colour);
  void SetColour(u8 r, u8 g, u8 b, u8 a);
  // A w x h rectangle in the matrix's x-y plane, centred on its origin,
  // texture coordinates flipped in u or v on request, every corner white.
  void SetupRotatedRectangle(f32 w, f32 h, const tzMatrix4& matrix, bool flipU, bool flipV);

  // Builds the quad's model in frame memory with the current GL state (and
  // the default 3-D program when defaultProgram is set, the current program
  // restored afterwards); null when frame memory could not hold it.
  glModel* GetModel(bool defaultProgram) const;
  // GetModel, then the model attached to the view at the layer.  Always true:
  // a quad that could not be built is reported and left out.
  bool Attach(eGLView view, u32 layer, bool defaultProgram) const;
};

// Attaches each quad's model to the view at layer 0.  Always true.
bool glAttachQuad3(eGLView view, int count, const glQuad3* quads, bool defaultProgram);
