// The shapes' debug drawing through the shape renderer: what both programs
// draw (spheres, and the carried and composite objects' parts).
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/physics/physicsshapes.h"

bool g_bDrawFinitePlaneDepth = false;
bool g_bDrawFinitePlaneAABB = false;

// Boxes, capsules, columns and finite planes: physicsdraw_dev.cpp (the
// release program's shape renderer draws none of them: physicsdraw_release.cpp).

void PhysicsSphere::Draw(const tzColour& colour) {
  tzMatrix4 world;
  GetWorldMatrix(world);
  g_ShapeRenderer.DrawSpherePrimitive(world, GetRadius(), colour);
}

void PhysicsTransform::Draw(const tzColour& colour) {
  if (m_SubObject != nullptr) m_SubObject->Draw(colour);
}

void PhysicsCompositeObject::Draw(const tzColour& colour) {
  PhysicsTransform* last = m_Components;
  if (last == nullptr) return;
  PhysicsTransform* transform = last->next;
  while (true) {
    transform->Draw(colour);
    if (transform == last) break;
    transform = transform->next;
  }
}
