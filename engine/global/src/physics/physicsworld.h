// The physics world: one rigid-body world of the library, the joint group of
// the current step's contacts and the collision spaces whose geometries
// collide in it.  It runs a step's phases over the physics objects, and its
// collide callback turns every touching pair into contact joints under the
// rules of the two objects: both must agree, they set the surface up, and
// each says which of the two bodies the contact may push.
//
// The quick-step solver shuffles its constraints with the library's random
// generator (dRandSetSeed): seed it before the first step of a run that must
// repeat exactly.
#pragma once

#include <ode/ode.h>

#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/physics/physicsobject.h"

class CollisionSpace;

// The most contacts one pair of geometries makes in one step.
constexpr int PHYSICS_MAX_CONTACTS = 20;
// The most contacts a ray cast collects.
constexpr int PHYSICS_RAY_MAX_CONTACTS = 4;

class PhysicsWorld {
public:
  // Creates the library world (its solver settings the library's until
  // SetERP and SetCFM) and an empty contact group; no spaces.
  PhysicsWorld();
  // Destroys the contact group, then the world.  Spaces and objects must be
  // gone first.
  ~PhysicsWorld();

  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Puts the space at the head of the space list.
  void AddCollisionSpace(CollisionSpace* space);
  // The world's global error reduction and constraint force mixing.
  void SetERP(f32 erp);
  void SetCFM(f32 cfm);

  // ---- a step's phases, in this order ----------------------------------------------

  // Every body's object's PreCollide (newest body first), every space's
  // PreCollide, then every space's pairs through SpaceCollideCallback.
  void Collide();
  // Every space's PreUpdate, then every body's object's PreUpdate.
  void PreUpdate();
  // Sets whether the accumulators are cleared after the step, advances the
  // world by dt with the quick-step solver, then drops this step's contacts.
  void Update(f32 dt, bool clearAccumulators);
  // Every body's object's PostUpdate.
  void PostUpdate();

  // All pairs of one space through SpaceCollideCallback, with this world.
  void DoCollide(CollisionSpace* space);
#if TZ_RELEASE
  // The object against every object of the list through SpaceCollideCallback:
  // pairs on one body, whose bits do not meet or whose bounding boxes do not
  // overlap are skipped.  The boxes must be current.
  void DoCollisions(PhysicsObject* object, tzListContainer<PhysicsObject*>& list);
#endif
  // The library's pair callback: data is the PhysicsWorld.
  static void SpaceCollideCallback(void* world, dGeomID a, dGeomID b);
  // Debug view: every space draws its geometries.
  void DrawAllGeoms();

  dWorldID m_World = nullptr;
  dJointGroupID m_ContactGroup = nullptr;
  CollisionSpace* m_SpaceList = nullptr;
};

class CollisionSpace {
public:
  // Destroys the library space; the geometries still in it stay with their
  // objects, which destroy them.
  virtual ~CollisionSpace();

  // Nothing.
  void PreUpdate();
  // PreCollide on the object of every geometry of the space, in the space's
  // order, rays left out.
  void PreCollide();
  // All pairs of the space through the callback, with the data.
  void DoCollide(void* data, dNearCallback* callback);
  // Debug view: Draw on the object of every geometry but rays, in mid grey.
  void DrawAllGeoms();

  dSpaceID m_Space = nullptr;
  CollisionSpace* m_Next = nullptr;
  PhysicsWorld* m_MyWorld = nullptr;

protected:
  CollisionSpace() = default;
};

// Every geometry tested against every other, no hierarchy.
class SimpleCollisionSpace : public CollisionSpace {
public:
  // Records the world, joins its space list and creates the library space.
  explicit SimpleCollisionSpace(PhysicsWorld* world);
};

// A ray cast through a space, keeping the nearest hit.
class RayCollider {
public:
  // A ray of the length from origin along direction, in no space; category 0,
  // collide 0x6 (it meets categories 2 and 4).
  RayCollider(f32 length, const tzVector3& origin, const tzVector3& direction);
  virtual ~RayCollider();

  RayCollider(const RayCollider&) = delete;
  RayCollider& operator=(const RayCollider&) = delete;

  // Casts the ray through the space: true and the nearest hit's object,
  // point, normal and distance when it meets something (the earlier of equal
  // hits); false, the last hit kept, when it meets nothing.
  virtual bool DoCollide(CollisionSpace* space);

  dGeomID m_RayGeom = nullptr;
  PhysicsObject* m_ContactObject = nullptr;
  tzVector3 m_ContactPoint = {};
  tzVector3 m_ContactNormal = {};
  f32 m_ContactDistance = 0.0f;
  u8 m_Valid = 0;
};
