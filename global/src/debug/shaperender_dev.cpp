// The debug shape renderer's development half: the "Render" rows "g_bLit" and
// "g_bWire", and the shapes only the development program draws (boxes,
// capsules, flat cylinders, circles and ellipses).
#include "engine/global/src/debug/shaperender.h"

#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/scalar.h"
#include "engine/lunabox/src/glplat/glxmeshwriter.h"
#include "global/src/debug/shaperender_internal.h"

// The development shapes are put together from the shared meshes, apart from circles and ellipses,
// which are written as line strips on each call. A capsule and a flat cylinder take the same path
// and differ only in the end mesh handed to it. The two switches are shown as tweaker rows and
// read at draw time, so a change applies to the next shape drawn.
bool g_bLit = true;
// DrawEllipse2D reads this; ShapeDrawPiece does not, so solids are not affected by it.
bool g_bWire = false;
// While this is not null, DrawLine3D appends each line to it, so the record must outlive the time
// it is set here.
ShapeRenderRecord* g_pShapeRenderRecord = nullptr;

namespace {

Tweakable shape_tweaks[] = {
    {TWEAK_Title, nullptr, "Engine", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Title, nullptr, "ShapeRender", 2.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Title, nullptr, "ShapeRender", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bLit, "g_bLit", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bWire, "g_bWire", 0.0f, 1.0f, 1.0f, nullptr},
};
// The constant exists to run the registration during static initialisation; its value carries
// nothing.
const bool s_ShapeTweaksRegistered = [] {
  TweakRegister("Render", shape_tweaks, static_cast<int>(sizeof(shape_tweaks) / sizeof(shape_tweaks[0])),
                /*runtime=*/false);
  return true;
}();

}  // namespace

bool ShapeSolidsLit() { return g_bLit; }

// ---- solids -------------------------------------------------------------------------------

void ShapeRender::DrawBoxPrimitive(const tzMatrix4& world, f32 halfX, f32 halfY, f32 halfZ,
                                   const tzColour& colour) const {
  ShapeDrawPiece(*this, m_Box, ShapeThen(ShapeScale(2.0f * halfX, 2.0f * halfY, 2.0f * halfZ), world), colour);
}

void ShapeRender::DrawCapsulePrimitive(const tzMatrix4& world, f32 radius, f32 length, const tzColour& colour) const {
  DrawCapsuleOrCylinderPrimitive(m_Hemisphere, world, radius, length, colour, SHAPE_AXIS_Z);
}

void ShapeRender::DrawFlatCylinderPrimitive(const tzMatrix4& world, f32 radius, f32 length, const tzColour& colour,
                                            int axis) const {
  DrawCapsuleOrCylinderPrimitive(m_FlatCylinderEnd, world, radius, length, colour, axis);
}

// The end mesh is recognised by its address, so end must be the member itself and not a copy. A
// capsule's length includes its domes: radius 1 and length 6 leave a straight part of 4, with ends
// at z = 2 and -2 and tips at 3 and -3. A flat cylinder uses the full length.
void ShapeRender::DrawCapsuleOrCylinderPrimitive(const PrimitiveShape& end, const tzMatrix4& world, f32 radius,
                                                 f32 length, const tzColour& colour, int axis) const {
  const f32 s = 2.0f * radius;
  // The straight part between the ends; not clamped, so a short capsule's
  // ends cross over.
  const f32 straight = (&end == &m_Hemisphere) ? length - 2.0f * radius : length;
  tzMatrix4 turn;
  // The pieces are built along z, and a quarter turn lays them along x or y. Any other axis value
  // is treated as z.
  if (axis == SHAPE_AXIS_X) {
    tzMakeRotationMatrixY(turn, TZ_PI * 0.5f);
  } else if (axis == SHAPE_AXIS_Y) {
    tzMakeRotationMatrixX(turn, TZ_PI * 0.5f);
  } else {
    turn.SetIdentity();
  }
  const tzMatrix4 placed = ShapeThen(turn, world);
  // Scaling comes before the move, otherwise the offset of half the straight part would be scaled
  // too.
  const tzMatrix4 toEnd = ShapeThen(ShapeScale(s, s, s), ShapeMove(0.0f, 0.0f, straight * 0.5f));
  ShapeDrawPiece(*this, end, ShapeThen(toEnd, placed), colour);
  // The half turn follows the move, so it carries the end to the opposite side and makes it face
  // outward there.
  ShapeDrawPiece(*this, end, ShapeThen(ShapeThen(toEnd, ShapeHalfTurnX()), placed), colour);
  ShapeDrawPiece(*this, m_Cylinder, ShapeThen(ShapeScale(s, s, straight), placed), colour);
}

// ---- circles and ellipses -------------------------------------------------------------------

void ShapeRender::DrawCircle2D(const tzVector3& centre, f32 radius, const tzColour& colour) const {
  DrawEllipse2D(centre, radius, 1.0f, 1.0f, colour);
}

void ShapeRender::DrawEllipse2D(const tzVector3& centre, f32 radius, f32 scaleX, f32 scaleY,
                                const tzColour& colour) const {
  if (!m_Initialized) return;
  glStateBundle saved;
  glStateSave(saved);
  glSetDefaultState(true);
  glSetCurrentMatrix(glGetIdentityMatrix());
  if (g_bWire) {
    glSetRasterState(GLS_FillMode, 1);
    glSetCurrentRasterState(glHandleizeRasterState());
  }
  glSetCurrentTexture(kShapeWhiteTexture, GLTT_Diffuse);
  glSetCurrentProgram(kShapeUnlitProgram);
  GLMeshWriter writer;
  // A line strip does not join its last point to its first, so the steps over SHAPE_CIRCLE_POINTS
  // - 1 segments have to cover a full turn.
  if (writer.Begin(SHAPE_CIRCLE_POINTS, GLP_LineStrip, 3, kShapeLineStreams, /*resource=*/false)) {
    const tzVector2 origin = ShapeVec2(0.0f, 0.0f);
    f32 theta = 0.0f;
    for (int i = 0; i < SHAPE_CIRCLE_POINTS; ++i) {
      f32 s = 0.0f, c = 0.0f;
      tzSinCos(&s, &c, ShapeBinaryAngle(theta));
      writer.Colour(colour);
      writer.Texcoord(origin);
      // The curve lies in the plane z = centre.z and starts at +y. Radius 2 with scaleX 1.5
      // reaches 3 units to each side in x.
      writer.Vertex(ShapeVec3(centre.x + scaleX * radius * s, centre.y + scaleY * radius * c, centre.z));
      theta += SHAPE_CIRCLE_STEP;
    }
    if (writer.End()) glViewAttachModel(m_eView, SHAPE_LINE_LAYER, writer.GetModel());
  }
  glStateRestore(saved);
}
