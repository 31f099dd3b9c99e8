// The shape objects: physics objects that pair one kind of collision geometry
// with an optional body (sphere, box, capsule, upright column, infinite
// plane, ground, wall, rounded corner, finite plane), and the two structural
// ones: a transform that carries another object at an offset inside a body,
// and a composite, one body made of several component shapes.
//
// Every constructor takes the space to put the geometry in (none: outside any
// space) and, where a body is possible, the world to create it in (none: a
// static shape, which contacts treat as the ground).  Geometries get the
// object as user data and the default category and collide bits (2 and 2).
#pragma once

#include "engine/global/src/math/vector.h"
#include "engine/global/src/physics/physicsobject.h"

// ---- debug-view switches -----------------------------------------------------------------

// "Physics" tweak switches: finite planes also draw their correction-depth
// region behind them and their bounding box.
extern bool g_bDrawFinitePlaneDepth;
extern bool g_bDrawFinitePlaneAABB;

// The column's debug drawing: a flat cylinder of this height.
constexpr f32 PHYSICS_COLUMN_DRAW_HEIGHT = 3.0f;
// The half thickness a finite plane is drawn with.
constexpr f32 PHYSICS_FINITE_PLANE_DRAW_HALF_THICKNESS = 0.01f;

// ---- solid shapes ---------------------------------------------------------------------------

class PhysicsSphere : public PhysicsObject {
public:
  // Total mass 1 with a world.
  PhysicsSphere(dSpaceID space, PhysicsWorld* world, f32 radius);
  u32 GetObjectType() const override { return PHYSICS_OBJECT_SPHERE; }
  void Draw(const tzColour& colour) override;
  // The geometry's radius; the mass is not recomputed.
  void SetRadius(f32 radius);
  f32 GetRadius() const;
};

class PhysicsBox : public PhysicsObject {
public:
  // Side lengths x, y, z; total mass x * y * z (density 1) with a world.
  PhysicsBox(dSpaceID space, PhysicsWorld* world, f32 x, f32 y, f32 z);
  u32 GetObjectType() const override { return PHYSICS_OBJECT_BOX; }
  void Draw(const tzColour& colour) override;
  // The mass of a box of density d with the geometry's side lengths.
  void SetDensity(f32 d);
};

class PhysicsCapsule : public PhysicsObject {
public:
  // A capped cylinder of the radius and length along local z; total mass 1.
  PhysicsCapsule(dSpaceID space, PhysicsWorld* world, f32 radius, f32 length);
  u32 GetObjectType() const override { return PHYSICS_OBJECT_CAPSULE; }
  void Draw(const tzColour& colour) override;
};

class PhysicsColumn : public PhysicsObject {
public:
  // An upright column of the radius on a body of total mass 1, held by a
  // character-motion joint so that it never moves vertically or turns, and
  // never auto-disabled.  A world is required (without one the column is
  // static, reported).
  PhysicsColumn(dSpaceID space, PhysicsWorld* world, f32 radius);
  // Destroys the joint with the column.
  ~PhysicsColumn() override;
  u32 GetObjectType() const override { return PHYSICS_OBJECT_COLUMN; }
  void Draw(const tzColour& colour) override;
  void GetRadius(f32* out) const;

  dJointID m_CharMoveJoint = nullptr;
};

// ---- static boundaries ---------------------------------------------------------------------

class PhysicsPlane : public PhysicsObject {
public:
  // The infinite plane a x + b y + c z = d, its normal (a, b, c) pointing to
  // the open side; never a body.
  PhysicsPlane(dSpaceID space, f32 a, f32 b, f32 c, f32 d);
  u32 GetObjectType() const override { return PHYSICS_OBJECT_PLANE; }
};

// The pitch's ground: a plane the ball, the items and the characters tell
// from a wall by its type code.
class PhysicsGroundPlane : public PhysicsPlane {
public:
  using PhysicsPlane::PhysicsPlane;
  u32 GetObjectType() const override { return PHYSICS_OBJECT_GROUND_PLANE; }
};

// One of the pitch's side walls.
class PhysicsWall : public PhysicsPlane {
public:
  using PhysicsPlane::PhysicsPlane;
  u32 GetObjectType() const override { return PHYSICS_OBJECT_WALL; }
};

class PhysicsRoundedCorner : public PhysicsObject {
public:
  // The corner wall of the radius around centre (at height 0), in the
  // quadrant of the two flags (the match passes whether the centre's x and y
  // are positive).
  PhysicsRoundedCorner(dSpaceID space, const tzVector2& centre, f32 radius, bool xPositive,
                       bool yPositive);
  u32 GetObjectType() const override { return PHYSICS_OBJECT_ROUNDED_CORNER; }
};

class PhysicsFinitePlane : public PhysicsObject {
public:
  // A rectangle around centre spanned by the half-extent vectors axisX and
  // axisY, which are normalised in the caller's variables; its normal is
  // axisX x axisY.  flag makes it one-sided; depth is the correction depth
  // beyond which contacts are dropped.
  PhysicsFinitePlane(dSpaceID space, tzVector3& centre, tzVector3& axisX, tzVector3& axisY, bool flag,
                     f32 depth);
  u32 GetObjectType() const override { return PHYSICS_OBJECT_FINITE_PLANE; }
  void Draw(const tzColour& colour) override;

  f32 xMin = 0.0f;
  f32 xMax = 0.0f;
  f32 yMin = 0.0f;
  f32 yMax = 0.0f;
  f32 mErrorCorrectionDepth = 0.0f;
};

// ---- structure ------------------------------------------------------------------------------

// Carries one other object inside a body: the carried object's geometry sits
// in the transform geometry, which the library reports in its place (with the
// carried object as user data), on the owner's body.  The carried object's
// pose is then an offset in the owner's frame.
class PhysicsTransform : public PhysicsObject {
public:
  // A transform geometry in no space, reporting itself in contacts; nothing
  // carried, no body.
  PhysicsTransform();
  // Deletes the carried object; never destroys the owner's body.
  ~PhysicsTransform() override;
  // The carried object's code (0 while nothing is carried).
  u32 GetObjectType() const override;
  void Draw(const tzColour& colour) override;

  // Carries the object in the owner's body (none: fixed), taking the
  // object's collision bits and the space it was in.  Does nothing while an
  // object is carried.
  void Attach(PhysicsObject* object, PhysicsObject* owner);
  // Lets the carried object go: back in the space, on its own body (if any),
  // at the world place where it was held, with its local rotation as its
  // world rotation, at rest.
  void Release();
  // The carried object's rotation from m, and its position from m's
  // translation in the given coordinates.
  void SetSubObjectTransform(const tzMatrix4& m, CoordinateType type);
  void SetSubObjectPosition(const tzVector3& p, CoordinateType type);

  PhysicsObject* m_SubObject = nullptr;
  // Links of the composite's ring of transforms.
  PhysicsTransform* next = nullptr;
  PhysicsTransform* prev = nullptr;
};

// One body made of several component shapes.
class PhysicsCompositeObject : public PhysicsObject {
public:
  // The body (user data this composite), no components.
  explicit PhysicsCompositeObject(PhysicsWorld* world);
  // Deletes the transforms (and through them the components), then the body.
  ~PhysicsCompositeObject() override;
  u32 GetObjectType() const override { return PHYSICS_OBJECT_COMPOSITE; }
  void Draw(const tzColour& colour) override;

  // Makes the component static and carries it in a new transform on this
  // body; returns its index (from 0).
  int AddObject(PhysicsObject* component);
  // The index-th component's pose relative to the composite; an index past
  // the last does nothing.
  void AdjustTransform(int index, tzMatrix4& m);

  PhysicsTransform* m_Components = nullptr;   // ring head: the last transform
  int numComponents = 0;
};
