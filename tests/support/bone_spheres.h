// A bone sphere added to a character's body by hand, for the tests and the
// benchmarks that place bodies without a skeleton or a bone-volume file.
#pragma once

#include "engine/global/src/math/matrix.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/physics/physicsworld.h"

namespace bonespheres {

// A bone sphere of the body at the offset from its origin, which stood at
// prev (world) before this step (by default where it is now).
inline PhysicsBoneVolume* AddBone(PhysicsCharacter* body, const tzVector3& offset, f32 radius, PhysicsBoneID id,
                                  const tzVector3* prev = nullptr) {
  PhysicsBoneVolume* volume = new PhysicsBoneVolume;
  PhysicsSphereBone* sphere = new PhysicsSphereBone(g_CollisionSpace->m_Space, g_PhysicsWorld, radius);
  sphere->m_boneVolume = volume;
  sphere->SetCategory(PHYSICS_CATEGORY_BONE);
  sphere->SetCollide(PHYSICS_COLLIDE_BONE);
  volume->m_pObject = sphere;
  volume->m_ID = id;
  volume->m_TransformHandle = static_cast<u32>(body->AddObject(sphere));
  tzMatrix4 m;
  m.SetIdentity();
  m.SetTranslation(offset);
  body->AdjustTransform(static_cast<int>(volume->m_TransformHandle), m);
  body->m_BoneVolumes.AddStart(volume);
  sphere->GetPosition(volume->m_PrevPosition);
  if (prev != nullptr) volume->m_PrevPosition = *prev;
  return volume;
}

}  // namespace bonespheres
