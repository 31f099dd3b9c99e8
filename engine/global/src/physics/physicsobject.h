// The base of everything that takes part in the match physics: one rigid body
// and one collision geometry of the rigid-body library at most, position and
// velocity caches, the object in whose frame a sub-object lives, the
// collision category and collide bits, and the contact interface through
// which the physics world asks both objects of a touching pair how the
// contact is to act.
//
// Coordinates are the match's: metres, z up, the ground the plane z = 0.
#pragma once

#include <ode/ode.h>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

class PhysicsWorld;

// ---- object type codes ------------------------------------------------------------
// What GetObjectType answers: the only run-time type test for physics objects.

enum ePhysicsObjectType : u32 {
  PHYSICS_OBJECT_BOX = 1,
  PHYSICS_OBJECT_CAPSULE = 2,
  PHYSICS_OBJECT_COLUMN = 4,
  PHYSICS_OBJECT_ROUNDED_CORNER = 5,
  PHYSICS_OBJECT_PLANE = 6,
  PHYSICS_OBJECT_FINITE_PLANE = 7,
  PHYSICS_OBJECT_CHARACTER = 8,            // character bodies and the goalkeeper's
  PHYSICS_OBJECT_COMPOSITE = 9,
  PHYSICS_OBJECT_SPHERE = 10,              // also the ball
  PHYSICS_OBJECT_BONE_SPHERE = 13,
  PHYSICS_OBJECT_BONE_CAPSULE = 14,
  PHYSICS_OBJECT_AI_BALL = 15,             // the match ball
  PHYSICS_OBJECT_FAKE_BALL = 16,           // the prediction ball
  PHYSICS_OBJECT_GROUND_PLANE = 17,
  PHYSICS_OBJECT_SHELL = 19,
  PHYSICS_OBJECT_BANANA = 20,
  PHYSICS_OBJECT_WALL = 25,
  PHYSICS_OBJECT_NPC = 26,
  PHYSICS_OBJECT_NET = 27,                 // a goal's container
  PHYSICS_OBJECT_SIDELINE_EXPLOSION = 28,  // fragment of an exploded side-line object
};

// ---- collision categories ------------------------------------------------------------
// Two geometries are tested when (category A & collide B) | (category B &
// collide A) is non-zero, and never when they are on one body.  With these the
// ball meets everything but the characters' bodies (it meets their bones), and
// the characters meet each other, NPCs, the items and the category-2 shapes,
// but not the nets or the stadium's static primitives.

constexpr u32 PHYSICS_CATEGORY_DEFAULT = 0x2;          // ground, walls, corners, plain shapes
constexpr u32 PHYSICS_COLLIDE_DEFAULT = 0x2;
constexpr u32 PHYSICS_CATEGORY_STATIC_PRIMITIVE = 0x800;
constexpr u32 PHYSICS_COLLIDE_STATIC_PRIMITIVE = 0x20;
constexpr u32 PHYSICS_CATEGORY_NET = 0x200;            // goal-net walls and crossbar pieces
constexpr u32 PHYSICS_COLLIDE_NET = 0x20;
constexpr u32 PHYSICS_CATEGORY_BALL = 0x20;            // match ball and prediction ball
constexpr u32 PHYSICS_COLLIDE_BALL = 0xAF;
constexpr u32 PHYSICS_CATEGORY_ITEM = 0x20;            // shells and bananas
constexpr u32 PHYSICS_COLLIDE_ITEM = 0xEF;
constexpr u32 PHYSICS_CATEGORY_CHARACTER = 0x40;
constexpr u32 PHYSICS_COLLIDE_CHARACTER = 0x5F;
constexpr u32 PHYSICS_CATEGORY_BONE = 0x80;            // character bone volumes
constexpr u32 PHYSICS_COLLIDE_BONE = 0x20;
constexpr u32 PHYSICS_CATEGORY_FRAGMENT = 0x400;       // fragments of exploded side-line objects
constexpr u32 PHYSICS_COLLIDE_FRAGMENT = 0xFF;
constexpr u32 PHYSICS_CATEGORY_NPC = 0xFF;
constexpr u32 PHYSICS_COLLIDE_NPC = 0;
constexpr u32 PHYSICS_CATEGORY_RAY = 0;                // probe rays
constexpr u32 PHYSICS_COLLIDE_RAY = 0x6;

// ---- contact answers ----------------------------------------------------------------
// Contact answers a two-bit set seen from the object asked; the world ANDs
// both answers (the second one's bits swapped) into the bodies the contact
// joints attach.

constexpr int PHYSICS_CONTACT_NONE = 0;
constexpr int PHYSICS_CONTACT_PUSH_SELF = 1;    // the contact may push this object's body
constexpr int PHYSICS_CONTACT_PUSH_OTHER = 2;   // the contact may push the other's body
constexpr int PHYSICS_CONTACT_PUSH_BOTH = 3;

// ---- default contact surface ---------------------------------------------------------

constexpr int PHYSICS_DEFAULT_SURFACE_MODE = dContactBounce | dContactSoftCFM;   // 0x14
constexpr f32 PHYSICS_DEFAULT_SURFACE_MU = 0.9f;
constexpr f32 PHYSICS_DEFAULT_SURFACE_MU2 = 0.0f;
constexpr f32 PHYSICS_DEFAULT_SURFACE_BOUNCE = 0.2f;
constexpr f32 PHYSICS_DEFAULT_SURFACE_BOUNCE_VEL = 0.1f;
constexpr f32 PHYSICS_DEFAULT_SURFACE_SOFT_CFM = 0.0001f;

// Whether a position is given in world coordinates or relative to the
// object's parent.
enum CoordinateType : s32 {
  WORLD_COORDINATES = 0,
  RELATIVE_TO_PARENT = 1,
};

class PhysicsObject {
public:
  // The vertical acceleration every object starts with, in m/s^2.
  static constexpr f32 DefaultGravity = -9.8f;

  // With a world, creates a body in it (library gravity off, user data this
  // object); without one the object is static.  Subclasses make the geometry.
  explicit PhysicsObject(PhysicsWorld* world);
  // Destroys the body, then the geometry: the object owns both.
  virtual ~PhysicsObject();

  PhysicsObject(const PhysicsObject&) = delete;
  PhysicsObject& operator=(const PhysicsObject&) = delete;

  // ---- the contact interface and the step's hooks -----------------------------------

  // The object's type code (ePhysicsObjectType).
  virtual u32 GetObjectType() const = 0;
  // Asked for every touching pair before its contacts are made, with the
  // pair's first contact record: the first object (first true) writes the
  // surface, the second may amend it.  False vetoes the pair.  By default an
  // object with a parent lets the parent answer; otherwise the first writes
  // the default surface; both answer true.
  virtual bool SetContactInfo(dContact* contact, PhysicsObject* other, bool first);
  // Once per step after the collision, before the solver: by default a body
  // without a parent gets its weight; the caches are refreshed.
  virtual void PreUpdate();
  // Once per step after the solver: refreshes the caches.
  virtual void PostUpdate();
  // Once per step before the collision (possibly twice: through the body
  // and the space walk); resets per-step flags only.
  virtual void PreCollide();
  // The pair's contacts: returns the PHYSICS_CONTACT_ bits of which bodies
  // they may push, seen from this object.  Also where objects react to being
  // touched.  The default asks the four-argument form with no part.
  virtual int Contact(PhysicsObject* other, dContact* contacts, int count);
  // As above; part names the component that was touched.  By default an
  // object with a parent hands the question to the parent, naming itself;
  // otherwise both bodies may be pushed.
  virtual int Contact(PhysicsObject* other, dContact* contacts, int count, PhysicsObject* part);
  // Debug view: draws the shape in the colour (nothing by default).
  virtual void Draw(const tzColour& colour);

  // Writes the default surface (mode, mu, mu2, bounce, bounce_vel, soft_cfm)
  // into the contact; the other surface values are left as they are.
  static void SetDefaultContactInfo(dContact* contact);

  // ---- ownership and collision switches ------------------------------------------------

  // Destroys the body; the geometry stays where it was, fixed.
  void MakeStatic();
  // Takes the geometry out of its space and off the body, and disables the
  // body; returns the space it was in (or none).
  dSpaceID Disconnect();
  // Puts the geometry into the space (when one is given), back on the body,
  // and enables the body.
  void Reconnect(dSpaceID space);
  // Switch the geometry in or out of collision tests.
  void EnableCollisions();
  void DisableCollisions();
  // The geometry's category and collide bits; the default sets both to 2.
  void SetCategory(u32 bits);
  void SetCollide(u32 bits);
  void SetDefaultCollideBits();

  // ---- position and orientation --------------------------------------------------------

  // The world position (of the geometry, or without one of the body),
  // composed up the parent chain.
  void GetPosition(tzVector3& out) const;
  // The same into m_PositionCache, which it returns.
  const tzVector3& GetPosition();
  // The world rotation as an engine matrix (row vectors, no translation),
  // composed up the parent chain.
  void GetRotation(tzMatrix4& out) const;
  // GetRotation with the translation row from GetPosition.
  void GetWorldMatrix(tzMatrix4& out) const;
  // Writes p to the geometry (or body); with a parent and world coordinates
  // p is first taken into the parent's frame.
  void SetPosition(const tzVector3& p, CoordinateType type);
  // Write the rotation to the geometry (or body); for a sub-object it is the
  // rotation relative to the parent.
  void SetRotation(const tzMatrix4& m);
  void SetRotation(const tzMatrix3& m);
  // SetRotation, then SetPosition of the translation in world coordinates.
  void SetWorldMatrix(const tzMatrix4& m);
  // The body's rotation from an axis and an angle in radians.
  void SetAxisAndAngle(f32 x, f32 y, f32 z, f32 angle);

  // ---- motion ----------------------------------------------------------------------------

  // The velocities of the body at the top of the parent chain (a component
  // moves with its owner); zero when there is no body there.
  void GetLinearVelocity(tzVector3& out) const;
  void GetAngularVelocity(tzVector3& out) const;
  // The linear velocity into m_LinearVelocityCache, which it returns.
  const tzVector3& GetLinearVelocity();
  // Write the object's own body (nothing without one).
  void SetLinearVelocity(const tzVector3& v);
  void SetAngularVelocity(const tzVector3& v);
  // The body's accumulated force and torque become zero.
  void ZeroForceAccumulators();
  // Adds f to the body's force accumulator.
  void AddForceAtCentreOfMass(const tzVector3& f);
  // Scales the body's mass distribution to the total.
  void SetMass(f32 total);
  // Copies the other object's world position, rotation, velocities and
  // gravity, and (both having bodies) its total mass.
  void CloneObject(const PhysicsObject& other);

  dBodyID m_Body = nullptr;
  dGeomID m_Geom = nullptr;
  PhysicsObject* m_Parent = nullptr;
  f32 m_Gravity = DefaultGravity;
  tzVector3 m_PositionCache = {};
  tzVector3 m_LinearVelocityCache = {};

protected:
  // The body at the top of the parent chain, or none.
  dBodyID GetTopBody() const;
  // The local pose of the geometry, or without one of the body; an infinite
  // plane has no pose and reads as the origin.
  void GetLocalPosition(tzVector3& out) const;
  void GetLocalRotation(tzMatrix4& out) const;
};

// The engine matrix (row vectors) of a library rotation, and back.
void PhysicsMatrixFromODE(tzMatrix4& out, const dReal* R);
void PhysicsMatrixToODE(dMatrix3 out, const tzMatrix4& m);
