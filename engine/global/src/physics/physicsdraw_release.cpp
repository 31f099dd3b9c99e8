// The release program's shape renderer draws only lines, spheres and screen
// rectangles: its boxes, capsules, columns and finite planes draw nothing.
#include "engine/global/src/physics/physicsshapes.h"

void PhysicsBox::Draw(const tzColour&) {}
void PhysicsCapsule::Draw(const tzColour&) {}
void PhysicsColumn::Draw(const tzColour&) {}
void PhysicsFinitePlane::Draw(const tzColour&) {}
