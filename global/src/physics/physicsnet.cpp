// The goals' physics sizes (interim).
#include "global/src/physics/physicsnet.h"

f32 PhysicsNet::sfPhysicsNetWidth = 0.0f;
f32 PhysicsNet::sfPhysicsNetHeight = 0.0f;
f32 PhysicsNet::sfPhysicsNetDepth = 0.0f;
f32 PhysicsNet::sfWallSoftness = PHYSICS_NET_DEFAULT_WALL_SOFTNESS;
