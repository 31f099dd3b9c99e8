// The development program's drawing of boxes, capsules, columns and finite
// planes through the shape renderer, and the "Physics" tweak switches of the
// finite planes' drawing.
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/physics/physicsshapes.h"

namespace {

const Tweakable s_FinitePlaneDrawTweaks[] = {
    {TWEAK_Bool, &g_bDrawFinitePlaneDepth, "Draw Finite Plane Depth", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bDrawFinitePlaneAABB, "Draw Finite Plane AABB", 0.0f, 1.0f, 1.0f, nullptr},
};

// Registered with the physics unit's other tables at static start-up.
const bool s_FinitePlaneDrawTweaksRegistered = [] {
  // The row count comes from the array's own size, so a row added to the table is registered
  // without another edit here.
  TweakRegister("Physics", s_FinitePlaneDrawTweaks,
                static_cast<int>(sizeof(s_FinitePlaneDrawTweaks) / sizeof(s_FinitePlaneDrawTweaks[0])),
                /*runtime=*/false);
  return true;
}();

}  // namespace

void PhysicsBox::Draw(const tzColour& colour) {
  tzMatrix4 world;
  GetWorldMatrix(world);
  dVector3 sides;
  dGeomBoxGetLengths(m_Geom, sides);
  // The library gives full side lengths while the renderer is passed half extents: a side of 2.0
  // goes in as 1.0.
  g_ShapeRenderer.DrawBoxPrimitive(world, sides[0] * 0.5f, sides[1] * 0.5f, sides[2] * 0.5f, colour);
}

void PhysicsCapsule::Draw(const tzColour& colour) {
  tzMatrix4 world;
  GetWorldMatrix(world);
  dReal radius = 0.0f, length = 0.0f;
  dGeomCapsuleGetParams(m_Geom, &radius, &length);
  // The library's capsule length covers only the straight part between the caps, so the full
  // height adds a radius at each end: radius 0.3 and length 1.0 give 1.6.
  g_ShapeRenderer.DrawCapsulePrimitive(world, radius, 2.0f * radius + length, colour);
}

void PhysicsColumn::Draw(const tzColour& colour) {
  tzMatrix4 world;
  GetWorldMatrix(world);
  f32 radius = 0.0f;
  GetRadius(&radius);
  // Only the radius is read from the object; the height is a fixed drawing constant and says
  // nothing about the collision shape.
  g_ShapeRenderer.DrawFlatCylinderPrimitive(world, radius, PHYSICS_COLUMN_DRAW_HEIGHT, colour, SHAPE_AXIS_Z);
}

void PhysicsFinitePlane::Draw(const tzColour& colour) {
  tzMatrix4 world;
  GetWorldMatrix(world);
  g_ShapeRenderer.DrawBoxPrimitive(world, xMax, yMax, PHYSICS_FINITE_PLANE_DRAW_HALF_THICKNESS, colour);

  if (g_bDrawFinitePlaneDepth && mErrorCorrectionDepth > 0.0f) {
    // The region behind the plane in which contacts still push back.
    tzMatrix4 behind = world;
    const f32 half = mErrorCorrectionDepth * 0.5f;
    // Row 2 of the matrix is the plane's local z axis in world space. Moving the centre back along
    // it by half the depth puts the box's front face on the plane: a depth of 0.4 shifts the
    // centre by 0.2 and, with a half thickness of 0.2, covers 0 to 0.4 behind it.
    for (int i = 0; i < 3; ++i) behind.e2[3][i] -= world.e2[2][i] * half;
    g_ShapeRenderer.DrawBoxPrimitive(behind, xMax, yMax, half, colour);
  }
  if (g_bDrawFinitePlaneAABB) {
    dReal box[6];
    // The library fills the box as min and max pairs for x, y and z, aligned to the world axes,
    // hence the identity rotation below. An x pair of -1 and 3 gives centre 1 and half extent 2.
    dGeomGetAABB(m_Geom, box);
    tzMatrix4 centred;
    centred.SetIdentity();
    const tzVector3 middle = {(box[0] + box[1]) * 0.5f, (box[2] + box[3]) * 0.5f, (box[4] + box[5]) * 0.5f};
    centred.SetTranslation(middle);
    g_ShapeRenderer.DrawBoxPrimitive(centred, (box[1] - box[0]) * 0.5f, (box[3] - box[2]) * 0.5f,
                                     (box[5] - box[4]) * 0.5f, colour);
  }
}
