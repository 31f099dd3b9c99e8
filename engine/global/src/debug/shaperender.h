// The debug shape renderer: simple shapes in one flat colour for the debug
// views of every subsystem (goalkeeper saves, nets and posts, physics bodies,
// cameras, avoidance, formations, shadows, the presentation's letterbox bars,
// the wiper): 3D line segments, boxes, spheres, capsules, cylinders with flat
// ends, circles and ellipses in a horizontal plane, and screen rectangles.
//
// The release program has only Initialize, DrawLine3D, DrawSpherePrimitive
// and DrawRectangle2D, lights its solids always and registers no rows.
//
// Drawing is immediate: every call puts its geometry into the current frame's
// render lists in the graphics layer's frame memory, and nothing survives to
// the next frame.  The solids reuse four unit meshes built once by Initialize
// (a box, a hemisphere, an open cylinder and a disc); a call copies the
// prebuilt model's header and packets into frame memory and gives the copy its
// own frame matrix and colour, while the vertex data stays shared.  A shape or
// piece that cannot have its frame memory or its frame matrix is skipped for
// the frame, and nothing is drawn before Initialize (the graphics layer is
// not up yet).
//
// Declared here for the engine's callers (the physics shapes' drawing); the
// game's debug library defines it (global/src/debug/shaperender.cpp, md_gamedebug,
// named in md_physicscore's HOOKS), bound at link time.
//
// Main thread only, between the frame's begin and its send.
#pragma once

#include <vector>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

// ---- constants ----------------------------------------------------------------------------

// Vertices of the prebuilt meshes.
constexpr s32 SHAPE_BOX_VERTS = 36;
constexpr s32 SHAPE_CYLINDER_VERTS = 64;
constexpr s32 SHAPE_HEMISPHERE_VERTS = 160;
constexpr s32 SHAPE_DISC_VERTS = 32;
// Columns of the round meshes' rings (the sixteenth repeats the first), the
// hemisphere's rings from the equator to the pole.
constexpr s32 SHAPE_RING_COLUMNS = 16;
constexpr s32 SHAPE_HEMISPHERE_RINGS = 5;
// DrawFlatCylinderPrimitive's axes (any value but 0 and 1 is local z).
constexpr int SHAPE_AXIS_X = 0;
constexpr int SHAPE_AXIS_Y = 1;
constexpr int SHAPE_AXIS_Z = 2;
// Points of a circle or an ellipse.
constexpr s32 SHAPE_CIRCLE_POINTS = 12;
// The circle's step, 2 pi / 11, in radians.
constexpr f32 SHAPE_CIRCLE_STEP = 0.5711987f;
// Radians to the engine's binary angle (65536 / 2 pi).
constexpr f32 SHAPE_RADIANS_TO_ANGLE = 10430.378f;
// The layers the shapes go to in their view.
constexpr u32 SHAPE_SOLID_LAYER = 0;
constexpr u32 SHAPE_LINE_LAYER = 2;
// DrawRectangle2D's view argument for the debug view.
constexpr int SHAPE_RECTANGLE_DEBUG_VIEW = -1;
// The light the lit solids carry: a count of one and one point light.
constexpr u32 SHAPE_LIGHT_BLOCK_BYTES = 44;
constexpr f32 SHAPE_LIGHT_X = 0.5f;
constexpr f32 SHAPE_LIGHT_Y = 0.5f;
constexpr f32 SHAPE_LIGHT_Z = 10.0f;
constexpr f32 SHAPE_LIGHT_OUTER_RADIUS = 30.0f;
// The programs and the texture the renderer draws with.
constexpr const char* SHAPE_UNLIT_PROGRAM = "3d unlit";
constexpr const char* SHAPE_LIT_PROGRAM = "3d pointlit";
constexpr const char* SHAPE_WHITE_TEXTURE = "global/white";

#if !TZ_RELEASE
// ---- the record of calls, for the debug views' tests --------------------------------------

// One DrawLine3D call.
struct ShapeRenderLine {
  tzVector3 from;
  tzVector3 to;
  tzColour colour;
  bool depthTest;
};

// What the renderer was asked to draw while recording: every DrawLine3D call
// and its arguments, in order.  The renderer records only while a test has
// pointed g_pShapeRenderRecord at one; the program never does.
struct ShapeRenderRecord {
  std::vector<ShapeRenderLine> lines;
};

extern ShapeRenderRecord* g_pShapeRenderRecord;
#endif

// ---- the meshes ---------------------------------------------------------------------------

// One prebuilt unit mesh: its vertex arrays (resource memory, never freed)
// and the model built from them (null while not built or when building failed).
struct PrimitiveShape {
  tzVector3* position;
  tzVector3* normal;
  tzVector2* texcoord;
  s32 vertCount;
  glModel* model;
};

// ---- the renderer -------------------------------------------------------------------------

class ShapeRender {
public:
  // Builds the four meshes, their models and the light block, and sets the
  // view; does nothing when already done.  Once at start-up, after the views.
  void Initialize();

  // One segment from `from` to `to`, with or without the depth test.
  void DrawLine3D(const tzVector3& from, const tzVector3& to, const tzColour& colour, bool depthTest) const;
  // A sphere centred on the matrix's origin.
  void DrawSpherePrimitive(const tzMatrix4& world, f32 radius, const tzColour& colour) const;
#if !TZ_RELEASE
  // The development program's shapes.
  // A box spanning plus and minus the half extents on each local axis of world.
  void DrawBoxPrimitive(const tzMatrix4& world, f32 halfX, f32 halfY, f32 halfZ, const tzColour& colour) const;
  // A capsule along local z, centred on the origin; length is end to end,
  // caps included (shorter than twice the radius, its ends cross over).
  void DrawCapsulePrimitive(const tzMatrix4& world, f32 radius, f32 length, const tzColour& colour) const;
  // A cylinder closed by discs, centred on the origin, along local x for
  // axis 0, local y for axis 1 and local z for any other axis.
  void DrawFlatCylinderPrimitive(const tzMatrix4& world, f32 radius, f32 length, const tzColour& colour,
                                 int axis) const;
  // A circle in the horizontal plane through the centre.
  void DrawCircle2D(const tzVector3& centre, f32 radius, const tzColour& colour) const;
  // The circle stretched by the scales: x goes with the sine, y with the
  // cosine, so angle 0 lies on +y.
  void DrawEllipse2D(const tzVector3& centre, f32 radius, f32 scaleX, f32 scaleY, const tzColour& colour) const;
#endif
  // A filled screen rectangle in the view's coordinates (-1: GLV_Debug).
  void DrawRectangle2D(f32 x, f32 y, f32 width, f32 height, f32 depth, const tzColour& colour, int view) const;

#if !TZ_RELEASE
  // The shared body of the capsule and the flat cylinder.
  void DrawCapsuleOrCylinderPrimitive(const PrimitiveShape& end, const tzMatrix4& world, f32 radius, f32 length,
                                      const tzColour& colour, int axis) const;
#endif

  bool m_Initialized;
  PrimitiveShape m_Box;
  PrimitiveShape m_Hemisphere;
  PrimitiveShape m_FlatCylinderEnd;
  PrimitiveShape m_Cylinder;
  void* m_pLightUserData;   // the GLUD_Light block, null until Initialize
  eGLView m_eView;          // where solids, lines, circles and ellipses go
};

// The one renderer; static initialisation clears its m_Initialized.
extern ShapeRender g_ShapeRenderer;

#if !TZ_RELEASE
// Light the solids (the "Render" row "g_bLit"; the release program always lights).
extern bool g_bLit;
// Draw circles and ellipses with the fill-mode raster state set ("g_bWire").
extern bool g_bWire;
#endif

// The binary angle of a radian angle: x 10430.378 in 32-bit floats, truncated
// toward zero, kept to 16 bits.
u16 ShapeBinaryAngle(f32 radians);
