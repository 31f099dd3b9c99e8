// The physics world's step and its contact rules; collision spaces; rays.
#include "engine/global/src/physics/physicsworld.h"

#include "engine/global/src/debug/profile.h"
#include "engine/global/src/physics/physicsstartup.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"

namespace {

// The grey the debug view draws every geometry in.
constexpr u8 PHYSICS_DRAW_GREY = 127;

// Closes a profile section on every way out of a scope.
class ProfileSection {
public:
  explicit ProfileSection(const char* name) { CProfileManager::Start_Profile(name); }
  ~ProfileSection() { CProfileManager::Stop_Profile(); }
  ProfileSection(const ProfileSection&) = delete;
  ProfileSection& operator=(const ProfileSection&) = delete;
};

// The physics object of a body or a geometry, or none.
PhysicsObject* ObjectOf(dBodyID body) { return static_cast<PhysicsObject*>(dBodyGetData(body)); }
PhysicsObject* ObjectOf(dGeomID geom) { return static_cast<PhysicsObject*>(dGeomGetData(geom)); }

// A contact answer seen from the other object of the pair.
int SwapContactAnswer(int answer) {
  return ((answer & PHYSICS_CONTACT_PUSH_SELF) ? PHYSICS_CONTACT_PUSH_OTHER : 0) |
         ((answer & PHYSICS_CONTACT_PUSH_OTHER) ? PHYSICS_CONTACT_PUSH_SELF : 0);
}

}  // namespace

// ---- the world ---------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() {
  PhysicsStartup();
  m_World = dWorldCreate();
  m_ContactGroup = dJointGroupCreate(0);
}

PhysicsWorld::~PhysicsWorld() {
  dJointGroupDestroy(m_ContactGroup);
  dWorldDestroy(m_World);
}

void PhysicsWorld::AddCollisionSpace(CollisionSpace* space) {
  space->m_Next = m_SpaceList;
  m_SpaceList = space;
}

void PhysicsWorld::SetERP(f32 erp) { dWorldSetERP(m_World, erp); }

void PhysicsWorld::SetCFM(f32 cfm) { dWorldSetCFM(m_World, cfm); }

void PhysicsWorld::Collide() {
  {
    ProfileSection section("PreCollide Bodies");
    for (dBodyID body = dWorldGetFirstBody(m_World); body != nullptr; body = dBodyGetNextBody(body)) {
      if (PhysicsObject* object = ObjectOf(body)) object->PreCollide();
    }
  }
  {
    ProfileSection section("PreCollide Spaces");
    for (CollisionSpace* space = m_SpaceList; space != nullptr; space = space->m_Next) space->PreCollide();
  }
  {
    ProfileSection section("DoCollide");
    for (CollisionSpace* space = m_SpaceList; space != nullptr; space = space->m_Next) DoCollide(space);
  }
}

void PhysicsWorld::PreUpdate() {
  for (CollisionSpace* space = m_SpaceList; space != nullptr; space = space->m_Next) space->PreUpdate();
  for (dBodyID body = dWorldGetFirstBody(m_World); body != nullptr; body = dBodyGetNextBody(body)) {
    if (PhysicsObject* object = ObjectOf(body)) object->PreUpdate();
  }
}

void PhysicsWorld::Update(f32 dt, bool clearAccumulators) {
  dWorldSetClearAccumulators(m_World, clearAccumulators ? 1 : 0);
  dWorldQuickStep(m_World, dt);
  dJointGroupEmpty(m_ContactGroup);
}

void PhysicsWorld::PostUpdate() {
  for (dBodyID body = dWorldGetFirstBody(m_World); body != nullptr; body = dBodyGetNextBody(body)) {
    if (PhysicsObject* object = ObjectOf(body)) object->PostUpdate();
  }
}

void PhysicsWorld::DoCollide(CollisionSpace* space) { space->DoCollide(this, &SpaceCollideCallback); }

#if TZ_RELEASE
void PhysicsWorld::DoCollisions(PhysicsObject* object, tzListContainer<PhysicsObject*>& list) {
  if (object == nullptr || object->m_Geom == nullptr) return;
  for (tzListIterator<PhysicsObject*> it = list.GetIterator(); !it.Done(); it.Next()) {
    PhysicsObject* other = it.Value();
    if (other != nullptr && other->m_Geom != nullptr)
      dGeomCollideAABBs(object->m_Geom, other->m_Geom, this, &SpaceCollideCallback);
  }
}
#endif

void PhysicsWorld::SpaceCollideCallback(void* data, dGeomID a, dGeomID b) {
  ProfileSection section("SpaceCollideCallback");
  PhysicsWorld* world = static_cast<PhysicsWorld*>(data);

  const dBodyID bodyA = dGeomGetBody(a);
  const dBodyID bodyB = dGeomGetBody(b);
  if (bodyA != nullptr && bodyB != nullptr && dAreConnectedExcluding(bodyA, bodyB, dJointTypeContact)) return;

  PhysicsObject* objectA = ObjectOf(a);
  PhysicsObject* objectB = ObjectOf(b);
  // A geometry that is no physics object (a probe ray) takes part in nothing.
  if (objectA == nullptr || objectB == nullptr) return;

  // Surface values neither object sets stay zero.  Only the first contact
  // is cleared whole: of the others the pair test fills the geometry, which
  // starts from zero, and those it returns get a zero surface and direction
  // (their surface becomes the first's once the answers are in), so every
  // contact below count reads as if the whole array had been cleared.
  dContact contacts[PHYSICS_MAX_CONTACTS];
  contacts[0] = dContact{};
  const bool agreedA = objectA->SetContactInfo(&contacts[0], objectB, true);
  const bool agreedB = objectB->SetContactInfo(&contacts[0], objectA, false);
  if (!agreedA || !agreedB) return;

  for (int i = 1; i < PHYSICS_MAX_CONTACTS; ++i) contacts[i].geom = dContactGeom{};
  const int count = dCollide(a, b, PHYSICS_MAX_CONTACTS, &contacts[0].geom, sizeof(dContact));
  if (count <= 0) return;
  for (int i = 1; i < count; ++i) {
    contacts[i].surface = dSurfaceParameters{};
    for (dReal& e : contacts[i].fdir1) e = 0.0f;
  }

  const int answerA = objectA->Contact(objectB, contacts, count);
  const int answerB = objectB->Contact(objectA, contacts, count);
  const int pushed = answerA & SwapContactAnswer(answerB);
  if (pushed == PHYSICS_CONTACT_NONE) return;

  // A geometry without a body is fixed ground whatever the answers.
  const dBodyID attachA = (pushed & PHYSICS_CONTACT_PUSH_SELF) ? bodyA : nullptr;
  const dBodyID attachB = (pushed & PHYSICS_CONTACT_PUSH_OTHER) ? bodyB : nullptr;
  if (attachA == nullptr && attachB == nullptr) return;

  for (int i = 0; i < count; ++i) {
    if (i > 0) contacts[i].surface = contacts[0].surface;
    dJointID joint = dJointCreateContact(world->m_World, world->m_ContactGroup, &contacts[i]);
    dJointAttach(joint, attachA, attachB);
  }
}

void PhysicsWorld::DrawAllGeoms() {
  for (CollisionSpace* space = m_SpaceList; space != nullptr; space = space->m_Next) space->DrawAllGeoms();
}

// ---- collision spaces ----------------------------------------------------------------------------

CollisionSpace::~CollisionSpace() {
  if (m_Space != nullptr) dSpaceDestroy(m_Space);
}

void CollisionSpace::PreUpdate() {}

void CollisionSpace::PreCollide() {
  const int count = dSpaceGetNumGeoms(m_Space);
  for (int i = 0; i < count; ++i) {
    dGeomID geom = dSpaceGetGeom(m_Space, i);
    if (dGeomGetClass(geom) == dRayClass) continue;
    if (PhysicsObject* object = ObjectOf(geom)) object->PreCollide();
  }
}

void CollisionSpace::DoCollide(void* data, dNearCallback* callback) { dSpaceCollideSwept(m_Space, data, callback); }

void CollisionSpace::DrawAllGeoms() {
  tzColour grey;
  grey.Set(PHYSICS_DRAW_GREY, PHYSICS_DRAW_GREY, PHYSICS_DRAW_GREY, 255);
  const int count = dSpaceGetNumGeoms(m_Space);
  for (int i = 0; i < count; ++i) {
    dGeomID geom = dSpaceGetGeom(m_Space, i);
    if (dGeomGetClass(geom) == dRayClass) continue;
    if (PhysicsObject* object = ObjectOf(geom)) object->Draw(grey);
  }
}

SimpleCollisionSpace::SimpleCollisionSpace(PhysicsWorld* world) {
  PhysicsStartup();
  m_MyWorld = world;
  if (world != nullptr) world->AddCollisionSpace(this);
  m_Space = dSimpleSpaceCreate(nullptr);
  // The geometries belong to their physics objects, never to the space.
  dSpaceSetCleanup(m_Space, 0);
}

// ---- rays ------------------------------------------------------------------------------------------

namespace {

// The hits of one cast, gathered pair by pair.
struct RayHits {
  dContactGeom contacts[PHYSICS_RAY_MAX_CONTACTS];
  int count = 0;
};

void RayHitCallback(void* data, dGeomID a, dGeomID b) {
  RayHits* hits = static_cast<RayHits*>(data);
  const int room = PHYSICS_RAY_MAX_CONTACTS - hits->count;
  if (room <= 0) return;
  hits->count += dCollide(a, b, room, &hits->contacts[hits->count], sizeof(dContactGeom));
}

}  // namespace

RayCollider::RayCollider(f32 length, const tzVector3& origin, const tzVector3& direction) {
  PhysicsStartup();
  m_RayGeom = dCreateRay(nullptr, length);
  dGeomRaySet(m_RayGeom, origin.x, origin.y, origin.z, direction.x, direction.y, direction.z);
  dGeomSetCategoryBits(m_RayGeom, PHYSICS_CATEGORY_RAY);
  dGeomSetCollideBits(m_RayGeom, PHYSICS_COLLIDE_RAY);
}

RayCollider::~RayCollider() { dGeomDestroy(m_RayGeom); }

bool RayCollider::DoCollide(CollisionSpace* space) {
  RayHits hits;
  dSpaceCollide2(m_RayGeom, reinterpret_cast<dGeomID>(space->m_Space), &hits, &RayHitCallback);
  m_Valid = hits.count > 0 ? 1 : 0;
  if (hits.count == 0) return false;

  int nearest = 0;
  for (int i = 1; i < hits.count; ++i) {
    if (hits.contacts[i].depth < hits.contacts[nearest].depth) nearest = i;
  }
  const dContactGeom& hit = hits.contacts[nearest];
  m_ContactPoint.Set(hit.pos[0], hit.pos[1], hit.pos[2]);
  m_ContactNormal.Set(hit.normal[0], hit.normal[1], hit.normal[2]);
  m_ContactDistance = hit.depth;
  m_ContactObject = ObjectOf(hit.g1 != m_RayGeom ? hit.g1 : hit.g2);
  return true;
}
