// Transforms (an object carried inside another's body) and composites (one
// body of several component shapes).
#include "engine/global/src/physics/physicsshapes.h"

#include "engine/global/src/core/rings.h"
#include "engine/global/src/physics/physicsworld.h"

// This version of the library marks its transform geometries deprecated in
// favour of geometry offsets; a carried object needs a geometry of its own
// that the space reports with the carried object's user data, which only the
// transform geometry gives.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

// ---- transform ---------------------------------------------------------------------------------

PhysicsTransform::PhysicsTransform() : PhysicsObject(nullptr) {
  m_Geom = dCreateGeomTransform(nullptr);
  // Contacts name the transform geometry, whose user data is the carried
  // object; the carried object keeps its geometry and destroys it itself.
  dGeomTransformSetInfo(m_Geom, 1);
  dGeomTransformSetCleanup(m_Geom, 0);
}

PhysicsTransform::~PhysicsTransform() {
  // The body is the owner's.
  m_Body = nullptr;
  dGeomTransformSetGeom(m_Geom, nullptr);
  delete m_SubObject;
  m_SubObject = nullptr;
}

u32 PhysicsTransform::GetObjectType() const {
  return m_SubObject != nullptr ? m_SubObject->GetObjectType() : 0;
}

void PhysicsTransform::Attach(PhysicsObject* object, PhysicsObject* owner) {
  if (m_SubObject != nullptr || object == nullptr) return;
  if (owner != nullptr) m_Body = owner->m_Body;
  dGeomSetData(m_Geom, object);
  if (object->m_Geom != nullptr) {
    dGeomSetCategoryBits(m_Geom, dGeomGetCategoryBits(object->m_Geom));
    dGeomSetCollideBits(m_Geom, dGeomGetCollideBits(object->m_Geom));
  }
  dSpaceID space = object->Disconnect();
  dGeomTransformSetGeom(m_Geom, object->m_Geom);
  dGeomEnable(m_Geom);
  if (space != nullptr) dSpaceAdd(space, m_Geom);
  if (m_Body != nullptr) dGeomSetBody(m_Geom, m_Body);
  object->m_Parent = owner;
  m_SubObject = object;
}

void PhysicsTransform::Release() {
  if (m_SubObject == nullptr) return;
  PhysicsObject* object = m_SubObject;
  object->m_Parent = nullptr;

  tzVector3 heldAt, offset;
  tzMatrix4 heldRotation, localRotation;
  GetPosition(heldAt);
  GetRotation(heldRotation);
  object->GetPosition(offset);   // no parent any more: the offset as stored
  object->GetRotation(localRotation);

  dSpaceID space = dGeomGetSpace(m_Geom);
  if (space != nullptr) dSpaceRemove(space, m_Geom);
  if (dGeomGetBody(m_Geom) != nullptr) dGeomSetBody(m_Geom, nullptr);
  m_Body = nullptr;
  dGeomTransformSetGeom(m_Geom, nullptr);
  object->Reconnect(space);

  tzVector3 place;
  heldRotation.SetTranslation(heldAt);
  tzMultPosVectorMatrix(place, offset, heldRotation);
  // Reconnecting put the geometry back on the object's own body, whose pose
  // is stale: the held place and the local rotation are written anew.
  object->SetRotation(localRotation);
  object->SetPosition(place, WORLD_COORDINATES);
  const tzVector3 rest = {0.0f, 0.0f, 0.0f};
  object->SetLinearVelocity(rest);
  object->SetAngularVelocity(rest);
  object->ZeroForceAccumulators();

  m_SubObject = nullptr;
  dGeomDisable(m_Geom);
}

void PhysicsTransform::SetSubObjectTransform(const tzMatrix4& m, CoordinateType type) {
  if (m_SubObject == nullptr) return;
  m_SubObject->SetRotation(m);
  m_SubObject->SetPosition(m.GetTranslation(), type);
}

void PhysicsTransform::SetSubObjectPosition(const tzVector3& p, CoordinateType type) {
  if (m_SubObject == nullptr) return;
  m_SubObject->SetPosition(p, type);
}

// ---- composite ----------------------------------------------------------------------------------

PhysicsCompositeObject::PhysicsCompositeObject(PhysicsWorld* world) : PhysicsObject(world) {}

PhysicsCompositeObject::~PhysicsCompositeObject() {
  PhysicsTransform* last = m_Components;
  if (last != nullptr) {
    PhysicsTransform* transform = last->next;
    while (true) {
      PhysicsTransform* following = transform->next;
      const bool wasLast = transform == last;
      // The body is shared and the composite's: the transform gives it up first.
      transform->m_Body = nullptr;
      delete transform;
      if (wasLast) break;
      transform = following;
    }
  }
  m_Components = nullptr;
  numComponents = 0;
}

int PhysicsCompositeObject::AddObject(PhysicsObject* component) {
  component->MakeStatic();
  PhysicsTransform* transform = new PhysicsTransform();
  transform->Attach(component, this);
  tzDLRingAddEnd(&m_Components, transform);
  return numComponents++;
}

void PhysicsCompositeObject::AdjustTransform(int index, tzMatrix4& m) {
  if (m_Components == nullptr || index < 0 || index >= numComponents) return;
  PhysicsTransform* transform = m_Components->next;
  for (int i = 0; i < index; ++i) transform = transform->next;
  transform->SetSubObjectTransform(m, RELATIVE_TO_PARENT);
}
