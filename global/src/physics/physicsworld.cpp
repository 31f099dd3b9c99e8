// The match's physics (interim: no world).
#include "global/src/physics/physicsworld.h"

PhysicsWorld* g_PhysicsWorld = nullptr;
bool sbDisableCollisionDetection = false;
PhysicsLoader ThePhysicsLoader;
bool NetMesh::s_bAnimatedNetMeshEnabled = true;

void PhysicsUpdate(PhysicsWorld*, float) {}
void PhysicsLoader::DestroyPhysics() {}
NetMesh* NetMesh::GetNet(int) { return nullptr; }
