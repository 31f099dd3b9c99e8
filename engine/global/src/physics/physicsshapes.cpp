// The solid shapes and the static boundaries.
#include "engine/global/src/physics/physicsshapes.h"

#include <cmath>

#include "engine/global/src/physics/physicsworld.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"
#include "sdk/os/os.h"

namespace {

// The library's axis number for z, along which capsules and columns lie.
constexpr int PHYSICS_AXIS_Z = 3;
// The length of the capsule whose mass distribution a column's body gets.
constexpr f32 PHYSICS_COLUMN_MASS_LENGTH = 1.0f;

// Gives a new geometry its object, the default collision bits and the body.
void SetUpGeometry(PhysicsObject& object, dGeomID geom) {
  // The object must already have its body, if it is to have one, when this runs. The constructors
  // ensure that, since the PhysicsObject base is built before their bodies start.
  object.m_Geom = geom;
  // Collision callbacks get from a geometry back to its object through this pointer; PhysicsWorld
  // skips any pair in which either one is null.
  dGeomSetData(geom, &object);
  object.SetDefaultCollideBits();
  // On a body the geometry follows that body's pose; without one it keeps its own pose and acts as
  // fixed ground.
  if (object.m_Body != nullptr) dGeomSetBody(geom, object.m_Body);
}

f32 Length(const tzVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Scales v to unit length; a zero vector stays zero.
void Normalize(tzVector3& v) {
  const f32 length = Length(v);
  // Also keeps the division below from dividing by zero.
  if (length <= 0.0f) return;
  v.Set(v.x / length, v.y / length, v.z / length);
}

// Right-handed: (1, 0, 0) x (0, 1, 0) gives (0, 0, 1).
void Cross(tzVector3& out, const tzVector3& a, const tzVector3& b) {
  out.Set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

}  // namespace

// ---- sphere ---------------------------------------------------------------------------------

PhysicsSphere::PhysicsSphere(dSpaceID space, PhysicsWorld* world, f32 radius) : PhysicsObject(world) {
  SetUpGeometry(*this, dCreateSphere(space, radius));
  if (m_Body != nullptr) {
    dMass mass;
    // The total is fixed at 1, so the radius changes only the inertia, not the mass.
    dMassSetSphereTotal(&mass, 1.0f, radius);
    dBodySetMass(m_Body, &mass);
  }
}

void PhysicsSphere::SetRadius(f32 radius) { dGeomSphereSetRadius(m_Geom, radius); }

f32 PhysicsSphere::GetRadius() const { return dGeomSphereGetRadius(m_Geom); }

// ---- box ----------------------------------------------------------------------------------------

PhysicsBox::PhysicsBox(dSpaceID space, PhysicsWorld* world, f32 x, f32 y, f32 z) : PhysicsObject(world) {
  SetUpGeometry(*this, dCreateBox(space, x, y, z));
  if (m_Body != nullptr) {
    dMass mass;
    // A box of 2 x 3 x 0.5 weighs 3.
    dMassSetBoxTotal(&mass, x * y * z, x, y, z);
    dBodySetMass(m_Body, &mass);
  }
}

// Replaces the mass set by the constructor: density 2 on a box of 2 x 3 x 0.5 gives 6. A static
// box has no mass to set, so the call does nothing.
void PhysicsBox::SetDensity(f32 d) {
  if (m_Body == nullptr) return;
  dVector3 sides;
  dGeomBoxGetLengths(m_Geom, sides);
  dMass mass;
  dMassSetBox(&mass, d, sides[0], sides[1], sides[2]);
  dBodySetMass(m_Body, &mass);
}

// ---- capsule ------------------------------------------------------------------------------------

PhysicsCapsule::PhysicsCapsule(dSpaceID space, PhysicsWorld* world, f32 radius, f32 length)
    : PhysicsObject(world) {
  SetUpGeometry(*this, dCreateCapsule(space, radius, length));
  if (m_Body != nullptr) {
    dMass mass;
    dMassSetCapsuleTotal(&mass, 1.0f, PHYSICS_AXIS_Z, radius, length);
    dBodySetMass(m_Body, &mass);
  }
}

// ---- column --------------------------------------------------------------------------------------

PhysicsColumn::PhysicsColumn(dSpaceID space, PhysicsWorld* world, f32 radius) : PhysicsObject(world) {
  SetUpGeometry(*this, dCreateColumn(space, radius));
  if (world == nullptr) {
    OSReport("PhysicsColumn: a column needs a world for its body and joint; this one is static\n");
    // m_CharMoveJoint stays null here, which the destructor checks for.
    return;
  }
  dMass mass;
  // The column geometry is given only a radius, so the inertia comes from a capsule of a fixed
  // length.
  dMassSetCapsuleTotal(&mass, 1.0f, PHYSICS_AXIS_Z, radius, PHYSICS_COLUMN_MASS_LENGTH);
  dBodySetMass(m_Body, &mass);

  // Made outside any joint group, so no group frees it and the destructor has to.
  m_CharMoveJoint = dJointCreateCharacter(world->m_World, nullptr);
  // The null second body ties the column to the static world.
  dJointAttach(m_CharMoveJoint, m_Body, nullptr);
  const dReal upright[3] = {0.0f, 0.0f, 1.0f};
  dJointSetCharacterNoMotionDirection(m_CharMoveJoint, upright);
  // The library leaves a disabled body out of its steps, so an idle column would otherwise stop
  // being simulated.
  dBodySetAutoDisableFlag(m_Body, 0);
}

PhysicsColumn::~PhysicsColumn() {
  // Runs before the base destructor, so the joint goes while the object's base part is still
  // intact.
  if (m_CharMoveJoint != nullptr) dJointDestroy(m_CharMoveJoint);
}

void PhysicsColumn::GetRadius(f32* out) const { dGeomColumnGetParams(m_Geom, out); }

// ---- planes and corners -----------------------------------------------------------------------------

PhysicsPlane::PhysicsPlane(dSpaceID space, f32 a, f32 b, f32 c, f32 d) : PhysicsObject(nullptr) {
  // The null world means no body, and the library's planes cannot be attached to one.
  SetUpGeometry(*this, dCreatePlane(space, a, b, c, d));
}

PhysicsRoundedCorner::PhysicsRoundedCorner(dSpaceID space, const tzVector2& centre, f32 radius,
                                           bool xPositive, bool yPositive)
    : PhysicsObject(nullptr) {
  SetUpGeometry(*this, dCreateRoundedCorner(space, radius, xPositive ? 1 : 0, yPositive ? 1 : 0));
  dGeomSetPosition(m_Geom, centre.x, centre.y, 0.0f);
}

PhysicsFinitePlane::PhysicsFinitePlane(dSpaceID space, tzVector3& centre, tzVector3& axisX, tzVector3& axisY,
                                       bool flag, f32 depth)
    : PhysicsObject(nullptr) {
  // The half extents must be read before the axes are normalised, which loses their lengths. An
  // axisX of (3, 0, 0) gives xMin -3 and xMax 3, then becomes (1, 0, 0).
  xMax = Length(axisX);
  yMax = Length(axisY);
  xMin = -xMax;
  yMin = -yMax;
  mErrorCorrectionDepth = depth;
  Normalize(axisX);
  Normalize(axisY);

  // The rectangle is described in its own x-y frame, centred on the origin; the rotation and
  // position set below place it in the world.
  SetUpGeometry(*this, dCreateFinitePlane(space, xMin, xMax, yMin, yMax, flag ? 1 : 0, depth));

  tzVector3 normal;
  Cross(normal, axisX, axisY);
  tzMatrix4 rotation;
  rotation.SetIdentity();
  // Each local axis fills one row: x, y, then the normal as z. This is a pure rotation only if
  // axisX and axisY are perpendicular.
  for (int i = 0; i < 3; ++i) {
    rotation.e2[0][i] = axisX.e[i];
    rotation.e2[1][i] = axisY.e[i];
    rotation.e2[2][i] = normal.e[i];
  }
  SetRotation(rotation);
  SetPosition(centre, WORLD_COORDINATES);
}
